/* Framing of stored texts: DES-ECB with the 64-character '+' fill and the pad
 * block, AES-256-CBC with the key and IV taken from a key text. */
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "pdtext.h"
#include "cipher/cipherprim.h"

#include <stdlib.h>
#include <string.h>

namespace {

const DWORD kDesTextLen = 64;    /* characters of a DES-framed text */
const DWORD kDesStoredLen = 72;  /* its enciphered length */

/* What every reader of a stored text does first: missing pointers refuse, a
 * stored length of 0 is the empty text, anything else is read. */
enum ReadStart { kReadRefused, kReadEmpty, kReadText };
ReadStart StartReading(const BYTE *pBuf, DWORD cbEnc, DWORD *pcchText)
{
    if (!pBuf || !pcchText)
        return kReadRefused;
    *pcchText = 0;
    return cbEnc == 0 ? kReadEmpty : kReadText;
}

/* Key and IV of a key text: SHA-256 of characters 1-10 is the key, the first
 * 16 bytes of SHA-256 of characters 11-20 the IV. */
void KeyFromText(LPCSTR pszKeyText, AES256KEY *pKey, BYTE iv[AES_BLOCK_SIZE])
{
    BYTE text[CIPHER_KEYTEXT_LEN] = {};
    for (int i = 0; i < CIPHER_KEYTEXT_LEN && pszKeyText[i]; i++)
        text[i] = (BYTE)pszKeyText[i];
    BYTE d[SHA256_DIGEST_SIZE];
    Sha256Digest(text, 10, d);
    Aes256ExpandKey(pKey, d);
    Sha256Digest(text + 10, 10, d);
    memcpy(iv, d, AES_BLOCK_SIZE);
    CipherWipe(d, sizeof(d));
    CipherWipe(text, sizeof(text));
}

/* The key text that key id / model id stand for (see AesEncryptByKeyId). */
BOOL ResolveKeyText(LPCSTR pszGiven, LONG nKeyId, LONG nModelId, CHAR szOut[CIPHER_KEYTEXT_LEN + 1])
{
    if (nKeyId != 0) {
        CHAR t[CIPHER_KEYTEXT_LEN + 1];
        if (!GetAesKeyTextById(nKeyId, nModelId, t))
            return FALSE;
        PermuteAesKeyText(szOut, t);
        CipherWipe(t, sizeof(t));
        return TRUE;
    }
    if (pszGiven) {
        memset(szOut, 0, CIPHER_KEYTEXT_LEN + 1);
        for (int i = 0; i < CIPHER_KEYTEXT_LEN && pszGiven[i]; i++)
            szOut[i] = pszGiven[i];
        return TRUE;
    }
    return GetDefaultKeyText(szOut);
}

} // namespace

/* ---- DES ---------------------------------------------------------------- */

BOOL DesEncryptByKeyId(BYTE *pData, DWORD cbData, DWORD cbCapacity, BOOL bPad, DWORD *pcbOut,
                       LONG nKeyId, LONG nModelId)
{
    if (!pData || !pcbOut)
        return FALSE;
    DWORD cbOut = bPad ? (cbData / DES_BLOCK_SIZE + 1) * DES_BLOCK_SIZE : cbData;
    if (cbOut > cbCapacity || cbOut < cbData)
        return FALSE;
    BYTE key[8];
    if (!GetDesKeyById(nKeyId, nModelId, key))
        return FALSE;
    DESKEY ks;
    DesSetKey(&ks, key, FALSE);
    CipherWipe(key, sizeof(key));
    if (bPad)
        memset(pData + cbData, (int)(cbOut - cbData), cbOut - cbData);
    for (DWORD i = 0; i + DES_BLOCK_SIZE <= cbOut; i += DES_BLOCK_SIZE)
        DesCryptBlock(&ks, pData + i, pData + i);
    CipherWipe(&ks, sizeof(ks));
    *pcbOut = cbOut;
    return TRUE;
}

BOOL DesDecryptByKeyId(BYTE *pData, DWORD cbData, BOOL bPad, LONG nKeyId, LONG nModelId)
{
    if (!pData)
        return FALSE;
    BYTE key[8];
    if (!GetDesKeyById(nKeyId, nModelId, key))
        return FALSE;
    DESKEY ks;
    DesSetKey(&ks, key, TRUE);
    CipherWipe(key, sizeof(key));
    for (DWORD i = 0; i + DES_BLOCK_SIZE <= cbData; i += DES_BLOCK_SIZE)
        DesCryptBlock(&ks, pData + i, pData + i);
    CipherWipe(&ks, sizeof(ks));
    if (bPad && cbData) {
        BYTE b = pData[cbData - 1];
        if (b >= 1 && b <= DES_BLOCK_SIZE && b <= cbData)
            pData[cbData - b] = 0;
    }
    return TRUE;
}

