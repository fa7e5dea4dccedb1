// Every page whole in every layout, and all the sheet adds placed: a
// document of pages with a frame at the printable area's edge and a filled
// mark in each of its corners, printed through each layout the sample offers
// (1 to 16 in 1, booklet opening left and right, poster, 2-sided with a
// binding margin and an image shift, zoom down and up, an overlay form under
// the pages, a watermark) on Letter, A4 and Envelope #10, portrait and
// landscape, and through each layout again with what the Watermark/Overlay
// and Layout pages add to it (the overlay form by each of its page rules,
// behind and in front of the document, a watermark, the date, time and page
// number, header and footer, copy protect, Rotate 180 Degrees, image shift
// and Skip Blank Pages).  Each case is chosen on the document sheet with
// printprefs as a person chooses it, the document printed by printhost with
// that DEVMODE, and the job read back:
// - every mark of every page, in every cell, is painted inside the clip in
//   force where it lies within the page's printable area (the stream
//   checker follows the clip);
// - each sheet side carries the document pages its layout puts there (each
//   page's marks have a colour of their own) and the watermark once on each
//   page, inside the paper;
// - the overlay form (one made for each paper and orientation, a frame with
//   a word near each edge) lies whole under each page its rule selects, in
//   that page's cell and at the page's scale, behind or in front of the
//   page's marks as asked, and on the paper; on Letter and A4, portrait and
//   landscape, each layout prints the form by every rule (all, first, even
//   and odd pages), behind or in front by turns;
// - a form made on another paper than the document's (a Letter form under
//   an A5 and an A4 document), and one made on the document's paper, under
//   pages printed one to a side with each Output Paper Size: fitted to an
//   output paper of another size than the document's from its own paper,
//   its paper centred on the sheet at that fit as a page of its paper is;
//   of the document's paper, at the page's place and scale; without an
//   output paper of another size, at its own size at the page's origin;
// - Rotate 180 Degrees turns every side of the layout; the stamps the device
//   prints and the image shift are in the job's words;
// - every page says of its paper, tray, media type, orientation, sides and
//   copies what the job's PJL says.
#include "clipcheck.h"
#include "jobfacts.h"
#include "xlcheck.h"
#include "filetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A document paper: its name on the Basic page, its printable area in
// device dots (600 dpi), portrait, 99 dots in from the paper's top-left
// corner as the sample's papers have it, and the paper itself with the
// number BeginPage gives it.
struct Paper {
    const char *name;
    int width, height;
    int mediaSize, paperWidth, paperHeight;
};

const Paper kPapers[] = {
    {"Letter", 4902, 6402, 0, 5100, 6600},
    {"A4", 4762, 6818, 2, 4961, 7016},
    {"Envelope #10", 2277, 5502, 6, 2475, 5700},
};

// Output papers smaller and larger than the document's; A5 is a document
// paper too, under a form made on another paper.
const Paper kA5 = {"A5", 3298, 4762, 16, 3496, 4961};
const Paper kA3 = {"A3", 6818, 9723, 5, 7016, 9921};

// The papers the documents are framed on and an overlay form is made on,
// portrait and landscape: the document papers', then A5.
const Paper *const kFormPapers[] = {&kPapers[0], &kPapers[1], &kPapers[2], &kA5};

// A form made on one paper under a document on another (or the same), the
// page printed one to a side with each Output Paper Size: a form of
// another paper is fitted to an output paper of another size than the
// document's from its own paper, as a page of that paper would be, and
// one of the document's paper takes the page's scale.
struct FormFit {
    const Paper *form, *doc;
};
const FormFit kFormFits[] = {
    {&kPapers[0], &kPapers[0]},   // Letter form, Letter document
    {&kA5, &kA5},                 // A5 form, A5 document
    {&kPapers[0], &kA5},          // Letter form, A5 document
    {&kPapers[0], &kPapers[1]},   // Letter form, A4 document
};
const Paper *const kFitOutputs[] = {nullptr, &kA5, &kPapers[0], &kA3};

// How a layout places the document's pages: cells a side (1 for a page a
// side), a booklet's imposition, or a poster's tiles (sides a page).
struct Placing {
    int cells = 1;
    bool booklet = false;
    int tiles = 1;
};

// A layout and how it is chosen on the sheet (after the paper and the
// orientation, on the Basic page); for a landscape document by its own
// actions when they differ.
struct Layout {
    const char *name;
    const char *choose;
    const char *chooseLandscape = nullptr;
    Placing placing = {};
    bool form = false;        // prints the overlay form on every paper (Pages "All Pages", behind)
    bool watermark = false;   // prints the watermark the sheet shows first (CONFIDENTIAL)
    const Paper *output = nullptr;   // the Output Paper Size chosen (on Letter and A4 only)
    bool formAtPageSize = true;      // the form takes the page's place and scale (a zoom leaves it at its own)
};

const char kChooseBooklet[] = "page \"Layout\"; select \"Print Type\" \"Booklet\"";
const char kChooseBookletRight[] = "page \"Layout\"; select \"Print Type\" \"Booklet\"; click \"Booklet Setting...\"; "
                                   "select \"Opening Direction\" \"Right Opening\"; ok";
const char kChooseBookletBottom[] = "page \"Layout\"; select \"Print Type\" \"Booklet\"; click \"Booklet Setting...\"; "
                                    "select \"Opening Direction\" \"Bottom Opening\"; ok";
const char kChoose2In1[] = "page \"Layout\"; check \"Pages per Sheet\"; select \"Pages per Sheet\" \"2 in 1\"";
const char kChoose4In1[] = "page \"Layout\"; check \"Pages per Sheet\"; select \"Pages per Sheet\" \"4 in 1\"";
const char kChoosePoster[] = "page \"Layout\"; check \"Pages per Sheet\"; select \"Pages per Sheet\" \"Poster 2 x 2\"";

