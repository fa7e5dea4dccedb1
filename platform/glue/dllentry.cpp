// Linked into every module of the Linux build.  When the loader maps the
// module, this registers the module's entry point and its embedded resources
// (a compiled .res image) with the platform, which calls the entry point with
// DLL_PROCESS_ATTACH on the first LoadLibrary and DLL_PROCESS_DETACH on the
// last FreeLibrary, as the Windows loader does.
#include <windows.h>
#include "pdplat/modglue.h"

extern "C" BOOL WINAPI PD_DLL_ENTRY(HINSTANCE hinst, DWORD reason, LPVOID reserved);
extern "C" const unsigned char pd_res_begin[];
extern "C" const unsigned char pd_res_end[];

namespace {
__attribute__((constructor)) void pd_register_module()
{
    PdRegisterModule((const void *)&pd_register_module, &PD_DLL_ENTRY,
                     pd_res_begin, (size_t)(pd_res_end - pd_res_begin));
}
}  // namespace
