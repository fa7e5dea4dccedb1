// The Email Setting dialog: the notification address.
#include "pdbase.h"
#include "auth/initpage.h"
#include "auth/authui.h"
#include "auth/authrules.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include "cipher/uicipher.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "pdmodule.h"

#include <initializer_list>
#include <string.h>

using namespace authui;

namespace {

// ---- Email Setting (159) ----------------------------------------------------------------

const LONG kMailReadOnly[] = {IDC_EMAILADDRESS_LABEL, IDC_EMAIL_ADDRESS, IDC_DEFAULT, 0};
// Pairs of a control id and its help topic number, closed by a pair of zeros. A new control needs
// both numbers, since a single value would shift the pairs after it.
const DWORD kMailHelp[] = {IDC_EMAILADDRESS_ICON, 1330, IDC_EMAILADDRESS_LABEL, 1330, IDC_EMAIL_ADDRESS, 1330,
                           IDC_DEFAULT, 9510, 0, 0};
// The record's field is 128 bytes; the address keeps a terminator, and the
// job carries at most 127 bytes of it.
const size_t kMailMax = 127;

void MailShow(HWND hDlg, const OEMDEV *pOem)
{
    // The buffer is one byte longer than the copy can be and starts zeroed, so the text ends in a
    // zero even when the address fills all 127 bytes.
    CHAR text[kMailMax + 1] = {};
    memcpy(text, pOem->szEmailAddress, PdTextLen(pOem->szEmailAddress, kMailMax));
    SetTextA(hDlg, IDC_EMAIL_ADDRESS, text);
}

void MailInit(HWND hDlg, PAGECTX *pCtx)
{
    // The limit counts characters, not bytes, so a text with double-byte characters can still
    // exceed the field. StoreMail therefore applies the byte limit again.
    SendDlgItemMessageW(hDlg, IDC_EMAIL_ADDRESS, EM_LIMITTEXT, kMailMax, 0);
    if (OEMDEV *pOem = GetPageOEMDev(pCtx))
        MailShow(hDlg, pOem);
}

// The field keeps at most 127 bytes and its terminator.
void StoreMail(OEMDEV *pOem, const CHAR *text)
{
    // Clearing first keeps the tail of a longer earlier address out of the record and supplies the
    // terminator.
    memset(pOem->szEmailAddress, 0, sizeof pOem->szEmailAddress);
    memcpy(pOem->szEmailAddress, text, PdTextLen(text, kMailMax));
}

BOOL MailCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    if (LOWORD(wParam) == IDC_EMAIL_ADDRESS && HIWORD(wParam) == EN_UPDATE) {
        CHAR text[261] = {};
        GetTextA(hDlg, IDC_EMAIL_ADDRESS, text, sizeof text);
        size_t n = strlen(text), cut = CutMailAddressLength(text, n);
        // SetTextA raises EN_UPDATE again, so this handler is re-entered with the shortened text,
        // and the test ends the recursion once nothing is left to cut. The selection is read
        // before and restored after because setting the text moves the caret.
        if (cut < n) {
            DWORD start = 0, end = 0;
            SendDlgItemMessageW(hDlg, IDC_EMAIL_ADDRESS, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
            text[cut] = 0;
            SetTextA(hDlg, IDC_EMAIL_ADDRESS, text);
            SendDlgItemMessageW(hDlg, IDC_EMAIL_ADDRESS, EM_SETSEL, start, end);
        }
        return FALSE;
    }
    // The whole wParam is compared, so this matches only when the notification code in the high
    // word is 0, which is BN_CLICKED.
    if (wParam == IDC_DEFAULT) {
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (pDef) {
            // The default goes into the record at once and does not wait for OK.
            memcpy(pOem->szEmailAddress, pDef->szEmailAddress, sizeof pOem->szEmailAddress);
            MailShow(hDlg, pOem);
        }
        SetFocus(GetDlgItem(hDlg, IDC_DEFAULT));
        return TRUE;
    }
    return FALSE;
}

BOOL MailOk(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    CHAR text[261] = {};
    GetTextA(hDlg, IDC_EMAIL_ADDRESS, text, sizeof text);
    text[CutMailAddressLength(text, strlen(text))] = 0;
    StoreMail(pOem, text);
    // An empty address is refused here only while notification is on. With it off,
    // IsValidMailAddress decides on the empty text too. Both refusals put the focus back in the
    // field and return FALSE.
    if (pOem->bEmailNotify && !text[0])
        MyMessageBox(hDlg, 1, 3, 110, MB_ICONWARNING, 0, 0);
    else if (IsValidMailAddress(text))
        return TRUE;
    else
        MyMessageBox(hDlg, 1, 221, 0, MB_ICONWARNING, 0, 0);
    SetFocus(GetDlgItem(hDlg, IDC_EMAIL_ADDRESS));
    return FALSE;
}

const PAGEDEF kMailDialog = {
    .nTemplateId = IDD_EMAILSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_EMAILADDRESS,
    .dwHelpContext = 13170, .pHelpIds = kMailHelp, .pReadOnlyIds = kMailReadOnly, .pCtrls = kNoCtrls,
    .pszClipName = WSTR("Email Setting"), .pfnInit = MailInit, .pfnCommand = MailCommand, .pfnOk = MailOk,
};

}  // namespace

INT_PTR CALLBACK EmailAddressSettingDlgProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kMailDialog, h, m, w, l);
}

// The template id is given here and again in kMailDialog, and the two have to stay the same.
INT_PTR OpenEmailAddressSettingDlg(HWND hPage, const PAGEDEF *pPage, PAGECTX *pCtx)
{
    return OpenPageDialog(hPage, pPage, pCtx, IDD_EMAILSETTING, EmailAddressSettingDlgProc);
}
