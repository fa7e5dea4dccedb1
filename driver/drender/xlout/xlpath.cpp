// Paths: cursor, line, Bezier and rectangle operators, the relative forms
// and the PATHOBJ writer with its clip-path copy.
#include "xlout.h"
#include "xlrange.h"

#include <string.h>

namespace {

const LONG kS16Min = -32768, kS16Max = 32767;

LONG Clamp(LONG v, LONG lo, LONG hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Sets a page-content bit when blank pages are being skipped and the current
// pen or brush leaves a visible mark.
void MarkContent(XLENC *pe, DWORD bit)
{
    if (pe->bStopBlankPaper && IsVisibleDrawing(pe))
        pe->dwContentFlags |= bit;
}

void SeqPoints(XLSEQ *q, const XLPOINT16 *ppt, DWORD count, BYTE type)
{
    for (DWORD i = 0; i < count; ++i) {
        if (type == eSByte) {
            XlSeqByte(q, (BYTE)ppt[i].x);
            XlSeqByte(q, (BYTE)ppt[i].y);
        } else {
            XlSeqU16(q, (WORD)ppt[i].x);
            XlSeqU16(q, (WORD)ppt[i].y);
        }
    }
}

// A relative point is an offset from the end of the segment before it: a
// line's segment is one point, a Bezier curve's three.
bool EndsSegment(DWORD i, bool bezier)
{
    return !bezier || i % 3 == 2;
}

// Whether every offset of a run (from its start point, as the relative form
// would write it) fits a 16-bit value.
bool RelativeFits(const XLPOINT16 *ppt, XLPOINT16 start, DWORD count, bool bezier)
{
    XLPOINT16 from = start;
    for (DWORD i = 0; i < count; ++i) {
        LONG dx = (LONG)ppt[i].x - from.x, dy = (LONG)ppt[i].y - from.y;
        if (dx < kS16Min || dx > kS16Max || dy < kS16Min || dy > kS16Max)
            return false;
        if (EndsSegment(i, bezier))
            from = ppt[i];
    }
    return true;
}

// Writes a run of lines or Bezier points from the current point, in pieces
// of at most 65,535 points; relative unless the watermark is drawn or an
// offset does not fit 16 bits. The points are made relative in place.
BOOL WriteRun(XLENC *pe, XLPOINT16 *ppt, DWORD count, XLPOINT16 start, bool bezier)
{
    BOOL ok = XL_EncOk(pe);
    while (count && ok) {
        DWORD n = count > 65535 ? 65535 : count;
        XLPOINT16 last = ppt[n - 1];
        if (pe->bWatermarkDraw || !RelativeFits(ppt, start, n, bezier)) {
            ok = bezier ? XL_BezierPath(pe, (WORD)n, ppt) : XL_LinePath(pe, (WORD)n, ppt);
        } else {
            BYTE type = MakeRelative(ppt, start, (WORD)n, bezier);
            ok = bezier ? XL_BezierRelPath(pe, (WORD)n, ppt, type) : XL_LineRelPath(pe, (WORD)n, ppt, type);
        }
        start = last;
        ppt += n;
        count -= n;
    }
    return ok;
}

// n x size in a SIZE_T, or false when it does not fit (nor in a DWORD, the
// widest length the copies keep).
bool MulSize(ULONGLONG n, SIZE_T size, SIZE_T *pcb)
{
    if (size && n > 0xFFFFFFFFull / size)
        return false;
    *pcb = (SIZE_T)(n * size);
    return true;
}

void FreeCopies(XLCLIPREC *recs, DWORD n)
{
    if (!recs)
        return;
    for (DWORD i = 0; i < n; ++i)
        XlFreeMem(recs[i].pb);
    XlFreeMem(recs);
}

// The path as the device gets it: FIX points in, clipped to the device's
// range, in device units, gathered into runs of lines or Bezier points that
// go out at the end of every record (so one record gives one operator, as
// long as nothing was clipped) or when the buffer is full.
class PathOut : public XlRangeClip::Target {
public:
    PathOut(XLENC *pe, XLPOINT16 *buf, DWORD cap, bool fill)
        : m_pe(pe), m_range(this, pe->bWatermarkDraw ? -32767 : kS16Min, kS16Max), m_buf(buf),
          m_cap(cap), m_fill(fill)
    {
        // A path that starts without a begin record continues from (0, 0).
        m_range.StartSent(0, 0);
        m_open = true;
    }

    void Move(const POINTFIX &p)
    {
        EndFigure(false);
        m_moved = false;
        m_drawn = false;
        m_open = true;
        m_range.Start(p.x, p.y);
    }
    void Line(const POINTFIX &p)
    {
        Continue();
        if (m_range.PassThrough(p.x, p.y))
            PathOut::Point(p.x, p.y);
        else
            m_range.LineTo(p.x, p.y);
    }
    void Bezier(const POINTFIX *p)
    {
        Continue();
        POINTFIX p0 = {m_range.LastX(), m_range.LastY()};
        if (m_moved && m_range.Inside(p0.x, p0.y) && m_range.Inside(p[0].x, p[0].y) &&
            m_range.Inside(p[1].x, p[1].y) && m_range.Inside(p[2].x, p[2].y)) {
            // The curve lies within its control points: it goes out as it is.
            if (m_kind != kBezier || m_n + 3 > m_cap)
                Flush(kBezier);
            for (int i = 0; i < 3; ++i)
                m_buf[m_n++] = Device(p[i].x, p[i].y);
            m_cur = m_buf[m_n - 1];
            m_drawn = true;
            m_range.SkipTo(p[2].x, p[2].y);
            return;
        }
        XlFlattenBezier(p0, p[0], p[1], p[2], [this](LONG x, LONG y) { m_range.LineTo(x, y); });
    }
    // The end of a record: its run goes out.
    void EndRecord() { Flush(kNone); }
    // The end of a sub-path; bClose: it is closed (CloseSubPath).
    void EndFigure(bool bClose)
    {
        if (!m_open)
            return;
        if (bClose || m_fill)
            m_range.CloseFigure();
        Flush(kNone);
        if (bClose) {
            if (m_drawn && m_ok)
                m_ok = XL_CloseSubPath(m_pe);
            m_cur = m_start;
            m_resume = {m_range.FirstX(), m_range.FirstY()};
            m_open = false;
        } else if (m_fill) {
            m_resume = {m_range.LastX(), m_range.LastY()};
            m_open = false;
        }
    }
    BOOL Ok() const { return m_ok; }

private:
    enum Kind { kNone, kLine, kBezier };
    XLENC *m_pe;
    XlRangeClip m_range;
    XLPOINT16 *m_buf;
    DWORD m_cap;
    bool m_fill;                 // figures are filled: open ones close for the clipping
    DWORD m_n = 0;               // points in the run
    Kind m_kind = kNone;
    XLPOINT16 m_runStart = {0, 0};
    XLPOINT16 m_cur = {0, 0};    // the device's current point
    XLPOINT16 m_start = {0, 0};  // where the device's sub-path began
    bool m_open = false;         // a sub-path is open
    bool m_moved = true;         // its start went out (SetCursor)
    bool m_drawn = false;        // something of it went out
    POINTFIX m_resume = {0, 0};  // where a record without a begin flag goes on after a closed figure
    BOOL m_ok = TRUE;

    XLPOINT16 Device(LONG x, LONG y) const { return XLPOINT16{(SHORT)(x >> 4), (SHORT)(y >> 4)}; }

    // A record without a begin flag after its figure ended starts a new
    // sub-path at the point the old one left.
    void Continue()
    {
        if (!m_open)
            Move(m_resume);
    }
    void Flush(Kind next)
    {
        if (m_n && m_ok)
            m_ok = WriteRun(m_pe, m_buf, m_n, m_runStart, m_kind == kBezier);
        m_n = 0;
        m_kind = next;
        m_runStart = m_cur;
    }
    // A clipped point: the sub-path's start, or the next line.
    void Point(LONG x, LONG y) override
    {
        XLPOINT16 d = Device(x, y);
        if (!m_moved) {
            Flush(kNone);
            if (m_ok)
                m_ok = XL_SetCursor(m_pe, d.x, d.y);
            m_moved = true;
            m_drawn = true;
            m_cur = m_start = m_runStart = d;
            return;
        }
        if (m_kind != kLine || m_n == m_cap)
            Flush(kLine);
        m_buf[m_n++] = d;
        m_cur = d;
        m_drawn = true;
    }
};

}  // namespace

// ---- point and rectangle writers ------------------------------------------------

BOOL XL_SetCursor(XLENC *pe, LONG x, LONG y)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    if (x < kS16Min || y < kS16Min || x > kS16Max || y > kS16Max) {
        // Beyond the 16-bit range: to the range's edge, then the rest relative.
        LONG cx = x < kS16Min ? kS16Min : (x > kS16Max ? kS16Max : 0);
        LONG cy = y < kS16Min ? kS16Min : (y > kS16Max ? kS16Max : 0);
        XlSeqSInt16XY(&q, (SHORT)cx, (SHORT)cy);
        XlSeqAttr(&q, XLA_Point);
        XlSeqOp(&q, XLOP_SetCursor);
        XlSeqSInt16XY(&q, (SHORT)Clamp(x - cx, kS16Min, kS16Max), (SHORT)Clamp(y - cy, kS16Min, kS16Max));
        XlSeqAttr(&q, XLA_Point);
        XlSeqOp(&q, XLOP_SetCursorRel);
    } else {
        XlSeqSInt16XY(&q, (SHORT)x, (SHORT)y);
        XlSeqAttr(&q, XLA_Point);
        XlSeqOp(&q, XLOP_SetCursor);
    }
    return XlSeqFlush(&q);
}

