// The preview pane of the document pages, drawn as the sheet draws it and
// judged by its pixels.
#include "prefsheet.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>

namespace previewpane_test {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[(size_t)y * w + x] & 0xFFFFFF; }
};

// The pane of the page as its owner draws it.
Picture DrawPane(HWND page)
{
    Picture p;
    HWND pane = GetDlgItem(page, IDC_PREVIEW);
    RECT rc = {};
    GetClientRect(pane, &rc);
    p.w = rc.right;
    p.h = rc.bottom;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = p.w;
    bi.bmiHeader.biHeight = -p.h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = IDC_PREVIEW;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = pane;
    dis.hDC = mem;
    dis.rcItem = rc;
    SendMessageW(page, WM_DRAWITEM, IDC_PREVIEW, (LPARAM)&dis);
    p.px.assign((const uint32_t *)bits, (const uint32_t *)bits + (size_t)p.w * p.h);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    return p;
}

// The patches of one colour (pixels joined side by side): each one's box
// and size.
std::vector<std::pair<RECT, size_t>> Patches(const Picture &p, uint32_t colour)
{
    std::vector<std::pair<RECT, size_t>> out;
    std::vector<char> seen((size_t)p.w * p.h, 0);
    for (int sy = 0; sy < p.h; sy++)
        for (int sx = 0; sx < p.w; sx++) {
            if (seen[(size_t)sy * p.w + sx] || p.At(sx, sy) != colour)
                continue;
            RECT r = {sx, sy, sx + 1, sy + 1};
            size_t area = 0;
            std::vector<std::pair<int, int>> todo = {{sx, sy}};
            seen[(size_t)sy * p.w + sx] = 1;
            while (!todo.empty()) {
                auto [x, y] = todo.back();
                todo.pop_back();
                ++area;
                r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
                const int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
                for (int k = 0; k < 4; k++) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= p.w || ny[k] >= p.h)
                        continue;
                    char &s = seen[(size_t)ny[k] * p.w + nx[k]];
                    if (!s && p.At(nx[k], ny[k]) == colour) {
                        s = 1;
                        todo.push_back({nx[k], ny[k]});
                    }
                }
            }
            out.push_back({r, area});
        }
    return out;
}

// The sheet: the box round the white patches larger than a letter of the
// captions (the sheet's own lines cut it into several).
RECT SheetBox(const Picture &p)
{
    RECT box = {0, 0, 0, 0};
    for (const auto &[r, area] : Patches(p, 0xFFFFFF)) {
        if (area < 60)
            continue;
        if (IsRectEmpty(&box))
            box = r;
        else
            UnionRect(&box, &box, &r);
    }
    return box;
}

// The largest black patch's share of the pane, in per cent of its box.
int BlackBoxShare(const Picture &p)
{
    long long best = 0;
    for (const auto &[r, area] : Patches(p, 0))
        best = std::max<long long>(best, (long long)(r.right - r.left) * (r.bottom - r.top));
    return (int)(best * 100 / ((long long)p.w * p.h));
}

// The paper view of the Basic page: the sheet (its white patches) lies
// inside the pane, upright for a portrait document and lying for a
// landscape one, at least a third of the pane high; the pane is no black box.
TEST(PreviewPane, PaperViewShowsTheSheetTurnedWithTheDocument)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    std::vector<RECT> boxes;
    int w = 0, h = 0;
    prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(page, nullptr);
        for (int id : {IDC_ORIENTATION, IDC_LANDSCAPE}) {
            PdTestClickControl(GetDlgItem(page, id));
            Picture p = DrawPane(page);
            w = p.w, h = p.h;
            EXPECT_LT(BlackBoxShare(p), 25) << "a black box over the pane";
            boxes.push_back(SheetBox(p));
        }
    });
    ASSERT_EQ(boxes.size(), 2u);
    const RECT &portrait = boxes[0], &landscape = boxes[1];
    for (const RECT &b : boxes) {
        ASSERT_GT(b.right, b.left) << "no sheet";
        EXPECT_GT(b.left, 0);
        EXPECT_GT(b.top, 0);
        EXPECT_LT(b.right, w);
        EXPECT_LT(b.bottom, h);
        EXPECT_GE(3 * std::max(b.bottom - b.top, b.right - b.left), h);
    }
    EXPECT_GT(portrait.bottom - portrait.top, portrait.right - portrait.left);
    EXPECT_GT(landscape.right - landscape.left, landscape.bottom - landscape.top);
}

// The captions of the paper view (white lines of text over the pane and
// the sheet) are readable: beside every white pixel of their glyphs lies a
// dark one, the outline that sets them off the light pane and the sheet.
TEST(PreviewPane, CaptionsStandOutFromThePaneAndTheSheet)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    size_t glyph = 0, outlined = 0;
    prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(page, nullptr);
        Picture p = DrawPane(page);
        RECT paper = SheetBox(p);
        auto luma = [&](int x, int y) {
            uint32_t c = p.At(x, y);
            return (int)((c >> 16 & 0xFF) * 3 + (c >> 8 & 0xFF) * 6 + (c & 0xFF)) / 10;
        };
        for (int y = 1; y + 1 < p.h; y++)
            for (int x = 1; x + 1 < p.w; x++) {
                bool onPaper = x >= paper.left && x < paper.right && y >= paper.top && y < paper.bottom;
                if (p.At(x, y) != 0xFFFFFF || onPaper)
                    continue;
                ++glyph;
                bool dark = false;
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++)
                        dark = dark || luma(x + dx, y + dy) < 96;
                outlined += dark;
            }
    });
    ASSERT_GT(glyph, 50u) << "no caption drawn";
    EXPECT_GE(outlined * 10, glyph * 9) << outlined << " of " << glyph << " caption pixels have a dark neighbour";
}

}  // namespace previewpane_test
