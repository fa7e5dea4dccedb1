// The header control: items, layout, hit tests and what a click and a
// divider drag report.
#include "uifixture.h"

#include <gtest/gtest.h>

using namespace uifx;

namespace {

// Members are initialised in the order of declaration, so parent has to stand before the header
// that is created inside it. SetUp then gives the items the spans 0-50, 50-110 and 110-180, on
// which the coordinates in the tests rest.
struct HeaderTest : ::testing::Test {
    RecordingParent parent;
    HWND hd = parent.Child(WC_HEADERW, u"", HDS_HORZ | HDS_BUTTONS, 0, 0, 300, 20, 9);
    void SetUp() override
    {
        for (int i = 0; i < 3; i++) {
            HDITEMW it = {};
            it.mask = HDI_TEXT | HDI_WIDTH | HDI_LPARAM;
            it.pszText = (LPWSTR)u"Column";
            it.cxy = 50 + 10 * i; // 50, 60, 70
            it.lParam = i;
            // Index 99 lies past the end, so each insert appends and returns the real index.
            EXPECT_EQ(SendMessageW(hd, HDM_INSERTITEMW, 99, (LPARAM)&it), i);
        }
    }
    std::vector<int> Codes()
    {
        std::vector<int> out;
        for (const Heard &e : parent.Of(WM_NOTIFY))
            out.push_back(e.code);
        return out;
    }
};

TEST_F(HeaderTest, ItemsRectanglesAndLayout)
{
    EXPECT_EQ(SendMessageW(hd, HDM_GETITEMCOUNT, 0, 0), 3);
    RECT r = {};
    ASSERT_TRUE(SendMessageW(hd, HDM_GETITEMRECT, 2, (LPARAM)&r));
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.right, 180);
    EXPECT_FALSE(SendMessageW(hd, HDM_GETITEMRECT, 3, (LPARAM)&r));

    HDITEMW it = {};
    WCHAR buf[4];
    it.mask = HDI_TEXT | HDI_LPARAM | HDI_FORMAT;
    it.pszText = buf;
    // Room for four characters holds three and the terminator, so "Column" comes back as "Col".
    it.cchTextMax = 4;
    ASSERT_TRUE(SendMessageW(hd, HDM_GETITEMW, 1, (LPARAM)&it));
    EXPECT_EQ(std::u16string((const char16_t *)buf), u"Col");
    EXPECT_EQ(it.lParam, 1);
    EXPECT_FALSE(SendMessageW(hd, HDM_GETITEMW, 5, (LPARAM)&it));
    EXPECT_FALSE(SendMessageW(hd, HDM_GETITEMW, 0, 0));
    EXPECT_EQ(SendMessageW(hd, HDM_INSERTITEMW, 0, 0), -1);

    RECT room = {10, 20, 310, 220};
    // Written through a cast as a WINDOWPOS, so the fields must keep that record's order and
    // types: two handles, four ints, then the flags.
    struct {
        HWND hwnd, after;
        int x, y, cx, cy;
        UINT flags;
    } pos = {};
    HDLAYOUT lay = {&room, (struct tagWINDOWPOS *)&pos};
    ASSERT_TRUE(SendMessageW(hd, HDM_LAYOUT, 0, (LPARAM)&lay));
    EXPECT_EQ(pos.hwnd, hd);
    EXPECT_EQ(pos.x, 10);
    EXPECT_EQ(pos.y, 20);
    EXPECT_EQ(pos.cx, 300);
    EXPECT_GT(pos.cy, 10);
    // The header takes its height off the top of the room and leaves the rest to the caller.
    EXPECT_EQ(room.top, 20 + pos.cy);

    EXPECT_EQ(SendMessageW(hd, HDM_GETBITMAPMARGIN, 0, 0), 6);
    // Setting returns the margin that was in force before, here still 6.
    EXPECT_EQ(SendMessageW(hd, HDM_SETBITMAPMARGIN, 3, 0), 6);
    EXPECT_EQ(SendMessageW(hd, HDM_GETBITMAPMARGIN, 0, 0), 3);

