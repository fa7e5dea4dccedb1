// Fuzz target: a bitmap resource of an image module, read within the size
// the module gives for it, then drawn as the quality view draws one: its
// palette made from its colour table and selected, its rows stretched 1:1
// onto a memory DC.  Every row of a picture taken is read whole, so the
// sanitizer sees a row, a colour or a palette entry that reaches past the
// resource.
#include "pdbase.h"
#include "pageframe/dibres.h"
#include "pageframe/dispstr.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The memory DC the pictures are drawn on (the quality view's pane is of
// this order).
HDC Canvas()
{
    static HDC dc = [] {
        HDC screen = GetDC(NULL);
        HDC mem = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, 160, 150);
        SelectObject(mem, bmp);
        ReleaseDC(NULL, screen);
        return mem;
    }();
    return dc;
}

void Draw(const BITMAPINFO *bi, const void *bits)
{
    HDC dc = Canvas();
    const BITMAPINFOHEADER &h = bi->bmiHeader;
    const int w = h.biWidth, rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    HPALETTE pal = CreateDIBPalette(bi);
    HPALETTE old = pal ? SelectPalette(dc, pal, TRUE) : NULL;
    if (pal)
        RealizePalette(dc);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 8, 8, w, rows, 0, 0, w, rows, bits, bi, DIB_RGB_COLORS, SRCINVERT);
    if (pal) {
        SelectPalette(dc, old, TRUE);
        DeleteObject(pal);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 22)
        return 0;
    std::vector<BYTE> exact(data, data + size);
    const void *bits = nullptr;
    const BITMAPINFO *bi = CheckDibResource(exact.empty() ? nullptr : exact.data(), (DWORD)exact.size(), &bits);
    if (!bi)
        return 0;
    const BITMAPINFOHEADER &h = bi->bmiHeader;
    const long long rows = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
    const size_t stride = (((size_t)h.biWidth * h.biBitCount + 31) / 32) * 4;
    const BYTE *p = (const BYTE *)bits;
    unsigned sum = 0;
    for (size_t i = 0; i < stride * (size_t)rows; i++)
        sum += p[i];
    volatile unsigned keep = sum;
    (void)keep;
    // The colour table lies between the header and the rows.
    if ((const BYTE *)bi + h.biSize > p)
        __builtin_trap();
    Draw(bi, bits);
    return 0;
}

// A picture of each depth the check takes, with the colour tables and
// headers an image module's pictures come with.
extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    struct Shape {
        LONG w, h;
        WORD bits;
        DWORD clrUsed, colours, cbHeader;
    } shapes[] = {
        {5, 3, 8, 4, 4, 40},      // a short table
        {7, 2, 1, 0, 2, 40},      // 1 bit, the table implied
        {9, -3, 4, 0, 16, 40},    // 4 bits, top-down
        {4, 4, 8, 272, 272, 40},  // a table longer than 8 bits need
        {3, 2, 16, 0, 0, 40},
        {3, 2, 24, 0, 0, 40},
        {2, 2, 32, 0, 0, 124},    // a version-5 header
        {6, 2, 8, 0, 256, 108},   // a version-4 header with its table
    };
    for (const Shape &s : shapes) {
        BITMAPINFOHEADER hd = {};
        hd.biSize = s.cbHeader;
        hd.biWidth = s.w;
        hd.biHeight = s.h;
        hd.biPlanes = 1;
        hd.biBitCount = s.bits;
        hd.biClrUsed = s.clrUsed;
        const size_t stride = (((size_t)s.w * s.bits + 31) / 32) * 4;
        const size_t rows = (size_t)(s.h < 0 ? -s.h : s.h);
        std::vector<uint8_t> d(s.cbHeader + 4 * (size_t)s.colours + stride * rows);
        for (size_t i = 0; i < d.size(); i++)
            d[i] = (uint8_t)(i * 37 + 11);
        memset(d.data(), 0, s.cbHeader);
        memcpy(d.data(), &hd, sizeof hd);
        seeds->push_back(d);
    }
}
