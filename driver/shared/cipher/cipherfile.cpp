/* Reading the key file that lies beside the module holding this code. */
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "cipher/cipherprim.h"
#include "base/pdmodbase.h"

#include <stdlib.h>
#include <string.h>

namespace {

const DWORD kMaxKeyFile = 64 * 1024;   /* far above any real key file */

/* Full path of the key file in the folder of the module holding this code. */
BOOL KeyFilePath(WCHAR *pszOut, DWORD cch)
{
    WCHAR name[sizeof CIPHER_KEYFILE_NAME];
    for (size_t i = 0; i < sizeof name / sizeof name[0]; i++)
        name[i] = (WCHAR)(BYTE)CIPHER_KEYFILE_NAME[i];
    return BuildSiblingPath(PdModuleHandle(), name, pszOut, cch);
}

} // namespace

BOOL LoadCipherKeyFile(CIPHERKEYS *pOut)
{
    WCHAR path[MAX_PATH];
    if (!pOut || !KeyFilePath(path, MAX_PATH))
        return FALSE;
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL ok = FALSE;
    DWORD size = GetFileSize(h, NULL);
    if (size != INVALID_FILE_SIZE && size <= kMaxKeyFile) {
        char *text = (char *)malloc(size ? size : 1);
        DWORD got = 0, total = 0;
        while (text && total < size && ReadFile(h, text + total, size - total, &got, NULL) && got)
            total += got;
        if (text && total == size)
            ok = ParseCipherKeys(text, size, pOut);
        if (text) {
            CipherWipe(text, size);
            free(text);
        }
    }
    CloseHandle(h);
    return ok;
}
