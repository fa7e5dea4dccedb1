// The shared part of the standard controls.
#include "ctl.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace pdctl {

namespace {

// Maps window handles to control records for the whole process, and gives the controls their
// common message handling, window-manager calls and GDI drawing. Attach enters a record, Find
// looks it up, and WM_NCDESTROY takes it out and deletes it. DefControlProc sends painting to the
// control's callback, offers other messages to Common, and passes what Common declines to
// DefWindowProcW. Style bits live both in the record and in the window manager: Style prefers the
// record, Restyle writes both. The mutex guards the map only, not the records it points to.
struct Registry {
    std::mutex mu;
    std::unordered_map<HWND, Ctl *> live;
};
// Built on the first call, so the start-up order of other statics doesn't matter; never destroyed,
// so windows torn down during exit still find a working map.
Registry &Reg()
{
    static Registry *r = new Registry(); // lives to the end of the process
    return *r;
}

} // namespace

// Null for a window that was not attached or is past WM_NCDESTROY. The lock ends with the lookup,
// so the pointer must not be kept across calls that may destroy the window.
Ctl *Find(HWND h)
{
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    auto it = r.live.find(h);
    return it == r.live.end() ? nullptr : it->second;
}

// The group of h among its siblings (in order): from the nearest WS_GROUP
// sibling at or before it up to the next WS_GROUP one.
static std::vector<HWND> GroupFrom(const std::vector<HWND> &sib, HWND h)
{
    // A handle that isn't among the siblings gives the end index, and so an empty group.
    size_t at = std::find(sib.begin(), sib.end(), h) - sib.begin();
    std::vector<HWND> out;
    if (at == sib.size())
        return out;
    size_t first = at;
    // Without a WS_GROUP sibling at or before h the walk stops at index 0. For A(group) B C
    // D(group) and h = C, first goes from 2 back to 0 and the loop below collects A, B, C.
    while (first > 0 && !(Style(sib[first]) & WS_GROUP))
        first--;
    for (size_t i = first; i < sib.size(); i++) {
        // The starting sibling usually carries WS_GROUP itself; i > first keeps it from ending its
        // own group.
        if (i > first && (Style(sib[i]) & WS_GROUP))
            break;
        out.push_back(sib[i]);
    }
    return out;
}

// The record must come from new, because WM_NCDESTROY in Common deletes it. With a null cs only
// the handle and kind are set.
void Attach(HWND h, Ctl *c, const CREATESTRUCTW *cs, Ctl::Kind kind)
{
    c->hwnd = h;
    c->kind = kind;
    {
        Registry &r = Reg();
        std::lock_guard<std::mutex> lock(r.mu);
        r.live[h] = c;
    }
    if (cs) {
        c->style = (DWORD)cs->style;
        c->exStyle = cs->dwExStyle;
        c->cx = cs->cx < 0 ? 0 : cs->cx;
        c->cy = cs->cy < 0 ? 0 : cs->cy;
        c->module = cs->hInstance;
        // lpszName can hold a resource ordinal instead of a pointer; reading that as a string
        // would fault.
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            c->text = cs->lpszName;
    }
}

