// Entry point of PDJPEGLB.DLL: the library keeps no per-process state to set up.
#include "pdbase.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hinst, DWORD reason, LPVOID reserved)
{
    return TRUE;
}
