// The accessors of a page's sheet, the defaults buffer, the device address
// of the sheet and copies of per-page lists.
#include "pdbase.h"
#include "ui/pagectx.h"
#include "ui/hostsheet.h"
#include "system/sysquery.h"
#include "devmode/defoemdev.h"
#include "pdmodule.h"
#include "system/prnquery.h"
#include <string.h>

namespace {

// The process-wide empty context and its zero-filled sheet record.
SHEETSTATE g_EmptySheet;
// Static storage starts zeroed, so the record's first byte is 0 and it reads as the core's layout
// without an image: GetPageOEMDev answers null on it, while GetPageWork still gives a usable work
// area.
PAGECTX g_EmptyCtx;

// The core's sheet record behind a context, or null for a missing context
// and for a plug-in host's layout (first byte not 0).
SHEETSTATE *Sheet(const PAGECTX *pCtx)
{
    if (!pCtx || !pCtx->lParam)
        return NULL;
    SHEETSTATE *s = (SHEETSTATE *)pCtx->lParam;
    return s->byLayout == 0 ? s : NULL;
}

// The host's property-sheet block of a host document record, or null.
HOSTUIPSPARAM *Uips(const HOSTDOCSHEET *d)
{
    return d ? d->pUips : NULL;
}

// The defaults buffer refilled with the printer's default record.
OEMDEV *FillDefaults(OEMDEV *out, HANDLE hPrinter)
{
    return FillPrinterDefaultOEMDev(&PdModule()->Model, hPrinter, out);
}

} // namespace

HOSTDEVSHEET *GetHostDevSheet(const PAGECTX *pCtx)
{
    if (!pCtx || !pCtx->lParam)
        return NULL;
    BYTE *r = (BYTE *)pCtx->lParam;
    // The first byte must be tested first: in the core's layout the second byte belongs to the
    // core's own data and could hold 2 by chance.
    return r[0] != 0 && r[1] == HOSTSHEET_DEVICE ? (HOSTDEVSHEET *)r : NULL;
}

HOSTDOCSHEET *GetHostDocSheet(const PAGECTX *pCtx)
{
    if (!pCtx || !pCtx->lParam)
        return NULL;
    BYTE *r = (BYTE *)pCtx->lParam;
    if (r[0] == 0)
        return NULL;
    if (r[1] == HOSTSHEET_DOCUMENT)
        return (HOSTDOCSHEET *)r;
    // The link itself may be null, so callers test the result even when they know that a device
    // record exists.
    if (r[1] == HOSTSHEET_DEVICE)
        return ((HOSTDEVSHEET *)r)->pDocument;
    return NULL;
}

DWORD GetHostSheetFlags(const PAGECTX *pCtx)
{
    HOSTUIPSPARAM *u = Uips(GetHostDocSheet(pCtx));
    return u ? u->dwFlags : 0;
}

PAGECTX *GetEmptyPageCtx(void)
{
    // Each call stores the same address, so repeating it is harmless. The record is shared and
    // writable: what one caller leaves in it, the next one finds.
    g_EmptyCtx.lParam = (LPARAM)&g_EmptySheet;
    return &g_EmptyCtx;
}

OEMDEV *GetPageOEMDev(const PAGECTX *pCtx)
{
    // A core sheet is settled here even without an image; it never falls through to the host
    // branches, which would misread its bytes.
    if (SHEETSTATE *s = Sheet(pCtx))
        return s->pImage ? &s->pImage->dm.oem : NULL;
    // This test has to come before GetHostDocSheet, which follows the link of a device record and
    // would answer with the document's settings instead of the device's own copy.
    if (HOSTDEVSHEET *v = GetHostDevSheet(pCtx))
        return &v->OEMDev;
    HOSTUIPSPARAM *u = Uips(GetHostDocSheet(pCtx));
    return u ? (OEMDEV *)u->pPrivateDM : NULL;
}

HANDLE GetPagePrinter(const PAGECTX *pCtx)
{
    if (SHEETSTATE *s = Sheet(pCtx))
        return s->hPrinter;
    if (HOSTDEVSHEET *v = GetHostDevSheet(pCtx))
        return v->hPrinter;
    HOSTUIPSPARAM *u = Uips(GetHostDocSheet(pCtx));
    // The fallback is -1, not null, so a caller that tests only for null takes it for a real
    // handle.
    return u ? u->hPrinter : (HANDLE)(LONG_PTR)-1;
}

LPCWSTR GetPagePrinterName(const PAGECTX *pCtx)
{
    if (SHEETSTATE *s = Sheet(pCtx))
        return s->szPrinterName;
    // A device record has a printer handle but no name of its own, so the name comes from its
    // document's parameter block.
    HOSTUIPSPARAM *u = Uips(GetHostDocSheet(pCtx));
    return u ? u->pPrinterName : NULL;
}

DEVMODEW *GetPagePublicDM(const PAGECTX *pCtx)
{
    if (SHEETSTATE *s = Sheet(pCtx))
        return s->pImage ? &s->pImage->dm.dmPublic : NULL;
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    // Both host blocks carry a public DEVMODE pointer; the one of the common-UI block is used
    // here, whereas the private record comes from the property-sheet block.
    return d && d->pCuip ? d->pCuip->pPublicDM : NULL;
}

