// The document and printer property calls, routed to the printer's
// printer-interface DLL (the driver's configuration file) as the system
// does: DocumentPropertiesW through DrvDocumentPropertySheets (directly, or
// through the common property sheet UI when it prompts), PrinterPropertiesW
// through DrvDevicePropertySheets, DeviceCapabilitiesW through
// DrvDeviceCapabilities.  A printer whose DLL lacks the sheet entry point
// keeps the spooler's own answer for the no-prompt document calls.
#include "spoolint.h"
#include "compstui/compstui_title.h"

#include <compstui.h>
#include <winddiui.h>

using namespace pdspool;

namespace {

// The printer-interface DLL of an open printer, loaded for one call.
struct ConfigModule {
    HMODULE mod = nullptr;
    ConfigModule(HANDLE hPrinter)
    {
        DWORD need = 0;
        GetPrinterDriverW(hPrinter, nullptr, 2, nullptr, 0, &need);
        if (!need)
            return;
        std::vector<BYTE> info(need);
        if (!GetPrinterDriverW(hPrinter, nullptr, 2, info.data(), need, &need))
            return;
        const DRIVER_INFO_2W *d = reinterpret_cast<const DRIVER_INFO_2W *>(info.data());
        if (d->pConfigFile && *d->pConfigFile)
            mod = LoadLibraryW(d->pConfigFile);
    }
    ~ConfigModule()
    {
        if (mod)
            FreeLibrary(mod);
    }
    template <typename F> F Get(const char *name) const
    {
        return mod ? reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(GetProcAddress(mod, name))) : nullptr;
    }
};

// A printer handle for the call: the caller's, or one opened by name.
struct CallPrinter {
    HANDLE h = nullptr;
    bool own = false;
    CallPrinter(HANDLE given, LPCWSTR name)
    {
        if (given) {
            h = given;
        } else if (name && OpenPrinterW(const_cast<LPWSTR>(name), &h, nullptr)) {
            own = true;
        } else {
            h = nullptr;
        }
    }
    ~CallPrinter()
    {
        if (own)
            ClosePrinter(h);
    }
};

std::u16string PrinterName(HANDLE hPrinter)
{
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    return ph && ph->printer ? ph->printer->FullName() : std::u16string();
}

// The spooler's own answer: the stored DEVMODE with the input's public part
// over it.
LONG SpoolerDocumentProperties(HANDLE hPrinter, PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput, DWORD fMode)
{
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph)
        return -1;
    PrinterPtr p = ph->printer;
    std::vector<BYTE> dm = EffectiveDevMode(*p);
    if (dm.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    if (fMode == 0)
        return (LONG)dm.size();
    if ((fMode & DM_IN_BUFFER) && ValidDevMode(pDevModeInput)) {
        // The input's public part over the stored one; the driver's private
        // part stays as stored.
        size_t cb = pDevModeInput->dmSize;
        WORD size = reinterpret_cast<DEVMODEW *>(dm.data())->dmSize;
        WORD extra = reinterpret_cast<DEVMODEW *>(dm.data())->dmDriverExtra;
        if (cb > size)
            cb = size;
        memcpy(dm.data(), pDevModeInput, cb);
        reinterpret_cast<DEVMODEW *>(dm.data())->dmSize = size;
        reinterpret_cast<DEVMODEW *>(dm.data())->dmDriverExtra = extra;
    }
    if (fMode & DM_OUT_BUFFER) {
        if (!pDevModeOutput) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        memcpy(pDevModeOutput, dm.data(), dm.size());
    }
    if (fMode & DM_UPDATE) {
        PrinterFields before = FieldsOf(*p);
        p->userDevMode = dm;
        DWORD e = SaveOrUndo(*p, before);
        if (e != ERROR_SUCCESS) {
            SetLastError(e);
            return -1;
        }
    }
    return IDOK;
}

}  // namespace

