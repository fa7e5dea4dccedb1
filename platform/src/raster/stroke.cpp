// Strokes: cosmetic one-pixel lines stepped here, geometric lines (widths,
// caps, joins, dashes) outlined by cairo into an aliased coverage mask.
#include "raster/rasterint.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace raster {

using namespace detail;

namespace {

// Nearest integer to v / 16, halves toward the smaller value.
int64_t RoundHalfDown16(int64_t v)
{
    return CeilDiv(v - 8, 16);
}

// Steps the style of a cosmetic pen one pixel at a time.
class Styler {
public:
    explicit Styler(const Pen &pen)
    {
        for (double d : pen.dashes)
            lens_.push_back(std::max<int64_t>(1, (int64_t)std::llround(d)));
        total_ = 0;
        for (int64_t l : lens_)
            total_ += l;
        if (lens_.size() % 2)  // an odd list repeats once more with on and off swapped
            total_ *= 2;
        start_ = total_ ? ((int64_t)std::llround(pen.dashOffset) % total_ + total_) % total_ : 0;
        Reset();
    }
    void Reset() { pos_ = start_; }
    void Skip(int64_t n)
    {
        if (total_)
            pos_ = (pos_ + n % total_) % total_;
    }
    bool Styled() const { return total_ > 0; }
    // Whether the current pixel is drawn (an "on" dash); then moves on.
    bool Next()
    {
        if (!total_)
            return true;
        int64_t p = pos_;
        pos_ = (pos_ + 1) % total_;
        size_t n = lens_.size();
        for (size_t i = 0;; i = (i + 1) % (2 * n)) {
            int64_t l = lens_[i % n];
            if (p < l)
                return (i % 2) == 0;
            p -= l;
        }
    }

private:
    std::vector<int64_t> lens_;
    int64_t total_ = 0, start_ = 0, pos_ = 0;
};

// Calls f(row, x0, x1, on) for each run of pixels of a cosmetic stroke, one
// segment after the other (the last pixel of each segment left out).  Only
// pixels whose major coordinate lies within limit are stepped through.
template <class F> void CosmeticRuns(const Path &path, const Pen &pen, const RECTL &limit, F f)
{
    Path flat = path.Flattened();
    std::vector<std::vector<PointFx>> figs;
    std::vector<bool> closed;
    flat.Polylines(figs, closed);
    Styler style(pen);
    for (size_t fi = 0; fi < figs.size(); ++fi) {
        const auto &fig = figs[fi];
        style.Reset();
        size_t segs = fig.size() < 2 ? 0 : fig.size() - 1;
        if (closed[fi] && fig.size() >= 2)
            ++segs;
        for (size_t si = 0; si < segs; ++si) {
            PointFx a = fig[si], b = fig[(si + 1) % fig.size()];
            int64_t dx = (int64_t)b.x - a.x, dy = (int64_t)b.y - a.y;
            bool xMajor = std::llabs(dx) >= std::llabs(dy);
            int64_t m0 = RoundHalfDown16(xMajor ? a.x : a.y), m1 = RoundHalfDown16(xMajor ? b.x : b.y);
            if (m0 == m1)
                continue;
            int64_t step = m1 > m0 ? 1 : -1;
            // The minor coordinate at major position 16c, rounded half down:
            // ceil((minorA * dMaj + (16c - majA) * dMin - 8 * dMaj) / (16 dMaj)).
            int64_t dMaj = xMajor ? dx : dy, dMin = xMajor ? dy : dx;
            int64_t majA = xMajor ? a.x : a.y, minA = xMajor ? a.y : a.x;
            if (dMaj < 0) {
                dMaj = -dMaj;
                dMin = -dMin;
            }
            // Keep the runs short-lived: one run per row (x-major) or pixel.
            int64_t runRow = 0, runX0 = 0, runX1 = 0;
            bool runOn = false, have = false;
            auto flush = [&]() {
                if (have)
                    f((int32_t)runRow, (int32_t)std::min(runX0, runX1), (int32_t)std::max(runX0, runX1) + 1, runOn);
                have = false;
            };
            // Steps outside the limit are counted for the style only.
            int64_t lo = xMajor ? limit.left : limit.top, hi = (int64_t)(xMajor ? limit.right : limit.bottom) - 1;
            int64_t first = m0, last = m1 - step;  // inclusive, in the direction of travel
            if (step > 0) {
                first = std::max(first, lo);
                last = std::min(last, hi);
            } else {
                first = std::min(first, hi);
                last = std::max(last, lo);
            }
            if ((last - first) * step < 0) {
                style.Skip(std::llabs(m1 - m0));
                continue;
            }
            style.Skip(std::llabs(first - m0));
            for (int64_t c = first; c != last + step; c += step) {
                __int128 num = (__int128)minA * dMaj + ((__int128)c * 16 - majA) * dMin - (__int128)8 * dMaj;
                __int128 den = (__int128)16 * dMaj;
                __int128 q = num / den;
                if (num % den != 0 && num > 0)
                    ++q;
                int64_t minor = (int64_t)std::max<__int128>(std::min<__int128>(q, INT32_MAX), INT32_MIN);
                int64_t px = xMajor ? c : minor, py = xMajor ? minor : c;
                if (px < INT32_MIN || px > INT32_MAX - 1 || py < INT32_MIN || py > INT32_MAX)
                    continue;
                bool on = style.Next();
                if (have && py == runRow && on == runOn && (px == runX1 + step) && xMajor) {
                    runX1 = px;
                    continue;
                }
                flush();
                runRow = py;
                runX0 = runX1 = px;
                runOn = on;
                have = true;
            }
            flush();
            style.Skip(std::llabs(m1 - (last + step)));
        }
    }
}

cairo_line_cap_t CairoCap(LineCap c)
{
    switch (c) {
    case LineCap::Square: return CAIRO_LINE_CAP_SQUARE;
    case LineCap::Flat: return CAIRO_LINE_CAP_BUTT;
    default: return CAIRO_LINE_CAP_ROUND;
    }
}

cairo_line_join_t CairoJoin(LineJoin j)
{
    switch (j) {
    case LineJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    case LineJoin::Miter: return CAIRO_LINE_JOIN_MITER;
    default: return CAIRO_LINE_JOIN_ROUND;
    }
}

// The coverage of a geometric stroke within limit: an 8-bit mask of box
// (0 or 255 per pixel).  False when cairo fails; an empty box when nothing
// can be covered.
bool StrokeMask(const Path &path, const Pen &pen, const RECTL &limit, std::vector<uint8_t> &mask, RECTL &box,
                int &stride)
{
    box = RECTL{0, 0, 0, 0};
    mask.clear();
    if (path.Empty() || !(pen.width > 0) || !std::isfinite(pen.width))
        return true;
    double det = pen.m11 * pen.m22 - pen.m12 * pen.m21;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return true;
    // How far the stroke can reach from the path, in pixels.
    double scale = std::max(std::hypot(pen.m11, pen.m12), std::hypot(pen.m21, pen.m22));
    double reach = pen.width / 2 * scale * std::max(pen.join == LineJoin::Miter ? pen.miterLimit : 1.0, 1.5) + 2;
    if (!std::isfinite(reach) || reach > 1e7)
        reach = 1e7;
    FIX l, t, r, b;
    path.Bounds(l, t, r, b);
    RECTL want{(LONG)std::max<double>(std::floor(l / 16.0 - reach), INT32_MIN / 2),
               (LONG)std::max<double>(std::floor(t / 16.0 - reach), INT32_MIN / 2),
               (LONG)std::min<double>(std::ceil(r / 16.0 + reach) + 1, INT32_MAX / 2),
               (LONG)std::min<double>(std::ceil(b / 16.0 + reach) + 1, INT32_MAX / 2)};
    box = RectIntersect(want, limit);
    if (RectEmpty(box))
        return true;
    int w = box.right - box.left, h = box.bottom - box.top;
    if ((int64_t)w * h > ((int64_t)1 << 31))
        return false;
    stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    if (stride <= 0)
        return false;
    mask.assign((size_t)stride * (size_t)h, 0);
    cairo_surface_t *s = cairo_image_surface_create_for_data(mask.data(), CAIRO_FORMAT_A8, w, h, stride);
    cairo_t *cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Device point d (pixels) is at cairo coordinate d + 0.5 - box origin, so
    // cairo's pixel-centre samples fall on the points of the sampling rule.
    cairo_matrix_t m;
    cairo_matrix_init(&m, pen.m11, pen.m12, pen.m21, pen.m22, 0.5 - box.left, 0.5 - box.top);
    cairo_set_matrix(cr, &m);
    double i11 = pen.m22 / det, i12 = -pen.m12 / det, i21 = -pen.m21 / det, i22 = pen.m11 / det;
    auto user = [&](PointFx p, double &ux, double &uy) {
        double x = p.x / 16.0, y = p.y / 16.0;
        ux = i11 * x + i21 * y;
        uy = i12 * x + i22 * y;
    };
    const auto &pts = path.Points();
    const auto &types = path.Types();
    for (size_t i = 0; i < pts.size(); ++i) {
        uint8_t kind = types[i] & (uint8_t)~Path::kClose;
        double x, y;
        if (kind == Path::kBezierTo && i + 2 < pts.size() && (types[i + 1] & ~Path::kClose) == Path::kBezierTo) {
            double x2, y2, x3, y3;
            user(pts[i], x, y);
            user(pts[i + 1], x2, y2);
            user(pts[i + 2], x3, y3);
            cairo_curve_to(cr, x, y, x2, y2, x3, y3);
            i += 2;
        } else {
            user(pts[i], x, y);
            if (kind == Path::kMoveTo)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        if (types[i] & Path::kClose)
            cairo_close_path(cr);
    }
    cairo_set_line_width(cr, pen.width);
    cairo_set_line_cap(cr, CairoCap(pen.cap));
    cairo_set_line_join(cr, CairoJoin(pen.join));
    cairo_set_miter_limit(cr, pen.miterLimit);
    if (!pen.dashes.empty()) {
        bool anyOn = false;
        for (double d : pen.dashes)
            anyOn = anyOn || d > 0;
        if (anyOn)
            cairo_set_dash(cr, pen.dashes.data(), (int)pen.dashes.size(), pen.dashOffset);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_stroke(cr);
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    return ok;
}

// Calls f(row, x0, x1) for each covered run of a stroke mask.
template <class F> void MaskRuns(const std::vector<uint8_t> &mask, const RECTL &box, int stride, F f)
{
    int w = box.right - box.left;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        const uint8_t *m = mask.data() + (size_t)(y - box.top) * (size_t)stride;
        int x = 0;
        while (x < w) {
            while (x < w && m[x] < 128)
                ++x;
            int s = x;
            while (x < w && m[x] >= 128)
                ++x;
            if (x > s)
                f(y, box.left + s, box.left + x);
        }
    }
}

// Calls f(row, x0, x1) for each covered run of a geometric stroke within
// limit, the area drawn in tiles that an image surface can hold.
template <class F> bool StrokeRuns(const Path &path, const Pen &pen, const RECTL &limit, F f)
{
    const int64_t kTile = 8192;
    FIX l, t, r, b;
    path.Bounds(l, t, r, b);
    double scale = std::max(std::hypot(pen.m11, pen.m12), std::hypot(pen.m21, pen.m22));
    double reach = pen.width / 2 * scale * std::max(pen.join == LineJoin::Miter ? pen.miterLimit : 1.0, 1.5) + 2;
    if (!std::isfinite(reach) || reach > 1e7)
        reach = 1e7;
    RECTL want{(LONG)std::max<double>(std::floor(l / 16.0 - reach), INT32_MIN / 2),
               (LONG)std::max<double>(std::floor(t / 16.0 - reach), INT32_MIN / 2),
               (LONG)std::min<double>(std::ceil(r / 16.0 + reach) + 1, INT32_MAX / 2),
               (LONG)std::min<double>(std::ceil(b / 16.0 + reach) + 1, INT32_MAX / 2)};
    RECTL area = RectIntersect(want, limit);
    if (RectEmpty(area))
        return true;
    if ((int64_t)(area.right - area.left) * (area.bottom - area.top) > ((int64_t)1 << 32))
        return false;  // more pixels than any page has
    std::vector<uint8_t> mask;
    for (int64_t ty = area.top; ty < area.bottom; ty += kTile)
        for (int64_t tx = area.left; tx < area.right; tx += kTile) {
            RECTL tile{(LONG)tx, (LONG)ty, (LONG)std::min<int64_t>(tx + kTile, area.right),
                       (LONG)std::min<int64_t>(ty + kTile, area.bottom)};
            RECTL box;
            int stride = 0;
            if (!StrokeMask(path, pen, tile, mask, box, stride))
                return false;
            if (!RectEmpty(box))
                MaskRuns(mask, box, stride, f);
        }
    return true;
}

}  // namespace

bool StrokePath(const Bitmap &dst, const Path &path, const Pen &pen, const Brush &brush, uint32_t rop3,
                const Region *clip, const Brush *gapBrush)
{
    rop3 &= 0xFF;
    if (!dst.Valid() || Rop3UsesSource(rop3))
        return false;
    if (!brush.solid && (!brush.pattern || !brush.pattern->Valid()))
        return false;
    RECTL bounds = dst.Bounds();
    Compositor comp(dst, &brush, rop3);
    if (pen.cosmetic) {
        Compositor gap(dst, gapBrush ? gapBrush : &brush, rop3);
        RECTL limit = clip ? RectIntersect(bounds, clip->Bounds()) : bounds;
        CosmeticRuns(path, pen, limit, [&](int32_t y, int32_t x0, int32_t x1, bool on) {
            if (!on && !gapBrush)
                return;
            Compositor &c = on ? comp : gap;
            ForEachClipSpan(clip, bounds, y, x0, x1, [&](int32_t a, int32_t b) { c.Span(y, a, b - a); });
        });
        return true;
    }
    RECTL limit = clip ? RectIntersect(bounds, clip->Bounds()) : bounds;
    return StrokeRuns(path, pen, limit, [&](int32_t y, int32_t x0, int32_t x1) {
        ForEachClipSpan(clip, bounds, y, x0, x1, [&](int32_t a, int32_t b) { comp.Span(y, a, b - a); });
    });
}

bool StrokeToRegion(const Path &path, const Pen &pen, Region &out, const RECTL *within)
{
    out.Clear();
    std::vector<RECTL> rects;
    if (pen.cosmetic) {
        RECTL limit = within ? *within : RECTL{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
        CosmeticRuns(path, pen, limit, [&](int32_t y, int32_t x0, int32_t x1, bool on) {
            if (on)
                rects.push_back(RECTL{x0, y, x1, y + 1});
        });
    } else {
        RECTL limit = within ? *within : RECTL{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
        if (!StrokeRuns(path, pen, limit,
                        [&](int32_t y, int32_t x0, int32_t x1) { rects.push_back(RECTL{x0, y, x1, y + 1}); }))
            return false;
    }
    if (rects.empty())
        return true;
    Region r(rects.data(), rects.size());
    if (r.IsEmpty())
        return false;
    out = std::move(r);
    return true;
}

}  // namespace raster
