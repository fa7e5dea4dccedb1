// Map modes, window and viewport, world transforms, LPtoDP and DPtoLP.
#include "gdi32/gdiinternal.h"

#include <cmath>
#include <cstdlib>

using namespace gdi;

namespace {

// Window and viewport extents of the fixed map modes: logical units per
// device size in millimetres.
void FixedExtents(const DcObj &dc, int mode, SIZE &wnd, SIZE &vp)
{
    const DeviceCaps &c = dc.device->Caps();
    // The negative height makes logical y grow upwards in the metric and English modes, while
    // device y grows downwards.
    vp = SIZE{c.horzRes, -c.vertRes};
    switch (mode) {
    // MM_ISOTROPIC starts out with the same units as MM_LOMETRIC. For a device 320 mm and 1280
    // pixels wide, the window is 3200 units, so 100 units (10 mm) cover 40 pixels.
    case MM_LOMETRIC:  // 0.1 mm
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        wnd = SIZE{c.horzSize * 10, c.vertSize * 10};
        break;
    case MM_HIMETRIC:  // 0.01 mm
        wnd = SIZE{c.horzSize * 100, c.vertSize * 100};
        break;
    case MM_LOENGLISH:  // 0.01 inch
        // An inch is 25.4 mm, so the factor 1000/254 turns millimetres into hundredths of an inch:
        // 254 mm gives 1000. The next two modes differ only in the multiplier.
        wnd = SIZE{MulDiv(c.horzSize, 1000, 254), MulDiv(c.vertSize, 1000, 254)};
        break;
    case MM_HIENGLISH:  // 0.001 inch
        wnd = SIZE{MulDiv(c.horzSize, 10000, 254), MulDiv(c.vertSize, 10000, 254)};
        break;
    case MM_TWIPS:  // 1/1440 inch
        wnd = SIZE{MulDiv(c.horzSize, 14400, 254), MulDiv(c.vertSize, 14400, 254)};
        break;
    default:  // MM_TEXT
        wnd = SIZE{1, 1};
        vp = SIZE{1, 1};
        break;
    }
}

// MM_ISOTROPIC keeps one unit the same physical length on both axes by
// shrinking the viewport extent of the axis that would stretch more.
void FixIsotropic(DcObj &dc)
{
    DcState &s = dc.st;
    if (s.mapMode != MM_ISOTROPIC)
        return;
    const DeviceCaps &c = dc.device->Caps();
    // Millimetres covered by one logical unit on each axis. At 0.25 mm per pixel, a 100 by 100
    // window with a 400 by 200 viewport gives 1 and 0.5, so the viewport width shrinks to 400 *
    // 0.5 / 1 = 200. SetExt refuses zero extents, as the window extents are divisors here.
    double xdim = std::fabs((double)s.vpExt.cx * c.horzSize / ((double)c.horzRes * s.wndExt.cx));
    double ydim = std::fabs((double)s.vpExt.cy * c.vertSize / ((double)c.vertRes * s.wndExt.cy));
    if (xdim > ydim) {
        int v = (int)std::lround(std::fabs(s.vpExt.cx) * ydim / xdim);
        s.vpExt.cx = s.vpExt.cx < 0 ? -v : v;
        // A strong shrink can round to zero, for example 1 * 0.25, and a zero extent would
        // collapse the axis.
        if (!s.vpExt.cx)
            s.vpExt.cx = 1;
    } else if (ydim > xdim) {
        int v = (int)std::lround(std::fabs(s.vpExt.cy) * xdim / ydim);
        s.vpExt.cy = s.vpExt.cy < 0 ? -v : v;
        if (!s.vpExt.cy)
            s.vpExt.cy = 1;
    }
}

bool Scalable(const DcObj &dc)
{
    return dc.st.mapMode == MM_ISOTROPIC || dc.st.mapMode == MM_ANISOTROPIC;
}

Xf FromXform(const XFORM &x)
{
    Xf r;
    r.m11 = x.eM11;
    r.m12 = x.eM12;
    r.m21 = x.eM21;
    r.m22 = x.eM22;
    r.dx = x.eDx;
    r.dy = x.eDy;
    return r;
}

// A transform must be invertible, since DPtoLP needs the inverse: (1, 2, 2, 4) has determinant 4 -
// 4 = 0 and is refused. An infinite or NaN matrix element makes the determinant non-finite too;
// the offsets do not enter it and are tested separately.
bool ValidXform(const XFORM &x)
{
    double det = (double)x.eM11 * x.eM22 - (double)x.eM12 * x.eM21;
    return std::isfinite(det) && det != 0 && std::isfinite(x.eDx) && std::isfinite(x.eDy);
}

}  // namespace

