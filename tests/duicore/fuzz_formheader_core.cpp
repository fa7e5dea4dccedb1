// Fuzz target: an overlay form file's header (versions 1 and 2) as the
// printer-interface module reads it from the file's bytes.  A header taken
// lies inside the bytes, is their first bytes (its two names ended inside
// their fields) and its fields are whole; what a version-1 header lacks is
// zero.
#include "pdbase.h"
#include "formfile.h"
#include "formseeds.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    std::vector<BYTE> exact(data, data + size);
    FORMFILEHEADER h;
    DWORD cbHeader = 0xFFFFFFFF;
    if (ReadFormFileHeader(exact.empty() ? nullptr : exact.data(), (DWORD)exact.size(), &h, &cbHeader)) {
        if (cbHeader > size || (cbHeader != FORMFILE_HEADER_V1_SIZE && cbHeader != FORMFILE_HEADER_SIZE))
            __builtin_trap();
        if (h.szFormName[FORMFILE_NAME_CCH - 1] || h.szFormNameW[FORMFILE_NAME_CCH - 1])
            __builtin_trap();
        if (memcmp(&h, data, offsetof(FORMFILEHEADER, szFormName) + FORMFILE_NAME_CCH - 1) != 0 ||
            memcmp(&h.nPaperWidth, data + offsetof(FORMFILEHEADER, nPaperWidth),
                   FORMFILE_HEADER_V1_SIZE - offsetof(FORMFILEHEADER, nPaperWidth)) != 0)
            __builtin_trap();
        if (cbHeader == FORMFILE_HEADER_V1_SIZE)
            for (size_t i = FORMFILE_HEADER_V1_SIZE; i < sizeof h; i++)
                if (((const BYTE *)&h)[i])
                    __builtin_trap();
    }
    return 0;
}

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    formseeds::AddHeaderSeeds(seeds);
}
