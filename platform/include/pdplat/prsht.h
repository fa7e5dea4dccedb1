/* Property sheets: the page and header records in their 64-bit layouts,
 * the sheet's messages and the pages' notifications.  Included by
 * commctrl.h (and prsht.h). */
#pragma once
#include "pdplat/basetypes.h"
#include "pdplat/user32.h"

#ifndef PD_DLGPROC_DEFINED
#define PD_DLGPROC_DEFINED
typedef INT_PTR(CALLBACK *DLGPROC)(HWND, UINT, WPARAM, LPARAM);
#endif

struct _PSP;
typedef struct _PSP *HPROPSHEETPAGE;

struct _PROPSHEETPAGEW;
typedef UINT(CALLBACK *LPFNPSPCALLBACKW)(HWND hwnd, UINT uMsg, struct _PROPSHEETPAGEW *ppsp);
typedef int(CALLBACK *PFNPROPSHEETCALLBACK)(HWND hwndDlg, UINT uMsg, LPARAM lParam);

/* ---- pages ------------------------------------------------------------------- */
#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001   /* pResource is a template in memory */
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008      /* pszTitle names the tab, not the template's caption */
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020       /* the Help button is enabled while the page is current */
#define PSP_USEREFPARENT 0x00000040
#define PSP_USECALLBACK 0x00000080   /* pfnCallback hears of the page's life */
#define PSP_PREMATURE 0x00000400     /* the page's dialog is created when the sheet starts */
#define PSP_HIDEHEADER 0x00000800
#define PSP_USEHEADERTITLE 0x00001000
#define PSP_USEHEADERSUBTITLE 0x00002000
#define PSP_USEFUSIONCONTEXT 0x00004000 /* the dialog is created under hActCtx */

/* pfnCallback's uMsg. */
#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2 /* answer 0 and the page is left out of the sheet */

/* The page record.  Each version's size is the offset of the first field it
 * lacks: V1 72 bytes, V2 88, V3 96, V4 104.  Bytes past dwSize belong to
 * the caller and are copied with the record. */
typedef struct _PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    union {
        LPCWSTR pszTemplate;
        LPCDLGTEMPLATEW pResource; /* PSP_DLGINDIRECT: the DLGTEMPLATE(EX) */
    };
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT *pcRefParent;
    /* V2 */
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
    /* V3 */
    HANDLE hActCtx;
    /* V4 */
    union {
        HBITMAP hbmHeader;
        LPCWSTR pszbmHeader;
    };
} PROPSHEETPAGEW, *LPPROPSHEETPAGEW;
typedef const PROPSHEETPAGEW *LPCPROPSHEETPAGEW;
typedef PROPSHEETPAGEW PROPSHEETPAGE, *LPPROPSHEETPAGE;
typedef LPCPROPSHEETPAGEW LPCPROPSHEETPAGE;

#define PROPSHEETPAGEW_V1_SIZE 72
#define PROPSHEETPAGEW_V2_SIZE 88
#define PROPSHEETPAGEW_V3_SIZE 96
#define PROPSHEETPAGEW_V4_SIZE 104
#define PROPSHEETPAGE_V1_SIZE PROPSHEETPAGEW_V1_SIZE

/* ---- the sheet ------------------------------------------------------------------ */
#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001      /* caption "Properties for <pszCaption>" */
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008  /* ppsp: an array of page records, else phpage */
#define PSH_WIZARDHASFINISH 0x00000010
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040  /* pStartPage: the start page's title */
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
#define PSH_RTLREADING 0x00000800
#define PSH_WIZARDCONTEXTHELP 0x00001000
#define PSH_NOCONTEXTHELP 0x02000000

/* pfnCallback's uMsg. */
#define PSCB_INITIALIZED 1 /* hwndDlg: the sheet */
#define PSCB_PRECREATE 2   /* lParam: the sheet's DLGTEMPLATE, which may be changed */
#define PSCB_BUTTONPRESSED 3

/* The header record: V1 72 bytes, V2 96. */
typedef struct _PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszCaption;
    UINT nPages;
    union {
        UINT nStartPage;
        LPCWSTR pStartPage;
    };
    union {
        LPCPROPSHEETPAGEW ppsp;
        HPROPSHEETPAGE *phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;
    /* V2 */
    union {
        HBITMAP hbmWatermark;
        LPCWSTR pszbmWatermark;
    };
    HPALETTE hplWatermark;
    union {
        HBITMAP hbmHeader;
        LPCWSTR pszbmHeader;
    };
} PROPSHEETHEADERW, *LPPROPSHEETHEADERW;
typedef const PROPSHEETHEADERW *LPCPROPSHEETHEADERW;
typedef PROPSHEETHEADERW PROPSHEETHEADER, *LPPROPSHEETHEADER;
typedef LPCPROPSHEETHEADERW LPCPROPSHEETHEADER;

#define PROPSHEETHEADERW_V1_SIZE 72
#define PROPSHEETHEADERW_V2_SIZE 96

/* What PropertySheetW answers besides a count of applied sheets and -1. */
#define ID_PSRESTARTWINDOWS 0x2
#define ID_PSREBOOTSYSTEM (ID_PSRESTARTWINDOWS | 0x1)

