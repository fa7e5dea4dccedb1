// List boxes: selection by mouse and keys with LBN_SELCHANGE, sorting and
// finding, owner-drawn items, keyboard hooks, scrolling and bad indexes.
#include "uifixture.h"

namespace {

using namespace uifx;

class Lists : public ControlTest {
protected:
    HWND List(DWORD style, std::vector<std::u16string> items = {u"alpha", u"beta", u"gamma", u"delta"},
              int cy = 120, UINT id = 70)
    {
        HWND l = Make(u"ListBox", NULL, style, 10, 10, 150, cy, id);
        for (const auto &s : items)
            SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)s.c_str());
        return l;
    }
    int ItemY(HWND l, int i)
    {
        RECT r = {};
        SendMessageW(l, LB_GETITEMRECT, (WPARAM)i, (LPARAM)&r);
        return (r.top + r.bottom) / 2;
    }
};

std::u16string ItemText(HWND l, int i)
{
    WCHAR buf[64] = {};
    LRESULT n = SendMessageW(l, LB_GETTEXT, (WPARAM)i, (LPARAM)buf);
    return n < 0 ? u"<err>" : std::u16string(buf, (size_t)n);
}

// A click on another item and each selection key give LBN_SELCHANGE; a
// click on the selected item and a key that cannot move give none.
TEST_F(Lists, SelectionChangesByMouseAndKeys)
{
    HWND l = List(LBS_NOTIFY);
    P().Clear();
    Click(l, 5, ItemY(l, 2));
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(P().Codes(70), (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE}));
    P().Clear();
    Click(l, 5, ItemY(l, 2));
    EXPECT_TRUE(P().Codes(70).empty());
    struct Step {
        UINT vk;
        LRESULT sel;
        bool notified;
    };
    const Step steps[] = {{VK_DOWN, 3, true}, {VK_DOWN, 3, false}, {VK_UP, 2, true},
                          {VK_HOME, 0, true}, {VK_UP, 0, false},   {VK_END, 3, true}};
    for (const Step &s : steps) {
        P().Clear();
        Key(l, s.vk);
        EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), s.sel) << s.vk;
        EXPECT_EQ(P().Codes(70), s.notified ? std::vector<UINT>{LBN_SELCHANGE} : std::vector<UINT>{}) << s.vk;
    }
    // A letter picks the next item starting with it.
    P().Clear();
    Type(l, u"b");
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(P().Codes(70), (std::vector<UINT>{LBN_SELCHANGE}));
    // LB_SETCURSEL says nothing; without LBS_NOTIFY the user's changes
    // say nothing either; the double click does with it.
    P().Clear();
    EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 0, 0), 0);
    EXPECT_TRUE(P().Codes(70).empty());
    DoubleClick(l, 5, ItemY(l, 3));
    EXPECT_EQ(P().Codes(70), (std::vector<UINT>{LBN_SELCHANGE, LBN_DBLCLK}));
    HWND quiet = List(0, {u"a", u"b"}, 60, 71);
    P().Clear();
    Click(quiet, 5, ItemY(quiet, 1));
    Key(quiet, VK_UP);
    EXPECT_EQ(P().Codes(71), (std::vector<UINT>{LBN_SETFOCUS}));
    EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 0);
}

// Sorted lists order without regard to case; the finders match a prefix
// or the whole text, without regard to case, from the item after start,
// wrapping.
TEST_F(Lists, SortingAndFinding)
{
    HWND l = List(LBS_SORT, {u"pear", u"Apple", u"banana", u"apricot", u"Cherry"});
    const std::u16string order[] = {u"Apple", u"apricot", u"banana", u"Cherry", u"pear"};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(ItemText(l, i), order[i]);
    // An insert goes where it is told even in a sorted list.
    EXPECT_EQ(SendMessageW(l, LB_INSERTSTRING, 0, (LPARAM)u"zebra"), 0);
    EXPECT_EQ(SendMessageW(l, LB_INSERTSTRING, (WPARAM)-1, (LPARAM)u"aardvark"), 6);
    struct Find {
        UINT msg;
        int start;
        LPCWSTR text;
        LRESULT want;
    };
    const Find finds[] = {
        {LB_FINDSTRING, -1, u"ap", 1},       {LB_FINDSTRING, 1, u"ap", 2},        {LB_FINDSTRING, 2, u"AP", 1},
        {LB_FINDSTRING, -1, u"zz", LB_ERR},  {LB_FINDSTRINGEXACT, -1, u"APPLE", 1}, {LB_FINDSTRINGEXACT, -1, u"app", LB_ERR},
        {LB_FINDSTRING, 99, u"pear", 5},     {LB_SELECTSTRING, -1, u"ch", 4},    {LB_SELECTSTRING, -1, u"x", LB_ERR},
    };
    for (const Find &f : finds)
        EXPECT_EQ(SendMessageW(l, f.msg, (WPARAM)f.start, (LPARAM)f.text), f.want) << f.msg << " " << f.start;
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 4); // the one LB_SELECTSTRING found
}

