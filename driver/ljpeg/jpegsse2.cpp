// The encoder's colour fetch, DCT, quantiser and scan loop in SSE2 lanes:
// the baseline every x86-64 processor runs.  Eight pixels or one block row
// per vector.
#include "pdbase.h"
#include "jpegint.h"
#include <emmintrin.h>
#include <string.h>

#define JPEG_TARGET

namespace {

// Turns source pixels into quantised DCT coefficients with 128-bit vectors. The wrappers below
// supply the operations that jpegvec.h builds on, so they must stand before its include. A
// fetcher, picked by pixel format and sampling shape, converts the lines from JpegMcuLines into
// byte blocks of Y, Cb and Cr; Transform takes the blocks held in the encoder record to
// coefficients and non-zero masks. The scan loop is instantiated with Transform, and the last
// three functions run single steps on their own.
typedef __m128i V;

JPEG_INLINE V VZero() { return _mm_setzero_si128(); }
JPEG_INLINE V VSet16(int a) { return _mm_set1_epi16((short)a); }
JPEG_INLINE V VSet32(int a) { return _mm_set1_epi32(a); }
// A factor the compiler cannot see: it would otherwise turn each multiply
// into a longer run of shifts and adds.
JPEG_INLINE V VFactor16(int a)
{
    V k = _mm_set1_epi16((short)a);
    // The empty statement emits no instruction but claims to read and change k in an SSE register,
    // so its value counts as unknown from here on.
    __asm__("" : "+x"(k));
    return k;
}
JPEG_INLINE V VAdd16(V a, V b) { return _mm_add_epi16(a, b); }
JPEG_INLINE V VSub16(V a, V b) { return _mm_sub_epi16(a, b); }
JPEG_INLINE V VAdd32(V a, V b) { return _mm_add_epi32(a, b); }
JPEG_INLINE V VMullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
// The unsigned form matters: Quantize passes the low 16 bits of a reciprocal, which may exceed
// 32,767.
JPEG_INLINE V VMulhiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
JPEG_INLINE V VMadd16(V a, V b) { return _mm_madd_epi16(a, b); }
JPEG_INLINE V VAnd(V a, V b) { return _mm_and_si128(a, b); }
JPEG_INLINE V VCmpEq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
JPEG_INLINE V VPacks32(V a, V b) { return _mm_packs_epi32(a, b); }
JPEG_INLINE V VSlli16(V a, int n) { return _mm_slli_epi16(a, n); }
JPEG_INLINE V VSrli16(V a, int n) { return _mm_srli_epi16(a, n); }
JPEG_INLINE V VSrai32(V a, int n) { return _mm_srai_epi32(a, n); }
// s is -1 in negative lanes and 0 elsewhere, so (a ^ s) - s negates just those: -5 gives 4 + 1 =
// 5.
JPEG_INLINE V VAbs16(V a)
{
    V s = _mm_srai_epi16(a, 15);
    return _mm_sub_epi16(_mm_xor_si128(a, s), s);
}
// The same identity with the sign taken from c: q = 3 with c = -40 gives -3, while c = 0 leaves q
// unchanged.
JPEG_INLINE V VSign16(V q, V c)
{
    V s = _mm_srai_epi16(c, 15);
    return _mm_sub_epi16(_mm_xor_si128(q, s), s);
}
JPEG_INLINE V VUnpackLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
JPEG_INLINE V VUnpackHi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
JPEG_INLINE V VUnpackLo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
JPEG_INLINE V VUnpackHi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
JPEG_INLINE V VUnpackLo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
JPEG_INLINE V VUnpackHi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }

}  // namespace

#include "jpegvec.h"
#include "jpegcoder.h"

namespace {

JPEG_INLINE V Load(const BYTE *p) { return _mm_loadu_si128((const __m128i *)p); }
JPEG_INLINE void Store(BYTE *p, V v) { _mm_storeu_si128((__m128i *)p, v); }

// min(x, 255) for x <= 256.
JPEG_INLINE V Min255(V x) { return _mm_sub_epi16(x, _mm_subs_epu16(x, _mm_set1_epi16(255))); }

// Four 3-byte pixels at p in 4-byte slots (the fourth byte of a slot is
// the next pixel's first and goes unused).
JPEG_INLINE V Spread24(const BYTE *p)
{
    int32_t a, b, c, d;
    memcpy(&a, p, 4);
    memcpy(&b, p + 3, 4);
    memcpy(&c, p + 6, 4);
    memcpy(&d, p + 9, 4);
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b)),
                              _mm_unpacklo_epi32(_mm_cvtsi32_si128(c), _mm_cvtsi32_si128(d)));
}

