// Drawing on a printer DC: gdi32's device-space calls as the engine's
// objects, handed to the driver's handlers where the surface hooks them and
// to the engine's simulations where it does not or the handler answers FALSE.
//
//   Blt without a source         DrvBitBlt            -> EngBitBlt
//   Blt, SRCCOPY                  DrvCopyBits          -> EngBitBlt
//   Blt, other ROPs               DrvBitBlt            -> EngBitBlt
//   Blt stretched, SRCCOPY        DrvStretchBlt        -> EngStretchBltROP
//   Blt stretched, other ROPs     DrvStretchBltROP     -> EngStretchBltROP
//   FillPath                      DrvFillPath          -> EngFillPath
//   StrokePath                    DrvLineTo (a lone cosmetic solid segment),
//                                 DrvStrokePath        -> EngStrokePath
//   StrokePath, wide pen, device  DrvFillPath of the widened path (winding)
//   without GCAPS_GEOMETRICWIDE   -> DrvPaint of the stroke's pixels
//   StrokeAndFillPath             DrvStrokeAndFillPath -> EngStrokeAndFillPath
//                                 (not hooked: the fill, then the stroke)
//   FillRegion                    DrvPaint             -> EngPaint
//   GradientFill                  DrvGradientFill      -> EngGradientFill
//   DrawMask                      DrvBitBlt (mask)     -> EngBitBlt
//
// Drawing outside a page, or on an information DC, reaches nobody.
#include "gdi32/printdc.h"
#include "pdplat/testapi_ddi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace gdi {

// Runs when the drawing call's scope ends, so the translation serves the driver's attempt and the
// simulation that may follow it.
XlateHold::~XlateHold()
{
    if (pxlo)
        PdXlateFree(pxlo);
}

// pbo stays null for a null brush and for a ROP that uses no pattern, hence the test.
BrushHold::~BrushHold()
{
    if (pbo)
        PdBrushFree(pbo);
}

namespace {

// R2_NOP as a MIX, used by MixOf as the background half so that the gaps of a transparent hatch
// leave the page as it is.
const ULONG kR2Nop = 11;

// Puts the edges in ascending order: left 100, right 20 becomes 20 to 100. Without it a mirrored
// destination would look empty to MakeClip and nothing would be drawn.
RECTL Normalized(const RECTL &r)
{
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

// The pixels a path's points lie on, grown by margin pixels.
RECTL PathBounds(const raster::Path &path, int64_t margin)
{
    // Path coordinates are fixed point with four fraction bits, so >> 4 gives the pixel. The right
    // and bottom edges are exclusive, hence the + 1: a rightmost x of 165 (10.3125) lies on pixel
    // 10, and with a margin of 1 the edge becomes 12.
    FIX l, t, r, b;
    path.Bounds(l, t, r, b);
    // The sums are made in 64 bits and then saturated, so a large margin near the ends of the LONG
    // range cannot wrap the rectangle around.
    auto clamp = [](int64_t v) { return (LONG)std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, v)); };
    return RECTL{clamp((l >> 4) - margin), clamp((t >> 4) - margin), clamp((r >> 4) + 1 + margin),
                 clamp((b >> 4) + 1 + margin)};
}

bool HasCurves(const raster::Path &path)
{
    // A point's type byte may carry the close flag besides its type, so the flag is masked off
    // before comparing.
    for (uint8_t t : path.Types())
        if ((t & ~raster::Path::kClose) == raster::Path::kBezierTo)
            return true;
    return false;
}

// The binary mix of a ROP3 that uses no source (0 when there is none).
int Rop2Of(uint32_t rop3)
{
    // Searches the sixteen binary mixes for the one whose ROP3 matches: 0xF0 (PATCOPY) gives
    // R2_COPYPEN. R2_BLACK is 1, so 0 is free to mean no match and callers can test the result as
    // a condition.
    for (int r = R2_BLACK; r <= R2_WHITE; ++r)
        if (raster::Rop3FromRop2(r) == rop3)
            return r;
    return 0;
}

// The foreground mix sits in the low byte and the background mix in the next one. R2_COPYPEN (13)
// gives 0D0D, or 0B0D when the hatch is transparent.
MIX MixOf(int rop2, bool transparentHatch)
{
    return (MIX)rop2 | ((transparentHatch ? kR2Nop : (MIX)rop2) << 8);
}

// Returns 0 for a depth without an engine format here; EngineBitmap refuses such a bitmap.
ULONG BmfOf(int bpp)
{
    switch (bpp) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
    }
}

