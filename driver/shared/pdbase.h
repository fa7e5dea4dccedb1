/* Common base of every driver source: the Win32 names and the few project
 * macros that must read the same in the Linux and the Windows build. */
#pragma once
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winspool.h>

/* Wide (UTF-16) string literal: WCHAR is wchar_t on Windows, char16_t here. */
#ifdef _WIN32
#define WSTR(s) L##s
#else
#define WSTR(s) u##s
#endif

/* Exported functions get C linkage; the .def file decides visibility. */
#ifdef __cplusplus
#define PDEXPORT extern "C"
#else
#define PDEXPORT
#endif
