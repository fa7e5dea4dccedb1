// bench_image: the raster-image writer on whole 600-dpi A4 pages.
//   bench_image [runs] [JPEG quality]
// Two 4,960 x 7,016 24-bit pages, bottom-up as an application's bitmap
// arrives: a photograph and a scanned text page. Each goes through
// WriteImage with delta row, run-length (a device without delta row) and
// JPEG (through the built PDJPEGLB, 4:2:0), and is written as PNG (libpng
// defaults) and as JPEG by cjpeg at the same quality. Reports the
// best time of the runs as MB/s of raw pixels (w x h x 3) and the bytes a
// page takes.
#include "pdbase.h"
#include "xlout/xlout.h"
#include "pdplat/testapi.h"
#include "natimage.h"

#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct CountSink {
    XLSINK sink;
    unsigned long long bytes = 0;
    static BOOL Write(XLSINK *s, const void *, DWORD cb)
    {
        ((CountSink *)s)->bytes += cb;
        return TRUE;
    }
};

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const int W = 4960, H = 7016;

// A scanned text page: white paper with a speck of scanner noise in every
// fortieth pixel, lines of dark glyph strokes with soft edges, the margins
// of an A4 page.
std::vector<uint8_t> ScannedText()
{
    std::vector<uint8_t> px((size_t)W * H * 3, 0xFF);
    std::mt19937 rng(7);
    for (size_t i = 0; i < px.size(); i += 3) {
        if (rng() % 40)
            continue;
        int n = (int)(rng() % 12);
        px[i] = (uint8_t)(243 + n);
        px[i + 1] = (uint8_t)(243 + n);
        px[i + 2] = (uint8_t)(240 + n);
    }
    auto ink = [&](int x, int y, int cover) {   // cover 0-255
        uint8_t *p = &px[((size_t)y * W + x) * 3];
        for (int c = 0; c < 3; ++c)
            p[c] = (uint8_t)((p[c] * (255 - cover) + 35 * cover) / 255);
    };
    const int cellW = 42, cellH = 100, glyphH = 58;
    for (int line = 0; line < 62; ++line) {
        int y0 = 450 + line * cellH;
        int x = 470;
        while (x < W - 520) {
            if (rng() % 7 == 0) {   // a word gap
                x += cellW;
                continue;
            }
            // A glyph: two to four strokes, vertical, horizontal or slanted,
            // about six pixels wide, edges half covered.
            int strokes = 2 + (int)(rng() % 3);
            for (int s = 0; s < strokes; ++s) {
                int kind = (int)(rng() % 3);
                int ax = x + 4 + (int)(rng() % (cellW - 14)), len = 20 + (int)(rng() % (glyphH - 20));
                int ay = y0 + (int)(rng() % (glyphH - len + 1));
                for (int t = 0; t < len; ++t)
                    for (int d = -1; d <= 6; ++d) {
                        int cover = (d == -1 || d == 6) ? 110 : 255;
                        int gx, gy;
                        if (kind == 0) {
                            gx = ax + d, gy = ay + t;
                        } else if (kind == 1) {
                            gx = x + t * (cellW - 8) / len, gy = ay + d;
                        } else {
                            gx = ax + d - t / 3, gy = ay + t;
                        }
                        if (gx >= 0 && gx < W && gy >= 0 && gy < H)
                            ink(gx, gy, cover);
                    }
            }
            x += cellW;
        }
    }
    return px;
}

struct Page {
    const char *name;
    HSURF h;
    SURFOBJ *so;
};

// A bottom-up 24-bit engine bitmap of R, G, B rows (stored B, G, R).
Page MakePage(const char *name, const std::vector<uint8_t> &rgb)
{
    Page p = {name, (HSURF)EngCreateBitmap(SIZEL{W, H}, 0, BMF_24BPP, 0, nullptr), nullptr};
    p.so = EngLockSurface(p.h);
    for (int y = 0; y < H; ++y) {
        BYTE *row = (BYTE *)p.so->pvScan0 + (ptrdiff_t)y * p.so->lDelta;
        const uint8_t *src = &rgb[(size_t)y * W * 3];
        for (int x = 0; x < W; ++x) {
            row[3 * x] = src[3 * x + 2];
            row[3 * x + 1] = src[3 * x + 1];
            row[3 * x + 2] = src[3 * x];
        }
    }
    return p;
}

// The page as an ordinary PNG file: libpng's default filters and zlib's
// default level.
bool WritePng(const std::vector<uint8_t> &rgb, const std::string &path)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < H; ++y)
        png_write_row(png, (png_const_bytep)&rgb[(size_t)y * W * 3]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0;
}

long FileSize(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

void Report(const char *page, const char *method, double best, double bytes)
{
    double raw = (double)W * H * 3;
    printf("%-12s %-22s %8.1f MB/s %12.0f bytes a page  (%5.1f:1)\n", page, method, raw / best / 1e6, bytes,
           raw / bytes);
}

}  // namespace

