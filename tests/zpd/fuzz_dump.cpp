// Fuzz target: the compiler's listing of arbitrary bytes (all four file
// kinds); it walks damaged files without reading outside them.
#include "compile.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    std::string text;
    zpdc::Dump(copy, &text);
    return 0;
}
