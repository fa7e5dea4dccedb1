// The Acquisition Setting dialog (template 154), opened from the Configure
// page: whether the page reads the options from the device whenever it is
// shown, and which device it asks (the one at the printer's port or one
// given by address or name).  The three settings live in the sheet's
// DEVOPTION; Cancel puts back what the dialog opened with.
#include "pdbase.h"
#include "pages/configure.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pageframe/hints.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "constraints/constrcheck.h"
#include <prsht.h>
#include <string.h>

namespace {

const int kDestChars = 63;
// Pairs of control id and help topic, ended by two zeros, in the form the WM_HELP and
// WM_CONTEXTMENU calls hand over.
const DWORD kAcqHelp[] = {IDC_AUTOACQUISITION, 14010, IDC_DESTPRINTERPORT, 14020, IDC_CUSTOMACQUISITION, 14030,
                          IDC_DEVICE_SPECIFIED_BY_IP, 14060, IDC_IPADDRESS, 14070, IDC_DEFAULT, 9510, 0, 0};

// What the dialog opened with, for Cancel; on its window.
struct Saved {
    SHORT nAuto = 0;
    BYTE byDest = 0;
    WCHAR szDest[DEVOPTION_DEST_CHARS] = {};
};

void ShowSettings(HWND hDlg, const DEVOPTION *pdo)
{
    CheckDlgButton(hDlg, IDC_AUTOACQUISITION, pdo->bAutoAcquisition ? BST_CHECKED : BST_UNCHECKED);
    // The two buttons are set explicitly as a pair. A value that is neither constant leaves both
    // as they are.
    if (pdo->byDestCustomize == DEVOPTION_DEST_PORT) {
        CheckDlgButton(hDlg, IDC_CUSTOMACQUISITION, BST_CHECKED);
        CheckDlgButton(hDlg, IDC_DEVICE_SPECIFIED_BY_IP, BST_UNCHECKED);
    } else if (pdo->byDestCustomize == DEVOPTION_DEST_TYPED) {
        CheckDlgButton(hDlg, IDC_CUSTOMACQUISITION, BST_UNCHECKED);
        CheckDlgButton(hDlg, IDC_DEVICE_SPECIFIED_BY_IP, BST_CHECKED);
    }
    WCHAR dest[DEVOPTION_DEST_CHARS] = {};
    PdCopyText(dest, DEVOPTION_DEST_CHARS, pdo->szAcquisitionDest, kDestChars);
    SetDlgItemTextW(hDlg, IDC_IPADDRESS, dest);
}

// Follows the record, not the buttons, so it has to be called after byDestCustomize has its final
// value.
void EnableDest(HWND hDlg, const DEVOPTION *pdo)
{
    EnableWindow(GetDlgItem(hDlg, IDC_IPADDRESS), pdo->byDestCustomize == DEVOPTION_DEST_TYPED);
}

void ReadDest(HWND hDlg, DEVOPTION *pdo)
{
    WCHAR dest[DEVOPTION_DEST_CHARS] = {};
    GetDlgItemTextW(hDlg, IDC_IPADDRESS, dest, DEVOPTION_DEST_CHARS);
    // The whole array is cleared first, so that nothing of a longer earlier address stays behind a
    // shorter one.
    memset(pdo->szAcquisitionDest, 0, sizeof pdo->szAcquisitionDest);
    PdCopyText(pdo->szAcquisitionDest, DEVOPTION_DEST_CHARS, dest, kDestChars);
}

HWND PageToolTip(HWND hDlg)
{
    return GetPageToolTip(GetParent(hDlg));
}

void OnInit(HWND hDlg, PAGECTX *pCtx)
{
    // The context is stored before the controls are filled, because setting the edit's text
    // already sends EN_UPDATE, whose handling needs it.
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pCtx);
    SetWindowLongPtrW(hDlg, GWLP_ID, IDD_ACQUISITIONSETTING);
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    Saved *s = NewDlgState<Saved>(hDlg);
    // The copy is taken before anything can change the record, since the handlers write to the
    // live settings and Cancel depends on these values.
    if (pdo && s) {
        s->nAuto = pdo->bAutoAcquisition;
        s->byDest = pdo->byDestCustomize;
        memcpy(s->szDest, pdo->szAcquisitionDest, sizeof s->szDest);
    }
    PDUIMODEL *ui = PdModule()->pUi;
    if (ui) {
        ReplaceDlgDispStringCmnItem(hDlg, ui->pCtrlText[CTRLTEXT_COMMON]);
        ReplaceDlgDispString(hDlg, ui->pCtrlText[CTRLTEXT_ACQUISITION]);
    }
    if (pdo) {
        ShowSettings(hDlg, pdo);
        LimitEditText(hDlg, pCtx, IDC_IPADDRESS, kDestChars);
        EnableDest(hDlg, pdo);
    }
}

