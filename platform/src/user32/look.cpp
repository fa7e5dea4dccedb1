// The classic look: system metrics and parameters, rectangle helpers,
// edges, frame controls and the window frame.
#include <windows.h>
#include "wininternal.h"
#include "controls/ncscroll.h"

#include <string.h>

using namespace pdu;

namespace {

// The desktop is a fixed size, not read from a device. With the taskbar's 40 pixels taken off, the
// work area is 1024 by 728.
const int kScreenCx = 1024, kScreenCy = 768;
const int kTaskbar = 40; // the work area leaves this much at the bottom

// Takes a position and a size, not two corners, and a COLOR_ index rather than an RGB value. The
// brush belongs to the system, so it is not deleted here.
void Fill(HDC hdc, int x, int y, int cx, int cy, int color)
{
    // Callers may pass sizes that edges have already eaten up, so zero or negative ones draw
    // nothing.
    if (cx <= 0 || cy <= 0)
        return;
    RECT r = {x, y, x + cx, y + cy};
    FillRect(hdc, &r, GetSysColorBrush(color));
}

void Pixel(HDC hdc, int x, int y, int color)
{
    Fill(hdc, x, y, 1, 1, color);
}

// Draws a small picture given as rows of characters: each character that
// the key names is one pixel of that colour; others are left alone.
struct Ink {
    char ch;
    int color;
};
// Every row must be a NUL-terminated string, and rows must hold at least n of them. Rows may
// differ in length, since each is read to its own end. Unnamed characters, such as the spaces in
// the radio button's corners, let the background show through.
void Picture(HDC hdc, int x, int y, const char *const *rows, int n, const Ink *inks, int ninks)
{
    for (int r = 0; r < n; r++)
        for (int c = 0; rows[r][c]; c++)
            for (int k = 0; k < ninks; k++)
                if (rows[r][c] == inks[k].ch)
                    Pixel(hdc, x + c, y + r, inks[k].color);
}

void ShiftX(RECT &r, int dx)
{
    r.left += dx;
    r.right += dx;
}

// Fills a whole LOGFONTW for the interface font, so the caller need not clear it first. The size,
// bold or not, is the same for captions, menus and messages.
void LogFontOf(LOGFONTW &lf, bool bold)
{
    memset(&lf, 0, sizeof lf);
    // A negative height asks for character height without internal leading: 8 * 96 / 72 is 10.67,
    // rounded to 11.
    lf.lfHeight = -11; // 8 points at 96 pixels an inch
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    const char16_t *face = u"MS Shell Dlg";
    // Stops one short of LF_FACESIZE; the terminator is the zero the memset left behind.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; i++)
        lf.lfFaceName[i] = face[i];
}

} // namespace

// ---- metrics ------------------------------------------------------------------

PDAPI int WINAPI GetSystemMetrics(int nIndex)
{
    // LayoutFrame takes its sizes from here and DrawFrame paints to match, so a changed value
    // moves both the client area and the frame. An index not listed gives 0 without setting an
    // error.
    switch (nIndex) {
    case SM_CXSCREEN: return kScreenCx;
    case SM_CYSCREEN: return kScreenCy;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 17;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    // This height counts the one-pixel line under the caption; LayoutFrame makes the coloured bar
    // itself 18 tall.
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    // DrawFrame fills these 3 pixels with a two-pixel raised edge and one ring of button face, so
    // the value and that drawing must change together.
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return kScreenCx;
    // The work area less one caption: 768 - 40 - 19 = 709. The 19 repeats SM_CYCAPTION and has to
    // follow it.
    case SM_CYFULLSCREEN: return kScreenCy - kTaskbar - 19;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 15;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CXFOCUSBORDER: case SM_CYFOCUSBORDER: return 1;
    default: return 0;
    }
}

