/* SHA-256 (FIPS 180-2).  The 64 rounds are written out eight at a time with
 * the working variables renamed instead of moved, and the message schedule is
 * kept as a rolling window of 16 words. */
#include "pdbase.h"
#include "cipher/cipherprim.h"
#include <string.h>

namespace {

// The round constants of the standard, indexed by round number; a changed word would alter the
// digests and everything keyed from them.
const DWORD kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be 1 to 31: a shift of a 32-bit value by 32 is undefined.
inline DWORD Ror(DWORD x, int n) { return (x >> n) | (x << (32 - n)); }
// Assembled byte by byte, so p needs no alignment and the byte order of the machine does not
// matter.
inline DWORD LoadBe32(const BYTE *p)
{
    return ((DWORD)p[0] << 24) | ((DWORD)p[1] << 16) | ((DWORD)p[2] << 8) | p[3];
}
inline void StoreBe32(BYTE *p, DWORD v)
{
    p[0] = (BYTE)(v >> 24); p[1] = (BYTE)(v >> 16); p[2] = (BYTE)(v >> 8); p[3] = (BYTE)v;
}

// S0 and S1 mix the working variables, s0 and s1 the message schedule; the names differ only in
// case. These macros repeat their arguments, which must therefore have no side effects.
#define S0(x) (Ror(x, 2) ^ Ror(x, 13) ^ Ror(x, 22))
#define S1(x) (Ror(x, 6) ^ Ror(x, 11) ^ Ror(x, 25))
#define s0(x) (Ror(x, 7) ^ Ror(x, 18) ^ ((x) >> 3))
#define s1(x) (Ror(x, 17) ^ Ror(x, 19) ^ ((x) >> 10))
// Picks the bit of y where x is 1 and the bit of z where x is 0: for x = 1, z ^ (y ^ z) leaves y.
#define CH(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// Each result bit is the value that at least two of the three inputs share.
#define MAJ(x, y, z) (((x) & (y)) | ((z) & ((x) | (y))))

/* Round i of 64; W(i) is the schedule word of that round. */
#define ROUND(a, b, c, d, e, f, g, h, i)                     \
    do {                                                     \
        DWORD t1 = h + S1(e) + CH(e, f, g) + kK[i] + W(i);   \
        DWORD t2 = S0(a) + MAJ(a, b, c);                     \
        d += t1;                                             \
        h = t1 + t2;                                         \
    } while (0)

// A round leaves its new a in the variable passed as h and its new e in the one passed as d, so
// the next round passes the names shifted by one. After eight rounds every name is back in its
// place, and the macro can be repeated.
#define EIGHT(i)                                 \
    ROUND(a, b, c, d, e, f, g, h, (i) + 0);      \
    ROUND(h, a, b, c, d, e, f, g, (i) + 1);      \
    ROUND(g, h, a, b, c, d, e, f, (i) + 2);      \
    ROUND(f, g, h, a, b, c, d, e, (i) + 3);      \
    ROUND(e, f, g, h, a, b, c, d, (i) + 4);      \
    ROUND(d, e, f, g, h, a, b, c, (i) + 5);      \
    ROUND(c, d, e, f, g, h, a, b, (i) + 6);      \
    ROUND(b, c, d, e, f, g, h, a, (i) + 7)

void Compress(DWORD state[8], const BYTE *p, size_t nBlocks)
{
    while (nBlocks--) {
        DWORD w[16];
        for (int i = 0; i < 16; i++)
            w[i] = LoadBe32(p + 4 * i);
        DWORD a = state[0], b = state[1], c = state[2], d = state[3];
        DWORD e = state[4], f = state[5], g = state[6], h = state[7];

        /* rounds 0-15 use the message words as they are */
#define W(i) w[(i)]
        EIGHT(0);
        EIGHT(8);
#undef W
        /* later rounds extend the schedule in the 16-word window */
#define W(i) (w[(i) & 15] += s1(w[((i) - 2) & 15]) + w[((i) - 7) & 15] + s0(w[((i) - 15) & 15]))
        // W now changes the window, so it must be evaluated once per round and in order. W(16)
        // adds s1(w[14]), w[9] and s0(w[1]) to w[0], which still holds the word of 16 rounds
        // before.
        EIGHT(16);
        EIGHT(24);
        EIGHT(32);
        EIGHT(40);
        EIGHT(48);
        EIGHT(56);
#undef W
        // 64 rounds are a multiple of eight, so a to h match state[0] to state[7] again; the
        // additions wrap modulo 2^32.
        state[0] += a; state[1] += b; state[2] += c; state[3] += d;
        state[4] += e; state[5] += f; state[6] += g; state[7] += h;
        p += SHA256_BLOCK_SIZE;
    }
}

} // namespace

void Sha256Init(SHA256CTX *pCtx)
{
    static const DWORD kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    memcpy(pCtx->state, kInit, sizeof(kInit));
    // block needs no clearing, because cbBlock = 0 marks its contents as unused.
    pCtx->cbTotal = 0;
    pCtx->cbBlock = 0;
}

