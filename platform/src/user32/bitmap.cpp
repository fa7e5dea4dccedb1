// Bitmaps of a module's resources: the packed DIB of an RT_BITMAP resource
// becomes a DIB section of the same format.
#include <windows.h>

#include <string.h>

namespace {

// Bytes of the colour table behind a packed DIB's header.
DWORD ColourTableBytes(const BITMAPINFOHEADER &h)
{
    DWORD n = h.biClrUsed;
    if (n == 0 && h.biBitCount <= 8)
        n = 1u << h.biBitCount;
    DWORD cb = n * sizeof(RGBQUAD);
    if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER))
        cb += 3 * sizeof(DWORD);
    return cb;
}

}  // namespace

PDAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName)
{
    if (!hInstance) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return NULL;
    }
    HRSRC r = FindResourceW(hInstance, lpBitmapName, RT_BITMAP);
    if (!r)
        return NULL;
    DWORD cb = SizeofResource(hInstance, r);
    const BYTE *p = (const BYTE *)LockResource(LoadResource(hInstance, r));
    if (!p || cb < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    BITMAPINFOHEADER h;
    memcpy(&h, p, sizeof h);
    // Uncompressed bitmaps of the usual depths only; the header, the colour
    // table and every row must lie inside the resource.
    bool depth = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 ||
                 h.biBitCount == 24 || h.biBitCount == 32;
    if (h.biSize < sizeof h || h.biSize > cb || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 || !depth ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) || h.biWidth > 0x8000 ||
        h.biHeight > 0x8000 || h.biHeight < -0x8000) {
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    unsigned long long stride = (((unsigned long long)h.biWidth * h.biBitCount + 31) / 32) * 4;
    unsigned long long rows = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
    unsigned long long head = (unsigned long long)h.biSize + ColourTableBytes(h);
    if (head + stride * rows > cb) {
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    void *bits = NULL;
    HBITMAP bm = CreateDIBSection(NULL, (const BITMAPINFO *)p, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!bm || !bits) {
        if (bm)
            DeleteObject(bm);
        return NULL;
    }
    memcpy(bits, p + head, (size_t)(stride * rows));
    return bm;
}
