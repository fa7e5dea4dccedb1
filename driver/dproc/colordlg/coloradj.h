/* The Color Adjustment dialog of monochrome models (template 197): print
 * density, brightness and contrast, the groups shown by the model's
 * colour-adjust type.  The Quality page opens it with OpenColorAdjustDlg,
 * which answers 1 (OK), 2 (Cancel) or -1 when it cannot open; on 1 the page
 * tells the sheet of the change. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

INT_PTR CALLBACK ColorAdjustDlgProc_T1(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR OpenColorAdjustDlg(HWND hPage, PAGECTX *pCtx);
