/* PDUICORE's exports that the other modules and the system call. */
#pragma once
#include "iface/ifacebind.h"
#include "devmode/devdmode.h"

#define PDUICORE_EXPORTS(X)                                                                                    \
    X(_UdcResetSelfDMode, BOOL, , (DRVDEVMODE * pImage, HANDLE hPrinter, LPCWSTR pszPrinterName))              \
    X(DrvDocumentEvent, int, WINAPI,                                                                           \
      (HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut))

PD_IFACE_DECLARE(PDUICORE_EXPORTS)
PD_IFACE_BINDER(PduicoreApi, PDUICORE_EXPORTS, WSTR("PDUICORE.DLL"))
