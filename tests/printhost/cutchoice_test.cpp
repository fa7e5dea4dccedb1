// What the printer cannot have of a person's settings is said, whichever
// way the settings come in, and the job prints without it.  One printer is
// given everything the sample can be without: Tray 3 and Tray 4 as the
// paper and front cover trays, Inserter Tray 2 for the inserter's cover,
// 2-sided printing, a staple, holes, a finisher tray, the centre staple,
// Secure Print on the hard disk, a custom paper, a watermark and an
// overlay form of the person's own.  Chosen on the pages and saved as a
// favourite that brings its original size, printed once with all of it.
// Then each unit and tray is set Not Installed on the Configure page and
// the custom paper, the watermark and the form are deleted, and the
// settings come in by each way: the favourite chosen again (a box), a
// settings file of them printed on a fresh printer, the stored settings
// and the application's DEVMODE made at the start (printhost's warnings).
// Each way names each thing taken, a line a thing in the page's own words,
// and no other; its job has none of them.  A favourite carries no Output
// Mode, so its box has no line for the hard disk.  A settings file whose
// overlay form's path leads to no form says so the same way.
#include "filetest.h"
#include "xlcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace cutchoice {

// A job: its settings words, its bytes and its first page's MediaSize.
struct Job {
    std::vector<std::string> pjl;
    std::string bytes;
    int mediaSize = -1;
    // The value of "@PJL SET <name>=" ("(none)" without such a line).
    std::string Set(const char *name) const { return PjlSet(pjl, name); }
    // Whether a text the job draws is in it.
    std::string Draws(const char *text) const { return bytes.find(text) != std::string::npos ? "drawn" : "none"; }
};

struct Cut {
    const char *what;
    // The line that names it taken.
    const char *line;
    // A favourite carries the setting.
    bool favourite;
    // What the job says of it, while the printer has it and once it does
    // not.
    std::function<std::string(const Job &)> word;
    const char *kept, *taken;
};

auto Word(const char *name)
{
    return [name](const Job &j) { return j.Set(name); };
}

const Cut kCuts[] = {
    {"Tray 3, the paper tray", "its setting \"Paper Tray\", whose tray is not installed.", true, Word("MEDIASOURCE"),
     "TRAY3", "AUTO"},
    {"Tray 4 (chained to Tray 3), the front cover's tray", "its setting \"Front Cover Tray\", whose tray is not installed.",
     true, Word("FRONTCOVERTRAY"), "TRAY4", "AUTO"},
    {"Inserter Tray 2, the inserter's front cover",
     "its setting \"Front Cover from Inserter\", whose tray is not installed.", true, Word("INSERTERFRONT"), "TRAY2",
     "TRAY1"},
    {"the hard disk", "its setting \"Output Mode\", which needs a unit that is not installed.", false, Word("HOLD"),
     "PRIVATE", "OFF"},
    {"the duplex unit", "its setting \"Print Type\", which needs a unit that is not installed.", true, Word("DUPLEX"),
     "ON", "OFF"},
    {"the finisher's staple", "its setting \"Staple\", which needs a unit that is not installed.", true,
     Word("STAPLE"), "LEFT1POINT", "OFF"},
    {"the punch kit", "its setting \"Hole Punch\", which needs a unit that is not installed.", true, Word("PUNCH"),
     "2", "OFF"},
    {"the finisher's tray", "its setting \"Output Tray\", which needs a unit that is not installed.", true,
     Word("OUTBIN"), "FINISHER2", "DEFAULT"},
    {"the saddle kit's centre staple", "its setting \"Center Staple\", which needs a unit that is not installed.",
     true, Word("FOLD"), "FOLDCNTRFOLDIN", "OFF"},
    {"the custom paper",
     "its setting \"Original Size\", whose custom paper (200.0 x 280.0 mm) is not in the paper list: Letter is used.",
     true, Word("PAPER"), "CUSTOM", "LETTER"},
    {"the watermark", "its watermark \"MINE\", which is not in the watermark list: no watermark is printed.", true,
     [](const Job &j) { return j.Draws("MINETEXT"); }, "drawn", "none"},
    {"the overlay form",
     "its overlay form \"formA.zfo\", which is not in the overlay form list: no overlay form is printed.", true,
     [](const Job &j) { return j.Draws("FORM A"); }, "drawn", "none"},
};

const char kTab = '\t';

