// ROPs, the span compositor, block transfers, rectangle fills, mask blits.
#include "raster/rasterint.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace raster {

using namespace detail;

namespace {

// Combines source, pattern and destination pixels row by row under ROP codes. The public functions
// check their arguments, reduce the work to clip rectangles and pass each row to Compositor::Span,
// except for plain copies and blended masks, which write rows directly. Span tries FastSolid
// first; otherwise it loads the rows it needs, runs RopRow, restores masked pixels and writes the
// result. A Compositor reuses its row buffers between spans, so it must not be shared between
// threads.
int32_t Mod(int64_t a, int32_t m)
{
    int64_t r = a % m;
    return (int32_t)(r < 0 ? r + m : r);
}

// A solid brush needs no bitmap. A pattern mask must be 1 bpp and as large as the pattern, because
// Compositor::Pattern walks both with the same row and starting column.
bool BrushValid(const Brush &b)
{
    if (b.solid)
        return true;
    if (!b.pattern || !b.pattern->Valid())
        return false;
    if (b.patternMask && (!b.patternMask->Valid() || b.patternMask->format.bpp != 1 ||
                          b.patternMask->width != b.pattern->width || b.patternMask->height != b.pattern->height))
        return false;
    return true;
}

// Whether the bytes of two bitmaps overlap.
bool SharesMemory(const Bitmap &a, const Bitmap &b)
{
    // Compares half-open byte ranges, so adjacent buffers do not count as shared. Two views side
    // by side in one buffer do, even if no pixel is common; that costs only a copy.
    const uint8_t *a0 = a.Base(), *a1 = a0 + a.ByteSize();
    const uint8_t *b0 = b.Base(), *b1 = b0 + b.ByteSize();
    return a0 < b1 && b0 < a1;
}

}  // namespace