// An engine bitmap over a raster bitmap's pixels (no copy) and the
// translation of its values to the device's: indexed values through the
// colours given (else those the translation or the bitmap's palette say),
// direct values through a palette of their format.
bool EngineBitmap(PrinterDevice &d, const raster::Bitmap &bm, const raster::Xlate *xl,
                  const std::vector<raster::Rgb> *colors, SurfHold &s, XlateHold &x)
{
    // On failure s and x may already hold objects; the caller's holders free them. The caller must
    // also keep bm's pixels alive as long as s, since the engine bitmap points into them.
    ULONG fmt = BmfOf(bm.format.bpp);
    if (!fmt || !bm.Valid())
        return false;
    // A negative stride means bottom-up rows. The engine is given the positive row size, and the
    // direction goes into BMF_TOPDOWN instead.
    ptrdiff_t stride = bm.stride < 0 ? -bm.stride : bm.stride;
    if (stride > LONG_MAX)
        return false;
    s.h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{bm.width, bm.height}, (LONG)stride, fmt,
                                                  bm.stride > 0 ? BMF_TOPDOWN : 0, bm.Base()));
    if (!s.h)
        return false;
    // A failed lock is not tested here but by the final return, together with the translation.
    s.so = EngLockSurface(s.h);
    if (bm.format.IsIndexed()) {
        // One entry for each value the depth can hold: 2, 16 or 256 for 1, 4 or 8 bpp.
        size_t n = (size_t)1 << bm.format.bpp;
        std::vector<ULONG> table(n);
        for (size_t i = 0; i < n; ++i) {
            raster::Rgb c;
            // A colour list shorter than the table repeats its last colour for the remaining
            // indices, and an empty list gives 0, so no index reads past the list.
            if (colors)
                c = i < colors->size() ? (*colors)[i] : colors->empty() ? 0 : colors->back();
            else if (xl)
                c = xl->SourceRgb((uint32_t)i);
            else
                c = raster::DecodeValue(bm.format, bm.palette, (uint32_t)i);
            // The table stores the device's own pixel values, so a translated index needs no
            // further colour matching.
            table[i] = d.Value(c);
        }
        x.pxlo = PdXlateCreateTable(table.data(), (ULONG)n);
    } else {
        // The palette belongs to the device, which keeps it for later calls, so nothing here frees
        // it.
        HPALETTE src = d.PaletteOfFormat(bm.format);
        if (!src || !PdEngSurfaceSetPalette(s.h, src))
            return false;
        // Without a default palette on the device there is nothing to translate to, so a trivial
        // translation stands in.
        x.pxlo = d.DevicePalette() ? PdXlateCreate(src, d.DevicePalette()) : PdXlateCreateTrivial();
    }
    return s.so && x.pxlo;
}

}  // namespace

// The clip object of a call whose drawing lies within bounds: DC_TRIVIAL
// when the clip holds all of it.  1: draw; 0: nothing of it shows; -1: no memory.
int MakeClip(const raster::Region *clip, const RECTL &bounds, ClipHold &out)
{
    // Empty or reversed bounds count as nothing to draw, so callers with a possibly mirrored
    // rectangle must normalize it first.
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top)
        return 0;
    // ContainsRect is read as three answers: 0 for wholly outside, 1 for wholly inside, anything
    // else for partly inside. No clip at all counts as wholly inside.
    int in = clip ? clip->ContainsRect(bounds) : 1;
    if (in == 0)
        return 0;
    // An empty region here asks for the trivial clip, not for one that hides everything. The real
    // region is passed along when it cuts the drawing.
    out.pco = eng::NewRegionClip(0, in == 1 ? raster::Region() : *clip);
    return out.pco ? 1 : -1;
}

// A brush for the driver: solid, hatched or a pattern with its translation.
bool MakeBrush(PrinterDevice &d, const BrushUse &u, BrushHold &out)
{
    // Success does not imply a usable pbo: a null brush or an unlisted style returns true with
    // none set and pbo null, so callers must test none before drawing.
    const BrushObj *b = u.brush;
    out.origin = POINTL{u.origin.x, u.origin.y};
    if (!b || b->style == BS_NULL) {
        out.none = true;
        return true;
    }
    switch (b->style) {
    case BS_SOLID:
        // The brush gets both the device's pixel value and the COLORREF of the same colour.
        out.pbo = PdBrushCreateSolid(d.Pso(), d.Value(u.color), raster::ColorrefFromRgb(u.color));
        break;
    case BS_HATCHED:
        // The background value is passed even for a transparent hatch. What keeps the gaps undrawn
        // is transparentHatch, which MixOf turns into a background mix of R2_NOP.
        out.pbo = PdBrushCreateHatch(d.Pso(), (ULONG)b->hatch, d.Value(u.color), d.Value(u.bkColor));
        out.transparentHatch = !u.opaque;
        break;
    case BS_PATTERN:
    case BS_DIBPATTERNPT: {
        // The pattern's colours come from one of three places: the DC's text and background
        // colours for a monochrome pattern, the colours supplied with this use when palColors is
        // set, or else the bitmap's own palette.
        const raster::Bitmap &pat = b->pattern.view;
        std::vector<raster::Rgb> colors;
        const std::vector<raster::Rgb> *use = nullptr;
        if (b->monoPattern) {
            colors = {u.textColor, u.bkColor};  // 0 bits the text colour, 1 bits the background
            use = &colors;
        } else if (b->palColors) {
            use = &u.patternColors;
        }
        SurfHold s;
        XlateHold x;
        // No translation is passed, so with use left null an indexed pattern is decoded through
        // its own palette.
        if (!EngineBitmap(d, pat, nullptr, use, s, x))
            return false;
        out.pbo = PdBrushCreatePattern(d.Pso(), s.so, x.pxlo);
        break;
    }
    default:
        out.none = true;
        return true;
    }
    return out.pbo != nullptr;
}

// A solid brush of one colour.
bool SolidBrush(PrinterDevice &d, raster::Rgb c, BrushHold &out)
{
    // The temporary BrushObj lives on the stack. That works because MakeBrush reads it during the
    // call and leaves no pointer to it in out.
    BrushObj obj;
    obj.kind = Kind::Brush;
    obj.style = BS_SOLID;
    BrushUse u;
    u.brush = &obj;
    u.color = c;
    return MakeBrush(d, u, out);
}

