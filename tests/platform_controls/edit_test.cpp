// Edit fields: the notifications of typing and of text set by the program,
// the styles that filter what is typed, the limit, the selection and caret
// keys, and the multi-line view's lines.
#include "uifixture.h"

namespace {

using namespace uifx;

class Edits : public ControlTest {
protected:
    HWND Field(DWORD style, LPCWSTR text = u"", int cx = 200, UINT id = 50)
    {
        return Make(u"Edit", text, style, 10, 10, cx, 60, id);
    }
};

DWORD Sel(HWND e)
{
    DWORD a = 0, b = 0;
    SendMessageW(e, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    return MAKELONG(a, b);
}

// Text set by the program: EN_UPDATE then EN_CHANGE on a single line; a
// multi-line field reports only EN_UPDATE.  Neither marks it modified.
TEST_F(Edits, TextSetByTheProgramNotifies)
{
    struct Case {
        DWORD style;
        std::vector<UINT> codes;
    };
    const Case cases[] = {
        {ES_AUTOHSCROLL, {EN_UPDATE, EN_CHANGE}},
        {ES_NUMBER | ES_AUTOHSCROLL, {EN_UPDATE, EN_CHANGE}},
        {ES_READONLY | ES_AUTOHSCROLL, {EN_UPDATE, EN_CHANGE}},
        {ES_MULTILINE | ES_READONLY, {EN_UPDATE}},
    };
    for (const Case &c : cases) {
        HWND e = Field(c.style);
        SendMessageW(e, EM_SETMODIFY, TRUE, 0);
        P().Clear();
        // Letters go into a number field too when the program sets them.
        SendMessageW(e, WM_SETTEXT, 0, (LPARAM)u"x42");
        EXPECT_EQ(P().Codes(50), c.codes) << c.style;
        EXPECT_EQ(Text(e), u"x42");
        EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), FALSE);
        EXPECT_EQ(Sel(e), (DWORD)MAKELONG(0, 0));
        DestroyWindow(e);
    }
}

// Typing: each character accepted gives EN_UPDATE then EN_CHANGE; the
// styles change or refuse characters; a read-only field takes none.
TEST_F(Edits, TypingThroughEachStyle)
{
    struct Case {
        DWORD style;
        std::u16string typed, shown;
    };
    const Case cases[] = {
        {ES_AUTOHSCROLL, u"aB3", u"aB3"},
        {ES_AUTOHSCROLL | ES_NUMBER, u"1a2-3.", u"123"},
        {ES_AUTOHSCROLL | ES_UPPERCASE, u"abC1", u"ABC1"},
        {ES_AUTOHSCROLL | ES_LOWERCASE, u"AbC1", u"abc1"},
        {ES_AUTOHSCROLL | ES_READONLY, u"abc", u""},
        {ES_AUTOHSCROLL | ES_PASSWORD, u"pw", u"pw"},
        {ES_MULTILINE, u"a\rb", u"ab"},
        {ES_MULTILINE | ES_WANTRETURN, u"a\rb", u"a\r\nb"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        HWND e = Field(c.style);
        FocusTo(e);
        P().Clear();
        Type(e, c.typed);
        EXPECT_EQ(Text(e), c.shown);
        size_t changes = 0;
        for (size_t i = 0; i < c.shown.size(); i++)
            changes += c.shown[i] == u'\n' ? 0 : 1;
        std::vector<UINT> want;
        for (size_t i = 0; i < changes; i++) {
            want.push_back(EN_UPDATE);
            want.push_back(EN_CHANGE);
        }
        EXPECT_EQ(P().Codes(50), want);
        EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), c.shown.empty() ? FALSE : TRUE);
        DestroyWindow(e);
    }
}

