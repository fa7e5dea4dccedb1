// Built-in window classes ("Button", "Edit", "ComboBox", "SysListView32",
// ...).  Each control's source declares its class once, at load, with a
// PdSystemClassRegistrar; the window core keeps every declared class as a
// system class, found by name from any module like the dialog class.
#pragma once
#include <windows.h>

struct PdSystemClass {
    LPCWSTR name;   // the class name, matched without regard to case
    WNDPROC proc;   // the class's window procedure
    UINT style;     // CS_* bits
    int cbWndExtra; // extra window bytes
    HBRUSH hbrBackground; // NULL, a brush, or (HBRUSH)(COLOR_* + 1)
};

// Adds a system class; a second declaration of the same name is ignored.
void PdDeclareSystemClass(const PdSystemClass &cls);

struct PdSystemClassRegistrar {
    explicit PdSystemClassRegistrar(const PdSystemClass &cls) { PdDeclareSystemClass(cls); }
};
