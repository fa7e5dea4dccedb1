// The Overlay page of the sample printer's printing preferences, worked
// as a person does: the watermark and the stamps switched, their dialogs
// opened from the page, Default, Cancel and OK, and a watermark chosen in
// printprefs printed by printhost.
#include "layoutcheck.h"
#include "panepicture.h"
#include "namedprinter.h"
#include "panepixels.h"
#include "prefsheet.h"
#include "modelvariant.h"
#include "modelcatalogue.h"
#include "standindrv.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_kernel.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "pdplat/testapi_psheet.h"
#include <commctrl.h>
#include "devmode/oemdev.h"
#include "res/pdresid.h"
#include "xlcheck.h"

#include <gtest/gtest.h>
#include <stddef.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace overlay_test {

const char16_t *const kTitle = u"Watermark/Overlay";
const size_t kOemAt = 224; // the private record inside the driver's DEVMODE

const OEMDEV *Oem(const std::vector<BYTE> &dm)
{
    return (const OEMDEV *)(dm.data() + kOemAt);
}

// The private-record fields whose bytes differ between two DEVMODEs (by
// the field that holds them); "public" for a byte before the record.
std::set<std::string> ChangedFields(const std::vector<BYTE> &a, const std::vector<BYTE> &b)
{
    return prefsheet::ChangedDevModeParts(a, b, {
        {"bWmk", offsetof(OEMDEV, bWmk), 1},
        {"wWmkListPos", offsetof(OEMDEV, wWmkListPos), 2},
        {"WmkInfo", offsetof(OEMDEV, WmkInfo), sizeof(WMARKINFO)},
        {"bHeadFooter", offsetof(OEMDEV, bHeadFooter), 1},
        {"bCopyProtect", offsetof(OEMDEV, bCopyProtect), 1},
        {"DateTimePageNo", offsetof(OEMDEV, DateTimePageNo), sizeof(DATETIMEPAGENO)},
        {"bCreateForm", offsetof(OEMDEV, bCreateForm), 1},
    });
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

bool IsChecked(HWND page, int id)
{
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

void Click(HWND page, int id)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, id))) << id;
    PdTestPump();
}

// Replaces the text of an edit field with keys, as a person does.
void Retype(HWND edit, const char16_t *text)
{
    PdTestClickControl(edit);
    PdTestKey(VK_END, 0);
    for (int i = 0; i < 8; i++)
        PdTestKey(VK_BACK, 0);
    PdTestType((LPCWSTR)text);
    PdTestPump();
}

std::u16string Caption(HWND h)
{
    WCHAR buf[200] = {};
    GetWindowTextW(h, buf, 200);
    return (const char16_t *)buf;
}

class OverlayPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The platform's spooler sends no installation event: the printer
        // is initialised (its public watermarks written) when its first
        // sheet opens.
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        // The settings as the sheet writes them when the page was only
        // looked at: showing it brings the record's watermark in line with
        // the list's entry at its position.
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([](HWND sheet) {
            prefsheet::ShowPage(sheet, kTitle);
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        base_ = r.devmode;
    }
    void TearDown() override { PdSpoolReset(); }
    // The page shown in the preferences opened from the base settings.
    prefsheet::Result Run(std::function<void(HWND sheet, HWND page)> script)
    {
        return prefsheet::OpenPrintingPreferences(
            [&](HWND sheet) {
                HWND page = prefsheet::ShowPage(sheet, kTitle);
                ASSERT_NE(page, nullptr);
                script(sheet, page);
            },
            &base_);
    }
    std::vector<BYTE> base_;
};

TEST_F(OverlayPage, ShowsTheSampleModelsStampsAndIsPictured)
{
    prefsheet::Result r = Run([](HWND sheet, HWND page) {
        // The sample model: copy protection, date and page stamps,
        // header/footer (not numbering), host form files.
        for (int id : {IDC_WATERMARK, IDC_WATERMARK_LIST, IDC_EDIT_NEWADD, IDC_OVERLAY, IDC_OVERLAY_LIST,
                       IDC_CREATE_NEW_OVERLAY, IDC_OVERLAY_INFORMATION, IDC_COPY_PROTECT, IDC_COPY_PROTECT_SETTING,
                       IDC_DATE_TIME, IDC_PAGENUMBER, IDC_DATE_TIME_SETTING, IDC_HEADER_FOOTER,
                       IDC_HFE_DEVSETTING01, IDC_HEADER_FOOTER_SETTING})
            EXPECT_TRUE(Visible(page, id)) << id;
        for (int id : {IDC_NUMBERING_CHECK, IDC_NUMBERING_SETTING, IDC_NUMBERING_ICON})
            EXPECT_FALSE(Visible(page, id)) << id;
        // The built-in watermarks are listed; with the watermark off the
        // list and its button wait.
        EXPECT_GE(SendDlgItemMessageW(page, IDC_WATERMARK_LIST, LB_GETCOUNT, 0, 0), 4);
        EXPECT_FALSE(IsChecked(page, IDC_WATERMARK));
        EXPECT_FALSE(Enabled(page, IDC_WATERMARK_LIST));
        EXPECT_FALSE(Enabled(page, IDC_EDIT_NEWADD));
        // No form files: "Overlay" cannot be turned on, the empty list stays usable.
        EXPECT_EQ(SendDlgItemMessageW(page, IDC_OVERLAY_LIST, LB_GETCOUNT, 0, 0), 0);
        EXPECT_FALSE(Enabled(page, IDC_OVERLAY));
        EXPECT_TRUE(Enabled(page, IDC_OVERLAY_LIST));
        // The device's header/footer settings as the description names them.
        EXPECT_EQ(SendDlgItemMessageW(page, IDC_HFE_DEVSETTING01, CB_GETCOUNT, 0, 0), 20);
        // Each stamp's button waits for its stamp.
        EXPECT_FALSE(Enabled(page, IDC_COPY_PROTECT_SETTING));
        EXPECT_FALSE(Enabled(page, IDC_DATE_TIME_SETTING));
        EXPECT_FALSE(Enabled(page, IDC_HEADER_FOOTER_SETTING));
        Click(page, IDC_WATERMARK);
        ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(page, IDC_WATERMARK_LIST), 1));
        PdTestPump();
        Click(page, IDC_COPY_PROTECT);
        Click(page, IDC_PAGENUMBER);
        EXPECT_TRUE(Enabled(page, IDC_WATERMARK_LIST));
        EXPECT_TRUE(Enabled(page, IDC_EDIT_NEWADD));
        EXPECT_TRUE(Enabled(page, IDC_COPY_PROTECT_SETTING));
        EXPECT_TRUE(Enabled(page, IDC_DATE_TIME_SETTING));
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/overlay.png"));
        EXPECT_TRUE(panepicture::PaneShowsAPicture(PAGES_PICTURE_DIR "/overlay.png", sheet, page));
        EXPECT_TRUE(panepicture::IconPanelShowsIcons(PAGES_PICTURE_DIR "/overlay.png", sheet, page));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
    EXPECT_EQ(r.rc, IDCANCEL);
}

