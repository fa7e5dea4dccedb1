/* The companion lists of a document sheet (forms, watermarks and their
 * order, per-page lists, colour profiles, the stored credentials), the
 * sheet's preset list, and applying a preset to all of them. */
#include "stores/eslists.h"
#include "stores/essheet.h"
#include "stores/formlist.h"
#include "stores/wmstore.h"
#include "model/helpers.h"
#include "model/dmservices.h"
#include "model/pagesync.h"
#include "model/profiles.h"
#include "model/uimodel.h"
#include "stores/perpagelist.h"
#include "userreg/credstore.h"
#include "userreg/perpagelist.h"
#include "system/prnquery.h"
#include "pdmodule.h"
#include "pdtext.h"

#include <string.h>
#include <memory>

namespace {

// The answer tells which of two types the untyped pFormList slot points to: FORMFILELIST when
// true, PRNFORMLIST when false or when there is no feature set. Loading, saving, freeing,
// counting, copying and replacing the forms each ask again before they cast, so the answer must
// stay the same for as long as a list sits in the slot.
BOOL SheetSoftOverlay()
{
    const FEATURESET *f = PdModule()->Model.pFeatureSet;
    return f && f->caps.bOverlay_DlgType;
}

void SheetNames(const PAGECTX *pCtx, WCHAR printer[260], WCHAR driver[260])
{
    // Emptied first because the result of the name query is not tested: an empty printer name is
    // what LoadSheetLists takes as "no printer to load lists for".
    printer[0] = 0;
    GetEasySetPrinterName(pCtx, printer);
    GetEasySetDriverName(pCtx, driver);
}

LPCWSTR Maker()
{
    return PdModule()->Model.szMakerName;
}

LONG CountForms(const SHEETWORK *w)
{
    // Every item counts here, registered or not, while CopySheetForms counts only the registered
    // printer forms. The result is the bound ClampSheetListSelections puts on the record's form
    // selection.
    LONG n = 0;
    if (!w->pFormList)
        return 0;
    if (SheetSoftOverlay()) {
        for (FORMFILEITEM *i = ((FORMFILELIST *)w->pFormList)->pFirst; i; i = i->pNext)
            n++;
    } else {
        for (PRNFORMITEM *i = ((PRNFORMLIST *)w->pFormList)->pFirst; i; i = i->pNext)
            n++;
    }
    return n;
}

// The stored credentials replace what the record carried.
void LoadCredentials(const PAGECTX *pCtx, OEMDEV *o)
{
    AUTHINFO a;
    InitAuthInfo(&a);
    // The result of the read is not tested; all the fields below are copied into the record either
    // way, so InitAuthInfo has to run first to give each of them a defined value.
    ReadAuthRegValues(GetPagePrinter(pCtx), &a);
    o->nUserType = a.nUserType;
    memcpy(o->szUserName, a.szUserName, sizeof o->szUserName);
    memcpy(o->byUserPass, a.byUserPass, sizeof o->byUserPass);
    o->nUserPassLen = a.nUserPassLen;
    o->nServerSetting = a.nServerSetting;
    memcpy(o->szDepartmentName, a.szDepartmentName, sizeof o->szDepartmentName);
    memcpy(o->byDepartmentPass, a.byDepartmentPass, sizeof o->byDepartmentPass);
    o->nDepartmentPassLen = a.nDepartmentPassLen;
    memcpy(o->szSecurePrintId, a.szSecurePrintId, sizeof o->szSecurePrintId);
    memcpy(o->bySecurePrintPass, a.bySecurePrintPass, sizeof o->bySecurePrintPass);
    o->nSecurePrintPassLen = a.nSecurePrintPassLen;
    // Wipes the passwords from the stack. SecureZeroMemory is used because a plain memset of a
    // local that is not read again may be optimised away.
    SecureZeroMemory(&a, sizeof a);
}

// A list of the given capacity holding at most that many of the records.
WMARKINFO *CopyWmarks(const WMARKINFO *p, DWORD n, DWORD cap, LONG *pnOut)
{
    // The block has room for cap records and is zero-filled, whatever n is: 3 records with a cap
    // of 10 leave 7 blank slots behind them. Null is returned only when memory is short, which
    // lets the caller keep its old list.
    WMARKINFO *out = (WMARKINFO *)LocalAlloc(LPTR, sizeof(WMARKINFO) * cap);
    *pnOut = 0;
    if (!out)
        return NULL;
    if (n > cap)
        n = cap;
    for (DWORD i = 0; p && i < n; i++) {
        out[i] = p[i];
        CheckWMarkFont(&out[i]);
    }
    *pnOut = (LONG)n;
    return out;
}

} // namespace

