// The paper view's pictures against reference pictures kept with the tests,
// each with the list of bitmaps it drew; the choice of the finishing marks;
// the settings icon panel.
#include "previewfx.h"
#include "pdplat/testapi_gdi.h"
#include "pdplat/testapi.h"
#include "sheet/paperlists.h"
#include "auth/devhf.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

using namespace pvtest;

namespace {

const int kPaneW = 180, kPaneH = 170;

std::string ReadText(const std::string &path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string IdsText(const std::vector<int> &ids)
{
    std::string s;
    for (int id : ids)
        s += std::to_string(id) + "\n";
    return s;
}

class PaperViewTest : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        sheet_ = NewSheet();
        OEMDEV *o = sheet_->Oem();
        o->nOrientation = 1;
        o->nPaperSize = 9;
        o->nOutPaperSize = 356;
        o->nCopies = 1;
        o->bScaleAuto = 1;
        o->bNup = 0;
        o->bLayout = 0;
        o->nDuplex = 1;
        o->bWmk = 0;
        o->bOverlay = 0;
        o->bStaple = o->bPunch = o->bCenterStapleFold = o->bFolding = 0;
        o->bBinding = 0;
        o->nBinding = 15;
        o->bMusenToji = 0;
        o->nColorMode = 0;
        o->bNupBorder_ui = 1;
        o->bPageBorder = 1;
        // One entry makes the input list exist (sizes of custom papers come
        // from it).
        SHEETWORK *w = GetPageWork(&sheet_->ctx);
        memset(list_, 0, sizeof list_);
        list_[0].nPaperId = 9;
        w->pInPaperList = list_;
        w->nInPaperList = 1;
    }
    OEMDEV *Oem() { return sheet_->Oem(); }
    // Draws the view, writes its picture and compares it and its bitmap
    // list with the references.  The pictures whose marks a person counts
    // (the staples, the poster's cuts, the booklet's page numbers, the turn
    // mark beside them) are read in their pixels through the real pages
    // instead (panepictures_test.cpp): only their bitmap list is kept here.
    void Check(const char *name, bool picture = true)
    {
        uifx::Canvas c(kPaneW, kPaneH);
        ClearPreviewBitmapsDrawn();
        DrawPaper(*sheet_, c, kPaneW, kPaneH);
        const std::string png = std::string(PREVIEW_PICTURE_DIR "/") + name + ".png";
        ASSERT_TRUE(PdGdiWritePng(c.dc(), png.c_str())) << name;
        const std::string ref = std::string(PREVIEW_REF_DIR "/") + name;
        if (picture) {
            EXPECT_TRUE(uifx::MatchesReference(png, ref + ".png")) << name;
        }
        const std::string ids = IdsText(BitmapLog());
        if (getenv("PD_UPDATE_REFERENCE") && std::string(getenv("PD_UPDATE_REFERENCE")) == "1")
            std::ofstream(ref + ".ids") << ids;
        EXPECT_EQ(ids, ReadText(ref + ".ids")) << name << ": the bitmaps drawn";
    }
    std::unique_ptr<TestSheet> sheet_;
    PAPERLISTITEM list_[2];
};

TEST_F(PaperViewTest, SheetsAndLayouts)
{
    Check("a4_portrait");
    Oem()->nOrientation = 2;
    Check("a4_landscape");
    Oem()->nOrientation = 1;
    Oem()->bNup = 1;
    Oem()->nNup = 1;
    Oem()->nPageLayout = 0;
    Check("nup2_portrait");
    Oem()->nNup = 2;
    Oem()->nPageLayout = 4;
    Check("nup4");
    Oem()->bNup = 0;
    Oem()->nDuplex = 3;
    Oem()->nBookletOrder = 1;
    Check("booklet", false);
    Oem()->nDuplex = 1;
    Oem()->bNup = 1;
    Oem()->nNup = 7;
    Oem()->nPosterMarginLine = 1;
    Oem()->nOrientation = 2;
    Check("poster_2x2", false);
}

