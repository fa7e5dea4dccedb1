// Gradient fills of rectangles and triangles.
#include "raster/rasterint.h"

#include <algorithm>
#include <cmath>

namespace raster {

using namespace detail;

namespace {

// A 16-bit channel (0 .. 0xFF00) as 8 bits.
uint32_t C8(double v)
{
    // Clamping comes before the shift, so a slight overshoot from the floating-point arithmetic
    // cannot wrap around. The low byte is cut off, not rounded: 0x80FF gives 128.
    long c = std::lround(v);
    if (c < 0)
        c = 0;
    if (c > 0xFFFF)
        c = 0xFFFF;
    return (uint32_t)c >> 8;
}

bool FillRectGradient(const Bitmap &dst, const GradientVertex &va, const GradientVertex &vb, bool horizontal,
                      const Region *clip)
{
    // The vertices may come in either order. The one further left, or further up, supplies the
    // starting colour, while the rectangle is built from the minima and maxima of both.
    const GradientVertex &lo = (horizontal ? va.x <= vb.x : va.y <= vb.y) ? va : vb;
    const GradientVertex &hi = &lo == &va ? vb : va;
    RECTL r{std::min(va.x, vb.x), std::min(va.y, vb.y), std::max(va.x, vb.x), std::max(va.y, vb.y)};
    if (RectEmpty(r))
        return true;
    int64_t len = horizontal ? (int64_t)r.right - r.left : (int64_t)r.bottom - r.top;
    auto value = [&](int64_t i) {
        // The position i runs from 0 to len - 1, so the end colour itself is not reached. With len
        // 4 and a channel going from 0 to 0xFF00, the last pixel has 48960, which becomes 191.
        auto ch = [&](uint16_t a, uint16_t b) { return C8(a + ((double)b - a) * (double)i / (double)len); };
        return EncodeRgb(dst.format, dst.palette,
                         RgbOf(ch(lo.red, hi.red), ch(lo.green, hi.green), ch(lo.blue, hi.blue)));
    };
    Compositor comp(dst, nullptr, 0xCC);
    std::vector<uint32_t> row;
    ForEachClipRect(clip, dst.Bounds(), r, [&](const RECTL &c) {
        int32_t n = c.right - c.left;
        row.resize((size_t)n);
        if (horizontal) {
            for (int32_t i = 0; i < n; ++i)
                row[i] = value((int64_t)c.left + i - r.left);
            for (int32_t y = c.top; y < c.bottom; ++y)
                comp.Span(y, c.left, n, row.data());
        } else {
            for (int32_t y = c.top; y < c.bottom; ++y) {
                // In a vertical gradient a row has a single colour, so one value is encoded per
                // row.
                std::fill(row.begin(), row.end(), value((int64_t)y - r.top));
                comp.Span(y, c.left, n, row.data());
            }
        }
    });
    return true;
}

bool FillTriangleGradient(const Bitmap &dst, const GradientVertex &a, const GradientVertex &b,
                          const GradientVertex &c, const Region *clip)
{
    double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y, x2 = c.x, y2 = c.y;
    // Twice the signed area of the triangle. Zero means the corners lie on one line; nothing is
    // drawn, and the divisions by det below are avoided.
    double det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (det == 0)
        return true;
    std::vector<std::vector<PointFx>> poly(1);
    for (const GradientVertex *v : {&a, &b, &c}) {
        if (v->x < -(1 << 26) || v->x > (1 << 26) || v->y < -(1 << 26) || v->y > (1 << 26))
            return true;  // out of the fixed-point range: nothing on any bitmap
        // Polygon points use 16 units per pixel. The range test above bounds the product by 2^30,
        // which fits 32 bits.
        poly[0].push_back(PointFx{v->x * 16, v->y * 16});
    }
    // Scanning is limited to rows that both the bitmap and the clip bounds can show; the exact
    // clip shape is applied later, span by span.
    RECTL lim = dst.Bounds();
    if (clip)
        lim = RectIntersect(lim, clip->Bounds());
    if (RectEmpty(lim))
        return true;
    // Receives the spans from ScanPolygons and colours them. It refers to the caller's vertices
    // and bitmap, so it must not outlive this call.
    struct Sink : SpanSink {
        Compositor comp;
        const Bitmap &dst;
        const Region *clip;
        const GradientVertex &a, &b, &c;
        double x0, y0, x1, y1, x2, y2, det;
        std::vector<uint32_t> row;
        Sink(const Bitmap &d, const Region *cl, const GradientVertex &va, const GradientVertex &vb,
             const GradientVertex &vc)
            : comp(d, nullptr, 0xCC), dst(d), clip(cl), a(va), b(vb), c(vc)
        {
        }
        void Span(int32_t y, int32_t s0, int32_t s1) override
        {
            ForEachClipSpan(clip, dst.Bounds(), y, s0, s1, [&](int32_t l, int32_t r) {
                row.resize((size_t)(r - l));
                for (int32_t x = l; x < r; ++x) {
                    // Barycentric weights of the sample point (x, y).
                    double wb = ((x - x0) * (y2 - y0) - (x2 - x0) * (y - y0)) / det;
                    double wc = ((x1 - x0) * (y - y0) - (x - x0) * (y1 - y0)) / det;
                    double wa = 1 - wb - wc;
                    auto ch = [&](uint16_t ca, uint16_t cb, uint16_t cc) {
                        double v = wa * ca + wb * cb + wc * cc;
                        double lo = std::min({ca, cb, cc}), hi = std::max({ca, cb, cc});
                        // A sample lying just outside the triangle gets a negative weight, so the
                        // result is held within the range of the three corner values.
                        return C8(std::min(std::max(v, lo), hi));
                    };
                    row[x - l] = EncodeRgb(dst.format, dst.palette,
                                           RgbOf(ch(a.red, b.red, c.red), ch(a.green, b.green, c.green),
                                                 ch(a.blue, b.blue, c.blue)));
                }
                comp.Span(y, l, r - l, row.data());
            });
        }
    } sink(dst, clip, a, b, c);
    // The constructor does not set these fields, and Span reads them, so they must be assigned
    // before scanning starts.
    sink.x0 = x0, sink.y0 = y0, sink.x1 = x1, sink.y1 = y1, sink.x2 = x2, sink.y2 = y2, sink.det = det;
    ScanPolygons(poly, FillRule::Alternate, lim.top, lim.bottom, sink);
    return true;
}

}  // namespace

// Draws nMesh shapes in order, later ones over earlier ones. The count is of shapes, not of
// indexes: two triangles need six entries in mesh, two rectangles four.
bool GradientFill(const Bitmap &dst, const GradientVertex *v, size_t nv, const ULONG *mesh, size_t nMesh,
                  GradientKind kind, const Region *clip)
{
    if (!dst.Valid() || (nv && !v) || (nMesh && !mesh))
        return false;
    size_t per = kind == GradientKind::Triangle ? 3 : 2;
    if (kind != GradientKind::Triangle && kind != GradientKind::RectH && kind != GradientKind::RectV)
        return false;
    // All indexes are checked before anything is drawn, so a bad one fails the call with the
    // bitmap unchanged.
    for (size_t i = 0; i < nMesh * per; ++i)
        if (mesh[i] >= nv)
            return false;
    for (size_t m = 0; m < nMesh; ++m) {
        const ULONG *ix = mesh + m * per;
        if (kind == GradientKind::Triangle)
            FillTriangleGradient(dst, v[ix[0]], v[ix[1]], v[ix[2]], clip);
        else
            FillRectGradient(dst, v[ix[0]], v[ix[1]], kind == GradientKind::RectH, clip);
    }
    return true;
}

}  // namespace raster
