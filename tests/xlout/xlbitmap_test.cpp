// Raster images: the compression chosen, every image decoded back by the
// checker (run-length and delta row) or by djpeg (JPEG) and compared with
// the source bitmap, the flips and the shrinking of the blit workers, grey
// and black conversion, the blank-page test and the fallbacks of the JPEG
// encoder module.
#include "xlimgtest.h"
#include "jpegtestutil.h"
#include "natimage.h"

#include <algorithm>

using namespace imgtest;

namespace {

// The encoder's tests stand in for the rendering control's loader: the JPEG
// encoder module of the build, from the driver folder.
HMODULE LoadBuildJpegModule(void)
{
    return LoadLibraryW((LPCWSTR)u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDJPEGLB.DLL");
}

// The formats of the round trips: bitmap format, the palette the source's
// pixels are in, and the translation's kind.
enum SrcKind { kIndexed, kBitfields555, kBgr, kRgbIdentity, kOwn32 };
struct Format {
    const char *name;
    ULONG fmt;
    SrcKind kind;
};
const Format kFormats[] = {
    {"1 bpp", BMF_1BPP, kIndexed},       {"4 bpp", BMF_4BPP, kIndexed},
    {"8 bpp", BMF_8BPP, kIndexed},       {"16 bpp", BMF_16BPP, kBitfields555},
    {"24 bpp BGR", BMF_24BPP, kBgr},     {"24 bpp identity", BMF_24BPP, kRgbIdentity},
    {"32 bpp BGR", BMF_32BPP, kBgr},     {"32 bpp identity", BMF_32BPP, kRgbIdentity},
    {"32 bpp own bitmap", BMF_32BPP, kOwn32},
};

// A source bitmap with its colours and the translation to the device.
struct Source {
    std::unique_ptr<Bmp> bmp;
    std::unique_ptr<Palette> pal;
    Palette dev{PAL_RGB};
    std::unique_ptr<Xlate> xl;
    XLATEOBJ *pxlo = nullptr;

    Source(const Format &f, LONG cx, LONG cy, bool topDown, uint32_t seed, bool natural = false)
    {
        bmp.reset(new Bmp(cx, cy, f.fmt, topDown));
        bmp->Randomize(seed);
        if (natural) {
            std::vector<uint8_t> rgb = natimage::MakeRgb(cx, cy, seed);
            for (LONG y = 0; y < cy; ++y)
                for (LONG x = 0; x < cx; ++x) {
                    const uint8_t *p = &rgb[((size_t)y * cx + x) * 3];
                    ULONG v;
                    if (f.fmt == BMF_16BPP)
                        v = (ULONG)(p[0] >> 3) << 10 | (ULONG)(p[1] >> 3) << 5 | (p[2] >> 3);
                    else if (f.kind == kBgr)
                        v = (ULONG)p[0] << 16 | (ULONG)p[1] << 8 | p[2];
                    else
                        v = (ULONG)p[2] << 16 | (ULONG)p[1] << 8 | p[0];
                    bmp->Set(x, y, v);
                }
        }
        switch (f.kind) {
        case kIndexed: {
            std::vector<ULONG> colors;
            std::mt19937 rng(seed + 1);
            for (DWORD i = 0; i < (1u << BppOfFormat(f.fmt)); ++i)
                colors.push_back(rng() & 0xFFFFFF);
            pal.reset(new Palette(PAL_INDEXED, colors));
            break;
        }
        case kBitfields555: pal.reset(new Palette(PAL_BITFIELDS, {}, 0x7C00, 0x03E0, 0x001F)); break;
        case kBgr: pal.reset(new Palette(PAL_BGR)); break;
        case kRgbIdentity: pal.reset(new Palette(PAL_RGB)); break;
        case kOwn32: break;
        }
        if (pal) {
            PdEngSurfaceSetPalette(bmp->h, pal->h);
            xl.reset(new Xlate(PdXlateCreate(pal->h, dev.h)));
            pxlo = xl->p;
        }
    }
    // The expected colours: the engine's translation, or an own bitmap's
    // first three bytes.
    Bytes Want(POINTL org, SIZEL siz, bool grey = false, bool flip = false, bool mirror = false) const
    {
        return Expected(*bmp, org, siz, pxlo, grey, flip, mirror);
    }
};

class XlImageTest : public XlTest {
protected:
    void SetUp() override
    {
        XlTest::SetUp();
        PdSetDriverDir(PD_BIN_DIR);
        pe->pfnLoadJpegModule = LoadBuildJpegModule;
        pe->bDeltaRowAllowed = TRUE;
        pe->nCompressMethod = eDeltaRowCompression;
    }
    void TearDown() override
    {
        PdSetDriverDir(NULL);
        XlTest::TearDown();
    }
    void UseJpeg(LONG sampling = JPEG_SAMPLING_420, LONG quality = 90)
    {
        pe->nCompressMethod = eJPEGCompression;
        pe->nJpegSampling = sampling;
        pe->nJpegQuality = quality;
    }
    // Writes one image and reads it back, as the first of a page (the
    // checker reads each piece by itself); exactly one raster expected.
    xlcheck::Raster WriteAndRead(Source &s, POINTL org, SIZEL siz, RECTL dst, bool bitblt = false,
                                 bool own = false)
    {
        return WriteAndRead(*s.bmp, org, siz, dst, s.pxlo, bitblt, own);
    }
    xlcheck::Raster WriteAndRead(Bmp &b, POINTL org, SIZEL siz, RECTL dst, XLATEOBJ *pxlo, bool bitblt = false,
                                 bool own = false)
    {
        XL_ResetGSCacheForPage(&pe->gs, FALSE);
        EXPECT_TRUE(WriteImage(pe, nullptr, b.so, &siz, &org, &dst, pxlo, bitblt, own));
        xlcheck::Result r = TakeChecked();
        EXPECT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing.substr(0, 2000);
        EXPECT_EQ(r.rasters.size(), 1u);
        return r.rasters.empty() ? xlcheck::Raster() : r.rasters[0];
    }
};

// The blocks of the image operators of a stream: rows and compression.
std::vector<std::pair<int64_t, int64_t>> Blocks(const xlcheck::Result &r)
{
    std::vector<std::pair<int64_t, int64_t>> blocks;
    for (const auto &op : r.ops)
        if (op.name == "ReadImage")
            blocks.push_back({op.find(XLA_BlockHeight)->v.integer(0), op.find(XLA_CompressMode)->v.integer(0)});
    return blocks;
}

// The colours of a JPEG raster: its blocks decoded with djpeg, one after
// the other.
Bytes JpegColors(const xlcheck::Raster &ra, int *channels)
{
    Bytes out;
    for (const Bytes &blk : ra.jpeg) {
        jpegtest::Decoded d;
        if (!jpegtest::Decode(blk, &d))
            return {};
        *channels = d.channels;
        out.insert(out.end(), d.px.begin(), d.px.end());
    }
    return out;
}

}  // namespace

TEST_F(XlImageTest, CompressionChoice)
{
    const LONG J = eJPEGCompression, D = eDeltaRowCompression, R = eRLECompression;
    struct Row {
        const char *what;
        LONG method, sampling, w, h;
        DWORD bpp;
        BOOL bitblt;
        LONG withDelta, withoutDelta;
    };
    const Row rows[] = {
        {"24 bpp 1,279 wide", J, 0, 1279, 16, 24, FALSE, D, R},
        {"24 bpp 1,280 x 16", J, 0, 1280, 16, 24, FALSE, J, J},
        {"sampling 2: 1,280 x 8 is a block high", J, 2, 1280, 8, 24, FALSE, J, J},
        {"sampling 0: 1,280 x 8 is lower than the block", J, 0, 1280, 8, 24, FALSE, D, R},
        {"sampling 1: 16 x 8 blocks", J, 1, 1280, 8, 32, FALSE, J, J},
        {"sampling 1: 7 rows", J, 1, 1280, 7, 16, FALSE, D, R},
        {"another sampling code", J, 3, 2000, 100, 24, FALSE, D, R},
        {"a blit never goes out as JPEG", J, 0, 2000, 100, 24, TRUE, D, R},
        {"8 bpp 1,500 x 10: run-length whatever the device", J, 0, 1500, 10, 8, FALSE, R, R},
        {"8 bpp 2,000 x 100 with JPEG: delta row where the device reads it", J, 0, 2000, 100, 8, FALSE, D, R},
        {"8 bpp with delta row", D, 0, 2000, 100, 8, FALSE, D, R},
        {"8 bpp without compression", eNoCompression, 0, 10, 10, 8, FALSE, D, R},
        {"8 bpp run-length (-1)", -1, 0, 10, 10, 8, FALSE, R, R},
        {"8 bpp run-length, blitted", R, 0, 10, 10, 8, TRUE, D, R},
        {"1 bpp run-length", R, 0, 10, 10, 1, FALSE, R, R},
        {"24 bpp run-length becomes delta row", R, 0, 10, 10, 24, FALSE, D, R},
        {"24 bpp without compression", eNoCompression, 0, 10, 10, 24, FALSE, D, R},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        pe->nCompressMethod = r.method;
        pe->nJpegSampling = r.sampling;
        pe->bDeltaRowAllowed = TRUE;
        EXPECT_EQ(XL_ChooseImageMethod(pe, r.w, r.h, r.bpp, r.bitblt), r.withDelta);
        pe->bDeltaRowAllowed = FALSE;
        EXPECT_EQ(XL_ChooseImageMethod(pe, r.w, r.h, r.bpp, r.bitblt), r.withoutDelta);
    }
}

// Every format, the odd widths, both row orders, run-length and delta row:
// the checker's pixels are the source's colours, at the destination.
TEST_F(XlImageTest, ImagesDecodeToTheirSourcePixels)
{
    for (const Format &f : kFormats)
        for (LONG w : {1, 7, 13, 1279, 1280, 4961})
            for (bool topDown : {true, false})
                for (LONG method : {(LONG)eRLECompression, (LONG)eDeltaRowCompression}) {
                    SCOPED_TRACE(std::string(f.name) + " width " + std::to_string(w) +
                                 (topDown ? " top-down" : " bottom-up") + " method " + std::to_string(method));
                    pe->nCompressMethod = method;
                    LONG h = w > 1000 ? 3 : 9;
                    Source s(f, w, h, topDown, (uint32_t)(w * 31 + f.fmt));
                    bool own = f.kind == kOwn32;
                    RECTL dst = {100, 200, 100 + 2 * w, 200 + 2 * h};
                    xlcheck::Raster ra = WriteAndRead(s, {0, 0}, {w, h}, dst, false, own);
                    EXPECT_EQ(ra.width, w);
                    EXPECT_EQ(ra.height, h);
                    EXPECT_EQ(ra.destWidth, 2 * w);
                    EXPECT_EQ(ra.destHeight, 2 * h);
                    EXPECT_EQ(ra.x, 100);
                    EXPECT_EQ(ra.y, 200);
                    EXPECT_EQ(ra.indexed, BppOfFormat(f.fmt) <= 8);
                    EXPECT_EQ(ra.components, 3);
                    unsigned want = BppOfFormat(f.fmt) <= 8 && method == eRLECompression
                                        ? (1u << eRLECompression) | (1u << eNoCompression)
                                        : 1u << eDeltaRowCompression;
                    EXPECT_EQ(ra.compressions & ~want, 0u);
                    EXPECT_TRUE(Colors(ra) == s.Want({0, 0}, {w, h})) << "pixels differ";
                }
}

// Areas inside the source: a column start inside a byte (1 and 4 bits),
// a negative origin that cuts the image, an area reaching past the surface.
TEST_F(XlImageTest, SourceAreasAreCutToTheSurface)
{
    struct Row {
        const char *what;
        ULONG fmt;
        POINTL org;
        SIZEL siz;
        POINTL wantOrg;
        SIZEL wantSiz;
    };
    const Row rows[] = {
        {"1 bpp from column 3", BMF_1BPP, {3, 1}, {21, 5}, {3, 1}, {21, 5}},
        {"1 bpp from column 69 to the edge", BMF_1BPP, {69, 0}, {40, 5}, {69, 0}, {31, 5}},
        {"4 bpp from column 5", BMF_4BPP, {5, 2}, {11, 4}, {5, 2}, {11, 4}},
        {"origin (-10, 0), width 100: 90 columns from column 0", BMF_8BPP, {-10, 0}, {100, 3}, {0, 0}, {90, 3}},
        {"negative row origin", BMF_24BPP, {4, -2}, {8, 6}, {4, 0}, {8, 4}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        for (LONG method : {(LONG)eRLECompression, (LONG)eDeltaRowCompression}) {
            pe->nCompressMethod = method;
            Source s(r.fmt == BMF_24BPP ? kFormats[4] : kFormats[r.fmt - 1], 100, 10, false, 77);
            xlcheck::Raster ra = WriteAndRead(s, r.org, r.siz, {0, 0, 500, 500});
            EXPECT_EQ(ra.width, r.wantSiz.cx);
            EXPECT_EQ(ra.height, r.wantSiz.cy);
            EXPECT_TRUE(Colors(ra) == s.Want(r.wantOrg, r.wantSiz)) << "pixels differ";
        }
    }
    // Nothing left to draw: nothing written; an unknown format is refused.
    Source s(kFormats[2], 10, 10, true, 1);
    SIZEL siz = {10, 10};
    POINTL far = {20, 0};
    RECTL dst = {0, 0, 10, 10};
    EXPECT_TRUE(WriteImage(pe, nullptr, s.bmp->so, &siz, &far, &dst, s.pxlo, FALSE, FALSE));
    EXPECT_EQ(TakeHex(), "");
    SURFOBJ rle = *s.bmp->so;
    rle.iBitmapFormat = BMF_8RLE;
    POINTL org = {0, 0};
    EXPECT_FALSE(WriteImage(pe, nullptr, &rle, &siz, &org, &dst, s.pxlo, FALSE, FALSE));
    EXPECT_EQ(TakeHex(), "");
}

// Palettes: a 4-bit image sends 16 entries, in RGB or as 16 grey bytes
// (with pure black, every grey but white becomes black); an indexed image
// without a table goes out as grey levels.
TEST_F(XlImageTest, PalettesOfIndexedImages)
{
    Source s(kFormats[1], 9, 4, true, 8);
    xlcheck::Raster ra = WriteAndRead(s, {0, 0}, {9, 4}, {0, 0, 9, 4});
    EXPECT_EQ(ra.palette.size(), 48u);
    pe->bGreyOutput = TRUE;
    ra = WriteAndRead(s, {0, 0}, {9, 4}, {0, 0, 9, 4});
    ASSERT_EQ(ra.palette.size(), 16u);
    EXPECT_EQ(ra.components, 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ra.palette[i], Grey(s.pxlo->pulXlate[i]));
    EXPECT_TRUE(Colors(ra) == s.Want({0, 0}, {9, 4}, true));
    pe->bPrintBlack = TRUE;
    pe->nPrintBlack = 1;
    s.pxlo->pulXlate[3] = 0xFFFFFF;
    ra = WriteAndRead(s, {0, 0}, {9, 4}, {0, 0, 9, 4});
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ra.palette[i], i == 3 ? 255 : 0);
    // No table: grey levels.
    pe->bGreyOutput = FALSE;
    SIZEL siz = {9, 4};
    POINTL org = {0, 0};
    RECTL dst = {0, 0, 9, 4};
    EXPECT_TRUE(WriteImage(pe, nullptr, s.bmp->so, &siz, &org, &dst, nullptr, FALSE, FALSE));
    xlcheck::Result r = TakeChecked();
    ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
    ASSERT_EQ(r.rasters.size(), 1u);
    EXPECT_FALSE(r.rasters[0].indexed);
    EXPECT_EQ(r.rasters[0].components, 1);
}

// JPEG: a bottom-up colour image at least 1,280 wide goes out as one JPEG
// block (read from the surface itself when it is the whole surface, from a
// copy otherwise); the same image top-down goes out in rows.
TEST_F(XlImageTest, JpegBlocksDecodeCloseToTheSource)
{
    for (const Format &f : kFormats) {
        if (BppOfFormat(f.fmt) < 16)
            continue;
        for (LONG sampling : {JPEG_SAMPLING_420, JPEG_SAMPLING_422, JPEG_SAMPLING_444})
            for (bool whole : {true, false}) {
                SCOPED_TRACE(std::string(f.name) + " sampling " + std::to_string(sampling) +
                             (whole ? " whole" : " part"));
                UseJpeg(sampling);
                LONG w = 1283, h = 37;
                Source s(f, whole ? w : w + 9, whole ? h : h + 5, false, 11, true);
                POINTL org = whole ? POINTL{0, 0} : POINTL{4, 3};
                xlcheck::Raster ra = WriteAndRead(s, org, {w, h}, {50, 60, 50 + w, 60 + h}, false, f.kind == kOwn32);
                EXPECT_EQ(ra.compressions, 1u << eJPEGCompression);
                EXPECT_EQ(ra.blocks, 1u);
                EXPECT_EQ(ra.x, 50);
                EXPECT_EQ(ra.y, 60);
                int channels = 0;
                Bytes got = JpegColors(ra, &channels);
                EXPECT_EQ(channels, 3);
                Bytes want = s.Want(org, {w, h});
                ASSERT_EQ(got.size(), want.size());
                // Colours in the wrong order or rows upside down fall far below.
                double floor = sampling == JPEG_SAMPLING_420 ? 28.0 : 32.0;
                EXPECT_GE(jpegtest::Psnr(got, want), f.fmt == BMF_16BPP ? floor - 2 : floor);
            }
    }
    // Top-down: rows.
    UseJpeg();
    Source s(kFormats[4], 1300, 20, true, 3, true);
    xlcheck::Raster ra = WriteAndRead(s, {0, 0}, {1300, 20}, {0, 0, 1300, 20});
    EXPECT_EQ(ra.compressions, 1u << eDeltaRowCompression);
    EXPECT_TRUE(Colors(ra) == s.Want({0, 0}, {1300, 20}));
}

// Whatever keeps the JPEG encoder from encoding, the image goes out in
// rows and nothing of the attempt is in the stream; the module is never
// kept.
TEST_F(XlImageTest, JpegFallsBackToRows)
{
    Source s(kFormats[4], 1280, 16, false, 4, true);
    struct Row {
        const char *what;
        std::function<void()> arrange, undo;
        bool noDelta;
    };
    const Row rows[] = {
        {"no module", [] { PdSetModuleAbsent(u"PDJPEGLB.DLL", TRUE); },
         [] { PdSetModuleAbsent(u"PDJPEGLB.DLL", FALSE); }, false},
        {"no export", [] { PdSetExportAbsent(u"PDJPEGLB.DLL", "Jpeg_EncodeStart", TRUE); },
         [] { PdSetExportAbsent(u"PDJPEGLB.DLL", "Jpeg_EncodeStart", FALSE); }, false},
        {"encoder error (quality 0)", [this] { pe->nJpegQuality = 0; }, [] {}, false},
        {"no loader", [this] { pe->pfnLoadJpegModule = nullptr; }, [] {}, true},
        {"no memory for the output", [] { TestAllocFailAt(1, 2); }, [] { TestAllocFailAt(0); }, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        UseJpeg();
        pe->pfnLoadJpegModule = LoadBuildJpegModule;
        pe->bDeltaRowAllowed = !r.noDelta;
        r.arrange();
        SIZEL siz = {1280, 16};
        POINTL org = {0, 0};
        RECTL dst = {0, 0, 1280, 16};
        EXPECT_TRUE(WriteImage(pe, nullptr, s.bmp->so, &siz, &org, &dst, s.pxlo, FALSE, FALSE));
        r.undo();
        EXPECT_EQ(pe->hJpegModule, nullptr);
        xlcheck::Result res = TakeChecked();
        ASSERT_TRUE(res.errors.empty()) << Joined(res.errors);
        std::vector<std::string> names = OpNames(res);
        EXPECT_EQ(names[0], "SetColorSpace");
        EXPECT_EQ(std::count(names.begin(), names.end(), "SetCursor"), 1);
        ASSERT_EQ(res.rasters.size(), 1u);
        EXPECT_EQ(res.rasters[0].compressions & (1u << eJPEGCompression), 0u);
        EXPECT_TRUE(Colors(res.rasters[0]) == s.Want({0, 0}, {1280, 16}));
        XL_ResetGSCacheForPage(&pe->gs, FALSE);
    }
}

// The encoder runs once into a buffer of a quarter of the pixels' size (at
// least 64 KB); a stream that does not fit it (noise at quality 100, 4:4:4,
// from 16-bit pixels), or a buffer that cannot be had, is measured first
// and encoded into a buffer of its own size.  The bytes are the same either
// way.
TEST_F(XlImageTest, JpegStreamsOfEverySize)
{
    struct Case {
        const char *what;
        const Format &f;
        bool natural;
        LONG sampling, quality;
    } const cases[] = {
        {"photo", kFormats[4], true, JPEG_SAMPLING_420, 90},
        {"noise", kFormats[3], false, JPEG_SAMPLING_444, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Source s(c.f, 1280, 16, false, 5, c.natural);
        SIZEL siz = {1280, 16};
        POINTL org = {0, 0};
        RECTL dst = {0, 0, 1280, 16};
        long before = TestAllocOutstanding();
        Bytes first;
        for (bool noBuffer : {false, true}) {
            SCOPED_TRACE(noBuffer ? "no first buffer" : "");
            UseJpeg(c.sampling, c.quality);
            if (noBuffer)
                TestAllocFailAt(1);
            xlcheck::Raster ra = WriteAndRead(s, org, siz, dst);
            TestAllocFailAt(0);
            EXPECT_EQ(ra.compressions, 1u << eJPEGCompression);
            ASSERT_EQ(ra.jpeg.size(), 1u);
            if (!noBuffer) {
                first = ra.jpeg[0];
                // The noise's stream is longer than its pixels (2 bytes each).
                if (!c.natural) {
                    EXPECT_GT(first.size(), 1280u * 16 * 2);
                }
                int channels = 0;
                Bytes got = JpegColors(ra, &channels);
                Bytes want = s.Want(org, siz);
                ASSERT_EQ(got.size(), want.size());
                EXPECT_GE(jpegtest::Psnr(got, want), 30.0);
            } else {
                EXPECT_TRUE(ra.jpeg[0] == first);
            }
        }
        EXPECT_EQ(TestAllocOutstanding(), before);
    }
}

// A photo filling an A4 page at 600 dpi (4,960 x 7,016: 104 MB of pixels),
// printed by a process that cannot have a block of that size (a spooler
// with little memory left): its stream, a small part of the pixels, is
// encoded in one pass into a buffer the process can give.  Measured first,
// when that buffer cannot be had either, it comes out the same.
TEST_F(XlImageTest, AFullPagePhotoIsEncodedOnceWithLittleMemoryLeft)
{
    const LONG w = 4960, h = 7016, tw = w / 8, th = h / 8;
    Bmp page(w, h, BMF_24BPP, false);
    ASSERT_NE(page.so, nullptr);
    // A photograph's tile, eight times across and down: blue, green, red.
    std::vector<uint8_t> tile = natimage::MakeRgb(tw, th, 9);
    for (LONG y = 0; y < h; ++y) {
        BYTE *row = page.Row(y);
        const uint8_t *in = &tile[(size_t)(y % th) * tw * 3];
        for (LONG x = 0; x < w; ++x) {
            const uint8_t *p = in + (size_t)(x % tw) * 3;
            row[3 * x] = p[2];
            row[3 * x + 1] = p[1];
            row[3 * x + 2] = p[0];
        }
    }
    Palette bgr(PAL_BGR), dev(PAL_RGB);
    PdEngSurfaceSetPalette(page.h, bgr.h);
    Xlate xl(PdXlateCreate(bgr.h, dev.h));
    const size_t pixels = (size_t)w * 3 * h;
    SIZEL siz = {w, h};
    POINTL org = {0, 0};
    RECTL dst = {0, 0, w, h};
    Bytes first;
    for (bool measured : {false, true}) {
        SCOPED_TRACE(measured ? "measured first" : "one pass");
        UseJpeg(JPEG_SAMPLING_420, 95);
        TestAllocLimit(pixels / 3);
        TestAllocTakeLog();
        if (measured)
            TestAllocFailAt(1);
        xlcheck::Raster ra = WriteAndRead(page, org, siz, dst, xl.p);
        TestAllocFailAt(0);
        TestAllocLimit(0);
        TestAllocLog log = TestAllocTakeLog();
        EXPECT_EQ(ra.compressions, 1u << eJPEGCompression);
        ASSERT_EQ(ra.jpeg.size(), 1u);
        EXPECT_EQ(ra.width, w);
        EXPECT_EQ(ra.height, h);
        EXPECT_EQ(log.refused, 0u);
        if (!measured) {
            // The surface is read in place: the stream's buffer is the one
            // block asked for, and it holds the whole stream.
            first = ra.jpeg[0];
            EXPECT_EQ(log.calls, 1u);
            EXPECT_LE(log.largest, (SIZE_T)16 << 20);
            EXPECT_LE(first.size(), log.largest);
        } else {
            EXPECT_EQ(log.calls, 2u);
            EXPECT_EQ(log.largest, first.size() > (16u << 20) ? first.size() : (SIZE_T)16 << 20);
            EXPECT_TRUE(ra.jpeg[0] == first);
        }
    }
}

// Run-length rows that would grow go out uncompressed, in blocks of their
// own; blocks hold at most (65,532 / padded row) / 2 rows; rows too wide
// for a delta-row count go out run-length, a block a row.
TEST_F(XlImageTest, BlocksAndRowForms)
{
    pe->nCompressMethod = eRLECompression;
    Source s(kFormats[2], 64, 6, true, 2);
    for (LONG y = 0; y < 6; ++y)
        for (LONG x = 0; x < 64; ++x)
            s.bmp->Set(x, y, y % 3 == 2 ? (ULONG)(x * 7 % 251) : 5);
    s.pxlo->pulXlate[5] = 0x123456;
    SIZEL siz = {64, 6};
    POINTL org = {0, 0};
    RECTL dst = {0, 0, 64, 6};
    ASSERT_TRUE(WriteImage(pe, nullptr, s.bmp->so, &siz, &org, &dst, s.pxlo, FALSE, FALSE));
    xlcheck::Result r = TakeChecked();
    ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
    EXPECT_EQ(Blocks(r), (std::vector<std::pair<int64_t, int64_t>>{{2, 1}, {1, 0}, {2, 1}, {1, 0}}));
    EXPECT_TRUE(Colors(r.rasters[0]) == s.Want(org, siz));

    // 4,961 x 24 bits: 14,884 bytes a row, two rows a block.
    pe->nCompressMethod = eDeltaRowCompression;
    Source wide(kFormats[4], 4961, 5, false, 6);
    siz = {4961, 5};
    dst = {0, 0, 4961, 5};
    XL_ResetGSCacheForPage(&pe->gs, FALSE);
    ASSERT_TRUE(WriteImage(pe, nullptr, wide.bmp->so, &siz, &org, &dst, wide.pxlo, FALSE, FALSE));
    r = TakeChecked();
    ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
    EXPECT_EQ(Blocks(r), (std::vector<std::pair<int64_t, int64_t>>{{2, 3}, {2, 3}, {1, 3}}));

    // 20,000 x 24 bits: no room for two rows in a block, and a delta-row
    // row of up to 67,501 bytes would not fit its count.
    Source huge(kFormats[4], 20000, 3, false, 7);
    siz = {20000, 3};
    dst = {0, 0, 20000, 3};
    XL_ResetGSCacheForPage(&pe->gs, FALSE);
    ASSERT_TRUE(WriteImage(pe, nullptr, huge.bmp->so, &siz, &org, &dst, huge.pxlo, FALSE, FALSE));
    r = TakeChecked();
    ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
    ASSERT_EQ(r.rasters.size(), 1u);
    EXPECT_EQ(r.rasters[0].blocks, 3u);
    EXPECT_EQ(r.rasters[0].compressions & (1u << eDeltaRowCompression), 0u);
    EXPECT_TRUE(Colors(r.rasters[0]) == huge.Want(org, siz));
}

// The blank-page test: an all-white image is still sent but leaves the
// page's image bit unset; one dark pixel sets it (rows and JPEG alike).
TEST_F(XlImageTest, BlankPageTestOfImages)
{
    pe->bStopBlankPaper = TRUE;
    for (bool jpeg : {false, true}) {
        SCOPED_TRACE(jpeg ? "JPEG" : "rows");
        if (jpeg)
            UseJpeg();
        Source s(kFormats[4], 1280, 16, false, 1);
        for (LONG y = 0; y < 16; ++y)
            for (LONG x = 0; x < 1280; ++x)
                s.bmp->Set(x, y, (x + y) % 2 ? 0xFFFFFF : 0xFEFFFE);
        pe->dwContentFlags = 0;
        xlcheck::Raster ra = WriteAndRead(s, {0, 0}, {1280, 16}, {0, 0, 1280, 16});
        EXPECT_EQ(ra.rowCount, 16u);
        EXPECT_EQ(pe->dwContentFlags & XLPC_IMAGE, 0u);
        s.bmp->Set(700, 9, 0x808080);
        ra = WriteAndRead(s, {0, 0}, {1280, 16}, {0, 0, 1280, 16});
        EXPECT_EQ(pe->dwContentFlags & XLPC_IMAGE, (DWORD)XLPC_IMAGE);
    }
    // Palette images: white entries used only.
    pe->nCompressMethod = eDeltaRowCompression;
    Source s(kFormats[2], 30, 3, true, 1);
    for (LONG y = 0; y < 3; ++y)
        for (LONG x = 0; x < 30; ++x)
            s.bmp->Set(x, y, 9);
    s.pxlo->pulXlate[9] = 0xFFFFFF;
    pe->dwContentFlags = 0;
    WriteAndRead(s, {0, 0}, {30, 3}, {0, 0, 30, 3});
    EXPECT_EQ(pe->dwContentFlags, 0u);
    s.bmp->Set(29, 2, 10);
    WriteAndRead(s, {0, 0}, {30, 3}, {0, 0, 30, 3});
    EXPECT_EQ(pe->dwContentFlags, (DWORD)XLPC_IMAGE);
}

// The stretch worker: a destination given bottom to top prints the area
// upside down, right to left mirrored; both at once turn it half round.
TEST_F(XlImageTest, FlippedDestinations)
{
    for (const Format &f : {kFormats[0], kFormats[1], kFormats[2], kFormats[4], kFormats[7]})
        for (bool topDown : {true, false})
            for (int flips = 1; flips < 4; ++flips) {
                bool flip = flips & 1, mirror = (flips & 2) != 0;
                SCOPED_TRACE(std::string(f.name) + (topDown ? " top-down" : " bottom-up") + (flip ? " flip" : "") +
                             (mirror ? " mirror" : ""));
                Source s(f, 40, 20, topDown, 9);
                SIZEL siz = {23, 11};
                POINTL org = {5, 4};
                RECTL dst = {300, 400, 346, 422};
                if (flip)
                    std::swap(dst.top, dst.bottom);
                if (mirror)
                    std::swap(dst.left, dst.right);
                XL_ResetGSCacheForPage(&pe->gs, FALSE);
                ASSERT_TRUE(StretchBltImage(pe, nullptr, s.bmp->so, &siz, &org, &dst, s.pxlo, nullptr, nullptr,
                                            nullptr, 0xCCCC, FALSE, FALSE));
                xlcheck::Result r = TakeChecked();
                ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
                ASSERT_EQ(r.rasters.size(), 1u);
                const xlcheck::Raster &ra = r.rasters[0];
                EXPECT_EQ(ra.x, 300);
                EXPECT_EQ(ra.y, 400);
                EXPECT_EQ(ra.destWidth, 46);
                EXPECT_EQ(ra.destHeight, 22);
                EXPECT_TRUE(Colors(ra) == s.Want(org, siz, false, flip, mirror)) << "pixels differ";
                // The engine's surface is as it was.
                EXPECT_EQ(s.bmp->so->lDelta > 0, topDown);
            }
    // A bottom-up source flipped is read from the top: as a top-down JPEG
    // candidate it goes out in rows; a top-down one flipped goes out as JPEG.
    UseJpeg();
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        XL_ResetGSCacheForPage(&pe->gs, FALSE);
        Source s(kFormats[4], 1280, 16, topDown, 5, true);
        SIZEL siz = {1280, 16};
        POINTL org = {0, 0};
        RECTL dst = {0, 16, 1280, 0};
        ASSERT_TRUE(StretchBltImage(pe, nullptr, s.bmp->so, &siz, &org, &dst, s.pxlo, nullptr, nullptr, nullptr,
                                    0xCCCC, FALSE, FALSE));
        xlcheck::Result r = TakeChecked();
        ASSERT_EQ(r.rasters.size(), 1u);
        EXPECT_EQ(r.rasters[0].compressions, topDown ? 1u << eJPEGCompression : 1u << eDeltaRowCompression);
        int ch;
        Bytes got = topDown ? JpegColors(r.rasters[0], &ch) : Colors(r.rasters[0]);
        EXPECT_GE(jpegtest::Psnr(got, s.Want(org, siz, false, true)), 28.0);
    }
}

// A clip cuts an image where it lies: whether the clip's bounds lie inside
// the destination, around it or across one of its corners, the image
// starts at the destination's corner and the clip is set before it.
TEST_F(XlImageTest, ClipsLeaveImagesAtTheirDestination)
{
    const RECTL dst = {300, 400, 340, 420};
    const RECTL clips[] = {
        {310, 405, 330, 415},     // inside
        {0, 0, 4960, 7016},       // the whole page
        {320, 380, 400, 410},     // across the top-right corner
        {250, 410, 320, 500},     // across the bottom-left corner
    };
    Source s(kFormats[4], 40, 20, true, 14);
    SIZEL siz = {40, 20};
    POINTL org = {0, 0};
    for (const RECTL &c : clips) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
        XL_ResetGSCacheForPage(&pe->gs, FALSE);
        CLIPOBJ *pco = PdClipCreate(7, DC_RECT, &c, 1);
        ASSERT_TRUE(StretchBltImage(pe, pco, s.bmp->so, &siz, &org, &dst, s.pxlo, nullptr, nullptr, nullptr, 0xCCCC,
                                    FALSE, FALSE));
        PdClipFree(pco);
        xlcheck::Result r = TakeChecked();
        ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
        std::vector<std::string> names = OpNames(r);
        auto clip = std::find(names.begin(), names.end(), "SetClipRectangle");
        auto image = std::find(names.begin(), names.end(), "BeginImage");
        EXPECT_TRUE(clip < image) << Joined(names);
        ASSERT_EQ(r.rasters.size(), 1u);
        EXPECT_EQ(r.rasters[0].x, 300);
        EXPECT_EQ(r.rasters[0].y, 400);
        EXPECT_TRUE(Colors(r.rasters[0]) == s.Want(org, siz));
    }
}

// Shrinking: a colour source larger than its destination is halftoned by
// the engine to the destination's size; an indexed source is left to the
// device.
TEST_F(XlImageTest, ShrinkingThroughTheEngine)
{
    Source s(kFormats[4], 60, 40, false, 12, true);
    SIZEL siz = {50, 30};
    POINTL org = {6, 5};
    RECTL dst = {10, 10, 35, 25};
    ASSERT_TRUE(StretchBltImage(pe, nullptr, s.bmp->so, &siz, &org, &dst, s.pxlo, nullptr, nullptr, nullptr,
                                0xCCCC, FALSE, FALSE));
    xlcheck::Result r = TakeChecked();
    ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
    ASSERT_EQ(r.rasters.size(), 1u);
    EXPECT_EQ(r.rasters[0].width, 25);
    EXPECT_EQ(r.rasters[0].height, 15);
    // The engine's own halftone of the area, translated.
    Bmp ref(25, 15, BMF_24BPP);
    RECTL rs = {6, 5, 56, 35}, rd = {0, 0, 25, 15};
    ASSERT_TRUE(EngStretchBlt(ref.so, s.bmp->so, nullptr, nullptr, nullptr, nullptr, nullptr, &rd, &rs, nullptr,
                              HALFTONE));
    EXPECT_TRUE(Colors(r.rasters[0]) == Expected(ref, {0, 0}, {25, 15}, s.pxlo, false));

    Source ix(kFormats[2], 60, 40, true, 13);
    ASSERT_TRUE(StretchBltImage(pe, nullptr, ix.bmp->so, &siz, &org, &dst, ix.pxlo, nullptr, nullptr, nullptr,
                                0xCCCC, FALSE, FALSE));
    r = TakeChecked();
    ASSERT_EQ(r.rasters.size(), 1u);
    EXPECT_EQ(r.rasters[0].width, 50);
    EXPECT_EQ(r.rasters[0].destWidth, 25);
    EXPECT_TRUE(Colors(r.rasters[0]) == ix.Want(org, siz));
}

// Monochrome output: colour sources go out as 8-bit grey images (never
// JPEG), black where pure black applies; an own bitmap follows the form and
// overlay rule.
TEST_F(XlImageTest, MonochromeConversion)
{
    pe->bGreyOutput = TRUE;
    UseJpeg();
    for (const Format &f : {kFormats[3], kFormats[4], kFormats[6]}) {
        SCOPED_TRACE(f.name);
        Source s(f, 1300, 17, false, 21, true);
        SIZEL siz = {1300, 17};
        POINTL org = {0, 0};
        RECTL dst = {0, 0, 1300, 17};
        for (int black = 0; black < 2; ++black) {
            pe->bPrintBlack = black;
            pe->nPrintBlack = 1;
            ASSERT_TRUE(BitBltImage(pe, nullptr, s.bmp->so, nullptr, nullptr, s.pxlo, &dst, &org, nullptr, nullptr,
                                    nullptr, 0xCCCC));
            xlcheck::Result r = TakeChecked();
            ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
            ASSERT_EQ(r.rasters.size(), 1u);
            const xlcheck::Raster &ra = r.rasters[0];
            EXPECT_EQ(ra.components, 1);
            EXPECT_EQ(ra.bitsPerPixel, 8);
            EXPECT_EQ(ra.compressions, 1u << eDeltaRowCompression);
            Bytes want = s.Want(org, siz, true);
            if (black)
                for (BYTE &g : want)
                    g = g == 255 ? 255 : 0;
            EXPECT_TRUE(Colors(ra) == want) << "pixels differ";
        }
    }
    // An own 32-bit bitmap: pure black unless a form or an overlay is made.
    pe->bPrintBlack = TRUE;
    pe->nPrintBlack = 0;
    Source own(kFormats[8], 20, 4, true, 3);
    SIZEL siz = {20, 4};
    POINTL org = {0, 0};
    RECTL dst = {0, 0, 20, 4};
    for (int form = 0; form < 2; ++form) {
        pe->bCreateForm = form;
        ASSERT_TRUE(StretchBltImage(pe, nullptr, own.bmp->so, &siz, &org, &dst, nullptr, nullptr, nullptr, nullptr,
                                    0xCCCC, TRUE, TRUE));
        xlcheck::Result r = TakeChecked();
        ASSERT_EQ(r.rasters.size(), 1u);
        Bytes want = own.Want(org, siz, true);
        if (!form)
            for (BYTE &g : want)
                g = g == 255 ? 255 : 0;
        EXPECT_TRUE(Colors(r.rasters[0]) == want) << "form " << form;
    }
}

TEST_F(XlImageTest, GreyConversionFailures)
{
    Bmp grey(10, 10, BMF_8BPP);
    Source ix(kFormats[2], 10, 10, true, 1);
    SIZEL siz = {10, 10};
    POINTL org = {0, 0};
    EXPECT_FALSE(ConvBitmapToGray(pe, ix.bmp->so, &siz, &org, nullptr, grey.so));   // no table
    POINTL far = {10, 0};
    EXPECT_FALSE(ConvBitmapToBlack(pe, ix.bmp->so, &siz, &far, ix.pxlo, grey.so));   // nothing readable
    EXPECT_TRUE(ConvBitmapToGray(pe, ix.bmp->so, &siz, &org, ix.pxlo, grey.so));
    EXPECT_EQ(grey.Get(3, 4), Grey(ix.pxlo->pulXlate[ix.bmp->Get(3, 4)]));
    // A failed conversion skips the image: the worker answers TRUE.
    pe->bGreyOutput = TRUE;
    Source c(kFormats[4], 10, 10, true, 1);
    RECTL dst = {0, 0, 10, 10};
    EXPECT_TRUE(BitBltImage(pe, nullptr, c.bmp->so, nullptr, nullptr, c.pxlo, &dst, &far, nullptr, nullptr, nullptr,
                            0xCCCC));
    xlcheck::Result r = TakeChecked();
    EXPECT_TRUE(r.rasters.empty());
}

// The blit worker with a raster operation that does not involve the
// source fills the destination with the brush under a null pen; pure black
// applies to the brush then.
TEST_F(XlImageTest, PatternOnlyBlitFillsTheRectangle)
{
    const DWORD patternOnly[] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
    pe->bGreyOutput = TRUE;
    pe->bPrintBlack = TRUE;
    pe->nPrintBlack = 1;
    BRUSHOBJ bo = {};
    bo.iSolidColor = RGB(250, 250, 250);
    Source s(kFormats[4], 10, 10, true, 1);
    RECTL dst = {1, 2, 30, 40};
    POINTL org = {0, 0};
    for (DWORD rop = 0; rop < 256; ++rop) {
        SCOPED_TRACE(rop);
        XL_ResetGSCacheForPage(&pe->gs, FALSE);
        bool only = std::find(std::begin(patternOnly), std::end(patternOnly), rop) != std::end(patternOnly);
        ASSERT_TRUE(BitBltImage(pe, nullptr, s.bmp->so, nullptr, nullptr, s.pxlo, &dst, &org, nullptr, &bo, nullptr,
                                rop | 0x1100));
        xlcheck::Result r = TakeChecked();
        ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
        const xlcheck::Op *setRop = nullptr;
        for (const auto &op : r.ops)
            if (op.name == "SetROP")
                setRop = &op;
        ASSERT_NE(setRop, nullptr);
        EXPECT_EQ(setRop->find(XLA_ROP3)->v.integer(0), (int64_t)rop);
        EXPECT_EQ(r.rasters.size(), only ? 0u : 1u);
        if (only) {
            ASSERT_EQ(r.paints.size(), 1u);
            EXPECT_EQ(r.paints[0].name, "Rectangle");
            EXPECT_EQ(r.paints[0].box, (std::vector<int64_t>{1, 2, 30, 40}));
            EXPECT_EQ(r.paints[0].pen.kind, xlcheck::Source::Null);
            EXPECT_EQ(r.paints[0].brush.color, Bytes{0});   // pure black
        }
    }
}

TEST(XlImageRows, RowConversionAndShifts)
{
    imgtest::Palette dev(PAL_RGB), bgr(PAL_BGR), rgb(PAL_RGB), bf(PAL_BITFIELDS, {}, 0x7C00, 0x03E0, 0x1F);
    imgtest::Xlate swap(PdXlateCreate(bgr.h, dev.h)), same(PdXlateCreate(rgb.h, dev.h)),
        w16(PdXlateCreate(bf.h, dev.h));
    EXPECT_EQ(GetRowConversion(swap.p, 24, FALSE), (DWORD)(XLCONV_SWAPRB | XLCONV_XLATE));
    EXPECT_EQ(GetRowConversion(swap.p, 32, FALSE), (DWORD)(XLCONV_SWAPRB | XLCONV_XLATE));
    // The same colours: the engine's translation changes nothing, not even
    // the top byte, which the identity test asks to be dropped.
    EXPECT_EQ(GetRowConversion(same.p, 24, FALSE), (DWORD)XLCONV_XLATE);
    EXPECT_EQ(GetRowConversion(swap.p, 32, TRUE), (DWORD)(XLCONV_FIRST3 | XLCONV_XLATE));
    EXPECT_EQ(GetRowConversion(w16.p, 16, FALSE), (DWORD)XLCONV_XLATE);
    EXPECT_EQ(GetRowConversion(swap.p, 8, FALSE), 0u);
    EXPECT_EQ(GetRowConversion(nullptr, 24, FALSE), 0u);
    EXPECT_EQ(GetRowConversion(nullptr, 32, TRUE), (DWORD)XLCONV_FIRST3);

    const BYTE px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    BYTE out[6];
    ConvertRowToRgb(px, out, nullptr, XLCONV_SWAPRB, 32, 2);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{3, 2, 1, 7, 6, 5}));
    ConvertRowToRgb(px, out, nullptr, XLCONV_FIRST3, 32, 2);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{1, 2, 3, 5, 6, 7}));
    ConvertRowToRgb(px, out, swap.p, XLCONV_XLATE, 24, 2);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{3, 2, 1, 6, 5, 4}));

    // 12 bits from bit 3 of the first byte; the byte after the row's last
    // bit is never read.
    const BYTE bits[2] = {0x1F, 0xF1};
    BYTE sh[2] = {0, 0};
    ShiftRowBits(bits, sh, 12, 3);
    EXPECT_EQ(Bytes(sh, sh + 2), (Bytes{0xFF, 0x88}));
    ShiftRowBits(bits, sh, 16, 0);
    EXPECT_EQ(Bytes(sh, sh + 2), (Bytes{0x1F, 0xF1}));

    // The JPEG source's white test takes every mix of FE and FF as white.
    XLENC enc = {};
    const BYTE white[16] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFE, 0xFE, 0xFE, 0, 0, 0, 0};
    JPEGPARAM jp = {};
    jp.pSrc = white;
    jp.nWidth = 4;
    jp.nHeight = 1;
    jp.lStride = 16;
    EXPECT_FALSE(HasNonWhiteJpegSource(&enc, &jp, 24));
    EXPECT_TRUE(HasNonWhiteJpegSource(&enc, &jp, 32));   // the fourth 4-byte pixel is FE 00 00
    jp.nWidth = 3;
    EXPECT_FALSE(HasNonWhiteJpegSource(&enc, &jp, 32));   // FE FF FF, FE FF FF, FE FE FE
    const WORD w15[2] = {0x7FFF, 0x7FFE};
    jp.pSrc = (const BYTE *)w15;
    jp.nWidth = 1;
    EXPECT_FALSE(HasNonWhiteJpegSource(&enc, &jp, 16));
    jp.nWidth = 2;
    EXPECT_TRUE(HasNonWhiteJpegSource(&enc, &jp, 16));
}

// Allocation failures: nothing of the image is written but its colour space.
TEST_F(XlImageTest, NoMemoryForRows)
{
    Source s(kFormats[4], 30, 4, true, 1);
    SIZEL siz = {30, 4};
    POINTL org = {0, 0};
    RECTL dst = {0, 0, 30, 4};
    long before = TestAllocOutstanding();
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        XL_ResetGSCacheForPage(&pe->gs, FALSE);
        TestAllocFailAt(n);
        EXPECT_FALSE(WriteImage(pe, nullptr, s.bmp->so, &siz, &org, &dst, s.pxlo, FALSE, FALSE));
        TestAllocFailAt(0);
        EXPECT_EQ(OpNames(TakeChecked()), (std::vector<std::string>{"SetColorSpace"}));
    }
    EXPECT_EQ(TestAllocOutstanding(), before);
}
