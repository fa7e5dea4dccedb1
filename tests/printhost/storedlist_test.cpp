// A per-page list already in the stored state (the user's key the sheet and
// the print path read it from), written there by another program, as an
// older version or a hand on the state file would leave it: the job holds it
// to the same check as a settings file's list.  A list the Per Page Setting
// dialog and the dialogs it opens would refuse is refused: printhost exits
// 1 naming the field and the way back, and nothing is printed; a reversed
// range is printed turned round, as the dialog turns it, with its caption on
// the pages it names; a list as the dialogs make it prints as stored.  The
// printing preferences opening on such a list say why they do not show it,
// or show it as the job prints it.
#include "pdbase.h"
#include "devmode/perpage.h"
#include "pdplat/testapi.h"
#include "filetest.h"
#include "proctemp.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace storedlist {

// The list's tab paper as the driver's defaults make it (Letter tab paper,
// five tabs), and one entry on it: "Chapter A" on the next tab.
TABPAPER DefaultTabPaper()
{
    TABPAPER t;
    memset(&t, 0, sizeof t);
    t.nPaperSize = 1;
    t.sizPaper.cx = 2222;
    t.sizPaper.cy = 2794;
    t.ofsHorzTab = 2159;
    t.nNumberOfTab = 5;
    t.nSpaceAbove = 15;
    t.nSpaceBelow = 15;
    t.nGap = 5;
    return t;
}

PERPAGEENTRY TabEntry(const char16_t *pages, const char16_t *caption)
{
    PERPAGEENTRY e;
    memset(&e, 0, sizeof e);
    memcpy(e.szPageNumber, pages, std::char_traits<char16_t>::length(pages) * 2);
    e.nPrintType = 1;
    e.nPaperSource = 32767;
    e.nStaple = 255;
    e.nHolePunch = 255;
    e.fgUseTabPaper = 1;
    memcpy(e.TabText.szText, caption, std::char_traits<char16_t>::length(caption) * 2);
    e.TabText.nPositionV = 1;
    e.TabText.nPositionH = 1;
    memcpy(e.TabText.szFontName, u"Arial", 10);
    e.TabText.dwSize = 12;
    e.TabText.nRealTabPos = 1;
    e.nIndex = 1;
    return e;
}

struct StoredList {
    TABPAPER tab = DefaultTabPaper();
    std::vector<PERPAGEENTRY> entries;
};

// The list's values under the user's key, written by another program that
// opens the state folder as the tools do and sets them through the
// platform's registry calls ("Chapters", list 1 of the sample printer).
void WriteStoredList(const std::string &state, const StoredList &l)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (!PdStateOpen(state.c_str())) _exit(2);
        HKEY key = nullptr;
        const char16_t *path = u"Software\\VARDEN TOLMIRA\\PCL XL Driver\\XL Sample\\InterSheetList1";
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)) _exit(3);
        const DWORD count = (DWORD)l.entries.size();
        bool ok = !RegSetValueExW(key, u"InterSheetListName", 0, REG_SZ, (const BYTE *)u"Chapters", 18) &&
                  !RegSetValueExW(key, u"ISPageListNum", 0, REG_DWORD, (const BYTE *)&count, 4) &&
                  !RegSetValueExW(key, u"TabSettingData", 0, REG_BINARY, (const BYTE *)&l.tab, sizeof l.tab);
        for (DWORD i = 0; ok && i < count; i++) {
            const std::u16string name = u"ISPageListData" + std::u16string(1, (char16_t)(u'1' + i));
            ok = !RegSetValueExW(key, name.c_str(), 0, REG_BINARY, (const BYTE *)&l.entries[i], sizeof l.entries[i]);
        }
        RegCloseKey(key);
        PdStateClose();
        _exit(ok ? 0 : 4);
    }
    int st = -1;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the list was not written: " << st;
}

class StoredPerPageList : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::string state;

    void SetUp() override
    {
        dir = proctemp::Dir() / "storedlist";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        state = Path("state");
        Spit(Path("doc.txt"), "page one\fpage two\fpage three\fpage four\n");
    }
    std::string Path(const std::string &name) const { return (dir / name).string(); }
    Outcome Run(const char *tool, const std::string &args) const
    {
        return RunShell(std::string("'") + tool + "' --state '" + state + "' " + args, Path("out"), Path("err"));
    }
    Outcome Print()
    {
        std::filesystem::remove(Path("job.prn"));
        return Run(PRINTHOST_PATH, "-q -o '" + Path("job.prn") + "' '" + Path("doc.txt") + "'");
    }
    // The printer's settings print per-page list 1 (a settings file of its
    // own export with the per-page setting on).
    void UseListOne()
    {
        Outcome o = Run(PRINTHOST_PATH, "--export-settings '" + Path("printer.txt") + "'");
        ASSERT_EQ(o.rc, 0) << o.err;
        std::string t = Slurp(Path("printer.txt"));
        const std::string off = "\r\nCoverMFP.bUsePerPageSet=0\r\n";
        const size_t at = t.find(off);
        ASSERT_NE(at, std::string::npos);
        t.replace(at, off.size(), "\r\nCoverMFP.bUsePerPageSet=1\r\n");
        ASSERT_NE(t.find("\r\nCoverMFP.nPerPageList=1\r\n"), std::string::npos);
        Spit(Path("perpage.txt"), t);
        o = Run(PRINTHOST_PATH, "-q --settings '" + Path("perpage.txt") + "' -o '" + Path("job.prn") + "' '" +
                                    Path("doc.txt") + "'");
        ASSERT_EQ(o.rc, 0) << o.err;
    }
};

