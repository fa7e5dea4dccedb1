// The drawing handlers as the graphics engine calls them through the
// renderer's function table: every handler on one page read back without
// an error, discarded output and bands that are not drawn, destinations
// given right to left or bottom to top, the white background of an old
// presentation host, and the realised brushes.
#include "rendhost.h"
#include "xlimgtest.h"

#include <cstdint>
#include <random>

namespace {

using imgtest::Bmp;
using imgtest::Brush;
using imgtest::Colors;
using imgtest::Xlate;

struct Path {
    PATHOBJ *p = PdPathCreate();
    ~Path() { PdPathFree(p); }
};

// A COLORREF as the checker gives a pixel: red, green, blue.
void PushRgb(std::vector<uint8_t> &out, ULONG c)
{
    out.push_back((uint8_t)c);
    out.push_back((uint8_t)(c >> 8));
    out.push_back((uint8_t)(c >> 16));
}

class Drawing : public RenderHost {
protected:
    Device d;
    XLPDEV *rec = nullptr;

    void SetUp() override
    {
        RenderHost::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenColourPage());
    }
    // A colour page.
    void OpenColourPage()
    {
        std::vector<BYTE> dm = AppDevMode(600, 600, 1);
        OEMDEVMODE *odm = (OEMDEVMODE *)dm.data();
        odm->oem.nColorMode = 0;
        SetOEMDevChecksum(&odm->oem);
        ASSERT_NO_FATAL_FAILURE(Open(d, hPrinter, dm));
        ASSERT_TRUE(Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(d.so));
        rec = (XLPDEV *)d.pdev;
        ASSERT_EQ(Oem().nColorMode, 0);
    }
    void TearDown() override
    {
        if (d.so) {
            Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(d.so);
            Close(d);
        }
        RenderHost::TearDown();
    }
    // The job so far: bytes sent and bytes waiting in the output buffer.
    size_t Written() { return JobBytes(d.jobId).size() + rec->work.cbOutPending; }
    // The page sent and the document closed; the job as the checker reads it.
    xlcheck::Result Finish()
    {
        EXPECT_TRUE(Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(d.so));
        Close(d);
        d.so = nullptr;
        return CheckedJob(d.jobId);
    }
    OEMDEV &Oem() { return rec->pSettings->dm.oem; }
};

struct Call {
    const char *name;
    std::function<BOOL()> call;
};

}  // namespace

