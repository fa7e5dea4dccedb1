// The spooler of the stand-in platform: printers, handles, printer data,
// drivers, forms and jobs, all in memory behind one lock.
#include <windows.h>
#include <winspool.h>
#include "pdplat/testapi_spool.h"
#include "../advapi32/advinternal.h"
#include "../kernel32/kinternal.h"

#include <map>
#include <memory>
#include <mutex>
#include <string.h>
#include <vector>

namespace {

const char16_t kEnvironment[] = u"Windows x64";
const char16_t kDriverData[] = u"PrinterDriverData";
const char16_t kPrintersKey[] = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
const DWORD kDriverVersion = 3;

struct DataValue {
    std::u16string name;
    DWORD type;
    std::vector<BYTE> data;
};

struct DataKey {
    std::u16string name;
    std::vector<DataValue> values;
};

struct Printer {
    std::u16string name;    // without the server
    std::u16string server;  // "\\server" for a connection, else empty
    std::u16string port, driver, share, comment, location;
    DWORD attributes = 0;
    DWORD status = 0;
    bool adminAllowed = false;
    std::vector<BYTE> devMode;      // global default (level 8)
    std::vector<BYTE> userDevMode;  // the user's default (level 9)
    std::vector<DataKey> data;
    DWORD set7Action = 0;
    DWORD set7Calls = 0;

