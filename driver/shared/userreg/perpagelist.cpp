// The per-page lists of a user and a printer in the user's registry hive.
#include "pdbase.h"
#include "userreg/perpagelist.h"
#include "userreg/userkey.h"
#include "base/pdmodbase.h"
#include "pdtext.h"
#include <string.h>

namespace {

// Loads and stores numbered per-page lists, one registry key for each list, holding a name, a
// count, one binary value per entry numbered from 1, and a tab paper block. The Get and Set calls
// build the path, open the key, hand it to the reader or writer and close it again. The reader
// distrusts what it finds: sizes are checked and the count is limited, so a damaged key gives a
// shorter or empty list. The writer stops at the first failure and does not undo what it has
// written.
const WCHAR kName[] = {'I', 'n', 't', 'e', 'r', 'S', 'h', 'e', 'e', 't', 'L', 'i', 's', 't', 'N', 'a', 'm', 'e', 0};
const WCHAR kCount[] = {'I', 'S', 'P', 'a', 'g', 'e', 'L', 'i', 's', 't', 'N', 'u', 'm', 0};
const WCHAR kTab[] = {'T', 'a', 'b', 'S', 'e', 't', 't', 'i', 'n', 'g', 'D', 'a', 't', 'a', 0};

// "ISPageListData<u>".
void EntryValueName(DWORD u, WCHAR (&name)[32])
{
    DWORD n = 0;
    name[0] = 0;
    PdAppendText(name, 32, &n, "ISPageListData");
    PdAppendNumber(name, 32, &n, u);
}

} // namespace

BOOL BuildInterSheetListPath(LPCWSTR pszMaker, LPCWSTR pszDriver, LPCWSTR pszPrinterPart, int nList, LPWSTR pszOut,
                             DWORD cchOut)
{
    if (!pszOut || !cchOut)
        return FALSE;
    DWORD n = 0;
    pszOut[0] = 0;
    // The chain stops at the first part that does not fit, and null names count as empty. A cut
    // path is emptied below, so that it cannot be used as the path of another key.
    BOOL ok = PdAppendText(pszOut, cchOut, &n, "Software\\") && PdAppendText(pszOut, cchOut, &n, pszMaker ? pszMaker : WSTR("")) &&
              PdAppendText(pszOut, cchOut, &n, "\\") && PdAppendText(pszOut, cchOut, &n, pszDriver ? pszDriver : WSTR("")) &&
              PdAppendText(pszOut, cchOut, &n, "\\") &&
              PdAppendText(pszOut, cchOut, &n, pszPrinterPart ? pszPrinterPart : WSTR("")) &&
              PdAppendText(pszOut, cchOut, &n, "\\InterSheetList") && PdAppendNumber(pszOut, cchOut, &n, nList);
    if (!ok)
        pszOut[0] = 0;
    return ok;
}

PERPAGELIST *ReadInterSheetListKey(HKEY hKey, BOOL bSkipHidden)
{
    PERPAGELIST *list = (PERPAGELIST *)GlobalAlloc(GPTR, sizeof(PERPAGELIST));
    if (!list)
        return NULL;
    // Without a key the result is an empty list, not null; null means only that memory ran out.
    if (!hKey)
        return list;
    DWORD type = 0, cb = sizeof list->szName;
    if (RegQueryValueExW(hKey, kName, NULL, &type, (LPBYTE)list->szName, &cb) != ERROR_SUCCESS || type != REG_SZ)
        memset(list->szName, 0, sizeof list->szName);
    // The registry does not guarantee a terminator in a stored text, so one is forced.
    list->szName[PERPAGE_NAME_CCH - 1] = 0;

    DWORD count = 0;
    cb = sizeof count;
    if (RegQueryValueExW(hKey, kCount, NULL, &type, (LPBYTE)&count, &cb) != ERROR_SUCCESS || type != REG_DWORD ||
        cb != sizeof count)
        count = 0;
    // No more entries than the key holds values: a damaged count cannot ask
    // for a block of any size.
    DWORD values = 0;
    if (count && RegQueryInfoKeyW(hKey, NULL, NULL, NULL, NULL, NULL, NULL, &values, NULL, NULL, NULL, NULL) ==
                     ERROR_SUCCESS &&
        count > values)
        count = values;
    if (count) {
        BYTE *entries = (BYTE *)GlobalAlloc(GPTR, (SIZE_T)count * PERPAGE_ENTRY_SIZE);
        if (!entries) {
            GlobalFree(list);
            return NULL;
        }
        DWORD kept = 0;
        for (DWORD u = 1; u <= count; u++) {
            WCHAR name[32];
            EntryValueName(u, name);
            // The slot follows kept, not u, so skipped entries leave no gap: with entry 2 of 3
            // hidden, entry 3 goes to slot 1 and nCount becomes 2.
            BYTE *slot = entries + (SIZE_T)kept * PERPAGE_ENTRY_SIZE;
            cb = PERPAGE_ENTRY_SIZE;
            // A missing or wrong-sized entry ends the list; the entries before it stay.
            if (RegQueryValueExW(hKey, name, NULL, &type, slot, &cb) != ERROR_SUCCESS || cb != PERPAGE_ENTRY_SIZE) {
                memset(slot, 0, PERPAGE_ENTRY_SIZE);
                break;
            }
            WORD hidden;
            memcpy(&hidden, slot + PERPAGE_ENTRY_HIDDEN, sizeof hidden);
            if (bSkipHidden && hidden) {
                memset(slot, 0, PERPAGE_ENTRY_SIZE);
                continue;
            }
            ++kept;
        }
        // pEntries can be non-null while nCount is 0, so nCount tells whether there are entries.
        list->pEntries = entries;
        list->nCount = kept;
    }

    // Reading into a local buffer keeps TabPaper zero when the stored value has another size.
    BYTE tab[PERPAGE_TABPAPER_SIZE];
    cb = sizeof tab;
    if (RegQueryValueExW(hKey, kTab, NULL, &type, tab, &cb) == ERROR_SUCCESS && cb == sizeof tab)
        memcpy(list->TabPaper, tab, sizeof tab);
    return list;
}

