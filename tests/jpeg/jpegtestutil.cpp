/*
 * Turns a generated picture into bottom-up rasters, runs the encoder over them and reads the
 * result back as pixels or as marker segments. MakeSource and Param prepare the input,
 * EncodeTwoPass calls the function that Export finds, and Decode with Psnr compares the decoded
 * stream with the pixels MakeSource reported as expected. The only state kept between calls is the
 * function pointer in Export.
 */
#include "jpegtestutil.h"
#include "natimage.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace jpegtest {

Rgb NaturalImage(int w, int h, uint32_t seed)
{
    Rgb img;
    img.w = w;
    img.h = h;
    img.px = natimage::MakeRgb(w, h, seed);
    return img;
}

// Rounds the row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
// words, so 12 bytes for 9 bytes of pixels.
DWORD StrideOf(int w, int bits)
{
    return ((DWORD)w * (DWORD)bits + 31) / 32 * 4;
}

std::vector<BYTE> MakeSource(const Rgb &img, int bits, int order, Rgb *expect)
{
    DWORD stride = StrideOf(img.w, bits);
    std::vector<BYTE> src((size_t)stride * img.h, 0xA5);  // padding bytes are junk
    if (expect)
        *expect = img;
    bool blue = order == 1;
    for (int y = 0; y < img.h; y++) {
        // Image row 0 goes to the last raster row: with a height of 4, y = 0 lands at 3 * stride.
        BYTE *row = src.data() + (size_t)(img.h - 1 - y) * stride;
        for (int x = 0; x < img.w; x++) {
            const uint8_t *p = &img.px[((size_t)y * img.w + x) * 3];
            uint8_t r = p[0], g = p[1], b = p[2];
            uint8_t *e = expect ? &expect->px[((size_t)y * img.w + x) * 3] : nullptr;
            switch (bits) {
            case 8:
                row[x] = g;
                if (e)
                    e[0] = e[1] = e[2] = g;
                break;
            case 16: {
                // With order 1, r 255, g 128, b 8 give lo 1, green 16 and hi 31, so v is 0xFE01,
                // stored low byte first as 01 FE.
                int lo = (blue ? b : r) >> 3, hi = (blue ? r : b) >> 3;
                int v = lo | ((g >> 3) << 5) | (hi << 10) | 0x8000;  // bit 15 is ignored
                row[2 * x] = (BYTE)v;
                row[2 * x + 1] = (BYTE)(v >> 8);
                if (e) {
                    // The lost low bits stay zero (255 becomes 248), so that the format's own loss
                    // is not counted against the encoder.
                    e[0] = (uint8_t)((r >> 3) << 3);
                    e[1] = (uint8_t)((g >> 3) << 3);
                    e[2] = (uint8_t)((b >> 3) << 3);
                }
                break;
            }
            default: {
                int n = bits / 8;
                row[n * x] = blue ? b : r;
                row[n * x + 1] = g;
                row[n * x + 2] = blue ? r : b;
                if (n == 4)
                    row[n * x + 3] = 0x5A;  // ignored
                break;
            }
            }
        }
    }
    return src;
}

// The result points into src, which must outlive it and not be resized before encoding.
JPEGPARAM Param(const std::vector<BYTE> &src, int w, int h, int bits, int quality, int sampling, int order)
{
    JPEGPARAM p = {};
    p.pSrc = src.data();
    p.cbSrc = (DWORD)src.size();
    p.nWidth = (DWORD)w;
    p.nHeight = (DWORD)h;
    p.lStride = (LONG)StrideOf(w, bits);
    p.wBitCount = (WORD)bits;
    p.byQuality = (BYTE)quality;
    p.bySampling = (BYTE)sampling;
    p.bPixelOrder = (BYTE)order;
    return p;
}

PFN_JPEG_ENCODESTART Export()
{
    // Runs on the first call only, and a failure is kept as null too. The module is never closed,
    // so the pointer stays valid.
    static PFN_JPEG_ENCODESTART fn = [] {
        void *h = dlopen(PD_BIN_DIR "/PDJPEGLB.DLL", RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            std::fprintf(stderr, "dlopen: %s\n", dlerror());
            return (PFN_JPEG_ENCODESTART) nullptr;
        }
        return (PFN_JPEG_ENCODESTART)dlsym(h, "Jpeg_EncodeStart");
    }();
    return fn;
}

