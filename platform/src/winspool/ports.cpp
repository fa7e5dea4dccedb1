// Ports and their monitors: a port's monitor is opened by the Xcv name
// ",XcvPort <port>" and answers XcvDataW.  The monitors known here:
//   "Standard TCP/IP Port"  answers "IPAddress" and keeps it in its
//                           registry key as "IPAddress";
//   "LPR Port"              keeps the server in its registry key as
//                           "Server Name" and answers no XcvData name;
//   "WSD Port"              answers "DeviceID"; it has no address of its own
//                           ("IPAddress" needs 0 bytes);
// any other monitor answers nothing and keeps no key.
#include "spoolint.h"
#include "pdplat/testapi_spool.h"

using namespace pdspool;

namespace {

constexpr char16_t kXcvPort[] = u",XcvPort ";
constexpr char16_t kMonitorsKey[] = u"System\\CurrentControlSet\\Control\\Print\\Monitors\\";
constexpr char16_t kStandardTcp[] = u"Standard TCP/IP Port";
constexpr char16_t kLpr[] = u"LPR Port";
constexpr char16_t kWsd[] = u"WSD Port";

const Port *FindPortLocked(Spooler &s, const std::u16string &name)
{
    for (auto &p : s.ports)
        if (Same(p.name, name)) return &p;
    return nullptr;
}

// The text answer of a data name, with its terminator, in the caller's
// buffer: the status says whether it fitted.
BOOL Answer(const std::u16string &text, PBYTE pOut, DWORD cbOut, PDWORD pcbNeeded, PDWORD pdwStatus)
{
    DWORD need = (DWORD)((text.size() + 1) * sizeof(char16_t));
    *pcbNeeded = need;
    if (!pOut || cbOut < need) {
        *pdwStatus = ERROR_INSUFFICIENT_BUFFER;
        return TRUE;
    }
    memcpy(pOut, text.c_str(), need);
    *pdwStatus = ERROR_SUCCESS;
    return TRUE;
}

// The monitor's registry key of a port and the value it keeps the address
// in; empty for monitors that keep none.
const char16_t *AddressValue(const std::u16string &monitor)
{
    if (Same(monitor, kStandardTcp)) return u"IPAddress";
    if (Same(monitor, kLpr)) return u"Server Name";
    return nullptr;
}

}  // namespace

namespace pdspool {

BOOL OpenXcvLocked(Spooler &s, const std::u16string &name, PrinterHandle &ph)
{
    size_t n = sizeof(kXcvPort) / sizeof(kXcvPort[0]) - 1;
    if (name.size() <= n || !Same(name.substr(0, n), kXcvPort)) return Fail(ERROR_INVALID_PRINTER_NAME);
    const Port *p = FindPortLocked(s, name.substr(n));
    if (!p) return Fail(ERROR_INVALID_PRINTER_NAME);
    ph.xcv = true;
    ph.xcvPort = p->name;
    return TRUE;
}

}  // namespace pdspool

PDAPI BOOL WINAPI XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                           DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus)
{
    (void)pInputData;
    (void)cbInputData;
    if (!pszDataName || !pcbOutputNeeded || !pdwStatus) return Fail(ERROR_INVALID_PARAMETER);
    Locked l;
    auto it = l.s.handles.find((ULONG_PTR)hXcv);
    if (it == l.s.handles.end() || !it->second.xcv) return Fail(ERROR_INVALID_HANDLE);
    const Port *p = FindPortLocked(l.s, it->second.xcvPort);
    if (!p) return Fail(ERROR_INVALID_HANDLE);  // the port was removed
    std::u16string data = pdk::WStr(pszDataName);
    *pcbOutputNeeded = 0;
    if (Same(p->monitor, kStandardTcp) && Same(data, u"IPAddress"))
        return Answer(p->address, pOutputData, cbOutputData, pcbOutputNeeded, pdwStatus);
    if (Same(p->monitor, kWsd) && Same(data, u"DeviceID"))
        return Answer(p->deviceId, pOutputData, cbOutputData, pcbOutputNeeded, pdwStatus);
    *pdwStatus = ERROR_NOT_SUPPORTED;
    return TRUE;
}

PDAPI BOOL PdAddPort(LPCWSTR port, LPCWSTR monitor, LPCWSTR address, LPCWSTR deviceId)
{
    if (!port || !*port || !monitor) return Fail(ERROR_INVALID_PARAMETER);
    Port p{port, monitor, pdk::WStr(address), pdk::WStr(deviceId)};
    {
        Locked l;
        if (FindPortLocked(l.s, p.name)) return Fail(ERROR_ALREADY_EXISTS);
        l.s.ports.push_back(p);
    }
    if (const char16_t *value = AddressValue(p.monitor)) {
        std::u16string path = std::u16string(kMonitorsKey) + p.monitor + u"\\Ports\\" + p.name;
        HKEY key;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL) !=
            ERROR_SUCCESS)
            return FALSE;
        LONG err = RegSetValueExW(key, value, 0, REG_SZ, (const BYTE *)p.address.c_str(),
                                  (DWORD)((p.address.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
        if (err != ERROR_SUCCESS) return Fail((DWORD)err);
    }
    return TRUE;
}