BOOL XL_LinePath(XLENC *pe, WORD count, const XLPOINT16 *ppt)
{
    MarkContent(pe, XLPC_LINEPATH);
    if (!ppt || !count)
        return XL_EncOk(pe);
    XLSEQ q;
    XlSeqInit(&q, pe);
    if (count < 2) {
        XlSeqSInt16XY(&q, ppt[0].x, ppt[0].y);
        XlSeqAttr(&q, XLA_EndPoint);
        XlSeqOp(&q, XLOP_LinePath);
    } else {
        XlSeqUInt16(&q, count);
        XlSeqAttr(&q, XLA_NumberOfPoints);
        XlSeqUByte(&q, eSInt16);
        XlSeqAttr(&q, XLA_PointType);
        XlSeqOp(&q, XLOP_LinePath);
        XlSeqDataLength(&q, 4u * count);
        SeqPoints(&q, ppt, count, eSInt16);
    }
    return XlSeqFlush(&q);
}

BOOL XL_BezierPath(XLENC *pe, WORD count, const XLPOINT16 *ppt)
{
    MarkContent(pe, XLPC_BEZIERPATH);
    if (!ppt || !count)
        return XL_EncOk(pe);
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUInt16(&q, count);
    XlSeqAttr(&q, XLA_NumberOfPoints);
    XlSeqUByte(&q, eSInt16);
    XlSeqAttr(&q, XLA_PointType);
    XlSeqOp(&q, XLOP_BezierPath);
    XlSeqDataLength(&q, 4u * count);
    SeqPoints(&q, ppt, count, eSInt16);
    return XlSeqFlush(&q);
}

