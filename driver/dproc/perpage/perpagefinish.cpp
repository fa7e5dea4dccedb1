// The Punch Setting (IDD_PUNCHSETTING) and Staple Setting (IDD_STAPLESETTING)
// dialogs of the Per Page Setting dialog: one list of the model's punch or
// staple positions each, editing the document's punch or staple position in
// the live private record.  Both are one engine driven by a table.
#include "perpage/perpagedlg.h"
#include "pageframe/pageskel.h"
#include "pageframe/dlgopening.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/cliptest.h"
#include "pageframe/finishmarks.h"
#include "model/helpers.h"
#include "model/uimodel.h"
#include "devmode/sheetrules.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include <initializer_list>
#include <string.h>

namespace {

const LONG kWarningIcon = 32515;

struct FINISHDLG {
    LONG nTemplateId;
    LONG nLabelId, nListId;
    size_t nField;       // the one-byte option id in the private record
    BOOL bStaple;        // the staple positions (else the punch positions)
    const PAGEDEF *pDef;
};

const FEATURESET *Features()
{
    return PdModule()->Model.pFeatureSet;
}

const OPTROW288 *Rows(const FINISHDLG &d)
{
    const FEATURESET *fs = Features();
    return fs ? (d.bStaple ? fs->pStaple : fs->pHolePunch) : nullptr;
}

void SelectValue(HWND hDlg, const FINISHDLG &d, const OEMDEV *pOem)
{
    HWND cb = GetDlgItem(hDlg, (int)d.nListId);
    LONG value = ((const BYTE *)pOem)[d.nField];
    int n = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0), at = -1;
    for (int i = 0; i < n && at < 0; i++) {
        const OPTROW288 *r = (const OPTROW288 *)SendMessageW(cb, CB_GETITEMDATA, (WPARAM)i, 0);
        if (r && (LRESULT)r != CB_ERR && r->nId == value)
            at = i;
    }
    SendMessageW(cb, CB_SETCURSEL, (WPARAM)at, 0);
}

void Adjust(const FINISHDLG &d, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    if (d.bStaple)
        AdjustStaplePos(Features(), pOem);
    else
        AdjustPunchPos(Features(), pOem);
}

void Recheck(HWND hDlg, const FINISHDLG &d, PAGECTX *pCtx)
{
    CheckPageConstraints(hDlg, 0);
    UpdateStaplePunchPosFlags(hDlg, pCtx);
    DispHintControl(hDlg, pCtx, d.nTemplateId);
    InvalidateRect(GetDlgItem(hDlg, (int)d.nListId), nullptr, FALSE);
}

void Init(HWND hDlg, const FINISHDLG &d, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    for (OPTROW288 *r = (OPTROW288 *)Rows(d); r && r->szKeyword[0]; r++)
        r->nUnavailable = 0;
    Recheck(hDlg, d, pCtx);
    HWND cb = GetDlgItem(hDlg, (int)d.nListId);
    if (pOem) {
        // The position put in step with the model is what Cancel keeps.
        Adjust(d, pCtx);
        RetakeDialogOpeningRecord(hDlg);
    }
    if (!IsDocSheetEditable(pCtx))
        for (LONG id : {d.nLabelId, d.nListId, (LONG)IDC_DEFAULT})
            EnableWindow(GetDlgItem(hDlg, (int)id), FALSE);
    // With the list disabled (read-only, or the rules) the first control
    // that takes the focus would be Default: OK takes it, with the default
    // look, so that Enter closes the dialog.
    if (!IsWindowEnabled(cb))
        SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, IDOK), TRUE);
}

// The punch's Default: the option of the defaults when the list has it,
// else the first option (the staple's is the engine's: the defaults'
// position).
void OnPunchDefault(HWND hDlg, const FINISHDLG &d, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, IDC_DEFAULT);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    const OEMDEV *pDef = GetDefaultOEMDev(pCtx);
    if (!pOem)
        return;
    const OPTROW288 *first = Rows(d), *pick = nullptr;
    for (const OPTROW288 *r = first; pDef && r && r->szKeyword[0] && !pick; r++)
        if (r->nId == ((const BYTE *)pDef)[d.nField])
            pick = r;
    if (!pick && first && first->szKeyword[0])
        pick = first;
    if (pick)
        ((BYTE *)pOem)[d.nField] = (BYTE)pick->nId;
    SelectValue(hDlg, d, pOem);
    Recheck(hDlg, d, pCtx);
}

BOOL DrawItem(const FINISHDLG &d, const DRAWITEMSTRUCT *pdis)
{
    if ((LONG)pdis->CtlID != d.nListId)
        return FALSE;
    const OPTROW288 *r = pdis->itemID == (UINT)-1 ? nullptr
                         : (const OPTROW288 *)SendMessageW(pdis->hwndItem, CB_GETITEMDATA, pdis->itemID, 0);
    if ((LRESULT)r == CB_ERR)
        r = nullptr;
    WCHAR name[33] = {};
    if (r)
        memcpy(name, r->szName, sizeof r->szName);
    DrawOptionListItem(pdis, r && r->nUnavailable ? kWarningIcon : 0, r ? name : nullptr);
    return TRUE;
}

