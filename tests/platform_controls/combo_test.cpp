// Combo boxes: the notification orders of choosing by mouse and by key,
// open and closed, Escape and focus loss; the messages that change the
// selection silently; owner-drawn items; the edit field of CBS_DROPDOWN;
// bad indexes.
#include "uifixture.h"

namespace {

using namespace uifx;

const UINT kId = 120;

class Combos : public ControlTest {
protected:
    HWND Combo(DWORD style, std::vector<std::u16string> items = {u"Letter", u"Legal", u"A4", u"A5", u"B5"})
    {
        HWND c = Make(u"ComboBox", NULL, style | WS_VSCROLL, 10, 10, 150, 200, kId);
        for (const auto &s : items)
            SendMessageW(c, CB_ADDSTRING, 0, (LPARAM)s.c_str());
        return c;
    }
    static COMBOBOXINFO Info(HWND c)
    {
        COMBOBOXINFO info = {};
        info.cbSize = sizeof info;
        SendMessageW(c, CB_GETCOMBOBOXINFO, 0, (LPARAM)&info);
        return info;
    }
    // The middle of item i of the combo box's list.
    static int ItemY(HWND c, int i)
    {
        RECT r = {};
        SendMessageW(Info(c).hwndList, LB_GETITEMRECT, (WPARAM)i, (LPARAM)&r);
        return (r.top + r.bottom) / 2;
    }
    // The selection as each notification arrives, next to the codes.
    void ProbeSelection()
    {
        P().probe = [](HWND from) { return SendMessageW(from, CB_GETCURSEL, 0, 0); };
    }
    std::vector<std::pair<UINT, LRESULT>> Seen()
    {
        std::vector<std::pair<UINT, LRESULT>> out;
        for (const Heard &h : P().heard)
            if (h.msg == WM_COMMAND && h.id == kId)
                out.push_back({h.code, (LRESULT)h.data});
        return out;
    }
};

using Seq = std::vector<std::pair<UINT, LRESULT>>;

// The mouse: a press on the field drops the list (CBN_DROPDOWN); a click
// on an item gives CBN_SELENDOK (the selection already new), CBN_CLOSEUP,
// CBN_SELCHANGE.  A click on the selected item changes nothing.
TEST_F(Combos, ChoosingWithTheMouse)
{
    HWND c = Combo(CBS_DROPDOWNLIST);
    SendMessageW(c, CB_SETCURSEL, 0, 0);
    ProbeSelection();
    P().Clear();
    Click(c, 20, 8);
    EXPECT_EQ(Seen(), (Seq{{CBN_SETFOCUS, 0}, {CBN_DROPDOWN, 0}}));
    EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    HWND list = Info(c).hwndList;
    HWND active = GetActiveWindow();
    ASSERT_NE(active, list);
    P().Clear();
    Click(list, 10, ItemY(c, 3));
    EXPECT_EQ(Seen(), (Seq{{CBN_SELENDOK, 3}, {CBN_CLOSEUP, 3}, {CBN_SELCHANGE, 3}}));
    // The drop list is used without taking the activation.
    EXPECT_EQ(GetActiveWindow(), active);
    EXPECT_EQ(GetFocus(), c);
    EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_EQ(Text(c), u"A5");

    Click(c, 20, 8);
    P().Clear();
    Click(list, 10, ItemY(c, 3));
    EXPECT_EQ(Seen(), (Seq{{CBN_SELENDOK, 3}, {CBN_CLOSEUP, 3}}));

    // A press outside the dropped list cancels.
    Click(c, 20, 8);
    P().Clear();
    Press(list, 10, -40);
    EXPECT_EQ(Seen(), (Seq{{CBN_SELENDCANCEL, 3}, {CBN_CLOSEUP, 3}}));
}

// Keys on the closed list, in the dropped list, Enter, Escape, F4 and
// Alt+Down, each step with the notifications it gives and the selection
// they see.
TEST_F(Combos, ChoosingWithTheKeyboard)
{
    HWND c = Combo(CBS_DROPDOWNLIST);
    SendMessageW(c, WM_SETFOCUS, 0, 0);
    ProbeSelection();
    struct Step {
        const char *what;
        void (*act)(HWND);
        Seq seen;
        BOOL dropped;
    };
    const Step steps[] = {
        {"Down on the closed list", [](HWND h) { Key(h, VK_DOWN); }, {{CBN_SELENDOK, 0}, {CBN_SELCHANGE, 0}}, FALSE},
        {"Down again", [](HWND h) { Key(h, VK_DOWN); }, {{CBN_SELENDOK, 1}, {CBN_SELCHANGE, 1}}, FALSE},
        {"End", [](HWND h) { Key(h, VK_END); }, {{CBN_SELENDOK, 4}, {CBN_SELCHANGE, 4}}, FALSE},
        {"Down at the end", [](HWND h) { Key(h, VK_DOWN); }, {}, FALSE},
        {"Home", [](HWND h) { Key(h, VK_HOME); }, {{CBN_SELENDOK, 0}, {CBN_SELCHANGE, 0}}, FALSE},
        {"a letter", [](HWND h) { Type(h, u"a"); }, {{CBN_SELENDOK, 2}, {CBN_SELCHANGE, 2}}, FALSE},
        {"the letter again", [](HWND h) { Type(h, u"a"); }, {{CBN_SELENDOK, 3}, {CBN_SELCHANGE, 3}}, FALSE},
        {"F4 drops", [](HWND h) { Key(h, VK_F4); }, {{CBN_DROPDOWN, 3}}, TRUE},
        {"Up in the list", [](HWND h) { Key(h, VK_UP); }, {{CBN_SELCHANGE, 2}}, TRUE},
        {"Up again", [](HWND h) { Key(h, VK_UP); }, {{CBN_SELCHANGE, 1}}, TRUE},
        {"Enter", [](HWND h) { Key(h, VK_RETURN); }, {{CBN_SELENDOK, 1}, {CBN_CLOSEUP, 1}}, FALSE},
        {"Alt+Down drops", [](HWND h) { SysKey(h, VK_DOWN); }, {{CBN_DROPDOWN, 1}}, TRUE},
        {"Down in the list", [](HWND h) { Key(h, VK_DOWN); }, {{CBN_SELCHANGE, 2}}, TRUE},
        {"Escape", [](HWND h) { Key(h, VK_ESCAPE); }, {{CBN_SELENDCANCEL, 2}, {CBN_CLOSEUP, 2}}, FALSE},
        {"F4 drops again", [](HWND h) { Key(h, VK_F4); }, {{CBN_DROPDOWN, 2}}, TRUE},
        {"F4 closes", [](HWND h) { Key(h, VK_F4); }, {{CBN_SELENDOK, 2}, {CBN_CLOSEUP, 2}}, FALSE},
        {"Enter on the closed list", [](HWND h) { Key(h, VK_RETURN); }, {}, FALSE},
    };
    for (const Step &s : steps) {
        P().Clear();
        s.act(c);
        EXPECT_EQ(Seen(), s.seen) << s.what;
        EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), s.dropped) << s.what;
    }
}