    std::u16string FullName() const { return server.empty() ? name : server + u"\\" + name; }
};
using PrinterPtr = std::shared_ptr<Printer>;

struct Job {
    DWORD id = 0;
    PrinterPtr printer;
    std::u16string document, datatype, outputFile, user, machine, notify;
    std::vector<BYTE> devMode;
    DWORD status = 0;
    DWORD priority = DEF_PRIORITY;
    DWORD pages = 0;
    bool open = true;  // between StartDocPrinter and EndDocPrinter/AbortPrinter
    SYSTEMTIME submitted = {};
    std::vector<BYTE> bytes;
};
using JobPtr = std::shared_ptr<Job>;

struct PrinterHandle {
    PrinterPtr printer;  // null for the server handle
    ACCESS_MASK access = 0;
    std::u16string datatype;
    std::vector<BYTE> devMode;
    JobPtr job;  // the document open on this handle
};

struct Form {
    std::u16string name;
    DWORD flags;
    SIZEL size;
    RECTL area;
};

struct DriverFiles {
    std::u16string driverFile = u"PDXLREND.DLL";
    std::u16string dataFile = u"PDDEVDEP.ZPD";
    std::u16string configFile = u"PDUICORE.DLL";
    std::u16string helpFile = u"PDCOMMON.CHM";
};

struct Spooler {
    std::mutex mu;
    std::vector<PrinterPtr> printers;
    std::map<ULONG_PTR, PrinterHandle> handles;
    ULONG_PTR nextHandle = 0x50000;
    std::vector<JobPtr> jobs;
    DWORD nextJobId = 2;
    std::vector<Form> forms;
    std::vector<std::pair<std::u16string, DriverFiles>> drivers;
    SIZE_T failAfter = (SIZE_T)-1;
    bool formsReady = false;
};

// Built-in forms in 0.001 mm, in the spooler's order.
struct BuiltinForm {
    const char16_t *name;
    LONG cx, cy;
};
const BuiltinForm kBuiltinForms[] = {
    {u"Letter", 215900, 279400},
    {u"Letter Small", 215900, 279400},
    {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},
    {u"Legal", 215900, 355600},
    {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},
    {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},
    {u"A5", 148000, 210000},
    {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},
    {u"Folio", 215900, 330200},
    {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},
    {u"11x17", 279400, 431800},
    {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},
    {u"Envelope #10", 104775, 241300},
    {u"Envelope #11", 114300, 263525},
    {u"Envelope #12", 120650, 279400},
    {u"Envelope #14", 127000, 292100},
    {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},
    {u"Envelope C3", 324000, 458000},
    {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000},
    {u"Envelope C65", 114000, 229000},
    {u"Envelope B4", 250000, 353000},
    {u"Envelope B5", 176000, 250000},
    {u"Envelope B6", 176000, 125000},
    {u"Envelope", 110000, 230000},
    {u"Envelope Monarch", 98425, 190500},
    {u"6 3/4 Envelope", 92075, 165100},
    {u"A6", 105000, 148000},
    {u"Japanese Postcard", 100000, 148000},
};

Spooler &Spool()
{
    static Spooler *s = new Spooler();  // lives to the end of the process
    return *s;
}

void ResetFormsLocked(Spooler &s)
{
    s.forms.clear();
    for (const BuiltinForm &b : kBuiltinForms) {
        Form f;
        f.name = b.name;
        f.flags = FORM_BUILTIN;
        f.size = {b.cx, b.cy};
        f.area = {0, 0, b.cx, b.cy};
        s.forms.push_back(f);
    }
    s.formsReady = true;
}

// Takes the lock and makes sure the built-in forms are there.
struct Locked {
    Spooler &s;
    std::lock_guard<std::mutex> lock;
    Locked() : s(Spool()), lock(s.mu)
    {
        if (!s.formsReady) ResetFormsLocked(s);
    }
};

bool Same(const std::u16string &a, const std::u16string &b)
{
    return pdk::EqualNoCase(a, b);
}

BOOL Fail(DWORD err)
{
    SetLastError(err);
    return FALSE;
}

std::u16string ComputerName()
{
    WCHAR buf[64];
    DWORD n = 64;
    if (!GetComputerNameW(buf, &n)) return u"PDHOST";
    return std::u16string(buf, n);
}

PrinterPtr FindPrinterLocked(Spooler &s, const std::u16string &name)
{
    for (auto &p : s.printers)
        if (Same(p->FullName(), name)) return p;
    return nullptr;
}

// A name as OpenPrinterW takes it: "name", "\\server\name", or a local
// printer under this machine's name.
PrinterPtr ResolvePrinterName(Spooler &s, const std::u16string &name, const std::u16string &computer)
{
    if (PrinterPtr p = FindPrinterLocked(s, name)) return p;
    if (name.size() > 2 && name[0] == u'\\' && name[1] == u'\\') {
        size_t slash = name.find(u'\\', 2);
        if (slash == std::u16string::npos) return nullptr;
        std::u16string server = name.substr(0, slash);
        std::u16string shortName = name.substr(slash + 1);
        if (Same(server.substr(2), computer)) {
            for (auto &p : s.printers)
                if (p->server.empty() && Same(p->name, shortName)) return p;
        }
    }
    return nullptr;
}

PrinterHandle *GetHandle(Spooler &s, HANDLE h)
{
    auto it = s.handles.find((ULONG_PTR)h);
    if (it == s.handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &it->second;
}

// A handle that names a printer (not the server).
PrinterHandle *GetPrinterHandle(Spooler &s, HANDLE h)
{
    PrinterHandle *ph = GetHandle(s, h);
    if (ph && !ph->printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return ph;
}

bool IsAdmin(const PrinterHandle &ph)
{
    return ph.printer ? (ph.access & PRINTER_ACCESS_ADMINISTER) != 0 : (ph.access & SERVER_ACCESS_ADMINISTER) != 0;
}

std::vector<BYTE> CopyDevMode(const DEVMODEW *dm)
{
    std::vector<BYTE> out;
    if (!dm) return out;
    size_t cb = (size_t)dm->dmSize + dm->dmDriverExtra;
    const BYTE *p = reinterpret_cast<const BYTE *>(dm);
    out.assign(p, p + cb);
    return out;
}

const std::vector<BYTE> &EffectiveDevMode(const Printer &p)
{
    return p.userDevMode.empty() ? p.devMode : p.userDevMode;
}

// ---- packing records and their strings into a caller's buffer ----
// Records come first; strings and DEVMODEs follow them.  With no buffer the
// packer only counts.
struct Packer {
    BYTE *base;
    size_t pos;

    Packer(BYTE *b, size_t start) : base(b), pos(start) {}
    void Align(size_t a) { pos = (pos + a - 1) & ~(a - 1); }
    LPWSTR Str(const std::u16string &s)
    {
        Align(2);
        size_t n = (s.size() + 1) * sizeof(WCHAR);
        LPWSTR p = nullptr;
        if (base) {
            p = reinterpret_cast<LPWSTR>(base + pos);
            memcpy(p, s.c_str(), n);
        }
        pos += n;
        return p;
    }
    LPWSTR StrOrNull(const std::u16string &s) { return s.empty() ? nullptr : Str(s); }
    LPWSTR MultiSz(const std::vector<std::u16string> &list)
    {
        Align(2);
        size_t start = pos;
        for (auto &s : list) Str(s);
        if (list.empty()) Str(u"");
        Str(u"");
        return base ? reinterpret_cast<LPWSTR>(base + start) : nullptr;
    }
    LPDEVMODEW Dev(const std::vector<BYTE> &dm)
    {
        if (dm.empty()) return nullptr;
        Align(8);
        LPDEVMODEW p = nullptr;
        if (base) {
            p = reinterpret_cast<LPDEVMODEW>(base + pos);
            memcpy(p, dm.data(), dm.size());
        }
        pos += dm.size();
        return p;
    }
};

// Runs fill(packer, index) for count records of recSize bytes: once to count,
// then into the buffer when it is large enough.
template <typename Fill>
BOOL PackRecords(size_t recSize, size_t count, LPBYTE buf, DWORD cbBuf, LPDWORD pcbNeeded, Fill fill)
{
    Packer counter(nullptr, recSize * count);
    for (size_t i = 0; i < count; ++i) fill(counter, i, nullptr);
    size_t need = counter.pos;
    if (pcbNeeded) *pcbNeeded = (DWORD)need;
    if (need == 0) return TRUE;
    if (!buf || cbBuf < need) return Fail(ERROR_INSUFFICIENT_BUFFER);
    memset(buf, 0, need);
    Packer writer(buf, recSize * count);
    for (size_t i = 0; i < count; ++i) fill(writer, i, buf + i * recSize);
    return TRUE;
}

// Packs a single record of type T that fill(packer, record) completes.
template <typename T, typename Fill>
BOOL PackOne(LPBYTE buf, DWORD cbBuf, LPDWORD pcbNeeded, Fill fill)
{
    return PackRecords(sizeof(T), 1, buf, cbBuf, pcbNeeded, [&](Packer &pk, size_t, BYTE *rec) {
        T r = {};
        fill(pk, r);
        if (rec) memcpy(rec, &r, sizeof r);
    });
}

// ---- printer data ----
DataKey *FindDataKey(Printer &p, const std::u16string &key, bool create)
{
    for (auto &k : p.data)
        if (Same(k.name, key)) return &k;
    if (!create) return nullptr;
    p.data.push_back(DataKey{key, {}});
    return &p.data.back();
}

DataValue *FindDataValue(DataKey &k, const std::u16string &name)
{
    for (auto &v : k.values)
        if (Same(v.name, name)) return &v;
    return nullptr;
}

DWORD ReadData(Printer &p, const std::u16string &key, const std::u16string &value, LPDWORD pType, LPBYTE pData,
               DWORD nSize, LPDWORD pcbNeeded)
{
    DataKey *k = FindDataKey(p, key, false);
    DataValue *v = k ? FindDataValue(*k, value) : nullptr;
    if (!v) return ERROR_FILE_NOT_FOUND;
    DWORD size = (DWORD)v->data.size();
    if (pType) *pType = v->type;
    *pcbNeeded = size;
    if (nSize < size || (size && !pData)) return ERROR_MORE_DATA;
    if (size) memcpy(pData, v->data.data(), size);
    return ERROR_SUCCESS;
}

void WriteData(Printer &p, const std::u16string &key, const std::u16string &value, DWORD type, const BYTE *data,
               DWORD cb)
{
    DataKey *k = FindDataKey(p, key, true);
    DataValue *v = FindDataValue(*k, value);
    if (!v) {
        k->values.push_back(DataValue{value, type, {}});
        v = &k->values.back();
    }
    v->type = type;
    v->data.assign(data, data + cb);
}

// ---- jobs ----
bool JobVisible(const Job &j)
{
    if (j.status & JOB_STATUS_DELETED) return false;
    if (j.status & JOB_STATUS_PRINTED) return (j.printer->attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) != 0;
    return true;
}

std::vector<JobPtr> VisibleJobs(Spooler &s, const PrinterPtr &p)
{
    std::vector<JobPtr> out;
    for (auto &j : s.jobs)
        if (j->printer == p && JobVisible(*j)) out.push_back(j);
    return out;
}

JobPtr FindJob(Spooler &s, DWORD id)
{
    for (auto &j : s.jobs)
        if (j->id == id) return j;
    return nullptr;
}

// The document on a handle is over: ended normally or aborted.
void FinishJob(Job &j, bool aborted)
{
    j.open = false;
    j.status &= ~(DWORD)JOB_STATUS_SPOOLING;
    if (aborted || (j.status & JOB_STATUS_DELETING)) {
        j.status = (j.status & ~(DWORD)JOB_STATUS_DELETING) | JOB_STATUS_DELETED;
    } else if (!(j.printer->status & PRINTER_STATUS_PAUSED) && !(j.status & JOB_STATUS_PAUSED)) {
        j.status |= JOB_STATUS_PRINTED;
    }
}

void CancelJob(Job &j)
{
    if (j.status & JOB_STATUS_DELETED) return;
    if (j.open) j.status |= JOB_STATUS_DELETING;
    else j.status = (j.status & ~(DWORD)JOB_STATUS_DELETING) | JOB_STATUS_DELETED;
}

// When the queue was paused, resuming prints what waited.
void ResumeQueue(Spooler &s, const PrinterPtr &p)
{
    for (auto &j : s.jobs)
        if (j->printer == p && !j->open && !(j->status & (JOB_STATUS_DELETED | JOB_STATUS_PRINTED | JOB_STATUS_PAUSED)))
            j->status |= JOB_STATUS_PRINTED;
}

void FillJob1(Packer &pk, BYTE *rec, const Job &j, DWORD position)
{
    JOB_INFO_1W r = {};
    r.JobId = j.id;
    r.pPrinterName = pk.Str(j.printer->FullName());
    r.pMachineName = pk.Str(j.machine);
    r.pUserName = pk.Str(j.user);
    r.pDocument = pk.Str(j.document);
    r.pDatatype = pk.Str(j.datatype);
    r.pStatus = nullptr;
    r.Status = j.status;
    r.Priority = j.priority;
    r.Position = position;
    r.TotalPages = j.pages;
    r.PagesPrinted = (j.status & JOB_STATUS_PRINTED) ? j.pages : 0;
    r.Submitted = j.submitted;
    if (rec) memcpy(rec, &r, sizeof r);
}

void FillJob2(Packer &pk, BYTE *rec, const Job &j, DWORD position)
{
    JOB_INFO_2W r = {};
    r.JobId = j.id;
    r.pPrinterName = pk.Str(j.printer->FullName());
    r.pMachineName = pk.Str(j.machine);
    r.pUserName = pk.Str(j.user);
    r.pDocument = pk.Str(j.document);
    r.pNotifyName = pk.Str(j.notify);
    r.pDatatype = pk.Str(j.datatype);
    r.pPrintProcessor = pk.Str(u"winprint");
    r.pParameters = pk.Str(u"");
    r.pDriverName = pk.Str(j.printer->driver);
    r.pDevMode = pk.Dev(j.devMode);
    r.pStatus = nullptr;
    r.pSecurityDescriptor = nullptr;
    r.Status = j.status;
    r.Priority = j.priority;
    r.Position = position;
    r.TotalPages = j.pages;
    r.Size = (DWORD)j.bytes.size();
    r.Submitted = j.submitted;
    r.PagesPrinted = (j.status & JOB_STATUS_PRINTED) ? j.pages : 0;
    if (rec) memcpy(rec, &r, sizeof r);
}

const DriverFiles &DriverFor(Spooler &s, const std::u16string &driver)
{
    for (auto &d : s.drivers)
        if (Same(d.first, driver)) return d.second;
    static const DriverFiles defaults;
    return defaults;
}

bool IsOurEnvironment(LPCWSTR env)
{
    return !env || !*env || Same(env, kEnvironment);
}

bool ValidDevMode(const DEVMODEW *dm)
{
    return dm && dm->dmSize >= offsetof(DEVMODEW, dmFields) + sizeof(DWORD);
}

}  // namespace

// ======================================================================
// Test control
// ======================================================================

PDAPI void PdSpoolReset(void)
{
    Locked l;
    l.s.printers.clear();
    l.s.handles.clear();
    l.s.jobs.clear();
    l.s.drivers.clear();
    l.s.failAfter = (SIZE_T)-1;
    l.s.nextJobId = 2;
    ResetFormsLocked(l.s);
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
    p->attributes = setup->Attributes ? setup->Attributes
                                      : (p->server.empty() ? PRINTER_ATTRIBUTE_LOCAL : PRINTER_ATTRIBUTE_NETWORK);
    p->status = setup->Status;
    p->adminAllowed = setup->bAdminAllowed != FALSE;
    {
        Locked l;
        if (FindPrinterLocked(l.s, p->FullName())) return Fail(ERROR_PRINTER_ALREADY_EXISTS);
        l.s.printers.push_back(p);
    }
    if (p->server.empty()) pdadv::RegEnsureKey(HKEY_LOCAL_MACHINE, kPrintersKey + p->name);
    return TRUE;
}

PDAPI BOOL PdAddPrinter(LPCWSTR name, LPCWSTR port, LPCWSTR driverName, BOOL adminAllowed)
{
    PDPRINTERSETUP setup = {};
    setup.pName = name;
    setup.pPortName = port;
    setup.pDriverName = driverName;
    setup.bAdminAllowed = adminAllowed;
    return PdAddPrinterEx(&setup);
}

PDAPI BOOL PdSetPrinterAdmin(LPCWSTR name, BOOL adminAllowed)
{
    Locked l;
    PrinterPtr p = FindPrinterLocked(l.s, pdk::WStr(name));
    if (!p) return Fail(ERROR_INVALID_PRINTER_NAME);
    p->adminAllowed = adminAllowed != FALSE;
    return TRUE;
}

PDAPI BOOL PdSetPrinterStatus(LPCWSTR name, DWORD status, DWORD attributes)
{
    Locked l;
    PrinterPtr p = FindPrinterLocked(l.s, pdk::WStr(name));
    if (!p) return Fail(ERROR_INVALID_PRINTER_NAME);
    p->status = status;
    p->attributes = attributes;
    return TRUE;
}

namespace {

// Stores cb bytes of a DEVMODE (none for a null one) as the printer's global
// or the user's default.
BOOL StoreDevMode(LPCWSTR name, bool user, const DEVMODEW *devMode, DWORD cb)
{
    Locked l;
    PrinterPtr p = FindPrinterLocked(l.s, pdk::WStr(name));
    if (!p) return Fail(ERROR_INVALID_PRINTER_NAME);
    const BYTE *b = reinterpret_cast<const BYTE *>(devMode);
    (user ? p->userDevMode : p->devMode).assign(b, devMode ? b + cb : b);
    return TRUE;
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

PDAPI DWORD PdGetPrinterDevMode(LPCWSTR name, BOOL user, DEVMODEW *devMode, DWORD cb)
{
    Locked l;
    PrinterPtr p = FindPrinterLocked(l.s, pdk::WStr(name));
    if (!p) return 0;
    const std::vector<BYTE> &dm = user ? p->userDevMode : p->devMode;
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
    DWORD needed = 0;
    DWORD st = ReadData(*p, key ? key : kDriverData, pdk::WStr(value), pType, data, cb, &needed);
    if (pcbNeeded) *pcbNeeded = needed;
    return st;
}

PDAPI DWORD PdSetPrinterDataRaw(LPCWSTR printer, LPCWSTR key, LPCWSTR value, DWORD type, const BYTE *data, DWORD cb)
{
    if (!data && cb) return ERROR_INVALID_PARAMETER;
    Locked l;
    PrinterPtr p = FindPrinterLocked(l.s, pdk::WStr(printer));
    if (!p) return ERROR_INVALID_PRINTER_NAME;
    WriteData(*p, key ? key : kDriverData, pdk::WStr(value), type, data, cb);
    return ERROR_SUCCESS;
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
    if (data) *data = j->bytes.data();
    if (cb) *cb = j->bytes.size();
    return TRUE;
}

PDAPI DWORD PdGetJobStatus(DWORD jobId)
{
    Locked l;
    JobPtr j = FindJob(l.s, jobId);
    return j ? j->status : (DWORD)-1;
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

// ======================================================================
// Printers and handles
// ======================================================================

PDAPI BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault)
{
    if (!phPrinter) return Fail(ERROR_INVALID_PARAMETER);
    *phPrinter = NULL;
    std::u16string name = pdk::WStr(pPrinterName);
    ACCESS_MASK want = pDefault ? pDefault->DesiredAccess : 0;
    std::u16string computer = name.empty() ? std::u16string() : ComputerName();

    Locked l;
    PrinterHandle ph;
    if (name.empty()) {
        // The local server: forms and nothing else.
        ACCESS_MASK access = want ? want : SERVER_ACCESS_ENUMERATE;
        if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= SERVER_ALL_ACCESS;
        if (access & GENERIC_READ) access |= SERVER_READ;
        if (access & GENERIC_WRITE) access |= SERVER_WRITE;
        if (access & GENERIC_EXECUTE) access |= SERVER_EXECUTE;
        ph.access = access;
    } else {
        PrinterPtr p = ResolvePrinterName(l.s, name, computer);
        if (!p) return Fail(ERROR_INVALID_PRINTER_NAME);
        ACCESS_MASK access = want;
        if (access & MAXIMUM_ALLOWED)
            access |= p->adminAllowed ? PRINTER_ALL_ACCESS : (DWORD)PRINTER_ACCESS_USE;
        if (access & GENERIC_ALL) access |= PRINTER_ALL_ACCESS;
        if (access & GENERIC_READ) access |= PRINTER_READ;
        if (access & GENERIC_WRITE) access |= PRINTER_WRITE;
        if (access & GENERIC_EXECUTE) access |= PRINTER_EXECUTE;
        if (!(access & (PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER))) access |= PRINTER_ACCESS_USE;
        if ((access & PRINTER_ACCESS_ADMINISTER) && !p->adminAllowed) return Fail(ERROR_ACCESS_DENIED);
        ph.printer = p;
        ph.access = access;
        if (pDefault) {
            ph.datatype = pdk::WStr(pDefault->pDatatype);
            if (ValidDevMode(pDefault->pDevMode)) ph.devMode = CopyDevMode(pDefault->pDevMode);
        }
    }
    ULONG_PTR v = l.s.nextHandle;
    l.s.nextHandle += 8;
    l.s.handles[v] = ph;
    *phPrinter = (HANDLE)v;
    return TRUE;
}

PDAPI BOOL WINAPI ClosePrinter(HANDLE hPrinter)
{
    Locked l;
    PrinterHandle *ph = GetHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    // A document still open on the handle is ended with it.
    if (ph->job) FinishJob(*ph->job, false);
    l.s.handles.erase((ULONG_PTR)hPrinter);
    return TRUE;
}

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
        DWORD cJobs = (DWORD)VisibleJobs(l.s, ph->printer).size();
        return PackOne<PRINTER_INFO_2W>(pPrinter, cbBuf, pcbNeeded, [&](Packer &pk, PRINTER_INFO_2W &r) {
            r.pServerName = pk.StrOrNull(p.server);
            r.pPrinterName = pk.Str(full);
            r.pShareName = pk.Str(p.share);
            r.pPortName = pk.Str(p.port);
            r.pDriverName = pk.Str(p.driver);
            r.pComment = pk.Str(p.comment);
            r.pLocation = pk.Str(p.location);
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
                r.dwAction = DSPRINT_UNPUBLISH;
            }
        });
    case 8:
    case 9:
        return PackOne<PRINTER_INFO_8W>(pPrinter, cbBuf, pcbNeeded, [&](Packer &pk, PRINTER_INFO_8W &r) {
            r.pDevMode = pk.Dev(Level == 8 ? p.devMode : p.userDevMode);
        });
    default:
        return Fail(ERROR_INVALID_LEVEL);
    }
}

PDAPI BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command)
{
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    PrinterPtr p = ph->printer;
    if (Level != 0 && Command != 0) return Fail(ERROR_INVALID_PARAMETER);
    if (Level != 9 && !IsAdmin(*ph)) return Fail(ERROR_ACCESS_DENIED);
    switch (Level) {
    case 0:
        switch (Command) {
        case PRINTER_CONTROL_PAUSE:
            p->status |= PRINTER_STATUS_PAUSED;
            return TRUE;
        case PRINTER_CONTROL_RESUME:
            p->status &= ~(DWORD)PRINTER_STATUS_PAUSED;
            ResumeQueue(l.s, p);
            return TRUE;
        case PRINTER_CONTROL_PURGE:
            for (auto &j : l.s.jobs)
                if (j->printer == p) CancelJob(*j);
            return TRUE;
        case PRINTER_CONTROL_SET_STATUS:
            if (!pPrinter) return Fail(ERROR_INVALID_PARAMETER);
            memcpy(&p->status, pPrinter, sizeof(DWORD));
            return TRUE;
        default:
            return Fail(ERROR_INVALID_PARAMETER);
        }
    case 2: {
        if (!pPrinter) return Fail(ERROR_INVALID_PARAMETER);
        const PRINTER_INFO_2W *r = reinterpret_cast<const PRINTER_INFO_2W *>(pPrinter);
        if (r->pDevMode && !ValidDevMode(r->pDevMode)) return Fail(ERROR_INVALID_PARAMETER);
        if (r->pShareName) p->share = r->pShareName;
        if (r->pPortName) p->port = r->pPortName;
        if (r->pDriverName) p->driver = r->pDriverName;
        if (r->pComment) p->comment = r->pComment;
        if (r->pLocation) p->location = r->pLocation;
        if (r->pDevMode) p->devMode = CopyDevMode(r->pDevMode);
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

PDAPI LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                      PDEVMODEW pDevModeInput, DWORD fMode)
{
    (void)hWnd;
    Locked l;
    PrinterPtr p;
    if (hPrinter) {
        PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
        if (!ph) return -1;
        p = ph->printer;
    } else {
        p = FindPrinterLocked(l.s, pdk::WStr(pDeviceName));
        if (!p) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return -1;
        }
    }
    std::vector<BYTE> dm = EffectiveDevMode(*p);
    if (dm.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    if (fMode == 0) return (LONG)dm.size();
    if ((fMode & DM_IN_BUFFER) && ValidDevMode(pDevModeInput)) {
        // The input's public part over the stored one; the driver's private
        // part stays as stored.
        size_t cb = pDevModeInput->dmSize;
        if (cb > dm.size()) cb = dm.size();
        WORD size = reinterpret_cast<DEVMODEW *>(dm.data())->dmSize;
        WORD extra = reinterpret_cast<DEVMODEW *>(dm.data())->dmDriverExtra;
        if (cb > size) cb = size;
        memcpy(dm.data(), pDevModeInput, cb);
        reinterpret_cast<DEVMODEW *>(dm.data())->dmSize = size;
        reinterpret_cast<DEVMODEW *>(dm.data())->dmDriverExtra = extra;
    }
    if (fMode & DM_OUT_BUFFER) {
        if (!pDevModeOutput) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        memcpy(pDevModeOutput, dm.data(), dm.size());
    }
    if (fMode & DM_UPDATE) p->userDevMode = dm;
    return 1;  // IDOK
}

// ======================================================================
// Drivers
// ======================================================================

PDAPI BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                    DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    const Printer &p = *ph->printer;
    if (p.driver.empty()) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    const DriverFiles &f = DriverFor(l.s, p.driver);
    const std::u16string dir = std::u16string(pdk::kDriverDir) + u"\\";
    auto path = [&](const std::u16string &file) { return file.empty() ? file : dir + file; };
    // Levels 2 and 3 begin with the same fields.
    auto fillFiles = [&](Packer &pk, auto &r) {
        r.cVersion = kDriverVersion;
        r.pName = pk.Str(p.driver);
        r.pEnvironment = pk.Str(kEnvironment);
        r.pDriverPath = pk.Str(path(f.driverFile));
        r.pDataFile = pk.Str(path(f.dataFile));
        r.pConfigFile = pk.Str(path(f.configFile));
    };
    switch (Level) {
    case 1:
        return PackOne<DRIVER_INFO_1W>(pDriverInfo, cbBuf, pcbNeeded, [&](Packer &pk, DRIVER_INFO_1W &r) {
            r.pName = pk.Str(p.driver);
        });
    case 2:
        return PackOne<DRIVER_INFO_2W>(pDriverInfo, cbBuf, pcbNeeded,
                                       [&](Packer &pk, DRIVER_INFO_2W &r) { fillFiles(pk, r); });
    case 3:
        return PackOne<DRIVER_INFO_3W>(pDriverInfo, cbBuf, pcbNeeded, [&](Packer &pk, DRIVER_INFO_3W &r) {
            fillFiles(pk, r);
            r.pHelpFile = pk.Str(path(f.helpFile));
            r.pDependentFiles = pk.MultiSz({});
            r.pMonitorName = nullptr;
            r.pDefaultDataType = pk.Str(u"");
        });
    default:
        return Fail(ERROR_INVALID_LEVEL);
    }
}

PDAPI BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                             LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded)
{
    (void)pName;
    if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
    if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
    if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
    // The folder of the architecture; the driver's files lie in its "3".
    std::u16string dir = pdk::kDriverDir;
    dir = dir.substr(0, dir.rfind(u'\\'));
    DWORD need = (DWORD)((dir.size() + 1) * sizeof(WCHAR));
    *pcbNeeded = need;
    if (!pDriverDirectory || cbBuf < need) return Fail(ERROR_INSUFFICIENT_BUFFER);
    memcpy(pDriverDirectory, dir.c_str(), need);
    return TRUE;
}

