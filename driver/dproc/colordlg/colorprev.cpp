/*
 * Loads a picture and its mask from a module's bitmap resources, recolours a heap copy of the
 * picture and draws it through the mask. DrawAdjustPreview drives the rest: LoadDib checks both
 * resources, BuildToneTable folds contrast and brightness into one lookup table, ApplyToneTable
 * runs the copy through it, and SaturationStep then works on the colours already toned. The
 * arithmetic in Stride, Colors and Bits takes the colour table to follow a plain BITMAPINFOHEADER
 * directly, with the pixels right behind it.
 */
#include "colordlg/colorprev.h"
#include "pageframe/dispstr.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include <initializer_list>
#include <string.h>

namespace {

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// DIB rows are padded to whole 32-bit words. Five pixels of 24 bits are 120 bits; (120 + 31) / 32
// is 4 words, so 16 bytes.
DWORD Stride(const BITMAPINFOHEADER *pbi)
{
    return (DWORD)(((DWORD)pbi->biWidth * pbi->biBitCount + 31) / 32 * 4);
}

// A negative biHeight marks a top-down DIB; the row count is its magnitude.
LONG Rows(const BITMAPINFOHEADER *pbi)
{
    return pbi->biHeight < 0 ? -pbi->biHeight : pbi->biHeight;
}

/* The whole DIB: header, colour table and pixels. */
SIZE_T DibSize(const BITMAPINFOHEADER *pbi)
{
    return sizeof(BITMAPINFOHEADER) + 4 * (SIZE_T)GetDIBColorCount(pbi) + (SIZE_T)Rows(pbi) * Stride(pbi);
}

RGBQUAD *Colors(BITMAPINFOHEADER *pbi)
{
    return (RGBQUAD *)((BYTE *)pbi + sizeof(BITMAPINFOHEADER));
}

BYTE *Bits(const BITMAPINFOHEADER *pbi)
{
    return (BYTE *)pbi + sizeof(BITMAPINFOHEADER) + 4 * GetDIBColorCount(pbi);
}

typedef void(WINAPI *PFN_RGBTOHLS)(COLORREF, WORD *, WORD *, WORD *);
typedef COLORREF(WINAPI *PFN_HLSTORGB)(WORD, WORD, WORD);

// nSat runs from -100 to 100: negative scales the saturation down, positive moves it towards full.
// On the 0-240 scale of shlwapi, 120 becomes 60 at -50 and 180 at +50. Without the two shlwapi
// functions the HSV palette routines do the same on a 0-255 scale.
void SaturationStep(BITMAPINFOHEADER *pbi, int nSat)
{
    DWORD n = GetDIBColorCount(pbi);
    RGBQUAD *c = Colors(pbi);
    HMODULE hShl = LoadLibraryW(WSTR("shlwapi.dll"));
    PFN_RGBTOHLS toHls = hShl ? (PFN_RGBTOHLS)(void *)GetProcAddress(hShl, "ColorRGBToHLS") : NULL;
    PFN_HLSTORGB toRgb = hShl ? (PFN_HLSTORGB)(void *)GetProcAddress(hShl, "ColorHLSToRGB") : NULL;
    if (toHls && toRgb) {
        for (DWORD i = 0; i < n; i++) {
            WORD h, l, s;
            toHls(RGB(c[i].rgbRed, c[i].rgbGreen, c[i].rgbBlue), &h, &l, &s);
            int ns = nSat < 0 ? MulDiv(s, nSat + 100, 100) : s + MulDiv(240 - s, nSat, 100);
            // The lower bound is 1, so even -100 hands the conversion a saturation of 1, not 0.
            COLORREF rgb = toRgb(h, l, (WORD)Clamp(ns, 1, 240));
            c[i].rgbRed = GetRValue(rgb);
            c[i].rgbGreen = GetGValue(rgb);
            c[i].rgbBlue = GetBValue(rgb);
        }
    } else if (n) {
        double *hue = (double *)LocalAlloc(LPTR, n * sizeof(double));
        double *sat = (double *)LocalAlloc(LPTR, n * sizeof(double));
        double *val = (double *)LocalAlloc(LPTR, n * sizeof(double));
        double *ns = (double *)LocalAlloc(LPTR, n * sizeof(double));
        // If one of the four arrays is missing, the colours stay as they are; the loop below frees
        // those that were allocated.
        if (hue && sat && val && ns) {
            RgbToHsvPalette(c, hue, sat, val, n);
            for (DWORD i = 0; i < n; i++)
                ns[i] = nSat > 0 ? sat[i] + (255 - sat[i]) * (nSat / 100.0) : sat[i] + (nSat / 100.0) * sat[i];
            HsvToRgbPalette(hue, ns, val, c, n);
        }
        for (double *p : {hue, sat, val, ns})
            if (p)
                LocalFree(p);
    }
    if (hShl)
        FreeLibrary(hShl);
}

/* A bitmap resource of the image module, locked; null when missing. */
const BITMAPINFOHEADER *LoadDib(HMODULE hRes, UINT nId, HGLOBAL *phRes)
{
    *phRes = NULL;
    HRSRC r = hRes ? FindResourceW(hRes, MAKEINTRESOURCEW(nId), RT_BITMAP) : NULL;
    HGLOBAL g = r ? LoadResource(hRes, r) : NULL;
    const BITMAPINFOHEADER *p = g ? (const BITMAPINFOHEADER *)LockResource(g) : NULL;
    // The size is needed for the check below: DibSize must not exceed it, since Blit and the copy
    // read that many bytes.
    DWORD cb = r ? SizeofResource(hRes, r) : 0;
    // A resource is outside input: its header and its size must agree.
    if (!p || cb < sizeof(BITMAPINFOHEADER) || p->biSize < sizeof(BITMAPINFOHEADER) || p->biWidth <= 0 ||
        p->biWidth > 4096 || Rows(p) == 0 || Rows(p) > 4096 || GetDIBColorCount(p) > 256 || DibSize(p) > cb)
        return NULL;
    *phRes = g;
    return p;
}

// Source and target have the same size, so nothing is scaled. The halves round down: a width of 31
// centred on 50 starts at 35.
void Blit(HDC hdc, int cx, int cy, const BITMAPINFOHEADER *pbi, DWORD rop)
{
    int w = pbi->biWidth, h = (int)Rows(pbi);
    StretchDIBits(hdc, cx - w / 2, cy - h / 2, w, h, 0, 0, w, h, Bits(pbi), (const BITMAPINFO *)pbi, DIB_RGB_COLORS,
                  rop);
}

} // namespace