// Every drawing handler once with real engine objects: each answers TRUE and
// draws; under discarded output, and in a band that is not drawn, each
// answers TRUE, marks the page drawn and sends nothing (text has no band
// test: it is drawn in every band).
TEST_F(Drawing, EveryHandlerDrawsAndNoneWritesUnderDiscard)
{
    Bmp src(16, 8, BMF_24BPP), mask(16, 8, BMF_1BPP);
    src.Randomize(1);
    mask.Randomize(2);
    Xlate trivial(PdXlateCreateTrivial());
    Brush solid(PdBrushCreateSolid(d.so, 0x3366CC, 0x3366CC));
    Brush hatch(PdBrushCreateHatch(d.so, HS_CROSS, 0x0000FF, 0xFFFFFF));
    Path path;
    ASSERT_TRUE(PdPathMoveTo(path.p, 100 << 4, 100 << 4));
    POINTFIX pts[2] = {{1000 << 4, 200 << 4}, {400 << 4, 900 << 4}};
    ASSERT_TRUE(PdPathPolyLineTo(path.p, pts, 2));
    ASSERT_TRUE(PdPathEndFigure(path.p, TRUE));
    LINEATTRS la = {};
    la.elWidth.l = 5;
    RECTL region[2] = {{50, 50, 500, 400}, {50, 400, 300, 800}};
    CLIPOBJ *complex = PdClipCreateRegion(7, region, 2);
    LOGFONTW lf = {};
    lf.lfHeight = -100;
    std::u16string face = u"DejaVu Sans";
    face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    FONTOBJ *font = PdFontCreate(&lf, 600, 0);
    ASSERT_NE(font, nullptr);
    const char16_t text[] = u"Drawn text";
    STROBJ *str = PdStrCreate(font, (LPCWSTR)text, 10, 600, 1200, nullptr, 0, 1252);
    ASSERT_NE(str, nullptr);
    TRIVERTEX v[3] = {{100, 1500, 0xFF00, 0, 0, 0}, {900, 1500, 0, 0xFF00, 0, 0}, {500, 2100, 0, 0, 0xFF00, 0}};
    GRADIENT_TRIANGLE tri = {0, 1, 2};
    RECTL ext = {100, 1500, 900, 2100};
    POINTL dither = {0, 0};
    RECTL dst = {1000, 1000, 1032, 1016}, srcRect = {0, 0, 16, 8}, bltDst = {1200, 1200, 1216, 1208};
    POINTL org = {0, 0};

    const std::vector<Call> calls = {
        {"DrvBitBlt", [&] { return Fn<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(d.so, src.so, nullptr, nullptr, trivial.p,
                                                                       &bltDst, &org, nullptr, nullptr, nullptr,
                                                                       0xCCCC); }},
        {"DrvStretchBlt", [&] { return Fn<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt)(d.so, src.so, nullptr, nullptr,
                                                                                 trivial.p, nullptr, nullptr, &dst,
                                                                                 &srcRect, nullptr, COLORONCOLOR); }},
        {"DrvStretchBltROP", [&] { return Fn<PFN_DrvStretchBltROP>(INDEX_DrvStretchBltROP)(
                                        d.so, src.so, mask.so, nullptr, trivial.p, nullptr, nullptr, &dst, &srcRect,
                                        &org, COLORONCOLOR, solid.p, 0xAACC); }},
        {"DrvCopyBits", [&] { return Fn<PFN_DrvCopyBits>(INDEX_DrvCopyBits)(d.so, src.so, nullptr, trivial.p,
                                                                             &bltDst, &org); }},
        {"DrvGradientFill", [&] { return Fn<PFN_DrvGradientFill>(INDEX_DrvGradientFill)(
                                       d.so, nullptr, nullptr, v, 3, &tri, 1, &ext, &dither,
                                       GRADIENT_FILL_TRIANGLE); }},
        {"DrvPaint", [&] { return Fn<PFN_DrvPaint>(INDEX_DrvPaint)(d.so, complex, hatch.p, nullptr, 0x0D0D); }},
        {"DrvFillPath", [&] { return Fn<PFN_DrvFillPath>(INDEX_DrvFillPath)(d.so, path.p, nullptr, solid.p, nullptr,
                                                                             0x0D0D, FP_ALTERNATEMODE); }},
        {"DrvStrokePath", [&] { return Fn<PFN_DrvStrokePath>(INDEX_DrvStrokePath)(d.so, path.p, nullptr, nullptr,
                                                                                 solid.p, nullptr, &la, 0x0D0D); }},
        {"DrvStrokeAndFillPath", [&] { return Fn<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath)(
                                            d.so, path.p, nullptr, nullptr, solid.p, &la, hatch.p, nullptr, 0x0D0D,
                                            0); }},
        {"DrvLineTo", [&] { return Fn<PFN_DrvLineTo>(INDEX_DrvLineTo)(d.so, nullptr, solid.p, 10, 10, 2000, 3000,
                                                                       nullptr, 0x0D0D); }},
        {"DrvTextOut", [&] { return Fn<PFN_DrvTextOut>(INDEX_DrvTextOut)(d.so, str, font, nullptr, nullptr, nullptr,
                                                                          solid.p, nullptr, &org, 0x0D0D); }},
    };

    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode == 0 ? "discarded output" : "a band that is not drawn");
        if (mode == 0)
            rec->bDiscardOutput = 1;
        else
            rec->aBands[rec->iBand].dwFlags &= ~(DWORD)XLBAND_DRAWN;
        for (const Call &c : calls) {
            SCOPED_TRACE(c.name);
            rec->bPageDrawn = 0;
            const size_t before = Written();
            EXPECT_TRUE(c.call());
            EXPECT_EQ(rec->bPageDrawn, 1u);
            if (mode == 0 || std::string(c.name) != "DrvTextOut") {
                EXPECT_EQ(Written(), before);
            }
        }
        rec->bDiscardOutput = 0;
        rec->aBands[rec->iBand].dwFlags |= XLBAND_DRAWN;
    }
    for (const Call &c : calls) {
        SCOPED_TRACE(c.name);
        const size_t before = Written();
        EXPECT_TRUE(c.call());
        EXPECT_GT(Written(), before);
    }
    xlcheck::Result r = Finish();
    EXPECT_EQ(r.pages, 1);
    // The images: the blit, the stretched and masked ones, the copy and the
    // gradient's bitmap.
    EXPECT_EQ(r.rasters.size() - std::count_if(r.rasters.begin(), r.rasters.end(),
                                               [](const xlcheck::Raster &ra) { return ra.pattern; }),
              5u);
    EXPECT_NE(r.listing.find("SetClipReplace"), std::string::npos);
    EXPECT_NE(r.listing.find("Text"), std::string::npos);
    PdStrFree(str);
    PdFontFree(font);
    PdClipFree(complex);
}

