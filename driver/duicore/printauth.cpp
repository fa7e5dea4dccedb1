// Print-time authentication: credentials, the dialog loop, the device's
// passphrase and the job's saved record.
#include "printauth.h"
#include "printtime.h"
#include "jobid.h"
#include "uicore.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "system/prnquery.h"
#include "loginmsg.h"
#include "cipher/uicipher.h"
#include "devaddr/devaddr.h"
#include "userreg/credstore.h"
#include "userreg/userkey.h"

#include <string.h>

namespace {

// The login exports of PDUIPROC, looked up in its load each time they are
// needed.
PduiprocLoginApi LoginApi(HMODULE ui)
{
    // The exports are bound afresh for the module passed in and returned by value. An export can
    // be absent, so the callers test each pointer they take before calling through it.
    PduiprocLoginApi api;
    PdIfaceBindLoaded(&api, ui);
    return api;
}

// A text of the login-result table ("" when the description gave none).
const WCHAR *MessageText(LONG n)
{
    const WCHAR *t = GetLoginMessageText(n);
    return t ? t : WSTR("");
}

// The message, a line feed and the question or notice in one text.
void JoinMessage(LPWSTR out, size_t cch, const WCHAR *first, const WCHAR *second)
{
    // lstrcpynW counts the terminator in its limit. With cch 1200 and a first text of 2
    // characters, the line feed lands at index 2 and the second text gets 1197 places from index
    // 3. A first text that fills the buffer (n = 1199) leaves out the line feed, and the last copy
    // then writes only a terminator.
    out[0] = 0;
    lstrcpynW(out, first, (int)cch);
    size_t n = (size_t)lstrlenW(out);
    if (n + 1 < cch) {
        out[n++] = 0x000A;
        out[n] = 0;
    }
    lstrcpynW(out + n, second, (int)(cch - n));
}

BOOL UserLoginWanted(const FEATURESET *pfs, const DEVOPTION *pdo, const DEVOPTIONITEM *tab)
{
    if (!pfs->caps.bUserAuthentication2)
        return FALSE;
    if (IsDevOptionChoice(pdo, tab, "DevUserAuthentication", "DevUserAuthentic_Dis"))
        return FALSE;
    // A middle-server choice on a model without that ability counts as no user login; account
    // tracking can still bring up the dialog.
    if (IsDevOptionChoice(pdo, tab, "DevUserAuthentication", "DevUserAuthentic_InterSV") &&
        !pfs->caps.bInterimAuthenticSetting)
        return FALSE;
    return TRUE;
}

}  // namespace

// pszOut must hold 260 bytes: that size is given to both lookups, and the last byte is written at
// the end. An empty result is how callers learn that no address is known.
void GetLoginDevAddress(HANDLE hPrinter, const DEVOPTION *pdo, LPSTR pszOut)
{
    pszOut[0] = 0;
    if (!pdo)
        return;
    if (pdo->byDestCustomize == DEVOPTION_DEST_TYPED) {
        WCHAR typed[DEVOPTION_DEST_CHARS];
        // The field is copied and ended by hand because the conversion below, given length -1,
        // reads up to a terminator that the stored settings need not contain.
        memcpy(typed, pdo->szAcquisitionDest, sizeof typed);
        typed[DEVOPTION_DEST_CHARS - 1] = 0;
        // A failed conversion, such as a text too long for the buffer, may leave part of it
        // behind; it is emptied so that half an address is not used.
        if (!WideCharToMultiByte(CP_ACP, 0, typed, -1, pszOut, 260, NULL, NULL))
            pszOut[0] = 0;
    } else if (pdo->byDestCustomize == DEVOPTION_DEST_PORT) {
        WCHAR name[260];
        DWORD len = 0;
        if (!QueryPrnName(hPrinter, name, 260) || !GetPrinterPortIPAddress(name, pszOut, 260, &len))
            pszOut[0] = 0;
    }
    pszOut[259] = 0;
}

// *pnType is written only when TRUE is returned, so a caller must set its own default first.
BOOL GetDeviceAuthType(HMODULE ui, HANDLE hPrinter, LPCSTR pszAddress, LONG *pnType)
{
    if (!pszAddress || !*pszAddress)
        return FALSE;
    PduiprocLoginApi api = LoginApi(ui);
    PFN_LAPI_StartupAndGetAuth start = api.LAPI_StartupAndGetAuth;
    PFN_LAPI_Cleanup cleanup = api.LAPI_Cleanup;
    PFN_LAPI_GetAuthType type = api.LAPI_GetAuthType;
    // All three exports are required before the session starts: one opened without the cleanup
    // export could not be closed again.
    if (!start || !cleanup || !type)
        return FALSE;
    BYTE *s = start(hPrinter, pszAddress);
    if (!s)
        return FALSE;
    LONG result;
    // The session is a plain byte record, so its result is read at a fixed offset; memcpy makes no
    // demand on alignment. The type is asked for only when this result is 0.
    memcpy(&result, s + LAPISESSION_RESULT, 4);
    BOOL ok = FALSE;
    if (result == 0) {
        *pnType = type(s);
        ok = TRUE;
    }
    cleanup(s);
    return ok;
}