// The limit cuts typing and EM_REPLACESEL and reports EN_MAXTEXT; text
// set by the program is not cut.
TEST_F(Edits, LimitCutsWhatTheUserEnters)
{
    HWND e = Field(ES_AUTOHSCROLL);
    EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 30000);
    SendMessageW(e, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 3);
    FocusTo(e);
    P().Clear();
    Type(e, u"abcde");
    EXPECT_EQ(Text(e), u"abc");
    EXPECT_EQ(P().Codes(50), (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE,
                                                EN_MAXTEXT, EN_MAXTEXT}));
    // A replacement is cut to the room left.
    SendMessageW(e, EM_SETSEL, 1, 2);
    P().Clear();
    SendMessageW(e, EM_REPLACESEL, TRUE, (LPARAM)u"XYZ");
    EXPECT_EQ(Text(e), u"aXc");
    EXPECT_EQ(P().Codes(50), (std::vector<UINT>{EN_MAXTEXT, EN_UPDATE, EN_CHANGE}));
    // The program may set more.
    std::u16string huge(100000, u'7');
    SendMessageW(e, WM_SETTEXT, 0, (LPARAM)huge.c_str());
    EXPECT_EQ(SendMessageW(e, WM_GETTEXTLENGTH, 0, 0), 100000);
    // 0 lifts the limit to the largest.
    SendMessageW(e, EM_SETLIMITTEXT, 0, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    // A field without ES_AUTOHSCROLL takes no more than it can show.
    HWND narrow = Make(u"Edit", u"", 0, 0, 100, 30, 20, 51);
    Type(narrow, u"wwwwwwwwwwwwwwwwwwww");
    size_t kept = (size_t)SendMessageW(narrow, WM_GETTEXTLENGTH, 0, 0);
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 20u);
}

// EM_SETSEL / EM_GETSEL and the caret keys with and without Shift.
TEST_F(Edits, SelectionMessagesAndCaretKeys)
{
    HWND e = Field(ES_AUTOHSCROLL, u"hello world");
    struct SetCase {
        int a, b;
        DWORD want;
    };
    const SetCase sets[] = {
        {0, -1, MAKELONG(0, 11)}, {2, 5, MAKELONG(2, 5)},  {5, 2, MAKELONG(2, 5)},
        {-1, 0, MAKELONG(2, 2)},  {3, 99, MAKELONG(3, 11)}, {99, 99, MAKELONG(11, 11)},
    };
    for (const SetCase &s : sets) {
        SendMessageW(e, EM_SETSEL, (WPARAM)s.a, (LPARAM)s.b);
        EXPECT_EQ(Sel(e), s.want) << s.a << "," << s.b;
        EXPECT_EQ((DWORD)SendMessageW(e, EM_GETSEL, 0, 0), s.want);
    }
    struct KeyCase {
        UINT vk;
        bool shift;
        DWORD want;
    };
    SendMessageW(e, EM_SETSEL, 5, 5);
    const KeyCase keys[] = {
        {VK_LEFT, false, MAKELONG(4, 4)},  {VK_LEFT, true, MAKELONG(3, 4)}, {VK_HOME, true, MAKELONG(0, 4)},
        {VK_RIGHT, false, MAKELONG(4, 4)}, {VK_END, true, MAKELONG(4, 11)}, {VK_HOME, false, MAKELONG(0, 0)},
    };
    for (const KeyCase &k : keys) {
        Key(e, k.vk, k.shift ? PDKEY_SHIFT : 0);
        EXPECT_EQ(Sel(e), k.want) << k.vk;
    }
    // Delete and Backspace: the selection, else one character.
    SendMessageW(e, EM_SETSEL, 5, 11);
    Key(e, VK_DELETE);
    EXPECT_EQ(Text(e), u"hello");
    Type(e, u"\b");
    EXPECT_EQ(Text(e), u"hell");
    Key(e, VK_HOME);
    Key(e, VK_DELETE);
    EXPECT_EQ(Text(e), u"ell");
    // One level of undo, which a second undo takes back.
    EXPECT_EQ(SendMessageW(e, EM_CANUNDO, 0, 0), TRUE);
    SendMessageW(e, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(e), u"hell");
    SendMessageW(e, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(e), u"ell");
}

