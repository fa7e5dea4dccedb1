// The overlay form a record chose, by its file name, resolved against a
// printer's form list.
#include "pdbase.h"
#include "sheet/formlists.h"

#include <string.h>

namespace {

// The most characters of a stored path (a value of 520 bytes at most).
const DWORD kPathCch = 260;

// Value "Form<n>" (n is 1..OVLFORM_MAX_ENTRIES).
void FormValueName(DWORD n, WCHAR out[16])
{
    const WCHAR prefix[] = WSTR("Form");
    size_t len = 0;
    while (prefix[len]) {
        out[len] = prefix[len];
        len++;
    }
    WCHAR digits[8];
    int nd = 0;
    do {
        digits[nd++] = (WCHAR)('0' + n % 10);
        n /= 10;
    } while (n > 0 && nd < 7);
    while (nd)
        out[len++] = digits[--nd];
    out[len] = 0;
}

}  // namespace

void MakeOvlFormName(LPCWSTR pszPath, CHAR szOut[OVLFORM_NAME_BYTES])
{
    memset(szOut, 0, OVLFORM_NAME_BYTES);
    if (!pszPath)
        return;
    LPCWSTR name = pszPath;
    size_t len = 0;
    for (LPCWSTR p = pszPath; *p && len < kPathCch; p++, len++)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    const int cch = (int)(len - (size_t)(name - pszPath));
    if (cch <= 0)
        return;
    // The whole name first (a character may take several bytes), then cut.
    CHAR wide[kPathCch * 4];
    const int n = WideCharToMultiByte(CP_ACP, 0, name, cch, wide, (int)sizeof wide - 1, NULL, NULL);
    if (n <= 0)
        return;
    memcpy(szOut, wide, (size_t)(n < OVLFORM_NAME_BYTES - 1 ? n : OVLFORM_NAME_BYTES - 1));
}

BOOL IsOvlFormNamed(LPCWSTR pszPath, LPCSTR pszName)
{
    if (!pszPath || !pszName || !pszName[0])
        return FALSE;
    CHAR held[OVLFORM_NAME_BYTES];
    memcpy(held, pszName, OVLFORM_NAME_BYTES - 1);
    held[OVLFORM_NAME_BYTES - 1] = 0;
    CHAR name[OVLFORM_NAME_BYTES];
    MakeOvlFormName(pszPath, name);
    return name[0] && lstrcmpiA(name, held) == 0;
}

OVLSYNC SyncOvlFormName(OEMDEV *pOem, const LPCWSTR *ppPaths, int nPaths)
{
    if (!pOem)
        return OVLSYNC_NONAME;
    // The record's field may lack its terminator (outside input).
    CHAR name[OVLFORM_NAME_BYTES];
    memcpy(name, pOem->szOvlFname_PS, OVLFORM_NAME_BYTES - 1);
    name[OVLFORM_NAME_BYTES - 1] = 0;
    if (!name[0])
        return OVLSYNC_NONAME;
    if (!ppPaths || nPaths < 0)
        nPaths = 0;
    const int at = pOem->nFormListPos;
    if (at >= 0 && at < nPaths && IsOvlFormNamed(ppPaths[at], name))
        return OVLSYNC_SAME;
    for (int i = 0; i < nPaths; i++)
        if (IsOvlFormNamed(ppPaths[i], name)) {
            pOem->nFormListPos = (SHORT)i;
            return OVLSYNC_TAKEN;
        }
    if (!pOem->bOverlay)
        return OVLSYNC_NOTHELD;
    pOem->bOverlay = 0;
    return OVLSYNC_GONE;
}

BOOL KeepToPrinterForms(OEMDEV *pOem, HKEY hUserKey)
{
    if (!pOem || !hUserKey || !pOem->bOverlay || pOem->nFormListPos < 0 || !pOem->szOvlFname_PS[0])
        return FALSE;
    DWORD type = 0, count = 0, cb = sizeof count;
    if (RegQueryValueExW(hUserKey, WSTR("FormCount"), NULL, &type, (LPBYTE)&count, &cb) != ERROR_SUCCESS ||
        type != REG_DWORD || cb != sizeof count)
        count = 0;
    if (count > OVLFORM_MAX_ENTRIES)
        count = OVLFORM_MAX_ENTRIES;
    // Every path in one block; a value that cannot be read is an entry of
    // no name, so the places of the others stand.
    WCHAR *paths = count ? (WCHAR *)LocalAlloc(LPTR, (size_t)count * (kPathCch + 1) * sizeof(WCHAR)) : NULL;
    LPCWSTR *list = count ? (LPCWSTR *)LocalAlloc(LPTR, (size_t)count * sizeof(LPCWSTR)) : NULL;
    if (count && (!paths || !list)) {
        // Without the memory to read the list, the record stays as it came.
        if (paths)
            LocalFree(paths);
        if (list)
            LocalFree(list);
        return FALSE;
    }
    for (DWORD i = 0; i < count; i++) {
        WCHAR *path = paths + (size_t)i * (kPathCch + 1);
        WCHAR value[16];
        FormValueName(i + 1, value);
        DWORD t = 0, cbPath = kPathCch * sizeof(WCHAR);
        if (RegQueryValueExW(hUserKey, value, NULL, &t, (LPBYTE)path, &cbPath) != ERROR_SUCCESS || t != REG_SZ)
            path[0] = 0;
        path[kPathCch] = 0;
        list[i] = path;
    }
    const BYTE wasOn = pOem->bOverlay;
    const SHORT wasPos = pOem->nFormListPos;
    SyncOvlFormName(pOem, list, (int)count);
    if (paths)
        LocalFree(paths);
    if (list)
        LocalFree(list);
    return wasOn != pOem->bOverlay || wasPos != pOem->nFormListPos;
}
