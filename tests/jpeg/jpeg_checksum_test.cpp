// The encoder's output bytes, pinned: a table of the stream length and a
// 64-bit FNV-1a checksum of every stream over a set of images, bit counts,
// pixel orders, samplings and qualities.  The table was taken from the
// encoder before any work on its speed; a faster encoder must give the
// same bytes.  The images are built from integers only, so they do not
// depend on the compiler's floating point.
//
// Every case runs through the module as it is built (which picks its
// instruction set itself) and through the encoder's code in each
// instruction set this processor has.
//
// Set PD_JPEG_PRINT_CHECKSUMS=1 to print the table rows of the current
// encoder instead of checking them.
#include <gtest/gtest.h>
#include "jpegint.h"
#include "jpegtestutil.h"
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

using namespace jpegtest;

PDEXPORT WORD WINAPI Jpeg_EncodeStart(JPEGPARAM *pParam, DWORD dwMode);

namespace {

// Top-down R, G, B images.
uint32_t Hash32(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    v ^= v >> 16;
    return v;
}

// Smooth ramps, value noise on two scales interpolated in fixed point, fine
// texture and a few hard edges: content like a photo, from integers only.
Rgb Natural(int w, int h, uint32_t seed)
{
    Rgb img;
    img.w = w;
    img.h = h;
    img.px.resize((size_t)w * h * 3);
    auto noise = [&](int x, int y, int c, int cell) {
        int gx = x / cell, gy = y / cell, fx = (x % cell) * 256 / cell, fy = (y % cell) * 256 / cell;
        auto at = [&](int i, int j) { return (int)(Hash32((uint32_t)(i * 7919 + j * 104729 + c * 31 + cell) ^ seed) & 255); };
        int top = at(gx, gy) * (256 - fx) + at(gx + 1, gy) * fx;
        int bot = at(gx, gy + 1) * (256 - fx) + at(gx + 1, gy + 1) * fx;
        return (top * (256 - fy) + bot * fy) >> 16;  // 0..255
    };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 3; c++) {
                int v = 40 + (c == 0 ? x : c == 1 ? y : x + y) * 80 / (w + h);
                v += noise(x, y, c, 37) * 90 / 255 + noise(x, y, c, 9) * 40 / 255;
                v += (int)(Hash32((uint32_t)(x * 131 + y * 977 + c) ^ seed) % 13) - 6;
                if ((x - w / 3) * (x - w / 3) + (y - h / 3) * (y - h / 3) < w * h / 20)
                    v = c == 2 ? 230 : v / 3;
                if (x > w * 3 / 5 && x < w * 4 / 5 && y > h / 2)
                    v = 250 - 60 * c;
                img.px[((size_t)y * w + x) * 3 + c] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
            }
    return img;
}

// Every byte random (the source raster is built from it, so 16-bit pixels
// get all 15 bits): the worst case for the coder, long codes and 0xFF bytes.
Rgb Noise(int w, int h, uint32_t seed)
{
    Rgb img;
    img.w = w;
    img.h = h;
    img.px.resize((size_t)w * h * 3);
    for (size_t i = 0; i < img.px.size(); i++)
        img.px[i] = (uint8_t)Hash32((uint32_t)i * 2654435761u ^ seed);
    return img;
}

// Regions of 0/255 checkerboards and stripes of several periods, flat
// black, flat white and single bright pixels: the largest coefficients.
Rgb Extreme(int w, int h)
{
    Rgb img;
    img.w = w;
    img.h = h;
    img.px.resize((size_t)w * h * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int region = (x / 12 + (y / 10) * 5) % 7;
            bool on;
            switch (region) {
            case 0: on = ((x + y) & 1) != 0; break;
            case 1: on = (x & 1) != 0; break;
            case 2: on = ((y >> 1) & 1) != 0; break;
            case 3: on = false; break;
            case 4: on = true; break;
            case 5: on = ((x / 3 + y / 3) & 1) != 0; break;
            default: on = x % 7 == 3 && y % 5 == 2; break;
            }
            for (int c = 0; c < 3; c++) {
                bool v = c == 1 ? on : c == 0 ? on != (region == 5) : on && region != 2;
                img.px[((size_t)y * w + x) * 3 + c] = v ? 255 : 0;
            }
        }
    return img;
}

