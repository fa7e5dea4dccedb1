// DocumentEvent: the document events of a printer DC, passed to the
// printer-interface DLL of the printer (the driver's configuration file).
// The DLL is loaded at the first event of a printer handle and stays loaded
// while the handle's DC lives, so that it keeps its state between events.
#include "spoolint.h"

#include <winddiui.h>

#include <map>
#include <mutex>

namespace {

struct EventModule {
    HMODULE mod = nullptr;
    PFN_DrvDocumentEvent fn = nullptr;
};

std::mutex g_eventLock;
std::map<HANDLE, EventModule> &EventModules()
{
    static std::map<HANDLE, EventModule> *m = new std::map<HANDLE, EventModule>;
    return *m;
}

// The configuration file's module of an open printer, loaded now (null when
// the driver names none or it cannot be loaded).
HMODULE LoadConfigModule(HANDLE hPrinter)
{
    DWORD need = 0;
    GetPrinterDriverW(hPrinter, nullptr, 2, nullptr, 0, &need);
    if (!need)
        return nullptr;
    std::vector<BYTE> info(need);
    if (!GetPrinterDriverW(hPrinter, nullptr, 2, info.data(), need, &need))
        return nullptr;
    const DRIVER_INFO_2W *d = reinterpret_cast<const DRIVER_INFO_2W *>(info.data());
    if (!d->pConfigFile || !*d->pConfigFile)
        return nullptr;
    return LoadLibraryW(d->pConfigFile);
}

EventModule ModuleFor(HANDLE hPrinter)
{
    {
        std::lock_guard<std::mutex> lock(g_eventLock);
        auto it = EventModules().find(hPrinter);
        if (it != EventModules().end())
            return it->second;
    }
    // Loaded without the lock: the module's start-up may call the spooler.
    EventModule m;
    m.mod = LoadConfigModule(hPrinter);
    if (m.mod)
        m.fn = reinterpret_cast<PFN_DrvDocumentEvent>(
            reinterpret_cast<void (*)(void)>(GetProcAddress(m.mod, "DrvDocumentEvent")));
    EventModule kept;
    bool first;
    {
        std::lock_guard<std::mutex> lock(g_eventLock);
        auto ins = EventModules().emplace(hPrinter, m);
        first = ins.second;
        kept = ins.first->second;
    }
    // Another call of the same handle was first: this load is freed, as it
    // was made, without the lock.
    if (!first && m.mod)
        FreeLibrary(m.mod);
    return kept;
}

void ReleaseModule(HANDLE hPrinter)
{
    HMODULE mod = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_eventLock);
        auto it = EventModules().find(hPrinter);
        if (it == EventModules().end())
            return;
        mod = it->second.mod;
        EventModules().erase(it);
    }
    if (mod)
        FreeLibrary(mod);
}

}  // namespace

PDAPI int WINAPI DocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                               PVOID pvOut)
{
    if (!hPrinter) {
        SetLastError(ERROR_INVALID_HANDLE);
        return DOCUMENTEVENT_UNSUPPORTED;
    }
    EventModule m = ModuleFor(hPrinter);
    int r = DOCUMENTEVENT_UNSUPPORTED;
    if (m.fn)
        r = m.fn(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut);
    // The DC is gone (or was never made): the module goes with it.
    if (iEsc == DOCUMENTEVENT_DELETEDC || (iEsc == DOCUMENTEVENT_CREATEDCPOST && !hdc) ||
        (iEsc == DOCUMENTEVENT_CREATEDCPRE && r == DOCUMENTEVENT_FAILURE))
        ReleaseModule(hPrinter);
    return r;
}
