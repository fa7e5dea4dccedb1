// The Finishing page of the printing preferences, worked as a person does:
// the sample printer's finisher groups, a model with every finishing
// feature, the staple and punch positions moved to the binding edge when
// the page is shown, the checks made when the page is left, Cancel and OK,
// and a job printed with the settings chosen here.
#include "panepicture.h"
#include "prefsheet.h"
#include "modelvariant.h"
#include "stopicons.h"

#include "devmode/oemdev.h"
#include "feature/featureset.h"
#include "pdplat/testapi_controls.h"
#include "res/pdresid.h"
#include "wintext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace finish_test {

const char16_t *const kTitle = u"Finishing";

const OEMDEV &Oem(const std::vector<BYTE> &dm)
{
    return ((const OEMDEVMODE *)dm.data())->oem;
}

std::string Narrow(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? (char)c : '?';
    return out;
}

bool Visible(HWND page, int id)
{
    HWND h = GetDlgItem(page, id);
    return h && IsWindowVisible(h);
}

bool Enabled(HWND page, int id)
{
    HWND h = GetDlgItem(page, id);
    return h && IsWindowEnabled(h);
}

// The option row of a combo box item.
const OPTIONITEM *Row(HWND page, int id, int item)
{
    LRESULT data = SendDlgItemMessageW(page, id, CB_GETITEMDATA, (WPARAM)item, 0);
    return data == CB_ERR ? nullptr : (const OPTIONITEM *)data;
}

LONG SelectedId(HWND page, int id)
{
    LRESULT sel = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
    const OPTIONITEM *r = sel < 0 ? nullptr : Row(page, id, (int)sel);
    return r ? r->nId : -1;
}

// The constraint marks of a combo's rows by keyword.
std::map<std::string, LONG> Marks(HWND page, int id)
{
    std::map<std::string, LONG> m;
    int n = (int)SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++)
        if (const OPTIONITEM *r = Row(page, id, i))
            m[std::string(r->szKeyword, strnlen(r->szKeyword, sizeof r->szKeyword))] = r->nUnavailable;
    return m;
}

void Click(HWND page, int id)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, id)));
    PdTestPump();
}

void TypeInto(HWND page, int id, const char16_t *text)
{
    HWND h = GetDlgItem(page, id);
    ASSERT_TRUE(PdTestClickControl(h));
    SendMessageW(h, EM_SETSEL, 0, -1);
    ASSERT_TRUE(PdTestType((LPCWSTR)text));
    PdTestPump();
}

std::string Slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The settings the sheet gives back when nothing is changed.
std::vector<BYTE> UntouchedSettings()
{
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); });
    EXPECT_EQ(r.rc, IDOK);
    return r.devmode;
}

std::vector<BYTE> WithChecksum(std::vector<BYTE> dm)
{
    SetOEMDevChecksum(&((OEMDEVMODE *)dm.data())->oem);
    return dm;
}

// The offsets of the bytes two private settings records differ in, the
// checksum and the printer handle of the running sheet left out.
std::vector<size_t> Differences(const std::vector<BYTE> &a, const std::vector<BYTE> &b)
{
    std::vector<size_t> out;
    const size_t oem = offsetof(OEMDEVMODE, oem);
    const size_t sum = oem + offsetof(OEMDEV, dwCheckSum);
    const size_t handle = oem + offsetof(OEMDEV, hPrinter);
    for (size_t i = oem; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i] && (i < sum || i >= sum + sizeof(DWORD)) && (i < handle || i >= handle + sizeof(HANDLE)) &&
            !prefsheet::IsPresetSelection(i - oem))
            out.push_back(i - oem);
    return out;
}

class FinishPage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override { PdSpoolReset(); }
};

// A model with every finishing feature: the sample description with the
// capabilities the sample leaves out and the punch kit installed, compiled into a folder of its own
// beside links to the built modules.
class FinishAllFeatures : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = modelvariant::Install("finish-all-features", [](std::string &line, std::ostream &after) {
            // The punch kit is installed.
            if (line.rfind("*DisOpPunchKit", 0) == 0)
                line = line.substr(1);
            else if (line.rfind("EnaOpPunchKit", 0) == 0)
                line = "*" + line;
            if (line == "[FeatureSetting] : pairs")
                after << "CenterErase = Enable\nTrim = Enable\nDivideOutput = Enable\nPileMode = Enable\n"
                         "Tandem = Enable\nPerfectBinding = Enable\nTABImageShift = Enable\n";
        });
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override
    {
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
    std::filesystem::path dir_;
};

