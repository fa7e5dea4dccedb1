// The Initialize page and its three dialogs: the registered user's name and
// password, the department's name and password, and the notification
// address; and the access number kept on the page itself.
#include "pdbase.h"
#include "auth/initpage.h"
#include "auth/authrules.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include "cipher/uicipher.h"
#include "feature/featureset.h"
#include "model/helpers.h"
#include "pdmodule.h"

#include <initializer_list>
#include <stddef.h>
#include <string.h>

namespace {

#define FIELD(f) (WORD) offsetof(OEMDEV, f), (WORD)sizeof(((OEMDEV *)0)->f)
#define CAP(c) (LONG)(offsetof(FEATURECAPS, c) / sizeof(LONG))

void Wipe(void *p, size_t cb)
{
    volatile BYTE *q = (volatile BYTE *)p;
    while (cb--)
        *q++ = 0;
}

// ANSI texts of a control, through the control's UTF-16 text.
void SetTextA(HWND hDlg, int id, const CHAR *text)
{
    WCHAR wide[261] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 260);
    SetDlgItemTextW(hDlg, id, wide);
    Wipe(wide, sizeof wide);
}

void GetTextA(HWND hDlg, int id, CHAR *out, int cbOut)
{
    WCHAR wide[261] = {};
    GetDlgItemTextW(hDlg, id, wide, 261);
    memset(out, 0, (size_t)cbOut);
    if (!WideCharToMultiByte(CP_ACP, 0, wide, -1, out, cbOut, NULL, NULL))
        out[0] = 0;
    out[cbOut - 1] = 0;
    Wipe(wide, sizeof wide);
}

const FEATURECAPS *Caps()
{
    PFEATURESET fs = PdModule()->Model.pFeatureSet;
    return fs ? &fs->caps : NULL;
}

HANDLE PrinterOf(PAGECTX *pCtx)
{
    SHEETSTATE *s = pCtx ? (SHEETSTATE *)pCtx->lParam : NULL;
    return s ? s->hPrinter : NULL;
}

void Show(HWND hDlg, int id, BOOL show) { ShowWindow(GetDlgItem(hDlg, id), show ? SW_SHOW : SW_HIDE); }

// Enables a control only when it is shown.
void EnableVisible(HWND hDlg, int id, BOOL enable)
{
    HWND h = GetDlgItem(hDlg, id);
    if (h)
        EnableWindow(h, enable && IsWindowVisible(h));
}

// The deciphered text of a stored secret (empty when it does not read).
void Decipher(HANDLE hPrinter, const BYTE *field, size_t cbField, SHORT len, CHAR *out, size_t cbOut)
{
    memset(out, 0, cbOut);
    if (len <= 0 || (size_t)len > cbField || cbField >= cbOut)
        return;
    memcpy(out, field, cbField);
    DecryptUIString(hPrinter, (BYTE *)out, (DWORD)len, (DWORD)cbField);
    if (GetLastError() == ERROR_INVALID_DATA)
        memset(out, 0, cbOut);
    out[cbField - 1] = 0;
}

// Enciphers a typed secret into its zero-filled field.
void Encipher(HANDLE hPrinter, const CHAR *clear, BYTE *field, size_t cbField, SHORT *pLen)
{
    BYTE work[128] = {};
    PdCopyText((CHAR *)work, cbField, clear, cbField - 1);
    DWORD n = work[0] ? EncryptUIString(hPrinter, work, (DWORD)cbField) : 0;
    memset(field, 0, cbField);
    if (n <= cbField)
        memcpy(field, work, n);
    *pLen = (SHORT)(n <= cbField ? n : 0);
    Wipe(work, sizeof work);
}

void SetSecretText(HWND hDlg, int id, HANDLE hPrinter, const BYTE *field, size_t cbField, SHORT len)
{
    CHAR clear[128];
    Decipher(hPrinter, field, cbField, len, clear, sizeof clear);
    SetTextA(hDlg, id, clear);
    Wipe(clear, sizeof clear);
}

// ---- the Initialize page ----------------------------------------------------------

