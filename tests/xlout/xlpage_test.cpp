// Session and page operators.
#include "xltest.h"
#include "devmode/oemdev.h"

#include <cstring>
#include <functional>
#include <memory>

// Each table row calls one encoder writer and compares the bytes it leaves with a hex string.
// TakeHex hands over what was written since the last take, so a row sees only its own output. The
// vendor, end-page and begin-page tests below work the same way; in the begin-page table the rows
// also depend on what earlier rows left in pe.
TEST_F(XlTest, SessionAndPageTransformOperators)
{
    pe->dwResX = 600;
    pe->dwResY = 1200;
    pe->sOriginX = -10;
    pe->sOriginY = 300;
    struct R { const char *what; std::function<void()> write; const char *hex; };
    // Numbers go out low byte first: 600 is 58 02 and the origin's -10 is F6 FF. Scales are given
    // in millionths and written as 32-bit floats, so 500000 becomes 0.5 (00 00 00 3F).
    const R rows[] = {
        // ") HP-PCL XL;2;1;" and a line feed
        {"stream header", [&] { XL_WriteStreamHeader(pe, 2, 1); },
         "29 20 48 50 2D 50 43 4C 20 58 4C 3B 32 3B 31 3B 0A"},
        {"session", [&] { XL_BeginSession(pe); }, "D1 58 02 B0 04 F8 89 C0 00 F8 86 C0 02 F8 8F 41"},
        {"data source", [&] { XL_OpenDataSource(pe); }, "C0 00 F8 88 C0 01 F8 82 48"},
        {"origin", [&] { XL_SetPageOrigin(pe); }, "D3 F6 FF 2C 01 F8 2A 75"},
        {"rotation", [&] { XL_SetPageRotation(pe, 90); }, "C3 5A 00 F8 29 76"},
        {"scale", [&] { XL_SetPageScale(pe, 500000, 1000000); }, "D5 00 00 00 3F 00 00 80 3F F8 2B 77"},
        {"stream", [&] { XL_ExecStream(pe, "TABPROC"); }, "C8 C1 07 00 54 41 42 50 52 4F 43 F8 8B 5E"},
    };
    for (const R &r : rows) {
        SCOPED_TRACE(r.what);
        r.write();
        EXPECT_EQ(TakeHex(), r.hex);
    }
}

TEST(XlVendor, ParseUIntA)
{
    struct R { const char *text; DWORD v; };
    // In "1a" the 1 stands in the tens and the letter adds 0, giving 10. A value beyond 32 bits is
    // held at 0xFFFFFFFF.
    const R rows[] = {
        {"12", 12}, {"x5", 5}, {"", 0}, {"0042", 42},
        // A letter is no digit: it adds nothing but keeps its place (once read as 11).
        {"1a", 10}, {"a1", 1},
        {"4294967295", 4294967295u}, {"9999999999", 0xFFFFFFFFu},
        {"12345678901", 2345678901u},   // only the last ten characters count
    };
    for (const R &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(ParseUIntA(r.text), r.v);
    }
    EXPECT_EQ(ParseUIntA(nullptr), 0u);
    EXPECT_TRUE(XL_IsVduString("VDU/x"));
    EXPECT_FALSE(XL_IsVduString("VDU"));
    EXPECT_FALSE(XL_IsVduString("vdu/1"));
    EXPECT_FALSE(XL_IsVduString(nullptr));
}

TEST_F(XlTest, VendorUniqueCommands)
{
    struct R { const char *text; const char *hex; };
    // After the prefix come tag_value/ pairs: 194 gives a four-byte number, 248 an attribute id
    // (38 is 26 hex), 200 a counted string. A dropped pair does not stop the pairs after it, and
    // the closing 46 is written even when no pair is left.
    const R rows[] = {
        {"VDU/194_4/248_38/", "C2 04 00 00 00 F8 26 46"},
        {"VDU/", "46"},
        {"VDU/194_4", "46"},                              // no closing slash
        {"VDU/200_AB/", "C8 C1 02 00 41 42 46"},
        {"VDU/7_1/194_1/", "C2 01 00 00 00 46"},         // unknown tag
        {"VDU/1944_1/194_2/", "C2 02 00 00 00 46"},     // tag of 4 characters dropped
        {"VDU/200_0123456789012345678901234567890123/248_1/", "F8 01 46"},   // value of 34
    };
    for (const R &r : rows) {
        SCOPED_TRACE(r.text);
        XL_VendorUnique(pe, r.text);
        EXPECT_EQ(TakeHex(), r.hex);
    }
}

