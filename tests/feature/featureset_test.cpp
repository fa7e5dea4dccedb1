// The feature set built from whole descriptions: the sample model and the
// counter-models against checked-in readable expectations, and the reader
// cases that need a shape the compiler refuses.
#include "golden.h"
#include "pdbase.h"
#include "feature/feature.h"
#include "feature/optiontable.h"
#include "featuredump.h"
#include "zpdbuild.h"
#include "pdplat/testapi.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> ReadBytes(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Everything a module builds from its description, in loader order, as text.
std::string BuildAndDump(ZPDFILE *f)
{
    PDMODEL model;
    InitModel(&model, FALSE);
    model.pFeatureSet = CreateFeatureSet(f, &model);
    std::string out = DumpFeatureSet(model.pFeatureSet);
    out += DumpTrayKeyInfo(model.TrayKeyInfo);
    PMEDIATYPELIST mtl = CreateMediaTypeLists(f, model.pFeatureSet);
    out += DumpMediaTypeLists(mtl);
    model.pDevOptionTable = CreateDevOptionTable(f, model.pFeatureSet, &model.DefaultDevOption);
    InitDefaultDevOption(f, NULL, &model.DefaultDevOption);
    out += DumpDevOptions(model.pDevOptionTable, &model.DefaultDevOption);
    FreeMediaTypeLists(mtl);
    FreeModel(&model);
    return out;
}

class FeatureSetTest : public ::testing::Test {
protected:
    void TearDown() override { PdSetLocaleInfo(LOCALE_ICOUNTRY, NULL); }
};

// The sample model and the counter-models, read as the renderer, PDDEVDEP
// and PDUICORE read them (the common rules).  On a difference the text
// that was built is written beside the test for review.
TEST_F(FeatureSetTest, ModelsMatchTheirExpectations)
{
    struct Model {
        const char *name;
        std::string path;
    } models[] = {
        {"sample", std::string(PD_BIN_DIR) + "/PDDEVDEP.ZPD"},
        {"mono", std::string(FEATURE_DATA_DIR) + "/mono.ZPD"},
        {"sparse", std::string(FEATURE_DATA_DIR) + "/sparse.ZPD"},
    };
    for (const Model &m : models) {
        SCOPED_TRACE(m.name);
        std::vector<BYTE> bytes = ReadBytes(m.path);
        ASSERT_FALSE(bytes.empty()) << m.path;
        ZPDFILE f;
        ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
        std::string got = BuildAndDump(&f);
        EXPECT_TRUE(MatchesGolden(got, std::string(FEATURE_EXPECT_DIR) + "/" + m.name + ".txt",
                                  std::string(FEATURE_DATA_DIR) + "/" + m.name + ".actual.txt"));
        // The file opened from disk gives the same picture as the bytes.
        std::string path = m.path;
        std::u16string wpath(path.begin(), path.end());
        PdMapPath(u"C:\\FeatureTest\\", m.path.substr(0, m.path.rfind('/')).c_str());
        std::u16string win = u"C:\\FeatureTest\\" + wpath.substr(wpath.rfind(u'/') + 1);
        ZPDFILE *opened = OpenZpdFile((LPCWSTR)win.c_str());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(BuildAndDump(opened), got);
        CloseZpdFile(opened);
        PdMapPath(u"C:\\FeatureTest\\", NULL);
    }
}

// The user-interface module's own rules: "Enable_JALocale" of "Smoothing"
// by the locale's country, and the ids of the binding-edge rows.
TEST_F(FeatureSetTest, UserInterfaceRules)
{
    std::vector<BYTE> bytes = ReadBytes(std::string(FEATURE_DATA_DIR) + "/mono.ZPD");
    ASSERT_FALSE(bytes.empty());
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    struct Row {
        BOOL ui;
        const char16_t *country;
        LONG smoothing;
        LONG leftBinding;
    } rows[] = {
        {FALSE, u"81", 0, 0},
        {TRUE, u"81", 1, 15},
        {TRUE, u"1", 0, 15},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.ui ? "ui rules, country " : "common rules, country ") +
                     std::string(r.country, r.country + std::char_traits<char16_t>::length(r.country)));
        PDMODEL model;
        InitModel(&model, r.ui);
        PdSetLocaleInfo(LOCALE_ICOUNTRY, (LPCWSTR)r.country);
        PFEATURESET fs = CreateFeatureSet(&f, &model);
        ASSERT_NE(fs, nullptr);
        EXPECT_EQ(fs->caps.bSmoothing, r.smoothing);
        ASSERT_NE(+fs->pBindingEdgeMFP, nullptr);
        EXPECT_STREQ(fs->pBindingEdgeMFP[0].szKeyword, "LeftBinding");
        EXPECT_EQ(fs->pBindingEdgeMFP[0].nId, r.leftBinding);
        EXPECT_STREQ(fs->pBindingEdgeMFP[1].szKeyword, "Duplex");
        EXPECT_EQ(fs->pBindingEdgeMFP[1].nId, 0);
        FreeFeatureSet(fs);
    }
}

