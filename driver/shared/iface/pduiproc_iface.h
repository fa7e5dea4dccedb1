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
      (HINSTANCE hRes, HWND hParent, int nTemplateId, DLGPROC pfnDlgProc, LPARAM lInit))                    \
    X(IsInstalledDLManager, BOOL, WINAPI, (void))

PD_IFACE_DECLARE(PDUIPROC_EXPORTS)
PD_IFACE_BINDER(PduiprocApi, PDUIPROC_EXPORTS, WSTR("PDUIPROC.DLL"))

/* Groups bound on their own from the same module: the settings-file
 * functions behind the renderer's settings-file escapes (in the order of
 * those escapes; the renderer binds them for each escape), with the checks
 * of a settings file that names its faulty line and of a DEVMODE that names
 * its refused setting, and the check of a per-page list a job prints (the
 * list in hand, which the printer-interface core runs on the list it hands
 * the renderer, or the one stored that a DEVMODE's settings print, for the
 * tools); and exports PDUIPROC does
 * not have yet (every pointer null until PDUIPROC exports it): the device
 * login with its dialogs, and the overlay form-file dialog.  The login session is an opaque block of
 * PDUIPROC; the dialogs' parameter blocks are PDUICORE's records. */
struct _AUTHPOPUPPARAM;
struct _FORMNAMEPARAM;

#define PDUIPROC_SETTINGSFILE_EXPORTS(X)                                                                       \
    X(SPRINST_SettingExport, DWORD, WINAPI, (LPCSTR pszPrinter, LPCSTR pszPath))                               \
    X(SPRINST_SettingImport, DWORD, WINAPI, (LPCSTR pszPrinter, LPCSTR pszPath))                               \
    X(SPRINST_PersonalInfoImport, DWORD, WINAPI, (LPCSTR pszPrinter, LPCSTR pszPath))                          \
    X(SPRINST_DefaultSetting, DWORD, WINAPI, (LPCSTR pszPrinter, LPCSTR pszPath))                              \
    X(SPRINST_GetErrorMsg, LPCSTR, WINAPI, (DWORD dwCode))                                                     \
    X(SPRINST_CheckSettingFile, DWORD, WINAPI, (LPCSTR pszPath, LPSTR pszMsg, DWORD cbMsg))                   \
    X(SPRINST_CheckDevMode, DWORD, WINAPI, (const BYTE *pDevMode, DWORD cbDevMode, LPSTR pszMsg, DWORD cbMsg)) \
    X(SetEasySetPreset, BOOL, WINAPI, (LPCWSTR pszPrinter))                                                    \
    X(SPRINST_CheckPerPageList, DWORD, WINAPI,                                                                 \
      (BYTE * pList, DWORD cbList, LONG nList, LPSTR pszMsg, DWORD cbMsg))                                     \
    X(SPRINST_CheckStoredPerPageList, DWORD, WINAPI,                                                           \
      (LPCSTR pszPrinter, const BYTE *pDevMode, DWORD cbDevMode, LPSTR pszMsg, DWORD cbMsg))

#define PDUIPROC_LOGIN_EXPORTS(X)                                                                              \
    X(Popup_UserAuthenticDlg, INT_PTR, WINAPI, (struct _AUTHPOPUPPARAM * pParam))                              \
    X(Popup_MiddleServerAuthenticDlg, INT_PTR, WINAPI, (struct _AUTHPOPUPPARAM * pParam))                      \
    X(LAPI_StartupAndGetAuth, BYTE *, WINAPI, (HANDLE hPrinter, LPCSTR pszAddress))                            \
    X(LAPI_GetAuthType, LONG, WINAPI, (BYTE * pSession))                                                       \
    X(LAPI_Cleanup, void, WINAPI, (BYTE * pSession))                                                           \
    X(LAPI_Hidden_StartupAndConnect, BYTE *, WINAPI,                                                           \
      (HANDLE hPrinter, const OEMDEV *pOem, LPCSTR pszAddress, LONG nFlag))                                    \
    X(LAPI_GetEncryption, BOOL, WINAPI,                                                                        \
      (HWND hOwner, HANDLE hPrinter, LPCSTR pszAddress, DEVOPTION *pDevOption, OEMDEV *pOem, INT *pOk,         \
       BYTE *pRecord))

