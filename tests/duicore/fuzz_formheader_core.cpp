// Fuzz target: an overlay form file's header (versions 1 and 2) as the
// printer-interface module reads it from the file's bytes, and as the
// settings module reads it from the file.  A header taken lies inside the
// bytes and its fields are whole.
#include "pdbase.h"
#include "formfile.h"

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
        if (cbHeader == FORMFILE_HEADER_V1_SIZE)
            for (size_t i = FORMFILE_HEADER_V1_SIZE; i < sizeof h; i++)
                if (((const BYTE *)&h)[i])
                    __builtin_trap();
    }
    return 0;
}
