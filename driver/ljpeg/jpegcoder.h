/* The entropy coder of PDJPEGLB and the scan loop around it.
 *
 * Included by each file that builds the coder for one instruction set;
 * that file defines JPEG_TARGET (the target attribute of its functions, or
 * nothing) first.  Everything here has internal linkage, so each file gets
 * its own copy compiled for its own set.
 *
 * Bits are packed most significant first into a 64-bit buffer.  When it is
 * full its eight bytes are written at once, or, when one of them is 0xFF,
 * one by one with a 0x00 after each 0xFF.  The size pass runs the same code
 * against a counter that forms no bytes: a full buffer adds 8 and the
 * number of its 0xFF bytes. */
#pragma once
#include "jpegint.h"
#include <string.h>

#ifndef JPEG_TARGET
#error "JPEG_TARGET must be defined before jpegcoder.h"
#endif

namespace {

/* Index, in the coefficient rows of a block pair (8 rows of 16, the block
 * in columns 0-7 or 8-15), of each zigzag position. */
const BYTE kPairIndexOfZigzag[64] = {
      0,   1,  16,  32,  17,   2,   3,  18,  33,  48,  64,  49,  34,  19,   4,   5,
     20,  35,  50,  65,  80,  96,  81,  66,  51,  36,  21,   6,   7,  22,  37,  52,
     67,  82,  97, 112, 113,  98,  83,  68,  53,  38,  23,  39,  54,  69,  84,  99,
    114, 115, 100,  85,  70,  55,  71,  86, 101, 116, 117, 102,  87, 103, 118, 119,
};

/* A coded block is at most 208 bytes before stuffing (a DC code and value of
 * at most 22 bits and 63 AC codes and values of at most 26 bits), 416 with
 * every byte stuffed; with the bits pending from earlier blocks and the
 * 8-byte stores below, a block never needs more than kBlockRoom bytes. */
const SIZE_T kBlockRoom = 448;

JPEG_TARGET JPEG_INLINE bool HasFF(uint64_t v)
{
    uint64_t y = ~v;
    return ((y - 0x0101010101010101ull) & ~y & 0x8080808080808080ull) != 0;
}

/* The number of 0xFF bytes of v: a byte of ~v is zero exactly when adding
 * 0x7F to its low seven bits leaves its top bit clear together with its
 * own top bit. */
JPEG_TARGET JPEG_INLINE int CountFF(uint64_t v)
{
    const uint64_t k7F = 0x7F7F7F7F7F7F7F7Full;
    uint64_t y = ~v;
    uint64_t t = ~(((y & k7F) + k7F) | y | k7F);  // 0x80 in each zero byte of y
    return (int)(((t >> 7) * 0x0101010101010101ull) >> 56);
}

/* The bit buffer: after Put, the last 64 - nFree bits put are the low bits
 * of qwAcc (bits above them are left over from codes already written). */
struct BitAcc {
    uint64_t qwAcc;
    int nFree;

    /* Puts the low nLen bits of dwCode (1-27 bits, nothing above them set);
     * a full buffer goes to Emit. */
    template <class Out>
    JPEG_TARGET JPEG_INLINE void Put(Out &out, uint32_t dwCode, int nLen)
    {
        nFree -= nLen;
        if (nFree >= 0) {
            qwAcc = (qwAcc << nLen) | dwCode;
            return;
        }
        int nOver = -nFree;  // bits of the code that start the next buffer
        out.Emit((qwAcc << (nLen - nOver)) | (dwCode >> nOver));
        qwAcc = dwCode;
        nFree += 64;
    }
};

/* Writes full buffers as stuffed bytes at p. */
struct ByteOut {
    BYTE *p;

    JPEG_TARGET JPEG_INLINE void Emit(uint64_t v)
    {
        if (__builtin_expect(!HasFF(v), 1)) {
            uint64_t be = __builtin_bswap64(v);
            memcpy(p, &be, 8);
            p += 8;
            return;
        }
        p = EmitStuffed(p, v);
    }
    static JPEG_TARGET __attribute__((noinline)) BYTE *EmitStuffed(BYTE *p, uint64_t v)
    {
        for (int i = 56; i >= 0; i -= 8) {
            BYTE b = (BYTE)(v >> i);
            *p++ = b;
            if (b == 0xFF)
                *p++ = 0;
        }
        return p;
    }
    JPEG_TARGET JPEG_INLINE void Byte(BYTE b)
    {
        *p++ = b;
        if (b == 0xFF)
            *p++ = 0;
    }
};

/* Counts the bytes full buffers make. */
struct CountOut {
    SIZE_T n;

