// Coordinates beyond the device's 16-bit range: a segment is cut where it
// crosses the range's edge and keeps its direction; the part outside runs
// along the edge. Read back by the checker.
#include "xltest.h"
#include "pdplat/testapi_ddi.h"

#include <cmath>
#include <random>

namespace {

// The elements the checker built, without NewPath and clip marks.
std::vector<xlcheck::PathElem> Geometry(const xlcheck::Result &r)
{
    std::vector<xlcheck::PathElem> v;
    for (const auto &e : r.path)
        if (e.kind != xlcheck::PathElem::NewPath && e.kind != xlcheck::PathElem::Clip)
            v.push_back(e);
    return v;
}

std::string Describe(const std::vector<xlcheck::PathElem> &v)
{
    std::string s;
    for (const auto &e : v) {
        s += e.kind == xlcheck::PathElem::Move ? "M" : e.kind == xlcheck::PathElem::Line ? "L"
             : e.kind == xlcheck::PathElem::Close ? "Z" : "?";
        for (size_t k = 0; k + 1 < e.pts.size(); k += 2)
            s += "(" + std::to_string(e.pts[k]) + "," + std::to_string(e.pts[k + 1]) + ")";
        s += " ";
    }
    if (!s.empty())
        s.pop_back();
    return s;
}

}  // namespace

