// Entry point of PDXLFONT.DLL.
#include "pdbase.h"

namespace {
// Keeps the module's handle at process attach and ignores other notifications.
HINSTANCE g_hModule;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hinst, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_hModule = hinst;
    return TRUE;
}
