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

const WCHAR kCount[] = WSTR("WMInfoCnt");
const WCHAR kOrderKey[] = WSTR("WMOrder");

void RecordName(WCHAR *out, int n)
{
    wsprintfW(out, WSTR("WaterMark%d"), n);
}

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
    while (n < WMARK_TABLE_ROWS && HasWMarkTitle(&pUi->WmkTable[n]))
        n++;
    *ppTable = pUi->WmkTable;
    return n;
}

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

WMARKINFO *AllocRecords(DWORD n)
{
    return (WMARKINFO *)LocalAlloc(LPTR, ((SIZE_T)n + 1) * sizeof(WMARKINFO));
}

HKEY OpenUserKey(LPCWSTR pszPrinter, LPCWSTR pszDriver, BOOL bCreate, LPCWSTR pszSub = NULL)
{
    WCHAR path[600];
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

BOOL ReadCount(HKEY k, DWORD *pn)
{
    DWORD type = 0, v = 0, cb = sizeof v;
    if (RegQueryValueExW(k, kCount, NULL, &type, (BYTE *)&v, &cb) != ERROR_SUCCESS || cb != sizeof v)
        return FALSE;
    *pn = v;
    return TRUE;
}

} // namespace

void TerminateWMarkTexts(WMARKINFO *p)
{
    alignas(8) WMARKINFO w;
    memcpy(&w, p, sizeof w);
    w.szKey[sizeof w.szKey - 1] = 0;
    w.szWmkTitle[31] = 0;
    w.szWmkStr[128] = 0;
    w.szFontName[31] = 0;
    memcpy(p, &w, sizeof w);
}

BOOL HasWMarkTitle(const WMARKINFO *p)
{
    WCHAR c;
    memcpy(&c, (const BYTE *)p + offsetof(WMARKINFO, szWmkTitle), sizeof c);
    return c != 0;
}

BOOL BuildWMarkUserKeyPath(LPCWSTR pszPrinter, LPCWSTR pszDriver, LPWSTR pszOut, DWORD cchOut)
{
    if (!pszPrinter || !pszDriver || !pszOut)
        return FALSE;
    while (*pszPrinter == '\\')
        pszPrinter++;
    const WCHAR *maker = PdModule() ? PdModule()->Model.szMakerName : WSTR("");
    size_t need = 9 + PdTextLen(maker, 0x7FFF) + 1 + PdTextLen(pszDriver, 0x7FFF) + 1 + PdTextLen(pszPrinter, 0x7FFF);
    if (need + 1 > cchOut)
        return FALSE;
    PdCopyText(pszOut, cchOut, WSTR("Software\\"));
    lstrcatW(pszOut, maker);
    lstrcatW(pszOut, WSTR("\\"));
    lstrcatW(pszOut, pszDriver);
    lstrcatW(pszOut, WSTR("\\"));
    lstrcatW(pszOut, pszPrinter);
    return TRUE;
}

PDEXPORT BOOL WINAPI Prc_RegDefWMarkW(LPCWSTR pszPrinterName)
{
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ALL_ACCESS};
    HANDLE h = NULL;
    if (!OpenPrinterW((LPWSTR)pszPrinterName, &h, &pd) || !h)
        return FALSE;
    BOOL ok = WriteDefaults(h);
    return ClosePrinter(h) && ok;
}

PDEXPORT BOOL WINAPI Prc_RegDefWMarkA(LPCSTR pszPrinterName)
{
    if (!pszPrinterName)
        return FALSE;
    WCHAR name[260] = {};
    if (!MultiByteToWideChar(CP_ACP, 0, pszPrinterName, -1, name, 259))
        return FALSE;
    return Prc_RegDefWMarkW(name);
}

int LoadPublicWMarkList(HANDLE hPrinter, WMARKINFO **ppList)
{
    if (!ppList)
        return 0;
    DWORD type = 0, n = 0, cb = 0;
    if (GetPrinterDataW(hPrinter, (LPWSTR)kCount, &type, (BYTE *)&n, sizeof n, &cb) != ERROR_SUCCESS ||
        cb != sizeof n)
        return 0;
    if (n > WMSTORE_MAX_RECORDS)
        n = WMSTORE_MAX_RECORDS;
    WMARKINFO *list = AllocRecords(n);
    if (!list)
        return 0;
    for (DWORD i = 0; i < n; i++) {
        WCHAR name[32];
        RecordName(name, (int)i + 1);
        if (GetPrinterDataW(hPrinter, name, &type, (BYTE *)&list[i], sizeof(WMARKINFO), &cb) != ERROR_SUCCESS ||
            cb != sizeof(WMARKINFO)) {
            LocalFree(list);
            return 0;
        }
        TerminateWMarkTexts(&list[i]);
    }
    *ppList = list;
    return (int)n;
}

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
        if (old > WMSTORE_MAX_RECORDS)
            old = WMSTORE_MAX_RECORDS;
        for (DWORD i = count; i < old; i++) {
            WCHAR name[32];
            RecordName(name, (int)i + 1);
            SetPrinterDataW(h, name, REG_BINARY, (BYTE *)"", 0);
        }
    }
    ClosePrinter(h);
    return ok;
}

