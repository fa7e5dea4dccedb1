/* First-time initialisation of a printer of this driver: its default
 * watermarks, its factory EasySet presets, the seed of its cipher key and
 * its device block in the printer data.  The printer-data DWORD
 * "InitializeData" records that it was done. */
#pragma once
#include "pdbase.h"

/* The DEVMODE size the driver reports everywhere: 220 public bytes and
 * 10,588 private ones. */
#define DRVDM_TOTAL_SIZE 10808u

/* TRUE when the printer needs no initialisation or cannot be initialised
 * (it cannot be opened, or "InitializeData" cannot be read or created). */
BOOL IsPrinterInitialized(LPCWSTR pszPrinterName);
/* Writes "InitializeData" = 1; TRUE when the write succeeded. */
BOOL MarkPrinterInitialized(LPCWSTR pszPrinterName);
/* Initialises a printer of the driver that never was, and marks it. */
void InitializeIfNeeded(LPCWSTR pszPrinterName);
/* The initialisation steps; TRUE always. */
BOOL InitializePrinter(LPCWSTR pszPrinterName);

/* An export of PDUIPROC looked up by name (null while the module or the
 * export is missing). */
void *UIProcExport(const char *pszName);
