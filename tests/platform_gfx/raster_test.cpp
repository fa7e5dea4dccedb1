// Raster core: ROPs, masks, brushes, colour translation, stretching,
// regions, gradients, coverage masks, PNG files and bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "gfx_util.h"

using namespace raster;
using gfxtest::Make;
using gfxtest::Picture;

namespace {

// An 8x1 bitmap whose pixel i holds bit b of i (0 or all ones of the depth),
// so that pixel i of the operands is truth-table row i = P << 2 | S << 1 | D.
BitmapStore TruthRow(int bpp, int bit)
{
    BitmapStore s = Make(8, 1, bpp);
    uint32_t ones = s.view.format.ValueMask();
    if (bpp == 24)
        ones = 0xFFFFFF;
    for (int i = 0; i < 8; ++i)
        SetPixelValue(s.view, i, 0, ((i >> bit) & 1) ? ones : 0);
    return s;
}

}  // namespace

// Every ROP3 code, on every depth, over the eight (P, S, D) combinations:
// the result bits read back in row order are the code itself.
TEST(RasterRop, EveryRop3OnTheTruthTable)
{
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        BitmapStore pat = TruthRow(bpp, 2), src = TruthRow(bpp, 1);
        Brush brush;
        brush.solid = false;
        brush.pattern = &pat.view;
        for (uint32_t rop = 0; rop < 256; ++rop) {
            SCOPED_TRACE(testing::Message() << "bpp " << bpp << " rop 0x" << std::hex << rop);
            BitmapStore dst = TruthRow(bpp, 0);
            BlitParams p;
            p.dst = &dst.view;
            p.dstRect = RECTL{0, 0, 8, 1};
            p.src = &src.view;
            p.brush = &brush;
            p.rop4 = rop | (rop << 8);
            ASSERT_TRUE(BitBlt(p));
            uint32_t ones = bpp == 24 ? 0xFFFFFF : dst.view.format.ValueMask();
            uint32_t got = 0;
            for (int i = 0; i < 8; ++i) {
                uint32_t v = GetPixelValue(dst.view, i, 0);
                ASSERT_TRUE(v == 0 || v == ones) << "pixel " << i << " value " << v;
                if (v)
                    got |= 1u << i;
            }
            EXPECT_EQ(got, rop);
        }
    }
}

TEST(RasterRop, Rop2MapsToRop3)
{
    // R2_BLACK, R2_NOT, R2_XORPEN, R2_NOP, R2_COPYPEN, R2_WHITE, R2_MERGEPEN
    const struct { int rop2; uint32_t rop3; } rows[] = {
        {1, 0x00}, {6, 0x55}, {7, 0x5A}, {11, 0xAA}, {13, 0xF0}, {16, 0xFF}, {15, 0xFA}, {9, 0xA0},
    };
    for (const auto &r : rows)
        EXPECT_EQ(Rop3FromRop2(r.rop2), r.rop3) << r.rop2;
    EXPECT_EQ(Rop3FromRop2(0), 0u);
    EXPECT_EQ(Rop3FromRop2(17), 0u);
}

// Where the mask bit is 1 the low ROP byte applies, where 0 the high byte;
// the mask is read from its own origin.
TEST(RasterRop, Rop4SelectsByMask)
{
    BitmapStore mask = Make(6, 1, 1);
    // mask pixels: 0 1 1 0 1 0
    for (int x : {1, 2, 4})
        SetPixelValue(mask.view, x, 0, 1);
    BitmapStore src = Make(4, 1, 8);
    for (int x = 0; x < 4; ++x)
        SetPixelValue(src.view, x, 0, 10 + x);
    const struct {
        uint32_t rop4;
        LONG maskX;
        uint32_t want[4];
    } rows[] = {
        {0xAACC, 0, {5, 11, 12, 5}},      // source where 1, destination kept where 0
        {0xCCAA, 0, {10, 5, 5, 13}},      // the other way round
        {0xAACC, 1, {10, 11, 5, 13}},     // mask read from column 1: 1 1 0 1
        {0x00FF, 2, {0xFF, 0, 0xFF, 0}},  // whiteness where 1, blackness where 0: mask 1 0 1 0
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.rop4 << " mask x " << r.maskX);
        BitmapStore dst = Make(4, 1, 8);
        for (int x = 0; x < 4; ++x)
            SetPixelValue(dst.view, x, 0, 5);
        BlitParams p;
        p.dst = &dst.view;
        p.dstRect = RECTL{0, 0, 4, 1};
        p.src = &src.view;
        p.mask = &mask.view;
        p.maskOrigin = POINTL{r.maskX, 0};
        p.rop4 = r.rop4;
        ASSERT_TRUE(BitBlt(p));
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetPixelValue(dst.view, x, 0), r.want[x]) << "x " << x;
    }
}

