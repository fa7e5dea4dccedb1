// The engine's drawing simulations on engine bitmaps, and on device-managed
// surfaces through the driver's DrvCopyBits.
#include "eng_util.h"

#include <random>

using namespace engtest;

namespace {

// Exercises the engine's blits, stretches, path fills, strokes, gradients and paints on small
// surfaces, then reads pixels back and compares them with values worked out in the test or with
// reference images. Bitmaps, brushes and clips mostly live in holders that release them at scope
// end, while paths, palettes, translations and device surfaces are released by hand. A Dev resets
// the shared g_rec when it is built, so a test that uses the recorder must set its fields after
// that. Calls with bad arguments are expected to return FALSE, and one test also checks that they
// write nothing.
const MIX kCopyPen = 13 | (13 << 8);  // R2_COPYPEN both ways

// A path of closed polygons (whole pixels).
PATHOBJ *Polygon(std::vector<std::vector<POINTL>> figs)
{
    // The caller owns the returned path and frees it with EngDeletePath.
    PATHOBJ *ppo = PdPathCreate();
    for (const auto &f : figs) {
        // Path coordinates are in sixteenths of a pixel, so the point (10, 7) is stored as (160,
        // 112). A figure needs at least one point, because f[0] is read without a check.
        PdPathMoveTo(ppo, f[0].x * 16, f[0].y * 16);
        std::vector<POINTFIX> rest;
        for (size_t i = 1; i < f.size(); ++i)
            rest.push_back(POINTFIX{f[i].x * 16, f[i].y * 16});
        PdPathPolyLineTo(ppo, rest.data(), (ULONG)rest.size());
        PdPathEndFigure(ppo, TRUE);
    }
    return ppo;
}

}  // namespace

TEST(EngBitBlt, SourceTranslatedThroughATableUnderAComplexClip)
{
    Bmp src(4, 4, BMF_8BPP);
    // The sixteen source pixels hold the distinct indices 0 to 15, so a pixel fetched from the
    // wrong place shows up as a wrong colour.
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 4; ++x)
            src.Set(x, y, (ULONG)(y * 4 + x));
    std::vector<ULONG> table(16);
    // Entry i is the grey i * 10: index 15 becomes 150, or 0x969696. No entry equals the 0xABCDEF
    // background.
    for (ULONG i = 0; i < 16; ++i)
        table[i] = 0x010101 * (i * 10);
    XLATEOBJ *xlo = PdXlateCreateTable(table.data(), 16);
    Bmp dst(8, 8, BMF_24BPP, false);  // bottom-up
    dst.Fill(0xABCDEF);
    // The two rectangles meet only at the corner (4, 4), while their bounding box is the whole of
    // r. Clipping to the bounds alone would overwrite the other two quarters.
    ClipHolder clip(DC_COMPLEX, {{2, 2, 4, 4}, {4, 4, 6, 6}});
    RECTL r = {2, 2, 6, 6};
    POINTL at = {0, 0};
    ASSERT_TRUE(EngBitBlt(dst.so, src.so, nullptr, clip.pco, xlo, &r, &at, nullptr, nullptr, nullptr, 0xCCCC));
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 8; ++x) {
            bool in = (x >= 2 && x < 4 && y >= 2 && y < 4) || (x >= 4 && x < 6 && y >= 4 && y < 6);
            // Destination (5, 4) comes from source (3, 2), index 11, so it must read 0x6E6E6E. The
            // table is indexed only for pixels inside the clip; elsewhere the subtraction could
            // give an index outside it.
            ULONG want = in ? table[(ULONG)((y - 2) * 4 + (x - 2))] : 0xABCDEF;
            ASSERT_EQ(dst.Get(x, y), want) << x << "," << y;
        }
    PdXlateFree(xlo);
}

TEST(EngBitBlt, Rop3OnSourcePatternAndDestination)
{
    // A fixed seed gives the same pixels in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    Bmp src(16, 4, BMF_8BPP), dst(16, 4, BMF_8BPP), before(16, 4, BMF_8BPP);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 16; ++x) {
            src.Set(x, y, rng() & 0xFF);
            before.Set(x, y, rng() & 0xFF);
        }
    const ULONG pattern = 0x5C;
    Solid brush(dst.so, pattern);
    // A ROP3 code is a truth table indexed by the pattern, source and destination bits, in that
    // order from the highest. 0xC0 has bits 6 and 7 set: pattern and source both 1, whatever the
    // destination holds.
    for (ULONG rop3 : {0x00u, 0x55u, 0x5Au, 0x66u, 0x88u, 0xB8u, 0xE2u, 0xC0u, 0xFFu}) {
        SCOPED_TRACE(rop3);
        // Several of these ROPs read the destination, so each round must start from the same saved
        // pixels and not from the last round's result. Both bitmaps have the same size and format,
        // so the byte counts agree.
        std::memcpy(dst.so->pvBits, before.so->pvBits, before.so->cjBits);
        RECTL r = {0, 0, 16, 4};
        POINTL at = {0, 0}, org = {0, 0};
        // Equal high and low bytes, such as 0xB8B8, make the ROP4 the same for mask bits 0 and 1,
        // so no mask is needed.
        ASSERT_TRUE(EngBitBlt(dst.so, src.so, nullptr, nullptr, nullptr, &r, &at, nullptr, brush.pbo, &org,
                              rop3 | (rop3 << 8)));
        for (LONG y = 0; y < 4; ++y)
            for (LONG x = 0; x < 16; ++x)
                ASSERT_EQ(dst.Get(x, y), raster::ApplyRop3(rop3, src.Get(x, y), pattern, before.Get(x, y)) & 0xFF);
    }
}