// The built-in defaults, or the printer's stored defaults when they are one
// whole record.
void LoadDefaultDevOption(PAGECTX *pCtx, DEVOPTION *pOut)
{
    *pOut = PdModule()->Model.DefaultDevOption;
    // Read into a separate record, so that a failed or short read leaves the built-in defaults in
    // pOut. A larger stored value fails the call, and a smaller one fails the size test.
    DEVOPTION stored;
    DWORD type = 0, need = 0;
    if (GetPrinterDataW(GetPagePrinter(pCtx), (LPWSTR)WSTR("DefaultDevOption"), &type, (BYTE *)&stored,
                        sizeof stored, &need) == ERROR_SUCCESS &&
        need == sizeof stored)
        *pOut = stored;
}

BOOL OnCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    if (!pdo)
        return FALSE;
    // The whole wParam is compared. A button's click has notification code 0, so its bare id
    // matches; the edit's notification has to be spelled out with MAKEWPARAM.
    switch (wParam) {
    case IDC_AUTOACQUISITION: {
        SHORT old = pdo->bAutoAcquisition;
        pdo->bAutoAcquisition = IsDlgButtonChecked(hDlg, IDC_AUTOACQUISITION) == BST_CHECKED ? 1 : 0;
        // The new value is written before the rules run, and if they undo the change both the
        // record and the check box go back. The sheet is told only when the value really differs
        // in the end.
        LONG r = DoConstraints(0, hDlg, NULL, IDC_AUTOACQUISITION, -1);
        if (IsConstraintUndone(r)) {
            pdo->bAutoAcquisition = old;
            CheckDlgButton(hDlg, IDC_AUTOACQUISITION, old ? BST_CHECKED : BST_UNCHECKED);
        }
        DispHintControl(hDlg, pCtx, IDD_ACQUISITIONSETTING);
        if (pdo->bAutoAcquisition != old)
            SendMessageW(GetParent(hDlg), PSM_CHANGED, (WPARAM)hDlg, 0);
        EnableDest(hDlg, pdo);
        return TRUE;
    }
    case IDC_CUSTOMACQUISITION:
    case IDC_DEVICE_SPECIFIED_BY_IP: {
        BYTE old = pdo->byDestCustomize;
        // Both buttons arrive here and one of them decides: if the port button is not checked, the
        // typed address is meant.
        pdo->byDestCustomize = IsDlgButtonChecked(hDlg, IDC_CUSTOMACQUISITION) == BST_CHECKED
                                   ? DEVOPTION_DEST_PORT
                                   : DEVOPTION_DEST_TYPED;
        LONG r = DoConstraints(0, hDlg, PageToolTip(hDlg), (LONG)wParam, -1);
        if (IsConstraintUndone(r)) {
            pdo->byDestCustomize = old;
            ShowSettings(hDlg, pdo);
        }
        if (pdo->byDestCustomize != old)
            SendMessageW(GetParent(hDlg), PSM_CHANGED, (WPARAM)hDlg, 0);
        EnableDest(hDlg, pdo);
        return TRUE;
    }
    case MAKEWPARAM(IDC_IPADDRESS, EN_UPDATE):
        // Typing is checked here but not stored; the address reaches the record at OK.
        CheckEditOnChange(hDlg, pCtx, IDC_IPADDRESS, 0, 0, 0, kDestChars);
        return TRUE;
    case IDOK: {
        // Returning without EndDialog keeps the dialog open, here for text the check rejects and
        // below for an empty address when the device is to be given by one.
        if (!CheckEditOnKillFocus(hDlg, pCtx, IDC_IPADDRESS, 0, 0, 0, kDestChars))
            return TRUE;
        if (pdo->byDestCustomize == DEVOPTION_DEST_TYPED) {
            // This writes to the record before the dialog is certain to close, which a later
            // Cancel still takes back.
            ReadDest(hDlg, pdo);
            if (!pdo->szAcquisitionDest[0]) {
                MyMessageBox(hDlg, 1, 3, 150, MB_ICONWARNING, 0, 0);
                FocusDlgItem(hDlg, IDC_IPADDRESS);
                return TRUE;
            }
        }
        pdo->bAutoAcquisition = IsDlgButtonChecked(hDlg, IDC_AUTOACQUISITION) == BST_CHECKED ? 1 : 0;
        pdo->byDestCustomize =
            IsDlgButtonChecked(hDlg, IDC_CUSTOMACQUISITION) == BST_CHECKED ? DEVOPTION_DEST_PORT : DEVOPTION_DEST_TYPED;
        ReadDest(hDlg, pdo);
        EndDialog(hDlg, 1);
        return TRUE;
    }
    case IDCANCEL: {
        // The copy is taken by value, and all three settings are put back together, undoing button
        // clicks, Default and an OK that was refused.
        const Saved *kept = GetDlgState<Saved>(hDlg);
        const Saved s = kept ? *kept : Saved();
        pdo->bAutoAcquisition = s.nAuto;
        pdo->byDestCustomize = s.byDest;
        memcpy(pdo->szAcquisitionDest, s.szDest, sizeof s.szDest);
        EndDialog(hDlg, 2);
        return TRUE;
    }
    // Default changes the live settings without closing, so Cancel still returns to the values
    // from the opening. Three fields are copied, leaving the rest of the DEVOPTION alone.
    case IDC_DEFAULT: {
        FocusDlgItem(hDlg, IDC_DEFAULT);
        DEVOPTION def;
        LoadDefaultDevOption(pCtx, &def);
        pdo->bAutoAcquisition = def.bAutoAcquisition;
        pdo->byDestCustomize = def.byDestCustomize;
        memcpy(pdo->szAcquisitionDest, def.szAcquisitionDest, sizeof pdo->szAcquisitionDest);
        ShowSettings(hDlg, pdo);
        // The rules run once with control 0, as no single control was changed, and the result is
        // not used. The address field is enabled last, from whatever the record then holds.
        DoConstraints(0, hDlg, PageToolTip(hDlg), 0, -1);
        DispHintControl(hDlg, pCtx, IDD_ACQUISITIONSETTING);
        EnableDest(hDlg, pdo);
        return TRUE;
    }
    case IDC_HELPBUTTON:
        ShowDrvHelp(hDlg, HELP_CONTEXT, 14000);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

// A procedure of its own: it edits the printer sheet's acquisition settings and the device address, stored only at OK, not the private record.
INT_PTR CALLBACK AcquisitionSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Done before the hook is asked, so that a hook that takes the message cannot keep the states
    // from being freed.
    if (uMsg == WM_NCDESTROY)
        FreeDlgStates(hDlg);
    INT_PTR hooked = 0;
    if (OfferToDeviceHook(IDD_ACQUISITIONSETTING, hDlg, uMsg, wParam, lParam, &hooked))
        return hooked;
    HandleComboBoxMsg(hDlg, uMsg, wParam, lParam);
    switch (uMsg) {
    case WM_INITDIALOG:
        OnInit(hDlg, (PAGECTX *)lParam);
        // FALSE tells the dialog manager not to set the keyboard focus itself.
        return FALSE;
    case WM_COMMAND: {
        // Commands that arrive before WM_INITDIALOG has stored the context are left unhandled.
        PAGECTX *pCtx = GetStoredPageCtx(hDlg);
        return pCtx ? OnCommand(hDlg, pCtx, wParam) : FALSE;
    }
    case WM_HELP: {
        const HELPINFO *hi = (const HELPINFO *)lParam;
        if (hi)
            ShowDrvHelp((HWND)hi->hItemHandle, HELP_WM_HELP, (ULONG_PTR)kAcqHelp);
        return TRUE;
    }
    case WM_CONTEXTMENU:
        ShowDrvHelp((HWND)wParam, HELP_CONTEXTMENU, (ULONG_PTR)kAcqHelp);
        return TRUE;
    default:
        return FALSE;
    }
}
