// What the preview pane shows a person for each choice, read in its pixels
// on the sample printer's real pages (opened through the spooler, each
// choice made as a person makes it): the staples, the poster's cuts, the
// page numbers of a booklet spread and of a 2-sided sheet beside the turn
// mark, the cover sheets and the overlay cell of the icon panel, the
// quality picture, and a custom size in the caption of every tab.  A
// picture that shows another choice (two staples for one, a poster in two
// parts for four, a page number covered) fails; each kind of picture has
// one table whose rows are the choices, on every model of the description
// whose picture differs.
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_user.h"
#include "modelvariant.h"
#include "panecaption.h"
#include "panepixels.h"
#include "prefsheet.h"
#include "res/pdresid.h"
#include "uifixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace panepictures_test {

using panepixels::DrawPane;
using panepixels::Part;
using panepixels::Parts;
using panepixels::PageNumbers;
using panepixels::Picture;
using panepixels::ReadPageNumber;
using panepixels::SheetBox;

std::string Box(const RECT &r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

std::string Narrow(const char16_t *s)
{
    std::string out;
    for (; s && *s; ++s)
        out += (char)*s;
    return out;
}

// A list's entry chosen, a button or box clicked, as a person does.
void Pick(HWND page, int id, const char16_t *text)
{
    ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, id), (LPCWSTR)text)) << id << " " << Narrow(text);
    PdTestPump();
}

void Click(HWND page, int id)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, id))) << id;
    PdTestPump();
}

// The printing preferences of the printer as installed, worked by the
// script, then cancelled; whether the script ran.
bool OnSheet(const std::function<void(HWND sheet)> &script)
{
    return prefsheet::OpenPrintingPreferences([&](HWND sheet) {
               script(sheet);
               PdTestSheetPressButton(sheet, IDCANCEL);
           })
        .scriptRan;
}

// The models whose pictures differ: the sample (the driver makes booklets,
// binding on two positions), a printer that makes booklets itself, and one
// that binds on four positions.
struct Model {
    const char *name;
    const char *folder;                       // in the test's temporary folder
    std::function<void(std::string &)> edit;  // a line of the description
};

const Model kSample = {"sample", nullptr, nullptr};
const Model kPrinterBooklet = {"printer-made booklets", "model-printer-booklets", [](std::string &l) {
                                   if (l == "BookletPrint = Driver")
                                       l = "BookletPrint = Device";
                               }};
const Model kFourPositions = {"four binding positions", "model-four-positions", [](std::string &l) {
                                  if (l == "BindingEdge = MFP")
                                      l = "BindingEdge = 4Bind";
                              }};

::testing::AssertionResult Install(const Model &m)
{
    if (!m.edit)
        return prefsheet::InstallSamplePrinter() ? ::testing::AssertionSuccess()
                                                 : ::testing::AssertionFailure() << "no sample printer";
    const std::string dir = modelvariant::Install(m.folder, [&](std::string &line, std::ostream &) { m.edit(line); });
    if (dir.empty())
        return ::testing::AssertionFailure() << "the model \"" << m.name << "\" cannot be made";
    return ::testing::AssertionSuccess();
}

// ---- reading the pane ------------------------------------------------------------------

// The pixels that differ between two drawings of the pane.
std::vector<char> Changed(const Picture &a, const Picture &b)
{
    std::vector<char> out((size_t)a.w * a.h, 0);
    for (int y = 0; y < a.h && y < b.h; y++)
        for (int x = 0; x < a.w && x < b.w; x++)
            out[(size_t)y * a.w + x] = a.At(x, y) != b.At(x, y);
    return out;
}

// The marks a choice adds to the pane: the pixels it changed, those of one
// mark joined across a gap of a pixel (the scaled picture blends a mark's
// edges), each mark at least a few pixels large.
std::vector<RECT> Marks(const Picture &before, const Picture &after)
{
    const std::vector<char> changed = Changed(before, after);
    const int w = before.w, h = before.h;
    auto near = [&](int x, int y) {
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < w && ny < h && changed[(size_t)ny * w + nx])
                    return true;
            }
        return false;
    };
    std::vector<RECT> out;
    for (const Part &p : Parts(w, h, near))
        if (p.area >= 16)
            out.push_back({p.box.left + 1, p.box.top + 1, p.box.right - 1, p.box.bottom - 1});
    std::sort(out.begin(), out.end(), [](const RECT &a, const RECT &b) {
        return a.top + a.bottom != b.top + b.bottom ? a.top + a.bottom < b.top + b.bottom : a.left < b.left;
    });
    return out;
}

// Where a mark's centre lies on the sheet, in per cent of its width and
// height from its top-left corner.
POINT PlaceOnSheet(const RECT &mark, const RECT &sheet)
{
    const int cx = (mark.left + mark.right) / 2, cy = (mark.top + mark.bottom) / 2;
    return {(cx - sheet.left) * 100 / std::max<LONG>(1, sheet.right - sheet.left),
            (cy - sheet.top) * 100 / std::max<LONG>(1, sheet.bottom - sheet.top)};
}

