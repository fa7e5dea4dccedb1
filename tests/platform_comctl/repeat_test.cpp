// Held arrows repeat on the virtual clock: a scroll bar's arrow and page
// parts and a window's own bar (SB_LINEDOWN again and again, SB_ENDSCROLL
// at the release) and the up-down control's arrows (UDN_DELTAPOS again,
// with the acceleration table).  The button is pressed and released
// through the test API, as a person holds it.
#include "uifixture.h"
#include "pdplat/testapi_user.h"

#include <gtest/gtest.h>

namespace {

using uifx::Heard;

int Count(const std::vector<Heard> &events, UINT msg, int code)
{
    int n = 0;
    for (const Heard &e : events)
        n += e.msg == msg && (int)e.code == code;
    return n;
}

// A window with its own scroll bar that keeps the codes it hears.
std::vector<Heard> g_paneEvents;
LRESULT CALLBACK PaneProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_VSCROLL) {
        g_paneEvents.push_back(Heard{msg, 51, LOWORD(wp)});
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

HWND Pane(HWND parent)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PaneProc;
        wc.lpszClassName = u"RepeatTestPane";
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        registered = RegisterClassW(&wc) != 0;
    }
    return CreateWindowExW(0, u"RepeatTestPane", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 60, 200, parent,
                           (HMENU)51, NULL, NULL);
}

struct Step {
    DWORD advance;  // ms the clock moves on
    int total;      // codes seen since the press
};

class RepeatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowWindow(parent.hwnd(), SW_SHOW);
        PdTestAdvanceClock(0); // the virtual clock, from here on
    }
    void TearDown() override
    {
        if (GetKeyState(VK_LBUTTON) & 0x8000)
            PdTestMouseUp(parent.hwnd(), 1, 1);
    }
    uifx::RecordingParent parent;
};

TEST_F(RepeatTest, AHeldScrollBarArrowRepeatsAfterTheDelayThenAtTheRate)
{
    HWND bar = parent.Child(u"ScrollBar", u"", SBS_VERT, 10, 10, 17, 200, 50);
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 50, 0};
    SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, (LPARAM)&si);
    parent.Clear();
    ASSERT_TRUE(PdTestMouseDown(bar, 8, 195)); // the down arrow
    const Step steps[] = {
        {0, 1},    // the press itself
        {199, 1},  // not yet
        {1, 2},    // the first repeat at 200 ms
        {49, 2},
        {1, 3},    // then every 50 ms
        {500, 13},
    };
    for (const Step &s : steps) {
        PdTestAdvanceClock(s.advance);
        EXPECT_EQ(Count(parent.heard, WM_VSCROLL, SB_LINEDOWN), s.total) << "after +" << s.advance;
    }
    EXPECT_EQ(Count(parent.heard, WM_VSCROLL, SB_ENDSCROLL), 0);
    // Off the arrow the repeats pause; back on it they go on.
    PdTestMouseMove(bar, 8, 100);
    PdTestAdvanceClock(200);
    EXPECT_EQ(Count(parent.heard, WM_VSCROLL, SB_LINEDOWN), 13);
    PdTestMouseMove(bar, 8, 195);
    PdTestAdvanceClock(50);
    EXPECT_EQ(Count(parent.heard, WM_VSCROLL, SB_LINEDOWN), 14);
    // The release ends the scroll once and stops the repeats.
    ASSERT_TRUE(PdTestMouseUp(bar, 8, 195));
    PdTestAdvanceClock(1000);
    EXPECT_EQ(Count(parent.heard, WM_VSCROLL, SB_LINEDOWN), 14);
    ASSERT_EQ(Count(parent.heard, WM_VSCROLL, SB_ENDSCROLL), 1);
    EXPECT_EQ(parent.heard.back().code, (UINT)SB_ENDSCROLL);
    DestroyWindow(bar);
}

