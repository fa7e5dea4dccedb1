// Secrets enciphered for the device.  The device's mode comes from the
// description ("MachineEncryption": AES values in hexadecimal, or the
// 64-character block form); its key id and model id from the machine key
// tables of the key file, chosen by the keyword of the installed machine,
// or the pair of the command file.
#include "jobcmdint.h"
#include "cipher/uicipher.h"
#include "pdtext.h"

#include <string.h>

namespace {

const DWORD kBlockText = 64;   // characters of the block form
const DWORD kBlockBytes = 72;  // enciphered, with the pad block

// Two names match without case over the shorter of their lengths, so an
// empty name matches any.
bool ShorterMatch(const CHAR *a, size_t cbA, const CHAR *b, size_t cbB)
{
    const size_t na = PdTextLen(a, cbA), nb = PdTextLen(b, cbB);
    const size_t n = na < nb ? na : nb;
    return PdTextEqualI(a, n, b, n) != FALSE;
}

// The keyword a machine is known under: the "EncryptionKey" property of the
// first machine-table row named like the keyword that has one, else the
// keyword itself.
void MachineKeyword(const JOBCMDCTX *c, CHAR out[32])
{
    PdCopyText(out, 32, c->szOpMachine, sizeof c->szOpMachine);
    const FEATURESET *fs = c->pfs;
    if (!fs)
        return;
    PMACHINEINFO rows = fs->pMachineInfo;
    LONG n = fs->nMachineInfo;
    for (LONG i = 0; rows && i < n && rows[i].szName[0]; i++) {
        if (!ShorterMatch(rows[i].szName, sizeof rows[i].szName, out, 32) || !rows[i].pPairs)
            continue;
        for (LONG k = 0; k < rows[i].nPairs && rows[i].pPairs[k].szKey[0]; k++) {
            CHAR key[17];
            PdCopyText(key, sizeof key, rows[i].pPairs[k].szKey, 16);
            if (PdNameEqualI(key, "EncryptionKey")) {
                PdCopyText(out, 32, rows[i].pPairs[k].szValue, 16);
                return;
            }
        }
    }
}

} // namespace

LONG GetDeviceEncryptionMode(const JOBCMDCTX *pCtx)
{
    if (!pCtx || !pCtx->pfs)
        return CMDENC_NONE;
    BYTE m = pCtx->pfs->byMachineEncryption;
    return m == 1 ? CMDENC_AES : m ? CMDENC_BLOCK : CMDENC_NONE;
}

LONG GetDeviceKeyId(const JOBCMDCTX *pCtx, LONG nMode, LONG *pnKeyId, LONG *pnModelId)
{
    LONG key = pCtx ? pCtx->nEncKeyId : 1, model = pCtx ? pCtx->nEncModelId : 0;
    const CIPHERKEYS *keys = GetCipherKeys();
    // Without the "OpMachine" option the defaults stand.
    if (pCtx && pCtx->bOpMachine && keys) {
        CHAR word[32];
        MachineKeyword(pCtx, word);
        const MACHINEKEYROW *rows = nMode == CMDENC_AES ? keys->aesMachine : keys->desMachine;
        DWORD n = nMode == CMDENC_AES ? keys->nAesMachines : keys->nDesMachines;
        // The first family whose code name matches over the shorter length:
        // an empty keyword takes the first row.
        for (DWORD i = 0; i < n; i++)
            if (ShorterMatch(rows[i].szCode, sizeof rows[i].szCode, word, sizeof word)) {
                key = rows[i].nKeyId;
                model = rows[i].nModelId;
                break;
            }
    }
    if (pnKeyId)
        *pnKeyId = key;
    if (pnModelId)
        *pnModelId = model;
    return model;
}

LONG EncryptCommandValueDes(BYTE *pValue, DWORD cbCap, LONG nKeyId, LONG nModelId)
{
    if (!pValue || cbCap < kBlockBytes + 1)
        return -1;
    size_t n = PdTextLen(pValue, cbCap);
    if (n > kBlockText)
        return -1;  // a secret is never sent cut
    for (size_t i = n; i < kBlockText; i++)
        pValue[i] = '+';
    memset(pValue + kBlockText, 0, kBlockBytes + 1 - kBlockText);
    DWORD out = 0;
    if (!DesEncryptByKeyId(pValue, kBlockText, cbCap, TRUE, &out, nKeyId, nModelId) || out != kBlockBytes)
        return -1;
    return (LONG)out;
}

LONG EncryptCommandValue(const JOBCMDCTX *pCtx, BYTE *pValue, DWORD cbCap)
{
    if (!pValue)
        return 0;
    LONG mode = GetDeviceEncryptionMode(pCtx);
    size_t n = PdTextLen(pValue, cbCap);
    if (mode == CMDENC_NONE)
        return (LONG)n;
    LONG key, model;
    GetDeviceKeyId(pCtx, mode, &key, &model);
    if (mode == CMDENC_BLOCK)
        return EncryptCommandValueDes(pValue, cbCap, key, model);

    // AES: the device's own key text when the description allows one and
    // the printer stores it; else the table's key of the key id.
    CHAR keyText[DEVOPTION_KEY_BYTES + 1] = {0};
    const DEVOPTION *o = pCtx->pDevOpt;
    if (pCtx->pfs && pCtx->pfs->caps.bEncryptionKey && o && o->nEncryptionKey && DevOptionEncryptionKeyLen(o) > 0) {
        BYTE buf[DEVOPTION_KEY_BYTES];
        memcpy(buf, o->byEncryptionKey, sizeof buf);
        DWORD len = DecryptUIString(pCtx->hPrinter, buf, (DWORD)DevOptionEncryptionKeyLen(o), sizeof buf);
        if (len && len < sizeof buf) {
            memcpy(keyText, buf, len);
            key = 0;
        }
        SecureZeroMemory(buf, sizeof buf);
    }
    DWORD out = AesEncryptUIString(pValue, cbCap, keyText[0] ? keyText : NULL, key, model);
    SecureZeroMemory(keyText, sizeof keyText);
    return out ? (LONG)out : -1;
}
