// Raster images: the image writer with its choice of compression (JPEG
// through the JPEG encoder module, delta row, run-length), the grey and
// black conversions for monochrome output, and the blit workers of the
// drawing handlers.
#include "xlout.h"

#include <string.h>

namespace {

const LONG kJpegMinWidth = 1280;          // narrower images never go out as JPEG
const DWORD kBlockBytes = 65532;          // a block of rows stays below 64 KB
const DWORD kMaxRowCount = 0xFFFF;        // the byte count before a delta-row row is 16 bits
const DWORD kJpegFirstMin = 64u << 10;    // the first JPEG buffer: at least 64 KB ...
const DWORD kJpegFirstMax = 16u << 20;    // ... and at most 16 MB

bool IsWhiteByte(BYTE b) { return b >= 0xFE; }
bool IsWhiteTriple(const BYTE *p) { return IsWhiteByte(p[0]) && IsWhiteByte(p[1]) && IsWhiteByte(p[2]); }

// Pure black for an image: pure-black printing set for images, or for a
// bitmap the driver rendered itself, set while no form or overlay is
// involved; never while the watermark is drawn.
bool ImagePureBlack(const XLENC *pe, BOOL bOwnBitmap)
{
    if (pe->bWatermarkDraw)
        return false;
    if (bOwnBitmap)
        return pe->bPrintBlack && !pe->bCreateForm && !pe->bOverlay;
    return pe->bPrintBlack && pe->nPrintBlack == 1;
}

// The source area cut to the surface: a negative origin counts as 0 and
// shortens the size by its magnitude. FALSE when nothing is left.
bool ClampArea(const SURFOBJ *pso, POINTL *org, SIZEL *siz)
{
    LONGLONG x = org->x, y = org->y, cx = siz->cx, cy = siz->cy;
    if (x < 0) {
        cx += x;
        x = 0;
    }
    if (y < 0) {
        cy += y;
        y = 0;
    }
    if (cx > (LONGLONG)pso->sizlBitmap.cx - x)
        cx = (LONGLONG)pso->sizlBitmap.cx - x;
    if (cy > (LONGLONG)pso->sizlBitmap.cy - y)
        cy = (LONGLONG)pso->sizlBitmap.cy - y;
    if (cx <= 0 || cy <= 0)
        return false;
    org->x = (LONG)x;
    org->y = (LONG)y;
    siz->cx = (LONG)cx;
    siz->cy = (LONG)cy;
    return true;
}

const BYTE *RowAt(const SURFOBJ *pso, LONG x, LONG y, DWORD bpp)
{
    return (const BYTE *)pso->pvScan0 + (LONGLONG)y * pso->lDelta + ((ULONGLONG)x * bpp) / 8;
}

DWORD PaddedBytes(DWORD width, DWORD bpp) { return (DWORD)((((ULONGLONG)width * bpp + 31) / 32) * 4); }
DWORD UnpaddedBytes(DWORD width, DWORD bpp) { return (DWORD)(((ULONGLONG)width * bpp + 7) / 8); }

ULONG FormatCode(DWORD sentBpp)
{
    switch (sentBpp) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    default: return BMF_24BPP;
    }
}

// The pixels of a row in the opposite order, at the depth sent.
void MirrorRow(BYTE *row, DWORD width, DWORD bpp)
{
    if (width < 2)
        return;
    if (bpp == 24) {
        for (DWORD i = 0, j = width - 1; i < j; ++i, --j)
            for (int k = 0; k < 3; ++k) {
                BYTE t = row[3 * i + k];
                row[3 * i + k] = row[3 * j + k];
                row[3 * j + k] = t;
            }
        return;
    }
    if (bpp == 8) {
        for (DWORD i = 0, j = width - 1; i < j; ++i, --j) {
            BYTE t = row[i];
            row[i] = row[j];
            row[j] = t;
        }
        return;
    }
    DWORD per = 8 / bpp, mask = (1u << bpp) - 1;
    auto get = [&](DWORD i) { return (row[i / per] >> (8 - bpp - (i % per) * bpp)) & mask; };
    auto put = [&](DWORD i, DWORD v) {
        DWORD sh = 8 - bpp - (i % per) * bpp;
        row[i / per] = (BYTE)((row[i / per] & ~(mask << sh)) | (v << sh));
    };
    for (DWORD i = 0, j = width - 1; i < j; ++i, --j) {
        DWORD a = get(i), b = get(j);
        put(i, b);
        put(j, a);
    }
}

// A block of rows being gathered: written when it holds its K rows or when
// the next row's compression differs.
struct RowBlock {
    XLENC *pe;
    BYTE *pb;
    DWORD cb = 0, rows = 0, start = 0, K;
    BYTE code = 0;
    BOOL ok = TRUE;

    void Flush()
    {
        if (rows && ok)
            ok = XL_ReadImage(pe, pb, (WORD)start, (WORD)rows, cb, code);
        start += rows;
        rows = cb = 0;
    }
    void Add(const BYTE *data, DWORD n, BYTE rowCode, bool countFirst)
    {
        if (rows == K || (rows && rowCode != code))
            Flush();
        code = rowCode;
        if (countFirst) {
            pb[cb++] = (BYTE)n;
            pb[cb++] = (BYTE)(n >> 8);
        }
        memcpy(pb + cb, data, n);
        cb += n;
        ++rows;
    }
};

