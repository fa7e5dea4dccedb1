// What a favourite leaves alone, held by the controls a person sets, not by
// the record's rows.  Each row of the table is a setting a person makes on
// the sheet or in one of its dialogs that a favourite must leave as it is
// unless the favourite restores its group: the document size (Original
// Size, Custom Size in millimetres and inches, a custom paper, the
// orientation), the copies, the paper type of each tray, and what is the
// person's own (Email Notification and its address, the login and
// department names, the Secure Print and user box entries).
//
// For each row, two checks:
//   - The keys: the settings text exported before and after the person
//     sets it (printprefs, then printhost --export-settings) differs only
//     in keys whose row puts them in the setting's restore group (or makes
//     them the person's own), or in keys the row names with the reason the
//     driver works them out again.  A key that changes with the setting and
//     that every favourite sets is a favourite overwriting what the person
//     set.
//   - The choice: on a printer where another person's favourites were
//     saved with other values (one without the setting's restore item, one
//     with it), the person sets theirs and chooses, in turn, each shipped
//     favourite and the two saved ones.  The sheet shows the person's value
//     and the job says it in its PJL (and every page says the same facts as
//     the PJL: xlcheck --facts); after the favourite that restores the
//     item, the favourite's value.  The person's own are theirs whatever a
//     favourite restores.
//
// The Other page's Rect Out Mode Control and the spreadsheet and slide job
// controls are not rows: the first is a drawing switch a favourite carries
// (as it carries the resolution), the job controls are kept per user
// outside the settings and no favourite holds them.
#include "devmode/fieldindex.h"
#include "proctemp.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fsys = std::filesystem;
using toolrun::ReadAll;
using toolrun::Ran;
using toolrun::Run;
using toolrun::Shown;

// The restore items of a favourite's Easy Set options, by their labels.
const char kSizeItem[] = "Original Document Size, Orientation";
const char kCopiesItem[] = "Copies";
const char kPaperTypeItem[] = "Paper Type Setting [List Information]";
const int kPersonsOwn = -1;

// A key that changes with a setting and is worked out again from the
// setting's own keys whenever a text is read, so that no favourite can
// leave it disagreeing with them.
struct Derived {
    const char *key;
    const char *why;
};
const Derived kOutSizeFollows[] = {
    {"sizOutPaper.cx", "with Output Paper Size \"Same as Original Size\" the output size is sizPaper's, set "
                       "again from it whenever a text is read"},
    {"sizOutPaper.cy", "the same as sizOutPaper.cx"}};
const Derived kOpeningFollows[] = {
    {"nBookletOrder", "the booklet's opening is worked out again from the orientation (a portrait one becomes its "
                      "landscape one), whenever a favourite is applied"}};

struct Row {
    const char *suite, *name;
    int group;                            // restore byte of its item, or kPersonsOwn
    std::string properties;               // set first on the printer properties, or empty
    std::string theirs;                   // what the saved favourites were saved with
    std::string mine;                     // what the person sets
    std::string show;                     // brings the setting into view and lists it; ends on the sheet
    std::vector<std::string> shownMine, shownTheirs;  // what that listing says
    std::string then;                     // done after the choice, before printing (or empty)
    std::vector<std::string> jobMine, jobTheirs;      // the job's PJL settings
    std::vector<Derived> derived;
    bool keyed = true;                    // false: no settings text carries it
    std::string from;                     // set before the keys are first exported (or empty)
    const char *defaultResets = nullptr;  // why the favourite Default's job says otherwise
};

std::string CustomSize(const char *unit, const char *width, const char *length)
{
    return std::string(R"~(page "Basic"; select "Original Size" "Custom Size"; click ")~") + unit +
           R"~("; type "Width" ")~" + width + R"~("; type "Length" ")~" + length + "\"; ok";
}

const char kShowCustomSize[] =
    R"~(page "Basic"; list; select "Original Size" "Custom Size"; list; cancel)~";

const char kLoginOn[] = "page \"Configure\"; select \"Device Options\" \"User Authentication\tOff\"; "
                        "select \"Setting\" \"Device Authentication\"; "
                        "select \"Device Options\" \"Department Code\tOff\"; select \"Setting\" \"On\"; ok";

