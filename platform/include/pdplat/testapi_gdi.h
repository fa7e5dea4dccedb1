/* Test API: gdi32 (device contexts, bitmaps, the display).
 * Linux only; tests read what was drawn and set the screen up. */
#pragma once
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the pixels of a DC (its bitmap, the screen) or of a bitmap as an
 * RGB PNG file.  FALSE for a bad handle, a DC without pixels, or an
 * unwritable path. */
PDAPI BOOL PdGdiWritePng(HGDIOBJ hdcOrBitmap, const char *path);
/* The colour of device pixel (x, y) of a DC or bitmap; CLR_INVALID outside
 * it or for a bad handle. */
PDAPI COLORREF PdGdiGetPixel(HGDIOBJ hdcOrBitmap, int x, int y);
/* The calls made on a DC since it was made or the log cleared, one line
 * each ("BitBlt(0,0,8,8,0x...,0,0,0x00CC0020)"), as UTF-8; valid until the
 * next call of this function.  NULL for a bad handle. */
PDAPI const char *PdGdiCallLog(HDC hdc);
PDAPI void PdGdiClearCallLog(HDC hdc);
/* Screen size and depth (1920 x 1080, 32 bpp by default; 8 makes a palette
 * device).  Takes effect for the screen's pixels at once; DCs made before keep
 * their capabilities. */
PDAPI void PdGdiSetDisplay(int width, int height, int bitsPerPixel);
/* Live GDI objects of an OBJ_ type (0: all kinds; stock objects not
 * counted): leak checks. */
PDAPI DWORD PdGdiObjectCount(UINT objType);

#ifdef __cplusplus
}
#endif
