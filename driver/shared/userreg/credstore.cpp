// The credential store under the per-user key.
#include "pdbase.h"
#include "userreg/credstore.h"
#include "userreg/userkey.h"
#include "base/pdmodbase.h"
#include "pdtext.h"
#include "system/prnquery.h"
#include <string.h>

namespace {

// Moves one user's credentials between records and the registry, in three subkeys below a path
// built from the maker, driver and printer names. Writing goes from OEMDEV through a temporary
// AUTHINFO to the values; ReadAuthRegValues goes the other way, into a record the caller has
// started with InitAuthInfo. The value readers query into a local buffer and touch their output
// only on success, which is what lets defaults survive. Both directions use the same key openers,
// so they meet at the same place. The ExcelJobCtrl pair reads a number kept directly under that
// path.
const WCHAR kAuthentication[] = WSTR("\\Authentication");
const WCHAR kAccountTrack[] = WSTR("\\AccountTrack");
const WCHAR kSecurePrint[] = WSTR("\\SecurePrint");

#define USERREG_PATH_CCH 260

BOOL OpenCredentialKey(HANDLE hPrinter, LPCWSTR pszSub, PHKEY phKey)
{
    if (!phKey)
        return FALSE;
    *phKey = NULL;
    // The 16 extra characters hold the longest subkey with its terminator: \Authentication is 15
    // characters, and 15 + 1 = 16. A longer subkey name needs a larger reserve here and in the
    // copy below.
    WCHAR path[USERREG_PATH_CCH + 16];
    if (!BuildUserRegPath(hPrinter, path))
        return FALSE;
    size_t n = PdTextLen(path, USERREG_PATH_CCH);
    PdCopyText(path + n, USERREG_PATH_CCH + 16 - n, pszSub);
    return CreateUserRegKey(path, phKey) == ERROR_SUCCESS;
}

// A value of the given type read whole into cbLimit bytes (the bytes and
// their count); FALSE when it is missing, of another type or larger.
BOOL ReadLimited(HKEY hKey, LPCWSTR pszName, DWORD dwType, BYTE *pOut, DWORD cbLimit, DWORD *pcb)
{
    if (!hKey)
        return FALSE;
    DWORD type = 0, cb = cbLimit;
    // A value larger than the limit makes the query fail with ERROR_MORE_DATA. One of another type
    // may already have filled pOut when the type test rejects it, so callers pass a local buffer
    // and copy from it only on TRUE.
    if (RegQueryValueExW(hKey, pszName, NULL, &type, pOut, &cb) != ERROR_SUCCESS || type != dwType)
        return FALSE;
    *pcb = cb;
    return TRUE;
}

BOOL ReadDword(HKEY hKey, LPCWSTR pszName, DWORD *pValue)
{
    DWORD v = 0, cb = 0;
    // A value marked REG_DWORD can be stored with fewer than 4 bytes, so the count is tested too.
    if (!ReadLimited(hKey, pszName, REG_DWORD, (BYTE *)&v, sizeof v, &cb) || cb != sizeof v)
        return FALSE;
    *pValue = v;
    return TRUE;
}

BOOL WriteDword(HKEY hKey, LPCWSTR pszName, DWORD v)
{
    return RegSetValueExW(hKey, pszName, 0, REG_DWORD, (const BYTE *)&v, sizeof v) == ERROR_SUCCESS;
}

// An enciphered password: exactly its bytes, of the length the record
// gives (a length outside the field stores no bytes).
BOOL WriteCipher(HKEY hKey, LPCWSTR pszName, const BYTE *pBytes, SHORT nLen, UINT cbField)
{
    // Without a password n is 0 and an empty value is written, which replaces an older password;
    // ReadCipher reads it back as length 0.
    UINT n = OEMDevCipherLen(nLen, cbField);
    return RegSetValueExW(hKey, pszName, 0, REG_BINARY, pBytes, n) == ERROR_SUCCESS;
}

BOOL ReadCipher(HKEY hKey, LPCWSTR pszName, BYTE *pOut, UINT cbField, SHORT *pnLen)
{
    BYTE buf[96];
    DWORD cb = 0;
    if (!pOut || !pnLen || cbField > sizeof buf || !ReadLimited(hKey, pszName, REG_BINARY, buf, cbField, &cb))
        return FALSE;
    // Clearing the whole field first leaves no tail of a longer earlier password behind the new
    // bytes.
    memset(pOut, 0, cbField);
    memcpy(pOut, buf, cb);
    *pnLen = (SHORT)cb;
    return TRUE;
}

// An ANSI text as a REG_SZ value (kept as UTF-16, as the registry keeps
// every text), and read back as ANSI within cbLimit bytes with the
// terminator.
BOOL WriteAnsiText(HKEY hKey, LPCWSTR pszName, LPCSTR pszText, UINT cchField)
{
    if (!hKey || !pszText)
        return FALSE;
    WCHAR wide[128];
    // At most cchField - 1 bytes are taken, 8 of a department name, which leaves room for the
    // terminator in a field of that size.
    int n = (int)PdTextLen(pszText, cchField - 1);
    // An empty text skips the conversion, because MultiByteToWideChar fails on a length of 0; it
    // is stored as a lone terminator.
    int w = n ? MultiByteToWideChar(CP_ACP, 0, pszText, n, wide, 127) : 0;
    if (n && w <= 0)
        return FALSE;
    wide[w] = 0;
    return RegSetValueExW(hKey, pszName, 0, REG_SZ, (const BYTE *)wide, (DWORD)((w + 1) * sizeof(WCHAR))) ==
           ERROR_SUCCESS;
}

BOOL ReadAnsiText(HKEY hKey, LPCWSTR pszName, LPSTR pszOut, UINT cbLimit)
{
    // One character more than the query may fill, and zeroed, so that a value stored without a
    // terminator still ends inside the array.
    WCHAR wide[129];
    DWORD cb = 0;
    memset(wide, 0, sizeof wide);
    if (!pszOut || !ReadLimited(hKey, pszName, REG_SZ, (BYTE *)wide, 128 * sizeof(WCHAR), &cb))
        return FALSE;
    int w = (int)PdTextLen(wide, cb / sizeof(WCHAR));
    CHAR text[300];
    int n = w ? WideCharToMultiByte(CP_ACP, 0, wide, w, text, sizeof text - 1, NULL, NULL) : 0;
    // The size is tested after the conversion, since one UTF-16 character can take more than one
    // ANSI byte. With cbLimit 9, 8 bytes pass (8 + 1 = 9) and 9 bytes fail, before pszOut is
    // touched.
    if ((w && n <= 0) || (UINT)n + 1 > cbLimit)
        return FALSE;
    memcpy(pszOut, text, n);
    pszOut[n] = 0;
    return TRUE;
}

} // namespace

