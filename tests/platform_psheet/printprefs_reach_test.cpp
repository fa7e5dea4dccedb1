// printprefs reaches what a person reaches on the build's own modules: the
// dialogs a list choice opens, a dialog's own tabs and the controls on
// them, the file dialogs with the host's files, list views' rows and
// cells, picture buttons by their tool tips; it keeps secrets masked, and
// says why a run failed when an OK was refused or a file was not written.
#include "printprefs_run.h"
#include "uifixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace printprefs_reach {

using printprefs_run::Result;

// printprefs on the build's modules, with the PNGs in the test's folder
// (standard output and error together), on a printer of its own that lasts
// no longer than the run unless a state folder is named.
Result Prefs(const std::string &args)
{
    const char *state = args.find("--state ") == std::string::npos ? "--state :memory: " : "";
    return printprefs_run::RunTool("--driver-dir " PD_BIN_DIR " --png-dir " PSHEET_OUT_DIR " " + std::string(state) + args);
}

// A fresh folder of the test's own.
std::string Fresh(const std::string &name)
{
    std::string d = std::string(PSHEET_OUT_DIR) + "/reach-" + name;
    std::system(("rm -rf '" + d + "'").c_str());
    mkdir(d.c_str(), 0755);
    return d;
}

bool Has(const std::string &out, const std::string &what)
{
    return out.find(what) != std::string::npos;
}

// The path of the PNG whose name ends so in printprefs' output.
std::string PngNamed(const std::string &out, const std::string &tail)
{
    size_t at = out.find(tail + "\n");
    if (at == std::string::npos)
        return std::string();
    size_t start = out.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return out.substr(start, at + tail.size() - start);
}

