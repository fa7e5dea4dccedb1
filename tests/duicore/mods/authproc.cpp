// A stand-in for PDUIPROC at print time: the maker's name, the driver
// version, the Authentication / Department Setting dialog (template 2171
// of PDDLGRES) that stores the typed credentials in the job's settings with
// the password enciphered, and a device link whose device takes one
// password.  Every call is logged for the test.
#include "pdbase.h"
#include "pdmodule.h"
#include "cipher/uicipher.h"
#include "devmode/oemdev.h"
#include "devmode/devoption.h"

#include <stddef.h>
#include <string.h>
#include <string>
#include "res/pdresid.h"

namespace {

// Plays the sign-in at print time from the typed credentials to the device's verdict.
// Popup_UserAuthenticDlg runs the dialog over a PopupParam, and AuthDlgProc writes the user name
// and the enciphered password into its OEMDEV. LAPI_Hidden_StartupAndConnect later deciphers the
// password from such a record and compares it with g_accepted. The sessions handed out are
// LocalAlloc blocks that go back through LAPI_Cleanup. The form dialog shows no window: it returns
// the answer set beforehand with AuthProcSetFormAnswer.
struct PopupParam {
    OEMDEV *pOem;
    DEVOPTION *pDevOption;
    HANDLE *phPrinter;
};

std::string g_log;
std::u16string g_formPath, g_formName;
std::string g_accepted = "right-pass";
char g_detail[] = "AuthIllegalPassword";
char g_none[] = "";

void Log(const std::string &s)
{
    if (!g_log.empty())
        g_log += ' ';
    g_log += s;
}

INT_PTR CALLBACK AuthDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        // Later messages do not carry the parameter, so it is kept with the window; the dialog is
        // modal, so the caller's block outlives it.
        SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
        // The recipient choice is preset, so OK without touching the radio buttons stores
        // nUserType 1.
        CheckRadioButton(hDlg, IDC_PUBLICUSER, IDC_RECIPIENTUSER, IDC_RECIPIENTUSER);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            PopupParam *p = (PopupParam *)GetWindowLongPtrW(hDlg, DWLP_USER);
            OEMDEV *o = p->pOem;
            WCHAR name[81] = {0}, pass[65] = {0};
            GetDlgItemTextW(hDlg, IDC_USER_NAME, name, 81);
            GetDlgItemTextW(hDlg, IDC_RECIPIENTPASSWORD, pass, 65);
            o->nUserType = IsDlgButtonChecked(hDlg, IDC_RECIPIENTUSER) == BST_CHECKED ? 1 : 0;
            memcpy(o->szUserName, name, sizeof name);
            // The password is kept only enciphered.
            BYTE buf[81] = {0};
            // One byte is kept per character, 64 at most, which leaves at least 17 of the 81 bytes
            // zero before enciphering.
            for (int i = 0; i < 64 && pass[i]; ++i)
                buf[i] = (BYTE)pass[i];
            // Enciphers in place; the returned length must be stored with the bytes, because the
            // login deciphers by it.
            DWORD n = EncryptUIString(*p->phPrinter, buf, sizeof buf);
            memcpy(o->byUserPass, buf, sizeof buf);
            o->nUserPassLen = (SHORT)n;
            // Unlike a plain memset before the end of a buffer's life, SecureZeroMemory is not
            // optimised away.
            SecureZeroMemory(pass, sizeof pass);
            SecureZeroMemory(buf, sizeof buf);
            EndDialog(hDlg, 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, 2);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

BYTE *NewSession(LONG result, char *detail)
{
    // LPTR zeroes the block, so fields not written below read as zero.
    BYTE *s = (BYTE *)LocalAlloc(LPTR, 816);
    if (!s)
        return NULL;
    memcpy(s + 800, &result, 4);
    // The pointer itself is stored, filling the last eight of the 816 bytes in a 64-bit build. It
    // refers to a static text, so freeing the block is all the cleanup needed.
    memcpy(s + 808, &detail, sizeof detail);
    memcpy(s + 44, "Device", 7);
    return s;
}

}  // namespace

PDEXPORT void WINAPI GetCompanyName(WCHAR *pszDst, UINT cch)
{
    lstrcpynW(pszDst, WSTR("VARDEN TOLMIRA"), (int)cch);
}

PDEXPORT WORD Prc_GetDriverVersion(void)
{
    return 0x0100;
}

