/* The Other page of the document sheet (template 187). */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* The user's spreadsheet job control (32 bits) in the sheet's work area,
 * put there when the sheet opens and written back to the user's key of the
 * printer when the sheet applies. */
#define OTHER_EXCEL_WORK_OFFSET 1021
/* TRUE when the spreadsheet program runs the sheet of work area w (null:
 * FALSE) and its job control is on. */
BOOL IsExcelJobCtrlOn(const SHEETWORK *w);

/* TRUE when the calling process's program is explorer.exe (base name and
 * extension, case ignored). */
BOOL IsExplorerProcess(void);