// The relative forms: NumberOfPoints is the point count (1 for a single
// point), PointType eSByte (two signed bytes a point) or eSInt16.
static BOOL RelPath(XLENC *pe, WORD count, const XLPOINT16 *ppt, BYTE type, int op)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUInt16(&q, count < 2 ? 1 : count);
    XlSeqAttr(&q, XLA_NumberOfPoints);
    XlSeqUByte(&q, type);
    XlSeqAttr(&q, XLA_PointType);
    XlSeqOp(&q, op);
    XlSeqDataLength(&q, (DWORD)count * (type == eSByte ? 2 : 4));
    SeqPoints(&q, ppt, count, type);
    return XlSeqFlush(&q);
}

BOOL XL_LineRelPath(XLENC *pe, WORD count, const XLPOINT16 *ppt, BYTE type)
{
    MarkContent(pe, XLPC_LINERELPATH);
    if (!ppt || !count)
        return XL_EncOk(pe);
    return RelPath(pe, count, ppt, type, XLOP_LineRelPath);
}

BOOL XL_BezierRelPath(XLENC *pe, WORD count, const XLPOINT16 *ppt, BYTE type)
{
    MarkContent(pe, XLPC_BEZIERRELPATH);
    if (!ppt || !count)
        return XL_EncOk(pe);
    return RelPath(pe, count, ppt, type, XLOP_BezierRelPath);
}

