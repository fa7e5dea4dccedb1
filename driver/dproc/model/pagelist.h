/* Page-list texts ("2,4,6-10"): the check of such a text, the reason it is
 * refused, and its canonical form (ranges ascending, adjoining ranges
 * joined, "%d" or "%d-%d" pieces joined by ',').  One text on its own
 * (NormalizePageListText, the Layout page's chapter pages) or all entries
 * of a per-page list at once (NormalizePerPageListPages). */
#pragma once
#include "pdbase.h"
#include "devmode/perpage.h"

/* Results of every step and of both entry points. */
enum {
    PAGELIST_OK = 0,
    PAGELIST_NONE = 2,        /* null argument, zero count or no range at all */
    PAGELIST_FORMAT = 3,      /* a range formatted to nothing */
    PAGELIST_NOMEMORY = 4,
    PAGELIST_OVERLAP = 5,     /* pages named twice within one class; the overlap text is handed out */
    PAGELIST_TOOLARGE = 6,    /* a page above PageListMaxPage */
    PAGELIST_ZERO = 7,        /* a number beginning with '0' or of value 0 */
    PAGELIST_MISSING = 8,     /* no number before or after a '-' */
    PAGELIST_BADCHAR = 9,     /* a character other than digits, '-' and ',' */
    PAGELIST_COMMA = 10,      /* a comma at the start or two in a row */
    PAGELIST_HYPHEN = 11,     /* a second '-' in one piece */
    PAGELIST_TOTAL = 12       /* more pages in all than PageListMaxTotal */
};

/* One range: 16 bytes. */
typedef struct tagPAGERANGE {
    DWORD nFirst;
    DWORD nLast;
    LONG nPrintType;
    LONG nPaperSource;
} PAGERANGE;
static_assert(sizeof(PAGERANGE) == 16, "PAGERANGE");

#define PAGELIST_TEXT_CCH 160 /* the canonical text written back by NormalizePageListText */

/* The highest page and the most pages in all; every caller sets both
 * right before its call (9999 and 9999 at start).  Each thread has its
 * own pair: a print job checks its per-page list while a sheet of the same
 * process checks its chapter pages. */
extern thread_local DWORD PageListMaxPage;
extern thread_local DWORD PageListMaxTotal;

/* pszText holds at least 161 characters; on 0 it holds the canonical text.
 * *ppszOverlap is null, or on 5 a GlobalAlloc text of the pages named more
 * than once (the caller frees it). */
LONG NormalizePageListText(LPWSTR pszText, LPWSTR *ppszOverlap);
/* Every entry's szPageNumber, parsed with its print type and paper
 * source; on 0 each is rewritten in its own canonical form. */
LONG NormalizePerPageListPages(PERPAGEENTRY *pEntries, DWORD nCount, LPWSTR *ppszOverlap);

/* ---- the steps ------------------------------------------------------------ */
LONG CheckPageListChars(LPCWSTR pszText, LPCWSTR pszAllowed);
LONG CheckPageNumber(LPCWSTR pszNumber);
/* *ppRanges (GlobalAlloc) and *pnCount are set only on 0 with ranges. */
LONG ParsePageList(LPCWSTR pszText, LONG nPrintType, LONG nPaperSource, PAGERANGE **ppRanges, DWORD *pnCount);
int ComparePageRange(const void *a, const void *b);
void MergePageRanges(PAGERANGE *pRanges, DWORD *pnCount);
LONG FindPageRangeOverlaps(const PAGERANGE *pRanges, DWORD nCount, PAGERANGE **ppOverlaps, DWORD *pnOverlaps);
LONG CheckPageRangeLists(PAGERANGE *const *ppLists, const DWORD *pnCounts, DWORD nLists, PAGERANGE **ppOverlaps,
                         DWORD *pnOverlaps);
/* The ranges as they stand, as a GlobalAlloc text owned by the caller. */
LONG FormatPageRanges(const PAGERANGE *pRanges, DWORD nCount, LPWSTR *ppszText);
