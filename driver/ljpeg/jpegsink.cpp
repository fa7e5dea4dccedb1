// Byte stream records of the encoder.
//
// Both passes run the same code against a JPEGSTREAM: the size pass against
// the counting sink, which writes nothing and only advances its position by
// the bytes a write would produce; the encode pass against the memory sink
// over the caller's buffer, which never writes at or beyond its capacity
// (such a write fails and adds the bounds bit to the error word).  The same
// memory record over the source pixels serves the 8-bit path's reads.
//
// Bits are packed most significant first; each completed byte is written and
// a 0xFF byte is followed by a stuffed 0x00.
#include "pdbase.h"
#include "jpegint.h"
#include <string.h>

namespace {

// ---- memory record ----------------------------------------------------------

void MemSetReadOrder(JPEGSTREAM *s, BOOL bBigEndian) { s->bReadBigEndian = bBigEndian; }
void MemSetWriteOrder(JPEGSTREAM *s, BOOL bBigEndian) { s->bWriteBigEndian = bBigEndian; }
SIZE_T MemTell(JPEGSTREAM *s) { return s->nPos; }

BOOL MemSeek(JPEGSTREAM *s, SIZE_T nPos)
{
    if (nPos > s->cbSize)
        return FALSE;
    s->nPos = nPos;
    return TRUE;
}

BOOL MemReadByte(JPEGSTREAM *s, BYTE *pb)
{
    if (s->nPos >= s->cbSize) {
        JpegErrorAdd(JPEGERR_BOUNDS);
        return FALSE;
    }
    *pb = s->pData[s->nPos++];
    return TRUE;
}

BOOL MemReadBit(JPEGSTREAM *s, DWORD *pdwBit)
{
    if (s->nBits == 0) {
        BYTE b;
        if (!MemReadByte(s, &b))
            return FALSE;
        s->qwBits = b;
        s->nBits = 8;
    }
    s->nBits--;
    *pdwBit = (DWORD)(s->qwBits >> s->nBits) & 1;
    return TRUE;
}

BOOL MemReadN(JPEGSTREAM *s, int n, DWORD *pdw)
{
    if (s->cbSize - s->nPos < (SIZE_T)n || s->nPos > s->cbSize) {
        JpegErrorAdd(JPEGERR_BOUNDS);
        return FALSE;
    }
    DWORD v = 0;
    for (int i = 0; i < n; i++) {
        DWORD b = s->pData[s->nPos + i];
        v |= s->bReadBigEndian ? b << (8 * (n - 1 - i)) : b << (8 * i);
    }
    s->nPos += n;
    *pdw = v;
    return TRUE;
}

BOOL MemRead16(JPEGSTREAM *s, WORD *pw)
{
    DWORD v;
    if (!MemReadN(s, 2, &v))
        return FALSE;
    *pw = (WORD)v;
    return TRUE;
}

BOOL MemRead32(JPEGSTREAM *s, DWORD *pdw) { return MemReadN(s, 4, pdw); }

BOOL MemWriteByte(JPEGSTREAM *s, BYTE b)
{
    if (s->nPos >= s->cbSize) {
        JpegErrorAdd(JPEGERR_BOUNDS);
        return FALSE;
    }
    s->pData[s->nPos++] = b;
    return TRUE;
}

BOOL MemWriteN(JPEGSTREAM *s, int n, DWORD v)
{
    if (s->nPos > s->cbSize || s->cbSize - s->nPos < (SIZE_T)n) {
        JpegErrorAdd(JPEGERR_BOUNDS);
        return FALSE;
    }
    for (int i = 0; i < n; i++)
        s->pData[s->nPos + i] = (BYTE)(s->bWriteBigEndian ? v >> (8 * (n - 1 - i)) : v >> (8 * i));
    s->nPos += n;
    return TRUE;
}

BOOL MemWrite16(JPEGSTREAM *s, WORD w) { return MemWriteN(s, 2, w); }
BOOL MemWrite32(JPEGSTREAM *s, DWORD dw) { return MemWriteN(s, 4, dw); }

// ---- counting sink ----------------------------------------------------------

void CountAdvance(JPEGSTREAM *s, SIZE_T n)
{
    s->nPos += n;
    if (s->nPos > s->nHigh)
        s->nHigh = s->nPos;
}

BOOL CountSeek(JPEGSTREAM *s, SIZE_T nPos)
{
    s->nPos = nPos;
    return TRUE;
}

BOOL CountReadBit(JPEGSTREAM *, DWORD *) { return FALSE; }
BOOL CountReadByte(JPEGSTREAM *, BYTE *) { return FALSE; }
BOOL CountRead16(JPEGSTREAM *, WORD *) { return FALSE; }
BOOL CountRead32(JPEGSTREAM *, DWORD *) { return FALSE; }

BOOL CountWriteByte(JPEGSTREAM *s, BYTE)
{
    CountAdvance(s, 1);
    return TRUE;
}

BOOL CountWrite16(JPEGSTREAM *s, WORD)
{
    CountAdvance(s, 2);
    return TRUE;
}

BOOL CountWrite32(JPEGSTREAM *s, DWORD)
{
    CountAdvance(s, 4);
    return TRUE;
}

// ---- bit writes (shared: they go through the record's byte write) ----------

BOOL PutScanByte(JPEGSTREAM *s, BYTE b)
{
    if (!s->pOps->pfnWriteByte(s, b))
        return FALSE;
    return b != 0xFF || s->pOps->pfnWriteByte(s, 0x00);
}

BOOL WriteBits(JPEGSTREAM *s, DWORD dwValue, int nBits)
{
    if (nBits <= 0)
        return TRUE;
    if (nBits > 32)
        return FALSE;
    s->qwBits = (s->qwBits << nBits) | ((uint64_t)dwValue & ((1ull << nBits) - 1));
    s->nBits += nBits;
    while (s->nBits >= 8) {
        s->nBits -= 8;
        if (!PutScanByte(s, (BYTE)(s->qwBits >> s->nBits)))
            return FALSE;
    }
    s->qwBits &= (1ull << s->nBits) - 1;
    return TRUE;
}

BOOL WriteBit(JPEGSTREAM *s, DWORD dwBit) { return WriteBits(s, dwBit & 1, 1); }

// Completes the pending bits with 1-bits to a whole byte and writes it.
BOOL FlushBits(JPEGSTREAM *s)
{
    if (s->nBits == 0)
        return TRUE;
    int nPad = 8 - s->nBits;
    BYTE b = (BYTE)((s->qwBits << nPad) | ((1u << nPad) - 1));
    s->nBits = 0;
    s->qwBits = 0;
    return PutScanByte(s, b);
}

const JPEGSTREAMOPS kMemoryOps = {
    MemSetReadOrder, MemSetWriteOrder, MemTell, MemSeek,
    MemReadBit, MemReadByte, MemRead16, MemRead32,
    WriteBit, MemWriteByte, MemWrite16, MemWrite32,
    FlushBits, WriteBits,
};

const JPEGSTREAMOPS kCountingOps = {
    MemSetReadOrder, MemSetWriteOrder, MemTell, CountSeek,
    CountReadBit, CountReadByte, CountRead16, CountRead32,
    WriteBit, CountWriteByte, CountWrite16, CountWrite32,
    FlushBits, WriteBits,
};

}  // namespace