// The dialog manager's answer, the password character and read-only.
TEST_F(Edits, CodesPasswordAndReadOnly)
{
    HWND e = Field(ES_AUTOHSCROLL | ES_PASSWORD, u"secret");
    EXPECT_EQ(SendMessageW(e, WM_GETDLGCODE, 0, 0) & (DLGC_HASSETSEL | DLGC_WANTCHARS),
              DLGC_HASSETSEL | DLGC_WANTCHARS);
    EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), u'*');
    SendMessageW(e, EM_SETPASSWORDCHAR, u'#', 0);
    EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), u'#');
    EXPECT_EQ(Text(e), u"secret");
    SendMessageW(e, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0), 0);

    EXPECT_EQ(SendMessageW(e, EM_SETREADONLY, TRUE, 0), TRUE);
    SendMessageW(e, EM_SETSEL, 6, 6);
    Type(e, u"x");
    Key(e, VK_DELETE);
    EXPECT_EQ(Text(e), u"secret");
    SendMessageW(e, EM_SETREADONLY, FALSE, 0);
    Type(e, u"x");
    EXPECT_EQ(Text(e), u"secretx");

    HWND multi = Field(ES_MULTILINE);
    EXPECT_EQ(SendMessageW(multi, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
}

// Painting: WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC for a read-only or
// disabled field.
TEST_F(Edits, ColourMessageFollowsTheState)
{
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP surface = CreateBitmap(200, 60, 1, 32, NULL);
    HGDIOBJ old = SelectObject(dc, surface);
    P().recordColors = true;
    struct Case {
        DWORD style;
        bool disabled;
        UINT msg;
    };
    const Case cases[] = {{ES_AUTOHSCROLL, false, WM_CTLCOLOREDIT},
                          {ES_AUTOHSCROLL | ES_READONLY, false, WM_CTLCOLORSTATIC},
                          {ES_AUTOHSCROLL, true, WM_CTLCOLORSTATIC},
                          {ES_MULTILINE, false, WM_CTLCOLOREDIT}};
    for (const Case &c : cases) {
        HWND e = Field(c.style, u"text");
        if (c.disabled)
            SendMessageW(e, WM_ENABLE, FALSE, 0);
        P().Clear();
        SendMessageW(e, WM_PRINTCLIENT, (WPARAM)dc, 0);
        ASSERT_EQ(P().heard.size(), 1u);
        EXPECT_EQ(P().heard[0].msg, c.msg) << c.style;
        DestroyWindow(e);
    }
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
}

// The multi-line view: lines at CR LF, wrapped at spaces when the field
// does not scroll sideways, and the line messages.
TEST_F(Edits, MultiLineLines)
{
    HWND e = Make(u"Edit", u"one\r\ntwo words\r\n\r\nlast", ES_MULTILINE | ES_AUTOHSCROLL | ES_READONLY, 0, 0, 300,
                  100, 60);
    EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 4);
    struct Case {
        int line;
        LRESULT index, length;
        std::u16string text;
    };
    const Case cases[] = {
        {0, 0, 3, u"one"}, {1, 5, 9, u"two words"}, {2, 16, 0, u""}, {3, 18, 4, u"last"}, {4, -1, 0, u""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, (WPARAM)c.line, 0), c.index) << c.line;
        if (c.index < 0)
            continue;
        EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, (WPARAM)c.index, 0), c.length);
        EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, (WPARAM)c.index, 0), c.line);
        WCHAR buf[32] = {};
        buf[0] = 31; // the first WORD gives the room
        LRESULT n = SendMessageW(e, EM_GETLINE, (WPARAM)c.line, (LPARAM)buf);
        EXPECT_EQ(std::u16string(buf, (size_t)n), c.text);
    }
    // A room smaller than the line: that many characters.
    WCHAR small[4] = {2, 0, 0, 0};
    EXPECT_EQ(SendMessageW(e, EM_GETLINE, 1, (LPARAM)small), 2);
    EXPECT_EQ(small[0], u't');
    EXPECT_EQ(SendMessageW(e, EM_GETLINE, 1, 0), 0);
    int stops[2] = {16, 40};
    EXPECT_EQ(SendMessageW(e, EM_SETTABSTOPS, 2, (LPARAM)stops), TRUE);
    HWND single = Field(ES_AUTOHSCROLL);
    EXPECT_EQ(SendMessageW(single, EM_SETTABSTOPS, 2, (LPARAM)stops), FALSE);

    // Word wrap: every line fits and breaks after a space.
    std::u16string para = u"the quick brown fox jumps over the lazy dog again and again";
    HWND wrap = Make(u"Edit", para.c_str(), ES_MULTILINE | ES_READONLY, 0, 0, 90, 200, 61);
    LRESULT lines = SendMessageW(wrap, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(lines, 2);
    std::u16string joined;
    for (LRESULT i = 0; i < lines; i++) {
        LRESULT at = SendMessageW(wrap, EM_LINEINDEX, (WPARAM)i, 0);
        LRESULT len = SendMessageW(wrap, EM_LINELENGTH, (WPARAM)at, 0);
        joined += para.substr((size_t)at, (size_t)len);
        if (i + 1 < lines) {
            EXPECT_EQ(para[(size_t)(at + len - 1)], u' ') << i;
        }
    }
    EXPECT_EQ(joined, para);
}

} // namespace
