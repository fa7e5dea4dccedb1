// The sample printer as printhost and printprefs set it up, and the state
// folder that keeps it between runs.  Header only: both tools include it.
//
// The state folder holds the platform's registry and the spooler's printers,
// printer data and forms (one SQLite file, state.db).  It is --state DIR,
// else $PD_STATE_DIR, else $XDG_STATE_HOME/pclxl-driver (~/.local/state/
// pclxl-driver); ":memory:" keeps nothing (the tests run the tools so).  The
// printer is installed, as the spooler installs one, on first use only;
// later runs find it as the last one left it.
#pragma once
#include <windows.h>
#include <winspool.h>
#include "pdplat/testapi.h"
#include "statefolder.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace sampleprinter {

inline const char16_t kPrinter[] = u"XL Sample";
inline const char16_t kDriver[] = u"PCL XL Driver";
inline const char16_t kUiModule[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDUICORE.DLL";
// The host's own files, as the platform and the driver see them: under a
// drive of their own, "Z:\home\...\file" for /home/.../file.  Settings
// files and overlay form files are given to the driver so, and a form file
// the driver registered in one run is found there by the next.
inline const char16_t kHostDrive[] = u"Z:\\";

inline void MapHostDrive()
{
    static bool mapped = false;
    if (!mapped) {
        PdMapPath((LPCWSTR)kHostDrive, "/");
        mapped = true;
    }
}

// An absolute path of the host as the platform sees it under that drive.
inline std::string OnHostDrive(const std::string &abs)
{
    std::string out = "Z:";
    for (char c : abs)
        out += c == '/' ? '\\' : c;
    return out;
}

// The state folder to use: empty when nothing is to be kept.
inline std::string StateDir(const std::string &option)
{
    std::string dir = option;
    if (dir.empty()) {
        const char *env = std::getenv("PD_STATE_DIR");
        if (env && *env) dir = env;
    }
    if (dir.empty()) {
        const char *xdg = std::getenv("XDG_STATE_HOME");
        const char *home = std::getenv("HOME");
        if (xdg && *xdg == '/')
            dir = std::string(xdg) + "/pclxl-driver";
        else if (home && *home)
            dir = std::string(home) + "/.local/state/pclxl-driver";
    }
    return dir == ":memory:" ? std::string() : dir;
}

// The mark of a whole installation, written last: a printer without it (an
// installation stopped half-way) is installed again.
inline const char16_t kMarkKey[] = u"HostSetup";
inline const char16_t kMarkValue[] = u"Installed";

inline bool Installed()
{
    DWORD type = 0, need = 0;
    DWORD v = 0;
    return PdGetPrinterDataRaw(kPrinter, kMarkKey, kMarkValue, &type, (BYTE *)&v, sizeof v, &need) ==
               ERROR_SUCCESS && v == 1;
}

// Opens the state folder; false (with the reason) when it cannot be used.
// A run holds the folder's lock from before it reads the state to its end:
// the driver reads a list (the favourites, the watermarks), adds to it and
// writes it back, so two runs at once would each write back a list without
// the other's addition.  A second run waits for the first, then reads what
// it left.  The store is closed however the run ends (its end, an exit, a
// signal that can be caught; cleanup runs then too), which folds its
// write-ahead log into state.db: state.db alone holds the state.
// A state whose file or journal is lost or damaged, or that is another
// program's, is refused: the printer is never installed afresh over it.
// Nor is it when the journal of a run that did not end held changes and the
// printer is still not whole (the installation is one transaction, so a
// stopped one leaves nothing): what was stored is lost, unless reinstalling
// is what the run is for.
inline bool OpenState(const std::string &dir, std::string &err, bool reinstalling = false,
                      void (*cleanup)() = nullptr)
{
    if (dir.empty()) return true;
    if (!statefolder::LockFolder(dir, err)) return false;
    if (!PdStateOpen(dir.c_str())) {
        char why[1024] = {};
        PdStateGetOpenError(why, sizeof why);
        err = "the state folder " + dir + " cannot be used: " + why;
        return false;
    }
    // Left open, the log would grow with every run and the next run would
    // read all of it before it read anything.
    std::atexit(PdStateClose);
    statefolder::CloseStoreOnSignals(cleanup);
    if (!reinstalling && PdStateRecovered() && !Installed()) {
        err = "the state folder " + dir + " cannot be used: " + dir +
              "/state.db holds no whole printer, though the journal of a run that did not end held changes: the "
              "state is damaged (printhost --reset-printer --state " + dir +
              " installs the printer afresh, dropping what is stored)";
        PdStateCloseAsFound();
        return false;
    }
    return true;
}

// The driver's DEVMODE: the public part (220 bytes), then its private
// settings record, whose 2643 words from byte 224 are summed into the word
// after them (dwCheckSum), then the record's signature.
inline const size_t kDevModeSize = 10808, kPrivateAt = 224, kPrivateWords = 2643, kSignatureAt = 10800;
inline const DWORD kSignature = 0x28116119;

inline DWORD PrivateSum(const BYTE *dm)
{
    DWORD sum = 0;
    for (size_t i = 0; i < kPrivateWords; ++i) {
        DWORD w;
        std::memcpy(&w, dm + kPrivateAt + 4 * i, 4);
        sum += w;
    }
    return sum;
}

// What is wrong with a DEVMODE's private record as a whole: empty when it
// has none (the driver adds its defaults then) or when it is whole, else
// which of its fields shows the damage.
inline std::string PrivateRecordFault(const std::vector<BYTE> &dm)
{
    if (dm.size() < sizeof(DEVMODEW)) return std::string();
    const DEVMODEW *d = (const DEVMODEW *)dm.data();
    if (d->dmDriverExtra == 0) return std::string();
    if ((size_t)d->dmSize + d->dmDriverExtra != kDevModeSize || dm.size() < kDevModeSize)
        return "dmDriverExtra: " + std::to_string(d->dmDriverExtra) + " bytes are no settings record of this driver";
    DWORD signature, sum;
    std::memcpy(&signature, dm.data() + kSignatureAt, 4);
    std::memcpy(&sum, dm.data() + kPrivateAt + 4 * kPrivateWords, 4);
    if (signature != kSignature) return "dwSignature: the record does not carry this driver's signature";
    if (sum != PrivateSum(dm.data()))
        return "dwCheckSum: the settings do not match their checksum (a byte of them was changed)";
    return std::string();
}

// The settings a printer's DC and its printing preferences start from when
// they are given none: the user's default (the printing preferences'
// choice), else the printer's; empty when neither is stored.  user (when
// given) says which it is.
inline std::vector<BYTE> StoredDevMode(HANDLE printer, bool *user = nullptr)
{
    std::vector<BYTE> dm;
    for (DWORD level : {9u, 8u}) {
        DWORD need = 0;
        GetPrinterW(printer, level, nullptr, 0, &need);
        std::vector<BYTE> info(need ? need : 1);
        const DEVMODEW *d = nullptr;
        if (need && GetPrinterW(printer, level, info.data(), need, &need))
            d = ((const PRINTER_INFO_9W *)info.data())->pDevMode;
        if (d) {
            dm.assign((const BYTE *)d, (const BYTE *)d + d->dmSize + d->dmDriverExtra);
            if (user) *user = level == 9;
            break;
        }
    }
    return dm;
}

// A new printer's setup, as the spooler does it: the initialise event of the
// printer-interface DLL (the device block, watermarks, factory presets),
// then its driver default as the printer's DEVMODE.
inline void Initialise(HMODULE ui)
{
    typedef BOOL(WINAPI * PFN_Event)(LPWSTR, int, DWORD, LPARAM);
    const int kEventInitialize = 3;
    const DWORD kEventNoUi = 0x1;
    auto event = (PFN_Event)(void *)GetProcAddress(ui, "DrvPrinterEvent");
    if (event) event((LPWSTR)kPrinter, kEventInitialize, kEventNoUi, 0);

    typedef BOOL(WINAPI * PFN_Convert)(LPWSTR, PDEVMODEW, PDEVMODEW, LONG *, DWORD);
    const DWORD kDriverDefault = 0x0004;
    auto convert = (PFN_Convert)(void *)GetProcAddress(ui, "DrvConvertDevMode");
    LONG need = 0;
    bool set = false;
    if (convert && !convert((LPWSTR)kPrinter, nullptr, nullptr, &need, kDriverDefault) && need > 0 && need < 65536) {
        std::vector<BYTE> dm((size_t)need, 0);
        if (convert((LPWSTR)kPrinter, nullptr, (DEVMODEW *)dm.data(), &need, kDriverDefault))
            set = PdSetPrinterDevMode(kPrinter, (DEVMODEW *)dm.data(), (DWORD)dm.size()) != FALSE;
    }
    // Without the conversion, the module's own default builder: its image
    // (public part, private settings) with the signature and checksum that
    // make it a DEVMODE the printer-interface module accepts at CreateDC.
    typedef BOOL (*PFN_ResetSelf)(void *pImage, HANDLE hPrinter, LPCWSTR pszPrinterName);
    auto reset = (PFN_ResetSelf)(void *)GetProcAddress(ui, "_UdcResetSelfDMode");
    HANDLE printer = nullptr;
    if (!set && reset && OpenPrinterW((LPWSTR)kPrinter, &printer, nullptr)) {
        const size_t kImage = 12064;
        std::vector<BYTE> image(kImage, 0);
        if (reset(image.data(), printer, kPrinter)) {
            std::memcpy(image.data() + kSignatureAt, &kSignature, 4);
            const DWORD sum = PrivateSum(image.data());
            std::memcpy(image.data() + kPrivateAt + 4 * kPrivateWords, &sum, 4);
            PdSetPrinterDevMode(kPrinter, (DEVMODEW *)image.data(), (DWORD)kDevModeSize);
        }
        ClosePrinter(printer);
    }
}

// Drops what the current user keeps for the printer: the keys named after it
// two levels below HKEY_CURRENT_USER\Software (a maker's, then a driver's).
inline void ForgetUserKeys()
{
    HKEY software = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &software) != ERROR_SUCCESS) return;
    auto subkeys = [](HKEY k) {
        std::vector<std::u16string> names;
        WCHAR name[256];
        for (DWORD i = 0;; ++i) {
            DWORD cch = 256;
            if (RegEnumKeyExW(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            names.push_back(name);
        }
        return names;
    };
    for (const std::u16string &maker : subkeys(software)) {
        HKEY mk = nullptr;
        if (RegOpenKeyExW(software, maker.c_str(), 0, KEY_READ, &mk) != ERROR_SUCCESS) continue;
        for (const std::u16string &driver : subkeys(mk)) {
            std::u16string path = driver + u"\\" + kPrinter;
            HKEY probe = nullptr;
            if (RegOpenKeyExW(mk, path.c_str(), 0, KEY_READ, &probe) == ERROR_SUCCESS) {
                RegCloseKey(probe);
                RegDeleteTreeW(mk, path.c_str());
            }
        }
        RegCloseKey(mk);
    }
    RegCloseKey(software);
}

// Installs the sample model's printer unless it is there already (reinstall
// drops it first, with everything stored for it and the user's keys of it).  The printer-interface DLL
// is returned still loaded (null when it cannot be): a tool keeps it, and the
// modules it loads, for the whole run.
inline HMODULE Install(const std::string &driverDir, bool reinstall = false)
{
    PdSetDriverDir(driverDir.c_str());
    MapHostDrive();
    bool fresh = reinstall || !Installed();
    // An installation is one transaction: the next run finds it whole or not
    // begun (a failed one is reported by statefolder::Stored).
    if (fresh)
        PdStateBeginBatch();
    if (reinstall)
        ForgetUserKeys();
    if (fresh) {
        PdDeletePrinter(kPrinter);
        PdAddPrinter(kPrinter, u"FILE:", kDriver, TRUE);
    }
    HMODULE ui = LoadLibraryW(kUiModule);
    if (ui && fresh) {
        Initialise(ui);
        const DWORD one = 1;
        PdSetPrinterDataRaw(kPrinter, kMarkKey, kMarkValue, REG_DWORD, (const BYTE *)&one, sizeof one);
    }
    if (fresh)
        PdStateEndBatch();
    return ui;
}

}  // namespace sampleprinter