// A 2x2 pattern (values 1 2 / 3 4) tiled from the brush origin.
TEST(RasterBrush, PatternFollowsOrigin)
{
    BitmapStore pat = Make(2, 2, 8);
    SetPixelValue(pat.view, 0, 0, 1);
    SetPixelValue(pat.view, 1, 0, 2);
    SetPixelValue(pat.view, 0, 1, 3);
    SetPixelValue(pat.view, 1, 1, 4);
    const struct {
        POINTL org;
        uint32_t want[3][3];
    } rows[] = {
        {{0, 0}, {{1, 2, 1}, {3, 4, 3}, {1, 2, 1}}},
        {{1, 0}, {{2, 1, 2}, {4, 3, 4}, {2, 1, 2}}},
        {{0, 1}, {{3, 4, 3}, {1, 2, 1}, {3, 4, 3}}},
        {{-1, -3}, {{4, 3, 4}, {2, 1, 2}, {4, 3, 4}}},
        {{7, 5}, {{4, 3, 4}, {2, 1, 2}, {4, 3, 4}}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << "origin " << r.org.x << "," << r.org.y);
        BitmapStore dst = Make(3, 3, 8);
        Brush b;
        b.solid = false;
        b.pattern = &pat.view;
        b.origin = r.org;
        RECTL all{0, 0, 3, 3};
        ASSERT_TRUE(FillRects(dst.view, &all, 1, b, 0xF0, nullptr));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(GetPixelValue(dst.view, x, y), r.want[y][x]) << x << "," << y;
    }
}

