// Icons and cursors of a module's resources come through a loader that the
// resource code installs; the icon object itself is CreateIconIndirect's.
#pragma once
#include <windows.h>

// Answers a new icon (or cursor) for a module's resource name at cx x cy
// (0: the chosen image's own size; LR_DEFAULTSIZE has been applied), or
// NULL with the last error set.
typedef HICON (*PdModuleIconLoader)(HINSTANCE module, LPCWSTR name, BOOL cursor, int cx, int cy, UINT flags);
void PdSetModuleIconLoader(PdModuleIconLoader loader);
