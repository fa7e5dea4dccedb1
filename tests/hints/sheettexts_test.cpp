// What a person reads on the sample printer's own printing preferences,
// opened through the spooler with the build's modules: the hint a page
// shows after a refused or declined change, the hint of a long custom
// paper, the Overlay page's hint beside a box that cannot be ticked and the
// tip that names a check box of the Binding Margin dialog.
#include "prefsheet.h"
#include "layoutcheck.h"
#include "modelcatalogue.h"
#include "res/pdresid.h"
#include "pdplat/testapi_comdlg.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_user.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::string Narrow(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? (char)c : '?';
    return out;
}

void Click(HWND w, int id)
{
    PdTestClickControl(GetDlgItem(w, id));
    PdTestPump();
}

void Pick(HWND w, int id, const char16_t *text)
{
    ASSERT_TRUE(PdTestPickComboText(GetDlgItem(w, id), (LPCWSTR)text)) << id << " " << Narrow(text);
    PdTestPump();
}

void Retype(HWND w, int id, const char16_t *text)
{
    PdTestClickControl(GetDlgItem(w, id));
    PdTestKey(VK_END, 0);
    for (int i = 0; i < 12; i++)
        PdTestKey(VK_BACK, 0);
    PdTestType((LPCWSTR)text);
    PdTestPump();
}

std::u16string TextOf(HWND w, int id)
{
    WCHAR t[1024] = {};
    GetDlgItemTextW(w, id, t, 1024);
    return (const char16_t *)t;
}

// The row a combo box shows.
std::u16string Shows(HWND w, int id)
{
    HWND cb = GetDlgItem(w, id);
    const LRESULT sel = SendMessageW(cb, CB_GETCURSEL, 0, 0);
    WCHAR t[256] = {};
    if (sel >= 0)
        SendMessageW(cb, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)t);
    return (const char16_t *)t;
}

// The hint a page or dialog shows (empty while its hint area is put away).
std::u16string Hint(HWND w)
{
    HWND h = GetDlgItem(w, IDC_HINTTEXT);
    RECT rc = {};
    if (!h || !IsWindowVisible(h) || !GetWindowRect(h, &rc) || rc.right <= rc.left || rc.bottom <= rc.top)
        return u"";
    return TextOf(w, IDC_HINTTEXT);
}

// Runs the script in the dialog a click on the button (or a row picked)
// opens; whether one opened.
bool Into(const std::function<void()> &open, const std::function<void(HWND)> &script)
{
    static const std::function<void(HWND)> *s_script;
    static bool s_ran;
    s_script = &script;
    s_ran = false;
    PdTestOnNextDialog(
        [](HWND dlg, void *) {
            s_ran = true;
            (*s_script)(dlg);
        },
        nullptr);
    open();
    PdTestPump();
    if (!s_ran)
        PdTestDialogReset();
    return s_ran;
}

const OEMDEV &Oem(const std::vector<BYTE> &dm)
{
    return ((const OEMDEVMODE *)dm.data())->oem;
}

// The window as a person sees it, kept as a picture and measured: every
// text whole, its hint among them, nothing on another control.
void Capture(HWND w, const std::string &name)
{
    EXPECT_TRUE(PdTestCaptureWindow(w, (std::string(HINTS_PICTURE_DIR) + "/" + name + ".png").c_str()));
    layoutcheck::Counts counts;
    for (const std::string &f : layoutcheck::Check(w, name, true, nullptr, &counts))
        ADD_FAILURE() << f;
}

class SheetTexts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override
    {
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
};

// ---- a refused or declined change ----------------------------------------------------

