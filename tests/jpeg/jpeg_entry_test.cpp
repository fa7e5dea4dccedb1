// Jpeg_EncodeStart through the built module: parameter checks, the two
// passes, failure results and the marker segments of the stream.
#include <gtest/gtest.h>
#include "jpegtestutil.h"
#include <atomic>
#include <functional>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace jpegtest;

namespace {

struct JpegEntry : ::testing::Test {
    void SetUp() override
    {
        enc = Export();
        ASSERT_NE(enc, nullptr) << "Jpeg_EncodeStart not exported by " PD_BIN_DIR "/PDJPEGLB.DLL";
        img = NaturalImage(40, 24);
        src = MakeSource(img, 24, 0);
    }
    JPEGPARAM Good() { return Param(src, 40, 24, 24, 75, JPEG_SAMPLING_420, 0); }

    PFN_JPEG_ENCODESTART enc = nullptr;
    Rgb img;
    std::vector<BYTE> src;
};

TEST_F(JpegEntry, ParameterChecksInOrder)
{
    struct Row {
        const char *what;
        std::function<void(JPEGPARAM &)> change;
        DWORD mode;
        WORD result;
    };
    const Row rows[] = {
        {"valid, size pass", [](JPEGPARAM &) {}, 0, 0},
        {"width 0", [](JPEGPARAM &p) { p.nWidth = 0; }, 0, 0x2030},
        {"height 0", [](JPEGPARAM &p) { p.nHeight = 0; }, 0, 0x2030},
        {"height 0 before a bad quality", [](JPEGPARAM &p) { p.nHeight = 0; p.byQuality = 0; }, 0, 0x2030},
        {"width above 65,535", [](JPEGPARAM &p) { p.nWidth = 65536; }, 0, 0x2030},
        {"quality 0", [](JPEGPARAM &p) { p.byQuality = 0; }, 0, 0x2F00},
        {"quality 101", [](JPEGPARAM &p) { p.byQuality = 101; }, 0, 0x2F00},
        {"quality 1", [](JPEGPARAM &p) { p.byQuality = 1; }, 0, 0},
        {"quality 100", [](JPEGPARAM &p) { p.byQuality = 100; }, 0, 0},
        {"sampling 3", [](JPEGPARAM &p) { p.bySampling = 3; }, 0, 0x2F00},
        {"sampling 2", [](JPEGPARAM &p) { p.bySampling = 2; }, 0, 0},
        {"sampling 3 before a bad bit count", [](JPEGPARAM &p) { p.bySampling = 3; p.wBitCount = 15; }, 0, 0x2F00},
        {"bit count 15", [](JPEGPARAM &p) { p.wBitCount = 15; }, 0, 0x21A0},
        {"bit count 0", [](JPEGPARAM &p) { p.wBitCount = 0; }, 0, 0x21A0},
        {"bit count 1", [](JPEGPARAM &p) { p.wBitCount = 1; }, 0, 0x21A0},
        {"bit count 15 before a bad mode", [](JPEGPARAM &p) { p.wBitCount = 15; }, 2, 0x21A0},
        {"mode 2", [](JPEGPARAM &) {}, 2, 0x2F00},
        {"mode 0xFFFFFFFF", [](JPEGPARAM &) {}, 0xFFFFFFFFu, 0x2F00},
        {"pixel order 7 reads as red first", [](JPEGPARAM &p) { p.bPixelOrder = 7; }, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        JPEGPARAM p = Good();
        r.change(p);
        p.cbDst = 12345;
        WORD res = enc(&p, r.mode);
        EXPECT_EQ(res, r.result);
        if (res != 0)
            EXPECT_EQ(p.cbDst, 12345u) << "invalid parameters leave cbDst";
        else
            EXPECT_GT(p.cbDst, 600u);
    }
    EXPECT_EQ(enc(nullptr, 0), 0x2F00) << "no parameter block";
}

TEST_F(JpegEntry, SizePassEqualsEncodePass)
{
    for (int s = 0; s < 3; s++) {
        SCOPED_TRACE(s);
        JPEGPARAM p = Param(src, 40, 24, 24, 75, s, 0);
        ASSERT_EQ(enc(&p, 0), 0);
        DWORD size = p.cbDst;
        std::vector<BYTE> out(size + 64, 0xEE);
        p.pDst = out.data();
        ASSERT_EQ(enc(&p, 1), 0);
        EXPECT_EQ(p.cbDst, size);
        EXPECT_EQ(out[size - 2], 0xFF);
        EXPECT_EQ(out[size - 1], 0xD9);
        EXPECT_EQ(out[size], 0xEE) << "nothing written past the stream";
    }
}

// Every capacity below the stream's size fails, never writes past cbDst and
// reports the step that failed: the bounds bit for a marker byte or the
// final byte, none for a block of the scan that does not fit.
TEST_F(JpegEntry, ShortOutputBufferFailsAtTheRightStep)
{
    JPEGPARAM p = Good();
    std::vector<BYTE> full = EncodeTwoPass(p);
    ASSERT_FALSE(full.empty());
    std::vector<Segment> segs = Segments(full);
    ASSERT_EQ(segs.size(), 6u);  // SOI to SOS
    size_t app0 = segs[1].offset, dht = segs[2].offset, dqt = segs[3].offset, sof = segs[4].offset,
           sos = segs[5].offset;
    size_t scan = sos + 2 + 12;  // entropy-coded data
    size_t n = full.size();
    struct Row {
        const char *what;
        size_t cap;
        WORD result;
    };
    const Row rows[] = {
        {"no room", 0, 0x2005},
        {"SOI half", 1, 0x2005},
        {"APP0 marker", app0, 0x2095},
        {"APP0 last byte", dht - 1, 0x2095},
        {"DHT", dht + 3, 0x2045},
        {"DHT last byte", dqt - 1, 0x2045},
        {"DQT", dqt + 10, 0x2055},
        {"SOF0", sof + 5, 0x2075},
        {"SOS header", sos + 3, 0x2085},
        {"first block", scan, 0x2080},
        {"middle of the scan", scan + (n - scan) / 2, 0x2080},
        {"final padded byte of the scan", n - 3, 0x2085},
        {"EOI second byte", n - 1, 0x2005},
        {"EOI", n - 2, 0x2005},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<BYTE> out(r.cap + 32, 0xEE);
        p.pDst = out.data();
        p.cbDst = (DWORD)r.cap;
        EXPECT_EQ(enc(&p, 1), r.result);
        EXPECT_EQ(p.cbDst, 0u);
        for (size_t i = r.cap; i < out.size(); i++)
            ASSERT_EQ(out[i], 0xEE) << "written at " << i;
        if (r.cap >= 2) {
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2, full.begin())) << "SOI written";
        }
    }
    p.pDst = nullptr;
    p.cbDst = 1000;
    EXPECT_EQ(enc(&p, 1), 0x2005) << "no output buffer holds nothing";
}

