// Canvases, and captures against reference pictures (see uifixture.h).
#include "uifixture.h"

#include <png.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

namespace uifx {

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};

bool Read(const std::string &path, Picture &out)
{
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    img.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, NULL, out.rgba.data(), 0, NULL)) {
        png_image_free(&img);
        return false;
    }
    out.w = (int)img.width;
    out.h = (int)img.height;
    return true;
}

bool Copy(const std::string &from, const std::string &to)
{
    FILE *in = fopen(from.c_str(), "rb");
    if (!in)
        return false;
    FILE *out = fopen(to.c_str(), "wb");
    bool ok = out != nullptr;
    char buf[4096];
    size_t n;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0)
        ok = fwrite(buf, 1, n, out) == n;
    fclose(in);
    if (out && fclose(out) != 0)
        ok = false;
    return ok;
}

} // namespace

::testing::AssertionResult MatchesReference(const std::string &capture, const std::string &reference, int tolerance,
                                            long allowed)
{
    const char *update = getenv("PD_UPDATE_REFERENCE");
    if (update && *update == '1' && !Copy(capture, reference))
        return ::testing::AssertionFailure() << "cannot write " << reference;
    Picture a, b;
    if (!Read(capture, a))
        return ::testing::AssertionFailure() << "cannot read the capture " << capture;
    if (!Read(reference, b))
        return ::testing::AssertionFailure() << "cannot read the reference " << reference;
    if (a.w != b.w || a.h != b.h)
        return ::testing::AssertionFailure() << "the capture " << capture << " is " << a.w << "x" << a.h
                                             << ", the reference " << reference << " " << b.w << "x" << b.h;
    long differing = 0;
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int d = 0;
        for (size_t k = 0; k < 4; k++) {
            int e = (int)a.rgba[i + k] - (int)b.rgba[i + k];
            d = std::max(d, e < 0 ? -e : e);
        }
        worst = std::max(worst, d);
        if (d > tolerance)
            differing++;
    }
    if (differing > allowed)
        return ::testing::AssertionFailure() << differing << " pixels differ (by up to " << worst << ") from "
                                             << reference << "; the capture is " << capture;
    return ::testing::AssertionSuccess();
}

Canvas::Canvas(int w, int h) : w_(w), h_(h)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    bm_ = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    bits_ = (const DWORD *)bits;
    dc_ = CreateCompatibleDC(NULL);
    old_ = SelectObject(dc_, bm_);
}

Canvas::Canvas(int w, int h, COLORREF fill) : Canvas(w, h)
{
    Fill(RECT{0, 0, w, h}, fill);
}

Canvas::~Canvas()
{
    if (HBITMAP bm = TakeBitmap())
        DeleteObject(bm);
}

void Canvas::Fill(const RECT &r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc_, &r, b);
    DeleteObject(b);
}

COLORREF Canvas::At(int x, int y) const
{
    if (!bits_ || x < 0 || y < 0 || x >= w_ || y >= h_)
        return 0xFFFFFFFF;
    DWORD px = bits_[(size_t)y * w_ + x]; // 0x00RRGGBB
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

HBITMAP Canvas::TakeBitmap()
{
    if (dc_) {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        dc_ = NULL;
    }
    HBITMAP bm = bm_;
    bm_ = NULL;
    bits_ = nullptr;
    return bm;
}

PngImage::PngImage(const std::string &path)
{
    Picture p;
    if (Read(path, p)) {
        w_ = p.w;
        h_ = p.h;
        rgba_ = std::move(p.rgba);
    }
}

COLORREF PngImage::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_)
        return 0xFFFFFFFF;
    const unsigned char *px = &rgba_[((size_t)y * w_ + x) * 4];
    return RGB(px[0], px[1], px[2]);
}

COLORREF PngPixel(const std::string &path, int x, int y)
{
    Picture p;
    if (!Read(path, p) || x < 0 || y < 0 || x >= p.w || y >= p.h)
        return 0xFFFFFFFF;
    const unsigned char *px = &p.rgba[((size_t)y * p.w + x) * 4];
    return RGB(px[0], px[1], px[2]);
}

} // namespace uifx