// A choice the rules refuse, or whose question is answered No, on the real
// pages: the settings stay as they were (the fields named, and every other
// one), the list shows its old row, the page's hint is the one of the
// settings that stand (not the refused value's) and the sheet is not told
// of a change.
TEST_F(SheetTexts, ARefusedOrDeclinedChangeKeepsTheSettingsAndTheirHint)
{
    const char16_t *kBookletHint = u"A booklet prints two pages on each side of a sheet.";
    const char16_t *kTrayHint = u"Custom size papers are fed from the bypass tray.";
    auto customSize = [](HWND basic) {
        Into([&] { Pick(basic, IDC_PAPERSIZE, u"Custom Size"); },
             [](HWND dlg) {
                 Click(dlg, IDC_MM);
                 Retype(dlg, IDC_WIDTH, u"200");
                 Retype(dlg, IDC_LENGTH, u"300");
                 Click(dlg, IDOK);
             });
    };
    const struct Row {
        const char *name;
        const char *model;  // null: the sample
        const char16_t *page;
        std::function<void(HWND sheet)> before;
        int ctrl;
        const char16_t *choice;
        int answer;  // to the question; 0: a refusal
        const char16_t *caption;
        std::function<void(const OEMDEV &)> fields;
        const char16_t *refusedHint;  // a hint only the refused value has, or null
        const char16_t *keptHint;     // a hint the settings that stand have, or null
    } rows[] = {
        {"Layout, Booklet over 4 in 1, answered No", nullptr, u"Layout",
         [](HWND sheet) {
             HWND layout = prefsheet::ShowPage(sheet, u"Layout");
             Click(layout, IDC_PAGES_PER_SHEET_N);
             Pick(layout, IDC_NUP, u"4 in 1");
         },
         IDC_DUPLEX, u"Booklet", IDNO, u"Settings Changed",
         [](const OEMDEV &o) {
             EXPECT_EQ(o.nDuplex, 1);
             EXPECT_EQ(o.bNup, 1);
             EXPECT_EQ(o.nNup, 2);
         },
         kBookletHint, nullptr},
        {"Layout, a poster under a manual zoom", nullptr, u"Layout",
         [](HWND sheet) {
             Click(prefsheet::ShowPage(sheet, u"Basic"), IDC_MANUAL);
             HWND layout = prefsheet::ShowPage(sheet, u"Layout");
             Click(layout, IDC_PAGES_PER_SHEET_N);
             Pick(layout, IDC_NUP, u"4 in 1");
         },
         IDC_NUP, u"Poster 2 x 2", 0, u"Conflict",
         [](const OEMDEV &o) {
             EXPECT_EQ(o.bNup, 1);
             EXPECT_EQ(o.nNup, 2);
             EXPECT_EQ(o.bScaleAuto, 0);
         },
         nullptr, nullptr},
        {"Basic, Tray 4 not installed", "no optional trays", u"Basic", [](HWND) {}, IDC_DEFAULTSOURCE, u"Tray 4", 0,
         u"Conflict", [](const OEMDEV &o) { EXPECT_EQ(o.nDefaultSource, 7); }, nullptr, nullptr},
        {"Basic, Tray 4 not installed, a custom paper fed from Tray 1", "no optional trays", u"Basic",
         [&](HWND sheet) {
             HWND basic = prefsheet::ShowPage(sheet, u"Basic");
             customSize(basic);
             Pick(basic, IDC_DEFAULTSOURCE, u"Tray 1");
         },
         IDC_DEFAULTSOURCE, u"Tray 4", 0, u"Conflict", [](const OEMDEV &o) { EXPECT_EQ(o.nDefaultSource, 257); },
         nullptr, kTrayHint},
        {"Finishing, 2 Staples (Right) under the left binding edge", nullptr, u"Finishing",
         [](HWND sheet) {
             Pick(prefsheet::ShowPage(sheet, u"Layout"), IDC_BINDING, u"Left Binding");
             HWND fin = prefsheet::ShowPage(sheet, u"Finishing");
             Click(fin, IDC_STAPLE);
             Pick(fin, IDC_STAPLE_POS, u"1 Staple (Top Left)");
         },
         IDC_STAPLE_POS, u"2 Staples (Right)", 0, u"Conflict", [](const OEMDEV &o) { EXPECT_EQ(o.nStapleMode, 3); },
         nullptr, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.model) {
            ASSERT_FALSE(modelcatalogue::Install(modelcatalogue::Named(row.model)).empty());
        } else {
            ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        }
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
        // The settings before the choice, left with OK.
        const prefsheet::Result ref = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            row.before(sheet);
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(ref.rc, IDOK);

        PdMessageBoxReset();
        if (row.answer)
            PdQueueMessageBoxAnswer(row.answer);
        std::u16string hintBefore, hintAfter, shownBefore, shownAfter;
        DWORD told = 0;
        const prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            row.before(sheet);
            HWND page = prefsheet::ShowPage(sheet, row.page);
            ASSERT_NE(page, nullptr);
            hintBefore = Hint(page);
            shownBefore = Shows(page, row.ctrl);
            PdTestSheetLogReset();
            PdTestPickComboText(GetDlgItem(page, row.ctrl), (LPCWSTR)row.choice);
            PdTestPump();
            hintAfter = Hint(page);
            shownAfter = Shows(page, row.ctrl);
            told = PdTestSheetGetChangedCount();
            Capture(page, std::string("refused-") + std::to_string(&row - rows));
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        ASSERT_EQ(PdGetMessageBoxCount(), 1u) << "one box for the choice";
        PDMESSAGEBOXLOG box = {};
        ASSERT_TRUE(PdGetMessageBox(0, &box));
        EXPECT_EQ(std::u16string((const char16_t *)box.pCaption), row.caption);
        EXPECT_EQ(shownAfter, shownBefore) << "the list shows " << Narrow(shownAfter);
        EXPECT_EQ(Narrow(hintAfter), Narrow(hintBefore)) << "the hint of the settings that stand";
        if (row.refusedHint) {
            EXPECT_EQ(hintAfter.find(row.refusedHint), std::u16string::npos) << Narrow(hintAfter);
        }
        if (row.keptHint) {
            EXPECT_NE(hintAfter.find(row.keptHint), std::u16string::npos) << Narrow(hintAfter);
        }
        EXPECT_EQ(told, 0u) << "the sheet was told of a change";
        const std::set<std::string> changed = prefsheet::ChangedDevModeParts(ref.devmode, r.devmode, {});
        EXPECT_TRUE(changed.empty()) << ::testing::PrintToString(changed);
        row.fields(Oem(r.devmode));
    }
}

