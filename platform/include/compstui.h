/* The common property sheet UI: the protocol between a caller (the
 * spooler's document and printer sheets) and the printer-interface DLL's
 * PFNPROPSHEETUI functions, and the option records of its tree-view pages.
 * Records are in their 64-bit layouts. */
#pragma once
#include <windows.h>
#include <commctrl.h>

/* ---- the sheet protocol ------------------------------------------------------------- */
typedef LONG_PTR(CALLBACK *PFNCOMPROPSHEET)(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

#define PROPSHEETUI_INFO_VERSION 0x0100
/* Set in Flags of PROPSHEETUI_INFO; a bit to test with a mask, not a value to compare. */
#define PSUIINFO_UNICODE 0x0001

/* 48 bytes. */
typedef struct _PROPSHEETUI_INFO {
    WORD cbSize;
    WORD Version;
    WORD Flags;
    /* One of PROPSHEETUI_REASON_*. It decides how the function's lParam is read: on SET_RESULT,
       for example, lParam is a pointer to SETRESULT_INFO. */
    WORD Reason;
    /* Pass this handle back as the first argument of pfnComPropSheet; together the two members are
       the function's way to add pages and set the result. */
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;
    /* Belongs to the PFNPROPSHEETUI function, which can keep a pointer to its own state here from
       INIT and free it on DESTROY. */
    ULONG_PTR UserData;
    ULONG_PTR Result;
} PROPSHEETUI_INFO, *PPROPSHEETUI_INFO;

typedef LONG(CALLBACK *PFNPROPSHEETUI)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);

/* Reason, in the order a sheet sees them: INIT, GET_INFO_HEADER, (the sheet
 * runs), SET_RESULT, DESTROY. */
#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
/* The numbers don't follow the call order: DESTROY is 2 yet comes after SET_RESULT, which is 3.
   Switch on the exact value and don't compare reasons with < or >. */
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3
#define PROPSHEETUI_REASON_GET_ICON 4
#define PROPSHEETUI_REASON_BEFORE_INIT 5

#define PSUIHDRF_OBSOLETE 0x0001
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004   /* "Properties for <pTitle>" */
#define PSUIHDRF_USEHICON 0x0008
#define PSUIHDRF_DEFTITLE 0x0010    /* "Default" before the title */
#define PSUIHDRF_EXACT_PTITLE 0x0020 /* pTitle exactly as given */

/* 40 bytes. */
typedef struct _PROPSHEETUI_INFO_HEADER {
    /* Four bytes of padding follow the two WORDs so that pTitle starts at offset 8; the five
       8-byte slots give the 40 bytes. */
    WORD cbSize;
    WORD Flags;
    /* Test for an integer resource before using this as text: a value below 0x10000 is an id, and
       reading through it as a pointer would fault. */
    LPWSTR pTitle; /* a text or a compstui string id (an integer resource) */
    HWND hWndParent;
    HINSTANCE hInst;
    /* PSUIHDRF_USEHICON in Flags tells which member is meant: hIcon when set, IconID when clear. */
    union {
        HICON hIcon;
        ULONG_PTR IconID;
    };
} PROPSHEETUI_INFO_HEADER, *PPROPSHEETUI_INFO_HEADER;

/* 24 bytes: lParam of PROPSHEETUI_REASON_SET_RESULT. */
typedef struct _SETRESULT_INFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult; /* the handle the result was set for */
    LRESULT Result;
} SETRESULT_INFO, *PSETRESULT_INFO;

/* pfnComPropSheet functions. */
#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
#define CPSFUNC_ADD_PCOMPROPSHEETUIA 2
#define CPSFUNC_ADD_PCOMPROPSHEETUIW 3
#define CPSFUNC_ADD_PFNPROPSHEETUIA 4
#define CPSFUNC_ADD_PFNPROPSHEETUIW 5
#define CPSFUNC_DELETE_HCOMPROPSHEET 6
#define CPSFUNC_SET_HSTARTPAGE 7
#define CPSFUNC_GET_PAGECOUNT 8
#define CPSFUNC_SET_RESULT 9
#define CPSFUNC_GET_HPSUIPAGES 10
#define CPSFUNC_LOAD_CPSUI_STRINGA 11
#define CPSFUNC_LOAD_CPSUI_STRINGW 12
#define CPSFUNC_LOAD_CPSUI_ICON 13
#define CPSFUNC_GET_PFNPROPSHEETUI_ICON 14
/* The ANSI page call is 15 while its wide twin is 1. In the other pairs the A code sits directly
   before the W code, so an offset of one must not be assumed here. */
