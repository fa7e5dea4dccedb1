// Every job that printed right prints the same: the sequences of
// sequences.cpp, each what a person does on a printer of its own (settings
// chosen on the sheet with printprefs, a favourite chosen, a settings text
// exported and read, a saved DEVMODE used, an overlay form made by
// printing; on the sample and on the fully equipped finishing model) ending
// in a job printed by printhost.  The job's listing, `xlcheck --digest`
// with what names the run masked (the job id, the date, the user and the
// host), must be the one kept in ref/<name>.txt: a listing that changes
// fails until its reference is taken again in the same commit (README.md).
// With PD_REFJOBS_UPDATE=1 the listings are written over the references
// instead.  Each run's listing is also left in the build's listings folder
// to compare with the reference.
#include "sequences.h"
#include "modelcatalogue.h"
#include "proctemp.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace refjobs {

namespace {

namespace fsys = std::filesystem;

using toolrun::ReadAll;
using toolrun::Ran;
using toolrun::Run;
using toolrun::Shown;
using toolrun::WriteAll;

// The settings text from, with each key given its value, written to to:
// every key must stand once at a line's start ("key=value", CR LF kept).
::testing::AssertionResult EditSettings(const fsys::path &from, const fsys::path &to,
                                        const std::vector<std::pair<std::string, std::string>> &keys)
{
    std::string text = ReadAll(from);
    if (text.empty())
        return ::testing::AssertionFailure() << from << " is empty or missing";
    for (const auto &kv : keys) {
        const std::string head = "\n" + kv.first + "=";
        const size_t at = text.find(head);
        if (at == std::string::npos || text.find(head, at + 1) != std::string::npos)
            return ::testing::AssertionFailure() << "the key " << kv.first << " is not once in " << from;
        const size_t value = at + head.size();
        const size_t end = text.find("\r\n", value);
        text.replace(value, end - value, kv.second);
    }
    if (!WriteAll(to, text))
        return ::testing::AssertionFailure() << "cannot write " << to;
    return ::testing::AssertionSuccess();
}

// The job header's values that name the run rather than the settings:
// the driver's job id (a clock and a process id), the date, the user and
// the host.
const char *const kMaskedKeys[] = {"DRIVERJOBID", "JOBDATE", "JOBTIME", "USERNAME", "HOSTNAME"};

std::string Masked(const std::string &listing)
{
    std::istringstream in(listing);
    std::string out, line;
    while (std::getline(in, line)) {
        for (const char *k : kMaskedKeys) {
            const std::string head = std::string("PJL  @PJL SET ") + k + "=";
            if (line.compare(0, head.size(), head) == 0)
                line = head + "(masked)";
        }
        out += line + "\n";
    }
    return out;
}

// What of this machine and this run a listing must not hold: the user's
// and the host's names, today's date (in this time zone and in UTC) and
// the run's folder.  Checked in the job header and the texts of the pages,
// where such a word would come (a digest's hexadecimal digits may hold
// anything).
std::vector<std::string> RunWords(const fsys::path &work)
{
    std::vector<std::string> words = {work.string()};
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && strlen(host) >= 3)
        words.push_back(host);
    if (const passwd *pw = getpwuid(getuid()))
        if (strlen(pw->pw_name) >= 3)
            words.push_back(pw->pw_name);
    const time_t now = time(nullptr);
    tm parts;
    char date[16];
    for (bool utc : {false, true})
        if ((utc ? gmtime_r(&now, &parts) : localtime_r(&now, &parts)) &&
            strftime(date, sizeof date, "%Y%m%d", &parts))
            words.push_back(date);
    return words;
}

std::string RunWordIn(const std::string &listing, const std::vector<std::string> &words)
{
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 5, "PJL  ") != 0 && line.find(" TextData=") == std::string::npos)
            continue;
        for (const std::string &w : words)
            if (line.find(w) != std::string::npos)
                return "\"" + w + "\" in: " + line;
    }
    return {};
}

