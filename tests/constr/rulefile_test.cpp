// The rule file PDUICORE.ZPD: the sample's contents, the compiler's listing
// read back, the reader's sharing of the arrays, the groups, and files the
// reader or the compiler refuses.
#include "constrtest.h"
#include "compile.h"

#include <set>

namespace {

// What a test states about one rule. The conditions and actions are only counted, as MakeRuleFile
// fills them in itself; the tokens are written as given, so they can also form a broken
// expression.
struct RuleSpec {
    DWORD type;
    BYTE conds;
    std::vector<LONG> tokens;
    BYTE actions;
};

// A rule file laid out as the compiler lays it out: header, rules,
// conditions, tokens, actions.  Condition i of the file has operator 1005
// and the feature "F<i>".
std::vector<uint8_t> MakeRuleFile(const std::vector<RuleSpec> &rules)
{
    size_t nc = 0, nt = 0, na = 0;
    for (auto &r : rules) {
        nc += r.conds;
        nt += r.tokens.size();
        na += r.actions;
    }
    CONSTRHEADER h = {};
    h.nRules = (LONG)rules.size();
    // Each array starts where the one before it ends, so every offset is the previous offset plus
    // that array's size. The tokens take 4 bytes each: ten of them move the actions 40 bytes on.
    h.dwRules = sizeof h;
    h.nConds = (DWORD)nc;
    h.dwConds = h.dwRules + (DWORD)(sizeof(CONSTRRULEFILE) * rules.size());
    h.nTokens = (DWORD)nt;
    h.dwTokens = h.dwConds + (DWORD)(sizeof(CONSTRCOND) * nc);
    h.nActions = (DWORD)na;
    h.dwActions = h.dwTokens + (DWORD)(4 * nt);
    std::vector<uint8_t> b(h.dwActions + sizeof(CONSTRACTION) * na);
    memcpy(b.data(), &h, sizeof h);
    // These run on over the whole file and are not reset for each rule. A rule stores only its
    // counts, so its parts must lie in rule order for the reader to share them out.
    size_t ci = 0, ti = 0, ai = 0;
    for (size_t k = 0; k < rules.size(); k++) {
        CONSTRRULEFILE f = {};
        f.nType = rules[k].type;
        f.nConds = rules[k].conds;
        f.nTokens = (LONG)rules[k].tokens.size();
        f.nActions = rules[k].actions;
        memcpy(&b[h.dwRules + sizeof f * k], &f, sizeof f);
        for (BYTE c = 0; c < rules[k].conds; c++, ci++) {
            CONSTRCOND cond = {};
            cond.szFeature[0] = 'F';
            // One digit only, so names repeat after ten conditions.
            cond.szFeature[1] = (WCHAR)('0' + ci % 10);
            cond.nOperator = CONSTR_OP_EQ;
            memcpy(&b[h.dwConds + sizeof cond * ci], &cond, sizeof cond);
        }
        for (LONG t : rules[k].tokens)
            memcpy(&b[h.dwTokens + 4 * ti++], &t, 4);
        for (BYTE a = 0; a < rules[k].actions; a++, ai++) {
            // The parameter is the action's index in the file, which lets a test tell which action
            // a rule was given.
            CONSTRACTION act = {CONSTR_ACT_DISABLE, (DWORD)ai};
            memcpy(&b[h.dwActions + sizeof act * ai], &act, sizeof act);
        }
    }
    return b;
}

class RuleFile : public ::testing::Test {
protected:
    void TearDown() override { FreeConstraintFile(&m_); }
    // Reads into the shared m_. A test that reads a second file calls FreeConstraintFile first, or
    // the arrays of the first would still be held there.
    int Read(const std::vector<uint8_t> &b)
    {
        RuleBytes r{b};
        bytes_ = b;
        return r.Read(&m_);
    }
    // Zeroed because TearDown frees it even when a test has read nothing.
    CONSTRFILE m_ = {};
    std::vector<uint8_t> bytes_;
};

std::string Text(const WCHAR *w)
{
    std::string s;
    // The bound of 32 also ends a name that fills its field without a terminator.
    for (int i = 0; i < 32 && w[i]; i++)
        s += (char)w[i];
    return s;
}

TEST_F(RuleFile, TheSampleUsesEveryKindOperatorAndAction)
{
    ASSERT_EQ(Read(zpdtest::ReadBytes(std::string(PD_BIN_DIR) + "/PDUICORE.ZPD")), CONSTR_FILE_OK);
    ASSERT_GT(m_.Header.nRules, 0);
    // Collected over all rules and compared as whole sets, so a kind the sample lacks fails the
    // test just as an unexpected one does.
    std::set<DWORD> types, ops, acts;
    // The conflicts the sample shows: booklet against N-up, staples against
    // paper types, punching against binding edges.
    bool bookletNup = false, stapleMedia = false, punchEdge = false;
    for (LONG k = 0; k < m_.Header.nRules; k++) {
        const CONSTRRULE &r = m_.pRules[k];
        types.insert(r.nType);
        for (int i = 0; i < r.nConds; i++) {
            ops.insert(r.pConds[i].nOperator);
            const std::string f = Text(r.pConds[i].szFeature), v = Text(r.pConds[i].szValue);
            const std::string s = Text(r.subject.szFeature);
            // One matching condition in any rule is enough; the flag stays set from then on.
            bookletNup |= s == "Nup" && f == "DoubleSides" && v == "Booklet";
            stapleMedia |= s == "Staple_op" && (f == "MediaType" || f == "PaperSize");
            punchEdge |= s == "HolePunch_op" && f == "BindingEdge_MFP";
        }
        for (int i = 0; i < r.nActions; i++)
            acts.insert(r.pActions[i].nAction);
    }
    EXPECT_EQ(types, (std::set<DWORD>{CONSTR_RULE_DEPEND, CONSTR_RULE_PROHIBIT, CONSTR_RULE_HINT, CONSTR_RULE_PERPAGE}));
    EXPECT_EQ(ops, (std::set<DWORD>{CONSTR_OP_EQ, CONSTR_OP_NE, CONSTR_OP_LT, CONSTR_OP_GT, CONSTR_OP_LE, CONSTR_OP_GE}));
    EXPECT_EQ(acts, (std::set<DWORD>{CONSTR_ACT_DISABLE, CONSTR_ACT_CHANGEMSG, CONSTR_ACT_PROHIBIT, CONSTR_ACT_STOPICON,
                                    CONSTR_ACT_EVALUATE}));
    EXPECT_TRUE(bookletNup);
    EXPECT_TRUE(stapleMedia);
    EXPECT_TRUE(punchEdge);
    // Each kind stands together, so each group is one run.
    for (const CONSTRGROUP &g : m_.Group) {
        SCOPED_TRACE(g.nType);
        EXPECT_GT(g.nCount, 0);
        // nCount is the length of the first run and nRules counts all rules of the type, so they
        // are equal only when no rule stands apart.
        EXPECT_EQ(g.nRules, g.nCount);
        for (LONG i = 0; i < g.nRules; i++)
            EXPECT_EQ(m_.pRules[g.pRules[i]].nType, g.nType);
    }
    EXPECT_EQ(std::string(m_.Header.szVerKey), "Ver_Cst");
}

// A full circle: source to bytes, bytes to listing, listing to bytes again. A construct that the
// listing drops or words differently shows up as a difference in the second set of bytes.
TEST_F(RuleFile, TheListingCompilesBackToTheSameFile)
{
    zpdc::Source src = zpdc::ParseSource(std::string(PD_DATA_DIR) + "/pduicore.zpds");
    std::vector<uint8_t> first = zpdc::Compile(src, zpdc::Options());
    // Ties the built rule file to the present source; a stale binary fails here before the listing
    // is looked at.
    EXPECT_EQ(first, zpdtest::ReadBytes(std::string(PD_BIN_DIR) + "/PDUICORE.ZPD"));
    std::string listing;
    ASSERT_TRUE(zpdc::Dump(first, &listing));
    std::vector<uint8_t> again = zpdtest::CompileText("listing.zpds", listing);
    EXPECT_EQ(again, first) << listing;
    std::string listing2;
    ASSERT_TRUE(zpdc::Dump(again, &listing2));
    // The listing must also reproduce itself, which equal bytes alone would not show if Dump
    // varied between calls.
    EXPECT_EQ(listing2, listing);
}

TEST_F(RuleFile, EachRuleTakesTheNextPartOfTheSharedArrays)
{
    // The first rule takes 2 conditions, 4 tokens and 1 action, so the second must start at
    // exactly those positions in the shared arrays.
    ASSERT_EQ(Read(MakeRuleFile({{1022, 2, {0, 1, 1003, 1017}, 1}, {1022, 3, {0, 1, 2, 1004, 1004, 1017}, 2}})),
              CONSTR_FILE_OK);
    ASSERT_EQ(m_.Header.nRules, 2);
    EXPECT_EQ(m_.pRules[0].pConds, m_.pConds);
    EXPECT_EQ(m_.pRules[1].pConds, m_.pConds + 2);
    EXPECT_EQ(m_.pRules[1].pTokens, m_.pTokens + 4);
    EXPECT_EQ(m_.pRules[1].pActions, m_.pActions + 1);
    // The second rule's third condition is number 2 + 2 = 4 of the file, hence "F4"; its second
    // action is likewise number 1 + 1 = 2.
    EXPECT_EQ(Text(m_.pRules[1].pConds[2].szFeature), "F4");
    EXPECT_EQ(m_.pRules[1].pActions[1].nParam, 2u);
    // A rule without conditions keeps an empty list; its tokens decide.
    FreeConstraintFile(&m_);
    ASSERT_EQ(Read(MakeRuleFile({{1024, 0, {}, 0}})), CONSTR_FILE_OK);
    EXPECT_EQ(m_.pRules[0].nConds, 0);
}

// A group has two views of its rules: the first run, as start and length, and the list of all rule
// numbers. For the types 1022, 1023, 1022 the first group has a run of length 1 at 0, but the list
// 0, 2.
TEST_F(RuleFile, GroupsListEveryRuleOfTheirType)
{
    struct Case {
        const char *name;
        std::vector<DWORD> types;
        // first, count of the first run, then all rules, for 1022..1025
        LONG first[4], count[4];
        std::vector<LONG> rules[4];
    } cases[] = {
        {"one run each", {1022, 1022, 1024, 1023}, {0, 3, 2, 0}, {2, 1, 1, 0}, {{0, 1}, {3}, {2}, {}}},
        // A type split over two runs keeps both: the second sheet of rules
        // is not lost to its group.
        {"a type in two runs", {1022, 1023, 1022}, {0, 1, 0, 0}, {1, 1, 0, 0}, {{0, 2}, {1}, {}, {}}},
        // A rule of another type belongs to no group and ends nothing.
        {"a foreign type", {1022, 7, 1023, 1025}, {0, 2, 0, 3}, {1, 1, 0, 1}, {{0}, {2}, {}, {3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RuleSpec> specs;
        for (DWORD t : c.types)
            specs.push_back({t, 1, {0, 1017}, 0});
        FreeConstraintFile(&m_);
        ASSERT_EQ(Read(MakeRuleFile(specs)), CONSTR_FILE_OK);
        // A type without rules still has its group, with start, length and list all empty, so the
        // lookup finds it.
        for (int g = 0; g < 4; g++) {
            const CONSTRGROUP *grp = FindConstraintGroup(&m_, 1022 + g);
            ASSERT_NE(grp, nullptr);
            EXPECT_EQ(grp->nFirst, c.first[g]) << g;
            EXPECT_EQ(grp->nCount, c.count[g]) << g;
            EXPECT_EQ(std::vector<LONG>(grp->pRules, grp->pRules + grp->nRules), c.rules[g]) << g;
        }
    }
}

// Each case breaks one rule of the format and expects the reason for that one. The checks go from
// the file's size through the header's counts and the sums over the rules to the expressions.
TEST_F(RuleFile, DamagedFilesAreTakenAsMissing)
{
    // Holds 3 conditions in all. Raising the second rule's count from 1 to 2 makes the rules need
    // 4, which gives the totals error.
    const std::vector<uint8_t> good = MakeRuleFile({{1022, 2, {0, 1, 1003, 1017}, 1}, {1023, 1, {0, 1017}, 1}});
    // Overwrites four bytes in a copy, so good stays intact for the next case. Offset 0 is the
    // rule count.
    auto patch = [&](size_t at, LONG v) {
        std::vector<uint8_t> b = good;
        memcpy(&b[at], &v, 4);
        return b;
    };
    CONSTRHEADER h;
    memcpy(&h, good.data(), sizeof h);
    const size_t rule0 = h.dwRules, rule1 = h.dwRules + sizeof(CONSTRRULEFILE);
    // 21 pushes of position 0, one more than the stack allows.
    std::vector<LONG> deep(21);
    for (LONG i = 0; i < 21; i++)
        deep[i] = 0;
    deep.push_back(1017);
    // Positions count within a rule. In "a condition of another rule" the file does have two
    // conditions, but position 1 is refused because the rule owns just one.
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int reason;
    } cases[] = {
        {"shorter than its header", std::vector<uint8_t>(good.begin(), good.begin() + 200), CONSTR_FILE_SHORT},
        {"more rules than the file holds", patch(0, 1000), CONSTR_FILE_COUNTS},
        {"a negative rule count", patch(0, -1), CONSTR_FILE_COUNTS},
        {"conditions beyond the end", patch(offsetof(CONSTRHEADER, dwConds), (LONG)good.size() - 10), CONSTR_FILE_COUNTS},
        {"an enormous token count", patch(offsetof(CONSTRHEADER, nTokens), 0x7FFFFFFF), CONSTR_FILE_COUNTS},
        {"rules needing more conditions than the totals",
         patch(rule1 + offsetof(CONSTRRULEFILE, nConds), 2), CONSTR_FILE_TOTALS},
        {"a negative token count of a rule", patch(rule0 + offsetof(CONSTRRULEFILE, nTokens), -1), CONSTR_FILE_TOTALS},
        {"an operator with one operand", MakeRuleFile({{1022, 1, {0, 1003, 1017}, 0}}), CONSTR_FILE_EXPRESSION},
        {"an end on an empty stack", MakeRuleFile({{1022, 1, {1017}, 0}}), CONSTR_FILE_EXPRESSION},
        {"a condition of another rule", MakeRuleFile({{1022, 1, {1, 1017}, 0}, {1022, 1, {0, 1017}, 0}}),
         CONSTR_FILE_EXPRESSION},
        {"a negative position", MakeRuleFile({{1022, 1, {-5, 1017}, 0}}), CONSTR_FILE_EXPRESSION},
        {"21 values on the stack", MakeRuleFile({{1022, 1, deep, 0}}), CONSTR_FILE_EXPRESSION},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FreeConstraintFile(&m_);
        EXPECT_EQ(Read(c.bytes), c.reason);
        // Whatever the reason, a refused file must leave the same state as no file, so callers
        // find no rules and nothing half read.
        EXPECT_EQ(m_.Header.nRules, 0);
        EXPECT_EQ(m_.pRules, nullptr);
        for (const CONSTRGROUP &g : m_.Group)
            EXPECT_EQ(g.nRules, 0);
    }
    // Twenty values are allowed; an expression without an end is sound and
    // false.
    deep.erase(deep.begin());
    // Inserted ahead of the last token so that the end token stays last. Twenty values and
    // nineteen ANDs leave one value.
    for (int i = 0; i < 19; i++)
        deep.insert(deep.end() - 1, 1003);
    FreeConstraintFile(&m_);
    EXPECT_EQ(Read(MakeRuleFile({{1022, 1, deep, 0}, {1022, 1, {0}, 0}})), CONSTR_FILE_OK);
}

TEST_F(RuleFile, WithoutTheFileThereAreNoRules)
{
    // The test program's folder has no rule file.
    LoadConstraintZpd(NULL, &m_);
    EXPECT_EQ(m_.Header.nRules, 0);
    // With nothing loaded even the group lookup gives null, unlike a loaded file that merely has
    // no rule of the type. Callers have to check for it.
    EXPECT_EQ(FindConstraintGroup(&m_, 1022), nullptr);
}

TEST(RuleCompiler, ExpressionsTooDeepAreRefusedWhereTheyStand)
{
    auto chain = [](int n) {
        // c0 && (c1 && (c2 && ...)): n values on the stack at once.
        std::string e = "X == 1";
        // Each round wraps the expression so far as the right operand, whose values pile up before
        // the first AND can work. chain(3) gives "X == 1 && (X == 1 && (X == 1))", three values at
        // once.
        for (int i = 1; i < n; i++)
            e = "X == 1 && (" + e + ")";
        return e;
    };
    // Each expression passes one limit only: chain(21) nests 20 parentheses, within the 32
    // allowed, and the 33 parentheses enclose a single value.
    struct Case {
        const char *name;
        std::string expr;
        const char *reason;
    } cases[] = {
        {"21 stack slots", chain(21), "more than 20 stack slots"},
        {"33 parentheses", std::string(33, '(') + "X == 1" + std::string(33, ')'), "deeper than 32"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            zpdtest::CompileText("deep.zpds", "@file = PDUICORE\n; a deep rule\nrule depend subject=A if " + c.expr +
                                                  " do disable\n");
            // Reached only when the compiler did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const zpdc::SourceError &e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("deep.zpds:3: error:"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
        }
    }
    // The limit itself is accepted: twenty values still compile.
    EXPECT_NO_THROW(zpdtest::CompileText("deep.zpds", "@file = PDUICORE\nrule depend subject=A if " + chain(20) +
                                                          " do disable\n"));
}

} // namespace