#define CPSFUNC_ADD_PROPSHEETPAGEA 15
#define CPSFUNC_INSERT_PSUIPAGEA 16
#define CPSFUNC_INSERT_PSUIPAGEW 17
#define CPSFUNC_SET_PSUIPAGE_TITLEA 18
#define CPSFUNC_SET_PSUIPAGE_TITLEW 19
#define CPSFUNC_SET_PSUIPAGE_ICON 20
#define CPSFUNC_SET_DATABLOCK 21
#define CPSFUNC_QUERY_DATABLOCK 22
#define CPSFUNC_SET_DMPUB_HIDEBITS 23
#define CPSFUNC_IGNORE_CPSUI_PSN_APPLY 24
#define CPSFUNC_DO_APPLY_CPSUI 25
#define CPSFUNC_SET_FUSION_CONTEXT 26
#define CPSFUNC_ADD_PROPSHEETPAGE CPSFUNC_ADD_PROPSHEETPAGEW
#define CPSFUNC_ADD_PFNPROPSHEETUI CPSFUNC_ADD_PFNPROPSHEETUIW
#define CPSFUNC_LOAD_CPSUI_STRING CPSFUNC_LOAD_CPSUI_STRINGW

/* Results (pResult of CommonPropertySheetUIW, Result of SETRESULT_INFO). */
#define CPSUI_CANCEL 0
#define CPSUI_OK 1
/* This and the next result are also successes. A caller that tests only for CPSUI_OK would take 2
   or 3 for a cancel; compare with CPSUI_CANCEL to find out whether the user accepted. */
#define CPSUI_RESTARTWINDOWS 2
#define CPSUI_REBOOTSYSTEM 3

/* Errors (LONG answers of CommonPropertySheetUIW and pfnComPropSheet). */
#define ERR_CPSUI_GETLASTERROR (-1)
#define ERR_CPSUI_ALLOCMEM_FAILED (-2)
#define ERR_CPSUI_INVALID_PDATA (-3)
#define ERR_CPSUI_INVALID_LPARAM (-4)
#define ERR_CPSUI_NULL_HINST (-5)
#define ERR_CPSUI_NULL_CALLERNAME (-6)
#define ERR_CPSUI_NULL_OPTITEMNAME (-7)
#define ERR_CPSUI_NO_PROPSHEETPAGE (-8)
#define ERR_CPSUI_TOO_MANY_PROPSHEETPAGES (-9)
#define ERR_CPSUI_CREATEPROPPAGE_FAILED (-10)
#define ERR_CPSUI_MORE_THAN_ONE_TVPAGE (-11)
#define ERR_CPSUI_MORE_THAN_ONE_STDPAGE (-12)
#define ERR_CPSUI_INVALID_PDLGPAGE (-13)
#define ERR_CPSUI_INVALID_DLGPAGE_CBSIZE (-14)
#define ERR_CPSUI_TOO_MANY_DLGPAGES (-15)
#define ERR_CPSUI_INVALID_DLGPAGEIDX (-16)
#define ERR_CPSUI_SUBITEM_DIFF_DLGPAGEIDX (-17)
#define ERR_CPSUI_NULL_POPTITEM (-18)
#define ERR_CPSUI_INVALID_OPTITEM_CBSIZE (-19)
#define ERR_CPSUI_INVALID_OPTTYPE_CBSIZE (-20)
#define ERR_CPSUI_INVALID_OPTTYPE_COUNT (-21)
#define ERR_CPSUI_NULL_POPTPARAM (-22)
#define ERR_CPSUI_INVALID_OPTPARAM_CBSIZE (-23)
#define ERR_CPSUI_INVALID_EDITBOX_PSEL (-24)
#define ERR_CPSUI_INVALID_EDITBOX_BUF_SIZE (-25)
#define ERR_CPSUI_INVALID_ECB_CBSIZE (-26)
#define ERR_CPSUI_NULL_ECB_PTITLE (-27)
#define ERR_CPSUI_NULL_ECB_PCHECKEDNAME (-28)
#define ERR_CPSUI_INVALID_DMPUBID (-29)
#define ERR_CPSUI_INVALID_DMPUB_TVOT (-30)
#define ERR_CPSUI_CREATE_TRACKBAR_FAILED (-31)
#define ERR_CPSUI_CREATE_UDARROW_FAILED (-32)
#define ERR_CPSUI_CREATE_IMAGELIST_FAILED (-33)
#define ERR_CPSUI_INVALID_TVOT_TYPE (-34)
#define ERR_CPSUI_INVALID_LBCB_TYPE (-35)
#define ERR_CPSUI_SUBITEM_DIFF_OPTIF_HIDE (-36)
/* The run skips -37, from -36 to -38, so a message table indexed by the negated code needs an
   empty slot at 37. */
