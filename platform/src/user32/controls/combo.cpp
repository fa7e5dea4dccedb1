// The "ComboBox" class: a selection field or edit field with a list that
// drops down ("ComboLBox") or stays below it (CBS_SIMPLE).
//
// The notifications follow the system's orders:
//   mouse choice in the dropped list: CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE
//   arrow keys, Home/End, letters on a closed list: CBN_SELENDOK, CBN_SELCHANGE
//   arrow keys in the dropped list: CBN_SELCHANGE for each move
//   Enter, F4 or Alt+Up in the dropped list: CBN_SELENDOK, CBN_CLOSEUP
//   Escape or a press outside the dropped list: CBN_SELENDCANCEL, CBN_CLOSEUP
//   focus lost with the list dropped: CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS
// The selection has its new value when CBN_SELENDOK arrives; CB_SETCURSEL
// and the other messages change it without a notification.
#include "listbox.h"

#include <algorithm>

namespace pdctl {
namespace {

// Runs a combo box as a parent of up to two helper windows: a list that holds the items and,
// except for CBS_DROPDOWNLIST, an edit field. Most CB_ messages are passed to the list as their
// LB_ counterparts, while the selection itself lives in Combo::cur, which SetCur copies to the
// list's highlight and the edit's text. Keys go through KeyDown and KeySelect, and mouse choices
// come back from the list as kListChosen or kListCancel. Drop and CloseUp open and close the list
// and send the notifications in their order. Layout keeps the box as high as its field and has to
// run after each change of the field height or window size.
const int kEdge = 2;    // the sunken edge round the field
const int kButton = 17; // the drop button's width
// Gives the edit child an id; OnCommand recognises the edit by its window handle instead.
const UINT kEditId = 1001;

// State of one combo box. The list's highlight may wander while the list is dropped; cur is the
// selection that counts, and closing the list puts the highlight back on it.
struct Combo : Ctl {
    HWND list = NULL, edit = NULL;
    // Index of the selected item, -1 for none. Inserting and deleting items must move it along, as
    // the handlers for those messages do.
    int cur = -1;
    bool dropped = false;
    bool extendedUI = false;
    // True while the focus is in the box or its edit field. It makes CBN_SETFOCUS and
    // CBN_KILLFOCUS go out once per visit, not at each move between the parts.
    bool hasFocus = false;
    // While set, OnCommand holds back CBN_EDITUPDATE and CBN_EDITCHANGE.
    bool quiet = false;    // the combo box itself sets the edit's text
    bool pressed = false;  // the drop button drawn pressed
    // Keeps the WM_SIZE caused by Layout's own Resize from resizing again.
    bool sizing = false;   // Layout is setting the box's height
    int fieldHeight = 0;   // height of the selection field's item
    // WM_SIZE replaces it when a drop-down box is given a height other than its field's.
    int dropHeight = 0;    // the height given at creation: field and list
    // A lower bound set by CB_SETDROPPEDWIDTH: the list is as wide as the larger of this and the
    // box.
    int droppedWidth = 0;
    UINT editLimit = 0;
};

// The low two style bits form a number: CBS_SIMPLE 1, CBS_DROPDOWN 2, CBS_DROPDOWNLIST 3. Testing
// a single bit would confuse the list kind with the other two.
UINT Kind(const Combo *c)
{
    return c->style & 3;
}

bool OwnerDraw(const Combo *c)
{
    return (c->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

// Only an owner-drawn box without CBS_HASSTRINGS has items that are bare data; reading those as
// text must be avoided.
bool HasStrings(const Combo *c)
{
    return !OwnerDraw(c) || (c->style & CBS_HASSTRINGS);
}

int Count(Combo *c)
{
    return c->list ? (int)SendMessageW(c->list, LB_GETCOUNT, 0, 0) : 0;
}

std::u16string ItemText(Combo *c, int i)
{
    // No selection and items without strings both read as empty text, so callers can pass cur
    // unchecked.
    if (i < 0 || !HasStrings(c))
        return std::u16string();
    LRESULT n = SendMessageW(c->list, LB_GETTEXTLEN, (WPARAM)i, 0);
    if (n == LB_ERR)
        return std::u16string();
    // One unit longer than the text for the terminator LB_GETTEXT writes, then cut back: a text of
    // 3 gets a buffer of 4.
    std::u16string s((size_t)n + 1, u'\0');
    SendMessageW(c->list, LB_GETTEXT, (WPARAM)i, (LPARAM)&s[0]);
    s.resize((size_t)n);
    return s;
}

// The whole window height of a combo box with a field of this item height:
// the item, a pixel of focus margin above and below it and the sunken edge.
int WindowHeight(const Combo *c)
{
    // A field 18 high gives 18 + 4 + 2 = 24.
    return c->fieldHeight + 2 * kEdge + 2;
}

// In a client area of 120 by 24 the button covers x 101 to 118 and y 2 to 22. A simple box gets a
// rectangle of no width, so no click can hit it.
RECT ButtonRect(Combo *c)
{
    RECT rc = Client(c->hwnd);
    RECT b = {rc.right - kEdge - kButton, kEdge, rc.right - kEdge, rc.bottom - kEdge};
    if (Kind(c) == CBS_SIMPLE)
        b.left = b.right;
    return b;
}

// The selection field inside the edge and the focus margin. In the 120 by 24 box it is 3, 3, 100,
// 21, which is 18 high, the field height WindowHeight started from. A simple box's client area
// includes the list, so there the bottom comes from WindowHeight.
RECT ItemRect(Combo *c)
{
    RECT rc = Client(c->hwnd);
    RECT b = ButtonRect(c);
    int bottom = Kind(c) == CBS_SIMPLE ? WindowHeight(c) : rc.bottom;
    RECT r = {kEdge + 1, kEdge + 1, b.left - 1, bottom - kEdge - 1};
    return r;
}

void SetEditText(Combo *c, const std::u16string &s)
{
    if (!c->edit)
        return;
    // WM_SETTEXT makes the edit send its change notifications at once, inside the call, so the
    // flag has to surround it.
    c->quiet = true;
    SendMessageW(c->edit, WM_SETTEXT, 0, (LPARAM)s.c_str());
    // Selects the whole text, so typing replaces it.
    SendMessageW(c->edit, EM_SETSEL, 0, -1);
    c->quiet = false;
}

// Makes i the selection (-1 for none) without a notification.
void SetCur(Combo *c, int i)
{
    c->cur = i;
    if (c->list)
        SendMessageW(c->list, kListHilite, (WPARAM)i, 0);
    // With i = -1 the text is empty, so dropping the selection also clears the edit field.
    SetEditText(c, ItemText(c, i));
    Invalidate(c->hwnd);
}

// Sizes the list and puts it directly below the box. Example: dropHeight 120, a box 24 high and
// rows of 16 leave 96; whole rows make that 5 * 16 + 2 = 82; with only 3 items it shrinks to 50.
void PlaceList(Combo *c, bool show)
{
    if (!c->list)
        return;
    int width = std::max(c->droppedWidth, c->cx);
    int itemH = (int)SendMessageW(c->list, LB_GETITEMHEIGHT, 0, 0);
    // Leaves room for at least one row, even if the box was created no higher than its field.
    int height = std::max(c->dropHeight - WindowHeight(c), itemH + 2);
    // The 2 is the list's border, a pixel above and below the rows.
    if (!(c->style & CBS_NOINTEGRALHEIGHT) && itemH > 0)
        height = std::max(1, (height - 2) / itemH) * itemH + 2;
    int n = Count(c);
    // Left out for rows of varying height, since itemH is the height of the first row only.
    if (n > 0 && itemH > 0 && !(c->style & CBS_OWNERDRAWVARIABLE))
        height = std::min(height, n * itemH + 2);
    POINT p = ToScreen(c->hwnd, POINT{0, c->cy});
    PlacePopup(c->list, p.x, p.y, width, height, show);
}

void Drop(Combo *c)
{
    if (c->dropped || Kind(c) == CBS_SIMPLE || !c->list)
        return;
    // Sent before the list is measured, so a parent that fills the list on CBN_DROPDOWN gets a
    // window of the right height.
    Notify(c->hwnd, CBN_DROPDOWN);
    if (!IsWindow(c->hwnd))
        return;
    c->dropped = true;
    PlaceList(c, true);
    // The highlight is set on every drop, so the list opens with the current selection marked.
    SendMessageW(c->list, kListHilite, (WPARAM)c->cur, 0);
    SendMessageW(c->list, kListTrack, 1, 0);
    // With the capture the list also sees presses outside itself, which is how such a press can
    // close it.
    Capture(c->list);
    Invalidate(c->hwnd);
}

// Closes the dropped list: accepting the selection (CBN_SELENDOK) or not.
void CloseUp(Combo *c, bool ok)
{
    if (!c->dropped)
        return;
    // Cleared first, so a further CloseUp reached from the steps below, such as one caused by a
    // focus change, returns at once and no notification is doubled.
    c->dropped = false;
    c->pressed = false;
    SendMessageW(c->list, kListTrack, 0, 0);
    ReleaseCap(c->list);
    PlaceList(c, false);
    // Takes the highlight back from the row the mouse last passed over to the real selection.
    SendMessageW(c->list, kListHilite, (WPARAM)c->cur, 0);
    Notify(c->hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (IsWindow(c->hwnd))
        Notify(c->hwnd, CBN_CLOSEUP);
    Invalidate(c->hwnd);
}

// A selection by key: on a closed list CBN_SELENDOK then CBN_SELCHANGE, in
// the dropped list CBN_SELCHANGE.
void KeySelect(Combo *c, int i)
{
    int n = Count(c);
    if (n == 0)
        return;
    // Callers pass plain sums and leave the limits to this line: of 5 items, index 9 becomes 4 and
    // -3 becomes 0. If that is already the selection, nothing is sent.
    i = std::max(0, std::min(i, n - 1));
    if (i == c->cur)
        return;
    SetCur(c, i);
    if (!c->dropped)
        Notify(c->hwnd, CBN_SELENDOK);
    if (IsWindow(c->hwnd))
        Notify(c->hwnd, CBN_SELCHANGE);
}

// Handles keys for both the open and the closed list. The keys that open or close come first,
// because Alt+Down must not also move the selection.
void KeyDown(Combo *c, WPARAM vk, bool alt)
{
    // A toggle: either arrow with Alt opens a closed list and closes an open one, accepting the
    // selection. On a simple box Drop does nothing.
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        if (c->dropped)
            CloseUp(c, true);
        else
            Drop(c);
        return;
    }
    if (c->dropped && vk == VK_RETURN) {
        CloseUp(c, true);
        return;
    }
    if (c->dropped && vk == VK_ESCAPE) {
        CloseUp(c, false);
        return;
    }
    // In the extended interface a plain Down opens the closed list and leaves the selection alone.
    if (c->extendedUI && !c->dropped && vk == VK_DOWN && Kind(c) != CBS_SIMPLE) {
        Drop(c);
        return;
    }
    // Page keys move by one row less than the list shows, so a row of the old page stays in view:
    // 5 rows give steps of 4.
    int rows = c->list ? std::max(1, ListRows(c->list)) : 1;
    int cur = c->cur;
    switch (vk) {
    case VK_UP:
        // With nothing selected, Up picks the first item, as Down does through -1 + 1 = 0.
        KeySelect(c, cur < 0 ? 0 : cur - 1);
        break;
    case VK_DOWN:
        KeySelect(c, cur + 1);
        break;
    case VK_PRIOR:
        KeySelect(c, cur - (rows - 1));
        break;
    case VK_NEXT:
        KeySelect(c, cur + (rows - 1));
        break;
    case VK_HOME:
        // Home and End change the selection only where there is no edit field; with one they leave
        // it as it is.
        if (Kind(c) == CBS_DROPDOWNLIST)
            KeySelect(c, 0);
        break;
    case VK_END:
        if (Kind(c) == CBS_DROPDOWNLIST)
            KeySelect(c, Count(c) - 1);
        break;
    default:
        break;
    }
}

void PaintField(Combo *c, HDC dc)
{
    RECT r = ItemRect(c);
    bool enabled = Enabled(c->hwnd);
    // While the list is open the highlight shows there, so the closed field alone is drawn as
    // selected.
    bool hilite = c->hasFocus && !c->dropped;
    if (OwnerDraw(c)) {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = Id(c->hwnd);
        // With no selection the owner receives (UINT)-1 and item data 0.
        dis.itemID = (UINT)c->cur;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = ODS_COMBOBOXEDIT | (hilite ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        dis.hwndItem = c->hwnd;
        dis.hDC = dc;
        dis.rcItem = r;
        dis.itemData = c->cur >= 0 ? (ULONG_PTR)SendMessageW(c->list, LB_GETITEMDATA, (WPARAM)c->cur, 0) : 0;
        if (HWND parent = GetParent(c->hwnd))
            SendMessageW(parent, WM_DRAWITEM, (WPARAM)dis.CtlID, (LPARAM)&dis);
        return;
    }
    if (hilite) {
        Fill(dc, r, Sys(COLOR_HIGHLIGHT));
        SetTextColor(dc, Sys(COLOR_HIGHLIGHTTEXT));
    } else if (!enabled) {
        SetTextColor(dc, Sys(COLOR_GRAYTEXT));
    }
    std::u16string s = ItemText(c, c->cur);
    int mode = SetBkMode(dc, TRANSPARENT);
    RECT t = {r.left + 2, r.top, r.right, r.bottom};
    // DT_NOPREFIX keeps an ampersand in an item as a character and stops it from underlining the
    // next letter.
    DrawTextW(dc, s.c_str(), (int)s.size(), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetBkMode(dc, mode);
    if (hilite)
        FocusRect(dc, r);
}

void Paint(HWND h, HDC dc)
{
    Combo *c = Get<Combo>(h);
    if (!c)
        return;
    RECT rc = Client(h);
    HGDIOBJ oldFont = SelectObject(dc, c->font ? (HGDIOBJ)c->font : (HGDIOBJ)DefaultFont());
    bool enabled = Enabled(h);
    RECT frame = rc;
    // The sunken frame of a simple box surrounds the field only; the rest of its client area
    // belongs to the list.
    if (Kind(c) == CBS_SIMPLE)
        frame.bottom = WindowHeight(c);
    HBRUSH br = CtlColor(h, dc, (Kind(c) == CBS_DROPDOWNLIST) ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
    if (Kind(c) == CBS_SIMPLE) {
        HBRUSH face = CtlColor(h, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &rc, face);
    }
    RECT inner = {frame.left + kEdge, frame.top + kEdge, frame.right - kEdge, frame.bottom - kEdge};
    if (enabled)
        FillRect(dc, &inner, br);
    else
        Fill(dc, inner, Sys(COLOR_BTNFACE));
    EdgeSunken(dc, frame);
    if (Kind(c) != CBS_SIMPLE) {
        RECT b = ButtonRect(c);
        Fill(dc, b, Sys(COLOR_BTNFACE));
        if (c->pressed)
            EdgePressed(dc, b);
        else
            EdgeRaised(dc, b);
        // The arrow moves one pixel right and down with a pressed button.
        RECT g = b;
        if (c->pressed)
            g.left++, g.top++, g.right++, g.bottom++;
        ArrowGlyph(dc, g, ArrowDown, enabled);
    }
    // For the other kinds the text is painted by the edit child, so only a drop-down list draws
    // its field.
    if (Kind(c) == CBS_DROPDOWNLIST)
        PaintField(c, dc);
    SelectObject(dc, oldFont);
}

// The field's item is the font's height and a pixel above and below it,
// unless the owner measures it.
void MeasureField(Combo *c)
{
    c->fieldHeight = FontHeight(c->font) + 2;
    if (OwnerDraw(c)) {
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_COMBOBOX;
        mis.CtlID = Id(c->hwnd);
        // The item id -1 tells the owner that the selection field is being measured and not a list
        // row.
        mis.itemID = (UINT)-1;
        // Filled in beforehand, so an owner that ignores WM_MEASUREITEM leaves the font-based
        // height standing.
        mis.itemHeight = (UINT)c->fieldHeight;
        if (HWND parent = GetParent(c->hwnd))
            SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, (LPARAM)&mis);
        c->fieldHeight = (int)mis.itemHeight;
    }
}

// Keeps a drop-down box as high as its field and places the edit field
// and a simple box's list.  The sizes WM_SIZE brings are the client area's: a box with a frame of its
// own (a client edge, a border) is made as much higher as the frame takes,
// and keeps its window width, so the height it asks for is the one it gets.
void Layout(Combo *c)
{
    if (Kind(c) != CBS_SIMPLE && c->cy != WindowHeight(c) && !c->sizing) {
        RECT w = {};
        GetWindowRect(c->hwnd, &w);
        // Example: a window 200 high with a client height of 196 has a frame of 4, so a field
        // needing 24 asks for a window of 28. A box without a frame asks for just 24.
        const int frame = std::max(0, (int)(w.bottom - w.top) - c->cy);
        // Resize brings WM_SIZE, which calls Layout again; the flag lets that inner call place the
        // parts without another Resize.
        c->sizing = true;
        Resize(c->hwnd, w.right - w.left, WindowHeight(c) + frame);
        c->sizing = false;
    }
    // Worked out after the resize, because it reads the client area as it now is.
    RECT r = ItemRect(c);
    if (c->edit)
        Place(c->edit, r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (Kind(c) == CBS_SIMPLE && c->list)
        Place(c->list, 0, WindowHeight(c), c->cx, std::max(0, c->cy - WindowHeight(c)));
}

// Builds the list and the edit field during WM_CREATE. The field is measured first, as all the
// heights below depend on it.
bool CreateParts(Combo *c)
{
    HWND h = c->hwnd;
    MeasureField(c);
    // Kept before Layout cuts the box down to its field; later this is the only record of how high
    // the list may be. The shrunken size does not overwrite it, because OnSize ignores a height
    // equal to WindowHeight.
    c->dropHeight = c->cy;
    DWORD ls = LBS_COMBOBOX | LBS_NOTIFY | WS_VSCROLL;
    if (c->style & CBS_SORT)
        ls |= LBS_SORT;
    if (c->style & CBS_HASSTRINGS)
        ls |= LBS_HASSTRINGS;
    if (c->style & CBS_OWNERDRAWFIXED)
        ls |= LBS_OWNERDRAWFIXED;
    if (c->style & CBS_OWNERDRAWVARIABLE)
        ls |= LBS_OWNERDRAWVARIABLE;
    if (c->style & CBS_NOINTEGRALHEIGHT)
        ls |= LBS_NOINTEGRALHEIGHT;
    if (c->style & CBS_DISABLENOSCROLL)
        ls |= LBS_DISABLENOSCROLL;
    // There are no children yet, so this call only sets the box's height; the one at the end
    // places the children.
    Layout(c);
    if (Kind(c) == CBS_SIMPLE) {
        c->list = CreateWindowExW(0, u"ComboLBox", NULL, ls | WS_CHILD | WS_VISIBLE | WS_BORDER, 0, WindowHeight(c),
                                  c->cx, std::max(0, c->dropHeight - WindowHeight(c)), h, (HMENU)1000, c->module, h);
    } else {
        // A popup and not a child, so the dropped list can reach beyond the parent's edges. It is
        // created hidden and PlaceList gives it its real size and place.
        c->list = CreateWindowExW(WS_EX_TOOLWINDOW, u"ComboLBox", NULL, ls | WS_POPUP | WS_BORDER, 0, 0, c->cx,
                                  std::max(0, c->dropHeight - WindowHeight(c)), h, NULL, c->module, h);
    }
    // Failure here or at the edit field makes WM_CREATE return -1, which fails the creation of the
    // whole combo box.
    if (!c->list)
        return false;
    if (Kind(c) != CBS_DROPDOWNLIST) {
        RECT r = ItemRect(c);
        DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT;
        if (c->style & CBS_AUTOHSCROLL)
            es |= ES_AUTOHSCROLL;
        if (c->style & CBS_UPPERCASE)
            es |= ES_UPPERCASE;
        if (c->style & CBS_LOWERCASE)
            es |= ES_LOWERCASE;
        c->edit = CreateWindowExW(0, u"Edit", c->text.c_str(), es, r.left, r.top, r.right - r.left, r.bottom - r.top, h,
                                  (HMENU)(ULONG_PTR)kEditId, c->module, NULL);
        if (!c->edit)
            return false;
    }
    Layout(c);
    return true;
}

// ---- the messages, one handler each; ComboProc below only dispatches -------------

LRESULT OnCreate(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return CreateParts(c) ? 0 : -1;
}

LRESULT OnDestroy(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    // A simple box's list is a child and is destroyed with its parent; the popup list is destroyed
    // here by hand.
    if (c->list && IsWindow(c->list) && Kind(c) != CBS_SIMPLE)
        DestroyWindow(c->list);
    c->list = NULL;
    return 0;
}

LRESULT OnGetDlgCode(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    // While the list is open the box claims every key, so a dialog does not take Enter and Escape
    // for its default and cancel buttons.
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->dropped ? DLGC_WANTMESSAGE : 0);
}

LRESULT OnSetFocus(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    // The edit field is the part that really holds the focus; CBN_SETFOCUS is then sent from its
    // EN_SETFOCUS in OnCommand.
    if (c->edit) {
        Focus(c->edit);
        return 0;
    }
    c->focused = true;
    if (!c->hasFocus) {
        c->hasFocus = true;
        Notify(h, CBN_SETFOCUS);
    }
    Invalidate(h);
    return 0;
}

LRESULT OnKillFocus(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    c->focused = false;
    // A move to the box's own edit or list is not a loss of focus. The extra null tests matter
    // when no window gains the focus: wp is then NULL and would equal the missing edit of a
    // drop-down list.
    if (((HWND)wp == c->edit && c->edit) || ((HWND)wp == c->list && c->list))
        return 0;
    if (c->hasFocus) {
        CloseUp(c, false);
        c->hasFocus = false;
        Notify(h, CBN_KILLFOCUS);
    }
    Invalidate(h);
    return 0;
}

// The counterpart of OnKillFocus for a box whose edit had the focus. Going back to the box itself,
// given by wp, does not count as leaving.
LRESULT OnEditLostFocus(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if ((HWND)wp != h && c->hasFocus) {
        CloseUp(c, false);
        c->hasFocus = false;
        Notify(h, CBN_KILLFOCUS);
    }
    return 0;
}

LRESULT OnCommand(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if ((HWND)lp == c->edit && c->edit) {
        switch (HIWORD(wp)) {
        case EN_SETFOCUS:
            if (!c->hasFocus) {
                c->hasFocus = true;
                Notify(h, CBN_SETFOCUS);
            }
            break;
        case EN_UPDATE:
            // Typing is reported to the parent; text put there by SetEditText is not.
            if (!c->quiet)
                Notify(h, CBN_EDITUPDATE);
            break;
        case EN_CHANGE:
            if (!c->quiet)
                Notify(h, CBN_EDITCHANGE);
            break;
        default:
            break;
        }
    }
    return 0;
}

LRESULT OnCtlColor(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    // The children's colour requests go on to the combo box's parent, so it can colour the edit
    // and the list. The result 0 means no brush was given.
    HWND parent = GetParent(h);
    return parent ? SendMessageW(parent, msg, wp, lp) : 0;
}

LRESULT OnListChosen(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    int i = (int)wp;
    if (Kind(c) == CBS_SIMPLE) {
        // A simple box has nothing to close, so the choice is reported like one by key on a closed
        // list: CBN_SELENDOK, then CBN_SELCHANGE.
        if (i != c->cur)
            KeySelect(c, i);
        return 0;
    }
    // Compared before SetCur overwrites cur. The selection is then set before CloseUp, which
    // highlights cur again and tells the parent that the choice is final.
    bool changed = i != c->cur && i >= 0;
    if (changed)
        SetCur(c, i);
    CloseUp(c, true);
    if (changed && IsWindow(h))
        Notify(h, CBN_SELCHANGE);
    return 0;
}

LRESULT OnListCancel(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    CloseUp(c, false);
    return 0;
}

LRESULT OnLButtonDownOrDblClk(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Enabled(h))
        return 0;
    HWND f = GetFocus();
    // The focus is moved only when it is outside the box and its edit, so a click on the button
    // does not take it from the edit.
    if (f != h && (!c->edit || f != c->edit))
        Focus(h);
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    RECT b = ButtonRect(c);
    bool onButton = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
    // A drop-down list opens from anywhere in its field; a box with an edit field opens only from
    // the button.
    if (Kind(c) == CBS_DROPDOWNLIST || onButton) {
        if (c->dropped) {
            CloseUp(c, false);
        } else {
            // Set before Drop, so the repaint that Drop asks for shows the button pressed.
            c->pressed = true;
            Drop(c);
        }
    }
    return 0;
}

LRESULT OnMouseMove(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return 0;
}

LRESULT OnLButtonUp(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    c->pressed = false;
    Invalidate(h);
    return 0;
}

LRESULT OnSysKeyDown(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    // Only the Alt+arrow pairs are taken here. Alt+F4 goes on to the common handling and does not
    // toggle the list.
    if (wp == VK_DOWN || wp == VK_UP) {
        KeyDown(c, wp, true);
        return 0;
    }
    return DefControlProc(h, c, msg, wp, lp, Paint);
}

LRESULT OnKeyDown(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    KeyDown(c, wp, (HIWORD(lp) & KF_ALTDOWN) != 0);
    return 0;
}

LRESULT OnChar(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if (c->edit) {
        // Characters that reach the box itself are handed to the edit, unless the edit already has
        // the focus.
        if (GetFocus() != c->edit)
            SendMessageW(c->edit, msg, wp, lp);
        return 0;
    }
    if (wp < 0x20 || !HasStrings(c))
        return 0;
    std::u16string one(1, (WCHAR)wp);
    // LB_FINDSTRING begins after the given index and wraps round, so pressing the same letter
    // again steps through the items that start with it.
    LRESULT i = SendMessageW(c->list, LB_FINDSTRING, (WPARAM)c->cur, (LPARAM)one.c_str());
    if (i != LB_ERR)
        KeySelect(c, (int)i);
    return 0;
}

LRESULT OnCbAddString(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    // A sorted list may place the new item ahead of the selection. With cur = 2 and an insertion
    // at 1 or 2, cur becomes 3 and still names the same item; no notification is sent.
    LRESULT i = SendMessageW(c->list, LB_ADDSTRING, 0, lp);
    if (i != LB_ERR && c->cur >= (int)i)
        c->cur++;
    return i;
}

LRESULT OnCbInsertString(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT i = SendMessageW(c->list, LB_INSERTSTRING, wp, lp);
    if (i != LB_ERR && c->cur >= (int)i)
        c->cur++;
    return i;
}

LRESULT OnCbDeleteString(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT n = SendMessageW(c->list, LB_DELETESTRING, wp, 0);
    if (n == LB_ERR)
        return CB_ERR;
    // Deleting the selected item leaves no selection and clears the edit. Deleting an earlier one
    // shifts the index: with cur = 4 and item 1 gone, cur becomes 3.
    if ((int)wp == c->cur)
        SetCur(c, -1);
    else if ((int)wp < c->cur)
        c->cur--;
    Invalidate(h);
    return n;
}

LRESULT OnCbResetContent(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    SendMessageW(c->list, LB_RESETCONTENT, 0, 0);
    c->cur = -1;
    SetEditText(c, u"");
    Invalidate(h);
    return CB_OKAY;
}

LRESULT OnCbGetCount(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return Count(c);
}

LRESULT OnCbGetCurSel(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return c->cur;
}

LRESULT OnCbSetCurSel(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    // An index out of range, -1 included, removes the selection and answers CB_ERR. The last test
    // catches 64-bit values whose low half looks valid, such as 0x100000002, which would otherwise
    // select item 2.
    if ((int)wp < 0 || (int)wp >= Count(c) || wp != (WPARAM)(int)wp) {
        SetCur(c, -1);
        return CB_ERR;
    }
    SetCur(c, (int)wp);
    return (LRESULT)(int)wp;
}

LRESULT OnCbGetLbText(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!lp)
        return CB_ERR;
    return SendMessageW(c->list, LB_GETTEXT, wp, lp);
}

LRESULT OnCbGetLbTextLen(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return SendMessageW(c->list, LB_GETTEXTLEN, wp, 0);
}

LRESULT OnCbGetItemData(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return SendMessageW(c->list, LB_GETITEMDATA, wp, 0);
}

LRESULT OnCbSetItemData(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return SendMessageW(c->list, LB_SETITEMDATA, wp, lp) == LB_ERR ? CB_ERR : TRUE;
}

LRESULT OnCbFindString(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return SendMessageW(c->list, LB_FINDSTRING, wp, lp);
}

LRESULT OnCbFindStringExact(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return SendMessageW(c->list, LB_FINDSTRINGEXACT, wp, lp);
}

LRESULT OnCbSelectString(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    // Finds by beginning of text, starting after item wp, and selects without a notification. If
    // nothing matches, the old selection stays.
    LRESULT i = SendMessageW(c->list, LB_FINDSTRING, wp, lp);
    if (i == LB_ERR)
        return CB_ERR;
    SetCur(c, (int)i);
    return i;
}

LRESULT OnCbGetTopIndex(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return SendMessageW(c->list, LB_GETTOPINDEX, 0, 0);
}

LRESULT OnCbSetTopIndex(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return SendMessageW(c->list, LB_SETTOPINDEX, wp, 0) == LB_ERR ? CB_ERR : 0;
}

LRESULT OnCbShowDropDown(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if (wp)
        Drop(c);
    else if (c->dropped) {
        // Closing on the program's request sends CBN_CLOSEUP alone, without CBN_SELENDOK or
        // CBN_SELENDCANCEL; that is why CloseUp is not used here.
        c->dropped = false;
        SendMessageW(c->list, kListTrack, 0, 0);
        ReleaseCap(c->list);
        PlaceList(c, false);
        Notify(h, CBN_CLOSEUP);
    }
    return TRUE;
}

LRESULT OnCbGetDroppedState(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return c->dropped ? TRUE : FALSE;
}

LRESULT OnCbGetDroppedControlRect(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!lp)
        return CB_ERR;
    POINT p = ToScreen(h, POINT{0, 0});
    // In screen coordinates, covering field and list together. It is built from the requested
    // dropHeight, so it can be taller than the list PlaceList actually shows for a few items.
    RECT r = {p.x, p.y, p.x + std::max(c->cx, c->droppedWidth), p.y + std::max(c->dropHeight, c->cy)};
    *(RECT *)lp = r;
    return TRUE;
}

LRESULT OnCbSetExtendedUi(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    c->extendedUI = wp != 0;
    return CB_OKAY;
}

LRESULT OnCbGetExtendedUi(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return c->extendedUI ? TRUE : FALSE;
}

LRESULT OnCbSetItemHeight(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if (LOWORD(lp) == 0 || LOWORD(lp) > 255)
        return CB_ERR;
    // The index -1 means the selection field, and the box changes its height with it: 20 gives a
    // window height of 26. Other indexes set the height of list rows.
    if ((int)wp == -1) {
        c->fieldHeight = LOWORD(lp);
        Layout(c);
        Invalidate(h);
        return CB_OKAY;
    }
    return SendMessageW(c->list, LB_SETITEMHEIGHT, wp, lp) == LB_ERR ? CB_ERR : CB_OKAY;
}

LRESULT OnCbGetItemHeight(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if ((int)wp == -1)
        return c->fieldHeight;
    return SendMessageW(c->list, LB_GETITEMHEIGHT, wp, 0);
}

LRESULT OnCbLimitText(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    c->editLimit = (UINT)wp;
    if (c->edit)
        SendMessageW(c->edit, EM_LIMITTEXT, wp, 0);
    return TRUE;
}

LRESULT OnCbGetEditSel(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!c->edit)
        return CB_ERR;
    return SendMessageW(c->edit, EM_GETSEL, wp, lp);
}

LRESULT OnCbSetEditSel(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!c->edit)
        return CB_ERR;
    // The two halves are sign-extended, so 0xFFFF becomes -1, which the edit takes as "to the
    // end": a low word of 0 with a high word of -1 selects everything.
    SendMessageW(c->edit, EM_SETSEL, (WPARAM)(int)(short)LOWORD(lp), (LPARAM)(int)(short)HIWORD(lp));
    return TRUE;
}

LRESULT OnCbSetDroppedWidth(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if ((int)wp < 0)
        return CB_ERR;
    // Kept as asked and compared with the box's width at each use, so 0 brings back the default.
    // The next PlaceList applies it.
    c->droppedWidth = (int)wp;
    return std::max(c->droppedWidth, c->cx);
}

LRESULT OnCbGetDroppedWidth(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    return std::max(c->droppedWidth, c->cx);
}

LRESULT OnCbGetComboBoxInfo(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    COMBOBOXINFO *info = (COMBOBOXINFO *)lp;
    if (!info || info->cbSize != sizeof(COMBOBOXINFO))
        return FALSE;
    info->rcItem = ItemRect(c);
    info->rcButton = ButtonRect(c);
    info->stateButton = Kind(c) == CBS_SIMPLE ? STATE_SYSTEM_INVISIBLE : c->dropped ? STATE_SYSTEM_PRESSED : 0;
    info->hwndCombo = h;
    // Without an edit field the box itself stands in as the item window.
    info->hwndItem = c->edit ? c->edit : h;
    info->hwndList = c->list;
    return TRUE;
}

LRESULT OnSetText(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if (c->edit) {
        c->text = lp ? std::u16string((LPCWSTR)lp) : std::u16string();
        // Neither cur nor the list changes here, and the parent gets no CBN_EDITCHANGE.
        SetEditText(c, c->text);
        return TRUE;
    } else {
        // A drop-down list shows only its items: the text selects one.
        LRESULT i = lp ? SendMessageW(c->list, LB_FINDSTRINGEXACT, (WPARAM)-1, lp) : LB_ERR;
        if (i == LB_ERR)
            return CB_ERR;
        SetCur(c, (int)i);
        return TRUE;
    }
}

LRESULT OnGetText(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    if (c->edit)
        return SendMessageW(c->edit, msg, wp, lp);
    std::u16string s = ItemText(c, c->cur);
    if (msg == WM_GETTEXTLENGTH)
        return (LRESULT)s.size();
    if (!lp || !wp)
        return 0;
    // wp counts the terminator too: with room for 4, "hello" is cut to "hel" and 3 is returned.
    // The test above keeps wp = 0 from wrapping round in the subtraction.
    size_t n = std::min(s.size(), (size_t)wp - 1);
    s.copy((LPWSTR)lp, n);
    ((LPWSTR)lp)[n] = 0;
    return (LRESULT)n;
}

LRESULT OnSetFont(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT r;
    // Must run before the height is worked out below, which reads c->font.
    Common(c, msg, wp, lp, &r);
    if (c->edit)
        SendMessageW(c->edit, WM_SETFONT, wp, lp);
    if (c->list)
        SendMessageW(c->list, WM_SETFONT, wp, lp);
    // An owner-drawn field keeps the height its owner gave.
    if (!OwnerDraw(c))
        c->fieldHeight = FontHeight(c->font) + 2;
    Layout(c);
    return 0;
}

LRESULT OnEnable(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT r;
    Common(c, msg, wp, lp, &r);
    if (c->edit)
        SendMessageW(c->edit, WM_ENABLE, wp, 0);
    // A disabled box cannot keep its list open, so it closes as if cancelled.
    if (!wp)
        CloseUp(c, false);
    return 0;
}

// Example: a drop-down box with a 24-pixel field is sized to 200. dropHeight becomes 200 and
// Layout shrinks the box to 24; the WM_SIZE this causes equals WindowHeight and leaves the 200
// alone.
LRESULT OnSize(HWND h, Combo *c, UINT msg, WPARAM wp, LPARAM lp)
{
    // A drop-down box given a new height takes it as the height of
    // field and list together.
    if (Kind(c) != CBS_SIMPLE && HIWORD(lp) != WindowHeight(c))
        c->dropHeight = HIWORD(lp);
    LRESULT r;
    Common(c, msg, wp, lp, &r);
    Layout(c);
    return 0;
}

LRESULT CALLBACK ComboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        // Attached ahead of WM_CREATE, so the handlers can rely on a Combo; earlier messages take
        // the default path below.
        Combo *c = new Combo();
        Attach(h, c, (const CREATESTRUCTW *)lp, Ctl::KCombo);
        // A combo box of no kind is a simple one.
        if ((c->style & 3) == 0)
            c->style |= CBS_SIMPLE;
        // The scroll bars of its style are its list's, not its own.
        if (c->style & (WS_VSCROLL | WS_HSCROLL))
            Restyle(c, c->style & ~(WS_VSCROLL | WS_HSCROLL));
        return DefWindowProcW(h, msg, wp, lp);
    }
    Combo *c = Get<Combo>(h);
    if (!c)
        return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(h, c, msg, wp, lp);
    case WM_DESTROY:
        return OnDestroy(h, c, msg, wp, lp);
    case WM_GETDLGCODE:
        return OnGetDlgCode(h, c, msg, wp, lp);
    case WM_SETFOCUS:
        return OnSetFocus(h, c, msg, wp, lp);
    case WM_KILLFOCUS:
        return OnKillFocus(h, c, msg, wp, lp);
    case kEditLostFocus:
        return OnEditLostFocus(h, c, msg, wp, lp);
    case WM_COMMAND:
        return OnCommand(h, c, msg, wp, lp);
    // These come from the combo box's own children, which ask it as their parent.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        return OnCtlColor(h, c, msg, wp, lp);
    case kListChosen:
        return OnListChosen(h, c, msg, wp, lp);
    case kListCancel:
        return OnListCancel(h, c, msg, wp, lp);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnLButtonDownOrDblClk(h, c, msg, wp, lp);
    case WM_MOUSEMOVE:
        return OnMouseMove(h, c, msg, wp, lp);
    case WM_LBUTTONUP:
        return OnLButtonUp(h, c, msg, wp, lp);
    case WM_SYSKEYDOWN:
        return OnSysKeyDown(h, c, msg, wp, lp);
    case WM_KEYDOWN:
        return OnKeyDown(h, c, msg, wp, lp);
    case WM_CHAR:
        return OnChar(h, c, msg, wp, lp);
    case CB_ADDSTRING:
        return OnCbAddString(h, c, msg, wp, lp);
    case CB_INSERTSTRING:
        return OnCbInsertString(h, c, msg, wp, lp);
    case CB_DELETESTRING:
        return OnCbDeleteString(h, c, msg, wp, lp);
    case CB_RESETCONTENT:
        return OnCbResetContent(h, c, msg, wp, lp);
    case CB_GETCOUNT:
        return OnCbGetCount(h, c, msg, wp, lp);
    case CB_GETCURSEL:
        return OnCbGetCurSel(h, c, msg, wp, lp);
    case CB_SETCURSEL:
        return OnCbSetCurSel(h, c, msg, wp, lp);
    case CB_GETLBTEXT:
        return OnCbGetLbText(h, c, msg, wp, lp);
    case CB_GETLBTEXTLEN:
        return OnCbGetLbTextLen(h, c, msg, wp, lp);
    case CB_GETITEMDATA:
        return OnCbGetItemData(h, c, msg, wp, lp);
    case CB_SETITEMDATA:
        return OnCbSetItemData(h, c, msg, wp, lp);
    case CB_FINDSTRING:
        return OnCbFindString(h, c, msg, wp, lp);
    case CB_FINDSTRINGEXACT:
        return OnCbFindStringExact(h, c, msg, wp, lp);
    case CB_SELECTSTRING:
        return OnCbSelectString(h, c, msg, wp, lp);
    case CB_GETTOPINDEX:
        return OnCbGetTopIndex(h, c, msg, wp, lp);
    case CB_SETTOPINDEX:
        return OnCbSetTopIndex(h, c, msg, wp, lp);
    case CB_SHOWDROPDOWN:
        return OnCbShowDropDown(h, c, msg, wp, lp);
    case CB_GETDROPPEDSTATE:
        return OnCbGetDroppedState(h, c, msg, wp, lp);
    case CB_GETDROPPEDCONTROLRECT:
        return OnCbGetDroppedControlRect(h, c, msg, wp, lp);
    case CB_SETEXTENDEDUI:
        return OnCbSetExtendedUi(h, c, msg, wp, lp);
    case CB_GETEXTENDEDUI:
        return OnCbGetExtendedUi(h, c, msg, wp, lp);
    case CB_SETITEMHEIGHT:
        return OnCbSetItemHeight(h, c, msg, wp, lp);
    case CB_GETITEMHEIGHT:
        return OnCbGetItemHeight(h, c, msg, wp, lp);
    case CB_LIMITTEXT:
        return OnCbLimitText(h, c, msg, wp, lp);
    case CB_GETEDITSEL:
        return OnCbGetEditSel(h, c, msg, wp, lp);
    case CB_SETEDITSEL:
        return OnCbSetEditSel(h, c, msg, wp, lp);
    case CB_SETDROPPEDWIDTH:
        return OnCbSetDroppedWidth(h, c, msg, wp, lp);
    case CB_GETDROPPEDWIDTH:
        return OnCbGetDroppedWidth(h, c, msg, wp, lp);
    case CB_GETCOMBOBOXINFO:
        return OnCbGetComboBoxInfo(h, c, msg, wp, lp);
    case WM_SETTEXT:
        return OnSetText(h, c, msg, wp, lp);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return OnGetText(h, c, msg, wp, lp);
    case WM_SETFONT:
        return OnSetFont(h, c, msg, wp, lp);
    case WM_ENABLE:
        return OnEnable(h, c, msg, wp, lp);
    case WM_SIZE:
        return OnSize(h, c, msg, wp, lp);
    default:
        break;
    }
    return DefControlProc(h, c, msg, wp, lp, Paint);
}

PdSystemClassRegistrar reg({u"ComboBox", ComboProc, 0x0008 | 0x0001 | 0x0002, kExtra, NULL});

} // namespace

// Tells combo boxes apart by the kind in their attached state; a null handle or a window without
// such state gives false.
bool IsCombo(HWND h)
{
    Ctl *c = h ? Find(h) : nullptr;
    return c && c->kind == Ctl::KCombo;
}

} // namespace pdctl
