// Regions (HRGN) and the clip region of a DC.  Regions are in device units;
// FillRgn and PaintRgn map them through the DC like logical rectangles.
#include "gdi32/gdiinternal.h"

#include <algorithm>
#include <cmath>

using namespace gdi;

namespace {

// Builds region objects and hands them out as handles, combines, moves, queries and fills them,
// and edits or reports a DC's clip. The creation functions end in NewRegion, which gives ownership
// of the object to AddObject; later calls find it again through GetRgn. Selecting, intersecting
// and excluding a clip meet in CombineClip, which keeps the result in dc.st.clip, offset by dcOrg,
// with dc.st.hasClip telling an unset clip from an empty one. The exported functions hold the GDI
// lock while they work, either directly or through the function they forward to.
HRGN NewRegion(raster::Region r)
{
    auto o = std::make_unique<RegionObj>();
    o->kind = Kind::Region;
    o->rgn = std::move(r);
    return (HRGN)AddObject(std::move(o));
}

// The pointer is borrowed, not owned. A handle of another kind fails like an unknown one, with the
// last error set for the caller.
RegionObj *GetRgn(HRGN h)
{
    RegionObj *r = Get<RegionObj>(h, Kind::Region);
    if (!r)
        SetLastError(ERROR_INVALID_HANDLE);
    return r;
}

// Accepts the corners in any order: (10, 20, 4, 5) gives {4, 5, 10, 20}. Equal coordinates give an
// empty rectangle.
RECTL OrderedRect(int x1, int y1, int x2, int y2)
{
    return RECTL{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// The pixels of polygons given in device units, by the fill rule.
HRGN PolygonRegion(const POINT *pts, const INT *counts, int nPoly, int mode)
{
    if (!pts || !counts || nPoly < 1 || (mode != ALTERNATE && mode != WINDING)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    raster::Path p;
    // Index of the current polygon's first point: with counts {3, 4} the second polygon starts at
    // pts[3].
    size_t at = 0;
    for (int i = 0; i < nPoly; ++i) {
        // Checked before the count is cast to size_t, so a negative count can't become a huge
        // vector size.
        if (counts[i] < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Path coordinates are sixteenths of a pixel, so the point (3, 5) becomes (48, 80).
        std::vector<raster::PointFx> v((size_t)counts[i]);
        for (int k = 0; k < counts[i]; ++k)
            v[(size_t)k] = raster::PointFx{pts[at + (size_t)k].x * 16, pts[at + (size_t)k].y * 16};
        p.AddPolygon(v.data(), v.size());
        at += (size_t)counts[i];
    }
    raster::Region r;
    if (!raster::PathToRegion(p, mode == WINDING ? raster::FillRule::Winding : raster::FillRule::Alternate, r)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return NewRegion(std::move(r));
}

// The region's rectangles mapped through the DC (logical to device).
raster::Region MapRegion(const DcObj &dc, const raster::Region &rgn)
{
    std::vector<RECTL> rects;
    for (const RECTL &r : rgn.RectList())
        rects.push_back(ToDeviceRect(dc, r.left, r.top, r.right, r.bottom));
    return raster::Region(rects.data(), rects.size());
}

// The area a DC's clip combines with when it has none: its surface.
raster::Region WholeSurface(const DcObj &dc)
{
    const raster::Bitmap *s = dc.device->Surface();
    // Without a surface the size comes from the device caps.
    RECTL b = s ? s->Bounds() : RECTL{0, 0, dc.device->Caps().horzRes, dc.device->Caps().vertRes};
    b.left += dc.dcOrg.x;
    b.right += dc.dcOrg.x;
    b.top += dc.dcOrg.y;
    b.bottom += dc.dcOrg.y;
    return raster::Region(b);
}

int ClipComplexity(DcObj &dc)
{
    // DrawClip may build its result in scratch, so scratch must live as long as the returned
    // pointer is used.
    raster::Region scratch;
    return DrawClip(dc, scratch)->Complexity();
}

// Combines the DC's clip with a device region (already offset to the DC).
int CombineClip(DcObj &dc, const raster::Region *rgn, int mode)
{
    // Copy is the one mode that accepts a null region, which removes the clip, so it is handled
    // before the check below.
    if (mode == RGN_COPY) {
        if (!rgn) {
            dc.st.hasClip = false;
            dc.st.clip.Clear();
        } else {
            dc.st.clip = *rgn;
            dc.st.hasClip = true;
        }
        return ClipComplexity(dc);
    }
    // The range test relies on RGN_AND, RGN_OR, RGN_XOR and RGN_DIFF being consecutive values.
    if (!rgn || mode < RGN_AND || mode > RGN_DIFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // Works on a copy, so a failed operation leaves the DC's clip as it was. With no clip set, on
    // a 100 by 100 surface with dcOrg at zero, RGN_DIFF with {0, 0, 50, 100} leaves {50, 0, 100,
    // 100}.
    raster::Region cur = dc.st.hasClip ? dc.st.clip : WholeSurface(dc);
    bool ok = mode == RGN_AND ? cur.Intersect(*rgn)
            : mode == RGN_OR  ? cur.Union(*rgn)
            : mode == RGN_XOR ? cur.Xor(*rgn)
                              : cur.Subtract(*rgn);
    if (!ok)
        return ERROR;
    dc.st.clip = std::move(cur);
    dc.st.hasClip = true;
    return ClipComplexity(dc);
}

}  // namespace

// ---- region objects ----------------------------------------------------------------------

PDAPI HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2)
{
    Guard g(GdiLock());
    return NewRegion(raster::Region(OrderedRect(x1, y1, x2, y2)));
}

PDAPI HRGN WINAPI CreateRectRgnIndirect(const RECT *lprect)
{
    if (!lprect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

PDAPI HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    Guard g(GdiLock());
    RECTL r = OrderedRect(x1, y1, x2, y2);
    raster::Region out;
    // An empty box skips the path and still yields a valid handle, to an empty region.
    if (r.right > r.left && r.bottom > r.top) {
        // The ellipse touching the outer edges of the box's pixels: its
        // samples are the pixel centres, half a pixel in from the edges.
        raster::Path p;
        // A box from 0 to 10 becomes -8 to 152 in sixteenths, that is -0.5 to 9.5 pixels, around
        // the centres of pixels 0 to 9.
        p.AddEllipse(r.left * 16 - 8, r.top * 16 - 8, r.right * 16 - 8, r.bottom * 16 - 8);
        if (!raster::PathToRegion(p, raster::FillRule::Alternate, out)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    return NewRegion(std::move(out));
}

PDAPI HRGN WINAPI CreatePolygonRgn(const POINT *pptl, int cPoint, int iMode)
{
    Guard g(GdiLock());
    // The single count is passed by address as an array of one.
    return PolygonRegion(pptl, &cPoint, 1, iMode);
}

PDAPI HRGN WINAPI CreatePolyPolygonRgn(const POINT *pptl, const INT *pc, int cPoly, int iMode)
{
    // pptl must hold as many points as the cPoly counts add up to.
    Guard g(GdiLock());
    return PolygonRegion(pptl, pc, cPoly, iMode);
}

PDAPI int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    Guard g(GdiLock());
    RegionObj *d = GetRgn(hrgnDst), *a = GetRgn(hrgnSrc1);
    if (!d || !a)
        return ERROR;
    // Handled before the second source is looked up, so hrgnSrc2 may be null for a copy.
    if (iMode == RGN_COPY) {
        d->rgn = a->rgn;
        return d->rgn.Complexity();
    }
    RegionObj *b = GetRgn(hrgnSrc2);
    if (!b || iMode < RGN_AND || iMode > RGN_DIFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // Combining in a copy lets the destination be one of the sources, and leaves it unchanged if
    // the operation fails.
    raster::Region r = a->rgn;
    bool ok = iMode == RGN_AND ? r.Intersect(b->rgn)
            : iMode == RGN_OR  ? r.Union(b->rgn)
            : iMode == RGN_XOR ? r.Xor(b->rgn)
                               : r.Subtract(b->rgn);
    if (!ok)
        return ERROR;
    d->rgn = std::move(r);
    return d->rgn.Complexity();
}

PDAPI int WINAPI OffsetRgn(HRGN hrgn, int x, int y)
{
    Guard g(GdiLock());
    RegionObj *r = GetRgn(hrgn);
    if (!r)
        return ERROR;
    r->rgn.Offset(x, y);
    return r->rgn.Complexity();
}

PDAPI int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    Guard g(GdiLock());
    RegionObj *r = GetRgn(hrgn);
    if (!r || !lprc)
        return ERROR;
    *lprc = r->rgn.Bounds();
    return r->rgn.Complexity();
}

PDAPI BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom)
{
    Guard g(GdiLock());
    RegionObj *r = GetRgn(hrgn);
    if (!r)
        return FALSE;
    // Replaces the area inside the existing object, so the handle stays the same.
    r->rgn.SetRect(OrderedRect(left, top, right, bottom));
    return TRUE;
}

PDAPI BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y)
{
    Guard g(GdiLock());
    RegionObj *r = GetRgn(hrgn);
    return r && r->rgn.Contains(x, y);
}

PDAPI BOOL WINAPI RectInRegion(HRGN hrgn, const RECT *lprect)
{
    Guard g(GdiLock());
    RegionObj *r = GetRgn(hrgn);
    if (!r || !lprect)
        return FALSE;
    return r->rgn.ContainsRect(OrderedRect(lprect->left, lprect->top, lprect->right, lprect->bottom)) != 0;
}

PDAPI BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2)
{
    Guard g(GdiLock());
    // Both handles are looked up before either is tested. ERROR is 0, so a bad handle reads as
    // FALSE and only the last error tells it from unequal regions.
    RegionObj *a = GetRgn(hrgn1), *b = GetRgn(hrgn2);
    if (!a || !b)
        return ERROR;
    return a->rgn.Equals(b->rgn);
}

PDAPI BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    LogCall(*dc, "FillRgn(%p,%p)", (void *)hrgn, (void *)hbr);
    RegionObj *r = GetRgn(hrgn);
    if (!r || !Get<BrushObj>(hbr, Kind::Brush)) {
        // Needed for a bad brush, since GetRgn reports only a bad region.
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BrushUse b = MakeBrushUse(*dc, hbr);
    raster::Region scratch;
    // 0xF0 is the pattern-copy raster operation: the brush replaces the pixels whatever the DC's
    // ROP2 mode, unlike in PaintRgn.
    return dc->device->FillRegion(MapRegion(*dc, r->rgn), b, 0xF0, DrawClip(*dc, scratch));
}

PDAPI BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    LogCall(*dc, "PaintRgn(%p)", (void *)hrgn);
    RegionObj *r = GetRgn(hrgn);
    if (!r)
        return FALSE;
    // Uses the brush selected in the DC, combined with the pixels by the DC's ROP2 mode.
    BrushUse b = MakeBrushUse(*dc, dc->st.brush);
    raster::Region scratch;
    return dc->device->FillRegion(MapRegion(*dc, r->rgn), b, raster::Rop3FromRop2(dc->st.rop2),
                                  DrawClip(*dc, scratch));
}

// ---- the clip region ------------------------------------------------------------------------

PDAPI int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    LogCall(*dc, "ExtSelectClipRgn(%p,%d)", (void *)hrgn, mode);
    raster::Region copy;
    const raster::Region *rgn = nullptr;
    if (hrgn) {
        RegionObj *r = GetRgn(hrgn);
        if (!r)
            return ERROR;
        // Offsetting a copy keeps the caller's region in place, and later changes to that region
        // don't reach the clip. With dcOrg (10, 20), {0, 0, 5, 5} is stored as {10, 20, 15, 25}.
        copy = r->rgn;
        copy.Offset(dc->dcOrg.x, dc->dcOrg.y);
        rgn = &copy;
    }
    // A null handle arrives here as a null region, which only RGN_COPY accepts.
    return CombineClip(*dc, rgn, mode);
}

PDAPI int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn)
{
    return ExtSelectClipRgn(hdc, hrgn, RGN_COPY);
}

PDAPI int WINAPI GetClipRgn(HDC hdc, HRGN hrgn)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return -1;
    RegionObj *r = GetRgn(hrgn);
    if (!r)
        return -1;
    // Returns 0 when no clip was set and leaves hrgn's area untouched; -1 means a bad handle.
    if (!dc->st.hasClip)
        return 0;
    r->rgn = dc->st.clip;
    // Undoes the offset added when the clip was stored, so a region selected and read back keeps
    // its coordinates.
    r->rgn.Offset(-dc->dcOrg.x, -dc->dcOrg.y);
    return 1;
}

