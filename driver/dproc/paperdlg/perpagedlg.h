/* The Per Page Setting dialog (template 137): the ten per-page lists of
 * the user, the entries of the chosen list in a list view between the two
 * document rows, and the current entry's page text, settings, tab position
 * and caption.  The dialog edits copies; OK puts them into the sheet's
 * work area, Cancel puts back the lists and the private record as they
 * were at open.  One dialog at a time. */
#pragma once
#include "pdbase.h"
#include "sheet/pagectx.h"

/* The dialog procedure; its initialisation parameter is the page context. */
INT_PTR CALLBACK PerPageSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* The List Name Edit dialog (template 138): renames the list that the
 * Per Page Setting dialog published in the sheet's work area (the ten
 * working lists and the index of the one being edited).  Cancel puts the
 * header back as it was. */
INT_PTR CALLBACK PerPageListNameDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* Opens the dialog from a page (the Cover Page's button): the lists of the
 * sheet that are not loaded yet are loaded first, the current row is 0.
 * Answers 1 for OK, 2 for Cancel, -1 when it cannot be opened; on OK the
 * sheet is told of the change. */
INT_PTR OpenPerPageSettingDlg(HWND hPage, PAGECTX *pCtx);

/* The sheet's per-page lists of every number that has none yet: read from
 * the user's settings for the sheet's printer and given their defaults. */
void LoadSheetPerPageLists(PAGECTX *pCtx);