// True means the message is answered and *result holds the reply, 0 unless a case sets it. False
// leaves it to the caller. After WM_NCDESTROY returns true, c no longer exists.
bool Common(Ctl *c, UINT msg, WPARAM wp, LPARAM lp, LRESULT *result)
{
    *result = 0;
    switch (msg) {
    case WM_SETTEXT:
        c->text = lp ? std::u16string((LPCWSTR)lp) : std::u16string();
        // The window keeps its text too.
        DefWindowProcW(c->hwnd, msg, wp, lp);
        Invalidate(c->hwnd);
        *result = TRUE;
        return true;
    case WM_GETTEXT: {
        LPWSTR out = (LPWSTR)lp;
        size_t cap = (size_t)wp;
        // Nothing can be copied, so the answer is 0. The test also keeps cap - 1 from wrapping
        // round when cap is 0.
        if (!out || !cap)
            return true;
        // The capacity counts the terminator: "Hello" with cap 4 gives n = 3, stores "Hel" plus
        // the zero, and returns 3.
        size_t n = c->text.size() < cap - 1 ? c->text.size() : cap - 1;
        c->text.copy(out, n);
        out[n] = 0;
        *result = (LRESULT)n;
        return true;
    }
    case WM_GETTEXTLENGTH:
        *result = (LRESULT)c->text.size();
        return true;
    case WM_SETFONT:
        c->font = (HFONT)wp;
        // The low word of lp says whether the sender wants a redraw.
        if (LOWORD(lp))
            Invalidate(c->hwnd);
        return true;
    case WM_GETFONT:
        *result = (LRESULT)c->font;
        return true;
    case WM_SIZE:
        c->cx = LOWORD(lp);
        c->cy = HIWORD(lp);
        return true;
    case WM_ENABLE:
        if (wp)
            c->style &= ~WS_DISABLED;
        else
            c->style |= WS_DISABLED;
        Invalidate(c->hwnd);
        return true;
    case WM_STYLECHANGED:
        // lp points to the old style followed by the new one, so element 1 is the new.
        if (wp == (WPARAM)-16 && lp)
            c->style = ((const DWORD *)lp)[1];
        return true;
    case WM_NCDESTROY: {
        ForgetBars(c->hwnd);
        {
            Registry &r = Reg();
            std::lock_guard<std::mutex> lock(r.mu);
            // Out of the map before the delete, so Find can't return a freed record. The inner
            // scope drops the lock first, so the record's destructor doesn't run under the mutex.
            r.live.erase(c->hwnd);
        }
        delete c;
        return true;
    }
    default:
        return false;
    }
}

LRESULT DefControlProc(HWND h, Ctl *c, UINT msg, WPARAM wp, LPARAM lp, void (*paint)(HWND, HDC))
{
    switch (msg) {
    case WM_ERASEBKGND:
        // Nonzero reports the background as erased, so nothing fills it beforehand: paint has to
        // cover the client area itself.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, wp, paint);
    }
    LRESULT r;
    if (Common(c, msg, wp, lp, &r))
        return r;
    return DefWindowProcW(h, msg, wp, lp);
}

DWORD Style(HWND h)
{
    // A control's record keeps its style (WM_ENABLE changes it there);
    // other windows answer the window manager's.
    Ctl *c = Find(h);
    return c ? c->style : (DWORD)GetWindowLongW(h, GWL_STYLE);
}

void Restyle(Ctl *c, DWORD style)
{
    // Whether the control shows is the window manager's (ShowWindow changes
    // it without telling the record): a change of the control's own bits
    // keeps it as it is.
    style = (style & ~WS_VISIBLE) | ((DWORD)GetWindowLongW(c->hwnd, GWL_STYLE) & WS_VISIBLE);
    // Set before SetWindowLongW, which sends its style messages before returning; handlers that
    // call Style read the record and must see the new bits.
    c->style = style;
    if ((DWORD)GetWindowLongW(c->hwnd, GWL_STYLE) != style)
        SetWindowLongW(c->hwnd, GWL_STYLE, (LONG)style);
    // Set again because the WM_STYLECHANGED handling in Common may have written the record during
    // the call.
    c->style = style;
}

void ShowControl(HWND h, bool show)
{
    ShowWindow(h, show ? SW_SHOW : SW_HIDE);
}

bool Enabled(HWND h)
{
    // WM_ENABLE sent to a control disables it as EnableWindow does.
    Ctl *c = Find(h);
    return IsWindowEnabled(h) != FALSE && !(c && (c->style & WS_DISABLED));
}

RECT Client(HWND h)
{
    RECT r = {0, 0, 0, 0};
    GetClientRect(h, &r);
    return r;
}