// Each slot is tested on its own, so a second call keeps lists that are already loaded, with any
// changes made to them, and tries again only for those that are still null.
void LoadSheetLists(PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!w)
        return;
    WCHAR printer[260], driver[260];
    SheetNames(pCtx, printer, driver);
    HANDLE hp = GetPagePrinter(pCtx);
    // The cast to void * hides which loader ran; SheetSoftOverlay is the only way to find out
    // later.
    if (!w->pFormList && printer[0])
        w->pFormList = SheetSoftOverlay() ? (void *)LoadFormFileList(NULL, printer, driver)
                                          : (void *)LoadPrnFormList(printer, driver);
    // The two watermark lists and their order are loaded as one unit, and only when all three
    // slots are empty, since the order refers to entries of both lists.
    if (!w->pPublicWmarks && !w->pPrivateWmarks && !w->pWmOrder) {
        LoadSheetWMarkLists(pCtx);
        for (LONG i = 0; i < w->nPublicWmarks; i++)
            CheckWMarkFont(&w->pPublicWmarks[i]);
        for (LONG i = 0; i < w->nPrivateWmarks; i++)
            CheckWMarkFont(&w->pPrivateWmarks[i]);
    }
    // Slots count from 0 but the stored lists from 1: slot 0 holds list 1. Without a printer name
    // the loop does not run at all.
    for (int n = 0; n < PERPAGE_LISTS && printer[0]; n++) {
        if (w->pPerPageList[n])
            continue;
        PERPAGELIST *l = GetRegInterSheetList(Maker(), printer, driver, n + 1);
        if (l)
            SetPerPageListDefaults(l, n + 1);  // a list without a name gets them
        w->pPerPageList[n] = (BYTE *)l;
    }
    // Both null and INVALID_HANDLE_VALUE (-1) stand for "no open printer"; the same pair of tests
    // recurs in saving and in loading the presets.
    if (hp && hp != (HANDLE)-1) {
        // The work area is packed: the lists are read into locals first.
        if (!w->pRgbProfiles) {
            PROFINFO *p = NULL;
            LONG n = 0;
            GetRegRGBSrcProfList(hp, &p, &n);
            w->pRgbProfiles = (BYTE *)p;
            w->nRgbProfiles = n;
        }
        if (!w->pSimProfiles) {
            PROFINFO *p = NULL;
            LONG n = 0;
            GetRegSimuProfList(hp, &p, &n);
            w->pSimProfiles = (BYTE *)p;
            w->nSimProfiles = n;
        }
        if (!w->pDestProfiles) {
            PROFINFO *p = NULL;
            LONG n = 0;
            GetRegDestProfList(hp, &p, &n);
            w->pDestProfiles = (BYTE *)p;
            w->nDestProfiles = n;
        }
        // The flag guards only the credentials, not the lists, which go by their own slots.
        // Without it a later call would overwrite credentials changed in the record since the
        // first load.
        if (o && !w->bListsLoaded) {
            LoadCredentials(pCtx, o);
            w->bListsLoaded = TRUE;
        }
    }
}