// The number of lines of a colour that run across the sheet, down (columns)
// or across (rows): runs of neighbouring columns (rows) in which the
// colour covers at least half the sheet's height (width).
int LinesOf(const Picture &p, const RECT &sheet, bool down, const std::function<bool(int, int)> &colour)
{
    const int n = down ? sheet.right - sheet.left : sheet.bottom - sheet.top;
    const int len = down ? sheet.bottom - sheet.top : sheet.right - sheet.left;
    int lines = 0;
    bool in = false;
    for (int i = 0; i < n; i++) {
        int hits = 0;
        for (int j = 0; j < len; j++) {
            const int x = down ? sheet.left + i : sheet.left + j, y = down ? sheet.top + j : sheet.top + i;
            hits += colour(x, y);
        }
        const bool line = hits * 2 >= len;
        lines += line && !in;
        in = line;
    }
    return lines;
}

// ---- staples -------------------------------------------------------------------------

enum Where { TopLeft, TopRight, LeftEdge, RightEdge, TopEdge };

const char *WhereName(Where w)
{
    static const char *const kNames[] = {"at the top-left corner", "at the top-right corner", "down the left edge",
                                         "down the right edge", "along the top edge"};
    return kNames[w];
}

// Whether marks lie where the choice names: one in the corner; two along
// the edge, one in each half of it.
::testing::AssertionResult MarksLie(const std::vector<RECT> &marks, const RECT &sheet, Where where)
{
    auto fail = [&](const std::string &why) {
        std::string all;
        for (const RECT &m : marks) {
            const POINT at = PlaceOnSheet(m, sheet);
            all += " " + Box(m) + " at " + std::to_string(at.x) + "%," + std::to_string(at.y) + "%";
        }
        return ::testing::AssertionFailure() << why << "; the sheet " << Box(sheet) << ", the marks" << all;
    };
    for (size_t i = 0; i < marks.size(); i++) {
        const POINT at = PlaceOnSheet(marks[i], sheet);
        bool ok = false;
        switch (where) {
        case TopLeft: ok = at.x < 30 && at.y < 25; break;
        case TopRight: ok = at.x > 70 && at.y < 25; break;
        case LeftEdge: ok = at.x < 20 && (i == 0 ? at.y < 50 : at.y > 50); break;
        case RightEdge: ok = at.x > 80 && (i == 0 ? at.y < 50 : at.y > 50); break;
        case TopEdge: ok = at.y < 20; break;
        }
        if (!ok)
            return fail(std::string("a mark does not lie ") + WhereName(where));
    }
    if (where == TopEdge && marks.size() == 2) {
        const POINT a = PlaceOnSheet(marks[0], sheet), b = PlaceOnSheet(marks[1], sheet);
        if (std::min(a.x, b.x) >= 50 || std::max(a.x, b.x) <= 50)
            return fail("the two marks are not one in each half of the top edge");
    }
    return ::testing::AssertionSuccess();
}

