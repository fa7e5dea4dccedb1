/* The user's colour-profile lists of a printer: RGB source, simulation and
 * destination profiles, each up to 12 PROFINFO records kept under
 * HKEY_CURRENT_USER "Software\<maker>\<driver>\<printer>\Printer Resident\
 * <list>\" with a count value and one value per record.  The printer name
 * is taken without its leading backslashes. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"

#define PROFLIST_MAX 12
#define PROFLIST_BYTES (PROFLIST_MAX * 172) /* 2,064 */

enum { PROFLIST_RGBSOURCE, PROFLIST_SIMULATION, PROFLIST_DESTINATION, PROFLIST_KINDS };

/* Reading: *ppList always receives a new zero-filled block of 12 records
 * (LocalFree it), null when memory is short (then 0 is returned and the
 * count is left alone).  Answers the error of opening the key (the list
 * empty, the count unchanged) or 0 with the records read and their count
 * (at most 12; a record that cannot be read stays zero). */
DWORD GetRegProfList(HANDLE hPrinter, int nKind, PROFINFO **ppList, LONG *pnCount);
DWORD GetRegRGBSrcProfList(HANDLE hPrinter, PROFINFO **ppList, LONG *pnCount);
DWORD GetRegSimuProfList(HANDLE hPrinter, PROFINFO **ppList, LONG *pnCount);
DWORD GetRegDestProfList(HANDLE hPrinter, PROFINFO **ppList, LONG *pnCount);

/* Writing: the count, then the records from index 0 up, stopping at the
 * first write that fails.  Values of an earlier, longer list stay behind;
 * the count decides what is read back. */
void SetRegProfList(HANDLE hPrinter, int nKind, const PROFINFO *pList, LONG nCount);
void SetRegRGBSrcProfList(HANDLE hPrinter, const PROFINFO *pList, LONG nCount);
void SetRegSimuProfList(HANDLE hPrinter, const PROFINFO *pList, LONG nCount);
void SetRegDestProfList(HANDLE hPrinter, const PROFINFO *pList, LONG nCount);
