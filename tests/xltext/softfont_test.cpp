// The job's soft-font list and the TrueType soft fonts: names, reuse of the
// oldest slot, sent-character maps; the "GT" header and the characters the
// driver writes, re-assembled into a font file and read by fontTools; the
// face of a collection picked by its family name and charset; the format-4
// cmap with Shift-JIS codes; and damaged font files, which go out
// as bitmap glyphs.
#include "xltexttest.h"

#include <functional>
#include <unistd.h>

using namespace xltext;

namespace {

namespace fs = std::filesystem;

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kDejaVuSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const char kLiberation[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char kLiberationSerifBold[] = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf";

Bytes ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string &path, const Bytes &b)
{
    std::ofstream(path, std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
}

uint16_t Get16(const Bytes &b, size_t at) { return (uint16_t)(b[at] << 8 | b[at + 1]); }
uint32_t Get32(const Bytes &b, size_t at) { return (uint32_t)Get16(b, at) << 16 | Get16(b, at + 2); }
void Put16(Bytes &b, size_t at, uint16_t v) { b[at] = (uint8_t)(v >> 8), b[at + 1] = (uint8_t)v; }
void Put32(Bytes &b, size_t at, uint32_t v) { Put16(b, at, (uint16_t)(v >> 16)), Put16(b, at + 2, (uint16_t)v); }

// Directory record of a table in a single font: {offset of the record, table offset, length}.
struct TableRec {
    size_t rec = 0;
    uint32_t at = 0, len = 0;
};
TableRec Table(const Bytes &f, const char *tag)
{
    uint16_t n = Get16(f, 4);
    for (uint16_t i = 0; i < n; ++i) {
        size_t r = 12 + 16u * i;
        if (memcmp(&f[r], tag, 4) == 0)
            return TableRec{r, Get32(f, r + 8), Get32(f, r + 12)};
    }
    return TableRec{};
}

class SoftFonts : public TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        char tmpl[] = "/tmp/pdxltextXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override
    {
        TextTest::TearDown();
        fs::remove_all(dir);
    }

    // Writes the font header and the characters of a checked piece for the
    // re-assembly script.
    void SaveDownload(const xlcheck::Result &r, const std::string &header, const std::string &chars)
    {
        Bytes h, c;
        for (const auto &op : r.ops) {
            if (op.name == "ReadFontHeader")
                h.insert(h.end(), op.data.begin(), op.data.end());
            if (op.name == "ReadChar") {
                const xlcheck::Attr *code = op.find(XLA_CharCode);
                uint16_t v = code ? (uint16_t)code->v.i[0] : 0;
                uint32_t n = (uint32_t)op.data.size();
                c.push_back((uint8_t)v), c.push_back((uint8_t)(v >> 8));
                for (int k = 0; k < 4; ++k)
                    c.push_back((uint8_t)(n >> (8 * k)));
                c.insert(c.end(), op.data.begin(), op.data.end());
            }
        }
        WriteAll(header, h);
        WriteAll(chars, c);
    }

    std::string dir;
};

TEST_F(SoftFonts, NamesAndTheListOfTheJob)
{
    CHAR name[64];
    BuildSoftFontName(1234, "Arial", &name);
    EXPECT_STREQ(name, "BP00001234Arial");
    BuildSoftFontName(7, std::string(80, 'x').c_str(), &name);
    EXPECT_EQ(strlen(name), 63u);

    // New fonts go to the next slot; beyond 20 the list grows one at a time.
    for (DWORD id = 1; id <= 25; ++id)
        EXPECT_FALSE(FindOrAddSoftFont(pe, "F", 64, id, 0, FALSE, FALSE));
    EXPECT_EQ(pe->gs.wSoftFontCount, 25);
    EXPECT_EQ(pe->gs.wSoftFontNext, 25);
    EXPECT_TRUE(FindOrAddSoftFont(pe, "F", 64, 3, 0, FALSE, FALSE));
    EXPECT_EQ(pe->gs.sFoundFont, 2);
    EXPECT_STREQ(XL_CurrentSoftFontName(pe), "BP00000003F");

    // A character is sent once for a variant.
    EXPECT_FALSE(TestAndMarkGlyphSent(pe, 0x41));
    EXPECT_TRUE(TestAndMarkGlyphSent(pe, 0x41));
    EXPECT_FALSE(TestAndMarkGlyphSent(pe, 0xFFFF));
    EXPECT_TRUE(TestAndMarkGlyphSent(pe, 0xFFFF));
    EXPECT_EQ(Take().size(), 0u);

    // The 201st font takes slot 0, whose font is removed first.
    for (DWORD id = 26; id <= 200; ++id)
        FindOrAddSoftFont(pe, "F", 64, id, 0, FALSE, FALSE);
    EXPECT_EQ(pe->gs.wSoftFontCount, 200);
    EXPECT_EQ(pe->gs.wSoftFontNext, 0);
    EXPECT_FALSE(FindOrAddSoftFont(pe, "F", 64, 201, 0, FALSE, FALSE));
    xlcheck::Result r = TakeChecked();
    ASSERT_EQ(CountOps(r, "RemoveFont"), 1u);
    EXPECT_EQ(FontNameOf(*FindOp(r, "RemoveFont")), "BP00000001F");
    EXPECT_EQ(pe->gs.wSoftFontCount, 200);
    EXPECT_EQ(pe->gs.sFoundFont, 0);
    EXPECT_STREQ(XL_CurrentSoftFontName(pe), "BP00000201F");
    EXPECT_EQ(pe->gs.wSoftFontNext, 1);

    // Bitmap fonts: one entry a name, a variant a font identity.
    EXPECT_FALSE(FindOrAddSoftFont(pe, "G", 64, 5, 0, FALSE, TRUE));
    EXPECT_TRUE(FindOrAddSoftFont(pe, "G", 64, 5, 0, FALSE, TRUE));

    Take();
    // Everything removed: one RemoveFont a font, the last font forgotten.
    pe->gs.dwTextState = 77;
    ASSERT_TRUE(RemoveAllSoftFonts(pe));
    r = TakeChecked();
    EXPECT_EQ(CountOps(r, "RemoveFont"), 200u);
    EXPECT_EQ(pe->gs.wSoftFontCount, 0);
    EXPECT_EQ(pe->gs.dwTextState, 0u);
    EXPECT_EQ(pe->gs.sFoundFont, -1);
    EXPECT_FALSE(TestAndMarkGlyphSent(pe, 0x41));   // no current font: nothing recorded
}

TEST_F(SoftFonts, AnotherStyleUnderTheSameNameReplacesTheFont)
{
    EXPECT_FALSE(FindOrAddSoftFont(pe, "F", 64, 9, 0, FALSE, FALSE));
    EXPECT_TRUE(FindOrAddSoftFont(pe, "F", 64, 9, 0, FALSE, FALSE));
    // Glyph-index text of the same font: the printer holds one font a name.
    EXPECT_FALSE(FindOrAddSoftFont(pe, "F", 64, 9, 0, TRUE, FALSE));
    xlcheck::Result r = TakeChecked();
    EXPECT_EQ(CountOps(r, "RemoveFont"), 1u);
    EXPECT_EQ(pe->gs.wSoftFontCount, 1);
    EXPECT_TRUE(FindOrAddSoftFont(pe, "F", 64, 9, 0, TRUE, FALSE));
}

TEST_F(SoftFonts, WithoutMemoryNothingIsRegistered)
{
    TestAllocFailAt(1);
    EXPECT_FALSE(FindOrAddSoftFont(pe, "F", 64, 1, 0, FALSE, FALSE));
    EXPECT_EQ(pe->gs.sFoundFont, -1);
    EXPECT_EQ(pe->gs.wSoftFontCount, 0);
    EXPECT_EQ(XL_CurrentSoftFontName(pe), nullptr);
    EXPECT_FALSE(TestAndMarkGlyphSent(pe, 'A'));
}

// The downloads of a text, re-assembled and compared by fontTools.
TEST_F(SoftFonts, DownloadedFontsReassembleIntoTheSourceFont)
{
    // A font without "cvt ", "fpgm" and "prep" (no font has "gdir").
    std::string bare = dir + "/bare.ttf";
    int st = -1;
    std::string out = Python("strip_tables.py", std::string(kDejaVu) + " " + bare + " cvt fpgm prep", &st);
    ASSERT_EQ(st, 0) << out;
    // A collection: the second face is found by its family name.
    std::string ttc = dir + "/pair.ttc";
    out = Shell(std::string("/usr/bin/python3 ") + PROJECT_TESTS_DIR "/platform_fonts/make_ttc.py " + ttc + " " +
                    kLiberation + " " + kDejaVuSerif + " 2>&1",
                &st);
    ASSERT_EQ(st, 0) << out;

    struct Case {
        const char *what;
        const char16_t *face;
        std::string file;
        int index;
        std::u16string text;
        const char *missing;     // global tables the header must leave out
    } cases[] = {
        {"DejaVu with composites", u"DejaVu Sans", kDejaVu, 0, u"Héllo Åç ñ ÿ 123", ""},
        {"Liberation", u"Liberation Sans", kLiberation, 0, u"Sphinx of black quartz", ""},
        {"Liberation Serif Bold", u"Liberation Serif", kLiberationSerifBold, 0, u"Judge my vow", ""},
        {"no cvt, fpgm, prep", u"DejaVu Sans", bare, 0, u"Bare é", "cvt fpgm prep"},
        {"collection, second face", u"DejaVu Serif", ttc, 1, u"Serif àé", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PdFontResetFaces();
        ASSERT_TRUE(PdFontAddFile(c.face, c.file.c_str(), c.index));
        FONTOBJ *pfo = Font(Lf(c.face, -120));
        STROBJ *s = Str(pfo, c.text);
        ASSERT_TRUE(Render(s, pfo));
        xlcheck::Result r = TakeChecked();
        ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
        ASSERT_NE(FindOp(r, "BeginFontHeader"), nullptr);
        ASSERT_NE(FindOp(r, "EndChar"), nullptr);
        std::string h = dir + "/h.bin", ch = dir + "/c.bin";
        SaveDownload(r, h, ch);
        // The header's directory leaves out the tables the font lacks.
        Bytes hb = ReadAll(h);
        ASSERT_GT(hb.size(), 8u + 6u + 108u);
        for (int i = 0; i < 6; ++i) {
            std::string tag((const char *)&hb[8 + 6 + 12 + 16 * i], 4);
            bool absent = Get32(hb, 8 + 6 + 12 + 16 * i + 12) == 0;
            bool want = std::string(c.missing).find(tag.substr(0, 3)) != std::string::npos || tag == "gdir";
            EXPECT_EQ(absent, want) << tag;
        }
        out = Python("reassemble.py", h + " " + ch + " " + c.file + " " + std::to_string(c.index) + " " + dir +
                                          "/out.ttf",
                     &st);
        EXPECT_EQ(st, 0) << out;
        EXPECT_EQ(out.substr(0, 3), "OK ") << out;

        // The same text again: no header, no character.
        STROBJ *again = Str(pfo, c.text);
        ASSERT_TRUE(Render(again, pfo));
        r = TakeChecked();
        EXPECT_EQ(FindOp(r, "BeginFontHeader"), nullptr);
        EXPECT_EQ(FindOp(r, "ReadChar"), nullptr);
        EXPECT_EQ(FindOp(r, "SetFont"), nullptr);
        ASSERT_NE(FindOp(r, "Text"), nullptr);
        // New characters only.
        STROBJ *more = Str(pfo, c.text + u"Z");
        ASSERT_TRUE(Render(more, pfo));
        r = TakeChecked();
        EXPECT_EQ(CountOps(r, "ReadChar"), 1u);
    }
}

// A composite's components each go out as a character of their own.
TEST_F(SoftFonts, CompositeComponentsAreSentAsComponents)
{
    ASSERT_TRUE(PdFontAddFile(u"DejaVu Sans", kDejaVu, 0));
    FONTOBJ *pfo = Font(Lf(u"DejaVu Sans", -120));
    STROBJ *s = Str(pfo, u"é");
    ASSERT_TRUE(Render(s, pfo));
    xlcheck::Result r = TakeChecked();
    ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
    // The default character (code 0xFFFF, glyph 0), then é and its two components.
    std::vector<int64_t> codes;
    for (const auto &op : r.ops)
        if (op.name == "ReadChar")
            codes.push_back(op.find(XLA_CharCode)->v.i[0]);
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0], 0xFFFF);
    EXPECT_EQ(codes[1], 0xE9);
    EXPECT_EQ(codes[2], 0xFFFF);
    EXPECT_EQ(codes[3], 0xFFFF);
}

