// Tool tips: the tool records, their texts, the delays and the tip shown for
// a tool.
#include "uifixture.h"

#include <gtest/gtest.h>

using namespace uifx;

namespace {

// The window core's message record that TTM_RELAYEVENT takes.
struct Relay {
    // The tip gets just a pointer to this record, so the fields must keep the order and types of
    // the system's MSG structure.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// The tests send messages straight to the tip, and what it reports comes back through the parent's
// record of notifications. The parent must be declared before the tip, because members are
// initialised in that order and the tip's creation asks the parent for its window.
struct TooltipTest : ::testing::Test {
    RecordingParent parent;
    // TTS_ALWAYSTIP lets the tip appear even while its owner is not the active window, so the
    // tests need not activate the parent.
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, u"", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent.hwnd(), NULL,
                               NULL, NULL);

    // A tool is known by its window and id, so two records built with the same id name the same
    // tool. The rectangle takes in (10, 10) but not (100, 100), which the mouse tests rely on. The
    // lParam is derived from the id, so id 3 carries 30 and can be recognised in a notification.
    TOOLINFOW Info(UINT_PTR id, LPCWSTR text, UINT flags = 0)
    {
        TOOLINFOW ti = {};
        ti.cbSize = sizeof ti;
        ti.uFlags = flags;
        ti.hwnd = parent.hwnd();
        ti.uId = id;
        ti.rect = RECT{0, 0, 50, 20};
        ti.lpszText = (LPWSTR)text;
        ti.lParam = (LPARAM)(id * 10);
        return ti;
    }
    std::u16string Text(UINT_PTR id)
    {
        // The buffer starts zeroed, so a query that copies nothing yields an empty string and not
        // leftover stack contents.
        WCHAR buf[80] = {0};
        TOOLINFOW ti = Info(id, nullptr);
        ti.lpszText = buf;
        SendMessageW(tip, TTM_GETTEXTW, 80, (LPARAM)&ti);
        return std::u16string((const char16_t *)buf);
    }
    void Move(int x, int y)
    {
        // Going through DWORD keeps the packed coordinates from being sign-extended when LPARAM is
        // wider than 32 bits.
        Relay m = {parent.hwnd(), WM_MOUSEMOVE, 0, (LPARAM)(DWORD)MAKELONG(x, y), 0, {x, y}};
        SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&m);
    }
    // Callers compare the complete list, so an extra notification fails a test just as a missing
    // or misplaced one does. Call parent.Clear() first to leave out what earlier steps caused.
    std::vector<int> Codes()
    {
        std::vector<int> out;
        for (const Heard &e : parent.Of(WM_NOTIFY))
            out.push_back(e.code);
        return out;
    }
};

TEST_F(TooltipTest, ToolsAreAddedFoundAndRemovedByWindowAndId)
{
    ASSERT_NE(tip, (HWND)NULL);
    TOOLINFOW a = Info(1, u"first"), b = Info(2, u"second");
    EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&a));
    EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&b));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    EXPECT_EQ(Text(2), u"second");

    TOOLINFOW up = Info(2, u"changed");
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, (LPARAM)&up);
    EXPECT_EQ(Text(2), u"changed");
    // The same record now carries a new rectangle. The query below checks both that the rectangle
    // arrived and that the text stayed "changed".
    up.rect = RECT{5, 6, 7, 8};
    SendMessageW(tip, TTM_NEWTOOLRECTW, 0, (LPARAM)&up);

    TOOLINFOW got = Info(2, nullptr);
    WCHAR buf[80];
    // The control copies the text into memory the caller provides, so the record must point at a
    // buffer before the query.
    got.lpszText = buf;
    // Clearing the rectangle proves that the 5 and 8 checked below were written by the control and
    // not left by Info.
    got.rect = RECT{};
    ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, (LPARAM)&got));
    EXPECT_EQ(got.rect.left, 5);
    EXPECT_EQ(got.rect.bottom, 8);
    // Id 2 was added with 2 * 10, and neither the text update nor the rectangle update disturbs
    // it.
    EXPECT_EQ(got.lParam, 20);
    EXPECT_EQ(std::u16string((const char16_t *)buf), u"changed");

    TOOLINFOW e = Info(0, nullptr);
    e.lpszText = buf;
    // Here wParam is a zero-based index and the id in the record is output. With two tools, index
    // 0 gives id 1 and index 2 is already past the end.
    ASSERT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSW, 0, (LPARAM)&e));
    EXPECT_EQ(e.uId, 1u);
    EXPECT_FALSE(SendMessageW(tip, TTM_ENUMTOOLSW, 2, (LPARAM)&e));

    SendMessageW(tip, TTM_DELTOOLW, 0, (LPARAM)&a);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    TOOLINFOW missing = Info(1, nullptr);
    missing.lpszText = buf;
    EXPECT_FALSE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, (LPARAM)&missing));
}