// Tab stops are taken only by a list made with LBS_USETABSTOPS; its items
// keep their tabs.
TEST_F(Lists, TabStopsNeedTheirStyle)
{
    INT stop = 140;
    HWND plain = List(0, {u"a\tb"});
    EXPECT_EQ(SendMessageW(plain, LB_SETTABSTOPS, 1, (LPARAM)&stop), FALSE);
    HWND tabbed = List(LBS_USETABSTOPS, {u"name\t(210 x 297mm)"}, 120, 71);
    EXPECT_EQ(SendMessageW(tabbed, LB_SETTABSTOPS, 1, (LPARAM)&stop), TRUE);
    EXPECT_EQ(SendMessageW(tabbed, LB_SETTABSTOPS, 0, 0), TRUE);
    EXPECT_EQ(ItemText(tabbed, 0), u"name\t(210 x 297mm)");
    UpdateWindow(tabbed);
}

// Out-of-range indexes answer LB_ERR and change nothing; the multiple-
// selection messages fail on a single-selection list.
TEST_F(Lists, BadIndexesAnswerError)
{
    HWND l = List(0);
    WCHAR buf[16];
    RECT r;
    int items[4];
    struct Case {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    };
    const Case cases[] = {
        {LB_GETTEXT, 4, (LPARAM)buf},     {LB_GETTEXT, (WPARAM)-1, (LPARAM)buf}, {LB_GETTEXT, 0, 0},
        {LB_GETTEXTLEN, 4, 0},            {LB_GETITEMDATA, 9, 0},                 {LB_SETITEMDATA, 4, 1},
        {LB_DELETESTRING, 4, 0},          {LB_SETCURSEL, 4, 0},                   {LB_SETCURSEL, (WPARAM)-1, 0},
        {LB_GETSEL, 4, 0},                {LB_INSERTSTRING, 5, (LPARAM)u"x"},    {LB_GETITEMRECT, 7, (LPARAM)&r},
        {LB_SETTOPINDEX, 4, 0},           {LB_SETSEL, TRUE, 0},                   {LB_GETSELCOUNT, 0, 0},
        {LB_GETSELITEMS, 4, (LPARAM)items}, {LB_SETITEMHEIGHT, 0, 256},          {LB_ADDSTRING, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SendMessageW(l, c.msg, c.wp, c.lp), LB_ERR) << std::hex << c.msg << " " << c.wp;
    EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), LB_ERR);
    // Huge strings go in whole.
    std::u16string huge(70000, u'h');
    LRESULT i = SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)huge.c_str());
    EXPECT_EQ(SendMessageW(l, LB_GETTEXTLEN, (WPARAM)i, 0), 70000);
}

