// The dialogs the driver opens by itself, answered through the tools as a
// person answers them.  Settings that came with Secure Print but without
// its ID (a settings file carries none) open User Setting as the sheet
// opens: printprefs types into it or cancels it and goes on on the sheet,
// and the job carries what was typed.  A printer set to ask for the login
// when printing (through its printer properties, as a person sets it):
// printhost types the login its options give, the job carries the user and
// the department with their passwords enciphered, also beside the overlay
// form's dialog, and a login it has no answer for is named when the
// document is refused.
#include "xlcheck.h"
#include "filetest.h"
#include "proctemp.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace driverdialogs {

class DriverDialogs : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override
    {
        const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = proctemp::Dir() / (std::string("driverdialogs-") + t->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Spit(Path("doc.txt"), "one page of text\n");
    }
    std::string Path(const std::string &name) const { return (dir / name).string(); }

    Outcome Run(const char *tool, const std::string &state, const std::string &args) const
    {
        return RunShell(std::string("'") + tool + "' --state '" + Path(state) + "' " + args, Path("out"),
                        Path("err"));
    }
    Outcome Prefs(const std::string &state, const std::string &args) const
    {
        return Run(PRINTPREFS_PATH, state, "--png-dir '" + Path("") + "' " + args);
    }

    // The job's settings lines ("@PJL SET ..."), empty when nothing printed.
    std::vector<std::string> Job() const
    {
        const std::string bytes = Slurp(Path("job.prn"));
        if (bytes.empty())
            return {};
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)bytes.data(), bytes.size());
        EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
        return r.pjl;
    }
};

// An enciphered value as the job carries it: 32 hexadecimal digits quoted.
bool Enciphered(const std::string &v)
{
    if (v.size() != 34 || v.front() != '"' || v.back() != '"')
        return false;
    for (size_t i = 1; i + 1 < v.size(); ++i)
        if (!std::isxdigit((unsigned char)v[i]))
            return false;
    return true;
}

bool Has(const std::string &s, const std::string &what)
{
    return s.find(what) != std::string::npos;
}

TEST_F(DriverDialogs, TheUserSettingTheSheetOpensByItselfIsTypedIntoOrCancelled)
{
    // Secure Print without its ID, as a settings file brings it.
    Outcome o = Run(PRINTHOST_PATH, "state", "--export-settings '" + Path("printer.txt") + "'");
    ASSERT_EQ(o.rc, 0) << o.err;
    std::string text = Slurp(Path("printer.txt"));
    const size_t at = text.find("\nnOutputMethod=");
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 1, text.find("\r\n", at) - at - 1, "nOutputMethod=3");
    Spit(Path("noid.txt"), text);
    o = Run(PRINTHOST_PATH, "state", "--settings '" + Path("noid.txt") + "' --export-settings /dev/null");
    ASSERT_EQ(o.rc, 0) << o.err;
    // Cancelled, the settings stay without the ID, and the next opening
    // asks again.
    const struct {
        const char *what, *script;
        const char *holdKey;
        bool password;
        const char *copies;
    } rows[] = {
        {"cancelled", "cancel; page \"Basic\"; type \"Copies\" \"3\"", "(none)", false, "3"},
        {"typed, then OK", "list; type \"ID\" \"4321\"; type \"Password\" \"8765\"; ok; page \"Basic\"; "
                           "type \"Copies\" \"2\"",
         "\"4321\"", true, "2"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        o = Prefs("state", std::string("-e '") + r.script + "'");
        EXPECT_EQ(o.rc, 0) << o.out << o.err;
        EXPECT_TRUE(Has(o.out, "dialog \"User Setting\" opened by itself")) << o.out;
        EXPECT_TRUE(Has(o.out, "-dialog-user-setting.png")) << o.out;
        if (r.password) {  // its fields are listed as the dialog's
            EXPECT_TRUE(Has(o.out, "edit \"ID\" = \"\"") && Has(o.out, "edit \"Password\" = \"\"")) << o.out;
        }
        std::remove(Path("job.prn").c_str());
        o = Run(PRINTHOST_PATH, "state", "-q -o '" + Path("job.prn") + "' '" + Path("doc.txt") + "'");
        ASSERT_EQ(o.rc, 0) << o.err;
        const std::vector<std::string> job = Job();
        EXPECT_EQ(PjlSet(job, "HOLD"), "PRIVATE");
        EXPECT_EQ(PjlSet(job, "HOLDKEY"), r.holdKey);
        EXPECT_EQ(Enciphered(PjlSet(job, "HOLDPASSWORD")), r.password) << PjlSet(job, "HOLDPASSWORD");
        EXPECT_EQ(PjlSet(job, "QTY"), r.copies);
        EXPECT_FALSE(Has(Slurp(Path("job.prn")), "8765"));
    }
}

