// The control handlers of the Basics page: every change is written to the
// live record, checked against the constraint rules and undone when the
// check refuses it or the user declines; the sheet is told only of real
// changes.
#include "pdbase.h"
#include "pages/basics.h"
#include "pages/layoutpage.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/preview.h"
#include "paperdlg/paperdlg.h"
#include "auth/msdialog.h"
#include "auth/authdlgs.h"
#include "auth/lnkapi.h"
#include "constraints/constrcheck.h"
#include "model/dmservices.h"
#include "model/uistart.h"
#include "devmode/sheetrules.h"
#include "devmode/settingcuts.h"
#include "feature/paperid.h"
#include "system/sysquery.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include <commctrl.h>
#include <prsht.h>
#include <string.h>

#include <initializer_list>

namespace basics {

namespace {

// The sheet-work bits that tell the user-paper dialog which size it edits.
const DWORD kUserPaperOutput = 0x02;
const DWORD kUserPaperBits = 0x02 | 0x04;

BOOL Undone(LONG r)
{
    return IsConstraintUndone(r);
}

void EndChange(HWND hDlg, PAGECTX *pCtx, BOOL bChanged)
{
    DispHintControl(hDlg, pCtx, kPage.nTemplateId);
    if (bChanged)
        NotifyPageChanged(hDlg, &kPage, pCtx);
    Refresh(hDlg, pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

void Redraw(HWND hDlg, int nId)
{
    HWND h = GetDlgItem(hDlg, nId);
    if (h)
        InvalidateRect(h, NULL, FALSE);
}

// The inch figures of a user size follow its millimetre figures: an inch
// figure that rounds back to the same millimetres stays as it was.
void KeepInchInStep(LONG mmCx, LONG mmCy, LONG *pInCx, LONG *pInCy)
{
    const FEATURESET *fs = Features();
    LONG mm[2] = {mmCx, mmCy}, *in[2] = {pInCx, pInCy};
    for (int i = 0; i < 2; i++) {
        if (fs && fs->bPaperSizeFigureMFP) {
            if ((*in[i] * 254 + 500) / 1000 != mm[i])
                *in[i] = (mm[i] * 1000 + 127) / 254;
        } else {
            *in[i] = (mm[i] * 100 + 127) / 254;
        }
    }
}

// What a size change may have to put back.
struct SizeSnapshot {
    SHORT nPaperSize, nOutPaperSize;
    SIZE16 inMM, outMM;
    LONG inIN[2], outIN[2];
    SIZE16 sizPaper, sizOutPaper, sizServerPaper;
    RECT16 rcMargin;
    SHORT dmPaperSize, dmPaperLength, dmPaperWidth;
    DWORD dmFields;
};

SizeSnapshot TakeSnapshot(const OEMDEV *p, const DEVMODEW *pdm)
{
    SizeSnapshot s = {};
    s.nPaperSize = p->nPaperSize;
    s.nOutPaperSize = p->nOutPaperSize;
    s.inMM = p->sizInUserDefPaperMM;
    s.outMM = p->sizOutUserDefPaperMM;
    s.inIN[0] = p->sizInUserDefPaperIN.cx;
    s.inIN[1] = p->sizInUserDefPaperIN.cy;
    s.outIN[0] = p->sizOutUserDefPaperIN.cx;
    s.outIN[1] = p->sizOutUserDefPaperIN.cy;
    s.sizPaper = p->sizPaper;
    s.sizOutPaper = p->sizOutPaper;
    s.sizServerPaper = p->sizServerPaper;
    s.rcMargin = p->rcMargin;
    if (pdm) {
        s.dmPaperSize = pdm->dmPaperSize;
        s.dmPaperLength = pdm->dmPaperLength;
        s.dmPaperWidth = pdm->dmPaperWidth;
        s.dmFields = pdm->dmFields;
    }
    return s;
}

void PutBack(const SizeSnapshot &s, OEMDEV *p, DEVMODEW *pdm)
{
    p->nPaperSize = s.nPaperSize;
    p->nOutPaperSize = s.nOutPaperSize;
    p->sizInUserDefPaperMM = s.inMM;
    p->sizOutUserDefPaperMM = s.outMM;
    p->sizInUserDefPaperIN.cx = s.inIN[0];
    p->sizInUserDefPaperIN.cy = s.inIN[1];
    p->sizOutUserDefPaperIN.cx = s.outIN[0];
    p->sizOutUserDefPaperIN.cy = s.outIN[1];
    p->sizPaper = s.sizPaper;
    p->sizOutPaper = s.sizOutPaper;
    p->sizServerPaper = s.sizServerPaper;
    p->rcMargin = s.rcMargin;
    if (pdm) {
        pdm->dmPaperSize = s.dmPaperSize;
        pdm->dmPaperLength = s.dmPaperLength;
        pdm->dmPaperWidth = s.dmPaperWidth;
        pdm->dmFields = s.dmFields;
    }
}

void SetSizePending(PAGECTX *pCtx, BOOL bOutput, BOOL bSet, const SizeSnapshot &s)
{
    LONGLONG mm = bOutput ? ((LONGLONG)(DWORD)s.outMM.cy << 32 | (DWORD)s.outMM.cx)
                          : ((LONGLONG)(DWORD)s.inMM.cy << 32 | (DWORD)s.inMM.cx);
    const LONG *in = bOutput ? s.outIN : s.inIN;
    LONGLONG inch = (LONGLONG)(DWORD)in[1] << 32 | (DWORD)in[0];
    SetPaperViewPending(pCtx, bOutput ? PVPAP_OUTPAPERSIZE : PVPAP_PAPERSIZE, bSet,
                        bOutput ? s.nOutPaperSize : s.nPaperSize);
    SetPaperViewPending(pCtx, bOutput ? PVPAP_OUTUSERMM : PVPAP_INUSERMM, bSet, mm);
    SetPaperViewPending(pCtx, bOutput ? PVPAP_OUTUSERIN : PVPAP_INUSERIN, bSet, inch);
}

void SetUserPaperBits(PAGECTX *pCtx, BOOL bOutput)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w)
        return;
    w->dwSheetBits &= ~kUserPaperBits;
    if (bOutput)
        w->dwSheetBits |= kUserPaperOutput;
}

// The document or output size chosen in its combo box.
void OnPaperSize(HWND hDlg, PAGECTX *pCtx, BOOL bOutput)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    int id = bOutput ? IDC_OUTPAPERSIZE : IDC_PAPERSIZE;
    const PAPERLISTITEM *row = (const PAPERLISTITEM *)SelectedRow(hDlg, id);
    if (!pOem)
        return;
    const SizeSnapshot old = TakeSnapshot(pOem, pdm);
    if (!row) {
        SelectPaperCombo(hDlg, pCtx, bOutput);
        return;
    }
    SetSizePending(pCtx, bOutput, TRUE, old);
    SHORT *pCode = bOutput ? &pOem->nOutPaperSize : &pOem->nPaperSize;
    SHORT before = *pCode;
    *pCode = (SHORT)row->nPaperId;
    BOOL accepted = FALSE, checked = FALSE;
    LONG r = CONSTR_RESULT_KEEP;
    if (row->nPaperId == PAPERID_USER) {
        if (row->nUnavailable) {
            r = CheckPageConstraints(hDlg, id);
            checked = TRUE;
            if (r == CONSTR_RESULT_CONFLICT) {
                PutBack(old, pOem, pdm);
                SelectPaperCombo(hDlg, pCtx, bOutput);
                SetSizePending(pCtx, bOutput, FALSE, old);
                EndChange(hDlg, pCtx, FALSE);
                return;
            }
        } else if (PageEnterToggleAllows(hDlg, id)) {
            SetUserPaperBits(pCtx, bOutput);
            INT_PTR d = OpenUserPaperDlg(hDlg, pCtx, bOutput);
            SetUserPaperBits(pCtx, FALSE);
            if (d == 1) {
                accepted = TRUE;
                NotifyPageChanged(hDlg, &kPage, pCtx);
            } else {
                // The previous size comes back after a cancelled dialog.
                PutBack(old, pOem, pdm);
                SelectPaperCombo(hDlg, pCtx, bOutput);
            }
        }
    } else if (!bOutput && row->nPaperId == before) {
        SetSizePending(pCtx, bOutput, FALSE, old);
        return;
    }
    BOOL read = bOutput ? ReadOutPaperSize(hDlg, pCtx) : ReadPaperSize(hDlg, pCtx);
    if (!read) {
        SetSizePending(pCtx, bOutput, FALSE, old);
        return;
    }
    if (!checked || accepted)
        r = CheckPageConstraints(hDlg, id);
    if (Undone(r)) {
        PutBack(old, pOem, pdm);
        if (accepted)
            FillPage(hDlg, pCtx);
        else
            SelectPaperCombo(hDlg, pCtx, bOutput);
    } else if (accepted) {
        LONG cx, cy;
        if (bOutput) {
            cx = pOem->sizOutUserDefPaperIN.cx;
            cy = pOem->sizOutUserDefPaperIN.cy;
            KeepInchInStep(pOem->sizOutUserDefPaperMM.cx, pOem->sizOutUserDefPaperMM.cy, &cx, &cy);
            pOem->sizOutUserDefPaperIN.cx = cx;
            pOem->sizOutUserDefPaperIN.cy = cy;
        } else {
            cx = pOem->sizInUserDefPaperIN.cx;
            cy = pOem->sizInUserDefPaperIN.cy;
            KeepInchInStep(pOem->sizInUserDefPaperMM.cx, pOem->sizInUserDefPaperMM.cy, &cx, &cy);
            pOem->sizInUserDefPaperIN.cx = cx;
            pOem->sizInUserDefPaperIN.cy = cy;
        }
    }
    SetSizePending(pCtx, bOutput, FALSE, old);
    DispHintControl(hDlg, pCtx, kPage.nTemplateId);
    if (*pCode != (bOutput ? old.nOutPaperSize : old.nPaperSize))
        NotifyPageChanged(hDlg, &kPage, pCtx);
    WriteFitZoom(hDlg, pCtx, !bOutput);
    Refresh(hDlg, pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

// ---- the tray and the paper type: rows the page's command hands to the engine ----

// The trays and paper types of the model.
const BYTE *TrayRows(HWND, const PAGECTX *, DWORD *pcbRow)
{
    const FEATURESET *fs = Features();
    *pcbRow = fs && fs->pInTray ? (DWORD)sizeof(INTRAYITEM) : 0;
    return fs ? (const BYTE *)fs->pInTray : NULL;
}

const BYTE *MediaRows(HWND, const PAGECTX *, DWORD *pcbRow)
{
    const FEATURESET *fs = Features();
    *pcbRow = fs && fs->pMediaType ? (DWORD)sizeof(OPTROW240) : 0;
    return fs ? (const BYTE *)fs->pMediaType : NULL;
}

// A model whose trays carry their own paper type (the per-tray settings).
BOOL TrayTypes()
{
    const FEATURECAPS *caps = Caps();
    return caps && caps->bPaperSourceTraySetting && !caps->bMediaTypeDetail;
}

// A tray of its own brings its paper type with it.
void TakeTrayPaperType(OEMDEV *pOem)
{
    LONG type;
    if (TrayTypes() && pOem->nDefaultSource != AutoTrayId() && TrayPaperType(pOem, pOem->nDefaultSource, &type))
        pOem->nMediaType = (SHORT)type;
}

// The printer view shows the tray it showed while the rules ask.
void HoldTrayView(HWND, PAGECTX *pCtx)
{
    if (const OEMDEV *pOem = GetPageOEMDev(pCtx))
        SetPrinterViewPending(pCtx, PVPRN_INTRAY, TRUE, pOem->nDefaultSource);
}

// Once the rules answered: the view let go, and the paper type list shows
// the tray's type (or the type put back with a refused tray).
void ReleaseTrayView(HWND hDlg, PAGECTX *pCtx)
{
    SetPrinterViewPending(pCtx, PVPRN_INTRAY, FALSE, 0);
    if (TrayTypes())
        SelectMediaType(hDlg, pCtx);
}

// A new tray that stands: the public DEVMODE's paper type follows its type.
BOOL TrayStands(HWND, PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    LONG type;
    if (pOem && pdm && TrayTypes() && pOem->nDefaultSource != AutoTrayId() &&
        TrayPaperType(pOem, pOem->nDefaultSource, &type))
        pdm->dmMediaType = (DWORD)type;
    return TRUE;
}

#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)
#define DMFIELD(f) .wDmOffset = (WORD)offsetof(DEVMODEW, f), .cbDmField = (WORD)sizeof(((DEVMODEW *)0)->f)
// The page fills and selects these lists itself (a tray of its own shows
// its paper type) and leaving the page reads them leniently, so the rows
// stay out of the table.
const PAGECTRL kTrayRow = {.nCtrlId = IDC_DEFAULTSOURCE, .nKind = PAGECTL_COMBO, FIELD(nDefaultSource),
                           .pfnRows = TrayRows, .nCapability = -1, .pfnAfterSet = TakeTrayPaperType,
                           .pfnAfterChange = TrayStands, .pfnBeforeSet = HoldTrayView,
                           .pfnAfterRules = ReleaseTrayView, DMFIELD(dmDefaultSource)};
const PAGECTRL kMediaRow = {.nCtrlId = IDC_PAPER_SELECT, .nKind = PAGECTL_COMBO, FIELD(nMediaType),
                            .pfnRows = MediaRows, .nCapability = -1, DMFIELD(dmMediaType)};
#undef DMFIELD
#undef FIELD

// "Auto" or "Manual" zoom.
void OnZoomMode(HWND hDlg, PAGECTX *pCtx, int nId)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    BYTE old = pOem->bScaleAuto;
    pOem->bScaleAuto = IsDlgButtonChecked(hDlg, IDC_SCALEAUTO) == BST_CHECKED ? 1 : 0;
    if (Undone(CheckPageConstraints(hDlg, nId))) {
        pOem->bScaleAuto = old;
        SetZoomRadios(hDlg, pOem);
    }
    DispHintControl(hDlg, pCtx, kPage.nTemplateId);
    if (pOem->bScaleAuto != old)
        NotifyPageChanged(hDlg, &kPage, pCtx);
    WriteFitZoom(hDlg, pCtx, FALSE);
    Refresh(hDlg, pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

// The page of the sheet that remembered the pages-per-sheet choice of
// before the poster, and that choice; null when no page remembered one.
HWND PageWithNupBeforePoster(HWND hDlg, LONG *pBefore)
{
    HWND hSheet = GetParent(hDlg);
    for (WPARAM i = 0;; i++) {
        HWND hPage = (HWND)SendMessageW(hSheet, PSM_INDEXTOHWND, i, 0);
        if (!hPage)
            return NULL;
        const LONG before = GetNupBeforePoster(hPage);
        if (before >= 0) {
            *pBefore = before;
            return hPage;
        }
    }
}

// The rows of one message table joined into one text, each backslash-n
// pair a line break.
void JoinMessageRows(int nTable, std::initializer_list<int> rows, WCHAR *pszOut, size_t cch)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    size_t n = 0;
    for (int row : rows) {
        LPCWSTR const locked = pUi ? LockMessageRow(pUi, nTable, row) : NULL;
        if (!locked)
            continue;
        for (LPCWSTR s = locked; *s && n + 2 < cch; s++) {
            if (s[0] == '\\' && s[1] == 'n') {
                pszOut[n++] = '\r';
                pszOut[n++] = '\n';
                s++;
            } else {
                pszOut[n++] = *s;
            }
        }
        UnlockMessageTable(pUi, nTable);
    }
    if (cch)
        pszOut[n < cch ? n : cch - 1] = 0;
}

// The question before manual zoom on a poster; FALSE when the user keeps
// the poster.
BOOL PosterAllowsManual(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    const FEATURECAPS *caps = Caps();
    const DEVOPTION *pOpt = GetPageDevOption(pCtx);
    if (!pOem || !caps || !caps->bPoster || !pOem->bNup || pOem->nNup < 7 || pOem->nNup > 9)
        return TRUE;
    if (!pOpt || !pOpt->nDisplayConstMsg)
        return TRUE;
    WCHAR caption[MSGTABLE_ROW_CCH] = {}, text[2 * MSGTABLE_ROW_CCH] = {};
    JoinMessageRows(MSGTABLE_CHANGE, {0}, caption, MSGTABLE_ROW_CCH);
    // Yes ends the poster when this sheet knows the pages-per-sheet choice
    // of before it; otherwise the poster stays, and its rule holds the zoom
    // at 100%.
    LONG before = -1;
    if (PageWithNupBeforePoster(hDlg, &before))
        JoinMessageRows(MSGTABLE_CHANGE, {1, 74}, text, 2 * MSGTABLE_ROW_CCH);
    else
        JoinMessageRows(MSGTABLE_CHANGE, {1, 73}, text, 2 * MSGTABLE_ROW_CCH);
    if (MessageBoxW(hDlg, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES)
        return TRUE;
    CheckDlgButton(hDlg, IDC_SCALEAUTO, BST_CHECKED);
    CheckDlgButton(hDlg, IDC_MANUAL, BST_UNCHECKED);
    FocusDlgItem(hDlg, IDC_SCALEAUTO);
    return FALSE;
}

// Manual zoom ends a poster: the pages-per-sheet choice the Layout page
// remembered from before the poster comes back (N-up off), and the memory
// goes.  Without a remembered choice the record stays as it is.
void EndPosterForManualZoom(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    const FEATURECAPS *caps = Caps();
    if (!pOem || !caps || !caps->bPoster || !pOem->bNup || pOem->nNup < OEMDEV_NUP_POSTER_FIRST || pOem->nNup > 9)
        return;
    LONG before = -1;
    HWND hPage = PageWithNupBeforePoster(hDlg, &before);
    if (!hPage)
        return;
    pOem->bNup = 0;
    pOem->nNup = (BYTE)before;
    ClearNupBeforePoster(hPage);
    NotifyPageChanged(hDlg, &kPage, pCtx);
}

void OnZoomChange(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem || StateOf(hDlg).nFilling)
        return;
    SHORT old = pOem->nScale;
    ReadZoom(hDlg, pCtx);
    if (pOem->nScale != old)
        NotifyPageChanged(hDlg, &kPage, pCtx);
}

void BackToField(HWND hDlg, int nId)
{
    HWND h = GetDlgItem(hDlg, nId);
    if (h)
        PostMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)h, TRUE);
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, TRUE);
}

