// The "ListBox" class and the drop list of combo boxes ("ComboLBox").
#include "listbox.h"

#include "../scrollcode.h"
#include <algorithm>

namespace pdctl {
namespace {

// An item is either text or a bare application value in data, as HasStrings decides. It moves as a
// whole on insert and delete, so its selection flag and height follow it without any index fix-up.
struct Item {
    std::u16string text;
    ULONG_PTR data = 0;
    // Read by multiple-selection lists; a single-selection list goes by List::cur instead.
    bool selected = false;
    UINT height = 0; // owner-drawn variable height
};

// The four indices count into items and have to be kept in range by whoever inserts or removes.
// With no items caret, anchor and top are 0, which is not a usable index, so code that reads items
// through them tests Valid or Count first.
struct List : Ctl {
    std::vector<Item> items;
    int cur = -1;    // the selection of a single-selection list
    int caret = 0;   // the item with the focus rectangle
    int anchor = 0;  // where an extended selection started
    int top = 0;     // first visible item
    // Height of one row in pixels. In an LBS_OWNERDRAWVARIABLE list it is the value offered to the
    // parent before an item is measured, and the fallback for an index that has no item.
    UINT itemHeight = 0;
    HWND combo = NULL; // the combo box a drop list belongs to
    // True between a button press and its release, and for a drop list also when kListTrack turns
    // it on.
    bool tracking = false;
    int downCur = -1; // the selection when the button went down
    // Whether the mouse has been over the list since tracking began; a drop list needs it before a
    // release may choose.
    bool moved = false;
    bool vscroll = false; // made with WS_VSCROLL: the bar comes and goes with the items
    std::vector<int> tabs; // LBS_USETABSTOPS: tab stops in pixels; empty: every 32 dialog units
};

bool OwnerDraw(const List *l)
{
    return (l->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

// Without strings the lParam of an add or find message is the item's value, not a pointer to text,
// so every handler that reads lParam as text has to ask this first.
bool HasStrings(const List *l)
{
    return !OwnerDraw(l) || (l->style & LBS_HASSTRINGS);
}

// 0 for a drop list (a pop-up window), 1 for a list inside its window.
int Kind(const List *l)
{
    return (l->style & WS_CHILD) ? 1 : 0;
}

bool MultiSel(const List *l)
{
    return (l->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

int Count(const List *l)
{
    return (int)l->items.size();
}

// The last test matters where WPARAM is wider than int: 0x100000002 would cast to 2 and pass the
// range checks, but does not survive the round trip and is refused. A passed -1 fails the first
// test.
bool Valid(const List *l, WPARAM i)
{
    return (int)i >= 0 && (int)i < Count(l) && i == (WPARAM)(int)i;
}

// The control whose parent hears of the items: the combo box for a drop
// list, else the list box itself.
HWND Owner(const List *l)
{
    return l->combo ? l->combo : l->hwnd;
}

UINT CtlType(const List *l)
{
    return l->combo ? ODT_COMBOBOX : ODT_LISTBOX;
}

// For a drop list this is the combo box's parent, not the combo box. Without a parent the answer
// is 0, which SortedPlace reads as "equal".
LRESULT ToOwnerParent(const List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    HWND parent = GetParent(Owner(l));
    return parent ? SendMessageW(parent, msg, wp, lp) : 0;
}

void NotifyList(List *l, UINT code)
{
    if (l->combo)
        return; // a drop list's combo box speaks for it
    Notify(l->hwnd, code);
}

// Case-blind comparison of the Latin letters, as the sorted lists order.
WCHAR Fold(WCHAR c)
{
    // Lower case sits 32 above upper case both in ASCII and in the range from 0xE0, so 0xE9
    // becomes 0xC9. 0xF7 is the division sign, not a letter, and stays as it is. Letters outside
    // these ranges compare by their code.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return (WCHAR)(c - 32);
    return c;
}

// Negative, zero or positive, like strcmp. When one text is the start of the other the shorter
// sorts first: "ab" before "ABC". Zero also serves as the match of an exact search.
int CompareText(const std::u16string &a, const std::u16string &b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        WCHAR x = Fold(a[i]), y = Fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// An empty prefix matches every text, since two empty strings compare equal.
bool StartsWith(const std::u16string &s, const std::u16string &prefix)
{
    if (prefix.size() > s.size())
        return false;
    return CompareText(s.substr(0, prefix.size()), prefix) == 0;
}

// Where a new item goes in a sorted list: after the items that sort before
// or equal to it.
int SortedPlace(List *l, const Item &it)
{
    // A linear walk that stops at the first item sorting after the new one. "Bean" into "apple",
    // "bean", "cherry" compares below, equal, above, and lands at 2. Without strings each step
    // sends WM_COMPAREITEM to the parent.
    int i = 0;
    for (; i < Count(l); i++) {
        int c;
        if (HasStrings(l)) {
            c = CompareText(l->items[i].text, it.text);
        } else {
            COMPAREITEMSTRUCT cis = {};
            cis.CtlType = CtlType(l);
            cis.CtlID = Id(Owner(l));
            cis.hwndItem = Owner(l);
            cis.itemID1 = (UINT)i;
            cis.itemData1 = l->items[i].data;
            // The new item is not in the list yet, so it has no index to give.
            cis.itemID2 = (UINT)-1;
            cis.itemData2 = it.data;
            cis.dwLocaleId = 0x0409;
            c = (int)ToOwnerParent(l, WM_COMPAREITEM, cis.CtlID, (LPARAM)&cis);
        }
        if (c > 0)
            break;
    }
    return i;
}

// The current itemHeight goes out as the proposal, so a parent that leaves the field alone keeps
// it. itemHeight must therefore be set before the first call.
UINT Measure(List *l, UINT index, ULONG_PTR data)
{
    MEASUREITEMSTRUCT mis = {};
    mis.CtlType = CtlType(l);
    mis.CtlID = Id(Owner(l));
    mis.itemID = index;
    mis.itemWidth = 0;
    mis.itemHeight = l->itemHeight;
    mis.itemData = data;
    ToOwnerParent(l, WM_MEASUREITEM, mis.CtlID, (LPARAM)&mis);
    return mis.itemHeight;
}

// An index outside a variable-height list gets the common height, which lets ItemRect answer for
// item 0 of an empty list.
UINT HeightOf(const List *l, int i)
{
    if ((l->style & LBS_OWNERDRAWVARIABLE) && i >= 0 && i < Count(l))
        return l->items[i].height;
    return l->itemHeight;
}

// Counts the items from top on that fit whole. With a client height of 50 and rows of 16 the sums
// run 16, 32, 48, 64, so three fit. The count ends with the items: two items in a tall window give
// 2.
int Rows(const List *l)
{
    RECT rc = Client(l->hwnd);
    int rows = 0, y = 0;
    for (int i = l->top; i < Count(l); i++) {
        y += (int)HeightOf(l, i);
        if (y > rc.bottom)
            break;
        rows++;
    }
    // Nothing was counted when the list is empty or the first item is taller than the window. The
    // result is then estimated from the common height and is at least 1, and the divisor is kept
    // from being zero.
    if (rows == 0) {
        int h = (int)std::max(1u, l->itemHeight);
        rows = std::max(1, (int)(rc.bottom / h));
    }
    return rows;
}

void UpdateScroll(List *l)
{
    // Leaves before SetScrollInfo, which would otherwise show a bar on a list made without one.
    if (!l->vscroll)
        return;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((l->style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    // The range is inclusive, hence the last index. Ten items and a page of 4 give a maximum of 9,
    // and the bar then stops at 9 - 4 + 1 = 6, the same limit SetTop computes.
    si.nMax = Count(l) > 0 ? Count(l) - 1 : 0;
    si.nPage = (UINT)Rows(l);
    si.nPos = l->top;
    SetScrollInfo(l->hwnd, SB_VERT, &si, TRUE);
}

// Every scroll goes through here, so callers may pass any value. With ten items and four rows the
// top is held between 0 and 6.
void SetTop(List *l, int top)
{
    int maxTop = std::max(0, Count(l) - Rows(l));
    top = std::max(0, std::min(top, maxTop));
    if (top != l->top) {
        l->top = top;
        Invalidate(l->hwnd);
    }
    // Done even when top stays the same: after a delete, a resize or a font change the range or
    // the page may differ.
    UpdateScroll(l);
}

// Scrolls as little as possible: an item above the window becomes the first row, one below it the
// last. With top 0 and five rows, item 7 gives 7 - 5 + 1 = 3.
void ShowItem(List *l, int i)
{
    if (i < 0)
        return;
    if (i < l->top)
        SetTop(l, i);
    else if (i >= l->top + Rows(l))
        SetTop(l, i - Rows(l) + 1);
}

void DeleteNotify(List *l, int i)
{
    const Item &it = l->items[i];
    // A plain list stays silent for items without a value, as the parent has nothing to release
    // for them.
    if (!OwnerDraw(l) && !it.data)
        return;
    DELETEITEMSTRUCT dis = {};
    dis.CtlType = CtlType(l);
    dis.CtlID = Id(Owner(l));
    dis.itemID = (UINT)i;
    dis.hwndItem = Owner(l);
    dis.itemData = it.data;
    ToOwnerParent(l, WM_DELETEITEM, dis.CtlID, (LPARAM)&dis);
}

// A negative place means "choose one": the sorted place with LBS_SORT, else the end. Returns the
// index used, or LB_ERR for a null text, in which case the list is unchanged.
LRESULT InsertAt(List *l, int at, LPARAM lp)
{
    Item it;
    if (HasStrings(l)) {
        if (!lp)
            return LB_ERR;
        it.text = (LPCWSTR)lp;
    } else {
        it.data = (ULONG_PTR)lp;
    }
    if (at < 0)
        at = (l->style & LBS_SORT) ? SortedPlace(l, it) : Count(l);
    // The parent is asked before the item enters the list, so while it handles WM_MEASUREITEM this
    // index still belongs to another item or to none.
    if (l->style & LBS_OWNERDRAWVARIABLE)
        it.height = Measure(l, (UINT)at, it.data);
    l->items.insert(l->items.begin() + at, it);
    // The selection stays on the same item: with cur 2, an insert at 1 moves it to 3. A cur of -1
    // is below every place and is not touched.
    if (l->cur >= at)
        l->cur++;
    // The first item put into an empty list leaves the caret at 0; without the count test it would
    // move to 1, past the end.
    if (l->caret >= at && Count(l) > 1)
        l->caret++;
    UpdateScroll(l);
    Invalidate(l->hwnd);
    return at;
}

// The parent is told while the items still exist, then everything returns to the empty state.
// Window destruction uses this too, so the values of remaining items are reported there as well.
void Reset(List *l)
{
    // Each item is reported with its own index, first to last.
    for (int i = 0; i < Count(l); i++)
        DeleteNotify(l, i);
    l->items.clear();
    l->cur = -1;
    l->caret = 0;
    l->anchor = 0;
    l->top = 0;
    UpdateScroll(l);
    Invalidate(l->hwnd);
}

// Finds from the item after start, wrapping, the first whose text begins
// with (or, exact, equals) s; without strings, whose data equals it.
int FindItem(List *l, int start, LPARAM lp, bool exact)
{
    int n = Count(l);
    if (n == 0)
        return LB_ERR;
    // -1 means "search from the first item"; an index out of range is treated the same way.
    if (start < -1 || start >= n)
        start = -1;
    // The start item itself is tried last. With five items and start 3 the order is 4, 0, 1, 2, 3,
    // so a sole match at 3 is still found.
    for (int k = 1; k <= n; k++) {
        int i = (start + k) % n;
        const Item &it = l->items[i];
        if (!HasStrings(l)) {
            if (it.data == (ULONG_PTR)lp)
                return i;
            continue;
        }
        if (!lp)
            return LB_ERR;
        std::u16string s((LPCWSTR)lp);
        if (exact ? CompareText(it.text, s) == 0 : StartsWith(it.text, s))
            return i;
    }
    return LB_ERR;
}

// Selects one item of a single-selection list (or moves the caret of a
// multiple one); answers whether the selection changed.
bool Select(List *l, int i)
{
    if (Count(l) == 0)
        return false;
    // Any index is accepted and clamped, but only for a list with items; the empty case has to
    // leave first because Count - 1 would be -1.
    i = std::max(0, std::min(i, Count(l) - 1));
    l->caret = i;
    ShowItem(l, i);
    // Always false here, because only the caret moved. Callers that also change the selected flags
    // have to work out the notification themselves.
    if (MultiSel(l)) {
        Invalidate(l->hwnd);
        return false;
    }
    if (l->cur == i)
        return false;
    l->cur = i;
    Invalidate(l->hwnd);
    return true;
}

// Turns a client y into an index, walking the heights from top. With rows of 16 and top 3, y 40
// gives item 5. An index comes back even for a miss: the item above top for a negative y, the last
// item below the end, and 0 for an empty list. Test outside before using it on items.
int ItemAt(List *l, int y, bool *outside)
{
    RECT rc = Client(l->hwnd);
    *outside = y < 0 || y >= rc.bottom;
    if (y < 0)
        return std::max(0, l->top - 1);
    int at = l->top, top = 0;
    while (at < Count(l)) {
        int h = (int)HeightOf(l, at);
        if (y < top + h)
            return at;
        top += h;
        at++;
    }
    *outside = true;
    return Count(l) > 0 ? Count(l) - 1 : 0;
}

// Coordinates are relative to the client area, so an item scrolled off the top gets negative ones.
// With rows of 16 and top 3, item 5 spans 32 to 48 and item 1 spans -32 to -16.
RECT ItemRect(List *l, int i)
{
    RECT rc = Client(l->hwnd);
    int y = 0;
    if (i >= l->top) {
        for (int k = l->top; k < i; k++)
            y += (int)HeightOf(l, k);
    } else {
        for (int k = i; k < l->top; k++)
            y -= (int)HeightOf(l, k);
    }
    RECT r = {0, y, rc.right, y + (int)HeightOf(l, i)};
    return r;
}

// Horizontal dialog template units of the list's dialog in pixels.
int DialogUnitsX(HWND h, int n)
{
    RECT r = {0, 0, n, 0};
    HWND parent = GetParent(h);
    // MapDialogRect fails when the parent is not a dialog. The system's base units are used then,
    // four template units to one base width: 32 units at a base of 8 are 64 pixels.
    if (parent && MapDialogRect(parent, &r))
        return r.right;
    return MulDiv(n, LOWORD(GetDialogBaseUnits()), 4);
}

// A text whose tabs move on to the next tab stop: the stops given, the
// distance of a single one repeated, or one every 32 dialog units.
void TabbedText(const List *l, HWND h, HDC dc, int x0, int y, const std::u16string &s)
{
    // Positive when the stops repeat at an even distance; 0 sends the loop to the list of stops,
    // which also avoids a division by zero.
    int every = l->tabs.size() == 1 ? l->tabs[0] : (l->tabs.empty() ? DialogUnitsX(h, 32) : 0);
    int x = x0;
    size_t at = 0;
    // The bound includes the size, so a text that ends in a tab makes one more round, finds
    // nothing and leaves by the break.
    while (at <= s.size()) {
        size_t tab = s.find(u'\t', at);
        size_t end = tab == std::u16string::npos ? s.size() : tab;
        if (end > at) {
            TextOutW(dc, x, y, s.c_str() + at, (int)(end - at));
            SIZE ext = {};
            GetTextExtentPoint32W(dc, s.c_str() + at, (int)(end - at), &ext);
            x += ext.cx;
        }
        if (tab == std::u16string::npos)
            break;
        // Stops count from the start of the text, not the window edge. Past the last given stop a
        // tab advances a single pixel.
        int rel = x - x0, next = rel + 1;
        if (every > 0) {
            // Strictly the next stop: at a distance of 64, both 64 and 70 move to 128.
            next = (rel / every + 1) * every;
        } else {
            // upper_bound needs ascending stops, which OnLbSetTabStops ensures by sorting. With
            // stops 40 and 100, a position of exactly 40 goes on to 100.
            auto it = std::upper_bound(l->tabs.begin(), l->tabs.end(), rel);
            if (it != l->tabs.end())
                next = *it;
        }
        x = x0 + next;
        at = tab + 1;
    }
}

void Paint(HWND h, HDC dc)
{
    List *l = Get<List>(h);
    if (!l)
        return;
    RECT rc = Client(h);
    // A drop list looks disabled when its combo box is, whatever its own state.
    bool enabled = Enabled(l->combo ? l->combo : h);
    HGDIOBJ oldFont = SelectObject(dc, l->font ? (HGDIOBJ)l->font : (HGDIOBJ)DefaultFont());
    // The colour request comes before GetTextColor because its handler may set the text colour in
    // the DC, which the rows then use.
    HBRUSH br = CtlColor(Owner(l), dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &rc, br);
    COLORREF text = enabled ? GetTextColor(dc) : Sys(COLOR_GRAYTEXT);
    for (int i = l->top; i < Count(l); i++) {
        RECT r = ItemRect(l, i);
        // Compares the top edge, so a last row that fits only in part is still drawn.
        if (r.top >= rc.bottom)
            break;
        bool sel = MultiSel(l) ? l->items[i].selected : i == l->cur;
        bool focus = l->focused && i == l->caret && !l->combo;
        // The parent draws the whole item, including highlight and focus; the default drawing
        // below is skipped.
        if (OwnerDraw(l)) {
            DRAWITEMSTRUCT dis = {};
            dis.CtlType = CtlType(l);
            dis.CtlID = Id(Owner(l));
            dis.itemID = (UINT)i;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            dis.hwndItem = Owner(l);
            dis.hDC = dc;
            dis.rcItem = r;
            dis.itemData = l->items[i].data;
            ToOwnerParent(l, WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
            continue;
        }
        if (sel)
            Fill(dc, r, Sys(COLOR_HIGHLIGHT));
        // Colour and background mode are put back after each row, so a highlighted row does not
        // affect the next.
        COLORREF old = SetTextColor(dc, sel ? Sys(COLOR_HIGHLIGHTTEXT) : text);
        int mode = SetBkMode(dc, TRANSPARENT);
        const std::u16string &s = l->items[i].text;
        if (l->style & LBS_USETABSTOPS)
            TabbedText(l, Owner(l), dc, r.left + 2, r.top, s);
        else
            TextOutW(dc, r.left + 2, r.top, s.c_str(), (int)s.size());
        SetBkMode(dc, mode);
        SetTextColor(dc, old);
        if (focus)
            FocusRect(dc, r);
    }
    SelectObject(dc, oldFont);
}

// Moves the selection by a key; answers whether a key was one of the list's.
bool MoveKey(List *l, WPARAM vk, bool *changed)
{
    // Multiple-selection lists move from the caret, the others from the selection. From no
    // selection, both Up and Down lead to item 0.
    int to = MultiSel(l) ? l->caret : (l->cur < 0 ? -1 : l->cur);
    int n = Count(l);
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        to = to < 0 ? 0 : to - 1;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        to = to + 1;
        break;
    case VK_PRIOR:
        // A page is one row short, so one item of the old view stays visible: with five rows, item
        // 3 goes to 7 on Page Down.
        to = to - (Rows(l) - 1);
        break;
    case VK_NEXT:
        to = to + (Rows(l) - 1);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = n - 1;
        break;
    default:
        return false;
    }
    // The key still counts as the list's, but changed keeps the caller's value.
    if (n == 0)
        return true;
    to = std::max(0, std::min(to, n - 1));
    *changed = Select(l, to);
    // In an extended list the move replaces the whole selection by the new item and makes it the
    // anchor. Select answers false for such lists, so changed is set here.
    if (MultiSel(l) && (l->style & LBS_EXTENDEDSEL)) {
        for (int i = 0; i < n; i++)
            l->items[i].selected = i == to;
        l->anchor = to;
        *changed = true;
    }
    return true;
}

// ---- the messages, one handler each; ListProc below only dispatches -------------

LRESULT OnCreate(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // The font has to be known first, since the row height comes from it and Measure then offers
    // that height to the parent.
    if (l->combo)
        l->font = (HFONT)SendMessageW(l->combo, WM_GETFONT, 0, 0);
    l->itemHeight = (UINT)FontHeight(l->font);
    if (l->style & LBS_OWNERDRAWFIXED)
        l->itemHeight = Measure(l, 0, 0);
    // Without LBS_NOINTEGRALHEIGHT the list shows whole items only.
    if (!(l->style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) && !l->combo && l->itemHeight) {
        int extra = Client(h).bottom % (int)l->itemHeight;
        // A client height of 100 with rows of 16 leaves 4 over and shrinks to 96. A window lower
        // than one row is left alone, as it would shrink to nothing.
        if (extra && Client(h).bottom > (int)l->itemHeight)
            ResizeBy(h, 0, -extra);
    }
    UpdateScroll(l);
    return 0;
}

LRESULT OnGetDlgCode(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

LRESULT OnLbSetTabStops(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!(l->style & LBS_USETABSTOPS))
        return FALSE;
    l->tabs.clear();
    const INT *stops = (const INT *)lp;
    // No stops given means one stop of two dialog units, which TabbedText repeats across the line.
    if (wp == 0 || !stops) {
        l->tabs.push_back(DialogUnitsX(h, 2));
    } else {
        for (WPARAM k = 0; k < wp; k++)
            l->tabs.push_back(DialogUnitsX(h, stops[k]));
        std::sort(l->tabs.begin(), l->tabs.end());
    }
    InvalidateRect(h, NULL, TRUE);
    return TRUE;
}

LRESULT OnLbAddString(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return InsertAt(l, -1, lp);
}

LRESULT OnLbInsertString(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // The end is passed as an explicit place. Handing on -1 would let InsertAt sort, while an
    // insert goes where the caller says, even with LBS_SORT.
    if ((int)wp == -1)
        return InsertAt(l, Count(l), lp);
    if ((int)wp < 0 || (int)wp > Count(l))
        return LB_ERR;
    return InsertAt(l, (int)wp, lp);
}

LRESULT OnLbDeleteString(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Valid(l, wp))
        return LB_ERR;
    int i = (int)wp;
    // Before the erase, because the message carries the item's value.
    DeleteNotify(l, i);
    l->items.erase(l->items.begin() + i);
    // Deleting the selected item leaves no selection; deleting one above it moves the index up
    // with its item, so cur 5 becomes 4.
    if (l->cur == i)
        l->cur = -1;
    else if (l->cur > i)
        l->cur--;
    if (l->caret >= Count(l))
        l->caret = std::max(0, Count(l) - 1);
    // Clamps top to the shorter list and refreshes the bar. SetTop repaints only when top changes,
    // hence the separate Invalidate.
    SetTop(l, l->top);
    Invalidate(h);
    return Count(l);
}

LRESULT OnLbResetContent(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    Reset(l);
    return LB_OKAY;
}

LRESULT OnLbGetCount(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return Count(l);
}

LRESULT OnLbGetCurSel(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // For a multiple-selection list the caret item is the answer. In a single-selection list a cur
    // of -1 is already LB_ERR.
    if (MultiSel(l))
        return Count(l) ? l->caret : LB_ERR;
    return l->cur;
}

LRESULT OnLbSetCurSel(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (MultiSel(l))
        return LB_ERR;
    // Clearing the selection succeeds but is answered with LB_ERR, as the message is defined. No
    // notification is sent from here; LBN_SELCHANGE comes from the mouse and keyboard handlers.
    if ((int)wp == -1) {
        l->cur = -1;
        Invalidate(h);
        return LB_ERR;
    }
    if (!Valid(l, wp))
        return LB_ERR;
    Select(l, (int)wp);
    return (int)wp;
}

// The message carries no buffer size: the caller has to provide room for the length from
// LB_GETTEXTLEN plus the terminator, or for one ULONG_PTR when the list has no strings.
LRESULT OnLbGetText(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Valid(l, wp) || !lp)
        return LB_ERR;
    if (!HasStrings(l)) {
        memcpy((void *)lp, &l->items[wp].data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
    }
    l->items[wp].text.copy((LPWSTR)lp, l->items[wp].text.size());
    ((LPWSTR)lp)[l->items[wp].text.size()] = 0;
    return (LRESULT)l->items[wp].text.size();
}

LRESULT OnLbGetTextLen(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Valid(l, wp))
        return LB_ERR;
    return HasStrings(l) ? (LRESULT)l->items[wp].text.size() : (LRESULT)sizeof(ULONG_PTR);
}

LRESULT OnLbGetItemData(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Valid(l, wp))
        return LB_ERR;
    return (LRESULT)l->items[wp].data;
}

LRESULT OnLbSetItemData(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Valid(l, wp))
        return LB_ERR;
    l->items[wp].data = (ULONG_PTR)lp;
    return TRUE;
}

LRESULT OnLbFindString(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return FindItem(l, (int)wp, lp, false);
}

LRESULT OnLbFindStringExact(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return FindItem(l, (int)wp, lp, true);
}

LRESULT OnLbSelectString(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    int i = FindItem(l, (int)wp, lp, false);
    if (i == LB_ERR || MultiSel(l))
        return LB_ERR;
    Select(l, i);
    return i;
}

LRESULT OnLbGetTopIndex(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return l->top;
}

LRESULT OnLbSetTopIndex(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // Index 0 is accepted on an empty list, though no item is there.
    if (!Valid(l, wp) && !(wp == 0 && Count(l) == 0))
        return LB_ERR;
    SetTop(l, (int)wp);
    return LB_OKAY;
}

LRESULT OnLbGetItemRect(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!lp || (!Valid(l, wp) && !(wp == 0 && Count(l) == 0)))
        return LB_ERR;
    *(RECT *)lp = ItemRect(l, (int)wp);
    return 1;
}

LRESULT OnLbGetItemHeight(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if ((l->style & LBS_OWNERDRAWVARIABLE) && !Valid(l, wp))
        return LB_ERR;
    return (LRESULT)HeightOf(l, (int)wp);
}

LRESULT OnLbSetItemHeight(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // The height has to be from 1 to 255. A variable-height list changes the one item, any other
    // list all rows, with wp ignored.
    if (LOWORD(lp) > 255 || LOWORD(lp) == 0)
        return LB_ERR;
    if (l->style & LBS_OWNERDRAWVARIABLE) {
        if (!Valid(l, wp))
            return LB_ERR;
        l->items[wp].height = LOWORD(lp);
    } else {
        l->itemHeight = LOWORD(lp);
    }
    UpdateScroll(l);
    Invalidate(h);
    return LB_OKAY;
}

// Packs the nearest item into the low word and 1 into the high word when the point misses the
// items. ItemAt looks at y only, so x is checked here.
LRESULT OnLbItemFromPoint(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    bool outside = false;
    int i = ItemAt(l, GET_Y_LPARAM(lp), &outside);
    RECT rc = Client(h);
    int x = GET_X_LPARAM(lp);
    outside = outside || x < 0 || x >= rc.right || Count(l) == 0;
    return MAKELONG(i, outside ? 1 : 0);
}

LRESULT OnLbGetSel(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Valid(l, wp))
        return LB_ERR;
    return MultiSel(l) ? (l->items[wp].selected ? 1 : 0) : ((int)wp == l->cur ? 1 : 0);
}

LRESULT OnLbSetSel(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!MultiSel(l))
        return LB_ERR;
    // An index of -1 sets or clears all items and leaves the caret; a single item takes the caret
    // along.
    if ((int)lp == -1) {
        for (Item &it : l->items)
            it.selected = wp != 0;
    } else if (Valid(l, (WPARAM)lp)) {
        l->items[lp].selected = wp != 0;
        l->caret = (int)lp;
    } else {
        return LB_ERR;
    }
    Invalidate(h);
    return LB_OKAY;
}

LRESULT OnLbGetSelCount(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!MultiSel(l))
        return LB_ERR;
    int n = 0;
    for (const Item &it : l->items)
        n += it.selected ? 1 : 0;
    return n;
}

LRESULT OnLbGetSelItems(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!MultiSel(l) || !lp)
        return LB_ERR;
    int n = 0;
    // Stops at the caller's capacity wp, so the result is the number written, in ascending order,
    // and can be less than the number selected.
    for (int i = 0; i < Count(l) && n < (int)wp; i++)
        if (l->items[i].selected)
            ((int *)lp)[n++] = i;
    return n;
}

