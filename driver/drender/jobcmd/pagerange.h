/* Page lists of the per-page settings ("1,3-5"): their ranges, and the
 * renumbering of page numbers behind tab sheets that the device inserts.
 *
 * An entry whose print type is 0 (blank sheet) and that uses tab paper with
 * a tab text stands for a tab sheet inserted at its first page: every later
 * page number moves up by one.  The renumbered texts of the entries and of
 * the chapter pages are what the job header sends. */
#pragma once
#include "pdbase.h"

/* What the range work reads of one per-page entry. */
typedef struct _PAGELISTENTRY {
    WCHAR szPageNumber[33];           /* the page list text, not necessarily terminated */
    LONG nPrintType;                  /* 0 blank sheet, 1 one-sided, 2 two-sided, 3 as the document */
    LONG bTabSheet;                   /* uses tab paper and has a tab text */
} PAGELISTENTRY;

/* One range of an entry's page list, 36 bytes. */
typedef struct _PAGERANGE {
    LONG nPrintType;
    LONG nEffectivePrintType;         /* 1 for a range behind an inserted tab sheet */
    LONG bTabSheet;
    LONG nEntry;                      /* entry index */
    LONG nOrdinal;                    /* range ordinal within the entry */
    LONG nFirst, nLast;
    LONG nNewFirst, nNewLast;         /* renumbered */
} PAGERANGE;
static_assert(sizeof(PAGERANGE) == 36, "PAGERANGE is 36 bytes");

/* A page text slot of the job header: 20 characters and the terminator. */
#define PAGETEXT_SLOT 21

/* The ranges of one entry's text, split at commas ("a" or "a-b"; empty
 * items skipped; numbers read as leading digits, 0 when none, held at the
 * 32-bit maximum).  A new array (free()) or null when there is none or no
 * memory; *pnCount its length. */
PAGERANGE *ParsePageRanges(const PAGELISTENTRY *pEntry, LONG nIndex, LONG *pnCount);
/* The ranges of all entries in entry order, or null. */
PAGERANGE *CollectPageRanges(const PAGELISTENTRY *pEntries, LONG nCount, LONG *pnCount);

/* Sorts n elements of cb bytes in place (not stable). */
typedef int (*PFN_ELEMCOMPARE)(const void *a, const void *b);
void QuickSortElements(void *pv, size_t n, size_t cb, PFN_ELEMCOMPARE pfnCompare);
void SwapElements(void *a, void *b, size_t cb);
/* Order by last page, then first page, as unsigned numbers: -1, 0 or 1.
 * CompareRangeRecords compares two PAGERANGE pointers, CompareSpans two
 * PAGESPANs. */
typedef struct _PAGESPAN {
    LONG nFirst, nLast;
} PAGESPAN;
int CompareRangeRecords(const void *a, const void *b);
int CompareSpans(const void *a, const void *b);

/* Renumbers ranges (pointers sorted by CompareRangeRecords) in place. */
void ShiftRangesForTabSheets(PAGERANGE **ppRanges, LONG nCount);

/* The renumbered page text (slots of PAGETEXT_SLOT bytes) and print type of
 * every entry.  A text keeps only the ranges that fit whole into its slot.
 * Without ranges the outputs stay as they are. */
void RenumberPageListTexts(const PAGELISTENTRY *pEntries, LONG nCount, CHAR (*pTexts)[PAGETEXT_SLOT],
                           LONG *pnPrintTypes);
/* One page list of single pages in ascending order ("2,6"), renumbered
 * behind the entries' tab sheets when pEntries is given: the characters
 * written (without the terminator).  Pages are written while they fit
 * cbOut with the terminator; the list is walked, never expanded into a
 * table, so any range ("1-2000000000") costs only what is written. */
DWORD RenumberPageListText(const PAGELISTENTRY *pEntries, LONG nCount, LPCSTR pszList, CHAR *pOut, DWORD cbOut);
/* A page list text converted for a slot: ANSI, cut after the last whole
 * comma-separated item that fits PAGETEXT_SLOT. */
void PageTextToSlot(const WCHAR *psz, size_t cchMax, CHAR *pOut);
