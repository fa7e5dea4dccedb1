// The list view in report mode: items and columns, states and the order of
// their notifications for the mouse and the keys, rectangles and hit tests.
#include "uifixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace uifx;

namespace {

// A click or an arrow key moves selection and focus together, so the tests expect both bits in one
// notification rather than one notification for each.
const UINT kSelFoc = LVIS_SELECTED | LVIS_FOCUSED;

// The list is not created in SetUp: each test calls Make first, with its own styles and number of
// rows, and lv stays NULL until then. The helpers reach the control through window messages alone,
// as a program would.
struct ListViewTest : ::testing::Test {
    RecordingParent parent;
    HWND lv = NULL;
    DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS;

    // Builds two columns, 100 and 60 wide, and fills each row with a name, a letter and a
    // parameter: row 2 holds "item2", "c" and 102. The tests take their expected texts and x
    // positions from these values.
    void Make(DWORD extra = 0, int rows = 4)
    {
        lv = parent.Child(WC_LISTVIEWW, u"", style | extra, 0, 0, 300, 200, 7);
        AddColumn(0, u"Name", 100);
        AddColumn(1, u"Size", 60);
        for (int i = 0; i < rows; i++) {
            std::u16string name = u"item";
            name += (char16_t)(u'0' + i);
            AddItem(i, name.c_str(), 100 + i);
            LVITEMW sub = {};
            sub.iSubItem = 1;
            // Both strings die at the end of this pass, so the later reads of the texts succeed
            // only if the control keeps copies of its own.
            std::u16string size(1, (char16_t)(u'a' + i));
            sub.pszText = (LPWSTR)size.c_str();
            SendMessageW(lv, LVM_SETITEMTEXTW, i, (LPARAM)&sub);
        }
        // Drops what the set-up reported, such as the inserts, so that a test starts with an empty
        // log.
        parent.Clear();
    }
    void SetUp() override {}
    void AddColumn(int i, const char16_t *text, int cx)
    {
        LVCOLUMNW c = {};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.pszText = (LPWSTR)text;
        c.cx = cx;
        // A failed ASSERT returns from this helper alone, not from the test, and it needs a void
        // function.
        ASSERT_EQ(SendMessageW(lv, LVM_INSERTCOLUMNW, i, (LPARAM)&c), i);
    }
    // Returns the index the control really used, which differs from i when i lies past the end.
    int AddItem(int i, const char16_t *text, LPARAM param)
    {
        LVITEMW it = {};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = i;
        it.pszText = (LPWSTR)text;
        it.lParam = param;
        return (int)SendMessageW(lv, LVM_INSERTITEMW, 0, (LPARAM)&it);
    }
    // The mask 0xFFFF takes in selection and focus as well as the state image in bits 12 to 15,
    // which the check box test masks out again.
    UINT State(int i) { return (UINT)SendMessageW(lv, LVM_GETITEMSTATE, i, 0xFFFF); }
    std::u16string Text(int i, int sub)
    {
        // Zeroed first, so a request the control does not answer reads as an empty string.
        WCHAR buf[64] = {0};
        LVITEMW it = {};
        it.iSubItem = sub;
        it.pszText = buf;
        it.cchTextMax = 64;
        SendMessageW(lv, LVM_GETITEMTEXTW, i, (LPARAM)&it);
        return std::u16string((const char16_t *)buf);
    }
    RECT ItemRect(int i, int code)
    {
        // The field left carries the wanted part into the call and comes back as a coordinate, so
        // the record has to be set up anew for each request.
        RECT r = {code, 0, 0, 0};
        EXPECT_TRUE(SendMessageW(lv, LVM_GETITEMRECT, i, (LPARAM)&r));
        return r;
    }
    POINT Centre(int i)
    {
        // Taken from the label and not the whole row, so that a click there hits the text area of
        // the first column.
        RECT r = ItemRect(i, LVIR_LABEL);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The state notifications: (code, item, old, new).
    std::vector<std::vector<int>> Changes()
    {
        // Leaves out clicks, key reports and inserts, and keeps the rest in order of arrival, so a
        // whole sequence can be compared at once.
        std::vector<std::vector<int>> out;
        for (const Heard &e : parent.Of(WM_NOTIFY))
            if (e.code == (UINT)LVN_ITEMCHANGING || e.code == (UINT)LVN_ITEMCHANGED)
                out.push_back({(int)e.code, e.item, (int)e.oldState, (int)e.newState});
        return out;
    }
};

TEST_F(ListViewTest, ItemsSubitemsAndColumns)
{
    Make();
    EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(Text(2, 0), u"item2");
    EXPECT_EQ(Text(2, 1), u"c");
    // There is no column 5; the answer is an empty text, not an error.
    EXPECT_EQ(Text(2, 5), u"");

    LVITEMW it = {};
    it.mask = LVIF_PARAM | LVIF_TEXT;
    it.iItem = 3;
    WCHAR buf[4];
    it.pszText = buf;
    it.cchTextMax = 4; // truncated to three characters and a terminator
    ASSERT_TRUE(SendMessageW(lv, LVM_GETITEMW, 0, (LPARAM)&it));
    EXPECT_EQ(it.lParam, 103);
    EXPECT_EQ(std::u16string((const char16_t *)buf), u"ite");

    // inserting past the end appends; the insert is reported
    EXPECT_EQ(AddItem(99, u"last", 5), 4);
    ASSERT_EQ(parent.Of(WM_NOTIFY).size(), 1u);
    EXPECT_EQ(parent.Of(WM_NOTIFY)[0].code, (UINT)LVN_INSERTITEM);
    EXPECT_EQ(parent.Of(WM_NOTIFY)[0].item, 4);

    LVCOLUMNW c = {};
    WCHAR cbuf[16];
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = cbuf;
    c.cchTextMax = 16;
    ASSERT_TRUE(SendMessageW(lv, LVM_GETCOLUMNW, 1, (LPARAM)&c));
    EXPECT_EQ(c.cx, 60);
    EXPECT_EQ(std::u16string((const char16_t *)cbuf), u"Size");
    // The list keeps its columns in a header control of its own, so a width set or a column
    // deleted through the list must also show when the header is asked directly.
    HWND header = (HWND)SendMessageW(lv, LVM_GETHEADER, 0, 0);
    ASSERT_NE(header, (HWND)NULL);
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_TRUE(SendMessageW(lv, LVM_SETCOLUMNWIDTH, 1, 80));
    EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 1, 0), 80);
    HDITEMW hd = {};
    hd.mask = HDI_WIDTH;
    SendMessageW(header, HDM_GETITEMW, 1, (LPARAM)&hd);
    EXPECT_EQ(hd.cxy, 80);
    EXPECT_TRUE(SendMessageW(lv, LVM_DELETECOLUMN, 1, 0));
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 1);
}

