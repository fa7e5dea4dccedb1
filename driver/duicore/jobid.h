/* The driver job id: 26 upper-case hexadecimal digits that name a job
 * across the driver, the device and the print-notification library: 12 of
 * the machine part (the network adapter's address read through NetBIOS, or
 * "ACDE48" and six digits of a random number) and 14 of the time part
 * (month, day, hour, minute, second as two digits each and the milliseconds
 * as four, of the UTC clock).  Each thread keeps the last id it made: the
 * documents that threads of one process print at once each keep their own. */
#pragma once
#include "pdbase.h"

#define DRIVERJOBID_SIZE 27 /* 26 characters and the terminator */
#define JOBID_MACHINE_CCH 13
#define JOBID_TIME_CCH 15

/* Makes the id, keeps it and sends it to the renderer; TRUE always (a job
 * whose id cannot be made keeps the earlier one, and the renderer is not
 * told). */
BOOL MakeDriverJobId(HANDLE hPrinter, HDC hdc);
/* The id without keeping or sending it: TRUE when one was made. */
BOOL BuildDriverJobId(CHAR szOut[DRIVERJOBID_SIZE]);
/* The id this thread made last ("" before the first). */
const CHAR *GetKeptDriverJobId(void);
/* TRUE when a new id was made at the last STARTDOC of this thread. */
BOOL IsDriverJobIdFresh(void);

/* The adapter's address as twelve digits: TRUE when NetBIOS gave one. */
BOOL GetAdapterAddressText(WCHAR szOut[JOBID_MACHINE_CCH]);
/* The time part: TRUE when it was made. */
BOOL GetTimeStampText(WCHAR szOut[JOBID_TIME_CCH]);
/* Formatting of the parts. */
void FormatAdapterText(const BYTE abAddress[6], WCHAR szOut[JOBID_MACHINE_CCH]);
void FormatRandomMachineText(UINT nRandom, WCHAR szOut[JOBID_MACHINE_CCH]);
void FormatTimeStampText(const SYSTEMTIME *pst, WCHAR szOut[JOBID_TIME_CCH]);
/* A random number of 0 to 0x7FFF from a generator of this module's own. */
UINT NextJobIdRandom(void);

/* Tells the print-notification library about the job; its answer, 0 when
 * it cannot be called or no id was made for this job. */
LONG NotifyPrintStart(HANDLE hPrinter);
