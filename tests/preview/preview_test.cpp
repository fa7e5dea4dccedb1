// The preview pane as a person meets it on the Layout tab (the view toggle
// shared by the tabs, the web-page button, a pending value of an open
// dialog), the printer-view request bytes, the page-number labels against
// the renderer's own cell order, and the caption's numbers.
#include "previewfx.h"
#include "control/nuplayout.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_shell.h"
#include "wintext.h"


using namespace pvtest;

namespace pvtest {
const PAGEDEF kLayoutTab = {
    .nTemplateId = IDD_LAYOUTPAGE, .nKind = PAGEKIND_DOCUMENT, .nTextTable = CTRLTEXT_LAYOUT, .dwHelpContext = 2000,
    .pszClipName = u"Layout Tab",
};
}

namespace {

// ---- the pane on a sheet ---------------------------------------------------------

std::vector<std::vector<BYTE>> g_requests;
// The device module's picture stands in as one colour over its rectangle.
const COLORREF kPrinterPicture = RGB(10, 120, 200);
INT WINAPI PrinterViewRecorder(HDC hdc, RECT *prc, PRNVIEWINFO *p)
{
    g_requests.push_back(Bytes(p, sizeof *p));
    HBRUSH b = CreateSolidBrush(kPrinterPicture);
    FillRect(hdc, prc, b);
    DeleteObject(b);
    return 1;
}

// The part of a pane the page shows (this fixture's sheet is narrower
// than the Layout page and cuts the pane at the right).
RECT VisiblePart(HWND pane)
{
    RECT r = {}, page = {}, sheet = {};
    GetWindowRect(pane, &r);
    GetWindowRect(GetParent(pane), &page);
    HWND top = GetAncestor(pane, GA_ROOT);
    GetClientRect(top, &sheet);
    MapWindowPoints(top, nullptr, (POINT *)&sheet, 2);
    IntersectRect(&r, &r, &page);
    IntersectRect(&r, &r, &sheet);
    return r;
}

// The pane painted whole by its page (WM_DRAWITEM, as the window system
// asks the owner), where this fixture's sheet would cut it.
struct PanePaint {
    int w = 0, h = 0;
    std::unique_ptr<uifx::Canvas> canvas;
};
PanePaint PaintPane(HWND page)
{
    PanePaint out;
    HWND pane = GetDlgItem(page, IDC_PREVIEW);
    RECT rc = {};
    GetClientRect(pane, &rc);
    out.w = rc.right;
    out.h = rc.bottom;
    out.canvas.reset(new uifx::Canvas(out.w, out.h));
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = IDC_PREVIEW;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = pane;
    dis.hDC = out.canvas->dc();
    dis.rcItem = rc;
    SendMessageW(page, WM_DRAWITEM, IDC_PREVIEW, (LPARAM)&dis);
    return out;
}

// The sheet in the paper view of a painted pane: the box of its white, the
// white pixels with no black within two pixels (the caption's white glyphs
// and arrow are thin and outlined in black), inside the frame.
RECT SheetWhiteBox(const PanePaint &p)
{
    return uifx::OpenWhiteBoxOf(p.w, p.h, [&](int x, int y) { return p.canvas->At(x, y); });
}

class PaneTest : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        g_requests.clear();
        ui_->DDProc.DrawPrinterView = PrinterViewRecorder;
        PdShellReset();
    }
    void TearDown() override
    {
        ui_->DDProc.DrawPrinterView = nullptr;
        PdShellReset();
        PreviewTest::TearDown();
    }
};