// ---- a long custom paper -------------------------------------------------------------

// A custom size longer than 420 mm typed in the Custom Size dialog: the
// Basic page, where the paper is chosen, says that it feeds from the bypass
// tray only; a shorter one does not.
TEST_F(SheetTexts, ALongCustomPaperTypedInCustomSizeShowsItsHintOnBasic)
{
    const char16_t *kLong = u"Papers longer than 420 mm feed from the bypass tray only.";
    for (const auto &[length, shown] : {std::make_pair(u"300", false), std::make_pair(u"430", true)}) {
        SCOPED_TRACE(Narrow(length));
        std::u16string hint, dialogHint;
        bool opened = false;
        const prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            HWND basic = prefsheet::ShowPage(sheet, u"Basic");
            ASSERT_NE(basic, nullptr);
            opened = Into([&] { Pick(basic, IDC_PAPERSIZE, u"Custom Size"); },
                          [&](HWND dlg) {
                              Click(dlg, IDC_MM);
                              Retype(dlg, IDC_WIDTH, u"200");
                              Retype(dlg, IDC_LENGTH, length);
                              Capture(dlg, std::string("custom-size-") + Narrow(length));
                              Click(dlg, IDOK);
                          });
            hint = Hint(basic);
            Capture(basic, std::string("basic-custom-") + Narrow(length));
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_TRUE(opened);
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_EQ(Oem(r.devmode).sizInUserDefPaperMM.cy, std::stoi(Narrow(length)) * 10);
        EXPECT_EQ(hint.find(kLong) != std::u16string::npos, shown) << Narrow(hint);
        EXPECT_NE(hint.find(u"Load the custom size paper in the bypass tray."), std::u16string::npos)
            << Narrow(hint);
    }
}

// ---- the Overlay page ------------------------------------------------------------------

