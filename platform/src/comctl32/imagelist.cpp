// Image lists: a row of equal images in one 32-bit bitmap and, for masked
// lists, their masks in one 1-bit bitmap (set bits transparent), both DIB
// sections of the raster core drawn with gdi32's blits.  A masked image is
// kept black where it is transparent, so that drawing it is the mask ANDed
// into the destination and the image ORed over it.
#include <windows.h>
#include <commctrl.h>

#include <mutex>
#include <set>
#include <string.h>

struct _IMAGELIST {
    int cx = 0, cy = 0;
    UINT flags = 0;
    int count = 0, capacity = 0, grow = 1;
    HBITMAP image = NULL;
    DWORD *imageBits = nullptr; // top-down rows of cx * capacity pixels, 0x00RRGGBB
    HBITMAP mask = NULL;
    BYTE *maskBits = nullptr;   // top-down rows of cx * capacity bits
};

namespace {

std::mutex &Lock()
{
    static std::mutex *m = new std::mutex(); // lives to the end of the process
    return *m;
}

std::set<_IMAGELIST *> &Live()
{
    static std::set<_IMAGELIST *> *s = new std::set<_IMAGELIST *>();
    return *s;
}

bool Valid(HIMAGELIST himl)
{
    return himl && Live().count(himl) != 0;
}

int MaskStride(int width)
{
    return ((width + 31) / 32) * 4;
}

// A top-down DIB section of 32 or 1 bits (black and white) per pixel.
HBITMAP MakeDib(int width, int height, int bpp, void **bits)
{
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[2];
    } bi;
    memset(&bi, 0, sizeof bi);
    bi.h.biSize = sizeof bi.h;
    bi.h.biWidth = width;
    bi.h.biHeight = -height;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = (WORD)bpp;
    bi.h.biCompression = BI_RGB;
    if (bpp == 1) {
        bi.h.biClrUsed = 2;
        bi.colours[1].rgbBlue = bi.colours[1].rgbGreen = bi.colours[1].rgbRed = 255;
    }
    *bits = nullptr;
    HBITMAP bm = CreateDIBSection(NULL, (const BITMAPINFO *)&bi, DIB_RGB_COLORS, bits, NULL, 0);
    if (bm && !*bits) {
        DeleteObject(bm);
        bm = NULL;
    }
    return bm;
}

bool MaskBit(const _IMAGELIST *l, int x, int y)
{
    return (l->maskBits[(size_t)y * MaskStride(l->cx * l->capacity) + x / 8] >> (7 - x % 8)) & 1;
}

void SetMaskBit(_IMAGELIST *l, int x, int y, bool on)
{
    BYTE &b = l->maskBits[(size_t)y * MaskStride(l->cx * l->capacity) + x / 8];
    BYTE bit = (BYTE)(0x80 >> (x % 8));
    b = on ? (BYTE)(b | bit) : (BYTE)(b & ~bit);
}

// Room for at least `need` images, growing by the list's step.
bool Reserve(_IMAGELIST *l, int need)
{
    if (need <= l->capacity)
        return true;
    int cap = l->capacity;
    while (cap < need)
        cap += l->grow;
    if ((long long)cap * l->cx > 0x8000)
        return false;
    void *ibits = nullptr, *mbits = nullptr;
    HBITMAP image = MakeDib(cap * l->cx, l->cy, 32, &ibits);
    HBITMAP mask = (l->flags & ILC_MASK) ? MakeDib(cap * l->cx, l->cy, 1, &mbits) : NULL;
    if (!image || ((l->flags & ILC_MASK) && !mask)) {
        if (image)
            DeleteObject(image);
        if (mask)
            DeleteObject(mask);
        return false;
    }
    for (int y = 0; y < l->cy && l->image; y++) {
        memcpy((DWORD *)ibits + (size_t)y * cap * l->cx, l->imageBits + (size_t)y * l->capacity * l->cx,
               (size_t)l->capacity * l->cx * 4);
        if (mask)
            memcpy((BYTE *)mbits + (size_t)y * MaskStride(cap * l->cx),
                   l->maskBits + (size_t)y * MaskStride(l->capacity * l->cx), (size_t)MaskStride(l->capacity * l->cx));
    }
    if (l->image)
        DeleteObject(l->image);
    if (l->mask)
        DeleteObject(l->mask);
    l->image = image;
    l->imageBits = (DWORD *)ibits;
    l->mask = mask;
    l->maskBits = (BYTE *)mbits;
    l->capacity = cap;
    return true;
}

// Copies w x h pixels of a bitmap to (x, 0) of the list's bitmap `to`.
bool CopyBitmap(HBITMAP from, HBITMAP to, int x, int w, int h)
{
    HDC src = CreateCompatibleDC(NULL), dst = CreateCompatibleDC(NULL);
    bool ok = false;
    if (src && dst) {
        HGDIOBJ oldSrc = SelectObject(src, from), oldDst = SelectObject(dst, to);
        if (oldSrc && oldDst)
            ok = BitBlt(dst, x, 0, w, h, src, 0, 0, SRCCOPY) != FALSE;
        if (oldSrc)
            SelectObject(src, oldSrc);
        if (oldDst)
            SelectObject(dst, oldDst);
    }
    if (src)
        DeleteDC(src);
    if (dst)
        DeleteDC(dst);
    return ok;
}

