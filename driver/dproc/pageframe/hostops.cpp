// The host operations of a plug-in host's layout.
#include "pdbase.h"
#include "pageframe/hostops.h"
#include "model/uimodel.h"
#include "system/sysquery.h"
#include "ui/pagehelp.h"
#include "system/prnquery.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <compstui.h>
#include <winspool.h>
#include <string.h>

namespace {

// A resource id is a small integer stored in a pointer, so nothing is set above its low 16 bits:
// 464 passes, the address of a text does not. Null passes too, as id 0, so callers test this
// before they read a name as text.
bool IsResourceId(LPCWSTR p)
{
    return ((ULONG_PTR)p >> 16) == 0;
}

OPTITEM *Items(const HOSTDOCSHEET *d, DWORD *pCount)
{
    *pCount = 0;
    // The count is already 0 when this fails, so a caller's loop does not run. On success the
    // pointer is to the host's own array, and what callers write there changes the host's items
    // directly.
    if (!d || !d->pCuip || !d->pCuip->pDrvOptItems)
        return NULL;
    *pCount = d->pCuip->cDrvOptItems;
    return (OPTITEM *)d->pCuip->pDrvOptItems;
}

OPTITEM *ItemByPubId(const HOSTDOCSHEET *d, BYTE id)
{
    DWORD n;
    OPTITEM *it = Items(d, &n);
    for (DWORD i = 0; it && i < n; i++)
        if (it[i].DMPubID == id)
            return &it[i];
    return NULL;
}

OPTITEM *ItemByNameId(const HOSTDOCSHEET *d, UINT nId)
{
    DWORD n;
    OPTITEM *it = Items(d, &n);
    // The id test comes before the compare because the cast to UINT would cut a text's address
    // down to a number that could equal nId by chance.
    for (DWORD i = 0; it && i < n; i++)
        if (IsResourceId(it[i].pName) && (UINT)(ULONG_PTR)it[i].pName == nId)
            return &it[i];
    return NULL;
}

// Shows the item to the host for its update, marked changed, and hides it
// again.
void UpdateItem(const HOSTDOCSHEET *d, OPTITEM *pItem, DWORD dwMode)
{
    pItem->Flags &= ~OPTIF_HIDE;
    pItem->Flags |= OPTIF_CHANGED;
    // The caller must have found pItem through d, which is why d is not tested here. Without a
    // host routine the flags still change and the item still ends hidden, even if it was visible
    // before.
    if (d->pDriverUi && d->pDriverUi->lpVtbl && d->pDriverUi->lpVtbl->pfnUpdateUISetting)
        d->pDriverUi->lpVtbl->pfnUpdateUISetting(d->pDriverUi, d->pUips ? d->pUips->pUiObj : NULL, pItem, 0, dwMode);
    pItem->Flags |= OPTIF_HIDE;
}

// The item's name begins with the len characters of pszStart; the compare
// stops at the end of a shorter name.
bool StartsWith(LPCWSTR pszName, LPCWSTR pszStart, size_t len)
{
    // A shorter name's terminator differs from the character of pszStart at that place and ends
    // the loop. This needs len to be no more than the length of pszStart.
    for (size_t j = 0; j < len; j++)
        if (pszName[j] != pszStart[j])
            return false;
    return true;
}

// The slot of a device option in the installed options, or -1.
int DevOptionSlot(const PDMODEL *m, LPCSTR pszKeyword)
{
    if (!m || !m->pDevOptionTable)
        return -1;
    int i = 0;
    // The position reached here is also the index into nOptionValue of the device options, so i
    // has to advance with o. An empty keyword ends the table early.
    for (const DEVOPTIONITEM *o = m->pDevOptionTable; o->szKeyword[0] && i < DEVOPTION_MAX_OPTIONS; o++, i++) {
        CHAR kw[33];
        PdCopyText(kw, sizeof kw, o->szKeyword, 32);
        if (PdNameEqualI(kw, pszKeyword))
            return i;
    }
    return -1;
}

} // namespace

BOOL NotifyHostApplyNow(const PAGECTX *pCtx, LPVOID)
{
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    if (!d || !d->pCuip || !d->pCuip->pfnCallback)
        return FALSE;
    CPSUICBPARAM cb;
    memset(&cb, 0, sizeof cb);
    cb.cbSize = sizeof cb;
    cb.Reason = CPSUICB_REASON_APPLYNOW;
    cb.UserData = (ULONG_PTR)&d->lApplyValue;
    d->pCuip->pfnCallback((struct _CPSUICBPARAM *)&cb, d->pCuip);
    // The applied flag is set after the callback has returned and is not cleared here. The answer
    // is TRUE even without a change, since it reports that the callback was made.
    if (IsPageChanged(pCtx))
        d->bApplied = TRUE;
    return TRUE;
}