TEST(EngBitBlt, HatchBrushFromItsOriginAndRop4WithAMask)
{
    Bmp dst(8, 8, BMF_8BPP);
    // 9 is the colour of the hatch lines, which lets the loops below recognise a line row by its
    // pixel value.
    BRUSHOBJ *hatch = PdBrushCreateHatch(dst.so, HS_HORIZONTAL, 9, 1);
    RECTL r = {0, 0, 8, 8};
    POINTL org = {0, 3};
    ASSERT_TRUE(EngBitBlt(dst.so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, hatch, &org, 0xF0F0));
    // One line row in every eight, moved down with the origin.
    int lineRow = -1;
    for (LONG y = 0; y < 8; ++y) {
        bool line = dst.Get(0, y) == 9;
        // A horizontal line covers its whole row, so the other pixels must agree with column 0.
        for (LONG x = 1; x < 8; ++x)
            ASSERT_EQ(dst.Get(x, y) == 9, line);
        if (line) {
            // lineRow is still -1 when the first line is met; a second line within the eight rows
            // would fail here.
            EXPECT_EQ(lineRow, -1);
            lineRow = y;
        }
    }
    // The checks below compute rows from lineRow. Left at -1, it would quietly point them at row
    // 0.
    ASSERT_NE(lineRow, -1);
    dst.Fill(0);
    org = {0, 4};
    ASSERT_TRUE(EngBitBlt(dst.so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, hatch, &org, 0xF0F0));
    // Moving the origin from 3 to 4 shifts the line down by one row. The remainder wraps it, since
    // the pattern repeats every eight rows: a line in row 7 moves to row 0.
    EXPECT_EQ(dst.Get(0, (lineRow + 1) % 8), 9u);
    // Painted with a transparent background, only the lines change.
    dst.Fill(7);
    // The low byte 13 draws the lines with R2_COPYPEN; the high byte 11 is R2_NOP, which keeps the
    // destination between them.
    ASSERT_TRUE(EngPaint(dst.so, nullptr, hatch, &org, 13 | (11 << 8)));
    EXPECT_EQ(dst.Get(3, (lineRow + 1) % 8), 9u);
    EXPECT_EQ(dst.Get(3, (lineRow + 2) % 8), 7u);
    PdBrushFree(hatch);

    // ROP4: the source where the mask is 1, the destination elsewhere.
    Bmp src(8, 8, BMF_8BPP), mask(8, 8, BMF_1BPP);
    src.Fill(5);
    dst.Fill(2);
    for (LONG x = 0; x < 8; ++x)
        mask.Set(x, x, 1);
    POINTL at = {0, 0}, mat = {0, 0};
    // The low byte 0xCC copies the source where the mask is 1, and the high byte 0xAA keeps the
    // destination where it is 0. Only the diagonal set above turns from 2 to 5.
    ASSERT_TRUE(EngBitBlt(dst.so, src.so, mask.so, nullptr, nullptr, &r, &at, &mat, nullptr, nullptr, 0xAACC));
    for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 8; ++x)
            ASSERT_EQ(dst.Get(x, y), x == y ? 5u : 2u);
}

