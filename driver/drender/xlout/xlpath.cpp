// Paths and clipping: cursor, line, Bezier and rectangle operators, the
// PATHOBJ writer with its clip-path copy, the clip operators and the page
// clip of reduced and composed layouts.
#include "pdbase.h"
#include "xlout/xlout.h"

#include <string.h>

namespace {

const LONG kS16Min = -32768, kS16Max = 32767;

LONG Clamp(LONG v, LONG lo, LONG hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Sets a page-content bit when blank pages are being skipped and the current
// pen or brush leaves a visible mark.
void MarkContent(XLPDEV *pdev, DWORD bit)
{
    if (pdev->rs.job.bStopBlankPaper && IsVisibleDrawing(pdev))
        pdev->rs.dwContentFlags |= bit;
}

// A FIX coordinate in device units: shifted right by 4 (towards minus
// infinity), then held in the 16-bit range instead of wrapping; while the
// watermark is drawn the range is -32,767..32,767.
SHORT FixToDevice(XLPDEV *pdev, FIX f)
{
    LONG v = f >> 4;
    if (pdev->rs.bWatermarkDraw)
        return (SHORT)Clamp(v, -32767, 32767);
    return (SHORT)Clamp(v, kS16Min, kS16Max);
}

void SeqPoints(XLSEQ *q, const XLPOINT16 *ppt, DWORD count, BYTE type)
{
    for (DWORD i = 0; i < count; ++i) {
        if (type == XLPT_SBYTE) {
            XlSeqByte(q, (BYTE)ppt[i].x);
            XlSeqByte(q, (BYTE)ppt[i].y);
        } else {
            XlSeqU16(q, (WORD)ppt[i].x);
            XlSeqU16(q, (WORD)ppt[i].y);
        }
    }
}

void FreeCopies(XLCLIPREC *recs, DWORD n)
{
    if (!recs)
        return;
    for (DWORD i = 0; i < n; ++i)
        XlFreeMem(recs[i].pb);
    XlFreeMem(recs);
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
        if (!bezier)
            from = ppt[i];
        else if (i % 3 == 2)
            from = ppt[i];
    }
    return true;
}

// Writes a run of lines or Bezier points from the current point, in pieces
// of at most 65,535 points; relative unless the watermark is drawn or an
// offset does not fit 16 bits.
void WriteRun(XLPDEV *pdev, XLPOINT16 *ppt, DWORD count, XLPOINT16 start, bool bezier)
{
    while (count) {
        DWORD n = count > 65535 ? 65535 : count;
        XLPOINT16 last = ppt[n - 1];
        if (pdev->rs.bWatermarkDraw || !RelativeFits(ppt, start, n, bezier)) {
            if (bezier)
                XL_BezierPath(pdev, (WORD)n, ppt);
            else
                XL_LinePath(pdev, (WORD)n, ppt);
        } else if (bezier) {
            BYTE type = MakeBezierRelative(ppt, start, (WORD)n);
            XL_BezierRelPath(pdev, (WORD)n, ppt, type);
        } else {
            BYTE type = MakeLineRelative(ppt, start, (WORD)n);
            XL_LineRelPath(pdev, (WORD)n, ppt, type);
        }
        start = last;
        ppt += n;
        count -= n;
    }
}

}  // namespace

// ---- point and rectangle writers ------------------------------------------------

void XL_SetCursor(XLPDEV *pdev, LONG x, LONG y)
{
    XLSEQ q;
    XlSeqInit(&q, pdev);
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
    XlSeqFlush(&q);
}

void XL_LinePath(XLPDEV *pdev, WORD count, const XLPOINT16 *ppt)
{
    MarkContent(pdev, XLPC_LINEPATH);
    if (!ppt || !count)
        return;
    XLSEQ q;
    XlSeqInit(&q, pdev);
    if (count < 2) {
        XlSeqSInt16XY(&q, ppt[0].x, ppt[0].y);
        XlSeqAttr(&q, XLA_EndPoint);
        XlSeqOp(&q, XLOP_LinePath);
    } else {
        XlSeqUInt16(&q, count);
        XlSeqAttr(&q, XLA_NumberOfPoints);
        XlSeqUByte(&q, XLPT_SINT16);
        XlSeqAttr(&q, XLA_PointType);
        XlSeqOp(&q, XLOP_LinePath);
        XlSeqDataLength(&q, 4u * count);
        SeqPoints(&q, ppt, count, XLPT_SINT16);
    }
    XlSeqFlush(&q);
}

