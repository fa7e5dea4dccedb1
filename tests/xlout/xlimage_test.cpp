// Image and raster-pattern operators: the bytes of each writer, and a
// pattern read back by the checker.
#include "xltest.h"

namespace {

// Checks the image and raster-pattern writers from two sides: against the exact bytes they send,
// and by having the checker read a pattern back. The table test pairs a call with the hex of its
// output and runs the pairs on one shared encoder, so the encoder's state has to be reset between
// them. The length test looks at the header in front of the embedded data. The last test follows a
// pattern from its definition through its selection to the operator that paints with it.
struct Case {
    const char *what;
    std::function<void(XLENC *)> write;
    const char *hex;
};

}  // namespace

TEST_F(XlTest, ImageAndPatternWritersBytes)
{
    const BYTE four[4] = {1, 2, 3, 4};
    const Case cases[] = {
        {"BeginImage of a 24-bit image: 8 bits a component, direct",
         [](XLENC *pe) { XL_BeginImage(pe, 3, 2, BMF_24BPP, eDirectPixel, 10, 20, 16, 24); },
         "C0 00 F8 64 C0 02 F8 62 C1 03 00 F8 6C C1 02 00 F8 6B D1 06 00 04 00 F8 67 B0"},
        {"BeginImage of a 4-bit indexed image",
         [](XLENC *pe) { XL_BeginImage(pe, 9, 1, BMF_4BPP, eIndexedPixel, 0, 0, 18, 2); },
         "C0 01 F8 64 C0 01 F8 62 C1 09 00 F8 6C C1 01 00 F8 6B D1 12 00 02 00 F8 67 B0"},
        {"ReadImage",
         [&](XLENC *pe) { XL_ReadImage(pe, four, 5, 2, 4, eRLECompression); },
         "C1 05 00 F8 6D C1 02 00 F8 63 C0 01 F8 65 B1 FB 04 01 02 03 04"},
        {"BeginRastPattern records the pattern just defined",
         [](XLENC *pe) { XL_BeginRastPattern(pe, 7, 16, 16, 64, 64, BMF_1BPP, eIndexedPixel); },
         "C0 01 F8 64 C0 00 F8 62 C1 10 00 F8 6C C1 10 00 F8 6B D1 40 00 40 00 F8 67 C3 07 00 F8 69 C0 01 F8 68 B3"},
        {"ReadRastPattern writes 0xFE as delta row",
         [&](XLENC *pe) { XL_ReadRastPattern(pe, four, 0, 1, 4, 0xFE); },
         "C1 00 00 F8 6D C1 01 00 F8 63 C0 03 F8 65 B4 FB 04 01 02 03 04"},
        {"EndRastPatternSelect selects the cache's pattern",
         [](XLENC *pe) {
             // The select call takes no pattern id; it uses the one in the cache, so 7 comes out
             // as C3 07 00 after the end operator.
             pe->gs.sPatternId = 7;
             XL_EndRastPatternSelect(pe);
         },
         "B5 C3 07 00 F8 08 63"},
        {"BeginBrushRastPattern at the pattern's size",
         [](XLENC *pe) {
             // A negative id goes out as a signed 16-bit value, low byte first: -2 is FE FF.
             pe->gs.sPatternId = -2;
             XL_BeginBrushRastPattern(pe, 16, 16, BMF_8BPP, eDirectPixel);
         },
         "C0 00 F8 64 C0 02 F8 62 C1 10 00 F8 6C C1 10 00 F8 6B D1 10 00 10 00 F8 67 C3 FE FF F8 69 C0 01 F8 68 B3"},
        {"BeginBrushRastPattern magnified four times",
         [](XLENC *pe) {
             // With this flag set the destination grows from 16 (10 00) to 64 (40 00) while the
             // source size stays 16.
             pe->bColorPattern = TRUE;
             XL_BeginBrushRastPattern(pe, 16, 16, BMF_1BPP, eIndexedPixel);
         },
         "C0 01 F8 64 C0 00 F8 62 C1 10 00 F8 6C C1 10 00 F8 6B D1 40 00 40 00 F8 67 C3 01 00 F8 69 C0 01 F8 68 B3"},
        {"DefinePattern of an 8 x 8 hatch: rows padded to 4 bytes",
         [](XLENC *pe) {
             // One byte a row goes in and four come out, so 8 rows make 32 bytes of data (FB 20).
             const BYTE rows[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
             XL_DefinePattern(pe, 3, rows, 8, 8, 8);
         },
         "C0 01 F8 64 C0 00 F8 62 C1 08 00 F8 6C C1 08 00 F8 6B D1 08 00 08 00 F8 67 C3 03 00 F8 69 C0 01 F8 68 B3 "
         "C1 00 00 F8 6D C1 08 00 F8 63 C0 00 F8 65 B4 FB 20 "
         "00 00 00 00 00 00 00 00 FF 00 00 00 FF 00 00 00 FF 00 00 00 FF 00 00 00 FF 00 00 00 FF 00 00 00 B5"},
        {"DefinePattern magnified: drawn 32 x 32",
         [](XLENC *pe) {
             // The source is 8 x 2 but the destination 32 x 32, so the drawn height is not simply
             // the two rows times four.
             pe->bColorPattern = TRUE;
             const BYTE rows[2] = {0x55, 0xAA};
             XL_DefinePattern(pe, 9, rows, 2, 8, 2);
         },
         "C0 01 F8 64 C0 00 F8 62 C1 08 00 F8 6C C1 02 00 F8 6B D1 20 00 20 00 F8 67 C3 09 00 F8 69 C0 01 F8 68 B3 "
         "C1 00 00 F8 6D C1 02 00 F8 63 C0 00 F8 65 B4 FB 08 55 00 00 00 AA 00 00 00 B5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cases change sPatternId and bColorPattern on the shared encoder. If the flag stayed set
        // after a magnified case, the 8 x 8 hatch that follows would not get its expected 08 00 08
        // 00 size.
        XL_ResetGSCacheForPdev(&pe->gs);
        pe->bColorPattern = FALSE;
        c.write(pe);
        EXPECT_EQ(TakeHex(), c.hex);
    }
    XL_BeginRastPattern(pe, 7, 1, 1, 1, 1, BMF_8BPP, eDirectPixel);
    EXPECT_EQ(pe->gs.byBrushKind, XLSRC_PATDEF);
}

// Block lengths: one length byte up to 255 bytes, four from 256 on.
TEST_F(XlTest, ReadImageDataLengthForms)
{
    Bytes data(256, 0x11);
    XL_ReadImage(pe, data.data(), 0, 1, 255, eNoCompression);
    Bytes b = Take();
    // Stops the test here on short output, since the iterator arithmetic below needs 2 header
    // bytes and 255 data bytes before the end.
    ASSERT_GE(b.size(), 257u);
    EXPECT_EQ(HexOf(Bytes(b.end() - 257, b.end() - 255)), "FB FF");
    XL_ReadImage(pe, data.data(), 0, 1, 256, eNoCompression);
    b = Take();
    // The long header is five bytes, FA and a 32-bit length with its low byte first (00 01 00 00
    // is 256), so it starts 261 bytes from the end.
    EXPECT_EQ(HexOf(Bytes(b.end() - 261, b.end() - 256)), "FA 00 01 00 00");
}

// A defined pattern selected as the brush and painted is read back by the
// checker: its rows, its palette, and the brush of the painting operator.
TEST_F(XlTest, CheckerReadsADefinedPatternAsTheBrush)
{
    const BYTE pal[6] = {0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF};
    XL_SetColorSpace(pe, eRGB, pal, 6);
    const BYTE rows[8] = {0x7E, 0x3C, 0x99, 0xC3, 0xC3, 0x99, 0x3C, 0x7E};
    XL_DefinePattern(pe, 12, rows, 8, 8, 8);
    XL_SelectPattern(pe, 12);
    XLBOX16 box = {0, 0, 100, 50};
    XL_Rectangle(pe, &box);
    // Comes after the rectangle, so the painted brush is still pattern 12 and the stream holds
    // exactly one error.
    XL_SelectPattern(pe, 13);   // never defined
    xlcheck::Result r = TakeChecked();
    ASSERT_EQ(r.errors.size(), 1u) << Joined(r.errors);
    EXPECT_NE(r.errors[0].find("pattern 13 is not defined"), std::string::npos);
    ASSERT_EQ(r.rasters.size(), 1u);
    const xlcheck::Raster &ra = r.rasters[0];
    EXPECT_TRUE(ra.pattern);
    EXPECT_EQ(ra.patternId, 12);
    EXPECT_TRUE(ra.indexed);
    EXPECT_EQ(ra.palette, Bytes(pal, pal + 6));
    ASSERT_EQ(ra.rows.size(), 8u);
    // Each row comes back as the single byte that 8 one-bit pixels need, without the padding added
    // for the output.
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(ra.rows[y], Bytes{rows[y]});
    ASSERT_EQ(r.paints.size(), 1u);
    EXPECT_EQ(r.paints[0].name, "Rectangle");
    EXPECT_EQ(r.paints[0].brush.kind, xlcheck::Source::Pattern);
    EXPECT_EQ(r.paints[0].brush.raster, 0);
    EXPECT_EQ(r.paints[0].box, (std::vector<int64_t>{0, 0, 100, 50}));
}
