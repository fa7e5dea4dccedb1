// The engine's drawing simulations on engine bitmaps: block transfers with
// ROP4, masks and brushes, stretching, erasing, painting, paths, lines and
// gradients.  All of them draw through the raster core; on a device-managed
// surface they draw on a copy that the driver reads back and takes again
// through its DrvCopyBits.
#include "winddi/engine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace eng {

namespace {

const ULONG kR2Nop = 11;  // the background mix of hatches drawn transparent

RECTL Intersect(const RECTL &a, const RECTL &b)
{
    RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        r = RECTL{0, 0, 0, 0};
    return r;
}

RECTL Normalized(const RECTL &r)
{
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

bool Inverted(const RECTL &r)
{
    return r.right < r.left || r.bottom < r.top;
}

// Bounds of a path's points in whole pixels, grown by margin pixels.
RECTL PathBounds(const raster::Path &path, int64_t margin)
{
    FIX l, t, r, b;
    path.Bounds(l, t, r, b);
    int64_t x0 = (int64_t)(l >> 4) - margin, y0 = (int64_t)(t >> 4) - margin;
    int64_t x1 = (int64_t)(r >> 4) + 1 + margin, y1 = (int64_t)(b >> 4) + 1 + margin;
    auto clamp = [](int64_t v) { return (LONG)std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, v)); };
    return RECTL{clamp(x0), clamp(y0), clamp(x1), clamp(y1)};
}

// A source bitmap as the core sees it and the translation of its values.
struct SourceRead {
    ColorModel model;
    raster::Bitmap view;
    std::unique_ptr<ValueMap> map;
    bool Open(Surface &src, XLATEOBJ *pxlo)
    {
        model = ModelOf(src);
        if (!ViewOf(src, model, view))
            return false;
        map.reset(new (std::nothrow) ValueMap(pxlo, model.format.bpp));
        return map && map->ok;
    }
};

// The source values a drawing reads, in the destination's format: the
// source's own bits when the translation changes nothing, else a translated
// copy of the part that is read (crop, in source coordinates).
struct SourceView {
    raster::Bitmap view;
    raster::BitmapStore copy;
    POINTL shift = {0, 0};   // source coordinates minus view coordinates

    bool Make(Surface &src, XLATEOBJ *pxlo, const raster::Bitmap &dst, RECTL crop)
    {
        SourceRead in;
        if (!in.Open(src, pxlo))
            return false;
        const raster::Bitmap &sv = in.view;
        const ValueMap &map = *in.map;
        if (map.identity && in.model.format.bpp == dst.format.bpp) {
            // The same values: let the core copy them as they are.
            view = sv;
            view.format = dst.format;
            view.palette = dst.palette;
            shift = POINTL{0, 0};
            return true;
        }
        crop = Intersect(crop, sv.Bounds());
        if (crop.right <= crop.left) {
            view = raster::Bitmap();
            return true;  // nothing of the source is read
        }
        int32_t w = crop.right - crop.left, h = crop.bottom - crop.top;
        if (!copy.Create(w, h, dst.format))
            return false;
        copy.view.palette = dst.palette;
        uint32_t mask = dst.format.ValueMask();
        std::vector<uint32_t> row((size_t)w);
        for (int32_t y = 0; y < h; ++y) {
            raster::ReadRow(sv, crop.left, crop.top + y, w, row.data());
            for (uint32_t &v : row)
                v = map.Map(v) & mask;
            raster::WriteRow(copy.view, 0, y, w, row.data());
        }
        view = copy.view;
        shift = POINTL{crop.left, crop.top};
        return true;
    }
};

