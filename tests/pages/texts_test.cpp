// The texts a person reads on the sample printer's sheets, each read where
// it shows and when: the message box a choice brings, the hint under a page
// or dialog, the tip of a stop icon and of a cell of the settings icon
// panel.  Each must say what happens there, or what to do, in the words
// the page itself shows.
#include "prefsheet.h"
#include "modelvariant.h"
#include "stopicons.h"
#include "devmode/custompaper.h"
#include "devmode/oemdev.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "res/pdresid.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace texts_test {

const size_t kOemAt = 224; // the private record inside the driver's DEVMODE

const OEMDEV *Oem(const std::vector<BYTE> &dm)
{
    return (const OEMDEV *)(dm.data() + kOemAt);
}

std::string Narrow(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? (char)c : '?';
    return out;
}

// A text with its line breaks as spaces (a box or tip may break a line
// where another shows a space).
std::u16string Flat(const std::u16string &s)
{
    std::u16string out;
    for (char16_t c : s) {
        if (c == u'\r')
            continue;
        if (c == u'\n') {
            if (!out.empty() && out.back() != u' ')
                out += u' ';
            continue;
        }
        out += c;
    }
    return out;
}

bool Has(const std::u16string &text, const std::u16string &words)
{
    return text.find(words) != std::u16string::npos;
}

// The index-th message box since the last reset: its caption and text.
std::u16string BoxText(DWORD i)
{
    PDMESSAGEBOXLOG b = {};
    if (!PdGetMessageBox(i, &b))
        return u"<no box>";
    return Flat(b.pText ? (const char16_t *)b.pText : u"");
}

std::u16string BoxCaption(DWORD i)
{
    PDMESSAGEBOXLOG b = {};
    if (!PdGetMessageBox(i, &b))
        return u"<no box>";
    return b.pCaption ? (const char16_t *)b.pCaption : u"";
}

// A control's text as shown (a mnemonic's & left out).
std::u16string Label(HWND dlg, int id)
{
    WCHAR t[300] = {};
    GetDlgItemTextW(dlg, id, t, 300);
    std::u16string out;
    for (const char16_t *c = (const char16_t *)t; *c; c++)
        if (*c != u'&')
            out += *c;
    return out;
}

// The hint under a page or dialog, when it shows ("" when it does not).
std::u16string Hint(HWND dlg)
{
    HWND h = GetDlgItem(dlg, IDC_HINTTEXT);
    RECT r = {};
    if (!h || !IsWindowVisible(h) || !GetWindowRect(h, &r) || r.right <= r.left)
        return u"";
    return Flat(Label(dlg, IDC_HINTTEXT));
}

using stopicons::TipAt;

// The tip of a stop icon of a page or dialog: "<hidden>" when the icon is
// not shown (put away at no size).
std::u16string IconTip(HWND dlg, int id)
{
    HWND icon = GetDlgItem(dlg, id);
    RECT r = {};
    if (!icon || !IsWindowVisible(icon) || !GetClientRect(icon, &r) || r.right < 4 || r.bottom < 4)
        return u"<hidden>";
    return TipAt(icon, r.right / 2, r.bottom / 2);
}

void Click(HWND dlg, int id)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(dlg, id))) << id;
    PdTestPump();
}

void Pick(HWND dlg, int id, const char16_t *text)
{
    ASSERT_TRUE(PdTestPickComboText(GetDlgItem(dlg, id), (LPCWSTR)text)) << Narrow(text) << " in " << id;
    PdTestPump();
}

void Retype(HWND dlg, int id, const std::u16string &text)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(dlg, id)));
    PdTestKey(VK_END, 0);
    PdTestKey(VK_HOME, PDKEY_SHIFT);
    if (text.empty())
        PdTestKey(VK_DELETE, 0);
    else
        PdTestType((LPCWSTR)text.c_str());
    PdTestPump();
}

