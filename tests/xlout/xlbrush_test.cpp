// Brushes and pens: the realised brush, the pen description, the brush and
// pen writes with the cache, hatches and pattern bitmaps read back by the
// checker, and the background watermark's brush.
#include "xlimgtest.h"

using namespace imgtest;

namespace {

// A BRUSHOBJ of the test's own, with a realised brush it holds (the kinds
// the engine never realises: null, solid, not valid).
struct OwnBrush {
    BRUSHOBJ bo = {};
    XLRBRUSH rb = {};
    explicit OwnBrush(XLENC *pe, WORD kind, DWORD color = 0, DWORD bk = 0)
    {
        XLBRUSHDESC bd = {};
        bd.wKind = kind;
        bd.dwColor = color;
        bd.dwBkColor = bk;
        BuildRealizedBrush(pe, &bd, &rb);
        bo.iSolidColor = 0xFFFFFFFF;
        bo.pvRbrush = &rb;
    }
};

BRUSHOBJ SolidBo(ULONG color)
{
    BRUSHOBJ bo = {};
    bo.iSolidColor = color;
    return bo;
}

// The six hatch masks, '#' on the hatch line.
const char *const kHatchPictures[6][8] = {
    {"########", "########", "........", "........", "........", "........", "........", "........"},
    {"##......", "##......", "##......", "##......", "##......", "##......", "##......", "##......"},
    {"##......", ".##.....", "..##....", "...##...", "....##..", ".....##.", "......##", "#......#"},
    {"#......#", "......##", ".....##.", "....##..", "...##...", "..##....", ".##.....", "##......"},
    {"########", "########", "##......", "##......", "##......", "##......", "##......", "##......"},
    {"#......#", "##....##", ".##..##.", "..####..", "..####..", ".##..##.", "##....##", "#......#"},
};

}  // namespace

TEST_F(XlTest, RealizedBrushKinds)
{
    EXPECT_EQ(BuildRealizedBrush(pe, nullptr, nullptr), sizeof(XLRBRUSH));
    EXPECT_EQ(sizeof(XLRBRUSH), 48u);
    struct Row {
        const char *what;
        XLBRUSHDESC bd;
        SHORT kind, hatch, id;
        BYTE cell;
        DWORD color, bk;
    };
    const Row rows[] = {
        {"dark solid: (5 x 10) / 16 is 3", {0, XLBD_SOLID, 0x00000A, 0, 0}, XLRB_SOLID_DARK, 0, 0, 16, 0x0A, 0},
        {"solid: (5 x 40) / 16 is 12", {0, XLBD_SOLID, 0x000028, 0, 0}, XLRB_SOLID, 0, 0, 16, 0x28, 0},
        {"null", {5, XLBD_NULL, 0x123456, 0, 0x654321}, XLRB_NULL, -1, 0, 16, 0xFFFFFFFF, 0xFFFFFFFF},
        {"horizontal hatch", {9, XLBD_HATCH, 0xFF, HS_HORIZONTAL, 0xFFFFFF}, XLRB_HATCH, 1, 9, 32, 0xFF, 0xFFFFFF},
        {"vertical hatch", {9, XLBD_HATCH, 1, HS_VERTICAL, 2}, XLRB_HATCH, 2, 9, 32, 1, 2},
        {"forward diagonal", {9, XLBD_HATCH, 1, HS_FDIAGONAL, 2}, XLRB_HATCH, 4, 9, 32, 1, 2},
        {"backward diagonal", {9, XLBD_HATCH, 1, HS_BDIAGONAL, 2}, XLRB_HATCH, 3, 9, 32, 1, 2},
        {"cross", {9, XLBD_HATCH, 1, HS_CROSS, 2}, XLRB_HATCH, 5, 9, 32, 1, 2},
        {"diagonal cross", {9, XLBD_HATCH, 1, HS_DIAGCROSS, 2}, XLRB_HATCH, 6, 9, 32, 1, 2},
        {"hatch of another style", {9, XLBD_HATCH, 1, 17, 2}, XLRB_HATCH, 1, 9, 32, 1, 2},
        {"pattern bitmap", {-2, XLBD_PATTERN, 3, 0, 4}, XLRB_PATTERN, 0, -2, 16, 3, 4},
        {"another kind", {0, 7, 3, 0, 4}, XLRB_SOLID_DARK, 0, 0, 16, 3, 4},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        XLRBRUSH rb;
        memset(&rb, 0xCC, sizeof(rb));
        EXPECT_EQ(BuildRealizedBrush(pe, &r.bd, &rb), 1u);
        EXPECT_EQ(rb.dwValid, 1u);
        EXPECT_EQ(rb.sKind, r.kind);
        EXPECT_EQ(rb.sHatch, r.hatch);
        EXPECT_EQ(rb.sPatternId, r.id);
        EXPECT_EQ(rb.sReserved, 0);
        EXPECT_EQ(rb.cxCell, r.cell);
        EXPECT_EQ(rb.cyCell, r.cell);
        EXPECT_EQ(rb.dwColor, r.color);
        EXPECT_EQ(rb.dwBkColor, r.bk);
        EXPECT_EQ(rb.dwColorTable, 0u);
        EXPECT_EQ(rb.iBitmapFormat, 0u);
    }

    // The pattern test against the cache: the same id and colours again
    // need no new definition; a new id becomes the cache's.
    XLBRUSHDESC bd = {44, XLBD_HATCH, 0x10, HS_CROSS, 0x20};
    XLRBRUSH rb;
    BuildRealizedBrush(pe, &bd, &rb);
    EXPECT_EQ(pe->gs.sPatternId, 44);
    EXPECT_EQ(pe->gs.dwNewPattern, 1u);
    BuildRealizedBrush(pe, &bd, &rb);
    EXPECT_EQ(pe->gs.dwNewPattern, 0u);
    bd.dwBkColor = 0x21;
    BuildRealizedBrush(pe, &bd, &rb);
    EXPECT_EQ(pe->gs.dwNewPattern, 1u);
    EXPECT_EQ(pe->gs.dwLastPatBkColor, 0x21u);
    // A solid brush has no id: the cache keeps its own.
    XLBRUSHDESC solid = {0, XLBD_SOLID, 0x30, 0, 0};
    BuildRealizedBrush(pe, &solid, &rb);
    EXPECT_EQ(pe->gs.sPatternId, 44);
    EXPECT_EQ(pe->gs.dwNewPattern, 1u);
}