// ======================================================================
// Printer data
// ======================================================================

PDAPI DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                     LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded)
{
    if (!pcbNeeded) return ERROR_INVALID_PARAMETER;
    if (!pKeyName || !*pKeyName) return ERROR_INVALID_PARAMETER;
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return ERROR_INVALID_HANDLE;
    return ReadData(*ph->printer, pKeyName, pdk::WStr(pValueName), pType, pData, nSize, pcbNeeded);
}

PDAPI DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                   LPDWORD pcbNeeded)
{
    return GetPrinterDataExW(hPrinter, kDriverData, pValueName, pType, pData, nSize, pcbNeeded);
}

PDAPI DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                     LPBYTE pData, DWORD cbData)
{
    if (!pKeyName || !*pKeyName) return ERROR_INVALID_PARAMETER;
    if (!pData && cbData) return ERROR_INVALID_PARAMETER;
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return ERROR_INVALID_HANDLE;
    if (!IsAdmin(*ph)) return ERROR_ACCESS_DENIED;
    WriteData(*ph->printer, pKeyName, pdk::WStr(pValueName), Type, pData, cbData);
    return ERROR_SUCCESS;
}

PDAPI DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData)
{
    return SetPrinterDataExW(hPrinter, kDriverData, pValueName, Type, pData, cbData);
}

