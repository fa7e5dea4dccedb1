// The drawing, brush, font and escape handlers. Each makes its PDEV check
// and the drawing preamble; the encoder's drawing routes are not built yet,
// so each answers as it does when its route is switched off (the handled
// calls or image flags clear): FALSE, or the graphics engine's own
// simulation where that is the call's other route. The font queries answer
// as for a PDEV without resident fonts, and no private escape is known.
#include "pdbase.h"
#include "control/ddihandlers.h"
#include "control/xlcontrol.h"

#include <string.h>

namespace {

// The drawing preamble: TRUE when the call goes on to draw; otherwise the
// handler answers *pResult (TRUE without drawing under discard or in a band
// that is not drawn).
bool Preamble(XLPDEV *pdev, BOOL *pResult)
{
    pdev->bPageDrawn = 1;
    if (!(pdev->aBands[pdev->iBand < XLBAND_MAX + 1 ? pdev->iBand : 0].dwFlags & XLBAND_DRAWN) ||
        pdev->bDiscardOutput) {
        *pResult = TRUE;
        return false;
    }
    return true;
}

XLPDEV *ValidPdev(SURFOBJ *pso)
{
    XLPDEV *pdev = PdevOfSurface(pso);
    return IsValidPDEV(pdev) ? pdev : NULL;
}

// For the calls the graphics engine draws in any case: TRUE when a valid
// PDEV's preamble answers the call (*pResult) before the engine is asked.
bool AnsweredBeforeEngine(SURFOBJ *pso, BOOL *pResult)
{
    XLPDEV *pdev = ValidPdev(pso);
    return pdev && !Preamble(pdev, pResult);
}

BOOL Invalid()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// A drawing call whose encoder route is switched off: FALSE (with
// ERROR_INVALID_PARAMETER for a bad PDEV), TRUE without drawing under the
// preamble's conditions.
BOOL NotDrawn(SURFOBJ *pso)
{
    XLPDEV *pdev = ValidPdev(pso);
    if (!pdev)
        return Invalid();
    BOOL r;
    if (!Preamble(pdev, &r))
        return r;
    return FALSE;
}

// The colour adjustment and mode of the engine's stretching route.
COLORADJUSTMENT *StretchCa(XLPDEV *pdev, COLORADJUSTMENT *pca)
{
    return ((pdev->dwDevFlags & XLDEV_NO_CA) && pca) ? pca : &pdev->ca;
}

ULONG StretchMode(XLPDEV *pdev, ULONG iMode)
{
    return (pdev->dwDevFlags & XLDEV_NO_HALFTONE) ? iMode : HALFTONE;
}

}  // namespace

BOOL APIENTRY DrvBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                        RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo, POINTL *pptlBrush,
                        ROP4 rop4)
{
    XLPDEV *pdev = ValidPdev(psoTrg);
    if (!pdev)
        return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    BOOL r;
    if (!Preamble(pdev, &r))
        return r;
    return FALSE;
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                            COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                            POINTL *pptlMask, ULONG iMode)
{
    XLPDEV *pdev = ValidPdev(psoDest);
    if (!pdev)
        return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
    BOOL r;
    if (!Preamble(pdev, &r))
        return r;
    return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, StretchCa(pdev, pca), pptlHTOrg, prclDest, prclSrc,
                         pptlMask, StretchMode(pdev, iMode));
}

BOOL APIENTRY DrvStretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                               COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                               POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, DWORD rop4)
{
    XLPDEV *pdev = ValidPdev(psoDest);
    if (!pdev)
        return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                                iMode, pbo, rop4);
    BOOL r;
    if (!Preamble(pdev, &r))
        return r;
    return EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, StretchCa(pdev, pca), pptlHTOrg, prclDest, prclSrc,
                            pptlMask, StretchMode(pdev, iMode), pbo, rop4);
}

BOOL APIENTRY DrvCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclDest,
                          POINTL *pptlSrc)
{
    XLPDEV *pdev = ValidPdev(psoDest);
    if (!pdev)
        return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
    if (!psoSrc || psoSrc->iType != STYPE_BITMAP) {
        // A device surface cannot be read back: the destination turns white.
        ULONG white = pxlo ? XLATEOBJ_iXlate(pxlo, 0xFFFFFF) : 0xFFFFFF;
        return EngEraseSurface(psoDest, prclDest, white);
    }
    if (psoDest->hsurf != pdev->hsurf)
        return FALSE;
    BOOL r;
    if (!Preamble(pdev, &r))
        return r;
    if (prclDest && pptlSrc) {
        RECTL src = {pptlSrc->x, pptlSrc->y, pptlSrc->x + (prclDest->right - prclDest->left),
                     pptlSrc->y + (prclDest->bottom - prclDest->top)};
        return EngStretchBlt(psoDest, psoSrc, NULL, pco, pxlo, &pdev->ca, NULL, prclDest, &src, NULL, HALFTONE);
    }
    return pdev->nSurfaceKind == XLPDEV_SURFACE_DEVICE ? TRUE : EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

BOOL APIENTRY DrvGradientFill(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo, TRIVERTEX *pVertex, ULONG nVertex,
                              PVOID pMesh, ULONG nMesh, RECTL *prclExtents, POINTL *pptlDitherOrg, ULONG ulMode)
{
    BOOL r;
    if (AnsweredBeforeEngine(psoDest, &r))
        return r;
    return EngGradientFill(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg, ulMode);
}

BOOL APIENTRY DrvTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                         RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix)
{
    XLPDEV *pdev = ValidPdev(pso);
    if (!pdev)
        return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
    pdev->bPageDrawn = 1;
    if (pdev->bDiscardOutput)
        return TRUE;
    return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

ULONG APIENTRY DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ *pfo)
{
    (void)pfo;
    if (!IsValidPDEV(dhpdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FO_HGLYPHS;
    }
    return FO_PATHOBJ;
}

BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern, SURFOBJ *psoMask,
                              XLATEOBJ *pxlo, ULONG iHatch)
{
    (void)pbo, (void)psoPattern, (void)psoMask, (void)pxlo, (void)iHatch;
    if (!ValidPdev(psoTarget))
        return Invalid();
    return FALSE;
}

