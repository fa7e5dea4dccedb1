// The window manager: frames and geometry, z-order, visibility, enabling,
// focus and capture, the queue and timers, update regions and painting,
// and stale handles.
#include <gtest/gtest.h>

#include <windows.h>
#include "pdplat/testapi_kernel.h"
#include "pdplat/testapi_user.h"
#include "uifixture.h"
#include "uitest_util.h"

#include <algorithm>
#include <string>
#include <vector>
#include <utility>

namespace {

using uit::Log;
using uit::MessagesOf;

// Each test puts windows on the desktop, drives them through Win32 calls, and checks both the
// returned state and the messages the windows received. Messages to the logging windows collect in
// the shared Log(), which MessagesOf filters by window and message, so a test clears the log just
// before the step it measures. Top creates top-level windows and records them for TearDown, while
// Child creates windows that go away with their parent. Focus, capture, activation and the message
// queue outlive a single call, so the order of steps within a test matters.
class WmTest : public ::testing::Test {
protected:
    // The classes must be registered first, because Top and Child create their windows by class
    // name. The log is shared by the tests, so entries left by an earlier one are dropped here.
    void SetUp() override
    {
        uit::RegisterLogClass();
        uit::RegisterTestControls();
        Log().clear();
        PdTestPump();
    }
    void TearDown() override
    {
        // Some tests destroy their own windows, and a failed creation stores NULL; IsWindow skips
        // both. Only top-level windows need listing, since destroying one destroys its children
        // too.
        for (HWND h : windows_)
            if (IsWindow(h))
                DestroyWindow(h);
        PdTestPump();
    }
    // The handle is recorded even before the test looks at it, so a test that stops at a failed
    // ASSERT still has its window destroyed.
    HWND Top(DWORD style, int x, int y, int cx, int cy, DWORD ex = 0, HWND owner = NULL)
    {
        HWND h = CreateWindowExW(ex, u"PdTestLogWindow", u"top", style, x, y, cx, cy, owner, NULL, NULL, NULL);
        windows_.push_back(h);
        return h;
    }
    // WS_CHILD is always added, so callers pass only the extra styles; passing 0 gives a hidden
    // child. For a child window the menu argument carries the control id, which GetDlgCtrlID reads
    // back.
    HWND Child(HWND parent, int id, int x, int y, int cx, int cy, DWORD style = WS_VISIBLE,
               const char16_t *cls = u"PdTestLogWindow")
    {
        return CreateWindowExW(0, cls, u"", WS_CHILD | style, x, y, cx, cy, parent, (HMENU)(ULONG_PTR)id, NULL,
                               NULL);
    }
    std::vector<HWND> windows_;
};

// The caption row shows the arithmetic: a 200 x 100 window at (10, 20) loses 3 pixels left, right
// and bottom and 22 at the top, leaving a client area of 194 x 75 whose origin is at (13, 42) on
// the screen.
TEST_F(WmTest, FramesTakeTheirBandsFromTheWindowRectangle)
{
    struct Case {
        const char *name;
        DWORD style, ex;
        // Bands add up: a border and a client edge give 1 + 2 = 3, and the caption's top band is
        // the 3 pixel frame plus the 19 pixel caption height checked at the end.
        int left, top, right, bottom; // frame widths
    } cases[] = {
        {"bare popup", WS_POPUP, 0, 0, 0, 0, 0},
        {"border", WS_POPUP | WS_BORDER, 0, 1, 1, 1, 1},
        {"dialog frame", WS_POPUP | WS_DLGFRAME, 0, 3, 3, 3, 3},
        {"caption", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 3, 22, 3, 3},
        {"modal frame", WS_POPUP, WS_EX_DLGMODALFRAME, 3, 3, 3, 3},
        {"sizing frame", WS_POPUP | WS_THICKFRAME, 0, 4, 4, 4, 4},
        {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, 2, 2, 2, 2},
        {"static edge", WS_POPUP, WS_EX_STATICEDGE, 1, 1, 1, 1},
        {"border and client edge", WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, 3, 3, 3, 3},
        {"scroll bars", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, 0, 0, 17, 17},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Top(c.style, 10, 20, 200, 100, c.ex);
        RECT client, wr;
        GetClientRect(h, &client);
        GetWindowRect(h, &wr);
        EXPECT_EQ(client.right, 200 - c.left - c.right);
        EXPECT_EQ(client.bottom, 100 - c.top - c.bottom);
        // The client size alone cannot tell on which side a band lies, so the origin is checked
        // too. Scroll bars take 17 pixels at the right and bottom and must leave the origin at
        // (10, 20).
        POINT o = {0, 0};
        ClientToScreen(h, &o);
        EXPECT_EQ(o.x, 10 + c.left);
        EXPECT_EQ(o.y, 20 + c.top);
        // The reverse calculation: growing the client rectangle by its frame must give back the
        // window's width. AdjustWindowRectEx does not account for scroll bars, so that row is left
        // out; its 183 pixel client width would stay 17 short of 200.
        RECT adj = {0, 0, client.right, client.bottom};
        AdjustWindowRectEx(&adj, c.style & ~(WS_VSCROLL | WS_HSCROLL), FALSE, c.ex);
        if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
            EXPECT_EQ(adj.right - adj.left, 200);
        }
    }
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
}

