/* The Initialize page (template 161) with its dialogs: Attestation Setting
 * (158), Department Setting (160) and Email Setting (159).  The page's
 * procedure is an export the printer-interface module binds by name. */
#pragma once
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/pageskel.h"

/* The dialogs, opened from the page with its context; 1 after OK, 2 after
 * Cancel (the sheet is told of a change after OK). */
INT_PTR OpenAttestationSettingDlg(HWND hPage, const PAGEDEF *pPage, PAGECTX *pCtx);
INT_PTR OpenAccountTrackSettingDlg(HWND hPage, const PAGEDEF *pPage, PAGECTX *pCtx);
INT_PTR OpenEmailAddressSettingDlg(HWND hPage, const PAGEDEF *pPage, PAGECTX *pCtx);
INT_PTR CALLBACK AttestationSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AccountTrackSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EmailAddressSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* The access number rule and the e-mail address rule are in authrules.h. */