const Layout kLayouts[] = {
    {"1 in 1", ""},
    {"2 in 1", kChoose2In1, nullptr, {2}},
    {"4 in 1", kChoose4In1, nullptr, {4}},
    {"6 in 1", "page \"Layout\"; check \"Pages per Sheet\"; select \"Pages per Sheet\" \"6 in 1\"", nullptr, {6}},
    {"9 in 1", "page \"Layout\"; check \"Pages per Sheet\"; select \"Pages per Sheet\" \"9 in 1\"", nullptr, {9}},
    {"16 in 1", "page \"Layout\"; check \"Pages per Sheet\"; select \"Pages per Sheet\" \"16 in 1\"", nullptr, {16}},
    {"booklet, left (top) opening", kChooseBooklet, nullptr, {2, true}},
    {"booklet, right (bottom) opening", kChooseBookletRight, kChooseBookletBottom, {2, true}},
    {"poster 2 x 2", kChoosePoster, nullptr, {1, false, 4}},
    {"2-sided, binding margin and image shift",
     "page \"Layout\"; select \"Print Type\" \"2-sided\"; check \"Binding Margin\"; click \"Binding Margin...\"; "
     "click \"Millimetres\"; type \"Front\" \"15\"; ok; check \"Image Shift\"; click \"Image Shift...\"; "
     "click \"Millimetres\"; type 1258 \"10\"; type 1269 \"10\"; ok"},
    {"zoom 70 %", "page \"Basic\"; click 1228; type 1033 \"70\"", nullptr, {}, false, false, nullptr, false},
    {"zoom 150 %", "page \"Basic\"; click 1228; type 1033 \"150\"", nullptr, {}, false, false, nullptr, false},
    {"overlay", "", nullptr, {}, true},
    {"watermark", "page \"Watermark/Overlay\"; check \"Watermark\"", nullptr, {}, false, true},
    {"output A5", "page \"Basic\"; select \"Output Paper Size\" \"A5\"", nullptr, {}, false, false, &kA5},
    {"output A3", "page \"Basic\"; select \"Output Paper Size\" \"A3\"", nullptr, {}, false, false, &kA3},
};

// Pages enough to fill every cell of 16 in 1.
const int kPages = 16;

// The shorter document the added things are printed on: six pages, the
// third blank (Skip Blank Pages leaves it out; otherwise it takes its place
// and gets the watermark).
const int kShortPages = 6;
const int kBlankPage = 3;

// The overlay form's page rules, as the Overlay Information dialog names
// them.
enum class Rule { None, All, First, Even, Odd };

const char *RuleName(Rule r)
{
    switch (r) {
    case Rule::All: return "All Pages";
    case Rule::First: return "First Page";
    case Rule::Even: return "Even Pages";
    case Rule::Odd: return "Odd Pages";
    default: return "";
    }
}

const Rule kRules[] = {Rule::All, Rule::First, Rule::Even, Rule::Odd};

// Whether the rule puts the form under the page printed n-th (from 1).
bool RuleSelects(Rule r, int s)
{
    switch (r) {
    case Rule::All: return true;
    case Rule::First: return s == 1;
    case Rule::Even: return s % 2 == 0;
    case Rule::Odd: return s % 2 == 1;
    default: return false;
    }
}

// A layout with what the sheet adds to it, on one paper and orientation:
// the overlay form by each rule, behind the document and in front of it,
// Rotate 180 Degrees (its side turns are compared with the case before it,
// the same without it), Skip Blank Pages, and always the watermark, the
// stamps the device prints and the image shift.
struct Added {
    const char *name;
    const char *choose;
    const char *chooseLandscape;
    Placing placing;
    const Paper *paper;
    bool landscape;
};

const Added kAdded[] = {
    {"1 in 1", "", nullptr, {}, &kPapers[0], false},
    {"2 in 1", kChoose2In1, nullptr, {2}, &kPapers[1], true},
    {"4 in 1", kChoose4In1, nullptr, {4}, &kPapers[2], true},
    {"booklet, left (top) opening", kChooseBooklet, nullptr, {2, true}, &kPapers[0], true},
    {"booklet, right (bottom) opening", kChooseBookletRight, kChooseBookletBottom, {2, true}, &kPapers[1], false},
    {"poster 2 x 2", kChoosePoster, nullptr, {1, false, 4}, &kPapers[2], false},
};

// The four cases of each layout with what the sheet adds: the rule, the
// form in front of the document, Rotate 180 Degrees, Skip Blank Pages.
struct AddedCase {
    Rule rule;
    bool front, rotate, skip;
};
const AddedCase kAddedCases[] = {
    {Rule::All, false, false, false},
    {Rule::First, true, true, false},
    {Rule::Even, false, false, true},
    {Rule::Odd, true, true, true},
};

// The words of the job's header that the device's stamps and the image
// shift stand on.
const char *const kAddedWords[] = {"DATETIMEPRINT=ON", "PAGENUMBER=ALLCOVERS", "HEADERFOOTER=ON", "COPYGUARD=ON",
                                   "IMAGESHIFT=ON", "FRONTSHIFT=100,100,"};

// What each case adds, page by page (printprefs pictures a page each time
// it is shown), each page listed as it stands after the choice.
const char kAddToLayout[] = "page \"Layout\"; check \"Image Shift\"; click \"Image Shift...\"; "
                            "click \"Millimetres\"; type 1258 \"10\"; type 1269 \"10\"; ok";