DEVOPTION *GetPageDevOption(const PAGECTX *pCtx)
{
    if (SHEETSTATE *s = Sheet(pCtx))
        return s->pImage ? &s->pImage->devDMode.DevOption : NULL;
    // The device record only points to its options, so this can be null although the record
    // exists; a document record embeds them.
    if (HOSTDEVSHEET *v = GetHostDevSheet(pCtx))
        return v->pDevOption;
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    return d ? &d->DevOption : NULL;
}

SHEETWORK *GetPageWork(const PAGECTX *pCtx)
{
    if (SHEETSTATE *s = Sheet(pCtx))
        return &s->Work;
    if (HOSTDEVSHEET *v = GetHostDevSheet(pCtx))
        return &v->Work;
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    return d ? &d->Work : NULL;
}

OEMDEV *GetPageSavedOEMDev(const PAGECTX *pCtx)
{
    if (SHEETSTATE *s = Sheet(pCtx))
        return &s->SavedOEMDev;
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    return d ? &d->SavedOEMDev : NULL;
}

DEVACQINFO *GetPageAcquireInfo(const PAGECTX *pCtx)
{
    if (SHEETSTATE *s = Sheet(pCtx))
        return &s->AcqInfo;
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    return d ? &d->AcqInfo : NULL;
}

LONG IsPageChanged(const PAGECTX *pCtx)
{
    if (SHEETSTATE *s = Sheet(pCtx))
        return s->bChanged;
    if (HOSTDEVSHEET *v = GetHostDevSheet(pCtx))
        return v->bChanged;
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    return d ? d->bChanged : 0;
}

// In the host's layout the permissions and the kind of sheet come from the
// host's sheet flags; a record without them counts as editable.
BOOL IsDocSheetEditable(const PAGECTX *pCtx)
{
    if (SHEETSTATE *s = Sheet(pCtx))
        return s->bEditable != 0;
    return !(GetHostSheetFlags(pCtx) & HOSTFLAG_DOC_NOPERMISSION);
}

BOOL IsDevSheetEditable(const PAGECTX *pCtx)
{
    if (SHEETSTATE *s = Sheet(pCtx))
        return s->bEditable != 0;
    return !(GetHostSheetFlags(pCtx) & HOSTFLAG_DEV_NOPERMISSION);
}

BOOL IsAppDocSheet(const PAGECTX *pCtx)
{
    if (SHEETSTATE *s = Sheet(pCtx))
        return s->nSheetMode == SHEETMODE_APPDOC || s->nSheetMode == SHEETMODE_APPDOC_ADVANCED;
    // Flags 0 give TRUE, 0x40 (user default) gives FALSE, and 0x50 gives TRUE because the advanced
    // flag wins over user default.
    DWORD f = GetHostSheetFlags(pCtx);
    return (f & HOSTFLAG_DOC_ADVANCED) || !(f & HOSTFLAG_DOC_USERDEFAULT);
}

OEMDEV *GetDefaultOEMDev(const PAGECTX *pCtx)
{
    // The result points into the sheet's own record and is overwritten by the next call, so copy
    // it if it must outlast that.
    if (SHEETSTATE *s = Sheet(pCtx))
        return FillDefaults(&s->DefaultOEMDev, s->hPrinter);
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    if (!d)
        return NULL;
    HOSTUIPSPARAM *u = Uips(d);
    // Without a parameter block the printer passed on is null, not the -1 that GetPagePrinter
    // would answer.
    return FillDefaults(&d->DefaultOEMDev, u ? u->hPrinter : NULL);
}

void LoadPageDevAddress(const PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    // A core sheet always has a work area but may lack an image, so the option pointer passed here
    // can be null.
    if (w)
        GetDevAddressText(GetPagePrinter(pCtx), GetPageDevOption(pCtx), w->szDevAddress);
}

PERPAGELIST *GetPagePerPageList(const PAGECTX *pCtx, int n)
{
    SHEETWORK *w = GetPageWork(pCtx);
    // Lists are numbered from 1 and the array from 0: list 10 is element 9, while 0 and 11 are
    // refused.
    if (!w || n < 1 || n > PERPAGE_LISTS)
        return NULL;
    return (PERPAGELIST *)w->pPerPageList[n - 1];
}

// The caller owns two blocks, the entry array and the header, and frees each with GlobalFree, the
// array first because only the header leads to it.
PERPAGELIST *DupPerPageList(const PERPAGELIST *pList)
{
    if (!pList)
        return NULL;
    PERPAGELIST *copy = (PERPAGELIST *)GlobalAlloc(GPTR, sizeof *copy);
    if (!copy)
        return NULL;
    // This also copies the source's array pointer, so until it is replaced below the copy must not
    // be freed as a full list.
    memcpy(copy, pList, sizeof *copy);
    // The product is formed in 64 bits so that a large count cannot wrap to a small size; a size
    // above 0x7FFFFFFF leaves entries null and takes the failure path.
    unsigned long long cb = (unsigned long long)pList->nCount * PERPAGE_ENTRY_SIZE;
    BYTE *entries = NULL;
    // An empty list still gets one byte, so a null pointer here can only mean failure.
    if (cb <= 0x7FFFFFFF)
        entries = (BYTE *)GlobalAlloc(GPTR, cb ? (SIZE_T)cb : 1);
    if (!entries) {
        GlobalFree(copy);
        return NULL;
    }
    // A source with a count but no array yields zero-filled entries, because GPTR clears the
    // memory.
    if (cb && pList->pEntries)
        memcpy(entries, pList->pEntries, (size_t)cb);
    copy->pEntries = entries;
    return copy;
}