// Everything chosen on the pages, saved as the favourite "All" that brings
// its original size, and kept (OK).
const char *const kChooseAll =
    "page \"Basic\"; click \"User Setting...\"; type \"ID\" \"1234\"; type \"Password\" \"5678\"; ok; "
    "select \"Output Mode\" \"Secure Print\"; select \"Original Size\" \"Photo\"; select \"Paper Tray\" \"Tray 3\"; "
    "page \"Layout\"; select \"Print Type\" \"2-sided\"; "
    "page \"Finishing\"; check \"Staple\"; select \"Staple\" \"1 Staple (Top Left)\"; check \"Hole Punch\"; "
    "select \"Hole Punch\" \"2 Holes (Left)\"; select \"Output Tray\" \"Finisher Tray 2\"; check \"Center Staple\"; "
    "page \"Cover Page\"; check \"Front Cover\"; select \"Front Cover Tray\" \"Tray 4\"; "
    "check \"Front Cover from Inserter\"; select \"Front Cover from Inserter\" \"Inserter Tray 2\"; "
    "page \"Watermark/Overlay\"; check \"Watermark\"; click \"Add / Edit...\"; click \"New Add\"; "
    "type \"Watermark Name\" \"MINE\"; type \"String\" \"MINETEXT\"; ok; "
    "check \"Overlay\"; select \"Overlay\" \"formA.zfo (FormA)\"; "
    "page \"Basic\"; click \"Save...\"; type \"Name\" \"All\"; ok; "
    "click \"Edit...\"; click \"Option...\"; check \"Original Document Size, Orientation\"; ok; ok";

class CutChoice : public TempDirTest {
protected:
    std::string state;

    Outcome Run(const char *tool, const std::string &args) const
    {
        return RunShell(std::string("'") + tool + "' --state '" + Path(state) + "' " + args, Path("out"),
                        Path("err"));
    }
    void Prefs(const std::string &args)
    {
        Outcome o = Run(PRINTPREFS_PATH, "--png-dir '" + dir + "' " + args);
        ASSERT_EQ(o.rc, 0) << args << "\n" << o.err << o.out;
    }
    // Options set Not Installed (or Installed) on the Configure page, by
    // the choice each shows now; then more of the printer properties.
    static std::string Configure(const std::vector<std::vector<std::string>> &rows)
    {
        std::string script;
        for (const std::vector<std::string> &r : rows)
            script += "select 1078 \"" + r[0] + kTab + r[1] + "\"; select 1081 \"" + r[2] + "\"; ";
        return script;
    }

    // The document printed (with the arguments given): the job and the
    // lines of printhost's warnings about the settings.
    Job Print(const std::string &args, std::vector<std::string> &said)
    {
        Job j;
        std::remove(Path("job.prn").c_str());
        Outcome o = Run(PRINTHOST_PATH, "-q -o '" + Path("job.prn") + "' " + args + " '" + Path("doc.page") + "'");
        EXPECT_EQ(o.rc, 0) << args << "\n" << o.err;
        const std::string lead = "printhost: warning: the job is printed without ";
        said.clear();
        for (size_t at = 0, end; at < o.err.size(); at = end + 1) {
            end = std::min(o.err.find('\n', at), o.err.size());
            const std::string l = o.err.substr(at, end - at);
            if (l.compare(0, lead.size(), lead) == 0)
                said.push_back(l.substr(lead.size()));
            else if (!l.empty())
                ADD_FAILURE() << "printhost said: " << l;
        }
        j.bytes = Slurp(Path("job.prn"));
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)j.bytes.data(), j.bytes.size());
        EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
        j.pjl = r.pjl;
        for (const xlcheck::Op &op : r.ops)
            if (op.name == "BeginPage") {
                if (const xlcheck::Attr *a = op.find(0x25))
                    j.mediaSize = (int)a->v.integer(0);
                break;
            }
        return j;
    }
};

// The lines of the favourite's box in printprefs' output.
std::vector<std::string> BoxLines(const std::string &out)
{
    std::vector<std::string> lines;
    const std::string head = "was chosen without what the printer does not have:";
    size_t at = out.find(head);
    if (at == std::string::npos)
        return lines;
    at = out.find('\n', at) + 1;
    const size_t end = out.find("\" -> ok", at);
    for (size_t next; at < end; at = next + 1) {
        next = std::min(out.find('\n', at), end);
        lines.push_back(out.substr(at, next - at));
    }
    return lines;
}

}  // namespace cutchoice

using cutchoice::CutChoice;