TEST_F(XlTest, PenDescriptionFromLineAttributes)
{
    struct Row {
        const char *what;
        FLONG fl;
        std::vector<FLOAT_LONG> style;
        FLOAT_LONG width;
        DWORD res;
        const XFORML *xf;
        BYTE kind;
        std::vector<LONG> dash;
        LONG w;
    };
    auto L = [](LONG v) { FLOAT_LONG f; f.l = v; return f; };
    auto E = [](FLOAT v) { FLOAT_LONG f; f.e = v; return f; };
    XFORML scale = {2.5f, 0, 0, 2.5f, 0, 0};
    XFORML general = {2.5f, 0.5f, 0, 2.5f, 0, 0};
    std::vector<FLOAT_LONG> many(25, L(1));
    std::vector<LONG> twelves(20, 12);
    const Row rows[] = {
        {"cosmetic style entries count style units of 12", 0, {L(1), L(2)}, L(1), 600, nullptr, XLDASH_ARRAY,
         {12, 24}, 1},
        {"geometric entries truncated", LA_GEOMETRIC, {E(3.7f), E(2.2f)}, E(5.9f), 600, nullptr, XLDASH_ARRAY, {3, 2}, 5},
        {"geometric entries all 0: solid", LA_GEOMETRIC, {E(0), E(0)}, E(1), 600, nullptr, XLDASH_SOLID, {}, 1},
        {"no style: solid", 0, {}, L(3), 600, nullptr, XLDASH_SOLID, {}, 3},
        {"at most 20 entries", 0, many, L(1), 600, nullptr, XLDASH_ARRAY, twelves, 1},
        {"a pure scale applies to the width", LA_GEOMETRIC, {}, E(10.9f), 600, &scale, XLDASH_SOLID, {}, 25},
        {"a general transform does not", LA_GEOMETRIC, {}, E(10.9f), 600, &general, XLDASH_SOLID, {}, 10},
        {"negative width at 300 dpi", 0, {}, L(-1), 300, nullptr, XLDASH_SOLID, {}, 4},
        {"negative width at 600 dpi", LA_GEOMETRIC, {}, E(-2), 600, nullptr, XLDASH_SOLID, {}, 8},
        {"a width beyond a LONG is held", LA_GEOMETRIC, {}, E(1e20f), 600, nullptr, XLDASH_SOLID, {}, 0x7FFFFFFF},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        pe->dwResX = r.res;
        std::vector<FLOAT_LONG> style = r.style;
        LINEATTRS la = {};
        la.fl = r.fl;
        la.elWidth = r.width;
        la.cstyle = (ULONG)style.size();
        la.pstyle = style.empty() ? nullptr : style.data();
        XFORMOBJ *pxo = r.xf ? PdXformCreate(r.xf) : nullptr;
        XLPENDESC pd;
        EXPECT_TRUE(ConvertLineAttrs(pe, &la, pxo, &pd));
        PdXformFree(pxo);
        EXPECT_EQ(pd.byDashKind, r.kind);
        EXPECT_EQ(std::vector<LONG>(pd.alDash, pd.alDash + pd.cDash), r.dash);
        EXPECT_EQ(pd.lWidth, r.w);
    }
    LINEATTRS la = {};
    EXPECT_FALSE(ConvertLineAttrs(pe, &la, nullptr, nullptr));
}

