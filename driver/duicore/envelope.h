/* The envelope of every DEVMODE that PDUICORE receives, hands back or keeps:
 * the 12,064-byte run-time image DRVDEVMODE (devmode/devdmode.h), its
 * validation, the merge of an incoming DEVMODE, the printer's own DEVMODE
 * with its device block, and the defaults.  The settings inside are PDUIPROC's
 * business: its services are bound by name on every use, and a missing
 * module or export skips the step. */
#pragma once
#include "pdbase.h"
#include "devmode/devdmode.h"

/* Merge flags. */
#define MERGE_COPYOUT 0x2
#define MERGE_INPUT 0x8
#define MERGE_COPYALL 0x1000

/* The public header's dmFields: orientation, paper size, length, width,
 * copies, default source, print quality, colour, duplex, y resolution,
 * media type; with collation added. */
#define DRVDM_FIELDS 0x2003F0Fu
#define DRVDM_FIELDS_COLLATE 0x200BF0Fu

/* PDUIPROC's driver version (0 without the module or its export). */
WORD GetDriverVersion(void);

/* The eight checks of a driver DEVMODE (dmSpecVersion is the caller's):
 * driver version, dmSize 220, dmDriverExtra 10,588, the signature at
 * 10,800, dwSize2, owner, PDL and checksum of the private record.  cbAvail
 * is the number of bytes the caller holds at pdm ((SIZE_T)-1: trust
 * dmSize + dmDriverExtra, as for a DEVMODE the spooler checked): a DEVMODE
 * that declares or holds fewer than 10,808 bytes is refused before any
 * byte beyond what it holds is read. */
BOOL ValidateDrvDevModeEx(const DEVMODEW *pdm, SIZE_T cbAvail);
BOOL ValidateDrvDevMode(const DEVMODEW *pdm);

/* The printer's DEVMODE and device block (defaults for anything missing);
 * TRUE always. */
BOOL LoadPrinterDrvDevMode(DRVDEVMODE *pImage, HANDLE hPrinter, LPCWSTR pszPrinterName);
/* The device block as "Private DevMode01" and "Private DevMode02". */
BOOL SavePrinterDevDMode(const DRVDEVMODE *pImage, HANDLE hPrinter);
/* The exported default builder; the signature and checksum are its
 * callers'. */
#include "iface/pduicore_iface.h" /* _UdcResetSelfDMode */
/* Public header rule, then PDUIPROC's public fields. */
void UpdateCmnArea(DRVDEVMODE *pImage, HANDLE hPrinter, LPCWSTR pszPrinterName);
void NormalizeDrvDevMode(DRVDEVMODE *pImage, HANDLE hPrinter, LPCWSTR pszPrinterName);
/* Merges an incoming DEVMODE of cbIn bytes ((SIZE_T)-1: trust its dmSize +
 * dmDriverExtra) into the printer's own and writes the result by the flags;
 * FALSE only when the work image cannot be had. */
BOOL MergeDrvDevModeEx(DRVDEVMODE *pOut, const DEVMODEW *pIn, SIZE_T cbIn, HANDLE hPrinter, LPCWSTR pszPrinterName,
                       DWORD dwFlags);
BOOL MergeDrvDevMode(DRVDEVMODE *pOut, const DEVMODEW *pIn, HANDLE hPrinter, LPCWSTR pszPrinterName,
                     DWORD dwFlags);

/* The calling program's executable name (at most 15 characters) and the
 * high word of its product version into the record; then its checksum. */
void StampAppInfo(OEMDEV *pOem);

/* The per-user Excel job control of the printer. */
LONG GetExcelJobCtrlOrDefault(HANDLE hPrinter);
BOOL ReadExcelJobCtrl(HANDLE hPrinter, LONG *pValue);
BOOL WriteExcelJobCtrl(HANDLE hPrinter, LONG nValue);
/* The calling program is EXCEL.EXE (case ignored). */
BOOL IsExcelProgram(void);
