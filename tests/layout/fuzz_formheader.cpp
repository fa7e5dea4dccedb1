// Fuzz target: overlay form files, which any user may put in a form folder,
// as the renderer reads them: the header (versions 1 and 2) and the body
// behind it, in pieces of 64 KiB.  The reader may not read outside the file
// or take a header size beyond what its buffer holds; the header it takes
// and the body it loads are the file's bytes.
#include "pdbase.h"
#include "control/overlay.h"
#include "formseeds.h"
#include "pdplat/testapi_kernel.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class Store : public XlByteStore {
public:
    std::vector<BYTE> bytes;
    BOOL WriteAt(DWORD off, const void *pv, DWORD cb) override
    {
        if (bytes.size() < (size_t)off + cb)
            bytes.resize((size_t)off + cb);
        memcpy(bytes.data() + off, pv, cb);
        return TRUE;
    }
    BOOL ReadAt(DWORD off, void *pv, DWORD cb, DWORD *pcb) override
    {
        DWORD n = off >= bytes.size() ? 0 : (DWORD)(bytes.size() - off < cb ? bytes.size() - off : cb);
        if (n)
            memcpy(pv, bytes.data() + off, n);
        *pcb = n;
        return TRUE;
    }
    DWORD Length() const override { return (DWORD)bytes.size(); }
    void Empty() override { bytes.clear(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    static bool once = false;
    if (!once) {
        PdSandboxReset();
        CreateDirectoryW(WSTR("C:\\Forms"), nullptr);
        once = true;
    }
    HANDLE f = CreateFileW(WSTR("C:\\Forms\\f.zfo"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return 0;
    DWORD n = 0;
    if (size)
        WriteFile(f, data, (DWORD)size, &n, nullptr);
    CloseHandle(f);
    BYTE header[FORMFILE_HEADER_MAX + 16];
    memset(header, 0xA5, sizeof header);
    if (ReadFormHeader(WSTR("C:\\Forms\\f.zfo"), header)) {
        // What lies beyond the reader's buffer stays as it was.
        for (size_t i = FORMFILE_HEADER_MAX; i < sizeof header; i++)
            if (header[i] != 0xA5)
                __builtin_trap();
        WORD cbHeader;
        memcpy(&cbHeader, header + 6, 2);
        if (cbHeader > FORMFILE_HEADER_MAX || cbHeader > size || memcmp(header, data, cbHeader) != 0)
            __builtin_trap();
        Store s;
        if (LoadFormBody(WSTR("C:\\Forms\\f.zfo"), cbHeader, &s) &&
            (s.bytes.size() != size - cbHeader ||
             (!s.bytes.empty() && memcmp(s.bytes.data(), data + cbHeader, s.bytes.size()) != 0)))
            __builtin_trap();
    }
    return 0;
}

// The headers each reader tells apart, and bodies of one read piece and of
// more than one.
extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    formseeds::AddHeaderSeeds(seeds);
    seeds->push_back(formseeds::FormFile(2, FORMFILE_HEADER_V2, FORMFILE_HEADER_V2, FORMFILE_PIECE));
    seeds->push_back(formseeds::FormFile(1, FORMFILE_HEADER_V1, FORMFILE_HEADER_V1, FORMFILE_PIECE + 40));
}