namespace {

// Fills a region: the clip object is the region itself.
bool PaintRegion(PrinterDevice &d, const raster::Region &rgn, BrushHold &b, uint32_t rop3,
                 const raster::Region *clip)
{
    // Works on a copy because Intersect changes the region in place and the caller's region is
    // const.
    raster::Region r = rgn;
    if (clip && !r.Intersect(*clip))
        return false;
    // This must come before the clip object is made: MakeClip uses an empty region to mean no
    // clipping, so an empty one passed on would open the whole surface to the brush.
    if (r.IsEmpty())
        return true;
    ClipHold pco;
    pco.pco = eng::NewRegionClip(0, r);
    if (!pco.pco)
        return false;
    SURFOBJ *pso = d.Pso();
    POINTL org = b.origin;
    // A ROP3 that equals a binary mix goes out as a paint, where the clip object alone gives the
    // shape. Any other goes out as a blit over the region's bounds, with the same clip object
    // cutting it to shape.
    if (int rop2 = Rop2Of(rop3)) {
        MIX mix = MixOf(rop2, b.transparentHatch);
        if (d.Hooked(HOOK_PAINT)) {
            d.Log("DrvPaint mix %04X, %u rectangles", (unsigned)mix, (unsigned)r.RectCount());
            // TRUE from the handler ends the call. FALSE falls through to the simulation, which
            // gets the same objects; the other drawing functions follow this pattern too.
            if (d.Drv<PFN_DrvPaint>(INDEX_DrvPaint)(pso, pco.pco, b.pbo, &org, mix))
                return true;
        }
        d.Log("EngPaint mix %04X", (unsigned)mix);
        return EngPaint(pso, pco.pco, b.pbo, &org, mix) != FALSE;
    }
    RECTL bounds = r.Bounds();
    // Repeats the ROP3 in both bytes, 5A becoming 5A5A, so that the foreground and background
    // halves of the ROP4 do the same thing.
    ROP4 rop4 = rop3 | rop3 << 8;
    if (d.Hooked(HOOK_BITBLT)) {
        d.Log("DrvBitBlt rop %04X", (unsigned)rop4);
        if (d.Drv<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(pso, nullptr, nullptr, pco.pco, nullptr, &bounds, nullptr, nullptr,
                                                  b.pbo, &org, rop4))
            return true;
    }
    d.Log("EngBitBlt rop %04X", (unsigned)rop4);
    return EngBitBlt(pso, nullptr, nullptr, pco.pco, nullptr, &bounds, nullptr, nullptr, b.pbo, &org, rop4) != FALSE;
}

// The line attributes of a pen and the transform of a geometric one.
// Cosmetic styles count style units: dashes of six and gaps of two, dots of
// one; a user style's entries are style units as given.
void LineAttrs(const PenUse &pen, LINEATTRS &la, std::vector<FLOAT_LONG> &styles, XformHold &xf)
{
    // On return la.pstyle points into styles, so the caller must keep styles alive and unchanged
    // while la is in use. Cosmetic lines fill the integer member of FLOAT_LONG, geometric ones the
    // float member.
    la = LINEATTRS();
    styles.clear();
    const raster::Pen &p = pen.pen;
    DWORD st = pen.style & PS_STYLE_MASK;
    if (p.cosmetic) {
        // A cosmetic line is one pixel wide whatever the transform, so its width is the integer 1
        // and its XFORMOBJ, made below, is the identity.
        la.elWidth.l = 1;
        la.iJoin = JOIN_ROUND;
        la.iEndCap = ENDCAP_ROUND;
        la.eMiterLimit = 10;
        std::vector<LONG> units;
        switch (st) {
        case PS_DASH: units = {6, 2}; break;
        case PS_DOT: units = {1, 1}; break;
        case PS_DASHDOT: units = {3, 2, 1, 2}; break;
        case PS_DASHDOTDOT: units = {3, 1, 1, 1, 1, 1}; break;
        // PS_ALTERNATE is told by its flag alone: units stays empty, so LA_STYLED is not set and
        // no style array is given.
        case PS_ALTERNATE: la.fl |= LA_ALTERNATE; break;
        case PS_USERSTYLE:
            // Cosmetic entries are whole style units, so the pen's fractional dashes are rounded:
            // 2.6 becomes 3.
            for (double dsh : p.dashes)
                units.push_back((LONG)std::lround(dsh));
            break;
        default: break;
        }
        for (LONG u : units) {
            FLOAT_LONG v;
            v.l = u;
            styles.push_back(v);
        }
        xf.pxo = eng::NewXform(XFORML{1, 0, 0, 1, 0, 0});
    } else {
        // A geometric pen keeps its width and dashes in the pen's own units, and the transform
        // made below scales them to the device.
        la.fl = LA_GEOMETRIC;
        la.elWidth.e = (FLOATL)p.width;
        la.iJoin = p.join == raster::LineJoin::Bevel ? JOIN_BEVEL : p.join == raster::LineJoin::Miter ? JOIN_MITER : JOIN_ROUND;
        la.iEndCap = p.cap == raster::LineCap::Flat ? ENDCAP_BUTT : p.cap == raster::LineCap::Square ? ENDCAP_SQUARE : ENDCAP_ROUND;
        la.eMiterLimit = (FLOATL)p.miterLimit;
        for (double dsh : p.dashes) {
            FLOAT_LONG v;
            v.e = (FLOATL)dsh;
            styles.push_back(v);
        }
        // The translation is zero because the path is already in device coordinates; the matrix
        // only shapes the pen.
        xf.pxo = eng::NewXform(XFORML{(FLOATL)p.m11, (FLOATL)p.m12, (FLOATL)p.m21, (FLOATL)p.m22, 0, 0});
    }
    // The pointer is taken after the last push_back, since growing the vector could move its
    // storage.
    if (!styles.empty()) {
        la.fl |= LA_STYLED;
        la.cstyle = (ULONG)styles.size();
        la.pstyle = styles.data();
    }
}

// How far a stroke reaches beyond its path, in pixels.
int64_t Reach(const raster::Pen &p)
{
    if (p.cosmetic)
        return 1;
    // The larger of the two transformed axis lengths, so a pen stretched in one direction is
    // measured by its longer side.
    double scale = std::max(std::hypot(p.m11, p.m12), std::hypot(p.m21, p.m22));
    // The factor 1.5 covers the corner of a square cap, which lies about 1.414 half-widths from
    // the line's end. A miter can reach further, up to its limit.
    double join = p.join == raster::LineJoin::Miter ? std::max(p.miterLimit, 1.5) : 1.5;
    // Half the scaled width times the factor, plus two pixels of slack. Width 10 at scale 2 gives
    // 17 with a round join and 102 with a miter limit of 10.
    double r = p.width * scale * join / 2 + 2;
    // Infinite, NaN or huge results become ten million pixels, which keeps the conversion to an
    // integer defined and PathBounds within its 64-bit sums.
    return std::isfinite(r) && r < 1e7 ? (int64_t)std::ceil(r) : (int64_t)1e7;
}

// A figure with Béziers for a device that takes lines only.
const raster::Path &Flat(PrinterDevice &d, const raster::Path &path, raster::Path &scratch)
{
    // Returns a reference to either path or scratch, so both must outlive its use. The path is
    // passed through uncopied when the device takes curves or the figure has none.
    if (d.Caps2(GCAPS_BEZIERS) || !HasCurves(path))
        return path;
    scratch = path.Flattened();
    return scratch;
}

bool CanFill(PrinterDevice &d, raster::FillRule rule)
{
    // Winding and alternate fills are separate capabilities; a device may have one without the
    // other.
    return d.Caps2(rule == raster::FillRule::Winding ? GCAPS_WINDINGFILL : GCAPS_ALTERNATEFILL);
}

// Whether a cosmetic styled line's gaps are drawn in the background colour.
bool OpaqueGaps(const PenUse &pen)
{
    // Geometric pens are excluded, so their gaps stay untouched even when the background mode is
    // opaque. PS_ALTERNATE counts as a style with gaps.
    DWORD st = pen.style & PS_STYLE_MASK;
    return pen.pen.cosmetic && pen.opaque && st != PS_SOLID && st != PS_INSIDEFRAME && st != PS_NULL;
}

bool Fill(PrinterDevice &d, const raster::Path &path, raster::FillRule rule, BrushHold &b, int rop2,
          const raster::Region *clip)
{
    if (!CanFill(d, rule)) {
        // A fill mode the device lacks: the path's pixels as a region.
        raster::Region rgn;
        // The region is built without the clip; PaintRegion does the intersection.
        if (!raster::PathToRegion(path, rule, rgn))
            return false;
        // The mix travels as a ROP3 here, and PaintRegion turns it back into the same mix through
        // Rop2Of.
        return PaintRegion(d, rgn, b, raster::Rop3FromRop2(rop2), clip);
    }
    raster::Path scratch;
    const raster::Path &use = Flat(d, path, scratch);
    ClipHold pco;
    // The bounds come from the path that is really sent, flattened or not, with one pixel to spare
    // on each side.
    int vis = MakeClip(clip, PathBounds(use, 1), pco);
    // Turns MakeClip's answer into the result: 0, nothing visible, is success, while -1, no
    // memory, is failure.
    if (vis <= 0)
        return vis == 0;
    PathHold ppo;
    ppo.ppo = eng::PathFromRaster(use);
    if (!ppo.ppo)
        return false;
    SURFOBJ *pso = d.Pso();
    POINTL org = b.origin;
    MIX mix = MixOf(rop2, b.transparentHatch);
    FLONG opts = rule == raster::FillRule::Winding ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    if (d.Hooked(HOOK_FILLPATH)) {
        d.Log("DrvFillPath %u curves, mix %04X, %s", (unsigned)ppo.ppo->cCurves, (unsigned)mix,
              opts == FP_WINDINGMODE ? "winding" : "alternate");
        // FP_WINDINGMODE or FP_ALTERNATEMODE tells the driver which rule to use; CanFill has
        // already confirmed that the device has it.
        if (d.Drv<PFN_DrvFillPath>(INDEX_DrvFillPath)(pso, ppo.ppo, pco.pco, b.pbo, &org, mix, opts))
            return true;
    }
    d.Log("EngFillPath");
    return EngFillPath(pso, ppo.ppo, pco.pco, b.pbo, &org, mix, opts) != FALSE;
}

bool StrokeOnce(PrinterDevice &d, const raster::Path &path, const PenUse &pen, int rop2, const raster::Region *clip)
{
    // Tries up to three ways in order: DrvLineTo for the simplest line, DrvStrokePath, then the
    // engine's simulation.
    raster::Path scratch;
    const raster::Path &use = Flat(d, path, scratch);
    ClipHold pco;
    int vis = MakeClip(clip, PathBounds(use, Reach(pen.pen)), pco);
    if (vis <= 0)
        return vis == 0;
    BrushHold b;
    if (!SolidBrush(d, pen.color, b))
        return false;
    SURFOBJ *pso = d.Pso();
    MIX mix = MixOf(rop2, false);
    // These feed the test for the DrvLineTo shortcut. ORing the four coordinates and masking with
    // 15 checks all the fractions at once: 160 (pixel 10) passes, 168 (10.5) leaves 8 and sends
    // the line down the general route.
    const auto &pts = use.Points();
    const auto &types = use.Types();
    // A lone one-pixel solid segment between whole pixels.
    if (pen.pen.cosmetic && pen.pen.dashes.empty() && !(pen.style & PS_STYLE_MASK) && d.Hooked(HOOK_LINETO) &&
        pts.size() == 2 && types[1] == raster::Path::kLineTo && !((pts[0].x | pts[0].y | pts[1].x | pts[1].y) & 15)) {
        // The shifts lose nothing, since the condition has just shown that the fractions are zero.
        LONG x1 = pts[0].x >> 4, y1 = pts[0].y >> 4, x2 = pts[1].x >> 4, y2 = pts[1].y >> 4;
        // The bounds are ordered and exclusive at the right and bottom, whichever way the line
        // runs: (10,7)-(3,7) gives 3,7,11,8. The driver still gets the end points in their
        // original order.
        RECTL lb = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
        d.Log("DrvLineTo (%d,%d)-(%d,%d)", (int)x1, (int)y1, (int)x2, (int)y2);
        if (d.Drv<PFN_DrvLineTo>(INDEX_DrvLineTo)(pso, pco.pco, b.pbo, x1, y1, x2, y2, &lb, mix))
            return true;
    }
    LINEATTRS la;
    std::vector<FLOAT_LONG> styles;
    XformHold xf;
    // styles and xf are declared in this scope because la points into the one and both stroke
    // calls below need the other.
    LineAttrs(pen, la, styles, xf);
    PathHold ppo;
    ppo.ppo = eng::PathFromRaster(use);
    if (!ppo.ppo || !xf.pxo)
        return false;
    // The brush is solid, so its origin makes no difference.
    POINTL org = {0, 0};
    if (d.Hooked(HOOK_STROKEPATH)) {
        d.Log("DrvStrokePath %u curves, %s%s", (unsigned)ppo.ppo->cCurves, (la.fl & LA_GEOMETRIC) ? "geometric" : "cosmetic",
              (la.fl & (LA_STYLED | LA_ALTERNATE)) ? " styled" : "");
        if (d.Drv<PFN_DrvStrokePath>(INDEX_DrvStrokePath)(pso, ppo.ppo, pco.pco, xf.pxo, b.pbo, &org, &la, mix))
            return true;
    }
    d.Log("EngStrokePath");
    return EngStrokePath(pso, ppo.ppo, pco.pco, xf.pxo, b.pbo, &org, &la, mix) != FALSE;
}

bool Stroke(PrinterDevice &d, const raster::Path &path, const PenUse &pen, int rop2, const raster::Region *clip)
{
    if (!pen.pen.cosmetic && !d.Caps2(GCAPS_GEOMETRICWIDE)) {
        // The device draws no wide lines: the line's outline filled as a
        // path when the device fills paths, else its pixels as a region.
        BrushHold b;
        // One brush serves both the widened fill and the region painted if that does not succeed.
        if (!SolidBrush(d, pen.color, b))
            return false;
        raster::Path wide;
        // The order of the tests matters: the path is widened only when the driver hooks path
        // fills and can fill by winding. A failed WidenPath is not an error here, as the region
        // below takes over.
        if (d.Hooked(HOOK_FILLPATH) && CanFill(d, raster::FillRule::Winding) && raster::WidenPath(path, pen.pen, wide)) {
            // A stroke whose outline is empty has nothing to draw, which counts as success.
            if (wide.Empty())
                return true;
            raster::Path scratch;
            // The widened outline can have curves of its own, so it is checked and flattened in
            // its turn.
            const raster::Path &use = Flat(d, wide, scratch);
            ClipHold pco;
            int vis = MakeClip(clip, PathBounds(use, 1), pco);
            if (vis <= 0)
                return vis == 0;
            PathHold ppo;
            ppo.ppo = eng::PathFromRaster(use);
            if (!ppo.ppo)
                return false;
            POINTL org = b.origin;
            MIX mix = MixOf(rop2, false);
            d.Log("DrvFillPath %u curves, mix %04X, winding (widened)", (unsigned)ppo.ppo->cCurves, (unsigned)mix);
            // When the driver declines, control goes on to the region route below rather than to
            // EngFillPath.
            if (d.Drv<PFN_DrvFillPath>(INDEX_DrvFillPath)(d.Pso(), ppo.ppo, pco.pco, b.pbo, &org, mix, FP_WINDINGMODE))
                return true;
        }
        // Only what can show: the page, within the clip.
        RECTL page = {0, 0, d.Caps().horzRes, d.Caps().vertRes};
        // Narrows the page to the clip's bounding box before the stroke is turned into pixels, so
        // a huge path or pen does not produce a region far beyond what can show.
        if (clip) {
            RECTL cb = clip->Bounds();
            page = RECTL{std::max(page.left, cb.left), std::max(page.top, cb.top), std::min(page.right, cb.right),
                         std::min(page.bottom, cb.bottom)};
            // The clip and the page do not meet, so the stroke is finished with nothing drawn.
            if (page.right <= page.left || page.bottom <= page.top)
                return true;
        }
        raster::Region rgn;
        if (!raster::StrokeToRegion(path, pen.pen, rgn, &page))
            return false;
        // The limit above used just the clip's bounding box; PaintRegion still cuts the pixels to
        // the clip's exact shape.
        return PaintRegion(d, rgn, b, raster::Rop3FromRop2(rop2), clip);
    }
    bool ok = true;
    // An opaque styled line takes two strokes. The background must go first, or it would cover the
    // dashes.
    if (OpaqueGaps(pen)) {
        // The gaps first: the whole line in the background colour.
        PenUse gaps = pen;
        // Both the dashes and the style bits have to go: LineAttrs takes PS_DASH and its like from
        // the style, and a user style from the dashes. Being solid now, this pass may also qualify
        // for DrvLineTo.
        gaps.pen.dashes.clear();
        gaps.style = (pen.style & ~(DWORD)PS_STYLE_MASK) | PS_SOLID;
        gaps.color = pen.bkColor;
        ok = StrokeOnce(d, path, gaps, rop2, clip);
    }
    // The call stands before ok so that the dashes are still drawn when the background pass
    // failed; the failure is reported all the same.
    return StrokeOnce(d, path, pen, rop2, clip) && ok;
}

}  // namespace

