// The printer-interface entry points that the spooler, the printers folder
// and applications call without a property page: DEVMODE size, merge and
// conversion, device capabilities, the printer events and the queries the
// driver answers trivially.
#include "pdbase.h"
#include "iface/pduicore_iface.h"
#include "envelope.h"
#include "printinit.h"
#include "uicore.h"
#include <compstui.h>
#include "uientry.h"
#include "sheetstate.h"
#include <string.h>

namespace {

// Read from the printer data as a DWORD: a missing or zero value makes DrvConvertDevMode run the
// presets.
const WCHAR kSetEasySetPreset[] = WSTR("SetEasySetPreset");
const WCHAR kEasySetFirstOEMDev[] = WSTR("EasySetFirstOEMDev");
// The private part that the presets leave for the first default.
const DWORD kFirstOemDevSize = 10576;

// Sets the last error and gives FALSE, so a failing entry point can do both in one return
// statement.
BOOL FailWith(DWORD dwError)
{
    SetLastError(dwError);
    return FALSE;
}

} // namespace

// Answers a size query, or packs the arguments into one header that both paths share: with
// DM_PROMPT it travels to the property sheets through compstui, otherwise
// DocumentPropertiesNoSheet works on it directly. Invalid buffers give -1.
PDEXPORT LONG WINAPI DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pszPrinterName, PDEVMODEW pdmOut,
                                           PDEVMODEW pdmIn, DWORD fMode)
{
    // Mode 0 asks only for the buffer size, so it is answered before any pointer is looked at.
    if (fMode == 0)
        return DRVDM_TOTAL_SIZE;
    // Each buffer is required only by its own flag: DM_COPY needs the output and DM_MODIFY the
    // input. DM_PROMPT alone passes with both null.
    if (((fMode & DM_COPY) && !pdmOut) || ((fMode & DM_MODIFY) && !pdmIn)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    PDDOCPROPHEADER dph;
    memset(&dph, 0, sizeof dph);
    dph.cbSize = sizeof dph;
    dph.hPrinter = hPrinter;
    dph.pszPrinterName = pszPrinterName;
    dph.pdmIn = pdmIn;
    dph.pdmOut = pdmOut;
    dph.fMode = fMode;
    if (fMode & DM_PROMPT) {
        DWORD result = fMode;
        HMODULE cps = LoadLibraryW(WSTR("compstui.dll"));
        if (!cps)
            return (LONG)result;
        typedef LONG(WINAPI * PFN_CommonPropertySheetUIW)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);
        PFN_CommonPropertySheetUIW ui =
            (PFN_CommonPropertySheetUIW)(void *)GetProcAddress(cps, "CommonPropertySheetUIW");
        LONG r = 0;
        // The header lives on this stack frame and reaches the sheet callback as its parameter.
        // That holds because the call returns only once the sheet is closed.
        if (ui)
            r = ui(hWnd, DrvDocumentPropertySheets, (LPARAM)&dph, &result);
        FreeLibrary(cps);
        // A sheet that could not be shown is a failure, not the untouched
        // result.
        return r < 0 ? -1 : (LONG)result;
    }
    return DocumentPropertiesNoSheet(&dph);
}

PDEXPORT LONG WINAPI DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pszPrinterName,
                                                   PDEVMODEW pdmOut, PDEVMODEW pdmIn)
{
    // DM_COPY is always among the flags, so a null pdmOut fails with -1. DM_MODIFY is not, so
    // pdmIn may be null.
    return DrvDocumentProperties(hWnd, hPrinter, pszPrinterName, pdmOut, pdmIn, DM_COPY | DM_PROMPT | PDDM_ADVANCED);
}

