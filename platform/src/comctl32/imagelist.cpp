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

// Stores equal-sized images side by side in one strip and adds, draws, replaces and removes them.
// The list functions work under one process-wide lock and look the handle up among the live lists
// before touching it. Image i covers columns i * cx up to (i + 1) * cx in the colour strip and in
// the mask strip. Growing in Reserve replaces both bitmaps and changes their row length, so widths
// and bit pointers must be read after it. Adding raises the count last, and masked drawing depends
// on Blacken having cleared the transparent pixels.
struct _IMAGELIST {
    int cx = 0, cy = 0;
    UINT flags = 0;
    // capacity and grow count images, not pixels. Cells from count up to capacity may hold
    // leftovers of removed images.
    int count = 0, capacity = 0, grow = 1;
    HBITMAP image = NULL;
    DWORD *imageBits = nullptr; // top-down rows of cx * capacity pixels, 0x00RRGGBB
    HBITMAP mask = NULL;
    BYTE *maskBits = nullptr;   // top-down rows of cx * capacity bits
    COLORREF bk = CLR_NONE;
    // -1 marks an empty slot. Slot 0 stays unused, because 0 in the draw style means no overlay.
    int overlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

namespace {

// The mutex is not recursive: code that holds it must not call an exported function of this kind,
// which is why overlays are drawn through DrawLocked.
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

// Compares addresses only, so a stale handle is not dereferenced. The lock must be held here and
// for as long as the list is used afterwards.
bool Valid(HIMAGELIST himl)
{
    return himl && Live().count(himl) != 0;
}

int MaskStride(int width)
{
    // Rows are padded to 32 bits: a width of 32 takes 4 bytes, a width of 48 takes 8.
    return ((width + 31) / 32) * 4;
}

// A top-down DIB section of 32 or 1 bits (black and white) per pixel.
HBITMAP MakeDib(int width, int height, int bpp, void **bits)
{
    // BITMAPINFO has room for one colour only, and a 1-bit bitmap needs two.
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
        // Entry 0 stays black from the memset and entry 1 becomes white, so a set mask bit leaves
        // the destination unchanged when ANDed.
        bi.colours[1].rgbBlue = bi.colours[1].rgbGreen = bi.colours[1].rgbRed = 255;
    }
    *bits = nullptr;
    HBITMAP bm = CreateDIBSection(NULL, (const BITMAPINFO *)&bi, DIB_RGB_COLORS, bits, NULL, 0);
    // The lists read and write pixels through the pointer, so a section without one counts as a
    // failure.
    if (bm && !*bits) {
        DeleteObject(bm);
        bm = NULL;
    }
    return bm;
}

bool MaskBit(const _IMAGELIST *l, int x, int y)
{
    // The leftmost pixel is the highest bit of its byte: x 10 is in byte 1, shifted down by 5.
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
    // From capacity 6 with a step of 3, a need of 10 goes to 9 and then 12. The loop ends because
    // grow is at least 1.
    while (cap < need)
        cap += l->grow;
    // The strip may be at most 32768 pixels wide, which is 2048 images of 16 pixels. The product
    // is taken in 64 bits so that it cannot overflow.
    if ((long long)cap * l->cx > 0x8000)
        return false;
    void *ibits = nullptr, *mbits = nullptr;
    HBITMAP image = MakeDib(cap * l->cx, l->cy, 32, &ibits);
    HBITMAP mask = (l->flags & ILC_MASK) ? MakeDib(cap * l->cx, l->cy, 1, &mbits) : NULL;
    // Both new bitmaps must exist before the old ones are touched, so a failure leaves the list as
    // it was.
    if (!image || ((l->flags & ILC_MASK) && !mask)) {
        if (image)
            DeleteObject(image);
        if (mask)
            DeleteObject(mask);
        return false;
    }
    // Copied row by row because the new rows are longer. On the first call there is no old bitmap
    // and nothing to copy.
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
        // SelectObject fails, for example, for a bitmap that is still selected into another DC;
        // the copy then reports failure.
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
    // Only whole images count: 70 pixels at a width of 16 make 4, and the last 6 columns are
    // ignored.
    return bm.bmWidth / l->cx;
}

// The images first..first+n: black where the mask is set.
void Blacken(_IMAGELIST *l, int first, int n)
{
    // Drawing ORs the image over the destination, so any colour left under a set mask bit would
    // show through.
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
    // Read after Reserve, which may have changed the capacity and with it the row length.
    int first = l->count, width = l->cx * l->capacity;
    if (!CopyBitmap(hbmImage, l->image, first * l->cx, n * l->cx, h))
        return -1;
    if (l->mask) {
        // The cells may have been used before, so their old mask bits are cleared and the images
        // start out opaque.
        for (int y = 0; y < l->cy; y++)
            for (int x = first * l->cx; x < (first + n) * l->cx; x++)
                SetMaskBit(l, x, y, false);
        // The key has red and blue swapped to match the pixels: RGB(255, 0, 128) is 0x008000FF as
        // a COLORREF and 0x00FF0080 here.
        if (keyed) {
            // The key colour marks the transparent pixels (0x00BBGGRR against
            // the bitmap's 0x00RRGGBB).
            DWORD k = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
            // CLR_DEFAULT takes the top left pixel of the first new image as the key, for all the
            // images being added.
            if (key == CLR_DEFAULT)
                k = l->imageBits[(size_t)first * l->cx] & 0xFFFFFF;
            for (int y = 0; y < h; y++)
                for (int x = first * l->cx; x < (first + n) * l->cx; x++)
                    if ((l->imageBits[(size_t)y * width + x] & 0xFFFFFF) == k)
                        SetMaskBit(l, x, y, true);
        } else if (hbmMask) {
            int mh = 0;
            // The mask bitmap must hold at least as many images as the colour bitmap. On failure
            // the count is unchanged, so the half-written cells stay out of reach.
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
    // Of the flags only ILC_MASK has an effect here; the pixels are 32-bit whatever colour depth
    // is asked for.
    l->flags = flags;
    l->grow = cGrow > 0 ? cGrow : 1;
    std::lock_guard<std::mutex> lock(Lock());
    // Even an initial size of 0 gets room for one image, so a list in use has its bitmaps from the
    // start.
    if (!Reserve(l, cInitial > 0 ? cInitial : 1)) {
        delete l;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    // From here on Valid accepts the handle.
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
    // Leaves the live set under the same lock as the delete, so no other thread can find the list
    // valid while it goes away.
    Live().erase(himl);
    delete himl;
    return TRUE;
}

PDAPI int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask)
{
    // With a null mask the new images of a masked list are fully opaque.
    return AddImages(himl, hbmImage, hbmMask, false, 0);
}

PDAPI int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask)
{
    // In a list made without ILC_MASK the key has no effect and the images stay opaque.
    return AddImages(himl, hbmImage, NULL, true, crMask);
}

namespace {

// Draws w x h pixels of image i (lock held); `image` replaces the list's
// bitmap as the source when given (a blended copy, same layout).
BOOL DrawLocked(_IMAGELIST *l, int i, HDC hdcDst, int x, int y, int w, int h, UINT fStyle, HBITMAP image)
{
    HDC src = CreateCompatibleDC(NULL);
    if (!src)
        return FALSE;
    // Image 3 of a list 16 wide starts at column 48. The callers have checked i already.
    int sx = i * l->cx;
    if (!image)
        image = l->image;
    BOOL ok;
    HGDIOBJ old;
    // Draws the mask itself, white where transparent; a list without a mask has nothing to draw
    // and fails.
    if (fStyle & ILD_MASK) {
        if (!l->mask) {
            DeleteDC(src);
            return FALSE;
        }
        old = SelectObject(src, l->mask);
        ok = BitBlt(hdcDst, x, y, w, h, src, sx, 0, SRCCOPY);
    } else if (!l->mask || (fStyle & ILD_IMAGE)) {
        old = SelectObject(src, image);
        ok = BitBlt(hdcDst, x, y, w, h, src, sx, 0, SRCCOPY);
    } else {
        old = SelectObject(src, l->mask);
        // White mask pixels keep the destination and black ones clear it; the OR below then fills
        // in the image. A transparent pixel over 0x336699 stays 0x336699, since the image is black
        // there.
        ok = BitBlt(hdcDst, x, y, w, h, src, sx, 0, SRCAND);
        SelectObject(src, image);
        ok = ok && BitBlt(hdcDst, x, y, w, h, src, sx, 0, SRCPAINT);
    }
    // Taking the bitmap out of the DC first lets it be deleted or selected elsewhere afterwards.
    SelectObject(src, old);
    DeleteDC(src);
    return ok;
}

// A copy of the list's bitmap with image i's visible pixels blended
// towards a colour by a quarter or a half.
HBITMAP Blended(_IMAGELIST *l, int i, COLORREF fg, int percent)
{
    void *bits = nullptr;
    HBITMAP bm = MakeDib(l->cx * l->capacity, l->cy, 32, &bits);
    if (!bm)
        return NULL;
    size_t width = (size_t)l->cx * l->capacity;
    // The whole strip is copied, so DrawLocked can use the same source column as for the list's
    // own bitmap. The caller deletes the copy.
    memcpy(bits, l->imageBits, width * l->cy * 4);
    DWORD *p = (DWORD *)bits;
    int fr = GetRValue(fg), fgG = GetGValue(fg), fb = GetBValue(fg);
    for (int y = 0; y < l->cy; y++)
        for (int x = i * l->cx; x < (i + 1) * l->cx; x++) {
            // Transparent pixels must stay black for the OR, so they are not blended.
            if (l->mask && MaskBit(l, x, y))
                continue;
            DWORD &c = p[(size_t)y * width + x];
            int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            // Red 200 towards 100 at 25 percent: -100 * 25 / 100 is -25, giving 175.
            r += (fr - r) * percent / 100;
            g += (fgG - g) * percent / 100;
            b += (fb - b) * percent / 100;
            c = ((DWORD)r << 16) | ((DWORD)g << 8) | (DWORD)b;
        }
    return bm;
}

} // namespace

PDAPI BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle)
{
    return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

PDAPI BOOL WINAPI ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy,
                                   COLORREF rgbBk, COLORREF rgbFg, UINT fStyle)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (!Valid(himl) || i < 0 || i >= himl->count || !hdcDst)
        return FALSE;
    _IMAGELIST *l = himl;
    // A size of 0 or less, or one beyond the image, means the full image; a dx of 8 on a 16 pixel
    // image draws its left half.
    int w = dx > 0 && dx < l->cx ? dx : l->cx, h = dy > 0 && dy < l->cy ? dy : l->cy;
    COLORREF bk = rgbBk == CLR_DEFAULT ? l->bk : rgbBk;
    // A background colour fills behind a masked image unless it is drawn
    // transparently.
    if (l->mask && bk != CLR_NONE && !(fStyle & (ILD_TRANSPARENT | ILD_MASK | ILD_IMAGE))) {
        RECT r = {x, y, x + w, y + h};
        HBRUSH b = CreateSolidBrush(bk);
        FillRect(hdcDst, &r, b);
        DeleteObject(b);
    }
    HBITMAP blended = NULL;
    if ((fStyle & (ILD_BLEND25 | ILD_BLEND50)) && !(fStyle & ILD_MASK) && rgbFg != CLR_NONE) {
        COLORREF fg = rgbFg == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : rgbFg;
        // If the copy cannot be made, blended stays NULL and DrawLocked falls back to the plain
        // image.
        blended = Blended(l, i, fg, (fStyle & ILD_BLEND50) ? 50 : 25);
    }
    BOOL ok = DrawLocked(l, i, hdcDst, x, y, w, h, fStyle, blended);
    if (blended)
        DeleteObject(blended);
    // The overlay slot sits in bits 8 to 11 of the style: 0x200 means slot 2.
    int overlay = (int)((fStyle & ILD_OVERLAYMASK) >> 8);
    if (ok && overlay > 0 && overlay < 16) {
        int o = l->overlays[overlay];
        // A slot keeps its index when images are removed, so it is checked against the current
        // count before drawing.
        if (o >= 0 && o < l->count)
            DrawLocked(l, o, hdcDst, x, y, w, h, ILD_TRANSPARENT, NULL);
    }
    return ok;
}