#define ERR_CPSUI_INVALID_PUSHBUTTON_TYPE (-38)
#define ERR_CPSUI_INVALID_EXTPUSH_CBSIZE (-39)
#define ERR_CPSUI_NULL_EXTPUSH_DLGPROC (-40)
#define ERR_CPSUI_NO_EXTPUSH_DLGTEMPLATEID (-41)
#define ERR_CPSUI_NULL_EXTPUSH_CALLBACK (-42)
#define ERR_CPSUI_DMCOPIES_USE_EXTPUSH (-43)
#define ERR_CPSUI_ZERO_OPTITEM (-44)
/* The last two codes lie far outside the run that ends at -44; a table lookup needs a range check
   before it reaches them. */
#define ERR_CPSUI_FUNCTION_NOT_IMPLEMENTED (-9999)
#define ERR_CPSUI_INTERNAL_ERROR (-10000)

/* Icon ids of compstui's own icons. */
#define IDI_CPSUI_PRINTER 64062

/* Runs a sheet whose pages pfnPropSheetUI adds; *pResult gets the result
 * set with CPSFUNC_SET_RESULT (CPSUI_CANCEL unless the pages set one).
 * Answers the sheet's outcome (>= 0) or an ERR_CPSUI_* value. */
PDAPI LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                         LPDWORD pResult);
#define CommonPropertySheetUI CommonPropertySheetUIW

/* ---- tree-view option pages (COMPROPSHEETUI) ------------------------------------------------- */
typedef struct _OPTPARAM {
    WORD cbSize;
    BYTE Flags;
    BYTE Style;
    LPWSTR pData;
    /* Pointer-sized so that it can hold either a resource id or, with OPTPF_ICONID_AS_HICON, an
       icon handle. */
    ULONG_PTR IconID;
    LPARAM lParam;
    ULONG_PTR dwReserved[2];
} OPTPARAM, *POPTPARAM;

/* The flags have to fit the BYTE member Flags of OPTPARAM. The highest in use is 0x40, which
   leaves only 0x80 free. */
#define OPTPF_HIDE 0x01
#define OPTPF_DISABLED 0x02
#define OPTPF_ICONID_AS_HICON 0x04
#define OPTPF_OVERLAY_WARNING_ICON 0x08
#define OPTPF_OVERLAY_STOP_ICON 0x10
#define OPTPF_OVERLAY_NO_ICON 0x20
#define OPTPF_USE_HDLGTEMPLATE 0x40

/* 48 bytes: describes one kind of control and its choices. The three reserved WORDs after Style
   fill its 8-byte slot, so the layout has no hidden padding. */
typedef struct _OPTTYPE {
    WORD cbSize;
    BYTE Type;
    BYTE Flags;
    /* Number of OPTPARAM records at pOptParam; it must match the array, since nothing in the array
       marks its end. */
    WORD Count;
    WORD BegCtrlID;
    POPTPARAM pOptParam;
    WORD Style;
    WORD wReserved[3];
    ULONG_PTR dwReserved[3];
} OPTTYPE, *POPTTYPE;

#define TVOT_2STATES 0
#define TVOT_3STATES 1
#define TVOT_UDARROW 2
#define TVOT_TRACKBAR 3
#define TVOT_SCROLLBAR 4
#define TVOT_LISTBOX 5
#define TVOT_COMBOBOX 6
#define TVOT_EDITBOX 7
#define TVOT_PUSHBUTTON 8
#define TVOT_CHKBOX 9
#define TVOT_NSTATES_EX 10

#define OPTTF_TYPE_DISABLED 0x01
#define OPTTF_NOSPACE_BEFORE_POSTFIX 0x02

/* 64 bytes, the same as EXTPUSH, so cbSize can't tell the two apart; the item's
   OPTIF_EXT_IS_EXTPUSH flag does. */
typedef struct _EXTCHKBOX {
    WORD cbSize;
    WORD Flags;
    LPWSTR pTitle;
    LPWSTR pSeparator;
    LPWSTR pCheckedName;
    ULONG_PTR IconID;
    WORD wReserved[4];
    ULONG_PTR dwReserved[2];
} EXTCHKBOX, *PEXTCHKBOX;

