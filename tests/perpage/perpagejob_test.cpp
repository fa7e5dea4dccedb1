// Per-page entries made in the sample printer's printing preferences as a
// person makes them (the Cover Page's Per Page Setting, its Edit button and
// the Per Page Setting dialog), printed through the real modules and read
// back from the job: the document's rules over the entries, the trays the
// Paper Tray list offers, and the tab positions of a list of many tabs.
#include "panepixels.h"
#include "prefsheet.h"
#include "modelcatalogue.h"
#include "modelvariant.h"
#include "stopicons.h"
#include "pdplat/testapi_gdi.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "devmode/oemdev.h"
#include "devmode/perpage.h"
#include "res/pdresid.h"
#include "xlcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace perpagejob_test {

std::string Narrow(const std::u16string &s)
{
    return std::string(s.begin(), s.end());
}

const OEMDEV *Oem(const std::vector<BYTE> &dm)
{
    return (const OEMDEV *)(dm.data() + offsetof(OEMDEVMODE, oem));
}

void Click(HWND dlg, int id)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(dlg, id))) << id;
    PdTestPump();
}

std::u16string BoxText(DWORD i)
{
    PDMESSAGEBOXLOG b = {};
    return PdGetMessageBox(i, &b) && b.pText ? std::u16string((const char16_t *)b.pText) : u"";
}
UINT BoxType(DWORD i)
{
    PDMESSAGEBOXLOG b = {};
    return PdGetMessageBox(i, &b) ? b.uType : 0;
}

// The texts of a combo box's rows, and the one it shows.
std::vector<std::u16string> ComboRows(HWND cb)
{
    std::vector<std::u16string> out;
    for (int i = 0, n = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0); i < n; i++) {
        WCHAR t[128] = {};
        SendMessageW(cb, CB_GETLBTEXT, (WPARAM)i, (LPARAM)t);
        out.push_back((const char16_t *)t);
    }
    return out;
}
std::u16string ComboShows(HWND cb)
{
    const LRESULT sel = SendMessageW(cb, CB_GETCURSEL, 0, 0);
    const std::vector<std::u16string> rows = ComboRows(cb);
    return sel >= 0 && (size_t)sel < rows.size() ? rows[(size_t)sel] : u"";
}

// ---- the Per Page Setting dialog, as a person works it --------------------------------

