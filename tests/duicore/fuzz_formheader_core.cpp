// Fuzz target: an overlay form file's header (versions 1 and 2) as the
// printer-interface module reads it from the file's bytes, and the form's
// name it holds.  A header taken lies inside the bytes, is their first
// bytes (its two names ended inside their fields) and its fields are
// whole; what a version-1 header lacks is zero.  The name read from it, in
// the Western and the Japanese ANSI code page, is written into a new
// header as the module writes one for a form being made, and reads back
// the same.
#include "pdbase.h"
#include "formfile.h"
#include "formseeds.h"
#include "pdtext.h"
#include "pdplat/testapi.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The name a header holds survives being written into a new header: the
// ANSI name when it converts without a default character, else the UTF-16
// one.
void NameRoundTrip(const FORMFILEHEADER &h, DWORD cbHeader)
{
    WCHAR name[FORMFILE_NAME_CCH + 1];
    FormHeaderNameOf((const BYTE *)&h, cbHeader, name);
    if (PdTextLen(name, FORMFILE_NAME_CCH + 1) > FORMFILE_NAME_CCH)
        __builtin_trap();
    OEMDEV o;
    memset(&o, 0, sizeof o);
    FORMFILEHEADER made;
    BuildFormFileHeader(&made, name, &o);
    FORMFILEHEADER back;
    DWORD cb = 0;
    if (!ReadFormFileHeader((const BYTE *)&made, sizeof made, &back, &cb) || cb != FORMFILE_HEADER_SIZE)
        __builtin_trap();
    WCHAR again[FORMFILE_NAME_CCH + 1];
    FormHeaderNameOf((const BYTE *)&back, cb, again);
    // A header keeps 63 characters of a name.
    name[FORMFILE_NAME_CCH - 1] = 0;
    if (memcmp(again, name, (PdTextLen(name, FORMFILE_NAME_CCH) + 1) * sizeof(WCHAR)) != 0)
        __builtin_trap();
}

}  // namespace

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
        for (UINT cp : {1252u, 932u}) {
            PdSetAnsiCodePage(cp);
            NameRoundTrip(h, cbHeader);
        }
        PdSetAnsiCodePage(1252);
    }
    return 0;
}

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    formseeds::AddHeaderSeeds(seeds);
    // Names of each kind: Western letters, Japanese in the ANSI field (code
    // page 932) and in the UTF-16 field.
    seeds->push_back(formseeds::FormFile(2, 224, 224, 0, "Br\xe9ve lettre"));
    seeds->push_back(formseeds::FormFile(2, 224, 224, 0, "\x83\x74\x83\x48\x81\x5b\x83\x80"));
    seeds->push_back(formseeds::FormFile(2, 224, 224, 0, nullptr,
                                         u"\u30ec\u30bf\u30fc\u30d8\u30c3\u30c9\u3092\u5370\u5237\u3059\u308b"));
}
