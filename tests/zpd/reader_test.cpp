// The description-file reader on bytes in memory: section walk, entries,
// strings, ranges, pairs, and what it does with damaged files.
#include <gtest/gtest.h>

#include "zpdtest.h"

#include <cstring>
#include <functional>

using namespace zpdtest;

namespace {

// Compiles short description sources to bytes, wraps them in a Mem and runs the reader on them, so
// that each expected value can be seen in the source text beside it. This text has one section of
// each form the tests need: a value range, plain entries, typed options, pairs and long pairs.
// Lookups start from a section name, go on to its header and index, and from there to entries,
// records and strings by file offset. The damage tests patch those offsets in the compiled bytes
// and check that the reader refuses them or stops.
const char *kSmall = R"(@file = PDDEVDEP
[Copies] : value
min = -100
max = 100
default = 0

[CopiesX] : entries
*First = "One"
Second = "Two" ansi:"zwei"
Third = ""

[Paper] : option
A4 = "A4 paper" id=9 dev="A4"
*A3 = "A3 paper" id=8 dev="A3"

[DevInfo] : pairs
PDLType = 2.1
ColorDevice = TRUE

[RegistryKeySetting] : longpairs
VendorName = "Twelve chars"
)";

// The test framework builds a new fixture object for each test, so a test may patch bytes without
// affecting the others.
struct ReaderTest : ::testing::Test {
    std::vector<uint8_t> bytes = CompileText("small.zpds", kSmall);
};

TEST_F(ReaderTest, SectionsAreFoundByWholeNameWithoutCase)
{
    Mem m(bytes);
    DWORD copies = FindZpdSection(m.F(), "Copies");
    ASSERT_NE(copies, 0u);
    EXPECT_EQ(FindZpdSection(m.F(), "copies"), copies);
    EXPECT_EQ(FindZpdSection(m.F(), "COPIES"), copies);
    EXPECT_EQ(FindZpdSection(m.F(), "Copi"), 0u);              // only the beginning
    EXPECT_EQ(FindZpdSection(m.F(), "Missing"), 0u);
    ZPDSECTION h;
    // Offset 0 is what FindZpdSection returns for a name it does not find, so the header read must
    // refuse it; a failed lookup can then be passed straight on.
    EXPECT_FALSE(ReadZpdSectionHeader(m.F(), 0, &h));
}

// "Copies" does not find a section whose name merely begins with it, even
// when that section comes first in the chain, nor when it is the only one.
TEST(ReaderPrefix, CopiesDoesNotFindCopiesX)
{
    std::vector<uint8_t> both = CompileText("prefix.zpds", "@file = PDDEVDEP\n[CopiesX] : entries\n*A = \"a\"\n"
                                                           "[Copies] : value\nmax = 9\n");
    Mem m(both);
    DWORD x = FindZpdSection(m.F(), "CopiesX"), copies = FindZpdSection(m.F(), "Copies");
    ASSERT_NE(x, 0u);
    ASSERT_NE(copies, 0u);
    // This holds the test to its purpose: only with CopiesX earlier in the file would a comparison
    // of beginnings stop at the wrong section.
    EXPECT_LT(x, copies);
    ZPDSECTION h;
    ASSERT_TRUE(ReadZpdSectionHeader(m.F(), copies, &h));
    EXPECT_STREQ(h.szName, "Copies");

    std::vector<uint8_t> only = CompileText("prefix_only.zpds", "@file = PDDEVDEP\n[CopiesX] : entries\n*A = \"a\"\n");
    Mem n(only);
    EXPECT_NE(FindZpdSection(n.F(), "CopiesX"), 0u);
    EXPECT_EQ(FindZpdSection(n.F(), "Copies"), 0u);
}

