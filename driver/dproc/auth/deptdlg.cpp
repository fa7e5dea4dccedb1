// The Department Setting dialog: the department's name and password.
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

// ---- Department Setting (160) ---------------------------------------------------------

const LONG kDeptReadOnly[] = {IDC_DEPARTMENTNAME_LABEL, IDC_DEPARTMENTNAME, IDC_SECPASSWORD,
                              IDC_PASSWORD, IDC_DEFAULT, 0};
// Control ID and help topic in turn, closed by a pair of zeros; a label shares the topic of the
// field it names.
const DWORD kDeptHelp[] = {IDC_DEPARTMENTNAME_LABEL, 13150, IDC_DEPARTMENTNAME, 13150, IDC_SECPASSWORD, 13160,
                           IDC_PASSWORD, 13160, IDC_DEFAULT, 9510, 0, 0};

// Declared ahead because DeptCommand passes the definition on, while the definition needs the
// address of DeptCommand.
extern const PAGEDEF kDeptDialog;

void DeptShow(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    // Eight bytes of name and a terminator.
    CHAR name[9] = {};
    PdCopyText(name, sizeof name, pOem->szDepartmentName, 8);
    SetTextA(hDlg, IDC_DEPARTMENTNAME, name);
    SetSecretText(hDlg, IDC_PASSWORD, PrinterOf(pCtx), pOem->byDepartmentPass,
                  sizeof pOem->byDepartmentPass, pOem->nDepartmentPassLen);
}

void DeptInit(HWND hDlg, PAGECTX *pCtx)
{
    // The limit of 8 is repeated in the edit checks of DeptCommand and DeptOk, so the three have
    // to change together.
    LimitEditText(hDlg, pCtx, IDC_DEPARTMENTNAME, 8);
    LimitEditText(hDlg, pCtx, IDC_PASSWORD, 8);
    if (GetPageOEMDev(pCtx))
        DeptShow(hDlg, pCtx);
}

BOOL DeptCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    if (HIWORD(wParam) == EN_UPDATE) {
        if (LOWORD(wParam) == IDC_DEPARTMENTNAME || LOWORD(wParam) == IDC_PASSWORD)
            CheckEditOnChange(hDlg, pCtx, LOWORD(wParam), 0, 0, 0, 8);
        return FALSE;
    }
    // The whole wParam is compared, so this matches only with a zero notification code, which is a
    // button click.
    if (wParam == IDC_DEFAULT) {
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        SetFocus(GetDlgItem(hDlg, IDC_DEFAULT));
        if (!pDef)
            return TRUE;
        // The defaults go straight into the record, ahead of DeptOk. The password is copied in its
        // enciphered form, and its length must go with it because Decipher works from that length.
        memcpy(pOem->szDepartmentName, pDef->szDepartmentName, sizeof pOem->szDepartmentName);
        memcpy(pOem->byDepartmentPass, pDef->byDepartmentPass, sizeof pOem->byDepartmentPass);
        pOem->nDepartmentPassLen = pDef->nDepartmentPassLen;
        // The controls do not follow the record by themselves, so they are filled again from it.
        DeptShow(hDlg, pCtx);
        RunReadOnlyLoop(hDlg, &kDeptDialog, pCtx);
        return TRUE;
    }
    return FALSE;
}

BOOL DeptOk(HWND hDlg, PAGECTX *pCtx)
{
    // Both edits are checked before anything is stored, so a refused text leaves the record as it
    // was. The second check is skipped when the first one fails.
    if (!CheckEditOnKillFocus(hDlg, pCtx, IDC_DEPARTMENTNAME, 0, 0, 0, 8) ||
        !CheckEditOnKillFocus(hDlg, pCtx, IDC_PASSWORD, 0, 0, 0, 8))
        return FALSE;
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    CHAR name[9] = {};
    GetTextA(hDlg, IDC_DEPARTMENTNAME, name, sizeof name);
    // Cleared first so that a shorter name leaves no tail of the old one: "SALES" over "ACCOUNTS"
    // must not keep the last letters.
    memset(pOem->szDepartmentName, 0, sizeof pOem->szDepartmentName);
    PdCopyText(pOem->szDepartmentName, sizeof pOem->szDepartmentName, name, 8);
    // The 73 allows 72 bytes and a terminator, and lies under the 128 at which StoreSecretText
    // caps its buffer. The edit limit of 8 set in DeptInit is the tighter one.
    StoreSecretText(hDlg, IDC_PASSWORD, 73, PrinterOf(pCtx), pOem->byDepartmentPass,
                    sizeof pOem->byDepartmentPass, &pOem->nDepartmentPassLen);
    return TRUE;
}

const PAGEDEF kDeptDialog = {
    .nTemplateId = IDD_DEPARTMENTSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_ACCOUNTTRACKSETTING,
    .dwHelpContext = 13140, .pHelpIds = kDeptHelp, .pReadOnlyIds = kDeptReadOnly, .pCtrls = kNoCtrls,
    .pszClipName = WSTR("Department Setting"), .pfnInit = DeptInit, .pfnCommand = DeptCommand, .pfnOk = DeptOk,
};

}  // namespace

INT_PTR CALLBACK AccountTrackSettingDlgProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // A dialog procedure has no parameter for the page definition, so this wrapper supplies it.
    return RunPageProc(&kDeptDialog, h, m, w, l);
}

INT_PTR OpenAccountTrackSettingDlg(HWND hPage, const PAGEDEF *pPage, PAGECTX *pCtx)
{
    return OpenPageDialog(hPage, pPage, pCtx, IDD_DEPARTMENTSETTING, AccountTrackSettingDlgProc);
}