std::string Login(const char *user, const char *password, const char *department, const char *code)
{
    return std::string(R"~(page "Basic"; click "Authentication..."; click "Registered User"; type "User Name" ")~") +
           user + R"~("; type 2028 ")~" + password + R"~("; type "Department Name" ")~" + department +
           R"~("; type 2029 ")~" + code + "\"; ok";
}

std::string UserSetting(const char *id, const char *password, const char *file, const char *box)
{
    return std::string(R"~(page "Basic"; click "User Setting..."; type "ID" ")~") + id +
           R"~("; type "Password" ")~" + password + R"~("; type "File Name" ")~" + file +
           R"~("; type "Box Number" ")~" + box + "\"; ok";
}

std::string TrayType(const char *tray, const char *type)
{
    return std::string(R"~(page "Basic"; click "Paper Settings..."; select 1848 ")~") + tray +
           R"~("; select "Media Type" ")~" + type + "\"; ok";
}

std::vector<Row> Rows()
{
    const std::vector<Derived> outSize(std::begin(kOutSizeFollows), std::end(kOutSizeFollows));
    std::vector<Row> rows = {
        // ---- the document size: restored by "Original Document Size, Orientation" --------
        {"DocumentSize", "OriginalSize", 0, "", R"~(page "Basic"; select "Original Size" "Legal")~",
         R"~(page "Basic"; select "Original Size" "A5")~", R"~(page "Basic"; list)~",
         {R"~(1000 combo "Original Size" = "A5")~"}, {R"~(1000 combo "Original Size" = "Legal")~"}, "",
         {"PAPER=A5"}, {"PAPER=LEGAL"}, outSize},
        {"DocumentSize", "CustomSizeMillimetres", 0, "", CustomSize("Millimetres", "100", "150"),
         CustomSize("Millimetres", "150", "250"), kShowCustomSize,
         {R"~(1000 combo "Original Size" = "Custom Size")~", R"~(1336 edit "Width" = "150.0")~",
          R"~(1337 edit "Length" = "250.0")~", R"~(1240 radio "Millimetres" checked)~"},
         {R"~(1336 edit "Width" = "100.0")~", R"~(1337 edit "Length" = "150.0")~",
          R"~(1240 radio "Millimetres" checked)~"},
         "",
         {"PAPER=CUSTOM", "PAPERWIDTH=1500", "PAPERLENGTH=2500", "PAPERUNIT=MM10"},
         {"PAPER=CUSTOM", "PAPERWIDTH=1000", "PAPERLENGTH=1500", "PAPERUNIT=MM10"}, outSize},
        {"DocumentSize", "CustomSizeInches", 0, "", CustomSize("Millimetres", "100", "150"),
         CustomSize("Inches", "5", "7"), kShowCustomSize,
         {R"~(1000 combo "Original Size" = "Custom Size")~", R"~(1336 edit "Width" = "5.000")~",
          R"~(1337 edit "Length" = "7.000")~", R"~(1241 radio "Inches" checked)~"},
         {R"~(1336 edit "Width" = "100.0")~", R"~(1337 edit "Length" = "150.0")~",
          R"~(1240 radio "Millimetres" checked)~"},
         "",
         {"PAPER=CUSTOM", "PAPERWIDTH=5000", "PAPERLENGTH=7000", "PAPERUNIT=MIL"},
         {"PAPER=CUSTOM", "PAPERWIDTH=1000", "PAPERLENGTH=1500", "PAPERUNIT=MM10"}, outSize},
        {"DocumentSize", "CustomPaper", 0,
         R"~(page "Settings"; click "Custom Paper..."; click "Add"; click "Millimetres"; type "Name" "Photo"; )~"
         R"~(type "Width" "150"; type "Length" "200"; ok)~",
         R"~(page "Basic"; select "Original Size" "Legal")~", R"~(page "Basic"; select "Original Size" "Photo")~",
         R"~(page "Basic"; list)~", {R"~(1000 combo "Original Size" = "Photo")~"},
         {R"~(1000 combo "Original Size" = "Legal")~"}, "",
         {"PAPER=CUSTOM", "PAPERWIDTH=5906", "PAPERLENGTH=7874"}, {"PAPER=LEGAL"}, outSize},
        {"DocumentSize", "Orientation", 0, "", R"~(page "Basic"; click "Landscape"; click "Portrait")~",
         R"~(page "Basic"; click "Landscape")~", R"~(page "Basic"; list)~",
         {R"~(1023 radio "Landscape" checked)~"}, {R"~(1020 radio "Portrait" checked)~"}, "",
         {"ORIENTATION=LANDSCAPE"}, {"ORIENTATION=PORTRAIT"},
         std::vector<Derived>(std::begin(kOpeningFollows), std::end(kOpeningFollows))},

        // ---- the copies: restored by "Copies" -------------------------------------------
        {"Copies", "Copies", 1, "", R"~(page "Basic"; type "Copies" "2")~", R"~(page "Basic"; type "Copies" "3")~",
         R"~(page "Basic"; list)~", {R"~(1011 edit "Copies" = "3")~"}, {R"~(1011 edit "Copies" = "2")~"}, "",
         {"QTY=3"}, {"QTY=2"}, {}},

        // ---- the paper types: restored by "Paper Type Setting [List Information]" --------
        {"PaperTypes", "AutoTray", 2, "",
         R"~(page "Basic"; click "Auto Tray Settings..."; select "Media Type" "Letterhead"; ok)~",
         R"~(page "Basic"; click "Auto Tray Settings..."; select "Media Type" "Thick"; ok)~",
         R"~(page "Basic"; click "Auto Tray Settings..."; list; cancel)~", {R"~(1003 combo "Media Type" = "Thick")~"},
         {R"~(1003 combo "Media Type" = "Letterhead")~"}, "", {"MEDIASOURCE=AUTO", "MEDIATYPE=THICK"},
         {"MEDIASOURCE=AUTO", "MEDIATYPE=LETTERHEAD"}, {}},

        // ---- the person's own: no favourite changes them ---------------------------------
        {"PersonsOwn", "EmailNotification", kPersonsOwn, "",
         R"~(page "Other"; check "Email Notification"; type 1880 "them@example.com")~",
         R"~(page "Other"; check "Email Notification"; type 1880 "me@example.com")~", R"~(page "Other"; list)~",
         {R"~(1218 check "Email Notification" checked)~", R"~(1880 edit "Email Notification" = "me@example.com")~"},
         {}, "", {"NOTIFY=ON", R"~(NOTIFYADDRESS="me@example.com")~"}, {}, {}},
        {"PersonsOwn", "NoEmailNotification", kPersonsOwn, "",
         R"~(page "Other"; check "Email Notification"; type 1880 "them@example.com")~",
         R"~(page "Other"; uncheck "Email Notification")~", R"~(page "Other"; list)~",
         {R"~(1218 check "Email Notification" unchecked)~"}, {}, "", {"NOTIFY=OFF"}, {}, {}, true,
         R"~(page "Other"; check "Email Notification"; type 1880 "me@example.com")~"},
        {"PersonsOwn", "Login", kPersonsOwn, kLoginOn, Login("bob", "other12", "1111", "2222"),
         Login("alice", "secret1", "4321", "9876"), R"~(page "Basic"; click "Authentication..."; list; cancel)~",
         {R"~(1872 radio "Registered User" checked)~", R"~(1874 edit "User Name" = "alice")~",
          R"~(1870 edit "Department Name" = "4321")~"},
         {}, "", {"USERAUTH=ON", R"~(USERID="alice")~", R"~(ACCOUNTID="4321")~"}, {}, {}, false},
        {"PersonsOwn", "SecurePrintAndUserBox", kPersonsOwn, "", UserSetting("9999", "1111", "Theirs", "111"),
         UserSetting("1234", "5678", "Quarterly", "777") + R"~(; select "Output Mode" "Secure Print")~",
         R"~(page "Basic"; click "User Setting..."; list; cancel)~",
         {R"~(1424 edit "ID" = "1234")~", R"~(1421 edit "File Name" = "Quarterly")~",
          R"~(1419 edit "Box Number" = "777")~"},
         {}, "", {"HOLD=PRIVATE", R"~(HOLDKEY="1234")~"}, {},
         {{"nOutputMethod", "the Output Mode the entries serve: no favourite's text carries it (a full settings "
                            "text does), and only the favourite Default changes it, to the sheet's default"}},
         true, "", "the favourite Default brings the sheet's default Output Mode, Print, so its job is no secure print"},
    };
    // Each tray's paper type, seen in a job printed from that tray.
    const struct {
        const char *name, *tray, *source;
    } trays[] = {{"Tray1", "Tray 1", "TRAY1"},
                 {"Tray2", "Tray 2", "TRAY2"},
                 {"Tray3", "Tray 3", "TRAY3"},
                 {"Tray4", "Tray 4", "TRAY4"},
                 {"BypassTray", "Bypass Tray", "MANUAL"}};
    for (const auto &t : trays)
        rows.push_back({"PaperTypes", t.name, 2, "", TrayType(t.tray, "Letterhead"), TrayType(t.tray, "Thick"),
                        R"~(page "Basic"; click "Paper Settings..."; list; cancel)~",
                        {std::string("\"") + t.tray + R"~(" | "Thick")~"},
                        {std::string("\"") + t.tray + R"~(" | "Letterhead")~"},
                        std::string(R"~(page "Basic"; select "Paper Tray" ")~") + t.tray + "\"",
                        {std::string("MEDIASOURCE=") + t.source, "MEDIATYPE=THICK"},
                        {std::string("MEDIASOURCE=") + t.source, "MEDIATYPE=LETTERHEAD"},
                        {}});
    return rows;
}

