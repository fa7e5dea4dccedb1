/* The COM base functions the driver calls (CoCreateGuid) are declared with
 * the rest of the Win32 names. */
#pragma once
#include <windows.h>
