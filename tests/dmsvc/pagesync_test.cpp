// What a page runs on its sheet: the normalisers through a page context
// (the live record, or a copy that leaves the live record alone), the
// watermark record against the sheet's lists, and the sheet's document
// paper lists built once per sheet and freed with the page.
#include "pdbase.h"
#include "model/pagesync.h"
#include "pageframe/hostops.h"
#include "sheet/paperlists.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "devmode/sheetrules.h"
#include "feature/feature.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "pdplat/testapi.h"
#include "dmsvctest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Fields of packed records are compared by value (a reference to one may
// be misaligned).
template <class T> T V(T v)
{
    return v;
}

// A sheet record of the core for one printer, with its DEVMODE image.
struct Sheet {
    std::unique_ptr<SHEETSTATE> state{new SHEETSTATE()};
    std::unique_ptr<DRVDEVMODE> image{new DRVDEVMODE()};
    PAGECTX ctx = {};
    HANDLE hPrinter = NULL;
    explicit Sheet(const char16_t *printer)
    {
        memset(state.get(), 0, sizeof *state);
        memset(image.get(), 0, sizeof *image);
        BuildOEMDevTemplate(&image->dm.oem);
        state->pImage = image.get();
        PdCopyText(state->szPrinterName, 260, (LPCWSTR)printer);
        if (OpenPrinterW((LPWSTR)printer, &hPrinter, NULL))
            state->hPrinter = hPrinter;
        ctx.lParam = (LPARAM)state.get();
    }
    ~Sheet()
    {
        FreeSheetPaperLists(&ctx);
        if (hPrinter)
            ClosePrinter(hPrinter);
    }
    OEMDEV &Live() { return image->dm.oem; }
    SHEETWORK &Work() { return state->Work; }
};

// The sample model in the module's own model, as PDUIPROC holds it.
class PageSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs_ = source_.Build(&PdModule()->Model, ReadFileBytes(SampleDescriptionPath()));
        ASSERT_NE(fs_, nullptr);
        PdSpoolReset();
        PdRegistryReset();
    }
    void TearDown() override
    {
        FreeModel(&PdModule()->Model);
        PdSpoolReset();
    }
    ModelSource source_;
    FEATURESET *fs_ = nullptr;
};

int CountRows(const void *list)
{
    int n = 0;
    for (const PAPERLISTITEM *p = (const PAPERLISTITEM *)list; p && p->cbSize; p++)
        n++;
    return n;
}

bool HasPaper(const void *list, LONG id)
{
    for (const PAPERLISTITEM *p = (const PAPERLISTITEM *)list; p && p->cbSize; p++)
        if (p->nPaperId == id)
            return true;
    return false;
}

bool HasPaperNamed(const void *list, const char16_t *name)
{
    for (const PAPERLISTITEM *p = (const PAPERLISTITEM *)list; p && p->cbSize; p++)
        if (std::u16string((const char16_t *)p->szName) == name)
            return true;
    return false;
}

// A document page's procedure at WM_DESTROY.
WNDPROC g_pageProc;
LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY)
        FreeDocPaperLists(hwnd, 0);
    return CallWindowProcW(g_pageProc, hwnd, msg, wParam, lParam);
}

} // namespace

