// The media type set for a tray reaches the job in both places it is named:
// the PJL header's MEDIATYPE and every page's MediaType.  Every tray of the
// sample's Paper Tray list (Auto, Tray 1 to 4, the bypass tray) and every
// media type the sheet offers are printed, in rounds: each round gives
// every tray a media type of its own on the Basic page (Paper Settings...
// for the trays with an entry, Auto Tray Settings... for Auto) and chooses
// one tray in Paper Tray, as a person does it with printprefs; round r
// prints media type r from tray r mod 6, the other trays holding the media
// types that follow, so that a page that took another tray's entry, or
// none, names another media.  A one-page document is printed by printhost
// and the job read back by the stream checker, which also holds every
// other fact of the header against the page by the command file's words.
#include "filetest.h"
#include "jobfacts.h"
#include "xlcheck.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace traymediajob {

// A tray as the Paper Tray list shows it and the header's word for it.
struct Tray {
    const char *shown, *word;
};

const Tray kTrays[] = {
    {"Auto", "AUTO"},     {"Tray 1", "TRAY1"}, {"Tray 2", "TRAY2"},
    {"Tray 3", "TRAY3"}, {"Tray 4", "TRAY4"}, {"Bypass Tray", "MANUAL"},
};

// A media type as the Media Type list shows it, the header's word and the
// page's.
struct Media {
    const char *shown, *word, *page;
};

const Media kMedia[] = {
    {"Plain", "PLAIN", "Plain"},
    {"Thin", "THIN", "Thin"},
    {"Thick", "THICK", "Thick"},
    {"Thick 1", "THICK1", "Thick1"},
    {"Thick 2", "THICK2", "Thick2"},
    {"Envelope", "ENVELOPE", "Envelope"},
    {"Transparency", "TRANSPARENCY", "Transparency"},
    {"Letterhead", "LETTERHEAD", "Letterhead"},
    {"Colour", "COLOR", "Colored"},
};

// The rows of a list as printprefs lists it: the lines after the list's
// own line that name a row ("- "Tray 1"", "* "Auto"").
std::set<std::string> ListedRows(const std::string &listing, const std::string &head)
{
    std::set<std::string> rows;
    std::istringstream in(listing);
    std::string line;
    bool inList = false;
    while (std::getline(in, line)) {
        if (line.find(head) != std::string::npos) {
            inList = true;
            continue;
        }
        const size_t q = line.find('"');
        if (!inList || line.find_first_not_of(' ') == std::string::npos ||
            (line[line.find_first_not_of(' ')] != '-' && line[line.find_first_not_of(' ')] != '*') ||
            q == std::string::npos) {
            inList = false;
            continue;
        }
        rows.insert(line.substr(q + 1, line.rfind('"') - q - 1));
    }
    return rows;
}

class TrayMediaJob : public TempDirTest {};

TEST_F(TrayMediaJob, EveryTrayAndEveryMediaTypeNameOneMediaInTheHeaderAndOnThePage)
{
    const std::string state = " --state '" + Path("state") + "'";
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "' --png-dir '" + dir + "'" + state;
    const std::string host = std::string("'") + PRINTHOST_PATH + "'" + state;
    Spit(Path("one.page"), "page\nunits px\nbrush black\nrect 600 600 1200 1200\n");
    xlcheck::FactWords facts;
    std::string err;
    ASSERT_TRUE(facts.LoadData(PD_SOURCE_DIR "/data", &err)) << err;

    const size_t nTrays = sizeof kTrays / sizeof kTrays[0], nMedia = sizeof kMedia / sizeof kMedia[0];
    for (size_t round = 0; round < nMedia; round++) {
        const size_t printed = round % nTrays;
        const Tray &t = kTrays[printed];
        const Media &m = kMedia[round];
        SCOPED_TRACE(std::string(t.shown) + ", " + m.shown);
        // Tray i holds media type round + i - printed: distinct, and the
        // round's own on the printed tray.  The first round lists the
        // sheet's trays and media types, which must be the table's.
        auto mediaOf = [&](size_t i) { return kMedia[(round + nMedia + i - printed) % nMedia].shown; };
        const std::string list = round == 0 ? "list; " : "";
        // Auto's own settings open while Auto is the tray chosen.
        std::string choose = "page \"Basic\"; " + list + "select \"Paper Tray\" \"Auto\"; click \"Auto Tray Settings...\"; " + list;
        for (size_t i = 0; i < nTrays; i++)
            if (kTrays[i].word == std::string("AUTO"))
                choose += std::string("select \"Media Type\" \"") + mediaOf(i) + "\"; ";
        choose += "ok; click \"Paper Settings...\"; " + list;
        for (size_t i = 0; i < nTrays; i++)
            if (kTrays[i].word != std::string("AUTO"))
                choose += std::string("select 1848 \"") + kTrays[i].shown + "\"; select \"Media Type\" \"" +
                          mediaOf(i) + "\"; ";
        choose += std::string("ok; select \"Paper Tray\" \"") + t.shown + "\"";
        const Outcome set = RunShell(prefs + " -e '" + choose + "'", Path("out"), Path("err"));
        ASSERT_EQ(set.rc, 0) << choose << "\n" << set.err;
        if (round == 0) {
            std::set<std::string> trays, media;
            for (const Tray &k : kTrays)
                trays.insert(k.shown);
            for (const Media &k : kMedia)
                media.insert(k.shown);
            EXPECT_EQ(ListedRows(set.out, "combo \"Paper Tray\""), trays);
            EXPECT_EQ(ListedRows(set.out, "combo \"Media Type\""), media);
        }
        std::remove(Path("job.prn").c_str());
        const Outcome printed_ =
            RunShell(host + " -q -o '" + Path("job.prn") + "' '" + Path("one.page") + "'", Path("out"), Path("err"));
        ASSERT_EQ(printed_.rc, 0) << printed_.err;

        const std::string job = Slurp(Path("job.prn"));
        const xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
        ASSERT_TRUE(r.errors.empty()) << r.errors.front();
        const std::set<std::string> pjl(r.pjl.begin(), r.pjl.end());
        EXPECT_TRUE(pjl.count(std::string("@PJL SET MEDIASOURCE=") + t.word));
        EXPECT_TRUE(pjl.count(std::string("@PJL SET MEDIATYPE=") + m.word));
        int pages = 0;
        for (const xlcheck::Op &op : r.ops)
            if (op.name == "BeginPage") {
                ++pages;
                const xlcheck::Attr *a = op.find(0x27);
                ASSERT_NE(a, nullptr);
                std::string type;
                for (size_t k = 0; k < a->v.size(); k++)
                    type += (char)a->v.integer(k);
                EXPECT_EQ(type, m.page);
            }
        EXPECT_EQ(pages, 1);
        for (const xlcheck::FactClash &c : xlcheck::FindFactClashes(r, facts))
            ADD_FAILURE() << c.Describe();
    }
}

}  // namespace traymediajob
