// The preview pane of the document pages, drawn as the sheet draws it and
// judged by its pixels.
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_user.h"
#include "drawnpixels.h"
#include "panepixels.h"
#include "panecaption.h"
#include "prefsheet.h"
#include "res/pdresid.h"
#include "uifixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace previewpane_test {

using panepixels::DrawPane;
using panepixels::Patches;
using panepixels::Picture;
using panepixels::SheetBox;

// The largest black patch's share of the pane, in per cent of its box.
int BlackBoxShare(const Picture &p)
{
    long long best = 0;
    for (const panepixels::Part &part : Patches(p, 0)) {
        const RECT &r = part.box;
        best = std::max<long long>(best, (long long)(r.right - r.left) * (r.bottom - r.top));
    }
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

// The sheet a person reads the layout from: on every tab with the paper
// view, the sheet is drawn large enough to make out its N-up cells, page
// numbers and finishing marks, upright or lying, one page or four: its long
// side at least 80 pixels (two thirds of its own 121, where the 13-pixel
// page numbers stay 9 pixels high).
TEST(PreviewPane, EveryTabShowsTheSheetLargeEnoughToMakeOut)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    int panes = 0;
    prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        const struct {
            const char *what;
            std::function<void(HWND)> set;
        } states[] = {
            {"portrait", [](HWND) {}},
            {"landscape",
             [](HWND s) { PdTestClickControl(GetDlgItem(prefsheet::ShowPage(s, u"Basic"), IDC_LANDSCAPE)); }},
            {"4 in 1",
             [](HWND s) {
                 HWND b = prefsheet::ShowPage(s, u"Basic");
                 PdTestClickControl(GetDlgItem(b, IDC_ORIENTATION));
                 HWND l = prefsheet::ShowPage(s, u"Layout");
                 PdTestClickControl(GetDlgItem(l, IDC_PAGES_PER_SHEET_N));
                 PdTestPickComboText(GetDlgItem(l, IDC_NUP), (LPCWSTR)u"4 in 1");
             }},
        };
        for (const auto &state : states) {
            state.set(sheet);
            for (const std::u16string &title : prefsheet::PageTitles(sheet)) {
                HWND page = prefsheet::ShowPage(sheet, title.c_str());
                ASSERT_NE(page, nullptr);
                HWND pane = GetDlgItem(page, IDC_PREVIEW);
                if (!pane || !IsWindowVisible(pane))
                    continue;
                SCOPED_TRACE(std::string(title.begin(), title.end()) + ", " + state.what);
                Picture p = DrawPane(page);
                const RECT b = SheetBox(p);
                ++panes;
                EXPECT_GE(std::max(b.right - b.left, b.bottom - b.top), 80)
                    << "the sheet is " << b.right - b.left << " x " << b.bottom - b.top << " in a pane of " << p.w
                    << " x " << p.h;
            }
        }
    });
    EXPECT_GE(panes, 3 * 6);
}

// The paper view's caption names the sample's paper whole on every tab:
// "Letter (8.5 x 11 in)" in the caption's bold 9-point GUI font is
// narrower than the room the pane leaves it, so that no tab shortens it to
// "Letter (8.5 x ...".
TEST(PreviewPane, EveryTabsPaneHoldsThePaperCaptionWhole)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    int panes = 0;
    prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        for (const std::u16string &title : prefsheet::PageTitles(sheet)) {
            HWND page = prefsheet::ShowPage(sheet, title.c_str());
            HWND pane = page ? GetDlgItem(page, IDC_PREVIEW) : nullptr;
            if (!pane || !IsWindowVisible(pane))
                continue;
            SCOPED_TRACE(std::string(title.begin(), title.end()));
            ++panes;
            const int width = panecaption::Width(pane), room = panecaption::Room(pane);
            EXPECT_LT(width, room) << "the caption needs " << width << " pixels of " << room;
        }
    });
    EXPECT_GE(panes, 6);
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

// The caption's pieces and the sheet picture as found in the pane by
// colour: caption ink is the white of the glyphs (and of the arrow) beside
// their black outline, joined into items when their rows meet and less than
// a word space lies between them; the picture is every pixel of the inner
// pane that is neither the two colours of the checkerboard, nor white, nor
// black.
struct PaneParts {
    std::vector<RECT> items;
    RECT picture = {0, 0, 0, 0};
};

