// Printers and handles: opening and closing, printer records and the
// document defaults.
#include "spoolint.h"

using namespace pdspool;

// The form of the name picks the kind of handle: empty for the server, a leading comma for a
// port's monitor, otherwise a printer. The handle record is filled locally and stored only at the
// end, so a failed open leaves *phPrinter null and adds nothing to the table.
PDAPI BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault)
{
    if (!phPrinter) return Fail(ERROR_INVALID_PARAMETER);
    *phPrinter = NULL;
    std::u16string name = pdk::WStr(pPrinterName);
    ACCESS_MASK want = pDefault ? pDefault->DesiredAccess : 0;
    // Asked for before the lock is taken, and only when there is a name to resolve.
    std::u16string computer = name.empty() ? std::u16string() : ComputerName();

    Locked l;
    PrinterHandle ph;
    if (name.empty()) {
        // The local server: forms and nothing else.
        ACCESS_MASK access = want ? want : SERVER_ACCESS_ENUMERATE;
        // The specific rights are added to the generic bits, which stay in the mask. IsAdmin tests
        // specific bits only, so without this step GENERIC_ALL would not count as administering.
        if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= SERVER_ALL_ACCESS;
        if (access & GENERIC_READ) access |= SERVER_READ;
        if (access & GENERIC_WRITE) access |= SERVER_WRITE;
        if (access & GENERIC_EXECUTE) access |= SERVER_EXECUTE;
        ph.access = access;
    } else if (name[0] == u',') {
        // OpenXcvLocked has already set the last error when it fails.
        if (!OpenXcvLocked(l.s, name, ph)) return FALSE;
        ph.access = want;
    } else {
        PrinterPtr p = ResolvePrinterName(l.s, name, computer);
        if (!p) return Fail(ERROR_INVALID_PRINTER_NAME);
        ACCESS_MASK access = want;
        // MAXIMUM_ALLOWED adapts to what the printer permits, while GENERIC_ALL below asks for
        // full access and so fails on a printer without adminAllowed.
        if (access & MAXIMUM_ALLOWED)
            access |= p->adminAllowed ? PRINTER_ALL_ACCESS : (DWORD)PRINTER_ACCESS_USE;
        if (access & GENERIC_ALL) access |= PRINTER_ALL_ACCESS;
        if (access & GENERIC_READ) access |= PRINTER_READ;
        if (access & GENERIC_WRITE) access |= PRINTER_WRITE;
        if (access & GENERIC_EXECUTE) access |= PRINTER_EXECUTE;
        // A request with neither right gets use access: a null pDefault gives want 0 and ends as
        // PRINTER_ACCESS_USE.
        if (!(access & (PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER))) access |= PRINTER_ACCESS_USE;
        // Must follow the expansion above, since a generic right may be what brought in the
        // administer bit.
        if ((access & PRINTER_ACCESS_ADMINISTER) && !p->adminAllowed) return Fail(ERROR_ACCESS_DENIED);
        // The shared pointer keeps the printer record alive for as long as the handle exists.
        ph.printer = p;
        ph.access = access;
        if (pDefault) {
            ph.datatype = pdk::WStr(pDefault->pDatatype);
            // An invalid DEVMODE is passed over and the open still succeeds, with ph.devMode left
            // empty.
            if (ValidDevMode(pDefault->pDevMode)) ph.devMode = CopyDevMode(pDefault->pDevMode);
        }
    }
    // Handle values count up by 8 from 0x50000, so the second is 0x50008. Closing does not give a
    // value back, so a stale handle does not come to name a newer one.
    ULONG_PTR v = l.s.nextHandle;
    l.s.nextHandle += 8;
    l.s.handles[v] = ph;
    *phPrinter = (HANDLE)v;
    return TRUE;
}

PDAPI BOOL WINAPI ClosePrinter(HANDLE hPrinter)
{
    Locked l;
    // Monitor handles are let through here because they are closed by this call as well.
    PrinterHandle *ph = GetHandle(l.s, hPrinter, true);
    if (!ph) return FALSE;
    // A document still open on the handle is ended with it.
    if (ph->job) FinishJob(*ph->job, false);
    // Last, because ph points into the map and is dangling after the erase.
    l.s.handles.erase((ULONG_PTR)hPrinter);
    return TRUE;
}

