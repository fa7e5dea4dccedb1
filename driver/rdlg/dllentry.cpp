// PDDLGRES.DLL is a resource-only module: its entry keeps the module handle.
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

#ifdef _WIN32
// The C runtime's start-up calls DllMain; hand it to the module's entry.
extern "C" BOOL WINAPI DllMain(HINSTANCE hinst, DWORD reason, LPVOID reserved)
{
    return DllInitialize(hinst, reason, reserved);
}
#endif
