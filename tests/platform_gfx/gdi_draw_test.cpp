// gdi32 drawing on memory DCs: shapes and their pixel rules, lines, pens,
// brushes, ROP2, path brackets, clipping, map modes and world transforms,
// gradients, saved states.
#include "gdi_fixture.h"

#include <climits>
#include <cstring>

namespace {

struct Selected {
    HDC dc;
    HGDIOBJ obj, old;
    Selected(HDC d, HGDIOBJ o) : dc(d), obj(o), old(SelectObject(d, o)) {}
    ~Selected()
    {
        SelectObject(dc, old);
        DeleteObject(obj);
    }
};

}  // namespace

using GdiShapes = GdiCanvas;

// With a pen the outline covers left .. right - 1; without one the inside
// alone is a pixel smaller each way.
TEST_F(GdiShapes, RectangleAndEllipseBounds)
{
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(Rectangle(dc_, 2, 2, 7, 6));
    EXPECT_TRUE(SameRect(Ink(), RECT{2, 2, 7, 6}));
    EXPECT_EQ(Pic()[3].substr(0, 8), "..#...#.");

    Make(16, 16);
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Rectangle(dc_, 2, 2, 7, 6));
    EXPECT_TRUE(SameRect(Ink(), RECT{2, 2, 6, 5}));

    Make(16, 16);
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(Ellipse(dc_, 2, 3, 12, 9));
    EXPECT_TRUE(SameRect(Ink(), RECT{2, 3, 12, 9}));
    EXPECT_EQ(Px(2, 3), RGB(255, 255, 255));  // the box's corner is outside
    // Reversed corners draw the same shape.
    Make(16, 16);
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(Ellipse(dc_, 12, 9, 2, 3));
    EXPECT_TRUE(SameRect(Ink(), RECT{2, 3, 12, 9}));
}

TEST_F(GdiShapes, PolygonFillRules)
{
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    const POINT tri[3] = {{0, 0}, {5, 0}, {0, 5}};
    ASSERT_TRUE(Polygon(dc_, tri, 3));
    EXPECT_EQ(Pic(6, 6), (std::vector<std::string>{"#####.", "####..", "###...", "##....", "#.....", "......"}));

    // A five-pointed star: the centre is inside by winding, outside by parity.
    const POINT star[5] = {{5, 0}, {8, 9}, {0, 3}, {10, 3}, {2, 9}};
    for (int mode : {ALTERNATE, WINDING}) {
        Make(16, 16);
        SelectObject(dc_, GetStockObject(NULL_PEN));
        SelectObject(dc_, GetStockObject(BLACK_BRUSH));
        EXPECT_EQ(SetPolyFillMode(dc_, mode), ALTERNATE);
        ASSERT_TRUE(Polygon(dc_, star, 5));
        EXPECT_EQ(Px(5, 5), mode == WINDING ? RGB(0, 0, 0) : RGB(255, 255, 255)) << mode;
    }
    EXPECT_EQ(SetPolyFillMode(dc_, 3), 0);

    // Two squares in one PolyPolygon, the same way round.
    Make(16, 16);
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    const POINT sq[8] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}, {6, 2}, {6, 6}, {2, 6}};
    const INT counts[2] = {4, 4};
    ASSERT_TRUE(PolyPolygon(dc_, sq, counts, 2));
    EXPECT_EQ(Px(3, 3), RGB(255, 255, 255));
    EXPECT_EQ(Px(1, 1), RGB(0, 0, 0));
}