// Passwords and the encryption key are listed as the sheet shows them:
// masked, one mark a character, and the text typed appears nowhere in what
// printprefs prints, also when the dialog loads the stored value back.
TEST(PrintPrefsReach, SecretsAreListedMasked)
{
    const std::string state = " --state " + Fresh("secrets");
    Result r = Prefs(state + " -e 'page \"Basic\"; click \"User Setting...\"; type \"ID\" \"77\"; "
                             "type \"Password\" \"2468\"; ok'");
    ASSERT_EQ(0, r.status) << r.out;
    r = Prefs(state + " --printer-properties -e 'page \"Configure\"; check \"Encryption Key\"; "
                      "type 2188 \"Zq7KeyQ9\"'");
    ASSERT_EQ(0, r.status) << r.out;
    struct Case {
        const char *where, *script, *says;
    } cases[] = {
        {"typed", "page \"Basic\"; click \"User Setting...\"; type \"Password\" \"13579\"; list; cancel",
         "2027 edit \"Password\" = \"*****\""},
        {"stored, loaded back", "page \"Basic\"; click \"User Setting...\"; list; cancel",
         "2027 edit \"Password\" = \"****\""},
        {"printer properties", "--printer-properties --list", "2188 edit \"Encryption Key\" = \"********\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        std::string s = c.script;
        r = Prefs(state + (s.rfind("--", 0) == 0 ? " " + s : " -e '" + s + "'"));
        EXPECT_EQ(0, r.status) << r.out;
        EXPECT_TRUE(Has(r.out, c.says)) << r.out;
        for (const char *secret : {"13579", "2468", "Zq7KeyQ9"})
            EXPECT_FALSE(Has(r.out, secret)) << secret << "\n" << r.out;
    }
}

// A choice of a list that opens a dialog makes the dialog the current
// window, as a click does: Secure Print asks for the ID and password, the
// script fills them and OKs, and the choice stays.  The same after another
// dialog was opened and closed first.
TEST(PrintPrefsReach, AChoiceThatOpensADialogIsDriven)
{
    for (const char *before : {"", "click \"User Setting...\"; ok; "}) {
        SCOPED_TRACE(before);
        Result r = Prefs(" --state " + Fresh("choice") + " -e 'page \"Basic\"; " + before +
                         "select \"Output Mode\" \"Secure Print\"; type \"ID\" \"12\"; type \"Password\" \"3456\"; ok; "
                         "list'");
        ASSERT_EQ(0, r.status) << r.out;
        EXPECT_TRUE(Has(r.out, "-dialog-user-setting.png\n")) << r.out;
        EXPECT_TRUE(Has(r.out, "1138 combo \"Output Mode\" = \"Secure Print\"\n")) << r.out;
    }
    // Left unanswered, the dialog gets its Cancel and the list goes back:
    // the choice did not take.
    Result r = Prefs(" --state " + Fresh("choice") + " -e 'page \"Basic\"; select \"Output Mode\" \"Secure Print\"; cancel'");
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_TRUE(Has(r.out, "line 2: control Output Mode did not take the entry \"Secure Print\"")) << r.out;
}

// page inside a dialog clicks the dialog's own tab; ids name the controls
// of the tab page shown; what is set there lasts.
TEST(PrintPrefsReach, ADialogsTabsAndTheControlsOnThem)
{
    const std::string state = " --state " + Fresh("tabs");
    Result r = Prefs(state + " -e 'page \"Quality\"; click \"Color Adjustment...\"; page \"Colour Balance\"; "
                             "type 1756 \"3\"; list; ok'");
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(Has(r.out, "  1877 tabs = \"Colour Balance\"\n      - \"Colour Matching\"\n      * \"Colour Balance\"\n"))
        << r.out;
    EXPECT_TRUE(Has(r.out, "1756 edit \"+9\" = \"3\"")) << r.out;
    // The page's picture after the tab was clicked.
    EXPECT_TRUE(Has(r.out, "04-dialog-colour-adjustment.png\n")) << r.out;
    r = Prefs(state + " -e 'page \"Quality\"; click \"Color Adjustment...\"; page 1; list; cancel'");
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(Has(r.out, "1756 edit \"+9\" = \"3\"")) << r.out;

    // The copy-protect frame: a date button on the first tab, the pattern
    // on the second.
    r = Prefs(state + " -e 'page \"Watermark/Overlay\"; check \"Copy Protect\"; click \"Copy Protect Detail...\"; "
                      "check 2130; click 2133; ok; page \"Composite Method\"; select \"Background Pattern\" \"Stripes\"; "
                      "list; ok'");
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(Has(r.out, "-dialog-date---time-format.png\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "2155 combo \"Background Pattern\" = \"Stripes\"")) << r.out;

    struct Case {
        const char *script, *says;
    } errors[] = {
        {"page \"Quality\"; click \"Color Adjustment...\"; page \"Nowhere\"",
         "line 3: the dialog has no tab \"Nowhere\" (its tabs: \"Colour Matching\", \"Colour Balance\", \"Others\")"},
        {"page \"Basic\"; click \"User Setting...\"; page \"Basic\"",
         "line 3: the dialog has no tabs: page works on the sheet and on a dialog's tabs"},
        {"page \"Quality\"; click \"Color Adjustment...\"; click 4242", "line 3: the dialog has no control 4242"},
    };
    for (const Case &c : errors) {
        SCOPED_TRACE(c.script);
        r = Prefs(std::string("-e '") + c.script + "'");
        EXPECT_EQ(1, r.status) << r.out;
        EXPECT_TRUE(Has(r.out, c.says)) << r.out;
    }
}

// The file dialogs reach the host's files: a favourite exported to a host
// path is there after the run (printprefs says where it went), and a fresh
// printer imports it; a bare name is a file of the current folder.  An
// export that cannot be written fails the run with the product's reason;
// one into the platform's own folder is said to go with the run.
TEST(PrintPrefsReach, FileDialogsReachTheHostsFiles)
{
    const std::string dir = Fresh("files"), file = dir + "/keep.zsf";
    Result r = Prefs("-e 'page \"Basic\"; click \"Edit...\"; select \"45 more can be saved\" \"2-sided\"; "
                     "click \"Export...\"; type \"File name\" \"" + file + "\"; click \"Save\"; ok'");
    ASSERT_EQ(0, r.status) << r.out;
    std::string shown = "Z:" + file;
    for (char &c : shown)
        c = c == '/' ? '\\' : c;
    EXPECT_TRUE(Has(r.out, "file dialog \"Export Favourite Setting\": saves as " + shown + " (" + file + ")\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "-dialog-export-favourite-setting.png\n")) << r.out;
    struct stat st;
    ASSERT_EQ(0, stat(file.c_str(), &st)) << r.out;
    EXPECT_GT(st.st_size, 1000);

    const std::string fresh = " --state " + Fresh("files-state");
    r = Prefs(fresh + " -e 'page \"Basic\"; click \"Edit...\"; click \"Import...\"; type \"File name\" \"" + file +
              "\"; type 1901 \"Kept 2-sided\"; click \"Open\"; ok'");
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(Has(r.out, "file dialog \"Import Favourite Setting\": opens ")) << r.out;
    r = Prefs(fresh + " -e 'page \"Basic\"; click \"Edit...\"; list; cancel'");
    EXPECT_TRUE(Has(r.out, "1907 list \"44 more can be saved\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "      - \"2-sided\"\n      - \"4 pages per sheet\"\n      - \"Kept 2-sided\"\n")) << r.out;

    // A bare name, from the current folder.
    r = Prefs("-e 'page \"Basic\"; click \"Edit...\"; click \"Export...\"; type \"File name\" \"here.zsf\"; "
              "click \"Save\"; ok'");
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_EQ(0, stat("here.zsf", &st)) << r.out;
    unlink("here.zsf");

    r = Prefs("-e 'page \"Basic\"; click \"Edit...\"; click \"Export...\"; type \"File name\" \"" + dir +
              "/no/such/folder/x.zsf\"; click \"Save\"; ok'");
    EXPECT_EQ(1, r.status) << r.out;
    // The box names the file and says why it was not written.
    EXPECT_TRUE(Has(r.out, "message box \"Edit Favourites\": \"The favourite setting could not be exported to Z:"))
        << r.out;
    EXPECT_TRUE(Has(r.out, "\\no\\such\\folder\\x.zsf: \nits folder does not exist. Choose a file in a folder that "
                           "exists.\" -> ok"))
        << r.out;
    EXPECT_TRUE(Has(r.out, "line 3: Z:")) << r.out;
    EXPECT_TRUE(Has(r.out, "(" + dir + "/no/such/folder/x.zsf), chosen in \"Export Favourite Setting\", was not written")) << r.out;

    r = Prefs("-e 'page \"Basic\"; click \"Edit...\"; click \"Export...\"; type \"File name\" \"C:\\keep.zsf\"; "
              "click \"Save\"; ok'");
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(Has(r.out, "saves as C:\\keep.zsf (the platform's own folder, removed when printprefs ends")) << r.out;
}

// An OK a dialog refuses, the script ending there: the run fails and says
// the box (the dialog's work was lost), and so does the sheet's own OK at
// the end; the box's picture shows its icon.
TEST(PrintPrefsReach, ARefusedOkFailsTheRunWithItsReason)
{
    struct Case {
        const char *name, *script, *says, *png;
    } cases[] = {
        {"a dialog's OK",
         "page \"Watermark/Overlay\"; check \"Watermark\"; click \"Add / Edit...\"; click \"New Add\"; "
         "type \"Watermark Name\" \"X\"; ok",
         "line 6: the dialog \"Watermarks\" did not close on OK (message box \"Warning\": \"Enter a value. \n"
         "Enter the text of the watermark.\"); the script left it open, so it was cancelled",
         "-message-warning.png"},
        {"the sheet's OK at the end", "page \"Basic\"; type \"Copies\" \"0\"",
         "the sheet did not close on OK (message box \"Warning\": \"Enter a value within the following range. \n"
         "Copies: 1 to 999\"); it was cancelled and nothing was stored",
         "-message-warning.png"},
        {"the script's OK of the sheet", "page \"Basic\"; type \"Copies\" \"abc\"; ok",
         "line 3: the sheet did not close on OK (message box \"Warning\"", "-message-warning.png"},
        {"the sheet's OK button", "page \"Basic\"; type \"Copies\" \"abc\"; click IDOK",
         "line 3: the sheet did not close on OK (message box \"Warning\"", "-message-warning.png"},
        {"a file dialog's Open", "page \"Basic\"; click \"Edit...\"; click \"Import...\"; "
         "type \"File name\" \"/nonexistent/x.zsf\"; click \"Open\"",
         "line 5: the dialog \"Import Favourite Setting\" did not close on OK (message box \"Import Favourite Setting\": "
         "\"Z:\\nonexistent\\x.zsf\nPath does not exist.", "-message-import-favourite-setting.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Prefs(std::string("-e '") + c.script + "'");
        EXPECT_EQ(1, r.status) << r.out;
        EXPECT_TRUE(Has(r.out, c.says)) << r.out;
        // The box's picture: the warning's yellow triangle.
        // One box: the refused OK is not pressed again.
        EXPECT_EQ(r.out.find("\" -> ok\n"), r.out.rfind("\" -> ok\n")) << r.out;
        std::string png = PngNamed(r.out, c.png);
        ASSERT_FALSE(png.empty()) << r.out;
        uifx::PngImage img(png);
        ASSERT_TRUE(img.Loaded()) << png;
        long yellow = 0;
        for (int y = 0; y < img.H(); y++)
            for (int x = 0; x < img.W() / 4; x++)
                yellow += img.At(x, y) == RGB(250, 200, 30);
        EXPECT_GT(yellow, 100) << png;
    }
    // A refusal the script answers and goes on from is no failure.
    Result r = Prefs("-e 'page \"Basic\"; type \"Copies\" \"abc\"; ok; type \"Copies\" \"2\"'");
    EXPECT_EQ(0, r.status) << r.out;
}

// A list view shows its columns and every row's cells; a picture button is
// named by its tool tip; a row is chosen by its first cell; a control put
// away at no size is not seen.
TEST(PrintPrefsReach, ListViewsAndPictureButtonsAreListed)
{
    Result r = Prefs("--printer-properties -e 'page \"Configure\"; list'");
    ASSERT_EQ(0, r.status) << r.out;
    size_t at = r.out.find("1844 listview \"Media Type Information\"");
    ASSERT_NE(std::string::npos, at) << r.out;
    std::string rows = r.out.substr(at, r.out.find("\n  1847", at) - at);
    EXPECT_TRUE(Has(rows, "\n      columns \"")) << rows;
    EXPECT_TRUE(Has(rows, "\" | \"")) << rows;
    EXPECT_FALSE(Has(r.out, "SysHeader32")) << r.out;

    r = Prefs("-e 'page \"Watermark/Overlay\"; check \"Watermark\"; click \"Add / Edit...\"; list; "
              "click \"A built-in watermark cannot be deleted.\"; cancel'");
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(Has(r.out, "2218 button \"A built-in watermark cannot be deleted.\"\n")) << r.out;

    r = Prefs("-e 'page \"Cover Page\"; check \"Per Page Setting\"; click 1215; click \"Add\"; "
              "type \"Page Numbers\" \"5-7\"; select 1539 \"Start\"; list; cancel'");
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(Has(r.out, "1539 listview = \"Start\"\n      columns \"Page\" | \"Print Type\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "      * \"Start\" | \"")) << r.out;
    EXPECT_TRUE(Has(r.out, "      - \"5-7\" | \"")) << r.out;

    // A hint area put away at no size (a personal favourite has no hint) is
    // not listed with the text it had.
    r = Prefs(" --state " + Fresh("hint") + " -e 'page \"Basic\"; click \"Landscape\"; click \"Save...\"; "
              "type \"Name\" \"Office\"; ok; click \"Edit...\"; select 1907 \"Default\"; select 1907 \"Office\"; "
              "list; cancel'");
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_TRUE(Has(r.out, "dialog \"Edit Favourites\"\n  1907 list")) << r.out;
    EXPECT_FALSE(Has(r.out, "A built-in favourite setting cannot be changed")) << r.out;
}

// A check box the product ticks again is clicked once and reported, not
// clicked three times (three warnings); the printer properties cancelled
// exit 3 as the preferences do; the sheets have no Apply button.
TEST(PrintPrefsReach, WhatTheToolSaysOfTheSheetAndItsBoxes)
{
    Result r = Prefs("-e 'page \"Watermark/Overlay\"; check \"Copy Protect\"; click \"Copy Protect Detail...\"; "
                     "uncheck \"Text\"'");
    EXPECT_EQ(1, r.status) << r.out;
    size_t boxes = 0;
    for (size_t at = r.out.find("message box "); at != std::string::npos; at = r.out.find("message box ", at + 1))
        boxes++;
    EXPECT_EQ(1u, boxes) << r.out;
    EXPECT_TRUE(Has(r.out, "line 4: control Text does not take that state (a click leaves it checked)")) << r.out;

    r = Prefs("--printer-properties -e cancel");
    EXPECT_EQ(3, r.status) << r.out;
    EXPECT_TRUE(Has(r.out, "the sheet was cancelled; nothing stored")) << r.out;
    r = Prefs("--printer-properties");
    EXPECT_EQ(0, r.status) << r.out;

    r = Prefs("-e 'click IDAPPLY'");
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_TRUE(Has(r.out, "line 1: the sheet has no IDAPPLY button (its settings take effect on OK)")) << r.out;
}

// The build's modules on the sample's description with one rule more:
// Photo matching screens photographs for gradation (the product asks when
// Photo is chosen, and refuses another screen under Photo).
std::string RuleVariant()
{
    namespace fs = std::filesystem;
    const std::string d = Fresh("rules");
    for (const auto &e : fs::directory_iterator(PD_BIN_DIR))
        fs::create_symlink(e.path(), fs::path(d) / e.path().filename());
    fs::create_directory(d + "/src");
    for (const auto &e : fs::directory_iterator(std::string(PD_SOURCE_DIR) + "/data/pddevdep")) {
        std::ifstream in(e.path());
        std::ofstream out(fs::path(d) / "src" / e.path().filename());
        for (std::string line; std::getline(in, line);) {
            out << line << "\n";
            if (line.rfind("Chg160 = ", 0) == 0)
                out << "Chg161 = \"Photographs are screened for gradation.\"\n";
        }
    }
    {
        std::ifstream in(std::string(PD_SOURCE_DIR) + "/data/pduicore.zpds");
        std::ofstream out(d + "/src/pduicore.zpds");
        for (std::string line; std::getline(in, line);)
            out << line << "\n";
        out << "rule depend   subject=ColAdj_Screen target=OT_ScreenGrad if ColAdj_ColorMatchType == CM_TypePhoto do "
               "change(161)\n";
    }
    for (const char *m : {"PDDEVDEP", "PDUICORE"}) {
        fs::remove(d + "/" + m + ".ZPD");
        const std::string src = std::string(m) == "PDDEVDEP" ? "pddevdep.zpds" : "pduicore.zpds";
        if (std::system((std::string(ZPDC_PATH) + " -o '" + d + "/" + m + ".ZPD' '" + d + "/src/" + src + "'").c_str()))
            return std::string();
    }
    return d;
}

// A choice the product refuses shows its box once: the entry is picked
// from the open list, not walked to through the entries before it.
TEST(PrintPrefsReach, ARefusedChoiceShowsItsBoxOnce)
{
    const std::string d = RuleVariant();
    ASSERT_FALSE(d.empty());
    Result r = printprefs_run::RunTool("--driver-dir '" + d + "' --png-dir " PSHEET_OUT_DIR " --state :memory: -e 'page "
                                       "\"Quality\"; click \"Color Adjustment...\"; select \"Colour Matching\" \"Photo\"; "
                                       "page \"Others\"; select \"Screen\" \"High Resolution\"'");
    EXPECT_EQ(1, r.status) << r.out;
    size_t conflicts = 0;
    for (size_t at = r.out.find("message box \"Conflict\""); at != std::string::npos;
         at = r.out.find("message box \"Conflict\"", at + 1))
        conflicts++;
    EXPECT_EQ(1u, conflicts) << r.out;
    EXPECT_TRUE(Has(r.out, "line 5: control Screen did not take the entry \"High Resolution\"")) << r.out;
}

// A refusal is expected only where the script says so: `refused` after a
// choice the product refused goes on (the next test walks one to the
// sheet's OK and the job), after a choice the product took it fails the
// run, and on its own (after no choice) too; a refused choice without it
// stays an error (above).
TEST(PrintPrefsReach, ARefusalIsExpectedOnlyWhereTheScriptSaysSo)
{
    struct Case {
        const char *name, *script;
        int status;
        const char *says;
    } cases[] = {
        {"refused as expected",
         "page \"Layout\"; check 1779; select 1025 \"4 in 1\"; select 1286 \"Booklet\"; answer no; refused; list", 0,
         "line 4: control 1286 did not take the entry \"Booklet\", as line 6 expects; it shows \""},
        {"taken, though expected refused", "page \"Layout\"; select 1286 \"Booklet\"; refused", 1,
         "line 2: the entry \"Booklet\" of control 1286 was taken, but line 3 expects it refused"},
        {"a box checked, though expected refused", "page \"Basic\"; check \"Collate\"; uncheck \"Collate\"; refused", 1,
         "line 3: the uncheck of control Collate was taken, but line 4 expects it refused"},
        {"after no choice", "page \"Layout\"; refused", 1,
         "line 2: refused follows no check, uncheck or select (nor its answers or the dialog it opened)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Prefs(std::string("-e '") + c.script + "'");
        EXPECT_EQ(c.status, r.status) << r.out;
        EXPECT_TRUE(Has(r.out, c.says)) << r.out;
    }
}

// ok on a dialog whose OK is greyed out fails the run, as a person cannot
// press it (Edit Favourites while a favourite's name is empty); picture
// saves the dialog as it is now, the name typed in it.
TEST(PrintPrefsReach, AGreyedOkIsRefusedAndPictureShowsTheDialogNow)
{
    Result r = Prefs("-e 'page \"Basic\"; click \"Landscape\"; click \"Save...\"; type \"Name\" \"Mine\"; ok; "
                     "click \"Edit...\"; select 1907 \"Mine\"; type \"Name\" \"\"; ok'");
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_TRUE(Has(r.out, "line 9: the dialog's OK is disabled (greyed out): a person cannot press it")) << r.out;

    r = Prefs("-e 'page \"Basic\"; click \"Landscape\"; click \"Save...\"; type \"Name\" \"Mine\"; picture; "
              "cancel; cancel'");
    EXPECT_EQ(3, r.status) << r.out;
    const std::string opened = PngNamed(r.out, "03-dialog-save-favourite.png");
    const std::string now = PngNamed(r.out, "04-dialog-save-favourite.png");
    ASSERT_FALSE(opened.empty()) << r.out;
    ASSERT_FALSE(now.empty()) << r.out;
    // The name field: empty when the dialog opened, "Mine" in the picture
    // taken after typing.
    uifx::PngImage a(opened), b(now);
    ASSERT_TRUE(a.Loaded() && b.Loaded());
    ASSERT_EQ(a.W(), b.W());
    ASSERT_EQ(a.H(), b.H());
    long differ = 0;
    for (int y = 0; y < a.H(); y++)
        for (int x = 0; x < a.W(); x++)
            differ += a.At(x, y) != b.At(x, y);
    EXPECT_GT(differ, 20) << "the picture does not show the name typed";
}

}  // namespace printprefs_reach
