// Code pages 932, 1252 and UTF-8: round trips, known bytes, the default
// character, the two-call size protocol, error codes; DBCS lead bytes and
// the ANSI code page switch; locale values.
#include "kt_util.h"

#include <iconv.h>
#include <string.h>

namespace {

class KernelCodePages : public ::testing::Test {
protected:
    void TearDown() override { PdSetAnsiCodePage(1252); }
};

std::string ToMb(UINT cp, const std::u16string &w, BOOL *used = nullptr, const char *def = nullptr)
{
    int n = WideCharToMultiByte(cp, 0, w.c_str(), (int)w.size(), nullptr, 0, def, used);
    std::string out((size_t)n, '\0');
    if (n) {
        EXPECT_EQ(n, WideCharToMultiByte(cp, 0, w.c_str(), (int)w.size(), &out[0], n, def, used));
    }
    return out;
}

std::u16string ToWide(UINT cp, const std::string &s)
{
    int n = MultiByteToWideChar(cp, 0, s.data(), (int)s.size(), nullptr, 0);
    std::u16string out((size_t)n, u'\0');
    if (n) {
        EXPECT_EQ(n, MultiByteToWideChar(cp, 0, s.data(), (int)s.size(), &out[0], n));
    }
    return out;
}

TEST_F(KernelCodePages, RoundTripsAndKnownBytes)
{
    struct Row {
        UINT cp;
        std::u16string text;
        std::string bytes;
    } rows[] = {
        {932, u"日本語", "\x93\xfa\x96\x7b\x8c\xea"},
        {932, u"ﾃｽﾄ ABC", "\xc3\xbd\xc4 ABC"},  // half-width katakana are single bytes
        {932, u"テスト￥", "\x83\x65\x83\x58\x83\x67\x81\x8f"},
        {932, u"\\~", "\\~"},
        {1252, u"Café Ünïcödé", "Caf\xe9 \xdcn\xef" "c\xf6" "d\xe9"},
        {1252, u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ", "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e"},
        {1252, u"\u0081\u008d", "\x81\x8d"},  // bytes the code page leaves undefined
        {65001, u"日本 € 😀", "\xe6\x97\xa5\xe6\x9c\xac \xe2\x82\xac \xf0\x9f\x98\x80"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.cp);
        SCOPED_TRACE(U8(r.text));
        BOOL used = TRUE;
        EXPECT_EQ(r.bytes, ToMb(r.cp, r.text, r.cp == 65001 ? nullptr : &used));
        if (r.cp != 65001) {
            EXPECT_FALSE(used);
        }
        EXPECT_EQ(U8(r.text), U8(ToWide(r.cp, r.bytes)));
    }
}

TEST_F(KernelCodePages, UnmappableCharactersTakeTheDefault)
{
    struct Row {
        UINT cp;
        std::u16string text;
        const char *def;
        std::string bytes;
        BOOL used;
    } rows[] = {
        {1252, u"a日b", nullptr, "a?b", TRUE},
        {1252, u"Ωé", "*", "*\xe9", TRUE},
        {932, u"é日", nullptr, "?\x93\xfa", TRUE},
        {932, u"ü", "\x81\x45", "\x81\x45", TRUE},  // a double-byte default character
        {932, u"abc", nullptr, "abc", FALSE},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(U8(r.text));
        BOOL used = !r.used;
        EXPECT_EQ(r.bytes, ToMb(r.cp, r.text, &used, r.def));
        EXPECT_EQ(r.used, used);
    }
    // Undefined double-byte codes read as the katakana middle dot.
    EXPECT_EQ(U8(u"a\u30FBb"), U8(ToWide(932, "a\x85\x40" "b")));
}

TEST_F(KernelCodePages, SizeProtocolAndErrors)
{
    const WCHAR *text = u"日本語";
    // -1 counts the terminator.
    int n = WideCharToMultiByte(932, 0, text, -1, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(7, n);
    char buf[8];
    SetLastError(0);
    EXPECT_EQ(0, WideCharToMultiByte(932, 0, text, -1, buf, n - 1, nullptr, nullptr));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ(n, WideCharToMultiByte(932, 0, text, -1, buf, n, nullptr, nullptr));
    EXPECT_STREQ("\x93\xfa\x96\x7b\x8c\xea", buf);
    // A buffer too small keeps what fits, whether the text runs out of it in
    // single bytes, at a double-byte character or at an unmappable one.
    struct Cut {
        UINT cp;
        const WCHAR *text;
        int cap;
        std::string kept;
    } cuts[] = {
        {1252, u"abcdef", 3, "abc"},
        {932, u"ab日cd", 3, "ab\x93"},
        {932, u"ab日cd", 6, "ab\x93\xfa" "cd"},
        {1252, u"ab日cd", 4, "ab?c"},
    };
    for (const Cut &c : cuts) {
        char out[8];
        memset(out, 0, sizeof out);
        int len = (int)std::char_traits<char16_t>::length(c.text);
        int need = WideCharToMultiByte(c.cp, 0, c.text, len, nullptr, 0, nullptr, nullptr);
        SetLastError(0);
        int got = WideCharToMultiByte(c.cp, 0, c.text, len, out, c.cap, nullptr, nullptr);
        EXPECT_EQ(need <= c.cap ? need : 0, got) << c.kept;
        EXPECT_EQ(c.kept, std::string(out, (size_t)c.cap)) << c.kept;
        if (need > c.cap) {
            EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
        }
    }

    int w = MultiByteToWideChar(CP_UTF8, 0, "h\xc3\xa9llo", -1, nullptr, 0);
    EXPECT_EQ(6, w);
    WCHAR wb[6];
    SetLastError(0);
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, "h\xc3\xa9llo", -1, wb, 5));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ(6, MultiByteToWideChar(CP_UTF8, 0, "h\xc3\xa9llo", -1, wb, 6));
    EXPECT_WSTREQ(u"héllo", wb);

    struct Row {
        const char *what;
        int result;
        DWORD error;
    } rows[] = {
        {"invalid UTF-8, strict", MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xc3\x28", 2, wb, 6),
         ERROR_NO_UNICODE_TRANSLATION},
        {"invalid 932 pair, strict", MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "\x85\x40", 2, wb, 6),
         ERROR_NO_UNICODE_TRANSLATION},
        {"UTF-8 with a used-default flag", WideCharToMultiByte(CP_UTF8, 0, u"a", 1, buf, 8, nullptr, (LPBOOL)&n),
         ERROR_INVALID_PARAMETER},
        {"UTF-8 with MB_PRECOMPOSED", MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wb, 6), ERROR_INVALID_FLAGS},
        {"zero-length source", MultiByteToWideChar(1252, 0, "a", 0, wb, 6), ERROR_INVALID_PARAMETER},
        {"unknown code page", MultiByteToWideChar(12345, 0, "a", 1, wb, 6), ERROR_INVALID_PARAMETER},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(0, r.result);
    }
    // The error codes, one call at a time (each call sets its own).
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xc3\x28", 2, wb, 6));
    EXPECT_EQ((DWORD)ERROR_NO_UNICODE_TRANSLATION, GetLastError());
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wb, 6));
    EXPECT_EQ((DWORD)ERROR_INVALID_FLAGS, GetLastError());
    EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, u"a", 1, buf, 8, "?", nullptr));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    // Without the strict flag, bad UTF-8 reads as U+FFFD.
    EXPECT_EQ(U8(u"\uFFFD("), U8(ToWide(CP_UTF8, "\xc3\x28")));
    // MB_PRECOMPOSED is fine for the other code pages.
    EXPECT_EQ(1, MultiByteToWideChar(1252, MB_PRECOMPOSED, "\xe9", 1, wb, 6));
    EXPECT_EQ(0xE9, wb[0]);
}

