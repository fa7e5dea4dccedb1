// A page's view of its sheet: the accessors over a missing, an empty, a
// host-layout and a real sheet record; the defaults buffer from printer
// data or the module's template; copies of per-page lists; the device
// address of the sheet.
#include "pdbase.h"
#include "ui/pagectx.h"
#include "ui/pagehelp.h"
#include "pdmodule.h"
#include "system/prnquery.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string.h>

// Fields of packed records are compared by value (a reference to one may
// be misaligned).
template <class T> static T V(T v) { return v; }


namespace {

// A sheet record of the core with its DEVMODE image.
struct Sheet {
    // The sheet owns both blocks and ctx holds only the record's address in lParam, so a Sheet has
    // to outlive the use of its ctx.
    std::unique_ptr<SHEETSTATE> state{new SHEETSTATE()};
    std::unique_ptr<DRVDEVMODE> image{new DRVDEVMODE()};
    PAGECTX ctx = {};
    Sheet()
    {
        // With the bytes all zero a test sets just the fields its case depends on. A byLayout of 0
        // matters most: it lets the accessors read the record, whereas 1 makes them answer as if
        // there were no context.
        memset(state.get(), 0, sizeof *state);
        memset(image.get(), 0, sizeof *image);
        // The record points to its image instead of containing it, so a test can take the image
        // away by clearing this one pointer.
        state->pImage = image.get();
        ctx.lParam = (LPARAM)state.get();
    }
};

// The range is half-open: base + cb already lies outside. A block that starts inside therefore
// fits when its last byte, start + size - 1, is inside too.
bool Inside(const void *p, const void *base, size_t cb)
{
    return (const BYTE *)p >= (const BYTE *)base && (const BYTE *)p < (const BYTE *)base + cb;
}

} // namespace

TEST(PageContext, AccessorsWithoutContextOrInAHostLayout)
{
    Sheet host;
    // The fields below are set against the expected answers. A record that was read would give not
    // editable and not an application sheet, so the TRUE results show that the host layout is
    // recognised before these fields count.
    host.state->byLayout = 1;
    host.state->bEditable = 0;
    host.state->nSheetMode = SHEETMODE_DEVICE;
    for (const PAGECTX *c : {(const PAGECTX *)NULL, (const PAGECTX *)&host.ctx}) {
        SCOPED_TRACE(c ? "host layout" : "no context");
        EXPECT_EQ(GetPageOEMDev(c), nullptr);
        // A missing context gives the handle value -1, not NULL. NULL is what a readable record
        // with no printer stored gives, as the next test shows.
        EXPECT_EQ(GetPagePrinter(c), (HANDLE)(LONG_PTR)-1);
        EXPECT_EQ(GetPagePublicDM(c), nullptr);
        EXPECT_EQ(GetPageDevOption(c), nullptr);
        EXPECT_EQ(GetPageWork(c), nullptr);
        EXPECT_EQ(GetPageSavedOEMDev(c), nullptr);
        EXPECT_EQ(GetDefaultOEMDev(c), nullptr);
        EXPECT_EQ(GetPageAcquireInfo(c), nullptr);
        EXPECT_EQ(IsPageChanged(c), 0);
        EXPECT_TRUE(IsDocSheetEditable(c));
        EXPECT_TRUE(IsDevSheetEditable(c));
        EXPECT_TRUE(IsAppDocSheet(c));
    }
}

// The empty context differs from no context at all: it has a readable record of zeros. So the
// printer is NULL instead of -1 and the sheets are not editable, while mode 0 still counts as an
// application's sheet.
TEST(PageContext, EmptyContextStaysInsideItsZeroRecord)
{
    PAGECTX *c = GetEmptyPageCtx();
    const void *rec = (const void *)c->lParam;
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(GetPageOEMDev(c), nullptr);
    EXPECT_EQ(GetPagePrinter(c), (HANDLE)NULL);
    EXPECT_EQ(GetPageDevOption(c), nullptr);
    EXPECT_FALSE(IsDocSheetEditable(c));
    EXPECT_FALSE(IsDevSheetEditable(c));
    EXPECT_TRUE(IsAppDocSheet(c));
    EXPECT_EQ(IsPageChanged(c), 0);
    // The first and the last byte of the work area are both checked, so a caller may use the whole
    // area of the empty context without leaving the record.
    EXPECT_TRUE(Inside(GetPageWork(c), rec, SHEETSTATE_SIZE));
    EXPECT_TRUE(Inside((BYTE *)GetPageWork(c) + SHEETWORK_SIZE - 1, rec, SHEETSTATE_SIZE));
    EXPECT_TRUE(Inside((BYTE *)GetPageAcquireInfo(c) + DEVACQINFO_SIZE - 1, rec, SHEETSTATE_SIZE));
    EXPECT_TRUE(Inside(GetPageSavedOEMDev(c), rec, SHEETSTATE_SIZE));
    // List numbers start at 1, so this asks for the first list, whose pointer is zero in the empty
    // record.
    EXPECT_EQ(GetPagePerPageList(c, 1), nullptr);
}

