// The stored watermark lists: public in the printer's data, private and
// the display order under the user's key of the printer.
#include "stores/wmstore.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "system/prnquery.h"

#include <string.h>
#include <winspool.h>

namespace {

// The same value name holds the count in the printer's data and under the user's key.
const WCHAR kCount[] = WSTR("WMInfoCnt");
const WCHAR *const kOrderKey = WMORDER_SUBKEY;

// Record names count from 1, so callers pass their index plus one: index 0 is stored as
// WaterMark1.
void RecordName(WCHAR *out, int n)
{
    wsprintfW(out, WSTR("WaterMark%d"), n);
}

// Order names count from 0 and are padded to two digits: entry 7 is WMOrder07.
void OrderName(WCHAR *out, int n)
{
    wsprintfW(out, WSTR("WMOrder%02d"), n);
}

// The records of the module's default table: the run before the first
// record without a name.
int DefaultTable(const WMARKINFO **ppTable)
{
    PDUIMODEL *pUi = PdModule() ? PdModule()->pUi : NULL;
    *ppTable = NULL;
    if (!pUi)
        return 0;
    int n = 0;
    // The row bound is tested before the title, so a table with every row named ends the run
    // without reading past it.
    while (n < WMARK_TABLE_ROWS && HasWMarkTitle(&pUi->WmkTable[n]))
        n++;
    *ppTable = pUi->WmkTable;
    return n;
}

// Needs a handle that may set printer data. An empty default table still stores a count of 0, so
// later calls find a list and change nothing.
BOOL WriteDefaults(HANDLE h)
{
    const WMARKINFO *table;
    int n = DefaultTable(&table);
    DWORD type = 0, cnt = 0, cb = 0;
    // A printer that has a list keeps it: the defaults never overwrite
    // watermarks made there.
    if (GetPrinterDataW(h, (LPWSTR)kCount, &type, (BYTE *)&cnt, sizeof cnt, &cb) == ERROR_SUCCESS)
        return TRUE;
    BOOL ok = TRUE;
    // A failed record does not stop the loop, but it keeps the count from being written, so the
    // next call tries the defaults again.
    for (int i = 0; i < n; i++) {
        WCHAR name[32];
        RecordName(name, i + 1);
        if (SetPrinterDataW(h, name, REG_BINARY, (BYTE *)&table[i], sizeof(WMARKINFO)) != ERROR_SUCCESS)
            ok = FALSE;
    }
    // The count last: a list is only there once all its records are.
    DWORD count = (DWORD)n;
    if (ok && SetPrinterDataW(h, (LPWSTR)kCount, REG_DWORD, (BYTE *)&count, sizeof count) != ERROR_SUCCESS)
        ok = FALSE;
    return ok;
}

// Returns null when the path cannot be built or the key cannot be opened; otherwise the caller
// closes the key. Without bCreate the key is opened for reading only.
HKEY OpenUserKey(LPCWSTR pszPrinter, LPCWSTR pszDriver, BOOL bCreate, LPCWSTR pszSub = NULL)
{
    WCHAR path[600];
    // The limit of 560 leaves 40 characters of the buffer for the backslash, the subkey's name and
    // the terminator, which lstrcatW appends without a length check.
    if (!BuildWMarkUserKeyPath(pszPrinter, pszDriver, path, 560))
        return NULL;
    if (pszSub) {
        lstrcatW(path, WSTR("\\"));
        lstrcatW(path, pszSub);
    }
    HKEY k = NULL;
    LONG r = bCreate ? RegCreateKeyW(HKEY_CURRENT_USER, path, &k)
                     : RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &k);
    return r == ERROR_SUCCESS ? k : NULL;
}

// *pn is set only on success; a value that is not exactly four bytes long counts as no count.
BOOL ReadCount(HKEY k, DWORD *pn)
{
    DWORD type = 0, v = 0, cb = sizeof v;
    if (RegQueryValueExW(k, kCount, NULL, &type, (BYTE *)&v, &cb) != ERROR_SUCCESS || cb != sizeof v)
        return FALSE;
    *pn = v;
    return TRUE;
}

} // namespace

PDEXPORT BOOL WINAPI Prc_RegDefWMarkW(LPCWSTR pszPrinterName)
{
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ALL_ACCESS};
    HANDLE h = NULL;
    if (!OpenPrinterW((LPWSTR)pszPrinterName, &h, &pd) || !h)
        return FALSE;
    BOOL ok = WriteDefaults(h);
    // ClosePrinter stands first so that the handle is closed even when the writing failed.
    return ClosePrinter(h) && ok;
}

PDEXPORT BOOL WINAPI Prc_RegDefWMarkA(LPCSTR pszPrinterName)
{
    if (!pszPrinterName)
        return FALSE;
    WCHAR name[260] = {};
    // The length of -1 converts the terminator too, and a name that does not fit makes the call
    // fail instead of being cut short.
    if (!MultiByteToWideChar(CP_ACP, 0, pszPrinterName, -1, name, 259))
        return FALSE;
    return Prc_RegDefWMarkW(name);
}

