/* Clipping of path points to the device's coordinate range (the encoder's
 * own; used by WritePathObj).
 *
 * Device coordinates are 16-bit. A segment that leaves the range is cut
 * where it crosses the range's edge, keeping its direction; the part outside
 * is replaced by a run along the edge (which lies far off every page), so
 * that a filled figure keeps its shape wherever it can be seen. Points are
 * FIX (28.4); the clipper works against the FIX box whose values shifted
 * right by 4 give the device range, one stage per edge (left, right, top,
 * bottom), each passing what lies inside its edge to the next. */
#pragma once
#include "pdddi.h"

class XlRangeClip {
public:
    /* Where clipped points go, in FIX within the range. */
    class Target {
    public:
        virtual void Point(LONG x, LONG y) = 0;
    };

    XlRangeClip(Target *out, LONG lo, LONG hi);   // device range lo..hi

    /* Starts a figure at (x, y). */
    void Start(LONG x, LONG y);
    /* Starts a figure at (x, y), inside the range, taken as already sent. */
    void StartSent(LONG x, LONG y);
    /* The next point of the figure. */
    void LineTo(LONG x, LONG y);
    /* The next point when it and the figure so far lie in the range: TRUE,
     * and the caller takes the point as it is; otherwise nothing happens. */
    bool PassThrough(LONG x, LONG y)
    {
        if (!m_inside || !Inside(x, y))
            return false;
        m_lx = x;
        m_ly = y;
        return true;
    }
    /* The segment from the last point back to the first, for a closed or
     * filled figure: only its crossings of the edges are sent. */
    void CloseFigure();
    bool Inside(LONG x, LONG y) const { return x >= m_lo && x <= m_hi && y >= m_lo && y <= m_hi; }
    /* The last point of the figure before clipping. */
    LONG LastX() const { return m_inside ? m_lx : m_st[0].px; }
    LONG LastY() const { return m_inside ? m_ly : m_st[0].py; }
    LONG FirstX() const { return m_st[0].fx; }
    LONG FirstY() const { return m_st[0].fy; }
    /* After a segment that was sent unclipped by the caller (all of it in
     * the range): every stage moves on to (x, y). */
    void SkipTo(LONG x, LONG y);

private:
    struct Stage {
        bool started;
        bool prevIn;
        LONG fx, fy;   // first point
        LONG px, py;   // last point
    };
    Target *m_out;
    LONG m_lo, m_hi;   // FIX box, the same on both axes
    Stage m_st[4];
    // While the figure stays inside, its points pass straight through and
    // only the last one is kept here; the stages learn it when it leaves.
    bool m_inside = false;
    LONG m_lx = 0, m_ly = 0;

    bool In(int k, LONG x, LONG y) const;
    void Cross(int k, LONG x0, LONG y0, LONG x1, LONG y1, LONG *px, LONG *py) const;
    void Put(int k, LONG x, LONG y);
    void Close(int k);
    void Settle();
};

/* The cubic Bezier p0, p1, p2, p3 (FIX) as lines no more than a quarter
 * device unit (4 FIX units) from the curve: pfn gets the end point of each
 * segment in turn, the last being p3. A segment of n uniform steps strays at
 * most 3/4 L / n^2 from the curve, L being the larger second difference of
 * the control points; n is at most XL_FLATTEN_MAX. */
#define XL_FLATTEN_MAX 65536
template <class F>
void XlFlattenBezier(const POINTFIX &p0, const POINTFIX &p1, const POINTFIX &p2, const POINTFIX &p3, F pfn)
{
    double d1x = (double)p0.x - 2.0 * p1.x + p2.x, d1y = (double)p0.y - 2.0 * p1.y + p2.y;
    double d2x = (double)p1.x - 2.0 * p2.x + p3.x, d2y = (double)p1.y - 2.0 * p2.y + p3.y;
    double l1 = d1x * d1x + d1y * d1y, l2 = d2x * d2x + d2y * d2y;
    double L = __builtin_sqrt(l1 > l2 ? l1 : l2);
    double steps = __builtin_ceil(__builtin_sqrt(0.75 * L / 4.0));
    long n = steps < 1.0 ? 1 : (steps > XL_FLATTEN_MAX ? XL_FLATTEN_MAX : (long)steps);
    for (long i = 1; i < n; ++i) {
        double t = (double)i / (double)n, u = 1.0 - t;
        double a = u * u * u, b = 3.0 * u * u * t, c = 3.0 * u * t * t, d = t * t * t;
        double x = a * p0.x + b * p1.x + c * p2.x + d * p3.x;
        double y = a * p0.y + b * p1.y + c * p2.y + d * p3.y;
        pfn((LONG)__builtin_floor(x + 0.5), (LONG)__builtin_floor(y + 0.5));
    }
    pfn(p3.x, p3.y);
}