// The focus leaving with the list dropped: CBN_SELENDCANCEL, CBN_CLOSEUP,
// CBN_KILLFOCUS.  The dialog manager is asked for all keys while dropped.
TEST_F(Combos, FocusLossWithTheListDropped)
{
    HWND c = Combo(CBS_DROPDOWNLIST);
    HWND other = Make(u"Button", u"OK", BS_PUSHBUTTON, 200, 10, 60, 20, 121);
    Click(c, 20, 8);
    EXPECT_EQ(SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
    P().Clear();
    FocusTo(other);
    EXPECT_EQ(P().Codes(kId), (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}));
    EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_EQ(SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
}

// The program's messages change the selection without a word to the
// parent; out-of-range indexes answer CB_ERR.
TEST_F(Combos, ProgramMessagesAreSilentAndCheckIndexes)
{
    HWND c = Combo(CBS_DROPDOWNLIST);
    P().Clear();
    EXPECT_EQ(SendMessageW(c, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageW(c, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)u"le"), 0);
    EXPECT_EQ(SendMessageW(c, WM_SETTEXT, 0, (LPARAM)u"b5"), TRUE);
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 4);
    SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(P().Codes(kId), (std::vector<UINT>{CBN_DROPDOWN, CBN_CLOSEUP}));

    WCHAR buf[16];
    RECT r;
    struct Case {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    };
    const Case cases[] = {
        {CB_SETCURSEL, 5, 0},           {CB_SETCURSEL, (WPARAM)-1, 0},     {CB_GETLBTEXT, 5, (LPARAM)buf},
        {CB_GETLBTEXT, 0, 0},           {CB_GETLBTEXTLEN, 9, 0},            {CB_GETITEMDATA, 5, 0},
        {CB_SETITEMDATA, 5, 7},         {CB_DELETESTRING, 5, 0},            {CB_INSERTSTRING, 9, (LPARAM)u"x"},
        {CB_FINDSTRING, (WPARAM)-1, (LPARAM)u"zz"}, {CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"A"},
        {CB_SELECTSTRING, (WPARAM)-1, (LPARAM)u"zz"}, {CB_GETEDITSEL, 0, 0}, {CB_SETEDITSEL, 0, 0},
        {CB_SETITEMHEIGHT, 0, 0},       {CB_GETDROPPEDCONTROLRECT, 0, 0},  {WM_SETTEXT, 0, (LPARAM)u"none"},
        {CB_ADDSTRING, 0, 0},
    };
    (void)r;
    for (const Case &k : cases)
        EXPECT_EQ(SendMessageW(c, k.msg, k.wp, k.lp), CB_ERR) << std::hex << k.msg << " " << k.wp;
    // CB_SETCURSEL with -1 or a bad index clears the selection.
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(c), u"");
    EXPECT_EQ(SendMessageW(c, CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageW(c, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"a4"), 2);
    EXPECT_EQ(SendMessageW(c, CB_GETLBTEXTLEN, 1, 0), 5);
    EXPECT_EQ(SendMessageW(c, CB_DELETESTRING, 0, 0), 4);
    EXPECT_EQ(SendMessageW(c, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessageW(c, CB_GETCOUNT, 0, 0), 0);
    // Huge strings go in whole.
    std::u16string huge(70000, u'h');
    EXPECT_EQ(SendMessageW(c, CB_ADDSTRING, 0, (LPARAM)huge.c_str()), 0);
    EXPECT_EQ(SendMessageW(c, CB_GETLBTEXTLEN, 0, 0), 70000);
    EXPECT_TRUE(P().Codes(kId).size() == 2);
}

// The smaller messages: item data, extended UI, heights, dropped width and
// rectangle, and the combo box's parts.
TEST_F(Combos, SettingsAndParts)
{
    HWND c = Combo(CBS_DROPDOWNLIST | CBS_SORT, {u"b", u"c", u"a"});
    EXPECT_EQ(Text(c), u"");
    WCHAR buf[8] = {};
    SendMessageW(c, CB_GETLBTEXT, 0, (LPARAM)buf);
    EXPECT_EQ(std::u16string(buf), u"a");
    EXPECT_EQ(SendMessageW(c, CB_SETITEMDATA, 1, 0x1234), TRUE);
    EXPECT_EQ(SendMessageW(c, CB_GETITEMDATA, 1, 0), 0x1234);
    EXPECT_EQ(SendMessageW(c, CB_GETEXTENDEDUI, 0, 0), FALSE);
    EXPECT_EQ(SendMessageW(c, CB_SETEXTENDEDUI, TRUE, 0), CB_OKAY);
    EXPECT_EQ(SendMessageW(c, CB_GETEXTENDEDUI, 0, 0), TRUE);
    // With the extended UI Down drops the list.
    SendMessageW(c, WM_SETFOCUS, 0, 0);
    P().Clear();
    Key(c, VK_DOWN);
    EXPECT_EQ(P().Codes(kId), (std::vector<UINT>{CBN_DROPDOWN}));
    Key(c, VK_ESCAPE);
    // The closed box is its field's item, a pixel above and below it and
    // the two-pixel edge: the font's height and two for a plain field.
    RECT wr = {};
    TEXTMETRICW tm = {};
    HDC fdc = GetDC(c);
    HGDIOBJ oldFont = SelectObject(fdc, (HGDIOBJ)SendMessageW(c, WM_GETFONT, 0, 0));
    GetTextMetricsW(fdc, &tm);
    SelectObject(fdc, oldFont);
    ReleaseDC(c, fdc);
    EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, (WPARAM)-1, 0), tm.tmHeight + 2);
    GetWindowRect(c, &wr);
    EXPECT_EQ(wr.bottom - wr.top, tm.tmHeight + 8);
    EXPECT_EQ(SendMessageW(c, CB_SETITEMHEIGHT, (WPARAM)-1, 24), CB_OKAY);
    EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, (WPARAM)-1, 0), 24);
    GetWindowRect(c, &wr);
    EXPECT_EQ(wr.bottom - wr.top, 30);
    EXPECT_EQ(SendMessageW(c, CB_SETITEMHEIGHT, 0, 18), CB_OKAY);
    EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, 0, 0), 18);
    EXPECT_EQ(SendMessageW(c, CB_SETDROPPEDWIDTH, 300, 0), 300);
    EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDWIDTH, 0, 0), 300);
    EXPECT_EQ(SendMessageW(c, CB_SETDROPPEDWIDTH, 10, 0), 150); // never narrower than the box
    RECT r = {};
    EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&r), TRUE);
    EXPECT_EQ(r.bottom - r.top, 200);
    COMBOBOXINFO info = Info(c);
    EXPECT_EQ(info.hwndCombo, c);
    EXPECT_EQ(info.hwndItem, c);
    EXPECT_NE(info.hwndList, (HWND)NULL);
    EXPECT_EQ(SendMessageW(info.hwndList, LB_GETCOUNT, 0, 0), 3);
    EXPECT_LT(info.rcItem.right, info.rcButton.left + 1);
    COMBOBOXINFO bad = {};
    bad.cbSize = 12;
    EXPECT_EQ(SendMessageW(c, CB_GETCOMBOBOXINFO, 0, (LPARAM)&bad), FALSE);
}

