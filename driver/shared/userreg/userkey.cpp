// The per-user settings key and the SID text of a token's user.
#include "pdbase.h"
#include "userreg/userkey.h"
#include "pdtext.h"
#include <string.h>

namespace {

// ConvertSidToStringSidW is called through a pointer of this type because its address is looked up
// at run time with GetProcAddress.
typedef BOOL(WINAPI *PFN_ConvertSidToStringSidW)(PSID, LPWSTR *);

// RegCreateKeyExW also opens a key that already exists and creates missing parent keys, so a
// writer needs no earlier open. The read branch leaves the registry unchanged.
DWORD OpenOrCreate(HKEY hRoot, LPCWSTR pszPath, BOOL bCreate, REGSAM sam, PHKEY phKey)
{
    if (bCreate)
        return (DWORD)RegCreateKeyExW(hRoot, pszPath, 0, NULL, REG_OPTION_NON_VOLATILE, sam, NULL, phKey, NULL);
    return (DWORD)RegOpenKeyExW(hRoot, pszPath, 0, sam, phKey);
}

// The key under HKEY_USERS named by the SID text and the subkey, created
// (bCreate) or opened with sam.
DWORD OpenUnderSid(LPCWSTR pszSid, LPCWSTR pszSubKey, BOOL bCreate, REGSAM sam, PHKEY phKey)
{
    size_t ns = PdTextLen(pszSid, 0x7FFF), nk = PdTextLen(pszSubKey, 0x7FFF);
    // Room for the SID text, a backslash, the subkey and a terminator: "S-1-5-18" with "Software"
    // takes 8 + 1 + 8 + 1 = 18 units. LPTR zero-fills the block, which terminates the path without
    // a separate write.
    LPWSTR path = (LPWSTR)LocalAlloc(LPTR, (ns + 1 + nk + 1) * sizeof(WCHAR));
    if (!path)
        return ERROR_NOT_ENOUGH_MEMORY;
    memcpy(path, pszSid, ns * sizeof(WCHAR));
    // An empty subkey adds no backslash, so the path is the SID alone and the user's root key is
    // opened.
    if (nk) {
        path[ns] = '\\';
        memcpy(path + ns + 1, pszSubKey, nk * sizeof(WCHAR));
    }
    DWORD err = OpenOrCreate(HKEY_USERS, path, bCreate, sam, phKey);
    LocalFree(path);
    return err;
}

} // namespace

DWORD FormatSidString(PSID pSid, LPWSTR pszOut, DWORD cchOut)
{
    if (!pSid || !pszOut || !cchOut || !IsValidSid(pSid))
        return 0;
    DWORD n = 0;
    pszOut[0] = 0;
    const SID_IDENTIFIER_AUTHORITY *a = GetSidIdentifierAuthority(pSid);
    // n is the running write position shared by all the appends. The && chain and the later tests
    // of ok stop at the first piece that does not fit.
    BOOL ok = PdAppendText(pszOut, cchOut, &n, "S-") && PdAppendNumber(pszOut, cchOut, &n, SID_REVISION) &&
              PdAppendText(pszOut, cchOut, &n, "-");
    // The authority is six bytes, most significant first. With the top two zero the rest fits a
    // DWORD: 0,0,0,0,0,5 gives "5", as in "S-1-5-18".
    if (ok && a->Value[0] == 0 && a->Value[1] == 0) {
        ok = PdAppendNumber(pszOut, cchOut, &n,
                          ((DWORD)a->Value[2] << 24) | ((DWORD)a->Value[3] << 16) | ((DWORD)a->Value[4] << 8) |
                              a->Value[5]);
    } else if (ok) {
        static const char hex[] = "0123456789abcdef";
        ok = PdAppendText(pszOut, cchOut, &n, "0x");
        for (int i = 0; ok && i < 6; i++) {
            // The high nibble comes first, so each byte always gives two digits and the authority
            // keeps its twelve.
            char two[3] = {hex[a->Value[i] >> 4], hex[a->Value[i] & 15], 0};
            ok = PdAppendText(pszOut, cchOut, &n, two);
        }
    }
    UCHAR count = *GetSidSubAuthorityCount(pSid);
    for (UCHAR i = 0; ok && i < count; i++)
        ok = PdAppendText(pszOut, cchOut, &n, "-") && PdAppendNumber(pszOut, cchOut, &n, *GetSidSubAuthority(pSid, i));
    // A partial text is wiped, so the caller gets either the complete SID or an empty string with
    // 0. "S-1-5-32-544" returns 12.
    if (!ok) {
        pszOut[0] = 0;
        return 0;
    }
    return n;
}

