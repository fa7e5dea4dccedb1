// Small helpers of the raster and gdi32 tests: bitmaps from strings.
#pragma once
#include "raster/raster.h"

#include <string>
#include <vector>

namespace gfxtest {

// A bitmap of the given depth whose pixel values are 0.
inline raster::BitmapStore Make(int w, int h, int bpp, bool topDown = true)
{
    raster::BitmapStore s;
    s.Create(w, h, raster::Format::Default(bpp), topDown);
    return s;
}

// Rows of a mask as strings: '#' for a pixel whose value is not 0.
inline std::vector<std::string> Picture(const raster::Bitmap &bm)
{
    std::vector<std::string> rows;
    for (int y = 0; y < bm.height; ++y) {
        std::string r;
        for (int x = 0; x < bm.width; ++x)
            r += raster::GetPixelValue(bm, x, y) ? '#' : '.';
        rows.push_back(r);
    }
    return rows;
}

// Bounds of the non-zero pixels (all 0 when none).
inline RECTL InkBounds(const raster::Bitmap &bm)
{
    RECTL r{0, 0, 0, 0};
    bool any = false;
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x)
            if (raster::GetPixelValue(bm, x, y)) {
                if (!any)
                    r = RECTL{x, y, x + 1, y + 1};
                any = true;
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}

}  // namespace gfxtest
