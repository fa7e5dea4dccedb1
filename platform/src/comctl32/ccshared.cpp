// Helpers every common control uses.
#include "ccinternal.h"

namespace cc {

// Gives the control windows their common plumbing: reports to the parent, a record that tracks
// size, font and style, text measuring, and thin wrappers over drawing and window calls. A control
// calls Base::Create once while its window is being created, then offers its messages to
// Base::Common, which keeps the fields that painting reads up to date. Text measuring and drawing
// take a NULL font to mean the default GUI font, and DrawText1 puts back what it changes in the
// caller's DC.
HWND ParentOf(HWND h)
{
    return GetParent(h);
}

UINT_PTR IdOf(HWND h)
{
    return (UINT_PTR)GetWindowLongPtrW(h, GWLP_ID);
}

// A caller with nothing to add may pass a null hdr; the local header then only has to live through
// the synchronous send. With no parent the answer is 0, the same as a parent that raises no
// objection.
LRESULT Notify(HWND from, UINT code, NMHDR *hdr, HWND to)
{
    NMHDR local;
    if (!hdr)
        hdr = &local;
    hdr->hwndFrom = from;
    hdr->idFrom = IdOf(from);
    hdr->code = code;
    if (!to)
        to = ParentOf(from);
    if (!to)
        return 0;
    return SendMessageW(to, WM_NOTIFY, (WPARAM)hdr->idFrom, (LPARAM)hdr);
}

void Base::Create(HWND h, const CREATESTRUCTW *cs)
{
    hwnd = h;
    style = (DWORD)cs->style;
    // A negative size counts as 0. CW_USEDEFAULT is negative too, so such a window starts at 0
    // until WM_SIZE brings the real size.
    cx = cs->cx > 0 ? cs->cx : 0;
    cy = cs->cy > 0 ? cs->cy : 0;
}

// On true the caller must return *result at once, so these messages do not go on to its own switch
// or to the default procedure.
bool Base::Common(UINT msg, WPARAM wp, LPARAM lp, LRESULT *result)
{
    switch (msg) {
    case WM_SIZE:
        cx = LOWORD(lp);
        cy = HIWORD(lp);
        *result = 0;
        return true;
    case WM_SETFONT:
        font = (HFONT)wp;
        if (LOWORD(lp))
            Invalidate(hwnd);
        *result = 0;
        return true;
    // Answers the font as it was set, so NULL while the default is in use; Font() is the one that
    // resolves the default.
    case WM_GETFONT:
        *result = (LRESULT)font;
        return true;
    case WM_SETREDRAW:
        redraw = wp != 0;
        *result = 0;
        return true;
    case WM_STYLECHANGED:
        // The second DWORD of the STYLESTRUCT is the new style. Changes of the extended style
        // arrive with another index and leave the field alone.
        if (wp == (WPARAM)-16 && lp) // GWL_STYLE
            style = (DWORD)((const DWORD *)lp)[1];
        *result = 0;
        return true;
    }
    return false;
}

HFONT Base::Font() const
{
    return font ? font : (HFONT)GetStockObject(DEFAULT_GUI_FONT);
}

// The height comes from the font and not from the string, so an empty string measures 0 wide and
// one full line high, which TextHeight relies on. Without a DC both values are 0.
SIZE TextSize(HFONT font, const std::u16string &s)
{
    SIZE sz = {0, 0};
    HDC dc = CreateCompatibleDC(NULL);
    if (!dc)
        return sz;
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
    if (!s.empty())
        GetTextExtentPoint32W(dc, (LPCWSTR)s.c_str(), (int)s.size(), &sz);
    TEXTMETRICW tm;
    if (GetTextMetricsW(dc, &tm))
        sz.cy = tm.tmHeight;
    SelectObject(dc, old);
    DeleteDC(dc);
    return sz;
}

int TextHeight(HFONT font)
{
    return TextSize(font, std::u16string()).cy;
}

// With cch 4, "Width" gives n = 3 and out holds "Wid" and the terminator. A null buffer or a cch
// of 0 or less writes nothing.
int CopyOut(const std::u16string &s, LPWSTR out, int cch)
{
    if (!out || cch <= 0)
        return 0;
    int n = (int)s.size() < cch - 1 ? (int)s.size() : cch - 1;
    for (int i = 0; i < n; i++)
        out[i] = (WCHAR)s[i];
    out[n] = 0;
    return n;
}

void FillSolid(HDC dc, const RECT &r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

static void HLine(HDC dc, int x0, int x1, int y, COLORREF c)
{
    // The right and bottom of a RECT are exclusive, so y + 1 makes the line one pixel thick.
    RECT r = {x0, y, x1, y + 1};
    FillSolid(dc, r, c);
}

static void VLine(HDC dc, int x, int y0, int y1, COLORREF c)
{
    RECT r = {x, y0, x + 1, y1};
    FillSolid(dc, r, c);
}

COLORREF SysColour(int index)
{
    COLORREF c = GetSysColor(index);
    // 0 is both plain black and what GetSysColor answers for an unknown index, so a listed colour
    // that is truly black is replaced as well.
    if (c)
        return c;
    // Colours the scheme may lack: the classic light ones.
    switch (index) {
    case kColourBtnHighlight:
        return RGB(255, 255, 255);
    case kColourDarkShadow:
        return RGB(105, 105, 105);
    case kColourLight:
        return RGB(227, 227, 227);
    case kColourInfoBk:
        return RGB(255, 255, 225);
    }
    return c;
}

void Edge3D(HDC dc, const RECT &r, bool raised)
{
    COLORREF hi = SysColour(kColourBtnHighlight), light = SysColour(kColourLight);
    COLORREF shadow = SysColour(COLOR_BTNSHADOW), dark = SysColour(kColourDarkShadow);
    if (!raised) {
        // Swapping the outer pair and the inner pair turns the light around, so the same eight
        // lines below draw a sunken edge.
        std::swap(hi, dark);
        std::swap(light, shadow);
    }
    if (r.right - r.left < 2 || r.bottom - r.top < 2)
        return;
    // The light lines stop one pixel short, leaving the shared corners to the dark ones. For a 10
    // x 10 rectangle at 0,0 the top line covers x 0 to 8 and the right line is x 9 over the full
    // height.
    HLine(dc, r.left, r.right - 1, r.top, hi);
    VLine(dc, r.left, r.top, r.bottom - 1, hi);
    HLine(dc, r.left, r.right, r.bottom - 1, dark);
    VLine(dc, r.right - 1, r.top, r.bottom, dark);
    HLine(dc, r.left + 1, r.right - 2, r.top + 1, light);
    VLine(dc, r.left + 1, r.top + 1, r.bottom - 2, light);
    HLine(dc, r.left + 1, r.right - 1, r.bottom - 2, shadow);
    VLine(dc, r.right - 2, r.top + 1, r.bottom - 1, shadow);
}

void DrawText1(HDC dc, HFONT font, const std::u16string &s, RECT r, UINT format, COLORREF colour)
{
    if (s.empty())
        return;
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, colour);
    DrawTextW(dc, (LPCWSTR)s.c_str(), (int)s.size(), &r, format);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, mode);
    SelectObject(dc, old);
}