BOOL SetHostItemSel(const PAGECTX *pCtx, BYTE byDMPubId, LONG nSel)
{
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    OPTITEM *it = ItemByPubId(d, byDMPubId);
    if (!it)
        return FALSE;
    it->Sel = nSel;
    UpdateItem(d, it, HOSTUI_DOCPROP);
    return TRUE;
}

BOOL SetHostItemSelByParam(const PAGECTX *pCtx, BYTE byDMPubId, LPCWSTR pszTextOrId)
{
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    OPTITEM *it = ItemByPubId(d, byDMPubId);
    if (!it)
        return FALSE;
    LONG sel = 0;
    if (it->pOptType && it->pOptType->pOptParam) {
        for (WORD i = 0; i < it->pOptType->Count; i++) {
            LPCWSTR data = it->pOptType->pOptParam[i].pData;
            // Ids are compared as pointer values and texts with the case-sensitive lstrcmpW; a
            // mixed pair does not match, so lstrcmpW is not handed an id. With parameters of ids
            // 10, 20 and 30, asking for 20 gives selection 1 and asking for 40 leaves 0.
            bool match = IsResourceId(pszTextOrId) ? IsResourceId(data) && data == pszTextOrId
                                                   : !IsResourceId(data) && lstrcmpW(data, pszTextOrId) == 0;
            if (match) {
                sel = i;
                break;
            }
        }
    }
    it->Sel = sel;
    UpdateItem(d, it, HOSTUI_DOCPROP);
    return TRUE;
}

BOOL SetHostNupItemSel(const PAGECTX *pCtx, LPVOID, LONG nSel)
{
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    OPTITEM *it = ItemByNameId(d, HOSTITEM_NUP);
    if (!it)
        return FALSE;
    it->Sel = nSel;
    UpdateItem(d, it, HOSTUI_DOCPROP);
    return TRUE;
}

BOOL SetHostFormItemLast(const PAGECTX *pCtx)
{
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    OPTITEM *it = ItemByPubId(d, DMPUB_FORMNAME);
    // An empty parameter list is refused because Count - 1 would then select -1; with five
    // parameters the selection becomes 4.
    if (!it || !it->pOptType || !it->pOptType->Count)
        return FALSE;
    it->Sel = it->pOptType->Count - 1;
    UpdateItem(d, it, HOSTUI_DOCPROP);
    return TRUE;
}

BOOL SetHostCollateCheck(const PAGECTX *pCtx, LPVOID, BOOL bCollate)
{
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    OPTITEM *it = ItemByPubId(d, DMPUB_COPIES_COLLATE);
    if (!it)
        return FALSE;
    // Collation is the check mark of the item's extended check box, so one flag bit changes and
    // Sel keeps its value.
    if (bCollate)
        it->Flags |= OPTIF_ECB_CHECKED;
    else
        it->Flags &= ~OPTIF_ECB_CHECKED;
    UpdateItem(d, it, HOSTUI_DOCPROP);
    return TRUE;
}

BOOL SaveHostFreeMem(const PAGECTX *pCtx)
{
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    DWORD n;
    OPTITEM *it = Items(d, &n);
    BOOL any = FALSE;
    // The loop goes on after a match. Each matching item writes the same value name, so with
    // several the last one's selection stays.
    for (DWORD i = 0; it && i < n; i++) {
        if (!IsResourceId(it[i].pName) || (UINT)(ULONG_PTR)it[i].pName != HOSTITEM_FREEMEM)
            continue;
        DWORD v = (DWORD)it[i].Sel;
        SetPrinterDataW(GetPagePrinter(pCtx), (LPWSTR)WSTR("FreeMem"), REG_DWORD, (LPBYTE)&v, sizeof v);
        any = TRUE;
    }
    return any;
}

BOOL IsHostEmfSpoolOn(const HOSTDOCSHEET *pDoc)
{
    OPTITEM *it = ItemByNameId(pDoc, HOSTITEM_EMFSPOOL);
    // A missing item, or a null record, counts as spooling on.
    return !(it && it->Sel == 1);
}

