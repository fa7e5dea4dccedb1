// Internal helpers of the raster core: the span compositor every drawing
// function ends in, and clip iteration.
#pragma once
#include "raster/raster.h"

#include <vector>

namespace raster {
namespace detail {

inline bool RectEmpty(const RECTL &r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

inline RECTL RectIntersect(const RECTL &a, const RECTL &b)
{
    RECTL r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (RectEmpty(r))
        r = RECTL{0, 0, 0, 0};
    return r;
}

// Calls f(x0, x1) for each run of row y inside [x0, x1), the bitmap bounds
// (bounds) and the clip region (when there is one).
template <class F> void ForEachClipSpan(const Region *clip, const RECTL &bounds, int32_t y, int32_t x0, int32_t x1, F f)
{
    if (y < bounds.top || y >= bounds.bottom)
        return;
    if (x0 < bounds.left)
        x0 = bounds.left;
    if (x1 > bounds.right)
        x1 = bounds.right;
    if (x0 >= x1)
        return;
    if (!clip) {
        f(x0, x1);
        return;
    }
    clip->ForEachSpan(y, x0, x1, f);
}

// Calls f(rect) for each part of r inside the bounds and the clip.
template <class F> void ForEachClipRect(const Region *clip, const RECTL &bounds, const RECTL &r, F f)
{
    RECTL a = RectIntersect(r, bounds);
    if (RectEmpty(a))
        return;
    if (!clip) {
        f(a);
        return;
    }
    const RECTL *rc = clip->Rects();
    size_t n = clip->RectCount();
    for (size_t i = 0; i < n; ++i) {
        if (rc[i].top >= a.bottom)
            break;
        RECTL c = RectIntersect(a, rc[i]);
        if (!RectEmpty(c))
            f(c);
    }
}

// Writes spans of one destination through a ROP (or a ROP4 when a
// per-pixel selector is given).  Scratch rows are reused between spans.
class Compositor {
public:
    // fg is used where the selector is non-zero (or without one), bg elsewhere.
    Compositor(const Bitmap &dst, const Brush *brush, uint32_t fg, uint32_t bg);
    Compositor(const Bitmap &dst, const Brush *brush, uint32_t rop3) : Compositor(dst, brush, rop3, rop3) {}

    // Span of n pixels at (x, y).  S: source values already in the
    // destination's format (null when the ROP needs none).  sel: 1 selects fg,
    // 0 bg (null: fg everywhere).  cover: 0 leaves the pixel alone (null: all
    // drawn).
    void Span(int32_t y, int32_t x, int32_t n, const uint32_t *S = nullptr, const uint8_t *sel = nullptr,
              const uint8_t *cover = nullptr);

    bool NeedsSource() const { return needS_; }

private:
    void Pattern(int32_t y, int32_t x, int32_t n, uint32_t *out, uint8_t *cover, bool &anyMasked);
    bool FastSolid(int32_t y, int32_t x, int32_t n);

    const Bitmap &dst_;
    const Brush *brush_;
    uint32_t fg_, bg_;
    bool needS_, needP_, needD_;
    uint32_t valueMask_;
    std::vector<uint32_t> d_, p_, t_, o_, a_;
    std::vector<uint8_t> pm_;
};

// The ROP applied to n values in place on D.
void RopRow(uint32_t rop3, const uint32_t *S, const uint32_t *P, uint32_t *D, int32_t n);

// Floor and ceiling of a / b for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline int64_t CeilDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// The spans a fill lights: for each row the sorted [x0, x1) runs.
struct SpanSink {
    virtual ~SpanSink() = default;
    virtual void Span(int32_t y, int32_t x0, int32_t x1) = 0;
};
// Scan-converts closed polygons (28.4) over rows [yMin, yMax) by the rule.
void ScanPolygons(const std::vector<std::vector<PointFx>> &polys, FillRule rule, int32_t yMin, int32_t yMax,
                  SpanSink &sink);

}  // namespace detail
}  // namespace raster