    EXPECT_TRUE(SendMessageW(hd, HDM_DELETEITEM, 0, 0));
    // Two items are left after the first delete, so 1 is the last valid index.
    EXPECT_FALSE(SendMessageW(hd, HDM_DELETEITEM, 2, 0));
    EXPECT_EQ(SendMessageW(hd, HDM_GETITEMCOUNT, 0, 0), 2);
}

TEST_F(HeaderTest, HitTests)
{
    // The border at x = 50 belongs to the item on its left, so both 49 and 52 hit the divider of
    // item 0. The items end at 180, which makes 250 nowhere although the control is 300 wide.
    struct Case {
        int x, y, item;
        UINT flags;
    } cases[] = {
        {20, 5, 0, HHT_ONHEADER},  {49, 5, 0, HHT_ONDIVIDER}, {52, 5, 0, HHT_ONDIVIDER},
        {80, 5, 1, HHT_ONHEADER},  {250, 5, -1, HHT_NOWHERE}, {-3, 5, -1, HHT_TOLEFT},
        {20, 30, -1, HHT_BELOW},
    };
    for (const Case &c : cases) {
        HDHITTESTINFO ht = {};
        ht.pt = POINT{c.x, c.y};
        EXPECT_EQ(SendMessageW(hd, HDM_HITTEST, 0, (LPARAM)&ht), c.item) << c.x;
        EXPECT_EQ(ht.flags, c.flags) << c.x;
    }
}

TEST_F(HeaderTest, ClickAndDividerDrag)
{
    Click(hd, 80, 5);
    EXPECT_EQ(Codes(), std::vector<int>{(int)HDN_ITEMCLICKW});
    parent.Clear();

    // Grabbing the divider at 50 and letting go at 70 adds 20 to the width of 50. Each move
    // reports one HDN_TRACK, and the change itself is asked for and made after HDN_ENDTRACK.
    SendMessageW(hd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(50, 5));
    SendMessageW(hd, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(60, 5));
    SendMessageW(hd, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(70, 5));
    SendMessageW(hd, WM_LBUTTONUP, 0, MAKELONG(70, 5));
    std::vector<int> want = {(int)HDN_BEGINTRACKW, (int)HDN_TRACKW,        (int)HDN_TRACKW,
                             (int)HDN_ENDTRACKW,   (int)HDN_ITEMCHANGINGW, (int)HDN_ITEMCHANGEDW};
    EXPECT_EQ(Codes(), want);
    RECT r = {};
    SendMessageW(hd, HDM_GETITEMRECT, 0, (LPARAM)&r);
    EXPECT_EQ(r.right, 70);

    // a veto of the change keeps the width; a veto of the start stops the drag
    parent.Clear();
    parent.onNotify = [](NMHDR *h) -> LRESULT { return h->code == HDN_ITEMCHANGINGW; };
    // No move is sent here: the release at 90 alone would make the width 90, but the veto leaves
    // it at 70.
    SendMessageW(hd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(70, 5));
    SendMessageW(hd, WM_LBUTTONUP, 0, MAKELONG(90, 5));
    SendMessageW(hd, HDM_GETITEMRECT, 0, (LPARAM)&r);
    EXPECT_EQ(r.right, 70);
    parent.Clear();
    parent.onNotify = [](NMHDR *h) -> LRESULT { return h->code == HDN_BEGINTRACKW; };
    SendMessageW(hd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(70, 5));
    SendMessageW(hd, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(90, 5));
    SendMessageW(hd, WM_LBUTTONUP, 0, MAKELONG(90, 5));
    // A refused start means that neither tracking, an end nor a width change is reported for the
    // moves that follow.
    EXPECT_EQ(Codes(), std::vector<int>{(int)HDN_BEGINTRACKW});
}

} // namespace
