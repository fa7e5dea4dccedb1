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

// Describes the shift dialog as constant tables and leaves the message handling to the shared page
// code. The opener at the end starts the dialog with a procedure that hands each message, together
// with the page definition, to that code. The definition leads on to the control table and its
// unit and inch offsets.
const LONG kIdLabel = IDC_SHIFT_LABEL, kIdRange = IDC_TAB_SHIFT_RANGE;

// Pairs of control id and help id, closed by a pair of zeros; -1 marks a control without help.
const DWORD kHelpIds[] = {IDC_SHIFT_LABEL, 22410, IDC_THE_SHIFT_FIELD, 22410, IDC_THE_SHIFT_FIELD_SPIN, 22410, IDC_TAB_SHIFT_RANGE, 22410, IDC_UNIT, 22420,
                          IDC_MM, 22420, IDC_INCH, 22420, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const LONG kReadOnly[] = {IDC_THE_SHIFT_FIELD, IDC_THE_SHIFT_FIELD_SPIN, IDC_UNIT, IDC_MM, IDC_INCH, IDC_DEFAULT, 0};

// The shift in the unit the record keeps for it.
const PAGELENGTH kShift = {.wUnitOffset = (WORD)offsetof(OEMDEV, byTABImageShiftUnit),
                           .wInchOffset = (WORD)offsetof(OEMDEV, nTabImageShift_Inch), .cbInch = 2,
                           .nSpinId = IDC_THE_SHIFT_FIELD_SPIN, .nRangeId = kIdRange, .nRange = RANGE_TABIMAGESHIFT,
                           .nWarnMetric = 55, .nWarnInch = 56, .pForm = &g_ShiftLengthForm};
// The inch offset given to the after-set hook must match the one in kShift, or the two would
// address different members. The empty entry ends the table.
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_THE_SHIFT_FIELD, .nKind = PAGECTL_EDIT, .wOffset = (WORD)offsetof(OEMDEV, nTabImageShift),
     .cbField = 2, .nCapability = -1, .nUnit = PAGEUNIT_FROM_FIELD,
     .pfnAfterSet = DeriveShiftInch<offsetof(OEMDEV, nTabImageShift), offsetof(OEMDEV, nTabImageShift_Inch)>,
     .pLength = &kShift},
    {},
};

void Refresh(HWND hDlg, PAGECTX *)
{
    // Walks the ids numerically, so the label must have the lower id, and any control numbered
    // between the two is included.
    for (LONG id = kIdLabel; id <= kIdRange; id++)
        EnableVisibleWnd(GetDlgItem(hDlg, id), TRUE);
}

const PAGEDEF kDialog = {
    .nTemplateId = IDD_TABIMAGESHIFTSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_TABIMAGESHIFT,
    .dwHelpContext = 22400, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("TABImageShift Setting Dialog"), .pfnRefresh = Refresh,
};

} // namespace

INT_PTR CALLBACK TABImageShiftDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenTABImageShiftDlg(HWND hPage, PAGECTX *pCtx)
{
    // With no UI model, the template is requested with a NULL module handle.
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_TABIMAGESHIFTSETTING, TABImageShiftDlgProc, pCtx);
}
