// The device's network address from the printer's port.
#include "settings/settingsvc.h"
#include "pdbase.h"
#include "devaddr/devaddr.h"
#include "system/sysquery.h"
#include "pdtext.h"
#include <wininet.h>
#include <string.h>

namespace {

typedef BOOL(WINAPI *PFN_XcvDataW)(HANDLE, PCWSTR, PBYTE, DWORD, PBYTE, DWORD, PDWORD, PDWORD);
typedef BOOL(WINAPI *PFN_InternetCrackUrlW)(LPCWSTR, DWORD, DWORD, LPURL_COMPONENTSW);

const WCHAR kMonitorsKey[] = WSTR("System\\CurrentControlSet\\Control\\Print\\Monitors");
const WCHAR kXcvPortPrefix[] = WSTR(",XcvPort ");

// The known port monitors, in the order they are tried: the monitor's key
// (the port's key is below it) and the value that holds the address.
const struct {
    const WCHAR *key;
    const WCHAR *value;
} kMonitors[] = {
    {WSTR("Standard TCP/IP Port\\Ports\\"), WSTR("IPAddress")},
    {WSTR("ORP Port\\Ports\\"), WSTR("IPAddress")},
    {WSTR("Dravo Port\\Ports\\"), WSTR("IPAddress")},
    {WSTR("LPR Port\\Ports\\"), WSTR("Server Name")},
    {WSTR("Dravo Port+\\Ports\\"), WSTR("IPAddress")},
    {WSTR("Digital Network Port\\Ports\\"), WSTR("TCP/IP Address")},
    {WSTR("HP Standard TCP/IP Port\\Ports\\"), WSTR("IPAddress")},
};

WCHAR LowerAscii(WCHAR c)
{
    return (c >= 'A' && c <= 'Z') ? (WCHAR)(c + ('a' - 'A')) : c;
}

// The text begins with the ASCII prefix, letters in any case.
BOOL StartsWithI(LPCWSTR text, const char *prefix)
{
    for (; *prefix; prefix++, text++)
        if (!*text || LowerAscii(*text) != LowerAscii((WCHAR)*prefix))
            return FALSE;
    return TRUE;
}

BOOL EqualI(LPCWSTR a, LPCWSTR b)
{
    size_t na = PdTextLen(a, (size_t)-1), nb = PdTextLen(b, (size_t)-1);
    return PdTextEqualI(a, na, b, nb);
}

// The ASCII needle anywhere in the text, letters in any case.
BOOL ContainsI(LPCWSTR text, const char *needle)
{
    for (; *text; text++)
        if (StartsWithI(text, needle))
            return TRUE;
    return FALSE;
}

// Windows NT at least major.minor.
BOOL IsWindowsAtLeast(DWORD major, DWORD minor)
{
    OSVERSIONINFOW vi;
    if (!GetSystemVersion(&vi) || vi.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return FALSE;
    return vi.dwMajorVersion > major || (vi.dwMajorVersion == major && vi.dwMinorVersion >= minor);
}

// A library of the system folder.
HMODULE LoadSystemLibrary(LPCWSTR name)
{
    WCHAR path[MAX_PATH];
    UINT n = GetSystemDirectoryW(path, MAX_PATH);
    size_t len = PdTextLen(name, MAX_PATH);
    if (n == 0 || n + 1 + len + 1 > MAX_PATH)
        return NULL;
    path[n] = '\\';
    PdCopyText(path + n + 1, MAX_PATH - n - 1, name);
    return LoadLibraryW(path);
}

// The result convention: cchText UTF-16 units of text as ANSI text.  With
// bTerminator the terminator is converted and counted as well.  A buffer
// that cannot hold the text and a terminator stays empty and the bytes
// needed (terminator included) are returned with ERROR_INSUFFICIENT_BUFFER.
BOOL PutAnsi(LPCWSTR text, int cchText, BOOL bTerminator, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength)
{
    if (pszOut && cbOut)
        memset(pszOut, 0, cbOut);
    int n = cchText ? WideCharToMultiByte(CP_ACP, 0, text, cchText, NULL, 0, NULL, NULL) : 0;
    if (cchText && n <= 0)
        return FALSE;
    DWORD need = (DWORD)n + 1;
    if (!pszOut || cbOut < need) {
        if (pcbLength)
            *pcbLength = need;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return TRUE;
    }
    if (n)
        WideCharToMultiByte(CP_ACP, 0, text, cchText, pszOut, n, NULL, NULL);
    pszOut[n] = 0;
    if (pcbLength)
        *pcbLength = bTerminator ? need : (DWORD)n;
    return TRUE;
}

// A UTF-16 text answer of the monitor: "name" with no buffer gives the size,
// then the text into a zero-filled block (one unit more, so it always ends).
// Null when the monitor does not answer it or needs no bytes for it.
LPWSTR AskMonitor(PFN_XcvDataW pfnXcv, HANDLE hMonitor, LPCWSTR name, DWORD *pcbNeed)
{
    DWORD need = 0, status = 0;
    *pcbNeed = 0;
    if (!pfnXcv(hMonitor, name, NULL, 0, NULL, 0, &need, &status))
        return NULL;
    *pcbNeed = need;
    if (need == 0 || need > 0x10000)
        return NULL;
    LPWSTR buf = (LPWSTR)GlobalAlloc(GPTR, need + sizeof(WCHAR));
    if (!buf)
        return NULL;
    if (!pfnXcv(hMonitor, name, NULL, 0, (PBYTE)buf, need, &need, &status) || status != ERROR_SUCCESS) {
        GlobalFree(buf);
        return NULL;
    }
    return buf;
}

// The monitor's "DeviceID" through WINSPOOL.DRV of the system folder.
LPWSTR AskDeviceId(HANDLE hMonitor)
{
    HMODULE hSpool = LoadSystemLibrary(WSTR("WINSPOOL.DRV"));
    if (!hSpool)
        return NULL;
    LPWSTR id = NULL;
    PFN_XcvDataW pfnXcv = (PFN_XcvDataW)(void *)GetProcAddress(hSpool, "XcvDataW");
    DWORD need;
    if (pfnXcv)
        id = AskMonitor(pfnXcv, hMonitor, WSTR("DeviceID"), &need);
    FreeLibrary(hSpool);
    return id;
}

// A REG_SZ value into a zero-filled block of its size and one more unit.
// FALSE when it exists and cannot be read (or memory is short); a missing
// value gives TRUE and null.
BOOL ReadStringValue(HKEY hKey, LPCWSTR name, LPWSTR *pOut)
{
    *pOut = NULL;
    DWORD type = 0, cb = 0;
    LONG err = RegQueryValueExW(hKey, name, NULL, &type, NULL, &cb);
    if (err == ERROR_FILE_NOT_FOUND)
        return TRUE;
    if (err != ERROR_SUCCESS || cb > 0x10000)
        return FALSE;
    LPWSTR buf = (LPWSTR)GlobalAlloc(GPTR, cb + 2 * sizeof(WCHAR));
    if (!buf)
        return FALSE;
    if (RegQueryValueExW(hKey, name, NULL, &type, (LPBYTE)buf, &cb) != ERROR_SUCCESS) {
        GlobalFree(buf);
        return FALSE;
    }
    *pOut = buf;
    return TRUE;
}

// Appends a text to the path of cchPath units that holds *pn of them;
// FALSE when it does not fit with its terminator.
BOOL AppendPath(LPWSTR path, size_t cchPath, size_t *pn, LPCWSTR text)
{
    size_t k = PdTextLen(text, cchPath);
    if (*pn + k + 1 > cchPath)
        return FALSE;
    PdCopyText(path + *pn, cchPath - *pn, text);
    *pn += k;
    return TRUE;
}

// "SYSTEM\CurrentControlSet\Enum\" + the middle + the device id + the
// tail, opened for reading.
BOOL OpenEnumKey(LPCWSTR pszMiddle, LPCWSTR pszId, LPCWSTR pszTail, HKEY *phKey)
{
    WCHAR path[1024];
    size_t n = 0;
    if (!AppendPath(path, 1024, &n, WSTR("SYSTEM\\CurrentControlSet\\Enum\\")) ||
        !AppendPath(path, 1024, &n, pszMiddle) || !AppendPath(path, 1024, &n, pszId) ||
        !AppendPath(path, 1024, &n, pszTail))
        return FALSE;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, phKey) == ERROR_SUCCESS;
}

// The registry entry of the monitor's device ("DeviceID"), opened below
// Enum as middle + id + tail, handed to f; f's answer, FALSE without the
// device id or its entry.
template <class F> BOOL WithDeviceKey(HANDLE hMonitor, LPCWSTR pszMiddle, LPCWSTR pszTail, F f)
{
    LPWSTR id = AskDeviceId(hMonitor);
    if (!id)
        return FALSE;
    HKEY hDevice;
    BOOL found = FALSE;
    if (OpenEnumKey(pszMiddle, id, pszTail, &hDevice)) {
        found = f(hDevice);
        RegCloseKey(hDevice);
    }
    GlobalFree(id);
    return found;
}

// The authority of a URL as the hand reading finds it: [begin, end) of the
// host.  FALSE when there is none.
BOOL FindUrlHost(LPCWSTR url, LPCWSTR *pBegin, LPCWSTR *pEnd)
{
    LPCWSTR p = url;
    while (*p && !(p[0] == '/' && p[1] == '/'))
        p++;
    if (!*p)
        return FALSE;
    LPCWSTR auth = p + 2, end = auth;
    while (*end && *end != '/' && *end != '?' && *end != '#')
        end++;
    // User information ends at the last '@' of the authority.
    for (LPCWSTR q = auth; q < end; q++)
        if (*q == '@')
            auth = q + 1;
    LPCWSTR hostEnd;
    if (auth < end && *auth == '[') {
        auth++;
        hostEnd = auth;
        while (hostEnd < end && *hostEnd != ']')
            hostEnd++;
        if (hostEnd == end)
            return FALSE; // the bracket is not closed
    } else {
        hostEnd = auth;
        while (hostEnd < end && *hostEnd != ':')
            hostEnd++;
    }
    if (hostEnd == auth)
        return FALSE;
    *pBegin = auth;
    *pEnd = hostEnd;
    return TRUE;
}

BOOL CopyRange(LPCWSTR begin, LPCWSTR end, LPWSTR pszOut, DWORD cchOut)
{
    PdCopyText(pszOut, cchOut, begin, (size_t)(end - begin));
    return TRUE;
}

// Reads the printer's PRINTER_INFO_5 into a new local block (the buffer
// grows while the spooler asks for more); null on failure.
PRINTER_INFO_5W *ReadPrinterInfo5(LPCWSTR pszPrinter)
{
    HANDLE hPrinter = NULL;
    if (!pszPrinter || !OpenPrinterW((LPWSTR)pszPrinter, &hPrinter, NULL))
        return NULL;
    PRINTER_INFO_5W *info = (PRINTER_INFO_5W *)ReadPrinterRecord(hPrinter, 5, sizeof(PRINTER_INFO_5W), NULL);
    ClosePrinter(hPrinter);
    return info;
}

} // namespace

