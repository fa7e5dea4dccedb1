// A watermark changed after a document chose it: moved in the list, its
// text edited, then deleted, each in an application's document properties
// (printprefs --document), as a person does it.  The document is printed by
// printhost from the stored settings, from an application's DEVMODE, from a
// settings file of the document's settings and from a favourite, each made
// while the watermark was chosen.  Each job prints the watermark the
// Watermark/Overlay page shows for the same settings, at its text now; once
// it is deleted, none, the page saying why, and choosing the favourite
// names what it lost.
#include "xlcheck.h"
#include "filetest.h"
#include "proctemp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace storedchoicejob {

// The watermarks a job could print: the built-in ones and the person's.
const char *const kWatermarkWords[] = {"CONFIDENTIAL", "COPY", "DRAFT", "URGENT", "PRIVATE", "SECRET"};

const char *const kMakePrivate =
    "page \"Watermark/Overlay\"; check \"Watermark\"; click \"Add / Edit...\"; click \"New Add\"; "
    "type \"Watermark Name\" \"PRIVATE\"; type \"String\" \"PRIVATE\"; ok; "
    "page \"Basic\"; click \"Save...\"; type \"Name\" \"Private fav\"; ok";

// A change of the watermark list in an application's document properties,
// what the Watermark/Overlay page shows after it (the box, the list's
// entry, and whether the hint area says the chosen one is gone) and the
// watermark the job prints ("": none).
struct Change {
    const char *what;
    const char *script;
    bool ticked;
    const char *shown;
    bool goneWord;
    const char *printed;
};

#define PD_IN_WATERMARKS(steps)                                                                                      \
    "page \"Watermark/Overlay\"; click \"Add / Edit...\"; select \"Watermark List\" \"PRIVATE\"; " steps "; ok"

// Applied in this order to one printer whose document watermark is PRIVATE.
const Change kChangesOfTheWatermark[] = {
    {"PRIVATE moved up the list", PD_IN_WATERMARKS("click \"↑\"; click \"↑\""), true, "PRIVATE", false, "PRIVATE"},
    {"PRIVATE's text edited", PD_IN_WATERMARKS("type \"String\" \"SECRET\""), true, "PRIVATE", false, "SECRET"},
    {"PRIVATE deleted", PD_IN_WATERMARKS("click \"Delete\"; answer yes"), false, "CONFIDENTIAL", true, ""},
};

// What the Watermark/Overlay page shows.
struct Shown {
    bool ticked = false;
    std::string entry;
    bool goneWord = false;
    bool operator==(const Shown &o) const
    {
        return ticked == o.ticked && entry == o.entry && goneWord == o.goneWord;
    }
};

std::ostream &operator<<(std::ostream &s, const Shown &p)
{
    return s << (p.ticked ? "ticked " : "clear ") << '"' << p.entry << '"' << (p.goneWord ? " saying it is gone" : "");
}

class StoredChoiceJob : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::string state;

    void SetUp() override
    {
        const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = proctemp::Dir() / (std::string("storedchoice-") + t->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        state = " --state '" + Path("state") + "'";
        Spit(Path("doc.txt"), "a letter\n");
    }
    std::string Path(const std::string &name) const { return (dir / name).string(); }

    Outcome Run(const char *tool, const std::string &args) const
    {
        return RunShell(std::string("'") + tool + "'" + state + " " + args, Path("out"), Path("err"));
    }
    Outcome Prefs(const std::string &args)
    {
        Outcome o = Run(PRINTPREFS_PATH, "--png-dir '" + Path("") + "' " + args);
        EXPECT_EQ(o.rc, 0) << args << "\n" << o.err;
        return o;
    }

    // What the Watermark/Overlay page shows of a box and its list (the
    // watermark's, or the overlay form's with the list the gone word names).
    Shown ShownOn(const std::string &args, const std::string &box = "Watermark",
                  const std::string &list = "watermark list")
    {
        Outcome o = Prefs("--document --list " + args + " -e 'page \"Watermark/Overlay\"'");
        Shown s;
        s.ticked = o.out.find("check \"" + box + "\" checked") != std::string::npos;
        const std::string key = "list \"" + box + "\" = \"";
        const size_t at = o.out.find(key);
        if (at != std::string::npos) {
            const size_t from = at + key.size();
            s.entry = o.out.substr(from, o.out.find('"', from) - from);
        }
        s.goneWord = o.out.find("chose is no longer in the " + list) != std::string::npos;
        return s;
    }

    // The job printhost prints of the document with those arguments, read.
    xlcheck::Result PrintedJob(const std::string &args)
    {
        std::remove(Path("job.prn").c_str());
        Outcome o = Run(PRINTHOST_PATH, "-q -o '" + Path("job.prn") + "' " + args + " '" + Path("doc.txt") + "'");
        EXPECT_EQ(o.rc, 0) << args << "\n" << o.err;
        const std::string bytes = Slurp(Path("job.prn"));
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)bytes.data(), bytes.size());
        EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
        return r;
    }

    // The watermark words the job prints ("" for none; words joined by
    // blanks when more than one).
    std::string Printed(const std::string &args)
    {
        const xlcheck::Result r = PrintedJob(args);
        std::set<std::string> words;
        for (const xlcheck::Op &op : r.ops) {
            const xlcheck::Attr *a = op.name == "Text" ? op.find(0xAB) : nullptr;
            if (!a)
                continue;
            std::string text;
            for (size_t k = 0; k < a->v.size(); k++)
                text += (char)a->v.integer(k);
            for (const char *w : kWatermarkWords)
                if (text == w)
                    words.insert(w);
        }
        std::string out;
        for (const std::string &w : words)
            out += (out.empty() ? "" : " ") + w;
        return out;
    }
};

