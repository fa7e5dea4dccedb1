// printhost with the driver's settings files: the printer's settings
// written out and read back print the same job; a file edited for 4-up
// colour with a watermark prints so; a bad file is refused by its line and
// nothing is printed.  A DEVMODE given to printhost or printprefs passes the
// same check.
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "xlcheck.h"
#include "filetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class PrintSettings : public TempDirTest {
protected:
    static int Run(const std::string &cmd)
    {
        int st = std::system(cmd.c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    int Host(const std::string &args)
    {
        return Run(std::string("'") + PRINTHOST_PATH + "' -q " + args + " 2>'" + Path("stderr") + "'");
    }
    std::string Print(const std::string &args)
    {
        unlink(Path("job.prn").c_str());
        EXPECT_EQ(Host("-o '" + Path("job.prn") + "' " + args + " '" + Path("doc.txt") + "'"), 0)
            << Slurp(Path("stderr"));
        return Slurp(Path("job.prn"));
    }
    // The job with its driver job id (made anew for every job) blanked.
    static std::string WithoutJobId(std::string job)
    {
        const std::string key = "DRIVERJOBID=\"";
        size_t at = job.find(key);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            for (size_t i = at + key.size(); i < job.size() && job[i] != '"'; i++) job[i] = 'x';
        return job;
    }
    // The exported file with keys of [OEMDEV] given other values.
    std::string Edited(const std::string &text, const std::vector<std::pair<std::string, std::string>> &keys)
    {
        std::string t = text;
        for (const auto &k : keys) {
            size_t at = t.find("\n" + k.first + "=");
            EXPECT_NE(at, std::string::npos) << k.first;
            if (at == std::string::npos) continue;
            size_t end = t.find("\r\n", at + 1);
            t.replace(at + 1, end - at - 1, k.first + "=" + k.second);
        }
        return t;
    }
    // Each test starts from the export of a new printer (printhost keeps
    // no state between runs): made once for all of them.
    void SetUp() override
    {
        TempDirTest::SetUp();
        Spit(Path("doc.txt"), "page one\fpage two\fpage three\fpage four\n");
        static std::string s_exported;
        if (s_exported.empty()) {
            ASSERT_EQ(Host("--export-settings '" + Path("printer.txt") + "'"), 0) << Slurp(Path("stderr"));
            s_exported = Slurp(Path("printer.txt"));
        }
        exported = s_exported;
        Spit(Path("printer.txt"), exported);
        ASSERT_EQ(exported.compare(0, 17, "\xEF\xBB\xBF[DriverInfo]\r\n"), 0);
    }
    std::string exported;
    std::string SetKey(const std::string &text, const std::string &key, const std::string &value)
    {
        return Edited(text, {{key, value}});
    }
    // The job's notification lines, as the job carries them.
    static std::string Notify(const std::string &job)
    {
        const size_t at = job.find("@PJL SET NOTIFY=");
        if (at == std::string::npos) return std::string();
        const size_t end = job.find("\r\n", at + 16);
        const bool address = job.compare(end + 2, 22, "@PJL SET NOTIFYADDRESS") == 0;
        return job.substr(at, (address ? job.find("\r\n", end + 2) : end) - at);
    }
};

TEST_F(PrintSettings, ExportedSettingsPrintTheSameJob)
{
    const std::string own = Print("");
    const std::string viaFile = Print("--settings '" + Path("printer.txt") + "'");
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(WithoutJobId(own), WithoutJobId(viaFile));
    // And the file written after the import is the same file: the printer,
    // initialised as the spooler does it, keeps its standard watermarks, and
    // the selection among them stays.
    ASSERT_EQ(Host("--settings '" + Path("printer.txt") + "' --export-settings '" + Path("again.txt") + "'"), 0);
    EXPECT_EQ(Slurp(Path("again.txt")), exported);
}

// Keys a file leaves out keep the printer's values: the printer's own export
// without its text colour lines (whose built-in values the printer would
// refuse) is taken, and the export after it is the same file.
TEST_F(PrintSettings, AnExportWithoutSomeKeysIsTakenAndKeepsThePrintersValues)
{
    std::string less = exported;
    for (const char *key : {"ColorChar.nScreen=", "ColorChar.nMkBlack="}) {
        size_t at = less.find(std::string("\r\n") + key);
        ASSERT_NE(at, std::string::npos) << key;
        less.erase(at, less.find("\r\n", at + 2) - at);
    }
    Spit(Path("less.txt"), less);
    ASSERT_EQ(Host("--settings '" + Path("less.txt") + "' --export-settings '" + Path("again.txt") + "'"), 0)
        << Slurp(Path("stderr"));
    EXPECT_EQ(Slurp(Path("stderr")), "");
    EXPECT_EQ(Slurp(Path("again.txt")), exported);
}

// A per-page list from a settings file is held to what the Per Page Setting
// dialog and the dialogs it opens take (the number of tabs, the spaces, the
// gap the paper leaves, the text position, the caption's size, position and
// lists, an entry's pages and choices): each value they refuse is refused
// with its line, the run exits 1 and nothing is printed or stored; a page
// text the dialog turns round or joins is taken in the form the dialog
// writes, which the stored list and the job carry.  The list is used by the
// document, entry "2" on tab paper with the caption "Chapter A".
TEST_F(PrintSettings, APerPageListTakesOnlyWhatItsDialogsTake)
{
    const std::string state = " --state '" + Path("state") + "'";
    const std::string none = "[InterSheet1]\r\nInterSheetListName=\"List 1\"\r\nISPerPageNum=0\r\n";
    ASSERT_NE(exported.find(none), std::string::npos);
    // The list's one entry, with a key of the file given another value.
    auto withList = [&](const std::string &pages, const std::string &key, const std::string &value,
                        const std::string &tabs = "") {
        std::string entry = "ISPerPageNum=1\r\n";
        const std::pair<const char *, std::string> rows[] = {
            {"szPageNumber", "\"" + pages + "\""}, {"nPrintType", "1"}, {"nPaperSource", "32767"},
            {"nStaple", "255"}, {"nHolePunch", "255"}, {"fgStapleEnd", "0"}, {"fgUseTabPaper", "1"},
            {"TabText.szText", "\"Chapter A\""}, {"TabText.nTabPos", "0"}, {"TabText.nOrient", "0"},
            {"TabText.nPositionV", "1"}, {"TabText.nPositionH", "1"}, {"TabText.szFontName", "\"Arial\""},
            {"TabText.nStyle", "0"}, {"TabText.dwSize", "12"}, {"TabText.nRealTabPos", "1"}, {"nIndex", "1"}};
        for (const auto &r : rows)
            entry += std::string("ISPerPage1.") + r.first + "=" + r.second + "\r\n";
        std::string t = exported;
        t.replace(t.find(none), none.size(), "[InterSheet1]\r\nInterSheetListName=\"List 1\"\r\n" + entry);
        t = Edited(t, {{"CoverMFP.bUsePerPageSet", "1"}});
        if (!tabs.empty()) t = Edited(t, {{"TabPaper.nNumberOfTab", tabs}});
        return key.empty() ? t : Edited(t, {{key, value}});
    };
    auto perPage = [](const std::string &job) {
        const size_t at = job.find("PERPAGE=");
        return at == std::string::npos ? std::string() : job.substr(at, job.find_first_of("\"\r\n", at) - at);
    };
    auto run = [&](const std::string &text) {
        Spit(Path("list.txt"), text);
        unlink(Path("job.prn").c_str());
        return Host(state + " --settings '" + Path("list.txt") + "' -o '" + Path("job.prn") + "' '" +
                    Path("doc.txt") + "'");
    };
    // The list as the dialogs make it prints its tab sheet with the caption.
    ASSERT_EQ(run(withList("2", "", "")), 0) << Slurp(Path("stderr"));
    std::string job = Slurp(Path("job.prn"));
    EXPECT_EQ(perPage(job), "PERPAGE=1,PRINT,LEFT,OFF,AUTO,PLAIN,NOSETTING,NOSETTING,OFF,TAB5,OFF,OFF,CONT,2");
    EXPECT_NE(job.find("Chapter A"), std::string::npos);
    ASSERT_EQ(Host(state + " --export-settings '" + Path("before.txt") + "'"), 0) << Slurp(Path("stderr"));
    const std::string before = Slurp(Path("before.txt"));

    struct Case {
        std::string pages, key, value;
        std::string words; // the message after "line N: "; empty: taken
        std::string canonical; // the pages the stored list and the job carry
        std::string tabs = ""; // another number of tabs
    } const cases[] = {
        {"2", "TabPaper.nNumberOfTab", "0", "TabPaper.nNumberOfTab: 0 tabs is not a number of tabs the Index Paper "
                                           "Setting dialog offers (2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)", ""},
        {"2", "TabPaper.nNumberOfTab", "1", "TabPaper.nNumberOfTab: 1 tabs is not", ""},
        {"2", "TabPaper.nNumberOfTab", "20", "TabPaper.nNumberOfTab: 20 tabs is not", ""},
        {"2", "TabPaper.nGap", "99", "TabPaper.nGap: 99 mm is outside what the Index Paper Setting dialog takes "
                                     "for this paper and number of tabs (0 to 20 mm)", ""},
        // The gap a Letter tab paper leaves shrinks with more tabs: 14 mm for 15.
        {"2", "TabPaper.nGap", "15", "TabPaper.nGap: 15 mm is outside what the Index Paper Setting dialog takes "
                                     "for this paper and number of tabs (0 to 14 mm)", "", "15"},
        {"2", "TabPaper.nSpaceAbove", "200", "TabPaper.nSpaceAbove: 200 mm is outside what the Index Paper Setting "
                                             "dialog takes for this paper and number of tabs (0 to 50 mm)", ""},
        {"2", "TabPaper.nTextPosition", "40", "TabPaper.nTextPosition: 40 mm is outside what the Index Paper "
                                              "Setting dialog takes for this paper and number of tabs (-10 to 10 mm)", ""},
        {"2", "TabPaper.nPaperSize", "77", "TabPaper.nPaperSize: 77 is no tab paper of this printer", ""},
        // A tab paper's size and tab offset are its row's.
        {"2", "TabPaper.sizPaper.cy", "256", "TabPaper.sizPaper.cy: 256 is not the length of the tab paper 1 "
                                             "\"Letter Tab\" (2794 tenths of a millimetre)", ""},
        {"2", "TabPaper.ofsHorzTab", "0", "TabPaper.ofsHorzTab: 0 is not the tab offset of the tab paper 1", ""},
        {"2", "ISPerPage1.TabText.dwSize", "2", "ISPerPage1.TabText.dwSize: a caption of 2 points is outside what "
                                                "the Caption Detail dialog takes (8 to 32 points)", ""},
        {"2", "ISPerPage1.TabText.dwSize", "99", "ISPerPage1.TabText.dwSize: a caption of 99 points is outside", ""},
        {"2", "ISPerPage1.TabText.nTabPos", "6", "ISPerPage1.TabText.nTabPos: tab position 6 is not one of this tab "
                                                 "paper's (0 the next tab, 1 to 5)", ""},
        {"2", "ISPerPage1.TabText.nOrient", "7", "ISPerPage1.TabText.nOrient: 7 is no caption direction of the "
                                                 "Caption Detail dialog", ""},
        {"2", "ISPerPage1.TabText.nStyle", "4", "ISPerPage1.TabText.nStyle: 4 is no caption style", ""},
        {"2", "ISPerPage1.nHolePunch", "3", "ISPerPage1.nHolePunch: 3 is no punch choice of the Per Page Setting "
                                            "dialog", ""},
        {"2", "ISPerPage1.nPrintType", "9", "ISPerPage1.nPrintType: 9 is no print type of this printer's per-page "
                                            "list", ""},
        {"", "", "", "ISPerPage1.szPageNumber: the entry names no pages: give its page numbers, as 2,4 or 3-5", ""},
        {"2", "TabPaper.nGap", "14", "", "2", "15"},
        {"5-3", "", "", "", "3-5"},
        {"3,1,2", "", "", "", "1-3"},
        {"6-10,2-4", "", "", "", "2-4,6-10"},
    };
    // The refused ones first: after them the printer holds what it held.
    bool refusedDone = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key + "=" + c.value + " pages \"" + c.pages + "\"");
        if (c.words.empty() && !refusedDone) {
            refusedDone = true;
            ASSERT_EQ(Host(state + " --export-settings '" + Path("after.txt") + "'"), 0);
            EXPECT_EQ(Slurp(Path("after.txt")), before) << "a refused file changed what is stored";
        }
        const std::string text = withList(c.pages, c.key, c.value, c.tabs);
        const int rc = run(text);
        const std::string err = Slurp(Path("stderr"));
        if (c.words.empty()) {
            ASSERT_EQ(rc, 0) << err;
            EXPECT_EQ(perPage(Slurp(Path("job.prn"))),
                      "PERPAGE=1,PRINT,LEFT,OFF,AUTO,PLAIN,NOSETTING,NOSETTING,OFF,TAB" +
                          std::string(c.tabs.empty() ? "5" : c.tabs) + ",OFF,OFF,CONT," + c.canonical);
            ASSERT_EQ(Host(state + " --export-settings '" + Path("after.txt") + "'"), 0);
            EXPECT_NE(Slurp(Path("after.txt")).find("ISPerPage1.szPageNumber=\"" + c.canonical + "\"\r\n"),
                      std::string::npos);
            continue;
        }
        ASSERT_FALSE(refusedDone) << "the refused cases stand first";
        EXPECT_EQ(rc, 1);
        const std::string key = c.key.empty() ? "ISPerPage1.szPageNumber" : c.key;
        const size_t at = text.find("\n" + key + "=");
        ASSERT_NE(at, std::string::npos);
        const std::string line = "line " + std::to_string(std::count(text.begin(), text.begin() + (ptrdiff_t)at, '\n') + 2);
        EXPECT_NE(err.find(line + ": " + c.words), std::string::npos) << err;
        EXPECT_NE(access(Path("job.prn").c_str(), F_OK), 0);
    }
}