// A description without any section: built-in values only.
TEST_F(FeatureSetTest, EmptyDescription)
{
    ZpdBuilder b;
    std::vector<BYTE> bytes = b.Build();
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    PFEATURESET fs = CreateFeatureSet(&f, NULL);
    ASSERT_NE(fs, nullptr);
    FEATURECAPS defaults;
    InitFeatureCaps(&defaults);
    EXPECT_EQ(memcmp(&fs->caps, &defaults, sizeof defaults), 0);
    EXPECT_EQ(+fs->nZoomMax, 400);
    EXPECT_EQ(+fs->nZoomMin, 25);
    // Apart from the capabilities and the zoom limits the block is zero.
    FEATURESET zero;
    memset(&zero, 0, sizeof zero);
    zero.caps = defaults;
    zero.nZoomMax = 400;
    zero.nZoomMin = 25;
    EXPECT_EQ(memcmp(fs, &zero, sizeof zero), 0);
    FreeFeatureSet(fs);
    FreeFeatureSet(NULL);

    // No file at all reads like an empty one.
    fs = CreateFeatureSet(NULL, NULL);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(memcmp(fs, &zero, sizeof zero), 0);
    FreeFeatureSet(fs);
}

// A tray record marked not in use ends the tray list: of three trays whose
// second is not in use, every reader of the list sees one tray (the tray
// list of the media-type list too).
TEST_F(FeatureSetTest, UnusedTrayEndsTheTrayList)
{
    ZpdBuilder b;
    ZpdBuilder::Rec t1{"InTray1", u"Tray 1", 257, 1, "TRAY1"};
    ZpdBuilder::Rec t2{"InTray2", u"Tray 2", 258, 0, "TRAY2"};
    ZpdBuilder::Rec t3{"InTray3", u"Tray 3", 259, 1, "TRAY3"};
    b.Records("InTray", 156, {t1, t2, t3});
    b.Entries("MediaTypeList_Tray", {{"MTL_InTray1", u"First"}, {"MTL_InTray3", u"Third"}});
    std::vector<BYTE> bytes = b.Build();
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    PFEATURESET fs = CreateFeatureSet(&f, NULL);
    ASSERT_NE(fs, nullptr);
    std::string dump = DumpFeatureSet(fs);
    EXPECT_EQ(dump.substr(dump.find("[InTray]"), dump.find("[OutputTray]") - dump.find("[InTray]")),
              "[InTray] 1 rows\n"
              "  id=257 key=InTray1 name=\"Tray 1\" text=\"TRAY1\"\n"
              "[MediaTypeList_Tray] 1 rows\n"
              "  id=257 key=MTL_InTray1 name=\"First\"\n");
    ASSERT_NE(+fs->pInTray, nullptr);
    EXPECT_EQ(CountOptionRows(fs->pInTray, sizeof(INTRAYITEM)), 1);
    // The row of the tray not in use holds only its size and text.
    const INTRAYITEM &end = fs->pInTray[1];
    EXPECT_EQ(end.cbSize, sizeof(INTRAYITEM));
    EXPECT_EQ(end.szKeyword[0], 0);
    EXPECT_EQ(end.nId, 0);
    EXPECT_EQ(end.wMarker, 0);
    EXPECT_EQ(end.szName[0], 0);
    EXPECT_STREQ(end.szText, "TRAY2");
    FreeFeatureSet(fs);
}

