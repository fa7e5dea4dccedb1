// The rendering control's own parts: the page geometry number table, the
// band layout and the halftone cells, the description context and its
// reference count under threads, the description's vendor name and
// colour-setting groups, GDIINFO's printable-width limit and DEVINFO's
// journaling rule.
#include "pdbase.h"
#include "control/xlcontrol.h"
#include "pdevhelper.h"
#include "pdmodule.h"
#include "pdplat/testapi.h"
#include "zpd/zpdfile.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

PAPERSIZEITEM Paper(const char *kw, LONG id, LONG cx, LONG cy, LONG margin)
{
    PAPERSIZEITEM r = {};
    r.cbSize = sizeof r;
    strncpy(r.szKeyword, kw, sizeof r.szKeyword - 1);
    r.nId = id;
    r.nPaperWidth = cx;
    r.nPaperLength = cy;
    if (margin >= 0) {
        r.bPaperMargin = 1;
        r.rcPaperMargin = RECT{margin, margin, margin, margin};
    }
    return r;
}

// A description with A4 (no exact sizes), A3 (its layout sheet is A4), a
// paper with margins per resolution, the user-size row and an end row.
struct Model {
    std::vector<PAPERSIZEITEM> papers;
    FEATURESET fs = {};
    Model()
    {
        papers.push_back(Paper("A4", 9, 2100, 2970, 42));
        PAPERSIZEITEM a3 = Paper("A3", 8, 2970, 4200, 42);
        a3.bCustomDefined = 1;
        strcpy(a3.szLayoutKey, "A4");
        a3.nLayoutValues[0] = 9, a3.nLayoutValues[1] = 2100, a3.nLayoutValues[2] = 2970;
        papers.push_back(a3);
        PAPERSIZEITEM res = Paper("ResRows", 70, 2100, 2970, -1);
        res.bPaperResMargin = 1;
        res.PaperResMargin[1] = PAPERRESMARGIN{600, RECT{10, 20, 30, 40}};
        papers.push_back(res);
        PAPERSIZEITEM exact = Paper("Exact", 71, 2100, 2970, 42);
        exact.bPaperDotSize = 1;
        exact.PaperDotSize[0] = PAPERDOTSIZE{600, 4960, 7016};
        papers.push_back(exact);
        papers.push_back(Paper("UserPaper", 256, 900, 1480, 50));
        papers.push_back(PAPERSIZEITEM{});
        fs.pPaperSize = papers.data();
        fs.rcUserPaperMargin = RECT{42, 42, 42, 42};
    }
};

OEMDEV Settings(LONG paper, LONG cx, LONG cy, BYTE orientation)
{
    OEMDEV o;
    BuildOEMDevTemplate(&o);
    o.nPaperSize = (SHORT)paper;
    o.sizPaper.cx = (SHORT)cx;
    o.sizPaper.cy = (SHORT)cy;
    o.rcMargin.left = o.rcMargin.top = o.rcMargin.right = o.rcMargin.bottom = 0;
    o.nResoH = o.nResoV = 600;
    o.nOrientation = orientation;
    o.nOutPaperSize = OEMDEV_OUTSIZE_SAME2;
    return o;
}

}  // namespace

