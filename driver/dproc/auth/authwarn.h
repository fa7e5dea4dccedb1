/* The warning, once per property sheet, that the device asks for a user
 * and the document settings carry none.  It is the page flow's step
 * g_PageFlowSteps.pfnWarnUserAuthNotSet (pageframe/pageskel.h), run at
 * WM_INITDIALOG of the document pages. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

void WarnUserAuthNotSet(HWND hPage, WPARAM wParam, PAGECTX *pCtx);
