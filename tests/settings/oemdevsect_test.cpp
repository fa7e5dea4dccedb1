// The [OEMDEV] section: the key table made from the record's field list,
// and every row written with an edge value and read back alone.
#include "settingtest.h"
#include "stores/settingbundle.h"
#include "stores/easyset.h"
#include "devmode/fielddesc.h"
#include "golden.h"
#include "pdplat/testapi_spool.h"
#include <winspool.h>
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

// A record whose every byte is set, differently for each seed and field:
// texts are full-length lowercase (ANSI) or uppercase (UTF-16) letters with
// their terminator, every other byte a value of the seed, the field and its
// place.  Seeds 1 to 3 give each field three different values.
void FillDistinct(BYTE *rec, int seed)
{
    struct Fill {
        BYTE *rec;
        int seed, field;
    } f = {rec, seed, 0};
    PdWalkFields(
        &g_PdRecord_OEMDEV,
        [](void *ctx, const PDFIELDLEAF *l) {
            Fill *f = static_cast<Fill *>(ctx);
            const int i = f->field++;
            const DWORD n = l->wCount ? l->wCount : 1;
            const DWORD cb = l->cbSize / n;
            for (DWORD e = 0; e < n; e++) {
                BYTE *at = f->rec + l->dwOffset + e * cb;
                for (DWORD j = 0; j < cb; j++) {
                    const int letter = (f->seed * 5 + i * 3 + (int)(j + e)) % 26;
                    if (l->byKind == PDFK_TEXTA)
                        at[j] = j + 1 < cb ? (BYTE)('a' + letter) : 0;
                    else if (l->byKind == PDFK_TEXTW)
                        at[j] = j % 2 || j + 2 >= cb ? 0 : (BYTE)('A' + (f->seed * 5 + i * 3 + (int)(j / 2 + e)) % 26);
                    else
                        at[j] = (BYTE)(f->seed * 61 + i * 7 + (int)(j + e) * 13 + 1);
                }
            }
        },
        &f);
}