BOOL ConvToGrey(SURFOBJ *pso, const SIZEL *psiz, const POINTL *pptlSrc, XLATEOBJ *pxlo, SURFOBJ *psoGrey, bool black);

// Where the image writer reads its rows: the source surface, which holds
// them all, or a band source, which draws them a band at a time into its
// surface (and, for grey output, a grey copy of each band).  The rows are
// asked for from the top down.
struct RowSource {
    SURFOBJ *pso;                  // the source, or a view of the band surface at the picture's size
    XLBANDSOURCE *pBands = NULL;
    SURFOBJ *psoGrey = NULL;       // the grey copy of the band (8 bpp, the band's size)
    bool bBlack = false;           // grey copy: white stays, every other level is black
    LONG yGrey = 0, cGrey = 0;     // the rows the grey copy holds
    bool bFailed = false;          // a band could not be drawn

    explicit RowSource(SURFOBJ *p) : pso(p) {}

    const BYTE *Row(LONG x, LONG y, DWORD bpp)
    {
        if (!pBands)
            return RowAt(pso, x, y, bpp);
        XLBANDSOURCE &b = *pBands;
        if (b.pfnRow && !psoGrey)
            return b.pfnRow(b.pv, y) + (SIZE_T)x * bpp / 8;
        if (y < b.yDrawn || y >= b.yDrawn + b.cDrawn) {
            LONG n = b.cyImage - y < b.nRows ? b.cyImage - y : b.nRows;
            if (!b.pfnDraw(b.pv, y, n))
                bFailed = true;
            b.yDrawn = y;
            b.cDrawn = n;
        }
        if (!psoGrey)
            return RowAt(b.pso, x, y - b.yDrawn, bpp);
        if (cGrey == 0 || yGrey != b.yDrawn || cGrey != b.cDrawn) {
            SIZEL band = {b.pso->sizlBitmap.cx, b.cDrawn};
            POINTL top = {0, 0};
            ConvToGrey(b.pso, &band, &top, NULL, psoGrey, bBlack);
            yGrey = b.yDrawn;
            cGrey = b.cDrawn;
        }
        return RowAt(psoGrey, x, y - yGrey, bpp);
    }
};

BOOL WriteImageRows(XLENC *pe, RowSource &src, const POINTL &org, const SIZEL &siz, const RECTL &dst,
                    XLATEOBJ *pxlo, DWORD srcBpp, DWORD sentBpp, DWORD conv, LONG method, BYTE mapping,
                    BYTE space, const BYTE *pal, WORD cbPal, bool mirror)
{
    DWORD width = (DWORD)siz.cx, height = (DWORD)siz.cy;
    DWORD padded = PaddedBytes(width, sentBpp), unpadded = UnpaddedBytes(width, sentBpp);
    DWORD K = (kBlockBytes / padded) / 2;
    if (K == 0)
        K = 1;   // a row wider than half a block goes out as a block of its own
    BYTE *row = (BYTE *)XlAllocMem(padded, TRUE);
    BYTE *block = (BYTE *)XlAllocMem((SIZE_T)K * padded * 2, FALSE);
    BYTE *comp = (BYTE *)XlAllocMem((SIZE_T)padded * 6, FALSE);
    BYTE *seed = (BYTE *)XlAllocMem(padded, TRUE);
    if (!row || !block || !comp || !seed) {
        XlFreeMem(row);
        XlFreeMem(block);
        XlFreeMem(comp);
        XlFreeMem(seed);
        return FALSE;
    }
    BOOL ok = XL_SetCursor(pe, dst.left, dst.top) &&
              XL_BeginImage(pe, (WORD)width, (WORD)height, FormatCode(sentBpp), mapping, dst.left, dst.top,
                            dst.right, dst.bottom);
    RowBlock blk;
    blk.pe = pe;
    blk.pb = block;
    blk.K = K;
    DWORD shift = srcBpp < 8 ? (DWORD)(((ULONGLONG)org.x * srcBpp) % 8) : 0;
    DWORD bits = width * sentBpp;
    int depthCode = sentBpp == 1 ? 1 : sentBpp == 4 ? 2 : 3;
    const BYTE *prev = NULL;
    for (DWORD y = 0; y < height && ok && blk.ok; ++y) {
        const BYTE *in = src.Row(org.x, org.y + (LONG)y, srcBpp);
        if (in == prev && method == eDeltaRowCompression) {
            // The same source row as the last one (a picture that keeps its
            // rows alike once): its row equals the seed, which has no
            // command.
            blk.Add(comp, 0, eDeltaRowCompression, true);
            continue;
        }
        prev = src.pBands && src.pBands->pfnRow && !src.psoGrey ? in : NULL;
        if (shift)
            ShiftRowBits(in, row, bits, shift);
        else if (conv)
            ConvertRowToRgb(in, row, pxlo, conv, srcBpp, width);
        else
            memcpy(row, in, unpadded);
        // Bits past the last pixel go out as zeros.
        if (bits % 8)
            row[unpadded - 1] &= (BYTE)(0xFF << (8 - bits % 8));
        if (mirror)
            MirrorRow(row, width, sentBpp);
        if (pe->bStopBlankPaper && !(pe->dwContentFlags & XLPC_IMAGE)) {
            BOOL hit = mapping == eIndexedPixel
                           ? HasVisibleIndexedPixels(pe, row, unpadded, space, pal, cbPal, depthCode, bits)
                           : HasNonWhitePixels(row, sentBpp, bits);
            if (hit)
                pe->dwContentFlags |= XLPC_IMAGE;
        }
        if (method == eRLECompression) {
            DWORD n = CompressRunLength(comp, row, padded);
            if (n > padded)
                blk.Add(row, padded, eNoCompression, false);
            else
                blk.Add(comp, n, eRLECompression, false);
        } else {
            DWORD n = y == 0 ? CompressFirstDeltaRow(row, comp, unpadded) : CompressDeltaRow(row, seed, comp, unpadded);
            // The row becomes the next row's seed; the next row is made in
            // the old seed's buffer.
            BYTE *next = seed;
            seed = row;
            row = next;
            blk.Add(comp, n, eDeltaRowCompression, true);
        }
    }
    if (ok)
        blk.Flush();
    ok = ok && blk.ok && XL_WriteOperator(pe, XLOP_EndImage);
    XlFreeMem(row);
    XlFreeMem(block);
    XlFreeMem(comp);
    XlFreeMem(seed);
    return ok;
}