// Eight pixels at p as 16-bit R, G, B.  24-bit pixels read a byte past
// the eighth.
template <int kBits, bool kBlue>
JPEG_INLINE void Load8(const BYTE *p, V *r, V *g, V *b)
{
    V c0, c1, c2;
    const V z = VZero();
    if (kBits == 16) {
        // 5-5-5: a 5-bit value v becomes 8v
        V v = Load(p), m = _mm_set1_epi16(0xF8);
        // The mask also drops the neighbouring fields' bits and bit 15. The largest field value,
        // 31, becomes 248.
        c0 = _mm_and_si128(_mm_slli_epi16(v, 3), m);
        c1 = _mm_and_si128(_mm_srli_epi16(v, 2), m);
        c2 = _mm_and_si128(_mm_srli_epi16(v, 7), m);
    } else {
        V a = kBits == 24 ? Spread24(p) : Load(p);
        V d = kBits == 24 ? Spread24(p + 12) : Load(p + 16);
        // 4-byte pixels 0-3 in a, 4-7 in d, to planes of eight bytes
        V t0 = _mm_unpacklo_epi8(a, d), t1 = _mm_unpackhi_epi8(a, d);
        // Three rounds of interleaving sort the bytes: t0 starts with pixels 0, 4; u0 with 0, 2,
        // 4, 6; v0 with 0 to 7. So v0 holds the first two colour planes and v1 the third, with the
        // fourth byte's plane unused above it.
        V u0 = _mm_unpacklo_epi8(t0, t1), u1 = _mm_unpackhi_epi8(t0, t1);
        V v0 = _mm_unpacklo_epi8(u0, u1), v1 = _mm_unpackhi_epi8(u0, u1);
        c0 = _mm_unpacklo_epi8(v0, z);
        c1 = _mm_unpackhi_epi8(v0, z);
        c2 = _mm_unpacklo_epi8(v1, z);
    }
    *g = c1;
    *r = kBlue ? c2 : c0;
    *b = kBlue ? c0 : c2;
}

// Y is at most 255, but cb and cr may still be 256, so a caller must limit them before averaging
// or let the pack to bytes do it.
template <int kBits, bool kBlue>
JPEG_INLINE void Ycc8(const BYTE *p, V *y, V *cb, V *cr)
{
    V r, g, b;
    Load8<kBits, kBlue>(p, &r, &g, &b);
    Ycc(r, g, b, y, cb, cr);
}

// Sums of horizontal neighbours of eight 16-bit values, shifted: four
// 32-bit lanes.
JPEG_INLINE V PairSums(V x, int shift) { return _mm_srli_epi32(_mm_madd_epi16(x, VSet16(1)), shift); }

// 4:4:4, 8 x 8: Y, Cb, Cr.
template <int kBits, bool kBlue>
BOOL Fetch444(JPEGENC *e, DWORD x0, DWORD y0, int nCols, int nRows, BYTE (*blk)[64])
{
    ptrdiff_t step;
    const BYTE *p = JpegMcuLines(e, x0, y0, nCols, nRows, &step);
    if (!p)
        return FALSE;
    // Two rows of eight samples make one 16-byte store, hence the step of 2. The pack also limits
    // a chroma value of 256 to 255.
    for (int i = 0; i < 8; i += 2) {
        V y[2], cb[2], cr[2];
        for (int t = 0; t < 2; t++)
            Ycc8<kBits, kBlue>(p + (i + t) * step, &y[t], &cb[t], &cr[t]);
        Store(blk[0] + 8 * i, _mm_packus_epi16(y[0], y[1]));
        Store(blk[1] + 8 * i, _mm_packus_epi16(cb[0], cb[1]));
        Store(blk[2] + 8 * i, _mm_packus_epi16(cr[0], cr[1]));
    }
    return TRUE;
}

