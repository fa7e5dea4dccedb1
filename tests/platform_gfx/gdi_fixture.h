// A memory DC over a white 24 bpp DIB section, and ways to read it back.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include "pdplat/testapi.h"

#include <string>
#include <vector>

// Gives a test a memory DC with a white 24-bit bitmap selected and turns what is drawn there into
// strings, bounds or colours to compare. SetUp makes a 16 by 16 canvas; calling Make again
// replaces the DC too, so pens, brushes, modes and clipping return to their defaults and must be
// set again. Pic and Ink read through Px and count any colour but pure white as drawn.
class GdiCanvas : public ::testing::Test {
protected:
    void SetUp() override { Make(16, 16); }
    void TearDown() override { Free(); }

    void Make(int w, int h, bool topDown = true)
    {
        Free();
        w_ = w;
        h_ = h;
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = topDown ? -h : h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        bm_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
        ASSERT_NE(bm_, nullptr);
        old_ = SelectObject(dc_, bm_);
        ASSERT_NE(old_, nullptr);
        RECT all = {0, 0, w, h};
        FillRect(dc_, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    void Free()
    {
        if (dc_) {
            // A bitmap still selected into a DC cannot be deleted, so the DC's first bitmap goes
            // back in before bm_ is deleted.
            SelectObject(dc_, old_);
            DeleteDC(dc_);
            DeleteObject(bm_);
            // The null marks the canvas as freed, so a second Free, or the one inside the first
            // Make, does nothing.
            dc_ = nullptr;
        }
    }
    COLORREF Px(int x, int y) { return PdGdiGetPixel(dc_, x, y); }
    // '#' where the pixel is not white, '.' where it is; w x h from (0, 0).
    std::vector<std::string> Pic(int w = -1, int h = -1)
    {
        if (w < 0)
            w = w_;
        if (h < 0)
            h = h_;
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string r;
            for (int x = 0; x < w; ++x)
                r += Px(x, y) == RGB(255, 255, 255) ? '.' : '#';
            rows.push_back(r);
        }
        return rows;
    }
    // Bounds of the non-white pixels.
    RECT Ink()
    {
        RECT r = {0, 0, 0, 0};
        bool any = false;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (Px(x, y) != RGB(255, 255, 255)) {
                    // The first hit seeds the box. Right and bottom are exclusive: a lone pixel at
                    // (2, 3) gives {2, 3, 3, 4}, and a blank canvas gives all zeros.
                    if (!any)
                        r = RECT{x, y, x + 1, y + 1};
                    any = true;
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }

    HDC dc_ = nullptr;
    HBITMAP bm_ = nullptr;
    HGDIOBJ old_ = nullptr;
    void *bits_ = nullptr;
    int w_ = 0, h_ = 0;
};

inline bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
