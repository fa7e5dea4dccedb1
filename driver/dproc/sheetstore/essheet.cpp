/* The sheet's EasySet presets: the sheet's printer and driver names, a
 * preset made from the sheet, the sheet's EasySet selection and the [OEMDEV]
 * part of a preset. */
#include "sheetstore/essheet.h"
#include "sheetstore/eslists.h"
#include "stores/settingdoc.h"
#include "model/pagesync.h"
#include "model/uimodel.h"
#include "model/helpers.h"
#include "system/prnquery.h"
#include "pdmodule.h"

#include <string.h>
#include <memory>

namespace {

// Falls back to the literal "Default" both when the module has no UI model and when the model's
// text is empty, so callers get a non-empty name to look up.
LPCWSTR DefaultName()
{
    const PDUIMODEL *ui = PdModule()->pUi;
    return ui && ui->szEasySetDefault[0] ? ui->szEasySetDefault : WSTR("Default");
}

} // namespace

// Works on a heap copy that replaces the caller's record only at the very end. Every early return
// therefore comes before the first write to pOem.
BOOL ApplyEasySetOEMDEV(const PAGECTX *pCtx, const EASYSETPRESET *pPreset, OEMDEV *pOem)
{
    if (!pOem || !pPreset || !pPreset->pText)
        return FALSE;
    // cbText counts bytes while the parser takes characters: a text of 200 bytes is passed as 100
    // two-byte WCHARs.
    SETTINGDOC *doc = ParseSettingDoc(pPreset->pText, pPreset->Header.cbText / sizeof(WCHAR));
    if (!doc)
        return FALSE;
    std::unique_ptr<OEMDEV> copy(new OEMDEV);
    memcpy(copy.get(), pOem, sizeof(OEMDEV));
    BOOL ok = ExchangeOEMDEVSection(SETTING_DIR_READ, doc, FALSE, copy.get(), pPreset->Header.byRestore);
    // The document is released before the result is tested, so a failed read frees it too.
    FreeSettingDoc(doc);
    if (!ok)
        return FALSE;
    // IsEasySetMatchingDMode runs these same three steps in the same order on its untouched copy.
    // A step added or moved here must be changed there as well, or unchanged presets will compare
    // as different.
    NormalizeOEMDev(pCtx, copy.get());
    SyncWMarkInfo(pCtx, copy.get());
    ClampSheetListSelections(pCtx, copy.get());
    memcpy(pOem, copy.get(), sizeof(OEMDEV));
    return TRUE;
}

BOOL IsEasySetMatchingDMode(const PAGECTX *pCtx, const EASYSETPRESET *pPreset)
{
    const OEMDEV *live = GetPageOEMDev(pCtx);
    if (!live || !pPreset)
        return FALSE;
    // Both copies start from the same bytes of the live record, padding included, which is what
    // lets memcmp compare the whole structures. A difference can then come only from what the
    // preset's text wrote into b.
    std::unique_ptr<OEMDEV> a(new OEMDEV), b(new OEMDEV);
    memcpy(a.get(), live, sizeof(OEMDEV));
    memcpy(b.get(), live, sizeof(OEMDEV));
    if (!ApplyEasySetOEMDEV(pCtx, pPreset, b.get()))
        return FALSE;
    // Both copies are brought inside the sheet's lists: a form or watermark
    // the document chose and the sheet no longer holds is no difference.
    NormalizeOEMDev(pCtx, a.get());
    SyncWMarkInfo(pCtx, a.get());
    ClampSheetListSelections(pCtx, a.get());
    return memcmp(a.get(), b.get(), sizeof(OEMDEV)) == 0;
}

// The current preset is cleared first, so it stays null when there is no live record, the kind is
// 3, the name is empty or not found, or the requested check fails.
void SelectEasySetByDMode(const PAGECTX *pCtx, EASYSETLIST *pList, BOOL bCheck)
{
    if (!pList)
        return;
    pList->pCurrent = NULL;
    const OEMDEV *oem = GetPageOEMDev(pCtx);
    if (!oem)
        return;
    EASYSETPRESET *found = NULL;
    WCHAR name[32] = {0};
    switch (oem->nEasySetKind) {
    case 0:
        found = FindEasySet(pList, DefaultName(), FALSE);
        break;
    case 3:
        break;
    default:
        // Only 31 of the 32 zeroed characters are filled, so the name is terminated even if the
        // record's field has no terminating zero.
        memcpy(name, oem->szEasySetName, sizeof(WCHAR) * 31);
        if (name[0])
            found = FindEasySet(pList, name, oem->nEasySetKind == 2);
        break;
    }
    // The match test comes last because it parses the preset's text and copies the record twice;
    // without bCheck, name and kind alone decide.
    if (found && bCheck && !IsEasySetMatchingDMode(pCtx, found))
        found = NULL;
    pList->pCurrent = found;
}