// A face of a collection is picked by the family name recorded in the
// language of the font's charset. Korean names go with charset 129, the
// Hangul charset Korean Windows realises its fonts with; 130 is Johab, which
// those fonts never carry, so a Johab font finds no Korean name and gets
// the first face.
TEST_F(SoftFonts, KoreanNamesOfACollectionGoWithTheHangulCharset)
{
    FONTOBJ *pfo = Font(Lf(u"DejaVu Sans", -120));
    IFIMETRICS *ifi = FONTOBJ_pifi(pfo);
    ASSERT_NE(ifi, nullptr);
    const WCHAR *family = (const WCHAR *)((const BYTE *)ifi + ifi->dpwszFamilyName);
    std::u16string name;
    for (const WCHAR *w = family; *w; ++w)
        name += (char16_t)*w;
    // Two faces, each with one 'name' table holding one family name
    // (platform 3, encoding 1, name id 1): the first English, the second Korean.
    const size_t face = 12 + 16, table = 6 + 12;
    const size_t cbName = table + 2 * name.size();
    Bytes ttc(20 + 2 * (face + cbName), 0);
    Put32(ttc, 0, 0x74746366);
    Put32(ttc, 4, 0x00010000);
    Put32(ttc, 8, 2);
    const uint16_t langs[2] = {0x409, 0x412};
    uint32_t bases[2];
    for (int f = 0; f < 2; ++f) {
        size_t base = 20 + f * (face + cbName), at = base + face;
        bases[f] = (uint32_t)base;
        Put32(ttc, 12 + 4 * f, (uint32_t)base);
        Put32(ttc, base, 0x00010000);
        Put16(ttc, base + 4, 1);
        Put32(ttc, base + 12, 0x6E616D65);
        Put32(ttc, base + 20, (uint32_t)at);
        Put32(ttc, base + 24, (uint32_t)cbName);
        Put16(ttc, at + 2, 1);
        Put16(ttc, at + 4, (uint16_t)table);
        Put16(ttc, at + 6, 3);
        Put16(ttc, at + 8, 1);
        Put16(ttc, at + 10, langs[f]);
        Put16(ttc, at + 12, 1);
        Put16(ttc, at + 14, (uint16_t)(2 * name.size()));
        for (size_t k = 0; k < name.size(); ++k)
            Put16(ttc, at + table + 2 * k, name[k]);
    }
    const BYTE savedCharset = ifi->jWinCharSet;
    ifi->jWinCharSet = HANGUL_CHARSET;
    EXPECT_EQ(FindTtcFontOffset(pfo, ttc.data(), (DWORD)ttc.size()), bases[1]);
    // No name fits: the first face.
    ifi->jWinCharSet = JOHAB_CHARSET;
    EXPECT_EQ(FindTtcFontOffset(pfo, ttc.data(), (DWORD)ttc.size()), bases[0]);
    ifi->jWinCharSet = savedCharset;
}

