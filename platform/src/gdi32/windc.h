// Window DCs for the window manager: a display DC that draws on a window's
// own pixels, its origin at a window's client (or window) corner and its
// drawing kept inside the visible part of the window.
#pragma once
#include <windows.h>

#include "raster/raster.h"

namespace gdi {

// A DC on the surface (which must outlive it): logical (0, 0) at org,
// drawing limited to vis (surface pixels).  Null when the table is full.
HDC NewWindowDC(const raster::Bitmap *surface, POINT org, const raster::Region &vis);
// Replaces the visible area of such a DC (surface pixels).
bool SetWindowDCVis(HDC hdc, const raster::Region &vis);

// A copy of a region object's area; false for a bad handle.
bool RegionOf(HRGN hrgn, raster::Region &out);

}  // namespace gdi