// The setting item whose text starts with the label ("Staple\t") chosen in
// the setting list; its text.
std::u16string PickItem(HWND pps, const std::u16string &label)
{
    HWND lb = GetDlgItem(pps, IDC_PERPAGEADDEDIT_LIST);
    for (int i = 0, n = (int)SendMessageW(lb, LB_GETCOUNT, 0, 0); i < n; i++) {
        WCHAR t[128] = {};
        SendMessageW(lb, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
        if (std::u16string((const char16_t *)t).rfind(label, 0) == 0) {
            PdTestPickListIndex(lb, i);
            PdTestPump();
            return (const char16_t *)t;
        }
    }
    ADD_FAILURE() << "no setting item " << Narrow(label);
    return u"";
}

// The value of the chosen setting item picked by its text in the Setting
// Change list; whether the list kept it (a rule's question may put back
// another).
bool PickValue(HWND pps, const char16_t *text)
{
    const bool kept = PdTestPickComboText(GetDlgItem(pps, IDC_PERPAGESETTINGCHANGE_COMBO), (LPCWSTR)text);
    PdTestPump();
    return kept;
}

// A new entry for the pages typed.
void AddEntry(HWND pps, const char16_t *pages)
{
    Click(pps, IDC_LIST_ADD);
    Click(pps, IDC_PAGE_NUMBERS);
    PdTestType((LPCWSTR)pages);
    PdTestPump();
}

// Clicks the first entry of the list (the row after the document's start
// row).
void ClickFirstEntry(HWND pps)
{
    HWND lv = GetDlgItem(pps, IDC_PERPAGE_LIST);
    ASSERT_GT(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 2) << "the list has no entry";
    RECT rc = {};
    rc.left = LVIR_BOUNDS;
    SendMessageW(lv, LVM_GETITEMRECT, 1, (LPARAM)&rc);
    PdTestClick(lv, rc.left + 30, (rc.top + rc.bottom) / 2);
    PdTestPump();
}

// Runs the script in the dialog a click on the button opens; whether one
// opened.
bool ClickInto(HWND w, int button, std::function<void(HWND)> script)
{
    static std::function<void(HWND)> *s_script;
    static bool s_ran;
    s_script = &script;
    s_ran = false;
    PdTestOnNextDialog(
        [](HWND dlg, void *) {
            s_ran = true;
            (*s_script)(dlg);
        },
        nullptr);
    PdTestClickControl(GetDlgItem(w, button));
    PdTestPump();
    if (!s_ran)
        PdTestDialogReset();
    return s_ran;
}

// The Cover Page's Per Page Setting ticked (when it is not) and its Edit
// button: the script works the Per Page Setting dialog and closes it.
void OnPerPageDialog(HWND sheet, std::function<void(HWND)> script)
{
    HWND cover = prefsheet::ShowPage(sheet, u"Cover Page");
    ASSERT_NE(cover, nullptr);
    if (IsDlgButtonChecked(cover, IDC_PER_PAGE_SETTING) != BST_CHECKED)
        Click(cover, IDC_PER_PAGE_SETTING);
    EXPECT_TRUE(ClickInto(cover, IDC_SET_LIST_EDIT, script)) << "no Per Page Setting dialog";
}

// ---- the job -----------------------------------------------------------------------

// Two pages printed with the DEVMODE; the job's bytes.
std::string PrintedJob(const std::vector<BYTE> &dm)
{
    std::string err;
    const std::string job = prefsheet::PrintJob(
        dm, u"per page",
        [](HDC hdc) {
            for (const char16_t *text : {u"first", u"second"}) {
                StartPage(hdc);
                TextOutW(hdc, 400, 500, (LPCWSTR)text, (int)std::u16string(text).size());
                EndPage(hdc);
            }
        },
        &err);
    EXPECT_EQ(err, "");
    return job;
}

// The fields of the job's per-page entry for the pages given (empty when
// the job has none): index, sheet, binding, sides, tray, media, weight,
// colour, punched, tab, staple, punch, stapling, pages.
enum { kTray = 4, kTab = 9, kStaple = 10, kPunch = 11, kPages = 13 };
std::vector<std::string> PerPageEntry(const std::string &job, const std::string &pages)
{
    const std::string head = "@PJL SET PERPAGE=";
    for (size_t at = job.find(head); at != std::string::npos; at = job.find(head, at + 1)) {
        std::vector<std::string> f;
        std::stringstream ss(job.substr(at + head.size(), job.find('\r', at) - at - head.size()));
        for (std::string w; std::getline(ss, w, ',');)
            f.push_back(w);
        if (f.size() > kPages && f.back() == pages)
            return f;
    }
    return {};
}

// The value of the job's "@PJL SET WORD=" line (empty without one).
std::string PjlValue(const std::string &job, const std::string &word)
{
    const std::string head = "@PJL SET " + word + "=";
    const size_t at = job.find(head);
    return at == std::string::npos ? "" : job.substr(at + head.size(), job.find('\r', at) - at - head.size());
}

// The job's per-page lines, for a failure's message.
std::string PerPageLines(const std::string &job)
{
    std::string out;
    for (size_t at = job.find("@PJL SET PERPAGE="); at != std::string::npos; at = job.find("@PJL SET PERPAGE=", at + 1))
        out += job.substr(at, job.find('\r', at) - at) + "; ";
    return out.empty() ? "no per-page line" : out;
}

class PerPageJob : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override
    {
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
};

// The Start row of a 2-sided document stands for the document, not for an
// entry: the Entry box, greyed, shows no entry's settings (no "Print Type:
// Blank Sheet" beside a row that prints 2-sided); an entry row shows its
// own, and the Start row clicked again empties the box again.
TEST_F(PerPageJob, TheStartRowsEntryBoxShowsNoEntrysSettings)
{
    struct Box {
        int items = -1;
        std::u16string value;
        bool enabled = true;
    };
    auto boxOf = [](HWND pps) {
        Box b;
        b.items = (int)SendDlgItemMessageW(pps, IDC_PERPAGEADDEDIT_LIST, LB_GETCOUNT, 0, 0);
        b.value = ComboShows(GetDlgItem(pps, IDC_PERPAGESETTINGCHANGE_COMBO));
        b.enabled = IsWindowEnabled(GetDlgItem(pps, IDC_PERPAGEADDEDIT_LIST)) ||
                    IsWindowEnabled(GetDlgItem(pps, IDC_PERPAGESETTINGCHANGE_COMBO));
        return b;
    };
    auto clickRow = [](HWND pps, int row) {
        HWND lv = GetDlgItem(pps, IDC_PERPAGE_LIST);
        RECT rc = {};
        rc.left = LVIR_BOUNDS;
        SendMessageW(lv, LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&rc);
        PdTestClick(lv, rc.left + 30, (rc.top + rc.bottom) / 2);
        PdTestPump();
    };
    Box atStart, atEntry, backAtStart;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND layout = prefsheet::ShowPage(sheet, u"Layout");
        ASSERT_NE(layout, nullptr);
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(layout, IDC_DUPLEX), (LPCWSTR)u"2-sided"));
        PdTestPump();
        OnPerPageDialog(sheet, [&](HWND pps) {
            AddEntry(pps, u"3");
            PickItem(pps, u"Print Type\t");
            EXPECT_TRUE(PickValue(pps, u"1-sided"));
            clickRow(pps, 0);
            atStart = boxOf(pps);
            clickRow(pps, 1);
            atEntry = boxOf(pps);
            clickRow(pps, 0);
            backAtStart = boxOf(pps);
            EXPECT_TRUE(PdTestCaptureWindow(pps, PERPAGE_PICTURE_DIR "/start-row.png"));
            Click(pps, IDCANCEL);
        });
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_TRUE(r.scriptRan);
    EXPECT_EQ(atStart.items, 0) << "the Start row lists an entry's settings";
    EXPECT_EQ(Narrow(atStart.value), "");
    EXPECT_FALSE(atStart.enabled);
    EXPECT_GT(atEntry.items, 0);
    EXPECT_EQ(Narrow(atEntry.value), "1-sided");
    EXPECT_TRUE(atEntry.enabled);
    EXPECT_EQ(backAtStart.items, 0);
    EXPECT_EQ(Narrow(backAtStart.value), "");
}

// ---- the document's rules over the entries ------------------------------------------

// A booklet is stapled as a whole (the sample's rule): an entry for page 2
// with a staple of its own and the Layout page's Booklet, in either order.
// Booklet chosen after the entry asks, as the sheet asks for the
// document's own staple: Yes takes the booklet and switches the entry's
// staple off, No keeps the document 1-sided and the entry's staple.  An
// entry's staple chosen under the booklet is refused with the rule's reason
// (the rule would change nothing but that choice), so the entry keeps no
// staple of its own.  The job prints what the sheet ends with.
TEST_F(PerPageJob, AnEntrysStapleFollowsTheBookletRuleWhicheverComesFirst)
{
    struct Row {
        bool entryFirst;
        int answer;         // to the question; 0: a refusal
        BYTE duplex;        // the document's print type after OK (3: booklet)
        const char *staple; // the entry's staple in the job
    } const rows[] = {
        {true, IDYES, 3, "OFF"},
        {true, IDNO, 1, "LEFT1POINT"},
        {false, 0, 3, "OFF"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.entryFirst ? "entry, then Booklet" : "Booklet, then entry") +
                     (row.answer == IDYES ? ", Yes" : ", No"));
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        std::vector<std::u16string> questions;
        auto entry = [&](HWND sheet, bool refused) {
            OnPerPageDialog(sheet, [&](HWND pps) {
                AddEntry(pps, u"2");
                PickItem(pps, u"Print Type\t");
                EXPECT_TRUE(PickValue(pps, u"1-sided"));
                PickItem(pps, u"Staple\t");
                PdMessageBoxReset();
                EXPECT_EQ(PickValue(pps, u"1 Staple (Top Left)"), !refused) << "the list keeps the staple";
                for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
                    EXPECT_EQ(BoxType(i) & MB_TYPEMASK, (UINT)MB_OK) << "a refusal";
                    questions.push_back(BoxText(i));
                }
                Click(pps, IDOK);
            });
        };
        auto booklet = [&](HWND sheet, bool asks) {
            HWND layout = prefsheet::ShowPage(sheet, u"Layout");
            ASSERT_NE(layout, nullptr);
            PdMessageBoxReset();
            if (asks)
                PdQueueMessageBoxAnswer(row.answer);
            PdTestPickComboText(GetDlgItem(layout, IDC_DUPLEX), (LPCWSTR)u"Booklet");
            PdTestPump();
            for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
                EXPECT_EQ(BoxType(i) & MB_YESNO, (UINT)MB_YESNO) << "a question";
                questions.push_back(BoxText(i));
            }
        };
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            if (row.entryFirst) {
                entry(sheet, false);
                booklet(sheet, true);
            } else {
                booklet(sheet, false);
                entry(sheet, true);
            }
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_EQ(questions.size(), 1u) << "one box, when the second choice is made";
        if (!questions.empty()) {
            EXPECT_NE(questions[0].find(u"The per-page staple setting is switched off: a booklet is stapled as a whole."),
                      std::u16string::npos)
                << Narrow(questions[0]);
        }
        EXPECT_EQ(Oem(r.devmode)->nDuplex, row.duplex);
        const std::string job = PrintedJob(r.devmode);
        const std::vector<std::string> e = PerPageEntry(job, "2");
        ASSERT_FALSE(e.empty()) << PerPageLines(job);
        EXPECT_EQ(e[kStaple], row.staple) << PerPageLines(job);
    }
}