void XL_BezierPath(XLPDEV *pdev, WORD count, const XLPOINT16 *ppt)
{
    MarkContent(pdev, XLPC_BEZIERPATH);
    if (!ppt || !count)
        return;
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqUInt16(&q, count);
    XlSeqAttr(&q, XLA_NumberOfPoints);
    XlSeqUByte(&q, XLPT_SINT16);
    XlSeqAttr(&q, XLA_PointType);
    XlSeqOp(&q, XLOP_BezierPath);
    XlSeqDataLength(&q, 4u * count);
    SeqPoints(&q, ppt, count, XLPT_SINT16);
    XlSeqFlush(&q);
}

static void RelPath(XLPDEV *pdev, WORD count, const XLPOINT16 *ppt, BYTE type, int op)
{
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqUInt16(&q, count);
    XlSeqAttr(&q, XLA_NumberOfPoints);
    XlSeqUByte(&q, type);
    XlSeqAttr(&q, XLA_PointType);
    XlSeqOp(&q, op);
    XlSeqDataLength(&q, (DWORD)count * (type == XLPT_SBYTE ? 2 : 4));
    SeqPoints(&q, ppt, count, type);
    XlSeqFlush(&q);
}

void XL_LineRelPath(XLPDEV *pdev, WORD count, const XLPOINT16 *ppt, BYTE type)
{
    MarkContent(pdev, XLPC_LINERELPATH);
    if (!ppt || !count)
        return;
    RelPath(pdev, count, ppt, type, XLOP_LineRelPath);
}

void XL_BezierRelPath(XLPDEV *pdev, WORD count, const XLPOINT16 *ppt, BYTE type)
{
    MarkContent(pdev, XLPC_BEZIERRELPATH);
    if (!ppt || !count)
        return;
    RelPath(pdev, count, ppt, type, XLOP_BezierRelPath);
}

void XL_RectanglePath(XLPDEV *pdev, const XLBOX16 *box)
{
    MarkContent(pdev, XLPC_RECTANGLEPATH);
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqSInt16Box(&q, box->left, box->top, box->right, box->bottom);
    XlSeqAttr(&q, XLA_BoundingBox);
    XlSeqOp(&q, XLOP_RectanglePath);
    XlSeqFlush(&q);
}

void XL_RectanglePathU16(XLPDEV *pdev, WORD l, WORD t, WORD r, WORD b)
{
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqUInt16Box(&q, l, t, r, b);
    XlSeqAttr(&q, XLA_BoundingBox);
    XlSeqOp(&q, XLOP_RectanglePath);
    XlSeqFlush(&q);
}

void XL_Rectangle(XLPDEV *pdev, const XLBOX16 *box)
{
    MarkContent(pdev, XLPC_RECTANGLE);
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqSInt16Box(&q, box->left, box->top, box->right, box->bottom);
    XlSeqAttr(&q, XLA_BoundingBox);
    XlSeqOp(&q, XLOP_Rectangle);
    XlSeqFlush(&q);
}

void XL_CloseSubPath(XLPDEV *pdev)
{
    MarkContent(pdev, XLPC_CLOSESUBPATH);
    XL_WriteOperator(pdev, XLOP_CloseSubPath);
}

void XL_PaintPath(XLPDEV *pdev)
{
    MarkContent(pdev, XLPC_PAINTPATH);
    XL_WriteOperator(pdev, XLOP_PaintPath);
}

// ---- relative forms ------------------------------------------------------------------