LRESULT OnLbGetCaretIndex(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return l->caret;
}

LRESULT OnLbSetCaretIndex(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Valid(l, wp))
        return LB_ERR;
    l->caret = (int)wp;
    ShowItem(l, l->caret);
    return LB_OKAY;
}

LRESULT OnLbGetAnchorIndex(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return l->anchor;
}

LRESULT OnLbSetAnchorIndex(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Valid(l, wp))
        return LB_ERR;
    l->anchor = (int)wp;
    return LB_OKAY;
}

LRESULT OnListHilite(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if ((int)wp < 0 || !Valid(l, wp))
        l->cur = -1;
    else
        Select(l, (int)wp);
    Invalidate(h);
    return 0;
}

// Clearing moved makes the combo box's opening click harmless: its release chooses nothing until
// OnMouseMove or a press in the list sets the flag.
LRESULT OnListTrack(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    l->tracking = wp != 0;
    l->moved = false;
    return 0;
}

LRESULT OnLButtonDownOrDblClk(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    RECT rc = Client(h);
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    bool inside = x >= 0 && x < rc.right && y >= 0 && y < rc.bottom;
    // A drop list hands a press outside itself to the combo box as a cancel. A press inside counts
    // as having moved in, so its release may choose even without a mouse move.
    if (l->combo) {
        if (!inside) {
            SendMessageW(l->combo, kListCancel, 0, 0);
            return 0;
        }
        l->tracking = true;
        l->moved = true;
        bool outside;
        int i = ItemAt(l, y, &outside);
        if (!outside)
            Select(l, i);
        return 0;
    }
    if (!Enabled(h))
        return 0;
    if (GetFocus() != h)
        Focus(h);
    // Returns before tracking starts, so the release that follows a double click is ignored and
    // sends no second LBN_SELCHANGE.
    if (msg == WM_LBUTTONDBLCLK) {
        if (l->style & LBS_NOTIFY)
            Notify(h, LBN_DBLCLK);
        return 0;
    }
    bool outside;
    int i = ItemAt(l, y, &outside);
    if (outside || Count(l) == 0)
        return 0;
    // Kept for OnLButtonUp, which notifies only if the selection ends elsewhere: from item 2, a
    // press on 4 dragged back to 2 reports nothing.
    l->downCur = l->cur;
    if (MultiSel(l)) {
        // A plain click selects a range of one and sets the anchor. Shift keeps the anchor: with
        // anchor 2, a click on 5 selects 2 to 5 and a later one on 1 selects 1 to 2. Control, or a
        // list without LBS_EXTENDEDSEL, toggles just the clicked item.
        if ((l->style & LBS_EXTENDEDSEL) && !(wp & MK_CONTROL)) {
            int a = (wp & MK_SHIFT) ? l->anchor : i;
            for (int k = 0; k < Count(l); k++)
                l->items[k].selected = k >= std::min(a, i) && k <= std::max(a, i);
            if (!(wp & MK_SHIFT))
                l->anchor = i;
        } else {
            l->items[i].selected = !l->items[i].selected;
        }
        l->caret = i;
        Invalidate(h);
    } else {
        Select(l, i);
    }
    // The capture brings the release here even when the mouse has left the window.
    Capture(h);
    l->tracking = true;
    return 0;
}