TEST(EngBitBlt, BadInputFailsWithoutWriting)
{
    // The destination sits in a larger buffer whose guard bytes must survive.
    std::vector<BYTE> mem(64 + 16 * 16 + 64, 0xEE);
    // 64 guard bytes of 0xEE lie on either side of the 256 pixel bytes.
    BYTE *bits = mem.data() + 64;
    std::memset(bits, 0, 16 * 16);
    // The bitmap draws straight into the caller's buffer with a stride of 16, so there is no
    // padding between rows and a write past either end lands in a guard.
    Bmp dst(16, 16, BMF_8BPP, true, 16, bits);
    Bmp src(4, 4, BMF_8BPP), mask(4, 4, BMF_1BPP);
    Solid brush(dst.so, 3);
    ClipHolder stale(DC_COMPLEX, {{0, 0, 2, 2}});
    // The freed clip's address is kept for a case below. Clearing the holder's pointer stops its
    // destructor from freeing the same clip a second time.
    CLIPOBJ *gone = stale.pco;
    PdClipFree(gone);
    stale.pco = nullptr;
    HSURF deadH = (HSURF)EngCreateBitmap(SIZEL{4, 4}, 0, BMF_8BPP, 0, nullptr);
    // The pointer is kept past the unlock and delete on purpose, so that the cases can pass a
    // surface that no longer exists as target and as source.
    SURFOBJ *dead = EngLockSurface(deadH);
    EngUnlockSurface(dead);
    EngDeleteSurface(deadH);

    RECTL r = {0, 0, 4, 4}, inv = {4, 0, 0, 4};
    POINTL at = {0, 0};
    // The rows below fill these fields by position. The translation, mask origin and brush origin
    // have no field, because the loop passes null for them in each case.
    struct Case {
        const char *what;
        SURFOBJ *dst, *src, *mask;
        CLIPOBJ *clip;
        RECTL *rect;
        POINTL *pt;
        BRUSHOBJ *brush;
        ROP4 rop;
    };
    // The ROP decides which operands are required: 0xCCCC needs a source and its point, 0xF0F0
    // needs a brush, and 0xAACC needs a mask because its two bytes differ. 0x1CCCC has bit 16 set,
    // above the two ROP3 bytes.
    const Case cases[] = {
        {"ROP4 beyond 16 bits", dst.so, src.so, nullptr, nullptr, &r, &at, nullptr, 0x1CCCC},
        {"source ROP without a source", dst.so, nullptr, nullptr, nullptr, &r, &at, nullptr, 0xCCCC},
        {"source ROP without a source point", dst.so, src.so, nullptr, nullptr, &r, nullptr, nullptr, 0xCCCC},
        {"two ROPs without a mask", dst.so, src.so, nullptr, nullptr, &r, &at, brush.pbo, 0xAACC},
        {"a mask that is not 1 bpp", dst.so, src.so, src.so, nullptr, &r, &at, nullptr, 0xAACC},
        {"pattern ROP without a brush", dst.so, nullptr, nullptr, nullptr, &r, nullptr, nullptr, 0xF0F0},
        {"deleted target", dead, src.so, nullptr, nullptr, &r, &at, nullptr, 0xCCCC},
        {"deleted source", dst.so, dead, nullptr, nullptr, &r, &at, nullptr, 0xCCCC},
        {"freed clip", dst.so, nullptr, nullptr, gone, &r, nullptr, brush.pbo, 0xF0F0},
        {"no rectangle", dst.so, nullptr, nullptr, nullptr, nullptr, nullptr, brush.pbo, 0xF0F0},
        {"right left of left", dst.so, nullptr, nullptr, nullptr, &inv, nullptr, brush.pbo, 0xF0F0},
        {"no target", nullptr, nullptr, nullptr, nullptr, &r, nullptr, brush.pbo, 0xF0F0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(EngBitBlt(c.dst, c.src, c.mask, c.clip, nullptr, c.rect, c.pt, nullptr, c.brush, nullptr, c.rop));
        // The pixels started at 0, so a call that fails only after drawing something is caught as
        // well.
        for (int i = 0; i < 16 * 16; ++i)
            ASSERT_EQ(bits[i], 0) << i;
    }
    // Rectangles reaching far outside the bitmap are cut to it.
    RECTL huge = {-1000000, -5, 1000000, 1000000};
    // The point serves first as brush origin, then as source origin. With huge.left at -1000000,
    // destination column 0 maps to source column 999500, far beyond the 4-pixel source, and the
    // call must still succeed.
    POINTL far = {-500, 3};
    EXPECT_TRUE(EngBitBlt(dst.so, nullptr, nullptr, nullptr, nullptr, &huge, nullptr, nullptr, brush.pbo, &far, 0xF0F0));
    EXPECT_TRUE(EngBitBlt(dst.so, src.so, nullptr, nullptr, nullptr, &huge, &far, nullptr, nullptr, nullptr, 0xCCCC));
    RECTL big = {-100, -100, 300, 300};
    EXPECT_TRUE(EngEraseSurface(dst.so, &big, 0x44));
    // The last pixel of the last row shows that the cut rectangle still reaches the bitmap's far
    // corner.
    EXPECT_EQ(dst.Get(15, 15), 0x44u);
    // The outline leaves the bitmap on several sides, and the wide mitred stroke reaches further
    // still, so both fill and stroke have to be clipped.
    PATHOBJ *ppo = Polygon({{{-50, -50}, {500, 8}, {-40, 900}}});
    LINEATTRS la = {LA_GEOMETRIC, JOIN_MITER, ENDCAP_SQUARE, {}, 10.0f, 0, nullptr, {}};
    // A geometric line takes its width from the float member; cosmetic lines use the integer one.
    la.elWidth.e = 9.0f;
    EXPECT_TRUE(EngStrokeAndFillPath(dst.so, ppo, nullptr, nullptr, brush.pbo, &la, brush.pbo, nullptr, kCopyPen,
                                     FP_WINDINGMODE));
    EngDeletePath(ppo);
    // Walks inward from both ends of the buffer at once, covering the guards before and after the
    // pixels.
    for (size_t i = 0; i < 64; ++i) {
        ASSERT_EQ(mem[i], 0xEE) << i;
        ASSERT_EQ(mem[mem.size() - 1 - i], 0xEE) << i;
    }
}

TEST(EngCopyBits, OverlappingCopiesAndDeviceSurfaces)
{
    // The pixels are 1 to 6 from left to right.
    Bmp b(6, 1, BMF_8BPP);
    for (LONG x = 0; x < 6; ++x)
        b.Set(x, 0, (ULONG)x + 1);
    RECTL r = {1, 0, 6, 1};
    POINTL at = {0, 0};
    // Source and destination overlap by four pixels, one apart. The row must become 1 1 2 3 4 5; a
    // plain left-to-right copy would read pixels it had just written and smear the 1 along the
    // row.
    ASSERT_TRUE(EngCopyBits(b.so, b.so, nullptr, nullptr, &r, &at));
    EXPECT_EQ(b.Picture(1)[0], "##....");
    EXPECT_EQ(b.Get(5, 0), 5u);

    Dev dev;
    HSURF h = EngCreateDeviceSurface(nullptr, SIZEL{6, 1}, BMF_8BPP);
    EngAssociateSurface(h, dev.hdev, HOOK_COPYBITS);
    SURFOBJ *so = EngLockSurface(h);
    // EngCopyBits refuses a device surface at either end, and the empty call list shows that it
    // does not pass the request on to the driver.
    EXPECT_FALSE(EngCopyBits(so, b.so, nullptr, nullptr, &r, &at));
    EXPECT_FALSE(EngCopyBits(b.so, so, nullptr, nullptr, &r, &at));
    EXPECT_TRUE(g_rec.copies.empty());
    EngUnlockSurface(so);
    EngDeleteSurface(h);
}

TEST(EngStretchBlt, ColorOnColorMirrorsAndMasks)
{
    Bmp src(2, 2, BMF_8BPP);
    // The source is 1 2 above 3 4, so a pixel's value tells which source corner it came from.
    src.Set(0, 0, 1), src.Set(1, 0, 2), src.Set(0, 1, 3), src.Set(1, 1, 4);
    Bmp dst(4, 4, BMF_8BPP);
    RECTL d = {0, 0, 4, 4}, s = {0, 0, 2, 2};
    ASSERT_TRUE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, COLORONCOLOR));
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 4; ++x)
            ASSERT_EQ(dst.Get(x, y), (ULONG)(1 + x / 2 + 2 * (y / 2)));
    // Right-to-left: mirrored.
    RECTL m = {4, 0, 0, 4};
    // A destination whose left exceeds its right is valid here and flips the picture, whereas
    // EngBitBlt refuses one. Pixel (0, 0) gets the source's top right, 2, and (3, 3) its bottom
    // left, 3.
    ASSERT_TRUE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &m, &s, nullptr, COLORONCOLOR));
    EXPECT_EQ(dst.Get(0, 0), 2u);
    EXPECT_EQ(dst.Get(3, 3), 3u);
    // A mask lined up with the source: copied only where it is 1.
    Bmp mask(2, 2, BMF_1BPP);
    // The only mask bit set belongs to the source's bottom-right pixel, value 4, which stretches
    // over the lower right quarter. The rest keeps the 9 filled in next.
    mask.Set(1, 1, 1);
    dst.Fill(9);
    POINTL mo = {0, 0};
    ASSERT_TRUE(EngStretchBlt(dst.so, src.so, mask.so, nullptr, nullptr, nullptr, nullptr, &d, &s, &mo, COLORONCOLOR));
    EXPECT_EQ(dst.Picture(4), (std::vector<std::string>{"....", "....", "..##", "..##"}));
    EXPECT_EQ(dst.Get(0, 0), 9u);

    // A ROP with a brush: MERGECOPY (source AND pattern).
    Solid brush(dst.so, 0x06);
    ASSERT_TRUE(EngStretchBltROP(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr,
                                 COLORONCOLOR, brush.pbo, 0xC0C0));
    // 1 AND 6 is 0 and 4 AND 6 is 4, so a plain copy of source or pattern would fail at least one
    // of these checks.
    EXPECT_EQ(dst.Get(0, 0), 1u & 6u);
    EXPECT_EQ(dst.Get(3, 3), 4u & 6u);

    // Zero width is refused both as destination and as source.
    RECTL empty = {0, 0, 0, 4};
    // Stretch modes run from 1 to 4 (HALFTONE), so 0 and 5 are the nearest invalid values.
    EXPECT_FALSE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, 0));
    EXPECT_FALSE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, 5));
    EXPECT_FALSE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &empty, &s, nullptr, HALFTONE));
    EXPECT_FALSE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &empty, nullptr, HALFTONE));
    EXPECT_FALSE(EngStretchBltROP(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr,
                                  COLORONCOLOR, nullptr, 0xAACC));  // two ROPs, no mask
}