void JpegMemoryStreamInit(JPEGSTREAM *s, BYTE *pData, SIZE_T cbSize)
{
    memset(s, 0, sizeof *s);
    s->pOps = &kMemoryOps;
    s->pData = pData;
    s->cbSize = pData ? cbSize : 0;  // no buffer holds nothing
    s->bReadBigEndian = TRUE;
    s->bWriteBigEndian = TRUE;
}

void JpegCountingStreamInit(JPEGSTREAM *s)
{
    memset(s, 0, sizeof *s);
    s->pOps = &kCountingOps;
    s->bReadBigEndian = TRUE;
    s->bWriteBigEndian = TRUE;
}

BOOL JpegStreamIsCounting(const JPEGSTREAM *s)
{
    return s->pOps == &kCountingOps;
}

SIZE_T JpegStreamLength(const JPEGSTREAM *s)
{
    return s->pOps == &kCountingOps ? s->nHigh : s->nPos;
}

BOOL JpegStreamPutBlock(JPEGSTREAM *s, const BYTE *pb, SIZE_T n)
{
    if (s->pOps == &kCountingOps) {
        CountAdvance(s, n);
        return TRUE;
    }
    if (s->nPos > s->cbSize || s->cbSize - s->nPos < n)
        return FALSE;
    memcpy(s->pData + s->nPos, pb, n);
    s->nPos += n;
    return TRUE;
}