LRESULT OnMouseMove(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (l->tracking) {
        bool outside;
        int i = ItemAt(l, GET_Y_LPARAM(lp), &outside);
        RECT rc = Client(h);
        int x = GET_X_LPARAM(lp);
        if (!outside && x >= 0 && x < rc.right) {
            l->moved = true;
            // Dragging carries the selection along in single-selection lists only.
            if (!MultiSel(l))
                Select(l, i);
        }
    }
    return 0;
}

LRESULT OnLButtonUp(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!l->tracking)
        return 0;
    if (l->combo) {
        RECT rc = Client(h);
        int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
        bool inside = x >= 0 && x < rc.right && y >= 0 && y < rc.bottom;
        // The release that ends the press which opened the list chooses
        // only when the mouse went into the list.
        if (inside && l->moved) {
            bool outside;
            int i = ItemAt(l, y, &outside);
            // Cleared before the message, so the list is no longer tracking while the combo box
            // acts on the choice. Below the last item the current selection is sent.
            l->tracking = false;
            SendMessageW(l->combo, kListChosen, outside ? (WPARAM)l->cur : (WPARAM)i, 0);
        }
        return 0;
    }
    l->tracking = false;
    ReleaseCap(h);
    if ((l->style & LBS_NOTIFY) && (MultiSel(l) || l->cur != l->downCur))
        Notify(h, LBN_SELCHANGE);
    return 0;
}