BOOL ConvertSidToStringSidByName(PSID pSid, LPWSTR *ppszText, LPWSTR pWork)
{
    BOOL ok = FALSE;
    DWORD err = ERROR_NOT_ENOUGH_MEMORY;
    if (pWork && ppszText) {
        *ppszText = NULL;
        const DWORD cchWork = 520 / sizeof(WCHAR);
        UINT n = GetSystemDirectoryW(pWork, cchWork);
        err = ERROR_MOD_NOT_FOUND;
        // The 14 units are the 13 characters of "\ADVAPI32.DLL" and the terminator. A system
        // directory too long for that leaves ERROR_MOD_NOT_FOUND.
        if (n && n + 14 < cchWork) {
            PdCopyText(pWork + n, cchWork - n, WSTR("\\ADVAPI32.DLL"));
            HMODULE h = LoadLibraryW(pWork);
            if (h) {
                PFN_ConvertSidToStringSidW pfn =
                    (PFN_ConvertSidToStringSidW)(void *)GetProcAddress(h, "ConvertSidToStringSidW");
                err = ERROR_PROC_NOT_FOUND;
                if (pfn) {
                    // Cleared first so that an error read after a failed conversion comes from
                    // that call and not from an earlier one.
                    SetLastError(NO_ERROR);
                    ok = pfn(pSid, ppszText);
                    err = ok ? NO_ERROR : GetLastError();
                }
                // The module can be released here because the text lives in a LocalAlloc block,
                // not in the DLL.
                FreeLibrary(h);
            }
        }
    }
    if (pWork)
        LocalFree(pWork);
    // err was saved earlier because FreeLibrary and LocalFree may change the thread's last error.
    SetLastError(err);
    return ok;
}