// The watermark chosen reads in the list whether Watermark is ticked or
// not, as a new printer opens the page: its name white on the selection
// colour, read from the pixels the list paints.
TEST_F(OverlayPage, TheChosenWatermarkReadsWhetherTheListIsOnOrOff)
{
    Run([](HWND sheet, HWND page) {
        HWND list = GetDlgItem(page, IDC_WATERMARK_LIST);
        for (bool on : {false, true}) {
            SCOPED_TRACE(on ? "Watermark ticked" : "Watermark unticked");
            if (on)
                Click(page, IDC_WATERMARK);
            ASSERT_EQ(IsChecked(page, IDC_WATERMARK), on);
            ASSERT_EQ(IsWindowEnabled(list) != FALSE, on);
            std::vector<layoutcheck::SelectedRow> rows = layoutcheck::ReadSelectedRows(list);
            ASSERT_EQ(rows.size(), 1u);
            ASSERT_TRUE(rows[0].colours.ink);
            EXPECT_EQ(rows[0].colours.back, 0x0078D7u);
            EXPECT_EQ(rows[0].colours.text, 0xFFFFFFu);
            EXPECT_GE(layoutcheck::Contrast(rows[0].colours.back, rows[0].colours.text), 4.49);
        }
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
}

// On a model of the first-generation copy-protect dialog a new printer's
// Copy Protect Detail shows the stamp its jobs print: the favourite the
// printer starts on holds "INVALID COPY", and the dialog lists it; another
// stamp chosen, Restore Defaults gives back that same stamp (the defaults
// and a new printer agree); OK keeps it.
TEST(FirstGenerationCopyProtect, TheDialogShowsTheStampTheJobPrintsAndDefaultGivesItBack)
{
    ASSERT_FALSE(modelcatalogue::Install(modelcatalogue::Named("first-generation PJL")).empty());
    std::string err;
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&err)) << err;
    static std::u16string s_shown, s_chosen, s_restored;
    s_shown = s_chosen = s_restored = u"(not opened)";
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, kTitle);
        ASSERT_NE(page, nullptr);
        Click(page, IDC_COPY_PROTECT);
        PdTestOnNextDialog(
            [](HWND d, void *) {
                HWND text = GetDlgItem(d, IDC_CPE_STRINGCOMBO);
                auto shown = [&] {
                    const LRESULT at = SendMessageW(text, CB_GETCURSEL, 0, 0);
                    WCHAR t[64] = {};
                    if (at >= 0)
                        SendMessageW(text, CB_GETLBTEXT, (WPARAM)at, (LPARAM)t);
                    return std::u16string((const char16_t *)t);
                };
                s_shown = shown();
                PdTestCaptureWindow(d, PAGES_PICTURE_DIR "/copyprotect_type3.png");
                PdTestPickComboText(text, (LPCWSTR)u"COPY");
                PdTestPump();
                s_chosen = shown();
                PdTestClickControl(GetDlgItem(d, IDC_DEFAULT));
                PdTestPump();
                s_restored = shown();
                PdTestClickControl(GetDlgItem(d, IDOK));
            },
            nullptr);
        Click(page, IDC_COPY_PROTECT_SETTING);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_TRUE(r.scriptRan);
    EXPECT_EQ(s_shown, u"INVALID COPY");
    EXPECT_EQ(s_chosen, u"COPY");
    EXPECT_EQ(s_restored, u"INVALID COPY") << "Restore Defaults gives another stamp than a new printer's";
    ASSERT_GE(r.devmode.size(), kOemAt + sizeof(OEMDEV));
    EXPECT_EQ(Oem(r.devmode)->nStampType, 0);
    EXPECT_EQ(Oem(r.devmode)->nFixedStamp, 1);
}

