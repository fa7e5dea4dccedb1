// The rows a list shows selected: a list box's (one or several) and a list
// view's, each with its rectangle in the list's client coordinates (a list
// view's whole row when its owner draws it or it selects whole rows, else
// its label).  Shared by the layout check on the platform and the checks
// of the Windows build under wine.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <utility>
#include <vector>

namespace selectedrows {

inline std::vector<std::pair<int, RECT>> Of(HWND list, bool listView)
{
    std::vector<std::pair<int, RECT>> rows;
    if (listView) {
        const bool whole = (GetWindowLongW(list, GWL_STYLE) & LVS_OWNERDRAWFIXED) ||
                           (SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);
        for (int i = (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED); i >= 0;
             i = (int)SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)i, LVNI_SELECTED)) {
            RECT r = {};
            r.left = whole ? LVIR_BOUNDS : LVIR_LABEL;
            if (SendMessageW(list, LVM_GETITEMRECT, (WPARAM)i, (LPARAM)&r))
                rows.emplace_back(i, r);
        }
        return rows;
    }
    const int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        RECT r = {};
        if (SendMessageW(list, LB_GETSEL, (WPARAM)i, 0) > 0 &&
            SendMessageW(list, LB_GETITEMRECT, (WPARAM)i, (LPARAM)&r) != LB_ERR)
            rows.emplace_back(i, r);
    }
    return rows;
}

}  // namespace selectedrows