class Texts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
        PdMessageBoxReset();
    }
    void TearDown() override
    {
        PdMessageBoxReset();
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
    // The printing preferences on the page of that title; the script works
    // it and ends the sheet.
    prefsheet::Result OnPage(const char16_t *title, std::function<void(HWND sheet, HWND page)> script,
                             const std::vector<BYTE> *in = nullptr)
    {
        return prefsheet::OpenPrintingPreferences(
            [&](HWND sheet) {
                HWND page = prefsheet::ShowPage(sheet, title);
                ASSERT_NE(page, nullptr);
                script(sheet, page);
            },
            in);
    }
    // A dialog a click on a page opens, worked by the script (which ends it;
    // Cancel when it does not).
    static void InDialog(HWND page, int button, std::function<void(HWND dlg)> script)
    {
        InDialogOf([&] { Click(page, button); }, script);
    }
    static void InDialogOf(std::function<void()> open, std::function<void(HWND dlg)> script)
    {
        static std::function<void(HWND)> *s;
        static bool shown;
        s = &script;
        shown = false;
        PdTestOnNextDialog(
            [](HWND dlg, void *) {
                shown = true;
                (*s)(dlg);
                if (IsWindow(dlg))
                    PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
            },
            nullptr);
        open();
        PdTestPump();
        EXPECT_TRUE(shown) << "no dialog opened";
    }
};

// ---- questions and refusals ---------------------------------------------------------------

// Manual zoom on a poster chosen on this sheet asks before the poster ends,
// and Yes ends it; on a poster the sheet opened with (nothing to go back
// to) the question says the zoom stays at 100%, and Yes keeps the poster at
// that zoom.  Each question says what its Yes does.
TEST_F(Texts, TheManualZoomQuestionSaysWhatYesDoes)
{
    // The poster chosen on this sheet.
    PdQueueMessageBoxAnswer(IDYES);
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND layout = prefsheet::ShowPage(sheet, u"Layout");
        ASSERT_NE(layout, nullptr);
        PdTestToggleCheck(GetDlgItem(layout, IDC_PAGES_PER_SHEET_N), nullptr);
        PdTestPump();
        Pick(layout, IDC_NUP, u"4 in 1");
        Pick(layout, IDC_NUP, u"Poster 2 x 2");
        HWND basic = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(basic, nullptr);
        PdMessageBoxReset();
        PdQueueMessageBoxAnswer(IDYES);
        Click(basic, IDC_MANUAL);
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        const std::u16string q = BoxText(0);
        EXPECT_TRUE(Has(q, u"Poster printing is switched off")) << Narrow(q);
        EXPECT_FALSE(Has(q, u"Zoom is set to 100%")) << Narrow(q);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Oem(r.devmode)->bNup, 0) << "Yes ended the poster";
    EXPECT_EQ(Oem(r.devmode)->bScaleAuto, 0);

    // The same poster, stored: the sheet opens on it.
    std::vector<BYTE> stored = r.devmode;
    OEMDEV *o = &((OEMDEVMODE *)stored.data())->oem;
    o->bNup = 1;
    o->nNup = OEMDEV_NUP_POSTER_FIRST;
    o->bScaleAuto = 1;
    SetOEMDevChecksum(o);
    PdMessageBoxReset();
    PdQueueMessageBoxAnswer(IDYES);
    r = OnPage(
        u"Basic",
        [&](HWND sheet, HWND basic) {
            Click(basic, IDC_MANUAL);
            ASSERT_EQ(PdGetMessageBoxCount(), 1u);
            const std::u16string q = BoxText(0);
            EXPECT_TRUE(Has(q, u"Zoom is set to 100%")) << Narrow(q);
            EXPECT_FALSE(Has(q, u"switched off")) << Narrow(q);
            EXPECT_EQ(Label(basic, IDC_SCALE), u"100");
            PdTestSheetPressButton(sheet, IDOK);
        },
        &stored);
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Oem(r.devmode)->bNup, 1) << "the poster stays";
    EXPECT_EQ(Oem(r.devmode)->nNup, OEMDEV_NUP_POSTER_FIRST);
    EXPECT_EQ(Oem(r.devmode)->nScale, 100);
}

