/* How a property page or sub-dialog reaches the settings of its sheet.
 *
 * A page keeps a page context: the property-page record it was created
 * with, whose lParam leads to the sheet record.  The sheet record that the
 * printer-interface core builds (SHEETSTATE, first byte 0) holds the printer
 * handle, the permission flag, the sheet mode and the DEVMODE image, and an
 * area that only the page code uses: the defaults buffer, the saved private
 * record of an open sub-dialog, the changed and applied flags, the sheet
 * work area every page shares (SHEETWORK) and the result of the option
 * acquisition made when the sheet opened (DEVACQINFO).
 *
 * The device module reads SHEETWORK through its own copy of these
 * accessors, so every offset below is a contract between modules and is
 * checked at compile time in both builds.  All records are byte-packed and
 * laid out for 64-bit pointers. */
#pragma once
#include "pdbase.h"
#include "devmode/pdrecord.h"
#include "devmode/oemdev.h"
#include "devmode/devoption.h"
#include "devmode/devdmode.h"
#include "devmode/custompaper.h"
#include "devmode/perpage.h"

/* ---- page context ------------------------------------------------------------
 * The property-page record as the page receives it; only lParam (the sheet
 * record) is read. */
#define PAGECTX_LPARAM_OFFSET 48
#define PD_PAGECTX_FIELDS(F, R)                    \
    F(R, BYTE, abPage, [48], 0, 48, 0)             \
    F(R, LPARAM, lParam, , 48, 8, 0)

/* ---- acquisition result ---------------------------------------------------- */
#define DEVACQINFO_SIZE 744u
#define PD_DEVACQINFO_FIELDS(F, R)                 \
    F(R, LONG, bAcquired, , 0, 4, 0)               \
    F(R, DWORD, nCount, , 4, 4, 0)                 \
    F(R, LONG, nValue, [64], 8, 256, 0)            \
    F(R, TRAYINFO, Trays, [10], 264, 480, 0)

/* ---- per-page lists (their records: devmode/perpage.h) ---------------------- */
#define PERPAGE_LISTS 10

/* ---- sheet work area -------------------------------------------------------- */
#define SHEETWORK_SIZE 3556u
#define SHEETWORK_DEVADDR_BYTES 63
#define PD_SHEETWORK_FIELDS(F, R)                           \
    F(R, void *, pFormList, , 0, 8, 0)                      \
    F(R, void *, pSelForm, , 8, 8, 0)                       \
    F(R, LONG, nPublicWmarks, , 16, 4, 0)                   \
    F(R, WMARKINFO *, pPublicWmarks, , 20, 8, 0)            \
    F(R, LONG, nPrivateWmarks, , 28, 4, 0)                  \
    F(R, WMARKINFO *, pPrivateWmarks, , 32, 8, 0)           \
    F(R, LONG, nWmOrder, , 40, 4, 0)                        \
    F(R, BYTE *, pWmOrder, , 44, 8, 0)                      \
    F(R, void *, pWmkDrawInfo, , 52, 8, 0)                  \
    F(R, LONG, nOverlayTabWork, , 60, 4, 0)                 \
    F(R, BYTE, byWork64, [60], 64, 60, 0)                   \
    F(R, void *, pFontNames, , 124, 8, 0)                   \
    F(R, CHAR, szDevAddress, [63], 132, 63, 0)              \
    F(R, LONG, nPreviewPaneWork, , 195, 4, 0)               \
    F(R, LONG, nOverlayTabState, , 199, 4, 0)               \
    F(R, LONG, nOverlayHintSwitch, , 203, 4, 0)             \
    F(R, BYTE, byConfigWork, [72], 207, 72, 0)              \
    F(R, CUSTOMPAPERDATA, CustomPaper, , 279, 682, 0)       \
    F(R, void *, pCustomPaperWork, , 961, 8, 0)             \
    F(R, void *, pEasySetList, , 969, 8, 0)                 \
    F(R, void *, pEasySetWork, , 977, 8, 0)                 \
    F(R, LONG, nPreviewWork, , 985, 4, 0)                   \
    F(R, LONG, bPaperListsBuilt, , 989, 4, 0)               \
    F(R, void *, pInPaperList, , 993, 8, 0)                 \
    F(R, LONG, nInPaperList, , 1001, 4, 0)                  \
    F(R, void *, pOutPaperList, , 1005, 8, 0)               \
    F(R, LONG, nOutPaperList, , 1013, 4, 0)                 \
    F(R, LONG, nTabWork, [2], 1017, 8, 0)                   \
    F(R, BYTE *, pRgbProfiles, , 1025, 8, 0)                \
    F(R, LONG, nRgbProfiles, , 1033, 4, 0)                  \
    F(R, BYTE *, pSimProfiles, , 1037, 8, 0)                \
    F(R, LONG, nSimProfiles, , 1045, 4, 0)                  \
    F(R, BYTE *, pDestProfiles, , 1049, 8, 0)               \
    F(R, LONG, nDestProfiles, , 1057, 4, 0)                 \
    F(R, BYTE, byWork1061, [44], 1061, 44, 0)               \
    F(R, LONG, nProfileHintCount1, , 1105, 4, 0)            \
    F(R, BYTE, byWork1109, [8], 1109, 8, 0)                 \
    F(R, LONG, nProfileHintCount2, , 1117, 4, 0)            \
    F(R, BYTE, byWork1121, [8], 1121, 8, 0)                 \
    F(R, LONG, nProfileHintCount3, , 1129, 4, 0)            \
    F(R, LONG, nProfileFixedItems, [3], 1133, 12, 0)        \
    F(R, BYTE, byWork1145, [44], 1145, 44, 0)               \
    F(R, BYTE, byPaperViewPending, [222], 1189, 222, 0)     \
    F(R, BYTE, byWork1411, [1063], 1411, 1063, 0)           \
    F(R, BYTE *, pPerPageList, [10], 2474, 80, 0)           \
    F(R, BYTE, bFromStampDateTime, , 2554, 1, 0)            \
    F(R, BYTE, bFromStampShareNo, , 2555, 1, 0)             \
    F(R, BYTE *, pPerPageEdit, [10], 2556, 80, 0)           \
    F(R, LONG, nPerPageEditIndex, , 2636, 4, 0)             \
    F(R, LONG, nPerPageSelRow, , 2640, 4, 0)                \
    F(R, LONG, nPerPageWork, , 2644, 4, 0)                  \
    F(R, BYTE, byWork2648, [32], 2648, 32, 0)               \
    F(R, DWORD, dwSheetBits, , 2680, 4, 0)                  \
    F(R, HWND, hColorPanel, [4], 2684, 32, 0)               \
    F(R, LONG, nColorPanelKind, , 2716, 4, 0)               \
    F(R, HWND, hColorPanelHost, , 2720, 8, 0)               \
    F(R, HWND, hColorPanel5, , 2728, 8, 0)                  \
    F(R, BYTE, byWork2736, [4], 2736, 4, 0)                 \
    F(R, LONG, bAuthWarned, , 2740, 4, 0)                   \
    F(R, LONG, nOverlayDlgWork, , 2744, 4, 0)               \
    F(R, LONG, bListsLoaded, , 2748, 4, 0)                  \
    F(R, void *, pfnSavedComboProc, , 2752, 8, 0)           \
    F(R, LONG, nSubclassedComboId, , 2760, 4, 0)            \
    F(R, HWND, hComboToolTip, , 2764, 8, 0)                 \
    F(R, void *, pPreviewWork, [2], 2772, 16, 0)            \
    F(R, BYTE, byWork2788, [752], 2788, 752, 0)             \
    F(R, BYTE, byPreviewScroll, [16], 3540, 16, 0)

