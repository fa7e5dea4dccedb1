// What a drawing leaves on a bitmap: a 32-bit top-down bitmap in a memory
// DC, painted by the test's drawing (a window's own WM_DRAWITEM, say) and
// read back pixel by pixel.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace drawnpixels {

// The pixels, 32 bits each, row by row from the top, of a bitmap `w` x `h`
// that `draw` paints; the bitmap starts white when `white`, else black.
// None when the bitmap cannot be made.
inline std::vector<uint32_t> Pixels(int w, int h, const std::function<void(HDC)> &draw, bool white = true)
{
    std::vector<uint32_t> out;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = mem ? CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!bmp || !bits) {
        if (bmp)
            DeleteObject(bmp);
        if (mem)
            DeleteDC(mem);
        return out;
    }
    HGDIOBJ old = SelectObject(mem, bmp);
    if (white) {
        RECT all = {0, 0, w, h};
        FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    draw(mem);
    out.assign((const uint32_t *)bits, (const uint32_t *)bits + (size_t)w * h);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    return out;
}

}  // namespace drawnpixels
