// The command file as the renderer reads it, over files built byte by byte
// where the compiler would refuse to write them.
#include "jobcmdtest.h"

#include <string.h>

namespace {

using namespace jobtest;

// Builds a command file: 8-byte header, then sections.
struct Builder {
    // The first eight bytes are kept for the magic and the end offset that Done fills in. They
    // also keep every record away from offset 0, so a link word of 0 can mean that there is no
    // record.
    std::vector<uint8_t> b = std::vector<uint8_t>(8, 0);
    // Offset of the section added last, whose next link is still open; 0 while the file has no
    // section.
    size_t lastSection = 0;

    // Appends n zero bytes and answers an offset, not a pointer, because a later resize may move
    // the buffer. Link and name fields that nobody sets stay 0.
    size_t Alloc(size_t n)
    {
        size_t at = b.size();
        b.resize(at + n, 0);
        return at;
    }
    // Writes the value low byte first: 600, which is 0x258, is stored as 58 02 00 00.
    void Put32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            b[at + i] = (uint8_t)(v >> (8 * i));
    }
    // Copies at most field bytes and adds no terminator. A shorter name is ended by the zeros from
    // Alloc, while one that fills the field runs straight into the word behind it.
    void PutName(size_t at, const std::string &s, size_t field)
    {
        memcpy(&b[at], s.data(), s.size() < field ? s.size() : field);
    }
    // A section with its index; answers its offset.  The table of groups
    // follows (count slots).
    size_t Section(const std::string &name, uint32_t count, uint32_t slots)
    {
        // A section takes 48 bytes: the name in 32, the offset of the next section at 36, the
        // group count at 40 and the offset of the group table at 44. count and slots are separate
        // so that a test can store a count that differs from the table's real size.
        size_t s = Alloc(40 + 8);
        PutName(s, name, 32);
        // The previous section can only be linked now, since this one's offset was not known when
        // it was written.
        if (lastSection)
            Put32(lastSection + 36, (uint32_t)s);
        lastSection = s;
        size_t table = Alloc(4 * slots);
        Put32(s + 40, count);
        Put32(s + 44, (uint32_t)table);
        return s;
    }
    // Reads the low three bytes of the table offset, so a built file has to stay below 16 MiB.
    size_t TableOf(size_t section) { return b[section + 44] | b[section + 45] << 8 | b[section + 46] << 16; }
    // A group row in slot i of the section's table; answers the row.
    size_t Group(size_t section, uint32_t slot, const std::string &name, uint32_t variants)
    {
        // A group row takes 40 bytes: the name in 32, the variant count at 32 and the offset of
        // the first variant at 36, which Variant fills in. The count is stored as given and not
        // checked against the chain.
        size_t g = Alloc(40);
        PutName(g, name, 32);
        Put32(g + 32, variants);
        Put32(TableOf(section) + 4 * slot, (uint32_t)g);
        return g;
    }
    // A variant row with its template (stored length given); chained behind
    // `prev` (a variant row) or made the group's first.
    size_t Variant(size_t group, size_t prev, const std::string &name, const std::string &text, uint32_t len)
    {
        // A variant row takes 44 bytes: the name in 32, the stored length at 32, the template's
        // offset at 36 and the next variant at 40. The length is written after the name, so it
        // directly follows a name of 32 bytes.
        size_t v = Alloc(44);
        PutName(v, name, 32);
        // One byte more than the text leaves a zero behind it, whatever length the row claims.
        size_t t = Alloc(text.size() + 1);
        memcpy(&b[t], text.data(), text.size());
        Put32(v + 32, len);
        Put32(v + 36, (uint32_t)t);
        if (prev)
            Put32(prev + 40, (uint32_t)v);
        else
            Put32(group + 36, (uint32_t)v);
        return v;
    }
    std::vector<uint8_t> Done(uint32_t end = 0)
    {
        // An end of 0 stands for the whole buffer; any other value is stored as it is, so a test
        // can close the file before its last section.
        Put32(0, ZPD_MAGIC_COMMAND);
        Put32(4, end ? end : (uint32_t)b.size());
        return b;
    }
};

// The caller owns the set that comes back and has to release it with FreeCommandSet.
CMDSET Load(std::vector<uint8_t> &bytes)
{
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    CMDSET s;
    LoadCommandSet(&f, &s);
    return s;
}

