// The Perfect Binding Setting dialog: the cover's print mode and tray, both
// sides and trimming, and the spine width as a shift field in the unit the
// record keeps for it.  The cover tray list holds only the trays the printer
// has: those of the model that its installed options do not say are missing.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "paperdlg/shiftfield.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "model/uimodel.h"
#include "constraints/constrcheck.h"
#include "feature/featureset.h"
#include "feature/optiontable.h"
#include "devmode/installed.h"
#include "pageframe/uihelpers.h"
#include "ui/dlgstate.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <initializer_list>

namespace {

const int kMsgWarningRow = 1;
const int kMsgMissingCoverTrayRow = 470;

// The spine width in the unit the record keeps for it.
const PAGELENGTH kSpine = {.wUnitOffset = (WORD)offsetof(OEMDEV, byPBUnit),
                           .wInchOffset = (WORD)offsetof(OEMDEV, nPBSpineWidth_Inch), .cbInch = 2,
                           .nSpinId = IDC_SPINE_WIDTH_SHIFT_FIELD_SPIN, .nRangeId = IDC_SPINE_SHIFT_RANGE,
                           .nRange = RANGE_PBSPINWIDTH, .nWarnMetric = 57, .nWarnInch = 58,
                           .pForm = &g_ShiftLengthForm};

#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_COVER_PRINT_MODE, .nKind = PAGECTL_COMBO, FIELD(nPBCoverMode), .pszList = "PBCoverMode", .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("Cover Mode Combo")},
    {.nCtrlId = IDC_COVER_TRAY, .nKind = PAGECTL_COMBO, FIELD(nPBCoverTray), .pszList = "PBCoverTray", .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("Cover Tray Combo")},
    {.nCtrlId = IDC_COVER_DUPLEX, .nKind = PAGECTL_CHECK, FIELD(bPBCoverDuplex), .nCapability = -1},
    {.nCtrlId = IDC_COVER_TRIMMING, .nKind = PAGECTL_CHECK, FIELD(bPBCoverTriming), .nCapability = -1},
    {.nCtrlId = IDC_SPINE_WIDTH_SHIFT_FIELD, .nKind = PAGECTL_EDIT, FIELD(nPBSpineWidth), .nCapability = -1,
     .nUnit = PAGEUNIT_FROM_FIELD,
     .pfnAfterSet = DeriveShiftInch<offsetof(OEMDEV, nPBSpineWidth), offsetof(OEMDEV, nPBSpineWidth_Inch)>,
     .pLength = &kSpine},
    {},
};
#undef FIELD

