// BeginPage for a page snapshot: the rendering control's lookups of paper,
// tray, media type, tab paper and command-file variants, handed to the
// encoder; the job values; the clip of the page's area; the PDEV reset.
#include "xlrtest.h"
#include "jpegparam.h"
#include "xlout/xltext.h"

#include <cstring>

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
    FEATURESET fs = {};

    void SetUp() override
    {
        XlPdevTest::SetUp();
        fs.pInTray = (PINTRAYITEM)trays.data();
        fs.pMediaType = (POPTROW240)media.data();
        fs.pPaperSize = papers.data();
        fs.pOutPaperSize = (POUTPAPERITEM)outPapers.data();
        pdev->pRun->pFeatureSet = &fs;
        pdev->pBeginPageGroups = nullptr;   // the tests install the groups they need
        PdevOem(pdev)->nPaperSize = 9;
        PdevOem(pdev)->nOutPaperSize = 356;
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
        pdev->pBeginPageGroups = groups.data();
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
    PdevOem(pdev)->nDefaultSource = 258;
    PdevOem(pdev)->nMediaType = 2;
    PdevOem(pdev)->nOrientation = 2;
    PdevOem(pdev)->bRotate180 = 1;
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
    PdevOem(pdev)->nBinding = 0;   // long edge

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
        PdevOem(pdev)->nBinding = r.binding;
        PAGESNAPSHOT s = Snap(0, 0, r.orient, 2);
        s.nBinding = r.binding;
        XL_BeginPage(pdev, &s);
        std::string hex = TakeHex();
        EXPECT_NE(hex.find(std::string(r.mode) + " F8 35"), std::string::npos) << hex;
    }
}

TEST_F(XlPageTest, DefaultPaperAndMediaTypeFromTheTray)
{
    pdev->pRun->wDefaultPaperId = 1;
    PdevOem(pdev)->nOutPaperSize = 357;
    PdevOem(pdev)->nPaperSize = 600;    // in no OutPaperSize row
    PAGESNAPSHOT s = Snap(0);
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(s.nPaperSize, 1);
    EXPECT_EQ(s.cxPaper, 2159);
    EXPECT_EQ(s.cyPaper, 2794);
    PdevOem(pdev)->nPaperSize = 513;    // a custom paper keeps its size
    s = Snap(0);
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(s.nPaperSize, 9);

    // The media type of the tray's own stored entry, the entry found by the
    // tray's id as the job header finds it: the automatic tray's, a tray's
    // wherever its entry stands, the bypass tray's (id 4) too; a tray
    // without an entry keeps the page's type.
    fs.caps.bMediaTypeDetail = 1;
    OEMDEV *o = PdevOem(pdev);
    o->PTInfoAuto.nPaperType2 = 11;
    o->PTInfoEach[1].nValue = 258;
    o->PTInfoEach[1].nPaperType2 = 12;
    o->PTInfoEach[4].nValue = 4;
    o->PTInfoEach[4].nPaperType2 = 13;
    const LONG rows[][2] = {{7, 11}, {258, 12}, {4, 13}, {3, 5}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r[0]);
        s = Snap(r[0], 5);
        XL_BeginPage(pdev, &s);
        EXPECT_EQ(s.nMediaType, r[1]);
    }
    Take();
}

// Under "Same as Original Size" the default paper stands in for a model
// paper the output list lacks; a size of the user's, a custom paper and a
// paper the list has keep their own, and MediaSize names what is printed:
// the user's size no paper (50), so the device takes the job's own size.
// An output paper chosen by name is printed whatever the document paper.
TEST_F(XlPageTest, DocumentPaperAgainstTheOutputList)
{
    papers.insert(papers.end() - 1, Paper("UserPaper", 256, 900, 1480));
    fs.pPaperSize = papers.data();
    outSize = {Var("A4", "eA4Paper"), Var("Letter", "eLetterPaper")};
    UseGroups(false);
    pdev->pRun->wDefaultPaperId = 1;
    struct R {
        LONG paper, out;
        LONG printed, cx;      // the snapshot's paper and width after BeginPage
        const char *size;      // MediaSize
        LONG sheetCx;          // the output sheet's width, 0.1 mm
    };
    const R rows[] = {
        {256, 357, 256, 1500, "C0 32", 1500},
        {600, 357, 1, 2159, "C0 00", 2159},   // in no output row: Letter stands in
        {513, 357, 513, 1500, "C0 32", 1500},
        {9, 357, 9, 1500, "C0 02", 1500},
        {256, 9, 256, 1500, "C0 02", 2100},
    };
    for (const R &r : rows) {
        SCOPED_TRACE(std::to_string(r.paper) + " on " + std::to_string(r.out));
        OEMDEV &o = *PdevOem(pdev);
        o.nPaperSize = (SHORT)r.paper;
        o.nOutPaperSize = (SHORT)r.out;
        o.sizPaper.cx = o.sizInUserDefPaperMM.cx = o.sizServerPaper.cx = 1500;
        o.sizPaper.cy = o.sizInUserDefPaperMM.cy = o.sizServerPaper.cy = 2000;
        PAGESNAPSHOT s = Snap(999);
        s.nPaperSize = r.paper;
        s.cxPaper = 1500;
        s.cyPaper = 2000;
        pe->nLastMediaSource = 999;
        XL_BeginPage(pdev, &s);
        EXPECT_EQ(s.nPaperSize, r.printed);
        EXPECT_EQ(s.cxPaper, r.cx);
        EXPECT_EQ(TakeHex(), "C0 00 F8 28 " + std::string(r.size) + " F8 25 43");
        PAGEGEOMETRY g = {};
        GetPageGeometry(&fs, 1, &g, &o, 1);
        EXPECT_EQ(g.cxPaper, r.sheetCx);
    }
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
    pdev->pPerPageList = list.data();
    PdevOem(pdev)->CoverMFP.bUsePerPageSet = 1;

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
    pdev->pPerPageList = nullptr;
}

