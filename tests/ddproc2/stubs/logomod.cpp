// A test module made of the printer-picture code and logo bitmaps the
// package does not carry, so the logos can be drawn as they would be.
#include "pdbase.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
