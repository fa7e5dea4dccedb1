// printhost: settings files through the driver's settings module
// (PDUIPROC.DLL beside the printer's other modules): its check of a file,
// its import and its export, and its check of a DEVMODE.
#include "settingsfile.h"
#include "outfile.h"
#include "sampleprinter.h"

#include <windows.h>
#include "pdplat/testapi.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace printhost {

namespace {

const char16_t kSettingsModule[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDUIPROC.DLL";

typedef DWORD(WINAPI *PFN_File)(LPCSTR pszPrinter, LPCSTR pszPath);
typedef DWORD(WINAPI *PFN_Check)(LPCSTR pszPath, LPSTR pszMsg, DWORD cbMsg);
typedef LPCSTR(WINAPI *PFN_Message)(DWORD dwCode);
typedef DWORD(WINAPI *PFN_CheckDevMode)(const BYTE *pDevMode, DWORD cbDevMode, LPSTR pszMsg, DWORD cbMsg);
typedef DWORD(WINAPI *PFN_CheckStoredList)(LPCSTR pszPrinter, const BYTE *pDevMode, DWORD cbDevMode, LPSTR pszMsg,
                                           DWORD cbMsg);

// The settings module, loaded for one call.
struct SettingsModule {
    HMODULE h = LoadLibraryW(kSettingsModule);
    ~SettingsModule()
    {
        if (h)
            FreeLibrary(h);
    }
    template <class T> T Get(const char *name) const
    {
        return h ? (T)(void *)GetProcAddress(h, name) : nullptr;
    }
    std::string Message(DWORD code) const
    {
        PFN_Message msg = Get<PFN_Message>("SPRINST_GetErrorMsg");
        std::string text = msg ? msg(code) : "";
        return (text.empty() ? "the driver's code " : text + " (code ") + std::to_string(code) +
               (text.empty() ? "" : ")");
    }
};

bool PrinterName(const std::u16string &printer, std::string &out, std::string &err)
{
    out.clear();
    for (char16_t c : printer) {
        if (c >= 0x80) {
            err = "the settings files need a printer name of ASCII characters";
            return false;
        }
        out += (char)c;
    }
    return true;
}

}  // namespace

bool HostFileForDriver(const std::string &file, std::string &out, std::string &err)
{
    std::string abs = file;
    if (abs.empty() || abs[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) {
            err = file + ": the current folder cannot be found";
            return false;
        }
        abs = std::string(cwd) + "/" + file;
    }
    for (unsigned char c : abs)
        if (c < 0x20 || c >= 0x7F) {
            err = file + ": the driver takes only paths of plain ASCII characters";
            return false;
        }
    if (abs.size() > 250) {
        err = file + ": the path is longer than the driver takes";
        return false;
    }
    sampleprinter::MapHostDrive();
    out = sampleprinter::OnHostDrive(abs);
    return true;
}

bool ExportSettingsFile(const std::u16string &printer, const std::string &file, std::string &err)
{
    std::string path, name;
    if (!HostFileForDriver(file, path, err) || !PrinterName(printer, name, err))
        return false;
    SettingsModule ui;
    PFN_File exportFn = ui.Get<PFN_File>("SPRINST_SettingExport");
    if (!exportFn) {
        err = "the driver has no settings-file functions";
        return false;
    }
    // The driver writes the file beside its place (or, for a FIFO or a
    // device, in the temporary folder); it is put in its place when whole.
    outfile::Output out;
    if (!outfile::Begin(file, out, err)) {
        err = file + ": the settings could not be written: " + err.substr(err.find(": ") + 2);
        return false;
    }
    if (!HostFileForDriver(out.temp, path, err)) {
        outfile::Abandon(out);
        return false;
    }
    DWORD code = exportFn(name.c_str(), path.c_str());
    if (code) {
        // The disk's or the limit's error, when they are why.
        int e = outfile::Probe(out);
        outfile::Abandon(out);
        err = file + ": the settings could not be written: " + (e ? outfile::Reason(e) : ui.Message(code));
        return false;
    }
    if (!outfile::Commit(out, err)) {
        err = file + ": the settings could not be written: " + err.substr(err.find(": ") + 2);
        return false;
    }
    return true;
}

bool ImportSettingsFile(const std::u16string &printer, const std::string &file, const std::string &bytes,
                        std::string &err, std::string &warning)
{
    warning.clear();
    std::string path, name;
    if (!PrinterName(printer, name, err))
        return false;
    SettingsModule ui;
    PFN_Check check = ui.Get<PFN_Check>("SPRINST_CheckSettingFile");
    PFN_File importFn = ui.Get<PFN_File>("SPRINST_SettingImport");
    if (!check || !importFn) {
        err = "the driver has no settings-file functions";
        return false;
    }
    // The driver reads a file by its name: it is given a copy of the bytes
    // read, private to the run, so that its check and its import read the
    // same bytes (those of a pipe as well, which are read once).
    const char *tmp = std::getenv("TMPDIR");
    std::string copy = std::string(tmp && *tmp ? tmp : "/tmp") + "/settings-XXXXXX";
    std::vector<char> tmpl(copy.begin(), copy.end());
    tmpl.push_back(0);
    int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        err = file + ": the settings could not be handed to the driver: " + outfile::Why(copy, errno);
        return false;
    }
    copy = tmpl.data();
    int e = outfile::WriteAll(fd, bytes.data(), bytes.size());
    if (close(fd) != 0 && !e)
        e = errno;
    struct Removed {
        const std::string &f;
        ~Removed() { unlink(f.c_str()); }
    } removed{copy};
    if (e) {
        err = file + ": the settings could not be handed to the driver: " + outfile::Why(copy, e);
        return false;
    }
    if (!HostFileForDriver(copy, path, err)) {
        err = file + ": the settings could not be handed to the driver: " + err;
        return false;
    }
    char msg[512] = {};
    if (check(path.c_str(), msg, sizeof msg)) {
        err = file + ": " + msg;
        return false;
    }
    DWORD code = importFn(name.c_str(), path.c_str());
    if (code) {
        err = file + ": the driver refused the settings: " + ui.Message(code);
        return false;
    }
    if (msg[0])
        warning = file + ": " + msg;
    return true;
}

bool CheckDevModeRecord(const std::string &bytes, std::string &err)
{
    SettingsModule ui;
    PFN_CheckDevMode check = ui.Get<PFN_CheckDevMode>("SPRINST_CheckDevMode");
    // A driver without the check leaves the DEVMODE to its printer DC.
    if (!check)
        return true;
    char msg[512] = {};
    if (check((const BYTE *)bytes.data(), (DWORD)bytes.size(), msg, sizeof msg)) {
        err = msg[0] ? msg : "the driver refused the settings";
        return false;
    }
    return true;
}

bool CheckStoredPerPageList(const std::u16string &printer, const std::vector<BYTE> &devmode, std::string &err)
{
    std::string name;
    if (devmode.empty() || !PrinterName(printer, name, err))
        return true;
    SettingsModule ui;
    PFN_CheckStoredList check = ui.Get<PFN_CheckStoredList>("SPRINST_CheckStoredPerPageList");
    if (!check)
        return true;
    char msg[512] = {};
    if (check(name.c_str(), devmode.data(), (DWORD)devmode.size(), msg, sizeof msg) == 2) {
        err = msg[0] ? msg : "the driver refused the per-page list";
        return false;
    }
    return true;
}

}  // namespace printhost