/* SHEETWORK dwSheetBits: the User Setting dialog is open for secure
 * printing (bit 3) or for box saving (bit 4); bits 5 and 6 below. */
#define SHEETBIT_USER_SECURE 0x08
#define SHEETBIT_USER_BOX 0x10
/* The watermark the sheet's settings (or the favourite they took) chose was
 * no longer in the sheet's lists when the Watermark/Overlay page showed
 * them or the favourite was applied: it was turned off, and the page's hint
 * area says so while the box stays clear. */
#define SHEETBIT_WMK_GONE 0x20
/* The same for the overlay form the settings (or the favourite) chose: no
 * form of its file name was in the sheet's form list, the overlay was
 * turned off, and the hint area says so while the box stays clear. */
#define SHEETBIT_FORM_GONE 0x40

/* ---- the sheet record of the printer-interface core ------------------------ */
#define SHEETSTATE_SIZE 60272u
#define SHEETSTATE_UIAREA 33640u  /* cleared when the sheet opens */
#define PD_SHEETSTATE_FIELDS(F, R)                            \
    F(R, BYTE, byLayout, , 0, 1, 0)                           \
    F(R, BYTE, byCore1, [3151], 1, 3151, 0)                   \
    F(R, HANDLE, hPrinter, , 3152, 8, 0)                      \
    F(R, WCHAR, szPrinterName, [260], 3160, 520, 0)           \
    F(R, BYTE, byCore2, [2080], 3680, 2080, 0)                \
    F(R, LONG, bEditable, , 5760, 4, 0)                       \
    F(R, BYTE, byCore3, [4], 5764, 4, 0)                      \
    F(R, LONG, nSheetMode, , 5768, 4, 0)                      \
    F(R, BYTE, byCore4, [4], 5772, 4, 0)                      \
    F(R, DRVDEVMODE *, pImage, , 5776, 8, 0)                  \
    F(R, BYTE, byCore5, [27856], 5784, 27856, 0)              \
    F(R, BYTE, byUi1, [8], 33640, 8, 0)                       \
    F(R, OEMDEV, DefaultOEMDev, , 33648, 10576, 0)            \
    F(R, OEMDEV, SavedOEMDev, , 44224, 10576, 0)              \
    F(R, BYTE, byUi2, [8], 54800, 8, 0)                       \
    F(R, LONG, bChanged, , 54808, 4, 0)                       \
    F(R, BYTE, byUi3, [12], 54812, 12, 0)                     \
    F(R, LONG, bApplied, , 54824, 4, 0)                       \
    F(R, BYTE, byUi4, [162], 54828, 162, 0)                   \
    F(R, SHEETWORK, Work, , 54990, 3556, 0)                   \
    F(R, BYTE, byUi5, [2], 58546, 2, 0)                       \
    F(R, DEVACQINFO, AcqInfo, , 58548, 744, 0)                \
    F(R, BYTE, byUi6, [980], 59292, 980, 0)

