// Whether a slider's ticks stand apart: a trackbar that draws its own
// ticks (TBS_AUTOTICKS) along its scale shows at most 20 intervals between
// them; more run together into a bar under a channel a hundred-odd pixels
// long.  Read from the control's own count of its ticks, so that it holds
// on the platform and on the real comctl32 under wine alike.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

namespace sliderticks {

constexpr int kMostIntervals = 20;

// The intervals between the ticks the slider draws by itself (its count of
// ticks, first and last among them, less one); 0 when it draws none of its
// own.
inline int Intervals(HWND slider)
{
    const DWORD style = (DWORD)GetWindowLongW(slider, GWL_STYLE);
    if (!(style & TBS_AUTOTICKS) || (style & TBS_NOTICKS))
        return 0;
    const int ticks = (int)SendMessageW(slider, TBM_GETNUMTICS, 0, 0);
    return ticks > 1 ? ticks - 1 : 0;
}

// The fault a slider shows, or an empty text when its ticks stand apart.
inline std::string Fault(HWND slider)
{
    const int n = Intervals(slider);
    if (n <= kMostIntervals)
        return {};
    return "slider draws its ticks " + std::to_string(n) + " intervals along its scale (at most " +
           std::to_string(kMostIntervals) + "): they run together into a bar";
}

}  // namespace sliderticks