TEST_F(GdiShapes, LinesAndPens)
{
    POINT old;
    ASSERT_TRUE(MoveToEx(dc_, 0, 0, nullptr));
    ASSERT_TRUE(LineTo(dc_, 4, 2));
    ASSERT_TRUE(MoveToEx(dc_, 9, 9, &old));
    EXPECT_EQ(old.x, 4);  // the current position followed the line
    EXPECT_EQ(old.y, 2);
    EXPECT_EQ(Pic(5, 3), (std::vector<std::string>{"##...", "..##.", "....."}));

    // A 3-pixel pen with round caps around the points (2, 5) and (10, 5).
    Make(16, 16);
    {
        Selected pen(dc_, CreatePen(PS_SOLID, 3, RGB(0, 0, 0)));
        MoveToEx(dc_, 2, 5, nullptr);
        LineTo(dc_, 10, 5);
    }
    EXPECT_TRUE(SameRect(Ink(), RECT{1, 4, 12, 7}));

    // A dotted cosmetic pen: 3 on, 3 off; the gaps take the background
    // colour in OPAQUE mode.
    Make(16, 4);
    {
        Selected pen(dc_, CreatePen(PS_DOT, 0, RGB(0, 0, 0)));
        SetBkMode(dc_, TRANSPARENT);
        MoveToEx(dc_, 0, 1, nullptr);
        LineTo(dc_, 13, 1);
        SetBkMode(dc_, OPAQUE);
        SetBkColor(dc_, RGB(255, 0, 0));
        MoveToEx(dc_, 0, 2, nullptr);
        LineTo(dc_, 13, 2);
    }
    EXPECT_EQ(Pic()[1], "###...###...#...");
    EXPECT_EQ(Px(3, 2), RGB(255, 0, 0));
    EXPECT_EQ(Px(0, 2), RGB(0, 0, 0));

    // Polyline and PolyBezier neither use nor move the current position.
    Make(16, 16);
    MoveToEx(dc_, 7, 7, nullptr);
    const POINT pl[3] = {{0, 0}, {5, 0}, {5, 5}};
    ASSERT_TRUE(Polyline(dc_, pl, 3));
    const POINT bz[4] = {{0, 10}, {3, 14}, {9, 14}, {12, 10}};
    ASSERT_TRUE(PolyBezier(dc_, bz, 4));
    MoveToEx(dc_, 0, 0, &old);
    EXPECT_EQ(old.x, 7);
    EXPECT_EQ(Px(5, 4), RGB(0, 0, 0));
    EXPECT_EQ(Px(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(Px(6, 13), RGB(0, 0, 0));  // the curve's lowest part: (6, 13)
    EXPECT_FALSE(PolyBezier(dc_, bz, 3));
    EXPECT_FALSE(Polyline(dc_, pl, 1));
}

TEST_F(GdiShapes, Rop2XorRestores)
{
    Selected pen(dc_, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    EXPECT_EQ(SetROP2(dc_, R2_XORPEN), R2_COPYPEN);
    MoveToEx(dc_, 0, 3, nullptr);
    LineTo(dc_, 8, 3);
    EXPECT_EQ(Px(2, 3), RGB(0, 255, 255));
    MoveToEx(dc_, 0, 3, nullptr);
    LineTo(dc_, 8, 3);
    EXPECT_EQ(Px(2, 3), RGB(255, 255, 255));
    EXPECT_EQ(SetROP2(dc_, 0), 0);
    EXPECT_EQ(SetROP2(dc_, 17), 0);
    EXPECT_EQ(GetROP2(dc_), R2_XORPEN);
}

TEST_F(GdiShapes, RectangleHelpers)
{
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    RECT r = {1, 1, 4, 3};
    EXPECT_EQ(FillRect(dc_, &r, black), 1);
    EXPECT_TRUE(SameRect(Ink(), r));

    Make(8, 8);
    RECT f = {1, 1, 6, 5};
    EXPECT_EQ(FrameRect(dc_, &f, black), 1);
    EXPECT_EQ(Pic(7, 6), (std::vector<std::string>{".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}));

    // The focus rectangle inverts every other pixel of its frame; a second
    // call puts them back.
    Make(8, 8);
    RECT fr = {0, 0, 6, 4};
    ASSERT_TRUE(DrawFocusRect(dc_, &fr));
    EXPECT_EQ(Pic(6, 4), (std::vector<std::string>{"#.#.#.", ".....#", "#.....", ".#.#.#"}));
    ASSERT_TRUE(DrawFocusRect(dc_, &fr));
    EXPECT_TRUE(SameRect(Ink(), RECT{0, 0, 0, 0}));
    EXPECT_EQ(FillRect(dc_, nullptr, black), 0);
    EXPECT_EQ(FillRect(dc_, &r, (HBRUSH)(uintptr_t)0x12345678), 0);
}

TEST_F(GdiShapes, Brushes)
{
    // Hatches: lines in the brush colour, the background in the background
    // colour (OPAQUE) or left alone (TRANSPARENT).
    HBRUSH cross = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 255));
    SetBkColor(dc_, RGB(255, 0, 0));
    RECT r = {0, 0, 8, 8};
    FillRect(dc_, &r, cross);
    EXPECT_EQ(Px(0, 7), RGB(0, 0, 255));
    EXPECT_EQ(Px(0, 6), RGB(255, 0, 0));
    Make(16, 16);
    {
        Selected b(dc_, cross);
        SelectObject(dc_, GetStockObject(NULL_PEN));
        SetBkMode(dc_, TRANSPARENT);
        Rectangle(dc_, 0, 0, 9, 9);
    }
    EXPECT_EQ(Px(0, 7), RGB(0, 0, 255));
    EXPECT_EQ(Px(0, 6), RGB(255, 255, 255));

    // A monochrome pattern: 0 bits in the text colour, 1 bits in the
    // background colour; the brush origin moves it.
    Make(16, 16);
    const WORD rows[2] = {0x0080, 0x0000};  // 2x2, WORD-aligned rows: pixel (0, 0) set
    HBITMAP pat = CreateBitmap(2, 2, 1, 1, rows);
    ASSERT_NE(pat, nullptr);
    HBRUSH pb = CreatePatternBrush(pat);
    ASSERT_NE(pb, nullptr);
    EXPECT_TRUE(DeleteObject(pat));  // the brush keeps its own copy
    SetTextColor(dc_, RGB(0, 255, 0));
    SetBkColor(dc_, RGB(0, 0, 255));
    RECT small = {0, 0, 4, 4};
    FillRect(dc_, &small, pb);
    EXPECT_EQ(Px(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(Px(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(Px(2, 2), RGB(0, 0, 255));
    POINT oldOrg;
    ASSERT_TRUE(SetBrushOrgEx(dc_, 1, 0, &oldOrg));
    EXPECT_EQ(oldOrg.x, 0);
    FillRect(dc_, &small, pb);
    EXPECT_EQ(Px(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(Px(1, 0), RGB(0, 0, 255));
    DeleteObject(pb);
}

TEST_F(GdiShapes, PathBrackets)
{
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    EXPECT_FALSE(FillPath(dc_));  // no path yet
    ASSERT_TRUE(BeginPath(dc_));
    MoveToEx(dc_, 1, 1, nullptr);
    LineTo(dc_, 6, 1);
    LineTo(dc_, 1, 6);
    ASSERT_TRUE(CloseFigure(dc_));
    EXPECT_TRUE(SameRect(Ink(), RECT{0, 0, 0, 0}));  // nothing drawn inside the bracket
    EXPECT_FALSE(FillPath(dc_));                      // not ended
    ASSERT_TRUE(EndPath(dc_));
    ASSERT_TRUE(FillPath(dc_));
    EXPECT_EQ(Pic(7, 7), (std::vector<std::string>{".......", ".#####.", ".####..", ".###...", ".##....", ".#.....",
                                                   "......."}));
    EXPECT_FALSE(FillPath(dc_));  // the path was used up

    // Stroke and fill a rectangle built in a bracket.
    Make(16, 16);
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    BeginPath(dc_);
    Rectangle(dc_, 2, 2, 6, 6);
    EndPath(dc_);
    ASSERT_TRUE(StrokeAndFillPath(dc_));
    EXPECT_TRUE(SameRect(Ink(), RECT{2, 2, 6, 6}));
    EXPECT_EQ(Px(3, 3), RGB(255, 255, 255));  // null brush inside
    BeginPath(dc_);
    EXPECT_TRUE(AbortPath(dc_));
    EXPECT_FALSE(StrokePath(dc_));
    EXPECT_FALSE(EndPath(dc_));
}

// WidenPath turns the closed bracket into the outline of its stroke with
// the selected pen: filled, it lights what stroking lights (give or take a
// pixel along the edges); a one-pixel pen or an open bracket has none.
TEST_F(GdiShapes, WidenPath)
{
    auto bracket = [&] {
        BeginPath(dc_);
        MoveToEx(dc_, 4, 6, nullptr);
        LineTo(dc_, 26, 10);
        LineTo(dc_, 10, 26);
        EndPath(dc_);
    };
    Make(32, 32);
    HPEN thin = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc_, thin);
    bracket();
    EXPECT_FALSE(WidenPath(dc_));  // a cosmetic pen
    BeginPath(dc_);
    LineTo(dc_, 5, 5);
    EXPECT_FALSE(WidenPath(dc_));  // still open
    AbortPath(dc_);

    HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
    SelectObject(dc_, wide);
    bracket();
    ASSERT_TRUE(StrokePath(dc_));
    std::vector<std::string> stroked = Pic();
    Make(32, 32);
    SelectObject(dc_, wide);
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(dc_, WINDING);
    bracket();
    ASSERT_TRUE(WidenPath(dc_));
    ASSERT_TRUE(FillPath(dc_));
    std::vector<std::string> filled = Pic();
    int lit = 0, differ = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            lit += stroked[y][x] == '#';
            differ += stroked[y][x] != filled[y][x];
        }
    EXPECT_GT(lit, 100);
    EXPECT_LE(differ * 10, lit);
    EXPECT_EQ(filled[8][15], '#');  // on the first segment
    EXPECT_EQ(filled[20][20], '.');  // inside the turn, off the line
    SelectObject(dc_, oldPen);
    DeleteObject(thin);
    DeleteObject(wide);
}

TEST_F(GdiShapes, ClipRegions)
{
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    RECT all = {0, 0, 16, 16}, box;
    EXPECT_EQ(IntersectClipRect(dc_, 4, 4, 8, 8), SIMPLEREGION);
    EXPECT_EQ(GetClipBox(dc_, &box), SIMPLEREGION);
    EXPECT_TRUE(SameRect(box, RECT{4, 4, 8, 8}));
    EXPECT_EQ(ExcludeClipRect(dc_, 5, 5, 6, 6), COMPLEXREGION);
    FillRect(dc_, &all, black);
    EXPECT_TRUE(SameRect(Ink(), RECT{4, 4, 8, 8}));
    EXPECT_EQ(Px(5, 5), RGB(255, 255, 255));
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc_, got), 1);
    EXPECT_TRUE(PtInRegion(got, 4, 4));
    EXPECT_FALSE(PtInRegion(got, 5, 5));

    // Selecting a region copies it: changing the region later changes nothing.
    Make(16, 16);
    HRGN e = CreateEllipticRgn(0, 0, 4, 4);
    EXPECT_EQ(SelectClipRgn(dc_, e), COMPLEXREGION);
    OffsetRgn(e, 8, 8);
    FillRect(dc_, &all, black);
    EXPECT_EQ(Pic(5, 5), (std::vector<std::string>{".##..", "####.", "####.", ".##..", "....."}));
    EXPECT_EQ(SelectClipRgn(dc_, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(dc_, got), 0);
    EXPECT_EQ(ExtSelectClipRgn(dc_, e, RGN_OR), SIMPLEREGION);  // the whole surface OR something
    EXPECT_EQ(ExtSelectClipRgn(dc_, nullptr, RGN_AND), ERROR);
    DeleteObject(e);
    DeleteObject(got);
}

TEST_F(GdiShapes, MapModes)
{
    // Tenths of a millimetre on a 96-dpi device: 254 units are 96 pixels.
    ASSERT_EQ(SaveDC(dc_), 1);
    EXPECT_EQ(SetMapMode(dc_, MM_ANISOTROPIC), MM_TEXT);
    ASSERT_TRUE(SetWindowExtEx(dc_, 254, 254, nullptr));
    ASSERT_TRUE(SetViewportExtEx(dc_, GetDeviceCaps(dc_, LOGPIXELSX), GetDeviceCaps(dc_, LOGPIXELSY), nullptr));
    ASSERT_TRUE(SetWindowOrgEx(dc_, 0, 0, nullptr));
    POINT p[2] = {{254, 127}, {-508, 0}};
    ASSERT_TRUE(LPtoDP(dc_, p, 2));
    EXPECT_EQ(p[0].x, 96);
    EXPECT_EQ(p[0].y, 48);
    EXPECT_EQ(p[1].x, -192);
    ASSERT_TRUE(DPtoLP(dc_, p, 1));
    EXPECT_EQ(p[0].x, 254);
    // Ten logical units a pixel, origin moved.
    SetWindowExtEx(dc_, 100, 100, nullptr);
    SetViewportExtEx(dc_, 10, 10, nullptr);
    SetWindowOrgEx(dc_, -10, 0, nullptr);
    RECT r = {10, 20, 50, 60};
    FillRect(dc_, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(SameRect(Ink(), RECT{2, 2, 6, 6}));
    ASSERT_TRUE(RestoreDC(dc_, -1));
    EXPECT_EQ(GetMapMode(dc_), MM_TEXT);

    // Fixed modes: y grows upward; extents cannot be set.
    SetMapMode(dc_, MM_LOMETRIC);
    POINT q = {254, -254};
    LPtoDP(dc_, &q, 1);
    EXPECT_EQ(q.x, 96);
    EXPECT_EQ(q.y, 96);
    SIZE ext;
    EXPECT_TRUE(SetWindowExtEx(dc_, 1, 1, &ext));
    GetWindowExtEx(dc_, &ext);
    EXPECT_NE(ext.cx, 1);
    // Isotropic: the viewport shrinks to keep units square.
    SetMapMode(dc_, MM_ISOTROPIC);
    SetWindowExtEx(dc_, 100, 100, nullptr);
    SetViewportExtEx(dc_, 200, 100, nullptr);
    GetViewportExtEx(dc_, &ext);
    EXPECT_EQ(ext.cx, 100);
    EXPECT_EQ(ext.cy, 100);
    EXPECT_FALSE(SetViewportExtEx(dc_, 0, 5, nullptr));
    EXPECT_EQ(SetMapMode(dc_, 9), 0);
}

TEST_F(GdiShapes, WorldTransforms)
{
    XFORM scale = {2, 0, 0, 2, 1, 1};
    EXPECT_FALSE(SetWorldTransform(dc_, &scale));  // compatible mode
    EXPECT_EQ(SetGraphicsMode(dc_, GM_ADVANCED), GM_COMPATIBLE);
    ASSERT_TRUE(SetWorldTransform(dc_, &scale));
    RECT r = {0, 0, 2, 2};
    FillRect(dc_, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(SameRect(Ink(), RECT{1, 1, 5, 5}));
    XFORM back;
    ASSERT_TRUE(GetWorldTransform(dc_, &back));
    EXPECT_EQ(back.eM11, 2.0f);
    EXPECT_EQ(SetGraphicsMode(dc_, GM_COMPATIBLE), 0);  // not with a transform set
    XFORM singular = {0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(SetWorldTransform(dc_, &singular));
    ASSERT_TRUE(ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY));
    EXPECT_EQ(SetGraphicsMode(dc_, GM_COMPATIBLE), GM_ADVANCED);

    // A quarter turn: x' = -y, y' = x, moved right by 10.
    Make(16, 16);
    SetGraphicsMode(dc_, GM_ADVANCED);
    XFORM turn = {0, 1, -1, 0, 10, 0};
    ASSERT_TRUE(SetWorldTransform(dc_, &turn));
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    Rectangle(dc_, 0, 0, 6, 3);  // 6 wide, 3 high before turning
    RECT ink = Ink();
    EXPECT_EQ(ink.right - ink.left, 3);
    EXPECT_EQ(ink.bottom - ink.top, 6);
}

TEST_F(GdiShapes, GradientFillThroughDC)
{
    TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {4, 2, 0xFF00, 0, 0, 0}};
    GRADIENT_RECT gr = {0, 1};
    ASSERT_TRUE(GradientFill(dc_, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(Px(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Px(1, 1), RGB(63, 0, 0));
    EXPECT_EQ(Px(3, 0), RGB(191, 0, 0));
    EXPECT_EQ(Px(4, 0), RGB(255, 255, 255));
    EXPECT_FALSE(GradientFill(dc_, v, 2, &gr, 1, 7));
    EXPECT_FALSE(GradientFill(dc_, nullptr, 2, &gr, 1, GRADIENT_FILL_RECT_H));
    GRADIENT_TRIANGLE bad = {0, 1, 5};
    EXPECT_FALSE(GradientFill(dc_, v, 2, &bad, 1, GRADIENT_FILL_TRIANGLE));
}

TEST_F(GdiShapes, SavedStates)
{
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ before = SelectObject(dc_, red);
    SetTextColor(dc_, RGB(1, 2, 3));
    ASSERT_EQ(SaveDC(dc_), 1);
    SelectObject(dc_, before);
    SetTextColor(dc_, RGB(9, 9, 9));
    IntersectClipRect(dc_, 0, 0, 1, 1);
    EXPECT_FALSE(DeleteObject(red));  // the saved state still holds it
    ASSERT_EQ(SaveDC(dc_), 2);
    EXPECT_FALSE(RestoreDC(dc_, 3));
    EXPECT_FALSE(RestoreDC(dc_, 0));
    ASSERT_TRUE(RestoreDC(dc_, 1));  // back to the first state, both dropped
    EXPECT_EQ(GetTextColor(dc_), RGB(1, 2, 3));
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), (HGDIOBJ)red);
    RECT box;
    EXPECT_EQ(GetClipBox(dc_, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 16);
    EXPECT_FALSE(RestoreDC(dc_, -1));
    SelectObject(dc_, before);
    EXPECT_TRUE(DeleteObject(red));
}

// Shapes and text at the ends of the 32-bit range, directly and through a
// transform that carries ordinary numbers there, draw what lies on the
// bitmap without overflowing.
TEST_F(GdiShapes, CoordinatesAtTheLimits)
{
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Rectangle(dc_, INT_MIN, INT_MIN, INT_MAX, INT_MAX));
    EXPECT_EQ(Px(8, 8), RGB(0, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 9, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc_, pen);
    POINT pts[3] = {{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}};
    EXPECT_TRUE(Polyline(dc_, pts, 3));
    SelectObject(dc_, old);
    DeleteObject(pen);
    EXPECT_TRUE(TextOutW(dc_, INT_MAX - 3, INT_MAX - 3, u"Far", 3));
    EXPECT_TRUE(TextOutW(dc_, INT_MIN, INT_MIN, u"Far", 3));
    SetGraphicsMode(dc_, GM_ADVANCED);
    XFORM xf = {1e6f, 0, 0, 1e6f, 0, 0};
    ASSERT_TRUE(SetWorldTransform(dc_, &xf));
    EXPECT_TRUE(Ellipse(dc_, -5000, -5000, 5000, 5000));
    EXPECT_TRUE(TextOutW(dc_, 3000, 3000, u"Far", 3));
}