// Failures on this side return 1, which a caller treats like a refusal code from the device: only
// 0 lets the job through.
LONG VerifyDevLogin(HMODULE ui, HANDLE hPrinter, LPCSTR pszAddress, const OEMDEV *pOem, LPSTR pszDetail)
{
    if (pszDetail)
        pszDetail[0] = 0;
    if (!pszAddress || !*pszAddress)
        return 1;
    PduiprocLoginApi api = LoginApi(ui);
    PFN_LAPI_Hidden_StartupAndConnect connect = api.LAPI_Hidden_StartupAndConnect;
    PFN_LAPI_Cleanup cleanup = api.LAPI_Cleanup;
    if (!connect || !cleanup)
        return 1;
    BYTE *s = connect(hPrinter, pOem, pszAddress, 0);
    if (!s)
        return 1;
    LONG result;
    memcpy(&result, s + LAPISESSION_RESULT, 4);
    const CHAR *text = NULL;
    // The record holds a pointer to the text, not the text itself. It is copied out before the
    // cleanup call, after which the session's memory must not be relied on.
    memcpy(&text, s + LAPISESSION_ERRTEXT, sizeof text);
    if (pszDetail && text)
        lstrcpynA(pszDetail, text, 260);
    cleanup(s);
    return result;
}

// Works in three stages: decide whether a login is wanted at all, ask the device which kind it
// uses, then run the dialog loop or check the stored login once. The dialog and the login check
// share pOem, so what the user enters is what gets checked.
INT PrintTimeAuthentication(const FEATURESET *pfs, DEVOPTION *pdo, const DEVOPTIONITEM *tab, HMODULE ui,
                            HANDLE hPrinter, OEMDEV *pOem)
{
    if (!pfs || !pdo || !pOem)
        return AUTH_PRINT;
    CHAR address[260];
    GetLoginDevAddress(hPrinter, pdo, address);
    BOOL known = address[0] != 0;
    BOOL user = UserLoginWanted(pfs, pdo, tab);
    BOOL account = pfs->caps.bAccountTrackSetting &&
                   !IsDevOptionChoice(pdo, tab, "DevAccountTrack", "DevAccountTrack_Dis");
    if (!user && !account)
        return AUTH_PRINT;
    BOOL middle = pfs->caps.bInterimAuthenticSetting &&
                  IsDevOptionChoice(pdo, tab, "DevUserAuthentication", "DevUserAuthentic_InterSV");
    BOOL verify = known && pdo->nVerifyAuthentic;
    BOOL answered = FALSE, middleDlg = middle;
    // The device's answer can only turn the middle-server dialog off, never on. With middle TRUE,
    // an answer of type 2 gives the ordinary dialog, while no answer keeps the middle-server one.
    // With middle FALSE even type 4 gives the ordinary dialog.
    if (verify || (known && middle)) {
        LONG type = 0;
        answered = GetDeviceAuthType(ui, hPrinter, address, &type);
        middleDlg = answered ? (middle && type == LAPI_AUTH_MIDDLESERVER) : middle;
    }
    // The dialog gets the address of this local handle, so the parameter block is valid only while
    // this function runs.
    HANDLE printer = hPrinter;
    AUTHPOPUPPARAM param = {pOem, pdo, &printer};
    WCHAR text[1200];
    CHAR detail[260];
    if (pdo->nPopupAuthenticDlg) {
        for (;;) {
            PduiprocLoginApi api = LoginApi(ui);
            PFN_Popup_UserAuthenticDlg popup =
                middleDlg ? api.Popup_MiddleServerAuthenticDlg : api.Popup_UserAuthenticDlg;
            // A missing dialog export counts as a cancel, as does a dialog result other than 1.
            if (!popup || popup(&param) != 1)
                return AUTH_CANCEL;
            // Without a check the entries are accepted as they are: checking is off or has no
            // address, the device gave no answer, or the login belongs to a middle server, which
            // VerifyDevLogin is not used for.
            if (!verify || !answered || middleDlg)
                return AUTH_PRINT;
            LONG code = VerifyDevLogin(ui, hPrinter, address, pOem, detail);
            if (code == 0)
                return AUTH_PRINT;
            const WCHAR *msg = FindMessageStr(code, detail);
            // A code without a message brings the dialog back at once, without the retry question;
            // the user can still leave through the dialog.
            if (!msg)
                continue;
            JoinMessage(text, 1200, msg, MessageText(AUTHMSG_RETRY));
            if (MessageBoxW(GetActiveWindow(), text, MessageText(AUTHMSG_CAPTION),
                            MB_YESNO | MB_ICONINFORMATION) == IDNO)
                return AUTH_CANCEL;
        }
    }
    // With the dialog turned off the stored login gets a single try. A refusal cancels the job
    // even when there is no message to show, since nobody can correct the entries here.
    if (verify && answered && !middleDlg) {
        LONG code = VerifyDevLogin(ui, hPrinter, address, pOem, detail);
        if (code == 0)
            return AUTH_PRINT;
        const WCHAR *msg = FindMessageStr(code, detail);
        if (msg) {
            JoinMessage(text, 1200, msg, MessageText(AUTHMSG_REFUSED));
            MessageBoxW(GetActiveWindow(), text, MessageText(AUTHMSG_CAPTION), MB_ICONINFORMATION);
        }
        return AUTH_CANCEL;
    }
    return AUTH_PRINT;
}