namespace detail {

// Works in place: D is both operand and result. S or P may be null when the code does not use it.
// The memcpy cases need S and P not to overlap D.
void RopRow(uint32_t rop3, const uint32_t *S, const uint32_t *P, uint32_t *D, int32_t n)
{
    // The code is a truth table in which bit P*4 + S*2 + D holds the result for those inputs. 0x88
    // has bits 3 and 7 set, the two cases where S and D are both 1, so it means S & D.
    rop3 &= 0xFF;
    switch (rop3) {
    case 0x00:  // BLACKNESS
        std::fill(D, D + n, 0u);
        return;
    case 0xFF:  // WHITENESS
        std::fill(D, D + n, 0xFFFFFFFFu);
        return;
    case 0xAA:  // D
        return;
    case 0x55:  // DSTINVERT
        for (int32_t i = 0; i < n; ++i) D[i] = ~D[i];
        return;
    case 0xCC:  // SRCCOPY
        std::memcpy(D, S, (size_t)n * 4);
        return;
    case 0x33:  // NOTSRCCOPY
        for (int32_t i = 0; i < n; ++i) D[i] = ~S[i];
        return;
    case 0x88:  // SRCAND
        for (int32_t i = 0; i < n; ++i) D[i] &= S[i];
        return;
    case 0xEE:  // SRCPAINT
        for (int32_t i = 0; i < n; ++i) D[i] |= S[i];
        return;
    case 0x66:  // SRCINVERT
        for (int32_t i = 0; i < n; ++i) D[i] ^= S[i];
        return;
    case 0x44:  // SRCERASE
        for (int32_t i = 0; i < n; ++i) D[i] = S[i] & ~D[i];
        return;
    case 0x11:  // NOTSRCERASE
        for (int32_t i = 0; i < n; ++i) D[i] = ~(S[i] | D[i]);
        return;
    case 0xBB:  // MERGEPAINT
        for (int32_t i = 0; i < n; ++i) D[i] = ~S[i] | D[i];
        return;
    case 0x22:
        for (int32_t i = 0; i < n; ++i) D[i] = ~S[i] & D[i];
        return;
    case 0xF0:  // PATCOPY
        std::memcpy(D, P, (size_t)n * 4);
        return;
    case 0x0F:
        for (int32_t i = 0; i < n; ++i) D[i] = ~P[i];
        return;
    case 0x5A:  // PATINVERT
        for (int32_t i = 0; i < n; ++i) D[i] ^= P[i];
        return;
    case 0xA0:
        for (int32_t i = 0; i < n; ++i) D[i] &= P[i];
        return;
    case 0xFA:
        for (int32_t i = 0; i < n; ++i) D[i] |= P[i];
        return;
    case 0xC0:  // MERGECOPY
        for (int32_t i = 0; i < n; ++i) D[i] = P[i] & S[i];
        return;
    case 0xB8:  // source selects pattern (0) or destination (1)
        for (int32_t i = 0; i < n; ++i) D[i] = (S[i] & D[i]) | (~S[i] & P[i]);
        return;
    case 0xE2:  // source selects destination (0) or pattern (1)
        for (int32_t i = 0; i < n; ++i) D[i] = (S[i] & P[i]) | (~S[i] & D[i]);
        return;
    default:
        break;
    }
    // Any other code: the sum of its minterms.
    const uint32_t zero = 0;
    // An operand the code does not use may be null and is read as 0, which cannot change the
    // result.
    for (int32_t i = 0; i < n; ++i)
        D[i] = ApplyRop3(rop3, S ? S[i] : zero, P ? P[i] : zero, D[i]);
}

Compositor::Compositor(const Bitmap &dst, const Brush *brush, uint32_t fg, uint32_t bg)
    : dst_(dst), brush_(brush), fg_(fg & 0xFF), bg_(bg & 0xFF)
{
    needS_ = Rop3UsesSource(fg_) || Rop3UsesSource(bg_);
    needP_ = Rop3UsesPattern(fg_) || Rop3UsesPattern(bg_);
    // When the codes differ, a selector mixes two results per pixel, so the destination is loaded
    // even if neither code reads it.
    needD_ = Rop3UsesDest(fg_) || Rop3UsesDest(bg_) || fg_ != bg_;
    valueMask_ = dst.format.ValueMask();
}

// Produces the n brush values for the span at (x, y). cover is written only when the brush has a
// pattern mask, so the caller may read it only when anyMasked comes back true.
void Compositor::Pattern(int32_t y, int32_t x, int32_t n, uint32_t *out, uint8_t *cover, bool &anyMasked)
{
    anyMasked = false;
    if (!brush_ || brush_->solid) {
        std::fill(out, out + n, brush_ ? brush_->color : 0u);
        return;
    }
    const Bitmap &pat = *brush_->pattern;
    // Mod keeps the index inside the tile on the left of and above the origin: with width 8,
    // origin 3 and x = 1, the difference -2 becomes column 6.
    int32_t py = Mod((int64_t)y - brush_->origin.y, pat.height);
    int32_t px0 = Mod((int64_t)x - brush_->origin.x, pat.width);
    if (t_.size() < (size_t)pat.width)
        t_.resize((size_t)pat.width);
    // Pattern values get no colour translation, unlike the source in BitBlt, so the pattern must
    // already hold values of the destination's format.
    ReadRow(pat, 0, py, pat.width, t_.data());
    for (int32_t i = 0, px = px0; i < n; ++i) {
        out[i] = t_[px];
        if (++px == pat.width)
            px = 0;
    }
    if (brush_->patternMask) {
        const Bitmap &pm = *brush_->patternMask;
        // t_ can be reused because the pattern row is already in out, and it is long enough
        // because BrushValid demands equal widths.
        ReadRow(pm, 0, py, pm.width, t_.data());
        for (int32_t i = 0, px = px0; i < n; ++i) {
            cover[i] = (uint8_t)t_[px];
            if (!cover[i])
                anyMasked = true;
            if (++px == pm.width)
                px = 0;
        }
    }
}

// Returns true when the span is finished and false, with nothing written, when Span must take the
// general path.
bool Compositor::FastSolid(int32_t y, int32_t x, int32_t n)
{
    // Solid brushes on byte-aligned pixels: the ROPs of pattern and
    // destination alone work byte by byte on the value's repeating bytes.
    int bytes = dst_.format.bpp / 8;
    // With differing codes the result would depend on a selector, and below 8 bpp pixels share
    // bytes; neither can be done bytewise.
    if (fg_ != bg_ || dst_.format.bpp < 8)
        return false;
    uint32_t v = brush_ && brush_->solid ? brush_->color : 0;
    bool needsBrush = Rop3UsesPattern(fg_);
    if (needsBrush && !(brush_ && brush_->solid))
        return false;
    enum { Set, Xor, And, Or } op;
    switch (fg_) {
    case 0xF0: op = Set; break;
    case 0x00: op = Set; v = 0; break;
    case 0xFF: op = Set; v = 0xFFFFFFFF; break;
    case 0x5A: op = Xor; break;
    case 0x55: op = Xor; v = 0xFFFFFFFF; break;
    case 0xA0: op = And; break;
    case 0xFA: op = Or; break;
    // The code that leaves the destination as it is needs no write at all.
    case 0xAA: return true;
    default: return false;
    }
    uint8_t *p = dst_.Row(y) + (size_t)x * bytes;
    size_t len = (size_t)n * bytes;
    // 48 bytes hold a whole number of 1, 2, 3 and 4-byte values.
    uint8_t pat[48];
    // The low byte comes first: the 24-bit value 0x112233 repeats as 33 22 11.
    for (int i = 0; i < 48; ++i)
        pat[i] = (uint8_t)(v >> (8 * (i % bytes)));
    if (op == Set) {
        // When all bytes of the value are equal, as in 0xFFFF at 16 bpp, one memset fills the
        // span.
        if (bytes == 1 || (pat[0] == pat[1] && pat[1] == pat[2] && (bytes < 4 || pat[2] == pat[3]))) {
            std::memset(p, pat[0], len);
            return true;
        }
        size_t done = std::min<size_t>(len, 48);
        std::memcpy(p, pat, done);
        // Double the written part (a whole number of values) until the span is full.
        while (done < len) {
            // k never exceeds the part already written, so source and target do not overlap. A
            // span of 200 bytes grows 48, 96, 192, 200.
            size_t k = std::min(done, len - done);
            std::memcpy(p + done, p, k);
            done += k;
        }
        return true;
    }
    // Applies f in blocks of 48 bytes, then to the tail. The tail may start at pat[0] again
    // because i is a multiple of 48 and so sits on a pixel boundary.
    auto run = [&](auto f) {
        size_t i = 0;
        for (; i + 48 <= len; i += 48)
            for (size_t j = 0; j < 48; ++j)
                p[i + j] = f(p[i + j], pat[j]);
        for (size_t j = 0; i + j < len; ++j)
            p[i + j] = f(p[i + j], pat[j]);
    };
    if (op == Xor)
        run([](uint8_t d, uint8_t s) { return (uint8_t)(d ^ s); });
    else if (op == And)
        run([](uint8_t d, uint8_t s) { return (uint8_t)(d & s); });
    else
        run([](uint8_t d, uint8_t s) { return (uint8_t)(d | s); });
    return true;
}

// S holds source values already translated to the destination's format and may be null when no
// code reads it. sel chooses the foreground code where nonzero and the background code where zero;
// a zero in cover leaves that destination pixel unchanged.
void Compositor::Span(int32_t y, int32_t x, int32_t n, const uint32_t *S, const uint8_t *sel, const uint8_t *cover)
{
    if (n <= 0)
        return;
    // A pattern mask matters only when a code reads the pattern; otherwise the brush is not
    // consulted.
    bool patMask = brush_ && !brush_->solid && brush_->patternMask && needP_;
    if (!sel && !cover && !patMask && FastSolid(y, x, n))
        return;
    if (fg_ == 0xCC && bg_ == 0xCC && S && !cover) {
        // A plain copy of the source row.
        WriteRow(dst_, x, y, n, S);
        return;
    }
    // The three buffers grow together, so testing the size of d_ is enough.
    if (d_.size() < (size_t)n) {
        d_.resize((size_t)n);
        p_.resize((size_t)n);
        pm_.resize((size_t)n);
    }
    bool anyMasked = false;
    if (needP_)
        Pattern(y, x, n, p_.data(), pm_.data(), anyMasked);
    // Masked pixels get their old value back, and a selector needs the row twice, so the
    // destination is read here even if the codes ignore it.
    bool keep = cover || anyMasked || (sel && fg_ != bg_);
    if (needD_ || keep)
        ReadRow(dst_, x, y, n, d_.data());
    // Saved before RopRow overwrites d_, as this is the only copy of the old pixels.
    if (cover || anyMasked)
        o_.assign(d_.begin(), d_.begin() + n);
    if (sel && fg_ != bg_) {
        // The background code gets its own copy of the destination; run on d_ it would see the
        // foreground result.
        a_.assign(d_.begin(), d_.begin() + n);
        RopRow(fg_, S, needP_ ? p_.data() : nullptr, d_.data(), n);
        RopRow(bg_, S, needP_ ? p_.data() : nullptr, a_.data(), n);
        for (int32_t i = 0; i < n; ++i)
            if (!sel[i])
                d_[i] = a_[i];
    } else {
        RopRow(fg_, S, needP_ ? p_.data() : nullptr, d_.data(), n);
    }
    if (cover || anyMasked)
        for (int32_t i = 0; i < n; ++i)
            if ((cover && !cover[i]) || (anyMasked && !pm_[i]))
                d_[i] = o_[i];
    WriteRow(dst_, x, y, n, d_.data());
}

}  // namespace detail

