// PCL XL stream encoding: the code tables, the value, attribute and operator
// writers, and the fixed-point to real32 conversion.
#include "xlout.h"

#include <string.h>

// Turns typed values, attribute ids and operator numbers into tagged bytes, gathered in an XLSEQ
// and passed to the encoder's sink. The XlSeq functions append to a sequence that XlSeqInit has
// prepared, and what is still buffered goes out only with XlSeqFlush; the XL_Write functions send
// a complete item by themselves. Errors are kept in the sink, not in the sequence, so a caller can
// append without checks and test the last flush. Two tables map the encoder's own numbers to
// stream bytes, and the number helpers at the end use integer arithmetic only.
const BYTE g_abXLTypeTag[XLT_COUNT] = {
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4,   // ubyte uint16 uint32 sint16 sint32
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4,   // the _xy forms
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4,   // the _box forms
    0xC8, 0xC9, 0xCA, 0xCB, 0xCC,   // the _array forms
    0xFA, 0xFB,                     // dataLength, dataLengthByte
    0xF8, 0xF9,                     // attr_ubyte, attr_uint16
    0xC5, 0xD5,                     // real32, real32_xy
};

// Operator bytes by the encoder's own operator number; 0xFF: no operator.
const BYTE g_abXLOpCode[XLOP_COUNT] = {
    /*   0 */ 0x41, 0x42, 0x43, 0x44, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B,
    /*  10 */ 0x4C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    /*  20 */ 0xFF, 0xFF, 0xFF, 0x4F, 0x50, 0x51, 0xFF, 0x52, 0x53, 0xFF,
    /*  30 */ 0x54, 0x55, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    /*  40 */ 0xFF, 0x5B, 0x5C, 0x5D, 0x5E, 0x60, 0x61, 0x62, 0x63, 0xFF,
    /*  50 */ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x64, 0x65, 0x56,
    /*  60 */ 0x66, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    /*  70 */ 0xFF, 0x67, 0x68, 0x69, 0x6A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    /*  80 */ 0xFF, 0x6B, 0x6C, 0xFF, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72,
    /*  90 */ 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0xFF, 0xFF, 0xFF,
    /* 100 */ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7A, 0x7B, 0x7C, 0x7D, 0x7F,
    /* 110 */ 0x80, 0x81, 0x84, 0xFF, 0x85, 0x86, 0xFF, 0xFF, 0x91, 0xFF,
    /* 120 */ 0x93, 0xFF, 0x95, 0xFF, 0x96, 0x97, 0x98, 0x99, 0x9B, 0x9D,
    /* 130 */ 0x9E, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3, 0xFF, 0xFF, 0xFF, 0xFF,
    /* 140 */ 0xFF, 0xFF, 0xA8, 0xA9, 0xAA, 0xB0, 0xB1, 0xB2, 0xFF, 0xFF,
    /* 150 */ 0xFF, 0xFF, 0xFF, 0xB3, 0xB4, 0xFF, 0xFF, 0xFF, 0xB5, 0xB6,
    /* 160 */ 0xFF, 0xB8, 0xB9, 0x5F, 0x46,
};

// ---- sequences -------------------------------------------------------------

void XlSeqInit(XLSEQ *q, XLENC *pe)
{
    q->pSink = pe->pSink;
    q->cb = 0;
}

BOOL XlSeqFlush(XLSEQ *q)
{
    DWORD n = q->cb;
    // The count is cleared before the error test, so the buffer has room again even after a
    // failure; XlSeqBytesSpill needs this to reach its end.
    q->cb = 0;
    if (XlSinkError(q->pSink) != XLERR_NONE)
        return FALSE;
    // An empty sequence succeeds without a call to the sink.
    return n ? XlSinkWrite(q->pSink, q->ab, n) : TRUE;
}