// A name that fills its 32 bytes has no terminator: it is compared over
// those 32 bytes, whatever follows them, and an empty name finds nothing
// but an empty header name.
TEST_F(ReaderTest, ANameOfAllThirtyTwoBytesIsComparedOverThem)
{
    DWORD copies = 0;
    {
        // The offset is looked up in the unchanged bytes, and this Mem ends with the block, before
        // the name is overwritten and the result wrapped anew.
        Mem m(bytes);
        copies = FindZpdSection(m.F(), "Copies");
    }
    ASSERT_NE(copies, 0u);
    const std::string full(32, 'q');
    // A section's offset is also where its name starts, so this fills all 32 name bytes and leaves
    // no zero among them.
    std::copy(full.begin(), full.end(), bytes.begin() + copies);
    Mem m(bytes);
    EXPECT_EQ(FindZpdSection(m.F(), full.c_str()), copies);
    EXPECT_EQ(FindZpdSection(m.F(), std::string(32, 'Q').c_str()), copies);
    // Neither neighbour in length may match: 33 characters are one more than the field holds, and
    // with 31 the header still has a 'q' where the name ends.
    EXPECT_EQ(FindZpdSection(m.F(), (full + "q").c_str()), 0u);
    EXPECT_EQ(FindZpdSection(m.F(), std::string(31, 'q').c_str()), 0u);
    EXPECT_EQ(FindZpdSection(m.F(), "Copies"), 0u);
    EXPECT_EQ(FindZpdSection(m.F(), ""), 0u);
}

TEST_F(ReaderTest, SectionAtTheEndOffsetIsNotFound)
{
    // Move the end offset down to the second section: it is no longer valid.
    DWORD second = 0;
    {
        Mem m(bytes);
        second = FindZpdSection(m.F(), "CopiesX");
    }
    // The word at offset 4 of the file is the end offset, and a section must lie strictly below
    // it. Copies still does, CopiesX now sits exactly on it, and the walk stops there, so Paper
    // behind it is lost too although its bytes are intact.
    Put32(bytes, 4, second);
    Mem m(bytes);
    EXPECT_NE(FindZpdSection(m.F(), "Copies"), 0u);
    EXPECT_EQ(FindZpdSection(m.F(), "CopiesX"), 0u);
    EXPECT_EQ(FindZpdSection(m.F(), "Paper"), 0u);
}

TEST_F(ReaderTest, RangeReadsMaximumMinimumDefault)
{
    Mem m(bytes);
    // The presets differ from all three source values, so a field the read failed to fill would
    // show up below.
    ZPDRANGE r = {1, 2, 3};
    ASSERT_TRUE(ReadZpdRangeItem(m.F(), FindZpdSection(m.F(), "Copies") + ZPD_SECTION_RANGE_AT, &r));
    EXPECT_EQ(r.nMax, 100);
    EXPECT_EQ(r.nMin, -100);
    EXPECT_EQ(r.nDefault, 0);
}

TEST_F(ReaderTest, ChainAndTableAgreeAndDefaultResolves)
{
    Mem m(bytes);
    ZPDSECT s;
    ASSERT_TRUE(OpenZpdSection(m.F(), "CopiesX", &s));
    EXPECT_EQ(s.idx.dwCount, 3u);
    ZPDCHAIN ch;
    ZpdChainBegin(&s, &ch);
    ZPDENTRY e;
    DWORD off, i = 0;
    const char *keys[] = {"First", "Second", "Third"};
    // The chain hands out each entry with its own file offset, while the record table lists
    // offsets by slot. For plain entries the two must agree, so slot i has to hold the offset of
    // the i-th chain step.
    while (ZpdChainNext(m.F(), &ch, &e, &off)) {
        DWORD rec;
        ASSERT_TRUE(ReadZpdRecordOffset(m.F(), &s.idx, i, &rec));
        EXPECT_EQ(rec, off);
        CHAR key[32];
        ASSERT_TRUE(ReadZpdStringA(m.F(), e.dwKey, key, sizeof key));
        EXPECT_STREQ(key, keys[i]);
        i++;
    }
    EXPECT_EQ(i, 3u);
    DWORD past;
    // Three records use slots 0 to 2; slot 3 is the first one that must be refused.
    EXPECT_FALSE(ReadZpdRecordOffset(m.F(), &s.idx, 3, &past));
    CHAR def[32];
    ASSERT_TRUE(GetZpdSectionString(m.F(), "CopiesX", def, sizeof def));
    EXPECT_STREQ(def, "First");
    // Option records: the default is the typed record, whose first word is its key.
    ASSERT_TRUE(GetZpdSectionString(m.F(), "Paper", def, sizeof def));
    // The asterisk stands on the second line of Paper, so this answer cannot come from simply
    // taking the first record.
    EXPECT_STREQ(def, "A3");
    ASSERT_TRUE(OpenZpdSection(m.F(), "Paper", &s));
    ZPDOPTIONREC rec;
    ASSERT_TRUE(ReadZpdOptionItem(m.F(), s.idx.dwDefault, &rec));
    EXPECT_EQ(rec.nId, 8);
    EXPECT_STREQ(rec.szDevText, "A3");
}

