// The first row a list scrolls to for a WM_VSCROLL request: a row, a page,
// the thumb's position, the top or the bottom (not yet kept within the
// list; the list clamps it).
#pragma once
#include <windows.h>

inline int PdScrollRequestTop(WPARAM wp, int top, int page, int count)
{
    switch (LOWORD(wp)) {
    case SB_LINEUP:
        return top - 1;
    case SB_LINEDOWN:
        return top + 1;
    case SB_PAGEUP:
        return top - page;
    case SB_PAGEDOWN:
        return top + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return (short)HIWORD(wp);
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return count;
    default:
        return top;
    }
}
