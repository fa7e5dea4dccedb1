/* Whether the device of a printer can be asked, and where: its network
 * address from the device module (PDDEVDEP's DDProc_GetPrinterIPAddress),
 * else, where a USB printer may be asked, the state of its queue.  The
 * printer interface's option acquisition and the Configure page both ask
 * this and turn the answer into their own result codes. */
#pragma once
#include "pdbase.h"
#include "devmode/devoption.h"

/* The answers, in the order they are tried. */
typedef enum tagDEVREACH {
    DEVREACH_ADDRESS = 0,     /* the device module gave the address */
    DEVREACH_NO_ARGUMENT = 1, /* no module, printer name (null or empty) or DEVOPTION */
    DEVREACH_NO_EXPORT = 2,   /* the module lacks DDProc_GetPrinterIPAddress */
    DEVREACH_NO_PRINTER = 3,  /* the printer cannot be opened */
    DEVREACH_NO_ADDRESS = 4,  /* no address, and no USB printer that may be asked */
    DEVREACH_USB_NO_BIDI = 5, /* a USB printer without PRINTER_ATTRIBUTE_ENABLE_BIDI */
    DEVREACH_USB_OFFLINE = 6, /* WORK_OFFLINE attribute or OFFLINE status */
    DEVREACH_USB_PAUSED = 7,  /* PAUSED status */
    DEVREACH_USB_JOBS = 8,    /* jobs wait in its queue */
    DEVREACH_USB_READY = 9    /* a USB printer to ask (its queue state unread counts as ready) */
} DEVREACH;

/* The device address buffer the module is given (the address is at most 63
 * characters). */
#define DEVREACH_ADDRESS_BYTES 64

/* Opens the printer (default access), asks hDevDep for the device's address
 * and closes the printer again.  Without an address, a USB printer (its
 * port one the system gave a USB printing device) on Windows NT 6 or later
 * is asked through its queue when bAllowUsb is set.  szAddress holds the
 * address, terminated, with DEVREACH_ADDRESS and is zero-filled with every
 * other answer. */
DEVREACH QueryDeviceAddress(HMODULE hDevDep, LPCWSTR pszPrinterName, DEVOPTION *pDevOption, BOOL bAllowUsb,
                            CHAR szAddress[DEVREACH_ADDRESS_BYTES]);