// Images in a bitmap: its width in whole images; 0 for a bad bitmap.
int ImagesIn(_IMAGELIST *l, HBITMAP hbm, int *height)
{
    BITMAP bm;
    if (!hbm || GetObjectW(hbm, sizeof bm, &bm) != (int)sizeof bm)
        return 0;
    *height = bm.bmHeight < l->cy ? bm.bmHeight : l->cy;
    return bm.bmWidth / l->cx;
}

// The images first..first+n: black where the mask is set.
void Blacken(_IMAGELIST *l, int first, int n)
{
    int width = l->cx * l->capacity;
    for (int y = 0; y < l->cy; y++)
        for (int x = first * l->cx; x < (first + n) * l->cx; x++)
            if (MaskBit(l, x, y))
                l->imageBits[(size_t)y * width + x] = 0;
}

int AddImages(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask, bool keyed, COLORREF key)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (!Valid(himl)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    _IMAGELIST *l = himl;
    int h = 0, n = ImagesIn(l, hbmImage, &h);
    if (n <= 0 || !Reserve(l, l->count + n))
        return -1;
    int first = l->count, width = l->cx * l->capacity;
    if (!CopyBitmap(hbmImage, l->image, first * l->cx, n * l->cx, h))
        return -1;
    if (l->mask) {
        for (int y = 0; y < l->cy; y++)
            for (int x = first * l->cx; x < (first + n) * l->cx; x++)
                SetMaskBit(l, x, y, false);
        if (keyed) {
            // The key colour marks the transparent pixels (0x00BBGGRR against
            // the bitmap's 0x00RRGGBB).
            DWORD k = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
            if (key == CLR_DEFAULT)
                k = l->imageBits[(size_t)first * l->cx] & 0xFFFFFF;
            for (int y = 0; y < h; y++)
                for (int x = first * l->cx; x < (first + n) * l->cx; x++)
                    if ((l->imageBits[(size_t)y * width + x] & 0xFFFFFF) == k)
                        SetMaskBit(l, x, y, true);
        } else if (hbmMask) {
            int mh = 0;
            if (ImagesIn(l, hbmMask, &mh) < n || !CopyBitmap(hbmMask, l->mask, first * l->cx, n * l->cx, mh))
                return -1;
        }
        Blacken(l, first, n);
    }
    l->count += n;
    return first;
}

}  // namespace

PDAPI HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow)
{
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096 || cInitial < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    _IMAGELIST *l = new _IMAGELIST();
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    l->grow = cGrow > 0 ? cGrow : 1;
    std::lock_guard<std::mutex> lock(Lock());
    if (!Reserve(l, cInitial > 0 ? cInitial : 1)) {
        delete l;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    Live().insert(l);
    return l;
}

PDAPI BOOL WINAPI ImageList_Destroy(HIMAGELIST himl)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (!Valid(himl))
        return FALSE;
    if (himl->image)
        DeleteObject(himl->image);
    if (himl->mask)
        DeleteObject(himl->mask);
    Live().erase(himl);
    delete himl;
    return TRUE;
}

PDAPI int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask)
{
    return AddImages(himl, hbmImage, hbmMask, false, 0);
}

PDAPI int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask)
{
    return AddImages(himl, hbmImage, NULL, true, crMask);
}

PDAPI BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (!Valid(himl) || i < 0 || i >= himl->count || !hdcDst)
        return FALSE;
    HDC src = CreateCompatibleDC(NULL);
    if (!src)
        return FALSE;
    int sx = i * himl->cx;
    BOOL ok;
    HGDIOBJ old;
    if (fStyle & ILD_MASK) {
        if (!himl->mask) {
            DeleteDC(src);
            return FALSE;
        }
        old = SelectObject(src, himl->mask);
        ok = BitBlt(hdcDst, x, y, himl->cx, himl->cy, src, sx, 0, SRCCOPY);
    } else if (!himl->mask || (fStyle & ILD_IMAGE)) {
        old = SelectObject(src, himl->image);
        ok = BitBlt(hdcDst, x, y, himl->cx, himl->cy, src, sx, 0, SRCCOPY);
    } else {
        old = SelectObject(src, himl->mask);
        ok = BitBlt(hdcDst, x, y, himl->cx, himl->cy, src, sx, 0, SRCAND);
        SelectObject(src, himl->image);
        ok = ok && BitBlt(hdcDst, x, y, himl->cx, himl->cy, src, sx, 0, SRCPAINT);
    }
    SelectObject(src, old);
    DeleteDC(src);
    return ok;
}

PDAPI int WINAPI ImageList_GetImageCount(HIMAGELIST himl)
{
    std::lock_guard<std::mutex> lock(Lock());
    return Valid(himl) ? himl->count : 0;
}

PDAPI BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int *cx, int *cy)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (!Valid(himl) || !cx || !cy)
        return FALSE;
    *cx = himl->cx;
    *cy = himl->cy;
    return TRUE;
}