#define PDUIPROC_FORM_EXPORTS(X) X(GetFormFileName, BOOL, WINAPI, (struct _FORMNAMEPARAM * pParam))

PD_IFACE_DECLARE(PDUIPROC_SETTINGSFILE_EXPORTS)
PD_IFACE_BINDER(PduiprocSettingsFileApi, PDUIPROC_SETTINGSFILE_EXPORTS, WSTR("PDUIPROC.DLL"))
PD_IFACE_DECLARE(PDUIPROC_LOGIN_EXPORTS)
PD_IFACE_BINDER(PduiprocLoginApi, PDUIPROC_LOGIN_EXPORTS, WSTR("PDUIPROC.DLL"))
PD_IFACE_DECLARE(PDUIPROC_FORM_EXPORTS)
PD_IFACE_BINDER(PduiprocFormApi, PDUIPROC_FORM_EXPORTS, WSTR("PDUIPROC.DLL"))

/* The constraint check and the hint, stop-icon and tool-tip helpers that
 * PDDEVDEP's dialogs bind while they are open.  The page context is the
 * record of ui/pagectx.h. */
struct _PAGECTX;

/* Results of DoConstraints (its exported answers: the values stay). */
enum CONSTRRESULT : LONG {
    CONSTR_RESULT_NONE = 0,        /* bind-only call, or no page context */
    CONSTR_RESULT_KEEP = 199,      /* the change stands */
    CONSTR_RESULT_REFUSED = 100,   /* the user answered No: undo */
    CONSTR_RESULT_CONFLICT = 101,  /* a conflict was shown: undo */
    CONSTR_RESULT_PERPAGE = 103,   /* per-page list check done: keep */
    CONSTR_RESULT_PPREFUSED = 104, /* a per-page change was refused: undo */
};

/* TRUE when the check undid the user's change (the user refused it, or a
 * conflict was shown): the caller puts back the value it had. */
inline BOOL IsConstraintUndone(LONG r) { return r == CONSTR_RESULT_REFUSED || r == CONSTR_RESULT_CONFLICT; }

#define PDUIPROC_CONSTRAINT_EXPORTS(X)                                                                         \
    X(DoConstraints, LONG, WINAPI, (LONG bBindOnly, HWND hDlg, HWND hTip, LONG nCtrlId, LONG nOptionId))       \
    X(DispHintControl, LONG, WINAPI, (HWND hDlg, struct _PAGECTX * pCtx, LONG nDlgId))                         \
    X(StoreStopIconRectExp, BOOL, WINAPI, (HWND hDlg))                                                         \
    X(CreateToolWnd, HWND, WINAPI, (HWND hDlg))                                                                \
    X(ReqDrawStopInfoIconExp, BOOL, WINAPI, (HWND hDlg, LONG nCtrlId, const DRAWITEMSTRUCT *pdis))

PD_IFACE_DECLARE(PDUIPROC_CONSTRAINT_EXPORTS)
PD_IFACE_BINDER(PduiprocConstraintApi, PDUIPROC_CONSTRAINT_EXPORTS, WSTR("PDUIPROC.DLL"))

/* The page procedures of the property sheets (templates 100, 101, 110, 113,
 * 104, 196, 187, 156 and 157), which the printer-interface core binds by
 * name and forwards every message of its pages to; and the device-link
 * question the option acquisition asks for the authentication options.
 * Lists of their own: PDUIPROC does not export them yet. */
#define PDUIPROC_PAGE_EXPORTS(X)                                                                               \
    X(Prc_DocPaper1Proc, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))             \
    X(Prc_DocPaper2Proc, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))             \
    X(Prc_DocFinishingProc_T2, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))       \
    X(Prc_DocCoverPageProc_T2, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))       \
    X(Prc_DocWOProc, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))                 \
    X(Prc_DocQualityMonoProc, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))        \
    X(Prc_DocOtherProc, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))              \
    X(Prc_PrnDeviceOptionProc, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))       \
    X(Prc_PrnSettingsProc, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))