BOOL WriteImageFrom(XLENC *pe, RowSource &src, const SIZEL *psiz, const POINTL *pptlSrc, const RECTL *prclDst,
                    XLATEOBJ *pxlo, BOOL bBitBlt, BOOL bOwnBitmap, bool mirror)
{
    SURFOBJ *pso = src.pso;
    if (!pso || !psiz || !prclDst)
        return FALSE;
    DWORD srcBpp = BitsOfFormat(pso->iBitmapFormat);
    if (!srcBpp || !pso->pvScan0)
        return FALSE;
    POINTL org = pptlSrc ? *pptlSrc : POINTL{0, 0};
    SIZEL siz = *psiz;
    if (!ClampArea(pso, &org, &siz))
        return TRUE;
    // Source width and height are 16-bit in the stream.
    if ((DWORD)siz.cx > 0xFFFF || (DWORD)siz.cy > 0xFFFF)
        return FALSE;
    RECTL dst = *prclDst;
    if (dst.right <= dst.left || dst.bottom <= dst.top)
        return TRUE;   // nothing to draw into
    LONG method = XL_ChooseImageMethod(pe, siz.cx, siz.cy, srcBpp, bBitBlt);
    DWORD sentBpp = srcBpp >= 16 ? 24 : srcBpp;

    BYTE mapping = eDirectPixel, space = eRGB;
    BYTE pal[256 * 3];
    WORD cbPal = 0;
    DWORD conv = 0;
    if (srcBpp <= 8) {
        space = pe->bGreyOutput ? eGray : eRGB;
        if (pxlo && (pxlo->flXlate & XO_TABLE)) {
            DWORD entries = 1u << srcBpp;
            bool black = ImagePureBlack(pe, bOwnBitmap);
            for (DWORD i = 0; i < entries; ++i) {
                COLORREF c = (pxlo->pulXlate && i < pxlo->cEntries) ? pxlo->pulXlate[i] : 0xFFFFFF;
                if (space == eGray) {
                    BYTE g = XL_GreyLevel(c);
                    pal[cbPal++] = (black && g != 0xFF) ? 0 : g;
                } else {
                    pal[cbPal++] = (BYTE)c;
                    pal[cbPal++] = (BYTE)(c >> 8);
                    pal[cbPal++] = (BYTE)(c >> 16);
                }
            }
            mapping = eIndexedPixel;
        } else {
            // Values without colours go out as grey levels: one component a
            // pixel is what the grey space takes.
            space = eGray;
        }
        XL_SetColorSpace(pe, space, cbPal ? pal : NULL, cbPal);
    } else {
        XL_SetColorSpace(pe, eRGB, NULL, 0);
        conv = GetRowConversion(pxlo, srcBpp, bOwnBitmap);
        // The encoder reads the pixels as they are: only sources whose
        // colours it can read (16 bits, identity, red and blue exchanged,
        // no translation) go that way.
        bool jpegReadable = srcBpp == 16 || conv != XLCONV_XLATE || !pxlo || (pxlo->flXlate & XO_TRIVIAL);
        if (method == eJPEGCompression && pso->lDelta < 0 && !mirror && jpegReadable && !src.pBands &&
            WriteJpegImage(pe, pso, &org, &siz, srcBpp, BMF_24BPP, eDirectPixel, &dst, conv, (BYTE)pe->nJpegQuality,
                           (BYTE)pe->nJpegSampling))
            return TRUE;
        if (method == eJPEGCompression)
            method = pe->bDeltaRowAllowed ? eDeltaRowCompression : eRLECompression;
    }
    // A delta-row row whose encoding could pass the 16-bit count goes out
    // run-length (its rows have no count).
    DWORD unpadded = UnpaddedBytes((DWORD)siz.cx, sentBpp);
    if (method == eDeltaRowCompression && (ULONGLONG)unpadded + unpadded / 8 + 1 > kMaxRowCount)
        method = eRLECompression;
    return WriteImageRows(pe, src, org, siz, dst, pxlo, srcBpp, sentBpp, conv, method, mapping, space, pal, cbPal,
                          mirror);
}