DWORD GetTokenSidString(HANDLE hToken, LPWSTR pszOut, LPDWORD pcchOut)
{
    if (!pcchOut)
        return ERROR_INVALID_PARAMETER;
    DWORD cb = 0;
    // The call without a buffer only asks for the size, so the expected result is a failure with
    // ERROR_INSUFFICIENT_BUFFER and cb filled in.
    if (GetTokenInformation(hToken, TokenUser, NULL, 0, &cb) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return GetLastError() ? GetLastError() : ERROR_INVALID_PARAMETER;
    TOKEN_USER *user = (TOKEN_USER *)LocalAlloc(LPTR, cb);
    if (!user)
        return ERROR_NOT_ENOUGH_MEMORY;
    DWORD err = NO_ERROR;
    if (!GetTokenInformation(hToken, TokenUser, user, cb, &cb) || !IsValidSid(user->User.Sid)) {
        err = GetLastError() ? GetLastError() : ERROR_INVALID_SID;
        LocalFree(user);
        return err;
    }
    // The SID lies inside the user block, so that block must stay allocated until the text has
    // been made.
    PSID sid = user->User.Sid;
    LPWSTR sys = NULL, text = NULL;
    LPWSTR work = (LPWSTR)LocalAlloc(LPTR, 520);
    // The conversion takes over work and frees it even when it fails, so work must not be used or
    // freed after this call.
    if (work && ConvertSidToStringSidByName(sid, &sys, work) && sys) {
        text = sys;
    } else {
        // The system's conversion is missing: the same text built by hand,
        // in room for every sub-authority.
        DWORD cch = 22 * (DWORD)*GetSidSubAuthorityCount(sid) + 58;
        // The longest text is 18 characters ("S-1-0x" and twelve digits) plus 11 for each
        // sub-authority (a dash and ten digits), which 22 and 58 more than cover.
        text = (LPWSTR)LocalAlloc(LPTR, cch * sizeof(WCHAR));
        if (text && !FormatSidString(sid, text, cch)) {
            LocalFree(text);
            text = NULL;
        }
    }
    if (!text) {
        LocalFree(user);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    DWORD len = (DWORD)PdTextLen(text, 0x7FFF);
    // A null buffer ends in the else branch, which makes this a size query: for "S-1-5-18"
    // *pcchOut becomes 9 and the result is ERROR_INSUFFICIENT_BUFFER.
    if (pszOut && *pcchOut >= len + 1)
        memcpy(pszOut, text, (len + 1) * sizeof(WCHAR));
    else
        err = ERROR_INSUFFICIENT_BUFFER;
    *pcchOut = len + 1;
    LocalFree(text);
    LocalFree(user);
    return err;
}

namespace {

// The per-user key of the calling thread's user (else the process's user,
// else HKEY_CURRENT_USER), created or opened.
DWORD OpenUserKey(LPCWSTR pszSubKey, BOOL bCreate, REGSAM sam, PHKEY phKey)
{
    if (!phKey)
        return ERROR_INVALID_PARAMETER;
    LPCWSTR sub = pszSubKey ? pszSubKey : WSTR("");
    HANDLE hToken = NULL;
    BOOL haveToken = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &hToken);
    // ERROR_NO_TOKEN means the thread is not impersonating. Any other failure does not try the
    // process token and ends at HKEY_CURRENT_USER.
    if (!haveToken && GetLastError() == ERROR_NO_TOKEN)
        haveToken = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken);
    if (haveToken) {
        DWORD cch = 0;
        LPWSTR sid = NULL;
        // The first call gets the length, the second fills the buffer. Only a failure to get the
        // SID text leads to the fallback below.
        if (GetTokenSidString(hToken, NULL, &cch) == ERROR_INSUFFICIENT_BUFFER &&
            (sid = (LPWSTR)LocalAlloc(LPTR, cch * sizeof(WCHAR))) != NULL &&
            GetTokenSidString(hToken, sid, &cch) == NO_ERROR) {
            CloseHandle(hToken);
            // The result is final even on an error: a missing key is reported as such and not
            // searched for under HKEY_CURRENT_USER.
            DWORD err = OpenUnderSid(sid, sub, bCreate, sam, phKey);
            LocalFree(sid);
            return err;
        }
        if (sid)
            LocalFree(sid);
        CloseHandle(hToken);
    }
    return OpenOrCreate(HKEY_CURRENT_USER, sub, bCreate, sam, phKey);
}

// Copies n units of src to out at *pn; FALSE when that and a terminator do
// not fit cchOut.
BOOL Append(LPWSTR out, DWORD cchOut, DWORD *pn, LPCWSTR src, size_t n)
{
    // The extra unit is for the terminator. On FALSE neither the text nor *pn has changed.
    if (*pn + n + 1 > cchOut)
        return FALSE;
    memcpy(out + *pn, src, n * sizeof(WCHAR));
    *pn += (DWORD)n;
    out[*pn] = 0;
    return TRUE;
}

const WCHAR kCsrPrefix[] = {'C', 'S', 'R', '|', 0};

// "CSR|<server>\<queue>": the server, a backslash and the queue's value
// "Printer Driver" of the client-side-rendering key.
DWORD CsrPrinterPart(LPCWSTR pszRest, LPWSTR pszOut, DWORD cchOut)
{
    size_t nRest = PdTextLen(pszRest, 0x7FFF), cut = 0;
    while (cut < nRest && pszRest[cut] != '\\')
        ++cut;
    // Without a backslash there is no queue part to look up.
    if (cut == nRest)
        return ERROR_INVALID_PARAMETER;
    static const char kBase[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\"
                                "Client Side Rendering Print Provider\\Servers\\";
    static const char kPrinters[] = "\\Printers\\";
    const size_t nBase = sizeof kBase - 1, nPrinters = sizeof kPrinters - 1;
    // nRest still counts the backslash at cut, which is not copied, so the block has a unit to
    // spare besides the terminator. "SRV\Q1" gives "...\Servers\SRV\Printers\Q1".
    LPWSTR path = (LPWSTR)LocalAlloc(LPTR, (nBase + nRest + nPrinters + 1) * sizeof(WCHAR));
    if (!path)
        return ERROR_NOT_ENOUGH_MEMORY;
    size_t n = 0;
    for (size_t i = 0; i < nBase; i++)
        path[n++] = (WCHAR)kBase[i];
    memcpy(path + n, pszRest, cut * sizeof(WCHAR));
    n += cut;
    for (size_t i = 0; i < nPrinters; i++)
        path[n++] = (WCHAR)kPrinters[i];
    memcpy(path + n, pszRest + cut + 1, (nRest - cut - 1) * sizeof(WCHAR));
    HKEY key = NULL;
    DWORD err = (DWORD)RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
    LocalFree(path);
    if (err != ERROR_SUCCESS)
        return err;
    DWORD at = 0;
    const WCHAR sep[] = {'\\', 0};
    // at + 2 demands room for at least one unit of the value and its terminator, which also keeps
    // the size computed below from reaching zero.
    if (!Append(pszOut, cchOut, &at, pszRest, cut) || !Append(pszOut, cchOut, &at, sep, 1) || at + 2 > cchOut) {
        RegCloseKey(key);
        pszOut[0] = 0;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    // The value into the rest of the buffer, one unit kept for the
    // terminator the registry may leave out.
    DWORD type = 0, cb = (cchOut - at - 1) * sizeof(WCHAR);
    err = (DWORD)RegQueryValueExW(key, WSTR("Printer Driver"), NULL, &type, (LPBYTE)(pszOut + at), &cb);
    RegCloseKey(key);
    if (err == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ)
        err = ERROR_INVALID_DATA;
    // A value longer than the room left answers as the registry does
    // (ERROR_MORE_DATA); only a server part without room is
    // ERROR_INSUFFICIENT_BUFFER.
    if (err != ERROR_SUCCESS) {
        pszOut[0] = 0;
        return err;
    }
    // cb is now the size actually read. With 260 units and "SRV\" in front, at is 4 and cb at most
    // 510, so the terminator lands at index 259 at the latest.
    pszOut[at + cb / sizeof(WCHAR)] = 0;
    return ERROR_SUCCESS;
}

} // namespace

DWORD CreateUserRegKey(LPCWSTR pszSubKey, PHKEY phKey)
{
    return OpenUserKey(pszSubKey, TRUE, KEY_ALL_ACCESS, phKey);
}

DWORD OpenUserRegKey(LPCWSTR pszSubKey, REGSAM samDesired, PHKEY phKey)
{
    return OpenUserKey(pszSubKey, FALSE, samDesired, phKey);
}

DWORD BuildRegPrinterPart(LPCWSTR pszName, LPCWSTR pszServer, LPWSTR pszOut, DWORD cchOut)
{
    if (!pszName || !pszOut || !cchOut)
        return ERROR_INVALID_PARAMETER;
    pszOut[0] = 0;
    while (*pszName == '\\')
        ++pszName;
    size_t nName = PdTextLen(pszName, 0x7FFF);
    // The prefix is matched in upper case only, after the leading backslashes are gone. The server
    // argument plays no part for such names.
    if (nName >= 4 && memcmp(pszName, kCsrPrefix, 4 * sizeof(WCHAR)) == 0)
        return CsrPrinterPart(pszName + 4, pszOut, cchOut);
    DWORD at = 0;
    size_t nServer = pszServer ? PdTextLen(pszServer, 0x7FFF) : 0;
    BOOL ok;
    // The length test comes first so that pszName[nServer] stays inside the name. With server
    // "srv", "SRV\Laser" is kept, but "SRV2\Laser" has '2' at index 3 and becomes
    // "srv\SRV2\Laser".
    if (!nServer || (nName > nServer && pszName[nServer] == '\\' && PdTextEqualI(pszName, nServer, pszServer, nServer))) {
        ok = Append(pszOut, cchOut, &at, pszName, nName);
    } else {
        const WCHAR sep[] = {'\\', 0};
        ok = Append(pszOut, cchOut, &at, pszServer, nServer) && Append(pszOut, cchOut, &at, sep, 1) &&
             Append(pszOut, cchOut, &at, pszName, nName);
    }
    // The server and separator may already be written when the name does not fit, so the partial
    // result is cleared.
    if (!ok) {
        pszOut[0] = 0;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    return ERROR_SUCCESS;
}

DWORD GetRegPrinterName(LPCWSTR pszName, LPCWSTR pszServer, LPWSTR pszOut)
{
    // No size is passed in, so the caller's buffer must really hold REG_PRINTER_NAME_CCH units.
    return BuildRegPrinterPart(pszName, pszServer, pszOut, REG_PRINTER_NAME_CCH);
}
