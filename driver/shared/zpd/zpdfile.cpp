/* Description-file reader: the file functions (open, the read through the
 * handle, close, the file beside a module).  Everything else of the reader
 * works on the record alone (zpdread.cpp). */
#include "pdbase.h"
#include "zpd/zpdfile.h"
#include "base/pdmodbase.h"
#include <string.h>

/* Read through the handle: move to the offset, then read until count bytes
 * are in or a read returns nothing.  -1 when a read fails. */
static LONG ZpdReadHandle(ZPDFILE *pFile, void *pOut, DWORD cbCount, DWORD dwOffset)
{
    LONG high = 0;
    SetLastError(NO_ERROR);
    if (SetFilePointer(pFile->hFile, (LONG)dwOffset, &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return 0;
    DWORD total = 0;
    while (total < cbCount) {
        DWORD got = 0;
        if (!ReadFile(pFile->hFile, (BYTE *)pOut + total, cbCount - total, &got, NULL))
            return -1;
        if (got == 0)
            break;
        total += got;
    }
    return (LONG)total;
}

/* Loads the whole file; without memory (or size) the record stays unbuffered. */
static ZPDFILE *ZpdLoad(ZPDFILE *pFile, HANDLE hFile)
{
    pFile->hFile = hFile;
    pFile->pfnRead = ZpdReadHandle;
    DWORD high = 0;
    SetLastError(NO_ERROR);
    DWORD size = GetFileSize(hFile, &high);
    if ((size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 || size > 0x7FFFFFFF)
        return pFile;
    /* Known from here on, also when the file is read through the handle: it
     * bounds the walks of a damaged file. */
    pFile->cbSize = size;
    BYTE *buf = (BYTE *)GlobalAlloc(GPTR, size ? size : 1);
    if (!buf)
        return pFile;
    DWORD total = 0;
    while (total < size) {
        DWORD got = 0;
        if (!ReadFile(hFile, buf + total, size - total, &got, NULL)) {
            GlobalFree(buf);
            SetFilePointer(hFile, 0, NULL, FILE_BEGIN);
            return pFile;
        }
        if (got == 0)
            break;
        total += got;
    }
    /* A file that shrank while it was read is held as far as it was read. */
    pFile->pBuffer = buf;
    pFile->cbSize = total;
    SetFilePointer(hFile, 0, NULL, FILE_BEGIN);
    return pFile;
}

ZPDFILE *OpenZpdFile(LPCWSTR pszPath, DWORD dwReserved)
{
    (void)dwReserved;
    if (!pszPath)
        return NULL;
    ZPDFILE *pFile = (ZPDFILE *)GlobalAlloc(GPTR, sizeof(ZPDFILE));
    if (!pFile)
        return NULL;
    lstrcpynW(pFile->szPath, pszPath, MAX_PATH);
    HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        GlobalFree(pFile);
        return NULL;
    }
    return ZpdLoad(pFile, h);
}

ZPDFILE *OpenZpdFileA(LPCSTR pszPath)
{
    if (!pszPath)
        return NULL;
    ZPDFILE *pFile = (ZPDFILE *)GlobalAlloc(GPTR, sizeof(ZPDFILE));
    if (!pFile)
        return NULL;
    MultiByteToWideChar(CP_ACP, 0, pszPath, -1, pFile->szPath, MAX_PATH);
    pFile->szPath[MAX_PATH - 1] = 0;
    HANDLE h = CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        GlobalFree(pFile);
        return NULL;
    }
    return ZpdLoad(pFile, h);
}

void CloseZpdFile(ZPDFILE *pFile)
{
    if (!pFile || pFile->bAttached)
        return;
    if (pFile->hFile && pFile->hFile != INVALID_HANDLE_VALUE)
        CloseHandle(pFile->hFile);
    if (pFile->pBuffer)
        GlobalFree(pFile->pBuffer);
    GlobalFree(pFile);
}

ZPDFILE *OpenModuleZpdFile(HMODULE hModule, LPCWSTR pszName)
{
    WCHAR path[MAX_PATH];
    if (!BuildSiblingPath(hModule, pszName, path, MAX_PATH))
        return NULL;
    return OpenZpdFile(path);
}