TEST_F(XlTest, PenWritesThroughTheCache)
{
    LINEATTRS la = {};
    la.elWidth.l = 3;
    BRUSHOBJ red = SolidBo(0x0000FF);
    EXPECT_TRUE(ApplyPen(pe, &la, &red, nullptr, 0));
    // RGB space; the colour; the width; round cap and join once; solid.
    EXPECT_EQ(TakeHex(), "C0 02 F8 03 6A C8 C1 03 00 FF 00 00 F8 0B 79 C1 03 00 F8 4B 7A "
                         "C0 01 F8 47 71 C0 01 F8 48 72 C0 00 F8 4E 70");
    EXPECT_TRUE(ApplyPen(pe, &la, &red, nullptr, 0));
    EXPECT_EQ(TakeHex(), "");
    // Cap and join once per reset, whatever the pen asks for.
    la.iEndCap = ENDCAP_BUTT;
    la.iJoin = JOIN_MITER;
    XL_ResetGSCacheForPage(&pe->gs, FALSE);
    ApplyPen(pe, &la, &red, nullptr, 0);
    EXPECT_NE(TakeHex().find("C0 01 F8 47 71 C0 01 F8 48 72"), std::string::npos);
    // A dashed pen after a solid one; no pen at all.
    FLOAT_LONG st[2];
    st[0].l = 2;
    st[1].l = 1;
    la.cstyle = 2;
    la.pstyle = st;
    ApplyPen(pe, &la, &red, nullptr, 0);
    EXPECT_EQ(TakeHex(), "C9 C1 02 00 18 00 0C 00 F8 4A C1 00 00 F8 43 70");
    EXPECT_FALSE(ApplyPen(pe, nullptr, &red, nullptr, 0));
    EXPECT_EQ(TakeHex(), "C0 00 F8 05 79");
}

// Pure black: fills (mode 1) with pure-black printing, never a plain stroke
// nor the watermark; white stays white.
TEST_F(XlTest, PureBlackAndGreyOutput)
{
    pe->bGreyOutput = TRUE;
    pe->bPrintBlack = TRUE;
    struct Row {
        const char *what;
        COLORREF c;
        DWORD mode;
        BOOL wmk;
        BYTE grey;
    };
    const Row rows[] = {
        {"near white fill prints black", RGB(254, 255, 255), 1, FALSE, 0},
        {"white fill stays white", RGB(255, 255, 255), 1, FALSE, 255},
        {"a plain stroke keeps its grey", RGB(254, 255, 255), 0, FALSE, 254},
        {"the watermark keeps its grey", RGB(128, 128, 128), 1, TRUE, 128},
        {"grey by 30/59/11", RGB(100, 150, 200), 0, FALSE, (100 * 30 + 150 * 59 + 200 * 11) / 100},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        XL_ResetGSCacheForPage(&pe->gs, FALSE);
        pe->bWatermarkDraw = r.wmk;
        BRUSHOBJ bo = SolidBo(r.c);
        EXPECT_TRUE(ApplyBrush(pe, &bo, r.mode));
        char want[64];
        snprintf(want, sizeof want, "C0 01 F8 03 6A C0 %02X F8 09 63", r.grey);
        EXPECT_EQ(TakeHex(), want);
        EXPECT_EQ(pe->gs.byBrushWhite, r.grey == 255);
        LINEATTRS la = {};
        la.elWidth.l = 1;
        ApplyPen(pe, &la, &bo, nullptr, r.mode);
        snprintf(want, sizeof want, "C0 %02X F8 09 79", r.grey);
        EXPECT_NE(TakeHex().find(want), std::string::npos);
    }
}

