// A stand-in device-dependent module for the start-up tests.  Its
// capability hook answers the copies query (with 4242) only when it is given
// a feature set, so the settings module's answer shows both that the slot is
// bound and that the description was read before the binding.
#include "pdbase.h"

PDEXPORT BOOL WINAPI DDProc_DeviceCapabilities(void *pFeatures, void *, void *, void *, WORD wIndex, void *,
                                               DWORD *pResult)
{
    if (!pFeatures || wIndex != DC_COPIES || !pResult)
        return FALSE;
    *pResult = 4242;
    return TRUE;
}

#define SLOT(name) \
    PDEXPORT INT_PTR WINAPI name(void) { return 0; }
SLOT(DrawPrinterView)
SLOT(MIB_IsAccessOK)
SLOT(MIB_IsModelOK)
SLOT(MIB_OptionRequest)
SLOT(MIB_MrkSupRequest)
SLOT(MIB_OverlayRequest)
SLOT(MIB_FreeOverlayInfo)
SLOT(MIB_ProfileRequest)
SLOT(MIB_FreeProfileInfo)
SLOT(GET_MrkSupItemList)
SLOT(DrawLogoImage)
SLOT(DrawLogoVersionTab)
SLOT(DDProc_DlgProc)
SLOT(DDProc_FeatureNameItemTable)
SLOT(DDProc_FeatureNameValuePtr)
SLOT(DDProc_GetPrinterIPAddress)
SLOT(DDProc_OptionRequest)
SLOT(DDProc_InputTrayStatus)
SLOT(DDProc_IsEnableBdcLib)
SLOT(DDProc_IsCommunicateDevice)
SLOT(DDProc_GetPrinterStatus_USB)
SLOT(DDProc_DeletePrinterStatus_USB)
SLOT(DDProc_IsSupportModel_USB)
SLOT(DDProc_OptionRequest_USB)
SLOT(DDProc_InputTrayStatus_USB)

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