PDAPI BOOL WINAPI ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (!Valid(himl) || i < 0 || i >= himl->count || !hbmImage)
        return FALSE;
    _IMAGELIST *l = himl;
    int h = 0;
    // Only the first image of the bitmap is used, and i must already exist; replacing does not
    // grow the list.
    if (ImagesIn(l, hbmImage, &h) < 1 || !CopyBitmap(hbmImage, l->image, i * l->cx, l->cx, h))
        return FALSE;
    if (l->mask) {
        // The old mask is cleared first, so a replacement without a mask becomes opaque.
        for (int y = 0; y < l->cy; y++)
            for (int x = i * l->cx; x < (i + 1) * l->cx; x++)
                SetMaskBit(l, x, y, false);
        int mh = 0;
        if (hbmMask && ImagesIn(l, hbmMask, &mh) >= 1)
            CopyBitmap(hbmMask, l->mask, i * l->cx, l->cx, mh);
        Blacken(l, i, 1);
    }
    return TRUE;
}

PDAPI BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (!Valid(himl) || i < -1 || i >= himl->count)
        return FALSE;
    _IMAGELIST *l = himl;
    if (i == -1) {
        // Empties the list but keeps its bitmaps and capacity for later additions.
        l->count = 0;
        return TRUE;
    }
    size_t width = (size_t)l->cx * l->capacity;
    for (int y = 0; y < l->cy; y++) {
        DWORD *row = l->imageBits + (size_t)y * width;
        // Later images move one cell left. Removing 1 of 5 moves three images from cell 2 to cell
        // 1; the ranges overlap, hence memmove.
        memmove(row + (size_t)i * l->cx, row + (size_t)(i + 1) * l->cx,
                (size_t)(l->count - i - 1) * l->cx * 4);
        // Mask cells need not start on a byte, so they move bit by bit. Going left to right reads
        // each bit before it is overwritten.
        if (l->mask)
            for (int x = i * l->cx; x < (l->count - 1) * l->cx; x++)
                SetMaskBit(l, x, y, MaskBit(l, x + l->cx, y));
    }
    l->count--;
    return TRUE;
}

