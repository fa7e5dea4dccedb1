// The facts a job states in its PJL header and again on every page, read
// by the sample's own command file and description: each fact that
// disagrees is named with its page, and a page that leaves out its tray,
// media type or sides takes the last one given.  A command file with other
// page words moves the check with it, and the tool reports a clash as an
// error only with --facts.
#include "jobfacts.h"
#include "xlcheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace jobfacts {

const char kUEL[] = "\x1B%-12345X";

std::string U16(int v) { return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)}; }

// A ubyte attribute, a ubyte-array text attribute.
std::string UByte(int attr, int v) { return std::string{'\xC0', (char)v, '\xF8', (char)attr}; }
std::string Text(int attr, const std::string &s)
{
    return std::string("\xC8\xC1", 2) + U16((int)s.size()) + s + "\xF8" + std::string(1, (char)attr);
}

// One page as the stream states it.
struct PageSays {
    int source = -1, size = -1, orientation = 0, sides = -1, copies = 1;  // -1: not given
    std::string media;                                                   // "": not given
    bool custom = false;                                                 // a custom media size
};

std::string Page(const PageSays &p)
{
    std::string b;
    if (p.source >= 0)
        b += UByte(0x26, p.source);
    b += UByte(0x28, p.orientation);
    if (p.size >= 0)
        b += UByte(0x25, p.size);
    if (p.custom)
        b += "\xD1" + U16(3000) + U16(4000) + "\xF8\x2F" + UByte(0x30, 0);
    if (!p.media.empty())
        b += Text(0x27, p.media);
    if (p.sides == 0)
        b += UByte(0x34, 0);
    else if (p.sides > 0)
        b += UByte(0x35, 0);
    return b + "\x43" + "\xC1" + U16(p.copies) + "\xF8\x31" + "\x44";
}

std::string Job(const std::vector<std::string> &pjl, const std::vector<PageSays> &pages)
{
    std::string j = kUEL;
    for (const std::string &l : pjl)
        j += l + "\r\n";
    j += "@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;1;x\r\n";
    j += std::string("\xD1\x58\x02\x58\x02\xF8\x89\xC0\x00\xF8\x86\x41", 12);
    j += std::string("\xC0\x00\xF8\x88\xC0\x01\xF8\x82\x48", 9);
    for (const PageSays &p : pages)
        j += Page(p);
    return j + "\x49\x42" + kUEL;
}

std::vector<std::string> Clashes(const std::string &job, const xlcheck::FactWords &w)
{
    const xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    std::vector<std::string> out;
    for (const xlcheck::FactClash &c : xlcheck::FindFactClashes(r, w))
        out.push_back(c.Describe());
    return out;
}

std::string Joined(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &e : v)
        s += e + "\n";
    return s;
}

class JobFacts : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string err;
        ASSERT_TRUE(words.LoadData(PD_DATA_DIR, &err)) << err;
    }
    xlcheck::FactWords words;
};

// A page that agrees on every fact: Letter from the bypass tray, envelope,
// portrait, one side, one copy (the device collating the copies).
PageSays Agreeing()
{
    PageSays p;
    p.source = 2;      // eManualFeed
    p.size = 0;        // eLetterPaper
    p.media = "Envelope";
    p.sides = 0;
    return p;
}

const std::vector<std::string> kHeader = {
    "@PJL SET QTY=2",        "@PJL SET ORIENTATION=PORTRAIT", "@PJL SET PAPER=LETTER",
    "@PJL SET MEDIASOURCE=MANUAL", "@PJL SET MEDIATYPE=ENVELOPE", "@PJL SET MEDIACLASS=ENVELOPE",
    "@PJL SET DUPLEX=OFF",
};

// The header with one line in place of the line that sets the same name
// (or the name given).
std::vector<std::string> With(const std::string &line, std::string name = "")
{
    std::vector<std::string> h = kHeader;
    if (name.empty())
        name = line.substr(0, line.find('=') + 1);
    for (std::string &l : h)
        if (l.rfind(name, 0) == 0)
            l = line;
    return h;
}

