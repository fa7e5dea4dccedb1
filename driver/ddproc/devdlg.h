/* Helpers shared by PDDEVDEP's own dialogs (colour setting and media-type
 * setting): the permission of the page's sheet, read-only disabling, the
 * full-width repaint of a list view, the display name of a colour profile
 * and help (their owner-drawn items use the shared drawitem.h). */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "devmode/oemdev.h"

/* Whether the user may change settings in a dialog of this module: the
 * sheet's permission flag in the core's layout; in the plug-in layout FALSE
 * only when the document sheet's host flags carry DM_NOPERMISSION; TRUE
 * without context. */
BOOL IsDevDlgEditable(const PAGECTX *pCtx);

/* Disables every control of a read-only list, ended by the first id that
 * is not positive; missing controls are skipped. */
void DisableReadOnlyDlgItems(HWND hDlg, const int *pIds);

/* A list view's subclass procedure that widens every repaint to whole rows.
 * The previous window procedure is kept in a window property of the list. */
LRESULT CALLBACK FullWidthRepaintProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* Subclasses the list with FullWidthRepaintProc; answers the previous
 * procedure (null when the list is missing). */
WNDPROC SubclassFullWidthRepaint(HWND hList);

/* The text of a profile entry: "%s (%s) %s" with download name, profile
 * name and storage location, or "%s %s" when the profile name is empty.
 * The location is the display name of the "Prof_Location" row of
 * dwSrcType (empty when none).  Cut to cchOut - 1 characters. */
void FormatProfileDispName(const PROFINFO *pProf, LPWSTR pszOut, int cchOut);

/* Help beside this module (PDCOMMON.CHM from NT 6 on, HELP_CONTEXT only;
 * else PDCOMMON.HLP for every command). */
ULONG_PTR DevShowDrvHelp(HWND hWnd, UINT uCommand, ULONG_PTR dwData);