// Format 4 with Shift-JIS codes (encoding 2): a character is looked up by
// its code in code page 932.
TEST_F(SoftFonts, ShiftJisCmapsAreReadByTheCodePageCode)
{
    // Two segments: 0x82A0-0x82A2 -> 10-12 by delta, 0x41-0x42 through the
    // glyph id array (20, 0), then the closing 0xFFFF segment.
    Bytes sub(14 + 6 * 4 + 2 + 4, 0);
    Put16(sub, 0, 4);
    Put16(sub, 2, (uint16_t)sub.size());
    Put16(sub, 6, 6);                         // segCountX2
    const uint16_t end[3] = {0x42, 0x82A2, 0xFFFF}, start[3] = {0x41, 0x82A0, 0xFFFF};
    const uint16_t delta[3] = {0, (uint16_t)(10 - 0x82A0), 1}, range[3] = {6, 0, 0};
    for (int i = 0; i < 3; ++i) {
        Put16(sub, 14 + 2 * i, end[i]);
        Put16(sub, 14 + 6 + 2 + 2 * i, start[i]);
        Put16(sub, 14 + 12 + 2 + 2 * i, delta[i]);
        Put16(sub, 14 + 18 + 2 + 2 * i, range[i]);
    }
    Put16(sub, 14 + 24 + 2, 20);
    Put16(sub, 14 + 24 + 4, 0);
    TTDOWNLOADINFO ti = {};
    ti.pCmap = sub.data();
    ti.cbCmap = (DWORD)sub.size();
    ti.wSegCountX2 = 6;
    ti.wSegCount = 3;
    ti.wEndCountAt = 14;
    ti.wStartCountAt = 14 + 6 + 2;
    ti.wIdDeltaAt = ti.wStartCountAt + 6;
    ti.wEncodingId = 2;
    EXPECT_EQ(TrueTypeGlyphIndex(&ti, 0x3042), 10);    // あ is 0x82A0 in code page 932
    EXPECT_EQ(TrueTypeGlyphIndex(&ti, 0x3044), 12);    // い is 0x82A2
    EXPECT_EQ(TrueTypeGlyphIndex(&ti, 0x41), 20);
    EXPECT_EQ(TrueTypeGlyphIndex(&ti, 0x42), 0);       // 0 in the array stays 0
    EXPECT_EQ(TrueTypeGlyphIndex(&ti, 0x43), 0);
    ti.wEncodingId = 1;                                // Unicode: no re-encoding
    EXPECT_EQ(TrueTypeGlyphIndex(&ti, 0x3042), 0);
    // An idRangeOffset pointing past the subtable reads nothing.
    Put16(sub, 14 + 18 + 2, 400);
    ti.wEncodingId = 2;
    EXPECT_EQ(TrueTypeGlyphIndex(&ti, 0x41), 0);
    ti.pCmap = nullptr;
}