TEST_F(JobFacts, EachFactThatDisagreesIsNamedWithItsPage)
{
    // The second page leaves out what does not change.
    PageSays second;
    second.size = 0;
    second.orientation = 2;  // eReversePortrait: portrait turned half round
    PageSays plain = Agreeing(), wrongTray = Agreeing(), a4 = Agreeing(), custom = Agreeing(),
             landscape = Agreeing(), duplex = Agreeing(), two = Agreeing(), three = Agreeing(), tray4 = Agreeing(),
             reverseLandscape = Agreeing();
    plain.media = "Plain";
    wrongTray.source = 1;  // eAutoSelect
    a4.size = 2;
    custom.size = -1;
    custom.custom = true;
    landscape.orientation = 1;
    reverseLandscape.orientation = 3;
    duplex.sides = 1;
    two.copies = 2;
    three.copies = 3;
    tray4.source = 8;  // the command file's number for Tray 4
    struct Row {
        const char *why;
        std::vector<std::string> header;
        std::vector<PageSays> pages;
        std::vector<std::string> said;  // a part of each clash, in order; none: the job agrees
    } const rows[] = {
        {"every fact agrees, the second page carrying tray, media type and sides", kHeader, {Agreeing(), second}, {}},
        {"the bypass tray's envelope printed as plain paper: both header words",
         kHeader,
         {plain, second},
         {"page 1: the header says @PJL SET MEDIATYPE=ENVELOPE but the page's media type is \"Plain\" (the "
          "command file gives BP_MediaType.Envelope = \"Envelope\")",
          "page 1: the header says @PJL SET MEDIACLASS=ENVELOPE but the page's media type is \"Plain\"",
          "page 2: the header says @PJL SET MEDIATYPE=ENVELOPE", "page 2: the header says @PJL SET MEDIACLASS"}},
        {"a later page changes the media type", kHeader, {Agreeing(), plain}, {"page 2: ", "page 2: "}},
        {"the tray", kHeader, {wrongTray},
         {"@PJL SET MEDIASOURCE=MANUAL but the page's tray is 1 (eAutoSelect) (the command file gives "
          "BP_InTray.InTrayManual = eManualFeed)"}},
        {"a tray by its number", With("@PJL SET MEDIASOURCE=TRAY4"), {tray4}, {}},
        {"a tray by its number, another page's", With("@PJL SET MEDIASOURCE=TRAY3"), {tray4},
         {"the page's tray is 8 (the command file gives BP_InTray.InTray3 = 7)"}},
        {"the paper", kHeader, {a4}, {"PAPER=LETTER but the page's paper is 2 (eA4Paper)"}},
        {"a custom paper where the header names Letter", kHeader, {custom}, {"the page's paper is a custom size"}},
        {"a custom paper", With("@PJL SET PAPER=CUSTOM"), {custom}, {}},
        {"a named paper where the header says custom", With("@PJL SET PAPER=CUSTOM"), {Agreeing()},
         {"PAPER=CUSTOM but the page's paper is 0 (eLetterPaper) (the header's word is no keyword of "
          "BP_OutPaperSize)"}},
        {"the orientation", kHeader, {landscape},
         {"ORIENTATION=PORTRAIT but the page's orientation is 1 (eLandscapeOrientation)"}},
        {"landscape turned half round", With("@PJL SET ORIENTATION=LANDSCAPE"), {reverseLandscape}, {}},
        {"one side where the header says two", With("@PJL SET DUPLEX=ON"), {Agreeing(), second},
         {"page 1: the header says @PJL SET DUPLEX=ON but the page's sides is SimplexPageMode", "page 2: "}},
        {"two sides where the header says one", kHeader, {duplex}, {"DUPLEX=OFF but the page's sides is DuplexPageMode"}},
        {"copies the device collates, asked again on the page", kHeader, {two},
         {"QTY=2 but the page's copies is 2 (1, the device collating the job's copies)"}},
        {"uncollated copies", With("@PJL SET COPIES=3", "@PJL SET QTY="), {three, three}, {}},
        {"uncollated copies the page leaves out", With("@PJL SET COPIES=3", "@PJL SET QTY="), {Agreeing()},
         {"COPIES=3 but the page's copies is 1 (3, each page printed as often as the header says)"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        const std::vector<std::string> got = Clashes(Job(r.header, r.pages), words);
        ASSERT_EQ(got.size(), r.said.size()) << Joined(got);
        for (size_t k = 0; k < got.size(); k++)
            EXPECT_NE(got[k].find(r.said[k]), std::string::npos) << got[k];
    }
}

// The words come from the files: a command file whose bypass tray is
// another number and whose transparency is another text moves the check.
TEST_F(JobFacts, AnotherCommandFileMovesTheCheck)
{
    char tmpl[] = "/tmp/jobfacts-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl, cmd = dir + "/pdcmdset.zpds";
    std::ifstream in(PD_DATA_DIR "/pdcmdset.zpds");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    for (auto [from, to] : {std::pair<std::string, std::string>{"InTrayManual = eManualFeed", "InTrayManual = 9"},
                           {"OHP = \"Transparency\"", "OHP = \"Film\""}}) {
        const size_t at = s.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        s.replace(at, from.size(), to);
    }
    std::ofstream(cmd) << s;
    xlcheck::FactWords other;
    std::string err;
    ASSERT_TRUE(other.Load(cmd, PD_DATA_DIR "/pddevdep", &err)) << err;

    std::vector<std::string> header = kHeader;
    header[4] = "@PJL SET MEDIATYPE=TRANSPARENCY";
    header[5] = "@PJL SET MEDIACLASS=OHP";
    PageSays film = Agreeing(), transparency = Agreeing();
    film.source = 9;
    film.media = "Film";
    transparency.media = "Transparency";
    EXPECT_TRUE(Clashes(Job(header, {film}), other).empty()) << Joined(Clashes(Job(header, {film}), other));
    EXPECT_EQ(Clashes(Job(header, {transparency}), other).size(), 3u);  // the tray, both media words
    EXPECT_TRUE(Clashes(Job(header, {transparency}), words).empty());
    std::filesystem::remove_all(dir);

    EXPECT_FALSE(other.Load(dir + "/none.zpds", PD_DATA_DIR "/pddevdep", &err));
    EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
}

// The tool reports each clash as an error with --facts and the data
// folder, and refuses a folder without a command file.
TEST(JobFactsTool, ReportsAClashWithFacts)
{
    PageSays p;
    p.source = 2;
    p.size = 0;
    p.media = "Plain";
    const std::string job = Job({"@PJL SET MEDIASOURCE=MANUAL", "@PJL SET MEDIATYPE=ENVELOPE"}, {p});
    char path[] = "/tmp/xlcheck_factsXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, job.data(), job.size()), (ssize_t)job.size());
    close(fd);
    auto run = [&](const std::string &args, std::string *out) {
        FILE *f = popen(("'" XLCHECK_TOOL "' --quiet " + args + " '" + path + "' 2>&1").c_str(), "r");
        char buf[4096];
        size_t n;
        out->clear();
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            out->append(buf, n);
        int st = pclose(f);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };
    std::string out;
    EXPECT_EQ(run("", &out), 0) << out;
    EXPECT_EQ(run("--facts '" PD_DATA_DIR "'", &out), 1) << out;
    EXPECT_NE(out.find("error: facts: page 1: the header says @PJL SET MEDIATYPE=ENVELOPE but the page's media "
                       "type is \"Plain\""),
              std::string::npos)
        << out;
    EXPECT_EQ(run("--facts /nonexistent", &out), 2) << out;
    unlink(path);
}

}  // namespace jobfacts
