// The encoder's colour fetch, DCT, quantiser and scan loop in AVX2 lanes,
// run where the processor has AVX2 (with BMI1, BMI2, LZCNT and POPCNT,
// which every AVX2 processor has; jpegcpu.cpp checks them all).  Each
// function carries its own target attribute: the rest of the module stays
// on the SSE2 baseline.
//
// A 256-bit vector holds two independent halves: two block rows (of one
// block pair) or two runs of eight pixels.
#include "pdbase.h"
#include "jpegint.h"
#include <immintrin.h>
#include <string.h>

#define JPEG_TARGET __attribute__((target("avx2,bmi,bmi2,lzcnt,popcnt")))
#define JPEG_HAVE_LZCNT

namespace {

typedef __m256i V;

JPEG_TARGET JPEG_INLINE V VZero() { return _mm256_setzero_si256(); }
JPEG_TARGET JPEG_INLINE V VSet16(int a) { return _mm256_set1_epi16((short)a); }
JPEG_TARGET JPEG_INLINE V VSet32(int a) { return _mm256_set1_epi32(a); }
// A factor the compiler cannot see: it would otherwise turn each multiply
// into a longer run of shifts and adds.
JPEG_TARGET JPEG_INLINE V VFactor16(int a)
{
    V k = _mm256_set1_epi16((short)a);
    __asm__("" : "+x"(k));
    return k;
}
JPEG_TARGET JPEG_INLINE V VAdd16(V a, V b) { return _mm256_add_epi16(a, b); }
JPEG_TARGET JPEG_INLINE V VSub16(V a, V b) { return _mm256_sub_epi16(a, b); }
JPEG_TARGET JPEG_INLINE V VAdd32(V a, V b) { return _mm256_add_epi32(a, b); }
JPEG_TARGET JPEG_INLINE V VMullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
JPEG_TARGET JPEG_INLINE V VMulhiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
JPEG_TARGET JPEG_INLINE V VMadd16(V a, V b) { return _mm256_madd_epi16(a, b); }
JPEG_TARGET JPEG_INLINE V VAnd(V a, V b) { return _mm256_and_si256(a, b); }
JPEG_TARGET JPEG_INLINE V VCmpEq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
JPEG_TARGET JPEG_INLINE V VPacks32(V a, V b) { return _mm256_packs_epi32(a, b); }
JPEG_TARGET JPEG_INLINE V VSlli16(V a, int n) { return _mm256_slli_epi16(a, n); }
JPEG_TARGET JPEG_INLINE V VSrli16(V a, int n) { return _mm256_srli_epi16(a, n); }
JPEG_TARGET JPEG_INLINE V VSrai32(V a, int n) { return _mm256_srai_epi32(a, n); }
JPEG_TARGET JPEG_INLINE V VAbs16(V a) { return _mm256_abs_epi16(a); }
JPEG_TARGET JPEG_INLINE V VSign16(V q, V c) { return _mm256_sign_epi16(q, c); }
JPEG_TARGET JPEG_INLINE V VUnpackLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
JPEG_TARGET JPEG_INLINE V VUnpackHi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
JPEG_TARGET JPEG_INLINE V VUnpackLo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
JPEG_TARGET JPEG_INLINE V VUnpackHi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
JPEG_TARGET JPEG_INLINE V VUnpackLo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
JPEG_TARGET JPEG_INLINE V VUnpackHi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }

}  // namespace

#include "jpegvec.h"
#include "jpegcoder.h"

namespace {

JPEG_TARGET JPEG_INLINE __m128i Load128(const void *p) { return _mm_loadu_si128((const __m128i *)p); }
JPEG_TARGET JPEG_INLINE void Store128(void *p, __m128i v) { _mm_storeu_si128((__m128i *)p, v); }
JPEG_TARGET JPEG_INLINE V LoadHalves(const BYTE *p0, const BYTE *p1)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load128(p0)), Load128(p1), 1);
}
JPEG_TARGET JPEG_INLINE void StoreHalves(BYTE *p0, BYTE *p1, V v)
{
    Store128(p0, _mm256_castsi256_si128(v));
    Store128(p1, _mm256_extracti128_si256(v, 1));
}