PDEXPORT INT_PTR WINAPI Popup_UserAuthenticDlg(PopupParam *p)
{
    Log("dialog");
    HMODULE res = LoadSiblingLibrary(PdModuleHandle(), WSTR("PDDLGRES.DLL"));
    // Without the resource library the caller gets 2, the same result as Cancel, but no "cancel"
    // is logged.
    if (!res)
        return 2;
    INT_PTR r = DialogBoxParamW(res, MAKEINTRESOURCEW(2171), GetActiveWindow(), AuthDlgProc, (LPARAM)p);
    // The library holds the dialog template, so it is released only after the dialog has ended.
    FreeLibrary(res);
    Log(r == 1 ? "ok" : "cancel");
    return r;
}

PDEXPORT INT_PTR WINAPI Popup_MiddleServerAuthenticDlg(PopupParam *p)
{
    (void)p;
    Log("middle-server-dialog");
    return 2;
}

PDEXPORT BYTE *WINAPI LAPI_StartupAndGetAuth(HANDLE hPrinter, LPCSTR pszAddress)
{
    (void)hPrinter;
    Log(std::string("ask-auth:") + pszAddress);
    return NewSession(0, g_none);
}

PDEXPORT LONG WINAPI LAPI_GetAuthType(BYTE *s)
{
    (void)s;
    return 3;
}

PDEXPORT void WINAPI LAPI_Cleanup(BYTE *s)
{
    if (s)
        LocalFree(s);
}

PDEXPORT BYTE *WINAPI LAPI_Hidden_StartupAndConnect(HANDLE hPrinter, const OEMDEV *pOem, LPCSTR pszAddress, LONG n)
{
    (void)n;
    (void)pszAddress;
    BYTE buf[81];
    // Deciphering works on a copy, so the record stays enciphered and can serve another login.
    memcpy(buf, pOem->byUserPass, sizeof buf);
    SHORT len = pOem->nUserPassLen;
    // A length outside 1 to 81 skips the deciphering and leaves the typed password empty.
    DWORD n2 = len > 0 && len <= 81 ? DecryptUIString(hPrinter, buf, (DWORD)len, sizeof buf) : 0;
    std::string typed((const char *)buf, n2);
    SecureZeroMemory(buf, sizeof buf);
    bool ok = typed == g_accepted;
    Log(ok ? "login-ok" : "login-refused");
    // A refusal is a session too, with result 4 and a detail text, and needs LAPI_Cleanup just as
    // a success does.
    return ok ? NewSession(0, g_none) : NewSession(4, g_detail);
}

// The overlay form dialog: the file and form name the person chooses (an
// empty path: the dialog is cancelled).
struct FormParam {
    DWORD dwReserved;
    // Packing puts the first pointer at byte 4, where natural alignment in a 64-bit build would
    // put it at 8.
    LPCWSTR pszVendor, pszPrinter, pszDriver;
    HWND hwndOwner;
    WCHAR szPath[260];
    WCHAR szFormName[64];
} __attribute__((packed));

PDEXPORT BOOL WINAPI GetFormFileName(FormParam *p)
{
    Log("form-dialog");
    if (g_formPath.empty())
        return FALSE;
    // The block is byte-packed: its texts are copied in, never written
    // through a pointer to them.
    WCHAR path[260], name[64];
    // Longer texts are cut to 259 and 63 characters, each with its terminator.
    lstrcpynW(path, (LPCWSTR)g_formPath.c_str(), 260);
    lstrcpynW(name, (LPCWSTR)g_formName.c_str(), 64);
    memcpy((BYTE *)p + offsetof(FormParam, szPath), path, sizeof path);
    memcpy((BYTE *)p + offsetof(FormParam, szFormName), name, sizeof name);
    return TRUE;
}

PDEXPORT void AuthProcSetFormAnswer(LPCWSTR pszPath, LPCWSTR pszName)
{
    g_formPath = (const char16_t *)pszPath;
    g_formName = (const char16_t *)pszName;
}

PDEXPORT void AuthProcSetAccepted(const char *pszPass)
{
    // Null means an empty password. The log restarts here, so set the password before the calls to
    // be checked.
    g_accepted = pszPass ? pszPass : "";
    g_log.clear();
}

PDEXPORT const char *AuthProcGetLog(void)
{
    return g_log.c_str();
}
