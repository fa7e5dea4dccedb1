// The watermark preview: the drawing record and its painting.
#include "pageframe/wmpreview.h"
#include "pdtext.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include "res/pdresid.h"

namespace {

// cos and sin in millionths at (theta + 180) mod 360, made once.
struct AngleTables {
    LONG cosv[364];
    LONG sinv[364];
    AngleTables()
    {
        for (int i = 0; i < 364; i++) {
            // The tables have 364 slots but 360 angles: slot i holds the angle i - 180, so -180 is
            // at 0, 0 at 180 and 90 at 270. The four left over are zeroed, and AngleIndex does not
            // reach them.
            if (i >= 360) {
                cosv[i] = sinv[i] = 0;
                continue;
            }
            int deg = i - 180;
            double r = deg * 3.14159265358979323846 / 180.0;
            // The cast to LONG truncates, so a product a hair under a whole number would lose a
            // millionth: sin 30 can come out as 499999.99999999994 and must give 500000, not
            // 499999.
            double c = cos(r) * 1e6, s = sin(r) * 1e6;
            // Values within rounding of a whole number are that number.
            cosv[i] = fabs(c - floor(c + 0.5)) < 1e-6 ? (LONG)floor(c + 0.5) : (LONG)c;
            sinv[i] = fabs(s - floor(s + 0.5)) < 1e-6 ? (LONG)floor(s + 0.5) : (LONG)s;
        }
    }
};
const AngleTables &Tables()
{
    static const AngleTables t;
    return t;
}
int AngleIndex(int a)
{
    // An angle out of range is treated as 0, which keeps the index inside the tables. -180 and 180
    // are the same direction and share slot 0, since 360 % 360 is 0.
    if (a < -180 || a > 180)
        a = 0;
    return (a + 180) % 360;
}

// v x (table / 100) / 10000
LONG Rot(LONG v, LONG tableValue)
{
    // The table value is first cut to four decimals and the result is truncated toward zero: 200
    // at 45 degrees is 200 x 7071 / 10000 = 141. The 64-bit product keeps large lengths from
    // overflowing.
    return (LONG)((long long)v * (tableValue / 100) / 10000);
}

// The LOGFONTW behind lParam carries the wanted face in and the found font out. Returning 1 goes
// on to the next family and 0 ends the enumeration; the comparison is case-sensitive.
int CALLBACK FaceProc(const LOGFONTW *plf, const TEXTMETRICW *, DWORD, LPARAM lParam)
{
    LOGFONTW *out = (LOGFONTW *)lParam;
    if (lstrcmpW(plf->lfFaceName, out->lfFaceName) != 0)
        return 1;
    memcpy(out, plf, sizeof *out);
    out->lfFaceName[LF_FACESIZE - 1] = 0;
    out->lfWidth = 1; // found
    return 0;
}

// What one stamp needs, in page units. The extents and the pen belong to the font selected in hdc,
// so they must be measured again whenever that font is replaced; the text is borrowed from the
// caller.
struct Stamp {
    HDC hdc;
    LONG w, h;        // text extent and cell height
    LONG pen;         // frame pen width of the box
    COLORREF color;
    int angle, frame;
    const WCHAR *text;
    int cch;
};

void DrawFrame(const Stamp &s, LONG a, LONG b, bool circle)
{
    LONG c = Tables().cosv[AngleIndex(s.angle)], sn = Tables().sinv[AngleIndex(s.angle)];
    LONG hy = (LONG)(s.h * 0.65), hx = (LONG)(s.w * 0.65);
    if (hx < hy)
        hx = hy;
    POINT pts[361];
    int n;
    if (circle) {
        n = 361;
        for (int i = 0; i <= 360; i++) {
            // AngleIndex takes -180 to 180, so the upper half of the turn is folded: 270 becomes
            // -90. Step 360 gives the same point as step 0, which closes the ellipse.
            LONG px = Rot(hx, Tables().cosv[AngleIndex(i > 180 ? i - 360 : i)]);
            LONG py = Rot(hy, Tables().sinv[AngleIndex(i > 180 ? i - 360 : i)]);
            // The y axis points down, so this turns counterclockwise, as the font's escapement
            // does: the point (100, 0) at 90 degrees lands at (0, -100), above the centre.
            pts[i].x = a + Rot(px, c) + Rot(py, sn);
            pts[i].y = b + Rot(py, c) - Rot(px, sn);
        }
    } else {
        const LONG cx[5] = {-hx, hx, hx, -hx, -hx}, cy[5] = {hy, hy, -hy, -hy, hy};
        n = 5;
        for (int i = 0; i < 5; i++) {
            pts[i].x = a + Rot(cx[i], c) + Rot(cy[i], sn);
            pts[i].y = b + Rot(cy[i], c) - Rot(cx[i], sn);
        }
    }
    // The circle's pen is a fixed 10 units. The box's comes in negative, because it is derived
    // from a negative font height, and loses its sign here; a width of 0 gives GDI's one-pixel
    // pen.
    HPEN pen = CreatePen(PS_SOLID, circle ? 10 : (s.pen < 0 ? -s.pen : s.pen), s.color);
    HGDIOBJ old = SelectObject(s.hdc, pen);
    Polyline(s.hdc, pts, n);
    SelectObject(s.hdc, old);
    DeleteObject(pen);
}

void DrawWmkText(const Stamp &s, LONG a, LONG b)
{
    LONG c = Tables().cosv[AngleIndex(s.angle)], sn = Tables().sinv[AngleIndex(s.angle)];
    // ExtTextOutW wants the top left corner of the turned text cell, so the centre is moved back
    // by half the extent, turned likewise. For a 200 x 40 text that is (a - 100, b - 20) at 0
    // degrees and (a - 20, b + 100) at 90, from where the text runs upward.
    LONG x = a - (Rot(s.w / 2, c) + Rot(s.h / 2, sn));
    LONG y = b + (Rot(s.w / 2, sn) - Rot(s.h / 2, c));
    ExtTextOutW(s.hdc, x, y, 0, NULL, s.text, (UINT)s.cch, NULL);
    if (s.frame == 2)
        DrawFrame(s, a, b, true);
    else if (s.frame == 3)
        DrawFrame(s, a, b, false);
}

// Half the width and half the height of the box around one stamp, its
// text or its frame turned by its angle.
void StampHalfBox(const Stamp &s, LONG *pHalfW, LONG *pHalfH)
{
    LONG a = s.w / 2, b = s.h / 2;
    if (s.frame == 2 || s.frame == 3) {
        LONG hy = (LONG)(s.h * 0.65), hx = (LONG)(s.w * 0.65);
        if (hx < hy)
            hx = hy;
        // The outline is drawn along the middle of the pen, so half the pen's width lies outside
        // it; the circle adds 10 / 2 + 1 = 6.
        const LONG pen = (s.frame == 2 ? 10 : (s.pen < 0 ? -s.pen : s.pen)) / 2 + 1;
        a = hx + pen > a ? hx + pen : a;
        b = hy + pen > b ? hy + pen : b;
    }
    // With absolute values the corners' signs no longer matter: half sizes 100 and 20 at 90
    // degrees give 21 wide and 101 high, counting the unit added against truncation.
    const LONG c = labs(Tables().cosv[AngleIndex(s.angle)]), sn = labs(Tables().sinv[AngleIndex(s.angle)]);
    *pHalfW = Rot(a, c) + Rot(b, sn) + 1;
    *pHalfH = Rot(a, sn) + Rot(b, c) + 1;
}

void DrawWmkTextTiled(const Stamp &s, const WMARKINFO &wi, LONG PW, LONG PH)
{
    LONG hx, hy;
    if (s.frame == 2 || s.frame == 3) {
        // Framed stamps get half the font size of extra room before the 0.65 factor, so that
        // neighbouring frames stand apart.
        hx = (LONG)((wi.wSize / 2 + s.w) * 0.65);
        hy = (LONG)((wi.wSize / 2 + s.h) * 0.65);
    } else {
        hx = s.w / 2;
        hy = s.h / 2;
    }
    if (hx < hy)
        hx = hy;
    LONG c = Tables().cosv[AngleIndex(s.angle)], sn = Tables().sinv[AngleIndex(s.angle)];
    LONG xs[4], ys[4];
    const LONG cx[4] = {-hx, hx, hx, -hx}, cy[4] = {hy, hy, -hy, -hy};
    for (int i = 0; i < 4; i++) {
        xs[i] = Rot(cx[i], c) + Rot(cy[i], sn);
        ys[i] = Rot(cy[i], c) - Rot(cx[i], sn);
    }
    // The two diagonals of the turned rectangle span its bounding box between them, so the longer
    // horizontal and vertical distances are the box's width and height.
    LONG dx = labs(xs[0] - xs[2]) > labs(xs[1] - xs[3]) ? labs(xs[0] - xs[2]) : labs(xs[1] - xs[3]);
    LONG dy = labs(ys[0] - ys[2]) > labs(ys[1] - ys[3]) ? labs(ys[0] - ys[2]) : labs(ys[1] - ys[3]);
    // The 20 units are the gap between tiles. They also keep the pitch above zero, which the
    // remainders and the loops below depend on.
    LONG X = dx + 20, Y = dy + 20;
    // At position 0 a row passes through the page's centre: with PH = 1000 and Y = 300, (500 +
    // 300) % 300 = 200, pulled back to -100, gives rows at -100, 200, 500, 800 and 1100. The
    // position shifts the grid by a percentage of one pitch, upward when positive; adding Y keeps
    // the dividend from going negative at 100.
    LONG y0 = (PH / 2 - Y * wi.ptWmkPos.y / 100 + Y) % Y;
    if (y0 > 0)
        y0 -= Y;
    for (; y0 - Y / 2 < PH; y0 += Y) {
        // The same phase across, with a positive position moving right: PW = 800, X = 300 and 50
        // percent give 850 % 300 = 250, so the first column is at -50.
        LONG x0 = (PW / 2 + X * wi.ptWmkPos.x / 100 + X) % X;
        if (x0 > 0)
            x0 -= X;
        for (; x0 - X / 2 < PW; x0 += X)
            DrawWmkText(s, x0, y0);
    }
}

// Draws an L at each corner with arms of 12 pointing inward. These are pixels, so it has to run
// before the page's own extents are set on the DC.
void DrawWmkOverlayMarks(HDC hdc, const RECT &r)
{
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
    HGDIOBJ old = SelectObject(hdc, pen);
    const LONG xs[2] = {r.left + 5, r.right - 5}, ys[2] = {r.top + 8, r.bottom - 8};
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) {
            LONG x = xs[i], y = ys[j];
            LONG hx = i == 0 ? x + 12 : x - 12, vy = j == 0 ? y + 12 : y - 12;
            MoveToEx(hdc, x, y, NULL);
            LineTo(hdc, hx, y);
            MoveToEx(hdc, x, y, NULL);
            LineTo(hdc, x, vy);
        }
    SelectObject(hdc, old);
    DeleteObject(pen);
}

} // namespace

