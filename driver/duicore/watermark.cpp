// Watermark printing: font, colour, text, frame and tiles on the printer DC.
#include "watermark.h"

#include <stdlib.h>
#include <string.h>

namespace {

// cos and sin in millionths at (theta + 180) mod 360.
const LONG kCosTable[360] = {
    -1000000, -999847, -999390, -998629, -997564, -996194, -994521, -992546,
    -990268, -987688, -984807, -981627, -978147, -974370, -970295, -965925,
    -961261, -956304, -951056, -945518, -939692, -933580, -927183, -920504,
    -913545, -906307, -898794, -891006, -882947, -874619, -866025, -857167,
    -848048, -838670, -829037, -819152, -809016, -798635, -788010, -777145,
    -766044, -754709, -743144, -731353, -719339, -707106, -694658, -681998,
    -669130, -656059, -642787, -629320, -615661, -601815, -587785, -573576,
    -559192, -544639, -529919, -515038, -500000, -484809, -469471, -453990,
    -438371, -422618, -406736, -390731, -374606, -358367, -342020, -325568,
    -309016, -292371, -275637, -258819, -241921, -224951, -207911, -190808,
    -173648, -156434, -139173, -121869, -104528, -87155, -69756, -52335,
    -34899, -17452, 0, 17452, 34899, 52335, 69756, 87155,
    104528, 121869, 139173, 156434, 173648, 190808, 207911, 224951,
    241921, 258819, 275637, 292371, 309016, 325568, 342020, 358367,
    374606, 390731, 406736, 422618, 438371, 453990, 469471, 484809,
    500000, 515038, 529919, 544639, 559192, 573576, 587785, 601815,
    615661, 629320, 642787, 656059, 669130, 681998, 694658, 707106,
    719339, 731353, 743144, 754709, 766044, 777145, 788010, 798635,
    809016, 819152, 829037, 838670, 848048, 857167, 866025, 874619,
    882947, 891006, 898794, 906307, 913545, 920504, 927183, 933580,
    939692, 945518, 951056, 956304, 961261, 965925, 970295, 974370,
    978147, 981627, 984807, 987688, 990268, 992546, 994521, 996194,
    997564, 998629, 999390, 999847, 1000000, 999847, 999390, 998629,
    997564, 996194, 994521, 992546, 990268, 987688, 984807, 981627,
    978147, 974370, 970295, 965925, 961261, 956304, 951056, 945518,
    939692, 933580, 927183, 920504, 913545, 906307, 898794, 891006,
    882947, 874619, 866025, 857167, 848048, 838670, 829037, 819152,
    809016, 798635, 788010, 777145, 766044, 754709, 743144, 731353,
    719339, 707106, 694658, 681998, 669130, 656059, 642787, 629320,
    615661, 601815, 587785, 573576, 559192, 544639, 529919, 515038,
    500000, 484809, 469471, 453990, 438371, 422618, 406736, 390731,
    374606, 358367, 342020, 325568, 309016, 292371, 275637, 258819,
    241921, 224951, 207911, 190808, 173648, 156434, 139173, 121869,
    104528, 87155, 69756, 52335, 34899, 17452, 0, -17452,
    -34899, -52335, -69756, -87155, -104528, -121869, -139173, -156434,
    -173648, -190808, -207911, -224951, -241921, -258819, -275637, -292371,
    -309016, -325568, -342020, -358367, -374606, -390731, -406736, -422618,
    -438371, -453990, -469471, -484809, -500000, -515038, -529919, -544639,
    -559192, -573576, -587785, -601815, -615661, -629320, -642787, -656059,
    -669130, -681998, -694658, -707106, -719339, -731353, -743144, -754709,
    -766044, -777145, -788010, -798635, -809016, -819152, -829037, -838670,
    -848048, -857167, -866025, -874619, -882947, -891006, -898794, -906307,
    -913545, -920504, -927183, -933580, -939692, -945518, -951056, -956304,
    -961261, -965925, -970295, -974370, -978147, -981627, -984807, -987688,
    -990268, -992546, -994521, -996194, -997564, -998629, -999390, -999847,
};
// Laid out like the cosine table: index 0 stands for -180 degrees, index 90 for -90 (-1000000) and
// index 270 for +90 (1000000).
const LONG kSinTable[360] = {
    0, -17452, -34899, -52335, -69756, -87155, -104528, -121869,
    -139173, -156434, -173648, -190808, -207911, -224951, -241921, -258819,
    -275637, -292371, -309016, -325568, -342020, -358367, -374606, -390731,
    -406736, -422618, -438371, -453990, -469471, -484809, -500000, -515038,
    -529919, -544639, -559192, -573576, -587785, -601815, -615661, -629320,
    -642787, -656059, -669130, -681998, -694658, -707106, -719339, -731353,
    -743144, -754709, -766044, -777145, -788010, -798635, -809016, -819152,
    -829037, -838670, -848048, -857167, -866025, -874619, -882947, -891006,
    -898794, -906307, -913545, -920504, -927183, -933580, -939692, -945518,
    -951056, -956304, -961261, -965925, -970295, -974370, -978147, -981627,
    -984807, -987688, -990268, -992546, -994521, -996194, -997564, -998629,
    -999390, -999847, -1000000, -999847, -999390, -998629, -997564, -996194,
    -994521, -992546, -990268, -987688, -984807, -981627, -978147, -974370,
    -970295, -965925, -961261, -956304, -951056, -945518, -939692, -933580,
    -927183, -920504, -913545, -906307, -898794, -891006, -882947, -874619,
    -866025, -857167, -848048, -838670, -829037, -819152, -809016, -798635,
    -788010, -777145, -766044, -754709, -743144, -731353, -719339, -707106,
    -694658, -681998, -669130, -656059, -642787, -629320, -615661, -601815,
    -587785, -573576, -559192, -544639, -529919, -515038, -500000, -484809,
    -469471, -453990, -438371, -422618, -406736, -390731, -374606, -358367,
    -342020, -325568, -309016, -292371, -275637, -258819, -241921, -224951,
    -207911, -190808, -173648, -156434, -139173, -121869, -104528, -87155,
    -69756, -52335, -34899, -17452, 0, 17452, 34899, 52335,
    69756, 87155, 104528, 121869, 139173, 156434, 173648, 190808,
    207911, 224951, 241921, 258819, 275637, 292371, 309016, 325568,
    342020, 358367, 374606, 390731, 406736, 422618, 438371, 453990,
    469471, 484809, 500000, 515038, 529919, 544639, 559192, 573576,
    587785, 601815, 615661, 629320, 642787, 656059, 669130, 681998,
    694658, 707106, 719339, 731353, 743144, 754709, 766044, 777145,
    788010, 798635, 809016, 819152, 829037, 838670, 848048, 857167,
    866025, 874619, 882947, 891006, 898794, 906307, 913545, 920504,
    927183, 933580, 939692, 945518, 951056, 956304, 961261, 965925,
    970295, 974370, 978147, 981627, 984807, 987688, 990268, 992546,
    994521, 996194, 997564, 998629, 999390, 999847, 1000000, 999847,
    999390, 998629, 997564, 996194, 994521, 992546, 990268, 987688,
    984807, 981627, 978147, 974370, 970295, 965925, 961261, 956304,
    951056, 945518, 939692, 933580, 927183, 920504, 913545, 906307,
    898794, 891006, 882947, 874619, 866025, 857167, 848048, 838670,
    829037, 819152, 809016, 798635, 788010, 777145, 766044, 754709,
    743144, 731353, 719339, 707106, 694658, 681998, 669130, 656059,
    642787, 629320, 615661, 601815, 587785, 573576, 559192, 544639,
    529919, 515038, 500000, 484809, 469471, 453990, 438371, 422618,
    406736, 390731, 374606, 358367, 342020, 325568, 309016, 292371,
    275637, 258819, 241921, 224951, 207911, 190808, 173648, 156434,
    139173, 121869, 104528, 87155, 69756, 52335, 34899, 17452,
};

// Maps an angle in degrees to a table index. The remainder in C++ keeps the sign of its left side,
// so angles below -180 need the correction: -200 gives -20, then 340, which is the entry for 160
// degrees, the same direction.
int TableIndex(int deg)
{
    int i = (deg + 180) % 360;
    return i < 0 ? i + 360 : i;
}

// State passed through lParam between FindWatermarkFont and FontProc. The face pointer is borrowed
// from the caller's LOGFONTW, which must stay alive during the enumeration; lf is meaningful once
// found is TRUE.
struct FontHunt {
    const WCHAR *face;
    BOOL italic;
    BOOL checkItalic;
    BOOL found;
    LOGFONTW lf;
};

// Font enumeration callback: returning 1 goes on to the next font, returning 0 ends the
// enumeration with the first match stored. The name comparison is case-sensitive, so a face that
// GDI lists under another capitalisation is passed over.
int CALLBACK FontProc(const LOGFONTW *plf, const TEXTMETRICW *ptm, DWORD type, LPARAM lParam)
{
    (void)ptm;
    FontHunt *h = (FontHunt *)lParam;
    if (!(type & TRUETYPE_FONTTYPE) || lstrcmpW(plf->lfFaceName, h->face) != 0)
        return 1;
    // Both flags are reduced to zero or non-zero first, because lfItalic is a byte in which any
    // non-zero value means italic, not just 1.
    if (h->checkItalic && (plf->lfItalic != 0) != (h->italic != 0))
        return 1;
    h->lf = *plf;
    h->found = TRUE;
    return 0;
}

// The outline font box of the font selected; FALSE without metrics.
BOOL FontBox(HDC hdc, const LOGFONTW &lf, RECT *pBox)
{
    HFONT f = CreateFontIndirectW(&lf);
    if (!f)
        return FALSE;
    HGDIOBJ old = SelectObject(hdc, f);
    BOOL ok = FALSE;
    // The first call, without a buffer, asks for the size, since the structure is followed by
    // strings of varying length. It answers 0 for a font without outline metrics, and the function
    // then returns FALSE.
    UINT cb = GetOutlineTextMetricsW(hdc, 0, NULL);
    if (cb >= sizeof(OUTLINETEXTMETRICW)) {
        OUTLINETEXTMETRICW *m = (OUTLINETEXTMETRICW *)LocalAlloc(LPTR, cb);
        if (m) {
            if (GetOutlineTextMetricsW(hdc, cb, m)) {
                *pBox = m->otmrcFontBox;
                ok = TRUE;
            }
            LocalFree(m);
        }
    }
    // The font has to leave the DC before it is deleted; GDI does not delete a font that is still
    // selected.
    SelectObject(hdc, old);
    DeleteObject(f);
    return ok;
}

// One text output, tried again after 50 ms up to ten attempts in all.
BOOL OutputText(HDC hdc, POINT pt, LPCWSTR text, int cch)
{
    // The wait comes before each retry but not before the first attempt, so an output that keeps
    // failing costs nine waits, about 450 ms, before FALSE is returned.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt)
            Sleep(50);
        if (ExtTextOutW(hdc, pt.x, pt.y, 0, NULL, text, cch, NULL))
            return TRUE;
    }
    return FALSE;
}

