/* The media-type setting dialogs, opened by button IDC_MEDIA_TYPE_SETTING of the printer's
 * Configure page: templates 155 (dialog type 1), 165 (type 2) and 166
 * (type 3) of PDDLGRES, chosen by the description's "Dlg_MediaType".  The
 * dialog edits the tray rows of the sheet's device options in place; OK
 * keeps the edits and marks the page changed, Cancel puts back the tray
 * values it saved at opening. */
#pragma once
#include "pdbase.h"

/* Opens the dialog of the model's type over the Configure page hPage with
 * the page context; always 0.  Nothing opens when PDUIPROC or its
 * MyDialogBox is missing or the type is not 1 - 3.  After OK the page's
 * sheet gets PSM_CHANGED. */
INT WINAPI OpenMediaTypeDialog(HWND hPage, LPVOID pPageContext);
/* The same as the device hook calls it; the message stays unhandled. */
INT WINAPI OpenMediaTypeDialogHook(HWND hPage, LPVOID pPageContext, BOOL *pbHandled);

/* The dialog procedures of templates 155, 165 and 166. */
INT_PTR CALLBACK MediaTypeSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK MediaTypeSettingDlgProc_T2(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK MediaTypeSettingDlgProc_T3(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