BOOL GetPrinterPortIPAddress(LPCWSTR pszPrinter, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength)
{
    PRINTER_INFO_5W *info = ReadPrinterInfo5(pszPrinter);
    if (!info)
        return FALSE;
    BOOL ok = info->pPortName ? GetPortIPAddress(pszPrinter, info->pPortName, pszOut, cbOut, pcbLength) : FALSE;
    LocalFree(info);
    return ok;
}

BOOL GetPortIPAddress(LPCWSTR pszPrinter, LPCWSTR pszPort, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength)
{
    if (!pszPort)
        return FALSE;
    // Port monitors answer XcvData from Windows 2000 on.
    if (IsWindowsAtLeast(5, 0)) {
        LPWSTR xcv = MakeXcvPortName(pszPort);
        if (!xcv)
            return FALSE;
        BOOL ok = GetXcvIPAddress(xcv, pszOut, cbOut, pcbLength);
        GlobalFree(xcv);
        if (ok)
            return TRUE;
    }
    if (GetMonitorIPAddress(pszPrinter, pszPort, pszOut, cbOut, pcbLength))
        return TRUE;
    return GetNetPrinterHost(pszPrinter, pszPort, pszOut, cbOut, pcbLength);
}

LPWSTR MakeXcvPortName(LPCWSTR pszPort)
{
    if (!pszPort || !*pszPort)
        return NULL;
    size_t pre = PdTextLen(kXcvPortPrefix, 16), n = PdTextLen(pszPort, 0x7FFF);
    LPWSTR name = (LPWSTR)GlobalAlloc(GPTR, (pre + n + 1) * sizeof(WCHAR));
    if (!name)
        return NULL;
    memcpy(name, kXcvPortPrefix, pre * sizeof(WCHAR));
    memcpy(name + pre, pszPort, n * sizeof(WCHAR));
    return name;
}