BOOL WriteImageEx(XLENC *pe, SURFOBJ *pso, const SIZEL *psiz, const POINTL *pptlSrc, const RECTL *prclDst,
                  XLATEOBJ *pxlo, BOOL bBitBlt, BOOL bOwnBitmap, bool mirror)
{
    RowSource src(pso);
    return WriteImageFrom(pe, src, psiz, pptlSrc, prclDst, pxlo, bBitBlt, bOwnBitmap, mirror);
}

// The grey level of every pixel of the source area, written at the same
// coordinates into the 8-bpp target; the black variant keeps white and
// makes every other level black.
BOOL ConvToGrey(SURFOBJ *pso, const SIZEL *psiz, const POINTL *pptlSrc, XLATEOBJ *pxlo, SURFOBJ *psoGrey, bool black)
{
    if (!pso || !psiz || !psoGrey || !pso->pvScan0 || !psoGrey->pvScan0 || psoGrey->iBitmapFormat != BMF_8BPP)
        return FALSE;
    DWORD bpp = BitsOfFormat(pso->iBitmapFormat);
    if (!bpp)
        return FALSE;
    POINTL org = pptlSrc ? *pptlSrc : POINTL{0, 0};
    SIZEL siz = *psiz;
    if (!ClampArea(pso, &org, &siz))
        return FALSE;
    BYTE lut[256];
    if (bpp <= 8) {
        if (!pxlo || !(pxlo->flXlate & XO_TABLE))
            return FALSE;
        for (DWORD i = 0; i < (1u << bpp); ++i)
            lut[i] = XL_GreyLevel((pxlo->pulXlate && i < pxlo->cEntries) ? pxlo->pulXlate[i] : 0);
    }
    // Sources whose translation is a plain byte order read their bytes.
    DWORD conv = bpp >= 24 ? GetRowConversion(pxlo, bpp, FALSE) : XLCONV_XLATE;
    LONG gx = psoGrey->sizlBitmap.cx, gy = psoGrey->sizlBitmap.cy;
    for (LONG y = 0; y < siz.cy; ++y) {
        LONG ty = org.y + y;
        if (ty >= gy)
            break;
        const BYTE *src = RowAt(pso, org.x, ty, bpp);
        BYTE *out = (BYTE *)psoGrey->pvScan0 + (LONGLONG)ty * psoGrey->lDelta;
        for (LONG x = 0; x < siz.cx && org.x + x < gx; ++x) {
            BYTE g;
            if (bpp <= 8) {
                DWORD bit = (DWORD)(((ULONGLONG)org.x + x) * bpp);
                const BYTE *p = (const BYTE *)pso->pvScan0 + (LONGLONG)ty * pso->lDelta + bit / 8;
                DWORD v = bpp == 8 ? *p : (*p >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                g = lut[v];
            } else {
                const BYTE *p = src + (size_t)x * (bpp / 8);
                COLORREF c;
                if (bpp >= 24 && (conv == 0 || conv == XLCONV_FIRST3))
                    c = p[0] | (p[1] << 8) | (p[2] << 16);
                else if (bpp >= 24 && (conv & XLCONV_SWAPRB))
                    c = p[2] | (p[1] << 8) | (p[0] << 16);
                else {
                    ULONG v = bpp == 16 ? (ULONG)(p[0] | (p[1] << 8))
                              : bpp == 24 ? (ULONG)(p[0] | (p[1] << 8) | (p[2] << 16))
                                          : (ULONG)(p[0] | (p[1] << 8) | (p[2] << 16) | ((ULONG)p[3] << 24));
                    c = pxlo ? XLATEOBJ_iXlate(pxlo, v) : v;
                }
                g = XL_GreyLevel(c);
            }
            out[org.x + x] = black ? (g == 0xFF ? 0xFF : 0) : g;
        }
    }
    return TRUE;
}

// An 8-bpp top-down engine bitmap, locked.
struct GreyBitmap {
    HBITMAP hbm = NULL;
    SURFOBJ *pso = NULL;
    bool Create(SIZEL siz)
    {
        hbm = EngCreateBitmap(siz, 0, BMF_8BPP, BMF_TOPDOWN, NULL);
        if (hbm)
            pso = EngLockSurface((HSURF)hbm);
        return pso != NULL;
    }
    // FALSE when the bitmap could not be deleted.
    BOOL Release()
    {
        BOOL ok = TRUE;
        if (pso)
            EngUnlockSurface(pso);
        if (hbm)
            ok = EngDeleteSurface((HSURF)hbm);
        pso = NULL;
        hbm = NULL;
        return ok;
    }
};

// Monochrome output of a colour source: an 8-bpp grey copy, written when
// the conversion succeeds (a source with nothing readable is skipped).
// FALSE when the grey bitmap cannot be made or deleted.
BOOL WriteGreyImage(XLENC *pe, SURFOBJ *pso, const SIZEL *psiz, const POINTL *pptlSrc, const RECTL *prclDst,
                    XLATEOBJ *pxlo, BOOL bBitBlt, BOOL bOwnBitmap, bool black, bool mirror)
{
    GreyBitmap g;
    if (!g.Create(pso->sizlBitmap)) {
        g.Release();
        return FALSE;
    }
    BOOL conv = black ? ConvBitmapToBlack(pe, pso, psiz, pptlSrc, pxlo, g.pso)
                      : ConvBitmapToGray(pe, pso, psiz, pptlSrc, pxlo, g.pso);
    if (conv)
        WriteImageEx(pe, g.pso, psiz, pptlSrc, prclDst, NULL, bBitBlt, bOwnBitmap, mirror);
    return g.Release();
}

// ROP3 codes that do not involve the source.
bool PatternOnly(DWORD rop3) { return ((rop3 >> 2) & 0x33) == (rop3 & 0x33); }

}  // namespace

