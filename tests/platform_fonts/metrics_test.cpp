// Text and outline metrics, glyph lookup, advances, bitmaps and outlines of
// realized fonts, against the font's own tables and FreeType's numbers.
#include "pf_util.h"

#include FT_TRUETYPE_TABLES_H

#include <atomic>
#include <cmath>
#include <thread>

using namespace pf;

namespace {

class MetricsTest : public FontTest {
protected:
    std::shared_ptr<const pdfont::Font> Font(const char16_t *face, LONG height, LONG weight = 0, bool italic = false)
    {
        auto f = pdfont::Realize(Lf(face, height, weight, italic));
        EXPECT_TRUE(f);
        return f;
    }

    static LONG Round(double v) { return (LONG)std::floor(v + 0.5); }
};

// At an em of 2048 pixels one font unit of Liberation Sans is one pixel, so
// the metrics are the tables' own values.
TEST_F(MetricsTest, TextMetricsAtTheEmSquareAreTheTablesValues)
{
    auto f = Font(u"Arial", -2048);
    FtFace ft(f->file().path, f->file().index);
    ASSERT_TRUE(ft.get());
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_OS2));
    auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_HHEA));
    ASSERT_TRUE(os2 && hhea);
    ASSERT_EQ(2048, ft->units_per_EM);

    TEXTMETRICW tm;
    f->TextMetrics(tm);
    EXPECT_EQ((LONG)os2->usWinAscent, tm.tmAscent);
    EXPECT_EQ((LONG)os2->usWinDescent, tm.tmDescent);
    EXPECT_EQ((LONG)(os2->usWinAscent + os2->usWinDescent), tm.tmHeight);
    EXPECT_EQ(tm.tmHeight - 2048, tm.tmInternalLeading);
    LONG gap = hhea->Line_Gap - ((os2->usWinAscent + os2->usWinDescent) - (hhea->Ascender - hhea->Descender));
    EXPECT_EQ(std::max<LONG>(0, gap), tm.tmExternalLeading);
    EXPECT_EQ(os2->xAvgCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ((LONG)hhea->advance_Width_Max, tm.tmMaxCharWidth);
    EXPECT_EQ(400, tm.tmWeight);
    EXPECT_EQ(0, tm.tmOverhang);
    EXPECT_EQ(96, tm.tmDigitizedAspectY);
    EXPECT_EQ(os2->usFirstCharIndex, tm.tmFirstChar);
    EXPECT_EQ(os2->usLastCharIndex, tm.tmLastChar);
    EXPECT_EQ(0x20, tm.tmBreakChar);
    EXPECT_EQ(FF_SWISS | TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE, tm.tmPitchAndFamily);
    EXPECT_EQ(ANSI_CHARSET, tm.tmCharSet);
    EXPECT_EQ(0, tm.tmItalic);
    // Liberation Sans is made to the same numbers as the face it stands for.
    EXPECT_EQ(1854, tm.tmAscent);
    EXPECT_EQ(434, tm.tmDescent);
    EXPECT_EQ(67, tm.tmExternalLeading);
}

TEST_F(MetricsTest, TextMetricsScaleAndRoundEachValue)
{
    struct Row {
        const char16_t *face;
        LONG height;
        LONG ascent, descent, internal, external, height_;
    } rows[] = {
        // round(1854 * 16 / 2048) = 14, round(434 * 16 / 2048) = 3, round(67 * 16 / 2048) = 1
        {u"Arial", -16, 14, 3, 1, 1, 17},
        {u"Arial", -100, 91, 21, 12, 3, 112},
        {u"Arial", 112, 91, 21, 12, 3, 112},
        // IPA Gothic: 1802 / 401 of 2048, no line gap
        {u"MS Gothic", -24, 21, 5, 2, 0, 26},
        // Liberation Mono: 1705 / 615 of 2048, like Courier New
        {u"Courier New", -13, 11, 4, 2, 0, 15},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(U8(row.face) + " " + std::to_string(row.height));
        TEXTMETRICW tm;
        Font(row.face, row.height)->TextMetrics(tm);
        EXPECT_EQ(row.ascent, tm.tmAscent);
        EXPECT_EQ(row.descent, tm.tmDescent);
        EXPECT_EQ(row.internal, tm.tmInternalLeading);
        EXPECT_EQ(row.external, tm.tmExternalLeading);
        EXPECT_EQ(row.height_, tm.tmHeight);
    }
    TEXTMETRICW tm;
    Font(u"Courier New", -13)->TextMetrics(tm);
    EXPECT_EQ(FF_MODERN | TMPF_VECTOR | TMPF_TRUETYPE, tm.tmPitchAndFamily);  // fixed pitch: bit clear
    Font(u"Courier", -13)->TextMetrics(tm);
    EXPECT_EQ(FF_MODERN, tm.tmPitchAndFamily);  // a bitmap font
    auto wide = pdfont::Realize([] {
        LOGFONTW lf = Lf(u"Arial", -20);
        lf.lfWidth = 30;
        return lf;
    }());
    wide->TextMetrics(tm);
    EXPECT_EQ(30, tm.tmAveCharWidth);
}

