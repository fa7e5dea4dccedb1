#pragma once
#include <windows.h>
#include "pdplat/prsht.h"