LONG XL_ChooseImageMethod(const XLENC *pe, LONG width, LONG height, DWORD bitsPerPixel, BOOL bBitBlt)
{
    const LONG delta = pe->bDeltaRowAllowed ? eDeltaRowCompression : eRLECompression;
    LONG m = pe->nCompressMethod == -1 ? (LONG)eRLECompression : pe->nCompressMethod;
    if (m == eJPEGCompression) {
        LONG bw, bh;
        switch (pe->nJpegSampling) {
        case JPEG_SAMPLING_420: bw = 16; bh = 16; break;
        case JPEG_SAMPLING_422: bw = 16; bh = 8; break;
        case JPEG_SAMPLING_444: bw = 8; bh = 8; break;
        default: bw = bh = 0; m = eDeltaRowCompression; break;
        }
        if (m == eJPEGCompression) {
            if (height < bh)
                m = eRLECompression;
            else if (width < bw)
                m = eDeltaRowCompression;
            if (width < kJpegMinWidth)
                m = eDeltaRowCompression;
        }
    }
    if (m == eDeltaRowCompression)
        m = delta;
    if (bBitBlt)
        m = delta;
    if (bitsPerPixel >= 16) {
        if (m != eJPEGCompression)
            m = delta;
    } else if (m != eRLECompression) {
        m = delta;   // every other method sends delta-row rows where the device reads them
    }
    return m;
}

BOOL WriteImage(XLENC *pe, CLIPOBJ *pco, SURFOBJ *pso, const SIZEL *psiz, const POINTL *pptlSrc,
                const RECTL *prclDst, XLATEOBJ *pxlo, BOOL bBitBlt, BOOL bOwnBitmap)
{
    // The image goes to the destination's top-left corner; the clip in
    // force cuts it.
    return WriteImageEx(pe, pso, psiz, pptlSrc, prclDst, pxlo, bBitBlt, bOwnBitmap, false);
}

BOOL WriteJpegImage(XLENC *pe, SURFOBJ *pso, const POINTL *pptlSrc, const SIZEL *psiz, DWORD srcBpp,
                    ULONG fmtCode, BYTE mapping, const RECTL *prclDst, DWORD dwConv, BYTE quality, BYTE sampling)
{
    if (!pe->pfnLoadJpegModule || (srcBpp != 16 && srcBpp != 24 && srcBpp != 32))
        return FALSE;
    DWORD width = (DWORD)psiz->cx, height = (DWORD)psiz->cy;
    DWORD padded = PaddedBytes(width, srcBpp);
    if ((ULONGLONG)padded * height > 0x7FFFFFFF)
        return FALSE;   // the encoder counts its source in 32 bits
    pe->hJpegModule = pe->pfnLoadJpegModule();
    if (!pe->hJpegModule)
        return FALSE;
    PFN_JPEG_ENCODESTART pfn = (PFN_JPEG_ENCODESTART)(void *)GetProcAddress(pe->hJpegModule, "Jpeg_EncodeStart");
    BYTE *copy = NULL, *out = NULL;
    JPEGPARAM jp;
    memset(&jp, 0, sizeof(jp));
    BOOL done = FALSE;
    if (pfn) {
        bool whole = width == (DWORD)pso->sizlBitmap.cx && height == (DWORD)pso->sizlBitmap.cy &&
                     pso->lDelta < 0 && pso->pvBits && (DWORD)-pso->lDelta == padded;
        if (whole) {
            // A whole bottom-up surface is read in place: from its lowest
            // address, its bottom row.
            jp.pSrc = (const BYTE *)pso->pvBits;
            jp.lStride = pso->lDelta;
            jp.cbSrc = (DWORD)((LONG)height * pso->lDelta);
        } else {
            copy = (BYTE *)XlAllocMem((SIZE_T)padded * height, TRUE);
            if (copy) {
                DWORD n = UnpaddedBytes(width, srcBpp);
                for (DWORD i = 0; i < height; ++i)
                    memcpy(copy + (size_t)i * padded, RowAt(pso, pptlSrc->x, pptlSrc->y + (LONG)(height - 1 - i), srcBpp), n);
                jp.pSrc = copy;
                jp.lStride = (LONG)padded;
                jp.cbSrc = padded * height;
            }
        }
        if (jp.pSrc) {
            jp.nWidth = width;
            jp.nHeight = height;
            jp.wBitCount = (WORD)srcBpp;
            jp.byQuality = quality;
            jp.bySampling = sampling;
            jp.bPixelOrder = (srcBpp == 16 || (dwConv & XLCONV_SWAPRB)) ? 1 : 0;
            if (pe->bStopBlankPaper && !(pe->dwContentFlags & XLPC_IMAGE) && HasNonWhiteJpegSource(pe, &jp, srcBpp))
                pe->dwContentFlags |= XLPC_IMAGE;
            // A photo's stream is a small part of its pixels' bytes: it is
            // encoded at once into a buffer of a quarter of them, of which
            // it touches only what it writes.  The buffer is never larger
            // than kJpegFirstMax, so that a whole page (104 MB of pixels at
            // 600 dpi on A4) does not ask a process with little memory left
            // for its pixels' size, and never smaller than kJpegFirstMin, so
            // that a small image's headers and tables fit.  A stream that
            // does not fit (noise at a high quality) fails at the buffer's
            // end; it is then counted and encoded again into a buffer of its
            // exact size, as is every other failure (which the count meets
            // again).  The encoder writes the same bytes either way.
            DWORD room = padded * height / 4;
            if (room < kJpegFirstMin)
                room = kJpegFirstMin;
            else if (room > kJpegFirstMax)
                room = kJpegFirstMax;
            out = (BYTE *)XlAllocMem(room, FALSE);
            if (out) {
                jp.pDst = out;
                jp.cbDst = room;
                done = pfn(&jp, JPEG_MODE_ENCODE) == 0 && jp.cbDst;
            }
            if (!done) {
                XlFreeMem(out);
                out = NULL;
                jp.pDst = NULL;
                jp.cbDst = 0;
                if (pfn(&jp, JPEG_MODE_SIZE) == 0 && jp.cbDst) {
                    out = (BYTE *)XlAllocMem(jp.cbDst, FALSE);
                    if (out) {
                        jp.pDst = out;
                        done = pfn(&jp, JPEG_MODE_ENCODE) == 0 && jp.cbDst;
                    }
                }
            }
        }
    }
    FreeLibrary(pe->hJpegModule);
    pe->hJpegModule = NULL;
    XlFreeMem(copy);
    if (done) {
        XL_SetCursor(pe, prclDst->left, prclDst->top);
        XL_BeginImage(pe, (WORD)width, (WORD)height, fmtCode, mapping, prclDst->left, prclDst->top, prclDst->right,
                      prclDst->bottom);
        XL_ReadImage(pe, out, 0, (WORD)height, jp.cbDst, eJPEGCompression);
        XL_WriteOperator(pe, XLOP_EndImage);
    }
    XlFreeMem(out);
    return done;
}

