// Canvases, and captures against reference pictures (see uifixture.h).
#include "uifixture.h"

#include <png.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

namespace uifx {

namespace {

// A decoded PNG with four bytes per pixel and rows packed without padding, so pixel (x, y) starts
// at (y * w + x) * 4. The comparison and the pixel readers below all index it that way.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};

// The size is stored last, so after a failure w and h keep their earlier values even if the pixel
// buffer was already resized. Callers must go by the return value.
bool Read(const std::string &path, Picture &out)
{
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    // The format has to be set between the two libpng calls: it makes the library convert any kind
    // of PNG to RGBA, and PNG_IMAGE_SIZE depends on it. The stride of 0 passed below asks for
    // tightly packed rows.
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
    // Buffered data may not reach the disk until the close, so a failure here counts as a failed
    // copy.
    if (out && fclose(out) != 0)
        ok = false;
    return ok;
}

} // namespace

::testing::AssertionResult MatchesReference(const std::string &capture, const std::string &reference, int tolerance,
                                            long allowed)
{
    // When the variable starts with 1, the capture first replaces the reference. The comparison
    // then still runs, against the fresh copy.
    const char *update = getenv("PD_UPDATE_REFERENCE");
    if (update && *update == '1' && !Copy(capture, reference))
        return ::testing::AssertionFailure() << "cannot write " << reference;
    Picture a, b;
    if (!Read(capture, a))
        return ::testing::AssertionFailure() << "cannot read the capture " << capture;
    if (!Read(reference, b))
        return ::testing::AssertionFailure() << "cannot read the reference " << reference;
    // The loop below uses one offset for both pictures, so differing sizes must be turned away
    // before it.
    if (a.w != b.w || a.h != b.h)
        return ::testing::AssertionFailure() << "the capture " << capture << " is " << a.w << "x" << a.h
                                             << ", the reference " << reference << " " << b.w << "x" << b.h;
    long differing = 0;
    int worst = 0;
    // A pixel's difference is the largest one among its four channels, alpha included. With a
    // tolerance of 2, channel differences of 1, 3, 0 and 0 give 3 and count as one differing
    // pixel.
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
    // A negative height makes the rows run from the top down, so row 0 is the top and At can index
    // with y * w_ + x. At 32 bits per pixel the rows need no padding.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    bm_ = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    bits_ = (const DWORD *)bits;
    dc_ = CreateCompatibleDC(NULL);
    // The bitmap first held by the DC is kept because it must be selected back before ours can be
    // released.
    old_ = SelectObject(dc_, bm_);
}

Canvas::Canvas(int w, int h, COLORREF fill) : Canvas(w, h)
{
    Fill(RECT{0, 0, w, h}, fill);
}

Canvas::~Canvas()
{
    // TakeBitmap also frees the DC. It returns null if a caller has already taken the bitmap, and
    // then the caller is the one to delete it.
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
    // 0xFFFFFFFF cannot be a real colour, since RGB leaves the top byte zero. It also comes back
    // for any point once the bitmap has been taken.
    if (!bits_ || x < 0 || y < 0 || x >= w_ || y >= h_)
        return 0xFFFFFFFF;
    DWORD px = bits_[(size_t)y * w_ + x]; // 0x00RRGGBB
    // The bitmap stores red in the higher byte and COLORREF stores it in the lowest, so 0x00FF8000
    // becomes 0x000080FF.
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

// The values are raw bitmap pixels with red above blue, so they do not compare directly with the
// COLORREFs from At.
std::vector<uint32_t> Canvas::Pixels() const
{
    if (!bits_)
        return {};
    return std::vector<uint32_t>(bits_, bits_ + (size_t)w_ * h_);
}

HBITMAP Canvas::TakeBitmap()
{
    if (dc_) {
        // A bitmap still selected into a DC cannot be deleted, so it is swapped out before the DC
        // goes.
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

// Alpha is ignored here: a fully transparent pixel still gives its stored colour. Use Covered to
// tell whether a pixel was painted.
COLORREF PngImage::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_)
        return 0xFFFFFFFF;
    const unsigned char *px = &rgba_[((size_t)y * w_ + x) * 4];
    return RGB(px[0], px[1], px[2]);
}

bool PngImage::Covered(int x, int y) const
{
    return x >= 0 && y >= 0 && x < w_ && y < h_ && rgba_[((size_t)y * w_ + x) * 4 + 3] != 0;
}

// The whole file is decoded on each call, so PngImage suits reading many points better.
COLORREF PngPixel(const std::string &path, int x, int y)
{
    Picture p;
    if (!Read(path, p) || x < 0 || y < 0 || x >= p.w || y >= p.h)
        return 0xFFFFFFFF;
    const unsigned char *px = &p.rgba[((size_t)y * p.w + x) * 4];
    return RGB(px[0], px[1], px[2]);
}

// A null part becomes an empty rectangle, which the other constructor turns away before computing
// a position.
PngRegion::PngRegion(const std::string &png, HWND captured, HWND part)
    : PngRegion(png, captured, [part] {
          RECT r = {0, 0, 0, 0};
          if (part)
              GetWindowRect(part, &r);
          return r;
      }())
{
}

PngRegion::PngRegion(const std::string &png, HWND captured, const RECT &r) : image_(png)
{
    RECT outer = {};
    if (!captured || !GetWindowRect(captured, &outer) || IsRectEmpty(&r))
        return;
    // Both rectangles are in screen coordinates, and the picture's first pixel is taken to be the
    // window's top left corner. With the window at 100 and the part at 130, the region starts at
    // 30; a part 200 wide in a picture 180 wide is cut to 150.
    x0_ = r.left - outer.left;
    y0_ = r.top - outer.top;
    w_ = std::min<int>(r.right - r.left, image_.W() - x0_);
    h_ = std::min<int>(r.bottom - r.top, image_.H() - y0_);
    // A part that starts left of or above the picture empties the region and is not trimmed.
    if (x0_ < 0 || y0_ < 0 || w_ <= 0 || h_ <= 0)
        w_ = h_ = 0;
}

COLORREF PngRegion::At(int x, int y) const
{
    // Transparent pixels give the same value as points outside, so the measurements below treat
    // both alike.
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || !image_.Covered(x0_ + x, y0_ + y))
        return 0xFFFFFFFF;
    return image_.At(x0_ + x, y0_ + y);
}

long PngRegion::Count(COLORREF c) const
{
    long n = 0;
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++)
            n += At(x, y) == c;
    return n;
}

