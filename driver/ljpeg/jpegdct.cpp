// Quantisation tables, and the plain forward DCT and quantiser.
//
// The caller (jpegentry.cpp) owns the tables of a call; this file fills them
// once per call.  The encoder transforms and quantises in vector lanes
// (jpegvec.h); the plain forms here are what those lanes are held to.
#include "pdbase.h"
#include "jpegint.h"
#include <string.h>

// Zigzag position -> natural (row-major) index.
const BYTE g_abyJpegZigzag[64] = {
     0,  1,  8, 16,  9,  2,  3, 10, 17, 24, 32, 25, 18, 11,  4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,  6,  7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// Natural index -> zigzag position.
const BYTE g_abyJpegZigzagOf[64] = {
     0,  1,  5,  6, 14, 15, 27, 28,  2,  4,  7, 13, 16, 26, 29, 42,
     3,  8, 12, 17, 25, 30, 41, 43,  9, 11, 18, 24, 31, 40, 44, 53,
    10, 19, 23, 32, 39, 45, 52, 54, 20, 22, 33, 38, 46, 51, 55, 60,
    21, 34, 37, 47, 50, 56, 59, 61, 35, 36, 48, 49, 57, 58, 62, 63,
};

// The example tables of ITU-T T.81 Annex K.1, natural order; quality 50.
const BYTE g_abyJpegStdLumQuant[64] = {
    16, 11, 10, 16,  24,  40,  51,  61,
    12, 12, 14, 19,  26,  58,  60,  55,
    14, 13, 16, 24,  40,  57,  69,  56,
    14, 17, 22, 29,  51,  87,  80,  62,
    18, 22, 37, 56,  68, 109, 103,  77,
    24, 35, 55, 64,  81, 104, 113,  92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103,  99,
};

const BYTE g_abyJpegStdChromQuant[64] = {
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
};

// scale = 5000 / q below 50, 200 - 2q from 50; value = (scale x base + 50)
// / 100 limited to 1-255.  Quality 50 gives the base table, 100 all ones.
void JpegScaleQuant(const BYTE *pbyBase, int nQuality, JPEGQUANT *pQuant)
{
    int nScale = nQuality < 50 ? 5000 / nQuality : 200 - 2 * nQuality;
    for (int n = 0; n < 64; n++) {
        int v = (nScale * pbyBase[n] + 50) / 100;
        if (v <= 0)
            v = 1;
        if (v > 255)
            v = 255;
        DWORD d = 8u * (DWORD)v;
        pQuant->awDiv[n] = (WORD)d;
        pQuant->awHalf[n] = (WORD)(d / 2);
        pQuant->adwRecip[n] = (uint32_t)((1u << 19) / (DWORD)v + 1);
    }
    for (int k = 0; k < 64; k++)
        pQuant->abyZigzag[k] = (BYTE)(pQuant->awDiv[g_abyJpegZigzag[k]] / 8);
}

// Forward DCT: the accurate integer method (Loeffler-Ligtenberg-Moschytz
// factorisation, 13-bit fixed-point constants).  Samples are level-shifted
// by -128; pass 1 transforms the rows and leaves its results scaled up by
// 4 (2 extra bits of precision), pass 2 the columns and removes them; the
// result is 8 times the orthonormal DCT.  The constants are round(c x 2^13):
//   4433 = 0.541196100   6270 = 0.765366865  15137 = 1.847759065
//   2446 = 0.298631336  16819 = 2.053119869  25172 = 3.072711026
//  12299 = 1.501321110   7373 = 0.899976223  20995 = 2.562915447
//  16069 = 1.961570560   3196 = 0.390180644   9633 = 1.175875602
// Products are descaled with rounding: by 2^11 in pass 1, by 2^15 in pass 2.
void JpegFdctScalar(const BYTE *pbySamples, int32_t *plCoef)
{
    int32_t p[64];

    // Pass 1: rows.
    for (int r = 0; r < 8; r++) {
        const BYTE *x = pbySamples + r * 8;
        int32_t t0 = x[0] + x[7] - 256, t7 = x[0] - x[7];
        int32_t t1 = x[1] + x[6] - 256, t6 = x[1] - x[6];
        int32_t t2 = x[2] + x[5] - 256, t5 = x[2] - x[5];
        int32_t t3 = x[3] + x[4] - 256, t4 = x[3] - x[4];
        int32_t t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
        int32_t *o = p + r * 8;
        o[0] = (t10 + t11) * 4;
        o[4] = (t10 - t11) * 4;
        int32_t z1 = (t12 + t13) * 4433;
        o[2] = (z1 + t13 * 6270 + 1024) >> 11;
        o[6] = (z1 - t12 * 15137 + 1024) >> 11;
        int32_t y1 = t4 + t7, y2 = t5 + t6, y3 = t4 + t6, y4 = t5 + t7;
        int32_t z5 = (y3 + y4) * 9633;
        o[7] = (t4 * 2446 - y1 * 7373 - y3 * 16069 + z5 + 1024) >> 11;
        o[5] = (t5 * 16819 - y2 * 20995 - y4 * 3196 + z5 + 1024) >> 11;
        o[3] = (t6 * 25172 - y2 * 20995 - y3 * 16069 + z5 + 1024) >> 11;
        o[1] = (t7 * 12299 - y1 * 7373 - y4 * 3196 + z5 + 1024) >> 11;
    }

    // Pass 2: columns; the eight columns are independent lanes.
    for (int c = 0; c < 8; c++) {
        int32_t t0 = p[0 * 8 + c] + p[7 * 8 + c], t7 = p[0 * 8 + c] - p[7 * 8 + c];
        int32_t t1 = p[1 * 8 + c] + p[6 * 8 + c], t6 = p[1 * 8 + c] - p[6 * 8 + c];
        int32_t t2 = p[2 * 8 + c] + p[5 * 8 + c], t5 = p[2 * 8 + c] - p[5 * 8 + c];
        int32_t t3 = p[3 * 8 + c] + p[4 * 8 + c], t4 = p[3 * 8 + c] - p[4 * 8 + c];
        int32_t t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
        plCoef[0 * 8 + c] = (t10 + t11 + 2) >> 2;
        plCoef[4 * 8 + c] = (t10 - t11 + 2) >> 2;
        int32_t z1 = (t12 + t13) * 4433;
        plCoef[2 * 8 + c] = (z1 + t13 * 6270 + 16384) >> 15;
        plCoef[6 * 8 + c] = (z1 - t12 * 15137 + 16384) >> 15;
        int32_t y1 = t4 + t7, y2 = t5 + t6, y3 = t4 + t6, y4 = t5 + t7;
        int32_t z5 = (y3 + y4) * 9633;
        plCoef[7 * 8 + c] = (t4 * 2446 - y1 * 7373 - y3 * 16069 + z5 + 16384) >> 15;
        plCoef[5 * 8 + c] = (t5 * 16819 - y2 * 20995 - y4 * 3196 + z5 + 16384) >> 15;
        plCoef[3 * 8 + c] = (t6 * 25172 - y2 * 20995 - y3 * 16069 + z5 + 16384) >> 15;
        plCoef[1 * 8 + c] = (t7 * 12299 - y1 * 7373 - y4 * 3196 + z5 + 16384) >> 15;
    }
}

// Quantiser: with divisor d = 8v and h = d / 2, c >= 0 gives (c + h) / d
// and c < 0 gives -((h - c) / d), integer division (0 when the numerator is
// below d).  For a numerator n, n / 8v = (n >> 3) / v exactly (integer
// quotients), and (n >> 3) / v is a multiplication by r = floor(2^19 / v) + 1
// and a shift by 19: n' x r / 2^19 exceeds n' / v by less than n' / 2^19,
// which is below 1 / v while n' x v < 2^19.  A block's coefficients are at
// most 8,192 in magnitude, so n' < 1,152, n' x v < 2^19 and n' x r < 2^31:
// exact in 32-bit lanes.
uint64_t JpegQuantize(const int32_t *plCoef, const JPEGQUANT *pQuant, int16_t *psZigzag)
{
    uint64_t mask = 0;
    for (int k = 0; k < 64; k++) {
        int n = g_abyJpegZigzag[k];
        int32_t c = plCoef[n];
        int32_t sgn = c >> 31;
        uint32_t a = (uint32_t)((c ^ sgn) - sgn);
        uint32_t v = (((a + pQuant->awHalf[n]) >> 3) * pQuant->adwRecip[n]) >> 19;
        psZigzag[k] = (int16_t)(((int32_t)v ^ sgn) - sgn);
        mask |= (uint64_t)(v != 0 && k != 0) << k;
    }
    return mask;
}

// The vector quantiser multiplies 16-bit lanes: n' x r >> 19 is
// (n' x (r >> 16) + ((n' x (r & 0xFFFF)) >> 16)) >> 3 (the dropped low bits
// never carry into bit 19), where n' < 1,152 keeps every product and the sum
// below 2^15.
void JpegPairQuant(const JPEGQUANT *pA, const JPEGQUANT *pB, JPEGQPAIR *pPair)
{
    for (int u = 0; u < 8; u++)
        for (int i = 0; i < 16; i++) {
            const JPEGQUANT *q = i < 8 ? pA : pB;
            int n = u * 8 + (i & 7);
            pPair->awHalf[u][i] = q->awHalf[n];
            pPair->awRecipHi[u][i] = (uint16_t)(q->adwRecip[n] >> 16);
            pPair->awRecipLo[u][i] = (uint16_t)q->adwRecip[n];
        }
}