typedef struct _EXTPUSH {
    WORD cbSize;
    WORD Flags;
    LPWSTR pTitle;
    /* Both pointers share one slot, so setting the second replaces the first. */
    union {
        DLGPROC DlgProc;
        FARPROC pfnCallBack;
    };
    ULONG_PTR IconID;
    /* DlgTemplateID covers only two of the eight bytes. Zero the record before filling it, or the
       remaining bytes hold leftovers when the slot is looked at as a handle. */
    union {
        WORD DlgTemplateID;
        HANDLE hDlgTemplate;
    };
    ULONG_PTR dwReserved[3];
} EXTPUSH, *PEXTPUSH;

typedef struct _OIEXT {
    WORD cbSize;
    WORD Flags;
    HINSTANCE hInstCaller;
    LPWSTR pHelpFile;
    ULONG_PTR dwReserved[4];
} OIEXT, *POIEXT;

/* 88 bytes: one node of the option tree. Nodes lie in a flat array, and their order together with
   Level gives the tree. */
typedef struct _OPTITEM {
    WORD cbSize;
    /* Depth in the tree. Levels 0, 1, 2, 1 make a root with two children, the first of which has a
       child of its own. */
    BYTE Level;
    BYTE DlgPageIdx;
    DWORD Flags;
    ULONG_PTR UserData;
    LPWSTR pName;
    /* The option type decides the member: an edit box uses the text at pSel, while list-like types
       use Sel as an index into pOptParam. */
    union {
        LONG Sel;
        LPWSTR pSel;
    };
    /* pExtPush when OPTIF_EXT_IS_EXTPUSH is set, otherwise pExtChkBox; NULL when the item has no
       extension. */
    union {
        PEXTCHKBOX pExtChkBox;
        PEXTPUSH pExtPush;
    };
    POPTTYPE pOptType;
    DWORD HelpIndex;
    BYTE DMPubID;
    BYTE UserItemID;
    WORD wReserved;
    /* Looked at only when Flags has OPTIF_HAS_POIEXT; set the two together. */
    POIEXT pOIExt;
    ULONG_PTR dwReserved[3];
} OPTITEM, *POPTITEM;

#define OPTIF_COLLAPSE 0x00000001
#define OPTIF_HIDE 0x00000002
#define OPTIF_CALLBACK 0x00000004
#define OPTIF_CHANGED 0x00000008
#define OPTIF_CHANGEONCE 0x00000010
#define OPTIF_DISABLED 0x00000020
#define OPTIF_ECB_CHECKED 0x00000040
#define OPTIF_EXT_HIDE 0x00000080
#define OPTIF_EXT_DISABLED 0x00000100
#define OPTIF_SEL_AS_HICON 0x00000200
#define OPTIF_EXT_IS_EXTPUSH 0x00000400
#define OPTIF_NO_GROUPBOX_NAME 0x00000800
#define OPTIF_OVERLAY_WARNING_ICON 0x00001000
#define OPTIF_OVERLAY_STOP_ICON 0x00002000
#define OPTIF_OVERLAY_NO_ICON 0x00004000
#define OPTIF_INITIAL_TVITEM 0x00008000
#define OPTIF_HAS_POIEXT 0x00010000

/* The public DEVMODE settings an OPTITEM stands for (DMPubID). */
#define DMPUB_NONE 0
/* FIRST and LAST are aliases of the lowest and highest standard ids (1 and 21) for range checks.
   Move DMPUB_LAST along when an id is added after 21. */
#define DMPUB_FIRST 1
#define DMPUB_ORIENTATION 1
#define DMPUB_SCALE 2
#define DMPUB_COPIES_COLLATE 3
#define DMPUB_DEFSOURCE 4
#define DMPUB_PRINTQUALITY 5
#define DMPUB_COLOR 6
#define DMPUB_DUPLEX 7
#define DMPUB_TTOPTION 8
#define DMPUB_FORMNAME 9
#define DMPUB_ICMMETHOD 10
#define DMPUB_ICMINTENT 11
#define DMPUB_MEDIATYPE 12
#define DMPUB_DITHERTYPE 13
#define DMPUB_OUTPUTBIN 14
#define DMPUB_QUALITY 15
#define DMPUB_NUP 16
#define DMPUB_PAGEORDER 17
#define DMPUB_NUP_DIRECTION 18
#define DMPUB_MANUAL_DUPLEX 19
#define DMPUB_STAPLE 20
#define DMPUB_BOOKLET_EDGE 21
#define DMPUB_LAST 21
/* Ids 97 to 99 lie above DMPUB_LAST, so a check from FIRST to LAST leaves them out. */
#define DMPUB_OEM_PAPER_ITEM 97
#define DMPUB_OEM_GRAPHIC_ITEM 98
#define DMPUB_OEM_ROOT_ITEM 99
/* Start of the caller's own ids. DMPubID is a BYTE, which limits them to 100 through 255. */
#define DMPUB_USER 100