/* The sheet's own controls. */
#define PD_IDC_PSTAB 0x3020   /* the tab control */
#define PD_IDC_PSAPPLY 0x3021 /* Apply */
#ifndef IDHELP
#define IDHELP 9
#endif

/* ---- page notifications (WM_NOTIFY to the page, lParam a PSHNOTIFY) ----------- */
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)    /* answer 0 to accept, -1 to skip, or a page's resource id */
#define PSN_KILLACTIVE (PSN_FIRST - 1)   /* DWLP_MSGRESULT TRUE keeps the page */
#define PSN_APPLY (PSN_FIRST - 2)        /* DWLP_MSGRESULT: PSNRET_* */
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)  /* DWLP_MSGRESULT TRUE keeps the sheet open */
#define PSN_GETOBJECT (PSN_FIRST - 10)
#define PSN_TRANSLATEACCELERATOR (PSN_FIRST - 12)
#define PSN_QUERYINITIALFOCUS (PSN_FIRST - 13)

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2
#define PSNRET_MESSAGEHANDLED 3

typedef struct _PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam; /* PSN_APPLY: TRUE for OK, FALSE for Apply */
} PSHNOTIFY, *LPPSHNOTIFY;

/* ---- sheet messages ----------------------------------------------------------------- */
#define PSM_SETCURSEL (WM_USER + 101)      /* wParam index, lParam page (either) */
#define PSM_REMOVEPAGE (WM_USER + 102)     /* wParam index, lParam page (either) */
#define PSM_ADDPAGE (WM_USER + 103)        /* lParam HPROPSHEETPAGE */
#define PSM_CHANGED (WM_USER + 104)        /* wParam: the page's window */
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)  /* PSM_QUERYSIBLINGS to each created page */
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETTITLEA (WM_USER + 111)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)    /* wParam PSBTN_* */
#define PSM_SETCURSELID (WM_USER + 114)    /* lParam the page's template id */
#define PSM_SETFINISHTEXTA (WM_USER + 115)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_ISDIALOGMESSAGE (WM_USER + 117)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_INSERTPAGE (WM_USER + 119)
#define PSM_SETTITLEW (WM_USER + 120)      /* wParam PSH_PROPTITLE or 0, lParam text */
#define PSM_SETFINISHTEXTW (WM_USER + 121)
#define PSM_HWNDTOINDEX (WM_USER + 129)
#define PSM_INDEXTOHWND (WM_USER + 130)
#define PSM_PAGETOINDEX (WM_USER + 131)
#define PSM_INDEXTOPAGE (WM_USER + 132)
#define PSM_IDTOINDEX (WM_USER + 133)
#define PSM_INDEXTOID (WM_USER + 134)
#define PSM_GETRESULT (WM_USER + 135)
#define PSM_RECALCPAGESIZES (WM_USER + 136)
#define PSM_SETTITLE PSM_SETTITLEW

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6
#define PSBTN_MAX 6

/* The message helpers. */
#define PropSheet_Changed(hDlg, hwnd) SendMessageW(hDlg, PSM_CHANGED, (WPARAM)(hwnd), 0)
#define PropSheet_UnChanged(hDlg, hwnd) SendMessageW(hDlg, PSM_UNCHANGED, (WPARAM)(hwnd), 0)
#define PropSheet_GetTabControl(hDlg) ((HWND)SendMessageW(hDlg, PSM_GETTABCONTROL, 0, 0))
#define PropSheet_GetCurrentPageHwnd(hDlg) ((HWND)SendMessageW(hDlg, PSM_GETCURRENTPAGEHWND, 0, 0))
#define PropSheet_SetCurSel(hDlg, hpage, index) SendMessageW(hDlg, PSM_SETCURSEL, (WPARAM)(index), (LPARAM)(hpage))
#define PropSheet_PressButton(hDlg, iButton) SendMessageW(hDlg, PSM_PRESSBUTTON, (WPARAM)(iButton), 0)
#define PropSheet_CancelToClose(hDlg) SendMessageW(hDlg, PSM_CANCELTOCLOSE, 0, 0)
#define PropSheet_QuerySiblings(hDlg, wp, lp) SendMessageW(hDlg, PSM_QUERYSIBLINGS, (WPARAM)(wp), (LPARAM)(lp))
#define PropSheet_GetResult(hDlg) SendMessageW(hDlg, PSM_GETRESULT, 0, 0)

/* ---- functions ------------------------------------------------------------------- */
/* A page from its record: the record (dwSize bytes, at least V1) is
 * copied; with PSP_USECALLBACK its pfnCallback gets PSPCB_ADDREF.  Null for
 * a record that is too small. */
PDAPI HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer);
/* Frees a page no sheet took (PSPCB_RELEASE first). */
PDAPI BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage);
/* Runs a sheet.  Modal: >0 when OK closed it after pages were applied
 * (ID_PSREBOOTSYSTEM / ID_PSRESTARTWINDOWS when a page asked for that), 0
 * when it was cancelled or closed with nothing applied, -1 on error.
 * PSH_MODELESS: the sheet's window, which the caller runs with
 * PSM_ISDIALOGMESSAGE and destroys once PSM_GETCURRENTPAGEHWND answers
 * NULL. */
PDAPI INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph);

#define CreatePropertySheetPage CreatePropertySheetPageW
#define PropertySheet PropertySheetW