std::string PerPageOf(const std::string &job)
{
    const size_t at = job.find("PERPAGE=");
    return at == std::string::npos ? std::string() : job.substr(at, job.find_first_of("\"\r\n", at) - at);
}

TEST_F(StoredPerPageList, IsHeldToTheDialogsCheckWhenPrintedAndWhenTheSheetOpens)
{
    ASSERT_NO_FATAL_FAILURE(UseListOne());
    const std::string head = "PERPAGE=1,PRINT,LEFT,OFF,AUTO,PLAIN,NOSETTING,NOSETTING,OFF,";
    struct Case {
        const char *what;
        std::function<void(StoredList &)> edit;
        const char *field;    // refused with this field named; null: printed
        const char *perPage;  // the job's PERPAGE line when printed
    };
    const Case cases[] = {
        {"tab count 20", [](StoredList &l) { l.tab.nNumberOfTab = 20; }, "TabPaper.nNumberOfTab: 20 tabs is not", nullptr},
        {"caption size 99", [](StoredList &l) { l.entries[0].TabText.dwSize = 99; },
         "ISPerPage1.TabText.dwSize: a caption of 99 points is outside what the Caption Detail dialog takes (8 to 32 "
         "points)", nullptr},
        {"empty page text", [](StoredList &l) { memset(l.entries[0].szPageNumber, 0, sizeof l.entries[0].szPageNumber); },
         "ISPerPage1.szPageNumber: the entry names no pages", nullptr},
        {"reversed range 5-3", [](StoredList &l) { l.entries[0] = TabEntry(u"5-3", u"Chapter A"); }, nullptr, "TAB5,OFF,OFF,CONT,3-5"},
        {"a whole list", [](StoredList &) {}, nullptr, "TAB5,OFF,OFF,CONT,2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StoredList l;
        l.entries.push_back(TabEntry(u"2", u"Chapter A"));
        c.edit(l);
        ASSERT_NO_FATAL_FAILURE(WriteStoredList(state, l));
        const Outcome o = Print();
        if (c.field) {
            EXPECT_EQ(o.rc, 1) << o.err;
            EXPECT_NE(o.err.find("per-page list 1 (\"Chapters\")"), std::string::npos) << o.err;
            EXPECT_NE(o.err.find(std::string(": ") + c.field), std::string::npos) << o.err;
            EXPECT_NE(o.err.find("open the printing preferences"), std::string::npos) << o.err;
            EXPECT_NE(o.err.find("printprefs --state " + state + " -e 'page \"Cover Page\"'"), std::string::npos)
                << o.err;
            EXPECT_NE(o.err.find("--reset-printer"), std::string::npos) << o.err;
            EXPECT_FALSE(Exists(Path("job.prn"))) << "a refused list printed";
            continue;
        }
        ASSERT_EQ(o.rc, 0) << o.err;
        const std::string job = Slurp(Path("job.prn"));
        EXPECT_EQ(PerPageOf(job), head + c.perPage);
        EXPECT_NE(job.find("Chapter A"), std::string::npos) << "the caption of the pages the list names";
    }

    // The printing preferences opening on the reversed range show it as the
    // job prints it.
    StoredList turned;
    turned.entries.push_back(TabEntry(u"5-3", u"Chapter A"));
    ASSERT_NO_FATAL_FAILURE(WriteStoredList(state, turned));
    Outcome o = Run(PRINTPREFS_PATH, "--document --png-dir '" + Path("") +
                                         "' -e 'page \"Cover Page\"; click 1215; list; cancel; cancel'");
    EXPECT_EQ(o.rc, 3) << o.out << o.err;
    EXPECT_NE(o.out.find("      - \"3-5\" | \"1-sided\""), std::string::npos) << o.out;

    // Opening on a list they refuse, they say why; their OK stores the list
    // they show in its place, and the job prints.
    StoredList big;
    big.entries.push_back(TabEntry(u"2", u"Chapter A"));
    big.entries[0].TabText.dwSize = 99;
    ASSERT_NO_FATAL_FAILURE(WriteStoredList(state, big));
    o = Run(PRINTPREFS_PATH, "--png-dir '" + Path("") + "' -e 'page \"Cover Page\"'");
    EXPECT_EQ(o.rc, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("List 1 \"Chapters\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("a caption of 99 points is outside"), std::string::npos) << o.out;
    o = Print();
    EXPECT_EQ(o.rc, 0) << o.err;
    EXPECT_EQ(PerPageOf(Slurp(Path("job.prn"))), "");
}

}  // namespace storedlist