// "Create New Overlay" and "Overlay" exclude each other, and creating a
// form leaves nothing to inform about.
TEST_F(OverlayPage, CreatingAFormHoldsTheOverlayInformation)
{
    Run([](HWND sheet, HWND page) {
        EXPECT_TRUE(Enabled(page, IDC_OVERLAY_INFORMATION));
        Click(page, IDC_CREATE_NEW_OVERLAY);
        EXPECT_TRUE(IsChecked(page, IDC_CREATE_NEW_OVERLAY));
        EXPECT_FALSE(Enabled(page, IDC_OVERLAY));
        EXPECT_FALSE(Enabled(page, IDC_OVERLAY_INFORMATION));
        Click(page, IDC_CREATE_NEW_OVERLAY);
        EXPECT_TRUE(Enabled(page, IDC_OVERLAY_INFORMATION));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
}

// Every stamp's button opens its dialog over the page; Cancel in the
// dialog and then in the sheet leaves the settings as they came, byte for
// byte.
TEST_F(OverlayPage, EachButtonOpensItsDialogAndCancelKeepsTheSettings)
{
    struct Row {
        int check;  // turned on first so the button can be used (0: none)
        int button;
        const char16_t *caption;
    } const rows[] = {
        {IDC_WATERMARK, IDC_EDIT_NEWADD, u"Watermark"},
        {IDC_COPY_PROTECT, IDC_COPY_PROTECT_SETTING, u"Copy Protect"},
        {IDC_DATE_TIME, IDC_DATE_TIME_SETTING, u"Date / Time / Page"},
        {IDC_HEADER_FOOTER, IDC_HEADER_FOOTER_SETTING, u"Header / Footer"},
        {0, IDC_OVERLAY_INFORMATION, u"Overlay Information"},
    };
    std::vector<std::u16string> seen;
    prefsheet::Result r = Run([&](HWND sheet, HWND page) {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.button);
            if (row.check && !IsChecked(page, row.check))
                Click(page, row.check);
            ASSERT_TRUE(Enabled(page, row.button));
            static std::u16string caption;
            static int shots;
            caption.clear();
            PdTestOnNextDialog(
                [](HWND dlg, void *) {
                    caption = Caption(dlg);
                    std::string png = std::string(PAGES_PICTURE_DIR) + "/overlay-dialog-" +
                                      std::to_string(++shots) + ".png";
                    PdTestCaptureWindow(dlg, png.c_str());
                    PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
                },
                nullptr);
            Click(page, row.button);
            seen.push_back(caption);
        }
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(r.rc, IDCANCEL);
    // Cancel writes nothing back: the next look finds the settings as they were.
    prefsheet::Result again = Run([](HWND sheet, HWND) { PdTestSheetPressButton(sheet, IDOK); });
    ASSERT_EQ(again.rc, IDOK);
    EXPECT_EQ(ChangedFields(base_, again.devmode), std::set<std::string>());
    ASSERT_EQ(seen.size(), sizeof rows / sizeof rows[0]);
    for (size_t i = 0; i < seen.size(); i++)
        EXPECT_NE(seen[i].find(rows[i].caption), std::u16string::npos)
            << "dialog " << i << " was " << std::string(seen[i].begin(), seen[i].end());

}

// The Watermark dialog's OK with a number out of its range: a warning that
// names the number and gives its range, the dialog kept open on the field.
TEST_F(OverlayPage, TheWatermarkDialogsRangeWarningsGiveTheirRanges)
{
    struct Field {
        int id;
        const char16_t *bad, *good;
        const char16_t *range;
    };
    static const Field fields[] = {
        {IDC_SIZE_EDIT, u"700", u"72", u"Watermark size: 7 to 600 points"},
        {IDC_ANGLE, u"200", u"30", u"Watermark angle: -180 to 180 degrees"},
        {IDC_WATERMARK_X, u"-150", u"10", u"Watermark position: -100 to 100"},
        {IDC_WATERMARK_Y, u"101", u"-10", u"Watermark position: -100 to 100"},
    };
    struct Seen {
        std::vector<std::u16string> texts;
        std::vector<bool> stayed, focused;
    };
    static Seen seen;
    seen = Seen();
    Run([&](HWND sheet, HWND page) {
        Click(page, IDC_WATERMARK);
        PdTestOnNextDialog(
            [](HWND dlg, void *) {
                for (const Field &f : fields) {
                    HWND edit = GetDlgItem(dlg, f.id);
                    Retype(edit, f.bad);
                    PdMessageBoxReset();
                    PdQueueMessageBoxAnswer(IDOK);
                    PdTestClickControl(GetDlgItem(dlg, IDOK));
                    PdTestPump();
                    PDMESSAGEBOXLOG box = {};
                    seen.texts.push_back(PdGetMessageBox(0, &box) && box.pText ? (const char16_t *)box.pText
                                                                                : u"<no box>");
                    seen.stayed.push_back(IsWindow(dlg) && IsWindowVisible(dlg));
                    seen.focused.push_back(GetFocus() == edit);
                    Retype(edit, f.good);
                }
                PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
            },
            nullptr);
        Click(page, IDC_EDIT_NEWADD);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_EQ(seen.texts.size(), std::size(fields));
    for (size_t i = 0; i < std::size(fields); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen.texts[i], std::u16string(u"Enter a value within the following range. \n") + fields[i].range);
        EXPECT_TRUE(seen.stayed[i]);
        EXPECT_TRUE(seen.focused[i]);
    }
}

// The frame and Repeat chosen in the Watermark dialog show in its preview
// at once: a square or a circle stands round the mark with room on every
// side, and Repeat lays the mark down the sheet in several rows.
TEST_F(OverlayPage, TheWatermarkDialogsPreviewShowsTheFrameAndRepeat)
{
    struct Shot {
        const char *name;
        RECT sheet, mark;
        std::vector<int> rows;  // the middles of the runs of ink down the sheet's middle
    };
    static std::vector<Shot> shots;
    shots.clear();
    Run([&](HWND sheet, HWND page) {
        Click(page, IDC_WATERMARK);
        PdTestOnNextDialog(
            [](HWND dlg, void *) {
                auto shoot = [dlg](const char *name) {
                    const std::string png = std::string(PAGES_PICTURE_DIR "/wmframe_") + name + ".png";
                    PdTestPump();
                    ASSERT_TRUE(PdTestCaptureWindow(dlg, png.c_str()));
                    const uifx::PngRegion pv(png, dlg, GetDlgItem(dlg, IDC_SHARING_ICON));
                    ASSERT_TRUE(pv.Loaded());
                    Shot s = {name, {}, {}, {}};
                    s.sheet = pv.BoxOf([](COLORREF c) { return c == RGB(0, 0, 0); }, {3, 3, pv.W() - 3, pv.H() - 3});
                    const RECT inner = {s.sheet.left + 2, s.sheet.top + 2, s.sheet.right - 2, s.sheet.bottom - 2};
                    auto ink = [](COLORREF c) { return c != RGB(255, 255, 255) && c != RGB(0, 0, 0); };
                    s.mark = pv.BoxOf(ink, inner);
                    const int x = (s.sheet.left + s.sheet.right) / 2;
                    int start = -1;
                    for (int y = inner.top; y <= inner.bottom; y++) {
                        bool on = false;
                        for (int dx = -6; dx <= 6 && y < inner.bottom; dx++)
                            on = on || ink(pv.At(x + dx, y));
                        if (on && start < 0)
                            start = y;
                        if (!on && start >= 0) {
                            s.rows.push_back((start + y - 1) / 2);
                            start = -1;
                        }
                    }
                    shots.push_back(s);
                };
                HWND frame = GetDlgItem(dlg, IDC_WATERMARK_FRAME);
                Retype(GetDlgItem(dlg, IDC_ANGLE), u"0");
                // Small enough that the page holds the text in its frame
                // whole (a larger stamp is reduced to fit, frame and all).
                Retype(GetDlgItem(dlg, IDC_SIZE_EDIT), u"36");
                shoot("none");
                ASSERT_TRUE(PdTestPickComboText(frame, u"Square"));
                shoot("square");
                ASSERT_TRUE(PdTestPickComboText(frame, u"Circle"));
                shoot("circle");
                ASSERT_TRUE(PdTestPickComboText(frame, u"None"));
                PdTestClickControl(GetDlgItem(dlg, IDC_MULTISTAMP));
                shoot("repeat");
                PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
            },
            nullptr);
        Click(page, IDC_EDIT_NEWADD);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_EQ(shots.size(), 4u);
    const Shot &none = shots[0];
    ASSERT_FALSE(IsRectEmpty(&none.sheet)) << "no sheet in the preview";
    ASSERT_FALSE(IsRectEmpty(&none.mark)) << "no mark on the sheet";
    EXPECT_EQ(none.rows.size(), 1u);
    for (const Shot *f : {&shots[1], &shots[2]}) {
        SCOPED_TRACE(f->name);
        EXPECT_LT(f->mark.left, none.mark.left - 1);
        EXPECT_GT(f->mark.right, none.mark.right + 1);
        EXPECT_LT(f->mark.top, none.mark.top - 1);
        EXPECT_GT(f->mark.bottom, none.mark.bottom + 1);
    }
    EXPECT_GE(shots[3].rows.size(), 3u) << "Repeat lays the mark in rows down the sheet";
}

// OK writes what was changed on the page and nothing else.
TEST_F(OverlayPage, OkWritesExactlyTheChangedFields)
{
    struct Row {
        const char *name;
        std::function<void(HWND page)> act;
        std::set<std::string> fields;
    } const rows[] = {
        {"watermark",
         [](HWND page) {
             Click(page, IDC_WATERMARK);
             ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(page, IDC_WATERMARK_LIST), 2));
             PdTestPump();
         },
         {"bWmk", "wWmkListPos", "WmkInfo"}},
        {"stamps",
         [](HWND page) {
             Click(page, IDC_COPY_PROTECT);
             Click(page, IDC_HEADER_FOOTER);
             Click(page, IDC_DATE_TIME);
         },
         {"bCopyProtect", "bHeadFooter", "DateTimePageNo"}},
        {"create form", [](HWND page) { Click(page, IDC_CREATE_NEW_OVERLAY); }, {"bCreateForm"}},
        {"on and off again",
         [](HWND page) {
             Click(page, IDC_COPY_PROTECT);
             Click(page, IDC_COPY_PROTECT);
         },
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        prefsheet::Result r = Run([&](HWND sheet, HWND page) {
            row.act(page);
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_EQ(ChangedFields(base_, r.devmode), row.fields);
        if (std::string(row.name) == "watermark") {
            EXPECT_EQ(Oem(r.devmode)->bWmk, 1);
            EXPECT_EQ(Oem(r.devmode)->wWmkListPos, 2);
            EXPECT_NE(Oem(r.devmode)->WmkInfo.szWmkStr[0], 0);
        }
    }
}

// Default puts the page's fields back, the watermark and its position too.
TEST_F(OverlayPage, DefaultPutsThePageBack)
{
    const LRESULT defaultPos = Oem(base_)->wWmkListPos;
    prefsheet::Result r = Run([&](HWND sheet, HWND page) {
        Click(page, IDC_WATERMARK);
        ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(page, IDC_WATERMARK_LIST), 3));
        PdTestPump();
        Click(page, IDC_COPY_PROTECT);
        Click(page, IDC_PAGENUMBER);
        Click(page, IDC_DEFAULT);
        EXPECT_FALSE(IsChecked(page, IDC_WATERMARK));
        EXPECT_FALSE(IsChecked(page, IDC_COPY_PROTECT));
        EXPECT_FALSE(IsChecked(page, IDC_PAGENUMBER));
        EXPECT_EQ(SendDlgItemMessageW(page, IDC_WATERMARK_LIST, LB_GETCURSEL, 0, 0), defaultPos);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(ChangedFields(base_, r.devmode), std::set<std::string>());
}

// ---- end to end: chosen in printprefs, printed by printhost ----------------------------

std::string Slurp(const std::string &p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string OpText(const xlcheck::Op &op)
{
    const xlcheck::Attr *data = op.name == "Text" ? op.find(0xAB) : nullptr;
    std::string s;
    for (size_t k = 0; data && k < data->v.size(); ++k)
        s += (char)data->v.integer(k);
    return s;
}

TEST_F(OverlayPage, AWatermarkChosenInThePreferencesIsPrinted)
{
    const std::string dir = PAGES_PICTURE_DIR;
    const std::string dm = dir + "/overlay-wm.dm", job = dir + "/overlay-wm.prn", err = dir + "/overlay-wm.err";
    std::string prefs = std::string("'") + PRINTPREFS_PATH + "' --state :memory: --driver-dir '" + PD_BIN_DIR +
                        "' -e 'page \"Watermark/Overlay\"; check 1208' -o '" + dm +
                        "' --png-dir '" + dir + "' >/dev/null 2>'" + err + "'";
    int st = std::system(prefs.c_str());
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << Slurp(err);
    std::string dmBytes = Slurp(dm);
    ASSERT_GT(dmBytes.size(), kOemAt + sizeof(OEMDEV));
    const OEMDEV *oem = (const OEMDEV *)(dmBytes.data() + kOemAt);
    EXPECT_EQ(oem->bWmk, 1);
    // The watermark's text as the record carries it.
    WMARKINFO w;
    memcpy(&w, &oem->WmkInfo, sizeof w);
    std::string text;
    for (size_t k = 0; k < 129 && w.szWmkStr[k]; k++)
        text += (char)w.szWmkStr[k];
    ASSERT_FALSE(text.empty());
    std::ofstream(dir + "/overlay-wm.page") << "page\n";
    std::string print = std::string("'") + PRINTHOST_PATH + "' -q -o '" + job + "' --devmode '" + dm + "' '" + dir +
                        "/overlay-wm.page' 2>'" + err + "'";
    st = std::system(print.c_str());
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << Slurp(err);
    std::string bytes = Slurp(job);
    xlcheck::Result res = xlcheck::CheckJob((const uint8_t *)bytes.data(), bytes.size());
    EXPECT_TRUE(res.errors.empty()) << (res.errors.empty() ? "" : res.errors.front());
    bool found = false;
    for (const xlcheck::Op &op : res.ops)
        found = found || OpText(op) == text;
    EXPECT_TRUE(found) << "the watermark's text \"" << text << "\" is not in the job";
}


// The form file dialog of a job that creates a form: the name
// "Letterhead" and the file C:\Forms\letter.zfo.
void NameTheForm(HWND dlg, void *)
{
    HWND hook = nullptr;
    for (HWND c = GetWindow(dlg, GW_CHILD); c && !hook; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgItem(c, IDC_FORM_NAME))
            hook = c;
    ASSERT_NE(hook, nullptr);
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(hook, IDC_FORM_NAME)));
    PdTestType((LPCWSTR)u"Letterhead");
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(dlg, IDC_BBACKCOVER)));
    PdTestType((LPCWSTR)u"C:\\Forms\\letter.zfo");
    PdTestPump();
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(dlg, IDOK)));
    PdTestPump();
}

// A one-page job printed with the settings: a frame and a word.
std::string PrintLetterJob(const std::vector<BYTE> &dm)
{
    std::string err;
    const std::string job = prefsheet::PrintJob(
        dm, u"form job",
        [](HDC hdc) {
            StartPage(hdc);
            Rectangle(hdc, 300, 300, 1500, 900);
            TextOutW(hdc, 400, 500, (LPCWSTR)u"LETTERHEAD", 10);
            EndPage(hdc);
        },
        &err);
    EXPECT_EQ(err, "");
    return job;
}

// The form C:\Forms\letter.zfo ("Letterhead") made as a person makes it:
// "Create New Overlay" chosen on the page, then a job printed, whose form
// file dialog is answered.
void CreateLetterForm(const std::function<prefsheet::Result(std::function<void(HWND, HWND)>)> &run)
{
    ASSERT_TRUE(CreateDirectoryW((LPCWSTR)u"C:\\Forms", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    prefsheet::Result create = run([](HWND sheet, HWND page) {
        Click(page, IDC_CREATE_NEW_OVERLAY);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(create.rc, IDOK);
    ASSERT_EQ(Oem(create.devmode)->bCreateForm, 1);
    PdTestOnNextDialog(NameTheForm, nullptr);
    PrintLetterJob(create.devmode);
}

// A form made by printing to it: the job that creates the form asks for
// its file and name, the Overlay page and its Overlay Information dialog
// then list it, and a later job with the overlay chosen there carries the
// form's page as a stream run on the page.
TEST_F(OverlayPage, AFormPrintedIntoAFileIsListedAndPrintedAsAnOverlay)
{
    CreateLetterForm([&](std::function<void(HWND, HWND)> f) { return Run(f); });
    auto print = PrintLetterJob;
    // The Overlay page lists the new form; Overlay Information shows it and
    // the overlay is chosen.
    static std::u16string listed, inDialog;
    prefsheet::Result chosen = Run([](HWND sheet, HWND page) {
        WCHAR t[200] = {};
        SendDlgItemMessageW(page, IDC_OVERLAY_LIST, LB_GETTEXT, 0, (LPARAM)t);
        listed = (const char16_t *)t;
        Click(page, IDC_OVERLAY);
        PdTestOnNextDialog(
            [](HWND dlg, void *) {
                WCHAR t2[200] = {};
                SendDlgItemMessageW(dlg, IDC_OVERLAY_LIST, LB_GETTEXT, 0, (LPARAM)t2);
                inDialog = (const char16_t *)t2;
                ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(dlg, IDC_OVERLAY_LIST), 0));
                PdTestPump();
                ASSERT_TRUE(PdTestClickControl(GetDlgItem(dlg, IDOK)));
                PdTestPump();
            },
            nullptr);
        Click(page, IDC_OVERLAY_INFORMATION);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(chosen.rc, IDOK);
    EXPECT_EQ(listed, u"letter.zfo (Letterhead)");
    EXPECT_EQ(inDialog, u"letter.zfo (Letterhead)");
    ASSERT_EQ(Oem(chosen.devmode)->bOverlay, 1);
    EXPECT_EQ(Oem(chosen.devmode)->nFormListPos, 0);
    EXPECT_EQ(Oem(chosen.devmode)->bCreateForm, 0);
    const std::string job = print(chosen.devmode);
    ASSERT_FALSE(job.empty());
    xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    EXPECT_TRUE(r.errors.empty()) << r.listing;
    size_t begins = 0, runs = 0;
    for (const xlcheck::Op &op : r.ops) {
        begins += op.name == "BeginStream";
        runs += op.name == "ExecStream";
    }
    EXPECT_EQ(begins, 1u) << r.listing;
    EXPECT_EQ(runs, 1u);
}

// A chosen form whose file is gone (deleted, or on a share that is away)
// keeps its place in the list, and the sheet says why nothing can be
// printed with it before a job is refused: the page's hint area, and the
// first line of Overlay Information's details, whose form name and paper
// stay blank.
TEST_F(OverlayPage, AChosenFormWhoseFileIsGoneSaysWhyBeforePrinting)
{
    CreateLetterForm([&](std::function<void(HWND, HWND)> f) { return Run(f); });
    prefsheet::Result chosen = Run([](HWND sheet, HWND page) {
        Click(page, IDC_OVERLAY);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(chosen.rc, IDOK);
    ASSERT_EQ(Oem(chosen.devmode)->bOverlay, 1);
    ASSERT_TRUE(DeleteFileW((LPCWSTR)u"C:\\Forms\\letter.zfo"));
    static std::u16string hint, listed, info;
    hint = listed = info = u"(not read)";
    prefsheet::Result r = prefsheet::OpenPrintingPreferences(
        [](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, kTitle);
            ASSERT_NE(page, nullptr);
            hint = uifx::Text(GetDlgItem(page, IDC_HINTTEXT));
            WCHAR t[200] = {};
            SendDlgItemMessageW(page, IDC_OVERLAY_LIST, LB_GETTEXT, 0, (LPARAM)t);
            listed = (const char16_t *)t;
            PdTestOnNextDialog(
                [](HWND dlg, void *) {
                    info = uifx::Text(GetDlgItem(dlg, IDC_INFORMATION));
                    PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/overlay-information-form-gone.png");
                    PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
                },
                nullptr);
            Click(page, IDC_OVERLAY_INFORMATION);
            PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/overlay-form-gone.png");
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        &chosen.devmode);
    ASSERT_TRUE(r.scriptRan);
    const std::u16string why =
        u"The file of the chosen overlay form cannot be opened, so nothing can be printed with it: make the form again, "
        u"or choose another.";
    EXPECT_NE(listed.find(u"letter.zfo"), std::u16string::npos) << "the entry keeps its place";
    EXPECT_NE(hint.find(why), std::u16string::npos) << layoutcheck::Utf8(hint);
    EXPECT_EQ(info.rfind(why + u"\r\n", 0), 0u) << layoutcheck::Utf8(info);
    EXPECT_NE(info.find(u"letter.zfo"), std::u16string::npos) << "the file's name still shown";
}

// A printer that missed its installation event, opened first through its
// printing preferences: the module initialises it then (once), so the
// page lists the built-in watermarks; over a list without entries the
// Watermark box never turns a watermark on.
TEST(FreshPrinter, PreferencesFirstInitialiseThePrinterAndAnEmptyListPrintsNoWatermark)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    auto initialised = []() {
        HANDLE h = prefsheet::OpenSamplePrinter();
        DWORD type = 0, v = 0, cb = 0;
        const bool set = GetPrinterDataW(h, (LPWSTR)u"InitializeData", &type, (BYTE *)&v, sizeof v, &cb) ==
                         ERROR_SUCCESS;
        ClosePrinter(h);
        return set;
    };
    ASSERT_FALSE(initialised());
    LRESULT listed = -1;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, kTitle);
        ASSERT_NE(page, nullptr);
        listed = SendDlgItemMessageW(page, IDC_WATERMARK_LIST, LB_GETCOUNT, 0, 0);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
    EXPECT_GE(listed, 4) << "the built-in watermarks, written by the initialisation";
    EXPECT_TRUE(initialised());

    // The printer's list emptied: ticking Watermark leaves it off.
    HANDLE h = prefsheet::OpenSamplePrinter();
    DWORD none = 0;
    ASSERT_EQ(SetPrinterDataW(h, (LPWSTR)u"WMInfoCnt", REG_DWORD, (BYTE *)&none, sizeof none), (DWORD)ERROR_SUCCESS);
    ClosePrinter(h);
    r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, kTitle);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(SendDlgItemMessageW(page, IDC_WATERMARK_LIST, LB_GETCOUNT, 0, 0), 0);
        Click(page, IDC_WATERMARK);
        EXPECT_FALSE(IsChecked(page, IDC_WATERMARK));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Oem(r.devmode)->bWmk, 0) << "no watermark the list does not show";
}

// Who may edit a public watermark is decided by the watermark, not by its
// place in the list: a printer user may edit the built-in ones wherever
// they stand, and not one the administrator added, even at the top.
TEST(WatermarkEditRight, DecidedByTheEntryNotItsPosition)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    // The first opening initialises the printer with its built-in marks.
    ASSERT_EQ(prefsheet::OpenPrintingPreferences([](HWND sheet) { PdTestSheetPressButton(sheet, IDCANCEL); }).rc,
              IDCANCEL);
    HANDLE h = prefsheet::OpenSamplePrinter();
    DWORD type = 0, count = 0, cb = 0;
    ASSERT_EQ(GetPrinterDataW(h, (LPWSTR)u"WMInfoCnt", &type, (BYTE *)&count, sizeof count, &cb),
              (DWORD)ERROR_SUCCESS);
    ASSERT_GE(count, 2u);
    std::vector<WMARKINFO> list(count + 1);
    for (DWORD i = 0; i < count; i++) {
        std::u16string name = u"WaterMark" + std::u16string(1, (char16_t)('1' + i));
        ASSERT_LT(i, 9u);
        ASSERT_EQ(GetPrinterDataW(h, (LPWSTR)name.c_str(), &type, (BYTE *)&list[i + 1], sizeof(WMARKINFO), &cb),
                  (DWORD)ERROR_SUCCESS);
    }
    // The administrator's own mark (no key: not built in) put first.
    list[0] = list[1];
    memset(list[0].szKey, 0, sizeof list[0].szKey);
    memset(list[0].szWmkTitle, 0, sizeof list[0].szWmkTitle);
    memcpy(list[0].szWmkTitle, u"Team Mark", sizeof(u"Team Mark"));
    for (DWORD i = 0; i <= count; i++) {
        std::u16string name = u"WaterMark" + std::u16string(1, (char16_t)('1' + i));
        ASSERT_EQ(SetPrinterDataW(h, (LPWSTR)name.c_str(), REG_BINARY, (BYTE *)&list[i], sizeof(WMARKINFO)),
                  (DWORD)ERROR_SUCCESS);
    }
    DWORD n = count + 1;
    ASSERT_EQ(SetPrinterDataW(h, (LPWSTR)u"WMInfoCnt", REG_DWORD, (BYTE *)&n, sizeof n), (DWORD)ERROR_SUCCESS);
    ClosePrinter(h);
    ASSERT_TRUE(PdSetPrinterAdmin(prefsheet::PrinterName(), FALSE));

    bool teamEditable = true, lastBuiltinEditable = false;
    // The printing preferences as a user without the administrator's right
    // opens them.
    std::function<void(HWND)> script = [&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, kTitle);
        ASSERT_NE(page, nullptr);
        Click(page, IDC_WATERMARK);
        ASSERT_TRUE(IsChecked(page, IDC_WATERMARK));
        ASSERT_EQ(SendDlgItemMessageW(page, IDC_WATERMARK_LIST, LB_GETCOUNT, 0, 0), (LRESULT)n);
        ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(page, IDC_WATERMARK_LIST), 0));
        PdTestPump();
        teamEditable = Enabled(page, IDC_EDIT_NEWADD);
        ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(page, IDC_WATERMARK_LIST), (int)count));
        PdTestPump();
        lastBuiltinEditable = Enabled(page, IDC_EDIT_NEWADD);
        PdTestSheetPressButton(sheet, IDCANCEL);
    };
    HANDLE user = nullptr;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)prefsheet::PrinterName(), &user, nullptr));
    std::vector<BYTE> out((size_t)DocumentPropertiesW(nullptr, user, (LPWSTR)prefsheet::PrinterName(), nullptr,
                                                      nullptr, 0));
    prefsheet::detail::Script() = &script;
    prefsheet::detail::Ran() = false;
    PdTestOnNextDialog(prefsheet::detail::OnSheet, nullptr);
    DocumentPropertiesW(nullptr, user, (LPWSTR)prefsheet::PrinterName(), (DEVMODEW *)out.data(), nullptr,
                        DM_IN_PROMPT | DM_OUT_BUFFER);
    prefsheet::detail::Script() = nullptr;
    ClosePrinter(user);
    EXPECT_TRUE(prefsheet::detail::Ran());
    EXPECT_FALSE(teamEditable) << "the administrator's mark, first in the list";
    EXPECT_TRUE(lastBuiltinEditable) << "a built-in mark, last in the list";
}

