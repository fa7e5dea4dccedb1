// What a page capture shows of the page's pictures: the preview pane
// (paper, quality or printer view) and the settings icon panel, judged by
// their pixels in the capture.
#pragma once
#include "../platform_common/uifixture.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>
#include <string>

namespace panepicture {

// The pane of a page: the paper view's 1235, the printer pages' 1104 or the
// quality pane 1236.
inline HWND Pane(HWND page)
{
    for (int id : {IDC_PREVIEW, IDC_SUMMARY, IDC_QUALITY_PREVIEW})
        if (HWND h = GetDlgItem(page, id); h && IsWindowVisible(h))
            return h;
    return nullptr;
}

// The pane in the capture of the sheet: framed sunken (shadow on the left,
// light at the bottom), a picture of many colours inside, and no black box
// over it.
inline ::testing::AssertionResult PaneShowsAPicture(const std::string &png, HWND sheet, HWND page)
{
    HWND pane = Pane(page);
    if (!pane)
        return ::testing::AssertionFailure() << "the page has no pane";
    const uifx::PngRegion p(png, sheet, pane);
    if (!p.Loaded() || p.W() < 20 || p.H() < 20)
        return ::testing::AssertionFailure() << "the pane is not in " << png;
    if (p.At(1, p.H() / 2) != GetSysColor(COLOR_BTNSHADOW) || p.At(p.W() / 2, p.H() - 2) != GetSysColor(COLOR_3DLIGHT))
        return ::testing::AssertionFailure() << "no sunken frame round the pane";
    if (p.Colours() < 8)
        return ::testing::AssertionFailure() << "only " << p.Colours() << " colours in the pane: no picture";
    const int black = p.SolidBoxShare(RGB(0, 0, 0));
    if (black >= 10)
        return ::testing::AssertionFailure() << "a black box over " << black << " % of the pane";
    return ::testing::AssertionSuccess();
}

// The settings icon panel in the capture: its icons, of more colours than
// the panel's face, in a grid over most of the panel.
inline ::testing::AssertionResult IconPanelShowsIcons(const std::string &png, HWND sheet, HWND page)
{
    HWND panel = GetDlgItem(page, IDC_SETTING_ICON_PANEL);
    if (!panel || !IsWindowVisible(panel))
        return ::testing::AssertionFailure() << "no icon panel";
    const uifx::PngRegion p(png, sheet, panel);
    if (!p.Loaded() || p.W() < 20 || p.H() < 20)
        return ::testing::AssertionFailure() << "the icon panel is not in " << png;
    if (p.Colours() < 4)
        return ::testing::AssertionFailure() << "only " << p.Colours() << " colours in the icon panel";
    const COLORREF face = p.At(p.W() / 2, 1);
    const RECT icons = p.InkBox(face, 3);
    if ((icons.right - icons.left) * 2 < p.W() || (icons.bottom - icons.top) * 2 < p.H())
        return ::testing::AssertionFailure() << "the icons cover " << icons.right - icons.left << " x "
                                             << icons.bottom - icons.top << " of " << p.W() << " x " << p.H();
    const int black = p.SolidBoxShare(RGB(0, 0, 0));
    if (black >= 10)
        return ::testing::AssertionFailure() << "a black box over " << black << " % of the icon panel";
    return ::testing::AssertionSuccess();
}

}  // namespace panepicture