TEST_F(ListViewTest, AutosizedColumnsFitTheWidestText)
{
    Make();
    int widest = (int)SendMessageW(lv, LVM_GETSTRINGWIDTHW, 0, (LPARAM)u"item0");
    ASSERT_GT(widest, 0);
    EXPECT_GT(SendMessageW(lv, LVM_GETSTRINGWIDTHW, 0, (LPARAM)u"item0 and more"), widest);
    EXPECT_EQ(SendMessageW(lv, LVM_GETSTRINGWIDTHW, 0, 0), 0);
    ASSERT_TRUE(SendMessageW(lv, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE));
    int w = (int)SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0);
    EXPECT_GE(w, widest);
    // The column may add some padding around the widest text, but less than 24 pixels.
    EXPECT_LT(w, widest + 24);
    // the last column with the header's measure fills the client width
    ASSERT_TRUE(SendMessageW(lv, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER));
    // Four rows need no vertical scroll bar, so the last column gets what the first leaves of the
    // full 300 pixels.
    EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 1, 0), 300 - w);
}

TEST_F(ListViewTest, ReportRectanglesFollowTheFontAndColumns)
{
    Make();
    HWND header = (HWND)SendMessageW(lv, LVM_GETHEADER, 0, 0);
    RECT hr = {};
    SendMessageW(header, HDM_GETITEMRECT, 0, (LPARAM)&hr);
    int headerH = hr.bottom;
    ASSERT_GT(headerH, 0);
    RECT b0 = ItemRect(0, LVIR_BOUNDS), b1 = ItemRect(1, LVIR_BOUNDS);
    int rowH = b0.bottom - b0.top;
    EXPECT_GT(rowH, 8);
    // Row 0 starts right below the header, since item rectangles count from the top of the list's
    // client area.
    EXPECT_EQ(b0.top, headerH);
    EXPECT_EQ(b1.top, b0.bottom);
    EXPECT_EQ(b0.left, 0);
    EXPECT_EQ(b0.right, 160); // both columns
    RECT label = ItemRect(1, LVIR_LABEL);
    EXPECT_EQ(label.right, 100);
    RECT icon = ItemRect(1, LVIR_ICON);
    EXPECT_EQ(icon.right, label.left);
    // The record carries two inputs: left names the part and top the subitem, here column 1. The
    // row, 2, goes in wp.
    RECT sub = {LVIR_BOUNDS, 1, 0, 0};
    ASSERT_TRUE(SendMessageW(lv, LVM_GETSUBITEMRECT, 2, (LPARAM)&sub));
    EXPECT_EQ(sub.left, 100);
    EXPECT_EQ(sub.right, 160);
    EXPECT_EQ(sub.top, b0.top + 2 * rowH);
    // The integer division counts whole rows only; a row cut off at the bottom is not part of the
    // page.
    EXPECT_EQ(SendMessageW(lv, LVM_GETCOUNTPERPAGE, 0, 0), (200 - headerH) / rowH);

    // a larger font makes taller rows
    LOGFONTW lf = {};
    // A negative height asks for the size of the characters instead of the whole cell, so the cell
    // may be taller still.
    lf.lfHeight = -24;
    HFONT big = CreateFontIndirectW(&lf);
    SendMessageW(lv, WM_SETFONT, (WPARAM)big, FALSE);
    RECT bb = ItemRect(0, LVIR_BOUNDS);
    EXPECT_GT(bb.bottom - bb.top, rowH);
    // The list goes back to the default font before the font is deleted, so that it does not hold
    // a dead handle.
    SendMessageW(lv, WM_SETFONT, 0, FALSE);
    DeleteObject(big);

    // hit tests: label, subitem, empty space below the items
    LVHITTESTINFO ht = {};
    ht.pt = Centre(2);
    EXPECT_EQ(SendMessageW(lv, LVM_HITTEST, 0, (LPARAM)&ht), 2);
    EXPECT_EQ(ht.flags, (UINT)LVHT_ONITEMLABEL);
    // x = 130 lies in the second column (100 to 160). The plain hit test misses there, because
    // without full-row selection a row is hit in its first column; the subitem test still finds
    // row 2 and column 1.
    ht.pt = POINT{130, ht.pt.y};
    EXPECT_EQ(SendMessageW(lv, LVM_HITTEST, 0, (LPARAM)&ht), -1);
    EXPECT_EQ(SendMessageW(lv, LVM_SUBITEMHITTEST, 0, (LPARAM)&ht), 2);
    EXPECT_EQ(ht.iSubItem, 1);
    ht.pt = POINT{50, 190};
    EXPECT_EQ(SendMessageW(lv, LVM_HITTEST, 0, (LPARAM)&ht), -1);
    EXPECT_EQ(ht.flags, (UINT)LVHT_NOWHERE);
}

TEST_F(ListViewTest, AClickDeselectsTheOthersThenSelectsAndReportsTheClick)
{
    Make();
    LVITEMW st = {};
    // Item 0 starts with selection and focus, so the click has something to take away. Log entries
    // from this and from the focus change are cleared before the click.
    st.state = st.stateMask = kSelFoc;
    SendMessageW(lv, LVM_SETITEMSTATE, 0, (LPARAM)&st);
    SendMessageW(lv, WM_SETFOCUS, 0, 0);
    parent.Clear();
    POINT p = Centre(2);
    Click(lv, p.x, p.y);
    // The old item loses its state before the new one gains it, and each step asks first
    // (CHANGING) and reports afterwards (CHANGED).
    std::vector<std::vector<int>> want = {
        {(int)LVN_ITEMCHANGING, 0, (int)kSelFoc, 0}, {(int)LVN_ITEMCHANGED, 0, (int)kSelFoc, 0},
        {(int)LVN_ITEMCHANGING, 2, 0, (int)kSelFoc}, {(int)LVN_ITEMCHANGED, 2, 0, (int)kSelFoc},
    };
    EXPECT_EQ(Changes(), want);
    ASSERT_FALSE(parent.heard.empty());
    // The click comes last, so a parent that handles it already sees the new selection.
    EXPECT_EQ(parent.heard.back().code, (UINT)NM_CLICK);
    EXPECT_EQ(parent.heard.back().item, 2);
    EXPECT_EQ(State(2), kSelFoc);
    EXPECT_EQ(State(0), 0u);
    EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 2);
    // The search starts after the given index, so from 2 it does not find item 2 again; -1 starts
    // at the top.
    EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, 2, LVNI_SELECTED), -1);
    EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED), 2);

    // a click on empty space clears the selection and reports item -1
    parent.Clear();
    Click(lv, 50, 190);
    // The selection goes but the focus stays on item 2, which gives the arrow keys a place to
    // start from.
    EXPECT_EQ(State(2), (UINT)LVIS_FOCUSED);
    EXPECT_EQ(parent.heard.back().code, (UINT)NM_CLICK);
    EXPECT_EQ(parent.heard.back().item, -1);
}

