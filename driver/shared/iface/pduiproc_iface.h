/* PDUIPROC's exports: the settings services the printer-interface core and
 * the renderer call, the helpers of the device-dependent module and the
 * fax entries, and the control texts and dialog boxes of the device
 * module's dialogs. */
#pragma once
#include "iface/ifacebind.h"
#include "devmode/devdmode.h"

struct tagCTRLTEXTTABLE;

#define PDUIPROC_EXPORTS(X)                                                                                    \
    X(FindOEMDevPtr, OEMDEV *, , (const DEVMODEW *pdm))                                                        \
    X(GetCompanyName, void, WINAPI, (WCHAR * pszDst, UINT cchCount))                                           \
    X(Prc_GetDefaultInPaperKey, UINT, WINAPI, (CHAR * pszDst, UINT cbSize))                                    \
    X(Prc_ResetDevDMode, BOOL, , (DEVDMODE * pBlock, LPVOID pReserved, LPCWSTR pszPrinterName))                \
    X(Prc_ResetDevOption, void, , (DEVOPTION * pDevOption))                                                    \
    X(SetDispStringSingle, BOOL, WINAPI, (HMODULE hModule, LPCSTR pszSection, LPCSTR pszKey, LPWSTR pszOut))   \
    X(SetUIAesKeyInfo, BOOL, WINAPI, (HANDLE hPrinter))                                                        \
    X(Prc_GetDriverVersion, WORD, , (void))                                                                    \
    X(Prc_MergeDMode, int, ,                                                                                   \
      (DEVMODEW * pdmOut, OEMDEV * poem, LPVOID pReserved, const DEVMODEW *pdmIn, LPCWSTR pszPrinterName,      \
       const DEVOPTION *pDevOption))                                                                           \
    X(Prc_NormalizeDMode, void, , (DEVMODEW * pdm, OEMDEV * poem, LPVOID pReserved, LPCWSTR pszPrinterName))   \
    X(Prc_ResetDocDMode, BOOL, , (DEVMODEW * pdm, OEMDEV * poem, LPVOID pReserved, LPCWSTR pszPrinterName))    \
    X(Prc_UpdateCmnDModeArea, int, ,                                                                           \
      (DEVMODEW * pdm, OEMDEV * poem, DEVDMODE * pDevDMode, LPVOID pReserved, LPCWSTR pszPrinterName))         \
    X(Prc_DeviceCapabilities, LONG, ,                                                                          \
      (DEVMODEW * pdm, OEMDEV * poem, DEVDMODE * pDevDMode, LPVOID pReserved, WORD wIndex, void *pOutput))     \
    X(FaxCoverSheet_PopupDialog, LONG, WINAPI, (void))                                                         \
    X(Popup_FaxSendToDlg, LONG, WINAPI, (void))                                                                \
    X(GetImgResInst, HMODULE, WINAPI, (void))                                                                  \
    X(ReplaceDlgDispString, BOOL, WINAPI, (HWND hDlg, const struct tagCTRLTEXTTABLE *pTable))                  \
    X(ReplaceDlgDispStringCmnItem, BOOL, WINAPI, (HWND hDlg, const struct tagCTRLTEXTTABLE *pTable))           \
    X(MyDialogBox, INT_PTR, WINAPI,                                                                            \
      (HINSTANCE hRes, HWND hParent, int nTemplateId, DLGPROC pfnDlgProc, LPARAM lInit))

PD_IFACE_DECLARE(PDUIPROC_EXPORTS)
PD_IFACE_BINDER(PduiprocApi, PDUIPROC_EXPORTS, WSTR("PDUIPROC.DLL"))