TEST_F(DriverDialogs, TheLoginWhenPrintingIsAnsweredFromTheOptionsOrNamed)
{
    Spit(Path("user.pw"), "secret12\n");
    Spit(Path("dept.pw"), "4455");
    chmod(Path("user.pw").c_str(), 0600);
    const std::string user = "--login alice --login-password-file '" + Path("user.pw") + "'";
    const std::string dept = " --department 77 --department-password-file '" + Path("dept.pw") + "'";
    // A printer that asks for no login (as shipped) prints, and says the
    // login given was not used.
    Outcome o = Run(PRINTHOST_PATH, "state", "-q -o '" + Path("job.prn") + "' " + user + dept + " '" +
                                                 Path("doc.txt") + "'");
    EXPECT_EQ(o.rc, 0) << o.err;
    EXPECT_TRUE(Has(o.err, "warning: the driver asked for no login (the printer is not set to ask for it when "
                           "printing): the login given was not used"))
        << o.err;
    EXPECT_EQ(PjlSet(Job(), "USERID"), "(none)");
    // Device Authentication and Department Code, asked for when printing.
    o = Prefs("state", "--printer-properties -e 'select 1078 \"User Authentication\tOff\"; "
                               "select 1081 \"Device Authentication\"; select 1078 \"Department Code\tOff\"; "
                               "select 1081 \"On\"; page \"Settings\"; check \"Ask for the Login when Printing\"'");
    ASSERT_EQ(o.rc, 0) << o.out << o.err;
    const struct {
        const char *what;
        std::string args;
        int rc;
        std::vector<const char *> says;  // on its errors
    } rows[] = {
        {"no answer", "", 1,
         {"the printer refused the document: the driver asked for the login \"",
          "Authentication / Department Setting\" (Guest User or Registered User; Department Name, Password)",
          "give it with --login USER and --login-password-file FILE"}},
        {"no department", user, 1,
         {"(Guest User or Registered User; User Name, Password, Department Name, Password), which printhost was "
          "given only in part: give also --department NAME, --department-password-file FILE"}},
        {"the user's password from the input",
         "--login alice --login-password-file /dev/stdin" + dept + " <'" + Path("user.pw") + "'", 0, {}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        std::remove(Path("job.prn").c_str());
        o = Run(PRINTHOST_PATH, "state", "-q -o '" + Path("job.prn") + "' " + r.args + " '" + Path("doc.txt") + "'");
        EXPECT_EQ(o.rc, r.rc) << o.err;
        for (const char *s : r.says)
            EXPECT_TRUE(Has(o.err, s)) << o.err;
        EXPECT_EQ(Exists(Path("job.prn")), r.rc == 0);
        // A password is never shown nor written in the clear.
        for (const char *secret : {"secret12", "4455"}) {
            EXPECT_FALSE(Has(o.out + o.err + Slurp(Path("job.prn")), secret)) << secret;
            EXPECT_FALSE(Has(Slurp(Path("state/state.db")), secret)) << secret;
        }
        if (r.rc != 0)
            continue;
        const std::vector<std::string> job = Job();
        EXPECT_EQ(PjlSet(job, "USERAUTH"), "ON");
        EXPECT_EQ(PjlSet(job, "USERID"), "\"alice\"");
        EXPECT_TRUE(Enciphered(PjlSet(job, "USERPASSWORD"))) << PjlSet(job, "USERPASSWORD");
        EXPECT_EQ(PjlSet(job, "ACCOUNTID"), "\"77\"");
        EXPECT_TRUE(Enciphered(PjlSet(job, "ACCOUNTPASSWORD"))) << PjlSet(job, "ACCOUNTPASSWORD");
    }
    // Settings that make an overlay form: the login is asked for first, then
    // the form's file and name, and both are answered.
    o = Prefs("state", "-e 'page \"Watermark/Overlay\"; check \"Create...\"'");
    ASSERT_EQ(o.rc, 0) << o.out << o.err;
    o = Run(PRINTHOST_PATH, "state", user + dept + " --form-file '" + Path("head.zfo") + "' --form-name Head '" +
                                         Path("doc.txt") + "'");
    EXPECT_EQ(o.rc, 0) << o.err;
    EXPECT_EQ(Slurp(Path("head.zfo")).compare(0, 4, "ZFO1"), 0);
}

}  // namespace driverdialogs