TEST_F(ListViewTest, ItemChangingVetoKeepsTheState)
{
    Make();
    parent.onNotify = [](NMHDR *h) -> LRESULT {
        NMLISTVIEW *nm = (NMLISTVIEW *)h;
        // The code is tested first: the field iItem is read only when the record really is an
        // NMLISTVIEW.
        return h->code == LVN_ITEMCHANGING && nm->iItem == 1;
    };
    POINT p = Centre(1);
    Click(lv, p.x, p.y);
    EXPECT_EQ(State(1), 0u);
    // After the refusal no CHANGED follows, so the log holds the question alone.
    std::vector<std::vector<int>> want = {{(int)LVN_ITEMCHANGING, 1, 0, (int)kSelFoc}};
    EXPECT_EQ(Changes(), want);
    LVITEMW st = {};
    st.state = st.stateMask = LVIS_SELECTED;
    // The veto covers changes made by message too, and the caller learns of it from FALSE; item 2
    // is not vetoed and goes through.
    EXPECT_FALSE(SendMessageW(lv, LVM_SETITEMSTATE, 1, (LPARAM)&st));
    EXPECT_TRUE(SendMessageW(lv, LVM_SETITEMSTATE, 2, (LPARAM)&st));
}

TEST_F(ListViewTest, ArrowKeysMoveSelectionAndFocusAfterLvnKeyDown)
{
    Make();
    FocusTo(lv); // the keys go to the focus
    struct Case {
        UINT vk;
        int from, to;
    } cases[] = {{VK_DOWN, 1, 2}, {VK_UP, 1, 0}, {VK_END, 0, 3}, {VK_HOME, 3, 0}, {VK_DOWN, 3, 3}};
    // Each case runs on the same list: the state is wiped from the items, put on the item from,
    // and the log cleared before the key. The last case presses Down on the last row, where the
    // selection has nowhere to go.
    for (const Case &c : cases) {
        LVITEMW st = {};
        st.stateMask = kSelFoc;
        // Index -1 addresses all items; state is still 0 under a mask of both bits, so this clears
        // them.
        SendMessageW(lv, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&st);
        st.state = kSelFoc;
        SendMessageW(lv, LVM_SETITEMSTATE, c.from, (LPARAM)&st);
        parent.Clear();
        Key(lv, c.vk);
        ASSERT_FALSE(parent.heard.empty());
        // The key is reported ahead of any state change, with the virtual key code in the item
        // field.
        EXPECT_EQ(parent.heard[0].code, (UINT)LVN_KEYDOWN);
        EXPECT_EQ(parent.heard[0].item, (int)c.vk);
        EXPECT_EQ(State(c.to), kSelFoc) << c.vk;
        if (c.from != c.to) {
            std::vector<std::vector<int>> want = {
                {(int)LVN_ITEMCHANGING, c.from, (int)kSelFoc, 0}, {(int)LVN_ITEMCHANGED, c.from, (int)kSelFoc, 0},
                {(int)LVN_ITEMCHANGING, c.to, 0, (int)kSelFoc}, {(int)LVN_ITEMCHANGED, c.to, 0, (int)kSelFoc},
            };
            EXPECT_EQ(Changes(), want) << c.vk;
        } else {
            // A key that leaves the selection where it is must not report a change, not even one
            // from an item to itself.
            EXPECT_TRUE(Changes().empty());
        }
    }
}

TEST_F(ListViewTest, SingleSelectionAndFocusStayUnique)
{
    Make(LVS_SINGLESEL);
    LVITEMW st = {};
    st.state = st.stateMask = kSelFoc;
    SendMessageW(lv, LVM_SETITEMSTATE, 0, (LPARAM)&st);
    // Giving item 3 the state has to take it from item 0, because this style allows one selected
    // item.
    SendMessageW(lv, LVM_SETITEMSTATE, 3, (LPARAM)&st);
    EXPECT_EQ(State(0), 0u);
    EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    // all at once: the focus and a single selection are not spread
    SendMessageW(lv, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&st);
    EXPECT_EQ(SendMessageW(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(ListViewTest, DeleteItemsAndTheDeleteAllRule)
{
    Make();
    EXPECT_TRUE(SendMessageW(lv, LVM_DELETEITEM, 1, 0));
    ASSERT_EQ(parent.Of(WM_NOTIFY).size(), 1u);
    EXPECT_EQ(parent.Of(WM_NOTIFY)[0].code, (UINT)LVN_DELETEITEM);
    EXPECT_EQ(parent.Of(WM_NOTIFY)[0].item, 1);
    // The rows behind the deleted one move up, so what was row 2 now answers at index 1.
    EXPECT_EQ(Text(1, 0), u"item2");

    // the parent lets the per-item notifications come
    parent.Clear();
    SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0);
    std::vector<Heard> n = parent.Of(WM_NOTIFY);
    // One notification for the whole operation, then one for each of the three rows left, in
    // rising order of index.
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[0].code, (UINT)LVN_DELETEALLITEMS);
    EXPECT_EQ(n[0].item, -1);
    for (int i = 1; i < 4; i++) {
        EXPECT_EQ(n[(size_t)i].code, (UINT)LVN_DELETEITEM);
        EXPECT_EQ(n[(size_t)i].item, i - 1);
    }
    EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 0);

    // TRUE from LVN_DELETEALLITEMS suppresses them
    AddItem(0, u"a", 1);
    AddItem(1, u"b", 2);
    parent.Clear();
    // A nonzero answer tells the list that the parent does not want to hear about the single rows.
    parent.onNotify = [](NMHDR *h) -> LRESULT { return h->code == LVN_DELETEALLITEMS; };
    SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0);
    ASSERT_EQ(parent.Of(WM_NOTIFY).size(), 1u);
    EXPECT_EQ(parent.Of(WM_NOTIFY)[0].code, (UINT)LVN_DELETEALLITEMS);
}

