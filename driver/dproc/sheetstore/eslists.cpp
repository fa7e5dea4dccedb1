/* The companion lists of a document sheet (forms, watermarks and their
 * order, per-page lists, colour profiles, the stored credentials), the
 * sheet's preset list, and applying a preset to all of them. */
#include "sheetstore/eslists.h"
#include "sheetstore/essheet.h"
#include "stores/formlist.h"
#include "sheet/formlists.h"
#include "stores/wmstore.h"
#include "sheetstore/wmsheet.h"
#include "model/helpers.h"
#include "model/dmservices.h"
#include "model/pagesync.h"
#include "model/profiles.h"
#include "model/uimodel.h"
#include "constraints/constrctl.h"
#include "devmode/installed.h"
#include "devmode/settingcuts.h"
#include "sheet/paperlists.h"
#include "stores/perpagelist.h"
#include "stores/sprinst.h"
#include "stores/settingmeaning.h"
#include "stores/settingdoc.h"
#include "userreg/credstore.h"
#include "userreg/perpagelist.h"
#include "system/prnquery.h"
#include "pdmodule.h"
#include "pdtext.h"

#include <stddef.h>
#include <string.h>
#include <memory>
#include <string>
#include <vector>

namespace {

BOOL SheetSoftOverlay()
{
    const FEATURESET *f = PdModule()->Model.pFeatureSet;
    return f && f->caps.bOverlay_DlgType;
}

void SheetNames(const PAGECTX *pCtx, WCHAR printer[260], WCHAR driver[260])
{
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

// A stored preset whose settings the printer would refuse is not offered
// (choosing it would leave nothing printable): it is held, so that its store
// keeps it and it counts against the favourites that can be saved, and the
// person is told which and why (the list's note, shown when the sheet opens).
void HoldRefusedEasySetsOf(PAGECTX *pCtx, EASYSETLIST *l)
{
    EASYSETPRESET *next = NULL;
    for (EASYSETPRESET *p = l->pFirst; p; p = next) {
        next = p->pNext;
        char why[400];
        std::unique_ptr<OEMDEV> rec(new OEMDEV);
        if (p->bDefault || MakeEasySetRecord(pCtx, p, NULL, rec.get(), why, sizeof why) == 0)
            continue;
        std::u16string one = u"Stored favourite setting \"";
        for (int i = 0; i < 31 && p->Header.szName[i]; i++)
            one += (char16_t)p->Header.szName[i];
        one += u"\" is not offered: ";
        for (const char *c = why; *c; c++)
            one += (char16_t)(unsigned char)*c;
        OutputDebugStringW((LPCWSTR)(one + u"\n").c_str());
        HoldEasySet(l, p);
    }
}

// The stored credentials replace what the record carried.
void LoadCredentials(const PAGECTX *pCtx, OEMDEV *o)
{
    AUTHINFO a;
    InitAuthInfo(&a);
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
    SecureZeroMemory(&a, sizeof a);
}

// A list of the given capacity holding at most that many of the records.
WMARKINFO *CopyWmarks(const WMARKINFO *p, DWORD n, DWORD cap, LONG *pnOut)
{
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

void LoadSheetLists(PAGECTX *pCtx, std::u16string *pSay)
{
    if (pSay)
        pSay->clear();
    SHEETWORK *w = GetPageWork(pCtx);
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!w)
        return;
    WCHAR printer[260], driver[260];
    SheetNames(pCtx, printer, driver);
    HANDLE hp = GetPagePrinter(pCtx);
    if (!w->pFormList && printer[0])
        w->pFormList = SheetSoftOverlay() ? (void *)LoadFormFileList(NULL, printer, driver)
                                          : (void *)LoadPrnFormList(printer, driver);
    if (!w->pPublicWmarks && !w->pPrivateWmarks && !w->pWmOrder) {
        LoadSheetWMarkLists(pCtx);
        for (LONG i = 0; i < w->nPublicWmarks; i++)
            CheckWMarkFont(&w->pPublicWmarks[i]);
        for (LONG i = 0; i < w->nPrivateWmarks; i++)
            CheckWMarkFont(&w->pPrivateWmarks[i]);
    }
    if (printer[0])
        LoadStoredPerPageLists(printer, driver, w->pPerPageList, pSay);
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
        if (o && !w->bListsLoaded) {
            LoadCredentials(pCtx, o);
            w->bListsLoaded = TRUE;
        }
    }
}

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
    return o && hp && hp != (HANDLE)-1 ? WriteAuthRegValues(hp, o) : FALSE;
}

