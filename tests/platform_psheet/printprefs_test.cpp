// printprefs end to end: over the recording printer-interface DLL (built
// as PDUICORE.DLL in a folder of its own) a script changes the first page,
// by ids or by the labels shown, and the DEVMODE file comes out with the
// change; over the build's own modules, dialogs and message boxes are driven
// and every way a script or an option can be wrong is said with its line.
#include "printprefs_run.h"
#include "recpsui/recpsui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using printprefs_run::Result;
using printprefs_run::RunTool;

std::string Temp(const char *name)
{
    std::string d = std::string(PSHEET_OUT_DIR) + "/printprefs";
    mkdir(d.c_str(), 0755);
    return d + "/" + name;
}

std::string Slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(PrintPrefs, ScriptChangesThePageAndTheDevModeComesOut)
{
    std::string dm = Temp("prefs.dm"), pngs = Temp("");
    unlink(dm.c_str());
    Result r = RunTool("--driver-dir " FAKE_UICORE_DIR " -o " + dm + " --png-dir " + pngs +
                       " -e 'page \"Layout\"; check 1014; type 1020 \"3\"; click IDOK'");
    ASSERT_EQ(0, r.status) << r.out;
    std::string bytes = Slurp(dm);
    ASSERT_EQ(sizeof(DEVMODEW) + RECPS_DRIVER_EXTRA, bytes.size());
    const DEVMODEW *d = (const DEVMODEW *)bytes.data();
    EXPECT_EQ(DMORIENT_LANDSCAPE, d->dmOrientation);
    EXPECT_EQ(3, d->dmCopies);
    EXPECT_EQ(std::u16string(u"XL Sample"), std::u16string(d->dmDeviceName));
    // One PNG when the sheet opened and one after the page action.
    EXPECT_NE(std::string::npos, r.out.find("01-layout.png")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("02-layout.png")) << r.out;
    struct stat st;
    EXPECT_EQ(0, stat((pngs + "01-layout.png").c_str(), &st));
}

TEST(PrintPrefs, ErrorsAreSaidPlainly)
{
    struct Case {
        const char *name;
        std::string args;
        int status;
        const char *says;
    } cases[] = {
        {"cancelled", "--driver-dir " FAKE_UICORE_DIR " --png-dir " + Temp("") + " -e 'click IDCANCEL'", 3,
         "cancelled"},
        {"no such page", "--driver-dir " FAKE_UICORE_DIR " --png-dir " + Temp("") + " -e 'page \"Nowhere\"'", 1,
         "line 1: no page \"Nowhere\""},
        {"unknown action", "-e 'frobnicate 3'", 1, "unknown action \"frobnicate\""},
        {"the build's own modules show their pages", "--driver-dir " PD_BIN_DIR " --png-dir " + Temp(""), 0,
         "01-"},
        {"wrong option", "--nonsense", 2, "unknown option"},
        {"a script that is no file", "-s /dev/zero", 1, "/dev/zero: is not a regular file"},
        {"a picture folder that is not there", "--driver-dir " FAKE_UICORE_DIR " --png-dir /nonexistent/pngs", 1,
         "--png-dir /nonexistent/pngs: no such folder"},
        {"a label no control has", "--driver-dir " FAKE_UICORE_DIR " --png-dir " + Temp("") +
         " -e 'page \"Layout\"; check \"Portrait\"'", 1, "line 2: the current page has no control labelled \"Portrait\""},
        {"an action the control does not take", "--driver-dir " FAKE_UICORE_DIR " --png-dir " + Temp("") +
         " -e 'page \"Layout\"; check \"Copies\"'", 1, "line 2: control Copies (edit) is not a check box"},
        {"typing into a field that is greyed out", "--driver-dir " PD_BIN_DIR " --png-dir " + Temp("") +
         " -e 'page \"Layout\"; type \"Pages\" \"1-3\"'", 1,
         "line 2: control Pages is disabled (greyed out): a person cannot use it"},
        {"a click on a greyed-out button", "--driver-dir " PD_BIN_DIR " --png-dir " + Temp("") +
         " -e 'page \"Layout\"; click \"Booklet Setting...\"'", 1,
         "line 2: control Booklet Setting... is disabled (greyed out)"},
        {"a label of two controls", "--driver-dir " PD_BIN_DIR " --png-dir " + Temp("") +
         " -e 'page \"Cover Page\"; click \"Edit...\"'", 1,
         "line 2: \"Edit...\" labels 2 controls: 1134 (button) 1215 (button); name one by its id"},
        {"an answer with no message box", "--driver-dir " FAKE_UICORE_DIR " --png-dir " + Temp("") +
         " -e 'page \"Layout\"; check \"Landscape\"; answer yes'", 1, "line 3: no message box was shown to answer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Result r = RunTool(c.args);
        EXPECT_EQ(c.status, r.status) << r.out;
        EXPECT_NE(std::string::npos, r.out.find(c.says)) << r.out;
    }
}

// Controls are named by the labels a person reads; list shows them with
// their state and values.
TEST(PrintPrefs, ControlsByTheirLabels)
{
    std::string dm = Temp("labels.dm");
    unlink(dm.c_str());
    Result r = RunTool("--driver-dir " FAKE_UICORE_DIR " -o " + dm + " --png-dir " + Temp("") +
                       " -e 'page \"Layout\"; check \"Landscape\"; type \"Copies\" \"3\"; list'");
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("page \"Layout\"\n  1014 check \"Landscape\" checked\n"
                                            "  1020 edit \"Copies\" = \"3\"\n")) << r.out;
    std::string bytes = Slurp(dm);
    ASSERT_EQ(sizeof(DEVMODEW) + RECPS_DRIVER_EXTRA, bytes.size());
    EXPECT_EQ(DMORIENT_LANDSCAPE, ((const DEVMODEW *)bytes.data())->dmOrientation);
    EXPECT_EQ(3, ((const DEVMODEW *)bytes.data())->dmCopies);
}

