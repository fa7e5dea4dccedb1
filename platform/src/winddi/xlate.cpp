// Colour translation objects, brushes (with the driver's realization made on
// demand) and transforms.
#include "winddi/engine.h"
#include "pdplat/testapi_ddi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace eng {

namespace {

// A null result means only that no live engine object of this kind was found. XlateOne, ValueMap
// and RasterBrush::Make then ask Stale whether the pointer must be refused or is a record a driver
// filled in itself.
Xlate *AsXlate(const XLATEOBJ *pxlo)
{
    return FindAs<Xlate>(pxlo, Kind::Xlate);
}

Brush *AsBrush(const BRUSHOBJ *pbo)
{
    return FindAs<Brush>(pbo, Kind::Brush);
}

Xform *AsXform(const XFORMOBJ *pxo)
{
    return FindAs<Xform>(pxo, Kind::Xform);
}

// Entry v of a table; values past its end take the last entry.
ULONG TableEntry(const ULONG *table, ULONG n, ULONG v)
{
    // An empty table gives 0. Otherwise an index past the end is held at the last entry: with two
    // entries, v = 5 reads entry 1.
    if (!n || !table)
        return 0;
    return table[v < n ? v : n - 1];
}

Xlate *NewXlate()
{
    // The caller gets a registered object with a fresh iUniq and must fill in the translation
    // itself. The public record is embedded in the object, so both share one lifetime.
    Xlate *x = new (std::nothrow) Xlate();
    if (!x)
        return nullptr;
    x->xo.iUniq = NextUniq();
    Register(&x->xo, Kind::Xlate, x);
    return x;
}

// Call this once the table is complete. pulXlate points straight into the vector's storage, so
// growing the table afterwards could leave drivers with a dangling pointer.
void PublishTable(Xlate *x)
{
    x->xo.flXlate |= XO_TABLE;
    x->xo.cEntries = (ULONG)x->table.size();
    x->xo.pulXlate = x->table.empty() ? nullptr : x->table.data();
}

// Decides whether a translation can be marked trivial. Indexed palettes must match colour for
// colour and bitfields mask for mask; for the other modes an equal mode is enough.
bool SameColours(const PalInfo &a, const PalInfo &b)
{
    if (a.mode != b.mode)
        return false;
    if (a.mode == PAL_INDEXED)
        return a.colors == b.colors;
    if (a.mode == PAL_BITFIELDS)
        return std::memcmp(a.masks, b.masks, sizeof a.masks) == 0;
    return true;
}

// One value through an engine translation.
ULONG XlateWith(const Xlate &x, ULONG v)
{
    // The order matters: the trivial flag wins over a table, and a table over the palettes. Only
    // direct-colour sources reach the palette step, where the value is decoded to a colour with
    // the source and encoded again with the destination.
    if (x.xo.flXlate & XO_TRIVIAL)
        return v;
    if (x.xo.flXlate & XO_TABLE)
        return TableEntry(x.table.data(), (ULONG)x.table.size(), v);
    if (x.hasPalettes)
        return x.dst.Value(x.src.Color(v));
    return v;
}

}  // namespace

ULONG XlateOne(XLATEOBJ *pxlo, ULONG v)
{
    // No translation object means the value passes through unchanged, while a stale one yields 0
    // so that its old memory is never read.
    if (!pxlo)
        return v;
    Xlate *x = AsXlate(pxlo);
    if (!x) {
        if (Stale(pxlo))
            return 0;
        // A driver's own record: only its table means anything.
        if ((pxlo->flXlate & XO_TABLE) && !(pxlo->flXlate & XO_TRIVIAL))
            return TableEntry(pxlo->pulXlate, pxlo->cEntries, v);
        return v;
    }
    return XlateWith(*x, v);
}