TEST_F(PageSync, NormalisersReachTheLiveRecordOrACopyOfIt)
{
    ASSERT_TRUE(PdAddPrinter(u"P1", u"USB001", u"Model Driver", TRUE));
    ASSERT_TRUE(PdAddPrinter(u"Mono1", u"USB001", u"Model Driver Mono", TRUE));
    fs_->caps.bBindingEdge = 1; // the four-position scheme
    Sheet s(u"P1");
    OEMDEV &live = s.Live();
    live.bNup = 0;
    live.nOrientation = 2; // a landscape sheet
    live.nBinding = 6;
    EXPECT_EQ(UpdateBindingPos(&s.ctx), 1);
    EXPECT_EQ(V(live.nBinding), 4);
    EXPECT_EQ(UpdateBindingPos(&s.ctx), 0);

    // A copy is normalised; the live record stays as it was.
    live.nBinding = 6;
    live.bNup = 1;
    live.nNup = 2;
    live.nPageLayout = 1;
    live.nColorMode = 0;
    alignas(8) OEMDEV copy;
    memcpy(&copy, &live, sizeof copy);
    alignas(8) OEMDEV before;
    memcpy(&before, &live, sizeof before);
    alignas(8) OEMDEV expect;
    memcpy(&expect, &live, sizeof expect);
    int want = NormalizeOEMDevRecord(fs_, &expect, NULL, FALSE);
    ASSERT_NE(want, 0);
    EXPECT_EQ(NormalizeOEMDev(&s.ctx, &copy), want);
    EXPECT_EQ(memcmp(&copy, &expect, sizeof copy), 0);
    EXPECT_EQ(memcmp(&live, &before, sizeof live), 0);
    // The live record itself.
    EXPECT_EQ(NormalizeOEMDev(&s.ctx, &live), want);
    EXPECT_EQ(memcmp(&live, &expect, sizeof live), 0);
    EXPECT_EQ(NormalizeOEMDev(&s.ctx, &live), 0);

    // A monochrome driver forces grey without reporting it.
    Sheet mono(u"Mono1");
    mono.Live().nColorMode = 0;
    memcpy(&copy, &mono.Live(), sizeof copy);
    NormalizeOEMDev(&mono.ctx, &copy);
    EXPECT_EQ(V(copy.nColorMode), 1);
    EXPECT_EQ(V(mono.Live().nColorMode), 0);

    // The spooling adjustments: only a plug-in host's sheet, which this
    // driver never builds; a poster on a raw-only printer stays.
    live.bNup = 1;
    live.nNup = 8;
    live.nDuplex = 3;
    EXPECT_EQ(AdjustPosterForSpool(&s.ctx), 0);
    EXPECT_EQ(AdjustBookletForSpool(&s.ctx), 0);
    EXPECT_EQ(V(live.nNup), 8);

    // No context, no buffer, a host layout, an empty sheet.
    Sheet host(u"P1");
    host.state->byLayout = 1;
    Sheet empty(u"P1");
    empty.state->pImage = NULL;
    for (const PAGECTX *c : {(const PAGECTX *)NULL, (const PAGECTX *)&host.ctx, (const PAGECTX *)&empty.ctx,
                             (const PAGECTX *)GetEmptyPageCtx()}) {
        memcpy(&copy, &before, sizeof copy);
        EXPECT_EQ(NormalizeOEMDev(c, &copy), 0);
        EXPECT_EQ(memcmp(&copy, &before, sizeof copy), 0);
        EXPECT_EQ(UpdateBindingPos(c), 0);
        EXPECT_EQ(AdjustStaplePos(c), 0);
    }
    EXPECT_EQ(NormalizeOEMDev(&s.ctx, NULL), 0);
}

TEST_F(PageSync, StapleVariantOfTheLiveRecordsBindingEdge)
{
    // Give the model's first staple row a right-binding variant.
    OPTROW288 *row = fs_->pStaple; // a field of the packed feature set, read by value
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->szKeyword[0], 0);
    row->nPosition[0] = 0;  // left binding: none
    row->nPosition[4] = 1;  // right binding: remap
    row->nPosition[6] = 77; // its option id
    Sheet s(u"P1");
    OEMDEV &live = s.Live();
    live.nOrientation = 1;
    live.bNup = 0;
    live.nStapleMode = (BYTE)row->nId;
    live.nBinding = 15;
    EXPECT_EQ(AdjustStaplePos(&s.ctx), 0);
    live.nBinding = 16;
    EXPECT_EQ(AdjustStaplePos(&s.ctx), 1);
    EXPECT_EQ(V(live.nStapleMode), 77);
}

