/* What the renderer reads from the job owner's registry hive, and the small
 * printer queries.  The per-user key is that of the user the calling thread
 * impersonates, else of the process's user (userreg/userkey.h); readers open
 * it for reading and never create it. */
#pragma once
#include "control/xlcontrol.h"
#include "userreg/perpagelist.h"

/* The per-user key HKEY_USERS\<SID>\<pszSubKey>: created (bCreate, with
 * KEY_ALL_ACCESS) or opened for reading.  A Windows error code. */
DWORD OpenUserPrinterKey(LPCWSTR pszSubKey, BOOL bCreate, PHKEY phKey);

/* The printer part of a per-user key for a printer name and the machine a
 * job came from (null, or this computer's name in any letter case: none):
 * see BuildRegPrinterPart.  A Windows error code. */
DWORD GetRealPrinterName(LPCWSTR pszPrinterName, LPCWSTR pszMachine, LPWSTR pszOut, DWORD cchOut);

/* The job owner's stored credentials, middle-server answers and driver job
 * id into the private settings and szDriverJobId, each only where the job's
 * own escapes did not give it (XLRUN::fFromCore): the values the
 * printer-interface core stores at a document's start are those of the
 * user's latest job, which need not be this one.  0 (also when nothing is
 * stored or nothing is read), 6 without PDUIPROC or its GetCompanyName, or
 * the error of the printer name's resolution. */
DWORD ReadJobUserAuth(XLPDEV *pdev);
/* The same under a given vendor name (ReadJobUserAuth asks PDUIPROC's
 * GetCompanyName for it). */
DWORD ReadJobUserAuthFor(XLPDEV *pdev, LPCWSTR pszVendor);

/* The owner's per-page list nList (null when memory runs out; empty when
 * nothing is stored).  Entries the job skips (16-bit word at 570 set) are
 * left out.  Free it with FreePerPageList. */
PERPAGELIST *ReadUserPerPageList(LPCWSTR pszMachine, LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver,
                                 int nList);
/* TRUE when an entry puts its page on tab paper and has a tab text. */
BOOL HasTabTextEntry(const PERPAGELIST *pList);
/* The journaling test of DEVINFO: the owner's per-page list in use has an
 * entry with tab paper and a tab text. */
BOOL OwnerPerPageListHasTabText(const XLPDEV *pdev);

/* Selectors of GetPrinterField. */
#define PRNFIELD_DRIVER 0
#define PRNFIELD_PRINTPROCESSOR 4
#define PRNFIELD_DEVMODE 10
#define PRNFIELD_DRIVER2 11
#define PRNFIELD_PORT 12
#define PRNFIELD_ATTRIBUTES 13
#define PRNFIELD_NAME 14
/* One field of PRINTER_INFO_2 into a zero-filled buffer of cbOut bytes:
 * texts cut to cbOut / 2 characters, the DEVMODE to dmSize + dmDriverExtra
 * and the buffer, the attributes as 32 bits (cbOut at least 4).  FALSE for
 * another selector, a missing field or a failed query. */
BOOL GetPrinterField(HANDLE hPrinter, LPVOID pOut, DWORD cbOut, int nSelector);

/* Text conversions into zero-filled buffers with a terminator forced into
 * the last unit; the result's length as WideCharToMultiByte and
 * MultiByteToWideChar give it.  nCodePage -1: the ANSI code page. */
int ConvWideToMultiByte(LPCWSTR pszText, int cchText, LPSTR pszOut, int cbOut, int nCodePage);
int ConvMultiByteToWide(LPCSTR pszText, int cbText, LPWSTR pszOut, int cbOut);