PDAPI DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                                    LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData,
                                    LPDWORD pcbData)
{
    if (!pcbValueName || !pcbData) return ERROR_INVALID_PARAMETER;
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return ERROR_INVALID_HANDLE;
    DataKey *k = FindDataKey(*ph->printer, kDriverData, false);
    size_t count = k ? k->values.size() : 0;
    if (cbValueName == 0 && cbData == 0) {
        // Size query: the largest name and data over all values.
        if (!count) return ERROR_NO_MORE_ITEMS;
        DWORD maxName = 0, maxData = 0;
        for (auto &v : k->values) {
            DWORD n = (DWORD)((v.name.size() + 1) * sizeof(WCHAR));
            if (n > maxName) maxName = n;
            if (v.data.size() > maxData) maxData = (DWORD)v.data.size();
        }
        *pcbValueName = maxName;
        *pcbData = maxData;
        return ERROR_SUCCESS;
    }
    if (dwIndex >= count) return ERROR_NO_MORE_ITEMS;
    const DataValue &v = k->values[dwIndex];
    DWORD needName = (DWORD)((v.name.size() + 1) * sizeof(WCHAR));
    DWORD needData = (DWORD)v.data.size();
    *pcbValueName = needName;
    *pcbData = needData;
    if (cbValueName < needName || cbData < needData || !pValueName || (needData && !pData)) return ERROR_MORE_DATA;
    memcpy(pValueName, v.name.c_str(), needName);
    if (needData) memcpy(pData, v.data.data(), needData);
    if (pType) *pType = v.type;
    return ERROR_SUCCESS;
}