/* DES framing with the key of key id / model id (the wrappers pass the
 * module's settings). */
DWORD DesEncryptUIStringKey(BYTE *pBuf, DWORD cbBuf, LONG nKeyId, LONG nModelId)
{
    if (!pBuf || cbBuf < kDesStoredLen)
        return 0;
    /* The text is filled and enciphered in a copy, so that a failure (no key
     * material) leaves the caller's text as it was. */
    BYTE work[kDesStoredLen];
    size_t n = PdTextLen(pBuf, kDesTextLen);
    memcpy(work, pBuf, n);
    memset(work + n, '+', kDesTextLen - n);
    memset(work + kDesTextLen, 0, kDesStoredLen - kDesTextLen);
    DWORD cbOut = 0;
    if (DesEncryptByKeyId(work, kDesTextLen, sizeof(work), TRUE, &cbOut, nKeyId, nModelId))
        memcpy(pBuf, work, cbOut);
    else
        cbOut = 0;
    CipherWipe(work, sizeof(work));
    return cbOut;
}

BOOL DesDecryptUITextKey(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf, LONG nKeyId, LONG nModelId, DWORD *pcchText)
{
    ReadStart start = StartReading(pBuf, cbEnc, pcchText);
    if (start != kReadText)
        return start == kReadEmpty;
    /* Only whole blocks inside the buffer are taken; anything else was not
     * written by this cipher and is left as it is. */
    if (cbEnc > cbBuf || cbEnc % DES_BLOCK_SIZE)
        return FALSE;
    if (!DesDecryptByKeyId(pBuf, cbEnc, TRUE, nKeyId, nModelId))
        return FALSE;
    /* The text is filled with '+' up to 64 characters: the fill is the run of
     * '+' at its end, so a '+' inside the text stays (a text that itself ends
     * in '+' cannot be told from the fill). */
    size_t n = PdTextLen(pBuf, cbEnc < kDesTextLen ? cbEnc : kDesTextLen);
    while (n && pBuf[n - 1] == '+')
        n--;
    memset(pBuf + n, 0, cbBuf - n);
    *pcchText = (DWORD)n;
    return TRUE;
}

DWORD DesDecryptUIStringKey(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf, LONG nKeyId, LONG nModelId)
{
    DWORD n = 0;
    return DesDecryptUITextKey(pBuf, cbEnc, cbBuf, nKeyId, nModelId, &n) ? n : 0;
}

DWORD DesEncryptUIString(BYTE *pBuf, DWORD cbBuf)
{
    const UIENCSETTINGS *s = GetUIEncryptionSettings();
    return DesEncryptUIStringKey(pBuf, cbBuf, s->nKeyId, s->nModelId);
}

DWORD DesDecryptUIString(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf)
{
    const UIENCSETTINGS *s = GetUIEncryptionSettings();
    return DesDecryptUIStringKey(pBuf, cbEnc, cbBuf, s->nKeyId, s->nModelId);
}

/* ---- AES ---------------------------------------------------------------- */

BOOL AesEncryptByKeyText(BYTE *pData, DWORD cbData, DWORD cbCapacity, LPCSTR pszKeyText, DWORD *pcbOut)
{
    if (!pData || !pszKeyText || !pcbOut)
        return FALSE;
    DWORD cbOut = (cbData / AES_BLOCK_SIZE + 1) * AES_BLOCK_SIZE;
    if (cbOut > cbCapacity || cbOut < cbData)
        return FALSE;
    memset(pData + cbData, (int)(cbOut - cbData - 1), cbOut - cbData);
    AES256KEY key;
    BYTE iv[AES_BLOCK_SIZE];
    KeyFromText(pszKeyText, &key, iv);
    AesCbcEncrypt(&key, iv, pData, cbOut);
    CipherWipe(&key, sizeof(key));
    CipherWipe(iv, sizeof(iv));
    *pcbOut = cbOut;
    return TRUE;
}

BOOL AesDecryptByKeyText(BYTE *pData, DWORD cbData, LPCSTR pszKeyText, BOOL bStrict, DWORD *pcbOut)
{
    if (!pData || !pszKeyText || !pcbOut || cbData == 0 || cbData % AES_BLOCK_SIZE)
        return FALSE;
    BYTE *work = (BYTE *)malloc(cbData);
    if (!work)
        return FALSE;
    memcpy(work, pData, cbData);
    AES256KEY key;
    BYTE iv[AES_BLOCK_SIZE];
    KeyFromText(pszKeyText, &key, iv);
    AesCbcDecrypt(&key, iv, work, cbData);
    CipherWipe(&key, sizeof(key));
    CipherWipe(iv, sizeof(iv));

    /* The last byte b announces b + 1 padding bytes: one to sixteen, never
     * more than the data holds. */
    DWORD b = work[cbData - 1];
    BOOL ok = b < AES_BLOCK_SIZE;
    for (DWORD i = 1; ok && bStrict && i <= b; i++)
        ok = work[cbData - 1 - i] == b;
    if (ok) {
        DWORD n = cbData - b - 1;
        memcpy(pData, work, n);
        memset(pData + n, 0, b + 1);
        *pcbOut = n;
    }
    CipherWipe(work, cbData);
    free(work);
    return ok;
}

