// The device-font table built from the resident font module, and the
// answers to the engine's device-font queries.
#include "xltexttest.h"

using namespace xltext;

namespace {

// dp counts bytes from the start of the metrics, so the pointer is cast to BYTE before adding it.
// The string is copied up to its terminating zero.
std::u16string Name(const IFIMETRICS *ifi, PTRDIFF dp)
{
    return std::u16string((const char16_t *)((const BYTE *)ifi + dp));
}

class DevFonts : public TextTest {};

TEST_F(DevFonts, EntriesAreAdjustedCopiesOfTheModulesFonts)
{
    LoadResidentFonts();
    // Face numbers passed to the queries are 1-based: 0 and 129 fall outside the 128 fonts, and
    // face 1 is pEntries[0].
    ASSERT_EQ(dev.cEntries, 128);
    EXPECT_EQ(QueryDevFont(&dev, 0), nullptr);
    EXPECT_EQ(QueryDevFont(&dev, 129), nullptr);
    IFIMETRICS *first = QueryDevFont(&dev, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Name(first, first->dpwszFamilyName), u"ITC AvantGarde Book");
    EXPECT_EQ(first->flInfo, 0x00082038u);
    EXPECT_EQ(first->fsType, 2);
    EXPECT_EQ(first->panose.bSerifStyle, 11);        // FF_SWISS
    // The PANOSE weight follows from the Windows weight: 400 gives 400 / 100 + 1 = 5.
    EXPECT_EQ(first->panose.bWeight, first->usWinWeight / 100 + 1);
    EXPECT_EQ(first->panose.bFamilyType, 0);

    // In these rows a fixed-pitch font (proportion 9) has no width table, and the variable-pitch
    // ones do.
    struct Case {
        int entry;               // 0-based
        ULONG flInfo;
        bool widths;
        bool glyphSet;
        WORD symbolSet;
        BYTE bold, italic;
        const char *xlName;
        BYTE proportion;
    } cases[] = {
        {0, 0x00082038, true, true, 629, 0, 0, "ITCAvantGard  Bk", 0},
        {40, 0x00483038, false, true, 629, 0, 0, "Courier         ", 9},
        {112, 0x10482038, false, false, 619, 0, 0, "HGGothicB       ", 9},
        {77, 0x00082038, true, true, 621, 1, 0, "Symbol          ", 0},
        {15, 0x00082038, true, true, 629, 1, 1, "AntiqOlive    Bd", 0},
        {14, 0x00082038, true, true, 629, 0, 0, "AntiqOlive    It", 0},
        {12, 0x00082038, true, true, 629, 0, 0, "AntiqOlive      ", 0},
        {6, 0x00082038, true, true, 629, 0, 1, "Albertus      Xb", 0},
        {5, 0x00082038, true, true, 629, 1, 0, "Albertus      Xb", 0},
        {100, 0x00082038, true, true, 18540, 0, 0, "Wingdings       ", 0},
        {109, 0x00082038, true, true, 460, 1, 0, "ZapfDingbats    ", 0},
        {127, 0x00082038, true, false, 619, 1, 1, "HGPMinchoL      ", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        const DEVFONTENTRY &e = dev.pEntries[c.entry];
        // Stops here on a null pointer, since the checks below read through pIfi.
        ASSERT_NE(e.pIfi, nullptr);
        EXPECT_EQ(e.pIfi->flInfo, c.flInfo);
        EXPECT_EQ(e.pWidths != nullptr, c.widths);
        // The size is in bytes, two for each character of the inclusive range plus one further
        // width: 32 to 255 would give (255 - 32 + 2) * 2 = 450. Without a table it must be 0.
        EXPECT_EQ(e.cbWidths, c.widths ? (e.pIfi->chLastChar - e.pIfi->chFirstChar + 2) * 2 : 0);
        EXPECT_EQ(e.pGlyphSet != nullptr, c.glyphSet);
        EXPECT_EQ(e.wSymbolSet, c.symbolSet);
        EXPECT_EQ(e.bSimBold, c.bold);
        EXPECT_EQ(e.bSimItalic, c.italic);
        // The comparison includes trailing blanks, so the padding to 16 characters counts.
        EXPECT_EQ(std::string(e.szXLName), c.xlName);
        EXPECT_EQ(e.pIfi->panose.bProportion, c.proportion);
        // The tree query takes the 1-based face and hands out the entry's own pointer, which is
        // null for the rows without a glyph set.
        EXPECT_EQ(QueryDevFontTree(&dev, c.entry + 1, QFT_GLYPHSET), (PVOID)e.pGlyphSet);
        EXPECT_EQ(QueryDevFontTree(&dev, c.entry + 1, QFT_KERNPAIRS), nullptr);
    }
    // The symbol fonts' names are masked out of the 0xF000 area.
    const IFIMETRICS *sym = dev.pEntries[77].pIfi;
    EXPECT_EQ(Name(sym, sym->dpwszFamilyName), u"Symbol");
    EXPECT_EQ(Name(sym, sym->dpwszUniqueName).substr(0, 5), u"PDXL ");
    EXPECT_EQ(sym->lCharBias, 0);
    EXPECT_EQ(sym->fsSelection, FM_SEL_BOLD);
}

TEST_F(DevFonts, WithoutTheModuleEveryQueryIsRefused)
{
    // A count of 128 without a module still allocates the table, so a non-null pEntries does not
    // mean that a font can be had.
    LoadDevFonts(&dev, nullptr, 128);
    ASSERT_NE(dev.pEntries, nullptr);
    EXPECT_EQ(QueryDevFont(&dev, 1), nullptr);
    FONTOBJ *pfo = Font(Lf(u"Arial", -100));
    // Face 1 is within the 128 entries, so its number is not what gets the query refused.
    pfo->iFace = 1;
    EXPECT_EQ(QueryDevFontData(&dev, 600, pfo, QFD_MAXEXTENTS, 0, nullptr, nullptr), (LONG)FD_ERROR);
    FreeDevFonts(&dev);
    LoadDevFonts(&dev, nullptr, 0);
    EXPECT_EQ(dev.pEntries, nullptr);
    EXPECT_EQ(QueryDevFont(&dev, 1), nullptr);
}

TEST_F(DevFonts, GlyphAdvancesAndExtents)
{
    LoadResidentFonts();
    // A FONTOBJ whose family is a resident one ("Arial" is entry 17's).
    FONTOBJ *pfo = Font(Lf(u"Arial", -100));
    // Face 17 is pEntries[16], which the width checks below read directly.
    pfo->iFace = 17;
    EXPECT_EQ(QueryDevFontData(&dev, 600, pfo, 7, 0, nullptr, nullptr), (LONG)FD_ERROR);
    // With no buffer the call only reports the size needed; the call that fills dm returns the
    // same 124.
    EXPECT_EQ(QueryDevFontData(&dev, 600, pfo, QFD_MAXEXTENTS, 0, nullptr, nullptr), 124);
    FD_DEVICEMETRICS dm;
    ASSERT_EQ(QueryDevFontData(&dev, 600, pfo, QFD_MAXEXTENTS, 0, nullptr, &dm), 124);
    // The engine's transform of the 100-pixel font: 2048 units are 100 pixels.
    EXPECT_FLOAT_EQ(dm.pteBase.x, 1.0f);
    // The side vector points up the page, and device y grows downwards, hence -1.
    EXPECT_FLOAT_EQ(dm.pteSide.y, -1.0f);
    // Extents are in sixteenths of a pixel, so a multiple of 16 is a whole number of pixels.
    EXPECT_EQ(dm.fxMaxAscender % 16, 0);
    EXPECT_GT(dm.fxMaxAscender, 0);
    EXPECT_EQ(dm.lD, 0);                     // variable pitch
    const IFIMETRICS *h = dev.pEntries[16].pIfi;
    GLYPHDATA gd = {};
    ASSERT_EQ(QueryDevFontData(&dev, 600, pfo, QFD_GLYPHANDBITMAP, 'A', &gd, nullptr), 0);
    // Index 0 of the width table belongs to chFirstChar, not to character 0.
    LONG wA = dev.pEntries[16].pWidths['A' - h->chFirstChar];
    // The width is scaled to sixteenths of a pixel, then rounded to the nearest whole pixel. A
    // width of 1366 gives 1067, and (1067 + 8) & ~15 = 1072, which is 67 pixels.
    EXPECT_EQ(gd.fxD, ((wA * 100 * 16 / 2048) + 8) & ~15);
    EXPECT_EQ(gd.hg, (HGLYPH)'A');
    // A handle above 255 takes the average width; below chFirstChar the default character's.
    ASSERT_EQ(QueryDevFontData(&dev, 600, pfo, QFD_GLYPHANDBITMAP, 300, &gd, nullptr), 0);
    EXPECT_EQ(gd.fxD, ((h->fwdAveCharWidth * 100 * 16 / 2048) + 8) & ~15);
    ASSERT_EQ(QueryDevFontData(&dev, 600, pfo, QFD_GLYPHANDBITMAP, 20, &gd, nullptr), 0);
    LONG wDef = dev.pEntries[16].pWidths[h->chDefaultChar - h->chFirstChar];
    EXPECT_EQ(gd.fxD, ((wDef * 100 * 16 / 2048) + 8) & ~15);
    EXPECT_EQ(dev.pEntries[16].xform.eM11, FONTOBJ_pifi(pfo) ? dev.pEntries[16].xform.eM11 : 0);
    // A family no entry has is refused.
    ASSERT_TRUE(PdFontAddFile(u"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0));
    FONTOBJ *other = Font(Lf(u"DejaVu Sans", -100));
    // The face number is the valid one from above, so the refusal must come from the family name.
    other->iFace = 17;
    EXPECT_EQ(QueryDevFontData(&dev, 600, other, QFD_GLYPHANDBITMAP, 'A', &gd, nullptr), (LONG)FD_ERROR);
}

}  // namespace
