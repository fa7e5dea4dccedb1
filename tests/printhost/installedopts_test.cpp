// Installable units and trays taken away on the printer's Configure page
// reach no job.  On the sample printer and on each other model the
// description makes (tests/support/modelcatalogue.h), and on one whose
// interleave list holds Tray 3, a document asks for everything the model
// can be without: 2-sided printing, staples, holes, a finisher tray,
// folding, Secure Print, covers and transparency interleaves from Tray 3,
// the inserter's covers, a perfect-binding cover from Tray 3 and a
// per-page entry with a tray, staples and holes of its own.  With every
// unit and tray installed through the Configure page (printprefs on the
// printer properties, as a person works it) the job asks for each; with
// each then set Not Installed there, the same document printed from an
// application's DEVMODE and from the stored settings asks for none of
// them: no job word names a unit or tray the printer does not have.
// EachUnitNotInstalledIsShownWhyAndNeverPrinted takes the units away as a
// person chose their settings on the pages, on the sample, on each model of
// the catalogue and on one whose output trays hold a body tray beside the
// finisher's, and reads the pages too.
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "devmode/installed.h"
#include "zpd/zpdfile.h"
#include "modelcatalogue.h"
#include "proctemp.h"
#include "xlcheck.h"
#include "filetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace installedopts {

// ---- the models -------------------------------------------------------------------------

// The sample with Tray 3 in its interleave list (its cover lists hold
// Trays 3 and 4, and its inserter trays are installable options, as the
// sample ships).
void CoversFromOptionalTrays(std::string &line, std::ostream &after)
{
    if (line == "OHPInt_Tray2 = \"Tray 2\"")
        after << "OHPInt_Tray3 = \"Tray 3\"\n";
}

// ---- the cases ----------------------------------------------------------------------------

// What a job asks for: the value of one of its words.
struct Job {
    std::vector<std::string> pjl;
    // The value of "@PJL SET <name>=" ("(none)" when the job has no such
    // line).
    std::string Set(const char *name) const { return PjlSet(pjl, name); }
    // Word k of the per-page line (after its index): 0 the sheet, 3 the
    // tray, 9 the staple, 10 the holes.
    std::string PerPage(int k) const
    {
        std::stringstream s(Set("PERPAGE"));
        std::string word;
        for (int i = 0; std::getline(s, word, ','); ++i)
            if (i == k + 1)
                return word;
        return "(none)";
    }
};

struct Case {
    const char *what;
    // The Configure page's rows of what it needs (the option's text).
    std::vector<const char *> options;
    // The models where a person can ask for it.
    std::function<bool(const std::string &model)> exists;
    // The document's settings that ask for it.
    std::function<void(OEMDEVMODE &)> ask;
    // The word of the job, what it says with the option installed and what
    // it says without.
    std::function<std::string(const Job &)> word;
    const char *installed, *removed;
    // A settings file holds the settings (perfect binding is none of its).
    bool inSettingsFile = true;
};

bool Everywhere(const std::string &) { return true; }
bool FullyEquipped(const std::string &m) { return m == "fully equipped finishing"; }
bool InterleaveTray3(const std::string &m) { return m == "covers from the optional trays"; }

