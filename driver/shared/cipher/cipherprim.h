/* Block ciphers and digest of the stored-password cipher: SHA-256, AES-256
 * (used in CBC mode) and DES (used in ECB mode).  No outside library.
 *
 * Byte strings in, byte strings out; the key schedules are records the caller
 * owns and wipes (CipherWipe) when done. */
#pragma once
#include "pdbase.h"
#include <stddef.h>

#define SHA256_DIGEST_SIZE 32
#define SHA256_BLOCK_SIZE 64
#define AES_BLOCK_SIZE 16
#define AES256_KEY_SIZE 32
#define DES_BLOCK_SIZE 8

/* ---- SHA-256 ------------------------------------------------------------ */
typedef struct _SHA256CTX {
    DWORD state[8];
    ULONGLONG cbTotal;   /* bytes hashed so far */
    BYTE block[SHA256_BLOCK_SIZE];
    DWORD cbBlock;       /* bytes waiting in block */
} SHA256CTX;

void Sha256Init(SHA256CTX *pCtx);
void Sha256Update(SHA256CTX *pCtx, const void *pData, size_t cbData);
void Sha256Final(SHA256CTX *pCtx, BYTE digest[SHA256_DIGEST_SIZE]);
/* The digest of one byte string. */
void Sha256Digest(const void *pData, size_t cbData, BYTE digest[SHA256_DIGEST_SIZE]);
/* HMAC with SHA-256 (a key longer than 64 bytes is hashed first). */
void HmacSha256(const void *pKey, size_t cbKey, const void *pData, size_t cbData, BYTE mac[SHA256_DIGEST_SIZE]);

/* ---- AES-256 ------------------------------------------------------------ */
typedef struct _AES256KEY {
    DWORD ek[60];   /* enciphering round keys */
    DWORD dk[60];   /* deciphering round keys (equivalent inverse cipher) */
} AES256KEY;

void Aes256ExpandKey(AES256KEY *pKey, const BYTE key[AES256_KEY_SIZE]);
void Aes256EncryptBlock(const AES256KEY *pKey, const BYTE in[AES_BLOCK_SIZE], BYTE out[AES_BLOCK_SIZE]);
void Aes256DecryptBlock(const AES256KEY *pKey, const BYTE in[AES_BLOCK_SIZE], BYTE out[AES_BLOCK_SIZE]);
/* CBC over cbData bytes in place; cbData must be a multiple of 16 (a partial
 * tail is left as it is).  iv is the chaining value, updated so that calls
 * can be chained over consecutive pieces. */
void AesCbcEncrypt(const AES256KEY *pKey, BYTE iv[AES_BLOCK_SIZE], BYTE *pData, size_t cbData);
void AesCbcDecrypt(const AES256KEY *pKey, BYTE iv[AES_BLOCK_SIZE], BYTE *pData, size_t cbData);

/* ---- DES ---------------------------------------------------------------- */
typedef struct _DESKEY {
    BYTE sub[16][8];   /* the 16 round keys, 6 bits in each byte */
    BOOL bDecrypt;     /* round keys are used in reverse order */
} DESKEY;

/* Key schedule of an 8-byte key (the parity bits are ignored). */
void DesSetKey(DESKEY *pKey, const BYTE key[DES_BLOCK_SIZE], BOOL bDecrypt);
void DesCryptBlock(const DESKEY *pKey, const BYTE in[DES_BLOCK_SIZE], BYTE out[DES_BLOCK_SIZE]);

/* Clears key material so that it does not linger in memory. */
void CipherWipe(void *p, size_t cb);
