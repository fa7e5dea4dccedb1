// Fuzz target: overlay form files as the settings module reads them for
// its form lists: the header by the module's own reader, which takes what
// every module takes (the file's bytes against the shared check), and the
// user's list of forms with the file in it, as the Overlay page loads it:
// a file taken is listed with its header, one refused is dropped, and the
// form's name read from a listed header is ended inside its field.
#include "pdbase.h"
#include "stores/formlist.h"
#include "stores/wmstore.h"
#include "formseeds.h"
#include "pdtext.h"
#include "pdplat/testapi.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const char16_t kForm[] = u"C:\\Forms\\f.zfo";
const char16_t kPrinter[] = u"Office";
const char16_t kDriver[] = u"PD Driver";

// The user's form list of the printer: one entry, the fuzzed file.
void SetUpOnce()
{
    PdSandboxReset();
    PdRegistryReset();
    CreateDirectoryW(WSTR("C:\\Forms"), nullptr);
    WCHAR path[600];
    HKEY k = NULL;
    if (!BuildWMarkUserKeyPath(kPrinter, kDriver, path, 600) ||
        RegCreateKeyW(HKEY_CURRENT_USER, path, &k) != ERROR_SUCCESS)
        __builtin_trap();
    DWORD one = 1;
    RegSetValueExW(k, WSTR("FormCount"), 0, REG_DWORD, (const BYTE *)&one, sizeof one);
    RegSetValueExW(k, WSTR("Form1"), 0, REG_SZ, (const BYTE *)kForm, sizeof kForm);
    RegCloseKey(k);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    static bool once = false;
    if (!once) {
        SetUpOnce();
        once = true;
    }
    if (!formseeds::PutFormFile((LPCWSTR)kForm, data, size))
        return 0;

    // The module's reader takes exactly what the shared check takes, and
    // gives the file's header bytes (a version-1 header's tail zero).
    BYTE h[FORMFILE_HEADER_BYTES + 16];
    memset(h, 0xA5, sizeof h);
    const BOOL taken = ReadFormFileHeader((LPCWSTR)kForm, h);
    DWORD cbHeader = 0;
    const bool expected = ParseFormFileHeader(size ? data : nullptr, (DWORD)size, nullptr, &cbHeader) == FORMHEAD_OK;
    if ((taken != FALSE) != expected)
        __builtin_trap();
    for (size_t i = FORMFILE_HEADER_BYTES; i < sizeof h; i++)
        if (h[i] != 0xA5)
            __builtin_trap();
    if (taken) {
        if (memcmp(h, data, cbHeader) != 0)
            __builtin_trap();
        for (size_t i = cbHeader; i < FORMFILE_HEADER_BYTES; i++)
            if (h[i])
                __builtin_trap();
    }

    // The list as the Overlay page loads it.
    FORMFILELIST *l = LoadFormFileList(nullptr, kPrinter, kDriver);
    if (!l)
        __builtin_trap();
    if ((l->pFirst != nullptr) != (taken != FALSE))
        __builtin_trap();
    if (l->pFirst) {
        if (l->pFirst != l->pLast || !l->pFirst->bAvailable || memcmp(l->pFirst->Header, h, FORMFILE_HEADER_BYTES) != 0)
            __builtin_trap();
        WCHAR name[FORMFILE_NAME_CCH + 1];
        FormHeaderNameOf(l->pFirst->Header, FORMFILE_HEADER_BYTES, name);
        if (PdTextLen(name, FORMFILE_NAME_CCH + 1) > FORMFILE_NAME_CCH)
            __builtin_trap();
    }
    // Added by its path (as the form file dialog adds a file): appended
    // when it is a form file, refused when not.
    FORMFILEITEM *again = AddFormFileItem((LPCWSTR)kForm, l);
    if ((again != nullptr) != (taken != FALSE))
        __builtin_trap();
    FreeFormFileList(l);
    return 0;
}

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    formseeds::AddHeaderSeeds(seeds);
}
