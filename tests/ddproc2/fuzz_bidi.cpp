// Fuzz target: the answers of the outside bidirectional library, as the
// device module maps them.  The input is the stand-in library's script
// (stubs/pdbidicm.cpp: the model names, the sysObjectID, option, memory,
// tray and finisher records, counts that differ between the two calls of a
// counted getter, failing calls), so every mutation is an answer the
// library could give; the device module's option and tray questions must
// stay inside every record and field.
#include "pdbase.h"
#include "iface/pddevdep_iface.h"
#include "pdplat/testapi.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The device module loads modules beside it and frees them after use: the
// font module while it attaches, the bidirectional library for each
// question.  The harness holds a reference of its own to each for the whole
// run, so the module's FreeLibrary never unmaps them: under libFuzzer an
// instrumented module's coverage counters are registered when it is first
// mapped and cleared before every input, and must stay mapped.
const char16_t *const kHeld[] = {u"PDXLFONT.DLL", u"PDBIDICM.DLL"};

struct Module {
    HMODULE h = nullptr;
    bool held = true;
    PddevdepApi api = {};
    std::string script;
    Module()
    {
        const char *tmp = getenv("TMPDIR");
        script = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz-bidi-" + std::to_string(getpid()) + ".txt";
        setenv("PDBIDICM_SCRIPT", script.c_str(), 1);
        unsetenv("PDBIDICM_LOG");
        PdSetDriverDir(DDPROC2_DRV);
        for (const char16_t *name : kHeld)
            held = LoadLibraryW(name) && held;
        h = LoadLibraryW(u"PDDEVDEP.DLL");
        if (h)
            api.missing = PdBindExports(h, PddevdepApi::Names(), PddevdepApi::kCount, &api);
        std::atexit([] { unlink(getenv("PDBIDICM_SCRIPT")); });
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Module &m = *new Module;
    if (!m.h || !m.api.DDProc_OptionRequest || !m.api.DDProc_InputTrayStatus || !m.held) {
        std::fprintf(stderr, "fuzz_bidi_answers: PDDEVDEP.DLL, PDXLFONT.DLL or PDBIDICM.DLL of %s cannot be loaded\n", DDPROC2_DRV);
        std::abort();
    }
    if (size > 1 << 14)
        return 0;
    FILE *f = std::fopen(m.script.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    char address[] = "192.0.2.1";
    static const char *const kKeys[] = {"OpMachinePhase", "OpMachine", "OpInTrayUnit", "OpOutTrayUnit",
                                        "OpMailBinKit",   "OpSaddleKit", "OpDuplex",    "OpHDD"};
    OPTREQITEM items[sizeof kKeys / sizeof kKeys[0]];
    memset(items, 0, sizeof items);
    for (size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; i++)
        strncpy(items[i].szKeyword, kKeys[i], sizeof items[i].szKeyword - 1);
    m.api.DDProc_OptionRequest(address, (UINT)(sizeof kKeys / sizeof kKeys[0]), items);
    for (const OPTREQITEM &o : items)
        if (strnlen(o.szAnswer, sizeof o.szAnswer) == sizeof o.szAnswer)
            __builtin_trap();
    TRAYSTATUS trays[5];
    memset(trays, 0, sizeof trays);
    static const char *const kTrays[] = {"InTray1", "InTray2", "InTray3", "InTrayManual", "InTrayLCT"};
    for (size_t i = 0; i < 5; i++)
        strncpy(trays[i].szTray, kTrays[i], sizeof trays[i].szTray - 1);
    m.api.DDProc_InputTrayStatus(address, 5, trays);
    for (const TRAYSTATUS &t : trays)
        for (const CHAR *field : {t.szPaperSize, t.szOrientation, t.szMediaType, t.szMediaWeight, t.szMediaColor,
                                  t.szPrePunched})
            if (strnlen(field, 32) == 32)
                __builtin_trap();
    return 0;
}