// ---- block transfers -------------------------------------------------------------

bool BitBlt(const BlitParams &p)
{
    if (!p.dst || !p.dst->Valid() || p.rop4 > 0xFFFF)
        return false;
    const Bitmap &dst = *p.dst;
    // The low byte applies where the mask is 1, the next byte where it is 0: 0xAACC copies the
    // source under set mask bits and keeps the destination elsewhere.
    uint32_t fg = p.rop4 & 0xFF, bg = (p.rop4 >> 8) & 0xFF;
    bool useMask = fg != bg;
    bool useS = Rop3UsesSource(fg) || Rop3UsesSource(bg);
    bool useP = Rop3UsesPattern(fg) || Rop3UsesPattern(bg);
    // Only the bitmaps and brush that the codes read are checked, so the unused ones may be null.
    if (useMask && (!p.mask || !p.mask->Valid() || p.mask->format.bpp != 1))
        return false;
    if (useS && (!p.src || !p.src->Valid()))
        return false;
    if (useP && (!p.brush || !BrushValid(*p.brush)))
        return false;

    RECTL area = RectIntersect(p.dstRect, dst.Bounds());
    // Shrinks area to the part that b covers. With dstRect.left 10, org.x 4 and width 20, column 0
    // of b falls on destination 6 and its end on 26, so area stops at 26. The sums are 64-bit
    // because extreme coordinates would overflow 32.
    auto limit = [&](const Bitmap &b, POINTL org) {
        // Destination columns/rows whose pixel in b lies inside b.
        int64_t l = (int64_t)p.dstRect.left - org.x, t = (int64_t)p.dstRect.top - org.y;
        int64_t x0 = std::max<int64_t>(area.left, l), y0 = std::max<int64_t>(area.top, t);
        int64_t x1 = std::min<int64_t>(area.right, l + b.width), y1 = std::min<int64_t>(area.bottom, t + b.height);
        area = (x0 < x1 && y0 < y1) ? RECTL{(LONG)x0, (LONG)y0, (LONG)x1, (LONG)y1} : RECTL{0, 0, 0, 0};
    };
    if (useS)
        limit(*p.src, p.srcOrigin);
    if (useMask)
        limit(*p.mask, p.maskOrigin);
    // Nothing left to draw counts as success.
    if (RectEmpty(area))
        return true;

    // Source and mask pixel of destination (x, y): (x + off.x, y + off.y).
    int64_t srcOffX = (int64_t)p.srcOrigin.x - p.dstRect.left, srcOffY = (int64_t)p.srcOrigin.y - p.dstRect.top;
    int64_t maskOffX = (int64_t)p.maskOrigin.x - p.dstRect.left, maskOffY = (int64_t)p.maskOrigin.y - p.dstRect.top;

    // A source sharing the destination's memory is read from a copy.
    Bitmap src = useS ? *p.src : Bitmap{};
    BitmapStore tmp;
    // Without the copy, rows written early in an overlapping move would be read again as source.
    // Only the clipped area is copied, and tmp owns the pixels, so it must outlive the loop below.
    if (useS && SharesMemory(src, dst)) {
        int32_t sx = (int32_t)(area.left + srcOffX), sy = (int32_t)(area.top + srcOffY);
        int32_t w = area.right - area.left, h = area.bottom - area.top;
        if (!tmp.Create(w, h, src.format))
            return false;
        // The translation built below reads src.palette, so the copy has to carry it.
        tmp.view.palette = src.palette;
        std::vector<uint32_t> row((size_t)w);
        for (int32_t y = 0; y < h; ++y) {
            ReadRow(src, sx, sy + y, w, row.data());
            WriteRow(tmp.view, 0, y, w, row.data());
        }
        src = tmp.view;
        // Pixel (0, 0) of the copy stands for the top left of area, so the offsets are rebased to
        // it.
        srcOffX = -(int64_t)area.left;
        srcOffY = -(int64_t)area.top;
    }

    Xlate own;
    const Xlate *xl = p.xlate;
    // Without a translation from the caller, one is built from both formats and palettes.
    if (useS && !xl) {
        own = Xlate(src.format, src.palette, dst.format, dst.palette);
        xl = &own;
    }

    // Plain copies of byte-aligned pixels move whole rows.
    bool plainCopy = useS && !useMask && fg == 0xCC && xl->IsIdentity() && src.format.bpp == dst.format.bpp &&
                     dst.format.bpp >= 8;
    Compositor comp(dst, p.brush, fg, bg);
    std::vector<uint32_t> srow, mrow;
    std::vector<uint8_t> sel;
    ForEachClipRect(p.clip, dst.Bounds(), area, [&](const RECTL &r) {
        int32_t n = r.right - r.left;
        // The buffers only grow, so a narrower rectangle after a wider one reuses them.
        if (srow.size() < (size_t)n) {
            srow.resize((size_t)n);
            mrow.resize((size_t)n);
            sel.resize((size_t)n);
        }
        for (int32_t y = r.top; y < r.bottom; ++y) {
            int32_t sx = (int32_t)(r.left + srcOffX);
            int32_t sy = (int32_t)(y + srcOffY);
            if (plainCopy) {
                size_t bpp = (size_t)dst.format.bpp / 8;
                std::memmove(dst.Row(y) + (size_t)r.left * bpp, src.Row(sy) + (size_t)sx * bpp, (size_t)n * bpp);
                continue;
            }
            const uint32_t *S = nullptr;
            if (useS) {
                ReadRow(src, sx, sy, n, srow.data());
                // Translated in place, so the ROP combines values that are all in the
                // destination's format.
                xl->MapRow(srow.data(), srow.data(), n);
                S = srow.data();
            }
            const uint8_t *selp = nullptr;
            if (useMask) {
                int32_t mx = (int32_t)(r.left + maskOffX);
                int32_t my = (int32_t)(y + maskOffY);
                ReadRow(*p.mask, mx, my, n, mrow.data());
                for (int32_t i = 0; i < n; ++i)
                    sel[i] = (uint8_t)mrow[i];
                selp = sel.data();
            }
            comp.Span(y, r.left, n, S, selp);
        }
    });
    return true;
}