TEST_F(XlTest, BrushKindsAndTheNullBrush)
{
    // No BRUSHOBJ: the null brush, once.
    EXPECT_FALSE(ApplyBrush(pe, nullptr, 1));
    EXPECT_EQ(TakeHex(), "C0 00 F8 04 63");
    EXPECT_FALSE(ApplyBrush(pe, nullptr, 1));
    EXPECT_EQ(TakeHex(), "");
    // A colour above 0xFFFFFF is no colour.
    BRUSHOBJ none = SolidBo(0x01000000);
    XL_ResetGSCacheForPage(&pe->gs, FALSE);
    EXPECT_TRUE(ApplyBrush(pe, &none, 1));
    EXPECT_EQ(TakeHex(), "C0 00 F8 04 63");
    // A realised null brush sets the colour space too.
    XL_ResetGSCacheForPage(&pe->gs, FALSE);
    OwnBrush nul(pe, XLBD_NULL);
    EXPECT_TRUE(ApplyBrush(pe, &nul.bo, 1));
    EXPECT_EQ(TakeHex(), "C0 02 F8 03 6A C0 00 F8 04 63");
    // Realised solids take their record's colour; a record not valid is ignored.
    OwnBrush dark(pe, XLBD_SOLID, RGB(1, 2, 3));
    EXPECT_TRUE(ApplyBrush(pe, &dark.bo, 1));
    EXPECT_EQ(TakeHex(), "C8 C1 03 00 01 02 03 F8 0B 63");
    dark.rb.dwValid = 0;
    XL_ResetGSCacheForPage(&pe->gs, FALSE);
    EXPECT_TRUE(ApplyBrush(pe, &dark.bo, 1));
    EXPECT_EQ(TakeHex(), "");
    // The pen of a brush without a solid colour takes its realised colour.
    LINEATTRS la = {};
    la.elWidth.l = 1;
    OwnBrush blue(pe, XLBD_SOLID, RGB(0, 0, 200));
    ApplyPen(pe, &la, &blue.bo, nullptr, 0);
    EXPECT_NE(TakeHex().find("C8 C1 03 00 00 00 C8 F8 0B 79"), std::string::npos);
}

// A hatch brush from the engine: its palette, the hatch defined and
// selected, selected alone the second time and not at all the third.
TEST_F(XlTest, HatchBrushDefinedOnceThenSelected)
{
    Device dev(pe);
    Brush hb(PdBrushCreateHatch(dev.target->so, HS_CROSS, RGB(0, 0, 255), RGB(255, 255, 0)));
    ASSERT_NE(hb.p, nullptr);
    ASSERT_TRUE(ApplyBrush(pe, hb.p, 1));
    xlcheck::Result r = TakeChecked();
    ASSERT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
    EXPECT_EQ(OpNames(r), (std::vector<std::string>{"SetColorSpace", "BeginRastPattern", "ReadRastPattern",
                                                    "EndRastPattern", "SetBrushSource"}));
    SHORT id = pe->gs.sPatternId;
    EXPECT_EQ(id, (SHORT)(((XLRBRUSH *)hb.p->pvRbrush)->sPatternId));
    EXPECT_EQ(pe->gs.byBrushKind, XLSRC_PATDEF);
    ASSERT_TRUE(ApplyBrush(pe, hb.p, 1));
    char sel[64];
    snprintf(sel, sizeof sel, "C3 %02X %02X F8 08 63", id & 0xFF, (id >> 8) & 0xFF);
    EXPECT_EQ(TakeHex(), sel);
    ASSERT_TRUE(ApplyBrush(pe, hb.p, 1));
    EXPECT_EQ(TakeHex(), "");
}

