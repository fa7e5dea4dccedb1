// A small job written through the encoder and read by the checker; the
// checker's own grammar checks; raster rows through the checker's decoders.
#include "xltest.h"
#include "pdplat/testapi_ddi.h"

#include <cstring>
#include <random>

namespace {

// Runs jobs and images from the encoder through the checker, then gives the checker hand-built
// broken streams and looks for the matching report. A whole job is framed by OpenJob and CloseJob,
// which wrap the pages in exit sequences, PJL text, a session and a data source, and is read by
// CheckJob. The raster tests leave that framing out and read bare page operators through
// TakeChecked. Tests declared with TEST use no encoder: their streams are byte lists or strings
// written out by hand.
const char kUEL[] = "\x1B%-12345X";

// The length comes from strlen, so the text goes out without its terminator and must not contain a
// zero byte.
void Raw(XLPDEV *pdev, const char *s) { WriteOutputData(pdev, s, (DWORD)strlen(s)); }

// Session framing as the rendering control writes it.
void OpenJob(XLPDEV *pdev)
{
    // The exit sequence has to come first, so that the PJL lines after it are read as PJL.
    Raw(pdev, kUEL);
    Raw(pdev, "@PJL JOB NAME=\"test\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n");
    // The closing parenthesis declares binary data with the low byte first; 2 and 1 are the class
    // and revision the job test expects back. The newline ends the header, and operators follow it
    // directly.
    Raw(pdev, ") PCL XL;2;1;test job\n");
    XL_BeginSession(pdev);
    XLSEQ q;
    // Within a sequence each value precedes the attribute that names it, and the operator comes
    // after all its attributes.
    XlSeqInit(&q, pdev);
    XlSeqUByte(&q, 0);
    XlSeqAttr(&q, XLA_SourceType);
    // DataOrg 1 means low byte first; the checker reports a 0 here as big-endian data.
    XlSeqUByte(&q, 1);
    XlSeqAttr(&q, XLA_DataOrg);
    XlSeqOp(&q, XLOP_OpenDataSource);
    XlSeqFlush(&q);
}

void CloseJob(XLPDEV *pdev)
{
    // Closing runs in the reverse order of opening: a session ended while its data source is open
    // is an error to the checker.
    XL_WriteOperator(pdev, XLOP_CloseDataSource);
    XL_WriteOperator(pdev, XLOP_EndSession);
    // Leaves PCL XL before the EOJ line, which would otherwise be read as part of the stream.
    Raw(pdev, kUEL);
    Raw(pdev, "@PJL EOJ\r\n");
    Raw(pdev, kUEL);
}

}  // namespace

