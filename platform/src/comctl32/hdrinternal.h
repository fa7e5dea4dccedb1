// What HDM_LAYOUT writes through HDLAYOUT.pwpos: the window position record
// of the window core (hwnd, insert-after, x, y, cx, cy, flags).
#pragma once
#include <windows.h>

struct PdHeaderPos {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
static_assert(sizeof(PdHeaderPos) == 40, "the window position record is 40 bytes");
