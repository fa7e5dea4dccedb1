/* PDDEVDEP's 31 exports in two lists.  The first holds the 26 in the order
 * PDUIPROC binds them at its start-up: the printer picture and logos, the
 * SNMP queries, the device hook of every page and dialog, the network and
 * USB option and tray questions.  Every caller tests its pointer and skips
 * the step when it is null. */
#pragma once
#include "iface/ifacebind.h"
#include "devmode/devdmode.h"

/* The feature set and the option table pass by pointer only; their layouts
 * are the model's (feature/featureset.h, feature/optiontable.h). */
typedef struct tagFEATURESET FEATURESET;
typedef struct tagDEVOPTIONITEM DEVOPTIONITEM;

/* An option question to the device: the caller names the option, the
 * device module writes the answer (64 bytes). */
typedef struct tagOPTREQITEM {
    CHAR szKeyword[32];
    CHAR szAnswer[32];
} OPTREQITEM;

/* A tray question: the caller names the tray, the device module writes the
 * paper answers (228 bytes). */
typedef struct tagTRAYSTATUS {
    CHAR szTray[32];
    CHAR szPaperSize[32];
    CHAR szOrientation[32];
    CHAR szMediaType[32];
    CHAR szMediaWeight[32];
    CHAR szMediaColor[32];
    CHAR szPrePunched[32];
    DWORD dwReserved; /* at 224 */
} TRAYSTATUS;
static_assert(sizeof(OPTREQITEM) == 64, "OPTREQITEM is 64 bytes");
static_assert(sizeof(TRAYSTATUS) == 228 && offsetof(TRAYSTATUS, dwReserved) == 224, "TRAYSTATUS is 228 bytes");

/* A consumable question (44 bytes): the caller names the consumable, the
 * device module writes its state, level and colour. */
typedef struct tagMRKSUPREQ {
    CHAR szName[32];
    DWORD nState;
    DWORD nLevel;
    COLORREF crColor;
} MRKSUPREQ;

/* A row of the built-in consumable list (80 bytes).  nKind: 0 none, 1 level
 * in percent, 2 state, 3 not available, 999 the end row. */
typedef struct tagMRKSUPITEM {
    CHAR szName[32];
    DWORD nKind;
    DWORD bEnabled;
    DWORD bFlag;
    CHAR szOidSuffix[32];
    COLORREF crColor;
} MRKSUPITEM;

/* An overlay form stored in the device (288 bytes). */
typedef struct tagOVERLAYENTRY {
    CHAR szComment[128];
    CHAR szName[128];
    CHAR szLocation[32];
} OVERLAYENTRY;

/* One block: the count, a pointer to the entries (byte 16 of the same
 * block) and the entries.  Freed with MIB_FreeOverlayInfo. */
typedef struct tagOVERLAYINFO {
    DWORD nCount;
    OVERLAYENTRY *pEntries;
} OVERLAYINFO;

/* A colour profile stored in the device (292 bytes). */
typedef struct tagPROFILEENTRY {
    CHAR szName[128];
    CHAR szKey[128];
    CHAR szLocation[32];
    INT nColorSpace;
} PROFILEENTRY;

/* One block: a 48-byte head of three lists, then list 1's entries, list
 * 2's and list 3's.  Freed with MIB_FreeProfileInfo. */
typedef struct tagPROFILEINFO {
    DWORD nCount1;
    PROFILEENTRY *pList1;
    DWORD nCount2;
    PROFILEENTRY *pList2;
    DWORD nCount3;
    PROFILEENTRY *pList3;
} PROFILEINFO;

static_assert(sizeof(MRKSUPREQ) == 44 && sizeof(MRKSUPITEM) == 80, "consumable records");
static_assert(sizeof(OVERLAYENTRY) == 288 && sizeof(OVERLAYINFO) == 16 && offsetof(OVERLAYINFO, pEntries) == 8,
              "overlay records");