// A character the code page of a Shift-JIS or Wansung subtable cannot hold
// has no glyph of its own (the font's default one stands for it), never the
// glyph of the conversion's '?'.
TEST_F(SoftFonts, ACharacterTheCodePageCannotHoldIsNotAQuestionMark)
{
    // One segment 0x20-0x7E -> +100, then the closing 0xFFFF segment.
    Bytes sub(14 + 4 * 4 + 2, 0);
    Put16(sub, 0, 4);
    Put16(sub, 2, (uint16_t)sub.size());
    Put16(sub, 6, 4);
    const uint16_t end[2] = {0x7E, 0xFFFF}, start[2] = {0x20, 0xFFFF}, delta[2] = {100, 1};
    for (int i = 0; i < 2; ++i) {
        Put16(sub, 14 + 2 * i, end[i]);
        Put16(sub, 14 + 4 + 2 + 2 * i, start[i]);
        Put16(sub, 14 + 8 + 2 + 2 * i, delta[i]);
    }
    TTDOWNLOADINFO ti = {};
    ti.pCmap = sub.data();
    ti.cbCmap = (DWORD)sub.size();
    ti.wSegCountX2 = 4;
    ti.wSegCount = 2;
    ti.wEndCountAt = 14;
    ti.wStartCountAt = 14 + 4 + 2;
    ti.wIdDeltaAt = ti.wStartCountAt + 4;
    const struct {
        WORD encoding;
        WCHAR c;
        WORD want;
    } rows[] = {
        {2, u'A', 'A' + 100}, {2, u'?', '?' + 100}, {2, 0xAC00, 0},   // a Hangul syllable in code page 932
        {5, u'A', 'A' + 100}, {5, 0x3042, 0},                         // a kana in the ANSI code page
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::to_string(r.encoding) + " " + std::to_string(r.c));
        ti.wEncodingId = r.encoding;
        EXPECT_EQ(TrueTypeGlyphIndex(&ti, r.c), r.want);
    }
    ti.pCmap = nullptr;
}

