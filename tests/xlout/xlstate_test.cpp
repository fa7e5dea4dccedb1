// Drawing-state writers and the visibility tests of the blank-page skip.
#include "xltest.h"

#include <functional>

// The rows run in order on one encoder with no reset between them, so state set by one row carries
// into the next: "grey brush" turns bGreyOutput on, and "grey pen" relies on it to be written as a
// single byte. A row with an empty string expects no output at all, as for a null dash array whose
// count is not the solid mark 0xFFFF.
TEST_F(XlTest, DrawingStateWriters)
{
    const BYTE rgb[3] = {0x10, 0x20, 0x30};
    const BYTE grey = 0x80;
    const BYTE pal[6] = {0xFF, 0xFF, 0xFF, 0, 0, 0};
    // The expected text is the whole output, low byte first: pen width 300 is 0x012C and appears
    // as 2C 01, pattern -2 as FE FF.
    struct Row { const char *what; std::function<void()> write; const char *hex; };
    const Row rows[] = {
        {"colour space", [&] { XL_SetColorSpace(pe, 2, nullptr, 0); }, "C0 02 F8 03 6A"},
        {"palette", [&] { XL_SetColorSpace(pe, 2, pal, 6); },
         "C0 02 F8 03 C0 02 F8 02 C8 C1 06 00 FF FF FF 00 00 00 F8 06 6A"},
        {"RGB pen", [&] { XL_SetPenSource(pe, rgb, FALSE); }, "C8 C1 03 00 10 20 30 F8 0B 79"},
        {"null pen", [&] { XL_SetPenSource(pe, rgb, TRUE); }, "C0 00 F8 05 79"},
        {"RGB brush", [&] { XL_SetBrushSource(pe, rgb, 3, FALSE); }, "C8 C1 03 00 10 20 30 F8 0B 63"},
        {"null brush", [&] { XL_SetBrushSource(pe, nullptr, 0, TRUE); }, "C0 00 F8 04 63"},
        {"grey brush", [&] { pe->bGreyOutput = TRUE; XL_SetBrushSource(pe, &grey, 0, FALSE); },
         "C0 80 F8 09 63"},
        {"grey pen", [&] { XL_SetPenSource(pe, &grey, FALSE); }, "C0 80 F8 09 79"},
        {"pattern", [&] { XL_SelectPattern(pe, -2); }, "C3 FE FF F8 08 63"},
        {"dash", [&] { const WORD d[2] = {60, 30}; XL_SetLineDash(pe, d, 2); },
         "C9 C1 02 00 3C 00 1E 00 F8 4A C1 00 00 F8 43 70"},
        {"null dash array", [&] { XL_SetLineDash(pe, nullptr, 2); }, ""},
        {"solid", [&] { XL_SetLineDash(pe, nullptr, 0xFFFF); }, "C0 00 F8 4E 70"},
        {"pen width", [&] { XL_SetPenWidth(pe, 300); }, "C1 2C 01 F8 4B 7A"},
        {"fill mode", [&] { XL_SetFillMode(pe, 1); }, "C0 01 F8 46 6E"},
        {"plain ROP", [&] { XL_WriteSetROP(pe, 0xF0); }, "C0 F0 F8 2C 7B"},
    };
    for (const Row &r : rows) {
        // TakeHex empties the sink, so a row is compared with its own bytes alone.
        SCOPED_TRACE(r.what);
        r.write();
        EXPECT_EQ(TakeHex(), r.hex);
    }
}

