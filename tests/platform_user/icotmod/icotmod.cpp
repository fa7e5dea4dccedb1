// A resource module for the icon loader's tests: icon and cursor groups,
// good and damaged.
#include <windows.h>

extern "C" int IconTestMarker(void)
{
    return 1;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