const Case kCases[] = {
    {"2-sided printing", {"Duplex Unit"}, Everywhere, [](OEMDEVMODE &d) {
         // As an application asks for it: the public field.
         d.dmPublic.dmFields |= DM_DUPLEX;
         d.dmPublic.dmDuplex = DMDUP_VERTICAL;
         d.oem.nDuplex = OEMDEV_DUPLEX_DUPLEX;
     },
     [](const Job &j) { return j.Set("DUPLEX"); }, "ON", "OFF"},
    {"staples",
     {"Finisher"},
     Everywhere,
     [](OEMDEVMODE &d) {
         OEMDEV &o = d.oem;
         o.bStaple = 1;
         o.nStapleMode = 3;  // one staple, top left
     },
     [](const Job &j) { return j.Set("STAPLE") + " " + j.Set("FINISH"); }, "LEFT1POINT LEFT1POINT", "OFF NONE"},
    {"holes",
     {"Punch Kit"},
     Everywhere,
     [](OEMDEVMODE &d) {
         OEMDEV &o = d.oem;
         o.bPunch = 1;
         o.nPunchNum = 4;  // two holes, left
     },
     [](const Job &j) { return j.Set("PUNCH"); }, "2", "OFF"},
    {"a finisher tray",
     {"Finisher"},
     Everywhere,
     [](OEMDEVMODE &d) { d.oem.nOutBin = 259; },  // Finisher Tray 2
     [](const Job &j) { return j.Set("OUTBIN"); }, "FINISHER2", "DEFAULT"},
    {"folding",
     {"Finisher"},
     Everywhere,
     [](OEMDEVMODE &d) {
         OEMDEV &o = d.oem;
         o.bFolding = 1;
         o.nFoldingMode = 1;  // Z-fold
     },
     [](const Job &j) { return j.Set("FOLD"); }, "Z_FOLD2", "OFF"},
    {"Secure Print",
     {"Hard Disk"},
     Everywhere,
     [](OEMDEVMODE &d) { d.oem.nOutputMethod = 3; },
     [](const Job &j) { return j.Set("HOLD") + " " + j.Set("OUTPUTMETHOD"); }, "PRIVATE SECURE", "OFF NORMAL"},
    {"a front cover from Tray 3",
     {"Tray 3"},
     Everywhere,
     [](OEMDEVMODE &d) {
         OEMDEV &o = d.oem;
         o.bFrontCover = 1;
         o.nFrontCoverTray = 259;
     },
     [](const Job &j) { return j.Set("FRONTCOVERTRAY"); }, "TRAY3", "AUTO"},
    {"a back cover from Tray 3",
     {"Tray 3"},
     Everywhere,
     [](OEMDEVMODE &d) {
         OEMDEV &o = d.oem;
         o.bBackCover = 1;
         o.nBackCoverTray = 259;
     },
     [](const Job &j) { return j.Set("BACKCOVERTRAY"); }, "TRAY3", "AUTO"},
    {"transparency interleaves from Tray 3",
     {"Tray 3"},
     InterleaveTray3,
     [](OEMDEVMODE &d) {
         OEMDEV &o = d.oem;
         o.bOHP = 1;
         o.nOHPTray = 259;
     },
     [](const Job &j) { return j.Set("INTERLEAVETRAY"); }, "TRAY3", "TRAY1"},
    {"the inserter's front cover",
     {"Inserter Tray 1", "Inserter Tray 2"},
     Everywhere,
     [](OEMDEVMODE &d) {
         OEMDEV &o = d.oem;
         o.CoverMFP.bPIFCover = 1;
         o.CoverMFP.nPIFCoverTray = 1001;
     },
     [](const Job &j) { return j.Set("INSERTERFRONT"); }, "TRAY1", "OFF"},
    {"the inserter's back cover",
     {"Inserter Tray 1", "Inserter Tray 2"},
     Everywhere,
     [](OEMDEVMODE &d) {
         OEMDEV &o = d.oem;
         o.CoverMFP.bPIBCover = 1;
         o.CoverMFP.nPIBCoverTray = 1002;
     },
     [](const Job &j) { return j.Set("INSERTERBACK"); }, "TRAY2", "OFF"},
    {"a perfect-binding cover from Tray 3",
     {"Tray 3"},
     FullyEquipped,
     [](OEMDEVMODE &d) {
         OEMDEV &o = d.oem;
         o.bPerfectBinding = 1;
         o.nPBCoverTray = 3;
     },
     [](const Job &j) {
         const std::string v = j.Set("PBCOVERTRAY");
         return v.substr(0, v.find(','));  // the tray, before its media
     },
     "TRAY3", "NOSET", false},
    // The per-page entry of the user's list (stored through a settings
    // file, below): page 2 from Tray 3 with a staple and holes of its own.
    {"a per-page entry's tray", {"Tray 3"}, Everywhere, [](OEMDEVMODE &) {},
     [](const Job &j) { return j.PerPage(3); }, "TRAY3", "AUTO"},
    {"a per-page entry's staple", {"Finisher"}, FullyEquipped, [](OEMDEVMODE &) {},
     [](const Job &j) { return j.PerPage(9); }, "LEFT1POINT", "OFF"},
    {"a per-page entry's holes", {"Punch Kit"}, FullyEquipped, [](OEMDEVMODE &) {},
     [](const Job &j) { return j.PerPage(10); }, "2", "OFF"},
};

// The per-page list 1 of the settings file: one entry for page 2.
const char *const kPerPageEntry[][2] = {
    {"szPageNumber", "\"2\""},   {"nPrintType", "3"},       {"nPaperSource", "259"},
    {"nStaple", "261"},           {"nHolePunch", "1"},       {"fgStapleEnd", "1"},
    {"fgUseTabPaper", "0"},       {"TabText.szText", "\"\""}, {"TabText.nTabPos", "0"},
    {"TabText.nOrient", "1"},     {"TabText.nPositionV", "1"}, {"TabText.nPositionH", "1"},
    {"TabText.szFontName", "\"Arial\""}, {"TabText.nStyle", "0"}, {"TabText.dwSize", "12"},
    {"TabText.nRealTabPos", "0"}, {"nIndex", "0"},
};

// ---- the tools -----------------------------------------------------------------------------

class InstalledOptions : public ::testing::Test {
protected:
    std::filesystem::path dir;  // the test's folder
    std::string tools;          // --driver-dir and --state of every run