// The staples a choice of the Finishing page adds to its pane: their
// number, and where they lie on the sheet.  The document's orientation is
// set on Basic and the binding edge on Layout first; each staple choice
// is compared with the same sheet without staples.
TEST(PanePictures, StaplesShowTheirNumberWhereTheChoiceNamesThem)
{
    const struct {
        const Model *model;
        const char16_t *binding;  // Layout's Binding Edge, or none
        const char16_t *staple;
        bool landscape;
        size_t count;
        Where where;
    } cases[] = {
        {&kSample, nullptr, u"1 Staple (Top Left)", false, 1, TopLeft},
        {&kSample, nullptr, u"1 Staple (Top Left)", true, 1, TopLeft},
        {&kSample, u"Left Binding", u"2 Staples (Left)", false, 2, LeftEdge},
        {&kSample, u"Left Binding", u"2 Staples (Left)", true, 2, LeftEdge},
        {&kSample, u"Right Binding", u"1 Staple (Top Right)", false, 1, TopRight},
        {&kSample, u"Right Binding", u"1 Staple (Top Right)", true, 1, TopRight},
        {&kSample, u"Right Binding", u"2 Staples (Right)", false, 2, RightEdge},
        {&kSample, u"Right Binding", u"2 Staples (Right)", true, 2, RightEdge},
        {&kSample, u"Top Binding", u"2 Staples (Top)", false, 2, TopEdge},
        {&kSample, u"Top Binding", u"2 Staples (Top)", true, 2, TopEdge},
        {&kFourPositions, u"Long Edge (Left)", u"1 Staple (Top Left)", false, 1, TopLeft},
        {&kFourPositions, u"Long Edge (Left)", u"2 Staples (Left)", false, 2, LeftEdge},
        {&kFourPositions, u"Long Edge (Right)", u"1 Staple (Top Right)", false, 1, TopRight},
        {&kFourPositions, u"Long Edge (Right)", u"2 Staples (Right)", false, 2, RightEdge},
        {&kFourPositions, u"Short Edge (Top)", u"2 Staples (Top)", false, 2, TopEdge},
        {&kFourPositions, u"Short Edge (Top)", u"1 Staple (Top Left)", false, 1, TopLeft},
        {&kFourPositions, u"Long Edge (Top)", u"1 Staple (Top Left)", true, 1, TopLeft},
        {&kFourPositions, u"Long Edge (Top)", u"2 Staples (Top)", true, 2, TopEdge},
        {&kFourPositions, u"Short Edge (Left)", u"2 Staples (Left)", true, 2, LeftEdge},
        {&kFourPositions, u"Short Edge (Right)", u"1 Staple (Top Right)", true, 1, TopRight},
    };
    for (const auto &c : cases) {
        const std::string what = std::string(c.model->name) + ", " + (c.landscape ? "landscape" : "portrait") + ", " +
                                 Narrow(c.binding ? c.binding : u"binding as it opens") + ", " + Narrow(c.staple);
        SCOPED_TRACE(what);
        ASSERT_TRUE(Install(*c.model));
        Picture without, with;
        ASSERT_TRUE(OnSheet([&](HWND sheet) {
            Click(prefsheet::ShowPage(sheet, u"Basic"), c.landscape ? IDC_LANDSCAPE : IDC_ORIENTATION);
            if (c.binding)
                Pick(prefsheet::ShowPage(sheet, u"Layout"), IDC_BINDING, c.binding);
            HWND page = prefsheet::ShowPage(sheet, u"Finishing");
            without = DrawPane(page);
            Click(page, IDC_STAPLE);
            Pick(page, IDC_STAPLE_POS, c.staple);
            with = DrawPane(page);
        }));
        panepixels::WritePng(with, PANE_PICTURE_DIR "/staples-" + std::to_string(&c - cases) + ".png");
        const std::vector<RECT> marks = Marks(without, with);
        const RECT sheetBox = SheetBox(without);
        EXPECT_EQ(marks.size(), c.count) << MarksLie(marks, sheetBox, c.where).message();
        EXPECT_TRUE(MarksLie(marks, sheetBox, c.where));
    }
}

// ---- posters ------------------------------------------------------------------------

// A colour of the pane, as the scaled picture blends it with its
// neighbours: red (a cut), blue (a printed margin line).
bool Reddish(const Picture &p, int x, int y)
{
    return p.R(x, y) > 120 && p.R(x, y) > p.G(x, y) + 60 && p.R(x, y) > p.B(x, y) + 60;
}
bool Bluish(const Picture &p, int x, int y)
{
    return p.B(x, y) > 160 && p.B(x, y) > p.R(x, y) + 60 && p.B(x, y) > p.G(x, y) + 60;
}

// A poster chosen on Layout shows its sheet cut into its parts: n - 1 cut
// lines down and n - 1 across for n x n; with the margin line (the Page
// Layout dialog's "Margin Line") each cut has the parts' printed margin
// line on either side of it, without it none.
TEST(PanePictures, PostersShowTheirPartsAndTheirMarginLines)
{
    const struct {
        const char16_t *poster;
        int n;
        bool landscape, marginLine;
    } cases[] = {
        {u"Poster 2 x 2", 2, false, false}, {u"Poster 2 x 2", 2, true, false}, {u"Poster 2 x 2", 2, false, true},
        {u"Poster 2 x 2", 2, true, true},   {u"Poster 3 x 3", 3, false, false}, {u"Poster 3 x 3", 3, true, false},
        {u"Poster 3 x 3", 3, false, true},  {u"Poster 3 x 3", 3, true, true},   {u"Poster 4 x 4", 4, false, false},
        {u"Poster 4 x 4", 4, true, false},  {u"Poster 4 x 4", 4, false, true},  {u"Poster 4 x 4", 4, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Narrow(c.poster) + (c.landscape ? ", landscape" : ", portrait") +
                     (c.marginLine ? ", margin line" : ", no margin line"));
        ASSERT_TRUE(Install(kSample));
        Picture pane;
        static bool ticked;
        ticked = false;
        ASSERT_TRUE(OnSheet([&](HWND sheet) {
            Click(prefsheet::ShowPage(sheet, u"Basic"), c.landscape ? IDC_LANDSCAPE : IDC_ORIENTATION);
            HWND page = prefsheet::ShowPage(sheet, u"Layout");
            Click(page, IDC_PAGES_PER_SHEET_N);
            Pick(page, IDC_NUP, c.poster);
            if (c.marginLine) {
                PdTestOnNextDialog(
                    [](HWND dlg, void *) {
                        ticked = PdTestClickControl(GetDlgItem(dlg, IDC_PASTE_BORDER)) &&
                                 IsDlgButtonChecked(dlg, IDC_PASTE_BORDER) == BST_CHECKED;
                        PdTestClickControl(GetDlgItem(dlg, IDOK));
                    },
                    nullptr);
                Click(page, IDC_STYLE_SETTING);
            }
            pane = DrawPane(page);
        }));
        EXPECT_EQ(ticked, c.marginLine) << "the Page Layout dialog's Margin Line";
        panepixels::WritePng(pane, PANE_PICTURE_DIR "/poster-" + std::to_string(c.n) + (c.landscape ? "-l" : "-p") +
                                       (c.marginLine ? "-m" : "") + ".png");
        const RECT sheet = SheetBox(pane);
        auto red = [&](int x, int y) { return Reddish(pane, x, y); };
        auto blue = [&](int x, int y) { return Bluish(pane, x, y); };
        EXPECT_EQ(LinesOf(pane, sheet, true, red), c.n - 1) << "cut lines down the sheet " << Box(sheet);
        EXPECT_EQ(LinesOf(pane, sheet, false, red), c.n - 1) << "cut lines across the sheet " << Box(sheet);
        const int margins = c.marginLine ? 2 * (c.n - 1) : 0;
        EXPECT_EQ(LinesOf(pane, sheet, true, blue), margins) << "margin lines down the sheet " << Box(sheet);
        EXPECT_EQ(LinesOf(pane, sheet, false, blue), margins) << "margin lines across the sheet " << Box(sheet);
    }
}