void InitAuthInfo(AUTHINFO *pAuth)
{
    if (!pAuth)
        return;
    memset(pAuth, 0, sizeof *pAuth);
    pAuth->nUserType = 0;
    pAuth->nServerSetting = 1;
}

void FillAuthInfoFromOEMDev(AUTHINFO *pAuth, const OEMDEV *pDev)
{
    if (!pAuth || !pDev)
        return;
    pAuth->nUserType = pDev->nUserType;
    PdCopyText(pAuth->szUserName, 81, pDev->szUserName, 81);
    // Each password is handled alike: its length is checked against the field, the field is
    // cleared, the bytes are copied, and the checked length is stored instead of the source's, so
    // that bytes and length agree.
    UINT n = OEMDevCipherLen(pDev->nUserPassLen, sizeof pAuth->byUserPass);
    memset(pAuth->byUserPass, 0, sizeof pAuth->byUserPass);
    memcpy(pAuth->byUserPass, pDev->byUserPass, n);
    pAuth->nUserPassLen = (SHORT)n;
    PdCopyText(pAuth->szDepartmentName, 9, pDev->szDepartmentName, 9);
    n = OEMDevCipherLen(pDev->nDepartmentPassLen, sizeof pAuth->byDepartmentPass);
    memset(pAuth->byDepartmentPass, 0, sizeof pAuth->byDepartmentPass);
    memcpy(pAuth->byDepartmentPass, pDev->byDepartmentPass, n);
    pAuth->nDepartmentPassLen = (SHORT)n;
    pAuth->nServerSetting = pDev->nServerSetting;
    PdCopyText(pAuth->szSecurePrintId, 17, pDev->szSecurePrintId, 17);
    n = OEMDevCipherLen(pDev->nSecurePrintPassLen, sizeof pAuth->bySecurePrintPass);
    memset(pAuth->bySecurePrintPass, 0, sizeof pAuth->bySecurePrintPass);
    memcpy(pAuth->bySecurePrintPass, pDev->bySecurePrintPass, n);
    pAuth->nSecurePrintPassLen = (SHORT)n;
}