// Damaged font files: every one is refused by the check and goes out as
// bitmap glyphs, never as a soft font read past the file.
TEST_F(SoftFonts, DamagedFontsFallBackToBitmapGlyphs)
{
    const Bytes good = ReadAll(kLiberation);
    ASSERT_GT(good.size(), 1000u);
    const TableRec loca = Table(good, "loca"), glyf = Table(good, "glyf"), maxp = Table(good, "maxp"),
                   head = Table(good, "head"), hhea = Table(good, "hhea"), cmap = Table(good, "cmap");
    ASSERT_TRUE(loca.at && glyf.at && maxp.at && head.at && hhea.at && cmap.at);
    const bool longLoca = Get16(good, head.at + 50) == 1;
    auto locaAt = [&](uint32_t gi) { return longLoca ? Get32(good, loca.at + 4 * gi) : 2u * Get16(good, loca.at + 2 * gi); };
    auto setLoca = [&](Bytes &f, uint32_t gi, uint32_t v) {
        if (longLoca)
            Put32(f, loca.at + 4 * gi, v);
        else
            Put16(f, loca.at + 2 * gi, (uint16_t)(v / 2));
    };
    // The first composite glyph of the font.
    uint16_t numGlyphs = Get16(good, maxp.at + 4);
    uint32_t composite = 0;
    for (uint32_t gi = 0; gi < numGlyphs && !composite; ++gi)
        if (locaAt(gi + 1) > locaAt(gi) && (int16_t)Get16(good, glyf.at + locaAt(gi)) < 0)
            composite = gi;
    ASSERT_NE(composite, 0u);

    struct Case {
        const char *what;
        std::function<void(Bytes &)> damage;
    } cases[] = {
        {"truncated in the glyf table", [&](Bytes &f) { f.resize(glyf.at + glyf.len / 2); }},
        {"truncated directory", [&](Bytes &f) { f.resize(40); }},
        {"a table past the end", [&](Bytes &f) { Put32(f, glyf.rec + 12, (uint32_t)f.size()); }},
        {"loca past glyf", [&](Bytes &f) { setLoca(f, 5, glyf.len + 64); }},
        {"loca going back", [&](Bytes &f) { setLoca(f, 6, 0); setLoca(f, 5, locaAt(7)); }},
        {"a composite that includes itself",
         [&](Bytes &f) { Put16(f, glyf.at + locaAt(composite) + 12, (uint16_t)composite); }},
        {"a component beyond the glyphs",
         [&](Bytes &f) { Put16(f, glyf.at + locaAt(composite) + 12, (uint16_t)(numGlyphs + 5)); }},
        {"70,000 glyphs asked: more than loca holds", [&](Bytes &f) { Put16(f, maxp.at + 4, 0xFFFF); }},
        {"hmtx shorter than its metrics", [&](Bytes &f) { Put16(f, hhea.at + 34, 0xFFFF); }},
        {"cmap with a record past the table", [&](Bytes &f) { Put16(f, cmap.at + 2, 0x7FFF); }},
        {"unknown loca format", [&](Bytes &f) { Put16(f, head.at + 50, 7); }},
    };
    int rendered = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        c.damage(bad);
        // The check refuses the file.
        FONTOBJ *pfo = Font(Lf(u"Arial", -100));
        XLTTIMAGE img = {bad.data(), (DWORD)bad.size(), 0};
        EXPECT_FALSE(CheckTrueTypeFont(pfo, &img));
        XL_FreeFontContext(pfo);
        // Text in a face of the damaged file (when the font service takes
        // it) goes out as bitmap glyphs.
        std::string path = dir + "/bad.ttf";
        WriteAll(path, bad);
        PdFontResetFaces();
        if (!PdFontAddFile(u"Broken Face", path.c_str(), 0))
            continue;
        FONTOBJ *broken = Font(Lf(u"Broken Face", -100));
        if (!broken)
            continue;
        ++rendered;
        STROBJ *s = Str(broken, u"Abc");
        ASSERT_TRUE(Render(s, broken));
        xlcheck::Result r = TakeChecked();
        EXPECT_TRUE(r.errors.empty()) << Joined(r.errors);
        bool bitmap = false;
        for (const auto &op : r.ops)
            if (op.name == "ReadFontHeader" && op.data.size() >= 2 && op.data[0] == 'B' && op.data[1] == 'R')
                bitmap = true;
        EXPECT_TRUE(bitmap);
        for (const auto &op : r.ops)
            EXPECT_FALSE(op.name == "ReadFontHeader" && op.data.size() >= 2 && op.data[0] == 'G' && op.data[1] == 'T');
    }
    EXPECT_GT(rendered, 0);
    // The sound file passes.
    FONTOBJ *pfo = Font(Lf(u"Arial", -100));
    XLTTIMAGE img = {good.data(), (DWORD)good.size(), 0};
    EXPECT_TRUE(CheckTrueTypeFont(pfo, &img));
}

