// The default private record: the description's defaults over the template.
#include "pdbase.h"
#include "devmode/defoemdev.h"
#include "feature/feature.h"
#include "pdplat/testapi.h"
#include "zpdbuild.h"
#include "dmsvctest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A model built from description bytes, its template filled by the builder.
struct Built {
    // file aliases a member of this same object, so a member-wise copy would still point into the
    // original and both destructors would call FreeModel. Construct each Built in place.
    ModelSource source;
    ZPDFILE &file = source.file;
    PDMODEL model;
    // The bytes are moved into the builder, which fills model.Template and model.pFeatureSet. The
    // build result isn't checked here, so a test that needs to be sure of the feature set asserts
    // on it.
    explicit Built(std::vector<BYTE> b)
    {
        source.Build(&model, std::move(b));
    }
    // The destructor body runs before the members are destroyed, so the model is freed while
    // source is still alive.
    ~Built() { FreeModel(&model); }
    // The defaults are written over model.Template itself. Whatever a test puts into the template
    // or the feature set between construction and this call is therefore input, and the returned
    // reference lives only as long as the Built.
    const OEMDEV &Run(HMODULE hFonts = NULL, const DEFOEMDEVHOOKS *hooks = NULL)
    {
        // The module name goes along only with a module handle; without one both arguments are
        // NULL.
        InitDefaultOEMDev(&file, &model, 1, NULL, hFonts, hFonts ? WSTR("PDXLFONT.DLL") : NULL, &model.Template,
                          hooks);
        return model.Template;
    }
};

LONG ByteSum(const std::string &s)
{
    LONG n = 0;
    // Only the first 32 bytes count, and they are taken as unsigned so that the high bytes of code
    // page 932 add instead of subtract. "Arial" gives 65 + 114 + 105 + 97 + 108 = 489.
    for (unsigned char c : s.substr(0, 32))
        n += c;
    return n;
}

std::string Ansi(UINT cp, const char16_t *w)
{
    // The source length -1 converts the terminator too, so buf ends as a C string.
    char buf[64] = {0};
    WideCharToMultiByte(cp, 0, (LPCWSTR)w, -1, buf, sizeof buf, NULL, NULL);
    return buf;
}

} // namespace

TEST(DefaultOEMDev, ValueSectionsGiveTheirDefaultsWithInchFiguresRoundedToNearest)
{
    ZpdBuilder b;
    b.Range("UserPaper_Width", 900, 3000, 2100);
    b.Range("UserPaper_Length", 1400, 4318, 2970);
    b.Range("ImgShiftMFP_FrontH", -50, 50, 5);
    b.Range("BindShift_Front", 0, 300, 100);
    b.Range("BindShift_Back", 0, 300, 100);
    b.Range("Copies", 1, 999, 3);
    // k is the number of units per inch expected for the user paper: 2100 tenths of a millimetre
    // are 8.2677 inches, which gives 827 in hundredths and 8268 in thousandths.
    for (LONG k : {100, 1000}) {
        Built m(b.Build());
        ASSERT_NE(m.model.pFeatureSet, nullptr);
        // The flag has to be set between building and Run, because Run reads it while it converts.
        m.model.pFeatureSet->bPaperSizeFigureMFP = k == 1000;
        const OEMDEV &t = m.Run();
        // The unary plus passes a promoted copy: the macros take references, which can't bind to a
        // bit-field or a packed member, and a byte would print as a character.
        EXPECT_EQ(+t.sizInUserDefPaperMM.cx, 2100);
        EXPECT_EQ(+t.sizInUserDefPaperIN.cx, k == 100 ? 827 : 8268);
        EXPECT_EQ(+t.sizOutUserDefPaperIN.cx, k == 100 ? 827 : 8268);
        EXPECT_EQ(+t.sizInUserDefPaperIN.cy, k == 100 ? 1169 : 11693);
        EXPECT_EQ(+t.ImgShiftFronSide.nX, 50);
        // Image and binding shifts are in thousandths of an inch for both values of k: 5 mm is
        // 196.85, so 197, and 10 mm is 393.7, so 394.
        EXPECT_EQ(+t.ImgShiftFronSide.nX_Inch, 197);
        EXPECT_EQ(+t.nBindingUp, 100);
        EXPECT_EQ(+t.nBindingUp_Inch, 394);
        EXPECT_EQ(+t.bBindingSame, 1);
        EXPECT_EQ(+t.nCopies, 3);
        EXPECT_EQ(+t.sizServerPaper.cx, 2100);
        EXPECT_EQ(+m.model.pFeatureSet->nExcelJobCtrl, 0);
    }
}