// ---- the sample printer ------------------------------------------------------

TEST_F(FinishPage, TheSampleShowsItsFinisherAndHidesWhatItLacks)
{
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, kTitle);
        ASSERT_NE(page, nullptr);
        // Showing the page changes nothing.
        EXPECT_EQ(PdTestSheetGetChangedCount(), 0u);
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/finish-sample.png"));
        EXPECT_TRUE(panepicture::PaneShowsAPicture(PAGES_PICTURE_DIR "/finish-sample.png", sheet, page));
        EXPECT_TRUE(panepicture::IconPanelShowsIcons(PAGES_PICTURE_DIR "/finish-sample.png", sheet, page));
        for (int id : {IDC_STAPLE, IDC_STAPLE_POS, IDC_STAPLE_ICON, IDC_PUNCH, IDC_HOLEPUNCH, IDC_FOLD, IDC_FOLDING, IDC_CENTER_STAPLE, IDC_FINISH_TRAY, IDC_OUTPUTTRAY, IDC_FINISH_TRAY_MODE, IDC_OUTPUTORDER, IDC_PAPER_ARRANGEMENT_LABEL, IDC_PAPER_ARRANGEMENT})
            EXPECT_TRUE(Visible(page, id)) << id;
        for (int id : {IDC_CENTER_ERASE, IDC_TRIM, IDC_DIVISION_FINISH, IDC_DIVISION_CREDIT, IDC_DIVISION_CREDIT_EDIT, IDC_DIVISION_CREDIT_SPIN, IDC_DIVISION_CREDIT_RANGE, IDC_UPPER_LOAD_PERMISSION, IDC_TANDEM_MODE, IDC_PERFECT_BINDING, IDC_PERFECT_BINDING_SETTING, IDC_TAB_IMAGE_SHIFT, IDC_TAB_IMAGESHIFT_SETTING})
            EXPECT_FALSE(Visible(page, id)) << id;
        // Each list holds its rows; a position is chosen only while its
        // feature is on.
        EXPECT_EQ(SendDlgItemMessageW(page, IDC_STAPLE_POS, CB_GETCOUNT, 0, 0), 6);
        EXPECT_EQ(SendDlgItemMessageW(page, IDC_HOLEPUNCH, CB_GETCOUNT, 0, 0), 7);
        EXPECT_EQ(SendDlgItemMessageW(page, IDC_FOLDING, CB_GETCOUNT, 0, 0), 4);
        EXPECT_EQ(SendDlgItemMessageW(page, IDC_OUTPUTTRAY, CB_GETCOUNT, 0, 0), 3);
        EXPECT_FALSE(Enabled(page, IDC_STAPLE_POS));
        Click(page, IDC_STAPLE);
        EXPECT_TRUE(Enabled(page, IDC_STAPLE_POS));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

TEST_F(FinishPage, CancelLeavesTheSettingsAndOkWritesOnlyWhatChanged)
{
    const std::vector<BYTE> before = UntouchedSettings();
    const std::vector<BYTE> kept = before;
    auto choose = [](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, kTitle);
        ASSERT_NE(page, nullptr);
        Click(page, IDC_STAPLE);
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_STAPLE_POS), (LPCWSTR)u"1 Staple (Top Left)"));
        PdTestPump();
        Click(page, IDC_FOLD);
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_OUTPUTTRAY), (LPCWSTR)u"Finisher Tray 2"));
        PdTestPump();
    };
    prefsheet::Result cancelled = prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            choose(sheet);
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        &before);
    EXPECT_EQ(cancelled.rc, IDCANCEL);
    // Cancel hands nothing back and leaves the caller's settings as they were.
    EXPECT_EQ(before, kept);
    EXPECT_TRUE(std::all_of(cancelled.devmode.begin(), cancelled.devmode.end(), [](BYTE b) { return b == 0; }) ||
                Differences(before, cancelled.devmode).empty());

    prefsheet::Result ok = prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            choose(sheet);
            PdTestSheetPressButton(sheet, IDOK);
        },
        &before);
    ASSERT_EQ(ok.rc, IDOK);
    const OEMDEV &o = Oem(ok.devmode);
    EXPECT_EQ(o.bStaple, 1);
    EXPECT_EQ(o.nStapleMode, 3);
    EXPECT_EQ(o.bFolding, 1);
    EXPECT_EQ(o.nOutBin, 259);
    // 257 -> 259 changes the tray's low byte only.
    std::vector<size_t> expected = {offsetof(OEMDEV, bStaple), offsetof(OEMDEV, nStapleMode),
                                    offsetof(OEMDEV, bFolding), offsetof(OEMDEV, nOutBin)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Differences(before, ok.devmode), expected);
}