PaneParts FindPaneParts(const Picture &p)
{
    PaneParts out;
    const int x0 = 3, y0 = 3, x1 = p.w - 3, y1 = p.h - 3;  // inside the frame
    std::map<uint32_t, int> count;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            count[p.At(x, y)]++;
    count.erase(0);
    count.erase(0xFFFFFF);
    std::vector<std::pair<int, uint32_t>> byCount;
    for (const auto &[c, n] : count)
        byCount.push_back({n, c});
    std::sort(byCount.rbegin(), byCount.rend());
    const uint32_t tileA = byCount.size() > 0 ? byCount[0].second : 0, tileB = byCount.size() > 1 ? byCount[1].second : 0;
    Picture ink = p;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            const uint32_t c = p.At(x, y);
            bool text = false;
            if (c == 0xFFFFFF && x >= x0 && x < x1 && y >= y0 && y < y1)
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++)
                        text = text || p.At(x + dx, y + dy) == 0;
            ink.px[(size_t)y * p.w + x] = text ? 1 : 0;
            if (!text && x >= x0 && x < x1 && y >= y0 && y < y1 && c != tileA && c != tileB && c != 0 && c != 0xFFFFFF) {
                RECT px = {x, y, x + 1, y + 1};
                if (IsRectEmpty(&out.picture))
                    out.picture = px;
                else
                    UnionRect(&out.picture, &out.picture, &px);
            }
        }
    std::vector<RECT> parts;
    for (const panepixels::Part &part : Patches(ink, 1))
        parts.push_back(part.box);
    // Letters of one line: rows that meet, at most 6 pixels apart.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < parts.size() && !merged; i++)
            for (size_t j = i + 1; j < parts.size() && !merged; j++) {
                const RECT &a = parts[i], &b = parts[j];
                const bool rows = a.top < b.bottom && b.top < a.bottom;
                const LONG gap = std::max(a.left, b.left) - std::min(a.right, b.right);
                if (rows && gap <= 6) {
                    UnionRect(&parts[i], &a, &b);
                    parts.erase(parts.begin() + j);
                    merged = true;
                }
            }
    }
    out.items = parts;
    return out;
}

std::string Box(const RECT &r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

bool Meet(const RECT &a, const RECT &b)
{
    RECT i;
    return IntersectRect(&i, &a, &b) != FALSE;
}

// The two caption lines (the document's paper on top, the printed paper at
// the bottom), the copies mark and the sheet picture each keep to their own
// part of the pane, on the wide pane of the Basic page as on the narrow one
// of the Cover page: no two of their boxes meet.
TEST(PreviewPane, CaptionLinesCopiesAndSheetKeepApart)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    int pages = 0;
    prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        for (const char16_t *title : {u"Basic", u"Cover Page"}) {
            HWND page = prefsheet::ShowPage(sheet, title);
            ASSERT_NE(page, nullptr);
            const std::string name(title, title + std::char_traits<char16_t>::length(title));
            SCOPED_TRACE(name);
            Picture p = DrawPane(page);
            PaneParts parts = FindPaneParts(p);
            ASSERT_GE(parts.items.size(), 3u) << "two lines and the copies";
            // The lines: the top-most and the bottom-most items, as wide as
            // a paper name; the copies: the item ending at the pane's right
            // edge that is neither.
            auto top = std::min_element(parts.items.begin(), parts.items.end(),
                                        [](const RECT &a, const RECT &b) { return a.top < b.top; });
            auto bottom = std::max_element(parts.items.begin(), parts.items.end(),
                                           [](const RECT &a, const RECT &b) { return a.bottom < b.bottom; });
            ASSERT_NE(top, bottom);
            const RECT line1 = *top, line2 = *bottom;
            RECT copies = {0, 0, 0, 0};
            for (const RECT &r : parts.items)
                if (!EqualRect(&r, &line1) && !EqualRect(&r, &line2) && r.right >= p.w - 8 && r.right > copies.right)
                    copies = r;
            EXPECT_GT(line1.right - line1.left, p.w / 2) << Box(line1);
            EXPECT_GT(line2.right - line2.left, p.w / 2) << Box(line2);
            ASSERT_FALSE(IsRectEmpty(&copies)) << "no copies mark at the right edge";
            EXPECT_LT(copies.right - copies.left, 30) << Box(copies);
            // The sheet: a picture a person can make out.
            const RECT &sheetBox = parts.picture;
            EXPECT_GE(sheetBox.right - sheetBox.left, 12) << Box(sheetBox);
            EXPECT_GE(sheetBox.bottom - sheetBox.top, 12) << Box(sheetBox);
            // Each apart from the others.
            EXPECT_LT(line1.bottom, line2.top) << Box(line1) << " over " << Box(line2);
            EXPECT_FALSE(Meet(line1, copies)) << Box(line1) << " " << Box(copies);
            EXPECT_FALSE(Meet(line2, copies)) << Box(line2) << " " << Box(copies);
            for (const RECT &r : {line1, line2, copies})
                EXPECT_FALSE(Meet(r, sheetBox)) << Box(r) << " lies on the sheet " << Box(sheetBox);
            ++pages;
        }
    });
    EXPECT_EQ(pages, 2);
}

