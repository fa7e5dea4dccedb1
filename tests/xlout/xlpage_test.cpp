// Session and page operators.
#include "xltest.h"

#include <cstring>
#include <functional>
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
class XlPageTest : public XlTest {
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
        XlTest::SetUp();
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

TEST_F(XlTest, SessionAndPageTransformOperators)
{
    pdev->rs.dwResX = 600;
    pdev->rs.dwResY = 1200;
    pdev->rs.sOriginX = -10;
    pdev->rs.sOriginY = 300;
    struct R { const char *what; std::function<void()> write; const char *hex; };
    const R rows[] = {
        {"session", [&] { XL_BeginSession(pdev); }, "D1 58 02 B0 04 F8 89 C0 00 F8 86 C0 02 F8 8F 41"},
        {"origin", [&] { XL_SetPageOrigin(pdev); }, "D3 F6 FF 2C 01 F8 2A 75"},
        {"rotation", [&] { XL_SetPageRotation(pdev, 90); }, "C3 5A 00 F8 29 76"},
        {"scale", [&] { XL_SetPageScale(pdev, 500000, 1000000); }, "D5 00 00 00 3F 00 00 80 3F F8 2B 77"},
        {"stream", [&] { XL_ExecStream(pdev, "TABPROC"); }, "C8 C1 07 00 54 41 42 50 52 4F 43 F8 8B 5E"},
    };
    for (const R &r : rows) {
        SCOPED_TRACE(r.what);
        r.write();
        EXPECT_EQ(TakeHex(), r.hex);
    }
}

TEST(XlVendor, ParseUIntA)
{
    struct R { const char *text; DWORD v; };
    const R rows[] = {
        {"12", 12}, {"x5", 5}, {"", 0}, {"0042", 42},
        // A letter is no digit: it adds nothing but keeps its place (once read as 11).
        {"1a", 10}, {"a1", 1},
        {"4294967295", 4294967295u}, {"9999999999", 0xFFFFFFFFu},
        {"12345678901", 2345678901u},   // only the last ten characters count
    };
    for (const R &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(ParseUIntA(r.text), r.v);
    }
    EXPECT_EQ(ParseUIntA(nullptr), 0u);
    EXPECT_TRUE(XL_IsVduString("VDU/x"));
    EXPECT_FALSE(XL_IsVduString("VDU"));
    EXPECT_FALSE(XL_IsVduString("vdu/1"));
    EXPECT_FALSE(XL_IsVduString(nullptr));
}

TEST_F(XlTest, VendorUniqueCommands)
{
    struct R { const char *text; const char *hex; };
    const R rows[] = {
        {"VDU/194_4/248_38/", "C2 04 00 00 00 F8 26 46"},
        {"VDU/", "46"},
        {"VDU/194_4", "46"},                              // no closing slash
        {"VDU/200_AB/", "C8 C1 02 00 41 42 46"},
        {"VDU/7_1/194_1/", "C2 01 00 00 00 46"},         // unknown tag
        {"VDU/1944_1/194_2/", "C2 02 00 00 00 46"},     // tag of 4 characters dropped
        {"VDU/200_0123456789012345678901234567890123/248_1/", "F8 01 46"},   // value of 34
    };
    for (const R &r : rows) {
        SCOPED_TRACE(r.text);
        XL_VendorUnique(pdev, r.text);
        EXPECT_EQ(TakeHex(), r.hex);
    }
}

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
    EXPECT_EQ(pdev->rs.nLastMediaSource, 258);
    EXPECT_EQ(pdev->rs.nLastOrientation, 2);
    EXPECT_EQ(pdev->rs.nLastSidesWritten, 1);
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
    EXPECT_EQ(pdev->rs.nLastMediaSource, 258);
    EXPECT_EQ(pdev->rs.nLastMediaType, 2);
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
        pdev->rs.nLastMediaSource = 999;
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
    EXPECT_EQ(pdev->rs.nLastMediaSource, 258);
}

TEST_F(XlPageTest, DuplexPageModeFollowsOrientationAndBinding)
{
    UseGroups(true);
    struct R { LONG orient, binding; const char *mode; };
    const R rows[] = {{1, 0, "C0 01"}, {2, 0, "C0 00"}, {1, 4, "C0 00"}, {2, 4, "C0 01"}};
    for (const R &r : rows) {
        SCOPED_TRACE(std::to_string(r.orient) + "/" + std::to_string(r.binding));
        pdev->rs.nLastSidesWritten = 0;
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
    const uint8_t *pe = entry.data();
    memcpy(list.data() + 38, &pe, sizeof pe);
    list[46] = 9;      // TabPaper.nPaperSize: A4 tab
    pdev->rs.pPerPageList = list.data();
    pdev->rs.job.bUsePerPageSet = 1;

    struct R { DWORD sheetSides; const char *size; };
    const R rows[] = {{0, "C0 02"}, {2, "C0 8C"}, {4, "C0 02"}};
    for (const R &r : rows) {
        SCOPED_TRACE(r.sheetSides);
        pdev->rs.dwSheetSides = r.sheetSides;
        PAGESNAPSHOT s = Snap(0);
        pdev->rs.nLastMediaSource = 0;
        XL_BeginPage(pdev, &s);
        EXPECT_EQ(TakeHex(), "C0 00 F8 28 " + std::string(r.size) + " F8 25 43");
    }
    list[46] = 1;      // Letter tab
    pdev->rs.dwSheetSides = 2;
    PAGESNAPSHOT s = Snap(0);
    XL_BeginPage(pdev, &s);
    EXPECT_EQ(TakeHex(), "C0 00 F8 28 C0 00 F8 25 43");
    pdev->rs.pPerPageList = nullptr;
}

TEST_F(XlTest, EndPageCountsSheetSides)
{
    struct R { LONG lastSides; DWORD whole; DWORD counter; DWORD step; };
    const R rows[] = {{1, 0, 1, 3}, {1, 0, 2, 2}, {2, 1, 1, 1}, {2, 1, 2, 2}, {2, 0, 5, 1}};
    for (const R &r : rows) {
        SCOPED_TRACE(r.counter);
        pdev->rs.nLastSides = r.lastSides;
        pdev->rs.bWholeSheet = r.whole;
        pdev->rs.dwSheetSides = r.counter;
        pdev->rs.dwTotalSides = 0;
        XL_EndPage(pdev, 3);
        EXPECT_EQ(pdev->rs.dwSheetSides, r.counter + r.step);
        EXPECT_EQ(pdev->rs.dwTotalSides, 3 * r.step);
        EXPECT_EQ(TakeHex(), "C1 03 00 F8 31 44");
    }
    pdev->rs.wCopyOverride = 2;
    XL_EndPage(pdev, 3);
    EXPECT_EQ(TakeHex(), "C1 02 00 F8 31 44");
    EXPECT_EQ(pdev->rs.nLastCopies, 3);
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