// A unit the printer lacks takes no tick: without the punch kit (the sample
// as it ships) and without the finisher (set Not Installed on the Configure
// page), the box of what the unit does and its list are greyed, the stop
// icon beside them says which unit is missing, a tick stored before (a
// document's settings) is cleared as the page shows, and the job prints
// the box as the page shows it: off.  The other unit's box still takes its
// tick and opens its list.
TEST_F(FinishPage, AUnitThePrinterLacksTakesNoTickAndSaysWhy)
{
    struct Row {
        const char *unit;
        const char16_t *option;  // the Configure page's line to set Not Installed; null: as shipped
        int box, list, icon;
        const char16_t *reason;
        const char *word;
        int otherBox, otherList;
        const char16_t *otherOption;  // the other unit's line to set Installed first; null: as shipped
    } const rows[] = {
        {"punch kit", nullptr, IDC_PUNCH, IDC_HOLEPUNCH, IDC_HOLEPUNCH_ICON, u"The punch kit is not installed.",
         "PUNCH", IDC_STAPLE, IDC_STAPLE_POS, nullptr},
        // Fold is the finisher's too: the punch kit is the other unit here.
        {"finisher", u"Finisher", IDC_STAPLE, IDC_STAPLE_POS, IDC_STAPLE_ICON, u"The finisher is not installed.",
         "STAPLE", IDC_PUNCH, IDC_HOLEPUNCH, u"Punch Kit"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.unit);
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        if (row.option) {
            ASSERT_TRUE(stopicons::SetInstalled(row.option, u"Not Installed"));
        }
        if (row.otherOption) {
            ASSERT_TRUE(stopicons::SetInstalled(row.otherOption, u"Installed"));
        }
        // A document stapled and punched at the top left.
        std::vector<BYTE> in = UntouchedSettings();
        OEMDEV &o = ((OEMDEVMODE *)in.data())->oem;
        o.bStaple = 1;
        o.nStapleMode = 3;
        o.bPunch = 1;
        o.nPunchNum = 4;
        in = WithChecksum(in);
        bool boxTicked = true, boxUsable = true, listUsable = true, otherOpens = false;
        std::u16string tip;
        prefsheet::Result r = prefsheet::OpenPrintingPreferences(
            [&](HWND sheet) {
                HWND page = prefsheet::ShowPage(sheet, kTitle);
                ASSERT_NE(page, nullptr);
                boxTicked = IsDlgButtonChecked(page, row.box) == BST_CHECKED;
                PdTestClickControl(GetDlgItem(page, row.box));
                PdTestPump();
                boxTicked = boxTicked || IsDlgButtonChecked(page, row.box) == BST_CHECKED;
                boxUsable = Enabled(page, row.box);
                listUsable = Enabled(page, row.list);
                tip = stopicons::IconTip(page, row.icon);
                if (IsDlgButtonChecked(page, row.otherBox) != BST_CHECKED)
                    Click(page, row.otherBox);
                otherOpens = Enabled(page, row.otherList);
                EXPECT_TRUE(PdTestCaptureWindow(sheet, (std::string(PAGES_PICTURE_DIR "/finish-without-") +
                                                        (row.option ? "finisher" : "punch-kit") + ".png")
                                                           .c_str()));
                PdTestSheetPressButton(sheet, IDOK);
            },
            &in);
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_FALSE(boxTicked) << "the box shows a tick the printer cannot carry out";
        EXPECT_FALSE(boxUsable) << "the box takes a tick";
        EXPECT_FALSE(listUsable);
        EXPECT_NE(tip.find(row.reason), std::u16string::npos) << "the icon beside the box says: " << Narrow(tip);
        EXPECT_TRUE(otherOpens) << "the other unit's box";
        EXPECT_EQ(row.box == IDC_PUNCH ? Oem(r.devmode).bPunch : Oem(r.devmode).bStaple, 0);
        std::string err;
        const std::string job = prefsheet::PrintJob(
            r.devmode, u"finishing",
            [](HDC hdc) {
                StartPage(hdc);
                TextOutW(hdc, 400, 500, (LPCWSTR)u"page", 4);
                EndPage(hdc);
            },
            &err);
        ASSERT_EQ(err, "");
        EXPECT_NE(job.find(std::string("@PJL SET ") + row.word + "=OFF\r\n"), std::string::npos)
            << "the job prints the box as the page shows it";
    }
}