TEST_F(CutChoice, EveryWayInNamesEachThingThePrinterCannotHaveByThePagesWords)
{
    using namespace cutchoice;
    state = "state";
    Spit(Path("doc.page"), "text 20 20 \"page one\"\npage\ntext 20 20 \"page two\"\n");
    Spit(Path("formA.page"), "text 20 20 \"FORM A\"\n");
    // Every unit installed, a custom paper and an overlay form made.
    ASSERT_NO_FATAL_FAILURE(
        Prefs("--printer-properties -e '" +
              Configure({{"Punch Kit", "Not Installed", "Installed"}, {"Saddle Kit", "Not Installed", "Installed"}}) +
              "page \"Settings\"; click \"Custom Paper...\"; click \"Add\"; check \"Millimetres\"; type \"Name\" "
              "\"Photo\"; type \"Width\" \"200\"; type \"Length\" \"280\"; ok; ok'"));
    ASSERT_NO_FATAL_FAILURE(
        Prefs("--document -o '" + Path("create.dm") + "' -e 'page \"Watermark/Overlay\"; check \"Create...\"'"));
    Outcome made = Run(PRINTHOST_PATH, "-q --devmode '" + Path("create.dm") + "' --form-file '" + Path("formA.zfo") +
                                           "' --form-name FormA '" + Path("formA.page") + "'");
    ASSERT_EQ(made.rc, 0) << made.err;
    ASSERT_NO_FATAL_FAILURE(Prefs("-o '" + Path("all.dm") + "' -e '" + kChooseAll + "'"));
    std::vector<std::string> said;
    const Job whole = Print("--export-settings '" + Path("whole.txt") + "'", said);
    EXPECT_TRUE(said.empty()) << said.front();
    for (const Cut &c : kCuts)
        EXPECT_EQ(c.word(whole), c.kept) << c.what;

    // Each taken away.
    ASSERT_NO_FATAL_FAILURE(Prefs(
        "--printer-properties -e '" +
        Configure({{"Tray 3", "Installed", "Not Installed"}, {"Duplex Unit", "Installed", "Not Installed"},
                   {"Hard Disk", "Installed", "Not Installed"}, {"Finisher", "Finisher", "Not Installed"},
                   {"Punch Kit", "Installed", "Not Installed"}, {"Saddle Kit", "Installed", "Not Installed"},
                   {"Inserter Tray 2", "Installed", "Not Installed"}}) +
        "page \"Settings\"; click \"Custom Paper...\"; select \"Custom Paper List\" \"Photo\t(200.0 x 280.0 mm)\"; "
        "click \"Delete\"; answer yes; ok; ok'"));
    ASSERT_NO_FATAL_FAILURE(Prefs(
        "--document -e 'page \"Watermark/Overlay\"; click \"Add / Edit...\"; select \"Watermark List\" \"MINE\"; "
        "click \"Delete\"; answer yes; ok; click \"Overlay Information...\"; select \"Form List\" "
        "\"formA.zfo (FormA)\"; click \"Delete\"; answer yes; ok'"));

    struct Way {
        const char *what;
        std::vector<std::string> said;
        Job job;
        bool favourite;
    };
    std::vector<Way> ways;
    ways.push_back({"the stored settings", {}, {}, false});
    ways.back().job = Print("--export-settings '" + Path("settings.txt") + "'", ways.back().said);
    ways.push_back({"the application's DEVMODE", {}, {}, false});
    ways.back().job = Print("--devmode '" + Path("all.dm") + "'", ways.back().said);
    state = "fresh";
    ways.push_back({"a settings file on a fresh printer", {}, {}, false});
    ways.back().job = Print("--settings '" + Path("settings.txt") + "'", ways.back().said);
    state = "state";
    Outcome chosen = Run(PRINTPREFS_PATH, "--png-dir '" + dir +
                                              "' -e 'page \"Basic\"; select \"Favourite Settings\" \"Default\"; "
                                              "select \"Favourite Settings\" \"All\"'");
    ASSERT_EQ(chosen.rc, 0) << chosen.err << chosen.out;
    ways.push_back({"the favourite chosen", BoxLines(chosen.out), {}, true});
    ways.back().job = Print("", said);

    for (const Way &w : ways) {
        SCOPED_TRACE(w.what);
        std::vector<std::string> expected;
        for (const Cut &c : kCuts)
            if (c.favourite || !w.favourite)
                expected.push_back(c.line);
        EXPECT_EQ(w.said, expected);
        for (const Cut &c : kCuts)
            EXPECT_EQ(c.word(w.job), c.taken) << c.what;
    }

    // A settings file whose overlay form's path names no form (moved or
    // deleted since, or another kind of file), taken on a fresh printer:
    // the overlay is said to be gone, as for a form deleted later; at the
    // form's own path it prints.
    const std::string file = Slurp(Path("whole.txt"));
    const size_t at = file.find("formA.zfo\"", file.find("Form1.szPath="));
    ASSERT_NE(at, std::string::npos) << file;
    const std::string formGone = kCuts[sizeof kCuts / sizeof kCuts[0] - 1].line;
    const struct {
        const char *what, *name;
        bool printed;
    } kPaths[] = {
        {"the form's own path", "formA.zfo", true},
        {"a file that is not there", "gone.zfo", false},
        {"a file that is no form", "doc.page", false},
    };
    for (const auto &p : kPaths) {
        SCOPED_TRACE(p.what);
        std::string text = file;
        text.replace(at, strlen("formA.zfo"), p.name);
        Spit(Path("form.txt"), text);
        state = std::string("form-") + p.name;
        const Job job = Print("--settings '" + Path("form.txt") + "'", said);
        EXPECT_EQ(std::find(said.begin(), said.end(), formGone) == said.end(), p.printed);
        EXPECT_EQ(job.Draws("FORM A"), p.printed ? "drawn" : "none");
    }
}

