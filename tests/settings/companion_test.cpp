// The companion sections: a round trip per section through the text, the
// restore gates, hostile counts and the printer-form number.
#include "settingtest.h"
#include "stores/settingrows.h"
#include "pdplat/testapi_spool.h"
#include <winspool.h>
#include <functional>
#include <vector>

using namespace settingtest;

namespace {

// The Exchange functions are driven in both directions. For a round trip, Fill writes distinct
// values into zeroed records, RoundTrip sends them through a document and its text into a second
// bundle, and the records are compared as raw bytes. Other tests read hand-written text to reach
// an older key layout, counts out of range, restore flags and a stored preset. Bundle owns what is
// hung into it and releases it at the end. kAll sets eight restore flags, for reads that should
// not be held back by a gate.
const BYTE kAll[RESTORE_FLAGS] = {1, 1, 1, 1, 1, 1, 1, 1};

// Fills the carried fields of one record with values that differ per field
// and per entry (texts: short, with characters to escape).
void Fill(BYTE *base, const SETTINGROW *rows, DWORD n, DWORD seed)
{
    // Only the fields named by the rows are written. Everything else must already be zero, because
    // the tests compare whole records and the reader starts from zeroed ones.
    for (DWORD i = 0; i < n; i++) {
        BYTE *p = base + rows[i].dwOffset;
        // Rows lie 7 apart and seeds 131 apart: seed 0 gives 1, 8, 15 and seed 1 starts at 132. A
        // swapped field or entry therefore shows in the comparison.
        const DWORD v = seed * 131 + i * 7 + 1;
        switch (rows[i].byKind) {
        // The top bit is set so that a sign mistake shows: v = 1 gives 0x81, which is 129 as an
        // unsigned byte and -127 as a signed one.
        case PDFK_BYTE: case PDFK_CHAR: p[0] = (BYTE)(v | 0x80); break;
        // The bytes are stored low first, so v = 1 gives 0x9001: 36865 unsigned, -28671 signed.
        case PDFK_WORD: case PDFK_SHORT: p[0] = (BYTE)v, p[1] = 0x90; break;
        case PDFK_DWORD: case PDFK_LONG: p[0] = (BYTE)v, p[1] = 2, p[2] = 3, p[3] = 0xF4; break;
        case PDFK_TEXTA: snprintf((char *)p, rows[i].cbSize, "t\"%u\\", (unsigned)v); break;
        case PDFK_TEXTW: {
            const char16_t t[] = {u'w', (char16_t)(u'A' + v % 26), u'\u00e9', u'\n', u'"', 0};
            // The sample takes 12 bytes with its terminator. A smaller field gets cbSize - 2
            // bytes, and its last character stays the zero that was there before, so the record
            // must have been cleared.
            memcpy(p, t, rows[i].cbSize < sizeof(t) ? rows[i].cbSize - 2 : sizeof(t));
            break;
        }
        }
    }
}

// Writes with one serialiser, goes through the text, reads into a fresh
// bundle with the other; returns the text.
W RoundTrip(SETTINGBUNDLE &src, SETTINGBUNDLE &dst, const std::function<BOOL(int, SETTINGDOC *, SETTINGBUNDLE *)> &f)
{
    // EXPECT is used throughout because the ASSERT macros return without a value and cannot stand
    // in a function that returns one.
    DocPtr d(CreateSettingDoc());
    EXPECT_TRUE(f(SETTING_DIR_WRITE, d, &src));
    W t = Text(d);
    DocPtr back(Parse(t));
    EXPECT_TRUE(f(SETTING_DIR_READ, back, &dst));
    return t;
}

// GPTR gives fixed, zeroed memory, so the result is used directly as a pointer and Fill can leave
// fields untouched. The count is widened before multiplying, so the product is formed in SIZE_T.
BYTE *Alloc(DWORD n, DWORD cb)
{
    return (BYTE *)GlobalAlloc(GPTR, (SIZE_T)n * cb);
}

// A bundle for the stack with its own OEMDEV. It must not be copied: the copy would point at the
// source's oem, and both destructors would release the same lists.
struct Bundle : SETTINGBUNDLE {
    OEMDEV oem;
    Bundle()
    {
        // The cast limits the clearing to the base part. It has to come before pOEMDev is set, or
        // the pointer would be wiped again.
        memset((SETTINGBUNDLE *)this, 0, sizeof(SETTINGBUNDLE));
        memset(&oem, 0, sizeof(oem));
        pOEMDev = &oem;
    }
    ~Bundle() { FreeSettingBundle(this); }
};

TEST(CompanionSections, PerPageListsRoundTrip)
{
    Bundle src, dst;
    // List 0 is present but empty and list 3 has three entries; the other eight stay null. Section
    // names count from 1, so index 3 becomes [InterSheet4].
    for (int k : {0, 3}) {
        PERPAGELIST *pl = (PERPAGELIST *)Alloc(1, sizeof(PERPAGELIST));
        Fill((BYTE *)pl, g_PerPageHeadRows, 1, k);
        Fill((BYTE *)pl, g_TabPaperRows, 9, k);
        // Set after the fills, so that the count always agrees with the entries allocated below.
        pl->nCount = k ? 3 : 0;
        pl->pEntries = pl->nCount ? Alloc(pl->nCount, PERPAGE_ENTRY_SIZE) : nullptr;
        for (DWORD i = 0; i < pl->nCount; i++)
            Fill(pl->pEntries + i * PERPAGE_ENTRY_SIZE, g_PerPageListDesc.pRows, g_PerPageListDesc.nRows, i + k);
        src.apPerPageList[k] = pl;
    }
    W t = RoundTrip(src, dst, [](int dir, SETTINGDOC *d, SETTINGBUNDLE *b) {
        return ExchangeInterSheetSections(dir, d, b, kAll);
    });
    EXPECT_NE(t.find(u"[InterSheet4]\r\nInterSheetListName="), W::npos);
    EXPECT_EQ(t.find(u"[InterSheet2]"), W::npos); // a missing list is not written
    for (int k = 0; k < 10; k++) {
        ASSERT_NE(dst.apPerPageList[k], nullptr) << k; // every list exists after reading
        const PERPAGELIST *a = src.apPerPageList[k], *b = dst.apPerPageList[k];
        const DWORD na = a ? a->nCount : 0, nb = b->nCount; // packed fields, read by value
        if (!a) {
            EXPECT_EQ(nb, 0u);
            EXPECT_EQ(b->szName[0], 0);
            continue;
        }
        EXPECT_EQ(0, memcmp(a->szName, b->szName, sizeof(a->szName)));
        EXPECT_EQ(0, memcmp(a->TabPaper, b->TabPaper, sizeof(a->TabPaper)));
        ASSERT_EQ(na, nb);
        // The empty list has no entry array, so there is nothing to compare.
        if (na) {
            EXPECT_EQ(0, memcmp(a->pEntries, b->pEntries, na * PERPAGE_ENTRY_SIZE));
        }
    }
}

TEST(CompanionSections, FormListsRoundTripForBothModelKinds)
{
    for (BOOL soft : {TRUE, FALSE}) {
        Bundle src, dst;
        // The target needs its model kind before the read, since that decides which form keys
        // apply; it is not taken from the text.
        src.bSoftOverlay = dst.bSoftOverlay = soft;
        const SETTINGLISTDESC &d = soft ? g_SoftFormListDesc : g_PrnFormListDesc;
        src.nFormCount = 2;
        src.pFormList = (FORMENTRY *)Alloc(2, sizeof(FORMENTRY));
        for (DWORD i = 0; i < 2; i++) Fill((BYTE *)&src.pFormList[i], d.pRows, d.nRows, i);
        W t = RoundTrip(src, dst, [](int dir, SETTINGDOC *doc, SETTINGBUNDLE *b) {
            return ExchangeOverlaySection(dir, doc, b, kAll);
        });
        ASSERT_EQ(dst.nFormCount, 2u);
        EXPECT_EQ(0, memcmp(src.pFormList, dst.pFormList, 2 * sizeof(FORMENTRY))) << soft;
        if (!soft) {
            EXPECT_NE(t.find(u"Form2.nFormNumber="), W::npos); // the name keeps its own key
        }
    }
}

TEST(CompanionSections, OlderTextWithTheFormNumberUnderTheNameKey)
{
    // The cleared bundle has bSoftOverlay at 0, which selects the printer forms.
    Bundle b;
    DocPtr d(Parse(U("[Overlay]\r\nFormListNum=2\r\nForm1.szFname=\"A.FRM\"\r\nForm1.szFormName=\"12\"\r\n"
                     "Form2.szFname=\"B.FRM\"\r\nForm2.szFormName=\"Letterhead\"\r\nForm2.nFormNumber=7")));
    ASSERT_TRUE(ExchangeOverlaySection(SETTING_DIR_READ, d, &b, kAll));
    ASSERT_EQ(b.nFormCount, 2u);
    // Form1 has no nFormNumber, so its numeric name "12" becomes the number and the name is left
    // empty. Form2 has its own number key, so its name stays a name.
    EXPECT_EQ(b.pFormList[0].Prn.nFormNumber, 12);
    EXPECT_STREQ(b.pFormList[0].Prn.szFormName, "");
    EXPECT_EQ(b.pFormList[1].Prn.nFormNumber, 7);
    EXPECT_STREQ(b.pFormList[1].Prn.szFormName, "Letterhead");
}

TEST(CompanionSections, WatermarksAndOrderRoundTripAndFollowTheirGates)
{
    Bundle src;
    src.nWmPrivateCount = 2, src.nWmPublicCount = 1, src.nWmOrderCount = 3;
    src.pWmPrivate = (WMARKINFO *)Alloc(2, sizeof(WMARKINFO));
    src.pWmPublic = (WMARKINFO *)Alloc(1, sizeof(WMARKINFO));
    src.pWmOrder = (WMORDER *)Alloc(3, sizeof(WMORDER));
    for (DWORD i = 0; i < 2; i++) Fill((BYTE *)&src.pWmPrivate[i], g_WmPrivateListDesc.pRows, 16, i);
    Fill((BYTE *)src.pWmPublic, g_WmPublicListDesc.pRows, 16, 9);
    for (DWORD i = 0; i < 3; i++) Fill((BYTE *)&src.pWmOrder[i], g_WmOrderListDesc.pRows, 2, i);
    DocPtr d(CreateSettingDoc());
    // Writing passes no flags; the gates are tested on the reads below.
    ASSERT_TRUE(ExchangeWatermarkSection(FALSE, SETTING_DIR_WRITE, d, &src, nullptr));
    ASSERT_TRUE(ExchangeWatermarkSection(TRUE, SETTING_DIR_WRITE, d, &src, nullptr));
    ASSERT_TRUE(ExchangeWatermarkOrderSection(SETTING_DIR_WRITE, d, &src, nullptr));
    DocPtr back(Parse(Text(d)));
    // The first flag governs all three lists: with b5 at 0 even the public list stays empty
    // although b6 is 1. With b6 at 0 only the public list is dropped, and the order keeps its
    // three entries.
    struct Case {
        BYTE b5, b6;
        DWORD priv, pub, order;
    } cases[] = {{1, 1, 2, 1, 3}, {1, 0, 2, 0, 3}, {0, 1, 0, 0, 0}};
    for (const Case &c : cases) {
        // Each case reads the same parsed document into a new bundle, so no list from an earlier
        // case can be counted.
        Bundle dst;
        BYTE flags[RESTORE_FLAGS] = {};
        flags[RESTORE_WATERMARK] = c.b5, flags[RESTORE_WM_PUBLIC] = c.b6;
        ASSERT_TRUE(ExchangeWatermarkSection(FALSE, SETTING_DIR_READ, back, &dst, flags));
        ASSERT_TRUE(ExchangeWatermarkSection(TRUE, SETTING_DIR_READ, back, &dst, flags));
        ASSERT_TRUE(ExchangeWatermarkOrderSection(SETTING_DIR_READ, back, &dst, flags));
        EXPECT_EQ(dst.nWmPrivateCount, c.priv);
        EXPECT_EQ(dst.nWmPublicCount, c.pub);
        EXPECT_EQ(dst.nWmOrderCount, c.order);
        if (c.priv) {
            EXPECT_EQ(0, memcmp(dst.pWmPrivate, src.pWmPrivate, 2 * sizeof(WMARKINFO)));
        }
        if (c.pub) {
            EXPECT_EQ(0, memcmp(dst.pWmPublic, src.pWmPublic, sizeof(WMARKINFO)));
        }
        if (c.order) {
            EXPECT_EQ(0, memcmp(dst.pWmOrder, src.pWmOrder, 3 * sizeof(WMORDER)));
        }
    }
}

TEST(CompanionSections, DeviceSectionsAndCustomPapersRoundTrip)
{
    Bundle src, dst;
    DEVOPTION &o = src.DevOption;
    o.nOptionCount = 5;
    // Gives -7, 999996, 1999999 and so on: one negative value and several long ones.
    for (DWORD i = 0; i < 5; i++) o.nOptionValue[i] = (LONG)(i * 1000003u) - 7;
    // Tray rows have offsets from one TrayInfo element, while the three groups below have offsets
    // from the start of DEVOPTION, hence the different bases.
    for (DWORD t = 0; t < DEVOPTION_TRAYS; t++) Fill((BYTE *)&o.TrayInfo[t], g_SourceTrayRows, 6, t);
    Fill((BYTE *)&o, g_AcquisitionRows, 3, 1);
    Fill((BYTE *)&o, g_InitialSettingRows, 5, 2);
    Fill((BYTE *)&o, g_QuorideckRows, 1, 3);
    src.CustomPaper.PaperCount = 2;
    for (DWORD i = 0; i < 2; i++) Fill((BYTE *)&src.CustomPaper.Paper[i], g_CustomPaperListDesc.pRows, 9, i);
    W t = RoundTrip(src, dst, [](int dir, SETTINGDOC *d, SETTINGBUNDLE *b) {
        // The results are joined with &= rather than &&, so a failing section does not keep the
        // later ones from running.
        BOOL ok = ExchangeDeviceOptionSection(dir, d, b);
        ok &= ExchangeSourceTraySection(dir, d, b);
        ok &= ExchangeAcquisitionSection(dir, d, b);
        ok &= ExchangeInitialSettingSection(dir, d, b);
        ok &= ExchangeQuorideckSection(dir, d, b);
        ok &= ExchangeCustomPaperSection(dir, d, b);
        return ok;
    });
    // The whole structure is compared, so options beyond the five in use must also have stayed
    // zero.
    EXPECT_EQ(0, memcmp(&src.DevOption, &dst.DevOption, sizeof(DEVOPTION)));
    EXPECT_EQ(0, memcmp(&src.CustomPaper, &dst.CustomPaper, sizeof(CUSTOMPAPERDATA)));
    // This spelling of the section name belongs to the text format; the section order test expects
    // it too.
    EXPECT_NE(t.find(u"[AcquistionSetting]\r\nAutoAcquisition="), W::npos);
    EXPECT_NE(t.find(u"PaperPrePunched10="), W::npos); // sixty tray keys always
}

TEST(CompanionSections, CountsBeyondTheCapacityAreCutAndReported)
{
    // Each count lies outside its capacity: 65 options are cut to 64, -5 papers become 0, and
    // 4000000000 watermarks become 20, not 0 as a signed reading would suggest. 1073741824 is
    // 2^30, where the size of entries of four bytes or more no longer fits in 32 bits.
    struct Case {
        const char *text;
        std::function<DWORD(SETTINGBUNDLE &)> count;
        DWORD expect;
        std::function<BOOL(SETTINGDOC *, SETTINGBUNDLE *)> read;
    } cases[] = {
        {"[DeviceOption]\r\nOptionCount=65\r\nOption65=1", [](SETTINGBUNDLE &b) { return b.DevOption.nOptionCount; }, 64,
         [](SETTINGDOC *d, SETTINGBUNDLE *b) { return ExchangeDeviceOptionSection(0, d, b); }},
        {"[CustomPaper]\r\nPaperCount=11", [](SETTINGBUNDLE &b) { return (DWORD)b.CustomPaper.PaperCount; }, 10,
         [](SETTINGDOC *d, SETTINGBUNDLE *b) { return ExchangeCustomPaperSection(0, d, b); }},
        {"[CustomPaper]\r\nPaperCount=-5", [](SETTINGBUNDLE &b) { return (DWORD)b.CustomPaper.PaperCount; }, 0,
         [](SETTINGDOC *d, SETTINGBUNDLE *b) { return ExchangeCustomPaperSection(0, d, b); }},
        {"[Watermark_Private]\r\nWMInfoCnt=4000000000", [](SETTINGBUNDLE &b) { return b.nWmPrivateCount; }, 20,
         [](SETTINGDOC *d, SETTINGBUNDLE *b) { return ExchangeWatermarkSection(FALSE, 0, d, b, kAll); }},
        {"[Watermark_Public]\r\nWMInfoCnt=31", [](SETTINGBUNDLE &b) { return b.nWmPublicCount; }, 30,
         [](SETTINGDOC *d, SETTINGBUNDLE *b) { return ExchangeWatermarkSection(TRUE, 0, d, b, kAll); }},
        {"[InterSheet1]\r\nISPerPageNum=1073741824",
         [](SETTINGBUNDLE &b) { return b.apPerPageList[0]->nCount; }, SETTING_MAX_PERPAGE_ENTRIES,
         [](SETTINGDOC *d, SETTINGBUNDLE *b) { return ExchangeInterSheetSections(0, d, b, kAll); }},
    };
    for (const Case &c : cases) {
        Bundle b;
        DocPtr d(Parse(U(c.text)));
        // Cleared for each case, or the error left by the previous one would satisfy the check
        // below.
        SetLastError(0);
        // The read reports failure but still leaves the cut count in the bundle, so a caller sees
        // both.
        EXPECT_FALSE(c.read(d, &b)) << c.text;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA) << c.text;
        EXPECT_EQ(c.count(b), c.expect) << c.text;
    }
}