// A settings file without the sections that put the printer's lists back
// (its watermark lists and overlay forms): the document's settings alone.
std::string WithoutLists(std::string text)
{
    for (const char *section : {"[Overlay]", "[Watermark_Private]", "[Watermark_Public]", "[Watermark_Order]"}) {
        const size_t at = text.find(section);
        if (at == std::string::npos)
            continue;
        const size_t next = text.find("\n[", at + 1);
        text.erase(at, next == std::string::npos ? std::string::npos : next + 1 - at);
    }
    return text;
}

// The overlay forms' half: forms A, B, C and D made by printing with
// Create... ticked, B chosen; then B made again under its file (the list
// moves it to its end, C into its place), A deleted (every later form moves
// up one, D into B's old place), and B deleted (D in that place).  The page shows the form by what the Overlay list selects
// (the entry, and whether the hint area says the chosen form is gone); the
// job prints the form by the text its page draws ("": none).
struct FormChange {
    const char *what;
    const char *script;  // for printprefs --document; "" for a form made again
    bool ticked;
    const char *shown;  // null: the box clear, its entry not compared
    bool goneWord;
    const char *printed;
};

#define PD_IN_FORMS(steps) "page \"Watermark/Overlay\"; click \"Overlay Information...\"; " steps "; ok"

const FormChange kChangesOfTheForm[] = {
    {"B made again with the same name", "", true, "formB.zfo (FormB)", false, "FORM B AGAIN"},
    {"A, before B, deleted", PD_IN_FORMS("select \"Form List\" \"formA.zfo (FormA)\"; click \"Delete\"; answer yes"),
     true, "formB.zfo (FormB)", false, "FORM B AGAIN"},
    {"B deleted", PD_IN_FORMS("select \"Form List\" \"formB.zfo (FormB)\"; click \"Delete\"; answer yes"), false,
     nullptr, true, ""},
};

class StoredFormJob : public StoredChoiceJob {
protected:
    // What the Watermark/Overlay page shows of the overlay form.
    Shown FormShownOn(const std::string &args) { return ShownOn(args, "Overlay", "overlay form list"); }

    // The texts of the forms' pages the job draws ("" for none; joined by
    // blanks when more than one).
    std::string FormPrinted(const std::string &args)
    {
        const xlcheck::Result r = PrintedJob(args);
        // Each stream the job defines (its overlay form), past its header
        // line, read as the operators its page runs.
        std::vector<std::vector<uint8_t>> streams;
        for (const xlcheck::Op &op : r.ops)
            if (op.name == "BeginStream")
                streams.emplace_back();
            else if (op.name == "ReadStream" && !streams.empty())
                streams.back().insert(streams.back().end(), op.data.begin(), op.data.end());
        std::set<std::string> texts;
        for (std::vector<uint8_t> &s : streams) {
            const auto eol = std::find(s.begin(), s.end(), (uint8_t)'\n');
            if (!s.empty() && s[0] == ')' && eol != s.end())
                s.erase(s.begin(), eol + 1);
            const xlcheck::Result run = xlcheck::CheckStream(s.data(), s.size());
            EXPECT_TRUE(run.errors.empty()) << (run.errors.empty() ? "" : run.errors.front());
            for (const xlcheck::Op &op : run.ops) {
                const xlcheck::Attr *a = op.name == "Text" ? op.find(0xAB) : nullptr;
                if (!a)
                    continue;
                std::string text;
                for (size_t k = 0; k < a->v.size(); k++)
                    text += (char)a->v.integer(k);
                if (text.rfind("FORM ", 0) == 0)
                    texts.insert(text);
            }
        }
        std::string out;
        for (const std::string &t : texts)
            out += (out.empty() ? "" : " ") + t;
        return out;
    }

