// jpegenc: encodes a binary PPM (P6) or PGM (P5) file with PDJPEGLB.
//
//   jpegenc in.ppm out.jpg [--quality N] [--sampling 0|1|2] [--dll PATH]
//
// A PPM becomes a 24-bit source (red first), a PGM an 8-bit grey source;
// rows are handed over bottom-up and padded to four bytes, as the renderer
// does.  The module is loaded from the build's bin folder unless --dll says
// otherwise.
#include "pdbase.h"
#include "jpegparam.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: jpegenc in.ppm|in.pgm out.jpg [--quality 1-100] [--sampling 0|1|2] [--dll PATH]\n");
    return 2;
}

bool ReadNumber(FILE *f, int *v)
{
    int c;
    do {
        c = std::fgetc(f);
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = std::fgetc(f);
    } while (c != EOF && std::isspace(c));
    if (c == EOF || !std::isdigit(c))
        return false;
    long n = 0;
    while (c != EOF && std::isdigit(c)) {
        n = n * 10 + (c - '0');
        if (n > 1000000)
            return false;
        c = std::fgetc(f);
    }
    *v = (int)n;
    return true;  // the single whitespace after the number is consumed
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return Usage();
    int quality = 75, sampling = 0;
    std::string dll = std::string(PD_BIN_DIR) + "/PDJPEGLB.DLL";
    for (int i = 3; i < argc; i++) {
        if (!std::strcmp(argv[i], "--quality") && i + 1 < argc)
            quality = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--sampling") && i + 1 < argc)
            sampling = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--dll") && i + 1 < argc)
            dll = argv[++i];
        else
            return Usage();
    }

    FILE *f = std::fopen(argv[1], "rb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    char magic[2];
    int w, h, maxval;
    if (std::fread(magic, 1, 2, f) != 2 || magic[0] != 'P' || (magic[1] != '5' && magic[1] != '6') ||
        !ReadNumber(f, &w) || !ReadNumber(f, &h) || !ReadNumber(f, &maxval) || maxval != 255 || w <= 0 ||
        h <= 0 || w > 65535 || h > 65535) {
        std::fprintf(stderr, "%s: not a binary 8-bit PPM or PGM\n", argv[1]);
        std::fclose(f);
        return 1;
    }
    int channels = magic[1] == '6' ? 3 : 1;
    int bits = channels * 8;
    size_t rowBytes = (size_t)w * channels;
    size_t stride = ((size_t)w * bits + 31) / 32 * 4;
    if (stride * (size_t)h > 0xFFFFFFFFu) {
        std::fprintf(stderr, "%s: too large\n", argv[1]);
        std::fclose(f);
        return 1;
    }
    // The declared size is checked against the file before anything is
    // allocated for it; a stream that cannot be measured grows the picture
    // only by the rows it really holds.
    struct stat st;
    long at = std::ftell(f);
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && at >= 0 &&
        (st.st_size < at || (unsigned long long)(st.st_size - at) < (unsigned long long)rowBytes * h)) {
        std::fprintf(stderr, "%s: truncated\n", argv[1]);
        std::fclose(f);
        return 1;
    }
    std::vector<BYTE> src;
    for (int y = 0; y < h; y++) {
        src.resize(src.size() + stride);
        if (std::fread(src.data() + src.size() - stride, 1, rowBytes, f) != rowBytes) {
            std::fprintf(stderr, "%s: truncated\n", argv[1]);
            std::fclose(f);
            return 1;
        }
    }
    std::fclose(f);
    // the rows were read top-down; the source is bottom-up
    for (int y = 0; y < h / 2; y++)
        std::swap_ranges(src.begin() + (long)((size_t)y * stride), src.begin() + (long)((size_t)(y + 1) * stride),
                         src.begin() + (long)((size_t)(h - 1 - y) * stride));

    void *mod = dlopen(dll.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mod) {
        std::fprintf(stderr, "cannot load %s: %s\n", dll.c_str(), dlerror());
        return 1;
    }
    auto encode = (PFN_JPEG_ENCODESTART)dlsym(mod, "Jpeg_EncodeStart");
    if (!encode) {
        std::fprintf(stderr, "%s has no Jpeg_EncodeStart\n", dll.c_str());
        return 1;
    }

    JPEGPARAM p = {};
    p.pSrc = src.data();
    p.cbSrc = (DWORD)src.size();
    p.nWidth = (DWORD)w;
    p.nHeight = (DWORD)h;
    p.lStride = (LONG)stride;
    p.wBitCount = (WORD)bits;
    p.byQuality = (BYTE)(quality < 0 ? 0 : quality > 255 ? 255 : quality);
    p.bySampling = (BYTE)(sampling < 0 ? 255 : sampling > 255 ? 255 : sampling);
    p.bPixelOrder = 0;
    WORD res = encode(&p, JPEG_MODE_SIZE);
    if (res != 0) {
        std::fprintf(stderr, "size pass failed: 0x%04X\n", res);
        return 1;
    }
    std::vector<BYTE> out(p.cbDst);
    p.pDst = out.data();
    res = encode(&p, JPEG_MODE_ENCODE);
    if (res != 0) {
        std::fprintf(stderr, "encode pass failed: 0x%04X\n", res);
        return 1;
    }
    FILE *o = std::fopen(argv[2], "wb");
    if (!o || std::fwrite(out.data(), 1, p.cbDst, o) != p.cbDst || std::fclose(o) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    std::printf("%s: %d x %d, %d bits, quality %d, sampling %d -> %u bytes\n", argv[2], w, h, bits, quality,
                sampling, p.cbDst);
    return 0;
}
