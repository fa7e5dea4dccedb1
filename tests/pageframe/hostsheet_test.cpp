// The plug-in host's sheet layout over a synthetic record: every accessor in
// both of its records, the permissions from the host's flags, the host
// operations on the host's option items and apply callback, and the
// spooling adjustments.  The core's layout makes every host operation
// return at once.
#include "pfixture.h"
#include "pageframe/hostops.h"
#include "ui/hostsheet.h"
#include "model/pagesync.h"
#include "feature/localepaper.h"
#include "pdplat/testapi_spool.h"
#include <compstui.h>
#include <winspool.h>
#include <string.h>
#include <memory>
#include <vector>

namespace {

// What the host's update function was given, with the item's flags as they stood at that moment.
// The flags have to be copied during the call, because the item is hidden again afterwards.
struct UpdateCall {
    void *item;
    void *uiObj;
    DWORD prev, mode, flagsDuringCall;
};
// Global, because the host calls plain functions that get no pointer to the test. SetUp empties
// it.
std::vector<UpdateCall> g_updates;

HRESULT WINAPI RecordUpdate(HOSTDRIVERUI *, void *pUiObj, void *pItem, DWORD prev, DWORD mode)
{
    g_updates.push_back({pItem, pUiObj, prev, mode, ((OPTITEM *)pItem)->Flags});
    return S_OK;
}

// What the host's apply callback was given. userData is kept as a bare number, and the apply test
// reads the block behind it after the call has returned.
struct CallbackCall {
    WORD reason;
    ULONG_PTR userData;
    HOSTCUIPPARAM *host;
};
std::vector<CallbackCall> g_callbacks;

LONG WINAPI RecordCallback(struct _CPSUICBPARAM *p, HOSTCUIPPARAM *host)
{
    CPSUICBPARAM *cb = (CPSUICBPARAM *)p;
    g_callbacks.push_back({cb->Reason, cb->UserData, host});
    return 1;
}

// Only the update entry is filled. The five before it are null, so the code under test must not
// call them.
const HOSTDRIVERUIVTBL kVtbl = {nullptr, nullptr, nullptr, nullptr, nullptr, RecordUpdate};

// Indexes into items_. IT_COUNT is also the item count the host reports, so a new item goes before
// it.
enum { IT_FORM, IT_COLLATE, IT_NUP, IT_FREEMEM, IT_EMF, IT_MEDIA, IT_TRAY3, IT_HDD, IT_DUPLEX, IT_COUNT };

// Fixture with a hand-built host: a document record that points to the host's blocks, and a device
// record that reaches them through its link to the document record. docCtx_ and devCtx_ carry the
// two records in lParam, and the tests call the code under test with either one.
class HostSheetTest : public PageFrameTest {
protected:
    void SetUp() override
    {
        PageFrameTest::SetUp();
        // The module's own model is the sample's for the device options and
        // the template.
        memcpy(&savedModel_, &PdModule()->Model, sizeof savedModel_);
        // A plain byte copy, so pointers inside the model are shared with model_ and not
        // duplicated. TearDown must therefore put the saved bytes back before the base class
        // cleans up.
        memcpy(&PdModule()->Model, &model_, sizeof model_);
        g_updates.clear();
        g_callbacks.clear();

        // GPTR gives zeroed memory, so the changed and applied flags start at 0.
        doc_ = (HOSTDOCSHEET *)GlobalAlloc(GPTR, sizeof(HOSTDOCSHEET));
        dev_ = (HOSTDEVSHEET *)GlobalAlloc(GPTR, sizeof(HOSTDEVSHEET));
        ASSERT_TRUE(doc_ && dev_);
        doc_->byLayout = 1;
        // The accessors go by this kind; the first test sets an unknown one and gets the answers
        // of a missing context.
        doc_->byKind = HOSTSHEET_DOCUMENT;
        doc_->lApplyValue = 0x5151;
        doc_->pCuip = &cuip_;
        doc_->pDriverUi = &driverUi_;
        doc_->pUips = &uips_;
        dev_->byLayout = 1;
        dev_->byKind = HOSTSHEET_DEVICE;
        // Differs from the 0x6666 of the host's block, so the result of GetPagePrinter tells which
        // record it came from.
        dev_->hPrinter = (HANDLE)0x7777;
        dev_->pDevOption = &devOption_;
        // The link through which a device sheet finds the host's blocks and the document's data.
        dev_->pDocument = doc_;
        driverUi_.lpVtbl = &kVtbl;

        memset(&cuip_, 0, sizeof cuip_);
        cuip_.cbSize = sizeof cuip_;
        cuip_.pPublicDM = &publicDm_;
        cuip_.pDrvOptItems = items_;
        cuip_.cDrvOptItems = IT_COUNT;
        cuip_.pfnCallback = RecordCallback;
        memset(&uips_, 0, sizeof uips_);
        uips_.cbSize = sizeof uips_;
        uips_.pUiObj = (void *)0x4242;
        uips_.hPrinter = (HANDLE)0x6666;
        uips_.pPrinterName = (LPWSTR)u"Host Printer";
        uips_.pPrivateDM = &oem_;

        memset(items_, 0, sizeof items_);
        for (OPTITEM &it : items_) {
            it.cbSize = sizeof it;
            // Items start hidden, so the tests can see one being shown for the update and hidden
            // again.
            it.Flags = OPTIF_HIDE;
        }
        for (int i = 0; i < 5; i++) {
            formParams_[i].cbSize = sizeof(OPTPARAM);
            mediaParams_[i].cbSize = sizeof(OPTPARAM);
        }
        // Five forms, so the last one has index 4.
        formType_.Count = 5;
        formType_.pOptParam = formParams_;
        mediaParams_[0].pData = (LPWSTR)u"Plain";
        // A small number in place of a pointer is a string resource id. The list mixes ids and
        // texts so that both ways of matching are tried.
        mediaParams_[1].pData = (LPWSTR)(ULONG_PTR)300;
        mediaParams_[2].pData = (LPWSTR)u"Thick";
        mediaParams_[3].pData = (LPWSTR)(ULONG_PTR)301;
        mediaType_.Count = 4;
        mediaType_.pOptParam = mediaParams_;
        // The items are told apart in three ways: by DMPubID, by a resource id in pName, or by a
        // name text.
        items_[IT_FORM].DMPubID = DMPUB_FORMNAME;
        items_[IT_FORM].pOptType = &formType_;
        items_[IT_COLLATE].DMPubID = DMPUB_COPIES_COLLATE;
        items_[IT_NUP].pName = (LPWSTR)(ULONG_PTR)HOSTITEM_NUP;
        items_[IT_FREEMEM].pName = (LPWSTR)(ULONG_PTR)HOSTITEM_FREEMEM;
        // The value that the free memory test expects to find in the printer's data.
        items_[IT_FREEMEM].Sel = 3;
        items_[IT_EMF].pName = (LPWSTR)(ULONG_PTR)HOSTITEM_EMFSPOOL;
        items_[IT_MEDIA].DMPubID = DMPUB_MEDIATYPE;
        items_[IT_MEDIA].pOptType = &mediaType_;
        items_[IT_TRAY3].Level = 2;
        items_[IT_TRAY3].pName = (LPWSTR)u"PaperCassette3 (lower)";
        // None of the tests expects 7 as a new value, so a 7 found later means that the item was
        // not touched.
        items_[IT_TRAY3].Sel = 7;
        items_[IT_HDD].Level = 2;
        items_[IT_HDD].pName = (LPWSTR)u"HardDisk";
        items_[IT_HDD].Sel = 7;
        items_[IT_DUPLEX].Level = 1; // not an installable-option item
        items_[IT_DUPLEX].pName = (LPWSTR)u"OptionalDuplexer";
        items_[IT_DUPLEX].Sel = 7;

        docCtx_.lParam = (LPARAM)doc_;
        devCtx_.lParam = (LPARAM)dev_;
    }
    void TearDown() override
    {
        // Done first, while the data that the copied model points to still exists.
        memcpy(&PdModule()->Model, &savedModel_, sizeof savedModel_);
        GlobalFree(doc_);
        GlobalFree(dev_);
        PageFrameTest::TearDown();
    }