// ---- the device's drawing -----------------------------------------------------------

bool PrinterDevice::Blt(const BltCall &c)
{
    // Returns success rather than failure, so drawing without an open page or on an information DC
    // is no error for the caller.
    if (!Drawing())
        return true;
    uint32_t rop3 = c.rop3 & 0xFF;
    // Which operands the ROP reads decides what gets built: a brush for the pattern, an engine
    // bitmap for the source. One that reads neither, such as BLACKNESS, needs neither.
    bool useP = raster::Rop3UsesPattern(rop3), useS = raster::Rop3UsesSource(rop3);
    if (useS && !c.src)
        return false;
    ClipHold pco;
    // The clip is tested before any brush or bitmap is made, so a hidden blit costs little.
    int vis = MakeClip(c.clip, Normalized(c.dst), pco);
    if (vis <= 0)
        return vis == 0;
    BrushHold b;
    if (useP) {
        if (!c.brush || !MakeBrush(*this, *c.brush, b))
            return false;
        if (b.none)
            return true;  // a null brush draws nothing
    }
    // Without a pattern b is untouched: the origin is 0,0 and the brush pointer passed on is null.
    POINTL org = b.origin;
    ROP4 rop4 = rop3 | rop3 << 8;
    // With no source there is no direction to mirror, so the ordered rectangle can be sent.
    if (!useS) {
        RECTL dst = Normalized(c.dst);
        if (Hooked(HOOK_BITBLT)) {
            Log("DrvBitBlt rop %04X", (unsigned)rop4);
            if (Drv<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(pso_, nullptr, nullptr, pco.pco, nullptr, &dst, nullptr, nullptr,
                                                    b.pbo, &org, rop4))
                return true;
        }
        Log("EngBitBlt rop %04X", (unsigned)rop4);
        return EngBitBlt(pso_, nullptr, nullptr, pco.pco, nullptr, &dst, nullptr, nullptr, b.pbo, &org, rop4) != FALSE;
    }
    SurfHold src;
    XlateHold x;
    // The source holder points at the caller's pixels, so c.src must stay valid until the call
    // returns.
    if (!EngineBitmap(*this, *c.src, c.xlate, nullptr, src, x))
        return false;
    if (!c.stretch) {
        RECTL dst = c.dst;
        // An unstretched copy needs just the source's top left corner; the size comes from the
        // destination.
        POINTL at = {c.srcRect.left, c.srcRect.top};
        // DrvCopyBits takes neither brush nor ROP, so it suits plain SRCCOPY, CC doubled to CCCC.
        // A SRCCOPY on a surface that hooks blits but not copies goes to DrvBitBlt; one that
        // DrvCopyBits declines goes straight to EngBitBlt.
        if (rop4 == 0xCCCC && Hooked(HOOK_COPYBITS)) {
            Log("DrvCopyBits %lldx%lld", (long long)dst.right - dst.left, (long long)dst.bottom - dst.top);
            if (Drv<PFN_DrvCopyBits>(INDEX_DrvCopyBits)(pso_, src.so, pco.pco, x.pxlo, &dst, &at))
                return true;
        } else if (Hooked(HOOK_BITBLT)) {
            Log("DrvBitBlt rop %04X, %lldx%lld", (unsigned)rop4, (long long)dst.right - dst.left,
                (long long)dst.bottom - dst.top);
            if (Drv<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(pso_, src.so, nullptr, pco.pco, x.pxlo, &dst, &at, nullptr, b.pbo,
                                                    &org, rop4))
                return true;
        }
        Log("EngBitBlt rop %04X", (unsigned)rop4);
        return EngBitBlt(pso_, src.so, nullptr, pco.pco, x.pxlo, &dst, &at, nullptr, b.pbo, &org, rop4) != FALSE;
    }
    // The destination keeps its edges as given, so a mirrored blit still tells its direction; the
    // ordered form was for the clip test.
    RECTL dst = c.dst, sr = c.srcRect;
    // A neutral colour adjustment: gammas of 10000 stand for 1.0, reference black is 0 and white
    // 10000, and the contrast, brightness, colourfulness and tint are zero.
    COLORADJUSTMENT ca = {sizeof(COLORADJUSTMENT), 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
    POINTL ht = org;
    ULONG mode = (ULONG)c.stretchMode;
    // The two stretch hooks do not stand in for each other: SRCCOPY is offered to DrvStretchBlt,
    // other ROPs to DrvStretchBltROP. Whatever is not hooked or is declined ends in
    // EngStretchBltROP, which takes both kinds.
    if (rop4 == 0xCCCC && Hooked(HOOK_STRETCHBLT)) {
        Log("DrvStretchBlt %lldx%lld to %lldx%lld, mode %u", (long long)sr.right - sr.left,
            (long long)sr.bottom - sr.top, (long long)dst.right - dst.left, (long long)dst.bottom - dst.top,
            (unsigned)mode);
        if (Drv<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt)(pso_, src.so, nullptr, pco.pco, x.pxlo, &ca, &ht, &dst, &sr,
                                                        nullptr, mode))
            return true;
    } else if (rop4 != 0xCCCC && Hooked(HOOK_STRETCHBLTROP)) {
        Log("DrvStretchBltROP rop %04X, mode %u", (unsigned)rop4, (unsigned)mode);
        if (Drv<PFN_DrvStretchBltROP>(INDEX_DrvStretchBltROP)(pso_, src.so, nullptr, pco.pco, x.pxlo, &ca, &ht, &dst,
                                                              &sr, nullptr, mode, b.pbo, rop4))
            return true;
    }
    Log("EngStretchBltROP rop %04X, mode %u", (unsigned)rop4, (unsigned)mode);
    return EngStretchBltROP(pso_, src.so, nullptr, pco.pco, x.pxlo, &ca, &ht, &dst, &sr, nullptr, mode, b.pbo, rop4) !=
           FALSE;
}