LONG WmkDegreeCos(int nAngle)
{
    return Tables().cosv[AngleIndex(nAngle)];
}

LONG WmkDegreeSin(int nAngle)
{
    return Tables().sinv[AngleIndex(nAngle)];
}

BYTE WmkPreviewGrey(COLORREF cr, BOOL bBackground)
{
    LONG r = GetRValue(cr), g = GetGValue(cr), b = GetBValue(cr);
    // Halving and adding 125 moves a channel from 0-255 to 125-252. Pure red is grey 76 as it is
    // and 163 as a background; the weights add up to 100, so the result fits a byte.
    if (bBackground) {
        r = r / 2 + 125;
        g = g / 2 + 125;
        b = b / 2 + 125;
    }
    return (BYTE)((g * 59 + b * 11 + r * 30) / 100);
}

// The DC is consumed on every path, including bad arguments, so a caller must not use or delete it
// afterwards. A null DC finds nothing, and plf is written only on success.
BOOL FindFontByFace(LPCWSTR pszFace, LOGFONTW *plf, HDC hdc)
{
    if (!plf || !pszFace) {
        if (hdc)
            DeleteDC(hdc);
        return FALSE;
    }
    LOGFONTW found;
    memset(&found, 0, sizeof found);
    PdCopyText(found.lfFaceName, LF_FACESIZE, pszFace, 32);
    if (hdc) {
        EnumFontFamiliesW(hdc, NULL, (FONTENUMPROCW)FaceProc, (LPARAM)&found);
        DeleteDC(hdc);
    }
    // FaceProc leaves 1 in lfWidth as its sign of a match. It is reset to 0 before the copy so
    // that the font keeps its natural width.
    if (found.lfWidth != 1)
        return FALSE;
    found.lfWidth = 0;
    memcpy(plf, &found, sizeof found);
    return TRUE;
}