TEST_F(PageSync, WatermarkRecordFollowsTheSheetsLists)
{
    Sheet s(u"P1");
    // The records are 449 bytes: the second of an array lies at an odd
    // address, so each is filled aligned and copied in.
    WMARKINFO pub[2];
    for (int i = 0; i < 2; i++) {
        alignas(8) WMARKINFO w = {};
        snprintf(w.szKey, sizeof w.szKey, "P%d", i + 1);
        PdCopyText(w.szWmkTitle, 32, (LPCWSTR)(i ? u"Two" : u"One"));
        PdCopyText(w.szFontName, 32, (LPCWSTR)u"Arial");
        w.wSize = (WORD)(40 + i);
        memcpy(&pub[i], &w, sizeof w);
    }
    WMORDER order[2] = {};
    SetWMarkOrderEntry(&order[0], &pub[1], TRUE);
    SetWMarkOrderEntry(&order[1], &pub[0], TRUE);
    SHEETWORK &w = s.Work();
    w.nPublicWmarks = 2;
    w.pPublicWmarks = pub;
    w.nWmOrder = 2;
    w.pWmOrder = (BYTE *)order;

    alignas(8) OEMDEV o;
    BuildOEMDevTemplate(&o);
    o.bWmk = 1;
    memcpy(&o.WmkInfo, &pub[0], sizeof o.WmkInfo);
    o.wWmkListPos = 0;
    SyncWMarkInfo(&s.ctx, &o);
    EXPECT_EQ(V(o.wWmkListPos), 1);

    // Counts without lists behind them, or no work area: nothing changes.
    w.pWmOrder = NULL;
    o.wWmkListPos = 7;
    SyncWMarkInfo(&s.ctx, &o);
    EXPECT_EQ(V(o.wWmkListPos), 7);
    SyncWMarkInfo(NULL, &o);
    SyncWMarkInfo(&s.ctx, NULL);
    EXPECT_EQ(V(o.wWmkListPos), 7);
}

