// Huffman code tables and the entropy coder of one block (baseline,
// sequential, no restart intervals).
//
// A block's codes are packed into a 64-bit bit buffer, most significant bit
// first, and its completed bytes (stuffed: 0x00 after every 0xFF) gathered
// in a work area on the stack; the work area goes to the stream in one
// write, so a block either fits the output whole or fails.  Bits that do
// not complete a byte stay pending in the stream record for the next block.
#include "pdbase.h"
#include "jpegint.h"
#include <string.h>

namespace {

// ITU-T T.81 Annex K.3: the example Huffman tables.
const BYTE kLumDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const BYTE kChromDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

const BYTE kLumAcValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
    0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5,
    0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa,
};

const BYTE kChromAcValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
    0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0,
    0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26,
    0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
    0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
    0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
    0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5,
    0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa,
};

// A coded block is at most 208 bytes before stuffing (a 20-bit DC code and
// 63 AC codes of at most 26 bits, plus up to 7 pending bits), 416 with every
// byte stuffed; 8-byte stores may reach up to 15 bytes past the last byte.
const int kWorkBytes = 448;

inline int BitCount(uint32_t v)
{
    return v ? 32 - __builtin_clz(v) : 0;
}

inline bool HasFF(uint64_t v)
{
    uint64_t y = ~v;
    return ((y - 0x0101010101010101ull) & ~y & 0x8080808080808080ull) != 0;
}

// Writes the 8 bytes of a full bit buffer, stuffing after 0xFF.
inline BYTE *Emit8(BYTE *p, uint64_t acc)
{
    if (!HasFF(acc)) {
        for (int i = 0; i < 8; i++)
            p[i] = (BYTE)(acc >> (56 - 8 * i));
        return p + 8;
    }
    for (int i = 56; i >= 0; i -= 8) {
        BYTE b = (BYTE)(acc >> i);
        *p++ = b;
        if (b == 0xFF)
            *p++ = 0;
    }
    return p;
}

// The bit buffer: 'acc' holds 64 - nFree bits in its low part.
struct BitBuf {
    uint64_t acc;
    int nFree;
    BYTE *p;

    inline void Put(uint32_t code, int size)
    {
        if (size <= nFree) {
            // size may be 0 only where nFree is > 0; a shift by 64 never happens
            acc = size ? (acc << size) | code : acc;
            nFree -= size;
            return;
        }
        int rest = size - nFree;
        acc = nFree ? (acc << nFree) | (code >> rest) : acc;
        p = Emit8(p, acc);
        acc = code & ((1u << rest) - 1);
        nFree = 64 - rest;
    }
};

}  // namespace

const JPEGHUFFSPEC g_aJpegStdHuff[4] = {
    {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, kLumDcValues, 12},
    {{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}, kLumAcValues, 162},
    {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, kChromDcValues, 12},
    {{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}, kChromAcValues, 162},
};

// Canonical codes (T.81 Annex C): codes of one length are consecutive, and
// the first code of the next length is (last code + 1) << 1.  A table whose
// counts do not match its values, overflow the code space or repeat a
// symbol is refused.
BOOL JpegBuildHuffCode(const JPEGHUFFSPEC *pSpec, JPEGHUFFCODE *pCode)
{
    memset(pCode, 0, sizeof *pCode);
    int nTotal = 0;
    for (int l = 0; l < 16; l++)
        nTotal += pSpec->abyCounts[l];
    if (nTotal != pSpec->nValues || nTotal > 256)
        return FALSE;
    uint32_t code = 0;
    int k = 0;
    for (int len = 1; len <= 16; len++) {
        for (int i = 0; i < pSpec->abyCounts[len - 1]; i++) {
            BYTE sym = pSpec->pbyValues[k++];
            if (code >= (1u << len) || pCode->abyLen[sym] != 0)
                return FALSE;
            pCode->awCode[sym] = (WORD)code;
            pCode->abyLen[sym] = (BYTE)len;
            code++;
        }
        code <<= 1;
    }
    return TRUE;
}

BOOL JpegEncodeBlock(JPEGSTREAM *s, JPEGCOMP *pComp, const BYTE *pbySamples)
{
    int32_t coef[64];
    int16_t zz[64];
    JpegFdct(pbySamples, coef);
    uint64_t mask = JpegQuantize(coef, pComp->pQuant, zz);
    return JpegCodeBlock(s, pComp, zz, mask);
}

BOOL JpegCodeBlock(JPEGSTREAM *s, JPEGCOMP *pComp, const int16_t *zz, uint64_t mask)
{
    BYTE work[kWorkBytes];
    BitBuf bb;
    bb.acc = s->qwBits;
    bb.nFree = 64 - s->nBits;
    bb.p = work;

    // DC: size category of the difference, its code, then the low bits of
    // the difference (of difference - 1 when negative).
    const JPEGHUFFCODE *dc = pComp->pDc;
    int diff = zz[0] - pComp->sPred;
    pComp->sPred = zz[0];
    int a = diff < 0 ? -diff : diff;
    int nb = BitCount((uint32_t)a);
    uint32_t bits = (uint32_t)(diff < 0 ? diff - 1 : diff) & ((1u << nb) - 1);
    bb.Put(((uint32_t)dc->awCode[nb] << nb) | bits, dc->abyLen[nb] + nb);

    // AC: runs of zeros between the non-zero coefficients, in zigzag order.
    const JPEGHUFFCODE *ac = pComp->pAc;
    int last = 0;
    while (mask) {
        int k = __builtin_ctzll(mask);
        mask &= mask - 1;
        int run = k - last - 1;
        last = k;
        while (run >= 16) {
            bb.Put(ac->awCode[0xF0], ac->abyLen[0xF0]);
            run -= 16;
        }
        int v = zz[k];
        a = v < 0 ? -v : v;
        nb = BitCount((uint32_t)a);
        bits = (uint32_t)(v < 0 ? v - 1 : v) & ((1u << nb) - 1);
        int sym = (run << 4) | nb;
        bb.Put(((uint32_t)ac->awCode[sym] << nb) | bits, ac->abyLen[sym] + nb);
    }
    if (last != 63)
        bb.Put(ac->awCode[0x00], ac->abyLen[0x00]);

    // Write out every completed byte; keep the rest pending.
    int nPending = 64 - bb.nFree;
    while (nPending >= 8) {
        nPending -= 8;
        BYTE b = (BYTE)(bb.acc >> nPending);
        *bb.p++ = b;
        if (b == 0xFF)
            *bb.p++ = 0;
    }
    s->qwBits = nPending ? bb.acc & ((1ull << nPending) - 1) : 0;
    s->nBits = nPending;
    return JpegStreamPutBlock(s, work, (SIZE_T)(bb.p - work));
}

BOOL JpegFinishScan(JPEGSTREAM *s)
{
    return s->pOps->pfnFlushBits(s);
}