PDAPI DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName)
{
    if (!pKeyName || !*pKeyName) return ERROR_INVALID_PARAMETER;
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return ERROR_INVALID_HANDLE;
    if (!IsAdmin(*ph)) return ERROR_ACCESS_DENIED;
    DataKey *k = FindDataKey(*ph->printer, pKeyName, false);
    if (!k) return ERROR_FILE_NOT_FOUND;
    std::u16string name = pdk::WStr(pValueName);
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (Same(it->name, name)) {
            k->values.erase(it);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

PDAPI DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName)
{
    return DeletePrinterDataExW(hPrinter, kDriverData, pValueName);
}

// ======================================================================
// Forms (server-wide; sizes in 0.001 mm)
// ======================================================================

namespace {

Form *FindForm(Spooler &s, const std::u16string &name)
{
    for (auto &f : s.forms)
        if (Same(f.name, name)) return &f;
    return nullptr;
}

DWORD CheckFormGeometry(const FORM_INFO_1W *f)
{
    if (f->Size.cx <= 0 || f->Size.cy <= 0) return ERROR_INVALID_FORM_SIZE;
    const RECTL &a = f->ImageableArea;
    if (a.left < 0 || a.top < 0 || a.right <= a.left || a.bottom <= a.top) return ERROR_INVALID_FORM_SIZE;
    return ERROR_SUCCESS;
}

void FillForm(Packer &pk, BYTE *rec, const Form &f)
{
    FORM_INFO_1W r = {};
    r.Flags = f.flags;
    r.pName = pk.Str(f.name);
    r.Size = f.size;
    r.ImageableArea = f.area;
    if (rec) memcpy(rec, &r, sizeof r);
}

}  // namespace

PDAPI BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                             LPDWORD pcReturned)
{
    if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
    *pcReturned = 0;
    Locked l;
    if (!GetHandle(l.s, hPrinter)) return FALSE;
    if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
    const std::vector<Form> &forms = l.s.forms;
    if (!PackRecords(sizeof(FORM_INFO_1W), forms.size(), pForm, cbBuf, pcbNeeded,
                     [&](Packer &pk, size_t i, BYTE *rec) { FillForm(pk, rec, forms[i]); }))
        return FALSE;
    *pcReturned = (DWORD)forms.size();
    return TRUE;
}