// A poster chosen while the zoom is manual is refused, and the refusal
// names what the person can change: the zoom, whose Auto button is on the
// Basic tab.  Done so, the poster is taken.
TEST_F(Texts, APosterUnderManualZoomIsRefusedNamingTheZoom)
{
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND basic = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(basic, nullptr);
        Click(basic, IDC_MANUAL);
        const std::u16string autoLabel = Label(basic, IDC_SCALEAUTO);
        HWND layout = prefsheet::ShowPage(sheet, u"Layout");
        ASSERT_NE(layout, nullptr);
        PdTestToggleCheck(GetDlgItem(layout, IDC_PAGES_PER_SHEET_N), nullptr);
        PdTestPump();
        PdMessageBoxReset();
        PdTestPickComboText(GetDlgItem(layout, IDC_NUP), (LPCWSTR)u"Poster 2 x 2");
        PdTestPump();
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        EXPECT_EQ(BoxCaption(0), u"Conflict");
        const std::u16string why = BoxText(0);
        EXPECT_TRUE(Has(why, u"manual zoom")) << Narrow(why);
        EXPECT_TRUE(Has(why, autoLabel)) << Narrow(why);
        EXPECT_TRUE(Has(why, u"Basic")) << Narrow(why);
        EXPECT_FALSE(Has(why, u"EMF")) << Narrow(why);

        // The advice followed: Auto, and the poster is taken.
        basic = prefsheet::ShowPage(sheet, u"Basic");
        Click(basic, IDC_SCALEAUTO);
        layout = prefsheet::ShowPage(sheet, u"Layout");
        PdMessageBoxReset();
        Pick(layout, IDC_NUP, u"Poster 2 x 2");
        EXPECT_EQ(PdGetMessageBoxCount(), 0u);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Oem(r.devmode)->nNup, OEMDEV_NUP_POSTER_FIRST);
}

// ---- hints --------------------------------------------------------------------------------

// Many copies bring a hint that sends the person to a control the page
// shows, by the label it shows; the Watermark/Overlay tab's hint does not
// speak of a chosen overlay form while none can be chosen, but of the box
// that makes one.
TEST_F(Texts, HintsNameWhatThePageShows)
{
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND basic = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(basic, nullptr);
        Retype(basic, IDC_COPIES, u"150");
        const std::u16string hint = Hint(basic);
        const std::u16string divide = Label(basic, IDC_JOBOFFSET);
        ASSERT_FALSE(divide.empty());
        EXPECT_TRUE(Has(hint, u"Many copies")) << Narrow(hint);
        EXPECT_TRUE(Has(hint, u"tick " + divide)) << Narrow(hint) << " / the box reads " << Narrow(divide);

        HWND wo = prefsheet::ShowPage(sheet, u"Watermark/Overlay");
        ASSERT_NE(wo, nullptr);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(wo, IDC_OVERLAY)));
        const std::u16string overlay = Hint(wo);
        EXPECT_FALSE(Has(overlay, u"The chosen overlay form")) << Narrow(overlay);
        EXPECT_TRUE(Has(overlay, u"tick " + Label(wo, IDC_CREATE_NEW_OVERLAY) + u" and print")) << Narrow(overlay);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

// ---- stop icons and their tips -------------------------------------------------------------

// A rule that greys a control or takes a choice away shows a stop icon
// beside it, whose tip says why: pages per sheet and staple under a
// booklet, the zoom under a poster.  The tips' first line speaks of a
// setting that is limited, which fits a list still open to other choices.
TEST_F(Texts, RuleTipsShowBesideWhatTheyExplain)
{
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND layout = prefsheet::ShowPage(sheet, u"Layout");
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(IconTip(layout, IDC_STYLE_SETTING_ICON), u"<hidden>");
        PdQueueMessageBoxAnswer(IDYES);
        Pick(layout, IDC_DUPLEX, u"Booklet");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(layout, IDC_PAGES_PER_SHEET_N)));
        std::u16string tip = IconTip(layout, IDC_STYLE_SETTING_ICON);
        EXPECT_TRUE(Has(tip, u"Pages per sheet is not available with booklet printing")) << Narrow(tip);
        EXPECT_TRUE(Has(tip, u"This setting is limited by other settings:")) << Narrow(tip);

        HWND finish = prefsheet::ShowPage(sheet, u"Finishing");
        ASSERT_NE(finish, nullptr);
        tip = IconTip(finish, IDC_STAPLE_ICON);
        EXPECT_TRUE(Has(tip, u"Staple is not available with booklet printing")) << Narrow(tip);

        // A poster: the zoom is held at 100% and greyed, with its reason.
        layout = prefsheet::ShowPage(sheet, u"Layout");
        PdQueueMessageBoxAnswer(IDYES);
        Pick(layout, IDC_DUPLEX, u"1-sided");
        PdTestToggleCheck(GetDlgItem(layout, IDC_PAGES_PER_SHEET_N), nullptr);
        PdTestPump();
        PdQueueMessageBoxAnswer(IDYES);
        Pick(layout, IDC_NUP, u"Poster 2 x 2");
        HWND basic = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(basic, nullptr);
        tip = IconTip(basic, IDC_SCALEAUTO_ICON);
        EXPECT_TRUE(Has(tip, u"Zoom is fixed at 100% while poster printing is selected")) << Narrow(tip);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

