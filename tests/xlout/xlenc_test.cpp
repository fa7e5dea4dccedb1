// Stream encoding: code tables, value writers, data lengths, real32 values.
#include "xltest.h"
#include "xlout/xltext.h"

#include <cstring>
#include <functional>
#include <random>

// Checks the lowest layer of the output: type tags, the writers that put tagged values into the
// stream, data length prefixes, and the conversion of millionths to 32-bit floats. The stream
// tests call a writer on pe and compare the bytes taken from the output with literal or hand-built
// ones, and two of them also confirm that the sink reports no error. The float tests use an exact
// integer reference, which is itself held to known bit patterns.
TEST(XlTables, TypeTagsInTheirIndexOrder)
{
    const uint8_t expected[26] = {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xD0, 0xD1, 0xD2, 0xD3,
                                  0xD4, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xC8, 0xC9, 0xCA,
                                  0xCB, 0xCC, 0xFA, 0xFB, 0xF8, 0xF9, 0xC5, 0xD5};
    for (int i = 0; i < 26; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_abXLTypeTag[i], expected[i]);
    }
}

TEST_F(XlTest, ValueWritersEncodeLittleEndian)
{
    const WORD w3[3] = {1, 0x1234, 0xFFFF};
    const SHORT s2[2] = {-1, -32768};
    const BYTE b2[2] = {0xAB, 0xCD};
    struct Row { const char *what; std::function<void()> write; const char *hex; };
    // Arrays carry their element tag, then a uint16 count of elements, not bytes: three words give
    // C1 03 00 and six bytes of data. An empty array still writes its tag and a zero count.
    const Row rows[] = {
        {"attr id", [&] { XL_WriteAttrId(pe, 0x4B, TRUE); }, "F8 4B"},
        {"uint16", [&] { XL_WriteUInt16(pe, 0x1234); }, "C1 34 12"},
        {"uint16_xy", [&] { XL_WriteUInt16XY(pe, 600, 1200); }, "D1 58 02 B0 04"},
        {"real32_xy", [&] { XL_WriteReal32XY(pe, 1.0f, -2.0f); }, "D5 00 00 80 3F 00 00 00 C0"},
        {"ubyte_array", [&] { XL_WriteUByteArray(pe, b2, 2); }, "C8 C1 02 00 AB CD"},
        {"empty ubyte_array", [&] { XL_WriteUByteArray(pe, nullptr, 0); }, "C8 C1 00 00"},
        {"uint16_array", [&] { XL_WriteUInt16Array(pe, w3, 3); }, "C9 C1 03 00 01 00 34 12 FF FF"},
        {"sint16_array", [&] { XL_WriteSInt16Array(pe, s2, 2); }, "CB C1 02 00 FF FF 00 80"},
        {"operator", [&] { XL_WriteOperator(pe, XLOP_PushGS); }, "61"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        r.write();
        EXPECT_EQ(TakeHex(), r.hex);
    }
    EXPECT_EQ(XlSinkError(&vs.sink), XLERR_NONE);
}

// A sequence longer than the writers' buffer goes out whole and in order,
// however its values fall on the buffer's end: a text of an odd length puts
// one of its spacing values across the end, longer texts several ends.
TEST_F(XlTest, SequencesLongerThanTheBufferGoOutWhole)
{
    for (WORD n : {2, 339, 340, 509, 1200}) {
        SCOPED_TRACE(n);
        Bytes text(n), expect;
        std::vector<SHORT> dx(n);
        for (WORD i = 0; i < n; ++i) {
            text[i] = (BYTE)(' ' + i % 90);
            // Adding 257 changes both the low and the high byte from one value to the next, so a
            // lost or swapped byte shows up. Large indexes wrap in the cast to SHORT.
            dx[i] = (SHORT)(i * 257 - 30000);
        }
        auto put16 = [&](unsigned v) {
            expect.push_back((BYTE)v);
            expect.push_back((BYTE)(v >> 8));
        };
        expect.insert(expect.end(), {0xC8, 0xC1});
        put16(n);
        expect.insert(expect.end(), text.begin(), text.end());
        expect.insert(expect.end(), {0xF8, XLA_TextData, 0xCB, 0xC1});
        put16(n);
        for (SHORT d : dx)
            put16((WORD)d);
        // The null spacing argument leaves no trace: the operator A8 follows the x spacing
        // attribute directly.
        expect.insert(expect.end(), {0xF8, XLA_XSpacingData, 0xA8});
        EXPECT_TRUE(XL_Text(pe, FALSE, FALSE, FALSE, text.data(), dx.data(), nullptr, n));
        EXPECT_EQ(HexOf(Take()), HexOf(expect));
    }
    EXPECT_EQ(XlSinkError(&vs.sink), XLERR_NONE);
}

TEST_F(XlTest, DataLengthUsesOneByteBelow256)
{
    Bytes data(300, 0x5A);
    struct Row { DWORD n; const char *prefix; };
    const Row rows[] = {{0, "FB 00"}, {1, "FB 01"}, {255, "FB FF"}, {256, "FA 00 01 00 00"},
                        {300, "FA 2C 01 00 00"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.n);
        EXPECT_TRUE(XL_WriteData(pe, data.data(), r.n));
        Bytes out = Take();
        std::string prefix = r.prefix;
        // Each byte takes two digits and a space, except that the last has no space: FB 00 is 5
        // characters, so 2 bytes, and the long form is 14, so 5.
        size_t plen = (prefix.size() + 1) / 3;
        // Has to stop the test on a mismatch, since the next line builds a range from the first
        // plen bytes.
        ASSERT_EQ(out.size(), plen + r.n);
        EXPECT_EQ(HexOf(Bytes(out.begin(), out.begin() + plen)), prefix);
    }
}

// value / 1,000,000 from exact integer arithmetic: the binary expansion is
// truncated where the encoder stops producing digits (32 fraction digits
// when the value is at least 1, else 32 digits from the leading 1), and the
// 24-bit significand rounds away from zero when a 1 bit was dropped.
static uint32_t ReferenceReal32(int32_t m)
{
    // Zero has no leading 1 bit, so the search for the exponent below would not end.
    if (m == 0)
        return 0;
    uint32_t sign = m < 0 ? 0x80000000u : 0;
    // Widened before the sign change, because negating INT32_MIN overflows in 32 bits.
    __int128 a = m < 0 ? -(__int128)m : (__int128)m;
    const __int128 D = 1000000;
    int e = 0;
    // 2^e <= a / D < 2^(e+1)
    if (a >= D) {
        while (D << (e + 1) <= a)
            ++e;
    } else {
        while ((a << -e) < D)
            --e;
    }
    int L = a >= D ? -32 : e - 31;          // lowest binary digit produced
    __int128 T = (a << -L) / D;              // truncated at 2^L, in units of 2^L
    // Number of low bits to drop so that 24 remain. For 1.0, e is 0 and L is -32, so 9 go; below 1
    // it is 8 in all cases.
    int drop = e - L - 23;
    __int128 S = T >> drop;
    if (T & ((((__int128)1) << drop) - 1))
        S += 1;
    // S still contains the leading 1 at bit 23, hence the subtraction. If rounding lifts S to
    // 2^24, the carry raises the exponent by itself: 2047999999 becomes exactly 2048, or
    // 0x45000000.
    return sign | (uint32_t)(((__int128)(e + 127) << 23) + S - ((__int128)1 << 23));
}

TEST(XlReal32, KnownValues)
{
    struct Row { int32_t m; uint32_t bits; };
    const Row rows[] = {
        {0, 0x00000000},          {1000000, 0x3F800000},   {500000, 0x3F000000},
        {100000, 0x3DCCCCCD},     {-2000000, 0xC0000000},  {333333, 0x3EAAAAA0},
        {1, 0x358637BE},          {707107, 0x3F3504F7},    {2047999999, 0x45000000},
        {-1000000, 0xBF800000},   {250000, 0x3E800000},    {1500000, 0x3FC00000},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.m);
        EXPECT_EQ(MillionthsToReal32(r.m), r.bits);
        // Holds the reference to the same fixed bits, so the random test does not rest on an
        // unchecked formula.
        EXPECT_EQ(ReferenceReal32(r.m), r.bits);
    }
}