// Built-in dash lengths are expected in proportion to dwResX, with 600 dpi as 100 percent and
// fractions cut off. Style 2 at 300 dpi gives 15 * 50 / 100 = 7 and 30 * 50 / 100 = 15, hence 07
// 00 0F 00.
TEST_F(XlTest, DashStylesScaleWithTheResolution)
{
    struct Row { DWORD dpi; int style; const char *array; };
    const Row rows[] = {
        {1200, 3, "C9 C1 04 00 1E 00 3C 00 78 00 3C 00"},   // 30, 60, 120, 60
        {600, 1, "C9 C1 02 00 3C 00 1E 00"},
        {300, 2, "C9 C1 02 00 07 00 0F 00"},                // 15 * 50 / 100 = 7
        {600, 4, "C9 C1 06 00 3C 00 1E 00 0F 00 1E 00 0F 00 1E 00"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.style);
        XL_ResetGSCacheForPage(&pe->gs, FALSE);
        pe->dwResX = r.dpi;
        XL_SetLineDashStyle(pe, r.style, nullptr, 0);
        EXPECT_EQ(TakeHex(), std::string(r.array) + " F8 4A C1 00 00 F8 43 70");
    }
    // A style number outside the built-in ones falls back to a solid line, the same bytes as count
    // 0xFFFF gives in DrawingStateWriters.
    XL_SetLineDashStyle(pe, 9, nullptr, 0);
    EXPECT_EQ(TakeHex(), "C0 00 F8 4E 70");
    const WORD custom[1] = {5};
    // A caller's own array wins over the style number: style 1 alone would write 60 and 30, but
    // here the single length 5 goes out.
    XL_SetLineDashStyle(pe, 1, custom, 1);
    EXPECT_EQ(TakeHex(), "C9 C1 01 00 05 00 F8 4A C1 00 00 F8 43 70");
}

// The white marks are recomputed by each setter. The checks that expect 0 after a 1 show that a
// stale mark is cleared, not just left unset.
TEST_F(XlTest, WhiteMarksAndPaletteWhite)
{
    const BYTE white = 255, nearWhite = 254;
    const BYTE palWhite[2] = {0xFF, 0xFF}, palMixed[6] = {0xFF, 0xFF, 0xFF, 0, 0, 0};
    // Grey output has to be on before the setters run: they then take one byte of colour, whereas
    // an RGB pen takes three and would read past these single-byte variables.
    pe->bGreyOutput = TRUE;
    XL_SetBrushSource(pe, &white, 0, FALSE);
    EXPECT_EQ(pe->gs.byBrushWhite, 1);
    // The mark for a solid colour needs exactly 255; 254 clears it, although the pixel tests below
    // still count 254 as white.
    XL_SetBrushSource(pe, &nearWhite, 0, FALSE);
    EXPECT_EQ(pe->gs.byBrushWhite, 0);
    XL_SetPenSource(pe, &white, FALSE);
    EXPECT_EQ(pe->gs.byPenWhite, 1);
    XL_SetColorSpace(pe, 1, palWhite, 2);
    EXPECT_EQ(pe->gs.byPaletteWhite, 1);
    // One black entry among white ones is enough to clear the palette mark.
    XL_SetColorSpace(pe, 2, palMixed, 6);
    EXPECT_EQ(pe->gs.byPaletteWhite, 0);
    XL_SetColorSpace(pe, 2, nullptr, 0);
    EXPECT_EQ(pe->gs.byPaletteWhite, 0);
    Take();
}

// A drawing counts as visible when the brush or the pen would leave a mark, so a black pen rescues
// a white brush or a blank pattern. Unset, null and white sources leave none, and a watermark draw
// is not counted even with both sources black.
TEST_F(XlTest, VisibleDrawing)
{
    const BYTE white = 255, black = 0;
    enum { Unset, Null, White, Black, Pattern };
    struct Row { int brush, pen; bool watermark, patternWhite; BOOL visible; };
    const Row rows[] = {
        {Unset, Unset, false, false, FALSE}, {Black, Unset, false, false, TRUE},
        {Unset, Black, false, false, TRUE},  {Unset, White, false, false, FALSE},
        {Null, Unset, false, false, FALSE},  {White, Unset, false, false, FALSE},
        {Null, White, false, false, FALSE},  {Null, Black, false, false, TRUE},
        {White, Black, false, false, TRUE},  {Black, Null, false, false, TRUE},
        {Black, Black, true, false, FALSE},  {Pattern, Null, false, true, FALSE},
        {Pattern, Null, false, false, TRUE}, {Pattern, Black, false, true, TRUE},
    };
    pe->bGreyOutput = TRUE;
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row &r = rows[i];
        SCOPED_TRACE(i);
        // The reset must also forget the blank patterns: row 11 lists pattern 9 as blank and
        // expects FALSE, while row 12 selects the same pattern unlisted and expects TRUE.
        XL_ResetGSCacheForPage(&pe->gs, FALSE);
        // A cleared white mark and a leftover pattern id must not make an unset brush visible by
        // themselves; row 0 sets neither source and expects FALSE.
        pe->gs.byBrushWhite = 0;
        pe->gs.sPatternId = 9;
        pe->bWatermarkDraw = r.watermark;
        switch (r.brush) {
        case Null: XL_SetBrushSource(pe, nullptr, 0, TRUE); break;
        case White: XL_SetBrushSource(pe, &white, 0, FALSE); break;
        case Black: XL_SetBrushSource(pe, &black, 0, FALSE); break;
        case Pattern: XL_SelectPattern(pe, 9); break;
        }
        switch (r.pen) {
        case Null: XL_SetPenSource(pe, nullptr, TRUE); break;
        case White: XL_SetPenSource(pe, &white, FALSE); break;
        case Black: XL_SetPenSource(pe, &black, FALSE); break;
        }
        // The pattern is listed after it has been selected, so the blank list has to be consulted
        // when visibility is asked for, not when the brush is set.
        if (r.patternWhite) {
            ASSERT_TRUE(UpdateBlankPatternList(pe, 9, TRUE));
        }
        EXPECT_EQ(IsVisibleDrawing(pe), r.visible);
    }
    Take();
}