TEST_F(ListViewTest, DestroyingTheListReportsItsItemsGoing)
{
    Make(0, 2);
    // The parent window outlives the list here, so it still hears of the items while the list goes
    // down, just as if they had been deleted by message.
    DestroyWindow(lv);
    std::vector<int> codes;
    for (const Heard &e : parent.Of(WM_NOTIFY))
        codes.push_back(e.code);
    EXPECT_EQ(codes, (std::vector<int>{(int)LVN_DELETEALLITEMS, (int)LVN_DELETEITEM, (int)LVN_DELETEITEM}));
}

TEST_F(ListViewTest, CheckBoxesToggleByClickAndBySpace)
{
    Make();
    SendMessageW(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    EXPECT_EQ(SendMessageW(lv, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_CHECKBOXES);
    // State image 1 is the empty box and 2 the ticked one. The index is kept shifted up by 12
    // bits, so the states compare as 0x1000 and 0x2000.
    EXPECT_EQ(State(1) & LVIS_STATEIMAGEMASK, (UINT)INDEXTOSTATEIMAGEMASK(1));
    EXPECT_NE(SendMessageW(lv, LVM_GETIMAGELIST, LVSIL_STATE, 0), 0);

    // the box lies left of the label
    RECT icon = ItemRect(1, LVIR_ICON), label = ItemRect(1, LVIR_LABEL);
    LVHITTESTINFO ht = {};
    // Four pixels left of the icon part lands inside the box, at the middle height of the row.
    ht.pt = POINT{icon.left - 4, (label.top + label.bottom) / 2};
    EXPECT_EQ(SendMessageW(lv, LVM_HITTEST, 0, (LPARAM)&ht), 1);
    EXPECT_EQ(ht.flags, (UINT)LVHT_ONITEMSTATEICON);
    parent.Clear();
    Click(lv, ht.pt.x, ht.pt.y);
    EXPECT_EQ(State(1) & LVIS_STATEIMAGEMASK, (UINT)INDEXTOSTATEIMAGEMASK(2));
    // A click on the box changes the state image and nothing else: no selection or focus bits
    // appear in the log.
    std::vector<std::vector<int>> want = {
        {(int)LVN_ITEMCHANGING, 1, INDEXTOSTATEIMAGEMASK(1), INDEXTOSTATEIMAGEMASK(2)},
        {(int)LVN_ITEMCHANGED, 1, INDEXTOSTATEIMAGEMASK(1), INDEXTOSTATEIMAGEMASK(2)},
    };
    EXPECT_EQ(Changes(), want);

    // space toggles the focused item
    LVITEMW st = {};
    st.state = st.stateMask = kSelFoc;
    // The key acts on the focused item, so row 3 toggles although the click before was on row 1.
    SendMessageW(lv, LVM_SETITEMSTATE, 3, (LPARAM)&st);
    Key(lv, VK_SPACE);
    EXPECT_EQ(State(3) & LVIS_STATEIMAGEMASK, (UINT)INDEXTOSTATEIMAGEMASK(2));
    Key(lv, VK_SPACE);
    EXPECT_EQ(State(3) & LVIS_STATEIMAGEMASK, (UINT)INDEXTOSTATEIMAGEMASK(1));
}

TEST_F(ListViewTest, CallbackTextComesFromTheParent)
{
    Make(0, 0);
    // The list stores no text for this item and asks the parent with LVN_GETDISPINFOW whenever it
    // needs one. The parameter 42 lets the callback know the item again.
    AddItem(0, LPSTR_TEXTCALLBACKW, 42);
    parent.onNotify = [](NMHDR *h) -> LRESULT {
        if (h->code == LVN_GETDISPINFOW) {
            NMLVDISPINFOW *di = (NMLVDISPINFOW *)h;
            if (di->item.lParam == 42 && (di->item.mask & LVIF_TEXT)) {
                const char16_t *t = di->item.iSubItem == 0 ? u"from parent" : u"sub";
                int i = 0;
                // Stops one short of the buffer's size, so the terminator written after the loop
                // always has room.
                for (; t[i] && i < di->item.cchTextMax - 1; i++)
                    di->item.pszText[i] = t[i];
                di->item.pszText[i] = 0;
            }
        }
        return 0;
    };
    EXPECT_EQ(Text(0, 0), u"from parent");
    LVFINDINFOW fi = {};
    fi.flags = LVFI_STRING;
    // The search must ask the parent for the text as well, and it ignores case.
    fi.psz = u"FROM PARENT";
    EXPECT_EQ(SendMessageW(lv, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&fi), 0);
}

int CALLBACK Descending(LPARAM a, LPARAM b, LPARAM sort)
{
    // The third argument is the wp of LVM_SORTITEMS, 1 here, so it keeps the sign. For a = 0 and b
    // = 29 the result is 29, which puts 29 first. The parameters stay below 30, so nothing
    // overflows.
    return (int)(b - a) * (int)sort;
}

TEST_F(ListViewTest, FindSortAndScroll)
{
    Make(0, 0);
    for (int i = 0; i < 30; i++) {
        std::u16string s = u"row";
        // The letters start over after 26 rows, so rows 2 and 28 are both "rowC"; the search cases
        // need this duplicate.
        s += (char16_t)(u'A' + i % 26);
        AddItem(i, s.c_str(), i);
    }
    // The row given as start is itself left out. Looking for "rowc" from 2 therefore finds 28,
    // from 28 finds nothing, and from 28 with wrapping comes round to 2. The partial search
    // ignores case too.
    struct Case {
        UINT flags;
        const char16_t *text;
        LPARAM param;
        int start, expect;
    } cases[] = {
        {LVFI_STRING, u"rowc", 0, -1, 2},    {LVFI_STRING, u"rowc", 0, 2, 28},   {LVFI_STRING, u"rowc", 0, 28, -1},
        {LVFI_STRING | LVFI_WRAP, u"rowc", 0, 28, 2}, {LVFI_PARTIAL, u"ROWZ", 0, -1, 25},
        {LVFI_PARAM, nullptr, 17, -1, 17}, {LVFI_STRING, u"none", 0, -1, -1},
    };
    for (const Case &c : cases) {
        LVFINDINFOW fi = {};
        fi.flags = c.flags;
        fi.psz = c.text;
        fi.lParam = c.param;
        EXPECT_EQ(SendMessageW(lv, LVM_FINDITEMW, (WPARAM)(INT_PTR)c.start, (LPARAM)&fi), c.expect);
    }
    EXPECT_EQ(SendMessageW(lv, LVM_FINDITEMW, (WPARAM)-1, 0), -1);

    ASSERT_TRUE(SendMessageW(lv, LVM_SORTITEMS, 1, (LPARAM)Descending));
    LVITEMW it = {};
    it.mask = LVIF_PARAM;
    it.iItem = 0;
    SendMessageW(lv, LVM_GETITEMW, 0, (LPARAM)&it);
    // The comparison put the highest parameter first, so row 0 now carries 29.
    EXPECT_EQ(it.lParam, 29);

    int per = (int)SendMessageW(lv, LVM_GETCOUNTPERPAGE, 0, 0);
    ASSERT_GT(per, 0);
    EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 0);
    EXPECT_TRUE(SendMessageW(lv, LVM_ENSUREVISIBLE, 20, FALSE));
    // The list scrolls no further than needed, which makes row 20 the last on the page. With 10
    // rows to a page the top would be 11.
    EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 20 - per + 1);
    RECT r = ItemRect(20, LVIR_BOUNDS);
    EXPECT_LE(r.bottom, 200);
    RECT b = ItemRect(0, LVIR_BOUNDS);
    int rowH = b.bottom - b.top;
    // This message counts in pixels, so two rows back is twice the row height. A top of 11 would
    // become 9, which is 20 - 10 - 1.
    SendMessageW(lv, LVM_SCROLL, 0, -2 * rowH);
    EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 20 - per - 1);
}