// The watermark's text is edited in the file's list as well: a job prints
// the list's watermark of the record's identity (here the first one's).
TEST_F(PrintSettings, FourUpColourWithAWatermark)
{
    Spit(Path("fourup.txt"), Edited(exported, {{"bNup", "1"},
                                               {"nNup", "2"},
                                               {"nColorMode", "0"},
                                               {"bWmk", "1"},
                                               {"WmkInfo.szWmkStr", "\"DRAFT \\\"A\\\"\""},
                                               {"WMInfo1.szWmkStr", "\"DRAFT \\\"A\\\"\""}}));
    std::string job = Print("--settings '" + Path("fourup.txt") + "'");
    xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    EXPECT_EQ(r.pages, 1); // four pages on one sheet
    int colourModes = 0, anyMode = 0;
    for (const std::string &l : r.pjl) {
        colourModes += l.find("RENDERMODE=COLOR") != std::string::npos;
        anyMode += l.find("RENDERMODE") != std::string::npos;
    }
    EXPECT_EQ(colourModes, 1);
    EXPECT_EQ(anyMode, 1) << "the colour mode is asked for once";
    size_t rgb = 0, wmk = 0, pages = 0;
    for (const xlcheck::Op &op : r.ops) {
        const xlcheck::Attr *cs = op.name == "SetColorSpace" ? op.find(0x03) : nullptr;
        if (cs && cs->v.integer(0) == 2) rgb++; // eRGB
        const xlcheck::Attr *data = op.name == "Text" ? op.find(0xAB) : nullptr;
        if (!data) continue;
        std::string s;
        for (size_t k = 0; k < data->v.size(); ++k) s += (char)data->v.integer(k);
        wmk += s == "DRAFT \"A\"";
        pages += s.compare(0, 5, "page ") == 0;
    }
    EXPECT_GT(rgb, 0u);
    EXPECT_GE(wmk, 1u);
    EXPECT_EQ(pages, 4u);
    // Without the file the printer's own settings print in grey, one page a sheet.
    std::string own = Print("");
    xlcheck::Result g = xlcheck::CheckJob((const uint8_t *)own.data(), own.size());
    EXPECT_EQ(g.pages, 4);
}

