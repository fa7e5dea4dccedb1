// The "ScrollBar" class and the scroll bars of windows with WS_HSCROLL /
// WS_VSCROLL: their state, drawing and mouse handling.
#include "ctl.h"
#include "ncscroll.h"

#include <algorithm>
#include <map>
#include <mutex>

#ifndef ERROR_NO_SCROLLBARS
#define ERROR_NO_SCROLLBARS 1447L
#define ERROR_INVALID_SCROLLBAR_RANGE 1448L
#endif

namespace pdctl {

namespace {

// One bar of a window. While set is false no call has decided the visibility, so SetScrollInfo
// takes the window's style bit as the bar's earlier state.
struct Bar {
    SCROLLINFO si = {sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
    UINT disabled = 0; // ESB_DISABLE_* arrows
    bool shown = false;
    bool set = false; // SetScrollInfo or ShowScrollBar reached it
};

struct WinBars {
    Bar bar[2]; // SB_HORZ, SB_VERT
};

// The bar records of windows, keyed by handle, with the mutex that guards them. The mutex is not
// recursive: no message may be sent while it is held, since a handler that calls SetScrollInfo
// would lock it again on the same thread.
struct Tables {
    std::mutex mu;
    std::map<HWND, WinBars> wins;
};
Tables &T()
{
    // Allocated once and not freed, so the table stays usable while static objects are destroyed
    // at exit.
    static Tables *t = new Tables();
    return *t;
}

// The highest position the thumb reaches: the last page starts nPage - 1 before nMax. Range 0 to
// 99 with page 10 gives 99 - 9 = 90; page 0 takes nothing off. The result is at least nMin, even
// for an inverted range.
int MaxPos(const SCROLLINFO &si)
{
    int page = si.nPage ? (int)si.nPage - 1 : 0;
    return std::max(si.nMin, si.nMax - page);
}

// Applies a SCROLLINFO to a bar's state; answers the new position.
int Apply(SCROLLINFO &s, const SCROLLINFO &in)
{
    // Range and page are stored before the position is limited, so a call that sets all three is
    // checked against its own new limits.
    if (in.fMask & SIF_RANGE) {
        s.nMin = in.nMin;
        s.nMax = in.nMax;
    }
    if (in.fMask & SIF_PAGE)
        s.nPage = in.nPage;
    // The number of positions with both ends counted, 100 for 0 to 99, in 64 bits because a wide
    // range overflows an int. An inverted range has none, which also brings the page down to 0.
    unsigned long long span = (unsigned long long)((long long)s.nMax - s.nMin + 1);
    if (s.nMax < s.nMin)
        span = 0;
    if (s.nPage > span)
        s.nPage = (UINT)span;
    if (in.fMask & SIF_POS)
        s.nPos = in.nPos;
    // This runs even when the call brought no position, since a new range or page can leave the
    // old one outside. With range 0 to 99 and page 10, position 95 becomes 90.
    s.nPos = std::max(s.nMin, std::min(s.nPos, MaxPos(s)));
    return s.nPos;
}

// Writes just the fields that the mask in out asks for and leaves the others as the caller had
// them. The caller puts nTrackPos into s first, because the stored state does not keep it.
void FillInfo(const SCROLLINFO &s, SCROLLINFO *out)
{
    if (out->fMask & SIF_RANGE) {
        out->nMin = s.nMin;
        out->nMax = s.nMax;
    }
    if (out->fMask & SIF_PAGE)
        out->nPage = s.nPage;
    if (out->fMask & SIF_POS)
        out->nPos = s.nPos;
    if (out->fMask & SIF_TRACKPOS)
        out->nTrackPos = s.nTrackPos;
}

// Takes the full structure or the shorter one that ends before nTrackPos, its last int.
bool GoodSize(UINT cb)
{
    return cb == sizeof(SCROLLINFO) || cb == sizeof(SCROLLINFO) - sizeof(int);
}

// ---- geometry shared by the control and the window's bars -------------------

enum Part { PartNone, PartArrow1, PartPage1, PartThumb, PartPage2, PartArrow2 };

// Where the parts of a bar lie, in the coordinates of the rectangle given to Measure: client
// coordinates for a control, window coordinates for a window's bar. The ends of the track and the
// thumb are exclusive.
struct Geometry {
    RECT r;
    bool vert;
    int arrow;          // length of each arrow box
    int track0, track1; // the track between the arrows, along the bar
    int thumb0, thumb1; // the thumb within the track (equal: no thumb)
};

// Example: a vertical bar 17 wide and 200 high at the origin, range 0 to 99, page 10, position 45.
// The arrows take 17 each and the track runs from 17 to 183, 166 long. The thumb is 166 * 10 / 100
// = 16 long and starts 150 * 45 / 90 = 75 into the track, so it covers 92 to 108.
Geometry Measure(const RECT &r, bool vert, const SCROLLINFO &s, UINT disabled)
{
    Geometry g;
    g.r = r;
    g.vert = vert;
    int len = vert ? r.bottom - r.top : r.right - r.left;
    int thick = vert ? r.right - r.left : r.bottom - r.top;
    // On a bar too short for two square arrows, each gets half the length: 20 long and 17 thick
    // gives arrows of 10 and no track.
    g.arrow = std::min(thick, len / 2);
    int start = vert ? r.top : r.left;
    g.track0 = start + g.arrow;
    g.track1 = start + len - g.arrow;
    int track = g.track1 - g.track0;
    long long range = (long long)s.nMax - s.nMin + 1;
    // Equal ends mean no thumb. That is the result for an inverted range, a track under 8 pixels,
    // both arrows disabled, or a page that covers the whole range.
    g.thumb0 = g.thumb1 = g.track0;
    if (range <= 0 || track < 8 || disabled == ESB_DISABLE_BOTH || (s.nPage && (long long)s.nPage >= range))
        return g;
    // Without a page the thumb is as long as the bar is thick. The minimum of 8 keeps it from
    // shrinking to nothing on a huge range, and the track's length limits it last.
    int size = s.nPage ? (int)(track * (long long)s.nPage / range) : thick;
    size = std::max(size, 8);
    size = std::min(size, track);
    long long maxPos = MaxPos(s) - s.nMin;
    // The position is scaled to the track less the thumb, so at the highest position the thumb
    // ends exactly at the second arrow. With a single possible position it stays at the start,
    // which also avoids dividing by zero.
    int at = maxPos > 0 ? (int)((track - size) * (long long)(s.nPos - s.nMin) / maxPos) : 0;
    g.thumb0 = g.track0 + at;
    g.thumb1 = g.thumb0 + size;
    return g;
}

// Only the coordinate along the bar tells the parts apart once the point is known to be inside. A
// bar without a thumb has no page parts either: its track answers PartNone, while its arrows still
// answer.
Part HitPart(const Geometry &g, POINT p)
{
    if (p.x < g.r.left || p.x >= g.r.right || p.y < g.r.top || p.y >= g.r.bottom)
        return PartNone;
    int v = g.vert ? p.y : p.x;
    if (v < g.track0)
        return PartArrow1;
    if (v >= g.track1)
        return PartArrow2;
    if (g.thumb1 > g.thumb0) {
        if (v < g.thumb0)
            return PartPage1;
        if (v >= g.thumb1)
            return PartPage2;
        return PartThumb;
    }
    return PartNone;
}

// The position of a thumb whose leading edge is at edge.
int PosAt(const Geometry &g, const SCROLLINFO &s, int edge)
{
    // The reverse of the thumb placement in Measure; room is the distance the thumb can travel.
    // When it fills the track there is nothing to divide by, and the answer is nMin.
    int size = g.thumb1 - g.thumb0;
    int room = g.track1 - g.track0 - size;
    if (room <= 0)
        return s.nMin;
    long long maxPos = MaxPos(s) - s.nMin;
    int off = std::max(0, std::min(edge - g.track0, room));
    // Adding room / 2 rounds to the nearest position. In Measure's example, edge 92 is 75 into a
    // room of 150, and (90 * 75 + 75) / 150 gives 45 again.
    return s.nMin + (int)((maxPos * off + room / 2) / room);
}

// Draws the field first and the arrow boxes and thumb over it. A bar that is not enabled shows
// both arrows greyed and no thumb. Of the pressed parts only the arrows look different.
void PaintBar(HDC dc, const Geometry &g, bool enabled, UINT disabled, Part pressed)
{
    const RECT &r = g.r;
    // The track: a light field.
    Fill(dc, r, Sys(COLOR_SCROLLBAR));
    RECT a1 = r, a2 = r;
    if (g.vert) {
        a1.bottom = g.track0;
        a2.top = g.track1;
    } else {
        a1.right = g.track0;
        a2.left = g.track1;
    }
    // The first pass draws the left or upper arrow, the second the right or lower one.
    for (int k = 0; k < 2; k++) {
        RECT a = k ? a2 : a1;
        Fill(dc, a, Sys(COLOR_BTNFACE));
        bool down = pressed == (k ? PartArrow2 : PartArrow1);
        if (down)
            EdgePressed(dc, a);
        else
            EdgeRaised(dc, a);
        bool on = enabled && !(disabled & (k ? ESB_DISABLE_RTDN : ESB_DISABLE_LTUP));
        Arrow dir = g.vert ? (k ? ArrowDown : ArrowUp) : (k ? ArrowRight : ArrowLeft);
        // A pressed arrow's glyph moves one pixel right and down, along with the sunken edge.
        RECT ga = a;
        if (down)
            ga.left++, ga.top++, ga.right++, ga.bottom++;
        ArrowGlyph(dc, ga, dir, on);
    }
    if (g.thumb1 > g.thumb0 && enabled) {
        RECT t = r;
        if (g.vert) {
            t.top = g.thumb0;
            t.bottom = g.thumb1;
        } else {
            t.left = g.thumb0;
            t.right = g.thumb1;
        }
        Fill(dc, t, Sys(COLOR_BTNFACE));
        EdgeRaised(dc, t);
    }
}

// A press on a bar in progress: the window's bar or a control.
struct Track {
    HWND hwnd = NULL; // the window whose bar (or the control) is pressed
    int bar = -1;     // SB_HORZ, SB_VERT or SB_CTL
    Part part = PartNone;
    int grab = 0; // the pointer's offset into the thumb
    int trackPos = 0;
    POINT last = {0, 0}; // where the pointer is, as Press had it
};

// A held arrow or page part repeats its code: the first time after
// kFirstRepeatMs, then every kRepeatMs, while the pointer stays on it.
const UINT_PTR kRepeatTimer = 0xFFF0;
const UINT kFirstRepeatMs = 200;
const UINT kRepeatMs = 50;
// Declared here because Press starts the timer; the body stands at the end, where the window bars'
// functions it needs are known.
void CALLBACK Repeat(HWND h, UINT, UINT_PTR id, DWORD);
// The one press in progress, shared by the controls and the windows' bars. A NULL hwnd means that
// nothing is pressed, so each user compares hwnd with its own window first.
Track &Tr()
{
    static Track t;
    return t;
}

// The UP and DOWN codes serve horizontal bars as well, because SB_LINELEFT, SB_PAGELEFT and their
// partners have the same values. Callers pass arrow and page parts only.
UINT Code(Part p)
{
    switch (p) {
    case PartArrow1:
        return SB_LINEUP;
    case PartArrow2:
        return SB_LINEDOWN;
    case PartPage1:
        return SB_PAGEUP;
    case PartPage2:
        return SB_PAGEDOWN;
    default:
        return SB_ENDSCROLL;
    }
}

// Sends WM_HSCROLL / WM_VSCROLL: for a control to its parent with the
// control in lParam, for a window's own bar to the window.
void SendScroll(HWND h, int bar, bool vert, UINT code, int pos)
{
    // The message carries just the low 16 bits of pos: 70000 arrives as 4464. While the thumb is
    // held, a receiver gets the full value from GetScrollInfo with SIF_TRACKPOS.
    HWND to = bar == SB_CTL ? GetParent(h) : h;
    if (to)
        SendMessageW(to, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), bar == SB_CTL ? (LPARAM)h : 0);
}

// ---- the control ------------------------------------------------------------

struct ScrollCtl : Ctl {
    SCROLLINFO si = {sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
    UINT disabled = 0;
    // Set once a key has sent a scroll code, so that its release sends one SB_ENDSCROLL and other
    // keys send none.
    bool keyDown = false;
};

bool Vert(const ScrollCtl *c)
{
    return (c->style & SBS_VERT) != 0;
}

// Measured anew at each call from the present client area and state, in the client coordinates
// that the mouse messages use.
Geometry CtlGeometry(ScrollCtl *c)
{
    return Measure(Client(c->hwnd), Vert(c), c->si, c->disabled);
}

void PaintCtl(HWND h, HDC dc)
{
    ScrollCtl *c = Get<ScrollCtl>(h);
    if (!c || (c->style & (SBS_SIZEBOX | SBS_SIZEGRIP)))
        return;
    CtlColor(h, dc, WM_CTLCOLORSCROLLBAR);
    Track &t = Tr();
    PaintBar(dc, CtlGeometry(c), Enabled(h), c->disabled, t.hwnd == h ? t.part : PartNone);
}

// A press on part p of a bar: the line and page parts report at once, the
// thumb starts tracking.
void Press(HWND h, int bar, bool vert, const Geometry &g, const SCROLLINFO &s, POINT p)
{
    Part part = HitPart(g, p);
    if (part == PartNone)
        return;
    // The press is recorded before any message goes out, so a handler that asks for scroll
    // information or takes the capture finds it in place.
    Track &t = Tr();
    t.hwnd = h;
    t.bar = bar;
    t.part = part;
    t.trackPos = s.nPos;
    t.last = p;
    if (part == PartThumb) {
        // Kept so that the thumb does not jump under the pointer: a press at 97 on a thumb that
        // starts at 92 gives 5, and Move subtracts it again.
        t.grab = (vert ? p.y : p.x) - g.thumb0;
        return;
    }
    // The handler runs before this returns and may end the press or destroy the window. The record
    // is therefore read again, and the timer starts only if the press is still on.
    SendScroll(h, bar, vert, Code(part), 0);
    if (Tr().hwnd == h)
        SetTimer(h, kRepeatTimer, kFirstRepeatMs, Repeat);
}

// Reports a thumb drag without changing the bar's nPos. The thumb is drawn from nPos, so it
// follows the pointer only when the receiver sets the position in answer.
void Move(const Geometry &g, const SCROLLINFO &s, POINT p, bool vert)
{
    Track &t = Tr();
    // Stored for every part, since Repeat tests this point to see whether the pointer is still on
    // the held arrow or page part.
    t.last = p;
    if (t.part != PartThumb)
        return;
    int pos = PosAt(g, s, (vert ? p.y : p.x) - t.grab);
    // Pointer moves that come to the same position send nothing.
    if (pos != t.trackPos) {
        t.trackPos = pos;
        SendScroll(t.hwnd, t.bar, vert, SB_THUMBTRACK, pos);
    }
}

void Release(bool vert)
{
    // The record is copied and cleared before anything is sent. A capture change or another mouse
    // message that arrives during the sends then finds no press and cannot end it twice.
    Track t = Tr();
    Tr() = Track();
    if (t.hwnd && t.part != PartThumb)
        KillTimer(t.hwnd, kRepeatTimer);
    if (t.part == PartThumb)
        SendScroll(t.hwnd, t.bar, vert, SB_THUMBPOSITION, t.trackPos);
    SendScroll(t.hwnd, t.bar, vert, SB_ENDSCROLL, 0);
}

LRESULT CALLBACK ScrollProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // The record is made here; a message that comes before it finds none and goes to
    // DefWindowProcW.
    if (msg == WM_NCCREATE) {
        ScrollCtl *c = new ScrollCtl();
        Attach(h, c, (const CREATESTRUCTW *)lp, Ctl::KScroll);
        c->text.clear();
        return DefWindowProcW(h, msg, wp, lp);
    }
    ScrollCtl *c = Get<ScrollCtl>(h);
    if (!c)
        return DefWindowProcW(h, msg, wp, lp);
    bool vert = Vert(c);
    switch (msg) {
    case WM_CREATE:
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    // Answers the position before the change. The new one is limited by Apply, and the control
    // redraws only when lParam asks for it.
    case SBM_SETPOS: {
        int old = c->si.nPos;
        SCROLLINFO in = {sizeof in, SIF_POS, 0, 0, 0, (int)wp, 0};
        Apply(c->si, in);
        if (lp)
            Invalidate(h);
        return old;
    }
    case SBM_GETPOS:
        return c->si.nPos;
    // Both messages redraw and answer the old position. A narrower range can also cut the page and
    // move the position.
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        int old = c->si.nPos;
        SCROLLINFO in = {sizeof in, SIF_RANGE, (int)wp, (int)lp, 0, 0, 0};
        Apply(c->si, in);
        Invalidate(h);
        return old;
    }
    case SBM_GETRANGE:
        if (wp)
            *(LPINT)wp = c->si.nMin;
        if (lp)
            *(LPINT)lp = c->si.nMax;
        return 0;
    case SBM_SETSCROLLINFO: {
        const SCROLLINFO *in = (const SCROLLINFO *)lp;
        if (!in || !GoodSize(in->cbSize))
            return 0;
        int pos = Apply(c->si, *in);
        if (wp)
            Invalidate(h);
        return pos;
    }
    case SBM_GETSCROLLINFO: {
        SCROLLINFO *out = (SCROLLINFO *)lp;
        if (!out || !GoodSize(out->cbSize))
            return FALSE;
        // A copy, so that the drag position can be added without touching the stored state. With
        // no drag on, the track position equals the position.
        SCROLLINFO s = c->si;
        if (Tr().hwnd == h && Tr().part == PartThumb)
            s.nTrackPos = Tr().trackPos;
        else
            s.nTrackPos = s.nPos;
        FillInfo(s, out);
        return TRUE;
    }
    // Answers whether the arrows changed, which EnableScrollBar hands on as its own result.
    case SBM_ENABLE_ARROWS: {
        UINT old = c->disabled;
        c->disabled = (UINT)wp & ESB_DISABLE_BOTH;
        Invalidate(h);
        return old != c->disabled;
    }
    // The second press of a double click counts as a press of its own, so quick clicks on an arrow
    // each scroll.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!Enabled(h))
            return 0;
        Capture(h);
        POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        Press(h, SB_CTL, vert, CtlGeometry(c), c->si, p);
        Invalidate(h);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (Tr().hwnd == h) {
            POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            Move(CtlGeometry(c), c->si, p, vert);
        }
        return 0;
    case WM_LBUTTONUP:
        if (Tr().hwnd == h) {
            // Release clears the press before the capture goes, so the WM_CAPTURECHANGED that
            // follows does not report the end again.
            Release(vert);
            ReleaseCap(h);
            Invalidate(h);
        }
        return 0;
    // Arrow keys of both directions work on either kind of bar. The control only sends the code;
    // its position stays until the parent sets it. A key held down sends its code again with each
    // repeat.
    case WM_KEYDOWN: {
        UINT code;
        switch (wp) {
        case VK_UP:
        case VK_LEFT:
            code = SB_LINEUP;
            break;
        case VK_DOWN:
        case VK_RIGHT:
            code = SB_LINEDOWN;
            break;
        case VK_PRIOR:
            code = SB_PAGEUP;
            break;
        case VK_NEXT:
            code = SB_PAGEDOWN;
            break;
        case VK_HOME:
            code = SB_TOP;
            break;
        case VK_END:
            code = SB_BOTTOM;
            break;
        default:
            return 0;
        }
        c->keyDown = true;
        SendScroll(h, SB_CTL, vert, code, 0);
        return 0;
    }
    case WM_KEYUP:
        if (c->keyDown) {
            c->keyDown = false;
            SendScroll(h, SB_CTL, vert, SB_ENDSCROLL, 0);
        }
        return 0;
    case WM_ENABLE: {
        LRESULT r;
        Common(c, msg, wp, lp, &r);
        return 0;
    }
    case WM_SETTEXT:
        return TRUE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, wp, PaintCtl);
    case WM_NCDESTROY:
        // The shared record must not keep the handle of a window that is gone. The message then
        // goes on to Common.
        if (Tr().hwnd == h)
            Tr() = Track();
        break;
    case WM_CAPTURECHANGED:
        // The press ends without the button coming up here.
        if (Tr().hwnd == h && (HWND)lp != h) {
            Release(vert);
            Invalidate(h);
        }
        return 0;
    default:
        break;
    }
    LRESULT r;
    if (Common(c, msg, wp, lp, &r))
        return r;
    return DefWindowProcW(h, msg, wp, lp);
}

