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
