// The platform's engine paths and clip objects behave as the DDI contract
// says: record enumeration, rectangle enumeration in a caller's buffer, the
// region as a path.
#include "pdddi.h"
#include "pdplat/testapi_ddi.h"

#include <gtest/gtest.h>

#include <vector>

// Builds a path of two figures, then checks the point records, flags and bounds it yields. The
// first figure mixes lines with a curve and is closed; the second stays a lone start point.
TEST(DdiPath, FiguresEnumerateAsRecords)
{
    PATHOBJ *ppo = PdPathCreate();
    POINTFIX lines[2] = {{16, 0}, {16, 16}};
    POINTFIX bez[3] = {{20, 20}, {30, 30}, {40, 40}};
    ASSERT_TRUE(PdPathMoveTo(ppo, 0, 0));
    ASSERT_TRUE(PdPathPolyLineTo(ppo, lines, 2));
    ASSERT_TRUE(PdPathPolyBezierTo(ppo, bez, 3));
    ASSERT_TRUE(PdPathEndFigure(ppo, TRUE));
    ASSERT_TRUE(PdPathMoveTo(ppo, 5, 5));
    // A refused call must leave the figure unchanged, which is why the last expected record below
    // holds one point.
    EXPECT_FALSE(PdPathPolyBezierTo(ppo, bez, 2));   // not a multiple of 3
    ASSERT_TRUE(PdPathEndFigure(ppo, FALSE));
    EXPECT_EQ(ppo->cCurves, 3u);
    EXPECT_EQ(ppo->fl & PO_BEZIERS, (FLONG)PO_BEZIERS);
    // Coordinates are 28.4 fixed point, so 20 is 1.25 pixels and the path is not all integers.
    EXPECT_EQ(ppo->fl & PO_ALL_INTEGERS, 0u);

    struct Rec { FLONG flags; ULONG count; };
    // The start point counts in the first record (1 + 2 line ends = 3), while the curve record
    // holds just its three new points.
    const Rec expected[] = {{PD_BEGINSUBPATH, 3},
                            {PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE, 3},
                            {PD_BEGINSUBPATH | PD_ENDSUBPATH, 1}};
    PATHOBJ_vEnumStart(ppo);
    PATHDATA pd;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        BOOL more = PATHOBJ_bEnum(ppo, &pd);
        // FALSE arrives together with the last record, so a caller must process pd before it
        // stops.
        EXPECT_EQ(more, i < 2 ? TRUE : FALSE);
        EXPECT_EQ(pd.flags, expected[i].flags);
        EXPECT_EQ(pd.count, expected[i].count);
    }
    // One call past the end differs from the last record only by its zero count.
    EXPECT_FALSE(PATHOBJ_bEnum(ppo, &pd));
    EXPECT_EQ(pd.count, 0u);
    PATHOBJ_vEnumStart(ppo);
    PATHOBJ_bEnum(ppo, &pd);
    EXPECT_EQ(pd.pptfx[1].x, 16);

    RECTFX b;
    PATHOBJ_vGetBounds(ppo, &b);
    EXPECT_EQ(b.xLeft, 0);
    EXPECT_EQ(b.yTop, 0);
    EXPECT_EQ(b.xRight, 40);
    EXPECT_EQ(b.yBottom, 40);
    PdPathFree(ppo);
}