    void SetUp() override
    {
        const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = proctemp::Dir() / (std::string("installed-") + t->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Spit(Path("doc.txt"), "page one\fpage two\fpage three\n");
    }
    std::string Path(const std::string &name) const { return (dir / name).string(); }

    int Run(const std::string &tool, const std::string &args) const
    {
        const std::string cmd = "'" + tool + "' " + tools + " " + args + " >'" + Path("stdout") + "' 2>'" +
                                Path("stderr") + "'";
        const int st = std::system(cmd.c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::string Errors() const { return Slurp(Path("stderr")); }

    // The Configure page's rows: option text -> the choice shown.
    std::map<std::string, std::string> Configuration()
    {
        std::map<std::string, std::string> rows;
        EXPECT_EQ(Run(PRINTPREFS_PATH, "--printer-properties --png-dir '" + Path("") +
                                           "' --list -e 'page \"Configure\"'"),
                  0)
            << Errors();
        std::stringstream out(Slurp(Path("stdout")));
        bool inList = false;
        for (std::string line; std::getline(out, line);) {
            if (line.find(" list \"Device Options\"") != std::string::npos) {
                inList = true;
                continue;
            }
            if (inList && line.compare(0, 8, "      - ") != 0 && line.compare(0, 8, "      * ") != 0)
                break;
            if (!inList)
                continue;
            const std::string row = line.substr(9, line.size() - 10);  // inside the quotes
            const size_t tab = row.find('\t');
            if (tab != std::string::npos)
                rows[row.substr(0, tab)] = row.substr(tab + 1);
        }
        return rows;
    }

    // Each option given its choice on the Configure page, then OK; the page
    // is read again unless the caller's own job shows what it took.
    void Configure(const std::map<std::string, std::string> &choices, bool verify = true)
    {
        std::map<std::string, std::string> shown = Configuration();
        std::string script;
        for (const auto &c : choices) {
            auto it = shown.find(c.first);
            ASSERT_NE(it, shown.end()) << c.first << " is not on the page";
            if (it->second == c.second)
                continue;
            script += "select 1078 \"" + c.first + "\t" + it->second +
                      "\"; select 1081 \"" + c.second + "\"; ";
        }
        ASSERT_EQ(Run(PRINTPREFS_PATH, "--printer-properties --png-dir '" + Path("") + "' -e '" + script + "ok'"), 0)
            << script << "\n"
            << Errors();
        if (!verify)
            return;
        std::map<std::string, std::string> now = Configuration();
        for (const auto &c : choices)
            EXPECT_EQ(now[c.first], c.second) << c.first;
    }

    Job Print(const std::string &args)
    {
        Job j;
        std::remove(Path("job.prn").c_str());
        EXPECT_EQ(Run(PRINTHOST_PATH, "-q -o '" + Path("job.prn") + "' " + args + " '" + Path("doc.txt") + "'"), 0)
            << Errors();
        const std::string bytes = Slurp(Path("job.prn"));
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)bytes.data(), bytes.size());
        EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
        j.pjl = r.pjl;
        return j;
    }

    // The application's DEVMODE of the model's printer, asking for every
    // case: the driver's default with the cases' settings.
    std::vector<BYTE> DevModeAsking(const std::vector<const Case *> &cases)
    {
        std::vector<BYTE> dm;
        HMODULE ui = LoadLibraryW(WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDUICORE.DLL"));
        EXPECT_NE(ui, nullptr);
        if (!ui)
            return dm;
        typedef BOOL(WINAPI * PFN_Convert)(LPWSTR, PDEVMODEW, PDEVMODEW, LONG *, DWORD);
        auto convert = (PFN_Convert)(void *)GetProcAddress(ui, "DrvConvertDevMode");
        LONG need = 0;
        if (convert) {
            convert((LPWSTR)prefsheet::PrinterName(), nullptr, nullptr, &need, 4 /* CDM_DRIVER_DEFAULT */);
            dm.assign(need > 0 ? (size_t)need : 0, 0);
            if (need < (LONG)sizeof(OEMDEVMODE) ||
                !convert((LPWSTR)prefsheet::PrinterName(), nullptr, (DEVMODEW *)dm.data(), &need, 4))
                dm.clear();
        }
        FreeLibrary(ui);
        EXPECT_FALSE(dm.empty()) << "no driver default";
        if (dm.empty())
            return dm;
        OEMDEVMODE &d = *(OEMDEVMODE *)dm.data();
        OEMDEV &o = d.oem;
        for (const Case *c : cases)
            c->ask(d);
        o.CoverMFP.bUsePerPageSet = 1;
        o.CoverMFP.nPerPageList = 1;
        SetOEMDevChecksum(&o);
        return dm;
    }

    // The printer's exported settings with the per-page entry in list 1 and
    // the cases a settings file can carry.
    std::string SettingsAsking(const std::vector<BYTE> &devmode)
    {
        EXPECT_EQ(Run(PRINTHOST_PATH, "--export-settings '" + Path("printer.txt") + "'"), 0) << Errors();
        std::string text = Slurp(Path("printer.txt"));
        auto set = [&](const std::string &key, const std::string &value) {
            const size_t at = text.find("\n" + key + "=");
            if (at == std::string::npos)
                return false;
            const size_t end = text.find("\r\n", at + 1);
            text.replace(at + 1, end - at - 1, key + "=" + value);
            return true;
        };
        // The fields the cases set, as the DEVMODE has them.
        const OEMDEV &o = ((const OEMDEVMODE *)devmode.data())->oem;
        struct Field {
            const char *key;
            long value;
        } const fields[] = {
            {"nDuplex", o.nDuplex},
            {"bStaple", o.bStaple},
            {"nStapleMode", o.nStapleMode},
            {"bPunch", o.bPunch},
            {"nPunchNum", o.nPunchNum},
            {"bFrontCover", o.bFrontCover},
            {"nFrontCoverTray", o.nFrontCoverTray},
            {"bBackCover", o.bBackCover},
            {"nBackCoverTray", o.nBackCoverTray},
            {"bOHP", o.bOHP},
            {"nOutBin", o.nOutBin},
            {"bFolding", o.bFolding},
            {"nFoldingMode", o.nFoldingMode},
            {"nOutputMethod", o.nOutputMethod},
            {"nOHPTray", o.nOHPTray},
            {"CoverMFP.bPIFCover", o.CoverMFP.bPIFCover},
            {"CoverMFP.nPIFCoverTray", o.CoverMFP.nPIFCoverTray},
            {"CoverMFP.bPIBCover", o.CoverMFP.bPIBCover},
            {"CoverMFP.nPIBCoverTray", o.CoverMFP.nPIBCoverTray},
            {"CoverMFP.bUsePerPageSet", 1},
            {"CoverMFP.nPerPageList", 1},
        };
        for (const Field &f : fields)
            EXPECT_TRUE(set(f.key, std::to_string(f.value))) << f.key;
        // The entry after the list's count.
        const size_t count = text.find("\nISPerPageNum=0\r\n");
        EXPECT_NE(count, std::string::npos);
        if (count != std::string::npos) {
            std::string entry = "\nISPerPageNum=1\r\n";
            for (const auto &kv : kPerPageEntry)
                entry += std::string("ISPerPage1.") + kv[0] + "=" + kv[1] + "\r\n";
            text.replace(count, strlen("\nISPerPageNum=0\r\n"), entry);
        }
        return text;
    }

    void Check(const std::string &modelName, const std::filesystem::path &driverDir);
    void CheckUnits(const std::string &modelName, const std::filesystem::path &driverDir);
};

void InstalledOptions::Check(const std::string &modelName, const std::filesystem::path &driverDir)
{
    ASSERT_FALSE(driverDir.empty()) << "the model cannot be made";
    tools = "--driver-dir '" + driverDir.string() + "' --state '" + Path("state") + "'";
    std::vector<const Case *> cases;
    std::map<std::string, std::string> installed, removed;
    for (const Case &c : kCases)
        if (c.exists(modelName)) {
            cases.push_back(&c);
            for (const char *option : c.options) {
                installed[option] = strcmp(option, "Finisher") == 0 ? "Finisher" : "Installed";
                removed[option] = "Not Installed";
            }
        }
    // Everything installed, and the document asking for each case: from
    // an application's DEVMODE and from the stored settings.
    ASSERT_NO_FATAL_FAILURE(Configure(installed));
    const std::vector<BYTE> devmode = DevModeAsking(cases);
    ASSERT_FALSE(devmode.empty());
    {
        std::ofstream f(Path("asking.dm"), std::ios::binary);
        f.write((const char *)devmode.data(), (std::streamsize)devmode.size());
    }
    Spit(Path("asking.txt"), SettingsAsking(devmode));
    const Job viaFile = Print("--settings '" + Path("asking.txt") + "'");
    const Job viaDevMode = Print("--devmode '" + Path("asking.dm") + "'");
    for (const Case *c : cases) {
        SCOPED_TRACE(std::string(c->what) + ", installed");
        EXPECT_EQ(c->word(viaDevMode), c->installed) << "from the application's DEVMODE";
        if (c->inSettingsFile) {
            EXPECT_EQ(c->word(viaFile), c->installed) << "from the settings file";
        }
    }

    // Every unit and tray the cases need set Not Installed: no job asks for
    // one of them.
    ASSERT_NO_FATAL_FAILURE(Configure(removed));
    const Job stored = Print("");
    const Job app = Print("--devmode '" + Path("asking.dm") + "'");
    for (const Case *c : cases) {
        SCOPED_TRACE(std::string(c->what) + ", not installed");
        EXPECT_EQ(c->word(app), c->removed) << "from the application's DEVMODE";
        if (c->inSettingsFile) {
            EXPECT_EQ(c->word(stored), c->removed) << "from the stored settings";
        }
    }
    for (const Job *j : {&stored, &app})
        for (const std::string &l : j->pjl)
            EXPECT_EQ(l.find("TRAY3"), std::string::npos) << l;
}

// One test a model of the catalogue, named after it, so that they run side
// by side.
class OnCatalogueModel : public InstalledOptions {
public:
    explicit OnCatalogueModel(const modelcatalogue::Model &m) : model_(m) {}
    void TestBody() override
    {
        Check(model_.name, modelcatalogue::Install(model_));
    }

private:
    const modelcatalogue::Model &model_;
};

// "fully equipped finishing" -> "OnFullyEquippedFinishing".
std::string TestName(const char *model)
{
    std::string out = "On";
    bool start = true;
    for (const char *c = model; *c; ++c) {
        if (!isalnum((unsigned char)*c)) {
            start = true;
            continue;
        }
        out += start ? (char)toupper((unsigned char)*c) : *c;
        start = false;
    }
    return out;
}

const bool kRegistered = [] {
    for (const modelcatalogue::Model &m : modelcatalogue::Models())
        ::testing::RegisterTest("InstalledOptions", TestName(m.name).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [&m]() -> InstalledOptions * { return new OnCatalogueModel(m); });
    return true;
}();

}  // namespace installedopts

using installedopts::InstalledOptions;

TEST_F(InstalledOptions, OnTheSamplePrinter)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    Check("the sample", PD_BIN_DIR);
}