static_assert(sizeof(PROFILEENTRY) == 292 && sizeof(PROFILEINFO) == 48 && offsetof(PROFILEINFO, pList2) == 24 &&
                  offsetof(PROFILEINFO, pList3) == 40,
              "profile records");

/* Records the device module owns; callers only pass them on. */
typedef struct tagPRNSTATUSLIST PRNSTATUSLIST;
typedef struct tagPRNVIEWINFO PRNVIEWINFO;

/* ---- the printer-view request and the USB status list ----------------- */
#pragma pack(push, 1)
/* What the preview pane asks the printer picture to show (121 bytes,
 * byte-packed; the two pointers are valid only during the call).  On the
 * printer pages only bytes 0-16 are set. */
struct tagPRNVIEWINFO {
    BYTE bDocPage;                  /* 0: 1 for a document tab */
    DEVOPTIONITEM *pDevOptionTable; /* 1 */
    DEVOPTION *pDevOption;          /* 9 */
    CHAR szInTrayKey[32];           /* 17: keyword of the selected input tray */
    DWORD bOutBin[12];              /* 49: one flag per code of PRNVIEW_OUTBIN_CODES */
    DWORD bCenterStaple;            /* 97 */
    DWORD bCoverPITray1;            /* 101 */
    DWORD bCoverPITray2;            /* 105 */
    DWORD bFoldMode3;               /* 109 */
    DWORD bFoldMode5;               /* 113 */
    DWORD bTrim;                    /* 117 */
};
#pragma pack(pop)
/* The output destination codes behind bOutBin, in flag order. */
#define PRNVIEW_OUTBIN_CODES {258, 271, 272, 274, 276, 273, 275, 277, 278, 279, 280, 281}
static_assert(sizeof(PRNVIEWINFO) == 121 && offsetof(PRNVIEWINFO, szInTrayKey) == 17 &&
                  offsetof(PRNVIEWINFO, bOutBin) == 49 && offsetof(PRNVIEWINFO, bCenterStaple) == 97 &&
                  offsetof(PRNVIEWINFO, bTrim) == 117,
              "PRNVIEWINFO is 121 bytes");

/* One key of the device's [PrinterStatus] answer (512 bytes). */
typedef struct tagPRNSTATUSENTRY {
    CHAR szKey[256];
    CHAR szValue[256];
} PRNSTATUSENTRY;
/* The whole answer: one block, the entries right behind this 16-byte head,
 * freed with DDProc_DeletePrinterStatus_USB. */
struct tagPRNSTATUSLIST {
    PRNSTATUSENTRY *pEntries;
    ULONGLONG nCount;
};
static_assert(sizeof(PRNSTATUSENTRY) == 512 && sizeof(PRNSTATUSLIST) == 16, "PRNSTATUSLIST");

