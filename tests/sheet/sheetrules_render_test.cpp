// The renderer's users of the sheet rules: the sides of BeginPage and the
// job header's binding and print-position answers give the rule table's
// answers.
#include "sheetcases.h"
#include "xlrtest.h"
#include "jobcmd.h"

using sheetcases::Description;
using sheetcases::kSheetCases;

class RenderSheetRules : public XlPdevTest {};

TEST_F(RenderSheetRules, PageLongEdgeAndJobBindingFollowTheRuleTable)
{
    for (const auto &c : kSheetCases) {
        SCOPED_TRACE(c.name);
        Description d(c.driverBooklet, false);
        pdev->pRun->pFeatureSet = &d.fs;
        OEMDEV *o = PdevOem(pdev);
        sheetcases::Apply(c, o);
        PAGESNAPSHOT S;
        SavePageSettings(pdev, &S);
        EXPECT_EQ(IsPageLongEdgeBinding(pdev, c.orient, &S), c.longEdge);

        JOBCMDCTX ctx;
        InitJobCmdContext(&ctx, NULL, &d.fs, o, NULL, NULL, NULL);
        EXPECT_EQ(ctx.nAutoBinding, c.pageAuto);
        EXPECT_EQ(ctx.bPrintPositionPaper, IsPrintPositionPaper(&d.fs, c.paper, 357));
        pdev->pRun->pFeatureSet = NULL;
    }
}

TEST_F(RenderSheetRules, SnapshotOverridesTheSettingsForTheLongEdge)
{
    Description d(false, false);
    pdev->pRun->pFeatureSet = &d.fs;
    OEMDEV *o = PdevOem(pdev);
    o->nOrientation = 1;
    o->nBinding = 15;
    o->nPaperSize = 9;
    o->nOutPaperSize = 357;
    PAGESNAPSHOT S;
    SavePageSettings(pdev, &S);
    EXPECT_TRUE(IsPageLongEdgeBinding(pdev, 1, &S));
    // A page whose snapshot binds at the top of a portrait sheet.
    S.nBinding = 17;
    EXPECT_FALSE(IsPageLongEdgeBinding(pdev, 1, &S));
    // Automatic binding on reversed paper: top on a portrait sheet.
    S.nBinding = 14;
    S.nPaperSize = 1;
    EXPECT_FALSE(IsPageLongEdgeBinding(pdev, 1, &S));
    EXPECT_EQ(+o->nBinding, 15);
    pdev->pRun->pFeatureSet = NULL;
}
