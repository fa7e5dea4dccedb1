// Binding a sibling module's exports by name (see ifacebind.h).
#include "pdbase.h"
#include "iface/ifacebind.h"
#include "base/pdmodbase.h"

// Fills a caller's record of export pointers by name, slot by slot, and returns the misses as a
// bit mask; PdBindSibling loads the module first and then runs the same loop on it.
ULONGLONG PdBindExports(HMODULE h, const char *const *names, int n, void *pSlots)
{
    ULONGLONG missing = 0;
    for (int i = 0; i < n; i++) {
        FARPROC p = h ? GetProcAddress(h, names[i]) : NULL;
        // Copied as bytes because the slots are differently typed function pointers.
        memcpy((BYTE *)pSlots + (size_t)i * sizeof(FARPROC), &p, sizeof p);
        if (!p)
            missing |= 1ull << i;
    }
    return missing;
}

void PdBindSibling(HMODULE hCaller, LPCWSTR pszFile, const char *const *names, int n, void *pSlots,
                   HMODULE *phModule, ULONGLONG *pMissing)
{
    HMODULE h = LoadSiblingLibrary(hCaller, pszFile);
    *pMissing = PdBindExports(h, names, n, pSlots);
    *phModule = h;
}
