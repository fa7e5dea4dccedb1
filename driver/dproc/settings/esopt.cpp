/* Easy Set Option Setting: the eight restore flags of one preset. */
#include "settings/esdlg.h"
#include "pageframe/dispstr.h"
#include "model/helpers.h"
#include "model/uimodel.h"
#include "sheetstore/essheet.h"
#include "pdmodule.h"
#include "system/prnquery.h"
#include "res/pdresid.h"

#include <string.h>

namespace {

// The result can be null: PutTexts then leaves the dialog's texts as they are, and
// OpenEasySetOptDlg passes a null resource handle.
PDUIMODEL *Ui()
{
    return PdModule()->pUi;
}

void PutTexts(HWND hDlg)
{
    PDUIMODEL *ui = Ui();
    if (!ui)
        return;
    ReplaceDlgDispStringCmnItem(hDlg, ui->pCtrlText[CTRLTEXT_COMMON]);
    ReplaceDlgDispString(hDlg, ui->pCtrlText[CTRLTEXT_EASYSETOPT]);
}

// ---- Easy Set Option Setting -------------------------------------------------------

const DWORD kOptHelp[] = {IDC_EASYOPT_CALLITEM, 9850, IDC_EASYOPT_PAPER, 9860, IDC_EASYOPT_COPIES, 9870, IDC_EASYOPT_PAPERTYPELIST, 9880, IDC_EASYOPT_OVERLAYLIST, 9890, IDC_EASYOPT_PERPAGELIST, 9900,
                          IDC_EASYOPT_WMLIST, 9910, IDC_EASYOPT_WMPUB, 9920, IDC_EASYOPT_COLORPROFILE, 9921, IDC_EASYOPT_SELECTALL, 9923, IDC_DEFAULT, 9510, 0,    0};

// The index here is the flag index in pbyRestore: the overlay list box is entry 3 and stands for
// pbyRestore[3]. IDC_EASYOPT_WMPUB has to stay last, because the OK handler writes entries 0 to 5
// unconditionally and entry 6 on a condition of its own.
const int kOptBoxes[7] = {IDC_EASYOPT_PAPER,       IDC_EASYOPT_COPIES, IDC_EASYOPT_PAPERTYPELIST,
                          IDC_EASYOPT_OVERLAYLIST, IDC_EASYOPT_PERPAGELIST, IDC_EASYOPT_WMLIST,
                          IDC_EASYOPT_WMPUB};

void ShowEasySetOptFlags(HWND hDlg, const PAGECTX *pCtx, const BYTE *pbyFlags)
{
    for (int i = 0; i < 7; i++)
        CheckDlgButton(hDlg, kOptBoxes[i], pbyFlags[i] ? BST_CHECKED : BST_UNCHECKED);
    // When IsEasySetAdmin says no, the box is shown clear and disabled whatever flag 6 holds. This
    // has to follow the loop, which may just have ticked it.
    if (!IsEasySetAdmin(pCtx)) {
        CheckDlgButton(hDlg, IDC_EASYOPT_WMPUB, BST_UNCHECKED);
        EnableWindow(GetDlgItem(hDlg, IDC_EASYOPT_WMPUB), FALSE);
    }
}

// Reads one LONG of the capabilities by its byte offset, so nOffset has to be that of a LONG
// field. Without a feature set the answer is 0, which hides the boxes that depend on it.
LONG Capability(size_t nOffset)
{
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    if (!fs)
        return 0;
    LONG v = 0;
    memcpy(&v, (const BYTE *)&fs->caps + nOffset, sizeof v);
    return v;
}

void InitEasySetOptDlg(HWND hDlg, EASYSETOPTPARAM *pParam)
{
    // EasySetOptCommand fetches this pointer again and refuses commands while it is null. It
    // points into the stack frame of OpenEasySetOptDlg, so it is good while the dialog runs and no
    // longer.
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pParam);
    PutTexts(hDlg);
    ShowDlgItem(hDlg, IDC_EASYOPT_COLORPROFILE, FALSE);
    ShowEasySetOptFlags(hDlg, pParam->pCtx, pParam->pbyRestore);
    if (!Capability(offsetof(FEATURECAPS, bPaperSourceTraySetting)))
        ShowDlgItem(hDlg, IDC_EASYOPT_PAPERTYPELIST, FALSE);
    if (!Capability(offsetof(FEATURECAPS, bOverlay_DlgType)))
        ShowDlgItem(hDlg, IDC_EASYOPT_OVERLAYLIST, FALSE);
    if (!Capability(offsetof(FEATURECAPS, bPerPageSetting)))
        ShowDlgItem(hDlg, IDC_EASYOPT_PERPAGELIST, FALSE);
}