// Multiple selection: each click toggles, the selection messages work.
TEST_F(Lists, MultipleSelection)
{
    HWND l = List(LBS_MULTIPLESEL | LBS_NOTIFY);
    P().Clear();
    Click(l, 5, ItemY(l, 1));
    Click(l, 5, ItemY(l, 3));
    Click(l, 5, ItemY(l, 1));
    EXPECT_EQ(P().Codes(70), (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
    EXPECT_EQ(SendMessageW(l, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(l, LB_SETSEL, TRUE, 0), LB_OKAY);
    int items[4] = {};
    EXPECT_EQ(SendMessageW(l, LB_GETSELITEMS, 4, (LPARAM)items), 2);
    EXPECT_EQ(items[0], 0);
    EXPECT_EQ(items[1], 3);
    EXPECT_EQ(SendMessageW(l, LB_GETSELITEMS, 1, (LPARAM)items), 1);
    EXPECT_EQ(SendMessageW(l, LB_SETSEL, FALSE, -1), LB_OKAY);
    EXPECT_EQ(SendMessageW(l, LB_GETSELCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 1, 0), LB_ERR);
}

// Owner-drawn lists: WM_MEASUREITEM once for fixed items, per item for
// variable ones; WM_COMPAREITEM places items of a sorted list without
// strings; WM_DRAWITEM for each visible item; WM_DELETEITEM for each item
// removed.
TEST_F(Lists, OwnerDrawnItems)
{
    P().measureHeight = 20;
    HWND fixed = Make(u"ListBox", NULL, LBS_OWNERDRAWFIXED | LBS_SORT, 0, 0, 100, 100, 80);
    ASSERT_EQ(P().Of(WM_MEASUREITEM).size(), 1u);
    EXPECT_EQ(P().Of(WM_MEASUREITEM)[0].type, (UINT)ODT_LISTBOX);
    EXPECT_EQ(P().Of(WM_MEASUREITEM)[0].code, 0u);
    EXPECT_EQ(SendMessageW(fixed, LB_GETITEMHEIGHT, 0, 0), 20);
    for (ULONG_PTR d : {30, 10, 20})
        SendMessageW(fixed, LB_ADDSTRING, 0, (LPARAM)d);
    EXPECT_FALSE(P().Of(WM_COMPAREITEM).empty());
    EXPECT_EQ(SendMessageW(fixed, LB_GETITEMDATA, 0, 0), 10);
    EXPECT_EQ(SendMessageW(fixed, LB_GETITEMDATA, 1, 0), 20);
    EXPECT_EQ(SendMessageW(fixed, LB_GETITEMDATA, 2, 0), 30);
    EXPECT_EQ(SendMessageW(fixed, LB_FINDSTRING, (WPARAM)-1, 20), 1); // by data

    SendMessageW(fixed, LB_SETCURSEL, 1, 0);
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP surface = CreateBitmap(100, 100, 1, 32, NULL);
    HGDIOBJ old = SelectObject(dc, surface);
    P().Clear();
    SendMessageW(fixed, WM_PRINTCLIENT, (WPARAM)dc, 0);
    std::vector<Heard> draws = P().Of(WM_DRAWITEM);
    ASSERT_EQ(draws.size(), 3u);
    for (UINT i = 0; i < 3; i++) {
        EXPECT_EQ(draws[i].code, i);
        EXPECT_EQ(draws[i].type, (UINT)ODT_LISTBOX);
        EXPECT_EQ(draws[i].state & ODS_SELECTED, i == 1 ? (UINT)ODS_SELECTED : 0u);
        EXPECT_EQ(draws[i].data, (ULONG_PTR)(10 * (i + 1)));
    }
    P().Clear();
    SendMessageW(fixed, LB_DELETESTRING, 0, 0);
    SendMessageW(fixed, LB_RESETCONTENT, 0, 0);
    std::vector<Heard> dels = P().Of(WM_DELETEITEM);
    ASSERT_EQ(dels.size(), 3u);
    EXPECT_EQ(dels[0].data, 10u);
    EXPECT_EQ(dels[1].code, 0u);
    EXPECT_EQ(dels[1].data, 20u);
    EXPECT_EQ(dels[2].code, 1u);
    EXPECT_EQ(dels[2].data, 30u);
    EXPECT_EQ(dels[2].from, fixed);

    P().Clear();
    HWND var = Make(u"ListBox", NULL, LBS_OWNERDRAWVARIABLE, 0, 0, 100, 100, 81);
    EXPECT_TRUE(P().Of(WM_MEASUREITEM).empty());
    SendMessageW(var, LB_ADDSTRING, 0, 3);
    SendMessageW(var, LB_ADDSTRING, 0, 5);
    ASSERT_EQ(P().Of(WM_MEASUREITEM).size(), 2u);
    EXPECT_EQ(P().Of(WM_MEASUREITEM)[1].code, 1u);
    EXPECT_EQ(P().Of(WM_MEASUREITEM)[1].data, 5u);
    EXPECT_EQ(SendMessageW(var, LB_GETITEMHEIGHT, 1, 0), 25);
    EXPECT_EQ(SendMessageW(var, LB_GETITEMHEIGHT, 0, 0), 23);
    // Destroying the list reports what it held.
    P().Clear();
    DestroyWindow(var);
    EXPECT_EQ(P().Of(WM_DELETEITEM).size(), 2u);
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
}

// LBS_WANTKEYBOARDINPUT: the parent sees each key first and decides.
TEST_F(Lists, KeyboardInputGoesToTheParentFirst)
{
    HWND l = List(LBS_NOTIFY | LBS_WANTKEYBOARDINPUT);
    SendMessageW(l, LB_SETCURSEL, 1, 0);
    struct Case {
        LRESULT answer;
        UINT vk;
        LRESULT sel;
    };
    const Case cases[] = {{-2, VK_DOWN, 1}, {-1, VK_DOWN, 2}, {0, VK_DOWN, 0}, {3, 'X', 3}};
    for (const Case &c : cases) {
        P().vkeyAnswer = c.answer;
        P().Clear();
        Key(l, c.vk);
        ASSERT_FALSE(P().Of(WM_VKEYTOITEM).empty());
        Heard v = P().Of(WM_VKEYTOITEM)[0];
        EXPECT_EQ(v.code, c.vk);
        EXPECT_EQ(v.from, l);
        EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), c.sel) << c.answer;
    }
}

// A list longer than its height scrolls: the selection is kept in view,
// the scroll bar follows and WM_VSCROLL moves the top.
TEST_F(Lists, ScrollsWhenItemsOverflow)
{
    std::vector<std::u16string> many;
    for (int i = 0; i < 30; i++)
        many.push_back(u"item " + std::u16string(1, (char16_t)(u'A' + i)));
    HWND l = Make(u"ListBox", NULL, WS_VSCROLL | LBS_NOTIFY, 0, 0, 120, 100, 90);
    for (auto &s : many)
        SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)s.c_str());
    LRESULT h = SendMessageW(l, LB_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(h, 0);
    int rows = (int)(100 / h);
    EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 0);
    SendMessageW(l, LB_SETCURSEL, 20, 0);
    LRESULT top = SendMessageW(l, LB_GETTOPINDEX, 0, 0);
    EXPECT_LE(top, 20);
    EXPECT_GT(top + rows, 20);
    SCROLLINFO si = {sizeof si, SIF_ALL};
    ASSERT_TRUE(GetScrollInfo(l, SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(si.nPos, top);
    EXPECT_GT(si.nPage, 0u);
    SendMessageW(l, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), top + 1);
    SendMessageW(l, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 0);
    SendMessageW(l, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), 30 - (LRESULT)si.nPage);
    // Item from point: the item under the point, the high word set outside.
    SendMessageW(l, LB_SETTOPINDEX, 5, 0);
    LRESULT hit = SendMessageW(l, LB_ITEMFROMPOINT, 0, MAKELONG(5, h + 1));
    EXPECT_EQ(LOWORD(hit), 6);
    EXPECT_EQ(HIWORD(hit), 0);
    EXPECT_EQ(HIWORD(SendMessageW(l, LB_ITEMFROMPOINT, 0, MAKELONG(500, 1))), 1);
}

