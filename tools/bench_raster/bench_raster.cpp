// Raster core benchmark: an A4 page at 600 dpi, 24 bpp, bottom-up.
//   1. 10,000 random rectangles (solid brushes, common ROPs)
//   2. 1,000 random paths: polygons, ellipses and curves, filled by both
//      rules and stroked with cosmetic and wide pens
//   3. a 2,000 x 2,000 image stretched onto the whole page with HALFTONE
//      (and with COLORONCOLOR for comparison)
//   4. an engine path (the DDI's PATHOBJ) of 100,000 lines and 100,000
//      Beziers in alternating records, as a page-wide polyline makes one
// Prints the time of each part and pixels per second (pixels of the areas
// drawn; for the path, records per second).  Usage: bench_raster [out.png]
// (writes the final page when given)
#include "raster/raster.h"
#include "pdplat/testapi_ddi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace raster;

namespace {

const int32_t kW = 4960, kH = 7016;  // 210 x 297 mm at 600 dpi

double Seconds(std::chrono::steady_clock::time_point a)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

void Report(const char *what, double sec, double pixels)
{
    std::printf("%-44s %8.3f s  %10.1f Mpixel  %9.1f Mpixel/s\n", what, sec, pixels / 1e6, pixels / sec / 1e6);
}

}  // namespace

int main(int argc, char **argv)
{
    BitmapStore page;
    if (!page.Create(kW, kH, Format::Bgr24(), false)) {
        std::fprintf(stderr, "no memory for the page\n");
        return 1;
    }
    std::mt19937 rng(12345);
    auto rnd = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };

    // 1. Rectangles.
    {
        const uint32_t rops[] = {0xF0, 0xF0, 0xF0, 0xF0, 0x5A, 0xA0, 0xFA, 0x55};
        double pixels = 0;
        auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < 10000; ++i) {
            int32_t w = rnd(1, 1200), h = rnd(1, 1200);
            int32_t x = rnd(-200, kW - w / 2), y = rnd(-200, kH - h / 2);
            RECTL r{x, y, x + w, y + h};
            Brush b;
            b.color = (uint32_t)rnd(0, 0xFFFFFF);
            FillRects(page.view, &r, 1, b, rops[rnd(0, 7)], nullptr);
            // Pixels on the page.
            double cw = std::min(r.right, kW) - std::max(r.left, 0), ch = std::min(r.bottom, kH) - std::max(r.top, 0);
            if (cw > 0 && ch > 0)
                pixels += cw * ch;
        }
        Report("10,000 rectangles", Seconds(t), pixels);
    }

    // 2. Paths.
    {
        double pixels = 0;
        auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i) {
            int32_t cx = rnd(0, kW), cy = rnd(0, kH), rad = rnd(20, 600);
            Path p;
            switch (i % 3) {
            case 0: {  // a star-like polygon
                int n = rnd(3, 12);
                p.MoveTo(PointFx{(cx + rnd(-rad, rad)) * 16, (cy + rnd(-rad, rad)) * 16});
                for (int k = 1; k < n; ++k)
                    p.LineTo(PointFx{(cx + rnd(-rad, rad)) * 16, (cy + rnd(-rad, rad)) * 16});
                p.CloseFigure();
                break;
            }
            case 1:
                p.AddEllipse((cx - rad) * 16, (cy - rad / 2) * 16, (cx + rad) * 16, (cy + rad / 2) * 16);
                break;
            default:
                p.MoveTo(PointFx{(cx - rad) * 16, cy * 16});
                p.BezierTo(PointFx{(cx - rad / 2) * 16, (cy - rad) * 16}, PointFx{(cx + rad / 2) * 16, (cy + rad) * 16},
                           PointFx{(cx + rad) * 16, cy * 16});
                p.BezierTo(PointFx{(cx + rad / 2) * 16, (cy + 2 * rad) * 16},
                           PointFx{(cx - rad / 2) * 16, (cy - 2 * rad) * 16}, PointFx{(cx - rad) * 16, cy * 16});
                p.CloseFigure();
                break;
            }
            Brush fill, line;
            fill.color = (uint32_t)rnd(0, 0xFFFFFF);
            line.color = (uint32_t)rnd(0, 0xFFFFFF);
            FillPath(page.view, p, (i & 1) ? FillRule::Winding : FillRule::Alternate, fill, 0xF0, nullptr);
            Pen pen;
            if (i % 4) {
                pen.cosmetic = false;
                pen.width = rnd(2, 40);
                pen.join = (LineJoin)(i % 3);
                pen.cap = (LineCap)((i / 3) % 3);
                if (i % 5 == 0)
                    pen.dashes = {30.0, 15.0};
            }
            StrokePath(page.view, p, pen, line, 0xF0, nullptr);
            pixels += 4.0 * rad * rad;
        }
        Report("1,000 paths (fill + stroke), box area", Seconds(t), pixels);
    }

    // 3. Stretching.
    {
        BitmapStore img;
        img.Create(2000, 2000, Format::Bgr24(), false);
        for (int32_t y = 0; y < 2000; ++y)
            for (int32_t x = 0; x < 2000; ++x)
                SetPixelValue(img.view, x, y, RgbOf(x * 255 / 1999, y * 255 / 1999, (x ^ y) & 255));
        for (StretchMode mode : {StretchMode::Halftone, StretchMode::ColorOnColor}) {
            StretchParams p;
            p.dst = &page.view;
            p.dstRect = RECTL{0, 0, kW, kH};
            p.src = &img.view;
            p.srcRect = RECTL{0, 0, 2000, 2000};
            p.mode = mode;
            auto t = std::chrono::steady_clock::now();
            StretchBlt(p);
            Report(mode == StretchMode::Halftone ? "stretch 2000x2000 to A4, HALFTONE" : "stretch 2000x2000 to A4, COLORONCOLOR",
                   Seconds(t), (double)kW * kH);
        }
    }
    // 4. An engine path built record by record.
    {
        auto t = std::chrono::steady_clock::now();
        PATHOBJ *ppo = PdPathCreate();
        bool ok = ppo && PdPathMoveTo(ppo, 0, 0);
        for (int i = 0; ok && i < 100000; ++i) {
            FIX x = (FIX)(i % 4000) * 16;
            POINTFIX line = {x, 160};
            POINTFIX bez[3] = {{x + 4, 0}, {x + 8, 320}, {x + 12, 160}};
            ok = PdPathPolyLineTo(ppo, &line, 1) && PdPathPolyBezierTo(ppo, bez, 3);
        }
        double sec = Seconds(t);
        if (!ok || ppo->cCurves != 200000) {
            std::fprintf(stderr, "the engine path was not built\n");
            return 1;
        }
        std::printf("%-44s %8.3f s  %10u records  %9.0f records/s\n", "engine path, 100,000 lines + 100,000 Beziers",
                    sec, (unsigned)PdPathRecordCount(ppo), PdPathRecordCount(ppo) / sec);
        PdPathFree(ppo);
    }
    if (argc > 1 && !WritePng(page.view, argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
