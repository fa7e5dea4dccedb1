// What the Basic page's lists name reaches the job as named.  Each paper of
// the Original Size list, printed at "Same as Original Size", prints on
// that paper at full size: the PJL paper word and the page's MediaSize
// name the same paper, and no page is scaled; Letter as the output size of
// an A4 document prints on Letter, reduced.  Each favourite of the list
// prints in the colour mode its name and settings say: on the colour
// sample every favourite but "Greyscale" prints in colour (the "Default"
// favourite too), and on a monochrome model of the same description every
// favourite prints grey.  The choices are made with printprefs as a person
// makes them, the document printed by printhost, and the job read back.
#include "filetest.h"
#include "modelvariant.h"
#include "xlcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace shownjob {

// What a job says of its paper and its colour.
struct JobReading {
    std::string paper, renderMode;
    std::vector<int> mediaSizes;       // of each BeginPage
    std::vector<double> scales;        // x and y of each SetPageScale
    std::vector<int> colourSpaces;     // of each SetColorSpace
};

class ShownJob : public TempDirTest {
protected:
    std::string tools;  // the driver folder and state folder arguments

    void SetUp() override
    {
        TempDirTest::SetUp();
        tools = "--state '" + Path("state") + "'";
    }

    Outcome Run(const char *tool, const std::string &args) const
    {
        return RunShell(std::string("'") + tool + "' " + tools + " " + args, Path("out"), Path("err"));
    }

    // A script of the printing preferences, the sheet then OK'd.
    void Prefs(const std::string &script)
    {
        Outcome o = Run(PRINTPREFS_PATH, "-e '" + script + "'");
        ASSERT_EQ(o.rc, 0) << script << "\n" << o.err;
    }

    JobReading Print()
    {
        JobReading j;
        std::remove(Path("job.prn").c_str());
        Outcome o = Run(PRINTHOST_PATH, "-q -o '" + Path("job.prn") + "' '" SAMPLE_PAGE "'");
        EXPECT_EQ(o.rc, 0) << o.err;
        const std::string bytes = Slurp(Path("job.prn"));
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)bytes.data(), bytes.size());
        EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
        auto set = [&](const std::string &name) { return PjlSet(r.pjl, name); };
        j.paper = set("PAPER");
        j.renderMode = set("RENDERMODE");
        for (const xlcheck::Op &op : r.ops) {
            if (op.name == "BeginPage") {
                const xlcheck::Attr *a = op.find(0x25);
                j.mediaSizes.push_back(a ? (int)a->v.integer(0) : -1);
            } else if (op.name == "SetPageScale") {
                if (const xlcheck::Attr *a = op.find(0x2B))
                    for (size_t k = 0; k < a->v.size(); k++)
                        j.scales.push_back(a->v.at(k));
            } else if (op.name == "SetColorSpace") {
                const xlcheck::Attr *a = op.find(0x03);
                j.colourSpaces.push_back(a ? (int)a->v.integer(0) : -1);
            }
        }
        return j;
    }
};

// ---- the papers of the Original Size list --------------------------------------------------

struct Paper {
    const char *shown;  // in the Original Size list
    const char *word;   // the PJL paper word
    int mediaSize;      // PCL XL's MediaSize of the same paper
};

// Every paper of the sample's list but Custom Size, whose paper word and
// MediaSize stand for any size (custompaperjob_test.cpp prints it).
const Paper kPapers[] = {
    {"A3", "A3", 5},           {"A4", "A4", 2},         {"A5", "A5", 16},     {"B4 (JIS)", "B4", 10},
    {"B5 (JIS)", "B5", 11},    {"Letter", "LETTER", 0}, {"Legal", "LEGAL", 1}, {"Ledger", "LEDGER", 4},
    {"Envelope #10", "COM10", 6},
};

using OriginalSizeJob = ShownJob;

