// The up-down control: ranges, positions, the buddy's text and the order of
// what a click reports.
#include "uifixture.h"

#include <gtest/gtest.h>

using namespace uifx;

namespace {

// The control and its buddy are children of one recording parent, which hears what both report.
// SetUp joins them and then clears the record, so each test starts with nothing heard. The parent
// must stay the first member, since the other two are created through it.
struct UpDownTest : ::testing::Test {
    RecordingParent parent;
    HWND buddy = parent.Buddy(100, u"0");
    // UDS_SETBUDDYINT makes the control write its position into the buddy and read it back from
    // there; UDS_ARROWKEYS lets it act on arrow keys sent to the buddy. At 16 by 20, a click at y
    // = 4 hits the upper arrow and one at y = 16 the lower.
    HWND ud = parent.Child(UPDOWN_CLASSW, u"", UDS_SETBUDDYINT | UDS_ARROWKEYS, 70, 10, 16, 20, 101);
    void SetUp() override { SendMessageW(ud, UDM_SETBUDDY, (WPARAM)buddy, 0); parent.Clear(); }
};

TEST_F(UpDownTest, DefaultsAndSixteenBitRangesIncludingReversedOnes)
{
    // the system's default: 100 at the bottom, 0 at the top
    EXPECT_EQ(SendMessageW(ud, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageW(ud, UDM_GETBASE, 0, 0), 10);

    struct Case {
        short lo, hi, set, expect;
    } cases[] = {
        {0, 10, 5, 5},     {0, 10, 20, 10},   {0, 10, -3, 0},
        {10, 0, 20, 10},   {10, 0, -1, 0},    {-50, -10, 0, -10},
    };
    for (const Case &c : cases) {
        // The low word is the upper limit and the high word the lower one. Limits may be reversed:
        // with lo = 10 and hi = 0, setting 20 gives 10 and setting -1 gives 0, so clamping goes by
        // the smaller and larger number and not by which end is which.
        SendMessageW(ud, UDM_SETRANGE, 0, MAKELONG(c.hi, c.lo));
        // The WORD casts keep a negative limit inside its own half, and the DWORD cast keeps the
        // expected value from being sign-extended in a wider LRESULT.
        EXPECT_EQ(SendMessageW(ud, UDM_GETRANGE, 0, 0), (LRESULT)(DWORD)MAKELONG((WORD)c.hi, (WORD)c.lo));
        SendMessageW(ud, UDM_SETPOS, 0, MAKELONG(c.set, 0));
        // The position comes back as an unsigned low word, so -10 arrives as 65526 until it is
        // cast to short.
        EXPECT_EQ((short)LOWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), c.expect) << c.lo << ".." << c.hi;
    }
}

TEST_F(UpDownTest, ThirtyTwoBitRangeAndPosition)
{
    SendMessageW(ud, UDM_SETRANGE32, (WPARAM)-100000, 100000);
    int lo = 0, hi = 0;
    SendMessageW(ud, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
    EXPECT_EQ(lo, -100000);
    EXPECT_EQ(hi, 100000);
    // UDM_SETPOS32 returns the position held before the call, here the initial 0.
    EXPECT_EQ(SendMessageW(ud, UDM_SETPOS32, 0, 70000), 0);
    // Starting from TRUE shows that the control really writes the flag on success.
    BOOL err = TRUE;
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, (LPARAM)&err), 70000);
    EXPECT_FALSE(err);
    // 200000 is beyond the upper limit. The call still returns the old 70000, and the position
    // stored is the limit, 100000.
    EXPECT_EQ(SendMessageW(ud, UDM_SETPOS32, 0, 200000), 70000);
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 100000);
}

