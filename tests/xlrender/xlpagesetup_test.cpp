// BeginPage for a page snapshot: the rendering control's lookups of paper,
// tray, media type, tab paper and command-file variants, handed to the
// encoder; the job values; the clip of the page's area; the PDEV reset.
#include "xlrtest.h"
#include "jpegparam.h"
#include "xlout/xltext.h"

#include <cstring>
#include <memory>

namespace {

CMDVARIANT Var(const char *name, const char *text)
{
    CMDVARIANT v = {};
    strncpy(v.szName, name, sizeof v.szName - 1);
    strncpy(v.szText, text, sizeof v.szText - 1);
    return v;
}

OPTIONITEM Row(const char *kw, LONG id)
{
    OPTIONITEM r = {};
    r.cbSize = sizeof(OPTIONITEM);
    strncpy(r.szKeyword, kw, sizeof r.szKeyword - 1);
    r.nId = id;
    r.wMarker = OPTIONITEM_MARKER;
    return r;
}

PAPERSIZEITEM Paper(const char *kw, LONG id, LONG cx, LONG cy)
{
    PAPERSIZEITEM r = {};
    r.cbSize = sizeof(PAPERSIZEITEM);
    strncpy(r.szKeyword, kw, sizeof r.szKeyword - 1);
    r.nId = id;
    r.nPaperWidth = cx;
    r.nPaperLength = cy;
    return r;
}

// A page fixture with a small description and command groups the tests fill.
class XlPageTest : public XlPdevTest {
protected:
    std::vector<OPTIONITEM> trays = {Row("Tray1", 257), Row("Tray2", 258), Row("AutoTray", 7), Row("", 0)};
    std::vector<OPTIONITEM> media = {Row("Plain", 1), Row("Thick", 2), Row("", 0)};
    std::vector<PAPERSIZEITEM> papers = {Paper("A4", 9, 2100, 2970), Paper("Letter", 1, 2159, 2794),
                                         Paper("", 0, 0, 0)};
    std::vector<OPTIONITEM> outPapers = {Row("A4", 9), Row("Letter", 1), Row("", 0)};
    std::vector<CMDVARIANT> inTray, outSize, mediaType, sides;
    std::vector<CMDGROUP> groups;

    void SetUp() override
    {
        XlPdevTest::SetUp();
        XLDESCVALUES d = {};
        d.pInTray = trays.data();
        d.pMediaType = media.data();
        d.pPaperSize = papers.data();
        d.pOutPaperSize = outPapers.data();
        XL_SetDescValues(pdev, &d);
        pdev->rs.job.nPaperSize = 9;
        pdev->rs.job.nOutPaperSize = 356;
    }
    // Installs the groups that have variants (each array gets its end row).
    void UseGroups(bool withSides)
    {
        groups.clear();
        auto add = [&](const char *name, std::vector<CMDVARIANT> &v) {
            if (v.empty() || v.back().szName[0])
                v.push_back(CMDVARIANT{});
            CMDGROUP g = {};
            strncpy(g.szName, name, sizeof g.szName - 1);
            g.pVariants = v.data();
            groups.push_back(g);
        };
        add("BP_InTray", inTray);
        add("BP_OutPaperSize", outSize);
        if (!mediaType.empty())
            add("BP_MediaType", mediaType);
        if (withSides)
            add("BP_DoubleSides", sides);
        groups.push_back(CMDGROUP{});
        pdev->rs.pBeginPageGroups = groups.data();
    }
    PAGESNAPSHOT Snap(LONG tray, LONG mediaType = 0, LONG orient = 1, LONG duplex = 1)
    {
        PAGESNAPSHOT s = {};
        s.nPaperSize = 9;
        s.nDefaultSource = tray;
        s.nMediaType = mediaType;
        s.nOrientation = orient;
        s.nDuplex = duplex;
        return s;
    }
};

}  // namespace

TEST_F(XlPageTest, WithoutGroupsEveryTrayChangeGetsMediaSourceOne)
{
    PAGESNAPSHOT s = Snap(257, 1);
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(TakeHex(), "C0 01 F8 26 C0 00 F8 28 C0 32 F8 25 43");
    s = Snap(257, 2);
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(TakeHex(), "C0 00 F8 28 C0 32 F8 25 43");
    s = Snap(258, 2, 2);
    s.bRotate180 = 1;
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(TakeHex(), "C0 01 F8 26 C0 03 F8 28 C0 32 F8 25 43");
    EXPECT_EQ(pe->nLastMediaSource, 258);
    EXPECT_EQ(pe->nLastOrientation, 2);
    EXPECT_EQ(pe->nLastSidesWritten, 1);
}

