// The trackbar ("msctls_trackbar32"): a thumb on a channel, moved by the
// mouse and the keys, each move reported to the parent as WM_HSCROLL (or
// WM_VSCROLL for TBS_VERT) with a TB_* code, TB_ENDTRACK closing it.
#include "ccinternal.h"
#include "../user32/sysclass.h"

namespace {

const int kThumbWidth = 11;  // across the channel's direction
const int kThumbLength = 21; // along the control's short side
// With kThumbWidth at 11 this is 5 + 3 = 8 pixels, so half a thumb at either end of the range
// stays inside the control with 3 pixels to spare.
const int kMargin = kThumbWidth / 2 + 3;

// The message handlers keep lo <= hi and pos within them: range changes repair hi and pos, and
// position changes go through Clamp.
struct Trackbar : cc::Base {
    int lo = 0, hi = 100, pos = 0;
    int line = 1, page = 20, freq = 1;
    // Set by TBM_SETPAGESIZE; from then on a range change leaves page alone instead of deriving it
    // again.
    bool pageSet = false;
    bool dragging = false; // the thumb held by the mouse
    bool paging = false;   // the mouse held on the channel
    bool keyed = false;    // a key down since the last TB_ENDTRACK
};

bool Vert(const Trackbar *t)
{
    return (t->style & TBS_VERT) != 0;
}

int Clamp(const Trackbar *t, int v)
{
    return v < t->lo ? t->lo : v > t->hi ? t->hi : v;
}

// The channel's extent along the control's long side.
void Channel(const Trackbar *t, int *from, int *to)
{
    // The end is exclusive and at least one past the start, so the channel is never empty. A
    // length of 116 gives 8 to 108; a control too short for both margins gives 8 to 9.
    int len = Vert(t) ? t->cy : t->cx;
    *from = kMargin;
    *to = len - kMargin > kMargin ? len - kMargin : kMargin + 1;
}

int ThumbCentre(const Trackbar *t)
{
    int a, b;
    Channel(t, &a, &b);
    // An empty range would divide by zero below, so the thumb rests at the channel's start.
    if (t->hi <= t->lo)
        return a;
    // Scaling by b - a - 1 puts hi on the last pixel inside the channel. With a channel of 8 to
    // 108 and a range of 0 to 10, position 5 lands at 8 + 5 * 99 / 10 = 57. The product is widened
    // first so that it can't overflow an int.
    return a + (int)((long long)(t->pos - t->lo) * (b - a - 1) / (t->hi - t->lo));
}

int PosAt(const Trackbar *t, int along)
{
    int a, b;
    Channel(t, &a, &b);
    // A one-pixel channel would make the divisor below zero.
    if (b - a <= 1)
        return t->lo;
    // The inverse of ThumbCentre; adding half the divisor rounds to the nearest position. For the
    // same channel and range, pixel 57 gives (49 * 10 + 49) / 99 = 5.
    long long v = t->lo + ((long long)(along - a) * (t->hi - t->lo) + (b - a - 1) / 2) / (b - a - 1);
    // While the mouse is captured the pointer can be beyond either end of the channel, which gives
    // values outside the range.
    return Clamp(t, (int)v);
}

RECT ThumbRect(const Trackbar *t)
{
    int c = ThumbCentre(t), across = Vert(t) ? t->cx : t->cy;
    // The thumb leaves 4 pixels free on both sides but stays between 8 and 21 long: a control 40
    // across gives 21, one 24 across gives 16, one 10 across gives 8.
    int len = across - 8 < kThumbLength ? (across - 8 > 8 ? across - 8 : 8) : kThumbLength;
    int top = (across - len) / 2;
    RECT r = {c - kThumbWidth / 2, top, c + kThumbWidth / 2 + 1, top + len};
    // The rectangle is worked out as if horizontal; a vertical control swaps the two axes.
    if (Vert(t))
        r = RECT{r.top, r.left, r.bottom, r.right};
    return r;
}

RECT ChannelRect(const Trackbar *t)
{
    int a, b;
    Channel(t, &a, &b);
    int across = Vert(t) ? t->cx : t->cy;
    RECT r = {a - 2, across / 2 - 2, b + 2, across / 2 + 2};
    if (Vert(t))
        r = RECT{r.top, r.left, r.bottom, r.right};
    return r;
}

void Report(Trackbar *t, WORD code)
{
    HWND parent = cc::ParentOf(t->hwnd);
    // Only the two thumb codes carry the position, cut to 16 bits. For the other codes the high
    // word is 0, and a parent has to ask with TBM_GETPOS.
    WORD hi = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? (WORD)t->pos : 0;
    if (parent)
        SendMessageW(parent, Vert(t) ? WM_VSCROLL : WM_HSCROLL, MAKELONG(code, hi), (LPARAM)t->hwnd);
}

void MoveTo(Trackbar *t, int v, WORD code)
{
    // The position is stored before the report goes out, so a parent that sends TBM_GETPOS from
    // its scroll handler gets the new value. The report is sent even when clamping leaves the
    // position where it was.
    t->pos = Clamp(t, v);
    cc::Invalidate(t->hwnd);
    Report(t, code);
}

void Paint(Trackbar *t, HDC dc)
{
    RECT all = {0, 0, t->cx, t->cy};
    cc::FillSolid(dc, all, cc::SysColour(COLOR_BTNFACE));
    RECT ch = ChannelRect(t);
    cc::FillSolid(dc, ch, cc::SysColour(COLOR_WINDOW));
    cc::Edge3D(dc, ch, false);
    if (!(t->style & TBS_NOTICKS) && (t->style & TBS_AUTOTICKS) && t->hi > t->lo && t->freq > 0) {
        RECT th = ThumbRect(t);
        for (int v = t->lo; v <= t->hi; v += t->freq) {
            // A copy with its position replaced lets ThumbCentre place the tick, so ticks and
            // thumb use the same rounding and line up.
            Trackbar probe = *t;
            probe.pos = v;
            int c = ThumbCentre(&probe);
            COLORREF ink = cc::SysColour(COLOR_BTNTEXT);
            if (Vert(t)) {
                if (!(t->style & TBS_LEFT) || (t->style & TBS_BOTH))
                    cc::FillSolid(dc, RECT{th.right + 2, c, th.right + 5, c + 1}, ink);
                if ((t->style & (TBS_LEFT | TBS_BOTH)))
                    cc::FillSolid(dc, RECT{th.left - 5, c, th.left - 2, c + 1}, ink);
            } else {
                if (!(t->style & TBS_TOP) || (t->style & TBS_BOTH))
                    cc::FillSolid(dc, RECT{c, th.bottom + 2, c + 1, th.bottom + 5}, ink);
                if ((t->style & (TBS_TOP | TBS_BOTH)))
                    cc::FillSolid(dc, RECT{c, th.top - 5, c + 1, th.top - 2}, ink);
            }
            // Leaving here, before v is stepped past hi, keeps the addition from overflowing when
            // hi is near the largest int. For 0 to 100 by 30 the loop ends after 90.
            if (v > t->hi - t->freq)
                break;
        }
    }
    // The thumb is drawn last so that it covers the channel.
    RECT th = ThumbRect(t);
    cc::FillSolid(dc, th, cc::SysColour(COLOR_BTNFACE));
    cc::Edge3D(dc, th, true);
}

LRESULT CALLBACK TrackbarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Trackbar *t = cc::Get<Trackbar>(h);
    if (msg == WM_NCCREATE) {
        t = new Trackbar();
        t->Create(h, (const CREATESTRUCTW *)lp);
        cc::Set(h, t);
        return TRUE;
    }
    if (!t)
        return DefWindowProcW(h, msg, wp, lp);
    LRESULT r = 0;
    if (t->Common(msg, wp, lp, &r))
        return r;
    switch (msg) {
    case WM_NCDESTROY:
        // The window's pointer is cleared before the delete, so a later message finds no state and
        // goes to DefWindowProcW.
        cc::Set(h, nullptr);
        delete t;
        return DefWindowProcW(h, msg, wp, lp);
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return cc::OnPaint(h, msg, wp, [&](HDC dc) { Paint(t, dc); });
    case WM_LBUTTONDOWN: {
        cc::TakeFocus(h);
        POINT p = {cc::XOf(lp), cc::YOf(lp)};
        RECT th = ThumbRect(t);
        // Capture keeps moves and the button-up coming here after the pointer leaves the control.
        cc::Capture(h, true);
        if (p.x >= th.left && p.x < th.right && p.y >= th.top && p.y < th.bottom) {
            t->dragging = true;
            return 0;
        }
        t->paging = true;
        int along = Vert(t) ? p.y : p.x;
        // The click pages towards the pointer by one page, which may carry the thumb past it.
        if (along < ThumbCentre(t))
            MoveTo(t, t->pos - t->page, TB_PAGEUP);
        else
            MoveTo(t, t->pos + t->page, TB_PAGEDOWN);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (t->dragging) {
            int v = PosAt(t, Vert(t) ? cc::YOf(lp) : cc::XOf(lp));
            // Mouse moves that round to the current position are not reported.
            if (v != t->pos)
                MoveTo(t, v, TB_THUMBTRACK);
        }
        return 0;
    case WM_LBUTTONUP:
        if (t->dragging) {
            t->dragging = false;
            // The final position goes out first, since TB_ENDTRACK closes the sequence and carries
            // no position.
            Report(t, TB_THUMBPOSITION);
            Report(t, TB_ENDTRACK);
        } else if (t->paging) {
            t->paging = false;
            Report(t, TB_ENDTRACK);
        }
        cc::Capture(h, false);
        return 0;
    case WM_GETDLGCODE:
        // Asks a dialog to leave the arrow keys to this control instead of using them to move the
        // focus.
        return 0x0001; // DLGC_WANTARROWS
    case WM_KEYDOWN: {
        WORD code;
        int v;
        switch (wp) {
        case VK_LEFT:
        case VK_UP:
            code = TB_LINEUP, v = t->pos - t->line;
            break;
        case VK_RIGHT:
        case VK_DOWN:
            code = TB_LINEDOWN, v = t->pos + t->line;
            break;
        case VK_PRIOR:
            code = TB_PAGEUP, v = t->pos - t->page;
            break;
        case VK_NEXT:
            code = TB_PAGEDOWN, v = t->pos + t->page;
            break;
        case VK_HOME:
            code = TB_TOP, v = t->lo;
            break;
        case VK_END:
            code = TB_BOTTOM, v = t->hi;
            break;
        default:
            return DefWindowProcW(h, msg, wp, lp);
        }
        // Auto-repeat brings many WM_KEYDOWNs but one WM_KEYUP, so the flag yields a single
        // TB_ENDTRACK after the run of moves. Keys not handled above never set it.
        t->keyed = true;
        MoveTo(t, v, code);
        return 0;
    }
    case WM_KEYUP:
        if (t->keyed) {
            t->keyed = false;
            Report(t, TB_ENDTRACK);
        }
        return 0;
    case TBM_GETPOS:
        return t->pos;
    case TBM_GETRANGEMIN:
        return t->lo;
    case TBM_GETRANGEMAX:
        return t->hi;
    case TBM_SETPOS:
        // A position set by message is clamped but not reported to the parent.
        t->pos = Clamp(t, (int)lp);
        if (wp)
            cc::Invalidate(h);
        return 0;
    case TBM_SETRANGE:
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        if (msg == TBM_SETRANGE) {
            // Both ends are packed as signed 16-bit words; without the cast to short, 0xFFF6 would
            // read as 65526 instead of -10.
            t->lo = (int)(short)LOWORD(lp);
            t->hi = (int)(short)HIWORD(lp);
        } else if (msg == TBM_SETRANGEMIN) {
            t->lo = (int)lp;
        } else {
            t->hi = (int)lp;
        }
        // A reversed range collapses onto its minimum: setting the minimum to 50 while the maximum
        // is 30 makes both 50.
        if (t->hi < t->lo)
            t->hi = t->lo;
        // Until a page size is set, a page is a fifth of the range and at least 1: 0 to 50 gives
        // 10, 0 to 3 gives 1.
        if (!t->pageSet)
            t->page = (t->hi - t->lo) / 5 > 0 ? (t->hi - t->lo) / 5 : 1;
        t->pos = Clamp(t, t->pos);
        if (wp)
            cc::Invalidate(h);
        return 0;
    case TBM_SETTICFREQ:
        // Keeping freq at 1 or more protects the division in TBM_GETNUMTICS and makes the tick
        // loop in Paint advance.
        t->freq = (int)wp > 0 ? (int)wp : 1;
        cc::Invalidate(h);
        return 0;
    case TBM_GETNUMTICS:
        if (t->style & TBS_NOTICKS)
            return 0;
        // Counts the ticks as Paint steps them: 0 to 100 by 30 gives 100 / 30 + 1 = 4, at 0, 30,
        // 60 and 90.
        return (t->style & TBS_AUTOTICKS) ? (t->hi - t->lo) / t->freq + 1 : 2;
    case TBM_SETPAGESIZE: {
        int old = t->page;
        t->page = (int)lp;
        t->pageSet = true;
        return old;
    }
    case TBM_GETPAGESIZE:
        return t->page;
    case TBM_SETLINESIZE: {
        int old = t->line;
        t->line = (int)lp;
        return old;
    }
    case TBM_GETLINESIZE:
        return t->line;
    case TBM_GETTHUMBRECT:
        if (lp)
            *(RECT *)lp = ThumbRect(t);
        return 0;
    case TBM_GETCHANNELRECT:
        if (lp)
            *(RECT *)lp = ChannelRect(t);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

PdSystemClassRegistrar g_class({TRACKBAR_CLASSW, TrackbarProc, CS_GLOBALCLASS, (int)sizeof(void *), NULL});

} // namespace
