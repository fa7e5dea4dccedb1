// WidenPath: the closed path bracket replaced by the outline of its stroke
// with the selected pen, in lines only.
#include "gdi32/gdiinternal.h"

using namespace gdi;

PDAPI BOOL WINAPI WidenPath(HDC hdc)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    LogCall(*dc, "WidenPath()");
    if (!dc->pathDone) {  // no path closed with EndPath
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    PenUse pen = MakePenUse(*dc);
    raster::Path wide;
    // Only a geometric pen of some width has an outline.
    if (pen.null || !raster::WidenPath(dc->path, pen.pen, wide)) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    dc->path = wide.Flattened();
    return TRUE;
}