bool PrinterDevice::FillPath(const raster::Path &path, raster::FillRule rule, const BrushUse &brush, int rop2,
                             const raster::Region *clip)
{
    if (!Drawing() || path.Empty())
        return true;
    BrushHold b;
    if (!MakeBrush(*this, brush, b))
        return false;
    // none is tested first because a null brush has no pbo to hand to Fill.
    return b.none || Fill(*this, path, rule, b, rop2, clip);
}

bool PrinterDevice::StrokePath(const raster::Path &path, const PenUse &pen, int rop2, const raster::Region *clip)
{
    // A null pen is a success with nothing drawn, as is an empty path.
    if (!Drawing() || path.Empty() || pen.null)
        return true;
    return Stroke(*this, path, pen, rop2, clip);
}

bool PrinterDevice::StrokeAndFillPath(const raster::Path &path, raster::FillRule rule, const BrushUse &brush,
                                      const PenUse &pen, int rop2, const raster::Region *clip)
{
    if (!Drawing() || path.Empty())
        return true;
    BrushHold b;
    if (!MakeBrush(*this, brush, b))
        return false;
    // With a null brush or a null pen at most one half is left, and it goes the ordinary way. With
    // both null the result is true and nothing is drawn.
    if (b.none)
        return pen.null || Stroke(*this, path, pen, rop2, clip);
    if (pen.null)
        return Fill(*this, path, rule, b, rop2, clip);
    // One call can do both jobs only if the device needs no help with either: it has the fill
    // rule, the line's gaps need no background pass of their own, and the pen is cosmetic or the
    // device draws wide lines.
    bool together = Hooked(HOOK_STROKEANDFILLPATH) && CanFill(*this, rule) && !OpaqueGaps(pen) &&
                    (pen.pen.cosmetic || Caps2(GCAPS_GEOMETRICWIDE));
    if (!together) {
        // The fill goes first so that the stroke lies on top of it. The stroke is tried even if
        // the fill failed, and the result is true only when both succeeded.
        bool filled = Fill(*this, path, rule, b, rop2, clip);
        return Stroke(*this, path, pen, rop2, clip) && filled;
    }
    raster::Path scratch;
    const raster::Path &use = Flat(*this, path, scratch);
    ClipHold pco;
    // One clip object serves both halves, so its bounds use the stroke's reach, the wider of the
    // two.
    int vis = MakeClip(clip, PathBounds(use, Reach(pen.pen)), pco);
    if (vis <= 0)
        return vis == 0;
    BrushHold stroke;
    if (!SolidBrush(*this, pen.color, stroke))
        return false;
    LINEATTRS la;
    std::vector<FLOAT_LONG> styles;
    XformHold xf;
    LineAttrs(pen, la, styles, xf);
    PathHold ppo;
    ppo.ppo = eng::PathFromRaster(use);
    if (!ppo.ppo || !xf.pxo)
        return false;
    // The origin belongs to the fill brush; the stroke's solid brush has no use for one.
    POINTL org = b.origin;
    MIX mix = MixOf(rop2, b.transparentHatch);
    FLONG opts = rule == raster::FillRule::Winding ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    Log("DrvStrokeAndFillPath %u curves, mix %04X", (unsigned)ppo.ppo->cCurves, (unsigned)mix);
    if (Drv<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath)(pso_, ppo.ppo, pco.pco, xf.pxo, stroke.pbo, &la,
                                                                  b.pbo, &org, mix, opts))
        return true;
    Log("EngStrokeAndFillPath");
    return EngStrokeAndFillPath(pso_, ppo.ppo, pco.pco, xf.pxo, stroke.pbo, &la, b.pbo, &org, mix, opts) != FALSE;
}

