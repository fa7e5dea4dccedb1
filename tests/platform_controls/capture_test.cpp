// The look of the controls: a dialog with one control of each kind,
// captured as the window manager paints it and compared pixel by pixel
// with the reference image kept beside this file.  Setting
// PD_UPDATE_REFERENCE=1 writes the reference instead.
#include "uifixture.h"

namespace {

using namespace uifx;

// A dialog template in memory: the header, then each item DWORD-aligned.
struct Template {
    std::vector<WORD> w;
    // The low word goes in first, which is the little-endian order a DWORD has in memory.
    void Dword(DWORD v)
    {
        w.push_back(LOWORD(v));
        w.push_back(HIWORD(v));
    }
    void Text(const char16_t *s)
    {
        for (; *s; s++)
            w.push_back(*s);
        w.push_back(0);
    }
    // The buffer counts WORDs, so an odd size means it is two bytes off a DWORD boundary and one
    // zero WORD restores it. The header built for "Controls" is 34 WORDs and needs none; the first
    // item, "&Default", adds 21, so the second item starts after one pad, at 56.
    void Align()
    {
        if (w.size() % 2)
            w.push_back(0);
    }
    // items must equal the number of Item() calls that follow, because the dialog manager reads
    // that many entries from the buffer.
    Template(DWORD style, short cx, short cy, int items, const char16_t *title)
    {
        // DS_SETFONT makes the reader expect a point size and a face name after the title; both
        // are written below, so the flag is added whatever the caller passes.
        Dword(style | DS_SETFONT);
        Dword(0);
        w.push_back((WORD)items);
        for (short v : {(short)0, (short)0, cx, cy})
            w.push_back((WORD)v);
        w.push_back(0); // no menu
        w.push_back(0); // the dialog class
        Text(title);
        w.push_back(8);
        Text(u"MS Shell Dlg");
    }
    // cls: the class ordinal (0x80 button ... 0x85 combo box).
    void Item(WORD cls, const char16_t *text, DWORD style, short x, short y, short cx, short cy, WORD id,
              DWORD ex = 0)
    {
        // Padding goes before an item, not after it, so the header and each earlier item may end
        // at any WORD.
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(ex);
        for (short v : {x, y, cx, cy})
            w.push_back((WORD)v);
        w.push_back(id);
        // 0xFFFF says that the next WORD is a class ordinal; any other nonzero value would be read
        // as the start of a class name.
        w.push_back(0xFFFF);
        w.push_back(cls);
        Text(text);
        w.push_back(0); // no creation data
    }
};

// TRUE for WM_INITDIALOG lets the dialog manager place the first focus; FALSE leaves other
// messages to its default handling.
INT_PTR CALLBACK QuietDialog(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

class Look : public ControlTest {};

TEST_F(Look, DialogWithEachKindMatchesTheReference)
{
    Template t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 260, 160, 16, u"Controls");
    t.Item(0x80, u"&Default", BS_DEFPUSHBUTTON | WS_TABSTOP, 150, 140, 50, 14, IDOK);
    t.Item(0x80, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 204, 140, 50, 14, IDCANCEL);
    t.Item(0x80, u"Options", BS_GROUPBOX, 6, 4, 120, 62, 100);
    t.Item(0x80, u"&Check box", BS_AUTOCHECKBOX | WS_TABSTOP, 12, 16, 100, 10, 101);
    // WS_GROUP starts the radio group, and the next button, lacking it, joins the same one.
    t.Item(0x80, u"Radio &one", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 12, 30, 100, 10, 102);
    t.Item(0x80, u"Radio &two", BS_AUTORADIOBUTTON, 12, 44, 100, 10, 103);
    t.Item(0x82, u"&Name:", SS_LEFT, 134, 8, 40, 8, 104);
    t.Item(0x81, u"Edit text", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 134, 18, 120, 12, 105);
    t.Item(0x81, u"Read only", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 134, 34, 120, 12, 106);
    // A combo box's height here includes its dropped list, so 80 units from y = 50 do not cover
    // the scroll bar at y = 70 while the list is closed.
    t.Item(0x85, u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 134, 50, 120, 80, 107);
    t.Item(0x83, u"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 6, 72, 120, 60, 108);
    t.Item(0x84, u"", SBS_HORZ, 134, 70, 120, 10, 109);
    t.Item(0x82, u"", SS_ETCHEDHORZ, 6, 134, 248, 1, 110);
    t.Item(0x82, u"Disabled text", SS_LEFT | WS_DISABLED, 134, 86, 120, 8, 111);
    t.Item(0x85, u"", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 134, 98, 120, 80, 112);
    t.Item(0x80, u"Push like", BS_AUTOCHECKBOX | BS_PUSHLIKE, 134, 116, 60, 14, 113);
    HWND dlg = CreateDialogIndirectParamW(NULL, (LPCDLGTEMPLATEW)t.w.data(), NULL, QuietDialog, 0);
    ASSERT_NE(dlg, (HWND)NULL);
    CheckDlgButton(dlg, 101, BST_CHECKED);
    CheckDlgButton(dlg, 102, BST_CHECKED);
    CheckDlgButton(dlg, 113, BST_CHECKED);
    HWND combo = GetDlgItem(dlg, 107), list = GetDlgItem(dlg, 108), drop = GetDlgItem(dlg, 112);
    for (const char16_t *s : {u"Letter", u"Legal", u"A4"})
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)s);
    // Without CBS_SORT the strings keep the order they were added in, so index 2 is "A4".
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    SendMessageW(drop, CB_ADDSTRING, 0, (LPARAM)u"Typed");
    SendMessageW(drop, CB_SETCURSEL, 0, 0);
    for (int i = 0; i < 12; i++) {
        char16_t item[] = u"Item 00";
        // Positions 5 and 6 hold the two digits: i = 11 gives "Item 11".
        item[5] = (char16_t)(u'0' + i / 10);
        item[6] = (char16_t)(u'0' + i % 10);
        SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)item);
    }
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    HWND bar = GetDlgItem(dlg, 109);
    // The range comes first, since a scroll bar control starts with an empty one and the position
    // is clamped to it.
    SendMessageW(bar, SBM_SETRANGE, 0, 100);
    SendMessageW(bar, SBM_SETPOS, 40, TRUE);
    ShowWindow(dlg, SW_SHOW);
    SetFocus(GetDlgItem(dlg, 105));
    // WM_PAINT arrives through the message queue, so messages are pumped before the capture.
    PdTestPump();

    std::string out = ::testing::TempDir() + "controls.png";
    ASSERT_TRUE(PdTestCaptureWindow(dlg, out.c_str()));
    std::string ref = std::string(PD_SOURCE_DIR) + "/tests/platform_controls/controls.png";
    // A mismatch is recorded without leaving the test, so the dialog is still destroyed.
    EXPECT_TRUE(MatchesReference(out, ref));
    DestroyWindow(dlg);
}

} // namespace