BOOL HasNonWhiteJpegSource(XLENC *pe, const JPEGPARAM *pjp, DWORD bpp)
{
    if (bpp != 16 && bpp != 24 && bpp != 32)
        return FALSE;
    LONG stride = pjp->lStride < 0 ? -pjp->lStride : pjp->lStride;
    for (DWORD y = 0; y < pjp->nHeight; ++y) {
        const BYTE *row = pjp->pSrc + (size_t)y * stride;
        for (DWORD x = 0; x < pjp->nWidth; ++x) {
            if (bpp == 16) {
                if ((WORD)(row[2 * x] | (row[2 * x + 1] << 8)) != 0x7FFF)
                    return TRUE;
            } else if (!IsWhiteTriple(row + (size_t)x * (bpp / 8))) {
                return TRUE;
            }
        }
    }
    return FALSE;
}

DWORD GetRowConversion(XLATEOBJ *pxlo, DWORD srcBpp, BOOL bOwnBitmap)
{
    if (srcBpp < 16)
        return 0;
    // Without a translation the pixels are taken as they are: three bytes
    // of each 32-bit pixel, a 16-bit pixel as its value.
    if (!pxlo)
        return srcBpp == 32 ? XLCONV_FIRST3 : srcBpp == 16 ? XLCONV_XLATE : 0;
    if (srcBpp == 32 && bOwnBitmap)
        return XLCONV_FIRST3 | XLCONV_XLATE;
    if (srcBpp == 24 || srcBpp == 32) {
        ULONG r = XLATEOBJ_iXlate(pxlo, 0x0000FF), g = XLATEOBJ_iXlate(pxlo, 0x00FF00);
        ULONG b = XLATEOBJ_iXlate(pxlo, 0xFF0000), a = XLATEOBJ_iXlate(pxlo, 0xFF000000);
        if (r == 0x0000FF && g == 0x00FF00 && b == 0xFF0000 && a == 0)
            return srcBpp == 24 ? 0 : XLCONV_FIRST3;
        if (r == 0xFF0000 && g == 0x00FF00 && b == 0x0000FF && a == 0)
            return XLCONV_SWAPRB | XLCONV_XLATE;
    }
    return XLCONV_XLATE;
}

void ShiftRowBits(const BYTE *pSrc, BYTE *pDst, DWORD cBits, DWORD shift)
{
    DWORD n = (cBits + 7) / 8;
    DWORD have = (cBits + shift + 7) / 8;   // source bytes the row covers
    for (DWORD i = 0; i < n; ++i) {
        BYTE next = i + 1 < have ? pSrc[i + 1] : 0;
        pDst[i] = (BYTE)((pSrc[i] << shift) | (shift ? next >> (8 - shift) : 0));
    }
}