TEST_F(MetricsTest, AdvancesAreFreeTypesHintedAdvances)
{
    auto f = Font(u"Arial", -33);
    FtFace ft(f->file().path, f->file().index);
    ASSERT_TRUE(ft.get());
    FT_Set_Pixel_Sizes(ft.get(), 0, 33);
    for (char16_t c : std::u16string(u"AWiy 1.")) {
        UINT gi = f->GlyphIndex(c);
        EXPECT_EQ(FT_Get_Char_Index(ft.get(), c), gi);
        ASSERT_EQ(0, FT_Load_Glyph(ft.get(), gi, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO));
        pdfont::GlyphMetrics m;
        ASSERT_TRUE(f->Metrics(gi, m));
        EXPECT_EQ(Round(ft->glyph->advance.x / 64.0), m.advance) << (char)c;
        EXPECT_EQ(m.advance * 16, m.advanceVector.x);
        EXPECT_EQ(0, m.advanceVector.y);
        EXPECT_EQ(m.advance, m.abcA + m.abcB + m.abcC);
    }
    // Simulated bold widens every advance by its stroke, the average too.
    auto plain = Font(u"MS Gothic", -20), bold = Font(u"MS Gothic", -20, FW_BOLD);
    ASSERT_TRUE(bold->simulatedBold());
    pdfont::GlyphMetrics a, b;
    ASSERT_TRUE(plain->Metrics(plain->GlyphIndex(u'A'), a));
    ASSERT_TRUE(bold->Metrics(bold->GlyphIndex(u'A'), b));
    EXPECT_EQ(a.advance + 1, b.advance);
    TEXTMETRICW tp, tb;
    plain->TextMetrics(tp);
    bold->TextMetrics(tb);
    EXPECT_EQ(tp.tmAveCharWidth + 1, tb.tmAveCharWidth);
    EXPECT_EQ(FW_BOLD, tb.tmWeight);
    EXPECT_EQ(tp.tmHeight, tb.tmHeight);
}