void FreeSheetLists(SHEETWORK *w)
{
    if (!w)
        return;
    if (w->pEasySetList) {
        EASYSETLIST *l = (EASYSETLIST *)w->pEasySetList;
        ClearEasySetList(l);
        ClearHeldEasySets(l);
        LocalFree(l);
        w->pEasySetList = NULL;
    }
    if (w->pFormList) {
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
    w->nRgbProfiles = w->nSimProfiles = w->nDestProfiles = 0;
}

void ClampSheetListSelections(const PAGECTX *pCtx, OEMDEV *pOem)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w || !pOem)
        return;
    ClampOEMDevListSelections(CountForms(w), w->nPublicWmarks, w->nPrivateWmarks, pOem);
}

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
        for (PRNFORMITEM *i = ((PRNFORMLIST *)w->pFormList)->pFirst; i; i = i->pNext)
            n += i->bRegistered ? 1 : 0;
    }
    if (n > SETTING_MAX_FORMS)
        n = SETTING_MAX_FORMS;
    if (!n)
        return NULL;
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

void ApplyPresetForms(PAGECTX *pCtx, const FORMENTRY *pForms, DWORD nForms)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w || !w->pFormList)
        return;
    if (SheetSoftOverlay()) {
        FORMFILELIST *l = (FORMFILELIST *)w->pFormList;
        while (l->pFirst)
            RemoveFormFileItem(l, l->pFirst);
        for (DWORD i = 0; pForms && i < nForms; i++) {
            WCHAR path[521];
            PdCopyText(path, 521, pForms[i].szPath, 520);
            AddFormFileItem(path, l);
        }
        return;
    }
    PRNFORMLIST *l = (PRNFORMLIST *)w->pFormList;
    while (l->pFirst)
        RemovePrnFormItem(l, l->pFirst);
    for (DWORD i = 0; pForms && i < nForms; i++) {
        CHAR fname[42];
        memcpy(fname, pForms[i].Prn.szFname, 41);
        fname[41] = 0;
        PRNFORMITEM *it = AddPrnFormItem(l, fname, pForms[i].Prn.nFormNumber);
        if (!it)
            continue;
        memcpy(it->szFormName, pForms[i].Prn.szFormName, 63);
        it->szFormName[63] = 0;
        it->bRegistered = TRUE;
    }
}

