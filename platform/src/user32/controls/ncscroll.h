// The scroll bars of a window with WS_HSCROLL / WS_VSCROLL, drawn and
// driven by the controls' scroll-bar code for the window manager, which
// owns the non-client area.
#pragma once
#include <windows.h>

// Draws the window's visible scroll bars on a DC of the whole window (its
// origin the window's top-left corner).
void PdNcPaintScrollBars(HWND hwnd, HDC hdc);
// A mouse message on the non-client area or, while a bar tracks the
// mouse, anywhere (WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, WM_MOUSEMOVE,
// WM_NCMOUSEMOVE, WM_LBUTTONUP, WM_NCLBUTTONUP) with the point in screen
// coordinates.  The window hears WM_HSCROLL / WM_VSCROLL (lParam NULL);
// answers 1 when a bar took the message, 0 when the point is on neither
// bar and no bar is tracking.
LRESULT PdNcScrollBarMouse(HWND hwnd, UINT msg, POINT screenPt);
