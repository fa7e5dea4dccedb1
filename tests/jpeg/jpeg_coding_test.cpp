// Internals of PDJPEGLB: colour conversion, DCT, quantiser, Huffman codes,
// block coding with byte stuffing, and the byte sinks.
#include <gtest/gtest.h>
#include "jpegint.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The instruction sets this processor runs.
std::vector<int> Isas()
{
    std::vector<int> v;
    for (int i = 0; i < JPEG_ISA_COUNT; i++)
        if (JpegIsaSupported(i))
            v.push_back(i);
    return v;
}

// Switches the set for one scope.
struct UseIsa {
    explicit UseIsa(int isa) : saved(JpegIsa()) { EXPECT_TRUE(JpegUseIsa(isa)); }
    ~UseIsa() { JpegUseIsa(saved); }
    int saved;
};

typedef void (*PfnConvert)(const BYTE *, BYTE *, BYTE *, BYTE *);
const PfnConvert kConvert[JPEG_ISA_COUNT] = {JpegConvertSse2, JpegConvertAvx2};
typedef void (*PfnFdctPair)(const BYTE *, const BYTE *, int16_t *, int16_t *);
const PfnFdctPair kFdctPair[JPEG_ISA_COUNT] = {JpegFdctPairSse2, JpegFdctPairAvx2};
typedef void (*PfnTransform)(JPEGENC *, int);
const PfnTransform kTransform[JPEG_ISA_COUNT] = {JpegTransformSse2, JpegTransformAvx2};

// Every R, G, B against the conversion formulas, computed here in plain
// ints, in the lanes of every instruction set.
TEST(JpegColour, AllColoursMatchTheFormulas)
{
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    BYTE rgb[64] = {};
    BYTE y[16], cb[16], cr[16];
    for (int isa : Isas()) {
        SCOPED_TRACE(isa);
        for (int R = 0; R < 256; R++)
            for (int G = 0; G < 256; G++)
                for (int B0 = 0; B0 < 256; B0 += 16) {
                    for (int i = 0; i < 16; i++) {
                        rgb[3 * i] = (BYTE)R;
                        rgb[3 * i + 1] = (BYTE)(G ^ (i & 1));
                        rgb[3 * i + 2] = (BYTE)(B0 + i);
                    }
                    kConvert[isa](rgb, y, cb, cr);
                    for (int i = 0; i < 16; i++) {
                        int B = B0 + i, g = G ^ (i & 1);
                        int ey = std::min((77 * R + 150 * g + 29 * B + 128) >> 8, 255);
                        int ecb = clamp(((128 * B - 43 * R - 85 * g + 128) >> 8) + 128);
                        int ecr = clamp(((128 * R - 107 * g - 21 * B + 128) >> 8) + 128);
                        if (y[i] != ey || cb[i] != ecb || cr[i] != ecr)
                            FAIL() << R << "," << g << "," << B << ": " << (int)y[i] << " " << (int)cb[i] << " "
                                   << (int)cr[i] << " expected " << ey << " " << ecb << " " << ecr;
                    }
                }
        // white and black
        for (int i = 0; i < 48; i++)
            rgb[i] = i < 24 ? 255 : 0;
        kConvert[isa](rgb, y, cb, cr);
        EXPECT_EQ(y[0], 255);
        EXPECT_EQ(cb[0], 128);
        EXPECT_EQ(cr[0], 128);
        EXPECT_EQ(y[8], 0);
        EXPECT_EQ(cb[8], 128);
        EXPECT_EQ(cr[8], 128);
    }
}

