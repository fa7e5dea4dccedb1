// wsprintf, string comparison as the system sorts, case mapping, lstrcpyn
// and MulDiv rounding.
#include "kt_util.h"

#include <functional>

namespace {

TEST(KernelStrings, WsprintfW)
{
    // The calls differ in number and type of arguments, so each row wraps its own call in a
    // function. For instance, %hd keeps the low 16 bits: 70000 - 65536 = 4464, and %hu turns -1
    // into 65535.
    struct Row {
        const char16_t *expected;
        std::function<int(WCHAR *)> call;
    } rows[] = {
        {u"[wide|narrow]", [](WCHAR *o) { return wsprintfW(o, u"[%s|%S]", u"wide", "narrow"); }},
        {u"[narrow|wide]", [](WCHAR *o) { return wsprintfW(o, u"[%hs|%ls]", "narrow", u"wide"); }},
        {u"A b", [](WCHAR *o) { return wsprintfW(o, u"%c %C", (int)u'A', (int)'b'); }},
        {u"日\u00e9", [](WCHAR *o) { return wsprintfW(o, u"%c%C", (int)u'日', (int)'\xe9'); }},
        {u"ff FF 0xff 000000FF", [](WCHAR *o) { return wsprintfW(o, u"%x %X %#x %08X", 255, 255, 255, 255); }},
        {u"-42|  -42|-42  |-0042", [](WCHAR *o) { return wsprintfW(o, u"%d|%5d|%-5d|%05d", -42, -42, -42, -42); }},
        {u"4294967295 -1 7 99", [](WCHAR *o) { return wsprintfW(o, u"%u %i %ld %lu", -1, -1, 7, 99); }},
        {u"1234567890123 -1234567890123",
         [](WCHAR *o) { return wsprintfW(o, u"%I64d %I64d", 1234567890123LL, -1234567890123LL); }},
        {u"18446744073709551615 1cbe991a14",
         [](WCHAR *o) { return wsprintfW(o, u"%I64u %I64x", ~0ULL, 123456789012ULL); }},
        {u"4464 65535", [](WCHAR *o) { return wsprintfW(o, u"%hd %hu", 70000, -1); }},
        {u"abc|       abc|abc       |", [](WCHAR *o) { return wsprintfW(o, u"%.3s|%10.3s|%-10.3s|", u"abcdef", u"abcdef", u"abcdef"); }},
        {u"007", [](WCHAR *o) { return wsprintfW(o, u"%.3d", 7); }},
        {u"100% (null)", [](WCHAR *o) { return wsprintfW(o, u"100%% %s", (const WCHAR *)nullptr); }},
        {u"00000000DEADBEEF", [](WCHAR *o) { return wsprintfW(o, u"%p", (void *)0xDEADBEEF); }},
        {u"ドライババージョン : 1.05",
         [](WCHAR *o) { return wsprintfW(o, u"ドライババージョン : %x.%02x", 1, 5); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(U8(r.expected));
        WCHAR out[1024];
        int n = r.call(out);
        EXPECT_WSTREQ(r.expected, out);
        // wsprintfW returns the number of characters written without the terminator, so it must
        // equal the length of the expected text.
        EXPECT_EQ((int)W(r.expected).size(), n);
    }
}

TEST(KernelStrings, WsprintfAAndTheOutputCap)
{
    char a[1024];
    // In the narrow form %S and %C take wide arguments, the reverse of the wide form. The count is
    // 6 + 1 + 4 + 1 + 2 = 14.
    EXPECT_EQ(14, wsprintfA(a, "%s %S %c%C", "narrow", u"wide", 'x', (int)u'y'));
    EXPECT_STREQ("narrow wide xy", a + 0) << a;

    // Output stops at 1,023 characters and a terminator.
    std::u16string big(2000, u'x');
    // The buffer is larger than the uncut text and filled with a marker, so writing past the cap
    // stays inside it and can be seen.
    WCHAR *out = new WCHAR[2100];
    for (int i = 0; i < 2100; ++i)
        out[i] = u'#';
    EXPECT_EQ(1023, wsprintfW(out, u"%s", big.c_str()));
    EXPECT_EQ(u'x', out[1022]);
    EXPECT_EQ(0, out[1023]);
    // The first place after the terminator still holds the marker, so nothing was written beyond
    // 1,024 characters.
    EXPECT_EQ(u'#', out[1024]);
    // The cap applies to the whole output: after "ab" there is room for 1,021 of the x characters,
    // and the closing c is dropped.
    EXPECT_EQ(1023, wsprintfW(out, u"ab%sc", big.c_str()));
    delete[] out;
}

TEST(KernelStrings, ComparisonOrder)
{
    struct Row {
        const char16_t *a, *b;
        // The first sign is for lstrcmpW, the second for lstrcmpiW. A pair that differs in case
        // alone has 0 in the second.
        int cmp, cmpi;  // signs
    } rows[] = {
        {u"abc", u"abc", 0, 0},
        {u"abc", u"ABC", -1, 0},        // lower case sorts first, but only as a last resort
        {u"a", u"B", -1, -1},            // letters by the alphabet, not by code
        {u"Apple", u"apricot", -1, -1},
        {u"10", u"9", -1, -1},
        {u"a1", u"a", 1, 1},
        {u"", u"a", -1, -1},
        {u"-x", u"0", -1, -1},           // symbols before digits before letters
        {u"é", u"E", 1, 1},              // accents count
        {u"É", u"é", 1, 0},
        {u"zebra", u"Äpfel", 1, 1},      // Ä sorts with A
        {u"ＡＢＣ", u"ａｂｃ", 1, 0},  // full-width letters have case too
    };
    // Callers may rely on the sign of a comparison but not on its size, so both results are
    // reduced to -1, 0 or 1.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const Row &r : rows) {
        SCOPED_TRACE(U8(r.a) + " vs " + U8(r.b));
        EXPECT_EQ(r.cmp, sign(lstrcmpW(r.a, r.b)));
        // Swapping the arguments must flip the sign, or sorting with this comparison would not be
        // consistent.
        EXPECT_EQ(-r.cmp, sign(lstrcmpW(r.b, r.a)));
        EXPECT_EQ(r.cmpi, sign(lstrcmpiW(r.a, r.b)));
    }
    EXPECT_EQ(0, lstrcmpiA("Hello", "hELLO"));
    EXPECT_LT(lstrcmpA("hello", "Hello"), 0);
}

TEST(KernelStrings, CaseAndCopies)
{
    WCHAR s[] = u"straße àÿ Ωω жЖ ｚ";
    CharUpperW(s);
    // The mapping works in place, character by character, so ß, whose capital form would be two
    // letters, stays as it is.
    EXPECT_WSTREQ(u"STRAßE ÀŸ ΩΩ ЖЖ Ｚ", s);
    CharLowerW(s);
    EXPECT_WSTREQ(u"straße àÿ ωω жж ｚ", s);
    // A pointer whose upper part is zero is taken as a single character, and the mapped character
    // comes back in the same form.
    EXPECT_EQ((ULONG_PTR)u'Q', (ULONG_PTR)CharUpperW((LPWSTR)(ULONG_PTR)u'q'));
    WCHAR part[] = u"abcdef";
    EXPECT_EQ(3u, CharUpperBuffW(part, 3));
    EXPECT_WSTREQ(u"ABCdef", part);

    WCHAR d[4];
    // The count includes the terminator, so 4 leaves room for three characters.
    EXPECT_EQ(d, lstrcpynW(d, u"abcdef", 4));
    EXPECT_WSTREQ(u"abc", d);
    lstrcpynW(d, u"ab", 4);
    EXPECT_WSTREQ(u"ab", d);
    WCHAR cat[16] = u"ab";
    lstrcatW(cat, u"cd");
    EXPECT_WSTREQ(u"abcd", cat);
    EXPECT_EQ(4, lstrlenW(cat));
    EXPECT_EQ(0, lstrlenW(nullptr));
    // At the terminator CharNextW stays where it is, so a loop over a string cannot step past its
    // end.
    EXPECT_EQ(cat + 4, CharNextW(cat + 4));
}

TEST(KernelStrings, MulDivRoundsHalvesAwayFromZero)
{
    struct Row {
        // The fourth number is the expected result. 100 * 300 / 7 = 4285.7 gives 4286, and 7 * -2
        // / 4 = -3.5 gives -4. Division by zero and a result beyond 32 bits give -1, but a large
        // product is fine if the quotient fits, as in 0x7fffffff * 2 / 2.
        int a, b, c, r;
    } rows[] = {
        {10, 3, 2, 15},   {3, 1, 2, 2},     {-3, 1, 2, -2},   {1, 1, 3, 0},
        {2, 1, 3, 1},     {-7, 2, -4, 4},   {7, -2, 4, -4},   {100, 300, 7, 4286},
        {5, 5, 0, -1},    {0x7fffffff, 2, 1, -1},             {0x7fffffff, 2, 2, 0x7fffffff},
        {-0x7fffffff, 1, 1, -0x7fffffff}, {2100, 254, 600, 889},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(::testing::Message() << r.a << "*" << r.b << "/" << r.c);
        EXPECT_EQ(r.r, MulDiv(r.a, r.b, r.c));
    }
}

}  // namespace
