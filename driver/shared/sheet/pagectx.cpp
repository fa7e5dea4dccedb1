// The accessors of a page's sheet, the defaults buffer, the device address
// of the sheet and copies of per-page lists.
#include "pdbase.h"
#include "sheet/pagectx.h"
#include "sheet/sysquery.h"
#include "pdmodule.h"
#include "prnquery.h"
#include <string.h>

namespace {

// The process-wide empty context and its zero-filled sheet record.
SHEETSTATE g_EmptySheet;
PAGECTX g_EmptyCtx;

// The core's sheet record behind a context, or null for a missing context
// and for a plug-in host's layout (first byte not 0).
SHEETSTATE *Sheet(const PAGECTX *pCtx)
{
    // A missing context and a foreign layout both end as null, so each accessor below has one
    // fallback to choose.
    if (!pCtx || !pCtx->lParam)
        return NULL;
    SHEETSTATE *s = (SHEETSTATE *)pCtx->lParam;
    // The layout byte is tested before any other field is used, because the later fields are only
    // meaningful in the core's layout.
    return s->byLayout == 0 ? s : NULL;
}

} // namespace

PAGECTX *GetEmptyPageCtx(void)
{
    // The context is one shared static object, so the caller doesn't free it. Its sheet is
    // zero-filled and passes the layout test, so accessors take its zeros rather than their own
    // fallbacks: GetPagePrinter gives a null handle, not -1, and IsDocSheetEditable gives FALSE,
    // not TRUE.
    g_EmptyCtx.lParam = (LPARAM)&g_EmptySheet;
    return &g_EmptyCtx;
}

OEMDEV *GetPageOEMDev(const PAGECTX *pCtx)
{
    SHEETSTATE *s = Sheet(pCtx);
    return s && s->pImage ? &s->pImage->dm.oem : NULL;
}

HANDLE GetPagePrinter(const PAGECTX *pCtx)
{
    SHEETSTATE *s = Sheet(pCtx);
    return s ? s->hPrinter : (HANDLE)(LONG_PTR)-1;
}

LPCWSTR GetPagePrinterName(const PAGECTX *pCtx)
{
    SHEETSTATE *s = Sheet(pCtx);
    return s ? s->szPrinterName : NULL;
}

DEVMODEW *GetPagePublicDM(const PAGECTX *pCtx)
{
    SHEETSTATE *s = Sheet(pCtx);
    return s && s->pImage ? &s->pImage->dm.dmPublic : NULL;
}

DEVOPTION *GetPageDevOption(const PAGECTX *pCtx)
{
    SHEETSTATE *s = Sheet(pCtx);
    return s && s->pImage ? &s->pImage->devDMode.DevOption : NULL;
}

SHEETWORK *GetPageWork(const PAGECTX *pCtx)
{
    SHEETSTATE *s = Sheet(pCtx);
    return s ? &s->Work : NULL;
}

OEMDEV *GetPageSavedOEMDev(const PAGECTX *pCtx)
{
    SHEETSTATE *s = Sheet(pCtx);
    return s ? &s->SavedOEMDev : NULL;
}

DEVACQINFO *GetPageAcquireInfo(const PAGECTX *pCtx)
{
    SHEETSTATE *s = Sheet(pCtx);
    return s ? &s->AcqInfo : NULL;
}

LONG IsPageChanged(const PAGECTX *pCtx)
{
    SHEETSTATE *s = Sheet(pCtx);
    return s ? s->bChanged : 0;
}

BOOL IsDocSheetEditable(const PAGECTX *pCtx)
{
    SHEETSTATE *s = Sheet(pCtx);
    return s ? s->bEditable != 0 : TRUE;
}

BOOL IsDevSheetEditable(const PAGECTX *pCtx)
{
    return IsDocSheetEditable(pCtx);
}

BOOL IsAppDocSheet(const PAGECTX *pCtx)
{
    SHEETSTATE *s = Sheet(pCtx);
    return s ? (s->nSheetMode == SHEETMODE_APPDOC || s->nSheetMode == SHEETMODE_APPDOC_ADVANCED) : TRUE;
}

OEMDEV *GetDefaultOEMDev(const PAGECTX *pCtx)
{
    SHEETSTATE *s = Sheet(pCtx);
    if (!s)
        return NULL;
    // The result lies inside the sheet: it isn't freed by the caller, and the next call for the
    // same sheet overwrites it.
    OEMDEV *out = &s->DefaultOEMDev;
    if (ReadDefaultOEMDevData(s->hPrinter, out))
        return out;
    PDMODEL *m = &PdModule()->Model;
    // This is handed the module's shared template, so whatever it sets there lasts beyond this
    // call. It must run before the copy for the result to have it.
    SetDefaultPaperByLocale(m->pFeatureSet, &m->Template);
    memcpy(out, &m->Template, sizeof *out);
    // Grey is set on the copy alone, which leaves the shared template's colour mode as it was.
    if (IsMonoDriver(s->hPrinter, NULL))
        out->nColorMode = OEMDEV_COLOR_GREY;
    return out;
}

void LoadPageDevAddress(const PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (w)
        GetDevAddressText(GetPagePrinter(pCtx), GetPageDevOption(pCtx), w->szDevAddress);
}

PERPAGELIST *GetPagePerPageList(const PAGECTX *pCtx, int n)
{
    SHEETWORK *w = GetPageWork(pCtx);
    // Lists are numbered from 1, so n = 1 reads slot 0 and n = PERPAGE_LISTS reads the last one.
    if (!w || n < 1 || n > PERPAGE_LISTS)
        return NULL;
    return (PERPAGELIST *)w->pPerPageList[n - 1];
}

// Makes a deep copy that shares no memory with the source. The caller owns it and releases it with
// FreePerPageList.
PERPAGELIST *DupPerPageList(const PERPAGELIST *pList)
{
    if (!pList)
        return NULL;
    PERPAGELIST *copy = (PERPAGELIST *)GlobalAlloc(GPTR, sizeof *copy);
    if (!copy)
        return NULL;
    memcpy(copy, pList, sizeof *copy);
    // Multiplied in 64 bits, so that a large count is refused below instead of wrapping to a small
    // allocation.
    unsigned long long cb = (unsigned long long)pList->nCount * PERPAGE_ENTRY_SIZE;
    BYTE *entries = NULL;
    // An empty list still gets one byte, which keeps a null entries pointer as the sign of
    // failure.
    if (cb <= 0x7FFFFFFF)
        entries = (BYTE *)GlobalAlloc(GPTR, cb ? (SIZE_T)cb : 1);
    if (!entries) {
        // Only the header is freed here: its pEntries still points at the source's entries, which
        // FreePerPageList would release too.
        GlobalFree(copy);
        return NULL;
    }
    if (cb && pList->pEntries)
        memcpy(entries, pList->pEntries, (size_t)cb);
    copy->pEntries = entries;
    return copy;
}

void FreePerPageList(PERPAGELIST *pList)
{
    if (!pList)
        return;
    // The entries go first, since their pointer is held in the header freed next.
    if (pList->pEntries)
        GlobalFree(pList->pEntries);
    GlobalFree(pList);
}