int main(int argc, char **argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 3;
    int quality = argc > 2 ? atoi(argv[2]) : 75;
    if (runs < 1)
        runs = 1;
    PdSetDriverDir(PD_BIN_DIR);

    CountSink cs;
    static const XLSINKOPS kOps = {CountSink::Write};
    XlSinkInit(&cs.sink, &kOps);
    XLENC enc;
    XL_EncInit(&enc, &cs.sink);
    enc.dwResX = enc.dwResY = 600;
    enc.pfnLoadJpegModule = [] {
        return LoadLibraryW((LPCWSTR)u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDJPEGLB.DLL");
    };
    enc.nJpegSampling = JPEG_SAMPLING_420;
    enc.nJpegQuality = quality;

    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    HPALETTE dev = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    XLATEOBJ *xlo = PdXlateCreate(bgr, dev);

    std::vector<uint8_t> photoRgb = natimage::MakeRgb(W, H, 1), textRgb = ScannedText();
    Page pages[2] = {MakePage("photo", photoRgb), MakePage("scanned text", textRgb)};
    const std::vector<uint8_t> *rgbOf[2] = {&photoRgb, &textRgb};
    printf("A4 at 600 dpi: %d x %d, 24 bits, %.1f MB of pixels; best of %d runs; JPEG quality %d, 4:2:0\n", W, H,
           (double)W * H * 3 / 1e6, runs, quality);

    struct Method {
        const char *name;
        LONG code;
        BOOL delta;
    } methods[] = {
        {"delta row", eDeltaRowCompression, TRUE},
        {"run-length", eRLECompression, FALSE},
        {"JPEG (PDJPEGLB)", eJPEGCompression, TRUE},
    };
    char tmpl[] = "/tmp/bench_image_XXXXXX";
    const char *dir = mkdtemp(tmpl);
    for (int p = 0; p < 2; ++p) {
        Page &pg = pages[p];
        PdEngSurfaceSetPalette(pg.h, bgr);
        for (const Method &m : methods) {
            enc.nCompressMethod = m.code;
            enc.bDeltaRowAllowed = m.delta;
            double best = 1e30;
            unsigned long long bytes = 0;
            for (int r = 0; r < runs; ++r) {
                XL_ResetGSCacheForPage(&enc.gs, FALSE);
                cs.bytes = 0;
                SIZEL siz = {W, H};
                POINTL org = {0, 0};
                RECTL dst = {0, 0, W, H};
                double t0 = Now();
                if (!WriteImage(&enc, nullptr, pg.so, &siz, &org, &dst, xlo, FALSE, FALSE)) {
                    fprintf(stderr, "WriteImage failed\n");
                    return 1;
                }
                double t = Now() - t0;
                if (t < best)
                    best = t;
                bytes = cs.bytes;
            }
            Report(pg.name, m.name, best, (double)bytes);
        }
        if (!dir)
            continue;
        // PNG.
        std::string png = std::string(dir) + "/page.png";
        double best = 1e30;
        for (int r = 0; r < runs; ++r) {
            double t0 = Now();
            WritePng(*rgbOf[p], png);
            double t = Now() - t0;
            if (t < best)
                best = t;
        }
        Report(pg.name, "PNG", best, (double)FileSize(png));
        unlink(png.c_str());
        // cjpeg at the same quality and sampling, from a PPM file.
        std::string ppm = std::string(dir) + "/page.ppm", jpg = std::string(dir) + "/page.jpg";
        FILE *f = fopen(ppm.c_str(), "wb");
        if (f) {
            fprintf(f, "P6\n%d %d\n255\n", W, H);
            fwrite(rgbOf[p]->data(), 1, rgbOf[p]->size(), f);
            fclose(f);
            std::string cmd = std::string(PD_CJPEG) + " -quality " + std::to_string(quality) +
                              " -sample 2x2 -dct int -baseline -outfile " + jpg + " " + ppm;
            best = 1e30;
            for (int r = 0; r < runs && PD_CJPEG[0]; ++r) {
                double t0 = Now();
                if (system(cmd.c_str()) != 0)
                    break;
                double t = Now() - t0;
                if (t < best)
                    best = t;
            }
            if (best < 1e30)
                Report(pg.name, "cjpeg (whole program)", best, (double)FileSize(jpg));
            unlink(ppm.c_str());
            unlink(jpg.c_str());
        }
    }
    if (dir)
        rmdir(dir);
    PdXlateFree(xlo);
    EngDeletePalette(bgr);
    EngDeletePalette(dev);
    for (Page &pg : pages) {
        EngUnlockSurface(pg.so);
        EngDeleteSurface(pg.h);
    }
    XL_EncFree(&enc);
    return 0;
}
