// The instruction set of the encoder, chosen once when the module is loaded
// (by the module's static initialisation, before its entry point runs):
// AVX2 where the processor and the system support it, SSE2 otherwise.
#include "pdbase.h"
#include "jpegint.h"

#include <cpuid.h>

namespace {

// LZCNT (CPUID 0x80000001, ECX bit 5), asked of the processor directly: not
// every compiler's processor check knows its name.
bool HasLzcnt()
{
    unsigned int a, b, c, d;
    return __get_cpuid(0x80000001u, &a, &b, &c, &d) && (c & (1u << 5)) != 0;
}

// The processor's AVX2 with the bit instructions the AVX2 coder uses.  The
// compiler's check also asks the system whether it saves the 256-bit
// registers (OSXSAVE and XCR0), so a system without that never gets AVX2.
bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           HasLzcnt() && __builtin_cpu_supports("popcnt");
}

const bool s_bAvx2 = HasAvx2();
int s_nIsa = s_bAvx2 ? JPEG_ISA_AVX2 : JPEG_ISA_SSE2;

}  // namespace

int JpegIsa(void)
{
    return s_nIsa;
}

BOOL JpegIsaSupported(int nIsa)
{
    return nIsa == JPEG_ISA_SSE2 || (nIsa == JPEG_ISA_AVX2 && s_bAvx2);
}

BOOL JpegUseIsa(int nIsa)
{
    if (!JpegIsaSupported(nIsa))
        return FALSE;
    s_nIsa = nIsa;
    return TRUE;
}