TEST_F(UpDownTest, SetPosWritesTheBuddyInBaseTenOrSixteen)
{
    // The range must be widened first, or the default limit of 100 would clamp the larger
    // positions in the table.
    SendMessageW(ud, UDM_SETRANGE32, 0, 100000);
    // Base 10 groups the digits in threes. Base 16 pads to at least four digits, so 255 becomes
    // 0x00FF, while 74565 needs five and becomes 0x12345.
    struct Case {
        int base;
        DWORD extraStyle;
        int pos;
        const char16_t *text;
    } cases[] = {
        {10, 0, 42, u"42"},
        {10, 0, 12345, u"12,345"},
        {16, 0, 255, u"0x00FF"},
        {16, 0, 74565, u"0x12345"},
    };
    for (const Case &c : cases) {
        EXPECT_NE(SendMessageW(ud, UDM_SETBASE, c.base, 0), 0);
        // Clearing after the base change makes the count of one WM_SETTEXT apply to the position
        // change alone.
        parent.Clear();
        SendMessageW(ud, UDM_SETPOS32, 0, c.pos);
        ASSERT_EQ(parent.Of(WM_SETTEXT).size(), 1u);
        EXPECT_EQ(parent.Of(WM_SETTEXT)[0].text, c.text);
        // and the text reads back as the same position
        EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), c.pos);
    }
    // A base other than 10 or 16 is refused with 0, and the 16 from the last row stays in force.
    EXPECT_EQ(SendMessageW(ud, UDM_SETBASE, 8, 0), 0);
    EXPECT_EQ(SendMessageW(ud, UDM_GETBASE, 0, 0), 16);
}

TEST(UpDownStyles, NoThousandsSeparatorWithUdsNoThousands)
{
    // The style is chosen at creation, so this test builds its own control in place of the
    // fixture's.
    RecordingParent parent;
    HWND buddy = parent.Buddy(100, u"");
    HWND ud = parent.Child(UPDOWN_CLASSW, u"", UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 0, 0, 16, 20, 101);
    SendMessageW(ud, UDM_SETBUDDY, (WPARAM)buddy, 0);
    SendMessageW(ud, UDM_SETRANGE32, 0, 100000);
    SendMessageW(ud, UDM_SETPOS32, 0, 12345);
    ASSERT_FALSE(parent.Of(WM_SETTEXT).empty());
    EXPECT_EQ(parent.Of(WM_SETTEXT).back().text, u"12345");
}

TEST_F(UpDownTest, GetPosReportsAnErrorWhenTheBuddyHoldsNoNumber)
{
    SendMessageW(ud, UDM_SETRANGE, 0, MAKELONG(50, 0));
    SendMessageW(ud, UDM_SETPOS, 0, 7);
    // The rows depend on their order, because a failed read returns the last good position. 12 is
    // accepted, then "abc", the empty text and "99", which is a number but outside 0 to 50, all
    // report an error and still give 12, until "3" replaces it.
    struct Case {
        const char16_t *text;
        bool error;
        int pos;
    } cases[] = {{u"12", false, 12}, {u"abc", true, 12}, {u"", true, 12}, {u"99", true, 12}, {u"3", false, 3}};
    for (const Case &c : cases) {
        SendMessageW(buddy, WM_SETTEXT, 0, (LPARAM)c.text);
        // UDM_GETPOS packs two answers: the high word is nonzero on an error and the low word
        // holds the position.
        LRESULT r = SendMessageW(ud, UDM_GETPOS, 0, 0);
        EXPECT_EQ(HIWORD(r) != 0, c.error) << (const char *)"case";
        EXPECT_EQ((short)LOWORD(r), c.pos);
    }
    BOOL err = FALSE;
    SendMessageW(buddy, WM_SETTEXT, 0, (LPARAM)u"x");
    SendMessageW(ud, UDM_GETPOS32, 0, (LPARAM)&err);
    EXPECT_TRUE(err);
}

