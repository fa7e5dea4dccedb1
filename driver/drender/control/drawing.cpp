// The drawing, brush and font handlers. Each drawing handler makes its PDEV
// check and the drawing preamble (the page is marked drawn; a band that is
// not drawn or discarded output answers TRUE at once), then hands the call
// to the PCL XL encoder or, where the PDEV's flags leave it to the engine,
// to the graphics engine's own simulation. Mirrored blits, masked
// StretchBltROP and gradients go through temporary engine bitmaps.
#include "pdbase.h"
#include "control/ddihandlers.h"
#include "control/xlcontrol.h"
#include "xlout/xltext.h"

#include <string.h>

namespace {

const ULONG kNoSolid = 0xFFFFFFFF;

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

BOOL Invalid()
{
    SetLastError(ERROR_INVALID_PARAMETER);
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

// The ternary raster operation of a mix's foreground binary one.
DWORD Rop3OfMix(MIX mix)
{
    return (ConvRop2ToRop3(mix & 0xFF) >> 16) & 0xFF;
}

SHORT Clamp16(LONG v)
{
    return (SHORT)(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

XLBOX16 Box16(const RECTL &rc)
{
    XLBOX16 b = {Clamp16(rc.left), Clamp16(rc.top), Clamp16(rc.right), Clamp16(rc.bottom)};
    return b;
}

// Makes sure a pattern brush is realised before the encoder reads it: 0 for
// no brush, a realisation that is not valid or of a kind the encoder does
// not draw; 1 otherwise (a solid colour, or a realisation the engine could
// not make).
int RealizeBrushObj(XLPDEV *pdev, BRUSHOBJ *pbo)
{
    (void)pdev;
    if (!pbo)
        return 0;
    XLRBRUSH *prb = (XLRBRUSH *)pbo->pvRbrush;
    if (!prb) {
        if (pbo->iSolidColor != kNoSolid)
            return 1;
        prb = (XLRBRUSH *)BRUSHOBJ_pvGetRbrush(pbo);
        if (!prb)
            return 1;
    }
    if (!prb->dwValid)
        return 0;
    switch (prb->sKind) {
    case XLRB_SOLID_DARK:
    case XLRB_SOLID:
    case XLRB_HATCH:
    case XLRB_PATTERN:
        return 1;
    default:
        return 0;
    }
}

// ---- temporary bitmaps ---------------------------------------------------------------

// An engine bitmap of the call's own, locked while it is used.
struct TempBitmap {
    HBITMAP hbm = NULL;
    SURFOBJ *so = NULL;

    bool Create(SIZEL siz, ULONG fmt, FLONG fl, HDEV hdev)
    {
        if (siz.cx <= 0 || siz.cy <= 0)
            return false;
        hbm = EngCreateBitmap(siz, 0, fmt, fl, NULL);
        if (!hbm)
            return false;
        if (hdev && !EngAssociateSurface((HSURF)hbm, hdev, 0)) {
            Free();
            return false;
        }
        so = EngLockSurface((HSURF)hbm);
        if (!so) {
            Free();
            return false;
        }
        return true;
    }
    void Free()
    {
        if (so)
            EngUnlockSurface(so);
        if (hbm)
            EngDeleteSurface((HSURF)hbm);
        so = NULL;
        hbm = NULL;
    }
    ~TempBitmap() { Free(); }
};

BYTE *ScanLine(SURFOBJ *pso, LONG y)
{
    return (BYTE *)pso->pvScan0 + (LONGLONG)y * pso->lDelta;
}

// One row with its pixels in the opposite order. Only the row's own pixels
// move: pixel x goes to width - 1 - x, and the padding after the last pixel
// stays padding (zero), so a 1- or 4-bpp row whose stride holds more than
// its pixels is not shifted by the padding bits.
void MirrorPixels(const BYTE *src, BYTE *dst, LONG width, DWORD bpp)
{
    if (bpp == 1) {
        for (LONG x = 0; x < width; ++x)
            if (src[x >> 3] & (0x80 >> (x & 7))) {
                LONG m = width - 1 - x;
                dst[m >> 3] |= (BYTE)(0x80 >> (m & 7));
            }
    } else if (bpp == 4) {
        for (LONG x = 0; x < width; ++x) {
            BYTE v = (x & 1) ? (BYTE)(src[x >> 1] & 0x0F) : (BYTE)(src[x >> 1] >> 4);
            LONG m = width - 1 - x;
            dst[m >> 1] |= (m & 1) ? v : (BYTE)(v << 4);
        }
    } else {
        DWORD n = bpp / 8;
        for (LONG x = 0; x < width; ++x)
            memcpy(dst + (size_t)(width - 1 - x) * n, src + (size_t)x * n, n);
    }
}

// A mirrored copy of a bitmap: scan line y of the copy is scan line y (or
// height - 1 - y with a vertical mirror) of the source, its pixels
// reversed with a horizontal mirror. Formats of 1 to 32 bits only.
bool MakeMirroredCopy(SURFOBJ *psoSrc, bool bHorz, bool bVert, TempBitmap *ptmp)
{
    DWORD bpp = BitsOfFormat(psoSrc->iBitmapFormat);
    if (!bpp || !psoSrc->pvScan0)
        return false;
    SIZEL siz = psoSrc->sizlBitmap;
    if (!ptmp->Create(siz, psoSrc->iBitmapFormat, BMF_TOPDOWN | BMF_NOZEROINIT, NULL))
        return false;
    SURFOBJ *dst = ptmp->so;
    DWORD rowBytes = (DWORD)(((ULONGLONG)siz.cx * bpp + 7) / 8);
    DWORD stride = (DWORD)(dst->lDelta < 0 ? -dst->lDelta : dst->lDelta);
    for (LONG y = 0; y < siz.cy; ++y) {
        const BYTE *s = ScanLine(psoSrc, bVert ? siz.cy - 1 - y : y);
        BYTE *d = ScanLine(dst, y);
        memset(d, 0, stride);
        if (bHorz)
            MirrorPixels(s, d, siz.cx, bpp);
        else
            memcpy(d, s, rowBytes);
    }
    return true;
}

// The destination put in order (left <= right, top <= bottom) with the
// mirrors it asked for.
RECTL OrderedRect(const RECTL &rc, bool *pHorz, bool *pVert)
{
    RECTL r = rc;
    *pHorz = r.right < r.left;
    *pVert = r.bottom < r.top;
    if (*pHorz) {
        r.left = rc.right;
        r.right = rc.left;
    }
    if (*pVert) {
        r.top = rc.bottom;
        r.bottom = rc.top;
    }
    return r;
}

// The encoder's image operation for a stretching blit, the source mirrored
// first when the destination runs right to left or bottom to top. Without a
// mirrored copy (a format that has none, no memory) the destination goes to
// the encoder as it came and the encoder writes the rows mirrored itself.
BOOL StretchThroughEncoder(XLPDEV *pdev, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo, COLORADJUSTMENT *pca,
                           POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc, BRUSHOBJ *pbo, ROP4 rop4)
{
    XLENC *pe = PdevEnc(pdev);
    if (!psoSrc || !prclDest)
        return StretchBltImage(pe, pco, psoSrc, NULL, NULL, prclDest, pxlo, pca, pptlHTOrg, pbo, rop4, FALSE, FALSE);
    RECTL src = prclSrc ? *prclSrc : RECTL{0, 0, psoSrc->sizlBitmap.cx, psoSrc->sizlBitmap.cy};
    bool horz, vert;
    RECTL dst = OrderedRect(*prclDest, &horz, &vert);
    TempBitmap copy;
    SURFOBJ *from = psoSrc;
    if ((horz || vert) && MakeMirroredCopy(psoSrc, horz, vert, &copy)) {
        from = copy.so;
        LONG W = psoSrc->sizlBitmap.cx, H = psoSrc->sizlBitmap.cy;
        if (horz) {
            LONG l = W - src.right, r = W - src.left;
            src.left = l;
            src.right = r;
        }
        if (vert) {
            LONG t = H - src.bottom, b = H - src.top;
            src.top = t;
            src.bottom = b;
        }
    } else {
        dst = *prclDest;
    }
    SIZEL siz = {src.right - src.left, src.bottom - src.top};
    POINTL org = {src.left, src.top};
    return StretchBltImage(pe, pco, from, &siz, &org, &dst, pxlo, pca, pptlHTOrg, pbo, rop4, FALSE, FALSE);
}

// The halftone origin of a temporary bitmap: moved by the band's origin
// unless one of its coordinates is negative.
POINTL BandHalftoneOrigin(XLPDEV *pdev, const POINTL *pptl)
{
    POINTL p = pptl ? *pptl : POINTL{0, 0};
    if (p.x >= 0 && p.y >= 0) {
        p.x -= pdev->ptlBandOrigin.x;
        p.y -= pdev->ptlBandOrigin.y;
    }
    return p;
}

void OffsetRect(RECTL *prc, LONG dx, LONG dy)
{
    prc->left += dx;
    prc->right += dx;
    prc->top += dy;
    prc->bottom += dy;
}

// The clip of a drawing made into a temporary bitmap whose origin is the
// point (x, y) of the page: a rectangle clip is moved to the bitmap's origin
// until Restore; a region the engine keeps cannot be moved with the bitmap,
// so the whole area is drawn (Get answers null) and the device clips the
// image.
class ClipAtBitmap {
public:
    ClipAtBitmap(CLIPOBJ *pco, LONG x, LONG y)
        : m_pco(pco), m_moved(pco && pco->iDComplexity == DC_RECT),
          m_region(pco && pco->iDComplexity != DC_RECT && pco->iDComplexity != DC_TRIVIAL)
    {
        if (m_moved) {
            m_saved = pco->rclBounds;
            OffsetRect(&pco->rclBounds, -x, -y);
        }
    }
    ~ClipAtBitmap() { Restore(); }
    ClipAtBitmap(const ClipAtBitmap &) = delete;
    ClipAtBitmap &operator=(const ClipAtBitmap &) = delete;
    CLIPOBJ *Get() const { return m_region ? NULL : m_pco; }
    void Restore()
    {
        if (m_moved)
            m_pco->rclBounds = m_saved;
        m_moved = false;
    }

private:
    CLIPOBJ *m_pco;
    bool m_moved;
    bool m_region;
    RECTL m_saved = {0, 0, 0, 0};
};

// ---- the host application -------------------------------------------------------------

// An old presentation host paints a white page background with its first
// blit of every page.
bool IsOldPresentationHost(const OEMDEV *poem)
{
    static const char kName[] = "POWERPNT.EXE";
    for (size_t i = 0; i < sizeof kName; ++i) {
        WCHAR c = i < 16 ? poem->szAppName[i] : 0;
        if (c >= 'a' && c <= 'z')
            c = (WCHAR)(c - 'a' + 'A');
        if (c != (WCHAR)(BYTE)kName[i])
            return false;
    }
    return poem->dwAppVersion < 12;
}

// ---- text ----------------------------------------------------------------------------

BOOL RealizeForText(void *pvCtx, BRUSHOBJ *pbo)
{
    return RealizeBrushObj((XLPDEV *)pvCtx, pbo);
}

void TextSettings(XLPDEV *pdev, XLTEXTSETTINGS *pset)
{
    const OEMDEV &oem = *PdevOem(pdev);
    memset(pset, 0, sizeof *pset);
    pset->nTTFont = oem.nTTFont;
    pset->nFontDownLoad = oem.nFontDownLoad;
    pset->wSubFontEntryNum = (WORD)OEMDevSubstRows(&oem);
    for (UINT i = 0; i < pset->wSubFontEntryNum; ++i) {
        pset->adwSubKey[i] = (DWORD)oem.SubTTFontNameNumber[i];
        pset->abySubFamily[i] = (BYTE)OEMDevSubstFamily(&oem, i);
    }
    pset->nResoH = pdev->nResX;
    pset->nResoV = pdev->nResY;
    pset->bWmkBkGrnd = oem.WmkInfo.bBkGrnd != 0;
    pset->nWmkDrawType = PdevEnc(pdev)->nWmkDrawType;
}

}  // namespace

// ---- blits -------------------------------------------------------------------------------

BOOL APIENTRY DrvBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                        RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo, POINTL *pptlBrush,
                        ROP4 rop4)
{
    XLPDEV *pdev = ValidPdev(psoTrg);
    if (!pdev)
        return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    const bool firstOfPage = pdev->bPageDrawn == 0;
    BOOL r;
    if (!Preamble(pdev, &r))
        return r;
    const OEMDEV *poem = PdevOem(pdev);
    if (firstOfPage && poem->bPPTRmvWhiteBkg && pbo && pbo->iSolidColor != kNoSolid &&
        IsOldPresentationHost(poem)) {
        // The white page background such a host paints first.
        DWORD rop3 = rop4 & 0xFF;
        ULONG c = pbo->iSolidColor;
        if ((rop3 == 0x0F && c == 0) || (rop3 == 0xF0 && c == 0xFFFFFF) || rop3 == 0xFF)
            return TRUE;
    }
    if (!(pdev->dwHandledCalls & XLCALL_BITBLT))
        return FALSE;
    return BitBltImage(PdevEnc(pdev), psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush,
                       rop4 & 0xFF);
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
    if (pdev->dwImageFlags & XLIMG_ENCODER_BLT)
        return StretchThroughEncoder(pdev, psoSrc, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, NULL, 0xCCCC);
    return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, StretchCa(pdev, pca), pptlHTOrg, prclDest, prclSrc,
                         pptlMask, StretchMode(pdev, iMode));
}

namespace {

// A masked StretchBltROP: the engine draws it into a white 24-bit bitmap of
// the destination's size, which then goes to the encoder as an image.
// FALSE in *pDone when the bitmap cannot be made (the caller goes on
// without the mask).
BOOL MaskedStretchBltROP(XLPDEV *pdev, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                         COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                         POINTL *pptlMask, BRUSHOBJ *pbo, DWORD rop4, bool *pDone)
{
    bool horz, vert;
    RECTL dst = OrderedRect(*prclDest, &horz, &vert);
    SIZEL siz = {dst.right - dst.left, dst.bottom - dst.top};
    TempBitmap tmp;
    *pDone = false;
    if (!tmp.Create(siz, BMF_24BPP, BMF_TOPDOWN, pdev->hdev))
        return FALSE;
    *pDone = true;
    // Paper white where the mask keeps the destination.
    RECTL all = {0, 0, siz.cx, siz.cy};
    EngEraseSurface(tmp.so, &all, 0xFFFFFF);

    // The destination and the clip at the bitmap's origin.
    RECTL shifted = *prclDest;
    OffsetRect(&shifted, -dst.left, -dst.top);
    ClipAtBitmap clip(pco, dst.left, dst.top);
    COLORADJUSTMENT *ca = (pdev->dwImageFlags & XLIMG_ENCODER_BLTROP) ? pca : StretchCa(pdev, pca);
    POINTL ht = BandHalftoneOrigin(pdev, pptlHTOrg);
    BOOL ok = EngStretchBltROP(tmp.so, psoSrc, psoMask, clip.Get(), pxlo, ca, &ht, &shifted, prclSrc, pptlMask,
                               HALFTONE, pbo, rop4);
    clip.Restore();
    if (!ok)
        return FALSE;
    POINTL org = {0, 0};
    return StretchBltImage(PdevEnc(pdev), pco, tmp.so, &siz, &org, &dst, NULL, NULL, NULL, NULL, 0xCCCC, FALSE,
                           TRUE);
}

}  // namespace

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
    if (psoMask && prclDest) {
        bool done;
        BOOL ok = MaskedStretchBltROP(pdev, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                                      pbo, rop4, &done);
        if (done)
            return ok;
    }
    if (pdev->dwImageFlags & XLIMG_ENCODER_BLTROP)
        return StretchThroughEncoder(pdev, psoSrc, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pbo, rop4);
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
        SIZEL siz = {prclDest->right - prclDest->left, prclDest->bottom - prclDest->top};
        if (pdev->dwImageFlags & XLIMG_ENCODER_BLT) {
            // The whole bitmap when it has the destination's area.
            const SIZEL &bm = psoSrc->sizlBitmap;
            if ((LONGLONG)bm.cx * bm.cy == (LONGLONG)siz.cx * siz.cy)
                siz = bm;
            return StretchBltImage(PdevEnc(pdev), pco, psoSrc, &siz, pptlSrc, prclDest, pxlo, NULL, NULL, NULL,
                                   0xCCCC, FALSE, FALSE);
        }
        RECTL src = {pptlSrc->x, pptlSrc->y, pptlSrc->x + siz.cx, pptlSrc->y + siz.cy};
        return EngStretchBlt(psoDest, psoSrc, NULL, pco, pxlo, &pdev->ca, NULL, prclDest, &src, NULL, HALFTONE);
    }
    return pdev->nSurfaceKind == XLPDEV_SURFACE_DEVICE ? TRUE : EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