// What DrawOne and StampHalfBox need to know about the watermark. The pointers are borrowed from
// DrawWatermark. The fields w and tm must describe the font now selected in hdc, so they are
// refreshed whenever the font is replaced, and pen shrinks along with it.
struct WmkDraw {
    HDC hdc;
    const OEMDEV *oem;
    LPCWSTR text;
    int cch;
    LONG w;             // text width
    TEXTMETRICW tm;
    BOOL simulateBold;
    int pen;
    COLORREF color;
};

// One watermark centred at (cx, cy): text (once, or at the offsets of the
// simulated bold) and frame.
BOOL DrawOne(const WmkDraw &d, LONG cx, LONG cy)
{
    int angle = d.oem->WmkInfo.nAngle;
    // Offset from the centre to the left end of the baseline, matching the TA_BASELINE alignment
    // set by DrawWatermark. With a height of 100 and a descent of 20, the baseline lies 30 below
    // the centre, so the text cell runs from 50 above to 50 below.
    LONG bx = -d.w / 2, by = d.tm.tmHeight / 2 - d.tm.tmDescent;
    if (!d.simulateBold) {
        if (!OutputText(d.hdc, RotateAbout(cx, cy, bx, by, angle), d.text, d.cch))
            return FALSE;
    } else {
        // Simulated bold repeats the text in rings of eight directions, with a thickness that
        // follows the ascent. An ascent of 600 gives t = 3, hence rings at 2, 4 and 6 units and 24
        // outputs; below 200 there is one ring at 1 unit. StampHalfBox repeats this reach and must
        // change with it.
        LONG t = (d.tm.tmHeight - d.tm.tmDescent) / 200;
        LONG s = t > 0 ? 2 : 1, n = t > 0 ? t : 1;
        static const int kDirs[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
        for (LONG k = 1; k <= n; ++k)
            for (const auto &dir : kDirs) {
                // The ring offset is added before the rotation, so the thickening turns together
                // with the text.
                POINT p = RotateAbout(cx, cy, bx + dir[0] * k * s, by + dir[1] * k * s, angle);
                if (!OutputText(d.hdc, p, d.text, d.cch))
                    return FALSE;
            }
    }
    // Frame 2 is an ellipse and frame 3 a rectangle; with other values the text alone is the whole
    // watermark.
    WORD frame = d.oem->WmkInfo.wFrame;
    if (frame != 2 && frame != 3)
        return TRUE;
    // Half the frame's width is 0.75 of the text width, making the frame one and a half times as
    // wide as the text. It is kept at least as large as the half height b, so a very short text
    // gets a circle or a square rather than a narrow upright frame.
    LONG a = (LONG)(0.75 * d.w), a2 = (LONG)(0.75 * d.tm.tmHeight);
    if (a2 > a)
        a = a2;
    LONG b = (LONG)(0.75 * d.tm.tmHeight);
    HPEN pen = CreatePen(PS_SOLID, d.pen, d.color);
    if (!pen)
        return FALSE;
    HGDIOBJ old = SelectObject(d.hdc, pen);
    BOOL ok;
    if (frame == 2) {
        // The turned ellipse is drawn as a polyline in one-degree steps, as GDI's own Ellipse
        // follows the axes. Point 360 wraps to table entry 0 and so closes the curve.
        POINT pts[361];
        for (int i = 0; i <= 360; ++i) {
            // Dividing the table value by 100 first keeps the product within a 32-bit LONG: the
            // factor is at most 10000 instead of 1000000, which would overflow once the half width
            // passed 2147 units.
            LONG dx = a * (kCosTable[i % 360] / 100) / 10000;
            LONG dy = b * (kSinTable[i % 360] / 100) / 10000;
            pts[i] = RotateAbout(cx, cy, dx, dy, angle);
        }
        ok = Polyline(d.hdc, pts, 361);
    } else {
        // The first corner is repeated as the fifth point because Polyline does not close a figure
        // by itself.
        const LONG offs[5][2] = {{-a, b}, {a, b}, {a, -b}, {-a, -b}, {-a, b}};
        POINT pts[5];
        for (int i = 0; i < 5; ++i)
            pts[i] = RotateAbout(cx, cy, offs[i][0], offs[i][1], angle);
        ok = Polyline(d.hdc, pts, 5);
    }
    SelectObject(d.hdc, old);
    DeleteObject(pen);
    return ok;
}

// Half the width and half the height of the box around one watermark as it
// is printed: its text (with the offsets of a simulated bold) or its frame,
// turned by its angle.
void StampHalfBox(const WmkDraw &d, LONG *pHalfW, LONG *pHalfH)
{
    LONGLONG a = d.w / 2, b = d.tm.tmHeight / 2;
    if (d.simulateBold) {
        // Same reach as the outermost ring in DrawOne: 2 * t units, or 1 unit when t is 0.
        LONG t = (d.tm.tmHeight - d.tm.tmDescent) / 200;
        LONG spread = t > 0 ? 2 * t : 1;
        a += spread;
        b += spread;
    }
    WORD frame = d.oem->WmkInfo.wFrame;
    if (frame == 2 || frame == 3) {
        // The frame's half sizes are those of DrawOne, enlarged by half the pen because the line
        // is centred on its path, and by one unit for rounding. The larger of text and frame
        // counts in each direction.
        LONGLONG fa = (LONG)(0.75 * d.w), fa2 = (LONG)(0.75 * d.tm.tmHeight), fb = fa2;
        if (fa2 > fa)
            fa = fa2;
        fa += d.pen / 2 + 1;
        fb += d.pen / 2 + 1;
        if (fa > a)
            a = fa;
        if (fb > b)
            b = fb;
    }
    const int angle = d.oem->WmkInfo.nAngle;
    // The box around a rectangle with half sizes a and b, once turned, is a|cos| + b|sin| wide and
    // a|sin| + b|cos| high, each halved. With a = 100, b = 20 and 90 degrees this gives 20 and
    // 100. Adding 999999 rounds up, so the box is not understated by the division. An ellipse is
    // measured by its enclosing rectangle, which errs on the large side.
    const LONGLONG c = labs(WmkCos(angle)), s = labs(WmkSin(angle));
    *pHalfW = (LONG)((a * c + b * s + 999999) / 1000000);
    *pHalfH = (LONG)((a * s + b * c + 999999) / 1000000);
}

}  // namespace

