/* kernel32 names of the stand-in platform. */
#pragma once
#include "pdplat/basetypes.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