// A click on an overflowing list's own scroll bar: the list hears
// WM_VSCROLL with the part's code, then SB_ENDSCROLL, and scrolls.
std::vector<WORD> g_scrollCodes;
WNDPROC g_listProc;
LRESULT CALLBACK ScrollLogProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_VSCROLL)
        g_scrollCodes.push_back(LOWORD(w));
    return CallWindowProcW(g_listProc, h, m, w, l);
}

TEST_F(Lists, ClicksOnTheOwnScrollBarScroll)
{
    HWND l = Make(u"ListBox", NULL, WS_VSCROLL | LBS_NOTIFY, 0, 0, 120, 100, 91);
    for (int i = 0; i < 30; i++)
        SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)(u"row " + std::u16string(1, (char16_t)(u'A' + i))).c_str());
    g_listProc = (WNDPROC)SetWindowLongPtrW(l, GWLP_WNDPROC, (LONG_PTR)ScrollLogProc);
    RECT c;
    GetClientRect(l, &c);
    int bar = c.right + GetSystemMetrics(SM_CXVSCROLL) / 2, arrow = GetSystemMetrics(SM_CYVSCROLL);
    SCROLLINFO si = {sizeof si, SIF_ALL};
    ASSERT_TRUE(GetScrollInfo(l, SB_VERT, &si));
    int page = (int)si.nPage;
    struct {
        int y;
        WORD code;
        int top; // the top index after the click
    } steps[] = {
        {c.bottom - arrow / 2, SB_LINEDOWN, 1},
        {c.bottom - arrow / 2, SB_LINEDOWN, 2},
        {arrow / 2, SB_LINEUP, 1},
        {c.bottom - arrow - 2, SB_PAGEDOWN, 1 + page},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.y);
        g_scrollCodes.clear();
        Click(l, bar, s.y);
        EXPECT_EQ(g_scrollCodes, (std::vector<WORD>{s.code, SB_ENDSCROLL}));
        EXPECT_EQ(SendMessageW(l, LB_GETTOPINDEX, 0, 0), s.top);
        EXPECT_EQ(GetCapture(), nullptr);
    }
    // The press on the bar leaves the selection alone.
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), LB_ERR);
    SetWindowLongPtrW(l, GWLP_WNDPROC, (LONG_PTR)g_listProc);
}

} // namespace