// The colours a halftoning stretch averages: a 32-bit copy of the part of
// the source that is read, in the colours the destination's core sees.
bool ColorSource(Surface &src, XLATEOBJ *pxlo, const ColorModel &dstModel, RECTL crop, raster::BitmapStore &out)
{
    SourceRead in;
    if (!in.Open(src, pxlo))
        return false;
    const raster::Bitmap &sv = in.view;
    const ColorModel &sm = in.model;
    const ValueMap &map = *in.map;
    crop = Intersect(crop, sv.Bounds());
    if (crop.right <= crop.left)
        return false;
    int32_t w = crop.right - crop.left, h = crop.bottom - crop.top;
    if (!out.Create(w, h, raster::Format::Xrgb32()))
        return false;
    std::vector<uint32_t> row((size_t)w);
    uint32_t lastV = 0, lastC = 0;
    bool have = false;
    for (int32_t y = 0; y < h; ++y) {
        raster::ReadRow(sv, crop.left, crop.top + y, w, row.data());
        for (uint32_t &v : row) {
            if (have && v == lastV) {
                v = lastC;
                continue;
            }
            raster::Rgb c;
            if (map.KnowsColors())
                c = map.SourceColor(v);
            else if (map.identity)
                c = sm.Color(v);
            else
                c = dstModel.Color(map.Map(v));
            lastV = v;
            lastC = dstModel.ToRaster(c);
            have = true;
            v = lastC;
        }
        raster::WriteRow(out.view, 0, y, w, row.data());
    }
    return true;
}

// A direct source (24 or 32 bpp) whose colours follow from its values alone,
// as its own model or the translation's source palette reads them: the
// format they are read in and whether red and blue come exchanged as the
// destination's core sees them.  Its rows can go to the halftoning filter
// as they are, with no translated copy of the source.
bool DirectColors(const SourceRead &in, const ColorModel &dstModel, raster::Format &f, bool &swap)
{
    int bpp = in.model.format.bpp;
    if (bpp != 24 && bpp != 32)
        return false;
    const ValueMap &map = *in.map;
    if (map.KnowsColors()) {
        if (!map.SourceFormat(f, swap))
            return false;
    } else if (map.identity) {
        f = in.model.format;
        swap = in.model.swapRB;
    } else {
        return false;
    }
    swap = swap != dstModel.swapRB;
    return true;
}

// The rectangle of the source a stretch reads, kept inside the source and
// at least one pixel (pixels beyond the source read as its edge).
RECTL StretchCrop(const RECTL &srcRect, const raster::Bitmap &src)
{
    RECTL n = Normalized(srcRect);
    LONG l = std::max<LONG>(0, std::min<LONG>(n.left, src.width - 1));
    LONG t = std::max<LONG>(0, std::min<LONG>(n.top, src.height - 1));
    LONG r = std::max<LONG>(l + 1, std::min<LONG>(n.right, src.width));
    LONG b = std::max<LONG>(t + 1, std::min<LONG>(n.bottom, src.height));
    return RECTL{l, t, r, b};
}

RECTL Shifted(const RECTL &r, LONG dx, LONG dy)
{
    return RECTL{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
}

// One stretch of (a view of) the source into a destination view.
bool StretchInto(const raster::Bitmap &dst, const RECTL &dstRect, Surface &src, XLATEOBJ *pxlo,
                 const ColorModel &dstModel, const RECTL &srcRect, ULONG iMode, const raster::Brush *brush,
                 ULONG rop3, const raster::Region *clip)
{
    ColorModel sm = ModelOf(src);
    raster::Bitmap sv;
    if (!ViewOf(src, sm, sv))
        return false;
    raster::StretchParams sp;
    sp.dst = &dst;
    sp.dstRect = dstRect;
    sp.mode = (raster::StretchMode)iMode;
    sp.brush = brush;
    sp.rop3 = rop3;
    sp.clip = clip;
    RECTL crop = StretchCrop(srcRect, sv);
    raster::BitmapStore colors;
    SourceView values;
    raster::Xlate toDst;
    SourceRead direct;
    raster::Format directFormat;
    bool swap = false;
    if (iMode == HALFTONE && direct.Open(src, pxlo) && DirectColors(direct, dstModel, directFormat, swap)) {
        // Shrinking or growing a photo: its rows are read as they are.
        toDst = raster::Xlate(directFormat, nullptr, dst.format, dst.palette);
        toDst.SwapSourceRedBlue(swap);
        sp.src = &sv;
        sp.xlate = &toDst;
        sp.srcRect = srcRect;
    } else if (iMode == HALFTONE) {
        if (!ColorSource(src, pxlo, dstModel, crop, colors))
            return false;
        toDst = raster::Xlate(colors.view.format, nullptr, dst.format, dst.palette);
        sp.src = &colors.view;
        sp.xlate = &toDst;
        sp.srcRect = Shifted(srcRect, crop.left, crop.top);
    } else {
        if (!values.Make(src, pxlo, dst, crop) || !values.view.Valid())
            return false;
        sp.src = &values.view;
        sp.srcRect = Shifted(srcRect, values.shift.x, values.shift.y);
    }
    return raster::StretchBlt(sp);
}

}  // namespace

