/* The sheet record of a plug-in host's layout: what a page finds behind its
 * context when the pages run as the pages of a plug-in of the system's core
 * printer-driver user interface.  The first byte is not 0; the second is 1
 * for a document record and 2 for a device record, which links to its
 * document record.  No module of this driver builds this layout; the
 * accessors of pagectx.h read it, and the host operations of PDUIPROC
 * (pageframe/hostops.h) write into the host's option items through it.
 *
 * The host's own records are declared here under the driver's names with
 * the host's 64-bit layouts: its common-UI parameter block (the option
 * items, the public DEVMODE and the apply callback), its property-sheet
 * parameter block (printer, private record, sheet flags) and its helper
 * interface, of which only the item update is called. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

#define HOSTSHEET_DOCUMENT 1
#define HOSTSHEET_DEVICE 2

/* Sheet flags of the host's parameter block. */
#define HOSTFLAG_DOC_ADVANCED 0x10     /* DM_ADVANCED */
#define HOSTFLAG_DOC_NOPERMISSION 0x20 /* DM_NOPERMISSION */
#define HOSTFLAG_DOC_USERDEFAULT 0x40  /* DM_USER_DEFAULT */
#define HOSTFLAG_DEV_NOPERMISSION 0x01 /* DPS_NOPERMISSION */

/* Item update modes of the host's helper interface. */
#define HOSTUI_DOCPROP 1
#define HOSTUI_PRNPROP 2

struct _CPSUICBPARAM;
struct tagHOSTCUIPPARAM;
typedef LONG(WINAPI *PFN_HOSTCUIPCALLBACK)(struct _CPSUICBPARAM *pParam, struct tagHOSTCUIPPARAM *pHost);

/* The host's common-UI parameter block (120 bytes). */
typedef struct tagHOSTCUIPPARAM {
    DWORD cbSize;
    void *pUiObj;
    HANDLE hPrinter;
    LPWSTR pPrinterName;
    HANDLE hModule;
    HANDLE hHeap;
    DEVMODEW *pPublicDM;
    void *pPrivateDM;
    DWORD dwFlags;
    void *pDrvOptItems; /* OPTITEM array */
    DWORD cDrvOptItems;
    void *pOemOptItems;
    DWORD cOemOptItems;
    void *pUserData;
    PFN_HOSTCUIPCALLBACK pfnCallback;
} HOSTCUIPPARAM;

/* The host's property-sheet parameter block (88 bytes). */
typedef struct tagHOSTUIPSPARAM {
    DWORD cbSize;
    void *pUiObj;
    HANDLE hPrinter;
    LPWSTR pPrinterName;
    HANDLE hModule;
    HANDLE hHeap;
    DEVMODEW *pPublicDM;
    void *pPrivateDM;
    void *pUserData;
    DWORD dwFlags;
    void *pEntry;
} HOSTUIPSPARAM;

/* The host's helper interface: a pointer to its function table, whose
 * sixth entry (after the three of every interface and two others) updates
 * one option item. */
struct tagHOSTDRIVERUI;
typedef struct tagHOSTDRIVERUIVTBL {
    void *pfnQueryInterface;
    void *pfnAddRef;
    void *pfnRelease;
    void *pfnGetDriverSetting;
    void *pfnUpgradeRegistrySetting;
    HRESULT(WINAPI *pfnUpdateUISetting)(struct tagHOSTDRIVERUI *pThis, void *pUiObj, void *pOptItem,
                                        DWORD dwPreviousSelection, DWORD dwMode);
} HOSTDRIVERUIVTBL;
typedef struct tagHOSTDRIVERUI {
    const HOSTDRIVERUIVTBL *lpVtbl;
} HOSTDRIVERUI;

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(HOSTCUIPPARAM) == 120 && offsetof(HOSTCUIPPARAM, pPublicDM) == 48 &&
                  offsetof(HOSTCUIPPARAM, pDrvOptItems) == 72 && offsetof(HOSTCUIPPARAM, pfnCallback) == 112,
              "host common-UI parameter block");