TEST_F(ReaderTest, TextsAndAnsiValues)
{
    Mem m(bytes);
    ZPDSECT s;
    ASSERT_TRUE(OpenZpdSection(m.F(), "CopiesX", &s));
    ZPDCHAIN ch;
    ZpdChainBegin(&s, &ch);
    ZPDENTRY e1, e2, e3;
    // The chain keeps source order, so the three steps give First, Second and Third.
    ASSERT_TRUE(ZpdChainNext(m.F(), &ch, &e1, nullptr));
    ASSERT_TRUE(ZpdChainNext(m.F(), &ch, &e2, nullptr));
    ASSERT_TRUE(ZpdChainNext(m.F(), &ch, &e3, nullptr));
    // The reader accepts texts of up to 290 characters; one more unit holds the terminator.
    WCHAR text[291];
    ASSERT_TRUE(ReadZpdStringW(m.F(), e1.dwText, text, 291));
    EXPECT_EQ(Narrow(text), "One");
    CHAR a[291];
    ASSERT_TRUE(ReadZpdStringA(m.F(), e2.dwValueA, a, sizeof a));
    EXPECT_STREQ(a, "zwei");
    // An empty text reads FALSE and leaves the destination as it was.
    text[0] = 'x';
    text[1] = 0;
    EXPECT_FALSE(ReadZpdStringW(m.F(), e3.dwText, text, 291));
    EXPECT_EQ(Narrow(text), "x");
}

TEST_F(ReaderTest, PairsAndLongPairs)
{
    Mem m(bytes);
    CHAR v[256];
    ASSERT_TRUE(GetZpdPairValue(m.F(), "DevInfo", "pdltype", v, sizeof v));
    EXPECT_STREQ(v, "2.1");
    // PDL is only the beginning of PDLType: pair keys, like section names, are compared whole and
    // without case.
    EXPECT_FALSE(GetZpdPairValue(m.F(), "DevInfo", "PDL", v, sizeof v));
    ASSERT_TRUE(GetZpdLongPairValue(m.F(), "RegistryKeySetting", "vendorname", v, sizeof v));
    EXPECT_STREQ(v, "Twelve chars");
    // The same long pairs reached through slots 1..n of the record table.
    ZPDSECT s;
    ASSERT_TRUE(OpenZpdSection(m.F(), "RegistryKeySetting", &s));
    // The table counts one slot more than the source has pairs: the single pair gives 2 and is
    // reached through slot 1.
    ASSERT_EQ(s.idx.dwCount, 2u);
    DWORD rec;
    ASSERT_TRUE(ReadZpdRecordOffset(m.F(), &s.idx, 1, &rec));
    ZPDLONGPAIR lp;
    ASSERT_TRUE(ReadZpdBlock(m.F(), rec, sizeof lp, &lp));
    EXPECT_STREQ(lp.szKey, "VendorName");
    EXPECT_STREQ(lp.szValue, "Twelve chars");
}

TEST_F(ReaderTest, DefaultKeyMustFitItsBuffer)
{
    auto b = CompileText("def.zpds", "@file = PDDEVDEP\n[S7] : entries\n*Seven77 = \"x\"\n[S6] : entries\n*Six666 = \"x\"\n");
    // "Seven77" has 7 characters, "Six666" 6.
    Mem m(b);
    CHAR out[8];
    memset(out, 'q', sizeof out);
    // Seven characters and a terminator would fill the 8 bytes exactly, yet the call fails; the
    // six-character key, which leaves a byte over, is accepted. Code that sizes a key buffer has
    // to allow for that spare byte.
    EXPECT_FALSE(GetZpdSectionString(m.F(), "S7", out, 8));
    EXPECT_TRUE(GetZpdSectionString(m.F(), "S6", out, 8));
    EXPECT_STREQ(out, "Six666");
    EXPECT_FALSE(GetZpdSectionString(m.F(), "Missing", out, 8));
}

