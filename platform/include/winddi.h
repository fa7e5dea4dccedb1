#pragma once
#include <windows.h>
#include "pdplat/winddi.h"
