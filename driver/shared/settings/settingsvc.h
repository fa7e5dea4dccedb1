/* The questions about the settings that every module asks the same way:
 * whether the calling program is the spreadsheet and spooler records read with the two-call pattern under one size limit.
 * (The per-user spreadsheet job control is in userreg/credstore.h.) */
#pragma once
#include "pdbase.h"

/* TRUE when the calling program's file name is EXCEL.EXE (case ignored). */
BOOL IsSpreadsheetProgram(void);
/* TRUE when a stored program name (16 characters, read up to the 15th)
 * is EXCEL.EXE (case ignored). */
BOOL IsSpreadsheetAppName(const WCHAR *pszAppName16);

/* The largest spooler record read (1 MiB). */
#define SPOOL_RECORD_MAX (1u << 20)
/* A spooler record into a new zero-filled local block (LocalFree it): the
 * size first, then the record (again while the spooler asks for more, a few
 * times).  Null when the size is 0, below cbMin or above SPOOL_RECORD_MAX, or
 * the record cannot be read.  *pcb (may be null) gets the block's size. */
BYTE *ReadPrinterRecord(HANDLE hPrinter, DWORD level, DWORD cbMin, DWORD *pcb);
BYTE *ReadDriverRecord(HANDLE hPrinter, DWORD level, DWORD cbMin, DWORD *pcb);
BYTE *ReadJobRecord(HANDLE hPrinter, DWORD nJobId, DWORD level, DWORD cbMin, DWORD *pcb);