// Sixteen pixels as 16-bit R, G, B: the eight at p0 in the low half, the
// eight at p1 in the high half.  24-bit pixels read 4 bytes past the eighth.
template <int kBits, bool kBlue>
JPEG_TARGET JPEG_INLINE void Load16(const BYTE *p0, const BYTE *p1, V *r, V *g, V *b)
{
    V c0, c1, c2;
    if (kBits == 16) {
        // 5-5-5: a 5-bit value v becomes 8v
        V v = LoadHalves(p0, p1), m = VSet16(0xF8);
        c0 = _mm256_and_si256(_mm256_slli_epi16(v, 3), m);
        c1 = _mm256_and_si256(_mm256_srli_epi16(v, 2), m);
        c2 = _mm256_and_si256(_mm256_srli_epi16(v, 7), m);
    } else {
        // each 128 bits: bytes 0-3 of four pixels' first, second and third
        // bytes; pixels 0-3 (8-11) in a, 4-7 (12-15) in d
        const int kStep = kBits == 24 ? 12 : 16;
        const V ctrl = kBits == 24 ? _mm256_setr_epi8(0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1,
                                                      0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1)
                                   : _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, -1, -1, -1, -1,
                                                      0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, -1, -1, -1, -1);
        V a = _mm256_shuffle_epi8(LoadHalves(p0, p1), ctrl);
        V d = _mm256_shuffle_epi8(LoadHalves(p0 + kStep, p1 + kStep), ctrl);
        V lo = _mm256_unpacklo_epi32(a, d), hi = _mm256_unpackhi_epi32(a, d), z = VZero();
        c0 = _mm256_unpacklo_epi8(lo, z);
        c1 = _mm256_unpackhi_epi8(lo, z);
        c2 = _mm256_unpacklo_epi8(hi, z);
    }
    *g = c1;
    *r = kBlue ? c2 : c0;
    *b = kBlue ? c0 : c2;
}

template <int kBits, bool kBlue>
JPEG_TARGET JPEG_INLINE void Ycc16(const BYTE *p0, const BYTE *p1, V *y, V *cb, V *cr)
{
    V r, g, b;
    Load16<kBits, kBlue>(p0, p1, &r, &g, &b);
    Ycc(r, g, b, y, cb, cr);
}

// Sums of horizontal neighbours, shifted: four 32-bit lanes per half.
JPEG_TARGET JPEG_INLINE V PairSums(V x, int shift) { return _mm256_srli_epi32(_mm256_madd_epi16(x, VSet16(1)), shift); }
JPEG_TARGET JPEG_INLINE V Min255(V x) { return _mm256_min_epu16(x, VSet16(255)); }

// Chroma of two block rows: c0, c1 hold Cb (or Cr) row i and i+1 as four
// 32-bit values per half (columns 0-3 low, 4-7 high).  Stores Cb rows i,
// i+1 and Cr rows i, i+1.
JPEG_TARGET JPEG_INLINE void StoreChroma(BYTE *pCb, BYTE *pCr, V cb0, V cr0, V cb1, V cr1)
{
    // bytes: per half, Cb row i, Cr row i, Cb row i + 1, Cr row i + 1
    V v = _mm256_packus_epi16(_mm256_packs_epi32(cb0, cr0), _mm256_packs_epi32(cb1, cr1));
    v = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 4, 2, 6, 1, 5, 3, 7));
    StoreHalves(pCb, pCr, v);
}

// 4:4:4, 8 x 8: Y, Cb, Cr; two lines per vector.
template <int kBits, bool kBlue>
JPEG_TARGET BOOL Fetch444(JPEGENC *e, DWORD x0, DWORD y0, int nCols, int nRows, BYTE (*blk)[64])
{
    ptrdiff_t step;
    const BYTE *p = JpegMcuLines(e, x0, y0, nCols, nRows, &step);
    if (!p)
        return FALSE;
    for (int i = 0; i < 8; i += 2) {
        V y, cb, cr;
        Ycc16<kBits, kBlue>(p + i * step, p + (i + 1) * step, &y, &cb, &cr);
        V ycb = _mm256_permute4x64_epi64(_mm256_packus_epi16(y, cb), 0xD8);
        V crr = _mm256_permute4x64_epi64(_mm256_packus_epi16(cr, cr), 0xD8);
        StoreHalves(blk[0] + 8 * i, blk[1] + 8 * i, ycb);
        Store128(blk[2] + 8 * i, _mm256_castsi256_si128(crr));
    }
    return TRUE;
}