TEST_F(MetricsTest, LayoutGivesAGlyphAndAdvancePerCodeUnit)
{
    auto f = Font(u"MS Gothic", -40);
    // U+20B9F is outside the BMP: one character in two code units.
    std::u16string text = u"Ay\U00020B9F\u3042";
    pdfont::TextRun run = pdfont::Layout(*f, text.data(), text.size());
    ASSERT_EQ(5u, run.glyphs.size());
    ASSERT_EQ(5u, run.advances.size());
    LONG sum = 0;
    for (size_t i : {0, 1, 4}) {
        EXPECT_EQ(f->GlyphIndex(text[i]), run.glyphs[i]);
        pdfont::GlyphMetrics m;
        ASSERT_TRUE(f->Metrics(run.glyphs[i], m));
        EXPECT_EQ(m.advance, run.advances[i]);
        sum += m.advance;
    }
    EXPECT_EQ(f->GlyphIndex(0x20B9F), run.glyphs[2]);
    EXPECT_EQ(pdfont::kNoGlyph, run.glyphs[3]);
    EXPECT_EQ(0, run.advances[3]);
    EXPECT_EQ(sum + run.advances[2], run.width);
    EXPECT_EQ(40, run.advances[4]);  // a full-width character is one em
    // A lone surrogate is a character of its own that the font lacks.
    WCHAR lone[] = {0xD800, u'A'};
    run = pdfont::Layout(*f, lone, 2);
    EXPECT_EQ(0u, run.glyphs[0]);
    EXPECT_EQ(f->GlyphIndex(u'A'), run.glyphs[1]);
    EXPECT_TRUE(pdfont::Layout(*f, lone, 0).glyphs.empty());

    // A font met for the first time lays a line out as it does once its
    // characters are known, and the width alone is the run's: pairs, lone
    // surrogates (one at the end), characters the font lacks, a glyph past
    // the basic plane's table.
    auto fresh = Font(u"Arial", -37);
    const std::u16string lines[] = {
        u"Plain text, 0123456789",
        u"x\U0001F600y\u4e00z",
        std::u16string(1, (char16_t)0xD83D),
        std::u16string(u"a") + (char16_t)0xDC00 + u"b" + (char16_t)0xD83D,
        u"\U00020B9F\u00e9",
    };
    for (const std::u16string &t : lines) {
        pdfont::TextRun first = pdfont::Layout(*fresh, t.data(), t.size());
        pdfont::TextRun again = pdfont::Layout(*fresh, t.data(), t.size());
        EXPECT_EQ(first.glyphs, again.glyphs);
        EXPECT_EQ(first.advances, again.advances);
        EXPECT_EQ(first.width, again.width);
        EXPECT_EQ(first.width, pdfont::LayoutWidth(*fresh, t.data(), t.size()));
        LONG sum = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            sum += first.advances[i];
            if (first.glyphs[i] != pdfont::kNoGlyph) {
                EXPECT_EQ(fresh->Advance(first.glyphs[i]), first.advances[i]);
            }
        }
        EXPECT_EQ(sum, first.width);
    }
}

TEST_F(MetricsTest, GlyphLookupGoesThroughTheCmap)
{
    auto arial = Font(u"Arial", -12);
    EXPECT_NE(0u, arial->GlyphIndex(u'A'));
    EXPECT_NE(0u, arial->GlyphIndex(u'é'));
    EXPECT_EQ(0u, arial->GlyphIndex(0x4E00));
    auto gothic = Font(u"MS Gothic", -12);
    EXPECT_NE(0u, gothic->GlyphIndex(0x4E00));
    EXPECT_NE(0u, gothic->GlyphIndex(0x3042));
    // A symbol face answers both at its codes and in the private area.
    auto symbol = Font(u"Symbol", -12);
    UINT alpha = symbol->GlyphIndex(0x61);
    EXPECT_NE(0u, alpha);
    EXPECT_EQ(alpha, symbol->GlyphIndex(0xF061));
    EXPECT_NE(0u, Font(u"Wingdings", -12)->GlyphIndex(0xF021));

    // A vertical face takes the vertical forms of punctuation and the long
    // vowel mark; letters stay.
    auto vert = Font(u"@MS Gothic", -12);
    FtFace ft(vert->file().path, vert->file().index);
    ASSERT_TRUE(FT_HAS_GLYPH_NAMES(ft.get()));
    struct Row {
        char16_t ch;
        const char *vertical;
    } rows[] = {{u'、', "aj7887"}, {u'。', "aj7888"}, {u'「', "aj7911"}, {u'ー', "aj7891"}};
    for (const Row &row : rows) {
        EXPECT_NE(gothic->GlyphIndex(row.ch), vert->GlyphIndex(row.ch));
        EXPECT_EQ(FT_Get_Name_Index(ft.get(), row.vertical), vert->GlyphIndex(row.ch));
    }
    EXPECT_EQ(gothic->GlyphIndex(u'A'), vert->GlyphIndex(u'A'));
    EXPECT_EQ(gothic->GlyphIndex(0x3042), vert->GlyphIndex(0x3042));
}