std::vector<BYTE> EncodeTwoPass(JPEGPARAM p, WORD *pResult, PFN_JPEG_ENCODESTART fn)
{
    PFN_JPEG_ENCODESTART enc = fn ? fn : Export();
    // This value remains only when there is no function to call.
    if (pResult)
        *pResult = 0xFFFF;
    if (!enc)
        return {};
    p.pDst = nullptr;
    p.cbDst = 0;
    // The first pass has no destination; the size it leaves in cbDst sets the buffer for the
    // second.
    WORD r = enc(&p, JPEG_MODE_SIZE);
    if (r != 0) {
        if (pResult)
            *pResult = r;
        return {};
    }
    DWORD size = p.cbDst;
    std::vector<BYTE> out(size);
    p.pDst = out.data();
    r = enc(&p, JPEG_MODE_ENCODE);
    if (pResult)
        *pResult = r;
    // A second pass that reports another size gives an empty vector although *pResult is 0.
    if (r != 0 || p.cbDst != size)
        return {};
    return out;
}

bool Decode(const std::vector<BYTE> &jpeg, Decoded *out)
{
    char in[] = "/tmp/jpegtest_XXXXXX";
    int fd = mkstemp(in);
    if (fd < 0)
        return false;
    bool ok = write(fd, jpeg.data(), jpeg.size()) == (ssize_t)jpeg.size();
    close(fd);
    std::string cmd = std::string(PD_DJPEG) + " -pnm " + in + " 2>/dev/null";
    FILE *f = ok ? popen(cmd.c_str(), "r") : nullptr;
    std::vector<uint8_t> data;
    if (f) {
        uint8_t buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            data.insert(data.end(), buf, buf + n);
        // A nonzero exit status rejects whatever output arrived before the failure.
        ok = pclose(f) == 0;
    } else {
        ok = false;
    }
    unlink(in);
    if (!ok || data.size() < 2 || data[0] != 'P' || (data[1] != '5' && data[1] != '6'))
        return false;
    // header: P5|P6 w h maxval, single whitespace after maxval
    size_t pos = 2;
    int vals[3];
    for (int i = 0; i < 3; i++) {
        while (pos < data.size() && isspace(data[pos]))
            pos++;
        vals[i] = 0;
        while (pos < data.size() && isdigit(data[pos]))
            vals[i] = vals[i] * 10 + (data[pos++] - '0');
    }
    // Skips exactly one byte, since the first pixel may itself have the value of a whitespace
    // character.
    pos++;
    out->channels = data[1] == '5' ? 1 : 3;
    out->w = vals[0];
    out->h = vals[1];
    size_t need = (size_t)out->w * out->h * out->channels;
    if (data.size() < pos + need)
        return false;
    out->px.assign(data.begin() + (long)pos, data.begin() + (long)(pos + need));
    return true;
}

double Psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    double se = 0;
    for (size_t i = 0; i < a.size(); i++) {
        double d = (double)a[i] - (double)b[i];
        se += d * d;
    }
    // Identical data would divide by zero below, so it gets a fixed high score.
    if (se == 0)
        return 99;
    return 10 * std::log10(255.0 * 255.0 * (double)a.size() / se);
}

std::vector<Segment> Segments(const std::vector<BYTE> &j)
{
    std::vector<Segment> segs;
    size_t pos = 0;
    while (pos + 2 <= j.size()) {
        if (j[pos] != 0xFF)
            break;
        int m = j[pos + 1];
        Segment s{m, pos, {}};
        // These two markers, SOI and EOI, carry no length field.
        if (m == 0xD8 || m == 0xD9) {
            segs.push_back(s);
            pos += 2;
            continue;
        }
        if (pos + 4 > j.size())
            break;
        // The big-endian length counts its own two bytes: 00 10 means 16, a body of 14 bytes and
        // the next marker 18 bytes on.
        size_t len = ((size_t)j[pos + 2] << 8) | j[pos + 3];
        if (len < 2 || pos + 2 + len > j.size())
            break;
        s.body.assign(j.begin() + (long)pos + 4, j.begin() + (long)(pos + 2 + len));
        segs.push_back(s);
        pos += 2 + len;
        // Entropy-coded data follows SOS, not segments, so the closing EOI of an ordinary stream
        // is not listed.
        if (m == 0xDA)
            break;
    }
    return segs;
}

}  // namespace jpegtest