// 4:2:2, 16 wide x 8 high: Y left, Y right, Cb, Cr; a chroma sample is
// (a + b) >> 1 of the two horizontal neighbours.
template <int kBits, bool kBlue>
JPEG_TARGET BOOL Fetch422(JPEGENC *e, DWORD x0, DWORD y0, int nCols, int nRows, BYTE (*blk)[64])
{
    ptrdiff_t step;
    const BYTE *p = JpegMcuLines(e, x0, y0, nCols, nRows, &step);
    if (!p)
        return FALSE;
    const int kHalf = 8 * kBits / 8;
    for (int i = 0; i < 8; i += 2) {
        V y0v, cb0, cr0, y1v, cb1, cr1;
        const BYTE *l0 = p + i * step, *l1 = l0 + step;
        Ycc16<kBits, kBlue>(l0, l0 + kHalf, &y0v, &cb0, &cr0);
        Ycc16<kBits, kBlue>(l1, l1 + kHalf, &y1v, &cb1, &cr1);
        StoreHalves(blk[0] + 8 * i, blk[1] + 8 * i, _mm256_packus_epi16(y0v, y1v));
        StoreChroma(blk[2] + 8 * i, blk[3] + 8 * i, PairSums(Min255(cb0), 1), PairSums(Min255(cr0), 1),
                    PairSums(Min255(cb1), 1), PairSums(Min255(cr1), 1));
    }
    return TRUE;
}

// 4:2:0, 16 x 16: Y top-left, top-right, bottom-left, bottom-right, Cb,
// Cr; a chroma sample is (a + b + c + d) >> 2 of the 2 x 2 pixels it covers.
template <int kBits, bool kBlue>
JPEG_TARGET BOOL Fetch420(JPEGENC *e, DWORD x0, DWORD y0, int nCols, int nRows, BYTE (*blk)[64])
{
    ptrdiff_t step;
    const BYTE *p = JpegMcuLines(e, x0, y0, nCols, nRows, &step);
    if (!p)
        return FALSE;
    const int kHalf = 8 * kBits / 8;
    for (int j = 0; j < 8; j += 2) {
        V cb[2], cr[2];
        for (int t = 0; t < 2; t++) {
            int l = 2 * (j + t);
            V ya, cba, cra, yb, cbb, crb;
            const BYTE *l0 = p + l * step, *l1 = l0 + step;
            Ycc16<kBits, kBlue>(l0, l0 + kHalf, &ya, &cba, &cra);
            Ycc16<kBits, kBlue>(l1, l1 + kHalf, &yb, &cbb, &crb);
            BYTE(*yblk)[64] = blk + (l < 8 ? 0 : 2);
            StoreHalves(yblk[0] + 8 * (l & 7), yblk[1] + 8 * (l & 7), _mm256_packus_epi16(ya, yb));
            cb[t] = PairSums(VAdd16(Min255(cba), Min255(cbb)), 2);
            cr[t] = PairSums(VAdd16(Min255(cra), Min255(crb)), 2);
        }
        StoreChroma(blk[4] + 8 * j, blk[5] + 8 * j, cb[0], cr[0], cb[1], cr[1]);
    }
    return TRUE;
}

template <int kBits, bool kBlue>
PFNJPEGFETCHAT ByShape(int nShape)
{
    switch (nShape) {
    case JPEG_SHAPE_420:
        return Fetch420<kBits, kBlue>;
    case JPEG_SHAPE_422:
        return Fetch422<kBits, kBlue>;
    default:
        return Fetch444<kBits, kBlue>;
    }
}

// The rows of two blocks as 16-bit values: row r of a in the low half, of
// b in the high half.
JPEG_TARGET JPEG_INLINE void LoadPair(const BYTE *a, const BYTE *b, V *v)
{
    const V z = VZero();
#pragma GCC unroll 4
    for (int r = 0; r < 8; r += 2) {
        V x = LoadHalves(a + 8 * r, b + 8 * r);
        v[r] = _mm256_unpacklo_epi8(x, z);
        v[r + 1] = _mm256_unpackhi_epi8(x, z);
    }
}

// Byte shuffles that put the flags of a block's coefficients, two rows per
// 128 bits in natural order, into zigzag order: chunk j (zigzag positions
// 16j to 16j + 15) takes from rows 2s and 2s + 1 the bytes c[j][s] names
// (-1: none).  The same in both halves, so one shuffle serves both blocks
// of a pair.
struct ZigzagShuffle {
    signed char c[4][4][32];
};

ZigzagShuffle MakeZigzagShuffle()
{
    ZigzagShuffle z;
    for (int j = 0; j < 4; j++)
        for (int src = 0; src < 4; src++)
            for (int t = 0; t < 32; t++) {
                int n = g_abyJpegZigzag[16 * j + t % 16];
                z.c[j][src][t] = (signed char)(n / 16 == src ? n % 16 : -1);
            }
    return z;
}

const ZigzagShuffle kZigzagShuffle = MakeZigzagShuffle();

