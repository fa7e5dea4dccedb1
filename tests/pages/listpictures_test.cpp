// The pictures of the pages' picture lists as a person sees them in the
// dropped list: each row drawn by its own page (WM_DRAWITEM), its 32 x 32
// picture judged by what it shows.
#include "drawnpixels.h"
#include "prefsheet.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace listpictures_test {

// A picture's pixels as 0xRRGGBB.
struct Cell {
    std::vector<uint32_t> px;  // 32 x 32
    uint32_t At(int x, int y) const { return px[(size_t)y * 32 + x] & 0xFFFFFF; }
    bool operator==(const Cell &o) const { return px == o.px; }
};

// The picture of row `row` of the page's owner-drawn combo box `id`, as the
// page draws the row in the dropped list (not selected).
Cell RowPicture(HWND page, int id, int row)
{
    HWND combo = GetDlgItem(page, id);
    const int W = 240, H = 32;
    const std::vector<uint32_t> px = drawnpixels::Pixels(
        W, H,
        [&](HDC mem) {
            HGDIOBJ oldFont = SelectObject(mem, (HGDIOBJ)SendMessageW(combo, WM_GETFONT, 0, 0));
            DRAWITEMSTRUCT dis = {};
            dis.CtlType = ODT_COMBOBOX;
            dis.CtlID = (UINT)id;
            dis.itemID = (UINT)row;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.hwndItem = combo;
            dis.hDC = mem;
            dis.rcItem = {0, 0, W, H};
            dis.itemData = (ULONG_PTR)SendMessageW(combo, CB_GETITEMDATA, (WPARAM)row, 0);
            SendMessageW(page, WM_DRAWITEM, (WPARAM)id, (LPARAM)&dis);
            SelectObject(mem, oldFont);
        },
        false);
    // The picture stands half a character in from the row's left edge.
    const int x0 = LOWORD(GetDialogBaseUnits()) / 2;
    Cell c;
    if (px.empty()) {
        ADD_FAILURE() << "the row's bitmap cannot be made";
        return c;
    }
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            c.px.push_back(px[(size_t)y * W + x0 + x]);
    return c;
}

std::u16string RowText(HWND page, int id, int row)
{
    char16_t buf[256] = {};
    SendDlgItemMessageW(page, id, CB_GETLBTEXT, (WPARAM)row, (LPARAM)buf);
    return buf;
}

// The fold lines of a fold picture, left to right: 'v' for a red valley
// line (the printed side folded in), 'm' for a blue mountain line; a line is
// a column of the opened sheet (the picture's left half) with at least five
// dashes' pixels of its colour.
std::string FoldLines(const Cell &c)
{
    std::string out;
    for (int x = 0; x < 18; x++) {
        int red = 0, blue = 0;
        for (int y = 0; y < 32; y++) {
            red += c.At(x, y) == 0xFF0000;
            blue += c.At(x, y) == 0x0000FF;
        }
        if (red >= 5)
            out += 'v';
        else if (blue >= 5)
            out += 'm';
    }
    return out;
}

// Rows of at least six grey pixels side by side: the text lines printed on
// a sheet.
int TextLines(const Cell &c)
{
    int lines = 0;
    for (int y = 0; y < 32; y++) {
        int run = 0, best = 0;
        for (int x = 0; x < 32; x++) {
            run = c.At(x, y) == 0x808080 ? run + 1 : 0;
            best = std::max(best, run);
        }
        lines += best >= 6;
    }
    return lines;
}

int Count(const Cell &c, uint32_t colour)
{
    int n = 0;
    for (uint32_t p : c.px)
        n += (p & 0xFFFFFF) == colour;
    return n;
}

// Each fold kind of the Finishing page's list shows its own fold: "Off" an
// unfolded sheet, a half fold one valley line across the middle, a tri-fold
// in two valley lines, a Z-fold a valley and a mountain line; no two rows
// look alike.
TEST(ListPictures, EachFoldKindShowsItsFold)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    std::map<std::u16string, Cell> pictures;
    prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Finishing");
        ASSERT_NE(page, nullptr);
        const int n = (int)SendDlgItemMessageW(page, IDC_FOLDING, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++)
            pictures[RowText(page, IDC_FOLDING, i)] = RowPicture(page, IDC_FOLDING, i);
    });
    const struct {
        const char16_t *row;
        const char *lines;
    } want[] = {{u"Off", ""}, {u"Half Fold", "v"}, {u"Tri-fold (In)", "vv"}, {u"Z-fold", "vm"}};
    ASSERT_EQ(pictures.size(), std::size(want));
    for (const auto &w : want) {
        SCOPED_TRACE(std::string(w.row, w.row + std::char_traits<char16_t>::length(w.row)));
        ASSERT_TRUE(pictures.count(w.row));
        EXPECT_EQ(FoldLines(pictures[w.row]), w.lines);
    }
    for (auto a = pictures.begin(); a != pictures.end(); ++a)
        for (auto b = std::next(a); b != pictures.end(); ++b)
            EXPECT_FALSE(a->second == b->second) << "two fold rows draw the same picture";
}

// The Cover page's transparency interleaving list shows a transparency (the
// cyan film) in front of the sheet put between: a blank sheet for "Blank",
// a sheet with printed lines for "Printed".
TEST(ListPictures, InterleaveRowsShowTheSheetBetweenTheTransparencies)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    std::map<std::u16string, Cell> pictures;
    prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Cover Page");
        ASSERT_NE(page, nullptr);
        const int n = (int)SendDlgItemMessageW(page, IDC_OHP_INTERLEAVE_OP, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++)
            pictures[RowText(page, IDC_OHP_INTERLEAVE_OP, i)] = RowPicture(page, IDC_OHP_INTERLEAVE_OP, i);
    });
    ASSERT_TRUE(pictures.count(u"Blank") && pictures.count(u"Printed"));
    const Cell &blank = pictures[u"Blank"], &printed = pictures[u"Printed"];
    for (const Cell *c : {&blank, &printed})
        EXPECT_GE(Count(*c, 0x00FFFF), 40) << "no transparency in the picture";
    EXPECT_EQ(TextLines(blank), 0) << "the blank sheet shows printed lines";
    EXPECT_GE(TextLines(printed), 2) << "the printed sheet shows no lines";
}

}  // namespace listpictures_test