void SetWmkFontStyle(WMKDRAWINFO *pInfo, int nStyle)
{
    if (!pInfo || nStyle < 1 || nStyle > 4)
        return;
    pInfo->lfFont.lfWeight = nStyle >= 3 ? FW_BOLD : FW_NORMAL;
    pInfo->lfFont.lfItalic = (nStyle == 2 || nStyle == 4) ? TRUE : FALSE;
}

void MakeWmkDrawInfo(WMKDRAWINFO *pInfo, const WMARKINFO *pWmk)
{
    if (!pInfo || !pWmk)
        return;
    memset(pInfo->szText, 0, sizeof pInfo->szText);
    PdCopyText(pInfo->szText, WMKPREVIEW_TEXT_CCH, pWmk->szWmkStr, 129);
    WCHAR face[32];
    memset(face, 0, sizeof face);
    PdCopyText(face, 32, pWmk->szFontName, 32);
    LOGFONTW lf;
    if (!FindFontByFace(face, &lf, CreateDCW(WSTR("DISPLAY"), NULL, NULL, NULL))) {
        memset(&lf, 0, sizeof lf);
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    }
    // The name is put back even after the fallback, so the font mapper still tries for the wanted
    // face, among TrueType fonts.
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    if (lstrcmpW(face, WSTR("Courier")) == 0)
        PdCopyText(lf.lfFaceName, LF_FACESIZE, WSTR("Courier New"));
    else
        PdCopyText(lf.lfFaceName, LF_FACESIZE, face, 32);
    memcpy(&pInfo->lfFont, &lf, sizeof lf);
    // This has to follow the copy of lf, which would overwrite the weight and slant it sets. The
    // escapement below is in tenths of a degree: 45 becomes 450.
    SetWmkFontStyle(pInfo, pWmk->nStyle);
    pInfo->lfFont.lfHeight = pWmk->wSize;
    pInfo->lfFont.lfWidth = 0;
    pInfo->lfFont.lfEscapement = pWmk->nAngle * 10;
    pInfo->crColor = pWmk->crColor;
    pInfo->nPosX = pWmk->ptWmkPos.x;
    pInfo->nPosY = pWmk->ptWmkPos.y;
    pInfo->nFrame = pWmk->wFrame;
}