TEST_F(MetricsTest, GlyphBitmapOfALiesInItsCell)
{
    auto f = Font(u"Arial", -100);
    TEXTMETRICW tm;
    f->TextMetrics(tm);
    UINT gi = f->GlyphIndex(u'A');
    pdfont::GlyphMetrics m;
    ASSERT_TRUE(f->Metrics(gi, m));
    FtFace ft(f->file().path, f->file().index);
    FT_Set_Pixel_Sizes(ft.get(), 0, 100);
    ASSERT_EQ(0, FT_Load_Glyph(ft.get(), gi, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO));
    ASSERT_EQ(0, FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO));

    long inked[2] = {0, 0};
    for (int bpp : {1, 8}) {
        SCOPED_TRACE(bpp);
        pdfont::GlyphBitmap bm;
        ASSERT_TRUE(f->Bitmap(gi, bpp, bm));
        ASSERT_GT(bm.width, 0);
        ASSERT_GT(bm.height, 0);
        EXPECT_EQ(bpp == 1 ? (bm.width + 7) / 8 : bm.width, bm.stride);
        ASSERT_EQ((size_t)bm.stride * bm.height, bm.bits.size());
        // Within the cell: above the descent, below the ascent, inside the advance.
        EXPECT_GE(bm.top, -tm.tmAscent);
        EXPECT_LE(bm.top + bm.height, tm.tmDescent);
        EXPECT_GE(bm.left, -1);
        EXPECT_LE(bm.left + bm.width, m.advance + 1);
        // A sits on the baseline.
        EXPECT_EQ(0, bm.top + bm.height);
        for (LONG y = 0; y < bm.height; ++y)
            for (LONG x = 0; x < bm.width; ++x) {
                BYTE v = bm.bits[(size_t)y * bm.stride + (bpp == 1 ? x / 8 : x)];
                inked[bpp == 8] += bpp == 1 ? ((v >> (7 - x % 8)) & 1) : v;
            }
        if (bpp == 1) {
            // The same pixels FreeType renders from the same outline.
            EXPECT_EQ(ft->glyph->bitmap_left, bm.left);
            EXPECT_EQ(-ft->glyph->bitmap_top, bm.top);
            EXPECT_EQ((LONG)ft->glyph->bitmap.width, bm.width);
            EXPECT_EQ((LONG)ft->glyph->bitmap.rows, bm.height);
            EXPECT_EQ(m.abcA, bm.left);
            EXPECT_EQ(m.abcB, bm.width);
        }
    }
    // Coverage and mono pixels measure about the same area.
    double area8 = inked[1] / 255.0;
    EXPECT_NEAR(area8, (double)inked[0], inked[0] * 0.05);

    pdfont::GlyphBitmap space;
    ASSERT_TRUE(f->Bitmap(f->GlyphIndex(u' '), 1, space));
    EXPECT_EQ(0, space.width);
    EXPECT_TRUE(space.bits.empty());
    EXPECT_FALSE(f->Bitmap(gi, 4, space));
    EXPECT_FALSE(f->Bitmap(0xFFFFFF, 1, space));
}

TEST_F(MetricsTest, EscapementTurnsGlyphsAndAdvances)
{
    LOGFONTW lf = Lf(u"Arial", -100);
    auto flat = pdfont::Realize(lf);
    lf.lfEscapement = 900;
    auto up = pdfont::Realize(lf);
    UINT gi = flat->GlyphIndex(u'L');
    pdfont::GlyphBitmap a, b;
    ASSERT_TRUE(flat->Bitmap(gi, 1, a));
    ASSERT_TRUE(up->Bitmap(gi, 1, b));
    // A quarter turn counter-clockwise: the foot of the L points up.
    EXPECT_NEAR(a.width, b.height, 1);
    EXPECT_NEAR(a.height, b.width, 1);
    EXPECT_NEAR(-(a.left + a.width), b.top, 1);
    pdfont::GlyphMetrics m;
    ASSERT_TRUE(up->Metrics(gi, m));
    EXPECT_EQ(0, m.advanceVector.x);
    EXPECT_EQ(-m.advance * 16, m.advanceVector.y);

    // A vertical face stands full-width glyphs upright in a downward line:
    // the em box (typo ascent 1802, descent 246 of 2048) lies right of the
    // line, from the origin down.
    lf = Lf(u"@MS Gothic", -64);
    lf.lfEscapement = 2700;
    auto vert = pdfont::Realize(lf);
    lf = Lf(u"MS Gothic", -64);
    auto horz = pdfont::Realize(lf);
    UINT ka = horz->GlyphIndex(0x30AB);  // katakana KA
    ASSERT_TRUE(horz->Bitmap(ka, 1, a));
    ASSERT_TRUE(vert->Bitmap(ka, 1, b));
    EXPECT_NEAR(a.width, b.width, 1);
    EXPECT_NEAR(a.height, b.height, 1);
    EXPECT_NEAR(a.left - 246 * 64 / 2048.0, b.left, 1);
    EXPECT_NEAR(a.top + 1802 * 64 / 2048.0, b.top, 1);
    auto ink = [](const pdfont::GlyphBitmap &g) {
        long n = 0;
        for (BYTE v : g.bits)
            n += __builtin_popcount(v);
        return n;
    };
    EXPECT_NEAR(ink(a), ink(b), ink(a) * 0.05);
    // A half-width letter keeps lying along the line.
    UINT l = horz->GlyphIndex(u'L');
    lf = Lf(u"MS Gothic", -64);
    lf.lfEscapement = 2700;
    auto turned = pdfont::Realize(lf);
    ASSERT_TRUE(turned->Bitmap(l, 1, a));
    ASSERT_TRUE(vert->Bitmap(l, 1, b));
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.bits, b.bits);
}