    // The form file at name.zfo whose page draws text, made by printing
    // with the DEVMODE that ticks Create... (the stored settings untouched).
    void MakeForm(const std::string &name, const std::string &text)
    {
        Spit(Path(name + ".page"), "text 20 20 \"" + text + "\"\n");
        Outcome o = Run(PRINTHOST_PATH, "-q --devmode '" + Path("create.dm") + "' --form-file '" + Path(name + ".zfo") +
                                            "' --form-name " + (char)toupper(name[0]) + name.substr(1) + " '" +
                                            Path(name + ".page") + "'");
        ASSERT_EQ(o.rc, 0) << o.err;
    }
};

// The four ways a job comes by a stored choice: the stored settings, an
// application's DEVMODE, a settings file and a favourite chosen in a
// document's properties (their printhost and printprefs options), and
// whether the page opened that way says a form chosen is gone: the DEVMODE
// saved after choosing the favourite already holds the overlay off, its
// word was the favourite's message.
struct Way {
    const char *what;
    std::string print, prefs;
    bool formGoneWord;
};

std::vector<Way> FourWays(const std::string &devmodeFile, const std::string &settingsFile,
                          const std::string &favouriteFile)
{
    const std::string devmode = "--devmode '" + devmodeFile + "'";
    const std::string favourite = "--devmode '" + favouriteFile + "'";
    return {
        {"the stored settings", "", "", true},
        {"the application's DEVMODE", devmode, devmode, true},
        // printhost makes the file the printer's settings before it prints.
        {"the settings file", "--settings '" + settingsFile + "'", "", true},
        {"the favourite, chosen in a document's properties", favourite, favourite, false},
    };
}

}  // namespace storedchoicejob

using storedchoicejob::StoredChoiceJob;
using storedchoicejob::StoredFormJob;

