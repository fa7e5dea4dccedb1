// The sheet and tray rules as this module links them.
#include "sheetcases.h"
#include "pdmodule.h"

TEST(SheetRules, SheetOrientationBindingEdgeAndDirection)
{
    sheetcases::RunSheetCases();
}

TEST(SheetRules, TrayMediaLookups)
{
    sheetcases::RunTrayCases();
}

TEST(SheetRules, PrintPositionPaper)
{
    sheetcases::RunPrintPositionCases();
}

TEST(SheetRules, TheDescriptionMayRenumberTheAutomaticTray)
{
    // The tray table is shared by the whole module, so it is copied, with its closing row, and put
    // back at the end. The checks between are EXPECTs, which do not return early and skip the
    // restore.
    TRAYKEYINFO saved[TRAYKEYINFO_ROWS + 1];
    TRAYKEYINFO *t = PdModule()->Model.TrayKeyInfo;
    memcpy(saved, t, sizeof saved);
    InitTrayKeyInfo(t);
    for (int i = 0; t[i].szKeyword[0]; i++)
        if (strcmp(t[i].szKeyword, "InTrayAuto") == 0)
            t[i].nTrayId = 1001;
    OEMDEV p;
    sheetcases::TrayRecord(&p);
    p.nDefaultSource = 1001;
    EXPECT_EQ(GetAutoTrayId(), 1001);
    // No description is passed, so the type is the record's own 5, not the automatic tray's 11.
    EXPECT_EQ(GetTrayMediaType(NULL, 0x7FFF, &p), 5);
    EXPECT_EQ(GetTrayPaperTypeIndex(NULL, 1001, &p), 10);
    EXPECT_EQ(GetTrayMediaWeight(NULL, 1001, &p), 21);
    // Tray 7 is now an ordinary tray without an entry.
    EXPECT_EQ(GetTrayMediaWeight(NULL, 7, &p), 0);
    memcpy(t, saved, sizeof saved);
}
