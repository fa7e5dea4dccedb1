// Internal interfaces of the spooler of the stand-in platform: its records,
// the one lock over them, and the helpers its sources share (handles, names,
// DEVMODE copies, packing records into a caller's buffer).
#pragma once
#include <windows.h>
#include <winspool.h>
#include "../kernel32/kinternal.h"

#include <map>
#include <memory>
#include <mutex>
#include <string.h>
#include <string>
#include <vector>

namespace pdspool {

inline constexpr char16_t kEnvironment[] = u"Windows x64";
inline constexpr char16_t kDriverData[] = u"PrinterDriverData";
inline constexpr char16_t kPrintersKey[] = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
inline constexpr DWORD kDriverVersion = 3;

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
    std::u16string statusText;  // what the driver or a monitor says of the job (pStatus)
    std::vector<BYTE> devMode;
    DWORD status = 0;
    DWORD priority = DEF_PRIORITY;
    DWORD pages = 0;
    bool open = true;  // between StartDocPrinter and EndDocPrinter/AbortPrinter
    SYSTEMTIME submitted = {};
    // The bytes go to the job's spool file as they arrive, through a small
    // buffer: an unnamed file in the platform's folder, or the file a test
    // named for the job (PdSetNextJobFile).  Nothing of a job is kept in
    // memory but the buffer, and a copy a test asks for (PdGetJobBytes).
    int fd = -1;
    ULONGLONG size = 0;          // bytes taken, in the file or the buffer
    std::vector<BYTE> pending;   // taken, not yet written to the file
    std::vector<BYTE> readBack;  // the file read back for PdGetJobBytes
    bool readBackValid = false;

    Job() = default;
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;
    ~Job();
    // Writes the buffer to the file; false (errno set) when it could not.
    bool Flush();
    // Takes cb bytes; false (errno set) when the file refused them.
    bool Append(const BYTE *p, size_t cb);
    // The whole job read back into readBack; false when the file cannot be read.
    bool ReadBack();
};
using JobPtr = std::shared_ptr<Job>;

struct PrinterHandle {
    PrinterPtr printer;  // null for the server handle and a port's monitor
    std::u16string xcvPort;  // the port of a monitor handle (",XcvPort name")
    bool xcv = false;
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

// A port and the monitor that serves it; what the monitor knows of the
// device behind it.
struct Port {
    std::u16string name, monitor;
    std::u16string address;   // host name or IP address
    std::u16string deviceId;  // WSD ports: the device's id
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
    std::vector<Port> ports;
    SIZE_T failAfter = (SIZE_T)-1;
    std::string nextJobFile;  // where the next job's bytes go (empty: an unnamed spool file)
    bool formsReady = false;
    // Ports whose ended jobs go to a test thread (PdSetPortAnswerer).
    std::vector<std::u16string> answeredPorts;
};

Spooler &Spool();
// Puts the built-in forms back, dropping the others (the lock is held).
void ResetFormsLocked(Spooler &s);

// Takes the lock and makes sure the built-in forms are there.
struct Locked {
    Spooler &s;
    std::lock_guard<std::mutex> lock;
    Locked() : s(Spool()), lock(s.mu)
    {
        if (!s.formsReady) ResetFormsLocked(s);
    }
};

bool Same(const std::u16string &a, const std::u16string &b);
BOOL Fail(DWORD err);
std::u16string ComputerName();
PrinterPtr FindPrinterLocked(Spooler &s, const std::u16string &name);
// A name as OpenPrinterW takes it: "name", "\\server\name", or a local
// printer under this machine's name.
PrinterPtr ResolvePrinterName(Spooler &s, const std::u16string &name, const std::u16string &computer);
// A handle of the server or a printer; a port monitor's handle only where
// allowXcv says so (closing it, XcvDataW).
PrinterHandle *GetHandle(Spooler &s, HANDLE h, bool allowXcv = false);
// A handle that names a printer (not the server).
PrinterHandle *GetPrinterHandle(Spooler &s, HANDLE h);
bool IsAdmin(const PrinterHandle &ph);
std::vector<BYTE> CopyDevMode(const DEVMODEW *dm);
const std::vector<BYTE> &EffectiveDevMode(const Printer &p);
bool ValidDevMode(const DEVMODEW *dm);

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
inline BOOL PackRecords(size_t recSize, size_t count, LPBYTE buf, DWORD cbBuf, LPDWORD pcbNeeded, Fill fill)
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
inline BOOL PackOne(LPBYTE buf, DWORD cbBuf, LPDWORD pcbNeeded, Fill fill)
{
    return PackRecords(sizeof(T), 1, buf, cbBuf, pcbNeeded, [&](Packer &pk, size_t, BYTE *rec) {
        T r = {};
        fill(pk, r);
        if (rec) memcpy(rec, &r, sizeof r);
    });
}

// ---- printer data (printerdata.cpp) ----
DWORD ReadData(Printer &p, const std::u16string &key, const std::u16string &value, LPDWORD pType, LPBYTE pData,
               DWORD nSize, LPDWORD pcbNeeded);
// Writes a value; save writes it to the state folder first, when one is
// open: when the file does not take it, the value is not set and the
// store's error is answered.
DWORD WriteData(Printer &p, const std::u16string &key, const std::u16string &value, DWORD type, const BYTE *data,
                DWORD cb, bool save = true);

// ---- jobs (jobs.cpp) ----
bool JobVisible(const Job &j);
std::vector<JobPtr> VisibleJobs(Spooler &s, const PrinterPtr &p);
JobPtr FindJob(Spooler &s, DWORD id);
// The document on a handle is over: ended normally or aborted.
void FinishJob(Job &j, bool aborted);
void CancelJob(Job &j);
// When the queue was paused, resuming prints what waited.
void ResumeQueue(Spooler &s, const PrinterPtr &p);

// ---- ports and monitors (ports.cpp) ----
// Opens a port's monitor by an Xcv name (",XcvPort name"); FALSE with the
// error set when the name is not one or the port does not exist.
BOOL OpenXcvLocked(Spooler &s, const std::u16string &name, PrinterHandle &ph);

// ---- drivers (drivers.cpp) ----
const DriverFiles &DriverFor(Spooler &s, const std::u16string &driver);

}  // namespace pdspool

// ---- the lasting state (statesave.cpp) ----
namespace pdspool {
// Writes a printer's record (not its data) to the open state folder, if
// any: ERROR_SUCCESS, or the store's error when the file did not take it.
DWORD SavePrinter(const Printer &p);
// The fields of a printer's record, as they were before a change.
struct PrinterFields {
    std::u16string port, driver, share, comment, location;
    DWORD attributes = 0, status = 0;
    bool adminAllowed = false;
    std::vector<BYTE> devMode, userDevMode;
};
PrinterFields FieldsOf(const Printer &p);
// Writes a changed printer's record; when the file does not take it, the
// printer's fields are put back as they were and the error is answered.
DWORD SaveOrUndo(Printer &p, const PrinterFields &before);
}  // namespace pdspool