// Either converts a caller's DEVMODE into the driver's full layout or builds the printer's default
// one. Both write DRVDM_TOTAL_SIZE bytes, so the caller's size is checked before the merge, and
// both open the printer for the merge to use.
PDEXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR pszPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, LONG *pcbNeeded,
                                       DWORD fMode)
{
    HANDLE h = NULL;
    switch (fMode) {
    case PDCDM_CONVERT:
        if (!pszPrinterName || !pdmIn || !pdmOut || !pcbNeeded)
            return FailWith(ERROR_INVALID_PARAMETER);
        if (*pcbNeeded < (LONG)DRVDM_TOTAL_SIZE)
            return FailWith(ERROR_INSUFFICIENT_BUFFER);
        if (!OpenPrinterW(pszPrinterName, &h, NULL))
            return FailWith(ERROR_INVALID_PARAMETER);
        MergeDrvDevMode((DRVDEVMODE *)pdmOut, pdmIn, h, pszPrinterName, MERGE_INPUT | MERGE_COPYOUT);
        ClosePrinter(h);
        *pcbNeeded = DRVDM_TOTAL_SIZE;
        return TRUE;
    case PDCDM_DRIVER_DEFAULT: {
        if (!pcbNeeded)
            return FailWith(ERROR_INVALID_PARAMETER);
        // A null output counts as a size query: the caller gets the needed size with
        // ERROR_INSUFFICIENT_BUFFER and can call again with a buffer of that size.
        if (*pcbNeeded < (LONG)DRVDM_TOTAL_SIZE || !pdmOut) {
            *pcbNeeded = DRVDM_TOTAL_SIZE;
            return FailWith(ERROR_INSUFFICIENT_BUFFER);
        }
        if (!pszPrinterName || !OpenPrinterW(pszPrinterName, &h, NULL))
            return FailWith(ERROR_INVALID_PARAMETER);
        // The factory presets, once per printer; they leave the private
        // part that the document default then takes.
        DWORD installed = 0, type = 0, need = 0;
        // A value that cannot be read is treated like a stored zero: the presets run if the export
        // exists, and without it the default is built all the same.
        if (GetPrinterDataW(h, (LPWSTR)kSetEasySetPreset, &type, (LPBYTE)&installed, sizeof installed, &need) !=
                ERROR_SUCCESS ||
            installed == 0) {
            typedef BOOL(WINAPI * PFN_SetEasySetPreset)(LPCWSTR);
            PFN_SetEasySetPreset presets = (PFN_SetEasySetPreset)UIProcExport("SetEasySetPreset");
            if (presets)
                presets(pszPrinterName);
        }
        // Must stay between the two steps around it: the presets have to be in place before the
        // merge, and the code below wipes the private part that the merge takes from them.
        MergeDrvDevMode((DRVDEVMODE *)pdmOut, NULL, h, pszPrinterName, MERGE_COPYOUT);
        // The first default is taken once: what the presets left is
        // replaced by a single zero byte.
        PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ACCESS_ADMINISTER};
        // Writing printer data needs administer access, which the default access of h may not
        // include, hence a second handle. A caller without that right skips the replacement and
        // still gets its default.
        HANDLE ha = NULL;
        if (OpenPrinterW(pszPrinterName, &ha, &pd)) {
            BYTE *buf = (BYTE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, kFirstOemDevSize);
            if (buf) {
                need = 0;
                // Only a value of exactly 10576 bytes is replaced. After that the stored size is
                // 1, so a later call reads it, finds the size different and writes nothing.
                if (GetPrinterDataW(ha, (LPWSTR)kEasySetFirstOEMDev, &type, buf, kFirstOemDevSize, &need) ==
                        ERROR_SUCCESS &&
                    need == kFirstOemDevSize) {
                    BYTE zero = 0;
                    SetPrinterDataW(ha, (LPWSTR)kEasySetFirstOEMDev, REG_BINARY, &zero, 1);
                }
                GlobalFree((HGLOBAL)buf);
            }
            ClosePrinter(ha);
        }
        ClosePrinter(h);
        *pcbNeeded = DRVDM_TOTAL_SIZE;
        return TRUE;
    }
    default: // PDCDM_CONVERT351 and anything else
        return FailWith(ERROR_INVALID_PARAMETER);
    }
}