TEST(XlReal32, MatchesTheExactReferenceAndStaysWithinOneStepOfTheNearestFloat)
{
    std::mt19937 rng(7);
    std::vector<int32_t> values = {INT32_MIN, INT32_MIN + 1, INT32_MAX, -1, 999999, 1000001,
                                   16777216, 999999999, 4194304};
    for (int i = 0; i < 200000; ++i) {
        int32_t v = (int32_t)rng();
        // Two thirds of the values are shifted right by 0 to 30 bits, which spreads them over all
        // magnitudes; unshifted random values are mostly large.
        values.push_back(i % 3 == 0 ? v : v >> (rng() % 31));
    }
    for (int32_t m : values) {
        SCOPED_TRACE(m);
        uint32_t got = MillionthsToReal32(m);
        ASSERT_EQ(got, ReferenceReal32(m));
        float nearest = (float)((double)m / 1e6);
        uint32_t nb;
        memcpy(&nb, &nearest, 4);
        // With the sign masked off, neighbouring floats have consecutive bit patterns, so the
        // difference counts steps. It may be 0 or 1 but not negative, as the encoder rounds away
        // from zero.
        ASSERT_LE((int64_t)(got & 0x7FFFFFFF) - (int64_t)(nb & 0x7FFFFFFF), 1);
        ASSERT_GE((int64_t)(got & 0x7FFFFFFF) - (int64_t)(nb & 0x7FFFFFFF), 0);
    }
}

TEST(XlHelpers, SwapBytesAndIntHypot)
{
    EXPECT_EQ(SwapBytes32(0x11223344), 0x44332211u);
    struct Row { LONG a, b; DWORD r; };
    // Signs do not matter and a fraction rounds up: 1 and 1 give 1.41, so 2; 100 and 100 give
    // 141.4, so 142.
    const Row rows[] = {{0, -5, 5}, {7, 0, 7}, {3, 4, 5}, {1, 1, 2}, {-10, 1, 11}, {100, 100, 142}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.a);
        EXPECT_EQ(IntHypot(r.a, r.b), r.r);
    }
}