const PAGECTRL kInitCtrls[] = {
    {IDC_USERAUTHENTICATION, PAGECTL_CHECK, FIELD(bUserAuthentication), nullptr, nullptr, -1, 0, 0, nullptr},
    {IDC_ACCOUNTTRACK, PAGECTL_CHECK, FIELD(bAccountTracking), nullptr, nullptr, -1, 0, 0, nullptr},
    {IDC_EMAILNOTIFY, PAGECTL_CHECK, FIELD(bEmailNotify), nullptr, nullptr, -1, 0, 0, nullptr},
    {0},
};
const LONG kInitReadOnly[] = {IDC_USERAUTHENTICATION, IDC_USERAUTHENTICATIONSETTING, IDC_ACCOUNTTRACK,
                              IDC_ACCOUNTTRACKSETTING, IDC_EDIT_1875, IDC_EMAILNOTIFY,
                              IDC_EMAILNOTIFICATIONSETTING, IDC_DEFAULT, 0};
const DWORD kInitHelp[] = {IDC_USERAUTHENTICATION, 13010, IDC_USERAUTHENTICATIONSETTING, 13020,
                           IDC_ACCOUNTTRACK, 13030, IDC_ACCOUNTTRACKSETTING, 13040,
                           IDC_EDIT_1875, 13050, IDC_EMAILNOTIFY, 13060,
                           IDC_EMAILNOTIFICATIONSETTING, 13070, IDC_DEFAULT, 9510, 0, 0};

extern const PAGEDEF kInitPage;

void ReadAccessNumber(HWND hDlg, OEMDEV *pOem)
{
    CHAR text[5] = {};
    GetTextA(hDlg, IDC_EDIT_1875, text, sizeof text);
    memset(pOem->szAccessNumber, 0, sizeof pOem->szAccessNumber);
    PdCopyText(pOem->szAccessNumber, sizeof pOem->szAccessNumber, text, 4);
}

void InitPageInit(HWND hDlg, PAGECTX *pCtx)
{
    SendDlgItemMessageW(hDlg, IDC_EDIT_1875, EM_LIMITTEXT, 4, 0);
    const FEATURECAPS *c = Caps();
    BOOL user = c && c->bUserAuthentication, track = c && c->bAccountTrackSetting,
         multi = c && c->bMultiDepartmentMng, mail = c && c->bEmailNotify;
    Show(hDlg, IDC_USERAUTHENTICATION, user);
    Show(hDlg, IDC_USERAUTHENTICATIONSETTING, user);
    Show(hDlg, IDC_ACCOUNTTRACK, track);
    Show(hDlg, IDC_ACCOUNTTRACKSETTING, track && multi);
    for (int id : {IDC_DEPARTMENTPASSWORD, IDC_EDIT_1875, IDC_DEPARTMENTPASSWORDRANGE})
        Show(hDlg, id, track && !multi);
    Show(hDlg, IDC_EMAILNOTIFY, mail);
    Show(hDlg, IDC_EMAILNOTIFICATIONSETTING, mail);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (pOem) {
        CHAR n[5] = {};
        PdCopyText(n, sizeof n, pOem->szAccessNumber, 4);
        SetTextA(hDlg, IDC_EDIT_1875, n);
    }
}

void InitPageRefresh(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    EnableVisible(hDlg, IDC_USERAUTHENTICATIONSETTING, pOem->bUserAuthentication != 0);
    EnableVisible(hDlg, IDC_ACCOUNTTRACKSETTING, pOem->bAccountTracking != 0);
    EnableVisible(hDlg, IDC_EDIT_1875, pOem->bAccountTracking != 0);
    EnableVisible(hDlg, IDC_EMAILNOTIFICATIONSETTING, pOem->bEmailNotify != 0);
}

// The access number warning: caption row 1; row 2 with every backslash a
// line feed and the character after it a blank, two line feeds, row 246.
void AccessNumberWarning(HWND hDlg)
{
    WCHAR caption[290] = {}, row2[290] = {}, row246[290] = {}, text[600] = {};
    LoadMsgString(1, caption, 290);
    LoadMsgString(2, row2, 290);
    LoadMsgString(246, row246, 290);
    size_t n = 0;
    for (size_t i = 0; row2[i] && n < 580; i++) {
        if (row2[i] == '\\') {
            text[n++] = '\n';
            if (row2[i + 1]) {
                text[n++] = ' ';
                i++;
            }
        } else {
            text[n++] = row2[i];
        }
    }
    text[n++] = '\n';
    text[n++] = '\n';
    for (size_t i = 0; row246[i] && n < 598; i++)
        text[n++] = row246[i];
    MessageBoxW(hDlg, text, caption, MB_ICONWARNING);
}

