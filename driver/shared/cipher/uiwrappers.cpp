/* The cipher settings of the module and the wrappers that choose DES, AES or
 * the AES form kept when no cipher is named. */
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "pdtext.h"
#include "zpd/zpdfile.h"

#include <string.h>

namespace {

UIENCSETTINGS g_settings = {UIENC_NONE, 0, 0};

/* Terminates an enciphered or deciphered result when there is room. */
DWORD Terminate(BYTE *pBuf, DWORD n, DWORD cbBuf)
{
    if (n >= 1 && n < cbBuf)
        pBuf[n] = 0;
    return n;
}

/* Reading a text when no cipher is named: the AES form written by this
 * driver, else the text as an older installation stored it, in clear. */
DWORD DecryptUnnamed(LONG nKeyId, LONG nModelId, LPCSTR pszKey, BYTE *pBuf, DWORD cbEnc, DWORD cbBuf)
{
    DWORD n = 0;
    if (cbEnc && cbEnc <= cbBuf && AesDecryptByKeyIdEx(pBuf, cbEnc, pszKey, TRUE, &n, nKeyId, nModelId))
        return n;
    return (DWORD)PdTextLen(pBuf, cbBuf);
}

} // namespace

void ResetUIEncryptionSettings(UIENCSETTINGS *pSet)
{
    pSet->nMode = UIENC_NONE;
    pSet->nKeyId = 0;
    pSet->nModelId = 0;
}

void ApplyUIEncryptionEntry(UIENCSETTINGS *pSet, LPCSTR pszKey, LPCSTR pszValue)
{
    if (!pSet || !pszKey || !pszValue)
        return;
    if (ZpdNameEqual(pszKey, "Encryption")) {
        if (ZpdNameEqual(pszValue, "AES"))
            pSet->nMode = UIENC_AES;
        else if (ZpdNameEqual(pszValue, "DES"))
            pSet->nMode = UIENC_DES;
        else
            pSet->nMode = UIENC_NONE;
    } else if (ZpdNameEqual(pszKey, "EncKeyID")) {
        pSet->nKeyId = ParseIntA(pszValue);
    } else if (ZpdNameEqual(pszKey, "ModelID")) {
        pSet->nModelId = ParseIntA(pszValue);
    }
}

void LoadUIEncryptionInfo(struct _ZPDFILE *pFile)
{
    UIENCSETTINGS s;
    ResetUIEncryptionSettings(&s);
    ZPDSECT sect;
    ZPDINDEX pairs;
    if (pFile && OpenZpdSection(pFile, "UI_Encryption", &sect) && ReadZpdPairIndex(pFile, &sect, &pairs)) {
        for (DWORD i = 0; i < pairs.dwCount; i++) {
            ZPDPAIR pair;
            if (!ReadZpdPair(pFile, &pairs, i, &pair))
                break;
            ApplyUIEncryptionEntry(&s, pair.szKey, pair.szValue);
        }
    }
    SetUIEncryptionSettings(&s);
}

const UIENCSETTINGS *GetUIEncryptionSettings(void)
{
    return &g_settings;
}

void SetUIEncryptionSettings(const UIENCSETTINGS *pSet)
{
    if (pSet)
        g_settings = *pSet;
    else
        ResetUIEncryptionSettings(&g_settings);
}

BOOL UIStringNeedsPrinterKey(const UIENCSETTINGS *pSet, BOOL bAesForm)
{
    if (pSet->nMode == UIENC_DES)
        return FALSE;   /* DES keys, or the AES form with key id 1 */
    return pSet->nKeyId == 0;
}

DWORD EncryptUIStringWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BYTE *pBuf, DWORD cbBuf)
{
    if (!pSet || !pBuf)
        return 0;
    DWORD n;
    if (pSet->nMode == UIENC_DES)
        n = DesEncryptUIStringKey(pBuf, cbBuf, pSet->nKeyId, pSet->nModelId);
    else
        n = AesEncryptUIString(pBuf, cbBuf, pszPrinterKey, pSet->nKeyId, pSet->nModelId);
    return Terminate(pBuf, n, cbBuf);
}

DWORD DecryptUIStringWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BYTE *pBuf, DWORD cbEnc,
                          DWORD cbBuf)
{
    if (!pSet || !pBuf)
        return 0;
    DWORD n;
    if (pSet->nMode == UIENC_DES)
        n = DesDecryptUIStringKey(pBuf, cbEnc, cbBuf, pSet->nKeyId, pSet->nModelId);
    else if (pSet->nMode == UIENC_AES)
        n = AesDecryptUIString(pBuf, cbEnc, cbBuf, pszPrinterKey, pSet->nKeyId, pSet->nModelId);
    else
        n = DecryptUnnamed(pSet->nKeyId, pSet->nModelId, pszPrinterKey, pBuf, cbEnc, cbBuf);
    return Terminate(pBuf, n, cbBuf);
}

DWORD EncryptUIStringAesWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BYTE *pBuf, DWORD cbBuf)
{
    if (!pSet || !pBuf)
        return 0;
    DWORD n;
    if (pSet->nMode == UIENC_DES)
        n = AesEncryptUIString(pBuf, cbBuf, NULL, 1, 0);
    else
        n = AesEncryptUIString(pBuf, cbBuf, pszPrinterKey, pSet->nKeyId, pSet->nModelId);
    return Terminate(pBuf, n, cbBuf);
}

DWORD DecryptUIStringAesWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BYTE *pBuf, DWORD cbEnc,
                             DWORD cbBuf)
{
    if (!pSet || !pBuf)
        return 0;
    DWORD n;
    if (pSet->nMode == UIENC_DES)
        n = AesDecryptUIString(pBuf, cbEnc, cbBuf, NULL, 1, 0);
    else if (pSet->nMode == UIENC_AES)
        n = AesDecryptUIString(pBuf, cbEnc, cbBuf, pszPrinterKey, pSet->nKeyId, pSet->nModelId);
    else
        n = DecryptUnnamed(pSet->nKeyId, pSet->nModelId, pszPrinterKey, pBuf, cbEnc, cbBuf);
    return Terminate(pBuf, n, cbBuf);
}
