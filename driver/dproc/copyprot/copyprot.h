/* The copy-protect dialogs and the Share Number dialog.  The Overlay tab
 * opens the copy-protect dialog with OpenCopyProtectDlg; the copy-protect
 * text page opens the Share Number dialog with OpenShareNumberDlg.  Each
 * answers the dialog's result: 1 OK, 2 Cancel, -1 when it cannot open. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* The single-page copy-protect dialog (template 198), for models whose
 * copy-protect dialog type is 3. */
INT_PTR CALLBACK CopyProtectEditDlgProc_T3(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* Opens the copy-protect dialog the model chooses: the single-page dialog
 * for type 3, the tabbed dialog (template 2124) for every other type. */
INT_PTR OpenCopyProtectDlg(HWND hPage, PAGECTX *pCtx);

/* The Share Number dialog (template 183): the first share number and its
 * digits.  Its Cancel puts back the record it opened with, kept on its own
 * window, so the dialog underneath keeps its own. */
INT_PTR CALLBACK ShareNumberDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR OpenShareNumberDlg(HWND hOwner, PAGECTX *pCtx);

/* ---- the tabbed copy-protect dialog (template 2124) ------------------------- */
/* The page messages: leave (the page stores its controls; its answer in
 * DWLP_MSGRESULT, non-zero keeping it on top) and enter (the page shows
 * the record again). */
#define CPM_LEAVEPAGE (WM_APP + 1000)
#define CPM_ENTERPAGE (WM_APP + 1001)

INT_PTR CALLBACK CopyProtectEditDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CopyProtectTextPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CopyProtectPatternPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* The question to the device for the stamps registered on it, made each
 * time the tabbed dialog opens: fills the 388-byte answer (left zeroed
 * when the device says nothing) and answers TRUE when a connection was
 * made.  The device-link part of the module sets it; null: no device is
 * asked and the string list keeps what it holds. */
typedef BOOL (*PFN_QUERYDEVSTAMPS)(HWND hOwner, PAGECTX *pCtx, BYTE *pAnswer);
extern PFN_QUERYDEVSTAMPS g_pfnQueryDevStamps;

/* The date and time stamp's format belongs to the date/time part of the
 * module: the sample text of the record's copy-protect format (FALSE when
 * no row carries its ids) and the format dialog for the copy-protect stamp.
 * That part sets them; null: the sample line keeps its text and the Edit
 * button does nothing. */
typedef BOOL (*PFN_CPDATETIMESAMPLE)(const PAGECTX *pCtx, WCHAR *pszOut, int cchOut);
typedef INT_PTR (*PFN_CPDATETIMEDLG)(HWND hOwner, PAGECTX *pCtx);
extern PFN_CPDATETIMESAMPLE g_pfnCopyProtectDateSample;
extern PFN_CPDATETIMEDLG g_pfnCopyProtectDateDlg;

/* The colour dialogs of the copy-protect pattern (template 2090: colour,
 * density and contrast) and of the stamp (template 2103: colour and
 * density).  Each puts back at Cancel the record it opened with, kept on
 * its own window, so the copy-protect dialog underneath keeps its own.  Opened with
 * the page context; 1 OK, 2 Cancel, -1 when it cannot open. */
INT_PTR CALLBACK CPColorAdjustDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SSColorAdjustDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR OpenCopyProtectColorDlg(HWND hOwner, PAGECTX *pCtx, BOOL bStamp);