// A stored choice that names no row of its list does not hold the user on
// the page: leaving it takes the default row.
TEST_F(FinishPage, AChoiceThatNamesNoRowTakesTheDefaultWhenThePageIsLeft)
{
    std::vector<BYTE> in = UntouchedSettings();
    ((OEMDEVMODE *)in.data())->oem.nOutputMode = 99;
    in = WithChecksum(in);
    HWND left = nullptr;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, kTitle);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(SelectedId(page, IDC_OUTPUTORDER), -1);
            left = prefsheet::ShowPage(sheet, u"Other");
            PdTestSheetPressButton(sheet, IDOK);
        },
        &in);
    EXPECT_NE(left, nullptr);
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Oem(r.devmode).nOutputMode, 0);
}

// Through the tools: printprefs chooses a staple position and saves the
// settings, printhost prints a job with them.
TEST_F(FinishPage, AStapleChosenHereReachesTheJob)
{
    const std::string dir = (proctemp::Dir() / "finish-e2e").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string cmd = std::string("'") + PRINTPREFS_PATH + "' --state :memory: --driver-dir '" + PD_BIN_DIR +
                      "' -e 'page \"Finishing\"; check 1026; select 1047 \"1 Staple (Top Left)\"' -o '" +
                      dir + "/prefs.dm' --png-dir '" + dir + "' >/dev/null 2>'" + dir + "/prefs.err'";
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << Slurp(dir + "/prefs.err");
    std::ofstream(dir + "/one.page") << "page\n";
    cmd = std::string("'") + PRINTHOST_PATH + "' -q --driver-dir '" + PD_BIN_DIR + "' -o '" + dir +
          "/job.prn' --devmode '" + dir + "/prefs.dm' '" + dir + "/one.page' 2>'" + dir + "/job.err'";
    st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << Slurp(dir + "/job.err");
    const std::string job = Slurp(dir + "/job.prn");
    EXPECT_NE(job.find("@PJL SET STAPLE=LEFT1POINT\r\n"), std::string::npos);
    EXPECT_EQ(job.find("@PJL SET STAPLE=OFF"), std::string::npos);
}

// ---- a model with every finishing feature -------------------------------------