PDAPI int WINAPI GetClipBox(HDC hdc, LPRECT lprect)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc || !lprect)
        return ERROR;
    raster::Region scratch;
    // Takes the clip that drawing uses, so a box is reported even when the application set no
    // clip.
    const raster::Region *clip = DrawClip(*dc, scratch);
    RECTL b = clip->Bounds();
    // Back to logical units.
    Xf inv;
    // A transform that can't be inverted has no logical box to report.
    if (!DeviceXform(*dc).Invert(inv))
        return ERROR;
    // A mirrored axis swaps the mapped corners, so the smaller and larger values are picked again.
    // Adding 0.5 before floor rounds to the nearest unit for negative values too: -2.7 gives -3.
    double x0, y0, x1, y1;
    inv.Apply(b.left, b.top, x0, y0);
    inv.Apply(b.right, b.bottom, x1, y1);
    *lprect = RECT{(LONG)std::floor(std::min(x0, x1) + 0.5), (LONG)std::floor(std::min(y0, y1) + 0.5),
                   (LONG)std::floor(std::max(x0, x1) + 0.5), (LONG)std::floor(std::max(y0, y1) + 0.5)};
    return clip->Complexity();
}

PDAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    LogCall(*dc, "IntersectClipRect(%d,%d,%d,%d)", left, top, right, bottom);
    // The rectangle is in logical units, unlike the region given to ExtSelectClipRgn, so it is
    // mapped first.
    raster::Region r(ToDeviceRect(*dc, left, top, right, bottom));
    return CombineClip(*dc, &r, RGN_AND);
}

PDAPI int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    LogCall(*dc, "ExcludeClipRect(%d,%d,%d,%d)", left, top, right, bottom);
    raster::Region r(ToDeviceRect(*dc, left, top, right, bottom));
    // With no clip set, this leaves the surface minus the rectangle.
    return CombineClip(*dc, &r, RGN_DIFF);
}

PDAPI int WINAPI OffsetClipRgn(HDC hdc, int x, int y)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    LogCall(*dc, "OffsetClipRgn(%d,%d)", x, y);
    if (dc->st.hasClip) {
        // Logical units: the offset goes through the scaling of the mapping.
        POINT a = ToDevice(*dc, 0, 0), b = ToDevice(*dc, x, y);
        // Subtracting the mapped origin cancels the translation: at scale 2 with origin 100, x = 5
        // maps to 110 and moves the clip by 10.
        dc->st.clip.Offset(b.x - a.x, b.y - a.y);
    }
    return ClipComplexity(*dc);
}
