// Raster core paths: fills by both rules, cosmetic and geometric strokes,
// regions from paths, against small hand-computed masks.
#include <gtest/gtest.h>

#include "gfx_util.h"

using namespace raster;
using gfxtest::InkBounds;
using gfxtest::Make;
using gfxtest::Picture;

namespace {

PointFx P(double x, double y)
{
    return PointFx{(FIX)(x * 16), (FIX)(y * 16)};
}

Path Polygon(std::initializer_list<PointFx> pts)
{
    Path p;
    std::vector<PointFx> v(pts);
    p.AddPolygon(v.data(), v.size());
    return p;
}

std::vector<std::string> Fill(const Path &path, FillRule rule, int w, int h)
{
    BitmapStore bm = Make(w, h, 8);
    Brush b;
    b.color = 1;
    EXPECT_TRUE(FillPath(bm.view, path, rule, b, 0xF0, nullptr));
    return Picture(bm.view);
}

std::vector<std::string> Stroke(const Path &path, const Pen &pen, int w, int h, uint32_t rop3 = 0xF0)
{
    BitmapStore bm = Make(w, h, 8);
    Brush b;
    b.color = 1;
    EXPECT_TRUE(StrokePath(bm.view, path, pen, b, rop3, nullptr));
    return Picture(bm.view);
}

}  // namespace

// Pixel (x, y) is lit when the point (x, y) is inside; points on the right
// and bottom edges are outside.
TEST(RasterFill, TriangleOfFive)
{
    Path tri = Polygon({P(0, 0), P(5, 0), P(0, 5)});
    const std::vector<std::string> want = {"#####.", "####..", "###...", "##....", "#.....", "......"};
    EXPECT_EQ(Fill(tri, FillRule::Alternate, 6, 6), want);
    EXPECT_EQ(Fill(tri, FillRule::Winding, 6, 6), want);
    // The same triangle drawn the other way round is the same set of pixels.
    EXPECT_EQ(Fill(Polygon({P(0, 5), P(5, 0), P(0, 0)}), FillRule::Winding, 6, 6), want);
}

TEST(RasterFill, RectanglesFollowTheRectangleRule)
{
    // Integer corners: the pixels of RECTL {1, 1, 4, 3}.
    EXPECT_EQ(Fill(Polygon({P(1, 1), P(4, 1), P(4, 3), P(1, 3)}), FillRule::Alternate, 5, 4),
              (std::vector<std::string>{".....", ".###.", ".###.", "....."}));
    // Half-pixel corners: samples 1..3 across, 1..2 down.
    EXPECT_EQ(Fill(Polygon({P(0.5, 0.5), P(3.5, 0.5), P(3.5, 2.5), P(0.5, 2.5)}), FillRule::Alternate, 5, 4),
              (std::vector<std::string>{".....", ".###.", ".###.", "....."}));
    // Thinner than a sample spacing between samples: nothing.
    EXPECT_EQ(Fill(Polygon({P(1.25, 0), P(1.75, 0), P(1.75, 3), P(1.25, 3)}), FillRule::Winding, 3, 3),
              (std::vector<std::string>{"...", "...", "..."}));
}

// Two overlapping squares, traced the same way or opposite ways.
TEST(RasterFill, WindingAndAlternate)
{
    auto squares = [](bool sameWay) {
        Path p;
        p.AddRect(FxFromInt(0), FxFromInt(0), FxFromInt(4), FxFromInt(4));
        if (sameWay) {
            p.AddRect(FxFromInt(2), FxFromInt(2), FxFromInt(6), FxFromInt(6));
        } else {
            PointFx ccw[4] = {P(2, 2), P(2, 6), P(6, 6), P(6, 2)};
            p.AddPolygon(ccw, 4);
        }
        return p;
    };
    const std::vector<std::string> holed = {"####..", "####..", "##..##", "##..##", "..####", "..####"};
    const std::vector<std::string> solid = {"####..", "####..", "######", "######", "..####", "..####"};
    const struct {
        bool same;
        FillRule rule;
        const std::vector<std::string> *want;
    } rows[] = {
        {true, FillRule::Alternate, &holed},
        {true, FillRule::Winding, &solid},
        {false, FillRule::Alternate, &holed},
        {false, FillRule::Winding, &holed},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << (r.same ? "same way " : "opposite ") << (int)r.rule);
        EXPECT_EQ(Fill(squares(r.same), r.rule, 6, 6), *r.want);
    }
    // A five-pointed star: its centre winds twice.
    Path star = Polygon({P(5, 0), P(8, 9), P(0, 3), P(10, 3), P(2, 9)});
    EXPECT_EQ(Fill(star, FillRule::Alternate, 10, 10)[5][5], '.');
    EXPECT_EQ(Fill(star, FillRule::Winding, 10, 10)[5][5], '#');
}