// A list chosen in the Per Page Setting dialog under the booklet, with an
// entry of its own staple made earlier (list 2, while the document was
// 1-sided): its entries were never judged in the dialog, so the dialog's
// OK switches the staple off with a note that the list was changed, and
// the job prints no staple of its own.
TEST_F(PerPageJob, AListChosenInTheDialogTakesTheDocumentsRulesOnOK)
{
    auto chooseList = [](HWND pps, const char16_t *name) {
        EXPECT_TRUE(PdTestPickComboText(GetDlgItem(pps, IDC_PERPAGELISTNAME_COMBO), (LPCWSTR)name));
        PdTestPump();
    };
    prefsheet::Result made = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        OnPerPageDialog(sheet, [&](HWND pps) {
            chooseList(pps, u"List 2");
            AddEntry(pps, u"2");
            PickItem(pps, u"Print Type\t");
            EXPECT_TRUE(PickValue(pps, u"1-sided"));
            PickItem(pps, u"Staple\t");
            EXPECT_TRUE(PickValue(pps, u"1 Staple (Top Left)"));
            chooseList(pps, u"List 1");
            Click(pps, IDOK);
        });
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(made.rc, IDOK);
    ASSERT_EQ(Oem(made.devmode)->CoverMFP.nPerPageList, 1);

    std::vector<std::u16string> boxes;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND layout = prefsheet::ShowPage(sheet, u"Layout");
        ASSERT_NE(layout, nullptr);
        PdTestPickComboText(GetDlgItem(layout, IDC_DUPLEX), (LPCWSTR)u"Booklet");
        PdTestPump();
        PdMessageBoxReset();
        OnPerPageDialog(sheet, [&](HWND pps) {
            chooseList(pps, u"List 2");
            Click(pps, IDOK);
        });
        for (DWORD i = 0; i < PdGetMessageBoxCount(); i++)
            boxes.push_back(BoxText(i));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Narrow(boxes[0]), "Settings of the per-page list were changed to fit the document settings.");
    EXPECT_EQ(Oem(r.devmode)->CoverMFP.nPerPageList, 2);
    EXPECT_EQ(Oem(r.devmode)->nDuplex, 3);
    const std::string job = PrintedJob(r.devmode);
    const std::vector<std::string> e = PerPageEntry(job, "2");
    ASSERT_FALSE(e.empty()) << PerPageLines(job);
    EXPECT_EQ(e[kStaple], "OFF") << PerPageLines(job);
}

// ---- the trays the Paper Tray list offers ------------------------------------------------

// Sets the tray Not Installed on the printer properties' Configure page.
void SetNotInstalled(const char16_t *tray)
{
    prefsheet::Result props = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        HWND list = GetDlgItem(page, IDC_DEVICE_OPTION_LIST);
        int at = -1;
        for (int i = 0, n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0); i < n && at < 0; i++) {
            WCHAR t[128] = {};
            SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
            if (std::u16string((const char16_t *)t).rfind(std::u16string(tray) + u"\t", 0) == 0)
                at = i;
        }
        ASSERT_GE(at, 0) << Narrow(tray);
        ASSERT_TRUE(PdTestPickListIndex(list, at));
        PdTestPump();
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_SETTING_COMBO), (LPCWSTR)u"Not Installed"));
        PdTestPump();
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(props.rc, 1);
}