TEST_F(FinishAllFeatures, EveryGroupIsShownAndWorked)
{
    int dialogs = 0;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, kTitle);
        ASSERT_NE(page, nullptr);
        for (int id : {IDC_STAPLE, IDC_STAPLE_POS, IDC_PUNCH, IDC_HOLEPUNCH, IDC_FOLD, IDC_FOLDING, IDC_CENTER_STAPLE, IDC_CENTER_ERASE, IDC_TRIM, IDC_DIVISION_FINISH, IDC_DIVISION_CREDIT, IDC_DIVISION_CREDIT_EDIT, IDC_DIVISION_CREDIT_SPIN, IDC_DIVISION_CREDIT_RANGE, IDC_FINISH_TRAY,
                       IDC_OUTPUTTRAY, IDC_FINISH_TRAY_MODE, IDC_OUTPUTORDER, IDC_PAPER_ARRANGEMENT_LABEL, IDC_PAPER_ARRANGEMENT, IDC_UPPER_LOAD_PERMISSION, IDC_TANDEM_MODE, IDC_PERFECT_BINDING, IDC_PERFECT_BINDING_SETTING, IDC_TAB_IMAGE_SHIFT, IDC_TAB_IMAGESHIFT_SETTING})
            EXPECT_TRUE(Visible(page, id)) << id;
        EXPECT_EQ(Text(GetDlgItem(page, IDC_DIVISION_CREDIT_RANGE)), u"[1...9999]");
        // The setting buttons wait for their switches.
        EXPECT_FALSE(Enabled(page, IDC_PERFECT_BINDING_SETTING));
        EXPECT_FALSE(Enabled(page, IDC_TAB_IMAGESHIFT_SETTING));

        PdTestSheetLogReset();
        Click(page, IDC_PERFECT_BINDING);
        EXPECT_TRUE(Enabled(page, IDC_PERFECT_BINDING_SETTING));
        EXPECT_EQ(PdTestSheetGetChangedCount(), 1u);
        auto pressOk = [](HWND dlg, void *n) {
            ++*(int *)n;
            PostMessageW(dlg, WM_COMMAND, IDOK, 0);
        };
        PdTestOnNextDialog(pressOk, &dialogs);
        Click(page, IDC_PERFECT_BINDING_SETTING);
        Click(page, IDC_TAB_IMAGE_SHIFT);
        PdTestOnNextDialog(pressOk, &dialogs);
        Click(page, IDC_TAB_IMAGESHIFT_SETTING);
        Click(page, IDC_TRIM);
        Click(page, IDC_UPPER_LOAD_PERMISSION);
        Click(page, IDC_TANDEM_MODE);
        Click(page, IDC_CENTER_ERASE);
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/finish-all.png"));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(dialogs, 2);
    const OEMDEV &o = Oem(r.devmode);
    EXPECT_EQ(o.bPerfectBinding, 1);
    EXPECT_EQ(o.bTabImageShift, 1);
    EXPECT_EQ(o.bTrim, 1);
    EXPECT_EQ(o.bPileMode, 1);
    EXPECT_EQ(o.bTandem, 1);
    EXPECT_EQ(o.bCenterErase, 1);
}

// With a right binding, a left-hand punch moves to its right-hand variant
// when the page is shown and the sheet is told; the staple and punch
// positions that do not suit the edge are marked.
TEST_F(FinishAllFeatures, ShowingThePageMovesPositionsToTheBindingEdge)
{
    std::vector<BYTE> in = UntouchedSettings();
    OEMDEV &o = ((OEMDEVMODE *)in.data())->oem;
    o.nBinding = OEMDEV_BIND_RIGHT;
    o.bStaple = 0;
    o.nStapleMode = 3; // one staple top left
    o.bPunch = 1;
    o.nPunchNum = 4; // two holes left
    in = WithChecksum(in);
    PdTestSheetLogReset();
    std::map<std::string, LONG> staples, punches;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, kTitle);
            ASSERT_NE(page, nullptr);
            EXPECT_GE(PdTestSheetGetChangedCount(), 1u);
            EXPECT_EQ(SelectedId(page, IDC_STAPLE_POS), 4);
            EXPECT_EQ(SelectedId(page, IDC_HOLEPUNCH), 5);
            EXPECT_TRUE(Enabled(page, IDC_HOLEPUNCH));
            staples = Marks(page, IDC_STAPLE_POS);
            punches = Marks(page, IDC_HOLEPUNCH);
            EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/finish-right-binding.png"));
            PdTestSheetPressButton(sheet, IDOK);
        },
        &in);
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Oem(r.devmode).nStapleMode, 4);
    EXPECT_EQ(Oem(r.devmode).nPunchNum, 5);
    EXPECT_EQ(Oem(r.devmode).nBinding, OEMDEV_BIND_RIGHT);
    const std::map<std::string, LONG> wantStaples = {{"StapleOFF", 0},        {"OneStapleLeftTop", 1},
                                                     {"OneStapleRightTop", 0}, {"TwoStaplesLeft", 1},
                                                     {"TwoStaplesRight", 0},   {"TwoStaplesTop", 1}};
    const std::map<std::string, LONG> wantPunches = {{"HolePunchOFF", 0},  {"TwoHolesLeft", 1},  {"TwoHolesRight", 0},
                                                     {"TwoHolesTop", 1},   {"FourHolesLeft", 1}, {"FourHolesRight", 0},
                                                     {"FourHolesTop", 1}};
    EXPECT_EQ(staples, wantStaples);
    EXPECT_EQ(punches, wantPunches);
}