// Only filled slots are written, so a list that could not be loaded leaves its stored version
// alone. The results of the list writes are not looked at; the return value speaks for the
// credentials alone.
BOOL SaveSheetLists(PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!w)
        return FALSE;
    WCHAR printer[260], driver[260];
    SheetNames(pCtx, printer, driver);
    HANDLE hp = GetPagePrinter(pCtx);
    if (w->pFormList) {
        if (SheetSoftOverlay())
            SaveFormFileList((FORMFILELIST *)w->pFormList);
        else
            SavePrnFormList((PRNFORMLIST *)w->pFormList);
    }
    // The watermarks: the public list only where the user may keep it (not
    // an application's document sheet on a printer connection).
    if (w->pPublicWmarks && !(IsAppDocSheet(pCtx) && hp && hp != (HANDLE)-1 && IsPrnConnection(hp)))
        SavePublicWMarkList(printer, w->pPublicWmarks, w->nPublicWmarks);
    // The private list and the order are stored independently of each other and of the test that
    // may hold back the public list.
    if (w->pPrivateWmarks || w->pWmOrder) {
        const WCHAR *maker = Maker();
        if (w->pPrivateWmarks)
            SavePrivateWMarkList(maker, printer, driver, w->pPrivateWmarks, w->nPrivateWmarks);
        if (w->pWmOrder)
            SaveWMarkOrder(maker, printer, driver, (const WMORDER *)w->pWmOrder, w->nWmOrder);
    }
    for (int n = 0; n < PERPAGE_LISTS; n++)
        if (w->pPerPageList[n])
            SetRegInterSheetList(Maker(), printer, driver, n + 1, (const PERPAGELIST *)w->pPerPageList[n]);
    if (hp && hp != (HANDLE)-1) {
        if (w->pRgbProfiles)
            SetRegRGBSrcProfList(hp, (const PROFINFO *)w->pRgbProfiles, w->nRgbProfiles);
        if (w->pSimProfiles)
            SetRegSimuProfList(hp, (const PROFINFO *)w->pSimProfiles, w->nSimProfiles);
        if (w->pDestProfiles)
            SetRegDestProfList(hp, (const PROFINFO *)w->pDestProfiles, w->nDestProfiles);
    }
    // The counterpart of LoadCredentials: the values come from the live record, so a sheet without
    // a record or an open printer stores none and returns FALSE.
    return o && hp && hp != (HANDLE)-1 ? WriteAuthRegValues(hp, o) : FALSE;
}

// Every slot is set to null after its list is freed, so a second call finds nothing to free.
// bListsLoaded is not touched here.
void FreeSheetLists(SHEETWORK *w)
{
    if (!w)
        return;
    if (w->pEasySetList) {
        EASYSETLIST *l = (EASYSETLIST *)w->pEasySetList;
        // The entries go first, then the list structure itself, which LoadEasySetList took from
        // LocalAlloc.
        ClearEasySetList(l);
        LocalFree(l);
        w->pEasySetList = NULL;
    }
    if (w->pFormList) {
        // The freeing function has to match the loader that LoadSheetLists chose, because the two
        // lists have different item types.
        if (SheetSoftOverlay())
            FreeFormFileList((FORMFILELIST *)w->pFormList);
        else
            FreePrnFormList((PRNFORMLIST *)w->pFormList);
        w->pFormList = NULL;
    }
    FreeSheetWMarkLists(w);
    for (int n = 0; n < PERPAGE_LISTS; n++) {
        if (w->pPerPageList[n])
            FreePerPageList((PERPAGELIST *)w->pPerPageList[n]);
        w->pPerPageList[n] = NULL;
    }
    if (w->pRgbProfiles)
        LocalFree(w->pRgbProfiles);
    if (w->pSimProfiles)
        LocalFree(w->pSimProfiles);
    if (w->pDestProfiles)
        LocalFree(w->pDestProfiles);
    w->pRgbProfiles = w->pSimProfiles = w->pDestProfiles = NULL;
    // The counts are cleared together with the pointers so that no count is left describing a
    // freed array.
    w->nRgbProfiles = w->nSimProfiles = w->nDestProfiles = 0;
}

void ClampSheetListSelections(const PAGECTX *pCtx, OEMDEV *pOem)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w || !pOem)
        return;
    // The limits are the current list lengths, so this must run after any change to the lists; a
    // list that is not loaded counts as its stored length in the work area, and a missing form
    // list as 0.
    ClampOEMDevListSelections(CountForms(w), w->nPublicWmarks, w->nPrivateWmarks, pOem);
}