// Each channel is white from 254 up, so FE passes and FD does not. A 16-bit pixel is read low byte
// first and only 0x7FFF is shown as white: FE 7F is 0x7FFE and counts as a mark. A depth of 48
// reports no marks whatever the data, here even a zero byte.
TEST(XlWhite, NonWhitePixels)
{
    struct Row { const char *what; Bytes px; DWORD bpp; BOOL nonWhite; };
    const Row rows[] = {
        {"grey 255 254", {0xFF, 0xFE}, 8, FALSE},
        {"grey 253", {0xFF, 0xFD}, 8, TRUE},
        {"16-bit white", {0xFF, 0x7F}, 16, FALSE},
        {"16-bit other", {0xFE, 0x7F}, 16, TRUE},
        // Every mix of 254 and 255 is white, in every byte order.
        {"FF FF FF", {0xFF, 0xFF, 0xFF}, 24, FALSE},
        {"FE FE FE", {0xFE, 0xFE, 0xFE}, 24, FALSE},
        {"FF FE FF", {0xFF, 0xFE, 0xFF}, 24, FALSE},
        {"FE FF FF", {0xFE, 0xFF, 0xFF}, 24, FALSE},
        {"FF FE FE", {0xFF, 0xFE, 0xFE}, 24, FALSE},
        {"FD FF FF", {0xFD, 0xFF, 0xFF}, 24, TRUE},
        {"32-bit, fourth byte ignored", {0xFF, 0xFF, 0xFF, 0x00}, 32, FALSE},
        {"32-bit grey", {0x80, 0x80, 0x80, 0xFF}, 32, TRUE},
        {"4 bits: one byte a pixel", {0xFF, 0xFE}, 4, FALSE},
        {"48 bits", {0x00}, 48, FALSE},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // The last argument is a length in bits, not bytes or pixels.
        EXPECT_EQ(HasNonWhitePixels(r.px.data(), r.bpp, (DWORD)r.px.size() * 8), r.nonWhite);
    }
    const BYTE twoGrey[2] = {0xFF, 0x00};
    EXPECT_FALSE(HasNonWhitePixels(twoGrey, 8, 8));   // only the first byte counts
}

// The last argument limits the scan in bits, and pixels are taken from the high end of a byte. In
// bits1 only the sixteenth pixel uses the black entry, so 16 bits find it and 15 do not; in nib
// the third pixel lies in bits 8 to 11, so 16 bits find it and 8 do not.
TEST_F(XlTest, VisibleIndexedPixels)
{
    const BYTE palRGB[6] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00};   // 0 white, 1 black
    // The second entry mixes 254 and 255, which still counts as white.
    const BYTE palAllWhite[6] = {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFE};
    const BYTE palNone[3] = {0x00, 0x10, 0x20};
    const BYTE bits1[2] = {0x00, 0x01};   // 16 one-bit pixels, the last uses entry 1
    const BYTE nib[2] = {0x00, 0x10};     // 4 four-bit pixels, the third uses entry 1
    const BYTE bytes[3] = {0, 0, 1};
    EXPECT_TRUE(HasVisibleIndexedPixels(pe, bits1, 2, 2, palRGB, 6, 1, 16));
    EXPECT_FALSE(HasVisibleIndexedPixels(pe, bits1, 2, 2, palRGB, 6, 1, 15));
    EXPECT_TRUE(HasVisibleIndexedPixels(pe, nib, 2, 2, palRGB, 6, 2, 16));
    EXPECT_FALSE(HasVisibleIndexedPixels(pe, nib, 2, 2, palRGB, 6, 2, 8));
    EXPECT_TRUE(HasVisibleIndexedPixels(pe, bytes, 3, 2, palRGB, 6, 3, 24));
    EXPECT_FALSE(HasVisibleIndexedPixels(pe, bytes, 3, 2, palRGB, 6, 3, 16));
    EXPECT_FALSE(HasVisibleIndexedPixels(pe, bytes, 3, 2, palAllWhite, 6, 3, 24));
    // With a palette of one colour the answer comes from that colour, so no pixel data is needed.
    EXPECT_TRUE(HasVisibleIndexedPixels(pe, nullptr, 0, 1, palNone, 3, 3, 0));
    // This content flag overrides the pixel scan: the same call returned FALSE two checks earlier.
    pe->dwContentFlags = XLPC_IMAGE;
    EXPECT_TRUE(HasVisibleIndexedPixels(pe, bytes, 3, 2, palAllWhite, 6, 3, 24));
}

