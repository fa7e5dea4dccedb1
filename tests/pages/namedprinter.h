// The sample printer added as the spooler adds a printer of this computer
// or a connection to a print server's printer, and its sheets opened by
// that name with the fixture's script (prefsheet.h), the printing
// preferences also with further DocumentPropertiesW mode bits.
#pragma once
#include "prefsheet.h"
#include "pdplat/testapi_spool.h"

#include <functional>
#include <string>
#include <vector>

namespace namedprinter {

// A fresh registry and spooler with the sample printer on the build's
// modules, named "XL Sample" or, as a connection, "\\print-server\XL
// Sample"; its name, or "" when it cannot be added.
inline std::u16string AddSamplePrinter(bool connection)
{
    PdSetDriverDir(PD_BIN_DIR);
    PdRegistryReset();
    PdSpoolReset();
    PdTestDialogReset();
    PdMessageBoxReset();
    PdTestSheetLogReset();
    const std::u16string name = connection ? u"\\\\print-server\\" + std::u16string(prefsheet::PrinterName())
                                           : std::u16string(prefsheet::PrinterName());
    PDPRINTERSETUP setup = {};
    setup.pName = (LPCWSTR)name.c_str();
    setup.pPortName = (LPCWSTR)u"FILE:";
    setup.pDriverName = (LPCWSTR)u"PCL XL Driver";
    setup.bAdminAllowed = TRUE;
    return PdAddPrinterEx(&setup) ? name : std::u16string();
}

inline HANDLE OpenNamed(const std::u16string &name)
{
    PRINTER_DEFAULTSW pd = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    return OpenPrinterW((LPWSTR)name.c_str(), &h, &pd) ? h : nullptr;
}

// The printer properties of the named printer; rc is 1 when shown.
inline prefsheet::Result OpenPrinterProperties(const std::u16string &name, std::function<void(HWND sheet)> script)
{
    prefsheet::Result r;
    HANDLE h = OpenNamed(name);
    if (!h)
        return r;
    prefsheet::detail::Script() = &script;
    prefsheet::detail::Ran() = false;
    PdTestOnNextDialog(prefsheet::detail::OnSheet, nullptr);
    r.rc = PrinterPropertiesW(nullptr, h) ? 1 : 0;
    prefsheet::detail::Script() = nullptr;
    r.scriptRan = prefsheet::detail::Ran();
    ClosePrinter(h);
    return r;
}

// The printing preferences of the named printer from `in` (the printer's
// own when empty), with the further mode bits (DM_NOPERMISSION).
inline prefsheet::Result OpenPrintingPreferences(const std::u16string &name, std::function<void(HWND sheet)> script,
                                                 const std::vector<BYTE> &in = {}, DWORD moreMode = 0)
{
    prefsheet::Result r;
    HANDLE h = OpenNamed(name);
    if (!h)
        return r;
    const LONG size = DocumentPropertiesW(nullptr, h, (LPWSTR)name.c_str(), nullptr, nullptr, 0);
    if (size > 0) {
        r.devmode.assign((size_t)size, 0);
        prefsheet::detail::Script() = &script;
        prefsheet::detail::Ran() = false;
        PdTestOnNextDialog(prefsheet::detail::OnSheet, nullptr);
        r.rc = DocumentPropertiesW(nullptr, h, (LPWSTR)name.c_str(), (DEVMODEW *)r.devmode.data(),
                                   in.empty() ? nullptr : (DEVMODEW *)const_cast<BYTE *>(in.data()),
                                   DM_IN_PROMPT | DM_OUT_BUFFER | (in.empty() ? 0 : DM_IN_BUFFER) | moreMode);
        prefsheet::detail::Script() = nullptr;
        r.scriptRan = prefsheet::detail::Ran();
    }
    ClosePrinter(h);
    return r;
}

}  // namespace namedprinter
