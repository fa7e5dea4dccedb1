// Fuzz target: overlay form files, which any user may put in a form folder:
// each module's reader of the header (versions 1 and 2) over the same
// bytes, and the renderer's load of the body behind it.  No reader may read
// outside the file or take a header size beyond what its buffer holds.
#include "pdbase.h"
#include "control/overlay.h"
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
        if (cbHeader > FORMFILE_HEADER_MAX || cbHeader > size)
            __builtin_trap();
        Store s;
        if (LoadFormBody(WSTR("C:\\Forms\\f.zfo"), cbHeader, &s) && s.bytes.size() != size - cbHeader)
            __builtin_trap();
    }
    return 0;
}