LRESULT OnKeyDown(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    int target = -1;
    if ((l->style & LBS_WANTKEYBOARDINPUT) && !l->combo) {
        // The parent may translate the key: -2 means it did everything itself, 0 or more names the
        // item to go to, and -1 asks for the default action.
        LRESULT r = ToOwnerParent(l, WM_VKEYTOITEM, MAKEWPARAM(wp, l->caret), (LPARAM)h);
        if (r == -2)
            return 0;
        if (r >= 0)
            target = (int)r;
    }
    bool changed = false;
    if (target >= 0) {
        // The index from the parent needs no check, since Select clamps it.
        changed = Select(l, target);
    } else if (wp == VK_SPACE && MultiSel(l) && Valid(l, (WPARAM)l->caret)) {
        l->items[l->caret].selected = !l->items[l->caret].selected;
        changed = true;
        Invalidate(h);
    } else if (!MoveKey(l, wp, &changed)) {
        return 0;
    }
    if ((l->style & LBS_NOTIFY) && (changed || MultiSel(l)))
        NotifyList(l, LBN_SELCHANGE);
    return 0;
}

LRESULT OnChar(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!HasStrings(l) || wp < 0x20)
        return 0;
    std::u16string one(1, (WCHAR)wp);
    // The search begins after the current item, so repeating a letter cycles: with "apple",
    // "avocado", "bean" and item 0 selected, "a" goes to 1 and then back to 0. With no selection
    // it begins at item 0.
    int i = FindItem(l, MultiSel(l) ? l->caret : l->cur, (LPARAM)one.c_str(), false);
    if (i != LB_ERR && Select(l, i) && (l->style & LBS_NOTIFY))
        NotifyList(l, LBN_SELCHANGE);
    return 0;
}

