/* PDUICORE's exports that the other modules and the system call. */
#pragma once
#include "iface/ifacebind.h"
#include "devmode/devdmode.h"
#include <compstui.h>

/* The system's PrinterProperties has no ANSI and wide forms; a header set
 * that maps the name onto a wide form would rename the driver's export. */
#ifdef PrinterProperties
#undef PrinterProperties
#endif

/* Describes one module's callable surface as a single table, from which the two lines after it
   generate the export declarations, the pointer types and a record that PdIfaceBind fills at run
   time. Row order sets both the slot and the bit in the missing mask: _UdcResetSelfDMode is row 0,
   PrinterProperties row 13, so a module lacking only the latter gives 0x2000. Inserting a row
   shifts every later slot, so modules sharing a record must be built from the same list. The first
   row leaves the convention empty, which gives that function the compiler's default. Parameters
   stay in their own parentheses so that their commas do not split the macro argument. */
#define PDUICORE_EXPORTS(X)                                                                                    \
    X(_UdcResetSelfDMode, BOOL, , (DRVDEVMODE * pImage, HANDLE hPrinter, LPCWSTR pszPrinterName))              \
    X(DrvDocumentEvent, int, WINAPI,                                                                           \
      (HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut))                \
    X(DrvDocumentPropertySheets, LONG, WINAPI, (PROPSHEETUI_INFO * pPSUIInfo, LPARAM lParam))                  \
    X(DrvDevicePropertySheets, LONG, WINAPI, (PROPSHEETUI_INFO * pPSUIInfo, LPARAM lParam))                    \
    X(DrvDocumentProperties, LONG, WINAPI,                                                                     \
      (HWND hWnd, HANDLE hPrinter, LPWSTR pszPrinterName, PDEVMODEW pdmOut, PDEVMODEW pdmIn, DWORD fMode))     \
    X(DrvAdvancedDocumentProperties, LONG, WINAPI,                                                             \
      (HWND hWnd, HANDLE hPrinter, LPWSTR pszPrinterName, PDEVMODEW pdmOut, PDEVMODEW pdmIn))                  \
    X(DrvConvertDevMode, BOOL, WINAPI,                                                                         \
      (LPWSTR pszPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, LONG * pcbNeeded, DWORD fMode))               \
    X(DrvDeviceCapabilities, DWORD, WINAPI,                                                                    \
      (HANDLE hPrinter, PWSTR pszDeviceName, WORD wCapability, void *pOutput, DEVMODEW *pDevMode))             \
    X(DrvPrinterEvent, BOOL, WINAPI, (LPWSTR pszPrinterName, int iDriverEvent, DWORD dwFlags, LPARAM lParam))  \
    X(DrvUpgradePrinter, BOOL, WINAPI, (DWORD dwLevel, LPBYTE pDriverUpgradeInfo))                             \
    X(DevQueryPrint, BOOL, WINAPI, (HANDLE hPrinter, DEVMODEW * pDevMode, DWORD * pResID))                     \
    X(DevQueryPrintEx, BOOL, WINAPI, (struct _DEVQUERYPRINT_INFO * pDQPInfo))                                \
    X(DrvQueryColorProfile, BOOL, WINAPI,                                                                      \
      (HANDLE hPrinter, PDEVMODEW pDevMode, ULONG ulQueryMode, VOID * pvProfileData, ULONG * pcbProfileData,   \
       ULONG * pflProfileData))                                                                                \
    X(PrinterProperties, BOOL, WINAPI, (HWND hWnd, HANDLE hPrinter))

/* This must come before the binder, whose fields use the PFN_ types it creates. With 14 rows and
   8-byte pointers, the module handle then lies at byte 112. */
PD_IFACE_DECLARE(PDUICORE_EXPORTS)
PD_IFACE_BINDER(PduicoreApi, PDUICORE_EXPORTS, WSTR("PDUICORE.DLL"))