TEST(RasterFill, ClipAndRegionAgree)
{
    Path star = Polygon({P(5, 0), P(8, 9), P(0, 3), P(10, 3), P(2, 9)});
    for (FillRule rule : {FillRule::Alternate, FillRule::Winding}) {
        Region rgn;
        ASSERT_TRUE(PathToRegion(star, rule, rgn));
        BitmapStore a = Make(10, 10, 8), b = Make(10, 10, 8);
        Brush br;
        br.color = 1;
        ASSERT_TRUE(FillPath(a.view, star, rule, br, 0xF0, nullptr));
        ASSERT_TRUE(FillRegion(b.view, rgn, br, 0xF0, nullptr));
        EXPECT_EQ(Picture(a.view), Picture(b.view));
        // Through a clip: only the clip's pixels of the fill.
        Region clip(RECTL{0, 0, 5, 10});
        BitmapStore c = Make(10, 10, 8);
        ASSERT_TRUE(FillPath(c.view, star, rule, br, 0xF0, &clip));
        auto pa = Picture(a.view), pc = Picture(c.view);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(pc[y][x], x < 5 ? pa[y][x] : '.') << x << "," << y;
    }
}

TEST(RasterFill, EllipseStaysInItsBox)
{
    Path e;
    e.AddEllipse(FxFromInt(1), FxFromInt(1), FxFromInt(10), FxFromInt(6));
    Pen pen;
    BitmapStore bm = Make(12, 8, 8);
    Brush b;
    b.color = 1;
    ASSERT_TRUE(StrokePath(bm.view, e, pen, b, 0xF0, nullptr));
    RECTL ink = InkBounds(bm.view);
    EXPECT_EQ(ink.left, 1);
    EXPECT_EQ(ink.top, 1);
    EXPECT_EQ(ink.right, 11);  // the outline reaches the points at x 10 and y 6
    EXPECT_EQ(ink.bottom, 7);
    // The fill alone takes the samples strictly inside: the extreme points
    // (1, 3.5), (5.5, 1) touch no sample, (10, 3.5) and (5.5, 6) are on the
    // right and bottom edges.
    BitmapStore f = Make(12, 8, 8);
    ASSERT_TRUE(FillPath(f.view, e, FillRule::Alternate, b, 0xF0, nullptr));
    EXPECT_EQ(Picture(f.view), (std::vector<std::string>{"............", "............", "..#######...",
                                                         "..########..", "..########..", "..#######...",
                                                         "............", "............"}));
}

// One pixel per column (or row), the end point left out, halves rounded up
// the screen.
TEST(RasterLine, CosmeticPixels)
{
    const struct {
        PointFx a, b;
        std::vector<std::string> want;
    } rows[] = {
        {P(0, 0), P(4, 2), {"##...", "..##.", "....."}},
        {P(4, 2), P(0, 0), {".#...", "..##.", "....#"}},
        {P(2, 0), P(2, 3), {"..#..", "..#..", "..#.."}},
        {P(0, 0), P(3, 3), {"#....", ".#...", "..#.."}},
        {P(1, 1), P(1, 1), {".....", ".....", "....."}},
        {P(0, 1.5), P(5, 1.5), {".....", "#####", "....."}},  // on the half: the upper row
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.a.x << "," << r.a.y << " to " << r.b.x << "," << r.b.y);
        Path p;
        p.MoveTo(r.a);
        p.LineTo(r.b);
        EXPECT_EQ(Stroke(p, Pen(), 5, 3), r.want);
    }
}

// A closed outline drawn with XOR: every pixel once, corners included.
TEST(RasterLine, ClosedOutlineDrawsEachPixelOnce)
{
    Path p;
    p.AddRect(FxFromInt(0), FxFromInt(0), FxFromInt(4), FxFromInt(3));
    EXPECT_EQ(Stroke(p, Pen(), 6, 5, 0x5A),
              (std::vector<std::string>{"#####.", "#...#.", "#...#.", "#####.", "......"}));
    // A wide XOR stroke that crosses itself is one shape, drawn once.
    Path x;
    x.MoveTo(P(0.5, 3.5));
    x.LineTo(P(7.5, 3.5));
    x.MoveTo(P(3.5, 0.5));
    x.LineTo(P(3.5, 7.5));
    Pen wide;
    wide.cosmetic = false;
    wide.width = 3;
    wide.cap = LineCap::Flat;
    auto pic = Stroke(x, wide, 8, 8, 0x5A);
    EXPECT_EQ(pic[3], ".#######");
    EXPECT_EQ(pic[1], "..###...");
    EXPECT_EQ(pic[0], "........");
}

