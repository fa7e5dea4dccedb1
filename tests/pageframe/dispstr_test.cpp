// Control texts put into dialogs of the template module, dialog boxes in
// the GUI font with and without the title-bar help button, a dialog opened from a dialog,
// help, owner-drawn items and the window helpers.
#include "pfixture.h"
#include "pageframe/dispstr.h"
#include "pdtext.h"
#include "pdplat/testapi_shell.h"
#include "pdplat/testapi_gdi.h"
#include "res/pdresid.h"
#include <htmlhelp.h>
#include <cstdlib>
#include <functional>

namespace {

// What the dialog procedure of the test dialogs does: at WM_INITDIALOG the
// common table and the dialog's table (the init parameter) are put in, as
// a page does; the Help button opens a second dialog from this one.
struct DlgPlan {
    const CTRLTEXTTABLE *common = nullptr;
    HMODULE hRes = nullptr;
    int nestedId = 0;
    INT_PTR nestedResult = 0;
    HWND nestedParent = nullptr;
};
DlgPlan g_plan;

INT_PTR CALLBACK TestDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        if (g_plan.common)
            ReplaceDlgDispStringCmnItem(hDlg, g_plan.common);
        ReplaceDlgDispString(hDlg, (const CTRLTEXTTABLE *)lParam);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
            EndDialog(hDlg, LOWORD(wParam));
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_HELPBUTTON && g_plan.nestedId) {
            g_plan.nestedResult = MyDialogBox(g_plan.hRes, hDlg, g_plan.nestedId, TestDlgProc, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// Handler of a shown dialog: runs the check, then clicks a button.
struct Visit {
    std::function<void(HWND)> check;
    int button = IDCANCEL;
    bool ran = false;
};

void VisitDialog(HWND hDlg, void *ctx)
{
    Visit *v = (Visit *)ctx;
    v->ran = true;
    if (v->check)
        v->check(hDlg);
    PdTestClickControl(GetDlgItem(hDlg, v->button));
}

// The height and face of the font a window was made with.
LOGFONTW FontOf(HWND hWnd)
{
    LOGFONTW lf = {};
    GetObjectW((HGDIOBJ)SendMessageW(hWnd, WM_GETFONT, 0, 0), sizeof lf, &lf);
    return lf;
}

DWORD TemplateStyle(HMODULE hRes, int id)
{
    HRSRC h = FindResourceW(hRes, MAKEINTRESOURCEW(id), (LPCWSTR)RT_DIALOG);
    const DWORD *p = h ? (const DWORD *)LockResource(LoadResource(hRes, h)) : nullptr;
    return p ? *p : 0;
}

class DispStrTest : public PageFrameTest {
protected:
    void SetUp() override
    {
        PageFrameTest::SetUp();
        g_plan = DlgPlan();
        g_plan.hRes = dlgRes_;
    }
};

TEST_F(DispStrTest, TemplateShowsTheDescriptionTextsAndLosesHelpButtonOnNewerSystems)
{
    const CTRLTEXTTABLE *table = FindCtrlTextTable(ui_, "Dlg_UserPaper");
    ASSERT_NE(table, nullptr);
    g_plan.common = Table(CTRLTEXT_COMMON);
    struct Case {
        DWORD major, minor;
        bool helpButton;
    } cases[] = {{10, 0, false}, {6, 0, false}, {5, 2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.major * 10 + c.minor);
        PdSetVersion(c.major, c.minor, 0, VER_PLATFORM_WIN32_NT);
        Visit v;
        v.check = [&](HWND hDlg) {
            // The description's texts in place of the template's.
            EXPECT_EQ(TextOf(hDlg), u"Custom Size");
            EXPECT_EQ(ItemText(hDlg, IDC_WIDTH_LABEL), u"Width");
            EXPECT_EQ(ItemText(hDlg, IDC_MM), u"Millimetres");
            EXPECT_EQ(ItemText(hDlg, IDC_INCH), u"Inches");
            EXPECT_EQ(ItemText(hDlg, IDCANCEL), u"Cancel");
            // A control no row names keeps the template's text.
            EXPECT_EQ(ItemText(hDlg, IDC_WIDTH_RANGE), u"mm [90...297]");
            EXPECT_EQ((GetWindowLongW(hDlg, GWL_EXSTYLE) & WS_EX_CONTEXTHELP) != 0, c.helpButton);
            // Shown in the system's GUI font, not the template's 9 points.
            LOGFONTW gui = {}, shown = FontOf(hDlg);
            GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
            EXPECT_EQ(std::abs(shown.lfHeight), std::abs(gui.lfHeight));
            EXPECT_EQ(std::u16string((const char16_t *)shown.lfFaceName), (const char16_t *)gui.lfFaceName);
            EXPECT_EQ(FontOf(GetDlgItem(hDlg, IDC_WIDTH_LABEL)).lfHeight, shown.lfHeight);
            if (c.major == 10) {
                EXPECT_TRUE(PdTestCaptureWindow(hDlg, PAGEFRAME_PICTURE_DIR "/dialog151.png"));
            }
        };
        PdTestOnNextDialog(VisitDialog, &v);
        EXPECT_EQ(MyDialogBox(dlgRes_, NULL, IDD_USERDEFINEDPAPER, TestDlgProc, (LPARAM)table), IDCANCEL);
        EXPECT_TRUE(v.ran);
    }
    // The template itself keeps its style.
    EXPECT_NE(TemplateStyle(dlgRes_, IDD_USERDEFINEDPAPER) & DS_CONTEXTHELP, 0u);
}

TEST_F(DispStrTest, RowsSetOnlyTheirControlsAndOnlyWithText)
{
    CTRLTEXTTABLE rows[5] = {};
    auto row = std::function<void(int, std::initializer_list<LONG>, const char16_t *)>(
        [&](int r, std::initializer_list<LONG> ids, const char16_t *text) {
            int i = 0;
            for (LONG id : ids)
                rows[r].nCtrlId[i++] = id;
            PdCopyText(rows[r].szText, CTRLTEXT_CCH, (const WCHAR *)text);
            strcpy(rows[r].szKey, "k");
        });
    row(0, {IDD_USERDEFINEDPAPER}, u"Caption");
    row(1, {IDC_WIDTH_RANGE, -1, IDC_LENGTH_RANGE, 0, IDC_MM}, u"Both");
    row(2, {IDC_INCH}, u"");         // empty: the template's text stays
    row(3, {4999, IDC_WIDTH_LABEL}, u"Past a missing item");
    Visit v;
    v.check = [&](HWND hDlg) {
        EXPECT_EQ(TextOf(hDlg), u"Caption");
        EXPECT_EQ(ItemText(hDlg, IDC_WIDTH_RANGE), u"Both");
        EXPECT_EQ(ItemText(hDlg, IDC_LENGTH_RANGE), u"Both");
        EXPECT_EQ(ItemText(hDlg, IDC_MM), u"mm"); // after the 0 id
        EXPECT_EQ(ItemText(hDlg, IDC_INCH), u"inch");
        EXPECT_EQ(ItemText(hDlg, IDC_WIDTH_LABEL), u"Past a missing item");
    };
    PdTestOnNextDialog(VisitDialog, &v);
    EXPECT_EQ(MyDialogBox(dlgRes_, NULL, IDD_USERDEFINEDPAPER, TestDlgProc, (LPARAM)rows), IDCANCEL);
    EXPECT_TRUE(v.ran);

    // The common walk puts row 0 on its control, never on the caption, and a
    // control named by several rows keeps the first row's text.
    CTRLTEXTTABLE common[4] = {};
    common[0].nCtrlId[0] = IDC_WIDTH_RANGE;
    PdCopyText(common[0].szText, CTRLTEXT_CCH, WSTR("First label"));
    common[1].nCtrlId[0] = IDC_WIDTH_RANGE;
    PdCopyText(common[1].szText, CTRLTEXT_CCH, WSTR("Second label"));
    common[2].nCtrlId[0] = IDC_MM;
    PdCopyText(common[2].szText, CTRLTEXT_CCH, WSTR("Common mm"));
    g_plan.common = common;
    CTRLTEXTTABLE none[1] = {};
    Visit w;
    w.check = [&](HWND hDlg) {
        EXPECT_EQ(TextOf(hDlg), u"User Defined Paper");
        EXPECT_EQ(ItemText(hDlg, IDC_WIDTH_RANGE), u"First label");
        EXPECT_EQ(ItemText(hDlg, IDC_MM), u"Common mm");
    };
    PdTestOnNextDialog(VisitDialog, &w);
    EXPECT_EQ(MyDialogBox(dlgRes_, NULL, IDD_USERDEFINEDPAPER, TestDlgProc, (LPARAM)none), IDCANCEL);
    EXPECT_TRUE(w.ran);
}

TEST_F(DispStrTest, DialogOpensFromADialog)
{
    const CTRLTEXTTABLE *outer = FindCtrlTextTable(ui_, "Dlg_UserPaper");
    g_plan.nestedId = IDD_CUSTOMPAPERSETTING;
    HWND outerWnd = nullptr;
    Visit first, second;
    first.button = IDC_HELPBUTTON; // opens the second dialog
    first.check = [&](HWND hDlg) { outerWnd = hDlg; };
    second.button = IDOK;
    second.check = [&](HWND hDlg) {
        EXPECT_EQ(GetWindow(hDlg, GW_OWNER), outerWnd);
        EXPECT_FALSE(IsWindowEnabled(outerWnd)); // modal over the first
        EXPECT_EQ(TextOf(hDlg), u"Custom Paper Setting");
    };
    PdTestOnNextDialog(VisitDialog, &first);
    PdTestOnNextDialog(VisitDialog, &second);
    // The first dialog stays open after its Help button; nobody ends it, so
    // the default answer closes it.
    PdTestSetDefaultDialogAnswer(IDABORT);
    EXPECT_EQ(MyDialogBox(dlgRes_, NULL, IDD_USERDEFINEDPAPER, TestDlgProc, (LPARAM)outer), IDABORT);
    EXPECT_TRUE(first.ran);
    EXPECT_TRUE(second.ran);
    EXPECT_EQ(g_plan.nestedResult, IDOK);
}

TEST_F(DispStrTest, MissingTemplateFailsWithTheDialogError)
{
    SetLastError(0);
    EXPECT_EQ(MyDialogBox(dlgRes_, NULL, 4242, TestDlgProc, 0), -1);
    EXPECT_NE(GetLastError(), 0u);
}

TEST_F(DispStrTest, HelpGoesToTheRightViewerOrNowhere)
{
    struct Case {
        DWORD major, minor;
        UINT command;
        PDSHELLKIND kind; // 0: no call
        const char16_t *file;
        UINT recorded;
    } cases[] = {
        {10, 0, HELP_CONTEXT, PD_HTMLHELP, u"PDCOMMON.CHM", HH_HELP_CONTEXT},
        {10, 0, HELP_WM_HELP, (PDSHELLKIND)0, nullptr, 0},
        {10, 0, HELP_CONTEXTMENU, (PDSHELLKIND)0, nullptr, 0},
        {5, 2, HELP_CONTEXT, PD_WINHELP, u"PDCOMMON.HLP", HELP_CONTEXT},
        {5, 2, HELP_WM_HELP, PD_WINHELP, u"PDCOMMON.HLP", HELP_WM_HELP},
        {5, 2, HELP_CONTEXTMENU, PD_WINHELP, u"PDCOMMON.HLP", HELP_CONTEXTMENU},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " command " << c.command);
        PdSetVersion(c.major, c.minor, 0, VER_PLATFORM_WIN32_NT);
        PdShellReset();
        ShowDrvHelp(NULL, c.command, 1234);
        if (!c.kind) {
            EXPECT_EQ(PdGetShellCallCount(), 0u);
            continue;
        }
        ASSERT_EQ(PdGetShellCallCount(), 1u);
        PDSHELLCALL call;
        ASSERT_TRUE(PdGetShellCall(0, &call));
        EXPECT_EQ(call.kind, c.kind);
        EXPECT_EQ(call.nCommand, c.recorded);
        EXPECT_EQ(call.dwData, 1234u);
        std::u16string file = (const char16_t *)call.pFile;
        std::u16string name = c.file;
        ASSERT_GT(file.size(), name.size());
        EXPECT_EQ(file.substr(file.size() - name.size()), name);
        // Beside the module: the rest is the module's folder.
        WCHAR self[MAX_PATH];
        GetModuleFileNameW(NULL, self, MAX_PATH);
        std::u16string folder = self;
        folder = folder.substr(0, folder.find_last_of(u"\\/") + 1);
        EXPECT_EQ(file.substr(0, file.size() - name.size()), folder);
    }
    PdShellReset();
}

TEST_F(DispStrTest, OwnerDrawnItemsPaintPictureAndText)
{
    HDC dc = CreateCompatibleDC(NULL);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 240;
    bi.bmiHeader.biHeight = -200;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    ASSERT_NE(bmp, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all = {0, 0, 240, 200};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));

    auto item = [&](int top, int height, UINT state) {
        DRAWITEMSTRUCT d = {};
        d.CtlType = ODT_COMBOBOX;
        d.hDC = dc;
        d.itemState = state;
        d.rcItem = {0, top, 240, top + height};
        return d;
    };
    // Row 1: a system icon and text; row 2 selected on its highlight; row 3
    // disabled; row 4 a picture strip cell; row 5 a cell with an overlay.
    DRAWITEMSTRUCT d1 = item(0, 16, 0);
    DrawItemSysIconText(&d1, 32515, WSTR("Warning icon"));
    DRAWITEMSTRUCT d2 = item(20, 16, ODS_SELECTED);
    FillRect(dc, &d2.rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
    EXPECT_TRUE(DrawItemSysIconTextEx(&d2, 0, WSTR("Selected")));
    DRAWITEMSTRUCT d3 = item(40, 16, ODS_DISABLED | ODS_COMBOBOXEDIT);
    DrawItemSysIconText(&d3, 0, WSTR("Disabled"));
    DRAWITEMSTRUCT d4 = item(60, 40, 0);
    DrawItemStripBitmapText(&d4, 183, 184, 1, WSTR("Fold: half"), 32, 32);
    DRAWITEMSTRUCT d5 = item(110, 40, 0);
    DrawItemIconOverlayText(&d5, 185, 186, 2, WSTR("With overlay"), 410, 411);
    EXPECT_TRUE(PdGdiWritePng(bmp, PAGEFRAME_PICTURE_DIR "/ownerdraw.png"));

    auto countNot = [&](RECT r, COLORREF bg) {
        int n = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                n += PdGdiGetPixel(bmp, x, y) != bg;
        return n;
    };
    auto count = [&](RECT r, COLORREF c) {
        int n = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                n += PdGdiGetPixel(bmp, x, y) == c;
        return n;
    };
    const COLORREF white = RGB(255, 255, 255);
    EXPECT_GT(countNot({0, 0, 16, 16}, white), 20);                              // the icon
    EXPECT_GT(count({20, 0, 140, 16}, GetSysColor(COLOR_WINDOWTEXT)), 20);      // its text
    EXPECT_GT(count({20, 20, 140, 36}, GetSysColor(COLOR_HIGHLIGHTTEXT)), 20);  // selected text
    EXPECT_GT(count({4, 40, 140, 56}, GetSysColor(COLOR_GRAYTEXT)), 20);        // disabled text at left + 4
    EXPECT_EQ(countNot({0, 40, 4, 56}, white), 0);
    int base = LOWORD(GetDialogBaseUnits());
    EXPECT_GT(countNot({base / 2, 64, base / 2 + 32, 96}, white), 50);           // the strip cell
    EXPECT_EQ(countNot({0, 60, base / 2, 100}, white), 0);
    EXPECT_GT(countNot({base / 2, 114, base / 2 + 32, 146}, white), 50);         // cell and overlay
    EXPECT_GT(count({base + 32, 110, 240, 150}, GetSysColor(COLOR_WINDOWTEXT)), 20);
    // The text mode and colour of the DC are back.
    EXPECT_EQ(GetBkMode(dc), OPAQUE);

    SelectObject(dc, oldFont);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

TEST_F(DispStrTest, PaletteFollowsTheColourTable)
{
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD c[256];
    } bi = {};
    bi.h.biSize = sizeof bi.h;
    for (int i = 0; i < 256; i++)
        bi.c[i] = {(BYTE)i, (BYTE)(255 - i), (BYTE)(i / 2), 0};
    struct Case {
        WORD bits;
        UINT entries;
    } cases[] = {{1, 2}, {4, 16}, {8, 256}, {24, 0}, {32, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        bi.h.biBitCount = c.bits;
        HPALETTE pal = CreateDIBPalette((const BITMAPINFO *)&bi);
        if (!c.entries) {
            EXPECT_EQ(pal, nullptr);
            continue;
        }
        ASSERT_NE(pal, nullptr);
        PALETTEENTRY e[256];
        EXPECT_EQ(GetPaletteEntries(pal, 0, 256, e), c.entries);
        EXPECT_EQ(e[c.entries - 1].peRed, bi.c[c.entries - 1].rgbRed);
        EXPECT_EQ(e[c.entries - 1].peGreen, bi.c[c.entries - 1].rgbGreen);
        EXPECT_EQ(e[c.entries - 1].peBlue, bi.c[c.entries - 1].rgbBlue);
        DeleteObject(pal);
    }
    EXPECT_EQ(CreateDIBPalette(nullptr), nullptr);

    // A table shorter than the depth allows (an image module's picture may
    // carry one): the palette keeps its 256 entries, the colours the table
    // has and black after them, and nothing past the table is read (the
    // block ends with it).
    std::vector<BYTE> shortTable(sizeof(BITMAPINFOHEADER) + 3 * sizeof(RGBQUAD));
    BITMAPINFOHEADER h = {};
    h.biSize = sizeof h;
    h.biBitCount = 8;
    h.biClrUsed = 3;
    memcpy(shortTable.data(), &h, sizeof h);
    const RGBQUAD three[3] = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
    memcpy(shortTable.data() + sizeof h, three, sizeof three);
    HPALETTE pal = CreateDIBPalette((const BITMAPINFO *)shortTable.data());
    ASSERT_NE(pal, nullptr);
    PALETTEENTRY e[256];
    ASSERT_EQ(GetPaletteEntries(pal, 0, 256, e), 256u);
    EXPECT_EQ(e[2].peRed, 90);
    EXPECT_EQ(e[2].peGreen, 80);
    EXPECT_EQ(e[2].peBlue, 70);
    for (int i = 3; i < 256; i++)
        EXPECT_TRUE(!e[i].peRed && !e[i].peGreen && !e[i].peBlue) << i;
    DeleteObject(pal);
}

TEST_F(DispStrTest, WindowHelpers)
{
    Visit v;
    v.check = [&](HWND hDlg) {
        HWND mm = GetDlgItem(hDlg, IDC_MM);
        // Hidden and disabled, shown and enabled again.
        EXPECT_TRUE(ShowDlgItem(hDlg, IDC_MM, FALSE));
        EXPECT_FALSE(IsWindowVisible(mm));
        EXPECT_FALSE(IsWindowEnabled(mm));
        EnableVisibleWnd(mm, TRUE); // hidden: stays disabled
        EXPECT_FALSE(IsWindowEnabled(mm));
        EXPECT_TRUE(ShowDlgItem(hDlg, IDC_MM, TRUE));
        EXPECT_TRUE(IsWindowVisible(mm) && IsWindowEnabled(mm));
        EnableVisibleWnd(mm, FALSE);
        EXPECT_FALSE(IsWindowEnabled(mm));
        EnableVisibleWnd(mm, TRUE);
        EXPECT_TRUE(IsWindowEnabled(mm));
        EXPECT_FALSE(ShowDlgItem(hDlg, 4999, TRUE));
        ShowWnd(NULL, TRUE);
        EnableVisibleWnd(NULL, TRUE);
        // The item's rectangle in the dialog's client coordinates.
        RECT r, w;
        ASSERT_TRUE(GetDlgItemRect(hDlg, IDC_MM, &r));
        GetWindowRect(mm, &w);
        POINT p = {w.left, w.top};
        ScreenToClient(hDlg, &p);
        EXPECT_EQ(r.left, p.x);
        EXPECT_EQ(r.top, p.y);
        EXPECT_EQ(r.right - r.left, w.right - w.left);
        EXPECT_FALSE(GetDlgItemRect(hDlg, 4999, &r));
        // The focus moves to an item, once.
        FocusDlgItem(hDlg, IDC_WIDTH);
        EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, IDC_WIDTH));
    };
    CTRLTEXTTABLE none[1] = {};
    PdTestOnNextDialog(VisitDialog, &v);
    EXPECT_EQ(MyDialogBox(dlgRes_, NULL, IDD_USERDEFINEDPAPER, TestDlgProc, (LPARAM)none), IDCANCEL);
    EXPECT_TRUE(v.ran);
}

TEST_F(DispStrTest, MessageStrBoxNeedsBothTexts)
{
    const DWORD row = MSGTABLE_ROW_CCH;
    EXPECT_TRUE(ShowMessageStrBox(NULL, 1 * row, 3 * row));
    ASSERT_EQ(PdGetMessageBoxCount(), 1u);
    PDMESSAGEBOXLOG box;
    ASSERT_TRUE(PdGetMessageBox(0, &box));
    EXPECT_EQ(std::u16string((const char16_t *)box.pCaption), u"Warning");
    // The row leads a second one on a line of its own.
    EXPECT_EQ(std::u16string((const char16_t *)box.pText), u"Enter a value. \n");
    EXPECT_EQ(box.uType, (UINT)MB_ICONWARNING);
    // An empty row, a row beyond the table, a position inside a row: nothing.
    EXPECT_FALSE(ShowMessageStrBox(NULL, 1 * row, 998 * row));
    EXPECT_FALSE(ShowMessageStrBox(NULL, 1 * row, 5000 * row));
    EXPECT_FALSE(ShowMessageStrBox(NULL, 1 * row + 3, 3 * row));
    EXPECT_EQ(PdGetMessageBoxCount(), 1u);
}

} // namespace
