// Pixel fetch, colour conversion, edge fill and sampling of one MCU.
//
// The source is a bottom-up raster: the first row in memory is the bottom
// row of the image.  Its row length is derived from width and bit count
// (rows padded to four bytes).  A fetch routine, chosen once per call by bit
// count and pixel order, fills the MCU's sample buffers (Y, Cb, Cr, row
// length = MCU width), repeating the last valid pixel of a line to the right
// of the image and the last valid line below it, then applies the sampling
// routine of the MCU shape, which cuts the buffers into 8 x 8 blocks.
// Every line is checked against the source size before it is read.
#include "pdbase.h"
#include "jpegint.h"
#include <string.h>

namespace {

// Y = (77R + 150G + 29B + 128) >> 8, Cb = ((128B - 43R - 85G + 128) >> 8) +
// 128, Cr = ((128R - 107G - 21B + 128) >> 8) + 128: fixed point with 8
// fraction bits, arithmetic shifts, limited to 0-255.
//
// Computed in 16-bit unsigned lanes: Y's sum is at most 65,408.  For Cb the
// signed sum 128B - 43R - 85G + 128 lies in -32,512..32,768; adding
// 32,512 = 127 x 256 moves it into 0..65,280 without changing the bits below
// the shift, so Cb = ((128B + 32,640 - (43R + 85G)) >> 8) + 1, where only
// the top value 256 needs limiting (to 255) and nothing falls below 1.  Cr
// likewise with 128R and 107G + 21B.
template <int kN>
inline void ConvertLine(const uint16_t *r, const uint16_t *g, const uint16_t *b, BYTE *py, BYTE *pcb,
                        BYTE *pcr)
{
    for (int x = 0; x < kN; x++) {
        uint16_t R = r[x], G = g[x], B = b[x];
        uint16_t y = (uint16_t)((uint16_t)(77 * R) + (uint16_t)(150 * G) + (uint16_t)(29 * B) + 128);
        uint16_t vb = (uint16_t)((uint16_t)(B << 7) + 32640 - (uint16_t)((uint16_t)(43 * R) + (uint16_t)(85 * G)));
        uint16_t vr = (uint16_t)((uint16_t)(R << 7) + 32640 - (uint16_t)((uint16_t)(107 * G) + (uint16_t)(21 * B)));
        uint16_t cb = (uint16_t)((vb >> 8) + 1), cr = (uint16_t)((vr >> 8) + 1);
        py[x] = (BYTE)(y >> 8);
        pcb[x] = (BYTE)(cb > 255 ? 255 : cb);
        pcr[x] = (BYTE)(cr > 255 ? 255 : cr);
    }
}

// One pixel of the source as 8-bit R, G, B.
template <int kBits, bool kBlueFirst>
inline void ReadPixel(const BYTE *p, int *r, int *g, int *b)
{
    if (kBits == 16) {
        // 5-5-5 little-endian, bit 15 ignored; a 5-bit value v becomes 8v.
        int v = p[0] | (p[1] << 8);
        int lo = (v & 0x1F) << 3, mid = ((v >> 5) & 0x1F) << 3, hi = ((v >> 10) & 0x1F) << 3;
        *g = mid;
        *r = kBlueFirst ? hi : lo;
        *b = kBlueFirst ? lo : hi;
    } else {
        *g = p[1];
        *r = kBlueFirst ? p[2] : p[0];
        *b = kBlueFirst ? p[0] : p[2];
    }
}

// Locates MCU nMcu; FALSE when it has no valid column or lies below the image.
inline BOOL Locate(const JPEGENC *e, DWORD nMcu, DWORD *px0, DWORD *py0, int *pnCols, int *pnRows)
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

// Offset of MCU line i's first valid byte: image row y0 + i is memory row
// nHeight - 1 - (y0 + i).
inline uint64_t LineOffset(const JPEGENC *e, DWORD x0, DWORD y0, int i, int nBytesPerPixel)
{
    uint64_t memRow = (uint64_t)(e->nHeight - 1 - (y0 + (DWORD)i));
    return memRow * e->nStride + (uint64_t)x0 * (uint64_t)nBytesPerPixel;
}

// Repeats the last valid column of each valid line and the last valid line.
inline void FillEdges(BYTE *buf, int w, int h, int nCols, int nRows)
{
    if (nCols < w)
        for (int i = 0; i < nRows; i++)
            memset(buf + i * w + nCols, buf[i * w + nCols - 1], (size_t)(w - nCols));
    for (int i = nRows; i < h; i++)
        memcpy(buf + i * w, buf + (i - 1) * w, (size_t)w);
}

// One fetch routine per bit count, pixel order and MCU width.  Columns right
// of the image repeat the last valid pixel before conversion, which gives
// the same Y, Cb and Cr as repeating the converted values.
template <int kBits, bool kBlueFirst, int kW>
BOOL FetchColour(JPEGENC *e, DWORD nMcu)
{
    const int kBpp = kBits / 8;
    DWORD x0, y0;
    int nCols, nRows;
    if (!Locate(e, nMcu, &x0, &y0, &nCols, &nRows))
        return FALSE;
    uint16_t r[kW], g[kW], b[kW];
    for (int i = 0; i < nRows; i++) {
        uint64_t off = LineOffset(e, x0, y0, i, kBpp);
        if (off + (uint64_t)nCols * kBpp > e->cbSrc) {
            JpegErrorAdd(JPEGERR_BOUNDS);
            return FALSE;
        }
        const BYTE *p = e->pSrc + off;
        if (nCols == kW) {
            for (int x = 0; x < kW; x++, p += kBpp) {
                int rr, gg, bb;
                ReadPixel<kBits, kBlueFirst>(p, &rr, &gg, &bb);
                r[x] = (uint16_t)rr;
                g[x] = (uint16_t)gg;
                b[x] = (uint16_t)bb;
            }
        } else {
            for (int x = 0; x < nCols; x++, p += kBpp) {
                int rr, gg, bb;
                ReadPixel<kBits, kBlueFirst>(p, &rr, &gg, &bb);
                r[x] = (uint16_t)rr;
                g[x] = (uint16_t)gg;
                b[x] = (uint16_t)bb;
            }
            for (int x = nCols; x < kW; x++) {
                r[x] = r[nCols - 1];
                g[x] = g[nCols - 1];
                b[x] = b[nCols - 1];
            }
        }
        ConvertLine<kW>(r, g, b, e->abyY + i * kW, e->abyCb + i * kW, e->abyCr + i * kW);
    }
    FillEdges(e->abyY, kW, e->nMcuH, kW, nRows);
    FillEdges(e->abyCb, kW, e->nMcuH, kW, nRows);
    FillEdges(e->abyCr, kW, e->nMcuH, kW, nRows);
    e->pfnSample(e->abyBlocks, e->abyY, e->abyCb, e->abyCr);
    return TRUE;
}

// 8-bit grey: the bytes are the levels.  A line whose start lies at or
// beyond the source fails without a bit; one whose valid bytes run past the
// source fails like a read beyond it (bounds bit).
BOOL FetchGrey(JPEGENC *e, DWORD nMcu)
{
    DWORD x0, y0;
    int nCols, nRows;
    if (!Locate(e, nMcu, &x0, &y0, &nCols, &nRows))
        return FALSE;
    for (int i = 0; i < nRows; i++) {
        uint64_t off = LineOffset(e, x0, y0, i, 1);
        if (off >= e->cbSrc)
            return FALSE;
        if (off + (uint64_t)nCols > e->cbSrc) {
            JpegErrorAdd(JPEGERR_BOUNDS);
            return FALSE;
        }
        memcpy(e->abyY + i * 8, e->pSrc + off, (size_t)nCols);
    }
    FillEdges(e->abyY, 8, 8, nCols, nRows);
    e->pfnSample(e->abyBlocks, e->abyY, nullptr, nullptr);
    return TRUE;
}

// Copies the 8 x 8 block at (bx, by) of a buffer with row length w.
inline void CopyBlock(BYTE *blk, const BYTE *buf, int w, int bx, int by)
{
    for (int r = 0; r < 8; r++)
        memcpy(blk + r * 8, buf + (by + r) * w + bx, 8);
}

// 4:2:0, 16 x 16: Y top-left, top-right, bottom-left, bottom-right, Cb, Cr;
// a chroma sample is (a + b + c + d) >> 2 of the 2 x 2 pixels it covers.
void Sample420(BYTE (*blk)[64], const BYTE *y, const BYTE *cb, const BYTE *cr)
{
    CopyBlock(blk[0], y, 16, 0, 0);
    CopyBlock(blk[1], y, 16, 8, 0);
    CopyBlock(blk[2], y, 16, 0, 8);
    CopyBlock(blk[3], y, 16, 8, 8);
    for (int r = 0; r < 8; r++) {
        const BYTE *b0 = cb + 2 * r * 16, *b1 = b0 + 16;
        const BYTE *c0 = cr + 2 * r * 16, *c1 = c0 + 16;
        for (int c = 0; c < 8; c++) {
            blk[4][r * 8 + c] = (BYTE)((b0[2 * c] + b0[2 * c + 1] + b1[2 * c] + b1[2 * c + 1]) >> 2);
            blk[5][r * 8 + c] = (BYTE)((c0[2 * c] + c0[2 * c + 1] + c1[2 * c] + c1[2 * c + 1]) >> 2);
        }
    }
}

// 4:2:2, 16 wide x 8 high: Y left, Y right, Cb, Cr; a chroma sample is
// (a + b) >> 1 of the two horizontal neighbours.
void Sample422(BYTE (*blk)[64], const BYTE *y, const BYTE *cb, const BYTE *cr)
{
    CopyBlock(blk[0], y, 16, 0, 0);
    CopyBlock(blk[1], y, 16, 8, 0);
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++) {
            blk[2][r * 8 + c] = (BYTE)((cb[r * 16 + 2 * c] + cb[r * 16 + 2 * c + 1]) >> 1);
            blk[3][r * 8 + c] = (BYTE)((cr[r * 16 + 2 * c] + cr[r * 16 + 2 * c + 1]) >> 1);
        }
}