HBITMAP Dib(int w, int h)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes row 0 the top row.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    return CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
}

// The window manager's services the controls use.

void Invalidate(HWND h)
{
    InvalidateRect(h, NULL, TRUE);
}

void StartTimer(HWND h, UINT_PTR id, UINT ms)
{
    SetTimer(h, id, ms, NULL);
}

void StopTimer(HWND h, UINT_PTR id)
{
    KillTimer(h, id);
}

void TakeFocus(HWND h)
{
    if (GetFocus() != h)
        SetFocus(h);
}

void Capture(HWND h, bool on)
{
    // Capture is released only if h holds it, so a late call cannot take it away from another
    // window.
    if (on)
        SetCapture(h);
    else if (GetCapture() == h)
        ReleaseCapture();
}

bool RectInParent(HWND h, RECT *r)
{
    if (!GetWindowRect(h, r))
        return false;
    HWND parent = GetParent(h);
    // The two corners are mapped as two points. Without a parent the rectangle stays in screen
    // coordinates.
    if (parent)
        MapWindowPoints(NULL, parent, (POINT *)r, 2);
    return true;
}

void Place(HWND h, int x, int y, int cx, int cy)
{
    SetWindowPos(h, NULL, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowPopup(HWND h, bool show)
{
    // Shown above other windows but not activated, so the focus stays where it was.
    if (show)
        SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else
        ShowWindow(h, SW_HIDE);
}

HWND PreviousSibling(HWND h)
{
    return GetWindow(h, GW_HWNDPREV);
}

std::u16string TextOf(HWND h)
{
    WCHAR buf[256];
    buf[0] = 0;
    LRESULT n = SendMessageW(h, WM_GETTEXT, 256, (LPARAM)buf);
    // The buffer takes 255 characters and a terminator; an answer outside that range is treated as
    // empty text.
    if (n < 0 || n > 255)
        n = 0;
    return std::u16string((const char16_t *)buf, (size_t)n);
}

void SetTextOf(HWND h, const std::u16string &s)
{
    SendMessageW(h, WM_SETTEXT, 0, (LPARAM)s.c_str());
}

UINT DoubleClickTime()
{
    return 500;
}

} // namespace cc
