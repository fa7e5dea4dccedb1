/* The stored watermark lists of a printer: the public list in the
 * printer's data ("WMInfoCnt", "WaterMark1".. as 449-byte records), the
 * private list of the current user under
 * "Software\<maker>\<driver>\<printer>" (same values) and the user's
 * display order in its subkey "WMOrder" ("WMOrder00".. as 100-byte
 * WMORDER entries, up to the first missing number).
 *
 * Every list a Load function returns is one zero-filled LocalAlloc block
 * of records back to back; the caller frees it with LocalFree.  Stored
 * values are outside input: a record is taken only at its exact size (a
 * private record may be shorter), each text of a record is terminated
 * inside its field, and a count never sizes a buffer beyond
 * WMSTORE_MAX_RECORDS. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "model/helpers.h"
#include "iface/pduiproc_iface.h"

#define WMARK_PUBLIC_MAX 30
#define WMARK_PRIVATE_MAX 20
#define WMARK_ORDER_MAX 50
/* The most records a stored list is read with; later ones are ignored. */
#define WMSTORE_MAX_RECORDS 256

/* Exports: write the default watermark table into the printer's data when
 * the printer has no stored list yet ("WMInfoCnt" missing).  A printer
 * that has a list keeps it whole.  FALSE when the printer cannot be opened
 * or a write failed. */
/* Prc_RegDefWMarkW, Prc_RegDefWMarkA: declared by PDUIPROC_WMARK_EXPORTS. */

/* The count of records with the block in *ppList (count + 1 records, the
 * last zero); 0 and *ppList unchanged on a missing count, short memory or
 * a record that cannot be read whole; a stored count of 0 answers 0 with a
 * block of one zero record. */
int LoadPublicWMarkList(HANDLE hPrinter, WMARKINFO **ppList);
/* Writes the records first, then the count, then empties the values above
 * the new count, so a failed save leaves the old list loadable.  TRUE when
 * everything was written. */
BOOL SavePublicWMarkList(LPCWSTR pszPrinter, const WMARKINFO *pList, int nCount);

/* The private list; pszVendor is not used (the module's maker name is). */
int LoadPrivateWMarkList(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, WMARKINFO **ppList);
BOOL SavePrivateWMarkList(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, const WMARKINFO *pList,
                          int nCount);

/* The display order of the given lists: the stored entries that still
 * name a record of their list, in their order, then every record no taken
 * entry names (public before private, in list order).  The count with the
 * block in *ppOrder; 0 (nothing returned) for no entries. */
int LoadWMarkOrder(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, int nPublic, const WMARKINFO *pPublic,
                   int nPrivate, const WMARKINFO *pPrivate, WMORDER **ppOrder);
BOOL SaveWMarkOrder(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, const WMORDER *pOrder, int nCount);

/* "Software\<maker>\<driver>\<printer>" with the printer name's leading
 * backslashes dropped (a connection gives server and printer levels);
 * FALSE when it does not fit. */
BOOL BuildWMarkUserKeyPath(LPCWSTR pszPrinter, LPCWSTR pszDriver, LPWSTR pszOut, DWORD cchOut);

/* Terminates the texts of a record read from outside inside their fields.
 * Records of a list lie 449 bytes apart, so a record may start at any
 * address: both helpers go through a copy of their own. */
void TerminateWMarkTexts(WMARKINFO *pWmk);
/* TRUE when the record has a name. */
BOOL HasWMarkTitle(const WMARKINFO *pWmk);
