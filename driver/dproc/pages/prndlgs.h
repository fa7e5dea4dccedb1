// Dialogs of the printer pages.
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* Consumables (template 152), from the Configure page's command 1101: the
 * device's consumables as read over the network.  It changes no setting:
 * 2 once it was shown and closed, -1 when it cannot be shown. */
INT_PTR OpenConsumablesDlg(HWND hPage, PAGECTX *pCtx);

/* Custom Paper Setting (template 115), from the Setting page's button
 * IDC_CUSTOM_PAPER_SETTING, opened with the page's context.  OK stores the printer's custom
 * papers ("CustomPaperData") and makes them the printer's user forms;
 * Cancel leaves both as they were. */
INT_PTR CALLBACK CustomPaperDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
