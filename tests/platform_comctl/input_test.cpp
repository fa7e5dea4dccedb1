// The common controls driven as a person drives them, through the window
// manager's queue: the mouse resting on a tool tip's tool and the virtual
// clock running on, clicks on an up-down control's arrows and on a list
// view's items.
#include "uifixture.h"
#include "pdplat/testapi_user.h"

#include <gtest/gtest.h>

using namespace uifx;

namespace {

struct InputTest : ::testing::Test {
    RecordingParent parent;
    void SetUp() override
    {
        ShowWindow(parent.hwnd(), SW_SHOW);
        PdTestPump();
        parent.Clear();
    }
    std::vector<int> Notes()
    {
        std::vector<int> out;
        for (const Heard &e : parent.Of(WM_NOTIFY))
            out.push_back(e.code);
        return out;
    }
};

// The tip shows once the mouse has rested on the tool for the initial
// delay and goes when the auto-pop delay has run.
TEST_F(InputTest, ToolTipShowsAfterTheInitialDelayAndPopsAfterTheAutoPopDelay)
{
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, u"", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent.hwnd(), NULL,
                               NULL, NULL);
    HWND tool = parent.Child(u"PdTestBuddy", u"", 0, 10, 10, 40, 40, 5);
    TOOLINFOW ti = {};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = parent.hwnd();
    ti.uId = (UINT_PTR)tool;
    ti.lpszText = (LPWSTR)u"resting";
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, (LPARAM)&ti));
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 300);
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 2000);
    parent.Clear();
    struct {
        DWORD advance;
        bool shown;
    } steps[] = {{0, false}, {299, false}, {1, true}, {1999, true}, {1, false}, {5000, false}};
    PdTestAdvanceClock(0); // the delays count on the virtual clock only
    ASSERT_TRUE(PdTestMouseMove(tool, 5, 5));
    DWORD at = 0;
    for (const auto &s : steps) {
        at += s.advance;
        SCOPED_TRACE(at);
        PdTestAdvanceClock(s.advance);
        PdTestPump();
        EXPECT_EQ(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0) != 0, s.shown);
        EXPECT_EQ(IsWindowVisible(tip) != 0, s.shown);
    }
    EXPECT_EQ(Notes(), (std::vector<int>{(int)TTN_SHOW, (int)TTN_POP}));
    DestroyWindow(tip);
}

// Each click on an arrow: UDN_DELTAPOS, WM_VSCROLL SB_THUMBPOSITION with
// the new position, the buddy's new text, then SB_ENDSCROLL.
TEST_F(InputTest, UpDownArrowClicksStepTheBuddy)
{
    HWND edit = parent.Child(u"Edit", u"", 0, 10, 10, 60, 20, 100);
    HWND ud = parent.Child(UPDOWN_CLASSW, u"", UDS_SETBUDDYINT, 70, 10, 16, 20, 101);
    SendMessageW(ud, UDM_SETBUDDY, (WPARAM)edit, 0);
    SendMessageW(ud, UDM_SETRANGE32, 0, 20);
    SendMessageW(ud, UDM_SETPOS32, 0, 19);
    struct {
        int y;
        int delta, pos;
        const char16_t *text;
        bool moves; // false at the limit: the position stays
    } clicks[] = {
        {4, 1, 20, u"20", true},
        {4, 1, 20, u"20", false},
        {16, -1, 19, u"19", true},
        {16, -1, 18, u"18", true},
    };
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.pos);
        parent.Clear();
        ASSERT_TRUE(PdTestClick(ud, 8, c.y));
        PdTestPump();
        std::vector<Heard> notes = parent.Of(WM_NOTIFY);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].code, (UINT)UDN_DELTAPOS);
        EXPECT_EQ((int)notes[0].newState, c.delta);
        std::vector<Heard> scrolls = parent.Of(WM_VSCROLL);
        if (c.moves) {
            ASSERT_EQ(scrolls.size(), 2u);
            EXPECT_EQ(scrolls[0].code, SB_THUMBPOSITION);
            EXPECT_EQ(scrolls[0].item, c.pos);
            EXPECT_EQ(scrolls[1].code, SB_ENDSCROLL);
        }
        EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), c.pos);
        WCHAR buf[16] = {0};
        GetWindowTextW(edit, buf, 16);
        EXPECT_EQ(std::u16string((const char16_t *)buf), c.text);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

// A click on an item moves the selection: the old item is told it loses
// it, then the new one that it gains the selection and the focus.
TEST_F(InputTest, ListViewItemClicksChangeTheSelection)
{
    HWND lv = parent.Child(WC_LISTVIEWW, u"", LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 300, 200, 7);
    LVCOLUMNW col = {};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = (LPWSTR)u"Name";
    col.cx = 120;
    SendMessageW(lv, LVM_INSERTCOLUMNW, 0, (LPARAM)&col);
    for (int i = 0; i < 4; i++) {
        std::u16string name = u"item";
        name += (char16_t)(u'0' + i);
        LVITEMW it = {};
        it.mask = LVIF_TEXT;
        it.iItem = i;
        it.pszText = (LPWSTR)name.c_str();
        SendMessageW(lv, LVM_INSERTITEMW, 0, (LPARAM)&it);
    }
    const int sf = (int)(LVIS_SELECTED | LVIS_FOCUSED);
    struct {
        int item;
        std::vector<std::vector<int>> changes; // code, item, old state, new state
    } clicks[] = {
        {2, {{(int)LVN_ITEMCHANGING, 2, 0, sf}, {(int)LVN_ITEMCHANGED, 2, 0, sf}}},
        {0,
         {{(int)LVN_ITEMCHANGING, 2, sf, 0},
          {(int)LVN_ITEMCHANGED, 2, sf, 0},
          {(int)LVN_ITEMCHANGING, 0, 0, sf},
          {(int)LVN_ITEMCHANGED, 0, 0, sf}}},
        {0, {}},
    };
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.item);
        RECT r = {LVIR_LABEL, 0, 0, 0};
        ASSERT_TRUE(SendMessageW(lv, LVM_GETITEMRECT, c.item, (LPARAM)&r));
        parent.Clear();
        ASSERT_TRUE(PdTestClick(lv, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
        PdTestPump();
        std::vector<std::vector<int>> got;
        for (const Heard &e : parent.Of(WM_NOTIFY))
            if (e.code == (UINT)LVN_ITEMCHANGING || e.code == (UINT)LVN_ITEMCHANGED)
                got.push_back({(int)e.code, e.item, (int)e.oldState, (int)e.newState});
        EXPECT_EQ(got, c.changes);
        EXPECT_EQ(SendMessageW(lv, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), c.item);
        EXPECT_EQ(GetFocus(), lv);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

} // namespace
