// The recording parent's own checks: the WM_COMMAND layout every control
// family shares.
#include "uifixture.h"

namespace {

using namespace uifx;

class Fixture : public ControlTest {};

// Every family reports through WM_COMMAND with the id in the low word,
// the code in the high word and the control in lParam, and answers
// WM_SETFONT / WM_GETFONT and its text.
TEST_F(Fixture, CommandLayoutFontAndTextAreShared)
{
    struct Case {
        LPCWSTR cls;
        DWORD style;
        UINT expectCode;
        void (*act)(HWND);
        const char16_t *text; // WM_GETTEXT after creation with "text"
    };
    const Case cases[] = {
        {u"Button", BS_PUSHBUTTON, BN_CLICKED, [](HWND h) { Click(h, 5, 5); }, u"text"},
        {u"Edit", ES_AUTOHSCROLL, EN_SETFOCUS, [](HWND h) { Click(h, 5, 5); }, u"text"},
        {u"Static", SS_NOTIFY, STN_CLICKED, [](HWND h) { Click(h, 5, 5); }, u"text"},
        // A list has no text; a drop-down list's is its selected item's.
        {u"ListBox", 0, LBN_SETFOCUS, [](HWND h) { Click(h, 5, 5); }, u""},
        {u"ComboBox", CBS_DROPDOWNLIST, CBN_SETFOCUS, [](HWND h) { Click(h, 5, 5); }, u""},
    };
    HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    UINT id = 300;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(id));
        HWND h = Make(c.cls, u"text", c.style, 10, 10, 120, 60, id);
        ASSERT_NE(h, (HWND)NULL);
        SendMessageW(h, WM_SETFONT, (WPARAM)font, FALSE);
        EXPECT_EQ((HFONT)SendMessageW(h, WM_GETFONT, 0, 0), font);
        P().Clear();
        c.act(h);
        // The first word from this control (the one that had the focus
        // before may speak first).
        const Heard *first = nullptr;
        for (const Heard &e : P().heard)
            if (!first && e.msg == WM_COMMAND && e.from == h)
                first = &e;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->id, id);
        EXPECT_EQ(first->code, c.expectCode);
        EXPECT_EQ(Text(h), c.text);
        DestroyWindow(h);
        id++;
    }
}

} // namespace