// ---- page numbers -------------------------------------------------------------------------

// A booklet shows both pages of its spread: the sheet turned to hold two
// pages, each page's number in view, one on either side of the fold, in
// every opening the Booklet Setting dialog offers and on a printer that
// makes the booklet itself (there the binding edge places the fold).
TEST(PanePictures, ABookletShowsBothPagesOfItsSpread)
{
    const struct {
        const Model *model;
        bool landscape;
        const char16_t *opening;  // the Booklet Setting dialog's, or none
        const char16_t *binding;  // Layout's Binding Edge, or none
        const char *reads;        // the numbers, left then right on a lying sheet, top then bottom on an upright one
    } cases[] = {
        {&kSample, false, nullptr, nullptr, "1 2"},
        {&kSample, false, u"Right Opening", nullptr, "2 1"},
        {&kSample, true, nullptr, nullptr, "1 2"},
        {&kSample, true, u"Bottom Opening", nullptr, "2 1"},
        {&kPrinterBooklet, false, nullptr, nullptr, "1 2"},
        {&kPrinterBooklet, false, nullptr, u"Right Binding", "2 1"},
        {&kPrinterBooklet, true, nullptr, nullptr, "1 2"},
        {&kPrinterBooklet, true, nullptr, u"Top Binding", "1 2"},
    };
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE img = LoadLibraryW(u"PDIMGRES.DLL");
    ASSERT_NE(img, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.model->name) + (c.landscape ? ", landscape" : ", portrait") +
                     (c.opening ? ", " + Narrow(c.opening) : "") + (c.binding ? ", " + Narrow(c.binding) : ""));
        ASSERT_TRUE(Install(*c.model));
        Picture pane;
        static const char16_t *opening;
        static bool chosen;
        opening = c.opening;
        chosen = false;
        ASSERT_TRUE(OnSheet([&](HWND sheet) {
            Click(prefsheet::ShowPage(sheet, u"Basic"), c.landscape ? IDC_LANDSCAPE : IDC_ORIENTATION);
            HWND page = prefsheet::ShowPage(sheet, u"Layout");
            Pick(page, IDC_DUPLEX, u"Booklet");
            if (c.binding)
                Pick(page, IDC_BINDING, c.binding);
            if (c.opening) {
                PdTestOnNextDialog(
                    [](HWND dlg, void *) {
                        chosen = PdTestPickComboText(GetDlgItem(dlg, IDC_OPENING_DIRECTION), (LPCWSTR)opening);
                        PdTestClickControl(GetDlgItem(dlg, IDOK));
                    },
                    nullptr);
                Click(page, IDC_BOOKLET_SETTING);
                EXPECT_TRUE(chosen) << "the opening in the Booklet Setting dialog";
            }
            pane = DrawPane(page);
        }));
        panepixels::WritePng(pane, PANE_PICTURE_DIR "/booklet-" + std::to_string(&c - cases) + ".png");
        const RECT sheet = SheetBox(pane);
        const std::vector<RECT> numbers = PageNumbers(pane);
        std::string found;
        for (const RECT &n : numbers)
            found += " " + Box(n);
        ASSERT_EQ(numbers.size(), 2u) << "page numbers in view:" << found << " on the sheet " << Box(sheet);
        // One on either side of the fold: side by side on a lying sheet,
        // one above the other on an upright one.
        const bool lying = sheet.right - sheet.left > sheet.bottom - sheet.top;
        const LONG mid = lying ? (sheet.left + sheet.right) / 2 : (sheet.top + sheet.bottom) / 2;
        const RECT &a = numbers[0], &b = numbers[1];
        const bool apart = lying ? std::min(a.right, b.right) <= mid && std::max(a.left, b.left) >= mid
                                 : std::min(a.bottom, b.bottom) <= mid && std::max(a.top, b.top) >= mid;
        EXPECT_TRUE(apart) << "page numbers" << found << " on the sheet " << Box(sheet);
        // Numbered on in the order the spread reads, so that a person sees
        // which half comes first.
        const bool aFirst = lying ? a.left < b.left : a.top < b.top;
        const RECT &first = aFirst ? a : b, &second = aFirst ? b : a;
        EXPECT_EQ(std::to_string(ReadPageNumber(pane, first, img)) + " " + std::to_string(ReadPageNumber(pane, second, img)),
                  c.reads);
    }
    FreeLibrary(img);
}