// TRUE comes back on every path: without a maker name or the renderer's record the credentials are
// simply not sent, and the job goes on.
BOOL SendStoredCredentials(HANDLE hPrinter, HDC hdc)
{
    WCHAR maker[260];
    if (!GetMakerName(maker))
        return TRUE;
    BYTE *copy = GetRendererCopy(hdc);
    if (!copy)
        return TRUE;
    int saved = SaveDC(hdc);
    AUTHINFO auth;
    InitAuthInfo(&auth);
    ReadAuthRegValues(hPrinter, &auth);
    // Where the user has stored no secure-print ID, the job's own ID and
    // password stand: a job whose settings name secure print and carry its
    // ID prints it (the hold key).
    const OEMDEV *job = CopyOem(copy);
    if (!auth.szSecurePrintId[0] && job->szSecurePrintId[0]) {
        PdCopyText(auth.szSecurePrintId, sizeof auth.szSecurePrintId, job->szSecurePrintId,
                   sizeof job->szSecurePrintId);
        // One count serves both the copy and the stored length, so the two agree. The field is
        // zeroed first, or the tail of a longer password read from the registry would stay behind
        // a shorter one.
        const UINT n = OEMDevCipherLen(job->nSecurePrintPassLen, sizeof auth.bySecurePrintPass);
        memset(auth.bySecurePrintPass, 0, sizeof auth.bySecurePrintPass);
        memcpy(auth.bySecurePrintPass, job->bySecurePrintPass, n);
        auth.nSecurePrintPassLen = (SHORT)n;
    }
    SendXlEscape(hdc, XLESC_SETAUTHINFO, &auth, sizeof auth);
    SecureZeroMemory(&auth, sizeof auth);
    RestoreDC(hdc, saved);
    FreeRendererCopy(copy);
    return TRUE;
}

INT AuthenticateJob(HANDLE hPrinter, HDC hdc)
{
    BYTE *copy = GetRendererCopy(hdc);
    if (!copy)
        return -1;
    OEMDEV *oem = CopyOem(copy);
    DEVOPTION *pdo = CopyDevOption(copy);
    // This value stands when PDUIPROC cannot be loaded, which lets the caller tell that case from
    // a cancel.
    INT result = AUTH_NO_UIPROC;
    HMODULE ui = LoadSiblingLibrary(PdModuleHandle(), WSTR("PDUIPROC.DLL"));
    if (ui) {
        const PDMODEL &m = PdModule()->Model;
        result = PrintTimeAuthentication(m.pFeatureSet, pdo, m.pDevOptionTable, ui, hPrinter, oem);
        // The dialog works on the fetched record, so its entries reach the renderer only through
        // this escape. After a cancel they are dropped, whereas the device options below are sent
        // back whatever the result.
        if (result == AUTH_PRINT)
            SendXlEscape(hdc, XLESC_SETOEMDEV, oem, sizeof(OEMDEV));
        FreeLibrary(ui);
    }
    SendXlEscape(hdc, XLESC_SETDEVOPTION, pdo, sizeof(DEVOPTION));
    // The record carries credentials, so it is wiped before it is freed, and only after both sends
    // have read from it.
    SecureZeroMemory(copy, XLPDEV_SIZE);
    FreeRendererCopy(copy);
    return result;
}