// Merges the caller's DEVMODE into a temporary full image and lets the UI library answer from that
// image, so the capability code gets the complete driver settings even when the caller passes a
// partial DEVMODE. A failed allocation, a failed merge or a missing export gives -1.
PDEXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, PWSTR pszDeviceName, WORD wCapability, void *pOutput,
                                            DEVMODEW *pDevMode)
{
    DRVDEVMODE *img = (DRVDEVMODE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(DRVDEVMODE));
    if (!img)
        return (DWORD)-1;
    DWORD answer = (DWORD)-1;
    if (MergeDrvDevMode(img, pDevMode, hPrinter, pszDeviceName, MERGE_INPUT | MERGE_COPYALL)) {
        PFN_Prc_DeviceCapabilities caps = UIProc()->Prc_DeviceCapabilities;
        // The public part, the OEM part and the device part are passed as separate pointers into
        // the one image, so it may be freed only after this call.
        if (caps)
            answer = (DWORD)caps(&img->dm.dmPublic, &img->dm.oem, &img->devDMode, NULL, wCapability, pOutput);
    }
    GlobalFree((HGLOBAL)img);
    return answer;
}

PDEXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR pszPrinterName, int iDriverEvent, DWORD dwFlags, LPARAM lParam)
{
    (void)dwFlags;
    (void)lParam;
    switch (iDriverEvent) {
    // Connection and cache events need no work here, but they must succeed, unlike an unknown
    // event, which fails below.
    case PDPE_ADD_CONNECTION:
    case PDPE_DELETE_CONNECTION:
    case PDPE_CACHE_REFRESH:
    case PDPE_CACHE_DELETE:
        return TRUE;
    case PDPE_INITIALIZE:
        // Once per printer: a repeated event must not reset the device
        // block or reseed the printer's cipher key.
        InitializeIfNeeded(pszPrinterName);
        return TRUE;
    case PDPE_DELETE:
        // Nothing of the driver's outlives the printer: the deletion may go
        // on.
        return TRUE;
    default:
        return FailWith(ERROR_INVALID_PARAMETER);
    }
}

// Accepts level 1 with a structure present and reads nothing from it; there is nothing to carry
// over at this point.
PDEXPORT BOOL WINAPI DrvUpgradePrinter(DWORD dwLevel, LPBYTE pDriverUpgradeInfo)
{
    if (dwLevel == 1 && pDriverUpgradeInfo)
        return TRUE;
    return FailWith(ERROR_INVALID_PARAMETER);
}

PDEXPORT BOOL WINAPI DevQueryPrint(HANDLE hPrinter, DEVMODEW *pDevMode, DWORD *pResID)
{
    (void)hPrinter;
    (void)pDevMode;
    // A zero resource id together with TRUE tells the caller that the job can print; a nonzero one
    // would name a string with the reason it cannot.
    if (pResID)
        *pResID = 0;
    return TRUE;
}

// Gives the same answer for any job and leaves the caller's structure unwritten.
PDEXPORT BOOL WINAPI DevQueryPrintEx(struct _DEVQUERYPRINT_INFO *pDQPInfo)
{
    (void)pDQPInfo;
    return TRUE;
}

// Refuses every query mode with ERROR_NOT_SUPPORTED and leaves the size and flag outputs
// untouched, so a caller must not read them after the failure.
PDEXPORT BOOL WINAPI DrvQueryColorProfile(HANDLE hPrinter, PDEVMODEW pDevMode, ULONG ulQueryMode, VOID *pvProfileData,
                                          ULONG *pcbProfileData, ULONG *pflProfileData)
{
    (void)hPrinter;
    (void)pDevMode;
    (void)ulQueryMode;
    (void)pvProfileData;
    (void)pcbProfileData;
    (void)pflProfileData;
    return FailWith(ERROR_NOT_SUPPORTED);
}
