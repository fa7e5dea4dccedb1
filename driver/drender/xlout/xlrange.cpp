// Clipping of path points to the device's coordinate range (see xlrange.h).
#include "xlrange.h"

namespace {

// a0 + (a1 - a0) (t - t0) / (t1 - t0), rounded to the nearest; t0 != t1 and
// t between t0 and t1, so the result lies between a0 and a1.
LONG Lerp(LONG a0, LONG a1, LONG t0, LONG t1, LONG t)
{
    __int128 num = (__int128)((LONGLONG)a1 - a0) * ((LONGLONG)t - t0);
    LONGLONG den = (LONGLONG)t1 - t0;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = (num >= 0 ? num + den / 2 : num - den / 2) / den;
    return (LONG)(a0 + (LONGLONG)q);
}

}  // namespace

XlRangeClip::XlRangeClip(Target *out, LONG lo, LONG hi) : m_out(out), m_lo(lo * 16), m_hi(hi * 16 + 15)
{
    for (Stage &s : m_st)
        s = Stage{false, false, 0, 0, 0, 0};
}

// Stage k keeps what lies inside one edge: 0 left, 1 right, 2 top, 3 bottom.
bool XlRangeClip::In(int k, LONG x, LONG y) const
{
    switch (k) {
    case 0: return x >= m_lo;
    case 1: return x <= m_hi;
    case 2: return y >= m_lo;
    default: return y <= m_hi;
    }
}

// Where the segment (x0, y0)-(x1, y1), one end on each side, crosses edge k.
void XlRangeClip::Cross(int k, LONG x0, LONG y0, LONG x1, LONG y1, LONG *px, LONG *py) const
{
    LONG e = (k == 0 || k == 2) ? m_lo : m_hi;
    if (k < 2) {
        *px = e;
        *py = Lerp(y0, y1, x0, x1, e);
    } else {
        *py = e;
        *px = Lerp(x0, x1, y0, y1, e);
    }
}

void XlRangeClip::Put(int k, LONG x, LONG y)
{
    if (k == 4) {
        m_out->Point(x, y);
        return;
    }
    Stage &s = m_st[k];
    bool in = In(k, x, y);
    if (!s.started) {
        s.started = true;
        s.fx = x;
        s.fy = y;
    } else if (in != s.prevIn) {
        LONG cx, cy;
        Cross(k, s.px, s.py, x, y, &cx, &cy);
        Put(k + 1, cx, cy);
    }
    if (in)
        Put(k + 1, x, y);
    s.px = x;
    s.py = y;
    s.prevIn = in;
}

void XlRangeClip::Close(int k)
{
    if (k == 4)
        return;
    Stage &s = m_st[k];
    if (s.started && In(k, s.fx, s.fy) != s.prevIn) {
        LONG cx, cy;
        Cross(k, s.px, s.py, s.fx, s.fy, &cx, &cy);
        Put(k + 1, cx, cy);
    }
    Close(k + 1);
}

// The stages take the last point that passed straight through.
void XlRangeClip::Settle()
{
    if (!m_inside)
        return;
    m_inside = false;
    for (Stage &s : m_st) {
        s.px = m_lx;
        s.py = m_ly;
        s.prevIn = true;
    }
}

void XlRangeClip::Start(LONG x, LONG y)
{
    m_inside = false;
    for (Stage &s : m_st)
        s.started = false;
    Put(0, x, y);
    // A point inside every edge reached every stage.
    if (Inside(x, y)) {
        m_inside = true;
        m_lx = x;
        m_ly = y;
    }
}

void XlRangeClip::StartSent(LONG x, LONG y)
{
    for (Stage &s : m_st)
        s = Stage{true, true, x, y, x, y};
    m_inside = true;
    m_lx = x;
    m_ly = y;
}

void XlRangeClip::LineTo(LONG x, LONG y)
{
    bool in = Inside(x, y);
    if (m_inside && in) {
        m_lx = x;
        m_ly = y;
        m_out->Point(x, y);
        return;
    }
    Settle();
    Put(0, x, y);
    if (in) {
        // Every stage has started (each saw a point inside it) and last saw this one.
        m_inside = true;
        m_lx = x;
        m_ly = y;
    }
}

void XlRangeClip::CloseFigure()
{
    Settle();
    Close(0);
}

void XlRangeClip::SkipTo(LONG x, LONG y)
{
    m_inside = true;
    m_lx = x;
    m_ly = y;
}
