/* The stand-in platform's device-setup calls. */
#pragma once
#include <windows.h>
#include "pdplat/setupapi.h"
