// The clip of a drawing call: brings the device's clip in line with the
// engine's CLIPOBJ, writing only what changed.
#include "pdbase.h"
#include "xlout/xlout.h"

#include <string.h>

void FreeClipPathCopy(XLPDEV *pdev)
{
    XLRUNSTATE &rs = pdev->rs;
    if (rs.pClipRecs) {
        for (DWORD i = 0; i < rs.cClipRecs; ++i)
            XlFreeMem(rs.pClipRecs[i].pb);
        XlFreeMem(rs.pClipRecs);
    }
    rs.pClipRecs = NULL;
    XlFreeMem(rs.pClipExtra);
    rs.pClipExtra = NULL;
    rs.cClipRecs = 0;
}

static void PageClipOnly(XLPDEV *pdev)
{
    XL_SetPageClip(pdev);
    XL_SetClipMode(pdev, 0);
    FreeClipPathCopy(pdev);
}

BOOL ApplyClipObj(XLPDEV *pdev, CLIPOBJ *pco)
{
    XLGSCACHE &gs = pdev->rs.gs;
    if (pdev->rs.bTabDraw)
        return TRUE;
    if (!pco) {
        gs.dwClipId = 0;
        gs.byClipDComplexity = gs.byClipFComplexity = gs.byClipIMode = gs.byClipOptions = 0;
        PageClipOnly(pdev);
        return TRUE;
    }
    const RECTL &rc = pco->rclBounds;
    if (pco->iUniq != 0 && pco->iUniq == gs.dwClipId && pco->iDComplexity == DC_RECT &&
        gs.byClipDComplexity == DC_RECT && rc.left == gs.rclClip[0] && rc.top == gs.rclClip[1] &&
        rc.right == gs.rclClip[2] && rc.bottom == gs.rclClip[3])
        return TRUE;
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
    switch (pco->iDComplexity) {
    case DC_RECT:
        XL_SetPageClip(pdev);
        XL_SetClipMode(pdev, 1);
        XL_SetClipRectangle(pdev, (SHORT)rc.left, (SHORT)rc.top, (SHORT)rc.right, (SHORT)rc.bottom);
        gs.dwPageClip = 0;
        XL_IntersectPageClip(pdev);
        FreeClipPathCopy(pdev);
        break;
    case DC_COMPLEX:
        if (PATHOBJ *ppo = CLIPOBJ_ppoGetPath(pco)) {
            WritePathObj(pdev, ppo, TRUE);
            EngDeletePath(ppo);
        }
        break;
    default:
        PageClipOnly(pdev);
        break;
    }
    return TRUE;
}
