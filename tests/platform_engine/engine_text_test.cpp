// Fonts and text of the engine: font objects over the platform's fonts,
// string objects and their enumeration, glyph sets, text output.
#include "eng_util.h"

#include <cmath>

using namespace engtest;

namespace {

// Checks fonts and text in the order a driver meets them: a LOGFONTW becomes a font object, the
// font and a text become a string object whose glyph handles and positions lead back to glyph
// metrics, bitmaps and outlines, and EngTextOut puts the same glyphs on a surface. Expected
// positions and pixels come from the engine's own glyph data, so the parts are checked against
// each other and not against stored pictures. The fixture's font is 100 pixels high at 600 dpi.
// The face list and the ANSI code page are shared by the process, so tests that change them must
// put them back.
LOGFONTW Lf(const char16_t *face, LONG height, LONG weight = FW_NORMAL, LONG escapement = 0)
{
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfEscapement = escapement;
    lf.lfCharSet = DEFAULT_CHARSET;
    // copy() writes no terminator. The cleared structure supplies it, because at most LF_FACESIZE
    // - 1 characters are copied.
    std::u16string(face).copy(lf.lfFaceName, LF_FACESIZE - 1);
    return lf;
}

// Gives each test its own Arial font object. If the font cannot be made, the fatal assertion in
// SetUp keeps the test body from running.
class EngText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resets the face list and code page before the font is created, since both influence
        // which font a request gets.
        PdFontResetFaces();
        PdSetAnsiCodePage(1252);
        LOGFONTW lf = Lf(u"Arial", -100);
        pfo = PdFontCreate(&lf, 600, 0);
        ASSERT_NE(pfo, nullptr);
    }
    void TearDown() override
    {
        PdFontFree(pfo);
        PdSetAnsiCodePage(1252);
    }
    FONTOBJ *pfo = nullptr;
};

std::u16string Name(const IFIMETRICS *ifi, PTRDIFF off)
{
    // IFIMETRICS refers to its strings by byte offsets from its own start, hence the cast to BYTE
    // before the addition.
    return std::u16string((const WCHAR *)((const BYTE *)ifi + off));
}

}  // namespace

TEST_F(EngText, TheFontDescribesItselfAndMapsFontUnitsToPixels)
{
    EXPECT_EQ(pfo->flFontType & (FO_TYPE_TRUETYPE | FO_TYPE_RASTER | FO_TYPE_DEVICE), (FLONG)FO_TYPE_TRUETYPE);
    EXPECT_NE(pfo->iUniq, 0u);
    EXPECT_EQ(pfo->sizLogResPpi.cx, 600);
    // The size is in points: 100 * 72 / 600 = 12.
    EXPECT_EQ(pfo->ulStyleSize, 12u);  // 100 pixels at 600 dpi
    IFIMETRICS *ifi = FONTOBJ_pifi(pfo);
    ASSERT_NE(ifi, nullptr);
    // The names lie behind the fixed fields in the same block, so the size is at least that of the
    // structure.
    EXPECT_GE(ifi->cjThis, sizeof(IFIMETRICS));
    EXPECT_EQ(ifi->cjThis % 8, 0u);
    EXPECT_EQ(Name(ifi, ifi->dpwszFamilyName), u"Arial");
    EXPECT_EQ(Name(ifi, ifi->dpwszStyleName), u"Regular");
    EXPECT_EQ(ifi->jWinCharSet, ANSI_CHARSET);
    EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
    EXPECT_EQ(ifi->usWinWeight, FW_NORMAL);
    EXPECT_TRUE(ifi->flInfo & FM_INFO_TECH_TRUETYPE);
    EXPECT_FALSE(ifi->flInfo & FM_INFO_CONSTANT_WIDTH);
    // The font box has y pointing up, unlike device space: the top is above zero and the
    // descenders are below it.
    EXPECT_GT(ifi->rclFontBox.top, 0);
    EXPECT_LT(ifi->rclFontBox.bottom, 0);
    EXPECT_EQ(ifi->panose.bFamilyType, 2);  // a text face

    // The em in font units is the em in pixels, 28.4 with XF_LTOFX.
    XFORMOBJ *pxo = FONTOBJ_pxoGetXform(pfo);
    XFORML m;
    ASSERT_EQ(XFORMOBJ_iGetXform(pxo, &m), GX_SCALE);
    EXPECT_NEAR(m.eM11, 100.0 / 2048, 1e-6);
    // Both scales are positive, so the transform does not flip y; callers pass font-unit heights
    // with y already pointing down.
    EXPECT_EQ(m.eM11, m.eM22);
    POINTL em = {0, -2048};
    POINTFIX fx;
    ASSERT_TRUE(XFORMOBJ_bApplyXform(pxo, XF_LTOFX, 1, &em, &fx));
    EXPECT_EQ(fx.x, 0);
    // 2048 units up is one em: -2048 * 100 / 2048 = -100 pixels, or -1600 in 28.4.
    EXPECT_EQ(fx.y, -1600);

    // A font turned by 90 degrees turns its transform with it.
    LOGFONTW lf = Lf(u"Arial", -100, FW_NORMAL, 900);
    FONTOBJ *turned = PdFontCreate(&lf, 600, 0);
    ASSERT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(turned), &m), GX_GENERAL);
    EXPECT_NEAR(m.eM11, 0, 1e-6);
    EXPECT_LT(m.eM12, 0);  // font x runs up the page
    // The metrics stay in unrotated font units; only the transform carries the turn.
    EXPECT_EQ(FONTOBJ_pifi(turned)->fwdUnitsPerEm, 2048);
    PdFontFree(turned);
}