BOOL SyncHostInstallableItems(const PAGECTX *pCtx, const DEVOPTION *pDevOpt)
{
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    DWORD n;
    OPTITEM *it = Items(d, &n);
    if (!it || !pDevOpt)
        return FALSE;
    // OpMemory must stay in row 0: the loop below treats k == 0 as the memory amount and the other
    // rows as on/off options.
    static const struct {
        const char *keyword;
        UINT nameId;
    } kOptions[] = {
        {"OpMemory", 9002},  {"OpMemoryCard1", 9062}, {"OpInTray1", 9950}, {"OpInTray2", 9951},
        {"OpInTray3", 9952}, {"OpInTray4", 9953},     {"OpInTray5", 9955}, {"OpDuplex", 9004},
        {"OpManualFeed", 9005}, {"OpHDD", 9006},
    };
    const int kCount = (int)(sizeof kOptions / sizeof kOptions[0]);
    const PDMODEL *m = &PdModule()->Model;
    const PDUIMODEL *pUi = PdModule()->pUi;
    WCHAR names[kCount][64];
    int slots[kCount];
    for (int k = 0; k < kCount; k++) {
        slots[k] = DevOptionSlot(m, kOptions[k].keyword);
        names[k][0] = 0;
        if (pUi && pUi->hImgRes)
            LoadStringW(pUi->hImgRes, kOptions[k].nameId, names[k], 64);
    }
    for (DWORD i = 0; i < n; i++) {
        if (it[i].Level != 2 || IsResourceId(it[i].pName) || !it[i].pName[0])
            continue;
        for (int k = 0; k < kCount; k++) {
            // An option without a name string is skipped because a length of 0 would match any
            // item. One without a slot has no value to copy.
            size_t len = PdTextLen(names[k], 64);
            if (!len || slots[k] < 0 || !StartsWith(it[i].pName, names[k], len))
                continue;
            LONG value = pDevOpt->nOptionValue[slots[k]];
            if (k == 0) {
                it[i].Sel = value;
                // A value of 0 selects HOSTMEM_SEL_NONE and 4 selects HOSTMEM_SEL_SOME; 16 gives
                // -1, which keeps the loop from running and leaves the free-memory items as they
                // are.
                LONG memSel = value == 0 ? HOSTMEM_SEL_NONE : value <= 8 ? HOSTMEM_SEL_SOME : -1;
                for (DWORD j = 0; memSel >= 0 && j < n; j++)
                    if (IsResourceId(it[j].pName) && (UINT)(ULONG_PTR)it[j].pName == HOSTITEM_FREEMEM) {
                        it[j].Sel = memSel;
                        UpdateItem(d, &it[j], HOSTUI_PRNPROP);
                    }
            } else {
                CHAR key[33] = {};
                GetDevOptionChoiceKey(m, pDevOpt, kOptions[k].keyword, key, sizeof key);
                // The choice's key decides, not its number: a key such as "Enabled" gives 1, and
                // one that does not begin with "Ena" gives 0.
                it[i].Sel = PdNameEqualNI(key, "Ena", 3) ? 1 : 0;
            }
            UpdateItem(d, &it[i], HOSTUI_PRNPROP);
            // The first matching row takes the item, so where one option's name begins another's,
            // the table order decides.
            break;
        }
    }
    return TRUE;
}

BOOL FixPosterForSpool(const PAGECTX *pCtx)
{
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    OEMDEV *p = GetPageOEMDev(pCtx);
    if (!d || !p || p->nNup < 7 || p->nNup > 9)
        return FALSE;
    const PDMODEL *m = &PdModule()->Model;
    int os = GetOSVersionKind();
    // For kind 0 or a negative answer the host's item is not asked and spooling counts as on, so
    // the poster capability and the raw-only test decide alone.
    BOOL emfOn = os == 0 || os < 0 ? TRUE : IsHostEmfSpoolOn(d);
    BOOL poster = m->pFeatureSet && m->pFeatureSet->caps.bPoster;
    if (poster && emfOn && !IsRawOnlyPrinter(GetPagePrinter(pCtx)))
        return FALSE;
    BYTE def = m->Template.nNup;
    // A default equal to the current layout is reported as no change.
    if (p->nNup == def)
        return FALSE;
    p->nNup = def;
    return TRUE;
}

BOOL FixBookletForSpool(const PAGECTX *pCtx)
{
    HOSTDOCSHEET *d = GetHostDocSheet(pCtx);
    OEMDEV *p = GetPageOEMDev(pCtx);
    const PDMODEL *m = &PdModule()->Model;
    if (!d || !p || !m->pFeatureSet || m->pFeatureSet->caps.bBookletPrint != 1 ||
        p->nDuplex != OEMDEV_DUPLEX_BOOKLET)
        return FALSE;
    if (IsHostEmfSpoolOn(d) && !IsRawOnlyPrinter(GetPagePrinter(pCtx)))
        return FALSE;
    BYTE def = m->Template.nDuplex;
    BOOL changed = p->nDuplex != def;
    p->nDuplex = def;
    DEVMODEW *pub = GetPagePublicDM(pCtx);
    // The public DEVMODE follows when the default is 1, which is DMDUP_SIMPLEX: a dmDuplex of 2
    // becomes 1 and counts as a change. With another default the public field is left alone.
    if (def == 1 && pub && pub->dmDuplex != 1) {
        pub->dmDuplex = 1;
        changed = TRUE;
    }
    return changed;
}

int AdjustPosterForSpool(const PAGECTX *pCtx)
{
    return GetHostDocSheet(pCtx) ? FixPosterForSpool(pCtx) : 0;
}

int AdjustBookletForSpool(const PAGECTX *pCtx)
{
    return GetHostDocSheet(pCtx) ? FixBookletForSpool(pCtx) : 0;
}