void OnZoomKillFocus(HWND hDlg, PAGECTX *pCtx)
{
    if (CheckPageConstraints(hDlg, IDC_SCALE) == CONSTR_RESULT_REFUSED)
        BackToField(hDlg, IDC_SCALE);
    else
        DispHintControl(hDlg, pCtx, kPage.nTemplateId);
}

void OnCopiesChange(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    if (!pOem || StateOf(hDlg).nFilling)
        return;
    WORD old = pOem->nCopies;
    SHORT oldDm = pdm ? pdm->dmCopies : 0;
    ReadCopies(hDlg, pCtx);
    if (pOem->nCopies == old)
        return;
    LONG r = CheckPageConstraints(hDlg, IDC_COPIES);
    if (Undone(r)) {
        pOem->nCopies = old;
        if (pdm)
            pdm->dmCopies = oldDm;
        SetCopiesField(hDlg, old);
        BackToField(hDlg, IDC_COPIES);
    }
    DispHintControl(hDlg, pCtx, kPage.nTemplateId);
    if (pOem->nCopies != old)
        NotifyPageChanged(hDlg, &kPage, pCtx);
    Refresh(hDlg, pCtx);
}

}  // namespace

void HoldOrientationView(HWND, PAGECTX *pCtx)
{
    if (const OEMDEV *pOem = GetPageOEMDev(pCtx))
        SetPaperViewPending(pCtx, PVPAP_ORIENTATION, TRUE, pOem->nOrientation);
}

