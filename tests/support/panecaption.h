// The paper view's top caption for the sample's paper, "Letter (8.5 x 11
// in)", as the pane lays it out: in the GUI font, bold, 9 points at the
// pane's resolution, from 4 pixels in from the pane's left edge, in a room
// that ends 6 pixels short of its right one; a caption as wide as that
// room or wider is shortened to "Letter (8.5 x ...".  A custom size that
// does not fit with its name ("Custom Size (210x297.5mm)") is shown by its
// size alone, which must fit.  Plain Win32 calls, so that the platform's
// tests and the wine runs measure it alike.
#pragma once
#include <windows.h>

namespace panecaption {

// (UTF-16, as a WCHAR string on the platform and on Windows alike)
const char16_t kSampleCaption[] = u"Letter (8.5 x 11 in)";

// Custom sizes as their captions show them alone: 210 x 297.5 mm, and
// 8.5 x 14 inches.
const char16_t *const kCustomSizeCaptions[] = {u"210x297.5mm", u"8.5x14\""};

// A caption's width in pixels, measured with the system's own font.
inline int Width(HWND pane, const char16_t *text = kSampleCaption)
{
    HDC dc = GetDC(pane);
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfHeight = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfWidth = 0;
    lf.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE sz = {};
    int n = 0;
    while (text[n])
        n++;
    GetTextExtentPoint32W(dc, (LPCWSTR)text, n, &sz);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(pane, dc);
    return (int)sz.cx;
}

// The room the pane leaves the caption: the caption shows whole when it is
// narrower than this.
inline int Room(HWND pane)
{
    RECT rc = {};
    GetClientRect(pane, &rc);
    return rc.right - 4 - 6;
}

}  // namespace panecaption
