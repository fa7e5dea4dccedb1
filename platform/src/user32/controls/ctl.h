// What the standard controls share: the record every control keeps, the
// way they reach their parent and the window manager, and the classic
// drawing pieces (3-D edges, glyphs, mnemonic text).
#pragma once
#include <windows.h>
#include "../sysclass.h"

#include <string>
#include <vector>

// A key-flag name the window manager's header does not give.
#ifndef KF_ALTDOWN
#define KF_ALTDOWN 0x2000
#endif

namespace pdctl {

// The record every control window keeps, found by its handle.
struct Ctl {
    enum Kind { KButton, KEdit, KStatic, KList, KCombo, KScroll };
    Kind kind = KButton;
    HWND hwnd = NULL;
    DWORD style = 0, exStyle = 0;
    int cx = 0, cy = 0; // the window's size
    HFONT font = NULL;
    bool focused = false;
    std::u16string text;
    HINSTANCE module = NULL; // the module the control was created for
    virtual ~Ctl() {}
};

// Extra bytes every control class declares (room for a pointer, as the
// system's classes have).
const int kExtra = sizeof(void *);

// Keeps the record of a new window (WM_NCCREATE) and fills its common
// fields from the creation record; the record is freed at WM_NCDESTROY by
// Common().
void Attach(HWND h, Ctl *c, const CREATESTRUCTW *cs, Ctl::Kind kind);
Ctl *Find(HWND h);
template <class T> T *Get(HWND h)
{
    return static_cast<T *>(Find(h));
}
// The siblings of a radio button's group in order: from the nearest
// WS_GROUP sibling at or before h up to the next WS_GROUP one.
std::vector<HWND> GroupOf(HWND parent, HWND h);
bool IsButton(HWND h);
// Drops the scroll-bar state of a window going away.
void ForgetBars(HWND h);
// Handles what every control answers alike (text, font, size, enable,
// destruction) after the control's own procedure; true when handled.
bool Common(Ctl *c, UINT msg, WPARAM wp, LPARAM lp, LRESULT *result);
// The end of every control's procedure: WM_ERASEBKGND answered (paint
// fills the background), WM_PAINT and WM_PRINTCLIENT drawn by paint, then
// Common, then DefWindowProcW.
LRESULT DefControlProc(HWND h, Ctl *c, UINT msg, WPARAM wp, LPARAM lp, void (*paint)(HWND, HDC));

// Style bits: a control's as its record keeps them, another window's as
// the window manager does.
DWORD Style(HWND h);
// Changes a control's style bits (its record's and the window's).
void Restyle(Ctl *c, DWORD style);
void ShowControl(HWND h, bool show);
bool Enabled(HWND h);
RECT Client(HWND h);
UINT Id(HWND h);
// WM_COMMAND to the parent: the control id in the low word, the code in
// the high word, the control in lParam.
void Notify(HWND h, UINT code);
// WM_CTLCOLOR* to the parent: the brush it answers, else the default of
// that kind (button face or window background).
HBRUSH CtlColor(HWND h, HDC dc, UINT msg);

// Focus (unless the window has it already), capture and repainting.
void Focus(HWND h);
void Capture(HWND h);
void ReleaseCap(HWND h);
void Invalidate(HWND h);
// Screen position of a point of a window's client area.
POINT ToScreen(HWND h, POINT p);
// Places, shows and hides a pop-up window (the drop list of a combo box).
void PlacePopup(HWND h, int x, int y, int cx, int cy, bool show);
// Sizes a window (keeping its place) or places a child.
void Resize(HWND h, int cx, int cy);
void ResizeBy(HWND h, int dcx, int dcy);
void Place(HWND h, int x, int y, int cx, int cy);
// Paints a control: WM_PAINT (wParam an HDC, or BeginPaint) and
// WM_PRINTCLIENT call paint with the DC.
LRESULT PaintMessage(HWND h, WPARAM wp, void (*paint)(HWND, HDC));
// A DC on the screen for measuring text in a font (released by the
// caller with ReleaseMeasureDC).
HDC MeasureDC(HFONT font);
void ReleaseMeasureDC(HDC dc);
int FontHeight(HFONT font);
HFONT DefaultFont();

// ---- drawing -------------------------------------------------------------
COLORREF Sys(int index);
void Fill(HDC dc, const RECT &r, COLORREF c);
void HLine(HDC dc, int x0, int x1, int y, COLORREF c);
void VLine(HDC dc, int x, int y0, int y1, COLORREF c);
// The two-pixel edges: a raised button face, a pressed one, a sunken field.
void EdgeRaised(HDC dc, const RECT &r);
void EdgePressed(HDC dc, const RECT &r);
void EdgeSunken(HDC dc, const RECT &r);
// A one-pixel etched line pair (group boxes, etched statics).
void Etched(HDC dc, const RECT &r, bool horz, bool vert);
void FocusRect(HDC dc, const RECT &r);
// Check and radio glyphs (13 x 13) at x, y.
void CheckGlyph(HDC dc, int x, int y, int state, bool enabled, bool pushed);
void RadioGlyph(HDC dc, int x, int y, bool checked, bool enabled, bool pushed);
// The drop arrow of a combo box or a scroll-bar arrow, in a button face.
enum Arrow { ArrowUp, ArrowDown, ArrowLeft, ArrowRight };
void ArrowGlyph(HDC dc, const RECT &r, Arrow a, bool enabled);
// Text with '&' mnemonics (unless noPrefix), aligned by DT_* format, in the
// DC's font; disabled text is embossed grey.  Answers the text's bounds.
RECT DrawLabel(HDC dc, const std::u16string &text, RECT r, UINT format, bool noPrefix, bool enabled);

} // namespace pdctl