// The list holds each id once and keeps its order: adding 3, 5, 7, 5 leaves three entries, and
// removing 5 closes the gap to 3, 7. Removing an id that is not listed succeeds and changes
// nothing, but id 0 is refused.
TEST_F(XlTest, BlankPatternList)
{
    // A reference, so the checks below see the list as each call leaves it.
    const XLGSCACHE &gs = pe->gs;
    EXPECT_FALSE(UpdateBlankPatternList(pe, 0, TRUE));
    EXPECT_TRUE(UpdateBlankPatternList(pe, 3, FALSE));   // empty list
    for (WORD id : {3, 5, 7, 5})
        EXPECT_TRUE(UpdateBlankPatternList(pe, id, TRUE));
    ASSERT_EQ(gs.cWhitePatterns, 3);
    EXPECT_TRUE(UpdateBlankPatternList(pe, 5, FALSE));
    ASSERT_EQ(gs.cWhitePatterns, 2);
    EXPECT_EQ(gs.pWhitePatterns[0], 3);
    EXPECT_EQ(gs.pWhitePatterns[1], 7);
    EXPECT_TRUE(UpdateBlankPatternList(pe, 9, FALSE));
    EXPECT_EQ(gs.cWhitePatterns, 2);
}

// Every binary raster operation: the ternary code's operation byte (bits
// 16-23, what the callers use) is the binary operation's truth table over
// pen and destination applied to the pattern and destination bit columns
// (0xF0, 0xAA), independent of the source; the whole 32-bit codes are the
// system's ternary codes of those operations.
TEST(XlRop, EveryBinaryOperationToTernary)
{
    struct Row { DWORD rop2; DWORD rop3; };
    const Row rows[] = {
        {1, 0x00000042}, {2, 0x000500A9}, {3, 0x000A0329}, {4, 0x000F0001},
        {5, 0x00500325}, {6, 0x00550009}, {7, 0x005A0049}, {8, 0x005F00E9},
        {9, 0x00A000C9}, {10, 0x00A50065}, {11, 0x00AA0029}, {12, 0x00AF0229},
        {13, 0x00F00021}, {14, 0x00F50225}, {15, 0x00FA0089}, {16, 0x00FF0062},
    };
    const BYTE P = 0xF0, D = 0xAA;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.rop2);
        // Bit k of (rop2 - 1) is the result for pen bit k / 2 and destination bit k % 2.
        DWORD table = r.rop2 - 1;
        BYTE expected = 0;
        for (int bit = 0; bit < 8; ++bit) {
            int p = (P >> bit) & 1, d = (D >> bit) & 1;
            // For operation 9 the table is 8, binary 1000, so only pen 1 with destination 1 (index
            // 3) gives 1. That holds for bits 7 and 5, making 0xA0, the operation byte of
            // 0x00A000C9.
            expected |= (BYTE)(((table >> (2 * p + d)) & 1) << bit);
        }
        DWORD got = ConvRop2ToRop3(r.rop2);
        EXPECT_EQ((got >> 16) & 0xFF, expected);
        EXPECT_EQ(got, r.rop3);
    }
    // Codes outside 1 to 16 give all ones, which no row of the table uses.
    for (DWORD outside : {0u, 17u, 0xFFFFFFFFu})
        EXPECT_EQ(ConvRop2ToRop3(outside), 0xFFFFFFFFu) << outside;
}
