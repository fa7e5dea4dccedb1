// Every page whole in every layout: a document of pages with a frame at the
// printable area's edge and a filled mark in each of its corners, printed
// through each layout the sample offers (1 to 16 in 1, booklet opening left
// and right, poster, 2-sided with a binding margin and an image shift, zoom
// down and up, an overlay form under the pages, a watermark) on Letter, A4
// and Envelope #10, portrait and landscape.  Each layout is chosen on the
// document sheet with printprefs as a person chooses it, the document printed
// by printhost with that DEVMODE, and the job read back: every mark of every
// page, in every cell, is painted inside the clip in force where it lies
// within the page's printable area (the stream checker follows the clip),
// and every page says of its paper, tray, media type, orientation, sides
// and copies what the job's PJL says.
#include "clipcheck.h"
#include "jobfacts.h"
#include "xlcheck.h"
#include "filetest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A document paper: its name on the Basic page and its printable area in
// device dots (600 dpi), portrait, 99 dots in from the paper's top-left
// corner as the sample's papers have it.
struct Paper {
    const char *name;
    int width, height;
};

const Paper kPapers[] = {
    {"Letter", 4902, 6402},
    {"A4", 4762, 6818},
    {"Envelope #10", 2277, 5502},
};

// A layout and how it is chosen on the sheet (after the paper and the
// orientation, on the Basic page); for a landscape document by its own
// actions when they differ.
struct Layout {
    const char *name;
    const char *choose;
    const char *chooseLandscape = nullptr;
    bool form = false;   // prints the overlay form the printer keeps
};

const Layout kLayouts[] = {
    {"1 in 1", ""},
    {"2 in 1", "page \"Layout\"; check \"Pages per Sheet\"; select \"Pages per Sheet\" \"2 in 1\""},
    {"4 in 1", "page \"Layout\"; check \"Pages per Sheet\"; select \"Pages per Sheet\" \"4 in 1\""},
    {"6 in 1", "page \"Layout\"; check \"Pages per Sheet\"; select \"Pages per Sheet\" \"6 in 1\""},
    {"9 in 1", "page \"Layout\"; check \"Pages per Sheet\"; select \"Pages per Sheet\" \"9 in 1\""},
    {"16 in 1", "page \"Layout\"; check \"Pages per Sheet\"; select \"Pages per Sheet\" \"16 in 1\""},
    {"booklet, left (top) opening", "page \"Layout\"; select \"Print Type\" \"Booklet\""},
    {"booklet, right (bottom) opening",
     "page \"Layout\"; select \"Print Type\" \"Booklet\"; click \"Booklet Setting...\"; "
     "select \"Opening Direction\" \"Right Opening\"; ok",
     "page \"Layout\"; select \"Print Type\" \"Booklet\"; click \"Booklet Setting...\"; "
     "select \"Opening Direction\" \"Bottom Opening\"; ok"},
    {"poster 2 x 2", "page \"Layout\"; check \"Pages per Sheet\"; select \"Pages per Sheet\" \"Poster 2 x 2\""},
    {"2-sided, binding margin and image shift",
     "page \"Layout\"; select \"Print Type\" \"2-sided\"; check \"Binding Margin\"; click \"Binding Margin...\"; "
     "click \"Millimetres\"; type \"Front\" \"15\"; ok; check \"Image Shift\"; click \"Image Shift...\"; "
     "click \"Millimetres\"; type 1258 \"10\"; type 1269 \"10\"; ok"},
    {"zoom 70 %", "page \"Basic\"; click 1228; type 1033 \"70\""},
    {"zoom 150 %", "page \"Basic\"; click 1228; type 1033 \"150\""},
    {"overlay", "page \"Watermark/Overlay\"; check \"Overlay\"", nullptr, true},
    {"watermark", "page \"Watermark/Overlay\"; check \"Watermark\""},
};

// Pages enough to fill every cell of 16 in 1.
const int kPages = 16;

// The document for a printable area of w x h dots: on every page a frame
// along the area's edge and a filled square in each of its corners, in
// device pixels from the paper's corner.
std::string FramedPages(int w, int h)
{
    const int l = 99, t = 99, r = 99 + w, b = 99 + h, s = 120;
    auto num = [](int v) { return std::to_string(v); };
    std::string page = "units px\npen black 0\nbrush none\nrect " + num(l) + " " + num(t) + " " + num(r) + " " +
                       num(b) + "\npen none\nbrush blue\n";
    const int xs[2] = {l + 10, r - 10 - s}, ys[2] = {t + 10, b - 10 - s};
    for (int y : ys)
        for (int x : xs)
            page += "rect " + num(x) + " " + num(y) + " " + num(x + s) + " " + num(y + s) + "\n";
    std::string doc;
    for (int p = 0; p < kPages; ++p)
        doc += "page\n" + page;
    return doc;
}

