// The spooler's test API: printers, DEVMODEs, driver files, raw printer
// data and jobs set up and inspected by tests.
#include "spoolint.h"
#include "pdplat/testapi_spool.h"
#include "../advapi32/advinternal.h"
#include "../state/state.h"
#include <algorithm>

using namespace pdspool;

// Empties the in-memory store under one lock, so no other spooler call sees it half reset. Unlike
// PdDeletePrinter, it makes no call to pdstate::DeletePrinter or RegDeleteTreeW.
PDAPI void PdSpoolReset(void)
{
    Locked l;
    l.s.printers.clear();
    l.s.handles.clear();
    l.s.jobs.clear();
    l.s.drivers.clear();
    l.s.ports.clear();
    l.s.failAfter = (SIZE_T)-1;
    l.s.nextJobFile.clear();
    l.s.nextJobId = 2;
    l.s.answeredPorts.clear();
    // Runs while l still holds the store, as LoadState also does before it adds the saved forms.
    ResetFormsLocked(l.s);
}

PDAPI void PdSetPortAnswerer(LPCWSTR port, BOOL on)
{
    if (!port) return;
    Locked l;
    std::u16string name = port;
    auto &v = l.s.answeredPorts;
    // Drops each entry that matches the name before one is added, so a port is listed at most once
    // and turning it off is this loop alone. erase gives back the next iterator, so the loop steps
    // on by itself only when nothing was removed.
    for (auto it = v.begin(); it != v.end();)
        it = Same(*it, name) ? v.erase(it) : it + 1;
    if (on) v.push_back(name);
}

PDAPI BOOL PdAddPrinterEx(const PDPRINTERSETUP *setup)
{
    if (!setup || !setup->pName || !*setup->pName) return Fail(ERROR_INVALID_PARAMETER);
    auto p = std::make_shared<Printer>();
    std::u16string full = setup->pName;
    if (full.size() > 2 && full[0] == u'\\' && full[1] == u'\\') {
        size_t slash = full.find(u'\\', 2);
        if (slash == std::u16string::npos || slash + 1 >= full.size()) return Fail(ERROR_INVALID_PRINTER_NAME);
        p->server = full.substr(0, slash);
        p->name = full.substr(slash + 1);
    } else {
        p->name = full;
    }
    p->port = pdk::WStr(setup->pPortName);
    p->driver = pdk::WStr(setup->pDriverName);
    p->share = pdk::WStr(setup->pShareName);
    p->comment = pdk::WStr(setup->pComment);
    p->location = pdk::WStr(setup->pLocation);
    // Zero attributes ask for a default: local for a plain name, network for one with a server
    // part.
    p->attributes = setup->Attributes ? setup->Attributes
                                      : (p->server.empty() ? PRINTER_ATTRIBUTE_LOCAL : PRINTER_ATTRIBUTE_NETWORK);
    p->status = setup->Status;
    p->adminAllowed = setup->bAdminAllowed != FALSE;
    {
        // The search, the save and the insertion share one lock, so two callers cannot both add
        // the same name. Saving comes before the insertion, so a failed save leaves the list as it
        // was.
        Locked l;
        if (FindPrinterLocked(l.s, p->FullName())) return Fail(ERROR_PRINTER_ALREADY_EXISTS);
        DWORD e = SavePrinter(*p);
        if (e != ERROR_SUCCESS) return Fail(e);
        l.s.printers.push_back(p);
    }
    // Done after the lock is released, and only for a printer without a server part.
    if (p->server.empty()) pdadv::RegEnsureKey(HKEY_LOCAL_MACHINE, kPrintersKey + p->name);
    return TRUE;
}

// The share, comment and location stay null and Attributes stays zero, so PdAddPrinterEx chooses
// the attributes by the form of the name.
PDAPI BOOL PdAddPrinter(LPCWSTR name, LPCWSTR port, LPCWSTR driverName, BOOL adminAllowed)
{
    PDPRINTERSETUP setup = {};
    setup.pName = name;
    setup.pPortName = port;
    setup.pDriverName = driverName;
    setup.bAdminAllowed = adminAllowed;
    return PdAddPrinterEx(&setup);
}