namespace {

// A gradient drawn into a bitmap of the extents' width.  The engine draws
// the rows [yTop, yTop + cRows) of the extents at the bitmap's top: the
// vertices (a copy of the caller's), the extents, the clip bounds and the
// dither origin are moved by that corner on the page, so the rows have the
// pixels a bitmap of the whole extents has there.  A gradient whose rows
// are of two kinds only (the gradient's row, inside its rectangles, and the
// white row outside them) keeps one row of each kind and makes every band
// of them without the engine.
struct GradientBand {
    SURFOBJ *so = NULL;
    CLIPOBJ *pco = NULL;
    RECTL ext = {0, 0, 0, 0}; // the extents on the page
    const TRIVERTEX *pVertex = NULL;
    TRIVERTEX *pv = NULL;     // the vertices moved to the band
    ULONG nVertex = 0;
    PVOID pMesh = NULL;
    ULONG nMesh = 0;
    ULONG ulMode = 0;
    POINTL dither = {0, 0};
    // Rows of two kinds: the rows [yFill, yFillEnd) of the extents are
    // pFillRow, every other row pWhiteRow.
    bool bTwoRows = false;
    LONG yFill = 0, yFillEnd = 0;
    BYTE *pFillRow = NULL, *pWhiteRow = NULL;
};

const LONG kGradientBandBytes = 1 << 20;

// Whether the gradient's rows are of two kinds only, and which rows of the
// extents are the gradient's: a horizontal rectangle gradient whose
// rectangles all span the same rows, under no clip or a rectangle one (a
// region clip is left to the device: the bitmap is drawn whole).
bool GradientTwoRows(const CLIPOBJ *pco, const RECTL &ext, const TRIVERTEX *pv, ULONG nVertex, PVOID pMesh,
                     ULONG nMesh, ULONG ulMode, LONG *pyFill, LONG *pyFillEnd)
{
    if (ulMode != GRADIENT_FILL_RECT_H || !pv || !pMesh)
        return false;
    const GRADIENT_RECT *pr = (const GRADIENT_RECT *)pMesh;
    LONGLONG top = 0, bottom = 0;
    bool any = false;
    for (ULONG i = 0; i < nMesh; ++i) {
        if (pr[i].UpperLeft >= nVertex || pr[i].LowerRight >= nVertex)
            return false;
        const TRIVERTEX &a = pv[pr[i].UpperLeft], &b = pv[pr[i].LowerRight];
        if (a.x == b.x || a.y == b.y)
            continue;   // draws nothing
        const LONG t = a.y < b.y ? a.y : b.y, u = a.y < b.y ? b.y : a.y;
        if (any && (t != top || u != bottom))
            return false;
        top = t;
        bottom = u;
        any = true;
    }
    if (!any)
        return false;
    if (pco && pco->iDComplexity == DC_RECT) {
        if (pco->rclBounds.top > top) top = pco->rclBounds.top;
        if (pco->rclBounds.bottom < bottom) bottom = pco->rclBounds.bottom;
    }
    top -= ext.top;
    bottom -= ext.top;
    const LONG cy = ext.bottom - ext.top;
    if (top < 0) top = 0;
    if (bottom > cy) bottom = cy;
    if (top >= bottom)
        return false;
    *pyFill = (LONG)top;
    *pyFillEnd = (LONG)bottom;
    return true;
}

BOOL EngineGradientBand(GradientBand &g, LONG yTop, LONG cRows)
{
    RECTL rows = {0, 0, g.so->sizlBitmap.cx, cRows};
    EngEraseSurface(g.so, &rows, 0xFFFFFFFF);
    const LONG dx = g.ext.left, dy = g.ext.top + yTop;
    // Moved in 64 bits and held within 32: a vertex far off the page stays
    // far off it.
    auto moved = [](LONG v, LONGLONG by) {
        const LONGLONG lo = -2147483647LL - 1, hi = 2147483647LL;
        const LONGLONG m = (LONGLONG)v - by;
        return (LONG)(m < lo ? lo : m > hi ? hi : m);
    };
    for (ULONG i = 0; i < g.nVertex; ++i) {
        g.pv[i] = g.pVertex[i];
        g.pv[i].x = moved(g.pVertex[i].x, dx);
        g.pv[i].y = moved(g.pVertex[i].y, (LONGLONG)g.ext.top + yTop);
    }
    RECTL shifted = {0, -yTop, g.ext.right - g.ext.left, g.ext.bottom - g.ext.top - yTop};
    ClipAtBitmap clip(g.pco, dx, dy);
    POINTL dither = {g.dither.x, g.dither.y - yTop};
    return EngGradientFill(g.so, clip.Get(), NULL, g.pv, g.nVertex, g.pMesh, g.nMesh, &shifted, &dither, g.ulMode);
}

const BYTE *GradientRow(void *pv, LONG y)
{
    const GradientBand &g = *(const GradientBand *)pv;
    return y >= g.yFill && y < g.yFillEnd ? g.pFillRow : g.pWhiteRow;
}

BOOL DrawGradientBand(void *pv, LONG yTop, LONG cRows)
{
    GradientBand &g = *(GradientBand *)pv;
    if (!g.bTwoRows)
        return EngineGradientBand(g, yTop, cRows);
    const SIZE_T cb = (SIZE_T)g.so->sizlBitmap.cx * 4;
    for (LONG r = 0; r < cRows; ++r)
        memcpy(ScanLine(g.so, r), GradientRow(pv, yTop + r), cb);
    return TRUE;
}

// The engine draws the two-row gradient once, over rows that hold a row of
// each kind the extents have; the two are kept.  The engine's drawings are
// as many as for a bitmap of the whole extents (each one counts in the
// unique numbers of the surfaces made after it, which become the job's
// pattern ids).
BOOL KeepGradientRows(GradientBand &g, LONG cy)
{
    const LONG cRows = g.so->sizlBitmap.cy;
    // The first band draws a white row first where one comes before the
    // gradient's rows, else its last gradient row then a white one.
    const LONG yAt = g.yFill > 0 ? g.yFill - 1 : g.yFillEnd < cy ? g.yFillEnd - 1 : 0;
    if (cRows < 2 || !EngineGradientBand(g, yAt, cRows))
        return FALSE;
    const SIZE_T cb = (SIZE_T)g.so->sizlBitmap.cx * 4;
    g.pFillRow = (BYTE *)XlAllocMem(cb * 2, FALSE);
    if (!g.pFillRow)
        return FALSE;
    g.pWhiteRow = g.pFillRow + cb;
    // A white row then a gradient row, or a gradient row then a white one
    // (or a gradient row only).
    memcpy(g.pFillRow, ScanLine(g.so, g.yFill > 0 ? 1 : 0), cb);
    memcpy(g.pWhiteRow, ScanLine(g.so, g.yFill > 0 ? 0 : 1), cb);
    return TRUE;
}

// The gradient's own shape as the clip: its triangles or rectangles.
BOOL GradientShapeClip(XLENC *pe, const TRIVERTEX *pv, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode)
{
    BOOL ok = XL_SetPageClip(pe) && XL_SetClipMode(pe, eEvenOdd) && XL_WriteOperator(pe, XLOP_NewPath);
    for (ULONG i = 0; i < nMesh && ok; ++i) {
        if (ulMode == GRADIENT_FILL_TRIANGLE) {
            const GRADIENT_TRIANGLE &t = ((const GRADIENT_TRIANGLE *)pMesh)[i];
            if (t.Vertex1 >= nVertex || t.Vertex2 >= nVertex || t.Vertex3 >= nVertex)
                continue;
            XLPOINT16 pts[2] = {{Clamp16(pv[t.Vertex2].x), Clamp16(pv[t.Vertex2].y)},
                                {Clamp16(pv[t.Vertex3].x), Clamp16(pv[t.Vertex3].y)}};
            ok = XL_SetCursor(pe, Clamp16(pv[t.Vertex1].x), Clamp16(pv[t.Vertex1].y)) && XL_LinePath(pe, 2, pts) &&
                 XL_CloseSubPath(pe);
        } else {
            const GRADIENT_RECT &g = ((const GRADIENT_RECT *)pMesh)[i];
            if (g.UpperLeft >= nVertex || g.LowerRight >= nVertex)
                continue;
            RECTL rc = {pv[g.UpperLeft].x, pv[g.UpperLeft].y, pv[g.LowerRight].x, pv[g.LowerRight].y};
            XLBOX16 box = Box16(rc);
            ok = XL_RectanglePath(pe, &box);
        }
    }
    return ok && XL_SetClipReplace(pe);
}

}  // namespace

