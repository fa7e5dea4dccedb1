// Keyboard mnemonics in a dialog of the standard controls: Alt+letter, or
// the letter alone where the focused control takes no characters, moves the
// focus from a label to the control after it, from a group box into the
// group, and clicks a button (a check box toggles, a radio button is
// selected, a push button reports BN_CLICKED).
#include <windows.h>
#include "pdplat/testapi_user.h"
#include "pdplat/user32_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The ids tie the template, the case table and the lookups together. They start above 0 because
// the case table uses 0 for "no button clicked".
enum {
    kNameLabel = 10, kName = 11, kGroup = 12, kBold = 13, kLeft = 14, kRight = 15, kTipLabel = 16, kTip = 17,
    kApply = 18, kOff = 19, kRnDLabel = 20, kRnD = 21
};

// Proc appends here in order of arrival. The list is global because a dialog procedure has no
// other link to the test, so it has to be emptied before each key whose effect is judged.
std::vector<std::pair<int, int>> g_commands; // (id, code) of WM_COMMAND

INT_PTR CALLBACK Proc(HWND, UINT msg, WPARAM wp, LPARAM)
{
    if (msg == WM_COMMAND)
        g_commands.push_back({LOWORD(wp), HIWORD(wp)});
    // TRUE for WM_INITDIALOG leaves the initial focus to the dialog manager; FALSE for the rest,
    // WM_COMMAND included, lets its default handling go on.
    return msg == WM_INITDIALOG;
}

// A DLGTEMPLATE of the standard controls, in tab order.
std::vector<WORD> Template()
{
    std::vector<WORD> t;
    // Template fields are 16-bit words, so a DWORD goes in low word first: 0x50000000 becomes
    // 0x0000, 0x5000.
    auto dw = [&](DWORD v) {
        t.push_back((WORD)v);
        t.push_back((WORD)(v >> 16));
    };
    // Texts are stored inline with their terminator; an empty text is a single zero word.
    auto str = [&](const char16_t *s) {
        for (; *s; s++)
            t.push_back(*s);
        t.push_back(0);
    };
    // The order of the entries matters: a label or group box hands the focus to what follows it.
    // WS_GROUP on Left opens the radio group, Right joins it by lacking the style, and WS_GROUP on
    // the Tip label closes it.
    struct Item {
        WORD cls; // 0x80 button, 0x81 edit, 0x82 static
        const char16_t *text;
        WORD id;
        DWORD style;
        short x, y, cx, cy;
    } items[] = {
        {0x82, u"&Name:", kNameLabel, SS_LEFT, 7, 9, 40, 8},
        {0x81, u"", kName, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 7, 100, 12},
        {0x80, u"&Options", kGroup, BS_GROUPBOX, 7, 24, 150, 50},
        {0x80, u"&Bold", kBold, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 14, 36, 60, 10},
        {0x80, u"&Left", kLeft, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 14, 48, 60, 10},
        {0x80, u"&Right", kRight, BS_AUTORADIOBUTTON, 80, 48, 60, 10},
        {0x82, u"&Tip:", kTipLabel, SS_LEFT | SS_NOPREFIX | WS_GROUP, 7, 82, 40, 8},
        {0x81, u"", kTip, WS_BORDER | WS_TABSTOP, 50, 80, 100, 12},
        {0x82, u"R&&D:", kRnDLabel, SS_LEFT, 7, 98, 40, 8},
        {0x81, u"", kRnD, WS_BORDER | WS_TABSTOP, 50, 96, 100, 12},
        {0x80, u"&Apply", kApply, BS_PUSHBUTTON | WS_TABSTOP, 7, 116, 50, 14},
        {0x80, u"&Disabled", kOff, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 60, 116, 50, 14},
        {0x80, u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 113, 116, 50, 14},
    };
    const WORD n = (WORD)(sizeof items / sizeof items[0]);
    // DS_SETFONT obliges the header to carry a point size and a face name after the title.
    dw(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE);
    dw(0);
    t.push_back(n);
    t.push_back(0);
    t.push_back(0);
    t.push_back(170);
    t.push_back(137);
    // No menu, then the standard dialog class.
    t.push_back(0);
    t.push_back(0);
    str(u"Mnemonics");
    t.push_back(9);
    str(u"MS Shell Dlg");
    for (const Item &i : items) {
        // Each item must start on a DWORD boundary. The header here comes to 35 words, so one
        // padding word puts the first item at word 36.
        if (t.size() % 2)
            t.push_back(0);
        dw(WS_CHILD | WS_VISIBLE | i.style);
        dw(0);
        t.push_back((WORD)i.x);
        t.push_back((WORD)i.y);
        t.push_back((WORD)i.cx);
        t.push_back((WORD)i.cy);
        t.push_back(i.id);
        // 0xFFFF says that the next word is a predefined class number and not the start of a class
        // name.
        t.push_back(0xFFFF);
        t.push_back(i.cls);
        str(i.text);
        t.push_back(0);
    }
    return t;
}