TEST_F(EngText, GlyphsComeAsMetricsBitsAndOutlines)
{
    // The string serves only to turn the character into a glyph handle, which is copied out before
    // the string is freed.
    STROBJ *str = PdStrCreate(pfo, u"A", 1, 0, 0, nullptr, 0, 0);
    HGLYPH hg = str->pgp[0].hg;
    PdStrFree(str);
    GLYPHDATA *gd = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, (PVOID *)&gd), 1u);
    ASSERT_NE(gd, nullptr);
    EXPECT_EQ(gd->hg, hg);
    EXPECT_GT(gd->fxD, 50 * 16);
    // Advances are whole pixels, which lets the string test compare them with integer positions.
    EXPECT_EQ(gd->fxD % 16, 0);
    // ptqD repeats the advance with 32 more fraction bits, so its high part equals the 28.4 value.
    EXPECT_EQ(gd->ptqD.x.HighPart, gd->fxD);
    EXPECT_GT(gd->fxInkTop, 0);
    GLYPHBITS *gb = gd->gdf.pgb;
    ASSERT_NE(gb, nullptr);
    // The ink lies in the cell: above the baseline, within the advance.
    EXPECT_LT(gb->ptlOrigin.y, 0);
    // ptlOrigin is the top left corner of the bitmap relative to the pen, with y down. An 'A' has
    // no descender, so its last row must end at the baseline, give or take a pixel.
    EXPECT_GE(gb->ptlOrigin.y + gb->sizlBitmap.cy, -1);
    EXPECT_GT(gb->sizlBitmap.cx, 40);
    EXPECT_LE(gb->ptlOrigin.x + gb->sizlBitmap.cx, gd->fxD / 16 + 2);
    EXPECT_EQ(gd->rclInk.left, gb->ptlOrigin.x);
    // Glyph rows are padded to whole bytes only, not to 4 as surface rows are: 41 pixels take 6
    // bytes.
    LONG row = (gb->sizlBitmap.cx + 7) / 8, ink = 0;
    for (LONG i = 0; i < row * gb->sizlBitmap.cy; ++i)
        ink += __builtin_popcount(gb->aj[i]);
    EXPECT_GT(ink, 500);

    // The outline as a path: closed figures of Beziers and lines.
    GLYPHDATA *gp = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_PATHOBJ, 1, &hg, (PVOID *)&gp), 1u);
    PATHOBJ *ppo = gp->gdf.ppo;
    ASSERT_NE(ppo, nullptr);
    PATHDATA pd;
    int figures = 0;
    PATHOBJ_vEnumStart(ppo);
    BOOL more;
    do {
        more = PATHOBJ_bEnum(ppo, &pd);
        // A figure may arrive in several records; only the first carries PD_BEGINSUBPATH, so
        // counting that flag counts figures.
        figures += (pd.flags & PD_BEGINSUBPATH) != 0;
        if (pd.flags & PD_ENDSUBPATH) {
            EXPECT_TRUE(pd.flags & PD_CLOSEFIGURE);
        }
    } while (more);
    EXPECT_EQ(figures, 2);  // the outside and the counter of an 'A'
    RECTFX b;
    PATHOBJ_vGetBounds(ppo, &b);
    // Path bounds are 28.4, so a division by 16 gives pixels to hold against the bitmap's top,
    // with two pixels left for rounding and hinting.
    EXPECT_NEAR(b.yTop / 16.0, gb->ptlOrigin.y, 2.0);

    // A space has metrics but no bits.
    str = PdStrCreate(pfo, u" ", 1, 0, 0, nullptr, 0, 0);
    HGLYPH space = str->pgp[0].hg;
    PdStrFree(str);
    ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &space, (PVOID *)&gd), 1u);
    EXPECT_EQ(gd->gdf.pgb, nullptr);
    EXPECT_GT(gd->fxD, 0);

    HGLYPH two[2] = {hg, hg};
    // Bitmaps are handed out one glyph a call; a request for two returns 0.
    EXPECT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 2, two, (PVOID *)&gd), 0u);
    HGLYPH none = 0x7FFFFFF;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &none, (PVOID *)&gd), 0u);
    EXPECT_EQ(FONTOBJ_cGetGlyphs(pfo, 7, 1, &hg, (PVOID *)&gd), 0u);
}

