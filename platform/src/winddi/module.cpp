// Modules the engine maps for their resources: EngLoadModule and friends
// stand on the loader's data-file mapping, so no code of the module runs.
#include "winddi/engine.h"

#include <new>

namespace eng {

namespace {

// Ties a loaded module to an engine handle: EngLoadModule wraps the HMODULE in an EngModule and
// returns a handle for it, EngFindResource turns that handle back into the module to reach a
// resource, and EngFreeModule ends both.
struct EngModule {
    HMODULE mod = nullptr;
};

}  // namespace

}  // namespace eng

using namespace eng;

PDAPI HANDLE APIENTRY EngLoadModule(LPWSTR pwsz)
{
    if (!pwsz || !*pwsz)
        return nullptr;
    HMODULE mod = LoadLibraryExW(pwsz, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!mod)
        return nullptr;
    EngModule *m = new (std::nothrow) EngModule();
    if (!m) {
        // No handle exists yet, so nothing else could release the mapping.
        FreeLibrary(mod);
        return nullptr;
    }
    m->mod = mod;
    return NewHandle(Kind::Module, m);
}

PDAPI VOID APIENTRY EngFreeModule(HANDLE h)
{
    EngModule *m = static_cast<EngModule *>(HandleObject(h, Kind::Module));
    if (!m)
        return;
    // Once dropped, the handle finds nothing, so no new lookup reaches m while it is torn down.
    DropHandle(h);
    FreeLibrary(m->mod);
    delete m;
}

PDAPI PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize)
{
    // Every failure below leaves the size at 0.
    if (pulSize)
        *pulSize = 0;
    EngModule *m = static_cast<EngModule *>(HandleObject(h, Kind::Module));
    if (!m || iName <= 0 || iName > 0xFFFF || iType <= 0 || iType > 0xFFFF)
        return nullptr;
    HRSRC r = FindResourceW(m->mod, MAKEINTRESOURCEW(iName), MAKEINTRESOURCEW(iType));
    if (!r)
        return nullptr;
    HGLOBAL g = LoadResource(m->mod, r);
    void *p = g ? LockResource(g) : nullptr;
    if (p && pulSize)
        *pulSize = SizeofResource(m->mod, r);
    return p;
}