/* Runs one AES transform with the key text that key id / model id stand
 * for, then wipes the key text. */
template <class F>
static BOOL WithResolvedKeyText(BYTE *pData, DWORD *pcbOut, LPCSTR pszKeyText, LONG nKeyId, LONG nModelId,
                                F transform)
{
    CHAR text[CIPHER_KEYTEXT_LEN + 1];
    if (!pData || !pcbOut || !ResolveKeyText(pszKeyText, nKeyId, nModelId, text))
        return FALSE;
    BOOL ok = transform(text);
    CipherWipe(text, sizeof(text));
    return ok;
}

BOOL AesEncryptByKeyId(BYTE *pData, DWORD cbData, DWORD cbCapacity, LPCSTR pszKeyText, DWORD *pcbOut,
                       LONG nKeyId, LONG nModelId)
{
    return WithResolvedKeyText(pData, pcbOut, pszKeyText, nKeyId, nModelId, [&](LPCSTR text) {
        return AesEncryptByKeyText(pData, cbData, cbCapacity, text, pcbOut);
    });
}

BOOL AesDecryptByKeyId(BYTE *pData, DWORD cbData, LPCSTR pszKeyText, DWORD *pcbOut, LONG nKeyId,
                       LONG nModelId)
{
    return WithResolvedKeyText(pData, pcbOut, pszKeyText, nKeyId, nModelId, [&](LPCSTR text) {
        return AesDecryptByKeyText(pData, cbData, text, FALSE, pcbOut);
    });
}

DWORD AesEncryptUIString(BYTE *pBuf, DWORD cbBuf, LPCSTR pszKeyText, LONG nKeyId, LONG nModelId)
{
    if (!pBuf)
        return 0;
    DWORD n = (DWORD)PdTextLen(pBuf, cbBuf);
    DWORD cbOut = 0;
    if (!AesEncryptByKeyId(pBuf, n, cbBuf, pszKeyText, &cbOut, nKeyId, nModelId))
        return 0;
    return cbOut;
}

BOOL AesDecryptUIText(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf, LPCSTR pszKeyText, LONG nKeyId, LONG nModelId,
                      DWORD *pcchText)
{
    ReadStart start = StartReading(pBuf, cbEnc, pcchText);
    if (start != kReadText)
        return start == kReadEmpty;
    DWORD n = 0;
    if (cbEnc > cbBuf || !AesDecryptByKeyId(pBuf, cbEnc, pszKeyText, &n, nKeyId, nModelId))
        return FALSE;
    if (n < cbBuf)
        pBuf[n] = 0;
    *pcchText = n;
    return TRUE;
}

DWORD AesDecryptUIString(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf, LPCSTR pszKeyText, LONG nKeyId,
                         LONG nModelId)
{
    DWORD n = 0;
    return AesDecryptUIText(pBuf, cbEnc, cbBuf, pszKeyText, nKeyId, nModelId, &n) ? n : 0;
}

/* ---- the form kept when no cipher is named ------------------------------ */