void ConvertRowToRgb(const BYTE *pSrc, BYTE *pDst, XLATEOBJ *pxlo, DWORD dwConv, DWORD srcBpp, DWORD cPixels)
{
    DWORD step = srcBpp / 8;
    if ((dwConv & XLCONV_SWAPRB) && step >= 3) {
        for (DWORD i = 0; i < cPixels; ++i, pSrc += step, pDst += 3) {
            pDst[0] = pSrc[2];
            pDst[1] = pSrc[1];
            pDst[2] = pSrc[0];
        }
    } else if ((dwConv & XLCONV_FIRST3) && srcBpp == 32) {
        // A pixel's four bytes copied at once; the next pixel's first byte
        // replaces the fourth.  The last pixel takes its three.
        DWORD i = 0;
        for (; i + 1 < cPixels; ++i, pSrc += 4, pDst += 3)
            memcpy(pDst, pSrc, 4);
        if (i < cPixels) {
            pDst[0] = pSrc[0];
            pDst[1] = pSrc[1];
            pDst[2] = pSrc[2];
        }
    } else {
        for (DWORD i = 0; i < cPixels; ++i, pSrc += step, pDst += 3) {
            ULONG v = srcBpp == 16   ? (ULONG)(pSrc[0] | (pSrc[1] << 8))
                      : srcBpp == 24 ? (ULONG)(pSrc[0] | (pSrc[1] << 8) | (pSrc[2] << 16))
                                     : (ULONG)(pSrc[0] | (pSrc[1] << 8) | (pSrc[2] << 16) | ((ULONG)pSrc[3] << 24));
            ULONG c = pxlo ? XLATEOBJ_iXlate(pxlo, v) : v;
            pDst[0] = (BYTE)c;
            pDst[1] = (BYTE)(c >> 8);
            pDst[2] = (BYTE)(c >> 16);
        }
    }
}

BOOL ConvBitmapToGray(XLENC *pe, SURFOBJ *pso, const SIZEL *psiz, const POINTL *pptlSrc, XLATEOBJ *pxlo,
                      SURFOBJ *psoGrey)
{
    return ConvToGrey(pso, psiz, pptlSrc, pxlo, psoGrey, false);
}

BOOL ConvBitmapToBlack(XLENC *pe, SURFOBJ *pso, const SIZEL *psiz, const POINTL *pptlSrc, XLATEOBJ *pxlo,
                       SURFOBJ *psoGrey)
{
    return ConvToGrey(pso, psiz, pptlSrc, pxlo, psoGrey, true);
}

BOOL BitBltImage(XLENC *pe, SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                 const RECTL *prclDst, const POINTL *pptlSrc, const POINTL *pptlMask, BRUSHOBJ *pbo,
                 const POINTL *pptlBrush, ROP4 rop4)
{
    if (!ApplyClipObj(pe, pco))
        return FALSE;
    // The brush is realised now, before anything of the call is written.
    if (pbo && pbo->iSolidColor == 0xFFFFFFFF && !pbo->pvRbrush)
        BRUSHOBJ_pvGetRbrush(pbo);
    DWORD rop3 = rop4 & 0xFF;
    bool patOnly = PatternOnly(rop3);
    bool pureBlack = pe->bPrintBlack && pe->nPrintBlack == 1 && !pe->bWatermarkDraw;
    ApplyBrush(pe, pbo, (patOnly && prclDst && pureBlack) ? 1 : 0);
    XL_SetROP(pe, rop3);
    XL_SetFillMode(pe, eNonZeroWinding);
    if (patOnly) {
        if (prclDst) {
            XL_SetPenSource(pe, NULL, TRUE);
            XLBOX16 box = {(SHORT)prclDst->left, (SHORT)prclDst->top, (SHORT)prclDst->right, (SHORT)prclDst->bottom};
            XL_Rectangle(pe, &box);
        }
        return TRUE;
    }
    if (!psoSrc || !prclDst)
        return TRUE;
    SIZEL siz = {prclDst->right - prclDst->left, prclDst->bottom - prclDst->top};
    DWORD bpp = BitsOfFormat(psoSrc->iBitmapFormat);
    if (pe->bGreyOutput && bpp >= 16)
        return WriteGreyImage(pe, psoSrc, &siz, pptlSrc, prclDst, pxlo, TRUE, FALSE,
                              pe->bPrintBlack && pe->nPrintBlack == 1, false);
    WriteImageEx(pe, psoSrc, &siz, pptlSrc, prclDst, pxlo, TRUE, FALSE, false);
    return TRUE;
}

namespace {

// The graphics state an image is drawn in: the clip (unless skipped), the
// brush, the ROP, no pen, non-zero winding.  FALSE when the clip cannot be
// applied.
BOOL SetImageState(XLENC *pe, CLIPOBJ *pco, BRUSHOBJ *pbo, ROP4 rop4, BOOL bSkipClip)
{
    if (!bSkipClip && !ApplyClipObj(pe, pco))
        return FALSE;
    ApplyBrush(pe, pbo, 0);
    XL_SetROP(pe, rop4 & 0xFF);
    XL_SetPenSource(pe, NULL, TRUE);
    XL_SetFillMode(pe, eNonZeroWinding);
    return TRUE;
}

}  // namespace