// The tip a person sees resting the mouse on a control, or "" when none
// shows.
std::u16string TipOver(HWND control)
{
    PdTestMouseMove(control, 3, 3);
    PdTestAdvanceClock(20);
    PdTestPump();
    HWND tip = prefsheet::VisibleTip();
    WCHAR text[4200] = {};
    TOOLINFOW ti = {};
    ti.cbSize = sizeof ti;
    ti.lpszText = text;
    if (!tip || !SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, (LPARAM)&ti))
        return u"";
    std::u16string out = (const char16_t *)text;
    PdTestMouseMove(GetParent(control), 1, 1);
    PdTestAdvanceClock(31000);
    PdTestPump();
    return out;
}

// Shown on a printer with a device, the page asks the device for the
// stamps it applies itself (its kind-4 settings) and, on the same
// connection, for its header/footer settings; each stamp the device applies
// is said beside its check box.  When either read fails none is said, also
// after an earlier read found some.
TEST(OverlayDeviceRead, TheDevicesOwnStampsAreSaidBesideTheirBoxes)
{
    const std::string dir = standindrv::DriverFolder(true);
    PdSetDriverDir(dir.c_str());
    PdRegistryReset();
    PdSpoolReset();
    PdTestDialogReset();
    PdMessageBoxReset();
    ASSERT_TRUE(PdAddPort(WSTR("IP_192.0.2.7"), WSTR("Standard TCP/IP Port"), WSTR("192.0.2.7"), nullptr));
    ASSERT_TRUE(PdAddPrinter(prefsheet::PrinterName(), WSTR("IP_192.0.2.7"), WSTR("PCL XL Driver"), TRUE));
    const std::string script = dir + "/lnkapi-overlay.txt", log = dir + "/lnkapi-overlay.log";
    setenv("PDLNKAPI_SCRIPT", script.c_str(), 1);
    setenv("PDLNKAPI_LOG", log.c_str(), 1);
    struct Stamp {
        int icon;
        const char16_t *words;
    } const stamps[] = {{IDC_COPY_PROTECT_ICON, u"own copy protection"},
                        {IDC_DATE_TIME_ICON, u"own date stamp"},
                        {IDC_PAGENUMBER_ICON, u"own page numbers"},
                        {IDC_HEADER_FOOTER_ICON, u"own header and footer"}};
    struct Row {
        const char *name, *device;
        bool said[4];
    } const rows[] = {
        {"copy protection and date", "anonymous 0\npermtext 4 1088 On\npermbyte 4 348 1\n", {true, true, false, false}},
        {"page numbers and header/footer", "anonymous 0\npermbyte 4 624 1\npermtext 4 1652 On\n",
         {false, false, true, true}},
        {"header/footer read fails", "anonymous 0\npermtext 4 1088 On\nperm 5 3\n", {false, false, false, false}},
        {"stamp read fails", "anonymous 0\npermtext 4 1088 On\nperm 4 3\n", {false, false, false, false}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(script) << row.device;
        std::ofstream(log, std::ios::trunc).close();
        std::vector<std::u16string> tips;
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, kTitle);
            ASSERT_NE(page, nullptr);
            for (const Stamp &st : stamps)
                tips.push_back(TipOver(GetDlgItem(page, st.icon)));
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        ASSERT_TRUE(r.scriptRan);
        ASSERT_EQ(tips.size(), std::size(stamps));
        for (size_t i = 0; i < std::size(stamps); i++)
            EXPECT_EQ(tips[i].find(stamps[i].words) != std::u16string::npos, row.said[i])
                << std::string(tips[i].begin(), tips[i].end());
        // The header/footer settings come on the stamps' connection.
        std::ifstream in(log);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t stampsAt = all.find("LAPIGetDevicePermanentSetting 4");
        ASSERT_NE(stampsAt, std::string::npos) << all;
        const size_t hfAt = all.find("LAPIGetDevicePermanentSetting 5", stampsAt);
        ASSERT_NE(hfAt, std::string::npos) << all;
        EXPECT_EQ(all.substr(stampsAt, hfAt - stampsAt).find("LAPIAccessEnd"), std::string::npos) << all;
        EXPECT_NE(all.find("LAPIAccessEnd", hfAt), std::string::npos) << "the connection ends";
    }
    unsetenv("PDLNKAPI_SCRIPT");
    unsetenv("PDLNKAPI_LOG");
    PdSpoolReset();
}