PDAPI BOOL PdDeletePrinter(LPCWSTR name)
{
    std::u16string local;
    {
        Locked l;
        PrinterPtr p = FindPrinterLocked(l.s, pdk::WStr(name));
        if (!p) return Fail(ERROR_INVALID_PRINTER_NAME);
        // The saved row goes first: if that fails, the printer and its handles are still in place
        // and the caller can try again.
        DWORD e = pdstate::DeletePrinter(p->FullName());
        if (e != ERROR_SUCCESS) return Fail(e);
        // Each open handle that refers to this printer is dropped with it. The local p keeps the
        // object alive until the block ends, even after the list lets go of it.
        for (auto it = l.s.handles.begin(); it != l.s.handles.end();)
            it = it->second.printer == p ? l.s.handles.erase(it) : std::next(it);
        for (auto it = l.s.printers.begin(); it != l.s.printers.end(); ++it)
            if (*it == p) {
                l.s.printers.erase(it);
                break;
            }
        // The name is kept for the registry work below, which runs without the lock.
        if (p->server.empty()) local = p->name;
    }
    // The test for an empty name matters: kPrintersKey with nothing appended would name the key
    // above all printers and delete the whole tree.
    if (!local.empty()) RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kPrintersKey + local).c_str());
    return TRUE;
}

PDAPI BOOL PdSetPrinterAdmin(LPCWSTR name, BOOL adminAllowed)
{
    Locked l;
    PrinterPtr p = FindPrinterLocked(l.s, pdk::WStr(name));
    if (!p) return Fail(ERROR_INVALID_PRINTER_NAME);
    // Taken before the change, so that SaveOrUndo can put the old fields back when the save fails
    // and memory does not run ahead of the saved state.
    PrinterFields before = FieldsOf(*p);
    p->adminAllowed = adminAllowed != FALSE;
    DWORD e = SaveOrUndo(*p, before);
    return e == ERROR_SUCCESS ? TRUE : Fail(e);
}

// Both values are replaced together. A zero for attributes is stored as it is, without the default
// PdAddPrinterEx would choose.
PDAPI BOOL PdSetPrinterStatus(LPCWSTR name, DWORD status, DWORD attributes)
{
    Locked l;
    PrinterPtr p = FindPrinterLocked(l.s, pdk::WStr(name));
    if (!p) return Fail(ERROR_INVALID_PRINTER_NAME);
    PrinterFields before = FieldsOf(*p);
    p->status = status;
    p->attributes = attributes;
    DWORD e = SaveOrUndo(*p, before);
    return e == ERROR_SUCCESS ? TRUE : Fail(e);
}

namespace {

// Stores cb bytes of a DEVMODE (none for a null one) as the printer's global
// or the user's default.
BOOL StoreDevMode(LPCWSTR name, bool user, const DEVMODEW *devMode, DWORD cb)
{
    Locked l;
    PrinterPtr p = FindPrinterLocked(l.s, pdk::WStr(name));
    if (!p) return Fail(ERROR_INVALID_PRINTER_NAME);
    // For a null devMode the range below runs from b to b, so the stored DEVMODE becomes empty
    // whatever cb says.
    const BYTE *b = reinterpret_cast<const BYTE *>(devMode);
    PrinterFields before = FieldsOf(*p);
    (user ? p->userDevMode : p->devMode).assign(b, devMode ? b + cb : b);
    DWORD e = SaveOrUndo(*p, before);
    return e == ERROR_SUCCESS ? TRUE : Fail(e);
}

}  // namespace

PDAPI BOOL PdSetPrinterDevMode(LPCWSTR name, const DEVMODEW *devMode, DWORD cb)
{
    return StoreDevMode(name, false, devMode, cb);
}

PDAPI BOOL PdSetPrinterUserDevMode(LPCWSTR name, const DEVMODEW *devMode, DWORD cb)
{
    return StoreDevMode(name, true, devMode, cb);
}

// Answers the stored size whether or not anything was copied, so a caller can ask with a null
// buffer first and then call again. Zero means an unknown printer or no stored DEVMODE.
PDAPI DWORD PdGetPrinterDevMode(LPCWSTR name, BOOL user, DEVMODEW *devMode, DWORD cb)
{
    Locked l;
    PrinterPtr p = FindPrinterLocked(l.s, pdk::WStr(name));
    if (!p) return 0;
    const std::vector<BYTE> &dm = user ? p->userDevMode : p->devMode;
    // A buffer that is too small gets nothing rather than a cut DEVMODE.
    if (devMode && cb >= dm.size() && !dm.empty()) memcpy(devMode, dm.data(), dm.size());
    return (DWORD)dm.size();
}

PDAPI void PdSetDriverFiles(LPCWSTR driverName, LPCWSTR driverFile, LPCWSTR dataFile, LPCWSTR configFile,
                            LPCWSTR helpFile)
{
    Locked l;
    DriverFiles f;
    f.driverFile = pdk::WStr(driverFile);
    f.dataFile = pdk::WStr(dataFile);
    f.configFile = pdk::WStr(configFile);
    f.helpFile = pdk::WStr(helpFile);
    std::u16string name = pdk::WStr(driverName);
    // An existing entry is replaced as a whole, so paths from an earlier call are not merged with
    // the new ones.
    for (auto &d : l.s.drivers) {
        if (Same(d.first, name)) {
            d.second = f;
            return;
        }
    }
    l.s.drivers.emplace_back(name, f);
}

