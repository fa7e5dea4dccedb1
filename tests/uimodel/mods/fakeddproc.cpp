// A stand-in device-dependent module for the binding test: every export
// answers its own number, so a test can tell which slot holds which.
#include "pdbase.h"

#define SLOT(name, n) \
    PDEXPORT INT_PTR WINAPI name(void) { return n; }
SLOT(DrawPrinterView, 1)
SLOT(MIB_IsAccessOK, 2)
SLOT(MIB_IsModelOK, 3)
SLOT(MIB_OptionRequest, 4)
SLOT(MIB_MrkSupRequest, 5)
SLOT(MIB_OverlayRequest, 6)
SLOT(MIB_FreeOverlayInfo, 7)
SLOT(MIB_ProfileRequest, 8)
SLOT(MIB_FreeProfileInfo, 9)
SLOT(GET_MrkSupItemList, 10)
SLOT(DrawLogoImage, 11)
SLOT(DrawLogoVersionTab, 12)
SLOT(DDProc_DeviceCapabilities, 13)
SLOT(DDProc_DlgProc, 14)
SLOT(DDProc_FeatureNameItemTable, 15)
SLOT(DDProc_FeatureNameValuePtr, 16)
SLOT(DDProc_GetPrinterIPAddress, 17)
SLOT(DDProc_OptionRequest, 18)
SLOT(DDProc_InputTrayStatus, 19)
SLOT(DDProc_IsEnableBdcLib, 20)
SLOT(DDProc_IsCommunicateDevice, 21)
SLOT(DDProc_GetPrinterStatus_USB, 22)
SLOT(DDProc_DeletePrinterStatus_USB, 23)
SLOT(DDProc_IsSupportModel_USB, 24)
SLOT(DDProc_OptionRequest_USB, 25)
SLOT(DDProc_InputTrayStatus_USB, 26)

PDEXPORT BOOL WINAPI DllMain(HINSTANCE hinst, DWORD reason, LPVOID reserved)
{
    (void)hinst;
    (void)reason;
    (void)reserved;
    return TRUE;
}