BYTE MakeLineRelative(XLPOINT16 *ppt, XLPOINT16 start, WORD count)
{
    BYTE type = XLPT_SBYTE;
    XLPOINT16 prev = start;
    for (WORD i = 0; i < count; ++i) {
        XLPOINT16 cur = ppt[i];
        ppt[i].x = (SHORT)(cur.x - prev.x);
        ppt[i].y = (SHORT)(cur.y - prev.y);
        if (ppt[i].x < -128 || ppt[i].x > 127 || ppt[i].y < -128 || ppt[i].y > 127)
            type = XLPT_SINT16;
        prev = cur;
    }
    return type;
}

BYTE MakeBezierRelative(XLPOINT16 *ppt, XLPOINT16 start, WORD count)
{
    BYTE type = XLPT_SBYTE;
    XLPOINT16 from = start;
    for (WORD i = 0; i < count; ++i) {
        XLPOINT16 cur = ppt[i];
        ppt[i].x = (SHORT)(cur.x - from.x);
        ppt[i].y = (SHORT)(cur.y - from.y);
        if (ppt[i].x < -128 || ppt[i].x > 127 || ppt[i].y < -128 || ppt[i].y > 127)
            type = XLPT_SINT16;
        if (i % 3 == 2)
            from = cur;   // the next segment starts at this one's end
    }
    return type;
}

// ---- PATHOBJ ---------------------------------------------------------------------------

BOOL WritePathObj(XLPDEV *pdev, PATHOBJ *ppo, BOOL bAsClip)
{
    XLRUNSTATE &rs = pdev->rs;
    PATHDATA pd;
    BOOL more;

    if (bAsClip) {
        // Copy the records and compare them with the clip path written last.
        DWORD n = 0;
        PATHOBJ_vEnumStart(ppo);
        do {
            more = PATHOBJ_bEnum(ppo, &pd);
            ++n;
        } while (more);
        XLCLIPREC *copies = (XLCLIPREC *)XlAllocMem(n * sizeof(XLCLIPREC), TRUE);
        bool same = copies != NULL && n == rs.cClipRecs;
        bool copied = copies != NULL;
        if (copies) {
            DWORD i = 0;
            PATHOBJ_vEnumStart(ppo);
            do {
                more = PATHOBJ_bEnum(ppo, &pd);
                if (i >= n)
                    break;
                DWORD cb = pd.count * (DWORD)sizeof(POINTFIX);
                copies[i].cb = cb;
                if (cb) {
                    copies[i].pb = (BYTE *)XlAllocMem(cb, FALSE);
                    if (!copies[i].pb) {
                        copied = false;
                        same = false;
                        break;
                    }
                    memcpy(copies[i].pb, pd.pptfx, cb);
                }
                if (same && !(i < rs.cClipRecs && rs.pClipRecs[i].cb == cb &&
                              (cb == 0 || memcmp(rs.pClipRecs[i].pb, copies[i].pb, cb) == 0)))
                    same = false;
                ++i;
            } while (more);
        }
        if (same) {
            FreeCopies(copies, n);
            return TRUE;
        }
        // The new copies replace the kept ones; without memory the copy stays
        // empty and the path is still written.
        FreeClipPathCopy(pdev);
        if (copied) {
            rs.pClipRecs = copies;
            rs.cClipRecs = n;
        } else {
            FreeCopies(copies, n);
        }
        XL_SetPageClip(pdev);
        XL_SetClipMode(pdev, 1);
        XL_WriteOperator(pdev, XLOP_NewPath);
    }

    XLPOINT16 cur = {0, 0};
    PATHOBJ_vEnumStart(ppo);
    do {
        more = PATHOBJ_bEnum(ppo, &pd);
        if (!pd.count || !pd.pptfx)
            continue;
        FLONG fl = pd.flags;
        bool begin = (fl & PD_BEGINSUBPATH) != 0;
        bool plain = fl == 0 || fl == PD_BEZIERS;
        bool end = (fl & PD_ENDSUBPATH) != 0;
        if (!begin && !plain && !end)
            continue;
        XLPOINT16 *pts = (XLPOINT16 *)XlAllocMem(pd.count * (ULONG)sizeof(XLPOINT16), FALSE);
        if (!pts)
            continue;
        for (ULONG i = 0; i < pd.count; ++i) {
            pts[i].x = FixToDevice(pdev, pd.pptfx[i].x);
            pts[i].y = FixToDevice(pdev, pd.pptfx[i].y);
        }
        bool bezier = (fl & PD_BEZIERS) != 0;
        if (begin) {
            XL_SetCursor(pdev, pts[0].x, pts[0].y);
            XLPOINT16 last = pts[pd.count - 1];
            if (pd.count >= 2)
                WriteRun(pdev, pts + 1, pd.count - 1, pts[0], bezier);
            cur = last;
        } else {
            // A record without its begin flag continues from the current point.
            XLPOINT16 last = pts[pd.count - 1];
            WriteRun(pdev, pts, pd.count, cur, bezier);
            cur = last;
        }
        if (end && (fl & PD_CLOSEFIGURE))
            XL_CloseSubPath(pdev);
        XlFreeMem(pts);
    } while (more);

    if (bAsClip)
        XL_SetClipReplace(pdev);
    return TRUE;
}