LONG WmkCos(int deg)
{
    return kCosTable[TableIndex(deg)];
}

LONG WmkSin(int deg)
{
    return kSinTable[TableIndex(deg)];
}

POINT RotateAbout(LONG cx, LONG cy, LONG dx, LONG dy, int deg)
{
    // Works with four decimals of cos and sin and 64-bit products, truncating toward zero at the
    // end. With y pointing down, an offset of (100, 0) turned by 90 degrees becomes (0, -100),
    // straight up the page, the same sense as a font's lfEscapement.
    LONGLONG cf = WmkCos(deg) / 100, sf = WmkSin(deg) / 100;
    POINT p;
    p.x = (LONG)(cx + (cf * dx + sf * dy) / 10000);
    p.y = (LONG)(cy + (cf * dy - sf * dx) / 10000);
    return p;
}

COLORREF WatermarkColor(const OEMDEV *pOem)
{
    // In a COLORREF the top byte selects how GDI reads the value, for example as a palette index,
    // so it is cleared to leave plain RGB.
    COLORREF c = (COLORREF)pOem->WmkInfo.crColor & 0xFFFFFFu;
    if (pOem->nColorMode == 1) {
        // The weights add up to 100, so white stays 255 and the sum cannot leave the byte range;
        // pure red becomes 255 * 30 / 100 = 76.
        UINT g = (GetGValue(c) * 59u + GetBValue(c) * 11u + GetRValue(c) * 30u) / 100u;
        c = RGB(g, g, g);
    }
    return c;
}

