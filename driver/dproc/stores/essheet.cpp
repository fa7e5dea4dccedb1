/* The sheet's EasySet selection and the [OEMDEV] part of a preset. */
#include "stores/essheet.h"
#include "stores/eslists.h"
#include "stores/settingdoc.h"
#include "model/pagesync.h"
#include "model/uimodel.h"
#include "pdmodule.h"

#include <string.h>
#include <memory>

namespace {

// SelectEasySetByDMode finds the Default preset by this name, so it has to agree with the name
// LoadEasySetList gives a preset it builds: the model's text, or "Default" when there is none.
LPCWSTR DefaultName()
{
    const PDUIMODEL *ui = PdModule()->pUi;
    return ui && ui->szEasySetDefault[0] ? ui->szEasySetDefault : WSTR("Default");
}

} // namespace

BOOL ApplyEasySetOEMDEV(const PAGECTX *pCtx, const EASYSETPRESET *pPreset, OEMDEV *pOem)
{
    if (!pOem || !pPreset || !pPreset->pText)
        return FALSE;
    // cbText is a size in bytes and the parser takes characters: 200 bytes are 100 WCHARs.
    SETTINGDOC *doc = ParseSettingDoc(pPreset->pText, pPreset->Header.cbText / sizeof(WCHAR));
    if (!doc)
        return FALSE;
    std::unique_ptr<OEMDEV> copy(new OEMDEV);
    memcpy(copy.get(), pOem, sizeof(OEMDEV));
    BOOL ok = ExchangeOEMDEVSection(SETTING_DIR_READ, doc, FALSE, copy.get(), pPreset->Header.byRestore);
    FreeSettingDoc(doc);
    if (!ok)
        return FALSE;
    NormalizeOEMDev(pCtx, copy.get());
    SyncWMarkInfo(pCtx, copy.get());
    ClampSheetListSelections(pCtx, copy.get());
    // The caller's record is written only here, after everything that can fail.
    memcpy(pOem, copy.get(), sizeof(OEMDEV));
    return TRUE;
}

BOOL IsEasySetMatchingDMode(const PAGECTX *pCtx, const EASYSETPRESET *pPreset)
{
    const OEMDEV *live = GetPageOEMDev(pCtx);
    if (!live || !pPreset)
        return FALSE;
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
    // Comparing raw bytes works because both copies start from the same live record: any byte the
    // preset does not set, padding included, is equal in both.
    return memcmp(a.get(), b.get(), sizeof(OEMDEV)) == 0;
}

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
    // Kind 0 looks for the Default preset by name and kind 3 selects none. Any other kind searches
    // for the recorded name, with kind 2 passing TRUE as the last argument of FindEasySet.
    switch (oem->nEasySetKind) {
    case 0:
        found = FindEasySet(pList, DefaultName(), FALSE);
        break;
    case 3:
        break;
    default:
        // At most 31 characters are copied, so the zero-filled 32nd ends the name even if the
        // record's field is full.
        memcpy(name, oem->szEasySetName, sizeof(WCHAR) * 31);
        if (name[0])
            found = FindEasySet(pList, name, oem->nEasySetKind == 2);
        break;
    }
    if (found && bCheck && !IsEasySetMatchingDMode(pCtx, found))
        found = NULL;
    pList->pCurrent = found;
}
