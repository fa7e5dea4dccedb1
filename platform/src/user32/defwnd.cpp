// The default window procedure.
#include <windows.h>
#include "wininternal.h"
#include "controls/ncscroll.h"

#include <string.h>

using namespace pdu;

namespace {

// Gives messages that a window procedure leaves alone their standard effect: text storage,
// painting, hit testing, colours, closing and activation. A window's record is read or changed
// under the lock, which is released before anything is drawn or sent. Larger messages break down
// into smaller ones sent back to the window, so its own procedure can step in: a release on the
// close button becomes WM_SYSCOMMAND, then WM_CLOSE, then destruction. A per-thread handle
// remembers which window's scroll bar is following the mouse.
LRESULT HitTest(HWND hwnd, POINT screen)
{
    RECT wr;
    if (!GetWindowRect(hwnd, &wr))
        return HTNOWHERE;
    if (!PtInRect(&wr, screen))
        return HTNOWHERE;
    DWORD style = (DWORD)GetWindowLongW(hwnd, GWL_STYLE), ex = (DWORD)GetWindowLongW(hwnd, GWL_EXSTYLE);
    NcLayout l = LayoutFrame(style, ex, wr.right - wr.left, wr.bottom - wr.top);
    // The layout is relative to the window's own corner, so the point is moved there: with the
    // window at (100, 50), screen (110, 60) becomes (10, 10).
    POINT p = {screen.x - wr.left, screen.y - wr.top};
    if (PtInRect(&l.client, p))
        return HTCLIENT;
    // The buttons are tried before the caption, so a point inside both counts as the button.
    if (PtInRect(&l.close, p))
        return HTCLOSE;
    if (PtInRect(&l.help, p))
        return HTHELP;
    if (PtInRect(&l.caption, p))
        return HTCAPTION;
    if (PtInRect(&l.vscroll, p))
        return HTVSCROLL;
    if (PtInRect(&l.hscroll, p))
        return HTHSCROLL;
    return HTBORDER;
}

// The brush is the system's shared one, so the caller must not delete it. The text background
// colour is set to match it, or text would stand in differently coloured boxes.
LRESULT CtlColor(UINT msg, HDC hdc)
{
    bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    int back = window ? COLOR_WINDOW : msg == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : COLOR_BTNFACE;
    SetTextColor(hdc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(hdc, GetSysColor(back));
    return (LRESULT)GetSysColorBrush(back);
}

// The window that hears of help and context menus next: the parent of a
// child, the owner of a top-level window.
HWND Upward(HWND hwnd)
{
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)
        return GetParent(hwnd);
    return GetWindow(hwnd, GW_OWNER);
}

// Returned by reference so that the same function reads and sets it. Each thread has its own, null
// at first.
HWND &Tracker()
{
    static thread_local HWND h;
    return h;
}

} // namespace

HWND pdu::NcBarTracker()
{
    return Tracker();
}

void pdu::SetNcBarTracker(HWND hwnd)
{
    Tracker() = hwnd;
}