// The current page takes its tray, media type and rotation from the job.
TEST_F(XlPageTest, CurrentPageTakesTrayMediaAndRotationFromTheJob)
{
    mediaType = {Var("Thick", "Thick")};
    UseGroups(false);
    pdev->rs.job.nDefaultSource = 258;
    pdev->rs.job.nMediaType = 2;
    pdev->rs.job.nOrientation = 2;
    pdev->rs.job.bRotate180 = 1;
    XL_BeginCurrentPage(pdev);
    EXPECT_EQ(TakeHex(), "C0 01 F8 26 C0 03 F8 28 C0 32 F8 25 C8 C1 05 00 54 68 69 63 6B F8 27 43");
    EXPECT_EQ(pe->nLastMediaSource, 258);
    EXPECT_EQ(pe->nLastMediaType, 2);
}

TEST_F(XlPageTest, PaperVariantsGiveMediaSize)
{
    struct R { const char *text; const char *size; };
    const R rows[] = {{"2", "C0 02"}, {"eA4Paper", "C0 02"}, {"A4", "C0 32"}, {"eJPostcard", "C0 0E"},
                      {"e12x18inchPaper", "C0 F6"}};
    for (const R &r : rows) {
        SCOPED_TRACE(r.text);
        outSize = {Var("A4", r.text)};
        UseGroups(false);
        pe->nLastMediaSource = 999;
        PAGESNAPSHOT s = Snap(999);
        XL_BeginPage(pdev, &s);
        EXPECT_EQ(TakeHex(), "C0 00 F8 28 " + std::string(r.size) + " F8 25 43");
    }
}

TEST_F(XlPageTest, TrayMediaAndSidesFromTheCommandFile)
{
    inTray = {Var("Tray1", "4"), Var("Tray2", "eLowerCassette"), Var("AutoTray", "VDU/194_4/248_38/")};
    outSize = {Var("A4", "eA4Paper")};
    mediaType = {Var("Plain", "Plain"), Var("Thick", "3")};
    UseGroups(true);
    pdev->rs.job.nBinding = 0;   // long edge

    PAGESNAPSHOT s = Snap(257, 1, 1, 2);
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(TakeHex(), "C0 04 F8 26 C0 00 F8 28 C0 02 F8 25 C8 C1 05 00 50 6C 61 69 6E F8 27 "
                         "C0 01 F8 35 43");
    s = Snap(258, 2, 2, 2);
    XL_BeginPage(pdev, &s);
    // A number text for the media type writes nothing; sides unchanged.
    EXPECT_EQ(TakeHex(), "C0 05 F8 26 C0 01 F8 28 C0 02 F8 25 43");
    // The automatic tray's vendor-unique text comes first and replaces MediaSource.
    s = Snap(7, 2, 1, 1);
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(TakeHex(), "C2 04 00 00 00 F8 26 46 C0 00 F8 28 C0 02 F8 25 C0 00 F8 34 43");
    EXPECT_EQ(pe->nLastMediaSource, 258);
}

TEST_F(XlPageTest, DuplexPageModeFollowsOrientationAndBinding)
{
    UseGroups(true);
    struct R { LONG orient, binding; const char *mode; };
    const R rows[] = {{1, 0, "C0 01"}, {2, 0, "C0 00"}, {1, 4, "C0 00"}, {2, 4, "C0 01"}};
    for (const R &r : rows) {
        SCOPED_TRACE(std::to_string(r.orient) + "/" + std::to_string(r.binding));
        pe->nLastSidesWritten = 0;
        pdev->rs.job.nBinding = r.binding;
        PAGESNAPSHOT s = Snap(0, 0, r.orient, 2);
        s.nBinding = r.binding;
        XL_BeginPage(pdev, &s);
        std::string hex = TakeHex();
        EXPECT_NE(hex.find(std::string(r.mode) + " F8 35"), std::string::npos) << hex;
    }
}