// ---- clip operators --------------------------------------------------------------------

void XL_SetClipMode(XLPDEV *pdev, BYTE mode)
{
    if (pdev->rs.gs.byClipMode == mode)
        return;
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqUByte(&q, mode);
    XlSeqAttr(&q, XLA_ClipMode);
    XlSeqOp(&q, XLOP_SetClipMode);
    XlSeqFlush(&q);
    pdev->rs.gs.byClipMode = mode;
}

void XL_SetClipIntersect(XLPDEV *pdev)
{
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqUByte(&q, 0);
    XlSeqAttr(&q, XLA_ClipRegion);
    XlSeqOp(&q, XLOP_SetClipIntersect);
    XlSeqFlush(&q);
}

void XL_SetClipRectangle(XLPDEV *pdev, SHORT l, SHORT t, SHORT r, SHORT b)
{
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqSInt16Box(&q, l, t, r, b);
    XlSeqAttr(&q, XLA_BoundingBox);
    XlSeqUByte(&q, 0);
    XlSeqAttr(&q, XLA_ClipRegion);
    XlSeqOp(&q, XLOP_SetClipRectangle);
    XlSeqFlush(&q);
}

void XL_SetClipRectangleU16(XLPDEV *pdev, WORD w, WORD h)
{
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqUInt16Box(&q, 0, 0, w, h);
    XlSeqAttr(&q, XLA_BoundingBox);
    XlSeqUByte(&q, 0);
    XlSeqAttr(&q, XLA_ClipRegion);
    XlSeqOp(&q, XLOP_SetClipRectangle);
    XlSeqFlush(&q);
    pdev->rs.gs.dwPageClip = 0;
    XL_IntersectPageClip(pdev);
}

void XL_SetClipReplace(XLPDEV *pdev)
{
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqUByte(&q, 0);
    XlSeqAttr(&q, XLA_ClipRegion);
    XlSeqOp(&q, XLOP_SetClipReplace);
    XlSeqFlush(&q);
    pdev->rs.gs.dwPageClip = 0;
    XL_IntersectPageClip(pdev);
}

// ---- page clip ---------------------------------------------------------------------------

static bool ComposedLayout(XLPDEV *pdev)
{
    return GetNupLayout(&pdev->rs.job) != 0 || IsDriverBooklet(pdev);
}

// The output paper neither follows the document paper nor has its size.
static bool OutPaperDiffers(XLPDEV *pdev)
{
    SIZEL siz;
    if (IsOutPaperSameAsDoc(pdev) || !GetOutPaperExtentMargin(pdev, &siz))
        return false;
    return siz.cx != pdev->rs.geomDoc.cxPaper || siz.cy != pdev->rs.geomDoc.cyPaper;
}

// The N-up cell, reduced by the user's zoom when that is not automatic.
static void ScaledCellSize(XLPDEV *pdev, LONG *pw, LONG *ph)
{
    GetPageCellSize(pdev, pw, ph);
    if (!pdev->rs.job.bScaleAuto) {
        LONG z = CalcFitOutputZoom(pdev);
        LONG k = z ? pdev->rs.job.nScale * 100 / z : 0;
        if (k) {
            *pw = *pw * 100 / k;
            *ph = *ph * 100 / k;
        }
    }
}