// More rows than fit bring the vertical scroll bar, which narrows the list
// and scrolls it a row, a page or to a place; the wheel scrolls three rows a
// notch; with the rows gone again the bar goes.
TEST_F(ListViewTest, VerticalScrollBarComesWithTheRowsAndScrolls)
{
    Make(0, 3);
    RECT before = {};
    GetClientRect(lv, &before);
    // Three rows fit into the height, so no bar exists yet and the client area has its full width.
    EXPECT_EQ(GetWindowLongW(lv, GWL_STYLE) & WS_VSCROLL, 0);
    for (int i = 3; i < 40; i++)
        AddItem(i, u"row", i);
    EXPECT_NE(GetWindowLongW(lv, GWL_STYLE) & WS_VSCROLL, 0);
    RECT after = {};
    GetClientRect(lv, &after);
    EXPECT_EQ(after.right, before.right - GetSystemMetrics(SM_CXVSCROLL));
    int per = (int)SendMessageW(lv, LVM_GETCOUNTPERPAGE, 0, 0);
    ASSERT_GT(per, 2);
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(lv, SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    // The range runs over row indices and includes its end: 40 rows give 39, not 40.
    EXPECT_EQ(si.nMax, 39);
    EXPECT_EQ((int)si.nPage, per);
    // The cases build on each other, as each starts from the top row the one before it left. With
    // 10 rows to a page the tops run 1, 11, 10, 7, 10, 7, 30, 30, 0, 0. The repeated end positions
    // show that scrolling stops at both limits.
    struct Case {
        UINT msg;
        WPARAM wp;
        int top;
    } cases[] = {
        {WM_VSCROLL, SB_LINEDOWN, 1},
        {WM_VSCROLL, SB_PAGEDOWN, 1 + per},
        {WM_VSCROLL, SB_LINEUP, per},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), 7},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), 10},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 7},
        {WM_VSCROLL, SB_BOTTOM, 40 - per},
        {WM_VSCROLL, SB_LINEDOWN, 40 - per},
        {WM_VSCROLL, SB_TOP, 0},
        {WM_VSCROLL, SB_LINEUP, 0},
    };
    for (const Case &c : cases) {
        SendMessageW(lv, c.msg, c.wp, 0);
        EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), c.top) << c.msg << " " << c.wp;
        si.fMask = SIF_POS;
        GetScrollInfo(lv, SB_VERT, &si);
        // The bar's thumb has to agree with the top row after every kind of scroll, the wheel
        // included.
        EXPECT_EQ(si.nPos, c.top);
    }
    // The row at the top is drawn at the top of the rows.
    SendMessageW(lv, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), 0);
    // Rectangles follow the scroll, so row 5 now lies where row 0 did, right below the header.
    RECT first = ItemRect(5, LVIR_BOUNDS), header = {};
    GetWindowRect((HWND)SendMessageW(lv, LVM_GETHEADER, 0, 0), &header);
    EXPECT_EQ(first.top, header.bottom - header.top);
    EXPECT_TRUE(SendMessageW(lv, LVM_ENSUREVISIBLE, 39, FALSE));
    si.fMask = SIF_POS;
    GetScrollInfo(lv, SB_VERT, &si);
    EXPECT_EQ(si.nPos, 40 - per);
    SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(GetWindowLongW(lv, GWL_STYLE) & WS_VSCROLL, 0);
    AddItem(0, u"one", 0);
    // The old scroll position must not survive the emptied list, or the new row would lie out of
    // view.
    EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(GetWindowLongW(lv, GWL_STYLE) & WS_VSCROLL, 0);
}