PDAPI BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                           LPDWORD pcbNeeded)
{
    if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
    Locked l;
    if (!GetHandle(l.s, hPrinter)) return FALSE;
    if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
    Form *f = FindForm(l.s, pdk::WStr(pFormName));
    if (!f) return Fail(ERROR_INVALID_FORM_NAME);
    const Form copy = *f;
    return PackRecords(sizeof(FORM_INFO_1W), 1, pForm, cbBuf, pcbNeeded,
                       [&](Packer &pk, size_t, BYTE *rec) { FillForm(pk, rec, copy); });
}

PDAPI BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm)
{
    Locked l;
    PrinterHandle *ph = GetHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
    if (!pForm) return Fail(ERROR_INVALID_PARAMETER);
    if (!IsAdmin(*ph)) return Fail(ERROR_ACCESS_DENIED);
    const FORM_INFO_1W *fi = reinterpret_cast<const FORM_INFO_1W *>(pForm);
    std::u16string name = pdk::WStr(fi->pName);
    if (name.empty()) return Fail(ERROR_INVALID_FORM_NAME);
    DWORD st = CheckFormGeometry(fi);
    if (st != ERROR_SUCCESS) return Fail(st);
    if (FindForm(l.s, name)) return Fail(ERROR_FILE_EXISTS);
    Form f;
    f.name = name;
    f.flags = (fi->Flags & FORM_PRINTER) ? FORM_PRINTER : FORM_USER;
    f.size = fi->Size;
    f.area = fi->ImageableArea;
    l.s.forms.push_back(f);
    return TRUE;
}