size_t PngRegion::Colours() const
{
    std::vector<COLORREF> seen;
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++)
            seen.push_back(At(x, y));
    // std::unique drops equal neighbours only, so the values must be sorted first. Uncovered
    // pixels together count as one colour.
    std::sort(seen.begin(), seen.end());
    return (size_t)(std::unique(seen.begin(), seen.end()) - seen.begin());
}

RECT PngRegion::InkBox(COLORREF background, int inset) const
{
    // Uncovered pixels differ from any real background and so count as ink. An inset that leaves
    // no area makes BoxOf search the whole region.
    return BoxOf([background](COLORREF c) { return c != background; }, {inset, inset, w_ - inset, h_ - inset});
}

// The right and bottom edges are exclusive, so a single match at (4, 7) gives {4, 7, 5, 8}. No
// match gives an empty rectangle.
RECT PngRegion::BoxOf(const std::function<bool(COLORREF)> &pick, RECT within) const
{
    if (IsRectEmpty(&within))
        within = {0, 0, w_, h_};
    RECT box = {0, 0, 0, 0};
    bool any = false;
    for (int y = std::max<int>(within.top, 0); y < std::min<int>(within.bottom, h_); y++)
        for (int x = std::max<int>(within.left, 0); x < std::min<int>(within.right, w_); x++) {
            if (!pick(At(x, y)))
                continue;
            if (!any) {
                box = {x, y, x + 1, y + 1};
                any = true;
            }
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
}

// White counts as open when the square around it, 2 * reach + 1 pixels on a side, holds no black.
// This leaves out white close to lines and letters. The callback is asked for points up to reach
// outside the area when inset is smaller, so it must answer for those too.
RECT OpenWhiteBoxOf(int w, int h, const std::function<COLORREF(int, int)> &at, int reach, int inset)
{
    RECT box = {0, 0, 0, 0};
    for (int y = inset; y < h - inset; y++)
        for (int x = inset; x < w - inset; x++) {
            if (at(x, y) != RGB(255, 255, 255))
                continue;
            bool dark = false;
            for (int dy = -reach; dy <= reach && !dark; dy++)
                for (int dx = -reach; dx <= reach && !dark; dx++)
                    dark = at(x + dx, y + dy) == RGB(0, 0, 0);
            if (dark)
                continue;
            RECT px = {x, y, x + 1, y + 1};
            if (IsRectEmpty(&box))
                box = px;
            else
                UnionRect(&box, &box, &px);
        }
    return box;
}

RECT PngRegion::OpenWhiteBox(int reach, int inset) const
{
    return OpenWhiteBoxOf(w_, h_, [this](int x, int y) { return At(x, y); }, reach, inset);
}

IconPlace ReadIconPlace(const PngRegion &icon)
{
    IconPlace out;
    const RECT red = icon.BoxOf([](COLORREF c) { return GetRValue(c) > 160 && GetGValue(c) < 90 && GetBValue(c) < 90; });
    out.anyRed = red.right > red.left;
    // The red box must span at least half the icon both ways, so a 32 by 32 icon needs 16 by 16. A
    // small red detail sets anyRed alone.
    out.sign = (red.right - red.left) * 2 >= icon.W() && (red.bottom - red.top) * 2 >= icon.H();
    long dark = 0;
    // Uncovered pixels read as 255 in each channel, so they are not counted as dark.
    for (int y = 0; y < icon.H(); y++)
        for (int x = 0; x < icon.W(); x++)
            dark += GetRValue(icon.At(x, y)) + GetGValue(icon.At(x, y)) + GetBValue(icon.At(x, y)) < 60;
    out.black = dark * 2 >= (long)icon.W() * icon.H();
    return out;
}

SliderTicks ReadSliderTicks(const PngRegion &slider, COLORREF ink, bool vertical)
{
    SliderTicks out;
    const int across = vertical ? slider.W() : slider.H(), along = vertical ? slider.H() : slider.W();
    // Each line parallel to the slider is scanned, from just past the middle to the far edge, and
    // the one with the most separate runs of ink wins. On a tie the line with the longer run is
    // taken.
    for (int a = across / 2 + 2; a < across; ++a) {
        int marks = 0, run = 0, longest = 0;
        for (int i = 0; i < along; ++i) {
            const bool dark = (vertical ? slider.At(a, i) : slider.At(i, a)) == ink;
            // A mark is counted where a run begins, so this must come before run is updated.
            marks += dark && run == 0;
            run = dark ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (marks > out.marks || (marks == out.marks && longest > out.longest))
            out.marks = marks, out.longest = longest;
    }
    return out;
}

// The area is this region's own. Where the other is smaller its pixels read as uncovered and
// differ from covered ones; where it is larger the excess goes unseen.
long PngRegion::Differing(const PngRegion &other) const
{
    long n = 0;
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++)
            n += At(x, y) != other.At(x, y);
    return n;
}

int PngRegion::SolidBoxShare(COLORREF c) const
{
    if (w_ <= 0 || h_ <= 0)
        return 0;
    // Per column, how many pixels of the colour end at this row; the
    // largest rectangle under that histogram, row by row.
    std::vector<int> run(w_, 0);
    long long best = 0;
    for (int y = 0; y < h_; y++) {
        for (int x = 0; x < w_; x++)
            run[x] = At(x, y) == c ? run[x] + 1 : 0;
        for (int x = 0; x < w_; x++) {
            int height = run[x];
            // The box grows to the right from x, and its height drops to the shortest column met.
            // For runs 3, 1, 2 the areas from the first column are 3, 2 and 3, so the best is 3,
            // which in a 3 by 3 region is a share of 33 percent.
            for (int x2 = x; x2 < w_ && height > 0; x2++) {
                height = std::min(height, run[x2]);
                best = std::max<long long>(best, (long long)height * (x2 - x + 1));
            }
        }
    }
    return (int)(best * 100 / ((long long)w_ * h_));
}

} // namespace uifx