// A click that opens a dialog makes it the current window; a message box
// it shows is printed with its caption and text and takes the answer given.
TEST(PrintPrefs, DialogsAndMessageBoxesAreDriven)
{
    Result r = RunTool("--driver-dir " PD_BIN_DIR " --png-dir " + Temp("") +
                       " -e 'page \"Watermark/Overlay\"; check \"Watermark\"; click \"Add / Edit...\"; "
                       "click \"New Add\"; ok; answer ok; list; cancel'");
    ASSERT_EQ(0, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("message box \"Warning\": \"")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("Enter a name for the watermark.\" -> ok\n")) << r.out;
    // The box left the dialog open: list shows the dialog's controls.
    EXPECT_NE(std::string::npos, r.out.find("dialog \"Watermarks\"\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("edit \"Watermark Name\" = \"\"")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("-dialog-watermarks.png")) << r.out;
    // The box's picture is saved like a window's, after the dialog's.
    size_t at = r.out.find("04-message-warning.png");
    ASSERT_NE(std::string::npos, at) << r.out;
    size_t start = r.out.rfind('\n', at);
    std::string png = r.out.substr(start + 1, at + 22 - start - 1);
    struct stat st;
    EXPECT_EQ(0, stat(png.c_str(), &st)) << png;
}

// A state file that is not one is said plainly, and left as it is.
TEST(PrintPrefs, ADamagedStateFileIsRefused)
{
    std::string dir = Temp("badstate");
    mkdir(dir.c_str(), 0755);
    std::string junk(4096, 'x');
    {
        std::ofstream f(dir + "/state.db", std::ios::binary);
        f << junk;
    }
    Result r = RunTool("--state " + dir + " --driver-dir " FAKE_UICORE_DIR " --png-dir " + Temp(""));
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("the state folder " + dir + " cannot be used")) << r.out;
    EXPECT_EQ(junk, Slurp(dir + "/state.db"));
}

// A script that goes on after the sheet has closed fails, and then writes
// no DEVMODE.
TEST(PrintPrefs, AFailedScriptWritesNoDevMode)
{
    std::string dm = Temp("twice.dm");
    unlink(dm.c_str());
    Result r = RunTool("--driver-dir " FAKE_UICORE_DIR " -o " + dm + " --png-dir " + Temp("") +
                       " -e 'click IDOK; click IDOK'");
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("line 2: the sheet is closed already")) << r.out;
    struct stat st;
    EXPECT_NE(0, stat(dm.c_str(), &st)) << "a DEVMODE was written";
}

}  // namespace
