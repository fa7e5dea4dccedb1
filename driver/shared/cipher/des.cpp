/* DES (FIPS 46-3), one 8-byte block at a time.
 *
 * Bits are numbered 1-64 from the top bit of the first byte, as in the
 * standard.  The initial and final permutations go through byte tables (one
 * 64-bit pattern per position and byte value); the S-boxes are merged with
 * the P permutation into eight 64-entry tables of 32-bit words.  All tables
 * are computed at compile time from the standard's own tables below. */
#include "pdbase.h"
#include "cipher/cipherprim.h"
#include <string.h>

namespace {

constexpr BYTE kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,
                      62, 54, 46, 38, 30, 22, 14, 6,  64, 56, 48, 40, 32, 24, 16, 8,
                      57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35, 27, 19, 11, 3,
                      61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};
constexpr BYTE kFP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                      38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                      36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                      34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr BYTE kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                     2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
const BYTE kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                       10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                       63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                       14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const BYTE kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                       23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                       41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                       44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
const BYTE kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
/* S-boxes: row (outer bits) by column (inner four bits) */
constexpr BYTE kS[8][64] = {
    {14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7, 0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,
     4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0, 15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13},
    {15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10, 3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15, 13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8, 13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,
     13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7, 1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12},
    {7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15, 13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,
     10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4, 3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14},
    {2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9, 14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,
     4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14, 11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3},
    {12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11, 10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,
     9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6, 4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13},
    {4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1, 13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,
     1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2, 6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12},
    {13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,
     7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8, 2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11},
};

struct PermTable {
    ULONGLONG t[8][256];
};

/* out bit i (1-based from the top) = in bit perm[i-1] */
constexpr PermTable MakePerm(const BYTE *perm)
{
    PermTable p{};
    for (int i = 0; i < 64; i++) {
        int src = perm[i] - 1;          /* 0-based from the top */
        int byte = src / 8, bit = 7 - src % 8;
        for (int v = 0; v < 256; v++)
            if (v & (1 << bit))
                p.t[byte][v] |= 1ULL << (63 - i);
    }
    return p;
}

struct SpTable {
    DWORD sp[8][64];
};

constexpr SpTable MakeSp()
{
    SpTable s{};
    for (int box = 0; box < 8; box++) {
        for (int x = 0; x < 64; x++) {
            int row = ((x >> 4) & 2) | (x & 1);
            int col = (x >> 1) & 15;
            DWORD pre = (DWORD)kS[box][row * 16 + col] << (28 - 4 * box);
            DWORD out = 0;
            for (int i = 0; i < 32; i++)
                if (pre & (1u << (32 - kP[i])))
                    out |= 1u << (31 - i);
            s.sp[box][x] = out;
        }
    }
    return s;
}

constexpr PermTable kIPT = MakePerm(kIP);
constexpr PermTable kFPT = MakePerm(kFP);
constexpr SpTable kSP = MakeSp();

inline ULONGLONG Permute(const PermTable &p, ULONGLONG x)
{
    return p.t[0][x >> 56] | p.t[1][(x >> 48) & 0xff] | p.t[2][(x >> 40) & 0xff] |
           p.t[3][(x >> 32) & 0xff] | p.t[4][(x >> 24) & 0xff] | p.t[5][(x >> 16) & 0xff] |
           p.t[6][(x >> 8) & 0xff] | p.t[7][x & 0xff];
}

/* f(R, K): the expansion E takes six bits around each group of four; with
 * R's last bit put in front and its first bit behind (34 bits), group i is
 * the six bits at 28 - 4i. */
inline DWORD Feistel(DWORD r, const BYTE *k)
{
    ULONGLONG y = ((ULONGLONG)(r & 1) << 33) | ((ULONGLONG)r << 1) | (r >> 31);
    return kSP.sp[0][((y >> 28) & 0x3f) ^ k[0]] | kSP.sp[1][((y >> 24) & 0x3f) ^ k[1]] |
           kSP.sp[2][((y >> 20) & 0x3f) ^ k[2]] | kSP.sp[3][((y >> 16) & 0x3f) ^ k[3]] |
           kSP.sp[4][((y >> 12) & 0x3f) ^ k[4]] | kSP.sp[5][((y >> 8) & 0x3f) ^ k[5]] |
           kSP.sp[6][((y >> 4) & 0x3f) ^ k[6]] | kSP.sp[7][(y & 0x3f) ^ k[7]];
}

} // namespace

void DesSetKey(DESKEY *pKey, const BYTE key[DES_BLOCK_SIZE], BOOL bDecrypt)
{
    BYTE cd[56];
    for (int i = 0; i < 56; i++) {
        int src = kPC1[i] - 1;
        cd[i] = (key[src / 8] >> (7 - src % 8)) & 1;
    }
    for (int round = 0; round < 16; round++) {
        /* rotate C (cd[0..27]) and D (cd[28..55]) left */
        for (int s = 0; s < kShifts[round]; s++) {
            BYTE c0 = cd[0], d0 = cd[28];
            memmove(cd, cd + 1, 27);
            cd[27] = c0;
            memmove(cd + 28, cd + 29, 27);
            cd[55] = d0;
        }
        for (int g = 0; g < 8; g++) {
            BYTE v = 0;
            for (int j = 0; j < 6; j++)
                v = (BYTE)((v << 1) | cd[kPC2[g * 6 + j] - 1]);
            pKey->sub[round][g] = v;
        }
    }
    pKey->bDecrypt = bDecrypt;
    CipherWipe(cd, sizeof(cd));
}

void DesCryptBlock(const DESKEY *pKey, const BYTE in[DES_BLOCK_SIZE], BYTE out[DES_BLOCK_SIZE])
{
    ULONGLONG x = 0;
    for (int i = 0; i < 8; i++)
        x = (x << 8) | in[i];
    x = Permute(kIPT, x);
    DWORD l = (DWORD)(x >> 32), r = (DWORD)x;
    for (int round = 0; round < 16; round += 2) {
        const BYTE *k0 = pKey->sub[pKey->bDecrypt ? 15 - round : round];
        const BYTE *k1 = pKey->sub[pKey->bDecrypt ? 14 - round : round + 1];
        l ^= Feistel(r, k0);
        r ^= Feistel(l, k1);
    }
    x = Permute(kFPT, ((ULONGLONG)r << 32) | l);
    for (int i = 7; i >= 0; i--, x >>= 8)
        out[i] = (BYTE)x;
}