void Sha256Update(SHA256CTX *pCtx, const void *pData, size_t cbData)
{
    const BYTE *p = (const BYTE *)pData;
    // Returning here keeps a null pData with length 0 away from memcpy.
    if (cbData == 0)
        return;
    pCtx->cbTotal += cbData;
    // Between calls block holds 0 to 63 bytes. With 50 waiting and 20 new ones, 14 complete the
    // block, it is compressed, and the last 6 are stored below.
    if (pCtx->cbBlock) {
        size_t take = SHA256_BLOCK_SIZE - pCtx->cbBlock;
        if (take > cbData)
            take = cbData;
        memcpy(pCtx->block + pCtx->cbBlock, p, take);
        pCtx->cbBlock += (DWORD)take;
        p += take;
        cbData -= take;
        if (pCtx->cbBlock < SHA256_BLOCK_SIZE)
            return;
        Compress(pCtx->state, pCtx->block, 1);
        pCtx->cbBlock = 0;
    }
    // Whole blocks are compressed straight from the caller's memory; block is empty at this point.
    if (cbData >= SHA256_BLOCK_SIZE) {
        size_t n = cbData / SHA256_BLOCK_SIZE;
        Compress(pCtx->state, p, n);
        p += n * SHA256_BLOCK_SIZE;
        cbData -= n * SHA256_BLOCK_SIZE;
    }
    if (cbData) {
        memcpy(pCtx->block, p, cbData);
        pCtx->cbBlock = (DWORD)cbData;
    }
}

void Sha256Final(SHA256CTX *pCtx, BYTE digest[SHA256_DIGEST_SIZE])
{
    /* 0x80, zeros up to 56 mod 64, then the length in bits, big-endian */
    ULONGLONG bits = pCtx->cbTotal * 8;
    BYTE *b = pCtx->block;
    DWORD n = pCtx->cbBlock;
    // A full block is compressed as soon as it fills, so n is at most 63 here and the marker byte
    // fits.
    b[n++] = 0x80;
    // The length takes bytes 56 to 63. A 55-byte message gives n = 56 and still fits in one block;
    // 56 bytes give n = 57, so this block is filled with zeros and the length goes into another.
    if (n > 56) {
        memset(b + n, 0, SHA256_BLOCK_SIZE - n);
        Compress(pCtx->state, b, 1);
        n = 0;
    }
    memset(b + n, 0, 56 - n);
    StoreBe32(b + 56, (DWORD)(bits >> 32));
    StoreBe32(b + 60, (DWORD)bits);
    Compress(pCtx->state, b, 1);
    for (int i = 0; i < 8; i++)
        StoreBe32(digest + 4 * i, pCtx->state[i]);
    // The context is unusable after this until Sha256Init is called again.
    CipherWipe(pCtx, sizeof(*pCtx));
}

void Sha256Digest(const void *pData, size_t cbData, BYTE digest[SHA256_DIGEST_SIZE])
{
    SHA256CTX ctx;
    Sha256Init(&ctx);
    Sha256Update(&ctx, pData, cbData);
    Sha256Final(&ctx, digest);
}

void HmacSha256(const void *pKey, size_t cbKey, const void *pData, size_t cbData, BYTE mac[SHA256_DIGEST_SIZE])
{
    // The zeros extend a short key, or the 32-byte digest of a long one, to the full block that
    // HMAC requires.
    BYTE k[SHA256_BLOCK_SIZE] = {};
    if (cbKey > SHA256_BLOCK_SIZE)
        Sha256Digest(pKey, cbKey, k);
    else if (cbKey)
        memcpy(k, pKey, cbKey);
    BYTE pad[SHA256_BLOCK_SIZE];
    BYTE inner[SHA256_DIGEST_SIZE];
    SHA256CTX ctx;
    for (int i = 0; i < SHA256_BLOCK_SIZE; i++)
        pad[i] = (BYTE)(k[i] ^ 0x36);
    // Inner hash: the key block xored with 0x36, then the data.
    Sha256Init(&ctx);
    Sha256Update(&ctx, pad, sizeof(pad));
    Sha256Update(&ctx, pData, cbData);
    Sha256Final(&ctx, inner);
    for (int i = 0; i < SHA256_BLOCK_SIZE; i++)
        pad[i] = (BYTE)(k[i] ^ 0x5c);
    // Sha256Final has wiped ctx, so it must be set up again for the outer hash over the second pad
    // and the inner digest.
    Sha256Init(&ctx);
    Sha256Update(&ctx, pad, sizeof(pad));
    Sha256Update(&ctx, inner, sizeof(inner));
    Sha256Final(&ctx, mac);
    CipherWipe(k, sizeof(k));
    CipherWipe(pad, sizeof(pad));
    CipherWipe(inner, sizeof(inner));
}

void CipherWipe(void *p, size_t cb)
{
    // The volatile writes have to be carried out; a plain memset of memory that is not read again
    // may be optimized away.
    volatile BYTE *v = (volatile BYTE *)p;
    while (cb--)
        *v++ = 0;
}