typedef struct _DLGPAGE {
    WORD cbSize;
    WORD Flags;
    DLGPROC DlgProc;
    LPWSTR pTabName;
    ULONG_PTR IconID;
    /* DPF_USE_HDLGTEMPLATE in Flags selects hDlgTemplate; without it the slot holds the resource
       id. */
    union {
        WORD DlgTemplateID;
        HANDLE hDlgTemplate;
    };
} DLGPAGE, *PDLGPAGE;

#define DPF_ICONID_AS_HICON 0x0001
#define DPF_USE_HDLGTEMPLATE 0x0002

typedef struct _CPSUICBPARAM {
    WORD cbSize;
    WORD Reason;
    HWND hDlg;
    POPTITEM pOptItem;
    WORD cOptItem;
    WORD Flags;
    /* Points into the pOptItem array, so pCurItem - pOptItem gives the item's index. */
    POPTITEM pCurItem;
    /* The selection before the change, in the same form as the item's own Sel or pSel; read the
       member that fits the option type. */
    union {
        LONG OldSel;
        LPWSTR pOldSel;
    };
    ULONG_PTR UserData;
    ULONG_PTR Result;
} CPSUICBPARAM, *PCPSUICBPARAM;

/* Answers a CPSUICB_ACTION_* value that tells the sheet what to do next. */
typedef LONG(CALLBACK *_CPSUICALLBACK)(PCPSUICBPARAM pCPSUICBParam);

#define CPSUICB_REASON_SEL_CHANGED 0
#define CPSUICB_REASON_PUSHBUTTON 1
#define CPSUICB_REASON_ECB_CHANGED 2
#define CPSUICB_REASON_DLGPROC 3
#define CPSUICB_REASON_UNDO_CHANGES 4
#define CPSUICB_REASON_EXTPUSH 5
#define CPSUICB_REASON_APPLYNOW 6
#define CPSUICB_REASON_OPTITEM_SETFOCUS 7
#define CPSUICB_REASON_ITEMS_REVERTED 8
#define CPSUICB_REASON_ABOUT 9
#define CPSUICB_REASON_SETACTIVE 10
#define CPSUICB_REASON_KILLACTIVE 11

/* Actions are alternatives, not bits: 3 is NO_APPLY_EXIT, not OPTIF_CHANGED combined with
   REINIT_ITEMS. */
#define CPSUICB_ACTION_NONE 0
#define CPSUICB_ACTION_OPTIF_CHANGED 1
#define CPSUICB_ACTION_REINIT_ITEMS 2
#define CPSUICB_ACTION_NO_APPLY_EXIT 3
#define CPSUICB_ACTION_ITEMS_APPLIED 4

/* 128 bytes: ties a tree-view page set together, with the items, the dialog pages they refer to by
   index and the callback that hears of changes. */
typedef struct _COMPROPSHEETUI {
    WORD cbSize;
    WORD Flags;
    HINSTANCE hInstCaller;
    LPWSTR pCallerName;
    ULONG_PTR UserData;
    LPWSTR pHelpFile;
    _CPSUICALLBACK pfnCallBack;
    POPTITEM pOptItem;
    /* Either a real array of cDlgPage records or one of the CPSUI_PDLGPAGE_* markers; check for
       the markers before reading through it. */
    PDLGPAGE pDlgPage;
    /* A WORD, so at most 65535 items; a count of 65536 would be stored as 0. */
    WORD cOptItem;
    WORD cDlgPage;
    ULONG_PTR IconID;
    LPWSTR pOptItemName;
    WORD CallerVersion;
    WORD OptItemVersion;
    ULONG_PTR dwReserved[4];
} COMPROPSHEETUI, *PCOMPROPSHEETUI;

#define CPSUIF_UPDATE_PERMISSION 0x0001
#define CPSUIF_ICONID_AS_HICON 0x0002
#define CPSUIF_ABOUT_CALLBACK 0x0004

/* The predefined DLGPAGE arrays a COMPROPSHEETUI may name in pDlgPage. */
#define CPSUI_PDLGPAGE_DOCPROP ((PDLGPAGE)(ULONG_PTR)(1))
/* The markers are the integers 1 to 4 cast to a pointer. They can only be compared, never
   dereferenced. */
#define CPSUI_PDLGPAGE_ADVDOCPROP ((PDLGPAGE)(ULONG_PTR)(2))
#define CPSUI_PDLGPAGE_PRINTERPROP ((PDLGPAGE)(ULONG_PTR)(3))
#define CPSUI_PDLGPAGE_TREEVIEWONLY ((PDLGPAGE)(ULONG_PTR)(4))