// ---- the settings icon panel under the pane ---------------------------------------

// The cells of a page's settings icon panel, in the panel's own
// coordinates.
std::vector<RECT> PanelCellRects(HWND page)
{
    std::vector<RECT> cells;
    for (const panepixels::PanelCell &c : panepixels::PanelCells(page))
        cells.push_back(c.rect);
    return cells;
}

// The icons a person sees in the panel: the pictures inside its frame,
// each a set of non-white pixels that touch (side or corner).  Two icons
// drawn without a pixel of white between them come out as one.
std::vector<RECT> PanelInk(const uifx::PngRegion &p)
{
    Picture ink;
    ink.w = p.W(), ink.h = p.H();
    ink.px.assign((size_t)ink.w * ink.h, 0);
    for (int y = 3; y < p.H() - 3; y++)
        for (int x = 3; x < p.W() - 3; x++)
            ink.px[(size_t)y * ink.w + x] = p.At(x, y) != RGB(255, 255, 255);
    std::vector<RECT> out;
    std::vector<char> seen(ink.px.size(), 0);
    for (int sy = 0; sy < ink.h; sy++)
        for (int sx = 0; sx < ink.w; sx++) {
            if (seen[(size_t)sy * ink.w + sx] || !ink.At(sx, sy))
                continue;
            RECT r = {sx, sy, sx + 1, sy + 1};
            std::vector<std::pair<int, int>> todo = {{sx, sy}};
            seen[(size_t)sy * ink.w + sx] = 1;
            while (!todo.empty()) {
                auto [x, y] = todo.back();
                todo.pop_back();
                r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= ink.w || ny >= ink.h)
                            continue;
                        char &s = seen[(size_t)ny * ink.w + nx];
                        if (!s && ink.At(nx, ny)) {
                            s = 1;
                            todo.push_back({nx, ny});
                        }
                    }
            }
            out.push_back(r);
        }
    return out;
}