BOOL GetXcvIPAddress(LPCWSTR pszXcvName, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength)
{
    if (!pszXcvName)
        return FALSE;
    BOOL win8 = IsWindowsAtLeast(6, 2);
    HANDLE hMonitor = NULL;
    PRINTER_DEFAULTSW admin = {NULL, NULL, SERVER_ACCESS_ADMINISTER};
    if (!OpenPrinterW((LPWSTR)pszXcvName, &hMonitor, &admin) && !OpenPrinterW((LPWSTR)pszXcvName, &hMonitor, NULL))
        return FALSE;
    BOOL ok = FALSE;
    LPWSTR address = NULL;
    HMODULE hSpool = LoadSystemLibrary(WSTR("WINSPOOL.DRV"));
    PFN_XcvDataW pfnXcv = hSpool ? (PFN_XcvDataW)(void *)GetProcAddress(hSpool, "XcvDataW") : NULL;
    if (pfnXcv) {
        DWORD need = 0;
        address = AskMonitor(pfnXcv, hMonitor, WSTR("IPAddress"), &need);
        if (!address && need == 0) {
            // A WSD port's monitor has no address of its own.
            address = (LPWSTR)GlobalAlloc(GPTR, 520);
            if (address && !(win8 ? GetWsdIPAddress8(hMonitor, address, 260) : GetWsdIPAddress(hMonitor, address, 260))) {
                GlobalFree(address);
                address = NULL;
            }
        }
        // An empty answer is no address: the other ways are tried.
        if (address && address[0])
            ok = PutAnsi(address, (int)PdTextLen(address, 0x8000), TRUE, pszOut, cbOut, pcbLength);
    }
    if (address)
        GlobalFree(address);
    if (hSpool)
        FreeLibrary(hSpool);
    ClosePrinter(hMonitor);
    return ok;
}