TEST(XlOptionRows, FoundByIdUpToTheEndRow)
{
    std::vector<OPTIONITEM> trays = {Row("Tray1", 257), Row("", 0)};
    EXPECT_EQ(XL_FindOptionRow(trays.data(), 257), &trays[0]);
    EXPECT_EQ(XL_FindOptionRow(trays.data(), 258), nullptr);
    EXPECT_EQ(XL_FindOptionRow(nullptr, 1), nullptr);
}

// What the image, brush and pen writers are told: pure black, forms and
// overlays, magnified patterns and the background watermark from the
// private settings; delta row by the description's protocol class; the
// JPEG encoder beside the module.
TEST_F(XlPdevTest, ImageAndBrushValuesReachTheEncoder)
{
    OEMDEV *oem = PdevOem(pdev);
    oem->bPrintBlack = 1;
    oem->nPrintBlack = 1;
    oem->bOverlay = 1;
    oem->bCreateForm = 1;
    oem->nColorPattern = 1;
    oem->WmkInfo.bBkGrnd = 1;
    oem->WmkInfo.crColor = 0x123456;
    TellEncoderSettings(pdev);
    EXPECT_TRUE(pe->bPrintBlack && pe->nPrintBlack == 1 && pe->bOverlay && pe->bCreateForm);
    EXPECT_TRUE(pe->bColorPattern && pe->bWmkBackground);
    EXPECT_EQ(pe->crWmkColor, 0x123456u);

    struct { SHORT major, minor; BOOL delta; } classes[] = {{2, 0, FALSE}, {2, 1, TRUE}, {3, 0, TRUE}};
    FEATURESET *saved = pdev->pRun->pFeatureSet;
    for (const auto &c : classes) {
        std::unique_ptr<FEATURESET> fs(new FEATURESET());
        fs->nPDLTypeMajor = c.major;
        fs->nPDLTypeMinor = c.minor;
        fs->caps.nWatermark_DrawType = 2;
        pdev->pRun->pFeatureSet = fs.get();
        TellEncoderSettings(pdev);
        pdev->pRun->pFeatureSet = saved;
        EXPECT_EQ(pe->bDeltaRowAllowed, c.delta) << c.major << "." << c.minor;
        EXPECT_EQ(pe->nWmkDrawType, 2);
    }

    // The JPEG encoder module is loaded through the control side's loader.
    EXPECT_NE(pe->pfnLoadJpegModule, nullptr);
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
        PdevOem(pdev)->nCompressMode = r.mode;
        PdevOem(pdev)->nJpegSamplingRate = r.sampling;
        PdevOem(pdev)->nJpegCompressRatio = r.ratio;
        ResetPDEVEvent(pdev, pdev->pSettings, XLEVENT_SURFACE_ENABLED);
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
        PdevOem(pdev)->bNup = r.bNup;
        PdevOem(pdev)->nNup = r.nNup;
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
        PdevOem(pdev)->nFontDownLoad = (BYTE)r.download;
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
        ResetPDEVEvent(pdev, pdev->pSettings, XLEVENT_SURFACE_ENABLED);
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
    pdev->geomPage = g;
    XL_UpdatePageClip(pdev);
    EXPECT_EQ(pe->pageClip.dwKind, (DWORD)XLPAGECLIP_PAGE);

    // After a reset the page clip is in force: nothing.
    XL_SetPageClip(pe);
    EXPECT_EQ(TakeHex(), "");

    // 2-up: the cell, margins taken from the wider side (140 and 120), exchanged.
    PdevOem(pdev)->bNup = 1;
    PdevOem(pdev)->nNup = OEMDEV_NUP_2UP;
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
    PdevOem(pdev)->nNup = 8;
    XL_UpdatePageClip(pdev);
    pe->gs.dwPageClip = 0;
    XL_SetPageClip(pe);
    EXPECT_EQ(TakeHex(), "E1 00 00 00 00 70 12 78 1A F8 42 C0 00 F8 53 68");

    // A clip replaced under a poster is not cut to the printable area again;
    // under the 2-up cell it is.
    XL_SetClipReplace(pe);
    EXPECT_EQ(TakeHex(), "C0 00 F8 53 62");
    PdevOem(pdev)->nNup = OEMDEV_NUP_2UP;
    XL_UpdatePageClip(pdev);
    XL_SetClipReplace(pe);
    EXPECT_EQ(TakeHex(), "C0 00 F8 53 62 E1 00 00 00 00 78 1A 48 12 F8 42 A1 C0 00 F8 53 67");

    // BeginPage hands the encoder the clip of the page's own layout.
    PdevOem(pdev)->bNup = 0;
    PAGESNAPSHOT s = {};
    s.nOrientation = OEMDEV_ORIENT_PORTRAIT;
    s.nDuplex = OEMDEV_DUPLEX_SIMPLEX;
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(pe->pageClip.dwKind, (DWORD)XLPAGECLIP_PAGE);
    Take();
}