PDAPI LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    switch (Msg) {
    case WM_NCCREATE: {
        const CREATESTRUCTW *cs = (const CREATESTRUCTW *)lParam;
        // A name given as a resource ordinal (0xFFFF and a number) is not text.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && cs->lpszName[0] != 0xFFFF) {
            Guard lock(Lock());
            if (Window *w = Find(hWnd))
                w->text = cs->lpszName;
        }
        // Zero would make the creation of the window fail.
        return TRUE;
    }
    case WM_SETTEXT: {
        Guard lock(Lock());
        Window *w = Find(hWnd);
        if (!w)
            return FALSE;
        LPCWSTR s = (LPCWSTR)lParam;
        w->text = s ? std::u16string(s) : std::u16string();
        // WS_CAPTION is two bits, one of them WS_BORDER, so both are compared; a merely bordered
        // window has no title to redraw.
        if ((w->style & WS_CAPTION) == WS_CAPTION)
            w->ncDirty = true;
        return TRUE;
    }
    case WM_GETTEXT: {
        LPWSTR buf = (LPWSTR)lParam;
        if (!buf || wParam == 0)
            return 0;
        Guard lock(Lock());
        Window *w = Find(hWnd);
        if (!w) {
            buf[0] = 0;
            return 0;
        }
        // wParam counts the terminator too: with room for 5 and a text of 7, 4 characters are
        // copied and 4 is returned. Zero was turned away above, so the subtraction cannot wrap.
        size_t n = w->text.size() < wParam - 1 ? w->text.size() : wParam - 1;
        memcpy(buf, w->text.data(), n * sizeof(WCHAR));
        buf[n] = 0;
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH: {
        Guard lock(Lock());
        Window *w = Find(hWnd);
        return w ? (LRESULT)w->text.size() : 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The pair marks the window as painted; without it WM_PAINT would keep coming.
        if (BeginPaint(hWnd, &ps))
            EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH b;
        {
            Guard lock(Lock());
            Window *w = Find(hWnd);
            if (!w)
                return 0;
            b = ClassBrush(w->cls->background);
        }
        // Without a class brush, zero reports that the background was not erased.
        if (!b)
            return 0;
        RECT r;
        GetClientRect(hWnd, &r);
        FillRect((HDC)wParam, &r, b);
        return 1;
    }
    case WM_NCPAINT: {
        HDC dc = GetWindowDC(hWnd);
        if (dc) {
            DrawFrame(hWnd, dc, GetActiveWindow() == hWnd);
            ReleaseDC(hWnd, dc);
        }
        return 0;
    }
    case WM_NCACTIVATE: {
        Guard lock(Lock());
        if (Window *w = Find(hWnd); w && (w->style & WS_CAPTION) == WS_CAPTION)
            w->ncDirty = true;
        return TRUE;
    }
    case WM_NCHITTEST:
        return HitTest(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !(GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD))
            SetFocus(hWnd);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return CtlColor(Msg, (HDC)wParam);
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are used by the system and must be masked off before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageW(hWnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
            // The bar follows the mouse, wherever it goes, until release.
            if (PdNcScrollBarMouse(hWnd, Msg, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) && IsWindow(hWnd)) {
                SetCapture(hWnd);
                Tracker() = hWnd;
            }
        }
        return 0;
    case WM_NCLBUTTONUP:
        if (wParam == HTCLOSE)
            SendMessageW(hWnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        else if (wParam == HTHELP)
            SendMessageW(hWnd, WM_SYSCOMMAND, SC_CONTEXTHELP, lParam);
        return 0;
    case WM_HELP:
    case WM_CONTEXTMENU: {
        // A window that passes a context menu on puts itself in wParam; help keeps the wParam it
        // came with.
        HWND up = Upward(hWnd);
        if (up)
            return SendMessageW(up, Msg, Msg == WM_CONTEXTMENU ? (WPARAM)hWnd : wParam, lParam);
        return 0;
    }
    case WM_RBUTTONUP: {
        // The click comes in client coordinates, and WM_CONTEXTMENU carries screen ones.
        POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hWnd, &p);
        SendMessageW(hWnd, WM_CONTEXTMENU, (WPARAM)hWnd, MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_SETREDRAW: {
        Guard lock(Lock());
        if (Window *w = Find(hWnd))
            w->noRedraw = !wParam;
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS *wp = (const WINDOWPOS *)lParam;
        if (!wp)
            return 0;
        // WM_MOVE and WM_SIZE come from here, so a procedure that handles WM_WINDOWPOSCHANGED
        // itself does not get them this way. The move gives the client area's corner, in the
        // parent's client coordinates for a child and in screen coordinates otherwise.
        if (!(wp->flags & SWP_NOMOVE)) {
            POINT o = {0, 0};
            ClientToScreen(hWnd, &o);
            if (HWND p = (GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) ? GetParent(hWnd) : NULL)
                ScreenToClient(p, &o);
            SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
        }
        if (!(wp->flags & SWP_NOSIZE)) {
            RECT c;
            GetClientRect(hWnd, &c);
            SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
        }
        return 0;
    }
    case WM_PRINT: {
        HDC dc = (HDC)wParam;
        if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(hWnd))
            return 0;
        // Frame first, then background, then contents, so that the later parts are drawn over the
        // earlier ones.
        if (lParam & PRF_NONCLIENT)
            DrawFrame(hWnd, dc, GetActiveWindow() == hWnd);
        if (lParam & PRF_ERASEBKGND)
            SendMessageW(hWnd, WM_ERASEBKGND, wParam, 0);
        if (lParam & PRF_CLIENT)
            SendMessageW(hWnd, WM_PRINTCLIENT, wParam, lParam);
        return 0;
    }
    case WM_MOUSEACTIVATE:
        // A child lets its parent decide first.
        if (GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) {
            if (HWND p = GetParent(hWnd))
                if (LRESULT r = SendMessageW(p, WM_MOUSEACTIVATE, wParam, lParam))
                    return r;
        }
        return MA_ACTIVATE;
    default:
        return 0;
    }
}