    PDMODEL savedModel_;
    HOSTDOCSHEET *doc_ = nullptr;
    HOSTDEVSHEET *dev_ = nullptr;
    HOSTCUIPPARAM cuip_;
    HOSTUIPSPARAM uips_;
    HOSTDRIVERUI driverUi_;
    DEVMODEW publicDm_ = {};
    OEMDEV oem_ = {};
    DEVOPTION devOption_ = {};
    OPTITEM items_[IT_COUNT];
    OPTPARAM formParams_[5] = {}, mediaParams_[5] = {};
    OPTTYPE formType_ = {}, mediaType_ = {};
    PAGECTX docCtx_ = {}, devCtx_ = {};
};

// The byte offsets pin down the layout of the records: a field that is added, removed or resized
// in front of one of these places makes the test fail.
TEST_F(HostSheetTest, AccessorsReadBothRecordsAndTheDeviceRecordsLink)
{
    // The document record: its own fields and the host's blocks.
    EXPECT_EQ(GetPageOEMDev(&docCtx_), &oem_);
    EXPECT_EQ(GetPagePrinter(&docCtx_), (HANDLE)0x6666);
    EXPECT_EQ(GetPagePublicDM(&docCtx_), &publicDm_);
    EXPECT_EQ((BYTE *)GetPageDevOption(&docCtx_), (BYTE *)doc_ + 21412);
    EXPECT_EQ((BYTE *)GetPageWork(&docCtx_), (BYTE *)doc_ + 22380);
    EXPECT_EQ((BYTE *)GetPageSavedOEMDev(&docCtx_), (BYTE *)doc_ + 10632);
    EXPECT_EQ((BYTE *)GetPageAcquireInfo(&docCtx_), (BYTE *)doc_ + 25936);
    // This call does not just return the buffer, it fills it. The memory was zero before, so the
    // match with the template further down comes from the call.
    EXPECT_EQ((BYTE *)GetDefaultOEMDev(&docCtx_), (BYTE *)doc_ + 56);
    // The defaults buffer is filled from the template, with this
    // computer's paper and units.
    std::unique_ptr<OEMDEV> want(new OEMDEV(PdModule()->Model.Template));
    // The expected record is made in the same way, from the template and then the locale's paper,
    // so the test holds whatever the locale of the computer is.
    SetDefaultPaperByLocale(PdModule()->Model.pFeatureSet, want.get());
    EXPECT_EQ(memcmp((BYTE *)doc_ + 56, want.get(), sizeof(OEMDEV)), 0);
    *(LONG *)((BYTE *)doc_ + 21392) = 1;
    EXPECT_EQ(IsPageChanged(&docCtx_), 1);

    // The device record: its own printer, options, work area, private
    // record and flag; the rest from its document record.
    EXPECT_EQ(GetPageOEMDev(&devCtx_), (OEMDEV *)((BYTE *)dev_ + 6392));
    EXPECT_EQ(GetPagePrinter(&devCtx_), (HANDLE)0x7777);
    EXPECT_EQ(GetPageDevOption(&devCtx_), &devOption_);
    EXPECT_EQ((BYTE *)GetPageWork(&devCtx_), (BYTE *)dev_ + 2084);
    // The document record's flag was set to 1 above, so a 0 here shows that the device sheet reads
    // its own.
    EXPECT_EQ(IsPageChanged(&devCtx_), 0);
    *(LONG *)((BYTE *)dev_ + 1952) = 1;
    EXPECT_EQ(IsPageChanged(&devCtx_), 1);
    EXPECT_EQ(GetPagePublicDM(&devCtx_), &publicDm_);
    EXPECT_EQ(GetPageSavedOEMDev(&devCtx_), GetPageSavedOEMDev(&docCtx_));
    EXPECT_EQ(GetPageAcquireInfo(&devCtx_), GetPageAcquireInfo(&docCtx_));
    EXPECT_EQ(GetDefaultOEMDev(&devCtx_), GetDefaultOEMDev(&docCtx_));

    // Another kind of record answers as a missing context.
    doc_->byKind = 3;
    EXPECT_EQ(GetPageOEMDev(&docCtx_), nullptr);
    // A missing printer is -1, not null, so callers cannot test for it with a plain null check.
    EXPECT_EQ(GetPagePrinter(&docCtx_), (HANDLE)(LONG_PTR)-1);
    EXPECT_EQ(GetPageWork(&docCtx_), nullptr);
    EXPECT_EQ(IsPageChanged(&docCtx_), 0);
    // Without a usable record the sheet counts as editable.
    EXPECT_TRUE(IsDocSheetEditable(&docCtx_));
    // A host document record without its blocks.
    doc_->byKind = HOSTSHEET_DOCUMENT;
    doc_->pUips = nullptr;
    doc_->pCuip = nullptr;
    EXPECT_EQ(GetPageOEMDev(&docCtx_), nullptr);
    EXPECT_EQ(GetPagePublicDM(&docCtx_), nullptr);
    EXPECT_EQ(GetPagePrinter(&docCtx_), (HANDLE)(LONG_PTR)-1);
    // The core's empty sheet knows no host flags.
    EXPECT_EQ(GetHostSheetFlags(GetEmptyPageCtx()), 0u);
}

// Each permission flag takes away its own sheet only. The user default flag means the sheet was
// not opened from an application, unless the advanced flag is set as well.
TEST_F(HostSheetTest, PermissionsAndSheetKindComeFromTheHostsFlags)
{
    struct Case {
        DWORD flags;
        BOOL doc, dev, app;
    } cases[] = {
        {0, TRUE, TRUE, TRUE},
        {HOSTFLAG_DOC_NOPERMISSION, FALSE, TRUE, TRUE},
        {HOSTFLAG_DEV_NOPERMISSION, TRUE, FALSE, TRUE},
        {HOSTFLAG_DOC_USERDEFAULT, TRUE, TRUE, FALSE},
        {HOSTFLAG_DOC_USERDEFAULT | HOSTFLAG_DOC_ADVANCED, TRUE, TRUE, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        uips_.dwFlags = c.flags;
        // Both sheets must answer alike, since the device sheet takes the flags from its document
        // record.
        for (PAGECTX *ctx : {&docCtx_, &devCtx_}) {
            EXPECT_EQ(GetHostSheetFlags(ctx), c.flags);
            EXPECT_EQ(IsDocSheetEditable(ctx), c.doc);
            EXPECT_EQ(IsDevSheetEditable(ctx), c.dev);
            EXPECT_EQ(IsAppDocSheet(ctx), c.app);
        }
    }
}

TEST_F(HostSheetTest, ItemsAreUpdatedShownAndHiddenAgain)
{
    // Called with the device sheet on purpose: the items belong to the host's block, which is
    // found through the link.
    EXPECT_TRUE(SetHostItemSel(&devCtx_, DMPUB_COPIES_COLLATE, 4));
    EXPECT_EQ(items_[IT_COLLATE].Sel, 4);
    ASSERT_EQ(g_updates.size(), 1u);
    EXPECT_EQ(g_updates[0].item, &items_[IT_COLLATE]);
    EXPECT_EQ(g_updates[0].uiObj, (void *)0x4242);
    EXPECT_EQ(g_updates[0].prev, 0u);
    EXPECT_EQ(g_updates[0].mode, (DWORD)HOSTUI_DOCPROP);
    // Shown and marked changed while the host updates it, hidden after.
    EXPECT_EQ(g_updates[0].flagsDuringCall & (OPTIF_HIDE | OPTIF_CHANGED), (DWORD)OPTIF_CHANGED);
    // Hidden again, but the changed mark stays.
    EXPECT_EQ(items_[IT_COLLATE].Flags & (OPTIF_HIDE | OPTIF_CHANGED), (DWORD)(OPTIF_HIDE | OPTIF_CHANGED));

    // By parameter: a text matches a text, a resource id an id; else 0.
    struct Case {
        LPCWSTR want;
        LONG sel;
    } cases[] = {{u"Thick", 2}, {(LPCWSTR)(ULONG_PTR)301, 3}, {u"Glossy", 0}, {(LPCWSTR)(ULONG_PTR)999, 0}};
    for (const Case &c : cases) {
        // A value that no case expects, so that even a result of 0 proves that the selection was
        // written.
        items_[IT_MEDIA].Sel = 9;
        EXPECT_TRUE(SetHostItemSelByParam(&docCtx_, DMPUB_MEDIATYPE, c.want));
        EXPECT_EQ(items_[IT_MEDIA].Sel, c.sel);
    }
    EXPECT_TRUE(SetHostFormItemLast(&docCtx_));
    EXPECT_EQ(items_[IT_FORM].Sel, 4);
    EXPECT_TRUE(SetHostNupItemSel(&docCtx_, NULL, 2));
    EXPECT_EQ(items_[IT_NUP].Sel, 2);
    EXPECT_TRUE(SetHostCollateCheck(&docCtx_, NULL, TRUE));
    EXPECT_NE(items_[IT_COLLATE].Flags & OPTIF_ECB_CHECKED, 0u);
    EXPECT_TRUE(SetHostCollateCheck(&docCtx_, NULL, FALSE));
    EXPECT_EQ(items_[IT_COLLATE].Flags & OPTIF_ECB_CHECKED, 0u);
    // 1 for collate, 4 for the media cases, 1 each for the form and the n-up item, and 2 for the
    // check box make 9.
    EXPECT_EQ(g_updates.size(), 9u);
    // An id no item has changes nothing.
    EXPECT_FALSE(SetHostItemSel(&docCtx_, DMPUB_DUPLEX, 1));
    EXPECT_EQ(g_updates.size(), 9u);
}

TEST_F(HostSheetTest, ApplyNowCallsTheHostAndMarksAChangedSheetApplied)
{
    EXPECT_TRUE(NotifyHostApplyNow(&docCtx_, NULL));
    ASSERT_EQ(g_callbacks.size(), 1u);
    EXPECT_EQ(g_callbacks[0].reason, CPSUICB_REASON_APPLYNOW);
    EXPECT_EQ(g_callbacks[0].host, &cuip_);
    // UserData leads to the apply value and the three host pointers.
    const BYTE *block = (const BYTE *)g_callbacks[0].userData;
    EXPECT_EQ(*(const LPARAM *)block, 0x5151);
    EXPECT_EQ(*(HOSTCUIPPARAM *const *)(block + 8), &cuip_);
    EXPECT_EQ(*(HOSTUIPSPARAM *const *)(block + 24), &uips_);
    // The sheet had not been changed, so it is not marked applied although the host was called.
    EXPECT_EQ(doc_->bApplied, 0);
    doc_->bChanged = 1;
    EXPECT_TRUE(NotifyHostApplyNow(&docCtx_, NULL));
    EXPECT_EQ(doc_->bApplied, 1);
}

TEST_F(HostSheetTest, InstalledOptionsGoIntoTheInstallableItems)
{
    ASSERT_NE(PdModule()->Model.pDevOptionTable, nullptr);
    // Slots of the sample: tray 3 at 1, duplex at 3, hard disk at 4.
    devOption_.nOptionCount = 10;
    devOption_.nOptionValue[1] = 1; // "EnaOpInTray3"
    devOption_.nOptionValue[3] = 1; // "EnaOpDuplex"
    devOption_.nOptionValue[4] = 0; // "DisOpHDD"
    EXPECT_TRUE(SyncHostInstallableItems(&docCtx_, &devOption_));
    EXPECT_EQ(items_[IT_TRAY3].Sel, 1);
    // Was 7 before, so the 0 was really written: an option that is not installed is passed on too.
    EXPECT_EQ(items_[IT_HDD].Sel, 0);
    EXPECT_EQ(items_[IT_DUPLEX].Sel, 7); // level 1: left alone
    // One update for the tray and one for the disk, with the mode for printer properties and not
    // the one for document properties used elsewhere.
    ASSERT_EQ(g_updates.size(), 2u);
    EXPECT_EQ(g_updates[0].mode, (DWORD)HOSTUI_PRNPROP);
}

TEST_F(HostSheetTest, FreeMemoryIsStoredAsPrinterData)
{
    PdRegistryReset();
    PdSpoolReset();
    ASSERT_TRUE(PdAddPrinter(u"Host", u"USB001", u"PD Driver", TRUE));
    // Storing printer data needs administrative access to the printer, which the default access
    // does not give.
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ALL_ACCESS};
    HANDLE h = NULL;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)u"Host", &h, &pd));
    // The made-up handle will not do here, because the value goes through the spooler's functions.
    uips_.hPrinter = h;
    EXPECT_TRUE(SaveHostFreeMem(&docCtx_));
    DWORD v = 0, type = 0, need = 0;
    EXPECT_EQ(GetPrinterDataW(h, (LPWSTR)u"FreeMem", &type, (LPBYTE)&v, 4, &need), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(v, 3u);
    ClosePrinter(h);
    PdSpoolReset();
    PdRegistryReset();
}

