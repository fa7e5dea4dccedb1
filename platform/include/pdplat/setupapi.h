/* Device setup: the device information sets of the system's devices, their
 * registry properties and their device keys (the part the driver uses). */
#pragma once
#include "pdplat/basetypes.h"
#include "pdplat/advapi32.h"

/* One set of devices: SetupDiGetClassDevsW makes it, the calls below read it, and
   SetupDiDestroyDeviceInfoList frees it. */
typedef void *HDEVINFO;

typedef struct _SP_DEVINFO_DATA {
    /* The caller sets this to sizeof(SP_DEVINFO_DATA) before SetupDiEnumDeviceInfo, which fails
       otherwise; with 64-bit pointers that is 4 + 16 + 4 + 8 = 32. */
    DWORD cbSize;
    GUID ClassGuid;
    DWORD DevInst;
    ULONG_PTR Reserved;
} SP_DEVINFO_DATA, *PSP_DEVINFO_DATA;

/* SetupDiGetClassDevsW flags. */
#define DIGCF_DEFAULT 0x00000001
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
#define DIGCF_DEVICEINTERFACE 0x00000010

/* Registry properties. */
#define SPDRP_DEVICEDESC 0x00000000
#define SPDRP_HARDWAREID 0x00000001
#define SPDRP_ENUMERATOR_NAME 0x00000016

/* SetupDiOpenDevRegKey scope and key kind. */
#define DICS_FLAG_GLOBAL 0x00000001
#define DICS_FLAG_CONFIGSPECIFIC 0x00000002
#define DIREG_DEV 0x00000001
#define DIREG_DRV 0x00000002

/* Failure is INVALID_HANDLE_VALUE, so a null test misses it. */
PDAPI HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID *ClassGuid, LPCWSTR Enumerator, HWND hwndParent, DWORD Flags);
/* Count MemberIndex up from 0 until this gives FALSE; ERROR_NO_MORE_ITEMS then marks the normal
   end. */
PDAPI BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData);
/* PropertyBufferSize and RequiredSize count bytes, not characters. */
PDAPI BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                    DWORD Property, PDWORD PropertyRegDataType, PBYTE PropertyBuffer,
                                                    DWORD PropertyBufferSize, PDWORD RequiredSize);
/* Failure is INVALID_HANDLE_VALUE here too; the caller closes a good key with RegCloseKey. */
PDAPI HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Scope,
                                       DWORD HwProfile, DWORD KeyType, REGSAM samDesired);
/* Needed once per set, also when a loop over its devices stops early. */
PDAPI BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);
