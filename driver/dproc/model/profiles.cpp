// The per-user colour-profile lists.
#include "pdbase.h"
#include "model/profiles.h"
#include "pdmodule.h"
#include "system/prnquery.h"
#include "pdtext.h"
#include <string.h>

namespace {

// Indexed by the PROFLIST_ kinds, so the rows must keep the order of that enum. Kind 1, for
// example, keeps its count in "ICCSmNum" and its records in "ICCSm0", "ICCSm1" and so on.
const struct {
    const WCHAR *key;
    const WCHAR *count;
    const WCHAR *record; /* wsprintfW format of the record value */
} kLists[PROFLIST_KINDS] = {
    {WSTR("RGB Source Profiles"), WSTR("RGBScNum"), WSTR("RGBSc%d")},
    {WSTR("Simulation Profiles"), WSTR("ICCSmNum"), WSTR("ICCSm%d")},
    {WSTR("Destination Profiles"), WSTR("DESTiNum"), WSTR("DESTi%d")},
};

#define PROF_PATH_CCH 1024

// "Software\<maker>\<driver>\<printer>\Printer Resident\<list>\".
BOOL BuildProfilePath(HANDLE hPrinter, int nKind, LPWSTR pszPath)
{
    WCHAR printer[MAX_PATH], driver[PRN_DRIVER_NAME_CCH];
    // Both names are part of the path, so failing to get either one fails the whole build.
    if (!QueryPrnName(hPrinter, printer, MAX_PATH) || !QueryPrnDriverName(hPrinter, driver))
        return FALSE;
    // For "\\server\printer" the path goes on with "server\printer". The backslash inside stays,
    // and the registry takes it as a key separator, so such a printer sits one key deeper than a
    // local one.
    LPCWSTR name = printer;
    while (*name == '\\')
        name++;
    // nKind is used as an index without a check here; both callers test its range first.
    const WCHAR *parts[] = {WSTR("Software\\"), PdModule()->Model.szMakerName, WSTR("\\"), driver, WSTR("\\"), name,
                            WSTR("\\Printer Resident\\"), kLists[nKind].key, WSTR("\\")};
    size_t n = 0;
    for (const WCHAR *p : parts) {
        size_t k = PdTextLen(p, PROF_PATH_CCH);
        // The 1 keeps room for the closing zero. A path that does not fit fails instead of being
        // cut, as a cut path would name a different key.
        if (n + k + 1 > PROF_PATH_CCH)
            return FALSE;
        memcpy(pszPath + n, p, k * sizeof(WCHAR));
        n += k;
    }
    pszPath[n] = 0;
    return TRUE;
}

} // namespace

DWORD GetRegProfList(HANDLE hPrinter, int nKind, PROFINFO **ppList, LONG *pnCount)
{
    // A bad argument returns before *ppList is written. From the allocation on the caller owns the
    // block, even when an error is returned.
    if (!ppList || !pnCount || nKind < 0 || nKind >= PROFLIST_KINDS)
        return ERROR_INVALID_PARAMETER;
    PROFINFO *list = (PROFINFO *)LocalAlloc(LPTR, PROFLIST_BYTES);
    *ppList = list;
    if (!list)
        return 0;
    WCHAR path[PROF_PATH_CCH];
    if (!BuildProfilePath(hPrinter, nKind, path))
        return ERROR_INVALID_PARAMETER;
    HKEY hKey;
    LONG err = RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &hKey);
    if (err != ERROR_SUCCESS)
        return (DWORD)err;
    DWORD count = 0, type = 0, cb = sizeof count;
    // The count is accepted only as a four-byte REG_DWORD. Otherwise the function still returns 0,
    // with *pnCount unchanged and the records zero.
    if (RegQueryValueExW(hKey, kLists[nKind].count, NULL, &type, (LPBYTE)&count, &cb) == ERROR_SUCCESS &&
        type == REG_DWORD && cb == sizeof count) {
        // Keeps the writes to list inside its 12 records: a stored count of 30 is read, and
        // reported, as 12.
        if (count > PROFLIST_MAX)
            count = PROFLIST_MAX;
        *pnCount = (LONG)count;
        for (DWORD i = 0; i < count; i++) {
            WCHAR name[32];
            wsprintfW(name, kLists[nKind].record, (int)i);
            // Each value is read into a cleared local record, so a value shorter than the record
            // leaves the rest zero and a failed read leaves the list untouched. cbRec is set anew
            // each time because the query overwrites it.
            PROFINFO rec;
            memset(&rec, 0, sizeof rec);
            DWORD cbRec = sizeof rec;
            // A value that is missing, of another type or longer than a record is skipped, but its
            // row stays in place. Later records therefore keep their index, and the reported count
            // still includes the empty row.
            if (RegQueryValueExW(hKey, name, NULL, &type, (LPBYTE)&rec, &cbRec) != ERROR_SUCCESS || type != REG_BINARY)
                continue;
            // The names end inside their fields whatever the value held.
            rec.szProfileName[40] = 0;
            rec.szDownloadName[40] = 0;
            list[i] = rec;
        }
    }
    RegCloseKey(hKey);
    return 0;
}

