/*
 * Creates top-level windows that act as the parents of controls under test and logs what those
 * controls report, plus a plain child window that holds a text. Window procedures are free
 * functions, so two maps keyed by window handle lead from a handle back to its object or its text.
 * Notifications, scrolls and commands each become one Event in order of arrival, and a buddy's
 * WM_SETTEXT goes into the same log, so a test can compare the order across windows. Click and Key
 * send straight to a window procedure and bypass the message queue.
 */
#include "fixture.h"

#include <map>

namespace {

std::map<HWND, Parent *> g_parents;
std::map<HWND, std::u16string> g_buddyText;

LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    auto it = g_parents.find(h);
    Parent *p = it == g_parents.end() ? nullptr : it->second;
    // Messages sent while CreateWindowExW still runs come before the constructor has stored the
    // handle, so they take the default path.
    if (!p)
        return DefWindowProcW(h, msg, wp, lp);
    if (msg == WM_NOTIFY) {
        NMHDR *hdr = (NMHDR *)lp;
        Event e{msg, (int)hdr->code};
        switch (hdr->code) {
        case LVN_ITEMCHANGING:
        case LVN_ITEMCHANGED:
        case LVN_INSERTITEM:
        case LVN_DELETEITEM:
        case LVN_DELETEALLITEMS:
        case LVN_COLUMNCLICK: {
            NMLISTVIEW *nm = (NMLISTVIEW *)lp;
            e.item = nm->iItem;
            e.oldState = nm->uOldState;
            e.newState = nm->uNewState;
            e.changed = nm->uChanged;
            break;
        }
        case UDN_DELTAPOS: {
            NMUPDOWN *nm = (NMUPDOWN *)lp;
            e.item = nm->iPos;
            // The signed step is kept as unsigned bits: -1 becomes 0xFFFFFFFF and reads back as -1
            // through a cast to int.
            e.newState = (UINT)nm->iDelta;
            break;
        }
        case LVN_KEYDOWN:
            e.item = ((NMLVKEYDOWN *)lp)->wVKey;
            break;
        }
        if (hdr->code == (UINT)NM_CLICK || hdr->code == (UINT)NM_DBLCLK || hdr->code == (UINT)NM_RCLICK) {
            // the list view's carry NMITEMACTIVATE, other controls' a bare NMHDR
            if (hdr->hwndFrom == p->listView)
                e.item = ((NMITEMACTIVATE *)lp)->iItem;
        }
        // Logged before the callback runs, so a vetoed notification is still recorded, ahead of
        // anything the callback itself sets off.
        p->events.push_back(e);
        return p->onNotify ? p->onNotify(hdr) : 0;
    }
    if (msg == WM_VSCROLL || msg == WM_HSCROLL) {
        Event e{msg, (int)LOWORD(wp)};
        e.item = (int)(short)HIWORD(wp);
        p->events.push_back(e);
        return 0;
    }
    if (msg == WM_COMMAND) {
        p->events.push_back(Event{msg, (int)HIWORD(wp), (int)LOWORD(wp)});
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK BuddyProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_SETTEXT) {
        g_buddyText[h] = lp ? std::u16string((const char16_t *)lp) : std::u16string();
        auto it = g_parents.find(GetParent(h));
        if (it != g_parents.end()) {
            Event e{WM_SETTEXT, 0};
            e.text = g_buddyText[h];
            it->second->events.push_back(e);
        }
        return TRUE;
    }
    if (msg == WM_GETTEXT) {
        const std::u16string &s = g_buddyText[h];
        // The count in wp includes the terminator: "20" with room for 2 gives n = 1 and copies
        // "2". With wp 0, n is -1 and nothing is written.
        int n = (int)s.size() < (int)wp - 1 ? (int)s.size() : (int)wp - 1;
        if (n < 0)
            return 0;
        for (int i = 0; i < n; i++)
            ((WCHAR *)lp)[i] = s[i];
        ((WCHAR *)lp)[n] = 0;
        return n;
    }
    if (msg == WM_NCDESTROY)
        g_buddyText.erase(h);
    return DefWindowProcW(h, msg, wp, lp);
}

void Register()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = u"CcTestParent";
    RegisterClassW(&wc);
    wc.lpfnWndProc = BuddyProc;
    wc.lpszClassName = u"CcTestBuddy";
    RegisterClassW(&wc);
}

} // namespace

Parent::Parent()
{
    Register();
    hwnd_ = CreateWindowExW(0, u"CcTestParent", u"", WS_OVERLAPPED, 0, 0, 400, 300, NULL, NULL, NULL, NULL);
    g_parents[hwnd_] = this;
}

Parent::~Parent()
{
    // The map entry must outlive this call, since controls still notify the parent while they are
    // being destroyed.
    DestroyWindow(hwnd_);
    g_parents.erase(hwnd_);
}

HWND Parent::Child(LPCWSTR cls, DWORD style, int x, int y, int cx, int cy, int id, DWORD exStyle)
{
    return CreateWindowExW(exStyle, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, hwnd_,
                           (HMENU)(INT_PTR)id, NULL, NULL);
}

HWND Parent::Buddy(int id, LPCWSTR text)
{
    HWND b = Child(u"CcTestBuddy", 0, 10, 10, 60, 20, id);
    SendMessageW(b, WM_SETTEXT, 0, (LPARAM)text);
    // Drops the WM_SETTEXT just logged, and with it any earlier event.
    events.clear();
    return b;
}

std::vector<Event> Parent::Of(UINT msg) const
{
    std::vector<Event> out;
    for (const Event &e : events)
        if (e.msg == msg)
            out.push_back(e);
    return out;
}

void Click(HWND h, int x, int y)
{
    // The DWORD cast stops a negative y from sign-extending into the upper half of the 64-bit
    // LPARAM.
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, (LPARAM)(DWORD)MAKELONG(x, y));
    SendMessageW(h, WM_LBUTTONUP, 0, (LPARAM)(DWORD)MAKELONG(x, y));
}

void Key(HWND h, UINT vk)
{
    SendMessageW(h, WM_KEYDOWN, vk, 1);
    SendMessageW(h, WM_KEYUP, vk, (LPARAM)0xC0000001u);
}
