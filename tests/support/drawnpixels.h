// What a drawing leaves on a bitmap: the test fixture's canvas (a 32-bit
// top-down bitmap in a memory DC), painted by the test's drawing (a
// window's own WM_DRAWITEM, say) and read back pixel by pixel.
#pragma once
#include <windows.h>

#include "uifixture.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace drawnpixels {

// The pixels, 32 bits each, row by row from the top, of a bitmap `w` x `h`
// that `draw` paints; the bitmap starts white when `white`, else black.
// None when the bitmap cannot be made.
inline std::vector<uint32_t> Pixels(int w, int h, const std::function<void(HDC)> &draw, bool white = true)
{
    uifx::Canvas canvas(w, h);
    if (!canvas.dc())
        return {};
    if (white)
        canvas.Fill(RECT{0, 0, w, h}, RGB(255, 255, 255));
    draw(canvas.dc());
    return canvas.Pixels();
}

}  // namespace drawnpixels