#define PDUIPROC_ACQUIRE_EXPORTS(X)                                                                            \
    X(LAPI_GetAuthDevOption, BOOL, WINAPI,                                                                     \
      (HANDLE hPrinter, LPCSTR pszAddress, DEVOPTION * pDevOption, INT * pbChanged))

PD_IFACE_DECLARE(PDUIPROC_PAGE_EXPORTS)
PD_IFACE_BINDER(PduiprocPageApi, PDUIPROC_PAGE_EXPORTS, WSTR("PDUIPROC.DLL"))
PD_IFACE_DECLARE(PDUIPROC_ACQUIRE_EXPORTS)
PD_IFACE_BINDER(PduiprocAcquireApi, PDUIPROC_ACQUIRE_EXPORTS, WSTR("PDUIPROC.DLL"))

/* Page names of other models' sheets that PDUIPROC exports and no module
 * binds: one procedure that leaves every message unhandled (answers 0). */
#define PDUIPROC_SPAREPAGE_EXPORTS(X)                                                                          \
    X(Prc_DocCoverPageProc, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))          \
    X(Prc_DocCoverPageProc_T3, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))       \
    X(Prc_DocFaxProc, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))                \
    X(Prc_DocFinishingProc_T1, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))       \
    X(Prc_DocQualityPrnMonoProc, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))     \
    X(Prc_DocQualityProc, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))

PD_IFACE_DECLARE(PDUIPROC_SPAREPAGE_EXPORTS)
PD_IFACE_BINDER(PduiprocSparePageApi, PDUIPROC_SPAREPAGE_EXPORTS, WSTR("PDUIPROC.DLL"))

/* Exported for other callers and bound by no module of the driver: the
 * factory presets' installation on an open printer, and the device login
 * that shows its failure. */
#define PDUIPROC_OTHERCALLER_EXPORTS(X)                                                                        \
    X(SetEasySetPresetByHandle, BOOL, WINAPI, (HANDLE hPrinter))                                               \
    X(LAPI_StartupAndConnect, BYTE *, WINAPI,                                                                  \
      (HWND hOwner, HANDLE hPrinter, const OEMDEV *pOem, LPCSTR pszAddress, BOOL bMiddle))

PD_IFACE_DECLARE(PDUIPROC_OTHERCALLER_EXPORTS)
PD_IFACE_BINDER(PduiprocOtherCallerApi, PDUIPROC_OTHERCALLER_EXPORTS, WSTR("PDUIPROC.DLL"))

/* The default watermarks of a printer, written at its first-time
 * initialisation (by wide name; the ANSI form for other callers). */
#define PDUIPROC_WMARK_EXPORTS(X)                                                                              \
    X(Prc_RegDefWMarkW, BOOL, WINAPI, (LPCWSTR pszPrinterName))                                                \
    X(Prc_RegDefWMarkA, BOOL, WINAPI, (LPCSTR pszPrinterName))

PD_IFACE_DECLARE(PDUIPROC_WMARK_EXPORTS)
PD_IFACE_BINDER(PduiprocWMarkApi, PDUIPROC_WMARK_EXPORTS, WSTR("PDUIPROC.DLL"))

/* The Initialize page's procedure (template 161), bound by name like the
 * pages above. */
#define PDUIPROC_AUTHPAGE_EXPORTS(X)                                                                           \
    X(Prc_DocInitializeProc, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))

PD_IFACE_DECLARE(PDUIPROC_AUTHPAGE_EXPORTS)
PD_IFACE_BINDER(PduiprocAuthPageApi, PDUIPROC_AUTHPAGE_EXPORTS, WSTR("PDUIPROC.DLL"))

/* The Version page's procedure (template 106); no sheet of the driver adds
 * the page. */
#define PDUIPROC_VERSIONPAGE_EXPORTS(X)                                                                        \
    X(Prc_DocVersionProc, INT_PTR, CALLBACK, (HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam))

PD_IFACE_DECLARE(PDUIPROC_VERSIONPAGE_EXPORTS)
PD_IFACE_BINDER(PduiprocVersionPageApi, PDUIPROC_VERSIONPAGE_EXPORTS, WSTR("PDUIPROC.DLL"))
