// The [OEMDEV] section: the key table made from the record's field list,
// and every row written with an edge value and read back alone.
#include "settingtest.h"
#include "stores/settingbundle.h"
#include "devmode/fielddesc.h"
#include <set>
#include <vector>

using namespace settingtest;

namespace {

const BYTE kAllSections[RESTORE_FLAGS] = {1, 1, 1, 1, 1, 1, 1, 1};

std::vector<BYTE> Zero()
{
    return std::vector<BYTE>(sizeof(OEMDEV), 0);
}

const OEMDEVKEY *Row(const char *key)
{
    DWORD n = 0;
    const OEMDEVKEY *rows = GetOEMDevKeyTable(&n);
    for (DWORD i = 0; i < n; i++)
        if (!strcmp(rows[i].szKey, key)) return &rows[i];
    return nullptr;
}

// An edge value of a row's type: the extreme that shows sign or width
// mistakes, and for texts a full-length text with characters to escape.
void PutEdge(const OEMDEVKEY &r, BYTE *p, int variant)
{
    switch (r.byKind) {
    case PDFK_BYTE: p[0] = variant ? 200 : 255; break;
    case PDFK_CHAR: p[0] = (BYTE)(variant ? -3 : -128); break;
    case PDFK_WORD: p[0] = 0xFF, p[1] = 0xFF; break;
    case PDFK_SHORT: p[0] = 0x00, p[1] = 0x80; break; // -32768
    case PDFK_DWORD:
    case PDFK_LONG: p[0] = 0, p[1] = 0, p[2] = 0, p[3] = variant ? 0x7F : 0x80; break;
    case PDFK_TEXTA:
        for (DWORD i = 0; i + 1 < r.cbSize; i++) p[i] = (BYTE)"a\"\\ '="[i % 6];
        break;
    case PDFK_TEXTW:
        for (DWORD i = 0; i + 1 < r.cbSize / 2; i++) {
            const char16_t c = u"x\u00e9\"\\\r\n;["[i % 8];
            p[2 * i] = (BYTE)c, p[2 * i + 1] = (BYTE)(c >> 8);
        }
        break;
    default: FAIL() << r.szKey << ": unexpected kind";
    }
}

TEST(OemDevSection, KeyTableCoversTheKeyedFieldsInFileOrder)
{
    DWORD n = 0;
    const OEMDEVKEY *rows = GetOEMDevKeyTable(&n);
    ASSERT_GT(n, 300u);
    std::set<std::string> keys;
    std::vector<bool> covered(sizeof(OEMDEV), false);
    for (DWORD i = 0; i < n; i++) {
        EXPECT_TRUE(keys.insert(rows[i].szKey).second) << rows[i].szKey;
        ASSERT_LE(rows[i].dwOffset + rows[i].cbSize, sizeof(OEMDEV)) << rows[i].szKey;
        EXPECT_GE(rows[i].dwOffset, 48u) << "the header is not carried: " << rows[i].szKey;
        for (DWORD b = 0; b < rows[i].cbSize; b++) {
            EXPECT_FALSE(covered[rows[i].dwOffset + b]) << rows[i].szKey << " overlaps";
            covered[rows[i].dwOffset + b] = true;
        }
    }
    // The few keys a file holds away from their place in the record, and
    // the ends of the table.
    auto pos = [&](const char *k) {
        for (DWORD i = 0; i < n; i++)
            if (!strcmp(rows[i].szKey, k)) return (int)i;
        return -1;
    };
    EXPECT_EQ(std::string(rows[0].szKey), "bPassthruOff");
    EXPECT_EQ(pos("bMusenToji"), pos("nFoldingMode") + 1);
    EXPECT_EQ(pos("bTrim"), pos("bMusenToji") + 1);
    EXPECT_EQ(pos("bDraftPrint"), pos("bRectOutMode") + 1);
    EXPECT_EQ(pos("nLowDensity"), pos("bDraftPrint") + 1);
    EXPECT_EQ(pos("nSmoothing"), pos("nLowDensity") + 1);
    // E-mail Notification and its address, which the record's list gives
    // no key, follow the record's own keys; a text without them is whole.
    EXPECT_EQ(pos("sizServerPaper.cy") + 1, pos("bEmailNotify"));
    EXPECT_EQ(std::string(rows[n - 1].szKey), "szEmailAddress");
    EXPECT_EQ(pos("bEmailNotify") + 1, (int)n - 1);
    for (const char *k : {"bEmailNotify", "szEmailAddress"}) {
        EXPECT_TRUE(Row(k)->bOptional) << k;
        EXPECT_EQ(Row(k)->nGroup, -1) << k;
    }
    EXPECT_FALSE(Row("sizServerPaper.cy")->bOptional);
    EXPECT_EQ(Row("szEmailAddress")->dwOffset, offsetof(OEMDEV, szEmailAddress));
    EXPECT_EQ(Row("szEmailAddress")->cbSize, 128u);
    EXPECT_EQ(pos("PTInfoEach[0].nPaperPrePunched") + 1, pos("PTInfoEach[1].szKey")); // entry by entry
    EXPECT_EQ(pos("SubTTFontName[26]") + 1, pos("bySubPrnFontIndex[0]"));
    // Groups that a preset's restore flags gate.
    EXPECT_EQ(Row("rcMargin.bottom")->nGroup, RESTORE_PAPER);
    EXPECT_EQ(Row("nCopies")->nGroup, RESTORE_COPIES);
    EXPECT_EQ(Row("PTInfoEach[9].szKey")->nGroup, RESTORE_PAPERTYPE);
    EXPECT_EQ(Row("nOutPaperSize")->nGroup, -1);
    EXPECT_TRUE(Row("nOutputMethod")->bOutputMethod);
    // Colour adjustments other than the kinds are signed in a file.
    EXPECT_EQ(Row("ColorAdjustMFP.OthersAll.nScreen")->byKind, PDFK_CHAR);
    EXPECT_EQ(Row("ColorAdjustMFP.EachEtc.nScreenSmooth")->byKind, PDFK_CHAR);
    EXPECT_EQ(Row("ColorAdjustMFP.EachText.Match.nType")->byKind, PDFK_BYTE);
    EXPECT_EQ(Row("ColorAdjustMFP.nMatchType")->byKind, PDFK_BYTE);
}

// Every row alone: written from a record that holds an edge value only in
// that field, read into a zeroed record, gives the same bytes there and
// nothing anywhere else.
TEST(OemDevSection, EveryRowRoundTripsAloneIntoAZeroedRecord)
{
    DWORD n = 0;
    const OEMDEVKEY *rows = GetOEMDevKeyTable(&n);
    for (int variant = 0; variant < 2; variant++)
        for (DWORD i = 0; i < n; i++) {
            const OEMDEVKEY &r = rows[i];
            std::vector<BYTE> src = Zero();
            PutEdge(r, src.data() + r.dwOffset, variant);
            DocPtr d(CreateSettingDoc());
            ASSERT_TRUE(ExchangeOEMDEVSection(SETTING_DIR_WRITE, d, TRUE, (OEMDEV *)src.data(), nullptr)) << r.szKey;
            // Through the text, as a file carries it.
            DocPtr back(Parse(Text(d)));
            std::vector<BYTE> dst = Zero();
            ASSERT_TRUE(ExchangeOEMDEVSection(SETTING_DIR_READ, back, TRUE, (OEMDEV *)dst.data(), kAllSections)) << r.szKey;
            if (r.bNotCarried) {
                EXPECT_EQ(dst, Zero()) << r.szKey << " must not be read";
                continue;
            }
            EXPECT_EQ(0, memcmp(dst.data() + r.dwOffset, src.data() + r.dwOffset, r.cbSize)) << r.szKey;
            memset(dst.data() + r.dwOffset, 0, r.cbSize);
            EXPECT_EQ(dst, Zero()) << r.szKey << " changed other bytes";
        }
}

TEST(OemDevSection, IntegersAreWrittenByTheirSignAndWidth)
{
    std::vector<BYTE> src = Zero();
    OEMDEV *p = (OEMDEV *)src.data();
    p->nCopies = 2;
    p->nNup = 200;
    p->ColorAdjustMFP.MatchAll.nBrightness = -3;
    p->nScale = -1;
    p->wBookletSheets = 65535;
    DocPtr d(CreateSettingDoc());
    ASSERT_TRUE(ExchangeOEMDEVSection(SETTING_DIR_WRITE, d, FALSE, p, nullptr));
    WCHAR v[32];
    struct {
        const WCHAR *key;
        const char16_t *text;
    } cases[] = {{WSTR("nCopies"), u"2"},   {WSTR("nNup"), u"200"},           {WSTR("nScale"), u"-1"},
                 {WSTR("wBookletSheets"), u"65535"}, {WSTR("ColorAdjustMFP.MatchAll.nBrightness"), u"-3"},
                 {WSTR("szVTUserKey"), u"\"\""}};
    for (auto &c : cases) {
        ASSERT_TRUE(GetDocValue(d, WSTR("OEMDEV"), c.key, WSTR("absent"), v, 32));
        EXPECT_EQ(W((const char16_t *)v), W(c.text));
    }
    EXPECT_FALSE(FindSettingLine(FindSettingSect(d, WSTR("OEMDEV")), WSTR("nOutputMethod"))); // presets leave it out
}

TEST(OemDevSection, ReadingGatesGroupsAndFollowsTheRulesOfAbsentKeys)
{
    std::vector<BYTE> buf = Zero();
    OEMDEV *p = (OEMDEV *)buf.data();
    p->rcMargin.left = 50;
    p->nCopies = 3;
    p->nOutputMethod = 4;
    p->nDuplex = 2;
    memcpy(p->WmkInfo.szWmkTitle, u"keep", 10);
    strcpy(p->szChapterPage, "1-3");
    p->bEmailNotify = 1;
    strcpy(p->szEmailAddress, "ann@example.org");
    DocPtr d(Parse(U("[OEMDEV]\r\nnCopies=7\r\nnOutputMethod=1\r\nnOutPaperSize=356\r\nsizPaper.cx=2100\r\n"
                     "sizPaper.cy=2970\r\nsizOutPaper.cx=1\r\nPTInfoAuto.szKey=\"0123456789012345678901234567890123\"")));
    BYTE flags[RESTORE_FLAGS] = {0, 0, 1, 0, 0, 0, 0, 0};
    SetLastError(0);
    EXPECT_FALSE(ExchangeOEMDEVSection(SETTING_DIR_READ, d, FALSE, p, flags)); // the A32 text does not fit
    EXPECT_EQ(p->rcMargin.left, 50);   // gated by byte 0
    EXPECT_EQ(p->nCopies, 3);          // gated by byte 1
    EXPECT_EQ(p->nOutputMethod, 4);    // presets never change it
    EXPECT_EQ(p->nDuplex, 0);          // absent integer reads 0
    EXPECT_EQ(p->szChapterPage[0], 0); // absent ANSI text reads empty
    EXPECT_EQ(W((const char16_t *)p->WmkInfo.szWmkTitle), u"keep"); // absent UTF-16 text kept
    EXPECT_EQ(p->bEmailNotify, 1);     // absent keys added later keep their fields
    EXPECT_STREQ(p->szEmailAddress, "ann@example.org");
    EXPECT_EQ(p->sizOutPaper.cx, 0);   // 356: the output size follows the (ungated-out: 0) paper
    ASSERT_TRUE(ExchangeOEMDEVSection(SETTING_DIR_READ, d, TRUE, p, kAllSections) == FALSE); // still the A32 key
    EXPECT_EQ(p->nCopies, 7);
    EXPECT_EQ(p->nOutputMethod, 1);
    EXPECT_EQ(p->rcMargin.left, 0);
    EXPECT_EQ(p->sizOutPaper.cx, 2100);
    EXPECT_EQ(p->sizOutPaper.cy, 2970);
}

} // namespace