// With transparencies chosen, 2-sided printing is taken from Print Type
// while the list stays open for its other choices: the icon's tip says so
// and claims no more.
TEST_F(Texts, ALimitedListsTipDoesNotSayItCannotChange)
{
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND basic = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(basic, nullptr);
        InDialog(basic, IDC_MEDIATYPEDETAIL, [&](HWND dlg) {
            Pick(dlg, IDC_PAPER_SELECT, u"Transparency");
            Click(dlg, IDOK);
        });
        HWND layout = prefsheet::ShowPage(sheet, u"Layout");
        ASSERT_NE(layout, nullptr);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(layout, IDC_DUPLEX)));
        const std::u16string tip = IconTip(layout, IDC_DUPLEX_ICON);
        EXPECT_TRUE(Has(tip, u"2-sided printing is not available with transparencies")) << Narrow(tip);
        EXPECT_FALSE(Has(tip, u"cannot be changed")) << Narrow(tip);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

// Without the finisher (set on the printer's Configure page) staples go,
// and the staple icon says why.
TEST_F(Texts, TheStapleIconSaysTheFinisherIsMissing)
{
    prefsheet::Result p = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND conf = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(conf, nullptr);
        HWND list = GetDlgItem(conf, IDC_DEVICE_OPTION_LIST);
        const int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
        int row = -1;
        for (int i = 0; i < n; i++) {
            WCHAR t[200] = {};
            SendMessageW(list, LB_GETTEXT, i, (LPARAM)t);
            if (std::u16string((const char16_t *)t).rfind(u"Finisher\t", 0) == 0)
                row = i;
        }
        ASSERT_GE(row, 0);
        ASSERT_TRUE(PdTestPickListIndex(list, row));
        PdTestPump();
        Pick(conf, IDC_SETTING_COMBO, u"Not Installed");
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_TRUE(p.scriptRan);
    prefsheet::Result r = OnPage(u"Finishing", [&](HWND sheet, HWND finish) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(finish, IDC_STAPLE_POS)));
        const std::u16string tip = IconTip(finish, IDC_STAPLE_ICON);
        EXPECT_TRUE(Has(tip, u"The finisher is not installed.")) << Narrow(tip);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