TEST(EngStretchBlt, HalftoneAveragesColoursIntoTheDevicesByteOrder)
{
    // A black and white checker shrunk to one pixel is mid grey.
    Bmp chk(2, 2, BMF_24BPP);
    // The other two pixels keep the bitmap's initial black, so the mean is (255 + 255) / 4 = 127.5
    // and either rounding, 127 or 128, passes.
    chk.Set(0, 0, 0xFFFFFF), chk.Set(1, 1, 0xFFFFFF);
    Bmp one(1, 1, BMF_24BPP);
    RECTL d = {0, 0, 1, 1}, s = {0, 0, 2, 2};
    ASSERT_TRUE(EngStretchBlt(one.so, chk.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, HALFTONE));
    ULONG g = one.Get(0, 0) & 0xFF;
    EXPECT_NEAR((double)g, 127.5, 1.0);
    // The three channels must be equal, or the grey would have a tint.
    EXPECT_EQ(one.Get(0, 0), g * 0x010101);

    // An indexed source onto a device whose colour words are 0x00BBGGRR: red
    // lands as the bytes R, G, B.
    ULONG colors[2] = {0x0000FF, 0xFF0000};  // red, blue
    HPALETTE idx = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    Dev dev(PAL_RGB);
    XLATEOBJ *xlo = PdXlateCreate(idx, dev.hpal);
    Bmp src(4, 4, BMF_8BPP);  // all index 0: red
    Bmp out(2, 2, BMF_24BPP);
    // The association gives the bitmap its device, and with it the palette that defines the byte
    // order. The hook flags are 0, so the engine does the drawing itself.
    ASSERT_TRUE(EngAssociateSurface(out.h, dev.hdev, 0));
    RECTL d2 = {0, 0, 2, 2}, s2 = {0, 0, 4, 4};
    ASSERT_TRUE(EngStretchBlt(out.so, src.so, nullptr, nullptr, xlo, nullptr, nullptr, &d2, &s2, nullptr, HALFTONE));
    BYTE *px = out.Row(0);
    // In the usual blue-first order the 0xFF would be in px[2] instead.
    EXPECT_EQ(px[0], 0xFF);
    EXPECT_EQ(px[1], 0x00);
    EXPECT_EQ(px[2], 0x00);
    // The dump shows it red.
    std::string png = testing::TempDir() + "/eng_rgb.png";
    // The PNG has to take the device's byte order into account too; otherwise the red pixels would
    // come out blue.
    ASSERT_TRUE(PdEngSurfaceWritePng(out.h, png.c_str()));
    raster::BitmapStore back;
    ASSERT_TRUE(raster::ReadPng(png.c_str(), back));
    EXPECT_EQ(raster::PixelColor(back.view, 1, 1), raster::RgbOf(255, 0, 0));
    PdXlateFree(xlo);
    EngDeletePalette(idx);
}