// Copies in chunks, flushing only when the buffer is full and more bytes are waiting, so the last
// chunk stays buffered for the caller's flush. The result of the inner flush is not looked at
// here: the caller's own flush asks the sink for its error again. Pieces already sent cannot be
// taken back if a later append fails.
void XlSeqBytesSpill(XLSEQ *q, const void *pv, DWORD cb)
{
    const BYTE *pb = (const BYTE *)pv;
    while (cb) {
        // A sequence longer than the buffer goes out in pieces, in order.
        if (q->cb == sizeof(q->ab))
            XlSeqFlush(q);
        DWORD n = sizeof(q->ab) - q->cb;
        if (n > cb)
            n = cb;
        memcpy(q->ab + q->cb, pb, n);
        q->cb += n;
        pb += n;
        cb -= n;
    }
}

void XlSeqUByte(XLSEQ *q, BYTE v) { XlSeqByte(q, g_abXLTypeTag[XLT_UBYTE]); XlSeqByte(q, v); }
void XlSeqUInt16(XLSEQ *q, WORD v) { XlSeqByte(q, g_abXLTypeTag[XLT_UINT16]); XlSeqU16(q, v); }
void XlSeqUInt32(XLSEQ *q, DWORD v) { XlSeqByte(q, g_abXLTypeTag[XLT_UINT32]); XlSeqU32(q, v); }
// The cast keeps the bit pattern, so -1 goes out as 0xFFFF and the sint16 tag alone tells the
// reader that it is signed.
void XlSeqSInt16(XLSEQ *q, SHORT v) { XlSeqByte(q, g_abXLTypeTag[XLT_SINT16]); XlSeqU16(q, (WORD)v); }
void XlSeqReal32(XLSEQ *q, DWORD bits) { XlSeqByte(q, g_abXLTypeTag[XLT_REAL32]); XlSeqU32(q, bits); }

void XlSeqUInt16XY(XLSEQ *q, WORD x, WORD y)
{
    XlSeqByte(q, g_abXLTypeTag[XLT_UINT16_XY]);
    XlSeqU16(q, x);
    XlSeqU16(q, y);
}

void XlSeqSInt16XY(XLSEQ *q, SHORT x, SHORT y)
{
    XlSeqByte(q, g_abXLTypeTag[XLT_SINT16_XY]);
    XlSeqU16(q, (WORD)x);
    XlSeqU16(q, (WORD)y);
}

void XlSeqReal32XY(XLSEQ *q, DWORD xbits, DWORD ybits)
{
    XlSeqByte(q, g_abXLTypeTag[XLT_REAL32_XY]);
    XlSeqU32(q, xbits);
    XlSeqU32(q, ybits);
}

void XlSeqUInt16Box(XLSEQ *q, WORD l, WORD t, WORD r, WORD b)
{
    XlSeqByte(q, g_abXLTypeTag[XLT_UINT16_BOX]);
    XlSeqU16(q, l);
    XlSeqU16(q, t);
    XlSeqU16(q, r);
    XlSeqU16(q, b);
}

void XlSeqSInt16Box(XLSEQ *q, SHORT l, SHORT t, SHORT r, SHORT b)
{
    XlSeqByte(q, g_abXLTypeTag[XLT_SINT16_BOX]);
    XlSeqU16(q, (WORD)l);
    XlSeqU16(q, (WORD)t);
    XlSeqU16(q, (WORD)r);
    XlSeqU16(q, (WORD)b);
}

// Arrays: the type tag, the element count as a uint16 item, the elements.
void XlSeqUByteArray(XLSEQ *q, const BYTE *pb, WORD n)
{
    XlSeqByte(q, g_abXLTypeTag[XLT_UBYTE_ARRAY]);
    // The count carries its own tag: three bytes go out as 0xC8, 0xC1, the count 3 in two bytes,
    // then the data. With n of 0 the array ends after the count and pb is not read.
    XlSeqUInt16(q, n);
    if (n)
        XlSeqBytes(q, pb, n);
}

void XlSeqUInt16Array(XLSEQ *q, const WORD *pw, WORD n)
{
    XlSeqByte(q, g_abXLTypeTag[XLT_UINT16_ARRAY]);
    XlSeqUInt16(q, n);
    for (WORD i = 0; i < n; ++i)
        XlSeqU16(q, pw[i]);
}

