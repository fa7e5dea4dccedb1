// The dialogs the driver opens by itself, answered through the tools as a
// person answers them.  Settings that came with Secure Print but without
// its ID (a settings file carries none) open User Setting as the sheet
// opens: printprefs types into it or cancels it and goes on on the sheet,
// and the job carries what was typed.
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

// The value of "@PJL SET <name>=" ("(none)" without such a line).
std::string Set(const std::vector<std::string> &pjl, const std::string &name)
{
    const std::string key = "@PJL SET " + name + "=";
    for (const std::string &l : pjl)
        if (l.compare(0, key.size(), key) == 0)
            return l.substr(key.size());
    return "(none)";
}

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
    Outcome o = Run(PRINTHOST_PATH, "base", "--export-settings '" + Path("printer.txt") + "'");
    ASSERT_EQ(o.rc, 0) << o.err;
    std::string text = Slurp(Path("printer.txt"));
    const size_t at = text.find("\nnOutputMethod=");
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 1, text.find("\r\n", at) - at - 1, "nOutputMethod=3");
    Spit(Path("noid.txt"), text);
    const struct {
        const char *what, *script;
        const char *holdKey;
        bool password;
        const char *copies;
    } rows[] = {
        {"typed, then OK", "list; type \"ID\" \"4321\"; type \"Password\" \"8765\"; ok; page \"Basic\"; "
                           "type \"Copies\" \"2\"",
         "\"4321\"", true, "2"},
        {"cancelled", "cancel; page \"Basic\"; type \"Copies\" \"3\"", "(none)", false, "3"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        const std::string state = std::string("state-") + r.copies;
        o = Run(PRINTHOST_PATH, state, "--settings '" + Path("noid.txt") + "' --export-settings /dev/null");
        ASSERT_EQ(o.rc, 0) << o.err;
        o = Prefs(state, std::string("-e '") + r.script + "'");
        EXPECT_EQ(o.rc, 0) << o.out << o.err;
        EXPECT_TRUE(Has(o.out, "dialog \"User Setting\" opened by itself")) << o.out;
        EXPECT_TRUE(Has(o.out, "-dialog-user-setting.png")) << o.out;
        if (r.password) {  // its fields are listed as the dialog's
            EXPECT_TRUE(Has(o.out, "edit \"ID\" = \"\"") && Has(o.out, "edit \"Password\" = \"\"")) << o.out;
        }
        std::remove(Path("job.prn").c_str());
        o = Run(PRINTHOST_PATH, state, "-q -o '" + Path("job.prn") + "' '" + Path("doc.txt") + "'");
        ASSERT_EQ(o.rc, 0) << o.err;
        const std::vector<std::string> job = Job();
        EXPECT_EQ(Set(job, "HOLD"), "PRIVATE");
        EXPECT_EQ(Set(job, "HOLDKEY"), r.holdKey);
        EXPECT_EQ(Enciphered(Set(job, "HOLDPASSWORD")), r.password) << Set(job, "HOLDPASSWORD");
        EXPECT_EQ(Set(job, "QTY"), r.copies);
        EXPECT_FALSE(Has(Slurp(Path("job.prn")), "8765"));
    }
}

}  // namespace driverdialogs