TEST_F(EngText, TheTrueTypeFileIsHandedOverWhole)
{
    ULONG cb = 0;
    const BYTE *p = (const BYTE *)FONTOBJ_pvTrueTypeFontFile(pfo, &cb);
    ASSERT_NE(p, nullptr);
    EXPECT_GT(cb, 10000u);
    // The tag is read as big-endian, the byte order of font files. The cast on the first byte
    // keeps the shift by 24 out of the sign bit.
    ULONG tag = (ULONG)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
    EXPECT_TRUE(tag == 0x00010000 || tag == 0x74746366 /* ttcf */ || tag == 0x74727565 /* true */);
    // The same bytes each time.
    ULONG cb2 = 0;
    // The pointer itself must repeat, so a driver may keep it between calls while the font lives.
    EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(pfo, &cb2), p);
    EXPECT_EQ(cb2, cb);
    // A zeroed record the engine did not create: the call fails and also resets the size that the
    // earlier call left.
    FONTOBJ own = {};
    EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(&own, &cb), nullptr);
    EXPECT_EQ(cb, 0u);
}

TEST_F(EngText, StringPositionsAndTheirEnumeration)
{
    const std::u16string text = u"Hello, world";
    STROBJ *str = PdStrCreate(pfo, text.c_str(), (ULONG)text.size(), 100, 200, nullptr, 0, 1252);
    ASSERT_NE(str, nullptr);
    ASSERT_EQ(str->cGlyphs, text.size());
    EXPECT_EQ(std::u16string(str->pwszOrg, text.size()), text);
    EXPECT_TRUE(str->flAccel & SO_HORIZONTAL);
    // Default placement promises that the positions follow from the advances alone, which the loop
    // below confirms.
    EXPECT_TRUE(str->flAccel & SO_FLAG_DEFAULT_PLACEMENT);
    EXPECT_EQ(STROBJ_dwGetCodePage(str), 1252u);
    ASSERT_NE(str->pgp, nullptr);
    // Each origin lies the glyph's advance after the one before it.
    EXPECT_EQ(str->pgp[0].ptl.x, 100);
    EXPECT_EQ(str->pgp[0].ptl.y, 200);
    for (ULONG i = 1; i < str->cGlyphs; ++i) {
        GLYPHDATA *gd;
        ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_HGLYPHS, 1, &str->pgp[i - 1].hg, (PVOID *)&gd), 1u);
        EXPECT_EQ(str->pgp[i].ptl.x - str->pgp[i - 1].ptl.x, gd->fxD / 16) << i;
        EXPECT_EQ(str->pgp[i].ptl.y, 200);
    }
    EXPECT_LE(str->rclBkGround.left, 100);
    // The baseline is at 200, so the box must reach more than 60 pixels above it and some way
    // below it.
    EXPECT_LT(str->rclBkGround.top, 200 - 60);
    EXPECT_GT(str->rclBkGround.bottom, 200);
    // A copy is needed because the next step takes pgp away.
    std::vector<GLYPHPOS> all(str->pgp, str->pgp + str->cGlyphs);

    // Without pgp, in batches of 5: the same positions.
    ASSERT_TRUE(PdStrSetEnumeration(str, 5, FALSE));
    // A null pgp tells a driver that it has to enumerate the positions.
    EXPECT_EQ(str->pgp, nullptr);
    std::vector<GLYPHPOS> got;
    std::vector<ULONG> batches;
    STROBJ_vEnumStart(str);
    ULONG c;
    GLYPHPOS *pg;
    BOOL more;
    do {
        // The final batch arrives together with FALSE, so it is collected before the loop ends.
        more = STROBJ_bEnum(str, &c, &pg);
        batches.push_back(c);
        got.insert(got.end(), pg, pg + c);
    } while (more);
    // Twelve characters in batches of five leave two for the last.
    EXPECT_EQ(batches, (std::vector<ULONG>{5, 5, 2}));
    ASSERT_EQ(got.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(got[i].hg, all[i].hg);
        EXPECT_EQ(got[i].ptl.x, all[i].ptl.x);
    }
    // A further call after the end yields an empty batch and does not start over.
    EXPECT_FALSE(STROBJ_bEnum(str, &c, &pg));
    EXPECT_EQ(c, 0u);
    PdStrFree(str);
    EXPECT_FALSE(STROBJ_bEnum(str, &c, &pg));
    EXPECT_EQ(STROBJ_dwGetCodePage(str), 0u);

    // Spacing of the caller's, and glyph indexes as text.
    LONG dx[3] = {10, 20, 30};
    str = PdStrCreate(pfo, u"abc", 3, 0, 0, dx, 0, 0);
    EXPECT_FALSE(str->flAccel & SO_FLAG_DEFAULT_PLACEMENT);
    // The given widths replace the advances: the third glyph sits at 10 + 20 = 30, and the last
    // width moves no glyph in this string.
    EXPECT_EQ(str->pgp[2].ptl.x, 30);
    HGLYPH b = str->pgp[1].hg;
    PdStrFree(str);
    WCHAR idx[1] = {(WCHAR)b};
    str = PdStrCreate(pfo, idx, 1, 0, 0, nullptr, SO_GLYPHINDEX_TEXTOUT, 0);
    // With SO_GLYPHINDEX_TEXTOUT the text already holds glyph indexes, so the handle goes in and
    // comes out unchanged.
    EXPECT_EQ(str->pgp[0].hg, b);
    EXPECT_TRUE(str->flAccel & SO_GLYPHINDEX_TEXTOUT);
    PdStrFree(str);
    EXPECT_EQ(PdStrCreate(nullptr, u"x", 1, 0, 0, nullptr, 0, 0), nullptr);
}