BOOL StretchBltImage(XLENC *pe, CLIPOBJ *pco, SURFOBJ *psoSrc, const SIZEL *psizSrc, const POINTL *pptlSrc,
                     const RECTL *prclDst, XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg,
                     BRUSHOBJ *pbo, ROP4 rop4, BOOL bSkipClip, BOOL bOwnBitmap)
{
    if (!SetImageState(pe, pco, pbo, rop4, bSkipClip))
        return FALSE;
    if (!psoSrc || !prclDst)
        return TRUE;

    RECTL dst = *prclDst;
    bool mirror = false, flip = false;
    if (dst.right < dst.left) {
        LONG t = dst.left;
        dst.left = dst.right;
        dst.right = t;
        mirror = true;   // the image is written right to left
    }
    if (dst.bottom < dst.top) {
        LONG t = dst.top;
        dst.top = dst.bottom;
        dst.bottom = t;
        flip = true;
    }
    SURFOBJ view = *psoSrc;
    POINTL org = pptlSrc ? *pptlSrc : POINTL{0, 0};
    SIZEL siz = psizSrc ? *psizSrc : psoSrc->sizlBitmap;
    if (flip && view.pvBits && view.pvScan0) {
        // The source read upside down: its rows from the bottom up, the
        // same rows of the surface as before.
        if (view.lDelta >= 0)
            view.pvScan0 = (BYTE *)view.pvBits + (LONGLONG)(view.sizlBitmap.cy - 1) * view.lDelta;
        else
            view.pvScan0 = view.pvBits;
        view.lDelta = -view.lDelta;
        org.y = view.sizlBitmap.cy - org.y - siz.cy;
    }
    DWORD bpp = BitsOfFormat(psoSrc->iBitmapFormat);
    ULONGLONG dstArea = (ULONGLONG)(dst.right - dst.left) * (ULONGLONG)(dst.bottom - dst.top);
    ULONGLONG srcArea = (siz.cx > 0 && siz.cy > 0) ? (ULONGLONG)siz.cx * (ULONGLONG)siz.cy : 0;
    SURFOBJ *src = &view;
    HBITMAP hShrunk = NULL;
    SURFOBJ *psoShrunk = NULL;
    BOOL result = TRUE;
    // Shrinking: the engine halftones the source down to the destination's
    // size. Indexed sources are left to the device: their indexes mean
    // nothing in a bitmap without their colours.
    if (!mirror && !flip && bpp >= 16 && dstArea < srcArea) {
        SIZEL dsiz = {dst.right - dst.left, dst.bottom - dst.top};
        hShrunk = EngCreateBitmap(dsiz, 0, psoSrc->iBitmapFormat, BMF_TOPDOWN, NULL);
        psoShrunk = hShrunk ? EngLockSurface((HSURF)hShrunk) : NULL;
        if (!psoShrunk) {
            if (hShrunk)
                EngDeleteSurface((HSURF)hShrunk);
            return FALSE;
        }
        RECTL rs = {org.x, org.y, org.x + siz.cx, org.y + siz.cy};
        RECTL rd = {0, 0, dsiz.cx, dsiz.cy};
        if (!EngStretchBlt(psoShrunk, psoSrc, NULL, NULL, NULL, pca, pptlHTOrg, &rd, &rs, NULL, HALFTONE)) {
            EngUnlockSurface(psoShrunk);
            EngDeleteSurface((HSURF)hShrunk);
            return FALSE;
        }
        src = psoShrunk;
        org = POINTL{0, 0};
        siz = dsiz;
    }
    if (pe->bGreyOutput && bpp >= 16)
        result = WriteGreyImage(pe, src, &siz, &org, &dst, pxlo, FALSE, bOwnBitmap, ImagePureBlack(pe, bOwnBitmap),
                                mirror);
    else
        WriteImageEx(pe, src, &siz, &org, &dst, pxlo, FALSE, bOwnBitmap, mirror);
    if (psoShrunk) {
        EngUnlockSurface(psoShrunk);
        if (!EngDeleteSurface((HSURF)hShrunk))
            result = FALSE;
    }
    return result;
}

BOOL StretchBltBands(XLENC *pe, CLIPOBJ *pco, XLBANDSOURCE *pSrc, const RECTL *prclDst, BOOL bSkipClip)
{
    // The state StretchBltImage sets for the driver's own bitmap with the
    // copy ROP and no brush.
    if (!SetImageState(pe, pco, NULL, 0xCCCC, bSkipClip))
        return FALSE;
    if (!pSrc || !pSrc->pso || !prclDst || pSrc->nRows <= 0)
        return TRUE;
    RECTL dst = *prclDst;
    // The band surface seen at the picture's size: the writer takes its
    // format, width and height from it, and its rows from the bands.
    SURFOBJ view = *pSrc->pso;
    view.sizlBitmap.cy = pSrc->cyImage;
    const SIZEL siz = view.sizlBitmap;
    const POINTL org = {0, 0};
    RowSource src(&view);
    src.pBands = pSrc;
    BOOL result = TRUE;
    if (pe->bGreyOutput && BitsOfFormat(view.iBitmapFormat) >= 16) {
        // Each band's grey copy, as WriteGreyImage makes one of the whole.
        GreyBitmap g;
        if (!g.Create(SIZEL{view.sizlBitmap.cx, pSrc->nRows})) {
            g.Release();
            return FALSE;
        }
        SURFOBJ greyView = *g.pso;
        greyView.sizlBitmap.cy = pSrc->cyImage;
        src.pso = &greyView;
        src.psoGrey = g.pso;
        src.bBlack = ImagePureBlack(pe, TRUE);
        WriteImageFrom(pe, src, &siz, &org, &dst, NULL, FALSE, TRUE, false);
        result = g.Release();
    } else {
        WriteImageFrom(pe, src, &siz, &org, &dst, NULL, FALSE, TRUE, false);
    }
    return result && !src.bFailed;
}

DWORD BitsOfFormat(ULONG fmt)
{
    switch (fmt) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
    }
}
