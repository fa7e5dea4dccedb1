// A small job written through the rendering control and the encoder and read
// by the checker; the clip across pages; write failures carried up.
#include "xlrtest.h"
#include "xlimgtest.h"
#include "jpegtestutil.h"
#include "pdplat/testapi_ddi.h"

#include <cstring>

namespace {

const char kUEL[] = "\x1B%-12345X";

void Raw(XLPDEV *pdev, const char *s) { WriteOutputData(pdev, s, (DWORD)strlen(s)); }

// Session framing as the rendering control writes it, for a device of
// protocol class 2.1 (or 2.0).
void OpenJob(XLPDEV *pdev, bool class20 = false)
{
    XLENC *pe = PdevEnc(pdev);
    Raw(pdev, kUEL);
    Raw(pdev, "@PJL JOB NAME=\"test\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n");
    Raw(pdev, class20 ? ") PCL XL;2;0;test job\n" : ") PCL XL;2;1;test job\n");
    XL_BeginSession(pe);
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUByte(&q, eDefaultDataSource);
    XlSeqAttr(&q, XLA_SourceType);
    XlSeqUByte(&q, eBinaryLowByteFirst);
    XlSeqAttr(&q, XLA_DataOrg);
    XlSeqOp(&q, XLOP_OpenDataSource);
    XlSeqFlush(&q);
}

void CloseJob(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    XL_WriteOperator(pe, XLOP_CloseDataSource);
    XL_WriteOperator(pe, XLOP_EndSession);
    Raw(pdev, kUEL);
    Raw(pdev, "@PJL EOJ\r\n");
    Raw(pdev, kUEL);
}

}  // namespace

TEST_F(XlPdevTest, TwoPageJobReadsWithoutAnError)
{
    const BYTE red[3] = {255, 0, 0}, black[3] = {0, 0, 0};
    OpenJob(pdev);
    for (int page = 0; page < 2; ++page) {
        XL_BeginCurrentPage(pdev);
        XL_SetColorSpace(pe, eRGB, nullptr, 0);
        XL_SetROP(pe, 0xCC);
        XL_SetPenWidth(pe, 4);
        XL_SetPenSource(pe, black, FALSE);
        XL_SetBrushSource(pe, red, 0, FALSE);

        // A clipped rectangle and a clipped, filled path.
        CLIPOBJ *rc = PdClipCreate(11 + page, DC_RECT, nullptr, 0);
        rc->rclBounds = RECTL{100, 100, 4000, 6000};
        ApplyClipObj(pe, rc);
        XLBOX16 box = {200, 200, 1200, 900};
        XL_WriteOperator(pe, XLOP_NewPath);
        XL_RectanglePath(pe, &box);
        XL_PaintPath(pe);
        XL_Rectangle(pe, &box);

        RECTL region[2] = {{50, 50, 3000, 2000}, {50, 2000, 1500, 5000}};
        CLIPOBJ *cc = PdClipCreate(21, DC_COMPLEX, region, 2);
        ApplyClipObj(pe, cc);
        PATHOBJ *ppo = PdPathCreate();
        POINTFIX star[4] = {{1000 * 16, 300 * 16}, {1300 * 16, 1200 * 16}, {500 * 16, 700 * 16}, {1500 * 16, 700 * 16}};
        PdPathMoveTo(ppo, 700 * 16, 1200 * 16);
        PdPathPolyLineTo(ppo, star, 4);
        PdPathEndFigure(ppo, TRUE);
        POINTFIX curve[3] = {{2000 * 16, 2000 * 16}, {2400 * 16, 1600 * 16}, {2800 * 16, 2100 * 16}};
        PdPathMoveTo(ppo, 1800 * 16, 2100 * 16);
        PdPathPolyBezierTo(ppo, curve, 3);
        PdPathEndFigure(ppo, FALSE);
        XL_WriteOperator(pe, XLOP_NewPath);
        WritePathObj(pe, ppo, FALSE);
        XL_PaintPath(pe);
        ApplyClipObj(pe, nullptr);
        PdPathFree(ppo);
        PdClipFree(cc);
        PdClipFree(rc);

        XL_EndPage(pe, 1);
        XL_GraphicsStateReset(pdev);
    }
    CloseJob(pdev);
    Bytes job = Take();
    xlcheck::Result r = xlcheck::CheckJob(job.data(), job.size());
    EXPECT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
    EXPECT_EQ(r.pages, 2);
    EXPECT_EQ(r.protocolClass, 2);
    EXPECT_EQ(r.protocolRevision, 1);
    EXPECT_EQ(r.pjl.size(), 2u);
    EXPECT_NE(r.listing.find("BeginSession UnitsPerMeasure=(600,600) Measure=0 ErrorReport=2"), std::string::npos)
        << r.listing;
}