int LoadPrivateWMarkList(LPCWSTR, LPCWSTR pszPrinter, LPCWSTR pszDriver, WMARKINFO **ppList)
{
    if (!ppList)
        return 0;
    HKEY k = OpenUserKey(pszPrinter, pszDriver, FALSE);
    if (!k)
        return 0;
    DWORD n = 0;
    if (!ReadCount(k, &n)) {
        RegCloseKey(k);
        return 0;
    }
    if (n > WMSTORE_MAX_RECORDS)
        n = WMSTORE_MAX_RECORDS;
    WMARKINFO *list = AllocRecords(n);
    if (!list) {
        RegCloseKey(k);
        return 0;
    }
    for (DWORD i = 0; i < n; i++) {
        WCHAR name[32];
        RecordName(name, (int)i + 1);
        DWORD type = 0, cb = sizeof(WMARKINFO);
        if (RegQueryValueExW(k, name, NULL, &type, (BYTE *)&list[i], &cb) != ERROR_SUCCESS) {
            LocalFree(list);
            RegCloseKey(k);
            return 0;
        }
        TerminateWMarkTexts(&list[i]);
    }
    RegCloseKey(k);
    *ppList = list;
    return (int)n;
}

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
    if (!ppOrder)
        return 0;
    if (nPublic < 0 || !pPublic)
        nPublic = 0;
    if (nPrivate < 0 || !pPrivate)
        nPrivate = 0;
    int total = nPublic + nPrivate;
    if (total <= 0)
        return 0;
    WMORDER *order = (WMORDER *)LocalAlloc(LPTR, (SIZE_T)total * sizeof(WMORDER));
    if (!order)
        return 0;
    int taken = 0;
    HKEY k = OpenUserKey(pszPrinter, pszDriver, FALSE, kOrderKey);
    if (k) {
        for (int n = 0; taken < total && n < 100; n++) {
            WCHAR name[32];
            OrderName(name, n);
            alignas(8) WMORDER e;
            memset(&e, 0, sizeof e);
            DWORD type = 0, cb = sizeof e;
            if (RegQueryValueExW(k, name, NULL, &type, (BYTE *)&e, &cb) != ERROR_SUCCESS)
                break;
            e.szKey[sizeof e.szKey - 1] = 0;
            e.szName[31] = 0;
            const WMARKINFO *list = e.bPublic ? pPublic : pPrivate;
            int count = e.bPublic ? nPublic : nPrivate;
            bool found = false;
            for (int i = 0; i < count && !found; i++) {
                alignas(8) WMARKINFO w;
                memcpy(&w, &list[i], sizeof w);
                found = IsWMarkOrderMatch(&e, &w) != FALSE;
            }
            // An entry that names the same watermark as a taken one is
            // dropped: each watermark shows once.
            for (int t = 0; found && t < taken; t++)
                if ((order[t].bPublic != 0) == (e.bPublic != 0) && memcmp(order[t].szKey, e.szKey, 32) == 0 &&
                    memcmp(order[t].szName, e.szName, sizeof e.szName) == 0)
                    found = false;
            if (found)
                memcpy(&order[taken++], &e, sizeof e);
        }
        RegCloseKey(k);
    }
    for (int pass = 0; pass < 2 && taken < total; pass++) {
        const WMARKINFO *list = pass == 0 ? pPublic : pPrivate;
        int count = pass == 0 ? nPublic : nPrivate;
        for (int i = 0; i < count && taken < total; i++) {
            alignas(8) WMARKINFO w;
            memcpy(&w, &list[i], sizeof w);
            bool named = false;
            for (int t = 0; t < taken && !named; t++) {
                alignas(8) WMORDER o;
                memcpy(&o, &order[t], sizeof o);
                named = (o.bPublic != 0) == (pass == 0) && IsWMarkOrderMatch(&o, &w);
            }
            if (!named)
                SetWMarkOrderEntry(&order[taken++], &w, pass == 0);
        }
    }
    if (!taken) {
        LocalFree(order);
        return 0;
    }
    *ppOrder = order;
    return taken;
}

BOOL SaveWMarkOrder(LPCWSTR, LPCWSTR pszPrinter, LPCWSTR pszDriver, const WMORDER *pOrder, int nCount)
{
    if ((!pOrder && nCount > 0) || nCount < 0)
        return FALSE;
    HKEY k = OpenUserKey(pszPrinter, pszDriver, TRUE, kOrderKey);
    if (!k)
        return FALSE;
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
