// The Per Page Setting dialog as a person meets it: opened from a button of
// a test page on the sample model, entries added, their pages typed and
// their settings chosen, the page texts checked, and what OK and Cancel
// leave in the sheet's work area.
#include "dlgfixture.h"
#include "dlghost.h"
#include "perpage/perpagedlg.h"
#include "stores/perpagelist.h"
#include "pageframe/pageskel.h"
#include "pdplat/testapi_user.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_gdi.h"
#include "pdplat/testapi_kernel.h"
#include "pdplat/testapi_shell.h"
#include "../platform_common/uifixture.h"
#include "layoutcheck.h"
#include "panepixels.h"
#include "pdplat/testapi_spool.h"
#include "wintext.h"
#include <winspool.h>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#ifndef PERPAGE_PICTURE_DIR
#define PERPAGE_PICTURE_DIR "."
#endif

namespace perpagedlg_test {

class PerPageDialogTest : public ConstrDialogTest {
protected:
    void SetUp() override
    {
        ConstrDialogTest::SetUp();
        fs_ = PdModule()->Model.pFeatureSet;
        ASSERT_NE(fs_, nullptr);
        saved_ = fs_->caps;
        for (LONG FEATURECAPS::*f : {&FEATURECAPS::bPPS_PaperSrc, &FEATURECAPS::bPPS_Staple, &FEATURECAPS::bPPS_FinishStapling,
                                     &FEATURECAPS::bPPS_HolePunch, &FEATURECAPS::bPPS_TabPaper, &FEATURECAPS::bPPS_TabPosition,
                                     &FEATURECAPS::bPPS_TabPaperSetting, &FEATURECAPS::bPPS_PunchSetting,
                                     &FEATURECAPS::bPPS_StapleSetting})
            fs_->caps.*f = 1;
        fs_->caps.nPPS_LVEditLines = 20;
        sheet_.reset(new TestSheet(model_));
        sheet_->Sheet()->bEditable = TRUE;
        sheet_->Oem()->CoverMFP.bUsePerPageSet = 1;
        sheet_->Oem()->CoverMFP.nPerPageList = 2;
        PdMessageBoxReset();
    }
    void TearDown() override
    {
        if (host_)
            DestroyWindow(host_);
        SHEETWORK *w = GetPageWork(&sheet_->ctx);
        for (int k = 0; k < PERPAGE_LISTS; k++) {
            FreePerPageList((PERPAGELIST *)w->pPerPageList[k]);
            w->pPerPageList[k] = nullptr;
        }
        fs_->caps = saved_;
        ConstrDialogTest::TearDown();
    }
    // Opens the dialog from the test page; the script sees the dialog.
    void RunDialog(std::function<void(HWND)> script)
    {
        if (!host_) {
            host_ = page_.Create(dlgRes_, (LPARAM)&sheet_->ctx);
            ASSERT_NE(host_, nullptr);
        }
        ran_ = page_.Click(host_, IDC_STYLE_SETTING, script);
        EXPECT_TRUE(ran_);
    }
    PERPAGELIST *List(int n) { return GetPagePerPageList(&sheet_->ctx, n); }
    // The constraint check's per-page record of the first sheet.
    PERPAGECHECK *Check() { return GetSheetPerPageCheck(&sheet_->ctx); }
    // Picks the setting item of a kind's name, then the value of an id.
    static void Choose(HWND hDlg, const char16_t *item, LONG id)
    {
        HWND lb = GetDlgItem(hDlg, IDC_PERPAGEADDEDIT_LIST);
        int n = (int)SendMessageW(lb, LB_GETCOUNT, 0, 0), at = -1;
        for (int i = 0; i < n; i++) {
            WCHAR t[128] = {};
            SendMessageW(lb, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
            if (std::u16string(t).rfind(item, 0) == 0)
                at = i;
        }
        ASSERT_GE(at, 0) << "no item";
        PdTestPickListIndex(lb, at);
        PdTestPump();
        HWND cb = GetDlgItem(hDlg, IDC_PERPAGESETTINGCHANGE_COMBO);
        int m = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0), v = -1;
        for (int i = 0; i < m; i++)
            if ((LONG)SendMessageW(cb, CB_GETITEMDATA, (WPARAM)i, 0) == id)
                v = i;
        ASSERT_GE(v, 0) << "no value " << id;
        PdTestPickComboIndex(cb, v);
        PdTestPump();
    }
    static void Add(HWND hDlg, const char16_t *pages)
    {
        PdTestClickControl(GetDlgItem(hDlg, IDC_LIST_ADD));
        PdTestPump();
        PdTestClickControl(GetDlgItem(hDlg, IDC_PAGE_NUMBERS));
        PdTestType(pages);
        PdTestPump();
    }
    // An entry for page 2 on tab paper, its caption typed.
    static void AddCaptionedTabEntry(HWND hDlg, const char16_t *caption)
    {
        Add(hDlg, u"2");
        Choose(hDlg, u"Tab Paper", 1);
        PdTestClickControl(GetDlgItem(hDlg, IDC_CAPTION));
        PdTestType(caption);
        PdTestPump();
    }
    static void ClickRow(HWND hDlg, int row)
    {
        HWND lv = GetDlgItem(hDlg, IDC_PERPAGE_LIST);
        RECT rc = {};
        rc.left = LVIR_BOUNDS;
        SendMessageW(lv, LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&rc);
        PdTestClick(lv, rc.left + 30, (rc.top + rc.bottom) / 2);
        PdTestPump();
    }
    // The text of the setting item whose name begins with the given one.
    static std::u16string ItemText(HWND hDlg, const char16_t *item)
    {
        HWND lb = GetDlgItem(hDlg, IDC_PERPAGEADDEDIT_LIST);
        int n = (int)SendMessageW(lb, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            WCHAR t[128] = {};
            SendMessageW(lb, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
            if (std::u16string(t).rfind(item, 0) == 0)
                return t;
        }
        return u"";
    }
    // A window's client area painted into a memory DC, then read there.
    static void Painted(HWND w, const std::function<void(HDC, const RECT &)> &read)
    {
        RECT rc = {};
        GetClientRect(w, &rc);
        HDC screen = GetDC(w);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, rc.right, rc.bottom);
        HGDIOBJ old = SelectObject(dc, bmp);
        PdGdiClearCallLog(dc);
        SendMessageW(w, WM_PRINTCLIENT, (WPARAM)dc, PRF_CLIENT);
        read(dc, rc);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        ReleaseDC(w, screen);
    }
    // Whether the face of an owner-drawn combo, drawn for a snapshot,
    // shows the warning icon (its yellow).
    static bool ShowsWarning(HWND hDlg, int id)
    {
        int yellow = 0;
        Painted(GetDlgItem(hDlg, id), [&](HDC dc, const RECT &rc) {
            for (int y = 0; y < rc.bottom; y++)
                for (int x = 0; x < rc.right; x++) {
                    const COLORREF px = PdGdiGetPixel(dc, x, y);
                    yellow += GetRValue(px) > 200 && GetGValue(px) > 150 && GetBValue(px) < 100;
                }
        });
        return yellow > 0;
    }
    // The drawing calls a window makes when it paints its client area (the
    // texts it writes among them).
    static std::string PaintedCalls(HWND w)
    {
        std::string calls;
        Painted(w, [&](HDC dc, const RECT &) { calls = PdGdiCallLog(dc) ? PdGdiCallLog(dc) : ""; });
        return calls;
    }
    static int Rows(HWND hDlg) { return (int)SendDlgItemMessageW(hDlg, IDC_PERPAGE_LIST, LVM_GETITEMCOUNT, 0, 0); }
    static bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }

    FEATURESET *fs_ = nullptr;
    FEATURECAPS saved_;
    std::unique_ptr<TestSheet> sheet_;
    // The test page: the Layout template on a printer sheet, whose Style
    // button opens the dialog.
    dlghost::HostPage page_{{IDD_LAYOUTPAGE, PAGEKIND_PRINTER}, {{IDC_STYLE_SETTING, OpenPerPageSettingDlg}}};
    HWND host_ = nullptr;
    bool ran_ = false;
};

TEST_F(PerPageDialogTest, OpensOnTheDocumentsListInDocumentRowMode)
{
    // A printer whose text-fit report is on.
    PdAddPrinter(u"PerPageFit", u"USB001", u"PD Driver", TRUE);
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ALL_ACCESS};
    HANDLE hp = NULL;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)u"PerPageFit", &hp, &pd));
    DWORD mode = 1;
    ASSERT_EQ(SetPrinterDataW(hp, (LPWSTR)u"ClipTest", REG_DWORD, (LPBYTE)&mode, 4), (DWORD)ERROR_SUCCESS);
    sheet_->Sheet()->hPrinter = hp;
    RunDialog([&](HWND hDlg) {
        // Help with the left Shift, Ctrl and Alt keys held: the report of
        // the dialog's texts and items, no help.
        const DWORD helpCalls = PdGetShellCallCount();
        for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
            PdTestSetKeyState(vk, 0x80);
        PdTestClickControl(GetDlgItem(hDlg, IDHELP));
        PdTestPump();
        for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
            PdTestSetKeyState(vk, 0);
        EXPECT_EQ(PdGetShellCallCount(), helpCalls);
        const std::u16string report = PdGetDebugOutput();
        // A document row has no entry: the entry's lists are empty, and
        // reported once an entry is current (below).
        for (const char16_t *line : {u"Per Page Settings - Edit List Dialog", u"PerPageListName Combo -- \"",
                                     u"PerPageTabPosition Combo -- \""})
            EXPECT_NE(report.find(line), std::u16string::npos) << testing::PrintToString(std::u16string(line));
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, PERPAGE_PICTURE_DIR "/perpage_open.png"));
        {
            // The preview: the chosen row's name in white at the top left,
            // the sheet upright in the middle, no black box.
            const uifx::PngRegion pv(PERPAGE_PICTURE_DIR "/perpage_open.png", hDlg, GetDlgItem(hDlg, IDC_PREVIEW));
            ASSERT_TRUE(pv.Loaded());
            const RECT sheet = pv.OpenWhiteBox(1, 25);
            EXPECT_GT(sheet.bottom - sheet.top, sheet.right - sheet.left);
            EXPECT_GE((sheet.bottom - sheet.top) * 2, pv.H()) << "the sheet's height";
            EXPECT_NEAR((sheet.left + sheet.right) / 2, pv.W() / 2, pv.W() / 8) << "the sheet in the middle";
            const RECT caption =
                pv.BoxOf([](COLORREF c) { return c == RGB(255, 255, 255); }, {0, 0, pv.W() / 2, 22});
            EXPECT_GE(caption.right - caption.left, 30) << "the caption's text";
            EXPECT_LT(pv.SolidBoxShare(RGB(0, 0, 0)), 5) << "no black box";
        }
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_PERPAGELISTNAME_COMBO, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_PERPAGELISTNAME_COMBO, CB_GETCOUNT, 0, 0), 10);
        // An empty list: the two document rows only.
        EXPECT_EQ(Rows(hDlg), 2);
        EXPECT_TRUE(Enabled(hDlg, IDC_LIST_ADD));
        for (int id : {IDC_PERPAGE_UP, IDC_PERPAGE_DOWN, IDC_LIST_DELETE, IDC_PAGE_NUMBERS, IDC_PERPAGEADDEDIT_LIST})
            EXPECT_FALSE(Enabled(hDlg, id)) << id;
        // The page text takes 14 characters with tab paper.
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_PAGE_NUMBERS, EM_GETLIMITTEXT, 0, 0), 14);
        // The labels and buttons carry the description's texts.
        struct Label {
            int id;
            const char16_t *text;
        } const labels[] = {
            {IDC_PERPAGELISTNAME_COMBO_LABEL, u"List Name"}, {IDC_PAGE_NUMBERS_LABEL, u"Page Numbers"},
            {IDC_PERPAGESETTINGCHANGE_COMBO_LABEL, u"Setting Change"}, {IDC_CAPTION_LABEL, u"Caption"},
            {IDC_LIST_DELETE, u"Delete"}, {IDC_PPS_TABPAPERSETTING, u"Tab Paper Setting..."},
        };
        for (const Label &l : labels) {
            WCHAR t[100] = {};
            GetDlgItemTextW(hDlg, l.id, t, 100);
            EXPECT_EQ(std::u16string((const char16_t *)t), l.text) << l.id;
        }
        // With an entry current, the report names its setting lists too.
        PdTestClickControl(GetDlgItem(hDlg, IDC_LIST_ADD));
        PdTestPump();
        for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
            PdTestSetKeyState(vk, 0x80);
        PdTestClickControl(GetDlgItem(hDlg, IDHELP));
        PdTestPump();
        for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
            PdTestSetKeyState(vk, 0);
        const std::u16string entryReport = PdGetDebugOutput();
        for (const char16_t *line : {u"PerPageSettingChange Combo", u"PerPageAddEdit List"})
            EXPECT_NE(entryReport.find(line), std::u16string::npos) << testing::PrintToString(std::u16string(line));
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    sheet_->Sheet()->hPrinter = NULL;
    ClosePrinter(hp);
    // The sheet's lists were loaded with their defaults.
    ASSERT_NE(List(2), nullptr);
    EXPECT_NE(List(2)->szName[0], 0);
    EXPECT_EQ(List(2)->nCount, 0u);
}