BOOL EasySetOptCommand(HWND hDlg, WPARAM wParam)
{
    EASYSETOPTPARAM *p = (EASYSETOPTPARAM *)GetWindowLongPtrW(hDlg, DWLP_USER);
    if (!p)
        return FALSE;
    // The whole wParam is compared, so a case matches when the notification code in the high word
    // is 0, as it is for BN_CLICKED.
    switch (wParam) {
    case IDOK: {
        for (int i = 0; i < 6; i++)
            p->pbyRestore[i] = IsDlgButtonChecked(hDlg, kOptBoxes[i]) == BST_CHECKED ? 1 : 0;
        // For others the box was forced clear and says nothing about the stored flag, so
        // pbyRestore[6] keeps its value.
        if (IsEasySetAdmin(p->pCtx))
            p->pbyRestore[6] = IsDlgButtonChecked(hDlg, IDC_EASYOPT_WMPUB) == BST_CHECKED ? 1 : 0;
        EndDialog(hDlg, 1);
        return TRUE;
    }
    case IDCANCEL:
        EndDialog(hDlg, 2);
        return TRUE;
    case IDC_HELPBUTTON:
        ShowDrvHelp(hDlg, HELP_CONTEXT, 9845);
        return FALSE;
    // Clears the boxes on screen alone. The caller's flags are written on OK, so Cancel still
    // drops this change.
    case IDC_DEFAULT: {
        static const BYTE kNone[RESTORE_FLAGS] = {0};
        FocusDlgItem(hDlg, IDC_DEFAULT);
        ShowEasySetOptFlags(hDlg, p->pCtx, kNone);
        return TRUE;
    }
    case IDC_EASYOPT_SELECTALL: {
        static const BYTE kAll[RESTORE_FLAGS] = {1, 1, 1, 1, 1, 1, 1, 1};
        ShowEasySetOptFlags(hDlg, p->pCtx, kAll);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

// A procedure of its own: it edits the restore flags of one preset, nested in the preset editor, not the record.
INT_PTR CALLBACK EasySetOptDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    INT_PTR r = 0;
    // The device hook gets the message first, WM_INITDIALOG included. When it takes one, its
    // result is returned and nothing below runs.
    if (OfferToDeviceHook(IDD_EASYSETOPTIONSETTING, hDlg, uMsg, wParam, lParam, &r))
        return r;
    switch (uMsg) {
    case WM_HELP:
    case WM_CONTEXTMENU:
        return AnswerDlgHelp(uMsg, wParam, lParam, kOptHelp);
    case WM_INITDIALOG:
        InitEasySetOptDlg(hDlg, (EASYSETOPTPARAM *)lParam);
        return FALSE;
    case WM_COMMAND:
        return EasySetOptCommand(hDlg, wParam);
    default:
        return FALSE;
    }
}

INT_PTR OpenEasySetOptDlg(HWND hOwner, PAGECTX *pCtx, BYTE *pbyRestore)
{
    // 2 is also the value Cancel ends the dialog with, so a missing flag array reads as a
    // cancelled edit.
    if (!pbyRestore)
        return 2;
    EASYSETOPTPARAM param = {pCtx, pbyRestore};
    PDUIMODEL *ui = Ui();
    return MyDialogBox(ui ? ui->hDlgRes : NULL, hOwner, IDD_EASYSETOPTIONSETTING, EasySetOptDlgProc,
                       (LPARAM)&param);
}