// LVS_NOSCROLL keeps the bars away whatever the rows and columns.
TEST_F(ListViewTest, NoScrollStyleShowsNoBar)
{
    // Both directions overflow: 40 rows in a height of 200, and 100 + 60 + 400 = 560 pixels of
    // columns in a width of 300.
    Make(LVS_NOSCROLL, 40);
    AddColumn(2, u"Wide", 400);
    EXPECT_EQ(GetWindowLongW(lv, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
}

// Columns wider than the list bring the horizontal scroll bar, which
// shortens the list (a row less fits) and scrolls the columns a line, a page
// or to a place; the header, the item rectangles, hit tests and the origin
// follow the scroll.  With the vertical bar too, the page is the narrower
// client area; with the columns narrow again the bar goes and the view
// returns to the left.
TEST_F(ListViewTest, HorizontalScrollBarComesWithTheColumnsAndScrolls)
{
    Make(0, 3);
    RECT before = {};
    GetClientRect(lv, &before);
    EXPECT_EQ(GetWindowLongW(lv, GWL_STYLE) & WS_HSCROLL, 0);
    int perBefore = (int)SendMessageW(lv, LVM_GETCOUNTPERPAGE, 0, 0);
    AddColumn(2, u"Wide", 340); // 100 + 60 + 340 = 500 pixels
    EXPECT_NE(GetWindowLongW(lv, GWL_STYLE) & WS_HSCROLL, 0);
    // The lower bar takes height away, but three rows still fit, so it does not bring the vertical
    // one with it.
    EXPECT_EQ(GetWindowLongW(lv, GWL_STYLE) & WS_VSCROLL, 0);
    RECT after = {};
    GetClientRect(lv, &after);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom - GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_LE((int)SendMessageW(lv, LVM_GETCOUNTPERPAGE, 0, 0), perBefore);
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(lv, SB_HORZ, &si));
    EXPECT_EQ(si.nMin, 0);
    // The range counts pixels from 0, so 500 pixels of columns end at 499; the page is the visible
    // width.
    EXPECT_EQ(si.nMax, 499);
    EXPECT_EQ((int)si.nPage, (int)after.right);
    // The furthest scroll puts the right edge of the last column at the edge of the view: 500 -
    // 300 = 200 for a client width of 300.
    const int most = 500 - (int)after.right;
    HWND header = (HWND)SendMessageW(lv, LVM_GETHEADER, 0, 0);

    // The line is the font's average character width: a few pixels.
    SendMessageW(lv, WM_HSCROLL, SB_LINERIGHT, 0);
    // Preset to -1 so that an origin the list failed to write cannot pass for a real one. In
    // report view the message returns FALSE and still fills the point.
    POINT origin = {-1, -1};
    EXPECT_FALSE(SendMessageW(lv, LVM_GETORIGIN, 0, (LPARAM)&origin)); // report view
    const int line = (int)origin.x;
    EXPECT_GT(line, 0);
    EXPECT_LT(line, 20);
    // Each case goes on from the position of the one before, first undoing the line scrolled
    // above. LVM_SCROLL moves by a distance, so 50 and then -80 stops at 0, while a thumb message
    // names the place itself.
    struct Case {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        int x;
    } cases[] = {
        {WM_HSCROLL, SB_LINELEFT, 0, 0},
        {WM_HSCROLL, SB_LINELEFT, 0, 0},
        {WM_HSCROLL, SB_PAGERIGHT, 0, most < (int)after.right ? most : (int)after.right},
        {WM_HSCROLL, SB_PAGELEFT, 0, 0},
        {WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 120), 0, 120},
        {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 130), 0, 130},
        {WM_HSCROLL, SB_RIGHT, 0, most},
        {WM_HSCROLL, SB_LINERIGHT, 0, most},
        {WM_HSCROLL, SB_LEFT, 0, 0},
        {LVM_SCROLL, 50, 0, 50},
        {LVM_SCROLL, (WPARAM)-80, 0, 0},
        {LVM_SCROLL, 10000, 0, most},
    };
    for (const Case &c : cases) {
        SendMessageW(lv, c.msg, c.wp, c.lp);
        si.fMask = SIF_POS;
        GetScrollInfo(lv, SB_HORZ, &si);
        EXPECT_EQ(si.nPos, c.x) << c.msg << " " << c.wp;
        SendMessageW(lv, LVM_GETORIGIN, 0, (LPARAM)&origin);
        EXPECT_EQ(origin.x, c.x);
        // The rows and the header move left by the scroll.
        EXPECT_EQ(ItemRect(0, LVIR_BOUNDS).left, -c.x);
        RECT h = {};
        GetWindowRect(header, &h);
        // The header's rectangle comes in screen coordinates; as two points it is mapped into the
        // list, where it can be compared with the scroll.
        MapWindowPoints(NULL, lv, (POINT *)&h, 2);
        EXPECT_EQ(h.left, -c.x);
        // The header has to reach the right edge at each position, or a bare strip would show
        // beside it.
        EXPECT_GE(h.right, after.right);
    }
    // A far jump left returns to 0 from wherever the cases ended, so the next scroll lands on
    // exactly 200.
    SendMessageW(lv, LVM_SCROLL, (WPARAM)-10000, 0);
    SendMessageW(lv, LVM_SCROLL, 200, 0);
    RECT sub = {LVIR_BOUNDS, 2, 0, 0};
    ASSERT_TRUE(SendMessageW(lv, LVM_GETSUBITEMRECT, 1, (LPARAM)&sub));
    // Column 2 starts after 100 + 60 pixels and is shifted left by 200, which puts its start at
    // -40.
    EXPECT_EQ(sub.left, 160 - 200);
    LVHITTESTINFO ht = {};
    ht.pt = POINT{10, (sub.top + sub.bottom) / 2}; // 210 pixels into the columns
    EXPECT_EQ(SendMessageW(lv, LVM_SUBITEMHITTEST, 0, (LPARAM)&ht), 1);
    EXPECT_EQ(ht.iSubItem, 2);

    // Rows enough for the vertical bar too: the page narrows with it, and
    // scrolling the rows keeps the columns' place.
    for (int i = 3; i < 40; i++)
        AddItem(i, u"row", i);
    EXPECT_NE(GetWindowLongW(lv, GWL_STYLE) & WS_VSCROLL, 0);
    EXPECT_NE(GetWindowLongW(lv, GWL_STYLE) & WS_HSCROLL, 0);
    RECT both = {};
    GetClientRect(lv, &both);
    EXPECT_EQ(both.right, before.right - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(both.bottom, before.bottom - GetSystemMetrics(SM_CYHSCROLL));
    si.fMask = SIF_ALL;
    GetScrollInfo(lv, SB_HORZ, &si);
    EXPECT_EQ((int)si.nPage, (int)both.right);
    // Neither the new rows nor the vertical bar may move the columns, although the page is now
    // narrower.
    EXPECT_EQ(si.nPos, 200);
    // The last row is shown whole above the horizontal bar.
    EXPECT_TRUE(SendMessageW(lv, LVM_ENSUREVISIBLE, 39, FALSE));
    EXPECT_LE(ItemRect(39, LVIR_BOUNDS).bottom, both.bottom);
    EXPECT_EQ(ItemRect(39, LVIR_BOUNDS).left, -200);

    // Narrow columns again: the bar goes and the view is back at the left.
    SendMessageW(lv, LVM_SETCOLUMNWIDTH, 2, 20);
    EXPECT_EQ(GetWindowLongW(lv, GWL_STYLE) & WS_HSCROLL, 0);
    SendMessageW(lv, LVM_GETORIGIN, 0, (LPARAM)&origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(ItemRect(0, LVIR_BOUNDS).left, 0);
}

// A list scrolled to the right draws its later columns where the first ones
// were: the cells of the last column show only once the list is scrolled.
TEST_F(ListViewTest, AScrolledListDrawsItsLaterColumns)
{
    Make(0, 0);
    SendMessageW(lv, LVM_SETCOLUMNWIDTH, 0, 200);
    SendMessageW(lv, LVM_SETCOLUMNWIDTH, 1, 200);
    AddColumn(2, u"Last", 150); // starts at 400, past the 300-pixel list
    SendMessageW(lv, LVM_SETTEXTCOLOR, 0, RGB(255, 0, 0));
    // Text goes into the last column alone, so any red pixel comes from a cell there and not from
    // the first two columns.
    for (int i = 0; i < 3; i++) {
        AddItem(i, u"", i);
        LVITEMW sub = {};
        sub.iSubItem = 2;
        sub.pszText = (LPWSTR)u"WWWWWW";
        SendMessageW(lv, LVM_SETITEMTEXTW, i, (LPARAM)&sub);
    }
    RECT cr = {};
    GetClientRect(lv, &cr);
    // Has the list draw itself onto a fresh white canvas, counts the pixels of pure red and notes
    // how far left and right they reach. If there are none, left stays at the full width and right
    // at -1.
    auto redSpan = [&](int *left, int *right) {
        Canvas c(cr.right, cr.bottom, RGB(255, 255, 255));
        SendMessageW(lv, WM_PRINTCLIENT, (WPARAM)c.dc(), 0);
        int n = 0;
        *left = cr.right, *right = -1;
        for (int y = 0; y < cr.bottom; y++)
            for (int x = 0; x < cr.right; x++)
                if (c.At(x, y) == RGB(255, 0, 0)) {
                    n++;
                    *left = std::min(*left, x);
                    *right = std::max(*right, x);
                }
        return n;
    };
    int left = 0, right = 0;
    EXPECT_EQ(redSpan(&left, &right), 0);
    SendMessageW(lv, WM_HSCROLL, SB_RIGHT, 0);
    POINT origin = {};
    SendMessageW(lv, LVM_GETORIGIN, 0, (LPARAM)&origin);
    // The columns total 200 + 200 + 150 = 550. For a client width of 300 the origin is 250, and
    // the last column is seen from 150 to 300.
    EXPECT_EQ(origin.x, 550 - cr.right);
    EXPECT_GT(redSpan(&left, &right), 0);
    // The texts lie in the last column's place on the screen.
    EXPECT_GE(left, 400 - origin.x);
    EXPECT_LT(right, 550 - origin.x);
}

TEST_F(ListViewTest, BadInputIsRefused)
{
    Make();
    LVITEMW it = {};
    it.mask = LVIF_TEXT;
    RECT r = {LVIR_BOUNDS, 0, 0, 0};
    LVCOLUMNW c = {};
    // Rows 0 to 3 and columns 0 and 1 exist. The cases pass the first index beyond them, indices
    // further out, -1 and null pointers, and each message has to answer with its own failure
    // value, 0 or -1.
    struct Case {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        LRESULT expect;
    } cases[] = {
        {LVM_DELETEITEM, 4, 0, FALSE},
        {LVM_DELETEITEM, (WPARAM)-1, 0, FALSE},
        {LVM_GETITEMRECT, 9, (LPARAM)&r, FALSE},
        {LVM_GETITEMRECT, 0, 0, FALSE},
        {LVM_INSERTITEMW, 0, 0, -1},
        {LVM_SETITEMW, 0, 0, FALSE},
        {LVM_GETITEMW, 0, 0, FALSE},
        {LVM_GETCOLUMNW, 5, (LPARAM)&c, FALSE},
        {LVM_DELETECOLUMN, 2, 0, FALSE},
        {LVM_SETCOLUMNWIDTH, 7, 10, FALSE},
        {LVM_ENSUREVISIBLE, 4, 0, FALSE},
        {LVM_GETNEXTITEM, 3, LVNI_ALL, -1},
        {LVM_SETITEMSTATE, 8, (LPARAM)&it, FALSE},
        {LVM_HITTEST, 0, 0, -1},
        {LVM_SORTITEMS, 0, 0, FALSE},
    };
    for (const Case &k : cases)
        EXPECT_EQ(SendMessageW(lv, k.msg, k.wp, k.lp), k.expect) << std::hex << k.msg;
    // Setting an item that does not exist must not create it, which the count below confirms.
    it.iItem = 7;
    EXPECT_FALSE(SendMessageW(lv, LVM_SETITEMW, 0, (LPARAM)&it));
    EXPECT_EQ(SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0), 4);
}

