// Paths and clipping: byte forms, and random paths read back by the checker
// point for point.
#include "xltest.h"
#include "pdplat/testapi_ddi.h"

#include <algorithm>
#include <functional>
#include <random>

// Paths are built record by record in a PathHolder and encoded by WritePathObj, with FALSE for a
// path to draw and TRUE for a clip path. The fixed cases compare exact bytes through TakeHex; the
// random ones go through TakeChecked, which rebuilds the geometry from the bytes so that it can be
// compared with the points put in. Cursor, rectangle and clip writers are also called directly.
// The clip tests rely on state that pe keeps from one call to the next.
TEST_F(XlTest, SquareSubPathUsesByteOffsets)
{
    PathHolder p;
    // The first point becomes the cursor and the other three become offsets, each from the point
    // before: (10,0), (0,10), (-10,0), or 0A 00 00 0A F6 00. The fourth side has no point of its
    // own; the closing 84 draws it.
    p.Add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {Fx(0, 0), Fx(10, 0), Fx(10, 10), Fx(0, 10)});
    EXPECT_TRUE(WritePathObj(pe, p.ppo, FALSE));
    EXPECT_EQ(TakeHex(), "D3 00 00 00 00 F8 4C 6B "
                         "C1 03 00 F8 4D C0 01 F8 50 9D FB 06 0A 00 00 0A F6 00 "
                         "84");
}

TEST_F(XlTest, AnOffsetOf128MakesTheRunSInt16)
{
    PathHolder p;
    // The offsets are (1,1) and (128,0). A signed byte ends at 127, so the whole run goes out in
    // 16 bits, the small first offset included: 8 data bytes instead of 4.
    p.Add(PD_BEGINSUBPATH | PD_ENDSUBPATH, {Fx(0, 0), Fx(1, 1), Fx(129, 1)});
    WritePathObj(pe, p.ppo, FALSE);
    EXPECT_EQ(TakeHex(), "D3 00 00 00 00 F8 4C 6B "
                         "C1 02 00 F8 4D C0 03 F8 50 9D FB 08 01 00 01 00 80 00 00 00");
}

