/* The records and constants of the printer-interface calls that the
 * entry points read, in the driver's own names so that they build against
 * any system header set. */
#pragma once
#include "pdbase.h"

/* fMode bits beyond DM_UPDATE, DM_COPY, DM_PROMPT and DM_MODIFY. */
#define PDDM_ADVANCED 0x10

/* DrvConvertDevMode modes. */
#define PDCDM_CONVERT 0x01
#define PDCDM_CONVERT351 0x02
#define PDCDM_DRIVER_DEFAULT 0x04

/* DrvPrinterEvent events. */
#define PDPE_ADD_CONNECTION 1
#define PDPE_DELETE_CONNECTION 2
#define PDPE_INITIALIZE 3
#define PDPE_DELETE 4
#define PDPE_CACHE_REFRESH 5
#define PDPE_CACHE_DELETE 6

/* 48 bytes: the document sheet's header (lParamInit of its
 * PROPSHEETUI_INFO, or lParam without one). */
typedef struct _PDDOCPROPHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    PDEVMODEW pdmIn;
    PDEVMODEW pdmOut;
    DWORD cbOut;
    DWORD fMode;
} PDDOCPROPHEADER;

/* 24 bytes: the printer sheet's header. */
typedef struct _PDDEVPROPHEADER {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
} PDDEVPROPHEADER;

#ifdef _WIN64
static_assert(sizeof(PDDOCPROPHEADER) == 48, "document sheet header");
static_assert(sizeof(PDDEVPROPHEADER) == 24, "printer sheet header");
#endif