// A box with a frame of its own (a client edge, a border) is made as much
// higher as its frame takes, and keeps its width: the closed field is as
// high as in a plain box.  Sized from its client area alone, it used to
// shrink by its frame on every size it set itself, without end.
TEST_F(Combos, AFramedBoxKeepsItsWidthAndGetsItsFieldHeight)
{
    HWND plain = Combo(CBS_DROPDOWNLIST);
    RECT pr = {};
    GetWindowRect(plain, &pr);
    for (DWORD ex : {(DWORD)WS_EX_CLIENTEDGE, (DWORD)(WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME)}) {
        HWND c = Make(u"ComboBox", NULL, CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 200, kId + 1, ex);
        RECT wr = {}, cr = {};
        GetWindowRect(c, &wr);
        GetClientRect(c, &cr);
        EXPECT_EQ(wr.right - wr.left, 150) << ex;
        EXPECT_EQ(cr.bottom, pr.bottom - pr.top) << ex;
        EXPECT_GT(wr.bottom - wr.top, cr.bottom) << ex;
        DestroyWindow(c);
    }
}

// CBS_DROPDOWN: an edit child; typing in it gives CBN_EDITUPDATE and
// CBN_EDITCHANGE, the selection messages rewrite it silently.
TEST_F(Combos, DropDownHasAnEditField)
{
    HWND c = Combo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    HWND edit = Info(c).hwndItem;
    ASSERT_NE(edit, c);
    P().Clear();
    SendMessageW(c, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(Text(c), u"A4");
    EXPECT_EQ(Text(edit), u"A4");
    EXPECT_TRUE(P().Codes(kId).empty());
    EXPECT_EQ(SendMessageW(c, CB_GETEDITSEL, 0, 0), MAKELONG(0, 2));
    // The focus given to the combo box goes on to its edit field, and the
    // parent hears of it once.
    FocusTo(c);
    EXPECT_EQ(P().Codes(kId), (std::vector<UINT>{CBN_SETFOCUS}));
    P().Clear();
    EXPECT_EQ(SendMessageW(c, CB_SETEDITSEL, 0, MAKELONG(1, 2)), TRUE);
    DWORD a = 0, b = 0;
    SendMessageW(c, CB_GETEDITSEL, (WPARAM)&a, (LPARAM)&b);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    Type(edit, u"x");
    EXPECT_EQ(Text(c), u"Ax");
    EXPECT_EQ(P().Codes(kId), (std::vector<UINT>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
    EXPECT_EQ(SendMessageW(c, CB_LIMITTEXT, 3, 0), TRUE);
    Type(edit, u"yz");
    EXPECT_EQ(Text(c), u"Axy");
    // The list keys typed in the edit field go to the combo box.
    P().Clear();
    Key(edit, VK_DOWN);
    EXPECT_EQ(P().Codes(kId), (std::vector<UINT>{CBN_SELENDOK, CBN_SELCHANGE}));
    EXPECT_EQ(Text(c), u"A5");
}

// Owner-drawn combo boxes: WM_MEASUREITEM for the selection field (-1)
// and the list at creation, WM_DRAWITEM for the field with
// ODS_COMBOBOXEDIT, WM_DELETEITEM for each item on reset, WM_COMPAREITEM
// for sorted items without strings.
TEST_F(Combos, OwnerDrawnItems)
{
    P().measureHeight = 16;
    HWND c = Make(u"ComboBox", NULL, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT, 0, 0, 120, 150, kId);
    std::vector<Heard> m = P().Of(WM_MEASUREITEM);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].code, (UINT)-1);
    EXPECT_EQ(m[1].code, 0u);
    for (const Heard &h : m) {
        EXPECT_EQ(h.type, (UINT)ODT_COMBOBOX);
        EXPECT_EQ(h.id, kId);
    }
    EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, (WPARAM)-1, 0), 16);
    // The closed box follows the measured field: 16 and 6.
    RECT wr = {};
    GetWindowRect(c, &wr);
    EXPECT_EQ(wr.bottom - wr.top, 22);
    EXPECT_EQ(Info(c).rcItem.bottom - Info(c).rcItem.top, 16);
    for (ULONG_PTR d : {300, 100, 200})
        EXPECT_NE(SendMessageW(c, CB_ADDSTRING, 0, (LPARAM)d), CB_ERR);
    std::vector<Heard> cmp = P().Of(WM_COMPAREITEM);
    ASSERT_FALSE(cmp.empty());
    EXPECT_EQ(cmp[0].type, (UINT)ODT_COMBOBOX);
    EXPECT_EQ(cmp[0].from, c);
    EXPECT_EQ(SendMessageW(c, CB_GETITEMDATA, 0, 0), 100);
    EXPECT_EQ(SendMessageW(c, CB_GETITEMDATA, 2, 0), 300);

    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP surface = CreateBitmap(120, 40, 1, 32, NULL);
    HGDIOBJ old = SelectObject(dc, surface);
    SendMessageW(c, CB_SETCURSEL, 1, 0);
    SendMessageW(c, WM_SETFOCUS, 0, 0);
    P().Clear();
    SendMessageW(c, WM_PRINTCLIENT, (WPARAM)dc, 0);
    std::vector<Heard> d = P().Of(WM_DRAWITEM);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].code, 1u);
    EXPECT_EQ(d[0].type, (UINT)ODT_COMBOBOX);
    EXPECT_EQ(d[0].data, 200u);
    EXPECT_EQ(d[0].state, (UINT)(ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS));
    EXPECT_EQ(d[0].from, c);
    // Nothing selected: itemID -1.
    SendMessageW(c, CB_SETCURSEL, (WPARAM)-1, 0);
    SendMessageW(c, WM_KILLFOCUS, 0, 0);
    P().Clear();
    SendMessageW(c, WM_PRINTCLIENT, (WPARAM)dc, 0);
    ASSERT_EQ(P().Of(WM_DRAWITEM).size(), 1u);
    EXPECT_EQ(P().Of(WM_DRAWITEM)[0].code, (UINT)-1);
    EXPECT_EQ(P().Of(WM_DRAWITEM)[0].state, (UINT)ODS_COMBOBOXEDIT);
    // The dropped list's items are drawn for the combo box too.
    SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
    P().Clear();
    SendMessageW(Info(c).hwndList, WM_PRINTCLIENT, (WPARAM)dc, 0);
    d = P().Of(WM_DRAWITEM);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[2].type, (UINT)ODT_COMBOBOX);
    EXPECT_EQ(d[2].state & ODS_COMBOBOXEDIT, 0u);
    SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);

    P().Clear();
    SendMessageW(c, CB_RESETCONTENT, 0, 0);
    std::vector<Heard> del = P().Of(WM_DELETEITEM);
    ASSERT_EQ(del.size(), 3u);
    for (UINT i = 0; i < 3; i++) {
        EXPECT_EQ(del[i].type, (UINT)ODT_COMBOBOX);
        EXPECT_EQ(del[i].code, i);
        EXPECT_EQ(del[i].data, (ULONG_PTR)(100 * (i + 1)));
        EXPECT_EQ(del[i].from, c);
    }
    // Variable heights: one WM_MEASUREITEM per item added.
    P().Clear();
    HWND v = Make(u"ComboBox", NULL, CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, 0, 0, 120, 150, kId + 1);
    EXPECT_EQ(P().Of(WM_MEASUREITEM).size(), 1u); // the field only
    SendMessageW(v, CB_ADDSTRING, 0, 4);
    ASSERT_EQ(P().Of(WM_MEASUREITEM).size(), 2u);
    EXPECT_EQ(P().Of(WM_MEASUREITEM)[1].data, 4u);
    EXPECT_EQ(SendMessageW(v, CB_GETITEMHEIGHT, 0, 0), 20);
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
}

} // namespace