BOOL APIENTRY DrvGradientFill(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo, TRIVERTEX *pVertex, ULONG nVertex,
                              PVOID pMesh, ULONG nMesh, RECTL *prclExtents, POINTL *pptlDitherOrg, ULONG ulMode)
{
    XLPDEV *pdev = ValidPdev(psoDest);
    if (!pdev)
        return EngGradientFill(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg,
                               ulMode);
    BOOL r;
    if (!Preamble(pdev, &r))
        return r;
    if (!pptlDitherOrg || !prclExtents)
        return EngGradientFill(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg,
                               ulMode);
    // The bitmap covers the extents within the surface and the page only:
    // extents near the 32-bit limits (a large transform) would overflow its
    // size.
    RECTL ext = *prclExtents;
    const LONG cxMax = psoDest->sizlBitmap.cx > pdev->geomPage.cxPaperDots ? psoDest->sizlBitmap.cx
                                                                          : pdev->geomPage.cxPaperDots;
    const LONG cyMax = psoDest->sizlBitmap.cy > pdev->geomPage.cyPaperDots ? psoDest->sizlBitmap.cy
                                                                          : pdev->geomPage.cyPaperDots;
    if (ext.left < 0) ext.left = 0;
    if (ext.top < 0) ext.top = 0;
    if (ext.right > cxMax) ext.right = cxMax;
    if (ext.bottom > cyMax) ext.bottom = cyMax;
    if (ext.right <= ext.left || ext.bottom <= ext.top)
        return TRUE;   // nothing of it lies on the page
    const SIZEL siz = {ext.right - ext.left, ext.bottom - ext.top};
    // A gradient whose rows are of two kinds (a horizontal one) is sent a
    // band of rows at a time from one bitmap of a band's size: the job is
    // the one a bitmap of the whole extents gives, without a bitmap of that
    // size (a page-wide gradient would take 15 MB at 600 dpi).  Any other
    // is drawn whole.
    GradientBand g;
    g.bTwoRows = GradientTwoRows(pco, ext, pVertex, nVertex, pMesh, nMesh, ulMode, &g.yFill, &g.yFillEnd);
    const LONGLONG rowBytes = (LONGLONG)siz.cx * 4;
    const LONG bandRows = rowBytes >= kGradientBandBytes / 2 ? 2 : (LONG)(kGradientBandBytes / rowBytes);
    if (bandRows >= siz.cy)
        g.bTwoRows = false;
    const SIZEL band = {siz.cx, g.bTwoRows ? bandRows : siz.cy};
    TempBitmap tmp;
    if (!tmp.Create(band, BMF_32BPP, BMF_TOPDOWN, pdev->hdev))
        return EngGradientFill(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg,
                               ulMode);
    g.so = tmp.so;
    g.pco = pco;
    g.ext = ext;
    g.pVertex = pVertex;
    g.nVertex = nVertex;
    g.pMesh = pMesh;
    g.nMesh = nMesh;
    g.ulMode = ulMode;
    g.dither = BandHalftoneOrigin(pdev, pptlDitherOrg);
    if (nVertex) {
        if (!pVertex || nVertex > 0x7FFFFFFF / sizeof(TRIVERTEX))
            return FALSE;
        g.pv = (TRIVERTEX *)XlAllocMem((SIZE_T)nVertex * sizeof(TRIVERTEX), FALSE);
        if (!g.pv)
            return FALSE;
    }
    // The engine draws before anything is written: a gradient it refuses
    // leaves no image.
    XLBANDSOURCE src = {tmp.so, band.cy, siz.cy, DrawGradientBand, &g, 0, 0};
    BOOL ok;
    if (g.bTwoRows) {
        ok = KeepGradientRows(g, siz.cy);
        src.pfnRow = GradientRow;
    } else {
        ok = EngineGradientBand(g, 0, band.cy);
        src.cDrawn = band.cy;
    }
    if (ok) {
        XLENC *pe = PdevEnc(pdev);
        if (nVertex && pMesh && nMesh) {
            // Drawn inside the gradient's own shape; the next call sends its
            // own clip again.
            if (GradientShapeClip(pe, pVertex, nVertex, pMesh, nMesh, ulMode))
                StretchBltBands(pe, NULL, &src, &ext, TRUE);
            XL_ForgetClip(pe);
        } else {
            StretchBltBands(pe, pco, &src, &ext, FALSE);
        }
    }
    XlFreeMem(g.pFillRow);
    XlFreeMem(g.pv);
    return ok;
}