// Each model is built into its own records: "ALL_InTray" changes the tray
// table of the model it is read into, and its special tray lists take their
// ids from it; another model keeps the built-in trays and its own rules.
TEST_F(FeatureSetTest, ModelsDoNotShareState)
{
    ZpdBuilder b;
    b.Records("ALL_InTray", 156, {{"InTray2", u"Tray 2", 0x10222, 1, "SECOND"}});
    b.Entries("FCoverTray", {{"FCover_Tray2", u"Tray 2"}});
    b.Entries("BindingEdge_MFP", {{"LeftBinding", u"Left"}});
    std::vector<BYTE> bytes = b.Build();
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());

    PDMODEL a, other;
    InitModel(&a, FALSE);
    InitModel(&other, TRUE);
    a.pFeatureSet = CreateFeatureSet(&f, &a);
    ASSERT_NE(a.pFeatureSet, nullptr);
    EXPECT_EQ(a.TrayKeyInfo[3].nTrayId, 0x0222); // the low 16 bits of the id
    EXPECT_STREQ(a.TrayKeyInfo[3].szText, "SECOND");
    ASSERT_NE(+a.pFeatureSet->pFCoverTray, nullptr);
    EXPECT_EQ(a.pFeatureSet->pFCoverTray[0].nId, 0x0222);
    EXPECT_EQ(a.pFeatureSet->pBindingEdgeMFP[0].nId, 0);

    TRAYKEYINFO builtin[TRAYKEYINFO_ROWS + 1];
    InitTrayKeyInfo(builtin);
    EXPECT_EQ(memcmp(other.TrayKeyInfo, builtin, sizeof builtin), 0);
    LONG id = 0;
    EXPECT_TRUE(FindTrayIdByListKey(other.TrayKeyInfo, "FCoverTray", "FCover_Tray2", &id));
    EXPECT_EQ(id, 258);
    other.pFeatureSet = CreateFeatureSet(NULL, &other);
    EXPECT_EQ(memcmp(other.TrayKeyInfo, builtin, sizeof builtin), 0);

    // Without a model the built-in trays give the ids and nothing changes.
    PFEATURESET none = CreateFeatureSet(&f, NULL);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->pFCoverTray[0].nId, 258);
    FreeFeatureSet(none);
    FreeModel(&a);
    FreeModel(&other);
    EXPECT_EQ(a.pFeatureSet, nullptr);
    EXPECT_EQ(a.TrayKeyInfo[0].szKeyword[0], 0);
}

// Texts of the file that are longer than their fields are cut to the field
// with its terminator; nothing is written past a row.
TEST_F(FeatureSetTest, LongTextsAreCutToTheirFields)
{
    const std::string longKey(200, 'K');
    const std::u16string longName(200, u'n');
    const std::string longDev(127, 'd');
    ZpdBuilder b;
    b.Records("OutputTray", 148, {{longKey, longName, 5, 1, longDev}, {"Second", u"Two", 6, 1, "X"}});
    b.Records("MediaType", 156, {{longKey, longName, 257, 1, longDev}});
    b.Entries("Smoothing_op", {{longKey + "7", longName}});
    std::vector<BYTE> bytes = b.Build();
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    PFEATURESET fs = CreateFeatureSet(&f, NULL);
    ASSERT_NE(fs, nullptr);
    ASSERT_NE(+fs->pOutputTray, nullptr);
    EXPECT_EQ(std::string(fs->pOutputTray[0].szKeyword), std::string(31, 'K'));
    EXPECT_EQ(Utf8(fs->pOutputTray[0].szName, 48), std::string(47, 'n'));
    EXPECT_EQ(std::string(fs->pOutputTray[0].szText), longDev);
    EXPECT_STREQ(fs->pOutputTray[1].szKeyword, "Second");
    EXPECT_EQ(fs->pOutputTray[1].nId, 6);
    ASSERT_NE(+fs->pMediaType, nullptr);
    EXPECT_EQ(Utf8(fs->pMediaType[0].szName, 32), std::string(31, 'n'));
    ASSERT_NE(+fs->pSmoothingOp, nullptr);
    // The id comes from the keyword as it is kept (cut to 31 characters).
    EXPECT_EQ(fs->pSmoothingOp[0].nId, 0);
    FreeFeatureSet(fs);
}

TEST_F(FeatureSetTest, TrayIdsOfTheSpecialLists)
{
    TRAYKEYINFO trays[TRAYKEYINFO_ROWS + 1];
    InitTrayKeyInfo(trays);
    struct {
        const char *list, *key;
        BOOL found;
        LONG id;
    } rows[] = {
        {"FCoverTray", "FCover_LCT", TRUE, 1000},
        {"fcovertray", "fcover_tray2", TRUE, 258},
        {"BCoverTray", "BCover_Manual", TRUE, 4},
        {"SeparatePageTray", "SPage_Auto", TRUE, 32767},
        {"OHPIntTray", "OHPInt_LCT", TRUE, 1000},
        {"PIFrontCover", "PIFTray2", TRUE, 1002},
        {"PIBackCover", "PIBTray1", TRUE, 1001},
        {"PerPageListPaperSrc", "PPSTraySameAsBody", TRUE, 32767},
        {"SeparatePageTray", "SPage_LCT", FALSE, -5},  // the LCT is not in that list
        {"FCoverTray", "BCover_Tray1", FALSE, -5},     // another list's keyword
        {"InTray", "InTray1", FALSE, -5},              // not a special list
        {"FCoverTray", "", FALSE, -5},
    };
    for (auto &r : rows) {
        SCOPED_TRACE(std::string(r.list) + " / " + r.key);
        LONG id = -5;
        EXPECT_EQ(FindTrayIdByListKey(trays, r.list, r.key, &id), r.found);
        EXPECT_EQ(id, r.id);
    }
}