TEST_F(ListViewTest, ColoursAndImageLists)
{
    Make();
    EXPECT_EQ((COLORREF)SendMessageW(lv, LVM_GETBKCOLOR, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ((COLORREF)SendMessageW(lv, LVM_GETTEXTBKCOLOR, 0, 0), RGB(255, 255, 255));
    // CLR_NONE is stored as a value of its own and read back unchanged, not replaced by the list's
    // background colour.
    EXPECT_TRUE(SendMessageW(lv, LVM_SETTEXTBKCOLOR, 0, CLR_NONE));
    EXPECT_EQ((COLORREF)SendMessageW(lv, LVM_GETTEXTBKCOLOR, 0, 0), CLR_NONE);
    EXPECT_TRUE(SendMessageW(lv, LVM_SETBKCOLOR, 0, RGB(1, 2, 3)));
    EXPECT_EQ((COLORREF)SendMessageW(lv, LVM_GETBKCOLOR, 0, 0), RGB(1, 2, 3));

    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    RECT before = ItemRect(0, LVIR_LABEL);
    // Returns the image list that was set before, and there was none.
    EXPECT_EQ(SendMessageW(lv, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)il), 0);
    EXPECT_EQ((HIMAGELIST)SendMessageW(lv, LVM_GETIMAGELIST, LVSIL_SMALL, 0), il);
    RECT icon = ItemRect(0, LVIR_ICON), label = ItemRect(0, LVIR_LABEL);
    EXPECT_EQ(icon.right - icon.left, 16);
    // The icon takes its 16 pixels from the left part of the column, so the label starts that much
    // further right.
    EXPECT_EQ(label.left, before.left + 16);
    // A row grows to hold the image and at least one pixel more.
    EXPECT_GE(label.bottom - label.top, 17);
    // Takes the image list off again and gets it back as the return value, so it can be destroyed
    // while the control no longer refers to it.
    EXPECT_EQ((HIMAGELIST)SendMessageW(lv, LVM_SETIMAGELIST, LVSIL_SMALL, 0), il);
    ImageList_Destroy(il);
}

TEST_F(ListViewTest, HeaderClicksBecomeColumnClicks)
{
    Make();
    HWND header = (HWND)SendMessageW(lv, LVM_GETHEADER, 0, 0);
    // x = 130 falls into the second column. The header reports to the list, and the list passes
    // the click on to its own parent as LVN_COLUMNCLICK, with no item in it.
    Click(header, 130, 5);
    bool seen = false;
    for (const Heard &e : parent.Of(WM_NOTIFY))
        if (e.code == (UINT)LVN_COLUMNCLICK) {
            seen = true;
            EXPECT_EQ(e.item, -1);
        }
    EXPECT_TRUE(seen);
}

} // namespace

