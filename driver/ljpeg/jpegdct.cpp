// Quantisation tables, forward DCT and quantiser.
//
// The caller (jpegentry.cpp) owns the tables of a call; this file fills them
// once per call and transforms and quantises one 8 x 8 block at a time.
#include "pdbase.h"
#include "jpegint.h"
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Zigzag position -> natural (row-major) index.
const BYTE g_abyJpegZigzag[64] = {
     0,  1,  8, 16,  9,  2,  3, 10, 17, 24, 32, 25, 18, 11,  4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,  6,  7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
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
// Kept scalar: on the SSE2 baseline, 32-bit lanes have no multiply and the
// vectorised constant multiplications run slower than the scalar ones.
__attribute__((optimize("no-tree-vectorize")))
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

#if defined(__SSE2__)
namespace {

// Transposes eight rows of eight 16-bit values.
inline void Transpose8(__m128i *v)
{
    __m128i a0 = _mm_unpacklo_epi16(v[0], v[1]), a1 = _mm_unpackhi_epi16(v[0], v[1]);
    __m128i a2 = _mm_unpacklo_epi16(v[2], v[3]), a3 = _mm_unpackhi_epi16(v[2], v[3]);
    __m128i a4 = _mm_unpacklo_epi16(v[4], v[5]), a5 = _mm_unpackhi_epi16(v[4], v[5]);
    __m128i a6 = _mm_unpacklo_epi16(v[6], v[7]), a7 = _mm_unpackhi_epi16(v[6], v[7]);
    __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    v[0] = _mm_unpacklo_epi64(b0, b4);
    v[1] = _mm_unpackhi_epi64(b0, b4);
    v[2] = _mm_unpacklo_epi64(b1, b5);
    v[3] = _mm_unpackhi_epi64(b1, b5);
    v[4] = _mm_unpacklo_epi64(b2, b6);
    v[5] = _mm_unpackhi_epi64(b2, b6);
    v[6] = _mm_unpacklo_epi64(b3, b7);
    v[7] = _mm_unpackhi_epi64(b3, b7);
}

inline __m128i Pair(int a, int b)
{
    return _mm_set1_epi32((int)(((uint32_t)(uint16_t)(int16_t)b << 16) | (uint16_t)(int16_t)a));
}

// a x ca + b x cb + c x cc + d x cd per lane in 32 bits, for the four low
// lanes (lo) and the four high lanes (hi); (a, b) and (c, d) interleaved.
struct Madd {
    __m128i lo, hi;
};

inline Madd Dot(__m128i ab_lo, __m128i ab_hi, __m128i cd_lo, __m128i cd_hi, __m128i k1, __m128i k2)
{
    Madd m;
    m.lo = _mm_add_epi32(_mm_madd_epi16(ab_lo, k1), _mm_madd_epi16(cd_lo, k2));
    m.hi = _mm_add_epi32(_mm_madd_epi16(ab_hi, k1), _mm_madd_epi16(cd_hi, k2));
    return m;
}

inline __m128i Descale16(Madd m, int bits)
{
    __m128i r = _mm_set1_epi32(1 << (bits - 1));
    return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(m.lo, r), bits),
                           _mm_srai_epi32(_mm_add_epi32(m.hi, r), bits));
}

inline void Store32(int32_t *p, Madd m, int bits)
{
    __m128i r = _mm_set1_epi32(1 << (bits - 1));
    _mm_storeu_si128((__m128i *)p, _mm_srai_epi32(_mm_add_epi32(m.lo, r), bits));
    _mm_storeu_si128((__m128i *)(p + 4), _mm_srai_epi32(_mm_add_epi32(m.hi, r), bits));
}

