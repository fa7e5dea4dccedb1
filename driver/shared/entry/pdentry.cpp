// Entry point of every module, compiled into each of them (not part of the
// shared library).  The module's CMakeLists tells it:
//   PD_MODULE_CONTEXT   the module links the shared code: attach sets up the
//                       module context (pdmodule.h), detach frees it;
//   PD_MODULE_FLAGS     flags of PdModuleAttach (PDMODULE_UIRULES);
//   PD_MODULE_ATTACH    a function BOOL(void) run after the module context is
//                       set up; its result is the attach's result.  With it
//                       PD_MODULE_DETACH, a function void(void) run at
//                       detach before the context is freed (also after a
//                       refused attach, as the loader follows it with a
//                       detach);
//   PD_MODULE_RESOURCES a resource-only module, whose entry is
//                       DllInitialize and keeps only the module handle; it
//                       is the module's PE entry point itself, with no C
//                       runtime start-up before it.
// Thread attach and detach do nothing; every other call answers TRUE.
#include "pdbase.h"
#ifdef PD_MODULE_CONTEXT
#include "pdmodule.h"
#endif

#ifndef PD_MODULE_FLAGS
#define PD_MODULE_FLAGS 0
#endif

#ifdef PD_MODULE_RESOURCES
#define PD_MODULE_ENTRY DllInitialize
#else
#define PD_MODULE_ENTRY DllMain
#endif

#ifdef PD_MODULE_ATTACH
BOOL PD_MODULE_ATTACH(void);
void PD_MODULE_DETACH(void);
#endif

#ifndef PD_MODULE_CONTEXT
namespace {
HINSTANCE g_hModule;
}
#endif

extern "C" BOOL WINAPI PD_MODULE_ENTRY(HINSTANCE hinst, DWORD reason, LPVOID reserved)
{
#ifdef PD_MODULE_CONTEXT
    if (reason == DLL_PROCESS_ATTACH) {
        PdModuleAttach(hinst, PD_MODULE_FLAGS);
#ifdef PD_MODULE_ATTACH
        return PD_MODULE_ATTACH();
#endif
    } else if (reason == DLL_PROCESS_DETACH) {
#ifdef PD_MODULE_ATTACH
        PD_MODULE_DETACH();
#endif
        PdModuleDetach();
    }
#else
    if (reason == DLL_PROCESS_ATTACH)
        g_hModule = hinst;
#endif
    return TRUE;
}
