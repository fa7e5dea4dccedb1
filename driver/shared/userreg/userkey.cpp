// The per-user settings key and the SID text of a token's user.
#include "pdbase.h"
#include "userreg/userkey.h"
#include "pdtext.h"
#include <string.h>

namespace {

typedef BOOL(WINAPI *PFN_ConvertSidToStringSidW)(PSID, LPWSTR *);

// Appends "%lu" of a number; FALSE when it does not fit.
BOOL AppendNumber(LPWSTR out, DWORD cchOut, DWORD *pn, unsigned long long v)
{
    WCHAR digits[24];
    int k = 0;
    do {
        digits[k++] = (WCHAR)('0' + v % 10);
        v /= 10;
    } while (v);
    if (*pn + k + 1 > cchOut)
        return FALSE;
    while (k)
        out[(*pn)++] = digits[--k];
    out[*pn] = 0;
    return TRUE;
}

BOOL AppendChars(LPWSTR out, DWORD cchOut, DWORD *pn, const char *s)
{
    size_t k = strlen(s);
    if (*pn + k + 1 > cchOut)
        return FALSE;
    for (size_t i = 0; i < k; i++)
        out[(*pn)++] = (WCHAR)s[i];
    out[*pn] = 0;
    return TRUE;
}

// The key under HKEY_USERS named by the SID text and the subkey.
DWORD CreateUnderSid(LPCWSTR pszSid, LPCWSTR pszSubKey, PHKEY phKey)
{
    size_t ns = PdTextLen(pszSid, 0x7FFF), nk = PdTextLen(pszSubKey, 0x7FFF);
    LPWSTR path = (LPWSTR)LocalAlloc(LPTR, (ns + 1 + nk + 1) * sizeof(WCHAR));
    if (!path)
        return ERROR_NOT_ENOUGH_MEMORY;
    memcpy(path, pszSid, ns * sizeof(WCHAR));
    if (nk) {
        path[ns] = '\\';
        memcpy(path + ns + 1, pszSubKey, nk * sizeof(WCHAR));
    }
    DWORD err = (DWORD)RegCreateKeyExW(HKEY_USERS, path, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                                       phKey, NULL);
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
    BOOL ok = AppendChars(pszOut, cchOut, &n, "S-") && AppendNumber(pszOut, cchOut, &n, SID_REVISION) &&
              AppendChars(pszOut, cchOut, &n, "-");
    if (ok && a->Value[0] == 0 && a->Value[1] == 0) {
        ok = AppendNumber(pszOut, cchOut, &n,
                          ((DWORD)a->Value[2] << 24) | ((DWORD)a->Value[3] << 16) | ((DWORD)a->Value[4] << 8) |
                              a->Value[5]);
    } else if (ok) {
        static const char hex[] = "0123456789abcdef";
        ok = AppendChars(pszOut, cchOut, &n, "0x");
        for (int i = 0; ok && i < 6; i++) {
            char two[3] = {hex[a->Value[i] >> 4], hex[a->Value[i] & 15], 0};
            ok = AppendChars(pszOut, cchOut, &n, two);
        }
    }
    UCHAR count = *GetSidSubAuthorityCount(pSid);
    for (UCHAR i = 0; ok && i < count; i++)
        ok = AppendChars(pszOut, cchOut, &n, "-") && AppendNumber(pszOut, cchOut, &n, *GetSidSubAuthority(pSid, i));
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
        if (n && n + 14 < cchWork) {
            PdCopyText(pWork + n, cchWork - n, WSTR("\\ADVAPI32.DLL"));
            HMODULE h = LoadLibraryW(pWork);
            if (h) {
                PFN_ConvertSidToStringSidW pfn =
                    (PFN_ConvertSidToStringSidW)(void *)GetProcAddress(h, "ConvertSidToStringSidW");
                err = ERROR_PROC_NOT_FOUND;
                if (pfn) {
                    SetLastError(NO_ERROR);
                    ok = pfn(pSid, ppszText);
                    err = ok ? NO_ERROR : GetLastError();
                }
                FreeLibrary(h);
            }
        }
    }
    if (pWork)
        LocalFree(pWork);
    SetLastError(err);
    return ok;
}

DWORD GetTokenSidString(HANDLE hToken, LPWSTR pszOut, LPDWORD pcchOut)
{
    if (!pcchOut)
        return ERROR_INVALID_PARAMETER;
    DWORD cb = 0;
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
    PSID sid = user->User.Sid;
    LPWSTR sys = NULL, text = NULL;
    LPWSTR work = (LPWSTR)LocalAlloc(LPTR, 520);
    if (work && ConvertSidToStringSidByName(sid, &sys, work) && sys) {
        text = sys;
    } else {
        // The system's conversion is missing: the same text built by hand,
        // in room for every sub-authority.
        DWORD cch = 22 * (DWORD)*GetSidSubAuthorityCount(sid) + 58;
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
    if (pszOut && *pcchOut >= len + 1)
        memcpy(pszOut, text, (len + 1) * sizeof(WCHAR));
    else
        err = ERROR_INSUFFICIENT_BUFFER;
    *pcchOut = len + 1;
    LocalFree(text);
    LocalFree(user);
    return err;
}

DWORD CreateUserRegKey(LPCWSTR pszSubKey, PHKEY phKey)
{
    if (!phKey)
        return ERROR_INVALID_PARAMETER;
    LPCWSTR sub = pszSubKey ? pszSubKey : WSTR("");
    HANDLE hToken = NULL;
    BOOL haveToken = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &hToken);
    if (!haveToken && GetLastError() == ERROR_NO_TOKEN)
        haveToken = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken);
    if (haveToken) {
        DWORD cch = 0;
        LPWSTR sid = NULL;
        if (GetTokenSidString(hToken, NULL, &cch) == ERROR_INSUFFICIENT_BUFFER &&
            (sid = (LPWSTR)LocalAlloc(LPTR, cch * sizeof(WCHAR))) != NULL &&
            GetTokenSidString(hToken, sid, &cch) == NO_ERROR) {
            CloseHandle(hToken);
            DWORD err = CreateUnderSid(sid, sub, phKey);
            LocalFree(sid);
            return err;
        }
        if (sid)
            LocalFree(sid);
        CloseHandle(hToken);
    }
    return (DWORD)RegCreateKeyExW(HKEY_CURRENT_USER, sub, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                                  phKey, NULL);
}
