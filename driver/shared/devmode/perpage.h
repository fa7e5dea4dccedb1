/* The per-page records: a per-page list (82-byte header) owns its entries
 * (574 bytes each) and the tab-paper description of its tab sheets.  The
 * records travel byte for byte to printer data, to the settings files and
 * to the renderer's private escape. */
#pragma once
#include "pdbase.h"
#include "devmode/pdrecord.h"

#define PERPAGE_LIST_NAME_CCH 17
#define PERPAGE_NAME_CCH PERPAGE_LIST_NAME_CCH
#define PERPAGE_ENTRY_SIZE 574u
#define PERPAGE_TABPAPER_SIZE 36u
#define PERPAGELIST_SIZE 82u
/* The 32-bit tab paper flag of an entry (fgUseTabPaper): non-zero when the
 * page is on tab paper. */
#define PERPAGE_ENTRY_TABFLAG 82
#define PERPAGE_PAGENUMBER_CCH 33
#define PERPAGE_TABTEXT_CCH 193
#define PERPAGE_FONTNAME_CCH 32

/* The tab text of an entry that uses tab paper. */
#define PD_TABTEXT_FIELDS(F, R)                                   \
    F(R, WCHAR, szText, [PERPAGE_TABTEXT_CCH], 0, 386, 0)         \
    F(R, LONG, nTabPos, , 386, 4, 0)                              \
    F(R, LONG, nOrient, , 390, 4, 0)                              \
    F(R, LONG, nPositionV, , 394, 4, 0)                           \
    F(R, LONG, nPositionH, , 398, 4, 0)                           \
    F(R, WCHAR, szFontName, [PERPAGE_FONTNAME_CCH], 402, 64, 0)   \
    F(R, LONG, nStyle, , 466, 4, 0)                               \
    F(R, DWORD, dwSize, , 470, 4, 0)                              \
    F(R, LONG, nRealTabPos, , 474, 4, 0)

/* One per-page entry: the pages it covers (a page-list text) and the
 * settings of those pages.  nPrintType 1 one-sided, 2 two-sided, 3 as the
 * document, 0 blank sheet; nPaperSource a tray id (0x7FFF the document's
 * tray).  The entry is used at print time only while wSkip is 0. */
#define PD_PERPAGEENTRY_FIELDS(F, R)                                 \
    F(R, WCHAR, szPageNumber, [PERPAGE_PAGENUMBER_CCH], 0, 66, 0)    \
    F(R, LONG, nPrintType, , 66, 4, 0)                               \
    F(R, LONG, nPaperSource, , 70, 4, 0)                             \
    F(R, SHORT, nStaple, , 74, 2, 0)                                 \
    F(R, SHORT, nHolePunch, , 76, 2, 0)                              \
    F(R, LONG, fgStapleEnd, , 78, 4, 0)                              \
    F(R, LONG, fgUseTabPaper, , 82, 4, 0)                            \
    F(R, TABTEXT, TabText, , 86, 478, 0)                             \
    F(R, LONG, nIndex, , 564, 4, 0)                                  \
    F(R, WORD, wInsertPage, , 568, 2, 0)                             \
    F(R, WORD, wSkip, , 570, 2, 0)                                   \
    F(R, BYTE, byReserved, [2], 572, 2, 0)

/* The tab paper of a list: paper id and size (0.1 mm), the spacings and the text
 * position in mm; nPaperSize 9 is A4 tab paper. */
#define PD_TABPAPER_FIELDS(F, R)               \
    F(R, LONG, nPaperSize, , 0, 4, 0)          \
    F(R, SIZEL, sizPaper, , 4, 8, 0)           \
    F(R, LONG, ofsHorzTab, , 12, 4, 0)         \
    F(R, LONG, nNumberOfTab, , 16, 4, 0)       \
    F(R, LONG, nSpaceAbove, , 20, 4, 0)        \
    F(R, LONG, nSpaceBelow, , 24, 4, 0)        \
    F(R, LONG, nGap, , 28, 4, 0)               \
    F(R, LONG, nTextPosition, , 32, 4, 0)

#pragma pack(push, 1)
PD_DECLARE_RECORD(TABTEXT, PD_TABTEXT_FIELDS)
PD_DECLARE_RECORD(PERPAGEENTRY, PD_PERPAGEENTRY_FIELDS)
PD_DECLARE_RECORD(TABPAPER, PD_TABPAPER_FIELDS)
/* The list header: its name, its entries (a block the list owns, nCount
 * PERPAGEENTRY images of 574 bytes) and its tab paper (a TABPAPER image).
 * The list travels as byte images, so entries and tab paper are bytes. */
typedef struct _PERPAGELIST {
    WCHAR szName[PERPAGE_LIST_NAME_CCH];
    DWORD nCount;
    BYTE *pEntries;
    BYTE TabPaper[PERPAGE_TABPAPER_SIZE];
} PERPAGELIST, *PPERPAGELIST;
#pragma pack(pop)

PD_CHECK_RECORD(TABTEXT, PD_TABTEXT_FIELDS, 478)
PD_CHECK_RECORD(PERPAGEENTRY, PD_PERPAGEENTRY_FIELDS, 574)
PD_CHECK_RECORD(TABPAPER, PD_TABPAPER_FIELDS, 36)
static_assert(offsetof(PERPAGELIST, nCount) == 34 && offsetof(PERPAGELIST, TabPaper) == 46 &&
                  (sizeof(void *) != 8 || (offsetof(PERPAGELIST, pEntries) == 38 && sizeof(PERPAGELIST) == PERPAGELIST_SIZE)),
              "PERPAGELIST");
static_assert(sizeof(PERPAGEENTRY) == PERPAGE_ENTRY_SIZE && sizeof(TABPAPER) == PERPAGE_TABPAPER_SIZE &&
                  offsetof(PERPAGEENTRY, fgUseTabPaper) == PERPAGE_ENTRY_TABFLAG,
              "per-page records");

/* Frees a list's entries and the list (null: nothing); both are global
 * memory. */
void FreePerPageList(PERPAGELIST *pList);