const char kAddToWatermarkOverlay[] =
    "page \"Watermark/Overlay\"; check \"Watermark\"; check \"Date / Time\"; check \"Page Number\"; "
    "check \"Header / Footer\"; check \"Copy Protect\"; check \"Overlay\"; click \"Overlay Information...\"";

// The colour of page p's corner marks: its own red, full blue.
std::string PageColour(int p)
{
    char c[8];
    snprintf(c, sizeof c, "#%02X00FF", p);
    return c;
}

// The page whose colour a mark was painted with; 0 for none.
int PageOfBrush(const std::vector<uint8_t> &b)
{
    return b.size() == 3 && b[1] == 0 && b[2] == 255 && b[0] >= 1 && b[0] <= kPages ? b[0] : 0;
}

// The document for a printable area of w x h dots: on every page a frame
// along the area's edge and a filled square in each of its corners, in the
// page's own colour, in device pixels from the paper's corner; the page
// numbered blank (from 1; 0 for none) draws nothing.
std::string FramedPages(int w, int h, int pages, int blank)
{
    const int l = 99, t = 99, r = 99 + w, b = 99 + h, s = 120;
    auto num = [](int v) { return std::to_string(v); };
    std::string doc;
    for (int p = 1; p <= pages; ++p) {
        doc += "page\n";
        if (p == blank)
            continue;
        doc += "units px\npen black 0\nbrush none\nrect " + num(l) + " " + num(t) + " " + num(r) + " " + num(b) +
               "\npen none\nbrush " + PageColour(p) + "\n";
        const int xs[2] = {l + 10, r - 10 - s}, ys[2] = {t + 10, b - 10 - s};
        for (int y : ys)
            for (int x : xs)
                doc += "rect " + num(x) + " " + num(y) + " " + num(x + s) + " " + num(y + s) + "\n";
    }
    return doc;
}

// The overlay form made for a printable area of w x h dots, drawn as the
// pages are: a green frame 40 dots in from the area's edge and a word near
// each edge inside it, so that a form cut or laid across two pages shows.
std::string FormPage(int w, int h)
{
    const int l = 99, t = 99;
    auto num = [](int v) { return std::to_string(v); };
    return "units px\npage\npen #00A000 20\nbrush none\nrect " + num(l + 40) + " " + num(t + 40) + " " +
           num(l + w - 40) + " " + num(t + h - 40) + "\npen none\ntextcolor #00A000\nfont \"Arial\" 20 bold\n" +
           "align center top\ntext " + num(l + w / 2) + " " + num(t + 90) + " \"FORM-TOP\"\n" +
           "align center bottom\ntext " + num(l + w / 2) + " " + num(t + h - 90) + " \"FORM-BOTTOM\"\n" +
           "align left top\ntext " + num(l + 90) + " " + num(t + h / 2) + " \"FORM-L\"\n" +
           "align right top\ntext " + num(l + w - 90) + " " + num(t + h / 2) + " \"FORM-R\"\n";
}

// The form made for a paper and orientation: its name and how the Overlay
// Information dialog lists it.
std::string FormName(const Paper &p, bool landscape)
{
    return std::string(p.name) + (landscape ? " landscape" : " portrait");
}
std::string FormFile(size_t paper, bool landscape)
{
    return "form" + std::to_string(paper * 2 + (landscape ? 1 : 0)) + ".zfo";
}
std::string FormEntry(size_t paper, bool landscape)
{
    return FormFile(paper, landscape) + " (" + FormName(*kFormPapers[paper], landscape) + ")";
}
size_t FormIndex(const Paper *p)
{
    return (size_t)(std::find(std::begin(kFormPapers), std::end(kFormPapers), p) - std::begin(kFormPapers));
}

// The Overlay Information dialog's choices for the form of a paper and
// orientation under its rule.
std::string ChooseForm(size_t paper, bool landscape, Rule rule, bool front)
{
    return std::string("click \"Overlay Information...\"; select \"Form List\" \"") + FormEntry(paper, landscape) +
           "\"; select \"Pages\" \"" + RuleName(rule) + "\"; select \"Placement\" \"" +
           (front ? "In Front of Document" : "Behind Document") + "\"; ok";
}

// The document's pages on each sheet side, as the layout places them: the
// pages printed (in order; 0 for a cell a booklet leaves empty) go a cell
// at a time, the booklet's imposed (the last and the first page on the
// outer side of its first sheet, the second and the last but one on its
// inner side, and inwards), a poster's page on each of its tiles.
std::vector<std::vector<int>> SidesOf(const Placing &pl, std::vector<int> pages)
{
    std::vector<std::vector<int>> sides;
    if (pl.booklet) {
        while (pages.size() % 4)
            pages.push_back(0);
        const size_t n = pages.size();
        for (size_t i = 0; i < n / 4; ++i) {
            sides.push_back({pages[n - 1 - 2 * i], pages[2 * i]});
            sides.push_back({pages[2 * i + 1], pages[n - 2 - 2 * i]});
        }
        return sides;
    }
    for (size_t k = 0; k < pages.size(); k += (size_t)pl.cells) {
        std::vector<int> side(pages.begin() + (long)k, pages.begin() + (long)std::min(pages.size(), k + pl.cells));
        for (int t = 0; t < pl.tiles; ++t)
            sides.push_back(side);
    }
    return sides;
}

std::string Join(const std::vector<int> &v)
{
    std::string s;
    for (int x : v)
        s += (s.empty() ? "" : ",") + std::to_string(x);
    return "[" + s + "]";
}