TEST(PageContext, AccessorsReachTheSheetAtTheirOffsets)
{
    Sheet s;
    s.state->hPrinter = (HANDLE)(LONG_PTR)0x1234;
    s.state->bEditable = 1;
    // A value other than 1 shows that the stored number comes back as it is and is not reduced to
    // TRUE.
    s.state->bChanged = 7;
    const BYTE *rec = (const BYTE *)s.state.get(), *img = (const BYTE *)s.image.get();
    // The offsets are written as plain numbers on purpose. Taken from the structures they would
    // move along with a changed field or packing, and the test would no longer notice that the
    // record layout had shifted.
    EXPECT_EQ((const BYTE *)GetPageOEMDev(&s.ctx), img + 224);
    EXPECT_EQ((const BYTE *)GetPagePublicDM(&s.ctx), img);
    EXPECT_EQ((const BYTE *)GetPageDevOption(&s.ctx), img + 10948);
    EXPECT_EQ((const BYTE *)GetPageWork(&s.ctx), rec + 54990);
    EXPECT_EQ((const BYTE *)GetPageSavedOEMDev(&s.ctx), rec + 44224);
    EXPECT_EQ((const BYTE *)GetPageAcquireInfo(&s.ctx), rec + 58548);
    EXPECT_EQ(GetPagePrinter(&s.ctx), (HANDLE)(LONG_PTR)0x1234);
    EXPECT_EQ(IsPageChanged(&s.ctx), 7);
    EXPECT_TRUE(IsDocSheetEditable(&s.ctx));
    // Without an image the records inside it are missing.
    s.state->pImage = NULL;
    // The result has to be a real null. Adding the offset to a null image would give the address
    // 224, which a caller's null check would let through.
    EXPECT_EQ(GetPageOEMDev(&s.ctx), nullptr);
    EXPECT_EQ(GetPageDevOption(&s.ctx), nullptr);
    // The work area lies in the record itself, at 54990, so it does not depend on the image.
    EXPECT_NE(GetPageWork(&s.ctx), nullptr);
    // Sheet modes: only an application's document properties count.
    static const struct { LONG mode; BOOL app; } modes[] = {{0, TRUE}, {1, TRUE}, {2, FALSE}, {3, FALSE}};
    // The image is still missing here, so the mode is evidently taken from the record alone.
    for (const auto &m : modes) {
        s.state->nSheetMode = m.mode;
        EXPECT_EQ(IsAppDocSheet(&s.ctx), m.app) << m.mode;
    }
}

// The defaults buffer on a printer of the spooler stand-in, with the
// module's template and a description of A4 and Letter.
class DefaultOEMDevTest : public ::testing::Test {
protected:
    Sheet s;
    // Two rows are filled in; the third stays zero, and its empty keyword ends the table.
    PAPERSIZEITEM papers[3] = {};
    // The module's model keeps a plain pointer to this set, so TearDown has to clear it before the
    // fixture goes away.
    FEATURESET fs = {};
    HANDLE h = NULL;

