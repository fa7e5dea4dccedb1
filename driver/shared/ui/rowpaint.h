/* Lists whose rows are always painted whole. */
#pragma once
#include "pdbase.h"

/* Called by a list's subclass procedure on WM_PAINT: widens the window's
 * pending update rectangle to the full client width. */
void WidenUpdateToRows(HWND hWnd);