// One case: how it is chosen and printed, and what its job must place.
struct Case {
    std::string what, job, doc, choose;
    const Paper *paper = nullptr;
    const Paper *sheet = nullptr;      // the output paper; null: the document's
    bool formAtPageSize = true;
    // A form made on another paper than the document's (null: the
    // document's), with the scale it is laid at on the sheet (0: not
    // looked at), and whether it is fitted to the output paper; unfitted,
    // a form of a larger paper than the sheet may run off it.
    const Paper *formPaper = nullptr;
    double formScale = 0;
    bool formFitted = false, formMayRunOff = false;
    bool landscape = false;
    Placing placing;
    int pages = kPages, blank = 0;
    Rule rule = Rule::None;
    bool front = false, watermark = false, rotate = false, skip = false, words = false;
    int turnOf = -1;   // the case Rotate 180 Degrees is compared with
};

std::string BoxText(const xlcheck::Box &b)
{
    char t[96];
    snprintf(t, sizeof t, "(%.0f,%.0f,%.0f,%.0f)", b.l, b.t, b.r, b.b);
    return t;
}

bool Inside(const xlcheck::Box &b, const xlcheck::Box &in, double slack = 0)
{
    return b.l >= in.l - slack && b.t >= in.t - slack && b.r <= in.r + slack && b.b <= in.b + slack;
}

void Grow(xlcheck::Box *into, const xlcheck::Box &b, bool *any)
{
    if (!*any) {
        *into = b;
        *any = true;
        return;
    }
    into->l = std::min(into->l, b.l), into->t = std::min(into->t, b.t);
    into->r = std::max(into->r, b.r), into->b = std::max(into->b, b.b);
}