// ---- the tools, each run in a folder of the row's ----------------------------------------

struct Tools {
    fsys::path dir;            // the folder the tools run in
    std::string state = "state";

    Ran Prefs(const std::string &script, bool properties = false) const
    {
        std::vector<std::string> argv = {PRINTPREFS_PATH, "--state", state, "--png-dir", "png"};
        if (properties)
            argv.push_back("--printer-properties");
        argv.insert(argv.end(), {"-e", script});
        return Run(dir, argv);
    }
    Ran Host(std::vector<std::string> args) const
    {
        std::vector<std::string> argv = {PRINTHOST_PATH, "--state", state, "-q"};
        argv.insert(argv.end(), args.begin(), args.end());
        return Run(dir, argv);
    }
};

::testing::AssertionResult Ok(const Ran &r, const std::string &what)
{
    if (r.rc == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " ended with " << r.rc << ":\n" << r.out << r.err;
}

fsys::path Fresh(const fsys::path &dir)
{
    std::error_code ec;
    fsys::remove_all(dir, ec);
    fsys::create_directories(dir / "png");
    return dir;
}

// ---- the keys a setting changes -----------------------------------------------------------

// "Section/key" -> value of a settings text.
std::map<std::string, std::string> Keys(const std::string &text)
{
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    std::string section, line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 3 && line[0] == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq != std::string::npos && !section.empty())
            keys[section + "/" + line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

std::string RuleSays(const PDKEYRULE &r)
{
    switch (r.byUse) {
    case PDKEY_EVERY: return "every favourite sets it";
    case PDKEY_GROUP: return "a favourite sets it when its restore byte " + std::to_string(r.nGroup) + " is set";
    case PDKEY_PERSONAL: return "the person's own";
    case PDKEY_FULL: return "a full settings text only";
    case PDKEY_EMPTY: return "always empty";
    default: return "no key";
    }
}

bool InGroup(const PDKEYRULE &r, int group)
{
    return group == kPersonsOwn ? r.byUse == PDKEY_PERSONAL : r.byUse == PDKEY_GROUP && r.nGroup == group;
}

const char *GroupName(int group)
{
    return group == 0 ? kSizeItem : group == 1 ? kCopiesItem : group == 2 ? kPaperTypeItem : "(the person's own)";
}

// The keys the person's actions change, each held to the group: the
// changed keys ("OEMDEV/nPaperSize") are returned.
std::set<std::string> HeldToGroup(const Tools &t, const std::string &properties, const std::string &from,
                                  const std::string &actions, int group, const std::vector<Derived> &derived,
                                  const std::string &what)
{
    std::set<std::string> changed;
    if (!properties.empty()) {
        EXPECT_TRUE(Ok(t.Prefs(properties, true), "the printer properties"));
    }
    if (!from.empty()) {
        EXPECT_TRUE(Ok(t.Prefs(from + "; ok"), "the setting it starts from"));
    }
    EXPECT_TRUE(Ok(t.Host({"--export-settings", "before.txt"}), "the export before"));
    EXPECT_TRUE(Ok(t.Prefs(actions + "; ok"), what));
    EXPECT_TRUE(Ok(t.Host({"--export-settings", "after.txt"}), "the export after"));
    const auto before = Keys(ReadAll(t.dir / "before.txt")), after = Keys(ReadAll(t.dir / "after.txt"));
    EXPECT_GT(before.size(), 100u) << "no settings text exported";
    for (const auto &kv : after) {
        auto b = before.find(kv.first);
        if (b != before.end() && b->second == kv.second)
            continue;
        changed.insert(kv.first);
    }
    for (const auto &kv : before)
        if (!after.count(kv.first))
            changed.insert(kv.first);
    for (const std::string &k : changed) {
        const size_t slash = k.find('/');
        const std::string section = k.substr(0, slash), key = k.substr(slash + 1);
        bool named = false;
        for (const Derived &d : derived)
            named = named || key == d.key;
        if (named)
            continue;
        if (section != "OEMDEV") {
            ADD_FAILURE() << what << " changes [" << section << "] " << key << ", which no restore item keeps";
            continue;
        }
        PDFIELDLEAF leaf;
        if (!PdFindOemField(key.c_str(), &leaf)) {
            ADD_FAILURE() << what << " changes " << key << ", which is no field of the record";
            continue;
        }
        EXPECT_TRUE(InGroup(leaf.rule, group))
            << what << " changes " << key << " (" << (before.count(k) ? before.at(k) : "none") << " -> "
            << (after.count(k) ? after.at(k) : "none") << "), whose row says "
            << RuleSays(leaf.rule) << ": a favourite that does not restore \"" << GroupName(group)
            << "\" would change what the person set";
    }
    return changed;
}

// ---- a favourite chosen over it -----------------------------------------------------------

const char *const kShipped[] = {"Default", "Standard colour", "Greyscale", "2-sided", "4 pages per sheet"};

// The person's job: its PJL settings.
std::string JobSettings(const std::string &job)
{
    std::string s;
    size_t at = 0;
    while ((at = job.find("@PJL SET ", at)) != std::string::npos) {
        const size_t end = job.find("\r\n", at);
        s += job.substr(at + 9, end - at - 9) + "\n";
        at = end;
    }
    return s;
}

void KeptAcrossFavourites(const Row &row, const fsys::path &work)
{
    Tools base{Fresh(work / "base")};
    if (!row.properties.empty()) {
        ASSERT_TRUE(Ok(base.Prefs(row.properties, true), "the printer properties"));
    }
    // Another person saves two favourites of their value, one restoring the
    // setting's item (every item, for the person's own), then the person
    // sets theirs.
    const std::string tick = row.group == kPersonsOwn ? std::string(R"~(click "Select All")~")
                                                      : std::string("check \"") + GroupName(row.group) + "\"";
    // (Collate unticked and ticked again makes the favourite box Untitled,
    // so that Save... takes what the sheet holds: not every setting of a
    // row is one a favourite carries.)
    const std::string untitled = R"~(page "Basic"; uncheck "Collate"; check "Collate")~";
    const std::string saving =
        untitled + "; " + row.theirs +
        R"~(; page "Basic"; click "Save..."; type "Name" "TheirsRestoring"; uncheck "Sharing"; ok; )~"
        R"~(click "Edit..."; select 1907 "TheirsRestoring"; click "Option..."; )~" +
        tick + "; ok; ok; " + untitled + R"~(; click "Save..."; type "Name" "Theirs"; uncheck "Sharing"; ok; )~" +
        row.mine + "; ok";
    ASSERT_TRUE(Ok(base.Prefs(saving), "saving the favourites and setting the person's value"));
    const fsys::path doc = work / "doc.txt";
    toolrun::WriteAll(doc, "A page of text.\n");

    std::vector<std::string> choices(std::begin(kShipped), std::end(kShipped));
    choices.insert(choices.end(), {"Theirs", "TheirsRestoring"});
    for (size_t n = 0; n < choices.size(); ++n) {
        const std::string &fav = choices[n];
        SCOPED_TRACE("the favourite " + fav);
        const bool restores = fav == "TheirsRestoring" && row.group != kPersonsOwn;
        Tools t{Fresh(work / ("choice" + std::to_string(n)))};
        fsys::copy(base.dir / "state", t.dir / "state", fsys::copy_options::recursive);
        std::string choose = R"~(page "Basic"; select "Favourite Settings" ")~" + fav + "\"";
        if (!row.then.empty())
            choose += "; " + row.then;
        ASSERT_TRUE(Ok(t.Prefs(choose + "; ok"), "choosing " + fav));
        // The sheet opened again shows the person's value.
        const Ran shown = t.Prefs(R"~(page "Basic"; list; )~" + row.show + "; cancel");
        EXPECT_EQ(shown.rc, 3) << "the listing's sheet is cancelled\n" << shown.out << shown.err;
        if (row.then.empty()) {
            EXPECT_NE(shown.out.find("1132 combo \"Favourite Settings\" = \"" + fav + "\"\n"), std::string::npos)
                << shown.out;
        }
        for (const std::string &line : restores ? row.shownTheirs : row.shownMine)
            EXPECT_NE(shown.out.find(line), std::string::npos) << "the sheet does not show " << line << ":\n"
                                                               << shown.out;
        // The job says it.
        ASSERT_TRUE(Ok(t.Host({"-o", "job.prn", doc.string()}), "printing"));
        const std::string job = ReadAll(t.dir / "job.prn"), pjl = JobSettings(job);
        // (The row says why the favourite Default's job may say otherwise.)
        if (!(fav == "Default" && row.defaultResets)) {
            for (const std::string &set : restores ? row.jobTheirs : row.jobMine)
                EXPECT_NE(("\n" + pjl).find("\n" + set + "\n"), std::string::npos)
                    << "the job does not say " << set << "; its settings:\n"
                    << pjl;
        }
        const Ran facts = Run(t.dir, {XLCHECK_PATH, "--facts", PD_DATA_DIR, "job.prn"});
        EXPECT_EQ(facts.rc, 0) << "a page says otherwise than the PJL:\n" << facts.out << facts.err;
    }
}

class KeptSetting : public ::testing::Test {
public:
    explicit KeptSetting(Row row) : row_(std::move(row)) {}
    void TestBody() override
    {
        const fsys::path work = proctemp::Dir() / row_.name;
        Tools keys{Fresh(work / "keys")};
        const std::set<std::string> changed =
            HeldToGroup(keys, row_.properties, row_.from, row_.mine, row_.group, row_.derived, row_.name);
        if (row_.keyed) {
            EXPECT_FALSE(changed.empty()) << row_.name << " changes no key of the settings text";
        } else {
            EXPECT_TRUE(changed.empty()) << row_.name << ": a key of the settings text now carries it";
        }
        KeptAcrossFavourites(row_, work);
    }

private:
    Row row_;
};

const bool kRegistered = [] {
    for (const Row &r : Rows())
        ::testing::RegisterTest(r.suite, r.name, nullptr, nullptr, __FILE__, __LINE__,
                                [r]() -> ::testing::Test * { return new KeptSetting(r); });
    return true;
}();

}  // namespace