// The blocks of every MCU straight from the fetch routine, against a plain
// model: MCU line i of the MCU at (x0, y0) is image row min(y0 + i, h - 1),
// memory row h - 1 - that row; column j is pixel min(x0 + j, w - 1); colour
// goes through the conversion formulas; chroma samples are truncating means.
TEST(JpegFetch, BlocksOfEveryMcuFollowThePlainModel)
{
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {17, 9}, {23, 18}, {8, 16}, {40, 35}};
    std::mt19937 rng(21);
    for (int isa : Isas())
        for (int bits : {8, 16, 24, 32})
            for (int order : {0, 1, 2})
                for (int sampling : {0, 1, 2})
                    for (const Size &sz : sizes) {
                        SCOPED_TRACE(testing::Message() << "set " << isa << ", " << bits << " bits, order " << order
                                                        << ", sampling " << sampling << ", " << sz.w << " x " << sz.h);
                        UseIsa use(isa);
                        const int w = sz.w, h = sz.h, bpp = bits / 8;
                        const DWORD stride = ((DWORD)w * bits + 31) / 32 * 4;
                        std::vector<BYTE> src((size_t)stride * h);
                        for (BYTE &b : src)
                            b = (BYTE)rng();
                        JPEGENC e;
                        memset(&e, 0, sizeof e);
                        e.pSrc = src.data();
                        e.cbSrc = src.size();
                        e.nWidth = (DWORD)w;
                        e.nHeight = (DWORD)h;
                        e.nStride = stride;
                        e.wBitCount = (WORD)bits;
                        e.bySampling = (BYTE)sampling;
                        e.bPixelOrder = (BYTE)order;
                        JpegSelectFetch(&e);
                        const bool grey = bits == 8;
                        const int mw = grey || sampling == 2 ? 8 : 16, mh = grey || sampling != 0 ? 8 : 16;
                        ASSERT_EQ(e.nMcuW, mw);
                        ASSERT_EQ(e.nMcuH, mh);
                        ASSERT_EQ(e.nComps, grey ? 1 : 3);
                        const int nY = (mw / 8) * (mh / 8);
                        ASSERT_EQ(e.nBlocks, grey ? 1 : nY + 2);
                        for (int b = 0; b < e.nBlocks; b++)
                            ASSERT_EQ(e.abyBlockComp[b], b < nY ? 0 : b - nY + 1) << "block " << b;
                        e.nMcusPerRow = (DWORD)((w + mw - 1) / mw);
                        e.nMcuRows = (DWORD)((h + mh - 1) / mh);

                        // the model: Y, Cb, Cr of pixel (x, y), y counted from the top
                        auto ycc = [&](int x, int y, int c) {
                            const BYTE *p = src.data() + (size_t)(h - 1 - y) * stride + (size_t)x * bpp;
                            int R, G, B;
                            if (bits == 8)
                                return (int)p[0];
                            if (bits == 16) {
                                int v = p[0] | (p[1] << 8);
                                int lo = (v & 31) * 8, mid = ((v >> 5) & 31) * 8, hi = ((v >> 10) & 31) * 8;
                                R = order == 1 ? hi : lo;
                                G = mid;
                                B = order == 1 ? lo : hi;
                            } else {
                                R = order == 1 ? p[2] : p[0];
                                G = p[1];
                                B = order == 1 ? p[0] : p[2];
                            }
                            int v = c == 0 ? (77 * R + 150 * G + 29 * B + 128) >> 8
                                  : c == 1 ? ((128 * B - 43 * R - 85 * G + 128) >> 8) + 128
                                           : ((128 * R - 107 * G - 21 * B + 128) >> 8) + 128;
                            return v < 0 ? 0 : v > 255 ? 255 : v;
                        };
                        for (DWORD m = 0; m < e.nMcusPerRow * e.nMcuRows; m++) {
                            SCOPED_TRACE(testing::Message() << "MCU " << m);
                            const int x0 = (int)(m % e.nMcusPerRow) * mw, y0 = (int)(m / e.nMcusPerRow) * mh;
                            auto at = [&](int i, int j, int c) {
                                return ycc(std::min(x0 + j, w - 1), std::min(y0 + i, h - 1), c);
                            };
                            memset(e.abyBlocks, 0xCD, sizeof e.abyBlocks);
                            ASSERT_TRUE(e.pfnFetch(&e, m));
                            for (int b = 0; b < e.nBlocks; b++)
                                for (int r = 0; r < 8; r++)
                                    for (int c = 0; c < 8; c++) {
                                        int want;
                                        if (b < nY) {
                                            // Y blocks: top-left, top-right, bottom-left, bottom-right
                                            int bx = (b % (mw / 8)) * 8, by = (b / (mw / 8)) * 8;
                                            want = at(by + r, bx + c, 0);
                                        } else {
                                            int comp = b - nY + 1, sx = mw / 8, sy = mh / 8, sum = 0;
                                            for (int a = 0; a < sy; a++)
                                                for (int d = 0; d < sx; d++)
                                                    sum += at(r * sy + a, c * sx + d, comp);
                                            want = sum / (sx * sy);
                                        }
                                        ASSERT_EQ(e.abyBlocks[b][r * 8 + c], want)
                                            << "block " << b << " row " << r << " column " << c;
                                    }
                        }
                        EXPECT_FALSE(e.pfnFetch(&e, e.nMcusPerRow * e.nMcuRows)) << "an MCU below the image";
                    }
}

