// Test API of gdi32: pictures, pixels and call logs of DCs; the display.
#include "gdi32/gdiinternal.h"
#include "pdplat/testapi_gdi.h"

namespace gdi {
// Lets tests read or save the pixels behind a DC or bitmap, read and clear a DC's call log, change
// the display and count live objects. The pixel functions share PixelsOf to turn either kind of
// handle into a bitmap, while the log functions accept only a DC.
void ResetDisplay(int width, int height, int bpp);
}

using namespace gdi;

namespace {

// The pixels behind a DC or a bitmap.
const raster::Bitmap *PixelsOf(HGDIOBJ h)
{
    Object *o = Lookup(h);
    if (!o)
        return nullptr;
    if (o->kind == Kind::Bitmap)
        return &static_cast<BitmapObj *>(o)->View();
    // The result can be null here too, when the device has no surface.
    if (o->kind == Kind::DC)
        return static_cast<DcObj *>(o)->device->Surface();
    return nullptr;
}

}  // namespace

PDAPI BOOL PdGdiWritePng(HGDIOBJ hdcOrBitmap, const char *path)
{
    Guard g(GdiLock());
    const raster::Bitmap *bm = PixelsOf(hdcOrBitmap);
    return bm && path && raster::WritePng(*bm, path);
}

PDAPI COLORREF PdGdiGetPixel(HGDIOBJ hdcOrBitmap, int x, int y)
{
    Guard g(GdiLock());
    const raster::Bitmap *bm = PixelsOf(hdcOrBitmap);
    // Coordinates are pixels of the bitmap itself; no DC origin or mapping is applied.
    if (!bm || !bm->Valid() || x < 0 || y < 0 || x >= bm->width || y >= bm->height)
        return CLR_INVALID;
    return raster::ColorrefFromRgb(raster::PixelColor(*bm, x, y));
}

PDAPI const char *PdGdiCallLog(HDC hdc)
{
    Guard g(GdiLock());
    // Static so the returned text outlives the call; the next call, for any DC, overwrites it.
    static std::string *text = new std::string;
    DcObj *dc = Get<DcObj>(hdc, Kind::DC);
    if (!dc)
        return nullptr;
    text->clear();
    // Each entry ends in a newline, so an empty log gives an empty string, not null.
    for (const std::string &l : dc->log) {
        *text += l;
        *text += '\n';
    }
    return text->c_str();
}

PDAPI void PdGdiClearCallLog(HDC hdc)
{
    Guard g(GdiLock());
    if (DcObj *dc = Get<DcObj>(hdc, Kind::DC))
        dc->log.clear();
}

PDAPI void PdGdiSetDisplay(int width, int height, int bitsPerPixel)
{
    Guard g(GdiLock());
    ResetDisplay(width, height, bitsPerPixel);
}

PDAPI DWORD PdGdiObjectCount(UINT objType)
{
    int kind = 0;
    switch (objType) {
    case 0: kind = 0; break;
    case OBJ_PEN: kind = (int)Kind::Pen; break;
    case OBJ_EXTPEN: kind = (int)Kind::ExtPen; break;
    case OBJ_BRUSH: kind = (int)Kind::Brush; break;
    case OBJ_PAL: kind = (int)Kind::Palette; break;
    case OBJ_FONT: kind = (int)Kind::Font; break;
    case OBJ_BITMAP: kind = (int)Kind::Bitmap; break;
    case OBJ_REGION: kind = (int)Kind::Region; break;
    // Both types share one kind, so either returns the same count.
    case OBJ_DC:
    case OBJ_MEMDC: kind = (int)Kind::DC; break;
    default: return 0;
    }
    return (DWORD)LiveObjects(kind);
}
