// Pixel fetch of one MCU: locating it, the source lines it reads and the
// choice of the routines of a call.
//
// The source is a bottom-up raster: the first row in memory is the bottom
// row of the image.  Its row length is derived from width and bit count
// (rows padded to four bytes).  A fetch routine, chosen once per call by
// bit count, pixel order, MCU shape and instruction set, converts the
// MCU's pixels to Y, Cb and Cr, samples the chroma and stores the 8 x 8
// blocks of the MCU (jpegsse2.cpp, jpegavx2.cpp; grey here).  Columns right
// of the image repeat the last valid pixel of their line (before
// conversion, which gives the same Y, Cb and Cr as repeating the converted
// values), lines below it repeat the last valid line.
#include "pdbase.h"
#include "jpegint.h"
#include <string.h>

namespace {

// How far along its row each line of an MCU is fetched ahead into the
// cache: 10 to 21 MCUs, as the MCU and the pixel size go.
const ptrdiff_t kPrefetchAhead = 512;

// Locates MCU nMcu; FALSE when it has no valid column or lies below the image.
BOOL Locate(const JPEGENC *e, DWORD nMcu, DWORD *px0, DWORD *py0, int *pnCols, int *pnRows)
{
    DWORD x0 = (nMcu % e->nMcusPerRow) * (DWORD)e->nMcuW;
    DWORD y0 = (nMcu / e->nMcusPerRow) * (DWORD)e->nMcuH;
    if (x0 >= e->nWidth || y0 >= e->nHeight)
        return FALSE;
    DWORD nc = e->nWidth - x0, nr = e->nHeight - y0;
    *pnCols = nc < (DWORD)e->nMcuW ? (int)nc : e->nMcuW;
    *pnRows = nr < (DWORD)e->nMcuH ? (int)nr : e->nMcuH;
    *px0 = x0;
    *py0 = y0;
    return TRUE;
}

// Offset of the first valid byte of the MCU's line 0, the highest address
// the MCU reads: image row y0 is memory row nHeight - 1 - y0, and line i
// lies i rows lower in memory.
inline uint64_t FirstLineOffset(const JPEGENC *e, DWORD x0, DWORD y0)
{
    return (uint64_t)(e->nHeight - 1 - y0) * e->nStride + (uint64_t)x0 * (uint64_t)e->nBytesPerPixel;
}

BOOL FetchMcu(JPEGENC *e, DWORD nMcu)
{
    DWORD x0, y0;
    int nCols, nRows;
    if (!Locate(e, nMcu, &x0, &y0, &nCols, &nRows))
        return FALSE;
    return e->pfnFetchAt(e, x0, y0, nCols, nRows, e->abyBlocks);
}

}  // namespace

BOOL JpegMcuReadable(const JPEGENC *e, DWORD x0, DWORD y0, int nCols)
{
    return FirstLineOffset(e, x0, y0) + (uint64_t)nCols * (uint64_t)e->nBytesPerPixel <= e->cbSrc;
}

// Every line of the MCU lies lower in memory than line 0, so line 0 alone
// decides whether the source holds the MCU: the check of each line in turn
// fails at line 0 or not at all.  A grey line that starts at or beyond the
// source fails without a bit; a line whose valid pixels run past it fails
// like a read beyond it (bounds bit).
const BYTE *JpegMcuLines(JPEGENC *e, DWORD x0, DWORD y0, int nCols, int nRows, ptrdiff_t *pnStep)
{
    const int nBpp = e->nBytesPerPixel, nW = e->nMcuW, nH = e->nMcuH;
    uint64_t off0 = FirstLineOffset(e, x0, y0);
    if (e->wBitCount == 8 && off0 >= e->cbSrc)
        return nullptr;
    uint64_t nValid = (uint64_t)nCols * (uint64_t)nBpp;
    if (off0 + nValid > e->cbSrc) {
        JpegErrorAdd(JPEGERR_BOUNDS);
        return nullptr;
    }
    const BYTE *p0 = e->pSrc + off0;
    if (nCols == nW && nRows == nH && off0 + nValid + (uint64_t)e->nReadSlack <= e->cbSrc) {
        // MCUs go along the rows: ask for the lines of the MCUs ahead (a
        // hint only; it never faults)
        for (int i = 0; i < nH; i++)
            __builtin_prefetch(p0 - (ptrdiff_t)i * e->nStride + kPrefetchAhead);
        *pnStep = -(ptrdiff_t)e->nStride;
        return p0;
    }
    // at an edge of the image or the end of the source: the valid pixels
    // copied, the last one repeated to the MCU's width, the last line to
    // its height
    for (int i = 0; i < nH; i++) {
        BYTE *d = e->abyEdge[i];
        if (i >= nRows) {
            memcpy(d, e->abyEdge[i - 1], JPEG_EDGE_LINE);
            continue;
        }
        memcpy(d, p0 - (size_t)i * e->nStride, (size_t)nValid);
        for (int x = nCols; x < nW; x++)
            memcpy(d + x * nBpp, d + (nCols - 1) * nBpp, (size_t)nBpp);
        memset(d + nW * nBpp, 0, (size_t)(JPEG_EDGE_LINE - nW * nBpp));
    }
    *pnStep = JPEG_EDGE_LINE;
    return e->abyEdge[0];
}