    JPEG_TARGET JPEG_INLINE void Emit(uint64_t v) { n += 8 + (HasFF(v) ? (SIZE_T)CountFF(v) : 0); }
    JPEG_TARGET JPEG_INLINE void Byte(BYTE b) { n += b == 0xFF ? 2 : 1; }
};

/* Hands the completed bytes of the buffer to out; keeps the rest (0-7
 * bits) in *pqwRest, their count in the result. */
template <class Out>
JPEG_TARGET JPEG_INLINE int FlushWhole(BitAcc &acc, Out &out, uint64_t *pqwRest)
{
    int n = 64 - acc.nFree;
    for (; n >= 8; n -= 8)
        out.Byte((BYTE)(acc.qwAcc >> (n - 8)));
    *pqwRest = n ? acc.qwAcc & ((1ull << n) - 1) : 0;
    return n;
}

/* The size category of a magnitude: its number of bits, 0 for 0. */
JPEG_TARGET JPEG_INLINE int BitLength(uint32_t a)
{
#ifdef JPEG_HAVE_LZCNT
    return 32 - (int)_lzcnt_u32(a);
#else
    return a ? 32 - __builtin_clz(a) : 0;
#endif
}

/* The code of a symbol followed by the nb low bits of v (of v - 1 when v is
 * negative), nb being v's size category. */
template <class Out>
JPEG_TARGET JPEG_INLINE void PutValue(BitAcc &acc, Out &out, uint32_t dwCodeLen, int v, int nb)
{
    uint32_t bits = (uint32_t)(v + (v >> 31)) & ((1u << nb) - 1);
    acc.Put(out, ((dwCodeLen & 0xFFFF) << nb) | bits, (int)(dwCodeLen >> 16) + nb);
}

/* Codes one block: coefficients in the rows of a block pair (see
 * kPairIndexOfZigzag), mask bit k set for each non-zero zigzag position k
 * (bit 0 is not read). */
template <class Out>
JPEG_TARGET JPEG_INLINE void CodeBlock(BitAcc &acc, Out &out, JPEGCOMP *pComp, const int16_t *psCoef, uint64_t qwMask)
{
    // DC: the size category of the difference and its code, then its low bits.
    int dc = psCoef[0];
    int diff = dc - pComp->sPred;
    pComp->sPred = (int16_t)dc;
    int sg = diff >> 31;
    int nb = BitLength((uint32_t)((diff ^ sg) - sg));
    PutValue(acc, out, pComp->pDc->adwCodeLen[nb], diff, nb);

    // AC: runs of zeros between the non-zero coefficients, in zigzag order:
    // symbol (run << 4) | size category, then the value's low bits.
    const uint32_t *ac = pComp->pAc->adwCodeLen;
    uint64_t m = qwMask & ~1ull;
    int last = 0;
    while (m) {
        int k = __builtin_ctzll(m);
        m &= m - 1;
        int run = k - last - 1;
        last = k;
        if (__builtin_expect(run >= 16, 0)) {
            uint32_t zrl = ac[0xF0];
            do {
                acc.Put(out, zrl & 0xFFFF, (int)(zrl >> 16));
                run -= 16;
            } while (run >= 16);
        }
        int v = psCoef[kPairIndexOfZigzag[k]];
        int sv = v >> 31;
        nb = 32 - __builtin_clz((uint32_t)((v ^ sv) - sv));
        PutValue(acc, out, ac[(run << 4) | nb], v, nb);
    }
    if (last != 63)
        acc.Put(out, ac[0x00] & 0xFFFF, (int)(ac[0x00] >> 16));
}

/* One block to a stream with its pending bits (0-7): the block's completed
 * bytes are gathered in a work area and handed to the stream at once, so a
 * block either fits whole or fails; the bits that do not complete a byte
 * stay pending in the stream. */
JPEG_TARGET JPEG_INLINE BOOL CodeBlockToStream(JPEGSTREAM *s, JPEGCOMP *pComp, const int16_t *psCoef, uint64_t qwMask)
{
    BYTE work[kBlockRoom];
    BitAcc acc = {s->qwBits, 64 - s->nBits};
    ByteOut out = {work};
    CodeBlock(acc, out, pComp, psCoef, qwMask);
    s->nBits = FlushWhole(acc, out, &s->qwBits);
    return JpegStreamPutBlock(s, work, (SIZE_T)(out.p - work));
}

/* Coefficient rows of block b of the group. */
JPEG_TARGET JPEG_INLINE const int16_t *BlockCoef(const JPEGENC *e, int b)
{
    return &e->asCoef[b >> 1][0][(b & 1) * 8];
}

/* Codes the blocks of a group, with the bit buffer and the output in
 * registers. */
template <class Out>
JPEG_TARGET JPEG_INLINE void CodeBlocks(BitAcc &acc, Out &out, JPEGENC *e, int nBlocks)
{
    BitAcc a = acc;
    Out o = out;
    for (int b = 0; b < nBlocks; b++)
        CodeBlock(a, o, &e->aComp[e->abyBlockComp[b]], BlockCoef(e, b), e->aqwMask[b]);
    acc = a;
    out = o;
}

/* The size pass: counts. */
struct CountSink {
    BitAcc acc;
    CountOut out;

