/* The printer-interface DLL: its document events (what gdi32 tells a
 * printer's user-interface module before and after its own work on a
 * printer DC), the headers the spooler hands its property-sheet entry
 * points, and the types of those entry points. */
#pragma once
#include "pdplat/basetypes.h"
#include "pdplat/gdi32.h"
#include "pdplat/winspool.h"

/* Events (iEsc) and what pvIn points to. */
#define DOCUMENTEVENT_FIRST 1
#define DOCUMENTEVENT_CREATEDCPRE 1   /* DOCEVENT_CREATEDCPRE; pvOut: a DEVMODEW * the DC takes instead */
#define DOCUMENTEVENT_CREATEDCPOST 2  /* the DEVMODEW * answered at CREATEDCPRE (hdc: the new DC, or NULL) */
#define DOCUMENTEVENT_RESETDCPRE 3    /* the DEVMODEW * handed to ResetDC; pvOut as at CREATEDCPRE */
#define DOCUMENTEVENT_RESETDCPOST 4   /* the DEVMODEW * answered at RESETDCPRE */
#define DOCUMENTEVENT_STARTDOC 5      /* the DOCINFOW * of StartDoc, before the job starts */
#define DOCUMENTEVENT_STARTDOCPRE 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7       /* before the page goes to the driver */
#define DOCUMENTEVENT_ENDDOC 8        /* before the driver ends the document */
#define DOCUMENTEVENT_ENDDOCPRE 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11       /* DOCEVENT_ESCAPE, before ExtEscape; pvOut: its output buffer */
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13 /* the job id (DWORD *) of the started job */
#define DOCUMENTEVENT_LAST 14

/* Answers. */
#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)

typedef struct _DOCEVENT_CREATEDCPRE {
    LPWSTR pszDriver;
    LPWSTR pszDevice;
    PDEVMODEW pdm;      /* the DEVMODE the application handed in (NULL: the printer's) */
    BOOL bIC;           /* an information DC */
} DOCEVENT_CREATEDCPRE, *PDOCEVENT_CREATEDCPRE;

/* The input of an ExtEscape call on a printer DC (16 bytes). */
typedef struct _DOCEVENT_ESCAPE {
    int iEscape;
    int cjInput;
    PVOID pvInData;
} DOCEVENT_ESCAPE, *PDOCEVENT_ESCAPE;

/* ---- document and printer property sheets ----------------------------------------- */
/* fMode bits of DocumentPropertiesW and DOCUMENTPROPERTYHEADER besides
 * DM_IN_BUFFER, DM_OUT_BUFFER, DM_IN_PROMPT and DM_UPDATE (winspool.h). */
#define DM_ADVANCED 0x10
#define DM_NOPERMISSION 0x20
#define DM_USER_DEFAULT 0x40

/* 48 bytes: lParamInit of DrvDocumentPropertySheets' PROPSHEETUI_INFO, or
 * its lParam when it is called without one. */
typedef struct _DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    PDEVMODEW pdmIn;
    PDEVMODEW pdmOut;
    DWORD cbOut; /* the DEVMODE size, set by the DLL */
    DWORD fMode;
} DOCUMENTPROPERTYHEADER, *PDOCUMENTPROPERTYHEADER;

#define DPS_NOPERMISSION 0x0001

/* 24 bytes: lParamInit of DrvDevicePropertySheets' PROPSHEETUI_INFO. */
typedef struct _DEVICEPROPERTYHEADER {
    WORD cbSize;
    WORD Flags; /* DPS_NOPERMISSION: the user may not change the printer */
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
} DEVICEPROPERTYHEADER, *PDEVICEPROPERTYHEADER;

/* DrvConvertDevMode modes. */
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04

/* DrvUpgradePrinter's data, by level. */
typedef struct _DRIVER_UPGRADE_INFO_1 {
    LPWSTR pPrinterName;
    LPWSTR pOldDriverDirectory;
} DRIVER_UPGRADE_INFO_1, *PDRIVER_UPGRADE_INFO_1;

typedef struct _DRIVER_UPGRADE_INFO_2 {
    LPWSTR pPrinterName;
    LPWSTR pOldDriverDirectory;
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
    LPWSTR pHelpFile;
    LPWSTR pDependentFiles;
    LPWSTR pMonitorName;
    LPWSTR pDefaultDataType;
    LPWSTR pszzPreviousNames;
} DRIVER_UPGRADE_INFO_2, *PDRIVER_UPGRADE_INFO_2;

/* DevQueryPrintEx's record. */
typedef struct _DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW *pDevMode;
    LPWSTR pszErrorStr;
    DWORD cchErrorStr;
    DWORD cchNeeded;
} DEVQUERYPRINT_INFO, *PDEVQUERYPRINT_INFO;

/* DrvPrinterEvent events and flags. */
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_CACHE_DELETE 6
#define PRINTER_EVENT_ATTRIBUTES_CHANGED 7
#define PRINTER_EVENT_FLAG_NO_UI 0x00000001

/* ---- the entry points' types (what the spooler looks up by name) ---------------------- */
struct _PROPSHEETUI_INFO;
typedef LONG(WINAPI *PFN_DrvDocumentPropertySheets)(struct _PROPSHEETUI_INFO *pPSUIInfo, LPARAM lParam);
typedef LONG(WINAPI *PFN_DrvDevicePropertySheets)(struct _PROPSHEETUI_INFO *pPSUIInfo, LPARAM lParam);
typedef LONG(WINAPI *PFN_DrvDocumentProperties)(HWND hwnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                PDEVMODEW pdmOut, PDEVMODEW pdmIn, DWORD fMode);
typedef LONG(WINAPI *PFN_DrvAdvancedDocumentProperties)(HWND hwnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                        PDEVMODEW pdmOut, PDEVMODEW pdmIn);
typedef BOOL(WINAPI *PFN_DrvConvertDevMode)(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut,
                                            LONG *pcbNeeded, DWORD fMode);
typedef DWORD(WINAPI *PFN_DrvDeviceCapabilities)(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap,
                                                 void *pvOutput, DEVMODEW *pDevMode);
typedef int(WINAPI *PFN_DrvDocumentEvent)(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn,
                                          ULONG cbOut, PVOID pvOut);
typedef BOOL(WINAPI *PFN_DrvPrinterEvent)(LPWSTR pPrinterName, int DriverEvent, DWORD Flags, LPARAM lParam);
typedef BOOL(WINAPI *PFN_DrvUpgradePrinter)(DWORD Level, LPBYTE pDriverUpgradeInfo);
typedef BOOL(WINAPI *PFN_DevQueryPrintEx)(PDEVQUERYPRINT_INFO pDQPInfo);

/* The export of a printer-interface DLL. */
#ifdef __cplusplus
extern "C" {
#endif
int WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);
#ifdef __cplusplus
}
#endif
