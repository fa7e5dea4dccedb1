// Fuzz target: a bitmap resource of an image module, read within the size
// the module gives for it.  Every row of a picture taken is read whole, so
// the sanitizer sees a row that reaches past the resource.
#include "pdbase.h"
#include "pageframe/dibres.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 22)
        return 0;
    std::vector<BYTE> exact(data, data + size);
    const void *bits = nullptr;
    const BITMAPINFO *bi = CheckDibResource(exact.empty() ? nullptr : exact.data(), (DWORD)exact.size(), &bits);
    if (!bi)
        return 0;
    const BITMAPINFOHEADER &h = bi->bmiHeader;
    const long long rows = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
    const size_t stride = (((size_t)h.biWidth * h.biBitCount + 31) / 32) * 4;
    const BYTE *p = (const BYTE *)bits;
    unsigned sum = 0;
    for (size_t i = 0; i < stride * (size_t)rows; i++)
        sum += p[i];
    volatile unsigned keep = sum;
    (void)keep;
    // The colour table lies between the header and the rows.
    if ((const BYTE *)bi + h.biSize > p)
        __builtin_trap();
    return 0;
}

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    BITMAPINFOHEADER hd = {};
    hd.biSize = sizeof hd;
    hd.biWidth = 5;
    hd.biHeight = 3;
    hd.biPlanes = 1;
    hd.biBitCount = 8;
    hd.biClrUsed = 4;
    std::vector<uint8_t> s((const uint8_t *)&hd, (const uint8_t *)&hd + sizeof hd);
    s.resize(s.size() + 4 * 4 + 8 * 3, 0x33);
    seeds->push_back(s);
}