// A 2-sided sheet's turn mark runs along the edge the page turns over and
// never across a page number: every number of the 1-sided sheet is still
// in view, pixel for pixel, once 2-sided is chosen, for each binding edge,
// with one, two and four pages a sheet, on the portrait and the landscape
// document, and on the four-position model.
TEST(PanePictures, TheTurnMarkLeavesThePageNumbersInView)
{
    const struct {
        const Model *model;
        bool landscape;
        const char16_t *binding;
        const char16_t *nup;  // Pages per Sheet, or none
        size_t numbers;
    } cases[] = {
        {&kSample, false, u"Auto", nullptr, 1},           {&kSample, true, u"Auto", nullptr, 1},
        {&kSample, false, u"Left Binding", nullptr, 1},   {&kSample, true, u"Left Binding", nullptr, 1},
        {&kSample, false, u"Right Binding", nullptr, 1},  {&kSample, true, u"Right Binding", nullptr, 1},
        {&kSample, false, u"Top Binding", nullptr, 1},    {&kSample, true, u"Top Binding", nullptr, 1},
        {&kSample, false, u"Left Binding", u"2 in 1", 2}, {&kSample, true, u"Top Binding", u"2 in 1", 2},
        {&kSample, false, u"Top Binding", u"4 in 1", 4},  {&kSample, true, u"Right Binding", u"4 in 1", 4},
        {&kFourPositions, false, u"Long Edge (Left)", nullptr, 1},
        {&kFourPositions, false, u"Short Edge (Bottom)", nullptr, 1},
        {&kFourPositions, true, u"Long Edge (Bottom)", nullptr, 1},
        {&kFourPositions, true, u"Short Edge (Right)", nullptr, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.model->name) + (c.landscape ? ", landscape, " : ", portrait, ") + Narrow(c.binding) +
                     (c.nup ? ", " + Narrow(c.nup) : ""));
        ASSERT_TRUE(Install(*c.model));
        Picture one, two;
        ASSERT_TRUE(OnSheet([&](HWND sheet) {
            Click(prefsheet::ShowPage(sheet, u"Basic"), c.landscape ? IDC_LANDSCAPE : IDC_ORIENTATION);
            HWND page = prefsheet::ShowPage(sheet, u"Layout");
            if (c.nup) {
                Click(page, IDC_PAGES_PER_SHEET_N);
                Pick(page, IDC_NUP, c.nup);
            }
            Pick(page, IDC_BINDING, c.binding);
            one = DrawPane(page);
            Pick(page, IDC_DUPLEX, u"2-sided");
            two = DrawPane(page);
        }));
        const std::string name = PANE_PICTURE_DIR "/turn-" + std::to_string(&c - cases);
        panepixels::WritePng(one, name + "-1-sided.png");
        panepixels::WritePng(two, name + "-2-sided.png");
        const std::vector<RECT> numbers = PageNumbers(one);
        ASSERT_EQ(numbers.size(), c.numbers) << "page numbers on the 1-sided sheet";
        EXPECT_FALSE(Marks(one, two).empty()) << "no turn mark on the 2-sided sheet";
        std::set<std::pair<LONG, LONG>> after;
        for (const RECT &r : PageNumbers(two))
            after.insert({r.left, r.top});
        for (const RECT &r : numbers) {
            long changed = 0;
            for (int y = r.top - 1; y <= r.bottom; y++)
                for (int x = r.left - 1; x <= r.right; x++)
                    changed += one.At(x, y) != two.At(x, y);
            EXPECT_TRUE(after.count({r.left, r.top})) << "the page number at " << Box(r) << " is no longer read";
            EXPECT_EQ(changed, 0) << "the turn mark runs over the page number at " << Box(r);
        }
    }
}

// ---- the settings icon panel ----------------------------------------------------------

// The icon panel of the page as its owner draws it, and the cell whose tip
// (the text a person reads on pointing at it) starts with the words given,
// in the panel's own coordinates; an empty cell when none has such a tip.
struct Panel {
    Picture picture;
    std::vector<panepixels::PanelCell> cells;
    RECT CellTipped(const std::u16string &start) const
    {
        for (const panepixels::PanelCell &c : cells)
            if (c.tip.rfind(start, 0) == 0)
                return c.rect;
        return {0, 0, 0, 0};
    }
};

Panel DrawPanel(HWND page)
{
    Panel out;
    out.picture = panepixels::DrawOwned(page, IDC_SETTING_ICON_PANEL, true);
    out.cells = panepixels::PanelCells(page);
    return out;
}