namespace {

// The watermark order a preset's entries make over the given lists: each
// entry that names a watermark of them in turn, then every watermark no
// entry names (public ones first); at most 50.  A LocalAlloc block of 50
// entries (null without memory) and their number.
WMORDER *BuildPresetWatermarkOrder(const WMORDER *pOrder, DWORD nOrder, const WMARKINFO *pPub, LONG nPub,
                                   const WMARKINFO *pPriv, LONG nPriv, LONG *pnPlaced)
{
    *pnPlaced = 0;
    WMORDER *out = (WMORDER *)LocalAlloc(LPTR, sizeof(WMORDER) * WMARK_ORDER_MAX);
    if (!out)
        return NULL;
    // The preset's entries name the sheet's watermarks: a standard one by
    // its key.
    std::vector<WMORDER> order(pOrder ? pOrder : (const WMORDER *)NULL, pOrder ? pOrder + nOrder : NULL);
    ResolveWMarkOrderKeys(order.data(), (int)order.size(), pPub, (int)nPub, pPriv, (int)nPriv);
    LONG placed = 0;
    for (DWORD i = 0; i < order.size() && placed < WMARK_ORDER_MAX; i++) {
        const WMARKINFO *list = order[i].bPublic ? pPub : pPriv;
        LONG n = order[i].bPublic ? nPub : nPriv;
        for (LONG k = 0; list && k < n; k++) {
            if (IsWMarkOrderMatch(&order[i], &list[k])) {
                out[placed++] = order[i];
                break;
            }
        }
    }
    if (placed != nPub + nPriv) {
        for (int pub = 1; pub >= 0; pub--) {
            const WMARKINFO *list = pub ? pPub : pPriv;
            LONG n = pub ? nPub : nPriv;
            for (LONG k = 0; list && k < n && placed < WMARK_ORDER_MAX; k++) {
                BOOL named = FALSE;
                for (LONG j = 0; j < placed && !named; j++)
                    named = (out[j].bPublic != 0) == (pub != 0) && IsWMarkOrderMatch(&out[j], &list[k]);
                if (!named)
                    SetWMarkOrderEntry(&out[placed++], &list[k], pub);
            }
        }
    }
    *pnPlaced = placed;
    return out;
}

// The texts of the lines that name what a favourite came without: the
// sheet's message table and its pages' labels.
BOOL SheetMessage(void *, int nRow, WCHAR *pszOut, DWORD cch)
{
    LoadMsgString(nRow, pszOut, cch);
    return pszOut[0] != 0;
}

BOOL SheetLabel(void *, LPCSTR pszKeyword, WCHAR *pszOut, DWORD cch)
{
    const std::u16string name = ControlLabel(pszKeyword);
    PdCopyText(pszOut, cch, (const WCHAR *)name.c_str());
    return !name.empty();
}

// The record kept to the trays and units the printer has installed, and to
// the papers the sheet lists (a custom paper deleted since becomes the
// default paper, as the Basic page shows it); what changed is noted in
// *pCuts.
void KeepToPrinter(const PAGECTX *pCtx, OEMDEV *pRec, SETTINGCUTS *pCuts)
{
    const PDMODEL *m = &PdModule()->Model;
    const DEVOPTION *d = GetPageDevOption(pCtx);
    std::unique_ptr<OEMDEV> before(new OEMDEV);
    memcpy(before.get(), pRec, sizeof(OEMDEV));
    if (d && KeepToInstalledOptions(pRec, m->pFeatureSet, m->pDevOptionTable, d))
        NoteInstalledCuts(before.get(), pRec, pCuts);
    SHEETWORK *w = GetPageWork(pCtx);
    if (w && w->bPaperListsBuilt) {
        const OEMDEV *def = GetDefaultOEMDev(pCtx);
        ResolveListedPaper(pRec, def, (const PAPERLISTITEM *)w->pInPaperList, w->nInPaperList, FALSE);
        ResolveListedPaper(pRec, def, (const PAPERLISTITEM *)w->pOutPaperList, w->nOutPaperList, TRUE);
        if (pRec->nPaperSize != before->nPaperSize || pRec->nOutPaperSize != before->nOutPaperSize)
            RecalcRecordPaper(m, pRec, (const PAPERLISTITEM *)w->pOutPaperList, w->nOutPaperList);
        NotePaperCuts(before.get(), pRec, pCuts);
    }
}

// What applying a preset makes, before any of it is taken: the record, the
// preset's lists, and the watermark lists and order the sheet will hold
// (each set only where the restore flags replace the sheet's).
struct Application {
    std::unique_ptr<OEMDEV> rec{new OEMDEV};
    SETTINGBUNDLE *b = NULL;
    WMARKINFO *pub = NULL, *priv = NULL;
    WMORDER *order = NULL;
    LONG nPub = 0, nPriv = 0, nOrder = 0;
    SETTINGCUTS cuts{};
    bool wmarkGone = false;
    bool formGone = false;
    Application() = default;
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;
    ~Application()
    {
        if (b) {
            FreeSettingBundle(b);
            GlobalFree(b);
        }
        for (void *p : {(void *)pub, (void *)priv, (void *)order})
            if (p)
                LocalFree(p);
    }
};

DWORD Prepare(PAGECTX *pCtx, const EASYSETPRESET *pPreset, const SETTINGDOC *pLines, Application &a, LPSTR pszWhy,
              DWORD cbWhy, PRESETFAULT *pFault)
{
    if (pszWhy && cbWhy)
        pszWhy[0] = 0;
    if (pFault)
        memset(pFault, 0, sizeof *pFault);
    SHEETWORK *w = GetPageWork(pCtx);
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!pPreset || !pPreset->pText || !w || !o)
        return SPRINST_ERR_READFILE;
    // The text's own lines first: a text cut inside a line, a value that
    // does not fit its field, a list entry that is not whole.
    SETTINGDOC *text = NULL;
    DWORD rc = CheckPresetTextLines(pPreset->pText, pPreset->Header.cbText / sizeof(WCHAR), &text, pszWhy, cbWhy);
    if (rc)
        return rc;
    // The record as applying makes it: read over the live one as the
    // restore flags allow (a key the text lacks as the reader reads it).
    OEMDEV *rec = a.rec.get();
    memcpy(rec, o, sizeof(OEMDEV));
    a.b = ParsePresetSettings(GetPagePrinter(pCtx), &pPreset->Header, pPreset->pText, rec);
    if (!a.b) {
        FreeSettingDoc(text);
        if (pszWhy && cbWhy)
            PdCopyText(pszWhy, cbWhy, "the favourite setting cannot be read", cbWhy - 1);
        return SPRINST_ERR_READFILE;
    }
    WCHAR driver[260];
    GetEasySetDriverName(pCtx, driver);
    size_t len = 0;
    while (driver[len])
        len++;
    if (len >= 4 && memcmp(driver + len - 4, WSTR("Mono"), 4 * sizeof(WCHAR)) == 0)
        rec->nColorMode = 1;
    // The watermark lists the sheet will hold.
    const BYTE *r = pPreset->Header.byRestore;
    WMARKLISTS lists;
    lists.pPublic = w->pPublicWmarks;
    lists.nPublic = w->pPublicWmarks ? w->nPublicWmarks : 0;
    lists.pPrivate = w->pPrivateWmarks;
    lists.nPrivate = w->pPrivateWmarks ? w->nPrivateWmarks : 0;
    lists.pOrder = (const WMORDER *)w->pWmOrder;
    lists.nOrder = w->pWmOrder ? w->nWmOrder : 0;
    if (r[5]) {
        WCHAR printer[260];
        if (r[6] && GetEasySetPrinterName(pCtx, printer) && HasPrinterAdminAccess(printer) &&
            (a.pub = CopyWmarks(a.b->pWmPublic, a.b->nWmPublicCount, WMARK_PUBLIC_MAX, &a.nPub)) != NULL) {
            lists.pPublic = a.pub;
            lists.nPublic = a.nPub;
        }
        if ((a.priv = CopyWmarks(a.b->pWmPrivate, a.b->nWmPrivateCount, WMARK_PRIVATE_MAX, &a.nPriv)) != NULL) {
            lists.pPrivate = a.priv;
            lists.nPrivate = a.nPriv;
        }
        if ((a.order = BuildPresetWatermarkOrder(a.b->pWmOrder, a.b->nWmOrderCount, lists.pPublic, lists.nPublic,
                                                 lists.pPrivate, lists.nPrivate, &a.nOrder)) != NULL) {
            lists.pOrder = a.order;
            lists.nOrder = a.nOrder;
        }
    }
    MarkEasySetSelection(rec, pPreset);
    if (pPreset->bDefault) {
        const OEMDEV *def = GetDefaultOEMDev(pCtx);
        if (def)
            rec->nOutputMethod = def->nOutputMethod;
    }
    NormalizeOEMDev(pCtx, rec);
    // The favourite's watermark as the lists hold it now; one they no
    // longer hold is not printed, and the favourite says it came without.
    WCHAR wmark[33] = {0};
    memcpy(wmark, rec->WmkInfo.szWmkTitle, 32 * sizeof(WCHAR));
    if (SyncWMarkInfoLists(rec, &lists) == WMSYNC_GONE) {
        a.wmarkGone = true;
        PdCopyText(a.cuts.szWatermark, ARRAYSIZE(a.cuts.szWatermark), wmark);
    }
    // The favourite's overlay form by its file name in the form list the
    // sheet will hold (the favourite's own when it brings its forms); one
    // that list no longer holds is not printed, and the favourite says so.
    if (SheetSoftOverlay()) {
        std::vector<LPCWSTR> paths;
        if (r[3] && w->pFormList) {
            for (DWORD i = 0; a.b->pFormList && i < a.b->nFormCount; i++)
                paths.push_back(a.b->pFormList[i].szPath);
        } else if (w->pFormList) {
            for (FORMFILEITEM *i = ((FORMFILELIST *)w->pFormList)->pFirst; i; i = i->pNext)
                paths.push_back(i->pszPath);
        }
        CHAR held[OVLFORM_NAME_BYTES] = {0};
        memcpy(held, rec->szOvlFname_PS, OVLFORM_NAME_BYTES - 1);
        WCHAR form[OVLFORM_NAME_BYTES] = {0};
        MultiByteToWideChar(CP_ACP, 0, held, -1, form, OVLFORM_NAME_BYTES - 1);
        if (SyncOvlFormName(rec, paths.data(), (int)paths.size()) == OVLSYNC_GONE) {
            a.formGone = true;
            PdCopyText(a.cuts.szForm, ARRAYSIZE(a.cuts.szForm), form);
        }
    }
    ClampOEMDevListSelections(r[3] && w->pFormList ? (LONG)a.b->nFormCount : CountForms(w), lists.nPublic,
                              lists.nPrivate, rec);
    rc = CheckPresetRecord(rec, a.b, r, pLines ? pLines : text, pLines ? "file" : "favourite setting", pszWhy, cbWhy,
                           pFault);
    FreeSettingDoc(text);
    return rc;
}

} // namespace