// A destination given right to left (or bottom to top) is drawn from a
// mirrored copy of the source: the image sent has the destination's
// top-left corner and the source's pixels in the opposite order; the
// padding bits of 1- and 4-bpp rows never move into the picture.
TEST_F(Drawing, MirroredDestinationsDrawTheSourceReversed)
{
    struct Case {
        ULONG fmt;
        LONG cx, cy;
        bool horz, vert;
    } cases[] = {
        {BMF_1BPP, 13, 5, true, false}, {BMF_1BPP, 13, 5, true, true}, {BMF_1BPP, 40, 3, true, false},
        {BMF_4BPP, 5, 4, true, false},  {BMF_4BPP, 7, 4, false, true}, {BMF_8BPP, 7, 3, true, true},
        {BMF_24BPP, 9, 4, true, false}, {BMF_24BPP, 9, 4, false, true}, {BMF_32BPP, 6, 3, true, false},
    };
    ULONG table[256];
    for (ULONG i = 0; i < 256; ++i)
        table[i] = (i * 0x1F3) & 0xFFFFFF;
    table[0] = 0x102030;
    table[1] = 0xF0E0D0;
    std::vector<std::vector<uint8_t>> expected;
    std::vector<RECTL> dests;
    LONG y0 = 100;
    std::vector<std::unique_ptr<Bmp>> keep;
    for (const Case &c : cases) {
        keep.emplace_back(new Bmp(c.cx, c.cy, c.fmt, c.fmt != BMF_8BPP));
        Bmp &b = *keep.back();
        b.Randomize((uint32_t)(c.fmt * 31 + c.cx));
        Xlate xl(c.fmt <= BMF_8BPP ? PdXlateCreateTable(table, 256) : PdXlateCreateTrivial());
        // The source area leaves out the first column and row.
        RECTL src = {1, 1, c.cx, c.cy};
        LONG w = src.right - src.left, h = src.bottom - src.top;
        RECTL dst = {100, y0, 100 + w, y0 + h};
        dests.push_back(dst);
        if (c.horz)
            std::swap(dst.left, dst.right);
        if (c.vert)
            std::swap(dst.top, dst.bottom);
        y0 += 100;
        std::vector<uint8_t> want;
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x) {
                LONG sx = src.left + (c.horz ? w - 1 - x : x);
                LONG sy = src.top + (c.vert ? h - 1 - y : y);
                ULONG v = b.Get(sx, sy);
                PushRgb(want, c.fmt <= BMF_8BPP ? table[v] : v);
            }
        expected.push_back(want);
        ASSERT_TRUE(Fn<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt)(d.so, b.so, nullptr, nullptr, xl.p, nullptr, nullptr,
                                                                &dst, &src, nullptr, COLORONCOLOR));
    }
    xlcheck::Result r = Finish();
    ASSERT_EQ(r.rasters.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const xlcheck::Raster &ra = r.rasters[i];
        EXPECT_EQ(ra.x, dests[i].left);
        EXPECT_EQ(ra.y, dests[i].top);
        EXPECT_EQ(ra.destWidth, dests[i].right - dests[i].left);
        EXPECT_EQ(Colors(ra), expected[i]);
    }
}

// The first blit of a page from an old presentation host that paints the
// page white is dropped when the private setting asks for it; the same
// call later on the page, and any such call of another host, a newer
// version or without the setting, is drawn.
TEST_F(Drawing, TheWhiteBackgroundOfAnOldPresentationHostIsDropped)
{
    struct Case {
        const char16_t *app;
        DWORD version;
        LONG setting;
        ROP4 rop4;
        ULONG color;
        bool dropped;
    } cases[] = {
        {u"POWERPNT.EXE", 11, 1, 0xFFFF, 0x123456, true},     // WHITENESS, whatever the colour
        {u"powerpnt.exe", 9, 1, 0xF0F0, 0xFFFFFF, true},      // PATCOPY in white
        {u"PowerPnt.exe", 11, 1, 0x0F0F, 0x000000, true},     // the inverse of black
        {u"POWERPNT.EXE", 11, 1, 0xF0F0, 0x000000, false},    // PATCOPY in black
        {u"POWERPNT.EXE", 11, 1, 0x0F0F, 0xFFFFFF, false},
        {u"POWERPNT.EXE", 12, 1, 0xFFFF, 0xFFFFFF, false},    // a newer host
        {u"POWERPNT.EXE", 11, 0, 0xFFFF, 0xFFFFFF, false},    // the setting off
        {u"WINWORD.EXE", 11, 1, 0xFFFF, 0xFFFFFF, false},
        {u"POWERPNT.EX", 11, 1, 0xFFFF, 0xFFFFFF, false},
    };
    RECTL rc = {0, 0, 4000, 5000};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.app, c.app + std::char_traits<char16_t>::length(c.app)) + " " +
                     std::to_string(c.version) + " " + std::to_string(c.rop4));
        memset(Oem().szAppName, 0, sizeof Oem().szAppName);
        std::u16string(c.app).copy((char16_t *)Oem().szAppName, 15);
        Oem().dwAppVersion = c.version;
        Oem().bPPTRmvWhiteBkg = c.setting;
        Brush brush(PdBrushCreateSolid(d.so, c.color, c.color));
        auto blt = [&] {
            return Fn<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(d.so, nullptr, nullptr, nullptr, nullptr, &rc, nullptr, nullptr,
                                                       brush.p, nullptr, c.rop4);
        };
        rec->bPageDrawn = 0;   // as at the start of a page
        size_t before = Written();
        EXPECT_TRUE(blt());
        EXPECT_EQ(Written() == before, c.dropped);
        EXPECT_EQ(rec->bPageDrawn, 1u);
        before = Written();
        EXPECT_TRUE(blt());
        EXPECT_GT(Written(), before);
    }
    // Without a brush nothing is dropped.
    Oem().bPPTRmvWhiteBkg = 1;
    memcpy(Oem().szAppName, u"POWERPNT.EXE", 26);
    Oem().dwAppVersion = 11;
    rec->bPageDrawn = 0;
    const size_t before = Written();
    EXPECT_TRUE(Fn<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(d.so, nullptr, nullptr, nullptr, nullptr, &rc, nullptr, nullptr,
                                                    nullptr, nullptr, 0xFFFF));
    EXPECT_GT(Written(), before);
    EXPECT_EQ(Finish().pages, 1);
}