bool FillRects(const Bitmap &dst, const RECTL *rects, size_t n, const Brush &brush, uint32_t rop3, const Region *clip)
{
    rop3 &= 0xFF;
    // No source is passed to Span, so codes that read one are refused. A null rects is accepted
    // when n is 0.
    if (!dst.Valid() || (n && !rects) || Rop3UsesSource(rop3) || !BrushValid(brush))
        return false;
    Compositor comp(dst, &brush, rop3);
    // Rectangles are filled one after another, so where two overlap an inverting code such as 0x5A
    // is applied twice and cancels out.
    for (size_t i = 0; i < n; ++i)
        ForEachClipRect(clip, dst.Bounds(), rects[i], [&](const RECTL &r) {
            for (int32_t y = r.top; y < r.bottom; ++y)
                comp.Span(y, r.left, r.right - r.left);
        });
    return true;
}

bool FillRegion(const Bitmap &dst, const Region &rgn, const Brush &brush, uint32_t rop3, const Region *clip)
{
    if (!clip)
        return FillRects(dst, rgn.Rects(), rgn.RectCount(), brush, rop3, nullptr);
    // Intersects a copy, leaving the caller's region as it was; the result already respects clip,
    // so FillRects gets none.
    Region r(rgn);
    if (!r.Intersect(*clip))
        return false;
    return FillRects(dst, r.Rects(), r.RectCount(), brush, rop3, nullptr);
}

