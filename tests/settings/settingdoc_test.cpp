// The settings text document: how lines are split and classified, what a
// load and a save keep, quoted strings and integers.
#include "settingtest.h"
#include <vector>

using namespace settingtest;

namespace {

// "name|kind:key=value|..." of every section, for comparing a parse.
std::string Shape(const SETTINGDOC *d)
{
    // Narrows a UTF-16 string for the shape: a null pointer gives "", and each unit from 0x80 up
    // becomes '?'.
    auto a = [](const WCHAR *w) {
        std::string s;
        for (; w && *w; w++) s += *w < 0x80 ? (char)*w : '?';
        return s;
    };
    std::string out;
    for (const SETTINGSECT *s = d->pFirstSect; s; s = s->pNextSect) {
        out += "[" + a(s->pszName) + "]";
        for (const SETTINGLINE *l = s->pFirstLine; l; l = l->pNextLine) {
            // The kind goes out as its number: 0 for a comment, 1 for a line with a key, 2 for a
            // line without one, such as a blank line or "=x".
            out += "|" + std::to_string(l->nKind);
            if (l->nKind != SETTINGLINE_COMMENT) out += ":" + a(l->pszKey) + "=" + a(l->pszValue);
            else out += ":" + a(l->pszText);
        }
    }
    return out;
}

TEST(SettingDoc, ParseSplitsAndClassifiesLines)
{
    // The shape is what Shape prints. "a=1\r\n\r\nb=2" gives the unnamed section "[]", then
    // "|1:a=1", "|2:=" for the blank line and "|1:b=2". A last CR LF adds no line, as the second
    // case shows.
    struct Case {
        const char *text, *shape;
    } cases[] = {
        {"a=1", "[]|1:a=1"},
        {"a=1\r\n", "[]|1:a=1"},
        {"a=1\r\n\r\nb=2", "[]|1:a=1|2:=|1:b=2"},
        {"a=1\rb=2\nc", "[]|1:a=1\rb=2\nc"},            // lone CR and LF stay in the line
        {"a=1\r", "[]|1:a=1\r"},                         // a last CR stays too
        {"x=1\r\n[S]\r\ny=2", "[]|1:x=1[S]|1:y=2"},     // lines before the first header
        {"  [ a b ] ; note\r\nk = v ", "[ a b ]|1:k=v"}, // blanks inside the brackets kept
        {"[]\r\n[x\r\n", "[]|1:[]=|1:[x="},              // no headers
        {"[S]\r\n[S]\r\nk=2", "[S][S]|1:k=2"},           // two sections of one name
        {"=x\r\n  ; c=1\r\nno equals", "[]|2:=x|0:  ; c=1|1:no equals="},
        {"k=a=b", "[]|1:k=a=b"},
    };
    for (const Case &c : cases) {
        DocPtr d(Parse(U(c.text)));
        ASSERT_NE(d.p, nullptr) << c.text;
        EXPECT_EQ(Shape(d), c.shape) << c.text;
    }
    // Cleared so that the code read below must come from the refused call and not from an earlier
    // one.
    SetLastError(0);
    EXPECT_EQ(ParseSettingDoc(nullptr, 3), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ParseSettingDoc((const WCHAR *)u"a", 0), nullptr);
}

TEST(SettingDoc, LongNamesKeysAndValuesAreCutAsParsedButKeptRaw)
{
    // Each length lies beyond its limit: 300 over 255 for the name, 1100 and 1500 over 1023 for
    // key and value. The raw text must still hold 1100 + 1 + 1500 = 2601 characters.
    W name(300, 'n'), key(1100, 'k'), val(1500, 'v');
    DocPtr d(Parse(u"[" + name + u"]\r\n" + key + u"=" + val));
    ASSERT_NE(d.p, nullptr);
    EXPECT_EQ(W((const char16_t *)d->pFirstSect->pszName).size(), 255u);
    const SETTINGLINE *l = d->pFirstSect->pFirstLine;
    EXPECT_EQ(W((const char16_t *)l->pszKey).size(), 1023u);
    EXPECT_EQ(W((const char16_t *)l->pszValue).size(), 1023u);
    EXPECT_EQ(W((const char16_t *)l->pszText).size(), key.size() + 1 + val.size());
}

TEST(SettingDoc, SaveWritesHeadersAndOneBlankLineBetweenSections)
{
    // The header has blanks before it and text after it, both of which a save drops: " [A]
    // trailing" is written as "[A]". The comment and the line without '=' must come out as they
    // went in.
    DocPtr d(Parse(U("top=1\r\n; comment\r\n [A] trailing\r\nk=1\r\n[B]\r\nunknown line\r\n[C]\r\nz=3")));
    ASSERT_NE(d.p, nullptr);
    const W once = Text(d);
    EXPECT_EQ(once, U("top=1\r\n; comment\r\n[A]\r\nk=1\r\n\r\n[B]\r\nunknown line\r\n\r\n[C]\r\nz=3\r\n"));
    // When parsed again, the blank line before [B] is a line of section A itself. The serialiser
    // has to notice it, or each load and save would add one more.
    DocPtr again(Parse(once));
    EXPECT_EQ(Text(again), once); // the blank line is added once only
}

TEST(SettingDoc, LoadAndSaveKeepCommentsAndUnknownKeysAsUtf8WithBom)
{
    PdSandboxReset();
    const WCHAR *path = WSTR("C:\\s1.txt");
    // No BOM, no last CR LF, a two-byte character.
    PutFile(path, "; keep me\r\n[OEMDEV]\r\nnCopies=2\r\nsomething=else\r\nname=\"caf\xC3\xA9\"");
    DocPtr d(LoadSettingDoc(path));
    ASSERT_NE(d.p, nullptr);
    WCHAR buf[16] = {0};
    // The quotes are taken off and the bytes C3 A9 arrive as the single unit U+00E9.
    EXPECT_TRUE(GetDocString(d, WSTR("OEMDEV"), WSTR("name"), buf, 16));
    EXPECT_EQ(W((const char16_t *)buf), u"caf\u00e9");
    ASSERT_TRUE(SaveSettingDoc(d, WSTR("C:\\s2.txt")));
    // Compared byte for byte: the save adds the BOM and the last CR LF the input lacked, and keeps
    // the order of the lines, the unknown key and the quotes.
    EXPECT_EQ(GetFile(WSTR("C:\\s2.txt")),
              "\xEF\xBB\xBF; keep me\r\n[OEMDEV]\r\nnCopies=2\r\nsomething=else\r\nname=\"caf\xC3\xA9\"\r\n");
}

TEST(SettingDoc, LoadRefusesEmptyAndBomOnlyFilesAndSaveRefusesAnEmptyDocument)
{
    PdSandboxReset();
    PutFile(WSTR("C:\\empty.txt"), "");
    PutFile(WSTR("C:\\bom.txt"), "\xEF\xBB\xBF");
    SetLastError(0);
    EXPECT_EQ(LoadSettingDoc(WSTR("C:\\empty.txt")), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // A BOM alone leaves no text to parse, so the file is refused like an empty one.
    EXPECT_EQ(LoadSettingDoc(WSTR("C:\\bom.txt")), nullptr);
    EXPECT_EQ(LoadSettingDoc(WSTR("C:\\missing.txt")), nullptr);
    // Read straight after the missing file's load, before the next call can set another code.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(LoadSettingDoc(WSTR("")), nullptr);
    // A new document has no sections or lines, so there is nothing to write and the save fails.
    DocPtr d(CreateSettingDoc());
    EXPECT_FALSE(SaveSettingDoc(d, WSTR("C:\\out.txt")));
}

TEST(SettingDoc, IllFormedUtf8BecomesReplacementCharacters)
{
    PdSandboxReset();
    // C3 opens a two-byte character, but a quote follows. The load must still succeed, with one
    // U+FFFD in place of the broken character.
    PutFile(WSTR("C:\\bad.txt"), "[S]\r\nk=\"a\xC3\"");
    DocPtr d(LoadSettingDoc(WSTR("C:\\bad.txt")));
    ASSERT_NE(d.p, nullptr);
    WCHAR buf[8] = {0};
    GetDocString(d, WSTR("S"), WSTR("k"), buf, 8);
    EXPECT_EQ(W((const char16_t *)buf), u"a\ufffd");
}

TEST(SettingDoc, StringsRoundTripEscapedOnOneLine)
{
    DocPtr d(CreateSettingDoc());
    // Holds the characters that are written with a backslash (both quote marks, the backslash, CR
    // and LF) and blanks at both ends. The enclosing quotes keep those blanks, which a plain value
    // would lose when read.
    const W tricky = u"  say \"hi\" \\ it's\r\nnext ";
    ASSERT_TRUE(PutDocString(d, WSTR("S"), WSTR("t"), (const WCHAR *)tricky.c_str()));
    ASSERT_TRUE(PutDocString(d, WSTR("S"), WSTR("e"), WSTR("")));
    EXPECT_EQ(Text(d), U("[S]\r\nt=\"  say \\\"hi\\\" \\\\ it\\'s\\r\\nnext \"\r\ne=\"\"\r\n"));
    // Reads from a fresh parse of the saved text, so the escapes must survive the whole way out
    // and back, not just in memory.
    DocPtr back(Parse(Text(d)));
    WCHAR buf[64] = {0};
    ASSERT_TRUE(GetDocString(back, WSTR("S"), WSTR("t"), buf, 64));
    EXPECT_EQ(W((const char16_t *)buf), tricky);
    // Starts as "x" to tell two results apart: a present but empty value overwrites it with "", an
    // absent key leaves it.
    WCHAR keep[4] = {'x', 0};
    ASSERT_TRUE(GetDocString(back, WSTR("S"), WSTR("e"), keep, 4));
    EXPECT_EQ(W((const char16_t *)keep), u"");
    keep[0] = 'x';
    ASSERT_TRUE(GetDocString(back, WSTR("S"), WSTR("absent"), keep, 4));
    EXPECT_EQ(W((const char16_t *)keep), u"x"); // absent: left as it was
}

TEST(SettingDoc, StringDecodingTable)
{
    // cch is the capacity handed to the call, counted in characters with the terminator: 4 leaves
    // room for "abc" of "abcdef".
    struct Case {
        const char *raw, *out;
        DWORD cch;
    } cases[] = {
        {"\"a\\qb\"", "ab", 16},        // unknown escape: both dropped
        {"\"ab\\\"", "ab", 16},         // the last quote closes, the lone backslash goes
        {"ab\\", "ab", 16},             // lone last backslash dropped
        {"plain\\nx", "plain\nx", 16},  // escapes decoded unquoted too
        {"\"", "", 16},                 // a single quote character
        {"\"abcdef\"", "abc", 4},       // capacity - 1 characters
    };
    for (const Case &c : cases) {
        WCHAR buf[16];
        DocPtr n(Parse(U((std::string("[S]\r\nk=") + c.raw).c_str())));
        // Fills the buffer with non-zero units, so that a terminator the call did not write would
        // show in the comparison.
        memset(buf, 0x55, sizeof(buf));
        ASSERT_TRUE(GetDocString(n, WSTR("S"), WSTR("k"), buf, c.cch)) << c.raw;
        EXPECT_EQ(W((const char16_t *)buf), U(c.out)) << c.raw;
    }
}

TEST(SettingDoc, AnsiStringsConvertAndAnEmptyValueClearsTheField)
{
    DocPtr d(CreateSettingDoc());
    ASSERT_TRUE(PutDocStringA(d, WSTR("S"), WSTR("a"), "A4 tray"));
    CHAR buf[8];
    memset(buf, 'x', sizeof(buf));
    // "A4 tray" has 7 characters and needs 8 with its NUL, so this is the smallest buffer that
    // takes it.
    ASSERT_TRUE(GetDocStringA(d, WSTR("S"), WSTR("a"), buf, 8));
    EXPECT_STREQ(buf, "A4 tray");
    EXPECT_FALSE(GetDocStringA(d, WSTR("S"), WSTR("a"), buf, 7)); // does not fit with its NUL
    // Filled again so that the empty string below must come from the call. GetDocStringA clears
    // the field for an absent key, where GetDocString leaves it alone.
    memset(buf, 'x', sizeof(buf));
    ASSERT_TRUE(GetDocStringA(d, WSTR("S"), WSTR("absent"), buf, 8));
    EXPECT_STREQ(buf, "");
}

TEST(SettingDoc, IntegersTable)
{
    // Digits are read after an optional sign up to the first other character, so "  -12x" gives
    // -12. A text that starts otherwise, even with a quote, gives 0, and numbers beyond 32 bits
    // stop at the nearest end of the LONG range.
    struct Case {
        const char *raw;
        LONG v;
    } cases[] = {
        {"  -12x", -12}, {"+7", 7}, {"\"5\"", 0}, {"", 0}, {"abc", 0},
        {"2147483647", 2147483647}, {"-2147483648", (LONG)0x80000000u}, {"99999999999", 2147483647},
        {"-99999999999", (LONG)0x80000000u},
    };
    for (const Case &c : cases) {
        DocPtr d(Parse(U((std::string("[S]\r\nk=") + c.raw).c_str())));
        // No case expects 12345, so a call that returned TRUE without storing a number would be
        // noticed.
        LONG v = 12345;
        ASSERT_TRUE(GetDocInt(d, WSTR("S"), WSTR("k"), &v));
        EXPECT_EQ(v, c.v) << c.raw;
    }
    DocPtr d(CreateSettingDoc());
    // The document has no section yet: the call still succeeds and must set the 1 to 0.
    LONG v = 1;
    ASSERT_TRUE(GetDocInt(d, WSTR("S"), WSTR("k"), &v));
    EXPECT_EQ(v, 0);
    const LONG values[] = {0, -3, 200, 65535, (LONG)0x80000000u, 0x7FFFFFFF};
    for (LONG x : values) {
        ASSERT_TRUE(PutDocInt(d, WSTR("S"), WSTR("k"), x));
        ASSERT_TRUE(GetDocInt(d, WSTR("S"), WSTR("k"), &v));
        EXPECT_EQ(v, x);
    }
    EXPECT_EQ(Text(d), U("[S]\r\nk=2147483647\r\n")); // replaced in place
}

TEST(SettingDoc, GetAndPutValues)
{
    // Two lines of k in the first [S] and a second [S] with its own: reads and writes must both
    // settle on the first k of the first section.
    DocPtr d(Parse(U("[S]\r\nk = one \r\nk=two\r\n[S]\r\nk=three\r\nbare")));
    WCHAR buf[8];
    ASSERT_TRUE(GetDocValue(d, WSTR("S"), WSTR("k"), nullptr, buf, 8));
    EXPECT_EQ(W((const char16_t *)buf), u"one");
    ASSERT_TRUE(GetDocValue(d, WSTR("S"), WSTR("bare"), WSTR("dflt"), buf, 8)); // second section never found
    EXPECT_EQ(W((const char16_t *)buf), u"dflt");
    // Capacity 3 holds two characters and the terminator, so "one" is cut to "on" and the call
    // still returns TRUE.
    ASSERT_TRUE(GetDocValue(d, WSTR("S"), WSTR("k"), nullptr, buf, 3));
    EXPECT_EQ(W((const char16_t *)buf), u"on");
    // The blanks are stored, as the saved text below shows with "k=  spaced", but reading the
    // value trims them.
    ASSERT_TRUE(PutDocValue(d, WSTR("S"), WSTR("k"), WSTR("  spaced")));
    ASSERT_TRUE(GetDocValue(d, WSTR("S"), WSTR("k"), nullptr, buf, 8));
    EXPECT_EQ(W((const char16_t *)buf), u"spaced");
    ASSERT_TRUE(PutDocValue(d, WSTR("New"), WSTR("x"), WSTR("1")));
    EXPECT_EQ(Text(d), U("[S]\r\nk=  spaced\r\nk=two\r\n\r\n[S]\r\nk=three\r\nbare\r\n\r\n[New]\r\nx=1\r\n"));
    // The four calls below are refused in turn for an empty section name, an empty value, an empty
    // key and a buffer of no characters.
    SetLastError(0);
    EXPECT_FALSE(PutDocValue(d, WSTR(""), WSTR("x"), WSTR("1")));
    EXPECT_FALSE(PutDocValue(d, WSTR("S"), WSTR("x"), WSTR("")));
    EXPECT_FALSE(GetDocValue(d, WSTR("S"), WSTR(""), nullptr, buf, 8));
    EXPECT_FALSE(GetDocValue(d, WSTR("S"), WSTR("k"), nullptr, buf, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// A long section is searched through an index from key to line: the first
// line of a key is found as a walk of the lines finds it, also after lines
// were replaced and appended, with comment and keyless lines that look like
// keys and keys written twice.
TEST(SettingDoc, LongSectionsFindTheFirstLineOfAKeyAfterReplacesAndAppends)
{
    std::string text = "[S]\r\n; k3=comment\r\n=k4\r\n";
    // Keys k0 to k39 each hold their own number, so a value read back tells which line was found.
    for (int i = 0; i < 40; i++) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    text += "k30=dup\r\nk2=dup2\r\n[T]\r\nk30=other";
    DocPtr d(Parse(U(text.c_str())));
    ASSERT_NE(d.p, nullptr);
    const SETTINGSECT *s = FindSettingSect(d, WSTR("S"));
    ASSERT_NE(s, nullptr);
    // The yardstick for FindSettingLine: results are compared as pointers, so a later line with
    // the same key would fail. It starts from s->pFirstLine on each call and so sees replaced and
    // appended lines; s itself must stay valid through the puts.
    auto walk = [&](const W &key) -> const SETTINGLINE * {
        for (const SETTINGLINE *l = s->pFirstLine; l; l = l->pNextLine)
            if (l->nKind == SETTINGLINE_KEY && W((const char16_t *)l->pszKey) == key) return l;
        return nullptr;
    };
    auto checkAll = [&](const char *when) {
        // Besides the real keys come some that nearly match, with a blank before or after, and k40
        // and k41, which the parsed text does not have.
        std::vector<W> keys = {u"", u"zz", u"k", u"k30 ", u" k5"};
        for (int i = 0; i < 42; i++) keys.push_back(U(("k" + std::to_string(i)).c_str()));
        for (const W &k : keys)
            EXPECT_EQ(FindSettingLine(s, (const WCHAR *)k.c_str()), walk(k)) << when << " " << std::string(k.begin(), k.end());
    };
    auto get = [&](const WCHAR *key) {
        WCHAR buf[16];
        // The default "-" is no value in the document, so getting it back means the key was not
        // found.
        EXPECT_TRUE(GetDocValue(d, WSTR("S"), key, WSTR("-"), buf, 16));
        return W((const char16_t *)buf);
    };
    EXPECT_EQ(get(WSTR("k30")), u"30");
    EXPECT_EQ(get(WSTR("k2")), u"2");
    EXPECT_EQ(get(WSTR("k3")), u"3");
    EXPECT_EQ(get(WSTR("k40")), u"-");
    checkAll("parsed");

    ASSERT_TRUE(PutDocValue(d, WSTR("S"), WSTR("k30"), WSTR("a")));
    ASSERT_TRUE(PutDocValue(d, WSTR("S"), WSTR("k30"), WSTR("b"))); // the replaced line's replacement
    ASSERT_TRUE(PutDocInt(d, WSTR("S"), WSTR("k2"), 7));
    // The leading blank keeps the search from matching k5=5, so a line is appended instead of
    // replaced. Reading k5 must still give the earlier line's 5.
    ASSERT_TRUE(PutDocValue(d, WSTR("S"), WSTR(" k5"), WSTR("late"))); // a second line of k5
    ASSERT_TRUE(PutDocValue(d, WSTR("S"), WSTR("k40"), WSTR("new")));
    ASSERT_TRUE(PutDocString(d, WSTR("S"), WSTR("k40"), WSTR("newer")));
    EXPECT_EQ(get(WSTR("k30")), u"b");
    EXPECT_EQ(get(WSTR("k2")), u"7");
    EXPECT_EQ(get(WSTR("k5")), u"5");
    // PutDocString stores the value quoted and GetDocValue returns it undecoded, so the quotes are
    // part of what is read.
    EXPECT_EQ(get(WSTR("k40")), u"\"newer\"");
    checkAll("changed");

    // Replaced lines stay in their places, later duplicates are untouched, and new lines go to the
    // end of [S], ahead of the blank line before [T].
    const W out = Text(d);
    EXPECT_NE(out.find(U("k1=1\r\nk2=7\r\nk3=3\r\n")), W::npos);
    EXPECT_NE(out.find(U("k29=29\r\nk30=b\r\nk31=31\r\n")), W::npos);
    EXPECT_NE(out.find(U("k39=39\r\nk30=dup\r\nk2=dup2\r\n k5=late\r\nk40=\"newer\"\r\n\r\n[T]\r\nk30=other\r\n")),
              W::npos);
    // The same key in another section must not be reached by the puts to [S].
    WCHAR buf[16];
    ASSERT_TRUE(GetDocValue(d, WSTR("T"), WSTR("k30"), nullptr, buf, 16));
    EXPECT_EQ(W((const char16_t *)buf), u"other");
}

// A document of many sections finds a section through an index from name to
// section: the first section of a name, as a walk of the sections finds it,
// also for names given twice, the unnamed section, a name cut to 255
// characters, and sections appended after the index was made.
TEST(SettingDoc, ManySectionsFindTheFirstSectionOfANameAfterAppends)
{
    const std::string longName(300, 'L');
    // A line ahead of the first header makes the unnamed section, which the name "" has to find.
    std::string text = "lead=0\r\n";
    for (int i = 0; i < 30; i++) text += "[s" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
    text += "[s3]\r\nk=again\r\n[" + longName + "]\r\nk=long\r\n";
    DocPtr d(Parse(U(text.c_str())));
    ASSERT_NE(d.p, nullptr);
    auto walk = [&](const W &name) -> const SETTINGSECT * {
        for (const SETTINGSECT *s = d->pFirstSect; s; s = s->pNextSect)
            if (W((const char16_t *)s->pszName) == name) return s;
        return nullptr;
    };
    auto checkAll = [&](const char *when) {
        // The name of 300 characters must not be found, since the section holds it cut to 255; the
        // name of exactly 255 must be.
        std::vector<W> names = {u"", u"s", u"s3 ", u"New", U(longName.c_str()), U(longName.substr(0, 255).c_str())};
        for (int i = 0; i < 32; i++) names.push_back(U(("s" + std::to_string(i)).c_str()));
        for (const W &n : names)
            EXPECT_EQ(FindSettingSect(d, (const WCHAR *)n.c_str()), walk(n))
                << when << " " << std::string(n.begin(), n.begin() + std::min<size_t>(n.size(), 8));
    };
    auto get = [&](const WCHAR *sect) {
        WCHAR buf[16];
        EXPECT_TRUE(GetDocValue(d, sect, WSTR("k"), WSTR("-"), buf, 16));
        return W((const char16_t *)buf);
    };
    EXPECT_EQ(get(WSTR("s29")), u"29");
    EXPECT_EQ(get(WSTR("s3")), u"3");
    EXPECT_EQ(get(WSTR("s30")), u"-");
    checkAll("parsed");

    ASSERT_TRUE(PutDocValue(d, WSTR("s30"), WSTR("k"), WSTR("new"))); // a section appended
    ASSERT_TRUE(PutDocValue(d, WSTR("s3"), WSTR("k"), WSTR("put")));  // the first of the two
    // The second new section comes after lookups have already run, so it must be found along with
    // the first.
    ASSERT_TRUE(PutDocValue(d, WSTR("s31"), WSTR("k"), WSTR("newer")));
    EXPECT_EQ(get(WSTR("s30")), u"new");
    EXPECT_EQ(get(WSTR("s31")), u"newer");
    EXPECT_EQ(get(WSTR("s3")), u"put");
    checkAll("appended");
    // Only the first [s3] takes the new value, the second keeps "again", and the two new sections
    // follow each other in the order they were put.
    const W out = Text(d);
    EXPECT_NE(out.find(U("[s3]\r\nk=put\r\n\r\n[s4]")), W::npos);
    EXPECT_NE(out.find(U("[s3]\r\nk=again\r\n")), W::npos);
    EXPECT_NE(out.find(U("[s30]\r\nk=new\r\n\r\n[s31]\r\nk=newer\r\n")), W::npos);
}

} // namespace
