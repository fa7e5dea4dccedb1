// What the common controls share: their per-window record, notifications to
// the parent, the window's size and font, text measuring and the window
// manager's services they use.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

namespace cc {

// A control's record lives behind the first pointer of its extra bytes.
template <class T> T *Get(HWND h)
{
    return reinterpret_cast<T *>(GetWindowLongPtrW(h, 0));
}
inline void Set(HWND h, void *p)
{
    SetWindowLongPtrW(h, 0, (LONG_PTR)p);
}

// Signed coordinates of a mouse message.
inline int XOf(LPARAM lp) { return (int)(short)LOWORD(lp); }
inline int YOf(LPARAM lp) { return (int)(short)HIWORD(lp); }
inline LPARAM PointParam(int x, int y) { return (LPARAM)(DWORD)MAKELONG(x, y); }

// Fills the header and sends WM_NOTIFY to `to` (the parent when NULL);
// answers what the parent answered.
LRESULT Notify(HWND from, UINT code, NMHDR *hdr, HWND to = NULL);
// The parent (or owner) the control reports to.
HWND ParentOf(HWND h);
UINT_PTR IdOf(HWND h);

// The common part of every control's record: its size, style and font.
struct Base {
    HWND hwnd = NULL;
    DWORD style = 0;
    int cx = 0, cy = 0;
    HFONT font = NULL; // NULL: the default GUI font
    bool redraw = true;

    void Create(HWND h, const CREATESTRUCTW *cs);
    // WM_SIZE, WM_SETFONT, WM_GETFONT, WM_SETREDRAW, WM_STYLECHANGED;
    // true when handled.
    bool Common(UINT msg, WPARAM wp, LPARAM lp, LRESULT *result);
    HFONT Font() const;
};

// Text extents in a font, measured on a memory DC.
SIZE TextSize(HFONT font, const std::u16string &s);
int TextHeight(HFONT font);

inline std::u16string Str(LPCWSTR s)
{
    return s ? std::u16string((const char16_t *)s) : std::u16string();
}
// Copies at most cch - 1 characters and a terminator; answers the count.
int CopyOut(const std::u16string &s, LPWSTR out, int cch);

// System colours, with the classic values of those the scheme lacks.
const int kColourBtnHighlight = 20, kColourDarkShadow = 21, kColourLight = 22, kColourInfoText = 23,
          kColourInfoBk = 24;
COLORREF SysColour(int index);

// Draws with the system's colours.
void FillSolid(HDC dc, const RECT &r, COLORREF c);
// A raised (or sunken) two-line 3-D edge inside r.
void Edge3D(HDC dc, const RECT &r, bool raised);
void DrawText1(HDC dc, HFONT font, const std::u16string &s, RECT r, UINT format, COLORREF colour);

// A top-down 32-bit DIB section.
HBITMAP Dib(int w, int h);

// The window core's services, in one place: repainting, timers, focus,
// capture, geometry and texts of other windows.
void Invalidate(HWND h);
void StartTimer(HWND h, UINT_PTR id, UINT ms);
void StopTimer(HWND h, UINT_PTR id);
void TakeFocus(HWND h);
void Capture(HWND h, bool on);
// A window's rectangle in its parent's client coordinates; false when it
// is not a window.
bool RectInParent(HWND h, RECT *r);
void Place(HWND h, int x, int y, int cx, int cy);
void ShowPopup(HWND h, bool show);
HWND PreviousSibling(HWND h);
std::u16string TextOf(HWND h);
void SetTextOf(HWND h, const std::u16string &s);
UINT DoubleClickTime();

// WM_PAINT (through the window core's paint DC, or the DC in wParam) and
// WM_PRINTCLIENT: calls paint(dc).
template <class F> LRESULT OnPaint(HWND h, UINT msg, WPARAM wp, F paint)
{
    if (msg == WM_PRINTCLIENT || wp) {
        paint((HDC)wp);
        return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (dc)
        paint(dc);
    EndPaint(h, &ps);
    return 0;
}

} // namespace cc