// The integer DCT stays within rounding of 8 x the orthonormal DCT computed
// in double precision, and a flat block of 128 gives all zeros.
TEST(JpegDct, MatchesTheOrthonormalTransform)
{
    std::mt19937 rng(3);
    BYTE s[64];
    int32_t coef[64];
    std::fill(s, s + 64, 128);
    JpegFdctScalar(s, coef);
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(coef[i], 0);
    for (int t = 0; t < 300; t++) {
        SCOPED_TRACE(t);
        for (int i = 0; i < 64; i++)
            s[i] = t == 0 ? 0 : t == 1 ? 255 : t == 2 ? (i % 2 ? 255 : 0) : (BYTE)rng();
        JpegFdctScalar(s, coef);
        for (int u = 0; u < 8; u++)
            for (int v = 0; v < 8; v++) {
                double sum = 0;
                for (int y = 0; y < 8; y++)
                    for (int x = 0; x < 8; x++)
                        sum += (s[y * 8 + x] - 128.0) * std::cos((2 * y + 1) * u * M_PI / 16) *
                               std::cos((2 * x + 1) * v * M_PI / 16);
                double cu = u ? 1 : M_SQRT1_2, cv = v ? 1 : M_SQRT1_2;
                double ref = 8 * 0.25 * cu * cv * sum;
                ASSERT_NEAR(coef[u * 8 + v], ref, 3.0) << "u " << u << " v " << v;
            }
    }
    // all -128: DC = -8,192
    std::fill(s, s + 64, 0);
    JpegFdctScalar(s, coef);
    EXPECT_EQ(coef[0], -8192);
}

// The vector-lane transform of every instruction set gives exactly the
// plain transform's results, both blocks of a pair, also on the extreme
// blocks (checkerboards and stripes of 0 and 255, flat 0 and 255).
TEST(JpegDct, LanesMatchThePlainTransformExactly)
{
    std::mt19937 rng(11);
    BYTE s[2][64];
    int16_t a[2][64];
    int32_t b[64];
    for (int isa : Isas()) {
        SCOPED_TRACE(isa);
        for (int t = 0; t < 100000; t++) {
            for (int k = 0; k < 2; k++) {
                int kind = (t + 3 * k) % 7;
                for (int i = 0; i < 64; i++) {
                    uint32_t v = rng();
                    s[k][i] = kind == 0 ? (BYTE)v
                            : kind == 1 ? (BYTE)((v & 1) ? 255 : 0)
                            : kind == 2 ? (BYTE)(((i + (i >> 3)) & 1) ? 255 : 0)
                            : kind == 3 ? (BYTE)((i & 1) ? 0 : 255)
                            : kind == 4 ? (BYTE)((i >> 3) & 1 ? 255 : 0)
                            : kind == 5 ? (BYTE)0
                                        : (BYTE)255;
                }
            }
            kFdctPair[isa](s[0], s[1], a[0], a[1]);
            for (int k = 0; k < 2; k++) {
                JpegFdctScalar(s[k], b);
                for (int i = 0; i < 64; i++)
                    ASSERT_EQ(a[k][i], b[i]) << "block " << t << "/" << k << " coefficient " << i;
            }
        }
    }
}

