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
// The builder waiting to run, and whether the model is whole.  A thread
// that comes while another builds waits for the build; the building
// thread's own reads during the build pass (the lock is its own).
//
// The order of the locks.  The platform's loader holds its lock while it loads
// or frees a module, through the module's attach and detach, and while it
// answers a module's file name, handle or export.  The build holds the build
// lock while it loads the module's siblings and opens its description, so the
// build lock is taken first and the loader's lock under it.  Never the other
// way round: code that runs under the loader's lock (any module's attach and
// detach, and whatever they call, in this module or another) takes no lock of
// the driver that is held across a call into the loader, and never waits for
// the build.  Attach and detach have their module to themselves and take none
// of the driver's locks (the platform's own locks they meet, gdi32's and
// user32's, are never held across a call into the loader either); the one
// thing another module's attach asks this one is a print job's two facts
// (PDXLREND's attach asks PDUIPROC for the default paper while another thread
// may be building PDUIPROC's model), and those are answered from what attach
// read (model/jobfacts.h) or from the whole model, chosen by PdModelPending,
// which reads the atomic state and not the lock.  The same rule holds for the
// driver's other locks that are held across a call into the loader (the
// renderer's description lock, the printer-interface module's binding of
// PDUIPROC and of its page procedures, the link library's lock, the cipher key
// file's lock): attach and detach do not take them, nor call what takes them.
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
    // with no other thread in the module: the build lock is not taken (the
    // build takes the loader's lock under it, see the order above).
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
    // No lock (see the order of the locks above): a build that another
    // thread runs now counts as pending until it has finished.
    return !s_modelReady.load(std::memory_order_acquire);
}