// Prepares a translation for repeated use over many pixels. A null, trivial or empty translation
// returns early without clearing identity, and a stale one clears ok, which callers must test
// before using Map.
ValueMap::ValueMap(XLATEOBJ *pxlo, int srcBpp)
{
    pub_ = pxlo;
    if (!pxlo)
        return;
    x_ = AsXlate(pxlo);
    if (!x_ && Stale(pxlo)) {
        ok = false;
        return;
    }
    if (pxlo->flXlate & XO_TRIVIAL)
        return;
    // For an engine object the flags come from its own record; for a driver's record only the
    // table flag counts, since there are no palettes to fall back on.
    bool table = x_ ? (x_->xo.flXlate & XO_TABLE) != 0 : (pxlo->flXlate & XO_TABLE) != 0;
    if (!table && !(x_ && x_->hasPalettes))
        return;
    identity = false;
    // Small pixel sizes are worked out in full up front, so a 4-bpp source gets 16 entries and Map
    // becomes an array read. Deeper formats would need far too large a table and are translated on
    // demand.
    if (srcBpp <= 8) {
        lut_.resize((size_t)1 << srcBpp);
        for (ULONG v = 0; v < lut_.size(); ++v)
            lut_[v] = XlateOne(pxlo, v);
    }
}

bool ValueMap::SourceFormat(raster::Format &f, bool &swap) const
{
    if (!KnowsColors())
        return false;
    const PalInfo &p = x_->src;
    switch (p.mode) {
    case PAL_BGR: f = raster::Format::Bgr24(); swap = false; return true;
    // RGB order is described as the BGR layout plus a swap flag, so the caller has to exchange red
    // and blue itself when swap is set.
    case PAL_RGB: f = raster::Format::Bgr24(); swap = true; return true;
    case PAL_BITFIELDS:
        f = raster::Format::Masks(32, p.masks[0], p.masks[1], p.masks[2]);
        swap = false;
        return f.Valid();
    default: return false;
    }
}

ULONG ValueMap::Map(ULONG v) const
{
    if (identity)
        return v;
    // Values beyond the prepared range take the last entry, the same rule TableEntry follows.
    if (!lut_.empty())
        return lut_[v < lut_.size() ? v : lut_.size() - 1];
    // Without an engine object this is a driver's own record with a source deeper than 8 bpp, so
    // each value goes through its table directly.
    if (!x_)
        return XlateOne(pub_, v);
    // Direct colours: runs of one colour are common.
    if (!haveLast_ || v != lastIn_) {
        // The one-entry cache is updated even though the method is const, so concurrent calls on
        // one ValueMap would race. haveLast_ keeps the first call from trusting an unset lastIn_.
        lastIn_ = v;
        lastOut_ = XlateWith(*x_, v);
        haveLast_ = true;
    }
    return lastOut_;
}

// ---- brushes ---------------------------------------------------------------

bool RasterBrush::Make(BRUSHOBJ *pbo, const POINTL *origin, const ColorModel &dst, int dstBpp)
{
    brush = raster::Brush();
    if (origin)
        brush.origin = *origin;
    if (!pbo)
        return false;
    Brush *b = AsBrush(pbo);
    if (!b && Stale(pbo))
        return false;
    // Keeps values within the destination pixel, so 16 bpp gives 0xFFFF. The 32-bpp case is
    // separate because shifting a 32-bit value by 32 is undefined.
    uint32_t mask = dstBpp >= 32 ? 0xFFFFFFFFu : ((1u << dstBpp) - 1);
    // 0xFFFFFFFF marks a brush that is not solid. This test uses only the public record, so a
    // driver's own solid brush works too, while a pattern needs the engine object checked next.
    if (pbo->iSolidColor != 0xFFFFFFFF) {
        brush.solid = true;
        brush.color = pbo->iSolidColor & mask;
        return true;
    }
    if (!b || !b->pattern)
        return false;
    Surface *ps = SurfaceOf(b->pattern);
    if (!ps)
        return false;
    ColorModel pm = ModelOf(*ps);
    raster::Bitmap pv;
    if (!ViewOf(*ps, pm, pv))
        return false;
    // The translation runs here, once per pattern pixel, so painting later needs no further colour
    // conversion.
    ValueMap map(b->xlo, pm.format.bpp);
    if (!map.ok || !pattern.Create(pv.width, pv.height, dst.format))
        return false;
    std::vector<uint32_t> row((size_t)pv.width);
    for (int32_t y = 0; y < pv.height; ++y) {
        raster::ReadRow(pv, 0, y, pv.width, row.data());
        for (uint32_t &v : row)
            v = map.Map(v) & mask;
        raster::WriteRow(pattern.view, 0, y, pv.width, row.data());
    }
    pattern.view.palette = dst.palette;
    brush.solid = false;
    // This points into the RasterBrush itself, so the object must stay in place and alive while
    // brush is in use.
    brush.pattern = &pattern.view;
    return true;
}