TEST_F(UpDownTest, AClickReportsDeltaPosThenScrollThenTheBuddysText)
{
    SendMessageW(ud, UDM_SETRANGE, 0, MAKELONG(10, 0));
    SendMessageW(ud, UDM_SETPOS, 0, 4);
    parent.Clear();
    Click(ud, 8, 4); // the upper arrow
    // One press and release must cause exactly these four messages. The notification carries the
    // old position 4 and the step 1, the scroll already carries the new 5, and the buddy's text
    // changes after that.
    ASSERT_EQ(parent.heard.size(), 4u);
    EXPECT_EQ(parent.heard[0].msg, (UINT)WM_NOTIFY);
    EXPECT_EQ(parent.heard[0].code, (UINT)UDN_DELTAPOS);
    EXPECT_EQ(parent.heard[0].item, 4);
    EXPECT_EQ((int)parent.heard[0].newState, 1);
    EXPECT_EQ(parent.heard[1].msg, (UINT)WM_VSCROLL);
    EXPECT_EQ(parent.heard[1].code, SB_THUMBPOSITION);
    EXPECT_EQ(parent.heard[1].item, 5);
    EXPECT_EQ(parent.heard[2].msg, (UINT)WM_SETTEXT);
    EXPECT_EQ(parent.heard[2].text, u"5");
    EXPECT_EQ(parent.heard[3].msg, (UINT)WM_VSCROLL);
    EXPECT_EQ(parent.heard[3].code, SB_ENDSCROLL);

    // the lower arrow of a reversed range moves up in numbers
    SendMessageW(ud, UDM_SETRANGE, 0, MAKELONG(0, 10));
    parent.Clear();
    Click(ud, 8, 16);
    ASSERT_FALSE(parent.Of(WM_NOTIFY).empty());
    EXPECT_EQ((int)parent.Of(WM_NOTIFY)[0].newState, 1);
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 6);
}

TEST_F(UpDownTest, DeltaPosVetoLeavesEverythingAsItWas)
{
    SendMessageW(ud, UDM_SETRANGE, 0, MAKELONG(10, 0));
    SendMessageW(ud, UDM_SETPOS, 0, 4);
    parent.Clear();
    // A nonzero answer to UDN_DELTAPOS cancels the step. The comparison gives 1 for that code and
    // 0 for other notifications.
    parent.onNotify = [](NMHDR *h) -> LRESULT { return h->code == UDN_DELTAPOS; };
    Click(ud, 8, 4);
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 4);
    EXPECT_TRUE(parent.Of(WM_SETTEXT).empty());
    EXPECT_TRUE(parent.Of(WM_VSCROLL).size() <= 1u); // at most the closing SB_ENDSCROLL
    for (const Heard &e : parent.Of(WM_VSCROLL))
        EXPECT_EQ(e.code, SB_ENDSCROLL);
}

TEST(UpDownStyles, LimitsStopOrWrap)
{
    // From 9, three clicks without UDS_WRAP go to 10 and stay there; with it they go 10, 0, 1.
    struct Case {
        DWORD style;
        int start, clicks, expect;
    } cases[] = {
        {0, 9, 3, 10},
        {UDS_WRAP, 9, 3, 1},
        {UDS_HORZ, 9, 1, 10}, // right half steps up
    };
    for (const Case &c : cases) {
        // Each row needs a new control for its style, and a new parent keeps one row's messages
        // out of the next. There is no buddy, so the position is the control's own.
        RecordingParent parent;
        HWND ud = parent.Child(UPDOWN_CLASSW, u"", c.style, 0, 0, 16, 20, 101);
        SendMessageW(ud, UDM_SETRANGE32, 0, 10);
        SendMessageW(ud, UDM_SETPOS32, 0, c.start);
        for (int i = 0; i < c.clicks; i++)
            Click(ud, (c.style & UDS_HORZ) ? 12 : 8, 4);
        EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), c.expect) << c.style;
        if (c.style & UDS_HORZ) {
            EXPECT_FALSE(parent.Of(WM_HSCROLL).empty());
        }
    }
}