// What a job places on its sheet sides against what its case asks for: a
// line for each side and thing that differs.
std::vector<std::string> CheckPlaced(const Case &c, const std::vector<xlcheck::SheetSide> &sides,
                                     const xlcheck::Result &job, const std::vector<xlcheck::SheetSide> *unturned)
{
    std::vector<std::string> faults;
    std::vector<int> printed;
    for (int p = 1; p <= c.pages; ++p)
        if (!(c.skip && p == c.blank))
            printed.push_back(p);
    // The rule counts the pages as the job prints them.
    auto ordinal = [&](int p) { return (int)(std::find(printed.begin(), printed.end(), p) - printed.begin()) + 1; };
    const std::vector<std::vector<int>> want = SidesOf(c.placing, printed);
    if (sides.size() != want.size())
        faults.push_back(std::to_string(sides.size()) + " sheet sides, not " + std::to_string(want.size()));
    if (unturned && sides.size() != unturned->size())
        faults.push_back(std::to_string(sides.size()) + " sheet sides, and " + std::to_string(unturned->size()) +
                         " without Rotate 180 Degrees");
    // The document page's paper in the page's own units (from the
    // printable area's corner).
    const double pw = c.landscape ? c.paper->paperHeight : c.paper->paperWidth;
    const double ph = c.landscape ? c.paper->paperWidth : c.paper->paperHeight;
    const xlcheck::Box page{-99 - 2, -99 - 2, pw - 99 + 2, ph - 99 + 2};
    // The page's longer printable side in its units: its corner marks span
    // it but 10 dots at each end.
    const double printableLong = std::max(c.paper->width, c.paper->height);
    const Paper &sheetPaper = c.sheet ? *c.sheet : *c.paper;
    for (size_t k = 0; k < sides.size() && k < want.size(); ++k) {
        const std::string at = "side " + std::to_string(k + 1) + ": ";
        const xlcheck::SheetSide &side = sides[k];
        // The overlay form's runs, each with the box round its marks.
        struct FormRun {
            size_t at = 0;
            xlcheck::Box box;
            bool any = false;
        };
        std::vector<FormRun> forms;
        for (size_t i = 0; i < side.runs.size(); ++i) {
            const xlcheck::StreamRun &run = side.runs[i];
            if (run.name.size() < 2 || run.name[0] != 'O')
                continue;
            FormRun f;
            f.at = run.marksBefore;
            const size_t end = i + 1 < side.runs.size() ? side.runs[i + 1].marksBefore : side.marks.size();
            for (size_t m = run.marksBefore; m < end; ++m)
                if (side.marks[m].stream == run.name)
                    Grow(&f.box, side.marks[m].box, &f.any);
            forms.push_back(f);
        }
        // The pages placed (by their marks' colour, the form's own marks
        // aside), each with the box round its marks and where they lie
        // among the side's marks, and the watermark's outputs: those of
        // one watermark lie together (a simulated bold is several).
        std::set<int> placed;
        struct PagePlace {
            xlcheck::Box box;
            bool any = false;
            size_t first = 0, last = 0;
        };
        std::map<int, PagePlace> places;
        std::vector<xlcheck::Box> stamps;
        std::string offPaper;
        const bool across = side.orientation == 1 || side.orientation == 3;
        const xlcheck::Box sheet{-2, -2, (across ? sheetPaper.paperHeight : sheetPaper.paperWidth) + 2.0,
                                 (across ? sheetPaper.paperWidth : sheetPaper.paperHeight) + 2.0};
        for (size_t m = 0; m < side.marks.size(); ++m) {
            const xlcheck::PlacedMark &mark = side.marks[m];
            if (mark.stream.size() > 1 && mark.stream[0] == 'O')
                continue;
            if (const int p = PageOfBrush(mark.brush)) {
                placed.insert(p);
                PagePlace &pp = places[p];
                if (!pp.any)
                    pp.first = m;
                pp.last = m + 1;
                Grow(&pp.box, mark.box, &pp.any);
            }
            if (mark.name != "Text")
                continue;
            const xlcheck::Box &d = mark.box;
            if (std::none_of(stamps.begin(), stamps.end(), [&](const xlcheck::Box &o) {
                    return std::abs(o.l + o.r - d.l - d.r) < 100 && std::abs(o.t + o.b - d.t - d.b) < 100;
                }))
                stamps.push_back(d);
            // Whole on its page's paper and, but on a poster's tiles of the
            // enlarged page, on the sheet's.
            if (offPaper.empty() && !Inside(mark.user, page))
                offPaper = "\"" + mark.text + "\" at " + BoxText(mark.user) + " in the page's units, off its paper";
            if (offPaper.empty() && c.placing.tiles == 1 &&
                (!Inside(d, sheet) || side.mediaSize != sheetPaper.mediaSize))
                offPaper = "\"" + mark.text + "\" at " + BoxText(d) + " off the sheet's paper " + BoxText(sheet) +
                           " (MediaSize " + std::to_string(side.mediaSize) + ")";
        }
        if (!offPaper.empty())
            faults.push_back(at + offPaper);
        std::vector<int> wantPages;
        size_t slots = 0;
        for (int p : want[k]) {
            slots += p != 0;
            if (p != 0 && p != c.blank)
                wantPages.push_back(p);
        }
        std::sort(wantPages.begin(), wantPages.end());
        const std::string got = Join(std::vector<int>(placed.begin(), placed.end()));
        if (got != Join(wantPages))
            faults.push_back(at + "pages " + got + ", not " + Join(wantPages));

        // Each form lies under one page: inside the box of that page's marks
        // and covering it as the form covers the page it was made on (its
        // frame 20 dots of the page inside the page's corner marks; a page
        // without marks, the blank one, is the one left), on the paper
        // where its page is, behind or in front of the page's marks.
        std::map<int, int> formsUnder;
        bool blankTaken = false;
        const bool blankHere = !c.skip && std::find(want[k].begin(), want[k].end(), c.blank) != want[k].end();
        for (const FormRun &f : forms) {
            if (!f.any) {
                faults.push_back(at + "an overlay form run paints nothing");
                continue;
            }
            int under = 0;
            for (const auto &[p, pp] : places)
                if (pp.any && Inside(f.box, pp.box, 3))
                    under = p;
            if (!under && !c.formAtPageSize && want[k].size() == 1)
                under = want[k][0];
            if (!under && blankHere && !blankTaken) {
                under = c.blank;
                blankTaken = true;
            }
            const auto pp = places.find(under);
            const bool marked = pp != places.end() && pp->second.any;
            if (c.placing.tiles == 1 && !c.formMayRunOff && !Inside(f.box, sheet) &&
                (!marked || Inside(pp->second.box, sheet)))
                faults.push_back(at + "the overlay form at " + BoxText(f.box) + " runs off the sheet's paper " +
                                 BoxText(sheet));
            if (!under) {
                std::string boxes;
                for (const auto &[p, pp] : places)
                    boxes += " " + std::to_string(p) + BoxText(pp.box);
                faults.push_back(at + "the overlay form at " + BoxText(f.box) + " lies under none of the pages:" +
                                 boxes);
                continue;
            }
            ++formsUnder[under];
            if (marked && c.formAtPageSize) {
                const xlcheck::Box &b = pp->second.box;
                // The page may lie turned in its cell: its longer side is
                // the longer one on the sheet.
                const double scale = std::max(b.r - b.l, b.b - b.t) / (printableLong - 20), gap = 50 * scale + 3;
                if (f.box.l - b.l > gap || f.box.t - b.t > gap || b.r - f.box.r > gap || b.b - f.box.b > gap)
                    faults.push_back(at + "the overlay form at " + BoxText(f.box) + " does not cover page " +
                                     std::to_string(under) + " at " + BoxText(b) + " as it covers its own page");
            }
            if (marked && (c.front ? f.at < pp->second.last : f.at > pp->second.first))
                faults.push_back(at + "the overlay form runs " + (c.front ? "before" : "after") + " a mark of page " +
                                 std::to_string(under));
        }
        for (int p : want[k]) {
            if (p == 0)
                continue;
            const int wantForms = RuleSelects(c.rule, ordinal(p)) ? 1 : 0;
            if (formsUnder[p] != wantForms)
                faults.push_back(at + "the overlay form lies " + std::to_string(formsUnder[p]) + " times under page " +
                                 std::to_string(p) + ", not " + std::to_string(wantForms) + " (" + RuleName(c.rule) +
                                 ")");
        }

        if (stamps.size() != (c.watermark ? slots : 0))
            faults.push_back(at + std::to_string(stamps.size()) + " watermarks on " + std::to_string(slots) +
                             " pages" + (c.watermark ? "" : " without one"));
        if (unturned && k < unturned->size() && side.orientation != ((*unturned)[k].orientation + 2) % 4)
            faults.push_back(at + "Orientation " + std::to_string(side.orientation) + " with Rotate 180 Degrees, " +
                             std::to_string((*unturned)[k].orientation) + " without it");
    }
    if (c.words) {
        std::string pjl;
        for (const std::string &l : job.pjl)
            pjl += l + "\n";
        for (const char *w : kAddedWords)
            if (pjl.find(w) == std::string::npos)
                faults.push_back(std::string("the job's words lack ") + w);
    }
    return faults;
}