// Adds a mask to a hatch brush, taken from the untranslated 1-bpp pattern. Call it after a
// successful Make, since it relies on brush.solid and compares sizes with the converted pattern.
// For other brushes it changes nothing.
void RasterBrush::MaskHatch(BRUSHOBJ *pbo)
{
    Brush *b = AsBrush(pbo);
    if (!b || b->hatch >= HS_DDI_MAX || brush.solid)
        return;
    Surface *ps = SurfaceOf(b->pattern);
    if (!ps)
        return;
    ColorModel pm = ModelOf(*ps);
    if (!ViewOf(*ps, pm, hatchMask) || hatchMask.width != pattern.view.width ||
        hatchMask.height != pattern.view.height)
        return;
    // Only the bits matter in a mask, and clearing the palette also ensures that no pointer into
    // the local pm outlives this call.
    hatchMask.palette = nullptr;
    brush.patternMask = &hatchMask;
}

// ---- transforms --------------------------------------------------------------

XFORMOBJ *NewXform(const XFORML &m)
{
    Xform *x = new (std::nothrow) Xform();
    if (!x)
        return nullptr;
    x->m = m;
    Register(&x->xo, Kind::Xform, x);
    return &x->xo;
}

void FreeXform(XFORMOBJ *pxo)
{
    Xform *x = AsXform(pxo);
    if (!x)
        return;
    Retire(x, &x->xo);
}

}  // namespace eng

using namespace eng;

// ---- engine services ---------------------------------------------------------

PDAPI ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ *pxlo, ULONG iColor)
{
    return XlateOne(pxlo, iColor);
}

// With a null pPal it returns the number of entries available, otherwise the number copied, which
// is capped at cPal. Asking for bitfields from a palette in another mode, or for colours from one
// that is not indexed, gives 0.
PDAPI ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ *pxlo, ULONG iPal, ULONG cPal, ULONG *pPal)
{
    Xlate *x = AsXlate(pxlo);
    if (!x || !x->hasPalettes)
        return 0;
    const PalInfo *p;
    switch (iPal) {
    case XO_SRCPALETTE:
    case XO_SRCBITFIELDS:
        p = &x->src;
        break;
    case XO_DESTPALETTE:
    case XO_DESTDCPALETTE:
    case XO_DESTBITFIELDS:
        p = &x->dst;
        break;
    default:
        return 0;
    }
    if (iPal == XO_SRCBITFIELDS || iPal == XO_DESTBITFIELDS) {
        if (p->mode != PAL_BITFIELDS)
            return 0;
        if (!pPal)
            return 3;
        ULONG n = cPal < 3 ? cPal : 3;
        std::memcpy(pPal, p->masks, n * sizeof(ULONG));
        return n;
    }
    if (p->mode != PAL_INDEXED)
        return 0;
    ULONG total = (ULONG)p->colors.size();
    if (!pPal)
        return total;
    ULONG n = cPal < total ? cPal : total;
    for (ULONG i = 0; i < n; ++i)
        pPal[i] = raster::ColorrefFromRgb(p->colors[i]);
    return n;
}

PDAPI PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ *pbo, ULONG cj)
{
    Brush *b = FindAs<Brush>(pbo, Kind::Brush);
    if (!b || !cj)
        return nullptr;
    // The new zeroed block is obtained before the old one is freed, so a failed allocation leaves
    // the previous realization intact. On success, pointers to the earlier block become invalid.
    void *mem = std::calloc(1, cj);
    if (!mem)
        return nullptr;
    std::free(b->rbrush);
    b->rbrush = mem;
    b->bo.pvRbrush = mem;
    return mem;
}

