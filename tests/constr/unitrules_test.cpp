// The description's unit table against the sheet's rules: every setting a
// unit serves names the control that shows it (bound to the setting's
// field), and that control is the subject of a rule that names the unit's
// option and says why (a stop icon, a refusal or a change message), so the
// pages grey or refuse it with its reason as the job drops it.
#include "constrtest.h"
#include "devmode/installed.h"

#include <fstream>
#include <set>

namespace {

std::string Narrow(const WCHAR *w, size_t n = 32)
{
    std::string s;
    for (size_t i = 0; i < n && w[i]; i++)
        s += (char)w[i];
    return s;
}

// The rule keywords that bind the field of a settings key.
std::set<std::string> KeywordsOf(const char *key)
{
    std::set<std::string> out;
    for (const CTRLBINDING *t : {g_CtrlBindings, g_CtrlCondBindings}) {
        const int n = t == g_CtrlBindings ? g_nCtrlBindings : g_nCtrlCondBindings;
        for (int i = 0; i < n; i++)
            if (t[i].pszField && !strcmp(t[i].pszField, key))
                out.insert(t[i].pszKeyword);
    }
    return out;
}

// The (unit, setting) pairs of a model's unit table that no rule of the
// file covers.
std::vector<std::string> Uncovered(const INSTALLEDUNIT *units, const CONSTRFILE &rules)
{
    std::vector<std::string> out;
    for (const INSTALLEDUNIT *u = units; u && u->szOption[0]; u++) {
        std::set<std::string> options = {u->szOption};
        for (DWORD i = 0; i < u->nThere; i++)
            options.insert(u->There[i].szOption);
        for (DWORD s = 0; s < u->nSettings; s++) {
            // The control the table names binds the setting's field, and a
            // rule of that control names the unit.
            const std::string control = u->Settings[s].szControl;
            bool covered = false;
            for (LONG r = 0; r < rules.Header.nRules && !covered && KeywordsOf(u->Settings[s].szKey).count(control); r++) {
                const CONSTRRULE &rule = rules.pRules[r];
                if (rule.nType == 1024 || Narrow(rule.subject.szFeature) != control)
                    continue;
                bool names = false, says = false;
                for (BYTE c = 0; c < rule.nConds; c++)
                    names = names || options.count(Narrow(rule.pConds[c].szFeature));
                for (BYTE a = 0; a < rule.nActions; a++)
                    says = says || rule.pActions[a].nAction == CONSTR_ACT_STOPICON ||
                           rule.pActions[a].nAction == CONSTR_ACT_PROHIBIT ||
                           rule.pActions[a].nAction == CONSTR_ACT_CHANGEMSG;
                covered = names && says;
            }
            if (!covered)
                out.push_back(std::string(u->szOption) + " " + u->Settings[s].szKey);
        }
    }
    return out;
}

class UnitRules : public UiModelTest {};

} // namespace

TEST_F(UnitRules, EverySettingAUnitServesHasASheetRuleNamingTheUnit)
{
    LoadSample();
    ASSERT_NE(model_.pUnits, nullptr) << "the sample has a unit table";
    CONSTRFILE rules = {};
    RuleBytes sample{ReadBytes(std::string(PD_BIN_DIR) + "/PDUICORE.ZPD")};
    ASSERT_EQ(sample.Read(&rules), CONSTR_FILE_OK);
    EXPECT_EQ(Uncovered(model_.pUnits, rules), std::vector<std::string>());
    FreeConstraintFile(&rules);

    // The check sees a unit whose setting no rule names: the sample's rules
    // without those of Trim.
    std::vector<std::string> kept;
    {
        std::ifstream in(PD_DATA_DIR "/pduicore.zpds");
        for (std::string line; std::getline(in, line);)
            if (line.find("subject=Trim ") == std::string::npos && line.rfind("@", 0) != 0)
                kept.push_back(line);
    }
    std::string text;
    for (const std::string &l : kept)
        text += l + "\n";
    RuleBytes lacking = CompileRules(text);
    ASSERT_EQ(lacking.Read(&rules), CONSTR_FILE_OK);
    EXPECT_EQ(Uncovered(model_.pUnits, rules), std::vector<std::string>{"OpOutTrayUnit bTrim"});
    FreeConstraintFile(&rules);
}