BOOL APIENTRY DrvPaint(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix)
{
    (void)pco, (void)pbo, (void)pptlBrushOrg, (void)mix;
    return NotDrawn(pso);
}

BOOL APIENTRY DrvFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix,
                          FLONG flOptions)
{
    (void)ppo, (void)pco, (void)pbo, (void)pptlBrushOrg, (void)mix, (void)flOptions;
    return NotDrawn(pso);
}

BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pboStroke,
                                   LINEATTRS *plineattrs, BRUSHOBJ *pboFill, POINTL *pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions)
{
    BOOL r;
    if (AnsweredBeforeEngine(pso, &r))
        return r;
    return EngStrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions);
}

BOOL APIENTRY DrvLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                        RECTL *prclBounds, MIX mix)
{
    (void)pco, (void)pbo, (void)x1, (void)y1, (void)x2, (void)y2, (void)prclBounds, (void)mix;
    return NotDrawn(pso);
}

BOOL APIENTRY DrvStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                            POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix)
{
    (void)ppo, (void)pco, (void)pxo, (void)pbo, (void)pptlBrushOrg, (void)plineattrs, (void)mix;
    return NotDrawn(pso);
}

// The resident-font queries: faces 1..n of the PDEV's table.
PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR *pid)
{
    (void)iFile;
    if (!IsValidPDEV(dhpdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    if (pid)
        *pid = 0;
    return QueryDevFont(&((XLPDEV *)dhpdev)->pRun->devFonts, iFace);
}

PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR *pid)
{
    (void)iFile;
    if (!IsValidPDEV(dhpdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    if (pid)
        *pid = 0;
    return QueryDevFontTree(&((XLPDEV *)dhpdev)->pRun->devFonts, iFace, iMode);
}

LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH hg, GLYPHDATA *pgd, PVOID pv,
                               ULONG cjSize)
{
    if (!IsValidPDEV(dhpdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return (LONG)FD_ERROR;
    }
    // The device metrics are written only into a buffer that holds them;
    // a glyph's query writes its GLYPHDATA only.
    FD_DEVICEMETRICS *pdm = NULL;
    if (iMode == QFD_MAXEXTENTS && pv) {
        if (cjSize < sizeof(FD_DEVICEMETRICS))
            return (LONG)FD_ERROR;
        pdm = (FD_DEVICEMETRICS *)pv;
    }
    XLPDEV *pdev = (XLPDEV *)dhpdev;
    return QueryDevFontData(&pdev->pRun->devFonts, pdev->nResY, pfo, iMode, hg, pgd, pdm);
}

VOID APIENTRY DrvDestroyFont(FONTOBJ *pfo)
{
    // Consumer data: an in-use word at byte 4 and a buffer at byte 8.
    if (!pfo || !pfo->pvConsumer)
        return;
    BYTE *data = (BYTE *)pfo->pvConsumer;
    DWORD inUse;
    memcpy(&inUse, data + 4, sizeof inUse);
    if (!inUse)
        return;
    void *buf;
    memcpy(&buf, data + 8, sizeof buf);
    XlFreeMem(buf);
    XlFreeMem(data);
    pfo->pvConsumer = NULL;
}

LONG APIENTRY DrvQueryTrueTypeOutline(DHPDEV dhpdev, FONTOBJ *pfo, HGLYPH hglyph, BOOL bMetricsOnly,
                                      GLYPHDATA *pgldt, ULONG cjBuf, TTPOLYGONHEADER *ppoly)
{
    (void)pfo, (void)hglyph, (void)bMetricsOnly, (void)pgldt, (void)cjBuf, (void)ppoly;
    if (!IsValidPDEV(dhpdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return (LONG)FD_ERROR;
    }
    return 0;
}

ULONG APIENTRY DrvEscape(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut)
{
    (void)iEsc, (void)cjIn, (void)pvIn, (void)cjOut, (void)pvOut;
    if (!ValidPdev(pso))
        SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}