// Where a page's marks (by their colour) or the overlay form's were placed:
// the scale they were painted at and where their units' origin lies on the
// sheet, from their boxes on the sheet against their boxes in the units
// they were painted in (a page one to a side is not turned).
struct Placement {
    double scale = 0, x = 0, y = 0;
    bool any = false;
};
Placement PlacementOf(const std::vector<xlcheck::PlacedMark> &marks, bool form)
{
    xlcheck::Box box, user;
    bool any = false, anyUser = false;
    for (const xlcheck::PlacedMark &m : marks) {
        const bool ofForm = m.stream.size() > 1 && m.stream[0] == 'O';
        if (ofForm != form || (!form && !PageOfBrush(m.brush)))
            continue;
        Grow(&box, m.box, &any);
        Grow(&user, m.user, &anyUser);
    }
    Placement p;
    if (!any || user.r <= user.l)
        return p;
    p.scale = (box.r - box.l) / (user.r - user.l);
    p.x = box.l - p.scale * user.l;
    p.y = box.t - p.scale * user.t;
    p.any = true;
    return p;
}

// The form of a case printed one to a side against the page on each side:
// at the scale the case asks; one of the document's paper at the page's
// place and scale; one not fitted to the output paper at the page's origin
// (at its own size, as without an output paper); one fitted with its
// paper's printable area centred on the sheet, as a page of that paper
// lies there.
std::vector<std::string> CheckFormFit(const Case &c, const std::vector<xlcheck::SheetSide> &sides)
{
    std::vector<std::string> faults;
    const Paper &form = c.formPaper ? *c.formPaper : *c.paper;
    const Paper &sheetPaper = c.sheet ? *c.sheet : *c.paper;
    auto num = [](double v) {
        char t[32];
        snprintf(t, sizeof t, "%.4f", v);
        return std::string(t);
    };
    for (size_t k = 0; k < sides.size(); ++k) {
        const std::string at = "side " + std::to_string(k + 1) + ": ";
        const Placement f = PlacementOf(sides[k].marks, true), pg = PlacementOf(sides[k].marks, false);
        if (!f.any || !pg.any) {
            faults.push_back(at + (f.any ? "no page marks" : "no form marks"));
            continue;
        }
        const std::string where = "the form at scale " + num(f.scale) + " from (" + num(f.x) + "," + num(f.y) +
                                  "), the page at " + num(pg.scale) + " from (" + num(pg.x) + "," + num(pg.y) + ")";
        if (std::abs(f.scale - c.formScale) > 0.0005)
            faults.push_back(at + where + ": the form's scale is not " + num(c.formScale));
        const bool atPage = std::abs(f.x - pg.x) <= 1.5 && std::abs(f.y - pg.y) <= 1.5;
        if (!c.formPaper && (std::abs(f.scale - pg.scale) > 0.0001 || !atPage))
            faults.push_back(at + where + ": a form of the document's paper not at the page's place and scale");
        if (c.formPaper && !c.formFitted && !atPage)
            faults.push_back(at + where + ": a form not fitted to the output paper not at the page's origin");
        if (c.formFitted) {
            const bool across = sides[k].orientation == 1 || sides[k].orientation == 3;
            const double sw = across ? sheetPaper.paperHeight : sheetPaper.paperWidth;
            const double sh = across ? sheetPaper.paperWidth : sheetPaper.paperHeight;
            const double fw = c.landscape ? form.height : form.width, fh = c.landscape ? form.width : form.height;
            const double mx = f.x + f.scale * fw / 2, my = f.y + f.scale * fh / 2;
            if (std::abs(mx - sw / 2) > 3 || std::abs(my - sh / 2) > 3)
                faults.push_back(at + where + ": the form's printable area centred at (" + num(mx) + "," + num(my) +
                                 "), not on the sheet's centre (" + num(sw / 2) + "," + num(sh / 2) + ")");
        }
    }
    return faults;
}

// The boxes the sheet adds with, as the Watermark/Overlay and Layout pages
// list them after the choice: each stays ticked and usable under the
// layout, and no icon beside Overlay says it is not printed.
void CheckSheetShows(const Case &c, const std::string &list)
{
    std::vector<const char *> boxes = {"Watermark",       "Overlay",      "Date / Time", "Page Number",
                                       "Header / Footer", "Copy Protect", "Image Shift"};
    if (c.rotate)
        boxes.push_back("Rotate 180 Degrees");
    if (c.skip)
        boxes.push_back("Skip Blank Pages");
    for (const char *box : boxes) {
        const std::string label = std::string(" check \"") + box + "\" ";
        const size_t at = list.find(label);
        const size_t end = list.find('\n', at);
        const std::string line = at == std::string::npos ? "" : list.substr(at, end - at);
        EXPECT_EQ(line, label + "checked") << "as the sheet shows it";
    }
    const size_t icon = list.find("  1219 ");
    EXPECT_EQ(icon, std::string::npos) << "the overlay's icon: " << list.substr(icon, list.find('\n', icon) - icon);
}

class LayoutClip : public TempDirTest {};

}  // namespace