PDAPI COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk)
{
    std::lock_guard<std::mutex> lock(Lock());
    // CLR_NONE is also the answer for a list without a background colour, so it does not prove a
    // bad handle.
    if (!Valid(himl))
        return CLR_NONE;
    COLORREF old = himl->bk;
    himl->bk = clrBk;
    return old;
}

PDAPI COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST himl)
{
    std::lock_guard<std::mutex> lock(Lock());
    return Valid(himl) ? himl->bk : CLR_NONE;
}

PDAPI BOOL WINAPI ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO *pImageInfo)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (!Valid(himl) || !pImageInfo || i < 0 || i >= himl->count)
        return FALSE;
    // The handles remain the list's property and are good only until it grows or is destroyed.
    pImageInfo->hbmImage = himl->image;
    pImageInfo->hbmMask = himl->mask;
    pImageInfo->Unused1 = pImageInfo->Unused2 = 0;
    pImageInfo->rcImage = RECT{i * himl->cx, 0, (i + 1) * himl->cx, himl->cy};
    return TRUE;
}

PDAPI BOOL WINAPI ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount)
{
    std::lock_guard<std::mutex> lock(Lock());
    // The limit is checked while the count is still unsigned, before the cast to int.
    if (!Valid(himl) || uNewCount > 0x8000 || !Reserve(himl, uNewCount > 0 ? (int)uNewCount : 1))
        return FALSE;
    _IMAGELIST *l = himl;
    size_t width = (size_t)l->cx * l->capacity;
    // Runs only when the count rises; the new images are black and opaque. A lower count just
    // hides the last ones.
    for (int k = l->count; k < (int)uNewCount; k++)
        for (int y = 0; y < l->cy; y++) {
            memset(l->imageBits + (size_t)y * width + (size_t)k * l->cx, 0, (size_t)l->cx * 4);
            if (l->mask)
                for (int x = k * l->cx; x < (k + 1) * l->cx; x++)
                    SetMaskBit(l, x, y, false);
        }
    l->count = (int)uNewCount;
    return TRUE;
}