const DWORD kHelpIds[] = {IDC_COVER_PRINT_MODE_LABEL, 22320, IDC_COVER_PRINT_MODE, 22320, IDC_COVER_TRAY_LABEL, 22330, IDC_COVER_TRAY, 22330, IDC_COVER_DUPLEX, 22340, IDC_COVER_TRIMMING, 22350,
                          IDC_BACK_COVER_SETTING_LABEL, 22360, IDC_SPINE_WIDTH_LABEL, 22360, IDC_COVER_PRINT_MODE_ICON, 22360, IDC_SPINE_WIDTH_SHIFT_FIELD, 22360, IDC_SPINE_WIDTH_SHIFT_FIELD_SPIN, 22360, IDC_SPINE_SHIFT_RANGE, 22360,
                          IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const LONG kReadOnly[] = {IDC_COVER_PRINT_MODE_LABEL, IDC_COVER_PRINT_MODE, IDC_COVER_TRAY_LABEL, IDC_COVER_TRAY, IDC_COVER_DUPLEX, IDC_COVER_TRIMMING, IDC_BACK_COVER_SETTING_LABEL, IDC_SPINE_WIDTH_SHIFT_FIELD, IDC_SPINE_WIDTH_SHIFT_FIELD_SPIN, IDC_UNIT, IDC_MM, IDC_INCH, IDC_DEFAULT, 0};

extern const PAGEDEF kDialog;

// ---- the cover trays the printer has ------------------------------------------

// The cover tray rows: trays 1-8, post inserters 1-5, the perfect binder's
// own tray.
const LONG kLastTray = 8, kLastInserter = 13;

// A keyword field of 32 bytes, ended.
void KeywordOf(const CHAR *pField, CHAR (&out)[33])
{
    memcpy(out, pField, 32);
    out[32] = 0;
}

// Whether the printer has the tray of that keyword ("InTray3", "PITray1"):
// the installed-options rule of the job, for the tray's id in the model's
// tray key table (a tray the table lacks has no option that removes it).
BOOL IsTrayKeyInstalled(const DEVOPTION *pdo, LPCSTR pszTray)
{
    const PDMODEL &m = PdModule()->Model;
    for (int i = 0; i < TRAYKEYINFO_ROWS && m.TrayKeyInfo[i].szKeyword[0]; i++) {
        CHAR key[33];
        KeywordOf(m.TrayKeyInfo[i].szKeyword, key);
        if (PdNameEqualI(key, pszTray))
            return IsTrayInstalled(m.pDevOptionTable, pdo ? pdo : &m.DefaultDevOption, m.TrayKeyInfo[i].nTrayId);
    }
    return TRUE;
}

// The model's input trays hold the tray of that keyword.
BOOL ModelHasInTray(const FEATURESET *fs, LPCSTR pszTray)
{
    const INTRAYITEM *rows = fs ? fs->pInTray : NULL;
    for (const INTRAYITEM *t = rows; t && t->szKeyword[0]; t++) {
        CHAR key[33];
        KeywordOf(t->szKeyword, key);
        if (PdNameEqualI(key, pszTray))
            return TRUE;
    }
    return FALSE;
}

// A post inserter the model has: its covers are offered and one of its
// inserter cover lists names the tray of that keyword.
BOOL ModelHasInserter(const FEATURESET *fs, LPCSTR pszTray)
{
    if (!fs || !fs->caps.bPICover)
        return FALSE;
    const TRAYKEYINFO *t = PdModule()->Model.TrayKeyInfo;
    LONG id = -1;
    for (int i = 0; i < TRAYKEYINFO_ROWS && t[i].szKeyword[0] && id < 0; i++) {
        CHAR key[33];
        KeywordOf(t[i].szKeyword, key);
        if (PdNameEqualI(key, pszTray))
            id = t[i].nTrayId;
    }
    if (id < 0)
        return FALSE;
    const POPTROW144 front = fs->pPIFrontCover, back = fs->pPIBackCover;
    for (const OPTROW144 *list : {(const OPTROW144 *)front, (const OPTROW144 *)back})
        for (const OPTROW144 *r = list; r && r->szKeyword[0]; r++)
            if (r->nId == id)
                return TRUE;
    return FALSE;
}

// Whether the printer has the cover tray of a row: a tray while the model
// has it and the installed options do not say it is missing; the perfect
// binder's own tray always.
BOOL IsCoverTrayPresent(const PAGECTX *pCtx, LONG nId)
{
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    CHAR tray[16];
    if (nId >= 1 && nId <= kLastTray) {
        snprintf(tray, sizeof tray, "InTray%d", (int)nId);
        return ModelHasInTray(fs, tray) && IsTrayKeyInstalled(GetPageDevOption(pCtx), tray);
    }
    if (nId > kLastTray && nId <= kLastInserter) {
        snprintf(tray, sizeof tray, "PITray%d", (int)(nId - kLastTray));
        return ModelHasInserter(fs, tray) && IsTrayKeyInstalled(GetPageDevOption(pCtx), tray);
    }
    return TRUE;
}

// The name of the record's cover tray when the printer lacks it (empty
// while it has it), on the dialog's window: OK names it.
struct MissingCoverTray {
    WCHAR szName[CTRLTEXT_CCH + 1];
};

// The cover tray list without the trays the printer lacks, the record's
// tray selected (none when the printer lacks it).
void DropMissingCoverTrays(HWND hDlg, PAGECTX *pCtx)
{
    HWND h = GetDlgItem(hDlg, IDC_COVER_TRAY);
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    MissingCoverTray *missing = GetDlgState<MissingCoverTray>(hDlg);
    if (!missing)
        missing = NewDlgState<MissingCoverTray>(hDlg);
    if (!h)
        return;
    for (LRESULT i = SendMessageW(h, CB_GETCOUNT, 0, 0) - 1; i >= 0; i--) {
        LRESULT data = SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
        if (data == CB_ERR || (ULONG_PTR)data < 0x10000)
            continue;
        const LONG id = ((const OPTIONITEM *)data)->nId;
        if (IsCoverTrayPresent(pCtx, id))
            continue;
        if (missing && pOem && id == pOem->nPBCoverTray &&
            SendMessageW(h, CB_GETLBTEXTLEN, (WPARAM)i, 0) <= CTRLTEXT_CCH)
            SendMessageW(h, CB_GETLBTEXT, (WPARAM)i, (LPARAM)missing->szName);
        SendMessageW(h, CB_DELETESTRING, (WPARAM)i, 0);
    }
    for (const PAGECTRL *c = kCtrls; c->nCtrlId; c++)
        if (c->nCtrlId == IDC_COVER_TRAY)
            SetPageControl(hDlg, c, GetPageOEMDev(pCtx));
}

void Init(HWND hDlg, PAGECTX *)
{
    for (LONG id = IDC_COVER_PRINT_MODE_LABEL; id <= IDC_COVER_TRIMMING; id++)
        EnableVisibleWnd(GetDlgItem(hDlg, id), TRUE);
}

// The spine width counts only for a printed cover.
void Refresh(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *o = GetPageOEMDev(pCtx);
    BOOL on = o && o->nPBCoverMode >= 3;
    for (LONG id : {IDC_BACK_COVER_SETTING_LABEL, IDC_SPINE_WIDTH_LABEL, IDC_SPINE_WIDTH_SHIFT_FIELD, IDC_SPINE_WIDTH_SHIFT_FIELD_SPIN, IDC_SPINE_SHIFT_RANGE})
        EnableVisibleWnd(GetDlgItem(hDlg, id), on);
}

// A cover tray the printer lacks is not taken: OK names the tray ("The
// cover tray %s is not installed...", row 470 of the messages under the
// warning caption) and the list waits for a choice.
BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    if (IsDocSheetEditable(pCtx) && SendDlgItemMessageW(hDlg, IDC_COVER_TRAY, CB_GETCURSEL, 0, 0) < 0) {
        const MissingCoverTray *missing = GetDlgState<MissingCoverTray>(hDlg);
        MyMessageBoxStr(hDlg, kMsgWarningRow, kMsgMissingCoverTrayRow, 0, MB_ICONWARNING,
                        missing ? missing->szName : WSTR(""), NULL);
        FocusDlgItem(hDlg, IDC_COVER_TRAY);
        return FALSE;
    }
    return TRUE;
}