BOOL WriteInterSheetListKey(HKEY hKey, const PERPAGELIST *pList)
{
    if (!hKey || !pList)
        return FALSE;
    WCHAR name[PERPAGE_NAME_CCH];
    PdCopyText(name, PERPAGE_NAME_CCH, pList->szName, PERPAGE_NAME_CCH);
    DWORD cbName = (DWORD)((PdTextLen(name, PERPAGE_NAME_CCH) + 1) * sizeof(WCHAR));
    if (RegSetValueExW(hKey, kName, 0, REG_SZ, (const BYTE *)name, cbName) != ERROR_SUCCESS)
        return FALSE;
    DWORD count = pList->pEntries ? pList->nCount : 0;
    for (DWORD u = 1; u <= count; u++) {
        WCHAR value[32];
        EntryValueName(u, value);
        if (RegSetValueExW(hKey, value, 0, REG_BINARY, pList->pEntries + (SIZE_T)(u - 1) * PERPAGE_ENTRY_SIZE,
                           PERPAGE_ENTRY_SIZE) != ERROR_SUCCESS)
            return FALSE;
    }
    // The count is written after the entries, so a failed entry returns with the old count still
    // in place. Entries left from a longer list stay in the key, but lie beyond the count the
    // reader walks to.
    return RegSetValueExW(hKey, kCount, 0, REG_DWORD, (const BYTE *)&count, sizeof count) == ERROR_SUCCESS &&
           RegSetValueExW(hKey, kTab, 0, REG_BINARY, pList->TabPaper, PERPAGE_TABPAPER_SIZE) == ERROR_SUCCESS;
}

HKEY OpenRegInterSheetList(LPCWSTR pszMaker, LPCWSTR pszPrinter, LPCWSTR pszDriver, int nList, BOOL bWrite)
{
    (void)pszMaker;  // the process's maker name decides
    WCHAR part[REG_PRINTER_NAME_CCH];
    if (!pszPrinter || GetRegPrinterName(pszPrinter, NULL, part) != ERROR_SUCCESS)
        return NULL;
    WCHAR path[3 * MAX_PATH + 64];
    if (!BuildInterSheetListPath(PdMakerName(), pszDriver, part, nList, path, ARRAYSIZE(path)))
        return NULL;
    HKEY key = NULL;
    // Reading does not create a missing key; writing does.
    DWORD err = bWrite ? CreateUserRegKey(path, &key) : OpenUserRegKey(path, KEY_READ, &key);
    return err == ERROR_SUCCESS ? key : NULL;
}

PERPAGELIST *GetRegInterSheetList(LPCWSTR pszMaker, LPCWSTR pszPrinter, LPCWSTR pszDriver, int nList)
{
    HKEY key = OpenRegInterSheetList(pszMaker, pszPrinter, pszDriver, nList, FALSE);
    // key may be null here, which gives an empty list. The caller owns the result and its pEntries
    // block, two separate GlobalAlloc blocks.
    PERPAGELIST *list = ReadInterSheetListKey(key, FALSE);
    if (key)
        RegCloseKey(key);
    return list;
}

BOOL SetRegInterSheetList(LPCWSTR pszMaker, LPCWSTR pszPrinter, LPCWSTR pszDriver, int nList,
                          const PERPAGELIST *pList)
{
    if (!pList)
        return FALSE;
    HKEY key = OpenRegInterSheetList(pszMaker, pszPrinter, pszDriver, nList, TRUE);
    if (!key)
        return FALSE;
    BOOL ok = WriteInterSheetListKey(key, pList);
    RegCloseKey(key);
    return ok;
}