TEST_F(OriginalSizeJob, EachPaperOfTheListPrintsOnItselfAtFullSize)
{
    for (const Paper &p : kPapers) {
        SCOPED_TRACE(p.shown);
        Prefs(std::string("page \"Basic\"; select \"Original Size\" \"") + p.shown +
              "\"; select \"Output Paper Size\" \"Same as Original Size\"");
        JobReading j = Print();
        EXPECT_EQ(j.paper, p.word);
        ASSERT_FALSE(j.mediaSizes.empty());
        for (int m : j.mediaSizes)
            EXPECT_EQ(m, p.mediaSize);
        for (double s : j.scales)
            EXPECT_DOUBLE_EQ(s, 1.0);
    }
}

// ---- the Output Paper Size list --------------------------------------------------------------

// Letter chosen as the output size of an A4 document prints on Letter, the
// page reduced to fit it (the untouched Letter document prints the same job
// with or without it, so the sweep cannot tell it apart).
using OutputSizeJob = ShownJob;

TEST_F(OutputSizeJob, LetterFromAnA4OriginalPrintsOnLetterReduced)
{
    Prefs("page \"Basic\"; select \"Original Size\" \"A4\"; select \"Output Paper Size\" \"Letter\"");
    JobReading j = Print();
    EXPECT_EQ(j.paper, "LETTER");
    ASSERT_FALSE(j.mediaSizes.empty());
    for (int m : j.mediaSizes)
        EXPECT_EQ(m, 0);
    ASSERT_FALSE(j.scales.empty());
    for (double s : j.scales)
        EXPECT_LT(s, 1.0);
}

// ---- the colour mode of the favourites ---------------------------------------------------

struct Favourite {
    const char *name;
    bool colour;  // on a colour model
};

const Favourite kFavourites[] = {
    {"Default", true},   {"Standard colour", true},   {"Greyscale", false},
    {"2-sided", true},   {"4 pages per sheet", true},
};

// PCL XL's colour spaces: 1 grey, 2 RGB.
const int kGrey = 1, kRGB = 2;

using FavouriteColourJob = ShownJob;

TEST_F(FavouriteColourJob, EachFavouritePrintsInTheColourModeItNames)
{
    for (const Favourite &f : kFavourites) {
        SCOPED_TRACE(f.name);
        Prefs(std::string("page \"Basic\"; select \"Favourite Settings\" \"") + f.name + "\"");
        JobReading j = Print();
        EXPECT_EQ(j.renderMode, f.colour ? "COLOR" : "GRAYSCALE");
        ASSERT_FALSE(j.colourSpaces.empty());
        for (int cs : j.colourSpaces)
            EXPECT_EQ(cs, f.colour ? kRGB : kGrey);
    }
}

// The same description made a monochrome device: the printer's own
// default stays grey, as its greyscale favourite is.  (The sample's colour
// favourites are files of a colour model: a monochrome description ships
// its own.)
TEST_F(FavouriteColourJob, OnAMonochromeModelTheDefaultStaysGrey)
{
    const std::filesystem::path driver =
        modelvariant::Install("model-mono", [](std::string &line, std::ostream &) {
            if (line == "ColorDevice = TRUE")
                line = "ColorDevice = FALSE";
            else if (line == "dmColor = DMCOLOR_COLOR")
                line = "dmColor = DMCOLOR_MONOCHROME";
        });
    ASSERT_FALSE(driver.empty());
    tools += " --driver-dir '" + driver.string() + "'";
    for (const char *name : {"Default", "Greyscale"}) {
        SCOPED_TRACE(name);
        Prefs(std::string("page \"Basic\"; select \"Favourite Settings\" \"") + name + "\"");
        JobReading j = Print();
        EXPECT_EQ(j.renderMode, "GRAYSCALE");
        ASSERT_FALSE(j.colourSpaces.empty());
        for (int cs : j.colourSpaces)
            EXPECT_EQ(cs, kGrey);
    }
}

// ---- a job kept on the device, from a settings file --------------------------------------