TEST(ReaderNumbers, ParseIntAndFirstNumber)
{
    // Leading spaces are skipped but a tab is not, one sign is taken, and reading stops at the
    // first character that is no digit. Text without a number gives 0, so the result alone cannot
    // tell it from a real zero.
    EXPECT_EQ(ParseIntA("  -42abc"), -42);
    EXPECT_EQ(ParseIntA("+7"), 7);
    EXPECT_EQ(ParseIntA("\t5"), 0);
    EXPECT_EQ(ParseIntA(""), 0);
    // The search runs to the first digit and ignores what stands before it, so the minus in Key-5
    // is lost. The digits are read as decimal, leading zero or not: 012 is 12. A letter ends the
    // number, which is why a1b2 gives 1 and not 12.
    EXPECT_EQ(GetFirstNumberA("Msg012"), 12);
    EXPECT_EQ(GetFirstNumberA("Message"), 0);
    EXPECT_EQ(GetFirstNumberA("Key-5"), 5);
    EXPECT_EQ(GetFirstNumberA("a1b2"), 1);
}

TEST(ReaderEmpty, EmptyFileFindsNothing)
{
    Mem m({});
    EXPECT_EQ(FindZpdSection(m.F(), "Copies"), 0u);
    ZPDSECT s;
    EXPECT_FALSE(OpenZpdSection(m.F(), "Copies", &s));
    CHAR v[32];
    EXPECT_FALSE(GetZpdSectionString(m.F(), "Copies", v, sizeof v));
    EXPECT_FALSE(GetZpdPairValue(m.F(), "DevInfo", "PDLType", v, sizeof v));
    DWORD d;
    EXPECT_FALSE(ReadZpdDword(m.F(), 0, &d));
    BYTE b;
    // With no bytes at all, the plain data read reports a count of 0, where the lookups above
    // report FALSE or offset 0.
    EXPECT_EQ(ReadZpdData(m.F(), &b, 1, 0), 0);
}

// Reads at the end of the file: the count is short, fixed-size reads fail
// and leave their output as it was.
TEST(ReaderEdges, ShortReadsFailAndLeaveOutputUntouched)
{
    std::vector<uint8_t> b = {1, 2, 3, 4, 5, 6};
    Mem m(b);
    BYTE out[8];
    memset(out, 0xEE, sizeof out);
    // Six bytes less the starting offset 2 leave 4, and the first one delivered is the byte 3.
    // Starting at 6, exactly the end, leaves none.
    EXPECT_EQ(ReadZpdData(m.F(), out, 8, 2), 4);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(ReadZpdData(m.F(), out, 8, 6), 0);
    DWORD d = 0xAAAAAAAA;
    EXPECT_FALSE(ReadZpdDword(m.F(), 4, &d));
    EXPECT_EQ(d, 0xAAAAAAAAu);
    // Offset and length must not be added in 32 bits: 0xFFFFFFFE + 4 wraps to 2, which would look
    // like a position inside this six-byte file.
    EXPECT_FALSE(ReadZpdDword(m.F(), 0xFFFFFFFE, &d));
    // This is the last offset with four bytes left; 3, 4, 5, 6 read low byte first give
    // 0x06050403.
    EXPECT_TRUE(ReadZpdDword(m.F(), 2, &d));
    EXPECT_EQ(d, 0x06050403u);
    ZPDOPTIONREC rec;
    memset(&rec, 0x11, sizeof rec);
    EXPECT_FALSE(ReadZpdOptionItem(m.F(), 0, &rec));
    EXPECT_EQ(rec.nId, 0x11111111);
}