TEST_F(XlPageTest, DefaultPaperAndMediaTypeFromTheTray)
{
    pdev->rs.desc.nDefaultInPaper = 1;
    pdev->rs.job.nOutPaperSize = 357;
    pdev->rs.job.nPaperSize = 600;    // in no OutPaperSize row
    PAGESNAPSHOT s = Snap(0);
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(s.nPaperSize, 1);
    EXPECT_EQ(s.cxPaper, 2159);
    EXPECT_EQ(s.cyPaper, 2794);
    pdev->rs.job.nPaperSize = 513;    // a custom paper keeps its size
    s = Snap(0);
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(s.nPaperSize, 9);

    pdev->rs.desc.bMediaTypeDetail = 1;
    pdev->rs.job.nPaperType2Auto = 11;
    pdev->rs.job.nPaperType2Each[1] = 12;
    s = Snap(7, 5);
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(s.nMediaType, 11);
    s = Snap(258, 5);
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(s.nMediaType, 12);
    s = Snap(3, 5);
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(s.nMediaType, 5);
    Take();
}

TEST_F(XlPageTest, TabPaperFromThePerPageList)
{
    outSize = {Var("A4", "eA4Paper"), Var("A4TAB", "140"), Var("LetterTAB", "0")};
    UseGroups(false);
    // One entry on tab paper for page 2 (print type 1: before the page).
    std::vector<uint8_t> entry(574, 0);
    entry[0] = '2';
    entry[66] = 1;     // nPrintType
    entry[82] = 1;     // fgUseTabPaper
    std::vector<uint8_t> list(82, 0);
    list[34] = 1;      // count
    const uint8_t *pEntry = entry.data();
    memcpy(list.data() + 38, &pEntry, sizeof pEntry);
    list[46] = 9;      // TabPaper.nPaperSize: A4 tab
    pdev->rs.pPerPageList = list.data();
    pdev->rs.job.bUsePerPageSet = 1;

    struct R { DWORD sheetSides; const char *size; };
    const R rows[] = {{0, "C0 02"}, {2, "C0 8C"}, {4, "C0 02"}};
    for (const R &r : rows) {
        SCOPED_TRACE(r.sheetSides);
        pe->dwSheetSides = r.sheetSides;
        PAGESNAPSHOT s = Snap(0);
        pe->nLastMediaSource = 0;
        XL_BeginPage(pdev, &s);
        EXPECT_EQ(TakeHex(), "C0 00 F8 28 " + std::string(r.size) + " F8 25 43");
    }
    list[46] = 1;      // Letter tab
    pe->dwSheetSides = 2;
    PAGESNAPSHOT s = Snap(0);
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(TakeHex(), "C0 00 F8 28 C0 00 F8 25 43");
    pdev->rs.pPerPageList = nullptr;
}

TEST(XlJobValues, TakenFromThePrivateSettingsAndTheFeatureSet)
{
    std::unique_ptr<OEMDEV> oem(new OEMDEV());
    oem->nColorMode = 1;
    oem->bStopBlankPaper = 1;
    oem->nScale = 150;
    oem->bNup = 1;
    oem->nNup = 2;
    oem->nDuplex = 2;
    oem->nOrientation = 2;
    oem->nBinding = 13;
    oem->nOutPaperSize = 357;
    oem->nPaperSize = 9;
    oem->nFontDownLoad = 2;
    oem->CoverMFP.bUsePerPageSet = 1;
    oem->PTInfoAuto.nPaperType2 = 21;
    oem->PTInfoEach[9].nPaperType2 = 29;
    oem->nDefaultSource = 259;
    oem->nMediaType = 6;
    oem->bRotate180 = 1;
    oem->nCompressMode = 4;
    oem->nJpegSamplingRate = 1;
    oem->nJpegCompressRatio = 80;
    XLJOBVALUES jv;
    XL_LoadJobValues(&jv, oem.get());
    EXPECT_EQ(jv.nColorMode, 1);
    EXPECT_EQ(jv.bStopBlankPaper, 1);
    EXPECT_EQ(jv.nScale, 150);
    EXPECT_EQ(GetNupLayout(&jv), 2);
    EXPECT_EQ(jv.nDuplex, 2);
    EXPECT_EQ(jv.nOrientation, 2);
    EXPECT_EQ(jv.nBinding, 13);
    EXPECT_EQ(jv.nOutPaperSize, 357);
    EXPECT_EQ(jv.nPaperSize, 9);
    EXPECT_EQ(jv.nFontDownLoad, 2);
    EXPECT_EQ(jv.bUsePerPageSet, 1);
    EXPECT_EQ(jv.nPaperType2Auto, 21);
    EXPECT_EQ(jv.nPaperType2Each[9], 29);
    EXPECT_EQ(jv.nDefaultSource, 259);
    EXPECT_EQ(jv.nMediaType, 6);
    EXPECT_EQ(jv.bRotate180, 1);
    EXPECT_EQ(jv.nCompressMode, 4);
    EXPECT_EQ(jv.nJpegSamplingRate, 1);
    EXPECT_EQ(jv.nJpegCompressRatio, 80);

    std::unique_ptr<FEATURESET> fs(new FEATURESET());
    std::vector<OPTIONITEM> trays = {Row("Tray1", 257), Row("", 0)};
    fs->pInTray = (PINTRAYITEM)trays.data();
    fs->caps.bMediaTypeDetail = 1;
    fs->caps.bBookletPrint = 1;
    XLDESCVALUES dv = {};
    XL_LoadDescRows(&dv, fs.get());
    EXPECT_EQ(dv.pInTray, trays.data());
    EXPECT_EQ(dv.bMediaTypeDetail, 1);
    EXPECT_EQ(dv.bBookletByDriver, 1);
    EXPECT_EQ(XL_FindOptionRow(dv.pInTray, 257), &trays[0]);
    EXPECT_EQ(XL_FindOptionRow(dv.pInTray, 258), nullptr);
    EXPECT_EQ(XL_FindOptionRow(nullptr, 1), nullptr);
}