TEST_F(InstalledOptions, OnAModelWithCoversFromOptionalTrays)
{
    Check("covers from the optional trays",
          modelvariant::Install("model-cover-trays", installedopts::CoversFromOptionalTrays));
}

// ---- what a unit governs, as the sheet shows it and the job prints it -------------------

namespace installedopts {

// The sample with a body output tray beside the finisher's trays: the
// finisher serves its own trays, not that one.
void BodyOutputTray(std::string &line, std::ostream &after)
{
    if (line == "OutTray2 = \"Finisher Tray 2\" id=259 dev=\"FINISHER2\"")
        after << "OutTrayUpper = \"Upper Tray\" id=260 dev=\"UPPER\"\n";
}

const char *const kBodyTrayModel = "a body output tray";
bool BodyTray(const std::string &m) { return m == kBodyTrayModel; }
bool NotBodyTray(const std::string &m) { return !BodyTray(m); }
// The trays are there by their own options, alike on every model (the
// catalogue's jobs without them are InstalledOptions.On<model>): their pages
// are read on the sample.
bool Sample(const std::string &m) { return m == "the sample"; }

// A setting next to a unit: how a person chooses it on the printing
// preferences with the unit installed, how the page shows it once the unit
// is set Not Installed, and the job word it prints.
struct Needs {
    // The settings key the unit serves, as the description's unit table
    // names it ("" for a setting the unit leaves alone).
    const char *key;
    std::function<bool(const std::string &model)> exists;
    const char *page;
    const char *choose;
    // A box ("check", greyed and clear) or a list ("greyed") beside an icon
    // whose tip gives the reason; a list entry ("entry", of the list
    // "label") a choice of which is refused with the reason; or a setting
    // the unit does not serve ("kept": the box stays ticked, or the list
    // keeps "entry", and a person can change it).
    const char *kind, *label, *entry;
    const char *reason;
    const char *word, *installed, *removed;  // "@PJL SET word=" with and without the unit
};

// An installable unit: its Configure rows set Not Installed, its row of the
// description's unit table, and the settings next to it.
struct UnitRow {
    const char *unit;
    const char *keyword;  // "" for the trays, which are there by their own options
    std::vector<const char *> options;
    std::vector<Needs> needs;
    // Taken away on its own: its rule holds only while another unit is there.
    bool alone = false;
};

const char *const kFinisherGone = "The finisher is not installed.";

const UnitRow kUnits[] = {
    {"finisher",
     "OpOutTrayUnit",
     {"Finisher"},
     // A corner staple hides the centre staple's word from the job: each
     // is chosen on models of its own.
     {{"bStaple", BodyTray, "Finishing", "check \"Staple\"; select \"Staple\" \"1 Staple (Top Left)\"", "check",
       "Staple", "", kFinisherGone, "STAPLE", "LEFT1POINT", "OFF"},
      {"bCenterStapleFold", NotBodyTray, "Finishing", "check \"Center Staple\"", "check", "Center Staple", "",
       kFinisherGone, "FINISH", "CENTER", "NONE"},
      {"bFolding", Everywhere, "Finishing", "check \"Fold\"; select \"Fold\" \"Z-fold\"", "check", "Fold", "",
       kFinisherGone, "FOLD", "Z_FOLD2", "OFF"},
      {"nOutBin", NotBodyTray, "Finishing", "select \"Output Tray\" \"Finisher Tray 2\"", "entry", "Output Tray",
       "Finisher Tray 1", "The finisher trays need the finisher, which is not installed.", "OUTBIN", "FINISHER2",
       "DEFAULT"},
      {"", BodyTray, "Finishing", "select \"Output Tray\" \"Upper Tray\"", "kept", "Output Tray", "Upper Tray", "",
       "OUTBIN", "UPPER", "UPPER"},
      {"bTrim", FullyEquipped, "Finishing", "check \"Trim\"", "check", "Trim", "", kFinisherGone, "TRIM", "ON", "OFF"},
      {"bPageLoop", FullyEquipped, "Finishing", "check \"Divide Output\"", "check", "Divide Output", "",
       kFinisherGone, "DIVIDEFINISH", "1", "(none)"},
      {"bPileMode", FullyEquipped, "Finishing", "check \"Pile Mode\"", "check", "Pile Mode", "", kFinisherGone,
       "PILE", "ON", "OFF"},
      {"bCenterErase", FullyEquipped, "Finishing", "check \"Center Erase\"", "check", "Center Erase", "",
       kFinisherGone, "CENTERERASE", "ON", "OFF"},
      {"bTandem", FullyEquipped, "Finishing", "check \"Tandem\"", "check", "Tandem", "", kFinisherGone, "TANDEM",
       "ON", "OFF"}}},
    {"saddle kit",
     "OpSaddleKit",
     {"Saddle Kit"},
     {{"bCenterStapleFold", NotBodyTray, "Finishing", "check \"Center Staple\"", "check", "Center Staple", "",
       "Center Staple needs the saddle kit or the finisher with saddle unit, and neither is installed.", "FINISH",
       "CENTER", "NONE"}},
     true},
    {"punch kit",
     "OpPunchKit",
     {"Punch Kit"},
     {{"bPunch", Everywhere, "Finishing", "check \"Hole Punch\"; select \"Hole Punch\" \"2 Holes (Left)\"", "check",
       "Hole Punch", "", "The punch kit is not installed.", "PUNCH", "2", "OFF"}}},
    {"duplex unit",
     "OpDuplex",
     {"Duplex Unit"},
     {{"nDuplex", Everywhere, "Layout", "select \"Print Type\" \"2-sided\"", "greyed", "Print Type", "",
       "The duplex unit is not installed.", "DUPLEX", "ON", "OFF"}}},
    {"hard disk",
     "OpHDD",
     {"Hard Disk"},
     {{"nOutputMethod", Everywhere, "Basic",
       "click \"User Setting...\"; type \"ID\" \"1234\"; type \"Password\" \"5678\"; ok; select \"Output Mode\" "
       "\"Secure Print\"",
       "entry", "Output Mode", "Save in User Box",
       "Secure Print and the user box need the hard disk, which is not installed.", "HOLD", "PRIVATE", "OFF"}}},
    {"inserter",
     "",
     {"Inserter Tray 1", "Inserter Tray 2"},
     {{"", Sample, "Cover Page", "check \"Front Cover from Inserter\"", "check", "Front Cover from Inserter", "",
       "The inserter is not installed.", "INSERTERFRONT", "TRAY1", "OFF"},
      {"", Sample, "Cover Page",
       "check \"Back Cover from Inserter\"; select \"Back Cover from Inserter\" \"Inserter Tray 2\"", "check",
       "Back Cover from Inserter", "", "The inserter is not installed.", "INSERTERBACK", "TRAY2", "OFF"}}},
    {"Tray 3",
     "",
     {"Tray 3"},
     {{"", Sample, "Cover Page", "check \"Front Cover\"; select \"Front Cover Tray\" \"Tray 3\"", "entry",
       "Front Cover Tray", "Tray 3", "Tray 3 is not installed.", "FRONTCOVERTRAY", "TRAY3", "AUTO"}}},
};

// The lines of a page's list from "page" to the next page.
std::vector<std::string> PageLines(const std::string &out, const std::string &page)
{
    std::vector<std::string> lines;
    std::stringstream s(out);
    bool in = false;
    for (std::string l; std::getline(s, l);) {
        if (l.rfind("page ", 0) == 0)
            in = l == "page \"" + page + "\"";
        else if (in)
            lines.push_back(l);
    }
    return lines;
}

// The description's unit table of a model's driver folder: each unit and
// the settings keys it serves.
std::map<std::string, std::vector<std::string>> UnitTable(const std::filesystem::path &driverDir)
{
    std::map<std::string, std::vector<std::string>> table;
    const std::string bytes = Slurp((driverDir / "PDDEVDEP.ZPD").string());
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    PINSTALLEDUNIT units = CreateInstalledUnits(&f);
    for (const INSTALLEDUNIT *u = units; u && u->szOption[0]; u++)
        for (DWORD i = 0; i < u->nSettings; i++)
            table[u->szOption].push_back(u->Settings[i].szKey);
    FreeInstalledUnits(units);
    return table;
}

}  // namespace installedopts