// Direct sources are halved and doubled by the halftoning stretch in their
// own colours whichever way they come: a 24-bit source as it is or with the
// device's bytes the other way round, bottom-up or top-down; a source whose
// translation reads its colours as RGB words or through bit fields.
TEST(EngStretchBlt, HalftoneReadsDirectSourcesInTheirColours)
{
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    // The red mask covers the low byte and the blue mask the third, which is the PAL_RGB layout
    // spelled out as masks. Translated to BGR, it therefore swaps the outer bytes.
    HPALETTE fields = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0x0000FF, 0x00FF00, 0xFF0000);
    struct Row {
        const char *label;
        ULONG srcFormat;
        bool topDown;
        HPALETTE srcPal;   // with a translation to BGR, else none
        ULONG devMode;     // the destination's device palette, 0 none
        bool swapped;      // the destination's bytes are the source's the other way round
    } rows[] = {
        {"24 bpp, no translation", BMF_24BPP, true, nullptr, 0, false},
        {"24 bpp bottom-up", BMF_24BPP, false, nullptr, 0, false},
        {"24 bpp onto an RGB device", BMF_24BPP, false, nullptr, PAL_RGB, true},
        {"24 bpp read as RGB words", BMF_24BPP, true, rgb, 0, true},
        {"32 bpp, no translation", BMF_32BPP, false, nullptr, 0, false},
        {"32 bpp through bit fields", BMF_32BPP, true, fields, 0, true},
    };
    // Both sizes are even, so halving pairs whole source pixels and the expected means are exact.
    const LONG w = 6, h = 4;
    auto value = [](LONG x, LONG y) {
        // The factors keep each channel within a byte, so none spills into its neighbour: the far
        // corner (5, 3) gives 210, 185 and 79.
        return (ULONG)((x * 40 + 10) | (y * 60 + 5) << 8 | (250 - x * 30 - y * 7) << 16);
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.label);
        Bmp src(w, h, r.srcFormat, r.topDown);
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x) {
                // The bytes are written in memory order, so the 24- and 32-bit rows carry the same
                // first three bytes and differ only in how the engine is told to read them.
                BYTE *p = src.Row(y) + x * (r.srcFormat == BMF_32BPP ? 4 : 3);
                ULONG v = value(x, y);
                p[0] = (BYTE)v, p[1] = (BYTE)(v >> 8), p[2] = (BYTE)(v >> 16);
            }
        XLATEOBJ *xlo = r.srcPal ? PdXlateCreate(r.srcPal, bgr) : nullptr;
        // The device exists only for rows that name a mode. It is declared outside the size loop,
        // so it outlives the bitmaps associated with it.
        std::unique_ptr<Dev> dev(r.devMode ? new Dev(r.devMode) : nullptr);
        // For a swapped row, destination byte 0 is compared with source byte 2 and the reverse;
        // the middle byte stays put.
        auto channel = [&](ULONG v, int c) { return (int)((v >> (8 * (r.swapped ? 2 - c : c))) & 0xFF); };
        for (int grow = 0; grow < 2; ++grow) {
            // The 6 by 4 source becomes 3 by 2 when halved and 12 by 8 when grown.
            LONG dw = grow ? 2 * w : w / 2, dh = grow ? 2 * h : h / 2;
            Bmp dst(dw, dh, BMF_24BPP);
            if (dev) {
                ASSERT_TRUE(EngAssociateSurface(dst.h, dev->hdev, 0));
            }
            RECTL d = {0, 0, dw, dh}, s = {0, 0, w, h};
            ASSERT_TRUE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, xlo, nullptr, nullptr, &d, &s, nullptr, HALFTONE));
            for (LONG y = 0; y < dh; ++y)
                for (LONG x = 0; x < dw; ++x) {
                    ULONG got = dst.Get(x, y);
                    for (int c = 0; c < 3; ++c) {
                        double want;
                        if (grow) {
                            // Doubling repeats a source pixel over a 2 by 2 block without blending
                            // it with its neighbours: destination (5, 3) must hold source (2, 1).
                            want = channel(value(x / 2, y / 2), c);
                        } else {
                            // Halving takes the mean of a 2 by 2 block. For the first block,
                            // source byte 2 is 250, 220, 243 and 213, with a mean of 231.5.
                            want = (channel(value(2 * x, 2 * y), c) + channel(value(2 * x + 1, 2 * y), c) +
                                    channel(value(2 * x, 2 * y + 1), c) + channel(value(2 * x + 1, 2 * y + 1), c)) /
                                   4.0;
                        }
                        // A mean ending in .5 may be rounded either way, so 231 and 232 both pass
                        // for 231.5; a full step off does not.
                        EXPECT_NEAR((double)((got >> (8 * c)) & 0xFF), want, 0.51)
                            << (grow ? "grown " : "halved ") << x << "," << y << " byte " << c;
                    }
                }
        }
        if (xlo)
            PdXlateFree(xlo);
    }
    EngDeletePalette(bgr);
    EngDeletePalette(rgb);
    EngDeletePalette(fields);
}