TEST_F(WmTest, SetWindowPosMovesSizesAndRestacks)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND a = Child(top, 1, 0, 0, 50, 50), b = Child(top, 2, 10, 10, 50, 50), c = Child(top, 3, 20, 20, 50, 50);
    // Creation order is the z-order from the top.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    Log().clear();
    // With no SWP_ flags, one call moves, sizes and restacks, so the messages for all three arrive
    // together. WM_WINDOWPOSCHANGING comes first because a window may still alter the request;
    // WM_MOVE and WM_SIZE follow from the default handling of WM_WINDOWPOSCHANGED.
    ASSERT_TRUE(SetWindowPos(a, HWND_BOTTOM, 5, 6, 70, 80, 0));
    std::vector<UINT> want = {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE};
    EXPECT_EQ(MessagesOf(a, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}), want);
    EXPECT_EQ(GetWindow(top, GW_CHILD), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a);
    RECT r;
    GetWindowRect(a, &r);
    // GetWindowRect answers in screen coordinates, so both corners are mapped into the parent
    // before comparing. The bottom edge is then 6 + 80 = 86.
    MapWindowPoints(NULL, top, (LPPOINT)&r, 2);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.bottom, 86);
    // The second argument names the window to be placed under. Window a already lies directly
    // below c, so the order must stay b, c, a.
    SetWindowPos(a, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a);
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    // Moving alone sends no WM_SIZE.
    Log().clear();
    MoveWindow(b, 1, 1, 50, 50, TRUE);
    EXPECT_EQ(MessagesOf(b, {WM_MOVE, WM_SIZE}), std::vector<UINT>{WM_MOVE});
    // Topmost windows stay above the others.
    HWND t1 = Top(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10), t2 = Top(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // The move and size flags make the zero coordinates ignored, so only the stacking changes.
    // Raising t2 with HWND_TOP afterwards lifts it only to the top of the ordinary windows, still
    // below t1.
    SetWindowPos(t1, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(GetWindowLongW(t1, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(t2, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(NULL), t1);
}

TEST_F(WmTest, ShowEnableAndFocusSendTheirMessages)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND a = Child(top, 1, 0, 0, 50, 50, 0), b = Child(top, 2, 60, 0, 50, 50);
    Log().clear();
    // ShowWindow returns the previous visibility, not success: false for the first call because a
    // was created hidden, true for the second. The second call changes nothing and so adds no
    // WM_SHOWWINDOW.
    EXPECT_FALSE(ShowWindow(a, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(a));
    EXPECT_TRUE(ShowWindow(a, SW_SHOW));
    EXPECT_EQ(MessagesOf(a, {WM_SHOWWINDOW}).size(), 1u);
    EXPECT_FALSE(EnableWindow(b, FALSE)); // was enabled
    EXPECT_TRUE(EnableWindow(b, FALSE));  // was disabled already
    EXPECT_TRUE(GetWindowLongW(b, GWL_STYLE) & WS_DISABLED);
    EXPECT_EQ(MessagesOf(b, {WM_ENABLE}).size(), 1u);
    // A disabled window cannot take the focus, so b is enabled again before the focus is moved to
    // it.
    EnableWindow(b, TRUE);
    Log().clear();
    SetFocus(a);
    SetFocus(b);
    EXPECT_EQ(GetFocus(), b);
    // The old window hears first, then the new one.
    std::vector<std::pair<HWND, UINT>> order;
    for (const auto &s : Log())
        if (s.msg == WM_KILLFOCUS || s.msg == WM_SETFOCUS)
            order.push_back({s.hwnd, s.msg});
    // Focusing a may itself have taken the focus from another window and logged more messages, so
    // only the last two entries are compared.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], std::make_pair(a, (UINT)WM_KILLFOCUS));
    EXPECT_EQ(order.back(), std::make_pair(b, (UINT)WM_SETFOCUS));
    // Hiding or disabling the focus window takes the focus away.
    ShowWindow(b, SW_HIDE);
    EXPECT_NE(GetFocus(), b);
    // The focus and the activation are separate: b is a child, so hiding it leaves its top-level
    // window active.
    EXPECT_EQ(GetActiveWindow(), top);
}

TEST_F(WmTest, MouseGoesToTheCaptureOrTheWindowUnderIt)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
    HWND target = Child(top, 1, 10, 10, 100, 100);
    HWND group = Child(top, 2, 5, 5, 200, 150, WS_VISIBLE, u"PdTestGroup");
    HWND off = Child(top, 3, 150, 10, 40, 40);
    // Creation order put the group below the target. It has to be raised over it, or the click
    // would reach the target without passing through the group at all.
    SetWindowPos(group, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EnableWindow(off, FALSE);
    Log().clear();
    // The group box above is transparent: the click reaches the child.
    PdTestClick(top, 50, 50);
    EXPECT_EQ(MessagesOf(target, {WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    auto down = std::find_if(Log().begin(), Log().end(),
                             [&](const uit::Seen &s) { return s.hwnd == target && s.msg == WM_LBUTTONDOWN; });
    // The position is in the receiver's client coordinates: (50, 50) in the top window less the
    // target's origin (10, 10) gives (40, 40).
    EXPECT_EQ(down->lp, MAKELPARAM(40, 40));
    // A disabled window passes it to its parent.
    Log().clear();
    PdTestClick(top, 160, 20);
    EXPECT_TRUE(MessagesOf(off, {WM_LBUTTONDOWN}).empty());
    EXPECT_EQ(MessagesOf(top, {WM_LBUTTONDOWN}).size(), 1u);
    // The capture takes everything, wherever it is.
    SetCapture(target);
    Log().clear();
    // This point lies outside the target, which ends at x = 110, so only the capture can bring the
    // press there.
    PdTestClick(top, 250, 150);
    EXPECT_EQ(MessagesOf(target, {WM_LBUTTONDOWN}).size(), 1u);
    Log().clear();
    ReleaseCapture();
    EXPECT_EQ(MessagesOf(target, {WM_CAPTURECHANGED}).size(), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
    // The screen point (160, 160) is (60, 60) in the top window, inside both the group and the
    // target; hit testing passes through the group.
    EXPECT_EQ(WindowFromPoint(POINT{160, 160}), target);
    // Without hit testing the child above the point answers, transparent or not.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{160, 20}), group);
    // The group ends at x = 205 and y = 155, so no child holds this point and the parent itself is
    // returned.
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{250, 180}, CWP_ALL), top);
}

// A press in an inactive window asks WM_MOUSEACTIVATE of the window under
// it, which lets its parent decide through DefWindowProc; the answer
// decides the activation and whether the press is delivered.
struct MouseActivateAnswers {
    // A window procedure takes no context argument, so the answers, the replaced procedures and
    // the record of calls are static. An answer of 0 means the window gives none of its own.
    static LRESULT child, parent;
    static WNDPROC childOld, parentOld;
    static std::vector<std::pair<HWND, LPARAM>> asked;
    // The question is recorded before it is answered. With no answer set it goes to the replaced
    // procedure, whose default handling asks the parent, so the parent's entry follows the child's
    // in the record.
    static LRESULT CALLBACK Child(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_MOUSEACTIVATE) {
            asked.push_back({h, l});
            if (child)
                return child;
        }
        return CallWindowProcW(childOld, h, m, w, l);
    }
    static LRESULT CALLBACK Parent(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_MOUSEACTIVATE) {
            asked.push_back({h, l});
            if (parent)
                return parent;
        }
        return CallWindowProcW(parentOld, h, m, w, l);
    }
};
LRESULT MouseActivateAnswers::child, MouseActivateAnswers::parent;
WNDPROC MouseActivateAnswers::childOld, MouseActivateAnswers::parentOld;
std::vector<std::pair<HWND, LPARAM>> MouseActivateAnswers::asked;

TEST_F(WmTest, PressInAnInactiveWindowAsksMouseActivate)
{
    using A = MouseActivateAnswers;
    struct Case {
        LRESULT child, parent;
        // The number of windows asked: 1 when the child answers itself, 2 when it leaves the
        // answer to its parent.
        size_t asked;
        bool activates, delivered;
    } cases[] = {
        {0, 0, 2, true, true},
        {MA_NOACTIVATE, 0, 1, false, true},
        {MA_NOACTIVATEANDEAT, 0, 1, false, false},
        {MA_ACTIVATEANDEAT, 0, 1, true, false},
        {0, MA_NOACTIVATE, 2, false, true},
        {0, MA_NOACTIVATEANDEAT, 2, false, false},
    };
    for (const Case &c : cases) {
        HWND active = Top(WS_POPUP | WS_VISIBLE, 0, 0, 80, 80);
        HWND other = Top(WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
        HWND child = Child(other, 1, 10, 10, 100, 100);
        // SetWindowLongPtrW returns the procedure it replaces, which must be kept because the new
        // one forwards messages to it. This is done anew in each round, as the windows are new.
        A::childOld = (WNDPROC)SetWindowLongPtrW(child, GWLP_WNDPROC, (LONG_PTR)A::Child);
        A::parentOld = (WNDPROC)SetWindowLongPtrW(other, GWLP_WNDPROC, (LONG_PTR)A::Parent);
        A::child = c.child;
        A::parent = c.parent;
        // The other window was created last and may be active, and a press in an active window
        // asks nothing. The first window is therefore activated and checked before the records are
        // cleared.
        SetActiveWindow(active);
        ASSERT_EQ(GetActiveWindow(), active);
        A::asked.clear();
        Log().clear();
        PdTestClick(other, 30, 30);
        SCOPED_TRACE(testing::Message() << "child " << c.child << " parent " << c.parent);
        ASSERT_EQ(A::asked.size(), c.asked);
        EXPECT_EQ(A::asked[0].first, child);
        // The low word holds the hit test result and the high word the mouse message that caused
        // the question.
        EXPECT_EQ(A::asked[0].second, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
        EXPECT_EQ(GetActiveWindow(), c.activates ? other : active);
        EXPECT_EQ(MessagesOf(child, {WM_LBUTTONDOWN}).size(), c.delivered ? 1u : 0u);
        // A press in the active window asks nothing.
        if (c.activates) {
            A::asked.clear();
            PdTestClick(other, 30, 30);
            EXPECT_TRUE(A::asked.empty());
        }
        DestroyWindow(other);
        DestroyWindow(active);
    }
}

TEST_F(WmTest, QueuePostsPeeksAndTranslates)
{
    HWND h = Top(WS_POPUP, 0, 0, 10, 10);
    PostMessageW(h, WM_USER + 1, 1, 2);
    PostMessageW(h, WM_USER + 2, 3, 4);
    MSG m;
    // The filter looks past the first message to the second, and PM_NOREMOVE leaves both queued.
    // The next peek, filtered by window only, must therefore still find WM_USER + 1 first.
    ASSERT_TRUE(PeekMessageW(&m, NULL, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(m.message, (UINT)(WM_USER + 2));
    ASSERT_TRUE(PeekMessageW(&m, h, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)(WM_USER + 1));
    EXPECT_EQ(m.lParam, 2);
    ASSERT_TRUE(GetMessageW(&m, NULL, 0, 0));
    EXPECT_EQ(m.message, (UINT)(WM_USER + 2));
    EXPECT_FALSE(PeekMessageW(&m, NULL, 0, 0, PM_REMOVE));
    // TranslateMessage puts the character first in the queue.
    MSG key = {h, WM_KEYDOWN, 'A', 1, 0, {0, 0}};
    EXPECT_TRUE(TranslateMessage(&key));
    ASSERT_TRUE(PeekMessageW(&m, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_CHAR);
    // The key code is that of the capital letter; with Shift up it translates to the small one. An
    // arrow key has no character, so TranslateMessage returns false for it.
    EXPECT_EQ(m.wParam, (WPARAM)'a');
    MSG arrow = {h, WM_KEYDOWN, VK_LEFT, 1, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&arrow));
    // Thread messages and the quit message.
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 9, 0);
    // The quit message waits until posted messages are taken: GetMessageW first returns WM_APP,
    // then 0 for WM_QUIT with the exit code 3 in wParam.
    PostQuitMessage(3);
    ASSERT_TRUE(GetMessageW(&m, NULL, 0, 0));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.message, (UINT)WM_APP);
    EXPECT_FALSE(GetMessageW(&m, NULL, 0, 0));
    EXPECT_EQ(m.wParam, 3u);
    // Messages for a window destroyed meanwhile are dropped.
    PostMessageW(h, WM_USER + 3, 0, 0);
    DestroyWindow(h);
    EXPECT_FALSE(PeekMessageW(&m, NULL, 0, 0, PM_REMOVE));
}

int g_procTicks = 0;
// A timer without a window has no entry of its own to look for in the log, so its calls are
// counted here.
void CALLBACK TickProc(HWND, UINT, UINT_PTR, DWORD)
{
    g_procTicks++;
}

TEST_F(WmTest, TimersFireOnTheVirtualClock)
{
    PdSetVirtualClock(TRUE, 1000);
    HWND h = Top(WS_POPUP, 0, 0, 10, 10);
    ASSERT_EQ(SetTimer(h, 7, 100, NULL), 7u);
    // Without a window the system picks the timer's id and ignores the one passed, so the returned
    // value must be kept for KillTimer.
    UINT_PTR t = SetTimer(NULL, 0, 250, TickProc);
    ASSERT_NE(t, 0u);
    Log().clear();
    g_procTicks = 0;
    // The clock now stands at 1099, one millisecond before the window timer is due; the next step
    // reaches 1100 and fires it once.
    PdTestAdvanceClock(99);
    EXPECT_TRUE(MessagesOf(h, {WM_TIMER}).empty());
    PdTestAdvanceClock(1);
    EXPECT_EQ(MessagesOf(h, {WM_TIMER}).size(), 1u);
    PdTestAdvanceClock(400); // now 1500: the window timer 5 times, the procedure twice
    EXPECT_EQ(MessagesOf(h, {WM_TIMER}).size(), 5u);
    EXPECT_EQ(g_procTicks, 2);
    EXPECT_TRUE(KillTimer(h, 7));
    EXPECT_FALSE(KillTimer(h, 7));
    PdTestAdvanceClock(1000);
    EXPECT_EQ(MessagesOf(h, {WM_TIMER}).size(), 5u);
    EXPECT_TRUE(KillTimer(NULL, t));
    // The virtual clock is switched off again so that it does not stay on for the tests that
    // follow.
    PdSetVirtualClock(FALSE, 0);
}

TEST_F(WmTest, UpdateRegionsGiveOnePaintAndOneErase)
{
    HWND h = Top(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // The paint owed for the newly shown window is delivered first, so that the log counts only
    // what the invalidations below cause.
    UpdateWindow(h);
    Log().clear();
    RECT a = {0, 0, 10, 10}, b = {50, 50, 60, 70};
    InvalidateRect(h, &a, TRUE);
    InvalidateRect(h, &b, FALSE);
    RECT u;
    // The answer is the box round both parts, (0, 0)-(60, 70), not their area. One invalidation
    // asking for an erase is enough for the background to be erased, although the other does not
    // ask.
    ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
    EXPECT_EQ(u.right, 60);
    EXPECT_EQ(u.bottom, 70);
    UpdateWindow(h);
    // WM_PAINT comes before the erase because BeginPaint, called while handling it, sends
    // WM_ERASEBKGND.
    EXPECT_EQ(MessagesOf(h, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
    UpdateWindow(h); // nothing due
    EXPECT_EQ(MessagesOf(h, {WM_PAINT}).size(), 1u);
    // Validated parts are not painted; RDW_NOERASE leaves the background.
    Log().clear();
    InvalidateRect(h, &a, TRUE);
    ValidateRect(h, &a);
    UpdateWindow(h);
    EXPECT_TRUE(MessagesOf(h, {WM_PAINT}).empty());
    RedrawWindow(h, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(MessagesOf(h, {WM_PAINT, WM_ERASEBKGND}), std::vector<UINT>{WM_PAINT});
}

TEST_F(WmTest, ParentsDrawAroundTheirChildrenWithClipChildren)
{
    // A class stays registered for the life of the process and a second registration would fail,
    // so this runs once even when the test is repeated.
    static bool registered = false;
    if (!registered) {
        registered = true;
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = uit::LogProc;
        wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
        wc.lpszClassName = u"PdTestRed";
        RegisterClassExW(&wc);
        wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
        wc.lpszClassName = u"PdTestBlue";
        RegisterClassExW(&wc);
    }
    struct Case {
        DWORD parentStyle;
        COLORREF wantAtChild;
    } cases[] = {{WS_CLIPCHILDREN, RGB(0, 0, 255)}, {0, RGB(255, 0, 0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parentStyle);
        HWND top = CreateWindowExW(0, u"PdTestRed", u"", WS_POPUP | WS_VISIBLE | c.parentStyle, 0, 0, 60, 40, NULL,
                                   NULL, NULL, NULL);
        // This window needs the red class and is created without Top, so it is recorded here for
        // the case that an ASSERT leaves the loop early.
        windows_.push_back(top);
        Child(top, 1, 20, 10, 20, 20, WS_VISIBLE, u"PdTestBlue");
        std::string png = ::testing::TempDir() + "clip.png";
        ASSERT_TRUE(PdTestCaptureWindow(top, png.c_str())); // everything painted once
        // Only the parent paints again.
        RedrawWindow(top, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_UPDATENOW);
        ASSERT_TRUE(PdTestCaptureWindow(top, png.c_str()));
        // The child covers (20, 10)-(40, 30), so (30, 20) is its middle: it stays blue when the
        // parent's painting is clipped and turns red when the parent paints over it. The point (5,
        // 5) lies outside the child and is red either way.
        EXPECT_EQ(uifx::PngPixel(png, 30, 20), c.wantAtChild);
        EXPECT_EQ(uifx::PngPixel(png, 5, 5), RGB(255, 0, 0));
        DestroyWindow(top);
    }
}

TEST_F(WmTest, TextTreeAndLookups)
{
    HWND top = Top(WS_POPUP, 0, 0, 100, 100);
    HWND a = Child(top, 1, 0, 0, 10, 10), b = Child(top, 2, 0, 0, 10, 10);
    HWND grand = Child(a, 3, 0, 0, 5, 5);
    ASSERT_TRUE(SetWindowTextW(b, u"second"));
    WCHAR buf[8];
    EXPECT_EQ(GetWindowTextW(b, buf, 4), 3); // cut to fit with its terminator
    EXPECT_EQ(std::u16string(buf), u"sec");
    EXPECT_EQ(GetWindowTextLengthW(b), 6);
    EXPECT_EQ(FindWindowExW(top, NULL, NULL, u"second"), b);
    // The search starts after a, so it finds b although both have the class, and class names
    // compare without regard to case.
    EXPECT_EQ(FindWindowExW(top, a, u"pdtestlogwindow", NULL), b);
    EXPECT_EQ(FindWindowW(u"PdTestLogWindow", u"top"), top);
    WCHAR cls[32];
    EXPECT_EQ(GetClassNameW(a, cls, 32), 15);
    EXPECT_EQ(std::u16string(cls), u"PdTestLogWindow");
    std::vector<HWND> seen;
    EnumChildWindows(top, [](HWND h, LPARAM l) { ((std::vector<HWND> *)l)->push_back(h); return TRUE; },
                     (LPARAM)&seen);
    // The enumeration goes down into a child's own children before moving to its next sibling.
    EXPECT_EQ(seen, (std::vector<HWND>{a, grand, b}));
    EXPECT_TRUE(IsChild(top, grand));
    EXPECT_EQ(GetAncestor(grand, GA_ROOT), top);
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetDlgCtrlID(grand), 3);
    // SetParent returns the former parent, which is why a is expected here and b only from
    // GetParent afterwards.
    EXPECT_EQ(SetParent(grand, b), a);
    EXPECT_EQ(GetParent(grand), b);
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(a, &pid), GetCurrentThreadId());
    char dump[2048];
    ASSERT_GT(PdTestDumpWindowTree(top, dump, sizeof dump), 0u);
    EXPECT_NE(std::string(dump).find("  PdTestLogWindow id=2 \"second\""), std::string::npos);
}

TEST_F(WmTest, StaleHandlesFailCleanly)
{
    HWND h = Top(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    DestroyWindow(h);
    RECT r;
    POINT p = {0, 0};
    MSG m = {};
    PAINTSTRUCT ps;
    // The calls run while the table is being filled, in row order; the loop below only reports
    // their results. A row is true when its call acted as if the window still existed.
    struct Case {
        const char *name;
        bool ok;
    } cases[] = {
        {"GetWindowRect", GetWindowRect(h, &r) != FALSE},
        {"GetClientRect", GetClientRect(h, &r) != FALSE},
        {"SetWindowPos", SetWindowPos(h, NULL, 0, 0, 1, 1, 0) != FALSE},
        {"ShowWindow", ShowWindow(h, SW_SHOW) != FALSE},
        {"ClientToScreen", ClientToScreen(h, &p) != FALSE},
        {"PostMessageW", PostMessageW(h, WM_USER, 0, 0) != FALSE},
        {"InvalidateRect", InvalidateRect(h, NULL, TRUE) != FALSE},
        {"UpdateWindow", UpdateWindow(h) != FALSE},
        {"BeginPaint", BeginPaint(h, &ps) != NULL},
        {"GetDC", GetDC(h) != NULL},
        {"SetFocus", SetFocus(h) != NULL || GetFocus() == h},
        {"SetTimer", SetTimer(h, 1, 10, NULL) != 0},
        {"EndDialog", EndDialog(h, 1) != FALSE},
        {"PeekMessageW", PeekMessageW(&m, h, 0, 0, PM_REMOVE) != FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.ok);
    }
    // The calls above may have left an error code, so it is reset to make sure the code read below
    // comes from SendMessageW.
    SetLastError(0);
    EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

} // namespace