TEST(CommandFile, SectionsAreFoundByWholeNameInAnyCaseBeforeTheEndOffset)
{
    struct Row {
        const char *what;
        const char *stored;
        bool endBeforeStart;
        bool found;
    } rows[] = {
        {"as written", "PJL_StartCommand", false, true},
        {"lower case", "pjl_startcommand", false, true},
        {"longer name that begins like it", "PJL_StartCommandX", false, false},
        {"at or beyond the end offset", "PJL_StartCommand", true, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        Builder b;
        // This section is the control: it lies in front of the tested one and must load in all
        // four rows.
        size_t bp = b.Section("BeginPage", 1, 1);
        b.Variant(b.Group(bp, 0, "BP_InTray", 1), 0, "InTray1", "4", 2);
        size_t st = b.Section(r.stored, 1, 1);
        // The stored length is 15: fourteen characters, quotes and backslashes included, and the
        // terminator.
        b.Variant(b.Group(st, 0, "NonUI1", 1), 0, "StartJob", "\"@PJL JOB\\r\\n\"", 15);
        // For the last row the end offset is the start of the second section itself, 146 here, so
        // a section that begins exactly at the end already counts as outside.
        auto bytes = b.Done(r.endBeforeStart ? (uint32_t)st : 0);
        CMDSET s = Load(bytes);
        EXPECT_NE(s.pBeginPage, nullptr) << "the section before it is still read";
        EXPECT_EQ(s.pStart != nullptr, r.found);
        EXPECT_EQ(s.pEnd, nullptr);
        FreeCommandSet(&s);
    }
}

TEST(CommandFile, NamesAndTemplatesAreCutToTheirFields)
{
    Builder b;
    size_t st = b.Section("PJL_StartCommand", 1, 1);
    size_t g = b.Group(st, 0, std::string(40, 'G'), 3);
    // A 40-character name overflows its 32 bytes into the length word: the
    // 32 name bytes hold no terminator and the name is known by 31 of them.
    std::string longName = "V234567890123456789012345678901234567890";
    // The length 600 puts the byte 0x58 right behind the 32 name bytes, so the reader meets no
    // zero at the end of the name.
    size_t v1 = b.Variant(g, 0, longName.substr(0, 32), std::string(600, 'x'), 600);
    size_t v2 = b.Variant(g, v1, "Empty", "ignored", 0);
    b.Variant(g, v2, "Short", "abcdef", 4);
    auto bytes = b.Done();
    CMDSET s = Load(bytes);
    ASSERT_NE(s.pStart, nullptr);
    EXPECT_EQ(std::string(s.pStart[0].szName), std::string(31, 'G'));
    const CMDVARIANT *v = s.pStart[0].pVariants;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::string(v[0].szName), longName.substr(0, 31));
    EXPECT_EQ(strlen(v[0].szText), 511u) << "a template of 600 bytes keeps its first 511";
    EXPECT_EQ(std::string(v[1].szText), "") << "a stored length of 0 is the empty template";
    EXPECT_EQ(std::string(v[2].szText), "abc") << "length counts the terminator";
    EXPECT_EQ(v[3].szName[0], 0) << "the array ends with an empty row";
    EXPECT_EQ(FindCommandVariant(v, longName.substr(0, 31).c_str()), 0);
    // The search answers an index even when it fails: 3 is the empty row behind the three
    // variants, so the result can be used as an index without a check.
    EXPECT_EQ(FindCommandVariant(v, longName.substr(0, 32).c_str()), 3) << "not found: the end row";
    EXPECT_EQ(FindCommandVariant(v, "short"), 3) << "variant names match case-sensitively";
    FreeCommandSet(&s);
}

TEST(CommandFile, GroupCountsAboveTheLimitUseTheFirst512)
{
    Builder b;
    size_t st = b.Section("PJL_StartCommand", 600, 600);
    // The groups have no variants, as only their number matters here.
    for (uint32_t i = 0; i < 600; i++)
        b.Group(st, i, "G" + std::to_string(i), 0);
    auto bytes = b.Done();
    CMDSET s = Load(bytes);
    ASSERT_NE(s.pStart, nullptr);
    int n = 0;
    // The array carries no count; the row with an empty name ends it.
    while (s.pStart[n].szName[0])
        n++;
    EXPECT_EQ(n, 512);
    EXPECT_EQ(std::string(s.pStart[511].szName), "G511");
    FreeCommandSet(&s);
    // the compiler refuses to write such a file
    std::string src = "@file = PDCMDSET\n[PJL_StartCommand]\n";
    // 513 groups are one more than the reader takes.
    for (int i = 0; i < 513; i++)
        src += "group G" + std::to_string(i) + "\n  V = \"x\"\n";
    EXPECT_ANY_THROW(CompileCommands(src));
}