    JPEG_TARGET void Start(JPEGSTREAM *s)
    {
        acc.qwAcc = s->qwBits;
        acc.nFree = 64 - s->nBits;
        out.n = 0;
    }
    JPEG_TARGET JPEG_INLINE BOOL Code(JPEGENC *e, int nBlocks)
    {
        CodeBlocks(acc, out, e, nBlocks);
        return TRUE;
    }
    JPEG_TARGET void Finish(JPEGSTREAM *s)
    {
        s->nBits = FlushWhole(acc, out, &s->qwBits);
        JpegStreamPutBlock(s, nullptr, out.n);
    }
};

/* The encode pass: codes straight into the caller's buffer while it has
 * room for any group of blocks; near its end, block by block through the
 * stream's work area, which fails a block that does not fit whole.  Either
 * way the bytes, and the blocks that fail, are the same. */
struct WriteSink {
    BitAcc acc;
    ByteOut out;
    BYTE *pEnd;
    JPEGSTREAM *s;
    bool bNearEnd;

    JPEG_TARGET void Start(JPEGSTREAM *pStream)
    {
        s = pStream;
        acc.qwAcc = s->qwBits;
        acc.nFree = 64 - s->nBits;
        out.p = s->pData + s->nPos;
        pEnd = s->pData + s->cbSize;
        bNearEnd = false;
    }
    /* Completed bytes to the buffer, the rest pending in the stream. */
    JPEG_TARGET void Sync()
    {
        if (bNearEnd)
            return;
        s->nBits = FlushWhole(acc, out, &s->qwBits);
        s->nPos = (SIZE_T)(out.p - s->pData);
    }
    JPEG_TARGET JPEG_INLINE BOOL Code(JPEGENC *e, int nBlocks)
    {
        if (!bNearEnd && (SIZE_T)(pEnd - out.p) >= (SIZE_T)nBlocks * kBlockRoom + 16) {
            CodeBlocks(acc, out, e, nBlocks);
            return TRUE;
        }
        Sync();
        bNearEnd = true;
        for (int b = 0; b < nBlocks; b++)
            if (!CodeBlockToStream(s, &e->aComp[e->abyBlockComp[b]], BlockCoef(e, b), e->aqwMask[b]))
                return FALSE;
        return TRUE;
    }
    JPEG_TARGET void Finish(JPEGSTREAM *) { Sync(); }
};

/* Fetches, transforms and codes the MCUs in raster order.  Shapes of one
 * or three blocks fetch two MCUs of a row at once when the second cannot
 * fail, so that the vector lanes take blocks in pairs. */
template <void (*kTransform)(JPEGENC *, int), class Sink>
JPEG_TARGET JPEG_INLINE BOOL ScanLoop(JPEGENC *e, Sink &sink)
{
    const int nB = e->nBlocks;
    const bool bGroup = nB == 1 || nB == 3;
    const DWORD nW = (DWORD)e->nMcuW, nH = (DWORD)e->nMcuH;
    for (DWORD y0 = 0; y0 < e->nHeight; y0 += nH) {
        int nRows = (int)(e->nHeight - y0 < nH ? e->nHeight - y0 : nH);
        for (DWORD x0 = 0; x0 < e->nWidth;) {
            int nCols = (int)(e->nWidth - x0 < nW ? e->nWidth - x0 : nW);
            if (!e->pfnFetchAt(e, x0, y0, nCols, nRows, e->abyBlocks))
                return FALSE;
            int n = nB;
            DWORD x1 = x0 + nW;
            if (bGroup && x1 < e->nWidth) {
                int nCols1 = (int)(e->nWidth - x1 < nW ? e->nWidth - x1 : nW);
                if (JpegMcuReadable(e, x1, y0, nCols1)) {
                    e->pfnFetchAt(e, x1, y0, nCols1, nRows, e->abyBlocks + nB);
                    n = 2 * nB;
                    x1 += nW;
                }
            }
            kTransform(e, n);
            if (!sink.Code(e, n))
                return FALSE;
            x0 = x1;
        }
    }
    return TRUE;
}

/* The scan's MCUs into the stream; its pending bits (0-7) stay in the
 * stream for the completion of the last byte. */
template <void (*kTransform)(JPEGENC *, int)>
JPEG_TARGET BOOL ScanMcus(JPEGENC *e)
{
    JPEGSTREAM *s = e->pOut;
    BOOL ok;
    if (JpegStreamIsCounting(s)) {
        CountSink sink;
        sink.Start(s);
        ok = ScanLoop<kTransform>(e, sink);
        sink.Finish(s);
    } else {
        WriteSink sink;
        sink.Start(s);
        ok = ScanLoop<kTransform>(e, sink);
        sink.Finish(s);
    }
    return ok;
}

}  // namespace