BOOL GetWsdIPAddress(HANDLE hMonitor, LPWSTR pszOut, DWORD cchOut)
{
    if (!pszOut || !cchOut || !IsWindowsAtLeast(6, 0))
        return FALSE;
    return WithDeviceKey(hMonitor, WSTR(""), WSTR("\\UMB"), [&](HKEY hDevice) {
        // Every subkey is looked at, in index order, until one names a WSD
        // print device with a location.
        for (DWORD i = 0;; i++) {
            WCHAR name[256];
            DWORD cch = 256;
            if (RegEnumKeyExW(hDevice, i, name, &cch, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
                return FALSE;
            if (!ContainsI(name, "uuid:"))
                continue;
            HKEY hSub;
            if (RegOpenKeyExW(hDevice, name, 0, KEY_READ, &hSub) != ERROR_SUCCESS)
                return FALSE;
            LPWSTR cls = NULL, location = NULL;
            BOOL read = ReadStringValue(hSub, WSTR("Class"), &cls) &&
                        ReadStringValue(hSub, WSTR("LocationInformation"), &location);
            RegCloseKey(hSub);
            BOOL found = read && cls && location && EqualI(cls, WSTR("WSDPrintDevice")) &&
                         GetUrlHostName(location, pszOut, cchOut);
            if (cls)
                GlobalFree(cls);
            if (location)
                GlobalFree(location);
            if (found || !read)
                return found;
        }
    });
}

BOOL GetWsdIPAddress8(HANDLE hMonitor, LPWSTR pszOut, DWORD cchOut)
{
    if (!pszOut || !cchOut || !IsWindowsAtLeast(6, 2))
        return FALSE;
    return WithDeviceKey(hMonitor, WSTR("SWD\\DAFWSDProvider\\"), WSTR(""), [&](HKEY hDevice) {
        LPWSTR location = NULL;
        BOOL found = ReadStringValue(hDevice, WSTR("LocationInformation"), &location) && location &&
                     GetUrlHostName(location, pszOut, cchOut);
        if (location)
            GlobalFree(location);
        return found;
    });
}

BOOL GetUrlHostName(LPCWSTR pszUrl, LPWSTR pszOut, DWORD cchOut)
{
    if (!pszUrl || !pszOut || !cchOut)
        return FALSE;
    BOOL ok = FALSE, cracked = FALSE;
    HMODULE hNet = LoadSystemLibrary(WSTR("wininet.dll"));
    PFN_InternetCrackUrlW pfnCrack =
        hNet ? (PFN_InternetCrackUrlW)(void *)GetProcAddress(hNet, "InternetCrackUrlW") : NULL;
    if (pfnCrack) {
        WCHAR host[260];
        URL_COMPONENTSW uc;
        memset(&uc, 0, sizeof uc);
        memset(host, 0, sizeof host);
        uc.dwStructSize = sizeof uc;
        uc.lpszHostName = host;
        uc.dwHostNameLength = 260;
        if (pfnCrack(pszUrl, 0, ICU_DECODE, &uc) && host[0]) {
            PdCopyText(pszOut, cchOut, host, 259);
            ok = cracked = TRUE;
        }
    }
    if (!cracked)
        ok = GetUrlHostByHand(pszUrl, pszOut, cchOut);
    if (hNet)
        FreeLibrary(hNet);
    return ok;
}

BOOL GetUrlHostByHand(LPCWSTR pszUrl, LPWSTR pszOut, DWORD cchOut)
{
    LPCWSTR begin, end;
    if (!pszUrl || !pszOut || !cchOut || !FindUrlHost(pszUrl, &begin, &end))
        return FALSE;
    return CopyRange(begin, end, pszOut, cchOut);
}

BOOL GetMonitorIPAddress(LPCWSTR pszPrinter, LPCWSTR pszPort, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength)
{
    (void)pszPrinter;
    if (!pszPort)
        return FALSE;
    for (const auto &m : kMonitors) {
        WCHAR path[1024];
        size_t n = 0;
        if (!AppendPath(path, 1024, &n, kMonitorsKey) || !AppendPath(path, 1024, &n, WSTR("\\")) ||
            !AppendPath(path, 1024, &n, m.key) || !AppendPath(path, 1024, &n, pszPort))
            continue;
        HKEY hKey;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
            continue;
        WCHAR value[257];
        DWORD type = 0, cb = 512;
        memset(value, 0, sizeof value);
        LONG err = RegQueryValueExW(hKey, m.value, NULL, &type, (LPBYTE)value, &cb);
        RegCloseKey(hKey);
        if (err != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || !value[0])
            continue;
        return PutAnsi(value, (int)PdTextLen(value, 256), TRUE, pszOut, cbOut, pcbLength);
    }
    return FALSE;
}

BOOL GetNetPrinterHost(LPCWSTR pszPrinter, LPCWSTR pszPort, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength)
{
    PRINTER_INFO_5W *info = ReadPrinterInfo5(pszPrinter);
    if (!info)
        return FALSE;
    BOOL network = (info->Attributes & PRINTER_ATTRIBUTE_NETWORK) != 0;
    LocalFree(info);
    if (!network)
        return FALSE;
    return GetHttpPortHost(pszPort, pszOut, cbOut, pcbLength) || GetUncPortHost(pszPort, pszOut, cbOut, pcbLength);
}

BOOL GetHttpPortHost(LPCWSTR pszPort, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength)
{
    if (!pszPort)
        return FALSE;
    LPCWSTR rest;
    if (StartsWithI(pszPort, "http://"))
        rest = pszPort + 7;
    else if (StartsWithI(pszPort, "https://"))
        rest = pszPort + 8;
    else
        return FALSE;
    LPCWSTR slash = rest;
    while (*slash && *slash != '/')
        slash++;
    if (*slash && !StartsWithI(slash, "/ipp"))
        return FALSE;
    // The host without the port that may follow it: the address serves
    // other protocols than the printing one.
    LPCWSTR begin, end;
    if (!FindUrlHost(pszPort, &begin, &end) || end > slash)
        return FALSE;
    return PutAnsi(begin, (int)(end - begin), FALSE, pszOut, cbOut, pcbLength);
}

BOOL GetUncPortHost(LPCWSTR pszPort, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength)
{
    if (!pszPort || pszPort[0] != '\\' || pszPort[1] != '\\')
        return FALSE;
    LPCWSTR begin = pszPort + 2, end = begin;
    while (*end && *end != '\\')
        end++;
    if (end == begin)
        return FALSE;
    return PutAnsi(begin, (int)(end - begin), FALSE, pszOut, cbOut, pcbLength);
}
