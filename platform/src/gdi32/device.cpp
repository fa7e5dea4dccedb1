// The raster device: device-space drawing of memory DCs and the display,
// through the raster core; and brushes realised for a bitmap.
#include "gdi32/gdiinternal.h"

namespace gdi {

// Draws fills, strokes, gradients, masks and bitmap transfers on a surface by translating
// device-level calls into raster core calls. Each drawing method asks Surface() for its target and
// fails if that is missing or invalid. Brushes are first realised for the target's format and
// palette into a RealBrush, whose brush member points at the pattern and mask stored beside it, so
// that object must stay in place until the drawing ends. A null brush or pen counts as success
// with nothing drawn.
bool RealizeBrush(const raster::Bitmap &dst, const BrushUse &use, RealBrush &out)
{
    // Clears what an earlier use may have left, such as a pattern mask that would otherwise affect
    // a solid brush.
    out = RealBrush();
    const BrushObj *b = use.brush;
    if (!b || b->style == BS_NULL) {
        out.none = true;
        return true;
    }
    const raster::Format &f = dst.format;
    out.brush.origin = POINTL{use.origin.x, use.origin.y};
    switch (b->style) {
    case BS_SOLID:
        out.brush.solid = true;
        out.brush.color = raster::EncodeRgb(f, dst.palette, use.color);
        return true;
    case BS_HATCHED: {
        if (!raster::HatchMask((int)b->hatch, out.mask))
            return false;
        raster::Xlate x(out.mask.view.format, nullptr, f, dst.palette);
        // The hatch is a mask of two values, so two source colours are enough to turn it into a
        // coloured pattern.
        x.SourceColors({use.bkColor, use.color});  // 0 background, 1 the hatch line
        if (!raster::RealizePattern(out.mask.view, x, f, out.pattern))
            return false;
        out.brush.solid = false;
        out.brush.pattern = &out.pattern.view;
        // In transparent mode the mask limits drawing to the hatch lines and the background
        // between them stays. In opaque mode there is no mask and both colours are drawn.
        if (!use.opaque)
            out.brush.patternMask = &out.mask.view;
        return true;
    }
    case BS_PATTERN:
    case BS_DIBPATTERNPT: {
        const raster::Bitmap &pat = b->pattern.view;
        // The pattern's own colours are the starting point; monochrome and palette-indexed
        // patterns then replace them with the colours that MakeBrushUse took from the DC.
        raster::Xlate x(pat.format, pat.palette, f, dst.palette);
        if (b->monoPattern)
            x.SourceColors({use.textColor, use.bkColor});  // 0 bits text colour, 1 bits background
        else if (b->palColors)
            x.SourceColors(use.patternColors);
        if (!raster::RealizePattern(pat, x, f, out.pattern))
            return false;
        out.brush.solid = false;
        out.brush.pattern = &out.pattern.view;
        return true;
    }
    default:
        out.none = true;
        return true;
    }
}

bool RasterDevice::Blt(const BltCall &c)
{
    const raster::Bitmap *dst = Surface();
    if (!dst || !dst->Valid())
        return false;
    RealBrush rb;
    // A brush is required only if the raster operation reads one. A plain source copy such as 0xCC
    // works without it, and the empty brush passed on below is then ignored.
    if (raster::Rop3UsesPattern(c.rop3)) {
        if (!c.brush || !RealizeBrush(*dst, *c.brush, rb))
            return false;
        if (rb.none)
            return true;  // a null brush draws nothing
    }
    // Stretching needs a source, so a call marked as stretch without one goes through the plain
    // path.
    if (c.stretch && c.src) {
        raster::StretchParams p;
        p.dst = dst;
        p.dstRect = c.dst;
        p.src = c.src;
        p.srcRect = c.srcRect;
        p.xlate = c.xlate;
        p.mode = (raster::StretchMode)c.stretchMode;
        p.brush = &rb.brush;
        p.rop3 = c.rop3;
        p.clip = c.clip;
        return raster::StretchBlt(p);
    }
    raster::BlitParams p;
    p.dst = dst;
    p.dstRect = c.dst;
    p.src = c.src;
    p.srcOrigin = POINTL{c.srcRect.left, c.srcRect.top};
    p.xlate = c.xlate;
    p.brush = &rb.brush;
    // The same operation goes into both bytes, so foreground and background are treated alike:
    // 0xCC becomes 0xCCCC.
    p.rop4 = c.rop3 | (c.rop3 << 8);
    p.clip = c.clip;
    return raster::BitBlt(p);
}

namespace {

// Runs draw(surface, brush) with the brush realised for the surface; a null
// brush draws nothing.
template <class F> bool WithBrush(const raster::Bitmap *dst, const BrushUse &use, F draw)
{
    if (!dst || !dst->Valid())
        return false;
    RealBrush rb;
    if (!RealizeBrush(*dst, use, rb))
        return false;
    // The realised brush lives on this stack frame, so draw must finish with it before returning.
    return rb.none || draw(*dst, rb.brush);
}

}  // namespace

bool RasterDevice::FillPath(const raster::Path &path, raster::FillRule rule, const BrushUse &brush, int rop2,
                            const raster::Region *clip)
{
    return WithBrush(Surface(), brush, [&](const raster::Bitmap &dst, const raster::Brush &b) {
        return raster::FillPath(dst, path, rule, b, raster::Rop3FromRop2(rop2), clip);
    });
}

bool RasterDevice::StrokePath(const raster::Path &path, const PenUse &pen, int rop2, const raster::Region *clip)
{
    const raster::Bitmap *dst = Surface();
    if (!dst || !dst->Valid())
        return false;
    // Tested after the surface, so a null pen on an invalid surface still reports failure.
    if (pen.null)
        return true;
    raster::Brush b, gap;
    b.color = raster::EncodeRgb(dst->format, dst->palette, pen.color);
    gap.color = raster::EncodeRgb(dst->format, dst->palette, pen.bkColor);
    // Gaps are painted in the background colour only for dashed cosmetic pens in opaque mode. For
    // others a null gap brush is passed, and what lies between the dashes stays.
    bool gaps = pen.pen.cosmetic && !pen.pen.dashes.empty() && pen.opaque;
    return raster::StrokePath(*dst, path, pen.pen, b, raster::Rop3FromRop2(rop2), clip, gaps ? &gap : nullptr);
}

// Takes a ternary raster code directly, unlike FillPath and StrokePath, which convert a binary one
// with Rop3FromRop2.
bool RasterDevice::FillRegion(const raster::Region &rgn, const BrushUse &brush, uint32_t rop3,
                              const raster::Region *clip)
{
    return WithBrush(Surface(), brush, [&](const raster::Bitmap &dst, const raster::Brush &b) {
        return raster::FillRegion(dst, rgn, b, rop3, clip);
    });
}

bool RasterDevice::GradientFill(const raster::GradientVertex *v, size_t nv, const ULONG *mesh, size_t nMesh,
                                raster::GradientKind kind, const raster::Region *clip)
{
    const raster::Bitmap *dst = Surface();
    if (!dst || !dst->Valid())
        return false;
    return raster::GradientFill(*dst, v, nv, mesh, nMesh, kind, clip);
}

// The colour is passed as RGB and not encoded for the surface first, unlike the pen colours in
// StrokePath.
bool RasterDevice::DrawMask(int32_t x, int32_t y, const raster::MaskView &mask, raster::Rgb color,
                            const raster::Region *clip)
{
    const raster::Bitmap *dst = Surface();
    if (!dst || !dst->Valid())
        return false;
    return raster::DrawMask(*dst, x, y, mask, color, clip);
}

}  // namespace gdi