    void SetUp() override
    {
        PdSpoolReset();
        PdRegistryReset();
        // The model is initialised first, so that the template colour and the feature set assigned
        // afterwards are the values the tests see.
        InitModel(&PdModule()->Model, TRUE);
        PdModule()->Model.Template.nColorMode = 0;
        Paper(papers[0], "A4", 9, 2100, 2970);
        Paper(papers[1], "Letter", 1, 2159, 2794);
        fs.pPaperSize = papers;
        PdModule()->Model.pFeatureSet = &fs;
        // Country 44 selects A4 and measure 0 gives unit 0. Tests that want Letter and unit 1
        // override both before they ask for the defaults.
        PdSetLocaleInfo(LOCALE_ICOUNTRY, u"44");
        PdSetLocaleInfo(LOCALE_IMEASURE, u"0");
    }
    void TearDown() override
    {
        PdSetLocaleInfo(LOCALE_ICOUNTRY, NULL);
        PdSetLocaleInfo(LOCALE_IMEASURE, NULL);
        // The module outlives the fixture, and the pointer would otherwise refer to a destroyed
        // feature set in the next test.
        PdModule()->Model.pFeatureSet = NULL;
        // The handle is closed before the spooler is reset, while its printer still exists. It is
        // NULL if the test opened none.
        if (h)
            ClosePrinter(h);
        PdSpoolReset();
        PdRegistryReset();
    }
    static void Paper(PAPERSIZEITEM &r, const char *kw, LONG id, LONG cx, LONG cy)
    {
        r.cbSize = sizeof r;
        strcpy(r.szKeyword, kw);
        r.nId = id;
        r.nPaperWidth = cx;
        r.nPaperLength = cy;
        // Four different margins, so that two sides exchanged in a copy would show.
        r.rcPaperMargin = {42, 43, 44, 45};
    }
    // An ASSERT that fails in here ends this helper only; the calling test carries on with its
    // next statement.
    void Printer(const char16_t *driver)
    {
        ASSERT_TRUE(PdAddPrinter(u"P1", u"USB001", driver, TRUE));
        ASSERT_TRUE(OpenPrinterW((LPWSTR)u"P1", &h, NULL));
        s.state->hPrinter = h;
    }
    void StoreDefaults(DWORD cb, BYTE fill)
    {
        std::unique_ptr<BYTE[]> v(new BYTE[cb]);
        memset(v.get(), fill, cb);
        ASSERT_EQ(PdSetPrinterDataRaw(u"P1", NULL, u"DefaultOEMDEV", REG_BINARY, v.get(), cb), (DWORD)ERROR_SUCCESS);
    }
};

TEST_F(DefaultOEMDevTest, StoredDefaultsOfExactlyOneRecord)
{
    Printer(u"Model Driver");
    // The fill differs from what the template would give, so finding it in each byte proves that
    // the whole record came from the stored value.
    StoreDefaults(OEMDEV_SIZE, 0x5A);
    OEMDEV *d = GetDefaultOEMDev(&s.ctx);
    // The result is a buffer inside the sheet record, at 33648, and not an allocation, so the
    // caller must not free it.
    ASSERT_EQ((const BYTE *)d, (const BYTE *)s.state.get() + 33648);
    for (size_t i = 0; i < OEMDEV_SIZE; i++)
        ASSERT_EQ(((const BYTE *)d)[i], 0x5A) << i;
    // With a NULL buffer the call only answers whether a usable value is stored.
    EXPECT_TRUE(ReadDefaultOEMDevData(h, NULL));
}

TEST_F(DefaultOEMDevTest, ShortValueGivesTheTemplateWithTheLocalesPaper)
{
    Printer(u"Model Driver");
    // One byte short is enough to reject the value entirely; none of the 0x5A bytes may be mixed
    // into the template.
    StoreDefaults(OEMDEV_SIZE - 1, 0x5A);
    EXPECT_FALSE(ReadDefaultOEMDevData(h, NULL));
    // Country 1 selects Letter, id 1, whose row gives 2159 by 2794, and measure 1 sets the units
    // to 1. Both differ from the values made in SetUp.
    PdSetLocaleInfo(LOCALE_ICOUNTRY, u"1");
    PdSetLocaleInfo(LOCALE_IMEASURE, u"1");
    OEMDEV *d = GetDefaultOEMDev(&s.ctx);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nPaperSize, 1);
    EXPECT_EQ(d->sizPaper.cx, 2159);
    EXPECT_EQ(d->sizPaper.cy, 2794);
    EXPECT_EQ(d->rcMargin.left, 42);
    EXPECT_EQ(d->rcMargin.bottom, 45);
    EXPECT_EQ(+d->byUnitInUserDefPaper, 1);
    EXPECT_EQ(+d->byTABImageShiftUnit, 1);
    EXPECT_EQ(memcmp(d->dwSignature, "SPLX", 4), 0);
    EXPECT_NE(+d->nColorMode, OEMDEV_COLOR_GREY);
}