// One 1-D pass over eight lanes; x[i] holds input i of every lane, out[u]
// receives output u.  The products of the factorisation are regrouped per
// input (e.g. out7 = t4 x (2446 - 7373 - 16069 + 9633) + t7 x (9633 - 7373)
// + t6 x (9633 - 16069) + t5 x 9633), which is the same integer sum, so the
// results equal the scalar transform's exactly; every factor fits 16 bits
// and every sum 32 bits.
template <bool kPass1>
inline void Pass(const __m128i *x, __m128i *out16, int32_t *out32)
{
    __m128i t0 = _mm_add_epi16(x[0], x[7]), t7 = _mm_sub_epi16(x[0], x[7]);
    __m128i t1 = _mm_add_epi16(x[1], x[6]), t6 = _mm_sub_epi16(x[1], x[6]);
    __m128i t2 = _mm_add_epi16(x[2], x[5]), t5 = _mm_sub_epi16(x[2], x[5]);
    __m128i t3 = _mm_add_epi16(x[3], x[4]), t4 = _mm_sub_epi16(x[3], x[4]);
    __m128i t10 = _mm_add_epi16(t0, t3), t13 = _mm_sub_epi16(t0, t3);
    __m128i t11 = _mm_add_epi16(t1, t2), t12 = _mm_sub_epi16(t1, t2);

    __m128i e_lo = _mm_unpacklo_epi16(t12, t13), e_hi = _mm_unpackhi_epi16(t12, t13);
    __m128i z = _mm_setzero_si128();
    Madd o2 = Dot(e_lo, e_hi, z, z, Pair(4433, 4433 + 6270), z);
    Madd o6 = Dot(e_lo, e_hi, z, z, Pair(4433 - 15137, 4433), z);

    __m128i a_lo = _mm_unpacklo_epi16(t4, t7), a_hi = _mm_unpackhi_epi16(t4, t7);
    __m128i b_lo = _mm_unpacklo_epi16(t6, t5), b_hi = _mm_unpackhi_epi16(t6, t5);
    Madd o7 = Dot(a_lo, a_hi, b_lo, b_hi, Pair(2446 - 7373 - 16069 + 9633, 9633 - 7373),
                  Pair(9633 - 16069, 9633));
    Madd o5 = Dot(a_lo, a_hi, b_lo, b_hi, Pair(9633, 9633 - 3196), Pair(9633 - 20995, 16819 - 20995 - 3196 + 9633));
    Madd o3 = Dot(a_lo, a_hi, b_lo, b_hi, Pair(9633 - 16069, 9633), Pair(25172 - 20995 - 16069 + 9633, 9633 - 20995));
    Madd o1 = Dot(a_lo, a_hi, b_lo, b_hi, Pair(9633 - 7373, 12299 - 7373 - 3196 + 9633), Pair(9633, 9633 - 3196));

    if (kPass1) {
        // out0 and out4 scaled up by 4; the rest descaled by 2^11
        out16[0] = _mm_slli_epi16(_mm_add_epi16(t10, t11), 2);
        out16[4] = _mm_slli_epi16(_mm_sub_epi16(t10, t11), 2);
        out16[2] = Descale16(o2, 11);
        out16[6] = Descale16(o6, 11);
        out16[7] = Descale16(o7, 11);
        out16[5] = Descale16(o5, 11);
        out16[3] = Descale16(o3, 11);
        out16[1] = Descale16(o1, 11);
    } else {
        // out0 and out4 back down by 4, in 32 bits; the rest descaled by 2^15
        __m128i s_lo = _mm_unpacklo_epi16(t10, t11), s_hi = _mm_unpackhi_epi16(t10, t11);
        Madd o0 = Dot(s_lo, s_hi, z, z, Pair(1, 1), z);
        Madd o4 = Dot(s_lo, s_hi, z, z, Pair(1, -1), z);
        Store32(out32 + 0 * 8, o0, 2);
        Store32(out32 + 4 * 8, o4, 2);
        Store32(out32 + 2 * 8, o2, 15);
        Store32(out32 + 6 * 8, o6, 15);
        Store32(out32 + 7 * 8, o7, 15);
        Store32(out32 + 5 * 8, o5, 15);
        Store32(out32 + 3 * 8, o3, 15);
        Store32(out32 + 1 * 8, o1, 15);
    }
}

}  // namespace