// Works in two passes over the list: the first counts the entries to size the block, the second
// fills it. Both must select the same items, or the count and the contents would disagree.
FORMENTRY *CopySheetForms(const PAGECTX *pCtx, DWORD *pnForms)
{
    if (!pnForms)
        return NULL;
    *pnForms = 0;
    const SHEETWORK *w = pCtx ? GetPageWork(pCtx) : NULL;
    if (!w || !w->pFormList)
        return NULL;
    const BOOL soft = SheetSoftOverlay();
    DWORD n = 0;
    if (soft) {
        for (FORMFILEITEM *i = ((FORMFILELIST *)w->pFormList)->pFirst; i; i = i->pNext)
            n++;
    } else {
        // A printer form that is not registered is left out here and skipped again in the second
        // pass.
        for (PRNFORMITEM *i = ((PRNFORMLIST *)w->pFormList)->pFirst; i; i = i->pNext)
            n += i->bRegistered ? 1 : 0;
    }
    // Forms beyond the limit are dropped from the end of the list; the k < n tests below then stop
    // the second pass before it leaves the block.
    if (n > SETTING_MAX_FORMS)
        n = SETTING_MAX_FORMS;
    if (!n)
        return NULL;
    // GPTR zero-fills the block. The fixed-size copies below rely on it: 40 bytes of the file name
    // and 63 of the form name are copied, and the zero byte after each ends the text.
    FORMENTRY *out = (FORMENTRY *)GlobalAlloc(GPTR, sizeof(FORMENTRY) * n);
    if (!out)
        return NULL;
    DWORD k = 0;
    if (soft) {
        for (FORMFILEITEM *i = ((FORMFILELIST *)w->pFormList)->pFirst; i && k < n; i = i->pNext)
            PdCopyText(out[k++].szPath, 520, i->pszPath, 519);
    } else {
        for (PRNFORMITEM *i = ((PRNFORMLIST *)w->pFormList)->pFirst; i && k < n; i = i->pNext) {
            if (!i->bRegistered)
                continue;
            memcpy(out[k].Prn.szFname, i->szFname, 40);
            memcpy(out[k].Prn.szFormName, i->szFormName, 63);
            out[k].Prn.nFormNumber = i->nLocation;
            k++;
        }
    }
    *pnForms = k;
    return out;
}

// Replaces the items inside the existing list rather than the list itself, which keeps its open
// registry key or INI section for the later save. A sheet without a form list is left as it is, so
// LoadSheetLists has to come first.
void ApplyPresetForms(PAGECTX *pCtx, const FORMENTRY *pForms, DWORD nForms)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w || !w->pFormList)
        return;
    if (SheetSoftOverlay()) {
        FORMFILELIST *l = (FORMFILELIST *)w->pFormList;
        // Removing the first item moves pFirst to the next one, so the loop ends when the list is
        // empty.
        while (l->pFirst)
            RemoveFormFileItem(l, l->pFirst);
        for (DWORD i = 0; pForms && i < nForms; i++) {
            WCHAR path[521];
            PdCopyText(path, 521, pForms[i].szPath, 520);
            // AddFormFileItem reads the header of the file, so a path that cannot be read as a
            // form file on this machine does not get into the list.
            AddFormFileItem(path, l);
        }
        return;
    }
    PRNFORMLIST *l = (PRNFORMLIST *)w->pFormList;
    while (l->pFirst)
        RemovePrnFormItem(l, l->pFirst);
    for (DWORD i = 0; pForms && i < nForms; i++) {
        CHAR fname[42];
        // The name in the preset record may fill its field without a terminator, so 41 bytes are
        // copied and the 42nd is set to zero.
        memcpy(fname, pForms[i].Prn.szFname, 41);
        fname[41] = 0;
        // Null also for a name and number already in the list: of two equal entries in the preset
        // the first one stays and the second is passed over.
        PRNFORMITEM *it = AddPrnFormItem(l, fname, pForms[i].Prn.nFormNumber);
        if (!it)
            continue;
        memcpy(it->szFormName, pForms[i].Prn.szFormName, 63);
        it->szFormName[63] = 0;
        // AddPrnFormItem leaves the item unregistered, and SavePrnFormList and CopySheetForms skip
        // such items, so without this the form would be lost on saving.
        it->bRegistered = TRUE;
    }
}

// Builds a new order in two steps: first the preset's entries that name a watermark the sheet
// holds, in the preset's sequence, then the sheet's watermarks that the preset did not name. The
// old order is released only once the new one is complete, so short memory leaves it in place.
void ApplyPresetWatermarkOrder(PAGECTX *pCtx, const WMORDER *pOrder, DWORD nOrder)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w)
        return;
    WMORDER *out = (WMORDER *)LocalAlloc(LPTR, sizeof(WMORDER) * WMARK_ORDER_MAX);
    if (!out)
        return;
    LONG placed = 0;
    for (DWORD i = 0; pOrder && i < nOrder && placed < WMARK_ORDER_MAX; i++) {
        const WMARKINFO *list = pOrder[i].bPublic ? w->pPublicWmarks : w->pPrivateWmarks;
        LONG n = pOrder[i].bPublic ? w->nPublicWmarks : w->nPrivateWmarks;
        // An entry is looked up only in the list its bPublic flag names. One without a match is
        // dropped, so the order does not refer to a watermark the sheet lacks.
        for (LONG k = 0; list && k < n; k++) {
            if (IsWMarkOrderMatch(&pOrder[i], &list[k])) {
                out[placed++] = pOrder[i];
                break;
            }
        }
    }
    // With 2 public and 3 private watermarks and 3 entries placed, 3 differs from 5 and the
    // missing two are appended, public ones before private ones. When the numbers agree the search
    // is skipped.
    if (placed != w->nPublicWmarks + w->nPrivateWmarks) {
        for (int pub = 1; pub >= 0; pub--) {
            const WMARKINFO *list = pub ? w->pPublicWmarks : w->pPrivateWmarks;
            LONG n = pub ? w->nPublicWmarks : w->nPrivateWmarks;
            for (LONG k = 0; list && k < n && placed < WMARK_ORDER_MAX; k++) {
                BOOL named = FALSE;
                for (LONG j = 0; j < placed && !named; j++)
                    named = (out[j].bPublic != 0) == (pub != 0) && IsWMarkOrderMatch(&out[j], &list[k]);
                if (!named)
                    SetWMarkOrderEntry(&out[placed++], &list[k], pub);
            }
        }
    }
    if (w->pWmOrder)
        LocalFree(w->pWmOrder);
    w->pWmOrder = (BYTE *)out;
    w->nWmOrder = placed;
}