TEST_F(KernelCodePages, AnsiCodePageSwitch)
{
    EXPECT_EQ(1252u, GetACP());
    EXPECT_EQ(437u, GetOEMCP());
    EXPECT_FALSE(IsDBCSLeadByte(0x82));
    EXPECT_EQ("?", ToMb(CP_ACP, u"日"));

    PdSetAnsiCodePage(932);
    EXPECT_EQ(932u, GetACP());
    EXPECT_EQ(932u, GetOEMCP());
    struct Row {
        BYTE b;
        BOOL lead;
    } rows[] = {{0x41, FALSE}, {0x80, FALSE}, {0x81, TRUE}, {0x9F, TRUE}, {0xA0, FALSE},
                {0xB6, FALSE}, {0xDF, FALSE}, {0xE0, TRUE}, {0xFC, TRUE}, {0xFD, FALSE}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.b);
        EXPECT_EQ(r.lead, IsDBCSLeadByte(r.b));
        EXPECT_EQ(r.lead, IsDBCSLeadByteEx(932, r.b));
    }
    EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x82));
    EXPECT_EQ("\x93\xfa", ToMb(CP_ACP, u"日"));
    EXPECT_EQ("\x93\xfa", ToMb(CP_THREAD_ACP, u"日"));

    // Walking a double-byte string.
    const char *s = "a\x82\xa0" "b";
    EXPECT_EQ(s + 1, CharNextA(s));
    EXPECT_EQ(s + 3, CharNextA(s + 1));
    EXPECT_EQ(s + 1, CharPrevA(s, s + 3));
    EXPECT_EQ(s, CharPrevA(s, s + 1));
    EXPECT_EQ(s, CharPrevA(s, s));
}

