/* The stored watermark lists of a printer as the sheet writes them: the
 * public list in the printer's data, the private list of the current user
 * under "Software\<maker>\<driver>\<printer>" and the user's display order
 * in its subkey "WMOrder".  The layouts, the readers the job shares and the
 * record's resolution against the lists are sheet/wmlists.h. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "model/helpers.h"
#include "sheet/wmlists.h"
#include "iface/pduiproc_iface.h"

/* What the watermark dialog takes for a watermark: its size in points, its
 * angle in degrees and its position (each axis, a share of the page from
 * its centre).  The settings check holds a file's watermarks to the same. */
#define WMARK_SIZE_MIN 7
#define WMARK_SIZE_MAX 600
#define WMARK_ANGLE_MIN (-180)
#define WMARK_ANGLE_MAX 180
#define WMARK_POS_MIN (-100)
#define WMARK_POS_MAX 100

/* Exports: write the default watermark table into the printer's data when
 * the printer has no stored list yet ("WMInfoCnt" missing).  A printer
 * that has a list keeps it whole.  FALSE when the printer cannot be opened
 * or a write failed. */
/* Prc_RegDefWMarkW, Prc_RegDefWMarkA: declared by PDUIPROC_WMARK_EXPORTS. */

/* Writes the records first, then the count, then empties the values above
 * the new count, so a failed save leaves the old list loadable.  TRUE when
 * everything was written. */
BOOL SavePublicWMarkList(LPCWSTR pszPrinter, const WMARKINFO *pList, int nCount);

/* The private list of the current user (ReadPrivateWMarkList under its
 * key); pszVendor is not used (the module's maker name is). */
int LoadPrivateWMarkList(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, WMARKINFO **ppList);
BOOL SavePrivateWMarkList(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, const WMARKINFO *pList,
                          int nCount);

/* The display order of the current user (ReadWMarkOrder under its key). */
int LoadWMarkOrder(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, int nPublic, const WMARKINFO *pPublic,
                   int nPrivate, const WMARKINFO *pPrivate, WMORDER **ppOrder);
BOOL SaveWMarkOrder(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, const WMORDER *pOrder, int nCount);
