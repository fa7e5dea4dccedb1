// The module's context and the paths beside the module.
#include "pdbase.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <string.h>

static PDMODULECTX s_Module;

PDMODULECTX *PdModule(void)
{
    return &s_Module;
}

void PdModuleAttach(HINSTANCE hModule, DWORD dwFlags)
{
    s_Module.hModule = hModule;
    InitModel(&s_Module.Model, (dwFlags & PDMODULE_UIRULES) != 0);
    s_Module.nModelRefs = 0;
    s_Module.wDefaultPaperId = 0xFFFF;
    PdResetVendorName(s_Module.szVendorName, ARRAYSIZE(s_Module.szVendorName));
}

void PdResetVendorName(LPWSTR pszOut, DWORD cchOut)
{
    const char *v = PDMODULE_DEFAULT_VENDOR;
    DWORD i = 0;
    for (; cchOut && i < cchOut - 1 && v[i]; i++)
        pszOut[i] = (WCHAR)v[i];
    if (cchOut)
        pszOut[i] = 0;
}

void PdModuleDetach(void)
{
    FreeModel(&s_Module.Model);
    s_Module.hModule = NULL;
    s_Module.nModelRefs = 0;
}

HMODULE PdModuleHandle(void)
{
    if (s_Module.hModule)
        return s_Module.hModule;
    HMODULE h = NULL;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCWSTR)(const void *)&s_Module, &h))
        return NULL;
    return h;
}

BOOL BuildSiblingPath(HMODULE hModule, LPCWSTR pszName, LPWSTR pszOut, DWORD cchOut)
{
    if (!pszName || !pszOut || cchOut == 0)
        return FALSE;
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(hModule, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    DWORD cut = 0; /* length of drive and folder, with the last separator */
    for (DWORD i = 0; i < n; i++)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            cut = i + 1;
    size_t len = PdTextLen(pszName, MAX_PATH);
    if ((unsigned long long)cut + len + 1 > cchOut)
        return FALSE;
    memcpy(pszOut, path, cut * sizeof(WCHAR));
    PdCopyText(pszOut + cut, cchOut - cut, pszName);
    return TRUE;
}