TEST(EngPaths, FillRulesLinesAndCosmeticStyles)
{
    // A pentagram: the centre is inside by winding, outside by alternate.
    PATHOBJ *star = Polygon({{{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}}});
    // The outline winds twice around the centre. Alternate mode counts an even number of crossings
    // and leaves it empty; winding mode sees a non-zero count and fills it.
    for (FLONG rule : {FP_ALTERNATEMODE, FP_WINDINGMODE}) {
        Bmp b(21, 21, BMF_8BPP);
        Solid brush(b.so, 1);
        ASSERT_TRUE(EngFillPath(b.so, star, nullptr, brush.pbo, nullptr, kCopyPen, rule));
        EXPECT_EQ(b.Get(10, 10), rule == FP_WINDINGMODE ? 1u : 0u);
        EXPECT_EQ(b.Get(10, 2), 1u);  // a point of the star
        // 3 is both fill-mode flags at once, which names no single rule.
        EXPECT_FALSE(EngFillPath(b.so, star, nullptr, brush.pbo, nullptr, kCopyPen, 3));
        EXPECT_FALSE(EngFillPath(b.so, star, nullptr, brush.pbo, nullptr, 0, rule));  // no ROP2
    }
    EngDeletePath(star);

    // A one-pixel line leaves out its last point.
    Bmp l(8, 3, BMF_1BPP);
    Solid one(l.so, 1);
    ASSERT_TRUE(EngLineTo(l.so, nullptr, one.pbo, 1, 1, 6, 1, nullptr, kCopyPen));
    EXPECT_EQ(l.Picture(1), (std::vector<std::string>{"........", ".#####..", "........"}));
    // In sixteenths of a pixel this end point would no longer fit a 32-bit coordinate, so the call
    // must fail rather than wrap.
    EXPECT_FALSE(EngLineTo(l.so, nullptr, one.pbo, 0, 0, 0x7FFFFFFF, 0, nullptr, kCopyPen));

    // Cosmetic style units are the device's: denStyleStep / xStyleStep pixels.
    GDIINFO gi = {};
    // 3 / 1 makes a style unit three pixels long.
    gi.xStyleStep = gi.yStyleStep = 1;
    gi.denStyleStep = 3;
    Dev dev(PAL_BGR, true, &gi);
    Bmp s(16, 1, BMF_8BPP);
    // The style step belongs to the device, so the bitmap must be associated with it before the
    // stroke.
    EngAssociateSurface(s.h, dev.hdev, 0);
    Solid pen(s.so, 1);
    PATHOBJ *line = PdPathCreate();
    PdPathMoveTo(line, 0, 0);
    // 16 pixels times 16 sixteenths: the line spans the bitmap's full width.
    POINTFIX end = {16 * 16, 0};
    PdPathPolyLineTo(line, &end, 1);
    PdPathEndFigure(line, FALSE);
    FLOAT_LONG style[2];
    style[0].l = 1;
    style[1].l = 1;
    // The zeroed flags leave LA_GEOMETRIC off, so the width and the style entries are read as
    // integers.
    LINEATTRS la = {};
    la.elWidth.l = 1;
    la.cstyle = 2;
    la.pstyle = style;
    ASSERT_TRUE(EngStrokePath(s.so, line, nullptr, nullptr, pen.pbo, nullptr, &la, kCopyPen));
    // One unit on and one off gives runs of three pixels. Five runs fill 15 pixels, and the
    // sixteenth begins the next gap.
    EXPECT_EQ(s.Picture(1)[0], "###...###...###.");
    // cstyle still says 2, so a missing style array is an error and not a solid line.
    la.pstyle = nullptr;
    EXPECT_FALSE(EngStrokePath(s.so, line, nullptr, nullptr, pen.pbo, nullptr, &la, kCopyPen));
    EXPECT_FALSE(EngStrokePath(s.so, line, nullptr, nullptr, pen.pbo, nullptr, nullptr, kCopyPen));
    EngDeletePath(line);
}

