// Paths in 28.4 fixed point: building, flattening, scan conversion, fills.
#include "raster/rasterint.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace raster {

using namespace detail;

namespace {

// Halves go toward positive infinity: 2.5 becomes 3 and -2.5 becomes -2. The clamp comes before
// the cast because converting a double beyond the integer's range is undefined in C++.
FIX RoundFx(double v)
{
    double r = std::floor(v + 0.5);
    if (r > (double)INT32_MAX)
        return INT32_MAX;
    if (r < (double)INT32_MIN)
        return INT32_MIN;
    return (FIX)r;
}

struct DPoint {
    double x, y;
};

// Distance of p from the line through a and b (from a when they coincide).
double ChordDistance(DPoint p, DPoint a, DPoint b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double len = std::sqrt(dx * dx + dy * dy);
    // A figure such as a loop can begin and end at one point; dividing by that zero length would
    // give no usable distance.
    if (len < 1e-9)
        return std::sqrt((p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y));
    return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

// Appends the Bézier from p0 (not added) through c1, c2 to p3 as lines whose
// distance from the curve stays within tol (28.4 units).
void FlattenBezier(DPoint p0, DPoint c1, DPoint c2, DPoint p3, double tol, int depth, std::vector<PointFx> &out)
{
    // A Bézier lies inside the hull of its four points, so once both control points are within tol
    // of the chord's line the curve is too. The depth limit bounds one curve to 2^16 lines.
    if (depth >= 16 || (ChordDistance(c1, p0, p3) <= tol && ChordDistance(c2, p0, p3) <= tol)) {
        out.push_back(PointFx{RoundFx(p3.x), RoundFx(p3.y)});
        return;
    }
    // De Casteljau's halving: the repeated midpoints give the control points of both halves, and m
    // is the point of the curve at its middle parameter.
    DPoint a{(p0.x + c1.x) / 2, (p0.y + c1.y) / 2};
    DPoint b{(c1.x + c2.x) / 2, (c1.y + c2.y) / 2};
    DPoint c{(c2.x + p3.x) / 2, (c2.y + p3.y) / 2};
    DPoint ab{(a.x + b.x) / 2, (a.y + b.y) / 2};
    DPoint bc{(b.x + c.x) / 2, (b.y + c.y) / 2};
    DPoint m{(ab.x + bc.x) / 2, (ab.y + bc.y) / 2};
    // The first half must be written before the second so that the points come out in drawing
    // order. Each call adds only its end point, so m appears once, from the first call.
    FlattenBezier(p0, a, ab, m, tol, depth + 1, out);
    FlattenBezier(m, bc, c, p3, tol, depth + 1, out);
}

DPoint D(PointFx p)
{
    return DPoint{(double)p.x, (double)p.y};
}

}  // namespace

// ---- building ----------------------------------------------------------------------

void Path::MoveTo(PointFx p)
{
    figureStart_ = pts_.size();
    pts_.push_back(p);
    types_.push_back(kMoveTo);
    open_ = true;
}

void Path::LineTo(PointFx p)
{
    if (!open_)
        MoveTo(p);
    pts_.push_back(p);
    types_.push_back(kLineTo);
}

// With no open figure the first control point also becomes the start point. The three points are
// always stored together, which Flattened relies on to recognise a curve.
void Path::BezierTo(PointFx c1, PointFx c2, PointFx end)
{
    if (!open_)
        MoveTo(c1);
    for (PointFx p : {c1, c2, end}) {
        pts_.push_back(p);
        types_.push_back(kBezierTo);
    }
}

// Closing adds no point: the flag goes on the last point's type, and the line back to the start is
// implied. A second call does nothing, because open_ is already false.
void Path::CloseFigure()
{
    if (open_ && !types_.empty()) {
        types_.back() |= kClose;
        open_ = false;
    }
}

void Path::AddPolygon(const PointFx *pts, size_t n)
{
    if (!n)
        return;
    MoveTo(pts[0]);
    for (size_t i = 1; i < n; ++i)
        LineTo(pts[i]);
    CloseFigure();
}

void Path::AddRect(FIX left, FIX top, FIX right, FIX bottom)
{
    PointFx p[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    AddPolygon(p, 4);
}

void Path::AddEllipse(FIX left, FIX top, FIX right, FIX bottom)
{
    // Four quarter arcs, each a Bézier whose control points lie kappa of the
    // radius from the arc's ends along the tangents.
    const double k = 0.5522847498307936;
    // Widening to double before adding keeps the sum of two large coordinates from overflowing.
    // For the box 0, 0, 160, 160 the centre and radii are 80, so the first control point is (160,
    // 80 - 44.18), rounded to (160, 36).
    double cx = ((double)left + right) / 2, cy = ((double)top + bottom) / 2;
    double rx = ((double)right - left) / 2, ry = ((double)bottom - top) / 2;
    auto P = [&](double x, double y) { return PointFx{RoundFx(x), RoundFx(y)}; };
    MoveTo(P(cx + rx, cy));
    BezierTo(P(cx + rx, cy - k * ry), P(cx + k * rx, cy - ry), P(cx, cy - ry));
    BezierTo(P(cx - k * rx, cy - ry), P(cx - rx, cy - k * ry), P(cx - rx, cy));
    BezierTo(P(cx - rx, cy + k * ry), P(cx - k * rx, cy + ry), P(cx, cy + ry));
    BezierTo(P(cx + k * rx, cy + ry), P(cx + rx, cy + k * ry), P(cx + rx, cy));
    CloseFigure();
}

// Going through AddPoint keeps open_ in step with the copied types, so a last figure left open in
// o can be continued here. Its refusals can be ignored: the building methods start every stored
// figure with a kMoveTo.
void Path::Append(const Path &o)
{
    for (size_t i = 0; i < o.pts_.size(); ++i)
        AddPoint(o.pts_[i], o.types_[i]);
}

void Path::Clear()
{
    pts_.clear();
    types_.clear();
    figureStart_ = 0;
    open_ = false;
}

// Unlike LineTo and BezierTo, a line or curve point without an open figure is refused, not turned
// into a figure start. The close flag is stripped first and applied through CloseFigure, so open_
// changes with it.
bool Path::AddPoint(PointFx p, uint8_t type)
{
    uint8_t kind = type & (uint8_t)~kClose;
    switch (kind) {
    case kMoveTo:
        MoveTo(p);
        break;
    case kLineTo:
    case kBezierTo:
        if (!open_)
            return false;
        pts_.push_back(p);
        types_.push_back(kind);
        break;
    default:
        return false;
    }
    if (type & kClose)
        CloseFigure();
    return true;
}

// The first point seeds all four values; otherwise the initial zeros would stretch the box to the
// origin. Control points count as well, so the box of an unflattened curve can be larger than the
// curve.
void Path::Bounds(FIX &l, FIX &t, FIX &r, FIX &b) const
{
    l = t = r = b = 0;
    for (size_t i = 0; i < pts_.size(); ++i) {
        const PointFx &p = pts_[i];
        if (i == 0) {
            l = r = p.x;
            t = b = p.y;
            continue;
        }
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
    }
}

void Path::Transform(double m11, double m12, double m21, double m22, double dx, double dy)
{
    for (PointFx &p : pts_) {
        double x = p.x, y = p.y;
        // Only the offsets are multiplied by 16, since they come in pixels while the points are
        // already in 28.4 units.
        p.x = RoundFx(m11 * x + m21 * y + dx * 16);
        p.y = RoundFx(m12 * x + m22 * y + dy * 16);
    }
}

Path Path::Flattened() const
{
    Path out;
    std::vector<PointFx> tmp;
    for (size_t i = 0; i < pts_.size(); ++i) {
        uint8_t kind = types_[i] & (uint8_t)~kClose;
        if (kind == kMoveTo) {
            out.MoveTo(pts_[i]);
        } else if (kind == kLineTo) {
            out.LineTo(pts_[i]);
        } else if (i + 2 < pts_.size() && (types_[i + 1] & ~kClose) == kBezierTo &&
                   (types_[i + 2] & ~kClose) == kBezierTo && i > 0) {
            tmp.clear();
            // The curve starts at the point stored before it, which is why i must be above 0. The
            // tolerance of 4.0 is in 28.4 units: 4/16 of a pixel.
            FlattenBezier(D(pts_[i - 1]), D(pts_[i]), D(pts_[i + 1]), D(pts_[i + 2]), 4.0, 0, tmp);
            for (const PointFx &p : tmp)
                out.LineTo(p);
            // Moves on to the curve's end point before the close test below, because that is the
            // point that carries the flag.
            i += 2;
        } else {
            out.LineTo(pts_[i]);  // an incomplete curve: straight to its points
        }
        if (types_[i] & kClose)
            out.CloseFigure();
    }
    return out;
}

void Path::Polylines(std::vector<std::vector<PointFx>> &figs, std::vector<bool> &closed) const
{
    figs.clear();
    closed.clear();
    for (size_t i = 0; i < pts_.size(); ++i) {
        if ((types_[i] & ~kClose) == kMoveTo || figs.empty()) {
            figs.emplace_back();
            closed.push_back(false);
        }
        figs.back().push_back(pts_[i]);
        if (types_[i] & kClose)
            closed.back() = true;
    }
}

// ---- scan conversion -------------------------------------------------------------

namespace detail {

namespace {

// The ends are ordered by y, so dir is what remains of the drawing direction for the winding rule.
// The 64-bit fields let differences of 32-bit coordinates be taken without overflow.
struct Edge {
    int64_t xTop, yTop, xBot, yBot;  // 28.4, yTop < yBot
    int dir;                          // +1 downward in the figure, -1 upward
    int32_t rowFirst, rowEnd;         // rows it crosses: [rowFirst, rowEnd)
};

// Crossing pixel: the first column x with 16x at or right of the edge on the
// sample line Y = 16 * row.
int64_t CrossColumn(const Edge &e, int32_t row)
{
    // The products can pass 64 bits when coordinates are near their limits, hence the 128-bit
    // arithmetic.
    __int128 dy = e.yBot - e.yTop;
    __int128 num = (__int128)e.xTop * dy + ((__int128)row * 16 - e.yTop) * (e.xBot - e.xTop);
    __int128 den = dy * 16;
    __int128 q = num / den;
    // Division truncates toward zero, which already rounds negative values up; only positive ones
    // need the step. An edge from (0, 0) to (32, 64) at row 1 gives 512 / 1024, so column 1: the
    // edge is at x = 8 and the first sample right of it is 16.
    if (num % den != 0 && num > 0)
        ++q;
    if (q > INT32_MAX)
        return INT32_MAX;
    if (q < INT32_MIN)
        return INT32_MIN;
    return (int64_t)q;
}

}  // namespace

void ScanPolygons(const std::vector<std::vector<PointFx>> &polys, FillRule rule, int32_t yMin, int32_t yMax,
                  SpanSink &sink)
{
    std::vector<Edge> edges;
    for (const auto &poly : polys) {
        size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            // The modulo joins the last point to the first, so open figures are filled as if
            // closed.
            PointFx a = poly[i], b = poly[(i + 1) % n];
            if (a.y == b.y)
                continue;
            Edge e;
            e.dir = a.y < b.y ? 1 : -1;
            if (a.y > b.y)
                std::swap(a, b);
            e.xTop = a.x;
            e.yTop = a.y;
            e.xBot = b.x;
            e.yBot = b.y;
            // Rows whose sample line 16 * row satisfies yTop <= 16 row < yBot.
            int64_t f = CeilDiv(e.yTop, 16), l = CeilDiv(e.yBot, 16);
            f = std::max<int64_t>(f, yMin);
            l = std::min<int64_t>(l, yMax);
            // Drops edges that pass between two sample lines or lie outside the wanted rows. An
            // edge from y = 8 to 40 keeps rows 1 and 2, with samples at 16 and 32.
            if (f >= l)
                continue;
            e.rowFirst = (int32_t)f;
            e.rowEnd = (int32_t)l;
            edges.push_back(e);
        }
    }
    if (edges.empty())
        return;
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.rowFirst < b.rowFirst; });

