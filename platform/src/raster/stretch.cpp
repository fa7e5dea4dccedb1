// Stretching: nearest-pixel (COLORONCOLOR), AND/OR of dropped pixels
// (BLACKONWHITE / WHITEONBLACK) and area averaging (HALFTONE).
#include "raster/rasterint.h"

#include <algorithm>
#include <cmath>

namespace raster {

using namespace detail;

namespace {

// Stretches a source rectangle onto a destination rectangle by working out, separately for columns
// and rows, which source pixels feed each visible destination pixel. StretchBlt normalises and
// clips the rectangles, has BuildAxis fill one AxisMap per axis, then produces one row at a time
// in out and sends it through the Compositor within the clip. Halftone averages decoded colours
// with the tap weights, while the other modes combine raw source values and translate them
// afterwards. Weights are fixed point, so a pixel weighted on both axes carries a scale of 2^14 *
// 2^14 = 2^28.
const uint32_t kOne = 1u << 14;  // weight of a whole source pixel

struct Tap {
    int32_t src;
    uint32_t w;
};

// The source pixels (and weights) behind each destination pixel of one axis.
struct AxisMap {
    // Holds one entry more than there are destination pixels, so End(k) is also defined for the
    // last one.
    std::vector<size_t> first;  // taps of destination k: [first[k - from], first[k - from + 1])
    std::vector<Tap> taps;
    int32_t from = 0;
    // Lowest and highest source position used by the taps, both inclusive. StretchBlt reads just
    // this range of a source row.
    int32_t srcMin = 0, srcMax = 0;
    const Tap *Begin(int32_t k) const { return taps.data() + first[(size_t)(k - from)]; }
    const Tap *End(int32_t k) const { return taps.data() + first[(size_t)(k - from) + 1]; }
};

// dStart/dExt: the destination pixels (left edge, count); sStart/sExt the
// source's; mirror when the two run opposite ways.  Builds the taps of the
// destination pixels [from, to) (absolute positions).
void BuildAxis(int32_t dStart, int64_t dExt, int32_t sStart, int64_t sExt, bool mirror, StretchMode mode,
               int32_t srcSize, int32_t from, int32_t to, AxisMap &m)
{
    m.from = from;
    m.first.clear();
    m.taps.clear();
    // Starting with an inverted range lets the first tap set both ends.
    m.srcMin = srcSize;
    m.srcMax = -1;
    auto clampSrc = [&](int64_t s) { return (int32_t)std::min<int64_t>(std::max<int64_t>(s, 0), srcSize - 1); };
    auto add = [&](int64_t off, uint32_t w) {
        // Offsets count from the destination's start. A mirrored axis turns them round, so with
        // sExt = 5 offset 0 reads the last source pixel, sStart + 4. Positions outside the bitmap
        // are clamped and repeat its edge pixel.
        int64_t s = mirror ? sStart + (sExt - 1 - off) : sStart + off;
        int32_t c = clampSrc(s);
        m.taps.push_back(Tap{c, w});
        m.srcMin = std::min(m.srcMin, c);
        m.srcMax = std::max(m.srcMax, c);
    };
    // floor(num / den) without overflow: extents reach 2^32 and so may t.
    auto fdiv = [](__int128 num, __int128 den) -> int64_t {
        __int128 q = num / den;
        // Division truncates towards zero, so a negative quotient with a remainder must drop by
        // one to be a floor.
        if (num % den != 0 && num < 0)
            --q;
        return (int64_t)q;
    };
    for (int32_t k = from; k < to; ++k) {
        m.first.push_back(m.taps.size());
        __int128 t = (int64_t)k - dStart;
        switch (mode) {
        case StretchMode::ColorOnColor:
            // Samples at the centre of the destination pixel, (t + 0.5) * sExt / dExt, doubled to
            // stay in integers. Shrinking 10 pixels to 4 picks 1, 3, 6 and 8.
            add(fdiv((2 * t + 1) * sExt, (__int128)2 * dExt), kOne);
            break;
        case StretchMode::BlackOnWhite:
        case StretchMode::WhiteOnBlack: {
            // The intervals [a, b) meet without gap or overlap, so a shrink uses every source
            // pixel once: 5 pixels to 2 gives 0-1 and 2-4.
            int64_t a = fdiv(t * sExt, dExt), b = fdiv((t + 1) * sExt, dExt);
            if (b <= a) {  // growing: one source pixel, the nearest
                add(fdiv((2 * t + 1) * sExt, (__int128)2 * dExt), kOne);
                break;
            }
            for (int64_t s = a; s < b; ++s)
                add(s, kOne);
            break;
        }
        case StretchMode::Halftone: {
            // Source interval [t, t + 1) * sExt / dExt, weights by overlap.
            double a = (double)t * sExt / dExt, b = (double)(t + 1) * sExt / dExt;
            int64_t s0 = (int64_t)std::floor(a), s1 = (int64_t)std::ceil(b);
            size_t at = m.taps.size();
            uint32_t sum = 0;
            for (int64_t s = s0; s < s1; ++s) {
                double ov = std::min<double>(b, (double)s + 1) - std::max<double>(a, (double)s);
                uint32_t w = (uint32_t)std::lround(ov / (b - a) * kOne);
                if (!w)
                    continue;
                add(s, w);
                sum += w;
            }
            // When a very long interval makes all weights round to 0, the first source pixel
            // stands in, so a destination pixel has at least one tap. Later code reads the first
            // tap without checking.
            if (m.taps.size() == at) {
                add(s0, kOne);
                sum = kOne;
            }
            // The rounding remainder goes to the heaviest tap.
            size_t big = at;
            for (size_t i = at; i < m.taps.size(); ++i)
                if (m.taps[i].w > m.taps[big].w)
                    big = i;
            // Three equal taps round to 5461 each and sum to 16383, so the first becomes 5462.
            // Without this a flat colour would change slightly.
            m.taps[big].w = m.taps[big].w + kOne - sum;
            break;
        }
        }
    }
    m.first.push_back(m.taps.size());
}

// Normalised extent of one axis: left edge, pixel count, reversed.
void Axis(LONG a, LONG b, int32_t &start, int64_t &ext, bool &rev)
{
    // Reversed edges keep the same pixels: a = 10, b = 4 gives start 4, extent 6 and rev set.
    // Subtracting in 64 bits keeps the extent from overflowing.
    rev = b < a;
    start = rev ? b : a;
    ext = rev ? (int64_t)a - b : (int64_t)b - a;
}

}  // namespace

bool StretchBlt(const StretchParams &p)
{
    if (!p.dst || !p.dst->Valid() || !p.src || !p.src->Valid())
        return false;
    uint32_t rop3 = p.rop3 & 0xFF;
    if (p.rop3 > 0xFF)
        return false;
    // A ROP that uses the pattern needs either a solid brush or one with a valid pattern bitmap.
    if (Rop3UsesPattern(rop3) && (!p.brush || (!p.brush->solid && (!p.brush->pattern || !p.brush->pattern->Valid()))))
        return false;
    const Bitmap &dst = *p.dst, &src = *p.src;
    int32_t dx0, dy0, sx0, sy0;
    int64_t dw, dh, sw, sh;
    bool drx, dry, srx, sry;
    Axis(p.dstRect.left, p.dstRect.right, dx0, dw, drx);
    Axis(p.dstRect.top, p.dstRect.bottom, dy0, dh, dry);
    Axis(p.srcRect.left, p.srcRect.right, sx0, sw, srx);
    Axis(p.srcRect.top, p.srcRect.bottom, sy0, sh, sry);
    // A zero extent is an error, whereas a stretch that is merely clipped away succeeds further
    // down.
    if (!dw || !dh || !sw || !sh)
        return false;
    StretchMode mode = p.mode;
    if (mode != StretchMode::BlackOnWhite && mode != StretchMode::WhiteOnBlack && mode != StretchMode::Halftone)
        mode = StretchMode::ColorOnColor;

    RECTL full{dx0, dy0, (LONG)std::min<int64_t>((int64_t)dx0 + dw, INT32_MAX),
               (LONG)std::min<int64_t>((int64_t)dy0 + dh, INT32_MAX)};
    RECTL area = RectIntersect(full, dst.Bounds());
    if (p.clip)
        area = RectIntersect(area, p.clip->Bounds());
    if (RectEmpty(area))
        return true;

    // Declared outside the if so that xl stays valid for the whole call.
    Xlate own;
    const Xlate *xl = p.xlate;
    if (!xl) {
        own = Xlate(src.format, src.palette, dst.format, dst.palette);
        xl = &own;
    }

    AxisMap mx, my;
    // Taps are built for the visible pixels only, but from the unclipped extents, so clipping does
    // not shift the picture. Reversing both source and destination cancels out.
    BuildAxis(dx0, dw, sx0, sw, drx != srx, mode, src.width, area.left, area.right, mx);
    BuildAxis(dy0, dh, sy0, sh, dry != sry, mode, src.height, area.top, area.bottom, my);

    int32_t n = area.right - area.left;
    int32_t srcSpan = mx.srcMax - mx.srcMin + 1;
    std::vector<uint32_t> srow((size_t)srcSpan), out((size_t)n);
    Compositor comp(dst, p.brush, rop3);
    auto emit = [&](int32_t y) {
        // Spans arrive in absolute columns, while out[0] belongs to area.left.
        ForEachClipSpan(p.clip, dst.Bounds(), y, area.left, area.right,
                        [&](int32_t a, int32_t b) { comp.Span(y, a, b - a, out.data() + (a - area.left)); });
    };

    if (mode == StretchMode::Halftone) {
        // Rows filtered horizontally, in colour, kept for reuse by the next
        // destination rows: 3 sums per destination column.
        struct HRow {
            int32_t row = -1;
            uint64_t stamp = 0;
            std::vector<uint32_t> rgb;
        };
        size_t maxTaps = 1;
        for (int32_t k = area.top; k < area.bottom; ++k)
            maxTaps = std::max<size_t>(maxTaps, (size_t)(my.End(k) - my.Begin(k)));
        // One destination row needs at most maxTaps source rows, so the cache can hold them all
        // and still keep rows shared with the next one.
        std::vector<HRow> cache(maxTaps + 2);
        uint64_t clock = 0;
        std::vector<Rgb> decoded((size_t)srcSpan);
        auto hrow = [&](int32_t sy) -> const std::vector<uint32_t> & {
            // Evicts the least recently used row. Unused slots have stamp 0 and go first, and
            // their row -1 matches no clamped source row.
            HRow *victim = &cache[0];
            for (HRow &h : cache) {
                if (h.row == sy) {
                    h.stamp = ++clock;
                    return h.rgb;
                }
                if (h.stamp < victim->stamp)
                    victim = &h;
            }
            ReadRow(src, mx.srcMin, sy, srcSpan, srow.data());
            xl->SourceRgbRow(srow.data(), decoded.data(), srcSpan);
            victim->row = sy;
            victim->stamp = ++clock;
            victim->rgb.assign((size_t)n * 3, 0);
            for (int32_t k = area.left; k < area.right; ++k) {
                uint32_t r = 0, g = 0, b = 0;
                for (const Tap *t = mx.Begin(k); t != mx.End(k); ++t) {
                    Rgb c = decoded[t->src - mx.srcMin];
                    // A channel of 255 at full weight sums to 255 * 16384 = 4177920, which fits 32
                    // bits.
                    r += RedOf(c) * t->w;
                    g += GreenOf(c) * t->w;
                    b += BlueOf(c) * t->w;
                }
                uint32_t *o = &victim->rgb[(size_t)(k - area.left) * 3];
                o[0] = r;
                o[1] = g;
                o[2] = b;
            }
            return victim->rgb;
        };
        // The second weighting brings 255 up to 255 * 2^28, which needs 64 bits.
        std::vector<uint64_t> acc((size_t)n * 3);
        std::vector<Rgb> colours((size_t)n);
        for (int32_t y = area.top; y < area.bottom; ++y) {
            std::fill(acc.begin(), acc.end(), 0);
            for (const Tap *t = my.Begin(y); t != my.End(y); ++t) {
                const std::vector<uint32_t> &h = hrow(t->src);
                for (size_t i = 0; i < acc.size(); ++i)
                    acc[i] += (uint64_t)h[i] * t->w;
            }
            // Half of 2^28, added so that the shift rounds to nearest instead of down.
            const uint64_t half = (uint64_t)1 << 27;
            for (int32_t i = 0; i < n; ++i)
                colours[i] = RgbOf((uint32_t)((acc[i * 3] + half) >> 28), (uint32_t)((acc[i * 3 + 1] + half) >> 28),
                                   (uint32_t)((acc[i * 3 + 2] + half) >> 28));
            xl->DestValueRow(colours.data(), out.data(), n);
            emit(y);
        }
        return true;
    }

    // Pixel-picking modes: source values combined (AND / OR) before translation.
    bool andMode = mode == StretchMode::BlackOnWhite;
    std::vector<uint32_t> comb((size_t)n);
    // Lets an enlargement emit the same out row again when one source row covers several
    // destination rows. The starting values match no real row, so the first pass fills out.
    int32_t lastRowFirst = -1, lastRowCount = 0;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const Tap *tb = my.Begin(y), *te = my.End(y);
        if (!(tb->src == lastRowFirst && (int32_t)(te - tb) == lastRowCount)) {
            bool firstRow = true;
            for (const Tap *t = tb; t != te; ++t) {
                ReadRow(src, mx.srcMin, t->src, srcSpan, srow.data());
                for (int32_t k = area.left; k < area.right; ++k) {
                    const Tap *a = mx.Begin(k), *e = mx.End(k);
                    uint32_t v = srow[a->src - mx.srcMin];
                    for (++a; a != e; ++a)
                        v = andMode ? (v & srow[a->src - mx.srcMin]) : (v | srow[a->src - mx.srcMin]);
                    uint32_t &c = comb[k - area.left];
                    // The first source row overwrites comb, which still holds the previous
                    // destination row; later rows are combined into it.
                    c = firstRow ? v : (andMode ? (c & v) : (c | v));
                }
                firstRow = false;
            }
            xl->MapRow(comb.data(), out.data(), n);
            lastRowFirst = tb->src;
            lastRowCount = (int32_t)(te - tb);
        }
        emit(y);
    }
    return true;
}

}  // namespace raster