BOOL BuildUserRegPath(HANDLE hPrinter, LPWSTR pszPath)
{
    if (!pszPath)
        return FALSE;
    WCHAR driver[PRN_DRIVER_NAME_CCH], printer[USERREG_PATH_CCH];
    if (!QueryPrnDriverName(hPrinter, driver) || !QueryPrnName(hPrinter, printer, USERREG_PATH_CCH))
        return FALSE;
    LPCWSTR name = printer;
    while (*name == '\\')
        name++;
    const WCHAR *parts[] = {WSTR("Software\\"), PdMakerName(), WSTR("\\"), driver, WSTR("\\"), name};
    size_t n = 0;
    for (const WCHAR *p : parts) {
        size_t k = PdTextLen(p, USERREG_PATH_CCH);
        // The 1 is for the terminator. PdTextLen stops at 260, so an overlong part fails here too.
        // At n = 250 a part of 9 characters fits (260) and one of 10 does not (261).
        if (n + k + 1 > USERREG_PATH_CCH) {
            pszPath[0] = 0;
            return FALSE;
        }
        memcpy(pszPath + n, p, k * sizeof(WCHAR));
        n += k;
    }
    pszPath[n] = 0;
    return TRUE;
}

BOOL OpenAuthenticationRegKey(HANDLE hPrinter, PHKEY phKey)
{
    return OpenCredentialKey(hPrinter, kAuthentication, phKey);
}

BOOL OpenAccountTrackRegKey(HANDLE hPrinter, PHKEY phKey)
{
    return OpenCredentialKey(hPrinter, kAccountTrack, phKey);
}

BOOL OpenSecurePrintRegKey(HANDLE hPrinter, PHKEY phKey)
{
    return OpenCredentialKey(hPrinter, kSecurePrint, phKey);
}

BOOL ReadUserTypeRegValue(HKEY hKey, AUTHINFO *pAuth)
{
    DWORD v;
    if (!pAuth || !ReadDword(hKey, WSTR("UserType"), &v))
        return FALSE;
    // Only the low byte is kept: a stored 257 reads as 1.
    pAuth->nUserType = (BYTE)v;
    return TRUE;
}

BOOL ReadUserNameRegValue(HKEY hKey, WCHAR szName[81])
{
    WCHAR buf[82];
    DWORD cb = 0;
    memset(buf, 0, sizeof buf);
    if (!szName || !ReadLimited(hKey, WSTR("UserName"), REG_SZ, (BYTE *)buf, 81 * sizeof(WCHAR), &cb))
        return FALSE;
    size_t n = PdTextLen(buf, cb / sizeof(WCHAR));
    // 81 characters can arrive when the value has no terminator; the field holds 80 and a
    // terminator, so such a value is refused, not cut.
    if (n > 80)
        return FALSE;
    memcpy(szName, buf, n * sizeof(WCHAR));
    memset(szName + n, 0, (81 - n) * sizeof(WCHAR));
    return TRUE;
}