PDAPI BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni)
{
    // The check comes before the action is looked at, so any action called with a null pvParam
    // fails. uiParam and fWinIni are not used.
    if (!pvParam) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (uiAction) {
    case SPI_GETWORKAREA:
        *(RECT *)pvParam = RECT{0, 0, kScreenCx, kScreenCy - kTaskbar};
        return TRUE;
    case SPI_GETICONTITLELOGFONT:
        LogFontOf(*(LOGFONTW *)pvParam, false);
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        NONCLIENTMETRICSW *m = (NONCLIENTMETRICSW *)pvParam;
        // The size is taken from the caller's record, so cbSize must be set before the call.
        UINT cb = m->cbSize;
        // The record without its last field is accepted too.
        if (cb != sizeof(NONCLIENTMETRICSW) && cb != sizeof(NONCLIENTMETRICSW) - sizeof(int)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The full record is built locally and only cb bytes are copied out, so a caller with the
        // shorter record is not written past its end. The last field is left at zero.
        NONCLIENTMETRICSW n = {};
        n.cbSize = cb;
        n.iBorderWidth = 1;
        n.iScrollWidth = n.iScrollHeight = 17;
        // One less than SM_CYCAPTION, which also counts the line below the bar.
        n.iCaptionWidth = n.iCaptionHeight = 18;
        LogFontOf(n.lfCaptionFont, true);
        n.iSmCaptionWidth = n.iSmCaptionHeight = 14;
        LogFontOf(n.lfSmCaptionFont, true);
        n.iMenuWidth = n.iMenuHeight = 18;
        LogFontOf(n.lfMenuFont, false);
        LogFontOf(n.lfStatusFont, false);
        LogFontOf(n.lfMessageFont, false);
        memcpy(m, &n, cb);
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

// ---- rectangles ------------------------------------------------------------------

PDAPI BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom)
{
    if (!lprc)
        return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

PDAPI BOOL WINAPI SetRectEmpty(LPRECT lprc)
{
    return SetRect(lprc, 0, 0, 0, 0);
}

PDAPI BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT *lprcSrc)
{
    if (!lprcDst || !lprcSrc)
        return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

// Negative amounts shrink, which is how LayoutFrame peels off frames. Nothing is clamped: a
// rectangle 4 wide shrunk by 3 on each side ends with right 2 below left, and IsRectEmpty then
// counts it as empty.
PDAPI BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc)
        return FALSE;
    lprc->left -= dx;
    lprc->top -= dy;
    lprc->right += dx;
    lprc->bottom += dy;
    return TRUE;
}

// A null pointer counts as empty, and so does a rectangle whose sides have crossed, not just one
// of zero size.
PDAPI BOOL WINAPI IsRectEmpty(const RECT *lprc)
{
    return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top;
}

PDAPI BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT *a, const RECT *b)
{
    if (!lprcDst || !a || !b)
        return FALSE;
    // Worked out in a local, so the destination may be one of the sources. {0,0,10,10} and
    // {5,5,20,20} give {5,5,10,10}.
    RECT r = {a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
              a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
    // Rectangles that merely touch share no pixels: {0,0,10,10} and {10,0,20,10} give left 10 and
    // right 10, so the result is cleared and the answer is FALSE.
    if (IsRectEmpty(&r)) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    *lprcDst = r;
    return TRUE;
}

PDAPI BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT *a, const RECT *b)
{
    if (!lprcDst || !a || !b)
        return FALSE;
    // An empty rectangle adds nothing, wherever its coordinates lie; taking plain minimums and
    // maximums would stretch the result out to it. With both empty the destination is zeroed and
    // the answer is FALSE.
    if (IsRectEmpty(a)) {
        if (IsRectEmpty(b))
            return SetRectEmpty(lprcDst), FALSE;
        *lprcDst = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *lprcDst = *a;
        return TRUE;
    }
    *lprcDst = RECT{a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
                    a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom};
    return TRUE;
}

