// Icons: a colour bitmap and an AND mask (or a monochrome mask of twice the
// height holding both), drawn mask first with SRCAND and the colour over it
// with SRCINVERT.  The system's icons and cursors are small pictures built
// here on first use and shared (DestroyIcon leaves them).
#include <windows.h>
#include "icon.h"
#include "wininternal.h"

#include <math.h>
#include <string.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

// The object behind an icon or cursor handle. The bitmaps belong to the entry in the handle table,
// but the struct is passed around by value, so a copy holds the same two GDI handles and must not
// delete them while the entry stands. cx and cy are the size of the visible image, also when the
// mask alone is twice as high. With shared set, DestroyIcon reports success and changes nothing.
struct IconObj {
    HBITMAP color = NULL; // NULL: the mask holds AND over XOR
    HBITMAP mask = NULL;
    int cx = 0, cy = 0;
    bool isIcon = true;
    DWORD hotX = 0, hotY = 0;
    bool shared = false;
};

// All the state of icons in the process, guarded by mu. The mutex is not recursive, so code that
// holds it must not call AddIcon, Lookup or DestroyIcon, which lock it themselves.
struct Icons {
    std::mutex mu;
    std::unordered_map<ULONG_PTR, IconObj> table;
    // Handles are table keys and not pointers: 0x20010, 0x20014 and so on. A destroyed icon's
    // value is not handed out again, so a stale handle fails the lookup instead of finding a newer
    // icon.
    ULONG_PTR next = 0x20010;
    std::unordered_map<int, HICON> system; // IDI_/IDC_ ordinal -> shared icon
    HCURSOR current = NULL;
    // Null until PdSetModuleIconLoader is called; until then loading an image that is not already
    // shared from a module fails.
    PdModuleIconLoader loader = nullptr;
    // LR_SHARED images of modules: (module, group bytes, cursor, name, cx, cy) -> icon.
    std::map<std::tuple<ULONG_PTR, ULONG_PTR, bool, std::u16string, int, int>, HICON> shared;
};

Icons &I()
{
    static Icons *i = new Icons(); // lives to the end of the process
    return *i;
}

// Asks GDI for the size and depth. The result of GetObjectW must be exactly the size of a BITMAP,
// which turns away null, dead handles and objects of another kind.
bool BitmapSize(HBITMAP b, int &cx, int &cy, int &bpp)
{
    BITMAP bm;
    if (!b || GetObjectW(b, sizeof bm, &bm) != sizeof bm)
        return false;
    cx = bm.bmWidth;
    cy = bm.bmHeight;
    bpp = bm.bmBitsPixel;
    return true;
}

// A new bitmap of cx x cy for an icon's image: monochrome, or a 32-bpp
// top-down DIB section.
HBITMAP NewImageBitmap(int cx, int cy, bool mono)
{
    if (mono)
        return CreateBitmap(cx, cy, 1, 1, NULL);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = cx;
    // The negative height makes the rows run from the top down.
    bi.bmiHeader.biHeight = -cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = NULL;
    // The pointer to the pixels is dropped, as callers draw through a DC; GDI owns that memory and
    // frees it with the bitmap.
    return CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
}

// A copy of a bitmap (same size; monochrome stays monochrome, colour
// becomes 32 bpp).
HBITMAP CopyBitmap(HBITMAP src, int cx, int cy, bool mono)
{
    // Copying through two memory DCs lets BitBlt convert the depth. A null result means that the
    // new bitmap could not be made; the source is left as it was in either case.
    HDC s = CreateCompatibleDC(NULL), d = CreateCompatibleDC(NULL);
    HBITMAP out = NewImageBitmap(cx, cy, mono);
    if (out) {
        HGDIOBJ os = SelectObject(s, src), od = SelectObject(d, out);
        BitBlt(d, 0, 0, cx, cy, s, 0, 0, SRCCOPY);
        // Both bitmaps are taken out of the DCs before these go, since GDI lets a bitmap be
        // selected into one DC at a time and will not delete one that is still selected.
        SelectObject(s, os);
        SelectObject(d, od);
    }
    DeleteDC(s);
    DeleteDC(d);
    return out;
}

