/* PDUICORE's exports that the other modules call. */
#pragma once
#include "iface/ifacebind.h"
#include "devmode/devdmode.h"

#define PDUICORE_EXPORTS(X) X(_UdcResetSelfDMode, BOOL, , (DRVDEVMODE * pImage, HANDLE hPrinter, LPCWSTR pszPrinterName))

PD_IFACE_DECLARE(PDUICORE_EXPORTS)
PD_IFACE_BINDER(PduicoreApi, PDUICORE_EXPORTS, WSTR("PDUICORE.DLL"))
