/* The Header / Footer Detail dialog (template 142): the numbering, date
 * and page-number stamps of the live private record. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* What the Overlay tab's header/footer button calls: 1 (OK) or 2 (Cancel),
 * -1 when the dialog cannot be shown. */
INT_PTR OpenHeaderFooterDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK HeaderFooterDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* A start field's text as a number from 1 to 9999 (an optional sign, then
 * digits only); FALSE for any other text. */
BOOL ReadStampNumber(LPCWSTR pszText, SHORT *pValue);
