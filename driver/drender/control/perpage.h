/* The job's per-page list prepared for the job header: one JOBPERPAGE per
 * entry with its page text and print type (renumbered behind tab sheets on
 * a model whose description inserts them), which the "PerPageSet" lines of
 * the "Embeded_1" and "Embeded_2" groups read.
 *
 * The list is the byte image the printer-interface core hands over: an
 * 82-byte header (entry count at 34, entry pointer at 38, tab paper at 46)
 * and 574-byte entries. */
#pragma once
#include "control/xlcontrol.h"
#include "pagerange.h"
#include "xlesc.h"

#define PERPAGELIST_HEADER 82
#define PERPAGELIST_COUNT 34
#define PERPAGELIST_ENTRIES 38
#define PERPAGELIST_TABPAPER 46
#define PERPAGELIST_NUMBEROFTAB (PERPAGELIST_TABPAPER + 16)   /* TABPAPER.nNumberOfTab */
#define PERPAGEENTRY_PAGENUMBER 0      /* WCHAR[33] */
#define PERPAGEENTRY_PRINTTYPE 66
#define PERPAGEENTRY_PAPERSOURCE 70
#define PERPAGEENTRY_STAPLE 74         /* 16-bit */
#define PERPAGEENTRY_HOLEPUNCH 76      /* 16-bit */
#define PERPAGEENTRY_STAPLEEND 78
#define PERPAGEENTRY_USETAB 82
#define PERPAGEENTRY_TABTEXT 86        /* WCHAR[193] */

/* What the range work reads of one entry's byte image. */
void ReadPageListEntry(const BYTE *pEntry, PAGELISTENTRY *pOut);

/* The entries of a list image prepared for the job header: a new array
 * (free()) of *pnCount entries, at most JOBCMD_PERPAGE_MAX, with the list's
 * tab count in *pnNumberOfTab; null without a list, entries or memory.
 * bTabPaper: the description's "PPS_TabPaper" capability (renumber).
 * ppEntries (may be null) receives the entries as written, a new array
 * (free()) of the same count, which the chapter pages are renumbered
 * against (JOBCMDCTX.pPageListEntries). */
JOBPERPAGE *PrepareJobPerPageList(const BYTE *pList, BOOL bTabPaper, LONG *pnCount, LONG *pnNumberOfTab,
                                  PAGELISTENTRY **ppEntries);

/* The same for the PDEV's list and settings: nothing unless the settings
 * use a per-page list and one is held. */
JOBPERPAGE *PreparePdevPerPageList(const XLPDEV *pdev, LONG *pnCount, LONG *pnNumberOfTab,
                                   PAGELISTENTRY **ppEntries);