BOOL ReadUserPassRegValue(HKEY hKey, BYTE byPass[81], SHORT *pnLen)
{
    return ReadCipher(hKey, WSTR("UserPass"), byPass, 81, pnLen);
}

// The writer sign-extends the SHORT to 32 bits and the low word taken here undoes that: -1 is
// stored as 0xFFFFFFFF and comes back as -1.
BOOL ReadUserServerSettingRegValue(HKEY hKey, SHORT *pnValue)
{
    DWORD v;
    if (!pnValue || !ReadDword(hKey, WSTR("UserServerSetting"), &v))
        return FALSE;
    *pnValue = (SHORT)(WORD)v;
    return TRUE;
}

BOOL ReadDepartmentNameRegValue(HKEY hKey, CHAR szName[9])
{
    return ReadAnsiText(hKey, WSTR("DepartmentName"), szName, 9);
}

BOOL ReadDepartmentPassRegValue(HKEY hKey, BYTE byPass[73], SHORT *pnLen)
{
    return ReadCipher(hKey, WSTR("DepartmentPass"), byPass, 73, pnLen);
}

BOOL ReadSecurePrintIdRegValue(HKEY hKey, CHAR szId[17])
{
    return ReadAnsiText(hKey, WSTR("ID"), szId, 17);
}

BOOL ReadSecurePassRegValue(HKEY hKey, BYTE byPass[73], SHORT *pnLen)
{
    return ReadCipher(hKey, WSTR("Pass"), byPass, 73, pnLen);
}

BOOL WriteUserNameRegValue(HKEY hKey, LPCWSTR pszName)
{
    if (!hKey || !pszName)
        return FALSE;
    // A longer name is cut to 80 characters, the most ReadUserNameRegValue accepts; the stored
    // size below counts the terminator as well.
    size_t n = PdTextLen(pszName, 80);
    WCHAR buf[81];
    PdCopyText(buf, 81, pszName, n);
    return RegSetValueExW(hKey, WSTR("UserName"), 0, REG_SZ, (const BYTE *)buf, (DWORD)((n + 1) * sizeof(WCHAR))) ==
           ERROR_SUCCESS;
}

BOOL WriteDepartmentNameRegValue(HKEY hKey, LPCSTR pszName)
{
    return WriteAnsiText(hKey, WSTR("DepartmentName"), pszName, 9);
}

BOOL WriteSecurePrintIdRegValue(HKEY hKey, LPCSTR pszId)
{
    return WriteAnsiText(hKey, WSTR("ID"), pszId, 17);
}

BOOL WriteAuthenticationRegValues(HANDLE hPrinter, const AUTHINFO *pAuth)
{
    HKEY hKey;
    if (!pAuth || !OpenAuthenticationRegKey(hPrinter, &hKey))
        return FALSE;
    // All four are attempted.
    BOOL ok = WriteDword(hKey, WSTR("UserType"), pAuth->nUserType);
    // The &= evaluates its right side even when ok is already FALSE; && would skip the remaining
    // values after the first failure.
    ok &= WriteUserNameRegValue(hKey, pAuth->szUserName);
    ok &= WriteCipher(hKey, WSTR("UserPass"), pAuth->byUserPass, pAuth->nUserPassLen, sizeof pAuth->byUserPass);
    ok &= WriteDword(hKey, WSTR("UserServerSetting"), (DWORD)(LONG)pAuth->nServerSetting);
    RegCloseKey(hKey);
    return ok;
}