TEST_F(KernelCodePages, LocaleValues)
{
    PdSetLocale(0x0409, 0x0409);
    WCHAR buf[8];
    EXPECT_EQ(2, GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, 8));
    EXPECT_WSTREQ(u"1", buf);
    EXPECT_EQ(2, GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, buf, 8));
    EXPECT_WSTREQ(u"1", buf);

    PdSetLocale(0x0411, 0x0411);
    EXPECT_EQ(0x0411u, GetUserDefaultLCID());
    EXPECT_EQ(0x0411, GetUserDefaultUILanguage());
    EXPECT_EQ(3, GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0));
    SetLastError(0);
    EXPECT_EQ(0, GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, 2));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ(3, GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, 8));
    EXPECT_WSTREQ(u"81", buf);
    DWORD num = 0;
    EXPECT_EQ(2, GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE | LOCALE_RETURN_NUMBER, (LPWSTR)&num, 2));
    EXPECT_EQ(0u, num);

    // A test may set one value of the user's locale.
    PdSetLocaleInfo(LOCALE_IMEASURE, u"1");
    EXPECT_EQ(2, GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, buf, 8));
    EXPECT_WSTREQ(u"1", buf);
    EXPECT_EQ(2, GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE | LOCALE_NOUSEROVERRIDE, buf, 8));
    EXPECT_WSTREQ(u"0", buf);
    PdSetLocaleInfo(LOCALE_IMEASURE, nullptr);
    EXPECT_EQ(2, GetLocaleInfoW(0x0411, LOCALE_IMEASURE, buf, 8));
    EXPECT_WSTREQ(u"0", buf);
    PdSetLocale(0x0409, 0x0409);
}

}  // namespace

namespace {

// What iconv makes of one UTF-16 code unit in code page cp: its bytes
// (one, or two where the page writes a letter and its mark), or -1.
int IconvBytes(iconv_t cd, char16_t u)
{
    char in[2] = {(char)(u & 0xFF), (char)(u >> 8)};
    unsigned char out[8];
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *ip = in, *op = (char *)out;
    size_t il = 2, ol = sizeof out;
    if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1)
        return -1;
    size_t len = sizeof out - ol;
    return len == 1 ? out[0] : len == 2 ? (out[0] << 8 | out[1]) : -1;
}

}  // namespace

