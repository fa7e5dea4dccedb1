/* The cipher settings of the module and the wrappers that choose DES, AES or
 * the sealed form kept when no cipher is named. */
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "base/pdmodbase.h"
#include "pdtext.h"
#include "cipher/cipherprim.h"
#include "zpd/zpdfile.h"

#include <string.h>

namespace {

// Routes stored texts to DES framing, AES or the sealed form according to one set of module-wide
// settings, which start out as the sealed form with key id 0. Loading fills a local copy from the
// UI_Encryption section and then installs it here whole. The enciphering and deciphering wrappers
// take a settings pointer and never look at the stored bytes to pick a cipher, so a text reads
// back only under the same mode, ids, key text and form that wrote it.
UIENCSETTINGS g_settings = {UIENC_NONE, 0, 0};

/* Terminates an enciphered or deciphered result when there is room. */
DWORD Terminate(BYTE *pBuf, DWORD n, DWORD cbBuf)
{
    // A length of 0 means refusal or nothing stored, and writing at index 0 would then erase the
    // caller's text. A result that fills the buffer, such as 72 DES bytes in a 72-byte field,
    // stays unterminated, so the returned length is what counts.
    if (n >= 1 && n < cbBuf)
        pBuf[n] = 0;
    return n;
}

} // namespace

void ResetUIEncryptionSettings(UIENCSETTINGS *pSet)
{
    pSet->nMode = UIENC_NONE;
    pSet->nKeyId = 0;
    pSet->nModelId = 0;
}

// Unknown keys are ignored and a repeated key overrides the earlier one. An unknown Encryption
// value selects the sealed form instead of keeping the previous mode.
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
    // Installed even when the file or section is missing, so settings from an earlier load do not
    // linger.
    SetUIEncryptionSettings(&s);
}

const UIENCSETTINGS *GetUIEncryptionSettings(void)
{
    // Read with the module's model, which may be built at its first use.
    PdEnsureModel();
    // This is the live object, not a snapshot: a later SetUIEncryptionSettings shows through the
    // pointer.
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
    // With a nonzero key id the key text comes from the ids and a printer's text would be ignored.
    return pSet->nKeyId == 0;
}

DWORD EncryptUIStringWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BYTE *pBuf, DWORD cbBuf)
{
    if (!pSet || !pBuf)
        return 0;
    DWORD n;
    if (pSet->nMode == UIENC_DES)
        n = DesEncryptUIStringKey(pBuf, cbBuf, pSet->nKeyId, pSet->nModelId);
    else if (pSet->nMode == UIENC_AES)
        n = AesEncryptUIString(pBuf, cbBuf, pszPrinterKey, pSet->nKeyId, pSet->nModelId);
    else
        n = SealUIString(pBuf, cbBuf, pszPrinterKey, pSet->nKeyId, pSet->nModelId);
    // On refusal n is 0 and the caller's text is still in clear in the buffer.
    return Terminate(pBuf, n, cbBuf);
}

BOOL DecipherUIStringWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BOOL bAesForm, BYTE *pBuf, DWORD cbEnc,
                          DWORD cbBuf, DWORD *pcchText)
{
    if (!pcchText)
        return FALSE;
    *pcchText = 0;
    if (!pSet || !pBuf)
        return FALSE;
    BOOL ok;
    // DES mode has two stored forms, and only bAesForm tells them apart.
    if (pSet->nMode == UIENC_DES && !bAesForm)
        ok = DesDecryptUITextKey(pBuf, cbEnc, cbBuf, pSet->nKeyId, pSet->nModelId, pcchText);
    else if (pSet->nMode == UIENC_DES)
        ok = AesDecryptUIText(pBuf, cbEnc, cbBuf, NULL, 1, 0, pcchText);
    else if (pSet->nMode == UIENC_AES)
        ok = AesDecryptUIText(pBuf, cbEnc, cbBuf, pszPrinterKey, pSet->nKeyId, pSet->nModelId, pcchText);
    else
        ok = UnsealUIString(pBuf, cbEnc, cbBuf, pszPrinterKey, pSet->nKeyId, pSet->nModelId, pcchText);
    if (!ok) {
        /* Not a text stored under this key: the caller reads an empty secret,
         * never the stored bytes. */
        CipherWipe(pBuf, cbBuf);
        *pcchText = 0;
        return FALSE;
    }
    // A stored length of 0 also arrives here as success, with the buffer bytes untouched.
    Terminate(pBuf, *pcchText, cbBuf);
    return TRUE;
}

DWORD DecryptUIStringWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BYTE *pBuf, DWORD cbEnc,
                          DWORD cbBuf)
{
    DWORD n = 0;
    // Refused and empty both give 0; DecipherUIStringWith tells them apart.
    return DecipherUIStringWith(pSet, pszPrinterKey, FALSE, pBuf, cbEnc, cbBuf, &n) ? n : 0;
}

DWORD EncryptUIStringAesWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BYTE *pBuf, DWORD cbBuf)
{
    if (!pSet || !pBuf)
        return 0;
    DWORD n;
    // DES mode uses AES with fixed key id 1 and model 0 here, matching the bAesForm branch of
    // DecipherUIStringWith.
    if (pSet->nMode == UIENC_DES)
        n = AesEncryptUIString(pBuf, cbBuf, NULL, 1, 0);
    else if (pSet->nMode == UIENC_AES)
        n = AesEncryptUIString(pBuf, cbBuf, pszPrinterKey, pSet->nKeyId, pSet->nModelId);
    else
        n = SealUIString(pBuf, cbBuf, pszPrinterKey, pSet->nKeyId, pSet->nModelId);
    return Terminate(pBuf, n, cbBuf);
}

DWORD DecryptUIStringAesWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BYTE *pBuf, DWORD cbEnc,
                             DWORD cbBuf)
{
    DWORD n = 0;
    return DecipherUIStringWith(pSet, pszPrinterKey, TRUE, pBuf, cbEnc, cbBuf, &n) ? n : 0;
}

DWORD UIStringLongestText(const UIENCSETTINGS *pSet, BOOL bAesForm, DWORD cbField)
{
    if (!pSet)
        return 0;
    if (pSet->nMode == UIENC_DES && !bAesForm)
        return cbField >= 72 ? 64 : 0;
    if (pSet->nMode == UIENC_NONE)
        return cbField > UISEAL_CHECK_LEN ? cbField - UISEAL_CHECK_LEN : 0;
    // AES padding takes at least one byte: a 40-byte field holds 32 enciphered bytes, so 31
    // characters fit, while 32 would need 48 bytes.
    return cbField >= 16 ? cbField / 16 * 16 - 1 : 0;
}
