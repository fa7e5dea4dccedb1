/* Reading the key file that lies beside the module holding this code. */
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "cipher/cipherprim.h"

#include <stdlib.h>
#include <string.h>

namespace {

const DWORD kMaxKeyFile = 64 * 1024;   /* far above any real key file */

/* Full path of the key file in this module's folder. */
BOOL KeyFilePath(WCHAR *pszOut, DWORD cch)
{
    HMODULE hMod = NULL;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCWSTR)(const void *)&LoadCipherKeyFile, &hMod))
        return FALSE;
    DWORD n = GetModuleFileNameW(hMod, pszOut, cch);
    if (n == 0 || n >= cch)
        return FALSE;
    DWORD dir = n;
    while (dir && pszOut[dir - 1] != '\\' && pszOut[dir - 1] != '/')
        dir--;
    const char *name = CIPHER_KEYFILE_NAME;
    DWORD len = (DWORD)strlen(name);
    if (dir + len + 1 > cch)
        return FALSE;
    for (DWORD i = 0; i <= len; i++)
        pszOut[dir + i] = (WCHAR)(BYTE)name[i];
    return TRUE;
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