static BOOL BoxOperator(XLENC *pe, const XLBOX16 *box, int op)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqSInt16Box(&q, box->left, box->top, box->right, box->bottom);
    XlSeqAttr(&q, XLA_BoundingBox);
    XlSeqOp(&q, op);
    return XlSeqFlush(&q);
}

BOOL XL_RectanglePath(XLENC *pe, const XLBOX16 *box)
{
    MarkContent(pe, XLPC_RECTANGLEPATH);
    return BoxOperator(pe, box, XLOP_RectanglePath);
}

BOOL XL_RectanglePathU16(XLENC *pe, WORD l, WORD t, WORD r, WORD b)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUInt16Box(&q, l, t, r, b);
    XlSeqAttr(&q, XLA_BoundingBox);
    XlSeqOp(&q, XLOP_RectanglePath);
    return XlSeqFlush(&q);
}

BOOL XL_Rectangle(XLENC *pe, const XLBOX16 *box)
{
    MarkContent(pe, XLPC_RECTANGLE);
    return BoxOperator(pe, box, XLOP_Rectangle);
}

BOOL XL_CloseSubPath(XLENC *pe)
{
    MarkContent(pe, XLPC_CLOSESUBPATH);
    return XL_WriteOperator(pe, XLOP_CloseSubPath);
}

BOOL XL_PaintPath(XLENC *pe)
{
    MarkContent(pe, XLPC_PAINTPATH);
    return XL_WriteOperator(pe, XLOP_PaintPath);
}

// ---- relative forms ------------------------------------------------------------------

BYTE MakeRelative(XLPOINT16 *ppt, XLPOINT16 start, WORD count, bool bezier)
{
    BYTE type = eSByte;
    XLPOINT16 from = start;
    for (WORD i = 0; i < count; ++i) {
        XLPOINT16 cur = ppt[i];
        ppt[i].x = (SHORT)(cur.x - from.x);
        ppt[i].y = (SHORT)(cur.y - from.y);
        if (ppt[i].x < -128 || ppt[i].x > 127 || ppt[i].y < -128 || ppt[i].y > 127)
            type = eSInt16;
        if (EndsSegment(i, bezier))
            from = cur;
    }
    return type;
}

// ---- PATHOBJ ---------------------------------------------------------------------------

