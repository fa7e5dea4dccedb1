// The fixture of the control tests: a parent window that records what its
// controls tell it, and the way the tests press keys and the mouse.
#pragma once
#include <windows.h>
#include <pdplat/testapi_user.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Window-manager names the tests use, for a window core that lacks them.

namespace ctltest {

// One message the parent heard from a control.
struct Heard {
    UINT msg;
    UINT id;   // control id (wParam's low word, or CtlID)
    UINT code; // notification code, scroll code, or the owner-draw itemID
    UINT action = 0, state = 0; // owner draw: itemAction, itemState
    UINT type = 0;              // owner draw: CtlType
    ULONG_PTR data = 0;         // owner draw: itemData; scroll: position
    HWND from = NULL;           // lParam's control, or hwndItem
    bool operator==(const Heard &o) const { return msg == o.msg && id == o.id && code == o.code; }
};

// Shorthands for the expected tables.
inline Heard Cmd(UINT id, UINT code)
{
    return Heard{WM_COMMAND, id, code};
}

struct Parent {
    HWND hwnd = NULL;
    std::vector<Heard> heard;
    // What the parent answers.
    UINT measureHeight = 0;      // WM_MEASUREITEM itemHeight when not 0
    LRESULT vkeyAnswer = -1;     // WM_VKEYTOITEM
    HBRUSH ctlBrush = NULL;      // WM_CTLCOLOR*
    bool recordColors = false;   // WM_CTLCOLOR* go into heard
    bool recordDraw = true;      // WM_DRAWITEM goes into heard
    // Asked on each WM_COMMAND; its answer is kept as the entry's data.
    LRESULT (*probe)(HWND from) = nullptr;

    // Only the messages of one kind, in order.
    std::vector<Heard> Of(UINT msg) const;
    // The WM_COMMAND codes from one control, in order.
    std::vector<UINT> Codes(UINT id) const;
    void Clear() { heard.clear(); }
};

// The one parent of the running test (a top-level window of the test's
// own class), made fresh for each test.
Parent &P();

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A child control of the parent.
    HWND Make(LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int cx, int cy, UINT id, DWORD exStyle = 0);
};

// ---- a person's input, sent to the window that would get it ----------------
// A left click at a point of a window's client area (press and release).
void Click(HWND h, int x, int y, WPARAM keys = 0);
void DoubleClick(HWND h, int x, int y);
void Press(HWND h, int x, int y);
void Release(HWND h, int x, int y);
void MoveTo(HWND h, int x, int y);
// A key pressed and released on the window with the keyboard focus (or
// the window given).
void Key(HWND h, UINT vk, bool shift = false);
void SysKey(HWND h, UINT vk);
// Moves the keyboard focus to a window (as the Tab key would).
void FocusTo(HWND h);
void Type(HWND h, const std::u16string &text);

std::u16string Text(HWND h);

} // namespace ctltest