TEST_F(LayoutClip, EveryMarkOfEveryPageIsInsideTheClipInEveryLayout)
{
    // printprefs with its pictures in the test's folder (a worker below
    // names a folder of its own in it).
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "' --png-dir '" + dir;
    const std::string host = std::string("'") + PRINTHOST_PATH + "'";
    auto docName = [](const Paper &p, bool landscape, bool shortDoc) {
        return std::string(p.name) + (landscape ? "-landscape" : "-portrait") + (shortDoc ? "-short" : "") + ".page";
    };
    for (const Paper *pp : kFormPapers)
        for (bool landscape : {false, true}) {
            const Paper &p = *pp;
            const int w = landscape ? p.height : p.width, h = landscape ? p.width : p.height;
            Spit(Path(docName(p, landscape, false)), FramedPages(w, h, kPages, 0));
            Spit(Path(docName(p, landscape, true)), FramedPages(w, h, kShortPages, kBlankPage));
        }

    // The printer with an overlay form for each paper and orientation, each
    // made by printing its frame on that paper with Create... ticked, then
    // Create... unticked again.
    auto basic = [](const Paper &p, bool landscape) {
        return std::string("page \"Basic\"; select \"Original Size\" \"") + p.name + "\"; click \"" +
               (landscape ? "Landscape" : "Portrait") + "\"";
    };
    const std::string state = " --state '" + Path("state") + "'";
    ASSERT_EQ(RunShell(prefs + "'" + state + " -e 'page \"Watermark/Overlay\"; check \"Create...\"'", Path("out"),
                       Path("err"))
                  .rc,
              0)
        << Slurp(Path("err"));
    std::string makeForms;
    for (size_t i = 0; i < std::size(kFormPapers); ++i)
        for (bool landscape : {false, true}) {
            const Paper &p = *kFormPapers[i];
            const std::string id = "form" + std::to_string(i * 2 + landscape);
            Spit(Path(id + ".page"), FormPage(landscape ? p.height : p.width, landscape ? p.width : p.height));
            makeForms += prefs + "'" + state + " --document -o '" + Path(id + ".dm") + "' -e '" + basic(p, landscape) +
                         "' >/dev/null && " + host + state + " -q --devmode '" + Path(id + ".dm") + "' --form-file '" +
                         Path(FormFile(i, landscape)) + "' --form-name '" + FormName(p, landscape) + "' '" +
                         Path(id + ".page") + "' && ";
        }
    ASSERT_EQ(RunShell(makeForms + prefs + "'" + state + " -e 'page \"Watermark/Overlay\"; uncheck \"Create...\"'",
                       Path("out"), Path("err"))
                  .rc,
              0)
        << Slurp(Path("err"));

    // The cases: every layout on every paper, then every layout with what
    // the sheet adds on one paper each.
    // On Letter and A4 each layout prints the overlay form too, by each
    // rule, behind the document or in front of it by turns.
    std::vector<Case> cases;
    for (size_t pi = 0; pi < std::size(kPapers); ++pi)
        for (bool landscape : {false, true})
            for (size_t li = 0; li < std::size(kLayouts); ++li)
                for (size_t ri = 0; ri < std::size(kRules); ++ri) {
                    const Paper &p = kPapers[pi];
                    const Layout &l = kLayouts[li];
                    const bool letterOrA4 = pi < 2;
                    if (l.output && !letterOrA4)
                        continue;
                    // Envelope #10, and the layout that prints the form on
                    // every paper, take one case; the others one per rule.
                    if (ri > 0 && (l.form || !letterOrA4))
                        continue;
                    Case c;
                    c.paper = &p;
                    c.sheet = l.output;
                    c.formAtPageSize = l.formAtPageSize;
                    c.landscape = landscape;
                    c.placing = l.placing;
                    c.doc = Path(docName(p, landscape, false));
                    c.choose = basic(p, landscape);
                    const char *layout = landscape && l.chooseLandscape ? l.chooseLandscape : l.choose;
                    if (*layout)
                        c.choose += std::string("; ") + layout;
                    if (l.form || letterOrA4) {
                        c.rule = l.form ? Rule::All : kRules[ri];
                        c.front = !l.form && (li + pi + landscape + ri) % 2 == 1;
                        c.choose += "; page \"Watermark/Overlay\"; check \"Overlay\"; " +
                                    ChooseForm(pi, landscape, c.rule, c.front);
                    }
                    c.what = std::string(l.name) + ", " + p.name + (landscape ? " landscape" : " portrait");
                    if (c.rule != Rule::None)
                        c.what += std::string(", the overlay on ") + RuleName(c.rule) +
                                  (c.front ? " in front" : " behind");
                    c.watermark = l.watermark;
                    cases.push_back(c);
                }
    // A form made on one paper under a document on another (or the same),
    // one page a side with each Output Paper Size, portrait and landscape,
    // the form behind the portrait pages and in front of the landscape ones.
    for (const FormFit &ff : kFormFits)
        for (const Paper *out : kFitOutputs)
            for (bool landscape : {false, true}) {
                Case c;
                c.paper = ff.doc;
                c.sheet = out;
                c.landscape = landscape;
                c.doc = Path(docName(*ff.doc, landscape, false));
                c.choose = basic(*ff.doc, landscape);
                if (out)
                    c.choose += std::string("; select \"Output Paper Size\" \"") + out->name + "\"";
                c.rule = Rule::All;
                c.front = landscape;
                c.choose += "; page \"Watermark/Overlay\"; check \"Overlay\"; " +
                            ChooseForm(FormIndex(ff.form), landscape, c.rule, c.front);
                const bool other = ff.form != ff.doc;
                c.formPaper = other ? ff.form : nullptr;
                c.formAtPageSize = !other;
                // An output paper of the document's size fits nothing.
                c.formFitted =
                    out && (out->paperWidth != ff.doc->paperWidth || out->paperHeight != ff.doc->paperHeight);
                c.formScale = c.formFitted ? std::min((double)out->width / ff.form->width,
                                                      (double)out->height / ff.form->height)
                                           : 1.0;
                c.formMayRunOff = other && !c.formFitted && (ff.form->paperWidth > ff.doc->paperWidth ||
                                                             ff.form->paperHeight > ff.doc->paperHeight);
                c.what = std::string("1 in 1, ") + ff.doc->name + (landscape ? " landscape" : " portrait") + ", " +
                         (other ? std::string("a ") + ff.form->name + " form" : std::string("the form of its paper")) +
                         (c.front ? " in front" : " behind") + ", output " + (out ? out->name : "none");
                cases.push_back(c);
            }
    for (const Added &a : kAdded)
        for (const AddedCase &ac : kAddedCases) {
            Case c;
            c.what = std::string(a.name) + " with the overlay on " + RuleName(ac.rule) +
                     (ac.front ? " in front" : " behind") + (ac.rotate ? ", Rotate 180 Degrees" : "") +
                     (ac.skip ? ", Skip Blank Pages" : "") + ", watermark, stamps and image shift, " + a.paper->name +
                     (a.landscape ? " landscape" : " portrait");
            c.paper = a.paper;
            c.landscape = a.landscape;
            c.placing = a.placing;
            c.doc = Path(docName(*a.paper, a.landscape, true));
            c.pages = kShortPages;
            c.blank = kBlankPage;
            c.choose = basic(*a.paper, a.landscape);
            const char *layout = a.landscape && a.chooseLandscape ? a.chooseLandscape : a.choose;
            if (*layout)
                c.choose += std::string("; ") + layout;
            c.choose += std::string("; ") + kAddToLayout;
            if (ac.rotate)
                c.choose += "; check \"Rotate 180 Degrees\"";
            if (ac.skip)
                c.choose += "; check \"Skip Blank Pages\"";
            const size_t paper = (size_t)(a.paper - kPapers);
            c.choose += std::string("; list; ") + kAddToWatermarkOverlay + "; select \"Form List\" \"" +
                        FormEntry(paper, a.landscape) + "\"; select \"Pages\" \"" + RuleName(ac.rule) +
                        "\"; select \"Placement\" \"" + (ac.front ? "In Front of Document" : "Behind Document") +
                        "\"; ok; list";
            c.rule = ac.rule;
            c.front = ac.front;
            c.watermark = true;
            c.rotate = ac.rotate;
            c.skip = ac.skip;
            c.words = true;
            if (ac.rotate)
                c.turnOf = (int)cases.size() - 1;
            cases.push_back(c);
        }

    // Shared out over four workers.  The cases that print the overlay form
    // need the stored form: those runs have a copy of the state folder for
    // each worker (a run holds its folder's lock throughout); the others a
    // printer installed afresh for the run.
    const int kWorkers = 4;
    std::vector<std::string> scripts(kWorkers);
    for (size_t n = 0; n < cases.size(); ++n) {
        Case &c = cases[n];
        const std::string id = "case" + std::to_string(n);
        c.job = Path(id + ".prn");
        const std::string wstate = c.rule != Rule::None
                                       ? " --state '" + Path("state" + std::to_string(n % kWorkers)) + "'"
                                       : " --state :memory:";
        // Each worker's pictures go to a folder of its own.
        scripts[n % kWorkers] += prefs + "/png" + std::to_string(n % kWorkers) + "'" + wstate + " --document -o '" +
                                 Path(id + ".dm") + "' -e '" + c.choose + "' >'" + Path(id + ".list") + "' 2>'" +
                                 Path(id + ".err") +
                                 "' && " + host + wstate + " -q --devmode '" + Path(id + ".dm") + "' -o '" + c.job +
                                 "' '" + c.doc + "' 2>>'" + Path(id + ".err") + "'\n";
    }
    std::string all;
    for (int k = 0; k < kWorkers; ++k) {
        const std::string sk = Path("state" + std::to_string(k));
        Spit(Path("worker" + std::to_string(k) + ".sh"), scripts[k]);
        all += "(mkdir '" + Path("png" + std::to_string(k)) + "' && cp -r '" + Path("state") + "' '" + sk +
               "' && sh '" + Path("worker" + std::to_string(k) + ".sh") + "') & ";
    }
    ASSERT_EQ(std::system(("(" + all + "wait)").c_str()), 0);

    xlcheck::FactWords facts;
    std::string err;
    ASSERT_TRUE(facts.LoadData(PD_DATA_DIR, &err)) << err;
    std::vector<std::vector<xlcheck::SheetSide>> placed(cases.size());
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case &c = cases[n];
        SCOPED_TRACE(c.what);
        const std::string job = Slurp(c.job);
        if (job.empty()) {
            ADD_FAILURE() << "no job: " << Slurp(Path("case" + std::to_string(n) + ".err"));
            continue;
        }
        const xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
        EXPECT_TRUE(r.errors.empty()) << r.errors.front();
        xlcheck::ClipOptions area;
        area.pageWidth = c.landscape ? c.paper->height : c.paper->width;
        area.pageHeight = c.landscape ? c.paper->width : c.paper->height;
        const std::vector<xlcheck::ClipCut> cuts = xlcheck::FindClipCuts(r, area);
        std::string said;
        for (size_t k = 0; k < cuts.size() && k < 4; ++k)
            said += "\n  " + cuts[k].Describe();
        EXPECT_TRUE(cuts.empty()) << cuts.size() << " marks cut:" << said;
        for (const xlcheck::FactClash &f : xlcheck::FindFactClashes(r, facts))
            ADD_FAILURE() << f.Describe();
        placed[n] = xlcheck::FollowSheets(r);
        const std::vector<std::string> faults =
            CheckPlaced(c, placed[n], r, c.turnOf >= 0 ? &placed[(size_t)c.turnOf] : nullptr);
        said.clear();
        for (size_t k = 0; k < faults.size() && k < 8; ++k)
            said += "\n  " + faults[k];
        EXPECT_TRUE(faults.empty()) << faults.size() << " differences from what the sheet shows:" << said;
        if (c.formScale > 0) {
            const std::vector<std::string> fit = CheckFormFit(c, placed[n]);
            said.clear();
            for (size_t k = 0; k < fit.size() && k < 4; ++k)
                said += "\n  " + fit[k];
            EXPECT_TRUE(fit.empty()) << fit.size() << " differences in where and how large the form is laid:" << said;
        }
        if (c.words)
            CheckSheetShows(c, Slurp(Path("case" + std::to_string(n) + ".list")));
    }
}