// Hatch and pattern brushes and images on two pages of a job: each page
// defines the patterns it uses (they live until the end of their page), the
// images decode to their sources, and a device of protocol class 2.0 gets
// no delta-row rows.
TEST_F(XlPdevTest, BrushesAndImagesInAJob)
{
    using namespace imgtest;
    PdSetDriverDir(PD_BIN_DIR);
    // The build's encoder module from the driver folder (the test program
    // is not the rendering core, beside which the PDEV's own loader looks).
    pe->pfnLoadJpegModule = [] {
        return LoadLibraryW((LPCWSTR)u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDJPEGLB.DLL");
    };
    pe->nCompressMethod = eJPEGCompression;
    pe->nJpegSampling = JPEG_SAMPLING_444;
    pe->nJpegQuality = 85;
    Device dev(pe);
    Palette bgr(PAL_BGR), ix(PAL_INDEXED, {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
    Xlate toDev(PdXlateCreate(bgr.h, dev.pal.h)), ixDev(PdXlateCreate(ix.h, dev.pal.h));
    Bmp photo(1280, 16, BMF_24BPP, false), pat(6, 6, BMF_4BPP), small(33, 7, BMF_24BPP, true);
    photo.Randomize(1);
    for (LONG y = 0; y < 16; ++y)
        for (LONG x = 0; x < 1280; ++x)
            photo.Set(x, y, (ULONG)(x / 5 % 256) << 16 | (ULONG)(y * 16) << 8 | (ULONG)(255 - x / 5 % 256));
    pat.Randomize(2);
    for (LONG y = 0; y < 6; ++y)
        for (LONG x = 0; x < 6; ++x)
            pat.Set(x, y, pat.Get(x, y) & 3);
    small.Randomize(3);
    PdEngSurfaceSetPalette(photo.h, bgr.h);
    PdEngSurfaceSetPalette(pat.h, ix.h);
    PdEngSurfaceSetPalette(small.h, bgr.h);
    Brush hatch(PdBrushCreateHatch(dev.target->so, HS_DIAGCROSS, RGB(0, 0, 128), RGB(255, 255, 255)));
    Brush bitmap(PdBrushCreatePattern(dev.target->so, pat.so, ixDev.p));

    for (bool class20 : {false, true}) {
        SCOPED_TRACE(class20 ? "class 2.0" : "class 2.1");
        pe->bDeltaRowAllowed = !class20;
        OpenJob(pdev, class20);
        for (int page = 0; page < 2; ++page) {
            XL_BeginCurrentPage(pdev);
            XLBOX16 box = {100, 100, 900, 700};
            ApplyBrush(pe, hatch.p, 1);
            XL_Rectangle(pe, &box);
            ApplyBrush(pe, bitmap.p, 1);
            XL_Rectangle(pe, &box);
            ApplyBrush(pe, hatch.p, 1);
            XL_Rectangle(pe, &box);
            SIZEL siz = {1280, 16};
            POINTL org = {0, 0};
            RECTL dst = {0, 1000, 2560, 1032};
            StretchBltImage(pe, nullptr, photo.so, &siz, &org, &dst, toDev.p, nullptr, nullptr, nullptr, 0xCCCC,
                            FALSE, FALSE);
            siz = {33, 7};
            dst = {10, 2000, 43, 2007};
            BitBltImage(pe, nullptr, small.so, nullptr, nullptr, toDev.p, &dst, &org, nullptr, nullptr, nullptr,
                        0xCCCC);
            XL_EndPage(pe, 1);
            XL_GraphicsStateReset(pdev);
        }
        CloseJob(pdev);
        Bytes job = Take();
        xlcheck::Result r = xlcheck::CheckJob(job.data(), job.size());
        ASSERT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
        EXPECT_EQ(r.pages, 2);
        ASSERT_EQ(r.paints.size(), 6u);
        // Per page: the hatch, the bitmap, the hatch again (defined again:
        // the bitmap had its own pattern), the two images.
        ASSERT_EQ(r.rasters.size(), 10u);
        for (int page = 0; page < 2; ++page) {
            SCOPED_TRACE(page);
            for (int k : {0, 2}) {
                ASSERT_EQ(r.paints[3 * page + k].brush.raster, 5 * page + k);
                EXPECT_EQ(r.rasters[5 * page + k].rows[3], Bytes{0xC3});
            }
            ASSERT_EQ(r.paints[3 * page + 1].brush.raster, 5 * page + 1);
            EXPECT_TRUE(Colors(r.rasters[5 * page + 1]) == Expected(pat, {0, 0}, {6, 6}, ixDev.p, false));
            const xlcheck::Raster &img = r.rasters[5 * page + 3];
            EXPECT_EQ(img.compressions, 1u << eJPEGCompression);
            jpegtest::Decoded d;
            ASSERT_TRUE(jpegtest::Decode(img.jpeg.at(0), &d));
            EXPECT_GE(jpegtest::Psnr(d.px, Expected(photo, {0, 0}, {1280, 16}, toDev.p, false)), 32.0);
            const xlcheck::Raster &blt = r.rasters[5 * page + 4];
            if (class20)
                EXPECT_EQ(blt.compressions & ~((1u << eRLECompression) | (1u << eNoCompression)), 0u);
            else
                EXPECT_EQ(blt.compressions, 1u << eDeltaRowCompression);
            EXPECT_TRUE(Colors(blt) == Expected(small, {0, 0}, {33, 7}, toDev.p, false));
        }
    }
    PdSetDriverDir(NULL);
}

// The clip of the page before is not taken as in force on the next page:
// the sequencer forgets it at the start of the page, and the same
// rectangle, or the same clip path, is sent again.
TEST_F(XlPdevTest, TheSameClipOnTheNextPageIsSentAgain)
{
    RECTL region[2] = {{50, 50, 3000, 2000}, {50, 2000, 1500, 5000}};
    CLIPOBJ *rc = PdClipCreate(11, DC_RECT, nullptr, 0);
    rc->rclBounds = RECTL{100, 100, 4000, 6000};
    CLIPOBJ *cc = PdClipCreate(21, DC_COMPLEX, region, 2);
    const std::string rect = "E3 64 00 64 00 A0 0F 70 17 F8 42 C0 00 F8 53 68";
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        XL_BeginCurrentPage(pdev);
        XL_ForgetClip(pe);
        EXPECT_TRUE(XL_SetPageClip(pe));
        Take();
        EXPECT_TRUE(ApplyClipObj(pe, rc));
        std::string hex = TakeHex();
        EXPECT_NE(hex.find(rect), std::string::npos) << hex;
        EXPECT_TRUE(ApplyClipObj(pe, cc));
        Bytes b = Take();
        xlcheck::Result r = xlcheck::CheckStream(b.data(), b.size(), false);
        ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
        ASSERT_FALSE(r.ops.empty());
        EXPECT_EQ(r.ops.back().name, "SetClipReplace");
        XL_EndPage(pe, 1);
        XL_GraphicsStateReset(pdev);
        Take();
    }
    PdClipFree(cc);
    PdClipFree(rc);
}

namespace {
struct FailingSpool {
    Bytes got;
    size_t failAfter;
};
FailingSpool *g_failing;
BOOL WINAPI FailingWrite(HANDLE, LPVOID pv, DWORD cb, LPDWORD pcb)
{
    FailingSpool *f = g_failing;
    if (f->got.size() + cb > f->failAfter)
        return FALSE;
    f->got.insert(f->got.end(), (const uint8_t *)pv, (const uint8_t *)pv + cb);
    *pcb = cb;
    return TRUE;
}
}  // namespace

// A failed write to the spooler reaches the encoder's writers as FALSE with
// the reason kept, and nothing more is written.
TEST(XlRenderErrors, AFailedSpoolWriteIsCarriedUpToTheWriters)
{
    FailingSpool spool{{}, 20};
    g_failing = &spool;
    pdevtest::TestPdev job;
    ASSERT_TRUE(job.Open()) << GetLastError();
    XLPDEV *pdev = job.pdev;
    pdev->pRun->out.pfnWrite = FailingWrite;   // a spooler that refuses past 20 bytes
    XLENC *pe = PdevEnc(pdev);
    EXPECT_TRUE(XL_BeginSession(pe));                      // 16 bytes: held in the spool buffer
    EXPECT_EQ(XlSinkError(pe->pSink), XLERR_NONE);
    const Bytes data(600, 0x5A);                           // beyond the buffer: written directly
    EXPECT_FALSE(XL_WriteData(pe, data.data(), (DWORD)data.size()));   // the spooler refuses
    EXPECT_EQ(XlSinkError(pe->pSink), XLERR_WRITE);
    EXPECT_TRUE(pdev->fJob & XLJOB_ABORTED);
    size_t sent = spool.got.size();
    EXPECT_FALSE(XL_WriteOperator(pe, XLOP_PushGS));
    EXPECT_FALSE(XL_SetPenWidth(pe, 3));
    EXPECT_FALSE(XL_SetPenWidth(pe, 3));                   // cached or not, the sink has failed
    FlushSpoolData(pdev);
    EXPECT_EQ(spool.got.size(), sent);
    job.Close();
    g_failing = nullptr;
}