TEST_F(XlTest, TwoPageJobReadsWithoutAnError)
{
    const BYTE red[3] = {255, 0, 0}, black[3] = {0, 0, 0};
    OpenJob(pdev);
    for (int page = 0; page < 2; ++page) {
        XL_BeginCurrentPage(pdev);
        XL_SetColorSpace(pdev, XLCS_RGB, nullptr, 0);
        XL_SetROP(pdev, 0xCC);
        XL_SetPenWidth(pdev, 4);
        XL_SetPenSource(pdev, black, FALSE);
        XL_SetBrushSource(pdev, red, 0, FALSE);

        // A clipped rectangle and a clipped, filled path.
        CLIPOBJ *rc = PdClipCreate(11 + page, DC_RECT, nullptr, 0);
        // The clip is created without a rectangle list, so its rectangle is given through the
        // bounds.
        rc->rclBounds = RECTL{100, 100, 4000, 6000};
        ApplyClipObj(pdev, rc);
        XLBOX16 box = {200, 200, 1200, 900};
        XL_WriteOperator(pdev, XLOP_NewPath);
        XL_RectanglePath(pdev, &box);
        XL_PaintPath(pdev);
        XL_Rectangle(pdev, &box);

        // The two rectangles meet at y = 2000 and differ in width, forming an L that no single
        // rectangle could describe.
        RECTL region[2] = {{50, 50, 3000, 2000}, {50, 2000, 1500, 5000}};
        CLIPOBJ *cc = PdClipCreate(21, DC_COMPLEX, region, 2);
        ApplyClipObj(pdev, cc);
        PATHOBJ *ppo = PdPathCreate();
        // Path points are fixed-point values with four fraction bits, hence the factor 16: 1000 *
        // 16 stands for the coordinate 1000. Together with the starting point these four make a
        // five-pointed star whose edges cross.
        POINTFIX star[4] = {{1000 * 16, 300 * 16}, {1300 * 16, 1200 * 16}, {500 * 16, 700 * 16}, {1500 * 16, 700 * 16}};
        PdPathMoveTo(ppo, 700 * 16, 1200 * 16);
        PdPathPolyLineTo(ppo, star, 4);
        PdPathEndFigure(ppo, TRUE);
        POINTFIX curve[3] = {{2000 * 16, 2000 * 16}, {2400 * 16, 1600 * 16}, {2800 * 16, 2100 * 16}};
        PdPathMoveTo(ppo, 1800 * 16, 2100 * 16);
        PdPathPolyBezierTo(ppo, curve, 3);
        // The star is ended with TRUE and this curve with FALSE, so one path carries both a closed
        // and an open figure.
        PdPathEndFigure(ppo, FALSE);
        XL_WriteOperator(pdev, XLOP_NewPath);
        WritePathObj(pdev, ppo, FALSE);
        XL_PaintPath(pdev);
        // The null clip object ends the clipping while both clip objects still exist; they are
        // freed only after this last use.
        ApplyClipObj(pdev, nullptr);
        PdPathFree(ppo);
        PdClipFree(cc);
        PdClipFree(rc);

        XL_EndPage(pdev, 1);
        // The printer's graphics state does not outlast the page, so the encoder's record of it is
        // reset too before the next page sets the same colours and pen again.
        XL_GraphicsStateReset(pdev);
    }
    CloseJob(pdev);
    Bytes job = Take();
    // CheckJob reads the complete output, PJL and exit sequences included, where TakeChecked in
    // the later tests takes operators alone.
    xlcheck::Result r = xlcheck::CheckJob(job.data(), job.size());
    EXPECT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
    EXPECT_EQ(r.pages, 2);
    EXPECT_EQ(r.protocolClass, 2);
    EXPECT_EQ(r.protocolRevision, 1);
    EXPECT_EQ(r.pjl.size(), 2u);
    EXPECT_NE(r.listing.find("BeginSession UnitsPerMeasure=(600,600) Measure=0 ErrorReport=2"), std::string::npos)
        << r.listing;
}

