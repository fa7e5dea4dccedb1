// The selected rows of a window's lists as the screen shows them under
// wine: each list box's and list view's selected row is read from the
// screen (the window is on top of a virtual screen of its own), its
// background the colour most of the row has, its text the system text
// colour (highlight text, grey text, window or button text) most of the
// rest has; the text must stand out from the background by the least
// contrast (tests/support/contrast.h), measured against wine's own
// selection colours.  A row without text in one of those
// colours (a picture only) is not measured.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "contrast.h"
#include "selectedrows.h"

namespace rowcontrast {

// The screen's pixels of a rectangle in screen coordinates, 0x00RRGGBB
// row by row from the top.
inline std::vector<uint32_t> ScreenPixels(const RECT &r)
{
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    std::vector<uint32_t> out;
    if (cx <= 0 || cy <= 0)
        return out;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = -cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp && bits) {
        HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(mem, 0, 0, cx, cy, screen, r.left, r.top, SRCCOPY);
        GdiFlush();
        const uint32_t *p = static_cast<const uint32_t *>(bits);
        out.assign(p, p + (size_t)cx * cy);
        for (uint32_t &v : out)
            v &= 0xFFFFFF;
        SelectObject(mem, old);
    }
    if (bmp)
        DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return out;
}

inline uint32_t Rgb(COLORREF c)
{
    return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
}

// Every selected row of every shown list of the window (and of the
// panels it holds) reads; one line for each that does not.  *measured
// counts the rows read.
inline void Check(HWND dlg, const std::string &where, std::vector<std::string> &faults, int *measured)
{
    const uint32_t textColours[] = {Rgb(GetSysColor(COLOR_HIGHLIGHTTEXT)), Rgb(GetSysColor(COLOR_GRAYTEXT)),
                                    Rgb(GetSysColor(COLOR_WINDOWTEXT)), Rgb(GetSysColor(COLOR_BTNTEXT))};
    const double least =
        contrast::LeastRowContrast(Rgb(GetSysColor(COLOR_HIGHLIGHTTEXT)), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c))
            continue;
        wchar_t cls[64] = {};
        GetClassNameW(c, cls, 64);
        const std::wstring kind = cls;
        if (kind == L"#32770") {
            Check(c, where, faults, measured);
            continue;
        }
        const bool listView = _wcsicmp(cls, L"SysListView32") == 0;
        if (!listView && _wcsicmp(cls, L"ListBox") != 0)
            continue;
        RECT client = {};
        GetClientRect(c, &client);
        for (auto &[item, r] : selectedrows::Of(c, listView)) {
            RECT row = r;
            InflateRect(&row, -1, -1);  // inside a focus rectangle
            IntersectRect(&row, &row, &client);
            if (IsRectEmpty(&row))
                continue;
            MapWindowPoints(c, nullptr, reinterpret_cast<POINT *>(&row), 2);
            const std::vector<uint32_t> px = ScreenPixels(row);
            std::map<uint32_t, int> n;
            for (uint32_t v : px)
                ++n[v];
            uint32_t back = 0, text = 0;
            int most = 0, inked = 0;
            for (const auto &[colour, k] : n)
                if (k > most)
                    most = k, back = colour;
            for (uint32_t t : textColours)
                if (t != back && n.count(t) && n[t] > inked)
                    inked = n[t], text = t;
            if (inked < 3)
                continue;
            ++*measured;
            if (!contrast::Reads(contrast::Contrast(text, back), least))
                faults.push_back(where + ": control " + std::to_string(GetDlgCtrlID(c)) + " row " +
                                 std::to_string(item) + ": selected row " + contrast::Reading(text, back) +
                                 (IsWindowEnabled(c) ? "" : " (the list disabled)"));
        }
    }
}

}  // namespace rowcontrast
