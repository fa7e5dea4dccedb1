// A parent window that records what its controls report, and a buddy window
// that keeps a text, for the common-controls tests.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#ifndef VK_SPACE
#define VK_SPACE 0x20
#endif
#ifndef VK_UP
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#endif
#ifndef SB_ENDSCROLL
#define SB_THUMBPOSITION 4
#define SB_ENDSCROLL 8
#endif
#ifndef MK_LBUTTON
#define MK_LBUTTON 0x0001
#endif

// One message the parent received, reduced to what the tests compare.
struct Event {
    UINT msg;        // WM_NOTIFY, WM_VSCROLL, WM_HSCROLL, WM_COMMAND, WM_SETTEXT (buddy)
    int code;        // the notification code, scroll code or command code
    int item = -1;   // NMLISTVIEW.iItem, NMUPDOWN.iPos, scroll position
    UINT oldState = 0, newState = 0; // NMLISTVIEW; NMUPDOWN.iDelta in newState
    UINT changed = 0;
    std::u16string text; // the buddy's new text
};

class Parent {
public:
    Parent();
    ~Parent();
    HWND hwnd() const { return hwnd_; }
    HWND Child(LPCWSTR cls, DWORD style, int x, int y, int cx, int cy, int id, DWORD exStyle = 0);
    // A window of the test's own class that keeps its text; it logs each
    // WM_SETTEXT to the parent.
    HWND Buddy(int id, LPCWSTR text);
    std::vector<Event> events;
    HWND listView = NULL; // its clicks carry an item
    // Answers a notification (a veto, a display text); 0 by default.
    std::function<LRESULT(NMHDR *)> onNotify;
    void Clear() { events.clear(); }
    // The events of one message only.
    std::vector<Event> Of(UINT msg) const;

private:
    HWND hwnd_;
};

void Click(HWND h, int x, int y);
void Key(HWND h, UINT vk);
