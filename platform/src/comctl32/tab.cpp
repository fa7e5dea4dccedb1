// The tab control "SysTabControl32": a row (or rows) of tabs above a
// display area, painted in the classic raised look.  A click or an arrow
// key asks the parent with TCN_SELCHANGING (a non-zero answer keeps the
// current tab) before it changes the selection and says so with
// TCN_SELCHANGE.
#include <windows.h>
#include <commctrl.h>

#include "user32/sysclass.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Keeps the tab strip's state in one heap-allocated Tab per window, whose pointer sits in the
// window's extra bytes from WM_NCCREATE to WM_NCDESTROY. TabProc fetches it and hands the message
// to a handler; handlers that change tabs, sizes or the font call Layout, which stores a row and a
// rectangle in each Item. Paint, HitTest and Top only read those results, so a change that affects
// geometry must run Layout before they are used. Clicks and keys go through Select, which notifies
// the parent, whereas TCM_SETCURSEL, insertion and deletion move the selection silently.
struct Item {
    std::u16string text;
    int image = -1;
    LPARAM lParam = 0;
    DWORD state = 0;
    RECT rc = {};  // laid out by Layout()
    int row = 0;
};

// Per-window state. The font, image list and tooltip handles are borrowed: deleting the Tab does
// not destroy them, so they stay the caller's to free.
struct Tab {
    HWND hwnd = nullptr;
    std::vector<Item> items;
    // Index of the selected tab. Insertion selects the first tab added and deletion picks a
    // neighbour, so -1 goes with an empty control.
    int cur = -1;
    // Tab that gets the focus rectangle; it may stay -1 while cur is valid, and TCM_GETCURFOCUS
    // then answers with cur.
    int focus = -1;
    // Zero means "not fixed": the height is then measured from font and icons, and the width
    // counts only together with TCS_FIXEDWIDTH.
    int fixedW = 0, fixedH = 0;  // TCM_SETITEMSIZE
    int padX = 6, padY = 3;      // TCM_SETPADDING
    int minW = -1;               // TCM_SETMINTABWIDTH (-1: the default)
    // Both are results of Layout. An empty control still has one row, so the pane starts below a
    // blank strip.
    int rows = 1;
    int rowH = 0;
    HWND tooltips = nullptr;
    HIMAGELIST images = nullptr;
    HFONT font = nullptr;
    // Set by a press that hit a tab, so that only such a press leads to NM_CLICK on release.
    bool pressed = false;
};

// Null before WM_NCCREATE has stored the pointer and after WM_NCDESTROY has cleared it; TabProc
// checks for that.
Tab *Get(HWND h) { return reinterpret_cast<Tab *>(GetWindowLongPtrW(h, 0)); }

// Sends WM_NOTIFY synchronously, so a header on the stack lives long enough. A caller with a
// larger structure passes its embedded header, which must be the first member for the parent to
// cast it back. The result is the parent's answer, which Select relies on.
LRESULT Notify(Tab *t, UINT code, NMHDR *hdr = nullptr)
{
    NMHDR local = {};
    if (!hdr)
        hdr = &local;
    hdr->hwndFrom = t->hwnd;
    hdr->idFrom = (UINT_PTR)GetDlgCtrlID(t->hwnd);
    hdr->code = code;
    return SendMessageW(GetParent(t->hwnd), WM_NOTIFY, hdr->idFrom, (LPARAM)hdr);
}

