/* The USB device's options and trays through a status job: a raw PJL job
 * asks the device for its option status and names a temporary file, which
 * the print path answers with an INI file whose [PrinterStatus] section is
 * read into a PRNSTATUSLIST.
 *
 * The answer is outside input: its key list is read into a buffer of at
 * most USBSTAT_MAX_NAMES_BYTES and at most USBSTAT_MAX_KEYS keys are taken;
 * an answer beyond either limit is refused. */
#pragma once
#include "pdbase.h"
#include "iface/pddevdep_iface.h"

#define USBSTAT_MAX_NAMES_BYTES 65536
#define USBSTAT_MAX_KEYS 1024
/* Attempts to open the answer, one second apart. */
#define USBSTAT_ATTEMPTS 5

/* The three supported series (the answer's "MODEL" value). */
#define USBSTAT_SERIES_COUNT 3
extern const char *const g_UsbSeriesNames[USBSTAT_SERIES_COUNT];

/* The job text asking for the status into pszFile; the number of bytes
 * written to pOut (no terminator counted; one is written), 0 when cbOut is
 * too small. */
DWORD BuildUsbStatusJob(LPCSTR pszFile, char *pOut, DWORD cbOut);
/* The [PrinterStatus] section of an answer file as a status list (freed by
 * DDProc_DeletePrinterStatus_USB); null when there is none or it is beyond
 * the limits. */
PRNSTATUSLIST *ReadUsbStatusAnswer(LPCSTR pszFile);
/* The value of key pszKey (exact, case-sensitive); null when absent. */
LPCSTR UsbStatusValue(const PRNSTATUSLIST *pList, LPCSTR pszKey);

/* A tray field (32 bytes) set to text, cut and terminated; empty for null. */
void SetTrayStatusField(CHAR *field, LPCSTR text);
/* Everything of a tray's answer after its name cleared and the paper size,
 * orientation, media type, weight, colour and pre-punched fields set to
 * their "unknown" keywords: what a tray the device does not report shows. */
void ResetTrayStatus(TRAYSTATUS *item);