// Every code unit through the single-byte code pages, against iconv: the
// same bytes where iconv has them; where it has none, the byte of the same
// value when the page leaves that byte undefined (it stands for the C1
// control both ways), else the default character.  1255 and 1258 compose
// and decompose letters and marks.
TEST_F(KernelCodePages, SingleBytePagesConvertEveryCharacterAsIconvDoes)
{
    const UINT pages[] = {437, 850, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
    int tried = 0;
    for (UINT cp : pages) {
        if (!IsValidCodePage(cp))
            continue;
        ++tried;
        SCOPED_TRACE(cp);
        const std::string name = "CP" + std::to_string(cp);
        iconv_t from = iconv_open(name.c_str(), "UTF-16LE"), to = iconv_open("UTF-16LE", name.c_str());
        ASSERT_NE(from, (iconv_t)-1);
        ASSERT_NE(to, (iconv_t)-1);
        bool byteDefined[256];
        for (int b = 0; b < 256; ++b) {
            char in = (char)b, *ip = &in;
            char16_t w[2];
            char *op = (char *)w;
            size_t il = 1, ol = sizeof w;
            iconv(to, nullptr, nullptr, nullptr, nullptr);
            byteDefined[b] = iconv(to, &ip, &il, &op, &ol) != (size_t)-1 && ol == sizeof w - 2;
        }
        int wrong = 0;
        for (uint32_t u = 0; u < 0x10000; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            int want = IconvBytes(from, (char16_t)u);
            bool def = false;
            if (want < 0 && u < 256 && !byteDefined[u])
                want = (int)u;
            else if (want < 0) {
                want = '?';
                def = true;
            }
            WCHAR w = (WCHAR)u;
            unsigned char out[2] = {0, 0};
            BOOL used = !def;
            int n = WideCharToMultiByte(cp, 0, &w, 1, (char *)out, 2, nullptr, &used);
            int got = n == 1 ? out[0] : n == 2 ? (out[0] << 8 | out[1]) : -1;
            if (got != want || (used != FALSE) != def) {
                if (++wrong <= 5)
                    ADD_FAILURE() << std::hex << "U+" << u << ": got 0x" << got << ", iconv says 0x" << want;
            }
        }
        EXPECT_EQ(wrong, 0);
        iconv_close(from);
        iconv_close(to);
    }
    EXPECT_GE(tried, 9);
}

namespace {

// UTF-8 cases: bytes, the UTF-16 they read as, and whether the strict flag
// refuses them.
struct Utf8Case {
    const char *what;
    std::string bytes;
    std::u16string text;
    bool invalid;
};

const Utf8Case kUtf8Cases[] = {
    {"ASCII", "plain", u"plain", false},
    {"two, three and four bytes", "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80", u"\u00e9\u65e5\U0001F600", false},
    {"continuation byte alone", "a\x80z", u"a\uFFFDz", true},
    {"overlong two-byte form", "\xc0\xaf", u"\uFFFD\uFFFD", true},
    {"overlong three-byte form, one per byte", "\xe0\x80\x80", u"\uFFFD\uFFFD\uFFFD", true},
    {"surrogate encoded", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD", true},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", true},
    {"cut inside a character, one replacement", "ab\xe6\x97", u"ab\uFFFD", true},
    {"cut four-byte form then ASCII", "\xf0\x9f\x98z", u"\uFFFDz", true},
    {"byte above F4", "\xf5x", u"\uFFFDx", true},
};

} // namespace

TEST_F(KernelCodePages, Utf8DecodingOfInvalidSequencesInEveryForm)
{
    for (const Utf8Case &c : kUtf8Cases) {
        SCOPED_TRACE(c.what);
        const int cb = (int)c.bytes.size();
        EXPECT_EQ(U8(c.text), U8(ToWide(CP_UTF8, c.bytes)));
        // The same through the strict flag: refused before anything is
        // written, or the same text.
        WCHAR buf[16];
        for (WCHAR &w : buf)
            w = 0x5A5A;
        SetLastError(0);
        int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), cb, buf, 16);
        if (c.invalid) {
            EXPECT_EQ(0, n);
            EXPECT_EQ((DWORD)ERROR_NO_UNICODE_TRANSLATION, GetLastError());
            EXPECT_EQ(0x5A5A, buf[0]);
            EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), cb, nullptr, 0));
        } else {
            EXPECT_EQ((int)c.text.size(), n);
            EXPECT_EQ(U8(c.text), U8(std::u16string(buf, buf + (n > 0 ? n : 0))));
        }
        // Every buffer one unit short takes what fits and fails.
        for (int cap = 1; cap < (int)c.text.size(); cap++) {
            for (WCHAR &w : buf)
                w = 0x5A5A;
            SetLastError(0);
            EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, c.bytes.data(), cb, buf, cap)) << cap;
            EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
            EXPECT_EQ(U8(c.text.substr(0, (size_t)cap)), U8(std::u16string(buf, buf + cap)));
            EXPECT_EQ(0x5A5A, buf[cap]);
        }
    }
    // The other way: a lone surrogate becomes U+FFFD, or is refused.
    const std::u16string lone = u"a\xD800z\xDC00";
    EXPECT_EQ("a\xef\xbf\xbdz\xef\xbf\xbd", ToMb(CP_UTF8, lone));
    char out[16];
    memset(out, 'Q', sizeof out);
    EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), (int)lone.size(), out, 16, nullptr,
                                     nullptr));
    EXPECT_EQ((DWORD)ERROR_NO_UNICODE_TRANSLATION, GetLastError());
    EXPECT_EQ('Q', out[0]);
}

TEST_F(KernelCodePages, LongUtf8TextsConvertWholeAndCutAtTheBuffer)
{
    // Runs of ASCII of every length between characters of every width.
    std::u16string text;
    const std::u16string wide[] = {u"\u00e9", u"\u65e5", u"\U0001F600"};
    for (int i = 0; i < 3000; i++) {
        text.append((size_t)(i % 37), (char16_t)('a' + i % 26));
        text += wide[i % 3];
    }
    std::string bytes = ToMb(CP_UTF8, text);
    EXPECT_EQ(53949u + 1000 * (2 + 3 + 4), bytes.size()); // the ASCII runs and the three widths
    EXPECT_EQ(U8(text), U8(ToWide(CP_UTF8, bytes)));
    // -1 counts the terminator both ways.
    EXPECT_EQ((int)text.size() + 1, MultiByteToWideChar(CP_UTF8, 0, bytes.c_str(), -1, nullptr, 0));
    EXPECT_EQ((int)bytes.size() + 1, WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr));
    // A buffer that ends inside a surrogate pair, or inside a character's
    // bytes, holds the units or bytes before its end.
    const size_t pair = text.find(u"\U0001F600");
    std::vector<WCHAR> w(text.size() + 1, 0x5A5A);
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), w.data(), (int)pair + 1));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ(0xD83D, w[pair]);
    EXPECT_EQ(0x5A5A, w[pair + 1]);
    const size_t at = bytes.find("\xe6\x97\xa5");
    std::vector<char> b(bytes.size() + 1, 'Q');
    EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), b.data(), (int)at + 2, nullptr,
                                     nullptr));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ(bytes.substr(0, at + 2), std::string(b.data(), at + 2));
    EXPECT_EQ('Q', b[at + 2]);
}
