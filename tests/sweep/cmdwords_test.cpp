// The sweep's reading of the command file and the description: a sweep
// whose reader found no variant would pass every choice unread.
#include <gtest/gtest.h>

#include "cmdwords.h"

namespace {

using namespace sweep;

class CmdWordsRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string err;
        ASSERT_TRUE(words.Load(PD_DATA_DIR "/pdcmdset.zpds", err)) << err;
    }
    CmdWords words;
};

TEST_F(CmdWordsRead, AFixedLineIsItsOwnVariantsAndAValueLineEveryVariantsThatStartsAsItDoes)
{
    const std::vector<const Variant *> off = words.Named("StapleOFF");
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0]->group, "Staple");
    EXPECT_EQ(off[0]->line, "@PJL SET STAPLE=OFF");
    EXPECT_TRUE(off[0]->fixed);

    EXPECT_EQ(words.Shown("Staple", {"@PJL SET STAPLE=OFF"}), std::set<std::string>({"StapleOFF"}));
    EXPECT_EQ(words.Shown("Staple", {"@PJL SET STAPLE=LEFT1POINT"}),
              std::set<std::string>({"OneStapleLeftTop", "OneStapleRightTop", "TwoStaplesLeft", "TwoStaplesRight",
                                     "TwoStaplesTop"}));
    EXPECT_TRUE(words.Shown("Staple", {"@PJL SET PUNCH=OFF", "@PJL SET FOLD=OFF"}).empty());

    // A name in two groups, and a template of several lines read by its first.
    EXPECT_EQ(words.Named("NormalPrint").size(), 2u);
    const std::vector<const Variant *> pb = words.Named("PBMode_ON");
    ASSERT_EQ(pb.size(), 1u);
    EXPECT_EQ(pb[0]->line, "@PJL SET PERFECTBIND=ON");
}

TEST(CmdWordsJob, TheHeaderStopsAtTheLanguageSwitchWithoutTheWordsOfTheMoment)
{
    const std::string job = "\x1B%-12345X@PJL JOB\r\n@PJL SET JOBDATE=20260101\r\n@PJL SET DRIVERJOBID=\"7\"\r\n"
                            "@PJL SET STAPLE=OFF\r\n@PJL ENTER LANGUAGE=PCLXL\r\n@PJL SET AFTER=1\r\n";
    EXPECT_EQ(JobHeaderLines(job), std::vector<std::string>({"@PJL JOB", "@PJL SET STAPLE=OFF"}));
}

// A planted job whose header sets a variable twice fails the one-word
// check, with the lines and the choice that printed it; what follows the
// language switch and a job with each variable once pass.
TEST(CmdWordsJob, AVariableSetTwiceInTheHeaderFailsTheOneWordCheck)
{
    const std::string planted = "\x1B%-12345X@PJL JOB\r\n@PJL SET TEXTSCREEN=RESOLUTION\r\n"
                                "@PJL SET STAPLE=OFF\r\n@PJL SET TextScreen = DETAIL\r\n"
                                "@PJL ENTER LANGUAGE=PCLXL\r\n@PJL SET STAPLE=ON\r\n";
    const auto repeated = RepeatedPjlVariables(planted);
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_EQ(repeated.begin()->first, "TEXTSCREEN");
    EXPECT_EQ(repeated.begin()->second,
              std::vector<std::string>({"@PJL SET TEXTSCREEN=RESOLUTION", "@PJL SET TextScreen = DETAIL"}));

    const std::string clean = "\x1B%-12345X@PJL JOB\r\n@PJL SET TEXTSCREEN=RESOLUTION\r\n"
                              "@PJL SET TEXTHALFTONE=DETAIL\r\n@PJL ENTER LANGUAGE=PCLXL\r\n";
    EXPECT_TRUE(RepeatedPjlVariables(clean).empty());

    OneWordCheck check;
    check.Note(clean, "Quality: Colour Adjustment");
    EXPECT_TRUE(check.Faults().empty());
    check.Note(planted, "Quality > Color Adjustment > Others: Screen \"Resolution\"");
    check.Note(planted, "another choice");
    const std::vector<std::string> faults = check.Faults();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "2 jobs set TEXTSCREEN more than once in the header, the device taking the last "
                         "(@PJL SET TEXTSCREEN=RESOLUTION, then @PJL SET TextScreen = DETAIL); the first for "
                         "Quality > Color Adjustment > Others: Screen \"Resolution\"");
}

TEST(CmdWordsDescription, DeviceWordsComeFromTheOptionSectionsRows)
{
    const std::map<std::string, DeviceWord> w = ReadDeviceWords(PD_DATA_DIR "/pddevdep");
    ASSERT_TRUE(w.count("OutTray1"));
    EXPECT_EQ(w.at("OutTray1").section, "OutputTray");
    EXPECT_EQ(w.at("OutTray1").word, "FINISHER1");
    // The default row's star is not part of its keyword.
    ASSERT_TRUE(w.count("OutTrayDefault"));
    EXPECT_EQ(w.at("OutTrayDefault").word, "DEFAULT");
}

}  // namespace
