// Printer queries through the spooler and the registry.
#include "pdbase.h"
#include <setupapi.h>
#include "system/prnquery.h"
#include "pdtext.h"
#include "devmode/oemdev.h"
#include "settings/settingsvc.h"
#include <string.h>

// Answers questions about a printer from spooler records, the local printer keys and the installed
// USB print devices. A typical query takes a LocalAlloc block holding a spooler record, copies out
// or tests the fields it wants, and frees the block before it returns, so no state is kept between
// calls. The name, attribute and driver tests read through ReadPrinterRecord or ReadDriverRecord,
// while the port and queue queries size their own buffers. The USB test passes the printer's port
// name on to a search of the device tree.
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

// There is no size parameter, so pszOut must have room for PRN_DRIVER_NAME_CCH characters. The
// buffer is cleared before the spooler is asked, so a failed read leaves an empty string, whereas
// QueryPrnName leaves its output as it was.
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

// Level 2 holds the full name, driver name and attributes that the callers below need. The block
// is theirs to free with LocalFree; null means the read failed.
BYTE *ReadInfo2(HANDLE hPrinter)
{
    return ReadPrinterRecord(hPrinter, 2, sizeof(PRINTER_INFO_2W), NULL);
}

} // namespace

// The prefix is 48 characters, so the longest result is 48 + 259 + 1 = 308 and fits PRN_KEY_CCH;
// pszOut must be that large. A backslash would split the name into subkeys: "\\srv\Laser" becomes
// ",,srv,Laser". A null name leaves the prefix alone.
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
    // The key name is a copy on the stack, so the record can go before the registry is asked.
    LocalFree(rec);
    HKEY h = NULL;
    LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h);
    if (rc == ERROR_SUCCESS)
        RegCloseKey(h);
    // Only a missing key counts as a connection. Another error, such as denied access, says
    // nothing about where the printer lives and gives FALSE.
    return rc == ERROR_FILE_NOT_FOUND;
}

// FALSE covers both a printer without the attribute and one that could not be read; a caller
// cannot tell them apart.
BOOL IsRawOnlyPrinter(HANDLE hPrinter)
{
    BYTE *rec = ReadInfo2(hPrinter);
    if (!rec)
        return FALSE;
    BOOL raw = (((const PRINTER_INFO_2W *)rec)->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY) != 0;
    LocalFree(rec);
    return raw;
}

// The name is used only when hPrinter is null. Just the handle opened here is closed at the end;
// the caller's stays open.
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
        // The length test comes first so that d + n - 4 cannot point before the name. For "Laser
        // Mono", n is 10 and the four characters from index 6 are compared.
        mono = n >= 4 && memcmp(d + n - 4, tail, 4 * sizeof(WCHAR)) == 0;
        LocalFree(rec);
    }
    if (own)
        ClosePrinter(own);
    return mono;
}

// The data is read into a block of its own, so pOut changes only once the size has proved right. A
// longer value makes the spooler call fail and a shorter one fails the test on need. A null pOut
// merely asks whether the record is there.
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

BOOL IsUsbPrintPort(LPCWSTR pszPort)
{
    if (!pszPort || !pszPort[0])
        return FALSE;
    // Without DIGCF_PRESENT the set also holds devices that are installed but not plugged in now,
    // so the port of an unplugged printer is still found.
    HDEVINFO set = SetupDiGetClassDevsW(NULL, NULL, NULL, DIGCF_ALLCLASSES);
    if (set == INVALID_HANDLE_VALUE)
        return FALSE;
    const size_t nPort = PdTextLen(pszPort, 260);
    BOOL found = FALSE;
    SP_DEVINFO_DATA dev;
    // SetupDiEnumDeviceInfo requires cbSize to be set before the first call.
    dev.cbSize = sizeof dev;
    for (DWORD i = 0; !found && SetupDiEnumDeviceInfo(set, i, &dev); i++) {
        // The enumerator's name, the buffer grown while it is too small.
        DWORD cb = 64, need = 0, type = 0;
        // The extra zeroed character, which cb does not count, keeps the name terminated even if
        // the stored string is not.
        BYTE *name = (BYTE *)LocalAlloc(LPTR, cb + sizeof(WCHAR));
        while (name && !SetupDiGetDeviceRegistryPropertyW(set, &dev, SPDRP_ENUMERATOR_NAME, &type, name, cb, &need)) {
            LocalFree(name);
            name = NULL;
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || need <= cb)
                break;
            cb = need;
            name = (BYTE *)LocalAlloc(LPTR, cb + sizeof(WCHAR));
        }
        const BOOL usbPrint = name && PdTextEqualI((LPCWSTR)name, PdTextLen((LPCWSTR)name, cb / sizeof(WCHAR)),
                                                   WSTR("USBPRINT"), 8);
        if (name)
            LocalFree(name);
        if (!usbPrint)
            continue;
        // DIREG_DEV opens the device's hardware key, where PortName is looked for. Failure comes
        // back as INVALID_HANDLE_VALUE, and the search goes on with the next device.
        HKEY key = SetupDiOpenDevRegKey(set, &dev, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == (HKEY)INVALID_HANDLE_VALUE || !key)
            continue;
        for (DWORD v = 0; !found; v++) {
            WCHAR value[64];
            BYTE data[522];
            // Both counts are in-out and must be reset for each value. Two of the 522 zeroed bytes
            // are held back, so a string stored without its terminator still ends.
            DWORD cchValue = 64, cbData = 520;
            memset(data, 0, sizeof data);
            LONG r = RegEnumValueW(key, v, value, &cchValue, NULL, &type, data, &cbData);
            if (r == ERROR_NO_MORE_ITEMS)
                break;
            if (r != ERROR_SUCCESS || type != REG_SZ || !PdTextEqualI(value, cchValue, WSTR("PortName"), 8))
                continue;
            const LPCWSTR text = (LPCWSTR)data;
            found = PdTextEqualI(text, PdTextLen(text, cbData / sizeof(WCHAR)), pszPort, nPort);
        }
        RegCloseKey(key);
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

BOOL IsPrinterOnUsbPort(HANDLE hPrinter)
{
    DWORD need = 0;
    // This call is expected to fail; it only fills need with the record's size. If need stays 0
    // the printer cannot be read.
    GetPrinterW(hPrinter, 5, NULL, 0, &need);
    if (!need)
        return FALSE;
    BYTE *buf = (BYTE *)LocalAlloc(LPTR, need);
    if (!buf)
        return FALSE;
    BOOL usb = FALSE;
    if (GetPrinterW(hPrinter, 5, buf, need, &need))
        usb = IsUsbPrintPort(((const PRINTER_INFO_5W *)buf)->pPortName);
    LocalFree(buf);
    return usb;
}

// Sizes the record with a first call, then reads it. The output values are written only after the
// second call succeeds, so on failure they keep what they held.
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

// Status and attributes come from the level 2 record, but its job count is passed over as NULL. On
// an empty queue EnumJobsW succeeds with nothing to return, so only a failure for lack of buffer
// means a job; other failures count as none. pbJobsWaiting is not written when the record cannot
// be read.
BOOL GetPrinterQueueState(HANDLE hPrinter, DWORD *pStatus, DWORD *pAttributes, BOOL *pbJobsWaiting)
{
    BOOL ok = QueryPrnQueueState(hPrinter, pStatus, pAttributes, NULL);
    if (ok && pbJobsWaiting) {
        DWORD needJobs = 0, returned = 0;
        *pbJobsWaiting = !EnumJobsW(hPrinter, 0, 1, 1, NULL, 0, &needJobs, &returned) &&
                         GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    }
    return ok;
}
