// Jpeg_EncodeStart: parameter checks, the two passes and the stream.
//
// One call encodes one raster into a baseline sequential JFIF stream:
// SOI, APP0 (JFIF 1.01), one DHT with the Annex K tables, one DQT with the
// quality-scaled Annex K tables, SOF0, SOS with the entropy-coded MCUs, EOI.
// Mode 0 runs the encoder against the counting sink and reports the length;
// mode 1 runs the same code against the caller's buffer.  Nothing survives a
// call but the error word, which is kept per thread so that two threads
// encoding at once never see each other's failure bits.
#include "pdbase.h"
#include "jpegint.h"
#include "iface/pdjpeglb_iface.h"
#include <string.h>

namespace {

thread_local WORD t_wError;

const DWORD kMaxDimension = 65535;  // the frame header holds 16 bits

// Writes n bytes through the stream's byte write.
BOOL PutBytes(JPEGSTREAM *s, const BYTE *pb, int n)
{
    for (int i = 0; i < n; i++)
        if (!s->pOps->pfnWriteByte(s, pb[i]))
            return FALSE;
    return TRUE;
}

BOOL PutMarker(JPEGSTREAM *s, WORD wMarker, WORD wLength)
{
    return s->pOps->pfnWrite16(s, wMarker) && s->pOps->pfnWrite16(s, wLength);
}

BOOL WriteApp0(JPEGSTREAM *s)
{
    // "JFIF\0", version 1.01, no units, density 1 x 1, no thumbnail
    static const BYTE kBody[14] = {0x4A, 0x46, 0x49, 0x46, 0x00, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    return PutMarker(s, 0xFFE0, 16) && PutBytes(s, kBody, sizeof kBody);
}

// One DHT segment with all tables: luminance DC (0x00) and AC (0x10), then
// for colour chrominance DC (0x01) and AC (0x11); length 210 or 418.
BOOL WriteDht(JPEGSTREAM *s, int nComps)
{
    static const BYTE kClassId[4] = {0x00, 0x10, 0x01, 0x11};
    int nTables = nComps == 1 ? 2 : 4;
    int nLength = 2;
    for (int t = 0; t < nTables; t++)
        nLength += 1 + 16 + g_aJpegStdHuff[t].nValues;
    if (!PutMarker(s, 0xFFC4, (WORD)nLength))
        return FALSE;
    for (int t = 0; t < nTables; t++) {
        const JPEGHUFFSPEC *h = &g_aJpegStdHuff[t];
        if (!s->pOps->pfnWriteByte(s, kClassId[t]) || !PutBytes(s, h->abyCounts, 16) ||
            !PutBytes(s, h->pbyValues, h->nValues))
            return FALSE;
    }
    return TRUE;
}

// One DQT segment: table 0 (and 1 for colour), 8-bit, zigzag order.
BOOL WriteDqt(JPEGSTREAM *s, const JPEGENC *e)
{
    int nTables = e->nComps == 1 ? 1 : 2;
    if (!PutMarker(s, 0xFFDB, (WORD)(2 + 65 * nTables)))
        return FALSE;
    for (int t = 0; t < nTables; t++)
        if (!s->pOps->pfnWriteByte(s, (BYTE)t) || !PutBytes(s, e->aQuant[t].abyZigzag, 64))
            return FALSE;
    return TRUE;
}

BOOL WriteSof0(JPEGSTREAM *s, const JPEGENC *e)
{
    BYTE b[6 + 9];
    int n = 0;
    b[n++] = 8;
    b[n++] = (BYTE)(e->nHeight >> 8);
    b[n++] = (BYTE)e->nHeight;
    b[n++] = (BYTE)(e->nWidth >> 8);
    b[n++] = (BYTE)e->nWidth;
    b[n++] = (BYTE)e->nComps;
    for (int c = 0; c < e->nComps; c++) {
        b[n++] = e->aComp[c].byId;
        b[n++] = (BYTE)((e->aComp[c].byH << 4) | e->aComp[c].byV);
        b[n++] = e->aComp[c].byQuantTable;
    }
    return PutMarker(s, 0xFFC0, (WORD)(8 + 3 * e->nComps)) && PutBytes(s, b, n);
}

BOOL WriteSosHeader(JPEGSTREAM *s, const JPEGENC *e)
{
    BYTE b[1 + 6 + 3];
    int n = 0;
    b[n++] = (BYTE)e->nComps;
    for (int c = 0; c < e->nComps; c++) {
        b[n++] = e->aComp[c].byId;
        b[n++] = (BYTE)((e->aComp[c].byHuffTable << 4) | e->aComp[c].byHuffTable);
    }
    b[n++] = 0;   // Ss
    b[n++] = 63;  // Se
    b[n++] = 0;   // Ah, Al
    return PutMarker(s, 0xFFDA, (WORD)(6 + 2 * e->nComps)) && PutBytes(s, b, n);
}

// The MCUs in raster order, one segment, predictors from 0, last byte
// completed.
BOOL WriteScan(JPEGENC *e)
{
    JPEGSTREAM *s = e->pOut;
    return WriteSosHeader(s, e) && e->pfnScan(e) && JpegFinishScan(s);
}

BOOL EncodeImage(JPEGENC *e)
{
    JPEGSTREAM *s = e->pOut;
    if (!s->pOps->pfnWrite16(s, 0xFFD8))
        return FALSE;
    if (!WriteApp0(s)) {
        JpegErrorAdd(JPEGERR_APP0);
        return FALSE;
    }
    BOOL bHuff = TRUE;
    for (int t = 0; t < (e->nComps == 1 ? 2 : 4); t++)
        bHuff = bHuff && JpegBuildHuffCode(&g_aJpegStdHuff[t], &e->aHuff[t]);
    if (!bHuff || !WriteDht(s, e->nComps)) {
        JpegErrorAdd(JPEGERR_DHT);
        return FALSE;
    }
    if (!WriteDqt(s, e)) {
        JpegErrorAdd(JPEGERR_DQT);
        return FALSE;
    }
    if (!WriteSof0(s, e)) {
        JpegErrorAdd(JPEGERR_SOF);
        return FALSE;
    }
    if (!WriteScan(e)) {
        JpegErrorAdd(JPEGERR_SCAN);
        return FALSE;
    }
    return s->pOps->pfnWrite16(s, 0xFFD9);
}

void SetupEncoder(JPEGENC *e, const JPEGPARAM *p, JPEGSTREAM *pOut)
{
    e->pSrc = p->pSrc;
    e->cbSrc = JpegSourceExtent(p);
    e->nWidth = p->nWidth;
    e->nHeight = p->nHeight;
    e->wBitCount = p->wBitCount;
    e->nStride = ((p->nWidth * p->wBitCount + 31) / 32) * 4;
    e->bySampling = p->bySampling;
    e->bPixelOrder = p->bPixelOrder;
    e->pOut = pOut;
    JpegSelectFetch(e);
    e->nMcusPerRow = (e->nWidth + (DWORD)e->nMcuW - 1) / (DWORD)e->nMcuW;
    e->nMcuRows = (e->nHeight + (DWORD)e->nMcuH - 1) / (DWORD)e->nMcuH;

    JpegScaleQuant(g_abyJpegStdLumQuant, p->byQuality, &e->aQuant[0]);
    JpegScaleQuant(g_abyJpegStdChromQuant, p->byQuality, &e->aQuant[1]);
    for (int c = 0; c < e->nComps; c++) {
        JPEGCOMP *pc = &e->aComp[c];
        int t = c == 0 ? 0 : 1;
        pc->byId = (BYTE)(c + 1);
        pc->byH = (BYTE)(c == 0 ? e->nMcuW / 8 : 1);
        pc->byV = (BYTE)(c == 0 ? e->nMcuH / 8 : 1);
        pc->byQuantTable = (BYTE)t;
        pc->byHuffTable = (BYTE)t;
        pc->pDc = &e->aHuff[2 * t];
        pc->pAc = &e->aHuff[2 * t + 1];
        pc->pQuant = &e->aQuant[t];
        pc->sPred = 0;
    }
    JpegPrepareBlocks(e);
}

}  // namespace

void JpegErrorReset(void) { t_wError = JPEGERR_BASE; }
void JpegErrorAdd(WORD wBits) { t_wError |= wBits; }
WORD JpegErrorGet(void) { return t_wError; }

// What cbSrc means.  The source always starts at pSrc with its bottom row
// and goes up in memory by the derived row length.  A caller that hands a
// bottom-up surface's own bits passes pSrc = the surface's lowest address
// (its bottom row), lStride = the surface's negative row delta and
// cbSrc = height x lStride, a negative count: then the source holds the
// magnitude of that count.  With a positive or zero stride cbSrc is the byte
// count as it stands.  No source pointer means no bytes.
uint64_t JpegSourceExtent(const JPEGPARAM *pParam)
{
    if (!pParam->pSrc)
        return 0;
    LONG lCount = (LONG)pParam->cbSrc;
    if (pParam->lStride < 0 && lCount < 0)
        return (uint64_t)(-(int64_t)lCount);
    return pParam->cbSrc;
}

PDEXPORT WORD WINAPI Jpeg_EncodeStart(JPEGPARAM *pParam, DWORD dwMode)
{
    JpegErrorReset();
    if (!pParam)
        return JPEGERR_PARAM;
    if (pParam->nWidth == 0 || pParam->nHeight == 0 || pParam->nWidth > kMaxDimension ||
        pParam->nHeight > kMaxDimension)
        return JPEGERR_SIZE;
    if (pParam->byQuality == 0 || pParam->byQuality > 100 || pParam->bySampling > JPEG_SAMPLING_444)
        return JPEGERR_PARAM;
    WORD wBits = pParam->wBitCount;
    if (wBits != 8 && wBits != 16 && wBits != 24 && wBits != 32)
        return JPEGERR_BITCOUNT;
    if (dwMode != JPEG_MODE_SIZE && dwMode != JPEG_MODE_ENCODE)
        return JPEGERR_PARAM;

    JPEGSTREAM out;
    if (dwMode == JPEG_MODE_SIZE)
        JpegCountingStreamInit(&out);
    else
        JpegMemoryStreamInit(&out, pParam->pDst, pParam->cbDst);

    JPEGENC enc;
    memset(&enc, 0, sizeof enc);
    SetupEncoder(&enc, pParam, &out);
    if (!EncodeImage(&enc)) {
        pParam->cbDst = 0;
        return JpegErrorGet();
    }
    SIZE_T n = JpegStreamLength(&out);
    if (n > 0xFFFFFFFFu) {
        // a length cbDst cannot hold: the scan would go beyond any buffer
        JpegErrorAdd(JPEGERR_SCAN | JPEGERR_BOUNDS);
        pParam->cbDst = 0;
        return JpegErrorGet();
    }
    pParam->cbDst = (DWORD)n;
    return 0;
}
