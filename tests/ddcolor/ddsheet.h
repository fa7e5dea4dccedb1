// The sample printer of the device module's dialog tests, told
// PRINTER_EVENT_INITIALIZE by its printer-interface module as the spooler
// does after adding it.
//
// A test program using it defines PD_BIN_DIR (the build's module folder).
#pragma once
#include "prefsheet.h"

#include <winddiui.h>

#include <vector>

namespace ddsheet {

inline bool InitialiseSamplePrinter()
{
    HANDLE h = prefsheet::OpenSamplePrinter();
    if (!h)
        return false;
    DWORD need = 0;
    GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &need);
    std::vector<BYTE> info(need ? need : 1);
    bool ok = GetPrinterDriverW(h, nullptr, 2, info.data(), need, &need);
    ClosePrinter(h);
    if (!ok)
        return false;
    HMODULE ui = LoadLibraryW(((DRIVER_INFO_2W *)info.data())->pConfigFile);
    auto event = ui ? (PFN_DrvPrinterEvent)(void *)GetProcAddress(ui, "DrvPrinterEvent") : nullptr;
    ok = event && event((LPWSTR)prefsheet::PrinterName(), PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_FLAG_NO_UI, 0);
    if (ui)
        FreeLibrary(ui);
    return ok;
}

}  // namespace ddsheet