// The patches of a colour inside a cell (joined side by side or corner to
// corner), those of a few pixels left out.
std::vector<Part> PatchesIn(const Picture &p, const RECT &cell, const std::function<bool(int, int)> &colour)
{
    std::vector<Part> out;
    for (const Part &part : Parts(p.w, p.h,
                                  [&](int x, int y) {
                                      return x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom &&
                                             colour(x, y);
                                  },
                                  true))
        if (part.area >= 6)
            out.push_back(part);
    return out;
}

// The cover cell of the icon panel shows the cover sheets chosen on the
// Cover Page, as many as are chosen: the front cover before the document's
// sheet (up and to the left of it), the back cover behind it (showing
// below and to the right), each in the covers' cyan; the covers fed from
// the inserter in olive.
TEST(PanePictures, TheCoverCellShowsTheCoversChosen)
{
    const struct {
        bool front, back, insertFront, insertBack, printed;
    } cases[] = {
        {false, false, false, false, false}, {true, false, false, false, false}, {false, true, false, false, false},
        {true, true, false, false, false},   {true, true, false, false, true},    {false, false, true, false, false},
        {false, false, false, true, false},  {true, true, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.front ? "front cover " : "") + (c.back ? "back cover " : "") +
                     (c.printed ? "(printed) " : "") + (c.insertFront ? "front from the inserter " : "") +
                     (c.insertBack ? "back from the inserter" : ""));
        ASSERT_TRUE(Install(kSample));
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
        Picture icons;
        RECT cell = {0, 0, 0, 0};
        ASSERT_TRUE(OnSheet([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Cover Page");
            const std::pair<bool, int> boxes[] = {{c.front, IDC_FRONT_COVER_PAGE},
                                                  {c.back, IDC_BACK_COVER_PAGE},
                                                  {c.insertFront, IDC_PI_FRONT_COVER},
                                                  {c.insertBack, IDC_PI_BACK_COVER}};
            for (const auto &[on, id] : boxes)
                if (on)
                    Click(page, id);
            if (c.printed) {
                Pick(page, IDC_FRONTCOVER_COMBO, u"Print");
                Pick(page, IDC_BACKCOVER_COMBO, u"Print");
            }
            const Panel panel = DrawPanel(page);
            icons = panel.picture;
            cell = panel.CellTipped(u"Front cover");
            if (IsRectEmpty(&cell))
                cell = panel.CellTipped(u"No cover");
            if (IsRectEmpty(&cell))
                cell = panel.CellTipped(u"Covers");
        }));
        panepixels::WritePng(icons, PANE_PICTURE_DIR "/covers-" + std::to_string(&c - cases) + ".png");
        ASSERT_FALSE(IsRectEmpty(&cell)) << "no cell tells the covers";
        const std::vector<Part> covers =
            PatchesIn(icons, cell, [&](int x, int y) { return icons.At(x, y) == 0x00FFFF; });
        const std::vector<Part> inserted =
            PatchesIn(icons, cell, [&](int x, int y) { return icons.At(x, y) == 0x808000; });
        EXPECT_EQ(covers.size(), (size_t)(c.front + c.back)) << "cover sheets in the cell " << Box(cell);
        EXPECT_EQ(inserted.size(), (size_t)(c.insertFront + c.insertBack))
            << "covers from the inserter in " << Box(cell);
        // The front cover lies up and to the left of the back one.
        if (covers.size() == 2) {
            const RECT &a = covers[0].box, &b = covers[1].box;
            const RECT &front = a.left + a.top < b.left + b.top ? a : b, &back = &front == &a ? b : a;
            EXPECT_LT(front.left, back.left);
            EXPECT_LT(front.top, back.top);
        }
    }
}

// The overlay cell of the icon panel with the watermark on (and the overlay
// off) reads as a watermark that is on: the letters of its stamp in colour
// on the page, no bar struck across them; the bar strikes out only the
// overlay form behind the page.  With both off the whole cell is struck
// out and holds no colour but the bar's.
TEST(PanePictures, TheOverlayCellShowsAWatermarkThatIsOn)
{
    for (bool watermark : {false, true}) {
        SCOPED_TRACE(watermark ? "watermark on" : "watermark off");
        ASSERT_TRUE(Install(kSample));
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
        Picture icons;
        RECT cell = {0, 0, 0, 0};
        ASSERT_TRUE(OnSheet([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Watermark/Overlay");
            if (watermark)
                Click(page, IDC_WATERMARK);
            const Panel panel = DrawPanel(page);
            icons = panel.picture;
            cell = panel.CellTipped(u"Overlay: off");
        }));
        ASSERT_FALSE(IsRectEmpty(&cell)) << "no cell tells the overlay";
        auto magenta = [&](int x, int y) { return icons.R(x, y) > 160 && icons.B(x, y) > 160 && icons.G(x, y) < 100; };
        auto red = [&](int x, int y) { return icons.R(x, y) > 160 && icons.G(x, y) < 100 && icons.B(x, y) < 100; };
        RECT stamp = {0, 0, 0, 0};
        for (const Part &p : PatchesIn(icons, cell, magenta))
            UnionRect(&stamp, &stamp, &p.box);
        const std::vector<Part> bar = PatchesIn(icons, cell, red);
        EXPECT_FALSE(bar.empty()) << "the overlay is off: a red bar strikes out its form";
        if (!watermark) {
            EXPECT_TRUE(IsRectEmpty(&stamp)) << "a coloured stamp " << Box(stamp) << " with the watermark off";
            continue;
        }
        ASSERT_FALSE(IsRectEmpty(&stamp)) << "the watermark's stamp shows no colour in " << Box(cell);
        for (const Part &p : bar) {
            RECT both;
            EXPECT_FALSE(IntersectRect(&both, &p.box, &stamp))
                << "the bar " << Box(p.box) << " strikes across the watermark's stamp " << Box(stamp);
        }
    }
}

