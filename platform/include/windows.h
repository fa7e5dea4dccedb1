/* Umbrella header of the stand-in platform: the Win32 names driver code uses. */
#pragma once
#include "pdplat/basetypes.h"
#include "pdplat/winerror.h"
#include "pdplat/kernel32.h"
#include "pdplat/advapi32.h"
#include "pdplat/user32.h"
#include "pdplat/gdi32.h"
#include "pdplat/ole32.h"
#include "pdplat/shellhelp.h"