// Every hatch, at 8 x 8 and magnified, drawn as a rectangle: the checker
// finds the rectangle's brush to be a pattern whose pixels are the hatch's
// mask in the brush's colours.
TEST_F(XlTest, HatchesDrawnIntoAPageReadBackAsTheirMasks)
{
    const ULONG styles[6] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
    for (int magnified = 0; magnified < 2; ++magnified)
        for (int grey = 0; grey < 2; ++grey)
            for (int k = 0; k < 6; ++k) {
                SCOPED_TRACE(std::to_string(k) + (magnified ? " magnified" : "") + (grey ? " grey" : ""));
                XL_ResetGSCacheForPage(&pe->gs, FALSE);
                pe->bColorPattern = magnified;
                pe->bGreyOutput = grey;
                Device dev(pe);
                COLORREF fg = RGB(20, 40, 200), bg = RGB(250, 240, 10);
                Brush hb(PdBrushCreateHatch(dev.target->so, styles[k], fg, bg));
                ASSERT_TRUE(ApplyBrush(pe, hb.p, 0));
                XLBOX16 box = {100, 200, 300, 260};
                XL_Rectangle(pe, &box);
                xlcheck::Result r = TakeChecked();
                ASSERT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
                ASSERT_EQ(r.paints.size(), 1u);
                const xlcheck::Source &b = r.paints[0].brush;
                ASSERT_EQ(b.kind, xlcheck::Source::Pattern);
                ASSERT_GE(b.raster, 0);
                const xlcheck::Raster &ra = r.rasters[(size_t)b.raster];
                EXPECT_EQ(ra.destWidth, magnified ? 32 : 8);
                EXPECT_EQ(ra.destHeight, magnified ? 32 : 8);
                Bytes want;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) {
                        COLORREF c = kHatchPictures[k][y][x] == '#' ? fg : bg;
                        if (grey) {
                            want.push_back(Grey(c));
                        } else {
                            want.push_back(GetRValue(c));
                            want.push_back(GetGValue(c));
                            want.push_back(GetBValue(c));
                        }
                    }
                EXPECT_EQ(Colors(ra), want);
            }
}

// Two hatch brushes used in turn: each fill gets its own hatch, although
// each brush was realised once.
TEST_F(XlTest, AlternatingHatchBrushesKeepTheirOwnPatterns)
{
    Device dev(pe);
    Brush a(PdBrushCreateHatch(dev.target->so, HS_HORIZONTAL, RGB(0, 0, 0), RGB(255, 255, 255)));
    Brush b(PdBrushCreateHatch(dev.target->so, HS_VERTICAL, RGB(0, 0, 0), RGB(255, 255, 255)));
    XLBOX16 box = {0, 0, 10, 10};
    for (BRUSHOBJ *bo : {a.p, b.p, a.p, b.p, a.p}) {
        ApplyBrush(pe, bo, 1);
        XL_Rectangle(pe, &box);
    }
    xlcheck::Result r = TakeChecked();
    ASSERT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
    ASSERT_EQ(r.paints.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const xlcheck::Raster &ra = r.rasters[(size_t)r.paints[i].brush.raster];
        // Horizontal: the first row is all line; vertical: its first pixels.
        EXPECT_EQ(ra.rows[0][0], i % 2 == 0 ? 0x00 : 0x3F);
        EXPECT_EQ(ra.rows[2][0], i % 2 == 0 ? 0xFF : 0x3F);
    }
}