bool Rop3OfMix(MIX mix, bool background, ULONG &rop3)
{
    int rop2 = (int)((background ? mix >> 8 : mix) & 0xFF);
    if (rop2 < 1 || rop2 > 16)
        return false;
    rop3 = raster::Rop3FromRop2(rop2);
    return true;
}

// ---- drawing targets ---------------------------------------------------------

Target::~Target()
{
    if (temp_) {
        EngUnlockSurface(tempSo_);
        EngDeleteSurface(temp_);
    }
}

bool Target::Begin(SURFOBJ *pso, const RECTL &bounds, CLIPOBJ *pco)
{
    surf_ = SurfaceOf(pso);
    if (!surf_)
        return false;
    pso_ = pso;
    pco_ = pco;
    bpp = BppOf(pso->iBitmapFormat);
    if (!bpp || !ClipRegion(pco, region, noClip))
        return false;
    area = Intersect(bounds, RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy});
    if (!noClip)
        area = Intersect(area, region.Bounds());
    model = ModelOf(*surf_);
    if (!surf_->device)
        return ViewOf(*surf_, model, view);

    // A device-managed surface: the driver must hand the area over.  While
    // it is taking an area back it cannot be drawn on: a simulation started
    // from its DrvCopyBits would call that DrvCopyBits again without end.
    if (surf_->handingBack) {
        SetLastError(ERROR_BUSY);
        return false;
    }
    Device *d = DeviceOf(pso->hdev);
    PFN_DrvCopyBits copy = d ? d->Get<PFN_DrvCopyBits>(INDEX_DrvCopyBits) : nullptr;
    if (!copy)
        return false;
    if (Empty())
        return true;
    // A copy as large as the surface, so that coordinates stay as they are;
    // only the rows of the area are ever touched.
    temp_ = reinterpret_cast<HSURF>(EngCreateBitmap(pso->sizlBitmap, 0, pso->iBitmapFormat, BMF_TOPDOWN, nullptr));
    if (!temp_ || !EngAssociateSurface(temp_, pso->hdev, 0))
        return false;
    tempSo_ = EngLockSurface(temp_);
    Surface *ts = SurfaceOf(temp_);
    ts->pal = surf_->pal;
    RECTL r = area;
    POINTL at = {area.left, area.top};
    if (!copy(tempSo_, pso, nullptr, nullptr, &r, &at))
        return false;
    // The driver may have been given reason to delete the surface.
    if (SurfaceOf(pso) != surf_)
        return false;
    model = ModelOf(*ts);
    return ViewOf(*ts, model, view);
}

bool Target::End()
{
    if (SurfaceOf(pso_) != surf_)
        return false;
    surf_->so.iUniq = NextUniq();
    if (!temp_)
        return true;
    Device *d = DeviceOf(pso_->hdev);
    PFN_DrvCopyBits copy = d ? d->Get<PFN_DrvCopyBits>(INDEX_DrvCopyBits) : nullptr;
    if (!copy)
        return false;
    RECTL r = area;
    POINTL at = {area.left, area.top};
    Surface *s = surf_;
    ++s->handingBack;
    BOOL ok = copy(pso_, tempSo_, pco_, nullptr, &r, &at);
    // The driver may have deleted the surface meanwhile.
    if (SurfaceOf(pso_) == s)
        --s->handingBack;
    return ok != FALSE;
}