TEST(DdiClip, RectanglesEnumerateInTheRequestedOrderAndBufferSize)
{
    // Deliberately unsorted within the rows, so the order read back must come from the
    // enumeration.
    std::vector<RECTL> rects = {{10, 0, 20, 5}, {0, 0, 5, 5}, {0, 10, 5, 15}, {10, 10, 20, 15}, {30, 10, 40, 15}};
    CLIPOBJ *pco = PdClipCreate(3, DC_COMPLEX, rects.data(), (ULONG)rects.size());
    EXPECT_EQ(pco->iFComplexity, FC_COMPLEX);
    EXPECT_EQ(pco->rclBounds.left, 0);
    EXPECT_EQ(pco->rclBounds.right, 40);
    EXPECT_EQ(pco->rclBounds.bottom, 15);

    // Five rectangles exceed limits of 0 and 4, which gives 0xFFFFFFFF; a limit of 5 returns the
    // real count.
    EXPECT_EQ(CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0), 0xFFFFFFFFu);
    EXPECT_EQ(CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 4), 0xFFFFFFFFu);
    EXPECT_EQ(CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_LEFTUP, 5), 5u);
    // Room for two rectangles a call.
    struct { ULONG c; RECTL r[2]; } buf;
    std::vector<LONG> lefts, tops;
    BOOL more;
    do {
        // Five rectangles arrive as 2, 2 and 1. The body runs before the test because the final
        // FALSE still delivers a rectangle.
        more = CLIPOBJ_bEnum(pco, sizeof buf, (ULONG *)&buf);
        for (ULONG i = 0; i < buf.c; ++i) {
            lefts.push_back(buf.r[i].left);
            tops.push_back(buf.r[i].top);
        }
    } while (more);
    // CD_LEFTUP takes the bottom row first, each row from right to left.
    EXPECT_EQ(lefts, (std::vector<LONG>{30, 10, 0, 10, 0}));
    EXPECT_EQ(tops, (std::vector<LONG>{10, 10, 10, 0, 0}));

    // The region as a path: one closed sub-path a rectangle, released by the caller.
    PATHOBJ *ppo = CLIPOBJ_ppoGetPath(pco);
    ASSERT_NE(ppo, nullptr);
    EXPECT_EQ(PdClipPathsOutstanding(pco), 1u);
    PATHDATA pd;
    PATHOBJ_vEnumStart(ppo);
    PATHOBJ_bEnum(ppo, &pd);
    EXPECT_EQ(pd.flags, (FLONG)(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE));
    ASSERT_EQ(pd.count, 4u);
    // The first sub-path is the first rectangle as given, {10, 0, 20, 5}; point 2 is its right
    // bottom corner, scaled by 16 to fixed point.
    EXPECT_EQ(pd.pptfx[2].x, 20 * 16);
    EXPECT_EQ(pd.pptfx[2].y, 5 * 16);
    EngDeletePath(ppo);
    EXPECT_EQ(PdClipPathsOutstanding(pco), 0u);
    PdClipFree(pco);

    CLIPOBJ *trivial = PdClipCreate(0, DC_TRIVIAL, nullptr, 0);
    EXPECT_EQ(CLIPOBJ_ppoGetPath(trivial), nullptr);
    EXPECT_EQ(CLIPOBJ_cEnumStart(trivial, TRUE, CT_RECTANGLES, CD_ANY, 10), 0u);
    PdClipFree(trivial);

    CLIPOBJ *rect = PdClipCreate(1, DC_RECT, &rects[0], 1);
    EXPECT_EQ(rect->iFComplexity, FC_RECT);
    EXPECT_EQ(CLIPOBJ_cEnumStart(rect, TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 10), 1u);
    PdClipFree(rect);
}

TEST(DdiClip, AnExplicitRegionPathIsWhatGetPathCopies)
{
    PATHOBJ *tri = PdPathCreate();
    POINTFIX pts[3] = {{0, 0}, {160, 0}, {0, 160}};
    PdPathAddRecord(tri, PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, pts, 3);
    RECTL r = {0, 0, 10, 10};
    CLIPOBJ *pco = PdClipCreate(9, DC_COMPLEX, &r, 1);
    ASSERT_TRUE(PdClipSetPath(pco, tri));
    EXPECT_EQ(pco->iMode, TC_PATHOBJ);
    // Freed before the path is read back, so the clip object must not depend on the caller's path.
    PdPathFree(tri);
    PATHOBJ *copy = CLIPOBJ_ppoGetPath(pco);
    PATHDATA pd;
    PATHOBJ_vEnumStart(copy);
    EXPECT_FALSE(PATHOBJ_bEnum(copy, &pd));
    // Three points show the triangle came back, not the four corners of r.
    EXPECT_EQ(pd.count, 3u);
    EXPECT_EQ(pd.pptfx[1].x, 160);
    EngDeletePath(copy);
    PdClipFree(pco);
}