// A 24-bit DIB without biClrUsed has no table and yields 0. One that sets biClrUsed does have
// entries, and Bits must skip them to reach the pixels.
DWORD GetDIBColorCount(const BITMAPINFOHEADER *pbi)
{
    if (pbi->biClrUsed)
        return pbi->biClrUsed;
    switch (pbi->biBitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

BOOL CalcLightnessHistogram(DWORD *pCounts, const BITMAPINFOHEADER *pbi)
{
    if (!pbi || !pCounts)
        return FALSE;
    memset(pCounts, 0, 256 * sizeof(DWORD));
    const RGBQUAD *c = Colors((BITMAPINFOHEADER *)pbi);
    DWORD nColors = GetDIBColorCount(pbi), stride = Stride(pbi);
    const BYTE *bits = Bits(pbi);
    for (LONG y = 0; y < Rows(pbi); y++) {
        const BYTE *row = bits + (SIZE_T)y * stride;
        for (LONG x = 0; x < pbi->biWidth; x++) {
            // Black is the default: other depths, and 8-bit indices beyond the colour table, count
            // in slot 0. The counters therefore add up to width times rows, which the median
            // search in BuildToneTable relies on.
            int r = 0, g = 0, b = 0;
            if (pbi->biBitCount == 24) {
                b = row[3 * x];
                g = row[3 * x + 1];
                r = row[3 * x + 2];
            } else if (pbi->biBitCount == 8 && row[x] < nColors) {
                r = c[row[x]].rgbRed;
                g = c[row[x]].rgbGreen;
                b = c[row[x]].rgbBlue;
            }
            int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
            int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
            pCounts[(mx + mn) / 2]++;
        }
    }
    return TRUE;
}

// Contrast pivots on the median lightness m of the picture, and brightness is added afterwards.
// Negative contrast narrows the output range: at -50 with m = 128, 0 maps to 64 and 255 to 191,
// while 128 stays put. Positive contrast narrows the input range instead: at +50, 64 maps to 0 and
// 191 to 255.
BYTE *BuildToneTable(int nContrast, int nBrightness, const BITMAPINFOHEADER *pbi)
{
    BYTE *t = (BYTE *)LocalAlloc(LPTR, 768);
    if (!t)
        return NULL;
    int c = Clamp(nContrast, -100, 100), b = Clamp(nBrightness, -100, 100);
    int v[256];
    if (c == 0) {
        for (int i = 0; i < 256; i++)
            v[i] = i;
    } else {
        // The middle of the scale serves as pivot when no bitmap is given.
        int m = 128;
        DWORD counts[256];
        if (pbi && CalcLightnessHistogram(counts, pbi)) {
            // The median is the first level at which more than half of the pixels have been
            // counted; 254 stands if none up to 253 gets there.
            DWORD half = (DWORD)(pbi->biWidth * Rows(pbi)) / 2, sum = 0;
            m = 254;
            for (int i = 0; i <= 253; i++) {
                sum += counts[i];
                if (sum > half) {
                    m = i;
                    break;
                }
            }
        }
        int inLo = 0, inHi = 255, outLo = 0, outHi = 255;
        if (c < 0) {
            outLo = MulDiv(m, -c, 100);
            outHi = 255 - MulDiv(255 - m, -c, 100);
        } else {
            inLo = MulDiv(m, c, 100);
            inHi = 255 - MulDiv(255 - m, c, 100);
        }
        for (int i = 0; i < 256; i++) {
            // At +100 both input ends meet at m, which would make the divisor 0. The table then
            // becomes a threshold: 0 below m, 255 from m on.
            int e = inHi == inLo ? (i < inLo ? 0 : 255) : MulDiv(outHi - outLo, i - inLo, inHi - inLo) + outLo;
            v[i] = Clamp(e, 0, 255);
        }
    }
    for (int i = 0; i < 256; i++) {
        // The per cent figure is added as plain levels, so a brightness of 50 lifts 100 to 150.
        BYTE e = (BYTE)Clamp(v[i] + b, 0, 255);
        t[i] = t[256 + i] = t[512 + i] = e;
    }
    return t;
}

BOOL ApplyToneTable(const BYTE *pTable, BITMAPINFOHEADER *pbi)
{
    if (!pbi || !pTable)
        return FALSE;
    // Only the colour table changes here; the pixels are indices and keep their values.
    if (pbi->biBitCount == 8) {
        RGBQUAD *c = Colors(pbi);
        for (DWORD i = 0; i < GetDIBColorCount(pbi); i++) {
            c[i].rgbRed = pTable[c[i].rgbRed];
            c[i].rgbGreen = pTable[256 + c[i].rgbGreen];
            c[i].rgbBlue = pTable[512 + c[i].rgbBlue];
        }
        return TRUE;
    }
    if (pbi->biBitCount == 24) {
        BYTE *bits = Bits(pbi);
        for (LONG y = 0; y < Rows(pbi); y++) {
            BYTE *row = bits + (SIZE_T)y * Stride(pbi);
            for (LONG x = 0; x < pbi->biWidth; x++) {
                // Pixels are stored blue, green, red, while the table holds red, green, blue,
                // hence the offsets 512, 256 and 0.
                row[3 * x] = pTable[512 + row[3 * x]];
                row[3 * x + 1] = pTable[256 + row[3 * x + 1]];
                row[3 * x + 2] = pTable[row[3 * x + 2]];
            }
        }
        return TRUE;
    }
    return FALSE;
}

// Red 200, green 100, blue 50 gives hue (100 - 50) / 150 * 60 = 20, saturation 150 / 200 * 255 =
// 191.25 and value 200. Greys get hue 0, and black gets saturation 0 to avoid dividing by zero.
void RgbToHsvPalette(const RGBQUAD *pColors, double *pHue, double *pSat, double *pVal, DWORD nCount)
{
    for (DWORD i = 0; i < nCount; i++) {
        double r = pColors[i].rgbRed, g = pColors[i].rgbGreen, b = pColors[i].rgbBlue;
        double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
        double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
        double d = mx - mn, h = 0;
        if (mx != mn) {
            if (g == mx)
                h = b == mn ? (mx - r) / d * 60 + 60 : (b - mn) / d * 60 + 120;
            else if (b == mx)
                h = r == mn ? (mx - g) / d * 60 + 180 : (r - mn) / d * 60 + 240;
            else
                h = b == mn ? (g - mn) / d * 60 : (mx - b) / d * 60 + 300;
        }
        pHue[i] = h;
        pSat[i] = mx == 0 ? 0 : d / mx * 255;
        pVal[i] = mx;
    }
}

// Each 60-degree sector holds one channel at V, one at low, and slides the third between them. Hue
// 20, saturation 191.25, value 200 gives low = 50 and green = 50 + 150 * 20 / 60 = 100, the colour
// RgbToHsvPalette started from.
void HsvToRgbPalette(const double *pHue, const double *pSat, const double *pVal, RGBQUAD *pColors, DWORD nCount)
{
    for (DWORD i = 0; i < nCount; i++) {
        double V = pVal[i], S = pSat[i], H = pHue[i];
        double low = V - V * S / 255, span = V - low, r, g, b;
        if (H < 60) {
            r = V, g = low + span * H / 60, b = low;
        } else if (H < 120) {
            r = V - span * (H - 60) / 60, g = V, b = low;
        } else if (H < 180) {
            r = low, g = V, b = low + span * (H - 120) / 60;
        } else if (H < 240) {
            r = low, g = V - span * (H - 180) / 60, b = V;
        } else if (H < 300) {
            r = low + span * (H - 240) / 60, g = low, b = V;
        } else {
            r = V, g = low, b = V - span * (H - 300) / 60;
        }
        auto byte = [](double x) { return (BYTE)Clamp((int)x, 0, 255); };
        pColors[i].rgbRed = byte(r);
        pColors[i].rgbGreen = byte(g);
        pColors[i].rgbBlue = byte(b);
    }
}

void DrawAdjustPreview(HWND hWnd, const DRAWITEMSTRUCT *pdis, UINT nImageId, UINT nMaskId, int nBrightness,
                       int nContrast, int nSaturation)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    HMODULE hRes = pUi ? pUi->hImgRes : NULL;
    if (!pdis)
        return;
    HGLOBAL gImage, gMask;
    const BITMAPINFOHEADER *pImage = LoadDib(hRes, nImageId, &gImage);
    const BITMAPINFOHEADER *pMask = LoadDib(hRes, nMaskId, &gMask);
    if (!pImage || !pMask)
        return;
    HDC hdc = pdis->hDC;
    int saved = SaveDC(hdc);
    // Nine slider steps become 100 per cent: 5 gives 56, as MulDiv rounds to nearest.
    int b = Clamp(MulDiv(nBrightness, 100, 9), -100, 100);
    int c = Clamp(MulDiv(nContrast, 100, 9), -100, 100);
    int s = Clamp(MulDiv(nSaturation, 100, 9), -100, 100);
    SIZE_T cb = DibSize(pImage);
    HGLOBAL hCopy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cb);
    BITMAPINFOHEADER *pCopy = hCopy ? (BITMAPINFOHEADER *)GlobalLock(hCopy) : NULL;
    if (pCopy) {
        memcpy(pCopy, pImage, cb);
        // The histogram is taken from the copy before any change to it. Without memory for the
        // table the picture is drawn untoned.
        if (BYTE *t = BuildToneTable(c, b, pCopy)) {
            ApplyToneTable(t, pCopy);
            LocalFree(t);
        }
        // SaturationStep changes colour-table entries only, so a 24-bit picture keeps its
        // saturation.
        if (s != 0 && pCopy->biBitCount == 8)
            SaturationStep(pCopy, s);
        HPALETTE hPal = CreateDIBPalette((const BITMAPINFO *)pCopy);
        HPALETTE hOld = hPal ? SelectPalette(hdc, hPal, TRUE) : NULL;
        if (hPal)
            RealizePalette(hdc);
        SetStretchBltMode(hdc, COLORONCOLOR);
        const RECT &rc = pdis->rcItem;
        int cx = rc.left + (rc.right - rc.left) / 2, cy = rc.top + (rc.bottom - rc.top) / 2;
        // XOR, AND, XOR gives transparency without a second bitmap. Where the mask is black, the
        // AND clears the target and the last XOR leaves the picture; where it is white, the two
        // XORs cancel and the background returns.
        Blit(hdc, cx, cy, pCopy, SRCINVERT);
        Blit(hdc, cx, cy, pMask, SRCAND);
        Blit(hdc, cx, cy, pCopy, SRCINVERT);
        if (hPal) {
            // The palette must leave the device context before it is deleted.
            SelectPalette(hdc, hOld, FALSE);
            RealizePalette(hdc);
            DeleteObject(hPal);
        }
        GlobalUnlock(hCopy);
    }
    if (hCopy)
        GlobalFree(hCopy);
    RestoreDC(hdc, saved);
    (void)hWnd;
}