TEST(ReaderEdges, StringsAreCutToTheBufferAndNeedTheirTerminator)
{
    std::vector<uint8_t> b(8 + 400, 'A');
    b[8 + 40] = 0;               // a 40-character string at 8
    b[8 + 100 + 290] = 0;        // 290 characters at 108: the longest accepted
    Mem m(b);
    CHAR small[8];
    memset(small, 'z', sizeof small);
    // The size passed is 5 although the array has 8 bytes, so the 40 characters are cut to four
    // and a terminator, and the fill behind them shows any overrun.
    ASSERT_TRUE(ReadZpdStringA(m.F(), 8, small, 5));
    EXPECT_STREQ(small, "AAAA");
    EXPECT_EQ(small[5], 'z'); // nothing written beyond the buffer
    CHAR big[300];
    EXPECT_TRUE(ReadZpdStringA(m.F(), 108, big, sizeof big));
    EXPECT_EQ(strlen(big), 290u);
    // One byte earlier the same terminator is 291 characters away. That is refused and not cut,
    // even though the 300-byte buffer could hold it: the limit is on the string in the file.
    EXPECT_FALSE(ReadZpdStringA(m.F(), 107, big, sizeof big)); // 291 characters
    EXPECT_FALSE(ReadZpdStringA(m.F(), 8, big, 0));

    std::vector<uint8_t> w(8 + 700, 0);
    for (int i = 0; i < 300; i++)
        w[8 + 2 * i] = 'B';
    Mem mw(w);
    WCHAR wout[300];
    EXPECT_FALSE(ReadZpdStringW(mw.F(), 8, wout, 300));      // no terminator within 291 units
    WCHAR wsmall[4] = {'q', 'q', 'q', 'q'};
    // Unit 200 of the 300 leaves 100 before the zeros, within the limit, so this read succeeds
    // where the one from unit 0 does not.
    ASSERT_TRUE(ReadZpdStringW(mw.F(), 8 + 2 * 200, wsmall, 3)); // 100 units, cut to 2
    EXPECT_EQ(Narrow(wsmall), "BB");
    EXPECT_EQ(wsmall[3], 'q');
}

