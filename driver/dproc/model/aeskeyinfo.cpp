/* SetUIAesKeyInfo: gives a printer the seed of its cipher key text when it is
 * first initialised. */
#include "pdbase.h"
#include <objbase.h>
#include "cipher/uicipher.h"
#include "iface/pduiproc_iface.h"
#include "cipher/cipherprim.h"

/* With key id 0 the printer's key text comes from four GUIDs (64 bytes) kept
 * as printer data "InitDataBackup".  A printer that already has a usable
 * seed keeps it: a new seed would make every text enciphered under the old
 * one unreadable.  TRUE when the printer has a usable seed afterwards (or
 * needs none). */
PDEXPORT BOOL WINAPI SetUIAesKeyInfo(HANDLE hPrinter)
{
    if (!hPrinter)
        return FALSE;
    if (GetUIEncryptionSettings()->nKeyId != 0)
        return TRUE;

    WCHAR name[] = CIPHER_SEED_VALUE;
    BYTE seed[256];
    DWORD type = 0, cb = 0;
    DWORD err = GetPrinterDataW(hPrinter, name, &type, seed, sizeof(seed), &cb);
    CipherWipe(seed, sizeof(seed));
    if (err == ERROR_SUCCESS && cb >= CIPHER_SEED_MIN && cb <= sizeof(seed))
        return TRUE;

    GUID guids[4];
    static_assert(sizeof(guids) == CIPHER_SEED_SIZE, "four GUIDs make the 64-byte seed");
    for (GUID &g : guids)
        if (CoCreateGuid(&g) != S_OK)
            return FALSE;
    err = SetPrinterDataW(hPrinter, name, REG_BINARY, (LPBYTE)guids, sizeof(guids));
    CipherWipe(guids, sizeof(guids));
    return err == ERROR_SUCCESS;
}