TEST(EngGlyphSet, CodePageCharactersWithTheirCodesAsHandles)
{
    PdSetAnsiCodePage(1252);
    // Code page 0 stands for the current ANSI code page, set to 1252 just above.
    FD_GLYPHSET *gs = EngComputeGlyphSet(0, 0, 256);
    ASSERT_NE(gs, nullptr);
    EXPECT_EQ(gs->flAccel & GS_8BIT_HANDLES, (FLONG)GS_8BIT_HANDLES);
    EXPECT_FALSE(gs->flAccel & GS_UNICODE_HANDLES);
    // Every run points at its handles inside the block, in order.
    const BYTE *lo = (const BYTE *)gs, *hi = lo + gs->cjThis;
    ULONG total = 0;
    HGLYPH euro = 0, a = 0;
    for (ULONG r = 0; r < gs->cRuns; ++r) {
        const WCRUN &run = gs->awcrun[r];
        // The handles lie behind the run array within the same block, so one EngFreeMem releases
        // everything.
        ASSERT_GE((const BYTE *)run.phg, (const BYTE *)&gs->awcrun[gs->cRuns]);
        ASSERT_LE((const BYTE *)(run.phg + run.cGlyphs), hi);
        if (r) {
            // A run must begin after the last character of the run before it, so runs ascend and
            // never overlap.
            EXPECT_GT(run.wcLow, gs->awcrun[r - 1].wcLow + gs->awcrun[r - 1].cGlyphs - 1);
        }
        for (USHORT k = 0; k < run.cGlyphs; ++k) {
            if (run.wcLow + k == 0x20AC)
                euro = run.phg[k];
            if (run.wcLow + k == u'A')
                a = run.phg[k];
        }
        total += run.cGlyphs;
    }
    EXPECT_EQ(total, gs->cGlyphsSupported);
    // A 16-byte header, 16 bytes a run (two 16-bit fields, padding and an 8-byte pointer) and 4
    // bytes a handle, with nothing left over.
    EXPECT_EQ(gs->cjThis, 16 + 16 * gs->cRuns + 4 * total);
    // The handle is the character's code in the code page, not its Unicode value: 1252 keeps
    // U+20AC at 0x80.
    EXPECT_EQ(euro, 0x80u);
    EXPECT_EQ(a, 0x41u);
    EngFreeMem(gs);

    // Lead bytes of a double-byte code page stand for no character alone.
    PdSetAnsiCodePage(932);
    gs = EngComputeGlyphSet(0, 0x80, 0x80);
    ASSERT_NE(gs, nullptr);
    EXPECT_LT(gs->cGlyphsSupported, 0x80u);
    bool katakana = false;
    for (ULONG r = 0; r < gs->cRuns; ++r)
        katakana = katakana || (gs->awcrun[r].wcLow <= 0xFF71 && gs->awcrun[r].wcLow + gs->awcrun[r].cGlyphs > 0xFF71);
    EXPECT_TRUE(katakana);
    EngFreeMem(gs);
    PdSetAnsiCodePage(1252);

    EXPECT_EQ(EngComputeGlyphSet(1252, 0, 0), nullptr);
    // 200 + 100 runs past the 256 codes of a single byte.
    EXPECT_EQ(EngComputeGlyphSet(1252, 200, 100), nullptr);
    EXPECT_EQ(EngComputeGlyphSet(1252, -1, 10), nullptr);
}