// Default puts every finishing setting of the page back, the ones without
// a settings key too, and tells the sheet.
TEST_F(FinishAllFeatures, DefaultPutsTheFinishingSettingsBack)
{
    const std::vector<BYTE> before = UntouchedSettings();
    DWORD changes = 0;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, kTitle);
            ASSERT_NE(page, nullptr);
            for (int id : {IDC_STAPLE, IDC_TRIM, IDC_DIVISION_FINISH, IDC_UPPER_LOAD_PERMISSION, IDC_TANDEM_MODE, IDC_PERFECT_BINDING, IDC_TAB_IMAGE_SHIFT})
                Click(page, id);
            TypeInto(page, IDC_DIVISION_CREDIT_EDIT, u"12");
            PdTestSheetLogReset();
            Click(page, IDC_DEFAULT);
            changes = PdTestSheetGetChangedCount();
            for (int id : {IDC_STAPLE, IDC_TRIM, IDC_DIVISION_FINISH, IDC_UPPER_LOAD_PERMISSION, IDC_TANDEM_MODE, IDC_PERFECT_BINDING, IDC_TAB_IMAGE_SHIFT})
                EXPECT_EQ(IsDlgButtonChecked(page, id), (UINT)BST_UNCHECKED) << id;
            EXPECT_EQ(Text(GetDlgItem(page, IDC_DIVISION_CREDIT_EDIT)), u"1");
            EXPECT_FALSE(Enabled(page, IDC_PERFECT_BINDING_SETTING));
            PdTestSheetPressButton(sheet, IDOK);
        },
        &before);
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_GE(changes, 1u);
    EXPECT_EQ(Differences(before, r.devmode), std::vector<size_t>());
}

// The number of sets per division: out of range it keeps the user on the
// page with the range, clearing the division brings the default back, and
// the spin stops at the maximum.
TEST_F(FinishAllFeatures, TheDivisionNumberIsCheckedWhenThePageIsLeft)
{
    HWND stayed = nullptr, focus = nullptr;
    std::u16string afterClear, afterSpin;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, kTitle);
        ASSERT_NE(page, nullptr);
        Click(page, IDC_DIVISION_FINISH);
        ASSERT_TRUE(Enabled(page, IDC_DIVISION_CREDIT_EDIT));
        TypeInto(page, IDC_DIVISION_CREDIT_EDIT, u"0");
        PdMessageBoxReset();
        prefsheet::ShowPage(sheet, u"Other");
        stayed = prefsheet::CurrentPage(sheet);
        focus = GetFocus();
        EXPECT_EQ(stayed, page);
        EXPECT_EQ(focus, GetDlgItem(page, IDC_DIVISION_CREDIT_EDIT));
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        PDMESSAGEBOXLOG box = {};
        ASSERT_TRUE(PdGetMessageBox(0, &box));
        const std::u16string text = (const char16_t *)box.pText;
        EXPECT_NE(text.find(u"1"), std::u16string::npos);
        EXPECT_NE(text.find(u"9999"), std::u16string::npos);
        EXPECT_TRUE(box.uType & MB_ICONWARNING);

        // Clearing the division puts the default number back.
        Click(page, IDC_DIVISION_FINISH);
        afterClear = Text(GetDlgItem(page, IDC_DIVISION_CREDIT_EDIT));
        EXPECT_NE(prefsheet::ShowPage(sheet, u"Other"), page);
        page = prefsheet::ShowPage(sheet, kTitle);

        Click(page, IDC_DIVISION_FINISH);
        TypeInto(page, IDC_DIVISION_CREDIT_EDIT, u"9999");
        HWND spin = GetDlgItem(page, IDC_DIVISION_CREDIT_SPIN);
        RECT rc;
        GetClientRect(spin, &rc);
        PdTestClick(spin, rc.right / 2, 1);
        PdTestPump();
        afterSpin = Text(GetDlgItem(page, IDC_DIVISION_CREDIT_EDIT));
        PdTestSheetPressButton(sheet, IDOK);
    });
    EXPECT_EQ(afterClear, u"1");
    EXPECT_EQ(afterSpin, u"9999");
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Oem(r.devmode).bPageLoop, 1);
    EXPECT_EQ(Oem(r.devmode).nPageLoopNum, 9999);
}

}  // namespace finish_test