TEST(EngPaint, FillsExactlyTheClipRegion)
{
    Bmp b(12, 12, BMF_8BPP);
    Solid brush(b.so, 4);
    // The first two rectangles overlap in columns 3 and 4 of row 2, and the third stands apart, so
    // the clip is neither one rectangle nor a set of disjoint ones.
    const std::vector<RECTL> rects = {{1, 1, 5, 3}, {3, 2, 9, 6}, {0, 10, 12, 11}};
    ClipHolder clip(DC_COMPLEX, rects);
    ASSERT_TRUE(EngPaint(b.so, clip.pco, brush.pbo, nullptr, kCopyPen));
    // The expected area comes from a raster::Region built from the same rectangles, which counts
    // the overlap once.
    raster::Region rgn(rects.data(), rects.size());
    for (LONG y = 0; y < 12; ++y)
        for (LONG x = 0; x < 12; ++x)
            ASSERT_EQ(b.Get(x, y), rgn.Contains(x, y) ? 4u : 0u) << x << "," << y;
    // XOR with the pen (R2_XORPEN) twice restores the bitmap.
    ASSERT_TRUE(EngPaint(b.so, clip.pco, brush.pbo, nullptr, 7));
    ASSERT_TRUE(EngPaint(b.so, clip.pco, brush.pbo, nullptr, 7));
    // 4 XOR 4 is 0, and 0 XOR 4 is 4 again.
    EXPECT_EQ(b.Get(4, 4), 4u);
    // ROP2 codes end at 16 (R2_WHITE).
    EXPECT_FALSE(EngPaint(b.so, clip.pco, brush.pbo, nullptr, 17));
}

TEST(EngGradientFill, RectanglesAndTrianglesMatchTheirReferences)
{
    Bmp b(48, 32, BMF_24BPP);
    b.Fill(0xFFFFFF);
    // Vertex colours have 16 bits per channel with the 8-bit value in the high byte, so 0xFF00 is
    // full intensity.
    TRIVERTEX v[5] = {
        {0, 0, 0xFF00, 0, 0, 0},        // red
        {24, 16, 0, 0, 0xFF00, 0},      // blue
        {24, 31, 0, 0xFF00, 0, 0},      // green
        {47, 0, 0xFF00, 0xFF00, 0, 0},  // yellow
        {47, 31, 0, 0, 0xFF00, 0},      // blue
    };
    GRADIENT_RECT gr = {0, 1};
    RECTL ext = {0, 0, 48, 32};
    ASSERT_TRUE(EngGradientFill(b.so, nullptr, nullptr, v, 5, &gr, 1, &ext, nullptr, GRADIENT_FILL_RECT_H));
    // The left column is the first vertex's colour, the last column of the
    // rectangle nearly the second's.
    EXPECT_EQ(b.Get(0, 5), 0xFF0000u);
    // Column 23 lies 23/24 of the way across: red has dropped to about 255 / 24 = 10 and blue has
    // risen to about 244.
    EXPECT_LT(b.Get(23, 5) >> 16, 0x10u);
    EXPECT_GT(b.Get(23, 5) & 0xFF, 0xEFu);
    GRADIENT_TRIANGLE tri = {2, 3, 4};
    ASSERT_TRUE(EngGradientFill(b.so, nullptr, nullptr, v, 5, &tri, 1, &ext, nullptr, GRADIENT_FILL_TRIANGLE));
    int diff = DiffReference(b.h, "gradient.png");
    // DiffReference returns -1 when an image cannot be written or read or the sizes differ.
    // Without this check, that would pass the upper limit below.
    EXPECT_GE(diff, 0);
    EXPECT_LE(diff, 3);

    // Five vertices have the indices 0 to 4, so 5 is just out of range.
    GRADIENT_TRIANGLE bad = {0, 1, 5};
    EXPECT_FALSE(EngGradientFill(b.so, nullptr, nullptr, v, 5, &bad, 1, &ext, nullptr, GRADIENT_FILL_TRIANGLE));
    // The fill modes used here are 0 to 2, so 3 names none of them.
    EXPECT_FALSE(EngGradientFill(b.so, nullptr, nullptr, v, 5, &gr, 1, &ext, nullptr, 3));
    // With a vertex count of 0, even the indices 0 and 1 are out of range, although the array
    // itself holds them.
    EXPECT_FALSE(EngGradientFill(b.so, nullptr, nullptr, v, 0, &gr, 1, &ext, nullptr, GRADIENT_FILL_RECT_V));
}

TEST(EngStrokeAndFillPath, MatchesItsReference)
{
    Dev dev(PAL_RGB);  // the device's bytes run red, green, blue
    Bmp b(40, 40, BMF_24BPP);
    ASSERT_TRUE(EngAssociateSurface(b.h, dev.hdev, 0));
    b.Fill(0xFFFFFF);
    // Brush values are in the device's own layout, 0x00BBGGRR here, so red is 0x0000FF.
    Solid red(b.so, 0x0000FF), blue(b.so, 0xFF0000);
    PATHOBJ *ppo = Polygon({{{6, 6}, {34, 12}, {14, 34}}});
    LINEATTRS la = {LA_GEOMETRIC, JOIN_ROUND, ENDCAP_ROUND, {}, 10.0f, 0, nullptr, {}};
    la.elWidth.e = 3.0f;
    // The blue brush strokes the outline and the red one fills the inside.
    ASSERT_TRUE(EngStrokeAndFillPath(b.so, ppo, nullptr, nullptr, blue.pbo, &la, red.pbo, nullptr, kCopyPen,
                                     FP_ALTERNATEMODE));
    EngDeletePath(ppo);
    // Three bytes per pixel lead to pixel (18, 16), well inside the triangle and clear of the
    // 3-pixel outline.
    BYTE *inside = b.Row(16) + 3 * 18;
    EXPECT_EQ(inside[0], 0xFF);  // red first
    EXPECT_EQ(inside[2], 0x00);
    EXPECT_EQ(b.Get(1, 1), 0xFFFFFFu);
    int diff = DiffReference(b.h, "strokefill.png");
    EXPECT_GE(diff, 0);
    EXPECT_LE(diff, 3);
}