// The paper record that the default installed options take: by keyword in
// any letter case, else the section's default entry.
TEST_F(FeatureSetTest, PaperRecordByKeywordOrDefault)
{
    std::vector<BYTE> bytes = ReadBytes(std::string(PD_BIN_DIR) + "/PDDEVDEP.ZPD");
    ASSERT_FALSE(bytes.empty());
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    struct {
        const char *key;
        LONG id, width;
    } rows[] = {{"A3", 8, 2970}, {"a5", 11, 1480}, {"8HALF11", 1, 2159}, {"NoSuchPaper", 9, 2100}, {NULL, 9, 2100},
                {"", 9, 2100}};
    for (auto &r : rows) {
        SCOPED_TRACE(r.key ? r.key : "(none)");
        LONG id = -1;
        ZPDPAPERREC rec;
        memset(&rec, 0, sizeof rec);
        EXPECT_TRUE(GetZpdPaperSizeRecord(&f, r.key, &id, &rec));
        EXPECT_EQ(id, r.id);
        EXPECT_EQ(rec.nPaperId, r.id);
        EXPECT_EQ(rec.nWidth, r.width);
        DEVOPTION def;
        BuildBuiltinDevOption(&def);
        InitDefaultDevOption(&f, r.key, &def);
        EXPECT_EQ(def.TrayInfo[9].nPaperSize, r.id);
    }
    EXPECT_TRUE(GetZpdPaperSizeRecord(&f, "A4", NULL, NULL));

    ZpdBuilder none;
    std::vector<BYTE> empty = none.Build();
    ZpdAttachBuffer(&f, empty.data(), (DWORD)empty.size());
    LONG id = -1;
    EXPECT_FALSE(GetZpdPaperSizeRecord(&f, "A4", &id, NULL));
    EXPECT_EQ(id, -1);
}

// A special tray list goes to the slot of its bit; another bit stores
// nothing.  A missing value section gives a zeroed range.
TEST_F(FeatureSetTest, SpecialListSlotsAndRanges)
{
    ZpdBuilder b;
    b.Entries("FCoverTray", {{"FCover_Tray1", u"Tray 1"}});
    b.Range("Zoom", 10, 300, 100);
    std::vector<BYTE> bytes = b.Build();
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    FEATURESET *fs = (FEATURESET *)FeatureAlloc(1, sizeof(FEATURESET));
    ASSERT_NE(fs, nullptr);
    TRAYKEYINFO trays[TRAYKEYINFO_ROWS + 1];
    InitTrayKeyInfo(trays);
    FEATURESET zero;
    memset(&zero, 0, sizeof zero);
    for (DWORD bit : {0u, 3u, 128u, 0x80000000u})
        ReadSpecialTrayList(&f, fs, trays, "FCoverTray", bit);
    EXPECT_EQ(memcmp(fs, &zero, sizeof zero), 0);
    ReadSpecialTrayList(&f, fs, trays, "FCoverTray", 32);
    POPTROW144 rows = fs->pPIBackCover;
    ASSERT_NE(rows, nullptr);
    EXPECT_STREQ(rows[0].szKeyword, "FCover_Tray1");
    EXPECT_EQ(rows[0].nId, 257);  // looked up in the list it names
    ReadSpecialTrayList(&f, NULL, trays, "FCoverTray", 1);
    FreeFeatureSet(fs);

    ZPDRANGE r = {1, 2, 3};
    EXPECT_TRUE(ReadFeatureRange(&f, "zoom", &r));
    EXPECT_EQ(r.nMax, 300);
    EXPECT_EQ(r.nMin, 10);
    EXPECT_EQ(r.nDefault, 100);
    r = {1, 2, 3};
    EXPECT_FALSE(ReadFeatureRange(&f, "Copies", &r));
    EXPECT_EQ(r.nMax | r.nMin | r.nDefault, 0);
}

// Bytes of a description read through the read procedure, as a file that
// is not held in memory; the file size is known.
const std::vector<BYTE> *s_pHandleBytes = nullptr;
LONG ReadThroughHandle(ZPDFILE *, void *pOut, DWORD cb, DWORD off)
{
    const std::vector<BYTE> &b = *s_pHandleBytes;
    if (off >= b.size())
        return 0;
    DWORD n = (DWORD)b.size() - off < cb ? (DWORD)b.size() - off : cb;
    memcpy(pOut, b.data() + off, n);
    return (LONG)n;
}

