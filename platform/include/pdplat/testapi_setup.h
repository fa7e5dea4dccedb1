/* Test API: the devices the device-setup calls report.  A device has an
 * enumerator name ("USBPRINT" for the USB printer class) and, in its
 * device key, the value "PortName" naming the port the system gave it.
 * The list starts empty; nothing is found without a test putting it in. */
#pragma once
#include <windows.h>

/* Adds a device; portName may be null (no "PortName" value). */
PDAPI void PdSetupAddDevice(LPCWSTR enumerator, LPCWSTR portName);
/* Forgets every device. */
PDAPI void PdSetupReset(void);
