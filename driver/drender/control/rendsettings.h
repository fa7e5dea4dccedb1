/* The settings image a new PDEV gets and the job owner's per-page list
 * test of DEVINFO.  What stands behind these now is the least a PDEV needs:
 * the printer's settings with the application's private settings when they
 * are valid; the merge of the public fields, the write-back and the job
 * owner's registry come with the render-side settings. */
#pragma once
#include "control/xlcontrol.h"

/* Fills the PDEV's settings image from the printer and the application's
 * DEVMODE (null: the printer's own); FALSE when it cannot be built. */
BOOL BuildRenderSettings(XLPDEV *pdev, HANDLE hPrinter, const DEVMODEW *pdmApp);
/* The printer's name (PRINTER_INFO_2) into pszOut; FALSE when it cannot be
 * read. */
BOOL GetPrinterNameOf(HANDLE hPrinter, LPWSTR pszOut, DWORD cchOut);
/* Whether the job owner's per-page list has an entry with tab paper and a
 * tab text. */
BOOL OwnerPerPageListHasTabText(const XLPDEV *pdev);