// Pattern bitmaps of every format, stored top-down and bottom-up: the
// pattern read back has the source's colours, in delta-row rows or, where
// the device reads no delta row, uncompressed; it is defined again on every
// call.
TEST_F(XlTest, PatternBrushesReadBackAsTheirBitmaps)
{
    Palette bgr(PAL_BGR);
    Palette rgb16(PAL_BITFIELDS, {}, 0x7C00, 0x03E0, 0x001F);
    std::vector<ULONG> colors;
    std::mt19937 rng(5);
    for (int i = 0; i < 256; ++i)
        colors.push_back(rng() & 0xFFFFFF);
    Palette indexed(PAL_INDEXED, colors);
    for (ULONG fmt : {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP})
        for (bool topDown : {true, false})
            for (LONG cx : {8, 13}) {
                SCOPED_TRACE(std::to_string(fmt) + (topDown ? " top-down " : " bottom-up ") + std::to_string(cx));
                XL_ResetGSCacheForPage(&pe->gs, FALSE);
                pe->bDeltaRowAllowed = cx == 8;
                Device dev(pe);
                Bmp pat(cx, 5, fmt, topDown);
                pat.Randomize(fmt * 7 + cx);
                HPALETTE hp = BppOfFormat(fmt) <= 8 ? indexed.h : BppOfFormat(fmt) == 16 ? rgb16.h : bgr.h;
                PdEngSurfaceSetPalette(pat.h, hp);
                Xlate xl(PdXlateCreate(hp, dev.pal.h));
                Brush pb(PdBrushCreatePattern(dev.target->so, pat.so, xl.p));
                ASSERT_NE(pb.p, nullptr);
                ASSERT_TRUE(ApplyBrush(pe, pb.p, 0));
                ASSERT_TRUE(ApplyBrush(pe, pb.p, 0));
                XLBOX16 box = {0, 0, 50, 50};
                XL_Rectangle(pe, &box);
                xlcheck::Result r = TakeChecked();
                ASSERT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
                ASSERT_EQ(r.rasters.size(), 2u);   // defined on each call
                ASSERT_EQ(r.paints.size(), 1u);
                ASSERT_EQ(r.paints[0].brush.raster, 1);
                const xlcheck::Raster &ra = r.rasters[1];
                EXPECT_EQ(ra.compressions, cx == 8 ? 1u << eDeltaRowCompression : 1u << eNoCompression);
                EXPECT_EQ(Colors(ra), Expected(pat, {0, 0}, {cx, 5}, xl.p, false));
            }
}

// In monochrome output a colour pattern is realised as 8-bit grey and a
// palette pattern sends grey palette bytes.
TEST_F(XlTest, PatternBrushesInGrey)
{
    pe->bGreyOutput = TRUE;
    Palette bgr(PAL_BGR);
    Palette indexed(PAL_INDEXED, {RGB(255, 0, 0), RGB(0, 0, 255), RGB(10, 200, 30), RGB(255, 255, 255)});
    for (ULONG fmt : {BMF_4BPP, BMF_24BPP}) {
        SCOPED_TRACE(fmt);
        XL_ResetGSCacheForPage(&pe->gs, FALSE);
        Device dev(pe);
        Bmp pat(9, 4, fmt);
        pat.Randomize(3);
        if (fmt == BMF_4BPP)
            for (LONG y = 0; y < 4; ++y)
                for (LONG x = 0; x < 9; ++x)
                    pat.Set(x, y, pat.Get(x, y) & 3);
        HPALETTE hp = fmt == BMF_4BPP ? indexed.h : bgr.h;
        PdEngSurfaceSetPalette(pat.h, hp);
        Xlate xl(PdXlateCreate(hp, dev.pal.h));
        Brush pb(PdBrushCreatePattern(dev.target->so, pat.so, xl.p));
        ASSERT_TRUE(ApplyBrush(pe, pb.p, 0));
        xlcheck::Result r = TakeChecked();
        ASSERT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
        ASSERT_EQ(r.rasters.size(), 1u);
        EXPECT_EQ(r.rasters[0].components, 1);
        EXPECT_EQ(Colors(r.rasters[0]), Expected(pat, {0, 0}, {9, 4}, xl.p, true));
    }
}

// With blank pages skipped, a pattern whose pixels are all white goes on
// the white-pattern list (a fill with it and no pen marks nothing), and
// leaves it when redefined with a visible pixel.
TEST_F(XlTest, WhitePatternsFeedTheBlankPageTest)
{
    pe->bStopBlankPaper = TRUE;
    Palette bgr(PAL_BGR);
    Device dev(pe);
    Bmp pat(4, 4, BMF_24BPP);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 4; ++x)
            pat.Set(x, y, 0xFEFFFF);
    PdEngSurfaceSetPalette(pat.h, bgr.h);
    Xlate xl(PdXlateCreate(bgr.h, dev.pal.h));
    Brush pb(PdBrushCreatePattern(dev.target->so, pat.so, xl.p));
    XL_SetPenSource(pe, nullptr, TRUE);
    ApplyBrush(pe, pb.p, 0);
    EXPECT_EQ(pe->gs.cWhitePatterns, 1u);
    EXPECT_FALSE(IsVisibleDrawing(pe));
    // The same bitmap with one dark pixel, as a new brush.
    pat.Set(2, 3, 0x000000);
    Brush pb2(PdBrushCreatePattern(dev.target->so, pat.so, xl.p));
    ((XLRBRUSH *)BRUSHOBJ_pvGetRbrush(pb2.p))->sPatternId = ((XLRBRUSH *)pb.p->pvRbrush)->sPatternId;
    ApplyBrush(pe, pb2.p, 0);
    EXPECT_EQ(pe->gs.cWhitePatterns, 0u);
    EXPECT_TRUE(IsVisibleDrawing(pe));
}