// The information icons' tips name the control a person uses, by the label
// the page shows: the device address is typed under Acquisition...; an
// overlay form is made with Create...; the presentation program's box is
// its job control.
TEST_F(Texts, InformationTipsNameTheControlsToUse)
{
    prefsheet::Result p = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND conf = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(conf, nullptr);
        const std::u16string tip = IconTip(conf, IDC_QUORIDECK_ICON);
        EXPECT_TRUE(Has(tip, u"click " + Label(conf, IDC_ACQUISITION_SETTING))) << Narrow(tip);
        EXPECT_FALSE(Has(tip, u"Configure page")) << Narrow(tip);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_TRUE(p.scriptRan);
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND wo = prefsheet::ShowPage(sheet, u"Watermark/Overlay");
        ASSERT_NE(wo, nullptr);
        std::u16string tip = IconTip(wo, IDC_OVERLAY_ICON);
        EXPECT_TRUE(Has(tip, u"tick " + Label(wo, IDC_CREATE_NEW_OVERLAY))) << Narrow(tip);
        HWND other = prefsheet::ShowPage(sheet, u"Other");
        ASSERT_NE(other, nullptr);
        tip = IconTip(other, IDC_OVERLAYFORPPT_ICON);
        EXPECT_TRUE(Has(tip, u"job control of the presentation program")) << Narrow(tip);
        EXPECT_TRUE(Has(Label(other, IDC_OVERLAYFORPPT), u"Job Control"));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

// The Configure page's label over the choices of the selected device option
// names what the list holds: "Setting", no button's word and no ellipsis
// (nothing opens from it).
TEST_F(Texts, TheConfigureChoicesAreLabelledSetting)
{
    prefsheet::Result p = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND conf = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(conf, nullptr);
        EXPECT_EQ(Label(conf, IDC_SETTING), u"Setting");
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_TRUE(p.scriptRan);
}

// The department fields take digits only and drop anything else as it is
// typed; the dialog's hint says so while the fields can be typed into (the
// printer's Configure page sets its Department Code on), and says nothing
// of them while they are greyed.
TEST_F(Texts, TheDepartmentFieldsSayTheyTakeDigits)
{
    const std::u16string says = u"Department Name and Password take digits only, up to 8 each.";
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "Department Code On" : "Department Code Off");
        if (on) {
            prefsheet::Result p = prefsheet::OpenPrinterProperties([&](HWND sheet) {
                HWND conf = prefsheet::ShowPage(sheet, u"Configure");
                ASSERT_NE(conf, nullptr);
                HWND list = GetDlgItem(conf, IDC_DEVICE_OPTION_LIST);
                int row = -1;
                for (int i = 0, n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0); i < n; i++) {
                    WCHAR t[200] = {};
                    SendMessageW(list, LB_GETTEXT, i, (LPARAM)t);
                    if (std::u16string((const char16_t *)t).rfind(u"Department Code\t", 0) == 0)
                        row = i;
                }
                ASSERT_GE(row, 0);
                ASSERT_TRUE(PdTestPickListIndex(list, row));
                PdTestPump();
                Pick(conf, IDC_SETTING_COMBO, u"On");
                PdTestSheetPressButton(sheet, IDOK);
            });
            ASSERT_TRUE(p.scriptRan);
        }
        prefsheet::Result r = OnPage(u"Basic", [&](HWND sheet, HWND basic) {
            InDialog(basic, IDC_AUTHENTICATION_DEPARTMENT, [&](HWND dlg) {
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, IDC_DEPARTMENTNAME)) != FALSE, on);
                EXPECT_EQ(Has(Hint(dlg), says), on) << Narrow(Hint(dlg));
                if (!on)
                    return;
                Retype(dlg, IDC_DEPARTMENTNAME, u"dpw99");
                EXPECT_EQ(Label(dlg, IDC_DEPARTMENTNAME), u"99");
                EXPECT_TRUE(Has(Hint(dlg), says)) << Narrow(Hint(dlg));
            });
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        EXPECT_TRUE(r.scriptRan);
    }
}

// ---- the settings icon panel ------------------------------------------------------------

// The tip of a cell of the settings icon panel under the preview, as the
// pointer resting on the cell shows it (the panel is painted first: its
// cells' tips are registered as they are drawn).
std::u16string PanelTip(HWND page, int col, int row)
{
    HWND panel = GetDlgItem(page, IDC_SETTING_ICON_PANEL);
    RECT r = {};
    if (!panel || !IsWindowVisible(panel) || !GetClientRect(panel, &r))
        return u"<no panel>";
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PdTestPump();
    const LONG cw = (r.right - 6) / 5, ch = (r.bottom - 6) / 3;
    POINT p = {3 + col * cw + cw / 2, 3 + row * ch + ch / 2};
    MapWindowPoints(panel, page, &p, 1);
    return TipAt(page, p.x, p.y);
}

struct CellTip {
    int col, row;
    const char16_t *tip;
};

void ExpectCells(HWND page, std::initializer_list<CellTip> cells)
{
    for (const CellTip &c : cells) {
        const std::u16string tip = PanelTip(page, c.col, c.row);
        EXPECT_TRUE(Has(tip, c.tip)) << "cell " << c.col << "," << c.row << ": " << Narrow(tip);
        EXPECT_FALSE(Has(tip, u"%s")) << "cell " << c.col << "," << c.row << ": " << Narrow(tip);
    }
}