// Returns the cached realization, or asks the target device's driver to make one. The driver is
// expected to call BRUSHOBJ_pvAllocRbrush from within its realize routine, which is how pvRbrush
// gets set.
PDAPI PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ *pbo)
{
    Brush *b = FindAs<Brush>(pbo, Kind::Brush);
    if (!b)
        return nullptr;
    if (b->bo.pvRbrush)
        return b->bo.pvRbrush;
    Surface *target = SurfaceOf(b->target);
    Device *dev = target ? DeviceOf(target->so.hdev) : nullptr;
    PFN_DrvRealizeBrush realize = dev ? dev->Get<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush) : nullptr;
    if (!realize)
        return nullptr;
    Surface *pattern = b->pattern ? SurfaceOf(b->pattern) : nullptr;
    BOOL ok = realize(&b->bo, &target->so, pattern ? &pattern->so : nullptr, nullptr, b->xlo, b->hatch);
    // The brush may have gone with the call (a driver that deletes what it
    // was given): look it up again before touching it.
    if (FindAs<Brush>(pbo, Kind::Brush) != b)
        return nullptr;
    // A refused realization may still have allocated memory, so it is dropped here; the next
    // request then starts afresh instead of finding a half-built block.
    if (!ok) {
        std::free(b->rbrush);
        b->rbrush = nullptr;
        b->bo.pvRbrush = nullptr;
        return nullptr;
    }
    return b->bo.pvRbrush;
}

PDAPI ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ *pbo)
{
    Brush *b = FindAs<Brush>(pbo, Kind::Brush);
    if (!b || b->bo.iSolidColor == 0xFFFFFFFF)
        return 0xFFFFFFFF;
    return b->logColor;
}

// Classifies the matrix from most to least general. Any cross term gives GX_GENERAL; a diagonal
// other than 1, such as eM11 = 2, gives GX_SCALE even if there is also an offset. A null pxform
// just asks for the class.
PDAPI ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ *pxo, XFORML *pxform)
{
    Xform *x = FindAs<Xform>(pxo, Kind::Xform);
    if (!x)
        return DDI_ERROR;
    if (pxform)
        *pxform = x->m;
    const XFORML &m = x->m;
    if (m.eM12 != 0 || m.eM21 != 0)
        return GX_GENERAL;
    if (m.eM11 != 1 || m.eM22 != 1)
        return GX_SCALE;
    return (m.eDx != 0 || m.eDy != 0) ? GX_OFFSET : GX_IDENTITY;
}

PDAPI BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ *pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut)
{
    Xform *x = FindAs<Xform>(pxo, Kind::Xform);
    // Null arrays are accepted when there are no points to convert.
    if (!x || (cPoints && (!pvIn || !pvOut)) || iMode > XF_INV_FXTOL)
        return FALSE;
    double a = x->m.eM11, b = x->m.eM12, c = x->m.eM21, d = x->m.eM22, dx = x->m.eDx, dy = x->m.eDy;
    bool inverse = iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL;
    if (inverse) {
        double det = a * d - b * c;
        if (det == 0 || !std::isfinite(det))
            return FALSE;
        // x = ((x' - dx) d - (y' - dy) c) / det, y = ((y' - dy) a - (x' - dx) b) / det
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The inverse offset is the original offset run through the inverse matrix and negated.
        // With a scale of 2 and dx = 10, ia is 0.5 and idx is -5, so 30 maps back to 10.
        double idx = -(dx * ia + dy * ic), idy = -(dx * ib + dy * id);
        a = ia, b = ib, c = ic, d = id, dx = idx, dy = idy;
    }
    const LONG *in = static_cast<const LONG *>(pvIn);
    LONG *out = static_cast<LONG *>(pvOut);
    for (ULONG i = 0; i < cPoints; ++i) {
        double px = in[2 * i], py = in[2 * i + 1];
        // Fixed-point coordinates carry four fraction bits: 24 stands for 1.5. Input is divided
        // before the matrix is applied and output multiplied after it, so the offsets stay in
        // whole units.
        if (iMode == XF_INV_FXTOL) {
            px /= 16.0;
            py /= 16.0;
        }
        double qx = a * px + c * py + dx, qy = b * px + d * py + dy;
        if (iMode == XF_LTOFX) {
            qx *= 16.0;
            qy *= 16.0;
        }
        // The range check comes before the conversion, as an out-of-range result could not be
        // stored in a LONG. Points handled before a failing one have already been written.
        if (!std::isfinite(qx) || !std::isfinite(qy) || std::fabs(qx) > 2147483647.0 || std::fabs(qy) > 2147483647.0)
            return FALSE;
        // Both coordinates are read before either is written, so pvIn and pvOut may be the same
        // array. Halves round away from zero: 1.5 becomes 2.
        out[2 * i] = (LONG)std::lround(qx);
        out[2 * i + 1] = (LONG)std::lround(qy);
    }
    return TRUE;
}

