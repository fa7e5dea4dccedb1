// Module loader of the stand-in platform.
#include <windows.h>
#include "pdplat/modglue.h"

PDAPI void PdRegisterModule(const void *addrInModule, PD_DLLENTRY entry,
                            const void *res, size_t cbRes)
{
    (void)addrInModule; (void)entry; (void)res; (void)cbRes;
}