// ---- text ----------------------------------------------------------------------------------

BOOL APIENTRY DrvTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                         RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix)
{
    XLPDEV *pdev = ValidPdev(pso);
    if (!pdev)
        return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
    pdev->bPageDrawn = 1;
    if (pdev->bDiscardOutput)
        return TRUE;
    XLENC *pe = PdevEnc(pdev);
    // The job's soft-font list, made with the first text that needs it.
    if (!pe->gs.pSoftFonts)
        XL_CreateSoftFontList(pe);
    XLTEXTSETTINGS set;
    TextSettings(pdev, &set);
    XLTEXTCTX ctx;
    ctx.pe = pe;
    ctx.pSet = &set;
    ctx.pDevFonts = &pdev->pRun->devFonts;
    ctx.ops.pfnApplyBrush = ApplyBrush;
    ctx.ops.pfnApplyPen = ApplyPen;
    ctx.ops.pfnRealizeBrush = RealizeForText;
    ctx.ops.pvCtx = pdev;
    return RenderTextOut(&ctx, pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

ULONG APIENTRY DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ *pfo)
{
    if (!IsValidPDEV(dhpdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FO_HGLYPHS;
    }
    if (!pfo)
        return FO_HGLYPHS;
    XLPDEV *pdev = (XLPDEV *)dhpdev;
    IFIMETRICS *ifi = FONTOBJ_pifi(pfo);
    const FLONG type = pfo->flFontType;
    const BYTE weight = ifi ? ifi->panose.bWeight : 0;
    const bool lightBold = (type & FO_SIM_BOLD) && weight >= 2 && weight <= 4;
    if (type & FO_DBCS_FONT) {
        if (!ifi || ifi->jWinCharSet != SHIFTJIS_CHARSET)
            return FO_GLYPHBITS;
        if (lightBold)
            return FO_PATHOBJ;
    }
    if (type & FO_TYPE_RASTER)
        return FO_PATHOBJ;
    if (type & (FO_TYPE_DEVICE | FO_TYPE_TRUETYPE)) {
        if (lightBold)
            return FO_PATHOBJ;
    } else if ((type & FO_POSTSCRIPT) || (ifi && (ifi->flInfo & 0x80000000u))) {
        LONG dpi = PdevOem(pdev)->nResoV;
        if (dpi > 0 && ifi) {
            LONG h = GetXformedFontHeight(pfo, FONTOBJ_pxoGetXform(pfo), (WORD)ifi->fwdUnitsPerEm);
            LONG points = ((LONGLONG)h * 720 / dpi + 9) / 10;
            if (points >= 100)
                return FO_PATHOBJ;
        }
        if ((type & FO_SIM_BOLD) && weight < 5)
            return FO_PATHOBJ;
    }
    if ((type & 0xF) == 0 && pfo->iTTUniq == 0)
        return FO_PATHOBJ;
    return FO_HGLYPHS;
}

// ---- brushes -------------------------------------------------------------------------------

namespace {

// Entry i of a colour translation's table, or dflt without a table.
ULONG TableEntry(XLATEOBJ *pxlo, ULONG i, ULONG dflt)
{
    if (pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate && i < pxlo->cEntries)
        return pxlo->pulXlate[i];
    return dflt;
}

ULONG TableCount(XLATEOBJ *pxlo)
{
    return (pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate) ? pxlo->cEntries : 0;
}

// A realisation of cb bytes from the engine, its header built by the
// encoder. Null with ERROR_INSUFFICIENT_BUFFER.
XLRBRUSH *AllocRealization(XLPDEV *pdev, BRUSHOBJ *pbo, SIZE_T cb, const XLBRUSHDESC &bd)
{
    if (cb > 0xFFFFFFFFu) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return NULL;
    }
    XLRBRUSH *prb = (XLRBRUSH *)BRUSHOBJ_pvAllocRbrush(pbo, (ULONG)cb);
    if (!prb) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return NULL;
    }
    BuildRealizedBrush(PdevEnc(pdev), &bd, prb);
    return prb;
}

// The colour table behind the header: every entry of the translation, and
// white for the entries beyond them up to the count the table word gives,
// so the encoder never reads past the table.
void StoreTable(XLRBRUSH *prb, XLATEOBJ *pxlo, ULONG count, ULONG entries)
{
    ULONG *table = (ULONG *)((BYTE *)prb + prb->dwColorTableOffset);
    for (ULONG i = 0; i < entries; ++i)
        table[i] = i < count ? pxlo->pulXlate[i] : 0xFFFFFF;
}

SHORT PatternId(SURFOBJ *pso)
{
    return pso->iUniq ? (SHORT)(pso->iUniq & 0xFFFF) : (SHORT)-2;
}

}  // namespace

BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern, SURFOBJ *psoMask,
                              XLATEOBJ *pxlo, ULONG iHatch)
{
    (void)psoMask;
    XLPDEV *pdev = ValidPdev(psoTarget);
    if (!pdev)
        return Invalid();
    const ULONG count = TableCount(pxlo);
    // Entries stored: the table word's count (the count with bit 1 set).
    const ULONG entries = count ? (count | XLRB_TABLE) : 0;
    XLBRUSHDESC bd;
    memset(&bd, 0, sizeof bd);

    if (iHatch < HS_DDI_MAX) {
        bd.wKind = XLBD_HATCH;
        bd.sPatternId = psoPattern ? PatternId(psoPattern) : (SHORT)-2;
        bd.dwColor = TableEntry(pxlo, 1, 0);
        bd.dwBkColor = TableEntry(pxlo, 0, 0xFFFFFF);
        bd.wHatch = (WORD)iHatch;
        XLRBRUSH *prb = AllocRealization(pdev, pbo, sizeof(XLRBRUSH) + (SIZE_T)entries * 4, bd);
        if (!prb)
            return FALSE;
        prb->dwColorTableOffset = sizeof(XLRBRUSH);
        if (entries) {
            prb->dwColorTable = entries;
            StoreTable(prb, pxlo, count, entries);
        }
        return TRUE;
    }

    if (psoPattern) {
        SURFOBJ *pat = psoPattern;
        XLATEOBJ *xlo = pxlo;
        ULONG n = count, stored = entries;
        TempBitmap grey;
        DWORD bpp = BitsOfFormat(pat->iBitmapFormat);
        const OEMDEV *poem = PdevOem(pdev);
        if (poem->nColorMode == OEMDEV_COLOR_GREY && bpp > 8) {
            // Greyscale output: an 8-bit grey (or black-and-white) copy.
            if (!grey.Create(pat->sizlBitmap, BMF_8BPP, BMF_TOPDOWN, NULL))
                return FALSE;
            POINTL org = {0, 0};
            bool black = poem->bPrintBlack && poem->nPrintBlack == 1 && !pdev->bWmkDrawing;
            BOOL ok = black ? ConvBitmapToBlack(PdevEnc(pdev), pat, &pat->sizlBitmap, &org, pxlo, grey.so)
                            : ConvBitmapToGray(PdevEnc(pdev), pat, &pat->sizlBitmap, &org, pxlo, grey.so);
            if (!ok)
                return FALSE;
            pat = grey.so;
            bpp = 8;
            xlo = NULL;
            n = stored = 0;
        }
        if (!bpp || !pat->pvScan0 || pat->sizlBitmap.cx <= 0 || pat->sizlBitmap.cy <= 0)
            return FALSE;
        const LONG cx = pat->sizlBitmap.cx, cy = pat->sizlBitmap.cy;
        const DWORD rowBits = bpp <= 8 ? (DWORD)cx * bpp : (DWORD)cx * 24;
        const ULONGLONG rowBytes = (((ULONGLONG)rowBits + 31) / 32) * 4;
        const ULONGLONG cbBits = rowBytes * (ULONGLONG)cy;
        if (cbBits > 0x7FFFFFFF) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        bd.wKind = XLBD_PATTERN;
        bd.sPatternId = PatternId(psoPattern);
        bd.dwColor = n ? xlo->pulXlate[0] : 0;
        bd.dwBkColor = n > 1 ? xlo->pulXlate[1] : 0;
        XLRBRUSH *prb = AllocRealization(pdev, pbo, sizeof(XLRBRUSH) + (SIZE_T)cbBits + (SIZE_T)stored * 4, bd);
        if (!prb)
            return FALSE;
        prb->dwColorTable = stored;
        prb->dwColorTableOffset = (DWORD)(sizeof(XLRBRUSH) + cbBits);
        prb->cxPattern = cx;
        prb->cyPattern = cy;
        BYTE *bits = (BYTE *)prb + sizeof(XLRBRUSH);
        if (bpp == 16 || bpp == 32) {
            // Translated pixel by pixel into RGB, stored top-down.
            for (LONG y = 0; y < cy; ++y) {
                const BYTE *s = ScanLine(pat, y);
                BYTE *d = bits + (size_t)y * rowBytes;
                for (LONG x = 0; x < cx; ++x) {
                    ULONG v = bpp == 16 ? (ULONG)(s[2 * x] | (s[2 * x + 1] << 8))
                                        : (ULONG)(s[4 * x] | (s[4 * x + 1] << 8) | (s[4 * x + 2] << 16) |
                                                  ((ULONG)s[4 * x + 3] << 24));
                    ULONG c = xlo ? XLATEOBJ_iXlate(xlo, v) : v;
                    d[3 * x] = (BYTE)c;
                    d[3 * x + 1] = (BYTE)(c >> 8);
                    d[3 * x + 2] = (BYTE)(c >> 16);
                }
            }
            prb->iBitmapFormat = BMF_24BPP;
            prb->flFlags = 1;
        } else {
            // The rows as they are, in the surface's memory order.
            const BYTE *first = pat->lDelta >= 0 ? (const BYTE *)pat->pvScan0 : ScanLine(pat, cy - 1);
            DWORD stride = (DWORD)(pat->lDelta < 0 ? -pat->lDelta : pat->lDelta);
            DWORD copy = (DWORD)((rowBits + 7) / 8);
            for (LONG y = 0; y < cy; ++y)
                memcpy(bits + (size_t)y * rowBytes, first + (size_t)y * stride, copy);
            prb->iBitmapFormat = bpp == 1 ? BMF_1BPP : bpp == 4 ? BMF_4BPP : bpp == 8 ? BMF_8BPP : BMF_24BPP;
            prb->flFlags = pat->lDelta > 0 ? 1 : 0;
        }
        if (stored)
            StoreTable(prb, xlo, n, stored);
        return TRUE;
    }

    bd.wKind = XLBD_SOLID;
    bd.dwColor = TableEntry(pxlo, 0, 0);
    bd.dwBkColor = TableEntry(pxlo, 1, 0xFFFFFF);
    return AllocRealization(pdev, pbo, sizeof(XLRBRUSH), bd) != NULL;
}