bool PrinterDevice::FillRegion(const raster::Region &rgn, const BrushUse &brush, uint32_t rop3,
                               const raster::Region *clip)
{
    if (!Drawing())
        return true;
    BrushHold b;
    // A ROP without a pattern, such as DSTINVERT (55), ignores the brush, so a null brush does not
    // suppress it and b stays empty.
    if (raster::Rop3UsesPattern(rop3)) {
        if (!MakeBrush(*this, brush, b))
            return false;
        if (b.none)
            return true;
    }
    return PaintRegion(*this, rgn, b, rop3, clip);
}

bool PrinterDevice::GradientFill(const raster::GradientVertex *v, size_t nv, const ULONG *mesh, size_t nMesh,
                                 raster::GradientKind kind, const raster::Region *clip)
{
    // The vertices are copied byte by byte below, which needs both types to have the same size.
    static_assert(sizeof(raster::GradientVertex) == sizeof(TRIVERTEX), "a gradient vertex is a TRIVERTEX");
    if (!Drawing())
        return true;
    // The driver interface counts in ULONGs, so larger counts are refused rather than cut off.
    // Refusing zero vertices also makes tv[0] below valid.
    if (!nv || !nMesh || nv > 0xFFFFFFFFu || nMesh > 0xFFFFFFFFu)
        return false;
    std::vector<TRIVERTEX> tv(nv);
    std::memcpy(tv.data(), v, nv * sizeof(TRIVERTEX));
    // The extent covers all the vertices given, whether or not the mesh refers to them.
    RECTL ext = {tv[0].x, tv[0].y, tv[0].x, tv[0].y};
    for (const TRIVERTEX &t : tv) {
        ext.left = std::min(ext.left, t.x);
        ext.top = std::min(ext.top, t.y);
        ext.right = std::max(ext.right, t.x);
        ext.bottom = std::max(ext.bottom, t.y);
    }
    // Makes the right and bottom edges exclusive, so vertices from 10 to 50 give 10 to 51. At
    // INT_MAX the edge stays put, as adding one would overflow.
    ext.right = ext.right < INT_MAX ? ext.right + 1 : ext.right;
    ext.bottom = ext.bottom < INT_MAX ? ext.bottom + 1 : ext.bottom;
    ClipHold pco;
    int vis = MakeClip(clip, ext, pco);
    if (vis <= 0)
        return vis == 0;
    XlateHold x;
    HPALETTE rgb = PaletteOfFormat(raster::Format::Bgr24());
    // The gradient's colours are translated from a 24-bit palette to the device's; when either
    // palette is absent a trivial translation is used.
    x.pxlo = DevicePalette() && rgb ? PdXlateCreate(rgb, DevicePalette()) : PdXlateCreateTrivial();
    if (!x.pxlo)
        return false;
    POINTL dither = {0, 0};
    ULONG mode = kind == raster::GradientKind::Triangle ? GRADIENT_FILL_TRIANGLE
                 : kind == raster::GradientKind::RectV  ? GRADIENT_FILL_RECT_V
                                                        : GRADIENT_FILL_RECT_H;
    if (Hooked(HOOK_GRADIENTFILL)) {
        Log("DrvGradientFill %u vertices, %u elements, mode %u", (unsigned)nv, (unsigned)nMesh, (unsigned)mode);
        if (Drv<PFN_DrvGradientFill>(INDEX_DrvGradientFill)(pso_, pco.pco, x.pxlo, tv.data(), (ULONG)nv,
                                                            const_cast<ULONG *>(mesh), (ULONG)nMesh, &ext, &dither,
                                                            mode))
            return true;
    }
    Log("EngGradientFill");
    return EngGradientFill(pso_, pco.pco, x.pxlo, tv.data(), (ULONG)nv, const_cast<ULONG *>(mesh), (ULONG)nMesh, &ext,
                           &dither, mode) != FALSE;
}