// The installable units set Not Installed on the Configure page, on a model
// where a person had chosen everything next to them (together, but for the
// saddle kit, whose rule holds only while the finisher is there and which
// goes alone): each setting a unit serves shows greyed and clear beside a
// stop icon whose tip says which unit is missing (or the list refuses its
// entry with that reason), and the job printed from the stored settings
// carries none of its words; a setting no unit serves stays as chosen and
// prints.  With every unit installed the same settings print their words,
// so a word missing there is not the units' doing.  Every setting the
// model's unit table names has its row here, under its own unit.
void InstalledOptions::CheckUnits(const std::string &model, const std::filesystem::path &driverDir)
{
    using namespace installedopts;
    ASSERT_FALSE(driverDir.empty()) << "the model cannot be made";
    for (const auto &unit : UnitTable(driverDir)) {
        const UnitRow *row = nullptr;
        for (const UnitRow &u : kUnits)
            if (unit.first == u.keyword)
                row = &u;
        ASSERT_NE(row, nullptr) << "no row for the unit " << unit.first;
        for (const std::string &key : unit.second) {
            bool known = false;
            for (const Needs &n : row->needs)
                known = known || key == n.key;
            EXPECT_TRUE(known) << "no row for " << key << ", which " << row->unit << " serves";
        }
    }
    tools = "--driver-dir '" + driverDir.string() + "' --state '" + Path("state") + "'";
    std::map<std::string, std::string> all;
    for (const UnitRow &u : kUnits)
        for (const char *o : u.options)
            all[o] = strcmp(o, "Finisher") == 0 ? "Finisher" : "Installed";
    // The job printed with everything installed shows what the page took.
    ASSERT_NO_FATAL_FAILURE(Configure(all, false));
    std::string choose;
    for (const UnitRow &u : kUnits)
        for (const Needs &n : u.needs)
            if (n.exists(model))
                choose += std::string("page \"") + n.page + "\"; " + n.choose + "; ";
    ASSERT_EQ(Run(PRINTPREFS_PATH, "--png-dir '" + Path("") + "' -e '" + choose + "ok'"), 0) << choose << Errors();
    const Job fitted = Print("");
    for (const UnitRow &u : kUnits)
        for (const Needs &n : u.needs) {
            if (n.exists(model)) {
                EXPECT_EQ(fitted.Set(n.word), n.installed) << n.label << ", every unit installed";
            }
        }
    // The units taken away together, then each that is taken away alone; a
    // setting's reason names its own unit.
    std::vector<std::vector<const UnitRow *>> rounds(1);
    for (const UnitRow &u : kUnits) {
        if (u.alone)
            rounds.push_back({&u});
        else
            rounds[0].push_back(&u);
    }
    const std::filesystem::path base = dir / "state";
    for (const std::vector<const UnitRow *> &round : rounds) {
        std::string units, script;
        std::vector<const Needs *> needs;
        for (const UnitRow *u : round) {
            units += std::string(units.empty() ? "" : ", ") + u->unit;
            for (const char *o : u->options)
                script += std::string("select 1078 \"") + o + "\t" + all[o] + "\"; select 1081 \"Not Installed\"; ";
            for (const Needs &n : u->needs)
                if (n.exists(model))
                    needs.push_back(&n);
        }
        SCOPED_TRACE("without the " + units);
        std::filesystem::remove_all(dir / "unit");
        std::filesystem::copy(base, dir / "unit", std::filesystem::copy_options::recursive);
        tools = "--driver-dir '" + driverDir.string() + "' --state '" + Path("unit") + "'";
        ASSERT_EQ(Run(PRINTPREFS_PATH, "--printer-properties --png-dir '" + Path("") + "' -e '" + script + "ok'"), 0)
            << Errors();
        // Stored before the units went: the job.
        const Job job = Print("");
        for (const Needs *n : needs)
            EXPECT_EQ(job.Set(n->word), n->removed) << n->label << ": the job";
        // The pages, each listed once: each setting's row, and a choice of
        // it now.
        std::string look;
        std::vector<std::string> pages;
        for (const Needs *n : needs)
            if (std::find(pages.begin(), pages.end(), n->page) == pages.end())
                pages.push_back(n->page);
        for (const std::string &page : pages) {
            look += "page \"" + page + "\"; list; ";
            for (const Needs *n : needs)
                if (n->page == page && strcmp(n->kind, "entry") == 0)
                    look += std::string("select \"") + n->label + "\" \"" + n->entry + "\"; refused; ";
        }
        Run(PRINTPREFS_PATH, "--png-dir '" + Path("") + "' -e '" + look + "cancel'");
        const std::string out = Slurp(Path("stdout")) + Slurp(Path("stderr"));
        for (const Needs *n : needs) {
            SCOPED_TRACE(n->label);
            const std::vector<std::string> lines = PageLines(out, n->page);
            if (strcmp(n->kind, "entry") == 0) {
                EXPECT_NE(out.find(std::string("message box \"Conflict\"")), std::string::npos)
                    << "choosing " << n->entry << " was not refused:\n" << out;
                EXPECT_NE(out.find(n->reason), std::string::npos) << "the refusal does not say why:\n" << out;
                continue;
            }
            const bool box = strcmp(n->kind, "greyed") != 0 && !n->entry[0];
            const bool kept = strcmp(n->kind, "kept") == 0;
            const std::string row = std::string(box ? " check \"" : " combo \"") + n->label + "\" ";
            bool seen = false, icon = false, chosen = false;
            for (const std::string &l : lines) {
                if (l.find(row) != std::string::npos) {
                    seen = true;
                    if (kept) {
                        EXPECT_EQ(l.find(" disabled"), std::string::npos) << "a person cannot change it: " << l;
                        chosen = l.find(box ? std::string(" checked") : std::string("= \"") + n->entry + "\"") !=
                                 std::string::npos;
                    } else {
                        EXPECT_NE(l.find(box ? "unchecked disabled" : " disabled"), std::string::npos)
                            << "a person can still choose it: " << l;
                    }
                }
                if (!kept && l.find(" button \"") != std::string::npos && l.find(n->reason) != std::string::npos)
                    icon = true;
            }
            EXPECT_TRUE(seen) << "no such box on the page";
            if (kept) {
                EXPECT_TRUE(chosen) << "the page no longer shows it as chosen";
            } else {
                EXPECT_TRUE(icon) << "no icon on the page says \"" << n->reason << "\"";
            }
        }
    }
}