// A hatch drawn transparent leaves the pixels between its lines alone.
TEST(RasterBrush, HatchMaskKeepsBackground)
{
    BitmapStore hatch;
    ASSERT_TRUE(HatchMask(0, hatch));  // horizontal: row 7 of each cell
    BitmapStore pat = Make(8, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixelValue(pat.view, x, y, GetPixelValue(hatch.view, x, y) ? 9 : 0);
    Brush b;
    b.solid = false;
    b.pattern = &pat.view;
    b.patternMask = &hatch.view;
    BitmapStore dst = Make(8, 16, 8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixelValue(dst.view, x, y, 3);
    RECTL all{0, 0, 8, 16};
    ASSERT_TRUE(FillRects(dst.view, &all, 1, b, 0xF0, nullptr));
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(GetPixelValue(dst.view, 2, y), (y % 8 == 7) ? 9u : 3u) << y;
    EXPECT_FALSE(HatchMask(6, hatch));
}

TEST(RasterBlit, OverlappingCopyInOneBitmap)
{
    for (bool down : {true, false}) {
        SCOPED_TRACE(down ? "down" : "up");
        BitmapStore bm = Make(6, 6, 8, down);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                SetPixelValue(bm.view, x, y, (uint32_t)(y * 6 + x));
        BlitParams p;
        p.dst = &bm.view;
        p.src = &bm.view;
        p.dstRect = RECTL{1, 1, 5, 5};  // shift the top-left 4x4 block by (1, 1)
        p.srcOrigin = POINTL{0, 0};
        ASSERT_TRUE(BitBlt(p));
        for (int y = 1; y < 5; ++y)
            for (int x = 1; x < 5; ++x)
                EXPECT_EQ(GetPixelValue(bm.view, x, y), (uint32_t)((y - 1) * 6 + (x - 1))) << x << "," << y;
    }
}

// Bottom-up storage (negative stride) keeps row 0 at the top of the picture.
TEST(RasterBlit, BottomUpAndTopDownAgree)
{
    BitmapStore up = Make(3, 2, 24, false), down = Make(3, 2, 24, true);
    SetPixelValue(up.view, 0, 0, 0x123456);
    SetPixelValue(up.view, 2, 1, 0xABCDEF);
    EXPECT_LT(up.view.stride, 0);
    // Row 0 of a bottom-up bitmap is the last row in memory.
    EXPECT_EQ(up.view.Row(0), up.view.Base() + 12);
    BlitParams p;
    p.dst = &down.view;
    p.src = &up.view;
    p.dstRect = RECTL{0, 0, 3, 2};
    ASSERT_TRUE(BitBlt(p));
    EXPECT_EQ(GetPixelValue(down.view, 0, 0), 0x123456u);
    EXPECT_EQ(GetPixelValue(down.view, 2, 1), 0xABCDEFu);
    EXPECT_EQ(down.view.scan0[0], 0x56);  // blue first
}

TEST(RasterBlit, ClippedByRegionAndSource)
{
    BitmapStore src = Make(2, 2, 8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            SetPixelValue(src.view, x, y, 7);
    BitmapStore dst = Make(6, 6, 8);
    const RECTL parts[2] = {{0, 0, 3, 6}, {4, 0, 6, 1}};
    Region clip(parts, 2);
    BlitParams p;
    p.dst = &dst.view;
    p.src = &src.view;
    p.dstRect = RECTL{-1, -1, 5, 5};  // only (0..0, 0..0) of the source lands at (0, 0)
    p.srcOrigin = POINTL{0, 0};
    p.clip = &clip;
    ASSERT_TRUE(BitBlt(p));
    EXPECT_EQ(Picture(dst.view), (std::vector<std::string>{"#.....", "......", "......", "......", "......", "......"}));
    p.dstRect = RECTL{2, 0, 8, 8};
    ASSERT_TRUE(BitBlt(p));
    EXPECT_EQ(Picture(dst.view), (std::vector<std::string>{"#.#...", "..#...", "......", "......", "......", "......"}));
}

TEST(RasterColour, TranslationBetweenFormats)
{
    BitmapStore pal8 = Make(4, 1, 8);
    pal8.SetPalette({0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
    for (int x = 0; x < 4; ++x)
        SetPixelValue(pal8.view, x, 0, (uint32_t)x);
    for (int bpp : {16, 24, 32}) {
        SCOPED_TRACE(bpp);
        BitmapStore dst = Make(4, 1, bpp);
        BlitParams p;
        p.dst = &dst.view;
        p.src = &pal8.view;
        p.dstRect = RECTL{0, 0, 4, 1};
        ASSERT_TRUE(BitBlt(p));
        const Rgb want[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelColor(dst.view, x, 0), want[x]) << x;
    }
    // 565 keeps 6 bits of green; values widen by repeating their top bits.
    Format f565 = Format::Rgb565();
    EXPECT_EQ(EncodeRgb(f565, nullptr, 0x00FF00), 0x07E0u);
    EXPECT_EQ(DecodeValue(f565, nullptr, 0x07E0), 0x00FF00u);
    EXPECT_EQ(DecodeValue(Format::Rgb555(), nullptr, 0x4210), 0x848484u);
    // Nearest palette entry, the first of equals.
    Palette p;
    p.colors = {0x000000, 0x808080, 0x808080, 0xFFFFFF};
    EXPECT_EQ(p.Nearest(0x7F7F7F), 1u);
    EXPECT_EQ(p.Nearest(0xF0F0F0), 3u);
    // Invalid masks.
    EXPECT_EQ(Format::Masks(16, 0xF00F, 0x00F0, 0x0F00).bpp, 0);
    EXPECT_EQ(Format::Masks(16, 0xF800, 0xFC00, 0x001F).bpp, 0);
    EXPECT_EQ(Format::Masks(32, 0xFF, 0xFF00, 0xFF0000).bpp, 32);
}

// Colour to monochrome: the background colour becomes 1, all else 0;
// monochrome to colour through a two-colour table (text and background).
// A translation reads and writes a row as it reads and writes each value:
// 16-bit and 32-bit masks of every width (the masks' runs worked out once),
// 24 bits, with red and blue exchanged or not.
TEST(RasterColour, RowsTranslateAsSingleValues)
{
    const Format formats[] = {Format::Rgb555(), Format::Rgb565(), Format::Bgr24(), Format::Xrgb32(),
                              Format::Masks(32, 0x000000FF, 0x0000FF00, 0x00FF0000),
                              Format::Masks(32, 0x3FF00000, 0x000FFC00, 0x000003FF),
                              Format::Masks(16, 0x000F, 0x00F0, 0x0F00)};
    std::vector<uint32_t> values;
    for (uint32_t v : {0u, 0xFFFFFFFFu, 0x12345678u, 0x00FF00FFu, 0x80808080u, 0x7FFFu, 0xF800u, 0x3FFu})
        values.insert(values.end(), {v, v});  // repeats take the row's shortcuts
    for (uint32_t i = 0; i < 40; ++i)
        values.push_back(i * 2654435761u);
    for (const Format &src : formats)
        for (const Format &dst : formats)
            for (bool swap : {false, true}) {
                SCOPED_TRACE(testing::Message() << "src " << src.bpp << "/" << std::hex << src.rMask << " dst "
                                                << dst.bpp << "/" << dst.rMask << (swap ? " swapped" : ""));
                Xlate x(src, nullptr, dst, nullptr);
                x.SwapSourceRedBlue(swap);
                std::vector<uint32_t> in(values.size());
                for (size_t i = 0; i < values.size(); ++i)
                    in[i] = values[i] & src.ValueMask();
                std::vector<Rgb> colours(in.size());
                std::vector<uint32_t> out(in.size());
                x.SourceRgbRow(in.data(), colours.data(), (int32_t)in.size());
                x.DestValueRow(colours.data(), out.data(), (int32_t)in.size());
                for (size_t i = 0; i < in.size(); ++i) {
                    Rgb c = DecodeValue(src, nullptr, in[i]);
                    if (swap)
                        c = RgbOf(BlueOf(c), GreenOf(c), RedOf(c));
                    ASSERT_EQ(colours[i], c) << i;
                    ASSERT_EQ(x.SourceRgb(in[i]), c) << i;
                    ASSERT_EQ(out[i], EncodeRgb(dst, nullptr, c)) << i;
                    ASSERT_EQ(x.DestValue(c), out[i]) << i;
                }
            }
}

// Pixel memory of any size: zeroed when asked, a large block freed and
// asked for again at the same size zeroed once more.
TEST(RasterMemory, BlocksAreZeroedWhenAsked)
{
    for (size_t cb : {(size_t)100, (size_t)3 << 20, (size_t)9 << 20, ((size_t)9 << 20) + 1}) {
        SCOPED_TRACE(cb);
        for (int round = 0; round < 2; ++round) {
            uint8_t *p = static_cast<uint8_t *>(AllocPixels(cb, true));
            ASSERT_NE(p, nullptr);
            size_t nonzero = 0;
            for (size_t i = 0; i < cb; i += 4093)
                nonzero += p[i] != 0;
            nonzero += p[cb - 1] != 0;
            EXPECT_EQ(nonzero, 0u);
            std::memset(p, 0xA5, cb);
            FreePixels(p, cb);
        }
    }
}

TEST(RasterColour, MonochromeRules)
{
    BitmapStore col = Make(3, 1, 24);
    SetPixelValue(col.view, 0, 0, 0xFFFFFF);
    SetPixelValue(col.view, 1, 0, 0x123456);
    SetPixelValue(col.view, 2, 0, 0x654321);
    BitmapStore mono = Make(3, 1, 1);
    Xlate toMono(col.view.format, nullptr, mono.view.format, nullptr);
    toMono.MonoDestination(0x123456);
    BlitParams p;
    p.dst = &mono.view;
    p.src = &col.view;
    p.dstRect = RECTL{0, 0, 3, 1};
    p.xlate = &toMono;
    ASSERT_TRUE(BitBlt(p));
    EXPECT_EQ(Picture(mono.view), (std::vector<std::string>{".#."}));

    BitmapStore back = Make(3, 1, 24);
    Xlate fromMono(mono.view.format, nullptr, back.view.format, nullptr);
    fromMono.SourceColors({0x0000FF, 0x00FF00});  // 0: text colour, 1: background
    p.dst = &back.view;
    p.src = &mono.view;
    p.xlate = &fromMono;
    ASSERT_TRUE(BitBlt(p));
    EXPECT_EQ(GetPixelValue(back.view, 0, 0), 0x0000FFu);
    EXPECT_EQ(GetPixelValue(back.view, 1, 0), 0x00FF00u);
}

namespace {

BitmapStore Row8(std::initializer_list<uint32_t> v)
{
    BitmapStore s = Make((int)v.size(), 1, 8);
    int x = 0;
    for (uint32_t e : v)
        SetPixelValue(s.view, x++, 0, e);
    return s;
}

std::vector<uint32_t> Values(const Bitmap &bm)
{
    std::vector<uint32_t> v;
    for (int x = 0; x < bm.width; ++x)
        v.push_back(GetPixelValue(bm, x, 0));
    return v;
}

}  // namespace

TEST(RasterStretch, NearestPixelCases)
{
    BitmapStore src = Row8({1, 2, 3, 4});
    const struct {
        RECTL srcRect;
        LONG dl, dr;  // destination columns (reversed when dr < dl)
        std::vector<uint32_t> want;
    } rows[] = {
        {{0, 0, 2, 1}, 0, 4, {1, 1, 2, 2}},        // twice as wide
        {{0, 0, 4, 1}, 0, 2, {2, 4}},              // half: centre samples
        {{0, 0, 3, 1}, 0, 2, {1, 3}},              // 3 to 2
        {{0, 0, 2, 1}, 0, 3, {1, 2, 2}},           // 2 to 3
        {{0, 0, 4, 1}, 4, 0, {4, 3, 2, 1}},        // mirrored destination
        {{4, 0, 0, 1}, 0, 4, {4, 3, 2, 1}},        // mirrored source
        {{4, 0, 0, 1}, 4, 0, {1, 2, 3, 4}},        // both: no mirror
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.srcRect.left << "-" << r.srcRect.right << " to " << r.dl << "-" << r.dr);
        BitmapStore dst = Make((int)r.want.size(), 1, 8);
        StretchParams p;
        p.dst = &dst.view;
        p.dstRect = RECTL{r.dl, 0, r.dr, 1};
        p.src = &src.view;
        p.srcRect = r.srcRect;
        p.mode = StretchMode::ColorOnColor;
        ASSERT_TRUE(StretchBlt(p));
        EXPECT_EQ(Values(dst.view), r.want);
    }
}

TEST(RasterStretch, HalftoneAveragesAreas)
{
    BitmapStore src = Make(4, 2, 24);
    const uint32_t top[4] = {0x000000, 0x640000, 0xC80000, 0x320000};  // red 0, 100, 200, 50
    for (int x = 0; x < 4; ++x) {
        SetPixelValue(src.view, x, 0, top[x]);
        SetPixelValue(src.view, x, 1, top[x] | 0x0000FF);
    }
    // 4x2 to 2x1: each pixel averages a 2x2 block.
    BitmapStore dst = Make(2, 1, 24);
    StretchParams p;
    p.dst = &dst.view;
    p.dstRect = RECTL{0, 0, 2, 1};
    p.src = &src.view;
    p.srcRect = RECTL{0, 0, 4, 2};
    p.mode = StretchMode::Halftone;
    ASSERT_TRUE(StretchBlt(p));
    EXPECT_EQ(GetPixelValue(dst.view, 0, 0), 0x320080u);  // red 50, blue 127.5 -> 128
    EXPECT_EQ(GetPixelValue(dst.view, 1, 0), 0x7D0080u);  // red 125
    // 3 to 2 on one row: weights 2/3 + 1/3 and 1/3 + 2/3.
    BitmapStore d3 = Make(2, 1, 24);
    p.dst = &d3.view;
    p.srcRect = RECTL{0, 0, 3, 1};
    ASSERT_TRUE(StretchBlt(p));
    EXPECT_EQ(RedOf(GetPixelValue(d3.view, 0, 0)), 33u);   // (0 * 2 + 100) / 3
    EXPECT_EQ(RedOf(GetPixelValue(d3.view, 1, 0)), 167u);  // (100 + 200 * 2) / 3
    // Whole multiples grow without blending.
    BitmapStore big = Make(8, 1, 24);
    p.dst = &big.view;
    p.dstRect = RECTL{0, 0, 8, 1};
    p.srcRect = RECTL{0, 0, 4, 1};
    ASSERT_TRUE(StretchBlt(p));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(GetPixelValue(big.view, x, 0), top[x / 2]) << x;
}

TEST(RasterStretch, AndOrScansCombineDroppedPixels)
{
    BitmapStore src = Make(4, 1, 1);
    SetPixelValue(src.view, 0, 0, 1);  // 1 0 1 1
    SetPixelValue(src.view, 2, 0, 1);
    SetPixelValue(src.view, 3, 0, 1);
    const struct {
        StretchMode mode;
        const char *want;
    } rows[] = {{StretchMode::BlackOnWhite, ".#"}, {StretchMode::WhiteOnBlack, "##"}};
    for (const auto &r : rows) {
        BitmapStore dst = Make(2, 1, 1);
        StretchParams p;
        p.dst = &dst.view;
        p.dstRect = RECTL{0, 0, 2, 1};
        p.src = &src.view;
        p.srcRect = RECTL{0, 0, 4, 1};
        p.mode = r.mode;
        ASSERT_TRUE(StretchBlt(p));
        EXPECT_EQ(Picture(dst.view)[0], r.want);
    }
}

TEST(RasterRegion, SetOperations)
{
    Region a(RECTL{0, 0, 4, 4}), b(RECTL{2, 2, 6, 6});
    Region u(a);
    ASSERT_TRUE(u.Union(b));
    EXPECT_EQ(u.RectCount(), 3u);
    EXPECT_EQ(u.Complexity(), 3);
    Region i(a);
    ASSERT_TRUE(i.Intersect(b));
    EXPECT_TRUE(i.Equals(Region(RECTL{2, 2, 4, 4})));
    Region s(a);
    ASSERT_TRUE(s.Subtract(b));
    EXPECT_TRUE(s.Contains(1, 3));
    EXPECT_FALSE(s.Contains(3, 3));
    Region x(a);
    ASSERT_TRUE(x.Xor(b));
    EXPECT_FALSE(x.Contains(2, 2));
    EXPECT_TRUE(x.Contains(5, 5));
    EXPECT_TRUE(x.Contains(0, 0));
    RECTL bx = x.Bounds();
    EXPECT_EQ(bx.left, 0);
    EXPECT_EQ(bx.bottom, 6);
    EXPECT_EQ(a.ContainsRect(RECTL{1, 1, 2, 2}), 1);
    EXPECT_EQ(a.ContainsRect(RECTL{3, 3, 5, 5}), 2);
    EXPECT_EQ(a.ContainsRect(RECTL{5, 5, 7, 7}), 0);
    // Spans of one row, clipped to the asked range.
    std::vector<std::pair<int, int>> spans;
    x.ForEachSpan(3, 1, 10, [&](int32_t l, int32_t r) { spans.emplace_back(l, r); });
    EXPECT_EQ(spans, (std::vector<std::pair<int, int>>{{1, 2}, {4, 6}}));
    Region e(RECTL{3, 3, 3, 9});
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(e.Complexity(), 1);
    x.Offset(10, 20);
    EXPECT_TRUE(x.Contains(15, 25));
}

TEST(RasterGradient, RectanglesAndTriangles)
{
    BitmapStore dst = Make(4, 2, 24);
    GradientVertex v[2] = {{0, 0, 0, 0, 0, 0}, {4, 2, 0xFF00, 0, 0xFF00, 0}};
    ULONG rect[2] = {0, 1};
    ASSERT_TRUE(GradientFill(dst.view, v, 2, rect, 1, GradientKind::RectH, nullptr));
    const uint32_t want[4] = {0x000000, 0x3F003F, 0x7F007F, 0xBF00BF};  // i * 0xFF00 / 4, top byte
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(GetPixelValue(dst.view, x, 0), want[x]) << x;
        EXPECT_EQ(GetPixelValue(dst.view, x, 1), want[x]) << x;
    }
    BitmapStore vert = Make(1, 4, 24);
    GradientVertex vv[2] = {{0, 4, 0xFF00, 0, 0, 0}, {1, 0, 0, 0, 0, 0}};  // the top vertex is black
    ASSERT_TRUE(GradientFill(vert.view, vv, 2, rect, 1, GradientKind::RectV, nullptr));
    EXPECT_EQ(GetPixelValue(vert.view, 0, 0), 0u);
    EXPECT_EQ(GetPixelValue(vert.view, 0, 3), 0xBF0000u);

    // A one-colour triangle lights the pixels of the polygon fill rule.
    BitmapStore tri = Make(6, 6, 24);
    GradientVertex t[3] = {{0, 0, 0xFF00, 0xFF00, 0xFF00, 0}, {5, 0, 0xFF00, 0xFF00, 0xFF00, 0},
                           {0, 5, 0xFF00, 0xFF00, 0xFF00, 0}};
    ULONG tri3[3] = {0, 1, 2};
    ASSERT_TRUE(GradientFill(tri.view, t, 3, tri3, 1, GradientKind::Triangle, nullptr));
    EXPECT_EQ(Picture(tri.view),
              (std::vector<std::string>{"#####.", "####..", "###...", "##....", "#.....", "......"}));
    // Colours interpolate: a corner takes its vertex's colour.
    t[1].red = 0;
    t[1].green = 0;
    t[1].blue = 0;
    ASSERT_TRUE(GradientFill(tri.view, t, 3, tri3, 1, GradientKind::Triangle, nullptr));
    EXPECT_EQ(GetPixelValue(tri.view, 0, 0), 0xFFFFFFu);
    EXPECT_LT(GetPixelValue(tri.view, 4, 0) & 0xFF, 0x40u);
    ULONG bad[3] = {0, 1, 3};
    EXPECT_FALSE(GradientFill(tri.view, t, 3, bad, 1, GradientKind::Triangle, nullptr));
}

TEST(RasterMask, CoverageBlit)
{
    BitmapStore dst = Make(4, 2, 24);
    const uint8_t cov[8] = {0, 128, 255, 64, 255, 0, 0, 255};
    MaskView m;
    m.bits = cov;
    m.width = 4;
    m.height = 2;
    m.stride = 4;
    m.bpp = 8;
    ASSERT_TRUE(DrawMask(dst.view, 0, 0, m, 0xFF0000, nullptr));
    EXPECT_EQ(GetPixelValue(dst.view, 0, 0), 0u);
    EXPECT_EQ(GetPixelValue(dst.view, 1, 0), 0x800000u);
    EXPECT_EQ(GetPixelValue(dst.view, 2, 0), 0xFF0000u);
    EXPECT_EQ(GetPixelValue(dst.view, 3, 0), 0x400000u);
    // 1 bpp masks, clipped, partly off the bitmap.
    BitmapStore mono = Make(4, 2, 8);
    mono.SetPalette({0x000000, 0xFF0000});
    const uint8_t bits[2] = {0xF0, 0x90};
    MaskView m1;
    m1.bits = bits;
    m1.width = 4;
    m1.height = 2;
    m1.stride = 1;
    m1.bpp = 1;
    Region clip(RECTL{0, 0, 3, 2});
    ASSERT_TRUE(DrawMask(mono.view, 1, 0, m1, 0xFF0000, &clip));
    EXPECT_EQ(Picture(mono.view), (std::vector<std::string>{".##.", ".#.."}));
    // Indexed destinations take the colour from half coverage on.
    BitmapStore idx = Make(4, 2, 8);
    idx.SetPalette({0x000000, 0xFF0000});
    ASSERT_TRUE(DrawMask(idx.view, 0, 0, m, 0xFF0000, nullptr));
    EXPECT_EQ(Picture(idx.view), (std::vector<std::string>{".##.", "#..#"}));
    m.stride = 3;  // narrower than the mask
    EXPECT_FALSE(DrawMask(dst.view, 0, 0, m, 0xFF0000, nullptr));
}

TEST(RasterPng, RoundTrip)
{
    BitmapStore bm = Make(3, 2, 4, false);
    bm.SetPalette({0x000000, 0x102030, 0xFFFFFF});
    SetPixelValue(bm.view, 1, 0, 1);
    SetPixelValue(bm.view, 2, 1, 2);
    char path[] = "/tmp/rasterpngXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(WritePng(bm.view, path));
    BitmapStore back;
    ASSERT_TRUE(ReadPng(path, back));
    std::remove(path);
    EXPECT_EQ(back.view.width, 3);
    EXPECT_EQ(back.view.height, 2);
    EXPECT_EQ(PixelColor(back.view, 1, 0), 0x102030u);
    EXPECT_EQ(PixelColor(back.view, 2, 1), 0xFFFFFFu);
    EXPECT_EQ(PixelColor(back.view, 0, 1), 0u);
    EXPECT_FALSE(ReadPng("/nonexistent/x.png", back));
}

// Sizes, strides and ROPs that cannot be drawn are refused without writing.
TEST(RasterBadInput, RefusedCleanly)
{
    // Layout checks as boundary pairs: 3 pixels of 24 bpp need 9 bytes a row.
    EXPECT_TRUE(LayoutFits(3, 2, 24, 12, 21));
    EXPECT_FALSE(LayoutFits(3, 2, 24, 12, 20));
    EXPECT_TRUE(LayoutFits(3, 2, 24, -9, 18));
    EXPECT_FALSE(LayoutFits(3, 2, 24, 8, 100));
    EXPECT_FALSE(LayoutFits(0, 2, 24, 12, 100));
    EXPECT_FALSE(LayoutFits(3, -2, 24, 12, 100));
    EXPECT_FALSE(LayoutFits(0x7FFFFFFF, 0x7FFFFFFF, 32, 0x7FFFFFFF, SIZE_MAX));
    EXPECT_EQ(MinStride(0x7FFFFFFF, 32), 0u);
    EXPECT_EQ(DibStride(1, 1), 4u);

    BitmapStore src = Make(2, 2, 8), dst = Make(2, 2, 8);
    BlitParams p;
    p.dst = &dst.view;
    p.dstRect = RECTL{0, 0, 2, 2};
    p.src = &src.view;
    p.rop4 = 0x1CCCC;  // not a ROP4
    EXPECT_FALSE(BitBlt(p));
    p.rop4 = 0xCCCC;
    p.src = nullptr;  // SRCCOPY without a source
    EXPECT_FALSE(BitBlt(p));
    p.rop4 = 0xF0F0;  // PATCOPY without a brush
    EXPECT_FALSE(BitBlt(p));
    p.rop4 = 0xAACC;  // two ROPs without a mask
    p.src = &src.view;
    EXPECT_FALSE(BitBlt(p));
    p.mask = &src.view;  // a mask of 8 bpp
    EXPECT_FALSE(BitBlt(p));

    Bitmap narrow = dst.view;
    narrow.stride = 1;  // less than a row
    p.dst = &narrow;
    p.mask = nullptr;
    p.rop4 = 0xCCCC;
    EXPECT_FALSE(BitBlt(p));
    Bitmap zero = dst.view;
    zero.width = 0;
    p.dst = &zero;
    EXPECT_FALSE(BitBlt(p));
    Bitmap neg = dst.view;
    neg.height = -2;
    p.dst = &neg;
    EXPECT_FALSE(BitBlt(p));

    // A rectangle far outside writes nothing (and nothing outside the buffer).
    p.dst = &dst.view;
    p.dstRect = RECTL{-100000, -100000, 100000, 100000};
    p.srcOrigin = POINTL{100000, 100000};
    EXPECT_TRUE(BitBlt(p));
    p.dstRect = RECTL{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    p.srcOrigin = POINTL{INT32_MAX, INT32_MIN};
    EXPECT_TRUE(BitBlt(p));
    RECTL huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    Brush b;
    b.color = 1;
    EXPECT_TRUE(FillRects(dst.view, &huge, 1, b, 0xF0, nullptr));
    EXPECT_FALSE(FillRects(dst.view, &huge, 1, b, 0xCC, nullptr));  // fills take no source

    StretchParams s;
    s.dst = &dst.view;
    s.src = &src.view;
    s.dstRect = RECTL{0, 0, 0, 2};
    s.srcRect = RECTL{0, 0, 2, 2};
    EXPECT_FALSE(StretchBlt(s));  // no width
    s.dstRect = RECTL{INT32_MIN, 0, INT32_MAX, 2};
    EXPECT_TRUE(StretchBlt(s));
    s.rop3 = 0x1CC;
    EXPECT_FALSE(StretchBlt(s));
}
