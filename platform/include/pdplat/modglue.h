/* Registration of a module with the platform's loader (Linux build only). */
#pragma once
#include "pdplat/basetypes.h"

typedef BOOL (WINAPI *PD_DLLENTRY)(HINSTANCE, DWORD, LPVOID);

/* Called from a module's constructor while dlopen maps it.  addrInModule is
 * any address inside the module (used to find it with dladdr); res/cbRes is
 * the module's compiled resource image (.res file contents), cbRes 0 if none. */
PDAPI void PdRegisterModule(const void *addrInModule, PD_DLLENTRY entry,
                            const void *res, size_t cbRes);
