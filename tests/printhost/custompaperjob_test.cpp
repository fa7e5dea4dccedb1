// A custom paper changed after a document chose it: resized, deleted, or
// deleted and another added, which takes the code the first one freed; then
// the first added again at its size, in the next free code; and deleted
// while it was the sheet the document printed on.  The printer's custom
// papers are changed on its properties' Settings page (Custom Paper...) and
// the document's paper is chosen on the Basic page, as a person does it
// with printprefs; the document is printed by printhost from the stored
// settings, from an application's DEVMODE and from a settings file, each
// made while the first paper was chosen.  A record keeps its custom paper's
// code and size: each job prints the paper the Basic page shows for the
// same settings, the paper of the record's size (in whichever code it is
// now), or the default paper, said, when the printer has no paper of that
// size (a paper resized is another paper to the record: it cannot tell a
// resize from another paper put in the code).
#include "xlcheck.h"
#include "filetest.h"
#include "proctemp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace custompaperjob {

// The custom paper the document chooses: "Photo", 150 x 200 mm.
const char *const kAddPhoto = "page \"Settings\"; click \"Custom Paper...\"; click \"Add\"; click \"Millimetres\"; "
                              "type \"Name\" \"Photo\"; type \"Width\" \"150\"; type \"Length\" \"200\"; ok";

// Photo deleted at its first size and at the one it is given.
#define PD_DELETE_PHOTO(size)                                                                                          \
    "page \"Settings\"; click \"Custom Paper...\"; select \"Custom Paper List\" \"Photo\t(" size                     \
    " mm)\"; click \"Delete\"; answer yes; ok"

// A change of the printer's custom papers, what the Basic page's list shows
// after it, and what the job says: its paper word, its width and length in
// mils ("(none)": no such line) and the page's MediaSize; and the line
// printhost says of the paper (empty: none).
struct Change {
    const char *what;
    const char *script;  // of the printer properties
    const char *shown, *paper, *width, *length;
    int mediaSize;
    const char *said;
};

// The paper the document chose, said to be gone.
#define PD_PHOTO_GONE(setting, instead)                                                                                \
    "its setting \"" setting "\", whose custom paper (150.0 x 200.0 mm) is not in the paper list: " instead " is used."

// Applied in this order to one printer whose document paper is Photo.
const Change kChangesOfThePaper[] = {
    {"Photo made 180 mm wide",
     "page \"Settings\"; click \"Custom Paper...\"; select \"Custom Paper List\" \"Photo\t(150.0 x 200.0 mm)\"; "
     "type \"Width\" \"180\"; ok",
     "Letter", "LETTER", "(none)", "(none)", 0, PD_PHOTO_GONE("Original Size", "Letter")},
    {"Photo deleted", PD_DELETE_PHOTO("180.0 x 200.0"), "Letter", "LETTER", "(none)", "(none)", 0,
     PD_PHOTO_GONE("Original Size", "Letter")},
    {"Card added, which takes the code Photo had",
     "page \"Settings\"; click \"Custom Paper...\"; click \"Add\"; click \"Millimetres\"; type \"Name\" \"Card\"; "
     "type \"Width\" \"100\"; type \"Length\" \"300\"; ok",
     "Letter", "LETTER", "(none)", "(none)", 0, PD_PHOTO_GONE("Original Size", "Letter")},
    {"Photo added again at 150 x 200 mm, in the next code", kAddPhoto, "Photo", "CUSTOM", "5906", "7874", 50, ""},
};

// On a printer whose Letter document prints on Photo.
const Change kChangesOfTheSheet[] = {
    {"Photo deleted", PD_DELETE_PHOTO("150.0 x 200.0"), "Same as Original Size", "LETTER", "(none)", "(none)", 0,
     PD_PHOTO_GONE("Output Paper Size", "Same as Original Size")},
};

// What a job says of its paper.
struct Paper {
    std::string paper, width, length;
    int mediaSize = -1;
    bool operator==(const Paper &o) const
    {
        return paper == o.paper && width == o.width && length == o.length && mediaSize == o.mediaSize;
    }
};

std::ostream &operator<<(std::ostream &s, const Paper &p)
{
    return s << "PAPER=" << p.paper << " PAPERWIDTH=" << p.width << " PAPERLENGTH=" << p.length
             << " MediaSize=" << p.mediaSize;
}

