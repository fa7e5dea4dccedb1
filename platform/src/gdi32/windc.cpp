// Window DCs: display DCs that draw on a window's pixels.
#include "windc.h"

#include "gdiinternal.h"

namespace gdi {

// Creates display DCs that draw directly on a window's surface, and replaces their visible area
// later. Without a surface the DC reports a size of 0 by 0.
HDC NewWindowDC(const raster::Bitmap *surface, POINT org, const raster::Region &vis)
{
    Guard g(GdiLock());
    DeviceCaps caps = DisplayCaps();
    caps.horzRes = surface ? surface->width : 0;
    caps.vertRes = surface ? surface->height : 0;
    auto dev = std::make_shared<RasterDevice>(caps, surface);
    HDC h = NewDC(DcKind::Display, dev);
    DcObj *dc = h ? LookupDC(h) : nullptr;
    if (!dc)
        return nullptr;
    dc->dcOrg = org;
    dc->hasVis = true;
    dc->vis = vis;
    return h;
}

bool SetWindowDCVis(HDC hdc, const raster::Region &vis)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return false;
    dc->hasVis = true;
    dc->vis = vis;
    return true;
}

bool RegionOf(HRGN hrgn, raster::Region &out)
{
    Guard g(GdiLock());
    RegionObj *r = Get<RegionObj>(hrgn, Kind::Region);
    if (!r)
        return false;
    // Copied while the lock is held, so the caller gets an area of its own and no pointer to the
    // region object.
    out = r->rgn;
    return true;
}

}  // namespace gdi