// The per-page Staple and Punch Setting dialogs (a model that offers them,
// with the punch kit) set the document's position, which prints only while
// the Finishing page's Staple or Hole Punch box is ticked.  With the box
// clear, the dialog says so in its hint, naming the box and the page as
// they read, and the job keeps its staple or punch off; with the box
// ticked the dialog says nothing of it and the job staples or punches.
TEST_F(PerPageJob, ThePerPageStapleAndPunchDialogsSayWhenTheFinishingBoxIsClear)
{
    const struct Row {
        const char *name;
        int box, button, list;
        const char16_t *position;
        const char *word;
        const char16_t *hint;
    } rows[] = {
        {"Staple Setting", IDC_STAPLE, IDC_PPS_STAPLESETTING, IDC_STAPLE_POS, u"2 Staples (Left)", "STAPLE",
         u"Staple is not ticked on the Finishing page: tick it there to staple at this position."},
        {"Punch Setting", IDC_PUNCH, IDC_PPS_PUNCHSETTING, IDC_HOLEPUNCH, u"2 Holes (Left)", "PUNCH",
         u"Hole Punch is not ticked on the Finishing page: tick it there to punch at this position."},
    };
    for (const Row &row : rows) {
        for (const bool ticked : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (ticked ? ", the box ticked" : ", the box clear"));
            ASSERT_FALSE(modelcatalogue::Install(modelcatalogue::Named("fully equipped finishing")).empty());
            ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
            std::u16string label, hint;
            bool opened = false;
            prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
                HWND fin = prefsheet::ShowPage(sheet, u"Finishing");
                ASSERT_NE(fin, nullptr);
                WCHAR t[64] = {};
                GetDlgItemTextW(fin, row.box, t, 64);
                label = (const char16_t *)t;
                if (ticked)
                    Click(fin, row.box);
                OnPerPageDialog(sheet, [&](HWND pps) {
                    AddEntry(pps, u"1");
                    opened = ClickInto(pps, row.button, [&](HWND dlg) {
                        EXPECT_TRUE(PdTestPickComboText(GetDlgItem(dlg, row.list), (LPCWSTR)row.position));
                        PdTestPump();
                        HWND h = GetDlgItem(dlg, IDC_HINTTEXT);
                        RECT rc = {};
                        WCHAR text[512] = {};
                        if (h && IsWindowVisible(h) && GetWindowRect(h, &rc) && rc.right > rc.left)
                            GetWindowTextW(h, text, 512);
                        hint = (const char16_t *)text;
                        EXPECT_TRUE(PdTestCaptureWindow(dlg, (std::string(PERPAGE_PICTURE_DIR "/") + row.name +
                                                             (ticked ? " ticked" : " clear") + ".png")
                                                                .c_str()));
                        Click(dlg, IDOK);
                    });
                    Click(pps, IDOK);
                });
                PdTestSheetPressButton(sheet, IDOK);
            });
            ASSERT_TRUE(opened);
            ASSERT_EQ(r.rc, IDOK);
            EXPECT_EQ(Narrow(hint), ticked ? "" : Narrow(row.hint));
            EXPECT_EQ(hint.empty() || hint.find(label + u" is not ticked on the Finishing page") == 0, true)
                << "the box as the Finishing page labels it: " << Narrow(label);
            const std::string job = PrintedJob(r.devmode);
            const bool off = job.find(std::string("@PJL SET ") + row.word + "=OFF\r") != std::string::npos;
            EXPECT_EQ(off, !ticked) << row.word;
        }
    }
}

// An entry for page 2 on a tray chosen in the Paper Tray list prints from
// that tray while the tray is installed.  Once the tray is set Not
// Installed on the Configure page (Tray 3 takes Tray 4 with it), the list
// no longer offers it, the entry made on it takes the document's tray
// ("Same as Body") when the preferences open, and the job never asks for
// the tray.
TEST_F(PerPageJob, ThePaperTrayListOffersOnlyTheTraysThePrinterHas)
{
    const std::vector<std::u16string> all = {u"Same as Body", u"Tray 1", u"Tray 2", u"Tray 3", u"Tray 4",
                                             u"Bypass Tray"};
    struct Row {
        const char16_t *tray;
        const char *word;
        std::vector<std::u16string> offered; // after the tray is set Not Installed
    } const rows[] = {
        {u"Tray 3", "TRAY3", {u"Same as Body", u"Tray 1", u"Tray 2", u"Bypass Tray"}},
        {u"Tray 4", "TRAY4", {u"Same as Body", u"Tray 1", u"Tray 2", u"Tray 3", u"Bypass Tray"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(Narrow(row.tray));
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        std::vector<std::u16string> offered;
        prefsheet::Result made = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            OnPerPageDialog(sheet, [&](HWND pps) {
                AddEntry(pps, u"2");
                PickItem(pps, u"Print Type\t");
                PickValue(pps, u"1-sided");
                PickItem(pps, u"Paper Tray\t");
                offered = ComboRows(GetDlgItem(pps, IDC_PERPAGESETTINGCHANGE_COMBO));
                PickValue(pps, row.tray);
                Click(pps, IDOK);
            });
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(made.rc, IDOK);
        EXPECT_EQ(offered, all);
        std::string job = PrintedJob(made.devmode);
        std::vector<std::string> e = PerPageEntry(job, "2");
        ASSERT_FALSE(e.empty()) << PerPageLines(job);
        EXPECT_EQ(e[kTray], row.word);

        SetNotInstalled(row.tray);
        std::u16string item;
        offered.clear();
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            OnPerPageDialog(sheet, [&](HWND pps) {
                ClickFirstEntry(pps);
                item = PickItem(pps, u"Paper Tray\t");
                offered = ComboRows(GetDlgItem(pps, IDC_PERPAGESETTINGCHANGE_COMBO));
                Click(pps, IDOK);
            });
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_EQ(offered, row.offered);
        EXPECT_EQ(Narrow(item), "Paper Tray\tSame as Body");
        job = PrintedJob(r.devmode);
        e = PerPageEntry(job, "2");
        ASSERT_FALSE(e.empty()) << PerPageLines(job);
        EXPECT_EQ(e[kTray], "AUTO") << "the document's tray";
        EXPECT_EQ(job.find(std::string(",") + row.word + ","), std::string::npos) << PerPageLines(job);
    }
}

// Whether each row of a combo box's dropped list shows the warning icon (its
// yellow) before its text: the list dropped as a person drops it, painted
// into a memory DC and read there, then closed.
std::vector<bool> WarnedRows(HWND cb)
{
    std::vector<bool> out;
    PdTestClickControl(cb);
    PdTestPump();
    COMBOBOXINFO ci = {};
    ci.cbSize = sizeof ci;
    SendMessageW(cb, CB_GETCOMBOBOXINFO, 0, (LPARAM)&ci);
    HWND list = ci.hwndList;
    if (list && IsWindowVisible(list)) {
        RECT rc = {};
        GetClientRect(list, &rc);
        HDC screen = GetDC(list);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, rc.right, rc.bottom);
        HGDIOBJ old = SelectObject(dc, bmp);
        SendMessageW(list, WM_PRINTCLIENT, (WPARAM)dc, PRF_CLIENT);
        for (int i = 0, n = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0); i < n; i++) {
            RECT row = {};
            SendMessageW(list, LB_GETITEMRECT, (WPARAM)i, (LPARAM)&row);
            int yellow = 0;
            for (int y = row.top; y < row.bottom; y++)
                for (int x = row.left; x < row.left + 20 && x < row.right; x++) {
                    const COLORREF px = PdGdiGetPixel(dc, x, y);
                    yellow += GetRValue(px) > 200 && GetGValue(px) > 150 && GetBValue(px) < 100;
                }
            out.push_back(yellow > 0);
        }
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        ReleaseDC(list, screen);
    }
    PdTestKey(VK_ESCAPE, 0);
    PdTestPump();
    return out;
}