TEST_F(DefaultOEMDevTest, MonochromeDriverDefaultsToGrey)
{
    // No defaults are stored, so the template is used, and the driver name is what differs from
    // the previous test. Its colour becomes grey although the template was set to 0.
    Printer(u"Model Driver Mono");
    OEMDEV *d = GetDefaultOEMDev(&s.ctx);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(+d->nColorMode, OEMDEV_COLOR_GREY);
    EXPECT_EQ(d->nPaperSize, 9);  // A4 outside countries 1 and 2
    EXPECT_EQ(+d->byUnitInUserDefPaper, 0);
}

TEST(PerPageList, CopiesHeaderAndEveryEntry)
{
    for (DWORD count : {0u, 3u}) {
        SCOPED_TRACE(count);
        PERPAGELIST src;
        memset(&src, 0, sizeof src);
        src.szName[0] = 'L';
        src.nCount = count;
        src.TabPaper[0] = 9;
        // The extra byte keeps the array from being empty at count 0, and the comparison below
        // still has a valid address for its zero bytes.
        std::unique_ptr<BYTE[]> entries(new BYTE[count * PERPAGE_ENTRY_SIZE + 1]);
        // Neighbouring bytes differ (0, 7, 14 and so on, with 37 * 7 = 259 stored as 3), so
        // entries copied to a shifted place would not compare equal.
        for (DWORD i = 0; i < count * PERPAGE_ENTRY_SIZE; i++)
            entries[i] = (BYTE)(i * 7);
        src.pEntries = count ? entries.get() : NULL;
        PERPAGELIST *copy = DupPerPageList(&src);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(V(copy->nCount), count);
        EXPECT_EQ(copy->szName[0], 'L');
        EXPECT_EQ(copy->TabPaper[0], 9);
        // The copy has an entry pointer even for count 0, where the source has none. It is never
        // the source's own pointer, so either list can be freed without harming the other.
        ASSERT_NE(V(copy->pEntries), nullptr);
        EXPECT_NE(V(copy->pEntries), V(src.pEntries));
        EXPECT_EQ(memcmp(copy->pEntries, entries.get(), count * PERPAGE_ENTRY_SIZE), 0);
        FreePerPageList(copy);
    }
    EXPECT_EQ(DupPerPageList(NULL), nullptr);
    FreePerPageList(NULL);
}

TEST(PerPageList, TabPaperUsedByTheCoverSettingsList)
{
    Sheet s;
    OEMDEV *p = GetPageOEMDev(&s.ctx);
    std::unique_ptr<BYTE[]> entries(new BYTE[3 * PERPAGE_ENTRY_SIZE]());
    PERPAGELIST list;
    memset(&list, 0, sizeof list);
    list.pEntries = entries.get();
    // Lists are numbered from 1 and stored from index 0, so list 3 sits in slot 2. The slot only
    // borrows the address of the local list.
    GetPageWork(&s.ctx)->pPerPageList[3 - 1] = (BYTE *)&list;
    p->CoverMFP.nPerPageList = 3;
    p->CoverMFP.bUsePerPageSet = 1;
    EXPECT_FALSE(IsPerPageTabPaperUsed(&s.ctx));  // no entries
    list.nCount = 3;
    EXPECT_FALSE(IsPerPageTabPaperUsed(&s.ctx));  // none uses tab paper
    // This is the third entry, index 2. The flag is four bytes wide and only its highest byte is
    // set, so a check of the low byte alone would miss it.
    entries[2 * PERPAGE_ENTRY_SIZE + PERPAGE_ENTRY_TABFLAG + 3] = 1;  // the flag's high byte
    EXPECT_TRUE(IsPerPageTabPaperUsed(&s.ctx));
    list.nCount = 2;                               // the entry lies beyond the count
    EXPECT_FALSE(IsPerPageTabPaperUsed(&s.ctx));
    list.nCount = 3;
    // The list still has its flagged entry, but the cover settings no longer use a list, and that
    // alone decides the answer.
    p->CoverMFP.bUsePerPageSet = 0;
    EXPECT_FALSE(IsPerPageTabPaperUsed(&s.ctx));
    p->CoverMFP.bUsePerPageSet = 1;
    p->CoverMFP.nPerPageList = 11;                 // no such list
    EXPECT_FALSE(IsPerPageTabPaperUsed(&s.ctx));
    EXPECT_FALSE(IsPerPageTabPaperUsed(NULL));
}
