/* The wrappers that take a printer handle: the module's settings and the key
 * text of that printer, read from its seed in the printer data. */
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "cipher/cipherprim.h"

namespace {

/* Largest seed value read; the driver writes 64 bytes. */
const DWORD kSeedRead = 256;

/* The printer's key text when the settings need it; null otherwise or when
 * the printer has none (the default key text then serves). */
LPCSTR PrinterKeyFor(HANDLE hPrinter, const UIENCSETTINGS *pSet, BOOL bAesForm, CHAR szKey[CIPHER_KEYTEXT_LEN + 1])
{
    if (!UIStringNeedsPrinterKey(pSet, bAesForm))
        return NULL;
    return GetPrinterKeyText(hPrinter, szKey) ? szKey : NULL;
}

} // namespace

BOOL GetPrinterKeyText(HANDLE hPrinter, CHAR szOut[CIPHER_KEYTEXT_LEN + 1])
{
    if (!hPrinter || !szOut || GetUIEncryptionSettings()->nKeyId != 0)
        return FALSE;
    BYTE seed[kSeedRead];
    DWORD type = 0, cb = 0;
    WCHAR name[] = CIPHER_SEED_VALUE;
    DWORD err = GetPrinterDataW(hPrinter, name, &type, seed, sizeof(seed), &cb);
    BOOL ok = err == ERROR_SUCCESS && cb <= sizeof(seed) && DerivePrinterKeyText(seed, cb, szOut);
    CipherWipe(seed, sizeof(seed));
    return ok;
}

/* Runs one transform of the module's settings with the printer's key text
 * (AES or DES form), then wipes the key text. */
template <class F> static DWORD WithPrinterKey(HANDLE hPrinter, BYTE *pBuf, BOOL bAesForm, F transform)
{
    if (!pBuf)
        return 0;
    CHAR key[CIPHER_KEYTEXT_LEN + 1];
    const UIENCSETTINGS *s = GetUIEncryptionSettings();
    DWORD n = transform(s, PrinterKeyFor(hPrinter, s, bAesForm, key));
    CipherWipe(key, sizeof(key));
    return n;
}

DWORD EncryptUIString(HANDLE hPrinter, BYTE *pBuf, DWORD cbBuf)
{
    return WithPrinterKey(hPrinter, pBuf, FALSE, [&](const UIENCSETTINGS *s, LPCSTR key) {
        return EncryptUIStringWith(s, key, pBuf, cbBuf);
    });
}

/* Deciphering through the printer's key; the last error tells a refused
 * stored value from the empty text. */
static DWORD DecipherWithPrinterKey(HANDLE hPrinter, BYTE *pBuf, DWORD cbEnc, DWORD cbBuf, BOOL bAesForm)
{
    if (!pBuf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BOOL ok = FALSE;
    DWORD n = WithPrinterKey(hPrinter, pBuf, bAesForm, [&](const UIENCSETTINGS *s, LPCSTR key) {
        DWORD len = 0;
        ok = DecipherUIStringWith(s, key, bAesForm, pBuf, cbEnc, cbBuf, &len);
        return len;
    });
    SetLastError(ok ? ERROR_SUCCESS : ERROR_INVALID_DATA);
    return n;
}

DWORD DecryptUIString(HANDLE hPrinter, BYTE *pBuf, DWORD cbEnc, DWORD cbBuf)
{
    return DecipherWithPrinterKey(hPrinter, pBuf, cbEnc, cbBuf, FALSE);
}

DWORD EncryptUIStringAes(HANDLE hPrinter, BYTE *pBuf, DWORD cbBuf)
{
    return WithPrinterKey(hPrinter, pBuf, TRUE, [&](const UIENCSETTINGS *s, LPCSTR key) {
        return EncryptUIStringAesWith(s, key, pBuf, cbBuf);
    });
}

DWORD DecryptUIStringAes(HANDLE hPrinter, BYTE *pBuf, DWORD cbEnc, DWORD cbBuf)
{
    return DecipherWithPrinterKey(hPrinter, pBuf, cbEnc, cbBuf, TRUE);
}