// DCT and quantiser of a group of blocks in every instruction set against
// the plain transform and quantiser: every coefficient in the pair rows,
// every mask, for groups of one to six blocks, with tables of every value
// from 1 to 255 and the tables of qualities 1, 75 and 100.
TEST(JpegTransform, EverySetMatchesThePlainPath)
{
    std::mt19937 rng(17);
    std::vector<JPEGQUANT> tables;
    for (int q : {1, 75, 100}) {
        JPEGQUANT t;
        JpegScaleQuant(g_abyJpegStdLumQuant, q, &t);
        tables.push_back(t);
        JpegScaleQuant(g_abyJpegStdChromQuant, q, &t);
        tables.push_back(t);
    }
    for (int v0 = 1; v0 <= 255; v0 += 64) {
        BYTE base[64];
        for (int i = 0; i < 64; i++)
            base[i] = (BYTE)std::min(255, v0 + i);  // quality 50: the values as they are
        JPEGQUANT t;
        JpegScaleQuant(base, 50, &t);
        tables.push_back(t);
    }
    JPEGENC e;
    for (int isa : Isas()) {
        SCOPED_TRACE(isa);
        for (int t = 0; t < 20000; t++) {
            memset(&e, 0, sizeof e);
            int n = 1 + t % JPEG_MAX_BLOCKS;
            for (int b = 0; b < n; b++) {
                int kind = (int)(rng() % 6);
                for (int i = 0; i < 64; i++) {
                    uint32_t v = rng();
                    e.abyBlocks[b][i] = kind == 0 ? (BYTE)v
                                      : kind == 1 ? (BYTE)((v & 1) ? 255 : 0)
                                      : kind == 2 ? (BYTE)(((i + (i >> 3)) & 1) ? 255 : 0)
                                      : kind == 3 ? (BYTE)(t & 1 ? 0 : 255)
                                      : kind == 4 ? (BYTE)(100 + (v % 9))
                                                  : (BYTE)(i * 4);
                }
            }
            const JPEGQUANT *q[JPEG_MAX_BLOCKS];
            for (int b = 0; b < JPEG_MAX_BLOCKS; b++)
                q[b] = &tables[rng() % tables.size()];
            for (int p = 0; p < JPEG_MAX_BLOCKS / 2; p++)
                JpegPairQuant(q[2 * p], q[2 * p + 1], &e.aQPair[p]);
            kTransform[isa](&e, n);
            for (int b = 0; b < n; b++) {
                int32_t coef[64];
                int16_t zz[64];
                JpegFdctScalar(e.abyBlocks[b], coef);
                uint64_t mask = JpegQuantize(coef, q[b], zz);
                EXPECT_EQ(e.aqwMask[b] & ~1ull, mask) << "group " << t << " block " << b;
                for (int k = 0; k < 64; k++) {
                    int nat = g_abyJpegZigzag[k];
                    ASSERT_EQ(e.asCoef[b / 2][nat / 8][(b & 1) * 8 + nat % 8], zz[k])
                        << "group " << t << " block " << b << " position " << k;
                }
            }
        }
    }
}

// The quantiser against plain division, for every table value and every
// coefficient a block can produce.
TEST(JpegQuant, MatchesIntegerDivision)
{
    JPEGQUANT q;
    int32_t coef[64];
    int16_t zz[64];
    for (int v = 1; v <= 255; v++) {
        BYTE base[64];
        std::fill(base, base + 64, (BYTE)v);
        JpegScaleQuant(base, 50, &q);  // quality 50: the values as they are
        ASSERT_EQ(q.awDiv[0], 8 * v);
        int d = 8 * v, h = d / 2;
        for (int c0 = -8192; c0 <= 8192; c0 += 64) {
            for (int i = 0; i < 64; i++)
                coef[i] = c0 + i;
            uint64_t mask = JpegQuantize(coef, &q, zz);
            for (int k = 0; k < 64; k++) {
                int c = coef[g_abyJpegZigzag[k]];
                int e = c >= 0 ? (c + h >= d ? (c + h) / d : 0) : (h - c >= d ? -((h - c) / d) : 0);
                ASSERT_EQ(zz[k], e) << "c " << c << " d " << d;
                if (k) {
                    ASSERT_EQ((mask >> k) & 1, (uint64_t)(e != 0));
                }
            }
        }
    }
}