namespace {

// A pattern brush for the target, or a failure when the ROP needs one that
// cannot be had.  Hatches drawn with an R2_NOP background leave the gaps.
bool BrushFor(const Target &t, BRUSHOBJ *pbo, const POINTL *origin, bool needed, RasterBrush &rb,
              bool transparentHatch = false)
{
    if (!needed)
        return true;
    if (!rb.Make(pbo, origin, t.model, t.bpp))
        return false;
    if (transparentHatch && !rb.brush.solid)
        rb.MaskHatch(pbo);
    return true;
}

}  // namespace

}  // namespace eng

using namespace eng;

// ---- block transfers -------------------------------------------------------------

PDAPI BOOL APIENTRY EngBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                              RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo,
                              POINTL *pptlBrush, ROP4 rop4)
{
    if (!psoTrg || !prclTrg || rop4 > 0xFFFF || Inverted(*prclTrg))
        return FALSE;
    ULONG fg = rop4 & 0xFF, bg = (rop4 >> 8) & 0xFF;
    bool useS = raster::Rop3UsesSource(fg) || raster::Rop3UsesSource(bg);
    bool useP = raster::Rop3UsesPattern(fg) || raster::Rop3UsesPattern(bg);
    bool useMask = fg != bg;
    Surface *src = useS ? SurfaceOf(psoSrc) : nullptr;
    Surface *mask = useMask ? SurfaceOf(psoMask) : nullptr;
    if ((useS && (!src || src->device || !pptlSrc)) ||
        (useMask && (!mask || mask->device || psoMask->iBitmapFormat != BMF_1BPP)))
        return FALSE;
    RECTL dst = *prclTrg;
    Target t;
    if (!t.Begin(psoTrg, dst, pco))
        return FALSE;
    if (t.Empty())
        return TRUE;
    RasterBrush rb;
    if (!BrushFor(t, pbo, pptlBrush, useP, rb))
        return FALSE;

    raster::BlitParams bp;
    bp.dst = &t.view;
    bp.dstRect = dst;
    bp.rop4 = rop4;
    bp.clip = t.clip();
    bp.brush = useP ? &rb.brush : nullptr;
    SourceView sv;
    if (useS) {
        // The part of the source the visible area reads.
        RECTL crop = Shifted(t.area, dst.left - pptlSrc->x, dst.top - pptlSrc->y);
        if (!sv.Make(*src, pxlo, t.view, crop))
            return FALSE;
        if (!sv.view.Valid())
            return t.End() ? TRUE : FALSE;  // the source lies outside its bitmap: nothing to copy
        bp.src = &sv.view;
        bp.srcOrigin = POINTL{pptlSrc->x - sv.shift.x, pptlSrc->y - sv.shift.y};
    }
    raster::Bitmap mv;
    if (useMask) {
        ColorModel mm = ModelOf(*mask);
        if (!ViewOf(*mask, mm, mv))
            return FALSE;
        bp.mask = &mv;
        bp.maskOrigin = pptlMask ? *pptlMask : POINTL{0, 0};
    }
    if (!raster::BitBlt(bp))
        return FALSE;
    return t.End() ? TRUE : FALSE;
}

