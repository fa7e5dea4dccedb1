// A module whose resources the engine tests read through EngLoadModule.
#include <windows.h>

extern "C" int EngModHello(void)
{
    return 7;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