TEST_F(TooltipTest, RecordSizesOfEveryVersionAndNoOther)
{
    struct Case {
        UINT cbSize;
        BOOL ok;
    } cases[] = {{TTTOOLINFOW_V1_SIZE, TRUE}, {TTTOOLINFOW_V2_SIZE, TRUE}, {TTTOOLINFOW_V3_SIZE, TRUE},
                 {0, FALSE},                  {40, FALSE},                {sizeof(TOOLINFOW) + 8, FALSE}};
    // Each record gets its own id, so the accepted ones stay separate tools and the count of 3
    // equals the number of TRUE rows.
    UINT_PTR id = 1;
    for (const Case &c : cases) {
        TOOLINFOW ti = Info(id++, u"t");
        ti.cbSize = c.cbSize;
        EXPECT_EQ(SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti), c.ok) << c.cbSize;
    }
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 3);
    EXPECT_FALSE(SendMessageW(tip, TTM_ADDTOOLW, 0, 0));
    EXPECT_FALSE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, 0));
    // the first version has no lParam: it is not read
    TOOLINFOW got = Info(1, nullptr);
    WCHAR buf[80];
    got.lpszText = buf;
    // 77 is a marker. Because cbSize announces the record without lParam, the control must leave
    // the field untouched even though memory for it exists here.
    got.lParam = 77;
    got.cbSize = TTTOOLINFOW_V1_SIZE;
    ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, (LPARAM)&got));
    EXPECT_EQ(got.lParam, 77);
}

TEST_F(TooltipTest, DelaysDefaultFromTheDoubleClickTime)
{
    // The base value is read from the control because the double-click time is a system setting.
    // At 500 ms the checks below expect 5000 for TTDT_AUTOPOP and 100 for TTDT_RESHOW.
    UINT dbl = (UINT)SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0);
    EXPECT_GT(dbl, 0u);
    EXPECT_EQ((UINT)SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), dbl * 10);
    EXPECT_EQ((UINT)SendMessageW(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), dbl / 5);
    // TTDT_AUTOMATIC sets all three delays from one number in the same proportions: 1000 gives
    // 1000, 10000 and 200.
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 1000);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 1000);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 10000);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 200);
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 50);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 50);
    // A negative time restores the default. It travels as a signed 16-bit low word, so
    // MAKELONG(-1, 0) is 0x0000FFFF and still has to be read as -1.
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELONG(-1, 0));
    EXPECT_EQ((UINT)SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), dbl);
    // The message returns the previous width, and -1 means that no limit was set.
    EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 120), -1);
    EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 120);
}

TEST_F(TooltipTest, PopupShowsTheToolUnderTheMouseWithCallbackText)
{
    // With LPSTR_TEXTCALLBACKW the tool holds no text of its own, and the tip asks the owner
    // through TTN_GETDISPINFOW.
    TOOLINFOW ti = Info(3, LPSTR_TEXTCALLBACKW);
    SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
    parent.onNotify = [](NMHDR *h) -> LRESULT {
        if (h->code == TTN_GETDISPINFOW) {
            NMTTDISPINFOW *di = (NMTTDISPINFOW *)h;
            EXPECT_EQ(di->lParam, 30);
            EXPECT_EQ(h->idFrom, 3u);
            di->lpszText = (LPWSTR)u"from the owner";
        }
        return 0;
    };
    Move(10, 10);
    EXPECT_FALSE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0)); // the initial delay runs
    // Nothing here pumps messages, so the delay timer cannot fire. TTM_POPUP shows the tip at once
    // for the tool that the last relayed move was over.
    SendMessageW(tip, TTM_POPUP, 0, 0);
    EXPECT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));
    // The text request comes before TTN_SHOW, since the tip needs its text before it can be sized
    // and shown.
    EXPECT_EQ(Codes(), (std::vector<int>{(int)TTN_GETDISPINFOW, (int)TTN_SHOW}));
    TOOLINFOW cur = Info(0, nullptr);
    WCHAR buf[80];
    cur.lpszText = buf;
    ASSERT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, (LPARAM)&cur));
    EXPECT_EQ(cur.uId, 3u);
    EXPECT_EQ(Text(3), u"from the owner");

    parent.Clear();
    Move(100, 100); // off the tool
    EXPECT_EQ(Codes(), std::vector<int>{(int)TTN_POP});
    EXPECT_FALSE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));

    // an inactive tip shows nothing
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
    Move(10, 10);
    SendMessageW(tip, TTM_POPUP, 0, 0);
    EXPECT_FALSE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));
}