TEST_F(PageSync, DocumentPaperListsOncePerSheet)
{
    ASSERT_TRUE(PdAddPrinter(u"P1", u"USB001", u"Model Driver", TRUE));
    fs_->nUserWidthMin = 900;
    fs_->nUserWidthMax = 2500;
    fs_->nUserLengthMin = 1400;
    fs_->nUserLengthMax = 3600;
    AddPrinterForm(u"P1", u"Inside Form", 200000, 300000);
    CUSTOMPAPERDATA data;
    memset(&data, 0, sizeof data);
    data.PaperCount = 1;
    data.Paper[0].nPaperId = 512;
    data.Paper[0].szName[0] = 'X';
    data.Paper[0].nWidth = 150000;
    data.Paper[0].nLength = 250000;
    ASSERT_EQ(PdSetPrinterDataRaw(u"P1", NULL, u"CustomPaperData", REG_BINARY, (const BYTE *)&data, sizeof data),
              ERROR_SUCCESS);
    const int models = CountOptionRows(fs_->pPaperSize, sizeof(PAPERSIZEITEM));
    const int outs = CountOptionRows(fs_->pOutPaperSize, sizeof(OUTPAPERITEM));

    for (int serverForms : {1, 0}) {
        SCOPED_TRACE(serverForms);
        Sheet s(u"P1");
        s.image->devDMode.DevOption.nUseServerForm = (SHORT)serverForms;
        SHEETWORK &w = s.Work();
        memset(&w.CustomPaper, 0x5A, sizeof w.CustomPaper); // stale bytes
        ASSERT_TRUE(CreateDocPaperLists(NULL, 0, 0, &s.ctx));
        EXPECT_EQ(V(w.bPaperListsBuilt), 1);
        EXPECT_EQ(memcmp(&w.CustomPaper, &data, sizeof data), 0);
        // The lists are the printer's: its custom paper, and the spooler's
        // forms only when the installed options ask for them.
        PAPERLISTITEM *in0 = NULL, *out0 = NULL;
        int nIn = BuildInPaperList(&PdModule()->Model, u"P1", &data, serverForms, &in0);
        int nOut = BuildOutPaperList(&PdModule()->Model, &data, in0, &out0);
        FreePaperListItems(in0);
        FreePaperListItems(out0);
        EXPECT_EQ(V(w.nInPaperList), nIn);
        EXPECT_EQ(V(w.nOutPaperList), nOut);
        EXPECT_EQ(CountRows(w.pInPaperList), nIn);
        EXPECT_EQ(CountRows(w.pOutPaperList), nOut);
        EXPECT_TRUE(HasPaper(w.pInPaperList, 512));
        EXPECT_EQ(HasPaperNamed(w.pInPaperList, u"Inside Form"), serverForms == 1);
        EXPECT_EQ(HasPaperNamed(w.pOutPaperList, u"Inside Form"), serverForms == 1);
        if (!serverForms) {
            EXPECT_EQ(nIn, models + 1);
            EXPECT_EQ(nOut, outs + 1);
        }

        // The next page of the same sheet finds them built.
        void *in = w.pInPaperList, *out = w.pOutPaperList;
        EXPECT_FALSE(CreateDocPaperLists(NULL, 0, 0, &s.ctx));
        EXPECT_EQ(V(w.pInPaperList), in);
        EXPECT_EQ(V(w.pOutPaperList), out);

        // Freed with the page; a page opened later builds them again.
        FreeSheetPaperLists(&s.ctx);
        EXPECT_EQ(V(w.pInPaperList), nullptr);
        EXPECT_EQ(V(w.pOutPaperList), nullptr);
        EXPECT_EQ(V(w.nInPaperList), 0);
        EXPECT_EQ(V(w.nOutPaperList), 0);
        EXPECT_EQ(V(w.bPaperListsBuilt), 0);
        EXPECT_TRUE(CreateDocPaperLists(NULL, 0, 0, &s.ctx));
    }

    // A printer without custom papers: the copy is zeroed, the lists hold
    // the model's rows.
    ASSERT_TRUE(PdAddPrinter(u"P2", u"USB001", u"Model Driver", TRUE));
    Sheet plain(u"P2");
    memset(&plain.Work().CustomPaper, 0x5A, sizeof plain.Work().CustomPaper);
    ASSERT_TRUE(CreateDocPaperLists(NULL, 0, 0, &plain.ctx));
    EXPECT_EQ(V(plain.Work().CustomPaper.PaperCount), 0);
    EXPECT_EQ(V(plain.Work().nInPaperList), models);
    EXPECT_EQ(V(plain.Work().nOutPaperList), outs);

    // A page frees them when its window goes: its context is in the
    // window's DWLP_USER slot.
    {
        Sheet s(u"P1");
        HWND page = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
        ASSERT_NE(page, nullptr);
        SetWindowLongPtrW(page, DWLP_USER, (LONG_PTR)&s.ctx);
        g_pageProc = (WNDPROC)SetWindowLongPtrW(page, GWLP_WNDPROC, (LONG_PTR)PageProc);
        ASSERT_TRUE(CreateDocPaperLists(page, WM_INITDIALOG, 0, &s.ctx));
        ASSERT_NE(V(s.Work().pInPaperList), nullptr);
        EXPECT_TRUE(DestroyWindow(page));
        EXPECT_EQ(V(s.Work().pInPaperList), nullptr);
        EXPECT_EQ(V(s.Work().pOutPaperList), nullptr);
        EXPECT_EQ(V(s.Work().bPaperListsBuilt), 0);
        // A window without a context frees nothing.
        HWND bare = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
        FreeDocPaperLists(bare, 0);
        DestroyWindow(bare);
        FreeDocPaperLists(NULL, 0);
    }

    // No work area: nothing to build.
    Sheet host(u"P1");
    host.state->byLayout = 1;
    EXPECT_FALSE(CreateDocPaperLists(NULL, 0, 0, &host.ctx));
    EXPECT_FALSE(CreateDocPaperLists(NULL, 0, 0, NULL));
    FreeSheetPaperLists(NULL);
}
