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

HANDLE EnterModuleActCtx(HMODULE hModule, ULONG_PTR *pCookie)
{
    // The context of the module's own manifest (resource 2).
    ACTCTXW ctx;
    memset(&ctx, 0, sizeof ctx);
    ctx.cbSize = sizeof ctx;
    ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    ctx.hModule = hModule;
    ctx.lpResourceName = MAKEINTRESOURCEW(2);
    *pCookie = 0;
    HANDLE hCtx = CreateActCtxW(&ctx);
    if (hCtx == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    if (!ActivateActCtx(hCtx, pCookie)) {
        ReleaseActCtx(hCtx);
        return INVALID_HANDLE_VALUE;
    }
    return hCtx;
}

void LeaveModuleActCtx(HANDLE hCtx, ULONG_PTR cookie)
{
    if (hCtx == INVALID_HANDLE_VALUE)
        return;
    DeactivateActCtx(0, cookie);
    ReleaseActCtx(hCtx);
}

HMODULE LoadSiblingLibrary(HMODULE hModule, LPCWSTR pszName)
{
    WCHAR path[MAX_PATH];
    if (!BuildSiblingPath(hModule, pszName, path, MAX_PATH))
        return NULL;
    // A module without a manifest loads its sibling in the caller's context.
    ULONG_PTR cookie;
    HANDLE hCtx = EnterModuleActCtx(hModule, &cookie);
    HMODULE h = LoadLibraryW(path);
    LeaveModuleActCtx(hCtx, cookie);
    return h;
}
