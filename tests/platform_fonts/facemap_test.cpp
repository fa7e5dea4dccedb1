// Face map, font mapper and enumeration of the font service.
#include "pf_util.h"

#include <set>

#include <fontconfig/fontconfig.h>

using namespace pf;

namespace {

// Follows a requested face name through the font service: FindFace resolves it to a face with its
// files and character sets, Realize picks file, size and simulated styles for a whole LOGFONTW,
// and Enumerate lists what an application would be offered. Results are held against the font
// files themselves, through FreeType, and against fontconfig's own list. The list of faces and the
// ANSI code page are shared state, and changing either must affect later requests even when an
// equal request was answered before.
class FaceMapTest : public FontTest {};

TEST_F(FaceMapTest, EveryFaceTheDriverNamesResolvesToItsFont)
{
    // The rows cover the kinds of lookup: names in English and in Japanese, the same with a
    // leading '@', other names that lead to a known face such as Helvetica to Arial, and a name in
    // lower case. Whatever was asked, the face reports its one canonical name.
    struct Row {
        const char16_t *asked;
        const char *family;  // family name in the font file used
        const char16_t *face;  // the face it stands for
    } rows[] = {
        {u"Arial", "Liberation Sans", u"Arial"},
        {u"Times New Roman", "Liberation Serif", u"Times New Roman"},
        {u"Courier New", "Liberation Mono", u"Courier New"},
        {u"Symbol", "Standard Symbols PS", u"Symbol"},
        {u"Wingdings", "D050000L", u"Wingdings"},
        {u"ＭＳ ゴシック", "IPAGothic", u"MS Gothic"},
        {u"ＭＳ Ｐゴシック", "IPAPGothic", u"MS PGothic"},
        {u"ＭＳ 明朝", "IPAMincho", u"MS Mincho"},
        {u"ＭＳ Ｐ明朝", "IPAPMincho", u"MS PMincho"},
        {u"MS Gothic", "IPAGothic", u"MS Gothic"},
        {u"MS PMincho", "IPAPMincho", u"MS PMincho"},
        {u"@ＭＳ ゴシック", "IPAGothic", u"@MS Gothic"},
        {u"@ＭＳ Ｐゴシック", "IPAPGothic", u"@MS PGothic"},
        {u"@ＭＳ 明朝", "IPAMincho", u"@MS Mincho"},
        {u"@ＭＳ Ｐ明朝", "IPAPMincho", u"@MS PMincho"},
        {u"Courier", "Liberation Mono", u"Courier"},
        {u"System", "Liberation Sans", u"System"},
        {u"Helvetica", "Liberation Sans", u"Arial"},
        {u"Times", "Liberation Serif", u"Times New Roman"},
        {u"MS Shell Dlg", "Liberation Sans", u"Arial"},
        {u"arial", "Liberation Sans", u"Arial"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(U8(row.face));
        std::shared_ptr<const pdfont::Face> f = pdfont::FindFace(row.asked);
        ASSERT_TRUE(f);
        EXPECT_EQ(std::u16string(row.face), f->name);
        ASSERT_FALSE(f->styles.empty());
        // Opens the chosen file and reads its family name, so a wrong path or index is found even
        // if the face's own record looks right.
        FtFace ft(f->styles.front().path, f->styles.front().index);
        ASSERT_TRUE(ft.get());
        EXPECT_STREQ(row.family, ft->family_name);
        // The first style of a face must be the upright regular one.
        EXPECT_EQ(400, f->styles.front().weight);
        EXPECT_FALSE(f->styles.front().italic);
    }
    // An unknown name gives no face here; choosing a substitute is left to Realize.
    EXPECT_FALSE(pdfont::FindFace(u"No Such Face"));
}

// The face list takes its font files from the standard font folders
// without the system's whole configuration: it lists, for each face, files
// that the whole configuration lists under the face's family (TrueType or
// CFF), one for each style the whole configuration has.
TEST_F(FaceMapTest, FaceFilesAreTheWholeConfigurationsFiles)
{
    const struct {
        const char16_t *face;
        const char *family;
    } faces[] = {
        {u"Arial", "Liberation Sans"},     {u"Times New Roman", "Liberation Serif"},
        {u"Courier New", "Liberation Mono"}, {u"Symbol", "Standard Symbols PS"},
        {u"Wingdings", "D050000L"},         {u"MS Gothic", "IPAGothic"},
        {u"MS PMincho", "IPAPMincho"},
    };
    // The configuration belongs to the test and is destroyed at its end, after the last face has
    // been compared.
    FcConfig *config = FcInitLoadConfigAndFonts();
    ASSERT_TRUE(config);
    for (const auto &row : faces) {
        SCOPED_TRACE(row.family);
        // The argument list is variadic and ends at a null pointer. The cast makes sure that a
        // full pointer is passed.
        FcPattern *pat = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, (const FcChar8 *)row.family, (char *)nullptr);
        FcObjectSet *os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_WEIGHT, FC_SLANT, nullptr);
        FcFontSet *fs = FcFontList(config, pat, os);
        // A file can hold several fonts, so a font is identified by its path together with its
        // index.
        std::set<std::pair<std::string, int>> listed;
        // Sets merge repeats: two files with the same weight and slant count as one style, to
        // match the face's one file a style.
        std::set<std::pair<int, int>> styles;  // fontconfig's weight and slant
        // The test on fs covers a failed listing, which then leaves both sets empty and lets the
        // comparisons below report it.
        for (int i = 0; fs && i < fs->nfont; ++i) {
            FcChar8 *file = nullptr, *format = nullptr;
            int index = 0, weight = 0, slant = 0;
            FcPatternGetInteger(fs->fonts[i], FC_INDEX, 0, &index);
            FcPatternGetInteger(fs->fonts[i], FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(fs->fonts[i], FC_SLANT, 0, &slant);
            if (FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetString(fs->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch)
                continue;
            std::string fmt = (const char *)format;
            // Other formats are dropped before the styles are counted, or a style that exists only
            // in such a format would be expected of the face.
            if (fmt != "TrueType" && fmt != "CFF")
                continue;
            listed.insert({(const char *)file, index});
            styles.insert({weight, slant});
        }
        // The file and format strings belong to this set. They have been copied into the std::set
        // by now, so it can go.
        if (fs)
            FcFontSetDestroy(fs);
        FcObjectSetDestroy(os);
        FcPatternDestroy(pat);
        std::shared_ptr<const pdfont::Face> f = pdfont::FindFace(row.face);
        ASSERT_TRUE(f);
        // Files may differ from those another choice would give, but the number of styles may not:
        // none missing and none doubled.
        EXPECT_EQ(styles.size(), f->styles.size());
        for (const auto &st : f->styles)
            EXPECT_TRUE(listed.count({st.path, (int)st.index})) << st.path;
    }
    FcConfigDestroy(config);
}

TEST_F(FaceMapTest, FacesCarryTheirStylesAndCharacterSets)
{
    auto arial = pdfont::FindFace(u"Arial");
    ASSERT_TRUE(arial);
    ASSERT_EQ(4u, arial->styles.size());
    // A set, so the order of the styles does not matter here; weight and slope together must give
    // the four combinations.
    std::set<std::pair<LONG, bool>> styles;
    for (const auto &s : arial->styles)
        styles.insert({s.weight, s.italic});
    EXPECT_EQ((std::set<std::pair<LONG, bool>>{{400, false}, {400, true}, {700, false}, {700, true}}), styles);
    // The first character set matters: it is the one a font gets when the request names none the
    // face has.
    EXPECT_EQ(ANSI_CHARSET, arial->charsets.front());
    EXPECT_FALSE(arial->Fixed());

    auto gothic = pdfont::FindFace(u"MS Gothic");
    ASSERT_TRUE(gothic);
    // The Japanese font comes in one style, which is why the mapper has to simulate bold and
    // italic for it.
    EXPECT_EQ(1u, gothic->styles.size());
    EXPECT_TRUE(gothic->Fixed());
    EXPECT_NE(gothic->charsets.end(), std::find(gothic->charsets.begin(), gothic->charsets.end(), SHIFTJIS_CHARSET));

    for (const char16_t *sym : {u"Symbol", u"Wingdings"}) {
        auto f = pdfont::FindFace(sym);
        ASSERT_TRUE(f);
        // A symbol face carries the symbol set alone, with no ANSI set that ordinary text requests
        // could match.
        EXPECT_EQ(std::vector<BYTE>{SYMBOL_CHARSET}, f->charsets);
    }
    // Courier and Courier New use the same font file, but only Courier presents itself as a bitmap
    // face.
    EXPECT_TRUE(pdfont::FindFace(u"Courier")->raster);
    EXPECT_FALSE(pdfont::FindFace(u"Courier New")->raster);
}

// What the mapper makes of a request: file, face index, em height,
// simulations, character set and the name the font reports.
TEST_F(FaceMapTest, MapperChoosesFileStyleAndSize)
{
    // One request and what must come of it. A weight of 600 takes the bold file and 500 the
    // regular one. A height of 0 gives an em of 14 pixels. The em is held to 10000, also for
    // INT32_MIN, whose negation does not fit 32 bits.
    struct Row {
        LOGFONTW lf;
        const char *file;
        LONG em;
        // Simulation is expected only where the face has no file for the style: bold Arial has its
        // own file, bold ＭＳ ゴシック does not.
        bool simBold, simItalic;
        BYTE charset;
        // A face found by the name asked keeps that name, so Helvetica stays Helvetica although
        // its file is Arial's. When the character set or the pitch made the choice, the chosen
        // face's own name is reported.
        const char16_t *name;
    } rows[] = {
        {Lf(u"Arial", -16), "LiberationSans-Regular.ttf", 16, false, false, ANSI_CHARSET, u"Arial"},
        // A positive height is the cell height: 16 * 2048 / (1854 + 434).
        {Lf(u"Arial", 16), "LiberationSans-Regular.ttf", 14, false, false, ANSI_CHARSET, u"Arial"},
        {Lf(u"Arial", 0), "LiberationSans-Regular.ttf", 14, false, false, ANSI_CHARSET, u"Arial"},
        {Lf(u"Arial", -20, FW_BOLD), "LiberationSans-Bold.ttf", 20, false, false, ANSI_CHARSET, u"Arial"},
        {Lf(u"Arial", -20, FW_SEMIBOLD), "LiberationSans-Bold.ttf", 20, false, false, ANSI_CHARSET, u"Arial"},
        {Lf(u"Arial", -20, FW_MEDIUM), "LiberationSans-Regular.ttf", 20, false, false, ANSI_CHARSET, u"Arial"},
        {Lf(u"Arial", -20, FW_BOLD, true), "LiberationSans-BoldItalic.ttf", 20, false, false, ANSI_CHARSET, u"Arial"},
        {Lf(u"Times New Roman", -30, 0, true), "LiberationSerif-Italic.ttf", 30, false, false, ANSI_CHARSET, u"Times New Roman"},
        {Lf(u"Helvetica", -12), "LiberationSans-Regular.ttf", 12, false, false, ANSI_CHARSET, u"Helvetica"},
        {Lf(u"ＭＳ ゴシック", -24, FW_BOLD), "ipag.ttf", 24, true, false, ANSI_CHARSET, u"ＭＳ ゴシック"},
        {Lf(u"ＭＳ ゴシック", -24, 0, false, SHIFTJIS_CHARSET), "ipag.ttf", 24, false, false, SHIFTJIS_CHARSET, u"ＭＳ ゴシック"},
        {Lf(u"MS PMincho", -24, 0, true), "ipamp.ttf", 24, false, true, ANSI_CHARSET, u"MS PMincho"},
        {Lf(u"@ＭＳ Ｐゴシック", -24), "ipagp.ttf", 24, false, false, ANSI_CHARSET, u"@ＭＳ Ｐゴシック"},
        // The character set weighs more than the name.
        {Lf(u"Arial", -24, 0, false, SHIFTJIS_CHARSET), "ipag.ttf", 24, false, false, SHIFTJIS_CHARSET, u"MS Gothic"},
        {Lf(u"Arial", -24, 0, false, SYMBOL_CHARSET), "StandardSymbolsPS.otf", 24, false, false, SYMBOL_CHARSET, u"Symbol"},
        // Unknown faces go by pitch and family.
        {Lf(u"No Such Face", -10, 0, false, DEFAULT_CHARSET, 0, VARIABLE_PITCH | FF_ROMAN), "LiberationSerif-Regular.ttf", 10, false, false, ANSI_CHARSET, u"Times New Roman"},
        {Lf(u"No Such Face", -10, 0, false, DEFAULT_CHARSET, 0, FIXED_PITCH), "LiberationMono-Regular.ttf", 10, false, false, ANSI_CHARSET, u"Courier New"},
        {Lf(u"", -10), "LiberationSans-Regular.ttf", 10, false, false, ANSI_CHARSET, u"Arial"},
        {Lf(u"No Such Face", -10, 0, false, SHIFTJIS_CHARSET, 0, VARIABLE_PITCH | FF_ROMAN), "ipamp.ttf", 10, false, false, SHIFTJIS_CHARSET, u"MS PMincho"},
        // The bitmap Courier, passed by for TrueType only.
        {Lf(u"Courier", -13), "LiberationMono-Regular.ttf", 13, false, false, ANSI_CHARSET, u"Courier"},
        {Lf(u"Courier", -13, 0, false, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS, FIXED_PITCH | FF_MODERN), "LiberationMono-Regular.ttf", 13, false, false, ANSI_CHARSET, u"Courier New"},
        {Lf(u"Symbol", -12), "StandardSymbolsPS.otf", 12, false, false, SYMBOL_CHARSET, u"Symbol"},
        {Lf(u"Wingdings", -12, FW_BOLD), "D050000L.otf", 12, true, false, SYMBOL_CHARSET, u"Wingdings"},
        {Lf(u"Arial", -1000000), "LiberationSans-Regular.ttf", 10000, false, false, ANSI_CHARSET, u"Arial"},
        {Lf(u"Arial", INT32_MIN), "LiberationSans-Regular.ttf", 10000, false, false, ANSI_CHARSET, u"Arial"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(U8(row.lf.lfFaceName) + " " + std::to_string(row.lf.lfHeight) + " w" +
                     std::to_string(row.lf.lfWeight) + " cs" + std::to_string(row.lf.lfCharSet));
        std::shared_ptr<const pdfont::Font> f = pdfont::Realize(row.lf);
        ASSERT_TRUE(f);
        // Only the file name is compared, because font folders differ between systems.
        EXPECT_EQ(row.file, BaseName(f->file().path));
        EXPECT_EQ(0u, f->file().index);
        EXPECT_EQ(row.em, f->emPixels());
        EXPECT_EQ(row.simBold, f->simulatedBold());
        EXPECT_EQ(row.simItalic, f->simulatedItalic());
        EXPECT_EQ(row.charset, f->charSet());
        EXPECT_EQ(std::u16string(row.name), f->faceName());
    }
}

TEST_F(FaceMapTest, JapaneseSystemLocaleShowsJapaneseNamesAndSet)
{
    // Realized before the code page changes: the change is seen all the same.
    auto western = pdfont::Realize(Lf(u"No Such Face", -12, 0, false, DEFAULT_CHARSET, 0, VARIABLE_PITCH));
    ASSERT_TRUE(western);
    EXPECT_NE(u"ＭＳ Ｐゴシック", western->faceName());
    PdSetAnsiCodePage(932);
    std::shared_ptr<const pdfont::Font> f = pdfont::Realize(Lf(u"Arial", -12, 0, false, DEFAULT_CHARSET, 0, FIXED_PITCH));
    ASSERT_TRUE(f);
    EXPECT_EQ(ANSI_CHARSET, f->charSet());  // Arial has no Japanese set: its own first
    f = pdfont::Realize(Lf(u"MS Gothic", -12));
    // With code page 932 a face that has the Japanese set takes it by default; under the Western
    // page the mapper test expects ANSI_CHARSET for such a request.
    EXPECT_EQ(SHIFTJIS_CHARSET, f->charSet());
    // The name was asked for in English, so it is reported in English even under the Japanese
    // page.
    EXPECT_EQ(u"MS Gothic", f->faceName());
    f = pdfont::Realize(Lf(u"No Such Face", -12, 0, false, DEFAULT_CHARSET, 0, VARIABLE_PITCH));
    // Equal to the first request but for a changed code page, so a font remembered from before
    // must not be returned.
    EXPECT_EQ(u"ＭＳ Ｐゴシック", f->faceName());

    std::vector<pdfont::EnumEntry> all = pdfont::Enumerate(u"", SHIFTJIS_CHARSET);
    std::vector<std::u16string> names;
    for (const auto &e : all)
        names.push_back(e.elf.elfLogFont.lfFaceName);
    // Names are listed in Japanese now, upright faces first and then their '@' forms in the same
    // order.
    EXPECT_EQ((std::vector<std::u16string>{u"ＭＳ ゴシック", u"ＭＳ Ｐゴシック", u"ＭＳ 明朝", u"ＭＳ Ｐ明朝",
                                           u"@ＭＳ ゴシック", u"@ＭＳ Ｐゴシック", u"@ＭＳ 明朝", u"@ＭＳ Ｐ明朝"}),
              names);
}

TEST_F(FaceMapTest, EnumerationListsFacesStylesAndSets)
{
    // All faces: one entry per face and character set, regular style.
    std::vector<pdfont::EnumEntry> all = pdfont::Enumerate(u"", DEFAULT_CHARSET);
    // Collapses neighbouring entries of the same face. A face whose character sets were not listed
    // together would show up twice and fail the comparison.
    std::vector<std::u16string> faces;
    for (const auto &e : all)
        if (faces.empty() || faces.back() != e.elf.elfLogFont.lfFaceName)
            faces.push_back(e.elf.elfLogFont.lfFaceName);
    // The order is part of the check. The '@' faces come last, and names that only lead to another
    // face, such as Helvetica, are absent.
    EXPECT_EQ((std::vector<std::u16string>{u"Arial", u"Times New Roman", u"Courier New", u"Symbol", u"Wingdings",
                                           u"MS Gothic", u"MS PGothic", u"MS Mincho", u"MS PMincho", u"Courier",
                                           u"System", u"@MS Gothic", u"@MS PGothic", u"@MS Mincho", u"@MS PMincho"}),
              faces);
    for (const auto &e : all) {
        SCOPED_TRACE(U8(e.elf.elfLogFont.lfFaceName));
        EXPECT_EQ(std::u16string(e.elf.elfLogFont.lfFaceName), std::u16string(e.elf.elfFullName));
        EXPECT_EQ(u"Regular", std::u16string(e.elf.elfStyle));
        std::u16string name = e.elf.elfLogFont.lfFaceName;
        bool bitmap = name == u"Courier" || name == u"System";
        // The type follows how the face presents itself: Courier and System count as raster
        // although outline files stand behind them.
        EXPECT_EQ(bitmap ? (DWORD)RASTER_FONTTYPE : (DWORD)TRUETYPE_FONTTYPE, e.fontType);
        EXPECT_EQ(e.ntm.ntmTm.tmHeight, e.elf.elfLogFont.lfHeight);
        EXPECT_EQ(e.ntm.ntmTm.tmCharSet, e.elf.elfLogFont.lfCharSet);
        // Exactly one of the three flags may be set, so regular excludes bold and italic.
        EXPECT_EQ(NTM_REGULAR, e.ntm.ntmTm.ntmFlags & (NTM_REGULAR | NTM_BOLD | NTM_ITALIC));
    }

    // One face: every style for every set; the first is regular Western.
    std::vector<pdfont::EnumEntry> arial = pdfont::Enumerate(u"Arial", DEFAULT_CHARSET);
    // Four styles for each character set, and at least two sets, make eight entries; the remainder
    // test below catches a set with a style missing.
    ASSERT_GE(arial.size(), 8u);
    EXPECT_EQ(0u, arial.size() % 4);
    EXPECT_EQ(ANSI_CHARSET, arial[0].elf.elfLogFont.lfCharSet);
    EXPECT_EQ(u"Western", std::u16string(arial[0].elf.elfScript));
    std::set<std::u16string> full;
    // The first four entries belong to the first character set, so their full names cover the four
    // styles once each.
    for (size_t i = 0; i < 4; ++i)
        full.insert(arial[i].elf.elfFullName);
    EXPECT_EQ((std::set<std::u16string>{u"Arial", u"Arial Bold", u"Arial Italic", u"Arial Bold Italic"}), full);
    for (const auto &e : arial) {
        bool italic = e.ntm.ntmTm.ntmFlags & NTM_ITALIC;
        // Enumeration reports italic as 255 and not as 1, so callers must test for non-zero.
        EXPECT_EQ(italic ? 255 : 0, e.elf.elfLogFont.lfItalic);
        EXPECT_EQ(2048u, e.ntm.ntmTm.ntmSizeEM);
        // In font units, ascent and descent together: 1854 + 434 = 2288.
        EXPECT_EQ(2288u, e.ntm.ntmTm.ntmCellHeight);
        EXPECT_EQ(e.ntm.ntmTm.tmWeight, e.elf.elfLogFont.lfWeight);
        EXPECT_EQ(VARIABLE_PITCH | FF_SWISS, e.elf.elfLogFont.lfPitchAndFamily);
    }

    // A set the face lacks lists nothing; the symbol set lists the symbol faces.
    EXPECT_TRUE(pdfont::Enumerate(u"Arial", SHIFTJIS_CHARSET).empty());
    std::vector<pdfont::EnumEntry> sym = pdfont::Enumerate(u"", SYMBOL_CHARSET);
    // Each symbol face has one set and is listed in one style, hence two entries.
    ASSERT_EQ(2u, sym.size());
    EXPECT_EQ(u"Symbol", std::u16string(sym[0].elf.elfLogFont.lfFaceName));
    EXPECT_EQ(u"Wingdings", std::u16string(sym[1].elf.elfLogFont.lfFaceName));
    // Symbol's file is an OpenType font with PostScript outlines, which this flag tells from
    // TrueType ones.
    EXPECT_NE(0u, sym[0].ntm.ntmTm.ntmFlags & NTM_PS_OPENTYPE);
    // Helvetica can be found and realized, but it is no face of its own to enumerate.
    EXPECT_TRUE(pdfont::Enumerate(u"Helvetica", DEFAULT_CHARSET).empty());
}

TEST_F(FaceMapTest, FaceListKnobNarrowsAndEmptiesTheInstalledFonts)
{
    // A font asked for again is the same realization (its glyphs and
    // advances known) until the list of faces changes.
    auto times = pdfont::Realize(Lf(u"Times New Roman", -12));
    ASSERT_TRUE(times);
    // Compares the pointers, not the contents: an equal request must return the same object, and a
    // height that differs by one pixel must not.
    EXPECT_EQ(times, pdfont::Realize(Lf(u"Times New Roman", -12)));
    EXPECT_NE(times, pdfont::Realize(Lf(u"Times New Roman", -13)));
    EXPECT_EQ(u"Times New Roman", times->faceName());

    // A face may be named in either language; the Japanese name here keeps the face that is listed
    // below as MS Mincho.
    LPCWSTR keep[] = {u"Arial", u"ＭＳ 明朝"};
    PdFontSetFaceList(keep, 2);
    std::set<std::u16string> names;
    for (const auto &e : pdfont::Enumerate(u"", DEFAULT_CHARSET))
        names.insert(e.elf.elfLogFont.lfFaceName);
    // Only the two named faces remain, so the '@' form of MS Mincho is not kept along with it.
    EXPECT_EQ((std::set<std::u16string>{u"Arial", u"MS Mincho"}), names);
    EXPECT_FALSE(pdfont::FindFace(u"Times New Roman"));
    auto f = pdfont::Realize(Lf(u"Times New Roman", -12));
    ASSERT_TRUE(f);
    // The Times font realized above must not be reused once its face is gone; the request falls
    // back to a face that is left.
    EXPECT_EQ(u"Arial", f->faceName());

    PdFontSetFaceList(nullptr, 0);
    EXPECT_TRUE(pdfont::Enumerate(u"", DEFAULT_CHARSET).empty());
    // With no faces at all there is nothing to fall back to, so Realize returns null and callers
    // have to check for it.
    EXPECT_FALSE(pdfont::Realize(Lf(u"Arial", -12)));

    // Undoes the narrowing; the face names then resolve as they did at the start.
    PdFontResetFaces();
    EXPECT_TRUE(pdfont::Realize(Lf(u"Times New Roman", -12)));
    EXPECT_EQ(u"Times New Roman", pdfont::Realize(Lf(u"Times New Roman", -12))->faceName());
}

TEST_F(FaceMapTest, CharacterSetsAndCodePages)
{
    struct Row {
        BYTE charset;
        UINT cp;
    } rows[] = {{ANSI_CHARSET, 1252}, {SHIFTJIS_CHARSET, 932}, {EASTEUROPE_CHARSET, 1250},
                {RUSSIAN_CHARSET, 1251}, {GB2312_CHARSET, 936}, {SYMBOL_CHARSET, 42}};
    // Each pair is checked both ways, so the two lookups must agree on these sets.
    for (const Row &row : rows) {
        EXPECT_EQ(row.cp, pdfont::CharsetCodePage(row.charset));
        EXPECT_EQ(row.charset, pdfont::CodePageCharset(row.cp));
    }
    // Unknown values differ by direction: an unknown character set gives code page 0, while a code
    // page without a set, such as UTF-8's 65001, falls back to ANSI_CHARSET.
    EXPECT_EQ(0u, pdfont::CharsetCodePage(99));
    EXPECT_EQ(ANSI_CHARSET, pdfont::CodePageCharset(65001));
}

}  // namespace