TEST(DefaultOEMDev, WatermarkDensityBecomesAGreyClampedToTheByteRange)
{
    // The grey level is 255 minus the density, held to 0..255 and repeated in all three channels:
    // 64 gives 191, or 0xBF. A density of 300 ends at black and -5 at white. A missing section
    // isn't the same as density 0: it gives 0x808080, not white.
    const struct {
        bool present;
        LONG density;
        LONG colour;
    } cases[] = {{true, 64, 0xBFBFBF}, {true, 300, 0x000000}, {true, -5, 0xFFFFFF}, {true, 0, 0xFFFFFF},
                 {false, 0, 0x808080}};
    for (const auto &c : cases) {
        ZpdBuilder b;
        b.Range("Copies", 1, 999, 1);
        if (c.present)
            b.Range("WM_TextDensity", -1000, 1000, c.density);
        Built m(b.Build());
        EXPECT_EQ(+m.Run().WmkInfo.crColor, c.colour) << c.density;
    }
}

TEST(DefaultOEMDev, SubstitutionRowsByColourDialogAndTheirKeySums)
{
    // Dialog value 2 yields only the five western faces; 0 and 3 add the four Japanese ones. The
    // western faces come first in the table below, so one table serves both lengths.
    for (LONG dlg : {0, 2, 3}) {
        ZpdBuilder b;
        b.Range("Copies", 1, 999, 1);
        Built m(b.Build());
        m.model.pFeatureSet->caps.nDlg_ColorSetting = dlg;
        const OEMDEV &t = m.Run();
        ASSERT_EQ(t.SubFontEntryNum, dlg == 2 ? 5 : 9);
        // The key of a row is the sum of the bytes of its face name in the
        // face's own code page, here computed from the UTF-16 names.
        const struct {
            UINT cp;
            const char16_t *face;
        } faces[] = {{1252, u"Arial"},          {1252, u"Courier New"},     {1252, u"Times New Roman"},
                     {1252, u"Symbol"},         {1252, u"Wingdings"},       {932, u"ＭＳ ゴシック"},
                     {932, u"ＭＳ Ｐゴシック"}, {932, u"ＭＳ 明朝"},        {932, u"ＭＳ Ｐ明朝"}};
        for (UINT i = 0; i < t.SubFontEntryNum; i++) {
            std::string a = Ansi(faces[i].cp, faces[i].face);
            EXPECT_EQ(std::string(t.SubTTFontName[i]), a) << i;
            EXPECT_EQ(+t.SubTTFontNameNumber[i], ByteSum(a)) << i;
        }
        // Rows after the last entry must have an empty name, up to the end of the array.
        for (UINT i = t.SubFontEntryNum; i < OEMDEV_SUBST_ROWS; i++)
            EXPECT_EQ(+t.SubTTFontName[i][0], 0);
    }
}

TEST(DefaultOEMDev, BindingPositionFromTheSchemeAndTheModelsDefaultEdge)
{
    // An initial 9 is replaced by 14, while 16 survives when there is no section. With a section
    // its default row decides, and a keyword that matches no edge gives 14.
    const struct {
        BYTE initial;
        const char *mfpDefault; // null: no section
        BYTE expected;
    } cases[] = {{9, nullptr, 14},         {9, "LeftBinding", 15}, {9, "RightBinding", 16}, {9, "TopBinding", 17},
                 {16, nullptr, 16},        {0, "AutoBinding", 14}, {9, "NoSuchRow", 14}};
    for (const auto &c : cases) {
        ZpdBuilder b;
        b.Range("Copies", 1, 999, 1);
        if (c.mfpDefault)
            b.Entries("BindingEdge_MFP", {{"AutoBinding", u"Auto"}, {c.mfpDefault, u"Edge"}}, 1);
        Built m(b.Build());
        // Building fills the template, so the initial edge can only be set afterwards.
        m.model.Template.nBinding = c.initial;
        EXPECT_EQ(+m.Run().nBinding, c.expected) << (int)c.initial << " " << (c.mfpDefault ? c.mfpDefault : "-");
    }
    // The "4Bind" scheme uses other codes: the 14 set below becomes 0 for orientation 1 and 2 for
    // orientation 2.
    for (BYTE orient : {1, 2}) {
        ZpdBuilder b;
        b.Pairs("FeatureSetting", {{"BindingEdge", "4Bind"}});
        Built m(b.Build());
        m.model.Template.nOrientation = orient;
        m.model.Template.nBinding = 14;
        EXPECT_EQ(+m.Run().nBinding, orient == 1 ? 0 : 2);
    }
}