TEST(XlChecker, ReportsMalformedStreams)
{
    struct Row { const char *why; Bytes stream; const char *error; };
    // The length rows promise more than they hold: the array announces 5 elements (C1 05 00) with
    // one byte left, and the data block announces 9 bytes (FB 09) with one left. The point-data
    // row gives 3 bytes for two points.
    const Row rows[] = {
        {"value without attribute", {0xC0, 0x01, 0x85}, "a value without an attribute"},
        {"attribute without value", {0xF8, 0x4B}, "attribute without a value"},
        {"unknown operator", {0x45}, "unknown byte"},
        {"unknown attribute", {0xC0, 0x01, 0xF8, 0x01, 0x85}, "unknown attribute id"},
        {"wrong data type", {0xC1, 0x01, 0x00, 0xF8, 0x46, 0x6E}, "wrong data type"},
        {"array length not a number", {0xC8, 0xC3, 0x01, 0x00}, "array length"},
        {"array past the end", {0xC8, 0xC1, 0x05, 0x00, 0x01}, "past the end"},
        {"data past the end", {0xC1, 0x02, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50, 0x9D, 0xFB, 0x09, 0x00},
         "runs past the end"},
        {"point data of the wrong size", {0xC1, 0x02, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50, 0x9D, 0xFB, 0x03, 1, 2, 3},
         "point data of 3 bytes"},
        {"data on an operator without data", {0x85, 0xFB, 0x01, 0x00}, "does not take embedded data"},
        {"EndPage outside a page", {0x44}, "EndPage"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        // The row's text also chooses how it is read, so rewording it changes the test. EndPage
        // needs a reading that does not start inside a page; the other rows are fragments of page
        // content.
        bool inPage = std::string(r.why) != "EndPage outside a page";
        xlcheck::Result res = inPage ? xlcheck::CheckStream(r.stream.data(), r.stream.size(), false)
                                     : xlcheck::CheckStream(r.stream.data(), r.stream.size(), true);
        ASSERT_FALSE(res.errors.empty());
        // The text is looked for among all the errors joined together, so a row may cause further
        // reports without failing.
        EXPECT_NE(Joined(res.errors).find(r.error), std::string::npos) << Joined(res.errors);
    }
}

TEST(XlChecker, ReportsUnbalancedJobs)
{
    struct Row { const char *why; std::string job; const char *error; };
    std::string head = std::string(kUEL) + "@PJL ENTER LANGUAGE=PCLXL\n) PCL XL;2;0;x\n";
    // The lengths are given explicitly because these strings contain zero bytes, at which a plain
    // literal would be cut off.
    std::string session("\xD1\x58\x02\x58\x02\xF8\x89\xC0\x00\xF8\x86\x41", 12);
    std::string open = std::string("\xC0\x00\xF8\x88\xC0\x01\xF8\x82\x48", 9);
    std::string page = std::string("\xC0\x00\xF8\x28\x43", 5);
    // Rows are put together from the valid pieces above with one piece left out, cut short or
    // altered. The big-endian row, for example, repeats the data source with DataOrg 0 in place of
    // 1.
    const Row rows[] = {
        {"no header", "@PJL X\n\x41", "text before the stream header"},
        {"class 4", std::string(kUEL) + ") PCL XL;4;0;x\n", "is not 2.0, 2.1 or 3.0"},
        {"page without session", head + page, "BeginPage outside a session"},
        {"page never ended", head + session + open + page, "stream ends inside a page"},
        {"session with the source open", head + session + open + "\x42", "data source open"},
        {"big-endian data", head + session + std::string("\xC0\x00\xF8\x88\xC0\x00\xF8\x82\x48", 9),
         "big-endian"},
        {"text after the stream", head + session + "\x42" + kUEL + "garbage\n", "text after the stream"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        xlcheck::Result res = xlcheck::CheckJob((const uint8_t *)r.job.data(), r.job.size());
        EXPECT_NE(Joined(res.errors).find(r.error), std::string::npos) << Joined(res.errors);
    }
}

// Image and raster-pattern rows compressed by the encoder, framed as the
// image and pattern writers frame them, decoded by the checker.
TEST_F(XlTest, RasterRowsDecodeInTheChecker)
{
    // The fixed seed gives the same rows on every run, so a failure can be repeated.
    std::mt19937 rng(3);
    const int W = 37, H = 12;   // 8-bit grey, 37 bytes a row, 40 padded
    std::vector<Bytes> rows(H, Bytes(W));
    // Rows 0, 3, 6 and 9 are random, which suits neither compression. The others copy the row
    // above with the lowest bit flipped in columns 0, 7, 14 and so on, giving delta rows a few
    // scattered changes.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            rows[y][x] = (y % 3 == 0) ? (uint8_t)rng() : (y ? rows[y - 1][x] ^ (x % 7 == 0) : 0);
    // Gives the delta coder a row without any difference from the one before it.
    rows[5] = rows[4];   // an unchanged row

    // Mode 1 is run-length coding and mode 3 delta rows; the number also goes out unchanged as the
    // compression value of each block.
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        XL_SetColorSpace(pdev, XLCS_GRAY, nullptr, 0);
        XLSEQ q;
        XlSeqInit(&q, pdev);
        XlSeqUByte(&q, 0); XlSeqAttr(&q, 0x64);      // ColorMapping direct
        XlSeqUByte(&q, 2); XlSeqAttr(&q, 0x62);      // ColorDepth 8 bits
        XlSeqUInt16(&q, W); XlSeqAttr(&q, 0x6C);
        XlSeqUInt16(&q, H); XlSeqAttr(&q, 0x6B);
        XlSeqUInt16XY(&q, W, H); XlSeqAttr(&q, 0x67);
        XlSeqOp(&q, XLOP_BeginImage);
        XlSeqFlush(&q);
        // Two blocks of six rows.
        for (int block = 0; block < 2; ++block) {
            Bytes data;
            for (int y = block * 6; y < block * 6 + 6; ++y) {
                // Compressed rows can be longer than their source, so there is room for 37 * 2 +
                // 16 = 90 bytes.
                Bytes out(W * 2 + 16);
                if (mode == 1) {
                    Bytes padded = rows[y];
                    // Run-length data covers the padded row, so 37 bytes become 40 before
                    // compression; delta rows are coded at their bare width.
                    padded.resize(40, 0);
                    out.resize(CompressRunLength(out.data(), padded.data(), 40));
                    data.insert(data.end(), out.begin(), out.end());
                } else {
                    // Only row 0 has no predecessor. Row 6 opens the second block but is still
                    // coded against row 5, so the checker must carry the previous row across
                    // blocks.
                    DWORD n = y == 0 ? CompressFirstDeltaRow(rows[y].data(), out.data(), W)
                                     : CompressDeltaRow(rows[y].data(), rows[y - 1].data(), out.data(), W);
                    // Every delta row is preceded by its own compressed length in two bytes, low
                    // byte first.
                    data.push_back((uint8_t)n);
                    data.push_back((uint8_t)(n >> 8));
                    data.insert(data.end(), out.begin(), out.begin() + n);
                }
            }
            XlSeqInit(&q, pdev);
            XlSeqUInt16(&q, (WORD)(block * 6)); XlSeqAttr(&q, 0x6D);
            XlSeqUInt16(&q, 6); XlSeqAttr(&q, 0x63);
            XlSeqUByte(&q, (BYTE)mode); XlSeqAttr(&q, 0x65);
            XlSeqOp(&q, XLOP_ReadImage);
            // The operator has to be out before XL_WriteData writes to the same output, since
            // embedded data directly follows its operator.
            XlSeqFlush(&q);
            XL_WriteData(pdev, data.data(), (DWORD)data.size());
        }
        XL_WriteOperator(pdev, XLOP_EndImage);
        xlcheck::Result r = TakeChecked();
        ASSERT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
        ASSERT_EQ(r.rasters.size(), 1u);
        // The comparison is with the 37-byte rows, so the three padding bytes must be gone after
        // decoding.
        EXPECT_EQ(r.rasters[0].rows, rows);
        // The next mode is read as a separate stream, which needs its own colour space operator.
        XL_GraphicsStateReset(pdev);
    }
}

// The checker's reading of images: a JPEG block counts its rows without
// decoding them, and PopGS brings back the colour space PushGS saved, so that
// an image after it is read with the saved number of components.
TEST_F(XlTest, CheckerCountsJpegRowsAndRestoresTheColourSpace)
{
    // No number of components is written here; the checker has to take it from the colour space in
    // force.
    auto begin = [&](WORD w, WORD h) {
        XLSEQ q;
        XlSeqInit(&q, pdev);
        XlSeqUByte(&q, 0); XlSeqAttr(&q, 0x64);      // ColorMapping direct
        XlSeqUByte(&q, 2); XlSeqAttr(&q, 0x62);      // ColorDepth 8 bits
        XlSeqUInt16(&q, w); XlSeqAttr(&q, 0x6C);
        XlSeqUInt16(&q, h); XlSeqAttr(&q, 0x6B);
        XlSeqUInt16XY(&q, w, h); XlSeqAttr(&q, 0x67);
        XlSeqOp(&q, XLOP_BeginImage);
        XlSeqFlush(&q);
    };
    // The data is passed on exactly as given, so the caller supplies any row padding.
    auto read = [&](WORD start, WORD rows, BYTE mode, const Bytes &data) {
        XLSEQ q;
        XlSeqInit(&q, pdev);
        XlSeqUInt16(&q, start); XlSeqAttr(&q, 0x6D);
        XlSeqUInt16(&q, rows); XlSeqAttr(&q, 0x63);
        XlSeqUByte(&q, mode); XlSeqAttr(&q, 0x65);
        XlSeqOp(&q, XLOP_ReadImage);
        XlSeqFlush(&q);
        XL_WriteData(pdev, data.data(), (DWORD)data.size());
    };

    // Two JPEG blocks of 8 and 4 rows (the bytes are not looked at).
    XL_SetColorSpace(pdev, XLCS_RGB, nullptr, 0);
    begin(16, 12);
    // The blocks cover rows 0 to 7 and 8 to 11, which add up to the image's 12. The filler is not
    // JPEG data, so the count can only come from the block heights.
    read(0, 8, 2, Bytes(40, 0xAB));
    read(8, 4, 2, Bytes(30, 0xCD));
    XL_WriteOperator(pdev, XLOP_EndImage);
    xlcheck::Result r = TakeChecked();
    EXPECT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
    ASSERT_EQ(r.rasters.size(), 1u);
    EXPECT_EQ(r.rasters[0].rows.size(), 12u);

    // Grey saved, RGB set and dropped again: a grey row of 3 bytes.
    XL_GraphicsStateReset(pdev);
    XL_SetColorSpace(pdev, XLCS_GRAY, nullptr, 0);
    XL_WriteOperator(pdev, XLOP_PushGS);
    XL_SetColorSpace(pdev, XLCS_RGB, nullptr, 0);
    XL_WriteOperator(pdev, XLOP_PopGS);
    begin(3, 1);
    // Three grey pixels and one padding byte make a full row. Read as RGB, three pixels would need
    // 9 bytes before padding, so a colour space that was not restored would show up here.
    read(0, 1, 0, Bytes{1, 2, 3, 0});
    XL_WriteOperator(pdev, XLOP_EndImage);
    r = TakeChecked();
    EXPECT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
    ASSERT_EQ(r.rasters.size(), 1u);
    EXPECT_EQ(r.rasters[0].bitsPerPixel, 8);
    ASSERT_EQ(r.rasters[0].rows.size(), 1u);
    EXPECT_EQ(r.rasters[0].rows[0], (Bytes{1, 2, 3}));
}

// Values of the wrong data type or shape in image and data-source attributes
// are reported, never read past.
TEST(XlChecker, WrongValueShapesAreReportedNotReadPast)
{
    // A reader that took the width's four bytes for an integer would get a huge number instead of
    // 1.
    const Bytes real32Width = {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62,
                               0xC5, 0x00, 0x00, 0x80, 0x3F, 0xF8, 0x6C,        // SourceWidth real32 1.0
                               0xC1, 0x01, 0x00, 0xF8, 0x6B, 0xB0,
                               0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 0x01, 0x00, 0xF8, 0x63,
                               0xC0, 0x00, 0xF8, 0x65,
                               0xC3, 0xFF, 0xFF, 0xF8, 0x6E,                    // PadBytesMultiple -1
                               0xB1, 0xFB, 0x04, 1, 2, 3, 4, 0xB2};
    // The block asks for 5 rows although no width was ever given, so the size of a row cannot be
    // worked out.
    const Bytes noAttrs = {0xB0, 0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 0x05, 0x00, 0xF8, 0x63,
                           0xC0, 0x02, 0xF8, 0x65, 0xB1, 0xFB, 0x01, 0x00, 0xB2};
    // JPEG rows are counted without being decoded, so the single data byte does not limit them;
    // the claimed height has to be held against the image's 2 rows.
    const Bytes hugeJpegBlock = {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62,
                                 0xC1, 0x04, 0x00, 0xF8, 0x6C, 0xC1, 0x02, 0x00, 0xF8, 0x6B, 0xB0,
                                 0xC1, 0x00, 0x00, 0xF8, 0x6D,
                                 0xC2, 0x00, 0x00, 0x00, 0x40, 0xF8, 0x63,    // BlockHeight uint32 2^30
                                 0xC0, 0x02, 0xF8, 0x65, 0xB1, 0xFB, 0x01, 0x00, 0xB2};
    // The array has an element type but a length of zero, so there is no first element to take as
    // the number of points.
    const Bytes emptyPoints = {0xC8, 0xC1, 0x00, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50,
                               0x9D, 0xFB, 0x00};
    // The stream member is a reference, so the byte lists must outlive the table; they are locals
    // declared before it.
    struct Row { const char *why; const Bytes &stream; const char *error; };
    const Row rows[] = {
        {"real32 width", real32Width, "wrong data type"},
        {"image without attributes", noAttrs, "without SourceWidth"},
        {"block beyond the image", hugeJpegBlock, "more rows than the image has"},
        {"empty NumberOfPoints", emptyPoints, "wrong data type"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        xlcheck::Result res = xlcheck::CheckStream(r.stream.data(), r.stream.size(), false);
        EXPECT_NE(Joined(res.errors).find(r.error), std::string::npos) << Joined(res.errors);
    }
    // DataOrg is an array without elements here. The checker must not take it for the value 1, so
    // it gives the same report as for big-endian data.
    std::string job = std::string("\x1B%-12345X) PCL XL;2;0;x\n") +
                      std::string("\xD1\x58\x02\x58\x02\xF8\x89\xC0\x00\xF8\x86\x41", 12) +
                      std::string("\xC0\x00\xF8\x88\xC8\xC1\x00\x00\xF8\x82\x48", 11);   // DataOrg: empty array
    xlcheck::Result res = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    EXPECT_NE(Joined(res.errors).find("big-endian"), std::string::npos) << Joined(res.errors);
}