TEST_F(PaneTest, ToggleIsSharedByTheTabsAndNamesTheOtherView)
{
    auto sheet = NewSheet();
    RunSheet(*sheet, [&](HWND hSheet, HWND h) {
        SHEETWORK *w = GetPageWork(&sheet->ctx);
        EXPECT_EQ(w->nPreviewWork, 0) << "the sheet opens on the paper view";
        EXPECT_EQ(Text(h, IDC_VIEWTOGGLE), RowText(CTRLTEXT_COMMON, "ViewPrinter"));
        // The paper view painted: the sheet bitmap was loaded, the printer
        // view was not asked.
        EXPECT_TRUE(PdTestCaptureWindow(hSheet, PREVIEW_PICTURE_DIR "/layout_paper.png"));
        const std::vector<int> drawn = BitmapLog();
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), 213), drawn.end());
        EXPECT_TRUE(g_requests.empty());
        // In the pane: the sunken frame (shadow on the left and top, light
        // on the bottom and right) round the checkerboard and an upright
        // sheet.
        HWND pane = GetDlgItem(h, IDC_PREVIEW);
        COLORREF checker = 0;
        const char *paperPng = PREVIEW_PICTURE_DIR "/layout_paper.png";
        {
            const uifx::PngRegion p(paperPng, hSheet, VisiblePart(pane));
            ASSERT_TRUE(p.Loaded());
            EXPECT_EQ(p.At(1, p.H() / 2), GetSysColor(COLOR_BTNSHADOW));
            EXPECT_EQ(p.At(p.W() / 2, 1), GetSysColor(COLOR_BTNSHADOW));
            EXPECT_EQ(p.At(p.W() / 2, p.H() - 2), GetSysColor(COLOR_3DLIGHT));
            const RECT sheetBox = p.OpenWhiteBox();
            EXPECT_GE(sheetBox.bottom - sheetBox.top, 12);
            EXPECT_GT(sheetBox.bottom - sheetBox.top, sheetBox.right - sheetBox.left);
            EXPECT_LT(p.SolidBoxShare(RGB(0, 0, 0)), 10) << "no black box";
            checker = p.At(5, p.H() / 2);
            EXPECT_GT(p.Count(checker) * 5, (long)p.W() * p.H()) << "the checkerboard round the sheet";
        }

        PdTestClickControl(GetDlgItem(h, IDC_VIEWTOGGLE));
        PdTestPump();
        EXPECT_EQ(w->nPreviewWork, 1);
        EXPECT_EQ(Text(h, IDC_VIEWTOGGLE), RowText(CTRLTEXT_COMMON, "ViewPaper"));
        EXPECT_TRUE(PdTestCaptureWindow(hSheet, PREVIEW_PICTURE_DIR "/layout_printer.png"));
        ASSERT_FALSE(g_requests.empty());
        EXPECT_EQ(g_requests.back()[0], 1) << "a document tab's request";
        // The device module's picture fills the middle of the pane; the
        // paper view's sheet is gone, the frame stays.
        const char *printerPng = PREVIEW_PICTURE_DIR "/layout_printer.png";
        {
            const uifx::PngRegion p(printerPng, hSheet, VisiblePart(pane));
            ASSERT_TRUE(p.Loaded());
            EXPECT_EQ(p.At(1, p.H() / 2), GetSysColor(COLOR_BTNSHADOW));
            EXPECT_EQ(p.At(p.W() / 2, p.H() - 2), GetSysColor(COLOR_3DLIGHT));
            EXPECT_EQ(p.At(p.W() / 2, p.H() / 2), kPrinterPicture);
            EXPECT_GT(p.Count(kPrinterPicture) * 2, (long)p.W() * p.H()) << "the picture covers the pane";
            EXPECT_LT(p.Count(checker) * 20, (long)p.W() * p.H()) << "the paper view's checkerboard still shows";
        }

        // The second tab shows the printer view too and names the paper view.
        ASSERT_TRUE(PdTestSheetClickTab(hSheet, 1));
        HWND h2 = PropSheet_GetCurrentPageHwnd(hSheet);
        ASSERT_NE(h2, h);
        EXPECT_EQ(Text(h2, IDC_VIEWTOGGLE), RowText(CTRLTEXT_COMMON, "ViewPaper"));
        PdTestClickControl(GetDlgItem(h2, IDC_VIEWTOGGLE));
        EXPECT_EQ(w->nPreviewWork, 0);
        ASSERT_TRUE(PdTestSheetClickTab(hSheet, 0));
        EXPECT_EQ(Text(h, IDC_VIEWTOGGLE), RowText(CTRLTEXT_COMMON, "ViewPrinter"));
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
}