    // These pointers refer into edges, which must not grow or be reordered from here on.
    std::vector<const Edge *> active;
    std::vector<std::pair<int64_t, int>> cross;
    size_t next = 0;
    int32_t row = edges[0].rowFirst;
    while (row < yMax) {
        while (next < edges.size() && edges[next].rowFirst <= row)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge *e) { return e->rowEnd <= row; }),
                     active.end());
        if (active.empty()) {
            if (next >= edges.size())
                break;
            // Jumps over empty rows between separate figures instead of stepping through them.
            row = edges[next].rowFirst;
            continue;
        }
        cross.clear();
        for (const Edge *e : active)
            cross.emplace_back(CrossColumn(*e, row), e->dir);
        std::sort(cross.begin(), cross.end());
        int wind = 0;
        int64_t spanStart = 0;
        bool in = false;
        // A finished run is held back until the next one is known not to touch it. Alternate
        // crossings at 2, 5, 5, 9 form the runs [2, 5) and [5, 9), and the sink gets the single
        // run [2, 9).
        int64_t lastEnd = INT64_MIN, pendStart = 0;
        bool pend = false;
        for (const auto &c : cross) {
            wind += rule == FillRule::Winding ? c.second : 1;
            bool nowIn = rule == FillRule::Winding ? wind != 0 : (wind & 1) != 0;
            if (nowIn && !in) {
                spanStart = c.first;
            } else if (!nowIn && in && c.first > spanStart) {
                // Runs that touch are handed out as one.
                if (pend && spanStart <= lastEnd) {
                    lastEnd = std::max(lastEnd, c.first);
                } else {
                    if (pend)
                        sink.Span(row, (int32_t)pendStart, (int32_t)lastEnd);
                    pendStart = spanStart;
                    lastEnd = c.first;
                    pend = true;
                }
            }
            in = nowIn;
        }
        if (pend)
            sink.Span(row, (int32_t)pendStart, (int32_t)lastEnd);
        ++row;
    }
}

}  // namespace detail