// The Overlay page's hint speaks of the Overlay box as it stands: with no
// form registered it says how to make one, with Create... ticked what the
// print does, and once a form is registered (made by a print with Create...
// ticked) how the box prints it.
TEST_F(SheetTexts, TheOverlayHintSpeaksOfTheBoxAsItStands)
{
    const char16_t *kNoForm = u"No overlay form is registered yet: tick Create... and print a document to make one.";
    const char16_t *kCreate =
        u"While Create... is ticked, the document is kept as an overlay form instead of being printed.";
    const char16_t *kTicked = u"When Overlay is ticked, the overlay form chosen in its list is printed with the document.";
    const prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Watermark/Overlay");
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_OVERLAY)));
        EXPECT_EQ(Narrow(Hint(page)), Narrow(kNoForm));
        Capture(page, "overlay-no-form");
        Click(page, IDC_CREATE_NEW_OVERLAY);
        EXPECT_EQ(Narrow(Hint(page)), Narrow(kCreate));
        Capture(page, "overlay-create");
        Click(page, IDC_CREATE_NEW_OVERLAY);
        EXPECT_EQ(Narrow(Hint(page)), Narrow(kNoForm));
        Click(page, IDC_CREATE_NEW_OVERLAY);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    // A document printed with Create... ticked makes the form.
    CreateDirectoryW((LPCWSTR)u"C:\\SheetTexts", nullptr);
    PdTestQueueFileDialogAnswer((LPCWSTR)u"C:\\SheetTexts\\Form.ZFO");
    std::string err;
    prefsheet::PrintJob(r.devmode, u"form", [](HDC hdc) {
        StartPage(hdc);
        TextOutW(hdc, 400, 500, (LPCWSTR)u"form", 4);
        EndPage(hdc);
    }, &err);
    PdTestFileDialogReset();
    ASSERT_TRUE(err.empty()) << err;
    prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Watermark/Overlay");
        ASSERT_NE(page, nullptr);
        if (IsDlgButtonChecked(page, IDC_CREATE_NEW_OVERLAY) == BST_CHECKED)
            Click(page, IDC_CREATE_NEW_OVERLAY);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_OVERLAY)));
        EXPECT_EQ(Narrow(Hint(page)), Narrow(kTicked));
        Capture(page, "overlay-form");
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
}

// ---- the Binding Margin dialog --------------------------------------------------------

// The back side's stop icon names the check box that makes the back side
// take the front's values as the dialog labels it.
TEST_F(SheetTexts, TheBindingMarginTipNamesTheCheckBoxAsItIsLabelled)
{
    std::u16string label, tip;
    prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND layout = prefsheet::ShowPage(sheet, u"Layout");
        ASSERT_NE(layout, nullptr);
        Pick(layout, IDC_DUPLEX, u"2-sided");
        Click(layout, IDC_BINDING_MARGIN);
        EXPECT_TRUE(Into([&] { Click(layout, IDC_MARGIN_SETTING); },
                         [&](HWND dlg) {
                             if (IsDlgButtonChecked(dlg, IDC_SAME_AS_FRONT_SIDE) != BST_CHECKED)
                                 Click(dlg, IDC_SAME_AS_FRONT_SIDE);
                             label = TextOf(dlg, IDC_SAME_AS_FRONT_SIDE);
                             HWND icon = GetDlgItem(dlg, IDC_STOP_INFO_ICON);
                             PdTestMouseMove(icon, 4, 4);
                             PdTestAdvanceClock(20);
                             PdTestPump();
                             if (HWND t = prefsheet::VisibleTip()) {
                                 WCHAR text[1024] = {};
                                 TOOLINFOW ti = {};
                                 ti.cbSize = sizeof ti;
                                 ti.lpszText = text;
                                 if (SendMessageW(t, TTM_GETCURRENTTOOLW, 0, (LPARAM)&ti))
                                     tip = (const char16_t *)text;
                             }
                             Capture(dlg, "binding-margin");
                             Click(dlg, IDCANCEL);
                         }));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    std::u16string shown;
    for (char16_t c : label)
        if (c != u'&')
            shown += c;
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(tip.find(u"(" + shown + u")"), std::u16string::npos) << Narrow(tip) << " / " << Narrow(shown);
}

}  // namespace