TEST_F(RepeatTest, PagePartsAndAWindowsOwnBarRepeatToo)
{
    struct Case {
        const char *what;
        bool ownBar;
        int y;     // where the press is, in the bar's window
        int code;  // what repeats
    } cases[] = {
        {"page below the thumb", false, 150, SB_PAGEDOWN},
        {"up arrow", false, 5, SB_LINEUP},
        {"window's own bar, down arrow", true, 195, SB_LINEDOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HWND h;
        SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 20, 0};
        int x = 8;
        if (c.ownBar) {
            // The press lands on the window's non-client bar, right of its
            // client area, and the window itself hears WM_VSCROLL.
            h = Pane(parent.hwnd());
            SetScrollInfo(h, SB_VERT, &si, TRUE);
            RECT cr;
            GetClientRect(h, &cr);
            x = cr.right + 8;
        } else {
            h = parent.Child(u"ScrollBar", u"", SBS_VERT, 10, 10, 17, 200, 51);
            SendMessageW(h, SBM_SETSCROLLINFO, TRUE, (LPARAM)&si);
        }
        parent.Clear();
        g_paneEvents.clear();
        ASSERT_TRUE(PdTestMouseDown(h, x, c.y));
        PdTestAdvanceClock(250);
        ASSERT_TRUE(PdTestMouseUp(h, x, c.y));
        const std::vector<Heard> &seen = c.ownBar ? g_paneEvents : parent.heard;
        EXPECT_EQ(Count(seen, WM_VSCROLL, c.code), 3);
        EXPECT_EQ(Count(seen, WM_VSCROLL, SB_ENDSCROLL), 1);
        EXPECT_EQ(Count(parent.heard, WM_VSCROLL, c.code), c.ownBar ? 0 : 3);
        DestroyWindow(h);
    }
}

TEST_F(RepeatTest, AHeldUpDownArrowRepeatsWithItsAcceleration)
{
    struct Accel {
        const char *what;
        std::vector<UDACCEL> table; // empty: the control's own
        std::vector<Step> steps;
        std::vector<int> deltas; // iDelta of each UDN_DELTAPOS, in order
    } cases[] = {
        {"the default table",
         {},
         {{0, 1}, {499, 1}, {1, 2}, {100, 3}, {1400, 17}, {100, 18}},
         // 1 a step for the first two seconds, then 5.
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 5}},
        {"ten a step after one second",
         {{0, 1}, {1, 10}},
         {{0, 1}, {500, 2}, {400, 6}, {100, 7}, {100, 8}},
         {1, 1, 1, 1, 1, 1, 10, 10}},
    };
    for (const Accel &a : cases) {
        SCOPED_TRACE(a.what);
        HWND buddy = parent.Buddy(100, u"0");
        HWND ud = parent.Child(UPDOWN_CLASSW, u"", UDS_SETBUDDYINT, 70, 10, 16, 20, 101);
        SendMessageW(ud, UDM_SETBUDDY, (WPARAM)buddy, 0);
        SendMessageW(ud, UDM_SETRANGE32, 0, 10000);
        SendMessageW(ud, UDM_SETPOS32, 0, 0);
        if (!a.table.empty())
            SendMessageW(ud, UDM_SETACCEL, a.table.size(), (LPARAM)a.table.data());
        parent.Clear();
        ASSERT_TRUE(PdTestMouseDown(ud, 8, 4)); // the upper arrow
        for (const Step &s : a.steps) {
            PdTestAdvanceClock(s.advance);
            EXPECT_EQ(Count(parent.heard, WM_NOTIFY, (int)UDN_DELTAPOS), s.total) << "after +" << s.advance;
        }
        ASSERT_TRUE(PdTestMouseUp(ud, 8, 4));
        PdTestAdvanceClock(1000);
        std::vector<int> deltas;
        int sum = 0;
        for (const Heard &e : parent.heard)
            if (e.msg == WM_NOTIFY && e.code == (UINT)UDN_DELTAPOS) {
                deltas.push_back((int)e.newState);
                sum += (int)e.newState;
            }
        EXPECT_EQ(deltas, a.deltas);
        EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), sum);
        EXPECT_EQ(Count(parent.heard, WM_VSCROLL, SB_ENDSCROLL), 1);
        DestroyWindow(ud);
        DestroyWindow(buddy);
    }
}

} // namespace