void ReleaseOrientationView(HWND, PAGECTX *pCtx)
{
    SetPaperViewPending(pCtx, PVPAP_ORIENTATION, FALSE, 0);
}

// The layout of the other pages follows; the hint speaks of the record as
// it is then.
BOOL OrientationStands(HWND hDlg, PAGECTX *pCtx)
{
    NormaliseLayout(hDlg, pCtx);
    DispHintControl(hDlg, pCtx, kPage.nTemplateId);
    return TRUE;
}

const BYTE *OutputMethodRows(HWND, const PAGECTX *, DWORD *pcbRow)
{
    const FEATURESET *fs = Features();
    *pcbRow = fs && fs->pOutputMethod ? (DWORD)sizeof(OPTROW272) : 0;
    return fs ? (const BYTE *)fs->pOutputMethod : NULL;
}

void NoteOutputMethod(HWND hDlg, PAGECTX *pCtx)
{
    if (const OEMDEV *pOem = GetPageOEMDev(pCtx))
        StateOf(hDlg).nMethodBefore = pOem->nOutputMethod;
}

// Once the rules answered: a secret print needs its ID and a box save its
// box number; when the text is empty, User Setting asks for it, and a
// cancelled dialog takes the previous method back.  An OK there with the
// method as it was changed the settings all the same.
void AskForTheMethodsFields(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    const BYTE old = StateOf(hDlg).nMethodBefore;
    const DWORD lacks = StoredJobLacks(pOem, Features());
    const DWORD mode = lacks & STOREDJOB_NO_ID ? SHEETBIT_USER_SECURE
                       : lacks & STOREDJOB_NO_BOXNUMBER ? SHEETBIT_USER_BOX
                                                         : 0;
    if (!mode || !PageEnterToggleAllows(hDlg, IDC_OUTPUTMETHOD))
        return;
    SHEETWORK *w = GetPageWork(pCtx);
    if (w)
        w->dwSheetBits |= mode;
    const BOOL accepted = OpenUserSettingDlg(hDlg, pCtx) == 1;
    if (!accepted) {
        pOem->nOutputMethod = old;
        SelectRowCombo(hDlg, IDC_OUTPUTMETHOD, old);
    }
    if (w)
        w->dwSheetBits &= ~(DWORD)(SHEETBIT_USER_SECURE | SHEETBIT_USER_BOX);
    if (accepted && pOem->nOutputMethod == old)
        NotifyPageChanged(hDlg, &kPage, pCtx);
}