PDAPI LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                      PDEVMODEW pDevModeInput, DWORD fMode)
{
    CallPrinter printer(hPrinter, pDeviceName);
    if (!printer.h) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return -1;
    }
    {
        Locked l;
        if (!GetPrinterHandle(l.s, printer.h))
            return -1;
    }
    std::u16string name = pDeviceName ? std::u16string(pDeviceName) : PrinterName(printer.h);
    ConfigModule ui(printer.h);
    auto sheets = ui.Get<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
    if (!sheets)
        return SpoolerDocumentProperties(printer.h, pDevModeOutput, pDevModeInput, fMode);

    DOCUMENTPROPERTYHEADER dph = {};
    dph.cbSize = sizeof dph;
    dph.hPrinter = printer.h;
    dph.pszPrinterName = const_cast<LPWSTR>(name.c_str());
    dph.fMode = fMode;
    if (fMode == 0) {
        // The DEVMODE's size: the DLL answers it with no output asked for.
        dph.cbOut = 0;
        return sheets(nullptr, (LPARAM)&dph);
    }
    dph.pdmIn = (fMode & DM_IN_BUFFER) ? pDevModeInput : nullptr;
    dph.pdmOut = (fMode & DM_OUT_BUFFER) ? pDevModeOutput : nullptr;
    if (fMode & DM_IN_PROMPT) {
        DWORD result = CPSUI_CANCEL;
        // The printer folder's preferences (the user's defaults) and an
        // application's document settings are captioned apart.
        compstui::SheetTitleScope title(name + ((fMode & DM_USER_DEFAULT) ? u" Printing Preferences"
                                                                         : u" Document Properties"));
        LONG r = CommonPropertySheetUIW(hWnd, (PFNPROPSHEETUI)sheets, (LPARAM)&dph, &result);
        if (r < 0)
            return -1;
        return result == CPSUI_OK ? IDOK : IDCANCEL;
    }
    LONG r = sheets(nullptr, (LPARAM)&dph);
    return r > 0 ? IDOK : r;
}

PDAPI LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                              PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput)
{
    if (!pDevModeOutput)
        return DocumentPropertiesW(hWnd, hPrinter, pDeviceName, nullptr, nullptr, 0);
    DWORD fMode = DM_IN_PROMPT | DM_OUT_BUFFER | DM_ADVANCED | (pDevModeInput ? DM_IN_BUFFER : 0);
    return DocumentPropertiesW(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput, fMode);
}

PDAPI BOOL WINAPI PrinterPropertiesW(HWND hWnd, HANDLE hPrinter)
{
    DEVICEPROPERTYHEADER dph = {};
    dph.cbSize = sizeof dph;
    std::u16string name;
    {
        Locked l;
        PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
        if (!ph)
            return FALSE;
        name = ph->printer->FullName();
        // Without administer access the sheet is shown read-only.
        if (!(ph->access & PRINTER_ACCESS_ADMINISTER))
            dph.Flags |= DPS_NOPERMISSION;
    }
    dph.hPrinter = hPrinter;
    dph.pszPrinterName = const_cast<LPWSTR>(name.c_str());
    ConfigModule ui(hPrinter);
    auto sheets = ui.Get<PFN_DrvDevicePropertySheets>("DrvDevicePropertySheets");
    if (!sheets)
        return Fail(ERROR_PROC_NOT_FOUND);
    DWORD result = CPSUI_CANCEL;
    compstui::SheetTitleScope title(name + u" Properties");
    LONG r = CommonPropertySheetUIW(hWnd, (PFNPROPSHEETUI)sheets, (LPARAM)&dph, &result);
    if (r < 0)
        return Fail(ERROR_INVALID_PARAMETER);
    return TRUE;
}

PDAPI int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                                     const DEVMODEW *pDevMode)
{
    (void)pPort;
    CallPrinter printer(nullptr, pDevice);
    if (!printer.h) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return -1;
    }
    ConfigModule ui(printer.h);
    auto caps = ui.Get<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
    if (!caps) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return -1;
    }
    return (int)caps(printer.h, const_cast<PWSTR>(pDevice), fwCapability, pOutput, const_cast<DEVMODEW *>(pDevMode));
}
