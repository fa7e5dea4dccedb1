/* AES-256 (FIPS-197) with 32-bit round tables, and CBC mode (SP 800-38A).
 *
 * The tables are computed at compile time from the field arithmetic: Te[k][x]
 * is the column {2s, s, s, 3s} (s = S-box of x) rotated right by 8k bits,
 * Td[k][x] the column {14t, 9t, 13t, 11t} (t = inverse S-box of x) rotated
 * the same way.  Words are big-endian, the first state byte in the top bits.
 * Deciphering uses the equivalent inverse cipher (round keys of the middle
 * rounds passed through InvMixColumns). */
#include "pdbase.h"
#include "cipher/cipherprim.h"
#include <string.h>

namespace {

// One constant set serves both directions: S feeds the key expansion and the last enciphering
// round, Si the last deciphering round, and Te and Td the thirteen rounds before it, each lookup
// doing byte substitution and column mixing at once.
struct AesTables {
    BYTE S[256];
    BYTE Si[256];
    DWORD Te[4][256];
    DWORD Td[4][256];
};

// Doubles x in the AES field: when the top bit is shifted out, 0x1b is folded back in to stay
// within a byte, so 0x40 gives 0x80 and 0x80 gives 0x1b.
constexpr BYTE XTime(BYTE x) { return (BYTE)((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }
// Shift-and-add product with XOR as the addition: GfMul(3, 3) takes 3, doubles it to 6, and
// returns 3 ^ 6 = 5.
constexpr BYTE GfMul(BYTE a, BYTE b)
{
    BYTE r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}
constexpr DWORD Rotr8(DWORD w) { return (w >> 8) | (w << 24); }

constexpr AesTables MakeTables()
{
    AesTables t{};
    /* powers of the generator 3 give the multiplicative inverses */
    BYTE exp[256] = {}, log[256] = {};
    BYTE x = 1;
    // The 255 powers run through each nonzero byte once; log[0] stays 0 and must not be used as a
    // logarithm.
    for (int i = 0; i < 255; i++) {
        exp[i] = x;
        log[x] = (BYTE)i;
        x = GfMul(x, 3);
    }
    for (int i = 0; i < 256; i++) {
        // The inverse of 3^n is 3^(255-n). The remainder matters for i = 1, where log is 0 and
        // index 255 has to wrap to exp[0] = 1. Zero has no inverse and is mapped to 0, which makes
        // S[0] 0x63.
        BYTE inv = i ? exp[(255 - log[i]) % 255] : 0;
        BYTE s = inv;
        /* affine map: s = inv ^ rotl(inv,1..4) ^ 0x63 */
        for (int r = 1; r <= 4; r++)
            s ^= (BYTE)((inv << r) | (inv >> (8 - r)));
        s ^= 0x63;
        t.S[i] = s;
        t.Si[s] = (BYTE)i;
    }
    // A separate pass, because Si[i] may be filled by a later index of the loop above.
    for (int i = 0; i < 256; i++) {
        BYTE s = t.S[i];
        // For i = 0, s is 0x63, its double 0xc6 and its triple 0xa5, so Te[0][0] is 0xc66363a5
        // and, one rotation on, Te[1][0] is 0xa5c66363.
        DWORD e = ((DWORD)GfMul(s, 2) << 24) | ((DWORD)s << 16) | ((DWORD)s << 8) | GfMul(s, 3);
        BYTE v = t.Si[i];
        DWORD d = ((DWORD)GfMul(v, 14) << 24) | ((DWORD)GfMul(v, 9) << 16) |
                  ((DWORD)GfMul(v, 13) << 8) | GfMul(v, 11);
        for (int k = 0; k < 4; k++) {
            t.Te[k][i] = e;
            t.Td[k][i] = d;
            e = Rotr8(e);
            d = Rotr8(d);
        }
    }
    return t;
}

constexpr AesTables T = MakeTables();

inline DWORD LoadBe32(const BYTE *p)
{
    return ((DWORD)p[0] << 24) | ((DWORD)p[1] << 16) | ((DWORD)p[2] << 8) | p[3];
}
inline void StoreBe32(BYTE *p, DWORD v)
{
    p[0] = (BYTE)(v >> 24); p[1] = (BYTE)(v >> 16); p[2] = (BYTE)(v >> 8); p[3] = (BYTE)v;
}
inline DWORD SubWord(DWORD w)
{
    return ((DWORD)T.S[w >> 24] << 24) | ((DWORD)T.S[(w >> 16) & 0xff] << 16) |
           ((DWORD)T.S[(w >> 8) & 0xff] << 8) | T.S[w & 0xff];
}

const int kRounds = 14;

} // namespace

// Fills both schedules of pKey, so one expanded key can encipher and decipher. Each holds 60
// words: four for each of the 14 rounds and four for the initial XOR.
void Aes256ExpandKey(AES256KEY *pKey, const BYTE key[AES256_KEY_SIZE])
{
    DWORD *w = pKey->ek;
    for (int i = 0; i < 8; i++)
        w[i] = LoadBe32(key + 4 * i);
    DWORD rcon = 0x01000000;
    for (int i = 8; i < 60; i++) {
        DWORD tmp = w[i - 1];
        if (i % 8 == 0) {
            // Every eighth word is rotated left one byte, substituted and given a round constant,
            // which doubles each time from 0x01 at word 8 to 0x40 at word 56.
            tmp = SubWord((tmp << 8) | (tmp >> 24)) ^ rcon;
            rcon = (DWORD)XTime((BYTE)(rcon >> 24)) << 24;
        } else if (i % 8 == 4) {
            tmp = SubWord(tmp);
        }
        w[i] = w[i - 8] ^ tmp;
    }
    /* deciphering keys: rounds in reverse, InvMixColumns on the middle ones */
    DWORD *d = pKey->dk;
    for (int r = 0; r <= kRounds; r++)
        memcpy(d + 4 * r, w + 4 * (kRounds - r), 16);
    // Words 4 to 55 only: the first and last round keys are XORed in where no column mixing
    // follows, so they stay as copied.
    for (int i = 4; i < 4 * kRounds; i++) {
        DWORD v = d[i];
        // Td has the inverse S-box built in; looking up S first cancels it, leaving the inverse
        // column mixing alone.
        d[i] = T.Td[0][T.S[v >> 24]] ^ T.Td[1][T.S[(v >> 16) & 0xff]] ^
               T.Td[2][T.S[(v >> 8) & 0xff]] ^ T.Td[3][T.S[v & 0xff]];
    }
}

// The input is loaded whole before out is written, so in and out may be the same buffer, as the
// CBC functions need.
void Aes256EncryptBlock(const AES256KEY *pKey, const BYTE in[AES_BLOCK_SIZE], BYTE out[AES_BLOCK_SIZE])
{
    const DWORD *rk = pKey->ek;
    DWORD s0 = LoadBe32(in) ^ rk[0], s1 = LoadBe32(in + 4) ^ rk[1];
    DWORD s2 = LoadBe32(in + 8) ^ rk[2], s3 = LoadBe32(in + 12) ^ rk[3];
    DWORD t0, t1, t2, t3;
    for (int r = 1; r < kRounds; r++) {
        rk += 4;
        // Taking each byte from the next column along performs the row shift; the four results go
        // to t0-t3 because each needs the old values of s0-s3.
        t0 = T.Te[0][s0 >> 24] ^ T.Te[1][(s1 >> 16) & 0xff] ^ T.Te[2][(s2 >> 8) & 0xff] ^ T.Te[3][s3 & 0xff] ^ rk[0];
        t1 = T.Te[0][s1 >> 24] ^ T.Te[1][(s2 >> 16) & 0xff] ^ T.Te[2][(s3 >> 8) & 0xff] ^ T.Te[3][s0 & 0xff] ^ rk[1];
        t2 = T.Te[0][s2 >> 24] ^ T.Te[1][(s3 >> 16) & 0xff] ^ T.Te[2][(s0 >> 8) & 0xff] ^ T.Te[3][s1 & 0xff] ^ rk[2];
        t3 = T.Te[0][s3 >> 24] ^ T.Te[1][(s0 >> 16) & 0xff] ^ T.Te[2][(s1 >> 8) & 0xff] ^ T.Te[3][s2 & 0xff] ^ rk[3];
        s0 = t0; s1 = t1; s2 = t2; s3 = t3;
    }
    rk += 4;
    // The last round has no column mixing, so it uses the plain S-box instead of Te.
    t0 = ((DWORD)T.S[s0 >> 24] << 24) ^ ((DWORD)T.S[(s1 >> 16) & 0xff] << 16) ^
         ((DWORD)T.S[(s2 >> 8) & 0xff] << 8) ^ T.S[s3 & 0xff] ^ rk[0];
    t1 = ((DWORD)T.S[s1 >> 24] << 24) ^ ((DWORD)T.S[(s2 >> 16) & 0xff] << 16) ^
         ((DWORD)T.S[(s3 >> 8) & 0xff] << 8) ^ T.S[s0 & 0xff] ^ rk[1];
    t2 = ((DWORD)T.S[s2 >> 24] << 24) ^ ((DWORD)T.S[(s3 >> 16) & 0xff] << 16) ^
         ((DWORD)T.S[(s0 >> 8) & 0xff] << 8) ^ T.S[s1 & 0xff] ^ rk[2];
    t3 = ((DWORD)T.S[s3 >> 24] << 24) ^ ((DWORD)T.S[(s0 >> 16) & 0xff] << 16) ^
         ((DWORD)T.S[(s1 >> 8) & 0xff] << 8) ^ T.S[s2 & 0xff] ^ rk[3];
    StoreBe32(out, t0); StoreBe32(out + 4, t1); StoreBe32(out + 8, t2); StoreBe32(out + 12, t3);
}

// Mirrors Aes256EncryptBlock with dk, Td and Si; the columns are taken in the opposite direction
// (s0, s3, s2, s1) to undo the row shift.
void Aes256DecryptBlock(const AES256KEY *pKey, const BYTE in[AES_BLOCK_SIZE], BYTE out[AES_BLOCK_SIZE])
{
    const DWORD *rk = pKey->dk;
    DWORD s0 = LoadBe32(in) ^ rk[0], s1 = LoadBe32(in + 4) ^ rk[1];
    DWORD s2 = LoadBe32(in + 8) ^ rk[2], s3 = LoadBe32(in + 12) ^ rk[3];
    DWORD t0, t1, t2, t3;
    for (int r = 1; r < kRounds; r++) {
        rk += 4;
        t0 = T.Td[0][s0 >> 24] ^ T.Td[1][(s3 >> 16) & 0xff] ^ T.Td[2][(s2 >> 8) & 0xff] ^ T.Td[3][s1 & 0xff] ^ rk[0];
        t1 = T.Td[0][s1 >> 24] ^ T.Td[1][(s0 >> 16) & 0xff] ^ T.Td[2][(s3 >> 8) & 0xff] ^ T.Td[3][s2 & 0xff] ^ rk[1];
        t2 = T.Td[0][s2 >> 24] ^ T.Td[1][(s1 >> 16) & 0xff] ^ T.Td[2][(s0 >> 8) & 0xff] ^ T.Td[3][s3 & 0xff] ^ rk[2];
        t3 = T.Td[0][s3 >> 24] ^ T.Td[1][(s2 >> 16) & 0xff] ^ T.Td[2][(s1 >> 8) & 0xff] ^ T.Td[3][s0 & 0xff] ^ rk[3];
        s0 = t0; s1 = t1; s2 = t2; s3 = t3;
    }
    rk += 4;
    t0 = ((DWORD)T.Si[s0 >> 24] << 24) ^ ((DWORD)T.Si[(s3 >> 16) & 0xff] << 16) ^
         ((DWORD)T.Si[(s2 >> 8) & 0xff] << 8) ^ T.Si[s1 & 0xff] ^ rk[0];
    t1 = ((DWORD)T.Si[s1 >> 24] << 24) ^ ((DWORD)T.Si[(s0 >> 16) & 0xff] << 16) ^
         ((DWORD)T.Si[(s3 >> 8) & 0xff] << 8) ^ T.Si[s2 & 0xff] ^ rk[1];
    t2 = ((DWORD)T.Si[s2 >> 24] << 24) ^ ((DWORD)T.Si[(s1 >> 16) & 0xff] << 16) ^
         ((DWORD)T.Si[(s0 >> 8) & 0xff] << 8) ^ T.Si[s3 & 0xff] ^ rk[2];
    t3 = ((DWORD)T.Si[s3 >> 24] << 24) ^ ((DWORD)T.Si[(s2 >> 16) & 0xff] << 16) ^
         ((DWORD)T.Si[(s1 >> 8) & 0xff] << 8) ^ T.Si[s0 & 0xff] ^ rk[3];
    StoreBe32(out, t0); StoreBe32(out + 4, t1); StoreBe32(out + 8, t2); StoreBe32(out + 12, t3);
}

// Works in place on whole blocks; for 40 bytes it enciphers 32 and leaves the last 8 as they were.
// iv is left holding the last ciphertext block, so a further call continues the chain.
void AesCbcEncrypt(const AES256KEY *pKey, BYTE iv[AES_BLOCK_SIZE], BYTE *pData, size_t cbData)
{
    for (size_t n = cbData / AES_BLOCK_SIZE; n; n--, pData += AES_BLOCK_SIZE) {
        for (int i = 0; i < AES_BLOCK_SIZE; i++)
            pData[i] ^= iv[i];
        Aes256EncryptBlock(pKey, pData, pData);
        memcpy(iv, pData, AES_BLOCK_SIZE);
    }
}

void AesCbcDecrypt(const AES256KEY *pKey, BYTE iv[AES_BLOCK_SIZE], BYTE *pData, size_t cbData)
{
    BYTE next[AES_BLOCK_SIZE];
    for (size_t n = cbData / AES_BLOCK_SIZE; n; n--, pData += AES_BLOCK_SIZE) {
        // The ciphertext block is saved before it is overwritten in place, since it is the
        // chaining value for the next block.
        memcpy(next, pData, AES_BLOCK_SIZE);
        Aes256DecryptBlock(pKey, pData, pData);
        for (int i = 0; i < AES_BLOCK_SIZE; i++)
            pData[i] ^= iv[i];
        memcpy(iv, next, AES_BLOCK_SIZE);
    }
}