TEST_F(XlTest, SegmentsLeavingTheRangeKeepTheirDirection)
{
    struct Row {
        const char *what;
        bool watermark;
        std::vector<POINTFIX> pts;
        bool close;
        const char *expected;
    };
    const Row rows[] = {
        // (0,0)-(40000,10) leaves at x = 32767, y = 10 x 32767.9375 / 40000.
        {"out on the right", false, {Fx(0, 0), Fx(40000, 10)}, false, "M(0,0) L(32767,8)"},
        // Out and back: along the edge between the two crossings.
        {"out and back", false, {Fx(0, 0), Fx(40000, 0), Fx(0, 100)}, false,
         "M(0,0) L(32767,0) L(32767,18) L(0,100)"},
        // A start beyond the range: the figure starts where it enters.
        {"starts outside", false, {Fx(-40000, 0), Fx(0, 100)}, false, "M(-32768,18) L(0,100)"},
        {"wholly outside", false, {Fx(-40000, 0), Fx(-50000, 100)}, false, ""},
        // The watermark's range ends at -32,767.
        {"watermark", true, {Fx(0, 0), Fx(-40000, 0)}, false, "M(0,0) L(-32767,0)"},
        // A closed triangle with a corner far to the left: its closing side
        // is cut too, and the figure is still closed (device units are the
        // FIX values shifted right, so -672.3 is -673).
        {"closed", false, {Fx(-100000, 0), Fx(0, -1000), Fx(0, 1000)}, true,
         "M(-32768,-673) L(0,-1000) L(0,1000) L(-32768,672) Z"},
        // A rectangle around the whole range is the range.
        {"around the range", false,
         {Fx(-100000, -100000), Fx(100000, -100000), Fx(100000, 100000), Fx(-100000, 100000)}, true,
         "M(32767,-32768) L(32767,32767) L(-32768,32767) L(-32768,-32768) Z"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        pe->bWatermarkDraw = r.watermark;
        PathHolder p;
        p.Add(PD_BEGINSUBPATH | PD_ENDSUBPATH | (r.close ? PD_CLOSEFIGURE : 0), r.pts);
        ASSERT_TRUE(WritePathObj(pe, p.ppo, FALSE));
        xlcheck::Result res = TakeChecked();
        ASSERT_TRUE(res.errors.empty()) << Joined(res.errors) << res.listing;
        EXPECT_EQ(Describe(Geometry(res)), r.expected) << res.listing;
    }
}

// A curve whose control points leave the range goes out as lines, each
// point within the range and, where the curve stays in it, on the curve.
TEST_F(XlTest, CurvesLeavingTheRangeBecomeLinesOnTheCurve)
{
    const POINTFIX b[4] = {Fx(100, 100), Fx(100, 50000), Fx(20000, 50000), Fx(20000, 100)};
    PathHolder p;
    p.Add(PD_BEGINSUBPATH, {b[0]});
    p.Add(PD_BEZIERS | PD_ENDSUBPATH, {b[1], b[2], b[3]});
    ASSERT_TRUE(WritePathObj(pe, p.ppo, FALSE));
    xlcheck::Result r = TakeChecked();
    ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
    std::vector<xlcheck::PathElem> g = Geometry(r);
    ASSERT_GT(g.size(), 10u);
    EXPECT_EQ(g.front().pts, (std::vector<int64_t>{100, 100}));
    EXPECT_EQ(g.back().pts, (std::vector<int64_t>{20000, 100}));
    auto curve = [&](double t, int axis) {
        double u = 1 - t;
        auto c = [&](int i) { return axis ? b[i].y / 16.0 : b[i].x / 16.0; };
        return u * u * u * c(0) + 3 * u * u * t * c(1) + 3 * u * t * t * c(2) + t * t * t * c(3);
    };
    int onEdge = 0;
    for (const auto &e : g) {
        ASSERT_NE(e.kind, xlcheck::PathElem::Curve);
        int64_t x = e.pts[0], y = e.pts[1];
        ASSERT_LE(y, 32767);
        if (y == 32767) {
            ++onEdge;
            continue;
        }
        // The nearest point of the curve: coarse steps, then fine ones around
        // the nearest step.
        auto dist = [&](double t) { return std::hypot(curve(t, 0) - x, curve(t, 1) - y); };
        double best = 1e18, bestT = 0;
        for (int i = 0; i <= 20000; ++i) {
            double t = i / 20000.0, d = dist(t);
            if (d < best)
                best = d, bestT = t;
        }
        for (int i = -2000; i <= 2000; ++i)
            best = std::min(best, dist(std::min(1.0, std::max(0.0, bestT + i / 2000.0 / 20000.0))));
        EXPECT_LT(best, 1.5) << x << "," << y;
    }
    EXPECT_GE(onEdge, 2);   // where it left the range and where it came back
}

// Random polylines reaching far beyond the range: every point written lies
// in the range; every segment written lies on a segment of the path or on
// the range's edge; every vertex inside the range is written.
TEST_F(XlTest, RandomPolylinesBeyondTheRange)
{
    const double lo = -32768, hi = 32767;
    std::mt19937 rng(77);
    for (int iter = 0; iter < 200; ++iter) {
        SCOPED_TRACE(iter);
        std::vector<POINTFIX> pts;
        int n = 2 + (int)(rng() % 8);
        for (int i = 0; i < n; ++i)
            pts.push_back(POINTFIX{(FIX)((LONG)(rng() % 180001) - 90000) * 16,
                                   (FIX)((LONG)(rng() % 180001) - 90000) * 16});
        bool close = iter % 2;
        PathHolder p;
        p.Add(PD_BEGINSUBPATH | PD_ENDSUBPATH | (close ? PD_CLOSEFIGURE : 0), pts);
        ASSERT_TRUE(WritePathObj(pe, p.ppo, FALSE));
        xlcheck::Result r = TakeChecked();
        ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
        std::vector<xlcheck::PathElem> g = Geometry(r);
        std::vector<std::pair<double, double>> out;
        for (const auto &e : g)
            if (e.kind != xlcheck::PathElem::Close)
                out.push_back({(double)e.pts[0], (double)e.pts[1]});
        for (const auto &q : out) {
            ASSERT_GE(q.first, lo);
            ASSERT_LE(q.first, hi);
            ASSERT_GE(q.second, lo);
            ASSERT_LE(q.second, hi);
        }
        // The path's segments in device units (the closing one too).
        std::vector<std::pair<double, double>> src;
        for (const POINTFIX &q : pts)
            src.push_back({q.x / 16.0, q.y / 16.0});
        size_t segs = close ? src.size() : src.size() - 1;
        auto onSource = [&](std::pair<double, double> a, std::pair<double, double> b) {
            for (size_t k = 0; k < segs; ++k) {
                auto s0 = src[k], s1 = src[(k + 1) % src.size()];
                double dx = s1.first - s0.first, dy = s1.second - s0.second, len = std::hypot(dx, dy);
                if (len == 0)
                    continue;
                auto dist = [&](std::pair<double, double> q) {
                    return std::fabs((q.first - s0.first) * dy - (q.second - s0.second) * dx) / len;
                };
                auto along = [&](std::pair<double, double> q) {
                    return ((q.first - s0.first) * dx + (q.second - s0.second) * dy) / (len * len);
                };
                double e = 1.5 / len;
                if (dist(a) < 1.5 && dist(b) < 1.5 && along(a) > -e && along(a) < 1 + e && along(b) > -e &&
                    along(b) < 1 + e)
                    return true;
            }
            return false;
        };
        auto onEdge = [&](std::pair<double, double> a, std::pair<double, double> b) {
            return (a.first == b.first && (a.first == lo || a.first == hi)) ||
                   (a.second == b.second && (a.second == lo || a.second == hi));
        };
        size_t nseg = out.size() < 2 ? 0 : (close ? out.size() : out.size() - 1);
        for (size_t k = 0; k < nseg; ++k) {
            auto a = out[k], b = out[(k + 1) % out.size()];
            EXPECT_TRUE(onSource(a, b) || onEdge(a, b))
                << "(" << a.first << "," << a.second << ")-(" << b.first << "," << b.second << ")";
        }
        for (const auto &v : src) {
            if (v.first < lo || v.first > hi || v.second < lo || v.second > hi)
                continue;
            bool found = false;
            for (const auto &q : out)
                found = found || (q.first == std::floor(v.first) && q.second == std::floor(v.second));
            EXPECT_TRUE(found) << v.first << "," << v.second;
        }
        if (close && !out.empty()) {
            EXPECT_EQ(g.back().kind, xlcheck::PathElem::Close);
        }
    }
}
