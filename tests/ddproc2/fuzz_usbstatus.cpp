// Fuzz target: the USB device's status answer, an INI file the print path
// writes, read as the driver reads it (its [PrinterStatus] keys within their
// limits) and then asked the option and tray questions the pages ask.
#include "pdbase.h"
#include "pdplat/testapi_kernel.h"
#include "usbstatus.h"

#include <cstdint>
#include <cstring>

// Each input is one full round: write the file, parse it, question the list, free it. A bound that
// does not hold ends in __builtin_trap, which stops the process so that libFuzzer keeps the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = false;
    if (!once) {
        PdSandboxReset();
        once = true;
    }
    // CREATE_ALWAYS empties the file left by the previous input, so a 5-byte input after a
    // 900-byte one leaves 5 bytes.
    HANDLE f = CreateFileW(WSTR("C:\\answer.ini"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return 0;
    DWORD n = 0;
    if (size)
        WriteFile(f, data, (DWORD)size, &n, nullptr);
    // The handle was opened with share mode 0, so it must be closed before the reader opens the
    // same path.
    CloseHandle(f);
    PRNSTATUSLIST *list = ReadUsbStatusAnswer("C:\\answer.ini");
    if (!list)
        return 0;
    // Checked first because the loop below indexes pEntries up to this count.
    if (list->nCount > USBSTAT_MAX_KEYS)
        __builtin_trap();
    // strnlen returns the full field size only when the field holds no terminator.
    for (UINT i = 0; i < list->nCount; i++)
        if (strnlen(list->pEntries[i].szKey, sizeof list->pEntries[i].szKey) == sizeof list->pEntries[i].szKey ||
            strnlen(list->pEntries[i].szValue, sizeof list->pEntries[i].szValue) == sizeof list->pEntries[i].szValue)
            __builtin_trap();
    DDProc_IsSupportModel_USB(nullptr, list);
    static const char *const kOptions[] = {"OpMachinePhase", "OpMachine", "OpBody", "OpDuplex", "OpFinisher",
                                           "OpPunch", "OpHDD", "OpUnknown"};
    OPTREQITEM opts[sizeof kOptions / sizeof kOptions[0]];
    memset(opts, 0, sizeof opts);
    // strncpy may fill the whole field, so a keyword added here must be shorter than szKeyword to
    // stay terminated.
    for (size_t i = 0; i < sizeof kOptions / sizeof kOptions[0]; i++)
        strncpy(opts[i].szKeyword, kOptions[i], sizeof opts[i].szKeyword);
    DDProc_OptionRequest_USB(nullptr, list, (UINT)(sizeof kOptions / sizeof kOptions[0]), opts);
    TRAYSTATUS trays[6];
    memset(trays, 0, sizeof trays);
    static const char *const kTrays[] = {"Tray1", "Tray2", "Tray3", "Tray4", "BypassTray", "LCT"};
    for (size_t i = 0; i < 6; i++)
        strncpy(trays[i].szTray, kTrays[i], sizeof trays[i].szTray);
    DDProc_InputTrayStatus_USB(nullptr, list, 6, trays);
    for (const OPTREQITEM &o : opts)
        if (strnlen(o.szAnswer, sizeof o.szAnswer) == sizeof o.szAnswer)
            __builtin_trap();
    // Freed last, since all three questions read the list.
    DDProc_DeletePrinterStatus_USB(list);
    return 0;
}
