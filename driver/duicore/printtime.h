/* PDUICORE at print time: the document events of a printer DC and the
 * private escapes by which they reach the renderer of the same DC.  Each
 * step that needs the renderer's settings takes a fresh byte copy of its
 * record (XLPDEV, xlpdev.h) and reads fields of it at their fixed offsets:
 * the DEVMODE image begins at byte 8, so the job's OEMDEV lies at 232 and
 * its DEVOPTION at 10,956. */
#pragma once
#include "pdbase.h"
#include "xlesc.h"
#include "xlpdev.h"
#include "devmode/oemdev.h"
#include "devmode/devoption.h"

/* Offsets in the renderer's record that PDUICORE reads. */
#define PDEVAT_OEMDEV 232u
#define PDEVAT_DEVOPTION 10956u
#define PDEVAT_JOBID 17216u        /* LONG: the job id of DrvStartDoc */
#define PDEVAT_PAGEWIDTH 17324u    /* LONG: page width in device units */
#define PDEVAT_PAGEHEIGHT 17328u   /* LONG: page height in device units */
#define PDEVAT_PAGESSTARTED 18784u /* LONG: pages started */
#define PDEVAT_CELLCOUNTER 26424u  /* WORD: logical-page counter of the sheet */
#define PDEVAT_CAPTURING 26624u    /* LONG: pages are being captured */
#define PDEVAT_CAPTUREINDEX 26672u /* LONG: captured-page index */
#define PDEVAT_PAGESDONE 26692u    /* LONG: pages finished in the job */
#define PDEVAT_JOBIDKEPT 26728u    /* LONG: the job id again */
#define PDEVAT_LASTTAB 26736u      /* LONG: last tab index */
#define PDEVAT_TABDEFINED 26756u   /* LONG: a tab stream is held */
#define PDEVAT_FORMFILE 26824u     /* 64-bit overlay form file handle */

/* A zero-filled global block with the renderer's record, or null. */
BYTE *GetRendererCopy(HDC hdc);
void FreeRendererCopy(BYTE *pCopy);
static inline OEMDEV *CopyOem(BYTE *pCopy) { return (OEMDEV *)(pCopy + PDEVAT_OEMDEV); }
static inline DEVOPTION *CopyDevOption(BYTE *pCopy) { return (DEVOPTION *)(pCopy + PDEVAT_DEVOPTION); }
LONG CopyLong(const BYTE *pCopy, DWORD dwAt);
WORD CopyWord(const BYTE *pCopy, DWORD dwAt);
LONGLONG CopyLongLong(const BYTE *pCopy, DWORD dwAt);

/* A private escape with an input block; TRUE when the renderer took it. */
BOOL SendXlEscape(HDC hdc, DWORD dwCode, const void *pIn, DWORD cbIn);
BOOL SendXlEscapeDword(HDC hdc, DWORD dwCode, DWORD dwValue);
/* A private escape answering a 32-bit value; FALSE when it failed. */
BOOL QueryXlEscapeDword(HDC hdc, DWORD dwCode, DWORD *pdwOut);

/* The print-time actions of one event: 1, or -1 for a failed step that
 * the event's caller may report. */
INT HandleDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEvent, PVOID pvIn);

/* The printer's name (PRINTER_INFO_1) and driver name (DRIVER_INFO_1),
 * each into 260 characters. */
BOOL GetPrinterAndDriverName(HANDLE hPrinter, LPWSTR pszPrinter, LPWSTR pszDriver);
/* The maker's name of PDUIPROC's GetCompanyName (260 characters); FALSE
 * without it. */
BOOL GetMakerName(LPWSTR pszOut);