std::vector<std::string> Lines(const std::string &s)
{
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// The first lines where the listing departs from the reference.
std::string FirstDifference(const std::string &ref, const std::string &now)
{
    const std::vector<std::string> a = Lines(ref), b = Lines(now);
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    size_t differing = 0;
    for (size_t k = 0; k < std::max(a.size(), b.size()); ++k)
        differing += k >= a.size() || k >= b.size() || a[k] != b[k];
    std::ostringstream s;
    s << "the reference has " << a.size() << " lines, the job's listing " << b.size() << "; " << differing
      << (differing == 1 ? " line differs" : " lines differ") << " in place, the first at line " << i + 1 << ":\n";
    for (size_t k = i; k < i + 6 && k < a.size(); ++k)
        s << "  reference " << k + 1 << ": " << a[k] << "\n";
    if (i >= a.size())
        s << "  reference: (ends)\n";
    for (size_t k = i; k < i + 6 && k < b.size(); ++k)
        s << "  now       " << k + 1 << ": " << b[k] << "\n";
    if (i >= b.size())
        s << "  now: (ends)\n";
    return s.str();
}

// The model's driver folder, made once a process.
std::string ModelFolder(const char *model)
{
    static std::map<std::string, std::string> made;
    auto it = made.find(model);
    if (it == made.end())
        it = made.emplace(model, modelcatalogue::Install(modelcatalogue::Named(model)).string()).first;
    return it->second;
}

bool Updating()
{
    const char *u = getenv("PD_REFJOBS_UPDATE");
    return u && strcmp(u, "1") == 0;
}

void RunSequence(const Sequence &q)
{
    const fsys::path work = proctemp::Dir() / q.name;
    std::error_code ec;
    fsys::remove_all(work, ec);
    fsys::create_directories(work / "png");
    // The documents, under their own names: a job is named after its
    // first file.
    for (const auto &e : fsys::directory_iterator(REFJOBS_DOCS_DIR))
        fsys::copy_file(e.path(), work / e.path().filename());
    for (const char *f : {"sample.page", "picture.png"})
        fsys::copy_file(fsys::path(PD_SOURCE_DIR) / "tools/printhost/samples" / f, work / f);
    // What an earlier build wrote: its files and its state folder.
    fsys::copy(REFJOBS_UPGRADE_DIR, work / "upgrade", fsys::copy_options::recursive);

    std::vector<std::string> driver;
    if (q.model) {
        const std::string dir = ModelFolder(q.model);
        ASSERT_FALSE(dir.empty()) << "the model " << q.model << " cannot be made";
        driver = {"--driver-dir", dir};
    }
    std::string state = "state";
    bool printed = false;
    for (size_t n = 0; n < q.steps.size(); ++n) {
        const Step &s = q.steps[n];
        std::vector<std::string> argv;
        auto tool = [&](const char *path) {
            argv = {path};
            argv.insert(argv.end(), driver.begin(), driver.end());
            argv.insert(argv.end(), {"--state", state});
        };
        switch (s.kind) {
        case Step::Prefs:
        case Step::Document:
        case Step::Properties:
            tool(PRINTPREFS_PATH);
            argv.insert(argv.end(), {"--png-dir", "png"});
            if (s.kind == Step::Document)
                argv.push_back("--document");
            if (s.kind == Step::Properties)
                argv.push_back("--printer-properties");
            if (!s.file.empty())
                argv.insert(argv.end(), {"-o", s.file});
            argv.insert(argv.end(), {"-e", s.script});
            break;
        case Step::Host:
        case Step::Print:
            tool(PRINTHOST_PATH);
            argv.push_back("-q");
            if (s.kind == Step::Print)
                argv.insert(argv.end(), {"-o", "job.prn"});
            argv.insert(argv.end(), s.args.begin(), s.args.end());
            break;
        case Step::Edit:
            ASSERT_TRUE(EditSettings(work / s.file, work / s.out, s.keys)) << "step " << n + 1;
            continue;
        case Step::Use:
            state = s.file;
            continue;
        }
        const Ran r = Run(work, argv);
        ASSERT_EQ(r.rc, 0) << "step " << n + 1 << ": " << Shown(argv) << "\n" << r.out << r.err;
        printed = printed || s.kind == Step::Print;
    }
    ASSERT_TRUE(printed) << "the sequence prints no job";
    ASSERT_EQ(q.steps.back().kind, Step::Print) << "the job is the sequence's last step";

    const Ran check = Run(work, {XLCHECK_PATH, "--digest", "job.prn"});
    EXPECT_EQ(check.rc, 0) << "the job is not well formed:\n" << check.out << check.err;
    const std::string listing = Masked(check.out);
    const std::string leak = RunWordIn(listing, RunWords(work));
    EXPECT_EQ(leak, "") << "the listing names this machine or run";

    fsys::create_directories(REFJOBS_LISTING_DIR);
    const fsys::path kept = fsys::path(REFJOBS_LISTING_DIR) / (std::string(q.name) + ".txt");
    WriteAll(kept, listing);
    const fsys::path ref = fsys::path(REFJOBS_REF_DIR) / (std::string(q.name) + ".txt");
    const std::string take = std::string("If the change is meant, take the new listing as the reference: "
                                         "PD_REFJOBS_UPDATE=1 ctest --test-dir build -R refjobs (or "
                                         "PD_REFJOBS_UPDATE=1 build/tests/refjobs/refjobs_tests --gtest_filter=") +
                             q.suite + "." + q.name + "), and commit tests/refjobs/ref/" + q.name +
                             ".txt with the reason in the commit message.";
    if (Updating()) {
        if (!fsys::exists(ref) || ReadAll(ref) != listing) {
            ASSERT_TRUE(WriteAll(ref, listing)) << "cannot write " << ref;
            printf("refjobs: %s taken as the reference of %s\n", ref.c_str(), q.name);
        }
        return;
    }
    ASSERT_TRUE(fsys::exists(ref)) << q.name << " (" << q.what << ") has no reference " << ref << ".\n" << take;
    const std::string want = ReadAll(ref);
    if (want != listing)
        ADD_FAILURE() << q.name << " (" << q.what << "): the job's listing is not its reference tests/refjobs/ref/"
                      << q.name << ".txt:\n"
                      << FirstDifference(want, listing) << "The whole listing: " << kept.string() << "\n"
                      << take;
}

class RefJob : public ::testing::Test {
public:
    explicit RefJob(const Sequence &q) : q_(q) {}
    void TestBody() override { RunSequence(q_); }

private:
    const Sequence &q_;
};

const bool kRegistered = [] {
    for (const Sequence &q : Sequences())
        ::testing::RegisterTest(q.suite, q.name, nullptr, q.what, __FILE__, __LINE__,
                                [&q]() -> ::testing::Test * { return new RefJob(q); });
    return true;
}();

}  // namespace

// The table and the references stand together: names once each, every
// reference a sequence's (a sequence removed takes its reference along).
TEST(Table, EveryReferenceIsASequenceAndEveryNameIsOnce)
{
    std::set<std::string> names;
    for (const Sequence &q : Sequences()) {
        EXPECT_TRUE(names.insert(q.name).second) << q.name << " names two sequences";
        EXPECT_FALSE(q.steps.empty()) << q.name;
    }
    for (const auto &e : fsys::directory_iterator(REFJOBS_REF_DIR))
        EXPECT_TRUE(e.path().extension() == ".txt" && names.count(e.path().stem().string()))
            << e.path() << " is no sequence's reference: remove it with its sequence";
}

}  // namespace refjobs