// Damaged files: each read fails cleanly, none reads outside the file.
TEST(ReaderDamaged, MalformedFilesFailCleanly)
{
    const std::vector<uint8_t> good =
        CompileText("good.zpds", "@file = PDDEVDEP\n[First] : entries\n*Key = \"Text\"\n[Second] : entries\n*Other = \"More\"\n");
    Mem probe(good);
    const DWORD first = FindZpdSection(probe.F(), "First");
    const DWORD second = FindZpdSection(probe.F(), "Second");
    // The damage below relies on this: the file header takes 8 bytes and the first section follows
    // at once.
    ASSERT_EQ(first, 8u);
    ASSERT_NE(second, 0u);
    // Word 32 bytes into a section header: the offset of its first entry.
    const DWORD entry = Get32(good, first + 32);

    // One kind of damage: the first function patches a copy of the good file, the second states
    // what the reader must then do.
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> damage;
        std::function<void(ZPDFILE *)> check;
    };
    auto secondAbsent = [](ZPDFILE *f) { EXPECT_EQ(FindZpdSection(f, "Second"), 0u); };
    // The reader may give up at the section, at the chain or at the string, and all three are
    // accepted. Once an entry is delivered its key must be unreadable, and the default lookup has
    // to fail in any case.
    auto firstUnreadable = [](ZPDFILE *f) {
        ZPDSECT s;
        CHAR key[32];
        if (OpenZpdSection(f, "First", &s)) {
            ZPDCHAIN ch;
            ZpdChainBegin(&s, &ch);
            ZPDENTRY e;
            if (ZpdChainNext(f, &ch, &e, nullptr)) {
                EXPECT_FALSE(ReadZpdStringA(f, e.dwKey, key, sizeof key));
            }
        }
        EXPECT_FALSE(GetZpdSectionString(f, "First", key, sizeof key));
    };
    // Offsets patched in a section header: 32 first entry, 48 next section, 52 record count, 56
    // default, 60 record table. In an entry, 0 is the key string and 12 the next entry. The two
    // cuts leave 5 bytes of the 8-byte file header, and 22 bytes of the first section's header.
    std::vector<Case> cases = {
        {"truncated header", [](std::vector<uint8_t> &b) { b.resize(5); },
         [](ZPDFILE *f) { EXPECT_EQ(FindZpdSection(f, "First"), 0u); }},
        {"truncated section header", [](std::vector<uint8_t> &b) { b.resize(30); },
         [](ZPDFILE *f) { EXPECT_EQ(FindZpdSection(f, "First"), 0u); }},
        {"section offset past the end",
         [&](std::vector<uint8_t> &b) {
             // The end offset is raised as well; otherwise the walk would stop at that check and
             // never try to read the header past the end.
             Put32(b, 4, 0xFFFFFFF0u);
             Put32(b, first + 48, (uint32_t)b.size() + 100);
         },
         secondAbsent},
        {"section offset near 4 GiB", [&](std::vector<uint8_t> &b) {
             Put32(b, 4, 0xFFFFFFFFu);
             // Adding a 64-byte header to 0xFFFFFFF0 in 32 bits wraps to 48, an offset inside the
             // file, so a check on the wrapped sum would let it through.
             Put32(b, first + 48, 0xFFFFFFF0u);
         },
         secondAbsent},
        {"chain loop", [&](std::vector<uint8_t> &b) { Put32(b, first + 48, first); },
         [](ZPDFILE *f) {
             // The section now names itself as its successor, so a search for a name that is not
             // there must end by a limit of its own.
             EXPECT_EQ(FindZpdSection(f, "Second"), 0u);
             EXPECT_EQ(FindZpdSection(f, "Missing"), 0u);
         }},
        {"two-section loop", [&](std::vector<uint8_t> &b) { Put32(b, second + 48, first); },
         [](ZPDFILE *f) { EXPECT_EQ(FindZpdSection(f, "Missing"), 0u); }},
        {"entry offset past the end",
         [&](std::vector<uint8_t> &b) {
             // The entry begins 8 bytes before the end but its next field alone lies 12 bytes in,
             // so it starts inside the file and runs out of it.
             Put32(b, first + 32, (uint32_t)b.size() - 8);
             Put32(b, first + 56, (uint32_t)b.size() + 64);
         },
         [](ZPDFILE *f) {
             ZPDSECT s;
             ASSERT_TRUE(OpenZpdSection(f, "First", &s));
             ZPDCHAIN ch;
             ZpdChainBegin(&s, &ch);
             ZPDENTRY e;
             EXPECT_FALSE(ZpdChainNext(f, &ch, &e, nullptr));
             CHAR key[32];
             EXPECT_FALSE(GetZpdSectionString(f, "First", key, sizeof key));
         }},
        {"entry chain loops back",
         [&](std::vector<uint8_t> &b) {
             Put32(b, entry + 12, entry);
             // The inflated count must still pass the check on opening, so the table is put at 8
             // and made to fit: in a file of 200 bytes, 47 slots of 4 bytes end at 196.
             Put32(b, first + 52, (uint32_t)(b.size() - 8) / 4 - 1); // as many as the file can hold
             Put32(b, first + 60, 8);
         },
         [](ZPDFILE *f) {
             ZPDSECT s;
             if (!OpenZpdSection(f, "First", &s))
                 return;
             ZPDCHAIN ch;
             ZpdChainBegin(&s, &ch);
             ZPDENTRY e;
             DWORD n = 0;
             while (ZpdChainNext(f, &ch, &e, nullptr))
                 n++;
             // The record count is what ends the walk: an entry that points to itself is delivered
             // dwCount times and no more.
             EXPECT_EQ(n, s.idx.dwCount);
         }},
        {"key string without terminator",
         [&](std::vector<uint8_t> &b) {
             size_t at = b.size();
             // No zero follows the new key anywhere up to the end of the file.
             b.resize(at + 400, 'K');
             Put32(b, entry, (uint32_t)at);
         },
         firstUnreadable},
        {"key string offset past the end", [&](std::vector<uint8_t> &b) { Put32(b, entry, 0xFFFFFFFFu); },
         firstUnreadable},
        {"count larger than the file", [&](std::vector<uint8_t> &b) { Put32(b, first + 52, 0x40000000u); },
         [](ZPDFILE *f) {
             ZPDSECT s;
             // Slots take 4 bytes, so 0x40000000 of them come to 2 to the power of 32, which is 0
             // in 32 bits; a size check on that product would accept the count.
             EXPECT_FALSE(OpenZpdSection(f, "First", &s));
             CHAR key[32];
             EXPECT_FALSE(GetZpdSectionString(f, "First", key, sizeof key));
         }},
        {"record table past the end", [&](std::vector<uint8_t> &b) { Put32(b, first + 60, (uint32_t)b.size() - 2); },
         [](ZPDFILE *f) {
             // Only two bytes are left at the table's offset, less than a single slot.
             ZPDSECT s;
             EXPECT_FALSE(OpenZpdSection(f, "First", &s));
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the good file again, so damage does not add up.
        std::vector<uint8_t> b = good;
        c.damage(b);
        // An exact-size heap copy, so a read one byte too far is caught.
        Mem m(b);
        c.check(m.F());
    }
}

} // namespace