// A settings file carries no credentials and no box number: made where
// they were typed, with each output mode that keeps the job on the device,
// and taken where nobody typed them, it prints a job held on the device
// with nothing to release it, or kept in no box.  printhost says so,
// naming the output mode and the fields by the texts the person sees;
// where they were typed it says nothing, and the job carries them.
using StoredJob = ShownJob;

// The settings words of a job file ("HOLD=BOX BOXNUMBER=12345 ...").
std::string JobWords(const std::string &file)
{
    const std::string bytes = Slurp(file);
    xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)bytes.data(), bytes.size());
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
    std::string words;
    for (const std::string &l : r.pjl)
        if (l.compare(0, 9, "@PJL SET ") == 0)
            words += l.substr(9) + " ";
    return words;
}

struct StoredJobCase {
    const char *mode;    // the Output Mode entry
    int method;          // its value in the settings file
    const char *note;    // printhost's line
    const char *held;    // the job's word that stays
    const char *loses;   // the job's word then missing
};

// Everything User Setting takes typed, Save in User Box chosen: the job
// carries its box and nothing is said.  The settings file of it, with each
// output mode that keeps the job on the device, taken on a fresh printer.
TEST_F(StoredJob, SettingsWithoutWhatTheOutputModeNeedsAreToldOf)
{
    Prefs("page \"Basic\"; click \"User Setting...\"; type \"ID\" \"1234\"; type \"Password\" \"5678\"; "
          "type \"File Name\" \"Quarterly report\"; type \"Box Number\" \"12345\"; ok; "
          "select \"Output Mode\" \"Save in User Box\"");
    Outcome typed = Run(PRINTHOST_PATH, "--export-settings '" + Path("stored.txt") + "' -q -o '" + Path("a.prn") +
                                            "' '" SAMPLE_PAGE "'");
    ASSERT_EQ(typed.rc, 0) << typed.err;
    EXPECT_EQ(typed.err.find("warning"), std::string::npos) << typed.err;
    const std::string kept = JobWords(Path("a.prn"));
    for (const char *w : {"HOLD=BOX", "BOXNUMBER=12345", "BOXFILENAME=\"Quarterly report\""})
        EXPECT_NE(kept.find(w), std::string::npos) << w << " in " << kept;
    const std::string file = Slurp(Path("stored.txt"));
    const size_t at = file.find("\nnOutputMethod=7\r");
    ASSERT_NE(at, std::string::npos) << file;

    const StoredJobCase kCases[] = {
        {"Secure Print", 3,
         "printhost: warning: the job is printed without what its setting \"Output Mode\" (Secure Print) needs: the "
         "settings hold no ID and Password, so the device holds the job and nobody can release it there. Enter what "
         "is missing in User Setting... on the Basic page.\n",
         "HOLD=PRIVATE", "HOLDKEY"},
        {"Save in User Box", 7,
         "printhost: warning: the job is printed without what its setting \"Output Mode\" (Save in User Box) needs: "
         "the settings hold no Box Number, so the device has no box to file the job in. Enter what is missing in User "
         "Setting... on the Basic page.\n",
         "HOLD=BOX", "BOXNUMBER"},
    };
    for (const StoredJobCase &c : kCases) {
        SCOPED_TRACE(c.mode);
        std::string text = file;
        text.replace(at, strlen("\nnOutputMethod=7"), "\nnOutputMethod=" + std::to_string(c.method));
        Spit(Path("mode.txt"), text);
        tools = "--state '" + Path("fresh-" + std::to_string(c.method)) + "'";
        Outcome fresh =
            Run(PRINTHOST_PATH, "--settings '" + Path("mode.txt") + "' -q -o '" + Path("b.prn") + "' '" SAMPLE_PAGE "'");
        ASSERT_EQ(fresh.rc, 0) << fresh.err;
        EXPECT_NE(fresh.err.find(c.note), std::string::npos) << fresh.err;
        const std::string lost = JobWords(Path("b.prn"));
        EXPECT_NE(lost.find(c.held), std::string::npos) << lost;
        EXPECT_EQ(lost.find(std::string(c.loses) + "="), std::string::npos) << lost;
    }
}

}  // namespace shownjob
