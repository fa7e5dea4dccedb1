// Dialog templates copied with the default GUI font in place of their own.
#include "pdbase.h"
#include "ui/dlgfont.h"
#include "pdtext.h"
#include <string.h>

namespace {

// The end of a name-or-ordinal field of a template.
size_t SkipSzOrOrd(const BYTE *p, size_t at, size_t end)
{
    if (at + 2 > end)
        return end;
    WORD w;
    memcpy(&w, p + at, 2);
    // 0xFFFF marks an ordinal, held in the next WORD, so the field is 4 bytes. The result can lie
    // past end, so callers must test it before reading there.
    if (w == 0xFFFF)
        return at + 4;
    // Otherwise the field is a string, and the result lies just after its terminator; an empty
    // field is a single zero WORD.
    for (; at + 2 <= end; at += 2) {
        memcpy(&w, p + at, 2);
        if (!w)
            return at + 2;
    }
    return end;
}

} // namespace

// Finds the font by walking the three variable fields after the header, copies everything before
// it unchanged, writes the new size and face, and moves the item block behind them as it is.
DWORD PdCopyTemplateBytesGuiFont(const BYTE *t, size_t size, BYTE *pOut, DWORD cbOut)
{
    // The classic header is 18 bytes: style, extended style, item count,
    // position and size.
    if (!t || size < 18)
        return 0;
    DWORD style;
    memcpy(&style, t, 4);
    // An extended template starts with the WORDs 1 and 0xFFFF where a classic one has its style,
    // so its style bits must not be trusted as read here.
    WORD sig[2];
    memcpy(sig, t, 4);
    const bool extended = sig[0] == 1 && sig[1] == 0xFFFF;
    size_t at = SkipSzOrOrd(t, 18, size); // menu
    at = SkipSzOrOrd(t, at, size);        // class
    at = SkipSzOrOrd(t, at, size);        // title
    if (extended || !(style & DS_SETFONT) || at + 2 > size) {
        if (pOut && cbOut >= size)
            memcpy(pOut, t, size);
        return (DWORD)size;
    }
    const size_t fontAt = at;
    const size_t faceEnd = SkipSzOrOrd(t, fontAt + 2, size);
    // Items start on a DWORD boundary. With three empty fields the font is at 24; "MS Sans Serif"
    // ends at 54, so items start at 56. With "Tahoma" the face ends at 40, and they start there.
    // Both offsets being multiples of 4 keeps the items' own alignment.
    const size_t itemsAt = (faceEnd + 3) & ~(size_t)3;
    // The default GUI font as a dialog font: its face and its height in points.
    LOGFONTW lf;
    memset(&lf, 0, sizeof lf);
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    HDC screen = GetDC(NULL);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(NULL, screen);
    const LONG px = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    // A height of -11 at 96 dpi gives 11 * 72 / 96 = 8.25, rounded to 8 points. A height of 0
    // falls back to 8.
    const WORD points = (WORD)(px ? MulDiv(px, 72, dpi ? dpi : 96) : 8);
    const size_t faceLen = PdTextLen(lf.lfFaceName, LF_FACESIZE);
    const size_t newFaceEnd = fontAt + 2 + (faceLen + 1) * sizeof(WCHAR);
    const size_t newItemsAt = (newFaceEnd + 3) & ~(size_t)3;
    const size_t rest = itemsAt < size ? size - itemsAt : 0;
    const DWORD need = (DWORD)(newItemsAt + rest);
    if (!pOut || cbOut < need)
        return need;
    // The zero fill supplies the face's terminator and the padding before the items.
    memset(pOut, 0, need);
    memcpy(pOut, t, fontAt);
    memcpy(pOut + fontAt, &points, 2);
    memcpy(pOut + fontAt + 2, lf.lfFaceName, faceLen * sizeof(WCHAR));
    if (rest)
        memcpy(pOut + newItemsAt, t + itemsAt, rest);
    return need;
}

DWORD PdCopyTemplateGuiFont(HMODULE hModule, LONG nTemplateId, BYTE *pOut, DWORD cbOut)
{
    HRSRC r = hModule ? FindResourceW(hModule, MAKEINTRESOURCEW(nTemplateId), RT_DIALOG) : NULL;
    HGLOBAL g = r ? LoadResource(hModule, r) : NULL;
    // Locked resource memory belongs to the module, so nothing is released here.
    const BYTE *t = g ? (const BYTE *)LockResource(g) : NULL;
    const size_t size = r ? SizeofResource(hModule, r) : 0;
    return t ? PdCopyTemplateBytesGuiFont(t, size, pOut, cbOut) : 0;
}

void *PdAllocTemplateGuiFont(HMODULE hModule, LONG nTemplateId)
{
    const DWORD need = PdCopyTemplateGuiFont(hModule, nTemplateId, NULL, 0);
    if (!need)
        return NULL;
    BYTE *copy = (BYTE *)GlobalAlloc(GPTR, need);
    // The size is worked out anew on the second call; if it differs from the allocation, the copy
    // is thrown away.
    if (copy && PdCopyTemplateGuiFont(hModule, nTemplateId, copy, need) != need) {
        GlobalFree(copy);
        copy = NULL;
    }
    return copy;
}
