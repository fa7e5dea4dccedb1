/* ole32 names of the stand-in platform. */
#pragma once
#include "pdplat/basetypes.h"

/* A new GUID (version-4 layout).  The platform's GUIDs are a deterministic
 * sequence per process, so that test runs repeat. */
PDAPI HRESULT WINAPI CoCreateGuid(GUID *pguid);