// ---- paint, paths and lines -----------------------------------------------------------

namespace {

// The PDEV of a drawing call that goes on to draw, or null with *pResult
// the call's answer.
XLPDEV *DrawingPdev(SURFOBJ *pso, BOOL *pResult)
{
    XLPDEV *pdev = ValidPdev(pso);
    if (!pdev) {
        *pResult = Invalid();
        return NULL;
    }
    return Preamble(pdev, pResult) ? pdev : NULL;
}

// The one-unit line of DrvLineTo.
LINEATTRS OneUnitLine()
{
    LINEATTRS la;
    memset(&la, 0, sizeof la);
    la.iJoin = JOIN_ROUND;
    la.iEndCap = ENDCAP_ROUND;
    la.elWidth.l = 1;
    return la;
}

}  // namespace

BOOL APIENTRY DrvPaint(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix)
{
    (void)pptlBrushOrg;
    BOOL r;
    XLPDEV *pdev = DrawingPdev(pso, &r);
    if (!pdev)
        return r;
    XLENC *pe = PdevEnc(pdev);
    if (!ApplyClipObj(pe, pco))
        return FALSE;
    RealizeBrushObj(pdev, pbo);
    ApplyBrush(pe, pbo, 1);
    XL_SetROP(pe, Rop3OfMix(mix));
    XL_SetPenSource(pe, NULL, TRUE);
    XL_SetFillMode(pe, eNonZeroWinding);
    if (!pco || pco->iDComplexity != DC_COMPLEX) {
        RECTL rc = pco ? pco->rclBounds : RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
        XLBOX16 box = Box16(rc);
        XL_Rectangle(pe, &box);
        return TRUE;
    }
    // One rectangle of the clip per enumeration call.
    struct {
        ULONG c;
        RECTL arcl[1];
    } er;
    CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0);
    BOOL more;
    do {
        er.c = 0;
        more = CLIPOBJ_bEnum(pco, sizeof er, (ULONG *)&er);
        for (ULONG i = 0; i < er.c && i < 1; ++i) {
            XLBOX16 box = Box16(er.arcl[i]);
            XL_Rectangle(pe, &box);
        }
    } while (more);
    return TRUE;
}