// An empty list is saved with a count of 0 but still needs a non-null pList. The first failed
// record ends the writing and leaves the stored count as it was.
BOOL SavePublicWMarkList(LPCWSTR pszPrinter, const WMARKINFO *pList, int nCount)
{
    if (!pList || nCount < 0)
        return FALSE;
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ACCESS_ADMINISTER};
    HANDLE h = NULL;
    if (!OpenPrinterW((LPWSTR)pszPrinter, &h, &pd) || !h)
        return FALSE;
    DWORD type = 0, old = 0, cb = 0;
    BOOL hadOld = GetPrinterDataW(h, (LPWSTR)kCount, &type, (BYTE *)&old, sizeof old, &cb) == ERROR_SUCCESS &&
                  cb == sizeof old;
    BOOL ok = TRUE;
    for (int i = 0; ok && i < nCount; i++) {
        WCHAR name[32];
        RecordName(name, i + 1);
        ok = SetPrinterDataW(h, name, REG_BINARY, (BYTE *)&pList[i], sizeof(WMARKINFO)) == ERROR_SUCCESS;
    }
    DWORD count = (DWORD)nCount;
    if (ok)
        ok = SetPrinterDataW(h, (LPWSTR)kCount, REG_DWORD, (BYTE *)&count, sizeof count) == ERROR_SUCCESS;
    // Values above the new count are emptied once the new list stands.
    if (ok && hadOld) {
        // The cap bounds the loop below whatever number was stored.
        if (old > WMSTORE_MAX_RECORDS)
            old = WMSTORE_MAX_RECORDS;
        // With 5 old records and 3 new ones, i runs over 3 and 4 and empties WaterMark4 and
        // WaterMark5. Failures here do not change the result, as the new count already hides these
        // records.
        for (DWORD i = count; i < old; i++) {
            WCHAR name[32];
            RecordName(name, (int)i + 1);
            SetPrinterDataW(h, name, REG_BINARY, (BYTE *)"", 0);
        }
    }
    ClosePrinter(h);
    return ok;
}

// Returns the number of records, or 0 when the user has no key; *ppList is then left untouched, so
// the caller sets it beforehand.
int LoadPrivateWMarkList(LPCWSTR, LPCWSTR pszPrinter, LPCWSTR pszDriver, WMARKINFO **ppList)
{
    if (!ppList)
        return 0;
    HKEY k = OpenUserKey(pszPrinter, pszDriver, FALSE);
    if (!k)
        return 0;
    int n = ReadPrivateWMarkList(k, ppList);
    RegCloseKey(k);
    return n;
}

// Unlike the public list, a null pList is accepted with a count of 0, which empties the stored
// list.
BOOL SavePrivateWMarkList(LPCWSTR, LPCWSTR pszPrinter, LPCWSTR pszDriver, const WMARKINFO *pList, int nCount)
{
    if ((!pList && nCount > 0) || nCount < 0)
        return FALSE;
    HKEY k = OpenUserKey(pszPrinter, pszDriver, TRUE);
    if (!k)
        return FALSE;
    DWORD old = 0;
    BOOL hadOld = ReadCount(k, &old);
    BOOL ok = TRUE;
    for (int i = 0; ok && i < nCount; i++) {
        WCHAR name[32];
        RecordName(name, i + 1);
        ok = RegSetValueExW(k, name, 0, REG_BINARY, (const BYTE *)&pList[i], sizeof(WMARKINFO)) == ERROR_SUCCESS;
    }
    DWORD count = (DWORD)nCount;
    if (ok)
        ok = RegSetValueExW(k, kCount, 0, REG_DWORD, (const BYTE *)&count, sizeof count) == ERROR_SUCCESS;
    // The old values beyond the new list go once the new count stands.
    if (ok && hadOld) {
        if (old > WMSTORE_MAX_RECORDS)
            old = WMSTORE_MAX_RECORDS;
        // Going from 4 records to 2 deletes WaterMark3 and WaterMark4; a value already missing is
        // no error.
        for (DWORD i = count; i < old; i++) {
            WCHAR name[32];
            RecordName(name, (int)i + 1);
            RegDeleteValueW(k, name);
        }
    }
    RegCloseKey(k);
    return ok;
}

int LoadWMarkOrder(LPCWSTR, LPCWSTR pszPrinter, LPCWSTR pszDriver, int nPublic, const WMARKINFO *pPublic,
                   int nPrivate, const WMARKINFO *pPrivate, WMORDER **ppOrder)
{
    HKEY k = OpenUserKey(pszPrinter, pszDriver, FALSE, kOrderKey);
    // A key that cannot be opened does not end the call: the null handle is passed on with both
    // lists, and ReadWMarkOrder settles the result.
    int n = ReadWMarkOrder(k, nPublic, pPublic, nPrivate, pPrivate, ppOrder);
    if (k)
        RegCloseKey(k);
    return n;
}

BOOL SaveWMarkOrder(LPCWSTR, LPCWSTR pszPrinter, LPCWSTR pszDriver, const WMORDER *pOrder, int nCount)
{
    if ((!pOrder && nCount > 0) || nCount < 0)
        return FALSE;
    HKEY k = OpenUserKey(pszPrinter, pszDriver, TRUE, kOrderKey);
    if (!k)
        return FALSE;
    // No count is stored with the order, so the old entries go before the new ones are written;
    // otherwise a shorter order would keep the tail of the longer one. The deletion runs from
    // WMOrder00 to the first name that is missing, at most through WMOrder99.
    for (int n = 0; n < 100; n++) {
        WCHAR name[32];
        OrderName(name, n);
        if (RegDeleteValueW(k, name) != ERROR_SUCCESS)
            break;
    }
    BOOL ok = TRUE;
    for (int i = 0; ok && i < nCount; i++) {
        WCHAR name[32];
        OrderName(name, i);
        ok = RegSetValueExW(k, name, 0, REG_BINARY, (const BYTE *)&pOrder[i], sizeof(WMORDER)) == ERROR_SUCCESS;
    }
    RegCloseKey(k);
    return ok;
}
