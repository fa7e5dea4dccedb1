// Clipping: the clip operators, the clip of the page's area, and the clip of
// a drawing call, which brings the device's clip in line with the engine's
// CLIPOBJ, writing only what changed.
#include "xlout.h"

#include <string.h>

// ---- clip operators --------------------------------------------------------------------

BOOL XL_SetClipMode(XLENC *pe, BYTE mode)
{
    if (pe->gs.byClipMode == mode)
        return XL_EncOk(pe);
    pe->gs.byClipMode = mode;
    return XL_WriteByteAttrOperator(pe, mode, XLA_ClipMode, XLOP_SetClipMode);
}

// A clip operator with its region (always the interior), after the box of
// the clip rectangle when there is one: signed, or unsigned from the origin.
enum ClipBox { kNoBox, kSignedBox, kUnsignedBox };
static BOOL ClipOperator(XLENC *pe, int op, ClipBox kind, SHORT l, SHORT t, SHORT r, SHORT b)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    if (kind == kSignedBox)
        XlSeqSInt16Box(&q, l, t, r, b);
    else if (kind == kUnsignedBox)
        XlSeqUInt16Box(&q, 0, 0, (WORD)r, (WORD)b);
    if (kind != kNoBox)
        XlSeqAttr(&q, XLA_BoundingBox);
    XlSeqUByte(&q, eInterior);
    XlSeqAttr(&q, XLA_ClipRegion);
    XlSeqOp(&q, op);
    return XlSeqFlush(&q);
}

// A clip that replaces the page clip: the page's area goes under it again.
static BOOL UnderPageArea(XLENC *pe, BOOL ok)
{
    if (!ok)
        return FALSE;
    pe->gs.dwPageClip = 0;
    return XL_IntersectPageClip(pe);
}

BOOL XL_SetClipIntersect(XLENC *pe)
{
    return ClipOperator(pe, XLOP_SetClipIntersect, kNoBox, 0, 0, 0, 0);
}

BOOL XL_SetClipRectangle(XLENC *pe, SHORT l, SHORT t, SHORT r, SHORT b)
{
    return ClipOperator(pe, XLOP_SetClipRectangle, kSignedBox, l, t, r, b);
}

BOOL XL_SetClipRectangleU16(XLENC *pe, WORD w, WORD h)
{
    return UnderPageArea(pe, ClipOperator(pe, XLOP_SetClipRectangle, kUnsignedBox, 0, 0, (SHORT)w, (SHORT)h));
}

BOOL XL_SetClipReplace(XLENC *pe)
{
    return UnderPageArea(pe, ClipOperator(pe, XLOP_SetClipReplace, kNoBox, 0, 0, 0, 0));
}

// ---- the clip of the page's area ------------------------------------------------------

BOOL XL_SetPageClip(XLENC *pe)
{
    XLGSCACHE &gs = pe->gs;
    if (gs.dwPageClip)
        return XL_EncOk(pe);
    BOOL ok = pe->pageClip.dwKind == XLPAGECLIP_PAGE
                  ? XL_WriteOperator(pe, XLOP_SetClipToPage)
                  : XL_SetClipRectangleU16(pe, pe->pageClip.cx, pe->pageClip.cy);
    gs.dwPageClip = 1;
    return ok;
}

BOOL XL_IntersectPageClip(XLENC *pe)
{
    if (pe->pageClip.dwKind != XLPAGECLIP_AREA)
        return XL_EncOk(pe);
    return XL_RectanglePathU16(pe, 0, 0, pe->pageClip.cx, pe->pageClip.cy) && XL_SetClipIntersect(pe);
}

// ---- the clip of a drawing call -------------------------------------------------------

void FreeClipPathCopy(XLENC *pe)
{
    if (pe->pClipRecs) {
        for (DWORD i = 0; i < pe->cClipRecs; ++i)
            XlFreeMem(pe->pClipRecs[i].pb);
        XlFreeMem(pe->pClipRecs);
    }
    pe->pClipRecs = NULL;
    XlFreeMem(pe->pClipExtra);
    pe->pClipExtra = NULL;
    pe->cClipRecs = 0;
}

static void ForgetLastClip(XLGSCACHE &gs)
{
    gs.dwClipId = 0;
    memset(gs.rclClip, 0, sizeof(gs.rclClip));
    gs.byClipDComplexity = gs.byClipFComplexity = gs.byClipIMode = gs.byClipOptions = 0;
}

void XL_ForgetClip(XLENC *pe)
{
    ForgetLastClip(pe->gs);
    FreeClipPathCopy(pe);
    pe->gs.dwPageClip = 0;
}

static BOOL PageClipOnly(XLENC *pe)
{
    BOOL ok = XL_SetPageClip(pe) && XL_SetClipMode(pe, eNonZeroWinding);
    FreeClipPathCopy(pe);
    return ok;
}

BOOL ApplyClipObj(XLENC *pe, CLIPOBJ *pco)
{
    XLGSCACHE &gs = pe->gs;
    if (pe->bTabDraw)
        return XL_EncOk(pe);
    if (!pco) {
        gs.dwClipId = 0;
        gs.byClipDComplexity = gs.byClipFComplexity = gs.byClipIMode = gs.byClipOptions = 0;
        return PageClipOnly(pe);
    }
    const RECTL &rc = pco->rclBounds;
    if (pco->iUniq != 0 && pco->iUniq == gs.dwClipId && pco->iDComplexity == DC_RECT &&
        gs.byClipDComplexity == DC_RECT && rc.left == gs.rclClip[0] && rc.top == gs.rclClip[1] &&
        rc.right == gs.rclClip[2] && rc.bottom == gs.rclClip[3])
        return XL_EncOk(pe);
    if (pco->iUniq != 0) {
        gs.dwClipId = pco->iUniq;
        gs.byClipDComplexity = pco->iDComplexity;
        gs.byClipFComplexity = pco->iFComplexity;
        gs.byClipIMode = pco->iMode;
        gs.byClipOptions = pco->fjOptions;
        if (pco->iDComplexity == DC_RECT) {
            gs.rclClip[0] = rc.left;
            gs.rclClip[1] = rc.top;
            gs.rclClip[2] = rc.right;
            gs.rclClip[3] = rc.bottom;
        }
    }
    BOOL ok = TRUE;
    switch (pco->iDComplexity) {
    case DC_RECT:
        // The low 16 bits of each coordinate, as the device takes them.
        ok = XL_SetPageClip(pe) && XL_SetClipMode(pe, eEvenOdd) &&
             XL_SetClipRectangle(pe, (SHORT)rc.left, (SHORT)rc.top, (SHORT)rc.right, (SHORT)rc.bottom);
        gs.dwPageClip = 0;
        ok = ok && XL_IntersectPageClip(pe);
        FreeClipPathCopy(pe);
        break;
    case DC_COMPLEX:
        if (PATHOBJ *ppo = CLIPOBJ_ppoGetPath(pco)) {
            ok = WritePathObj(pe, ppo, TRUE);
            EngDeletePath(ppo);
        }
        break;
    default:
        ok = PageClipOnly(pe);
        break;
    }
    return ok && XL_EncOk(pe);
}