TEST_F(UpDownTest, ArrowKeysInTheBuddyStep)
{
    SendMessageW(ud, UDM_SETRANGE32, 0, 10);
    SendMessageW(ud, UDM_SETPOS32, 0, 5);
    // The keys go to the buddy and not to the control, which has to pick them up there: 5, 6, 7
    // and back to 6.
    Key(buddy, VK_UP);
    Key(buddy, VK_UP);
    Key(buddy, VK_DOWN);
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 6);
    ASSERT_FALSE(parent.Of(WM_SETTEXT).empty());
    EXPECT_EQ(parent.Of(WM_SETTEXT).back().text, u"6");
}

TEST_F(UpDownTest, BuddyAndAccelerators)
{
    EXPECT_EQ((HWND)SendMessageW(ud, UDM_GETBUDDY, 0, 0), buddy);
    // UDM_SETBUDDY returns the previous buddy, and a null window detaches it.
    EXPECT_EQ((HWND)SendMessageW(ud, UDM_SETBUDDY, 0, 0), buddy);
    EXPECT_EQ((HWND)SendMessageW(ud, UDM_GETBUDDY, 0, 0), (HWND)NULL);
    // with no buddy the position cannot be read back
    EXPECT_NE(HIWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 0);

    // Each entry is a time in seconds and the step used once the arrow has been held that long.
    UDACCEL set[2] = {{0, 2}, {1, 10}};
    EXPECT_TRUE(SendMessageW(ud, UDM_SETACCEL, 2, (LPARAM)set));
    UDACCEL got[4] = {};
    EXPECT_EQ(SendMessageW(ud, UDM_GETACCEL, 4, (LPARAM)got), 2);
    EXPECT_EQ(got[1].nInc, 10u);
    // The failed call must leave the earlier table in place. The short click below still steps by
    // its first entry, from 0 to 2.
    EXPECT_FALSE(SendMessageW(ud, UDM_SETACCEL, 1, 0));
    SendMessageW(ud, UDM_SETRANGE32, 0, 100);
    SendMessageW(ud, UDM_SETPOS32, 0, 0);
    Click(ud, 8, 4);
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 2);
}

} // namespace

namespace {

TEST(UpDownWithEdit, TheEditBuddyReportsItsNewTextAfterTheScroll)
{
    RecordingParent parent;
    HWND edit = parent.Child(u"Edit", u"", 0, 10, 10, 60, 20, 100);
    HWND ud = parent.Child(UPDOWN_CLASSW, u"", UDS_SETBUDDYINT, 70, 10, 16, 20, 101);
    SendMessageW(ud, UDM_SETBUDDY, (WPARAM)edit, 0);
    SendMessageW(ud, UDM_SETRANGE32, 0, 20);
    // Starting at 9 makes the step change the text from one digit to two.
    SendMessageW(ud, UDM_SETPOS32, 0, 9);
    parent.Clear();
    Click(ud, 8, 4);
    std::vector<std::pair<UINT, int>> got;
    for (const Heard &e : parent.heard)
        got.push_back({e.msg, e.code});
    // A real edit tells the parent of its new text with EN_UPDATE and then EN_CHANGE. Both must
    // fall between the two scroll messages, where the plain buddy's WM_SETTEXT stands.
    std::vector<std::pair<UINT, int>> want = {
        {WM_NOTIFY, (int)UDN_DELTAPOS}, {WM_VSCROLL, SB_THUMBPOSITION}, {WM_COMMAND, EN_UPDATE},
        {WM_COMMAND, EN_CHANGE},        {WM_VSCROLL, SB_ENDSCROLL},
    };
    EXPECT_EQ(got, want);
    WCHAR buf[16] = {0};
    SendMessageW(edit, WM_GETTEXT, 16, (LPARAM)buf);
    EXPECT_EQ(std::u16string((const char16_t *)buf), u"10");

    // the position is read back from what was typed into the edit
    SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)u"0x");
    EXPECT_NE(HIWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 0);
    SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)u"17");
    // Comparing the whole result with 17 also checks that the high word, the error flag, is zero.
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS, 0, 0), 17);
}

} // namespace