TEST(CompanionSections, AllSectionsStandInTheirOrder)
{
    Bundle b;
    // One list is enough to show that only present lists get a section: [InterSheet1] appears
    // without 2 to 10, while the overlay and watermark sections appear even with no entries.
    b.apPerPageList[0] = (PERPAGELIST *)Alloc(1, sizeof(PERPAGELIST));
    DocPtr d(CreateSettingDoc());
    ASSERT_TRUE(ExchangeAllSections(SETTING_DIR_WRITE, d, &b));
    std::string order;
    // The linked list keeps the order of writing. Section names are plain ASCII, so narrowing each
    // character loses nothing.
    for (const SETTINGSECT *s = d->pFirstSect; s; s = s->pNextSect) {
        for (const WCHAR *w = s->pszName; *w; w++) order += (char)*w;
        order += ' ';
    }
    EXPECT_EQ(order, "DriverInfo EasySetName OEMDEV InterSheet1 Overlay Watermark_Private Watermark_Public "
                     "Watermark_Order DeviceOption SourceTraySetting AcquistionSetting InitialSetting Quorideck "
                     "CustomPaper ");
    // The preset subset leaves the output method and the device sections out.
    DocPtr p(CreateSettingDoc());
    ASSERT_TRUE(ExchangePresetSections(SETTING_DIR_WRITE, p, &b));
    EXPECT_EQ(FindSettingSect(p, WSTR("DeviceOption")), nullptr);
    EXPECT_EQ(FindSettingLine(FindSettingSect(p, WSTR("OEMDEV")), WSTR("nOutputMethod")), nullptr);
}

} // namespace