void ClipTest(HWND hDlg, const FINISHDLG &d, DWORD dwMode)
{
    ClipTestCtrlText(hDlg, (int)d.nLabelId, CLIPKIND_STATIC, NULL, dwMode);
    ClipTestComboItems(hDlg, (int)d.nListId, d.bStaple ? WSTR("PerPageStaple Combo") : WSTR("PerPagePunch Combo"), 20, dwMode);
}

extern const FINISHDLG kPunch, kStaple;

void PunchInit(HWND h, PAGECTX *c) { Init(h, kPunch, c); }
void StapleInit(HWND h, PAGECTX *c) { Init(h, kStaple, c); }
BOOL PunchCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    if (wParam != (WPARAM)IDC_DEFAULT)
        return FALSE;
    OnPunchDefault(hDlg, kPunch, pCtx);
    return TRUE;
}
BOOL PunchDraw(HWND, PAGECTX *, const DRAWITEMSTRUCT *p) { return DrawItem(kPunch, p); }
BOOL StapleDraw(HWND, PAGECTX *, const DRAWITEMSTRUCT *p) { return DrawItem(kStaple, p); }
void PunchClip(HWND h, DWORD m) { ClipTest(h, kPunch, m); }
void StapleClip(HWND h, DWORD m) { ClipTest(h, kStaple, m); }

const DWORD kPunchHelp[] = {IDC_HOLEPUNCH_LABEL, 3510, IDC_HOLEPUNCH, 3510, IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const DWORD kStapleHelp[] = {IDC_STAPLE_LABEL, 3710, IDC_STAPLE_POS, 3710, IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};

// The positions the binding edge does not suit are marked after every pass
// of the rules (which clears the marks): the dialog's refresh, which the
// engine runs after each.
void MarkPositions(HWND hDlg, PAGECTX *pCtx)
{
    UpdateStaplePunchPosFlags(hDlg, pCtx);
}

// The document's staple position is its own setting: a new one makes the
// preset selection "Untitled" (the dialog has no sheet to tell).
BOOL StapleChanged(HWND hDlg, PAGECTX *pCtx)
{
    if (g_PageFlowSteps.pfnSetEasySetUntitled)
        g_PageFlowSteps.pfnSetEasySetUntitled(hDlg, GetPageOEMDev(pCtx));
    return TRUE;
}

const BYTE *PunchRows(HWND, const PAGECTX *, DWORD *pcb)
{
    const FEATURESET *fs = Features();
    *pcb = sizeof(OPTROW288);
    return fs ? (const BYTE *)fs->pHolePunch : nullptr;
}

const BYTE *StapleRows(HWND, const PAGECTX *, DWORD *pcb)
{
    const FEATURESET *fs = Features();
    *pcb = sizeof(OPTROW288);
    return fs ? (const BYTE *)fs->pStaple : nullptr;
}

const PAGECTRL kPunchCtrls[] = {
    {.nCtrlId = IDC_HOLEPUNCH, .nKind = PAGECTL_COMBO, .wOffset = (WORD)offsetof(OEMDEV, nPunchNum), .cbField = 1,
     .pfnRows = PunchRows, .nCapability = -1, .nItemHeight = 16, .nPictureId = IDC_HOLEPUNCH},
    {},
};
const PAGECTRL kStapleCtrls[] = {
    {.nCtrlId = IDC_STAPLE_POS, .nKind = PAGECTL_COMBO, .wOffset = (WORD)offsetof(OEMDEV, nStapleMode), .cbField = 1,
     .pfnRows = StapleRows, .nCapability = -1, .nItemHeight = 16, .nPictureId = IDC_STAPLE_POS,
     .pfnAfterChange = StapleChanged},
    {},
};

const PAGEDEF kPunchDef = {
    .nTemplateId = IDD_PUNCHSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_PERPAGEPUNCH,
    .dwHelpContext = 3500, .pHelpIds = kPunchHelp, .pCtrls = kPunchCtrls,
    .pszClipName = WSTR("Hole-Punch Settings Dialog"), .pfnInit = PunchInit, .pfnRefresh = MarkPositions,
    .pfnCommand = PunchCommand, .pfnDrawItem = PunchDraw, .pfnClipTest = PunchClip,
};
const PAGEDEF kStapleDef = {
    .nTemplateId = IDD_STAPLESETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_PERPAGESTAPLE,
    .dwHelpContext = 3700, .pHelpIds = kStapleHelp, .pCtrls = kStapleCtrls, .pszClipName = WSTR("Staple Settings Dialog"),
    .pfnInit = StapleInit, .pfnRefresh = MarkPositions, .pfnDrawItem = StapleDraw, .pfnClipTest = StapleClip,
};
const FINISHDLG kPunch = {IDD_PUNCHSETTING, IDC_HOLEPUNCH_LABEL, IDC_HOLEPUNCH, offsetof(OEMDEV, nPunchNum), FALSE,
                          &kPunchDef};
const FINISHDLG kStaple = {IDD_STAPLESETTING, IDC_STAPLE_LABEL, IDC_STAPLE_POS, offsetof(OEMDEV, nStapleMode), TRUE,
                           &kStapleDef};

} // namespace

INT_PTR CALLBACK PerPagePunchDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kPunchDef, hDlg, uMsg, wParam, lParam);
}

INT_PTR CALLBACK PerPageStapleDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kStapleDef, hDlg, uMsg, wParam, lParam);
}
