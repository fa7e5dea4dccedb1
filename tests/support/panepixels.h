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
#include <cmath>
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


// The page numbers a person makes out on the sheet: each the dark strokes
// of a number (a digit or two, drawn smaller with the sheet) inside a
// label's frame: the smallest box round the strokes, a few pixels larger
// at most, whose four sides are ink all along and whose inside is a fifth
// white at least.  Strokes that run on into a mark drawn over the label (a
// turn arc) are longer than a number's and are not read as one; the
// captions' outlined text round the sheet is left out.
inline std::vector<RECT> PageNumbers(const Picture &p)
{
    const RECT sheet = SheetBox(p);
    auto dark = [&](int x, int y) { return p.Luma(x, y) < 70; };
    auto ink = [&](int x, int y) { return x >= 0 && y >= 0 && x < p.w && y < p.h && p.Luma(x, y) < 240; };
    auto framed = [&](const RECT &r) {
        for (int x = r.left; x < r.right; x++)
            if (!ink(x, r.top) || !ink(x, r.bottom - 1))
                return false;
        for (int y = r.top; y < r.bottom; y++)
            if (!ink(r.left, y) || !ink(r.right - 1, y))
                return false;
        int light = 0;
        for (int y = r.top + 1; y < r.bottom - 1; y++)
            for (int x = r.left + 1; x < r.right - 1; x++)
                light += p.Luma(x, y) > 200;
        return light * 5 >= (r.right - r.left - 2) * (r.bottom - r.top - 2);
    };
    std::vector<RECT> out;
    for (const Part &strokes : Parts(p.w, p.h, dark, true)) {
        const RECT &g = strokes.box;
        if (g.right - g.left > 20 || g.bottom - g.top > 16 || g.bottom - g.top < 4)
            continue;
        RECT best = {0, 0, 0, 0};
        long bestArea = 0;
        for (int l = g.left - 4; l <= g.left; l++)
            for (int r = g.right; r <= g.right + 4; r++)
                for (int t = g.top - 4; t <= g.top; t++)
                    for (int b = g.bottom; b <= g.bottom + 4; b++) {
                        const RECT c = {l, t, r, b};
                        const long area = (long)(r - l) * (b - t);
                        if (r - l < 7 || r - l > 22 || b - t < 9 || b - t > 18 || (bestArea && area >= bestArea) ||
                            !framed(c))
                            continue;
                        best = c;
                        bestArea = area;
                    }
        RECT on;
        if (bestArea && IntersectRect(&on, &best, &sheet) && EqualRect(&on, &best))
            out.push_back(best);
    }
    return out;
}

// The digit pictures of the image module that label the page numbers: the
// number and its picture's id (its mask at id + 1).
struct DigitPicture {
    int number, id;
};
inline const std::vector<DigitPicture> &DigitPictures()
{
    static const std::vector<DigitPicture> kDigits = {
        {1, 307}, {2, 309}, {3, 311}, {4, 313}, {5, 315}, {6, 317}, {7, 319}, {8, 491}, {9, 321}, {10, 493},
        {11, 495}, {12, 497}, {13, 323}, {16, 325}, {17, 499}, {18, 501}, {20, 503}, {29, 505}, {32, 507}};
    return kDigits;
}

