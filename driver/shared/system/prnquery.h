/* What the spooler tells of a printer: its names, whether it is a
 * connection to another machine's printer or takes raw data only, whether
 * its driver is the monochrome one, and the stored default private
 * record.  Every query answers failure through its result. */
#pragma once
#include "pdbase.h"

/* The printer's name (PRINTER_INFO_1) into cchOut characters, cut and
 * terminated; FALSE when it cannot be read. */
BOOL QueryPrnName(HANDLE hPrinter, LPWSTR pszOut, DWORD cchOut);
/* The printer's driver name (DRIVER_INFO_1) into a zero-filled buffer of 260
 * characters (cut to 259); FALSE when it cannot be read. */
#define PRN_DRIVER_NAME_CCH 260
BOOL QueryPrnDriverName(HANDLE hPrinter, LPWSTR pszOut);

/* TRUE when the printer is a connection to another machine's printer: its
 * full name (PRINTER_INFO_2, at most 259 characters) with every backslash
 * turned into a comma is no key under the local machine's printer keys.
 * FALSE when the key exists, on any other error, or when the printer
 * cannot be read. */
BOOL IsPrnConnection(HANDLE hPrinter);
/* The registry key of a printer name under the local machine's printer
 * keys: "System\CurrentControlSet\Control\Print\Printers\" and the name
 * (cut to 259 characters) with its backslashes turned into commas. */
#define PRN_KEY_CCH 320
void BuildPrinterKeyName(LPCWSTR pszPrinter, LPWSTR pszOut);
/* TRUE when the printer takes raw data only (PRINTER_ATTRIBUTE_RAW_ONLY). */
BOOL IsRawOnlyPrinter(HANDLE hPrinter);
/* TRUE when the printer's driver name ends with "Mono" (case counts); with a
 * null handle the printer is opened by name. */
BOOL IsMonoDriver(HANDLE hPrinter, LPCWSTR pszPrinterName);
/* TRUE when printer data "DefaultOEMDEV" can be read and is exactly one
 * private record (10,576 bytes) long; the record then goes to pOut when it
 * is not null (pOut is untouched otherwise). */
BOOL ReadDefaultOEMDevData(HANDLE hPrinter, void *pOut);
/* TRUE when the printer's port (PRINTER_INFO_5) is a USB printing port: the
 * system's USB printing class names its ports "USB" and a number. */
BOOL IsPrinterOnUsbPort(HANDLE hPrinter);
/* A port the system gave a device of the USB printer class: a device whose
 * enumerator is "USBPRINT" with that "PortName" in its device key (both
 * without regard to case). */
BOOL IsUsbPrintPort(LPCWSTR pszPort);
/* The printer's status, attributes and number of jobs (PRINTER_INFO_2);
 * a null pointer skips its value.  FALSE when it cannot be read. */
BOOL QueryPrnQueueState(HANDLE hPrinter, DWORD *pStatus, DWORD *pAttributes, DWORD *pcJobs);
/* The printer's status and attributes (PRINTER_INFO_2) and whether jobs wait
 * in its queue, asked of the queue itself: the first job, when there is
 * one, does not fit an empty buffer.  A null pointer skips its value; FALSE
 * when the printer cannot be read. */
BOOL GetPrinterQueueState(HANDLE hPrinter, DWORD *pStatus, DWORD *pAttributes, BOOL *pbJobsWaiting);