TEST(DefaultOEMDev, CoverModesAndListsFollowTheCoverCapabilities)
{
    struct Seen {
        int calls = 0;
        // EXPECT_TRUE would accept the starting -1 for front, so it is the call count that proves
        // the hook ran.
        BOOL front = -1, back = -1;
    } seen;
    // The lambda captures nothing and reaches seen through the context pointer, the first member.
    DEFOEMDEVHOOKS hooks = {&seen, NULL, [](void *ctx, BOOL f, BOOL bk) {
                                Seen *s = (Seen *)ctx;
                                s->calls++;
                                s->front = f;
                                s->back = bk;
                            }};
    ZpdBuilder b;
    b.Pairs("FeatureSetting", {{"FCoverPrint", "Driver"}});
    Built m(b.Build());
    ASSERT_EQ(m.model.pFeatureSet->caps.bFCoverPrint, 1);
    const OEMDEV &t = m.Run(NULL, &hooks);
    EXPECT_EQ(+t.nFrontCoverMode, 1);
    EXPECT_EQ(+t.nBackCoverMode, 4);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.front);
    EXPECT_FALSE(seen.back);
}

TEST(DefaultOEMDev, TraysBesidesTheAutomaticOneFillTheFirstTenPaperTypeEntries)
{
    ZpdBuilder b;
    std::vector<ZpdBuilder::Rec> trays = {{"InTrayAuto", u"Auto", 7}};
    // Eleven trays are one more than the ten entries checked below, so the list is longer than
    // what is compared.
    for (int i = 1; i <= 11; i++)
        trays.push_back({"InTray" + std::to_string(i), u"Tray", 100 + i});
    b.Records("InTray", 156, trays);
    b.Records("MediaType", 156, {{"Plain", u"Plain", 300}});
    Built m(b.Build());
    const FEATURESET *fs = m.model.pFeatureSet;
    ASSERT_TRUE(fs->pInTray != nullptr);
    const OEMDEV &t = m.Run();
    // The expectation walks the rows the feature set holds.
    std::vector<const INTRAYITEM *> rows;
    // An empty keyword ends the rows. The automatic tray is recognised by its id in TrayKeyInfo[0]
    // and skipped, as the record is expected to do.
    for (const INTRAYITEM *r = fs->pInTray; r->szKeyword[0]; r++)
        if (r->nId != m.model.TrayKeyInfo[0].nTrayId)
            rows.push_back(r);
    ASSERT_GE(rows.size(), 10u);
    for (int i = 0; i < 10; i++) {
        EXPECT_STREQ(t.PTInfoEach[i].szKey, rows[i]->szKeyword) << i;
        EXPECT_EQ(+t.PTInfoEach[i].nValue, +rows[i]->nId) << i;
        EXPECT_EQ(+t.PTInfoEach[i].nPaperType2, +t.nMediaType) << i;
    }
}

