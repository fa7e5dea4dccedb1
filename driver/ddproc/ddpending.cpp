// The exports of the bidirectional-library client, the USB status job, the
// printer view, the logos and the device capabilities answer here as they
// do for a device that cannot be reached, until their own code is linked:
// no picture drawn, no answer, no list.  This file goes when they come.
// (In the Linux build each is a weak definition, which the real one
// replaces; the Windows linker cannot export a weak definition.)
#include "pdbase.h"
#include "iface/pddevdep_iface.h"

#ifdef _WIN32
#define PD_PENDING
#else
#define PD_PENDING __attribute__((weak))
#endif

PD_PENDING INT WINAPI DrawPrinterView(HDC, RECT *, PRNVIEWINFO *) { return 0; }
PD_PENDING INT WINAPI DrawLogoImage(HDC, HWND, RECT *, INT) { return 0; }
PD_PENDING INT WINAPI DrawLogoVersionTab(HDC, LPVOID, INT, INT) { return 0; }
PD_PENDING BOOL WINAPI DDProc_DeviceCapabilities(FEATURESET *, DEVOPTIONITEM *, OEMDEV *, DEVOPTION *, WORD, void *,
                                                 DWORD *)
{
    return FALSE;
}
PD_PENDING void *WINAPI DDProc_FeatureNameItemTable(LPCSTR) { return NULL; }
PD_PENDING void *WINAPI DDProc_FeatureNameValuePtr(LPCSTR, OEMDEV *, DEVOPTION *, DWORD *) { return NULL; }
PD_PENDING BOOL WINAPI DDProc_GetPrinterIPAddress(WCHAR *, DEVOPTION *, char *, UINT, DWORD *) { return FALSE; }
PD_PENDING BOOL WINAPI DDProc_OptionRequest(char *, UINT, OPTREQITEM *) { return FALSE; }
PD_PENDING BOOL WINAPI DDProc_InputTrayStatus(char *, UINT, TRAYSTATUS *) { return FALSE; }
PD_PENDING BOOL WINAPI DDProc_IsEnableBdcLib(void) { return FALSE; }
PD_PENDING BOOL WINAPI DDProc_IsCommunicateDevice(char *, INT *) { return FALSE; }
PD_PENDING PRNSTATUSLIST *WINAPI DDProc_GetPrinterStatus_USB(HANDLE) { return NULL; }
PD_PENDING void WINAPI DDProc_DeletePrinterStatus_USB(PRNSTATUSLIST *) {}
PD_PENDING BOOL WINAPI DDProc_IsSupportModel_USB(LPVOID, PRNSTATUSLIST *) { return FALSE; }
PD_PENDING BOOL WINAPI DDProc_OptionRequest_USB(LPVOID, PRNSTATUSLIST *, UINT, OPTREQITEM *) { return FALSE; }
PD_PENDING BOOL WINAPI DDProc_InputTrayStatus_USB(LPVOID, PRNSTATUSLIST *, UINT, TRAYSTATUS *) { return FALSE; }
