/* The Date/Time format dialog (template 2083): the date format, whether the
 * time is printed and the time format of one date/time group of the live
 * private record, with a sample line.  A sub-dialog of sub-dialogs: like
 * every dialog, its Cancel gives back what it opened with through the
 * runner that opened it (pageframe/dlgopening.h). */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* The group edited: the copy-protect group CP_DateTime, or the date/page
 * stamp group DPE_DateTime. */
#define DTFORMAT_TARGET_COPYPROTECT 1
#define DTFORMAT_TARGET_DATEPAGE 2

/* What the Date / Time / Page Edit dialog (target 2) and the copy-protect
 * text page (target 1) call: answers IDOK after the group was stored,
 * IDCANCEL after the record was put back, -1 when it cannot be shown. */
INT_PTR OpenDateTimeFormatDlg(HWND hOwner, PAGECTX *pCtx, int nTarget);
INT_PTR CALLBACK DateTimeFormatDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* The sample line of two display texts: each loses its quote marks (a
 * quote character first and last); the time part follows the date after
 * one blank when bTime.  Null texts contribute nothing. */
void MakeDateTimeSample(LPCWSTR pszDate, LPCWSTR pszTime, BOOL bTime, WCHAR *pszOut, size_t cchOut);

/* The copy-protect text page's date steps (the module lends them to it at
 * start-up): the sample line of the live record's CP_DateTime group, FALSE
 * when no date row or no time row carries its stored ids; and the format
 * dialog opened on that group. */
BOOL CopyProtectDateSample(const PAGECTX *pCtx, WCHAR *pszOut, int cchOut);
INT_PTR OpenCopyProtectDateDlg(HWND hOwner, PAGECTX *pCtx);
