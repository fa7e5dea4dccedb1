// The trackbar's and the progress bar's positions and what the trackbar
// reports for the mouse and the keys.
#include "uifixture.h"

#include <gtest/gtest.h>

using namespace uifx;

namespace {

// Drives real trackbar and progress bar windows through SendMessageW and checks the positions they
// return. Each control is a child of a RecordingParent, whose list of heard messages shows what
// the control reported. Positions set by message must leave that list empty, while keys and mouse
// actions must add scroll codes in a fixed order ending in TB_ENDTRACK. The checks within a test
// build on each other, since range, position and step carry over from one message to the next.
TEST(Trackbar, RangePositionAndSizes)
{
    RecordingParent parent;
    HWND tb = parent.Child(TRACKBAR_CLASSW, u"", TBS_AUTOTICKS, 0, 0, 200, 30, 1);
    EXPECT_EQ(SendMessageW(tb, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageW(tb, TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(SendMessageW(tb, TBM_GETPAGESIZE, 0, 0), 20);
    EXPECT_EQ(SendMessageW(tb, TBM_GETLINESIZE, 0, 0), 1);
    // The low word is the minimum and the high word the maximum.
    SendMessageW(tb, TBM_SETRANGE, TRUE, MAKELONG(10, 50));
    EXPECT_EQ(SendMessageW(tb, TBM_GETRANGEMIN, 0, 0), 10);
    EXPECT_EQ(SendMessageW(tb, TBM_GETRANGEMAX, 0, 0), 50);
    SendMessageW(tb, TBM_SETRANGEMAX, TRUE, 60);
    SendMessageW(tb, TBM_SETRANGEMIN, TRUE, 20);
    // Within 20 to 60, 30 is kept, 5 is raised to 20 and 99 is lowered to 60.
    struct Case {
        int set, expect;
    } cases[] = {{30, 30}, {5, 20}, {99, 60}};
    for (const Case &c : cases) {
        SendMessageW(tb, TBM_SETPOS, TRUE, c.set);
        EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), c.expect);
    }
    // The setter returns the previous size. That is 8 here, a fifth of the range 20 to 60, just as
    // it was 20 for 0 to 100.
    EXPECT_EQ(SendMessageW(tb, TBM_SETPAGESIZE, 0, 7), 8);
    EXPECT_EQ(SendMessageW(tb, TBM_SETLINESIZE, 0, 3), 1);
    SendMessageW(tb, TBM_SETTICFREQ, 10, 0);
    // A tick every 10 from 20 to 60 gives 20, 30, 40, 50 and 60, both ends included.
    EXPECT_EQ(SendMessageW(tb, TBM_GETNUMTICS, 0, 0), 5);
    // setting a position reports nothing
    EXPECT_TRUE(parent.heard.empty());
}

TEST(Trackbar, KeysReportTheirCodesThenEndTrack)
{
    // Expected positions start from 50 in the default range 0 to 100, with a line of 1 and a page
    // of 20, so VK_NEXT gives 70 and VK_PRIOR gives 30.
    struct Case {
        UINT vk;
        int code, expect;
    } cases[] = {
        {VK_RIGHT, TB_LINEDOWN, 51}, {VK_DOWN, TB_LINEDOWN, 51}, {VK_LEFT, TB_LINEUP, 49},
        {VK_UP, TB_LINEUP, 49},      {VK_NEXT, TB_PAGEDOWN, 70}, {VK_PRIOR, TB_PAGEUP, 30},
        {VK_HOME, TB_TOP, 0},        {VK_END, TB_BOTTOM, 100},
    };
    for (DWORD style : {(DWORD)TBS_HORZ, (DWORD)TBS_VERT}) {
        // The orientation decides which scroll message the parent gets; the codes are the same for
        // both.
        UINT scroll = style == TBS_VERT ? WM_VSCROLL : WM_HSCROLL;
        for (const Case &c : cases) {
            // A new parent for each key keeps earlier reports out of the count of two.
            RecordingParent parent;
            HWND tb = parent.Child(TRACKBAR_CLASSW, u"", style, 0, 0, style == TBS_VERT ? 30 : 200,
                                   style == TBS_VERT ? 200 : 30, 1);
            SendMessageW(tb, TBM_SETPOS, TRUE, 50);
            Key(tb, c.vk);
            EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), c.expect);
            ASSERT_EQ(parent.Of(scroll).size(), 2u);
            EXPECT_EQ(parent.Of(scroll)[0].code, c.code);
            EXPECT_EQ(parent.Of(scroll)[1].code, TB_ENDTRACK);
        }
    }
}