UINT Id(HWND h)
{
    return (UINT)GetWindowLongPtrW(h, GWLP_ID);
}

// The id goes in the low word and the code in the high one: id 5 with code 2 sends 0x00020005.
// SendMessageW returns only after the parent has handled it, and the parent may destroy h
// meanwhile.
void Notify(HWND h, UINT code)
{
    HWND parent = GetParent(h);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(Id(h), code), (LPARAM)h);
}

// The parent is asked first; a brush from it is returned as is, with the colours it left in dc.
// Otherwise system colours are set. The fallback brushes belong to the system, so callers must not
// delete the result.
HBRUSH CtlColor(HWND h, HDC dc, UINT msg)
{
    HWND parent = GetParent(h);
    HBRUSH b = parent ? (HBRUSH)SendMessageW(parent, msg, (WPARAM)dc, (LPARAM)h) : NULL;
    if (b)
        return b;
    if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
        SetTextColor(dc, Sys(COLOR_WINDOWTEXT));
        SetBkColor(dc, Sys(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW);
    }
    SetTextColor(dc, Sys(COLOR_BTNTEXT));
    SetBkColor(dc, Sys(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
}

void Focus(HWND h)
{
    if (GetFocus() != h)
        SetFocus(h);
}

void Capture(HWND h)
{
    SetCapture(h);
}

void ReleaseCap(HWND h)
{
    // Checked so that a capture now held by another window isn't taken from it.
    if (GetCapture() == h)
        ReleaseCapture();
}

void Invalidate(HWND h)
{
    // InvalidateRect with a null handle would repaint every window, hence the test.
    if (h && IsWindow(h))
        InvalidateRect(h, NULL, TRUE);
}

POINT ToScreen(HWND h, POINT p)
{
    ClientToScreen(h, &p);
    return p;
}

void PlacePopup(HWND h, int x, int y, int cx, int cy, bool show)
{
    SetWindowPos(h, NULL, x, y, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void Resize(HWND h, int cx, int cy)
{
    SetWindowPos(h, NULL, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Only differences of the screen rectangle are used, so position plays no part: 100 wide with dcx
// -10 becomes 90. If the rectangle can't be read, the size stays.
void ResizeBy(HWND h, int dcx, int dcy)
{
    RECT r = {};
    if (GetWindowRect(h, &r))
        Resize(h, r.right - r.left + dcx, r.bottom - r.top + dcy);
}

void Place(HWND h, int x, int y, int cx, int cy)
{
    SetWindowPos(h, NULL, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Walks the siblings in z-order, which is the order GroupFrom relies on. The result is empty when
// h isn't a child of parent.
std::vector<HWND> GroupOf(HWND parent, HWND h)
{
    std::vector<HWND> sib;
    for (HWND w = GetWindow(h, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetParent(w) == parent)
            sib.push_back(w);
    return GroupFrom(sib, h);
}

LRESULT PaintMessage(HWND h, WPARAM wp, void (*paint)(HWND, HDC))
{
    // A caller's own DC is drawn on directly. BeginPaint is for the other case: it validates the
    // update region, without which WM_PAINT would keep coming.
    if (wp) {
        paint(h, (HDC)wp);
        return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (dc)
        paint(h, dc);
    EndPaint(h, &ps);
    return 0;
}

HFONT DefaultFont()
{
    return (HFONT)GetStockObject(SYSTEM_FONT);
}

// For measuring text only. The result may be null, and must go back through ReleaseMeasureDC,
// which accepts null.
HDC MeasureDC(HFONT font)
{
    HDC dc = CreateCompatibleDC(NULL);
    if (dc)
        SelectObject(dc, font ? (HGDIOBJ)font : (HGDIOBJ)DefaultFont());
    return dc;
}

void ReleaseMeasureDC(HDC dc)
{
    if (dc)
        DeleteDC(dc);
}

int FontHeight(HFONT font)
{
    HDC dc = MeasureDC(font);
    TEXTMETRICW tm = {};
    int h = dc && GetTextMetricsW(dc, &tm) ? tm.tmHeight : 16;
    ReleaseMeasureDC(dc);
    return h > 0 ? h : 16;
}

// ---- drawing ---------------------------------------------------------------

COLORREF Sys(int index)
{
    switch (index) {
    case 20: // the 3-D highlight
        return RGB(255, 255, 255);
    case 21: // the 3-D dark shadow
        return RGB(105, 105, 105);
    case 22: // the 3-D light
        return RGB(227, 227, 227);
    default:
        return GetSysColor(index);
    }
}
// Sys answers these indexes itself with fixed colours, so they must match its cases.
const int kHilight = 20, kDkShadow = 21, kLight = 22;

void Fill(HDC dc, const RECT &r, COLORREF c)
{
    // Right and bottom are exclusive. Empty or inverted rectangles draw nothing, which lets the
    // edge code below run on very small controls.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void HLine(HDC dc, int x0, int x1, int y, COLORREF c)
{
    RECT r = {x0, y, x1, y + 1};
    Fill(dc, r, c);
}

void VLine(HDC dc, int x, int y0, int y1, COLORREF c)
{
    RECT r = {x, y0, x + 1, y1};
    Fill(dc, r, c);
}

// The tl lines stop one pixel short, so the top-right and bottom-left corners take br. For a 10 by
// 10 rectangle at 0,0, tl covers x 0 to 8 of row 0 and br all of row 9 and column 9.
static void Edge(HDC dc, const RECT &r, COLORREF tl, COLORREF br)
{
    HLine(dc, r.left, r.right - 1, r.top, tl);
    VLine(dc, r.left, r.top, r.bottom - 1, tl);
    HLine(dc, r.left, r.right, r.bottom - 1, br);
    VLine(dc, r.right - 1, r.top, r.bottom, br);
}

// Two one-pixel rings, so contents must start two pixels in.
void EdgeRaised(HDC dc, const RECT &r)
{
    Edge(dc, r, Sys(kHilight), Sys(kDkShadow));
    RECT in = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    Edge(dc, in, Sys(kLight), Sys(COLOR_BTNSHADOW));
}

void EdgePressed(HDC dc, const RECT &r)
{
    Edge(dc, r, Sys(kDkShadow), Sys(kHilight));
    RECT in = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    Edge(dc, in, Sys(COLOR_BTNSHADOW), Sys(kLight));
}

void EdgeSunken(HDC dc, const RECT &r)
{
    Edge(dc, r, Sys(COLOR_BTNSHADOW), Sys(kHilight));
    RECT in = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    Edge(dc, in, Sys(kDkShadow), Sys(kLight));
}

void Etched(HDC dc, const RECT &r, bool horz, bool vert)
{
    if (horz && !vert) {
        HLine(dc, r.left, r.right, r.top, Sys(COLOR_BTNSHADOW));
        HLine(dc, r.left, r.right, r.top + 1, Sys(kHilight));
        return;
    }
    if (vert && !horz) {
        VLine(dc, r.left, r.top, r.bottom, Sys(COLOR_BTNSHADOW));
        VLine(dc, r.left + 1, r.top, r.bottom, Sys(kHilight));
        return;
    }
    // The highlight frame lies one pixel right and down of the shadow frame.
    RECT outer = {r.left, r.top, r.right - 1, r.bottom - 1};
    Edge(dc, outer, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
    RECT inner = {r.left + 1, r.top + 1, r.right, r.bottom};
    // Stops short of the shadow's right side: with r 0 to 10 this paints x 1 to 7 and leaves the
    // shadow at x 8.
    HLine(dc, inner.left, inner.right - 2, inner.top, Sys(kHilight));
    VLine(dc, inner.left, inner.top, inner.bottom - 2, Sys(kHilight));
    HLine(dc, r.left, r.right, r.bottom - 1, Sys(kHilight));
    VLine(dc, r.right - 1, r.top, r.bottom, Sys(kHilight));
}

void FocusRect(HDC dc, const RECT &r)
{
    DrawFocusRect(dc, &r);
}

void CheckGlyph(HDC dc, int x, int y, int state, bool enabled, bool pushed)
{
    RECT box = {x, y, x + 13, y + 13};
    EdgeSunken(dc, box);
    RECT in = {x + 2, y + 2, x + 11, y + 11};
    Fill(dc, in, (pushed || !enabled || state == BST_INDETERMINATE) ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW));
    if (state == BST_UNCHECKED)
        return;
    COLORREF mark = (!enabled || state == BST_INDETERMINATE) ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_WINDOWTEXT);
    // The tick: three pixels thick, down from (x+3, y+5) to (x+5, y+7), up
    // to (x+9, y+3).
    for (int i = 0; i < 7; i++) {
        int px = x + 3 + i;
        // For i 0 to 6 the offsets from y are 5, 6, 7, 6, 5, 4, 3. With three pixels a column the
        // lowest reaches y+9, still inside the 9 by 9 interior.
        int py = i < 3 ? y + 5 + i : y + 7 - (i - 2);
        VLine(dc, px, py, py + 3, mark);
    }
}

void RadioGlyph(HDC dc, int x, int y, bool checked, bool enabled, bool pushed)
{
    // A circle of 12 pixels: shadow top-left arc, light bottom-right arc.
    static const char *const rows[12] = {
        "....ssss....", "..ssddddss..", ".sdd....ddh.", ".sd......lh.", "sd........lh", "sd........lh",
        "sd........lh", "sd........lh", ".sd......lh.", ".hll....llh.", "..hhllllhh..", "....hhhh....",
    };
    COLORREF fill = (pushed || !enabled) ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW);
    for (int r = 0; r < 12; r++) {
        bool inside = false;
        for (int c = 0; c < 12; c++) {
            char k = rows[r][c];
            COLORREF col;
            if (k == 's')
                col = Sys(COLOR_BTNSHADOW);
            else if (k == 'd')
                col = Sys(kDkShadow);
            else if (k == 'h')
                col = Sys(kHilight);
            else if (k == 'l')
                col = Sys(kLight);
            else {
                // Inside the ring once a ring pixel was passed on this row
                // and another follows.
                bool after = false;
                for (int k2 = c + 1; k2 < 12; k2++)
                    after = after || rows[r][k2] != '.';
                // Dots outside the ring are skipped and keep what was on the DC. In "sd........lh"
                // the ten middle characters start with 'd', and the eight dots get the fill.
                if (!inside || !after)
                    continue;
                col = fill;
            }
            if (k != '.')
                inside = true;
            HLine(dc, x + c, x + c + 1, y + r, col);
        }
    }
    if (checked) {
        COLORREF dot = enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT);
        // A 2 by 4 and a 4 by 2 bar cross to make a 4 by 4 dot without its corners, centred in the
        // 12 pixels.
        RECT a = {x + 5, y + 4, x + 7, y + 8}, b = {x + 4, y + 5, x + 8, y + 7};
        Fill(dc, a, dot);
        Fill(dc, b, dot);
    }
}

void ArrowGlyph(HDC dc, const RECT &r, Arrow a, bool enabled)
{
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    COLORREF col = enabled ? Sys(COLOR_BTNTEXT) : Sys(COLOR_GRAYTEXT);
    // A triangle four rows deep, seven pixels at its base.
    for (int i = 0; i < 4; i++) {
        // i runs from base to tip: cx-3 up to but not including cx+4 is 7 pixels, then 5, 3 and 1.
        // Up starts at cy+1 and climbs, so it fills the same rows as down, cy-2 to cy+1.
        switch (a) {
        case ArrowDown:
            HLine(dc, cx - 3 + i, cx + 4 - i, cy - 2 + i, col);
            break;
        case ArrowUp:
            HLine(dc, cx - 3 + i, cx + 4 - i, cy + 1 - i, col);
            break;
        case ArrowRight:
            VLine(dc, cx - 2 + i, cy - 3 + i, cy + 4 - i, col);
            break;
        case ArrowLeft:
            VLine(dc, cx + 1 - i, cy - 3 + i, cy + 4 - i, col);
            break;
        }
    }
}

RECT DrawLabel(HDC dc, const std::u16string &text, RECT r, UINT format, bool noPrefix, bool enabled)
{
    // Strip the mnemonic markers: "&&" is one '&', "&x" underlines x.
    std::u16string shown;
    // An index into shown, not text; -1 means no underline.
    int underline = -1;
    for (size_t i = 0; i < text.size(); i++) {
        // A final lone '&' has nothing after it and stays as text. "&Save && E&xit" becomes "Save
        // & Exit" with underline 0; the later marker is dropped, since the first one wins.
        if (!noPrefix && text[i] == u'&' && i + 1 < text.size()) {
            i++;
            if (text[i] != u'&' && underline < 0)
                underline = (int)shown.size();
        }
        shown += text[i];
    }
    // The markers are already gone, so DrawTextW must not treat a remaining '&' as one.
    // DT_CALCRECT would make it measure instead of draw.
    UINT fmt = (format | DT_NOPREFIX) & ~DT_CALCRECT;
    RECT calc = r;
    DrawTextW(dc, shown.c_str(), (int)shown.size(), &calc, fmt | DT_CALCRECT);
    int w = calc.right - calc.left, h = calc.bottom - calc.top;
    RECT at = r;
    // Works out where DrawTextW will put the line, for the underline and the return value: a
    // 40-wide text centred in 0 to 100 gets left 30 and right 70.
    if (format & DT_SINGLELINE) {
        if (format & DT_CENTER)
            at.left = (r.left + r.right - w) / 2;
        else if (format & DT_RIGHT)
            at.left = r.right - w;
        if (format & DT_VCENTER)
            at.top = (r.top + r.bottom - h) / 2;
        else if (format & DT_BOTTOM)
            at.top = r.bottom - h;
        at.right = at.left + w;
        at.bottom = at.top + h;
    } else {
        at.bottom = at.top + h;
    }
    int mode = SetBkMode(dc, TRANSPARENT);
    if (!enabled) {
        COLORREF old = SetTextColor(dc, Sys(kHilight));
        // A highlight copy one pixel right and down, then gray on top, gives the embossed look;
        // the transparent mode keeps the second pass from wiping out the first.
        RECT e = {r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
        DrawTextW(dc, shown.c_str(), (int)shown.size(), &e, fmt);
        SetTextColor(dc, Sys(COLOR_GRAYTEXT));
        DrawTextW(dc, shown.c_str(), (int)shown.size(), &r, fmt);
        SetTextColor(dc, old);
    } else {
        DrawTextW(dc, shown.c_str(), (int)shown.size(), &r, fmt);
    }
    SetBkMode(dc, mode);
    // Single line only, because the underline's position is measured from the start of one line.
    if (underline >= 0 && (format & DT_SINGLELINE)) {
        SIZE before = {0, 0}, ch = {0, 0};
        GetTextExtentPoint32W(dc, shown.c_str(), underline, &before);
        GetTextExtentPoint32W(dc, shown.c_str() + underline, 1, &ch);
        TEXTMETRICW tm = {};
        GetTextMetricsW(dc, &tm);
        int y = at.top + tm.tmAscent + 1;
        // The old text colour is back in the DC by now, so disabled text has to ask for gray
        // again.
        HLine(dc, at.left + before.cx, at.left + before.cx + ch.cx, y,
              enabled ? GetTextColor(dc) : Sys(COLOR_GRAYTEXT));
    }
    return at;
}

} // namespace pdctl
