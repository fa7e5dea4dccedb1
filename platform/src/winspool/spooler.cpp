// The spooler of the stand-in platform: printers, handles, printer data,
// drivers, forms and jobs, all in memory behind one lock.  This file holds
// the state and the helpers the other spooler sources share.
#include "spoolint.h"

namespace pdspool {

Spooler &Spool()
{
    static Spooler *s = new Spooler();  // lives to the end of the process
    return *s;
}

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

PrinterHandle *GetHandle(Spooler &s, HANDLE h, bool allowXcv)
{
    auto it = s.handles.find((ULONG_PTR)h);
    if (it == s.handles.end() || (it->second.xcv && !allowXcv)) {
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

bool ValidDevMode(const DEVMODEW *dm)
{
    return dm && dm->dmSize >= offsetof(DEVMODEW, dmFields) + sizeof(DWORD);
}

}  // namespace pdspool
