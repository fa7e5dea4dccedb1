/* The driver's identity: the Version page (template 106) and the version
 * information dialog (template 186) that the Other page opens.  Both show
 * the printer's driver name, the driver version, the component versions
 * and three copyright lines under the maker's logo. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "model/uimodel.h"
#include "iface/pduiproc_iface.h"

/* The dialog procedure of template 186: Close and OK end it with 1,
 * Cancel with 2. */
INT_PTR CALLBACK VersionInfoDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* Opens the version information dialog over hOwner; the dialog's result
 * (1, 2, or -1 when it cannot be shown). */
INT_PTR OpenVersionInfoDlg(HWND hOwner, PAGECTX *pCtx);