int TextWidth(Tab *t, const std::u16string &s, int *height)
{
    HDC dc = GetDC(t->hwnd);
    HGDIOBJ old = SelectObject(dc, t->font ? (HGDIOBJ)t->font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE sz = {0, 0};
    // An empty string is measured as one space so that the height is still that of the font; the
    // width returned below is 0 all the same.
    GetTextExtentPoint32W(dc, s.empty() ? u" " : s.c_str(), s.empty() ? 1 : (int)s.size(), &sz);
    SelectObject(dc, old);
    ReleaseDC(t->hwnd, dc);
    if (height)
        *height = sz.cy;
    return s.empty() ? 0 : sz.cx;
}

// Places the tabs: left to right from x = 2, wrapping into more rows when
// TCS_MULTILINE says so, the rows evened out and stretched to the width;
// the row of the selected tab is drawn nearest the display area.
void Layout(Tab *t)
{
    RECT client;
    GetClientRect(t->hwnd, &client);
    LONG style = GetWindowLongW(t->hwnd, GWL_STYLE);
    int textH = 0;
    TextWidth(t, u"Ag", &textH);
    int iconW = 0, iconH = 0;
    if (t->images)
        ImageList_GetIconSize(t->images, &iconW, &iconH);
    // Two pixels are added for the edges. With text 13 high, icons 16 high and padY 3, a row is 16
    // + 6 + 2 = 24 pixels.
    t->rowH = t->fixedH ? t->fixedH : std::max(textH, iconH) + 2 * t->padY + 2;
    int minW = t->minW >= 0 ? t->minW : 42;
    int x = 2, row = 0;
    // Leaves the same 2 pixels free on the right as the tabs leave on the left.
    int avail = client.right - 2;
    for (Item &it : t->items) {
        int w;
        if (t->fixedW && (style & TCS_FIXEDWIDTH)) {
            w = t->fixedW;
        } else {
            w = TextWidth(t, it.text, nullptr) + 2 * t->padX;
            if (it.image >= 0 && t->images)
                w += iconW + t->padX;
            w = std::max(w, minW);
        }
        // The x > 2 test keeps a tab wider than the control on its own row instead of leaving an
        // empty row before it.
        if ((style & TCS_MULTILINE) && x > 2 && x + w > avail) {
            ++row;
            x = 2;
        }
        it.row = row;
        // Only the horizontal extent is known here; top and bottom are filled in at the end, once
        // the order of the rows is settled.
        it.rc = {x, 0, x + w, 0};
        x += w;
    }
    t->rows = row + 1;
    // As many rows as wrapping needs, the tabs shared out among them so
    // that the widest row is as narrow as it can be (seven tabs make rows
    // of four and three, not six and one).
    if (t->rows > 1) {
        // This first pass has found the fewest rows that fit. The dynamic programme below keeps
        // that number and moves only the breaks, so the tabs stay in index order.
        const int n = (int)t->items.size(), rows = t->rows;
        // Prefix sums: tabs j to i - 1 together are sum[i] - sum[j] wide.
        std::vector<int> sum(n + 1, 0);
        for (int i = 0; i < n; ++i)
            sum[i + 1] = sum[i] + (int)(t->items[i].rc.right - t->items[i].rc.left);
        // best[k][i]: the widest row when the first i tabs fill k rows;
        // from[k][i]: where the last of those rows starts.
        const int none = 1 << 30;
        std::vector<std::vector<int>> best(rows + 1, std::vector<int>(n + 1, none)), from = best;
        best[0][0] = 0;
        for (int k = 1; k <= rows; ++k)
            for (int i = 1; i <= n; ++i)
                for (int j = k - 1; j < i; ++j) {
                    int wide = std::max(best[k - 1][j], sum[i] - sum[j]);
                    // The strict comparison keeps the earliest break on a tie. Seven tabs of 50
                    // pixels in two rows measure 150 and 200 when split after the third and 200
                    // and 150 after the fourth; both have a widest row of 200, so the break after
                    // the third stays.
                    if (best[k - 1][j] < none && wide < best[k][i])
                        best[k][i] = wide, from[k][i] = j;
                }
        if (best[rows][n] < none) {
            // Walks the breaks back from the last row. The new i must be read from from[k][i]
            // before k is lowered, which the order inside the comma expression ensures.
            for (int k = rows, i = n; k > 0; i = from[k][i], --k)
                for (int j = from[k][i]; j < i; ++j)
                    t->items[j].row = k - 1;
            // The rows have changed, so the x positions are rebuilt from the unchanged widths,
            // starting again at 2 with each new row.
            for (int i = 0, at = 2; i < n; ++i) {
                if (i > 0 && t->items[i].row != t->items[i - 1].row)
                    at = 2;
                int w = t->items[i].rc.right - t->items[i].rc.left;
                t->items[i].rc.left = at;
                t->items[i].rc.right = at + w;
                at += w;
            }
        }
    }
    // Wrapped rows are stretched to the full width (unless TCS_RAGGEDRIGHT):
    // each row's spare pixels go to its tabs, one share each, the
    // remainder to the first ones.
    if (t->rows > 1 && !(style & TCS_RAGGEDRIGHT)) {
        for (int r = 0; r < t->rows; ++r) {
            int count = 0, right = 2;
            // Tabs of a row are visited from left to right, so the last match leaves the row's
            // right end.
            for (const Item &it : t->items)
                if (it.row == r)
                    ++count, right = it.rc.right;
            int spare = avail - right;
            if (count == 0 || spare <= 0)
                continue;
            int k = 0, shift = 0;
            for (Item &it : t->items) {
                if (it.row != r)
                    continue;
                // With 7 spare pixels and 3 tabs the shares are 3, 2 and 2.
                int grow = spare / count + (k < spare % count ? 1 : 0);
                // The left edge moves by what the earlier tabs gained and the right edge by that
                // plus the tab's own share, so neighbours stay adjacent. With shares 3, 2, 2 the
                // left edges move by 0, 3, 5 and the right edges by 3, 5, 7.
                it.rc.left += shift;
                shift += grow;
                it.rc.right += shift;
                ++k;
            }
        }
    }
    // Rows from the top; the selected tab's row goes last (nearest the pane).
    int selRow = t->cur >= 0 && t->cur < (int)t->items.size() ? t->items[t->cur].row : t->rows - 1;
    for (Item &it : t->items) {
        int r = it.row;
        // Rows after the selected one move up a place to fill its gap. With three rows and row 0
        // selected, rows 0, 1, 2 are placed at 2, 0, 1. Item::row itself keeps its logical number.
        int order = r == selRow ? t->rows - 1 : (r > selRow ? r - 1 : r);
        it.rc.top = 2 + order * t->rowH;
        it.rc.bottom = it.rc.top + t->rowH;
    }
}

// The y coordinate where the pane begins. Paint and TCM_ADJUSTRECT share it, so the frame and the
// display area agree.
int Top(Tab *t) { return 2 + t->rows * t->rowH; }

int HitTest(Tab *t, POINT pt)
{
    for (size_t i = 0; i < t->items.size(); ++i) {
        RECT r = t->items[i].rc;
        // The selected tab is drawn larger than its stored rectangle, so its target is widened as
        // well. Where it overlaps a neighbour, the lower index wins because the first match is
        // returned.
        if ((int)i == t->cur)
            InflateRect(&r, 2, 2);
        if (PtInRect(&r, pt))
            return (int)i;
    }
    return -1;
}

// Asks the parent, moves the selection, tells the parent; FALSE when the
// parent kept the current tab.
bool Select(Tab *t, int index)
{
    // Choosing the current tab again is refused before anything is sent. An arrow key at either
    // end therefore causes no selection notifications.
    if (index < 0 || index >= (int)t->items.size() || index == t->cur)
        return false;
    if (Notify(t, TCN_SELCHANGING))
        return false;
    t->cur = index;
    t->focus = index;
    // A new layout is needed even though no width changed: with several rows, the newly selected
    // tab's row must move next to the pane.
    Layout(t);
    InvalidateRect(t->hwnd, nullptr, TRUE);
    // Sent after cur is updated, so a parent that asks for TCM_GETCURSEL in its handler gets the
    // new tab.
    Notify(t, TCN_SELCHANGE);
    return true;
}

void Paint(Tab *t, HDC dc)
{
    RECT client;
    GetClientRect(t->hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(dc, t->font ? (HGDIOBJ)t->font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // The pane below the tabs.
    RECT pane = {0, Top(t), client.right, client.bottom};
    DrawEdge(dc, &pane, EDGE_RAISED, BF_RECT);
    // The pane is drawn first so that the selected tab can cover part of its upper edge.
    for (size_t i = 0; i < t->items.size(); ++i) {
        Item &it = t->items[i];
        RECT r = it.rc;
        bool sel = (int)i == t->cur;
        if (sel) {
            InflateRect(&r, 2, 0);
            r.top -= 2;
            r.bottom += 1;
            // The selected tab opens into the pane.
            RECT gap = {r.left + 1, r.bottom - 2, r.right - 1, r.bottom + 1};
            FillRect(dc, &gap, GetSysColorBrush(COLOR_BTNFACE));
        }
        RECT body = r;
        FillRect(dc, &body, GetSysColorBrush(COLOR_BTNFACE));
        // The bottom edge is left out, so a tab stands directly on what lies below it.
        DrawEdge(dc, &body, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        RECT tr = r;
        int x = tr.left + t->padX;
        if (it.image >= 0 && t->images) {
            int iw = 0, ih = 0;
            ImageList_GetIconSize(t->images, &iw, &ih);
            ImageList_Draw(t->images, it.image, dc, x, tr.top + (tr.bottom - tr.top - ih) / 2, ILD_TRANSPARENT);
            // Text is centred in what remains to the right of the icon, not in the whole tab.
            tr.left = x + iw;
        }
        DrawTextW(dc, it.text.c_str(), (int)it.text.size(), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if ((int)i == t->focus && GetFocus() == t->hwnd) {
            RECT fr = r;
            InflateRect(&fr, -3, -3);
            DrawFocusRect(dc, &fr);
        }
    }
    SelectObject(dc, oldFont);
}

// Copies just the fields named in the mask, so TCM_SETITEM leaves the others alone; on a new Item
// the others keep their defaults. Returns false only for a null pointer.
bool FromItem(Item &it, const TCITEMW *p)
{
    if (!p)
        return false;
    if (p->mask & TCIF_TEXT)
        it.text = p->pszText ? std::u16string(p->pszText) : std::u16string();
    if (p->mask & TCIF_IMAGE)
        it.image = p->iImage;
    if (p->mask & TCIF_PARAM)
        it.lParam = p->lParam;
    if (p->mask & TCIF_STATE)
        it.state = (it.state & ~p->dwStateMask) | (p->dwState & p->dwStateMask);
    return true;
}

// ---- the messages, one handler each; TabProc below only dispatches -------------

LRESULT OnCreate(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    Layout(t);
    return 0;
}

LRESULT OnSize(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    Layout(t);
    return 0;
}

LRESULT OnSetFont(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    t->font = (HFONT)wp;
    Layout(t);
    if (LOWORD(lp))
        InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnGetFont(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    return (LRESULT)t->font;
}

LRESULT OnPaint(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Paint(t, dc);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnEraseBkgnd(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    // Claims the erase as done, because Paint fills the whole client area itself; this avoids a
    // flash of background.
    return 1;
}

LRESULT OnGetDlgCode(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    // Without this a dialog's keyboard handling would take the arrow keys before OnKeyDown saw
    // them.
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

LRESULT OnFocusChange(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    // Paint draws the focus rectangle only while this window has the focus, so gaining or losing
    // it needs a repaint.
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnLButtonDown(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    int i = HitTest(t, pt);
    if (i >= 0) {
        if (!(GetWindowLongW(hwnd, GWL_STYLE) & TCS_FOCUSNEVER))
            SetFocus(hwnd);
        // Set whether or not Select goes through, so a click on the current tab, or one the parent
        // refuses, still ends in NM_CLICK.
        t->pressed = true;
        Select(t, i);
    }
    return 0;
}

LRESULT OnLButtonUp(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    if (t->pressed) {
        t->pressed = false;
        Notify(t, NM_CLICK);
    }
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    NMTCKEYDOWN kd = {};
    kd.wVKey = (WORD)wp;
    kd.flags = (UINT)HIWORD(lp);
    Notify(t, TCN_KEYDOWN, &kd.hdr);
    // Counted after TCN_KEYDOWN, so tabs the parent added or removed in its handler are taken into
    // account.
    int n = (int)t->items.size();
    if (!n)
        return 0;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    int from = t->cur < 0 ? 0 : t->cur;
    if (wp == VK_RIGHT || wp == VK_DOWN)
        Select(t, std::min(from + 1, n - 1));
    else if (wp == VK_LEFT || wp == VK_UP)
        Select(t, std::max(from - 1, 0));
    else if (wp == VK_TAB && ctrl)
        Select(t, (from + (shift ? n - 1 : 1)) % n);
    return 0;
}

LRESULT OnTcmGetItemCount(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    return (LRESULT)t->items.size();
}

LRESULT OnTcmInsertItemW(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    const TCITEMW *p = (const TCITEMW *)lp;
    if (!p || (int)wp < 0)
        return -1;
    Item it;
    FromItem(it, p);
    // An index past the end appends; the position really used is returned.
    int at = std::min((int)wp, (int)t->items.size());
    t->items.insert(t->items.begin() + at, it);
    // The first tab is selected at once. Otherwise an insertion at or before the selected tab
    // moves its index along, so the same tab stays selected: cur 2 with an insertion at 2 becomes
    // 3.
    if (t->cur < 0)
        t->cur = 0;
    else if (at <= t->cur && t->items.size() > 1)
        ++t->cur;
    if (t->focus >= at && t->focus >= 0)
        ++t->focus;
    Layout(t);
    InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

LRESULT OnTcmSetItemW(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    int i = (int)wp;
    if (i < 0 || i >= (int)t->items.size() || !FromItem(t->items[i], (const TCITEMW *)lp))
        return FALSE;
    Layout(t);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnTcmGetItemW(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    int i = (int)wp;
    TCITEMW *p = (TCITEMW *)lp;
    if (!p || i < 0 || i >= (int)t->items.size())
        return FALSE;
    const Item &it = t->items[i];
    if ((p->mask & TCIF_TEXT) && p->pszText && p->cchTextMax > 0) {
        // Leaves room for the terminator: a buffer of 4 receives at most 3 characters.
        size_t n = std::min<size_t>(it.text.size(), (size_t)p->cchTextMax - 1);
        std::copy(it.text.begin(), it.text.begin() + n, p->pszText);
        p->pszText[n] = 0;
    }
    if (p->mask & TCIF_IMAGE)
        p->iImage = it.image;
    if (p->mask & TCIF_PARAM)
        p->lParam = it.lParam;
    if (p->mask & TCIF_STATE)
        p->dwState = it.state & p->dwStateMask;
    return TRUE;
}

LRESULT OnTcmDeleteItem(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    int i = (int)wp;
    if (i < 0 || i >= (int)t->items.size())
        return FALSE;
    t->items.erase(t->items.begin() + i);
    int n = (int)t->items.size();
    // After deleting the selected tab, the one that slid into its place is selected, or the new
    // last one. Deleting tab 3 of four leaves n = 3 and selects tab 2. The parent is not notified.
    if (t->cur == i)
        t->cur = n ? std::min(i, n - 1) : -1;
    else if (t->cur > i)
        --t->cur;
    if (t->focus >= n)
        t->focus = n - 1;
    Layout(t);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnTcmDeleteAllItems(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    t->items.clear();
    t->cur = t->focus = -1;
    Layout(t);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

LRESULT OnTcmGetCurSel(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    return t->cur;
}

LRESULT OnTcmSetCurSel(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    // No notifications: the caller moved it.
    int i = (int)wp, prev = t->cur;
    // An invalid index, -1 included, leaves the selection as it was.
    if (i < 0 || i >= (int)t->items.size())
        return -1;
    t->cur = t->focus = i;
    Layout(t);
    InvalidateRect(hwnd, nullptr, TRUE);
    return prev;
}

LRESULT OnTcmGetCurFocus(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    return t->focus >= 0 ? t->focus : t->cur;
}

LRESULT OnTcmSetCurFocus(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    int i = (int)wp;
    if (i < 0 || i >= (int)t->items.size())
        return 0;
    // Without TCS_BUTTONS the focus tab is the selected one.
    if (!(GetWindowLongW(hwnd, GWL_STYLE) & TCS_BUTTONS))
        Select(t, i);
    t->focus = i;
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnTcmGetItemRect(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    int i = (int)wp;
    RECT *r = (RECT *)lp;
    if (!r || i < 0 || i >= (int)t->items.size())
        return FALSE;
    *r = t->items[i].rc;
    return TRUE;
}

LRESULT OnTcmHitTest(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    TCHITTESTINFO *h = (TCHITTESTINFO *)lp;
    if (!h)
        return -1;
    int i = HitTest(t, h->pt);
    h->flags = i >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
    return i;
}

LRESULT OnTcmAdjustRect(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    // wParam TRUE: the window rectangle around a display rectangle;
    // FALSE: the display rectangle inside a window rectangle.
    RECT *r = (RECT *)lp;
    if (!r)
        return 0;
    // The two directions are exact inverses. With one row of 20 pixels Top is 22, so the window
    // rectangle (0, 0, 200, 100) gives the display rectangle (4, 24, 196, 96), and TRUE turns that
    // back.
    int top = Top(t);
    if (wp) {
        r->left -= 4;
        r->right += 4;
        r->top -= top + 2;
        r->bottom += 4;
    } else {
        r->left += 4;
        r->right -= 4;
        r->top += top + 2;
        r->bottom -= 4;
    }
    return 0;
}

LRESULT OnTcmSetItemSize(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    // Returns the previous size with the height really in use, so it must be read before Layout
    // recomputes rowH.
    DWORD old = MAKELONG(t->fixedW, t->fixedH ? t->fixedH : t->rowH);
    t->fixedW = LOWORD(lp);
    t->fixedH = HIWORD(lp);
    Layout(t);
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

LRESULT OnTcmSetPadding(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    t->padX = LOWORD(lp);
    t->padY = HIWORD(lp);
    Layout(t);
    return 0;
}

LRESULT OnTcmGetRowCount(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    return t->rows;
}

LRESULT OnTcmSetToolTips(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    t->tooltips = (HWND)wp;
    return 0;
}

LRESULT OnTcmGetToolTips(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    return (LRESULT)t->tooltips;
}

LRESULT OnTcmSetImageList(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    HIMAGELIST old = t->images;
    t->images = (HIMAGELIST)lp;
    Layout(t);
    return (LRESULT)old;
}

LRESULT OnTcmGetImageList(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    return (LRESULT)t->images;
}

LRESULT OnTcmSetMinTabWidth(HWND hwnd, Tab *t, UINT msg, WPARAM wp, LPARAM lp)
{
    // Reports the effective width, 42 when the default applies; a negative lParam restores that
    // default.
    int old = t->minW >= 0 ? t->minW : 42;
    t->minW = (int)lp;
    Layout(t);
    return old;
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Tab *t = Get(hwnd);
    // Creation and destruction are handled apart because they make and remove the Tab that the
    // second switch depends on.
    switch (msg) {
    case WM_NCCREATE:
        t = new Tab;
        t->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, 0, (LONG_PTR)t);
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_NCDESTROY:
        delete t;
        SetWindowLongPtrW(hwnd, 0, 0);
        return DefWindowProcW(hwnd, msg, wp, lp);
    default:
        break;
    }
    // Windows sends some messages before WM_NCCREATE, when there is no state yet; they get default
    // handling.
    if (!t)
        return DefWindowProcW(hwnd, msg, wp, lp);

    switch (msg) {
    case WM_CREATE:
        return OnCreate(hwnd, t, msg, wp, lp);
    case WM_SIZE:
        return OnSize(hwnd, t, msg, wp, lp);
    case WM_SETFONT:
        return OnSetFont(hwnd, t, msg, wp, lp);
    case WM_GETFONT:
        return OnGetFont(hwnd, t, msg, wp, lp);
    case WM_PAINT:
        return OnPaint(hwnd, t, msg, wp, lp);
    case WM_ERASEBKGND:
        return OnEraseBkgnd(hwnd, t, msg, wp, lp);
    case WM_GETDLGCODE:
        return OnGetDlgCode(hwnd, t, msg, wp, lp);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return OnFocusChange(hwnd, t, msg, wp, lp);
    case WM_LBUTTONDOWN:
        return OnLButtonDown(hwnd, t, msg, wp, lp);
    case WM_LBUTTONUP:
        return OnLButtonUp(hwnd, t, msg, wp, lp);
    case WM_KEYDOWN:
        return OnKeyDown(hwnd, t, msg, wp, lp);
    case TCM_GETITEMCOUNT:
        return OnTcmGetItemCount(hwnd, t, msg, wp, lp);
    case TCM_INSERTITEMW:
        return OnTcmInsertItemW(hwnd, t, msg, wp, lp);
    case TCM_SETITEMW:
        return OnTcmSetItemW(hwnd, t, msg, wp, lp);
    case TCM_GETITEMW:
        return OnTcmGetItemW(hwnd, t, msg, wp, lp);
    case TCM_DELETEITEM:
        return OnTcmDeleteItem(hwnd, t, msg, wp, lp);
    case TCM_DELETEALLITEMS:
        return OnTcmDeleteAllItems(hwnd, t, msg, wp, lp);
    case TCM_GETCURSEL:
        return OnTcmGetCurSel(hwnd, t, msg, wp, lp);
    case TCM_SETCURSEL:
        return OnTcmSetCurSel(hwnd, t, msg, wp, lp);
    case TCM_GETCURFOCUS:
        return OnTcmGetCurFocus(hwnd, t, msg, wp, lp);
    case TCM_SETCURFOCUS:
        return OnTcmSetCurFocus(hwnd, t, msg, wp, lp);
    case TCM_GETITEMRECT:
        return OnTcmGetItemRect(hwnd, t, msg, wp, lp);
    case TCM_HITTEST:
        return OnTcmHitTest(hwnd, t, msg, wp, lp);
    case TCM_ADJUSTRECT:
        return OnTcmAdjustRect(hwnd, t, msg, wp, lp);
    case TCM_SETITEMSIZE:
        return OnTcmSetItemSize(hwnd, t, msg, wp, lp);
    case TCM_SETPADDING:
        return OnTcmSetPadding(hwnd, t, msg, wp, lp);
    case TCM_GETROWCOUNT:
        return OnTcmGetRowCount(hwnd, t, msg, wp, lp);
    case TCM_SETTOOLTIPS:
        return OnTcmSetToolTips(hwnd, t, msg, wp, lp);
    case TCM_GETTOOLTIPS:
        return OnTcmGetToolTips(hwnd, t, msg, wp, lp);
    case TCM_SETIMAGELIST:
        return OnTcmSetImageList(hwnd, t, msg, wp, lp);
    case TCM_GETIMAGELIST:
        return OnTcmGetImageList(hwnd, t, msg, wp, lp);
    case TCM_SETMINTABWIDTH:
        return OnTcmSetMinTabWidth(hwnd, t, msg, wp, lp);
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// The pointer-sized extra space is the slot that Get reads at offset 0. Being a namespace-scope
// object, this is constructed during static initialisation.
const PdSystemClassRegistrar kTabClass({WC_TABCONTROLW, TabProc, CS_GLOBALCLASS | 0x0008 /* CS_DBLCLKS */,
                                        (int)sizeof(void *), (HBRUSH)(COLOR_BTNFACE + 1)});

}  // namespace
