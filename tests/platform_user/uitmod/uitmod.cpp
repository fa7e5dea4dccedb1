// A resource module for the dialog manager's tests: dialog templates, good
// and damaged.
#include <windows.h>

extern "C" int UiTestMarker(void)
{
    return 1;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