PDAPI BOOL APIENTRY EngCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                RECTL *prclDest, POINTL *pptlSrc)
{
    // Copies between device-managed surfaces are the driver's own work.
    Surface *d = SurfaceOf(psoDest), *s = SurfaceOf(psoSrc);
    if (!d || !s || d->device || s->device)
        return FALSE;
    return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

PDAPI BOOL APIENTRY EngEraseSurface(SURFOBJ *pso, RECTL *prcl, ULONG iColor)
{
    if (!pso || !prcl || Inverted(*prcl))
        return FALSE;
    Target t;
    if (!t.Begin(pso, *prcl, nullptr))
        return FALSE;
    if (t.Empty())
        return TRUE;
    raster::Brush b;
    b.solid = true;
    b.color = iColor & t.view.format.ValueMask();
    if (!raster::FillRects(t.view, &t.area, 1, b, 0xF0, nullptr))
        return FALSE;
    return t.End() ? TRUE : FALSE;
}

// ---- stretching ----------------------------------------------------------------

PDAPI BOOL APIENTRY EngStretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                     XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest,
                                     RECTL *prclSrc, POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, DWORD rop4)
{
    if (!psoDest || !prclDest || !prclSrc || rop4 > 0xFFFF || iMode < BLACKONWHITE || iMode > HALFTONE)
        return FALSE;
    RECTL dRect = *prclDest, sRect = *prclSrc;
    if (dRect.left == dRect.right || dRect.top == dRect.bottom || sRect.left == sRect.right ||
        sRect.top == sRect.bottom)
        return FALSE;
    ULONG fg = rop4 & 0xFF, bg = (rop4 >> 8) & 0xFF;
    bool useS = raster::Rop3UsesSource(fg) || raster::Rop3UsesSource(bg);
    bool useP = raster::Rop3UsesPattern(fg) || raster::Rop3UsesPattern(bg);
    Surface *src = SurfaceOf(psoSrc);
    Surface *mask = psoMask ? SurfaceOf(psoMask) : nullptr;
    if (!src || src->device || (psoMask && (!mask || mask->device || psoMask->iBitmapFormat != BMF_1BPP)))
        return FALSE;
    // Different ROPs for the two sides of a mask need the mask.
    if (fg != bg && !mask)
        return FALSE;
    Target t;
    if (!t.Begin(psoDest, Normalized(dRect), pco))
        return FALSE;
    if (t.Empty())
        return TRUE;
    RasterBrush rb;
    if (!BrushFor(t, pbo, nullptr, useP, rb))
        return FALSE;
    const raster::Brush *brush = useP ? &rb.brush : nullptr;

    if (!mask) {
        // One ROP: straight into the destination.
        if (!StretchInto(t.view, dRect, *src, pxlo, t.model, sRect, iMode, brush, fg, t.clip()))
            return FALSE;
        return t.End() ? TRUE : FALSE;
    }

    // With a mask: the stretched source and the mask stretched alike, each
    // the size of the visible area, then one masked transfer.
    LONG ax = t.area.left, ay = t.area.top;
    int32_t aw = t.area.right - t.area.left, ah = t.area.bottom - t.area.top;
    RECTL local = Shifted(dRect, ax, ay);
    raster::BitmapStore stretched, mstretched;
    if (!stretched.Create(aw, ah, t.view.format) || !mstretched.Create(aw, ah, raster::Format::Indexed(1)))
        return FALSE;
    stretched.view.palette = t.view.palette;
    if (useS && !StretchInto(stretched.view, local, *src, pxlo, t.model, sRect, iMode, nullptr, 0xCC, nullptr))
        return FALSE;
    ColorModel mm = ModelOf(*mask);
    raster::Bitmap mv;
    if (!ViewOf(*mask, mm, mv))
        return FALSE;
    mv.format = raster::Format::Indexed(1);
    mv.palette = nullptr;
    POINTL mo = pptlMask ? *pptlMask : POINTL{0, 0};
    RECTL ns = Normalized(sRect);
    RECTL mRect = Shifted(sRect, ns.left - mo.x, ns.top - mo.y);
    raster::StretchParams mp;
    mp.dst = &mstretched.view;
    mp.dstRect = local;
    mp.src = &mv;
    mp.srcRect = mRect;
    mp.mode = raster::StretchMode::ColorOnColor;
    if (!raster::StretchBlt(mp))
        return FALSE;
    raster::BlitParams bp;
    bp.dst = &t.view;
    bp.dstRect = t.area;
    bp.src = useS ? &stretched.view : nullptr;
    bp.mask = &mstretched.view;
    bp.brush = brush;
    bp.rop4 = rop4;
    bp.clip = t.clip();
    if (!raster::BitBlt(bp))
        return FALSE;
    return t.End() ? TRUE : FALSE;
}

