// Printer queries through the spooler and the registry.
#include "pdbase.h"
#include "system/prnquery.h"
#include "pdtext.h"
#include "devmode/oemdev.h"
#include "settings/settingsvc.h"
#include <string.h>

BOOL QueryPrnName(HANDLE hPrinter, LPWSTR pszOut, DWORD cchOut)
{
    if (!pszOut || !cchOut)
        return FALSE;
    BYTE *rec = ReadPrinterRecord(hPrinter, 1, sizeof(PRINTER_INFO_1W), NULL);
    if (!rec)
        return FALSE;
    const PRINTER_INFO_1W *info = (const PRINTER_INFO_1W *)rec;
    BOOL ok = info->pName != NULL;
    if (ok)
        PdCopyText(pszOut, cchOut, (LPCWSTR)info->pName);
    LocalFree(rec);
    return ok;
}

BOOL QueryPrnDriverName(HANDLE hPrinter, LPWSTR pszOut)
{
    if (!pszOut)
        return FALSE;
    memset(pszOut, 0, PRN_DRIVER_NAME_CCH * sizeof(WCHAR));
    BYTE *rec = ReadDriverRecord(hPrinter, 1, sizeof(DRIVER_INFO_1W), NULL);
    if (!rec)
        return FALSE;
    const DRIVER_INFO_1W *info = (const DRIVER_INFO_1W *)rec;
    BOOL ok = info->pName != NULL;
    if (ok)
        PdCopyText(pszOut, PRN_DRIVER_NAME_CCH, (LPCWSTR)info->pName);
    LocalFree(rec);
    return ok;
}

namespace {

BYTE *ReadInfo2(HANDLE hPrinter)
{
    return ReadPrinterRecord(hPrinter, 2, sizeof(PRINTER_INFO_2W), NULL);
}

} // namespace

void BuildPrinterKeyName(LPCWSTR pszPrinter, LPWSTR pszOut)
{
    static const WCHAR kBase[] = WSTR("System\\CurrentControlSet\\Control\\Print\\Printers\\");
    const size_t base = sizeof kBase / sizeof kBase[0] - 1;
    memcpy(pszOut, kBase, base * sizeof(WCHAR));
    size_t n = 0;
    for (; pszPrinter && n < MAX_PATH - 1 && pszPrinter[n]; n++)
        pszOut[base + n] = pszPrinter[n] == '\\' ? ',' : pszPrinter[n];
    pszOut[base + n] = 0;
}

BOOL IsPrnConnection(HANDLE hPrinter)
{
    BYTE *rec = ReadInfo2(hPrinter);
    if (!rec)
        return FALSE;
    WCHAR key[PRN_KEY_CCH];
    BuildPrinterKeyName(((const PRINTER_INFO_2W *)rec)->pPrinterName, key);
    LocalFree(rec);
    HKEY h = NULL;
    LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h);
    if (rc == ERROR_SUCCESS)
        RegCloseKey(h);
    return rc == ERROR_FILE_NOT_FOUND;
}

BOOL IsRawOnlyPrinter(HANDLE hPrinter)
{
    BYTE *rec = ReadInfo2(hPrinter);
    if (!rec)
        return FALSE;
    BOOL raw = (((const PRINTER_INFO_2W *)rec)->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY) != 0;
    LocalFree(rec);
    return raw;
}

BOOL IsMonoDriver(HANDLE hPrinter, LPCWSTR pszPrinterName)
{
    HANDLE own = NULL;
    if (!hPrinter && pszPrinterName && pszPrinterName[0] && !OpenPrinterW((LPWSTR)pszPrinterName, &own, NULL))
        own = NULL;
    HANDLE h = hPrinter ? hPrinter : own;
    BYTE *rec = h ? ReadInfo2(h) : NULL;
    BOOL mono = FALSE;
    if (rec) {
        LPCWSTR d = ((const PRINTER_INFO_2W *)rec)->pDriverName;
        size_t n = d ? PdTextLen(d, 1024) : 0;
        static const WCHAR tail[] = WSTR("Mono");
        mono = n >= 4 && memcmp(d + n - 4, tail, 4 * sizeof(WCHAR)) == 0;
        LocalFree(rec);
    }
    if (own)
        ClosePrinter(own);
    return mono;
}

BOOL ReadDefaultOEMDevData(HANDLE hPrinter, void *pOut)
{
    if (!hPrinter)
        return FALSE;
    BYTE *buf = (BYTE *)LocalAlloc(LMEM_FIXED, OEMDEV_SIZE);
    if (!buf)
        return FALSE;
    DWORD type = 0, need = 0;
    BOOL ok = GetPrinterDataW(hPrinter, (LPWSTR)WSTR("DefaultOEMDEV"), &type, buf, OEMDEV_SIZE, &need) ==
                  ERROR_SUCCESS &&
              need == OEMDEV_SIZE;
    if (ok && pOut)
        memcpy(pOut, buf, OEMDEV_SIZE);
    LocalFree(buf);
    return ok;
}

BOOL IsPrinterOnUsbPort(HANDLE hPrinter)
{
    DWORD need = 0;
    GetPrinterW(hPrinter, 5, NULL, 0, &need);
    if (!need)
        return FALSE;
    BYTE *buf = (BYTE *)LocalAlloc(LPTR, need);
    if (!buf)
        return FALSE;
    BOOL usb = FALSE;
    if (GetPrinterW(hPrinter, 5, buf, need, &need)) {
        LPCWSTR port = ((const PRINTER_INFO_5W *)buf)->pPortName;
        usb = port && (port[0] | 0x20) == 'u' && (port[1] | 0x20) == 's' && (port[2] | 0x20) == 'b' &&
              port[3] >= '0' && port[3] <= '9';
    }
    LocalFree(buf);
    return usb;
}

BOOL QueryPrnQueueState(HANDLE hPrinter, DWORD *pStatus, DWORD *pAttributes, DWORD *pcJobs)
{
    DWORD need = 0;
    GetPrinterW(hPrinter, 2, NULL, 0, &need);
    if (!need)
        return FALSE;
    BYTE *buf = (BYTE *)LocalAlloc(LPTR, need);
    if (!buf)
        return FALSE;
    BOOL ok = GetPrinterW(hPrinter, 2, buf, need, &need);
    if (ok) {
        const PRINTER_INFO_2W *p2 = (const PRINTER_INFO_2W *)buf;
        if (pStatus)
            *pStatus = p2->Status;
        if (pAttributes)
            *pAttributes = p2->Attributes;
        if (pcJobs)
            *pcJobs = p2->cJobs;
    }
    LocalFree(buf);
    return ok;
}
