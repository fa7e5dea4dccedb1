// Icons and cursors of a module's resources come through a loader that the
// resource code installs; the icon object itself is CreateIconIndirect's.
#pragma once
#include <windows.h>

// Answers a new icon (or cursor) for a module's resource name, or NULL with
// the last error set.
typedef HICON (*PdModuleIconLoader)(HINSTANCE module, LPCWSTR name, BOOL cursor);
void PdSetModuleIconLoader(PdModuleIconLoader loader);
