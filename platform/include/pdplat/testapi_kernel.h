/* Test API: files, modules, code pages. */
#pragma once
#include <windows.h>