TEST_F(PaneTest, WebButtonOpensTheAddressAndNothingWithoutOne)
{
    auto sheet = NewSheet();
    SHEETWORK *w = GetPageWork(&sheet->ctx);
    // The address was looked up already for this sheet: the tab keeps it.
    memcpy((BYTE *)w + PV_WORK_ADDRESS_READ, "\1\0\0\0", 4);
    strcpy(w->szDevAddress, "192.0.2.7");
    RunSheet(*sheet, [&](HWND hSheet, HWND h) {
        PdTestClickControl(GetDlgItem(h, IDC_WEBBUTTON));
        ASSERT_EQ(PdGetShellCallCount(), 1u);
        PDSHELLCALL call;
        ASSERT_TRUE(PdGetShellCall(0, &call));
        EXPECT_EQ(std::u16string(call.pFile), u"http://192.0.2.7/");
        w->szDevAddress[0] = 0;
        PdTestClickControl(GetDlgItem(h, IDC_WEBBUTTON));
        EXPECT_EQ(PdGetShellCallCount(), 1u) << "an empty address opens nothing";
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
}

TEST_F(PaneTest, PendingNupShowsInThePictureAndIsGoneAfterIt)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nOrientation = 1;
    o->bNup = 0;
    o->nNup = 0;
    o->bNupBorder_ui = 1;
    RunSheet(*sheet, [&](HWND hSheet, HWND h) {
        const std::vector<BYTE> before = Bytes(sheet->image.get(), sizeof(DRVDEVMODE));
        // A dialog that edits N-up sets its pending values while it runs.
        SetPaperViewPending(&sheet->ctx, PVPAP_BNUP, TRUE, 1);
        SetPaperViewPending(&sheet->ctx, PVPAP_NNUP, TRUE, 1);
        ClearPreviewBitmapsDrawn();
        InvalidateRect(GetDlgItem(h, IDC_PREVIEW), nullptr, FALSE);
        EXPECT_TRUE(PdTestCaptureWindow(hSheet, PREVIEW_PICTURE_DIR "/layout_pending_2up.png"));
        const RECT lying = SheetWhiteBox(PaintPane(h));
        EXPECT_GT(lying.right - lying.left, lying.bottom - lying.top + 2)
            << lying.left << "," << lying.top << " " << lying.right << "," << lying.bottom;
        EXPECT_GE(lying.bottom - lying.top, 12) << "a sheet a person can make out";
        const std::vector<int> log = BitmapLog();
        // 2-up on a portrait document: the turned sheet and the divider.
        EXPECT_NE(std::find(log.begin(), log.end(), 215), log.end());
        EXPECT_NE(std::find(log.begin(), log.end(), 297), log.end());
        EXPECT_EQ(std::find(log.begin(), log.end(), 213), log.end());
        EXPECT_EQ(Bytes(sheet->image.get(), sizeof(DRVDEVMODE)), before) << "the record unchanged byte for byte";
        // Cleared again: the plain portrait sheet.
        SetPaperViewPending(&sheet->ctx, PVPAP_BNUP, FALSE, 0);
        SetPaperViewPending(&sheet->ctx, PVPAP_NNUP, FALSE, 0);
        ClearPreviewBitmapsDrawn();
        InvalidateRect(GetDlgItem(h, IDC_PREVIEW), nullptr, FALSE);
        EXPECT_TRUE(PdTestCaptureWindow(hSheet, PREVIEW_PICTURE_DIR "/layout_pending_cleared.png"));
        const std::vector<int> cleared = BitmapLog();
        EXPECT_NE(std::find(cleared.begin(), cleared.end(), 213), cleared.end());
        EXPECT_EQ(Bytes(sheet->image.get(), sizeof(DRVDEVMODE)), before);
        // In the picture: the sheet stands upright once the pending 2-up is
        // cleared, and lies while it shows.
        const RECT upright = SheetWhiteBox(PaintPane(h));
        EXPECT_GT(upright.bottom - upright.top, upright.right - upright.left + 2)
            << upright.left << "," << upright.top << " " << upright.right << "," << upright.bottom;
        EXPECT_GE(upright.bottom - upright.top, 12) << "a sheet a person can make out";
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
}

TEST_F(PaneTest, ScrollOnAnEmptyRangeStaysAtZero)
{
    auto sheet = NewSheet();
    RunSheet(*sheet, [&](HWND hSheet, HWND h) {
        HWND pane = GetDlgItem(h, IDC_PREVIEW);
        ASSERT_NE(pane, nullptr);
        EXPECT_NE(GetWindowLongPtrW(pane, GWLP_WNDPROC), 0);
        SendMessageW(pane, WM_HSCROLL, SB_LINERIGHT, 0);
        SendMessageW(pane, WM_VSCROLL, SB_PAGEDOWN, 0);
        const BYTE *w = (const BYTE *)GetPageWork(&sheet->ctx);
        LONG x, y, scrolled;
        memcpy(&x, w + PV_WORK_SCROLLX, 4);
        memcpy(&y, w + PV_WORK_SCROLLY, 4);
        memcpy(&scrolled, w + PV_WORK_SCROLLED, 4);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(scrolled, 1);
        LONG n;
        memcpy(&n, w + PV_WORK_SUBCLASS_COUNT, 4);
        EXPECT_EQ(n, 1) << "one entry per tab initialised";
        ASSERT_TRUE(PdTestSheetClickTab(hSheet, 1));
        ASSERT_TRUE(PdTestSheetClickTab(hSheet, 0));
        memcpy(&n, w + PV_WORK_SUBCLASS_COUNT, 4);
        EXPECT_EQ(n, 2) << "the second tab's pane joins; a revisit adds none";
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
}

TEST_F(PaneTest, ViewByPage)
{
    auto sheet = NewSheet();
    uifx::Canvas c(120, 100);
    RECT r = {0, 0, 120, 100};
    // The printer pages always show the printer view, options only.
    DrawPreviewPane(156, nullptr, c.dc(), &r, &sheet->ctx);
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0][0], 0);
    // The Quality tab's other view is the quality picture.
    ClearPreviewBitmapsDrawn();
    DrawPreviewPane(105, nullptr, c.dc(), &r, &sheet->ctx);
    EXPECT_EQ(BitmapLog().size(), 2u);
    EXPECT_EQ(BitmapLog()[0], 371);
    // Without the device module's export the printer view leaves the pane
    // as it was, frame included.
    ui_->DDProc.DrawPrinterView = nullptr;
    uifx::Canvas empty(120, 100, RGB(1, 2, 3));
    DrawPreviewPane(157, nullptr, empty.dc(), &r, &sheet->ctx);
    for (int x : {0, 1, 60, 119})
        EXPECT_EQ(empty.At(x, 1), RGB(1, 2, 3)) << x;
}

// ---- the printer-view request -----------------------------------------------------

TEST_F(PreviewTest, PrinterViewRequestBytes)
{
    const FEATURESET *fs = Fs();
    ASSERT_NE(fs, nullptr);
    ASSERT_NE(fs->pInTray, nullptr);
    const INTRAYITEM &tray = fs->pInTray[1];
    ASSERT_NE(tray.szKeyword[0], 0);
    const LONG pi1 = 1001, pi2 = 1002;

    struct Case {
        const char *name;
        std::function<void(OEMDEV *, PAGECTX *)> set;
        std::function<void(BYTE *)> expect;
    };
    auto flag = [](BYTE *e, int at) { e[at] = 1; };
    const Case cases[] = {
        {"bin 271 and the tray's keyword",
         [&](OEMDEV *o, PAGECTX *) { o->nOutBin = 271; o->nDefaultSource = (SHORT)tray.nId; },
         [&](BYTE *e) { flag(e, 49 + 4); memcpy(e + 17, tray.szKeyword, strlen(tray.szKeyword)); }},
        {"unknown bin sets nothing", [](OEMDEV *o, PAGECTX *) { o->nOutBin = 999; }, [](BYTE *) {}},
        {"last bin code", [](OEMDEV *o, PAGECTX *) { o->nOutBin = 281; }, [&](BYTE *e) { flag(e, 49 + 44); }},
        {"centre staple and trim", [](OEMDEV *o, PAGECTX *) { o->bCenterStapleFold = 1; o->bTrim = 1; },
         [&](BYTE *e) { flag(e, 97); flag(e, 117); }},
        {"fold mode 3", [](OEMDEV *o, PAGECTX *) { o->bFolding = 1; o->nFoldingMode = 3; }, [&](BYTE *e) { flag(e, 109); }},
        {"fold mode 5", [](OEMDEV *o, PAGECTX *) { o->bFolding = 1; o->nFoldingMode = 5; }, [&](BYTE *e) { flag(e, 113); }},
        {"fold mode 4 sets neither", [](OEMDEV *o, PAGECTX *) { o->bFolding = 1; o->nFoldingMode = 4; }, [](BYTE *) {}},
        {"both covers from PI tray 1",
         [&](OEMDEV *o, PAGECTX *) {
             o->CoverMFP.bPIFCover = 1; o->CoverMFP.nPIFCoverTray = (SHORT)pi1;
             o->CoverMFP.bPIBCover = 1; o->CoverMFP.nPIBCoverTray = (SHORT)pi1;
         },
         [&](BYTE *e) { flag(e, 101); }},
        {"back cover from PI tray 2",
         [&](OEMDEV *o, PAGECTX *) { o->CoverMFP.bPIBCover = 1; o->CoverMFP.nPIBCoverTray = (SHORT)pi2; },
         [&](BYTE *e) { flag(e, 105); }},
        {"pending bin and fold mode win",
         [&](OEMDEV *o, PAGECTX *c) {
             o->nOutBin = 271;
             SetPrinterViewPending(c, PVPRN_OUTBIN, TRUE, 258);
             SetPrinterViewPending(c, PVPRN_FOLDING, TRUE, 1);
             SetPrinterViewPending(c, PVPRN_FOLDMODE, TRUE, 5);
         },
         [&](BYTE *e) { flag(e, 49); flag(e, 113); }},
    };
    for (const Case &c : cases) {
        auto sheet = NewSheet();
        OEMDEV *o = sheet->Oem();
        o->nOutBin = 0;
        o->nDefaultSource = -5;
        o->bCenterStapleFold = o->bTrim = o->bFolding = 0;
        o->CoverMFP.bPIFCover = o->CoverMFP.bPIBCover = 0;
        c.set(o, &sheet->ctx);
        PRNVIEWINFO info;
        memset(&info, 0, sizeof info);
        MakePrnViewInfo(TRUE, &sheet->ctx, &info);
        std::vector<BYTE> e(121, 0);
        e[0] = 1;
        DEVOPTIONITEM *table = PdModule()->Model.pDevOptionTable;
        DEVOPTION *dev = sheet->Dev();
        memcpy(&e[1], &table, 8);
        memcpy(&e[9], &dev, 8);
        c.expect(e.data());
        EXPECT_EQ(Bytes(&info, sizeof info), e) << c.name;
    }
    // A printer page: only the flag and the two pointers.
    auto sheet = NewSheet();
    sheet->Oem()->nOutBin = 271;
    sheet->Oem()->bTrim = 1;
    PRNVIEWINFO info;
    memset(&info, 0, sizeof info);
    MakePrnViewInfo(FALSE, &sheet->ctx, &info);
    EXPECT_EQ(info.bDocPage, 0);
    EXPECT_EQ(info.pDevOption, sheet->Dev());
    for (size_t i = 17; i < sizeof info; i++)
        EXPECT_EQ(((BYTE *)&info)[i], 0) << i;
}

// ---- page numbers against the renderer --------------------------------------------

TEST_F(PreviewTest, PageNumbersFollowTheRenderersCellOrder)
{
    const RECT B = {10, 20, 130, 110};
    int compared = 0;
    for (int u = 1; u <= 5; u++)
        for (int L = 0; L <= 1; L++)
            for (int order = 0; order <= 7; order++) {
                auto sheet = NewSheet();
                OEMDEV *o = sheet->Oem();
                o->bNup = 1;
                o->nNup = (BYTE)u;
                o->nPageLayout = (BYTE)order;
                o->bLayout = 0;
                o->nDuplex = 1;
                PAGELABEL labels[PAGELABEL_MAX];
                const int n = GetPageNumberLabels(&B, o, L, labels);
                const LONG sheetOrient = L ? 2 : 1;
                LONG cols, rows;
                NupGrid(u, sheetOrient, &cols, &rows);
                const BYTE *cellOf = NupCellOrder(u, order, sheetOrient);
                const int cells = (int)NupCellCount(u);
                if (u >= 2 && (order < 4 || order > 7)) {
                    EXPECT_EQ(n, 0) << "u " << u << " order " << order;
                    continue;
                }
                ASSERT_EQ(n, u == 1 ? 2 : 4) << "u " << u << " L " << L << " order " << order;
                for (int i = 0; i < n; i++) {
                    const int corner = labels[i].nCorner;
                    const LONG col = (corner & 1) ? cols - 1 : 0, row = (corner & 2) ? rows - 1 : 0;
                    const LONG cell = row * cols + col;
                    int page = -1;
                    for (int k = 0; k < cells; k++)
                        if (cellOf[k] == cell)
                            page = k;
                    EXPECT_EQ(labels[i].nNumber, page + 1)
                        << "u " << u << " L " << L << " order " << order << " corner " << corner;
                    // The label lies in its cell, at the bottom, centred.
                    const RECT &c = labels[i].rcCell;
                    EXPECT_GE(c.left, B.left);
                    EXPECT_LE(c.right, B.right);
                    EXPECT_EQ(labels[i].y, c.bottom - 13 - 1);
                    compared++;
                }
            }
    EXPECT_GT(compared, 50);
}

TEST_F(PreviewTest, CombinationAndBookletLabels)
{
    const RECT B = {0, 0, 120, 90};
    struct Case {
        const char *name;
        int u, L, order, layout, mode, duplex;
        std::vector<int> numbers;
        std::vector<int> upside;  // 1 for an upside-down label
        bool top;                 // half 1's labels at the top of their cells
    } cases[] = {
        {"4-up combination mode 0", 2, 1, 4, 1, 0, 1, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"4-up combination mode 2", 2, 1, 4, 1, 2, 1, {4, 3, 2, 1, 1, 2, 3, 4}, {1, 1, 1, 1, 0, 0, 0, 0}, true},
        {"16-up combination mode 0", 5, 1, 4, 1, 0, 1, {1, 4, 13, 16, 17, 20, 29, 32}, {0, 0, 0, 0, 0, 0, 0, 0},
         true},
        // A booklet's spread numbers on from the half it reads first.
        {"booklet 2-up order 3 landscape", 1, 1, 3, 0, 0, 3, {2, 1, 4, 3}, {0, 0, 0, 0}, false},
        {"booklet 2-up order 3 portrait", 1, 0, 3, 0, 0, 3, {2, 1, 4, 3}, {0, 0, 0, 0}, false},
        {"6-up order 2: none", 3, 1, 2, 0, 0, 1, {}, {}, false},
    };
    for (const Case &c : cases) {
        auto sheet = NewSheet();
        OEMDEV *o = sheet->Oem();
        o->bNup = 1;
        o->nNup = (BYTE)c.u;
        o->nPageLayout = (BYTE)c.order;
        o->bLayout = (BYTE)c.layout;
        o->nLayoutMode = (BYTE)c.mode;
        o->nDuplex = (BYTE)c.duplex;
        PAGELABEL l[PAGELABEL_MAX];
        const int n = GetPageNumberLabels(&B, o, c.L, l);
        ASSERT_EQ(n, (int)c.numbers.size()) << c.name;
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(l[i].nNumber, c.numbers[i]) << c.name << " " << i;
            EXPECT_EQ(l[i].bUpsideDown != 0, c.upside[i] != 0) << c.name << " " << i;
            EXPECT_NE(PageDigitImage(l[i].nNumber, l[i].bUpsideDown), 0) << c.name;
        }
        if (n && c.u >= 4) {
            // Tucked into the cells' own corners.
            EXPECT_EQ(l[0].x, l[0].rcCell.left + 1);
            EXPECT_EQ(l[0].y, l[0].rcCell.top + 1);
            EXPECT_EQ(l[3].y, l[3].rcCell.bottom - 13 - 1);
        } else if (n) {
            EXPECT_EQ(l[0].y, c.top ? l[0].rcCell.top + 1 : l[0].rcCell.bottom - 13 - 1) << c.name;
            EXPECT_EQ(l[n - 1].y, l[n - 1].rcCell.bottom - 13 - 1) << c.name;
        }
    }
    // Plain 2-up on a portrait sheet with order 1: 2 on top, 1 below, as the
    // renderer prints it.
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->bNup = 1;
    o->nNup = 1;
    o->nPageLayout = 1;
    o->bLayout = 0;
    o->nDuplex = 1;
    PAGELABEL l[PAGELABEL_MAX];
    ASSERT_EQ(GetPageNumberLabels(&B, o, 0, l), 2);
    EXPECT_EQ(l[0].nNumber, 2);
    EXPECT_LT(l[0].rcCell.top, l[1].rcCell.top);
}

// ---- caption numbers ---------------------------------------------------------------

TEST_F(PreviewTest, TrimmedDecimals)
{
    struct {
        LONG v, d;
        const char16_t *text;
    } vectors[] = {
        {2100, 10, u"210"}, {2159, 100, u"21.59"}, {8500, 1000, u"8.5"}, {2975, 10, u"297.5"},
        {8270, 1000, u"8.27"}, {5, 1000, u"0.005"}, {7, 1, u"7"}, {1000, 1000, u"1"},
    };
    for (const auto &v : vectors) {
        WCHAR out[64];
        memset(out, 0xAA, sizeof out);
        const int n = FormatTrimmedDecimal(v.v, v.d, out);
        EXPECT_EQ(std::u16string(out), v.text) << v.v << "/" << v.d;
        EXPECT_EQ(n, (int)std::u16string(v.text).size());
        EXPECT_EQ(out[63], 0);
    }
    EXPECT_EQ(FormatTrimmedDecimal(2159, 100, nullptr), 5);
}

TEST_F(PreviewTest, CaptionSizesInMillimetresAndInches)
{
    FEATURESET *fs = Fs();
    const LONG figure = fs->bPaperSizeFigureMFP;
    const SHORT minW = fs->nUserWidthMin, maxW = fs->nUserWidthMax;
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    WCHAR out[128];
    // A user size of 210.0 x 297.5 mm.
    FormatCaptionSize(&sheet->ctx, o, 256, FALSE, 0, 2100, 2975, 0, 0, out, 128);
    EXPECT_EQ(std::u16string(out), u" (210x297.5mm)");
    // A model paper shows no size.
    FormatCaptionSize(&sheet->ctx, o, 9, FALSE, 0, 2100, 2970, 0, 0, out, 128);
    EXPECT_EQ(std::u16string(out), u"");
    // A custom paper at the minimum width in inches with thousandths: the
    // width rounds up; a width in between rounds to the nearest.
    fs->bPaperSizeFigureMFP = 1;
    fs->nUserWidthMin = 900;
    fs->nUserWidthMax = 3200;
    FormatCaptionSize(&sheet->ctx, o, 512, FALSE, 1, 900, 2000, 0, 0, out, 128);
    // 900 x 1000 + 253 = 900253 / 254 = 3544 -> 3.544; 2000 -> (2000000 + 127) / 254 = 7874
    EXPECT_EQ(std::u16string(out), u" (3.544x7.874\")");
    FormatCaptionSize(&sheet->ctx, o, 512, FALSE, 1, 3200, 2000, 0, 0, out, 128);
    // The maximum rounds down: 3200000 / 254 = 12598.
    EXPECT_EQ(std::u16string(out), u" (12.598x7.874\")");
    // Hundredths.
    fs->bPaperSizeFigureMFP = 0;
    FormatCaptionSize(&sheet->ctx, o, 512, FALSE, 1, 900, 2000, 0, 0, out, 128);
    EXPECT_EQ(std::u16string(out), u" (3.55x7.87\")");
    fs->bPaperSizeFigureMFP = figure;
    fs->nUserWidthMin = minW;
    fs->nUserWidthMax = maxW;
    // The user size's exact figures from its inch values.
    o->sizInUserDefPaperMM.cx = 2100;
    o->sizInUserDefPaperMM.cy = 2975;
    o->sizInUserDefPaperIN.cx = 8268;
    o->sizInUserDefPaperIN.cy = 99999;
    SHEETWORK *w = GetPageWork(&sheet->ctx);
    PAPERLISTITEM one[2] = {};
    w->pInPaperList = one;
    w->nInPaperList = 1;
    LONG cx = 0, cy = 0, ex = 0, ey = 0;
    RECT m;
    EXPECT_TRUE(GetCaptionPaperSize(&sheet->ctx, o, 256, FALSE, &cx, &cy, &m, &ex, &ey));
    EXPECT_EQ(cx, 2100);
    EXPECT_EQ(cy, 2975);
    EXPECT_EQ(ex, (8268 * 254 + 5) / 10);
    EXPECT_EQ(ey, 2975 * 100) << "an exact size far from the millimetres is replaced";
    w->pInPaperList = nullptr;
    w->nInPaperList = 0;
    EXPECT_FALSE(GetCaptionPaperSize(&sheet->ctx, o, 256, FALSE, &cx, &cy, &m, &ex, &ey));
}

TEST_F(PreviewTest, EllipsisFitsTheWidth)
{
    uifx::Canvas c(200, 40);
    LOGFONTW lf = {};
    lf.lfHeight = -12;
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(c.dc(), f);
    WCHAR text[80] = u"A caption far wider than the pane that shows it";
    const int n = (int)std::u16string(text).size();
    SIZE full;
    GetTextExtentPoint32W(c.dc(), text, n, &full);
    const int avail = full.cx / 2;
    FitTextWithEllipsis(c.dc(), text, n, full.cx, avail);
    std::u16string s(text);
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(s.substr(s.size() - 3), u"...");
    SIZE fit;
    GetTextExtentPoint32W(c.dc(), text, (int)s.size(), &fit);
    EXPECT_LE(fit.cx, avail);
    // No room at all: only the ellipsis.
    WCHAR tiny[16] = u"ABCDEFG";
    FitTextWithEllipsis(c.dc(), tiny, 7, 70, 2);
    EXPECT_EQ(std::u16string(tiny), u"...");
    SelectObject(c.dc(), old);
    DeleteObject(f);
}

}  // namespace