POINT WatermarkCentre(const OEMDEV *pOem, LONG W, LONG H)
{
    POINT p;
    // The position is a percentage of half the page, counted from the page centre, with positive x
    // to the right and positive y upward. On a page 4800 wide, x = 50 gives 2400 + 1200 = 3600; at
    // 100 the centre lies on the page edge.
    p.x = W / 2 + pOem->WmkInfo.ptWmkPos.x * (W / 2) / 100;
    p.y = H / 2 - (H / 2) * pOem->WmkInfo.ptWmkPos.y / 100;
    return p;
}

int WatermarkPenWidth(const OEMDEV *pOem)
{
    // Proportional to resolution and point size: 600 dpi and size 72 give 72.6, cut to 72. A
    // result of 0 is still usable, since CreatePen draws width 0 as a one-pixel line.
    return (int)(pOem->nResoH * 0.00167 * pOem->WmkInfo.wSize + 0.5);
}

// Enumerates the face up to twice, first insisting on the italic flag, then accepting either. The
// height left in pOut is that of the enumerated font, so the caller has to set its own.
BOOL FindWatermarkFont(HDC hdc, LPCWSTR pszFace, BOOL bItalic, LOGFONTW *pOut)
{
    // An empty face name would make GDI enumerate one font of every family instead of a particular
    // face.
    if (!pszFace || !*pszFace)
        return FALSE;
    LOGFONTW want;
    memset(&want, 0, sizeof want);
    want.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(want.lfFaceName, pszFace, LF_FACESIZE);
    FontHunt h;
    memset(&h, 0, sizeof h);
    // Points to the copy cut to LF_FACESIZE - 1 characters, so FontProc compares against the same
    // name that was enumerated.
    h.face = want.lfFaceName;
    h.italic = bItalic;
    h.checkItalic = TRUE;
    EnumFontFamiliesExW(hdc, &want, (FONTENUMPROCW)FontProc, (LPARAM)&h, 0);
    if (!h.found) {
        h.checkItalic = FALSE;
        EnumFontFamiliesExW(hdc, &want, (FONTENUMPROCW)FontProc, (LPARAM)&h, 0);
    }
    if (!h.found)
        return FALSE;
    *pOut = h.lf;
    // Width and weight belong to the enumerated font; zero lets GDI choose them for the new
    // height. The italic flag is set to the wanted value even after the second pass, so GDI can
    // slant an upright face.
    pOut->lfWidth = 0;
    pOut->lfWeight = 0;
    pOut->lfItalic = bItalic ? 1 : 0;
    return TRUE;
}