PDAPI BOOL APIENTRY EngStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                  XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest,
                                  RECTL *prclSrc, POINTL *pptlMask, ULONG iMode)
{
    // A mask copies the source where its bits are 1 and keeps the
    // destination where they are 0.
    return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                            iMode, nullptr, psoMask ? 0xAACC : 0xCCCC);
}

// ---- painting and paths ------------------------------------------------------------

PDAPI BOOL APIENTRY EngPaint(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix)
{
    ULONG rop3;
    if (!pso || !Rop3OfMix(mix, false, rop3))
        return FALSE;
    Target t;
    if (!t.Begin(pso, RECTL{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, pco))
        return FALSE;
    if (t.Empty())
        return TRUE;
    RasterBrush rb;
    if (!BrushFor(t, pbo, pptlBrushOrg, raster::Rop3UsesPattern(rop3), rb, (mix >> 8 & 0xFF) == kR2Nop))
        return FALSE;
    if (!raster::FillRects(t.view, &t.area, 1, rb.brush, rop3, t.clip()))
        return FALSE;
    return t.End() ? TRUE : FALSE;
}

namespace {

bool FillWith(Target &t, const raster::Path &path, FLONG flOptions, BRUSHOBJ *pbo, POINTL *org, MIX mix)
{
    ULONG rop3;
    if (!Rop3OfMix(mix, false, rop3))
        return false;
    RasterBrush rb;
    if (!BrushFor(t, pbo, org, raster::Rop3UsesPattern(rop3), rb, (mix >> 8 & 0xFF) == kR2Nop))
        return false;
    raster::FillRule rule = flOptions == FP_WINDINGMODE ? raster::FillRule::Winding : raster::FillRule::Alternate;
    return raster::FillPath(t.view, path, rule, rb.brush, rop3, t.clip());
}

// The pen of a LINEATTRS: geometric lines in world units through the
// transform, cosmetic ones a pixel wide with style units of the device.
bool PenOf(const LINEATTRS &la, XFORMOBJ *pxo, SURFOBJ *pso, raster::Pen &pen, double &reach)
{
    pen = raster::Pen();
    if (la.cstyle && !la.pstyle)
        return false;
    if (la.fl & LA_GEOMETRIC) {
        XFORML m = {1, 0, 0, 1, 0, 0};
        if (pxo && XFORMOBJ_iGetXform(pxo, &m) == DDI_ERROR)
            return false;
        double w = la.elWidth.e;
        if (!std::isfinite(w) || w < 0 || w > 1e6)
            return false;
        pen.cosmetic = false;
        pen.width = w;
        pen.cap = la.iEndCap == ENDCAP_SQUARE ? raster::LineCap::Square
                  : la.iEndCap == ENDCAP_BUTT ? raster::LineCap::Flat
                                              : raster::LineCap::Round;
        pen.join = la.iJoin == JOIN_BEVEL ? raster::LineJoin::Bevel
                   : la.iJoin == JOIN_MITER ? raster::LineJoin::Miter
                                            : raster::LineJoin::Round;
        double limit = la.eMiterLimit;
        pen.miterLimit = std::isfinite(limit) && limit >= 1 ? limit : 10.0;
        pen.m11 = m.eM11, pen.m12 = m.eM12, pen.m21 = m.eM21, pen.m22 = m.eM22;
        for (ULONG i = 0; i < la.cstyle; ++i) {
            double d = la.pstyle[i].e;
            if (!std::isfinite(d) || d < 0)
                return false;
            pen.dashes.push_back(d);
        }
        pen.dashOffset = std::isfinite(la.elStyleState.e) ? la.elStyleState.e : 0.0;
        double scale = std::max({(double)std::fabs(m.eM11) + std::fabs(m.eM21), (double)std::fabs(m.eM12) + std::fabs(m.eM22), 1e-9});
        double join = pen.join == raster::LineJoin::Miter ? pen.miterLimit : 1.5;
        reach = w * scale * join / 2 + 2;
    } else {
        // A style unit is denStyleStep / xStyleStep pixels on the device.
        double unit = 1.0;
        if (Device *d = DeviceOf(pso->hdev))
            if (d->hasGdi && d->gdi.xStyleStep > 0 && d->gdi.denStyleStep > 0)
                unit = (double)d->gdi.denStyleStep / d->gdi.xStyleStep;
        if (la.fl & LA_ALTERNATE) {
            pen.dashes = {1, 1};
        } else {
            for (ULONG i = 0; i < la.cstyle; ++i) {
                if (la.pstyle[i].l < 0)
                    return false;
                pen.dashes.push_back(la.pstyle[i].l * unit);
            }
        }
        ULONG state = (ULONG)la.elStyleState.l;
        pen.dashOffset = ((state >> 16) + (state & 0xFFFF) / 65536.0) * unit;
        reach = 2;
    }
    bool allZero = !pen.dashes.empty() && std::all_of(pen.dashes.begin(), pen.dashes.end(), [](double d) { return d == 0; });
    if (allZero)
        pen.dashes.clear();
    if ((la.fl & LA_STARTGAP) && !pen.dashes.empty())
        pen.dashOffset += pen.dashes[0];
    return true;
}

bool StrokeWith(Target &t, const raster::Path &path, const raster::Pen &pen, BRUSHOBJ *pbo, POINTL *org, MIX mix)
{
    ULONG rop3;
    if (!Rop3OfMix(mix, false, rop3))
        return false;
    RasterBrush rb;
    if (!BrushFor(t, pbo, org, raster::Rop3UsesPattern(rop3), rb))
        return false;
    return raster::StrokePath(t.view, path, pen, rb.brush, rop3, t.clip());
}

}  // namespace

PDAPI BOOL APIENTRY EngFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg,
                                MIX mix, FLONG flOptions)
{
    raster::Path path;
    if (!pso || !RasterPath(ppo, path) || (flOptions != FP_ALTERNATEMODE && flOptions != FP_WINDINGMODE))
        return FALSE;
    Target t;
    if (!t.Begin(pso, PathBounds(path, 1), pco))
        return FALSE;
    if (t.Empty() || path.Empty())
        return TRUE;
    if (!FillWith(t, path, flOptions, pbo, pptlBrushOrg, mix))
        return FALSE;
    return t.End() ? TRUE : FALSE;
}