void XlSeqSInt16Array(XLSEQ *q, const SHORT *ps, WORD n)
{
    XlSeqByte(q, g_abXLTypeTag[XLT_SINT16_ARRAY]);
    XlSeqUInt16(q, n);
    for (WORD i = 0; i < n; ++i)
        XlSeqU16(q, (WORD)ps[i]);
}

// The id comes after the value it names, so append the value first.
void XlSeqAttr(XLSEQ *q, BYTE id)
{
    XlSeqByte(q, g_abXLTypeTag[XLT_ATTR_UBYTE]);
    XlSeqByte(q, id);
}

void XlSeqOp(XLSEQ *q, int op)
{
    // Operator numbers have gaps: 0 gives 0x41, but 11 holds the no-operator mark and is refused
    // like a number outside the table. The failure is recorded in the sink, which makes the later
    // flush return FALSE.
    if (op >= 0 && op < XLOP_COUNT && g_abXLOpCode[op] != XLOP_NONE)
        XlSeqByte(q, g_abXLOpCode[op]);
    else
        XlSinkFail(q->pSink, XLERR_OPERATOR);   // the sequence is not sent
}

void XlSeqDataLength(XLSEQ *q, DWORD n)
{
    // The short form covers 0 to 255 and takes two bytes in all; from 256 on the length takes four
    // bytes after its tag.
    if (n < 256) {
        XlSeqByte(q, g_abXLTypeTag[XLT_DATALENGTHBYTE]);
        XlSeqByte(q, (BYTE)n);
    } else {
        XlSeqByte(q, g_abXLTypeTag[XLT_DATALENGTH]);
        XlSeqU32(q, n);
    }
}

// ---- single-value writers ---------------------------------------------------

BOOL XL_WriteAttrId(XLENC *pe, BYTE id, BOOL bForm)
{
    // Attribute ids always go out as attr_ubyte.
    return XlWriteSeq(pe, XlSeqAttr, id);
}

BOOL XL_WriteUInt16(XLENC *pe, WORD v)
{
    return XlWriteSeq(pe, XlSeqUInt16, v);
}

BOOL XL_WriteUInt16XY(XLENC *pe, WORD x, WORD y)
{
    return XlWriteSeq(pe, XlSeqUInt16XY, x, y);
}

BOOL XL_WriteReal32XY(XLENC *pe, FLOAT x, FLOAT y)
{
    DWORD xb, yb;
    // Copies the bits of the floats unchanged; a cast to DWORD would convert the value to an
    // integer instead.
    memcpy(&xb, &x, 4);
    memcpy(&yb, &y, 4);
    return XlWriteSeq(pe, XlSeqReal32XY, xb, yb);
}

BOOL XL_WriteUByteArray(XLENC *pe, const BYTE *pb, WORD n)
{
    return XlWriteSeq(pe, XlSeqUByteArray, pb, n);
}

BOOL XL_WriteUInt16Array(XLENC *pe, const WORD *pw, WORD n)
{
    return XlWriteSeq(pe, XlSeqUInt16Array, pw, n);
}

BOOL XL_WriteSInt16Array(XLENC *pe, const SHORT *ps, WORD n)
{
    return XlWriteSeq(pe, XlSeqSInt16Array, ps, n);
}

BOOL XL_WriteByteAttrOperator(XLENC *pe, BYTE value, BYTE attr, int op)
{
    return XlWriteValueAttrOp(pe, attr, op, XlSeqUByte, value);
}

BOOL XL_WriteOperator(XLENC *pe, int op)
{
    return XlWriteSeq(pe, XlSeqOp, op);
}

// Only the length goes through a sequence. It must be flushed before the data, because the data is
// written straight to the sink and would otherwise overtake it.
BOOL XL_WriteData(XLENC *pe, const void *pv, DWORD cb)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqDataLength(&q, cb);
    if (!XlSeqFlush(&q))
        return FALSE;
    return XlSinkWrite(pe->pSink, pv, cb);
}

// ---- numbers ------------------------------------------------------------------

