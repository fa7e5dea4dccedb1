// Times PDJPEGLB's two passes against cjpeg's encoder on an A4 page at
// 600 dpi (4,960 x 7,016, 24 bits, synthetic natural content), for 4:2:0,
// 4:2:2 and 4:4:4 at quality 75 and 90, all in one run on the same pixels.
//
// The reference is the encode of `cjpeg -baseline -dct int -quality Q
// -sample HxV`, timed without its file reading: the library cjpeg runs is
// called in this process with cjpeg's settings on the pixels in memory, and
// its stream is checked to be byte for byte the one cjpeg writes for the
// same image read from a PPM file.  cjpeg's own run (process start, reading
// the PPM from a warm page cache, writing the file) is shown beside it.
//
// Every time is the best of the repeats; the repeats of the three encoders
// are interleaved so that a change of load on a shared machine hits them
// alike.  The target is a ratio of at most 1.0 for both passes.
//
//   bench_jpeg [path of PDJPEGLB.DLL] [width height] [repeats]
#include "pdbase.h"
#include "jpegparam.h"
#include "natimage.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <jpeglib.h>

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string LoadAverage()
{
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

std::string CpuName()
{
    std::ifstream f("/proc/cpuinfo");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown";
}

// The encode of cjpeg -baseline -dct int -quality q -sample hxv from RGB
// rows in memory into memory.
std::vector<BYTE> LibEncode(const std::vector<uint8_t> &rgb, int w, int h, int q, int hs, int vs)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = (JDIMENSION)w;
    c.image_height = (JDIMENSION)h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, q, TRUE);
    c.dct_method = JDCT_ISLOW;
    c.comp_info[0].h_samp_factor = hs;
    c.comp_info[0].v_samp_factor = vs;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[16];
        JDIMENSION n = std::min<JDIMENSION>(16, c.image_height - c.next_scanline);
        for (JDIMENSION i = 0; i < n; i++)
            rows[i] = const_cast<uint8_t *>(&rgb[(size_t)(c.next_scanline + i) * w * 3]);
        jpeg_write_scanlines(&c, rows, n);
    }
    jpeg_finish_compress(&c);
    std::vector<BYTE> out(buf, buf + size);
    jpeg_destroy_compress(&c);
    free(buf);
    return out;
}

std::vector<BYTE> ReadFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char **argv)
{
    std::string dll = argc > 1 && argv[1][0] ? argv[1] : std::string(PD_BIN_DIR) + "/PDJPEGLB.DLL";
    int w = argc > 3 ? std::atoi(argv[2]) : 4960;
    int h = argc > 3 ? std::atoi(argv[3]) : 7016;
    int repeats = argc > 4 ? std::atoi(argv[4]) : 7;
    if (w <= 0 || h <= 0 || repeats <= 0) {
        std::fprintf(stderr, "usage: bench_jpeg [PDJPEGLB.DLL] [width height] [repeats]\n");
        return 1;
    }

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

    __builtin_cpu_init();
    std::printf("image %d x %d, 24 bits; best of %d interleaved runs\n", w, h, repeats);
    std::printf("cpu %s, %ld cores, AVX2 %s; load average at start %s\n", CpuName().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN), __builtin_cpu_supports("avx2") ? "yes" : "no", LoadAverage().c_str());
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

    struct Form {
        const char *name, *sample;
        int sampling, hs, vs;
    };
    static const Form kForms[3] = {{"4:2:0", "2x2", 0, 2, 2}, {"4:2:2", "2x1", 1, 2, 1}, {"4:4:4", "1x1", 2, 1, 1}};
    int rc = 0;
    std::printf("%-5s %3s %9s %9s %9s %9s %7s %7s %9s %9s %8s\n", "samp", "q", "size ms", "encode ms", "cjpeg ms",
                "(process)", "size/cj", "enc/cj", "bytes", "cj bytes", "bytes/cj");
    for (const Form &fm : kForms)
        for (int q : {75, 90}) {
            JPEGPARAM p = {};
            p.pSrc = src.data();
            p.cbSrc = (DWORD)src.size();
            p.nWidth = (DWORD)w;
            p.nHeight = (DWORD)h;
            p.lStride = (LONG)stride;
            p.wBitCount = 24;
            p.byQuality = (BYTE)q;
            p.bySampling = (BYTE)fm.sampling;
            p.bPixelOrder = 0;

            // cjpeg itself, once untimed so that the PPM is in the page cache
            std::string cmd = "cjpeg -baseline -dct int -quality " + std::to_string(q) + " -sample " + fm.sample +
                              " -outfile " + out + " " + ppm;
            if (std::system(cmd.c_str()) != 0) {
                std::fprintf(stderr, "failed: %s\n", cmd.c_str());
                return 1;
            }
            std::vector<BYTE> cjFile = ReadFile(out);

            double tSize = 1e9, tEnc = 1e9, tLib = 1e9, tProc = 1e9;
            DWORD cb = 0;
            std::vector<BYTE> dst, lib;
            for (int r = 0; r < repeats; r++) {
                p.pDst = nullptr;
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
                t0 = Now();
                lib = LibEncode(rgb, w, h, q, fm.hs, fm.vs);
                tLib = std::min(tLib, Now() - t0);
                t0 = Now();
                if (std::system(cmd.c_str()) != 0)
                    return 1;
                tProc = std::min(tProc, Now() - t0);
            }
            if (lib != cjFile) {
                std::fprintf(stderr, "the in-process encode differs from cjpeg's file: not cjpeg's settings\n");
                return 1;
            }
            double rs = tSize / tLib, re = tEnc / tLib;
            std::printf("%-5s %3d %9.1f %9.1f %9.1f %9.1f %7.2f %7.2f %9u %9zu %8.4f\n", fm.name, q, tSize * 1e3,
                        tEnc * 1e3, tLib * 1e3, tProc * 1e3, rs, re, cb, lib.size(), (double)cb / (double)lib.size());
            if (rs > 1.0 || re > 1.0)
                rc = 2;
        }
    std::printf("load average at end %s\n", LoadAverage().c_str());
    std::printf("target: both passes within cjpeg's encode time: %s\n", rc ? "MISSED" : "met");
    unlink(ppm.c_str());
    unlink(out.c_str());
    rmdir(dir);
    return rc;
}
