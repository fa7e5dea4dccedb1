// The list view ("SysListView32"), report mode above all: items with
// subitems in columns under a header child, their states (selected,
// focused, a state image such as a check box) and the notifications of
// every change.  A state change goes to the parent first as
// LVN_ITEMCHANGING, which may veto it, and once made as LVN_ITEMCHANGED.
// A click: the control takes the focus (NM_SETFOCUS), the items losing
// their selection change one by one, then the clicked one gains selection
// and focus; NM_CLICK follows when the button is released.  A key:
// LVN_KEYDOWN first, then the moves it makes.
#include "ccinternal.h"
#include "hdrinternal.h"
#include "../user32/sysclass.h"

#include "../user32/scrollcode.h"
#include <algorithm>
#include <vector>

namespace {

const int kLabelMargin = 2;     // between a label's edge and its text
const int kAutosizePadding = 12; // added to the widest text by LVSCW_AUTOSIZE
const int kCheckBox = 13;        // the built-in check-box state images
const UINT kOdtListView = 102;   // ODT_LISTVIEW
const UINT kHeaderId = 0;

// WM_MEASUREITEM's record.
struct MeasureItem {
    // The parent reads and writes this through the LPARAM of WM_MEASUREITEM, so field order and
    // sizes must stay those of the platform's MEASUREITEMSTRUCT. Measure reads back nothing but
    // itemHeight.
    UINT CtlType, CtlID, itemID, itemWidth, itemHeight;
    ULONG_PTR itemData;
};

// When callback is set, text is left empty and TextOf asks the parent for the string each time it
// is needed.
struct SubItem {
    std::u16string text;
    bool callback = false;
    int image = 0;
};

// sub starts with one default element and is never shrunk, so sub[0] can be used without a check.
// It grows when SetItem writes a higher subitem, which means two rows may hold different numbers
// of subitems and readers must test the size first.
struct Item {
    std::vector<SubItem> sub{1}; // [0] is the item's own label
    LPARAM param = 0;
    // LVIS_ bits. The state image sits in the bits of LVIS_STATEIMAGEMASK, from bit 12 up, and
    // counts from 1, with 0 for no image.
    UINT state = 0;
    int indent = 0;
};

// A column's place in ListView::columns is also its item index in the header child, so the two
// must be inserted and deleted together. subItem says which subitem of a row the column shows, and
// may differ from that place.
struct Column {
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    std::u16string text;
    int subItem = 0;
    int image = 0;
};

// One exists per window: ListViewProc makes it at WM_NCCREATE and OnNcDestroy deletes it. Handlers
// change items, columns or sizes and then call UpdateScroll, which brings top and scrollX back
// into range and sets the bars.
struct ListView : cc::Base {
    HWND header = NULL;
    std::vector<Item> items;
    std::vector<Column> columns;
    // Set by LVM_SETIMAGELIST. They are destroyed with the window unless the style has
    // LVS_SHAREIMAGELISTS.
    HIMAGELIST normal = NULL, small = NULL, state = NULL;
    HIMAGELIST ownState = NULL; // the check boxes' images, made here
    DWORD ex = 0;
    COLORREF bk, textColour, textBk;
    // UpdateScroll holds this between 0 and the row count less the rows that fit.
    int top = 0;     // first row shown
    int scrollX = 0; // pixels scrolled to the right
    // Filled by Measure from the parent's answer to WM_MEASUREITEM when rows are owner-drawn.
    int itemHeight = 0; // 0: from the font and images
    bool inScrollUpdate = false; // the scroll bar is being set (its WM_SIZE)
    bool focused = false;
    // Kept from press to release, so NM_CLICK names the item that was pressed even if the button
    // comes up elsewhere. -1 means the press hit no item.
    int clickItem = -1, clickSub = -1; // where the left button went down
    bool clickDown = false;
    int rclickItem = -1;
    bool rclickDown = false;
};

// The cast to int matters: callers compute differences such as Count(l) - per, which may go below
// zero before they are clamped.
int Count(const ListView *l)
{
    return (int)l->items.size();
}

// Index -1 stands for "no item" throughout, and is refused here like any other index out of range.
bool Valid(const ListView *l, int i)
{
    return i >= 0 && i < Count(l);
}

// Asks the header how tall it would be in the present client area and moves nothing. 0 means that
// rows start at the top of the client area.
int HeaderHeight(const ListView *l)
{
    if (!l->header || (l->style & LVS_NOCOLUMNHEADER) || (l->style & LVS_TYPEMASK) != LVS_REPORT)
        return 0;
    RECT r = {0, 0, l->cx, l->cy};
    PdHeaderPos pos = {};
    // PdHeaderPos is handed over in place of a WINDOWPOS, so the two layouts must agree for the
    // fields the header fills in.
    HDLAYOUT lay = {&r, (struct tagWINDOWPOS *)&pos};
    SendMessageW(l->header, HDM_LAYOUT, 0, (LPARAM)&lay);
    return pos.cy;
}

void LayoutHeader(ListView *l)
{
    if (!l->header)
        return;
    RECT r = {0, 0, l->cx, l->cy};
    PdHeaderPos pos = {};
    HDLAYOUT lay = {&r, (struct tagWINDOWPOS *)&pos};
    SendMessageW(l->header, HDM_LAYOUT, 0, (LPARAM)&lay);
    // The header moves left by scrollX and grows by the same amount, so its right edge stays at
    // the client's edge. With a client 200 wide and scrollX 50, a header laid out at 0 goes to -50
    // with width 250 and still ends at 200.
    cc::Place(l->header, pos.x - l->scrollX, pos.y, pos.cx + l->scrollX, pos.cy);
    SendMessageW(l->header, WM_SIZE, 0, MAKELONG(pos.cx + l->scrollX, pos.cy));
}

// Without an image list both sizes are 0, so callers can add them or take a maximum without
// testing the handle.
void IconSize(HIMAGELIST il, int *cx, int *cy)
{
    *cx = *cy = 0;
    if (il)
        ImageList_GetIconSize(il, cx, cy);
}

// A state list set by the application takes precedence over the built-in check boxes.
HIMAGELIST StateList(const ListView *l)
{
    return l->state ? l->state : l->ownState;
}

int RowHeight(const ListView *l)
{
    // A height measured by the parent overrides the font and the images.
    if (l->itemHeight > 0)
        return l->itemHeight;
    int h = cc::TextHeight(l->Font());
    int icx, icy;
    IconSize(l->small, &icx, &icy);
    h = std::max(h, icy);
    IconSize(StateList(l), &icx, &icy);
    h = std::max(h, icy);
    // The extra pixel is the bottom line of the row, where Paint draws the grid line. Text 15 high
    // with images 16 high gives rows of 17.
    return h + 1;
}

// Gives the client x of a column's left edge by summing the widths before it. c may equal the
// number of columns, which yields the right edge of the last one: widths 100 and 50 with scrollX
// 30 give 120 for c = 2.
int ColumnLeft(const ListView *l, int c)
{
    int x = -l->scrollX;
    for (int k = 0; k < c && k < (int)l->columns.size(); k++)
        x += l->columns[(size_t)k].cx;
    return x;
}

int TotalWidth(const ListView *l)
{
    int w = 0;
    for (const Column &c : l->columns)
        w += c.cx;
    return w;
}

// Counts whole rows, so a row cut off at the bottom is left out: 80 pixels below the header with
// rows of 17 give 4. The result is 0 when there is no room, which is why callers that page or
// clamp by it first raise it to 1.
int PerPage(const ListView *l)
{
    int h = RowHeight(l);
    int room = l->cy - HeaderHeight(l);
    return room > 0 && h > 0 ? room / h : 0;
}

// At this offset the right edge of the last column meets the client's right edge. It is 0 when the
// columns already fit.
int MaxScrollX(const ListView *l)
{
    return std::max(0, TotalWidth(l) - l->cx);
}

bool Report(const ListView *l)
{
    return (l->style & LVS_TYPEMASK) == LVS_REPORT;
}

// A bar shown or hidden changes the client area though not the window's
// size: the list takes the client's new size itself.
void FollowClient(ListView *l)
{
    RECT r = {};
    GetClientRect(l->hwnd, &r);
    // Stopping here when nothing changed avoids a needless header layout and repaint. UpdateScroll
    // compares l->cx and l->cy around these calls to learn whether a bar came or went.
    if (r.right == l->cx && r.bottom == l->cy)
        return;
    l->cx = r.right;
    l->cy = r.bottom;
    LayoutHeader(l);
    cc::Invalidate(l->hwnd);
}

// The scroll bars follow the rows and the columns (unless LVS_NOSCROLL).
// The vertical bar shows while the rows do not all fit: its page is the rows
// that fit and its place the first row shown, which never leaves fewer rows
// than fit.  The horizontal bar shows while the columns are wider than the
// client area: its range is their width in pixels, its page the client's
// width and its place the pixels scrolled.  Each bar takes room from the
// other's direction (the window's frame narrows the client area and sends
// WM_SIZE), so both are set again until neither changes.
void UpdateScroll(ListView *l)
{
    // SetScrollInfo can show or hide a bar, which sends WM_SIZE and leads back here through
    // OnSize. The flag turns that inner call away, and the loop below picks up the new size
    // instead.
    if (l->inScrollUpdate)
        return;
    l->inScrollUpdate = true;
    // The live window style tells which bars are shown at this moment.
    DWORD ws = (DWORD)GetWindowLongW(l->hwnd, GWL_STYLE);
    if (!(l->style & LVS_NOSCROLL) && (ws & (WS_HSCROLL | WS_VSCROLL))) {
        // Two bars may each be there only for the other: when the rows and
        // the columns fit the client area without either, both go first.
        int fullCx = l->cx + ((ws & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        // The room there would be if the bars went: a client of 183 by 83 with two 17-pixel bars
        // counts as 200 by 100.
        int fullCy = l->cy + ((ws & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
        int h = std::max(RowHeight(l), 1);
        // With that client, columns 190 wide and five rows of 17 under no header, each bar would
        // keep the other: 190 exceeds 183, and five rows exceed 83 / 17 = 4. Against the full
        // size, 190 fits in 200 and 100 / 17 = 5 rows fit, so both bars are removed.
        if (TotalWidth(l) <= fullCx && Count(l) <= (fullCy - HeaderHeight(l)) / h) {
            // A range of 0 to 0 makes SetScrollInfo hide the bar.
            SCROLLINFO none = {};
            none.cbSize = sizeof none;
            none.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            SetScrollInfo(l->hwnd, SB_VERT, &none, TRUE);
            SetScrollInfo(l->hwnd, SB_HORZ, &none, TRUE);
            FollowClient(l);
        }
    }
    // A vertical bar narrows the client and may call for a horizontal one, which in turn costs
    // height. The limit of three passes ensures the loop ends even if the size keeps changing.
    for (int pass = 0; pass < 3; pass++) {
        int cx = l->cx, cy = l->cy;
        int per = std::max(PerPage(l), 1);
        // Pulls the view back when rows were removed or the window grew: with 20 rows and 6
        // fitting, a top of 17 becomes 14. With fewer rows than fit the difference is negative and
        // the outer max makes it 0.
        l->top = std::max(0, std::min(l->top, Count(l) - per));
        // Narrower columns or a wider client can leave scrollX beyond its limit. The header must
        // then move too, or it would no longer stand over its columns.
        int x = std::min(l->scrollX, MaxScrollX(l));
        if (x != l->scrollX) {
            l->scrollX = x;
            LayoutHeader(l);
            cc::Invalidate(l->hwnd);
        }
        // With LVS_NOSCROLL the positions above are still put in range, but the bars are left
        // alone.
        if (l->style & LVS_NOSCROLL)
            break;
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        // nMax is inclusive, so it is the last row's index. Ten rows give 0 to 9, and a page of 10
        // covers that range, which hides the bar.
        si.nMax = Count(l) > 0 ? Count(l) - 1 : 0;
        si.nPage = (UINT)per;
        si.nPos = l->top;
        SetScrollInfo(l->hwnd, SB_VERT, &si, TRUE);
        // The new client size must be taken before the horizontal bar is set, because its page is
        // the client's width.
        FollowClient(l);
        if (Report(l)) {
            int total = TotalWidth(l);
            // Also inclusive. Columns 300 wide in a client of 200 give a range of 0 to 299 with
            // page 200, so the furthest position is 100, the same as MaxScrollX.
            si.nMax = total > 0 ? total - 1 : 0;
            si.nPage = (UINT)std::max(l->cx, 0);
            si.nPos = l->scrollX;
            SetScrollInfo(l->hwnd, SB_HORZ, &si, TRUE);
            FollowClient(l);
        }
        // The size held through the pass, so both bars agree with it.
        if (cx == l->cx && cy == l->cy)
            break;
    }
    l->inScrollUpdate = false;
}

// Callers pass a row already in range. UpdateScroll runs even when the row is unchanged, so the
// bar is set again to the row really in use.
void ScrollTo(ListView *l, int top)
{
    if (top != l->top) {
        l->top = top;
        cc::Invalidate(l->hwnd);
    }
    UpdateScroll(l);
}

// Scrolls the columns sideways to `x` pixels (kept within the columns); the
// header moves with the rows.
void ScrollXTo(ListView *l, int x)
{
    // Callers may overshoot in either direction; the request is cut to the scrollable range here.
    x = std::max(0, std::min(x, MaxScrollX(l)));
    if (x != l->scrollX) {
        l->scrollX = x;
        LayoutHeader(l);
        cc::Invalidate(l->hwnd);
    }
    UpdateScroll(l);
}

// A line of sideways scrolling: the font's average character width.
int LineWidth(const ListView *l)
{
    static const char16_t kLetters[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The string has 52 letters, so w / 26 is twice the average width, and adding 1 before halving
    // rounds it. A width of 364 gives 14, then 15 / 2 = 7. The lower bound of 1 keeps a line step
    // from standing still.
    int w = (int)cc::TextSize(l->Font(), kLetters).cx;
    return std::max(1, (w / 26 + 1) / 2);
}

// The parts of an item's row in report mode.
struct RowRects {
    // Client coordinates, laid from left to right as state image, icon, label. A missing image
    // list leaves its rectangle with no width, and the next part starts in the same place.
    RECT bounds, stateIcon, icon, label;
};

// The index must be valid, since the item's indent is read. The row need not be in view: one above
// the first row shown gets a top above the rows' area.
RowRects Rects(const ListView *l, int i)
{
    RowRects r;
    int h = RowHeight(l);
    // With a header of 20, rows of 17 and row 3 on top, row 5 starts at 20 + 2 * 17 = 54.
    int top = HeaderHeight(l) + (i - l->top) * h;
    int left = -l->scrollX;
    int col0 = l->columns.empty() ? 0 : l->columns[0].cx;
    r.bounds = RECT{left, top, left + (l->columns.empty() ? col0 : TotalWidth(l)), top + h};
    int x = left;
    int icx, icy;
    IconSize(l->small, &icx, &icy);
    // Indent is counted in widths of the small icon: 2 with 16-pixel icons moves the row's parts
    // by 32. Without a small image list it has no effect.
    x += l->items[(size_t)i].indent * icx;
    int scx, scy;
    IconSize(StateList(l), &scx, &scy);
    r.stateIcon = RECT{x, top, x + scx, top + h};
    x += scx;
    r.icon = RECT{x, top, x + icx, top + h};
    x += icx;
    int right = left + col0;
    // When the indent and images take more than column 0, the label becomes empty rather than
    // reversed.
    r.label = RECT{x, top, right > x ? right : x, top + h};
    return r;
}

// --- notifications ------------------------------------------------------------

LRESULT NotifyItem(ListView *l, UINT code, int item, int sub, UINT oldState, UINT newState, UINT changed,
                   POINT pt = POINT{0, 0})
{
    // Returns the parent's answer, which ChangeState, SetItem and DeleteAll act on. The item's own
    // param goes along, or 0 when the notification concerns no item, as with -1.
    NMLISTVIEW nm = {};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = changed;
    nm.ptAction = pt;
    nm.lParam = Valid(l, item) ? l->items[(size_t)item].param : 0;
    return cc::Notify(l->hwnd, code, &nm.hdr);
}

void NotifyActivate(ListView *l, UINT code, int item, int sub, POINT pt)
{
    // A click changes no state by itself, so the item's present state is given as both old and
    // new. The item may be -1, or gone since the button was pressed; then state and param stay 0.
    NMITEMACTIVATE nm = {};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.ptAction = pt;
    if (Valid(l, item)) {
        nm.uNewState = nm.uOldState = l->items[(size_t)item].state;
        nm.lParam = l->items[(size_t)item].param;
    }
    cc::Notify(l->hwnd, code, &nm.hdr);
}

// The text shown for a subitem: its own, or the parent's through
// LVN_GETDISPINFOW for LPSTR_TEXTCALLBACKW.
std::u16string TextOf(ListView *l, int i, int sub)
{
    const Item &it = l->items[(size_t)i];
    // A row stores subitems no further than they were set, so a column beyond that shows empty
    // text.
    if ((size_t)sub >= it.sub.size())
        return std::u16string();
    if (!it.sub[(size_t)sub].callback)
        return it.sub[(size_t)sub].text;
    WCHAR buf[260];
    // If the parent leaves the record alone, the result is an empty string and not whatever was on
    // the stack.
    buf[0] = 0;
    NMLVDISPINFOW di = {};
    di.item.mask = LVIF_TEXT;
    di.item.iItem = i;
    di.item.iSubItem = sub;
    di.item.lParam = it.param;
    di.item.pszText = buf;
    di.item.cchTextMax = 260;
    // The parent may write into buf or point pszText at a string of its own. Either way the text
    // is copied below before this function returns.
    cc::Notify(l->hwnd, LVN_GETDISPINFOW, &di.hdr);
    if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACKW)
        return std::u16string();
    std::u16string s((const char16_t *)di.item.pszText);
    if (di.item.pszText == buf && s.size() > 259)
        s.resize(259);
    return s;
}

// Changes an item's state bits under mask, asking the parent first; false
// when vetoed.
bool ChangeState(ListView *l, int i, UINT state, UINT mask, POINT pt = POINT{0, 0})
{
    Item &it = l->items[(size_t)i];
    // Bits outside mask are kept. An item both selected and focused (3), given state 0 under the
    // mask LVIS_SELECTED (2), ends as 1, still focused.
    UINT next = (it.state & ~mask) | (state & mask);
    // Nothing would change, so the parent hears nothing and the call counts as a success.
    if (next == it.state)
        return true;
    UINT old = it.state;
    // Any answer but 0 is a veto, and the item keeps its old state.
    if (NotifyItem(l, LVN_ITEMCHANGING, i, 0, old, next, LVIF_STATE, pt))
        return false;
    // The handler may have removed items. The index is checked again and the item looked up
    // afresh, since the reference taken above may no longer hold once the vector has changed.
    if (!Valid(l, i))
        return false;
    l->items[(size_t)i].state = next;
    NotifyItem(l, LVN_ITEMCHANGED, i, 0, old, next, LVIF_STATE, pt);
    cc::Invalidate(l->hwnd);
    return true;
}

// Sets state bits on one item (or all for -1), keeping one focused item and,
// with LVS_SINGLESEL, one selected.
bool SetState(ListView *l, int i, UINT state, UINT mask)
{
    if (i == -1) {
        // Index -1 addresses every item, so giving the focus is dropped from the request. Taking
        // it away still works, because the test needs the bit in state as well as in mask.
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            mask &= ~LVIS_FOCUSED; // one item at most holds the focus
        if ((l->style & LVS_SINGLESEL) && (state & mask & LVIS_SELECTED))
            mask &= ~LVIS_SELECTED;
        bool ok = true;
        // ChangeState stands before && ok, so the remaining items are still tried after one is
        // vetoed. The result is false if one or more refused.
        for (int k = 0; k < Count(l); k++)
            ok = ChangeState(l, k, state, mask) && ok;
        return ok;
    }
    if (!Valid(l, i))
        return false;
    // The other items give up the focus before this one asks for it, so the parent sees the losses
    // first. The same order holds for the selection below.
    if (mask & state & LVIS_FOCUSED)
        for (int k = 0; k < Count(l); k++)
            if (k != i && (l->items[(size_t)k].state & LVIS_FOCUSED))
                ChangeState(l, k, 0, LVIS_FOCUSED);
    if ((l->style & LVS_SINGLESEL) && (mask & state & LVIS_SELECTED))
        for (int k = 0; k < Count(l); k++)
            if (k != i && (l->items[(size_t)k].state & LVIS_SELECTED))
                ChangeState(l, k, 0, LVIS_SELECTED);
    return ChangeState(l, i, state, mask);
}

// Scans the items' state bits, since no index of the focused item is stored. That spares
// inserting, deleting and sorting from having to adjust one.
int Focused(const ListView *l)
{
    for (int k = 0; k < Count(l); k++)
        if (l->items[(size_t)k].state & LVIS_FOCUSED)
            return k;
    return -1;
}

// Makes one item the only selected one and the focused one, as a plain click
// or an arrow key does: the others lose their state first.
void SelectOnly(ListView *l, int i, POINT pt)
{
    // Items with neither bit set are passed over, so the parent is notified just for those that
    // really lose something.
    for (int k = 0; k < Count(l); k++)
        if (k != i && (l->items[(size_t)k].state & (LVIS_SELECTED | LVIS_FOCUSED)))
            ChangeState(l, k, 0, LVIS_SELECTED | LVIS_FOCUSED, pt);
    // Selection and focus are gained in one change, so the parent gets a single LVN_ITEMCHANGING
    // and can veto both together.
    if (Valid(l, i))
        ChangeState(l, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, pt);
}

void EnsureVisible(ListView *l, int i)
{
    // Moves the view as little as it can. A row above the view becomes the first one shown, and a
    // row below becomes the last whole one: with 5 rows fitting and row 0 on top, asking for row 7
    // sets top to 3.
    int per = std::max(PerPage(l), 1);
    if (i < l->top)
        l->top = i;
    else if (i >= l->top + per)
        l->top = i - per + 1;
    cc::Invalidate(l->hwnd);
    UpdateScroll(l);
}

void ToggleCheck(ListView *l, int i)
{
    // Image 1 is the empty box and 2 the ticked one. State bits 0x1000 give 1 and change to 2, and
    // any value other than 2 also becomes 2. It goes through ChangeState, so the parent may refuse
    // the tick.
    UINT img = (l->items[(size_t)i].state & LVIS_STATEIMAGEMASK) >> 12;
    UINT next = img == 2 ? 1 : 2;
    ChangeState(l, i, INDEXTOSTATEIMAGEMASK(next), LVIS_STATEIMAGEMASK);
}

// --- hit testing --------------------------------------------------------------

int HitTest(ListView *l, POINT p, UINT *flags, int *sub, bool anywhereInRow)
{
    *flags = 0;
    *sub = 0;
    // The horizontal and vertical tests are separate, so a point beyond a corner gets two flags,
    // such as LVHT_TOLEFT with LVHT_BELOW.
    if (p.x < 0)
        *flags |= LVHT_TOLEFT;
    else if (p.x >= l->cx)
        *flags |= LVHT_TORIGHT;
    int headerH = HeaderHeight(l);
    // A point on the header counts as above the rows.
    if (p.y < headerH)
        *flags |= LVHT_ABOVE;
    else if (p.y >= l->cy)
        *flags |= LVHT_BELOW;
    if (*flags)
        return -1;
    int h = RowHeight(l);
    // With a header of 20, rows of 17 and row 3 on top, y = 60 gives 3 + 40 / 17 = 5.
    int i = l->top + (p.y - headerH) / h;
    if (!Valid(l, i)) {
        *flags = LVHT_NOWHERE;
        return -1;
    }
    RowRects r = Rects(l, i);
    // sub becomes the column's place, not its subItem field. It stays 0 when the point lies right
    // of the last column.
    for (size_t c = 0; c < l->columns.size(); c++) {
        int left = ColumnLeft(l, (int)c);
        if (p.x >= left && p.x < left + l->columns[c].cx)
            *sub = (int)c;
    }
    // Testing x is enough, since y has already chosen the row.
    auto in = [&](const RECT &rc) { return p.x >= rc.left && p.x < rc.right; };
    // The parts are tried from left to right. A point over another column counts as the label only
    // when the caller accepts the whole row or the style is LVS_EX_FULLROWSELECT; otherwise it
    // hits nothing.
    if (in(r.stateIcon) && r.stateIcon.right > r.stateIcon.left)
        *flags = LVHT_ONITEMSTATEICON;
    else if (in(r.icon) && r.icon.right > r.icon.left)
        *flags = LVHT_ONITEMICON;
    else if (in(r.label))
        *flags = LVHT_ONITEMLABEL;
    else if ((anywhereInRow || (l->ex & LVS_EX_FULLROWSELECT)) && p.x < r.bounds.right)
        *flags = LVHT_ONITEMLABEL;
    else {
        *flags = LVHT_NOWHERE;
        return -1;
    }
    return i;
}

// --- columns --------------------------------------------------------------------

void HeaderItem(ListView *l, UINT msg, int c)
{
    // Sends the column as stored here to the header, for inserting (HDM_INSERTITEMW) and updating
    // (HDM_SETITEMW) alike, so the column must be changed in the vector first.
    if (!l->header)
        return;
    const Column &col = l->columns[(size_t)c];
    HDITEMW hd = {};
    hd.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    hd.cxy = col.cx;
    hd.pszText = (LPWSTR)col.text.c_str();
    // The justification bits have the same values in the LVCFMT_ and HDF_ sets, so they can be
    // passed straight across; the other format bits are held back.
    hd.fmt = HDF_STRING | (col.fmt & LVCFMT_JUSTIFYMASK);
    SendMessageW(l->header, msg, (WPARAM)c, (LPARAM)&hd);
}

// Copies the fields named in the mask and leaves the rest. index is the new column's place on
// insertion, which is also the subitem it shows if the caller names none; -1 marks an update,
// which keeps the old subItem.
void ApplyColumn(Column &c, const LVCOLUMNW *in, int index)
{
    if (in->mask & LVCF_FMT)
        c.fmt = in->fmt;
    if (in->mask & LVCF_WIDTH)
        c.cx = in->cx < 0 ? 0 : in->cx;
    if ((in->mask & LVCF_TEXT) && in->pszText != LPSTR_TEXTCALLBACKW)
        c.text = cc::Str(in->pszText);
    if (in->mask & LVCF_SUBITEM)
        c.subItem = in->iSubItem;
    else if (index >= 0)
        c.subItem = index;
    if (in->mask & LVCF_IMAGE)
        c.image = in->iImage;
}

int AutoWidth(ListView *l, int c, bool useHeader)
{
    int sub = l->columns[(size_t)c].subItem;
    int w = 0;
    // The text of every row is measured, and one with callback text costs an LVN_GETDISPINFOW to
    // the parent.
    for (int i = 0; i < Count(l); i++)
        w = std::max(w, (int)cc::TextSize(l->Font(), TextOf(l, i, sub)).cx);
    w += kAutosizePadding;
    // Column 0 also holds the indent, state image and icon before its label. Their width is taken
    // from the first row, so it is that row's indent which counts.
    if (c == 0 && Count(l)) {
        RowRects r = Rects(l, 0);
        w += r.label.left - r.bounds.left;
    }
    if (useHeader) {
        int hw = (int)cc::TextSize(l->Font(), l->columns[(size_t)c].text).cx + kAutosizePadding;
        w = std::max(w, hw);
        // the last column fills what is left of the client area
        if (c == (int)l->columns.size() - 1) {
            // Adding scrollX cancels the scrolling in ColumnLeft and leaves the sum of the widths
            // before this column. With 180 before it in a client of 300, the last column gets at
            // least 120.
            int left = ColumnLeft(l, c) + l->scrollX;
            w = std::max(w, l->cx - left);
        }
    }
    return w;
}

// --- items ----------------------------------------------------------------------

void Store(SubItem &s, LPCWSTR text)
{
    // LPSTR_TEXTCALLBACKW is a marker and not a real string, so it is tested before the pointer is
    // read as text.
    s.callback = text == LPSTR_TEXTCALLBACKW;
    s.text = s.callback ? std::u16string() : cc::Str(text);
}

// Returns the place the item really took, which the sort styles or a too large index can make
// different from the one asked for. -1 means a bad request; subitems are set afterwards through
// SetItem.
int Insert(ListView *l, const LVITEMW *in)
{
    if (!in || in->iSubItem != 0 || in->iItem < 0)
        return -1;
    Item it;
    if (in->mask & LVIF_TEXT)
        Store(it.sub[0], in->pszText);
    if (in->mask & LVIF_IMAGE)
        it.sub[0].image = in->iImage;
    if (in->mask & LVIF_PARAM)
        it.param = in->lParam;
    if (in->mask & LVIF_INDENT)
        it.indent = in->iIndent;
    if (in->mask & LVIF_STATE)
        it.state = in->state & in->stateMask;
    // With check boxes on, a new item starts with the empty box unless the caller chose a state
    // image.
    if ((l->ex & LVS_EX_CHECKBOXES) && !(it.state & LVIS_STATEIMAGEMASK))
        it.state |= INDEXTOSTATEIMAGEMASK(1);
    // An index past the end appends.
    int at = std::min(in->iItem, Count(l));
    // The sort styles override the requested index. Equal texts go after those already there;
    // ascending, "c" put into "b", "d" passes "b", stops at "d" and lands at 1. Stored text is
    // compared, so an item with callback text counts as empty.
    if (l->style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        bool down = (l->style & LVS_SORTDESCENDING) != 0;
        at = 0;
        while (at < Count(l)) {
            int cmp = it.sub[0].text.compare(l->items[(size_t)at].sub[0].text);
            if (down ? cmp > 0 : cmp < 0)
                break;
            at++;
        }
    }
    // Selection and focus are held back and given through SetState once the item is in the list.
    // That way the previous focused item, or the previous selection under LVS_SINGLESEL, is
    // cleared and the parent gets the change notifications.
    UINT sel = it.state & (LVIS_SELECTED | LVIS_FOCUSED);
    it.state &= ~sel;
    l->items.insert(l->items.begin() + at, it);
    NotifyItem(l, LVN_INSERTITEM, at, 0, 0, 0, 0);
    if (sel)
        SetState(l, at, sel, sel);
    cc::Invalidate(l->hwnd);
    UpdateScroll(l);
    return at;
}

bool SetItem(ListView *l, const LVITEMW *in)
{
    if (!in || !Valid(l, in->iItem) || in->iSubItem < 0)
        return false;
    Item &it = l->items[(size_t)in->iItem];
    if (in->iSubItem > 0) {
        // Param and indent belong to the whole item, so a request that names them for a subitem is
        // refused before anything is stored.
        if (in->mask & ~(LVIF_TEXT | LVIF_IMAGE | LVIF_STATE))
            return false;
        // Subitems skipped over are filled with empty ones: setting subitem 3 on a fresh item
        // gives it four.
        if ((size_t)in->iSubItem >= it.sub.size())
            it.sub.resize((size_t)in->iSubItem + 1);
        if (in->mask & LVIF_TEXT)
            Store(it.sub[(size_t)in->iSubItem], in->pszText);
        if (in->mask & LVIF_IMAGE)
            it.sub[(size_t)in->iSubItem].image = in->iImage;
        cc::Invalidate(l->hwnd);
        // Changes to a subitem are made without notifying the parent.
        return true;
    }
    // Everything but the state is announced as one change, with the same state given as old and
    // new. The state follows separately through SetState with its own notifications, and a veto
    // here stops that as well.
    UINT other = in->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
    if (other) {
        if (NotifyItem(l, LVN_ITEMCHANGING, in->iItem, 0, it.state, it.state, other))
            return false;
        // Looked up again after the notification, because a handler that inserts items can move
        // the vector's storage.
        Item &cur = l->items[(size_t)in->iItem];
        if (in->mask & LVIF_TEXT)
            Store(cur.sub[0], in->pszText);
        if (in->mask & LVIF_IMAGE)
            cur.sub[0].image = in->iImage;
        if (in->mask & LVIF_PARAM)
            cur.param = in->lParam;
        if (in->mask & LVIF_INDENT)
            cur.indent = in->iIndent;
        NotifyItem(l, LVN_ITEMCHANGED, in->iItem, 0, cur.state, cur.state, other);
    }
    // The result is now SetState's, so false here can mean that the state was vetoed although the
    // other fields were stored.
    if (in->mask & LVIF_STATE)
        return SetState(l, in->iItem, in->state, in->stateMask);
    cc::Invalidate(l->hwnd);
    return true;
}

bool GetItem(ListView *l, LVITEMW *out)
{
    if (!out || !Valid(l, out->iItem) || out->iSubItem < 0)
        return false;
    const Item &it = l->items[(size_t)out->iItem];
    if (out->mask & LVIF_TEXT) {
        // Callback text is resolved through the parent here, so the caller gets a real string.
        std::u16string s = TextOf(l, out->iItem, out->iSubItem);
        cc::CopyOut(s, out->pszText, out->cchTextMax);
    }
    // A subitem that was never set reports image 0.
    if (out->mask & LVIF_IMAGE)
        out->iImage = (size_t)out->iSubItem < it.sub.size() ? it.sub[(size_t)out->iSubItem].image : 0;
    // These fields belong to the item as a whole and are filled in for subitem 0 alone; for other
    // subitems the caller's values stay as they were.
    if (out->iSubItem == 0) {
        if (out->mask & LVIF_PARAM)
            out->lParam = it.param;
        if (out->mask & LVIF_STATE)
            out->state = it.state & out->stateMask;
        if (out->mask & LVIF_INDENT)
            out->iIndent = it.indent;
    }
    return true;
}

bool Delete(ListView *l, int i)
{
    if (!Valid(l, i))
        return false;
    // Sent while the item still exists, so the parent receives its param and can release what
    // belongs to it.
    NotifyItem(l, LVN_DELETEITEM, i, 0, 0, 0, 0);
    // The handler may itself have deleted items, so the index is checked again before the erase.
    if (!Valid(l, i))
        return false;
    l->items.erase(l->items.begin() + i);
    // Keeps top on an existing row: deleting the last of 10 rows while row 9 is on top moves it to
    // 8. UpdateScroll may then pull it back further to fill the page.
    if (l->top > 0 && l->top >= Count(l))
        l->top = std::max(0, Count(l) - 1);
    cc::Invalidate(l->hwnd);
    UpdateScroll(l);
    return true;
}

void DeleteAll(ListView *l)
{
    if (l->items.empty())
        return;
    // One LVN_DELETEALLITEMS; unless the parent answers TRUE, one
    // LVN_DELETEITEM per item follows.
    bool quiet = NotifyItem(l, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0) != 0;
    if (!quiet)
        for (int i = 0; i < Count(l); i++)
            NotifyItem(l, LVN_DELETEITEM, i, 0, 0, 0, 0);
    // Cleared after the notifications, which read the params from the items.
    l->items.clear();
    l->top = 0;
    cc::Invalidate(l->hwnd);
    UpdateScroll(l);
}

int Find(ListView *l, int start, const LVFINDINFOW *fi)
{
    if (!fi)
        return -1;
    int n = Count(l);
    if (n == 0)
        return -1;
    // Folds the letters A to Z and nothing else, so accented letters must match in case.
    auto lower = [](std::u16string s) {
        for (char16_t &c : s)
            if (c >= u'A' && c <= u'Z')
                c = (char16_t)(c - u'A' + u'a');
        return s;
    };
    std::u16string want = lower(cc::Str(fi->psz));
    // The search begins after start, and -1 begins at the first item.
    int from = start < 0 ? 0 : start + 1;
    // Wrapping visits all n items and comes to start itself last: with 5 items and start 3 the
    // order is 4, 0, 1, 2, 3. Without LVFI_WRAP just item 4 is tried.
    int steps = (fi->flags & LVFI_WRAP) ? n : n - from;
    for (int k = 0; k < steps; k++) {
        int i = (from + k) % n;
        // A search by param ignores the string flags.
        if (fi->flags & LVFI_PARAM) {
            if (l->items[(size_t)i].param == fi->lParam)
                return i;
            continue;
        }
        if (fi->flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)) {
            std::u16string have = lower(TextOf(l, i, 0));
            bool partial = (fi->flags & (LVFI_PARTIAL | LVFI_SUBSTRING)) != 0;
            // Partial and substring searches both test the beginning of the text: "ab" finds "Abc"
            // but not "cab". Without them the whole text must be equal.
            if (partial ? have.compare(0, want.size(), want) == 0 : have == want)
                return i;
        }
    }
    return -1;
}

int Next(ListView *l, int start, UINT flags)
{
    // Gathers the states asked for; an item must have all of them. With none asked for, every item
    // matches, so the call just steps to the neighbour.
    UINT want = 0;
    if (flags & LVNI_SELECTED)
        want |= LVIS_SELECTED;
    if (flags & LVNI_FOCUSED)
        want |= LVIS_FOCUSED;
    if (flags & LVNI_CUT)
        want |= LVIS_CUT;
    if (flags & LVNI_DROPHILITED)
        want |= LVIS_DROPHILITED;
    auto match = [&](int i) { return (l->items[(size_t)i].state & want) == want; };
    // In a list of rows, above and to the left both mean a lower index. Other directions go
    // forward, where start -1 begins at item 0.
    if (flags & (LVNI_ABOVE | LVNI_TOLEFT)) {
        for (int i = start - 1; i >= 0; i--)
            if (match(i))
                return i;
        return -1;
    }
    for (int i = start < 0 ? 0 : start + 1; i < Count(l); i++)
        if (match(i))
            return i;
    return -1;
}

// --- check boxes ----------------------------------------------------------------

HIMAGELIST MakeCheckImages()
{
    // Two images in one strip: index 0 is the empty box and index 1 the ticked one. State values 1
    // and 2 select them, since Paint subtracts 1.
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1);
    if (!il)
        return NULL;
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP bm = cc::Dib(32, 16);
    HGDIOBJ old = SelectObject(dc, bm);
    RECT all = {0, 0, 32, 16};
    // Magenta marks the transparent part, and must be the same colour that is passed to
    // ImageList_AddMasked below.
    cc::FillSolid(dc, all, RGB(255, 0, 255));
    for (int k = 0; k < 2; k++) {
        int x = k * 16 + 1, y = 1;
        RECT box = {x, y, x + kCheckBox, y + kCheckBox};
        cc::FillSolid(dc, box, RGB(0, 0, 0));
        // Filling one pixel inside the black square leaves a black frame around a white box.
        RECT in = {x + 1, y + 1, x + kCheckBox - 1, y + kCheckBox - 1};
        cc::FillSolid(dc, in, RGB(255, 255, 255));
        if (k == 1) {
            // a tick of three-pixel-high strokes
            static const int tick[7][2] = {{3, 5}, {4, 6}, {5, 7}, {6, 6}, {7, 5}, {8, 4}, {9, 3}};
            for (auto &t : tick) {
                // A tick entry is the top of a stroke one pixel wide, relative to the box. For the
                // ticked image x is 17 and y is 1, so {3, 5} fills x 20 and y 6 to 8.
                RECT s = {x + t[0], y + t[1], x + t[0] + 1, y + t[1] + 3};
                cc::FillSolid(dc, s, RGB(0, 0, 0));
            }
        }
    }
    // The bitmap has to be out of the device context before the image list can read it.
    SelectObject(dc, old);
    ImageList_AddMasked(il, bm, RGB(255, 0, 255));
    // The image list has copied the pixels, so the bitmap is no longer needed.
    DeleteObject(bm);
    DeleteDC(dc);
    return il;
}

void SetExStyle(ListView *l, DWORD mask, DWORD value)
{
    // A mask of 0 means that value replaces the whole extended style.
    if (!mask)
        mask = 0xFFFFFFFF;
    DWORD old = l->ex;
    l->ex = (l->ex & ~mask) | (value & mask);
    if ((l->ex & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES)) {
        // Made once and then kept until the window goes, so turning the style off and on again
        // reuses it.
        if (!l->ownState)
            l->ownState = MakeCheckImages();
        // Items that already have a state image keep it. The boxes are set directly in the state,
        // without notifying the parent.
        for (Item &it : l->items)
            if (!(it.state & LVIS_STATEIMAGEMASK))
                it.state |= INDEXTOSTATEIMAGEMASK(1);
    } else if (!(l->ex & LVS_EX_CHECKBOXES) && (old & LVS_EX_CHECKBOXES)) {
        // Turning the style off removes the state image of every item, including ones the
        // application had set.
        for (Item &it : l->items)
            it.state &= ~LVIS_STATEIMAGEMASK;
    }
    cc::Invalidate(l->hwnd);
}

// --- painting -----------------------------------------------------------------

void Measure(ListView *l)
{
    if (!(l->style & LVS_OWNERDRAWFIXED) || (l->style & LVS_TYPEMASK) != LVS_REPORT)
        return;
    MeasureItem mi = {};
    mi.CtlType = kOdtListView;
    mi.CtlID = (UINT)cc::IdOf(l->hwnd);
    // The height now in use is offered as the starting value, so a parent that does not answer
    // leaves it standing.
    mi.itemHeight = (UINT)RowHeight(l);
    HWND parent = cc::ParentOf(l->hwnd);
    if (parent)
        SendMessageW(parent, WM_MEASUREITEM, mi.CtlID, (LPARAM)&mi);
    // A height that is 0, or negative when read as int, is dropped, and RowHeight goes back to the
    // font and images.
    l->itemHeight = (int)mi.itemHeight > 0 ? (int)mi.itemHeight : 0;
}

LRESULT CustomDraw(ListView *l, HDC dc, DWORD stage, int item, RECT rc, NMLVCUSTOMDRAW *nm)
{
    // Fills the record afresh for each stage and returns the parent's answer. The parent may
    // change clrText and clrTextBk in it, and Paint reads them back for a row.
    memset(nm, 0, sizeof *nm);
    nm->nmcd.dwDrawStage = stage;
    nm->nmcd.hdc = dc;
    nm->nmcd.rc = rc;
    nm->nmcd.dwItemSpec = (DWORD_PTR)(item < 0 ? 0 : item);
    if (Valid(l, item)) {
        UINT st = l->items[(size_t)item].state;
        nm->nmcd.uItemState = ((st & LVIS_SELECTED) ? CDIS_SELECTED : 0) | ((st & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
        nm->nmcd.lItemlParam = l->items[(size_t)item].param;
    }
    nm->clrText = l->textColour;
    nm->clrTextBk = l->textBk;
    return cc::Notify(l->hwnd, NM_CUSTOMDRAW, &nm->nmcd.hdr);
}

void Paint(ListView *l, HDC dc)
{
    RECT all = {0, 0, l->cx, l->cy};
    // CLR_NONE leaves whatever is behind the list in place.
    if (l->bk != CLR_NONE)
        cc::FillSolid(dc, all, l->bk);
    NMLVCUSTOMDRAW cd;
    // This answer governs the whole paint: CDRF_SKIPDEFAULT ends it here, and without
    // CDRF_NOTIFYITEMDRAW the parent is not asked about single rows.
    LRESULT pre = CustomDraw(l, dc, CDDS_PREPAINT, -1, all, &cd);
    if (pre & CDRF_SKIPDEFAULT)
        return;
    int h = RowHeight(l), headerH = HeaderHeight(l);
    // Rounds up so that a row cut off at the bottom is painted too: 80 pixels of room with rows of
    // 17 give 96 / 17 = 5 rows, where PerPage gives 4.
    int last = std::min(Count(l), l->top + (l->cy - headerH + h - 1) / std::max(h, 1));
    HWND parent = cc::ParentOf(l->hwnd);
    // Owner-drawn rows are drawn with the list's font, as its own rows are.
    HGDIOBJ oldFont = SelectObject(dc, (HGDIOBJ)l->Font());
    for (int i = l->top; i < last; i++) {
        RowRects r = Rects(l, i);
        const Item &it = l->items[(size_t)i];
        // Without the focus a selection is hidden unless LVS_SHOWSELALWAYS is set. The item's
        // state itself does not change.
        bool sel = (it.state & LVIS_SELECTED) && (l->focused || (l->style & LVS_SHOWSELALWAYS));
        if (l->style & LVS_OWNERDRAWFIXED) {
            DRAWITEMSTRUCT di = {};
            di.CtlType = kOdtListView;
            di.CtlID = (UINT)cc::IdOf(l->hwnd);
            di.itemID = (UINT)i;
            di.itemAction = ODA_DRAWENTIRE;
            // The owner is told of the selection whether or not the list has the focus, whereas
            // the focus bit is passed on just while it has.
            di.itemState = ((it.state & LVIS_SELECTED) ? ODS_SELECTED : 0) |
                           ((it.state & LVIS_FOCUSED) && l->focused ? ODS_FOCUS : 0);
            di.hwndItem = l->hwnd;
            di.hDC = dc;
            di.rcItem = r.bounds;
            di.itemData = (ULONG_PTR)it.param;
            if (parent)
                SendMessageW(parent, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
            continue;
        }
        COLORREF text = l->textColour, textBk = l->textBk;
        if (pre & CDRF_NOTIFYITEMDRAW) {
            LRESULT ans = CustomDraw(l, dc, CDDS_ITEMPREPAINT, i, r.bounds, &cd);
            if (ans & CDRF_SKIPDEFAULT)
                continue;
            text = cd.clrText;
            textBk = cd.clrTextBk;
        }
        HIMAGELIST st = StateList(l);
        // State images count from 1, so 0 draws nothing and 1 is subtracted for the list's index.
        UINT stIndex = (it.state & LVIS_STATEIMAGEMASK) >> 12;
        if (st && stIndex > 0) {
            int scx, scy;
            IconSize(st, &scx, &scy);
            ImageList_Draw(st, (int)stIndex - 1, dc, r.stateIcon.left, r.bounds.top + (h - scy) / 2, ILD_TRANSPARENT);
        }
        if (l->small) {
            int icx, icy;
            IconSize(l->small, &icx, &icy);
            ImageList_Draw(l->small, it.sub[0].image, dc, r.icon.left, r.bounds.top + (h - icy) / 2,
                           ILD_TRANSPARENT);
        }
        // The highlight and focus rectangle cover the label, and reach to the end of the last
        // column with full-row selection.
        RECT hl = r.label;
        if (l->ex & LVS_EX_FULLROWSELECT)
            hl.right = r.bounds.right;
        if (sel) {
            // A selection that stays visible without the focus is drawn in the button face colour.
            COLORREF c = l->focused ? cc::SysColour(COLOR_HIGHLIGHT) : cc::SysColour(COLOR_BTNFACE);
            cc::FillSolid(dc, hl, c);
        } else if (textBk != CLR_NONE && textBk != CLR_DEFAULT && textBk != l->bk) {
            cc::FillSolid(dc, hl, textBk);
        }
        // With no columns the loop still runs once, for the label, so the lookups in the body must
        // test for an empty vector.
        for (size_t c = 0; c < std::max<size_t>(l->columns.size(), 1); c++) {
            int sub = l->columns.empty() ? 0 : l->columns[c].subItem;
            RECT t = c == 0 ? r.label
                            : RECT{ColumnLeft(l, (int)c), r.bounds.top,
                                   ColumnLeft(l, (int)c) + l->columns[c].cx, r.bounds.bottom};
            // Text in column 0 starts 2 pixels inside the label, and in the other columns 6 pixels
            // inside the column.
            t.left += kLabelMargin + (c == 0 ? 0 : 4);
            t.right -= kLabelMargin;
            // A column too narrow for its margins shows no text, and its callback text is not
            // asked for either.
            if (t.right <= t.left)
                continue;
            UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
            int just = l->columns.empty() ? 0 : l->columns[c].fmt & LVCFMT_JUSTIFYMASK;
            if (just == LVCFMT_RIGHT)
                fmt |= DT_RIGHT;
            else if (just == LVCFMT_CENTER)
                fmt |= DT_CENTER;
            // The highlight text colour is used just where the highlight lies underneath; other
            // columns keep the row's colour.
            bool white = sel && l->focused && (c == 0 || (l->ex & LVS_EX_FULLROWSELECT));
            cc::DrawText1(dc, l->Font(), TextOf(l, i, sub), t, fmt, white ? cc::SysColour(COLOR_HIGHLIGHTTEXT) : text);
        }
        if ((it.state & LVIS_FOCUSED) && l->focused)
            DrawFocusRect(dc, &hl);
    }
    SelectObject(dc, oldFont);
    if (l->ex & LVS_EX_GRIDLINES) {
        COLORREF grid = cc::SysColour(cc::kColourLight);
        // Lines lie on the bottom pixel of a row: header 20 and rows of 17 give y = 36, 53 and so
        // on. They continue below the last item down to the client's edge.
        for (int y = headerH + h - 1; y < l->cy; y += h)
            cc::FillSolid(dc, RECT{0, y, std::min(l->cx, TotalWidth(l) - l->scrollX), y + 1}, grid);
        // Starts at 1 because the line belongs to the right edge of the column before c, on its
        // last pixel. Counting up to columns.size() includes the last column.
        for (size_t c = 1; c <= l->columns.size(); c++) {
            int x = ColumnLeft(l, (int)c) - 1;
            cc::FillSolid(dc, RECT{x, headerH, x + 1, l->cy}, grid);
        }
    }
}

// --- input ----------------------------------------------------------------------

void ButtonDown(ListView *l, LPARAM lp, bool right)
{
    // Taking the focus comes first, so the parent hears of it before the changes of selection.
    cc::TakeFocus(l->hwnd);
    POINT p = {cc::XOf(lp), cc::YOf(lp)};
    UINT flags;
    int sub;
    int i = HitTest(l, p, &flags, &sub, false);
    if (right) {
        l->rclickItem = i;
        l->rclickDown = true;
        // A right press on an item already selected leaves the selection alone, so a multiple
        // selection survives it.
        if (i >= 0 && !(l->items[(size_t)i].state & LVIS_SELECTED))
            SelectOnly(l, i, p);
        return;
    }
    l->clickItem = i;
    l->clickSub = sub;
    l->clickDown = true;
    // A press on the check box toggles it without touching selection or focus. The click was
    // recorded above, so NM_CLICK still follows on release.
    if (i >= 0 && (flags & LVHT_ONITEMSTATEICON) && (l->ex & LVS_EX_CHECKBOXES)) {
        ToggleCheck(l, i);
        return;
    }
    // A press on no item clears the selection, but the focused item keeps its focus.
    if (i >= 0)
        SelectOnly(l, i, p);
    else
        for (int k = 0; k < Count(l); k++)
            if (l->items[(size_t)k].state & LVIS_SELECTED)
                ChangeState(l, k, 0, LVIS_SELECTED, p);
}

void Key(ListView *l, WPARAM vk)
{
    // The parent hears of the key even when the list is empty, and its answer is not used.
    NMLVKEYDOWN kd = {};
    kd.wVKey = (WORD)vk;
    kd.flags = 0;
    cc::Notify(l->hwnd, LVN_KEYDOWN, &kd.hdr);
    // Read after the notification, since the handler may have added or removed items.
    int n = Count(l);
    if (n == 0)
        return;
    int f = Focused(l);
    int to = -1;
    switch (vk) {
    case VK_DOWN:
        // With no focused item the first key press goes to item 0; otherwise the move stops at the
        // ends of the list.
        to = f < 0 ? 0 : std::min(f + 1, n - 1);
        break;
    case VK_UP:
        to = f < 0 ? 0 : std::max(f - 1, 0);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = n - 1;
        break;
    case VK_NEXT:
        // A page moves one row less than fits, so a row stays in view as a link: with 10 rows
        // fitting, item 4 leads to 13. The step is at least 1, so the key still moves in a very
        // low window.
        to = f < 0 ? 0 : std::min(f + std::max(PerPage(l) - 1, 1), n - 1);
        break;
    case VK_PRIOR:
        to = f < 0 ? 0 : std::max(f - std::max(PerPage(l) - 1, 1), 0);
        break;
    case VK_SPACE:
        if ((l->ex & LVS_EX_CHECKBOXES) && f >= 0)
            ToggleCheck(l, f);
        return;
    case VK_RETURN:
        cc::Notify(l->hwnd, NM_RETURN, NULL);
        return;
    default:
        return;
    }
    // At the end of the list the target is the item itself, and nothing is sent if it is already
    // selected. If it has the focus without being selected, it goes on to be selected.
    if (to == f && f >= 0 && (l->items[(size_t)f].state & LVIS_SELECTED))
        return;
    SelectOnly(l, to, POINT{0, 0});
    EnsureVisible(l, to);
}

void DeleteColumn(ListView *l, int c)
{
    // Vector and header lose the same index, which keeps their numbering in step. The caller has
    // checked the index.
    l->columns.erase(l->columns.begin() + c);
    if (l->header)
        SendMessageW(l->header, HDM_DELETEITEM, (WPARAM)c, 0);
}

LRESULT OnHeaderNotify(ListView *l, NMHDR *nm)
{
    HWND parent = cc::ParentOf(l->hwnd);
    switch (nm->code) {
    case HDN_ITEMCLICKW: {
        NMHEADERW *hd = (NMHEADERW *)nm;
        // The header item's index is passed as iSubItem, with -1 as the item. The click ends here
        // and is not forwarded to the parent as a header notification.
        if (!(l->style & LVS_NOSORTHEADER))
            NotifyItem(l, LVN_COLUMNCLICK, -1, hd->iItem, 0, 0, 0);
        return 0;
    }
    case HDN_ITEMCHANGEDW: {
        NMHEADERW *hd = (NMHEADERW *)nm;
        // The header may name an item that has no counterpart in the vector, so the index is
        // checked before it is used.
        if (hd->iItem >= 0 && hd->iItem < (int)l->columns.size()) {
            HDITEMW it = {};
            it.mask = HDI_WIDTH;
            // The width is asked of the header itself, so it does not matter which fields the
            // notification carried. This is how dragging a divider reaches the rows.
            SendMessageW(l->header, HDM_GETITEMW, (WPARAM)hd->iItem, (LPARAM)&it);
            l->columns[(size_t)hd->iItem].cx = it.cxy;
            cc::Invalidate(l->hwnd);
            UpdateScroll(l);
        }
        break;
    }
    }
    // the parent sees the header's notifications too, and may veto
    return parent ? SendMessageW(parent, WM_NOTIFY, nm->idFrom, (LPARAM)nm) : 0;
}

// ---- the messages, one handler each; ListViewProc below only dispatches -------------

// What a message of no handler of its own (or a handler that passes it
// on) gets.
LRESULT ListViewDefault(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // The shared base class gets the message first, and DefWindowProcW takes what that leaves.
    LRESULT r = 0;
    if (l->Common(msg, wp, lp, &r))
        return r;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT OnCreate(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    DWORD hs = WS_CHILD | HDS_HORZ | ((l->style & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS);
    // The header is created in every view and merely hidden when it is not wanted, so
    // LVM_GETHEADER and the column handlers have one to work with.
    if (!(l->style & LVS_NOCOLUMNHEADER) && (l->style & LVS_TYPEMASK) == LVS_REPORT)
        hs |= WS_VISIBLE;
    else
        hs |= HDS_HIDDEN;
    l->header = CreateWindowExW(0, WC_HEADERW, u"", hs, 0, 0, l->cx, 0, hwnd, (HMENU)(UINT_PTR)kHeaderId, NULL,
                                NULL);
    LayoutHeader(l);
    Measure(l);
    return 0;
}

LRESULT OnDestroy(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // the parent hears of the items going while both windows still live
    DeleteAll(l);
    return 0;
}

LRESULT OnNcDestroy(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // The check-box images were made by this control, so they are destroyed whatever
    // LVS_SHAREIMAGELISTS says.
    if (l->ownState)
        ImageList_Destroy(l->ownState);
    if (!(l->style & LVS_SHAREIMAGELISTS)) {
        for (HIMAGELIST il : {l->normal, l->small, l->state})
            if (il)
                ImageList_Destroy(il);
    }
    // The window forgets the pointer before the object is deleted. Messages that arrive later find
    // none in ListViewProc and go to DefWindowProcW.
    cc::Set(hwnd, nullptr);
    delete l;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT OnSize(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // Setting a scroll bar can bring this message back in the middle of UpdateScroll. The size and
    // header are then updated here, and the inner UpdateScroll returns at once.
    l->cx = LOWORD(lp);
    l->cy = HIWORD(lp);
    LayoutHeader(l);
    UpdateScroll(l);
    return 0;
}

LRESULT OnSetFont(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // The font must be stored before the calls below, because text and row heights are taken from
    // it. The header gets it before being laid out, since its height can depend on it.
    l->font = (HFONT)wp;
    if (l->header)
        SendMessageW(l->header, WM_SETFONT, wp, lp);
    LayoutHeader(l);
    Measure(l);
    cc::Invalidate(hwnd);
    UpdateScroll(l);
    return 0;
}

LRESULT OnGetFont(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return (LRESULT)l->font;
}

LRESULT OnPaint(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return cc::OnPaint(hwnd, msg, wp, [&](HDC dc) { Paint(l, dc); });
}

LRESULT OnNotify(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // Notifications that come from anything but the header child are answered with 0 and go no
    // further.
    if (lp && ((NMHDR *)lp)->hwndFrom == l->header)
        return OnHeaderNotify(l, (NMHDR *)lp);
    return 0;
}

LRESULT OnSetFocus(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    l->focused = true;
    cc::Notify(hwnd, NM_SETFOCUS, NULL);
    cc::Invalidate(hwnd);
    return 0;
}

LRESULT OnKillFocus(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    l->focused = false;
    cc::Notify(hwnd, NM_KILLFOCUS, NULL);
    cc::Invalidate(hwnd);
    return 0;
}

LRESULT OnGetDlgCode(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // Keeps the arrow keys and characters coming to the list inside a dialog box, instead of being
    // used for moving between controls.
    return 0x0001 | 0x0080; // DLGC_WANTARROWS | DLGC_WANTCHARS
}

LRESULT OnLButtonDown(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    ButtonDown(l, lp, false);
    return 0;
}

LRESULT OnLButtonUp(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // A release counts only after a press in this list, so a button pressed elsewhere and let go
    // here makes no click. The flag is cleared before the parent is told, so messages handled
    // during that call do not see the press as still open.
    if (l->clickDown) {
        l->clickDown = false;
        NotifyActivate(l, NM_CLICK, l->clickItem, l->clickSub, POINT{cc::XOf(lp), cc::YOf(lp)});
    }
    return 0;
}

LRESULT OnLButtonDblClk(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    POINT p = {cc::XOf(lp), cc::YOf(lp)};
    UINT flags;
    int sub;
    int i = HitTest(l, p, &flags, &sub, false);
    // The second press of a quick pair arrives as a double click and not as WM_LBUTTONDOWN, so the
    // box is toggled here too; two quick clicks thus toggle it twice.
    if (i >= 0 && (flags & LVHT_ONITEMSTATEICON) && (l->ex & LVS_EX_CHECKBOXES))
        ToggleCheck(l, i);
    NotifyActivate(l, NM_DBLCLK, i, sub, p);
    // Activation needs an item, whereas NM_DBLCLK is also sent for empty space, with item -1.
    if (i >= 0)
        NotifyActivate(l, LVN_ITEMACTIVATE, i, sub, p);
    return 0;
}

LRESULT OnRButtonDown(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    ButtonDown(l, lp, true);
    return 0;
}

LRESULT OnRButtonUp(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // Works as the left button does: the item comes from the press and the point from the release.
    if (l->rclickDown) {
        l->rclickDown = false;
        NotifyActivate(l, NM_RCLICK, l->rclickItem, 0, POINT{cc::XOf(lp), cc::YOf(lp)});
    }
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    Key(l, wp);
    return 0;

}

LRESULT OnLvmGetItemCount(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return Count(l);
}

LRESULT OnLvmSetItemCount(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if ((int)wp < 0)
        return FALSE;
    // Just reserves memory ahead of many insertions; the number of items stays the same.
    l->items.reserve(wp);
    return TRUE;
}

LRESULT OnLvmInsertItemW(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return Insert(l, (const LVITEMW *)lp);
}

LRESULT OnLvmSetItemW(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return SetItem(l, (const LVITEMW *)lp);
}

LRESULT OnLvmGetItemW(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return GetItem(l, (LVITEMW *)lp);
}

LRESULT OnLvmSetItemTextW(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    const LVITEMW *in = (const LVITEMW *)lp;
    if (!in)
        return FALSE;
    // The message names the item in wp, and the caller's record counts only for its subitem and
    // text. A fresh record with its own mask keeps the other fields from being taken as changes.
    LVITEMW it = {};
    it.mask = LVIF_TEXT;
    it.iItem = (int)wp;
    it.iSubItem = in->iSubItem;
    it.pszText = in->pszText;
    return SetItem(l, &it);
}

LRESULT OnLvmGetItemTextW(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    LVITEMW *out = (LVITEMW *)lp;
    if (!out || !Valid(l, (int)wp) || out->iSubItem < 0)
        return 0;
    return cc::CopyOut(TextOf(l, (int)wp, out->iSubItem), out->pszText, out->cchTextMax);
}

LRESULT OnLvmSetItemState(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    const LVITEMW *in = (const LVITEMW *)lp;
    if (!in)
        return FALSE;
    // An index of -1 applies the change to all items, as SetState describes.
    return SetState(l, (int)wp, in->state, in->stateMask);
}

LRESULT OnLvmGetItemState(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return Valid(l, (int)wp) ? (LRESULT)(l->items[wp].state & (UINT)lp) : 0;
}

LRESULT OnLvmGetSelectedCount(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    int n = 0;
    for (const Item &it : l->items)
        n += (it.state & LVIS_SELECTED) ? 1 : 0;
    return n;
}

LRESULT OnLvmDeleteItem(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return Delete(l, (int)wp);
}

LRESULT OnLvmDeleteAllItems(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    DeleteAll(l);
    return TRUE;
}

LRESULT OnLvmGetNextItem(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return Next(l, (int)wp, (UINT)LOWORD(lp));
}

LRESULT OnLvmFindItemW(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return Find(l, (int)wp, (const LVFINDINFOW *)lp);
}

LRESULT OnLvmSortItems(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    PFNLVCOMPARE cmp = (PFNLVCOMPARE)lp;
    if (!cmp)
        return FALSE;
    // The comparison gets the params of two items and the caller's wp. Whole items move, so
    // selection, focus and check boxes travel with their rows while indexes change. Items that
    // compare equal keep their order.
    std::stable_sort(l->items.begin(), l->items.end(),
                     [&](const Item &a, const Item &b) { return cmp(a.param, b.param, (LPARAM)wp) < 0; });
    cc::Invalidate(hwnd);
    return TRUE;
}

LRESULT OnLvmEnsureVisible(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Valid(l, (int)wp))
        return FALSE;
    EnsureVisible(l, (int)wp);
    return TRUE;
}

LRESULT OnLvmGetTopIndex(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return l->top;
}

LRESULT OnLvmGetCountPerPage(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // May be 0 in a window too low for one row; the raise to 1 that scrolling uses is not applied
    // here.
    return PerPage(l);
}

LRESULT OnLvmScroll(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    int h = RowHeight(l);
    // The vertical distance is given in pixels and rounded away from zero to whole rows. With rows
    // of 17, 20 becomes 1 + 1 = 2 rows and -20 becomes -2.
    int rows = (int)lp / std::max(h, 1);
    if ((int)lp % std::max(h, 1))
        rows += (int)lp > 0 ? 1 : -1;
    l->top = std::max(0, std::min(l->top + rows, std::max(0, Count(l) - PerPage(l))));
    cc::Invalidate(hwnd);
    // Ends in UpdateScroll even when wp is 0, so the vertical bar follows the row set above.
    ScrollXTo(l, l->scrollX + (int)wp);
    return TRUE;
}

LRESULT OnHScroll(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Report(l))
        return 0;
    // The cases below may run past either end, since ScrollXTo cuts the result to the range.
    int x = l->scrollX, page = std::max(l->cx, 1);
    switch (LOWORD(wp)) {
    case SB_LINELEFT:
        x -= LineWidth(l);
        break;
    case SB_LINERIGHT:
        x += LineWidth(l);
        break;
    case SB_PAGELEFT:
        x -= page;
        break;
    case SB_PAGERIGHT:
        x += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        x = (int)HIWORD(wp);
        break;
    case SB_LEFT:
        x = 0;
        break;
    case SB_RIGHT:
        x = MaxScrollX(l);
        break;
    default:
        return 0;
    }
    ScrollXTo(l, x);
    return 0;
}

// In report view the origin is not the items' own (the call answers FALSE),
// but the point still tells how far the view is scrolled: the columns'
// pixels to the left of the client area.
LRESULT OnLvmGetOrigin(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    POINT *p = (POINT *)lp;
    if (!p)
        return FALSE;
    *p = POINT{Report(l) ? l->scrollX : 0, 0};
    return !Report(l);
}

LRESULT OnVScroll(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    int per = std::max(PerPage(l), 1);
    int top = PdScrollRequestTop(wp, l->top, per, Count(l));
    // With fewer rows than fit, Count(l) - per is negative, and the outer max turns that into row
    // 0.
    ScrollTo(l, std::max(0, std::min(top, Count(l) - per)));
    return 0;
}

LRESULT OnMouseWheel(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // Three rows a notch, up for a positive turn.
    int notches = (short)HIWORD(wp) / WHEEL_DELTA;
    int per = std::max(PerPage(l), 1);
    // A positive turn lowers the row number: from row 10, one notch up goes to 7.
    ScrollTo(l, std::max(0, std::min(l->top - 3 * notches, Count(l) - per)));
    return 0;
}

LRESULT OnLvmHitTest(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    LVHITTESTINFO *ht = (LVHITTESTINFO *)lp;
    if (!ht)
        return -1;
    int sub;
    // LVM_SUBITEMHITTEST accepts a point anywhere in the row, so that the other columns can be
    // found. LVM_HITTEST is limited to the item's own parts unless full-row selection is on.
    ht->iItem = HitTest(l, ht->pt, &ht->flags, &sub, msg == LVM_SUBITEMHITTEST);
    if (msg == LVM_SUBITEMHITTEST)
        ht->iSubItem = ht->iItem >= 0 ? sub : 0;
    return ht->iItem;
}

LRESULT OnLvmGetItemRect(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    RECT *r = (RECT *)lp;
    if (!r || !Valid(l, (int)wp))
        return FALSE;
    RowRects rr = Rects(l, (int)wp);
    // The caller puts the code of the wanted part in left, which is read here before the result
    // overwrites the rectangle.
    switch (r->left) {
    case LVIR_BOUNDS:
        *r = rr.bounds;
        break;
    case LVIR_ICON:
        *r = rr.icon;
        break;
    case LVIR_LABEL:
        *r = rr.label;
        break;
    case LVIR_SELECTBOUNDS:
        *r = (l->ex & LVS_EX_FULLROWSELECT) ? rr.bounds : RECT{rr.icon.left, rr.bounds.top, rr.label.right, rr.bounds.bottom};
        break;
    default:
        return FALSE;
    }
    return TRUE;
}

LRESULT OnLvmGetSubItemRect(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    RECT *r = (RECT *)lp;
    // top carries the subitem on entry and left the part. A null pointer becomes -1 and is refused
    // below.
    int sub = r ? r->top : -1;
    // Subitem 0 is allowed even when there are no columns; a higher one needs a column to take its
    // place from.
    if (!r || !Valid(l, (int)wp) || sub < 0 || (sub > 0 && sub >= (int)l->columns.size()))
        return FALSE;
    RowRects rr = Rects(l, (int)wp);
    if (sub == 0) {
        *r = r->left == LVIR_ICON ? rr.icon : r->left == LVIR_LABEL ? rr.label : rr.bounds;
        return TRUE;
    }
    // For the other subitems the part asked for makes no difference: the whole cell of the column
    // is returned.
    int left = ColumnLeft(l, sub);
    *r = RECT{left, rr.bounds.top, left + l->columns[(size_t)sub].cx, rr.bounds.bottom};
    return TRUE;
}

LRESULT OnLvmGetStringWidthW(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return lp ? cc::TextSize(l->Font(), cc::Str((LPCWSTR)lp)).cx : 0;
}

LRESULT OnLvmRedrawItems(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // The whole list is repainted whatever range the message names.
    cc::Invalidate(hwnd);
    return msg == LVM_UPDATE ? (LRESULT)Valid(l, (int)wp) : TRUE;
}

LRESULT OnLvmSetImageList(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    HIMAGELIST *slot = wp == LVSIL_NORMAL ? &l->normal : wp == LVSIL_SMALL ? &l->small
                                                     : wp == LVSIL_STATE ? &l->state : nullptr;
    // An unknown kind of list is refused without storing anything.
    if (!slot)
        return 0;
    // The replaced list is returned and not destroyed, so from here on it is the caller's to
    // release.
    HIMAGELIST old = *slot;
    *slot = (HIMAGELIST)lp;
    cc::Invalidate(hwnd);
    return (LRESULT)old;
}

LRESULT OnLvmGetImageList(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    // For the state images this may give the built-in check boxes, when the application has set no
    // list.
    return (LRESULT)(wp == LVSIL_NORMAL ? l->normal : wp == LVSIL_SMALL ? l->small
                     : wp == LVSIL_STATE ? StateList(l) : NULL);
}

LRESULT OnLvmGetHeader(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return (LRESULT)l->header;
}

LRESULT OnLvmSetExtendedListViewStyle(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    DWORD old = l->ex;
    SetExStyle(l, (DWORD)wp, (DWORD)lp);
    return old;
}

LRESULT OnLvmGetExtendedListViewStyle(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return l->ex;
}

LRESULT OnLvmSetBkColor(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    l->bk = (COLORREF)lp;
    cc::Invalidate(hwnd);
    return TRUE;
}

LRESULT OnLvmGetBkColor(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return l->bk;
}

LRESULT OnLvmSetTextColor(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    l->textColour = (COLORREF)lp;
    cc::Invalidate(hwnd);
    return TRUE;
}

LRESULT OnLvmGetTextColor(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return l->textColour;
}

LRESULT OnLvmSetTextBkColor(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    l->textBk = (COLORREF)lp;
    cc::Invalidate(hwnd);
    return TRUE;
}

LRESULT OnLvmGetTextBkColor(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    return l->textBk;

}

LRESULT OnLvmInsertColumnW(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    const LVCOLUMNW *in = (const LVCOLUMNW *)lp;
    if (!in || (int)wp < 0)
        return -1;
    // An index past the end appends the column, and the place really used is returned.
    int at = std::min((int)wp, (int)l->columns.size());
    Column c;
    ApplyColumn(c, in, at);
    // Stored before the header is told, because HeaderItem reads the column from the vector.
    l->columns.insert(l->columns.begin() + at, c);
    HeaderItem(l, HDM_INSERTITEMW, at);
    cc::Invalidate(hwnd);
    UpdateScroll(l);
    return at;
}

LRESULT OnLvmSetColumnW(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    const LVCOLUMNW *in = (const LVCOLUMNW *)lp;
    if (!in || (int)wp < 0 || (int)wp >= (int)l->columns.size())
        return FALSE;
    // -1 leaves the subitem as it was unless the caller's mask names a new one.
    ApplyColumn(l->columns[wp], in, -1);
    HeaderItem(l, HDM_SETITEMW, (int)wp);
    cc::Invalidate(hwnd);
    UpdateScroll(l);
    return TRUE;
}

LRESULT OnLvmGetColumnW(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    LVCOLUMNW *out = (LVCOLUMNW *)lp;
    if (!out || (int)wp < 0 || (int)wp >= (int)l->columns.size())
        return FALSE;
    const Column &c = l->columns[wp];
    if (out->mask & LVCF_FMT)
        out->fmt = c.fmt;
    if (out->mask & LVCF_WIDTH)
        out->cx = c.cx;
    if (out->mask & LVCF_TEXT)
        cc::CopyOut(c.text, out->pszText, out->cchTextMax);
    if (out->mask & LVCF_SUBITEM)
        out->iSubItem = c.subItem;
    if (out->mask & LVCF_IMAGE)
        out->iImage = c.image;
    // The order reported is the column's own index.
    if (out->mask & LVCF_ORDER)
        out->iOrder = (int)wp;
    return TRUE;
}

LRESULT OnLvmDeleteColumn(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if ((int)wp < 0 || (int)wp >= (int)l->columns.size())
        return FALSE;
    DeleteColumn(l, (int)wp);
    cc::Invalidate(hwnd);
    UpdateScroll(l);
    return TRUE;
}

LRESULT OnLvmSetColumnWidth(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    int c = (int)wp;
    if (c < 0 || c >= (int)l->columns.size())
        return FALSE;
    int w = (int)lp;
    // The two automatic widths are themselves negative codes, so they are recognised before other
    // negative widths are refused.
    if (w == LVSCW_AUTOSIZE || w == LVSCW_AUTOSIZE_USEHEADER)
        w = AutoWidth(l, c, w == LVSCW_AUTOSIZE_USEHEADER);
    else if (w < 0)
        return FALSE;
    // The new width is in the vector before the header hears of it. A change the header then
    // reports makes OnHeaderNotify read the same width back.
    l->columns[(size_t)c].cx = w;
    HeaderItem(l, HDM_SETITEMW, c);
    cc::Invalidate(hwnd);
    UpdateScroll(l);
    return TRUE;
}

LRESULT OnLvmGetColumnWidth(HWND hwnd, ListView *l, UINT msg, WPARAM wp, LPARAM lp)
{
    if ((int)wp < 0 || (int)wp >= (int)l->columns.size())
        return 0;
    return l->columns[wp].cx;
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    ListView *l = cc::Get<ListView>(hwnd);
    // Comes before the test for a missing object, because this is the message that creates it. The
    // colours are set before the pointer is stored in the window, so later messages find them
    // filled in.
    if (msg == WM_NCCREATE) {
        l = new ListView();
        l->Create(hwnd, (const CREATESTRUCTW *)lp);
        l->bk = cc::SysColour(COLOR_WINDOW);
        l->textColour = cc::SysColour(COLOR_WINDOWTEXT);
        l->textBk = cc::SysColour(COLOR_WINDOW);
        cc::Set(hwnd, l);
        return TRUE;
    }
    // Messages sent before WM_NCCREATE or after WM_NCDESTROY have no object to work on.
    if (!l)
        return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(hwnd, l, msg, wp, lp);
    case WM_DESTROY:
        return OnDestroy(hwnd, l, msg, wp, lp);
    case WM_NCDESTROY:
        return OnNcDestroy(hwnd, l, msg, wp, lp);
    case WM_SIZE:
        return OnSize(hwnd, l, msg, wp, lp);
    case WM_SETFONT:
        return OnSetFont(hwnd, l, msg, wp, lp);
    case WM_GETFONT:
        return OnGetFont(hwnd, l, msg, wp, lp);
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return OnPaint(hwnd, l, msg, wp, lp);
    case WM_NOTIFY:
        return OnNotify(hwnd, l, msg, wp, lp);
    case WM_SETFOCUS:
        return OnSetFocus(hwnd, l, msg, wp, lp);
    case WM_KILLFOCUS:
        return OnKillFocus(hwnd, l, msg, wp, lp);
    case WM_GETDLGCODE:
        return OnGetDlgCode(hwnd, l, msg, wp, lp);
    case WM_LBUTTONDOWN:
        return OnLButtonDown(hwnd, l, msg, wp, lp);
    case WM_LBUTTONUP:
        return OnLButtonUp(hwnd, l, msg, wp, lp);
    case WM_LBUTTONDBLCLK:
        return OnLButtonDblClk(hwnd, l, msg, wp, lp);
    case WM_RBUTTONDOWN:
        return OnRButtonDown(hwnd, l, msg, wp, lp);
    case WM_RBUTTONUP:
        return OnRButtonUp(hwnd, l, msg, wp, lp);
    case WM_KEYDOWN:
        return OnKeyDown(hwnd, l, msg, wp, lp);
    case WM_VSCROLL:
        return OnVScroll(hwnd, l, msg, wp, lp);
    case WM_HSCROLL:
        return OnHScroll(hwnd, l, msg, wp, lp);
    case LVM_GETORIGIN:
        return OnLvmGetOrigin(hwnd, l, msg, wp, lp);
    case WM_MOUSEWHEEL:
        return OnMouseWheel(hwnd, l, msg, wp, lp);
    case LVM_GETITEMCOUNT:
        return OnLvmGetItemCount(hwnd, l, msg, wp, lp);
    case LVM_SETITEMCOUNT:
        return OnLvmSetItemCount(hwnd, l, msg, wp, lp);
    case LVM_INSERTITEMW:
        return OnLvmInsertItemW(hwnd, l, msg, wp, lp);
    case LVM_SETITEMW:
        return OnLvmSetItemW(hwnd, l, msg, wp, lp);
    case LVM_GETITEMW:
        return OnLvmGetItemW(hwnd, l, msg, wp, lp);
    case LVM_SETITEMTEXTW:
        return OnLvmSetItemTextW(hwnd, l, msg, wp, lp);
    case LVM_GETITEMTEXTW:
        return OnLvmGetItemTextW(hwnd, l, msg, wp, lp);
    case LVM_SETITEMSTATE:
        return OnLvmSetItemState(hwnd, l, msg, wp, lp);
    case LVM_GETITEMSTATE:
        return OnLvmGetItemState(hwnd, l, msg, wp, lp);
    case LVM_GETSELECTEDCOUNT:
        return OnLvmGetSelectedCount(hwnd, l, msg, wp, lp);
    case LVM_DELETEITEM:
        return OnLvmDeleteItem(hwnd, l, msg, wp, lp);
    case LVM_DELETEALLITEMS:
        return OnLvmDeleteAllItems(hwnd, l, msg, wp, lp);
    case LVM_GETNEXTITEM:
        return OnLvmGetNextItem(hwnd, l, msg, wp, lp);
    case LVM_FINDITEMW:
        return OnLvmFindItemW(hwnd, l, msg, wp, lp);
    case LVM_SORTITEMS:
        return OnLvmSortItems(hwnd, l, msg, wp, lp);
    case LVM_ENSUREVISIBLE:
        return OnLvmEnsureVisible(hwnd, l, msg, wp, lp);
    case LVM_GETTOPINDEX:
        return OnLvmGetTopIndex(hwnd, l, msg, wp, lp);
    case LVM_GETCOUNTPERPAGE:
        return OnLvmGetCountPerPage(hwnd, l, msg, wp, lp);
    case LVM_SCROLL:
        return OnLvmScroll(hwnd, l, msg, wp, lp);
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
        return OnLvmHitTest(hwnd, l, msg, wp, lp);
    case LVM_GETITEMRECT:
        return OnLvmGetItemRect(hwnd, l, msg, wp, lp);
    case LVM_GETSUBITEMRECT:
        return OnLvmGetSubItemRect(hwnd, l, msg, wp, lp);
    case LVM_GETSTRINGWIDTHW:
        return OnLvmGetStringWidthW(hwnd, l, msg, wp, lp);
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        return OnLvmRedrawItems(hwnd, l, msg, wp, lp);
    case LVM_SETIMAGELIST:
        return OnLvmSetImageList(hwnd, l, msg, wp, lp);
    case LVM_GETIMAGELIST:
        return OnLvmGetImageList(hwnd, l, msg, wp, lp);
    case LVM_GETHEADER:
        return OnLvmGetHeader(hwnd, l, msg, wp, lp);
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return OnLvmSetExtendedListViewStyle(hwnd, l, msg, wp, lp);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return OnLvmGetExtendedListViewStyle(hwnd, l, msg, wp, lp);
    case LVM_SETBKCOLOR:
        return OnLvmSetBkColor(hwnd, l, msg, wp, lp);
    case LVM_GETBKCOLOR:
        return OnLvmGetBkColor(hwnd, l, msg, wp, lp);
    case LVM_SETTEXTCOLOR:
        return OnLvmSetTextColor(hwnd, l, msg, wp, lp);
    case LVM_GETTEXTCOLOR:
        return OnLvmGetTextColor(hwnd, l, msg, wp, lp);
    case LVM_SETTEXTBKCOLOR:
        return OnLvmSetTextBkColor(hwnd, l, msg, wp, lp);
    case LVM_GETTEXTBKCOLOR:
        return OnLvmGetTextBkColor(hwnd, l, msg, wp, lp);
    case LVM_INSERTCOLUMNW:
        return OnLvmInsertColumnW(hwnd, l, msg, wp, lp);
    case LVM_SETCOLUMNW:
        return OnLvmSetColumnW(hwnd, l, msg, wp, lp);
    case LVM_GETCOLUMNW:
        return OnLvmGetColumnW(hwnd, l, msg, wp, lp);
    case LVM_DELETECOLUMN:
        return OnLvmDeleteColumn(hwnd, l, msg, wp, lp);
    case LVM_SETCOLUMNWIDTH:
        return OnLvmSetColumnWidth(hwnd, l, msg, wp, lp);
    case LVM_GETCOLUMNWIDTH:
        return OnLvmGetColumnWidth(hwnd, l, msg, wp, lp);
    }
    return ListViewDefault(hwnd, l, msg, wp, lp);
}

// The double-click style is needed for WM_LBUTTONDBLCLK to arrive at all. The extra window bytes
// give room for one pointer per window.
PdSystemClassRegistrar g_class({WC_LISTVIEWW, ListViewProc, CS_GLOBALCLASS | 0x0008 /* CS_DBLCLKS */,
                                (int)sizeof(void *), NULL});

} // namespace
