// The staple code table that the renderer's job words and the dialogs' rules
// share: a per-page entry's code, the staple mode of the same position and
// the words the job header writes for each.
#include "pdbase.h"
#include "devmode/finishcodes.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(FinishCodes, PerPageStapleCodesMapToTheirModesAndWords)
{
    // mode -1: the code is no staple position (as the job, off, or unknown).
    const struct {
        LONG entry, mode;
        const char *entryWord, *modeWord, *finish;
    } rows[] = {
        {257, 1, "OFF", "OFF", "FinishNone"},
        {258, 2, "OFF", "OFF", "FinishNone"},
        {259, -1}, {260, -1},
        {261, 3, "LEFT1POINT", "LEFT1POINT", "FinishLeft1Point"},
        {262, 4, "RIGHT1POINT", "RIGHT1POINT", "FinishRight1Point"},
        {263, 5, "ANY2POINT", "ANY2POINT", "FinishAny2Point"},
        {264, 6, "ANY2POINT", "ANY2POINT", "FinishAny2Point"},
        {265, 7, "ANY2POINT", "ANY2POINT", "FinishAny2Point"},
        {266, 8, "CENTER", "OFF", "CenterStaple"},
        {255, -1}, {0, -1}, {1, -1}, {267, -1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.entry);
        const STAPLECODE *byEntry = StapleByEntry(r.entry);
        if (r.mode < 0) {
            EXPECT_EQ(byEntry, nullptr);
            continue;
        }
        ASSERT_NE(byEntry, nullptr);
        EXPECT_EQ(byEntry->nMode, r.mode);
        EXPECT_EQ(StapleByMode(r.mode), byEntry) << "one row serves the job's mode and the entry's code";
        EXPECT_EQ(std::string(byEntry->pszEntryWord), r.entryWord);
        EXPECT_EQ(std::string(byEntry->pszModeWord), r.modeWord);
        EXPECT_EQ(std::string(byEntry->pszFinish), r.finish);
    }
    EXPECT_EQ(StapleByMode(0), nullptr);
    EXPECT_EQ(StapleByMode(9), nullptr);
}

} // namespace
