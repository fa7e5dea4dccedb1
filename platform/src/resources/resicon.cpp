// Icons and cursors of a module's own resources, plugged into the window
// manager's LoadIconW / LoadCursorW / LoadImageW.
//
// An RT_GROUP_ICON or RT_GROUP_CURSOR resource is a directory: reserved
// (WORD, 0), type (WORD: 1 icons, 2 cursors), count (WORD), then count
// entries of 14 bytes.  An icon's entry: width, height, colour count,
// reserved (BYTEs; a width or height of 0 means 256), planes, bit count
// (WORDs), the image's size (DWORD) and the RT_ICON id (WORD).  A cursor's
// entry: width and height (WORDs, the height counting the image's two
// halves), planes, bit count, the size and the RT_CURSOR id.
#include <windows.h>
#include "../user32/icon.h"

#include <stdlib.h>
#include <string.h>

namespace {

const DWORD kDirHeader = 6, kDirEntry = 14;

struct Candidate {
    int cx = 0, cy = 0, bpp = 0;
    WORD id = 0;
};

WORD Rd16(const BYTE *p)
{
    WORD v;
    memcpy(&v, p, 2);
    return v;
}

// Reads entry i of a directory known to hold it.
Candidate Entry(const BYTE *dir, DWORD i, bool cursor)
{
    const BYTE *e = dir + kDirHeader + i * kDirEntry;
    Candidate c;
    if (cursor) {
        c.cx = Rd16(e);
        c.cy = Rd16(e + 2) / 2;
        c.bpp = Rd16(e + 6);
    } else {
        c.cx = e[0] ? e[0] : 256;
        c.cy = e[1] ? e[1] : 256;
        c.bpp = Rd16(e + 6);
        if (!c.bpp) {
            // Old directories give the colour count only.
            BYTE colours = e[2];
            c.bpp = colours == 2 ? 1 : colours == 16 ? 4 : colours ? 8 : 8;
        }
    }
    c.id = Rd16(e + 12);
    return c;
}

// The entry that fits cx x cy best: the exact size if there is one, else
// the closest size; among equal sizes the higher colour depth.
bool Pick(const BYTE *dir, DWORD cb, bool cursor, int cx, int cy, Candidate &out)
{
    if (cb < kDirHeader || Rd16(dir) != 0 || Rd16(dir + 2) != (cursor ? 2 : 1))
        return false;
    DWORD n = Rd16(dir + 4);
    if (!n || kDirHeader + (unsigned long long)n * kDirEntry > cb)
        return false;
    bool have = false;
    long best = 0;
    for (DWORD i = 0; i < n; i++) {
        Candidate c = Entry(dir, i, cursor);
        if (c.cx <= 0 || c.cy <= 0)
            continue;
        long d = labs((long)c.cx - cx) + labs((long)c.cy - cy);
        if (!have || d < best || (d == best && c.bpp > out.bpp)) {
            out = c;
            best = d;
            have = true;
        }
    }
    return have;
}

HICON LoadFromModule(HINSTANCE module, LPCWSTR name, BOOL cursor, int cx, int cy, UINT flags)
{
    HRSRC g = FindResourceW(module, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
    if (!g)
        return NULL;
    DWORD cb = SizeofResource(module, g);
    const BYTE *dir = (const BYTE *)LockResource(LoadResource(module, g));
    // Without a size asked for, the choice is made for the system's size and
    // the chosen image keeps its own.
    int wantX = cx ? cx : GetSystemMetrics(cursor ? SM_CXCURSOR : SM_CXICON);
    int wantY = cy ? cy : GetSystemMetrics(cursor ? SM_CYCURSOR : SM_CYICON);
    Candidate c;
    if (!dir || !Pick(dir, cb, cursor != FALSE, wantX, wantY, c)) {
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(c.id), cursor ? RT_CURSOR : RT_ICON);
    if (!r)
        return NULL;
    DWORD size = SizeofResource(module, r);
    BYTE *bits = (BYTE *)LockResource(LoadResource(module, r));
    if (!bits) {
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    return CreateIconFromResourceEx(bits, size, !cursor, 0x00030000, cx, cy, flags & ~LR_DEFAULTSIZE);
}

struct Install {
    Install() { PdSetModuleIconLoader(LoadFromModule); }
} g_install;

} // namespace