TEST_F(PaperViewTest, WatermarkMarks)
{
    Oem()->bWmk = 1;
    Oem()->WmkInfo.crColor = RGB(200, 0, 0);
    Oem()->WmkInfo.bBkGrnd = 0;
    Oem()->WmkInfo.ptWmkPos.x = 0;
    Oem()->WmkInfo.ptWmkPos.y = 0;
    const struct {
        int angle;
        const char *name;
    } angles[] = {{-45, "wmk_minus45"}, {45, "wmk_45"}, {180, "wmk_180"}};
    for (const auto &a : angles) {
        Oem()->WmkInfo.nAngle = (SHORT)a.angle;
        Check(a.name);
    }
    // One mark per cell of a 4-up sheet.
    Oem()->WmkInfo.nAngle = 45;
    Oem()->bNup = 1;
    Oem()->nNup = 2;
    Oem()->nPageLayout = 4;
    Check("wmk_tiled_4up");
    // The tables: sin and cos of (i + 5) tenths of a degree, truncated.
    EXPECT_EQ(WmkSin(0), 8);   // sin 0.5 degrees = 0.0087
    EXPECT_EQ(WmkCos(0), 999);
    EXPECT_EQ(WmkSin(895), 1000);  // sin 90 degrees
    EXPECT_EQ(WmkCos(1795), -1000);
    EXPECT_EQ(WmkSin(450), 713);  // sin 45.5 degrees = 0.7133
    EXPECT_EQ(WmkSin(3601), WmkSin(1)) << "indexes above 3600 are reduced";
}

TEST_F(PaperViewTest, FinishingAndCaption)
{
    Oem()->bStaple = 1;
    Oem()->nStapleMode = 1;
    Check("staple_left", false);
    Oem()->bStaple = 0;
    Oem()->bPunch = 1;
    Oem()->nPunchNum = 2;
    Check("punch_left");
    Oem()->bPunch = 0;
    Oem()->nDuplex = 2;
    Check("duplex_left", false);
    Oem()->nDuplex = 1;
    // A user size of 210.0 x 297.5 mm, three copies.
    Oem()->nPaperSize = 256;
    Oem()->byUnitInUserDefPaper = 0;
    Oem()->sizInUserDefPaperMM.cx = 2100;
    Oem()->sizInUserDefPaperMM.cy = 2975;
    Oem()->nCopies = 3;
    Check("caption_custom");
}

// The layers' choice of bitmap (the log of one layer at a time).
TEST_F(PaperViewTest, FinishingMarkChoices)
{
    FEATURESET *fs = Fs();
    const LONG booklet = fs->caps.bBookletPrint, fourPos = fs->caps.bBindingEdge;
    fs->caps.bBookletPrint = 0;
    fs->caps.bBindingEdge = 0;
    uifx::Canvas c(200, 200);
    const RECT P = {40, 40, 157, 129};
    auto ids = [&](std::function<void()> draw) {
        ClearPreviewBitmapsDrawn();
        draw();
        return BitmapLog();
    };
    OEMDEV *o = Oem();
    // Punching with left binding on a landscape sheet: the portrait
    // series of edge 11 (two holes: 10022 and its mask).
    o->bPunch = 1;
    o->nPunchNum = 1;
    o->nBinding = 15;
    EXPECT_EQ(ids([&] { DrawPunchMarks(c.dc(), &P, o, 1); }), (std::vector<int>{10022, 10023}));
    o->bPunch = 0;
    // Centre staple outside booklet, whatever the binding edge.
    o->bCenterStapleFold = 1;
    o->nBinding = 17;
    EXPECT_EQ(ids([&] { DrawStapleMarks(c.dc(), &P, o, 1); }), (std::vector<int>{10004, 10005}));
    EXPECT_EQ(ids([&] { DrawStapleMarks(c.dc(), &P, o, 0); }), (std::vector<int>{10002, 10003}));
    o->bCenterStapleFold = 0;
    // A printer-composed booklet without binding on a landscape sheet.
    o->nDuplex = 3;
    o->bBinding = 0;
    o->nBinding = 15;
    EXPECT_EQ(ids([&] { DrawBindingMarks(c.dc(), &P, o, 1); }), (std::vector<int>{11063}));
    o->bStaple = 1;
    EXPECT_EQ(ids([&] { DrawStapleMarks(c.dc(), &P, o, 1); }), (std::vector<int>{10004, 10005}));
    // Badge: staple alone, group 0 (11032 + 2).
    EXPECT_EQ(ids([&] { DrawBookletFinishBadge(c.dc(), &P, o, 1); }), (std::vector<int>{11034, 11035}));
    o->bStaple = 0;
    o->nDuplex = 2;
    // Duplex with automatic binding of a paper whose row reverses it, on a
    // portrait sheet: the top edge, mark 6.
    PAPERSIZEITEM *row = nullptr;
    for (PAPERSIZEITEM *r = fs->pPaperSize; r && r->szKeyword[0]; r++)
        if (r->nId == 9)
            row = r;
    ASSERT_NE(row, nullptr);
    const LONG reverse = row->bAutoBindReverse;
    row->bAutoBindReverse = 1;
    o->nBinding = 14;
    o->nOrientation = 1;
    EXPECT_EQ(ids([&] { DrawDuplexTurnMark(c.dc(), &P, o, 0); }), (std::vector<int>{11010, 11011}));
    row->bAutoBindReverse = reverse;
    // Binding strips on a two-position model: left edge on a portrait sheet.
    o->nDuplex = 1;
    o->nBinding = 15;
    o->bBinding = 1;
    EXPECT_EQ(ids([&] { DrawBindingMarks(c.dc(), &P, o, 0); }), (std::vector<int>{439, 440}));
    // Staples at edge 0 with a mode that has no place of its own still
    // draw (at the top-left corner).
    fs->caps.bBindingEdge = 1;
    o->nBinding = 0;
    o->bStaple = 1;
    o->nStapleMode = 1;
    EXPECT_EQ(ids([&] { DrawStapleMarks(c.dc(), &P, o, 1); }), (std::vector<int>{9988, 9989}));
    fs->caps.bBookletPrint = booklet;
    fs->caps.bBindingEdge = fourPos;
}