// An entry's own staple needs the finisher and its own holes the punch
// kit.  An entry for page 2 made while the unit is installed prints its
// staple (or, with Hole Punch ticked on the Finishing page, the document's
// holes).  Once the unit is set Not Installed on the Configure page, the
// entry shows Off when the preferences open, and the job prints it off as
// it shows; the entry's value list marks each position the unit makes with
// the warning icon, and a position chosen there is refused with the reason
// and not kept.
TEST_F(PerPageJob, AnEntrysOwnStapleAndHolesNeedTheirUnit)
{
    struct Row {
        const char *unit;
        const char16_t *option;  // its line on the Configure page
        const char16_t *item, *value;
        size_t field;
        const char16_t *reason;
        std::vector<bool> marks;  // of the value list's rows without the unit
    } const rows[] = {
        {"finisher", u"Finisher", u"Staple\t", u"1 Staple (Top Left)", kStaple,
         u"Staples need the finisher, which is not installed.", {false, false, true, true, true, true, true}},
        {"punch kit", u"Punch Kit", u"Punch\t", u"On", kPunch, u"Holes need the punch kit, which is not installed.",
         {false, false, true}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.unit);
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        ASSERT_TRUE(stopicons::SetInstalled(row.option, row.field == kPunch ? u"Installed" : u"Finisher"));
        prefsheet::Result made = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            if (row.field == kPunch) {
                HWND fin = prefsheet::ShowPage(sheet, u"Finishing");
                ASSERT_NE(fin, nullptr);
                Click(fin, IDC_PUNCH);
                ASSERT_TRUE(PdTestPickComboText(GetDlgItem(fin, IDC_HOLEPUNCH), (LPCWSTR)u"2 Holes (Left)"));
                PdTestPump();
            }
            OnPerPageDialog(sheet, [&](HWND pps) {
                AddEntry(pps, u"2");
                PickItem(pps, u"Print Type\t");
                PickValue(pps, u"1-sided");
                PickItem(pps, row.item);
                EXPECT_TRUE(PickValue(pps, row.value));
                Click(pps, IDOK);
            });
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(made.rc, IDOK);
        std::string job = PrintedJob(made.devmode);
        std::vector<std::string> e = PerPageEntry(job, "2");
        ASSERT_FALSE(e.empty()) << PerPageLines(job);
        EXPECT_NE(e[row.field], "OFF") << "with the unit, the entry prints its own: " << PerPageLines(job);

        ASSERT_TRUE(stopicons::SetInstalled(row.option, u"Not Installed"));
        // The document's settings as the application keeps them: the entry
        // takes the rule's change as the preferences open, without a word.
        std::u16string shown, kept;
        std::vector<bool> marks;
        DWORD atOpen = 0;
        PdMessageBoxReset();
        prefsheet::Result r = prefsheet::OpenPrintingPreferences(
            [&](HWND sheet) {
                OnPerPageDialog(sheet, [&](HWND pps) {
                    ClickFirstEntry(pps);
                    shown = PickItem(pps, row.item);
                    HWND values = GetDlgItem(pps, IDC_PERPAGESETTINGCHANGE_COMBO);
                    marks = WarnedRows(values);
                    EXPECT_TRUE(PdTestCaptureWindow(pps, (std::string(PERPAGE_PICTURE_DIR "/entry without the ") +
                                                          row.unit + ".png")
                                                             .c_str()));
                    atOpen = PdGetMessageBoxCount();
                    PdMessageBoxReset();
                    EXPECT_FALSE(PickValue(pps, row.value)) << "the list took a position the printer cannot make";
                    kept = PickItem(pps, row.item);
                    Click(pps, IDOK);
                });
                PdTestSheetPressButton(sheet, IDOK);
            },
            &made.devmode);
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_EQ(Narrow(shown), Narrow(row.item + std::u16string(u"Off")));
        EXPECT_EQ(Narrow(kept), Narrow(shown));
        EXPECT_EQ(marks, row.marks);
        EXPECT_EQ(atOpen, 0u) << "the preferences opened with a box";
        ASSERT_GE(PdGetMessageBoxCount(), 1u) << "the refusal says nothing";
        EXPECT_NE(BoxText(0).find(row.reason), std::u16string::npos) << Narrow(BoxText(0));
        EXPECT_EQ(BoxType(0) & MB_ICONMASK, (UINT)MB_ICONWARNING);
        job = PrintedJob(r.devmode);
        e = PerPageEntry(job, "2");
        ASSERT_FALSE(e.empty()) << PerPageLines(job);
        EXPECT_EQ(e[row.field], "OFF") << "the job prints the entry as it shows: " << PerPageLines(job);
    }
}

// The hint area of a dialog as a person reads it: its text while the area
// shows (visible and not put away at no size), else empty.
std::u16string ShownHint(HWND dlg)
{
    HWND h = GetDlgItem(dlg, IDC_HINTTEXT);
    RECT rc = {};
    WCHAR text[512] = {};
    if (h && IsWindowVisible(h) && GetClientRect(h, &rc) && rc.right > 0 && rc.bottom > 0)
        GetWindowTextW(h, text, 512);
    return (const char16_t *)text;
}