TEST(CommandFile, ChainsThatTurnBackEnd)
{
    // A variant chain that points at itself with a huge count, and a section
    // chain that points back at its own header.
    Builder b;
    // The count of 0xFFFFFFFF is no useful bound, so the reader has to stop on the looping chain
    // by itself.
    size_t st = b.Section("PJL_StartCommand", 1, 1);
    size_t g = b.Group(st, 0, "Loop", 0xFFFFFFFFu);
    size_t v = b.Variant(g, 0, "Again", "\"x\"", 4);
    // Offset 40 of a variant row and offset 36 of a section are their next links; both now lead
    // back to their own record.
    b.Put32(v + 40, (uint32_t)v);
    b.Put32(st + 36, (uint32_t)st);
    auto bytes = b.Done();
    CMDSET s = Load(bytes);
    ASSERT_NE(s.pStart, nullptr);
    const CMDVARIANT *vars = s.pStart[0].pVariants;
    ASSERT_NE(vars, nullptr);
    EXPECT_EQ(std::string(vars[0].szName), "Again");
    EXPECT_EQ(s.pEnd, nullptr) << "the section walk ended";
    FreeCommandSet(&s);
    // the compiler's listing of the same file ends too
    std::string listing;
    zpdc::Dump(bytes, &listing);
    EXPECT_LT(listing.size(), 64u * 1024 * 1024);
}

TEST(CommandFile, TheSampleFileHasItsFamiliesAndKeyPair)
{
    std::string src = ReadText(PD_DATA_DIR "/pdcmdset.zpds");
    CmdFile f(CompileCommands(src));
    ASSERT_NE(f.set.pBeginPage, nullptr);
    ASSERT_NE(f.set.pStart, nullptr);
    ASSERT_NE(f.set.pEnd, nullptr);
    const CMDVARIANT *trailer = FindCommandGroup(f.set.pEnd, "Trailer");
    ASSERT_NE(trailer, nullptr);
    // A missing variant would give the end row, whose name is empty, so a filled name proves that
    // EndJob was found.
    EXPECT_NE(trailer[FindCommandVariant(trailer, "EndJob")].szName[0], 0);
    EXPECT_EQ(f.set.nEncKeyId, 1);
    EXPECT_EQ(f.set.nEncModelId, 12);
}

TEST(CommandFile, MissingFileLeavesEverythingSilent)
{
    // The set is left uninitialised on purpose: LoadCommandSet must give a value to each field
    // checked below even without a file.
    CMDSET s;
    LoadCommandSet(nullptr, &s);
    EXPECT_EQ(s.pBeginPage, nullptr);
    EXPECT_EQ(s.pStart, nullptr);
    EXPECT_EQ(s.pEnd, nullptr);
    EXPECT_EQ(s.nEncKeyId, 1);
    EXPECT_EQ(s.nEncModelId, 0);
    Job j(&s);
    WriteJobStartCommands(&j.ctx);
    WriteJobEndCommands(&j.ctx);
    EXPECT_TRUE(j.out.empty());
}

TEST(PutCommandValue, BackslashPairsBecomeLineEndsAndTheCapacityHolds)
{
    struct Row {
        const char *in;
        BOOL utf8;
        DWORD cap;
        std::string want;
    } rows[] = {
        {"A\\\\B", FALSE, 16, "A\r\nB"},
        {"\\\\\\", FALSE, 16, "\r\n\\"},
        {"abcdef", FALSE, 3, "abc"},
        {"\xE9t\xE9", TRUE, 16, "\xC3\xA9t\xC3\xA9"},     // code page 1252 to UTF-8
        {"\xE9t\xE9", TRUE, 3, "\xC3\xA9t"},
        {"\xE9t\xE9", TRUE, 1, "\xC3"},                   // a sequence may be cut
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.in);
        BYTE buf[32];
        // The filler shows up any byte written past the capacity, and tells a written terminator
        // from an untouched byte.
        memset(buf, 0x55, sizeof buf);
        EXPECT_TRUE(PutCommandValue(r.in, r.utf8, buf, r.cap));
        EXPECT_EQ(std::string((char *)buf, r.want.size()), r.want);
        // The terminator is expected only where room is left; a value that fills the capacity,
        // such as abc in 3 bytes, gets none.
        if (r.want.size() < r.cap) {
            EXPECT_EQ(buf[r.want.size()], 0);
        }
        EXPECT_EQ(buf[r.cap], 0x55) << "nothing beyond the capacity";
    }
}

} // namespace