// Copies the records and compares them with the clip path written last. The
// new copies replace the kept ones; TRUE when every record was there with
// the same points. Without memory for the copies the copy is left empty and
// the path is still written.
static bool SameAsClipPathCopy(XLENC *pe, PATHOBJ *ppo, DWORD nRecs)
{
    PATHDATA pd;
    BOOL more;
    SIZE_T cbList = 0;
    XLCLIPREC *copies = MulSize(nRecs, sizeof(XLCLIPREC), &cbList)
                            ? (XLCLIPREC *)XlAllocMem(cbList, TRUE) : NULL;
    bool same = copies != NULL && nRecs == pe->cClipRecs;
    bool copied = copies != NULL;
    if (copies) {
        DWORD i = 0;
        PATHOBJ_vEnumStart(ppo);
        do {
            more = PATHOBJ_bEnum(ppo, &pd);
            if (i >= nRecs)
                break;
            SIZE_T cb = 0;
            if (!MulSize(pd.count, sizeof(POINTFIX), &cb)) {
                copied = same = false;
                break;
            }
            copies[i].cb = (DWORD)cb;
            if (cb && pd.pptfx) {
                copies[i].pb = (BYTE *)XlAllocMem(cb, FALSE);
                if (!copies[i].pb) {
                    copied = same = false;
                    break;
                }
                memcpy(copies[i].pb, pd.pptfx, cb);
            }
            if (same && !(i < pe->cClipRecs && pe->pClipRecs[i].cb == copies[i].cb &&
                          (cb == 0 || (copies[i].pb && pe->pClipRecs[i].pb &&
                                       memcmp(pe->pClipRecs[i].pb, copies[i].pb, cb) == 0))))
                same = false;
            ++i;
        } while (more);
    }
    if (same) {
        FreeCopies(copies, nRecs);
        return true;
    }
    FreeClipPathCopy(pe);
    if (copied) {
        pe->pClipRecs = copies;
        pe->cClipRecs = nRecs;
    } else {
        FreeCopies(copies, nRecs);
    }
    return false;
}

BOOL WritePathObj(XLENC *pe, PATHOBJ *ppo, BOOL bAsClip)
{
    if (!XL_EncOk(pe))
        return FALSE;
    PATHDATA pd;
    BOOL more;

    // The records and the longest of them.
    DWORD nRecs = 0;
    ULONG maxCount = 0;
    PATHOBJ_vEnumStart(ppo);
    do {
        more = PATHOBJ_bEnum(ppo, &pd);
        ++nRecs;
        if (pd.count > maxCount)
            maxCount = pd.count;
    } while (more);

    // One run buffer: a record's points in one operator (at most 65,535).
    DWORD cap = maxCount < 256 ? 256 : (maxCount > 65535 ? 65535 : maxCount);
    SIZE_T cbBuf = 0;
    XLPOINT16 *buf = MulSize(cap, sizeof(XLPOINT16), &cbBuf) ? (XLPOINT16 *)XlAllocMem(cbBuf, FALSE) : NULL;
    if (!buf) {
        XlSinkFail(pe->pSink, XLERR_ALLOC);
        return FALSE;
    }

    BOOL ok = TRUE;
    if (bAsClip) {
        if (SameAsClipPathCopy(pe, ppo, nRecs)) {
            XlFreeMem(buf);
            return XL_EncOk(pe);
        }
        ok = XL_SetPageClip(pe) && XL_SetClipMode(pe, eEvenOdd) && XL_WriteOperator(pe, XLOP_NewPath);
    }

    PathOut out(pe, buf, cap, bAsClip != FALSE);
    PATHOBJ_vEnumStart(ppo);
    do {
        more = PATHOBJ_bEnum(ppo, &pd);
        FLONG fl = pd.flags;
        bool begin = (fl & PD_BEGINSUBPATH) != 0;
        bool plain = fl == 0 || fl == PD_BEZIERS;
        bool end = (fl & PD_ENDSUBPATH) != 0;
        if (!begin && !plain && !end)
            continue;
        ULONG n = pd.pptfx ? pd.count : 0;
        ULONG i = 0;
        if (begin && n) {
            out.Move(pd.pptfx[0]);
            i = 1;
        }
        if (fl & PD_BEZIERS)
            for (; i + 3 <= n; i += 3)
                out.Bezier(pd.pptfx + i);
        for (; i < n; ++i)
            out.Line(pd.pptfx[i]);   // (a Bezier record's points beyond its last whole curve)
        out.EndRecord();
        if (end)
            out.EndFigure((fl & PD_CLOSEFIGURE) != 0);
    } while (more);
    out.EndFigure(false);
    ok = ok && out.Ok();
    XlFreeMem(buf);

    if (bAsClip && ok)
        ok = XL_SetClipReplace(pe);
    return ok && XL_EncOk(pe);
}