// The number a label found by PageNumbers shows, read by matching its dark
// pixels (the strokes and the frame) against each digit picture of the
// image module (hImgRes) drawn as the sheet draws it, masked over white:
// a label at the picture's own size must match one exactly (at a place a
// few pixels round the label's box); a label the pane scaled down is
// matched against each picture scaled to the label's box (by the mean of
// the pixels each of its pixels covers), the closest one read when few
// pixels differ and no other comes as close.  0 when none is read.
inline int ReadPageNumber(const Picture &p, const RECT &label, HMODULE hImgRes)
{
    struct Shape {
        int number, w, h;
        std::vector<int> luma;   // the picture drawn over white
        std::vector<char> opaque;  // where its mask lets it show
    };
    static std::vector<Shape> shapes;
    static HMODULE from = nullptr;
    auto lumaOf = [](uint32_t c) {
        return ((int)(c >> 16 & 0xFF) * 30 + (int)(c >> 8 & 0xFF) * 59 + (int)(c & 0xFF) * 11) / 100;
    };
    if (from != hImgRes) {
        shapes.clear();
        from = hImgRes;
        for (const DigitPicture &d : DigitPictures()) {
            HBITMAP image = LoadBitmapW(hImgRes, MAKEINTRESOURCEW(d.id));
            HBITMAP mask = LoadBitmapW(hImgRes, MAKEINTRESOURCEW(d.id + 1));
            BITMAP bm = {};
            if (image && mask && GetObjectW(image, sizeof bm, &bm)) {
                Shape s{d.number, bm.bmWidth, bm.bmHeight, {}, {}};
                auto draw = [&](bool withImage) {
                    return drawnpixels::Pixels(s.w, s.h, [&](HDC dc) {
                        HDC src = CreateCompatibleDC(dc);
                        HGDIOBJ old = SelectObject(src, mask);
                        BitBlt(dc, 0, 0, s.w, s.h, src, 0, 0, SRCAND);
                        if (withImage) {
                            SelectObject(src, image);
                            BitBlt(dc, 0, 0, s.w, s.h, src, 0, 0, SRCINVERT);
                        }
                        SelectObject(src, old);
                        DeleteDC(src);
                    });
                };
                for (uint32_t c : draw(true))
                    s.luma.push_back(lumaOf(c));
                for (uint32_t c : draw(false))
                    s.opaque.push_back(lumaOf(c) < 128);
                if (s.luma.size() == (size_t)s.w * s.h && s.opaque.size() == s.luma.size())
                    shapes.push_back(s);
            }
            if (image)
                DeleteObject(image);
            if (mask)
                DeleteObject(mask);
        }
    }
    const int bw = label.right - label.left, bh = label.bottom - label.top;
    // At its own size: one picture matches exactly.
    for (const Shape &s : shapes)
        for (int y0 = label.top - 3; y0 <= label.top + 1; y0++)
            for (int x0 = label.left - 3; x0 <= label.left + 1; x0++) {
                if (x0 < 0 || y0 < 0 || x0 + s.w > p.w || y0 + s.h > p.h)
                    continue;
                bool same = true;
                for (int y = 0; y < s.h && same; y++)
                    for (int x = 0; x < s.w && same; x++)
                        same = !s.opaque[(size_t)y * s.w + x] ||
                               (s.luma[(size_t)y * s.w + x] < 128) == (p.Luma(x0 + x, y0 + y) < 128);
                if (same)
                    return s.number;
            }
    // Scaled down: each picture as the pane scales it, shrunk by a factor
    // (0.6 to 1) from a place that may fall between pixels, each pixel the
    // mean of what it covers (outside the picture, the white sheet); the
    // picture whose greys come closest to the label's, at the best place
    // round its box, is read when it is clearly the closest.
    if (bw <= 0 || bh <= 0)
        return 0;
    double best = 1e300, second = 1e300;
    int bestNumber = 0;
    for (const Shape &s : shapes) {
        if (s.w > 2 * bw)
            continue;  // two digits for a label of one
        double shapeBest = 1e300;
        for (int f100 = 60; f100 < 100; f100 += 2) {
            const double f = f100 / 100.0;
            const int tw = (int)(s.w * f) + 2, th = (int)(s.h * f) + 2;
            for (int py = 0; py < 4; py++)
                for (int px = 0; px < 4; px++) {
                    // Target pixel (x, y) covers the picture's
                    // [(x - px/4) / f, (x + 1 - px/4) / f) across, and so down.
                    std::vector<double> grey((size_t)tw * th);
                    for (int y = 0; y < th; y++)
                        for (int x = 0; x < tw; x++) {
                            const double sx0 = (x - px / 4.0) / f, sx1 = (x + 1 - px / 4.0) / f;
                            const double sy0 = (y - py / 4.0) / f, sy1 = (y + 1 - py / 4.0) / f;
                            double sum = 0, area = (sx1 - sx0) * (sy1 - sy0), covered = 0;
                            for (int sy = std::max(0, (int)std::floor(sy0)); sy < std::min(s.h, (int)std::ceil(sy1)); sy++)
                                for (int sx = std::max(0, (int)std::floor(sx0)); sx < std::min(s.w, (int)std::ceil(sx1)); sx++) {
                                    const double ox = std::min(sx1, sx + 1.0) - std::max(sx0, (double)sx);
                                    const double oy = std::min(sy1, sy + 1.0) - std::max(sy0, (double)sy);
                                    if (ox > 0 && oy > 0) {
                                        sum += ox * oy * s.luma[(size_t)sy * s.w + sx];
                                        covered += ox * oy;
                                    }
                                }
                            grey[(size_t)y * tw + x] = (sum + (area - covered) * 255) / area;
                        }
                    for (int y0 = label.top - 3; y0 <= label.top + 1; y0++)
                        for (int x0 = label.left - 3; x0 <= label.left + 1; x0++) {
                            if (x0 < 0 || y0 < 0 || x0 + tw > p.w || y0 + th > p.h)
                                continue;
                            double d = 0;
                            for (int y = 0; y < th; y++)
                                for (int x = 0; x < tw; x++) {
                                    const double e = grey[(size_t)y * tw + x] - p.Luma(x0 + x, y0 + y);
                                    d += e * e;
                                }
                            shapeBest = std::min(shapeBest, d / (tw * th));
                        }
                }
        }
        if (shapeBest < best) {
            second = best;
            best = shapeBest;
            bestNumber = s.number;
        } else if (shapeBest < second) {
            second = shapeBest;
        }
    }
    return best * 2 < second ? bestNumber : 0;
}

}  // namespace panepixels