TEST_F(XlTest, SetCursorBeyondTheSixteenBitRange)
{
    struct Row { LONG x, y; const char *hex; };
    // A coordinate out of range takes two moves: an absolute one to the limit with the other axis
    // at 0, then a relative one with the rest. For x = -40000 that is -32768 and then -7232 (C0
    // E3), and y = 100 travels in the second move. The last row sits exactly on both limits and
    // needs one move.
    const Row rows[] = {
        {10, 20, "D3 0A 00 14 00 F8 4C 6B"},
        {-40000, 100, "D3 00 80 00 00 F8 4C 6B D3 C0 E3 64 00 F8 4C 6C"},
        {100, -32769, "D3 00 00 00 80 F8 4C 6B D3 64 00 FF FF F8 4C 6C"},
        // Above 32,767 the split is the same on the other side (it used to wrap).
        {40000, 5, "D3 FF 7F 00 00 F8 4C 6B D3 41 1C 05 00 F8 4C 6C"},
        {32767, -32768, "D3 FF 7F 00 80 F8 4C 6B"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        XL_SetCursor(pe, r.x, r.y);
        EXPECT_EQ(TakeHex(), r.hex);
    }
}

TEST_F(XlTest, PointAndRectangleWriters)
{
    const XLPOINT16 one[1] = {{5, -6}};
    const XLPOINT16 three[3] = {{1, 2}, {3, 4}, {5, 6}};
    const XLBOX16 box = {-1, 2, 300, 400};
    struct Row { const char *what; std::function<void()> write; const char *hex; };
    // A single absolute point is sent as an end point without count or type, but a single relative
    // point still carries both. The relative writers take ready-made offsets and subtract nothing:
    // (5,-6) as signed bytes is 05 FA. Null points write no bytes, whatever the count says.
    const Row rows[] = {
        {"line to one point", [&] { XL_LinePath(pe, 1, one); }, "D3 05 00 FA FF F8 45 9B"},
        {"line of three", [&] { XL_LinePath(pe, 3, three); },
         "C1 03 00 F8 4D C0 03 F8 50 9B FB 0C 01 00 02 00 03 00 04 00 05 00 06 00"},
        {"bezier", [&] { XL_BezierPath(pe, 3, three); },
         "C1 03 00 F8 4D C0 03 F8 50 93 FB 0C 01 00 02 00 03 00 04 00 05 00 06 00"},
        {"relative line of one", [&] { XL_LineRelPath(pe, 1, one, eSByte); },
         "C1 01 00 F8 4D C0 01 F8 50 9D FB 02 05 FA"},
        {"relative bezier", [&] { XL_BezierRelPath(pe, 3, three, eSInt16); },
         "C1 03 00 F8 4D C0 03 F8 50 95 FB 0C 01 00 02 00 03 00 04 00 05 00 06 00"},
        {"null points", [&] { XL_LinePath(pe, 2, nullptr); XL_LineRelPath(pe, 2, nullptr, 1); }, ""},
        {"rectangle path", [&] { XL_RectanglePath(pe, &box); }, "E3 FF FF 02 00 2C 01 90 01 F8 42 A1"},
        {"unsigned rectangle path", [&] { XL_RectanglePathU16(pe, 0, 0, 4960, 7016); },
         "E1 00 00 00 00 60 13 68 1B F8 42 A1"},
        {"rectangle", [&] { XL_Rectangle(pe, &box); }, "E3 FF FF 02 00 2C 01 90 01 F8 42 A0"},
        {"close and paint", [&] { XL_CloseSubPath(pe); XL_PaintPath(pe); }, "84 86"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        r.write();
        EXPECT_EQ(TakeHex(), r.hex);
    }
}

TEST_F(XlTest, PathWritersSetTheirContentBitOnlyWhenVisibleAndSkippingBlankPages)
{
    const XLBOX16 box = {0, 0, 1, 1};
    BYTE black = 0;
    XL_Rectangle(pe, &box);
    EXPECT_EQ(pe->dwContentFlags, 0u);       // blank-page skip off
    pe->bStopBlankPaper = TRUE;
    XL_Rectangle(pe, &box);
    EXPECT_EQ(pe->dwContentFlags, 0u);       // nothing set since the reset: invisible
    // Setting a brush is what makes the following calls count as visible; the two rectangles
    // before it left no bit.
    pe->bGreyOutput = TRUE;
    XL_SetBrushSource(pe, &black, 0, FALSE);
    XL_Rectangle(pe, &box);
    XL_LinePath(pe, 2, nullptr);                // no points: bit still set
    XL_CloseSubPath(pe);
    EXPECT_EQ(pe->dwContentFlags, (DWORD)(XLPC_RECTANGLE | XLPC_LINEPATH | XLPC_CLOSESUBPATH));
    Take();
}

TEST_F(XlTest, RecordsWithOtherFlagsWriteNothing)
{
    PathHolder p;
    // Neither record begins or ends a sub-path, so not even a cursor move comes out.
    p.Add(PD_RESETSTYLE, {Fx(1, 1), Fx(2, 2)});
    p.Add(PD_CLOSEFIGURE, {Fx(1, 1)});
    WritePathObj(pe, p.ppo, FALSE);
    EXPECT_EQ(TakeHex(), "");
}

// ---- random paths --------------------------------------------------------------

namespace {

struct Expected {
    std::vector<xlcheck::PathElem> elems;
};

// FIX carries four fraction bits. The shift rounds down, not towards zero: 25 (1.5625) gives 1 and
// -25 gives -2.
LONG Device(FIX f) { return f >> 4; }

// A random path of sub-paths made of line and Bezier records within the
// device's range, and the geometry the device must build from it.
void RandomPath(std::mt19937 &rng, PATHOBJ *ppo, Expected &ex, LONG range)
{
    // The fraction of 0 to 15 sixteenths is added to a whole part within the range, and Device
    // drops it again, so even 32767 and 15/16 still reads back as 32767.
    auto coord = [&]() -> FIX {
        LONG v = (LONG)(rng() % (2 * range + 1)) - range;
        return v * 16 + (FIX)(rng() % 16);
    };
    int figures = 1 + rng() % 4;
    for (int f = 0; f < figures; ++f) {
        POINTFIX start{coord(), coord()};
        // Sometimes near the previous point, so that byte offsets occur.
        ASSERT_TRUE(PdPathMoveTo(ppo, start.x, start.y));
        ex.elems.push_back({xlcheck::PathElem::Move, {Device(start.x), Device(start.y)}});
        POINTFIX cur = start;
        int parts = 1 + rng() % 4;
        for (int k = 0; k < parts; ++k) {
            bool bez = rng() % 3 == 0;
            // A Bezier record needs three points per curve, hence 3, 6 or 9; a line record takes 1
            // to 6.
            int n = bez ? 3 * (1 + rng() % 3) : 1 + rng() % 6;
            std::vector<POINTFIX> pts;
            for (int i = 0; i < n; ++i) {
                POINTFIX q;
                if (rng() % 2) {
                    // A step of up to 2000 FIX units is at most 125 device units, which fits a
                    // signed byte. The clamp keeps a chain of such steps inside the range.
                    q.x = std::max<FIX>(-range * 16, std::min<FIX>(range * 16, cur.x + (FIX)((int)(rng() % 4001) - 2000)));
                    q.y = std::max<FIX>(-range * 16, std::min<FIX>(range * 16, cur.y + (FIX)((int)(rng() % 4001) - 2000)));
                } else {
                    q = POINTFIX{coord(), coord()};
                }
                pts.push_back(q);
                cur = q;
            }
            if (bez) {
                ASSERT_TRUE(PdPathPolyBezierTo(ppo, pts.data(), (ULONG)pts.size()));
                for (int i = 0; i < n; i += 3) {
                    xlcheck::PathElem e{xlcheck::PathElem::Curve, {}};
                    for (int j = 0; j < 3; ++j) {
                        e.pts.push_back(Device(pts[i + j].x));
                        e.pts.push_back(Device(pts[i + j].y));
                    }
                    ex.elems.push_back(e);
                }
            } else {
                ASSERT_TRUE(PdPathPolyLineTo(ppo, pts.data(), (ULONG)pts.size()));
                // One element per point, so the comparison does not depend on how the writer
                // groups points into operators.
                for (const POINTFIX &q : pts)
                    ex.elems.push_back({xlcheck::PathElem::Line, {Device(q.x), Device(q.y)}});
            }
        }
        bool close = rng() % 2;
        ASSERT_TRUE(PdPathEndFigure(ppo, close));
        if (close)
            ex.elems.push_back({xlcheck::PathElem::Close, {}});
    }
}

void ExpectSameGeometry(const std::vector<xlcheck::PathElem> &got, const Expected &ex)
{
    // A count mismatch has to stop here, since the loop indexes both lists by the size of one.
    ASSERT_EQ(got.size(), ex.elems.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        EXPECT_EQ(got[i].kind, ex.elems[i].kind);
        EXPECT_EQ(got[i].pts, ex.elems[i].pts);
    }
}

}  // namespace

TEST_F(XlTest, RandomPathsReadBackPointForPoint)
{
    // The fixed seed makes iteration numbers in a failure trace repeatable.
    std::mt19937 rng(1234);
    for (int iter = 0; iter < 300; ++iter) {
        SCOPED_TRACE(iter);
        bool watermark = iter % 5 == 4;
        // Coordinates on the page, and up to the edges of the device's range.
        LONG range = iter % 3 == 2 ? 32767 : 14000;
        pe->bWatermarkDraw = watermark;
        PathHolder p;
        Expected ex;
        // A failed ASSERT inside RandomPath returns only from that function; the loop here carries
        // on with the path built so far.
        RandomPath(rng, p.ppo, ex, range);
        ASSERT_TRUE(WritePathObj(pe, p.ppo, FALSE));
        xlcheck::Result r = TakeChecked();
        ASSERT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
        ExpectSameGeometry(r.path, ex);
        // Watermark paths must use absolute points only, though their geometry is held to the same
        // comparison.
        if (watermark) {
            for (const xlcheck::Op &op : r.ops)
                EXPECT_TRUE(op.name != "LineRelPath" && op.name != "BezierRelPath");
        }
    }
}

// Degenerate records: a zero-point record that ends and closes its sub-path
// still closes it; a begin record of two points is a relative line of one
// point (NumberOfPoints 1).
TEST_F(XlTest, DegenerateRecords)
{
    PathHolder p;
    // The first point is the cursor (5,5) and the second the offset (4,2), written as 04 02.
    p.Add(PD_BEGINSUBPATH, {Fx(5, 5), Fx(9, 7)});
    p.Add(PD_ENDSUBPATH | PD_CLOSEFIGURE, {});
    p.Add(PD_BEGINSUBPATH, {Fx(20, 20)});
    p.Add(PD_ENDSUBPATH | PD_CLOSEFIGURE, {});
    ASSERT_TRUE(WritePathObj(pe, p.ppo, FALSE));
    EXPECT_EQ(TakeHex(), "D3 05 00 05 00 F8 4C 6B "
                         "C1 01 00 F8 4D C0 01 F8 50 9D FB 02 04 02 "
                         "84 "
                         "D3 14 00 14 00 F8 4C 6B 84");
    // A zero-point record with nothing begun closes nothing.
    PathHolder q;
    q.Add(PD_ENDSUBPATH | PD_CLOSEFIGURE, {});
    ASSERT_TRUE(WritePathObj(pe, q.ppo, FALSE));
    EXPECT_EQ(TakeHex(), "");
}

TEST_F(XlTest, ClipPathIsWrittenOnlyWhenItChanged)
{
    // Marks the page clip as not in force, so the first clip path has to write SetClipToPage.
    pe->gs.dwPageClip = 0;
    PathHolder a;
    a.Add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {Fx(10, 10), Fx(200, 10), Fx(200, 300)});
    a.Add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {Fx(500, 500), Fx(600, 500), Fx(600, 700)});
    WritePathObj(pe, a.ppo, TRUE);
    xlcheck::Result r = TakeChecked();
    ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
    std::vector<std::string> names;
    for (const auto &op : r.ops)
        names.push_back(op.name);
    EXPECT_EQ(Joined(names), Joined({"SetClipToPage", "SetClipMode", "NewPath", "SetCursor", "LineRelPath",
                                     "CloseSubPath", "SetCursor", "LineRelPath", "CloseSubPath",
                                     "SetClipReplace"}));
    EXPECT_EQ(pe->cClipRecs, 2u);

    WritePathObj(pe, a.ppo, TRUE);
    EXPECT_EQ(TakeHex(), "");

    PathHolder b;   // the same records, one point moved
    b.Add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {Fx(10, 10), Fx(200, 10), Fx(200, 300)});
    // The record count equals the remembered one, so only comparing the points can reveal the
    // change from 500 to 501.
    b.Add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {Fx(500, 500), Fx(600, 501), Fx(600, 700)});
    WritePathObj(pe, b.ppo, TRUE);
    r = TakeChecked();
    names.clear();
    for (const auto &op : r.ops)
        names.push_back(op.name);
    // The replaced clip left the page clip out of force; ClipMode is already 1.
    EXPECT_EQ(Joined(names), Joined({"SetClipToPage", "NewPath", "SetCursor", "LineRelPath",
                                     "CloseSubPath", "SetCursor", "LineRelPath", "CloseSubPath",
                                     "SetClipReplace"}));

    PathHolder c;   // fewer records
    // This record equals the first one remembered from b. Comparing only the records c has would
    // find no difference, so the count must be compared too.
    c.Add(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {Fx(10, 10), Fx(200, 10), Fx(200, 300)});
    WritePathObj(pe, c.ppo, TRUE);
    EXPECT_NE(TakeHex(), "");
    EXPECT_EQ(pe->cClipRecs, 1u);
}

