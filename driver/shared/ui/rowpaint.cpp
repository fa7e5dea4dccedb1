// Whole-row repaints of a list.
#include "pdbase.h"
#include "ui/rowpaint.h"

// Stretches the pending update rectangle to the full client width without erasing, so partly
// exposed rows repaint whole.
void WidenUpdateToRows(HWND hWnd)
{
    RECT upd, client;
    if (GetUpdateRect(hWnd, &upd, FALSE) && GetClientRect(hWnd, &client)) {
        upd.left = client.left;
        upd.right = client.right;
        InvalidateRect(hWnd, &upd, FALSE);
    }
}