// Realised brushes as the engine gets them from the renderer: the header,
// the pattern's rows padded to 4 bytes, then the colour table, which holds
// as many entries as its word says (white past the translation's own).
TEST_F(Drawing, RealisedBrushesHoldTheirBitsAndTable)
{
    const ULONG hdr = sizeof(XLRBRUSH);
    // An 8 x 8 1-bpp pattern: 8 rows of 4 bytes, the table behind them.
    Bmp one(8, 8, BMF_1BPP);
    one.Randomize(5);
    ULONG two[2] = {0x0000FF, 0x00FF00};
    Xlate xl2(PdXlateCreateTable(two, 2));
    Brush b1(PdBrushCreatePattern(d.so, one.so, xl2.p));
    const XLRBRUSH *rb = (const XLRBRUSH *)BRUSHOBJ_pvGetRbrush(b1.p);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->dwValid, 1u);
    EXPECT_EQ(rb->sKind, XLRB_PATTERN);
    EXPECT_EQ(rb->dwColorTable, 2u);
    EXPECT_EQ(rb->dwColorTableOffset, hdr + 32);
    EXPECT_EQ(rb->cxPattern, 8);
    EXPECT_EQ(rb->cyPattern, 8);
    EXPECT_EQ(rb->iBitmapFormat, (DWORD)BMF_1BPP);
    EXPECT_EQ(rb->flFlags & 1, 1u);
    EXPECT_EQ(rb->dwColor, 0x0000FFu);
    EXPECT_EQ(rb->dwBkColor, 0x00FF00u);
    const BYTE *p = (const BYTE *)rb;
    for (LONG y = 0; y < 8; ++y)
        EXPECT_EQ(p[hdr + 4 * y], one.Row(y)[0]) << y;
    EXPECT_EQ(memcmp(p + hdr + 32, two, sizeof two), 0);

    // A 4-bpp pattern bottom-up with four colours: the table word says six
    // (the count with bit 1), and entries 4 and 5 are white.
    Bmp four(5, 3, BMF_4BPP, false);
    four.Randomize(6);
    ULONG colors[4] = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    Xlate xl4(PdXlateCreateTable(colors, 4));
    Brush b4(PdBrushCreatePattern(d.so, four.so, xl4.p));
    rb = (const XLRBRUSH *)BRUSHOBJ_pvGetRbrush(b4.p);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->dwColorTable, 6u);
    EXPECT_EQ(rb->dwColorTableOffset, hdr + 3 * 4);
    EXPECT_EQ(rb->flFlags & 1, 0u);
    const ULONG *t = (const ULONG *)((const BYTE *)rb + rb->dwColorTableOffset);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t[i], colors[i]);
    EXPECT_EQ(t[4], 0xFFFFFFu);
    EXPECT_EQ(t[5], 0xFFFFFFu);

    // A 32-bpp pattern: 24-bit RGB rows, top-down.
    Bmp deep(3, 2, BMF_32BPP, false);
    deep.Randomize(7);
    Xlate trivial(PdXlateCreateTrivial());
    Brush b32(PdBrushCreatePattern(d.so, deep.so, trivial.p));
    rb = (const XLRBRUSH *)BRUSHOBJ_pvGetRbrush(b32.p);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->iBitmapFormat, (DWORD)BMF_24BPP);
    EXPECT_EQ(rb->flFlags & 1, 1u);
    EXPECT_EQ(rb->dwColorTable, 0u);
    for (LONG y = 0; y < 2; ++y)
        for (LONG x = 0; x < 3; ++x) {
            const BYTE *px = (const BYTE *)rb + hdr + 12 * y + 3 * x;
            EXPECT_EQ((ULONG)(px[0] | px[1] << 8 | px[2] << 16), deep.Get(x, y) & 0xFFFFFF) << x << "," << y;
        }

    // A hatch: its two-entry table right behind the header.
    Brush hb(PdBrushCreateHatch(d.so, HS_BDIAGONAL, 0x0000FF, 0xFFFFFF));
    rb = (const XLRBRUSH *)BRUSHOBJ_pvGetRbrush(hb.p);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->sKind, XLRB_HATCH);
    EXPECT_EQ(rb->sHatch, 3);
    EXPECT_EQ(rb->dwColor, 0x0000FFu);
    EXPECT_EQ(rb->dwBkColor, 0xFFFFFFu);
    EXPECT_EQ(rb->dwColorTableOffset, hdr);

    // Painted with the 4-bpp brush, the pattern's palette has its four
    // colours and white for every other index.
    RECTL rc = {0, 0, 600, 600};
    CLIPOBJ *clip = PdClipCreate(3, DC_RECT, &rc, 1);
    ASSERT_TRUE(Fn<PFN_DrvPaint>(INDEX_DrvPaint)(d.so, clip, b4.p, nullptr, 0x0D0D));
    PdClipFree(clip);
    xlcheck::Result r = Finish();
    ASSERT_EQ(r.rasters.size(), 1u);
    const xlcheck::Raster &pat = r.rasters[0];
    EXPECT_TRUE(pat.pattern);
    ASSERT_EQ(pat.palette.size(), 16u * 3);
    for (int i = 0; i < 16; ++i) {
        std::vector<uint8_t> want;
        PushRgb(want, i < 4 ? colors[i] : 0xFFFFFF);
        EXPECT_EQ(std::vector<uint8_t>(pat.palette.begin() + 3 * i, pat.palette.begin() + 3 * i + 3), want) << i;
    }
    ASSERT_EQ(r.paints.size(), 1u);
    EXPECT_EQ(r.paints[0].name, "Rectangle");
}