BOOL InitPageKillActive(HWND hDlg, PAGECTX *pCtx, LONG *pnFailId)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    ReadAccessNumber(hDlg, pOem);
    if (!IsValidAccessNumber(pOem->szAccessNumber)) {
        AccessNumberWarning(hDlg);
        *pnFailId = IDC_EDIT_1875;
        return FALSE;
    }
    pOem->bUserAuthentication = IsDlgButtonChecked(hDlg, IDC_USERAUTHENTICATION) == BST_CHECKED;
    pOem->bAccountTracking = IsDlgButtonChecked(hDlg, IDC_ACCOUNTTRACK) == BST_CHECKED;
    pOem->bEmailNotify = IsDlgButtonChecked(hDlg, IDC_EMAILNOTIFY) == BST_CHECKED;
    return TRUE;
}

INT_PTR CALLBACK AttestationSettingDlgProc(HWND h, UINT m, WPARAM w, LPARAM l);
INT_PTR CALLBACK AccountTrackSettingDlgProc(HWND h, UINT m, WPARAM w, LPARAM l);
INT_PTR CALLBACK EmailAddressSettingDlgProc(HWND h, UINT m, WPARAM w, LPARAM l);

BOOL InitPageCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    switch (wParam) {
    case IDC_USERAUTHENTICATIONSETTING:
        OpenPageDialog(hDlg, &kInitPage, pCtx, IDD_ATTESTATIONSETTING, AttestationSettingDlgProc);
        return TRUE;
    case IDC_ACCOUNTTRACKSETTING:
        OpenPageDialog(hDlg, &kInitPage, pCtx, IDD_DEPARTMENTSETTING, AccountTrackSettingDlgProc);
        return TRUE;
    case IDC_EMAILNOTIFICATIONSETTING:
        OpenPageDialog(hDlg, &kInitPage, pCtx, IDD_EMAILSETTING, EmailAddressSettingDlgProc);
        return TRUE;
    case IDC_DRIVERVERSION:
        return TRUE;
    case IDC_DEFAULT: {
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (!pOem || !pDef)
            return TRUE;
        SetFocus(GetDlgItem(hDlg, IDC_DEFAULT));
        memcpy(pOem->szAccessNumber, pDef->szAccessNumber, sizeof pOem->szAccessNumber);
        pOem->bUserAuthentication = pDef->bUserAuthentication;
        pOem->bAccountTracking = pDef->bAccountTracking;
        pOem->bEmailNotify = pDef->bEmailNotify;
        CHAR n[5] = {};
        PdCopyText(n, sizeof n, pDef->szAccessNumber, 4);
        // Setting the text runs its change handler: a different number marks
        // the sheet changed.
        SetTextA(hDlg, IDC_EDIT_1875, n);
        for (const PAGECTRL *c = kInitCtrls; c->nCtrlId; c++)
            SetPageControl(hDlg, c, pOem);
        RefreshPage(hDlg, &kInitPage, pCtx);
        InvalidateRect(hDlg, NULL, FALSE);
        return TRUE;
    }
    default:
        break;
    }
    if (LOWORD(wParam) == IDC_EDIT_1875 && HIWORD(wParam) == EN_CHANGE && pOem) {
        CHAR old[5] = {};
        PdCopyText(old, sizeof old, pOem->szAccessNumber, 4);
        ReadAccessNumber(hDlg, pOem);
        if (strcmp(old, pOem->szAccessNumber) != 0)
            NotifyPageChanged(hDlg, &kInitPage, pCtx);
        return TRUE;
    }
    return FALSE;
}

const PAGEDEF kInitPage = {
    IDD_INITIALIZEPAGE, PAGEKIND_DOCUMENT, CTRLTEXT_INITIALIZE, 0, 13000, kInitHelp, kInitReadOnly, kInitCtrls,
    WSTR("Initialize Tab"), InitPageInit, InitPageRefresh, InitPageCommand, InitPageKillActive, nullptr, nullptr,
    nullptr, nullptr,
};

const PAGECTRL kNoCtrls[] = {{0}};

// ---- Attestation Setting (158) ------------------------------------------------------

const LONG kAttestReadOnly[] = {IDC_PUBLICUSER, IDC_RECIPIENTUSER, IDC_RECIPIENTUSERNAME_1874,
                                IDC_RECIPIENTPASSWORD, IDC_DEFAULT, 0};