// 4:2:2, 16 wide x 8 high: Y left, Y right, Cb, Cr; a chroma sample is
// (a + b) >> 1 of the two horizontal neighbours.
template <int kBits, bool kBlue>
BOOL Fetch422(JPEGENC *e, DWORD x0, DWORD y0, int nCols, int nRows, BYTE (*blk)[64])
{
    ptrdiff_t step;
    const BYTE *p = JpegMcuLines(e, x0, y0, nCols, nRows, &step);
    if (!p)
        return FALSE;
    // Bytes taken by eight pixels, the distance to the right half: 16, 24 or 32.
    const int kHalf = 8 * kBits / 8;
    for (int i = 0; i < 8; i += 2) {
        V yl[2], yr[2], cb[2], cr[2];
        for (int t = 0; t < 2; t++) {
            V cbl, cbr, crl, crr;
            const BYTE *l = p + (i + t) * step;
            Ycc8<kBits, kBlue>(l, &yl[t], &cbl, &crl);
            Ycc8<kBits, kBlue>(l + kHalf, &yr[t], &cbr, &crr);
            // The limit has to come before the average: 256 and 254 must give (255 + 254) >> 1 =
            // 254, not 255. The left half fills chroma lanes 0-3 and the right half lanes 4-7.
            cb[t] = _mm_packs_epi32(PairSums(Min255(cbl), 1), PairSums(Min255(cbr), 1));
            cr[t] = _mm_packs_epi32(PairSums(Min255(crl), 1), PairSums(Min255(crr), 1));
        }
        Store(blk[0] + 8 * i, _mm_packus_epi16(yl[0], yl[1]));
        Store(blk[1] + 8 * i, _mm_packus_epi16(yr[0], yr[1]));
        Store(blk[2] + 8 * i, _mm_packus_epi16(cb[0], cb[1]));
        Store(blk[3] + 8 * i, _mm_packus_epi16(cr[0], cr[1]));
    }
    return TRUE;
}

// 4:2:0, 16 x 16: Y top-left, top-right, bottom-left, bottom-right, Cb,
// Cr; a chroma sample is (a + b + c + d) >> 2 of the 2 x 2 pixels it covers.
template <int kBits, bool kBlue>
BOOL Fetch420(JPEGENC *e, DWORD x0, DWORD y0, int nCols, int nRows, BYTE (*blk)[64])
{
    ptrdiff_t step;
    const BYTE *p = JpegMcuLines(e, x0, y0, nCols, nRows, &step);
    if (!p)
        return FALSE;
    const int kHalf = 8 * kBits / 8;
    for (int j = 0; j < 8; j += 2) {
        V cb[2], cr[2];
        for (int t = 0; t < 2; t++) {
            // First of the two pixel lines that share chroma row j + t.
            int l = 2 * (j + t);
            V yl0, yr0, cbl0, cbr0, crl0, crr0, yl1, yr1, cbl1, cbr1, crl1, crr1;
            const BYTE *l0 = p + l * step, *l1 = l0 + step;
            Ycc8<kBits, kBlue>(l0, &yl0, &cbl0, &crl0);
            Ycc8<kBits, kBlue>(l0 + kHalf, &yr0, &cbr0, &crr0);
            Ycc8<kBits, kBlue>(l1, &yl1, &cbl1, &crl1);
            Ycc8<kBits, kBlue>(l1 + kHalf, &yr1, &cbr1, &crr1);
            BYTE(*yb)[64] = blk + (l < 8 ? 0 : 2);
            Store(yb[0] + 8 * (l & 7), _mm_packus_epi16(yl0, yl1));
            Store(yb[1] + 8 * (l & 7), _mm_packus_epi16(yr0, yr1));
            // Adding the two lines first keeps each lane at 510 or less, and each pair sum at
            // 1,020 or less, so the shift by 2 yields at most 255.
            cb[t] = _mm_packs_epi32(PairSums(VAdd16(Min255(cbl0), Min255(cbl1)), 2),
                                    PairSums(VAdd16(Min255(cbr0), Min255(cbr1)), 2));
            cr[t] = _mm_packs_epi32(PairSums(VAdd16(Min255(crl0), Min255(crl1)), 2),
                                    PairSums(VAdd16(Min255(crr0), Min255(crr1)), 2));
        }
        Store(blk[4] + 8 * j, _mm_packus_epi16(cb[0], cb[1]));
        Store(blk[5] + 8 * j, _mm_packus_epi16(cr[0], cr[1]));
    }
    return TRUE;
}

// Every shape other than 4:2:0 and 4:2:2 gets the 4:4:4 fetcher. The caller's block array needs
// room for 6, 4 or 3 blocks respectively.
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

// The eight rows of a block as 16-bit values.
JPEG_INLINE void LoadBlock(const BYTE *pb, V *v)
{
    // Samples stay unsigned here; Dct accounts for the level shift itself.
    const V z = VZero();
#pragma GCC unroll 4
    for (int r = 0; r < 8; r += 2) {
        V x = Load(pb + 8 * r);
        v[r] = _mm_unpacklo_epi8(x, z);
        v[r + 1] = _mm_unpackhi_epi8(x, z);
    }
}