namespace {

// The encoder of a path call that goes on to draw (its route on, its clip
// set), or null with *pResult the call's answer.
XLENC *PathEncoder(XLPDEV *pdev, CLIPOBJ *pco, BOOL *pResult)
{
    if (!(pdev->dwHandledCalls & XLCALL_PATHS)) {
        *pResult = FALSE;
        return NULL;
    }
    XLENC *pe = PdevEnc(pdev);
    if (!ApplyClipObj(pe, pco)) {
        *pResult = FALSE;
        return NULL;
    }
    return pe;
}

BYTE PathFillMode(FLONG flOptions)
{
    return (flOptions & FP_ALTERNATEMODE) ? eEvenOdd : eNonZeroWinding;
}

// The fill mode, then the path painted with the brush and pen in force.
BOOL PaintPathObj(XLENC *pe, PATHOBJ *ppo, BYTE fillMode)
{
    XL_SetFillMode(pe, fillMode);
    XL_WriteOperator(pe, XLOP_NewPath);
    if (ppo)
        WritePathObj(pe, ppo, FALSE);
    XL_PaintPath(pe);
    return TRUE;
}

}  // namespace

BOOL APIENTRY DrvFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix,
                          FLONG flOptions)
{
    (void)pptlBrushOrg;
    BOOL r;
    XLPDEV *pdev = DrawingPdev(pso, &r);
    XLENC *pe = pdev ? PathEncoder(pdev, pco, &r) : NULL;
    if (!pe)
        return r;
    RealizeBrushObj(pdev, pbo);
    ApplyBrush(pe, pbo, 1);
    XL_SetROP(pe, Rop3OfMix(mix));
    XL_SetPenSource(pe, NULL, TRUE);
    return PaintPathObj(pe, ppo, PathFillMode(flOptions));
}