TEST_F(XlTest, ClipWriters)
{
    struct Row { const char *what; std::function<void()> write; const char *hex; };
    // The rows share one state and must run in this order: mode 1 and the page clip are each
    // written once, and the repeat finds them already set. The unsigned rectangle takes only its
    // far corner, the near one being 0,0.
    const Row rows[] = {
        {"clip mode 0 after a reset", [&] { XL_SetClipMode(pe, 0); }, ""},
        {"clip mode 1", [&] { XL_SetClipMode(pe, 1); }, "C0 01 F8 54 7F"},
        {"clip mode 1 again", [&] { XL_SetClipMode(pe, 1); }, ""},
        {"intersect", [&] { XL_SetClipIntersect(pe); }, "C0 00 F8 53 67"},
        {"rectangle", [&] { XL_SetClipRectangle(pe, 1, 2, 3, 4); },
         "E3 01 00 02 00 03 00 04 00 F8 42 C0 00 F8 53 68"},
        {"unsigned rectangle", [&] { XL_SetClipRectangleU16(pe, 100, 200); },
         "E1 00 00 00 00 64 00 C8 00 F8 42 C0 00 F8 53 68"},
        {"replace", [&] { XL_SetClipReplace(pe); }, "C0 00 F8 53 62"},
        {"page clip", [&] { XL_SetPageClip(pe); }, "69"},
        {"page clip again", [&] { XL_SetPageClip(pe); }, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        r.write();
        EXPECT_EQ(TakeHex(), r.hex);
    }
}