// DCT and quantiser of the blocks of the group, two at a time: coefficients
// into the pair rows, non-zero masks in zigzag order.  An odd last block is
// paired with itself.
JPEG_TARGET void Transform(JPEGENC *e, int nBlocks)
{
    for (int b = 0; b < nBlocks; b += 2) {
        const JPEGQPAIR *q = &e->aQPair[b >> 1];
        const bool bTwo = b + 1 < nBlocks;
        V v[8], c[8];
        LoadPair(e->abyBlocks[b], e->abyBlocks[bTwo ? b + 1 : b], v);
        Dct(v, c);
        int16_t(*rows)[16] = e->asCoef[b >> 1];
        // zero flags of rows u, u + 1 of both blocks in 16 bytes per half
        V zf[4];
#pragma GCC unroll 4
        for (int u = 0; u < 8; u += 2) {
            V q0 = Quantize(c[u], _mm256_loadu_si256((const V *)q->awHalf[u]),
                            _mm256_loadu_si256((const V *)q->awRecipHi[u]), _mm256_loadu_si256((const V *)q->awRecipLo[u]));
            V q1 = Quantize(c[u + 1], _mm256_loadu_si256((const V *)q->awHalf[u + 1]),
                            _mm256_loadu_si256((const V *)q->awRecipHi[u + 1]),
                            _mm256_loadu_si256((const V *)q->awRecipLo[u + 1]));
            _mm256_storeu_si256((V *)rows[u], q0);
            _mm256_storeu_si256((V *)rows[u + 1], q1);
            V z = VZero();
            zf[u / 2] = _mm256_packs_epi16(VCmpEq16(q0, z), VCmpEq16(q1, z));
        }
        // in zigzag order: the first block's 16 flags of each chunk in bits
        // 0-15 of its mask, the second's in bits 16-31
        uint64_t zero0 = 0, zero1 = 0;
#pragma GCC unroll 4
        for (int j = 0; j < 4; j++) {
            V f = VZero();
#pragma GCC unroll 4
            for (int src = 0; src < 4; src++)
                f = _mm256_or_si256(f, _mm256_shuffle_epi8(zf[src], _mm256_loadu_si256((const V *)kZigzagShuffle.c[j][src])));
            uint32_t m = (uint32_t)_mm256_movemask_epi8(f);
            zero0 |= (uint64_t)(m & 0xFFFF) << (16 * j);
            zero1 |= (uint64_t)(m >> 16) << (16 * j);
        }
        e->aqwMask[b] = ~zero0;
        if (bTwo)
            e->aqwMask[b + 1] = ~zero1;
    }
}

}  // namespace

PFNJPEGFETCHAT JpegFetchAvx2(int nBits, BOOL bBlueFirst, int nShape)
{
    switch (nBits) {
    case 16:
        return bBlueFirst ? ByShape<16, true>(nShape) : ByShape<16, false>(nShape);
    case 24:
        return bBlueFirst ? ByShape<24, true>(nShape) : ByShape<24, false>(nShape);
    default:
        return bBlueFirst ? ByShape<32, true>(nShape) : ByShape<32, false>(nShape);
    }
}

JPEG_TARGET BOOL JpegScanAvx2(JPEGENC *pEnc)
{
    return ScanMcus<Transform>(pEnc);
}

JPEG_TARGET void JpegTransformAvx2(JPEGENC *pEnc, int nBlocks)
{
    Transform(pEnc, nBlocks);
}

JPEG_TARGET void JpegConvertAvx2(const BYTE *pRgb, BYTE *pY, BYTE *pCb, BYTE *pCr)
{
    V y, cb, cr;
    Ycc16<24, false>(pRgb, pRgb + 24, &y, &cb, &cr);
    V a = _mm256_permute4x64_epi64(_mm256_packus_epi16(y, cb), 0xD8);
    V c = _mm256_permute4x64_epi64(_mm256_packus_epi16(cr, cr), 0xD8);
    StoreHalves(pY, pCb, a);
    Store128(pCr, _mm256_castsi256_si128(c));
}

JPEG_TARGET void JpegFdctPairAvx2(const BYTE *pA, const BYTE *pB, int16_t *psA, int16_t *psB)
{
    V v[8], c[8];
    LoadPair(pA, pB, v);
    Dct(v, c);
    for (int u = 0; u < 8; u++) {
        Store128(psA + 8 * u, _mm256_castsi256_si128(c[u]));
        Store128(psB + 8 * u, _mm256_extracti128_si256(c[u], 1));
    }
}