void StoreEncryptionKey(HANDLE hPrinter, LPCSTR pszPass, LONG nLen, LONG nKind, DEVOPTION *pdo)
{
    BYTE buf[DEVOPTION_KEY_BYTES];
    memset(buf, 0, sizeof buf);
    // The length is held to 0 to 20: -1 becomes 0 and 25 becomes 20. At 0 nothing is enciphered,
    // so the stored passphrase and its length stay as they were and only the flag is cleared.
    LONG n = nLen < 0 ? 0 : (nLen > 20 ? 20 : nLen);
    if (pszPass)
        memcpy(buf, pszPass, (size_t)n);
    // Enciphered as the description says; without a cipher named, sealed:
    // a passphrase is never stored in clear.
    DWORD len = n ? EncryptUIString(hPrinter, buf, sizeof buf) : 0;
    if (len > 0 && len <= DEVOPTION_KEY_BYTES) {
        memcpy(pdo->byEncryptionKey, buf, len);
        // A result that fills the field exactly has no terminator, so readers must go by
        // nEncryptionKeyLen.
        if (len < DEVOPTION_KEY_BYTES)
            pdo->byEncryptionKey[len] = 0;
        pdo->nEncryptionKeyLen = (SHORT)len;
    }
    // A factory passphrase (kind 1) is stored like the others but leaves the flag at 0.
    pdo->nEncryptionKey = (nKind == 2 && len > 0) ? 1 : 0;
    SecureZeroMemory(buf, sizeof buf);
}

BOOL FetchDeviceEncryption(HANDLE hPrinter, OEMDEV *oem, DEVOPTION *pdo)
{
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    HMODULE ui = LoadUIProc();
    PFN_LAPI_GetEncryption get = LoginApi(ui).LAPI_GetEncryption;
    if (!ui || !pfs || !pfs->caps.bEncryptionKey || !pdo->bAutoAcquisition || !get)
        return FALSE;
    CHAR address[260];
    GetLoginDevAddress(hPrinter, pdo, address);
    if (!address[0])
        return FALSE;
    BOOL stored = FALSE;
    BYTE record[64];
    // Zeroed beforehand, so parts the device link does not fill read as empty texts: an empty kind
    // name gives kind 0.
    memset(record, 0, sizeof record);
    INT ok = 0;
    get(NULL, hPrinter, address, pdo, oem, &ok, record);
    if (ok) {
        // The first 32 bytes of the record hold the kind's name and the next 32 the passphrase.
        // The name may fill its part, hence the added terminator.
        CHAR kindText[33];
        memcpy(kindText, record, 32);
        kindText[32] = 0;
        LONG kind = lstrcmpiA(kindText, "FactoryDefault") == 0  ? 1
                    : lstrcmpiA(kindText, "UserDefined") == 0  ? 2
                    : lstrcmpiA(kindText, "Unidentified") == 0 ? 3
                                                                : 0;
        CHAR pass[21];
        memset(pass, 0, sizeof pass);
        // Copying stops at the first zero or after 20 characters, so pass[20] stays 0 and lstrlenA
        // below finds an end.
        for (int i = 0; i < 20 && i < 32 && record[32 + i]; ++i)
            pass[i] = (CHAR)record[32 + i];
        StoreEncryptionKey(hPrinter, pass, lstrlenA(pass), kind, pdo);
        stored = TRUE;
        SecureZeroMemory(pass, sizeof pass);
    }
    SecureZeroMemory(record, sizeof record);
    return stored;
}

BOOL RefreshJobEncryption(HANDLE hPrinter, HDC hdc)
{
    BYTE *copy = GetRendererCopy(hdc);
    if (!copy)
        return FALSE;
    OEMDEV *oem = CopyOem(copy);
    DEVOPTION *pdo = CopyDevOption(copy);
    BOOL stored = FetchDeviceEncryption(hPrinter, oem, pdo);
    // The options go back to the renderer even when nothing was fetched; the credentials are only
    // read for the device link and are not sent.
    SendXlEscape(hdc, XLESC_SETDEVOPTION, pdo, sizeof(DEVOPTION));
    SecureZeroMemory(copy, XLPDEV_SIZE);
    FreeRendererCopy(copy);
    return stored;
}