const DWORD kAttestHelp[] = {IDC_PUBLICUSER, 13100, IDC_RECIPIENTUSER, 13110, IDC_RECIPIENTUSERNAME, 13120,
                             IDC_RECIPIENTUSERNAME_1874, 13120, IDC_SECPASSWORD, 13130, IDC_RECIPIENTPASSWORD, 13130,
                             IDC_DEFAULT, 9510, 0, 0};
extern const PAGEDEF kAttestDialog;

void AttestRefresh(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    BOOL on = pOem && pOem->nUserType != 0;
    EnableVisible(hDlg, IDC_RECIPIENTUSERNAME_1874, on);
    EnableVisible(hDlg, IDC_RECIPIENTPASSWORD, on);
}

void AttestShow(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (pOem->nUserType == 0 || pOem->nUserType == 1) {
        CheckDlgButton(hDlg, IDC_PUBLICUSER, pOem->nUserType == 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(hDlg, IDC_RECIPIENTUSER, pOem->nUserType == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    WCHAR name[81];
    memcpy(name, pOem->szUserName, sizeof name);
    name[80] = 0;
    SetDlgItemTextW(hDlg, IDC_RECIPIENTUSERNAME_1874, name);
    SetSecretText(hDlg, IDC_RECIPIENTPASSWORD, PrinterOf(pCtx), pOem->byUserPass, sizeof pOem->byUserPass,
                  pOem->nUserPassLen);
}

void AttestInit(HWND hDlg, PAGECTX *pCtx)
{
    LimitEditText(hDlg, pCtx, IDC_RECIPIENTUSERNAME_1874, 80);
    LimitEditText(hDlg, pCtx, IDC_RECIPIENTPASSWORD, 64);
    if (GetPageOEMDev(pCtx))
        AttestShow(hDlg, pCtx);
}

BOOL AttestCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    if (wParam == IDC_PUBLICUSER || wParam == IDC_RECIPIENTUSER) {
        BYTE old = pOem->nUserType;
        pOem->nUserType = IsDlgButtonChecked(hDlg, IDC_PUBLICUSER) == BST_CHECKED ? 0 : 1;
        LONG r = CheckPageConstraints(hDlg, (LONG)wParam);
        if (r == 100 || r == 101) {
            pOem->nUserType = old;
            AttestShow(hDlg, pCtx);
        }
        RefreshPage(hDlg, &kAttestDialog, pCtx);
        return TRUE;
    }
    if (HIWORD(wParam) == EN_UPDATE) {
        if (LOWORD(wParam) == IDC_RECIPIENTUSERNAME_1874)
            CheckEditOnChange(hDlg, pCtx, IDC_RECIPIENTUSERNAME_1874, 0, 0, 0, 80);
        else if (LOWORD(wParam) == IDC_RECIPIENTPASSWORD)
            CheckEditOnChange(hDlg, pCtx, IDC_RECIPIENTPASSWORD, 0, 0, 0, 64);
        return FALSE;
    }
    if (wParam == IDC_DEFAULT) {
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        SetFocus(GetDlgItem(hDlg, IDC_DEFAULT));
        if (!pDef)
            return TRUE;
        pOem->nUserType = pDef->nUserType;
        memcpy(pOem->szUserName, pDef->szUserName, sizeof pOem->szUserName);
        memcpy(pOem->byUserPass, pDef->byUserPass, sizeof pOem->byUserPass);
        pOem->nUserPassLen = pDef->nUserPassLen;
        AttestShow(hDlg, pCtx);
        RefreshPage(hDlg, &kAttestDialog, pCtx);
        return TRUE;
    }
    return FALSE;
}

BOOL AttestOk(HWND hDlg, PAGECTX *pCtx)
{
    if (!CheckEditOnKillFocus(hDlg, pCtx, IDC_RECIPIENTUSERNAME_1874, 0, 0, 0, 80) ||
        !CheckEditOnKillFocus(hDlg, pCtx, IDC_RECIPIENTPASSWORD, 0, 0, 0, 64))
        return FALSE;
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    WCHAR name[81] = {};
    GetDlgItemTextW(hDlg, IDC_RECIPIENTUSERNAME_1874, name, 81);
    memset(pOem->szUserName, 0, sizeof pOem->szUserName);
    PdCopyText(pOem->szUserName, 81, name, 80);
    CHAR pass[128] = {};
    GetTextA(hDlg, IDC_RECIPIENTPASSWORD, pass, 81);
    Encipher(PrinterOf(pCtx), pass, pOem->byUserPass, sizeof pOem->byUserPass, &pOem->nUserPassLen);
    Wipe(pass, sizeof pass);
    return TRUE;
}

const PAGEDEF kAttestDialog = {
    IDD_ATTESTATIONSETTING, PAGEKIND_DIALOG, CTRLTEXT_USERAUTHSETTING, 0, 13090, kAttestHelp, kAttestReadOnly,
    kNoCtrls, WSTR("Attestation Setting"), AttestInit, AttestRefresh, AttestCommand, nullptr, nullptr, nullptr,
    AttestOk, nullptr,
};

// ---- Department Setting (160) ---------------------------------------------------------

const LONG kDeptReadOnly[] = {IDC_DEPARTMENTNAME_1876, IDC_DEPARTMENTNAME, IDC_SECPASSWORD,
                              IDC_DEPARTMENTPASSWORD_2029, IDC_DEFAULT, 0};
const DWORD kDeptHelp[] = {IDC_DEPARTMENTNAME_1876, 13150, IDC_DEPARTMENTNAME, 13150, IDC_SECPASSWORD, 13160,
                           IDC_DEPARTMENTPASSWORD_2029, 13160, IDC_DEFAULT, 9510, 0, 0};

extern const PAGEDEF kDeptDialog;

void DeptShow(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    CHAR name[9] = {};
    PdCopyText(name, sizeof name, pOem->szDepartmentName, 8);
    SetTextA(hDlg, IDC_DEPARTMENTNAME, name);
    SetSecretText(hDlg, IDC_DEPARTMENTPASSWORD_2029, PrinterOf(pCtx), pOem->byDepartmentPass,
                  sizeof pOem->byDepartmentPass, pOem->nDepartmentPassLen);
}

void DeptInit(HWND hDlg, PAGECTX *pCtx)
{
    LimitEditText(hDlg, pCtx, IDC_DEPARTMENTNAME, 8);
    LimitEditText(hDlg, pCtx, IDC_DEPARTMENTPASSWORD_2029, 8);
    if (GetPageOEMDev(pCtx))
        DeptShow(hDlg, pCtx);
}

BOOL DeptCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    if (HIWORD(wParam) == EN_UPDATE) {
        if (LOWORD(wParam) == IDC_DEPARTMENTNAME || LOWORD(wParam) == IDC_DEPARTMENTPASSWORD_2029)
            CheckEditOnChange(hDlg, pCtx, LOWORD(wParam), 0, 0, 0, 8);
        return FALSE;
    }
    if (wParam == IDC_DEFAULT) {
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        SetFocus(GetDlgItem(hDlg, IDC_DEFAULT));
        if (!pDef)
            return TRUE;
        memcpy(pOem->szDepartmentName, pDef->szDepartmentName, sizeof pOem->szDepartmentName);
        memcpy(pOem->byDepartmentPass, pDef->byDepartmentPass, sizeof pOem->byDepartmentPass);
        pOem->nDepartmentPassLen = pDef->nDepartmentPassLen;
        DeptShow(hDlg, pCtx);
        RunReadOnlyLoop(hDlg, &kDeptDialog, pCtx);
        return TRUE;
    }
    return FALSE;
}

BOOL DeptOk(HWND hDlg, PAGECTX *pCtx)
{
    if (!CheckEditOnKillFocus(hDlg, pCtx, IDC_DEPARTMENTNAME, 0, 0, 0, 8) ||
        !CheckEditOnKillFocus(hDlg, pCtx, IDC_DEPARTMENTPASSWORD_2029, 0, 0, 0, 8))
        return FALSE;
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    CHAR name[9] = {};
    GetTextA(hDlg, IDC_DEPARTMENTNAME, name, sizeof name);
    memset(pOem->szDepartmentName, 0, sizeof pOem->szDepartmentName);
    PdCopyText(pOem->szDepartmentName, sizeof pOem->szDepartmentName, name, 8);
    CHAR pass[128] = {};
    GetTextA(hDlg, IDC_DEPARTMENTPASSWORD_2029, pass, 73);
    Encipher(PrinterOf(pCtx), pass, pOem->byDepartmentPass, sizeof pOem->byDepartmentPass,
             &pOem->nDepartmentPassLen);
    Wipe(pass, sizeof pass);
    return TRUE;
}

const PAGEDEF kDeptDialog = {
    IDD_DEPARTMENTSETTING, PAGEKIND_DIALOG, CTRLTEXT_ACCOUNTTRACKSETTING, 0, 13140, kDeptHelp, kDeptReadOnly,
    kNoCtrls, WSTR("Department Setting"), DeptInit, nullptr, DeptCommand, nullptr, nullptr, nullptr, DeptOk, nullptr,
};

// ---- Email Setting (159) ----------------------------------------------------------------

const LONG kMailReadOnly[] = {IDC_EMAILADDRESS_LABEL, IDC_EDIT_1880, IDC_DEFAULT, 0};
const DWORD kMailHelp[] = {IDC_OBUTTON_1881, 1330, IDC_EMAILADDRESS_LABEL, 1330, IDC_EDIT_1880, 1330,
                           IDC_DEFAULT, 9510, 0, 0};
const size_t kMailMax = 128;

void MailShow(HWND hDlg, const OEMDEV *pOem)
{
    CHAR text[kMailMax + 1] = {};
    memcpy(text, pOem->szEmailAddress, PdTextLen(pOem->szEmailAddress, kMailMax));
    SetTextA(hDlg, IDC_EDIT_1880, text);
}

void MailInit(HWND hDlg, PAGECTX *pCtx)
{
    SendDlgItemMessageW(hDlg, IDC_EDIT_1880, EM_LIMITTEXT, kMailMax, 0);
    if (OEMDEV *pOem = GetPageOEMDev(pCtx))
        MailShow(hDlg, pOem);
}

// The field keeps at most 128 bytes (without a terminator when full).
void StoreMail(OEMDEV *pOem, const CHAR *text)
{
    memset(pOem->szEmailAddress, 0, sizeof pOem->szEmailAddress);
    memcpy(pOem->szEmailAddress, text, PdTextLen(text, kMailMax));
}

BOOL MailCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    if (LOWORD(wParam) == IDC_EDIT_1880 && HIWORD(wParam) == EN_UPDATE) {
        CHAR text[261] = {};
        GetTextA(hDlg, IDC_EDIT_1880, text, sizeof text);
        size_t n = strlen(text), cut = CutMailAddressLength(text, n);
        if (cut < n) {
            DWORD start = 0, end = 0;
            SendDlgItemMessageW(hDlg, IDC_EDIT_1880, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
            text[cut] = 0;
            SetTextA(hDlg, IDC_EDIT_1880, text);
            SendDlgItemMessageW(hDlg, IDC_EDIT_1880, EM_SETSEL, start, end);
        }
        return FALSE;
    }
    if (wParam == IDC_DEFAULT) {
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (pDef) {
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
    GetTextA(hDlg, IDC_EDIT_1880, text, sizeof text);
    text[CutMailAddressLength(text, strlen(text))] = 0;
    StoreMail(pOem, text);
    if (pOem->bEmailNotify && !text[0])
        MyMessageBox(hDlg, 1, 3, 110, MB_ICONWARNING, 0, 0);
    else if (IsValidMailAddress(text))
        return TRUE;
    else
        MyMessageBox(hDlg, 1, 221, 0, MB_ICONWARNING, 0, 0);
    SetFocus(GetDlgItem(hDlg, IDC_EDIT_1880));
    return FALSE;
}

const PAGEDEF kMailDialog = {
    IDD_EMAILSETTING, PAGEKIND_DIALOG, CTRLTEXT_EMAILADDRESS, 0, 13170, kMailHelp, kMailReadOnly, kNoCtrls,
    WSTR("Email Setting"), MailInit, nullptr, MailCommand, nullptr, nullptr, nullptr, MailOk, nullptr,
};

INT_PTR CALLBACK AttestationSettingDlgProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kAttestDialog, h, m, w, l);
}
INT_PTR CALLBACK AccountTrackSettingDlgProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kDeptDialog, h, m, w, l);
}
INT_PTR CALLBACK EmailAddressSettingDlgProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kMailDialog, h, m, w, l);
}

}  // namespace

INT_PTR CALLBACK Prc_DocInitializeProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kInitPage, hDlg, uMsg, wParam, lParam);
}