// The substitution list from the resident-font module: rows whose printer
// family the module lists, numbered by the module.
TEST(DefaultOEMDev, FontModuleListDecidesTheSubstitutionRows)
{
    PdSetDriverDir(DMSVC_MOD_DIR);
    HMODULE fonts = LoadLibraryW(WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDXLFONT.DLL"));
    ASSERT_NE(fonts, nullptr);
    auto setFamilies = (void (*)(int))(void *)GetProcAddress(fonts, "FakeSetFamilies");
    ASSERT_NE(setFamilies, nullptr);
    // Numbers may repeat, since several faces can map to one printer family: with three families
    // Century Gothic and Tahoma both get 3, and with all 32 Times New Roman and Book Antiqua share
    // 4.
    const struct {
        int families;
        std::vector<std::string> faces;
        std::vector<int> numbers;
    } cases[] = {
        {0, {}, {}},
        {3, {"Arial", "Courier New", "Century Gothic", "Tahoma"}, {1, 2, 3, 3}},
        {32,
         {"Arial", "Times New Roman", "Courier New", "Symbol", "Wingdings", "Century Gothic", "Garamond", "Book Antiqua",
          "Tahoma"},
         {1, 4, 2, 5, 6, 3, 7, 4, 3}},
    };
    for (const auto &c : cases) {
        // The family count is state of the loaded module, so it is set before each Run.
        setFamilies(c.families);
        Built m(ReadFileBytes(SampleDescriptionPath()));
        const OEMDEV &t = m.Run(fonts);
        ASSERT_EQ(t.SubFontEntryNum, c.faces.size()) << c.families;
        for (size_t i = 0; i < c.faces.size(); i++) {
            EXPECT_EQ(std::string(t.SubTTFontName[i]), c.faces[i]);
            EXPECT_EQ(+t.bySubPrnFontIndex[i], c.numbers[i]);
            EXPECT_EQ(+t.SubTTFontNameNumber[i], ByteSum(c.faces[i]));
        }
        // The row after the last face must be empty: with nine faces that is row 9. The index is
        // held at 26 for longer lists.
        EXPECT_EQ(+t.SubTTFontName[c.faces.size() < 27 ? c.faces.size() : 26][0], c.faces.size() < 27 ? 0 : t.SubTTFontName[26][0]);
    }
    FreeLibrary(fonts);
    PdSetDriverDir(NULL);
}

// The sample description against the built resident-font module: every
// one of its nine substitution rows names a family the module lists.
TEST(DefaultOEMDev, TheSampleSubstitutesNineFacesWithTheBuiltFontModule)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE fonts = LoadLibraryW(WSTR("PDXLFONT.DLL"));
    ASSERT_NE(fonts, nullptr);
    Built m(ReadFileBytes(SampleDescriptionPath()));
    const OEMDEV &t = m.Run(fonts);
    ASSERT_EQ(t.SubFontEntryNum, 9);
    // Rows 1 and 7 share CG Times, and rows 5 and 8 share Univers, the same pairs that share a
    // number in the test above.
    const char *const families[] = {"Arial",     "CG Times", "Courier",  "Symbol",  "Wingdings",
                                    "Univers",   "Garamond", "CG Times", "Univers"};
    for (int i = 0; i < 9; i++)
        EXPECT_STREQ(t.SubPrnFontName[i], families[i]) << i;
    EXPECT_STREQ(t.SubTTFontName[6], "Garamond");
    FreeLibrary(fonts);
    PdSetDriverDir(NULL);
}

// The entry a new per-page entry starts from: print type and staple from
// their lists' default records, the paper source as a tray id of the
// module's tray table (0 when the keyword names no tray), the insert-page
// value; the rest stays zero.
TEST(DefaultOEMDev, DefaultPerPageEntryFromItsListsDefaults)
{
    const struct {
        const char *paperSrcKey; // null: no such section
        LONG paperSrc;
    } cases[] = {{"PPSTray2", 258}, {"PPSNoSuchTray", 0}, {nullptr, 0}};
    for (const auto &c : cases) {
        ZpdBuilder b;
        b.Records("PerPageListPrintType", 148, {{"PPS_1Sided", u"1-sided", 1}, {"PPS_2Sided", u"2-sided", 2}},
                  1);
        // 0x123 doesn't fit in a byte, so a staple value narrowed on the way would show. The last
        // argument, 1, is the zero-based default row.
        b.Records("PerPageListStaple", 148, {{"PPS_StapleOff", u"Off", 0}, {"PPS_Staple1", u"1", 0x123}}, 1);
        if (c.paperSrcKey)
            b.Entries("PerPageListPaperSrc", {{"PPSAuto", u"Auto"}, {c.paperSrcKey, u"Tray"}}, 1);
        b.Range("PPSInsertPage", 0, 99, 7);
        Built m(b.Build());
        // The result checked here lands in model.DefaultPerPage, not in the record that Run
        // returns.
        m.Run();
        const PERPAGEENTRY &e = m.model.DefaultPerPage;
        EXPECT_EQ(+e.nPrintType, 2);
        EXPECT_EQ(+e.nStaple, 0x123);
        EXPECT_EQ(+e.nPaperSource, c.paperSrc) << (c.paperSrcKey ? c.paperSrcKey : "none");
        EXPECT_EQ(+e.wInsertPage, 7);
        // With the four expected fields cleared in a copy, the remaining bytes must all be zero.
        PERPAGEENTRY rest = e;
        rest.nPrintType = rest.nPaperSource = 0;
        rest.nStaple = 0;
        rest.wInsertPage = 0;
        EXPECT_EQ(memcmp(&rest, std::vector<BYTE>(sizeof rest).data(), sizeof rest), 0);
    }
    // Without the sections the entry stays as built in.
    ZpdBuilder b;
    b.Range("Copies", 1, 999, 1);
    Built m(b.Build());
    m.Run();
    EXPECT_EQ(memcmp(&m.model.DefaultPerPage, std::vector<BYTE>(sizeof(PERPAGEENTRY)).data(), sizeof(PERPAGEENTRY)),
              0);
}