// Enters the object under a new handle. From here on the table owns the bitmaps, so the caller
// must not delete them.
HICON AddIcon(const IconObj &o)
{
    Icons &i = I();
    std::lock_guard<std::mutex> l(i.mu);
    ULONG_PTR h = i.next;
    i.next += 4;
    i.table.emplace(h, o);
    return (HICON)h;
}

// Copies the entry out, so that the GDI work that follows runs without the lock. The bitmaps
// themselves are not copied: they last only until the icon is destroyed.
bool Lookup(HICON h, IconObj &out)
{
    Icons &i = I();
    std::lock_guard<std::mutex> l(i.mu);
    auto it = i.table.find((ULONG_PTR)h);
    if (it == i.table.end())
        return false;
    out = it->second;
    return true;
}

// ---- the built-in pictures ----

enum Shape { kCircle, kTriangle, kWindow, kArrow };

// 5x7 glyphs of the marks drawn on the pictures.
const char *const kMarks[4][7] = {
    {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}, // !
    {"  #  ", "     ", " ##  ", "  #  ", "  #  ", "  #  ", " ### "}, // i
    {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}, // ?
    {"#   #", " # # ", "  #  ", "  #  ", " # # ", "#   #", "     "}, // x
};

struct Picture {
    Shape shape;
    COLORREF fill, mark;
    int markIndex; // -1: none
};

// Tells whether a pixel belongs to the shape in a square of n pixels. BuildPicture also asks about
// neighbours at -1 and n, so coordinates outside the square are legal.
bool Inside(Shape s, int x, int y, int n)
{
    double c = (n - 1) / 2.0;
    switch (s) {
    // With n = 32 the centre is 15.5 and the radius 15, so in the middle rows the circle covers
    // columns 1 to 30 and leaves a free pixel on each side.
    case kCircle: return (x - c) * (x - c) + (y - c) * (y - c) <= (c - 0.5) * (c - 0.5);
    case kTriangle: {
        if (y < 2 || y > n - 3)
            return false;
        // Half the width grows evenly from the tip to the base. With n = 32, row 2 gives 0, which
        // the added 0.5 turns into columns 15 and 16; row 29 gives 27 * 15 / 27 = 15, the full
        // width.
        double half = (y - 2) * (n / 2.0 - 1) / (n - 5);
        return fabs(x - c) <= half + 0.5;
    }
    case kWindow: return x >= 1 && x < n - 1 && y >= 3 && y < n - 3;
    // A wedge that widens by one pixel every second row: columns up to 1 in row 0 and up to 10 in
    // row 19.
    case kArrow: return y < 20 && x <= y / 2 + 1;
    }
    return false;
}