// Compares coordinates only, so two empty rectangles at different places are unequal. A null on
// either side gives FALSE, even if both are null.
PDAPI BOOL WINAPI EqualRect(const RECT *a, const RECT *b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// The left and top sides are inside, the right and bottom are not: {0,0,10,10} holds (9,9) but not
// (10,10). Neighbouring rectangles therefore never both claim a point.
PDAPI BOOL WINAPI PtInRect(const RECT *lprc, POINT pt)
{
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

// ---- edges and frame controls ------------------------------------------------------

PDAPI BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    if (!hdc || !qrc)
        return FALSE;
    // All work is done on a copy; the caller's rectangle changes only under BF_ADJUST.
    RECT r = *qrc;
    if (grfFlags & BF_DIAGONAL)
        return TRUE; // diagonal edges are not drawn here
    // Each pass draws one ring a pixel wide, the outer and then the inner. Shifting the inner bits
    // down by two makes 1 mean raised and 2 sunken in both passes. EDGE_RAISED (5) gives 1 and 1,
    // EDGE_ETCHED (6) gives 2 and then 1.
    for (int pass = 0; pass < 2; pass++) {
        UINT bits = pass == 0 ? (edge & BDR_OUTER) : ((edge & BDR_INNER) >> 2);
        // A missing ring takes no room: BDR_SUNKENOUTER alone shrinks the rectangle by one pixel,
        // EDGE_SUNKEN by two.
        if (!bits)
            continue;
        bool raised = (bits & 1) != 0;
        int tl, br;
        if (grfFlags & BF_MONO) {
            tl = br = pass == 0 ? COLOR_WINDOWFRAME : COLOR_WINDOW;
        } else if (grfFlags & BF_FLAT) {
            tl = br = pass == 0 ? COLOR_BTNSHADOW : COLOR_BTNFACE;
        } else if (pass == 0) {
            tl = raised ? COLOR_3DLIGHT : COLOR_BTNSHADOW;
            br = raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT;
        } else {
            tl = raised ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW;
            br = raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT;
        }
        int w = r.right - r.left, h = r.bottom - r.top;
        if (grfFlags & BF_TOP)
            Fill(hdc, r.left, r.top, w, 1, tl);
        if (grfFlags & BF_LEFT)
            Fill(hdc, r.left, r.top, 1, h, tl);
        // Bottom and right are drawn after top and left, so the bottom-left and top-right corner
        // pixels take the br colour.
        if (grfFlags & BF_BOTTOM)
            Fill(hdc, r.left, r.bottom - 1, w, 1, br);
        if (grfFlags & BF_RIGHT)
            Fill(hdc, r.right - 1, r.top, 1, h, br);
        // Only sides that were drawn move in, so the next ring, the middle and the adjusted
        // rectangle stay flush with the undrawn ones. With BF_RECT, EDGE_RAISED turns {0,0,10,10}
        // into {2,2,8,8}.
        if (grfFlags & BF_LEFT)
            r.left++;
        if (grfFlags & BF_TOP)
            r.top++;
        if (grfFlags & BF_RIGHT)
            r.right--;
        if (grfFlags & BF_BOTTOM)
            r.bottom--;
    }
    if (grfFlags & BF_MIDDLE)
        Fill(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top,
             (grfFlags & (BF_MONO | BF_FLAT)) ? COLOR_WINDOW : COLOR_BTNFACE);
    if (grfFlags & BF_ADJUST)
        *qrc = r;
    return TRUE;
}

PDAPI BOOL WINAPI InvertRect(HDC hDC, const RECT *lprc)
{
    if (!lprc)
        return FALSE;
    // DSTINVERT flips the pixels already there, so calling this twice with the same rectangle
    // restores them.
    return PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, DSTINVERT);
}

namespace {

// A filled triangle pointing in a direction (0 up, 1 down, 2 left, 3 right)
// centred in the rectangle.
void Arrow(HDC hdc, const RECT &r, int dir, int color)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    // A 17 by 17 scroll button has 13 by 13 left inside its edge: 13 / 4 + 1 = 4 rows, of 1, 3, 5
    // and 7 pixels.
    int size = (w < h ? w : h) / 4 + 1; // rows of the triangle
    int cx = r.left + w / 2, cy = r.top + h / 2;
    for (int i = 0; i < size; i++) {
        // Row i counts from the tip. Odd lengths keep the tip on the centre line, and each
        // direction steps away from its own tip.
        int len = 2 * i + 1;
        switch (dir) {
        case 0: Fill(hdc, cx - i, cy - size / 2 + i, len, 1, color); break;
        case 1: Fill(hdc, cx - i, cy + size / 2 - i, len, 1, color); break;
        case 2: Fill(hdc, cx - size / 2 + i, cy - i, 1, len, color); break;
        default: Fill(hdc, cx + size / 2 - i, cy - i, 1, len, color); break;
        }
    }
}