TEST(DialogMnemonics, LabelsMoveTheFocusAndButtonsAreClicked)
{
    // Each row is one key press on a fresh dialog. The group box row expects Bold focused but
    // neither clicked nor checked, while Bold's own letter does all three.
    struct Case {
        const char *what;
        int focus;          // the control with the focus before
        UINT vk;            // the letter's key
        bool alt;
        int focusAfter;
        int clicked;        // the BN_CLICKED reported, 0 none
        UINT bold, left, right; // the buttons' states after
        const char16_t *name;   // the first edit's text after
    } cases[] = {
        {"a label gives the focus to the edit after it", kApply, 'N', true, kName, 0, 0, 0, 0, u""},
        {"a letter alone from a button", kApply, 'N', false, kName, 0, 0, 0, 0, u""},
        {"a letter alone in an edit is typed", kName, 'B', false, kName, 0, 0, 0, 0, u"b"},
        {"a check box toggles", kName, 'B', true, kBold, kBold, BST_CHECKED, 0, 0, u""},
        {"a letter alone from a check box", kLeft, 'B', false, kBold, kBold, BST_CHECKED, 0, 0, u""},
        {"a group box passes to its first control", kName, 'O', true, kBold, 0, 0, 0, 0, u""},
        {"a radio button is selected", kName, 'R', true, kRight, kRight, 0, 0, BST_CHECKED, u""},
        {"a push button is clicked", kName, 'A', true, kApply, kApply, 0, 0, 0, u""},
        {"a label without prefixes has none", kName, 'T', true, kName, 0, 0, 0, 0, u""},
        {"a doubled ampersand and a disabled button", kName, 'D', true, kName, 0, 0, 0, 0, u""},
        {"a letter no control has", kName, 'Q', true, kName, 0, 0, 0, 0, u""},
    };
    std::vector<WORD> t = Template();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each row keeps check marks and typed text from carrying over into the
        // next.
        HWND dlg = CreateDialogIndirectParamW(NULL, (LPCDLGTEMPLATEW)t.data(), NULL, Proc, 0);
        ASSERT_NE(dlg, nullptr);
        SetFocus(GetDlgItem(dlg, c.focus));
        PdTestPump();
        // Creating the dialog and moving the focus can send WM_COMMAND too, so the list is emptied
        // only now, just before the key.
        g_commands.clear();
        ASSERT_TRUE(PdTestKey(c.vk, c.alt ? PDKEY_ALT : 0));
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focusAfter);
        int clicked = 0;
        // Edit notifications such as EN_CHANGE land in the same list, hence the filter on the
        // code. If several clicks came, the last would count.
        for (auto &cmd : g_commands)
            if (cmd.second == BN_CLICKED)
                clicked = cmd.first;
        EXPECT_EQ(clicked, c.clicked);
        EXPECT_EQ(IsDlgButtonChecked(dlg, kBold), c.bold);
        EXPECT_EQ(IsDlgButtonChecked(dlg, kLeft), c.left);
        EXPECT_EQ(IsDlgButtonChecked(dlg, kRight), c.right);
        WCHAR name[16] = {};
        GetDlgItemTextW(dlg, kName, name, 16);
        EXPECT_EQ(std::u16string(name), std::u16string(c.name));
        DestroyWindow(dlg);
    }
}

TEST(DialogMnemonics, TheSameLetterTwiceGoesOnToTheNextControlWithIt)
{
    // Two labels with "&S": each press moves on from the focus to the next.
    std::vector<WORD> t;
    auto dw = [&](DWORD v) {
        t.push_back((WORD)v);
        t.push_back((WORD)(v >> 16));
    };
    auto str = [&](const char16_t *s) {
        for (; *s; s++)
            t.push_back(*s);
        t.push_back(0);
    };
    // Without DS_SETFONT, no point size or face name may follow the title.
    dw(WS_POPUP | WS_VISIBLE);
    dw(0);
    t.push_back(4);
    // Position 0, 0 and size 100 x 100.
    for (int i = 0; i < 4; i++)
        t.push_back(i < 2 ? 0 : 100);
    t.push_back(0);
    t.push_back(0);
    str(u"");
    const struct {
        WORD cls, id;
        const char16_t *text;
        DWORD style;
    } items[] = {{0x82, 1, u"&Size", 0}, {0x81, 2, u"", WS_TABSTOP}, {0x82, 3, u"&Shape", 0}, {0x81, 4, u"", WS_TABSTOP}};
    // Rows are 10 units high and 12 apart: 0, 12, 24, 36.
    short y = 0;
    for (auto &i : items) {
        // The header is 12 words and the first label 18, so neither needs padding after it; the
        // first edit takes 13 and ends at word 43, so the second label is padded to 44.
        if (t.size() % 2)
            t.push_back(0);
        dw(WS_CHILD | WS_VISIBLE | i.style);
        dw(0);
        t.push_back(0);
        t.push_back((WORD)y);
        t.push_back(80);
        t.push_back(10);
        y += 12;
        t.push_back(i.id);
        t.push_back(0xFFFF);
        t.push_back(i.cls);
        str(i.text);
        t.push_back(0);
    }
    HWND dlg = CreateDialogIndirectParamW(NULL, (LPCDLGTEMPLATEW)t.data(), NULL, Proc, 0);
    ASSERT_NE(dlg, nullptr);
    // Starting in the first edit, the search meets "&Shape" before "&Size" and gives the focus to
    // edit 4. From there it wraps past the end to "&Size", and so back to edit 2.
    SetFocus(GetDlgItem(dlg, 2));
    PdTestKey('S', PDKEY_ALT);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 4);
    PdTestKey('S', PDKEY_ALT);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 2);
    DestroyWindow(dlg);
}

} // namespace
