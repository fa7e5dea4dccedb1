// Bitmap resources read within their size.
#include "pageframe/dibres.h"
#include <string.h>

const BITMAPINFO *CheckDibResource(const void *p, DWORD cb, const void **ppBits)
{
    if (ppBits)
        *ppBits = nullptr;
    if (!p || cb < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER h;
    memcpy(&h, p, sizeof h);
    const long long rows = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight; // a top-down DIB is negative
    const WORD bits = h.biBitCount;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > cb || h.biWidth <= 0 || h.biWidth > DIBRES_MAX_SIDE ||
        rows <= 0 || rows > DIBRES_MAX_SIDE || h.biPlanes != 1 || h.biCompression != BI_RGB ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return nullptr;
    // The colour table: biClrUsed entries, else 2^bits for a palette DIB;
    // it need only lie inside the resource (the module's own pictures carry
    // tables longer than their bit count needs).
    const unsigned long long colours = h.biClrUsed ? h.biClrUsed : bits <= 8 ? 1ull << bits : 0;
    const unsigned long long stride = (((unsigned long long)h.biWidth * bits + 31) / 32) * 4;
    const unsigned long long table = h.biSize + colours * sizeof(RGBQUAD);
    if (table + stride * (unsigned long long)rows > cb)
        return nullptr;
    if (ppBits)
        *ppBits = (const BYTE *)p + table;
    return (const BITMAPINFO *)p;
}