PDAPI BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm)
{
    Locked l;
    PrinterHandle *ph = GetHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
    if (!pForm) return Fail(ERROR_INVALID_PARAMETER);
    if (!IsAdmin(*ph)) return Fail(ERROR_ACCESS_DENIED);
    Form *f = FindForm(l.s, pdk::WStr(pFormName));
    if (!f) return Fail(ERROR_INVALID_FORM_NAME);
    if (f->flags == FORM_BUILTIN) return Fail(ERROR_INVALID_PARAMETER);
    const FORM_INFO_1W *fi = reinterpret_cast<const FORM_INFO_1W *>(pForm);
    DWORD st = CheckFormGeometry(fi);
    if (st != ERROR_SUCCESS) return Fail(st);
    f->size = fi->Size;
    f->area = fi->ImageableArea;
    return TRUE;
}

PDAPI BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName)
{
    Locked l;
    PrinterHandle *ph = GetHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    if (!IsAdmin(*ph)) return Fail(ERROR_ACCESS_DENIED);
    std::u16string name = pdk::WStr(pFormName);
    for (auto it = l.s.forms.begin(); it != l.s.forms.end(); ++it) {
        if (Same(it->name, name)) {
            if (it->flags == FORM_BUILTIN) return Fail(ERROR_INVALID_PARAMETER);
            l.s.forms.erase(it);
            return TRUE;
        }
    }
    return Fail(ERROR_INVALID_FORM_NAME);
}

// ======================================================================
// Documents and jobs
// ======================================================================

PDAPI DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo)
{
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return 0;
    }
    if (!pDocInfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DOC_INFO_1W *di = reinterpret_cast<const DOC_INFO_1W *>(pDocInfo);
    std::u16string machine = u"\\\\" + ComputerName();
    std::u16string user = pdadv::CurrentUserName();
    SYSTEMTIME now;
    GetSystemTime(&now);

    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return 0;
    if (ph->job) {
        SetLastError(ERROR_INVALID_PRINTER_STATE);
        return 0;
    }
    auto j = std::make_shared<Job>();
    j->id = l.s.nextJobId++;
    j->printer = ph->printer;
    j->document = pdk::WStr(di->pDocName);
    j->outputFile = pdk::WStr(di->pOutputFile);
    j->datatype = di->pDatatype && *di->pDatatype ? std::u16string(di->pDatatype)
                  : !ph->datatype.empty()          ? ph->datatype
                                                   : std::u16string(u"RAW");
    j->user = user;
    j->notify = user;
    j->machine = machine;
    j->devMode = ph->devMode.empty() ? EffectiveDevMode(*ph->printer) : ph->devMode;
    j->status = JOB_STATUS_SPOOLING;
    j->submitted = now;
    l.s.jobs.push_back(j);
    ph->job = j;
    return j->id;
}

namespace {

// The open document of a handle; FALSE with ERROR_SPL_NO_STARTDOC when none.
Job *OpenJob(Spooler &s, HANDLE h)
{
    PrinterHandle *ph = GetPrinterHandle(s, h);
    if (!ph) return nullptr;
    if (!ph->job) {
        SetLastError(ERROR_SPL_NO_STARTDOC);
        return nullptr;
    }
    return ph->job.get();
}

}  // namespace