// The same transform eight lanes at a time: the rows are transposed so that
// pass 1 runs with one row per lane, its results transposed back so that
// pass 2 runs with one column per lane.  All intermediate values fit 16 bits
// (pass 1 results are at most 4,096 in magnitude), products and the pass-2
// sums of out0 and out4 are formed in 32 bits.
void JpegFdct(const BYTE *pbySamples, int32_t *plCoef)
{
    __m128i v[8], p[8];
    const __m128i bias = _mm_set1_epi16(128), zero = _mm_setzero_si128();
    for (int r = 0; r < 8; r++)
        v[r] = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)(pbySamples + 8 * r)), zero), bias);
    Transpose8(v);
    Pass<true>(v, p, nullptr);
    Transpose8(p);
    Pass<false>(p, nullptr, plCoef);
}
#else
void JpegFdct(const BYTE *pbySamples, int32_t *plCoef)
{
    JpegFdctScalar(pbySamples, plCoef);
}
#endif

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
#if defined(__SSE2__)
    // Most coefficients quantise to 0: find the others in vector lanes
    // ((|c| + h) >> 3 >= v), then divide those alone.  |c| + h < 2^14 fits
    // 16-bit lanes.
    static const BYTE kZigzagOf[64] = {
         0,  1,  5,  6, 14, 15, 27, 28,  2,  4,  7, 13, 16, 26, 29, 42,
         3,  8, 12, 17, 25, 30, 41, 43,  9, 11, 18, 24, 31, 40, 44, 53,
        10, 19, 23, 32, 39, 45, 52, 54, 20, 22, 33, 38, 46, 51, 55, 60,
        21, 34, 37, 47, 50, 56, 59, 61, 35, 36, 48, 49, 57, 58, 62, 63,
    };
    int16_t num[64], sgn[64];
    uint64_t nonzero = 0;
    for (int n = 0; n < 64; n += 16) {
        __m128i c0 = _mm_packs_epi32(_mm_loadu_si128((const __m128i *)(plCoef + n)),
                                     _mm_loadu_si128((const __m128i *)(plCoef + n + 4)));
        __m128i c1 = _mm_packs_epi32(_mm_loadu_si128((const __m128i *)(plCoef + n + 8)),
                                     _mm_loadu_si128((const __m128i *)(plCoef + n + 12)));
        __m128i s0 = _mm_srai_epi16(c0, 15), s1 = _mm_srai_epi16(c1, 15);
        __m128i a0 = _mm_sub_epi16(_mm_xor_si128(c0, s0), s0), a1 = _mm_sub_epi16(_mm_xor_si128(c1, s1), s1);
        a0 = _mm_srli_epi16(_mm_add_epi16(a0, _mm_loadu_si128((const __m128i *)(pQuant->awHalf + n))), 3);
        a1 = _mm_srli_epi16(_mm_add_epi16(a1, _mm_loadu_si128((const __m128i *)(pQuant->awHalf + n + 8))), 3);
        // v = divisor / 8; a' >= v  <=>  a' > v - 1
        __m128i v0 = _mm_srli_epi16(_mm_loadu_si128((const __m128i *)(pQuant->awDiv + n)), 3);
        __m128i v1 = _mm_srli_epi16(_mm_loadu_si128((const __m128i *)(pQuant->awDiv + n + 8)), 3);
        __m128i one = _mm_set1_epi16(1);
        __m128i m = _mm_packs_epi16(_mm_cmpgt_epi16(a0, _mm_sub_epi16(v0, one)),
                                    _mm_cmpgt_epi16(a1, _mm_sub_epi16(v1, one)));
        nonzero |= (uint64_t)(uint32_t)_mm_movemask_epi8(m) << n;
        _mm_storeu_si128((__m128i *)(num + n), a0);
        _mm_storeu_si128((__m128i *)(num + n + 8), a1);
        _mm_storeu_si128((__m128i *)(sgn + n), s0);
        _mm_storeu_si128((__m128i *)(sgn + n + 8), s1);
    }
    memset(psZigzag, 0, 64 * sizeof *psZigzag);
    uint64_t mask = 0;
    while (nonzero) {
        int n = __builtin_ctzll(nonzero);
        nonzero &= nonzero - 1;
        int32_t v = (int32_t)(((uint32_t)(uint16_t)num[n] * pQuant->adwRecip[n]) >> 19);
        int k = kZigzagOf[n];
        psZigzag[k] = (int16_t)((v ^ sgn[n]) - sgn[n]);
        mask |= (uint64_t)1 << k;
    }
    return mask & ~(uint64_t)1;
#else
    int16_t q[64];
    for (int n = 0; n < 64; n++) {
        int32_t c = plCoef[n];
        int32_t sgn = c >> 31;
        uint32_t a = (uint32_t)((c ^ sgn) - sgn);
        uint32_t v = (((a + pQuant->awHalf[n]) >> 3) * pQuant->adwRecip[n]) >> 19;
        q[n] = (int16_t)(((int32_t)v ^ sgn) - sgn);
    }
    uint64_t mask = 0;
    psZigzag[0] = q[0];
    for (int k = 1; k < 64; k++) {
        int16_t v = q[g_abyJpegZigzag[k]];
        psZigzag[k] = v;
        mask |= (uint64_t)(v != 0) << k;
    }
    return mask;
#endif
}
