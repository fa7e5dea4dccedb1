// Buttons: the auto forms, radio groups, clicks by mouse, space bar and
// BM_CLICK, their notifications, dialog codes and owner drawing.
#include "uifixture.h"

namespace {

using namespace uifx;

class Buttons : public ControlTest {};

UINT Check(HWND h)
{
    return (UINT)SendMessageW(h, BM_GETCHECK, 0, 0);
}

// Each click of each kind: the check state after it, and BN_CLICKED every
// time.
TEST_F(Buttons, ClicksStepEachKindThroughItsStates)
{
    struct Case {
        DWORD style;
        std::vector<UINT> after; // check state after each of the clicks
    };
    const Case cases[] = {
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {BS_3STATE, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {BS_AUTORADIOBUTTON, {BST_CHECKED, BST_CHECKED, BST_CHECKED}},
        {BS_RADIOBUTTON, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {BS_PUSHBUTTON, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {BS_PUSHBUTTON | BS_PUSHLIKE, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {BS_AUTOCHECKBOX | BS_PUSHLIKE, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
    };
    UINT id = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        HWND b = Make(u"Button", u"&Option", c.style | WS_GROUP, 10, 10, 100, 20, id);
        P().Clear();
        for (UINT want : c.after) {
            Click(b, 4, 4);
            EXPECT_EQ(Check(b), want);
        }
        EXPECT_EQ(P().Codes(id), std::vector<UINT>(c.after.size(), BN_CLICKED));
        DestroyWindow(b);
        id++;
    }
}

// An auto radio button unchecks the other auto radio buttons of its group
// (from a WS_GROUP sibling up to the next) and no others.
TEST_F(Buttons, AutoRadioButtonsUncheckTheirGroupOnly)
{
    HWND a1 = Make(u"Button", u"a1", BS_AUTORADIOBUTTON | WS_GROUP, 0, 0, 80, 16, 1);
    HWND a2 = Make(u"Button", u"a2", BS_AUTORADIOBUTTON, 0, 20, 80, 16, 2);
    HWND box = Make(u"Button", u"plain", BS_AUTOCHECKBOX, 0, 40, 80, 16, 3);
    HWND a3 = Make(u"Button", u"a3", BS_AUTORADIOBUTTON, 0, 60, 80, 16, 4);
    HWND b1 = Make(u"Button", u"b1", BS_AUTORADIOBUTTON | WS_GROUP, 0, 80, 80, 16, 5);
    HWND b2 = Make(u"Button", u"b2", BS_AUTORADIOBUTTON, 0, 100, 80, 16, 6);
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    struct Step {
        HWND click;
        UINT a1, a2, a3, b1, b2;
    };
    const Step steps[] = {
        {a1, 1, 0, 0, 0, 0}, {b2, 1, 0, 0, 0, 1}, {a3, 0, 0, 1, 0, 1},
        {a2, 0, 1, 0, 0, 1}, {b1, 0, 1, 0, 1, 0}, {a2, 0, 1, 0, 1, 0},
    };
    for (const Step &s : steps) {
        Click(s.click, 3, 3);
        EXPECT_EQ(Check(a1), s.a1);
        EXPECT_EQ(Check(a2), s.a2);
        EXPECT_EQ(Check(a3), s.a3);
        EXPECT_EQ(Check(b1), s.b1);
        EXPECT_EQ(Check(b2), s.b2);
        EXPECT_EQ(Check(box), (UINT)BST_CHECKED); // not a radio button: untouched
    }
    // The checked radio button is the group's tab stop.
    EXPECT_TRUE(GetWindowLongPtrW(a2, GWLP_ID) == 2);
}

// A press released outside the button, or on a disabled button, is no
// click; the space bar and BM_CLICK are.
TEST_F(Buttons, WhatCountsAsAClick)
{
    HWND b = Make(u"Button", u"Go", BS_PUSHBUTTON, 10, 10, 60, 20, 7);
    P().Clear();
    Press(b, 5, 5);
    EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    MoveTo(b, 100, 5); // dragged off: drawn up again
    EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    Release(b, 100, 5);
    EXPECT_TRUE(P().Codes(7).empty());

    Key(b, VK_SPACE);
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_EQ(P().Codes(7), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));

    P().Clear();
    SendMessageW(b, WM_ENABLE, FALSE, 0);
    Click(b, 5, 5);
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_TRUE(P().Codes(7).empty());
}

// BS_NOTIFY adds the focus and double-click notifications.
TEST_F(Buttons, NotifyStyleAddsFocusAndDoubleClicks)
{
    HWND plain = Make(u"Button", u"plain", BS_PUSHBUTTON, 0, 0, 60, 20, 10);
    HWND loud = Make(u"Button", u"loud", BS_PUSHBUTTON | BS_NOTIFY, 0, 30, 60, 20, 11);
    P().Clear();
    DoubleClick(plain, 3, 3);
    // Without BS_NOTIFY the second press of a double click is a click too.
    EXPECT_EQ(P().Codes(10), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));
    DoubleClick(loud, 3, 3);
    EXPECT_EQ(P().Codes(11), (std::vector<UINT>{BN_SETFOCUS, BN_CLICKED, BN_DOUBLECLICKED}));
    Click(plain, 3, 3);
    EXPECT_EQ(P().Codes(11), (std::vector<UINT>{BN_SETFOCUS, BN_CLICKED, BN_DOUBLECLICKED, BN_KILLFOCUS}));
}

// What each kind answers the dialog manager, and BM_SETSTYLE turning a
// push button into the default one and back.
TEST_F(Buttons, DialogCodesAndStyleChanges)
{
    struct Case {
        DWORD style;
        LRESULT code;
        LRESULT hit;
    };
    const Case cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, HTCLIENT},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON, HTCLIENT},
        {BS_AUTOCHECKBOX, DLGC_BUTTON, HTCLIENT},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON, HTCLIENT},
        {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON, HTCLIENT},
        {BS_GROUPBOX, DLGC_STATIC, HTTRANSPARENT},
        {BS_OWNERDRAW, DLGC_BUTTON, HTCLIENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        HWND b = Make(u"Button", u"x", c.style, 0, 0, 50, 20, 20);
        EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), c.code);
        EXPECT_EQ(SendMessageW(b, WM_NCHITTEST, 0, 0), c.hit);
        DestroyWindow(b);
    }
    HWND b = Make(u"Button", u"x", BS_PUSHBUTTON, 0, 0, 50, 20, 21);
    SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    SendMessageW(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

// A hidden control stays hidden when its own style bits change: a radio
// button checked or cleared (which moves its tab stop), a button's kind, an
// edit made read-only.
TEST_F(Buttons, AHiddenControlStaysHiddenWhenItsStyleChanges)
{
    struct Case {
        const char16_t *cls;
        DWORD style;
        UINT msg;
        WPARAM wp;
    };
    const Case cases[] = {
        {u"Button", BS_AUTORADIOBUTTON | WS_TABSTOP, BM_SETCHECK, BST_UNCHECKED},
        {u"Button", BS_AUTORADIOBUTTON, BM_SETCHECK, BST_CHECKED},
        {u"Button", BS_PUSHBUTTON, BM_SETSTYLE, BS_DEFPUSHBUTTON},
        {u"Edit", ES_LEFT, EM_SETREADONLY, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.msg);
        HWND h = Make(c.cls, u"x", c.style, 0, 0, 50, 20, 40);
        ShowWindow(h, SW_HIDE);
        SendMessageW(h, c.msg, c.wp, 0);
        EXPECT_FALSE(IsWindowVisible(h));
        ShowWindow(h, SW_SHOW);
        SendMessageW(h, c.msg, c.wp, 0);
        EXPECT_TRUE(IsWindowVisible(h));
        DestroyWindow(h);
    }
}

// BM_SETCHECK and BM_GETSTATE: checks only on the kinds that have one, the
// third state only on 3-state kinds; the pushed and focus bits.
TEST_F(Buttons, CheckAndStateMessages)
{
    struct Case {
        DWORD style;
        WPARAM set;
        UINT got;
    };
    const Case cases[] = {
        {BS_PUSHBUTTON, BST_CHECKED, BST_UNCHECKED},   {BS_CHECKBOX, BST_CHECKED, BST_CHECKED},
        {BS_CHECKBOX, BST_INDETERMINATE, BST_CHECKED}, {BS_3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
        {BS_GROUPBOX, BST_CHECKED, BST_UNCHECKED},     {BS_AUTORADIOBUTTON, BST_CHECKED, BST_CHECKED},
    };
    for (const Case &c : cases) {
        HWND b = Make(u"Button", u"x", c.style, 0, 0, 50, 20, 30);
        SendMessageW(b, BM_SETCHECK, c.set, 0);
        EXPECT_EQ(Check(b), c.got) << c.style;
        DestroyWindow(b);
    }
    HWND b = Make(u"Button", u"x", BS_AUTOCHECKBOX, 0, 0, 50, 20, 31);
    SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(b, BM_SETSTATE, TRUE, 0);
    SendMessageW(b, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), BST_CHECKED | BST_PUSHED | BST_FOCUS);
    SendMessageW(b, BM_SETSTATE, FALSE, 0);
    EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), BST_CHECKED | BST_FOCUS);

    // Images: the previous one comes back, each kind kept apart.
    HBITMAP bmp = CreateBitmap(8, 8, 1, 1, NULL);
    HWND pic = Make(u"Button", NULL, BS_PUSHBUTTON | BS_BITMAP, 0, 0, 50, 20, 32);
    EXPECT_EQ(SendMessageW(pic, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bmp), 0);
    EXPECT_EQ((HBITMAP)SendMessageW(pic, BM_GETIMAGE, IMAGE_BITMAP, 0), bmp);
    EXPECT_EQ(SendMessageW(pic, BM_GETIMAGE, IMAGE_ICON, 0), 0);
    EXPECT_EQ((HBITMAP)SendMessageW(pic, BM_SETIMAGE, IMAGE_BITMAP, 0), bmp);
    DestroyWindow(pic);
    DeleteObject(bmp);
}

