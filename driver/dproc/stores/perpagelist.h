/* The per-page lists of the user interface: the defaults of a list that
 * was just read, and the numbering of the tab positions that the Per Page
 * Setting dialog's list view, preview and caption cells share.  The
 * records themselves are devmode/perpage.h (one record for the interface,
 * the settings files and the renderer). */
#pragma once
#include "pdbase.h"
#include "devmode/perpage.h"
#include "feature/featureset.h"

#define PERPAGE_LISTS 10
#define PERPAGE_TAB_TABLE 258 /* the real-position and start-page tables of one list */

/* A list without a name gets the display name of its row "PerPageList<n>"
 * (at most 16 characters) and the default tab paper; answers 1 then, 0 for a
 * named list (left as it is).  nCount and the entries are not touched. */
int SetPerPageListDefaults(PERPAGELIST *pList, int nList);

/* The entry at an index of a list's entry block (no check). */
static inline PERPAGEENTRY *PerPageEntryAt(const PERPAGELIST *pList, DWORD i)
{
    return (PERPAGEENTRY *)(pList->pEntries + (size_t)i * PERPAGE_ENTRY_SIZE);
}

/* The real tab position of every entry of a list (0: none) and its start
 * page (-1 for an entry without tab paper), by array index, into two
 * tables of PERPAGE_TAB_TABLE values.  Entries are taken by start page;
 * a "continue" entry (nTabPos 0) takes the position after the previous
 * one, round the list's number of tabs; at most two entries of one start
 * page are numbered.  Nothing is done without entries or tables. */
void ComputeRealTabPositions(const PERPAGELIST *pList, LONG *pnRealPos, LONG *pnStartPage);

/* The caption-position cell of an entry: "%d/%d" for a fixed position,
 * "*%d/%d" for a continued one, empty without tab paper or position. */
void FormatTabPositionCell(const PERPAGEENTRY *pEntry, LONG nRealPos, LONG nNumberOfTab, LPWSTR pszOut, DWORD cch);

/* The values the Index Paper Setting dialog lets one give a list's tab
 * paper: the spaces above and below the tabs and the gap between them (mm),
 * the shift of the caption text (mm); a maximum of -1 is the largest gap
 * (TabPaperMaxGap).  The dialog's fields and the settings check both read
 * this table. */
typedef struct tagTABPAPERLIMIT {
    size_t nOffset; /* the field of TABPAPER */
    LONG nMin, nMax;
    const char *pszKey; /* its settings key after "TabPaper." */
} TABPAPERLIMIT;
extern const TABPAPERLIMIT g_TabPaperLimits[4];
/* The largest gap between two tabs (mm) for a tab paper's paper and
 * number of tabs. */
LONG TabPaperMaxGap(const TABPAPER *pTab);
/* The "TabPaperPaperSize" row of an option id, or null. */
const TABPAPERITEM *FindTabPaperSize(LONG nPaperSize);

/* The caption sizes (points) the Caption Detail dialog takes. */
#define TABTEXT_SIZE_MIN 8
#define TABTEXT_SIZE_MAX 32