TEST_F(PrintSettings, BadFilesAreRefusedByTheirLineAndNothingIsPrinted)
{
    auto lineOf = [&](const std::string &key) {
        size_t at = exported.find("\n" + key + "=");
        return std::to_string(std::count(exported.begin(), exported.begin() + (ptrdiff_t)at, '\n') + 2);
    };
    struct Case {
        std::string text, words;
    } cases[] = {
        {Edited(exported, {{"nNup", "300"}}), "line " + lineOf("nNup") + ": nNup: 300 is out of range"},
        {Edited(exported, {{"nCopies", "two"}}), "line " + lineOf("nCopies") + ": nCopies: \"two\" is not a whole number"},
        {SetKey(exported, "nCopies", "0"), "line " + lineOf("nCopies") + ": nCopies: 0 copies is outside"},
        {SetKey(exported, "nResoV", "7"), "line " + lineOf("nResoV") + ": nResoV: 600 x 7 dpi is no resolution"},
        // An export cut short inside a value.
        {exported.substr(0, exported.find("\r\n", exported.find("\nnCopies=")) - 1),
         "line " + lineOf("nCopies") + ": the file ends inside this line"},
        {exported.substr(0, exported.size() - 1) + "\xC3", "ends inside a UTF-8 character"},
        {Edited(exported, {{"WMInfoCnt", "3"}}), "WMInfoCnt says 3 entries"},
        // A size the job would lay every page on while it asks for Letter.
        {SetKey(exported, "sizPaper.cy", "256"),
         "line " + lineOf("sizPaper.cy") + ": sizPaper.cy: 256 is not the length of the paper 1 \"Letter\""},
    };
    for (const Case &c : cases) {
        Spit(Path("bad.txt"), c.text);
        unlink(Path("job.prn").c_str());
        EXPECT_EQ(Host("--settings '" + Path("bad.txt") + "' -o '" + Path("job.prn") + "' '" + Path("doc.txt") + "'"), 1);
        std::string err = Slurp(Path("stderr"));
        EXPECT_NE(err.find(Path("bad.txt") + ": "), std::string::npos) << err;
        EXPECT_NE(err.find(c.words), std::string::npos) << err;
        EXPECT_NE(access(Path("job.prn").c_str(), F_OK), 0);
    }
    // The printer keeps its settings: it prints as before.
    EXPECT_EQ(Host("--export-settings '" + Path("after.txt") + "'"), 0);
    EXPECT_EQ(Slurp(Path("after.txt")), exported);
    // A file of another model: refused by the driver with its message.
    Spit(Path("other.txt"), Edited(exported, {{"model", "\"Another Driver\""}}));
    EXPECT_EQ(Host("--settings '" + Path("other.txt") + "' -o '" + Path("job.prn") + "' '" + Path("doc.txt") + "'"), 1);
    EXPECT_NE(Slurp(Path("stderr")).find("the driver refused the settings"), std::string::npos) << Slurp(Path("stderr"));
}