TEST(PageGeometry, NumberTable)
{
    EXPECT_EQ(TenthsToDots(42, 600), 99);
    EXPECT_EQ(TenthsToDots(42, 300), 49);
    EXPECT_EQ(TenthsToDots(2000, 600), 4724);
    Model m;
    struct Row {
        const char *name;
        LONG paper;
        BYTE orient, land270;
        PAGEGEOMETRY g;
    };
    const Row rows[] = {
        // A4 portrait at 600 dpi without exact sizes: 2,100 x 600 / 254 and 2,970 x 600 / 254.
        {"A4 portrait", 9, 1, 0, {2100, 2970, 2100, 2970, 4960, 7015, 4762, 6817, 99, 99}},
        {"A4 landscape", 9, 2, 0, {2970, 2100, 2970, 2100, 7015, 4960, 6817, 4762, 99, 99}},
        // Landscape margins: left from the device's bottom, top from its
        // left; with the rotation flag from its top and its right.
        {"margins per dpi, portrait", 70, 1, 0, {2100, 2970, 2100, 2970, 4960, 7015, 4920, 6955, 10, 20}},
        {"margins per dpi, landscape", 70, 2, 0, {2970, 2100, 2970, 2100, 7015, 4960, 6955, 4920, 40, 10}},
        {"margins per dpi, landscape 270", 70, 2, 1, {2970, 2100, 2970, 2100, 7015, 4960, 6955, 4920, 20, 30}},
        {"exact sizes", 71, 1, 0, {2100, 2970, 2100, 2970, 4960, 7016, 4762, 6818, 99, 99}},
        {"exact sizes, landscape", 71, 2, 0, {2970, 2100, 2970, 2100, 7016, 4960, 6818, 4762, 99, 99}},
        // A paper without a row: the feature set's default margins.
        {"no row", 600, 1, 0, {2100, 2970, 2100, 2970, 4960, 7015, 4762, 6817, 99, 99}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        OEMDEV o = Settings(r.paper, 2100, 2970, r.orient);
        o.bLandscape270 = r.land270;
        PAGEGEOMETRY g;
        BYTE extra[16];
        memset(extra, 0xAA, sizeof extra);
        CalcPageGeometry(&m.fs, &g, extra, &o, r.orient);
        EXPECT_EQ(memcmp(&g, &r.g, sizeof g), 0)
            << g.cxPaper << " " << g.cyPaper << " " << g.cxPrintable << " " << g.cyPrintable << " " << g.cxPaperDots
            << " " << g.cyPaperDots << " " << g.cxPrintableDots << " " << g.cyPrintableDots << " " << g.xMarginDots
            << " " << g.yMarginDots;
        for (BYTE b : extra)
            EXPECT_EQ(b, 0);
    }
    // The printable size in 0.1 mm leaves out the settings' margins.
    OEMDEV o = Settings(9, 2100, 2970, 1);
    o.rcMargin.left = 43, o.rcMargin.right = 43, o.rcMargin.top = 10, o.rcMargin.bottom = 20;
    PAGEGEOMETRY g;
    CalcPageGeometry(&m.fs, &g, nullptr, &o, 2);
    EXPECT_EQ(g.cxPrintable, 2970 - 30);
    EXPECT_EQ(g.cyPrintable, 2100 - 86);
}

TEST(PageGeometry, OutputSheetAndDeviceLayoutSheet)
{
    Model m;
    // A device booklet (the driver does not compose booklets) with a custom
    // output paper 512 of 4,200 x 2,970: half the sheet, turned.
    OEMDEV o = Settings(9, 2100, 2970, 1);
    o.nDuplex = OEMDEV_DUPLEX_BOOKLET;
    o.nOutPaperSize = 512;
    o.sizOutPaper.cx = 4200;
    o.sizOutPaper.cy = 2970;
    LPCSTR key = nullptr;
    WORD id = 0;
    LAYOUTSHEETINFO info;
    const BYTE *data = nullptr;
    ASSERT_TRUE(GetDeviceLayoutSheet(&m.fs, &o, &key, &id, &info, &data));
    EXPECT_EQ(info.cx, 1485);
    EXPECT_EQ(info.cy, 4200);
    EXPECT_STREQ(key, "UserPaper");
    EXPECT_EQ(id, 256);
    EXPECT_EQ(info.anMargin[0], 50);
    EXPECT_EQ(data, (const BYTE *)&m.papers[4] + 876);
    SIZEL siz;
    LONG mg[4];
    ASSERT_TRUE(GetOutPaperExtentMargin(&m.fs, &o, &siz, mg));
    EXPECT_EQ(siz.cx, 1485);
    EXPECT_EQ(siz.cy, 4200);
    EXPECT_FALSE(IsOutPaperSameAsDoc(&m.fs, &o));

    // With the driver composing booklets no layout sheet applies.
    m.fs.caps.bBookletPrint = 1;
    EXPECT_FALSE(GetDeviceLayoutSheet(&m.fs, &o, nullptr, nullptr, nullptr, nullptr));
    m.fs.caps.bBookletPrint = 0;

    // 358 answers the document paper under a device booklet: the device
    // puts the pages on the double-size sheet.
    o.nOutPaperSize = OEMDEV_OUTSIZE_DOUBLE;
    ASSERT_TRUE(GetOutPaperKey(&m.fs, &o, &key, &id, &info, &data));
    EXPECT_STREQ(key, "A4");
    EXPECT_EQ(id, 9);
    EXPECT_TRUE(IsOutPaperSameAsDoc(&m.fs, &o));
    ASSERT_TRUE(GetOutPaperExtentMargin(&m.fs, &o, &siz, mg));
    EXPECT_EQ(siz.cx, 2100);

    // A table paper with a layout sheet: combination printing on A3 prints on A4.
    o = Settings(8, 2970, 4200, 1);
    o.bLayout = 1;
    ASSERT_TRUE(GetOutPaperKey(&m.fs, &o, &key, &id, &info, nullptr));
    EXPECT_STREQ(key, "A4");
    EXPECT_EQ(id, 9);
    EXPECT_EQ(info.cx, 2100);
    EXPECT_EQ(info.cy, 2970);
    // Without it the output follows the document paper.
    o.bLayout = 0;
    EXPECT_TRUE(IsOutPaperSameAsDoc(&m.fs, &o));
    ASSERT_TRUE(GetOutPaperKey(&m.fs, &o, &key, &id, nullptr, nullptr));
    EXPECT_STREQ(key, "A3");
    // An output paper the table does not hold.
    o.nOutPaperSize = 99;
    EXPECT_FALSE(GetOutPaperKey(&m.fs, &o, &key, &id, nullptr, nullptr));
    EXPECT_FALSE(GetOutPaperExtentMargin(&m.fs, &o, &siz, mg));
}

// Output code 358 prints on the double-size sheet the preview shows: the
// paper whose layout sheet is the document paper, or a size of the user's
// turned with its length doubled while the custom range holds it; the
// document paper when the device lays out the sheet or there is no double
// sheet.
TEST(PageGeometry, DoubleSizeSheet)
{
    Model m;
    m.fs.nUserWidthMin = 900, m.fs.nUserWidthMax = 3200;
    m.fs.nUserLengthMin = 1480, m.fs.nUserLengthMax = 4570;
    struct Row {
        const char *what;
        LONG paper, cx, cy;   // the document paper and its size
        bool layout;          // the device lays out the sheet (combination)
        const char *key;
        WORD id;
        LONG sheetCx, sheetCy, margin;
        bool sameAsDoc;
    };
    const Row rows[] = {
        {"A4: its double sheet A3", 9, 2100, 2970, false, "A3", 8, 2970, 4200, 42, false},
        {"A4 combined by the device", 9, 2100, 2970, true, "A4", 9, 2100, 2970, 0, true},
        {"A3 has no double sheet", 8, 2970, 4200, false, "A3", 8, 2970, 4200, 0, true},
        {"the user's size doubled", 256, 1000, 1400, false, "UserPaper", 256, 1400, 2000, 50, false},
        {"a custom paper doubled", 513, 1000, 1400, false, "UserPaper", 256, 1400, 2000, 50, false},
        {"doubled beyond the custom range", 256, 2500, 3000, false, "UserPaper", 256, 2500, 3000, 0, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        OEMDEV o = Settings(r.paper, r.cx, r.cy, 1);
        o.sizInUserDefPaperMM.cx = o.sizServerPaper.cx = (SHORT)r.cx;
        o.sizInUserDefPaperMM.cy = o.sizServerPaper.cy = (SHORT)r.cy;
        o.nOutPaperSize = OEMDEV_OUTSIZE_DOUBLE;
        o.bLayout = r.layout;
        LPCSTR key = nullptr;
        WORD id = 0;
        ASSERT_TRUE(GetOutPaperKey(&m.fs, &o, &key, &id, nullptr, nullptr));
        EXPECT_STREQ(key, r.key);
        EXPECT_EQ(id, r.id);
        EXPECT_EQ(IsOutPaperSameAsDoc(&m.fs, &o) != FALSE, r.sameAsDoc);
        SIZEL siz;
        LONG mg[4];
        ASSERT_TRUE(GetOutPaperExtentMargin(&m.fs, &o, &siz, mg));
        EXPECT_EQ(siz.cx, r.sheetCx);
        EXPECT_EQ(siz.cy, r.sheetCy);
        EXPECT_EQ(mg[0], r.margin);
    }
}

// The band layout over the sheet's printable area, and the halftone cells
// of the built-in table against a computation of their own.
TEST(Surface, BandLayoutAndHalftoneCells)
{
    pdevtest::TestPdev job;
    ASSERT_TRUE(job.Open()) << GetLastError();
    XLPDEV *pdev = job.pdev;
    pdev->geomSheet.cxPrintableDots = 4960;
    pdev->geomSheet.cyPrintableDots = 7014;
    pdev->anBandParams[4] = XLBAND_PORTRAIT;
    LayOutBands(pdev, 1);
    EXPECT_EQ(pdev->cBands, 1u);
    EXPECT_EQ(pdev->bandLayout.cbStride, 14880u);
    EXPECT_EQ(pdev->bandLayout.cxBand, 4960u);
    EXPECT_EQ(pdev->bandLayout.cyBand, 7014u);
    EXPECT_EQ(pdev->aBands[0].x, 0);
    EXPECT_EQ(pdev->aBands[0].y, 0);
    EXPECT_EQ(pdev->aBands[0].dwFlags, (DWORD)XLBAND_DRAWN);
    EXPECT_EQ(pdev->bandLayout.rclErase.right, 4960);

    // Vertical bands right to left: the stride of a third, rounded up to 4.
    pdev->geomSheet.cxPrintableDots = 4961;
    pdev->anBandParams[4] = XLBAND_LANDSCAPE;
    LayOutBands(pdev, 3);
    EXPECT_EQ(pdev->bandLayout.cbStride, 4964u);
    EXPECT_EQ(pdev->bandLayout.cxBand, 1654u);
    EXPECT_EQ(pdev->cBands, 3u);
    EXPECT_EQ(pdev->aBands[0].x, 2 * 1654);
    EXPECT_EQ(pdev->aBands[0].cxUsed, 4961u - 2 * 1654);
    EXPECT_EQ(pdev->aBands[2].x, 0);
    pdev->anBandParams[4] = XLBAND_LANDSCAPE_270;
    LayOutBands(pdev, 3);
    EXPECT_EQ(pdev->aBands[0].x, 0);

    // Halftone cells: a pixel of grey level g is white where g reaches the
    // threshold; each row byte (column 0 in the top bit) is doubled into a
    // 16-bit word, and the eight words repeat.
    const BYTE *cells = pdev->work.apRegion[XLWORK_HTCELLS_A];
    ASSERT_NE(cells, nullptr);
    for (int g = 0; g < 256; g++) {
        BYTE want[32];
        for (int row = 0; row < 8; row++) {
            int byte = 0;
            for (int col = 0; col < 8; col++)
                byte = byte * 2 + (g >= g_abThreshold8x8[row * 8 + col] ? 1 : 0);
            want[2 * row] = want[2 * row + 1] = (BYTE)byte;
            want[16 + 2 * row] = want[16 + 2 * row + 1] = (BYTE)byte;
        }
        ASSERT_EQ(memcmp(cells + 32 * g, want, 32), 0) << g;
        ASSERT_EQ(memcmp(pdev->work.apRegion[XLWORK_HTCELLS_B] + 32 * g, want, 32), 0) << g;
    }
    BYTE cell[32];
    BuildHalftoneCell(3, g_abThreshold8x8, 255, cell);
    for (BYTE b : cell)
        EXPECT_EQ(b, 0xFF);
    BuildHalftoneCell(3, g_abThreshold8x8, 0, cell);
    for (BYTE b : cell)
        EXPECT_EQ(b, 0);
    BuildHalftoneCell(1, g_abThreshold8x8, 248, cell);
    EXPECT_EQ(cell[31], 0xFF);
    BuildHalftoneCell(1, g_abThreshold8x8, 247, cell);
    EXPECT_EQ(cell[0], 0);
    BuildHalftoneCell(2, g_abThreshold8x8, 9, cell);   // the row of level 8: T[8..15] x 257
    EXPECT_EQ(cell[0], 224);
    EXPECT_EQ(cell[1], 224);
    EXPECT_EQ(cell[16 + 14], 168);
    BuildHalftoneCell(9, g_abThreshold8x8, 100, cell);
    for (BYTE b : cell)
        EXPECT_EQ(b, 0);
    pdev->pRun->pFeatureSet = DescFeatureSet();
    job.Close();
}

TEST(DeviceInfo, PrintableWidthLimitAndJournaling)
{
    pdevtest::TestPdev job;
    ASSERT_TRUE(job.Open()) << GetLastError();
    XLPDEV *pdev = job.pdev;
    Model m;
    pdev->pRun->pFeatureSet = &m.fs;
    pdev->nPortrait = 1;
    pdev->nResX = pdev->nResY = 600;
    pdev->geomOut = PAGEGEOMETRY{2100, 2970, 2014, 2884, 4960, 7015, 4762, 6817, 99, 99};
    GDIINFO gi;
    FillGdiInfo(pdev, &gi);
    EXPECT_EQ(gi.ulHorzSize, 201u);
    EXPECT_EQ(gi.ulHorzRes, 4762u);
    struct Row { LONG mode, limit; ULONG size, res; };
    const Row rows[] = {{1, 2000, 201, 4762}, {2, 2000, 200, 4724}, {3, 2000, 200, 4724},
                        {2, 2015, 201, 4762}, {2, 2014, 201, 4757}};
    for (const Row &r : rows) {
        m.fs.caps.nCustomPaperType = r.mode;
        m.fs.nPrintableWidth = r.limit;
        FillGdiInfo(pdev, &gi);
        EXPECT_EQ(gi.ulHorzSize, r.size) << r.mode << " " << r.limit;
        EXPECT_EQ(gi.ulHorzRes, r.res) << r.mode << " " << r.limit;
        EXPECT_EQ(gi.ulVertRes, 6817u);
    }

    // Journaling: off while EMF spooling is off, unless a watermark is
    // drawn on Windows NT 6 or later.
    DEVINFO di;
    pdev->pSettings->devDMode.DevOption.nEMFSpool = 1;
    FillDevInfo(pdev, &di);
    EXPECT_EQ(di.flGraphicsCaps, 0x11Du);
    pdev->pSettings->devDMode.DevOption.nEMFSpool = 0;
    FillDevInfo(pdev, &di);
    EXPECT_EQ(di.flGraphicsCaps, 0x211Du);
    PdevOem(pdev)->bWmk = 1;
    FillDevInfo(pdev, &di);
    EXPECT_EQ(di.flGraphicsCaps, 0x11Du);
    PdSetVersion(5, 2, 3790, VER_PLATFORM_WIN32_NT);
    FillDevInfo(pdev, &di);
    EXPECT_EQ(di.flGraphicsCaps, 0x211Du);
    PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
    pdev->fHorizStrike = 1;
    FillDevInfo(pdev, &di);
    EXPECT_EQ(di.flGraphicsCaps & GCAPS_HORIZSTRIKE, (FLONG)GCAPS_HORIZSTRIKE);
    pdev->pRun->pFeatureSet = DescFeatureSet();
    job.Close();
}

TEST(FeatureFlags, SelectorsAndCellLayouts)
{
    FEATURESET fs = {};
    fs.caps.bBookletPrint = 1;
    fs.caps.bSeparatePagePrint = 1;
    fs.caps.bMultiDepartmentMng = 1;
    EXPECT_TRUE(FeatureSetFlag(&fs, 0));
    EXPECT_FALSE(FeatureSetFlag(&fs, 1));
    EXPECT_TRUE(FeatureSetFlag(&fs, 7));
    EXPECT_TRUE(FeatureSetFlag(&fs, 8));
    EXPECT_FALSE(FeatureSetFlag(&fs, 5));
    EXPECT_TRUE(FeatureSetFlag(&fs, 9));          // unknown selectors answer 1
    EXPECT_TRUE(FeatureSetFlag(&fs, 0x100));      // only the low 8 bits count: selector 0
    fs.caps.bBookletPrint = 0;
    EXPECT_FALSE(FeatureSetFlag(&fs, 0x100));

    pdevtest::TestPdev job;
    ASSERT_TRUE(job.Open()) << GetLastError();
    XLPDEV *pdev = job.pdev;
    pdev->pRun->pFeatureSet = &fs;
    OEMDEV *o = PdevOem(pdev);
    o->bNup = 1;
    o->nNup = 8;                                  // a poster is no cell layout
    EXPECT_FALSE(IsCellLayout(pdev));
    o->nNup = 2;
    EXPECT_TRUE(IsCellLayout(pdev));
    o->bNup = 0;
    o->nDuplex = OEMDEV_DUPLEX_BOOKLET;
    EXPECT_FALSE(IsCellLayout(pdev));
    fs.caps.bBookletPrint = 1;
    EXPECT_TRUE(IsDriverBooklet(pdev));
    EXPECT_TRUE(IsCellLayout(pdev));
    o->bFrontCover = 1;
    EXPECT_FALSE(IsDriverFrontCover(pdev));
    fs.caps.bFCoverPrint = 1;
    EXPECT_TRUE(IsDriverFrontCover(pdev));
    pdev->pRun->pFeatureSet = DescFeatureSet();
    job.Close();
}

// ---- the description -------------------------------------------------------------

namespace {

namespace fsys = std::filesystem;

std::string ReadText(const fsys::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The sample description compiled with its "RegistryKeySetting" replaced.
fsys::path CompileWithVendorLines(const std::string &name, const std::string &lines)
{
    fsys::path src = fsys::path(PD_SOURCE_DIR) / "data" / "pddevdep";
    fsys::path dir = fsys::path(RENDCTL_TMP) / name;
    fsys::remove_all(dir);
    fsys::create_directories(dir);
    for (const auto &e : fsys::directory_iterator(src))
        fsys::copy_file(e.path(), dir / e.path().filename());
    std::string f = ReadText(dir / "features.zpds");
    size_t a = f.find("[RegistryKeySetting] : longpairs\n");
    EXPECT_NE(a, std::string::npos);
    a += strlen("[RegistryKeySetting] : longpairs\n");
    size_t b = f.find("\n\n", a);
    f = f.substr(0, a) + lines + f.substr(b);
    std::ofstream(dir / "features.zpds", std::ios::binary) << f;
    fsys::path out = dir / "PDDEVDEP.ZPD";
    std::string cmd = std::string(ZPDC_PATH) + " -o " + out.string() + " " + (dir / "pddevdep.zpds").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string bin = ReadText(out);
    for (size_t at = bin.find("VendorNamX"); at != std::string::npos; at = bin.find("VendorNamX", at))
        bin[at + 9] = 'e';
    std::ofstream(out, std::ios::binary) << bin;
    return out;
}

std::string Narrow(LPCWSTR w)
{
    std::string s;
    for (; *w; ++w)
        s += (char)*w;
    return s;
}

}  // namespace

TEST(Description, VendorNameFromTheDescription)
{
    struct Row { const char *name; std::string lines, want; };
    const std::string longName(200, 'V');
    const Row rows[] = {
        // The compiler refuses a key twice; the second is renamed in the file.
        {"two", "VendorName = \"FIRST\"\nVendorNamX = \"SECOND\"\n", "SECOND"},
        {"long", "VendorName = \"" + longName + "\"\n", std::string(127, 'V')},
        {"none", "OtherKey = \"X\"\n", "KEPT"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        fsys::path zpd = CompileWithVendorLines(std::string("vendor-") + r.name, r.lines);
        PdMapPath(WSTR("C:\\Vendor"), zpd.parent_path().string().c_str());
        ZPDFILE *f = OpenZpdFile(WSTR("C:\\Vendor\\PDDEVDEP.ZPD"));
        ASSERT_NE(f, nullptr);
        WCHAR name[128] = {'K', 'E', 'P', 'T', 0};
        ReadVendorName(f, name, 128);
        EXPECT_EQ(Narrow(name), r.want);
        CloseZpdFile(f);
        PdMapPath(WSTR("C:\\Vendor"), nullptr);
    }
}

TEST(Description, ColorSettingGroupsOfTheSample)
{
    PdMapPath(WSTR("C:\\PdBin"), PD_BIN_DIR);
    ZPDFILE *f = OpenZpdFile(WSTR("C:\\PdBin\\PDDEVDEP.ZPD"));
    ASSERT_NE(f, nullptr);
    COLORCMDGROUP *g = ReadColorSettingCommands(f);
    CloseZpdFile(f);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g[0].szName, "Color_Auto");
    ASSERT_NE(g[0].pPairs, nullptr);
    EXPECT_STREQ(g[0].pPairs[0].szName, "Img_RGBProf");
    EXPECT_STREQ(g[0].pPairs[0].szValue, "Img_sRGB");
    int pairs = 0;
    while (g[0].pPairs[pairs].szName[0])
        ++pairs;
    EXPECT_EQ(pairs, 6);
    EXPECT_STREQ(g[2].szName, "Color_Presen");
    EXPECT_EQ(g[3].szName[0], 0);
    FreeColorCmdGroups(g);
    PdMapPath(WSTR("C:\\PdBin"), nullptr);
}

// The context is built once, counted by every reference from any thread,
// and freed with the last one; a description that cannot be opened fails
// the reference with a clear error and is tried again by the next one.
TEST(Description, ReferenceCountUnderThreads)
{
    PdModuleAttach(NULL, 0);
    PdMapPath(WSTR("C:\\PdBin"), PD_BIN_DIR);
    PdSetExeName(WSTR("C:\\PdBin\\rendctl.exe"));
    ASSERT_TRUE(AddDescriptionRef()) << GetLastError();
    EXPECT_EQ(GetDescriptionRefCount(), 1);
    FEATURESET *built = DescFeatureSet();
    ASSERT_NE(built, nullptr);
    EXPECT_NE(DescDevOptionTable(), nullptr);
    EXPECT_EQ(Narrow(DescVendorName()), "VARDEN TOLMIRA");
    EXPECT_EQ(DescDefaultPaperId(), 1);           // the settings module's paper of the locale (Letter)

    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++)
        threads.emplace_back([] {
            for (int i = 0; i < 200; i++) {
                if (AddDescriptionRef())
                    ReleaseDescriptionRef();
            }
        });
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(GetDescriptionRefCount(), 1);
    EXPECT_EQ(DescFeatureSet(), built);
    ReleaseDescriptionRef();
    EXPECT_EQ(GetDescriptionRefCount(), 0);
    EXPECT_EQ(DescFeatureSet(), nullptr);
    EXPECT_EQ(DescDevOptionTable(), nullptr);

    // No description beside the module.
    PdSetExeName(WSTR("C:\\Elsewhere\\rendctl.exe"));
    SetLastError(0);
    EXPECT_FALSE(AddDescriptionRef());
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetDescriptionRefCount(), 0);
    PdSetExeName(WSTR("C:\\PdBin\\rendctl.exe"));
    EXPECT_TRUE(AddDescriptionRef());
    ReleaseDescriptionRef();
    PdSetExeName(NULL);
    PdMapPath(WSTR("C:\\PdBin"), nullptr);
    PdModuleDetach();
}
