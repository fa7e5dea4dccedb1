// Times PDJPEGLB's two passes on an A4 page at 600 dpi (4,960 x 7,016,
// 24 bits, synthetic natural content, quality 75) for each sampling, and in
// the same run cjpeg -baseline -dct int -quality 75 -sample HxV on the same
// image written as a PPM, and prints the time and size ratios.
//
//   bench_jpeg [path of PDJPEGLB.DLL] [width height] [repeats]
#include "pdbase.h"
#include "jpegparam.h"
#include "natimage.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs a command line through the shell; returns its wall time in seconds.
double TimeCommand(const std::string &cmd)
{
    double t0 = Now();
    int rc = std::system(cmd.c_str());
    double t = Now() - t0;
    if (rc != 0) {
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
        std::exit(1);
    }
    return t;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string dll = argc > 1 && argv[1][0] ? argv[1] : std::string(PD_BIN_DIR) + "/PDJPEGLB.DLL";
    int w = argc > 3 ? std::atoi(argv[2]) : 4960;
    int h = argc > 3 ? std::atoi(argv[3]) : 7016;
    int repeats = argc > 4 ? std::atoi(argv[4]) : 3;

    void *mod = dlopen(dll.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mod) {
        std::fprintf(stderr, "cannot load %s: %s\n", dll.c_str(), dlerror());
        return 1;
    }
    auto encode = (PFN_JPEG_ENCODESTART)dlsym(mod, "Jpeg_EncodeStart");
    if (!encode) {
        std::fprintf(stderr, "no Jpeg_EncodeStart in %s\n", dll.c_str());
        return 1;
    }

    std::printf("image %d x %d, 24 bits, quality 75, best of %d runs\n", w, h, repeats);
    std::vector<uint8_t> rgb = natimage::MakeRgb(w, h, 7);

    // The PPM for cjpeg, and the bottom-up padded source for the encoder.
    char dir[] = "/tmp/bench_jpeg_XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string ppm = std::string(dir) + "/page.ppm", out = std::string(dir) + "/page.jpg";
    FILE *f = std::fopen(ppm.c_str(), "wb");
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);

    DWORD stride = ((DWORD)w * 24 + 31) / 32 * 4;
    std::vector<BYTE> src((size_t)stride * h);
    for (int y = 0; y < h; y++)
        std::copy(rgb.begin() + (size_t)y * w * 3, rgb.begin() + (size_t)(y + 1) * w * 3,
                  src.begin() + (size_t)(h - 1 - y) * stride);

    static const char *kSample[3] = {"2x2", "2x1", "1x1"};
    static const char *kName[3] = {"4:2:0", "4:2:2", "4:4:4"};
    int rc = 0;
    std::printf("%-6s %10s %10s %10s %8s %8s %10s %10s %7s\n", "samp", "size(s)", "encode(s)", "cjpeg(s)",
                "size/cj", "enc/cj", "bytes", "cj bytes", "bytes/cj");
    for (int s = 0; s < 3; s++) {
        JPEGPARAM p = {};
        p.pSrc = src.data();
        p.cbSrc = (DWORD)src.size();
        p.nWidth = (DWORD)w;
        p.nHeight = (DWORD)h;
        p.lStride = (LONG)stride;
        p.wBitCount = 24;
        p.byQuality = 75;
        p.bySampling = (BYTE)s;
        p.bPixelOrder = 0;

        double tSize = 1e9, tEnc = 1e9, tCj = 1e9;
        DWORD cb = 0;
        std::vector<BYTE> dst;
        for (int r = 0; r < repeats; r++) {
            p.cbDst = 0;
            double t0 = Now();
            WORD res = encode(&p, JPEG_MODE_SIZE);
            tSize = std::min(tSize, Now() - t0);
            if (res != 0) {
                std::fprintf(stderr, "size pass failed: 0x%04X\n", res);
                return 1;
            }
            cb = p.cbDst;
            dst.assign(cb, 0);
            p.pDst = dst.data();
            t0 = Now();
            res = encode(&p, JPEG_MODE_ENCODE);
            tEnc = std::min(tEnc, Now() - t0);
            if (res != 0 || p.cbDst != cb) {
                std::fprintf(stderr, "encode pass failed: 0x%04X\n", res);
                return 1;
            }
        }
        std::string cmd = "cjpeg -baseline -dct int -quality 75 -sample " + std::string(kSample[s]) +
                          " -outfile " + out + " " + ppm;
        for (int r = 0; r < repeats; r++)
            tCj = std::min(tCj, TimeCommand(cmd));
        struct stat st;
        stat(out.c_str(), &st);
        double sizeRatio = (double)cb / (double)st.st_size;
        std::printf("%-6s %10.3f %10.3f %10.3f %8.2f %8.2f %10u %10lld %7.4f\n", kName[s], tSize, tEnc, tCj,
                    tSize / tCj, tEnc / tCj, cb, (long long)st.st_size, sizeRatio);
        if (tSize > 2 * tCj || tEnc > 2 * tCj || sizeRatio > 1.01 || sizeRatio < 0.99)
            rc = 2;
    }
    std::printf("target: each pass within 2x of cjpeg's time, size within 1 %%: %s\n", rc ? "MISSED" : "met");
    unlink(ppm.c_str());
    unlink(out.c_str());
    rmdir(dir);
    return rc;
}