TEST(RasterLine, CosmeticDashes)
{
    Path p;
    p.MoveTo(P(0, 0));
    p.LineTo(P(9, 0));
    Pen pen;
    pen.dashes = {2, 1};
    EXPECT_EQ(Stroke(p, pen, 10, 1)[0], "##.##.##..");
    pen.dashOffset = 1;
    EXPECT_EQ(Stroke(p, pen, 10, 1)[0], "#.##.##.#.");
    // Pixels off the bitmap still count for the style.
    Path off;
    off.MoveTo(P(-2, 0));
    off.LineTo(P(9, 0));
    pen.dashOffset = 0;
    EXPECT_EQ(Stroke(off, pen, 10, 1)[0], ".##.##.##.");
    // Gaps drawn with their own brush.
    BitmapStore bm = Make(10, 1, 8);
    Brush on, gap;
    on.color = 1;
    gap.color = 2;
    pen.dashOffset = 0;
    ASSERT_TRUE(StrokePath(bm.view, p, pen, on, 0xF0, nullptr, &gap));
    EXPECT_EQ(GetPixelValue(bm.view, 2, 0), 2u);
    EXPECT_EQ(GetPixelValue(bm.view, 3, 0), 1u);
    EXPECT_EQ(GetPixelValue(bm.view, 9, 0), 0u);  // the end point
}

TEST(RasterLine, GeometricWidthsCapsAndDashes)
{
    Path h;
    h.MoveTo(P(0.5, 5));
    h.LineTo(P(8.5, 5));
    Pen pen;
    pen.cosmetic = false;
    pen.width = 3;
    pen.cap = LineCap::Flat;
    BitmapStore bm = Make(12, 10, 8);
    Brush b;
    b.color = 1;
    ASSERT_TRUE(StrokePath(bm.view, h, pen, b, 0xF0, nullptr));
    RECTL ink = InkBounds(bm.view);
    EXPECT_EQ(ink.left, 1);
    EXPECT_EQ(ink.right, 9);
    EXPECT_EQ(ink.top, 4);
    EXPECT_EQ(ink.bottom, 7);
    // Square caps reach out by half the width.
    pen.cap = LineCap::Square;
    BitmapStore sq = Make(12, 10, 8);
    ASSERT_TRUE(StrokePath(sq.view, h, pen, b, 0xF0, nullptr));
    ink = InkBounds(sq.view);
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.right, 10);
    // Dashes in pen units: 2 on, 2 off from x 0.5.
    pen.cap = LineCap::Flat;
    pen.dashes = {2, 2};
    BitmapStore d = Make(12, 10, 8);
    ASSERT_TRUE(StrokePath(d.view, h, pen, b, 0xF0, nullptr));
    EXPECT_EQ(Picture(d.view)[5], ".##..##.....");
    // A transform doubles the width across: 3 pen units become 6 rows.
    Pen t;
    t.cosmetic = false;
    t.width = 3;
    t.cap = LineCap::Flat;
    t.m22 = 2;
    BitmapStore tr = Make(12, 12, 8);
    Path h2;
    h2.MoveTo(P(0.5, 5.5));
    h2.LineTo(P(8.5, 5.5));
    ASSERT_TRUE(StrokePath(tr.view, h2, t, b, 0xF0, nullptr));
    ink = InkBounds(tr.view);
    EXPECT_EQ(ink.bottom - ink.top, 6);
    // Regions of strokes cover the same pixels.
    Region r;
    ASSERT_TRUE(StrokeToRegion(h, pen, r));
    EXPECT_TRUE(r.Contains(1, 5));
    EXPECT_FALSE(r.Contains(3, 5));
}

