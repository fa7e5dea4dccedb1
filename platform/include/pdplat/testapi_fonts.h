/* Test API: the installed fonts.
 *
 * By default every face of the platform's face map whose font file is on
 * the machine is installed.  Tests narrow that list (down to nothing) and
 * install font files they build themselves. */
#pragma once
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Keeps only the named faces installed, for enumeration and font mapping
 * alike (names as listed or in their Japanese form); count 0 leaves none. */
PDAPI void PdFontSetFaceList(const LPCWSTR *names, ULONG count);
/* Installs every face of the map again and drops added font files. */
PDAPI void PdFontResetFaces(void);
/* Installs face 'index' of a font file (a collection holds several) as a
 * TrueType face of the given name with a regular style.  FALSE when the
 * file holds no such scalable face or the name is empty or too long. */
PDAPI BOOL PdFontAddFile(LPCWSTR face, const char *linuxPath, ULONG index);

#ifdef __cplusplus
}
#endif