BOOL WriteAuthRegValues(HANDLE hPrinter, const OEMDEV *pDev)
{
    if (!pDev)
        return FALSE;
    AUTHINFO *auth = (AUTHINFO *)LocalAlloc(LPTR, sizeof(AUTHINFO));
    if (!auth)
        return FALSE;
    FillAuthInfoFromOEMDev(auth, pDev);
    BOOL ok = WriteAuthenticationRegValues(hPrinter, auth);
    HKEY hKey;
    if (OpenAccountTrackRegKey(hPrinter, &hKey)) {
        BOOL a = WriteDepartmentNameRegValue(hKey, auth->szDepartmentName);
        a &= WriteCipher(hKey, WSTR("DepartmentPass"), auth->byDepartmentPass, auth->nDepartmentPassLen,
                         sizeof auth->byDepartmentPass);
        ok &= a;
        RegCloseKey(hKey);
    } else {
        ok = FALSE;
    }
    if (OpenSecurePrintRegKey(hPrinter, &hKey)) {
        BOOL s = WriteSecurePrintIdRegValue(hKey, auth->szSecurePrintId);
        s &= WriteCipher(hKey, WSTR("Pass"), auth->bySecurePrintPass, auth->nSecurePrintPassLen,
                         sizeof auth->bySecurePrintPass);
        ok &= s;
        RegCloseKey(hKey);
    } else {
        ok = FALSE;
    }
    // This must come before LocalFree, as the record holds names and enciphered passwords. Unlike
    // a memset just before a free, SecureZeroMemory is not optimized away.
    SecureZeroMemory(auth, sizeof *auth);
    LocalFree(auth);
    return ok;
}

void ReadAuthRegValues(HANDLE hPrinter, AUTHINFO *pAuth)
{
    if (!pAuth)
        return;
    HKEY hKey;
    if (OpenAuthenticationRegKey(hPrinter, &hKey)) {
        // The results can be ignored: a reader that fails leaves its output as it was, so the
        // caller's default stands.
        ReadUserTypeRegValue(hKey, pAuth);
        ReadUserNameRegValue(hKey, pAuth->szUserName);
        SHORT len;
        // len has no value unless the reader returns TRUE, so the record's length changes only
        // together with its bytes.
        if (ReadUserPassRegValue(hKey, pAuth->byUserPass, &len))
            pAuth->nUserPassLen = len;
        SHORT server;
        if (ReadUserServerSettingRegValue(hKey, &server))
            pAuth->nServerSetting = server;
        RegCloseKey(hKey);
    }
    if (OpenAccountTrackRegKey(hPrinter, &hKey)) {
        ReadDepartmentNameRegValue(hKey, pAuth->szDepartmentName);
        SHORT len;
        if (ReadDepartmentPassRegValue(hKey, pAuth->byDepartmentPass, &len))
            pAuth->nDepartmentPassLen = len;
        RegCloseKey(hKey);
    }
    if (OpenSecurePrintRegKey(hPrinter, &hKey)) {
        ReadSecurePrintIdRegValue(hKey, pAuth->szSecurePrintId);
        SHORT len;
        if (ReadSecurePassRegValue(hKey, pAuth->bySecurePrintPass, &len))
            pAuth->nSecurePrintPassLen = len;
        RegCloseKey(hKey);
    }
}

BOOL ReadUserExcelJobCtrl(HANDLE hPrinter, LONG *pValue)
{
    WCHAR path[MAX_PATH];
    HKEY key = NULL;
    // The key is opened for reading only, so asking does not create it, unlike the credential
    // openers, which go through CreateUserRegKey.
    if (!hPrinter || !BuildUserRegPath(hPrinter, path) ||
        RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0, data = 0, cb = sizeof data;
    BOOL ok = RegQueryValueExW(key, WSTR("ExcelJobCtrl"), NULL, &type, (LPBYTE)&data, &cb) == ERROR_SUCCESS &&
              type == REG_DWORD && cb == sizeof data;
    RegCloseKey(key);
    if (ok && pValue)
        *pValue = (LONG)data;
    return ok;
}

LONG GetUserExcelJobCtrl(HANDLE hPrinter, LONG nDefault)
{
    LONG v = nDefault;
    // The result is not needed, since v keeps nDefault when the read fails.
    ReadUserExcelJobCtrl(hPrinter, &v);
    return v;
}