BOOL APIENTRY DrvStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                            POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix)
{
    (void)pptlBrushOrg;
    BOOL r;
    XLPDEV *pdev = DrawingPdev(pso, &r);
    XLENC *pe = pdev ? PathEncoder(pdev, pco, &r) : NULL;
    if (!pe)
        return r;
    ApplyBrush(pe, NULL, 0);
    XL_SetROP(pe, Rop3OfMix(mix));
    ApplyPen(pe, plineattrs, pbo, pxo, 0);
    return PaintPathObj(pe, ppo, eNonZeroWinding);
}

BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pboStroke,
                                   LINEATTRS *plineattrs, BRUSHOBJ *pboFill, POINTL *pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions)
{
    XLPDEV *pdev = ValidPdev(pso);
    if (!pdev)
        return EngStrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill,
                                    flOptions);
    BOOL r;
    if (!Preamble(pdev, &r))
        return r;
    if (!(pdev->dwHandledCalls & XLCALL_PATHS))
        return EngStrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill,
                                    flOptions);
    XLENC *pe = PathEncoder(pdev, pco, &r);
    if (!pe)
        return r;
    RealizeBrushObj(pdev, pboStroke);
    ApplyPen(pe, plineattrs, pboStroke, pxo, 0);
    RealizeBrushObj(pdev, pboFill);
    ApplyBrush(pe, pboFill, 1);
    XL_SetROP(pe, Rop3OfMix(mixFill));
    ApplyPen(pe, plineattrs, pboStroke, pxo, 1);
    return PaintPathObj(pe, ppo, PathFillMode(flOptions));
}

BOOL APIENTRY DrvLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                        RECTL *prclBounds, MIX mix)
{
    (void)prclBounds;
    BOOL r;
    XLPDEV *pdev = DrawingPdev(pso, &r);
    if (!pdev)
        return r;
    if (!(pdev->dwHandledCalls & XLCALL_LINETO))
        return FALSE;
    XLENC *pe = PdevEnc(pdev);
    if (!ApplyClipObj(pe, pco))
        return FALSE;
    ApplyBrush(pe, NULL, 0);
    XL_SetROP(pe, Rop3OfMix(mix));
    LINEATTRS la = OneUnitLine();
    ApplyPen(pe, &la, pbo, NULL, 0);
    XL_SetFillMode(pe, eNonZeroWinding);
    XL_WriteOperator(pe, XLOP_NewPath);
    XL_SetCursor(pe, Clamp16(x1), Clamp16(y1));
    XLPOINT16 to = {Clamp16(x2), Clamp16(y2)};
    XL_LinePath(pe, 1, &to);
    XL_PaintPath(pe);
    return TRUE;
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
    // The consumer data is the text encoder's download context of the font.
    if (pfo && pfo->pvConsumer)
        XL_FreeFontContext(pfo);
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