PDAPI BOOL WINAPI StartPagePrinter(HANDLE hPrinter)
{
    Locked l;
    Job *j = OpenJob(l.s, hPrinter);
    if (!j) return FALSE;
    ++j->pages;
    return TRUE;
}

PDAPI BOOL WINAPI EndPagePrinter(HANDLE hPrinter)
{
    Locked l;
    return OpenJob(l.s, hPrinter) ? TRUE : FALSE;
}

PDAPI BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten)
{
    if (!pcWritten || (!pBuf && cbBuf)) return Fail(ERROR_INVALID_PARAMETER);
    *pcWritten = 0;
    Locked l;
    Job *j = OpenJob(l.s, hPrinter);
    if (!j) return FALSE;
    if (j->status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) return Fail(ERROR_PRINT_CANCELLED);
    const BYTE *src = static_cast<const BYTE *>(pBuf);
    SIZE_T have = j->bytes.size();
    SIZE_T room = l.s.failAfter > have ? l.s.failAfter - have : 0;
    if (cbBuf > room) {
        j->bytes.insert(j->bytes.end(), src, src + room);
        *pcWritten = (DWORD)room;
        return Fail(ERROR_WRITE_FAULT);
    }
    j->bytes.insert(j->bytes.end(), src, src + cbBuf);
    *pcWritten = cbBuf;
    return TRUE;
}

namespace {

// Closes the handle's open job, finished or cancelled.
BOOL CloseJob(HANDLE hPrinter, bool cancel)
{
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    if (!ph->job) return Fail(ERROR_SPL_NO_STARTDOC);
    FinishJob(*ph->job, cancel);
    ph->job.reset();
    return TRUE;
}

}  // namespace

PDAPI BOOL WINAPI EndDocPrinter(HANDLE hPrinter) { return CloseJob(hPrinter, false); }

PDAPI BOOL WINAPI AbortPrinter(HANDLE hPrinter) { return CloseJob(hPrinter, true); }

PDAPI BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    std::vector<JobPtr> jobs = VisibleJobs(l.s, ph->printer);
    size_t index = jobs.size();
    for (size_t i = 0; i < jobs.size(); ++i)
        if (jobs[i]->id == JobId) index = i;
    if (index == jobs.size()) return Fail(ERROR_INVALID_PARAMETER);
    const Job &j = *jobs[index];
    DWORD position = (DWORD)index + 1;
    switch (Level) {
    case 1:
        return PackRecords(sizeof(JOB_INFO_1W), 1, pJob, cbBuf, pcbNeeded,
                           [&](Packer &pk, size_t, BYTE *rec) { FillJob1(pk, rec, j, position); });
    case 2:
        return PackRecords(sizeof(JOB_INFO_2W), 1, pJob, cbBuf, pcbNeeded,
                           [&](Packer &pk, size_t, BYTE *rec) { FillJob2(pk, rec, j, position); });
    default:
        return Fail(ERROR_INVALID_LEVEL);
    }
}

PDAPI BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command)
{
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    JobPtr j = FindJob(l.s, JobId);
    if (!j || j->printer != ph->printer || !JobVisible(*j)) return Fail(ERROR_INVALID_PARAMETER);
    if (Level != 0 && Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
    if (Level != 0) {
        if (!pJob) return Fail(ERROR_INVALID_PARAMETER);
        LPCWSTR doc, notify = nullptr;
        DWORD priority;
        if (Level == 1) {
            const JOB_INFO_1W *r = reinterpret_cast<const JOB_INFO_1W *>(pJob);
            doc = r->pDocument;
            priority = r->Priority;
        } else {
            const JOB_INFO_2W *r = reinterpret_cast<const JOB_INFO_2W *>(pJob);
            doc = r->pDocument;
            notify = r->pNotifyName;
            priority = r->Priority;
        }
        if (priority != NO_PRIORITY && (priority < MIN_PRIORITY || priority > MAX_PRIORITY))
            return Fail(ERROR_INVALID_PRIORITY);
        if (doc) j->document = doc;
        if (notify) j->notify = notify;
        if (priority != NO_PRIORITY) j->priority = priority;
    }
    switch (Command) {
    case 0:
        break;
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
        CancelJob(*j);
        break;
    case JOB_CONTROL_PAUSE:
        j->status |= JOB_STATUS_PAUSED;
        break;
    case JOB_CONTROL_RESUME:
        j->status &= ~(DWORD)JOB_STATUS_PAUSED;
        if (!j->open && !(j->printer->status & PRINTER_STATUS_PAUSED)) j->status |= JOB_STATUS_PRINTED;
        break;
    case JOB_CONTROL_RESTART:
        j->status |= JOB_STATUS_RESTART;
        break;
    default:
        return Fail(ERROR_INVALID_PARAMETER);
    }
    return TRUE;
}

PDAPI BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                            LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
    *pcReturned = 0;
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
    std::vector<JobPtr> all = VisibleJobs(l.s, ph->printer);
    std::vector<std::pair<JobPtr, DWORD>> picked;
    for (size_t i = FirstJob; i < all.size() && picked.size() < NoJobs; ++i)
        picked.emplace_back(all[i], (DWORD)i + 1);
    size_t recSize = Level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W);
    BOOL ok = PackRecords(recSize, picked.size(), pJob, cbBuf, pcbNeeded, [&](Packer &pk, size_t i, BYTE *rec) {
        if (Level == 1) FillJob1(pk, rec, *picked[i].first, picked[i].second);
        else FillJob2(pk, rec, *picked[i].first, picked[i].second);
    });
    if (!ok) return FALSE;
    *pcReturned = (DWORD)picked.size();
    return TRUE;
}