#define PDDEVDEP_EXPORTS(X)                                                                                    \
    X(DrawPrinterView, INT, WINAPI, (HDC hdc, RECT * prc, PRNVIEWINFO * pInfo))                                \
    X(MIB_IsAccessOK, BOOL, WINAPI, (char *pszAddress))                                                        \
    X(MIB_IsModelOK, BOOL, WINAPI, (void *pAny))                                                               \
    X(MIB_OptionRequest, BOOL, WINAPI, (char *pszAddress, UINT nCount, OPTREQITEM * pItems))                   \
    X(MIB_MrkSupRequest, BOOL, WINAPI, (char *pszAddress, UINT nCount, MRKSUPREQ * pItems))                    \
    X(MIB_OverlayRequest, OVERLAYINFO *, WINAPI, (char *pszAddress, INT nKind))                                \
    X(MIB_FreeOverlayInfo, void, WINAPI, (OVERLAYINFO * pInfo))                                                \
    X(MIB_ProfileRequest, PROFILEINFO *, WINAPI, (char *pszAddress))                                           \
    X(MIB_FreeProfileInfo, void, WINAPI, (PROFILEINFO * pInfo))                                                \
    X(GET_MrkSupItemList, MRKSUPITEM *, WINAPI, (void))                                                        \
    X(DrawLogoImage, INT, WINAPI, (HDC hdc, HWND hPage, RECT * prcUnused, INT nPageId))                        \
    X(DrawLogoVersionTab, INT, WINAPI, (HDC hdc, LPVOID pUnused, INT x, INT y))                                \
    X(DDProc_DeviceCapabilities, BOOL, WINAPI,                                                                 \
      (FEATURESET * pFeatures, DEVOPTIONITEM * pOptions, OEMDEV * poem, DEVOPTION * pDevOption, WORD wIndex,   \
       void *pOutput, DWORD *pResult))                                                                         \
    X(DDProc_DlgProc, INT_PTR, WINAPI,                                                                         \
      (UINT nTemplateId, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL * pbHandled))                \
    X(DDProc_FeatureNameItemTable, void *, WINAPI, (LPCSTR pszKeyword))                                        \
    X(DDProc_FeatureNameValuePtr, void *, WINAPI,                                                              \
      (LPCSTR pszKeyword, OEMDEV * poem, DEVOPTION * pDevOption, DWORD * pType))                               \
    X(DDProc_GetPrinterIPAddress, BOOL, WINAPI,                                                                \
      (WCHAR * pszPrinterName, DEVOPTION * pDevOption, char *pszOut, UINT cbOut, DWORD *pcbNeeded))            \
    X(DDProc_OptionRequest, BOOL, WINAPI, (char *pszAddress, UINT nCount, OPTREQITEM * pItems))                \
    X(DDProc_InputTrayStatus, BOOL, WINAPI, (char *pszAddress, UINT nCount, TRAYSTATUS * pItems))              \
    X(DDProc_IsEnableBdcLib, BOOL, WINAPI, (void))                                                             \
    X(DDProc_IsCommunicateDevice, BOOL, WINAPI, (char *pszAddress, INT * pbSupported))                         \
    X(DDProc_GetPrinterStatus_USB, PRNSTATUSLIST *, WINAPI, (HANDLE hPrinter))                                 \
    X(DDProc_DeletePrinterStatus_USB, void, WINAPI, (PRNSTATUSLIST * pList))                                   \
    X(DDProc_IsSupportModel_USB, BOOL, WINAPI, (LPVOID pUnused, PRNSTATUSLIST * pList))                        \
    X(DDProc_OptionRequest_USB, BOOL, WINAPI,                                                                  \
      (LPVOID pUnused, PRNSTATUSLIST * pList, UINT nCount, OPTREQITEM * pItems))                               \
    X(DDProc_InputTrayStatus_USB, BOOL, WINAPI,                                                                \
      (LPVOID pUnused, PRNSTATUSLIST * pList, UINT nCount, TRAYSTATUS * pItems))

PD_IFACE_DECLARE(PDDEVDEP_EXPORTS)
PD_IFACE_BINDER(PddevdepApi, PDDEVDEP_EXPORTS, WSTR("PDDEVDEP.DLL"))

/* The other five: the descriptions of the SNMP requests (the model check,
 * the option conditions, the consumable columns, the overlay and profile
 * columns), which no module binds. */
#define PDDEVDEP_REQINFO_EXPORTS(X)                                                                            \
    X(MIB_ModelCheckInfo, void *, WINAPI, (void))                                                              \
    X(MIB_OptionReqInfo, void *, WINAPI, (void))                                                               \
    X(MIB_MrkSupReqInfo, void *, WINAPI, (void))                                                               \
    X(MIB_OvlReqInfo, void *, WINAPI, (void))                                                                  \
    X(MIB_CMProfReqInfo, void *, WINAPI, (void))

PD_IFACE_DECLARE(PDDEVDEP_REQINFO_EXPORTS)
PD_IFACE_BINDER(PddevdepReqInfoApi, PDDEVDEP_REQINFO_EXPORTS, WSTR("PDDEVDEP.DLL"))
