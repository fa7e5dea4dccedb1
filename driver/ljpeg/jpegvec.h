/* The vector parts of PDJPEGLB that read the same in every instruction set:
 * colour conversion, forward DCT and quantiser over 16-bit lanes.
 *
 * Included by each file that builds them for one set, after it has defined
 * JPEG_TARGET, the vector type V and the operations below on V (each a
 * plain intrinsic of its set; shifts and unpacks work within 128-bit
 * lanes, so a 256-bit V carries two independent 128-bit halves):
 *   VZero, VSet16, VFactor16 (a constant for VMullo16), VSet32, VAdd16, VSub16, VAdd32, VMullo16, VMulhiU16,
 *   VMadd16, VAnd, VCmpEq16, VPacks32, VSlli16, VSrli16, VSrai32, VAbs16,
 *   VSign16 (q negated where c < 0), VUnpackLo16/Hi16/Lo32/Hi32/Lo64/Hi64.
 * Everything here has internal linkage. */
#pragma once

namespace {

/* ---- colour conversion ----------------------------------------------------
 * Y = (77R + 150G + 29B + 128) >> 8, Cb = ((128B - 43R - 85G + 128) >> 8) +
 * 128, Cr = ((128R - 107G - 21B + 128) >> 8) + 128: fixed point with 8
 * fraction bits, arithmetic shifts, limited to 0-255.
 *
 * In 16-bit unsigned lanes: Y's sum is at most 65,408.  For Cb the signed
 * sum 128B - 43R - 85G + 128 lies in -32,512..32,768; adding 32,512 =
 * 127 x 256 moves it into 0..65,280 without changing the bits below the
 * shift, so Cb = ((128B + 32,640 - (43R + 85G)) >> 8) + 1, where only the
 * top value 256 needs limiting (to 255) and nothing falls below 1.  Cr
 * likewise with 128R and 107G + 21B.  Cb and Cr come out unlimited (up to
 * 256): packing to bytes limits them. */
JPEG_TARGET JPEG_INLINE void Ycc(V r, V g, V b, V *y, V *cb, V *cr)
{
    *y = VSrli16(VAdd16(VAdd16(VMullo16(r, VFactor16(77)), VMullo16(g, VFactor16(150))),
                        VAdd16(VMullo16(b, VFactor16(29)), VSet16(128))),
                 8);
    V vb = VSub16(VAdd16(VSlli16(b, 7), VSet16(32640)),
                  VAdd16(VMullo16(r, VFactor16(43)), VMullo16(g, VFactor16(85))));
    V vr = VSub16(VAdd16(VSlli16(r, 7), VSet16(32640)),
                  VAdd16(VMullo16(g, VFactor16(107)), VMullo16(b, VFactor16(21))));
    *cb = VAdd16(VSrli16(vb, 8), VSet16(1));
    *cr = VAdd16(VSrli16(vr, 8), VSet16(1));
}

/* ---- forward DCT ------------------------------------------------------------
 * The accurate integer transform of jpegdct.cpp (JpegFdctScalar), eight
 * lanes at a time per 128 bits: the rows are transposed so that pass 1 runs
 * with one row per lane, its results transposed back so that pass 2 runs
 * with one column per lane.  All intermediate values fit 16 bits (pass 1
 * results are at most 4,096 in magnitude), products and the pass-2 sums of
 * out0 and out4 are formed in 32 bits, the results (at most 8,192 in
 * magnitude) are packed back to 16. */

/* Transposes eight rows of eight 16-bit values. */
JPEG_TARGET JPEG_INLINE void Transpose8(V *v)
{
    V a0 = VUnpackLo16(v[0], v[1]), a1 = VUnpackHi16(v[0], v[1]);
    V a2 = VUnpackLo16(v[2], v[3]), a3 = VUnpackHi16(v[2], v[3]);
    V a4 = VUnpackLo16(v[4], v[5]), a5 = VUnpackHi16(v[4], v[5]);
    V a6 = VUnpackLo16(v[6], v[7]), a7 = VUnpackHi16(v[6], v[7]);
    V b0 = VUnpackLo32(a0, a2), b1 = VUnpackHi32(a0, a2);
    V b2 = VUnpackLo32(a1, a3), b3 = VUnpackHi32(a1, a3);
    V b4 = VUnpackLo32(a4, a6), b5 = VUnpackHi32(a4, a6);
    V b6 = VUnpackLo32(a5, a7), b7 = VUnpackHi32(a5, a7);
    v[0] = VUnpackLo64(b0, b4);
    v[1] = VUnpackHi64(b0, b4);
    v[2] = VUnpackLo64(b1, b5);
    v[3] = VUnpackHi64(b1, b5);
    v[4] = VUnpackLo64(b2, b6);
    v[5] = VUnpackHi64(b2, b6);
    v[6] = VUnpackLo64(b3, b7);
    v[7] = VUnpackHi64(b3, b7);
}

/* Both 16-bit halves of a 32-bit lane: a in the low, b in the high. */
JPEG_TARGET JPEG_INLINE V VPair(int a, int b)
{
    return VSet32((int)(((uint32_t)(uint16_t)(int16_t)b << 16) | (uint16_t)(int16_t)a));
}

/* a x ca + b x cb + c x cc + d x cd per lane in 32 bits, for the four low
 * lanes (lo) and the four high lanes (hi) of each 128 bits; (a, b) and
 * (c, d) interleaved. */
struct Madd {
    V lo, hi;
};

JPEG_TARGET JPEG_INLINE Madd Dot(V ab_lo, V ab_hi, V cd_lo, V cd_hi, V k1, V k2)
{
    Madd m;
    m.lo = VAdd32(VMadd16(ab_lo, k1), VMadd16(cd_lo, k2));
    m.hi = VAdd32(VMadd16(ab_hi, k1), VMadd16(cd_hi, k2));
    return m;
}

JPEG_TARGET JPEG_INLINE Madd Dot2(V ab_lo, V ab_hi, V k)
{
    Madd m;
    m.lo = VMadd16(ab_lo, k);
    m.hi = VMadd16(ab_hi, k);
    return m;
}

JPEG_TARGET JPEG_INLINE V Descale16(Madd m, int bits)
{
    V r = VSet32(1 << (bits - 1));
    return VPacks32(VSrai32(VAdd32(m.lo, r), bits), VSrai32(VAdd32(m.hi, r), bits));
}

/* One 1-D pass over eight lanes; x[i] holds input i of every lane, out[u]
 * receives output u.  The products of the factorisation are regrouped per
 * input (e.g. out7 = t4 x (2446 - 7373 - 16069 + 9633) + t7 x (9633 -
 * 7373) + t6 x (9633 - 16069) + t5 x 9633), which is the same integer sum,
 * so the results equal the plain transform's exactly; every factor fits 16
 * bits and every sum 32 bits. */
template <bool kPass1>
JPEG_TARGET JPEG_INLINE void DctPass(const V *x, V *out)
{
    V t0 = VAdd16(x[0], x[7]), t7 = VSub16(x[0], x[7]);
    V t1 = VAdd16(x[1], x[6]), t6 = VSub16(x[1], x[6]);
    V t2 = VAdd16(x[2], x[5]), t5 = VSub16(x[2], x[5]);
    V t3 = VAdd16(x[3], x[4]), t4 = VSub16(x[3], x[4]);
    V t10 = VAdd16(t0, t3), t13 = VSub16(t0, t3);
    V t11 = VAdd16(t1, t2), t12 = VSub16(t1, t2);

    V e_lo = VUnpackLo16(t12, t13), e_hi = VUnpackHi16(t12, t13);
    Madd o2 = Dot2(e_lo, e_hi, VPair(4433, 4433 + 6270));
    Madd o6 = Dot2(e_lo, e_hi, VPair(4433 - 15137, 4433));

    V a_lo = VUnpackLo16(t4, t7), a_hi = VUnpackHi16(t4, t7);
    V b_lo = VUnpackLo16(t6, t5), b_hi = VUnpackHi16(t6, t5);
    Madd o7 = Dot(a_lo, a_hi, b_lo, b_hi, VPair(2446 - 7373 - 16069 + 9633, 9633 - 7373), VPair(9633 - 16069, 9633));
    Madd o5 = Dot(a_lo, a_hi, b_lo, b_hi, VPair(9633, 9633 - 3196), VPair(9633 - 20995, 16819 - 20995 - 3196 + 9633));
    Madd o3 = Dot(a_lo, a_hi, b_lo, b_hi, VPair(9633 - 16069, 9633), VPair(25172 - 20995 - 16069 + 9633, 9633 - 20995));
    Madd o1 = Dot(a_lo, a_hi, b_lo, b_hi, VPair(9633 - 7373, 12299 - 7373 - 3196 + 9633), VPair(9633, 9633 - 3196));

    const int kShift = kPass1 ? 11 : 15;
    if (kPass1) {
        // out0 and out4 scaled up by 4
        out[0] = VSlli16(VAdd16(t10, t11), 2);
        out[4] = VSlli16(VSub16(t10, t11), 2);
    } else {
        // out0 and out4 back down by 4, in 32 bits
        V s_lo = VUnpackLo16(t10, t11), s_hi = VUnpackHi16(t10, t11);
        out[0] = Descale16(Dot2(s_lo, s_hi, VPair(1, 1)), 2);
        out[4] = Descale16(Dot2(s_lo, s_hi, VPair(1, -1)), 2);
    }
    out[2] = Descale16(o2, kShift);
    out[6] = Descale16(o6, kShift);
    out[7] = Descale16(o7, kShift);
    out[5] = Descale16(o5, kShift);
    out[3] = Descale16(o3, kShift);
    out[1] = Descale16(o1, kShift);
}

/* The transform of the sample rows v[0..7] (0-255, 16-bit) into
 * coefficient rows c[0..7] (c[u] lane v = coefficient (u, v)).  The level
 * shift by -128 changes only the sum of each row, so pass 1 takes its
 * share, 4 x 8 x 128, off its out0 instead (out0 of unshifted samples is
 * at most 8,160). */
JPEG_TARGET JPEG_INLINE void Dct(V *v, V *c)
{
    V p[8];
    Transpose8(v);
    DctPass<true>(v, p);
    p[0] = VSub16(p[0], VSet16(4096));
    Transpose8(p);
    DctPass<false>(p, c);
}

/* ---- quantiser ---------------------------------------------------------------
 * With divisor d = 8v and h = d / 2: (|c| + h) / d, negated for c < 0, is
 * n' / v with n' = (|c| + h) >> 3 < 1,152, which is n' x r >> 19 with
 * r = floor(2^19 / v) + 1 (jpegdct.cpp), formed here as
 * (n' x (r >> 16) + ((n' x (r & 0xFFFF)) >> 16)) >> 3 in 16-bit lanes. */
JPEG_TARGET JPEG_INLINE V Quantize(V c, V half, V rhi, V rlo)
{
    V n = VSrli16(VAdd16(VAbs16(c), half), 3);
    V q = VSrli16(VAdd16(VMullo16(n, rhi), VMulhiU16(n, rlo)), 3);
    return VSign16(q, c);
}

}  // namespace