TEST_F(TooltipTest, TrackingToolsShowOnlyWhenActivated)
{
    // TTF_TRACK hands showing and hiding to the program, and TTF_ABSOLUTE puts the tip at exactly
    // the point given with TTM_TRACKPOSITION.
    TOOLINFOW ti = Info(4, u"tracking", TTF_TRACK | TTF_ABSOLUTE);
    SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
    Move(10, 10);
    SendMessageW(tip, TTM_POPUP, 0, 0);
    EXPECT_FALSE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELONG(200, 150));
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
    EXPECT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));
    // The text is stored with the tool, so no TTN_GETDISPINFOW comes before the show.
    EXPECT_EQ(Codes(), std::vector<int>{(int)TTN_SHOW});
    // the mouse does not take a tracking tip away
    Move(300, 300);
    EXPECT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));
    SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, (LPARAM)&ti);
    EXPECT_FALSE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));
    EXPECT_EQ(Codes(), (std::vector<int>{(int)TTN_SHOW, (int)TTN_POP}));
}

TEST_F(TooltipTest, SubclassedToolWindowsFeedTheTip)
{
    HWND tool = parent.Child(u"PdTestBuddy", u"", 0, 0, 0, 40, 40, 5);
    // TTF_IDISHWND makes the id a window handle, so the whole window is the tool. TTF_SUBCLASS
    // lets the tip see that window's mouse messages itself, which is why the messages below go to
    // the tool and nothing is relayed.
    TOOLINFOW ti = Info((UINT_PTR)tool, u"button", TTF_IDISHWND | TTF_SUBCLASS);
    SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
    SendMessageW(tool, WM_MOUSEMOVE, 0, MAKELONG(5, 5));
    SendMessageW(tip, TTM_POPUP, 0, 0);
    EXPECT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));
    SendMessageW(tool, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(5, 5));
    EXPECT_FALSE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));
    // removing the tool gives the window its own procedure back
    SendMessageW(tip, TTM_DELTOOLW, 0, (LPARAM)&ti);
    SendMessageW(tool, WM_SETTEXT, 0, (LPARAM)u"still works");
    EXPECT_EQ(parent.Of(WM_SETTEXT).back().text, u"still works");
}

} // namespace

namespace {

// The frame's extent of a tip painted on white: its right and bottom edges.
SIZE PaintedSize(HWND tip)
{
    // The tip's black frame runs along row 0 and column 0, so the last black pixel on each gives
    // the extent. A frame ending at x = 99 gives a width of 100, no black gives 0, and anything
    // beyond 400 by 200 is cut off.
    Canvas c(400, 200, RGB(255, 255, 255));
    IntersectClipRect(c.dc(), 0, 0, 400, 200);
    SendMessageW(tip, WM_PRINTCLIENT, (WPARAM)c.dc(), 0);
    SIZE sz = {0, 0};
    for (int x = 0; x < 400; x++)
        if (c.At(x, 0) == RGB(0, 0, 0))
            sz.cx = x + 1;
    for (int y = 0; y < 200; y++)
        if (c.At(0, y) == RGB(0, 0, 0))
            sz.cy = y + 1;
    return sz;
}

TEST_F(TooltipTest, LongTextWrapsAtTheMaximumWidth)
{
    const char16_t *text = u"A long explanation of what this setting does to every page";
    TOOLINFOW ti = Info(1, text, TTF_TRACK | TTF_ABSOLUTE);
    SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
    SIZE one = PaintedSize(tip);
    // The unwrapped text has to be clearly wider than the limit of 120 set below, or the wrapping
    // check would prove nothing.
    ASSERT_GT(one.cx, 150);
    // The tip is hidden and shown again so that its size is worked out anew under the width limit.
    SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, (LPARAM)&ti);
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 120);
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
    SIZE wrapped = PaintedSize(tip);
    EXPECT_LE(wrapped.cx, 120);
    // Each further line counts as the one-line height less 10. A one-line frame 23 high would need
    // at least 23 + 2 * 13 = 49.
    EXPECT_GE(wrapped.cy, one.cy + 2 * (one.cy - 10)); // three lines or more
}

} // namespace
