/* user32 names of the stand-in platform. */
#pragma once
#include "pdplat/basetypes.h"
#include "pdplat/user32_text.h"
