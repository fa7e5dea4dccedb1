/* The Configure page of the printer sheet (template 156): the installed
 * options, the paper in each input tray, the encryption key shared with the
 * device and the Quorideck tool; the reading of them from the device
 * (optacq.cpp) and the Acquisition Setting dialog (acqsetdlg.cpp, template
 * 154). */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "iface/pddevdep_iface.h"

/* The Configure page's part of the sheet work area (SHEETWORK bytes 207 to
 * 278), byte-packed. */
#define CONFIGWORK_KEY_BYTES 21
#pragma pack(push, 1)
typedef struct tagCONFIGWORK {
    LONG bDevAnswered;                        /* 0: the device answered the last acquiring check */
    LONG bEncSettingRead;                     /* 4: the device's encryption setting was read */
    SHORT nDevEncKind;                        /* 8: 1 factory key, 2 user's key, 3 unidentified, 0 other */
    CHAR szDevEncKey[CONFIGWORK_KEY_BYTES];   /* 10: the device's key text */
    CHAR szShownEncKey[CONFIGWORK_KEY_BYTES]; /* 31: the key as last shown or stored by the page */
    LONG bJustApplied;                        /* 52: the next activation does not ask the device */
    LONG bUsbDevice;                          /* 56: the device is reached through the USB status job */
    PRNSTATUSLIST *hUsbStatus;                /* 60: the USB status snapshot */
    BYTE byReserved[4];                       /* 68 */
} CONFIGWORK;
#pragma pack(pop)
static_assert(sizeof(CONFIGWORK) == sizeof(((SHEETWORK *)0)->byConfigWork), "CONFIGWORK fills its area");

/* The page's work area of the sheet, or null without context. */
CONFIGWORK *GetConfigWork(const PAGECTX *pCtx);

/* ---- page helpers (configure.cpp) ---------------------------------------- */
void FillDevOptionList(HWND hPage, PAGECTX *pCtx);
void FillDevOptionChoices(HWND hPage, PAGECTX *pCtx);
void ShowEncryptionCheck(HWND hPage, PAGECTX *pCtx);
void ShowEncryptionKeyText(HWND hPage, PAGECTX *pCtx);
void RefreshConfigurePage(HWND hPage, PAGECTX *pCtx);
/* The tray list IDC_TRAY_LIST refilled from the sheet's tray rows. */
void FillConfigTrayList(HWND hPage, PAGECTX *pCtx);
/* The option index of the selected line of list IDC_DEVICE_OPTION_LIST, -1 without one. */
LONG SelectedDevOptionIndex(HWND hPage);
/* DoConstraints with the page's tool tip. */
LONG CheckConfigConstraints(HWND hPage, LONG nCtrlId, LONG nOptionIndex);
/* The sheet told of a change. */
void NotifyConfigChanged(HWND hPage);

/* ---- option acquisition (optacq.cpp) ---------------------------------------
 * Connection codes of QueryDeviceConnection. */
enum {
    DEVCONN_OK = 0,
    DEVCONN_NO_ARGUMENT = 1,
    DEVCONN_NO_EXPORT = 2,
    DEVCONN_NO_PRINTER = 3,
    DEVCONN_NO_ADDRESS = 4,
    DEVCONN_USB_NO_BIDI = 5,
    DEVCONN_USB_OFFLINE = 6,
    DEVCONN_USB_PAUSED = 7,
    DEVCONN_USB_JOBS = 8
};
/* The MessageStr row that reports a connection code (caption row 7); 0 for
 * DEVCONN_OK. */
int DeviceConnectionMessage(int nCode);

/* Where the device is: its address (network) or the USB queue's state. */
int QueryDeviceConnection(HMODULE hDevDep, LPCWSTR pszPrinterName, DEVOPTION *pDevOption, LONG *pbUsb,
                          CHAR szAddress[SHEETWORK_DEVADDR_BYTES]);
BOOL CheckDeviceLink(HWND hPage, PAGECTX *pCtx, BOOL bAcquire, BOOL bReport);
void AcquireTrayStatus(HWND hPage, PAGECTX *pCtx, LPCSTR pszAddress);
void AcquireDeviceOptions(HWND hPage, PAGECTX *pCtx, LPCSTR pszAddress, BOOL bAsk, BOOL *pbCancelled);
void AcquireAuthAndEncryption(HWND hPage, PAGECTX *pCtx);

/* The three sequences of the page. */
void RunActivationAcquisition(HWND hPage, PAGECTX *pCtx);
void RunRefreshAcquisition(HWND hPage, PAGECTX *pCtx);
void RunAfterSettingAcquisition(HWND hPage, PAGECTX *pCtx);

/* ---- the Acquisition Setting dialog (acqsetdlg.cpp) ----------------------- */
INT_PTR CALLBACK AcquisitionSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
