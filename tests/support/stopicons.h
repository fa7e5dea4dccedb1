// The stop and information icons of a page or dialog as a person finds
// them: the small owner-drawn buttons beside a control that show while a
// rule or the page has something to say, each with the tip that shows when
// the pointer rests on it; and the installed options of the sample printer
// set on its Configure page as a person sets them.
//
// A test program using it defines PD_BIN_DIR (prefsheet.h).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "prefsheet.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_user.h"
#include "res/pdresid.h"

#include <string>
#include <vector>

namespace stopicons {

// The tip that shows when the pointer rests at a point of a window, its
// line breaks read as spaces ("<no tip>" when none shows).
inline std::u16string TipAt(HWND w, int x, int y)
{
    PdTestMouseMove(w, x, y);
    PdTestAdvanceClock(100);
    PdTestPump();
    HWND t = prefsheet::VisibleTip();
    std::u16string text = u"<no tip>";
    TTTOOLINFOW ti = {};
    ti.cbSize = sizeof ti;
    if (t && SendMessageW(t, TTM_GETCURRENTTOOLW, 0, (LPARAM)&ti)) {
        std::vector<WCHAR> buf(4200, 0);
        ti.lpszText = buf.data();
        SendMessageW(t, TTM_GETTEXTW, buf.size(), (LPARAM)&ti);
        text.clear();
        for (const char16_t *c = (const char16_t *)buf.data(); *c; c++)
            if (*c == u'\n')
                text += text.empty() || text.back() == u' ' ? u"" : u" ";
            else if (*c != u'\r')
                text += *c;
    }
    // The pointer leaves, so the next tip is the next place's.
    PdTestMouseMove(GetAncestor(w, GA_ROOT), 1, 1);
    PdTestAdvanceClock(100);
    PdTestPump();
    return text;
}

// Whether an icon control shows: visible and not put away at no size.
inline bool Shows(HWND icon)
{
    RECT r = {};
    return icon && IsWindowVisible(icon) && GetClientRect(icon, &r) && r.right >= 4 && r.bottom >= 4;
}

// The tip of an icon of a page or dialog: "<hidden>" when it does not show.
inline std::u16string IconTip(HWND dlg, int id)
{
    HWND icon = GetDlgItem(dlg, id);
    if (!Shows(icon))
        return u"<hidden>";
    RECT r = {};
    GetClientRect(icon, &r);
    return TipAt(icon, r.right / 2, r.bottom / 2);
}

// The icons a window shows now: its owner-drawn buttons of an icon's size
// (a push button with a picture is larger).
inline std::vector<HWND> ShownIcons(HWND w)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        WCHAR cls[32] = {};
        GetClassNameW(c, cls, 32);
        RECT r = {};
        GetClientRect(c, &r);
        if (std::u16string((const char16_t *)cls) == u"Button" && (GetWindowLongW(c, GWL_STYLE) & 0x0F) == BS_OWNERDRAW &&
            Shows(c) && r.right <= 24 && r.bottom <= 24)
            out.push_back(c);
    }
    return out;
}

// The tips of the icons a window shows on the row of a control (an icon
// whose height overlaps the control's), left to right.
inline std::vector<std::u16string> RowTips(HWND w, HWND control)
{
    RECT rc = {};
    GetWindowRect(control, &rc);
    std::vector<std::u16string> out;
    for (HWND icon : ShownIcons(w)) {
        RECT ri = {}, client = {};
        GetWindowRect(icon, &ri);
        if (ri.bottom <= rc.top || ri.top >= rc.bottom)
            continue;
        GetClientRect(icon, &client);
        out.push_back(TipAt(icon, client.right / 2, client.bottom / 2));
    }
    return out;
}

// The option of the Configure page of the printer properties whose line
// starts with `option` set to `choice`, and OK: whether it was set.
inline bool SetInstalled(const char16_t *option, const char16_t *choice)
{
    bool set = false;
    prefsheet::Result r = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        HWND list = page ? GetDlgItem(page, IDC_DEVICE_OPTION_LIST) : nullptr;
        int at = -1;
        for (int i = 0, n = list ? (int)SendMessageW(list, LB_GETCOUNT, 0, 0) : 0; i < n && at < 0; i++) {
            WCHAR t[200] = {};
            SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
            if (std::u16string((const char16_t *)t).rfind(std::u16string(option) + u"\t", 0) == 0)
                at = i;
        }
        if (at < 0 || !PdTestPickListIndex(list, at))
            return;
        PdTestPump();
        set = PdTestPickComboText(GetDlgItem(page, IDC_SETTING_COMBO), (LPCWSTR)choice) != FALSE;
        PdTestPump();
        PdTestSheetPressButton(sheet, IDOK);
    });
    return set && r.rc == 1;
}

}  // namespace stopicons
