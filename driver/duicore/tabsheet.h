/* Tab sheets of a job: the per-page list that the job's settings name
 * (read from the printing user's key and handed to the renderer), the page
 * ranges of its entries, the geometry of the tabs of the list's tab paper
 * and the tab texts printed with GDI around each page, or captured by the
 * renderer as a tab stream that it puts out on inserted tab sheets. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "devmode/perpage.h"

/* The tab strip of the tab paper, in 0.1 mm: its width (Ws), the length of
 * one tab (T), the space above the first tab (A) and the gap between tabs
 * (G). */
typedef struct _TABGEOMETRY {
    LONG nStripWidth;
    LONG nTabLength;
    LONG nSpaceAbove;
    LONG nGap;
} TABGEOMETRY;

/* FALSE for tab paper without tabs or without room for them (nothing is
 * printed on it). */
BOOL ComputeTabGeometry(const TABPAPER *pPaper, TABGEOMETRY *pOut);
/* Cells of one sheet for the job's N-up setting. */
int CellsPerSheet(const OEMDEV *pOem);
/* The point (0.1 mm) at which the text of the tab at position nPos starts. */
POINT GetTabAnchor(const TABPAPER *pPaper, LONG nStripWidth, LONG nTabLength, LONG nPos, BOOL bPortrait,
                   BOOL bNot270, BOOL bOrient1);
/* The offset of the tab at position nPos along the strip (0.1 mm). */
POINT GetTabOffset(const TABPAPER *pPaper, const TABGEOMETRY *pGeom, LONG nPos, BOOL bPortrait, BOOL bLandscape270);
/* The position of a tab: nTabPos, or the next after the last one used
 * (cycling through the tab paper's tabs) when it is 0. */
LONG NextTabPosition(LONG nTabPos, LONG nLastTab, LONG nNumberOfTab);

/* Whether a page-number text ("1-3,5") covers page p: 1 yes, 0 no, -1 when
 * the text has a part of three numbers (every lookup in its list fails). */
int PageTextCovers(const WCHAR *pszPageNumber, LONG nPage);
/* The first entry from nStart whose ranges cover the page; its index in
 * *pnIndex.  Null when none does. */
const PERPAGEENTRY *FindPageEntry(const PERPAGELIST *pList, DWORD nStart, LONG nPage, DWORD *pnIndex);
/* The first entry from nStart that covers the page, uses tab paper and has
 * a tab text. */
const PERPAGEENTRY *FindTabEntry(const PERPAGELIST *pList, DWORD nStart, LONG nPage, DWORD *pnIndex);

/* The list numbered nList of the user printing job nJobId (the header and
 * its entries in one allocation, freed with FreeJobInterSheetList), empty
 * when nothing is stored; null when memory runs out. */
PERPAGELIST *ReadJobInterSheetList(HANDLE hPrinter, DWORD nJobId, LPCWSTR pszMaker, LPCWSTR pszPrinter,
                                   LPCWSTR pszDriver, int nList);
void FreeJobInterSheetList(PERPAGELIST *pList);

/* The per-page list the job's settings name, read from the printing
 * user's key and held to PDUIPROC's one check of a per-page list (the
 * check a settings file's list passes, SPRINST_CheckPerPageList): 1 with
 * the list in *ppList, its page texts in the form the Per Page Setting
 * dialog writes ("5-3" as "3-5"; FreeJobInterSheetList); 0 when the job
 * prints none (*ppList null); -1 when the check refuses it (*ppList null,
 * "per-page list N ("name"): KEY: ..." in pszWhy).  Every step of a job
 * that reads the list takes it so. */
INT TakeJobPerPageList(HANDLE hPrinter, HDC hdc, PERPAGELIST **ppList, LPSTR pszWhy, DWORD cbWhy);
/* The list to the renderer (header and entries in one block). */
BOOL SendPerPageList(HDC hdc, const PERPAGELIST *pList);
/* STARTPAGE: the job's list taken and sent to a renderer that has none: 1
 * sent, 0 none to send, -1 refused (nothing sent, the reason in pszWhy). */
INT SendJobPerPageList(HANDLE hPrinter, HDC hdc, LPSTR pszWhy, DWORD cbWhy);
/* The tab-sheet step of STARTPAGE (6), ENDPAGE (7) and ENDDOC (8). */
BOOL TabSheetStep(HANDLE hPrinter, HDC hdc, INT iEvent);

/* The paper row of the job's output paper (its paper when the output paper
 * is 356 or 357): width, length and margins in 0.1 mm; FALSE without one. */
BOOL GetPaperSizeInfo(const OEMDEV *pOem, LONG *pnWidth, LONG *pnLength, RECT *prcMargin);
/* Draws one tab text with logical (0, 0) at its anchor, in 0.1 mm units. */
BOOL DrawTabText(HDC hdc, const TABPAPER *pPaper, const TABGEOMETRY *pGeom, const TABTEXT *pText, BOOL bPortrait,
                 BOOL bLandscape270);