class LayoutClip : public TempDirTest {};

}  // namespace

TEST_F(LayoutClip, EveryMarkOfEveryPageIsInsideTheClipInEveryLayout)
{
    // printprefs with its pictures in the test's folder (a worker below
    // names a folder of its own in it).
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "' --png-dir '" + dir;
    const std::string host = std::string("'") + PRINTHOST_PATH + "'";
    for (const Paper &p : kPapers) {
        Spit(Path(std::string(p.name) + "-portrait.page"), FramedPages(p.width, p.height));
        Spit(Path(std::string(p.name) + "-landscape.page"), FramedPages(p.height, p.width));
    }

    // The printer with an overlay form made by printing the framed Letter
    // page, Create... then unticked again.
    const std::string state = " --state '" + Path("state") + "'";
    ASSERT_EQ(RunShell(prefs + "'" + state + " -e 'page \"Watermark/Overlay\"; check \"Create...\"'", Path("out"),
                       Path("err"))
                  .rc,
              0)
        << Slurp(Path("err"));
    ASSERT_EQ(RunShell(host + state + " -q --form-file '" + Path("form.zfo") + "' --form-name Frame '" +
                           Path("Letter-portrait.page") + "'",
                       Path("out"), Path("err"))
                  .rc,
              0)
        << Slurp(Path("err"));
    ASSERT_EQ(RunShell(prefs + "'" + state + " -e 'page \"Watermark/Overlay\"; uncheck \"Create...\"'", Path("out"),
                       Path("err"))
                  .rc,
              0)
        << Slurp(Path("err"));

    // The cases, shared out over four workers.  Only the overlay needs the
    // stored form: those runs have a copy of the state folder for each
    // worker (a run holds its folder's lock throughout); the others a
    // printer installed afresh for the run.
    struct Case {
        std::string what, job;
        int width, height;
    };
    std::vector<Case> cases;
    const int kWorkers = 4;
    std::vector<std::string> scripts(kWorkers);
    for (const Paper &p : kPapers)
        for (bool landscape : {false, true})
            for (const Layout &l : kLayouts) {
                const size_t n = cases.size();
                const std::string id = "case" + std::to_string(n);
                const std::string orient = landscape ? "landscape" : "portrait";
                Case c{std::string(l.name) + ", " + p.name + " " + orient, Path(id + ".prn"),
                       landscape ? p.height : p.width, landscape ? p.width : p.height};
                const std::string wstate =
                    l.form ? " --state '" + Path("state" + std::to_string(n % kWorkers)) + "'" : " --state :memory:";
                std::string choose = std::string("page \"Basic\"; select \"Original Size\" \"") + p.name +
                                     "\"; click \"" + (landscape ? "Landscape" : "Portrait") + "\"";
                const char *layout = landscape && l.chooseLandscape ? l.chooseLandscape : l.choose;
                if (*layout)
                    choose += std::string("; ") + layout;
                // Each worker's pictures go to a folder of its own.
                scripts[n % kWorkers] += prefs + "/png" + std::to_string(n % kWorkers) + "'" + wstate +
                                         " --document -o '" + Path(id + ".dm") + "' -e '" + choose +
                                         "' >/dev/null 2>'" + Path(id + ".err") + "' && " + host + wstate +
                                         " -q --devmode '" + Path(id + ".dm") + "' -o '" + c.job + "' '" +
                                         Path(std::string(p.name) + "-" + orient + ".page") + "' 2>>'" +
                                         Path(id + ".err") + "'\n";
                cases.push_back(c);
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
        area.pageWidth = c.width;
        area.pageHeight = c.height;
        const std::vector<xlcheck::ClipCut> cuts = xlcheck::FindClipCuts(r, area);
        std::string said;
        for (size_t k = 0; k < cuts.size() && k < 4; ++k)
            said += "\n  " + cuts[k].Describe();
        EXPECT_TRUE(cuts.empty()) << cuts.size() << " marks cut:" << said;
        for (const xlcheck::FactClash &f : xlcheck::FindFactClashes(r, facts))
            ADD_FAILURE() << f.Describe();
    }
}