TEST(JpegHuffman, CanonicalCodesOfTheStandardTables)
{
    JPEGHUFFCODE dc, ac;
    ASSERT_TRUE(JpegBuildHuffCode(&g_aJpegStdHuff[0], &dc));
    ASSERT_TRUE(JpegBuildHuffCode(&g_aJpegStdHuff[1], &ac));
    // luminance DC (T.81 Table K.3): category -> code
    const struct {
        int sym, len, code;
    } rows[] = {
        {0, 2, 0b00}, {1, 3, 0b010}, {5, 3, 0b110}, {6, 4, 0b1110}, {11, 9, 0b111111110},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(r.sym);
        EXPECT_EQ(dc.abyLen[r.sym], r.len);
        EXPECT_EQ(dc.awCode[r.sym], r.code);
    }
    // luminance AC (Table K.5): EOB, ZRL, 0/1, 0/2, F/A
    EXPECT_EQ(ac.abyLen[0x00], 4);
    EXPECT_EQ(ac.awCode[0x00], 0b1010);
    EXPECT_EQ(ac.abyLen[0xF0], 11);
    EXPECT_EQ(ac.awCode[0xF0], 0b11111111001);
    EXPECT_EQ(ac.abyLen[0x01], 2);
    EXPECT_EQ(ac.awCode[0x01], 0b00);
    EXPECT_EQ(ac.abyLen[0x02], 2);
    EXPECT_EQ(ac.awCode[0x02], 0b01);
    EXPECT_EQ(ac.abyLen[0xFA], 16);
    EXPECT_EQ(ac.awCode[0xFA], 0xFFFE);
    EXPECT_EQ(ac.awCode[0xE1], 0xFFEB);

    // tables that cannot be built
    const BYTE vals[3] = {1, 2, 3};
    const BYTE dup[3] = {1, 1, 2};
    JPEGHUFFSPEC bad[] = {
        {{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, vals, 3},  // counts say 2, values 3
        {{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, vals, 3},  // 3 codes of length 1
        {{0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, dup, 3},   // symbol twice
    };
    for (auto &b : bad)
        EXPECT_FALSE(JpegBuildHuffCode(&b, &dc));
}

// Block coding with the luminance tables, coefficients given directly.
struct JpegBlock : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(JpegBuildHuffCode(&g_aJpegStdHuff[0], &dc));
        ASSERT_TRUE(JpegBuildHuffCode(&g_aJpegStdHuff[1], &ac));
        comp = {};
        comp.pDc = &dc;
        comp.pAc = &ac;
        JpegMemoryStreamInit(&s, buf, sizeof buf);
    }
    // Codes one block and completes the last byte; the bytes written.
    std::vector<BYTE> Code(const std::vector<std::pair<int, int>> &coefs, int16_t pred = 0)
    {
        int16_t zz[64] = {};
        uint64_t mask = 0;
        for (auto &c : coefs) {
            zz[c.first] = (int16_t)c.second;
            if (c.first && c.second)
                mask |= 1ull << c.first;
        }
        comp.sPred = pred;
        EXPECT_TRUE(JpegCodeBlock(&s, &comp, zz, mask));
        EXPECT_TRUE(JpegFinishScan(&s));
        return std::vector<BYTE>(buf, buf + s.nPos);
    }
    JPEGHUFFCODE dc, ac;
    JPEGCOMP comp;
    JPEGSTREAM s;
    BYTE buf[1024];
};

TEST_F(JpegBlock, CodeVectors)
{
    struct Row {
        const char *what;
        std::vector<std::pair<int, int>> coefs;
        int16_t pred;
        std::vector<BYTE> bytes;
    };
    const Row rows[] = {
        // DC 00, EOB 1010, pad 11
        {"flat block", {}, 0, {0x2B}},
        // DC size 1 010 + bit 1, EOB 1010
        {"DC +1", {{0, 5}}, 4, {0x5A}},
        // DC size 1 010 + bit 0, EOB 1010
        {"DC -1", {{0, 3}}, 4, {0x4A}},
        // DC 00; ZRL 11111111001; 0/1 00 + bit 1; EOB 1010; pad 111
        // 00111111 11001001 1010 1111 -> 3F C9 AF
        {"16 zeros then 1", {{17, 1}}, 0, {0x3F, 0xC9, 0xAF}},
        // DC 00; ZRL; 1/1 1100 + bit 1; EOB 1010; pad 1
        // 00111111 11001110 01101011 -> 3F CE 6B
        {"17 zeros then 1", {{18, 1}}, 0, {0x3F, 0xCE, 0x6B}},
        // DC 00; runs: 62 zeros = 3 ZRL + 14/1 (code 1111111111101011, 16 bits) + bit 1; no EOB
        // 00 11111111001 11111111001 11111111001 1111111111101011 1 + pad 111
        {"last coefficient only, no EOB", {{63, 1}}, 0,
         {0x3F, 0xCF, 0xF9, 0xFF, 0x00, 0x3F, 0xFD, 0x7F}},
        // DC size 11 (111111110) + 11 one-bits of 2047 -> 0xFF 0xFF stuffed;
        // EOB 1010; 20 + 4 = 24 bits: 11111111 01111111 11111010 -> FF 00 7F FA
        {"0xFF stuffed", {{0, 2047}}, 0, {0xFF, 0x00, 0x7F, 0xFA}},
        // DC size 4 (101) + 1111 -> 1011111, AC 0/1 00+1: 1011111 001 EOB 1010 -> 10111110 01101011 (pad 1)
        {"DC 15, one AC", {{0, 15}, {1, 1}}, 0, {0xBE, 0x6B}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        JpegMemoryStreamInit(&s, buf, sizeof buf);
        EXPECT_EQ(Code(r.coefs, r.pred), r.bytes);
    }
}

TEST_F(JpegBlock, FinalByteAllOnesIsStuffed)
{
    // DC size 6 (1110) + 111111, EOB 1010 -> 14 bits: 11101111 111010 + pad 11 -> EF EB
    JpegMemoryStreamInit(&s, buf, sizeof buf);
    EXPECT_EQ(Code({{0, 63}}), (std::vector<BYTE>{0xEF, 0xEB}));
    // pending bits all ones: s.nBits = 3, value 111 -> padded 0xFF then 0x00
    JpegMemoryStreamInit(&s, buf, sizeof buf);
    s.qwBits = 0x7;
    s.nBits = 3;
    EXPECT_TRUE(JpegFinishScan(&s));
    EXPECT_EQ(std::vector<BYTE>(buf, buf + s.nPos), (std::vector<BYTE>{0xFF, 0x00}));
    // and the counting sink counts the stuffed zero too
    JPEGSTREAM c;
    JpegCountingStreamInit(&c);
    c.qwBits = 0x7;
    c.nBits = 3;
    EXPECT_TRUE(JpegFinishScan(&c));
    EXPECT_EQ(JpegStreamLength(&c), 2u);
}

TEST(JpegSink, MemoryAndCountingRecords)
{
    BYTE buf[6] = {};
    JPEGSTREAM m, c;
    JpegMemoryStreamInit(&m, buf, 5);
    JpegCountingStreamInit(&c);
    JpegErrorReset();
    for (JPEGSTREAM *s : {&m, &c}) {
        EXPECT_TRUE(s->pOps->pfnWrite16(s, 0xFFD8));
        EXPECT_TRUE(s->pOps->pfnWriteByte(s, 0x12));
        EXPECT_TRUE(s->pOps->pfnWriteBits(s, 0x3FF, 10));  // 0xFF stuffed, 2 bits pending
        EXPECT_EQ(s->pOps->pfnTell(s), 5u);
    }
    EXPECT_EQ(JpegErrorGet(), JPEGERR_BASE);
    EXPECT_EQ(std::vector<BYTE>(buf, buf + 5), (std::vector<BYTE>{0xFF, 0xD8, 0x12, 0xFF, 0x00}));
    // the memory record is full: the flush fails with the bounds bit, nothing written past it
    EXPECT_FALSE(m.pOps->pfnFlushBits(&m));
    EXPECT_EQ(JpegErrorGet(), JPEGERR_BASE | JPEGERR_BOUNDS);
    EXPECT_EQ(buf[5], 0);
    EXPECT_TRUE(c.pOps->pfnFlushBits(&c));
    EXPECT_EQ(JpegStreamLength(&c), 7u);  // 0xFF and its stuffed zero
    // a block that does not fit fails without a bit and without a byte
    JpegErrorReset();
    const BYTE blk[3] = {1, 2, 3};
    JpegMemoryStreamInit(&m, buf, 5);
    m.nPos = 3;
    EXPECT_FALSE(JpegStreamPutBlock(&m, blk, 3));
    EXPECT_EQ(m.nPos, 3u);
    EXPECT_EQ(JpegErrorGet(), JPEGERR_BASE);
    // the counting sink refuses reads; the memory record reads big-endian by default
    BYTE b;
    WORD w;
    EXPECT_FALSE(c.pOps->pfnReadByte(&c, &b));
    JpegMemoryStreamInit(&m, buf, 5);
    EXPECT_TRUE(m.pOps->pfnRead16(&m, &w));
    EXPECT_EQ(w, 0xFFD8);
    m.pOps->pfnSetReadOrder(&m, FALSE);
    EXPECT_TRUE(m.pOps->pfnRead16(&m, &w));
    EXPECT_EQ(w, 0xFF12);
    EXPECT_FALSE(m.pOps->pfnRead16(&m, &w)) << "one byte left";
    EXPECT_EQ(JpegErrorGet(), JPEGERR_BASE | JPEGERR_BOUNDS);
}

}  // namespace