// PackOne runs each lambda once to count and, if the buffer is large enough, again to write. A
// lambda must therefore ask for the same strings in both runs and change nothing.
PDAPI BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    const Printer &p = *ph->printer;
    const std::u16string full = p.FullName();
    switch (Level) {
    case 1:
        return PackOne<PRINTER_INFO_1W>(pPrinter, cbBuf, pcbNeeded, [&](Packer &pk, PRINTER_INFO_1W &r) {
            r.Flags = PRINTER_ENUM_ICON8;
            r.pDescription = pk.Str(full + u"," + p.driver + u"," + p.location);
            r.pName = pk.Str(full);
            r.pComment = pk.Str(p.comment);
        });
    case 2: {
        // Counted once outside the lambda, so both runs use the same number.
        DWORD cJobs = (DWORD)VisibleJobs(l.s, ph->printer).size();
        return PackOne<PRINTER_INFO_2W>(pPrinter, cbBuf, pcbNeeded, [&](Packer &pk, PRINTER_INFO_2W &r) {
            // Null for a local printer, whose server is empty.
            r.pServerName = pk.StrOrNull(p.server);
            r.pPrinterName = pk.Str(full);
            r.pShareName = pk.Str(p.share);
            r.pPortName = pk.Str(p.port);
            r.pDriverName = pk.Str(p.driver);
            r.pComment = pk.Str(p.comment);
            r.pLocation = pk.Str(p.location);
            // The user's default wins over the global one; the pointer is null when both are
            // empty.
            r.pDevMode = pk.Dev(EffectiveDevMode(p));
            r.pSepFile = pk.Str(u"");
            r.pPrintProcessor = pk.Str(u"winprint");
            r.pDatatype = pk.Str(u"RAW");
            r.pParameters = pk.Str(u"");
            r.pSecurityDescriptor = nullptr;
            r.Attributes = p.attributes;
            r.Priority = DEF_PRIORITY;
            r.DefaultPriority = 0;
            r.Status = p.status;
            r.cJobs = cJobs;
        });
    }
    case 5:
        return PackOne<PRINTER_INFO_5W>(pPrinter, cbBuf, pcbNeeded, [&](Packer &pk, PRINTER_INFO_5W &r) {
            r.pPrinterName = pk.Str(full);
            r.pPortName = pk.Str(p.port);
            r.Attributes = p.attributes;
            r.DeviceNotSelectedTimeout = 15000;
            r.TransmissionRetryTimeout = 45000;
        });
    case 7:
        return PackOne<PRINTER_INFO_7W>(pPrinter, cbBuf, pcbNeeded, [&](Packer &pk, PRINTER_INFO_7W &r) {
            if (p.attributes & PRINTER_ATTRIBUTE_PUBLISHED) {
                r.pszObjectGUID = pk.Str(u"{6a1e5d2c-0f3b-4c1a-9d7e-2b8f4e6a1c30}");
                r.dwAction = DSPRINT_PUBLISH;
            } else {
                // The record starts zeroed, so pszObjectGUID stays null here.
                r.dwAction = DSPRINT_UNPUBLISH;
            }
        });
    case 8:
    case 9:
        // Levels 8 and 9 share one record layout, a single DEVMODE pointer. Unlike level 2, level
        // 9 does not fall back to the global default and gives null when the user has none.
        return PackOne<PRINTER_INFO_8W>(pPrinter, cbBuf, pcbNeeded, [&](Packer &pk, PRINTER_INFO_8W &r) {
            r.pDevMode = pk.Dev(Level == 8 ? p.devMode : p.userDevMode);
        });
    default:
        return Fail(ERROR_INVALID_LEVEL);
    }
}