// The order of steps matters: the preset is parsed over a copy and committed, then the lists are
// replaced, then the selection is marked, and only then is the record normalised and clamped, so
// that the clamping sees the new list lengths. The public DEVMODE comes last and takes over the
// finished record.
void ApplyEasySet(const EASYSETPRESET *pPreset, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!pPreset || !w || !o)
        return;
    // The text is read over a copy: a preset that cannot be read leaves
    // the settings as they were.
    HANDLE hp = GetPagePrinter(pCtx);
    std::unique_ptr<OEMDEV> copy(new OEMDEV);
    memcpy(copy.get(), o, sizeof(OEMDEV));
    SETTINGBUNDLE *b = ParsePresetSettings(hp, &pPreset->Header, pPreset->pText, copy.get());
    if (!b)
        return;
    memcpy(o, copy.get(), sizeof(OEMDEV));
    WCHAR driver[260];
    GetEasySetDriverName(pCtx, driver);
    size_t len = 0;
    while (driver[len])
        len++;
    // For a driver name ending in "Mono" the colour mode is 1 whatever the preset holds. The
    // comparison is case-sensitive and looks at the last four characters: a name of 6 characters
    // is compared from index 2. The length test keeps a shorter name from being read before its
    // start.
    if (len >= 4 && memcmp(driver + len - 4, WSTR("Mono"), 4 * sizeof(WCHAR)) == 0)
        o->nColorMode = 1;
    // The flags used here: 3 the forms, 4 the per-page lists, 5 the watermarks with their order,
    // and 6, which counts only together with 5, the public watermarks.
    const BYTE *r = pPreset->Header.byRestore;
    if (r[4]) {
        for (int n = 0; n < PERPAGE_LISTS && n < SETTING_MAX_PERPAGE_LISTS; n++) {
            if (!b->apPerPageList[n])
                continue;
            // The bundle is freed at the end, so the sheet gets a duplicate of its own. If that
            // fails, the sheet's old list stays in the slot.
            PERPAGELIST *copy = DupPerPageList(b->apPerPageList[n]);
            if (!copy)
                continue;
            if (w->pPerPageList[n])
                FreePerPageList((PERPAGELIST *)w->pPerPageList[n]);
            w->pPerPageList[n] = (BYTE *)copy;
        }
    }
    if (r[3])
        ApplyPresetForms(pCtx, b->pFormList, b->nFormCount);
    if (r[5]) {
        WCHAR printer[260];
        // The public list is replaced only when the preset asks for it and the user has
        // administrator access to the printer; otherwise the sheet's own public list stays, and
        // the private one is still taken over.
        if (r[6] && GetEasySetPrinterName(pCtx, printer) && HasPrinterAdminAccess(printer)) {
            LONG n = 0;
            WMARKINFO *pub = CopyWmarks(b->pWmPublic, b->nWmPublicCount, WMARK_PUBLIC_MAX, &n);
            // The old list is freed only after its replacement exists, so short memory costs the
            // change and not the list.
            if (pub) {
                if (w->pPublicWmarks)
                    LocalFree(w->pPublicWmarks);
                w->pPublicWmarks = pub;
                w->nPublicWmarks = n;
            }
        }
        LONG n = 0;
        WMARKINFO *priv = CopyWmarks(b->pWmPrivate, b->nWmPrivateCount, WMARK_PRIVATE_MAX, &n);
        if (priv) {
            if (w->pPrivateWmarks)
                LocalFree(w->pPrivateWmarks);
            w->pPrivateWmarks = priv;
            w->nPrivateWmarks = n;
        }
        // Has to follow both replacements, because the preset's order is matched against the lists
        // as they stand now.
        ApplyPresetWatermarkOrder(pCtx, b->pWmOrder, b->nWmOrderCount);
    }
    MarkEasySetSelection(o, pPreset);
    if (pPreset->bDefault) {
        const OEMDEV *def = GetDefaultOEMDev(pCtx);
        // The Default preset does not decide the output method: whatever its text gave is replaced
        // by the value of the page's default record.
        if (def)
            o->nOutputMethod = def->nOutputMethod;
    }
    // The same three steps in the same sequence as in ApplyEasySetOEMDEV and
    // IsEasySetMatchingDMode. If they differed, a preset just applied could fail its own
    // comparison.
    NormalizeOEMDev(pCtx, o);
    SyncWMarkInfo(pCtx, o);
    ClampSheetListSelections(pCtx, o);
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    if (pdm)
        Prc_UpdateCmnDModeArea(pdm, o, NULL, NULL, GetPagePrinterName(pCtx));
    // The first call releases what the bundle holds, the second the bundle block itself.
    FreeSettingBundle(b);
    GlobalFree(b);
}

