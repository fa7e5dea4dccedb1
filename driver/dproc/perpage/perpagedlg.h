/* The Per Page Setting dialog (template 137): the ten per-page lists of
 * the user, the entries of the chosen list in a list view between the two
 * document rows, and the current entry's page text, settings, tab position
 * and caption.  The dialog edits copies; OK puts them into the sheet's
 * work area.  One dialog at a time. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "devmode/perpage.h"
#include "feature/featureset.h"
#include "stores/perpagelist.h"
#include <commctrl.h>

/* The dialog procedure; its initialisation parameter is the page context. */
INT_PTR CALLBACK PerPageSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* The List Name Edit dialog (template 138): renames the list that the
 * Per Page Setting dialog published in the sheet's work area (the ten
 * working lists and the index of the one being edited). */
INT_PTR CALLBACK PerPageListNameDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* The Punch Setting (template 139) and Staple Setting (153) dialogs: the
 * document's punch or staple position in the live private record, from the
 * model's options. */
INT_PTR CALLBACK PerPagePunchDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PerPageStapleDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* The Index Paper Setting dialog (template 140): the tab paper of the list
 * that the Per Page Setting dialog published. */
INT_PTR CALLBACK TabPaperSettingsDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* The Caption Detail dialog (template 141): direction, placement, font,
 * style and size of the caption of the published current entry. */
INT_PTR CALLBACK TabTextDetailsDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* The procedure of a dialog that the Per Page Setting dialog opens: the
 * page framework's, with the per-page family's step of an up-down, and
 * Cancel running pfnCancel (null: nothing) to free what the dialog holds
 * before the framework's Cancel.  What the dialog edits (the published
 * lists, the record) is put back by the runner that opened it
 * (pageframe/dlgopening.h). */
INT_PTR RunPerPageSubDlg(const struct tagPAGEDEF *pDef, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam,
                         void (*pfnCancel)(HWND hDlg, PAGECTX *pCtx));

/* The list the Per Page Setting dialog published for its sub-dialogs
 * (null: none), and the entry of the published current row (the first
 * entry when no entry has that number; null without entries). */
PERPAGELIST *GetPublishedPerPageList(PAGECTX *pCtx);
PERPAGEENTRY *GetCurrentPerPageEntry(PAGECTX *pCtx);

/* The largest gap between two tabs (mm) for the published list's paper and
 * number of tabs (TabPaperMaxGap). */
LONG GetTabPaperMaxGap(PAGECTX *pCtx);
/* The up-down step of the tab-paper and caption dialogs: the buddy edit
 * gets position + delta within the up-down's range (its change handler
 * stores it); answers TRUE, so the up-down keeps its own position. */
BOOL HandleUpDownDeltaPos(HWND hDlg, PAGECTX *pCtx, const NMUPDOWN *pNm);
/* Set on the dialog by HandleUpDownDeltaPos, taken by an edit's change
 * handler: the edit's new text came from its up-down, whose position is
 * already right. */
BOOL TakePerPageSpinFlag(HWND hDlg);
/* The signed decimal number at the start of a text (0 without digits;
 * held within the LONG range). */
LONG PerPageTextValue(LPCWSTR pszText);
void ClearPerPageSpinFlag(HWND hDlg);
/* An up-down's position, set only when it differs (the up-down rewrites
 * its buddy edit, whose change handler sets the position again). */
void SetPerPageSpinPos(HWND hSpin, LONG nPos);

/* The texts of the tab-sheet picture of the Index Paper Setting dialog. */
typedef struct tagTABPAPERVIEW {
    WCHAR szTopSpace[32];
    WCHAR szBottomSpace[32];
    WCHAR szGap[32];
    WCHAR szTextPos[32];
    LONG nNumberOfTab;
    WCHAR szTabLabel[5][32];
} TABPAPERVIEW;
/* Draws the picture into a rectangle of a DC (through a memory bitmap);
 * without texts only the white area and the frame. */
void DrawTabPaperView(HDC hdc, const RECT *prc, const TABPAPERVIEW *pView);

/* The tab of a tab sheet with an entry's caption, in a rectangle: the
 * outline fitted to the rectangle's height from the paper length (0.1 mm)
 * and the list's spacings, the caption lines in the entry's font, direction
 * and placement.  Nothing is drawn when the length, the size or the tab
 * length is not positive. */
void DrawPerPageTab(HDC hdc, const RECT *prc, const TABTEXT *pText, const TABPAPER *pTab, LONG nPaperLength);
/* The rows of the tab-position list after its "continue" row: one row
 * "n/N" (id n) for each of the list's tabs, at most 15, then the end row. */
void BuildPerPageTabPositionRows(LONG nNumberOfTab);

/* Opens the dialog from a page (the Cover Page's button): the lists of the
 * sheet that are not loaded yet are loaded first, the current row is 0.
 * Answers 1 for OK, 2 for Cancel, -1 when it cannot be opened; on OK the
 * sheet is told of the change. */
INT_PTR OpenPerPageSettingDlg(HWND hPage, PAGECTX *pCtx);

/* The sheet's per-page lists of every number that has none yet: read from
 * the user's settings for the sheet's printer and taken as
 * LoadStoredPerPageLists takes them; a box owned by hOwner names the
 * stored lists the check refused, shown anew. */
void LoadSheetPerPageLists(PAGECTX *pCtx, HWND hOwner);