TEST_F(EngText, TextOutDrawsTheGlyphImagesOverTheOpaqueBox)
{
    Bmp b(400, 160, BMF_8BPP);
    // 9 marks pixels that nothing has drawn on; the text uses 1 and its box 2.
    b.Fill(9);
    Solid fore(b.so, 1), back(b.so, 2);
    STROBJ *str = PdStrCreate(pfo, u"AB", 2, 20, 120, nullptr, 0, 0);
    RECTL opaque = str->rclBkGround;
    // The list of extra rectangles has no count; the all-zero rectangle ends it.
    RECTL extra[2] = {{20, 130, 150, 134}, {0, 0, 0, 0}};
    ASSERT_TRUE(EngTextOut(b.so, str, pfo, nullptr, extra, &opaque, fore.pbo, back.pbo, nullptr, 13));
    // Every set bit of each glyph image is the fore colour; the rest of the
    // box the opaque one.
    LONG inkPixels = 0;
    for (ULONG i = 0; i < str->cGlyphs; ++i) {
        GLYPHDATA *gd;
        ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &str->pgp[i].hg, (PVOID *)&gd), 1u);
        GLYPHBITS *gb = gd->gdf.pgb;
        LONG row = (gb->sizlBitmap.cx + 7) / 8;
        for (LONG y = 0; y < gb->sizlBitmap.cy; ++y)
            for (LONG x = 0; x < gb->sizlBitmap.cx; ++x)
                if (gb->aj[row * y + x / 8] & (0x80 >> (x % 8))) {
                    // Glyph position plus bitmap origin plus bit offset gives the pixel, with the
                    // text baseline at y = 120.
                    ASSERT_EQ(b.Get(str->pgp[i].ptl.x + gb->ptlOrigin.x + x, str->pgp[i].ptl.y + gb->ptlOrigin.y + y), 1u);
                    ++inkPixels;
                }
    }
    LONG fore1 = 0;
    for (LONG y = 0; y < 160; ++y)
        for (LONG x = 0; x < 400; ++x) {
            ULONG v = b.Get(x, y);
            bool inBox = x >= opaque.left && x < opaque.right && y >= opaque.top && y < opaque.bottom;
            bool inExtra = x >= 20 && x < 150 && y >= 130 && y < 134;
            if (!inBox && !inExtra) {
                // Anything outside the box and the bar must keep its 9, which catches drawing past
                // either of them.
                ASSERT_EQ(v, 9u) << x << "," << y;
            }
            fore1 += v == 1;
        }
    // The bar is filled in the fore colour and covers 130 by 4 pixels. The sum works only while
    // the glyphs touch neither each other nor the bar, as a shared pixel would be counted twice.
    EXPECT_EQ(fore1, inkPixels + 130 * 4 - 0);  // glyphs and the extra bar (below the glyphs)

    // Bad input: nothing drawn.
    b.Fill(9);
    FONTOBJ own = {};
    EXPECT_FALSE(EngTextOut(b.so, str, &own, nullptr, nullptr, nullptr, fore.pbo, nullptr, nullptr, 13));
    EXPECT_FALSE(EngTextOut(b.so, str, pfo, nullptr, nullptr, nullptr, fore.pbo, nullptr, nullptr, 0));
    EXPECT_FALSE(EngTextOut(b.so, nullptr, pfo, nullptr, nullptr, nullptr, fore.pbo, nullptr, nullptr, 13));
    // Row 100 crosses the place where the text would be, and it is still filled with 9 from end to
    // end.
    EXPECT_EQ(b.Picture(9)[100], std::string(400, '#'));
    PdStrFree(str);
}
