/* The Windows build's winddi.h includes the Direct3D driver interface, which
 * the mingw-w64 headers lack and the printer driver does not use. */
#pragma once