class CustomPaperJob : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::string state;

    void SetUp() override
    {
        const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = proctemp::Dir() / (std::string("custompaper-") + t->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        state = " --state '" + Path("state") + "'";
    }
    std::string Path(const std::string &name) const { return (dir / name).string(); }

    Outcome Run(const char *tool, const std::string &args) const
    {
        return RunShell(std::string("'") + tool + "'" + state + " " + args, Path("out"), Path("err"));
    }
    void Prefs(const std::string &args)
    {
        Outcome o = Run(PRINTPREFS_PATH, "--png-dir '" + Path("") + "' " + args);
        ASSERT_EQ(o.rc, 0) << args << "\n" << o.err;
    }
    void Properties(const char *script) { Prefs(std::string("--printer-properties -e '") + script + "'"); }

    // What a list of the Basic page shows for the settings (args as
    // printprefs takes them; the document sheet stores nothing).
    std::string Shown(const char *list, const std::string &args)
    {
        Outcome o = Run(PRINTPREFS_PATH, "--png-dir '" + Path("") + "' --document --list " + args +
                                             " -e 'page \"Basic\"'");
        EXPECT_EQ(o.rc, 0) << o.err;
        const std::string key = std::string("combo \"") + list + "\" = \"";
        const size_t at = o.out.find(key);
        if (at == std::string::npos)
            return "(nothing shown)";
        const size_t from = at + key.size();
        return o.out.substr(from, o.out.find('"', from) - from);
    }

    // The paper of the document printed with the arguments, and what
    // printhost said of the settings (its warnings' lines, without their
    // lead).
    Paper Print(const std::string &args, std::string &said)
    {
        Paper p;
        std::remove(Path("job.prn").c_str());
        Outcome o = Run(PRINTHOST_PATH, "-q -o '" + Path("job.prn") + "' " + args + " '" + SAMPLE_PAGE + "'");
        EXPECT_EQ(o.rc, 0) << args << "\n" << o.err;
        said = o.err;
        const std::string lead = "printhost: warning: the job is printed without ";
        if (said.compare(0, lead.size(), lead) == 0)
            said.erase(0, lead.size());
        if (!said.empty() && said.back() == '\n')
            said.pop_back();
        const std::string bytes = Slurp(Path("job.prn"));
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)bytes.data(), bytes.size());
        EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
        auto set = [&](const std::string &name) { return PjlSet(r.pjl, name); };
        p.paper = set("PAPER");
        p.width = set("PAPERWIDTH");
        p.length = set("PAPERLENGTH");
        for (const xlcheck::Op &op : r.ops)
            if (op.name == "BeginPage") {
                if (const xlcheck::Attr *a = op.find(0x25))
                    p.mediaSize = (int)a->v.integer(0);
                break;
            }
        return p;
    }

    template <size_t N> void Check(const char *list, const Change (&changes)[N], bool allWays);
};

// Photo added and chosen in the Basic page's list, then the changes made
// one after another, each followed by the ways of printing: the stored
// settings, and with allWays also an application's DEVMODE (the sheet's
// answer) and a settings file of the document's settings (the printer's
// export without its custom papers, which the file would otherwise put
// back), both made while Photo was chosen.
template <size_t N> void CustomPaperJob::Check(const char *list, const Change (&changes)[N], bool allWays)
{
    ASSERT_NO_FATAL_FAILURE(Properties(kAddPhoto));
    ASSERT_NO_FATAL_FAILURE(
        Prefs("-o '" + Path("photo.dm") + "' -e 'page \"Basic\"; select \"" + list + "\" \"Photo\"'"));
    if (allWays) {
        ASSERT_EQ(Run(PRINTHOST_PATH, "--export-settings '" + Path("printer.txt") + "'").rc, 0);
        std::string settings = Slurp(Path("printer.txt"));
        const size_t papers = settings.find("[CustomPaper]");
        ASSERT_NE(papers, std::string::npos);
        ASSERT_NE(settings.find("\nnPaperSize=512\r\n"), std::string::npos);
        Spit(Path("photo.txt"), settings.substr(0, papers));
    }
    const Paper photo{"CUSTOM", "5906", "7874", 50};
    std::string said;
    ASSERT_EQ(Print("", said), photo);
    ASSERT_EQ(said, "");

    struct Way {
        const char *what;
        std::string print, prefs;
    } const ways[] = {
        {"the stored settings", "", ""},
        {"the application's DEVMODE", "--devmode '" + Path("photo.dm") + "'", "--devmode '" + Path("photo.dm") + "'"},
        // printhost makes the file the printer's settings before it prints.
        {"the settings file", "--settings '" + Path("photo.txt") + "'", ""},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Properties(c.script));
        const Paper expected{c.paper, c.width, c.length, c.mediaSize};
        for (const Way &w : ways) {
            SCOPED_TRACE(w.what);
            EXPECT_EQ(Print(w.print, said), expected);
            EXPECT_EQ(said, c.said);
            EXPECT_EQ(Shown(list, w.prefs), c.shown);
            if (!allWays)
                break;
        }
    }
}

}  // namespace custompaperjob

using custompaperjob::CustomPaperJob;

TEST_F(CustomPaperJob, TheDocumentsPaperResizedDeletedAnotherGivenItsCodeAndAddedAgain)
{
    Check("Original Size", custompaperjob::kChangesOfThePaper, true);
}

// The ways of printing are the document paper's; here the stored settings
// show that the sheet is resolved as the paper is.
TEST_F(CustomPaperJob, TheSheetTheDocumentPrintsOnDeleted)
{
    Check("Output Paper Size", custompaperjob::kChangesOfTheSheet, false);
}