namespace {

// Applies the change in memory only; the Locked argument shows that the caller holds the lock.
// Each case must check its input before it changes a field, because SetPrinterW saves or undoes
// only after TRUE.
BOOL SetPrinterLocked(Locked &l, HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command)
{
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    PrinterPtr p = ph->printer;
    // Commands belong to level 0 alone.
    if (Level != 0 && Command != 0) return Fail(ERROR_INVALID_PARAMETER);
    // Level 9 needs no administer right, as it sets only the user's own default.
    if (Level != 9 && !IsAdmin(*ph)) return Fail(ERROR_ACCESS_DENIED);
    switch (Level) {
    case 0:
        switch (Command) {
        case PRINTER_CONTROL_PAUSE:
            p->status |= PRINTER_STATUS_PAUSED;
            return TRUE;
        case PRINTER_CONTROL_RESUME:
            // The paused bit is cleared before the queue is resumed, so ResumeQueue sees a running
            // printer.
            p->status &= ~(DWORD)PRINTER_STATUS_PAUSED;
            ResumeQueue(l.s, p);
            return TRUE;
        case PRINTER_CONTROL_PURGE:
            for (auto &j : l.s.jobs)
                if (j->printer == p) CancelJob(*j);
            return TRUE;
        case PRINTER_CONTROL_SET_STATUS:
            if (!pPrinter) return Fail(ERROR_INVALID_PARAMETER);
            // Replaces the whole status, not just some bits: a bit the caller leaves out is lost.
            memcpy(&p->status, pPrinter, sizeof(DWORD));
            return TRUE;
        default:
            return Fail(ERROR_INVALID_PARAMETER);
        }
    case 2: {
        if (!pPrinter) return Fail(ERROR_INVALID_PARAMETER);
        const PRINTER_INFO_2W *r = reinterpret_cast<const PRINTER_INFO_2W *>(pPrinter);
        // Checked ahead of the assignments, so a bad DEVMODE leaves the record untouched.
        if (r->pDevMode && !ValidDevMode(r->pDevMode)) return Fail(ERROR_INVALID_PARAMETER);
        // A null pointer keeps the old value, while an empty string clears it.
        if (r->pShareName) p->share = r->pShareName;
        if (r->pPortName) p->port = r->pPortName;
        if (r->pDriverName) p->driver = r->pDriverName;
        if (r->pComment) p->comment = r->pComment;
        if (r->pLocation) p->location = r->pLocation;
        if (r->pDevMode) p->devMode = CopyDevMode(r->pDevMode);
        // Taken even when zero, so a caller changing one field must fill in the present attributes
        // first. The printer's name, server and status are not read from the record.
        p->attributes = r->Attributes;
        return TRUE;
    }
    case 7: {
        if (!pPrinter) return Fail(ERROR_INVALID_PARAMETER);
        const PRINTER_INFO_7W *r = reinterpret_cast<const PRINTER_INFO_7W *>(pPrinter);
        switch (r->dwAction) {
        case DSPRINT_PUBLISH:
        case DSPRINT_UPDATE:
        case DSPRINT_REPUBLISH:
            p->attributes |= PRINTER_ATTRIBUTE_PUBLISHED;
            break;
        case DSPRINT_UNPUBLISH:
            p->attributes &= ~(DWORD)PRINTER_ATTRIBUTE_PUBLISHED;
            break;
        default:
            return Fail(ERROR_INVALID_PARAMETER);
        }
        // Reached only for a known action; an unknown one returns above and is not counted.
        p->set7Action = r->dwAction;
        ++p->set7Calls;
        return TRUE;
    }
    case 8:
    case 9: {
        if (!pPrinter) return Fail(ERROR_INVALID_PARAMETER);
        const PRINTER_INFO_8W *r = reinterpret_cast<const PRINTER_INFO_8W *>(pPrinter);
        if (r->pDevMode && !ValidDevMode(r->pDevMode)) return Fail(ERROR_INVALID_PARAMETER);
        if (Level == 8) {
            // The global default can be replaced but not removed, so null is refused at this
            // level.
            if (!r->pDevMode) return Fail(ERROR_INVALID_PARAMETER);
            p->devMode = CopyDevMode(r->pDevMode);
        } else {
            // A null DEVMODE removes the user's own default.
            p->userDevMode = CopyDevMode(r->pDevMode);
        }
        return TRUE;
    }
    default:
        return Fail(ERROR_INVALID_LEVEL);
    }
}

}  // namespace

// Takes a copy of the fields, applies the change, then saves it, all under one lock so that no
// other call sees a change that is later undone.
PDAPI BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command)
{
    Locked l;
    // May be null or a server handle; SetPrinterLocked then refuses the call and sets the error.
    PrinterHandle *before = GetHandle(l.s, hPrinter);
    PrinterFields fields;
    if (before && before->printer) fields = FieldsOf(*before->printer);
    BOOL ok = SetPrinterLocked(l, hPrinter, Level, pPrinter, Command);
    // Looked up again only after success, so a failure keeps the error already set.
    PrinterHandle *ph = ok ? GetPrinterHandle(l.s, hPrinter) : nullptr;
    // A change the lasting state does not take is not made.
    if (ph && ph->printer) {
        // If the port went from "A" to "B" and the save fails, it is "A" again and the call
        // returns FALSE with the store's error.
        DWORD e = SaveOrUndo(*ph->printer, fields);
        if (e != ERROR_SUCCESS) return Fail(e);
    }
    return ok;
}
