/* The Date / Time / Page Edit dialog (template 2055 for the full layout,
 * 191 for the short one): the date stamp and the page-number stamp. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* The template of a dialog type of the feature set: 2055 for type 1, 191
 * for any other. */
int DateTimePageTemplate(LONG nDlgType);

/* What the Overlay tab's "Date/Time Setting" button calls: IDOK or
 * IDCANCEL, -1 when the dialog cannot be shown. */
INT_PTR OpenDateTimePageDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK DateTimePageEditDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