// ---- fills ------------------------------------------------------------------------------

namespace {

// Rows a path can touch within the given rows.
bool PathRows(const Path &flat, int32_t top, int32_t bottom, int32_t &y0, int32_t &y1)
{
    // Both limits round up, matching the edges' row rule. A path with no height gives equal limits
    // and so has no rows.
    FIX l, t, r, b;
    flat.Bounds(l, t, r, b);
    int64_t a = std::max<int64_t>(CeilDiv(t, 16), top);
    int64_t z = std::min<int64_t>(CeilDiv(b, 16), bottom);
    if (a >= z)
        return false;
    y0 = (int32_t)a;
    y1 = (int32_t)z;
    return true;
}

}  // namespace

bool FillPath(const Bitmap &dst, const Path &path, FillRule rule, const Brush &brush, uint32_t rop3,
              const Region *clip)
{
    rop3 &= 0xFF;
    if (!dst.Valid() || Rop3UsesSource(rop3))
        return false;
    if (!brush.solid && (!brush.pattern || !brush.pattern->Valid()))
        return false;
    Path flat = path.Flattened();
    RECTL lim = dst.Bounds();
    if (clip)
        lim = RectIntersect(lim, clip->Bounds());
    int32_t y0, y1;
    // Nothing to light counts as success; false is kept for arguments that cannot be used.
    if (RectEmpty(lim) || !PathRows(flat, lim.top, lim.bottom, y0, y1))
        return true;
    std::vector<std::vector<PointFx>> figs;
    std::vector<bool> closed;
    flat.Polylines(figs, closed);

    struct Sink : SpanSink {
        Compositor comp;
        const Region *clip;
        RECTL bounds;
        Sink(const Bitmap &d, const Brush &b, uint32_t r, const Region *c) : comp(d, &b, r), clip(c), bounds(d.Bounds()) {}
        void Span(int32_t y, int32_t x0, int32_t x1) override
        {
            // Only the rows were limited beforehand, so columns are cut to the clip and the bitmap
            // here. The compositor takes a start and a count, hence b - a.
            ForEachClipSpan(clip, bounds, y, x0, x1, [&](int32_t a, int32_t b) { comp.Span(y, a, b - a); });
        }
    } sink(dst, brush, rop3, clip);
    ScanPolygons(figs, rule, y0, y1, sink);
    return true;
}

