// The page-context forms of the normalisers, the watermark record of a
// page and the sheet's document paper lists.
#include "pdbase.h"
#include "model/pagesync.h"
#include "model/helpers.h"
#include "sheet/paperlists.h"
#include "devmode/sheetrules.h"
#include "pdmodule.h"
#include "system/prnquery.h"

#include <string.h>

namespace {

const FEATURESET *Features()
{
    return PdModule()->Model.pFeatureSet;
}

} // namespace

int UpdateBindingPos(const PAGECTX *pCtx)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    return p ? UpdateBindingPos(Features(), p) : 0;
}

int AdjustStaplePos(const PAGECTX *pCtx)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    return p ? AdjustStaplePos(Features(), p) : 0;
}

int NormalizeOEMDev(const PAGECTX *pCtx, OEMDEV *pBuffer)
{
    if (!pCtx || !pBuffer || !GetPageOEMDev(pCtx))
        return 0;
    // The normalisers read nothing of the live record but the record they
    // change, so a copy is normalised in place, the live record untouched.
    // No spooling information: the sheets of this driver are not of the
    // plug-in layout.
    BOOL bMono = IsMonoDriver(GetPagePrinter(pCtx), GetPagePrinterName(pCtx));
    return NormalizeOEMDevRecord(Features(), pBuffer, NULL, bMono);
}

WMSYNC SyncWMarkInfo(const PAGECTX *pCtx, OEMDEV *pOem)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w || !pOem)
        return WMSYNC_NOLISTS;
    WMARKLISTS lists;
    lists.pOrder = (const WMORDER *)w->pWmOrder;
    lists.nOrder = w->pWmOrder ? w->nWmOrder : 0;
    lists.pPublic = w->pPublicWmarks;
    lists.nPublic = w->pPublicWmarks ? w->nPublicWmarks : 0;
    lists.pPrivate = w->pPrivateWmarks;
    lists.nPrivate = w->pPrivateWmarks ? w->nPrivateWmarks : 0;
    return SyncWMarkInfoLists(pOem, &lists);
}

BOOL CreateDocPaperLists(HWND, UINT, WPARAM, const PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w || w->bPaperListsBuilt)
        return FALSE;
    const PDMODEL *m = &PdModule()->Model;
    // The work area's copy lies at an odd offset of the packed sheet record:
    // the lists are built from an aligned copy.  It is zeroed when the
    // printer has no custom papers.
    CUSTOMPAPERDATA data;
    GetCustomPaperData(GetPagePrinter(pCtx), &data);
    memcpy(&w->CustomPaper, &data, sizeof data);
    const DEVOPTION *d = GetPageDevOption(pCtx);
    BOOL bForms = d && d->nUseServerForm;
    if (!w->pInPaperList) {
        PAPERLISTITEM *in = NULL;
        int n = BuildInPaperList(m, GetPagePrinterName(pCtx), &data, bForms, &in);
        w->pInPaperList = in;
        w->nInPaperList = in ? n : 0;
    }
    if (!w->pOutPaperList) {
        PAPERLISTITEM *out = NULL;
        int n = BuildOutPaperList(m, &data, (const PAPERLISTITEM *)w->pInPaperList, &out);
        w->pOutPaperList = out;
        w->nOutPaperList = out ? n : 0;
    }
    w->bPaperListsBuilt = 1;
    return TRUE;
}

void FreeSheetPaperLists(const PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w)
        return;
    FreePaperListItems((PAPERLISTITEM *)w->pInPaperList);
    FreePaperListItems((PAPERLISTITEM *)w->pOutPaperList);
    w->pInPaperList = NULL;
    w->pOutPaperList = NULL;
    w->nInPaperList = 0;
    w->nOutPaperList = 0;
    w->bPaperListsBuilt = 0;
}