// The PDEV reset makes the list anew with 20 entries and writes nothing;
// freeing the cache frees it.
TEST_F(XlTest, ThePdevResetMakesTheSoftFontListAnew)
{
    for (DWORD id = 1; id <= 30; ++id)
        FindOrAddSoftFont(pe, "F", 64, id, 0, FALSE, FALSE);
    ASSERT_EQ(pe->gs.wSoftFontCount, 30);
    pe->gs.dwTextState = 5;
    XL_ResetGSCacheForPdev(&pe->gs);
    EXPECT_EQ(Take().size(), 0u);
    EXPECT_NE(pe->gs.pSoftFonts, nullptr);
    EXPECT_EQ(pe->gs.wSoftFontCount, 0);
    EXPECT_EQ(pe->gs.wSoftFontNext, 0);
    EXPECT_EQ(pe->gs.sFoundFont, -1);
    EXPECT_EQ(pe->gs.dwTextState, 0u);
    // The page reset keeps the list.
    FindOrAddSoftFont(pe, "F", 64, 1, 0, FALSE, FALSE);
    XL_ResetGSCacheForPage(&pe->gs, FALSE);
    EXPECT_EQ(pe->gs.wSoftFontCount, 1);
    XL_FreeGSCache(&pe->gs);
    EXPECT_EQ(pe->gs.pSoftFonts, nullptr);
    EXPECT_EQ(TestAllocOutstanding(), 0);
}

}  // namespace
