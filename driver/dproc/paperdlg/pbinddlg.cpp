// The Perfect Binding Setting dialog: the cover's print mode and tray, both
// sides and trimming, and the spine width as a shift field in the unit the
// record keeps for it.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "paperdlg/shiftfield.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "model/uimodel.h"
#include "constraints/constrcheck.h"
#include "feature/featureset.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include <stddef.h>
#include <initializer_list>

namespace {

const SHIFTFIELD kFields[] = {
    {IDC_SPINE_WIDTH_SHIFT_FIELD, IDC_SPINE_WIDTH_SHIFT_FIELD_SPIN, IDC_SPINE_SHIFT_RANGE, (WORD)offsetof(OEMDEV, nPBSpineWidth), (WORD)offsetof(OEMDEV, nPBSpineWidth_Inch),
     RANGE_PBSPINWIDTH},
};
const SHIFTDLG kShift = {(WORD)offsetof(OEMDEV, byPBUnit), kFields, 1, 57, 58};

#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_COVER_PRINT_MODE, .nKind = PAGECTL_COMBO, FIELD(nPBCoverMode), .pszList = "PBCoverMode", .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("Cover Mode Combo")},
    {.nCtrlId = IDC_COVER_TRAY, .nKind = PAGECTL_COMBO, FIELD(nPBCoverTray), .pszList = "PBCoverTray", .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("Cover Tray Combo")},
    {.nCtrlId = IDC_COVER_DUPLEX, .nKind = PAGECTL_CHECK, FIELD(bPBCoverDuplex), .nCapability = -1},
    {.nCtrlId = IDC_COVER_TRIMMING, .nKind = PAGECTL_CHECK, FIELD(bPBCoverTriming), .nCapability = -1},
    {},
};
#undef FIELD

const DWORD kHelpIds[] = {IDC_COVER_PRINT_MODE_LABEL, 22320, IDC_COVER_PRINT_MODE, 22320, IDC_COVER_TRAY_LABEL, 22330, IDC_COVER_TRAY, 22330, IDC_COVER_DUPLEX, 22340, IDC_COVER_TRIMMING, 22350,
                          IDC_BACK_COVER_SETTING_LABEL, 22360, IDC_SPINE_WIDTH_LABEL, 22360, IDC_COVER_PRINT_MODE_ICON, 22360, IDC_SPINE_WIDTH_SHIFT_FIELD, 22360, IDC_SPINE_WIDTH_SHIFT_FIELD_SPIN, 22360, IDC_SPINE_SHIFT_RANGE, 22360,
                          IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const LONG kReadOnly[] = {IDC_COVER_PRINT_MODE_LABEL, IDC_COVER_PRINT_MODE, IDC_COVER_TRAY_LABEL, IDC_COVER_TRAY, IDC_COVER_DUPLEX, IDC_COVER_TRIMMING, IDC_BACK_COVER_SETTING_LABEL, IDC_SPINE_WIDTH_SHIFT_FIELD, IDC_SPINE_WIDTH_SHIFT_FIELD_SPIN, IDC_UNIT, IDC_MM, IDC_INCH, IDC_DEFAULT, 0};

extern const PAGEDEF kDialog;

void Init(HWND hDlg, PAGECTX *pCtx)
{
    for (LONG id = IDC_COVER_PRINT_MODE_LABEL; id <= IDC_COVER_TRIMMING; id++)
        EnableVisibleWnd(GetDlgItem(hDlg, id), TRUE);
    SetShiftEditRanges(hDlg, pCtx, &kShift);
    ShowShiftEditValue(hDlg, pCtx, &kShift, &kFields[0]);
}

// The spine width counts only for a printed cover.
void Refresh(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *o = GetPageOEMDev(pCtx);
    BOOL on = o && o->nPBCoverMode >= 3;
    for (LONG id : {IDC_BACK_COVER_SETTING_LABEL, IDC_SPINE_WIDTH_LABEL, IDC_SPINE_WIDTH_SHIFT_FIELD, IDC_SPINE_WIDTH_SHIFT_FIELD_SPIN, IDC_SPINE_SHIFT_RANGE})
        EnableVisibleWnd(GetDlgItem(hDlg, id), on);
}

void Default(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, IDC_DEFAULT);
    OEMDEV *o = GetPageOEMDev(pCtx);
    const OEMDEV *d = GetDefaultOEMDev(pCtx);
    if (!o || !d)
        return;
    o->nPBCoverMode = d->nPBCoverMode;
    o->nPBCoverTray = d->nPBCoverTray;
    o->bPBCoverDuplex = d->bPBCoverDuplex;
    o->bPBCoverTriming = d->bPBCoverTriming;
    o->nPBSpineWidth = d->nPBSpineWidth;
    o->byPBUnit = d->byPBUnit;
    o->nPBSpineWidth_Inch = (SHORT)ShiftMMToInch(d->nPBSpineWidth);
    SetShiftEditRanges(hDlg, pCtx, &kShift);
    for (const PAGECTRL *c = kCtrls; c->nCtrlId; c++)
        SetPageControl(hDlg, c, o);
    ShowShiftEditValue(hDlg, pCtx, &kShift, &kFields[0]);
    CheckPageConstraints(hDlg, 0);
    DispHintControl(hDlg, pCtx, IDD_PERFECTBINDINGSETTING);
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    return OnOneShiftFieldCommand(hDlg, pCtx, &kDialog, &kShift, IDC_DEFAULT, Default, wParam);
}

BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    return StoreAllShiftFields(hDlg, pCtx, &kShift);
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
    .pfnCommand = Command, .pfnDrawItem = DrawItem, .pfnOk = Ok,
};

} // namespace

INT_PTR CALLBACK PerfectBindingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunShiftDlgProc(&kDialog, &kShift, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenPerfectBindingDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_PERFECTBINDINGSETTING, PerfectBindingDlgProc,
                       (LPARAM)pCtx);
}
