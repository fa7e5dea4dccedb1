// The sweep's reading of the boxes a choice shows, on boxes as the driver
// shows them with the sample's rows and with a row the description lacks.
#include <gtest/gtest.h>

#include "boxwords.h"

namespace {

using namespace sweep;

// The captions come from the sample's own message file, so the cases run against the rows a
// description really holds.
class BoxWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string err;
        ASSERT_TRUE(rows.Load(PD_DATA_DIR "/pddevdep/messages.zpds", err)) << err;
        conflict = rows.Text("Cst", 0);
        changed = rows.Text("Chg", 0);
        // BoxFaults looks for reasons only under a caption equal to one of these two rows. If
        // either were empty or worded otherwise, the cases would pass or fail for another cause,
        // so a mismatch here stops the test before its body runs.
        ASSERT_EQ(conflict, u"Conflict");
        ASSERT_EQ(changed, u"Settings Changed");
    }
    MessageRows rows;
    std::u16string conflict, changed;
};

// Between them the cases use both kinds of line break, a closing break that is dropped, and a
// caption outside the two rule boxes, under which blank lines in the middle are allowed.
TEST_F(BoxWords, ABoxThatGivesItsReasonsPasses)
{
    const struct {
        const char *what;
        std::u16string caption, text;
    } cases[] = {
        {"a refusal with its row", conflict,
         u"This choice cannot be used with the current settings:\r\nA staple at the top right corner cannot be used "
         u"with the left binding edge."},
        {"a refusal with two rows, one a change row held against the choice", conflict,
         u"This choice cannot be used with the current settings:\r\nTransparencies and envelopes cannot be "
         u"stapled.\r\nStaple is switched off: a booklet is not stapled at the corner or the edge."},
        {"a change question", changed,
         u"This choice changes other settings. Do you want to change them?\r\nStaple (2 staples) moves to the right "
         u"for the right binding edge."},
        {"the per-page question, each row ending in a line break", changed,
         u"The settings of the per-page list conflict with the document. Change the list?\r\nThe per-page staple "
         u"setting is switched off: a blank sheet is not stapled on its own.\r\n"},
        {"a range box, its lead, a blank line and its filled row", u"Warning",
         u"Enter a value within the following range.\n \n\nZoom: 25 to 400 %"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(BoxFaults(c.caption, c.text, rows).empty());
    }
}

TEST_F(BoxWords, ABoxWithoutItsReasonFails)
{
    const struct {
        const char *what;
        std::u16string caption, text;
        const char *fault;
    } cases[] = {
        {"a refusal whose row is missing: the colon dangles", conflict,
         u"This choice cannot be used with the current settings:\r\n", "ends on a colon"},
        {"a change question whose row is missing", changed,
         u"This choice changes other settings. Do you want to change them?\r\n", "the row it leads is not there"},
        {"the first of two rows missing", conflict,
         u"This choice cannot be used with the current settings:\r\n\r\nStaples and holes at the left need the left "
         u"binding edge.",
         "has an empty line where the row of a reason should be (line 2)"},
        {"a reason that is no row of the description", conflict,
         u"This choice cannot be used with the current settings:\r\nBecause.", "\"Because.\", which is no change"},
        {"a range box without its range row", u"Warning", u"Enter a value within the following range.\n \n\n",
         "the row it leads is not there"},
        {"an empty box", u"Warning", u"\r\n", "shows no text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> f = BoxFaults(c.caption, c.text, rows);
        // This has to be an ASSERT, because f[0] is read next and would not exist in an empty
        // list.
        ASSERT_EQ(f.size(), 1u);
        EXPECT_NE(f[0].find(c.fault), std::string::npos) << f[0];
    }
}

}  // namespace