// ---- test API ----------------------------------------------------------------------

PDAPI XLATEOBJ *PdXlateCreate(HPALETTE hpalSrc, HPALETTE hpalDst)
{
    Palette *ps = PaletteOf(hpalSrc), *pd = PaletteOf(hpalDst);
    if (!ps || !pd)
        return nullptr;
    Xlate *x = NewXlate();
    if (!x)
        return nullptr;
    x->hasPalettes = true;
    x->src = InfoOf(*ps);
    x->dst = InfoOf(*pd);
    x->xo.iSrcType = (USHORT)ps->mode;
    x->xo.iDstType = (USHORT)pd->mode;
    // Equal palettes need no table. An indexed source gets one entry per source colour, and any
    // other source gets neither flag and is converted value by value through the palettes in
    // XlateWith.
    if (SameColours(x->src, x->dst)) {
        x->xo.flXlate = XO_TRIVIAL;
    } else if (ps->mode == PAL_INDEXED) {
        for (raster::Rgb c : x->src.colors)
            x->table.push_back(x->dst.Value(c));
        PublishTable(x);
    }
    return &x->xo;
}

PDAPI XLATEOBJ *PdXlateCreateTable(const ULONG *pulTable, ULONG cEntries)
{
    if (!cEntries || !pulTable)
        return nullptr;
    Xlate *x = NewXlate();
    if (!x)
        return nullptr;
    // The entries are copied, so the caller's array need not outlive this call.
    x->table.assign(pulTable, pulTable + cEntries);
    x->xo.iSrcType = PAL_INDEXED;
    PublishTable(x);
    return &x->xo;
}

PDAPI XLATEOBJ *PdXlateCreateTrivial(void)
{
    Xlate *x = NewXlate();
    if (!x)
        return nullptr;
    x->xo.flXlate = XO_TRIVIAL;
    return &x->xo;
}

PDAPI VOID PdXlateFree(XLATEOBJ *pxlo)
{
    Xlate *x = FindAs<Xlate>(pxlo, Kind::Xlate);
    if (!x)
        return;
    Retire(x, &x->xo);
}

namespace {

// An engine copy of a translation (brushes keep their own).
XLATEOBJ *CopyXlate(XLATEOBJ *pxlo)
{
    Xlate *from = FindAs<Xlate>(pxlo, Kind::Xlate);
    if (!from)
        return nullptr;
    Xlate *x = NewXlate();
    if (!x)
        return nullptr;
    // Assigning the whole public record would also copy the source's iUniq and its pointer into
    // the source's table. Both are put right afterwards, so the copy has its own identity and
    // survives the original being freed.
    ULONG uniq = x->xo.iUniq;
    x->table = from->table;
    x->hasPalettes = from->hasPalettes;
    x->src = from->src;
    x->dst = from->dst;
    x->xo = from->xo;
    x->xo.iUniq = uniq;
    x->xo.pulXlate = x->table.empty() ? nullptr : x->table.data();
    return &x->xo;
}

Brush *NewBrush(SURFOBJ *target)
{
    if (!SurfaceOf(target))
        return nullptr;
    Brush *b = new (std::nothrow) Brush();
    if (!b)
        return nullptr;
    b->target = target;
    // HS_DDI_MAX means "not a hatch"; MaskHatch tests for it, and PdBrushCreateHatch replaces it.
    b->hatch = HS_DDI_MAX;
    Register(&b->bo, Kind::Brush, b);
    return b;
}

// Releases what the brush owns: the realization, the pattern bitmap and the translation, but not
// the target surface. It also serves the create functions when they fail midway, hence the check
// for a missing pattern.
void FreeBrush(Brush *b)
{
    Unregister(&b->bo);
    std::free(b->rbrush);
    if (b->pattern)
        EngDeleteSurface(b->pattern);
    PdXlateFree(b->xlo);
    delete b;
}

}  // namespace