// Each cell's tip names the feature the cell shows, in its state: the
// sample printer as it opens, then with image shift, a fold, a front
// cover and a watermark chosen.
TEST_F(Texts, EachIconPanelCellsTipNamesItsFeature)
{
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND basic = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(basic, nullptr);
        ExpectCells(basic, {{0, 0, u"Output mode: print"},
                            {1, 0, u"Image shift: off"},
                            {2, 0, u"Chapter: off"},
                            {4, 0, u"Fold: off"},
                            {0, 1, u"Front cover: off"},
                            {0, 1, u"Back cover: off"},
                            {2, 1, u"Transparency interleaving: off"},
                            {3, 1, u"Overlay: off"},
                            {4, 1, u"Copy protect: off"},
                            {3, 2, u"Date / time and page number: off"},
                            {4, 2, u"Header / footer: off"}});
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/texts-panel.png"));

        HWND layout = prefsheet::ShowPage(sheet, u"Layout");
        Click(layout, IDC_IMGSHIFT);
        HWND finish = prefsheet::ShowPage(sheet, u"Finishing");
        Click(finish, IDC_FOLD);
        Pick(finish, IDC_FOLDING, u"Tri-fold (In)");
        HWND cover = prefsheet::ShowPage(sheet, u"Cover Page");
        Click(cover, IDC_FRONT_COVER_PAGE);
        HWND wo = prefsheet::ShowPage(sheet, u"Watermark/Overlay");
        Click(wo, IDC_WATERMARK);
        basic = prefsheet::ShowPage(sheet, u"Basic");
        ExpectCells(basic, {{1, 0, u"Image shift: on"},
                            {4, 0, u"Fold: tri-fold (in)"},
                            {0, 1, u"Front cover: blank"},
                            {3, 1, u"Overlay: off; watermark: on"}});
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

// On a model without overlays the cell shows the watermark, its tip with
// the watermark's title.
TEST_F(Texts, TheWatermarkCellsTipNamesTheWatermark)
{
    const std::filesystem::path dir = modelvariant::Install("texts-no-overlay", [](std::string &line, std::ostream &) {
        if (line == "Overlay = Enable")
            line = "Overlay = Disable";
    });
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND basic = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(basic, nullptr);
        ExpectCells(basic, {{3, 1, u"Watermark: off"}});
        HWND wo = prefsheet::ShowPage(sheet, u"Watermark/Overlay");
        Click(wo, IDC_WATERMARK);
        basic = prefsheet::ShowPage(sheet, u"Basic");
        const std::u16string tip = PanelTip(basic, 3, 1);
        EXPECT_TRUE(Has(tip, u"Watermark: \"CONFIDENTIAL\"")) << Narrow(tip);
        EXPECT_FALSE(Has(tip, u"%s")) << Narrow(tip);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

// ---- warnings of the dialogs -----------------------------------------------------------

// A secure print ID or password of the wrong length, and a box number
// that is no number, are refused saying what the field takes.
TEST_F(Texts, UserSettingWarningsSayWhatTheFieldTakes)
{
    struct Case {
        int field, label;
        const char16_t *typed, *says, *labelSays;
    } const cases[] = {
        {IDC_SECPASSWORD_EDIT, IDC_SECPASSWORDRANGE, u"55", u"Password: 4 to 8 digits", u"4 to 8 digits"},
        {IDC_ID, IDC_SECUREPRINTRANGE, u"", u"ID: 1 to 8 letters or digits", u"8 letters or digits"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.says));
        prefsheet::Result r = OnPage(u"Basic", [&](HWND sheet, HWND basic) {
            // Secure print asks for its ID and password.
            InDialogOf(
                [&] {
                    // Cancelled, the dialog leaves the list as it was.
                    PdTestPickComboText(GetDlgItem(basic, IDC_OUTPUTMETHOD), (LPCWSTR)u"Secure Print");
                },
                [&](HWND dlg) {
                Retype(dlg, IDC_ID, u"1234");
                Retype(dlg, IDC_SECPASSWORD_EDIT, u"5678");
                Retype(dlg, c.field, c.typed);
                PdMessageBoxReset();
                Click(dlg, IDOK);
                ASSERT_EQ(PdGetMessageBoxCount(), 1u);
                const std::u16string text = BoxText(0);
                EXPECT_TRUE(Has(text, c.says)) << Narrow(text);
                EXPECT_TRUE(Has(text, u"Enter a value of the following length.")) << Narrow(text);
                EXPECT_TRUE(IsWindow(dlg));
                // The field's own label says the same.
                EXPECT_TRUE(Has(Label(dlg, c.label), c.labelSays)) << Narrow(Label(dlg, c.label));
            });
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        EXPECT_TRUE(r.scriptRan);
    }
}

// A box number beyond the range is refused with the numbers it takes,
// which its label says too.
TEST_F(Texts, TheBoxNumberWarningSaysItsRange)
{
    prefsheet::Result r = OnPage(u"Basic", [&](HWND sheet, HWND basic) {
        InDialog(basic, IDC_USER_SETTING, [&](HWND dlg) {
            EXPECT_TRUE(Has(Label(dlg, IDC_BOXNUMRANGE), u"5 digits")) << Narrow(Label(dlg, IDC_BOXNUMRANGE));
            Retype(dlg, IDC_BOX_NUMBER, u"999999");
            PdMessageBoxReset();
            Click(dlg, IDOK);
            ASSERT_EQ(PdGetMessageBoxCount(), 1u);
            EXPECT_TRUE(Has(BoxText(0), u"Box number: 0 to 99999")) << Narrow(BoxText(0));
            EXPECT_TRUE(IsWindow(dlg));
        });
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

// The watermark dialog's Delete asks about the entry by the name the list
// shows, also for a new entry or one whose name is being changed; the
// information icons beside the position sliders say what each slider does.
TEST_F(Texts, WatermarkDialogNamesWhatItSpeaksOf)
{
    prefsheet::Result r = OnPage(u"Watermark/Overlay", [&](HWND sheet, HWND wo) {
        Click(wo, IDC_WATERMARK);
        InDialog(wo, IDC_EDIT_NEWADD, [&](HWND dlg) {
            std::u16string tip = IconTip(dlg, IDC_HORIZONTAL_POSITION_ICON);
            EXPECT_TRUE(Has(tip, u"up or down")) << Narrow(tip);
            tip = IconTip(dlg, IDC_WATERMARK_LIST_HORIZONTAL_POSITION_ICON);
            EXPECT_TRUE(Has(tip, u"left or right")) << Narrow(tip);

            Click(dlg, IDC_ADD_A_WATERMARK);
            Retype(dlg, IDC_WMKTITLE, u"AAA");
            Retype(dlg, IDC_WMKSTR, u"AAA");

            // A new entry named in the field, not yet stored.
            Click(dlg, IDC_ADD_A_WATERMARK);
            Retype(dlg, IDC_WMKTITLE, u"BBB");
            PdMessageBoxReset();
            PdQueueMessageBoxAnswer(IDNO);
            Click(dlg, IDC_WATERMARK_LIST_DELETE);
            ASSERT_EQ(PdGetMessageBoxCount(), 1u);
            EXPECT_EQ(BoxCaption(0), u"Question");
            EXPECT_TRUE(Has(BoxText(0), u"Watermark \"BBB\"")) << Narrow(BoxText(0));

            // A stored entry renamed in the field: the name shown.
            HWND list = GetDlgItem(dlg, IDC_DISPLAY_ORDER);
            ASSERT_TRUE(PdTestPickListIndex(list, 0));
            PdTestPump();
            Retype(dlg, IDC_WMKTITLE, u"Renamed");
            PdMessageBoxReset();
            PdQueueMessageBoxAnswer(IDNO);
            Click(dlg, IDC_WATERMARK_LIST_DELETE);
            ASSERT_EQ(PdGetMessageBoxCount(), 1u);
            EXPECT_TRUE(Has(BoxText(0), u"Watermark \"Renamed\"")) << Narrow(BoxText(0));
            Click(dlg, IDCANCEL);
        });
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

// Unticking the last item of the copy-protect text is refused with a
// warning under the warning caption (it is no device message).
TEST_F(Texts, TheCopyProtectWarningIsAWarning)
{
    prefsheet::Result r = OnPage(u"Watermark/Overlay", [&](HWND sheet, HWND wo) {
        Click(wo, IDC_COPY_PROTECT);
        InDialog(wo, IDC_COPY_PROTECT_SETTING, [&](HWND dlg) {
            HWND text = nullptr;
            for (HWND c = GetWindow(dlg, GW_CHILD); c && !text; c = GetWindow(c, GW_HWNDNEXT))
                if (GetDlgItem(c, IDC_CPE_STRING) && IsWindowVisible(c))
                    text = c;
            ASSERT_NE(text, nullptr);
            ASSERT_EQ(IsDlgButtonChecked(text, IDC_CPE_STRING), (UINT)BST_CHECKED);
            PdMessageBoxReset();
            Click(text, IDC_CPE_STRING);
            ASSERT_EQ(PdGetMessageBoxCount(), 1u);
            EXPECT_EQ(BoxCaption(0), u"Warning");
            EXPECT_TRUE(Has(BoxText(0), u"Select at least one item to print.")) << Narrow(BoxText(0));
            Click(dlg, IDCANCEL);
        });
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

}  // namespace texts_test
