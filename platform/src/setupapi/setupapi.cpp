// Device setup, scripted: the devices a test added, enumerated as one
// device information set; each device's key is a registry key of the
// platform under HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Enum, made
// when the key is opened and holding the device's "PortName".
#include <windows.h>
#include <setupapi.h>

#include "pdplat/testapi_setup.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

// Devices that a test adds go into one process-wide list behind a mutex. SetupDiGetClassDevsW
// copies the matching ones into a heap-allocated set whose address is the handle, so later adds or
// resets do not change a set already handed out. SetupDiEnumDeviceInfo writes a position into
// DevInst, and the property and key calls turn it back into a device of the same set. A set is
// read without the lock and lives until SetupDiDestroyDeviceInfoList.
struct Device {
    std::u16string enumerator, port;
    // Tells a null port name from an empty one: "" is written as an empty PortName, null writes no
    // value.
    bool hasPort;
};

struct State {
    std::mutex lock;
    std::vector<Device> devices;
};

State &St()
{
    static State s;
    return s;
}

// A set is a snapshot of the device list.
struct DevInfoSet {
    // Must equal the constant SetOf compares with.
    unsigned magic = 0x53455455;
    std::vector<Device> devices;
};

// Null and INVALID_HANDLE_VALUE are ruled out before the magic is read, so a failed
// SetupDiGetClassDevsW result is never dereferenced.
DevInfoSet *SetOf(HDEVINFO h)
{
    DevInfoSet *s = (DevInfoSet *)h;
    return s && h != INVALID_HANDLE_VALUE && s->magic == 0x53455455 ? s : nullptr;
}

const Device *DeviceOf(HDEVINFO h, PSP_DEVINFO_DATA d)
{
    DevInfoSet *s = SetOf(h);
    // DevInst counts from 1: with three devices 1 to 3 are valid, and 3 gives devices[2]. The
    // pointer returned lies inside the set and ends with it.
    if (!s || !d || d->cbSize != sizeof(SP_DEVINFO_DATA) || d->DevInst == 0 || d->DevInst > s->devices.size())
        return nullptr;
    return &s->devices[d->DevInst - 1];
}

// Folds only a to z, so "usb" matches "USB"; other characters must be equal. A null b matches
// nothing, not even an empty a.
bool SameText(const std::u16string &a, LPCWSTR b)
{
    if (!b)
        return false;
    size_t i = 0;
    for (; i < a.size() && b[i]; i++) {
        char16_t x = a[i], y = (char16_t)b[i];
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    // Both texts must end together: "USB" against "USBSTOR" leaves the loop at 3 with b[3] still
    // 'S', so they differ.
    return i == a.size() && !b[i];
}

} // namespace

PDAPI void PdSetupAddDevice(LPCWSTR enumerator, LPCWSTR portName)
{
    std::lock_guard<std::mutex> g(St().lock);
    Device d;
    d.enumerator = enumerator ? (const char16_t *)enumerator : u"";
    d.hasPort = portName != nullptr;
    d.port = portName ? (const char16_t *)portName : u"";
    St().devices.push_back(d);
}

// Registry keys that SetupDiOpenDevRegKey made are not removed here.
PDAPI void PdSetupReset(void)
{
    std::lock_guard<std::mutex> g(St().lock);
    St().devices.clear();
}

PDAPI HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID *ClassGuid, LPCWSTR Enumerator, HWND, DWORD Flags)
{
    // The class only has to be given; its value is not compared with anything.
    if (!ClassGuid && !(Flags & DIGCF_ALLCLASSES)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    DevInfoSet *s = new DevInfoSet();
    std::lock_guard<std::mutex> g(St().lock);
    // No match still gives a valid set, whose first enumeration answers ERROR_NO_MORE_ITEMS.
    for (const Device &d : St().devices)
        if (!Enumerator || SameText(d.enumerator, Enumerator))
            s->devices.push_back(d);
    return (HDEVINFO)s;
}

PDAPI BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData)
{
    DevInfoSet *s = SetOf(DeviceInfoSet);
    if (!s || !DeviceInfoData || DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (MemberIndex >= s->devices.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    memset(&DeviceInfoData->ClassGuid, 0, sizeof DeviceInfoData->ClassGuid);
    DeviceInfoData->DevInst = MemberIndex + 1;
    DeviceInfoData->Reserved = 0;
    return TRUE;
}

PDAPI BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                    DWORD Property, PDWORD PropertyRegDataType, PBYTE PropertyBuffer,
                                                    DWORD PropertyBufferSize, PDWORD RequiredSize)
{
    const Device *d = DeviceOf(DeviceInfoSet, DeviceInfoData);
    if (!d) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Property != SPDRP_ENUMERATOR_NAME) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // Bytes with the terminator: "USB" needs (3 + 1) * 2 = 8.
    const DWORD need = (DWORD)((d->enumerator.size() + 1) * sizeof(WCHAR));
    // Size and type are set before the buffer is checked, so a call with a null buffer learns how
    // much to allocate.
    if (RequiredSize)
        *RequiredSize = need;
    if (PropertyRegDataType)
        *PropertyRegDataType = REG_SZ;
    if (!PropertyBuffer || PropertyBufferSize < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    memcpy(PropertyBuffer, d->enumerator.c_str(), need);
    return TRUE;
}

PDAPI HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Scope, DWORD,
                                       DWORD KeyType, REGSAM samDesired)
{
    const Device *d = DeviceOf(DeviceInfoSet, DeviceInfoData);
    if (!d || Scope != DICS_FLAG_GLOBAL || KeyType != DIREG_DEV) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return (HKEY)INVALID_HANDLE_VALUE;
    }
    // The position in this set names the key: the second device, under "USB", gets
    // Enum\USB\2\Device Parameters.
    std::string n = std::to_string(DeviceInfoData->DevInst);
    std::u16string path = u"SYSTEM\\CurrentControlSet\\Enum\\" + d->enumerator + u"\\" +
                          std::u16string(n.begin(), n.end()) + u"\\Device Parameters";
    HKEY k = NULL;
    // Made with full access so that PortName can be written whatever the caller asked for; the key
    // is then reopened with samDesired, so the returned handle has only the requested rights.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (LPCWSTR)path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, NULL) !=
        ERROR_SUCCESS)
        return (HKEY)INVALID_HANDLE_VALUE;
    // Written at each opening, so a changed PortName goes back to the device's port.
    if (d->hasPort)
        RegSetValueExW(k, (LPCWSTR)u"PortName", 0, REG_SZ, (const BYTE *)d->port.c_str(),
                       (DWORD)((d->port.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(k);
    k = NULL;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (LPCWSTR)path.c_str(), 0, samDesired, &k) != ERROR_SUCCESS)
        return (HKEY)INVALID_HANDLE_VALUE;
    return k;
}

PDAPI BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet)
{
    DevInfoSet *s = SetOf(DeviceInfoSet);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    s->magic = 0;
    delete s;
    return TRUE;
}