namespace {

// A parent answering the list view's owner-draw and custom-draw questions.
struct DrawLog {
    std::vector<UINT> drawn;        // itemID of each WM_DRAWITEM
    std::vector<UINT> drawnState;   // its itemState
    std::vector<HFONT> fonts;       // the font selected into its DC
    std::vector<DWORD> stages;      // NM_CUSTOMDRAW stages
    UINT measuredType = 0;
    // Given back for CDDS_PREPAINT; this default asks the list to come again for each item.
    LRESULT prepaintAnswer = CDRF_NOTIFYITEMDRAW;
};
// Leads the window procedure to the log of the running test. It must be set before the list is
// created, which already asks for a measure, and stay set until the windows are destroyed.
DrawLog *g_draw = nullptr;

LRESULT CALLBACK DrawParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_MEASUREITEM) {
        // The record starts with five UINTs, so it is read as an array; writing the fifth sets the
        // row height to 30, which the drawing branch expects back.
        UINT *mi = (UINT *)lp; // CtlType, CtlID, itemID, itemWidth, itemHeight
        g_draw->measuredType = mi[0];
        mi[4] = 30;
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        DRAWITEMSTRUCT *di = (DRAWITEMSTRUCT *)lp;
        EXPECT_EQ(di->CtlType, 102u); // ODT_LISTVIEW
        EXPECT_EQ(di->rcItem.bottom - di->rcItem.top, 30);
        g_draw->drawn.push_back(di->itemID);
        g_draw->drawnState.push_back(di->itemState);
        g_draw->fonts.push_back((HFONT)GetCurrentObject(di->hDC, OBJ_FONT));
        return TRUE;
    }
    if (msg == WM_NOTIFY && ((NMHDR *)lp)->code == NM_CUSTOMDRAW) {
        NMLVCUSTOMDRAW *cd = (NMLVCUSTOMDRAW *)lp;
        g_draw->stages.push_back(cd->nmcd.dwDrawStage);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            return g_draw->prepaintAnswer;
        // Row 1 is refused its default drawing, yet the list must go on to row 2, which the
        // expected stages show.
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 1)
            return CDRF_SKIPDEFAULT;
        return CDRF_DODEFAULT;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

HWND DrawParent()
{
    // A class name can be registered once in a process, and more than one test asks for this
    // window.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DrawParentProc;
        wc.lpszClassName = u"CcDrawParent";
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(0, u"CcDrawParent", u"", 0, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
}

void Paint(HWND lv)
{
    // Painting goes to a memory canvas of the list's own size, so neither window has to be visible
    // or wait for a WM_PAINT.
    Canvas c(200, 150);
    SendMessageW(lv, WM_PRINTCLIENT, (WPARAM)c.dc(), 0);
}

HWND ThreeItems(HWND parent, DWORD style)
{
    HWND lv = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | LVS_REPORT | style, 0, 0, 200, 150, parent,
                              (HMENU)3, NULL, NULL);
    LVCOLUMNW c = {};
    c.mask = LVCF_WIDTH;
    c.cx = 150;
    SendMessageW(lv, LVM_INSERTCOLUMNW, 0, (LPARAM)&c);
    for (int i = 0; i < 3; i++) {
        LVITEMW it = {};
        it.mask = LVIF_TEXT;
        it.iItem = i;
        it.pszText = (LPWSTR)u"x";
        SendMessageW(lv, LVM_INSERTITEMW, 0, (LPARAM)&it);
    }
    return lv;
}

TEST(ListViewDrawing, OwnerDrawnRowsAreMeasuredAndDrawnByTheParent)
{
    DrawLog log;
    g_draw = &log;
    HWND parent = DrawParent();
    HWND lv = ThreeItems(parent, LVS_OWNERDRAWFIXED);
    // The question about the row height has been asked by now, before any painting; the answer of
    // 30 already shows in the item rectangle below.
    EXPECT_EQ(log.measuredType, 102u);
    RECT r = {LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(lv, LVM_GETITEMRECT, 1, (LPARAM)&r);
    EXPECT_EQ(r.bottom - r.top, 30);
    LVITEMW st = {};
    st.state = st.stateMask = LVIS_SELECTED;
    SendMessageW(lv, LVM_SETITEMSTATE, 2, (LPARAM)&st);
    // The rows are drawn with the list's font, not the DC's own.
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"MS Shell Dlg");
    SendMessageW(lv, WM_SETFONT, (WPARAM)font, FALSE);
    Paint(lv);
    // All three rows are drawn from top to bottom, each one once.
    EXPECT_EQ(log.drawn, (std::vector<UINT>{0, 1, 2}));
    EXPECT_EQ(log.drawnState[2] & ODS_SELECTED, (UINT)ODS_SELECTED);
    EXPECT_EQ(log.drawnState[0] & ODS_SELECTED, 0u);
    EXPECT_EQ(log.fonts, (std::vector<HFONT>{font, font, font}));
    // The parent takes the list down with it. Only then may the font go, which the list was still
    // using, and the pointer to the log on the stack.
    DestroyWindow(parent);
    DeleteObject(font);
    g_draw = nullptr;
}

// The answer to the first stage decides: the default leaves one stage in the log, while asking for
// items adds one for each of the three rows.
TEST(ListViewDrawing, CustomDrawAsksPerItemOnlyWhenTold)
{
    struct Case {
        LRESULT prepaint;
        std::vector<DWORD> stages;
    } cases[] = {
        {CDRF_DODEFAULT, {CDDS_PREPAINT}},
        {CDRF_NOTIFYITEMDRAW, {CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPREPAINT}},
    };
    for (const Case &c : cases) {
        // A new log for each case, so that the stages of one do not count in the next.
        DrawLog log;
        log.prepaintAnswer = c.prepaint;
        g_draw = &log;
        HWND parent = DrawParent();
        HWND lv = ThreeItems(parent, 0);
        Paint(lv);
        EXPECT_EQ(log.stages, c.stages);
        DestroyWindow(parent);
        g_draw = nullptr;
    }
}

} // namespace
