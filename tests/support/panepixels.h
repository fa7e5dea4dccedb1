// The preview pane of a document page as the page draws it (its own
// WM_DRAWITEM into a bitmap), read back pixel by pixel: the picture, the
// parts of it made of joined pixels of a kind, and the sheet in it.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "drawnpixels.h"
#include "pdplat/testapi_gdi.h"
#include "res/pdresid.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace panepixels {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[(size_t)y * w + x] & 0xFFFFFF; }
    int R(int x, int y) const { return (int)(At(x, y) >> 16 & 0xFF); }
    int G(int x, int y) const { return (int)(At(x, y) >> 8 & 0xFF); }
    int B(int x, int y) const { return (int)(At(x, y) & 0xFF); }
    // The brightness a person sees, 0 (black) to 255 (white).
    int Luma(int x, int y) const { return (R(x, y) * 30 + G(x, y) * 59 + B(x, y) * 11) / 100; }
};

// A control of the page that its owner draws (the pane, the quality
// picture, the settings icon panel), as the owner draws it, on black or
// on white.
inline Picture DrawOwned(HWND page, int id, bool white = false)
{
    Picture p;
    HWND control = GetDlgItem(page, id);
    RECT rc = {};
    GetClientRect(control, &rc);
    p.w = rc.right;
    p.h = rc.bottom;
    p.px = drawnpixels::Pixels(
        p.w, p.h,
        [&](HDC mem) {
            DRAWITEMSTRUCT dis = {};
            dis.CtlType = ODT_STATIC;
            dis.CtlID = (UINT)id;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.hwndItem = control;
            dis.hDC = mem;
            dis.rcItem = rc;
            SendMessageW(page, WM_DRAWITEM, (WPARAM)id, (LPARAM)&dis);
        },
        white);
    return p;
}

// The pane of the page as its owner draws it.
inline Picture DrawPane(HWND page)
{
    return DrawOwned(page, IDC_PREVIEW);
}

// The cells of the page's settings icon panel as the panel registered them
// while it drew (each drawn cell's tip covers the cell), in the panel's own
// coordinates, each with the text of its tip.
struct PanelCell {
    RECT rect;
    std::u16string tip;
};

inline std::vector<PanelCell> PanelCells(HWND page)
{
    HWND panel = GetDlgItem(page, IDC_SETTING_ICON_PANEL);
    RECT place = {};
    GetWindowRect(panel, &place);
    MapWindowPoints(nullptr, page, (POINT *)&place, 2);
    std::vector<PanelCell> cells;
    for (HWND tip = FindWindowW((LPCWSTR)u"tooltips_class32", nullptr); tip;
         tip = FindWindowExW(nullptr, tip, (LPCWSTR)u"tooltips_class32", nullptr)) {
        const int n = (int)SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            TTTOOLINFOW ti = {};
            ti.cbSize = sizeof ti;
            RECT both;
            if (!SendMessageW(tip, TTM_ENUMTOOLSW, i, (LPARAM)&ti) || ti.hwnd != page || (ti.uFlags & TTF_IDISHWND) ||
                !IntersectRect(&both, &ti.rect, &place))
                continue;
            std::vector<WCHAR> text(4200, 0);
            ti.lpszText = text.data();
            SendMessageW(tip, TTM_GETTEXTW, text.size(), (LPARAM)&ti);
            const RECT &r = ti.rect;
            cells.push_back({{r.left - place.left, r.top - place.top, r.right - place.left, r.bottom - place.top},
                             std::u16string((const char16_t *)text.data())});
        }
    }
    return cells;
}

// Writes the picture as a PNG file; whether it was written.
inline bool WritePng(const Picture &p, const std::string &path)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = p.w;
    bi.bmiHeader.biHeight = -p.h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bmp = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!bmp || !bits || p.px.size() != (size_t)p.w * p.h)
        return bmp && DeleteObject(bmp) && false;
    memcpy(bits, p.px.data(), p.px.size() * sizeof(uint32_t));
    const bool ok = PdGdiWritePng(bmp, path.c_str()) != FALSE;
    DeleteObject(bmp);
    return ok;
}

// A part of a picture: the box round it and its pixel count.
struct Part {
    RECT box;
    size_t area;
};

// The parts made of the pixels `in` takes, each a set of such pixels that
// touch: side by side, or also corner to corner with `corners`.
inline std::vector<Part> Parts(int w, int h, const std::function<bool(int, int)> &in, bool corners = false)
{
    std::vector<Part> out;
    std::vector<char> seen((size_t)w * h, 0);
    for (int sy = 0; sy < h; sy++)
        for (int sx = 0; sx < w; sx++) {
            if (seen[(size_t)sy * w + sx] || !in(sx, sy))
                continue;
            RECT r = {sx, sy, sx + 1, sy + 1};
            size_t area = 0;
            std::vector<std::pair<int, int>> todo = {{sx, sy}};
            seen[(size_t)sy * w + sx] = 1;
            while (!todo.empty()) {
                auto [x, y] = todo.back();
                todo.pop_back();
                ++area;
                r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        if ((dx == 0) == (dy == 0) && !(corners && dx && dy))
                            continue;
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                            continue;
                        char &s = seen[(size_t)ny * w + nx];
                        if (!s && in(nx, ny)) {
                            s = 1;
                            todo.push_back({nx, ny});
                        }
                    }
            }
            out.push_back({r, area});
        }
    return out;
}

// The patches of one colour (pixels joined side by side).
inline std::vector<Part> Patches(const Picture &p, uint32_t colour)
{
    return Parts(p.w, p.h, [&](int x, int y) { return p.At(x, y) == colour; });
}

// The sheet: the box round the white patches larger than a letter of the
// captions (the sheet's own lines cut it into several).
inline RECT SheetBox(const Picture &p)
{
    RECT box = {0, 0, 0, 0};
    for (const Part &part : Patches(p, 0xFFFFFF)) {
        if (part.area < 60)
            continue;
        if (IsRectEmpty(&box))
            box = part.box;
        else
            UnionRect(&box, &box, &part.box);
    }
    return box;
}

}  // namespace panepixels