PDAPI int WINAPI SetMapMode(HDC hdc, int iMode)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return 0;
    if (iMode < MM_TEXT || iMode > MM_ANISOTROPIC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = dc->st.mapMode;
    // MM_ANISOTROPIC keeps the extents it finds; the others start from their own.
    if (iMode != MM_ANISOTROPIC && iMode != old) {
        // Skipped when the mode stays the same, so extents the program set under MM_ISOTROPIC
        // survive selecting that mode again.
        FixedExtents(*dc, iMode, dc->st.wndExt, dc->st.vpExt);
    }
    // The mode has to be stored before FixIsotropic runs, because that function reads it to decide
    // whether to act.
    dc->st.mapMode = iMode;
    FixIsotropic(*dc);
    LogCall(*dc, "SetMapMode(%d)", iMode);
    return old;
}

PDAPI int WINAPI GetMapMode(HDC hdc)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    return dc ? dc->st.mapMode : 0;
}

namespace {

// Shared by the window and viewport setters. The old extent is written before any check on the
// mode or the new values, so the caller receives it even when the call changes nothing.
BOOL SetExt(HDC hdc, int x, int y, LPSIZE old, bool window)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    SIZE &e = window ? dc->st.wndExt : dc->st.vpExt;
    if (old)
        *old = e;
    if (!Scalable(*dc))
        return TRUE;  // fixed modes ignore the call
    if (x == 0 || y == 0)
        return FALSE;
    e = SIZE{x, y};
    // A change to either extent can shrink the viewport. The shrunken value replaces the requested
    // one, so under MM_ISOTROPIC the order in which window and viewport are set affects the
    // result.
    FixIsotropic(*dc);
    LogCall(*dc, "Set%sExtEx(%d,%d)", window ? "Window" : "Viewport", x, y);
    return TRUE;
}

// Unlike the extents, origins can be changed in every map mode. With offset set, x and y are added
// to the current origin.
BOOL SetOrg(HDC hdc, int x, int y, LPPOINT old, bool window, bool offset)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    POINT &o = window ? dc->st.wndOrg : dc->st.vpOrg;
    if (old)
        *old = o;
    if (offset)
        o = POINT{o.x + x, o.y + y};
    else
        o = POINT{x, y};
    LogCall(*dc, "%s%sOrgEx(%d,%d)", offset ? "Offset" : "Set", window ? "Window" : "Viewport", x, y);
    return TRUE;
}

// The member pointer selects which DcState field to read, so one body serves both the SIZE and the
// POINT getters. On failure the output is left untouched.
template <class T> BOOL GetField(HDC hdc, T DcState::*field, T *out)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->st.*field;
    return TRUE;
}

}  // namespace

// The trailing flags choose window over viewport and, for origins, offsetting over setting.
PDAPI BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz) { return SetExt(hdc, x, y, lpsz, true); }
PDAPI BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz) { return SetExt(hdc, x, y, lpsz, false); }
PDAPI BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return SetOrg(hdc, x, y, lppt, true, false); }
PDAPI BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return SetOrg(hdc, x, y, lppt, false, false); }
PDAPI BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return SetOrg(hdc, x, y, lppt, true, true); }
PDAPI BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) { return SetOrg(hdc, x, y, lppt, false, true); }
PDAPI BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE lpsize) { return GetField(hdc, &DcState::wndExt, lpsize); }
PDAPI BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE lpsize) { return GetField(hdc, &DcState::vpExt, lpsize); }
PDAPI BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppoint) { return GetField(hdc, &DcState::wndOrg, lppoint); }
PDAPI BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppoint) { return GetField(hdc, &DcState::vpOrg, lppoint); }

