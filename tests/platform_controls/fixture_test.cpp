// The fixture of the control tests (see ctltest.h); its own checks are the
// WM_COMMAND layout every control family shares.
#include "ctltest.h"

namespace ctltest {

namespace {

Parent *g_parent = nullptr;

LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Parent *p = g_parent;
    if (!p)
        return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
    case WM_COMMAND:
        p->heard.push_back(Heard{msg, LOWORD(wp), HIWORD(wp), 0, 0, 0, 0, (HWND)lp});
        if (p->probe)
            p->heard.back().data = (ULONG_PTR)p->probe((HWND)lp);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        p->heard.push_back(Heard{msg, (UINT)GetWindowLongPtrW((HWND)lp, GWLP_ID), LOWORD(wp), 0, 0, 0,
                                 (ULONG_PTR)(short)HIWORD(wp), (HWND)lp});
        return 0;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *d = (const DRAWITEMSTRUCT *)lp;
        if (p->recordDraw)
            p->heard.push_back(Heard{msg, d->CtlID, d->itemID, d->itemAction, d->itemState, d->CtlType, d->itemData,
                                     d->hwndItem});
        return TRUE;
    }
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT *m = (MEASUREITEMSTRUCT *)lp;
        p->heard.push_back(Heard{msg, m->CtlID, m->itemID, 0, 0, m->CtlType, m->itemData, NULL});
        if (p->measureHeight)
            m->itemHeight = p->measureHeight + (m->itemID == (UINT)-1 ? 0 : (UINT)(m->itemData % 7));
        return TRUE;
    }
    case WM_DELETEITEM: {
        const DELETEITEMSTRUCT *d = (const DELETEITEMSTRUCT *)lp;
        p->heard.push_back(Heard{msg, d->CtlID, d->itemID, 0, 0, d->CtlType, d->itemData, d->hwndItem});
        return TRUE;
    }
    case WM_COMPAREITEM: {
        const COMPAREITEMSTRUCT *c = (const COMPAREITEMSTRUCT *)lp;
        p->heard.push_back(Heard{msg, c->CtlID, c->itemID1, 0, 0, c->CtlType, c->itemData2, c->hwndItem});
        return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    case WM_VKEYTOITEM:
        p->heard.push_back(Heard{msg, 0, LOWORD(wp), 0, HIWORD(wp), 0, 0, (HWND)lp});
        return p->vkeyAnswer;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
        if (p->recordColors)
            p->heard.push_back(Heard{msg, (UINT)GetWindowLongPtrW((HWND)lp, GWLP_ID), 0, 0, 0, 0, 0, (HWND)lp});
        return (LRESULT)p->ctlBrush;
    default:
        return DefWindowProcW(h, msg, wp, lp);
    }
}

ATOM ParentClass()
{
    static ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = u"CtlTestParent";
        return RegisterClassW(&wc);
    }();
    return atom;
}

} // namespace

Parent &P()
{
    return *g_parent;
}

std::vector<Heard> Parent::Of(UINT msg) const
{
    std::vector<Heard> out;
    for (const Heard &h : heard)
        if (h.msg == msg)
            out.push_back(h);
    return out;
}

std::vector<UINT> Parent::Codes(UINT id) const
{
    std::vector<UINT> out;
    for (const Heard &h : heard)
        if (h.msg == WM_COMMAND && h.id == id)
            out.push_back(h.code);
    return out;
}

void ControlTest::SetUp()
{
    ASSERT_NE(ParentClass(), 0);
    g_parent = new Parent();
    g_parent->hwnd = CreateWindowExW(0, u"CtlTestParent", u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, NULL,
                                     NULL, NULL, NULL);
    ASSERT_NE(g_parent->hwnd, (HWND)NULL);
}

void ControlTest::TearDown()
{
    if (g_parent && g_parent->hwnd)
        DestroyWindow(g_parent->hwnd);
    delete g_parent;
    g_parent = nullptr;
}

HWND ControlTest::Make(LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int cx, int cy, UINT id, DWORD exStyle)
{
    return CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, P().hwnd,
                           (HMENU)(ULONG_PTR)id, NULL, NULL);
}

// Presses, releases and moves without a click go straight to the window
// (the window manager routes them to the capture window the same way).
void Press(HWND h, int x, int y)
{
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(x, y));
}

void Release(HWND h, int x, int y)
{
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELONG(x, y));
}

void MoveTo(HWND h, int x, int y)
{
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(x, y));
}

#ifdef PDKEY_SHIFT
// With the window manager's input: clicks and keys as a person's, through
// its queue, hit testing, capture and focus.

static void FocusOn(HWND h)
{
    if (GetFocus() != h)
        SetFocus(h);
}

void Click(HWND h, int x, int y, WPARAM keys)
{
    if (keys & MK_SHIFT)
        PdTestSetKeyState(VK_SHIFT, 0x80);
    PdTestClick(h, x, y);
    if (keys & MK_SHIFT)
        PdTestSetKeyState(VK_SHIFT, 0);
}

void DoubleClick(HWND h, int x, int y)
{
    PdTestDoubleClick(h, x, y);
}

void FocusTo(HWND h)
{
    SetFocus(h);
    PdTestPump();
}

void Key(HWND h, UINT vk, bool shift)
{
    FocusOn(h);
    PdTestKey(vk, shift ? PDKEY_SHIFT : 0);
}

void SysKey(HWND h, UINT vk)
{
    FocusOn(h);
    PdTestKey(vk, PDKEY_ALT);
}

void Type(HWND h, const std::u16string &text)
{
    FocusOn(h);
    PdTestType(text.c_str());
}

#else
// Without it: the messages a person's input would bring, sent to the
// window.

void Click(HWND h, int x, int y, WPARAM keys)
{
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELONG(x, y));
    SendMessageW(h, WM_LBUTTONUP, keys, MAKELONG(x, y));
}

void DoubleClick(HWND h, int x, int y)
{
    Click(h, x, y);
    SendMessageW(h, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELONG(x, y));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELONG(x, y));
}

void Key(HWND h, UINT vk, bool shift)
{
    if (shift)
        SendMessageW(h, WM_KEYDOWN, 0x10, 1);
    SendMessageW(h, WM_KEYDOWN, vk, 1);
    if (vk == 0x20)
        SendMessageW(h, WM_CHAR, u' ', 1);
    SendMessageW(h, WM_KEYUP, vk, 0xC0000001);
    if (shift)
        SendMessageW(h, WM_KEYUP, 0x10, 0xC0000001);
}

void FocusTo(HWND h)
{
    // A press takes the focus.
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(1, 1));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELONG(1, 1));
}

void SysKey(HWND h, UINT vk)
{
    SendMessageW(h, WM_SYSKEYDOWN, vk, 0x20000001);
    SendMessageW(h, WM_SYSKEYUP, vk, 0xE0000001);
}

void Type(HWND h, const std::u16string &text)
{
    for (char16_t c : text)
        SendMessageW(h, WM_CHAR, c, 1);
}

#endif

std::u16string Text(HWND h)
{
    WCHAR buf[512] = {};
    LRESULT n = SendMessageW(h, WM_GETTEXT, 512, (LPARAM)buf);
    return std::u16string(buf, (size_t)n);
}

} // namespace ctltest

namespace {

using namespace ctltest;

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
        id++;
    }
}

} // namespace