namespace {

/* The two keys of the sealed form: SHA-256 of a one-letter label ('E' for the
 * cipher key, 'M' for the check key) followed by the 20 characters of the key
 * text (a shorter text counts as filled with zero bytes). */
void SealKeys(LPCSTR pszKeyText, AES256KEY *pEnc, BYTE mac[SHA256_DIGEST_SIZE])
{
    BYTE in[1 + CIPHER_KEYTEXT_LEN] = {};
    for (int i = 0; i < CIPHER_KEYTEXT_LEN && pszKeyText[i]; i++)
        in[1 + i] = (BYTE)pszKeyText[i];
    BYTE k[SHA256_DIGEST_SIZE];
    in[0] = 'E';
    Sha256Digest(in, sizeof(in), k);
    Aes256ExpandKey(pEnc, k);
    in[0] = 'M';
    Sha256Digest(in, sizeof(in), mac);
    CipherWipe(k, sizeof(k));
    CipherWipe(in, sizeof(in));
}

/* Counter mode from the check: block i of the key stream enciphers the check
 * bytes, eight zero bytes and i (32 bits, big-endian). */
void SealStream(const AES256KEY *pKey, const BYTE check[UISEAL_CHECK_LEN], BYTE *pData, DWORD cbData)
{
    BYTE ctr[AES_BLOCK_SIZE] = {};
    BYTE ks[AES_BLOCK_SIZE];
    memcpy(ctr, check, UISEAL_CHECK_LEN);
    for (DWORD at = 0, i = 0; at < cbData; at += AES_BLOCK_SIZE, i++) {
        ctr[12] = (BYTE)(i >> 24);
        ctr[13] = (BYTE)(i >> 16);
        ctr[14] = (BYTE)(i >> 8);
        ctr[15] = (BYTE)i;
        Aes256EncryptBlock(pKey, ctr, ks);
        for (DWORD j = 0; j < AES_BLOCK_SIZE && at + j < cbData; j++)
            pData[at + j] ^= ks[j];
    }
    CipherWipe(ks, sizeof(ks));
}

/* The check of a text: the first bytes of its HMAC-SHA-256. */
void SealCheck(const BYTE mac[SHA256_DIGEST_SIZE], const BYTE *pText, DWORD cbText, BYTE check[UISEAL_CHECK_LEN])
{
    BYTE d[SHA256_DIGEST_SIZE];
    HmacSha256(mac, SHA256_DIGEST_SIZE, pText, cbText, d);
    memcpy(check, d, UISEAL_CHECK_LEN);
    CipherWipe(d, sizeof(d));
}

} // namespace

DWORD SealUIString(BYTE *pBuf, DWORD cbBuf, LPCSTR pszKeyText, LONG nKeyId, LONG nModelId)
{
    if (!pBuf)
        return 0;
    DWORD n = (DWORD)PdTextLen(pBuf, cbBuf);
    if (n == 0 || cbBuf < UISEAL_CHECK_LEN || n > cbBuf - UISEAL_CHECK_LEN)
        return 0;   /* the empty text is stored as nothing; a text that does not fit is refused */
    CHAR text[CIPHER_KEYTEXT_LEN + 1];
    if (!ResolveKeyText(pszKeyText, nKeyId, nModelId, text))
        return 0;   /* no key material: the caller's text stays as it is */
    AES256KEY key;
    BYTE mac[SHA256_DIGEST_SIZE];
    SealKeys(text, &key, mac);
    CipherWipe(text, sizeof(text));
    BYTE check[UISEAL_CHECK_LEN];
    SealCheck(mac, pBuf, n, check);
    memmove(pBuf + UISEAL_CHECK_LEN, pBuf, n);
    memcpy(pBuf, check, UISEAL_CHECK_LEN);
    SealStream(&key, check, pBuf + UISEAL_CHECK_LEN, n);
    CipherWipe(&key, sizeof(key));
    CipherWipe(mac, sizeof(mac));
    return n + UISEAL_CHECK_LEN;
}

BOOL UnsealUIString(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf, LPCSTR pszKeyText, LONG nKeyId, LONG nModelId,
                    DWORD *pcchText)
{
    ReadStart start = StartReading(pBuf, cbEnc, pcchText);
    if (start != kReadText)
        return start == kReadEmpty;
    if (cbEnc <= UISEAL_CHECK_LEN || cbEnc > cbBuf)
        return FALSE;
    CHAR text[CIPHER_KEYTEXT_LEN + 1];
    if (!ResolveKeyText(pszKeyText, nKeyId, nModelId, text))
        return FALSE;
    AES256KEY key;
    BYTE mac[SHA256_DIGEST_SIZE];
    SealKeys(text, &key, mac);
    CipherWipe(text, sizeof(text));

    /* Deciphered in a copy: only a text whose check matches reaches the
     * caller's buffer. */
    DWORD n = cbEnc - UISEAL_CHECK_LEN;
    BYTE *work = (BYTE *)malloc(n);
    BOOL ok = FALSE;
    if (work) {
        memcpy(work, pBuf + UISEAL_CHECK_LEN, n);
        SealStream(&key, pBuf, work, n);
        BYTE check[UISEAL_CHECK_LEN];
        SealCheck(mac, work, n, check);
        BYTE diff = 0;
        for (DWORD i = 0; i < UISEAL_CHECK_LEN; i++)
            diff |= (BYTE)(check[i] ^ pBuf[i]);
        /* a stored text never holds a zero byte: it ends there */
        ok = diff == 0 && memchr(work, 0, n) == NULL;
        if (ok) {
            memcpy(pBuf, work, n);
            memset(pBuf + n, 0, UISEAL_CHECK_LEN);
            *pcchText = n;
        }
        CipherWipe(work, n);
        free(work);
    }
    CipherWipe(&key, sizeof(key));
    CipherWipe(mac, sizeof(mac));
    return ok;
}