BOOL GetEasySetPrinterName(const PAGECTX *pCtx, WCHAR szOut[260])
{
    szOut[0] = 0;
    HANDLE h = GetPagePrinter(pCtx);
    if (h && h != INVALID_HANDLE_VALUE && QueryPrnName(h, szOut, 260))
        return TRUE;
    LPCWSTR n = GetPagePrinterName(pCtx);
    if (!n)
        return FALSE;
    // A name such as \\srv\prn becomes srv\prn; one made only of backslashes ends up empty and
    // gives FALSE below.
    while (*n == u'\\')
        n++;
    size_t i = 0;
    // Stopping at 259 characters keeps the last element for the terminator; a longer name is cut.
    for (; i < 259 && n[i]; i++)
        szOut[i] = n[i];
    szOut[i] = 0;
    return szOut[0] != 0;
}

// Without a printer name the answer is FALSE and the access query is not made.
BOOL IsEasySetAdmin(const PAGECTX *pCtx)
{
    WCHAR name[260];
    return GetEasySetPrinterName(pCtx, name) && HasPrinterAdminAccess(name);
}

void GetEasySetDriverName(const PAGECTX *pCtx, WCHAR szOut[260])
{
    szOut[0] = 0;
    HANDLE h = GetPagePrinter(pCtx);
    if (h && h != INVALID_HANDLE_VALUE)
        QueryPrnDriverName(h, szOut);
}

// Gathers the header, the record and the sheet's lists into a temporary bundle and has
// WriteEasySetPreset turn it into the preset. The record is lent through its pointer, so it must
// stay valid until that call returns.
EASYSETPRESET *BuildEasySetPreset(LPCWSTR pszName, LPCWSTR pszComment, const BYTE *pbyRestore, WORD wBuiltIn,
                                  WORD wIconShown, WORD wIconIndex, HANDLE hPrinter, LPCWSTR pszPrinter,
                                  OEMDEV *pOemDev, const PAGECTX *pCtx)
{
    (void)pszPrinter;
    if (!pszName || !pOemDev)
        return NULL;
    SETTINGBUNDLE b;
    // Zeroing matters because lists the sheet lacks are not assigned below: they reach the writer
    // as null pointers with a count of 0.
    memset(&b, 0, sizeof(b));
    InitEasySetHeader(&b.Header, pszName, pszComment, pbyRestore, wBuiltIn, wIconShown, wIconIndex, hPrinter);
    b.pOEMDev = pOemDev;
    // The sheet's lists are lent to the bundle for writing only: the bundle
    // is never freed with FreeSettingBundle.
    SHEETWORK *w = pCtx ? GetPageWork(pCtx) : NULL;
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    b.bSoftOverlay = fs && fs->caps.bOverlay_DlgType;
    if (w) {
        // The forms are the one list copied: the sheet keeps them as a
        // linked list.
        b.pFormList = CopySheetForms(pCtx, &b.nFormCount);
        // Per-page lists are numbered from 1 but the array starts at 0, so list 1 goes into slot
        // 0.
        for (int n = 1; n <= SETTING_MAX_PERPAGE_LISTS; n++)
            b.apPerPageList[n - 1] = GetPagePerPageList(pCtx, n);
        if (w->pPublicWmarks && w->nPublicWmarks > 0) {
            b.pWmPublic = w->pPublicWmarks;
            // The count is capped at the bundle's limit; entries past it are left out of the
            // preset while the sheet keeps them. The private watermarks and the order are capped
            // the same way.
            b.nWmPublicCount = (DWORD)(w->nPublicWmarks < SETTING_MAX_WM_PUBLIC ? w->nPublicWmarks : SETTING_MAX_WM_PUBLIC);
        }
        if (w->pPrivateWmarks && w->nPrivateWmarks > 0) {
            b.pWmPrivate = w->pPrivateWmarks;
            b.nWmPrivateCount = (DWORD)(w->nPrivateWmarks < SETTING_MAX_WM_PRIVATE ? w->nPrivateWmarks : SETTING_MAX_WM_PRIVATE);
        }
        if (w->pWmOrder && w->nWmOrder > 0) {
            b.pWmOrder = (WMORDER *)w->pWmOrder;
            b.nWmOrderCount = (DWORD)(w->nWmOrder < SETTING_MAX_WM_ORDER ? w->nWmOrder : SETTING_MAX_WM_ORDER);
        }
    }
    EASYSETPRESET *p = WriteEasySetPreset(&b);
    // The copied forms belong to this function and are freed whether or not the preset could be
    // written; the other lists still belong to the sheet.
    if (b.pFormList)
        GlobalFree(b.pFormList);
    return p;
}