TEST_F(XlTest, EndPageCountsSheetSides)
{
    struct R { LONG lastSides; DWORD whole; DWORD counter; DWORD step; };
    // Each row leaves the sheet counter even: 1+3, 2+2, 1+1, 2+2 and 5+1.
    const R rows[] = {{1, 0, 1, 3}, {1, 0, 2, 2}, {2, 1, 1, 1}, {2, 1, 2, 2}, {2, 0, 5, 1}};
    for (const R &r : rows) {
        SCOPED_TRACE(r.counter);
        pe->nLastSides = r.lastSides;
        pe->bWholeSheet = r.whole;
        pe->dwSheetSides = r.counter;
        pe->dwTotalSides = 0;
        XL_EndPage(pe, 3);
        EXPECT_EQ(pe->dwSheetSides, r.counter + r.step);
        // The total grows by the step once for each of the 3 copies, so by 9 in the first row.
        EXPECT_EQ(pe->dwTotalSides, 3 * r.step);
        EXPECT_EQ(TakeHex(), "C1 03 00 F8 31 44");
    }
    // The override changes only the number sent; nLastCopies keeps the 3 the caller asked for.
    pe->wCopyOverride = 2;
    XL_EndPage(pe, 3);
    EXPECT_EQ(TakeHex(), "C1 02 00 F8 31 44");
    EXPECT_EQ(pe->nLastCopies, 3);
}


// BeginPage from what the control side hands in: the variants' texts, the
// paper id, the binding edge and the sides group.
TEST_F(XlTest, BeginPageFromThePageInfo)
{
    auto info = [](LONG tray, LPCSTR trayText, LPCSTR paperText, LPCSTR mediaText) {
        XLPAGEINFO pi = {};
        pi.nSource = tray;
        pi.nMediaType = 1;
        pi.nOrientation = OEMDEV_ORIENT_PORTRAIT;
        pi.nDuplex = OEMDEV_DUPLEX_SIMPLEX;
        pi.wPaperId = 9;
        pi.pszTrayText = trayText;
        pi.pszPaperText = paperText;
        pi.pszMediaText = mediaText;
        return pi;
    };
    struct Row { const char *what; XLPAGEINFO pi; const char *hex; };
    XLPAGEINFO user = info(3, nullptr, "eA4Paper", nullptr);
    // The name alone would give size 02, as in the first row; the user paper id overrules it and
    // gives 32 hex.
    user.wPaperId = OEMDEV_PAPER_USER;
    XLPAGEINFO landscape = info(3, nullptr, nullptr, nullptr);
    landscape.nOrientation = OEMDEV_ORIENT_LANDSCAPE;
    landscape.bRotate180 = TRUE;
    XLPAGEINFO sides = info(3, nullptr, nullptr, nullptr);
    sides.nDuplex = OEMDEV_DUPLEX_DUPLEX;
    sides.bSidesGroup = TRUE;
    sides.bLongEdgeBinding = TRUE;
    // Order matters: pe remembers the last tray and media. Row two repeats tray 1 and media type
    // 1, so only orientation and size are written again. The last three rows keep tray 3 of the
    // row before them and so write no MediaSource.
    const Row rows[] = {
        {"tray number, paper name, media name", info(1, "4", "eA4Paper", "Plain"),
         "C0 04 F8 26 C0 00 F8 28 C0 02 F8 25 C8 C1 05 00 50 6C 61 69 6E F8 27 43"},
        {"same tray and media: neither again", info(1, "4", "eA4Paper", "Plain"), "C0 00 F8 28 C0 02 F8 25 43"},
        {"vendor-unique texts first, tray then paper", info(2, "VDU/248_38/", "VDU/194_7/", nullptr),
         "F8 26 46 C2 07 00 00 00 46 C0 00 F8 28 C0 32 F8 25 43"},
        {"unknown names", info(3, "Drawer", "A4", nullptr), "C0 01 F8 26 C0 00 F8 28 C0 32 F8 25 43"},
        {"user paper keeps the unnamed size", user, "C0 00 F8 28 C0 32 F8 25 43"},
        {"reversed landscape", landscape, "C0 03 F8 28 C0 32 F8 25 43"},
        {"duplex on the long edge of a portrait page", sides, "C0 00 F8 28 C0 32 F8 25 C0 01 F8 35 43"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(XL_WriteBeginPage(pe, &r.pi));
        EXPECT_EQ(TakeHex(), r.hex);
    }
    // A text is read up to its terminator or 512 characters, never beyond.
    std::vector<char> full(600, 'M');
    XLPAGEINFO pi = info(3, nullptr, nullptr, full.data());
    // The rows used media type 1; a new number keeps the name from being left out as a repeat.
    pi.nMediaType = 2;
    EXPECT_TRUE(XL_WriteBeginPage(pe, &pi));
    xlcheck::Result res = TakeChecked();   // (a BeginPage in a piece of a page: the checker objects)
    ASSERT_FALSE(res.ops.empty());
    const xlcheck::Attr *mt = res.ops.back().find(XLA_MediaType);
    ASSERT_NE(mt, nullptr);
    EXPECT_EQ(mt->v.size(), (size_t)XL_VARIANT_TEXT_MAX);
}