void CalcWmkPreviewRect(WMKDRAWINFO *pInfo, HWND hCtrl)
{
    if (!pInfo || !hCtrl)
        return;
    RECT k;
    GetClientRect(hCtrl, &k);
    LONG W = pInfo->rcPaper.right, H = pInfo->rcPaper.bottom;
    LONG pw = pInfo->rcPaper.right - pInfo->rcPaper.left, ph = pInfo->rcPaper.bottom - pInfo->rcPaper.top;
    float scale = 0.0f;
    // One side alone is fitted. A 400 x 200 paper in a 200 x 150 control has scale 160 / 400 = 0.4
    // and becomes 160 x 80 at (20, 35). An empty paper leaves the scale at 0, and the painter then
    // skips the watermark.
    if (W < H && ph > 0)
        scale = (float)((k.bottom - k.top) * 8 / 10) / (float)ph;
    else if (W >= H && pw > 0)
        scale = (float)((k.right - k.left) * 8 / 10) / (float)pw;
    LONG w = (LONG)(W * scale), h = (LONG)(H * scale);
    pInfo->rcPreview.left = (k.right - w) / 2;
    pInfo->rcPreview.top = (k.bottom - h) / 2;
    pInfo->rcPreview.right = pInfo->rcPreview.left + w;
    pInfo->rcPreview.bottom = pInfo->rcPreview.top + h;
}