namespace installedopts {

// The units on one model of the catalogue, or on the model with a body
// output tray, named after it.
class UnitsOnModel : public InstalledOptions {
public:
    UnitsOnModel(const char *name, std::function<std::filesystem::path()> install)
        : name_(name), install_(std::move(install)) {}
    void TestBody() override { CheckUnits(name_, install_()); }

private:
    const char *name_;
    std::function<std::filesystem::path()> install_;
};

const bool kUnitsRegistered = [] {
    for (const modelcatalogue::Model &m : modelcatalogue::Models())
        ::testing::RegisterTest("InstalledOptions",
                                ("EachUnitNotInstalledIsShownWhyAndNeverPrinted" + TestName(m.name)).c_str(), nullptr,
                                nullptr, __FILE__, __LINE__, [&m]() -> InstalledOptions * {
                                    return new UnitsOnModel(m.name, [&m] { return modelcatalogue::Install(m); });
                                });
    ::testing::RegisterTest("InstalledOptions",
                            ("EachUnitNotInstalledIsShownWhyAndNeverPrinted" + TestName(kBodyTrayModel)).c_str(),
                            nullptr, nullptr, __FILE__, __LINE__, []() -> InstalledOptions * {
                                return new UnitsOnModel(kBodyTrayModel, [] {
                                    return modelvariant::Install("model-body-tray", BodyOutputTray);
                                });
                            });
    return true;
}();

}  // namespace installedopts

