// Every bit count x pixel order x sampling on odd sizes decodes with djpeg
// to the right size and, on natural content, close to the source.
#include <gtest/gtest.h>
#include "jpegtestutil.h"

using namespace jpegtest;

namespace {

TEST(JpegDecode, EveryFormatOrderAndSampling)
{
    const int sizes[][2] = {{1, 1}, {7, 9}, {17, 33}, {640, 480}};
    for (int bits : {8, 16, 24, 32})
        for (int order : {0, 1})
            for (int sampling : {0, 1, 2})
                for (auto &sz : sizes) {
                    if (bits == 8 && sampling != 2 && sz[0] == 640)
                        continue;  // grey ignores the sampling; one large grey run is enough
                    SCOPED_TRACE(testing::Message() << bits << " bits, order " << order << ", sampling "
                                                    << sampling << ", " << sz[0] << " x " << sz[1]);
                    Rgb img = NaturalImage(sz[0], sz[1], 5);
                    Rgb expect;
                    std::vector<BYTE> src = MakeSource(img, bits, order, &expect);
                    WORD res;
                    std::vector<BYTE> j = EncodeTwoPass(Param(src, sz[0], sz[1], bits, 90, sampling, order), &res);
                    ASSERT_EQ(res, 0);
                    Decoded d;
                    ASSERT_TRUE(Decode(j, &d));
                    ASSERT_EQ(d.w, sz[0]);
                    ASSERT_EQ(d.h, sz[1]);
                    ASSERT_EQ(d.channels, bits == 8 ? 1 : 3);
                    std::vector<uint8_t> want;
                    if (bits == 8)
                        for (size_t i = 0; i < expect.px.size(); i += 3)
                            want.push_back(expect.px[i + 1]);
                    else
                        want = expect.px;
                    // quality 90: 4:4:4 at least 38 dB, chroma sampling costs a little; the
                    // small sizes squeeze the whole picture into a few blocks
                    double bound = sz[0] < 640 ? 20 : bits == 8 ? 40 : sampling == 2 ? 38 : 34;
                    EXPECT_GE(Psnr(d.px, want), bound);
                }
}

// The pixel formats of the fetch: 5-5-5 values become 8v, and the order
// picks the channel in the lowest bits or first byte.
TEST(JpegDecode, PixelFormats)
{
    struct Row {
        const char *what;
        int bits, order;
        std::vector<BYTE> pixel;  // one pixel, padded to 4 bytes
        int r, g, b;
    };
    const Row rows[] = {
        {"16 bits 0x7FFF, order 0", 16, 0, {0xFF, 0x7F, 0, 0}, 248, 248, 248},
        {"16 bits 0x7FFF, order 1", 16, 1, {0xFF, 0x7F, 0, 0}, 248, 248, 248},
        {"16 bits 0x001F, order 0: red", 16, 0, {0x1F, 0x00, 0, 0}, 248, 0, 0},
        {"16 bits 0x001F, order 1: blue", 16, 1, {0x1F, 0x00, 0, 0}, 0, 0, 248},
        {"16 bits 0x03E0 with bit 15: green", 16, 0, {0xE0, 0x83, 0, 0}, 0, 248, 0},
        {"24 bits, order 0: red first", 24, 0, {200, 100, 20, 0}, 200, 100, 20},
        {"24 bits, order 1: blue first", 24, 1, {200, 100, 20, 0}, 20, 100, 200},
        {"32 bits, order 2 reads red first, 4th byte ignored", 32, 2, {10, 220, 60, 0xFF}, 10, 220, 60},
        {"32 bits, order 1", 32, 1, {10, 220, 60, 0x00}, 60, 220, 10},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        JPEGPARAM p = Param(r.pixel, 1, 1, r.bits, 100, 2, r.order);
        std::vector<BYTE> j = EncodeTwoPass(p);
        Decoded d;
        ASSERT_TRUE(Decode(j, &d));
        ASSERT_EQ(d.px.size(), 3u);
        EXPECT_NEAR(d.px[0], r.r, 3);
        EXPECT_NEAR(d.px[1], r.g, 3);
        EXPECT_NEAR(d.px[2], r.b, 3);
    }
}

// The first MCU row comes from the last rows in memory, and edges repeat
// the last valid column and line: an image 17 wide in 4:2:0 whose column 16
// and bottom row differ from the rest.
TEST(JpegDecode, RowsBottomUpAndEdgesRepeated)
{
    const int w = 17, h = 18;
    Rgb img;
    img.w = w;
    img.h = h;
    img.px.assign((size_t)w * h * 3, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *p = &img.px[((size_t)y * w + x) * 3];
            bool top = y < 8, right = x == 16;
            p[0] = top ? 230 : 30;
            p[1] = right ? 200 : 60;
            p[2] = 90;
        }
    std::vector<BYTE> src = MakeSource(img, 24, 0);
    std::vector<BYTE> j = EncodeTwoPass(Param(src, w, h, 24, 100, 0, 0));
    Decoded d;
    ASSERT_TRUE(Decode(j, &d));
    EXPECT_GE(Psnr(d.px, img.px), 24);
    // top-left pixel is from the top of the image (red high)
    EXPECT_GT(d.px[0], 180);
    // bottom-left is low red
    EXPECT_LT(d.px[((size_t)(h - 1) * w) * 3], 80);
}

}  // namespace