// Spacing comes from the turned box of one watermark plus a margin. The first centres are then
// moved back to zero or less, so that the loops in DrawWatermark start at or before the page's top
// left corner.
void ComputeWatermarkTiles(const OEMDEV *pOem, LONG w, LONG tmHeight, int f, LONG W, LONG H, WMKTILES *out)
{
    LONG u, v;
    WORD frame = pOem->WmkInfo.wFrame;
    if (frame == 2 || frame == 3) {
        u = (LONG)((tmHeight + f / 2) * 0.75);
        v = (LONG)((w + f / 2) * 0.75);
    } else {
        u = tmHeight / 2;
        v = w / 2;
    }
    // The half width is at least the half height, as with the frame in DrawOne.
    LONG m = u > v ? u : v;
    int angle = pOem->WmkInfo.nAngle;
    POINT p1 = RotateAbout(0, 0, -m, u, angle), p2 = RotateAbout(0, 0, m, u, angle);
    POINT p3 = RotateAbout(0, 0, m, -u, angle), p4 = RotateAbout(0, 0, -m, -u, angle);
    // p1 and p3 are opposite corners, as are p2 and p4. The upright box around the turned
    // rectangle is as wide and as high as the larger span of the two diagonals.
    LONG tw = labs(p3.x - p1.x), tw2 = labs(p4.x - p2.x);
    LONG th = labs(p3.y - p1.y), th2 = labs(p4.y - p2.y);
    if (tw2 > tw)
        tw = tw2;
    if (th2 > th)
        th = th2;
    // Adds a margin of about a sixth of an inch on both sides: at 600 dpi it is 100 units, so the
    // step is the box plus 200.
    LONG L = tw + 2 * (LONG)(pOem->nResoH * 0.167 + 0.5);
    LONG I = th + 2 * (LONG)(pOem->nResoV * 0.167 + 0.5);
    // A step of zero would divide by zero in the remainders below and keep the tiling loops from
    // advancing.
    if (L <= 0)
        L = 1;
    if (I <= 0)
        I = 1;
    // Places the grid so that, at position 0, one row runs through the page centre; the setting
    // shifts it by a percentage of a step, not of the page. With H = 6600 and a step of 1000, the
    // remainder 300 becomes -700, giving rows at -700, 300, 1300, 2300 and 3300, the centre.
    LONG y0 = (H / 2 + I - pOem->WmkInfo.ptWmkPos.y * I / 100) % I;
    if (y0 > 0)
        y0 -= I;
    LONG x0 = (L + pOem->WmkInfo.ptWmkPos.x * L / 100 + W / 2) % L;
    if (x0 > 0)
        x0 -= L;
    out->nStepX = L;
    out->nStepY = I;
    out->x0 = x0;
    out->y0 = y0;
}