bool PrinterDevice::DrawMask(int32_t x, int32_t y, const raster::MaskView &mask, raster::Rgb color,
                             const raster::Region *clip)
{
    if (!Drawing())
        return true;
    if (mask.width <= 0 || mask.height <= 0 || !mask.bits)
        return true;
    // Adds in 64 bits because the 32-bit sums for dst would overflow: x 2147483000 with width 1000
    // passes INT32_MAX, which is 2147483647.
    if ((int64_t)x + mask.width > INT32_MAX || (int64_t)y + mask.height > INT32_MAX)
        return true;  // beyond any surface
    RECTL dst = {x, y, x + mask.width, y + mask.height};
    ClipHold pco;
    int vis = MakeClip(clip, dst, pco);
    if (vis <= 0)
        return vis == 0;
    // The mask as a 1 bpp engine bitmap: set where covered (half or more).
    SurfHold m;
    // Null bits and a zero row size leave the memory and its layout to the engine. The loop below
    // just sets bits, so it relies on the bitmap starting out zeroed.
    m.h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{mask.width, mask.height}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
    m.so = m.h ? EngLockSurface(m.h) : nullptr;
    if (!m.so)
        return false;
    for (int32_t row = 0; row < mask.height; ++row) {
        const uint8_t *in = mask.bits + row * mask.stride;
        // Source and target rows are stepped separately, since the engine's lDelta need not equal
        // the mask's stride.
        uint8_t *out = static_cast<uint8_t *>(m.so->pvScan0) + row * m.so->lDelta;
        for (int32_t col = 0; col < mask.width; ++col) {
            // Pixels run from the high bit down: column 10 is bit 5 of byte 1, matching the 0x80
            // >> 2 written below. A mask of another depth is read as one coverage byte per pixel,
            // where 127 is off and 128 is on.
            bool on = mask.bpp == 1 ? (in[col >> 3] >> (7 - (col & 7))) & 1 : in[col] >= 128;
            if (on)
                out[col >> 3] |= (uint8_t)(0x80 >> (col & 7));
        }
    }
    BrushHold b;
    if (!SolidBrush(*this, color, b))
        return false;
    // at is the mask pixel that falls on the destination's top left corner, here the mask's first.
    POINTL org = {0, 0}, at = {0, 0};
    // The low byte, F0, applies where the mask bit is 1 and the high byte, AA, where it is 0. This
    // is the one ROP4 in these functions whose halves differ, because it is the one blit with a
    // mask.
    const ROP4 rop4 = 0xAAF0;  // the brush where the mask is set, the page elsewhere
    if (Hooked(HOOK_BITBLT)) {
        Log("DrvBitBlt rop %04X, mask %dx%d", (unsigned)rop4, (int)mask.width, (int)mask.height);
        if (Drv<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(pso_, nullptr, m.so, pco.pco, nullptr, &dst, nullptr, &at, b.pbo, &org,
                                                rop4))
            return true;
    }
    // The simulation gets the same mask and ROP4, so the shape does not depend on who draws it.
    Log("EngBitBlt rop %04X", (unsigned)rop4);
    return EngBitBlt(pso_, nullptr, m.so, pco.pco, nullptr, &dst, nullptr, &at, b.pbo, &org, rop4) != FALSE;
}

}  // namespace gdi
