// The Attestation Setting dialog: public or registered user, the user's name and
// password.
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
#include "pdmodule.h"

#include <initializer_list>
#include <string.h>

using namespace authui;

namespace {

// ---- Attestation Setting (158) ------------------------------------------------------

const LONG kAttestReadOnly[] = {IDC_PUBLICUSER, IDC_RECIPIENTUSER, IDC_USER_NAME,
                                IDC_RECIPIENTPASSWORD, IDC_DEFAULT, 0};
// Pairs of control id and help topic, closed by 0, 0; alternative ids for the name and for the
// password share one topic.
const DWORD kAttestHelp[] = {IDC_PUBLICUSER, 13100, IDC_RECIPIENTUSER, 13110, IDC_RECIPIENTUSERNAME, 13120,
                             IDC_USER_NAME, 13120, IDC_SECPASSWORD, 13130, IDC_RECIPIENTPASSWORD, 13130,
                             IDC_DEFAULT, 9510, 0, 0};
// Declared ahead because AttestCommand passes it to RefreshPage, while its definition in turn
// needs the address of AttestCommand.
extern const PAGEDEF kAttestDialog;

// A public user or a registered one, and the registered user's name and
// password (stored at OK).
const PAGECTRL kAttestCtrls[] = {
    {.nCtrlId = IDC_PUBLICUSER, .nKind = PAGECTL_RADIO, .wOffset = (WORD)offsetof(OEMDEV, nUserType), .cbField = 1,
     .nCapability = -1, .nValue = 0},
    {.nCtrlId = IDC_RECIPIENTUSER, .nKind = PAGECTL_RADIO, .wOffset = (WORD)offsetof(OEMDEV, nUserType), .cbField = 1,
     .nCapability = -1, .nValue = 1},
    {.nCtrlId = IDC_USER_NAME, .nKind = PAGECTL_EDIT, .nCapability = -1, .nMaxChars = 80},
    {.nCtrlId = IDC_RECIPIENTPASSWORD, .nKind = PAGECTL_EDIT, .nCapability = -1, .nMaxChars = 64},
    {},
};

void AttestRefresh(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    // Without a record, on is false, so the name and password fields are treated as for a public
    // user.
    BOOL on = pOem && pOem->nUserType != 0;
    EnableVisible(hDlg, IDC_USER_NAME, on);
    EnableVisible(hDlg, IDC_RECIPIENTPASSWORD, on);
}

void AttestShow(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    // Any other stored type leaves both buttons as they are instead of picking one for the user.
    if (pOem->nUserType == 0 || pOem->nUserType == 1) {
        CheckDlgButton(hDlg, IDC_PUBLICUSER, pOem->nUserType == 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(hDlg, IDC_RECIPIENTUSER, pOem->nUserType == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    WCHAR name[81];
    // Copies 81 characters whatever the length of the stored name, so szUserName must be at least
    // that long; the next line ends the text even if the stored name has no terminator.
    memcpy(name, pOem->szUserName, sizeof name);
    name[80] = 0;
    SetDlgItemTextW(hDlg, IDC_USER_NAME, name);
    SetSecretText(hDlg, IDC_RECIPIENTPASSWORD, PrinterOf(pCtx), pOem->byUserPass, sizeof pOem->byUserPass,
                  pOem->nUserPassLen);
}

void AttestInit(HWND hDlg, PAGECTX *pCtx)
{
    // This test protects AttestShow, which uses the record without checking it.
    if (GetPageOEMDev(pCtx))
        AttestShow(hDlg, pCtx);
}

BOOL AttestCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    if (wParam == IDC_DEFAULT) {
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        SetFocus(GetDlgItem(hDlg, IDC_DEFAULT));
        // Without defaults the button still counts as handled, but nothing is changed.
        if (!pDef)
            return TRUE;
        // The defaults go into the record at once, whereas typed text reaches it only in AttestOk.
        // The password bytes and their length must be copied together, because AttestShow passes
        // both on.
        pOem->nUserType = pDef->nUserType;
        memcpy(pOem->szUserName, pDef->szUserName, sizeof pOem->szUserName);
        memcpy(pOem->byUserPass, pDef->byUserPass, sizeof pOem->byUserPass);
        pOem->nUserPassLen = pDef->nUserPassLen;
        AttestShow(hDlg, pCtx);
        // Comes after the record is updated, so that AttestRefresh sees the new user type when it
        // sets the state of the two fields.
        RefreshPage(hDlg, &kAttestDialog, pCtx);
        return TRUE;
    }
    return FALSE;
}

BOOL AttestOk(HWND hDlg, PAGECTX *pCtx)
{
    // Both fields are checked before anything is stored, so a refused entry returns FALSE with the
    // record untouched. The limits come from kAttestCtrls, so they are changed there and not here.
    if (!CheckEditOnKillFocus(hDlg, pCtx, IDC_USER_NAME, 0, 0, 0, PageTextLimit(kAttestCtrls, IDC_USER_NAME)) ||
        !CheckEditOnKillFocus(hDlg, pCtx, IDC_RECIPIENTPASSWORD, 0, 0, 0,
                              PageTextLimit(kAttestCtrls, IDC_RECIPIENTPASSWORD)))
        return FALSE;
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    WCHAR name[81] = {};
    GetDlgItemTextW(hDlg, IDC_USER_NAME, name, 81);
    // Clearing the whole field first leaves no remains of a longer old name behind the new one.
    memset(pOem->szUserName, 0, sizeof pOem->szUserName);
    // At most 80 characters and a terminator, the same 81 that AttestShow reads back.
    PdCopyText(pOem->szUserName, 81, name, 80);
    // Gets the address of nUserPassLen so that the length is stored together with the bytes.
    StoreSecretText(hDlg, IDC_RECIPIENTPASSWORD, 81, PrinterOf(pCtx), pOem->byUserPass, sizeof pOem->byUserPass,
                    &pOem->nUserPassLen);
    return TRUE;
}

const PAGEDEF kAttestDialog = {
    .nTemplateId = IDD_ATTESTATIONSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_USERAUTHSETTING,
    .dwHelpContext = 13090, .pHelpIds = kAttestHelp, .pReadOnlyIds = kAttestReadOnly, .pCtrls = kAttestCtrls,
    .pszClipName = WSTR("Attestation Setting"), .pfnInit = AttestInit, .pfnRefresh = AttestRefresh,
    .pfnCommand = AttestCommand, .pfnOk = AttestOk,
};

}  // namespace

INT_PTR CALLBACK AttestationSettingDlgProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // The dialog has no message code of its own; RunPageProc is given kAttestDialog, whose
    // callbacks do the work.
    return RunPageProc(&kAttestDialog, h, m, w, l);
}

INT_PTR OpenAttestationSettingDlg(HWND hPage, const PAGEDEF *pPage, PAGECTX *pCtx)
{
    return OpenPageDialog(hPage, pPage, pCtx, IDD_ATTESTATIONSETTING, AttestationSettingDlgProc);
}