TEST_F(HostSheetTest, SpoolingSetUpSendsPosterAndDriverBookletBack)
{
    const OEMDEV &t = PdModule()->Model.Template;
    // The adjustments depend on these two abilities of the sample, so without them the checks
    // below would mean nothing.
    ASSERT_TRUE(PdModule()->Model.pFeatureSet && PdModule()->Model.pFeatureSet->caps.bPoster);
    ASSERT_EQ(PdModule()->Model.pFeatureSet->caps.bBookletPrint, 1);
    // EMF spooling on: a poster layout stays.
    oem_.nNup = 8;
    EXPECT_EQ(AdjustPosterForSpool(&docCtx_), 0);
    EXPECT_EQ(oem_.nNup, 8);
    // Off: back to the template's.
    items_[IT_EMF].Sel = 1;
    // The answer is 1 when the layout was changed and 0 when it was left alone.
    EXPECT_EQ(AdjustPosterForSpool(&docCtx_), 1);
    EXPECT_EQ(oem_.nNup, t.nNup);
    // A driver booklet without EMF spooling: duplex back to the template's,
    // and the public record's duplex to simplex when that is the default.
    oem_.nDuplex = OEMDEV_DUPLEX_BOOKLET;
    publicDm_.dmDuplex = 2;
    EXPECT_EQ(AdjustBookletForSpool(&docCtx_), 1);
    EXPECT_EQ(oem_.nDuplex, t.nDuplex);
    // The public record is expected to follow only if the template's default is simplex, so the
    // check depends on the sample's value.
    if (t.nDuplex == 1) {
        EXPECT_EQ(publicDm_.dmDuplex, 1);
    }
}

// The empty lists at the end prove that neither the update function nor the callback was reached,
// whatever the calls returned.
TEST_F(HostSheetTest, CoreLayoutReturnsAtOnce)
{
    PAGECTX *core = GetEmptyPageCtx();
    EXPECT_FALSE(NotifyHostApplyNow(core, NULL));
    EXPECT_FALSE(SetHostItemSel(core, DMPUB_COPIES_COLLATE, 1));
    EXPECT_FALSE(SetHostFormItemLast(core));
    EXPECT_FALSE(SetHostCollateCheck(core, NULL, TRUE));
    EXPECT_FALSE(SaveHostFreeMem(core));
    EXPECT_FALSE(SyncHostInstallableItems(core, &devOption_));
    EXPECT_EQ(AdjustPosterForSpool(core), 0);
    EXPECT_EQ(AdjustBookletForSpool(core), 0);
    EXPECT_TRUE(g_updates.empty());
    EXPECT_TRUE(g_callbacks.empty());
}

} // namespace