TEST(RasterPath, BuildingAndFlattening)
{
    Path p;
    p.MoveTo(P(0, 0));
    p.BezierTo(P(0, 10), P(10, 10), P(10, 0));
    p.CloseFigure();
    EXPECT_EQ(p.Types(), (std::vector<uint8_t>{6, 4, 4, 5}));
    Path f = p.Flattened();
    std::vector<std::vector<PointFx>> figs;
    std::vector<bool> closed;
    f.Polylines(figs, closed);
    ASSERT_EQ(figs.size(), 1u);
    EXPECT_TRUE(closed[0]);
    EXPECT_GT(figs[0].size(), 4u);
    // The curve's peak (at t = 1/2: y = 7.5) is kept within a quarter pixel.
    FIX l, t, r, b;
    f.Bounds(l, t, r, b);
    EXPECT_NEAR(b, 120, 4);
    EXPECT_FALSE(p.AddPoint(P(1, 1), 8));
    Path q;
    EXPECT_FALSE(q.AddPoint(P(1, 1), Path::kLineTo));  // no figure to continue
    EXPECT_TRUE(q.AddPoint(P(1, 1), Path::kMoveTo));
    q.Transform(2, 0, 0, 2, 1, 0);
    EXPECT_EQ(q.Points()[0].x, 48);
}

TEST(RasterPath, HugeCoordinatesStayInside)
{
    Path p = Polygon({PointFx{INT32_MIN, INT32_MIN}, PointFx{INT32_MAX, INT32_MIN}, PointFx{INT32_MAX, INT32_MAX}});
    BitmapStore bm = Make(4, 4, 8);
    Brush b;
    b.color = 1;
    EXPECT_TRUE(FillPath(bm.view, p, FillRule::Winding, b, 0xF0, nullptr));
    EXPECT_TRUE(StrokePath(bm.view, p, Pen(), b, 0xF0, nullptr));
    Pen wide;
    wide.cosmetic = false;
    wide.width = 5;
    EXPECT_TRUE(StrokePath(bm.view, p, wide, b, 0xF0, nullptr));
}

namespace {

struct WidenCase {
    const char *name;
    Path path;
    Pen pen;
};

Pen Geometric(double width, LineCap cap, LineJoin join, std::vector<double> dashes = {})
{
    Pen p;
    p.cosmetic = false;
    p.width = width;
    p.cap = cap;
    p.join = join;
    p.dashes = std::move(dashes);
    return p;
}

Path Open(std::initializer_list<PointFx> pts)
{
    Path p;
    bool first = true;
    for (PointFx q : pts) {
        if (first)
            p.MoveTo(q);
        else
            p.LineTo(q);
        first = false;
    }
    return p;
}

}  // namespace