// Settings can come with Secure Print but without its ID or password, or
// with Save in User Box but without its box number (a settings file
// carries none of them): the job would be held on the device with nothing
// to release it, or kept in no box.  The page asks for them once, when it
// is first shown, after the sheet is up, with User Setting in the mode of
// the output method; Cancel leaves the settings as they came.
void NoteMissingSecret(HWND hDlg, PAGECTX *pCtx)
{
    PageState &s = StateOf(hDlg);
    if (s.bSecretAsked)
        return;
    s.bSecretAsked = TRUE;
    HWND method = GetDlgItem(hDlg, IDC_OUTPUTMETHOD);
    if (StoredJobLacks(GetPageOEMDev(pCtx), Features()) && method && IsWindowEnabled(method))
        PostMessageW(hDlg, WM_PD_ASKSECRET, 0, 0);
}

void AskForMissingSecret(HWND hDlg, PAGECTX *pCtx)
{
    const DWORD lacks = StoredJobLacks(GetPageOEMDev(pCtx), Features());
    if (!lacks)
        return;
    SHEETWORK *w = GetPageWork(pCtx);
    if (w)
        w->dwSheetBits |= lacks & STOREDJOB_NO_BOXNUMBER ? SHEETBIT_USER_BOX : SHEETBIT_USER_SECURE;
    const BOOL accepted = OpenUserSettingDlg(hDlg, pCtx) == 1;
    if (w)
        w->dwSheetBits &= ~(DWORD)(SHEETBIT_USER_SECURE | SHEETBIT_USER_BOX);
    if (accepted)
        NotifyPageChanged(hDlg, &kPage, pCtx);
}