void XL_SetPageClip(XLPDEV *pdev)
{
    XLGSCACHE &gs = pdev->rs.gs;
    if (gs.dwPageClip)
        return;
    LONG w, h;
    const XLJOBVALUES &job = pdev->rs.job;
    if (ComposedLayout(pdev)) {
        ScaledCellSize(pdev, &w, &h);
        XL_SetClipRectangleU16(pdev, (WORD)w, (WORD)h);
    } else if (OutPaperDiffers(pdev) || (job.bNup && job.nNup >= 7 && job.nNup <= 9)) {
        GetScaledPrintableSize(pdev, &w, &h);
        XL_SetClipRectangleU16(pdev, (WORD)w, (WORD)h);
    } else {
        XL_WriteOperator(pdev, XLOP_SetClipToPage);
    }
    gs.dwPageClip = 1;
}

void XL_IntersectPageClip(XLPDEV *pdev)
{
    LONG w, h;
    if (ComposedLayout(pdev))
        ScaledCellSize(pdev, &w, &h);
    else if (OutPaperDiffers(pdev))
        GetScaledPrintableSize(pdev, &w, &h);
    else
        return;
    XL_RectanglePathU16(pdev, 0, 0, (WORD)w, (WORD)h);
    XL_SetClipIntersect(pdev);
}

void GetPageCellSize(XLPDEV *pdev, LONG *pw, LONG *ph)
{
    const PAGEGEOMETRY &g = pdev->rs.geomDoc;
    LONG right = g.cxPaperDots - g.cxPrintableDots - g.xMarginDots;
    LONG bottom = g.cyPaperDots - g.cyPrintableDots - g.yMarginDots;
    LONG mx = g.xMarginDots > right ? g.xMarginDots : right;
    LONG my = g.yMarginDots > bottom ? g.yMarginDots : bottom;
    LONG w = g.cxPaperDots - 2 * mx, h = g.cyPaperDots - 2 * my;
    LONG nup = GetNupLayout(&pdev->rs.job);
    if (nup == 1 || nup == 3 || IsDriverBooklet(pdev)) {
        LONG t = w;
        w = h;
        h = t;
    }
    *pw = w;
    *ph = h;
}

void GetScaledPrintableSize(XLPDEV *pdev, LONG *pw, LONG *ph)
{
    PAGEGEOMETRY G;
    GetPageGeometry(pdev, &G);
    const PAGEGEOMETRY &D = pdev->rs.geomDoc;
    const XLJOBVALUES &job = pdev->rs.job;
    *pw = D.cxPrintableDots;
    *ph = D.cyPrintableDots;
    if (!D.cxPrintableDots || !D.cyPrintableDots || !D.cxPrintable || !D.cyPrintable || !job.nScale)
        return;
    LONGLONG rx = (LONGLONG)G.cxPrintableDots * 10000 / D.cxPrintableDots;
    LONGLONG ry = (LONGLONG)G.cyPrintableDots * 10000 / D.cyPrintableDots;
    LONGLONG r = (rx < ry ? rx : ry) * 100;
    LONGLONG px = ((LONGLONG)G.cxPrintable * 100 + D.cxPrintable / 2) / D.cxPrintable;
    LONGLONG py = ((LONGLONG)G.cyPrintable * 100 + D.cyPrintable / 2) / D.cyPrintable;
    LONGLONG p = px < py ? px : py;
    if (!job.bScaleAuto && p < job.nScale && (job.nDuplex != 3 || GetFeatureSetFlag(pdev, 0))) {
        SHORT sw = (SHORT)(r / 100 * D.cxPrintableDots / 10000);
        SHORT sh = (SHORT)(r / 100 * D.cyPrintableDots / 10000);
        *pw = (LONG)((LONGLONG)sw * 10000 / ((LONGLONG)job.nScale * 100));
        *ph = (LONG)((LONGLONG)sh * 10000 / ((LONGLONG)job.nScale * 100));
    }
}