// ---- models of another stamp group -------------------------------------------------------

// The sample with its header/footer group value replaced.
class OverlayStampGroup : public ::testing::Test {
protected:
    void Install(const std::string &value)
    {
        dir_ = modelvariant::Install("overlay-" + value, [&](std::string &line, std::ostream &) {
            if (line == "HeaderFooterNumber = HeaderFooter")
                line = "HeaderFooterNumber = " + value;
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

// A "Number" model shows Numbering with its button in the place of the
// header/footer group; the button follows the box and opens the Numbering
// dialog, and the numbering ticked reaches the job.  A model with neither
// value shows neither group.
TEST_F(OverlayStampGroup, ANumberModelShowsNumberingInsteadOfHeaderFooter)
{
    const int headerFooter[] = {IDC_HEADER_FOOTER, IDC_HFE_DEVSETTING01, IDC_HEADER_FOOTER_SETTING};
    const int numbering[] = {IDC_NUMBERING_CHECK, IDC_NUMBERING_SETTING};
    {
        SCOPED_TRACE("neither group");
        Install("None");
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, kTitle);
            ASSERT_NE(page, nullptr);
            for (int id : headerFooter)
                EXPECT_FALSE(Visible(page, id)) << id;
            for (int id : numbering)
                EXPECT_FALSE(Visible(page, id)) << id;
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        ASSERT_TRUE(r.scriptRan);
    }
    Install("Number");
    static std::u16string s_dialog;
    s_dialog.clear();
    bool buttonBefore = true, buttonAfter = false;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, kTitle);
        ASSERT_NE(page, nullptr);
        for (int id : headerFooter)
            EXPECT_FALSE(Visible(page, id)) << id;
        for (int id : numbering)
            EXPECT_TRUE(Visible(page, id)) << id;
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/overlay-numbering.png"));
        buttonBefore = Enabled(page, IDC_NUMBERING_SETTING);
        Click(page, IDC_NUMBERING_CHECK);
        EXPECT_TRUE(IsChecked(page, IDC_NUMBERING_CHECK));
        buttonAfter = Enabled(page, IDC_NUMBERING_SETTING);
        PdTestOnNextDialog(
            [](HWND dlg, void *) {
                s_dialog = Caption(dlg);
                PdTestClickControl(GetDlgItem(dlg, IDOK));
            },
            nullptr);
        Click(page, IDC_NUMBERING_SETTING);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_FALSE(buttonBefore) << "the button of a numbering that is off";
    EXPECT_TRUE(buttonAfter);
    EXPECT_EQ(std::string(s_dialog.begin(), s_dialog.end()), "Numbering");
    EXPECT_EQ(Oem(r.devmode)->bNumbering, 1);
    std::string err;
    const std::string job = prefsheet::PrintJob(
        r.devmode, u"numbered",
        [](HDC hdc) {
            StartPage(hdc);
            TextOutW(hdc, 400, 500, (LPCWSTR)u"numbered", 8);
            EndPage(hdc);
        },
        &err);
    ASSERT_EQ(err, "");
    const size_t at = job.find("@PJL SET NUMBERING=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(job.substr(at, job.find('\r', at) - at), "@PJL SET NUMBERING=OFF");
}

// ---- printer connections ------------------------------------------------------------------

// The sample printer added as a printer of this computer or as a
// connection to a print server's printer, with a form made by printing to
// it; the sheets opened on it by name.
class OverlayOnConnection : public ::testing::Test {
protected:
    void TearDown() override
    {
        PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
        PdSpoolReset();
    }
    void Add(bool connection)
    {
        name_ = namedprinter::AddSamplePrinter(connection);
        ASSERT_FALSE(name_.empty());
    }
    prefsheet::Result Preferences(std::function<void(HWND)> script)
    {
        return namedprinter::OpenPrintingPreferences(name_, script);
    }
    // EMF spooling set on the printer's Setting page.
    void SetEmfSpooling(bool on)
    {
        static bool s_on;
        s_on = on;
        prefsheet::Result r = namedprinter::OpenPrinterProperties(name_, [](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Settings");
            if (!page)
                page = prefsheet::ShowPage(sheet, u"Setting");
            ASSERT_NE(page, nullptr);
            if (IsChecked(page, IDC_USE_EMF_SPOOLING) != s_on)
                Click(page, IDC_USE_EMF_SPOOLING);
            ASSERT_EQ(IsChecked(page, IDC_USE_EMF_SPOOLING), s_on);
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_TRUE(r.scriptRan);
    }
    // A form printed into C:\Forms\letter.zfo with "Create New Overlay".
    void MakeForm()
    {
        ASSERT_TRUE(CreateDirectoryW((LPCWSTR)u"C:\\Forms", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        prefsheet::Result create = Preferences([](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, kTitle);
            ASSERT_NE(page, nullptr);
            Click(page, IDC_CREATE_NEW_OVERLAY);
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(create.rc, IDOK);
        PdTestOnNextDialog(NameTheForm, nullptr);
        HDC hdc = CreateDCW(nullptr, (LPCWSTR)name_.c_str(), nullptr, (const DEVMODEW *)create.devmode.data());
        ASSERT_NE(hdc, nullptr);
        DOCINFOW di = {sizeof di, (LPCWSTR)u"form", nullptr, nullptr, 0};
        ASSERT_GT(StartDocW(hdc, &di), 0);
        StartPage(hdc);
        TextOutW(hdc, 400, 500, (LPCWSTR)u"LETTERHEAD", 10);
        EndPage(hdc);
        EndDoc(hdc);
        DeleteDC(hdc);
    }
    std::u16string name_;
};

// Who may create a form and who may print one over the document: on a
// printer connection with EMF spooling on, an older system allows
// neither; a newer one allows creating but not the overlay, which it also
// refuses under a watermark; a printer of this computer allows both.
TEST_F(OverlayOnConnection, CreatingAndPrintingAFormFollowTheConnectionAndSpooling)
{
    struct Case {
        const char *name;
        bool connection, oldSystem, emf, watermark;
        bool create, overlay;
    } cases[] = {
        {"local, XP, EMF", false, true, true, false, true, true},
        {"connection, XP, EMF", true, true, true, false, false, false},
        {"connection, XP, no EMF", true, true, false, false, true, true},
        {"connection, XP, no EMF, watermark", true, true, false, true, true, true},
        {"connection, 10, EMF", true, false, true, false, true, false},
        {"connection, 10, no EMF", true, false, false, false, true, true},
        {"connection, 10, no EMF, watermark", true, false, false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Add(c.connection);
        MakeForm();
        SetEmfSpooling(c.emf);
        if (c.oldSystem)
            PdSetVersion(5, 1, 2600, VER_PLATFORM_WIN32_NT);
        bool create = false, overlay = false;
        int forms = 0;
        prefsheet::Result r = Preferences([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, kTitle);
            ASSERT_NE(page, nullptr);
            if (IsChecked(page, IDC_WATERMARK) != c.watermark)
                Click(page, IDC_WATERMARK);
            ASSERT_EQ(IsChecked(page, IDC_WATERMARK), c.watermark);
            forms = (int)SendDlgItemMessageW(page, IDC_OVERLAY_LIST, LB_GETCOUNT, 0, 0);
            create = Enabled(page, IDC_CREATE_NEW_OVERLAY);
            overlay = Enabled(page, IDC_OVERLAY);
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        ASSERT_TRUE(r.scriptRan);
        EXPECT_EQ(forms, 1) << "the form made by printing";
        EXPECT_EQ(create, c.create) << "Create New Overlay";
        EXPECT_EQ(overlay, c.overlay) << "Overlay";
        PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
    }
}

// The preview lays the form's mark where the job lays the form: over the
// page of one page a side, and under each page of an N-up sheet and of a
// booklet's spread that the rule selects, in that page's cell, drawn down
// to it, never across the cells or the fold.  Read in the Layout page's
// pane: the pixels the overlay changes against the same picture without
// it, by the cells of the sheet.
TEST_F(OverlayPage, ThePreviewLaysTheFormsMarkUnderEachPageItsRuleSelects)
{
    CreateLetterForm([&](std::function<void(HWND, HWND)> f) { return Run(f); });
    struct Row {
        const char *what;
        const char16_t *nup;   // Pages per Sheet, or none
        bool booklet;
        const char16_t *rule;
        int cols, rows;
        std::set<int> marked;   // the cells (row by row) under a page the rule selects
    };
    const Row rows[] = {
        {"1 in 1, all pages", nullptr, false, u"All Pages", 1, 1, {0}},
        {"4 in 1, all pages", u"4 in 1", false, u"All Pages", 2, 2, {0, 1, 2, 3}},
        {"4 in 1, even pages", u"4 in 1", false, u"Even Pages", 2, 2, {1, 3}},
        {"booklet, all pages", nullptr, true, u"All Pages", 2, 1, {0, 1}},
        {"booklet, first page", nullptr, true, u"First Page", 2, 1, {0}},
    };
    static const char16_t *rule;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        rule = row.rule;
        panepixels::Picture with, without;
        for (bool overlay : {true, false}) {
            panepixels::Picture &pane = overlay ? with : without;
            prefsheet::Result r = Run([&](HWND sheet, HWND page) {
                if (overlay) {
                    Click(page, IDC_OVERLAY);
                    PdTestOnNextDialog(
                        [](HWND dlg, void *) {
                            ASSERT_TRUE(PdTestPickComboText(GetDlgItem(dlg, IDC_PAGES), (LPCWSTR)rule));
                            PdTestPump();
                            ASSERT_TRUE(PdTestClickControl(GetDlgItem(dlg, IDOK)));
                            PdTestPump();
                        },
                        nullptr);
                    Click(page, IDC_OVERLAY_INFORMATION);
                }
                HWND layout = prefsheet::ShowPage(sheet, u"Layout");
                if (row.nup) {
                    Click(layout, IDC_PAGES_PER_SHEET_N);
                    ASSERT_TRUE(PdTestPickComboText(GetDlgItem(layout, IDC_NUP), (LPCWSTR)row.nup));
                    PdTestPump();
                }
                if (row.booklet) {
                    ASSERT_TRUE(PdTestPickComboText(GetDlgItem(layout, IDC_DUPLEX), (LPCWSTR)u"Booklet"));
                    PdTestPump();
                }
                pane = panepixels::DrawPane(layout);
                PdTestSheetPressButton(sheet, IDCANCEL);
            });
            ASSERT_EQ(pane.w * pane.h, with.w * with.h);
        }
        ASSERT_GT(with.w, 0);
        panepixels::WritePng(with, std::string(PAGES_PICTURE_DIR "/overlay-mark-") + row.what + ".png");
        const RECT sheet = panepixels::SheetBox(without);
        const LONG sw = sheet.right - sheet.left, sh = sheet.bottom - sheet.top;
        auto changed = [&](int x, int y) { return with.At(x, y) != without.At(x, y); };
        // The changes in each cell, a few pixels clear of its edges (the
        // picture may be drawn down into the pane).
        for (int r = 0; r < row.rows; ++r)
            for (int c = 0; c < row.cols; ++c) {
                const int cell = r * row.cols + c;
                const RECT in = {sheet.left + sw * c / row.cols + 3, sheet.top + sh * r / row.rows + 3,
                                 sheet.left + sw * (c + 1) / row.cols - 3, sheet.top + sh * (r + 1) / row.rows - 3};
                RECT box = {0, 0, 0, 0};
                int n = 0;
                for (int y = in.top; y < in.bottom; ++y)
                    for (int x = in.left; x < in.right; ++x)
                        if (changed(x, y)) {
                            const RECT px = {x, y, x + 1, y + 1};
                            UnionRect(&box, &box, &px);
                            ++n;
                        }
                if (!row.marked.count(cell)) {
                    EXPECT_EQ(n, 0) << "the form's mark on the page of cell " << cell << ", which takes no form";
                    continue;
                }
                EXPECT_GT(n, 20) << "no form's mark under the page of cell " << cell;
                // A booklet's spread marks its pages with a small sheet;
                // one page a side or a cell takes the form over the page.
                if (!row.booklet) {
                    EXPECT_GT(box.right - box.left, (in.right - in.left) / 2) << "the mark of cell " << cell;
                    EXPECT_GT(box.bottom - box.top, (in.bottom - in.top) / 2) << "the mark of cell " << cell;
                }
            }
        // Nothing of the mark runs across a line between two cells: near
        // each such line (a column of pixels, or a row) some line of pixels
        // is left as it was.
        auto clearNear = [&](bool column, LONG at) {
            const LONG from = column ? sheet.top : sheet.left, to = column ? sheet.bottom : sheet.right;
            for (LONG a = at - 3; a <= at + 3; ++a) {
                bool clear = true;
                for (LONG b = from; b < to && clear; ++b)
                    clear = column ? !changed((int)a, (int)b) : !changed((int)b, (int)a);
                if (clear)
                    return true;
            }
            return false;
        };
        for (int c = 1; c < row.cols; ++c)
            EXPECT_TRUE(clearNear(true, sheet.left + sw * c / row.cols)) << "the form's mark runs across the cells";
        for (int r = 1; r < row.rows; ++r)
            EXPECT_TRUE(clearNear(false, sheet.top + sh * r / row.rows)) << "the form's mark runs across the cells";
    }
}

}  // namespace overlay_test
