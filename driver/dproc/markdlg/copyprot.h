/* The copy-protect dialogs and the Share Number dialog.  The Overlay tab
 * opens the copy-protect dialog with OpenCopyProtectDlg; the copy-protect
 * text page opens the Share Number dialog with OpenShareNumberDlg.  Each
 * answers the dialog's result: 1 OK, 2 Cancel, -1 when it cannot open. */
#pragma once
#include "pdbase.h"
#include "sheet/pagectx.h"

/* The single-page copy-protect dialog (template 198), for models whose
 * copy-protect dialog type is 3. */
INT_PTR CALLBACK CopyProtectEditDlgProc_T3(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* Opens the copy-protect dialog the model chooses; -1 for a type whose
 * dialog this module does not have. */
INT_PTR OpenCopyProtectDlg(HWND hPage, PAGECTX *pCtx);

/* The Share Number dialog (template 183): the first share number and its
 * digits.  It keeps its own copy of the private record for Cancel, so the
 * dialog underneath keeps the sheet's saved copy. */
INT_PTR CALLBACK ShareNumberDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR OpenShareNumberDlg(HWND hOwner, PAGECTX *pCtx);