// The two document rows (first and closing) show the document's own print
// type and tray; the first also its staple position while it staples.
TEST_F(PerPageDialogTest, TheDocumentRowsShowTheDocumentsSettings)
{
    OEMDEV *o = sheet_->Oem();
    o->nDuplex = OEMDEV_DUPLEX_DUPLEX;
    o->nDefaultSource = 258;  // Tray 2
    o->bStaple = 1;
    o->nStapleMode = 5;  // 2 Staples (Left)
    RunDialog([&](HWND hDlg) {
        ASSERT_EQ(Rows(hDlg), 2);
        HWND lv = GetDlgItem(hDlg, IDC_PERPAGE_LIST);
        // The rows as the list paints them.
        const std::string log = PaintedCalls(lv);
        auto count = [&](const char *text) {
            size_t n = 0;
            for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                n++;
            return n;
        };
        EXPECT_EQ(count("2-sided"), 2u) << log;
        EXPECT_EQ(count("Tray 2"), 2u);
        EXPECT_EQ(count("2 Staples (Left)"), 1u) << "the staple on the first row only";
        // The dialog has no Restore Defaults and no Preview button (it had
        // both, and neither did anything).
        EXPECT_EQ(GetDlgItem(hDlg, IDC_DEFAULT), nullptr);
        EXPECT_EQ(GetDlgItem(hDlg, IDC_PREVIEW_FRAME), nullptr);
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

// Rows of a captured part holding a printed line: a grey run of `least`
// pixels or more.
int PrintedLines(const uifx::PngRegion &r, int least)
{
    int lines = 0;
    for (int y = 0; y < r.H(); y++) {
        int run = 0, best = 0;
        for (int x = 0; x < r.W(); x++) {
            run = r.At(x, y) == RGB(128, 128, 128) ? run + 1 : 0;
            best = std::max(best, run);
        }
        lines += best >= least;
    }
    return lines;
}

// What the list shows of each row and of its arrows, as captured: each
// entry's picture tells its print type (a blank sheet bare, a printed one
// with text lines, both sides as two sheets), and the arrow that can move
// the chosen entry is a solid arrow in the text colour, the other one grey.
TEST_F(PerPageDialogTest, RowPicturesShowThePrintTypeAndTheArrowsAreSolid)
{
    RunDialog([&](HWND hDlg) {
        Add(hDlg, u"2");  // a blank sheet, the new entry's print type
        Add(hDlg, u"3");
        Choose(hDlg, u"Print Type", 2);
        Add(hDlg, u"4");
        Choose(hDlg, u"Print Type", 1);
        ASSERT_EQ(Rows(hDlg), 5);
        const std::string png = PERPAGE_PICTURE_DIR "/perpage_rowpictures.png";
        ASSERT_TRUE(PdTestCaptureWindow(hDlg, png.c_str()));
        HWND lv = GetDlgItem(hDlg, IDC_PERPAGE_LIST);
        // The picture of a row: 16 pixels where an entry draws it, after its
        // warning's place.
        auto picture = [&](int row) {
            RECT rc = {};
            rc.left = LVIR_BOUNDS;
            SendMessageW(lv, LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&rc);
            RECT at = {rc.left + 19, rc.top, rc.left + 19 + 16, rc.bottom};
            MapWindowPoints(lv, nullptr, (POINT *)&at, 2);
            return uifx::PngRegion(png, hDlg, at);
        };
        // Rows holding a run of four or more grey pixels: a sheet's text lines.
        auto textLines = [](const uifx::PngRegion &r) { return PrintedLines(r, 4); };
        const uifx::PngRegion blank = picture(1), both = picture(2), one = picture(3);
        ASSERT_TRUE(blank.Loaded() && both.Loaded() && one.Loaded());
        EXPECT_EQ(textLines(blank), 0) << "the blank sheet shows printed lines";
        EXPECT_GE(textLines(one), 3) << "the printed sheet shows no lines";
        EXPECT_GT(blank.Count(RGB(255, 255, 255)), 60) << "no sheet in the blank sheet's picture";
        EXPECT_GT(both.Differing(one), 20) << "2-sided looks like 1-sided";
        // The last entry is chosen: Up moves it, Down cannot.
        EXPECT_TRUE(Enabled(hDlg, IDC_PERPAGE_UP));
        EXPECT_FALSE(Enabled(hDlg, IDC_PERPAGE_DOWN));
        const uifx::PngRegion up(png, hDlg, GetDlgItem(hDlg, IDC_PERPAGE_UP));
        const uifx::PngRegion down(png, hDlg, GetDlgItem(hDlg, IDC_PERPAGE_DOWN));
        ASSERT_TRUE(up.Loaded() && down.Loaded());
        const COLORREF text = GetSysColor(COLOR_BTNTEXT), grey = GetSysColor(COLOR_GRAYTEXT);
        const RECT arrow = up.BoxOf([&](COLORREF c) { return c == text; }, {3, 3, up.W() - 3, up.H() - 3});
        EXPECT_GE(up.Count(text), 20) << "the up arrow is a thin stroke";
        EXPECT_GE(arrow.right - arrow.left, up.W() / 3) << "the up arrow is narrow";
        EXPECT_GE(down.Count(grey), 20) << "the disabled down arrow is not a grey arrow";
        EXPECT_LT(down.Count(text), 5) << "the disabled down arrow looks enabled";
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

// The picture of a list row as a capture shows it, read in the row's
// picture place (16 pixels wide, as high as the row): the marks a person
// tells the entries' kinds by.
struct RowPicture {
    bool loaded = false;
    // Rows of the row's own background over and under the picture: none
    // where the row cuts it.
    int above = 0, below = 0;
    // The picture's top and bottom edges are drawn across it.
    bool closed = false;
    // Upright edges of 8 pixels or more: a sheet shows two, a sheet
    // behind another one more.
    int sides = 0;
    // Rows of the picture holding a printed line (grey, 4 pixels or more).
    int lines = 0;
    // The yellow of a tab shows.
    bool tab = false;
};

// The place of a row's picture on the screen, `rows` rows high: after the
// warning's place in an entry's row, at the start of a document row.
RECT RowPicturePlace(HWND hDlg, int row, bool entry, int rows = 1)
{
    HWND lv = GetDlgItem(hDlg, IDC_PERPAGE_LIST);
    RECT first = {}, last = {};
    first.left = last.left = LVIR_BOUNDS;
    SendMessageW(lv, LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&first);
    SendMessageW(lv, LVM_GETITEMRECT, (WPARAM)(row + rows - 1), (LPARAM)&last);
    const int x = first.left + (entry ? 19 : 3);
    RECT at = {x, first.top, x + 16, last.bottom};
    MapWindowPoints(lv, nullptr, (POINT *)&at, 2);
    return at;
}

RowPicture ReadRowPicture(const std::string &png, HWND hDlg, int row, bool entry)
{
    const uifx::PngRegion r(png, hDlg, RowPicturePlace(hDlg, row, entry));
    RowPicture p;
    p.loaded = r.Loaded();
    if (!p.loaded)
        return p;
    const COLORREF black = RGB(0, 0, 0);
    auto longestRun = [&](COLORREF c, int fixed, bool across) {
        int run = 0, best = 0;
        for (int i = 0; i < (across ? r.W() : r.H()); i++) {
            run = r.At(across ? i : fixed, across ? fixed : i) == c ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    };
    const RECT ink = r.BoxOf([&](COLORREF c) { return c == black; });
    if (IsRectEmpty(&ink))
        return p;
    p.above = ink.top;
    p.below = r.H() - ink.bottom;
    p.closed = longestRun(black, ink.top, true) >= 8 && longestRun(black, ink.bottom - 1, true) >= 8;
    for (int x = 0; x < r.W(); x++)
        p.sides += longestRun(black, x, false) >= 8;
    p.lines = PrintedLines(r, 4);
    p.tab = r.Count(RGB(255, 255, 0)) > 0;
    return p;
}

// Each row's picture stands whole inside its row and shows the row's own
// kind, wherever the row stands in the list and whether it is chosen: a
// blank sheet bare, a printed sheet with lines, both sides as two sheets,
// a tab sheet with its yellow tab, blank or printed; the document rows the
// document's sides.  Two blank sheets one under the other are two boxes,
// not one tall strip.
TEST_F(PerPageDialogTest, EachRowPictureIsWholeInItsRowAndShowsItsKind)
{
    OEMDEV *o = sheet_->Oem();
    o->nDuplex = OEMDEV_DUPLEX_DUPLEX;
    struct Kind {
        const char *name;
        int sides;
        bool lines, tab;
    };
    const Kind blank{"blank", 2, false, false}, one{"1-sided", 2, true, false}, both{"2-sided", 3, true, false},
        tab{"tab", 2, false, true}, tabPrinted{"printed tab", 2, true, true};
    // The rows from the top: the document's start, the entries in the
    // order added, the document's end.
    const Kind shown[] = {both, both, blank, blank, one, tab, tabPrinted, both};
    const int kRows = (int)(sizeof shown / sizeof shown[0]);
    RunDialog([&](HWND hDlg) {
        Add(hDlg, u"2");
        Choose(hDlg, u"Print Type", 2);
        Add(hDlg, u"5-7");  // a new entry is a blank sheet
        Add(hDlg, u"8");
        Add(hDlg, u"9");
        Choose(hDlg, u"Print Type", 1);
        Add(hDlg, u"10");
        Choose(hDlg, u"Tab Paper", 1);
        Add(hDlg, u"11");
        Choose(hDlg, u"Tab Paper", 1);
        Choose(hDlg, u"Print Type", 1);
        ASSERT_EQ(Rows(hDlg), kRows);
        // Row by row from the top, as the arrow key moves the choice and
        // the list scrolls to it; the tab key then moves on, so that the
        // chosen row shows without the focus frame.
        HWND lv = GetDlgItem(hDlg, IDC_PERPAGE_LIST);
        ClickRow(hDlg, kRows - 2);  // the entry just added, in sight
        PdTestKey(VK_HOME, 0);
        PdTestPump();
        for (int row = 0; row < kRows; row++) {
            if (row) {
                ClickRow(hDlg, row - 1);
                PdTestKey(VK_DOWN, 0);
                PdTestPump();
            }
            ASSERT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), row);
            PdTestKey(VK_TAB, 0);
            PdTestPump();
            ASSERT_NE(GetFocus(), lv);
            const std::string png = PERPAGE_PICTURE_DIR "/perpage_row" + std::to_string(row) + ".png";
            ASSERT_TRUE(PdTestCaptureWindow(hDlg, png.c_str()));
            const bool entry = row > 0 && row < kRows - 1;
            const RowPicture p = ReadRowPicture(png, hDlg, row, entry);
            const Kind &k = shown[row];
            SCOPED_TRACE(std::string("row ") + std::to_string(row) + ", " + k.name);
            ASSERT_TRUE(p.loaded);
            EXPECT_GE(p.above, 1) << "the row cuts the picture's top";
            EXPECT_GE(p.below, 1) << "the row cuts the picture's bottom";
            EXPECT_TRUE(p.closed) << "the picture's outline is open";
            EXPECT_EQ(p.sides, k.sides);
            EXPECT_EQ(p.lines > 0, k.lines) << p.lines << " printed lines";
            EXPECT_EQ(p.tab, k.tab);
            if (row == 3) {
                // The two blank sheets, this row and the one above it, one
                // chosen: two separate boxes.
                const uifx::PngRegion pair(png, hDlg, RowPicturePlace(hDlg, 2, true, 2));
                const auto boxes = panepixels::Parts(
                    pair.W(), pair.H(), [&](int x, int y) { return pair.At(x, y) == RGB(0, 0, 0); }, true);
                EXPECT_EQ(boxes.size(), 2u) << "the blank sheets of two rows run together";
            }
        }
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

// Entries of every print type, their pages long and short: each cell of
// the list shows whole (the page after the entry's pictures, "Same as Body"
// and "Same as Job" in their columns), as the layout check measures it.
TEST_F(PerPageDialogTest, EveryCellOfTheListShowsWhole)
{
    RunDialog([&](HWND hDlg) {
        Add(hDlg, u"2");
        Choose(hDlg, u"Print Type", 2);
        Add(hDlg, u"5-7,9999");
        Add(hDlg, u"1");
        Choose(hDlg, u"Print Type", 1);
        ASSERT_EQ(Rows(hDlg), 5);
        layoutcheck::Counts counts;
        for (const std::string &f : layoutcheck::Check(hDlg, "per page", true, nullptr, &counts))
            ADD_FAILURE() << f;
        EXPECT_GT(counts.texts, 15u);
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, PERPAGE_PICTURE_DIR "/perpage_cells.png"));
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

TEST_F(PerPageDialogTest, ThreeEntriesMadeInTheDialogReachTheSheet)
{
    RunDialog([&](HWND hDlg) {
        Add(hDlg, u"5");
        EXPECT_EQ(Rows(hDlg), 3);
        Choose(hDlg, u"Tab Paper", 1);
        EXPECT_TRUE(Enabled(hDlg, IDC_CAPTION));
        PdTestClickControl(GetDlgItem(hDlg, IDC_CAPTION));
        PdTestType(u"Chapter 1");
        PdTestPump();
        Add(hDlg, u"2-4");
        Choose(hDlg, u"Staple End", 1);
        // A new entry punches as the document does; the punch item offers
        // that, Off and On.
        EXPECT_EQ(ItemText(hDlg, u"Punch"), u"Punch\tSame as Body");
        Choose(hDlg, u"Punch", 0);
        EXPECT_EQ(ItemText(hDlg, u"Punch"), u"Punch\tOff");
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_PERPAGESETTINGCHANGE_COMBO, CB_GETCOUNT, 0, 0), 3);
        Add(hDlg, u"8,7,6");
        EXPECT_EQ(Rows(hDlg), 5);
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, PERPAGE_PICTURE_DIR "/perpage_entries.png"));
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    PERPAGELIST *l = List(2);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->nCount, 3u);
    PERPAGEENTRY *a = PerPageEntryAt(l, 0), *b = PerPageEntryAt(l, 1), *c = PerPageEntryAt(l, 2);
    EXPECT_EQ(std::u16string((const char16_t *)a->szPageNumber), u"5");
    EXPECT_EQ(a->fgUseTabPaper, 1);
    EXPECT_EQ(std::u16string((const char16_t *)a->TabText.szText), u"Chapter 1");
    EXPECT_EQ(b->fgStapleEnd, 1);
    EXPECT_EQ(a->nHolePunch, 255);
    EXPECT_EQ(b->nHolePunch, 0);
    // OK wrote the canonical page text back.
    EXPECT_EQ(std::u16string((const char16_t *)c->szPageNumber), u"6-8");
    EXPECT_EQ(a->nIndex, 1);
    EXPECT_EQ(c->nIndex, 3);
    EXPECT_EQ(c->nPaperSource, 32767);
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
}

TEST_F(PerPageDialogTest, PageTextsAreCheckedBeforeTheDialogMovesOn)
{
    RunDialog([&](HWND hDlg) {
        // Add with the new entry's pages empty: the message, no second entry.
        Add(hDlg, u"");
        PdTestClickControl(GetDlgItem(hDlg, IDC_LIST_ADD));
        PdTestPump();
        EXPECT_EQ(Rows(hDlg), 3);
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        // Nor can another row be chosen: the entry stays the selected one.
        ClickRow(hDlg, 0);
        ASSERT_EQ(PdGetMessageBoxCount(), 2u);
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_PERPAGE_LIST, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 1);
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_PERPAGE_LIST, LVM_GETSELECTEDCOUNT, 0, 0), 1);
        // Overlapping pages of one class: OK refused, the dialog stays.
        PdTestClickControl(GetDlgItem(hDlg, IDC_PAGE_NUMBERS));
        PdTestType(u"1-5");
        Add(hDlg, u"3");
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
        PdTestPump();
        EXPECT_EQ(PdGetMessageBoxCount(), 3u);
        // A number too large, then a bad text.
        PdTestKey(VK_BACK, 0);
        PdTestType(u"10000");
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
        PdTestPump();
        EXPECT_EQ(PdGetMessageBoxCount(), 4u);
        for (int i = 0; i < 5; i++)
            PdTestKey(VK_BACK, 0);
        PdTestType(u"6,,7");
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
        PdTestPump();
        EXPECT_EQ(PdGetMessageBoxCount(), 5u);
        // Delete the last entry: the closing row is current, the entry
        // controls go off.
        PdTestClickControl(GetDlgItem(hDlg, IDC_LIST_DELETE));
        PdTestPump();
        EXPECT_EQ(Rows(hDlg), 3);
        EXPECT_FALSE(Enabled(hDlg, IDC_PAGE_NUMBERS));
        EXPECT_FALSE(Enabled(hDlg, IDC_LIST_DELETE));
        // Back on the first entry, which now passes.
        ClickRow(hDlg, 1);
        EXPECT_EQ(Text(hDlg, IDC_PAGE_NUMBERS), u"1-5");
        EXPECT_TRUE(Enabled(hDlg, IDC_LIST_DELETE));
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    std::vector<PDMESSAGEBOXLOG> boxes(PdGetMessageBoxCount());
    for (DWORD i = 0; i < boxes.size(); i++)
        PdGetMessageBox(i, &boxes[i]);
    // Cancel leaves the sheet's list as it was at open.
    ASSERT_NE(List(2), nullptr);
    EXPECT_EQ(List(2)->nCount, 0u);
}

// Memory that runs out while OK checks the page texts: the texts were not
// checked, so OK is refused with the memory message, the focus goes to the
// page text and the entry keeps what was typed; with memory back, OK takes
// the list in its checked form.
TEST_F(PerPageDialogTest, PageTextsThatCannotBeCheckedForWantOfMemoryAreNotTaken)
{
    RunDialog([&](HWND hDlg) {
        Add(hDlg, u"8,7,6");
        PdSetGlobalMemoryExhausted(TRUE);
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
        PdSetGlobalMemoryExhausted(FALSE);
        PdTestPump();
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        PDMESSAGEBOXLOG box = {};
        ASSERT_TRUE(PdGetMessageBox(0, &box));
        EXPECT_EQ(std::u16string((const char16_t *)box.pText), u"There is not enough memory.");
        EXPECT_EQ(box.uType & MB_ICONMASK, (UINT)MB_ICONWARNING);
        EXPECT_EQ(Text(hDlg, IDC_PAGE_NUMBERS), u"8,7,6");
        EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, IDC_PAGE_NUMBERS));
        ASSERT_NE(List(2), nullptr);
        EXPECT_EQ(List(2)->nCount, 0u) << "nothing unchecked reached the sheet";
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    ASSERT_NE(List(2), nullptr);
    ASSERT_EQ(List(2)->nCount, 1u);
    EXPECT_EQ(std::u16string((const char16_t *)PerPageEntryAt(List(2), 0)->szPageNumber), u"6-8");
    EXPECT_EQ(PdGetMessageBoxCount(), 1u);
}

TEST_F(PerPageDialogTest, ListNameEditRenamesTheListAndRefusesEmptyAndUsedNames)
{
    RunDialog([&](HWND hDlg) {
        struct Step {
            const char16_t *name; // typed over the name
            int button;
            DWORD boxes;          // message boxes so far
        };
        // Empty, then the name of list 1, refused; Default then Cancel keeps
        // the old name; a name differing from list 1 only by case is taken.
        static const Step steps[] = {{u"", IDOK, 1}, {u"List 1", IDOK, 2}, {nullptr, IDC_DEFAULT, 2},
                                     {u"LIST 1", IDOK, 2}};
        static const Step *cur;
        static std::function<void(HWND)> *snap;
        std::function<void(HWND)> picture = [](HWND h) {
            EXPECT_TRUE(PdTestCaptureWindow(h, PERPAGE_PICTURE_DIR "/listname.png"));
        };
        snap = &picture;
        cur = steps;
        PdTestOnNextDialog(
            [](HWND hName, void *) {
                (*snap)(hName);
                for (; cur->button == IDOK || cur->button == IDC_DEFAULT; cur++) {
                    HWND e = GetDlgItem(hName, IDC_THE_LIST_NAME);
                    if (cur->name) {
                        SetFocus(e);
                        SendMessageW(e, EM_SETSEL, 0, -1);
                        PdTestKey(VK_DELETE, 0);
                        PdTestType(cur->name);
                    }
                    PdTestClickControl(GetDlgItem(hName, cur->button));
                    PdTestPump();
                    EXPECT_EQ(PdGetMessageBoxCount(), cur->boxes) << (cur - steps);
                    if (cur->button == IDC_DEFAULT) {
                        EXPECT_EQ(Text(hName, IDC_THE_LIST_NAME), u"List 2");
                        PdTestClickControl(GetDlgItem(hName, IDCANCEL));
                        cur++;
                        return;
                    }
                    if (!IsWindow(hName))
                        return;
                }
            },
            nullptr);
        PdTestClickControl(GetDlgItem(hDlg, IDC_EDIT_NAME));
        PdTestPump();
        // Cancel: the name is as before.
        WCHAR t[32] = {};
        SendDlgItemMessageW(hDlg, IDC_PERPAGELISTNAME_COMBO, CB_GETLBTEXT, 1, (LPARAM)t);
        EXPECT_EQ(std::u16string(t), u"List 2");
        PdTestOnNextDialog(
            [](HWND hName, void *) {
                HWND e = GetDlgItem(hName, IDC_THE_LIST_NAME);
                SetFocus(e);
                SendMessageW(e, EM_SETSEL, 0, -1);
                PdTestKey(VK_DELETE, 0);
                PdTestType(u"LIST 1");
                PdTestClickControl(GetDlgItem(hName, IDOK));
            },
            nullptr);
        PdTestClickControl(GetDlgItem(hDlg, IDC_EDIT_NAME));
        PdTestPump();
        SendDlgItemMessageW(hDlg, IDC_PERPAGELISTNAME_COMBO, CB_GETLBTEXT, 1, (LPARAM)t);
        EXPECT_EQ(std::u16string(t), u"LIST 1");
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(std::u16string((const char16_t *)List(2)->szName), u"LIST 1");
    EXPECT_EQ(PdGetMessageBoxCount(), 2u);
}

// ---- the list through the printer ----------------------------------------------

std::string Slurp(const std::string &p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
std::string Utf8(const WCHAR *w, size_t cch)
{
    std::string r;
    for (size_t i = 0; i < cch && w[i]; i++)
        r += w[i] < 0x80 ? (char)w[i] : '?';
    return r;
}
// The section of a list as the settings text gives it.
std::string InterSheetSection(int n, const PERPAGELIST *l)
{
    std::ostringstream o;
    o << "[InterSheet" << n << "]\r\nInterSheetListName=\"" << Utf8((const WCHAR *)l->szName, 17) << "\"\r\n";
    o << "ISPerPageNum=" << l->nCount << "\r\n";
    for (DWORD i = 0; i < l->nCount; i++) {
        const PERPAGEENTRY *e = PerPageEntryAt(l, i);
        std::string k = "ISPerPage" + std::to_string(i + 1) + ".";
        o << k << "szPageNumber=\"" << Utf8((const WCHAR *)e->szPageNumber, 33) << "\"\r\n"
          << k << "nPrintType=" << e->nPrintType << "\r\n" << k << "nPaperSource=" << e->nPaperSource << "\r\n"
          << k << "nStaple=" << e->nStaple << "\r\n" << k << "nHolePunch=" << e->nHolePunch << "\r\n"
          << k << "fgStapleEnd=" << e->fgStapleEnd << "\r\n" << k << "fgUseTabPaper=" << e->fgUseTabPaper << "\r\n"
          << k << "TabText.szText=\"" << Utf8((const WCHAR *)e->TabText.szText, 193) << "\"\r\n"
          << k << "TabText.nTabPos=" << e->TabText.nTabPos << "\r\n" << k << "TabText.nOrient=" << e->TabText.nOrient
          << "\r\n" << k << "TabText.nPositionV=" << e->TabText.nPositionV << "\r\n" << k
          << "TabText.nPositionH=" << e->TabText.nPositionH << "\r\n" << k << "TabText.szFontName=\""
          << Utf8((const WCHAR *)e->TabText.szFontName, 32) << "\"\r\n" << k << "TabText.nStyle=" << e->TabText.nStyle
          << "\r\n" << k << "TabText.dwSize=" << e->TabText.dwSize << "\r\n" << k
          << "TabText.nRealTabPos=" << e->TabText.nRealTabPos << "\r\n" << k << "nIndex=" << e->nIndex << "\r\n";
    }
    TABPAPER t;
    memcpy(&t, l->TabPaper, sizeof t);
    o << "TabPaper.nPaperSize=" << t.nPaperSize << "\r\nTabPaper.sizPaper.cx=" << t.sizPaper.cx
      << "\r\nTabPaper.sizPaper.cy=" << t.sizPaper.cy << "\r\nTabPaper.ofsHorzTab=" << t.ofsHorzTab
      << "\r\nTabPaper.nNumberOfTab=" << t.nNumberOfTab << "\r\nTabPaper.nSpaceAbove=" << t.nSpaceAbove
      << "\r\nTabPaper.nSpaceBelow=" << t.nSpaceBelow << "\r\nTabPaper.nGap=" << t.nGap
      << "\r\nTabPaper.nTextPosition=" << t.nTextPosition << "\r\n";
    return o.str();
}
void ReplaceLine(std::string &text, const std::string &key, const std::string &value)
{
    size_t at = text.find("\r\n" + key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    size_t end = text.find("\r\n", at + 2);
    text.replace(at + 2, end - at - 2, key + "=" + value);
}
int RunShell(const std::string &cmd)
{
    int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST_F(PerPageDialogTest, AListMadeInTheDialogIsPrintedEntryByEntry)
{
    LONG tray = 0;
    for (const OPTROW144 *r = fs_->pPerPageListPaperSrc; r && r->szKeyword[0] && !tray; r++)
        if (r->nId != 32767)
            tray = r->nId;
    ASSERT_NE(tray, 0);
    RunDialog([&](HWND hDlg) {
        Add(hDlg, u"1");
        Choose(hDlg, u"Tab Paper", 1);
        PdTestClickControl(GetDlgItem(hDlg, IDC_CAPTION));
        PdTestType(u"Intro");
        Choose(hDlg, u"Print Type", 1);
        Add(hDlg, u"2-3");
        Choose(hDlg, u"Print Type", 1);
        Choose(hDlg, u"Staple End", 1);
        Add(hDlg, u"4");
        Choose(hDlg, u"Print Type", 1);
        Choose(hDlg, u"Paper Tray", tray);
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    const PERPAGELIST *l = List(2);
    ASSERT_EQ(l->nCount, 3u);
    EXPECT_EQ(PerPageEntryAt(l, 2)->nPaperSource, tray);

    // The sheet's list goes to the user's settings as a settings file says
    // it, the document uses list 2, and the job is printed.
    char tmpl[] = "/tmp/perpage_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::string host = std::string("'") + PRINTHOST_PATH + "' --driver-dir '" PD_BIN_DIR "' ";
    ASSERT_EQ(RunShell(host + "-q --export-settings '" + dir + "/base.txt' 2>'" + dir + "/err'"), 0) << Slurp(dir + "/err");
    std::string text = Slurp(dir + "/base.txt");
    size_t a = text.find("[InterSheet2]"), b = text.find("[InterSheet3]");
    ASSERT_TRUE(a != std::string::npos && b != std::string::npos);
    text.replace(a, b - a, InterSheetSection(2, l) + "\r\n");
    ReplaceLine(text, "CoverMFP.bUsePerPageSet", "1");
    ReplaceLine(text, "CoverMFP.nPerPageList", "2");
    {
        std::ofstream f(dir + "/perpage.txt", std::ios::binary);
        f << text;
    }
    ASSERT_EQ(RunShell(host + "-q --settings '" + dir + "/perpage.txt' -o '" + dir + "/job.prn' '" SAMPLE_PAGE "' 2>'" + dir +
                  "/err'"),
              0)
        << Slurp(dir + "/err");
    std::string job = Slurp(dir + "/job.prn");
    std::vector<std::string> lines;
    for (size_t p = job.find("@PJL SET PERPAGE="); p != std::string::npos; p = job.find("@PJL SET PERPAGE=", p + 1))
        lines.push_back(job.substr(p + 17, job.find("\r\n", p) - p - 17));
    ASSERT_EQ(lines.size(), 3u) << job.substr(0, 2000);
    // Index, sheet, binding, sides, tray, media, weight, colour, punched,
    // tab, staple, punch, stapling, pages.
    auto fields = [](const std::string &x) {
        std::vector<std::string> f;
        std::stringstream ss(x);
        for (std::string w; std::getline(ss, w, ',');)
            f.push_back(w);
        if (!x.empty() && x.back() == ',')
            f.push_back("");
        return f;
    };
    // The tray word is the device text the description gives the tray:
    // "Same as Body" stands for the document's tray (automatic here).
    const struct {
        const char *index, *tray, *tab, *stapling, *pages;
    } want[] = {{"1", "AUTO", "TAB", "CONT", "1"}, {"2", "AUTO", "NONE", "END", "2-3"}, {"3", "TRAY1", "NONE", "CONT", "4"}};
    for (size_t i = 0; i < 3; i++) {
        std::vector<std::string> f = fields(lines[i]);
        ASSERT_GE(f.size(), 13u) << lines[i];
        EXPECT_EQ(f[0], want[i].index) << lines[i];
        EXPECT_EQ(f[1], "PRINT") << lines[i];
        EXPECT_EQ(f[4], want[i].tray) << lines[i];
        EXPECT_EQ(f[9].substr(0, strlen(want[i].tab)), want[i].tab) << lines[i];
        EXPECT_EQ(f[12], want[i].stapling) << lines[i];
        EXPECT_EQ(f.back(), want[i].pages) << lines[i];
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}


// ---- the dialogs the Per Page Setting dialog opens ------------------------------

// Opens a dialog from a button of the Per Page Setting dialog; the script
// sees it.
void RunSub(HWND hDlg, int button, std::function<void(HWND)> script)
{
    static std::function<void(HWND)> *pending;
    static bool ran;
    pending = &script;
    ran = false;
    PdTestOnNextDialog(
        [](HWND h, void *) {
            ran = true;
            (*pending)(h);
        },
        nullptr);
    PdTestClickControl(GetDlgItem(hDlg, button));
    PdTestPump();
    EXPECT_TRUE(ran) << button;
}
// Picks the item of an owner-drawn option combo whose row has the id.
bool PickRow(HWND h, int id, LONG value)
{
    HWND cb = GetDlgItem(h, id);
    int n = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        const OPTIONITEM *o = (const OPTIONITEM *)SendMessageW(cb, CB_GETITEMDATA, (WPARAM)i, 0);
        if (o && o->nId == value) {
            PdTestPickComboIndex(cb, i);
            PdTestPump();
            return true;
        }
    }
    return false;
}
LONG SelectedRow(HWND h, int id)
{
    HWND cb = GetDlgItem(h, id);
    LRESULT sel = SendMessageW(cb, CB_GETCURSEL, 0, 0);
    return sel < 0 ? -1 : ((const OPTIONITEM *)SendMessageW(cb, CB_GETITEMDATA, (WPARAM)sel, 0))->nId;
}
// Types over the whole text of an edit.
void Retype(HWND h, int id, const char16_t *text)
{
    HWND e = GetDlgItem(h, id);
    PdTestClickControl(e);
    SendMessageW(e, EM_SETSEL, 0, -1);
    PdTestKey(VK_DELETE, 0);
    PdTestType(text);
    PdTestPump();
}

TEST_F(PerPageDialogTest, PunchAndStapleSettingEditTheDocumentsFinishingAndCancelPutsItBack)
{
    const struct {
        int button, list;
        BYTE OEMDEV::*field;
        LONG pick, other;
        const char *png;
    } cases[] = {
        {IDC_PPS_PUNCHSETTING, IDC_HOLEPUNCH, &OEMDEV::nPunchNum, 4, 10, "/punch.png"},
        {IDC_PPS_STAPLESETTING, IDC_STAPLE_POS, &OEMDEV::nStapleMode, 3, 5, "/staple.png"},
    };
    // The punch kit is installed: the model punches.
    for (const DEVOPTIONITEM *r = PdModule()->Model.pDevOptionTable; r && r->szKeyword[0]; r++)
        if (strcmp(r->szKeyword, "OpPunchKit") == 0)
            sheet_->Dev()->nOptionValue[r->nIndex] = 1;
    OEMDEV *oem = sheet_->Oem();
    const OEMDEV atOpen = *oem;
    RunDialog([&](HWND hDlg) {
        for (const auto &c : cases) {
            // OK keeps the chosen position.
            RunSub(hDlg, c.button, [&](HWND h) {
                EXPECT_TRUE(PdTestCaptureWindow(h, (std::string(PERPAGE_PICTURE_DIR) + c.png).c_str()));
                EXPECT_EQ(SelectedRow(h, c.list), (LONG)(oem->*c.field));
                ASSERT_TRUE(PickRow(h, c.list, c.pick)) << c.png;
                EXPECT_EQ(oem->*c.field, c.pick);
                PdTestClickControl(GetDlgItem(h, IDOK));
            });
            EXPECT_EQ(oem->*c.field, c.pick) << c.png;
            // Cancel after a change puts the dialog's record back.
            RunSub(hDlg, c.button, [&](HWND h) {
                ASSERT_TRUE(PickRow(h, c.list, c.other));
                EXPECT_EQ(oem->*c.field, c.other);
                PdTestClickControl(GetDlgItem(h, IDCANCEL));
            });
            EXPECT_EQ(oem->*c.field, c.pick) << c.png;
        }
        // A position the list does not have shows no selection; OK keeps it.
        oem->nPunchNum = 99;
        RunSub(hDlg, IDC_PPS_PUNCHSETTING, [&](HWND h) {
            EXPECT_EQ(SendDlgItemMessageW(h, IDC_HOLEPUNCH, CB_GETCURSEL, 0, 0), -1);
            PdTestClickControl(GetDlgItem(h, IDOK));
        });
        EXPECT_EQ(oem->nPunchNum, 99);
        // Cancel of the Per Page Setting dialog: the record as it opened,
        // although the finishing dialogs ended with OK.
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    EXPECT_EQ(oem->nPunchNum, atOpen.nPunchNum);
    EXPECT_EQ(oem->nStapleMode, atOpen.nStapleMode);
    EXPECT_EQ(memcmp(oem, &atOpen, sizeof atOpen), 0);
}

// Default in the Punch and Staple Setting dialogs: the list shows the
// defaults' position (for the punch the first row when the list lacks it)
// and OK leaves it in the document's record.
TEST_F(PerPageDialogTest, PunchAndStapleDefaultShowAndKeepTheDefaultPosition)
{
    for (const DEVOPTIONITEM *r = PdModule()->Model.pDevOptionTable; r && r->szKeyword[0]; r++)
        if (strcmp(r->szKeyword, "OpPunchKit") == 0)
            sheet_->Dev()->nOptionValue[r->nIndex] = 1;
    const OEMDEV *def = GetDefaultOEMDev(&sheet_->ctx);
    ASSERT_NE(def, nullptr);
    auto listHas = [](const OPTROW288 *rows, LONG id) {
        for (const OPTROW288 *r = rows; r && r->szKeyword[0]; r++)
            if (r->nId == id)
                return true;
        return false;
    };
    const LONG punchDefault = listHas(fs_->pHolePunch, def->nPunchNum) ? def->nPunchNum : fs_->pHolePunch[0].nId;
    const struct {
        int button, list;
        BYTE OEMDEV::*field;
        LONG pick, shown;
    } cases[] = {
        {IDC_PPS_PUNCHSETTING, IDC_HOLEPUNCH, &OEMDEV::nPunchNum, punchDefault == 4 ? 10 : 4, punchDefault},
        {IDC_PPS_STAPLESETTING, IDC_STAPLE_POS, &OEMDEV::nStapleMode, def->nStapleMode == 3 ? 5 : 3, def->nStapleMode},
    };
    OEMDEV *oem = sheet_->Oem();
    RunDialog([&](HWND hDlg) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.button);
            RunSub(hDlg, c.button, [&](HWND h) {
                ASSERT_TRUE(PickRow(h, c.list, c.pick));
                ASSERT_EQ(oem->*c.field, c.pick);
                PdTestClickControl(GetDlgItem(h, IDC_DEFAULT));
                PdTestPump();
                EXPECT_EQ(SelectedRow(h, c.list), c.shown);
                EXPECT_EQ(oem->*c.field, c.shown);
                PdTestClickControl(GetDlgItem(h, IDOK));
            });
            EXPECT_EQ(oem->*c.field, c.shown);
        }
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(oem->nPunchNum, punchDefault);
    EXPECT_EQ(oem->nStapleMode, def->nStapleMode);
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
}

// Without the punch kit the rules disable the punch list: the dialog then
// opens with the focus and the default look on OK, so Enter closes it and
// never restores the default.
TEST_F(PerPageDialogTest, PunchSettingWithItsListDisabledOpensOnOk)
{
    for (const DEVOPTIONITEM *r = PdModule()->Model.pDevOptionTable; r && r->szKeyword[0]; r++)
        if (strcmp(r->szKeyword, "OpPunchKit") == 0)
            sheet_->Dev()->nOptionValue[r->nIndex] = 0;
    bool listOff = false;
    HWND focus = nullptr, ok = nullptr;
    LRESULT defId = 0;
    RunDialog([&](HWND hDlg) {
        RunSub(hDlg, IDC_PPS_PUNCHSETTING, [&](HWND h) {
            listOff = !IsWindowEnabled(GetDlgItem(h, IDC_HOLEPUNCH));
            PdTestPump();
            focus = GetFocus();
            ok = GetDlgItem(h, IDOK);
            defId = LOWORD(SendMessageW(h, DM_GETDEFID, 0, 0));
            PdTestClickControl(GetDlgItem(h, IDCANCEL));
        });
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    ASSERT_TRUE(listOff) << "the rules disable the list without the punch kit";
    EXPECT_EQ(focus, ok);
    EXPECT_EQ(defId, IDOK);
}

// A second sheet's host page, shown at the right of the screen, for the
// tests with two sheets open at once; it frees the sheet's per-page lists
// when it goes.  A dialog of the first sheet is put left of the second
// sheet's Style button and of its page, so the two sheets' dialogs do not
// cover each other.
struct SecondSheet {
    HWND host;
    PAGECTX *ctx;
    SecondSheet(dlghost::HostPage &page, HINSTANCE dlgRes, TestSheet &sheet)
        : host(page.Create(dlgRes, (LPARAM)&sheet.ctx)), ctx(&sheet.ctx)
    {
        if (host)
            MoveTo(host, GetSystemMetrics(SM_CXSCREEN) - Width(host));
    }
    ~SecondSheet()
    {
        if (host)
            DestroyWindow(host);
        SHEETWORK *w = GetPageWork(ctx);
        for (int k = 0; w && k < PERPAGE_LISTS; k++) {
            FreePerPageList((PERPAGELIST *)w->pPerPageList[k]);
            w->pPerPageList[k] = nullptr;
        }
    }
    SecondSheet(const SecondSheet &) = delete;
    SecondSheet &operator=(const SecondSheet &) = delete;
    void PutLeftOfStyle(HWND h) const
    {
        RECT button = {}, page = {};
        GetWindowRect(GetDlgItem(host, IDC_STYLE_SETTING), &button);
        GetWindowRect(host, &page);
        // Left of the button and of the second page itself, so that the
        // page never covers the dialog's buttons.
        MoveTo(h, (int)std::min(button.left - 8, page.left) - Width(h));
    }
    static void MoveTo(HWND h, int x)
    {
        SetWindowPos(h, NULL, x, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        PdTestPump();
    }
    static int Width(HWND h)
    {
        RECT rc = {};
        GetWindowRect(h, &rc);
        return (int)(rc.right - rc.left);
    }
};

// Two sheets, each with the dialog and its Staple dialog open at once: every
// dialog keeps its own rows and its own Cancel copy, so cancelling the
// second sheet's leaves the first's as the person left it, and the first
// Staple dialog's Cancel puts back the first sheet's record, not the
// second's.
TEST_F(PerPageDialogTest, TwoSheetsOpenAtOnceKeepTheirOwnDialogStateAndCancelCopies)
{
    TestSheet other(model_);
    other.Sheet()->bEditable = TRUE;
    other.Oem()->CoverMFP.bUsePerPageSet = 1;
    other.Oem()->CoverMFP.nPerPageList = 4;
    other.Oem()->nStapleMode = 5;
    SecondSheet second(page_, dlgRes_, other);
    ASSERT_NE(second.host, nullptr);
    HWND otherHost = second.host;
    auto leftOfOther = [&](HWND h) { second.PutLeftOfStyle(h); };
    OEMDEV *oem = sheet_->Oem(), *otherOem = other.Oem();
    ASSERT_NE(oem->nStapleMode, 3);
    OEMDEV firstAtStaple = {}, otherAtOpen = *otherOem, otherAtStaple = {};
    RunDialog([&](HWND hDlg) {
        leftOfOther(hDlg);
        Add(hDlg, u"5");
        ASSERT_EQ(Rows(hDlg), 3);
        RunSub(hDlg, IDC_PPS_STAPLESETTING, [&](HWND hStaple) {
            leftOfOther(hStaple);
            firstAtStaple = *oem;
            ASSERT_TRUE(PickRow(hStaple, IDC_STAPLE_POS, 3));
            // The second sheet's dialogs open over the first's.
            RunSub(otherHost, IDC_STYLE_SETTING, [&](HWND hOther) {
                EXPECT_EQ(SendDlgItemMessageW(hOther, IDC_PERPAGELISTNAME_COMBO, CB_GETCURSEL, 0, 0), 3);
                EXPECT_EQ(Rows(hOther), 2);
                Add(hOther, u"7");
                Add(hOther, u"8");
                EXPECT_EQ(Rows(hOther), 4);
                RunSub(hOther, IDC_PPS_STAPLESETTING, [&](HWND hOtherStaple) {
                    otherAtStaple = *otherOem;
                    EXPECT_EQ(SelectedRow(hOtherStaple, IDC_STAPLE_POS), (LONG)otherOem->nStapleMode);
                    ASSERT_TRUE(PickRow(hOtherStaple, IDC_STAPLE_POS, 3));
                    EXPECT_EQ(otherOem->nStapleMode, 3);
                    PdTestClickControl(GetDlgItem(hOtherStaple, IDCANCEL));
                });
                EXPECT_EQ(memcmp(otherOem, &otherAtStaple, sizeof otherAtStaple), 0);
                // The first sheet's choice stands while the second's dialogs run.
                EXPECT_EQ(oem->nStapleMode, 3);
                EXPECT_EQ(Rows(hDlg), 3);
                PdTestClickControl(GetDlgItem(hOther, IDCANCEL));
            });
            EXPECT_EQ(memcmp(otherOem, &otherAtOpen, sizeof otherAtOpen), 0);
            PdTestClickControl(GetDlgItem(hStaple, IDCANCEL));
        });
        // Cancel gave the first sheet's record back as its Staple Setting
        // opened (the runner puts it back once the dialog's loop ends).
        EXPECT_EQ(memcmp(oem, &firstAtStaple, sizeof firstAtStaple), 0);
        // The first dialog still works on its own list: another entry joins
        // the one made before the second sheet's dialog opened.
        EXPECT_EQ(Rows(hDlg), 3);
        Add(hDlg, u"9");
        EXPECT_EQ(Rows(hDlg), 4);
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_PERPAGELISTNAME_COMBO, CB_GETCURSEL, 0, 0), 1);
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    ASSERT_NE(List(2), nullptr);
    ASSERT_EQ(List(2)->nCount, 2u);
    EXPECT_EQ(std::u16string((const char16_t *)PerPageEntryAt(List(2), 0)->szPageNumber), u"5");
    EXPECT_EQ(std::u16string((const char16_t *)PerPageEntryAt(List(2), 1)->szPageNumber), u"9");
    const PERPAGELIST *otherList = GetPagePerPageList(&other.ctx, 4);
    ASSERT_NE(otherList, nullptr);
    EXPECT_EQ(otherList->nCount, 0u);
}

TEST_F(PerPageDialogTest, IndexPaperSettingKeepsTheTabPaperWithinItsLimits)
{
    TABPAPER stored = {};
    RunDialog([&](HWND hDlg) {
        // A tab-paper entry at a fixed position, which a new number of tabs
        // puts back to the continued position.
        Add(hDlg, u"3");
        Choose(hDlg, u"Tab Paper", 1);
        HWND pos = GetDlgItem(hDlg, IDC_PPS_TABPOSITION);
        PdTestPickComboIndex(pos, 2);
        PdTestPump();
        RunSub(hDlg, IDC_PPS_TABPAPERSETTING, [&](HWND h) {
            EXPECT_EQ(Text(h, IDC_GAP_RANGE), u"mm [0...20]");
            // Letter with 15 tabs allows a gap of 14 mm: the shown gap follows.
            ASSERT_TRUE(PickRow(h, IDC_PAPERSIZE, 1));
            Retype(h, IDC_GAP_EDIT, u"20");
            ASSERT_TRUE(PickRow(h, IDC_NUMBER_OF_TABS, 15));
            EXPECT_EQ(Text(h, IDC_GAP_EDIT), u"14");
            EXPECT_EQ(Text(h, IDC_GAP_RANGE), u"mm [0...14]");
            // What typing leaves in a field: a sign only where the field
            // takes one.
            const struct {
                int edit;
                const char16_t *typed, *left;
            } typing[] = {{IDC_SPACE_ABOVE_EDIT, u"5a", u"5"},
                          {IDC_GAP_EDIT, u"-3", u"3"},
                          {IDC_TEXT_POSITION, u"-3", u"-3"},
                          {IDC_SPACE_BELOW_EDIT, u"12", u"12"}};
            for (const auto &t : typing) {
                Retype(h, t.edit, t.typed);
                EXPECT_EQ(Text(h, t.edit), t.left) << t.edit;
            }
            EXPECT_TRUE(PdTestCaptureWindow(h, PERPAGE_PICTURE_DIR "/indexpaper.png"));
            // The picture's control holds the whole 174 x 183 sheet inside
            // its 2-pixel frame, and the text-position label, drawn under the
            // sheet's last tab, shows in it.
            RECT pic = {};
            GetClientRect(GetDlgItem(h, IDC_TAB_PAPER_PICTURE), &pic);
            EXPECT_GE(pic.right, 174 + 4);
            EXPECT_GE(pic.bottom, 183 + 4);
            auto drawn = [&](const char16_t *textPos) {
                TABPAPERVIEW v = {};
                v.nNumberOfTab = 5;
                for (int i = 0; textPos[i] && i < 31; i++)
                    v.szTextPos[i] = (WCHAR)textPos[i];
                HDC screen = GetDC(NULL);
                HDC dc = CreateCompatibleDC(screen);
                HBITMAP bmp = CreateCompatibleBitmap(screen, pic.right, pic.bottom);
                HGDIOBJ old = SelectObject(dc, bmp);
                DrawTabPaperView(dc, &pic, &v);
                std::vector<COLORREF> px;
                for (int y = 0; y < pic.bottom; y++)
                    for (int x = 0; x < pic.right; x++)
                        px.push_back(PdGdiGetPixel(dc, x, y));
                SelectObject(dc, old);
                DeleteObject(bmp);
                DeleteDC(dc);
                ReleaseDC(NULL, screen);
                return px;
            };
            const std::vector<COLORREF> bare = drawn(u""), labelled = drawn(u"Text Position");
            int changed = 0;
            for (size_t i = 0; i < bare.size(); i++)
                changed += bare[i] != labelled[i];
            EXPECT_GE(changed, 30) << "the text-position label does not show in the picture";
            // The sheets stand on white: black only in their outlines.
            const long black = std::count(bare.begin(), bare.end(), RGB(0, 0, 0));
            EXPECT_LT(black * 100, (long)bare.size() * 8) << black << " black pixels: the sheets stand on black";
            // The empty gap is refused on OK; the up-down's step fills it.
            Retype(h, IDC_GAP_EDIT, u"");
            PdTestClickControl(GetDlgItem(h, IDOK));
            PdTestPump();
            EXPECT_EQ(PdGetMessageBoxCount(), 1u);
            EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_GAP_EDIT));
            Retype(h, IDC_GAP_EDIT, u"9");
            HWND ud = GetDlgItem(h, IDC_GAP_SPIN);
            RECT rc = {};
            GetClientRect(ud, &rc);
            PdTestClick(ud, rc.right / 2, rc.bottom / 4);
            PdTestPump();
            EXPECT_EQ(Text(h, IDC_GAP_EDIT), u"10");
            PdTestClickControl(GetDlgItem(h, IDOK));
        });
        EXPECT_EQ(PdGetMessageBoxCount(), 1u);
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    memcpy(&stored, List(2)->TabPaper, sizeof stored);
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    ASSERT_NE(fs->pTabPaperPaperSize, nullptr);
    EXPECT_EQ(stored.nPaperSize, 1);
    EXPECT_EQ(stored.sizPaper.cx, fs->pTabPaperPaperSize[0].nValue[0]);
    EXPECT_EQ(stored.sizPaper.cy, fs->pTabPaperPaperSize[0].nValue[1]);
    EXPECT_EQ(stored.ofsHorzTab, fs->pTabPaperPaperSize[0].nValue[2]);
    EXPECT_EQ(stored.nNumberOfTab, 15);
    EXPECT_EQ(stored.nSpaceAbove, 5);
    EXPECT_EQ(stored.nSpaceBelow, 12);
    EXPECT_EQ(stored.nGap, 10);
    EXPECT_EQ(stored.nTextPosition, -3);
    EXPECT_EQ(PerPageEntryAt(List(2), 0)->TabText.nTabPos, 0);

    // Cancel after changing every field: the nine values as they were.
    RunDialog([&](HWND hDlg) {
        RunSub(hDlg, IDC_PPS_TABPAPERSETTING, [&](HWND h) {
            ASSERT_TRUE(PickRow(h, IDC_PAPERSIZE, 9));
            ASSERT_TRUE(PickRow(h, IDC_NUMBER_OF_TABS, 3));
            for (int id : {IDC_SPACE_ABOVE_EDIT, IDC_SPACE_BELOW_EDIT, IDC_GAP_EDIT, IDC_TEXT_POSITION})
                Retype(h, id, u"1");
            EXPECT_TRUE(PdTestCaptureWindow(h, PERPAGE_PICTURE_DIR "/indexpaper3.png"));
            PdTestClickControl(GetDlgItem(h, IDCANCEL));
        });
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(memcmp(List(2)->TabPaper, &stored, sizeof stored), 0);
}

// Default in the Index Paper Setting dialog: every field the person changed
// shows the tab paper of the defaults again, and OK leaves that tab paper
// in the list the sheet prints.
TEST_F(PerPageDialogTest, IndexPaperDefaultShowsAndStoresTheDefaultTabPaper)
{
    const TABPAPER &def = ui_->DefTabPaper;
    ASSERT_NE(FindTabPaperSize(def.nPaperSize), nullptr);
    RunDialog([&](HWND hDlg) {
        Add(hDlg, u"3");
        Choose(hDlg, u"Tab Paper", 1);
        RunSub(hDlg, IDC_PPS_TABPAPERSETTING, [&](HWND h) {
            ASSERT_TRUE(PickRow(h, IDC_PAPERSIZE, def.nPaperSize == 9 ? 1 : 9));
            ASSERT_TRUE(PickRow(h, IDC_NUMBER_OF_TABS, def.nNumberOfTab == 3 ? 15 : 3));
            for (int id : {IDC_SPACE_ABOVE_EDIT, IDC_SPACE_BELOW_EDIT, IDC_GAP_EDIT, IDC_TEXT_POSITION})
                Retype(h, id, u"1");
            PdTestClickControl(GetDlgItem(h, IDC_DEFAULT));
            PdTestPump();
            EXPECT_EQ(SelectedRow(h, IDC_PAPERSIZE), def.nPaperSize);
            EXPECT_EQ(SelectedRow(h, IDC_NUMBER_OF_TABS), def.nNumberOfTab);
            const struct {
                int edit;
                LONG value;
            } fields[] = {{IDC_SPACE_ABOVE_EDIT, def.nSpaceAbove},
                          {IDC_SPACE_BELOW_EDIT, def.nSpaceBelow},
                          {IDC_GAP_EDIT, def.nGap},
                          {IDC_TEXT_POSITION, def.nTextPosition}};
            for (const auto &f : fields) {
                const std::string v = std::to_string(f.value);
                EXPECT_EQ(Text(h, f.edit), std::u16string(v.begin(), v.end())) << f.edit;
            }
            EXPECT_TRUE(PdTestCaptureWindow(h, PERPAGE_PICTURE_DIR "/indexpaper_default.png"));
            PdTestClickControl(GetDlgItem(h, IDOK));
        });
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
    TABPAPER stored = {};
    memcpy(&stored, List(2)->TabPaper, sizeof stored);
    EXPECT_EQ(stored.nPaperSize, def.nPaperSize);
    EXPECT_EQ(stored.sizPaper.cx, def.sizPaper.cx);
    EXPECT_EQ(stored.sizPaper.cy, def.sizPaper.cy);
    EXPECT_EQ(stored.ofsHorzTab, def.ofsHorzTab);
    EXPECT_EQ(stored.nNumberOfTab, def.nNumberOfTab);
    EXPECT_EQ(stored.nSpaceAbove, def.nSpaceAbove);
    EXPECT_EQ(stored.nSpaceBelow, def.nSpaceBelow);
    EXPECT_EQ(stored.nGap, def.nGap);
    EXPECT_EQ(stored.nTextPosition, def.nTextPosition);
}

TEST_F(PerPageDialogTest, CaptionDetailEditsTheCurrentEntrysCaption)
{
    const LONG country = fs_->nCountry;
    fs_->nCountry = 1033;
    RunDialog([&](HWND hDlg) {
        AddCaptionedTabEntry(hDlg, u"Part One");
        ASSERT_TRUE(Enabled(hDlg, IDC_CAPTION_DETAIL));
        EXPECT_EQ(Text(hDlg, IDC_CAPTION_DETAIL), u"Caption Detail...");
        // The rows each list offers, in the order shown: the vertical
        // direction only for the languages written that way.
        const struct {
            LONG country;
            int list;
            std::vector<LONG> ids;
        } offered[] = {
            {17, IDC_DIRECTION, {0, 1, 2}},      {2052, IDC_DIRECTION, {0, 1, 2}},
            {1033, IDC_DIRECTION, {0, 1}},       {1033, IDC_VERTICAL_POSITION, {1, 0, 2}},
            {1033, IDC_CAPTION_TEXT_HORIZONTAL_POSITION, {1, 2, 0}},    {1033, IDC_TABTEXTPOSITIONH_COMBO, {0, 1, 2, 3}},
        };
        for (const auto &o : offered) {
            fs_->nCountry = o.country;
            RunSub(hDlg, IDC_CAPTION_DETAIL, [&](HWND h) {
                std::vector<LONG> ids;
                HWND cb = GetDlgItem(h, o.list);
                for (int i = 0, n = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0); i < n; i++)
                    ids.push_back(((const OPTIONITEM *)SendMessageW(cb, CB_GETITEMDATA, (WPARAM)i, 0))->nId);
                EXPECT_EQ(ids, o.ids) << o.country << " " << o.list;
                if (o.country == 17) {
                    EXPECT_TRUE(PdTestCaptureWindow(h, PERPAGE_PICTURE_DIR "/caption_vertical.png"));
                }
                PdTestClickControl(GetDlgItem(h, IDCANCEL));
            });
        }
        RunSub(hDlg, IDC_CAPTION_DETAIL, [&](HWND h) {
            // Two directions for a language written across only.
            EXPECT_EQ(SendDlgItemMessageW(h, IDC_DIRECTION, CB_GETCOUNT, 0, 0), 2);
            EXPECT_EQ(SelectedRow(h, IDC_VERTICAL_POSITION), 1);
            EXPECT_EQ(Text(h, IDC_FONT_SIZE), u"12");
            ASSERT_TRUE(PickRow(h, IDC_DIRECTION, 1));
            ASSERT_TRUE(PickRow(h, IDC_VERTICAL_POSITION, 0));
            ASSERT_TRUE(PickRow(h, IDC_CAPTION_TEXT_HORIZONTAL_POSITION, 2));
            ASSERT_TRUE(PickRow(h, IDC_TABTEXTPOSITIONH_COMBO, 1));
            // A size outside 8 to 32 is not stored and OK refuses it.
            Retype(h, IDC_FONT_SIZE, u"40");
            PdTestClickControl(GetDlgItem(h, IDOK));
            PdTestPump();
            EXPECT_EQ(PdGetMessageBoxCount(), 1u);
            Retype(h, IDC_FONT_SIZE, u"20");
            EXPECT_TRUE(PdTestCaptureWindow(h, PERPAGE_PICTURE_DIR "/caption.png"));
            PdTestClickControl(GetDlgItem(h, IDOK));
        });
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, PERPAGE_PICTURE_DIR "/perpage_tab.png"));
        // Cancel after Default: the caption block as it was.
        RunSub(hDlg, IDC_CAPTION_DETAIL, [&](HWND h) {
            PdTestClickControl(GetDlgItem(h, IDC_DEFAULT));
            PdTestPump();
            EXPECT_EQ(Text(h, IDC_FONT_SIZE), u"12");
            EXPECT_EQ(SelectedRow(h, IDC_DIRECTION), 0);
            PdTestClickControl(GetDlgItem(h, IDCANCEL));
        });
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    ASSERT_EQ(List(2)->nCount, 1u);
    const TABTEXT &t = PerPageEntryAt(List(2), 0)->TabText;
    EXPECT_EQ(std::u16string((const char16_t *)t.szText), u"Part One");
    EXPECT_EQ(t.nOrient, 1);
    EXPECT_EQ(t.nPositionV, 0);
    EXPECT_EQ(t.nPositionH, 2);
    EXPECT_EQ(t.nStyle, 1);
    EXPECT_EQ(t.dwSize, 20u);
    EXPECT_EQ(PdGetMessageBoxCount(), 1u);
    fs_->nCountry = country;
}

// The pictures of a tab entry show its print type: a blank tab sheet as a
// bare sheet, a printed one as a sheet with lines, in the Caption Detail
// dialog's picture and in the Per Page Setting dialog's preview.
TEST_F(PerPageDialogTest, BlankAndPrintedTabEntriesLookApartInTheirPictures)
{
    RunDialog([&](HWND hDlg) {
        AddCaptionedTabEntry(hDlg, u"Part One");
        const struct {
            LONG printType;
            bool printed;
        } cases[] = {{0, false}, {1, true}, {0, false}};
        for (const auto &c : cases) {
            SCOPED_TRACE("print type " + std::to_string(c.printType));
            Choose(hDlg, u"Print Type", c.printType);
            const std::string preview = PERPAGE_PICTURE_DIR "/perpage_tabtype" + std::to_string(c.printType) + ".png";
            ASSERT_TRUE(PdTestCaptureWindow(hDlg, preview.c_str()));
            // The preview, whose sheet alone draws grey lines.
            const uifx::PngRegion pane(preview, hDlg, GetDlgItem(hDlg, IDC_PREVIEW));
            ASSERT_TRUE(pane.Loaded());
            if (c.printed)
                EXPECT_GE(PrintedLines(pane, 20), 3) << "the preview of a printed entry shows a blank sheet";
            else
                EXPECT_EQ(PrintedLines(pane, 20), 0) << "the preview of a blank entry shows printed lines";
            RunSub(hDlg, IDC_CAPTION_DETAIL, [&](HWND h) {
                const std::string png = PERPAGE_PICTURE_DIR "/caption_type" + std::to_string(c.printType) + ".png";
                ASSERT_TRUE(PdTestCaptureWindow(h, png.c_str()));
                // The print type's place: 23 pixels in, under the two lines
                // of text (a tenth of the picture's height each), 1.2 times
                // the 33 x 46 sheet.
                RECT at = {};
                GetWindowRect(GetDlgItem(h, IDC_CAPTION_TEXT_GROUP_ICON), &at);
                const int d = (at.bottom - at.top) / 10;
                at = {at.left + 23, at.top + 2 * d + 8, at.left + 23 + 39, at.top + 2 * d + 8 + 55};
                const uifx::PngRegion r(png, h, at);
                ASSERT_TRUE(r.Loaded());
                EXPECT_GE(r.Count(RGB(0, 0, 0)), 60) << "no sheet's outline";
                EXPECT_GE(r.Count(RGB(255, 255, 255)), 39 * 55 / 2) << "no white sheet";
                if (c.printed)
                    EXPECT_GE(PrintedLines(r, 10), 3) << "a printed entry's sheet shows no lines";
                else
                    EXPECT_EQ(PrintedLines(r, 10), 0) << "a blank entry's sheet shows printed lines";
                PdTestClickControl(GetDlgItem(h, IDCANCEL));
            });
        }
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

// A stored list 2 of three entries (pages "1", "3", "5") with the given
// print types and staple codes.
struct EntryValues {
    LONG printType;
    SHORT staple;
};
void StoreList(TestSheet &sheet, const EntryValues (&values)[3])
{
    SHEETWORK *w = GetPageWork(&sheet.ctx);
    FreePerPageList((PERPAGELIST *)w->pPerPageList[1]);
    PERPAGELIST *l = (PERPAGELIST *)GlobalAlloc(GPTR, sizeof(PERPAGELIST));
    SetPerPageListDefaults(l, 2);
    l->pEntries = (BYTE *)GlobalAlloc(GPTR, 3 * PERPAGE_ENTRY_SIZE);
    l->nCount = 3;
    static const char16_t *const kPages[] = {u"1", u"3", u"5"};
    for (int i = 0; i < 3; i++) {
        PERPAGEENTRY *e = PerPageEntryAt(l, (DWORD)i);
        memcpy(e->szPageNumber, kPages[i], 4);
        e->nPrintType = values[i].printType;
        e->nPaperSource = 32767;
        e->nStaple = values[i].staple;
        e->nHolePunch = 255;
        e->nIndex = i + 1;
    }
    w->pPerPageList[1] = (BYTE *)l;
}

// The sample's rules over the entries as the user chooses them: on a
// booklet, an entry stapled left or top gets its staple switched off.
// Choosing such an entry asks whether to take that: Yes takes it into the
// list, No leaves the entry as it is but in conflict and refused, its
// controls off with the built-in values shown, and the entry is left out
// when the job prints.  Cancel puts the lists, the record and the check's
// slots back.
TEST_F(PerPageDialogTest, ChoosingAnEntryTheRulesChangeAsksWhetherToTakeTheChange)
{
    SetDevOptionChoice(sheet_->Dev(), model_.pDevOptionTable, "OpDuplex", "EnaOpDuplex");
    const struct {
        int answer, button;
        SHORT staple; // entry 1's staple in the sheet's list afterwards
        WORD skip;    // and its conflict word
    } cases[] = {{IDYES, IDOK, 0, 0}, {IDNO, IDOK, 261, 1}, {IDYES, IDCANCEL, 261, 0}, {IDNO, IDCANCEL, 261, 0}};
    const std::u16string question = Converted(MsgRow(MSGTABLE_CHANGE, 147) + u"\n" + MsgRow(MSGTABLE_CHANGE, 149) + u"\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << " " << c.button);
        // A booklet; entry 1 is stapled left, entry 2 not at all, entry 3
        // as the job.
        sheet_->Oem()->nDuplex = 3;
        StoreList(*sheet_, {{3, 261}, {3, 0}, {3, 255}});
        PdMessageBoxReset();
        const BYTE *first0 = (const BYTE *)PerPageEntryAt(List(2), 0);
        const std::vector<BYTE> stored(first0, first0 + 3 * PERPAGE_ENTRY_SIZE);
        const BOOL changedAtOpen = IsPerPageEntryChanged(Check(), 1, 0), refusedAtOpen = IsPerPageEntryRefused(Check(), 1, 0);
        const HGLOBAL slot0 = PerPagePoolList(1)[0].hEntry, slot1 = PerPagePoolList(1)[1].hEntry,
                      slot2 = PerPagePoolList(1)[2].hEntry;
        OEMDEV recordBefore, recordAtOpen;
        memcpy(&recordBefore, sheet_->Oem(), sizeof recordBefore);
        RunDialog([&](HWND hDlg) {
            memcpy(&recordAtOpen, sheet_->Oem(), sizeof recordAtOpen);
            // An entry the rules leave alone: no question.
            ClickRow(hDlg, 2);
            EXPECT_EQ(PdGetMessageBoxCount(), 0u);
            EXPECT_EQ(Text(hDlg, IDC_PAGE_NUMBERS), u"3");
            PdQueueMessageBoxAnswer(c.answer);
            ClickRow(hDlg, 1);
            ASSERT_GE(PdGetMessageBoxCount(), 1u);
            EXPECT_EQ(BoxText(0), question);
            EXPECT_EQ(BoxCaption(0), MsgRow(MSGTABLE_CHANGE, 0));
            EXPECT_EQ(BoxType(0), (UINT)(MB_YESNO | MB_ICONQUESTION));
            EXPECT_EQ(IsPerPageEntryRefused(Check(), 1, 0), c.answer == IDNO);
            if (c.answer == IDYES) {
                // Taken, and then reported as a change of the list.
                ASSERT_EQ(PdGetMessageBoxCount(), 2u);
                EXPECT_EQ(BoxType(1), (UINT)MB_ICONINFORMATION);
                EXPECT_EQ(Text(hDlg, IDC_PAGE_NUMBERS), u"1");
                EXPECT_TRUE(Enabled(hDlg, IDC_PAGE_NUMBERS));
                EXPECT_EQ(ItemText(hDlg, u"Staple\t"), u"Staple\tOff");
                EXPECT_FALSE(IsPerPageEntryChanged(Check(), 1, 0));
            } else {
                ASSERT_EQ(PdGetMessageBoxCount(), 1u);
                EXPECT_EQ(Text(hDlg, IDC_PAGE_NUMBERS), u"");
                EXPECT_FALSE(Enabled(hDlg, IDC_PAGE_NUMBERS));
                EXPECT_FALSE(Enabled(hDlg, IDC_PERPAGEADDEDIT_LIST));
                EXPECT_EQ(ItemText(hDlg, u"Staple\t"), u"Staple\tSame as Job");
                EXPECT_TRUE(PdTestCaptureWindow(hDlg, PERPAGE_PICTURE_DIR "/perpage_refused.png"));
                // The refused entry does not hold the user: the third can be
                // chosen, and asks nothing.
                ClickRow(hDlg, 3);
                EXPECT_EQ(PdGetMessageBoxCount(), 1u);
                EXPECT_EQ(Text(hDlg, IDC_PAGE_NUMBERS), u"5");
                EXPECT_TRUE(Enabled(hDlg, IDC_PAGE_NUMBERS));
                // Its list stays marked while it is in conflict, also when
                // a change of another entry is refused.
                const OPTLIST &lists = PdModule()->pUi->OptList[OPTLIST_PERPAGESETTING];
                const OPTIONITEM *list2 = (const OPTIONITEM *)(lists.pRows + lists.cbRow);
                EXPECT_TRUE(list2->nUnavailable);
                if (c.button == IDOK) {
                    PdQueueMessageBoxAnswer(IDNO);
                    Choose(hDlg, u"Staple\t", 261);
                    EXPECT_EQ(PdGetMessageBoxCount(), 2u);
                    EXPECT_EQ(ItemText(hDlg, u"Staple\t"), u"Staple\tSame as Job");
                    EXPECT_TRUE(list2->nUnavailable);
                }
            }
            if (c.button == IDCANCEL) {
                // Entry 1 moves down, with its slot (refused, it is asked
                // about again when chosen, and refused again).
                PdQueueMessageBoxAnswer(IDNO);
                ClickRow(hDlg, 1);
                PdTestClickControl(GetDlgItem(hDlg, IDC_PERPAGE_DOWN));
                PdTestPump();
                EXPECT_EQ(PerPagePoolList(1)[1].hEntry, slot0);
                if (c.answer == IDNO) {
                    // To the last row; then the first entry is deleted: the
                    // refused entry moves up with its slot and its marks, and
                    // the deleted entry's slot is the free one after them.
                    PdTestClickControl(GetDlgItem(hDlg, IDC_PERPAGE_DOWN));
                    PdTestPump();
                    EXPECT_TRUE(IsPerPageEntryRefused(Check(), 1, 2));
                    ClickRow(hDlg, 1);
                    EXPECT_EQ(Text(hDlg, IDC_PAGE_NUMBERS), u"3");
                    PdTestClickControl(GetDlgItem(hDlg, IDC_LIST_DELETE));
                    PdTestPump();
                    EXPECT_EQ(Rows(hDlg), 4);
                    EXPECT_EQ(Text(hDlg, IDC_PAGE_NUMBERS), u"5");
                    const PERPAGEPOOLENTRY *pool = PerPagePoolList(1);
                    EXPECT_EQ(pool[0].hEntry, slot2);
                    EXPECT_EQ(pool[1].hEntry, slot0);
                    EXPECT_EQ(pool[2].hEntry, slot1);
                    EXPECT_FALSE(IsPerPageEntryRefused(Check(), 1, 0));
                    EXPECT_TRUE(IsPerPageEntryRefused(Check(), 1, 1));
                    EXPECT_TRUE(IsPerPageEntryChanged(Check(), 1, 1));
                    EXPECT_FALSE(IsPerPageEntryRefused(Check(), 1, 2));
                    EXPECT_FALSE(IsPerPageEntryChanged(Check(), 1, 2));
                    // Chosen again, it is still the one in conflict.
                    PdQueueMessageBoxAnswer(IDNO);
                    const DWORD boxes = PdGetMessageBoxCount();
                    ClickRow(hDlg, 2);
                    EXPECT_EQ(PdGetMessageBoxCount(), boxes + 1);
                    EXPECT_FALSE(Enabled(hDlg, IDC_PAGE_NUMBERS));
                }
            }
            // The question changed entries only, never the record.
            EXPECT_EQ(memcmp(&recordAtOpen, sheet_->Oem(), sizeof recordAtOpen), 0);
            PdTestClickControl(GetDlgItem(hDlg, c.button));
        });
        PERPAGELIST *l = List(2);
        ASSERT_EQ(l->nCount, 3u);
        const PERPAGEENTRY *first = PerPageEntryAt(l, 0);
        EXPECT_EQ(first->nStaple, c.staple);
        EXPECT_EQ(first->wSkip, c.skip);
        EXPECT_EQ(first->byReserved[0], c.skip);
        // The other two entries are the user's as stored.
        EXPECT_EQ(memcmp(PerPageEntryAt(l, 1), stored.data() + PERPAGE_ENTRY_SIZE, 2 * PERPAGE_ENTRY_SIZE), 0);
        if (c.button == IDCANCEL) {
            EXPECT_EQ(memcmp(first, stored.data(), PERPAGE_ENTRY_SIZE), 0);
            EXPECT_EQ(memcmp(&recordBefore, sheet_->Oem(), sizeof recordBefore), 0);
            EXPECT_EQ(IsPerPageEntryChanged(Check(), 1, 0), changedAtOpen);
            EXPECT_EQ(IsPerPageEntryRefused(Check(), 1, 0), refusedAtOpen);
            EXPECT_EQ(PerPagePoolList(1)[0].hEntry, slot0);
            EXPECT_EQ(PerPagePoolList(1)[1].hEntry, slot1);
        }
    }
}

// Two sheets on booklets, each with a stapled entry the rules change, and
// each with its Per Page Setting dialog open at once: the check keeps each
// sheet's marks and current entry, and each dialog its own Cancel copy of
// them.  The first refuses the change; the second, opened over it, takes
// its own and is cancelled; the first still holds its refused entry, and
// its Cancel puts its marks back as they were when it opened.
TEST_F(PerPageDialogTest, TwoSheetsRuleChangesInOneDialogLeaveTheOtherOpenDialogsMarks)
{
    TestSheet other(model_);
    for (TestSheet *s : {sheet_.get(), &other}) {
        SetDevOptionChoice(s->Dev(), model_.pDevOptionTable, "OpDuplex", "EnaOpDuplex");
        s->Sheet()->bEditable = TRUE;
        s->Oem()->CoverMFP.bUsePerPageSet = 1;
        s->Oem()->CoverMFP.nPerPageList = 2;
        s->Oem()->nDuplex = 3;
        StoreList(*s, {{3, 261}, {3, 0}, {3, 255}});
    }
    SecondSheet second(page_, dlgRes_, other);
    ASSERT_NE(second.host, nullptr);
    HWND otherHost = second.host;
    PERPAGECHECK *otherCheck = GetSheetPerPageCheck(&other.ctx);
    ASSERT_NE(otherCheck, nullptr);
    ASSERT_NE(otherCheck, Check());
    PdMessageBoxReset();
    const BOOL changedAtOpen = IsPerPageEntryChanged(Check(), 1, 0), refusedAtOpen = IsPerPageEntryRefused(Check(), 1, 0);
    RunDialog([&](HWND hDlg) {
        second.PutLeftOfStyle(hDlg);
        PdQueueMessageBoxAnswer(IDNO);
        ClickRow(hDlg, 1);
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        EXPECT_TRUE(IsPerPageEntryRefused(Check(), 1, 0));
        EXPECT_FALSE(Enabled(hDlg, IDC_PAGE_NUMBERS));
        const bool otherRan = page_.Click(otherHost, IDC_STYLE_SETTING, [&](HWND hOther) {
            EXPECT_FALSE(IsPerPageEntryRefused(otherCheck, 1, 0)) << "the first sheet's refusal is its own";
            PdQueueMessageBoxAnswer(IDYES);
            ClickRow(hOther, 1);
            ASSERT_EQ(PdGetMessageBoxCount(), 3u);
            EXPECT_EQ(Text(hOther, IDC_PAGE_NUMBERS), u"1");
            EXPECT_FALSE(IsPerPageEntryChanged(otherCheck, 1, 0));
            PdTestClickControl(GetDlgItem(hOther, IDCANCEL));
        });
        EXPECT_TRUE(otherRan);
        // The first dialog's entry is still the refused one.
        EXPECT_TRUE(IsPerPageEntryRefused(Check(), 1, 0));
        EXPECT_TRUE(IsPerPageRuleRefused(Check()));
        EXPECT_FALSE(Enabled(hDlg, IDC_PAGE_NUMBERS));
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    EXPECT_EQ(IsPerPageEntryChanged(Check(), 1, 0), changedAtOpen);
    EXPECT_EQ(IsPerPageEntryRefused(Check(), 1, 0), refusedAtOpen);
    EXPECT_EQ(PerPageEntryAt(List(2), 0)->nStaple, 261);
    EXPECT_EQ(PerPageEntryAt(GetPagePerPageList(&other.ctx, 2), 0)->nStaple, 261);
}

// A setting item changed so that a rule changes another of the entry's
// settings: the question names the change; Yes takes both values into the
// list, No puts the entry back as it was.
TEST_F(PerPageDialogTest, AValueThatARuleFollowsUpAsksFirst)
{
    const struct {
        int answer;
        LONG printType;
        SHORT staple;
    } cases[] = {{IDYES, 0, 0}, {IDNO, 3, 261}};
    // A description whose top-left staple is a pair of staples along the
    // top, which a side binding does not allow; and its tab-position row
    // "continue" in conflict.
    OPTROW240 *staple = fs_->pPerPageListStaple;
    while (staple && staple->szKeyword[0] && staple->nId != 261)
        staple++;
    ASSERT_TRUE(staple && staple->szKeyword[0]);
    char keyword[32];
    memcpy(keyword, staple->szKeyword, sizeof keyword);
    const OPTLIST &positions = PdModule()->pUi->OptList[OPTLIST_PP_TABPOSITION];
    OPTIONITEM *cont = (OPTIONITEM *)positions.pRows;
    ASSERT_NE(cont, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        StoreList(*sheet_, {{3, 255}, {3, 261}, {3, 0}});
        PdMessageBoxReset();
        cont->nUnavailable = c.answer == IDYES;
        strcpy(staple->szKeyword, "PPSTwoStaplesTop");
        RunDialog([&](HWND hDlg) {
            OEMDEV record;
            memcpy(&record, sheet_->Oem(), sizeof record);
            ClickRow(hDlg, 2);
            ASSERT_EQ(PdGetMessageBoxCount(), 0u);
            // The entry's staple is a position the binding does not allow:
            // the value shows the warning icon; its print type does not.
            // The tab position shows it while its row is marked.
            HWND items = GetDlgItem(hDlg, IDC_PERPAGEADDEDIT_LIST);
            PdTestPickListIndex(items, 3);
            PdTestPump();
            ASSERT_EQ(ItemText(hDlg, u"Staple\t"), u"Staple\t1 Staple (Top Left)");
            EXPECT_EQ(SendMessageW(items, LB_GETCURSEL, 0, 0), 3);
            EXPECT_TRUE(ShowsWarning(hDlg, IDC_PERPAGESETTINGCHANGE_COMBO));
            EXPECT_EQ(ShowsWarning(hDlg, IDC_PPS_TABPOSITION), c.answer == IDYES);
            if (c.answer == IDYES) {
                EXPECT_TRUE(PdTestCaptureWindow(hDlg, PERPAGE_PICTURE_DIR "/perpage_marks.png"));
            }
            PdTestPickListIndex(items, 0);
            PdTestPump();
            EXPECT_FALSE(ShowsWarning(hDlg, IDC_PERPAGESETTINGCHANGE_COMBO));
            // The rules name the staple by its own keyword.
            memcpy(staple->szKeyword, keyword, sizeof keyword);
            // A blank sheet is not stapled.
            PdQueueMessageBoxAnswer(c.answer);
            Choose(hDlg, u"Print Type\t", 0);
            ASSERT_EQ(PdGetMessageBoxCount(), 1u);
            EXPECT_EQ(BoxCaption(0), MsgRow(MSGTABLE_CHANGE, 0));
            EXPECT_EQ(BoxType(0), (UINT)(MB_YESNO | MB_ICONQUESTION));
            EXPECT_NE(BoxText(0).find(Converted(MsgRow(MSGTABLE_CHANGE, 150))), std::u16string::npos) << "text";
            EXPECT_EQ(ItemText(hDlg, u"Staple\t"), c.staple == 0 ? u"Staple\tOff" : u"Staple\t1 Staple (Top Left)");
            EXPECT_EQ(memcmp(&record, sheet_->Oem(), sizeof record), 0);
            PdTestClickControl(GetDlgItem(hDlg, IDOK));
        });
        const PERPAGEENTRY *e = PerPageEntryAt(List(2), 1);
        EXPECT_EQ(e->nPrintType, c.printType);
        EXPECT_EQ(e->nStaple, c.staple);
        EXPECT_EQ(e->wSkip, 0);
        EXPECT_EQ(PerPageEntryAt(List(2), 0)->nStaple, 255);
        EXPECT_EQ(PerPageEntryAt(List(2), 2)->nStaple, 0);
    }
    memcpy(staple->szKeyword, keyword, sizeof keyword);
    staple->nUnavailable = 0;
    cont->nUnavailable = 0;
}

// The tab-sheet picture's descriptive texts end before the tab strip on
// the picture's right side, whatever the number of tabs and however long
// the text: the strip's columns are the same with and without the texts,
// and the texts are drawn to its left.
TEST_F(PerPageDialogTest, IndexPaperPictureKeepsItsTextsOffTheTabStrip)
{
    const struct {
        LONG tabs;
        const char16_t *top, *bottom, *gap;
    } cases[] = {{2, u"Top Space", u"Bottom Space", u"Gap"},
                 {3, u"Top Space", u"Bottom Space", u"Gap"},
                 {4, u"Top Space", u"Bottom Space", u"Gap"},
                 {5, u"Top Space", u"Bottom Space", u"Gap"},
                 {15, u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", u"Bottom Space", u"Gap between the tabs"}};
    const int kW = 190, kH = 190;
    // The picture stands 2 pixels in; the sheets' right edges and their
    // tabs begin 146 pixels into the bitmap.
    const int kStripLeft = 2 + 146;
    HDC screen = GetDC(NULL);
    auto draw = [&](const TABPAPERVIEW &v) {
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, kW, kH);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT rc = {0, 0, kW, kH};
        DrawTabPaperView(dc, &rc, &v);
        std::vector<COLORREF> px;
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++)
                px.push_back(PdGdiGetPixel(dc, x, y));
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        return px;
    };
    for (const auto &c : cases) {
        TABPAPERVIEW bare = {};
        bare.nNumberOfTab = c.tabs;
        TABPAPERVIEW texts = bare;
        auto put = [](WCHAR *to, const char16_t *t) {
            for (int i = 0; t[i] && i < 31; i++)
                to[i] = (WCHAR)t[i];
        };
        put(texts.szTopSpace, c.top);
        put(texts.szBottomSpace, c.bottom);
        put(texts.szGap, c.gap);
        put(texts.szTextPos, u"Text Position");
        const std::vector<COLORREF> a = draw(bare), b = draw(texts);
        bool stripDrawn = false, textLeft = false, textOnStrip = false;
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                const size_t i = (size_t)y * kW + x;
                if (x >= kStripLeft) {
                    stripDrawn |= x < kW - 2 && a[i] != RGB(255, 255, 255) && a[i] != GetSysColor(COLOR_BTNFACE);
                    textOnStrip |= a[i] != b[i];
                } else {
                    textLeft |= a[i] != b[i];
                }
            }
        EXPECT_TRUE(stripDrawn) << c.tabs;
        EXPECT_TRUE(textLeft) << c.tabs;
        EXPECT_FALSE(textOnStrip) << c.tabs;
    }
    ReleaseDC(NULL, screen);
}

// The Index Paper Setting dialog's picture as a capture shows it: its
// lines (dark runs of 14 pixels or more, across or down: the sheets'
// edges, the tabs' outlines, the frame), its texts (the other dark marks
// left of the front sheet's right edge or across it, letters joined into
// words and words into texts when they stand closer than 6 pixels side by
// side or 2 pixels one over the other) and its tabs (patches of a bright
// colour).
struct TabSheetPicture {
    bool loaded = false;
    int w = 0, h = 0;
    std::vector<char> line;
    std::vector<RECT> texts, tabs;
    // How many line pixels lie inside a box.
    int LinesIn(const RECT &r) const
    {
        int n = 0;
        for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, h); y++)
            for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, w); x++)
                n += line[(size_t)y * w + x];
        return n;
    }
};

TabSheetPicture ReadTabSheetPicture(const std::string &png, HWND h)
{
    const uifx::PngRegion r(png, h, GetDlgItem(h, IDC_TAB_PAPER_PICTURE));
    TabSheetPicture p;
    p.loaded = r.Loaded();
    if (!p.loaded)
        return p;
    p.w = r.W();
    p.h = r.H();
    auto spread = [](COLORREF c) {
        const int v[] = {GetRValue(c), GetGValue(c), GetBValue(c)};
        return std::make_pair(*std::min_element(v, v + 3), *std::max_element(v, v + 3));
    };
    std::vector<char> dark((size_t)p.w * p.h, 0);
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            const auto [lo, hi] = spread(r.At(x, y));
            dark[(size_t)y * p.w + x] = hi < 140 && hi - lo < 40;
        }
    auto isDark = [&](int x, int y) { return x >= 0 && y >= 0 && x < p.w && y < p.h && dark[(size_t)y * p.w + x]; };
    p.line.assign(dark.size(), 0);
    for (int pass = 0; pass < 2; pass++) {
        const bool across = pass == 0;
        for (int a = 0; a < (across ? p.h : p.w); a++)
            for (int b = 0, n = across ? p.w : p.h; b < n;) {
                int e = b;
                while (e < n && (across ? isDark(e, a) : isDark(a, e)))
                    e++;
                for (int k = b; e - b >= 14 && k < e; k++)
                    p.line[across ? (size_t)a * p.w + k : (size_t)k * p.w + a] = 1;
                b = e + 1;
            }
    }
    std::vector<RECT> marks;
    for (const panepixels::Part &m : panepixels::Parts(
             p.w, p.h, [&](int x, int y) { return isDark(x, y) && !p.line[(size_t)y * p.w + x]; }, true))
        marks.push_back(m.box);
    // Marks near each other make one text.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < marks.size() && !joined; i++)
            for (size_t j = i + 1; j < marks.size() && !joined; j++) {
                RECT a = marks[i], b = marks[j], both;
                InflateRect(&a, 3, 1);
                InflateRect(&b, 3, 1);
                if (IntersectRect(&both, &a, &b)) {
                    UnionRect(&marks[i], &marks[i], &marks[j]);
                    marks.erase(marks.begin() + (long)j);
                    joined = true;
                }
            }
    }
    // The front sheet's right edge: the first line down half the picture or
    // more right of its middle.  Past it stand the other sheets' edges and
    // the tabs, whose outlines leave short strokes between the tabs: no
    // text stands wholly there.
    int edge = p.w;
    for (int x = p.w / 2; x < p.w && edge == p.w; x++) {
        int run = 0;
        for (int y = 0; y < p.h && edge == p.w; y++) {
            run = isDark(x, y) ? run + 1 : 0;
            if (run >= p.h / 2)
                edge = x;
        }
    }
    for (const RECT &m : marks)
        if (m.left < edge)
            p.texts.push_back(m);
    for (const panepixels::Part &t : panepixels::Parts(p.w, p.h, [&](int x, int y) {
             const auto [lo, hi] = spread(r.At(x, y));
             return hi - lo > 100;
         }))
        if (t.area >= 20)
            p.tabs.push_back(t.box);
    auto byTop = [](const RECT &a, const RECT &b) { return a.top < b.top; };
    std::sort(p.texts.begin(), p.texts.end(), byTop);
    std::sort(p.tabs.begin(), p.tabs.end(), byTop);
    return p;
}

// For each number of tabs the Index Paper Setting dialog's picture shows
// that many tabs (the first two and the last two past five) and the tab
// labels beside them, each at the height of its tab; its four texts ("Top
// Space", "Gap", "Bottom Space", "Text Position") and the labels each
// stand apart, and no edge of a sheet or a tab runs through a text.
TEST_F(PerPageDialogTest, IndexPaperPictureShowsTheTabsChosenWithItsTextsClearOfLinesAndApart)
{
    RunDialog([&](HWND hDlg) {
        RunSub(hDlg, IDC_PPS_TABPAPERSETTING, [&](HWND h) {
            for (LONG n : {2, 3, 4, 5, 6, 7, 10, 11, 15}) {
                SCOPED_TRACE(std::to_string(n) + " tabs");
                ASSERT_TRUE(PickRow(h, IDC_NUMBER_OF_TABS, n));
                const std::string png = PERPAGE_PICTURE_DIR "/indexpaper_tabs" + std::to_string(n) + ".png";
                ASSERT_TRUE(PdTestCaptureWindow(h, png.c_str()));
                const TabSheetPicture p = ReadTabSheetPicture(png, h);
                ASSERT_TRUE(p.loaded);
                const size_t labels = n <= 5 ? (size_t)n : 4;
                EXPECT_EQ(p.tabs.size(), labels) << "tabs shown";
                EXPECT_EQ(p.texts.size(), labels + 4) << "texts standing apart";
                std::vector<RECT> shownLabels;
                for (const RECT &t : p.texts) {
                    EXPECT_EQ(p.LinesIn(t), 0) << "a line runs through the text at " << t.left << "," << t.top << " - "
                                               << t.right << "," << t.bottom;
                    // The labels stand in a column left of the texts, which
                    // end by the sheet's right edge.
                    if (t.right < 110)
                        shownLabels.push_back(t);
                }
                EXPECT_EQ(shownLabels.size(), labels) << "labels in their column";
                if (p.tabs.size() != labels || shownLabels.size() != labels)
                    continue;
                for (size_t i = 0; i < labels; i++) {
                    const int middle = (int)(shownLabels[i].top + shownLabels[i].bottom) / 2;
                    EXPECT_TRUE(middle >= p.tabs[i].top && middle < p.tabs[i].bottom)
                        << "label " << i + 1 << " at " << middle << ", its tab " << p.tabs[i].top << " - "
                        << p.tabs[i].bottom;
                }
            }
            PdTestClickControl(GetDlgItem(h, IDCANCEL));
        });
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

// The list view's columns in their order, the caption and its tab position
// each under its own title: an entry on tab paper shows its caption text
// under "Caption" and its position on the sheet under "Position".
TEST_F(PerPageDialogTest, CaptionAndItsTabPositionHaveAColumnEach)
{
    RunDialog([&](HWND hDlg) {
        AddCaptionedTabEntry(hDlg, u"Part One");
        HWND lv = GetDlgItem(hDlg, IDC_PERPAGE_LIST);
        std::vector<std::u16string> titles;
        for (int c = 0;; c++) {
            WCHAR t[64] = {};
            LVCOLUMNW lc = {};
            lc.mask = LVCF_TEXT;
            lc.pszText = t;
            lc.cchTextMax = 64;
            if (!SendMessageW(lv, LVM_GETCOLUMNW, (WPARAM)c, (LPARAM)&lc))
                break;
            titles.push_back((const char16_t *)t);
        }
        EXPECT_EQ(titles, (std::vector<std::u16string>{u"Page", u"Print Type", u"Tab Paper", u"Paper Tray", u"Staple",
                                                        u"Punch", u"Staple End", u"Caption", u"Position"}));
        // Draw the entry's row and read the texts it wrote.
        const std::string calls = PaintedCalls(lv);
        EXPECT_NE(calls.find("\"Part One\""), std::string::npos) << calls;
        EXPECT_NE(calls.find("\"*1/5\""), std::string::npos) << calls;
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

// The list holds every cell it shows: the document rows' settings, an
// entry's page text, print type and caption, and a cell a later change
// rewrites (the caption typed, its tab position), so whatever reads the
// list (a check of cut texts, a screen reader) reads what is painted.
TEST_F(PerPageDialogTest, TheListHoldsTheCellsItShows)
{
    OEMDEV *o = sheet_->Oem();
    o->nDuplex = OEMDEV_DUPLEX_DUPLEX;
    o->nDefaultSource = 258;  // Tray 2
    RunDialog([&](HWND hDlg) {
        AddCaptionedTabEntry(hDlg, u"Part One");
        HWND lv = GetDlgItem(hDlg, IDC_PERPAGE_LIST);
        auto cells = [&](int row) {
            std::vector<std::u16string> out;
            for (int c = 0; c < 9; c++) {
                WCHAR t[100] = {};
                LVITEMW it = {};
                it.iSubItem = c;
                it.pszText = t;
                it.cchTextMax = 100;
                SendMessageW(lv, LVM_GETITEMTEXTW, (WPARAM)row, (LPARAM)&it);
                out.push_back((const char16_t *)t);
            }
            return out;
        };
        ASSERT_EQ(Rows(hDlg), 3);
        // Page, Print Type, Tab Paper, Paper Tray, Staple, Punch, Staple
        // End, Caption, Position.
        const std::vector<std::u16string> first = cells(0), entry = cells(1), last = cells(2);
        EXPECT_EQ(first[1], u"2-sided");
        EXPECT_EQ(first[3], u"Tray 2");
        EXPECT_EQ(last[1], u"2-sided");
        EXPECT_EQ(entry[0], u"2");
        EXPECT_EQ(entry[2], u"On");
        EXPECT_EQ(entry[7], u"Part One");
        EXPECT_EQ(entry[8], u"*1/5");
        // Every text painted is a cell the list holds.
        const std::string calls = PaintedCalls(lv);
        for (int r = 0; r < 3; r++)
            for (const std::u16string &c : cells(r)) {
                std::string u8(c.begin(), c.end());
                if (!c.empty()) {
                    EXPECT_NE(calls.find("\"" + u8 + "\""), std::string::npos) << u8 << "\n" << calls;
                }
            }
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

} // namespace perpagedlg_test