// The per-page Staple and Punch Setting dialogs (a model that offers them)
// set the document's position, which the entries that staple or punch as
// the document print.  With the unit, a position chosen in the dialog
// (the Finishing page's box ticked) is the job's and the entry's for page
// 2.  Once the finisher or the punch kit is set Not Installed, the
// dialog's list shows Off, greyed, its hint area says which unit is
// missing (the words of the stop icon beside the Finishing page's list),
// and the job prints the staple or punch off, in the entry as well, as the
// dialog shows it.
TEST_F(PerPageJob, WithoutTheirUnitThePerPageStapleAndPunchDialogsSayWhyTheirListIsGreyed)
{
    const struct Row {
        const char *unit;
        const char16_t *option;  // its line on the Configure page
        int box, button, list;
        const char16_t *position;
        const char *word;  // the job's command
        size_t field;      // the entry's
        const char *value; // the position in both
        const char16_t *reason;
    } rows[] = {
        {"finisher", u"Finisher", IDC_STAPLE, IDC_PPS_STAPLESETTING, IDC_STAPLE_POS, u"2 Staples (Left)", "STAPLE",
         kStaple, "ANY2POINT", u"The finisher is not installed."},
        {"punch kit", u"Punch Kit", IDC_PUNCH, IDC_PPS_PUNCHSETTING, IDC_HOLEPUNCH, u"2 Holes (Left)", "PUNCH",
         kPunch, "2", u"The punch kit is not installed."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.unit);
        ASSERT_FALSE(modelcatalogue::Install(modelcatalogue::Named("fully equipped finishing")).empty());
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
        bool opened = false;
        prefsheet::Result made = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            HWND fin = prefsheet::ShowPage(sheet, u"Finishing");
            ASSERT_NE(fin, nullptr);
            Click(fin, row.box);
            OnPerPageDialog(sheet, [&](HWND pps) {
                AddEntry(pps, u"2");
                PickItem(pps, u"Print Type\t");
                PickValue(pps, u"1-sided");
                opened = ClickInto(pps, row.button, [&](HWND dlg) {
                    EXPECT_TRUE(PdTestPickComboText(GetDlgItem(dlg, row.list), (LPCWSTR)row.position));
                    PdTestPump();
                    Click(dlg, IDOK);
                });
                Click(pps, IDOK);
            });
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_TRUE(opened);
        ASSERT_EQ(made.rc, IDOK);
        std::string job = PrintedJob(made.devmode);
        EXPECT_EQ(PjlValue(job, row.word), row.value) << "with the unit";
        std::vector<std::string> e = PerPageEntry(job, "2");
        ASSERT_FALSE(e.empty()) << PerPageLines(job);
        EXPECT_EQ(e[row.field], row.value) << "with the unit, the entry prints the position: " << PerPageLines(job);

        ASSERT_TRUE(stopicons::SetInstalled(row.option, u"Not Installed"));
        std::u16string shown, hint;
        bool greyed = false;
        opened = false;
        prefsheet::Result r = prefsheet::OpenPrintingPreferences(
            [&](HWND sheet) {
                OnPerPageDialog(sheet, [&](HWND pps) {
                    opened = ClickInto(pps, row.button, [&](HWND dlg) {
                        HWND list = GetDlgItem(dlg, row.list);
                        shown = ComboShows(list);
                        greyed = !IsWindowEnabled(list);
                        hint = ShownHint(dlg);
                        EXPECT_TRUE(PdTestCaptureWindow(dlg, (std::string(PERPAGE_PICTURE_DIR "/dialog without the ") +
                                                              row.unit + ".png")
                                                                 .c_str()));
                        Click(dlg, IDOK);
                    });
                    Click(pps, IDOK);
                });
                PdTestSheetPressButton(sheet, IDOK);
            },
            &made.devmode);
        ASSERT_TRUE(opened);
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_EQ(Narrow(shown), "Off");
        EXPECT_TRUE(greyed);
        EXPECT_EQ(Narrow(hint), Narrow(row.reason)) << "the hint area says why the list is greyed";
        job = PrintedJob(r.devmode);
        EXPECT_EQ(PjlValue(job, row.word), "OFF") << "without the unit";
        e = PerPageEntry(job, "2");
        ASSERT_FALSE(e.empty()) << PerPageLines(job);
        EXPECT_EQ(e[row.field], "OFF") << "the job prints the entry as the dialog shows it: " << PerPageLines(job);
    }
}

// The per-page Staple and Punch Setting dialogs set the setting the
// Finishing page's lists set, under the same rules: a position the
// Finishing page refuses is refused there too, with the rule's reason, and
// the dialog keeps what it showed.  Staples under the Layout page's
// booklet (the rule that switches them off, whose stop icon's words the
// dialog's hint area shows), and four holes on A5 paper (a forbidden
// position), each with the Finishing page's box ticked so that a position
// kept would print.
TEST_F(PerPageJob, APositionTheFinishingPageRefusesIsRefusedInThePerPageDialogs)
{
    const struct Row {
        const char *name;
        std::function<void(HWND sheet)> ready;
        int box, button, list;
        const char16_t *position;
        const char16_t *reason;  // in the refusal's box
        const char16_t *hint;    // the dialog's hint area
        const char *word;
    } rows[] = {
        {"Staple Setting under a booklet",
         [](HWND sheet) {
             HWND layout = prefsheet::ShowPage(sheet, u"Layout");
             ASSERT_NE(layout, nullptr);
             ASSERT_TRUE(PdTestPickComboText(GetDlgItem(layout, IDC_DUPLEX), (LPCWSTR)u"Booklet"));
             PdTestPump();
         },
         0, IDC_PPS_STAPLESETTING, IDC_STAPLE_POS, u"1 Staple (Top Left)",
         u"Staple is switched off: a booklet is not stapled at the corner or the edge.",
         u"Staple is not available with booklet printing.", "STAPLE"},
        {"Punch Setting on A5",
         [](HWND sheet) {
             HWND basic = prefsheet::ShowPage(sheet, u"Basic");
             ASSERT_NE(basic, nullptr);
             ASSERT_TRUE(PdTestPickComboText(GetDlgItem(basic, IDC_PAPERSIZE), (LPCWSTR)u"A5"));
             PdTestPump();
         },
         IDC_PUNCH, IDC_PPS_PUNCHSETTING, IDC_HOLEPUNCH, u"4 Holes (Left)",
         u"A5 paper and envelopes cannot be punched with 4 holes.", u"", "PUNCH"},
    };
    ASSERT_FALSE(modelcatalogue::Install(modelcatalogue::Named("fully equipped finishing")).empty());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::u16string before, after, hint;
        bool opened = false, taken = true;
        DWORD boxes = 0;
        PdMessageBoxReset();
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            row.ready(sheet);
            if (row.box) {
                HWND fin = prefsheet::ShowPage(sheet, u"Finishing");
                ASSERT_NE(fin, nullptr);
                Click(fin, row.box);
            }
            OnPerPageDialog(sheet, [&](HWND pps) {
                opened = ClickInto(pps, row.button, [&](HWND dlg) {
                    HWND list = GetDlgItem(dlg, row.list);
                    before = ComboShows(list);
                    PdMessageBoxReset();
                    taken = PdTestPickComboText(list, (LPCWSTR)row.position);
                    PdTestPump();
                    boxes = PdGetMessageBoxCount();
                    after = ComboShows(list);
                    hint = ShownHint(dlg);
                    Click(dlg, IDOK);
                });
                Click(pps, IDOK);
            });
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_TRUE(opened);
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_FALSE(taken) << "the list took " << Narrow(row.position);
        EXPECT_EQ(Narrow(after), Narrow(before)) << "the dialog shows what it showed";
        EXPECT_EQ(boxes, 1u) << "the refusal says nothing";
        if (boxes >= 1) {
            EXPECT_NE(BoxText(0).find(row.reason), std::u16string::npos) << Narrow(BoxText(0));
            EXPECT_EQ(BoxType(0) & MB_ICONMASK, (UINT)MB_ICONWARNING);
        }
        EXPECT_EQ(Narrow(hint), Narrow(row.hint));
        const std::string job = PrintedJob(r.devmode);
        EXPECT_EQ(PjlValue(job, row.word), "OFF") << "the job prints what the dialog shows";
    }
}

