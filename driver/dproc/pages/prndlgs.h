// Dialogs of the printer pages that another page opens.
#pragma once
#include "pdbase.h"
#include "sheet/pagectx.h"

/* Consumables (template 152), from the Configure page's command 1101; 1
 * when it was shown and closed, -1 when it cannot be shown. */
INT_PTR OpenConsumablesDlg(HWND hPage, PAGECTX *pCtx);
