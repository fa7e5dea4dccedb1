/* The printer's own names as the spooler gives them for a printer handle. */
#pragma once
#include "pdbase.h"

/* The printer's name (PRINTER_INFO_1) into cchOut characters, cut and
 * terminated; FALSE when it cannot be read. */
BOOL QueryPrnName(HANDLE hPrinter, LPWSTR pszOut, DWORD cchOut);
/* The printer's driver name (DRIVER_INFO_1) into a zero-filled buffer of 260
 * characters (cut to 259); FALSE when it cannot be read. */
#define PRN_DRIVER_NAME_CCH 260
BOOL QueryPrnDriverName(HANDLE hPrinter, LPWSTR pszOut);