TEST_F(InstalledOptions, EachUnitNotInstalledIsShownWhyAndNeverPrinted)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    CheckUnits("the sample", PD_BIN_DIR);
}

// A favourite saved with Tray 3, a staple and a finisher tray, chosen again
// after Tray 3 and the finisher were set Not Installed on the Configure
// page: a box names each setting the favourite came without, a line each,
// and the job printed from the settings OK stored carries none of them.
// While everything is installed choosing it says nothing.
TEST_F(InstalledOptions, AFavouriteChosenWithoutItsTrayAndFinisherNamesEachSettingDropped)
{
    using installedopts::Job;
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    tools = "--driver-dir '" PD_BIN_DIR "' --state '" + Path("state") + "'";
    ASSERT_NO_FATAL_FAILURE(Configure({{"Tray 3", "Installed"}, {"Finisher", "Finisher"}}));
    const std::string save =
        "page \"Basic\"; select \"Paper Tray\" \"Tray 3\"; page \"Finishing\"; check \"Staple\"; "
        "select \"Staple\" \"1 Staple (Top Left)\"; select \"Output Tray\" \"Finisher Tray 2\"; "
        "click \"Save...\"; type \"Name\" \"T3S\"; ok";
    ASSERT_EQ(Run(PRINTPREFS_PATH, "--png-dir '" + Path("") + "' -e '" + save + "'"), 0) << Errors();
    const std::string choose = "page \"Basic\"; select \"Favourite Settings\" \"Default\"; "
                               "select \"Favourite Settings\" \"T3S\"";
    ASSERT_EQ(Run(PRINTPREFS_PATH, "--png-dir '" + Path("") + "' -e '" + choose + "'"), 0) << Errors();
    EXPECT_EQ(Slurp(Path("stdout")).find("message box"), std::string::npos) << "everything is installed";
    const Job fitted = Print("");
    EXPECT_EQ(fitted.Set("MEDIASOURCE") + " " + fitted.Set("STAPLE") + " " + fitted.Set("OUTBIN"),
              "TRAY3 LEFT1POINT FINISHER2");

    ASSERT_NO_FATAL_FAILURE(Configure({{"Tray 3", "Not Installed"}, {"Finisher", "Not Installed"}}));
    ASSERT_EQ(Run(PRINTPREFS_PATH, "--png-dir '" + Path("") + "' -e '" + choose + "'"), 0) << Errors();
    std::string out = Slurp(Path("stdout"));
    // A line's trailing blank is not seen.
    for (size_t at; (at = out.find(" \n")) != std::string::npos;)
        out.erase(at, 1);
    const std::string box = "message box \"Warning\": \"The favourite setting \"T3S\" was chosen without what the "
                            "printer does not have:\n"
                            "its setting \"Paper Tray\", whose tray is not installed.\n"
                            "its setting \"Staple\", which needs a unit that is not installed.\n"
                            "its setting \"Output Tray\", which needs a unit that is not installed.\"";
    EXPECT_NE(out.find(box), std::string::npos) << out;
    const Job job = Print("");
    EXPECT_EQ(job.Set("MEDIASOURCE") + " " + job.Set("STAPLE") + " " + job.Set("OUTBIN"), "AUTO OFF DEFAULT");
}