// Paints the colour pixels and the mask bits together, then enters the pair as a shared icon.
// AddIcon takes the lock, so the caller must not hold it.
HICON BuildPicture(const Picture &p, bool cursor)
{
    const int n = 32;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = n;
    bi.bmiHeader.biHeight = -n;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = NULL;
    HBITMAP color = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    BYTE maskBits[32 * 4];
    // All ones means that the background shows everywhere; put clears the bit of each pixel it
    // paints.
    memset(maskBits, 0xFF, sizeof maskBits);
    if (!color || !bits)
        return NULL;
    DWORD *px = (DWORD *)bits;
    auto put = [&](int x, int y, COLORREF c) {
        // A COLORREF has red in its low byte while a 32-bpp DIB pixel has blue there, so the
        // channels are put in the other order.
        px[y * n + x] = (DWORD)((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        // The leftmost pixel is the highest bit of a byte. For x = 10 this clears 0x80 >> 2 = 0x20
        // in the second byte of the row.
        maskBits[y * 4 + x / 8] &= (BYTE) ~(0x80 >> (x % 8));
    };
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            // Outside the shape the colour must be black: drawing XORs it over the background, and
            // only zero leaves that unchanged.
            px[y * n + x] = 0;
            if (!Inside(p.shape, x, y, n))
                continue;
            // A dark outline where a neighbour lies outside.
            bool edge = !Inside(p.shape, x - 1, y, n) || !Inside(p.shape, x + 1, y, n) ||
                        !Inside(p.shape, x, y - 1, n) || !Inside(p.shape, x, y + 1, n);
            put(x, y, edge ? RGB(64, 64, 64) : p.fill);
        }
    // The title bar fills rows 4 to 8 and columns 2 to 29, just inside the outline, which runs
    // along row 3 and columns 1 and 30.
    if (p.shape == kWindow)
        for (int y = 4; y < 9; y++)
            for (int x = 2; x < n - 2; x++)
                put(x, y, RGB(0, 84, 166));
    if (p.markIndex >= 0) {
        // The mark at three times its size in the middle.
        int x0 = n / 2 - 7, y0 = p.shape == kTriangle ? 10 : 6;
        // A glyph cell is three pixels wide and three high, but only two high on the triangle. The
        // mark so covers columns 9 to 23, and rows 6 to 26 or, on the triangle, rows 10 to 23.
        for (int r = 0; r < 7; r++)
            for (int c = 0; c < 5; c++)
                if (kMarks[p.markIndex][r][c] == '#')
                    for (int dy = 0; dy < 2 + (p.shape != kTriangle); dy++)
                        for (int dx = 0; dx < 3; dx++)
                            put(x0 + c * 3 + dx, y0 + r * (2 + (p.shape != kTriangle)) + dy, p.mark);
    }
    HBITMAP mask = CreateBitmap(n, n, 1, 1, maskBits);
    IconObj o;
    o.color = color;
    o.mask = mask;
    o.cx = o.cy = n;
    o.isIcon = !cursor;
    // The hot spot keeps its default of 0, 0, which is the tip of the arrow.
    o.shared = true;
    return AddIcon(o);
}

// Looks in the cache, builds the picture without the lock, then locks again to enter it. When two
// threads build the same picture, emplace keeps the first one and both return that handle.
HICON SystemIcon(int id, bool cursor)
{
    {
        Icons &i = I();
        std::lock_guard<std::mutex> l(i.mu);
        // Icons and cursors use the same ordinals, so cursors are kept under the negative: 32512
        // is the application icon and -32512 the arrow.
        auto it = i.system.find(cursor ? -id : id);
        if (it != i.system.end())
            return it->second;
    }
    Picture p;
    if (cursor) {
        // Every system cursor gets the same arrow; the id only selects the cache entry.
        p = {kArrow, RGB(255, 255, 255), 0, -1};
    } else {
        switch (id) {
        case 32513: p = {kCircle, RGB(220, 40, 40), RGB(255, 255, 255), 3}; break;  // hand / error
        case 32514: p = {kCircle, RGB(40, 100, 200), RGB(255, 255, 255), 2}; break; // question
        case 32515: p = {kTriangle, RGB(250, 200, 30), RGB(0, 0, 0), 0}; break;     // exclamation / warning
        case 32516: p = {kCircle, RGB(40, 100, 200), RGB(255, 255, 255), 1}; break; // asterisk / information
        case 32512: case 32517: p = {kWindow, RGB(255, 255, 255), 0, -1}; break;   // application
        default: SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND); return NULL;
        }
    }
    HICON h = BuildPicture(p, cursor);
    Icons &i = I();
    std::lock_guard<std::mutex> l(i.mu);
    auto ins = i.system.emplace(cursor ? -id : id, h);
    return ins.first->second;
}

} // namespace

// Replaces the loader for later loads. LoadIconImage copies the pointer under the lock and calls
// it afterwards, so a call already under way may still use the former one.
void PdSetModuleIconLoader(PdModuleIconLoader loader)
{
    Icons &i = I();
    std::lock_guard<std::mutex> l(i.mu);
    i.loader = loader;
}

