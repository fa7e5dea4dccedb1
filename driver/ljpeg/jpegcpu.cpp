// The instruction set of the encoder, chosen once when the module is loaded
// (by the module's static initialisation, before its entry point runs):
// AVX2 where the processor and the system support it, SSE2 otherwise.
#include "pdbase.h"
#include "jpegint.h"

#include <atomic>
#include <cpuid.h>

namespace {

// The processor's AVX2 with the bit instructions the AVX2 coder uses, asked
// of the processor directly in the five leaves that hold them (the
// compiler's own check reads every leaf it knows, twice, and each read is
// slow under a hypervisor; the module is loaded for every image).  The
// system must also save the 256-bit registers: OSXSAVE set and XCR0 with
// the SSE and AVX state.
bool HasAvx2()
{
    unsigned int a, b, c, d;
    if (!__get_cpuid(0, &a, &b, &c, &d) || a < 7)
        return false;
    __cpuid(1, a, b, c, d);
    const bool popcnt = c & (1u << 23), osxsave = c & (1u << 27), avx = c & (1u << 28);
    if (!popcnt || !osxsave || !avx)
        return false;
    unsigned int xcr0lo, xcr0hi;
    __asm__("xgetbv" : "=a"(xcr0lo), "=d"(xcr0hi) : "c"(0));
    if ((xcr0lo & 6) != 6)
        return false;
    __cpuid_count(7, 0, a, b, c, d);
    const bool bmi1 = b & (1u << 3), avx2 = b & (1u << 5), bmi2 = b & (1u << 8);
    if (!bmi1 || !avx2 || !bmi2)
        return false;
    // LZCNT: CPUID 0x80000001, ECX bit 5.
    return __get_cpuid(0x80000001u, &a, &b, &c, &d) && (c & (1u << 5)) != 0;
}

// Fixed when the module is loaded; a benchmark or test may choose another
// instruction set while encoders run on other threads.
const bool s_bAvx2 = HasAvx2();
std::atomic<int> s_nIsa{s_bAvx2 ? JPEG_ISA_AVX2 : JPEG_ISA_SSE2};

}  // namespace

int JpegIsa(void)
{
    return s_nIsa.load(std::memory_order_relaxed);
}

BOOL JpegIsaSupported(int nIsa)
{
    return nIsa == JPEG_ISA_SSE2 || (nIsa == JPEG_ISA_AVX2 && s_bAvx2);
}

BOOL JpegUseIsa(int nIsa)
{
    if (!JpegIsaSupported(nIsa))
        return FALSE;
    s_nIsa.store(nIsa, std::memory_order_relaxed);
    return TRUE;
}