// The PDEV reset hands the encoder the image compression of the job's
// settings.
TEST_F(XlPdevTest, PdevResetSetsTheImageCompression)
{
    struct Row { LONG mode, sampling, ratio; LONG method, samplingCode, quality; };
    const Row rows[] = {
        {OEMDEV_COMPRESS_NONE, 0, 95, eNoCompression, 0, 0},
        {OEMDEV_COMPRESS_RUNLENGTH, 0, 95, eRLECompression, 0, 0},
        {OEMDEV_COMPRESS_DELTAROW, 1, 95, eDeltaRowCompression, 0, 0},
        {OEMDEV_COMPRESS_JPEG, 0, 95, eJPEGCompression, JPEG_SAMPLING_444, 95},
        {OEMDEV_COMPRESS_JPEG, 1, 80, eJPEGCompression, JPEG_SAMPLING_422, 80},
        {OEMDEV_COMPRESS_JPEG, 2, 50, eJPEGCompression, JPEG_SAMPLING_420, 50},
        {1, 0, 95, -1, 0, 0},    // anything else: run-length
        {7, 1, 95, -1, 0, 0},
    };
    // The names stand for the values of the settings and of the JPEG encoder.
    static_assert(OEMDEV_COMPRESS_JPEG == 4 && OEMDEV_COMPRESS_DELTAROW == 3 && OEMDEV_COMPRESS_RUNLENGTH == 2,
                  "image compression settings");
    static_assert(JPEG_SAMPLING_444 == 2 && JPEG_SAMPLING_422 == 1 && JPEG_SAMPLING_420 == 0, "JPEG sampling");
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.mode) + "/" + std::to_string(r.sampling));
        pe->nJpegSampling = pe->nJpegQuality = 123;
        pdev->rs.job.nCompressMode = r.mode;
        pdev->rs.job.nJpegSamplingRate = r.sampling;
        pdev->rs.job.nJpegCompressRatio = r.ratio;
        XL_PdevEventReset(pdev);
        EXPECT_EQ(pe->nCompressMethod, r.method);
        EXPECT_EQ(pe->nJpegSampling, r.samplingCode);
        EXPECT_EQ(pe->nJpegQuality, r.quality);
    }
    // The graphics-state reset leaves it alone.
    XL_GraphicsStateReset(pdev);
    EXPECT_EQ(pe->nCompressMethod, -1);
}

// The graphics-state reset sends every character attribute again on the
// next page while an N-up layout (not a poster) is in force.
TEST_F(XlPdevTest, GraphicsStateResetFollowsTheNupLayout)
{
    struct Row { LONG bNup, nNup; SHORT angle; };
    const Row rows[] = {{0, 2, 0}, {1, 2, -1}, {1, OEMDEV_NUP_POSTER_FIRST + 1, 0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.nNup);
        pdev->rs.job.bNup = r.bNup;
        pdev->rs.job.nNup = r.nNup;
        XL_GraphicsStateReset(pdev);
        EXPECT_EQ(pe->gs.sCharAngle, r.angle);
    }
}