// ---- the quality picture -------------------------------------------------------------

// The Quality page's picture shows what it pictures (a photograph's disc, a
// coloured block with lines of text on it, a grey ramp) and no stray mark:
// nothing dark in it is a small figure, such as a bare digit, rather than a
// line of text or one of its large areas; with each favourite setting.
TEST(PanePictures, TheQualityPictureCarriesNoStrayFigure)
{
    ASSERT_TRUE(Install(kSample));
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    int pictures = 0;
    ASSERT_TRUE(OnSheet([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Quality");
        HWND favourites = GetDlgItem(page, IDC_EASYSETLIST);
        const int n = (int)SendMessageW(favourites, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < std::max(n, 1); i++) {
            if (n > 0) {
                ASSERT_TRUE(PdTestPickComboIndex(favourites, i));
            }
            page = prefsheet::ShowPage(sheet, u"Quality");
            HWND pane = GetDlgItem(page, IDC_QUALITY_PREVIEW);
            ASSERT_TRUE(pane && IsWindowVisible(pane));
            const Picture q = panepixels::DrawOwned(page, IDC_QUALITY_PREVIEW);
            panepixels::WritePng(q, PANE_PICTURE_DIR "/quality-" + std::to_string(i) + ".png");
            ++pictures;
            const RECT inside = {3, 3, q.w - 3, q.h - 3};
            for (const Part &p : Parts(q.w, q.h, [&](int x, int y) {
                     return x >= inside.left && y >= inside.top && x < inside.right && y < inside.bottom &&
                            q.Luma(x, y) < 60;
                 })) {
                const int w = p.box.right - p.box.left, h = p.box.bottom - p.box.top;
                const bool textLine = h <= 3, area = w >= 18 && h >= 18;
                EXPECT_TRUE(textLine || area) << "a dark figure " << Box(p.box) << " in the picture of favourite " << i;
            }
        }
    }));
    EXPECT_GE(pictures, 1);
}

// ---- a custom size in the caption ---------------------------------------------------

// Where a text stands whole in the pane, drawn as the caption draws its
// lines (the GUI font, bold, 9 points at the drawing's resolution, white
// over a black outline a pixel wide): the places at which every pixel of
// the text's white stroke is white and every pixel of its outline black.
std::vector<POINT> CaptionText(const Picture &pane, const char16_t *text)
{
    const int tw = 200, th = 30;
    uifx::Canvas t(tw, th, RGB(0, 255, 0));
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfHeight = -MulDiv(9, GetDeviceCaps(t.dc(), LOGPIXELSY), 72);
    lf.lfWidth = 0;
    lf.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(t.dc(), font);
    SetBkMode(t.dc(), TRANSPARENT);
    const int n = (int)std::char_traits<char16_t>::length(text);
    SetTextColor(t.dc(), RGB(0, 0, 0));
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (dx || dy)
                ExtTextOutW(t.dc(), 2 + dx, 2 + dy, 0, nullptr, (LPCWSTR)text, n, nullptr);
    SetTextColor(t.dc(), RGB(255, 255, 255));
    ExtTextOutW(t.dc(), 2, 2, 0, nullptr, (LPCWSTR)text, n, nullptr);
    SelectObject(t.dc(), old);
    DeleteObject(font);
    std::vector<POINT> white, black;
    for (int y = 0; y < th; y++)
        for (int x = 0; x < tw; x++) {
            const COLORREF c = t.At(x, y) & 0xFFFFFF;
            if (c == RGB(255, 255, 255))
                white.push_back({x, y});
            else if (c == RGB(0, 0, 0))
                black.push_back({x, y});
        }
    std::vector<POINT> out;
    if (white.empty())
        return out;
    for (int oy = -th; oy < pane.h; oy++)
        for (int ox = -tw; ox < pane.w; ox++) {
            auto is = [&](const POINT &p, uint32_t c) {
                const int x = ox + p.x, y = oy + p.y;
                return x >= 0 && y >= 0 && x < pane.w && y < pane.h && pane.At(x, y) == c;
            };
            if (!std::all_of(white.begin(), white.end(), [&](const POINT &p) { return is(p, 0xFFFFFF); }))
                continue;
            if (std::all_of(black.begin(), black.end(), [&](const POINT &p) { return is(p, 0); }))
                out.push_back({ox, oy});
        }
    return out;
}