// The User Setting button: the dialog without a stored-job mode.
INT_PTR OpenUserSettingButton(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (w)
        w->dwSheetBits &= ~(DWORD)(SHEETBIT_USER_SECURE | SHEETBIT_USER_BOX);
    INT_PTR r = OpenUserSettingDlg(hDlg, pCtx);
    if (w)
        w->dwSheetBits &= ~(DWORD)(SHEETBIT_USER_SECURE | SHEETBIT_USER_BOX);
    return r;
}

// The authentication button: a device that authenticates through a middle
// server gets the middle server's dialog, every other one Authentication /
// Department Setting.
INT_PTR OpenAuthenticationButton(HWND hDlg, PAGECTX *pCtx)
{
    const FEATURECAPS *caps = Caps();
    const DEVOPTION *pOpt = GetPageDevOption(pCtx);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return -1;
    HANDLE hPrinter = GetPagePrinter(pCtx);
    BOOL middle = FALSE;
    if (caps && caps->bInterimAuthenticSetting && pOpt) {
        const PDMODEL &m = PdModule()->Model;
        const BOOL optMiddle = m.pDevOptionTable && IsDevOptionChoice(pOpt, m.pDevOptionTable, "DevUserAuthentication",
                                                                      "DevUserAuthentic_InterSV");
        if (pOpt->bAutoAcquisition || optMiddle) {
            CHAR address[DEVADDR_TEXT_BYTES + 1] = {};
            GetDevAddressText(hPrinter, pOpt, address);
            BYTE *session = LAPI_StartupAndGetAuth(hPrinter, address);
            LONG type = session ? LAPI_GetAuthType(session) : -1;
            if (session)
                LAPI_Cleanup(session);
            middle = type == LAPI_AUTH_MIDDLESERVER || (!session && optMiddle);
        }
    }
    return middle ? ShowMiddleServerAuthenticDlg(hDlg, pOem, pOpt, hPrinter) : OpenAuthenticationSettingDlg(hDlg, pCtx);
}