TEST_F(MetricsTest, OutlinesAreTheGlyphsPointsIn28_4)
{
    auto f = Font(u"Arial", -2048);
    UINT gi = f->GlyphIndex(u'A');
    pdfont::GlyphOutline o;
    ASSERT_TRUE(f->Outline(gi, o));
    FtFace ft(f->file().path, f->file().index);
    ASSERT_EQ(0, FT_Load_Glyph(ft.get(), gi, FT_LOAD_NO_SCALE));
    const FT_Outline &src = ft->glyph->outline;
    ASSERT_EQ((size_t)src.n_points, o.points.size());
    ASSERT_EQ((size_t)src.n_contours, o.contourEnds.size());
    for (int i = 0; i < src.n_points; ++i) {
        EXPECT_EQ(src.points[i].x * 16, o.points[i].x) << i;
        EXPECT_EQ(-src.points[i].y * 16, o.points[i].y) << i;
        EXPECT_EQ(FT_CURVE_TAG(src.tags[i]), o.tags[i]) << i;
    }
    for (int i = 0; i < src.n_contours; ++i)
        EXPECT_EQ(src.contours[i], o.contourEnds[i]);

    // PostScript outlines carry cubic control points.
    auto sym = Font(u"Symbol", -100);
    ASSERT_TRUE(sym->Outline(sym->GlyphIndex(u'a'), o));
    EXPECT_NE(o.tags.end(), std::find(o.tags.begin(), o.tags.end(), pdfont::kCubicControl));
    // The outline lies inside the bitmap's box.
    pdfont::GlyphBitmap bm;
    ASSERT_TRUE(sym->Bitmap(sym->GlyphIndex(u'a'), 8, bm));
    for (const POINTFIX &p : o.points) {
        EXPECT_GE(p.x, bm.left * 16 - 16);
        EXPECT_LE(p.x, (bm.left + bm.width) * 16 + 16);
        EXPECT_GE(p.y, bm.top * 16 - 16);
        EXPECT_LE(p.y, (bm.top + bm.height) * 16 + 16);
    }
}