// value / 1,000,000 as an IEEE 754 single, built digit by digit: the binary
// fraction is produced by doubling the remainder; the 23 bits after the
// leading 1 are kept and the result rounds up (away from zero) whenever a
// 1 bit was dropped, the carry running into the exponent when the
// significand was all ones.
DWORD MillionthsToReal32(LONG lMillionths)
{
    // Zero has no leading 1 to normalise on, so it is answered here as all zero bits.
    if (lMillionths == 0)
        return 0;
    DWORD sign = lMillionths < 0 ? 0x80000000u : 0;
    // Widened before the negation, since the lowest LONG has no positive counterpart in 32 bits.
    ULONGLONG m = lMillionths < 0 ? (ULONGLONG)(-(LONGLONG)lMillionths) : (ULONGLONG)lMillionths;
    DWORD I = (DWORD)(m / 1000000);
    DWORD F = (DWORD)(m % 1000000);

    // Bits from the leading 1 on, most significant first.
    BYTE bits[64];
    int nbits = 0;
    int exponent;
    if (I > 0) {
        int ib = 0;
        for (DWORD t = I; t; t >>= 1)
            ++ib;
        for (int i = ib - 1; i >= 0; --i)
            bits[nbits++] = (BYTE)((I >> i) & 1);
        // The exponent bias is 127 and ib counts the integer bits: for 5 (binary 101) ib is 3 and
        // the exponent 129.
        exponent = 127 + ib - 1;
        // Many decimal fractions never end in binary, so the digits stop at 32. The integer part
        // is at most 2147, or 12 bits, so bits[64] is large enough.
        for (int d = 0; d < 32 && F; ++d) {
            F *= 2;
            BYTE digit = F >= 1000000;
            if (digit)
                F -= 1000000;
            bits[nbits++] = digit;
        }
    } else {
        int zeros = 0;
        bool seenOne = false;
        int produced = 0;
        while (F && produced < 32) {
            // F stays below 1,000,000, so doubling it cannot overflow; a carry past 1,000,000 is
            // the next binary digit.
            F *= 2;
            BYTE digit = F >= 1000000;
            if (digit)
                F -= 1000000;
            if (!seenOne && !digit) {
                // Leading zeros are counted, not stored, so that bits[0] is the leading 1 here
                // too. 0.25 gives one zero and then a 1, hence exponent 125 and the result
                // 0x3E800000.
                ++zeros;
                continue;
            }
            seenOne = true;
            bits[nbits++] = digit;
            ++produced;
        }
        exponent = 126 - zeros;
    }

    // bits[0] is left out because the format implies the leading 1; places past the last digit are
    // filled with zeros.
    DWORD significand = 0;
    for (int i = 1; i <= 23; ++i)
        significand = (significand << 1) | (i < nbits ? bits[i] : 0);
    int last = nbits - 1;
    // Finds the last 1 bit, so trailing zeros do not count as lost precision.
    while (last > 0 && !bits[last])
        --last;
    DWORD result = ((DWORD)exponent << 23) | significand;
    // More than 24 significant bits means a 1 was dropped. 0.1 is cut to 0x3DCCCCCC and becomes
    // 0x3DCCCCCD. The sign is added afterwards, so negative values grow in magnitude.
    if (last + 1 > 24)
        ++result;
    return sign | result;
}

DWORD SwapBytes32(DWORD v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// The root is rounded up to a whole number: 3 and 4 give 5, while 1 and 1 give 2. The search
// starts at the longer side, which the result can't be below. Even two lowest LONG values square
// and add up to 2^63, which fits in 64 bits.
DWORD IntHypot(LONG a, LONG b)
{
    ULONGLONG ua = a < 0 ? (ULONGLONG)(-(LONGLONG)a) : (ULONGLONG)a;
    ULONGLONG ub = b < 0 ? (ULONGLONG)(-(LONGLONG)b) : (ULONGLONG)b;
    if (ua == 0)
        return (DWORD)ub;
    if (ub == 0)
        return (DWORD)ua;
    ULONGLONG sq = ua * ua + ub * ub;
    ULONGLONG r = ua > ub ? ua : ub;
    while (r * r < sq)
        ++r;
    return (DWORD)r;
}