// A settings file or a DEVMODE is read once, whatever gives it: a pipe (a
// shell's process substitution, standard input) or a FIFO gives the
// settings the same bytes in a regular file give; a folder is called a
// folder; a FIFO whose bytes have not come yet holds no state folder while
// the run waits for them.
TEST_F(PrintSettings, SettingsAndDevModesAreReadOnceFromAPipeAsFromAFile)
{
    const std::string host = std::string("'") + PRINTHOST_PATH + "' -q ";
    Spit(Path("b.txt"), Edited(exported, {{"nCopies", "3"}, {"nOrientation", "2"}, {"nDuplex", "2"}}));
    ASSERT_EQ(Host("--settings '" + Path("b.txt") + "' --export-settings '" + Path("file.txt") + "'"), 0)
        << Slurp(Path("stderr"));
    const std::string fromFile = Slurp(Path("file.txt"));
    ASSERT_NE(fromFile, exported);
    struct Case {
        const char *what, *cmd;
    } const pipes[] = {
        {"process substitution", "bash -c \"$HOST--settings <(cat '$B') --export-settings '$OUT'\""},
        {"standard input", "cat '$B' | $HOST--settings /dev/stdin --export-settings '$OUT'"},
    };
    for (const Case &c : pipes) {
        SCOPED_TRACE(c.what);
        std::string cmd = c.cmd;
        for (auto [from, to] : {std::pair<std::string, std::string>{"$HOST", host}, {"$B", Path("b.txt")},
                                {"$OUT", Path("pipe.txt")}})
            for (size_t at; (at = cmd.find(from)) != std::string::npos;) cmd.replace(at, from.size(), to);
        unlink(Path("pipe.txt").c_str());
        EXPECT_EQ(Run(cmd + " 2>'" + Path("stderr") + "'"), 0) << Slurp(Path("stderr"));
        EXPECT_TRUE(Slurp(Path("pipe.txt")) == fromFile) << "the piped file's import exports differently";
    }
    // A folder named as the file.
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
    EXPECT_EQ(Host("--settings '" + Path("folder") + "' --export-settings '" + Path("x.txt") + "'"), 1);
    EXPECT_EQ(Slurp(Path("stderr")), "printhost: " + Path("folder") + ": is a folder\n");
    EXPECT_EQ(Host("-o '" + Path("job.prn") + "' --devmode '" + Path("folder") + "' '" + Path("doc.txt") + "'"), 1);
    EXPECT_EQ(Slurp(Path("stderr")), "printhost: " + Path("folder") + ": is a folder\n");

    // A DEVMODE on standard input prints as its file does, and opens the
    // printing preferences.
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "' --png-dir '" + dir + "'";
    ASSERT_EQ(Run(prefs + " -e 'page \"Basic\"; type \"Copies\" \"2\"' -o '" + Path("good.dm") + "' >/dev/null 2>'" +
                  Path("stderr") + "'"),
              0)
        << Slurp(Path("stderr"));
    const std::string viaFile = Print("--devmode '" + Path("good.dm") + "'");
    EXPECT_EQ(Run("cat '" + Path("good.dm") + "' | " + host + "--devmode /dev/stdin -o '" + Path("piped.prn") + "' '" +
                  Path("doc.txt") + "' 2>'" + Path("stderr") + "'"),
              0)
        << Slurp(Path("stderr"));
    EXPECT_TRUE(WithoutJobId(Slurp(Path("piped.prn"))) == WithoutJobId(viaFile)) << "the piped DEVMODE prints differently";
    EXPECT_EQ(Run("cat '" + Path("good.dm") + "' | " + prefs + " --devmode /dev/stdin -e 'page \"Basic\"' -o '" +
                  Path("again.dm") + "' >/dev/null 2>'" + Path("stderr") + "'"),
              0)
        << Slurp(Path("stderr"));
    EXPECT_TRUE(Slurp(Path("again.dm")) == Slurp(Path("good.dm"))) << "the sheet opened on the piped DEVMODE gives another";

    // A FIFO whose bytes have not come: the run waits for them before it
    // takes the state folder, so a second run on the folder goes on; then
    // the bytes come and the first run takes them.  Each run is bounded by
    // a timeout.
    const std::string state = Path("state"), fifo = Path("settings.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(Host("--state '" + state + "' --export-settings '" + Path("first.txt") + "'"), 0);
    pid_t first = fork();
    if (first == 0) {
        execl("/bin/sh", "sh", "-c",
              ("exec timeout 20 " + host + "--state '" + state + "' --settings '" + fifo + "' --export-settings '" +
               Path("fifo.txt") + "' 2>'" + Path("first.err") + "'")
                  .c_str(),
              (char *)nullptr);
        _exit(127);
    }
    ASSERT_GT(first, 0);
    // The writer opens its end once the first run has opened the FIFO to
    // read it, and writes nothing yet.
    int fd = -1;
    for (int tries = 0; tries < 2000 && fd < 0; ++tries) {
        fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENXIO)
            usleep(10000);
        else if (fd < 0)
            break;
    }
    EXPECT_GE(fd, 0) << "the first run does not read the FIFO";
    EXPECT_EQ(Run("PD_STATE_WAIT=2 timeout 20 " + host + "--state '" + state + "' --export-settings '" +
                  Path("second.txt") + "' 2>'" + Path("stderr") + "'"),
              0)
        << "a run waiting for its FIFO's bytes holds the state folder: " << Slurp(Path("stderr"));
    if (fd >= 0) {
        const std::string bytes = Slurp(Path("b.txt"));
        fcntl(fd, F_SETFL, 0);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
        close(fd);
    }
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << " " << Slurp(Path("first.err"));
    EXPECT_TRUE(Slurp(Path("fifo.txt")) == fromFile) << "the FIFO's import exports differently";
}

// A favourite imported through Edit Favourites is read once too: from a
// FIFO whose writer gives its bytes once (a second read would wait for a
// writer that never comes), it is taken as from its file.
TEST_F(PrintSettings, AFavouriteImportedFromAFifoIsReadOnce)
{
    const std::string prefs = "timeout 20 '" + std::string(PRINTPREFS_PATH) + "' --state '" + Path("state") +
                              "' --png-dir '" + dir + "'";
    ASSERT_EQ(Run(prefs + " -e 'page \"Basic\"; click \"Edit...\"; select 1907 \"2-sided\"; click \"Export...\"; "
                          "type \"File name\" \"" + Path("two.zsf") + "\"; click \"Save\"; ok' >/dev/null 2>'" +
                  Path("stderr") + "'"),
              0)
        << Slurp(Path("stderr"));
    const std::string fifo = Path("piped.zsf"), bytes = Slurp(Path("two.zsf"));
    ASSERT_GT(bytes.size(), 1000u);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            EXPECT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
            close(fd);
        }
    });
    EXPECT_EQ(Run(prefs + " -e 'page \"Basic\"; click \"Edit...\"; click \"Import...\"; type \"File name\" \"" +
                  fifo + "\"; type 1901 \"Piped copy\"; click \"Open\"; ok' >/dev/null 2>'" + Path("stderr") + "'"),
              0)
        << Slurp(Path("stderr"));
    // The writer ends whether its bytes were read or not.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0) close(reader);
    ASSERT_EQ(Run(prefs + " --list -e 'page \"Basic\"' >'" + Path("list.txt") + "' 2>'" + Path("stderr") + "'"), 0)
        << Slurp(Path("stderr"));
    EXPECT_NE(Slurp(Path("list.txt")).find("\"Piped copy\""), std::string::npos) << Slurp(Path("list.txt"));
}

