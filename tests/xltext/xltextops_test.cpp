// The font and text operators as bytes: SetFont, the cached character
// attributes, Text with its spacing and blank-page mark, the font header
// data, TrueType and bitmap characters, RemoveFont.
#include "xltexttest.h"

using namespace xltext;

namespace {

using TextOps = XlTest;

// The name goes out as a 16-byte array, trailing blanks included and without the terminating zero.
// Integers are little-endian: size 100 is 64 00, and symbol set 629 (0x0275) is 75 02. wTen leaves
// no bytes in the output.
TEST_F(TextOps, SetFontSendsNameSizeAndSymbolSet)
{
    XLSETFONT sf = {};
    strcpy(sf.szName, "Arial           ");
    sf.wCharSize = 100;
    sf.wSymbolSet = 629;
    sf.wTen = 10;
    ASSERT_TRUE(XL_SetFont(pe, &sf));
    EXPECT_EQ(TakeHex(),
              "C8 C1 10 00 41 72 69 61 6C 20 20 20 20 20 20 20 20 20 20 20 F8 A8 "
              "C1 64 00 F8 A6 C1 75 02 F8 AA 6F");
}

// Each setter compares its value with the one cached in pe->gs and writes nothing when they are
// equal. The order of the calls matters, because every expectation rests on the cache left by the
// calls before it.
TEST_F(TextOps, CharacterAttributesAreSentOnlyWhenTheyChange)
{
    // After the page reset outside N-up: bold 0, shear 0, scale 0, angle 0.
    XL_ResetGSCacheForPage(&pe->gs, FALSE);
    EXPECT_TRUE(XL_SetCharBoldValue(pe, 0.0f));
    EXPECT_EQ(TakeHex(), "");
    // A scale of 1 has to be sent, since the reset left 0 in the cache.
    EXPECT_TRUE(XL_SetCharScale(pe, 1.0f, 1.0f));
    EXPECT_EQ(TakeHex(), "D5 00 00 80 3F 00 00 80 3F F8 A4 65");
    EXPECT_EQ(pe->gs.sCharAngle, -1);             // a scale makes the angle unknown
    // Angle 0 would match the cache after the reset; it is written here because the scale put -1
    // there.
    EXPECT_TRUE(XL_SetCharAngle(pe, 0));
    EXPECT_EQ(TakeHex(), "C3 00 00 F8 A1 64");
    EXPECT_TRUE(XL_SetCharAngle(pe, 0));
    EXPECT_EQ(TakeHex(), "");
    EXPECT_TRUE(XL_SetCharShear(pe, 0.31623f, 0));
    EXPECT_EQ(TakeHex(), "D5 E6 E8 A1 3E 00 00 00 00 F8 A5 66");
    EXPECT_TRUE(XL_SetCharBoldValue(pe, 0.015f));
    EXPECT_EQ(TakeHex(), "C5 8F C2 75 3C F8 B1 7D");
    EXPECT_TRUE(XL_SetCharBoldValue(pe, 0.015f));
    EXPECT_EQ(TakeHex(), "");
    // In N-up the page reset leaves every attribute unknown.
    XL_ResetGSCacheForPage(&pe->gs, TRUE);
    EXPECT_TRUE(XL_SetCharAngle(pe, 0));
    EXPECT_EQ(TakeHex(), "C3 00 00 F8 A1 64");
}

// Advances go out as signed 16-bit arrays, and only when some advance is not zero: the single 'A'
// drops its 50, and the three zero advances drop both arrays.
TEST_F(TextOps, TextWritesSpacingOnlyForMoreThanOneCharacterWithAdvances)
{
    const BYTE one[1] = {'A'};
    const SHORT x1[1] = {50};
    ASSERT_TRUE(XL_Text(pe, FALSE, FALSE, FALSE, one, x1, nullptr, 1));
    EXPECT_EQ(TakeHex(), "C8 C1 01 00 41 F8 AB A8");
    const BYTE three[3] = {'a', 'b', 'c'};
    const SHORT zero[3] = {0, 0, 0};
    ASSERT_TRUE(XL_Text(pe, FALSE, FALSE, FALSE, three, zero, zero, 3));
    EXPECT_EQ(TakeHex(), "C8 C1 03 00 61 62 63 F8 AB A8");
    const WORD wide[2] = {0x3042, 0x0041};
    const SHORT x[2] = {30, 0}, y[2] = {0, -5};
    // An array with one nonzero advance is sent whole, zeros included. The y advance -5 becomes FB
    // FF, and the code 0x3042 becomes 42 30.
    ASSERT_TRUE(XL_Text(pe, TRUE, FALSE, TRUE, wide, x, y, 2));
    EXPECT_EQ(TakeHex(), "C9 C1 02 00 42 30 41 00 F8 AB CB C1 02 00 1E 00 00 00 F8 AF "
                         "CB C1 02 00 00 00 FB FF F8 B0 A8");
}

// One visible code is enough to set XLPC_TEXT. What counts as blank depends on the kind of text: 9
// is blank as a byte but visible as a 16-bit code.
TEST_F(TextOps, TextMarksThePageOnlyForVisibleCharacters)
{
    struct Case {
        const char *what;
        bool wide, glyphIndex, dbcs;
        std::vector<WORD> codes;
        BYTE brushWhite;
        bool marked;
    } cases[] = {
        {"two blanks", false, false, false, {' ', ' '}, 0, false},
        {"controls 9-13", false, false, false, {9, 10, 11, 12, 13}, 0, false},
        {"a letter", false, false, false, {' ', 'x'}, 0, true},
        {"white brush", false, false, false, {'x'}, 1, false},
        {"glyph indexes are not tested", false, true, false, {' '}, 0, true},
        {"wide blanks", true, false, false, {32, 13}, 0, false},
        {"wide tab shows", true, false, false, {9}, 0, true},
        {"double-byte blanks", true, false, true, {0x8140, 0x0D0A}, 0, false},
        {"0x8140 is no blank without the flag", true, false, false, {0x8140}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The state is set afresh for each case; a flag left by a marked case would make the next
        // unmarked one fail.
        pe->bStopBlankPaper = TRUE;
        pe->dwContentFlags = 0;
        pe->gs.byBrushWhite = c.brushWhite;
        // Only the narrow cases use this copy. Wide codes such as 0x8140 lose their high byte
        // here, which does not matter because their WORDs are passed directly.
        std::vector<BYTE> narrow(c.codes.begin(), c.codes.end());
        const void *text = c.wide ? (const void *)c.codes.data() : (const void *)narrow.data();
        ASSERT_TRUE(XL_Text(pe, c.wide, c.glyphIndex, c.dbcs, text, nullptr, nullptr, (WORD)c.codes.size()));
        EXPECT_EQ((pe->dwContentFlags & XLPC_TEXT) != 0, c.marked);
        Take();
    }
    // Not while the watermark is drawn, nor with the test off.
    pe->dwContentFlags = 0;
    pe->gs.byBrushWhite = 0;
    // The blank-page test is still on from the loop and the brush is not white, so this flag alone
    // keeps 'x' from marking the page.
    pe->bWatermarkDraw = 1;
    const BYTE x[1] = {'x'};
    XL_Text(pe, FALSE, FALSE, FALSE, x, nullptr, nullptr, 1);
    EXPECT_EQ(pe->dwContentFlags, 0u);
    pe->bWatermarkDraw = 0;
    pe->bStopBlankPaper = FALSE;
    XL_Text(pe, FALSE, FALSE, FALSE, x, nullptr, nullptr, 1);
    EXPECT_EQ(pe->dwContentFlags, 0u);
}

TEST_F(TextOps, FontHeaderDataAndRemoveFont)
{
    const BYTE hdr[8] = {0, 0, 0, 0, 1, 0, 4, 0};
    // The length appears twice: as a 16-bit attribute before the operator, and as a 32-bit count
    // after FA, ahead of the raw bytes.
    ASSERT_TRUE(XL_ReadFontHeader(pe, hdr, 8));
    EXPECT_EQ(TakeHex(), "C1 08 00 F8 A7 50 FA 08 00 00 00 00 00 00 00 01 00 04 00");
    ASSERT_TRUE(XL_RemoveFont(pe, "BP00001234Arial"));
    EXPECT_EQ(TakeHex(), "C8 C1 0F 00 42 50 30 30 30 30 31 32 33 34 41 72 69 61 6C F8 A8 55");
}

TEST_F(TextOps, TrueTypeCharactersBeginCharOnceAndCarryTheirHeader)
{
    const BYTE glyph[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    XLTTCHAR tc = {{0x00, 0x10}, {0x04, 0xD2}, 0, 0, 0x0024};
    // The size 0x0E is 10 header bytes plus 4 glyph bytes. The inner size 00 0C is 12, as it
    // leaves out the leading 01 01. This header is big-endian, unlike the attributes around it.
    ASSERT_TRUE(XL_ReadChar(pe, "F", glyph, 4, 'A', &tc, nullptr, FALSE));
    EXPECT_EQ(TakeHex(), "C8 C1 01 00 46 F8 A8 52 C1 41 00 F8 A2 C2 0E 00 00 00 F8 A3 53 "
                         "FA 0E 00 00 00 01 01 00 0C 00 10 04 D2 00 24 DE AD BE EF");
    ASSERT_TRUE(XL_ReadChar(pe, "F", glyph, 4, 'B', &tc, nullptr, FALSE));
    Bytes b = Take();
    EXPECT_EQ(b[0], 0xC1);                       // no FontName, no BeginChar again
    // The font's default character: code 0xFFFF and glyph 0; a component: code 0xFFFF.
    tc.dwFirst = 1;
    // The code 'C' is not sent. Without glyph data the sizes shrink to 10 and 8.
    ASSERT_TRUE(XL_ReadChar(pe, "F", nullptr, 0, 'C', &tc, nullptr, FALSE));
    EXPECT_EQ(TakeHex(), "C1 FF FF F8 A2 C2 0A 00 00 00 F8 A3 53 FA 0A 00 00 00 01 01 00 08 00 10 04 D2 00 00");
    tc.dwFirst = 0;
    tc.dwComponent = 1;
    // Unlike the default character, a component keeps its glyph index, 0x0024.
    ASSERT_TRUE(XL_ReadChar(pe, "F", nullptr, 0, 'C', &tc, nullptr, FALSE));
    EXPECT_EQ(TakeHex(), "C1 FF FF F8 A2 C2 0A 00 00 00 F8 A3 53 FA 0A 00 00 00 01 01 00 08 00 10 04 D2 00 24");
    // A glyph too long for the header's 16-bit size is refused.
    std::vector<BYTE> big(0xFFFF - 7);
    // The inner size is the glyph length plus 8: 0xFFF8 + 8 = 0x10000, one more than 16 bits hold.
    EXPECT_FALSE(XL_ReadChar(pe, "F", big.data(), (DWORD)big.size(), 'D', &tc, nullptr, FALSE));
    EXPECT_EQ(XlSinkError(pe->pSink), XLERR_LENGTH);
}

TEST_F(TextOps, BitmapCharactersArePaddedToTheirWidth)
{
    // 10 x 12 pixels: rows of 2 bytes widened to 4.
    std::vector<BYTE> bits(24);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = (BYTE)(i + 1);
    // The header carries the padded width 32, while the last field, 10, is the width of the source
    // rows. Each row gains (32 - 10) / 8 = 2 zero bytes.
    XLBMCHAR bm = {(WORD)-1, 11, 32, 12, 10};
    // The length passed is the padded one, 12 rows of 4 bytes, although the buffer holds only 24.
    ASSERT_TRUE(XL_ReadChar(pe, "B", bits.data(), 48, 0x41, nullptr, &bm, TRUE));
    Bytes b = Take();
    const std::string prefix = "C8 C1 01 00 42 F8 A8 52 C1 41 00 F8 A2 C2 3A 00 00 00 F8 A3 53 ";
    ASSERT_EQ(HexOf(b).substr(0, prefix.size()), prefix);
    // Data: 0xFB 58, the header, then 12 rows of 4 bytes.
    Bytes data(b.begin() + 21, b.end());
    ASSERT_EQ(data.size(), 2u + 10u + 48u);
    EXPECT_EQ(HexOf(Bytes(data.begin(), data.begin() + 12)), "FB 3A 00 00 FF FF 00 0B 00 20 00 0C");
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(data[12 + 4 * row], bits[2 * row]);
        EXPECT_EQ(data[12 + 4 * row + 1], bits[2 * row + 1]);
        EXPECT_EQ(data[12 + 4 * row + 2], 0);
        EXPECT_EQ(data[12 + 4 * row + 3], 0);
    }
    // 10 x 10 whose rows are 8 pixels wide: no padding ((10 - 8) / 8 = 0).
    pe->gs.dwBeginCharSent = 0;
    XLBMCHAR narrow = {0, 10, 10, 10, 8};
    std::vector<BYTE> rows(10, 0xAA);
    ASSERT_TRUE(XL_ReadChar(pe, "B", rows.data(), 10, 0x42, nullptr, &narrow, TRUE));
    b = Take();
    // BeginChar with the font name takes 8 bytes, ReadChar with its attributes 13, the data tag
    // and length 2, the header 10 and the rows 10.
    EXPECT_EQ(b.size(), 8u + 13u + 2u + 10u + 10u);
    // The output reads back as a well-formed piece.
    pe->gs.dwBeginCharSent = 0;
    ASSERT_TRUE(XL_ReadChar(pe, "B", bits.data(), 48, 0x41, nullptr, &bm, TRUE));
    // XL_ReadChar does not close the character itself, so EndChar is written before the checker
    // reads the piece.
    XL_WriteOperator(pe, XLOP_EndChar);
    xlcheck::Result r = TakeChecked();
    EXPECT_TRUE(r.errors.empty()) << Joined(r.errors);
}

}  // namespace