// DCT and quantiser of the blocks of the group: coefficients into the pair
// rows, non-zero masks in zigzag order.
void Transform(JPEGENC *e, int nBlocks)
{
    for (int b = 0; b < nBlocks; b++) {
        // Blocks 2k and 2k + 1 share one table record and one set of 16-wide rows, the odd block
        // in columns 8-15. Block 3 thus uses pair 1 with h = 8.
        const JPEGQPAIR *q = &e->aQPair[b >> 1];
        const int h = (b & 1) * 8;
        V v[8], c[8];
        LoadBlock(e->abyBlocks[b], v);
        Dct(v, c);
        int16_t(*rows)[16] = e->asCoef[b >> 1];
        uint64_t zero = 0;
#pragma GCC unroll 4
        for (int u = 0; u < 8; u += 2) {
            V q0 = Quantize(c[u], Load((const BYTE *)&q->awHalf[u][h]), Load((const BYTE *)&q->awRecipHi[u][h]),
                            Load((const BYTE *)&q->awRecipLo[u][h]));
            V q1 = Quantize(c[u + 1], Load((const BYTE *)&q->awHalf[u + 1][h]),
                            Load((const BYTE *)&q->awRecipHi[u + 1][h]), Load((const BYTE *)&q->awRecipLo[u + 1][h]));
            Store((BYTE *)&rows[u][h], q0);
            Store((BYTE *)&rows[u + 1][h], q1);
            V z = VZero();
            // Each zero coefficient becomes one set bit, 16 for the two rows, so bit 8u + v stands
            // for coefficient (u, v). Widening before the shift is needed because the last rows
            // move up by 48.
            zero |= (uint64_t)(uint32_t)_mm_movemask_epi8(_mm_packs_epi16(VCmpEq16(q0, z), VCmpEq16(q1, z))) << (8 * u);
        }
        // Bit 0, the DC coefficient, is dropped, so only AC coefficients enter the mask.
        uint64_t nz = ~zero & ~1ull, mask = 0;
        // One turn per non-zero AC coefficient: the lowest set bit is translated and then cleared.
        // The loop test also keeps zero away from __builtin_ctzll, whose result is undefined for
        // it.
        while (nz) {
            mask |= 1ull << g_abyJpegZigzagOf[__builtin_ctzll(nz)];
            nz &= nz - 1;
        }
        e->aqwMask[b] = mask;
    }
}

}  // namespace

// Turns the run-time format into template arguments, so the pixel loops carry no format tests. Any
// depth other than 16 or 24 is treated as 32 bits, and the result is never null.
PFNJPEGFETCHAT JpegFetchSse2(int nBits, BOOL bBlueFirst, int nShape)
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

// Transform is a template argument rather than a run-time pointer, which lets the compiler inline
// it into the loop.
BOOL JpegScanSse2(JPEGENC *pEnc)
{
    return ScanMcus<Transform>(pEnc);
}

// The first nBlocks entries of abyBlocks must be filled beforehand; asCoef and aqwMask receive the
// results.
void JpegTransformSse2(JPEGENC *pEnc, int nBlocks)
{
    Transform(pEnc, nBlocks);
}

// Converts 16 pixels stored R, G, B into 16 bytes per plane. The second half's load ends one byte
// past the pixels, so 49 bytes must be readable at pRgb.
void JpegConvertSse2(const BYTE *pRgb, BYTE *pY, BYTE *pCb, BYTE *pCr)
{
    for (int h = 0; h < 2; h++) {
        V y, cb, cr;
        Ycc8<24, false>(pRgb + 24 * h, &y, &cb, &cr);
        // Only the low eight bytes are stored, so the second operand of the pack is just filler.
        _mm_storel_epi64((__m128i *)(pY + 8 * h), _mm_packus_epi16(y, y));
        _mm_storel_epi64((__m128i *)(pCb + 8 * h), _mm_packus_epi16(cb, cb));
        _mm_storel_epi64((__m128i *)(pCr + 8 * h), _mm_packus_epi16(cr, cr));
    }
}

// Writes 64 unquantised coefficients per block, row by row. The first result is stored before pB
// is read, so psA must not overlap pB.
void JpegFdctPairSse2(const BYTE *pA, const BYTE *pB, int16_t *psA, int16_t *psB)
{
    const BYTE *src[2] = {pA, pB};
    int16_t *dst[2] = {psA, psB};
    for (int k = 0; k < 2; k++) {
        V v[8], c[8];
        LoadBlock(src[k], v);
        Dct(v, c);
        for (int u = 0; u < 8; u++)
            Store((BYTE *)(dst[k] + 8 * u), c[u]);
    }
}
