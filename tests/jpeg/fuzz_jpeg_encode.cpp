// Fuzz target: the parameter block and the sizes of source and output.  The
// source and output buffers are exactly cbSrc and cbDst bytes on the heap,
// so the sanitizer build catches any access beyond them.  Every input runs
// in each instruction set the processor has, which must agree on the
// results and on every output byte, also of a failed encode.
#include "pdbase.h"
#include "jpegint.h"
#include <cstdint>
#include <cstring>
#include <vector>

PDEXPORT WORD WINAPI Jpeg_EncodeStart(JPEGPARAM *pParam, DWORD dwMode);

namespace {

struct Reader {
    const uint8_t *p;
    size_t n;
    uint32_t Get(int bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < bytes; i++) {
            v = (v << 8) | (n ? *p : 0);
            if (n) {
                p++;
                n--;
            }
        }
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader r{data, size};
    static const WORD kBits[] = {8, 16, 24, 32, 15, 0, 1, 64};
    uint32_t w = r.Get(1) % 80, h = r.Get(1) % 80;
    uint32_t flags = r.Get(1);
    if (flags & 0x80)
        w = r.Get(2);  // occasionally a wide (or zero) row, few lines
    if (w > 2000)
        h %= 4;
    WORD bits = kBits[r.Get(1) % 8];
    BYTE quality = (BYTE)r.Get(1);
    BYTE sampling = (BYTE)(r.Get(1) % 5);
    BYTE order = (BYTE)r.Get(1);
    DWORD mode = r.Get(1) % 3;
    int32_t srcDelta = (int8_t)r.Get(1);   // source bytes against the full raster
    int32_t dstDelta = (int32_t)(int16_t)r.Get(2);
    bool negative = flags & 1;

    uint64_t stride = ((uint64_t)w * bits + 31) / 32 * 4;
    int64_t need = (int64_t)(stride * h);
    int64_t cbSrc = need + srcDelta;
    if (cbSrc < 0 || cbSrc > (1 << 22))
        cbSrc = 0;
    std::vector<uint8_t> src((size_t)cbSrc);
    for (size_t i = 0; i < src.size(); i++)
        src[i] = r.n ? data[i % size] : (uint8_t)(i * 31);

    JPEGPARAM p;
    memset(&p, 0, sizeof p);
    p.pSrc = src.empty() ? nullptr : src.data();
    p.cbSrc = (DWORD)cbSrc;
    if (negative && stride && cbSrc) {
        p.lStride = -(LONG)stride;
        p.cbSrc = (DWORD)(-(int64_t)cbSrc);
    } else {
        p.lStride = (LONG)stride;
    }
    p.nWidth = w;
    p.nHeight = h;
    p.wBitCount = bits;
    p.byQuality = quality;
    p.bySampling = sampling;
    p.bPixelOrder = order;

    const int saved = JpegIsa();
    WORD first = 0;
    std::vector<uint8_t> firstDst;
    bool have = false;
    for (int isa = 0; isa < JPEG_ISA_COUNT; isa++) {
        if (!JpegUseIsa(isa))
            continue;
        JPEGPARAM q = p;
        std::vector<uint8_t> dst;
        WORD res = Jpeg_EncodeStart(&q, 0);
        if (res == 0 && mode != 0) {
            DWORD want = q.cbDst;
            int64_t cbDst = (int64_t)q.cbDst + dstDelta;
            if (cbDst < 0)
                cbDst = 0;
            dst.assign((size_t)cbDst, 0xEE);
            q.pDst = dst.empty() ? nullptr : dst.data();
            q.cbDst = (DWORD)cbDst;
            res = Jpeg_EncodeStart(&q, mode);
            if (mode == 1 && res == 0 && q.cbDst != want)
                __builtin_trap();  // both passes must agree
            if (mode == 1 && res == 0 && (uint64_t)cbDst < want)
                __builtin_trap();  // a short buffer cannot succeed
            if (mode == 1 && res != 0 && q.cbDst != 0)
                __builtin_trap();
        }
        if (have && (res != first || dst != firstDst))
            __builtin_trap();  // the instruction sets disagree
        first = res;
        firstDst.swap(dst);
        have = true;
    }
    JpegUseIsa(saved);
    return 0;
}

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    // w, h, flags, bits index, quality, sampling, order, mode, srcDelta, dstDelta(2)
    seeds->push_back({17, 33, 0, 2, 75, 0, 0, 1, 0, 0, 0});
    seeds->push_back({7, 9, 1, 3, 90, 1, 1, 1, 0, 0xFF, 0xFF});
    seeds->push_back({1, 1, 0, 1, 100, 2, 1, 1, 0xFF, 0, 0});
    seeds->push_back({33, 20, 0, 0, 1, 0, 0, 1, 0, 0, 5});
    seeds->push_back({79, 79, 1, 2, 50, 0, 0, 1, 0x80, 0xFF, 0x00});
}