// The stream up to the scan, byte for byte: SOI, APP0 JFIF 1.01, one DHT
// with the four tables, one DQT with tables 0 and 1, SOF0, SOS.
TEST_F(JpegEntry, MarkerSequence)
{
    struct Row {
        int bits, sampling, w, h;
        std::vector<BYTE> sof, sos;
        int dhtLen, dqtLen;
    };
    const Row rows[] = {
        {24, 0, 17, 33,
         {8, 0, 33, 0, 17, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1},
         {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}, 418, 132},
        {16, 1, 300, 2,
         {8, 0, 2, 0x01, 0x2C, 3, 1, 0x21, 0, 2, 0x11, 1, 3, 0x11, 1},
         {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}, 418, 132},
        {32, 2, 1, 1,
         {8, 0, 1, 0, 1, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1},
         {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}, 418, 132},
        {8, 0, 7, 9, {8, 0, 9, 0, 7, 1, 1, 0x11, 0}, {1, 1, 0x00, 0, 63, 0}, 210, 67},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.bits << " bits, sampling " << r.sampling);
        Rgb im = NaturalImage(r.w, r.h);
        std::vector<BYTE> s = MakeSource(im, r.bits, 0);
        std::vector<BYTE> j = EncodeTwoPass(Param(s, r.w, r.h, r.bits, 75, r.sampling, 0));
        ASSERT_GT(j.size(), 4u);
        std::vector<Segment> segs = Segments(j);
        ASSERT_EQ(segs.size(), 6u);  // SOI to SOS
        const int order[] = {0xD8, 0xE0, 0xC4, 0xDB, 0xC0, 0xDA};
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(segs[i].marker, order[i]) << i;
        EXPECT_EQ(segs[0].offset, 0u);
        const std::vector<BYTE> app0 = {0x4A, 0x46, 0x49, 0x46, 0x00, 1, 1, 0, 0, 1, 0, 1, 0, 0};
        EXPECT_EQ(segs[1].body, app0);
        EXPECT_EQ((int)segs[2].body.size() + 2, r.dhtLen);
        EXPECT_EQ((int)segs[3].body.size() + 2, r.dqtLen);
        // DHT: class/id bytes in order; luminance DC counts of Annex K.3
        const std::vector<BYTE> &dht = segs[2].body;
        EXPECT_EQ(dht[0], 0x00);
        EXPECT_EQ(std::vector<BYTE>(dht.begin() + 1, dht.begin() + 17),
                  (std::vector<BYTE>{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(dht[29], 0x10);
        if (r.dhtLen == 418) {
            EXPECT_EQ(dht[29 + 179], 0x01);
            EXPECT_EQ(dht[29 + 179 + 29], 0x11);
        }
        EXPECT_EQ(segs[3].body[0], 0x00);
        if (r.dqtLen == 132) {
            EXPECT_EQ(segs[3].body[65], 0x01);
        }
        EXPECT_EQ(segs[4].body, r.sof);
        EXPECT_EQ(segs[5].body, r.sos);
        EXPECT_EQ(j[j.size() - 2], 0xFF);
        EXPECT_EQ(j[j.size() - 1], 0xD9);
        Decoded d;
        ASSERT_TRUE(Decode(j, &d));
        EXPECT_EQ(d.w, r.w);
        EXPECT_EQ(d.h, r.h);
    }
}

// Quantisation tables by quality: 1 gives 255 everywhere, 100 ones, 50 the
// Annex K.1 tables (zigzag order in the stream), 75 half of them rounded.
TEST_F(JpegEntry, QuantisationTablesScaledByQuality)
{
    // Annex K.1 luminance and chrominance tables in zigzag order.
    const BYTE lum50[64] = {16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40,
                            26, 24, 22, 22, 24, 49, 35, 37, 29, 40, 58, 51, 61, 60, 57, 51,
                            56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56, 80, 109, 81, 87,
                            95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
    const BYTE chrom50[64] = {17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
    for (int q : {1, 10, 50, 75, 100}) {
        SCOPED_TRACE(q);
        std::vector<BYTE> j = EncodeTwoPass(Param(src, 40, 24, 24, q, 2, 0));
        std::vector<Segment> segs = Segments(j);
        ASSERT_GE(segs.size(), 4u);
        const std::vector<BYTE> &dqt = segs[3].body;
        ASSERT_EQ(dqt.size(), 130u);
        int scale = q < 50 ? 5000 / q : 200 - 2 * q;
        for (int k = 0; k < 64; k++) {
            for (int t = 0; t < 2; t++) {
                int base = t == 0 ? lum50[k] : chrom50[k];
                int v = (scale * base + 50) / 100;
                v = v < 1 ? 1 : v > 255 ? 255 : v;
                ASSERT_EQ(dqt[1 + 65 * t + k], v) << "table " << t << " position " << k;
            }
        }
        if (q == 1) {
            EXPECT_EQ(std::count(dqt.begin(), dqt.end(), 255), 128);
        }
        if (q == 100) {
            EXPECT_EQ(std::count(dqt.begin(), dqt.end(), 1), 128 + 1);  // + table id 1
        }
        Decoded d;
        EXPECT_TRUE(Decode(j, &d));
    }
}

// The Huffman and quantisation tables of the stream, byte for byte, against
// those cjpeg writes for the same quality with its standard tables: the four
// Annex K.3 tables (counts and symbol values) and the Annex K.1 tables
// scaled and limited to 8 bits.
TEST_F(JpegEntry, TablesMatchThoseOfCjpeg)
{
    char dir[] = "/tmp/jpegtables_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string in = std::string(dir) + "/in.pnm", out = std::string(dir) + "/out.jpg";
    auto body = [](const std::vector<Segment> &segs, int marker) {
        std::vector<BYTE> all;
        for (const Segment &s : segs)
            if (s.marker == marker)
                all.insert(all.end(), s.body.begin(), s.body.end());
        return all;
    };
    for (int bits : {8, 24})
        for (int q : {1, 20, 50, 75, 100}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, quality " << q);
            std::vector<BYTE> ours = EncodeTwoPass(Param(MakeSource(img, bits, 0), 40, 24, bits, q, 2, 0));
            ASSERT_FALSE(ours.empty());

            FILE *f = fopen(in.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            fprintf(f, "P%c\n40 24\n255\n", bits == 8 ? '5' : '6');
            for (size_t i = 0; i < img.px.size(); i += 3)
                fwrite(&img.px[i + (bits == 8 ? 1 : 0)], 1, bits == 8 ? 1 : 3, f);
            fclose(f);
            std::string cmd = std::string(PD_CJPEG) + " -baseline -quality " + std::to_string(q) +
                              " -sample 1x1 -outfile " + out + " " + in + " 2>/dev/null";
            ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
            std::vector<BYTE> theirs;
            f = fopen(out.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            BYTE buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0)
                theirs.insert(theirs.end(), buf, buf + n);
            fclose(f);

            std::vector<Segment> a = Segments(ours), b = Segments(theirs);
            std::vector<BYTE> dht = body(a, 0xC4), dqt = body(a, 0xDB);
            EXPECT_EQ(dht.size(), bits == 8 ? 208u : 416u);
            EXPECT_EQ(dht, body(b, 0xC4));
            EXPECT_EQ(dqt.size(), bits == 8 ? 65u : 130u);
            EXPECT_EQ(dqt, body(b, 0xDB));
        }
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(dir);
}

// A 1 x 1 image in 4:2:0: one MCU filled with the single pixel.
TEST_F(JpegEntry, OnePixelFillsTheMcu)
{
    const uint8_t colours[][3] = {{255, 255, 255}, {0, 0, 0}, {200, 30, 90}};
    for (auto &c : colours) {
        SCOPED_TRACE(testing::Message() << (int)c[0] << "," << (int)c[1] << "," << (int)c[2]);
        Rgb one;
        one.w = one.h = 1;
        one.px = {c[0], c[1], c[2]};
        std::vector<BYTE> s = MakeSource(one, 24, 1);
        std::vector<BYTE> j = EncodeTwoPass(Param(s, 1, 1, 24, 100, 0, 1));
        Decoded d;
        ASSERT_TRUE(Decode(j, &d));
        ASSERT_EQ(d.w, 1);
        ASSERT_EQ(d.h, 1);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(d.px[i], c[i], 3) << i;
    }
}

// A source too short for a line fails the scan with the bounds bit; the
// 8-bit path fails without it when the line starts beyond the source.
TEST_F(JpegEntry, ShortSourceFails)
{
    struct Row {
        const char *what;
        int bits, w, h;
        DWORD cbSrc;
        WORD result;
    };
    const Row rows[] = {
        {"24 bits, width 3 (stride 12), 11 x height", 24, 3, 8, 11 * 8, 0x2085},
        {"24 bits, exactly enough for the valid pixels", 24, 3, 8, 12 * 7 + 9, 0},
        {"24 bits, one byte short of the top row's pixels", 24, 3, 8, 12 * 7 + 8, 0x2085},
        {"32 bits, nothing", 32, 5, 5, 0, 0x2085},
        {"16 bits, one row short", 16, 6, 4, 12 * 3, 0x2085},
        {"8 bits, top row starts beyond the source", 8, 4, 4, 12, 0x2080},
        {"8 bits, top row starts inside but ends beyond", 8, 4, 4, 14, 0x2085},
        {"8 bits, enough", 8, 4, 4, 16, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        Rgb im = NaturalImage(r.w, r.h);
        std::vector<BYTE> s = MakeSource(im, r.bits, 0);
        // the source is exactly cbSrc bytes long, so a read past it is caught by the sanitizers
        std::vector<BYTE> shortSrc(s.begin(), s.begin() + std::min<size_t>(s.size(), r.cbSrc));
        JPEGPARAM p = Param(shortSrc, r.w, r.h, r.bits, 75, 0, 0);
        p.cbSrc = r.cbSrc;
        for (DWORD mode : {0u, 1u}) {
            std::vector<BYTE> out(100000);
            p.pDst = out.data();
            p.cbDst = (DWORD)out.size();
            EXPECT_EQ(enc(&p, mode), r.result) << "mode " << mode;
            if (r.result) {
                EXPECT_EQ(p.cbDst, 0u);
            }
        }
    }
}

// The renderer hands a bottom-up surface's own bits as pSrc = the lowest
// address (the bottom row), lStride = the negative row delta and
// cbSrc = height x lStride (negative).  That encodes exactly like the
// positive form, and the magnitude bounds every read.
TEST_F(JpegEntry, NegativeStrideFromASurface)
{
    const int w = 33, h = 20;
    Rgb im = NaturalImage(w, h);
    std::vector<BYTE> s = MakeSource(im, 32, 1);
    LONG delta = -(LONG)StrideOf(w, 32);
    std::vector<BYTE> expected = EncodeTwoPass(Param(s, w, h, 32, 80, 1, 1));
    ASSERT_FALSE(expected.empty());

    JPEGPARAM p = Param(s, w, h, 32, 80, 1, 1);
    p.lStride = delta;
    p.cbSrc = (DWORD)(h * delta);
    EXPECT_EQ(EncodeTwoPass(p), expected);

    // a count one byte short of the whole surface: the top row does not fit
    std::vector<BYTE> shortSrc(s.begin(), s.end() - 1);
    p.pSrc = shortSrc.data();
    p.cbSrc = (DWORD)(h * delta + 1);
    WORD res;
    EncodeTwoPass(p, &res);
    EXPECT_EQ(res, 0x2085);

    // with a zero stride the count is taken as it stands
    JPEGPARAM q = Param(s, w, h, 32, 80, 1, 1);
    q.cbSrc = (DWORD)s.size();
    q.lStride = 0;
    EXPECT_EQ(EncodeTwoPass(q), expected) << "the stride field is not read";
}

// The error word is per thread: two threads failing with different bits at
// the same time each get their own result.
TEST_F(JpegEntry, ErrorWordIsPerThread)
{
    Rgb big = NaturalImage(256, 256);
    std::vector<BYTE> bigSrc = MakeSource(big, 24, 0);
    JPEGPARAM full = Param(bigSrc, 256, 256, 24, 75, 2, 0);
    std::vector<BYTE> stream = EncodeTwoPass(full);
    ASSERT_FALSE(stream.empty());
    std::atomic<int> wrongA{0}, wrongB{0};
    std::thread a([&] {
        // the output ends in the last part of the scan: 0x2080, no bounds bit
        std::vector<BYTE> out(stream.size());
        JPEGPARAM p = full;
        for (int i = 0; i < 60; i++) {
            p.pDst = out.data();
            p.cbDst = (DWORD)(stream.size() - 100);
            if (enc(&p, 1) != 0x2080)
                wrongA++;
        }
    });
    std::thread b([&] {
        JPEGPARAM p = Good();
        p.cbSrc = 100;  // short source: 0x2085
        for (int i = 0; i < 3000; i++)
            if (enc(&p, 0) != 0x2085)
                wrongB++;
    });
    a.join();
    b.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

}  // namespace