PDAPI HIMAGELIST WINAPI ImageList_Duplicate(HIMAGELIST himl)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (!Valid(himl))
        return NULL;
    _IMAGELIST *l = new _IMAGELIST();
    l->cx = himl->cx;
    l->cy = himl->cy;
    l->flags = himl->flags;
    l->grow = himl->grow;
    // Capacity is always a multiple of grow, so the copy arrives at exactly the same capacity: 6
    // with a step of 3 goes 3, 6. The flat copies below need equal row lengths.
    if (!Reserve(l, himl->capacity)) {
        delete l;
        return NULL;
    }
    memcpy(l->imageBits, himl->imageBits, (size_t)l->cx * l->capacity * l->cy * 4);
    if (l->mask)
        memcpy(l->maskBits, himl->maskBits, (size_t)MaskStride(l->cx * l->capacity) * l->cy);
    l->count = himl->count;
    l->bk = himl->bk;
    memcpy(l->overlays, himl->overlays, sizeof l->overlays);
    Live().insert(l);
    return l;
}

PDAPI BOOL WINAPI ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay)
{
    std::lock_guard<std::mutex> lock(Lock());
    // An image of -1 clears the slot.
    if (!Valid(himl) || iOverlay < 1 || iOverlay > 15 || iImage < -1 || iImage >= himl->count)
        return FALSE;
    himl->overlays[iOverlay] = iImage;
    return TRUE;
}


PDAPI int WINAPI ImageList_GetImageCount(HIMAGELIST himl)
{
    std::lock_guard<std::mutex> lock(Lock());
    // 0 stands for an empty list as well as a bad handle.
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
