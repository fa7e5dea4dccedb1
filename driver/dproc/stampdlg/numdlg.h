/* The Numbering dialog (template 193): type, pages, density and start
 * number of the numbering stamp in the live private record. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* What the Overlay tab's numbering button calls: 1 (OK) or 2 (Cancel), -1
 * when the dialog cannot be shown. */
INT_PTR OpenNumberingDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK NumberingEditDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* The stored density of a row keyword: "NME_Density_Light" 1,
 * "NME_Density_Dark" 3, any other 2. */
LONG NumberingDensityValue(LPCSTR pszKeyword);