void BuildUserAuthRecord(const OEMDEV *o, USERAUTHREC *r)
{
    // Besides clearing the record this supplies terminators: 8, 80 and 8 bytes are copied into
    // text fields of 9, 81 and 9, so the last byte of those stays 0.
    memset(r, 0, sizeof *r);
    r->nUserType = o->nUserType;
    memcpy(r->szUserName, o->szUserName, sizeof r->szUserName);
    memcpy(r->byUserPass, o->byUserPass, sizeof r->byUserPass);
    r->nUserPassLen = o->nUserPassLen;
    memcpy(r->szDepartmentName, o->szDepartmentName, 8);
    memcpy(r->byDepartmentPass, o->byDepartmentPass, sizeof r->byDepartmentPass);
    r->nDepartmentPassLen = o->nDepartmentPassLen;
    r->nServerSetting = o->nServerSetting;
    memcpy(r->szTreeDomainName, o->szTreeDomainName, 80);
    memcpy(r->szExpenseCode, o->szExpenseCode, 8);
    memcpy(r->byExpenseCodePass, o->byExpenseCodePass, sizeof r->byExpenseCodePass);
    r->nExpenseCodePassLen = o->nExpenseCodePassLen;
}

// Must run on the thread that made the job id, and after MakeDriverJobId, since the id saved here
// is the one kept for that thread.
LONG SaveJobAuthentication(HANDLE hPrinter, HDC hdc)
{
    WCHAR maker[260], printer[260], driver[260];
    if (!GetMakerName(maker))
        return 0;
    BYTE *copy = GetRendererCopy(hdc);
    if (!copy)
        return 0;
    // Returned when the printer's names cannot be read. A missing maker name or renderer record
    // gives 0 instead, the same as success.
    LONG result = ERROR_INVALID_PARAMETER;
    const OEMDEV *oem = CopyOem(copy);
    if (GetPrinterAndDriverName(hPrinter, printer, driver)) {
        const WCHAR *part = printer;
        // A leading backslash would put an empty part in the key path. "\\srv\prn" becomes
        // "srv\prn", and the backslash left inside makes the printer a subkey of its server.
        while (*part == '\\')
            ++part;
        // The formatting call gets no size, so the buffer must cover the longest path: three names
        // of 259 characters, "Software\", two separators and the terminator make 789 of the 1040.
        // Larger name arrays would need a larger buffer.
        WCHAR *path = (WCHAR *)LocalAlloc(LPTR, 1040 * sizeof(WCHAR));
        if (!path) {
            result = (LONG)GetLastError();
        } else {
            FormatStringW(path, WSTR("Software\\%s\\%s\\%s"), maker, driver, part);
            HKEY hKey = NULL;
            result = (LONG)CreateUserRegKey(path, &hKey);
            if (result == 0) {
                USERAUTHREC rec;
                BuildUserAuthRecord(oem, &rec);
                LONG r1 = RegSetValueExW(hKey, WSTR("UserAuth"), 0, REG_BINARY, (const BYTE *)&rec, sizeof rec);
                SecureZeroMemory(&rec, sizeof rec);
                BYTE *ms = (BYTE *)LocalAlloc(LPTR, sizeof(MSAUTHINPUT));
                // Stands as the result if the allocation fails; the other values are still
                // written.
                LONG r2 = ERROR_NOT_ENOUGH_MEMORY;
                if (ms) {
                    memcpy(ms, copy + PDEVAT_OEMDEV + offsetof(OEMDEV, MSAuthInput), sizeof(MSAUTHINPUT));
                    r2 = RegSetValueExW(hKey, WSTR("UserAuth_MiddleServer"), 0, REG_BINARY, ms,
                                        sizeof(MSAUTHINPUT));
                    SecureZeroMemory(ms, sizeof(MSAUTHINPUT));
                    LocalFree(ms);
                }
                // The mark is 1 when at least one of the two records was written, and is written
                // as 0 when both failed.
                DWORD set = (r1 == ERROR_SUCCESS || r2 == ERROR_SUCCESS) ? 1 : 0;
                RegSetValueExW(hKey, WSTR("UserAuthSet"), 0, REG_DWORD, (const BYTE *)&set, sizeof set);
                // This overwrites the code from opening the key, so the function reports the job
                // id's write; failures of the records show only in UserAuthSet.
                result = RegSetValueExW(hKey, WSTR("DriverJobId"), 0, REG_BINARY,
                                        (const BYTE *)GetKeptDriverJobId(), DRIVERJOBID_SIZE);
                RegCloseKey(hKey);
            }
            LocalFree(path);
        }
    }
    SecureZeroMemory(copy, XLPDEV_SIZE);
    FreeRendererCopy(copy);
    return result;
}
