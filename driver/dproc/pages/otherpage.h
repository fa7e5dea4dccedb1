/* The Other page of the document sheet (template 187). */
#pragma once
#include "pdbase.h"

/* The user's spreadsheet job control (32 bits) in the sheet's work area,
 * put there when the sheet opens and written back to the user's key of the
 * printer when the sheet applies. */
#define OTHER_EXCEL_WORK_OFFSET 1021

/* TRUE when the calling process's program is explorer.exe (base name and
 * extension, case ignored). */
BOOL IsExplorerProcess(void);