// ---- a list of many tabs ---------------------------------------------------------------

class TabPositionJob : public PerPageJob {
protected:
    void SetUp() override
    {
        // The sample with the Tab Paper Setting button and the Tab Position
        // list of the Per Page Setting dialog.
        dir_ = modelvariant::Install("model-tab-positions", [](std::string &line, std::ostream &after) {
            if (line == "[FeatureSetting] : pairs")
                after << "PPS_TabPaperSetting = Enable\nPPS_TabPosition = Enable\n";
        });
        ASSERT_FALSE(dir_.empty());
        std::string err;
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&err)) << err;
    }
    std::filesystem::path dir_;
};

// The texts the job draws, on its pages or in its streams (a tab sheet's
// own drawing), each with the point it starts at (device units, the page
// origin of the moment added).
struct Caption {
    std::string text;
    int64_t x = 0, y = 0;
};
void CollectTexts(const std::vector<xlcheck::Op> &ops, std::vector<Caption> &out)
{
    int64_t ox = 0, oy = 0, x = 0, y = 0;
    for (const xlcheck::Op &op : ops) {
        if (op.name == "SetPageOrigin")
            if (const xlcheck::Attr *p = op.find(0x2A)) {
                ox = p->v.integer(0);
                oy = p->v.integer(1);
            }
        if (op.name == "SetCursor")
            if (const xlcheck::Attr *p = op.find(0x4C)) {
                x = p->v.integer(0);
                y = p->v.integer(1);
            }
        if (op.name == "Text")
            if (const xlcheck::Attr *d = op.find(0xAB)) {
                Caption c;
                for (size_t k = 0; k < d->v.size(); ++k)
                    c.text += (char)d->v.integer(k);
                c.x = ox + x;
                c.y = oy + y;
                out.push_back(c);
            }
        if (op.name == "ReadStream" && !op.data.empty()) {
            // The stream's own header line, then its operators.
            const auto body = std::find(op.data.begin(), op.data.end(), (uint8_t)'\n');
            if (body == op.data.end())
                continue;
            const size_t at = (size_t)(body - op.data.begin()) + 1;
            CollectTexts(xlcheck::CheckStream(op.data.data() + at, op.data.size() - at, false).ops, out);
        }
    }
}
std::vector<Caption> DrawnTexts(const std::string &job, const std::string &text)
{
    xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
    std::vector<Caption> all, out;
    CollectTexts(r.ops, all);
    for (const Caption &c : all)
        if (c.text == text)
            out.push_back(c);
    return out;
}

// A list of 15 tabs (chosen in the Tab Paper Setting dialog) names its tab
// positions "1/15" to "15/15" in the Tab Position list, also when the
// dialog is opened again; the positions chosen there are the tabs the job
// prints the captions on: entries for pages 2, 3 and 4 on tabs 1, 2 and
// 12 put their captions one tab apart and eleven tabs apart.
TEST_F(TabPositionJob, AListOfFifteenTabsNamesAndPrintsEveryPosition)
{
    std::vector<std::u16string> want = {u"Auto"};
    for (int p = 1; p <= 15; p++) {
        std::string s = std::to_string(p) + "/15";
        want.push_back(std::u16string(s.begin(), s.end()));
    }
    const struct {
        const char16_t *pages, *position;
    } entries[] = {{u"2", u"1/15"}, {u"3", u"2/15"}, {u"4", u"12/15"}};
    std::vector<std::u16string> named, again;
    std::u16string shownAgain;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        OnPerPageDialog(sheet, [&](HWND pps) {
            for (const auto &e : entries) {
                AddEntry(pps, e.pages);
                PickItem(pps, u"Print Type\t");
                EXPECT_TRUE(PickValue(pps, u"1-sided"));
                PickItem(pps, u"Tab Paper\t");
                EXPECT_TRUE(PickValue(pps, u"On"));
                Click(pps, IDC_CAPTION);
                PdTestType((LPCWSTR)u"Chapter");
                PdTestPump();
                if (e.position == entries[0].position) {
                    EXPECT_TRUE(ClickInto(pps, IDC_PPS_TABPAPERSETTING, [](HWND tab) {
                        EXPECT_TRUE(PdTestPickComboText(GetDlgItem(tab, IDC_NUMBER_OF_TABS), (LPCWSTR)u"15"));
                        PdTestPump();
                        Click(tab, IDOK);
                    }));
                }
                HWND pos = GetDlgItem(pps, IDC_PPS_TABPOSITION);
                named = ComboRows(pos);
                EXPECT_TRUE(PdTestPickComboText(pos, (LPCWSTR)e.position)) << Narrow(e.position);
                PdTestPump();
            }
            Click(pps, IDOK);
        });
        // The dialog opened again on the list it stored.
        OnPerPageDialog(sheet, [&](HWND pps) {
            HWND lv = GetDlgItem(pps, IDC_PERPAGE_LIST);
            RECT rc = {};
            rc.left = LVIR_BOUNDS;
            SendMessageW(lv, LVM_GETITEMRECT, 3, (LPARAM)&rc);
            PdTestClick(lv, rc.left + 30, (rc.top + rc.bottom) / 2);
            PdTestPump();
            HWND pos = GetDlgItem(pps, IDC_PPS_TABPOSITION);
            again = ComboRows(pos);
            shownAgain = ComboShows(pos);
            Click(pps, IDOK);
        });
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(named, want);
    EXPECT_EQ(again, want);
    EXPECT_EQ(Narrow(shownAgain), "12/15");

    std::string err;
    const std::string job = prefsheet::PrintJob(
        r.devmode, u"tabs",
        [](HDC hdc) {
            for (int p = 1; p <= 4; p++) {
                StartPage(hdc);
                TextOutW(hdc, 400, 500, (LPCWSTR)u"page", 4);
                EndPage(hdc);
            }
        },
        &err);
    ASSERT_EQ(err, "");
    for (const char *pages : {"2", "3", "4"}) {
        const std::vector<std::string> e = PerPageEntry(job, pages);
        ASSERT_FALSE(e.empty()) << PerPageLines(job);
        EXPECT_EQ(e[kTab], "TAB15") << PerPageLines(job);
    }
    // The captions along the tab strip, in page order: tab 2 one step from
    // tab 1, tab 12 eleven (each tab's place rounded to the dot).
    const std::vector<Caption> c = DrawnTexts(job, "Chapter");
    ASSERT_EQ(c.size(), 3u);
    const int64_t step = c[1].y - c[0].y;
    EXPECT_GT(step, 50) << "tab 2 below tab 1";
    EXPECT_NEAR((double)(c[2].y - c[0].y), 11.0 * (double)step, 11.0) << c[0].y << ", " << c[1].y << ", " << c[2].y;
    EXPECT_EQ(c[0].x, c[2].x) << "one strip";
}