// A gradient whose extents reach the 32-bit limits (an application's
// transform scaled it a millionfold) is drawn where it meets the page, from a
// bitmap of that part only; one wholly off the page draws nothing.
TEST_F(Drawing, AGradientAtTheCoordinateLimitsIsBoundedByThePage)
{
    struct Row {
        const char *why;
        TRIVERTEX v[2];
        RECTL ext;
        size_t images;
        int64_t x, y;
    };
    const Row rows[] = {
        {"both limits", {{INT32_MIN, INT32_MIN, 0xFF00, 0, 0, 0}, {INT32_MAX, INT32_MAX, 0, 0, 0xFF00, 0}},
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 1, 0, 0},
        {"from the page into the far right", {{100, 200, 0xFF00, 0, 0, 0}, {2000000000, 232, 0, 0, 0xFF00, 0}},
         {100, 200, 2000000000, 232}, 1, 100, 200},
        {"wholly off the page", {{-2000000000, -2000000000, 0, 0, 0, 0}, {-1000000000, -1000000000, 0, 0, 0, 0}},
         {-2000000000, -2000000000, -1000000000, -1000000000}, 0, 0, 0},
    };
    size_t images = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        TRIVERTEX v[2] = {row.v[0], row.v[1]};
        GRADIENT_RECT gr = {0, 1};
        RECTL ext = row.ext;
        POINTL dither = {0, 0};
        EXPECT_TRUE(Fn<PFN_DrvGradientFill>(INDEX_DrvGradientFill)(d.so, nullptr, nullptr, v, 2, &gr, 1, &ext,
                                                                    &dither, GRADIENT_FILL_RECT_H));
        images += row.images;
    }
    xlcheck::Result r = Finish();
    EXPECT_TRUE(r.errors.empty()) << r.listing;
    ASSERT_EQ(r.rasters.size(), images);
    size_t k = 0;
    for (const Row &row : rows) {
        if (!row.images)
            continue;
        SCOPED_TRACE(row.why);
        EXPECT_EQ(r.rasters[k].x, row.x);
        EXPECT_EQ(r.rasters[k].y, row.y);
        EXPECT_GT(r.rasters[k].destWidth, 0);
        EXPECT_LE(r.rasters[k].destWidth, 7016) << "no wider than the page";
        ++k;
    }
}