void ApplyPresetWatermarkOrder(PAGECTX *pCtx, const WMORDER *pOrder, DWORD nOrder)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w)
        return;
    LONG placed = 0;
    WMORDER *out = BuildPresetWatermarkOrder(pOrder, nOrder, w->pPublicWmarks, w->nPublicWmarks, w->pPrivateWmarks,
                                             w->nPrivateWmarks, &placed);
    if (!out)
        return;
    if (w->pWmOrder)
        LocalFree(w->pWmOrder);
    w->pWmOrder = (BYTE *)out;
    w->nWmOrder = placed;
}

DWORD MakeEasySetRecord(PAGECTX *pCtx, const EASYSETPRESET *pPreset, const SETTINGDOC *pLines, OEMDEV *pOut,
                        LPSTR pszWhy, DWORD cbWhy, PRESETFAULT *pFault)
{
    Application a;
    DWORD rc = Prepare(pCtx, pPreset, pLines, a, pszWhy, cbWhy, pFault);
    if (pOut)
        memcpy(pOut, a.rec.get(), sizeof(OEMDEV));
    return rc;
}

void AddPresetDropLine(PRESETDROPS *pDrops, const WCHAR *pszLine)
{
    if (!pDrops || pDrops->nCount < 0 || pDrops->nCount >= PRESETDROPS_MAX)
        return;
    PdCopyText(pDrops->szLine[pDrops->nCount++], PRESETDROP_CCH, pszLine);
}