PDAPI BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc || (c > 0 && !lppt) || c < 0)
        return FALSE;
    // Device points are relative to the DC's own origin.
    for (int i = 0; i < c; ++i) {
        POINT p = ToDevice(*dc, lppt[i].x, lppt[i].y);
        // ToDevice includes the DC's origin, so it is taken off again: (130, 90) with an origin of
        // (100, 50) is returned as (30, 40).
        lppt[i] = POINT{p.x - dc->dcOrg.x, p.y - dc->dcOrg.y};
    }
    return TRUE;
}

PDAPI BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc || (c > 0 && !lppt) || c < 0)
        return FALSE;
    Xf inv;
    // The inverse is obtained before any point is written, so a failure leaves the caller's array
    // as it was.
    if (!DeviceXform(*dc).Invert(inv))
        return FALSE;
    for (int i = 0; i < c; ++i) {
        double x, y;
        inv.Apply((double)lppt[i].x + dc->dcOrg.x, (double)lppt[i].y + dc->dcOrg.y, x, y);
        // Rounds to the nearest unit with halves going up, on both sides of zero: 2.5 becomes 3
        // and -2.5 becomes -2.
        lppt[i] = POINT{(LONG)std::floor(x + 0.5), (LONG)std::floor(y + 0.5)};
    }
    return TRUE;
}

PDAPI int WINAPI SetGraphicsMode(HDC hdc, int iMode)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return 0;
    if (iMode != GM_COMPATIBLE && iMode != GM_ADVANCED) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Back to the compatible mode only with an identity world transform.
    if (iMode == GM_COMPATIBLE && !dc->st.world.IsIdentity())
        return 0;
    int old = dc->st.graphicsMode;
    dc->st.graphicsMode = iMode;
    LogCall(*dc, "SetGraphicsMode(%d)", iMode);
    return old;
}

PDAPI int WINAPI GetGraphicsMode(HDC hdc)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    return dc ? dc->st.graphicsMode : 0;
}

// Requires GM_ADVANCED, and SetGraphicsMode refuses to leave that mode until the transform is the
// identity again. Together these keep a non-identity transform out of the compatible mode.
PDAPI BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM *lpxf)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc || !lpxf || dc->st.graphicsMode != GM_ADVANCED || !ValidXform(*lpxf))
        return FALSE;
    dc->st.world = FromXform(*lpxf);
    LogCall(*dc, "SetWorldTransform(%g,%g,%g,%g,%g,%g)", lpxf->eM11, lpxf->eM12, lpxf->eM21, lpxf->eM22, lpxf->eDx,
            lpxf->eDy);
    return TRUE;
}

PDAPI BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM lpxf)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc || !lpxf)
        return FALSE;
    const Xf &w = dc->st.world;
    *lpxf = XFORM{(FLOAT)w.m11, (FLOAT)w.m12, (FLOAT)w.m21, (FLOAT)w.m22, (FLOAT)w.dx, (FLOAT)w.dy};
    return TRUE;
}

PDAPI BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM *lpxf, DWORD mode)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc || dc->st.graphicsMode != GM_ADVANCED)
        return FALSE;
    // The work is done on a copy, so a bad mode or matrix returns without changing the DC.
    Xf w = dc->st.world;
    switch (mode) {
    case MWT_IDENTITY:
        w = Xf();
        break;
    case MWT_LEFTMULTIPLY:
        if (!lpxf || !ValidXform(*lpxf))
            return FALSE;
        // The new transform is applied to points before the current one. With a current shift of
        // 10 and a new scale of 2, x = 5 maps to 5 * 2 + 10 = 20; the right multiply below gives
        // (5 + 10) * 2 = 30.
        w = FromXform(*lpxf).Then(w);
        break;
    case MWT_RIGHTMULTIPLY:
        if (!lpxf || !ValidXform(*lpxf))
            return FALSE;
        w = w.Then(FromXform(*lpxf));
        break;
    default:
        return FALSE;
    }
    dc->st.world = w;
    LogCall(*dc, "ModifyWorldTransform(%u)", (unsigned)mode);
    return TRUE;
}