void SetRegProfList(HANDLE hPrinter, int nKind, const PROFINFO *pList, LONG nCount)
{
    // A null list is accepted with a count of 0, which stores an empty list. Otherwise pList must
    // hold nCount records.
    if (nKind < 0 || nKind >= PROFLIST_KINDS || nCount < 0 || (nCount > 0 && !pList))
        return;
    WCHAR path[PROF_PATH_CCH];
    if (!BuildProfilePath(hPrinter, nKind, path))
        return;
    HKEY hKey;
    // Creates the missing keys along the path or opens the existing one. The function returns
    // nothing, so a failure here is not reported to the caller.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, NULL, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, NULL, &hKey, NULL) != ERROR_SUCCESS)
        return;
    DWORD count = (DWORD)nCount;
    if (RegSetValueExW(hKey, kLists[nKind].count, 0, REG_DWORD, (const BYTE *)&count, sizeof count) == ERROR_SUCCESS) {
        for (DWORD i = 0; i < count; i++) {
            WCHAR name[32];
            wsprintfW(name, kLists[nKind].record, (int)i);
            // The record is stored as its raw bytes, which makes the layout of PROFINFO the stored
            // format. Changing the struct would change how lists already saved are read back.
            if (RegSetValueExW(hKey, name, 0, REG_BINARY, (const BYTE *)&pList[i], sizeof(PROFINFO)) != ERROR_SUCCESS)
                break;
        }
    }
    RegCloseKey(hKey);
}

// This and the five functions after it fix the list kind and pass the rest on, so the rules for
// ownership, errors and counts are those of GetRegProfList and SetRegProfList.
DWORD GetRegRGBSrcProfList(HANDLE hPrinter, PROFINFO **ppList, LONG *pnCount)
{
    return GetRegProfList(hPrinter, PROFLIST_RGBSOURCE, ppList, pnCount);
}
DWORD GetRegSimuProfList(HANDLE hPrinter, PROFINFO **ppList, LONG *pnCount)
{
    return GetRegProfList(hPrinter, PROFLIST_SIMULATION, ppList, pnCount);
}
DWORD GetRegDestProfList(HANDLE hPrinter, PROFINFO **ppList, LONG *pnCount)
{
    return GetRegProfList(hPrinter, PROFLIST_DESTINATION, ppList, pnCount);
}
void SetRegRGBSrcProfList(HANDLE hPrinter, const PROFINFO *pList, LONG nCount)
{
    SetRegProfList(hPrinter, PROFLIST_RGBSOURCE, pList, nCount);
}
void SetRegSimuProfList(HANDLE hPrinter, const PROFINFO *pList, LONG nCount)
{
    SetRegProfList(hPrinter, PROFLIST_SIMULATION, pList, nCount);
}
void SetRegDestProfList(HANDLE hPrinter, const PROFINFO *pList, LONG nCount)
{
    SetRegProfList(hPrinter, PROFLIST_DESTINATION, pList, nCount);
}