LRESULT OnVScroll(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    int top = PdScrollRequestTop(wp, l->top, Rows(l), Count(l));
    SetTop(l, top);
    return 0;
}

LRESULT OnMouseWheel(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // One wheel step of 120 moves three items; turning away from the user is positive and scrolls
    // up, so top 5 becomes 2. SetTop holds the ends.
    SetTop(l, l->top - (short)HIWORD(wp) / 120 * 3);
    return 0;
}

LRESULT OnMouseActivate(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // A drop list is clicked without taking the activation.
    if (l->combo)
        return MA_NOACTIVATE;
    return DefControlProc(h, l, msg, wp, lp, Paint);
}

LRESULT OnSetFocus(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // Applies to the pop-up list only. A combo box's list that is a child window takes the focus
    // but sends no notification of its own.
    if (l->combo && Kind(l) == 0) {
        // The combo box keeps the focus while its list is used.
        Focus(l->combo);
        return 0;
    }
    l->focused = true;
    Invalidate(h);
    if (!l->combo)
        Notify(h, LBN_SETFOCUS);
    return 0;
}

LRESULT OnKillFocus(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    l->focused = false;
    // Losing the focus in mid-drag ends the drag; a release arriving later finds tracking off and
    // does nothing.
    if (l->tracking && !l->combo) {
        l->tracking = false;
        ReleaseCap(h);
    }
    Invalidate(h);
    if (!l->combo)
        Notify(h, LBN_KILLFOCUS);
    return 0;
}