// Call it after LoadSheetLists: it may apply the current preset, and both the clamping and the
// replacing of forms work on the lists already in the slots.
EASYSETLIST *LoadEasySetList(PAGECTX *pCtx)
{
    EASYSETLIST *l = (EASYSETLIST *)LocalAlloc(LPTR, sizeof(EASYSETLIST));
    if (!l)
        return NULL;
    l->Tip.nItem = -1;
    HANDLE hp = GetPagePrinter(pCtx);
    WCHAR printer[260], driver[260];
    SheetNames(pCtx, printer, driver);
    // The preset stored for the printer has priority. Without one, a Default preset is built from
    // a record: the printer's stored default if it can be read, else the page's default record,
    // else a zero-filled one.
    EASYSETPRESET *def = hp && hp != (HANDLE)-1 ? LoadDefaultEasySet(hp) : NULL;
    if (!def) {
        OEMDEV *rec = (OEMDEV *)LocalAlloc(LPTR, sizeof(OEMDEV));
        if (rec) {
            if (!(hp && hp != (HANDLE)-1 && ReadDefaultOEMDevData(hp, rec))) {
                const OEMDEV *d = GetDefaultOEMDev(pCtx);
                if (d)
                    memcpy(rec, d, sizeof(OEMDEV));
            }
            static const BYTE kNoRestore[RESTORE_FLAGS] = {0};
            const PDUIMODEL *ui = PdModule()->pUi;
            // The name is chosen by the same rule as in DefaultName of essheet.cpp, which later
            // searches the list for it. If one changes, so must the other.
            def = BuildEasySetPreset(ui && ui->szEasySetDefault[0] ? ui->szEasySetDefault : WSTR("Default"),
                                     WSTR(""), kNoRestore, 1, 0, 0, hp, printer, rec, NULL);
            LocalFree(rec);
        }
    }
    if (!def) {
        LocalFree(l);
        return NULL;
    }
    // Set on a loaded preset as well as on a built one; ApplyEasySet goes by this flag for the
    // output method.
    def->bDefault = TRUE;
    // Until the append succeeds the preset belongs to this function, which is why the failure path
    // frees it separately from the list.
    if (!AppendEasySet(l, def, FALSE)) {
        FreeEasySetPreset(def);
        LocalFree(l);
        return NULL;
    }
    if (hp && hp != (HANDLE)-1)
        LoadSharedEasySets(hp, l);
    LoadPersonalEasySets(GetEasySetVendor(), printer, driver, l);
    EASYSETORDER order;
    memset(&order, 0, sizeof order);
    // Sorting needs the complete list, so it waits until the shared and personal presets are in.
    // Without a stored order the loading sequence stays.
    if (LoadEasySetOrder(GetEasySetVendor(), printer, driver, &order))
        SortEasySetList(&order, l);
    SelectEasySetByDMode(pCtx, l, TRUE);
    // The match covers only the record, so the lists may still differ from the preset; applying it
    // again brings those the restore flags name into the sheet.
    if (l->pCurrent && IsEasySetMatchingDMode(pCtx, l->pCurrent))
        ApplyEasySet(l->pCurrent, pCtx);
    return l;
}