// The graphics-state reset removes the job's soft fonts only when fonts go
// out as bitmaps; the PDEV reset makes the list anew without writing.
TEST_F(XlPdevTest, ResetsAndTheSoftFontList)
{
    struct Row { LONG download; bool removed; };
    const Row rows[] = {{0, false}, {1, false}, {2, true}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.download);
        pdev->rs.job.nFontDownLoad = r.download;
        FindOrAddSoftFont(pe, "F", 64, 1, 0, FALSE, TRUE);
        FindOrAddSoftFont(pe, "G", 64, 2, 0, FALSE, TRUE);
        Take();
        XL_GraphicsStateReset(pdev);
        Bytes b = Take();
        xlcheck::Result res = xlcheck::CheckStream(b.data(), b.size(), false);
        ASSERT_TRUE(res.errors.empty()) << Joined(res.errors);
        size_t removes = 0;
        for (const auto &op : res.ops)
            removes += op.name == "RemoveFont";
        EXPECT_EQ(removes, r.removed ? 2u : 0u);
        EXPECT_EQ(pe->gs.wSoftFontCount, r.removed ? 0 : 2);
        XL_PdevEventReset(pdev);
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ(pe->gs.wSoftFontCount, 0);
        EXPECT_NE(pe->gs.pSoftFonts, nullptr);
    }
}

TEST_F(XlPdevTest, PageClipOfComposedAndReducedLayouts)
{
    PAGEGEOMETRY g = {};
    g.cxPaper = 2100; g.cyPaper = 2970;
    g.cxPrintable = 2000; g.cyPrintable = 2870;
    g.cxPaperDots = 4960; g.cyPaperDots = 7016;
    g.cxPrintableDots = 4720; g.cyPrintableDots = 6776;
    g.xMarginDots = 100; g.yMarginDots = 120;
    pdev->rs.geomDoc = g;
    XL_UpdatePageClip(pdev);
    EXPECT_EQ(pe->pageClip.dwKind, (DWORD)XLPAGECLIP_PAGE);

    // After a reset the page clip is in force: nothing.
    XL_SetPageClip(pe);
    EXPECT_EQ(TakeHex(), "");

    // 2-up: the cell, margins taken from the wider side (140 and 120), exchanged.
    pdev->rs.job.bNup = 1;
    pdev->rs.job.nNup = OEMDEV_NUP_2UP;
    XL_UpdatePageClip(pdev);
    pe->gs.dwPageClip = 0;
    LONG w, h;
    GetPageCellSize(pdev, &w, &h);
    EXPECT_EQ(w, 7016 - 240);
    EXPECT_EQ(h, 4960 - 280);
    XL_SetPageClip(pe);
    EXPECT_EQ(TakeHex(), "E1 00 00 00 00 78 1A 48 12 F8 42 C0 00 F8 53 68 "
                         "E1 00 00 00 00 78 1A 48 12 F8 42 A1 C0 00 F8 53 67");
    EXPECT_EQ(pe->gs.dwPageClip, 1u);

    // A poster: the printable size, and no intersection.
    pdev->rs.job.nNup = 8;
    XL_UpdatePageClip(pdev);
    pe->gs.dwPageClip = 0;
    XL_SetPageClip(pe);
    EXPECT_EQ(TakeHex(), "E1 00 00 00 00 70 12 78 1A F8 42 C0 00 F8 53 68");

    // A clip replaced under a poster is not cut to the printable area again;
    // under the 2-up cell it is.
    XL_SetClipReplace(pe);
    EXPECT_EQ(TakeHex(), "C0 00 F8 53 62");
    pdev->rs.job.nNup = OEMDEV_NUP_2UP;
    XL_UpdatePageClip(pdev);
    XL_SetClipReplace(pe);
    EXPECT_EQ(TakeHex(), "C0 00 F8 53 62 E1 00 00 00 00 78 1A 48 12 F8 42 A1 C0 00 F8 53 67");

    // BeginPage hands the encoder the clip of the page's own layout.
    pdev->rs.job.bNup = 0;
    PAGESNAPSHOT s = {};
    s.nOrientation = OEMDEV_ORIENT_PORTRAIT;
    s.nDuplex = OEMDEV_DUPLEX_SIMPLEX;
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(pe->pageClip.dwKind, (DWORD)XLPAGECLIP_PAGE);
    Take();
}