// The box of what is drawn (neither white nor outside) inside a rectangle.
RECT InkBox(const uifx::Canvas &c, const RECT &in)
{
    RECT b = {in.right, in.bottom, in.left - 1, in.top - 1};
    for (int y = in.top; y < in.bottom; y++)
        for (int x = in.left; x < in.right; x++)
            if (c.At(x, y) != RGB(255, 255, 255)) {
                b.left = std::min(b.left, (LONG)x);
                b.top = std::min(b.top, (LONG)y);
                b.right = std::max(b.right, (LONG)x + 1);
                b.bottom = std::max(b.bottom, (LONG)y + 1);
            }
    return b;
}

// Where a box of a w x h picture lands when the picture is scaled to
// sw x sh at (x0, y0).
RECT Scaled(const RECT &b, int w, int h, int x0, int y0, int sw, int sh)
{
    return {x0 + b.left * sw / w, y0 + b.top * sh / h, x0 + b.right * sw / w, y0 + b.bottom * sh / h};
}

::testing::AssertionResult Near(const RECT &got, const RECT &want, int slack)
{
    if (std::abs(got.left - want.left) <= slack && std::abs(got.top - want.top) <= slack &&
        std::abs(got.right - want.right) <= slack && std::abs(got.bottom - want.bottom) <= slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn in (" << got.left << ", " << got.top << ")-(" << got.right << ", "
                                         << got.bottom << "), expected (" << want.left << ", " << want.top << ")-("
                                         << want.right << ", " << want.bottom << ")";
}

// A pane smaller than the printer picture (200 x 150) or the quality
// picture (144 x 135) shows all of it, scaled down with its proportions
// kept and centred in the frame, as the paper view is; a pane large enough
// shows it at its own size in the middle.
TEST_F(PaperViewTest, PrinterAndQualityPicturesScaleIntoSmallPanes)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE dd = LoadLibraryW(u"PDDEVDEP.DLL");
    ASSERT_NE(dd, nullptr);
    auto draw = (INT(WINAPI *)(HDC, RECT *, PRNVIEWINFO *))(void *)GetProcAddress(dd, "DrawPrinterView");
    ASSERT_NE(draw, nullptr);
    const auto saved = ui_->DDProc.DrawPrinterView;
    ui_->DDProc.DrawPrinterView = draw;
    BYTE *work = (BYTE *)GetPageWork(&sheet_->ctx);
    const LONG on = 1, off = 0;

    // The printer picture at its own size, as the device module draws it.
    PRNVIEWINFO info;
    memset(&info, 0, sizeof info);
    MakePrnViewInfo(TRUE, &sheet_->ctx, &info);
    uifx::Canvas full(200, 150);
    RECT fr = {0, 0, 200, 150};
    draw(full.dc(), &fr, &info);
    const RECT printer = InkBox(full, fr);
    ASSERT_LT(printer.left, printer.right);

    // A 124 x 90 pane: the inner 120 x 86 takes the picture at 114 x 86.
    memcpy(work + PV_WORK_PRINTER_VIEW, &on, 4);
    uifx::Canvas pane(124, 90);
    RECT r = {0, 0, 124, 90};
    DrawPreviewPane(101, nullptr, pane.dc(), &r, &sheet_->ctx);
    ASSERT_TRUE(PdGdiWritePng(pane.dc(), PREVIEW_PICTURE_DIR "/printer_small.png"));
    EXPECT_TRUE(Near(InkBox(pane, {4, 4, 120, 86}), Scaled(printer, 200, 150, 5, 2, 114, 86), 3));
    // A pane of 210 x 160 keeps the picture's size.
    uifx::Canvas wide(210, 160);
    RECT rw = {0, 0, 210, 160};
    DrawPreviewPane(101, nullptr, wide.dc(), &rw, &sheet_->ctx);
    EXPECT_TRUE(Near(InkBox(wide, {4, 4, 206, 156}), Scaled(printer, 200, 150, 5, 5, 200, 150), 1));
    memcpy(work + PV_WORK_PRINTER_VIEW, &off, 4);
    ui_->DDProc.DrawPrinterView = saved;

    // The quality picture at its own size on white.
    Oem()->nColorMatch = 2;
    uifx::Canvas qfull(144, 135, RGB(255, 255, 255));
    HPALETTE pal = DrawQualityImage(qfull.dc(), Oem(), 72, 67);
    if (pal)
        DeleteObject(pal);
    const RECT quality = InkBox(qfull, {0, 0, 144, 135});
    ASSERT_LT(quality.left, quality.right);
    // The same 124 x 90 pane takes it at 91 x 86.
    uifx::Canvas qpane(124, 90);
    DrawPreviewPane(105, nullptr, qpane.dc(), &r, &sheet_->ctx);
    ASSERT_TRUE(PdGdiWritePng(qpane.dc(), PREVIEW_PICTURE_DIR "/quality_small.png"));
    EXPECT_TRUE(Near(InkBox(qpane, {4, 4, 120, 86}), Scaled(quality, 144, 135, 16, 2, 91, 86), 3));
    FreeLibrary(dd);
}

TEST_F(PaperViewTest, QualityViewPicksThePictureOfTheColourMatch)
{
    uifx::Canvas c(kPaneW, kPaneH);
    RECT r = {0, 0, kPaneW, kPaneH};
    for (int match : {0, 7}) {
        Oem()->nColorMatch = (BYTE)match;
        ClearPreviewBitmapsDrawn();
        DrawQualityView(c.dc(), &r, &sheet_->ctx);
        EXPECT_EQ(BitmapLog(), (std::vector<int>{371, 372})) << match;
    }
    Oem()->nColorMatch = 2;
    ClearPreviewBitmapsDrawn();
    DrawQualityView(c.dc(), &r, &sheet_->ctx);
    EXPECT_EQ(BitmapLog(), (std::vector<int>{389, 390}));
    ASSERT_TRUE(PdGdiWritePng(c.dc(), PREVIEW_PICTURE_DIR "/quality_2.png"));
    // The picture at its own size, centred in the pane.
    uifx::Canvas full(144, 135, RGB(255, 255, 255));
    HPALETTE pal = DrawQualityImage(full.dc(), Oem(), 72, 67);
    if (pal)
        DeleteObject(pal);
    EXPECT_TRUE(Near(InkBox(c, {4, 4, kPaneW - 4, kPaneH - 4}),
                     Scaled(InkBox(full, {0, 0, 144, 135}), 144, 135, kPaneW / 2 - 72, kPaneH / 2 - 67, 144, 135), 0));
}

TEST_F(PaperViewTest, SettingsIconPanel)
{
    FEATURESET *fs = Fs();
    const FEATURECAPS caps = fs->caps;
    fs->caps.bImageShift = 1;
    fs->caps.bChapter = 1;
    fs->caps.bFolding = 1;
    fs->caps.bCenterStaple = 0;
    fs->caps.bOverlay = 0;
    fs->caps.bDateTimePage = 1;
    fs->caps.bCopyProtect = 0;
    fs->caps.bOHP_Interleave = 0;
    fs->caps.bDivideOutput = 0;
    fs->caps.bUserAuthentication = 0;
    fs->caps.bAccountTrackSetting = 0;
    fs->caps.bHeaderFooterNumber_HF = 0;
    fs->caps.bTandem = 0;
    fs->caps.bTrim = 0;
    fs->caps.bPerPageSetting = 0;
    fs->caps.bPICover = 0;
    OEMDEV *o = Oem();
    o->bCreateForm = 0;
    o->nOutputMethod = 0;
    o->bImgShift = 1;
    o->bChapterMode = 0;
    o->bFolding = 1;
    o->nFoldingMode = 3;
    o->bFrontCover = o->bBackCover = 0;
    o->bWmk = 1;
    o->WmkInfo.bBkGrnd = 1;
    o->DateTimePageNo.bDateTime = 0;
    o->DateTimePageNo.bPageNo = 1;
    // The sheet builds its own paper lists.
    GetPageWork(&sheet_->ctx)->pInPaperList = nullptr;
    GetPageWork(&sheet_->ctx)->nInPaperList = 0;
    RunSheet(*sheet_, [&](HWND hSheet, HWND h) {
        // A 160 x 90 control: cells of 30 x 28, icons scaled to 30 x 26.
        uifx::Canvas c(160, 90);
        RECT r = {0, 0, 160, 90};
        ClearPreviewBitmapsDrawn();
        HWND tip = GetPageToolTip(h);
        ASSERT_NE(tip, nullptr);
        DrawSettingIconPanel(c.dc(), &r, h, tip);
        // One tip per cell drawn: those of the page's own panel, which this
        // larger one covers, are replaced, not kept beside them.
        int cells = 0;
        for (int i = 0; i < (int)SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0); i++) {
            TTTOOLINFOW ti = {};
            ti.cbSize = sizeof ti;
            if (SendMessageW(tip, TTM_ENUMTOOLSW, i, (LPARAM)&ti) && ti.hwnd == h && !(ti.uFlags & TTF_IDISHWND))
                cells++;
        }
        EXPECT_EQ(cells, 7) << "one tip per cell drawn";
        EXPECT_EQ(BitmapLog(), (std::vector<int>{
                                   803, 804,   // output method: plain print
                                   819, 820,   // image shift on
                                   821, 822,   // chapters off
                                   845, 846,   // folding mode 3: the default folding icon
                                   871, 872,   // no cover
                                   909, 906,   // watermark on a background, no overlay
                                   11124, 11125, // page number only
                               }));
        ASSERT_TRUE(PdGdiWritePng(c.dc(), PREVIEW_PICTURE_DIR "/icon_panel.png"));
        EXPECT_TRUE(uifx::MatchesReference(PREVIEW_PICTURE_DIR "/icon_panel.png", PREVIEW_REF_DIR "/icon_panel.png"));
        // A larger control draws the icons unscaled at the cells' corners.
        uifx::Canvas big(260, 130);
        RECT rb = {0, 0, 260, 130};
        DrawSettingIconPanel(big.dc(), &rb, h, nullptr);
        // Cell (0, 0) starts at (3, 3); the icon covers its top-left area
        // and leaves the cell's right part (x 43-53) white.
        EXPECT_EQ(big.At(48, 20), RGB(255, 255, 255));
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
    fs->caps = caps;
}

// The interleave icons share one mask: the "off" icon shows the page around
// its outline (no black box) and its own picture inside it; the tab's
// panel is an owner-drawn control with room for the grid and draws it.
TEST_F(PaperViewTest, IconPanelInterleaveIconAndThePanelOnTheTab)
{
    FEATURESET *fs = Fs();
    const FEATURECAPS caps = fs->caps;
    fs->caps.bOHP_Interleave = 1;
    OEMDEV *o = Oem();
    GetPageWork(&sheet_->ctx)->pInPaperList = nullptr;
    GetPageWork(&sheet_->ctx)->nInPaperList = 0;
    RunSheet(*sheet_, [&](HWND hSheet, HWND h) {
        // 260 x 130: cells of 50 x 41, icons unscaled at their corners;
        // the interleave cell (2, 1) starts at (103, 44).
        for (int ohp : {0, 1}) {
            o->bOHP = (BYTE)ohp;
            o->nOHPMode = 1;
            uifx::Canvas big(260, 130);
            RECT rb = {0, 0, 260, 130};
            ClearPreviewBitmapsDrawn();
            DrawSettingIconPanel(big.dc(), &rb, h, nullptr);
            const std::vector<int> log = BitmapLog();
            EXPECT_NE(std::find(log.begin(), log.end(), ohp ? 897 : 899), log.end()) << ohp;
            for (POINT p : {POINT{1, 1}, POINT{36, 31}, POINT{30, 31}})
                EXPECT_EQ(big.At(103 + p.x, 44 + p.y), RGB(255, 255, 255)) << ohp << ": " << p.x << ", " << p.y;
            // Inside: the transparency, cyan when on, grey when off.
            EXPECT_EQ(big.At(103 + 33, 44 + 20), ohp ? RGB(0, 255, 255) : RGB(192, 192, 192)) << ohp;
            EXPECT_EQ(big.At(103 + 3, 44 + 20), ohp ? RGB(0, 0, 0) : RGB(128, 128, 128)) << "the sheet edge, " << ohp;
        }
        // The tab's own panel: an owner-drawn static under the pane.
        HWND panel = GetDlgItem(h, IDC_SETTING_ICON_PANEL);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(GetWindowLongW(panel, GWL_STYLE) & SS_TYPEMASK, (LONG)SS_OWNERDRAW);
        RECT pr = {};
        GetWindowRect(panel, &pr);
        MapWindowPoints(nullptr, h, (POINT *)&pr, 2);
        EXPECT_GE(pr.right - pr.left, 110);
        EXPECT_GE(pr.bottom - pr.top, 60);
        InvalidateRect(h, nullptr, TRUE);
        PdTestPump();
        const std::string png = PREVIEW_PICTURE_DIR "/layout_tab_panel.png";
        ASSERT_TRUE(PdTestCaptureWindow(h, png.c_str()));
        const uifx::PngImage shot(png);
        // Cell (0, 0) holds the output-method icon, the cell (1, 1) stays
        // white, and the frame's dark edge runs along the top.
        const int cw = (pr.right - pr.left - 6) / 5, ch = (pr.bottom - pr.top - 6) / 3;
        std::set<COLORREF> colours;
        for (int y = 3; y < 3 + ch; y++)
            for (int x = 3; x < 3 + cw; x++)
                colours.insert(shot.At(pr.left + x, pr.top + y));
        EXPECT_GE(colours.size(), 3u) << "an icon in the first cell";
        EXPECT_EQ(shot.At(pr.left + 3 + cw + cw / 2, pr.top + 3 + ch + ch / 2), RGB(255, 255, 255));
        EXPECT_EQ(shot.At(pr.left + (pr.right - pr.left) / 2, pr.top), GetSysColor(COLOR_BTNSHADOW));
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
    fs->caps = caps;
}

// The device's own header/footer settings as the device answers them: the
// entries in use with their names, formats, texts and item switches, at
// most 20 of them; the icon panel then shows the chosen entry's header.
namespace hfreply {

void Put(std::vector<BYTE> &r, size_t at, const char *text)
{
    memcpy(r.data() + at, text, strlen(text) + 1);
}

std::vector<BYTE> Reply(SHORT count)
{
    std::vector<BYTE> r(DEVHF_REPLY_BYTES);
    memcpy(r.data(), &count, sizeof count);
    return r;
}

void Entry(std::vector<BYTE> &r, int i, const char *use, const char *name, const char *date, const char *time,
           int headerItem, int footerItem)
{
    const size_t e = 4 + 1000 * (size_t)i;
    Put(r, e, use);
    Put(r, e + 34, name);
    Put(r, e + 360, date);
    Put(r, e + 392, time);
    Put(r, e + 424, "Head");
    Put(r, e + 712, "Foot");
    for (int k = 0; k < 4; k++) {
        Put(r, e + 584 + 32 * k, k == headerItem ? "On" : "Off");
        Put(r, e + 872 + 32 * k, k == footerItem ? "On" : "Off");
    }
}

}  // namespace hfreply

TEST_F(PaperViewTest, DeviceHeaderFooterSettings)
{
    using namespace hfreply;
    std::vector<BYTE> r = Reply(25);
    Entry(r, 0, "On", "B\xc3\xbcro", "Date3", "Time2", 1, -1);
    Entry(r, 1, "Onx", "Off one", "Date1", "Time1", 0, 0);
    Entry(r, 2, "On", "Both", "Date9", "Time3", 0, 3);
    Entry(r, 19, "On", "Last", "Date5", "Time1", -1, 2);
    memset(g_DevHFSetting, 0, sizeof g_DevHFSetting);
    ReadDevHeaderFooterReply(r.data());
    EXPECT_FALSE(g_bDevHFNoEntries);
    struct Want {
        int i;
        BYTE present;
        const char16_t *name;
        WORD date, time;
        int header, footer;
    } const want[] = {{0, 1, u"B\u00fcro", 2, 2, 1, -1},
                      {1, 0, u"", 0, 0, -1, -1},
                      {2, 1, u"Both", 0, 0, 0, 3},
                      {19, 1, u"Last", 4, 1, -1, 2}};
    for (const Want &w : want) {
        SCOPED_TRACE(w.i);
        const DEVHFSETTING &d = g_DevHFSetting[w.i];
        EXPECT_EQ(d.bPresent, w.present);
        EXPECT_EQ(std::u16string((const char16_t *)d.szName), w.name);
        EXPECT_EQ(d.nDateFormat, w.date);
        EXPECT_EQ(d.nTimeFormat, w.time);
        EXPECT_EQ(std::u16string((const char16_t *)d.szHeader), w.present ? u"Head" : u"");
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(d.bHeaderItem[k], k == w.header ? 1 : 0) << k;
            EXPECT_EQ(d.bFooterItem[k], k == w.footer ? 1 : 0) << k;
        }
    }
    std::vector<BYTE> none = Reply(0);
    ReadDevHeaderFooterReply(none.data());
    EXPECT_TRUE(g_bDevHFNoEntries);

    // Read, the chosen first entry has a header item only: the panel's
    // header/footer cell shows the header picture.
    ReadDevHeaderFooterReply(r.data());
    g_bDevHFFetched = TRUE;
    FEATURESET *fs = Fs();
    const FEATURECAPS caps = fs->caps;
    fs->caps.bHeaderFooterNumber_HF = 1;
    OEMDEV *o = Oem();
    o->bHeadFooter = 1;
    o->nHFE_DevSetting = 1;
    o->bHFE_PrintHeader = o->bHFE_PrintFooter = 0;
    GetPageWork(&sheet_->ctx)->pInPaperList = nullptr;
    GetPageWork(&sheet_->ctx)->nInPaperList = 0;
    RunSheet(*sheet_, [&](HWND hSheet, HWND h) {
        const struct {
            SHORT entry;
            int image;
        } cells[] = {{1, 11136}, {3, 11138}, {20, 11134}};
        for (const auto &c : cells) {
            o->nHFE_DevSetting = c.entry;
            uifx::Canvas canvas(260, 130);
            RECT rc = {0, 0, 260, 130};
            ClearPreviewBitmapsDrawn();
            DrawSettingIconPanel(canvas.dc(), &rc, h, nullptr);
            const std::vector<int> log = BitmapLog();
            EXPECT_NE(std::find(log.begin(), log.end(), c.image), log.end()) << c.entry;
            if (c.entry == 1) {
                ASSERT_TRUE(PdGdiWritePng(canvas.dc(), PREVIEW_PICTURE_DIR "/icon_panel_devhf.png"));
            }
        }
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
    fs->caps = caps;
    g_bDevHFFetched = g_bDevHFNoEntries = FALSE;
    memset(g_DevHFSetting, 0, sizeof g_DevHFSetting);
}

}  // namespace