LRESULT OnSizeOrFont(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT r;
    Common(l, msg, wp, lp, &r);
    // Owner-drawn lists keep the height their parent gave. SetTop below then fits top and the bar
    // to the new size or row height.
    if (msg == WM_SETFONT && !OwnerDraw(l))
        l->itemHeight = (UINT)FontHeight(l->font);
    SetTop(l, l->top);
    return r;
}

// Answers success without storing anything, in line with the text being cleared at creation.
LRESULT OnSetText(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return TRUE;
}

LRESULT OnDestroy(HWND h, List *l, UINT msg, WPARAM wp, LPARAM lp)
{
    Reset(l);
    return 0;
}

LRESULT CALLBACK ListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        const CREATESTRUCTW *cs = (const CREATESTRUCTW *)lp;
        List *l = new List();
        // Has to come before the style tests below, which read what it stores in the List.
        Attach(h, l, cs, Ctl::KList);
        // The creator of a drop list passes the combo box as the creation parameter. It is set
        // here so that WM_CREATE can already ask it for the font.
        if (l->style & LBS_COMBOBOX)
            l->combo = (HWND)cs->lpCreateParams;
        l->vscroll = (l->style & WS_VSCROLL) != 0;
        l->text.clear();
        return DefWindowProcW(h, msg, wp, lp);
    }
    List *l = Get<List>(h);
    // Messages such as WM_GETMINMAXINFO can arrive before WM_NCCREATE, when there is no List yet.
    if (!l)
        return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(h, l, msg, wp, lp);
    case WM_GETDLGCODE:
        return OnGetDlgCode(h, l, msg, wp, lp);
    case LB_SETTABSTOPS:
        return OnLbSetTabStops(h, l, msg, wp, lp);
    case LB_ADDSTRING:
        return OnLbAddString(h, l, msg, wp, lp);
    case LB_INSERTSTRING:
        return OnLbInsertString(h, l, msg, wp, lp);
    case LB_DELETESTRING:
        return OnLbDeleteString(h, l, msg, wp, lp);
    case LB_RESETCONTENT:
        return OnLbResetContent(h, l, msg, wp, lp);
    case LB_GETCOUNT:
        return OnLbGetCount(h, l, msg, wp, lp);
    case LB_GETCURSEL:
        return OnLbGetCurSel(h, l, msg, wp, lp);
    case LB_SETCURSEL:
        return OnLbSetCurSel(h, l, msg, wp, lp);
    case LB_GETTEXT:
        return OnLbGetText(h, l, msg, wp, lp);
    case LB_GETTEXTLEN:
        return OnLbGetTextLen(h, l, msg, wp, lp);
    case LB_GETITEMDATA:
        return OnLbGetItemData(h, l, msg, wp, lp);
    case LB_SETITEMDATA:
        return OnLbSetItemData(h, l, msg, wp, lp);
    case LB_FINDSTRING:
        return OnLbFindString(h, l, msg, wp, lp);
    case LB_FINDSTRINGEXACT:
        return OnLbFindStringExact(h, l, msg, wp, lp);
    case LB_SELECTSTRING:
        return OnLbSelectString(h, l, msg, wp, lp);
    case LB_GETTOPINDEX:
        return OnLbGetTopIndex(h, l, msg, wp, lp);
    case LB_SETTOPINDEX:
        return OnLbSetTopIndex(h, l, msg, wp, lp);
    case LB_GETITEMRECT:
        return OnLbGetItemRect(h, l, msg, wp, lp);
    case LB_GETITEMHEIGHT:
        return OnLbGetItemHeight(h, l, msg, wp, lp);
    case LB_SETITEMHEIGHT:
        return OnLbSetItemHeight(h, l, msg, wp, lp);
    case LB_ITEMFROMPOINT:
        return OnLbItemFromPoint(h, l, msg, wp, lp);
    case LB_GETSEL:
        return OnLbGetSel(h, l, msg, wp, lp);
    case LB_SETSEL:
        return OnLbSetSel(h, l, msg, wp, lp);
    case LB_GETSELCOUNT:
        return OnLbGetSelCount(h, l, msg, wp, lp);
    case LB_GETSELITEMS:
        return OnLbGetSelItems(h, l, msg, wp, lp);
    case LB_GETCARETINDEX:
        return OnLbGetCaretIndex(h, l, msg, wp, lp);
    case LB_SETCARETINDEX:
        return OnLbSetCaretIndex(h, l, msg, wp, lp);
    case LB_GETANCHORINDEX:
        return OnLbGetAnchorIndex(h, l, msg, wp, lp);
    case LB_SETANCHORINDEX:
        return OnLbSetAnchorIndex(h, l, msg, wp, lp);
    case kListHilite:
        return OnListHilite(h, l, msg, wp, lp);
    case kListTrack:
        return OnListTrack(h, l, msg, wp, lp);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnLButtonDownOrDblClk(h, l, msg, wp, lp);
    case WM_MOUSEMOVE:
        return OnMouseMove(h, l, msg, wp, lp);
    case WM_LBUTTONUP:
        return OnLButtonUp(h, l, msg, wp, lp);
    case WM_KEYDOWN:
        return OnKeyDown(h, l, msg, wp, lp);
    case WM_CHAR:
        return OnChar(h, l, msg, wp, lp);
    case WM_VSCROLL:
        return OnVScroll(h, l, msg, wp, lp);
    case WM_MOUSEWHEEL:
        return OnMouseWheel(h, l, msg, wp, lp);
    case WM_MOUSEACTIVATE:
        return OnMouseActivate(h, l, msg, wp, lp);
    case WM_SETFOCUS:
        return OnSetFocus(h, l, msg, wp, lp);
    case WM_KILLFOCUS:
        return OnKillFocus(h, l, msg, wp, lp);
    case WM_SIZE:
    case WM_SETFONT:
        return OnSizeOrFont(h, l, msg, wp, lp);
    case WM_SETTEXT:
        return OnSetText(h, l, msg, wp, lp);
    case WM_DESTROY:
        return OnDestroy(h, l, msg, wp, lp);
    default:
        break;
    }
    return DefControlProc(h, l, msg, wp, lp, Paint);
}