// The option items: a row the constraint check marked carries its icon.
BOOL DrawItem(HWND hDlg, PAGECTX *, const DRAWITEMSTRUCT *pdis)
{
    if (pdis->CtlID != (UINT)IDC_COVER_PRINT_MODE && pdis->CtlID != (UINT)IDC_COVER_TRAY)
        return FALSE;
    if (pdis->itemID == (UINT)-1) {
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
        return TRUE;
    }
    if (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
        FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        WCHAR text[CTRLTEXT_CCH + 1] = {};
        if (SendMessageW(pdis->hwndItem, CB_GETLBTEXTLEN, pdis->itemID, 0) < CTRLTEXT_CCH)
            SendMessageW(pdis->hwndItem, CB_GETLBTEXT, pdis->itemID, (LPARAM)text);
        LRESULT data = SendMessageW(pdis->hwndItem, CB_GETITEMDATA, pdis->itemID, 0);
        WORD icon = 0;
        if (data != CB_ERR && (ULONG_PTR)data >= 0x10000) {
            const OPTIONITEM *row = (const OPTIONITEM *)data;
            if (row->nUnavailable)
                icon = row->wMarker;
        }
        DrawItemSysIconText(pdis, icon, text);
    }
    if ((pdis->itemAction & ODA_FOCUS) ||
        ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem))
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
    (void)hDlg;
    return TRUE;
}

const PAGEDEF kDialog = {
    .nTemplateId = IDD_PERFECTBINDINGSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_PERFECTBINDING,
    .dwHelpContext = 22300, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("Perfect Binding Setting Dialog"), .pfnInit = Init, .pfnRefresh = Refresh,
    .pfnDrawItem = DrawItem, .pfnOk = Ok, .pfnFill = DropMissingCoverTrays,
};

} // namespace

INT_PTR CALLBACK PerfectBindingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenPerfectBindingDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_PERFECTBINDINGSETTING, PerfectBindingDlgProc, pCtx);
}