// The machine table: a machine whose property count runs past the end of
// the file keeps no properties, whether the file is held in memory or read
// through its handle; the machine before it keeps its pairs.
TEST_F(FeatureSetTest, MachinePropertiesMustLieInsideTheFile)
{
    ZpdBuilder b;
    b.Records("MachineInfo", 28, {{"", u"", 0}, {"", u"", 0}});
    std::vector<BYTE> bytes = b.Build();
    // Machine records are 24 bytes: name (16), property count, offset of the
    // 32-byte properties.  Two properties go behind everything.
    const DWORD props = (DWORD)bytes.size();
    bytes.resize(props + 64, 0);
    memcpy(&bytes[props], "PrintRate", 9);
    memcpy(&bytes[props + 16], "30", 2);
    memcpy(&bytes[props + 32], "PrintRateUnit", 13);
    memcpy(&bytes[props + 48], "IPM", 3);
    DWORD table, rec[2];
    memcpy(&table, &bytes[8 + 60], 4);
    memcpy(rec, &bytes[table], 8);
    const DWORD counts[2] = {2, 1000};
    for (int i = 0; i < 2; i++) {
        memset(&bytes[rec[i]], 0, 24);
        bytes[rec[i]] = 'M';
        bytes[rec[i] + 1] = (BYTE)('1' + i);
        memcpy(&bytes[rec[i] + 16], &counts[i], 4);
        memcpy(&bytes[rec[i] + 20], &props, 4);
    }
    s_pHandleBytes = &bytes;
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "held in memory" : "read through the handle");
        ZPDFILE f;
        if (held) {
            ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
        } else {
            memset(&f, 0, sizeof f);
            f.cbSize = (DWORD)bytes.size();
            f.pfnRead = ReadThroughHandle;
        }
        PFEATURESET fs = CreateFeatureSet(&f, NULL);
        ASSERT_NE(fs, nullptr);
        ASSERT_NE(+fs->pMachineInfo, nullptr);
        EXPECT_EQ(+fs->nMachineInfo, 3);
        const MACHINEINFO *m = fs->pMachineInfo;
        EXPECT_STREQ(m[0].szName, "M1");
        // The packed rows are read by value, never bound by reference.
        ASSERT_EQ(+m[0].nPairs, 3);
        const MACHINEPAIR *pairs = m[0].pPairs;
        ASSERT_NE(pairs, nullptr);
        EXPECT_STREQ(pairs[1].szKey, "PrintRateUnit");
        EXPECT_STREQ(pairs[1].szValue, "IPM");
        EXPECT_EQ(pairs[2].szKey[0], 0);
        EXPECT_STREQ(m[1].szName, "M2");
        EXPECT_EQ(+m[1].nPairs, 0);
        EXPECT_EQ(+m[1].pPairs, nullptr);
        EXPECT_EQ(m[2].szName[0], 0);
        FreeFeatureSet(fs);
    }
    s_pHandleBytes = nullptr;
}

// Damaged files: record tables that point outside the file, counts larger
// than the file, chains that loop.  The builder gives a valid file; these
// patch it.
TEST_F(FeatureSetTest, DamagedRecordsLeaveRowsEmpty)
{
    ZpdBuilder b;
    b.Records("OutputTray", 148, {{"A", u"a", 1, 1, ""}, {"B", u"b", 2, 1, ""}});
    std::vector<BYTE> bytes = b.Build();
    // The record table is the first thing behind the two chain entries: point
    // the second slot far outside the file.
    DWORD table;
    memcpy(&table, &bytes[8 + 60], 4);
    DWORD bad = 0x7FFFFFF0;
    memcpy(&bytes[table + 4], &bad, 4);
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    PFEATURESET fs = CreateFeatureSet(&f, NULL);
    ASSERT_NE(fs, nullptr);
    ASSERT_NE(+fs->pOutputTray, nullptr);
    EXPECT_EQ(CountOptionRows(fs->pOutputTray, sizeof(OPTROW272)), 1);
    EXPECT_EQ(fs->pOutputTray[1].cbSize, sizeof(OPTROW272));
    FreeFeatureSet(fs);

    // A count far beyond the file: the section reads as unreadable.
    DWORD huge = 0x40000000;
    memcpy(&bytes[8 + 52], &huge, 4);
    fs = CreateFeatureSet(&f, NULL);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(+fs->pOutputTray, nullptr);
    FreeFeatureSet(fs);
}

} // namespace