// Painting asks the parent for colours (WM_CTLCOLORBTN for push buttons,
// WM_CTLCOLORSTATIC for the others) and owner-drawn buttons get
// WM_DRAWITEM with their state.
TEST_F(Buttons, PaintingAsksTheParent)
{
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP surface = CreateBitmap(120, 40, 1, 32, NULL);
    HGDIOBJ old = SelectObject(dc, surface);
    P().recordColors = true;
    struct Case {
        DWORD style;
        UINT colorMsg;
    };
    const Case cases[] = {{BS_PUSHBUTTON, WM_CTLCOLORBTN},
                          {BS_DEFPUSHBUTTON, WM_CTLCOLORBTN},
                          {BS_AUTOCHECKBOX, WM_CTLCOLORSTATIC},
                          {BS_AUTORADIOBUTTON, WM_CTLCOLORSTATIC},
                          {BS_GROUPBOX, WM_CTLCOLORSTATIC}};
    for (const Case &c : cases) {
        HWND b = Make(u"Button", u"&Name", c.style, 0, 0, 120, 40, 40);
        P().Clear();
        SendMessageW(b, WM_PRINTCLIENT, (WPARAM)dc, 0);
        ASSERT_FALSE(P().heard.empty()) << c.style;
        EXPECT_EQ(P().heard[0].msg, c.colorMsg) << c.style;
        DestroyWindow(b);
    }
    P().recordColors = false;
    HWND od = Make(u"Button", u"od", BS_OWNERDRAW, 0, 0, 120, 40, 41);
    P().Clear();
    SendMessageW(od, WM_PRINTCLIENT, (WPARAM)dc, 0);
    Press(od, 5, 5); // pressed and focused
    SendMessageW(od, WM_PRINTCLIENT, (WPARAM)dc, 0);
    SendMessageW(od, WM_ENABLE, FALSE, 0);
    SendMessageW(od, WM_PRINTCLIENT, (WPARAM)dc, 0);
    std::vector<Heard> draws = P().Of(WM_DRAWITEM);
    ASSERT_EQ(draws.size(), 3u);
    for (const Heard &d : draws) {
        EXPECT_EQ(d.type, (UINT)ODT_BUTTON);
        EXPECT_EQ(d.id, 41u);
        EXPECT_EQ(d.action, (UINT)ODA_DRAWENTIRE);
        EXPECT_EQ(d.from, od);
    }
    EXPECT_EQ(draws[0].state, 0u);
    EXPECT_EQ(draws[1].state, (UINT)(ODS_SELECTED | ODS_FOCUS));
    EXPECT_EQ(draws[2].state & ODS_DISABLED, (UINT)ODS_DISABLED);
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
}

} // namespace