/* Sheet modes. */
#define SHEETMODE_APPDOC 0            /* an application's document properties */
#define SHEETMODE_APPDOC_ADVANCED 1   /* the same with DM_ADVANCED */
#define SHEETMODE_USERDEFAULT 2       /* printing preferences */
#define SHEETMODE_DEVICE 3            /* the device sheet */

#pragma pack(push, 1)
PD_DECLARE_RECORD(PAGECTX, PD_PAGECTX_FIELDS)
PD_DECLARE_RECORD(DEVACQINFO, PD_DEVACQINFO_FIELDS)
PD_DECLARE_RECORD(SHEETWORK, PD_SHEETWORK_FIELDS)
PD_DECLARE_RECORD(SHEETSTATE, PD_SHEETSTATE_FIELDS)
#pragma pack(pop)

PD_CHECK_RECORD(PAGECTX, PD_PAGECTX_FIELDS, 56)
PD_CHECK_RECORD(DEVACQINFO, PD_DEVACQINFO_FIELDS, DEVACQINFO_SIZE)
PD_CHECK_RECORD(SHEETWORK, PD_SHEETWORK_FIELDS, SHEETWORK_SIZE)
PD_CHECK_RECORD(SHEETSTATE, PD_SHEETSTATE_FIELDS, SHEETSTATE_SIZE)
static_assert(offsetof(DRVDEVMODE, dm) + offsetof(OEMDEVMODE, oem) == 224, "private record in the image");

/* ---- accessors ----------------------------------------------------------------
 * Every accessor takes a page context (null allowed).  A context whose
 * sheet record has a first byte other than 0 belongs to a plug-in host's
 * layout (sheet/hostsheet.h), which no module of this driver builds: the
 * accessors read that record as the host lays it out, a device record
 * answering with its linked document record where it has no field of its
 * own; a record of another kind answers as a missing context does. */

/* The process-wide empty context: zero-filled, its lParam leading to a
 * zero-filled sheet record of the full size.  A page that is asked before
 * its context is stored works on it. */
PAGECTX *GetEmptyPageCtx(void);

/* The live private record (the DEVMODE image + 224); null without image. */
OEMDEV *GetPageOEMDev(const PAGECTX *pCtx);
/* The sheet's printer handle; (HANDLE)-1 without context. */
HANDLE GetPagePrinter(const PAGECTX *pCtx);
/* The sheet's printer name; null without context. */
LPCWSTR GetPagePrinterName(const PAGECTX *pCtx);
/* The DEVMODE image, its public DEVMODEW first. */
DEVMODEW *GetPagePublicDM(const PAGECTX *pCtx);
/* The installed options inside the image's device block; null without
 * image. */
DEVOPTION *GetPageDevOption(const PAGECTX *pCtx);
SHEETWORK *GetPageWork(const PAGECTX *pCtx);
/* The sheet's own saved copy of the private record (a field of its
 * record); what a dialog opened with is kept by the runner that opened it
 * (PDUIPROC's pageframe/dlgopening.h). */
OEMDEV *GetPageSavedOEMDev(const PAGECTX *pCtx);
DEVACQINFO *GetPageAcquireInfo(const PAGECTX *pCtx);
/* The settings-changed flag; 0 without context. */
LONG IsPageChanged(const PAGECTX *pCtx);
/* The permission flag; TRUE without context. */
BOOL IsDocSheetEditable(const PAGECTX *pCtx);
BOOL IsDevSheetEditable(const PAGECTX *pCtx);
/* TRUE for an application's document properties (modes 0 and 1) and
 * without context; FALSE for printing preferences and device sheets. */
BOOL IsAppDocSheet(const PAGECTX *pCtx);

/* The defaults of the Default buttons, refilled on each call: the
 * printer's "DefaultOEMDEV" value when it is exactly one private record
 * long, else the module's template adapted to the locale's paper and units
 * (and to grey on a monochrome model).  Null without context. */
OEMDEV *GetDefaultOEMDev(const PAGECTX *pCtx);

/* The device address of the sheet's printer into SHEETWORK's address
 * field (GetDevAddressText). */
void LoadPageDevAddress(const PAGECTX *pCtx);

/* The per-page list n (1-10) of the sheet, or null. */
PERPAGELIST *GetPagePerPageList(const PAGECTX *pCtx, int n);
/* A copy of a per-page list: a new zero-filled header (GlobalAlloc) with the
 * same content and a new array holding copies of all entries; null when
 * memory runs out (nothing stays allocated) or for a null list. */
PERPAGELIST *DupPerPageList(const PERPAGELIST *pList);