PDAPI BOOL APIENTRY EngStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                                  POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix)
{
    raster::Path path;
    raster::Pen pen;
    double reach = 0;
    if (!pso || !plineattrs || !RasterPath(ppo, path) || !PenOf(*plineattrs, pxo, pso, pen, reach))
        return FALSE;
    Target t;
    if (!t.Begin(pso, PathBounds(path, (int64_t)std::ceil(reach)), pco))
        return FALSE;
    if (t.Empty() || path.Empty())
        return TRUE;
    if (!StrokeWith(t, path, pen, pbo, pptlBrushOrg, mix))
        return FALSE;
    return t.End() ? TRUE : FALSE;
}

PDAPI BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                         BRUSHOBJ *pboStroke, LINEATTRS *plineattrs, BRUSHOBJ *pboFill,
                                         POINTL *pptlBrushOrg, MIX mixFill, FLONG flOptions)
{
    raster::Path path;
    raster::Pen pen;
    double reach = 0;
    if (!pso || !plineattrs || !RasterPath(ppo, path) || !PenOf(*plineattrs, pxo, pso, pen, reach) ||
        (flOptions != FP_ALTERNATEMODE && flOptions != FP_WINDINGMODE))
        return FALSE;
    Target t;
    if (!t.Begin(pso, PathBounds(path, (int64_t)std::ceil(reach)), pco))
        return FALSE;
    if (t.Empty() || path.Empty())
        return TRUE;
    // The inside first, the outline over it.
    if (!FillWith(t, path, flOptions, pboFill, pptlBrushOrg, mixFill) ||
        !StrokeWith(t, path, pen, pboStroke, pptlBrushOrg, mixFill))
        return FALSE;
    return t.End() ? TRUE : FALSE;
}

