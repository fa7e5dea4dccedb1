/* The single-page copy-protect dialog (template 198): the protect string
 * and the copy pattern, from the shared stamp lists.  The device is not
 * asked for its stamps here. */
#include "copyprot/copyprot.h"
#include "copyprot/copyprotlists.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "constraints/constrcheck.h"
#include "res/pdresid.h"
#include "pdmodule.h"

namespace {

// Edits the stamp and back-pattern fields of the page's OEMDEV record through two drop-down lists,
// with kDlg handing the callbacks to RunPageProc. Init shows the record in the lists. Command
// stores a pick as soon as it is made, checks it against the constraints and refreshes the page,
// so the record is current before OK, where Ok stores both lists once more. OpenCopyProtectDlg
// chooses between this dialog and the tabbed one from the model's features.
const DWORD kHelp[] = {IDC_LABEL_OF_THE_STRING_LIST, 4731, IDC_CPE_STRINGCOMBO, 4731, IDC_CPE_CP_PATTERN, 4920,
                       IDC_CPE_PATTERNCOMBO, 4920, IDC_DEFAULT, 9510, IDC_SEPARATOR, (DWORD)-1, 0, 0};
const LONG kReadOnly[] = {IDC_LABEL_OF_THE_STRING_LIST, IDC_CPE_STRINGCOMBO, IDC_CPE_CP_PATTERN, IDC_CPE_PATTERNCOMBO, IDC_DEFAULT, 0};

// Command passes kDlg to RefreshPage while kDlg itself names Command, so it is declared here ahead
// of its initializer.
extern const PAGEDEF kDlg;

LONG Check(HWND hDlg, LONG nCtrlId)
{
    return DoConstraints(0, hDlg, NULL, nCtrlId, -1);
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    // Both lists are filled before anything is selected, because a selection can only land on a
    // row that is already there.
    FillStampStringCombo(hDlg);
    FillBackPatternCombo(hDlg);
    SelectStampStringCombo(hDlg, pCtx);
    SelectBackPatternCombo(hDlg, pCtx);
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    LONG id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (!pOem)
        return FALSE;
    if (id == IDC_DEFAULT && code == BN_CLICKED) {
        FocusDlgItem(hDlg, IDC_DEFAULT);
        const OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (pDef) {
            // Just these four fields come from the default record; the rest of the page's record
            // stays as edited.
            pOem->nStampType = pDef->nStampType;
            pOem->nFixedStamp = pDef->nFixedStamp;
            pOem->nRecordStamp = pDef->nRecordStamp;
            pOem->nBackPattern = pDef->nBackPattern;
        }
        // Runs even without a default record, so the lists then show again what the record holds.
        SelectStampStringCombo(hDlg, pCtx);
        SelectBackPatternCombo(hDlg, pCtx);
        Check(hDlg, 0);
        DispHintControl(hDlg, pCtx, IDD_COPYPROTECTEDIT_STRINGS);
        RefreshPage(hDlg, &kDlg, pCtx);
        return TRUE;
    }
    // CBN_SELENDOK comes when the user accepts a pick, so leafing through the open list and
    // leaving it with Esc changes nothing.
    if (code != CBN_SELENDOK)
        return FALSE;
    if (id == IDC_CPE_STRINGCOMBO) {
        StoreStampStringChecked(hDlg, pCtx, Check);
        RefreshPage(hDlg, &kDlg, pCtx);
        return TRUE;
    }
    if (id == IDC_CPE_PATTERNCOMBO) {
        // The new pattern is stored before the check runs, so the old one is kept to put back, and
        // the list selected again, when the check answers that the change is undone.
        BYTE old = pOem->nBackPattern;
        StoreBackPatternCombo(hDlg, pCtx);
        LONG r = Check(hDlg, id);
        if (IsConstraintUndone(r)) {
            pOem->nBackPattern = old;
            SelectBackPatternCombo(hDlg, pCtx);
        }
        RefreshPage(hDlg, &kDlg, pCtx);
        return TRUE;
    }
    return FALSE;
}

BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    // A list without a selection leaves its fields as they are.
    StoreStampStringCombo(hDlg, pCtx);
    StoreBackPatternCombo(hDlg, pCtx);
    return TRUE;
}

const PAGEDEF kDlg = {
    .nTemplateId = IDD_COPYPROTECTEDIT_STRINGS, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_COPYPROTECTEDIT2,
    .dwHelpContext = 4700, .pHelpIds = kHelp, .pReadOnlyIds = kReadOnly, .pszClipName = WSTR("Copy Protect"),
    .pfnInit = Init, .pfnCommand = Command, .pfnOk = Ok,
};

} // namespace

INT_PTR CALLBACK CopyProtectEditDlgProc_T3(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kDlg, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenCopyProtectDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    // Without the UI model there is no resource handle to load a template from, and without the
    // feature set no dialog type to choose by.
    if (!pUi || !pfs)
        return -1;
    if (pfs->caps.nCopyProtect_DlgType == 3)
        return MyPageDialogBox(pUi->hDlgRes, hPage, IDD_COPYPROTECTEDIT_STRINGS, CopyProtectEditDlgProc_T3, pCtx);
    return MyPageDialogBox(pUi->hDlgRes, hPage, IDD_COPYPROTECTEDIT, CopyProtectEditDlgProc, pCtx);
}