// A visible hatch after a white solid fill counts as visible.
TEST_F(XlTest, AHatchAfterAWhiteFillIsVisible)
{
    pe->bStopBlankPaper = TRUE;
    Device dev(pe);
    XL_SetPenSource(pe, nullptr, TRUE);
    BRUSHOBJ white = SolidBo(RGB(255, 255, 255));
    ApplyBrush(pe, &white, 1);
    EXPECT_FALSE(IsVisibleDrawing(pe));
    Brush hb(PdBrushCreateHatch(dev.target->so, HS_CROSS, RGB(0, 0, 0), RGB(255, 255, 255)));
    ApplyBrush(pe, hb.p, 1);
    EXPECT_TRUE(IsVisibleDrawing(pe));
    Brush wh(PdBrushCreateHatch(dev.target->so, HS_CROSS, RGB(255, 255, 255), RGB(255, 255, 255)));
    ApplyBrush(pe, wh.p, 1);
    EXPECT_FALSE(IsVisibleDrawing(pe));
}

// The background watermark's brush: a 16 x 16 pattern in the watermark's
// colour, solid or a checkerboard, painted transparently.
TEST_F(XlTest, WatermarkBackgroundPattern)
{
    pe->bWatermarkDraw = TRUE;
    pe->bWmkBackground = TRUE;
    pe->crWmkColor = RGB(200, 100, 50);
    for (LONG type : {2, 1, 0}) {
        SCOPED_TRACE(type);
        XL_ResetGSCacheForPage(&pe->gs, FALSE);
        pe->nWmkDrawType = type;
        pe->bDeltaRowAllowed = type == 1;   // the checkerboard in delta-row rows, or as it is
        BRUSHOBJ bo = SolidBo(RGB(1, 2, 3));
        EXPECT_TRUE(ApplyBrush(pe, &bo, 1));
        xlcheck::Result r = TakeChecked();
        ASSERT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
        EXPECT_EQ(OpNames(r), (std::vector<std::string>{"SetColorSpace", "BeginRastPattern", "ReadRastPattern",
                                                        "EndRastPattern", "SetBrushSource", "SetPaintTxMode",
                                                        "SetSourceTxMode"}));
        EXPECT_EQ(r.ops[2].data.size(), type == 1 ? 44u : 64u);
        EXPECT_EQ(r.ops[5].find(XLA_TxMode)->v.integer(0), eTransparent);
        EXPECT_EQ(r.ops[6].find(XLA_TxMode)->v.integer(0), eTransparent);
        ASSERT_EQ(r.rasters.size(), 1u);
        const xlcheck::Raster &ra = r.rasters[0];
        EXPECT_EQ(ra.palette, (Bytes{200, 100, 50, 255, 255, 255}));
        ASSERT_EQ(ra.rows.size(), 16u);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                int bit = (ra.rows[y][x / 8] >> (7 - x % 8)) & 1;
                int want = type == 2 ? 0 : ((x / 4 + y / 4) % 2 == 0);
                EXPECT_EQ(bit, want) << x << "," << y;
            }
    }
    // In grey: the watermark's grey and white.
    pe->bGreyOutput = TRUE;
    XL_ResetGSCacheForPage(&pe->gs, FALSE);
    WriteWmkBackgroundPattern(pe);
    xlcheck::Result r = TakeChecked();
    ASSERT_EQ(r.rasters.size(), 1u);
    EXPECT_EQ(r.rasters[0].palette, (Bytes{Grey(RGB(200, 100, 50)), 255}));
}