struct Image {
    const char *name;
    Rgb rgb;
};

const std::vector<Image> &Images()
{
    static const std::vector<Image> images = {
        {"natural 482x321", Natural(482, 321, 6)},
        {"natural 203x157", Natural(203, 157, 1)},
        {"natural 64x32", Natural(64, 32, 2)},
        {"natural 7x9", Natural(7, 9, 3)},
        {"natural 1x1", Natural(1, 1, 4)},
        {"noise 61x47", Noise(61, 47, 5)},
        {"extreme 45x37", Extreme(45, 37)},
    };
    return images;
}

struct Case {
    const char *image;
    int bits, order, sampling, quality;
    uint32_t length;
    uint64_t fnv;
};

#include "jpeg_checksums.inc"

uint64_t Fnv1a(const std::vector<BYTE> &v)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (BYTE b : v) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

// The cases: grey once per quality; colour in every bit count, sampling and
// quality with red first, and once more with blue first at quality 75 (the
// pixel order only changes the fetch).
template <typename F>
void ForEachCase(F f)
{
    const int qualities[] = {1, 50, 75, 90, 100};
    for (const Image &im : Images()) {
        for (int q : qualities)
            f(im, 8, 0, 0, q);
        for (int bits : {16, 24, 32})
            for (int s = 0; s < 3; s++) {
                for (int q : qualities)
                    f(im, bits, 0, s, q);
                f(im, bits, 1, s, 75);
            }
    }
}

std::string Key(const char *image, int bits, int order, int sampling, int quality)
{
    char b[96];
    snprintf(b, sizeof b, "%s/%d/%d/%d/%d", image, bits, order, sampling, quality);
    return b;
}

TEST(JpegChecksums, OutputBytesOfEveryCaseAreUnchanged)
{
    if (getenv("PD_JPEG_PRINT_CHECKSUMS")) {
        ForEachCase([](const Image &im, int bits, int order, int s, int q) {
            std::vector<BYTE> src = MakeSource(im.rgb, bits, order);
            std::vector<BYTE> j = EncodeTwoPass(Param(src, im.rgb.w, im.rgb.h, bits, q, s, order));
            printf("    {\"%s\", %d, %d, %d, %d, %zu, 0x%016" PRIx64 "ull},\n", im.name, bits, order, s, q, j.size(),
                   Fnv1a(j));
        });
        GTEST_SKIP() << "printed the table";
    }
    std::map<std::string, const Case *> table;
    for (const Case &c : kCases)
        table[Key(c.image, c.bits, c.order, c.sampling, c.quality)] = &c;
    // the module, then the code in each set
    std::vector<int> runs = {-1};
    for (int isa = 0; isa < JPEG_ISA_COUNT; isa++)
        if (JpegIsaSupported(isa))
            runs.push_back(isa);
    const int saved = JpegIsa();
    for (int run : runs) {
        SCOPED_TRACE(run < 0 ? std::string("module") : "instruction set " + std::to_string(run));
        if (run >= 0) {
            ASSERT_TRUE(JpegUseIsa(run));
        }
        size_t n = 0;
        ForEachCase([&](const Image &im, int bits, int order, int s, int q) {
            std::string key = Key(im.name, bits, order, s, q);
            SCOPED_TRACE(key);
            auto it = table.find(key);
            ASSERT_NE(it, table.end()) << "no row in the table";
            std::vector<BYTE> src = MakeSource(im.rgb, bits, order);
            WORD res;
            std::vector<BYTE> j = EncodeTwoPass(Param(src, im.rgb.w, im.rgb.h, bits, q, s, order), &res,
                                                run < 0 ? nullptr : Jpeg_EncodeStart);
            ASSERT_EQ(res, 0);
            EXPECT_EQ(j.size(), it->second->length);
            EXPECT_EQ(Fnv1a(j), it->second->fnv);
            n++;
        });
        EXPECT_EQ(n, sizeof kCases / sizeof kCases[0]) << "every row of the table is a case";
    }
    JpegUseIsa(saved);
}

}  // namespace