// PRIVATE made and chosen, saved as a favourite, then moved, edited and
// deleted one after another, each change followed by the four ways of
// printing.  Then the favourite that lost it is chosen, and after it one
// that chose no watermark: the page's word about the gone watermark goes
// with the choice that made it.
TEST_F(StoredChoiceJob, AWatermarkMovedEditedAndDeletedPrintsAsThePageShowsIt)
{
    using namespace storedchoicejob;
    ASSERT_NO_FATAL_FAILURE(Prefs("-o '" + Path("private.dm") + "' -e '" + kMakePrivate + "'"));
    ASSERT_EQ(Run(PRINTHOST_PATH, "--export-settings '" + Path("printer.txt") + "'").rc, 0);
    const std::string settings = WithoutLists(Slurp(Path("printer.txt")));
    ASSERT_NE(settings.find("WmkInfo.szWmkTitle=\"PRIVATE\""), std::string::npos);
    ASSERT_EQ(settings.find("[Watermark_Public]"), std::string::npos);
    Spit(Path("private.txt"), settings);
    ASSERT_EQ(Printed(""), "PRIVATE");

    const std::vector<Way> ways = FourWays(Path("private.dm"), Path("private.txt"), Path("favourite.dm"));
    for (const Change &c : kChangesOfTheWatermark) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Prefs("--document -e '" + std::string(c.script) + "'").rc, 0);
        // The favourite chosen again after the change; a favourite that
        // lost its watermark says so.
        Outcome chosen = Prefs("--document -o '" + Path("favourite.dm") +
                               "' -e 'page \"Basic\"; select \"Favourite Settings\" \"Private fav\"'");
        EXPECT_EQ(chosen.out.find("message box") != std::string::npos &&
                      chosen.out.find("watermark \"PRIVATE\"") != std::string::npos,
                  c.goneWord)
            << chosen.out;
        const Shown expected{c.ticked, c.shown, c.goneWord};
        for (const Way &w : ways) {
            SCOPED_TRACE(w.what);
            EXPECT_EQ(Printed(w.print), c.printed);
            EXPECT_EQ(ShownOn(w.prefs), expected);
        }
    }
    // The favourite that came without its watermark, then one that chose
    // none: the page no longer says that a chosen watermark is gone.
    Outcome o = Prefs("--document --list -e 'page \"Basic\"; select \"Favourite Settings\" \"Private fav\"; "
                      "select \"Favourite Settings\" \"Default\"; page \"Watermark/Overlay\"'");
    EXPECT_NE(o.out.find("its watermark \"PRIVATE\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("check \"Watermark\" unchecked"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("chose is no longer in the watermark list"), std::string::npos) << o.out;
    // The same after Restore Defaults on the page itself.
    o = Prefs("--document --list -e 'page \"Basic\"; select \"Favourite Settings\" \"Private fav\"; "
              "page \"Watermark/Overlay\"; click \"Restore Defaults\"'");
    EXPECT_NE(o.out.find("its watermark \"PRIVATE\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("check \"Watermark\" unchecked"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("chose is no longer in the watermark list"), std::string::npos) << o.out;
}

// Forms A, B, C and D made, B chosen in the stored settings (saved as a DEVMODE,
// a settings file without the form list, and a favourite), then B made
// again, A deleted and B deleted one after another, each change followed by
// the four ways of printing: each job prints the form the page shows, by
// the text of its page, and once B is gone none, the page and the favourite
// saying why.
TEST_F(StoredFormJob, AFormMadeAgainMovedAndDeletedPrintsAsThePageShowsIt)
{
    using namespace storedchoicejob;
    ASSERT_NO_FATAL_FAILURE(
        Prefs("--document -o '" + Path("create.dm") + "' -e 'page \"Watermark/Overlay\"; check \"Create...\"'"));
    for (const char *f : {"formA", "formB", "formC", "formD"})
        ASSERT_NO_FATAL_FAILURE(MakeForm(f, std::string("FORM ") + (char)toupper(f[4])));
    ASSERT_NO_FATAL_FAILURE(Prefs("-o '" + Path("chooseB.dm") +
                                  "' -e 'page \"Watermark/Overlay\"; check \"Overlay\"; "
                                  "select \"Overlay\" \"formB.zfo (FormB)\"; "
                                  "page \"Basic\"; click \"Save...\"; type \"Name\" \"FormB fav\"; ok'"));
    ASSERT_EQ(Run(PRINTHOST_PATH, "--export-settings '" + Path("printer.txt") + "'").rc, 0);
    const std::string settings = WithoutLists(Slurp(Path("printer.txt")));
    ASSERT_EQ(settings.find("[Overlay]"), std::string::npos);
    Spit(Path("chooseB.txt"), settings);
    ASSERT_EQ(FormPrinted(""), "FORM B");

    const std::vector<Way> ways = FourWays(Path("chooseB.dm"), Path("chooseB.txt"), Path("favourite.dm"));
    for (const FormChange &c : kChangesOfTheForm) {
        SCOPED_TRACE(c.what);
        if (c.script[0])
            ASSERT_EQ(Prefs("--document -e '" + std::string(c.script) + "'").rc, 0);
        else
            ASSERT_NO_FATAL_FAILURE(MakeForm("formB", "FORM B AGAIN"));
        // The favourite chosen again after the change; a favourite that
        // lost its form says so, by the form's file name.
        Outcome chosen = Prefs("--document -o '" + Path("favourite.dm") +
                               "' -e 'page \"Basic\"; select \"Favourite Settings\" \"FormB fav\"'");
        EXPECT_EQ(chosen.out.find("message box") != std::string::npos &&
                      chosen.out.find("overlay form \"formB.zfo\"") != std::string::npos,
                  c.goneWord)
            << chosen.out;
        for (const Way &w : ways) {
            SCOPED_TRACE(w.what);
            EXPECT_EQ(FormPrinted(w.print), c.printed);
            Shown shown = FormShownOn(w.prefs);
            // A clear box's entry is where the list left the place.
            if (!c.shown)
                shown.entry.clear();
            EXPECT_EQ(shown, (Shown{c.ticked, c.shown ? c.shown : "", c.goneWord && w.formGoneWord}));
        }
    }
}