// A gradient is drawn from a white 32-bit bitmap of its extents that the
// engine shaded: an image at the extents, clipped to the gradient's own
// rectangles; the next call sends its own clip again.
TEST_F(Drawing, AGradientIsAnImageInsideItsOwnShape)
{
    TRIVERTEX v[2] = {{100, 200, 0xFF00, 0, 0, 0}, {164, 232, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT gr = {0, 1};
    RECTL ext = {100, 200, 164, 232};
    POINTL dither = {0, 0};
    ASSERT_TRUE(Fn<PFN_DrvGradientFill>(INDEX_DrvGradientFill)(d.so, nullptr, nullptr, v, 2, &gr, 1, &ext, &dither,
                                                                GRADIENT_FILL_RECT_H));
    // The caller's vertices are left as they were.
    EXPECT_EQ(v[0].x, 100);
    EXPECT_EQ(v[1].y, 232);
    Brush solid(PdBrushCreateSolid(d.so, 0x00FF00, 0x00FF00));
    RECTL rc = {0, 0, 50, 50};
    ASSERT_TRUE(Fn<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(d.so, nullptr, nullptr, nullptr, nullptr, &rc, nullptr, nullptr,
                                                    solid.p, nullptr, 0xF0F0));
    xlcheck::Result r = Finish();
    ASSERT_EQ(r.rasters.size(), 1u);
    const xlcheck::Raster &ra = r.rasters[0];
    EXPECT_EQ(ra.x, 100);
    EXPECT_EQ(ra.y, 200);
    EXPECT_EQ(ra.destWidth, 64);
    EXPECT_EQ(ra.destHeight, 32);
    std::vector<uint8_t> row = xlcheck::RowColors(ra, 0);
    ASSERT_EQ(row.size(), 64u * 3);
    // Red at the left end, blue at the right.
    EXPECT_GT(row[0], 0xF0);
    EXPECT_LT(row[2], 0x10);
    EXPECT_LT(row[63 * 3], 0x10);
    EXPECT_GT(row[63 * 3 + 2], 0xF0);
    // NewPath, the rectangle, SetClipReplace before the image; the blit
    // after it goes back to the page clip.
    const std::string &l = r.listing;
    size_t clip = l.find("RectanglePath BoundingBox=(100,200,164,232)");
    ASSERT_NE(clip, std::string::npos) << l;
    size_t replace = l.find("SetClipReplace", clip);
    size_t image = l.find("BeginImage", clip);
    ASSERT_NE(replace, std::string::npos);
    EXPECT_LT(replace, image);
    EXPECT_NE(l.find("SetClipToPage", image), std::string::npos) << l.substr(image);
}

// A horizontal gradient taller than the renderer's bands of rows goes out
// as one image whose every row is the gradient's row where its rectangle and
// clip lie and paper white elsewhere; the gradient's row is the one the
// engine shades for the same gradient two rows tall (drawn whole).
TEST_F(Drawing, ATallHorizontalGradientIsTheGradientsRowWhereItLies)
{
    struct Row {
        const char *why;
        RECTL rect;                // the gradient's rectangle
        RECTL ext;                 // the extents
        bool clip;                 // clipped by `by`
        RECTL by;
        LONG fillTop, fillBottom;  // the rows of ext that are the gradient's
        LONG clipLeft, clipRight;  // the columns of ext the clip leaves (fillTop..)
    };
    const Row rows[] = {
        {"the rectangle's own extents", {100, 200, 2100, 900}, {100, 200, 2100, 900}, false, {}, 0, 700, 0, 2000},
        {"extents a row past it, as gdi32 gives them", {100, 200, 2100, 900}, {100, 200, 2101, 901}, false, {},
         0, 700, 0, 2000},
        {"white rows above and below", {100, 300, 2100, 800}, {100, 200, 2100, 900}, false, {}, 100, 600, 0, 2000},
        {"a clip rectangle cuts rows and columns", {100, 200, 2100, 900}, {100, 200, 2100, 900}, true,
         {600, 250, 1700, 850}, 50, 650, 500, 1600},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        auto draw = [&](RECTL rect, RECTL ext, CLIPOBJ *clip) {
            TRIVERTEX v[2] = {{rect.left, rect.top, 0x1F00, 0x4E00, 0x7900, 0},
                              {rect.right, rect.bottom, 0xDD00, 0xEB00, 0xF700, 0}};
            GRADIENT_RECT gr = {0, 1};
            POINTL dither = {0, 0};
            EXPECT_TRUE(Fn<PFN_DrvGradientFill>(INDEX_DrvGradientFill)(d.so, clip, nullptr, v, 2, &gr, 1, &ext,
                                                                        &dither, GRADIENT_FILL_RECT_H));
        };
        CLIPOBJ *clip = row.clip ? PdClipCreate(3, DC_RECT, &row.by, 1) : nullptr;
        draw(row.rect, row.ext, clip);
        // The reference: two rows of the same gradient, clipped to the same
        // columns.
        RECTL twoRows = {row.rect.left, 10, row.rect.right, 12};
        RECTL by2 = {row.by.left, 0, row.by.right, 100};
        CLIPOBJ *clip2 = row.clip ? PdClipCreate(4, DC_RECT, &by2, 1) : nullptr;
        draw(twoRows, RECTL{row.ext.left, 10, row.ext.right, 12}, clip2);
        if (clip)
            PdClipFree(clip);
        if (clip2)
            PdClipFree(clip2);
        xlcheck::Result r = Finish();
        EXPECT_TRUE(r.errors.empty()) << r.listing;
        ASSERT_EQ(r.rasters.size(), 2u);
        const xlcheck::Raster &tall = r.rasters[0], &ref = r.rasters[1];
        const LONG cx = row.ext.right - row.ext.left, cy = row.ext.bottom - row.ext.top;
        ASSERT_EQ(tall.destWidth, cx);
        ASSERT_EQ(tall.destHeight, cy);
        const std::vector<uint8_t> fill = xlcheck::RowColors(ref, 0), white((size_t)cx * 3, 0xFF);
        ASSERT_EQ(fill.size(), (size_t)cx * 3);
        EXPECT_EQ(xlcheck::RowColors(ref, 1), fill);
        // The gradient itself: from dark blue at the left to light at the
        // right, white outside the clip's columns.
        if (row.clipLeft == 0)
            EXPECT_EQ(std::vector<uint8_t>(fill.begin(), fill.begin() + 3), (std::vector<uint8_t>{0x1F, 0x4E, 0x79}));
        else
            EXPECT_EQ(std::vector<uint8_t>(fill.begin() + (row.clipLeft - 1) * 3, fill.begin() + row.clipLeft * 3),
                      (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
        EXPECT_LT(fill[(size_t)row.clipLeft * 3], fill[(size_t)(row.clipRight - 1) * 3]);
        EXPECT_LT(fill[(size_t)(row.clipRight - 1) * 3], 0xFF);
        int wrong = 0;
        for (LONG y = 0; y < cy; ++y) {
            const bool inFill = y >= row.fillTop && y < row.fillBottom;
            if (xlcheck::RowColors(tall, (size_t)y) != (inFill ? fill : white) && wrong++ < 3)
                ADD_FAILURE() << "row " << y << (inFill ? " is not the gradient's row" : " is not white");
        }
        EXPECT_EQ(wrong, 0);
        // The next case in a job of its own.
        ASSERT_NO_FATAL_FAILURE(OpenColourPage());
    }
}

// A masked StretchBltROP is drawn by the engine into a white 24-bit bitmap
// of the destination's size, which goes out as one image: the source where
// the mask is set, paper white where it keeps the destination.
TEST_F(Drawing, AMaskedStretchBltROPIsOneImage)
{
    Bmp src(8, 4, BMF_24BPP), mask(8, 4, BMF_1BPP);
    for (LONG y = 0; y < 4; ++y) {
        for (LONG x = 0; x < 8; ++x) {
            BYTE *p = src.Row(y) + 3 * x;
            p[0] = 0x00, p[1] = 0x00, p[2] = 0xC0;   // red (blue, green, red in memory)
        }
        mask.Row(y)[0] = 0xF0;   // the left half
    }
    Xlate xl(PdXlateCreateTrivial());
    RECTL dst = {300, 400, 308, 404}, srcRect = {0, 0, 8, 4};
    POINTL org = {0, 0};
    ASSERT_TRUE(Fn<PFN_DrvStretchBltROP>(INDEX_DrvStretchBltROP)(d.so, src.so, mask.so, nullptr, xl.p, nullptr,
                                                                  nullptr, &dst, &srcRect, &org, COLORONCOLOR, nullptr,
                                                                  0xAACC));
    xlcheck::Result r = Finish();
    ASSERT_EQ(r.rasters.size(), 1u);
    const xlcheck::Raster &ra = r.rasters[0];
    EXPECT_EQ(ra.x, 300);
    EXPECT_EQ(ra.y, 400);
    ASSERT_EQ(ra.components, 3);
    for (size_t y = 0; y < 4; ++y) {
        std::vector<uint8_t> row = xlcheck::RowColors(ra, y);
        ASSERT_EQ(row.size(), 24u);
        for (size_t x = 0; x < 8; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            std::vector<uint8_t> px(row.begin() + 3 * x, row.begin() + 3 * x + 3);
            std::vector<uint8_t> want;
            PushRgb(want, x < 4 ? 0x0000C0 : 0xFFFFFF);
            EXPECT_EQ(px, want);
        }
    }
}

// How glyphs are asked for: bitmaps for double-byte fonts other than
// Shift-JIS, paths for raster fonts, light fonts made bold, large
// PostScript outlines and fonts of no kind; handles otherwise.
TEST_F(Drawing, GlyphModeTable)
{
    struct Case {
        const char *what;
        FLONG type;
        BYTE charset, weight;
        ULONG flInfo;
        FLOAT scale;          // notional units to pixels (1,000 units an em)
        ULONG_PTR ttUniq;
        ULONG mode;
    } cases[] = {
        {"double-byte, not Shift-JIS", FO_DBCS_FONT | FO_TYPE_TRUETYPE, ANSI_CHARSET, 6, 0, 0.1f, 5, FO_GLYPHBITS},
        {"double-byte, light bold", FO_DBCS_FONT | FO_TYPE_TRUETYPE | FO_SIM_BOLD, SHIFTJIS_CHARSET, 3, 0, 0.1f, 5,
         FO_PATHOBJ},
        {"double-byte Shift-JIS", FO_DBCS_FONT | FO_TYPE_TRUETYPE, SHIFTJIS_CHARSET, 6, 0, 0.1f, 5, FO_HGLYPHS},
        {"raster", FO_TYPE_RASTER, ANSI_CHARSET, 6, 0, 0.1f, 0, FO_PATHOBJ},
        {"TrueType, light bold", FO_TYPE_TRUETYPE | FO_SIM_BOLD, ANSI_CHARSET, 4, 0, 0.1f, 5, FO_PATHOBJ},
        {"TrueType, bold of a heavy face", FO_TYPE_TRUETYPE | FO_SIM_BOLD, ANSI_CHARSET, 6, 0, 0.1f, 5, FO_HGLYPHS},
        {"device", FO_TYPE_DEVICE, ANSI_CHARSET, 6, 0, 0.1f, 0, FO_HGLYPHS},
        {"PostScript, 12 points", FO_TYPE_OPENTYPE | FO_POSTSCRIPT, ANSI_CHARSET, 6, 0, 0.1f, 5, FO_HGLYPHS},
        {"PostScript, 120 points", FO_TYPE_OPENTYPE | FO_POSTSCRIPT, ANSI_CHARSET, 6, 0, 1.0f, 5, FO_PATHOBJ},
        {"outline info bit, 120 points", FO_TYPE_OPENTYPE, ANSI_CHARSET, 6, 0x80000000u, 1.0f, 5, FO_PATHOBJ},
        {"PostScript, light bold", FO_TYPE_OPENTYPE | FO_POSTSCRIPT | FO_SIM_BOLD, ANSI_CHARSET, 4, 0, 0.1f, 5,
         FO_PATHOBJ},
        {"no kind, no TrueType id", 0, ANSI_CHARSET, 6, 0, 0.1f, 0, FO_PATHOBJ},
        {"no kind, a TrueType id", 0, ANSI_CHARSET, 6, 0, 0.1f, 5, FO_HGLYPHS},
    };
    auto mode = Fn<PFN_DrvGetGlyphMode>(INDEX_DrvGetGlyphMode);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        IFIMETRICS ifi = {};
        ifi.cjThis = sizeof ifi;
        ifi.fwdUnitsPerEm = 1000;
        ifi.jWinCharSet = c.charset;
        ifi.panose.bWeight = c.weight;
        ifi.flInfo = c.flInfo;
        XFORML xf = {c.scale, 0, 0, c.scale, 0, 0};
        FONTOBJ *pfo = PdFontCreateDevice(1, &ifi, &xf, 600, 0, 0, 0);
        ASSERT_NE(pfo, nullptr);
        pfo->flFontType = c.type;
        pfo->iTTUniq = c.ttUniq;
        EXPECT_EQ(mode(d.pdev, pfo), c.mode);
        PdFontFree(pfo);
    }
    std::vector<BYTE> notAPdev(sizeof(XLPDEV), 0);
    SetLastError(0);
    EXPECT_EQ(mode((DHPDEV)notAPdev.data(), nullptr), (ULONG)FO_HGLYPHS);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// A photo's JPEG encoder module is loaded from beside the renderer inside
// the renderer's own activation context, as every sibling it loads, and is
// freed again once the image is written; the image goes out as JPEG.
TEST_F(RenderHost, APhotosEncoderIsLoadedInTheRenderersContext)
{
    std::vector<BYTE> dm = AppDevMode(600, 600, 1);
    OEMDEVMODE *odm = (OEMDEVMODE *)dm.data();
    odm->oem.nColorMode = 0;
    odm->oem.nCompressMode = OEMDEV_COMPRESS_JPEG;
    SetOEMDevChecksum(&odm->oem);
    Device d;
    ASSERT_NO_FATAL_FAILURE(Open(d, hPrinter, dm));
    ASSERT_TRUE(Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(d.so));
    Bmp photo(1280, 16, BMF_24BPP, false);
    photo.Randomize(1);
    Xlate trivial(PdXlateCreateTrivial());
    RECTL dst = {100, 100, 1380, 116}, srcRect = {0, 0, 1280, 16};
    const int held = PdGetModuleRefCount(WSTR("PDJPEGLB.DLL"));
    PdResetModuleCounts();
    ASSERT_TRUE(Fn<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt)(d.so, photo.so, nullptr, nullptr, trivial.p, nullptr,
                                                           nullptr, &dst, &srcRect, nullptr, COLORONCOLOR));
    HMODULE ctx = nullptr;
    ASSERT_TRUE(PdGetModuleLoadActCtx(WSTR("PDJPEGLB.DLL"), &ctx));
    EXPECT_EQ(ctx, dll) << "the renderer's own manifest was not the active context";
    EXPECT_EQ(PdGetModuleRefCount(WSTR("PDJPEGLB.DLL")), held);
    EXPECT_EQ(PdGetActCtxDepth(), 0);
    EXPECT_TRUE(Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(d.so));
    Close(d);
    xlcheck::Result r = CheckedJob(d.jobId);
    ASSERT_EQ(r.rasters.size(), 1u);
    EXPECT_EQ(r.rasters[0].compressions, 1u << 2) << "JPEG";
}