BOOL ApplyEasySet(const EASYSETPRESET *pPreset, PAGECTX *pCtx, LPSTR pszWhy, DWORD cbWhy, PRESETFAULT *pFault,
                  PRESETDROPS *pDrops)
{
    if (pDrops)
        memset(pDrops, 0, sizeof *pDrops);
    SHEETWORK *w = GetPageWork(pCtx);
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (pszWhy && cbWhy)
        pszWhy[0] = 0;
    if (!pPreset || !w || !o)
        return FALSE;
    // The record and lists applying makes, checked before anything of them
    // is taken: a preset the printer would refuse changes nothing.
    Application a;
    if (Prepare(pCtx, pPreset, NULL, a, pszWhy, cbWhy, pFault) != 0)
        return FALSE;
    // A favourite the person chooses takes nothing that needs a tray or
    // unit since set Not Installed, and says what it came without.  (The
    // favourite the sheet opens on, matching its settings, is applied as
    // the settings came: the pages and dialogs show and name what the
    // printer lacks there.)
    if (pDrops) {
        KeepToPrinter(pCtx, a.rec.get(), &a.cuts);
        const CUTTEXTS texts = {NULL, SheetMessage, SheetLabel};
        for (const std::u16string &line : SettingCutLines(&a.cuts, PdModule()->Model.pFeatureSet, &texts))
            AddPresetDropLine(pDrops, (const WCHAR *)line.c_str());
    }
    memcpy(o, a.rec.get(), sizeof(OEMDEV));
    // The Watermark/Overlay page says why its box is clear, of the
    // favourite just taken only.
    if (a.wmarkGone)
        w->dwSheetBits |= SHEETBIT_WMK_GONE;
    else
        w->dwSheetBits &= ~(DWORD)SHEETBIT_WMK_GONE;
    if (a.formGone)
        w->dwSheetBits |= SHEETBIT_FORM_GONE;
    else
        w->dwSheetBits &= ~(DWORD)SHEETBIT_FORM_GONE;
    const SETTINGBUNDLE *b = a.b;
    const BYTE *r = pPreset->Header.byRestore;
    if (r[4]) {
        for (int n = 0; n < PERPAGE_LISTS && n < SETTING_MAX_PERPAGE_LISTS; n++) {
            if (!b->apPerPageList[n])
                continue;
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
    // The watermark lists and order made above take the sheet's places.
    // (The work area is packed: its fields are read and written whole.)
    if (a.pub) {
        WMARKINFO *old = w->pPublicWmarks;
        w->pPublicWmarks = a.pub;
        w->nPublicWmarks = a.nPub;
        a.pub = old;
    }
    if (a.priv) {
        WMARKINFO *old = w->pPrivateWmarks;
        w->pPrivateWmarks = a.priv;
        w->nPrivateWmarks = a.nPriv;
        a.priv = old;
    }
    if (a.order) {
        BYTE *old = w->pWmOrder;
        w->pWmOrder = (BYTE *)a.order;
        w->nWmOrder = a.nOrder;
        a.order = (WMORDER *)old;
    }
    // A form file that is no form was left out of the list: the selection
    // stays inside it.
    ClampSheetListSelections(pCtx, o);
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    if (pdm)
        Prc_UpdateCmnDModeArea(pdm, o, NULL, NULL, GetPagePrinterName(pCtx));
    return TRUE;
}

void HoldRefusedEasySets(PAGECTX *pCtx, EASYSETLIST *pList)
{
    if (pList)
        HoldRefusedEasySetsOf(pCtx, pList);
}

EASYSETLIST *LoadEasySetList(PAGECTX *pCtx)
{
    EASYSETLIST *l = (EASYSETLIST *)LocalAlloc(LPTR, sizeof(EASYSETLIST));
    if (!l)
        return NULL;
    l->Tip.nItem = -1;
    HANDLE hp = GetPagePrinter(pCtx);
    WCHAR printer[260], driver[260];
    SheetNames(pCtx, printer, driver);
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
            def = BuildEasySetPreset(ui && ui->szEasySetDefault[0] ? ui->szEasySetDefault : WSTR("Default"),
                                     WSTR(""), kNoRestore, 1, 0, 0, hp, printer, rec, NULL);
            LocalFree(rec);
        }
    }
    if (!def) {
        LocalFree(l);
        return NULL;
    }
    def->bDefault = TRUE;
    if (!AppendEasySet(l, def, FALSE)) {
        FreeEasySetPreset(def);
        LocalFree(l);
        return NULL;
    }
    if (hp && hp != (HANDLE)-1)
        LoadSharedEasySets(hp, l);
    LoadPersonalEasySets(GetEasySetVendor(), printer, driver, l);
    HoldRefusedEasySets(pCtx, l);
    EASYSETORDER order;
    memset(&order, 0, sizeof order);
    if (LoadEasySetOrder(GetEasySetVendor(), printer, driver, &order))
        SortEasySetList(&order, l);
    SelectEasySetByDMode(pCtx, l, TRUE);
    if (l->pCurrent && IsEasySetMatchingDMode(pCtx, l->pCurrent))
        ApplyEasySet(l->pCurrent, pCtx);
    return l;
}