TEST(Trackbar, MousePagesOnTheChannelAndDragsTheThumb)
{
    RecordingParent parent;
    HWND tb = parent.Child(TRACKBAR_CLASSW, u"", 0, 0, 0, 200, 30, 1);
    SendMessageW(tb, TBM_SETPOS, TRUE, 50);
    RECT thumb, channel;
    SendMessageW(tb, TBM_GETTHUMBRECT, 0, (LPARAM)&thumb);
    SendMessageW(tb, TBM_GETCHANNELRECT, 0, (LPARAM)&channel);
    EXPECT_LT(channel.left, thumb.left);
    EXPECT_GT(channel.right, thumb.right);

    // Three pixels inside the channel's end is beyond the thumb, so the click pages by 20 instead
    // of grabbing it.
    Click(tb, channel.right - 3, 15);
    EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 70);
    Click(tb, channel.left + 3, 15);
    EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 50);
    std::vector<Heard> s = parent.Of(WM_HSCROLL);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].code, TB_PAGEDOWN);
    EXPECT_EQ(s[1].code, TB_ENDTRACK);
    EXPECT_EQ(s[2].code, TB_PAGEUP);
    EXPECT_EQ(s[3].code, TB_ENDTRACK);

    parent.Clear();
    // The thumb has moved since it was first measured, so its rectangle is read again before the
    // drag.
    SendMessageW(tb, TBM_GETTHUMBRECT, 0, (LPARAM)&thumb);
    int cx = (thumb.left + thumb.right) / 2, cy = (thumb.top + thumb.bottom) / 2;
    SendMessageW(tb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(cx, cy));
    // Dragging to the channel's right edge reaches the maximum. The single move gives one
    // TB_THUMBTRACK, and the release adds TB_THUMBPOSITION before TB_ENDTRACK.
    SendMessageW(tb, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(channel.right, cy));
    SendMessageW(tb, WM_LBUTTONUP, 0, MAKELONG(channel.right, cy));
    EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 100);
    s = parent.Of(WM_HSCROLL);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].code, TB_THUMBTRACK);
    EXPECT_EQ(s[0].item, 100);
    EXPECT_EQ(s[1].code, TB_THUMBPOSITION);
    EXPECT_EQ(s[1].item, 100);
    EXPECT_EQ(s[2].code, TB_ENDTRACK);
}

TEST(Progress, RangePositionStepsAndColours)
{
    RecordingParent parent;
    HWND pb = parent.Child(PROGRESS_CLASSW, u"", 0, 0, 0, 200, 20, 1);
    PBRANGE r = {};
    // With TRUE the low limit is returned, with FALSE the high one; the structure receives both.
    EXPECT_EQ(SendMessageW(pb, PBM_GETRANGE, TRUE, (LPARAM)&r), 0);
    EXPECT_EQ(r.iHigh, 100);
    // the previous range comes back packed in 16 bits
    EXPECT_EQ(SendMessageW(pb, PBM_SETRANGE, 0, (LPARAM)(DWORD)MAKELONG(0, 200)), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageW(pb, PBM_SETRANGE32, 10, 100000), MAKELONG(0, 200));
    EXPECT_EQ(SendMessageW(pb, PBM_GETRANGE, FALSE, 0), 100000);
    // The position was 0 and has been lifted to the new minimum of 10.
    EXPECT_EQ(SendMessageW(pb, PBM_GETPOS, 0, 0), 10);

    // The rows run in order, each starting from the position the row before left. Setting 200000
    // stops at 100000, setting 0 stops at 10, and the default step of 10 then gives 20.
    struct Case {
        UINT msg;
        WPARAM wp;
        int before, after;
    } cases[] = {
        {PBM_SETPOS, 500, 10, 500},       {PBM_DELTAPOS, 250, 500, 750}, {PBM_SETPOS, 200000, 750, 100000},
        {PBM_SETPOS, 0, 100000, 10},      {PBM_STEPIT, 0, 10, 20},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SendMessageW(pb, c.msg, c.wp, 0), c.before);
        EXPECT_EQ(SendMessageW(pb, PBM_GETPOS, 0, 0), c.after);
    }
    // stepping past the end starts over
    SendMessageW(pb, PBM_SETRANGE32, 0, 100);
    EXPECT_EQ(SendMessageW(pb, PBM_SETSTEP, 30, 0), 10);
    SendMessageW(pb, PBM_SETPOS, 90, 0);
    // 90 plus 30 is 120, which is 20 past the maximum, so the bar goes on at 20 instead of
    // stopping at 100.
    SendMessageW(pb, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageW(pb, PBM_GETPOS, 0, 0), 20);

    // Each colour setter returns the colour it replaces, CLR_DEFAULT until one has been set.
    EXPECT_EQ((COLORREF)SendMessageW(pb, PBM_SETBARCOLOR, 0, RGB(0, 128, 0)), CLR_DEFAULT);
    EXPECT_EQ((COLORREF)SendMessageW(pb, PBM_SETBARCOLOR, 0, RGB(1, 2, 3)), RGB(0, 128, 0));
    EXPECT_EQ((COLORREF)SendMessageW(pb, PBM_SETBKCOLOR, 0, RGB(9, 9, 9)), CLR_DEFAULT);
    EXPECT_TRUE(parent.heard.empty());
}

} // namespace
