#pragma once
#include <windows.h>
#include "pdplat/winspool.h"
