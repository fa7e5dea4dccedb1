// PDDLGRES.DLL is a resource-only module: its entry keeps the module handle.
// It is the module's own entry point, with no C runtime start-up before it.
#include "pdbase.h"

namespace {
HINSTANCE g_hModule;
}

extern "C" BOOL WINAPI DllInitialize(HINSTANCE hinst, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_hModule = hinst;
    return TRUE;
}