namespace {

void OnPaperSetting(HWND hDlg, PAGECTX *pCtx, BOOL bAutoTray)
{
    INT_PTR r = bAutoTray ? OpenAutoPaperSettingDlg(hDlg, pCtx) : OpenPaperSettingDlg(hDlg, pCtx);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    const FEATURECAPS *caps = Caps();
    if (r == 1 && pOem) {
        LONG type;
        if (!bAutoTray && !(caps && caps->bMediaTypeDetail) && pOem->nDefaultSource != AutoTrayId() &&
            TrayPaperType(pOem, pOem->nDefaultSource, &type)) {
            pOem->nMediaType = (SHORT)type;
            DEVMODEW *pdm = GetPagePublicDM(pCtx);
            if (pdm)
                pdm->dmMediaType = (DWORD)type;
        }
        NotifyPageChanged(hDlg, &kPage, pCtx);
    }
    FillPage(hDlg, pCtx);
    Refresh(hDlg, pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

// The public DEVMODE from the fields the Default button may change.
void SyncPublic(PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    DEVMODEW *pdm = GetPagePublicDM(pCtx);
    if (!pOem || !pdm)
        return;
    pdm->dmOrientation = pOem->nOrientation;
    pdm->dmPaperSize = pOem->nPaperSize;
    pdm->dmFields |= DM_PAPERSIZE;
    if (pOem->nPaperSize == PAPERID_USER)
        pdm->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    else
        pdm->dmFields &= ~(DWORD)(DM_PAPERLENGTH | DM_PAPERWIDTH);
    pdm->dmDefaultSource = pOem->nDefaultSource;
    pdm->dmMediaType = (DWORD)(LONG)pOem->nMediaType;
    pdm->dmCopies = (SHORT)pOem->nCopies;
    pdm->dmCollate = pOem->bCollate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    RecalcPaperDimensions(pCtx);
}

void OnDefault(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, IDC_DEFAULT);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    const OEMDEV *pDef = GetDefaultOEMDev(pCtx);
    if (!pOem || !pDef)
        return;
    BOOL changed = FALSE;
    // The flag of check box 2500 has no control on this page and is left.
#define TAKE(f)                  \
    if (pOem->f != pDef->f) {    \
        pOem->f = pDef->f;       \
        changed = TRUE;          \
    }
    TAKE(nPaperSize)
    TAKE(nOutPaperSize)
    TAKE(byUnitInUserDefPaper)
    TAKE(byUnitOutUserDefPaper)
    TAKE(nDefaultSource)
    TAKE(nMediaType)
    BOOL shown = FALSE;
    UINT copiesShown = GetDlgItemInt(hDlg, IDC_COPIES, &shown, FALSE);
    if (pOem->nCopies != pDef->nCopies || !shown || copiesShown != pDef->nCopies) {
        changed |= pOem->nCopies != pDef->nCopies;
        pOem->nCopies = pDef->nCopies;
    }
    TAKE(bCollate)
    TAKE(bJobOffset)
    if (pOem->nOrientation != pDef->nOrientation) {
        pOem->nOrientation = pDef->nOrientation;
        changed = TRUE;
        const FEATURESET *fs = Features();
        UpdateBindingPos(fs, pOem);
        AdjustNupLayout(pOem);
        AdjustBookletOrder(pOem);
        AdjustLayoutMode(fs, pOem);
    }
    TAKE(bScaleAuto)
    if (pOem->bScaleAuto) {
        int fit = CalcFitPaperZoom(&PdModule()->Model, pOem);
        if (fit > 0 && pOem->nScale != fit) {
            pOem->nScale = (SHORT)fit;
            changed = TRUE;
        }
    } else {
        TAKE(nScale)
    }
    TAKE(nOutputMethod)
    TAKE(bPaperOption1)
    TAKE(bPaperOption2)
#undef TAKE
    SyncPublic(pCtx);
    FillPage(hDlg, pCtx);
    Redraw(hDlg, IDC_COLLATE_PANE);
    Redraw(hDlg, IDC_DIVIDE_PANE);
    if (changed) {
        const FEATURESET *fs = Features();
        AdjustStaplePos(fs, pOem);
        AdjustPunchPos(fs, pOem);
        CheckPageConstraints(hDlg, 0);
        DispHintControl(hDlg, pCtx, kPage.nTemplateId);
        NotifyPageChanged(hDlg, &kPage, pCtx);
    }
    Refresh(hDlg, pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

}  // namespace

void WriteFitZoom(HWND hDlg, PAGECTX *pCtx, BOOL bOnlyWhenDifferent)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem || !pOem->bScaleAuto)
        return;
    int fit = CalcFitPaperZoom(&PdModule()->Model, pOem);
    if (fit <= 0)
        return;
    BOOL ok = FALSE;
    UINT shown = GetDlgItemInt(hDlg, IDC_SCALE, &ok, FALSE);
    if (bOnlyWhenDifferent && ok && (int)shown == fit)
        return;
    // The field stores the number through its change notification.
    SetDlgItemInt(hDlg, IDC_SCALE, (UINT)fit, FALSE);
    HWND hSpin = GetDlgItem(hDlg, IDC_SCALE_SPIN);
    if (hSpin)
        SendMessageW(hSpin, UDM_SETPOS32, 0, fit);
}

BOOL HandleCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    switch (id) {
    case IDC_PAPERSIZE:
    case IDC_OUTPAPERSIZE:
        if (code == CBN_SELENDOK)
            OnPaperSize(hDlg, pCtx, id == IDC_OUTPAPERSIZE);
        return code == CBN_SELENDOK;
    case IDC_SCALEAUTO:
        if (code == BN_CLICKED)
            OnZoomMode(hDlg, pCtx, id);
        return code == BN_CLICKED;
    case IDC_MANUAL:
        if (code == BN_CLICKED && PosterAllowsManual(hDlg, pCtx)) {
            EndPosterForManualZoom(hDlg, pCtx);
            OnZoomMode(hDlg, pCtx, id);
        }
        return code == BN_CLICKED;
    case IDC_SCALE:
        if (code == EN_CHANGE)
            OnZoomChange(hDlg, pCtx);
        else if (code == EN_KILLFOCUS)
            OnZoomKillFocus(hDlg, pCtx);
        return code == EN_CHANGE || code == EN_KILLFOCUS;
    case IDC_DEFAULTSOURCE:
    case IDC_PAPER_SELECT:
        if (code == CBN_SELENDOK)
            HandlePageCtrlChange(hDlg, &kPage, pCtx, id == IDC_DEFAULTSOURCE ? &kTrayRow : &kMediaRow);
        return code == CBN_SELENDOK;
    case IDC_COPIES:
        if (code == EN_CHANGE)
            OnCopiesChange(hDlg, pCtx);
        return code == EN_CHANGE;
    case IDC_MEDIATYPEDETAIL:
    case IDC_PAPER_SETTING:
        if (code == BN_CLICKED)
            OnPaperSetting(hDlg, pCtx, id == IDC_MEDIATYPEDETAIL);
        return code == BN_CLICKED;
    case IDC_DEFAULT:
        if (code == BN_CLICKED)
            OnDefault(hDlg, pCtx);
        return code == BN_CLICKED;
    default:
        return FALSE;
    }
}

}  // namespace basics