PDAPI BRUSHOBJ *PdBrushCreateSolid(SURFOBJ *target, ULONG iSolidColor, COLORREF logColor)
{
    Brush *b = NewBrush(target);
    if (!b)
        return nullptr;
    // A value of 0xFFFFFFFF here would make the brush read as a pattern brush with no pattern.
    b->bo.iSolidColor = iSolidColor;
    b->logColor = logColor & 0xFFFFFF;
    return &b->bo;
}

PDAPI BRUSHOBJ *PdBrushCreateHatch(SURFOBJ *target, ULONG iHatch, ULONG foreValue, ULONG backValue)
{
    raster::BitmapStore mask;
    if (iHatch >= HS_DDI_MAX || !raster::HatchMask((int)iHatch, mask))
        return nullptr;
    Brush *b = NewBrush(target);
    if (!b)
        return nullptr;
    b->bo.iSolidColor = 0xFFFFFFFF;
    b->hatch = iHatch;
    // The hatch as an 8 x 8 1-bpp bitmap (1 on the lines), its two values
    // translated to background (0) and foreground (1).
    b->pattern = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr));
    ULONG table[2] = {backValue, foreValue};
    b->xlo = PdXlateCreateTable(table, 2);
    Surface *ps = SurfaceOf(b->pattern);
    if (!ps || !b->xlo) {
        FreeBrush(b);
        return nullptr;
    }
    for (int y = 0; y < 8; ++y)
        static_cast<uint8_t *>(ps->so.pvScan0)[y * 4] = mask.view.Row(y)[0];
    return &b->bo;
}

PDAPI BRUSHOBJ *PdBrushCreatePattern(SURFOBJ *target, SURFOBJ *psoPattern, XLATEOBJ *pxlo)
{
    Surface *src = SurfaceOf(psoPattern);
    // Surfaces with device set are refused, and so is a translation that is not a live engine
    // object, because CopyXlate could not copy it.
    if (!src || src->device || (pxlo && !FindAs<Xlate>(pxlo, Kind::Xlate)))
        return nullptr;
    Brush *b = NewBrush(target);
    if (!b)
        return nullptr;
    b->bo.iSolidColor = 0xFFFFFFFF;
    // The brush keeps copies of the pattern and of its translation.
    const SURFOBJ &so = src->so;
    // The stride is passed as a positive number and the direction as a flag, so the copy has the
    // same row order as the source and the bits can be moved as one block.
    LONG stride = so.lDelta < 0 ? -so.lDelta : so.lDelta;
    b->pattern = reinterpret_cast<HSURF>(
        EngCreateBitmap(so.sizlBitmap, stride, so.iBitmapFormat, so.lDelta > 0 ? BMF_TOPDOWN : 0, nullptr));
    b->xlo = pxlo ? CopyXlate(pxlo) : nullptr;
    Surface *ps = SurfaceOf(b->pattern);
    if (!ps || (pxlo && !b->xlo)) {
        FreeBrush(b);
        return nullptr;
    }
    std::memcpy(ps->so.pvBits, so.pvBits, so.cjBits);
    ps->pal = src->pal;
    ps->so.hdev = so.hdev;
    return &b->bo;
}

PDAPI VOID PdBrushFree(BRUSHOBJ *pbo)
{
    if (Brush *b = FindAs<Brush>(pbo, Kind::Brush))
        FreeBrush(b);
}

PDAPI XFORMOBJ *PdXformCreate(const XFORML *pxform)
{
    return pxform ? NewXform(*pxform) : nullptr;
}

PDAPI VOID PdXformFree(XFORMOBJ *pxo)
{
    FreeXform(pxo);
}
