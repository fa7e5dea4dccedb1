// The page numbers the Date / Time / Page Edit dialog shows are the ones
// the job asks for: the start page and start number typed there reach the
// job whether the cover sheets are numbered (both covers, the back cover
// only) or not.  The dialog is set with printprefs as a person sets it,
// the document printed by printhost, and the job's PJL read back.
#include "filetest.h"
#include "xlcheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pagenumberjob {

class PageNumberJob : public TempDirTest {
protected:
    std::string tools;

    void SetUp() override
    {
        TempDirTest::SetUp();
        tools = "--state '" + Path("state") + "'";
    }

    Outcome Run(const char *tool, const std::string &args) const
    {
        return RunShell(std::string("'") + tool + "' " + tools + " " + args, Path("out"), Path("err"));
    }

    // The value of each "@PJL SET <name>=" line of the printed job, "(none)"
    // where the job has none.
    std::vector<std::string> PrintedValues(const std::vector<std::string> &names)
    {
        std::remove(Path("job.prn").c_str());
        Outcome o = Run(PRINTHOST_PATH, "-q -o '" + Path("job.prn") + "' '" SAMPLE_PAGE "'");
        EXPECT_EQ(o.rc, 0) << o.err;
        const std::string bytes = Slurp(Path("job.prn"));
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)bytes.data(), bytes.size());
        EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
        std::vector<std::string> out;
        for (const std::string &name : names) {
            const std::string key = "@PJL SET " + name + "=";
            std::string v = "(none)";
            for (const std::string &l : r.pjl)
                if (l.compare(0, key.size(), key) == 0)
                    v = l.substr(key.size());
            out.push_back(v);
        }
        return out;
    }
};

struct NumberingCase {
    const char *what;
    const char *cover;      // the dialog's actions on the cover box and list
    const char *start;      // the start page and start number typed ("" leaves them as shown)
    const char *pageNumber; // PAGENUMBER
    const char *startWord;  // PAGENUMBERSTART
};

const NumberingCase kCases[] = {
    {"cover ticked, both covers", "", "type \"Start Page\" \"2\"; type \"Start Number\" \"5\"; ", "ALLCOVERS",
     "2,5"},
    {"cover ticked, back cover only", "select 1051 \"Back Cover Only\"; ",
     "type \"Start Page\" \"2\"; type \"Start Number\" \"5\"; ", "BACKCOVER", "2,5"},
    {"cover unticked", "uncheck \"Cover\"; ",
     "type \"Start Page\" \"2\"; type \"Start Number\" \"5\"; ", "NOCOVER", "2,5"},
    {"cover ticked, the starts as the dialog opens", "", "", "ALLCOVERS", "1,1"},
    {"cover unticked, the starts as the dialog opens", "uncheck \"Cover\"; ", "", "NOCOVER", "1,1"},
};

TEST_F(PageNumberJob, TheStartPageAndNumberShownReachTheJobInEveryCoverState)
{
    for (const NumberingCase &c : kCases) {
        SCOPED_TRACE(c.what);
        tools = "--state '" + Path(std::string("state-") + std::to_string(&c - kCases)) + "'";
        const std::string script = std::string("page \"Watermark/Overlay\"; check \"Date / Time\"; "
                                               "click \"Date / Time / Page Detail...\"; check \"Page Number\"; ") +
                                   c.cover + c.start + "ok";
        Outcome o = Run(PRINTPREFS_PATH, "-e '" + script + "'");
        ASSERT_EQ(o.rc, 0) << script << "\n" << o.err;
        const std::vector<std::string> v = PrintedValues({"PAGENUMBER", "PAGENUMBERSTART"});
        EXPECT_EQ(v[0], c.pageNumber);
        EXPECT_EQ(v[1], c.startWord);
    }
}

}  // namespace pagenumberjob
