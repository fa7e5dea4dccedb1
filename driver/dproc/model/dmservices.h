/* PDUIPROC's DEVMODE services: the reset of a document record to the
 * defaults, the public DEVMODEW fields from the private record, the merge of
 * an incoming public DEVMODE into the private record, the driver version,
 * the fit-to-paper zoom and the per-page record pool.  The printer-interface
 * core binds the exports by name; the Dm* forms take the model explicitly
 * (the exports pass the module's own). */
#pragma once
#include "pdbase.h"
#include "feature/model.h"
#include "devmode/devdmode.h"
#include "system/prnquery.h"
#include "system/sysquery.h"
#include "sheet/paperlists.h"

#define PRC_DRIVER_VERSION 0x0100

/* ---- exports (declared by their list, iface/pduiproc_iface.h) ----------- */
#include "iface/pduiproc_iface.h"

/* ---- the same over a given model ------------------------------------------ */
BOOL DmResetDocDMode(PDMODEL *pModel, DEVMODEW *pdm, OEMDEV *poem, LPCWSTR pszPrinterName);
int DmUpdateCmnDModeArea(PDMODEL *pModel, DEVMODEW *pdm, OEMDEV *poem, const DEVDMODE *pDevDMode,
                         LPCWSTR pszPrinterName);
/* Only the public fields that lie inside pdmIn->dmSize (at most 220 bytes)
 * are looked at: a short DEVMODE of an older application has no media type
 * and its dmFields bits beyond its size are ignored. */
int DmMergeDMode(PDMODEL *pModel, DEVMODEW *pdmOut, OEMDEV *poem, const DEVMODEW *pdmIn, LPCWSTR pszPrinterName,
                 const DEVOPTION *pDevOption);

/* ---- helpers the services share with the pages ------------------------------ */
/* A copy of the model's template with the locale's default paper (id,
 * size, margins) and the six unit bytes by the locale's measuring system;
 * the template itself is left as its build made it. */
void CopyTemplateForLocale(const PDMODEL *pModel, OEMDEV *pOut);
/* The per-user "ExcelJobCtrl" of the printer, else the feature set's
 * default. */
LONG GetExcelJobCtrl(const PDMODEL *pModel, HANDLE hPrinter);

/* The page area of one of two pages on a sheet, 256 bytes: width, length
 * and four margins (0.1 mm), then the per-resolution margins and the extra
 * values of the paper row the area comes from. */
typedef struct tagHALFSHEETAREA {
    LONG cx, cy;
    LONG left, top, right, bottom;
    PAPERRESMARGIN ResMargin[6];
    RECT rcExtra;
    BYTE byReserved[96];
} HALFSHEETAREA;
static_assert(sizeof(HALFSHEETAREA) == 256 && offsetof(HALFSHEETAREA, ResMargin) == 24 &&
                  offsetof(HALFSHEETAREA, rcExtra) == 144,
              "HALFSHEETAREA");
BOOL GetHalfSheetArea(const PDMODEL *pModel, LONG nPaperId, BOOL bOutput, const OEMDEV *poem, HALFSHEETAREA *pArea);
BOOL GetTwoPageArea(const PDMODEL *pModel, const OEMDEV *poem, HALFSHEETAREA *pArea);
/* The fit-to-paper zoom in percent (products in 64 bits); 100 when a side
 * is unknown or the result lies outside the model's zoom limits. */
int CalcFitPaperZoom(const PDMODEL *pModel, const OEMDEV *poem);

/* ---- the per-page record pool ------------------------------------------------ */
#define PERPAGE_POOL_LISTS 10
#define PERPAGE_POOL_ENTRIES 256
#define PERPAGE_ENTRY_BYTES 574
typedef struct tagPERPAGEPOOLENTRY {
    DWORD dwChanged;
    DWORD dwReserved;
    HGLOBAL hEntry;  /* 574-byte movable block */
    DWORD *pMessages; /* one row per constraint rule */
    DWORD nMessages;
    DWORD dwReserved2;
} PERPAGEPOOLENTRY;
static_assert(sizeof(PERPAGEPOOLENTRY) == 32, "per-page pool entry");
/* Fills, in each list, as many entries as "PPS_LVEditLines" says (20 when
 * the model has none, never more than 256). */
void AllocPerPagePool(const PDMODEL *pModel, DWORD nRules);
void FreePerPagePool(void);
PERPAGEPOOLENTRY *PerPagePoolList(int i);
