// The progress bar ("msctls_progress32"): a position in a range drawn as
// blocks (or a smooth bar with PBS_SMOOTH) of the highlight colour.
#include "ccinternal.h"
#include "../user32/sysclass.h"

namespace {

// Keeps the state of a progress bar window and draws it. ProgressProc allocates one Progress per
// window at WM_NCCREATE, finds it again through cc::Get for later messages and frees it at
// WM_NCDESTROY. Messages that alter the range, position or colours change these fields and ask for
// a repaint, and Paint later turns the fields into pixels. hi is kept at or above lo and pos
// between the two, which the fill arithmetic in Paint relies on. CLR_DEFAULT stands for a system
// colour that is looked up at paint time.
struct Progress : cc::Base {
    int lo = 0, hi = 100, pos = 0, step = 10;
    COLORREF bar = CLR_DEFAULT, bk = CLR_DEFAULT;
};

int Clamp(const Progress *p, int v)
{
    return v < p->lo ? p->lo : v > p->hi ? p->hi : v;
}

int SetPos(Progress *p, int v)
{
    int old = p->pos;
    p->pos = Clamp(p, v);
    if (p->pos != old)
        cc::Invalidate(p->hwnd);
    return old;
}

LRESULT SetRange(Progress *p, int lo, int hi)
{
    // The old limits are packed into two 16-bit halves, so larger ones are cut here; PBM_GETRANGE
    // returns them whole.
    LRESULT old = (LRESULT)(DWORD)MAKELONG((WORD)p->lo, (WORD)p->hi);
    p->lo = lo;
    p->hi = hi;
    if (p->hi < p->lo) // an empty range keeps the bar at its low end
        p->hi = p->lo;
    p->pos = Clamp(p, p->pos);
    cc::Invalidate(p->hwnd);
    return old;
}

void Paint(Progress *p, HDC dc)
{
    RECT all = {0, 0, p->cx, p->cy};
    cc::FillSolid(dc, all, p->bk == CLR_DEFAULT ? cc::SysColour(COLOR_BTNFACE) : p->bk);
    cc::Edge3D(dc, all, false);
    RECT in = {2, 2, p->cx - 2, p->cy - 2};
    if (in.right <= in.left || in.bottom <= in.top || p->hi == p->lo)
        return;
    COLORREF bar = p->bar == CLR_DEFAULT ? cc::SysColour(COLOR_HIGHLIGHT) : p->bar;
    bool vert = (p->style & PBS_VERTICAL) != 0;
    int len = vert ? in.bottom - in.top : in.right - in.left;
    // The product is widened because range times pixels can exceed an int. With range 0..100, pos
    // 50 and len 196, fill is 98.
    int fill = (int)((long long)(p->pos - p->lo) * len / (p->hi - p->lo));
    if (p->style & PBS_SMOOTH) {
        RECT r = vert ? RECT{in.left, in.bottom - fill, in.right, in.bottom}
                      : RECT{in.left, in.top, in.left + fill, in.bottom};
        cc::FillSolid(dc, r, bar);
        return;
    }
    // Blocks two-thirds as wide as the bar is high, with a gap of two pixels.
    int thick = vert ? in.right - in.left : in.bottom - in.top;
    int block = thick * 2 / 3 > 2 ? thick * 2 / 3 : 2, gap = 2;
    for (int at = 0; at < fill; at += block + gap) {
        // A block that starts before fill is drawn whole, cut only at the end of the bar. With
        // block 10 and fill 98, the last one runs from 96 to 106.
        int end = at + block < len ? at + block : len;
        RECT r = vert ? RECT{in.left, in.bottom - end, in.right, in.bottom - at}
                      : RECT{in.left + at, in.top, in.left + end, in.bottom};
        cc::FillSolid(dc, r, bar);
    }
}

LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Progress *p = cc::Get<Progress>(h);
    if (msg == WM_NCCREATE) {
        p = new Progress();
        p->Create(h, (const CREATESTRUCTW *)lp);
        cc::Set(h, p);
        return TRUE;
    }
    if (!p)
        return DefWindowProcW(h, msg, wp, lp);
    LRESULT r = 0;
    if (p->Common(msg, wp, lp, &r))
        return r;
    switch (msg) {
    case WM_NCDESTROY:
        // The window's pointer is cleared before the delete, so later messages take the null path
        // to DefWindowProcW.
        cc::Set(h, nullptr);
        delete p;
        return DefWindowProcW(h, msg, wp, lp);
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return cc::OnPaint(h, msg, wp, [&](HDC dc) { Paint(p, dc); });
    case PBM_SETRANGE:
        return SetRange(p, (int)(WORD)LOWORD(lp), (int)(WORD)HIWORD(lp));
    case PBM_SETRANGE32:
        return SetRange(p, (int)wp, (int)lp);
    case PBM_GETRANGE:
        if (lp) {
            ((PBRANGE *)lp)->iLow = p->lo;
            ((PBRANGE *)lp)->iHigh = p->hi;
        }
        return wp ? p->lo : p->hi;
    case PBM_SETPOS:
        return SetPos(p, (int)wp);
    case PBM_GETPOS:
        return p->pos;
    case PBM_DELTAPOS:
        return SetPos(p, p->pos + (int)wp);
    case PBM_SETSTEP: {
        int old = p->step;
        p->step = (int)wp;
        return old;
    }
    case PBM_STEPIT: {
        int old = p->pos;
        long long next = (long long)p->pos + p->step;
        // With range 0..100, 95 plus 10 gives 105 and wraps to 5, and 5 minus 10 gives -5 and
        // wraps to 95.
        long long span = (long long)p->hi - p->lo;
        // Past either end the bar starts over from the other.
        if (span > 0 && next > p->hi)
            next = p->lo + (next - p->lo) % span;
        else if (span > 0 && next < p->lo)
            next = p->hi - (p->lo - next) % span;
        p->pos = Clamp(p, (int)next);
        cc::Invalidate(h);
        return old;
    }
    case PBM_SETBARCOLOR: {
        COLORREF old = p->bar;
        p->bar = (COLORREF)lp;
        cc::Invalidate(h);
        return old;
    }
    case PBM_SETBKCOLOR: {
        COLORREF old = p->bk;
        p->bk = (COLORREF)lp;
        cc::Invalidate(h);
        return old;
    }
    }
    return DefWindowProcW(h, msg, wp, lp);
}

PdSystemClassRegistrar g_class({PROGRESS_CLASSW, ProgressProc, CS_GLOBALCLASS, (int)sizeof(void *), NULL});

} // namespace
