/* The Share Number dialog (template 183): the first share number of the
 * copy-protect stamp, printed with eight fixed digits or with as many as it
 * needs, and a sample of the result.  It runs no constraint check. */
#include "copyprot/copyprot.h"
#include "colordlg/colorfield.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "ui/dlgstate.h"
#include "model/helpers.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "res/pdresid.h"
#include <commctrl.h>
#include <string.h>

namespace {

// Edits the start number and its digit format directly in the page's OEMDEV record, with a sample
// that follows each change. OnInit keeps the page context in DWLP_USER, where OnCommand finds it
// again through Ctx. ShowValues carries the record to the controls, ReadNumber decides which typed
// texts may go back, and WriteSample redraws the sample from the record rather than from the edit
// field.
const LONG kMin = 1;
// The largest number of eight digits, in line with the edit field's limit of 8 characters and the
// padded format.
const LONG kMax = 99999999;

const DWORD kHelp[] = {IDC_LABEL_OF_THE_NUMBER, 5950, IDC_START_NUMBER, 5950, IDC_START_NUMBER_SPIN, 5950,
                       IDC_RANGE_TEXT, 5950, IDC_FIXED_EIGHT_DIGITS, 5960, IDC_AS_MANY_DIGITS_AS_NEEDED, 5970,
                       IDC_LABEL_OF_THE_SAMPLE, 5980, IDC_SAMPLE, 5980, IDC_SEPARATOR, (DWORD)-1,
                       IDC_DEFAULT, 9510, 0, 0};
// Not ended by 0: its length is passed along with it in WriteSample.
const int kReadOnly[] = {IDC_LABEL_OF_THE_NUMBER, IDC_START_NUMBER, IDC_START_NUMBER_SPIN, IDC_RANGE_TEXT,
                         IDC_FIXED_EIGHT_DIGITS, IDC_AS_MANY_DIGITS_AS_NEEDED, IDC_LABEL_OF_THE_SAMPLE,
                         IDC_SAMPLE, IDC_DEFAULT};

PAGECTX *Ctx(HWND hDlg)
{
    return (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
}

/* The decimal number of a text of digits; FALSE for an empty text, other
 * characters, or a number beyond the range. */
BOOL ReadNumber(const WCHAR *psz, LONG *pValue)
{
    if (!psz[0])
        return FALSE;
    LONG v = 0;
    for (; *psz; psz++) {
        if (*psz < u'0' || *psz > u'9')
            return FALSE;
        v = v * 10 + (*psz - u'0');
        // Tested after each digit so that v cannot overflow: at most 99999999 goes into the next
        // step, giving 999999999, which still fits a 32-bit LONG.
        if (v > kMax)
            return FALSE;
    }
    *pValue = v;
    // Refuses zero, also written as "000". The value has been written by then, so callers may use
    // it only when the result is TRUE.
    return v >= kMin;
}

void WriteSample(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    // With bDigit zero, 42 is shown as "00000042", otherwise as "42".
    SetDlgItemNumber(hDlg, IDC_SAMPLE, pOem->bDigit ? "%ld" : "%08ld", (LONG)pOem->dwStartNumber);
    // Applied again with each sample, so the controls of a sheet that cannot be edited are
    // disabled from the first display on.
    if (!IsDocSheetEditable(pCtx))
        DisableDlgItems(hDlg, kReadOnly, sizeof kReadOnly / sizeof kReadOnly[0]);
}

void ShowValues(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    WriteSample(hDlg, pCtx);
    SendDlgItemMessageW(hDlg, IDC_START_NUMBER_SPIN, UDM_SETPOS32, 0, (LPARAM)pOem->dwStartNumber);
    CheckRadioButton(hDlg, IDC_FIXED_EIGHT_DIGITS, IDC_AS_MANY_DIGITS_AS_NEEDED,
                     pOem->bDigit ? IDC_AS_MANY_DIGITS_AS_NEEDED : IDC_FIXED_EIGHT_DIGITS);
    WriteSample(hDlg, pCtx);
}

BOOL OnInit(HWND hDlg, PAGECTX *pCtx)
{
    // Stored before the controls are set up, because a notification they send meanwhile reaches
    // OnCommand, which needs the context to find the record.
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pCtx);
    PDUIMODEL *pUi = PdModule()->pUi;
    if (pUi) {
        ReplaceDlgDispStringCmnItem(hDlg, pUi->pCtrlText[CTRLTEXT_COMMON]);
        ReplaceDlgDispString(hDlg, pUi->pCtrlText[CTRLTEXT_DISTRIBUTIONNUM]);
    }
    CreateToolWnd(hDlg);
    SendDlgItemMessageW(hDlg, IDC_START_NUMBER, EM_LIMITTEXT, 8, 0);
    HWND hSpin = GetDlgItem(hDlg, IDC_START_NUMBER_SPIN);
    if (hSpin) {
        // ReadNumber accepts decimal digits only, so the spin control must not count in
        // hexadecimal. The 32-bit range message is needed because 99999999 does not fit the 16-bit
        // one.
        if (SendMessageW(hSpin, UDM_GETBASE, 0, 0) != 10)
            SendMessageW(hSpin, UDM_SETBASE, 10, 0);
        SendMessageW(hSpin, UDM_SETRANGE32, (WPARAM)kMin, (LPARAM)kMax);
    }
    ShowValues(hDlg, pCtx);
    return FALSE;
}

BOOL OnCommand(HWND hDlg, WPARAM wParam)
{
    PAGECTX *pCtx = Ctx(hDlg);
    OEMDEV *pOem = pCtx ? GetPageOEMDev(pCtx) : NULL;
    if (!pOem)
        return FALSE;
    LONG id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    WCHAR text[64] = {};
    LONG v;
    switch (id) {
    case IDOK:
        if (code != BN_CLICKED)
            return FALSE;
        GetDlgItemTextW(hDlg, IDC_START_NUMBER, text, 64);
        if (!ReadNumber(text, &v)) {
            // A number that cannot be used keeps the dialog open and puts the focus back on the
            // field. TRUE says that the parameter is a window handle, not a direction.
            SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, IDC_START_NUMBER), TRUE);
            return TRUE;
        }
        pOem->dwStartNumber = v;
        // The flag is the reverse of the first button: 0 for eight fixed digits, 1 for as many as
        // needed.
        pOem->bDigit = IsDlgButtonChecked(hDlg, IDC_FIXED_EIGHT_DIGITS) == BST_CHECKED ? 0 : 1;
        EndDialog(hDlg, IDOK);
        return TRUE;
    case IDCANCEL:
        if (code != BN_CLICKED)
            return FALSE;
        EndDialog(hDlg, IDCANCEL);
        return TRUE;
    case IDC_HELPBUTTON:
        ShowDrvHelp(hDlg, HELP_CONTEXT, 5940);
        return TRUE;
    case IDC_DEFAULT: {
        if (code != BN_CLICKED)
            return FALSE;
        FocusDlgItem(hDlg, IDC_DEFAULT);
        const OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (pDef) {
            pOem->dwStartNumber = pDef->dwStartNumber;
            pOem->bDigit = pDef->bDigit;
        }
        // The controls are reloaded from the record, whether or not there were defaults to copy.
        ShowValues(hDlg, pCtx);
        return TRUE;
    }
    case IDC_FIXED_EIGHT_DIGITS:
    case IDC_AS_MANY_DIGITS_AS_NEEDED:
        if (code != BN_CLICKED)
            return FALSE;
        pOem->bDigit = IsDlgButtonChecked(hDlg, IDC_FIXED_EIGHT_DIGITS) == BST_CHECKED ? 0 : 1;
        WriteSample(hDlg, pCtx);
        return TRUE;
    case IDC_START_NUMBER:
        if (code != EN_CHANGE)
            return FALSE;
        GetDlgItemTextW(hDlg, IDC_START_NUMBER, text, 64);
        FilterEditNumber(hDlg, IDC_START_NUMBER, text, FALSE);
        // An emptied field or a zero leaves the last usable number in the record, and the sample
        // goes on showing that one.
        if (ReadNumber(text, &v))
            pOem->dwStartNumber = v;
        WriteSample(hDlg, pCtx);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

// A procedure of its own: a number of eight fixed digits or free width with a live sample, and no constraint check.
INT_PTR CALLBACK ShareNumberDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Comes before the device hook, which may answer the message and end the procedure, so the
    // states are freed in either case.
    if (uMsg == WM_NCDESTROY)
        FreeDlgStates(hDlg);
    INT_PTR hooked;
    if (OfferToDeviceHook(IDD_SHARENUMBER, hDlg, uMsg, wParam, lParam, &hooked))
        return hooked;
    switch (uMsg) {
    case WM_INITDIALOG:
        return OnInit(hDlg, (PAGECTX *)lParam);
    case WM_COMMAND:
        return OnCommand(hDlg, wParam);
    case WM_HELP:
    case WM_CONTEXTMENU:
        return AnswerDlgHelp(uMsg, wParam, lParam, kHelp);
    default:
        return FALSE;
    }
}

// The text page redraws its start number when this returns IDOK.
INT_PTR OpenShareNumberDlg(HWND hOwner, PAGECTX *pCtx)
{
    return OpenMarkDialog(hOwner, IDD_SHARENUMBER, ShareNumberDlgProc, pCtx);
}