// ---- masks -------------------------------------------------------------------------

bool DrawMask(const Bitmap &dst, int32_t x, int32_t y, const MaskView &mask, Rgb color, const Region *clip)
{
    if (!dst.Valid() || (mask.bpp != 1 && mask.bpp != 8) || mask.width < 0 || mask.height < 0)
        return false;
    // Tested before the bits pointer, so an empty mask may have null bits.
    if (mask.width == 0 || mask.height == 0)
        return true;
    if (!mask.bits)
        return false;
    // A negative stride means later rows lie at lower addresses, with bits still at the first row;
    // its magnitude must hold a full row.
    size_t a = (size_t)(mask.stride < 0 ? -mask.stride : mask.stride);
    if (a < MinStride(mask.width, mask.bpp))
        return false;

    Brush brush;
    brush.color = EncodeRgb(dst.format, dst.palette, color);
    Compositor comp(dst, &brush, 0xF0);
    // Palette indexes cannot be mixed arithmetically, so on indexed destinations an 8-bit mask is
    // cut to on or off instead.
    bool blend = mask.bpp == 8 && !dst.format.IsIndexed();
    std::vector<uint8_t> cover;
    std::vector<uint32_t> d;
    // The far edges are added in 64 bits and capped, so a mask placed near the coordinate limit
    // does not wrap round.
    RECTL box{x, y, (LONG)std::min<int64_t>((int64_t)x + mask.width, INT32_MAX),
              (LONG)std::min<int64_t>((int64_t)y + mask.height, INT32_MAX)};
    ForEachClipRect(clip, dst.Bounds(), box, [&](const RECTL &r) {
        int32_t n = r.right - r.left;
        cover.resize((size_t)n);
        d.resize((size_t)n);
        for (int32_t row = r.top; row < r.bottom; ++row) {
            const uint8_t *m = mask.bits + (ptrdiff_t)(row - y) * mask.stride;
            int32_t mx = r.left - x;
            if (mask.bpp == 1) {
                // The leftmost pixel is the highest bit: pixel 10 is read from byte 1, shifted
                // right by 5.
                for (int32_t i = 0; i < n; ++i)
                    cover[i] = (m[(mx + i) >> 3] >> (7 - ((mx + i) & 7))) & 1;
                comp.Span(row, r.left, n, nullptr, nullptr, cover.data());
            } else if (!blend) {
                // Coverage from 128 up paints the pixel; 127 leaves it.
                for (int32_t i = 0; i < n; ++i)
                    cover[i] = m[mx + i] >= 128;
                comp.Span(row, r.left, n, nullptr, nullptr, cover.data());
            } else {
                ReadRow(dst, r.left, row, n, d.data());
                bool changed = false;
                for (int32_t i = 0; i < n; ++i) {
                    uint32_t c = m[mx + i];
                    if (!c)
                        continue;
                    changed = true;
                    // Full coverage takes the encoded colour directly, saving the decode and mix.
                    if (c == 255) {
                        d[i] = brush.color;
                        continue;
                    }
                    Rgb under = DecodeValue(dst.format, dst.palette, d[i]);
                    // Weighted mean with rounding: coverage 128 of 255 over 0 gives (32640 + 127)
                    // / 255 = 128.
                    auto mixc = [&](uint32_t fgc, uint32_t bgc) { return (fgc * c + bgc * (255 - c) + 127) / 255; };
                    Rgb out = RgbOf(mixc(RedOf(color), RedOf(under)), mixc(GreenOf(color), GreenOf(under)),
                                    mixc(BlueOf(color), BlueOf(under)));
                    d[i] = EncodeRgb(dst.format, dst.palette, out);
                }
                // A row that the mask leaves uncovered is not written back.
                if (changed)
                    WriteRow(dst, r.left, row, n, d.data());
            }
        }
    });
    return true;
}

}  // namespace raster
