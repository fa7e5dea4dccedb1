// How a combo box and its list ("ComboLBox") talk.  The list keeps the
// items and answers the LB_* messages; the combo box creates it with
// LBS_COMBOBOX and its own handle as the creation parameter, and hears of
// the mouse through these messages.
#pragma once
#include "ctl.h"

namespace pdctl {

// From the list to its combo box: the mouse released on an item (wParam
// its index).
const UINT kListChosen = WM_USER + 0x3E0;
// From the list to its combo box: a press outside the open list.
const UINT kListCancel = WM_USER + 0x3E1;
// From the combo box to its list: highlight an item without notifying
// (wParam the index, -1 for none) and bring it into view.
const UINT kListHilite = WM_USER + 0x3E2;
// From the combo box to its list: track the mouse (wParam 1) or stop.
const UINT kListTrack = WM_USER + 0x3E3;

// From a combo box's edit child to the combo box: the edit lost the focus
// to wParam's window.
const UINT kEditLostFocus = WM_USER + 0x3E4;

// Whether a window is a combo box (its edit child hands it some keys).
bool IsCombo(HWND h);

// The rows that fit the list's height.
int ListRows(HWND list);

// The tab stops a LBS_USETABSTOPS list draws its rows with, in pixels from
// the text's left edge (a single stop repeats); at most max, the number
// written, 0 for a list without tab stops.
int ListTabStops(HWND list, int *stops, int max);

} // namespace pdctl
