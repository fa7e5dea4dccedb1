// First-time initialisation of a newly installed printer.
#include "pdbase.h"
#include "printinit.h"
#include "uicore.h"
#include "envelope.h"
#include "acquire.h"
#include "printauth.h"
#include <string.h>

namespace {

const WCHAR kInitializeData[] = WSTR("InitializeData");

// The printer opened with every right (no data type, no DEVMODE).
HANDLE OpenPrinterAllAccess(LPCWSTR pszPrinterName)
{
    if (!pszPrinterName || !*pszPrinterName)
        return NULL;
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ALL_ACCESS};
    HANDLE h = NULL;
    if (!OpenPrinterW((LPWSTR)pszPrinterName, &h, &pd))
        return NULL;
    return h;
}

DWORD ReadDword(HANDLE h, LPCWSTR pszValue, DWORD *pValue)
{
    DWORD type = 0, need = 0;
    *pValue = 0;
    return GetPrinterDataW(h, (LPWSTR)pszValue, &type, (LPBYTE)pValue, sizeof *pValue, &need);
}

DWORD WriteDword(HANDLE h, LPCWSTR pszValue, DWORD dwValue)
{
    return SetPrinterDataW(h, (LPWSTR)pszValue, REG_DWORD, (LPBYTE)&dwValue, sizeof dwValue);
}

} // namespace

void *UIProcExport(const char *pszName)
{
    HMODULE mod = LoadUIProc();
    return mod ? (void *)GetProcAddress(mod, pszName) : NULL;
}

BOOL IsPrinterInitialized(LPCWSTR pszPrinterName)
{
    HANDLE h = OpenPrinterAllAccess(pszPrinterName);
    if (!h)
        return TRUE;
    BOOL done = TRUE;
    DWORD value = 0;
    DWORD err = ReadDword(h, kInitializeData, &value);
    if (err == ERROR_SUCCESS) {
        done = value != 0;
    } else if (err == ERROR_FILE_NOT_FOUND) {
        // A printer that never saw the value: create it as 0 so that a
        // printer whose data cannot be written is not initialised forever.
        if (WriteDword(h, kInitializeData, 0) == ERROR_SUCCESS && ReadDword(h, kInitializeData, &value) == ERROR_SUCCESS)
            done = value != 0;
    }
    ClosePrinter(h);
    return done;
}

void InitializeIfNeeded(LPCWSTR pszPrinterName)
{
    if (pszPrinterName && *pszPrinterName && !IsPrinterInitialized(pszPrinterName)) {
        InitializePrinter(pszPrinterName);
        MarkPrinterInitialized(pszPrinterName);
    }
}

BOOL MarkPrinterInitialized(LPCWSTR pszPrinterName)
{
    HANDLE h = OpenPrinterAllAccess(pszPrinterName);
    if (!h)
        return FALSE;
    BOOL ok = WriteDword(h, kInitializeData, 1) == ERROR_SUCCESS;
    ClosePrinter(h);
    return ok;
}

BOOL InitializePrinter(LPCWSTR pszPrinterName)
{
    // PDUIPROC's per-printer defaults, each skipped when missing.
    if (LoadUIProc()) {
        typedef BOOL(WINAPI * PFN_ByName)(LPCWSTR);
        typedef BOOL(WINAPI * PFN_ByHandle)(HANDLE);
        PFN_ByName wmark = (PFN_ByName)UIProcExport("Prc_RegDefWMarkW");
        if (wmark)
            wmark(pszPrinterName);
        PFN_ByName presets = (PFN_ByName)UIProcExport("SetEasySetPreset");
        if (presets)
            presets(pszPrinterName);
        PFN_ByHandle keySeed = (PFN_ByHandle)UIProcExport("SetUIAesKeyInfo");
        if (keySeed) {
            HANDLE h = OpenPrinterAllAccess(pszPrinterName);
            if (h) {
                keySeed(h);
                ClosePrinter(h);
            }
        }
    }

    HANDLE h = OpenPrinterAllAccess(pszPrinterName);
    if (!h)
        return TRUE;
    DRVDEVMODE *img = (DRVDEVMODE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(DRVDEVMODE));
    if (img) {
        // The default device block goes into the printer data.
        _UdcResetSelfDMode(img, h, pszPrinterName);
        img->dm.dwSignature = DRVDEVMODE_SIGNATURE;
        DEVOPTION &opt = img->devDMode.DevOption;
        if (opt.bAutoAcquisition) {
            // The device's installed options, as far as it answers.
            HMODULE dev = LoadDevDep();
            if (dev) {
                ACQTABLES tables;
                GetModuleAcqTables(&tables);
                if (AcquireDeviceOptions(FALSE, dev, pszPrinterName, &tables, NULL, &opt, NULL, NULL) == ACQ_DONE) {
                    HANDLE h2 = OpenPrinterAllAccess(pszPrinterName);
                    if (h2) {
                        SavePrinterDevDMode(img, h2);
                        ClosePrinter(h2);
                    }
                }
                FreeLibrary(dev);
            }
            // The device's encryption passphrase.
            FetchDeviceEncryption(h, &img->dm.oem, &opt);
        }
        SavePrinterDevDMode(img, h);
        GlobalFree((HGLOBAL)img);
    }
    if (GetOSVersionCode() == 102) {
        // NT 4's spooler finds the user-mode renderer by this value: the
        // eight characters without a terminating zero.
        static const WCHAR kAux[] = WSTR("PDCFGAUX");
        SetPrinterDataW(h, (LPWSTR)WSTR("SPLUserModePrinterDriver"), REG_SZ, (LPBYTE)kAux, 16);
    }
    ClosePrinter(h);
    return TRUE;
}