// 8-bit grey: the bytes are the levels.
BOOL JpegFetchGrey(JPEGENC *e, DWORD x0, DWORD y0, int nCols, int nRows, BYTE (*pBlocks)[64])
{
    ptrdiff_t step;
    const BYTE *p = JpegMcuLines(e, x0, y0, nCols, nRows, &step);
    if (!p)
        return FALSE;
    for (int i = 0; i < 8; i++)
        memcpy(pBlocks[0] + 8 * i, p + i * step, 8);
    return TRUE;
}

void JpegSelectFetch(JPEGENC *e)
{
    const bool bAvx2 = JpegIsa() == JPEG_ISA_AVX2;
    e->pfnScan = bAvx2 ? JpegScanAvx2 : JpegScanSse2;
    e->pfnFetch = FetchMcu;
    e->nBytesPerPixel = e->wBitCount / 8;
    if (e->wBitCount == 8) {
        e->nShape = JPEG_SHAPE_GREY;
        e->pfnFetchAt = JpegFetchGrey;
        e->nComps = 1;
        e->nMcuW = e->nMcuH = 8;
        e->nBlocks = 1;
        e->nReadSlack = 0;
        e->abyBlockComp[0] = e->abyBlockComp[1] = 0;
        return;
    }
    e->nComps = 3;
    e->nReadSlack = e->wBitCount == 24 ? 4 : 0;  // the fetch reads 16 bytes for 12
    switch (e->bySampling) {
    case JPEG_SAMPLING_420:
        e->nShape = JPEG_SHAPE_420;
        e->nMcuW = e->nMcuH = 16;
        break;
    case JPEG_SAMPLING_422:
        e->nShape = JPEG_SHAPE_422;
        e->nMcuW = 16;
        e->nMcuH = 8;
        break;
    default:
        e->nShape = JPEG_SHAPE_444;
        e->nMcuW = e->nMcuH = 8;
        break;
    }
    BOOL bBlue = e->bPixelOrder == 1;
    e->pfnFetchAt = bAvx2 ? JpegFetchAvx2(e->wBitCount, bBlue, e->nShape)
                          : JpegFetchSse2(e->wBitCount, bBlue, e->nShape);
    int nY = (e->nMcuW / 8) * (e->nMcuH / 8);
    e->nBlocks = nY + 2;
    // the block list of one MCU, repeated for the second MCU of a pair of
    // three-block MCUs
    for (int b = 0; b < JPEG_MAX_BLOCKS; b++) {
        int i = b % e->nBlocks;
        e->abyBlockComp[b] = (BYTE)(i < nY ? 0 : i - nY + 1);
    }
}

void JpegPrepareBlocks(JPEGENC *e)
{
    for (int p = 0; p < JPEG_MAX_BLOCKS / 2; p++)
        JpegPairQuant(e->aComp[e->abyBlockComp[2 * p]].pQuant, e->aComp[e->abyBlockComp[2 * p + 1]].pQuant,
                      &e->aQPair[p]);
}