// An export that cannot be written whole (here: the files of the run may
// not grow past 4 KB) fails and leaves no part of a file behind; one that
// can replaces the old file whole.
TEST_F(PrintSettings, AFailedExportLeavesNoPartialFile)
{
    Spit(Path("out.txt"), "an older export\r\n");
    const int rc = Run("sh -c \"trap '' XFSZ; ulimit -f 8; '" + std::string(PRINTHOST_PATH) + "' -q --export-settings '" +
                       Path("out.txt") + "'\" 2>'" + Path("stderr") + "'");
    EXPECT_EQ(rc, 1);
    EXPECT_NE(Slurp(Path("stderr")).find("the settings could not be written"), std::string::npos) << Slurp(Path("stderr"));
    EXPECT_EQ(Slurp(Path("out.txt")), "an older export\r\n");
    EXPECT_NE(access(Path("out.txt.part").c_str(), F_OK), 0);
    ASSERT_EQ(Host("--export-settings '" + Path("out.txt") + "'"), 0);
    EXPECT_EQ(Slurp(Path("out.txt")), exported);
    EXPECT_NE(access(Path("out.txt.part").c_str(), F_OK), 0);
}

// A file whose header names another model, another language or another
// format number: the driver refuses it and its message says which.
TEST_F(PrintSettings, AForeignHeaderIsRefusedWithItsReason)
{
    struct Case {
        std::string key, value, words, code;
    } const cases[] = {
        {"model", "\"Another Driver\"", "another printer model", "(code 10)"},
        {"language", "\"xx\"", "another display language", "(code 11)"},
        {"versionnum", "2", "format number", "(code 13)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        Spit(Path("other.txt"), Edited(exported, {{c.key, c.value}}));
        unlink(Path("job.prn").c_str());
        EXPECT_EQ(Host("--settings '" + Path("other.txt") + "' -o '" + Path("job.prn") + "' '" + Path("doc.txt") + "'"), 1);
        const std::string err = Slurp(Path("stderr"));
        EXPECT_NE(err.find("the driver refused the settings"), std::string::npos) << err;
        EXPECT_NE(err.find(c.words), std::string::npos) << err;
        EXPECT_NE(err.find(c.code), std::string::npos) << err;
        EXPECT_NE(access(Path("job.prn").c_str(), F_OK), 0);
    }
}

// A file of a later driver version: what this driver does not know is
// ignored and told as a warning, and the rest prints.
TEST_F(PrintSettings, UnknownLinesAreWarnedAndTheRestPrints)
{
    Spit(Path("later.txt"), Edited(exported, {{"nCopies", "2\r\nnStapleAngle=3"}}) + "[OEMDEV2]\r\nk=v\r\n");
    std::string job = Print("--settings '" + Path("later.txt") + "'");
    EXPECT_TRUE(job.find("@PJL SET COPIES=2\r\n") != std::string::npos ||
                job.find("@PJL SET QTY=2\r\n") != std::string::npos)
        << job.substr(0, 600);
    const std::string err = Slurp(Path("stderr"));
    EXPECT_NE(err.find("printhost: warning: " + Path("later.txt") + ": ignored: line "), std::string::npos) << err;
    EXPECT_NE(err.find("[OEMDEV]: unknown key nStapleAngle ignored"), std::string::npos) << err;
    EXPECT_NE(err.find("unknown section [OEMDEV2] ignored"), std::string::npos) << err;
}

// A damaged preset file in the driver's folder: skipped and named, and the
// printer prints on the driver's own defaults.
TEST_F(PrintSettings, ADamagedPresetFileIsSkippedAndNamed)
{
    const std::string dir = Path("driver");
    ASSERT_EQ(Run("cp -r '" PD_BIN_DIR "' '" + dir + "'"), 0);
    ASSERT_EQ(truncate((dir + "/STDCOLOR.ZSF").c_str(), 6293), 0);
    const std::string job = Print("--driver-dir '" + dir + "'");
    const std::string err = Slurp(Path("stderr"));
    EXPECT_NE(err.find("printhost: warning: the driver: EasySet preset file "), std::string::npos) << err;
    EXPECT_NE(err.find("STDCOLOR.ZSF is skipped: line "), std::string::npos) << err;
    EXPECT_NE(err.find("cut short"), std::string::npos) << err;
    xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.pages, 4);
}

// A person's own watermark, added in the printing preferences, stays where
// the person put it in the watermark order when the printer's settings are
// written out and read back: the file written after is the same file.
TEST_F(PrintSettings, AWatermarkAddedInTheSheetKeepsItsPlaceThroughTheOwnExport)
{
    const std::string state = " --state '" + Path("state") + "'";
    ASSERT_EQ(Run(std::string("'") + PRINTPREFS_PATH + "'" + state + " --png-dir '" + dir +
                  "' -e 'page \"Watermark/Overlay\"; check \"Watermark\"; click \"Add / Edit...\"; click \"New Add\"; "
                  "type \"Watermark Name\" \"PRIVMARK\"; type \"String\" \"PRIVMARK\"; ok; ok' >/dev/null 2>'" +
                  Path("stderr") + "'"),
              0)
        << Slurp(Path("stderr"));
    ASSERT_EQ(Host(state + " --export-settings '" + Path("a.txt") + "'"), 0) << Slurp(Path("stderr"));
    const std::string a = Slurp(Path("a.txt"));
    ASSERT_NE(a.find("WMOrderCnt=5\r\n"), std::string::npos);
    ASSERT_NE(a.find("WMOrder5.szName=\"PRIVMARK\"\r\n"), std::string::npos) << "the new watermark comes last";
    ASSERT_EQ(Host(state + " --settings '" + Path("a.txt") + "' --export-settings '" + Path("b.txt") + "'"), 0)
        << Slurp(Path("stderr"));
    EXPECT_EQ(Slurp(Path("b.txt")), a);
}