// Builds an icon from copies of the caller's bitmaps, which stay the caller's to delete.
PDAPI HICON WINAPI CreateIconIndirect(PICONINFO piconinfo)
{
    if (!piconinfo || !piconinfo->hbmMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    int mx, my, mbpp;
    if (!BitmapSize(piconinfo->hbmMask, mx, my, mbpp)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    IconObj o;
    o.isIcon = piconinfo->fIcon != FALSE;
    o.hotX = piconinfo->xHotspot;
    o.hotY = piconinfo->yHotspot;
    if (piconinfo->hbmColor) {
        int cx, cy, bpp;
        if (!BitmapSize(piconinfo->hbmColor, cx, cy, bpp)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        o.cx = cx;
        o.cy = cy;
        o.color = CopyBitmap(piconinfo->hbmColor, cx, cy, false);
        // The mask is copied at the colour bitmap's size, not its own, because drawing uses one cx
        // and cy for both.
        o.mask = CopyBitmap(piconinfo->hbmMask, cx, cy, true);
    } else {
        o.cx = mx;
        // Without a colour bitmap the mask holds two images, one above the other: a 32 x 64 mask
        // makes a 32 x 32 icon. The copy keeps the full height.
        o.cy = my / 2;
        o.mask = CopyBitmap(piconinfo->hbmMask, mx, my, true);
    }
    // If either copy failed, the other one is deleted, so that no half-built icon reaches the
    // table.
    if (!o.mask || (piconinfo->hbmColor && !o.color)) {
        if (o.mask)
            DeleteObject(o.mask);
        if (o.color)
            DeleteObject(o.color);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    // The hot spot of an icon is its centre, whatever the caller gave: 16, 16 for a 32 x 32 icon.
    // Only cursors keep the one passed in.
    if (o.isIcon)
        o.hotX = o.cx / 2, o.hotY = o.cy / 2;
    return AddIcon(o);
}

PDAPI BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo)
{
    IconObj o;
    if (!piconinfo || !Lookup(hIcon, o)) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    piconinfo->fIcon = o.isIcon;
    piconinfo->xHotspot = o.hotX;
    piconinfo->yHotspot = o.hotY;
    // The caller owns the copies it is given.
    piconinfo->hbmColor = o.color ? CopyBitmap(o.color, o.cx, o.cy, false) : NULL;
    // A mask that holds both images is given back at double height, in the form CreateIconIndirect
    // takes.
    piconinfo->hbmMask = CopyBitmap(o.mask, o.cx, o.color ? o.cy : o.cy * 2, true);
    return TRUE;
}

// Removes the entry under the lock and deletes the bitmaps after it. Of two threads destroying the
// same icon, only one finds the entry, so the bitmaps are deleted once.
PDAPI BOOL WINAPI DestroyIcon(HICON hIcon)
{
    Icons &i = I();
    IconObj o;
    {
        std::lock_guard<std::mutex> l(i.mu);
        auto it = i.table.find((ULONG_PTR)hIcon);
        if (it == i.table.end()) {
            SetLastError(ERROR_INVALID_CURSOR_HANDLE);
            return FALSE;
        }
        if (it->second.shared)
            return TRUE;
        o = it->second;
        i.table.erase(it);
    }
    if (o.color)
        DeleteObject(o.color);
    DeleteObject(o.mask);
    return TRUE;
}

PDAPI BOOL WINAPI DestroyCursor(HCURSOR hCursor)
{
    return DestroyIcon(hCursor);
}

// GetIconInfo makes one set of copies and CreateIconIndirect another, so the first set is deleted
// here. The new icon is not shared, even when the source is, and DestroyIcon really frees it.
PDAPI HICON WINAPI CopyIcon(HICON hIcon)
{
    ICONINFO ii;
    if (!GetIconInfo(hIcon, &ii))
        return NULL;
    HICON h = CreateIconIndirect(&ii);
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return h;
}

namespace {

// A resource name as the shared table keeps it: "#id" or the upper-case name.
std::u16string NameKey(LPCWSTR name)
{
    if (IS_INTRESOURCE(name)) {
        std::string d = "#" + std::to_string(LOWORD(name));
        return std::u16string(d.begin(), d.end());
    }
    std::u16string k;
    // Only a to z are folded, so "app" and "App" give one key while letters outside ASCII stay as
    // they are.
    for (const WCHAR *p = name; *p; p++)
        k += (*p >= u'a' && *p <= u'z') ? (char16_t)(*p - 32) : (char16_t)*p;
    return k;
}

bool KnownSystemCursor(WORD id)
{
    return (id >= 32512 && id <= 32516) || (id >= 32642 && id <= 32651 && id != 32647);
}

// An icon or cursor of a module (or of the system with a null module).
HICON LoadIconImage(HINSTANCE module, LPCWSTR name, bool cursor, int cx, int cy, UINT flags)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    // System pictures ignore cx, cy and flags: they come in 32 x 32 only.
    if (!module) {
        // The system's pictures are built once and always shared.
        WORD id = IS_INTRESOURCE(name) ? LOWORD(name) : 0;
        if (!id || (cursor && !KnownSystemCursor(id))) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return NULL;
        }
        return SystemIcon(id, cursor);
    }
    // The default size is put in before the key is made, so a request for 0 x 0 and one for the
    // actual default size find the same shared image.
    if (flags & LR_DEFAULTSIZE) {
        if (!cx)
            cx = GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
        if (!cy)
            cy = GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
    }
    // Shared images are known by the group's bytes as well as by the module
    // handle, which a module loaded later may have again.
    HRSRC group = FindResourceW(module, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
    if (!group)
        return NULL;
    const void *groupBytes = LockResource(LoadResource(module, group));
    Icons &i = I();
    PdModuleIconLoader loader;
    auto key = std::make_tuple((ULONG_PTR)module, (ULONG_PTR)groupBytes, cursor, NameKey(name), cx, cy);
    {
        std::lock_guard<std::mutex> l(i.mu);
        loader = i.loader;
        if (flags & LR_SHARED) {
            auto it = i.shared.find(key);
            // A remembered handle counts only while the table still has it; otherwise the image is
            // loaded again and the entry is renewed below.
            if (it != i.shared.end() && i.table.count((ULONG_PTR)it->second))
                return it->second;
        }
    }
    if (!loader) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return NULL;
    }
    // The lock is released here, since a loader that creates its icon through this file's
    // functions ends in AddIcon, which locks it again.
    HICON h = loader(module, name, cursor ? TRUE : FALSE, cx, cy, flags);
    if (!h || !(flags & LR_SHARED))
        return h;
    std::lock_guard<std::mutex> l(i.mu);
    auto ins = i.shared.emplace(key, h);
    if (!ins.second && ins.first->second != h) {
        // Another thread loaded it meanwhile: keep that one.
        if (i.table.count((ULONG_PTR)ins.first->second)) {
            HICON keep = ins.first->second;
            // The surplus icon is taken apart by hand because DestroyIcon would try to take the
            // lock already held.
            auto it = i.table.find((ULONG_PTR)h);
            IconObj o = it->second;
            i.table.erase(it);
            if (o.color)
                DeleteObject(o.color);
            DeleteObject(o.mask);
            return keep;
        }
        ins.first->second = h;
    }
    // Marked only now, once the handle is in the shared map; from here on DestroyIcon leaves the
    // icon alone.
    auto it = i.table.find((ULONG_PTR)h);
    if (it != i.table.end())
        it->second.shared = true;
    return h;
}

// Bytes of a DIB row of the given width and depth.
unsigned long long Stride(long long width, int bpp)
{
    // Rows are padded to whole 32-bit units. A row of 33 pixels at 1 bpp takes 64 / 32 * 4 = 8
    // bytes; 10 pixels at 24 bpp take 32.
    return ((unsigned long long)width * (unsigned)bpp + 31) / 32 * 4;
}

// A bitmap of cx x cy from src (sx x sy), stretched pixel for pixel;
// monochrome stays monochrome, colour becomes 32 bpp.
HBITMAP Resized(HBITMAP src, int sx, int sy, int cx, int cy, bool mono)
{
    HBITMAP out = NewImageBitmap(cx, cy, mono);
    if (!out)
        return NULL;
    HDC s = CreateCompatibleDC(NULL), d = CreateCompatibleDC(NULL);
    HGDIOBJ os = SelectObject(s, src), od = SelectObject(d, out);
    // This mode drops surplus rows and columns. The default one would combine them with their
    // neighbours and so alter the colours and thicken the mask.
    SetStretchBltMode(d, COLORONCOLOR);
    StretchBlt(d, 0, 0, cx, cy, s, 0, 0, sx, sy, SRCCOPY);
    SelectObject(s, os);
    SelectObject(d, od);
    DeleteDC(s);
    DeleteDC(d);
    return out;
}

} // namespace

PDAPI HICON WINAPI CreateIconFromResourceEx(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer, int cxDesired,
                                            int cyDesired, UINT Flags)
{
    // An image is a BITMAPINFOHEADER whose height counts both halves, its
    // colour table, the XOR rows and the AND rows (1 bpp), bottom-up; a
    // cursor's starts with the hot spot's two WORDs.
    const BYTE *p = presbits;
    DWORD cb = dwResSize;
    if (!p || (dwVer != 0x00030000 && dwVer != 0x00020000) || cxDesired < 0 || cyDesired < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    WORD hot[2] = {0, 0};
    if (!fIcon) {
        if (cb < 4) {
            SetLastError(ERROR_INVALID_DATA);
            return NULL;
        }
        memcpy(hot, p, 4);
        p += 4;
        cb -= 4;
    }
    BITMAPINFOHEADER h;
    if (cb < sizeof h) {
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    // Copied out because the resource bytes need not be aligned for the struct.
    memcpy(&h, p, sizeof h);
    // Images stored as PNG are not read: only DIB images.
    bool depth = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24 ||
                 h.biBitCount == 32;
    // These limits carry the arithmetic below: at most 256 x 256 visible pixels, an even height
    // that halves exactly, and at most 256 colours, the room that info has for its table.
    if (h.biSize < sizeof h || h.biSize > cb || h.biWidth <= 0 || h.biWidth > 256 || h.biHeight <= 0 ||
        h.biHeight > 512 || (h.biHeight & 1) || h.biPlanes != 1 || !depth || h.biCompression != BI_RGB ||
        (h.biBitCount <= 8 && h.biClrUsed > (1u << h.biBitCount)) || (h.biBitCount > 8 && h.biClrUsed > 256)) {
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    int w = h.biWidth, ht = h.biHeight / 2;
    // A count of zero means the full table for depths up to 8 bpp, such as 16 entries at 4 bpp,
    // and no table above that.
    DWORD colours = h.biClrUsed ? h.biClrUsed : h.biBitCount <= 8 ? (1u << h.biBitCount) : 0;
    unsigned long long xorAt = (unsigned long long)h.biSize + colours * 4ull;
    unsigned long long andAt = xorAt + Stride(w, h.biBitCount) * (unsigned)ht;
    unsigned long long end = andAt + Stride(w, 1) * (unsigned)ht;
    // One check covers the colour table and both halves, as they follow each other. A 32 x 32
    // image at 4 bpp with a 40-byte header has its XOR rows at 104, its AND rows at 104 + 512 =
    // 616 and its end at 616 + 128 = 744.
    if (end > cb) {
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    // The XOR half as a DIB of its own depth and colours.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
    BITMAPINFOHEADER xh = h;
    xh.biSize = sizeof xh;
    xh.biHeight = ht;
    xh.biSizeImage = 0;
    xh.biClrUsed = colours;
    memcpy(info.data(), &xh, sizeof xh);
    // The table is read from behind the header's stated size, which may be larger than the struct;
    // the copy in info always uses the plain size.
    memcpy(info.data() + sizeof xh, p + h.biSize, colours * 4);
    void *xbits = NULL;
    HBITMAP xorBm = CreateDIBSection(NULL, (const BITMAPINFO *)info.data(), DIB_RGB_COLORS, &xbits, NULL, 0);
    // The AND half: 1 bpp, 0 where the image shows, 1 where the background does.
    BITMAPINFOHEADER mh = xh;
    mh.biBitCount = 1;
    mh.biClrUsed = 2;
    std::vector<BYTE> minfo(sizeof mh + 8, 0);
    memcpy(minfo.data(), &mh, sizeof mh);
    // The second palette entry becomes white and the first stays black, so that a set bit reads as
    // white, as it does in a monochrome bitmap.
    memset(minfo.data() + sizeof mh + 4, 0xFF, 3);
    void *mbits = NULL;
    HBITMAP andBm = CreateDIBSection(NULL, (const BITMAPINFO *)minfo.data(), DIB_RGB_COLORS, &mbits, NULL, 0);
    if (!xorBm || !xbits || !andBm || !mbits) {
        if (xorBm)
            DeleteObject(xorBm);
        if (andBm)
            DeleteObject(andBm);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    // Both sections are bottom-up and have the row length of the resource, so each half is copied
    // in one piece.
    memcpy(xbits, p + xorAt, (size_t)(andAt - xorAt));
    memcpy(mbits, p + andAt, (size_t)(end - andAt));

    if ((Flags & LR_DEFAULTSIZE) && !cxDesired)
        cxDesired = GetSystemMetrics(fIcon ? SM_CXICON : SM_CXCURSOR);
    if ((Flags & LR_DEFAULTSIZE) && !cyDesired)
        cyDesired = GetSystemMetrics(fIcon ? SM_CYICON : SM_CYCURSOR);
    // A size that is still zero here means the image's own width or height.
    int cx = cxDesired ? cxDesired : w, cy = cyDesired ? cyDesired : ht;
    HBITMAP colour = xorBm, mask = andBm;
    if (cx != w || cy != ht) {
        colour = Resized(xorBm, w, ht, cx, cy, false);
        mask = Resized(andBm, w, ht, cx, cy, true);
        DeleteObject(xorBm);
        DeleteObject(andBm);
        if (!colour || !mask) {
            if (colour)
                DeleteObject(colour);
            if (mask)
                DeleteObject(mask);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return NULL;
        }
    }
    ICONINFO ii;
    ii.fIcon = fIcon ? TRUE : FALSE;
    // The hot spot moves with the scaling: x = 8 in an image 32 wide becomes 8 * 48 / 32 = 12 at a
    // width of 48.
    ii.xHotspot = (DWORD)((long long)hot[0] * cx / w);
    ii.yHotspot = (DWORD)((long long)hot[1] * cy / ht);
    ii.hbmColor = colour;
    ii.hbmMask = mask;
    HICON icon = CreateIconIndirect(&ii);
    // CreateIconIndirect took copies, so these are deleted whether or not it succeeded.
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

PDAPI HICON WINAPI CreateIconFromResource(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer)
{
    // Zero sizes together with LR_DEFAULTSIZE give the system's icon or cursor size, not the size
    // stored in the resource.
    return CreateIconFromResourceEx(presbits, dwResSize, fIcon, dwVer, 0, 0, LR_DEFAULTSIZE);
}

PDAPI HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    if (!name || cx < 0 || cy < 0 || (fuLoad & LR_LOADFROMFILE)) {
        // Images are read from resources only.
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    switch (type) {
    case IMAGE_BITMAP:
        // Size and flags have no effect on bitmaps; they are not passed on.
        return (HANDLE)LoadBitmapW(hInst, name);
    case IMAGE_ICON:
    case IMAGE_CURSOR:
        return (HANDLE)LoadIconImage(hInst, name, type == IMAGE_CURSOR, cx, cy, fuLoad);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
}

PDAPI HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    // LR_SHARED makes repeated loads of one name return the same handle, which callers need not
    // destroy.
    return LoadIconImage(hInstance, lpIconName, false, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
}

PDAPI HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName)
{
    return LoadIconImage(hInstance, lpCursorName, true, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
}

// Only records the handle and returns the one before. It is not looked up in the table, so null is
// stored like any other value.
PDAPI HCURSOR WINAPI SetCursor(HCURSOR hCursor)
{
    Icons &i = I();
    std::lock_guard<std::mutex> l(i.mu);
    HCURSOR old = i.current;
    i.current = hCursor;
    return old;
}

PDAPI HCURSOR WINAPI GetCursor(void)
{
    Icons &i = I();
    std::lock_guard<std::mutex> l(i.mu);
    return i.current;
}

PDAPI BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                             UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags)
{
    IconObj o;
    if (!hdc || !Lookup(hIcon, o)) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    if (cxWidth == 0)
        cxWidth = (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : o.cx;
    if (cyWidth == 0)
        cyWidth = (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : o.cy;
    // With neither the mask nor the image asked for, both are drawn.
    if (!(diFlags & DI_NORMAL))
        diFlags |= DI_NORMAL;
    HDC dst = hdc;
    HDC mem = NULL;
    HBITMAP back = NULL;
    // With a brush the icon is put together off screen on that background.
    if (hbrFlickerFreeDraw) {
        mem = CreateCompatibleDC(hdc);
        back = CreateCompatibleBitmap(hdc, cxWidth, cyWidth);
        SelectObject(mem, back);
        RECT r = {0, 0, cxWidth, cyWidth};
        FillRect(mem, &r, hbrFlickerFreeDraw);
        dst = mem;
    }
    int x = mem ? 0 : xLeft, y = mem ? 0 : yTop;
    HDC src = CreateCompatibleDC(hdc);
    int oldMode = SetStretchBltMode(dst, COLORONCOLOR);
    // A monochrome source is drawn with the text colour for 0 bits and the background colour for 1
    // bits. Black and white make SRCAND clear the pixels under the image and keep the rest.
    COLORREF oldText = SetTextColor(dst, RGB(0, 0, 0)), oldBk = SetBkColor(dst, RGB(255, 255, 255));
    bool both = (diFlags & DI_MASK) && (diFlags & DI_IMAGE);
    if (diFlags & DI_MASK) {
        HGDIOBJ old = SelectObject(src, o.mask);
        StretchBlt(dst, x, y, cxWidth, cyWidth, src, 0, 0, o.cx, o.cy, SRCAND);
        SelectObject(src, old);
    }
    if (diFlags & DI_IMAGE) {
        if (o.color) {
            HGDIOBJ old = SelectObject(src, o.color);
            // After the mask step, a pixel under the image is black, so XOR puts the colour there;
            // elsewhere a black colour pixel leaves the background. Without that step the image is
            // simply copied as an opaque rectangle.
            StretchBlt(dst, x, y, cxWidth, cyWidth, src, 0, 0, o.cx, o.cy, both ? SRCINVERT : SRCCOPY);
            SelectObject(src, old);
        } else {
            HGDIOBJ old = SelectObject(src, o.mask);
            // The XOR image is the lower half of the mask, so reading starts at row o.cy.
            StretchBlt(dst, x, y, cxWidth, cyWidth, src, 0, o.cy, o.cx, o.cy, both ? SRCINVERT : SRCCOPY);
            SelectObject(src, old);
        }
    }
    // Without a brush, dst is the caller's own DC, so its colours and stretch mode are put back.
    SetTextColor(dst, oldText);
    SetBkColor(dst, oldBk);
    SetStretchBltMode(dst, oldMode);
    DeleteDC(src);
    if (mem) {
        BitBlt(hdc, xLeft, yTop, cxWidth, cyWidth, mem, 0, 0, SRCCOPY);
        // The DC goes first: back is still selected into it and could not be deleted before.
        DeleteDC(mem);
        DeleteObject(back);
    }
    return TRUE;
}

PDAPI BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    // Zero sizes with DI_DEFAULTSIZE stretch the icon to the system's icon size, whatever size it
    // has itself.
    return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, NULL, DI_NORMAL | DI_DEFAULTSIZE);
}