// 4:4:4, 8 x 8: Y, Cb, Cr.
void Sample444(BYTE (*blk)[64], const BYTE *y, const BYTE *cb, const BYTE *cr)
{
    memcpy(blk[0], y, 64);
    memcpy(blk[1], cb, 64);
    memcpy(blk[2], cr, 64);
}

void SampleGrey(BYTE (*blk)[64], const BYTE *y, const BYTE *, const BYTE *)
{
    memcpy(blk[0], y, 64);
}

}  // namespace

void JpegConvertLine16(const uint16_t *r, const uint16_t *g, const uint16_t *b, BYTE *pY, BYTE *pCb, BYTE *pCr)
{
    ConvertLine<16>(r, g, b, pY, pCb, pCr);
}

template <int kBits, bool kBlue>
PFNJPEGFETCH ByWidth(int w)
{
    return w == 16 ? FetchColour<kBits, kBlue, 16> : FetchColour<kBits, kBlue, 8>;
}

void JpegSelectFetch(JPEGENC *e)
{
    if (e->wBitCount == 8) {
        e->pfnFetch = FetchGrey;
        e->nComps = 1;
        e->nMcuW = e->nMcuH = 8;
        e->nBlocks = 1;
        e->abyBlockComp[0] = 0;
        e->pfnSample = SampleGrey;
        return;
    }
    e->nComps = 3;
    switch (e->bySampling) {
    case JPEG_SAMPLING_420:
        e->nMcuW = e->nMcuH = 16;
        e->pfnSample = Sample420;
        break;
    case JPEG_SAMPLING_422:
        e->nMcuW = 16;
        e->nMcuH = 8;
        e->pfnSample = Sample422;
        break;
    default:
        e->nMcuW = e->nMcuH = 8;
        e->pfnSample = Sample444;
        break;
    }
    BOOL bBlue = e->bPixelOrder == 1;
    switch (e->wBitCount) {
    case 16:
        e->pfnFetch = bBlue ? ByWidth<16, true>(e->nMcuW) : ByWidth<16, false>(e->nMcuW);
        break;
    case 24:
        e->pfnFetch = bBlue ? ByWidth<24, true>(e->nMcuW) : ByWidth<24, false>(e->nMcuW);
        break;
    default:
        e->pfnFetch = bBlue ? ByWidth<32, true>(e->nMcuW) : ByWidth<32, false>(e->nMcuW);
        break;
    }
    int nY = (e->nMcuW / 8) * (e->nMcuH / 8);
    e->nBlocks = nY + 2;
    for (int i = 0; i < nY; i++)
        e->abyBlockComp[i] = 0;
    e->abyBlockComp[nY] = 1;
    e->abyBlockComp[nY + 1] = 2;
}