// The settings icon panel keeps its icons apart on every tab that shows
// it, in the narrow preview column of the Cover page as in the wide one of
// Basic, with the sheet as it opens and with every cover, a fold, the
// transparencies and a watermark chosen: the cells it draws lie inside the
// panel and none overlaps another, and in the captured sheet every icon
// (joined pixels inside the frame) lies within one cell, apart from its
// neighbours': two white columns at least between the icons of a row.
TEST(PreviewPane, EveryTabsIconPanelKeepsItsIconsApart)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    int panels = 0;
    std::set<std::string> seenOn;
    prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        const struct {
            const char *what;
            std::function<void(HWND)> set;
        } states[] = {
            {"as it opens", [](HWND) {}},
            {"covers, fold, transparencies, watermark",
             [](HWND s) {
                 HWND c = prefsheet::ShowPage(s, u"Cover Page");
                 for (int id : {IDC_FRONT_COVER_PAGE, IDC_BACK_COVER_PAGE, IDC_PI_FRONT_COVER, IDC_PI_BACK_COVER,
                                IDC_OHP_INTERLEAVE})
                     PdTestClickControl(GetDlgItem(c, id));
                 HWND f = prefsheet::ShowPage(s, u"Finishing");
                 PdTestClickControl(GetDlgItem(f, IDC_FOLD));
                 PdTestPickComboText(GetDlgItem(f, IDC_FOLDING), (LPCWSTR)u"Tri-fold (In)");
                 HWND w = prefsheet::ShowPage(s, u"Watermark/Overlay");
                 PdTestClickControl(GetDlgItem(w, IDC_WATERMARK));
             }},
        };
        for (const auto &state : states) {
            state.set(sheet);
            PdTestPump();
            for (const std::u16string &title : prefsheet::PageTitles(sheet)) {
                HWND page = prefsheet::ShowPage(sheet, title.c_str());
                ASSERT_NE(page, nullptr);
                HWND panel = GetDlgItem(page, IDC_SETTING_ICON_PANEL);
                if (!panel || !IsWindowVisible(panel))
                    continue;
                const std::string name(title.begin(), title.end());
                SCOPED_TRACE(name + ", " + state.what);
                RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                PdTestPump();
                std::string file = name + "-" + std::to_string(panels) + ".png";
                std::replace(file.begin(), file.end(), '/', '-');
                std::replace(file.begin(), file.end(), ' ', '-');
                const std::string png = PAGES_PICTURE_DIR "/icon-panel-" + file;
                ASSERT_TRUE(PdTestCaptureWindow(sheet, png.c_str()));
                const uifx::PngRegion p(png, sheet, panel);
                ASSERT_TRUE(p.Loaded());
                ++panels;
                seenOn.insert(name);

                const std::vector<RECT> cells = PanelCellRects(page);
                ASSERT_GE(cells.size(), 10u) << "the panel drew " << cells.size() << " cells";
                const RECT whole = {0, 0, p.W(), p.H()};
                for (size_t i = 0; i < cells.size(); i++) {
                    RECT in;
                    EXPECT_TRUE(IntersectRect(&in, &cells[i], &whole) && EqualRect(&in, &cells[i]))
                        << "cell " << Box(cells[i]) << " leaves the panel " << Box(whole);
                    for (size_t j = i + 1; j < cells.size(); j++)
                        EXPECT_FALSE(IntersectRect(&in, &cells[i], &cells[j]))
                            << "cells " << Box(cells[i]) << " and " << Box(cells[j]) << " overlap";
                }
                std::vector<RECT> drawn(cells.size(), RECT{0, 0, 0, 0});
                for (const RECT &icon : PanelInk(p)) {
                    std::vector<size_t> under;
                    for (size_t i = 0; i < cells.size(); i++) {
                        RECT in;
                        if (IntersectRect(&in, &icon, &cells[i]))
                            under.push_back(i);
                    }
                    std::string names;
                    for (size_t i : under)
                        names += " " + Box(cells[i]);
                    RECT in;
                    const bool own = under.size() == 1 && IntersectRect(&in, &icon, &cells[under[0]]) &&
                                     EqualRect(&in, &icon);
                    EXPECT_TRUE(own) << "an icon " << Box(icon) << " runs over the cells" << names << " (" << png
                                     << ")";
                    if (own)
                        UnionRect(&drawn[under[0]], &drawn[under[0]], &icon);
                }
                // Side by side in a row, two icons' dark outlines with a
                // single white column between them read as one shape.
                for (size_t i = 0; i < cells.size(); i++)
                    for (size_t j = 0; j < cells.size(); j++) {
                        const RECT &a = drawn[i], &b = drawn[j];
                        if (i == j || IsRectEmpty(&a) || IsRectEmpty(&b) || cells[i].top != cells[j].top ||
                            cells[i].right != cells[j].left)
                            continue;
                        EXPECT_GE(b.left - a.right, 2) << "the icons " << Box(a) << " and " << Box(b)
                                                       << " run together (" << png << ")";
                    }
            }
        }
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(seenOn.count("Cover Page"));
    EXPECT_TRUE(seenOn.count("Basic"));
    EXPECT_GE(panels, 2 * 6);
}

}  // namespace previewpane_test
