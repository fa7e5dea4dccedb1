// Whether the device of a printer can be asked: its address, else its USB
// queue.
#include "pdbase.h"
#include "devaddr/devreach.h"
#include "iface/pddevdep_iface.h"
#include "system/prnquery.h"
#include "system/sysquery.h"
#include <string.h>

namespace {

// The printer opened with the caller's default access, closed with the
// object.
struct OpenedPrinter {
    // NULL stands for "not open" here: the destructor and the caller's test both go by it.
    HANDLE h = NULL;
    explicit OpenedPrinter(LPCWSTR name)
    {
        // The handle is set back to NULL on failure, so whatever the failed call left in it is not
        // closed later.
        if (!OpenPrinterW((LPWSTR)name, &h, NULL))
            h = NULL;
    }
    ~OpenedPrinter()
    {
        if (h)
            ClosePrinter(h);
    }
    // Two objects holding the same handle would close it twice.
    OpenedPrinter(const OpenedPrinter &) = delete;
    OpenedPrinter &operator=(const OpenedPrinter &) = delete;
};

} // namespace

// Each test returns the first answer that applies, and the printer is closed on every return after
// it was opened.
DEVREACH QueryDeviceAddress(HMODULE hDevDep, LPCWSTR pszPrinterName, DEVOPTION *pDevOption, BOOL bAllowUsb,
                            CHAR szAddress[DEVREACH_ADDRESS_BYTES])
{
    // Cleared ahead of the argument test, so a refused call leaves an empty address too.
    if (szAddress)
        memset(szAddress, 0, DEVREACH_ADDRESS_BYTES);
    if (!hDevDep || !pszPrinterName || !pszPrinterName[0] || !pDevOption || !szAddress)
        return DEVREACH_NO_ARGUMENT;
    PddevdepApi dd;
    PdIfaceBindLoaded(&dd, hDevDep);
    if (!dd.DDProc_GetPrinterIPAddress)
        return DEVREACH_NO_EXPORT;
    OpenedPrinter printer(pszPrinterName);
    if (!printer.h)
        return DEVREACH_NO_PRINTER;
    DWORD need = 0;
    if (dd.DDProc_GetPrinterIPAddress((WCHAR *)pszPrinterName, pDevOption, szAddress, DEVREACH_ADDRESS_BYTES,
                                      &need)) {
        // Ends the text inside the buffer even if the module filled all 64 bytes.
        szAddress[DEVREACH_ADDRESS_BYTES - 1] = 0;
        return DEVREACH_ADDRESS;
    }
    // A failed call may have left part of an address behind.
    memset(szAddress, 0, DEVREACH_ADDRESS_BYTES);
    if (!bAllowUsb || !IsNt6OrLater() || !IsPrinterOnUsbPort(printer.h))
        return DEVREACH_NO_ADDRESS;
    DWORD status = 0, attributes = 0;
    BOOL jobs = FALSE;
    if (!GetPrinterQueueState(printer.h, &status, &attributes, &jobs))
        return DEVREACH_USB_READY;
    if (!(attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI))
        return DEVREACH_USB_NO_BIDI;
    // Offline is tested before paused and jobs: a printer that is offline with jobs waiting
    // answers DEVREACH_USB_OFFLINE.
    if ((attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) || (status & PRINTER_STATUS_OFFLINE))
        return DEVREACH_USB_OFFLINE;
    if (status & PRINTER_STATUS_PAUSED)
        return DEVREACH_USB_PAUSED;
    if (jobs)
        return DEVREACH_USB_JOBS;
    return DEVREACH_USB_READY;
}