// The [OEMDEV] section a record makes, as the file's text (ASCII here).
std::string SectionText(const SETTINGDOC *d)
{
    std::string s;
    for (char16_t c : Text(d)) {
        EXPECT_LT((unsigned)c, 0x80u);
        s += (char)c;
    }
    return s;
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
    // E-mail Notification and its address, keys added later, follow the
    // record's own keys; a text without them is whole.  They are the
    // person's own, as the login and department names are: no favourite
    // sets them.
    EXPECT_EQ(pos("sizServerPaper.cy") + 1, pos("bEmailNotify"));
    EXPECT_EQ(std::string(rows[n - 1].szKey), "szEmailAddress");
    EXPECT_EQ(pos("bEmailNotify") + 1, (int)n - 1);
    for (const char *k : {"bEmailNotify", "szEmailAddress"}) {
        EXPECT_TRUE(Row(k)->rule.bLater) << k;
        EXPECT_EQ(Row(k)->rule.byUse, PDKEY_PERSONAL) << k;
    }
    for (const char *k : {"szVTUserName", "szVTSectionName"}) {
        EXPECT_FALSE(Row(k)->rule.bLater) << k;
        EXPECT_EQ(Row(k)->rule.byUse, PDKEY_PERSONAL) << k;
    }
    for (const char *k : {"szVTUserKey", "szVTSectionKey"}) EXPECT_EQ(Row(k)->rule.byUse, PDKEY_EMPTY) << k;
    EXPECT_FALSE(Row("sizServerPaper.cy")->rule.bLater);
    EXPECT_EQ(Row("szEmailAddress")->dwOffset, offsetof(OEMDEV, szEmailAddress));
    EXPECT_EQ(Row("szEmailAddress")->cbSize, 128u);
    EXPECT_EQ(pos("PTInfoEach[0].nPaperPrePunched") + 1, pos("PTInfoEach[1].szKey")); // entry by entry
    EXPECT_EQ(pos("SubTTFontName[26]") + 1, pos("bySubPrnFontIndex[0]"));
    // Groups that a preset's restore flags gate: the size of the custom
    // paper the paper names goes with the paper.
    for (const char *k : {"nOrientation", "nPaperSize", "sizPaper.cx", "rcMargin.bottom", "sizServerPaper.cx",
                          "sizServerPaper.cy"}) {
        EXPECT_EQ(Row(k)->rule.byUse, PDKEY_GROUP) << k;
        EXPECT_EQ(Row(k)->rule.nGroup, RESTORE_PAPER) << k;
    }
    EXPECT_EQ(Row("nCopies")->rule.nGroup, RESTORE_COPIES);
    EXPECT_EQ(Row("PTInfoAuto.nValue")->rule.nGroup, RESTORE_PAPERTYPE);
    EXPECT_EQ(Row("PTInfoEach[9].szKey")->rule.nGroup, RESTORE_PAPERTYPE);
    EXPECT_EQ(Row("nOutPaperSize")->rule.byUse, PDKEY_EVERY);
    EXPECT_EQ(Row("nOutPaperSize")->rule.nGroup, -1);
    EXPECT_EQ(Row("nOutputMethod")->rule.byUse, PDKEY_FULL);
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
            if (r.rule.byUse == PDKEY_EMPTY) {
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
    EXPECT_EQ(p->bEmailNotify, 1);     // the person's own: no favourite sets it
    EXPECT_STREQ(p->szEmailAddress, "ann@example.org");
    EXPECT_EQ(p->sizOutPaper.cx, 0);   // 356: the output size follows the (ungated-out: 0) paper
    ASSERT_TRUE(ExchangeOEMDEVSection(SETTING_DIR_READ, d, TRUE, p, kAllSections) == FALSE); // still the A32 key
    EXPECT_EQ(p->nCopies, 7);
    EXPECT_EQ(p->nOutputMethod, 1);
    EXPECT_EQ(p->rcMargin.left, 0);
    EXPECT_EQ(p->sizOutPaper.cx, 2100);
    EXPECT_EQ(p->sizOutPaper.cy, 2970);
    EXPECT_EQ(p->bEmailNotify, 1); // absent keys added later keep their fields
    EXPECT_STREQ(p->szEmailAddress, "ann@example.org");
}

// What a settings text holds of a record stays as it was written before,
// byte for byte, for a record whose every field is set: the keys, their
// order and their values.  A favourite's text is the same without the
// output method.
TEST(OemDevSection, ARecordIsWrittenAsBefore)
{
    std::vector<BYTE> rec = Zero();
    FillDistinct(rec.data(), 1);
    DocPtr full(CreateSettingDoc()), fav(CreateSettingDoc());
    ASSERT_TRUE(ExchangeOEMDEVSection(SETTING_DIR_WRITE, full, TRUE, (OEMDEV *)rec.data(), nullptr));
    ASSERT_TRUE(ExchangeOEMDEVSection(SETTING_DIR_WRITE, fav, FALSE, (OEMDEV *)rec.data(), nullptr));
    const std::string text = SectionText(full);
    EXPECT_TRUE(
        MatchesGolden(text, SETTINGS_DATA_DIR "/oemdev-distinct.txt", SETTINGS_ACTUAL_DIR "/oemdev-distinct.txt"));
    std::string less = text;
    const size_t at = less.find("\r\nnOutputMethod=");
    ASSERT_NE(at, std::string::npos);
    less.erase(at, less.find("\r\n", at + 2) - at);
    EXPECT_EQ(SectionText(fav), less);
}

// Each field of the record ends as its row says, through the writers and
// readers the driver uses: a full settings text written from record A (the
// export's sections) and read over record C as the import reads it, and a
// favourite written from record B with restore bytes R (as Save writes one)
// and read over C as choosing it reads it.  The fields are walked, so a
// field added later is held to its row too.  A full text gives A's value to
// every field it carries; a favourite gives B's to a field it restores (any
// favourite, or one whose restore byte of the field's group is set) and
// leaves C's in every other: the person's own fields, the output method of
// a full text only, the old password areas written empty and the fields no
// text carries.  Beside the rows, the fields that name the person or the
// person's box are held by name: no favourite changes them.
TEST(OemDevRules, EveryFieldEndsAsItsRowSaysFromAFullTextAndAFavourite)
{
    std::vector<BYTE> a = Zero(), b = Zero(), c = Zero();
    FillDistinct(a.data(), 1);
    FillDistinct(b.data(), 2);
    FillDistinct(c.data(), 3);
    for (const std::vector<BYTE> *r : {&a, &b, &c}) {
        const SHORT out = ((const OEMDEV *)r->data())->nOutPaperSize;
        ASSERT_TRUE(out != OEMDEV_OUTSIZE_SAME1 && out != OEMDEV_OUTSIZE_SAME2) << "the output size would follow";
    }
    struct Leaf {
        std::string name;
        DWORD off, cb;
        PDKEYRULE rule;
    };
    std::vector<Leaf> leaves;
    PdWalkFields(
        &g_PdRecord_OEMDEV,
        [](void *ctx, const PDFIELDLEAF *l) {
            static_cast<std::vector<Leaf> *>(ctx)->push_back({l->pszName, l->dwOffset, l->cbSize, l->rule});
        },
        &leaves);
    // The fields whose value came from the record named, or did not.
    auto misplaced = [&](const std::vector<BYTE> &got, auto expectFrom) {
        std::string bad;
        for (const Leaf &l : leaves) {
            const std::vector<BYTE> &want = *expectFrom(l);
            if (memcmp(got.data() + l.off, want.data() + l.off, l.cb))
                bad += l.name + (&want == &c ? " (kept expected) " : " (taken expected) ");
        }
        return bad;
    };

    // The full text.
    {
        SETTINGBUNDLE w = {}, r = {};
        w.pOEMDev = (OEMDEV *)a.data();
        DocPtr d(CreateSettingDoc());
        ASSERT_TRUE(ExchangeAllSections(SETTING_DIR_WRITE, d, &w));
        DocPtr back(Parse(Text(d)));
        std::vector<BYTE> got = c;
        r.pOEMDev = (OEMDEV *)got.data();
        ASSERT_TRUE(ExchangeAllSections(SETTING_DIR_READ, back, &r));
        FreeSettingBundle(&r);
        EXPECT_EQ(misplaced(got,
                            [&](const Leaf &l) {
                                const BYTE u = l.rule.byUse;
                                return u == PDKEY_NONE || u == PDKEY_EMPTY ? &c : &a;
                            }),
                  "");
    }

    // The favourite, for restore bytes all clear, all set and each group's
    // byte alone.
    PdSpoolReset();
    ASSERT_TRUE(PdAddPrinter(WSTR("P"), WSTR("FILE:"), WSTR("PCL XL Driver"), TRUE));
    HANDLE hp = nullptr;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)WSTR("P"), &hp, nullptr));
    const char *const kPersonsOwn[] = {"bEmailNotify",    "szEmailAddress", "szVTUserName", "szVTSectionName",
                                       "szSecurePrintId", "szBoxNum",       "szBoxFileName", "szUserName",
                                       "szDepartmentName", "szAccessNumber"};
    const BYTE kCases[][RESTORE_FLAGS] = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0, 0, 0},
        {0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0, 0},
    };
    for (const BYTE *restore : kCases) {
        SCOPED_TRACE(::testing::Message() << "restore bytes " << (int)restore[0] << (int)restore[1] << (int)restore[2]
                                          << (int)restore[3]);
        SETTINGBUNDLE w = {};
        InitEasySetHeader(&w.Header, WSTR("Fav"), nullptr, restore, 0, 0, 0, hp);
        w.pOEMDev = (OEMDEV *)b.data();
        EASYSETPRESET *fav = WriteEasySetPreset(&w);
        ASSERT_NE(fav, nullptr);
        std::vector<BYTE> got = c;
        SETTINGBUNDLE *r = ParsePresetSettings(hp, &fav->Header, fav->pText, (OEMDEV *)got.data());
        FreeEasySetPreset(fav);
        ASSERT_NE(r, nullptr);
        FreeSettingBundle(r);
        GlobalFree(r);
        EXPECT_EQ(misplaced(got,
                            [&](const Leaf &l) {
                                switch (l.rule.byUse) {
                                case PDKEY_EVERY: return &b;
                                case PDKEY_GROUP: return restore[l.rule.nGroup] ? &b : &c;
                                default: return &c;
                                }
                            }),
                  "");
        for (const char *own : kPersonsOwn) {
            bool found = false;
            for (const Leaf &l : leaves)
                if (l.name == own) {
                    found = true;
                    EXPECT_TRUE(!memcmp(got.data() + l.off, c.data() + l.off, l.cb)) << own << " was changed";
                }
            EXPECT_TRUE(found) << own;
        }
    }
    ClosePrinter(hp);
    PdSpoolReset();
}

} // namespace
