// Activation contexts.  There is no side-by-side assembly store here: a
// context records what it was created from and always activates, unless a
// test makes contexts fail; one made from a module's manifest resource
// needs the module to hold it.  Each thread keeps its own stack of activations.
#include "kinternal.h"
#include "pdplat/testapi_kernel.h"

#include <atomic>
#include <mutex>

using namespace pdk;

namespace {

struct ActCtx {
    std::atomic<int> refs{1};
    std::u16string source;
    HMODULE module = nullptr;
};

std::atomic<bool> g_actFails{false};
std::atomic<ULONG_PTR> g_nextCookie{1};

struct Frame {
    HANDLE ctx;
    ULONG_PTR cookie;
};
// Plain per-thread storage: nothing to build or destroy, so activations work
// in any thread and at any time, process exit included.
const int kMaxDepth = 64;
thread_local Frame t_frames[kMaxDepth];
thread_local int t_depth;

void Release(ActCtx *c)
{
    if (--c->refs == 0)
        delete c;
}

void CloseCtx(void *o) { Release((ActCtx *)o); }
const HandleKind kActCtxKind = {"actctx", CloseCtx};

}  // namespace

HMODULE pdk::ActiveActCtxModule()
{
    if (!t_depth || !t_frames[t_depth - 1].ctx)
        return nullptr;
    DWORD err = GetLastError();  // a look that changes nothing for the caller
    ActCtx *c = (ActCtx *)HandleGet(t_frames[t_depth - 1].ctx, &kActCtxKind);
    SetLastError(err);
    return c ? c->module : nullptr;
}

PDAPI void PdSetActCtxFails(BOOL fail) { g_actFails = fail != FALSE; }
PDAPI int PdGetActCtxDepth(void) { return t_depth; }

PDAPI HANDLE WINAPI CreateActCtxW(PCACTCTXW a)
{
    if (!a || a->cbSize < sizeof(ACTCTXW) - sizeof(HMODULE) || g_actFails) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // A context from a module's resource needs the module to hold that
    // manifest.
    if ((a->dwFlags & ACTCTX_FLAG_HMODULE_VALID) && a->hModule && (a->dwFlags & ACTCTX_FLAG_RESOURCE_NAME_VALID) &&
        !FindResourceW(a->hModule, a->lpResourceName, RT_MANIFEST)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    ActCtx *c = new ActCtx;
    c->source = WStr(a->lpSource);
    if (a->dwFlags & ACTCTX_FLAG_HMODULE_VALID)
        c->module = a->hModule;
    return HandleAdd(&kActCtxKind, c);
}

PDAPI void WINAPI AddRefActCtx(HANDLE h)
{
    if (ActCtx *c = (ActCtx *)HandleGet(h, &kActCtxKind))
        ++c->refs;
}

PDAPI void WINAPI ReleaseActCtx(HANDLE h)
{
    ActCtx *c = (ActCtx *)HandleGet(h, &kActCtxKind);
    if (!c)
        return;
    if (c->refs.load() == 1)
        HandleClose(h, &kActCtxKind);  // the last reference goes with the handle
    else
        Release(c);
}

PDAPI BOOL WINAPI ActivateActCtx(HANDLE h, ULONG_PTR *cookie)
{
    if (!cookie || g_actFails) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // NULL activates the process default context.
    if (h && !HandleGet(h, &kActCtxKind))
        return FALSE;
    if (t_depth >= kMaxDepth) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *cookie = g_nextCookie++;
    t_frames[t_depth++] = Frame{h, *cookie};
    return TRUE;
}

PDAPI BOOL WINAPI DeactivateActCtx(DWORD flags, ULONG_PTR cookie)
{
    for (int i = t_depth; i-- > 0;) {
        if (t_frames[i].cookie != cookie)
            continue;
        // Only the innermost activation may go, unless early deactivation
        // is forced (which also ends the ones above it).
        if (i != t_depth - 1 && !(flags & DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        t_depth = i;
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

PDAPI BOOL WINAPI GetCurrentActCtx(HANDLE *out)
{
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = t_depth ? t_frames[t_depth - 1].ctx : NULL;
    if (*out)
        AddRefActCtx(*out);
    return TRUE;
}