// A custom paper is known by its code and its size: "Photo" (150 x 200 mm)
// chosen as the original size in the stored settings, in an application's
// DEVMODE and in a favourite that brings its original size, and then made
// another paper in the same code, by a resize or by "Card" added in the
// code its deletion freed.  Each way in says the paper is gone, as for a
// deleted one (that way is the test above), and its job is on Letter, the
// default paper, never on the size now in Photo's code.  (Photo added again
// in another code is found there: CustomPaperJob.)
TEST_F(CutChoice, ACustomPaperResizedOrAnotherInItsCodeIsSaidAsADeletedOneIs)
{
    using namespace cutchoice;
    state = "photo";
    Spit(Path("doc.page"), "text 20 20 \"page one\"\n");
    ASSERT_NO_FATAL_FAILURE(
        Prefs("--printer-properties -e 'page \"Settings\"; click \"Custom Paper...\"; click \"Add\"; check "
              "\"Millimetres\"; type \"Name\" \"Photo\"; type \"Width\" \"150\"; type \"Length\" \"200\"; ok; ok'"));
    ASSERT_NO_FATAL_FAILURE(Prefs("-o '" + Path("photo.dm") +
                                  "' -e 'page \"Basic\"; select \"Original Size\" \"Photo\"; click \"Save...\"; "
                                  "type \"Name\" \"PF\"; ok; click \"Edit...\"; click \"Option...\"; "
                                  "check \"Original Document Size, Orientation\"; ok; ok'"));
    const struct {
        const char *what, *change;
    } kChanges[] = {
        {"Photo made 160 mm wide", "select \"Custom Paper List\" \"Photo\t(150.0 x 200.0 mm)\"; type \"Width\" \"160\""},
        {"Photo deleted and Card (100 x 150 mm) added in its code",
         "select \"Custom Paper List\" \"Photo\t(150.0 x 200.0 mm)\"; click \"Delete\"; answer yes; click \"Add\"; "
         "check \"Millimetres\"; type \"Name\" \"Card\"; type \"Width\" \"100\"; type \"Length\" \"150\""},
    };
    const std::vector<std::string> gone = {
        "its setting \"Original Size\", whose custom paper (150.0 x 200.0 mm) is not in the paper list: Letter is "
        "used."};
    for (const auto &c : kChanges) {
        SCOPED_TRACE(c.what);
        // Each change made to a copy of the printer as Photo left it.
        state = c.what;
        std::filesystem::copy(Path("photo"), Path(state), std::filesystem::copy_options::recursive);
        ASSERT_NO_FATAL_FAILURE(Prefs(std::string("--printer-properties -e 'page \"Settings\"; click \"Custom "
                                                  "Paper...\"; ") + c.change + "; ok; ok'"));
        std::vector<std::string> said;
        const Job stored = Print("", said);
        EXPECT_EQ(said, gone) << "the stored settings";
        const Job app = Print("--devmode '" + Path("photo.dm") + "'", said);
        EXPECT_EQ(said, gone) << "the application's DEVMODE";
        Outcome chosen = Run(PRINTPREFS_PATH, "--png-dir '" + dir +
                                                  "' -e 'page \"Basic\"; select \"Favourite Settings\" \"Default\"; "
                                                  "select \"Favourite Settings\" \"PF\"'");
        ASSERT_EQ(chosen.rc, 0) << chosen.err << chosen.out;
        EXPECT_EQ(BoxLines(chosen.out), gone) << "the favourite's box";
        const Job favourite = Print("", said);
        EXPECT_TRUE(said.empty()) << said.front();
        for (const Job *j : {&stored, &app, &favourite}) {
            EXPECT_EQ(j->Set("PAPER"), "LETTER");
            EXPECT_EQ(j->Set("PAPERWIDTH"), "(none)");
            EXPECT_EQ(j->mediaSize, 0) << "the page's MediaSize is not Letter's";
        }
    }
}