PDAPI DWORD PdGetPrinterDataRaw(LPCWSTR printer, LPCWSTR key, LPCWSTR value, DWORD *pType, BYTE *data, DWORD cb,
                                DWORD *pcbNeeded)
{
    Locked l;
    PrinterPtr p = FindPrinterLocked(l.s, pdk::WStr(printer));
    if (!p) return ERROR_INVALID_PRINTER_NAME;
    // Starts at zero so that pcbNeeded gets a defined value even when ReadData leaves it alone. An
    // unknown printer returns earlier, with pcbNeeded untouched.
    DWORD needed = 0;
    DWORD st = ReadData(*p, key ? key : kDriverData, pdk::WStr(value), pType, data, cb, &needed);
    if (pcbNeeded) *pcbNeeded = needed;
    return st;
}

PDAPI DWORD PdSetPrinterDataRaw(LPCWSTR printer, LPCWSTR key, LPCWSTR value, DWORD type, const BYTE *data, DWORD cb)
{
    // Null data is accepted with a zero length, which stores an empty value. Errors here are the
    // return value itself, not passed through Fail.
    if (!data && cb) return ERROR_INVALID_PARAMETER;
    Locked l;
    PrinterPtr p = FindPrinterLocked(l.s, pdk::WStr(printer));
    if (!p) return ERROR_INVALID_PRINTER_NAME;
    return WriteData(*p, key ? key : kDriverData, pdk::WStr(value), type, data, cb);
}

PDAPI BOOL PdGetLastPrinterSetInfo(LPCWSTR printer, DWORD *pdwAction, DWORD *pcCalls)
{
    Locked l;
    PrinterPtr p = FindPrinterLocked(l.s, pdk::WStr(printer));
    if (!p) return FALSE;
    if (pdwAction) *pdwAction = p->set7Action;
    if (pcCalls) *pcCalls = p->set7Calls;
    return TRUE;
}

PDAPI DWORD PdGetJobCount(void)
{
    Locked l;
    return (DWORD)l.s.jobs.size();
}

// The index is a position in the job list, not an id. The range is checked here because the list
// may have changed since PdGetJobCount released its lock.
PDAPI DWORD PdGetJobId(DWORD index)
{
    Locked l;
    return index < l.s.jobs.size() ? l.s.jobs[index]->id : 0;
}

PDAPI BOOL PdGetJobBytes(DWORD jobId, const BYTE **data, size_t *cb)
{
    Locked l;
    JobPtr j = FindJob(l.s, jobId);
    if (!j) return FALSE;
    // Has to succeed before readBack is used. The caller then gets a pointer into the job's own
    // buffer, not a copy, so it must not free it or use it once the job is gone.
    if (!j->ReadBack()) return FALSE;
    if (data) *data = j->readBack.data();
    if (cb) *cb = j->readBack.size();
    return TRUE;
}

PDAPI void PdSetNextJobFile(const char *path)
{
    Locked l;
    l.s.nextJobFile = path ? path : "";
}

PDAPI DWORD PdGetJobStatus(DWORD jobId)
{
    Locked l;
    JobPtr j = FindJob(l.s, jobId);
    // All bits set marks an unknown job, since zero can be a status.
    return j ? j->status : (DWORD)-1;
}

PDAPI DWORD PdGetJobStatusText(DWORD jobId, LPWSTR buf, DWORD cch)
{
    Locked l;
    JobPtr j = FindJob(l.s, jobId);
    if (!j) return 0;
    if (buf && cch) {
        // One place is kept for the terminator: 20 characters into a buffer of 8 copy 7, set
        // buf[7] to zero and still answer 20, which tells the caller the text was cut.
        size_t n = std::min<size_t>(j->statusText.size(), cch - 1);
        std::copy(j->statusText.begin(), j->statusText.begin() + (long)n, buf);
        buf[n] = 0;
    }
    return (DWORD)j->statusText.size();
}

PDAPI DWORD PdGetJobPages(DWORD jobId)
{
    Locked l;
    JobPtr j = FindJob(l.s, jobId);
    return j ? j->pages : 0;
}

PDAPI void PdSetWritePrinterFailAfter(SIZE_T bytes)
{
    Locked l;
    l.s.failAfter = bytes;
}