TEST_F(MetricsTest, OutlineMetricsComeFromTheTables)
{
    auto f = Font(u"Arial", -2048);
    FtFace ft(f->file().path, f->file().index);
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_OS2));
    auto *head = static_cast<TT_Header *>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_HEAD));
    auto *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_POST));
    ASSERT_TRUE(os2 && head && post);

    UINT size = f->OutlineMetrics(0, nullptr);
    ASSERT_GT(size, sizeof(OUTLINETEXTMETRICW));
    std::vector<BYTE> small(sizeof(OUTLINETEXTMETRICW), 0xCD);
    EXPECT_EQ(size, f->OutlineMetrics((UINT)small.size(), reinterpret_cast<OUTLINETEXTMETRICW *>(small.data())));
    EXPECT_EQ(std::vector<BYTE>(small.size(), 0xCD), small);  // too small: nothing written

    std::vector<BYTE> buf(size);
    auto *otm = reinterpret_cast<OUTLINETEXTMETRICW *>(buf.data());
    ASSERT_EQ(size, f->OutlineMetrics(size, otm));
    EXPECT_EQ(size, otm->otmSize);
    TEXTMETRICW tm;
    f->TextMetrics(tm);
    EXPECT_EQ(0, memcmp(&tm, &otm->otmTextMetrics, sizeof(tm)));
    EXPECT_EQ(2048u, otm->otmEMSquare);
    EXPECT_EQ(os2->sTypoAscender, otm->otmAscent);
    EXPECT_EQ(os2->sTypoDescender, otm->otmDescent);
    EXPECT_EQ((UINT)os2->sTypoLineGap, otm->otmLineGap);
    EXPECT_EQ(head->xMin, otm->otmrcFontBox.left);
    EXPECT_EQ(head->yMax, otm->otmrcFontBox.top);
    EXPECT_EQ(head->xMax, otm->otmrcFontBox.right);
    EXPECT_EQ(head->yMin, otm->otmrcFontBox.bottom);
    EXPECT_EQ(post->underlinePosition, otm->otmsUnderscorePosition);
    EXPECT_EQ(post->underlineThickness, otm->otmsUnderscoreSize);
    EXPECT_EQ((UINT)os2->yStrikeoutSize, otm->otmsStrikeoutSize);
    EXPECT_EQ(os2->yStrikeoutPosition, otm->otmsStrikeoutPosition);
    EXPECT_EQ(0, memcmp(os2->panose, &otm->otmPanoseNumber, 10));
    auto str = [&](PSTR member) {
        return std::u16string(reinterpret_cast<const char16_t *>(buf.data() + (ULONG_PTR)member));
    };
    EXPECT_EQ(u"Arial", str(otm->otmpFamilyName));
    EXPECT_EQ(u"Arial", str(otm->otmpFaceName));
    EXPECT_EQ(u"Regular", str(otm->otmpStyleName));
    EXPECT_LE((ULONG_PTR)otm->otmpFullName + 2, size);

    // A true bold face has a font box of its own; a simulated bold keeps the
    // regular one.
    auto box = [](const std::shared_ptr<const pdfont::Font> &font) {
        std::vector<BYTE> b(font->OutlineMetrics(0, nullptr));
        font->OutlineMetrics((UINT)b.size(), reinterpret_cast<OUTLINETEXTMETRICW *>(b.data()));
        RECT r = reinterpret_cast<OUTLINETEXTMETRICW *>(b.data())->otmrcFontBox;
        return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
    };
    EXPECT_NE(box(Font(u"Arial", -100)), box(Font(u"Arial", -100, FW_BOLD)));
    EXPECT_EQ(box(Font(u"MS Gothic", -100)), box(Font(u"MS Gothic", -100, FW_BOLD)));
}

}  // namespace

// Glyph indexes and advances asked by several threads at once are the
// answers one thread gets: across the basic plane (a symbol face, a
// vertical face) and beyond it.
TEST(GlyphAnswers, ManyThreadsGetTheAnswersOfOne)
{
    std::vector<char32_t> chars;
    for (char32_t c = 0x20; c < 0x250; ++c)
        chars.push_back(c);
    for (char32_t c : {0x3042u, 0x30A2u, 0x4E00u, 0x6587u, 0xFF21u, 0xFF71u, 0xF041u, 0x1F600u, 0x10FFFFu})
        chars.push_back(c);
    for (const char16_t *face : {u"Arial", u"@MS Gothic", u"Symbol"}) {
        LOGFONTW lf = Lf(face, -40);
        auto lone = pdfont::Realize(lf);
        ASSERT_TRUE(lone);
        std::vector<UINT> glyphs;
        std::vector<LONG> advances;
        for (char32_t c : chars) {
            glyphs.push_back(lone->GlyphIndex(c));
            advances.push_back(lone->Advance(glyphs.back()));
        }
        auto shared = pdfont::Realize(Lf(face, -40));
        std::vector<std::thread> threads;
        std::atomic<int> wrong{0};
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < 3; ++round)
                    for (size_t k = 0; k < chars.size(); ++k) {
                        size_t i = (k * 7 + (size_t)t * 13) % chars.size();
                        UINT g = shared->GlyphIndex(chars[i]);
                        if (g != glyphs[i] || shared->Advance(g) != advances[i])
                            ++wrong;
                    }
            });
        for (auto &th : threads)
            th.join();
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_NE(glyphs[(size_t)('A' - 0x20)], 0u);
    }
}