// The preview of a tab-paper entry shows the tab whole beside the sheet:
// the tab's outline (its light yellow face, the yellow edges of its strip,
// the black edge of the tab) and the caption in it lie inside the pane,
// clear of its frame, for a list of 5 and of 15 tabs, on its first and
// last tab, with the caption at 12 and at 32 points; the strip's bottom
// edge is in view.
TEST_F(TabPositionJob, ATabEntrysPreviewShowsTheWholeTabInsideThePane)
{
    const struct {
        const char16_t *tabs, *position, *points;
    } cases[] = {
        {u"5", u"1/5", u"12"},   {u"5", u"5/5", u"12"},   {u"5", u"1/5", u"32"},
        {u"15", u"1/15", u"12"}, {u"15", u"15/15", u"32"},
    };
    int drawn = 0;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        OnPerPageDialog(sheet, [&](HWND pps) {
            AddEntry(pps, u"2");
            PickItem(pps, u"Print Type\t");
            EXPECT_TRUE(PickValue(pps, u"1-sided"));
            PickItem(pps, u"Tab Paper\t");
            EXPECT_TRUE(PickValue(pps, u"On"));
            Click(pps, IDC_CAPTION);
            PdTestType((LPCWSTR)u"Chapter A");
            PdTestPump();
            for (const auto &c : cases) {
                const std::string what = Narrow(c.position) + ", " + Narrow(c.points) + " points";
                SCOPED_TRACE(what);
                EXPECT_TRUE(ClickInto(pps, IDC_PPS_TABPAPERSETTING, [&](HWND tab) {
                    EXPECT_TRUE(PdTestPickComboText(GetDlgItem(tab, IDC_NUMBER_OF_TABS), (LPCWSTR)c.tabs));
                    PdTestPump();
                    Click(tab, IDOK);
                }));
                EXPECT_TRUE(PdTestPickComboText(GetDlgItem(pps, IDC_PPS_TABPOSITION), (LPCWSTR)c.position));
                PdTestPump();
                EXPECT_TRUE(ClickInto(pps, IDC_CAPTION_DETAIL, [&](HWND cap) {
                    Click(cap, IDC_FONT_SIZE);
                    SendMessageW(GetDlgItem(cap, IDC_FONT_SIZE), EM_SETSEL, 0, -1);
                    PdTestType((LPCWSTR)c.points);
                    PdTestPump();
                    Click(cap, IDOK);
                }));
                const panepixels::Picture p = panepixels::DrawPane(pps);
                ++drawn;
                std::string name;
                for (char ch : what)
                    name += std::isalnum((unsigned char)ch) ? ch : '-';
                panepixels::WritePng(p, PERPAGE_PICTURE_DIR "/tab-preview-" + name + ".png");
                // The tab: its face and the yellow edges of its strip.
                const uint32_t face = 0xFFFF80, edge = 0xFFFF00;
                RECT tab = {0, 0, 0, 0}, strip = {0, 0, 0, 0};
                for (const panepixels::Part &part : panepixels::Parts(
                         p.w, p.h, [&](int x, int y) { return p.At(x, y) == face || p.At(x, y) == edge; }))
                    if (part.area > 50)
                        UnionRect(&tab, &tab, &part.box);
                for (const panepixels::Part &part : panepixels::Patches(p, edge))
                    UnionRect(&strip, &strip, &part.box);
                ASSERT_FALSE(IsRectEmpty(&tab)) << "no tab in the preview";
                // Its black edge: the dark pixels along the face.
                RECT ink = tab;
                for (int y = std::max<LONG>(0, tab.top - 1); y < std::min<LONG>(p.h, tab.bottom + 1); y++)
                    for (int x = std::max<LONG>(0, tab.left - 1); x < std::min<LONG>(p.w, tab.right + 1); x++)
                        if (p.Luma(x, y) < 60) {
                            RECT dot = {x, y, x + 1, y + 1};
                            UnionRect(&ink, &ink, &dot);
                        }
                EXPECT_GE(ink.left, 3);
                EXPECT_GE(ink.top, 3);
                EXPECT_LE(ink.right, p.w - 3) << "the tab runs past the pane's right edge";
                EXPECT_LE(ink.bottom, p.h - 3) << "the tab runs past the pane's bottom";
                // The strip's bottom edge is drawn: the lowest yellow row of
                // the strip is the tab's lowest row.
                EXPECT_GE(strip.bottom, tab.bottom) << "the strip's bottom edge is not in view";
                // The caption: dark pixels inside the face.
                long caption = 0;
                for (int y = tab.top + 2; y < tab.bottom - 2; y++)
                    for (int x = tab.left + 2; x < tab.right - 2; x++)
                        caption += p.Luma(x, y) < 60 && (p.At(x - 2, y) == face || p.At(x + 2, y) == face);
                EXPECT_GT(caption, 10) << "no caption in the tab";
            }
            Click(pps, IDCANCEL);
        });
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_TRUE(r.scriptRan);
    EXPECT_EQ(drawn, 5);
}

} // namespace perpagejob_test
