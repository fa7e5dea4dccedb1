/* The credential dialogs of a job: User Setting (template 132: the secret
 * print's ID and password, the box's file name and number), Authentication
 * / Department Setting (2171) and Authentication Server Setting (2178).
 *
 * 2171 runs in two modes: opened from the Basics page with the page
 * context (page mode), or at print time through the export
 * Popup_UserAuthenticDlg with the job's record (popup mode: no property
 * sheet, so no constraint check, no hints, no read-only list).  2178 is
 * opened only from 2171 and follows its mode.  One dialog of each kind is
 * open in a process at a time: their state is process-wide. */
#pragma once
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "devmode/oemdev.h"
#include "devmode/devoption.h"
#include "ui/pagectx.h"

/* The print-time parameter block: the job's private record (read and
 * written), the printer's installed options (read) and where the printer
 * handle is kept.  The printer-interface core builds it. */
#pragma pack(push, 1)
typedef struct _AUTHPOPUPPARAM {
    OEMDEV *pOemDev;
    DEVOPTION *pDevOption;
    HANDLE *phPrinter;
} AUTHPOPUPPARAM;

/* A named setting registered on the device (145 bytes): the common option
 * head (featureset.h), the display name and the registered flag.  The "ServerSetting"
 * list and the header/footer device rows are tables of these, closed by a
 * row with an empty keyword. */
typedef struct _DEVREGITEM {
    DWORD cbSize;        /* 145 */
    CHAR szKeyword[32];  /* "Server01" .. "Server20" */
    LONG nValue;         /* the number of the setting on the device */
    LONG bSysIcon;       /* non-zero: the row shows the system icon DEVREG_SYSICON */
    WORD wMarker;        /* the option head's marker */
    WORD wReserved;
    WCHAR szName[48];
    BYTE bRegistered;    /* 1: the device reported this setting */
} DEVREGITEM;
#pragma pack(pop)
#define DEVREG_SYSICON 32515
static_assert(sizeof(DEVREGITEM) == 145 && offsetof(DEVREGITEM, szName) == 48 &&
                  offsetof(DEVREGITEM, bRegistered) == 144,
              "a named-setting row is 145 bytes");

/* ---- User Setting (132) ------------------------------------------------------ */
INT_PTR CALLBACK UserSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* Opened from a page with its context: 1 after OK, 2 after Cancel, -1 when
 * it cannot be shown. */
INT_PTR OpenUserSettingDlg(HWND hPage, PAGECTX *pCtx);

/* ---- Authentication / Department Setting (2171) ------------------------------ */
/* Page mode: the init parameter is the page context.  Popup_UserAuthenticDlg
 * runs the dialog in popup mode with the AUTHPOPUPPARAM. */
INT_PTR CALLBACK AuthenticationSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR OpenAuthenticationSettingDlg(HWND hPage, PAGECTX *pCtx);

/* ---- Authentication Server Setting (2178) ------------------------------------ */
/* Opened from the Authentication Setting dialog with its init parameter:
 * the page context in page mode, the AUTHPOPUPPARAM in popup mode. */
INT_PTR CALLBACK AuthServerSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PopupAuthServerSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* Owner-draw of one combo item whose item data is a DEVREGITEM row: its
 * system icon when the row has one, "*" before the name of a registered
 * row.  hDlg is not used. */
void DrawDevSettingComboItem(HWND hDlg, const DRAWITEMSTRUCT *pdis);
/* The "ServerSetting" rows: put back to the description's names and marks,
 * then marked and renamed from the device's server list (the capability
 * block's count and its 34-byte entries: server number, 32-byte UTF-8
 * name).  Entries are expected in ascending server order. */
void ResetServerSettingRows(void);
void UpdateServerSettingNames(const BYTE *pServerList);
/* The "ServerSetting" rows (DEVREGITEM), or null without a model. */
DEVREGITEM *GetServerSettingRows(void);
