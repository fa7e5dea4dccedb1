// The test API's person-level verbs on the standard controls
// (pdplat/testapi_controls.h), built on the window manager's input verbs.
#include "listbox.h"

#include <pdplat/testapi_controls.h>
#include <pdplat/testapi_user.h>

namespace {

// Drives list boxes, combo boxes and check boxes the way a person would, by wheel turns and mouse
// clicks instead of selection messages. The picking and toggling verbs refuse a control that is
// not visible and enabled. Apart from the wheel, messages serve to read state: counts, rectangles,
// the final selection. A combo pick opens the list if needed and then shares the scroll and click
// path of a list pick.
bool Usable(HWND h)
{
    return h && IsWindow(h) && IsWindowVisible(h) && IsWindowEnabled(h);
}

// Turns the mouse wheel over a list until item i is in view.
void WheelTo(HWND list, int i)
{
    // The bound ends the loop even if the list keeps moving its top index without reaching the
    // item.
    for (int guard = 0; guard < 10000; guard++) {
        int top = (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0);
        int rows = pdctl::ListRows(list);
        // With top 4 and 5 rows, items 4 to 8 count as in view.
        if (i >= top && i < top + rows)
            return;
        RECT r = {};
        GetClientRect(list, &r);
        POINT centre = {r.right / 2, r.bottom / 2};
        ClientToScreen(list, &centre);
        SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, i < top ? 120 : (WORD)-120), MAKELPARAM(centre.x, centre.y));
        if ((int)SendMessageW(list, LB_GETTOPINDEX, 0, 0) == top)
            return; // the list does not move further
    }
}

BOOL ClickItem(HWND list, int index)
{
    WheelTo(list, index);
    RECT r = {};
    if (SendMessageW(list, LB_GETITEMRECT, (WPARAM)index, (LPARAM)&r) == LB_ERR)
        return FALSE;
    // Three pixels in from the item's left edge, at half its height.
    return PdTestClick(list, r.left + 3, (r.top + r.bottom) / 2);
}

} // namespace

PDAPI BOOL PdTestPickListIndex(HWND hList, int index)
{
    if (!Usable(hList) || index < 0 || index >= (int)SendMessageW(hList, LB_GETCOUNT, 0, 0))
        return FALSE;
    return ClickItem(hList, index);
}

PDAPI int PdTestGetListTabStops(HWND hList, int *stops, int max)
{
    return pdctl::ListTabStops(hList, stops, max);
}

PDAPI BOOL PdTestPickComboIndex(HWND hCombo, int index)
{
    if (!Usable(hCombo) || index < 0 || index >= (int)SendMessageW(hCombo, CB_GETCOUNT, 0, 0))
        return FALSE;
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    if (!SendMessageW(hCombo, CB_GETCOMBOBOXINFO, 0, (LPARAM)&info) || !info.hwndList)
        return FALSE;
    // A hidden drop button marks a combo whose list is shown all the time, so nothing has to be
    // opened.
    bool simple = (info.stateButton & STATE_SYSTEM_INVISIBLE) != 0;
    if (!simple && !SendMessageW(hCombo, CB_GETDROPPEDSTATE, 0, 0)) {
        // The drop button opens the list.
        PdTestClick(hCombo, (info.rcButton.left + info.rcButton.right) / 2,
                    (info.rcButton.top + info.rcButton.bottom) / 2);
        if (!SendMessageW(hCombo, CB_GETDROPPEDSTATE, 0, 0))
            return FALSE;
    }
    if (!ClickItem(info.hwndList, index))
        return FALSE;
    // Read back from the combo, so a click that selected another item, or none, fails.
    return SendMessageW(hCombo, CB_GETCURSEL, 0, 0) == index;
}

PDAPI BOOL PdTestPickComboText(HWND hCombo, LPCWSTR text)
{
    if (!text)
        return FALSE;
    LRESULT i = SendMessageW(hCombo, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
    return i == CB_ERR ? FALSE : PdTestPickComboIndex(hCombo, (int)i);
}

PDAPI BOOL PdTestToggleCheck(HWND hButton, UINT *pCheck)
{
    if (!Usable(hButton))
        return FALSE;
    BOOL ok = PdTestClickControl(hButton);
    if (pCheck)
        *pCheck = (UINT)SendMessageW(hButton, BM_GETCHECK, 0, 0);
    return ok;
}
