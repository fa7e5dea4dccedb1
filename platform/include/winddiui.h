#pragma once
#include <windows.h>
#include "pdplat/winddiui.h"
