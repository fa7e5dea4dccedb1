// A module whose only use is its folder: the binding test passes its handle
// as the user-interface module's.
#include "pdbase.h"

PDEXPORT int WINAPI UiHostProbe(void)
{
    return 1;
}

PDEXPORT BOOL WINAPI DllMain(HINSTANCE hinst, DWORD reason, LPVOID reserved)
{
    (void)hinst;
    (void)reason;
    (void)reserved;
    return TRUE;
}