void DrawWmkPreview(WMKDRAWINFO *pInfo, HWND hDlg, HDC hdcTarget, const OEMDEV *pOem, PAGECTX *)
{
    HWND hCtrl = GetDlgItem(hDlg, IDC_SHARING_ICON);
    if (!pInfo || !hCtrl || !pOem)
        return;
    HDC hdcWnd = hdcTarget ? hdcTarget : GetDC(hCtrl);
    if (!hdcWnd)
        return;
    CalcWmkPreviewRect(pInfo, hCtrl);
    RECT k;
    GetClientRect(hCtrl, &k);
    BITMAPINFO bi;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = k.right > 0 ? k.right : 1;
    bi.bmiHeader.biHeight = k.bottom > 0 ? k.bottom : 1;
    bi.bmiHeader.biPlanes = 1;
    // The picture is built off screen in 24 bits whatever the screen's depth, which avoids flicker
    // and leaves true colours for the palette branch to send out.
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void *bits = NULL;
    HDC mem = CreateCompatibleDC(hdcWnd);
    HBITMAP bmp = mem ? CreateDIBSection(hdcWnd, &bi, DIB_RGB_COLORS, &bits, NULL, 0) : NULL;
    if (!bmp) {
        if (mem)
            DeleteDC(mem);
        if (!hdcTarget)
            ReleaseDC(hCtrl, hdcWnd);
        return;
    }
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    HGDIOBJ oldBrush = SelectObject(mem, GetStockObject(WHITE_BRUSH));
    PatBlt(mem, 0, 0, k.right, k.bottom, PATCOPY);
    RECT frame = k;
    DrawEdge(mem, &frame, EDGE_SUNKEN, BF_RECT);

    // The mapping, clipping and text settings made from here on are undone by RestoreDC, because
    // the final copy to the window works in pixels.
    int saved = SaveDC(mem);
    SetMapMode(mem, MM_ANISOTROPIC);
    const RECT &rp = pInfo->rcPreview;
    HGDIOBJ oldPen = SelectObject(mem, GetStockObject(BLACK_PEN));
    Rectangle(mem, rp.left, rp.top, rp.right, rp.bottom);
    SelectObject(mem, oldPen);
    if (pOem->bOverlay)
        DrawWmkOverlayMarks(mem, rp);
    LONG PW = pInfo->rcPage.right, PH = pInfo->rcPage.bottom;
    if (PW > 0 && PH > 0 && rp.right > rp.left && rp.bottom > rp.top) {
        SetWindowExtEx(mem, PW, PH, NULL);
        SetViewportExtEx(mem, rp.right - rp.left, rp.bottom - rp.top, NULL);
        SetViewportOrgEx(mem, rp.left, rp.top, NULL);
        // The clip keeps the watermark 10 units inside the page; the fitting loop subtracts the
        // same 20 units from the room.
        IntersectClipRect(mem, pInfo->rcPage.left + 10, pInfo->rcPage.top + 10, pInfo->rcPage.right - 10,
                          pInfo->rcPage.bottom - 10);
        const WMARKINFO &wi = pOem->WmkInfo;
        LOGFONTW lf = pInfo->lfFont;
        // A negative height asks for the character height, without internal leading. The fitting
        // loop relies on the sign when it negates the value.
        if (lf.lfHeight > 0)
            lf.lfHeight = -lf.lfHeight;
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ oldFont = SelectObject(mem, font);
        WCHAR text[130];
        memset(text, 0, sizeof text);
        PdCopyText(text, 130, wi.szWmkStr, 129);
        Stamp s;
        s.hdc = mem;
        s.text = text;
        s.cch = (int)PdTextLen(text, 129);
        SIZE ext = {0, 0};
        GetTextExtentPoint32W(mem, text, s.cch, &ext);
        TEXTMETRICW tm;
        memset(&tm, 0, sizeof tm);
        GetTextMetricsW(mem, &tm);
        s.w = ext.cx;
        s.h = tm.tmHeight;
        BYTE grey = WmkPreviewGrey(pInfo->crColor, wi.bBkGrnd != 0);
        s.color = RGB(grey, grey, grey);
        SetTextColor(mem, s.color);
        SetBkMode(mem, TRANSPARENT);
        s.pen = pInfo->nFrame == 2 ? lf.lfHeight / 12 : lf.lfHeight / 16;
        // The angle comes from the settings and the font's escapement from the drawing record, so
        // MakeWmkDrawInfo must have run for this watermark or the text and its frame turn
        // differently.
        s.angle = wi.nAngle;
        s.frame = wi.wFrame;
        // As it prints: a stamp larger than the page is reduced until the
        // page (inside its edge) holds it whole.
        for (int tries = 0; s.cch > 0 && tries < 8; ++tries) {
            LONG hw, hh;
            StampHalfBox(s, &hw, &hh);
            const LONG roomW = PW - 20, roomH = PH - 20;
            if (2 * hw <= roomW && 2 * hh <= roomH)
                break;
            const LONGLONG height = -(LONGLONG)lf.lfHeight;
            // The height is scaled by room over size, and the tighter direction wins: height 200,
            // room 980 and half width 700 give 200 x 980 / 1401 = 139.
            LONGLONG fit = height * roomW / (2 * (LONGLONG)hw + 1), fitH = height * roomH / (2 * (LONGLONG)hh + 1);
            if (fitH < fit)
                fit = fitH;
            // Font sizes do not scale exactly, so a try must shrink the height by at least one
            // unit to get anywhere. Below 1 the loop gives up, since a height of 0 would mean the
            // default size.
            if (fit >= height)
                fit = height - 1;
            if (fit < 1)
                break;
            lf.lfHeight = -(LONG)fit;
            HFONT smaller = CreateFontIndirectW(&lf);
            if (!smaller)
                break;
            // The new font is selected before the old one is deleted, because a font still
            // selected in a DC must not be deleted. The stamp is then measured anew for the next
            // try.
            SelectObject(mem, smaller);
            DeleteObject(font);
            font = smaller;
            GetTextExtentPoint32W(mem, text, s.cch, &ext);
            GetTextMetricsW(mem, &tm);
            s.w = ext.cx;
            s.h = tm.tmHeight;
            s.pen = pInfo->nFrame == 2 ? lf.lfHeight / 12 : lf.lfHeight / 16;
        }
        if (s.cch > 0) {
            // A single stamp is placed by its centre, as a percentage of half the page from the
            // middle: PW = 1000 at 50 gives 750. A positive vertical position moves it up.
            if (wi.bMultiStamp)
                DrawWmkTextTiled(s, wi, PW, PH);
            else
                DrawWmkText(s, PW / 2 + (PW / 2) * wi.ptWmkPos.x / 100, PH / 2 - (PH / 2) * wi.ptWmkPos.y / 100);
        }
        SelectObject(mem, oldFont);
        DeleteObject(font);
    }
    RestoreDC(mem, saved);
    if (GetDeviceCaps(hdcWnd, BITSPIXEL) == 8) {
        // A palette screen: the system colours, white, the watermark's
        // colour and its background tint, realised before the bits go out.
        struct {
            WORD palVersion, palNumEntries;
            PALETTEENTRY e[256];
        } lp;
        memset(&lp, 0, sizeof lp);
        lp.palVersion = 0x300;
        lp.palNumEntries = 256;
        GetSystemPaletteEntries(hdcWnd, 0, 253, lp.e);
        const COLORREF c = pInfo->crColor;
        lp.e[253] = {255, 255, 255, 0};
        lp.e[254] = {GetRValue(c), GetGValue(c), GetBValue(c), 0};
        lp.e[255] = {(BYTE)(GetRValue(c) / 2 + 125), (BYTE)(GetGValue(c) / 2 + 125), (BYTE)(GetBValue(c) / 2 + 125), 0};
        for (int i = 0; i < 253; i++)
            lp.e[i].peFlags = 0;
        HPALETTE pal = CreatePalette((const LOGPALETTE *)&lp);
        HPALETTE oldPal = pal ? SelectPalette(hdcWnd, pal, FALSE) : NULL;
        if (pal)
            RealizePalette(hdcWnd);
        StretchDIBits(hdcWnd, 0, 0, k.right, k.bottom, 0, 0, k.right, k.bottom, bits, &bi, DIB_RGB_COLORS, SRCCOPY);
        if (pal) {
            // The old palette goes back before the new one is deleted, as with pens and fonts.
            SelectPalette(hdcWnd, oldPal, FALSE);
            DeleteObject(pal);
        }
    } else {
        BitBlt(hdcWnd, 0, 0, k.right, k.bottom, mem, 0, 0, SRCCOPY);
    }
    SelectObject(mem, oldBrush);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    if (!hdcTarget)
        ReleaseDC(hCtrl, hdcWnd);
}