static_assert(sizeof(HOSTUIPSPARAM) == 88 && offsetof(HOSTUIPSPARAM, pPrivateDM) == 56 &&
                  offsetof(HOSTUIPSPARAM, dwFlags) == 72,
              "host property-sheet parameter block");
#endif

/* ---- the document record ---------------------------------------------------- */
#define HOSTDOCSHEET_SIZE 26680u
#define PD_HOSTDOCSHEET_FIELDS(F, R)                          \
    F(R, BYTE, byLayout, , 0, 1, 0)                           \
    F(R, BYTE, byKind, , 1, 1, 0)                             \
    F(R, BYTE, byRes1, [22], 2, 22, 0)                        \
    F(R, LPARAM, lApplyValue, , 24, 8, 0)                     \
    F(R, HOSTCUIPPARAM *, pCuip, , 32, 8, 0)                  \
    F(R, HOSTDRIVERUI *, pDriverUi, , 40, 8, 0)               \
    F(R, HOSTUIPSPARAM *, pUips, , 48, 8, 0)                  \
    F(R, OEMDEV, DefaultOEMDev, , 56, 10576, 0)               \
    F(R, OEMDEV, SavedOEMDev, , 10632, 10576, 0)              \
    F(R, BYTE, byRes2, [184], 21208, 184, 0)                  \
    F(R, LONG, bChanged, , 21392, 4, 0)                       \
    F(R, LONG, bApplied, , 21396, 4, 0)                       \
    F(R, BYTE, byRes3, [12], 21400, 12, 0)                    \
    F(R, DEVOPTION, DevOption, , 21412, 968, 0)               \
    F(R, SHEETWORK, Work, , 22380, 3556, 0)                   \
    F(R, DEVACQINFO, AcqInfo, , 25936, 744, 0)

/* ---- the device record ------------------------------------------------------ */
#define HOSTDEVSHEET_SIZE 16968u
#define PD_HOSTDEVSHEET_FIELDS(F, R)                          \
    F(R, BYTE, byLayout, , 0, 1, 0)                           \
    F(R, BYTE, byKind, , 1, 1, 0)                             \
    F(R, BYTE, byRes1, [6], 2, 6, 0)                          \
    F(R, HANDLE, hPrinter, , 8, 8, 0)                         \
    F(R, DEVOPTION *, pDevOption, , 16, 8, 0)                 \
    F(R, BYTE, byRes2, [1928], 24, 1928, 0)                   \
    F(R, LONG, bChanged, , 1952, 4, 0)                        \
    F(R, LONG, bApplied, , 1956, 4, 0)                        \
    F(R, BYTE, byRes3, [124], 1960, 124, 0)                   \
    F(R, SHEETWORK, Work, , 2084, 3556, 0)                    \
    F(R, BYTE, byRes4, [744], 5640, 744, 0)                   \
    F(R, struct _HOSTDOCSHEET *, pDocument, , 6384, 8, 0)     \
    F(R, OEMDEV, OEMDev, , 6392, 10576, 0)

#pragma pack(push, 1)
PD_DECLARE_RECORD(HOSTDOCSHEET, PD_HOSTDOCSHEET_FIELDS)
PD_DECLARE_RECORD(HOSTDEVSHEET, PD_HOSTDEVSHEET_FIELDS)
#pragma pack(pop)
PD_CHECK_RECORD(HOSTDOCSHEET, PD_HOSTDOCSHEET_FIELDS, HOSTDOCSHEET_SIZE)
PD_CHECK_RECORD(HOSTDEVSHEET, PD_HOSTDEVSHEET_FIELDS, HOSTDEVSHEET_SIZE)

/* The document record behind a context: a document record itself, a
 * device record's linked one; null for the core's layout, a missing
 * context or another second byte. */
HOSTDOCSHEET *GetHostDocSheet(const PAGECTX *pCtx);
/* The device record behind a context, or null. */
HOSTDEVSHEET *GetHostDevSheet(const PAGECTX *pCtx);
/* The host's sheet flags (of the linked document record for a device
 * record); 0 in the core's layout and without a parameter block. */
DWORD GetHostSheetFlags(const PAGECTX *pCtx);