// Both classes run the same ListProc. What makes a drop list is l->combo, set through
// LBS_COMBOBOX, not the class name.
PdSystemClassRegistrar regList({u"ListBox", ListProc, 0x0008, kExtra, NULL});
PdSystemClassRegistrar regDrop({u"ComboLBox", ListProc, 0x0008 | 0x0800 /* CS_SAVEBITS */, kExtra, NULL});

} // namespace

// Answers 1 for a window without a List, so a caller can use the result as a page size without a
// zero check.
int ListRows(HWND list)
{
    List *l = Get<List>(list);
    return l ? Rows(l) : 1;
}

// Copies at most max stops in pixels and returns how many were written, 0 for a null buffer or a
// list without LBS_USETABSTOPS. A single stop means a repeated distance, as in TabbedText, and the
// default of 32 dialog units is reported in that form.
int ListTabStops(HWND list, int *stops, int max)
{
    List *l = Get<List>(list);
    if (!l || !(l->style & LBS_USETABSTOPS))
        return 0;
    // Works on a copy, so filling in the default does not turn it into a stop the list was given.
    std::vector<int> all = l->tabs;
    if (all.empty())
        all.push_back(DialogUnitsX(Owner(l), 32));
    int n = 0;
    for (int s : all) {
        if (n >= max || !stops)
            break;
        stops[n++] = s;
    }
    return n;
}

} // namespace pdctl
