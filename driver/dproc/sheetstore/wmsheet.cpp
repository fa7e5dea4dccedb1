// The sheet's watermark lists and the watermark store.
#include "sheetstore/wmsheet.h"
#include "stores/wmstore.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "system/prnquery.h"

// Moves a sheet's three watermark lists between its SHEETWORK and the watermark store. Loading
// first releases what the sheet held, then reads the public, private and order arrays, caps their
// counts and hands the arrays to the sheet, which owns them until LocalFree here. Saving passes
// the same arrays to the store and leaves them with the sheet.
void FreeSheetWMarkLists(SHEETWORK *w)
{
    if (!w)
        return;
    if (w->pPublicWmarks)
        LocalFree(w->pPublicWmarks);
    if (w->pPrivateWmarks)
        LocalFree(w->pPrivateWmarks);
    if (w->pWmOrder)
        LocalFree(w->pWmOrder);
    // Cleared so that a second release, or the one at the start of the next load, finds nothing to
    // free.
    w->pPublicWmarks = w->pPrivateWmarks = NULL;
    w->pWmOrder = NULL;
    w->nPublicWmarks = w->nPrivateWmarks = w->nWmOrder = 0;
}

void LoadSheetWMarkLists(PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    LPCWSTR printer = GetPagePrinterName(pCtx);
    HANDLE hp = GetPagePrinter(pCtx);
    if (!w || !printer)
        return;
    FreeSheetWMarkLists(w);
    const WCHAR *drv = GetPrnDriverName(hp);
    WCHAR driver[260];
    PdCopyText(driver, 260, drv ? drv : WSTR(""));
    const WCHAR *maker = PdModule() ? PdModule()->Model.szMakerName : NULL;
    WMARKINFO *pub = NULL, *priv = NULL;
    int np = hp && hp != (HANDLE)-1 ? LoadPublicWMarkList(hp, &pub) : 0;
    int nq = LoadPrivateWMarkList(maker, printer, driver, &priv);
    // The caps lower only the counts, and they come before LoadWMarkOrder so that the order is
    // read against the lists the sheet will keep.
    if (np > WMARK_PUBLIC_MAX)
        np = WMARK_PUBLIC_MAX;
    if (nq > WMARK_PRIVATE_MAX)
        nq = WMARK_PRIVATE_MAX;
    WMORDER *order = NULL;
    int no = LoadWMarkOrder(maker, printer, driver, np, pub, nq, priv, &order);
    if (no > WMARK_ORDER_MAX)
        no = WMARK_ORDER_MAX;
    w->pPublicWmarks = pub;
    w->nPublicWmarks = pub ? np : 0;
    w->pPrivateWmarks = priv;
    w->nPrivateWmarks = priv ? nq : 0;
    w->pWmOrder = (BYTE *)order;
    w->nWmOrder = order ? no : 0;
}

BOOL SaveSheetWMarkLists(PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    LPCWSTR printer = GetPagePrinterName(pCtx);
    if (!w || !printer)
        return FALSE;
    const WCHAR *drv = GetPrnDriverName(GetPagePrinter(pCtx));
    WCHAR driver[260];
    PdCopyText(driver, 260, drv ? drv : WSTR(""));
    const WCHAR *maker = PdModule() ? PdModule()->Model.szMakerName : NULL;
    // Stands in for a missing public list, so that the store gets a valid pointer.
    static const WMARKINFO kNone = {};
    BOOL ok = TRUE;
    if (HasPrinterAdminAccess(printer))
        ok = SavePublicWMarkList(printer, w->pPublicWmarks ? w->pPublicWmarks : &kNone, w->nPublicWmarks);
    // The call stands left of "&& ok" so that it still runs when an earlier save has failed.
    ok = SavePrivateWMarkList(maker, printer, driver, w->pPrivateWmarks, w->nPrivateWmarks) && ok;
    ok = SaveWMarkOrder(maker, printer, driver, (const WMORDER *)w->pWmOrder, w->nWmOrder) && ok;
    return ok;
}
