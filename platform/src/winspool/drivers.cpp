// Drivers: the driver record of a printer and the driver folder.
#include "spoolint.h"

using namespace pdspool;

namespace pdspool {

// Returns the files of the first driver whose name matches under Same. An unknown name is no
// error: it gets one shared, default-built DriverFiles. A match is a reference into s.drivers, so
// it holds only while the caller keeps the spooler locked and the list unchanged.
const DriverFiles &DriverFor(Spooler &s, const std::u16string &driver)
{
    for (auto &d : s.drivers)
        if (Same(d.first, driver)) return d.second;
    static const DriverFiles defaults;
    return defaults;
}

}  // namespace pdspool

namespace {

// A null or empty environment means the local one, so callers may leave it out.
bool IsOurEnvironment(LPCWSTR env)
{
    return !env || !*env || Same(env, kEnvironment);
}

}  // namespace

PDAPI BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                    DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
    // The lock is held until return, because p and f below are references into the spooler's state
    // and the packing reads through them.
    Locked l;
    PrinterHandle *ph = GetPrinterHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    if (!IsOurEnvironment(pEnvironment)) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    const Printer &p = *ph->printer;
    if (p.driver.empty()) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    const DriverFiles &f = DriverFor(l.s, p.driver);
    const std::u16string dir = std::u16string(pdk::kDriverDir) + u"\\";
    // A file the driver does not name stays an empty string instead of turning into the bare
    // folder path, so callers can test for it.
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
    // Cuts the last component: a folder ending in "\x64\3" becomes one ending in "\x64".
    dir = dir.substr(0, dir.rfind(u'\\'));
    // The size is in bytes and counts the terminator: a path of 10 characters needs 22. It is
    // stored before the buffer check, so a call with a null buffer learns it.
    DWORD need = (DWORD)((dir.size() + 1) * sizeof(WCHAR));
    *pcbNeeded = need;
    if (!pDriverDirectory || cbBuf < need) return Fail(ERROR_INSUFFICIENT_BUFFER);
    memcpy(pDriverDirectory, dir.c_str(), need);
    return TRUE;
}
