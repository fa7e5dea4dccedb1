// uibench [count] [picture.png]: creates a dialog of 200 standard and
// common controls in the mix a property page has (labels, edits with
// up-downs, drop-down lists, check boxes, radio buttons, push buttons,
// group boxes, list boxes and a report list view) from an in-memory
// template, fills its lists, paints it and destroys it, count times (1,000
// by default), and prints dialogs per second.  With a file name the first
// dialog is also written there as a PNG.
#include <windows.h>
#include <commctrl.h>
#include "pdplat/testapi_user.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

namespace {

// Layout fills up to this total and main checks it twice, against the item list and against the
// child windows of the first dialog.
const int kControls = 200;

// A kind added here also needs a case in the switch in BuildTemplate, which has no default;
// without one it comes out as a plain Static control.
enum Kind { Label, Edit, UpDown, Combo, Check, Radio, Push, Group, List, ListView, Line };

// Position and size are in dialog units, as a dialog template takes them. The style member holds
// only bits that depend on the place in the layout; BuildTemplate adds those that follow from the
// kind.
struct Item {
    Kind kind;
    short x, y, cx, cy;
    DWORD style;
};

// The page: six group boxes holding sixteen rows of ten cells in two
// alternating patterns (each group box before its controls, as a page
// lists them), then list boxes and a list view, then labels and etched
// lines up to the count.
std::vector<Item> Layout(short &height)
{
    const Kind rowA[] = {Label, Edit, Label, Combo, Check, Check, Label, Edit, Radio, Radio};
    const Kind rowB[] = {Label, Combo, Label, Edit, Check, Label, Combo, Push, Check, Radio};
    std::vector<Item> items;
    short y = 2;
    // r runs on across the groups, so the patterns alternate down the whole page: the first group
    // gets A, B, A and the second B, A, B.
    int r = 0;
    for (int g = 0; g < 6; g++) {
        int rows = g < 4 ? 3 : 2;
        items.push_back({Group, 4, y, 432, (short)(12 + rows * 14), 0});
        for (int i = 0; i < rows; i++, r++) {
            const Kind *row = r % 2 ? rowB : rowA;
            short ry = (short)(y + 10 + i * 14);
            bool upDownDone = false;
            for (int c = 0; c < 10; c++) {
                Kind k = row[c];
                DWORD style = 0;
                // WS_GROUP starts a new radio group, so only the first radio of a run carries it.
                // In rowA cell 8 gets it and cell 9 joins that group; in rowB the lone radio in
                // cell 9 gets it.
                if (k == Radio && (c == 0 || row[c - 1] != Radio))
                    style = WS_GROUP;
                // A combo box's height includes its dropped list, hence 80 in a row only 14 high.
                // Labels are 8 high and sit 2 lower, to line up with the text beside them.
                items.push_back({k, (short)(8 + c * 42), (short)(k == Label ? ry + 2 : ry), 40,
                                 (short)(k == Combo ? 80 : k == Label ? 8 : 12), style});
                // The first edit of a row gets an up-down at its right edge.
                if (k == Edit && !upDownDone) {
                    // The up-down must directly follow its edit, because UDS_AUTOBUDDY takes the
                    // previous control as the buddy. Its position can stay 0, 0, since
                    // UDS_ALIGNRIGHT places it against that buddy.
                    items.push_back({UpDown, 0, 0, 10, 12, 0});
                    upDownDone = true;
                }
            }
        }
        // The step is 4 more than the group box height: three rows give a box of 54 and a step of
        // 58.
        y = (short)(y + 16 + rows * 14);
    }
    for (int l = 0; l < 6; l++)
        items.push_back({List, (short)(8 + l * 46), y, 44, 60, 0});
    items.push_back({ListView, 286, y, 150, 60, 0});
    y = (short)(y + 64);
    // So far there are 6 group boxes, 160 cells, 16 up-downs, 6 list boxes and 1 list view, 189 in
    // all, so this adds 11: 6 labels and 5 lines. If the parts above passed kControls, nothing
    // would be added and main would stop on the count.
    for (int i = 0; (int)items.size() < kControls; i++) {
        if (i % 2)
            items.push_back({Line, (short)(8 + (i / 2) * 60), y, 56, 1, 0});
        else
            items.push_back({Label, (short)(8 + (i / 2) * 60), (short)(y + 4), 56, 8, 0});
    }
    height = (short)(y + 16);
    return items;
}

// Appends the string with its terminating zero, which the template format needs to find the next
// field.
void Put(std::vector<WORD> &w, const char16_t *s)
{
    for (; *s; s++)
        w.push_back((WORD)*s);
    w.push_back(0);
}

// Low word first, the order of a little-endian DWORD in memory: 0x00010002 is stored as 2, then 1.
void Dword(std::vector<WORD> &w, DWORD v)
{
    w.push_back((WORD)v);
    w.push_back((WORD)(v >> 16));
}

// Writes an extended dialog template (DLGTEMPLATEEX) word by word. The fields have no names here,
// so their order and widths are the format itself, and one word too many or too few shifts
// everything after it.
std::vector<WORD> BuildTemplate(const std::vector<Item> &items, short height)
{
    std::vector<WORD> w = {1, 0xFFFF};
    Dword(w, 0);
    Dword(w, 0);
    Dword(w, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    // The item count has to match the number of records the loop below writes.
    w.push_back((WORD)items.size());
    w.push_back(0);
    w.push_back(0);
    w.push_back(440);
    w.push_back((WORD)height);
    w.push_back(0);
    w.push_back(0);
    Put(w, u"Bench");
    // Point size, weight, a word for italic and character set, and the face name are present
    // because the style has DS_SETFONT; the two must change together.
    w.push_back(9);
    w.push_back(FW_NORMAL);
    w.push_back(0);
    Put(w, u"MS Shell Dlg");
    int id = 100;
    for (const Item &it : items) {
        // Each item record must start on a DWORD boundary, counted here in words from the start of
        // the template. The header takes 37 words, so one zero is added before the first item.
        if (w.size() % 2)
            w.push_back(0);
        DWORD style = WS_CHILD | WS_VISIBLE | it.style;
        const char16_t *cls = u"Static", *text = u"";
        switch (it.kind) {
        case Label: text = u"&Setting:"; break;
        case Line: style |= SS_ETCHEDHORZ; break;
        case Edit: cls = u"Edit"; style |= WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL; text = u"10"; break;
        case UpDown:
            cls = UPDOWN_CLASSW;
            style |= UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
            break;
        case Combo: cls = u"ComboBox"; style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP; break;
        case Check: cls = u"Button"; style |= BS_AUTOCHECKBOX | WS_TABSTOP; text = u"Option"; break;
        case Radio: cls = u"Button"; style |= BS_AUTORADIOBUTTON | WS_TABSTOP; text = u"Choice"; break;
        case Push: cls = u"Button"; style |= BS_PUSHBUTTON | WS_TABSTOP; text = u"More..."; break;
        case Group: cls = u"Button"; style |= BS_GROUPBOX; text = u"Group"; break;
        case List: cls = u"ListBox"; style |= WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP; break;
        case ListView:
            cls = WC_LISTVIEWW;
            style |= WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP;
            break;
        }
        Dword(w, 0);
        Dword(w, 0);
        Dword(w, style);
        w.push_back((WORD)it.x);
        w.push_back((WORD)it.y);
        w.push_back((WORD)it.cx);
        w.push_back((WORD)it.cy);
        // Ids run from 100 in layout order, so inserting an item changes the ids of those after
        // it.
        Dword(w, (DWORD)id++);
        Put(w, cls);
        Put(w, text);
        w.push_back(0);
    }
    return w;
}

// Fills the lists as a page's WM_INITDIALOG would.
INT_PTR CALLBACK BenchProc(HWND dlg, UINT m, WPARAM, LPARAM)
{
    // FALSE leaves every other message to the dialog manager's default handling.
    if (m != WM_INITDIALOG)
        return FALSE;
    WCHAR cls[32];
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        GetClassNameW(c, cls, 32);
        std::u16string name(cls);
        if (name == u"ComboBox") {
            for (int i = 0; i < 8; i++)
                SendMessageW(c, CB_ADDSTRING, 0, (LPARAM)u"Choice of a list");
            // Without a selection a drop-down list shows no text, so this gives the paint
            // something to draw.
            SendMessageW(c, CB_SETCURSEL, 0, 0);
        } else if (name == u"ListBox") {
            for (int i = 0; i < 12; i++)
                SendMessageW(c, LB_ADDSTRING, 0, (LPARAM)u"Entry");
        } else if (name == u"SysListView32") {
            LVCOLUMNW col = {};
            col.mask = LVCF_TEXT | LVCF_WIDTH;
            col.cx = 120;
            col.pszText = (LPWSTR)u"Name";
            SendMessageW(c, LVM_INSERTCOLUMNW, 0, (LPARAM)&col);
            col.pszText = (LPWSTR)u"Value";
            col.cx = 100;
            SendMessageW(c, LVM_INSERTCOLUMNW, 1, (LPARAM)&col);
            for (int i = 0; i < 20; i++) {
                LVITEMW item = {};
                item.mask = LVIF_TEXT;
                item.iItem = i;
                item.pszText = (LPWSTR)u"Item";
                SendMessageW(c, LVM_INSERTITEMW, 0, (LPARAM)&item);
                // The same structure now serves for column 1. It had to be 0 for the insert, which
                // is why the item is built afresh for each row.
                item.iSubItem = 1;
                item.pszText = (LPWSTR)u"On";
                SendMessageW(c, LVM_SETITEMTEXTW, i, (LPARAM)&item);
            }
        }
    }
    return TRUE;
}

// Counts direct children only, so windows that a control creates inside itself, such as a list
// view's header, are left out.
int CountChildren(HWND dlg)
{
    int n = 0;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        n++;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    int count = argc > 1 ? atoi(argv[1]) : 1000;
    // atoi gives 0 for text that is not a number, so that falls back to the default as well.
    if (count <= 0)
        count = 1000;
    const char *png = argc > 2 ? argv[2] : nullptr;
    short height = 0;
    std::vector<Item> items = Layout(height);
    if ((int)items.size() != kControls) {
        fprintf(stderr, "uibench: the layout has %d controls\n", (int)items.size());
        return 1;
    }
    // Built once, before the clock starts, and reused for each dialog; the vector has to outlive
    // the loop.
    std::vector<WORD> tmpl = BuildTemplate(items, height);
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    for (int i = 0; i < count; i++) {
        // BenchProc gets WM_INITDIALOG during this call, so the lists are already filled when it
        // returns.
        HWND dlg = CreateDialogIndirectParamW(NULL, (LPCDLGTEMPLATEW)tmpl.data(), NULL, BenchProc, 0);
        if (!dlg || (i == 0 && CountChildren(dlg) != kControls)) {
            fprintf(stderr, "uibench: the dialog was not created with its %d controls\n", kControls);
            return 1;
        }
        ShowWindow(dlg, SW_SHOW);
        // RDW_UPDATENOW paints the dialog and its children before the call returns, so no message
        // loop is needed.
        RedrawWindow(dlg, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        // The capture needs the window painted and still alive, so it sits between the redraw and
        // DestroyWindow. A failure is only reported and the run goes on.
        if (i == 0 && png && !PdTestCaptureWindow(dlg, png))
            fprintf(stderr, "uibench: %s was not written\n", png);
        DestroyWindow(dlg);
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    // The nanosecond difference may be negative and still adds up: from 1.9 s to 3.1 s is 2 - 0.8
    // = 1.2 s.
    double s = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9;
    printf("uibench: %d dialogs of %d standard and common controls in %.3f s: %.1f dialogs/s\n", count, kControls,
           s, count / s);
    return 0;
}
