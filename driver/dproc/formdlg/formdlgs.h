/* The overlay form dialogs the Overlay tab opens on the sheet's form list
 * (SHEETWORK's pFormList, its current form pSelForm):
 *
 * Overlay Information (template 119 for host form files, 195 for forms kept
 * in the device): the list of forms, the form the document is printed
 * with, on which pages and in front of or behind the page.  Import, Delete
 * and the management dialog change the stored list at once; OK keeps the
 * choice, Cancel puts the record back (the form choice follows the list
 * when the list changed).  1 when the page must refresh (OK, or Cancel
 * after the list changed), 2 otherwise, -1 when it cannot be shown.
 *
 * Overlay Form file Management (template 194 for a "TYPE2" manager, else
 * 127): the forms the device holds beside the driver's list of printer
 * forms; moving, removing, adding and editing entries.  The list views
 * hold copies; OK rebuilds the sheet's list from them (1), Cancel leaves it
 * (2).  The caller saves the list. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

INT_PTR OpenOverlayInfoDlg(HWND hOwner, PAGECTX *pCtx);
INT_PTR OpenManageOvlFormDlg(HWND hOwner, PAGECTX *pCtx);

INT_PTR CALLBACK OverlayInfoDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ManageOvlFormDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* The text of a form in the lists: host files "file.zfo (form)" or the
 * file name alone; printer forms "FILE (form) location" or "FILE location".
 * bSoft says which kind pEntry is. */
void FormEntryText(const void *pEntry, BOOL bSoft, WCHAR *pszOut, size_t cchOut);
/* A list box of the sheet's forms in their order, each row's item data its
 * entry: every host form file (bSoft), else the registered printer forms. */
void FillFormListBox(HWND hList, PAGECTX *pCtx, BOOL bSoft);
/* The form name of a form-file header: its ANSI name, else its UTF-16 one. */
void FormHeaderName(const BYTE *pHeader, WCHAR szOut[65]);
/* The display name of the "OvlForm_Location" option with that id; empty
 * when none has it. */
void OvlLocationName(LONG nLocation, WCHAR szOut[49]);