void CheckBox(HDC hdc, RECT r, UINT state)
{
    // The box is a square on the shorter side, at the left and centred vertically, so a wide
    // rectangle leaves room to its right.
    int s = r.right - r.left < r.bottom - r.top ? r.right - r.left : r.bottom - r.top;
    RECT box = {r.left, r.top + (r.bottom - r.top - s) / 2, r.left + s, r.top + (r.bottom - r.top - s) / 2 + s};
    if (state & DFCS_FLAT)
        DrawEdge(hdc, &box, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_ADJUST);
    else
        DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    Fill(hdc, box.left, box.top, box.right - box.left, box.bottom - box.top,
         (state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW);
    if (state & DFCS_CHECKED) {
        int color = (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
        // The tick: seven columns, three pixels tall each.
        int x0 = box.left + (box.right - box.left - 7) / 2, y0 = box.top + (box.bottom - box.top - 7) / 2;
        // The top of each column: the stroke goes down for three columns and then up for four. The
        // lowest starts at 4 and is 3 tall, so the tick fits 7 by 7. A 13-pixel box with a sunken
        // edge has 9 inside, leaving a pixel all round.
        static const int dy[7] = {2, 3, 4, 3, 2, 1, 0};
        for (int i = 0; i < 7; i++)
            Fill(hdc, x0 + i, y0 + dy[i], 1, 3, color);
    }
}

void RadioButton(HDC hdc, RECT r, UINT state)
{
    static const char *const kRadio[12] = {
        "    aaaa    ", "  aabbbbaa  ", " abwwwwwwlh ", " abwwwwwwlh ", "abwwwwwwwwlh", "abwwwwwwwwlh",
        "abwwwwwwwwlh", "abwwwwwwwwlh", " abwwwwwwlh ", " alwwwwwwlh ", "  hhllllhh  ", "    hhhh    ",
    };
    static const char *const kDot[4] = {" dd ", "dddd", "dddd", " dd "};
    // The picture is not scaled; it is always 12 by 12, placed at the left and centred vertically
    // like the check box.
    int s = 12;
    int x = r.left, y = r.top + (r.bottom - r.top - s) / 2;
    int face = (state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW;
    Ink inks[] = {{'a', COLOR_BTNSHADOW}, {'b', COLOR_3DDKSHADOW}, {'l', COLOR_3DLIGHT},
                  {'h', COLOR_BTNHIGHLIGHT}, {'w', face}};
    Picture(hdc, x, y, kRadio, 12, inks, 5);
    if (state & DFCS_CHECKED) {
        Ink dot[] = {{'d', (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT}};
        // An offset of 4 centres the 4-pixel dot in the 12-pixel ring. It is drawn second, over
        // the face.
        Picture(hdc, x + 4, y + 4, kDot, 4, dot, 1);
    }
}

void CloseMark(HDC hdc, const RECT &r, int color)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    // Leaves 3 pixels on each side, but never fewer than 3 rows. LayoutFrame's 16 by 14 button has
    // 12 by 10 inside its edge, so the cross has 4 rows.
    int n = (w < h ? w : h) - 6;
    if (n < 3)
        n = 3;
    int x0 = r.left + (w - n) / 2, y0 = r.top + (h - n) / 2;
    for (int i = 0; i < n; i++) {
        // Two strokes cross, one running right and one left. Each is two pixels wide per row, so
        // the mark is n + 1 wide and n tall.
        Fill(hdc, x0 + i, y0 + i, 2, 1, color);
        Fill(hdc, x0 + n - 1 - i, y0 + i, 2, 1, color);
    }
}

} // namespace

PDAPI BOOL WINAPI DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState)
{
    if (!hdc || !lprc)
        return FALSE;
    RECT r = *lprc;
    // The low byte says which picture to draw; the state flags (inactive, pushed, checked, flat)
    // sit above it.
    UINT part = uState & 0xFF;
    switch (uType) {
    case DFC_BUTTON:
        if (part & DFCS_BUTTONPUSH) {
            DrawEdge(hdc, &r, (uState & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED,
                     BF_RECT | BF_MIDDLE | BF_ADJUST | ((uState & DFCS_FLAT) ? BF_FLAT : 0));
            // BF_ADJUST has already shrunk r to the inside of the edge, which is where the caller
            // puts the label.
            if (uState & DFCS_ADJUSTRECT)
                *lprc = r;
            return TRUE;
        }
        if (part & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
            RadioButton(hdc, r, uState);
            return TRUE;
        }
        // Reached by any button part that is neither push nor radio; the plain check box has the
        // value 0, so it cannot be tested as a bit.
        CheckBox(hdc, r, uState);
        return TRUE;
    case DFC_SCROLL: {
        DrawEdge(hdc, &r, (uState & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED,
                 BF_RECT | BF_MIDDLE | BF_ADJUST | ((uState & DFCS_FLAT) ? BF_FLAT : 0));
        int color = (uState & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
        // Scroll parts are numbers, not bits (right is 3, left 2, down 1), so they are compared
        // whole. Down is also the fallback, which serves the combo box's button.
        int dir = part == DFCS_SCROLLUP ? 0 : part == DFCS_SCROLLLEFT ? 2 : part == DFCS_SCROLLRIGHT ? 3 : 1;
        Arrow(hdc, r, dir, color);
        return TRUE;
    }
    case DFC_CAPTION: {
        DrawEdge(hdc, &r, (uState & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        int color = (uState & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
        if (part == DFCS_CAPTIONHELP) {
            static const char *const kQ[7] = {" qqq ", "q   q", "    q", "   q ", "  q  ", "     ", "  q  "};
            Ink ink[] = {{'q', color}};
            Picture(hdc, r.left + (r.right - r.left - 5) / 2, r.top + (r.bottom - r.top - 7) / 2, kQ, 7, ink, 1);
        } else {
            CloseMark(hdc, r, color);
        }
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

// ---- the frame ----------------------------------------------------------------------

namespace pdu {

// Splits a window of cx by cy, working inwards: frame, caption, client edges, scroll bars, client.
// Coordinates are relative to the window's top left corner. A part the style does not ask for
// stays all zero, and DrawFrame tests that with IsRectEmpty.
NcLayout LayoutFrame(DWORD style, DWORD exStyle, int cx, int cy)
{
    NcLayout l = {};
    RECT r = {0, 0, cx, cy};
    // One frame is chosen, the thickest kind first. DrawFrame makes the same tests in the same
    // order; if the two differ, the painted frame and the layout no longer meet.
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    InflateRect(&r, -frame, -frame);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be there; a plain test
    // would give a caption to a window with just a border.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        int ch = GetSystemMetrics(SM_CYCAPTION);
        l.caption = RECT{r.left, r.top, r.right, r.top + ch - 1};
        r.top += ch;
        int bw = GetSystemMetrics(SM_CXSIZE) - 2, bh = ch - 5;
        // Buttons are 16 by 14, two pixels in from the bar's top and right. For a 200-wide window
        // with a dialog frame the bar is {3,3,197,21} and the close button {179,5,195,19}.
        RECT b = {l.caption.right - 2 - bw, l.caption.top + 2, l.caption.right - 2, l.caption.top + 2 + bh};
        if (style & WS_SYSMENU) {
            l.close = b;
            // Moves the slot 18 left, a button and a gap of two. Without a system menu the help
            // button takes the rightmost slot instead.
            ShiftX(b, -(bw + 2));
        }
        if (exStyle & WS_EX_CONTEXTHELP)
            l.help = b;
    }
    // The two edges add up, 2 + 1 = 3 pixels when both styles are set.
    int edge = ((exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0) +
               ((exStyle & WS_EX_STATICEDGE) ? GetSystemMetrics(SM_CXBORDER) : 0);
    InflateRect(&r, -edge, -edge);
    if (style & WS_VSCROLL) {
        int w = GetSystemMetrics(SM_CXVSCROLL);
        l.vscroll = RECT{r.right - w, r.top, r.right, r.bottom};
        r.right -= w;
    }
    if (style & WS_HSCROLL) {
        // The right side has already given up the vertical bar's width, so the horizontal bar
        // stops where the vertical one begins.
        int h = GetSystemMetrics(SM_CYHSCROLL);
        l.hscroll = RECT{r.left, r.bottom - h, r.right, r.bottom};
        r.bottom -= h;
        // The vertical bar is shortened in turn, leaving a 17 by 17 corner that belongs to neither
        // bar; DrawFrame fills it.
        if (style & WS_VSCROLL)
            l.vscroll.bottom -= h;
    }
    l.client = r;
    return l;
}

// Paints everything around the client area. The device context must have its origin at the
// window's top left corner, not the client's, because the coordinates come from LayoutFrame. The
// window's screen position is used only to get its size.
void DrawFrame(HWND hwnd, HDC hdc, bool active)
{
    DWORD style = (DWORD)GetWindowLongW(hwnd, GWL_STYLE), ex = (DWORD)GetWindowLongW(hwnd, GWL_EXSTYLE);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int cx = wr.right - wr.left, cy = wr.bottom - wr.top;
    RECT r = {0, 0, cx, cy};
    if (style & WS_THICKFRAME) {
        DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // The raised edge has used 2 of the 4 frame pixels, so two rings of button face fill the
        // rest.
        for (int i = 0; i < GetSystemMetrics(SM_CXFRAME) - 2; i++) {
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&r, -1, -1);
        }
    } else if ((ex & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME)) {
        DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        InflateRect(&r, -1, -1);
    } else if (style & WS_BORDER) {
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    NcLayout l = LayoutFrame(style, ex, cx, cy);
    if (!IsRectEmpty(&l.caption)) {
        FillRect(hdc, &l.caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        // Paints the row that LayoutFrame leaves between the bar and whatever lies below it.
        Fill(hdc, l.caption.left, l.caption.bottom, l.caption.right - l.caption.left, 1, COLOR_BTNFACE);
        WCHAR title[256];
        // Titles longer than 255 characters are cut, as the buffer also holds the terminator.
        int n = GetWindowTextW(hwnd, title, 256);
        if (n > 0) {
            LOGFONTW lf;
            LogFontOf(lf, true);
            HFONT f = CreateFontIndirectW(&lf);
            HGDIOBJ old = SelectObject(hdc, f);
            SetBkMode(hdc, TRANSPARENT);
            SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            RECT tr = l.caption;
            tr.left += 4;
            // The help button lies left of the close button when both are present, so it is tested
            // first; the title stops two pixels short of the leftmost button.
            if (!IsRectEmpty(&l.help))
                tr.right = l.help.left - 2;
            else if (!IsRectEmpty(&l.close))
                tr.right = l.close.left - 2;
            DrawTextW(hdc, title, n, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
            // The font has to be out of the device context before it is deleted.
            SelectObject(hdc, old);
            DeleteObject(f);
        }
        if (!IsRectEmpty(&l.close)) {
            RECT b = l.close;
            DrawFrameControl(hdc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        }
        if (!IsRectEmpty(&l.help)) {
            RECT b = l.help;
            DrawFrameControl(hdc, &b, DFC_CAPTION, DFCS_CAPTIONHELP);
        }
    }
    // The edges around the client area (inside the caption).
    RECT inner = l.client;
    // The scroll bars lie outside the client area but inside the edges, so they are added back to
    // find the rectangle the edges surround.
    if (!IsRectEmpty(&l.vscroll))
        inner.right = l.vscroll.right;
    if (!IsRectEmpty(&l.hscroll))
        inner.bottom = l.hscroll.bottom;
    if (ex & WS_EX_STATICEDGE) {
        RECT e = inner;
        InflateRect(&e, 1, 1);
        // With both styles the static edge goes outside the client edge: 1 + 2 = 3 pixels out,
        // matching the sum LayoutFrame took off.
        if (ex & WS_EX_CLIENTEDGE)
            InflateRect(&e, 2, 2);
        DrawEdge(hdc, &e, BDR_SUNKENOUTER, BF_RECT);
    }
    if (ex & WS_EX_CLIENTEDGE) {
        RECT e = inner;
        InflateRect(&e, 2, 2);
        DrawEdge(hdc, &e, EDGE_SUNKEN, BF_RECT);
    }
    PdNcPaintScrollBars(hwnd, hdc);
    // With both bars present, the square between their ends is in neither rectangle, so it is
    // filled here.
    if (!IsRectEmpty(&l.vscroll) && !IsRectEmpty(&l.hscroll))
        Fill(hdc, l.vscroll.left, l.hscroll.top, l.vscroll.right - l.vscroll.left, l.hscroll.bottom - l.hscroll.top,
             COLOR_BTNFACE);
}

} // namespace pdu