PDAPI BOOL APIENTRY EngLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                              RECTL *prclBounds, MIX mix)
{
    const LONG kLimit = 0x07FFFFFF;  // 28.4 must hold the points
    if (!pso || std::abs((int64_t)x1) > kLimit || std::abs((int64_t)y1) > kLimit || std::abs((int64_t)x2) > kLimit ||
        std::abs((int64_t)y2) > kLimit)
        return FALSE;
    raster::Path path;
    path.MoveTo(raster::PointFx{raster::FxFromInt(x1), raster::FxFromInt(y1)});
    path.LineTo(raster::PointFx{raster::FxFromInt(x2), raster::FxFromInt(y2)});
    Target t;
    if (!t.Begin(pso, PathBounds(path, 1), pco))
        return FALSE;
    if (t.Empty())
        return TRUE;
    raster::Pen pen;  // cosmetic, solid
    if (!StrokeWith(t, path, pen, pbo, nullptr, mix))
        return FALSE;
    return t.End() ? TRUE : FALSE;
}

// ---- gradients -----------------------------------------------------------------

PDAPI BOOL APIENTRY EngGradientFill(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo, TRIVERTEX *pVertex,
                                    ULONG nVertex, PVOID pMesh, ULONG nMesh, RECTL *prclExtents,
                                    POINTL *pptlDitherOrg, ULONG ulMode)
{
    if (!psoDest || !pVertex || !nVertex || !pMesh || !nMesh || ulMode > GRADIENT_FILL_TRIANGLE)
        return FALSE;
    size_t per = ulMode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    const ULONG *mesh = static_cast<const ULONG *>(pMesh);
    for (size_t i = 0; i < (size_t)nMesh * per; ++i)
        if (mesh[i] >= nVertex)
            return FALSE;
    // The vertices bound what is drawn; the extents, when given, narrow it.
    RECTL b = {pVertex[0].x, pVertex[0].y, pVertex[0].x, pVertex[0].y};
    for (ULONG i = 1; i < nVertex; ++i) {
        b.left = std::min(b.left, pVertex[i].x);
        b.top = std::min(b.top, pVertex[i].y);
        b.right = std::max(b.right, pVertex[i].x);
        b.bottom = std::max(b.bottom, pVertex[i].y);
    }
    b.right = b.right < INT_MAX ? b.right + 1 : b.right;
    b.bottom = b.bottom < INT_MAX ? b.bottom + 1 : b.bottom;
    if (prclExtents)
        b = Intersect(b, Normalized(*prclExtents));
    Target t;
    if (!t.Begin(psoDest, b, pco))
        return FALSE;
    if (t.Empty())
        return TRUE;
    std::vector<raster::GradientVertex> v(nVertex);
    for (ULONG i = 0; i < nVertex; ++i) {
        const TRIVERTEX &tv = pVertex[i];
        v[i] = raster::GradientVertex{tv.x, tv.y, tv.Red, tv.Green, tv.Blue, tv.Alpha};
        if (t.model.swapRB)
            std::swap(v[i].red, v[i].blue);
    }
    raster::Region clip = t.noClip ? raster::Region(t.area) : t.region;
    clip.IntersectRect(t.area);
    raster::GradientKind kind = ulMode == GRADIENT_FILL_TRIANGLE ? raster::GradientKind::Triangle
                                : ulMode == GRADIENT_FILL_RECT_V ? raster::GradientKind::RectV
                                                                 : raster::GradientKind::RectH;
    if (!raster::GradientFill(t.view, v.data(), v.size(), mesh, nMesh, kind, &clip))
        return FALSE;
    return t.End() ? TRUE : FALSE;
}
