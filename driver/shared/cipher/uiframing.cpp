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
    size_t n = PdTextLen(pBuf, kDesTextLen);
    memset(pBuf + n, '+', kDesTextLen - n);
    memset(pBuf + kDesTextLen, 0, kDesStoredLen - kDesTextLen);
    DWORD cbOut = 0;
    if (!DesEncryptByKeyId(pBuf, kDesTextLen, cbBuf, TRUE, &cbOut, nKeyId, nModelId)) {
        CipherWipe(pBuf, kDesStoredLen);
        return 0;
    }
    return cbOut;
}

DWORD DesDecryptUIStringKey(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf, LONG nKeyId, LONG nModelId)
{
    /* Only whole blocks inside the buffer are taken; anything else was not
     * written by this cipher and is left as it is. */
    if (!pBuf || cbEnc == 0 || cbEnc > cbBuf || cbEnc % DES_BLOCK_SIZE)
        return 0;
    if (!DesDecryptByKeyId(pBuf, cbEnc, TRUE, nKeyId, nModelId))
        return 0;
    /* The text is filled with '+' up to 64 characters: the fill is the run of
     * '+' at its end, so a '+' inside the text stays (a text that itself ends
     * in '+' cannot be told from the fill). */
    size_t n = PdTextLen(pBuf, cbEnc < kDesTextLen ? cbEnc : kDesTextLen);
    while (n && pBuf[n - 1] == '+')
        n--;
    memset(pBuf + n, 0, cbBuf - n);
    return (DWORD)n;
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

BOOL AesDecryptByKeyIdEx(BYTE *pData, DWORD cbData, LPCSTR pszKeyText, BOOL bStrict, DWORD *pcbOut,
                         LONG nKeyId, LONG nModelId)
{
    return WithResolvedKeyText(pData, pcbOut, pszKeyText, nKeyId, nModelId, [&](LPCSTR text) {
        return AesDecryptByKeyText(pData, cbData, text, bStrict, pcbOut);
    });
}

BOOL AesDecryptByKeyId(BYTE *pData, DWORD cbData, LPCSTR pszKeyText, DWORD *pcbOut, LONG nKeyId,
                       LONG nModelId)
{
    return AesDecryptByKeyIdEx(pData, cbData, pszKeyText, FALSE, pcbOut, nKeyId, nModelId);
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

DWORD AesDecryptUIString(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf, LPCSTR pszKeyText, LONG nKeyId,
                         LONG nModelId)
{
    if (!pBuf || cbEnc == 0 || cbEnc > cbBuf)
        return 0;
    DWORD n = 0;
    if (!AesDecryptByKeyId(pBuf, cbEnc, pszKeyText, &n, nKeyId, nModelId) || n == 0)
        return 0;
    if (n < cbBuf)
        pBuf[n] = 0;
    return n;
}
