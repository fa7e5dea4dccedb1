// The module's handle, the paths and modules beside it and the maker name.
#include "pdbase.h"
#include "base/pdmodbase.h"
#include "pdtext.h"
#include <atomic>
#include <mutex>
#include <string.h>

namespace {
HINSTANCE s_hModule;
const WCHAR *s_pszMaker;
// The builder waiting to run, and whether every reader may go on without
// it.  A thread that comes while another builds waits for the build; the
// building thread's own reads during the build pass (the lock is its own).
void (*s_pfnBuildModel)(void);
std::atomic<bool> s_modelReady{true};
std::recursive_mutex s_buildLock;
}

HINSTANCE PdModuleKeptHandle(void)
{
    return s_hModule;
}

void PdModuleKeepHandle(HINSTANCE hModule)
{
    s_hModule = hModule;
}

HMODULE PdModuleHandle(void)
{
    if (s_hModule)
        return s_hModule;
    HMODULE h = NULL;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCWSTR)(const void *)&s_hModule, &h))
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

LPCWSTR PdMakerName(void)
{
    PdEnsureModel();
    return s_pszMaker ? s_pszMaker : WSTR("");
}

void PdBindMakerName(const WCHAR *pszMaker)
{
    s_pszMaker = pszMaker;
}

void PdSetModelBuilder(void (*pfnBuild)(void))
{
    // Only attach and detach name the builder, under the loader's lock and
    // with no other thread in the module; the build lock is not taken, for
    // the build takes the loader's lock (it loads siblings) while it holds
    // its own, and the two are never taken the other way round.
    s_pfnBuildModel = pfnBuild;
    s_modelReady.store(pfnBuild == NULL, std::memory_order_release);
}

void PdEnsureModel(void)
{
    if (s_modelReady.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::recursive_mutex> lock(s_buildLock);
    if (!s_pfnBuildModel)
        return; // built meanwhile, or a read made by the build itself
    void (*build)(void) = s_pfnBuildModel;
    s_pfnBuildModel = NULL;
    build();
    s_modelReady.store(true, std::memory_order_release);
}

BOOL PdModelPending(void)
{
    std::lock_guard<std::recursive_mutex> lock(s_buildLock);
    return s_pfnBuildModel != NULL;
}
