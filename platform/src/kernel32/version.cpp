// Version resources of files: the fixed part of the version block of the
// files a test gave one.
#include <windows.h>
#include "kinternal.h"
#include "pdplat/testapi_kernel.h"
#include <map>
#include <mutex>
#include <string.h>
#include <string>

namespace {

// Serves version queries from a map that PdSetFileVersion fills. A caller asks for the size, has
// GetFileVersionInfoW write a Block into its buffer, then lets VerQueryValueW point into that
// buffer. Setting and looking up go through Key, so different spellings of a path meet in one
// entry; g_lock guards the map.
std::mutex g_lock;
std::map<std::u16string, VS_FIXEDFILEINFO> g_versions; // by upper-case path

const DWORD kMagic = 0x49564450; // "PDVI"

std::u16string Key(LPCWSTR path)
{
    std::u16string s = pdk::WStr(path);
    // A bare name is placed in the test directory: "app.exe" becomes "C:\PROGRAM
    // FILES\PDTEST\APP.EXE". Only ASCII letters are upper-cased.
    if (s.find_first_of(u"\\/") == std::u16string::npos)
        s = u"C:\\Program Files\\PdTest\\" + s;
    for (auto &c : s) {
        if (c == '/')
            c = '\\';
        if (c >= 'a' && c <= 'z')
            c = (char16_t)(c - 32);
    }
    return s;
}

struct Block {
    DWORD dwMagic;
    VS_FIXEDFILEINFO fixed;
};

} // namespace

PDAPI void PdSetFileVersion(LPCWSTR path, DWORD productVersionMS, DWORD productVersionLS)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // A null path forgets every file.
    if (!path) {
        g_versions.clear();
        return;
    }
    VS_FIXEDFILEINFO f;
    memset(&f, 0, sizeof f);
    f.dwSignature = 0xFEEF04BD;
    f.dwStrucVersion = 0x10000;
    f.dwFileVersionMS = f.dwProductVersionMS = productVersionMS;
    f.dwFileVersionLS = f.dwProductVersionLS = productVersionLS;
    f.dwFileOS = 0x40004; /* NT, 32-bit Windows */
    f.dwFileType = 1;     /* application */
    g_versions[Key(path)] = f;
}

PDAPI DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle)
{
    if (lpdwHandle)
        *lpdwHandle = 0;
    if (!lptstrFilename) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_versions.count(Key(lptstrFilename))) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return sizeof(Block);
}

PDAPI BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData)
{
    if (!lptstrFilename || !lpData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_versions.find(Key(lptstrFilename));
    if (it == g_versions.end()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    if (dwLen < sizeof(Block)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    Block b;
    b.dwMagic = kMagic;
    b.fixed = it->second;
    memcpy(lpData, &b, sizeof b);
    return TRUE;
}

PDAPI BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID *lplpBuffer, PUINT puLen)
{
    // The magic shows that GetFileVersionInfoW filled the buffer, which must hold at least a whole
    // Block.
    if (!pBlock || !lpSubBlock || !lplpBuffer || ((const Block *)pBlock)->dwMagic != kMagic)
        return FALSE;
    std::u16string sub = pdk::WStr(lpSubBlock);
    // Only the root query is answered. The result points into the caller's block, so it lasts only
    // as long as that block.
    if (sub != u"\\")
        return FALSE;
    *lplpBuffer = (LPVOID) & ((const Block *)pBlock)->fixed;
    if (puLen)
        *puLen = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