// A DEVMODE file whose settings the printer would refuse (a resolution it
// does not have; a paper size that is not its paper's) is refused by
// printhost and by printprefs with the setting at fault, as a settings file
// is: nothing is printed, no sheet is shown, nothing is stored or written.
TEST_F(PrintSettings, ADevModeThePrinterWouldRefuseIsRefusedWithItsReason)
{
    const std::string state = " --state '" + Path("state") + "'";
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "'" + state + " --png-dir '" + dir + "'";
    ASSERT_EQ(Run(prefs + " -e 'page \"Basic\"' -o '" + Path("good.dm") + "' >/dev/null 2>'" + Path("stderr") + "'"), 0)
        << Slurp(Path("stderr"));
    const std::string good = Slurp(Path("good.dm"));
    ASSERT_EQ(good.size(), sizeof(OEMDEVMODE));
    ASSERT_EQ(Host(state + " --export-settings '" + Path("before.txt") + "'"), 0);
    struct Case {
        size_t at;  // the field in the private record
        SHORT value;
        const char *said;
        size_t width = 2;
    } const cases[] = {
        {offsetof(OEMDEV, nResoV), 7, "nResoV: 600 x 7 dpi is no resolution of this printer (600 x 600"},
        // A paper of the list has its own size: a width of 0.1 mm, or a
        // length of 25.6 mm on Letter, are no sizes of it.
        {offsetof(OEMDEV, sizPaper), 1, "sizPaper.cx: 1 is not the width of the paper 1 \"Letter\" (2159 tenths"},
        {offsetof(OEMDEV, sizPaper.cy), 256, "sizPaper.cy: 256 is not the length of the paper 1 \"Letter\" (2794"},
        // A choice the Font Setting dialog does not offer.
        {offsetof(OEMDEV, nFontDownLoad), 0, "nFontDownLoad: 0 is not a choice of this setting (1 Outline, 2 Bitmap)",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        std::string bad = good;
        OEMDEV *o = &((OEMDEVMODE *)&bad[0])->oem;
        memcpy((BYTE *)o + c.at, &c.value, c.width);
        SetOEMDevChecksum(o);
        Spit(Path("bad.dm"), bad);
        unlink(Path("job.prn").c_str());
        EXPECT_EQ(Host("-o '" + Path("job.prn") + "' --devmode '" + Path("bad.dm") + "' '" + Path("doc.txt") + "'"), 1);
        EXPECT_EQ(Slurp(Path("stderr")).find("printhost: " + Path("bad.dm") + ": " + c.said), 0u)
            << Slurp(Path("stderr"));
        struct stat st;
        EXPECT_NE(stat(Path("job.prn").c_str(), &st), 0) << "nothing is printed";
        EXPECT_EQ(Run(prefs + " --devmode '" + Path("bad.dm") + "' -e 'page \"Basic\"' -o '" + Path("out.dm") +
                      "' >'" + Path("stdout") + "' 2>'" + Path("stderr") + "'"),
                  1);
        EXPECT_EQ(Slurp(Path("stderr")).find("printprefs: " + Path("bad.dm") + ": " + c.said), 0u)
            << Slurp(Path("stderr"));
        EXPECT_EQ(Slurp(Path("stdout")), "") << "no sheet was shown";
        EXPECT_NE(stat(Path("out.dm").c_str(), &st), 0) << "no DEVMODE is written";
        ASSERT_EQ(Host(state + " --export-settings '" + Path("after.txt") + "'"), 0);
        EXPECT_EQ(Slurp(Path("after.txt")), Slurp(Path("before.txt"))) << "nothing is stored";
    }
    // The DEVMODE the sheet wrote prints, and opens the sheet again.
    std::string job = Print("--devmode '" + Path("good.dm") + "'");
    EXPECT_FALSE(job.empty());
    EXPECT_EQ(Run(prefs + " --devmode '" + Path("good.dm") + "' -e 'page \"Basic\"' >/dev/null 2>'" + Path("stderr") +
                  "'"),
              0)
        << Slurp(Path("stderr"));
}

// E-mail Notification travels with the printer's settings, and an exported
// favourite carries it too, but choosing a favourite never changes it: a
// settings file exported from a printer that notifies, taken by a fresh
// printer, prints NOTIFY=ON with the address; the favourite exported from
// it, imported into a fresh printer and chosen, leaves that printer's
// notification as its person set it (off, then their own address).  A
// file written without the two keys (as an older driver writes it) keeps
// the printer's notification as it is.
TEST_F(PrintSettings, EmailNotificationTravelsWithTheFileAndAFavourite)
{
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "' --png-dir '" + dir + "'";
    auto in = [&](const char *state) { return " --state '" + Path(state) + "' "; };
    const std::string on = "@PJL SET NOTIFY=ON\r\n@PJL SET NOTIFYADDRESS=\"ann@example.org\"";
    EXPECT_EQ(Notify(Print(in("a"))), "@PJL SET NOTIFY=OFF") << "a fresh printer";
    ASSERT_EQ(Run(prefs + in("a") + "-e 'page \"Other\"; check \"Email Notification\"; type 1880 \"ann@example.org\"; "
                  "page \"Basic\"; click \"Save...\"; type \"Name\" \"MAILED\"; ok; click \"Edit...\"; "
                  "select 1907 \"MAILED\"; click \"Export...\"; type \"File name\" \"" + Path("mailed.zsf") +
                  "\"; click \"Save\"; ok; ok' >/dev/null 2>'" + Path("stderr") + "'"),
              0)
        << Slurp(Path("stderr"));
    EXPECT_EQ(Notify(Print(in("a"))), on);
    ASSERT_EQ(Host(in("a") + "--export-settings '" + Path("mailed.txt") + "'"), 0) << Slurp(Path("stderr"));
    const std::string file = Slurp(Path("mailed.txt"));
    EXPECT_NE(file.find("\r\nbEmailNotify=1\r\n"), std::string::npos);
    EXPECT_NE(file.find("\r\nszEmailAddress=\"ann@example.org\"\r\n"), std::string::npos);
    const std::string favourite = Slurp(Path("mailed.zsf"));
    EXPECT_NE(favourite.find("\r\nbEmailNotify=1\r\n"), std::string::npos);
    EXPECT_NE(favourite.find("\r\nszEmailAddress=\"ann@example.org\"\r\n"), std::string::npos);
    // The settings file, taken by a fresh printer.
    EXPECT_EQ(Notify(Print(in("b") + "--settings '" + Path("mailed.txt") + "'")), on);
    EXPECT_EQ(Notify(Print(in("b"))), on) << "stored";
    // The favourite, imported into a fresh printer and chosen: the
    // printer's person has no notification, and gets none.
    ASSERT_EQ(Run(prefs + in("c") + "-e 'page \"Basic\"; click \"Edit...\"; click \"Import...\"; type \"File name\" \"" +
                  Path("mailed.zsf") + "\"; type 1901 \"MAILED\"; click \"Open\"; ok; "
                  "select \"Favourite Settings\" \"MAILED\"; ok' >/dev/null 2>'" + Path("stderr") + "'"),
              0)
        << Slurp(Path("stderr"));
    EXPECT_EQ(Notify(Print(in("c"))), "@PJL SET NOTIFY=OFF");
    // Once they notify themselves, choosing it again keeps their address.
    ASSERT_EQ(Run(prefs + in("c") + "-e 'page \"Other\"; check \"Email Notification\"; type 1880 \"cy@example.org\"; "
                  "page \"Basic\"; select \"Favourite Settings\" \"MAILED\"; ok' >/dev/null 2>'" +
                  Path("stderr") + "'"),
              0)
        << Slurp(Path("stderr"));
    EXPECT_EQ(Notify(Print(in("c"))), "@PJL SET NOTIFY=ON\r\n@PJL SET NOTIFYADDRESS=\"cy@example.org\"");
    // A file without the two keys leaves the notification of printer b on.
    std::string older = Edited(file, {{"nCopies", "2"}});
    for (const char *key : {"\r\nbEmailNotify=1", "\r\nszEmailAddress=\"ann@example.org\""}) {
        ASSERT_NE(older.find(key), std::string::npos) << key;
        older.erase(older.find(key), strlen(key));
    }
    Spit(Path("older.txt"), older);
    EXPECT_EQ(Notify(Print(in("b") + "--settings '" + Path("older.txt") + "'")), on);
    EXPECT_EQ(Slurp(Path("stderr")), "") << "no key is missed";
}

// A favourite's file (Edit Favourites' Export) given to --settings is read
// as choosing the favourite reads it once imported: another person's "Team"
// (A4 landscape, three copies, 2-sided, the watermark, notification to
// alice@) gives the reader its 2-sided and its watermark, and leaves the
// reader's paper, copies and notification as they set them, in the job and
// in what is stored.  The job is the one the same favourite, imported with
// Edit Favourites and chosen on the sheet, prints; the run says what the
// favourite left out.
TEST_F(PrintSettings, AFavouritesFileIsTakenAsChoosingTheFavouriteTakesIt)
{
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "' --png-dir '" + dir + "'";
    auto in = [&](const char *state) { return " --state '" + Path(state) + "' "; };
    ASSERT_EQ(Run(prefs + in("them") + "-e 'page \"Basic\"; select \"Original Size\" \"A4\"; click \"Landscape\"; "
                  "type \"Copies\" \"3\"; page \"Layout\"; select \"Print Type\" \"2-sided\"; "
                  "page \"Watermark/Overlay\"; check \"Watermark\"; "
                  "page \"Other\"; check \"Email Notification\"; type 1880 \"alice@example.com\"; "
                  "page \"Basic\"; click \"Save...\"; type \"Name\" \"Team\"; ok; click \"Edit...\"; "
                  "select 1907 \"Team\"; click \"Export...\"; type \"File name\" \"" + Path("team.zsf") +
                  "\"; click \"Save\"; ok; ok' >/dev/null 2>'" + Path("stderr") + "'"),
              0)
        << Slurp(Path("stderr"));
    ASSERT_EQ(Run(prefs + in("me") + "-e 'page \"Other\"; check \"Email Notification\"; type 1880 \"me@example.com\"; "
                  "page \"Basic\"; type \"Copies\" \"2\"; ok' >/dev/null 2>'" + Path("stderr") + "'"),
              0)
        << Slurp(Path("stderr"));
    ASSERT_EQ(Run("cp -r '" + Path("me") + "' '" + Path("sheet") + "'"), 0);
    const std::string viaFile = Print(in("me") + "--settings '" + Path("team.zsf") + "'");
    EXPECT_NE(Slurp(Path("stderr")).find("the favourite setting \"Team\" is taken as choosing it takes it: the paper "
                                         "size and orientation, copies, paper types, lists and own settings stay "
                                         "the printer's"),
              std::string::npos)
        << Slurp(Path("stderr"));
    for (const char *set : {"@PJL SET NOTIFY=ON\r\n@PJL SET NOTIFYADDRESS=\"me@example.com\"\r\n",
                            "@PJL SET QTY=2\r\n", "@PJL SET ORIENTATION=PORTRAIT\r\n", "@PJL SET PAPER=LETTER\r\n",
                            "@PJL SET DUPLEX=ON\r\n"})
        EXPECT_NE(viaFile.find(set), std::string::npos) << set;
    EXPECT_EQ(viaFile.find("alice"), std::string::npos);
    // What is stored is the reader's own too.
    EXPECT_EQ(WithoutJobId(Print(in("me"))), WithoutJobId(viaFile));
    // Imported and chosen on the sheet, the favourite prints the same job.
    ASSERT_EQ(Run(prefs + in("sheet") + "-e 'page \"Basic\"; click \"Edit...\"; click \"Import...\"; "
                  "type \"File name\" \"" + Path("team.zsf") + "\"; type 1901 \"Team\"; click \"Open\"; ok; "
                  "select \"Favourite Settings\" \"Team\"; ok' >/dev/null 2>'" + Path("stderr") + "'"),
              0)
        << Slurp(Path("stderr"));
    EXPECT_EQ(WithoutJobId(Print(in("sheet"))), WithoutJobId(viaFile));
}

// Choosing a favourite leaves the person's E-mail Notification as they set
// it, whichever favourite it is: the Default one, each one the printer came
// with, a personal one saved while the notification was off, and a shared
// one saved while another person's address was set.  After each choice the
// Other page shows the box ticked with the person's address; the job after
// the built-in ones, and after the saved ones, notifies that address.
TEST_F(PrintSettings, ChoosingAFavouriteKeepsThePersonsNotification)
{
    const std::string state = " --state '" + Path("state") + "' ";
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "' --png-dir '" + dir + "'" + state;
    ASSERT_EQ(Run(prefs + "-e 'page \"Other\"; check \"Email Notification\"; type 1880 \"alice@example.com\"; "
                  "page \"Basic\"; click \"Save...\"; type \"Name\" \"Team\"; ok; "
                  "page \"Other\"; uncheck \"Email Notification\"; "
                  "page \"Basic\"; click \"Save...\"; type \"Name\" \"Mine\"; uncheck \"Sharing\"; ok; "
                  "page \"Other\"; check \"Email Notification\"; type 1880 \"me@example.com\"; ok' >/dev/null 2>'" +
                  Path("stderr") + "'"),
              0)
        << Slurp(Path("stderr"));
    const std::vector<std::vector<std::string>> sessions = {
        {"Default", "Standard colour", "Greyscale", "2-sided", "4 pages per sheet"}, {"Mine", "Team"}};
    for (const std::vector<std::string> &chosen : sessions) {
        std::string script;
        for (const std::string &fav : chosen)
            script += "page \"Basic\"; select \"Favourite Settings\" \"" + fav + "\"; page \"Other\"; list; ";
        ASSERT_EQ(Run(prefs + "-e '" + script + "ok' >'" + Path("list") + "' 2>'" + Path("stderr") + "'"), 0)
            << Slurp(Path("stderr"));
        // One listing of the Other page a choice, in their order.
        const std::string lists = Slurp(Path("list"));
        size_t at = 0;
        for (const std::string &fav : chosen) {
            SCOPED_TRACE(fav);
            at = lists.find("page \"Other\"\n", at);
            ASSERT_NE(at, std::string::npos) << lists;
            const std::string list = lists.substr(at, lists.find("page \"Other\"\n", at + 1) - at);
            at += list.size();
            EXPECT_NE(list.find("combo \"Favourite Settings\" = \"" + fav + "\"\n"), std::string::npos) << list;
            EXPECT_NE(list.find("1218 check \"Email Notification\" checked\n"), std::string::npos) << list;
            EXPECT_NE(list.find("1880 edit \"Email Notification\" = \"me@example.com\"\n"), std::string::npos)
                << list;
        }
        EXPECT_EQ(Notify(Print(state)), "@PJL SET NOTIFY=ON\r\n@PJL SET NOTIFYADDRESS=\"me@example.com\"")
            << "after " << chosen.back();
    }
}

// OK on the printing preferences with a DEVMODE file to write stores the
// settings only when the file can be written: a file that cannot be made
// (its folder is not there, or the name is a folder) fails the run, naming
// it, and the printer's default is as it was.  Where the file can be
// written the same choice is stored.
TEST_F(PrintSettings, ADevModeFileThatCannotBeWrittenStoresNothing)
{
    const std::string state = " --state '" + Path("state") + "' ";
    ASSERT_EQ(Host(state + "--export-settings '" + Path("before.txt") + "'"), 0) << Slurp(Path("stderr"));
    const std::string before = Slurp(Path("before.txt"));
    ASSERT_NE(before.find("\nnCopies=1\r"), std::string::npos) << before;
    ASSERT_EQ(mkdir(Path("a-folder").c_str(), 0755), 0);
    const struct {
        const char *what, *file;
        bool written;
    } kFiles[] = {
        {"a folder that is not there", "none/x.dm", false},
        {"a name that is a folder", "a-folder", false},
        {"a file that can be written", "x.dm", true},
    };
    for (const auto &f : kFiles) {
        SCOPED_TRACE(f.what);
        const int rc = Run(std::string("'") + PRINTPREFS_PATH + "' --png-dir '" + dir + "'" + state + "-o '" +
                           Path(f.file) + "' -e 'page \"Basic\"; type \"Copies\" \"2\"' >/dev/null 2>'" +
                           Path("stderr") + "'");
        const std::string said = Slurp(Path("stderr"));
        ASSERT_EQ(Host(state + "--export-settings '" + Path("after.txt") + "'"), 0) << Slurp(Path("stderr"));
        const std::string after = Slurp(Path("after.txt"));
        if (f.written) {
            EXPECT_EQ(rc, 0) << said;
            EXPECT_NE(after.find("\nnCopies=2\r"), std::string::npos) << "the choice was not stored";
            continue;
        }
        EXPECT_EQ(rc, 1) << said;
        EXPECT_NE(said.find(Path(f.file)), std::string::npos) << said;
        EXPECT_NE(said.find("(nothing was stored)"), std::string::npos) << said;
        const size_t copies = after.find("\nnCopies=");
        EXPECT_TRUE(after == before) << "the printer's default changed: "
                                     << after.substr(copies + 1, after.find('\r', copies) - copies - 1);
    }
}

// A tray made Not Installed on the printer's Configure page is asked for by
// no job, whatever way the settings come: the stored default printed
// without opening the preferences, a per-page entry, a settings file and
// an application's DEVMODE all print from the automatic tray (a per-page
// entry from the document's).  Chosen while installed, Tray 4 and the
// per-page entry's Tray 3 print as chosen.
TEST_F(PrintSettings, ATrayThatIsNotInstalledReachesNoJob)
{
    const std::string state = " --state '" + Path("state") + "'";
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "'" + state + " --png-dir '" + dir + "'";
    auto prefsRun = [&](const std::string &args) {
        return Run(prefs + " " + args + " >/dev/null 2>'" + Path("stderr") + "'");
    };
    ASSERT_EQ(prefsRun("-o '" + Path("tray4.dm") + "' -e 'page \"Basic\"; select \"Paper Tray\" \"Tray 4\"; "
                       "page \"Cover Page\"; check \"Per Page Setting\"; click 1215; click \"Add\"; "
                       "type \"Page Numbers\" \"2\"; select 1609 \"Paper Tray\tSame as Body\"; select 1610 \"Tray 3\"; "
                       "ok'"),
              0)
        << Slurp(Path("stderr"));
    // The PJL lines of a job printed with the given options.
    auto pjl = [&](const std::string &args) {
        std::string job = Print(state + " " + args);
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
        EXPECT_TRUE(r.errors.empty());
        std::string lines;
        for (const std::string &l : r.pjl) lines += l + "\n";
        return lines;
    };
    const std::string chosen = pjl("");
    ASSERT_NE(chosen.find("MEDIASOURCE=TRAY4"), std::string::npos) << chosen;
    ASSERT_NE(chosen.find(",TRAY3,"), std::string::npos) << chosen;
    // Tray 3 taken away on the Configure page (Tray 4, below it, goes too).
    ASSERT_EQ(prefsRun("--printer-properties -e 'select 1078 \"Tray 3\tInstalled\"; select 1081 \"Not Installed\"; "
                       "ok'"),
              0)
        << Slurp(Path("stderr"));
    // A settings file of this configuration that names Tray 4.
    ASSERT_EQ(Host(state + " --export-settings '" + Path("now.txt") + "'"), 0) << Slurp(Path("stderr"));
    Spit(Path("tray4.txt"), SetKey(Slurp(Path("now.txt")), "nDefaultSource", "260"));
    struct Case {
        const char *way;
        std::string args;
    } const cases[] = {
        {"the stored default", ""},
        {"a settings file", "--settings '" + Path("tray4.txt") + "'"},
        {"an application's DEVMODE", "--devmode '" + Path("tray4.dm") + "'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        const std::string lines = pjl(c.args);
        EXPECT_NE(lines.find("MEDIASOURCE=AUTO"), std::string::npos) << lines;
        EXPECT_EQ(lines.find("TRAY4"), std::string::npos) << lines;
        EXPECT_EQ(lines.find("TRAY3"), std::string::npos) << lines;
        EXPECT_NE(lines.find("PERPAGE="), std::string::npos) << lines;
    }
}

} // namespace