// Types a text over what an edit field holds, as a person does: a click
// into it, Home, Shift+End to select it all, the text.
void TypeOver(HWND dlg, int id, const char16_t *text)
{
    PdTestClickControl(GetDlgItem(dlg, id));
    PdTestKey(VK_HOME, 0);
    PdTestKey(VK_END, PDKEY_SHIFT);
    PdTestType((LPCWSTR)text);
    PdTestPump();
}

// A size typed in the Custom Size dialog reads whole in the caption of
// every tab's pane, on both lines (the document's paper and the printed
// one): where the paper's name with the size does not fit, the size alone,
// in millimetres or in inches as typed.
TEST(PanePictures, ACustomSizeReadsWholeInEveryTabsCaption)
{
    struct Size {
        int unit;
        const char16_t *width, *length, *caption;
    };
    const Size cases[] = {{IDC_MM, u"210", u"297.5", panecaption::kCustomSizeCaptions[0]},
                 {IDC_INCH, u"8.5", u"14", panecaption::kCustomSizeCaptions[1]}};
    for (const auto &c : cases) {
        SCOPED_TRACE(Narrow(c.caption));
        ASSERT_TRUE(Install(kSample));
        static const Size *typed;
        typed = &c;
        static bool opened;
        opened = false;
        int panes = 0;
        ASSERT_TRUE(OnSheet([&](HWND sheet) {
            HWND basic = prefsheet::ShowPage(sheet, u"Basic");
            PdTestOnNextDialog(
                [](HWND dlg, void *) {
                    opened = true;
                    PdTestClickControl(GetDlgItem(dlg, typed->unit));
                    TypeOver(dlg, IDC_WIDTH, typed->width);
                    TypeOver(dlg, IDC_LENGTH, typed->length);
                    PdTestClickControl(GetDlgItem(dlg, IDOK));
                },
                nullptr);
            Pick(basic, IDC_PAPERSIZE, u"Custom Size");
            ASSERT_TRUE(opened);
            for (const std::u16string &title : prefsheet::PageTitles(sheet)) {
                HWND page = prefsheet::ShowPage(sheet, title.c_str());
                HWND pane = page ? GetDlgItem(page, IDC_PREVIEW) : nullptr;
                if (!pane || !IsWindowVisible(pane))
                    continue;
                SCOPED_TRACE(Narrow(title.c_str()));
                ++panes;
                const Picture p = DrawPane(page);
                std::string file = Narrow(title.c_str());
                std::replace(file.begin(), file.end(), '/', '-');
                std::replace(file.begin(), file.end(), ' ', '-');
                panepixels::WritePng(p, PANE_PICTURE_DIR "/custom-" + std::to_string(&c - cases) + "-" + file + ".png");
                EXPECT_EQ(CaptionText(p, c.caption).size(), 2u) << "the size in the caption's two lines";
                const int width = panecaption::Width(pane, c.caption), room = panecaption::Room(pane);
                EXPECT_LT(width, room) << "the size needs " << width << " pixels of " << room;
            }
        }));
        EXPECT_GE(panes, 6);
    }
}

// The Custom Size dialog is laid out round what it holds: no blank part of
// it (a box of the dialog's face with nothing on it) as large as a fifth
// of the dialog, such as the third beside the sizes where the hint,
// which the printer's own sheet does not show, once stood.
TEST(PanePictures, TheCustomSizeDialogIsLaidOutRoundWhatItHolds)
{
    ASSERT_TRUE(Install(kSample));
    static int share;
    static bool opened;
    share = -1;
    opened = false;
    ASSERT_TRUE(OnSheet([&](HWND sheet) {
        PdTestOnNextDialog(
            [](HWND dlg, void *) {
                opened = true;
                const std::string png = PANE_PICTURE_DIR "/dialog-custom-size.png";
                if (PdTestCaptureWindow(dlg, png.c_str())) {
                    RECT client = {};
                    GetClientRect(dlg, &client);
                    MapWindowPoints(dlg, nullptr, (POINT *)&client, 2);
                    const uifx::PngRegion p(png, dlg, client);
                    if (p.Loaded())
                        share = p.SolidBoxShare(GetSysColor(COLOR_BTNFACE));
                }
                PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
            },
            nullptr);
        // Cancelled, the dialog leaves the paper as it was.
        PdTestPickComboText(GetDlgItem(prefsheet::ShowPage(sheet, u"Basic"), IDC_PAPERSIZE), (LPCWSTR)u"Custom Size");
    }));
    ASSERT_TRUE(opened);
    ASSERT_GE(share, 0) << "the dialog could not be captured";
    EXPECT_LT(share, 20) << "a blank box over " << share << " % of the dialog";
}

}  // namespace panepictures_test