BOOL DrawWatermark(HDC hdc, HMODULE hModule, const OEMDEV *pOem, LONG W, LONG H)
{
    (void)hModule;
    if (!hdc || !pOem || W <= 0 || H <= 0)
        return FALSE;
    const WMARKINFO &wi = pOem->WmkInfo;
    WCHAR text[130], face[LF_FACESIZE];
    // The strings are copied and terminated here, so a setting that fills its field without a
    // terminator cannot make lstrlenW or the font search run past the buffer.
    memcpy(text, wi.szWmkStr, sizeof wi.szWmkStr);
    text[129] = 0;
    memcpy(face, wi.szFontName, sizeof face);
    face[LF_FACESIZE - 1] = 0;
    int cch = lstrlenW(text);
    if (!cch)
        return FALSE;
    int style = wi.nStyle;
    LOGFONTW lf;
    // Styles 2 and 4 ask for italic, styles 3 and 4 for bold.
    if (!FindWatermarkFont(hdc, face, style == 2 || style == 4, &lf))
        return FALSE;
    // A negative lfHeight asks for the character height without internal leading, the usual
    // meaning of a point size: 72 points at 600 dpi give -600. Escapement is in tenths of a
    // degree, hence the factor 10.
    lf.lfHeight = -MulDiv(wi.wSize, pOem->nResoV, 72);
    lf.lfEscapement = lf.lfOrientation = wi.nAngle * 10;
    BOOL simulate = FALSE;
    if (style == 3 || style == 4) {
        RECT box1, box2;
        LOGFONTW bold = lf;
        bold.lfWeight = FW_BOLD;
        // If the bold request yields the same font box as the plain one, or either box is
        // unavailable, the face is taken to have no bold of its own. The text is then set in
        // normal weight and thickened by repeated output in DrawOne.
        if (FontBox(hdc, lf, &box1) && FontBox(hdc, bold, &box2) && memcmp(&box1, &box2, sizeof box1) != 0) {
            lf = bold;
        } else {
            lf.lfWeight = FW_NORMAL;
            simulate = TRUE;
        }
    }
    HFONT font = CreateFontIndirectW(&lf);
    if (!font)
        return FALSE;

    // The page in device units, whatever mapping the application left.
    int saved = SaveDC(hdc);
    // Advanced mode must come first, because ModifyWorldTransform fails in the compatible mode.
    // RestoreDC at the end brings back the application's mode, transform, origins and clipping.
    SetGraphicsMode(hdc, GM_ADVANCED);
    ModifyWorldTransform(hdc, NULL, MWT_IDENTITY);
    SetMapMode(hdc, MM_TEXT);
    SetViewportOrgEx(hdc, 0, 0, NULL);
    SetWindowOrgEx(hdc, 0, 0, NULL);
    SelectClipRgn(hdc, NULL);

    WmkDraw d;
    memset(&d, 0, sizeof d);
    d.hdc = hdc;
    d.oem = pOem;
    d.text = text;
    d.cch = cch;
    d.simulateBold = simulate;
    d.color = WatermarkColor(pOem);
    d.pen = WatermarkPenWidth(pOem);
    HGDIOBJ oldFont = SelectObject(hdc, font);
    COLORREF oldColor = SetTextColor(hdc, d.color);
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    UINT oldAlign = GetTextAlign(hdc);
    // Clears the horizontal and vertical alignment bits, then sets the baseline; left alignment is
    // the value 0. DrawOne's starting offset depends on both.
    SetTextAlign(hdc, (oldAlign & ~(UINT)(TA_CENTER | TA_BASELINE)) | TA_BASELINE);
    SIZE ext;
    // A failure here skips measuring and drawing but still runs through the clean-up below. The
    // text extent is measured as if the text were horizontal, so it can serve as the unrotated
    // width.
    BOOL ok = oldFont && oldColor != CLR_INVALID && oldMode && GetTextMetricsW(hdc, &d.tm) &&
              GetTextExtentPointW(hdc, text, cch, &ext);
    // A watermark larger than the page is reduced until it fits the page
    // whole: its size, not its place, is what the page cannot hold.
    for (int tries = 0; ok && tries < 8; ++tries) {
        d.w = ext.cx;
        LONG hw, hh;
        StampHalfBox(d, &hw, &hh);
        if (2 * hw <= W && 2 * hh <= H)
            break;
        LONGLONG height = lf.lfHeight < 0 ? -(LONGLONG)lf.lfHeight : lf.lfHeight;
        // Scales the height by the ratio of page to box in each direction and keeps the smaller.
        // For height 600, W = 4800 and a half width of 3000, this is 600 * 4800 / 6001 = 479. The
        // added 1 rounds downward and avoids a division by zero. Font metrics do not scale
        // exactly, which is why the result is measured again, for up to eight rounds.
        LONGLONG fit = height * W / (2 * (LONGLONG)hw + 1), fitH = height * H / (2 * (LONGLONG)hh + 1);
        if (fitH < fit)
            fit = fitH;
        if (fit >= height)
            fit = height - 1;
        if (fit < 1)
            break;
        d.pen = (int)(d.pen * fit / height);
        lf.lfHeight = -(LONG)fit;
        HFONT smaller = CreateFontIndirectW(&lf);
        if (!smaller)
            break;
        // The new font is selected before the old one is deleted, as a selected font cannot be
        // deleted; from here on, font owns the replacement.
        SelectObject(hdc, smaller);
        DeleteObject(font);
        font = smaller;
        ok = GetTextMetricsW(hdc, &d.tm) && GetTextExtentPointW(hdc, text, cch, &ext);
    }
    if (ok) {
        // Taken again because the last reduction may have changed the extent after d.w was set.
        d.w = ext.cx;
        if (!wi.bMultiStamp) {
            POINT c = WatermarkCentre(pOem, W, H);
            ok = DrawOne(d, c.x, c.y);
        } else {
            WMKTILES t;
            ComputeWatermarkTiles(pOem, d.w, d.tm.tmHeight, d.pen, W, H, &t);
            if (t.y0 - t.nStepY / 2 < H) {
                // Rows and columns continue while the near edge of the tile, half a step before
                // its centre, is still on the page. The first failed output ends both loops and
                // returns FALSE, with the tiles already drawn left on the page.
                for (LONG y = t.y0; ok && y - t.nStepY / 2 < H; y += t.nStepY)
                    for (LONG x = t.x0; ok && x - t.nStepX / 2 < W; x += t.nStepX)
                        ok = DrawOne(d, x, y);
            }
        }
    }
    SetTextAlign(hdc, oldAlign);
    SetBkMode(hdc, oldMode);
    SetTextColor(hdc, oldColor);
    // Takes the watermark font out of the DC so that the DeleteObject below can free it.
    SelectObject(hdc, oldFont);
    RestoreDC(hdc, saved);
    DeleteObject(font);
    return ok;
}
