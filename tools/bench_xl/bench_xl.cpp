// bench_xl: encoding speed of the PCL XL encoder.
//   bench_xl [seconds per case]
// Two cases: a page of 100,000 path segments (lines of byte and 16-bit
// offsets, Bezier curves) written with WritePathObj; and a 600-dpi A4 page
// (4,960 x 7,016, 24-bit RGB) compressed row by row with delta row and with
// run-length, as the image writer frames the rows. Reports MB/s and the
// compression ratio (raw bytes / compressed bytes).
#include "pdbase.h"
#include "control/xlcontrol.h"
#include "pdevhelper.h"
#include "pdplat/testapi_ddi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

ULONGLONG g_sent;

BOOL WINAPI CountOnly(HANDLE, LPVOID, DWORD cb, LPDWORD pcb)
{
    g_sent += cb;
    *pcb = cb;
    return TRUE;
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

PATHOBJ *MakePath(int segments)
{
    std::mt19937 rng(1);
    PATHOBJ *ppo = PdPathCreate();
    int made = 0;
    while (made < segments) {
        FIX x = (FIX)(rng() % 4800) * 16, y = (FIX)(rng() % 6800) * 16;
        PdPathMoveTo(ppo, x, y);
        std::vector<POINTFIX> pts;
        int kind = rng() % 4;
        int n = 50;
        for (int i = 0; i < n; ++i) {
            LONG step = kind == 0 ? 400 : 1600;   // byte offsets or 16-bit offsets
            x += (FIX)((LONG)(rng() % (2 * step + 1)) - step);
            y += (FIX)((LONG)(rng() % (2 * step + 1)) - step);
            pts.push_back(POINTFIX{x, y});
        }
        if (kind == 3) {
            pts.resize(48);
            PdPathPolyBezierTo(ppo, pts.data(), 48);
            made += 16;
        } else {
            PdPathPolyLineTo(ppo, pts.data(), (ULONG)pts.size());
            made += n;
        }
        PdPathEndFigure(ppo, rng() % 2);
    }
    return ppo;
}

// A synthetic rendered page: white paper, solid blocks, a photograph-like
// gradient with noise, and lines of "text" strokes.
std::vector<BYTE> MakePage(int w, int h)
{
    std::vector<BYTE> px((size_t)w * h * 3, 0xFF);
    std::mt19937 rng(2);
    auto set = [&](int x, int y, BYTE r, BYTE g, BYTE b) {
        BYTE *p = &px[((size_t)y * w + x) * 3];
        p[0] = r; p[1] = g; p[2] = b;
    };
    for (int y = 400; y < 1400; ++y)
        for (int x = 300; x < 4600; ++x)
            set(x, y, 0x20, 0x40, 0xA0);
    for (int y = 1800; y < 4200; ++y)
        for (int x = 600; x < 4300; ++x)
            set(x, y, (BYTE)((x / 15 + rng() % 6) & 0xFF), (BYTE)((y / 10 + rng() % 6) & 0xFF),
                (BYTE)(((x + y) / 25) & 0xFF));
    for (int line = 0; line < 40; ++line) {
        int y0 = 4500 + line * 60;
        for (int x = 300; x < 4600; ++x) {
            if ((x / 23) % 5 == 4)
                continue;   // word gaps
            for (int y = y0; y < y0 + 36; ++y)
                if ((x * 7 + y * 3) % 11 < 3)
                    set(x, y, 0, 0, 0);
        }
    }
    return px;
}

}  // namespace

int main(int argc, char **argv)
{
    double seconds = argc > 1 ? atof(argv[1]) : 2.0;
    // A PDEV of the sample printer at 600 dpi, made as a job makes it; its
    // bytes are counted instead of spooled.
    pdevtest::TestPdev job;
    if (!job.Open()) {
        fprintf(stderr, "bench_xl: no PDEV (error %u)\n", (unsigned)GetLastError());
        return 1;
    }
    XLPDEV *pdev = job.pdev;
    pdev->pRun->out.pfnWrite = CountOnly;
    XLENC *pe = PdevEnc(pdev);

    // ---- paths -----------------------------------------------------------
    const int kSegments = 100000;
    PATHOBJ *ppo = MakePath(kSegments);
    int runs = 0;
    g_sent = 0;
    double t0 = Now(), t1;
    do {
        WritePathObj(pe, ppo, FALSE);
        FlushSpoolData(pdev);
        ++runs;
        t1 = Now();
    } while (t1 - t0 < seconds);
    double perPage = (t1 - t0) / runs;
    printf("paths: %d segments a page, %.2f ms a page, %.1f M segments/s, %.1f MB/s of PCL XL (%.2f bytes a segment)\n",
           kSegments, perPage * 1e3, kSegments / perPage / 1e6, g_sent / (t1 - t0) / 1e6,
           (double)g_sent / runs / kSegments);
    PdPathFree(ppo);

    // ---- raster -------------------------------------------------------------
    const int W = 4960, H = 7016;
    const size_t row = (size_t)W * 3, padded = (row + 3) & ~(size_t)3;
    std::vector<BYTE> page = MakePage(W, H);
    std::vector<BYTE> out(padded * 6);
    std::vector<BYTE> padRow(padded, 0);
    double raw = (double)row * H;

    for (int method = 0; method < 2; ++method) {
        runs = 0;
        size_t compressed = 0;
        t0 = Now();
        do {
            compressed = 0;
            for (int y = 0; y < H; ++y) {
                const BYTE *r = &page[(size_t)y * row];
                if (method == 0) {
                    DWORD n = y == 0 ? CompressFirstDeltaRow(r, out.data(), (DWORD)row)
                                     : CompressDeltaRow(r, r - row, out.data(), (DWORD)row);
                    compressed += 2 + n;   // each row carries its 16-bit count
                } else {
                    memcpy(padRow.data(), r, row);
                    compressed += CompressRunLength(out.data(), padRow.data(), (DWORD)padded);
                }
            }
            ++runs;
            t1 = Now();
        } while (t1 - t0 < seconds);
        double perPage2 = (t1 - t0) / runs;
        printf("%s: A4 600 dpi RGB (%.1f MB), %.1f ms a page, %.0f MB/s, ratio %.1f : 1 (%zu bytes)\n",
               method == 0 ? "delta row" : "run-length", raw / 1e6, perPage2 * 1e3, raw / perPage2 / 1e6,
               raw / compressed, compressed);
    }
    job.Close();
    return 0;
}
