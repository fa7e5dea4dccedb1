// Errors are carried up: the sink keeps its first error with its reason and
// writes nothing more; every writer answers FALSE once it has one; a path
// whose point buffer cannot be had is not written.
#include "xltest.h"
#include "pdplat/testapi_ddi.h"

#include <functional>
#include <string>

namespace {

struct Writer {
    const char *what;
    std::function<BOOL(XLENC *)> write;
};

// One writer of every operator group.
std::vector<Writer> OneOfEachGroup()
{
    static const BYTE rgb[3] = {0, 0, 0};
    static const WORD dash[2] = {4, 4};
    static const XLPOINT16 pts[2] = {{1, 1}, {2, 2}};
    static const XLBOX16 box = {0, 0, 5, 5};
    return {
        {"attribute id", [](XLENC *e) { return XL_WriteAttrId(e, XLA_PenWidth, TRUE); }},
        {"operator", [](XLENC *e) { return XL_WriteOperator(e, XLOP_PushGS); }},
        {"data", [](XLENC *e) { return XL_WriteData(e, "ab", 2); }},
        {"stream header", [](XLENC *e) { return XL_WriteStreamHeader(e, 3, 0); }},
        {"session", [](XLENC *e) { return XL_BeginSession(e); }},
        {"data source", [](XLENC *e) { return XL_OpenDataSource(e); }},
        {"end page", [](XLENC *e) { return XL_EndPage(e, 1); }},
        {"stream", [](XLENC *e) { return XL_ExecStream(e, "S"); }},
        {"vendor unique", [](XLENC *e) { return XL_VendorUnique(e, "VDU/"); }},
        {"colour space", [](XLENC *e) { return XL_SetColorSpace(e, eRGB, nullptr, 0); }},
        {"pen", [](XLENC *e) { return XL_SetPenSource(e, rgb, FALSE); }},
        {"dash", [](XLENC *e) { return XL_SetLineDash(e, dash, 2); }},
        {"raster operation", [](XLENC *e) { return XL_SetROP(e, 0xCC); }},
        {"cursor", [](XLENC *e) { return XL_SetCursor(e, 1, 1); }},
        {"line", [](XLENC *e) { return XL_LineRelPath(e, 2, pts, eSByte); }},
        {"rectangle", [](XLENC *e) { return XL_Rectangle(e, &box); }},
        {"clip", [](XLENC *e) { return XL_SetClipRectangle(e, 0, 0, 5, 5); }},
        {"page clip", [](XLENC *e) { return XL_SetPageClip(e); }},
        {"clip object", [](XLENC *e) { return ApplyClipObj(e, nullptr); }},
    };
}

}  // namespace

TEST_F(XlTest, TheWritersAnswerTrueWhileTheSinkTakesTheirBytes)
{
    pe->gs.dwPageClip = 0;
    for (const Writer &w : OneOfEachGroup()) {
        SCOPED_TRACE(w.what);
        EXPECT_TRUE(w.write(pe));
    }
    EXPECT_EQ(XlSinkError(&vs.sink), XLERR_NONE);
    Take();
}

// Each reason stops the sink; the first one is kept, and after it every
// operator group answers FALSE without a byte reaching the sink.
TEST_F(XlTest, TheFirstErrorIsKeptAndStopsEveryWriter)
{
    const std::string longName(65536, 'N');
    struct Cause {
        const char *what;
        std::function<BOOL()> cause;
        XLERROR reason;
    };
    const Cause causes[] = {
        {"unknown operator", [&] { return XL_WriteOperator(pe, 11); }, XLERR_OPERATOR},
        {"operator index beyond the table", [&] { return XL_WriteOperator(pe, XLOP_COUNT); }, XLERR_OPERATOR},
        {"negative operator index", [&] { return XL_WriteOperator(pe, -1); }, XLERR_OPERATOR},
        {"stream name longer than an array", [&] { return XL_ExecStream(pe, longName.c_str()); }, XLERR_LENGTH},
        {"write refused", [&] { vs.failAfter = 0; return XL_WriteOperator(pe, XLOP_PushGS); }, XLERR_WRITE},
    };
    for (const Cause &c : causes) {
        SCOPED_TRACE(c.what);
        XlSinkClearError(&vs.sink);
        vs.failAfter = -1;
        Take();
        EXPECT_FALSE(c.cause());
        EXPECT_EQ(XlSinkError(&vs.sink), c.reason);
        EXPECT_EQ(TakeHex(), "");
        XlSinkFail(&vs.sink, XLERR_ALLOC);            // a later error does not replace it
        EXPECT_EQ(XlSinkError(&vs.sink), c.reason);
        vs.failAfter = -1;
        size_t writes = vs.writes;
        pe->gs.dwPageClip = 0;
        for (const Writer &w : OneOfEachGroup()) {
            SCOPED_TRACE(w.what);
            EXPECT_FALSE(w.write(pe));
        }
        EXPECT_EQ(vs.writes, writes);
        EXPECT_EQ(TakeHex(), "");
    }
    // A name of 65,535 characters still fits.
    XlSinkClearError(&vs.sink);
    EXPECT_TRUE(XL_ExecStream(pe, longName.c_str() + 1));
    EXPECT_EQ(Take().size(), 65535u + 7u);
}

// WritePathObj: without its point buffer the path is not written and the
// sink says why; without memory for the clip-path copy a clip path is still
// written, its copy left empty.
TEST_F(XlTest, PathAllocationFailures)
{
    PATHOBJ *ppo = PdPathCreate();
    POINTFIX tri[3] = {{0, 0}, {1600, 0}, {0, 1600}};
    ASSERT_TRUE(PdPathAddRecord(ppo, PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, tri, 3));
    long before = TestAllocOutstanding();

    TestAllocFailAt(1);   // the point buffer
    EXPECT_FALSE(WritePathObj(pe, ppo, FALSE));
    EXPECT_EQ(XlSinkError(&vs.sink), XLERR_ALLOC);
    EXPECT_EQ(TakeHex(), "");
    EXPECT_EQ(TestAllocOutstanding(), before);

    XlSinkClearError(&vs.sink);
    pe->gs.dwPageClip = 0;
    TestAllocFailAt(2);   // the list of the clip-path copy
    EXPECT_TRUE(WritePathObj(pe, ppo, TRUE));
    xlcheck::Result r = TakeChecked();
    ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
    EXPECT_EQ(r.ops.back().name, "SetClipReplace");
    EXPECT_EQ(pe->cClipRecs, 0u);
    EXPECT_EQ(TestAllocOutstanding(), before);

    TestAllocFailAt(3);   // the copy of the record's points
    EXPECT_TRUE(WritePathObj(pe, ppo, TRUE));
    EXPECT_NE(TakeHex(), "");
    EXPECT_EQ(pe->cClipRecs, 0u);
    EXPECT_EQ(TestAllocOutstanding(), before);
    TestAllocFailAt(0);
    PdPathFree(ppo);
}