bool PathToRegion(const Path &path, FillRule rule, Region &out)
{
    Path flat = path.Flattened();
    out.Clear();
    int32_t y0, y1;
    // The limits of about 2^30 rows lie far outside what 28.4 coordinates reach, 2^27 rows either
    // way, so they cut nothing.
    if (!PathRows(flat, INT32_MIN / 2, INT32_MAX / 2, y0, y1))
        return true;
    std::vector<std::vector<PointFx>> figs;
    std::vector<bool> closed;
    flat.Polylines(figs, closed);

    // Rows with the same runs as the row above extend its band.
    struct Sink : SpanSink {
        // Depends on ScanPolygons handing out rows downward and runs left to right. cur gathers
        // the row being received, while prev holds the runs of the band from bandTop to
        // bandBottom. Rows 3 and 4 both with the run [2, 9) end as one rectangle {2, 3, 9, 5}.
        std::vector<RECTL> rects;
        std::vector<std::pair<int32_t, int32_t>> cur, prev;
        int32_t curRow = INT32_MIN, bandTop = 0, bandBottom = 0;
        void FlushRow()
        {
            if (curRow == INT32_MIN)
                return;
            // Equal runs are not enough: the row must also directly follow the band, or a gap
            // between two figures would be filled.
            if (!prev.empty() && cur == prev && curRow == bandBottom) {
                bandBottom = curRow + 1;
            } else {
                Emit();
                prev = cur;
                bandTop = curRow;
                bandBottom = curRow + 1;
            }
            cur.clear();
        }
        void Emit()
        {
            for (const auto &s : prev)
                rects.push_back(RECTL{s.first, bandTop, s.second, bandBottom});
        }
        void Span(int32_t y, int32_t x0, int32_t x1) override
        {
            if (y != curRow) {
                FlushRow();
                curRow = y;
            }
            cur.emplace_back(x0, x1);
        }
    } sink;
    ScanPolygons(figs, rule, y0, y1, sink);
    // A row is flushed only when the next one starts, so the last row is still in cur and its band
    // not yet written. Both calls are needed, in this order.
    sink.FlushRow();
    sink.Emit();
    if (sink.rects.empty())
        return true;
    Region r(sink.rects.data(), sink.rects.size());
    if (r.IsEmpty())
        return false;  // the rectangles were there: memory ran out
    out = std::move(r);
    return true;
}

}  // namespace raster