// Every paper of Original Size (but Custom Size, a row above) changes only
// keys of the document size.  (No control of the sheet sets a margin of its
// own: each paper brings its margins, rcMargin, which this holds too.)
TEST(DocumentSize, EveryOriginalSizeChangesOnlyKeysOfTheDocumentSize)
{
    Tools list{Fresh(proctemp::Dir() / "papers")};
    const Ran shown = list.Prefs(R"~(page "Basic"; list; cancel)~");
    std::vector<std::string> papers;
    std::istringstream in(shown.out);
    bool inList = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("1000 combo \"Original Size\"") != std::string::npos) {
            inList = true;
            continue;
        }
        if (inList && line.compare(0, 8, "      - ") != 0 && line.compare(0, 8, "      * ") != 0)
            break;
        if (inList) {
            const std::string name = line.substr(9, line.size() - 10);
            if (name != "Custom Size" && line[6] != '*')
                papers.push_back(name);
        }
    }
    EXPECT_GE(papers.size(), 8u) << shown.out;
    const std::vector<Derived> outSize(std::begin(kOutSizeFollows), std::end(kOutSizeFollows));
    for (const std::string &p : papers) {
        Tools t{Fresh(proctemp::Dir() / "papers" / std::to_string(&p - papers.data()))};
        const std::set<std::string> changed = HeldToGroup(
            t, "", "", R"~(page "Basic"; select "Original Size" ")~" + p + "\"", 0, outSize, "Original Size " + p);
        EXPECT_TRUE(changed.count("OEMDEV/nPaperSize")) << p;
    }
}
