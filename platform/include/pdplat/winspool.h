/* winspool names of the stand-in platform. */
#pragma once
#include "pdplat/basetypes.h"