// The widened outline, filled by the winding rule, covers what the stroke
// itself lights: pixels differ only along the edges (rounding, and where
// the stroker lights a few pixels past the crossing of a sharp turn's inner
// edges), never inside or far outside, and few of them.
TEST(RasterWiden, OutlineFillsWhatTheStrokeCovers)
{
    Path ellipse;
    ellipse.AddEllipse(P(8, 10).x, P(8, 10).y, P(56, 50).x, P(56, 50).y);
    Path two = Polygon({P(6, 6), P(40, 6), P(40, 40), P(6, 40)});
    two.Append(Polygon({P(58, 58), P(58, 24), P(24, 24), P(24, 58)}));  // the other way round, overlapping
    Path curve;
    curve.MoveTo(P(6, 50));
    curve.BezierTo(P(20, -10), P(40, 80), P(58, 10));
    Pen turned = Geometric(4, LineCap::Round, LineJoin::Round);
    turned.m11 = 0.8;
    turned.m12 = 0.6;
    turned.m21 = -1.2;
    turned.m22 = 1.6;
    const WidenCase cases[] = {
        {"segment, flat", Open({P(8, 30), P(56, 34)}), Geometric(9, LineCap::Flat, LineJoin::Round)},
        {"segment, square", Open({P(10, 12), P(50, 47.3)}), Geometric(7, LineCap::Square, LineJoin::Round)},
        {"zigzag, miter", Open({P(6, 50), P(20, 10), P(34, 50), P(48, 12), P(58, 40)}),
         Geometric(6, LineCap::Flat, LineJoin::Miter)},
        {"zigzag, bevel", Open({P(6, 50), P(20, 10), P(34, 50), P(48, 12)}), Geometric(8, LineCap::Round, LineJoin::Bevel)},
        {"sharp turn, round", Open({P(6, 20), P(58, 24), P(8, 30)}), Geometric(10, LineCap::Round, LineJoin::Round)},
        {"short segments, wide pen", Open({P(20, 20), P(22, 21), P(21, 23), P(40, 40)}),
         Geometric(16, LineCap::Round, LineJoin::Miter)},
        {"ellipse", ellipse, Geometric(6, LineCap::Round, LineJoin::Round)},
        {"two rings both ways", two, Geometric(5, LineCap::Flat, LineJoin::Miter)},
        {"curve", curve, Geometric(5, LineCap::Square, LineJoin::Round)},
        {"dashes", Open({P(4, 30), P(60, 30), P(60, 50)}), Geometric(4, LineCap::Flat, LineJoin::Miter, {6, 3, 0, 3})},
        {"dotted ring", two, Geometric(3, LineCap::Round, LineJoin::Round, {0, 5})},
        {"pen transform", Open({P(10, 10), P(50, 20), P(30, 50)}), turned},
        {"a point", Open({P(30, 30), P(30, 30)}), Geometric(10, LineCap::Round, LineJoin::Round)},
    };
    for (const WidenCase &c : cases) {
        SCOPED_TRACE(c.name);
        Path wide;
        ASSERT_TRUE(WidenPath(c.path, c.pen, wide));
        ASSERT_FALSE(wide.Empty());
        BitmapStore want = Make(64, 64, 8), got = Make(64, 64, 8);
        Brush b;
        b.color = 1;
        ASSERT_TRUE(StrokePath(want.view, c.path, c.pen, b, 0xF0, nullptr));
        ASSERT_TRUE(FillPath(got.view, wide, FillRule::Winding, b, 0xF0, nullptr));
        int lit = 0, differ = 0, stray = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint32_t w = GetPixelValue(want.view, x, y), g = GetPixelValue(got.view, x, y);
                lit += w != 0;
                if (w != g) {
                    ++differ;
                    // A pixel that differs lies within three of the stroke's edge.
                    bool edge = false;
                    for (int dy = -3; dy <= 3; ++dy)
                        for (int dx = -3; dx <= 3; ++dx) {
                            int nx = x + dx, ny = y + dy;
                            if (nx >= 0 && ny >= 0 && nx < 64 && ny < 64 && GetPixelValue(want.view, nx, ny) != w)
                                edge = true;
                        }
                    stray += !edge;
                }
            }
        EXPECT_GT(lit, 0);
        EXPECT_EQ(stray, 0) << "pixels away from the stroke's edge differ";
        EXPECT_LE(differ * 20, lit) << differ << " of " << lit;
    }
}

TEST(RasterWiden, RefusesWhatHasNoOutline)
{
    Path line = Open({P(1, 1), P(9, 9)});
    Path out;
    EXPECT_FALSE(WidenPath(line, Pen(), out));  // cosmetic
    Pen flat = Geometric(4, LineCap::Round, LineJoin::Round);
    flat.m22 = 0;
    flat.m21 = 0;
    EXPECT_FALSE(WidenPath(line, flat, out));  // a transform of no area
    Pen none = Geometric(0, LineCap::Round, LineJoin::Round);
    EXPECT_FALSE(WidenPath(line, none, out));
    // Far coordinates stay within 28.4.
    Path far = Polygon({PointFx{INT32_MIN, INT32_MIN}, PointFx{INT32_MAX, INT32_MIN}, PointFx{INT32_MAX, INT32_MAX}});
    ASSERT_TRUE(WidenPath(far, Geometric(100, LineCap::Square, LineJoin::Miter), out));
    FIX l, t, r, b;
    out.Bounds(l, t, r, b);
    EXPECT_GE(l, INT32_MIN / 2);
    EXPECT_LE(r, INT32_MAX / 2);
}

// A wide line longer than an image surface can be is outlined in pieces:
// whole, and within a window when one is given.
TEST(RasterWiden, LongWideLineAsARegion)
{
    Path line;
    line.MoveTo(P(-20000, 30));
    line.LineTo(P(20000, 30));
    Pen pen;
    pen.cosmetic = false;
    pen.width = 6;
    pen.cap = LineCap::Flat;
    Region whole;
    ASSERT_TRUE(StrokeToRegion(line, pen, whole));
    RECTL b = whole.Bounds();
    EXPECT_EQ(b.left, -20000);
    EXPECT_EQ(b.right, 20000);
    EXPECT_EQ(b.bottom - b.top, 6);
    EXPECT_TRUE(whole.Contains(8192, 30));   // across the pieces' seams
    EXPECT_TRUE(whole.Contains(-8193, 30));
    RECTL page = {0, 0, 5000, 7000};
    Region part;
    ASSERT_TRUE(StrokeToRegion(line, pen, part, &page));
    b = part.Bounds();
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, 5000);
    EXPECT_EQ(part.RectCount(), 1u);
}
