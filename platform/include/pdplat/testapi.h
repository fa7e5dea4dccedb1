/* Test-control API of the stand-in platform (Linux only): tests set up the
 * platform's state through these functions and read it back. */
#pragma once
#include <windows.h>