TEST(EngDeviceSurface, DrawingGoesThroughTheDriversCopyBits)
{
    Dev dev;
    Bmp page(32, 32, BMF_24BPP);
    page.Fill(0x808080);
    HSURF h = EngCreateDeviceSurface(nullptr, SIZEL{32, 32}, BMF_24BPP);
    ASSERT_TRUE(EngAssociateSurface(h, dev.hdev, HOOK_COPYBITS));
    SURFOBJ *so = EngLockSurface(h);
    // RecCopyBits tells reading back from handing over by comparing surfaces with this pointer, so
    // it must be set before the first drawing call.
    g_rec.device = so;
    g_rec.page = &page;
    ULONG uniq = so->iUniq;

    Solid red(so, 0xFF0000);
    ClipHolder clip(DC_RECT, {{0, 0, 15, 32}});
    RECTL r = {10, 10, 20, 20};
    ASSERT_TRUE(EngBitBlt(so, nullptr, nullptr, clip.pco, nullptr, &r, nullptr, nullptr, red.pbo, nullptr, 0xF0F0));
    // Read back, then handed over: the area within the clip only.
    ASSERT_EQ(g_rec.copies.size(), 2u);
    // The engine reads the area into a bitmap of its own, draws there, and hands that same bitmap
    // back to the driver.
    EXPECT_EQ(g_rec.copies[0].src, so);
    EXPECT_EQ(g_rec.copies[0].rect.left, 10);
    // The rectangle ends at 20 but the clip at 15, so only columns 10 to 14 are asked for.
    EXPECT_EQ(g_rec.copies[0].rect.right, 15);
    EXPECT_EQ(g_rec.copies[1].dst, so);
    EXPECT_EQ(g_rec.copies[1].src, g_rec.copies[0].dst);
    EXPECT_TRUE(g_rec.copies[1].clipped);
    EXPECT_EQ(page.Get(12, 12), 0xFF0000u);
    // This pixel is inside the rectangle but outside the clip. The recorder reads back white, so
    // handing over too much would show as something other than the page's grey.
    EXPECT_EQ(page.Get(16, 12), 0x808080u);
    EXPECT_EQ(page.Get(5, 5), 0x808080u);
    // Drivers compare iUniq to tell whether a cached copy of a surface is out of date, so drawing
    // has to change it.
    EXPECT_NE(so->iUniq, uniq);

    // A driver that cannot read back fails the drawing.
    g_rec.copyResult = FALSE;
    // The recorder now fails its first call, the read-back, so there is nothing valid to draw on.
    EXPECT_FALSE(EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, red.pbo, nullptr, 0xF0F0));
    g_rec.copyResult = TRUE;

    // A driver whose DrvCopyBits takes the area back by stretching it onto
    // its own surface: the nested drawing fails instead of calling that
    // DrvCopyBits again without end, and the surface can be drawn on after.
    g_rec.stretchBack = true;
    g_rec.copies.clear();
    EXPECT_FALSE(EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, red.pbo, nullptr, 0xF0F0));
    // One read-back and one hand-over; the stretch nested in the hand-over is refused before it
    // can add a third call.
    EXPECT_EQ(g_rec.copies.size(), 2u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BUSY);
    g_rec.stretchBack = false;
    // The busy state must end with the failed call, or this ordinary fill would be refused as
    // well.
    EXPECT_TRUE(EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, red.pbo, nullptr, 0xF0F0));
    EngUnlockSurface(so);
    EngDeleteSurface(h);

    // Without a DrvCopyBits the engine cannot draw there at all.
    Dev bare(PAL_BGR, false);
    HSURF h2 = EngCreateDeviceSurface(nullptr, SIZEL{8, 8}, BMF_24BPP);
    // The driver table has no DrvCopyBits and no hook is set, so the engine has no way to reach
    // the surface's pixels, for blits and paints alike.
    EngAssociateSurface(h2, bare.hdev, 0);
    SURFOBJ *so2 = EngLockSurface(h2);
    Solid r2(so2, 1);
    RECTL rr = {0, 0, 4, 4};
    EXPECT_FALSE(EngBitBlt(so2, nullptr, nullptr, nullptr, nullptr, &rr, nullptr, nullptr, r2.pbo, nullptr, 0xF0F0));
    EXPECT_FALSE(EngPaint(so2, nullptr, r2.pbo, nullptr, kCopyPen));
    EngUnlockSurface(so2);
    EngDeleteSurface(h2);
}