PdSystemClassRegistrar reg({u"ScrollBar", ScrollProc, 0x0008 | 0x0001 | 0x0002, kExtra, NULL});

// ---- the window's bars ----------------------------------------------------------

// The window's record of a bar, made on first use.
Bar *WinBar(HWND h, int bar, bool make)
{
    // The caller holds the table's mutex, and bar is SB_HORZ or SB_VERT, used as an index. The
    // pointer leads into the map and ForgetBars can erase it, so callers finish with it or copy
    // the bar before they unlock.
    Tables &t = T();
    auto it = t.wins.find(h);
    if (it == t.wins.end()) {
        if (!make)
            return nullptr;
        // The new record covers both bars; the one not asked for starts with its defaults and set
        // false.
        it = t.wins.emplace(h, WinBars()).first;
    }
    return &it->second.bar[bar];
}

bool HasStyleBar(HWND h, int bar)
{
    DWORD s = Style(h);
    return (s & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// Where a window's bar lies in window coordinates: right of (or below)
// the client area.
bool NcBarRect(HWND h, int bar, RECT *out)
{
    RECT wr, cr;
    if (!GetWindowRect(h, &wr) || !GetClientRect(h, &cr))
        return false;
    // The client origin less the window's corner turns client into window coordinates. With the
    // window at 100,100, the client area at 104,130 sized 300 by 200 and a bar 17 wide, the
    // vertical bar is 304,30 to 321,230. The corner where two bars would meet belongs to neither.
    POINT o = {0, 0};
    ClientToScreen(h, &o);
    int x = o.x - wr.left, y = o.y - wr.top;
    if (bar == SB_VERT)
        *out = RECT{x + cr.right, y, x + cr.right + GetSystemMetrics(SM_CXVSCROLL), y + cr.bottom};
    else
        *out = RECT{x, y + cr.bottom, x + cr.right, y + cr.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    return true;
}

// A point of the screen in window coordinates.
POINT WindowPoint(HWND h, POINT screen)
{
    RECT wr = {0, 0, 0, 0};
    GetWindowRect(h, &wr);
    return POINT{screen.x - wr.left, screen.y - wr.top};
}

// Shows or hides a window's bar in its style, so the frame makes room.
void SyncStyle(HWND h, int bar, bool shown)
{
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    DWORD st = (DWORD)GetWindowLongW(h, GWL_STYLE);
    DWORD ns = shown ? (st | bit) : (st & ~bit);
    // An unchanged style ends here, which saves a new frame calculation.
    if (ns == st)
        return;
    SetWindowLongW(h, GWL_STYLE, (LONG)ns);
    // SWP_FRAMECHANGED makes the window work out its client area again. That sends messages, so
    // callers must have released the table's mutex.
    SetWindowPos(h, NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

} // namespace

// Drops both bars of a window. Handle values are used again, and a later window with the same
// value would otherwise inherit this state.
void ForgetBars(HWND h)
{
    std::lock_guard<std::mutex> lock(T().mu);
    T().wins.erase(h);
}

} // namespace pdctl

using namespace pdctl;

PDAPI int WINAPI SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw)
{
    if (!lpsi || !GoodSize(lpsi->cbSize) || (lpsi->fMask & ~(SIF_ALL | SIF_DISABLENOSCROLL))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A control keeps its state in its own record, not in the table, so the request travels as a
    // message.
    if (nBar == SB_CTL)
        return (int)SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, (LPARAM)lpsi);
    if (nBar != SB_HORZ && nBar != SB_VERT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!IsWindow(hwnd))
        return 0;
    int pos;
    bool shown = false, changedShown = false;
    {
        std::lock_guard<std::mutex> lock(T().mu);
        Bar *b = WinBar(hwnd, nBar, true);
        pos = Apply(b->si, *lpsi);
        // The visibility before this call: the record's once a call has decided it, until then the
        // window's style. A window created with WS_VSCROLL can thus lose its bar at the first
        // range that needs none.
        bool before = b->set ? b->shown : HasStyleBar(hwnd, nBar);
        // A bar with nothing to scroll goes away unless asked to stay
        // (disabled).
        bool needed = b->si.nMax > b->si.nMin && (long long)b->si.nPage <= (long long)b->si.nMax - b->si.nMin;
        // A call with just a position leaves the visibility alone. Range 0 to 99 with page 99
        // still needs a bar, with page 100 it does not.
        if (lpsi->fMask & (SIF_RANGE | SIF_PAGE)) {
            b->shown = needed || (lpsi->fMask & SIF_DISABLENOSCROLL);
            b->set = true;
            // A bar kept without need has both arrows disabled, and they come back when it is
            // needed again. A single arrow disabled through EnableScrollBar stays so.
            if (!needed && (lpsi->fMask & SIF_DISABLENOSCROLL))
                b->disabled = ESB_DISABLE_BOTH;
            else if (needed && b->disabled == ESB_DISABLE_BOTH)
                b->disabled = 0;
        }
        shown = b->shown;
        changedShown = b->set && shown != before;
    }
    // Done after the lock is released, because the style change sends messages.
    if (changedShown)
        SyncStyle(hwnd, nBar, shown);
    if (redraw)
        Invalidate(hwnd);
    return pos;
}

PDAPI BOOL WINAPI GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi)
{
    if (!lpsi || !GoodSize(lpsi->cbSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (nBar == SB_CTL)
        return (BOOL)SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, (LPARAM)lpsi);
    if ((nBar != SB_HORZ && nBar != SB_VERT) || !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(T().mu);
    // Asking makes no record. A window with the style bit but no record answers zeros; one with
    // neither fails.
    Bar *b = WinBar(hwnd, nBar, false);
    if (!b && !HasStyleBar(hwnd, nBar)) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return FALSE;
    }
    SCROLLINFO s = b ? b->si : SCROLLINFO{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
    Track &t = Tr();
    s.nTrackPos = (t.hwnd == hwnd && t.bar == nBar && t.part == PartThumb) ? t.trackPos : s.nPos;
    FillInfo(s, lpsi);
    return TRUE;
}

PDAPI int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw)
{
    SCROLLINFO old = {sizeof old, SIF_POS, 0, 0, 0, 0, 0};
    // The old position is read before it is overwritten. A window's bar that cannot be read yet
    // still goes on: old.nPos stays 0, and SetScrollInfo makes the record.
    if (!GetScrollInfo(hWnd, nBar, &old) && nBar != SB_HORZ && nBar != SB_VERT)
        return 0;
    SCROLLINFO in = {sizeof in, SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(hWnd, nBar, &in, bRedraw);
    return old.nPos;
}

PDAPI int WINAPI GetScrollPos(HWND hWnd, int nBar)
{
    SCROLLINFO si = {sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

PDAPI BOOL WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    // The difference is taken in 64 bits so that the test cannot overflow. 0 to 0x7FFFFFFF passes,
    // -1 to 0x7FFFFFFF is refused.
    if ((long long)nMaxPos - nMinPos > 0x7FFFFFFFLL) {
        SetLastError(ERROR_INVALID_SCROLLBAR_RANGE);
        return FALSE;
    }
    SCROLLINFO in = {sizeof in, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    if (nBar != SB_CTL && nBar != SB_HORZ && nBar != SB_VERT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsWindow(hWnd))
        return FALSE;
    SetScrollInfo(hWnd, nBar, &in, bRedraw);
    return TRUE;
}

PDAPI BOOL WINAPI GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos)
{
    if (!lpMinPos || !lpMaxPos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SCROLLINFO si = {sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    BOOL ok = GetScrollInfo(hWnd, nBar, &si);
    *lpMinPos = ok ? si.nMin : 0;
    *lpMaxPos = ok ? si.nMax : 0;
    return ok;
}

PDAPI BOOL WINAPI ShowScrollBar(HWND hWnd, int wBar, BOOL bShow)
{
    if (!IsWindow(hWnd))
        return FALSE;
    if (wBar == SB_CTL) {
        // A scroll-bar control is shown or hidden as a window.
        ShowControl(hWnd, bShow != 0);
        return TRUE;
    }
    if (wBar != SB_HORZ && wBar != SB_VERT && wBar != SB_BOTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(T().mu);
        for (int b = SB_HORZ; b <= SB_VERT; b++) {
            if (wBar != SB_BOTH && wBar != b)
                continue;
            Bar *bar = WinBar(hWnd, b, true);
            // Range, page and position stay as they are. The choice holds until SetScrollInfo
            // brings a range or page and decides again.
            bar->shown = bShow != 0;
            bar->set = true;
        }
    }
    // A second loop outside the lock, since SyncStyle sends messages.
    for (int b = SB_HORZ; b <= SB_VERT; b++)
        if (wBar == SB_BOTH || wBar == b)
            SyncStyle(hWnd, b, bShow != 0);
    Invalidate(hWnd);
    return TRUE;
}

PDAPI BOOL WINAPI EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows)
{
    if (!IsWindow(hWnd))
        return FALSE;
    // Other bits are dropped first, so they cannot count as a change in the comparison below.
    wArrows &= ESB_DISABLE_BOTH;
    if (wSBflags == SB_CTL)
        return SendMessageW(hWnd, SBM_ENABLE_ARROWS, wArrows, 0) ? TRUE : FALSE;
    if (wSBflags != SB_HORZ && wSBflags != SB_VERT && wSBflags != SB_BOTH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(T().mu);
        for (int b = SB_HORZ; b <= SB_VERT; b++) {
            if (wSBflags != SB_BOTH && (int)wSBflags != b)
                continue;
            Bar *bar = WinBar(hWnd, b, true);
            // With SB_BOTH, one bar that differs is enough for TRUE.
            changed = changed || bar->disabled != wArrows;
            bar->disabled = wArrows;
        }
    }
    Invalidate(hWnd);
    // FALSE when the arrows were already in that state.
    return changed ? TRUE : FALSE;
}

void PdNcPaintScrollBars(HWND hwnd, HDC hdc)
{
    for (int b = SB_HORZ; b <= SB_VERT; b++) {
        Bar bar;
        {
            // The bar is copied under the lock and drawn after it. Without a record the style bit
            // alone decides whether an empty bar is drawn.
            std::lock_guard<std::mutex> lock(T().mu);
            Bar *p = WinBar(hwnd, b, false);
            if (p)
                bar = *p;
            else
                bar.shown = HasStyleBar(hwnd, b);
        }
        if (!bar.shown)
            continue;
        RECT r;
        if (!NcBarRect(hwnd, b, &r))
            continue;
        Geometry g = Measure(r, b == SB_VERT, bar.si, bar.disabled);
        Track &t = Tr();
        PaintBar(hdc, g, Enabled(hwnd), bar.disabled, (t.hwnd == hwnd && t.bar == b) ? t.part : PartNone);
    }
}

LRESULT PdNcScrollBarMouse(HWND hwnd, UINT msg, POINT screenPt)
{
    POINT p = WindowPoint(hwnd, screenPt);
    Track &t = Tr();
    // A press in progress takes every mouse message passed in for this window, wherever the
    // pointer is, and answers 1 even for those it does nothing with.
    if (t.hwnd == hwnd && t.bar != SB_CTL) {
        bool vert = t.bar == SB_VERT;
        Bar bar;
        {
            // Copied so that the lock is free before Move or Release sends messages: the window
            // usually answers with SetScrollInfo, which takes the same lock.
            std::lock_guard<std::mutex> lock(T().mu);
            if (Bar *b = WinBar(hwnd, t.bar, false))
                bar = *b;
        }
        RECT r;
        NcBarRect(hwnd, t.bar, &r);
        Geometry g = Measure(r, vert, bar.si, bar.disabled);
        if (msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE)
            Move(g, bar.si, p, vert);
        else if (msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP)
            Release(vert);
        return 1;
    }
    if (msg != WM_NCLBUTTONDOWN && msg != WM_NCLBUTTONDBLCLK)
        return 0;
    for (int b = SB_HORZ; b <= SB_VERT; b++) {
        Bar bar;
        {
            std::lock_guard<std::mutex> lock(T().mu);
            Bar *pb = WinBar(hwnd, b, false);
            if (pb)
                bar = *pb;
            else
                bar.shown = HasStyleBar(hwnd, b);
        }
        RECT r;
        if (!bar.shown || !NcBarRect(hwnd, b, &r))
            continue;
        if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom)
            continue;
        // A press on a disabled bar is still taken, but nothing scrolls and no tracking starts.
        if (bar.disabled == ESB_DISABLE_BOTH || !Enabled(hwnd))
            return 1;
        Press(hwnd, b, b == SB_VERT, Measure(r, b == SB_VERT, bar.si, bar.disabled), bar.si, p);
        return 1;
    }
    return 0;
}

namespace pdctl {
namespace {

// The held part again, if the pointer is still on it; then the timer runs
// at the repeat rate.
void CALLBACK Repeat(HWND h, UINT, UINT_PTR id, DWORD)
{
    // The press has ended, or belongs to another window or to a thumb: the timer stops itself.
    Track &t = Tr();
    if (t.hwnd != h || t.part == PartNone || t.part == PartThumb) {
        KillTimer(h, id);
        return;
    }
    Geometry g;
    // Measured again at every tick, because the last message may have moved the thumb. Paging
    // stops when the thumb arrives under the pointer, as HitPart then no longer answers the held
    // part.
    if (t.bar == SB_CTL) {
        ScrollCtl *c = Get<ScrollCtl>(h);
        if (!c) {
            KillTimer(h, id);
            return;
        }
        g = CtlGeometry(c);
    } else {
        Bar bar;
        {
            std::lock_guard<std::mutex> lock(T().mu);
            if (Bar *b = WinBar(h, t.bar, false))
                bar = *b;
        }
        RECT r;
        if (!NcBarRect(h, t.bar, &r)) {
            KillTimer(h, id);
            return;
        }
        g = Measure(r, t.bar == SB_VERT, bar.si, bar.disabled);
    }
    // The same id replaces the first, longer delay. It must come before the send: if the handler
    // ends the press, Release kills this timer, whereas a timer set afterwards would start up
    // again.
    SetTimer(h, id, kRepeatMs, Repeat);
    if (HitPart(g, t.last) == t.part)
        SendScroll(h, t.bar, g.vert, Code(t.part), 0);
}

} // namespace
} // namespace pdctl
