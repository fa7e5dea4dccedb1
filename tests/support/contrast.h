// How far a text stands out from its background: the contrast of two
// colours as their relative luminances give it, and the least a selected
// list row's text must have.  Plain arithmetic, shared by the layout check
// on the platform and the checks of the Windows build under wine.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace contrast {

// The relative luminance of a colour (0x00RRGGBB), its channels made
// linear from sRGB.
inline double Luminance(uint32_t c)
{
    auto lin = [](unsigned v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin((c >> 16) & 0xFF) + 0.7152 * lin((c >> 8) & 0xFF) + 0.0722 * lin(c & 0xFF);
}

// How far two colours stand apart: (lighter + 0.05) / (darker + 0.05) of
// their luminances, from 1 (the same) to 21 (black on white).
inline double Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The least contrast of a selected row's text on its background: 4.5 : 1,
// or what the system's own selection colours give when they give less
// (highlight text on the highlight: white on (0, 120, 215) comes to 4.499,
// and wine's white on (48, 150, 250) to 3.1), since a list can do no
// better than the system's selection.
constexpr double kLeastRowContrast = 4.5;

inline double LeastRowContrast(uint32_t highlightText, uint32_t highlight)
{
    return std::min(kLeastRowContrast, Contrast(highlightText, highlight));
}

inline bool Reads(double ratio, double least)
{
    return ratio >= least - 1e-9;
}

inline std::string Rgb(uint32_t c)
{
    return "(" + std::to_string((c >> 16) & 0xFF) + ", " + std::to_string((c >> 8) & 0xFF) + ", " +
           std::to_string(c & 0xFF) + ")";
}

// "reads at 1.2 : 1, text (109, 109, 109) on (0, 120, 215)"
inline std::string Reading(uint32_t text, uint32_t back)
{
    char ratio[16];
    std::snprintf(ratio, sizeof ratio, "%.1f", Contrast(text, back));
    return std::string("reads at ") + ratio + " : 1, text " + Rgb(text) + " on " + Rgb(back);
}

}  // namespace contrast
