// Fuzz target: string tables read from a module's resources.  The input is
// first one block of the table (strings 0-15), the last resource of the
// module's image, read through every form of LoadStringW and LoadStringA;
// then the same bytes as a whole compiled resource image, whose records
// must be indexed without reading past its end.
#include "resfuzz.h"

namespace {

void ReadAll(HINSTANCE h)
{
    for (UINT id = 0; id < 16; id++) {
        WCHAR w[512];
        LoadStringW(h, id, w, 512);
        LoadStringW(h, id, w, 3);
        const WCHAR *p = nullptr;
        int n = LoadStringW(h, id, (LPWSTR)&p, 0);
        unsigned sum = 0;
        for (int i = 0; p && i < n; i++)
            sum += p[i];
        volatile unsigned keep = sum;
        (void)keep;
        char a[64];
        LoadStringA(h, id, a, sizeof a);
        LoadStringA(h, id, a, 2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 18)
        return 0;
    HINSTANCE self = GetModuleHandleW(NULL);
    {
        resfuzz::Image image({{6 /* RT_STRING */, 1, data, size}});
        image.Install();
        ReadAll(self);
    }
    // The bytes as a module's image, in a block of exactly their size.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
    if (size)
        memcpy(exact.get(), data, size);
    PdSetProgramResources(exact.get(), size);
    ReadAll(self);
    for (WORD type : {2, 3, 5, 14})
        if (HRSRC r = FindResourceW(self, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(type))) {
            const uint8_t *p = (const uint8_t *)LockResource(LoadResource(self, r));
            DWORD n = SizeofResource(self, r);
            unsigned sum = 0;
            for (DWORD i = 0; p && i < n; i++)
                sum += p[i];
            volatile unsigned keep = sum;
            (void)keep;
        }
    PdSetProgramResources(nullptr, 0);
    return 0;
}

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    // The image module's string blocks.
    resfuzz::SeedsFromResFile(PD_IMGRES_RES, 6, 4000, 6, seeds);
}
