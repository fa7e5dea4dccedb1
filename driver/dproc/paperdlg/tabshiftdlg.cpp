// The TAB Image Shift setting dialog: one shift field, in the unit the
// record keeps for it.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "paperdlg/shiftfield.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "model/uimodel.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include <stddef.h>

namespace {

const LONG kIdEdit = IDC_THE_SHIFT_FIELD, kIdSpin = IDC_THE_SHIFT_FIELD_SPIN, kIdRange = IDC_TAB_SHIFT_RANGE,
kIdLabel = IDC_SHIFT_LABEL, kIdDefault = IDC_DEFAULT;

const SHIFTFIELD kFields[] = {
    {kIdEdit, kIdSpin, kIdRange, (WORD)offsetof(OEMDEV, nTabImageShift), (WORD)offsetof(OEMDEV, nTabImageShift_Inch),
     RANGE_TABIMAGESHIFT},
};
const SHIFTDLG kShift = {(WORD)offsetof(OEMDEV, byTABImageShiftUnit), kFields, 1, 55, 56};

const DWORD kHelpIds[] = {IDC_SHIFT_LABEL, 22410, IDC_THE_SHIFT_FIELD, 22410, IDC_THE_SHIFT_FIELD_SPIN, 22410, IDC_TAB_SHIFT_RANGE, 22410, IDC_UNIT, 22420,
                          IDC_MM, 22420, IDC_INCH, 22420, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const LONG kReadOnly[] = {IDC_THE_SHIFT_FIELD, IDC_THE_SHIFT_FIELD_SPIN, IDC_UNIT, IDC_MM, IDC_INCH, IDC_DEFAULT, 0};
const PAGECTRL kNoCtrls[] = {{}};

void Init(HWND hDlg, PAGECTX *pCtx)
{
    SetShiftEditRanges(hDlg, pCtx, &kShift);
    ShowShiftEditValue(hDlg, pCtx, &kShift, &kFields[0]);
}

void Refresh(HWND hDlg, PAGECTX *)
{
    for (LONG id = kIdLabel; id <= kIdRange; id++)
        EnableVisibleWnd(GetDlgItem(hDlg, id), TRUE);
}

void Default(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, kIdDefault);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    const OEMDEV *pDef = GetDefaultOEMDev(pCtx);
    if (!pOem || !pDef)
        return;
    pOem->nTabImageShift = pDef->nTabImageShift;
    pOem->byTABImageShiftUnit = pDef->byTABImageShiftUnit;
    pOem->nTabImageShift_Inch = (SHORT)ShiftMMToInch(pDef->nTabImageShift);
    SetShiftEditRanges(hDlg, pCtx, &kShift);
    ShowShiftEditValue(hDlg, pCtx, &kShift, &kFields[0]);
    CheckPageConstraints(hDlg, 0);
    DispHintControl(hDlg, pCtx, IDD_TABIMAGESHIFTSETTING);
}

extern const PAGEDEF kDialog;

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    return OnOneShiftFieldCommand(hDlg, pCtx, &kDialog, &kShift, kIdDefault, Default, wParam);
}

BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    return StoreAllShiftFields(hDlg, pCtx, &kShift);
}

const PAGEDEF kDialog = {
    .nTemplateId = IDD_TABIMAGESHIFTSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_TABIMAGESHIFT,
    .dwHelpContext = 22400, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kNoCtrls,
    .pszClipName = WSTR("TABImageShift Setting Dialog"), .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command,
    .pfnOk = Ok,
};

} // namespace

INT_PTR CALLBACK TABImageShiftDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunShiftDlgProc(&kDialog, &kShift, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenTABImageShiftDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_TABIMAGESHIFTSETTING, TABImageShiftDlgProc,
                       (LPARAM)pCtx);
}