namespace {

// A stored preset's text read into a bundle: restore byte 0 keeps the
// paper and margins; a printer whose driver name ends in "Mono" prints
// grey whatever the preset says.
TEST(PresetSettings, RestoreFlagsAndTheMonoDriver)
{
    const W text = U("[DriverInfo]\r\nmodel=\"PCL XL Driver\"\r\n[EasySetName]\r\nname=\"Mine\"\r\n[OEMDEV]\r\n"
                     "rcMargin.left=7\r\nnCopies=3\r\nnColorMode=0\r\n[Watermark_Private]\r\nWMInfoCnt=1\r\n"
                     "WMInfo1.szWmkStr=\"W\"\r\n");
    EASYSETHEADER h = {};
    // The length is in bytes, not characters, and leaves out the terminator.
    h.cbText = (DWORD)(text.size() * sizeof(WCHAR));
    h.byRestore[RESTORE_COPIES] = 1;
    h.byRestore[RESTORE_WATERMARK] = 1;
    // The text asks for colour mode 0 and the record starts at 2, so 0 proves that the preset was
    // read and 1 that the driver name overruled it.
    struct Case {
        const WCHAR *driver;
        BYTE colour;
    } cases[] = {{WSTR("PCL XL Driver"), 0}, {WSTR("PCL XL Driver Mono"), 1}};
    for (const Case &c : cases) {
        // Both cases use the printer name P with different drivers, so the spooler state is
        // cleared before each.
        PdSpoolReset();
        ASSERT_TRUE(PdAddPrinter(WSTR("P"), WSTR("FILE:"), c.driver, TRUE));
        HANDLE hp = nullptr;
        ASSERT_TRUE(OpenPrinterW((LPWSTR)WSTR("P"), &hp, nullptr));
        OEMDEV oem;
        memset(&oem, 0, sizeof(oem));
        oem.rcMargin.left = 50;
        oem.nColorMode = 2;
        SETTINGBUNDLE *b = ParsePresetSettings(hp, &h, (const WCHAR *)text.data(), &oem);
        ClosePrinter(hp);
        ASSERT_NE(b, nullptr);
        // The text says 7, but restore byte 0 is not set, so the margin of 50 from before the call
        // must remain. The copies flag is set, so nCopies comes from the text.
        EXPECT_EQ(oem.rcMargin.left, 50);
        EXPECT_EQ(oem.nCopies, 3);
        EXPECT_EQ(oem.nColorMode, c.colour);
        EXPECT_EQ(W((const char16_t *)b->Header.szName), u"Mine");
        ASSERT_EQ(b->nWmPrivateCount, 1u);
        EXPECT_EQ(b->pWmPrivate[0].szWmkStr[0], 'W');
        EXPECT_EQ(b->apPerPageList[0], nullptr); // restore byte 4 is 0: not read
        // Release takes two steps in this order: FreeSettingBundle needs the pointers inside the
        // bundle, and GlobalFree then gives back the block itself.
        FreeSettingBundle(b);
        GlobalFree(b);
    }
    PdSpoolReset();
}

} // namespace
