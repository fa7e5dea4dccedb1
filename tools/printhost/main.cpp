// printhost: prints UTF-8 text files, pictures (PNG, JPEG, PPM/PGM) and page
// scripts as one job through a printer DC of the platform's gdi32, and
// writes the spooler job's bytes to a file.  Its printer is the sample
// model, installed in the platform's spooler with the driver modules and
// description files of the build (or of --driver-dir); see README.md.
#include "driverdialogs.h"
#include "infile.h"
#include "outfile.h"
#include "printhost.h"
#include "sampleprinter.h"
#include "settingsfile.h"

#include <winspool.h>
#include "pdplat/testapi.h"
#include "xlesc.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#ifndef PD_BIN_DIR
#define PD_BIN_DIR "."
#endif

using namespace printhost;

namespace {

using sampleprinter::kPrinter;

const char kUsage[] =
    "usage: printhost [options] FILE...\n"
    "Prints text files (UTF-8), pictures (PNG, JPEG, PPM, PGM) and page scripts (.page)\n"
    "as one job and writes the job's bytes to a file.\n"
    "\n"
    "  -o, --output FILE        the job file to write\n"
    "  -p, --printer NAME       the printer (default \"XL Sample\", the sample model)\n"
    "      --list               list the pages and the calls made to the driver\n"
    "  -q, --quiet              no progress messages\n"
    "      --title TEXT         the document's name (default: the first file's name)\n"
    "      --driver-dir DIR     the folder of the driver's modules and description files\n"
    "      --state DIR          the folder that keeps the printer and its settings between runs\n"
    "                           (default: $PD_STATE_DIR, else ~/.local/state/pclxl-driver)\n"
    "      --reset-printer      install the printer afresh, dropping all stored for it\n"
    "                           (no FILE to print needed)\n"
    "  Printer settings (the DEVMODE):\n"
    "      --paper NAME         letter, legal, tabloid, executive, a3, a4, a5, b4, b5\n"
    "      --orientation O      portrait or landscape\n"
    "      --copies N           1 to 9999\n"
    "      --collate on|off\n"
    "      --duplex D           simplex, long (long-edge binding) or short\n"
    "      --color C            color or mono\n"
    "      --resolution N[xM]   dots per inch\n"
    "      --devmode FILE       a DEVMODE record (with the driver's private settings) to start from\n"
    "      --settings FILE      a settings file of the driver: made the printer's settings, then printed with\n"
    "      --export-settings FILE  write the printer's settings to a settings file (no FILE to print needed)\n"
    "  Overlay forms (settings with Create... ticked on the Overlay page):\n"
    "      --form-file FILE     the form file the driver asks for: the pages make this overlay form\n"
    "                           (FILE.ZFO when FILE has no extension, as the driver's dialog names it;\n"
    "                           a file there whose name differs only by case is that file)\n"
    "      --form-name NAME     the overlay's name the driver asks for (at most 31 characters)\n"
    "  The login the driver asks for when printing (the printer set to ask for it):\n"
    "      --login USER         the registered user's name\n"
    "      --login-password-file FILE  the user's password: the file's first line (/dev/stdin: the input)\n"
    "      --department NAME    the department's name\n"
    "      --department-password-file FILE  the department's password: the file's first line\n"
    "  Text files:\n"
    "      --font FACE          the typeface (default \"Courier New\")\n"
    "      --size POINTS        the size (default 10)\n"
    "      --margins MM[,T,R,B] margins from the paper's edges (default 20)\n"
    "  -h, --help\n";

char g_work[4096];  // printhost's temporary folder, the platform's sandbox within it

// Removes the folder at dir (opened by its parent pfd) and all it holds with
// calls safe in a signal handler.
void RemoveTree(int pfd, const char *name, int depth)
{
    int fd = openat(pfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && depth < 32) {
        char buf[4096];
        for (;;) {
            long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (long off = 0; off < n;) {
                struct Entry {
                    uint64_t ino;
                    int64_t off;
                    unsigned short reclen;
                    unsigned char type;
                    char name[1];
                };
                const Entry *e = reinterpret_cast<const Entry *>(buf + off);
                off += e->reclen;
                if (!std::strcmp(e->name, ".") || !std::strcmp(e->name, ".."))
                    continue;
                if (e->type == DT_DIR)
                    RemoveTree(fd, e->name, depth + 1);
                else
                    unlinkat(fd, e->name, 0);
            }
        }
    }
    if (fd >= 0)
        close(fd);
    unlinkat(pfd, name, AT_REMOVEDIR);
}

void RemoveWork()
{
    if (g_work[0])
        RemoveTree(AT_FDCWD, g_work, 0);
    g_work[0] = 0;
}

// What an interruption undoes: the file being written is removed, and
// printhost's temporary folder (the driver's working file of a form in it).
// A form file is never touched before the driver puts the whole form in
// it, so nothing of it is put back.
void CleanUp()
{
    outfile::RemoveTemp();
    RemoveWork();
}

void OnSignal(int sig)
{
    CleanUp();
    signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
}

int Error(const std::string &msg)
{
    std::fprintf(stderr, "printhost: %s\n", msg.c_str());
    return 1;
}

int UsageError(const std::string &msg)
{
    std::fprintf(stderr, "printhost: %s\n(printhost --help lists the options)\n", msg.c_str());
    return 2;
}

std::u16string Wide(const std::string &s)
{
    std::u16string out;
    std::string err;
    if (!DecodeUtf8(s, out, err))
        for (char c : s)
            out += (char16_t)(unsigned char)c;
    return out;
}

std::string Narrow(const char16_t *s)
{
    std::string out;
    for (; s && *s; ++s)
        out += *s < 0x80 ? (char)*s : '?';
    return out;
}

struct Options {
    std::string output;
    std::u16string printer = kPrinter;
    bool list = false, quiet = false;
    std::u16string title;
    std::string driverDir = PD_BIN_DIR;
    std::string stateDir;
    bool resetPrinter = false;
    std::string devmodeFile;
    std::string settingsFile, exportSettingsFile;
    // The bytes of the settings file or the DEVMODE file, read once before
    // the state folder is taken.
    std::string settingsBytes, devmodeBytes;
    std::string formFile;
    std::u16string formName;
    bool formNameGiven = false;
    // The login's answer; its passwords' files are read once, before the
    // state folder is taken.
    LoginAnswer login;
    std::string loginPasswordFile, departmentPasswordFile;
    DWORD fields = 0;
    SHORT paper = 0, orientation = 0, copies = 0, collate = 0, duplex = 0, color = 0, resX = 0, resY = 0;
    TextStyle style;
    std::vector<std::string> files;
};

// The overlay name field of the driver's form file dialog takes this many
// characters.
const size_t kFormNameMax = 31;

bool ParseNumber(const std::string &s, double lo, double hi, double &v)
{
    char *end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end && !*end && v >= lo && v <= hi;
}

// The options; 0 when they are good, else the exit code (help: -1).
int ParseOptions(int argc, char **argv, Options &o)
{
    bool files = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (files || a == "-" || a.empty() || a[0] != '-') {
            o.files.push_back(a);
            continue;
        }
        if (a == "--") {
            files = true;
            continue;
        }
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return -1;
        }
        if (a == "--list") {
            o.list = true;
            continue;
        }
        if (a == "--reset-printer") {
            o.resetPrinter = true;
            continue;
        }
        if (a == "-q" || a == "--quiet") {
            o.quiet = true;
            continue;
        }
        static const char *withValue[] = {"-o", "--output", "-p", "--printer", "--title", "--driver-dir",
                                          "--paper", "--orientation", "--copies", "--collate", "--duplex",
                                          "--color", "--resolution", "--devmode", "--font", "--size", "--margins",
                                          "--settings", "--export-settings", "--state", "--form-file",
                                          "--form-name", "--login", "--login-password-file", "--department",
                                          "--department-password-file"};
        bool known = false;
        for (const char *k : withValue)
            known = known || a == k;
        if (!known)
            return UsageError("unknown option " + a);
        if (i + 1 >= argc)
            return UsageError(a + " needs a value");
        std::string v = argv[++i];
        double num;
        auto bad = [&]() { return UsageError("bad value for " + a + ": \"" + v + "\""); };
        if (a == "-o" || a == "--output") {
            o.output = v;
        } else if (a == "-p" || a == "--printer") {
            o.printer = Wide(v);
        } else if (a == "--title") {
            o.title = Wide(v);
        } else if (a == "--driver-dir") {
            o.driverDir = v;
        } else if (a == "--state") {
            if (v.empty())
                return bad();
            o.stateDir = v;
        } else if (a == "--devmode") {
            o.devmodeFile = v;
        } else if (a == "--settings") {
            o.settingsFile = v;
        } else if (a == "--export-settings") {
            o.exportSettingsFile = v;
        } else if (a == "--form-file") {
            if (v.empty())
                return bad();
            o.formFile = v;
            // The driver's dialog gives a name without an extension the
            // form files' own, as it does for a person: the form is made in
            // FILE.ZFO, and printhost answers with that file and finds the
            // form there.  A folder, FIFO or device named is refused below
            // as it is, not given a file beside it.
            const size_t slash = v.rfind('/'), name = slash == std::string::npos ? 0 : slash + 1;
            struct stat st;
            if (name < v.size() && v.find('.', name) == std::string::npos &&
                (stat(v.c_str(), &st) != 0 || S_ISREG(st.st_mode)))
                o.formFile += ".ZFO";
        } else if (a == "--form-name") {
            o.formName = Wide(v);
            o.formNameGiven = true;
            if (o.formName.size() > kFormNameMax)
                return UsageError("--form-name: the overlay's name takes at most " + std::to_string(kFormNameMax) +
                                  " characters");
        } else if (a == "--login") {
            o.login.user = Wide(v);
            o.login.userGiven = true;
        } else if (a == "--department") {
            o.login.department = Wide(v);
            o.login.departmentGiven = true;
        } else if (a == "--login-password-file" || a == "--department-password-file") {
            if (v.empty())
                return bad();
            (a == "--login-password-file" ? o.loginPasswordFile : o.departmentPasswordFile) = v;
        } else if (a == "--paper") {
            static const struct {
                const char *name;
                SHORT size;
            } papers[] = {{"letter", DMPAPER_LETTER}, {"legal", DMPAPER_LEGAL}, {"tabloid", DMPAPER_TABLOID},
                          {"executive", DMPAPER_EXECUTIVE}, {"a3", DMPAPER_A3}, {"a4", DMPAPER_A4},
                          {"a5", DMPAPER_A5}, {"b4", DMPAPER_B4}, {"b5", DMPAPER_B5}};
            for (const auto &p : papers)
                if (v == p.name)
                    o.paper = p.size;
            if (!o.paper)
                return bad();
            o.fields |= DM_PAPERSIZE;
        } else if (a == "--orientation") {
            if (v != "portrait" && v != "landscape")
                return bad();
            o.orientation = v == "portrait" ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
            o.fields |= DM_ORIENTATION;
        } else if (a == "--copies") {
            if (!ParseNumber(v, 1, 9999, num) || num != (int)num)
                return bad();
            o.copies = (SHORT)num;
            o.fields |= DM_COPIES;
        } else if (a == "--collate") {
            if (v != "on" && v != "off")
                return bad();
            o.collate = v == "on" ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
            o.fields |= DM_COLLATE;
        } else if (a == "--duplex") {
            if (v != "simplex" && v != "long" && v != "short")
                return bad();
            o.duplex = v == "simplex" ? DMDUP_SIMPLEX : v == "long" ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
            o.fields |= DM_DUPLEX;
        } else if (a == "--color") {
            if (v != "color" && v != "colour" && v != "mono")
                return bad();
            o.color = v == "mono" ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
            o.fields |= DM_COLOR;
        } else if (a == "--resolution") {
            size_t x = v.find('x');
            double rx, ry;
            if (!ParseNumber(v.substr(0, x), 72, 4800, rx) || rx != (int)rx)
                return bad();
            ry = rx;
            if (x != std::string::npos && (!ParseNumber(v.substr(x + 1), 72, 4800, ry) || ry != (int)ry))
                return bad();
            o.resX = (SHORT)rx;
            o.resY = (SHORT)ry;
            o.fields |= DM_PRINTQUALITY | DM_YRESOLUTION;
        } else if (a == "--font") {
            if (v.empty())
                return bad();
            o.style.face = Wide(v);
        } else if (a == "--size") {
            if (!ParseNumber(v, 1, 500, num))
                return bad();
            o.style.points = num;
        } else if (a == "--margins") {
            std::vector<double> m;
            size_t at = 0;
            while (at <= v.size()) {
                size_t comma = v.find(',', at);
                std::string part = v.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
                if (!ParseNumber(part, 0, 1000, num))
                    return bad();
                m.push_back(num);
                if (comma == std::string::npos)
                    break;
                at = comma + 1;
            }
            if (m.size() != 1 && m.size() != 4)
                return bad();
            for (int k = 0; k < 4; ++k)
                o.style.margins[k] = m.size() == 1 ? m[0] : m[(size_t)k];
        }
    }
    if (!o.settingsFile.empty() && !o.devmodeFile.empty())
        return UsageError("--settings and --devmode both give the driver's settings: choose one");
    if (o.files.empty() && o.exportSettingsFile.empty() && !o.resetPrinter)
        return UsageError("no file to print");
    if (o.formFile.empty() != !o.formNameGiven)
        return UsageError("--form-file and --form-name answer one question together: give both");
    // A form made by printing sends nothing to the printer: no job file.
    if (o.output.empty() && !o.list && !o.files.empty() && o.formFile.empty())
        return UsageError("no job file given (-o FILE)");
    return 0;
}

// ---- the inputs ----

// The settings file or DEVMODE file read into memory, once: what is checked
// and taken are these bytes, whatever the file is (a pipe, a FIFO) or
// becomes meanwhile.
int ReadSettingsInputs(Options &o)
{
    std::string why;
    if (!o.settingsFile.empty()) {
        if (!infile::ReadOnce(o.settingsFile, o.settingsBytes, why))
            return Error(o.settingsFile + ": " + why);
    }
    if (!o.devmodeFile.empty() && !infile::ReadOnce(o.devmodeFile, o.devmodeBytes, why))
        return Error(o.devmodeFile + ": " + why);
    // A password comes from a file (a pipe, the input), never from the
    // command line, which every user of the machine can read.
    const struct {
        const std::string &file;
        std::u16string &password;
        bool &given;
        const char *option;
    } secrets[] = {{o.loginPasswordFile, o.login.password, o.login.passwordGiven, "--login-password-file"},
                   {o.departmentPasswordFile, o.login.departmentPassword, o.login.departmentPasswordGiven,
                    "--department-password-file"}};
    for (const auto &p : secrets) {
        if (p.file.empty())
            continue;
        std::string bytes;
        if (!infile::ReadOnce(p.file, bytes, why, 4096) || !TakePassword(bytes, p.password, why))
            return Error(std::string(p.option) + " " + p.file + ": " + why);
        p.given = true;
    }
    return 0;
}

struct Input {
    enum Kind { Text, Picture, PageScript } kind = Text;
    std::string path;
    std::string text;  // a text file: its UTF-8 bytes, checked
    Image image;
    Script script;
};

bool EndsWith(const std::string &s, const char *tail)
{
    size_t n = std::strlen(tail);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)s[s.size() - n + i]) != tail[i])
            return false;
    return true;
}

bool LoadInput(const std::string &path, Input &in, std::string &err)
{
    in.path = path;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        err = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        err = "is a folder";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        err = "is not a regular file";
        return false;
    }
    if (EndsWith(path, ".page")) {
        in.kind = Input::PageScript;
        std::string bytes;
        if (!ReadFile(path, bytes, err))
            return false;
        if (bytes.empty()) {
            err = "empty file";
            return false;
        }
        if (!ParseScript(path, bytes, in.script, err))
            return false;
        err.clear();
        return true;
    }
    if (EndsWith(path, ".png") || EndsWith(path, ".jpg") || EndsWith(path, ".jpeg") || EndsWith(path, ".ppm") ||
        EndsWith(path, ".pgm") || EndsWith(path, ".pnm") || LooksLikeImage(path)) {
        // Checked now, decoded when its page is printed: one picture is in
        // memory at a time.
        in.kind = Input::Picture;
        return CheckImage(path, in.image, err);
    }
    in.kind = Input::Text;
    std::string bytes;
    if (!ReadFile(path, bytes, err))
        return false;
    if (bytes.empty()) {
        err = "empty file";
        return false;
    }
    // Checked whole now; kept as UTF-8 and decoded line by line as printed.
    if (!DecodeUtf8Range(bytes, Utf8Bom(bytes), bytes.size(), nullptr, err))
        return false;
    if (bytes.size() == Utf8Bom(bytes)) {  // a byte-order mark alone
        err = "empty file (a byte-order mark and no text)";
        return false;
    }
    in.text = std::move(bytes);
    return true;
}

// ---- the printer ----

// Frees the printer-interface DLL when the run ends, on every return.
struct KeptModule {
    HMODULE h;
    ~KeptModule()
    {
        if (h)
            FreeLibrary(h);
    }
};

// The DEVMODE the DC is made with: the file's, else the printer's, with the
// options' public fields; none when nothing is asked for.
bool MakeDevMode(const Options &o, HANDLE printer, std::vector<BYTE> &dm, std::string &err)
{
    dm.clear();
    if (!o.devmodeFile.empty()) {
        const std::string &bytes = o.devmodeBytes;
        const DEVMODEW *d = (const DEVMODEW *)bytes.data();
        if (bytes.size() < offsetof(DEVMODEW, dmICMMethod) || d->dmSize < offsetof(DEVMODEW, dmICMMethod) ||
            d->dmSize > sizeof(DEVMODEW) || (size_t)d->dmSize + d->dmDriverExtra != bytes.size()) {
            err = o.devmodeFile + ": not a DEVMODE record (its sizes do not match the file)";
            return false;
        }
        // Its settings pass the check a settings file passes: a record the
        // printer would refuse prints nothing, and says why.
        std::string why;
        if (!CheckDevModeRecord(bytes, why)) {
            err = o.devmodeFile + ": " + why;
            return false;
        }
        dm.assign(bytes.begin(), bytes.end());
    } else if (o.fields) {
        LONG need = DocumentPropertiesW(nullptr, printer, (LPWSTR)o.printer.c_str(), nullptr, nullptr, 0);
        if (need > 0 && need < 65536) {
            dm.assign((size_t)need, 0);
            if (DocumentPropertiesW(nullptr, printer, (LPWSTR)o.printer.c_str(), (DEVMODEW *)dm.data(), nullptr,
                                    DM_OUT_BUFFER) < 0)
                dm.clear();
        }
        if (dm.empty()) {
            dm.assign(sizeof(DEVMODEW), 0);
            DEVMODEW *d = (DEVMODEW *)dm.data();
            d->dmSpecVersion = DM_SPECVERSION;
            d->dmSize = sizeof(DEVMODEW);
            o.printer.copy(d->dmDeviceName, std::min<size_t>(o.printer.size(), CCHDEVICENAME - 1));
        }
    } else {
        return true;
    }
    if (dm.size() < sizeof(DEVMODEW))
        dm.resize(sizeof(DEVMODEW), 0);
    DEVMODEW *d = (DEVMODEW *)dm.data();
    d->dmFields |= o.fields;
    if (o.fields & DM_PAPERSIZE)
        d->dmPaperSize = o.paper;
    if (o.fields & DM_ORIENTATION)
        d->dmOrientation = o.orientation;
    if (o.fields & DM_COPIES)
        d->dmCopies = o.copies;
    if (o.fields & DM_COLLATE)
        d->dmCollate = o.collate;
    if (o.fields & DM_DUPLEX)
        d->dmDuplex = o.duplex;
    if (o.fields & DM_COLOR)
        d->dmColor = o.color;
    if (o.fields & DM_PRINTQUALITY) {
        d->dmPrintQuality = o.resX;
        d->dmYResolution = o.resY;
    }
    return true;
}

// What the driver said of a job it failed (the job's status text): ": "
// and the text, or nothing.
std::string DriverSays(int jobId)
{
    char16_t text[1024];
    return PdGetJobStatusText((DWORD)jobId, text, 1024) ? ": " + Narrow(text) : std::string();
}

// " --state DIR" as a shell takes it, or nothing without a state folder.
std::string StateOption(const Options &o)
{
    if (o.stateDir.empty())
        return std::string();
    std::string folder = o.stateDir;
    if (folder.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+:,@") !=
        std::string::npos) {
        folder = "'";
        for (char c : o.stateDir)
            folder += c == '\'' ? std::string("'\\''") : std::string(1, c);
        folder += "'";
    }
    return " --state " + folder;
}

// What is wrong with the per-page list the job's settings print (the
// DEVMODE of the DC, else the printer's), as stored for the user, with the
// way back; empty when the driver takes it.
std::string StoredPerPageListFault(const Options &o, const std::vector<BYTE> &dm)
{
    std::vector<BYTE> used = dm;
    HANDLE printer = nullptr;
    if (used.empty() && OpenPrinterW((LPWSTR)o.printer.c_str(), &printer, nullptr)) {
        LONG need = DocumentPropertiesW(nullptr, printer, (LPWSTR)o.printer.c_str(), nullptr, nullptr, 0);
        if (need > 0 && need < 65536) {
            used.assign((size_t)need, 0);
            if (DocumentPropertiesW(nullptr, printer, (LPWSTR)o.printer.c_str(), (DEVMODEW *)used.data(), nullptr,
                                    DM_OUT_BUFFER) < 0)
                used.clear();
        }
        ClosePrinter(printer);
    }
    std::string why;
    if (CheckStoredPerPageList(o.printer, used, why))
        return std::string();
    const std::string state = StateOption(o);
    return why + ": open the printing preferences, which show the list anew, "
           "without its entries, and OK to store it so (printprefs" + state + " -e 'page \"Cover Page\"'), then "
           "make its entries again in the Per Page Setting dialog; or install the printer afresh, dropping all "
           "stored for it (printhost" + state + " --reset-printer)";
}

// What is wrong with the settings stored for the printer, named by the
// field at fault (the driver's own check of their meaning, else the
// record's checksum or signature), with the way back to settings the driver
// takes; empty when nothing shows.  With damagedOnly, a record that is
// whole but holds a value the driver would refuse shows nothing.
std::string StoredSettingsFault(const Options &o, bool damagedOnly = false)
{
    bool user = false;
    std::vector<BYTE> dm;
    HANDLE printer = nullptr;
    if (OpenPrinterW((LPWSTR)o.printer.c_str(), &printer, nullptr)) {
        dm = sampleprinter::StoredDevMode(printer, &user);
        ClosePrinter(printer);
    }
    if (dm.empty())
        return std::string();
    std::string why = sampleprinter::PrivateRecordFault(dm);
    if (why.empty() && !damagedOnly && !CheckDevModeRecord(std::string(dm.begin(), dm.end()), why) && why.empty())
        why = "the driver refused them";
    if (why.empty())
        return std::string();
    const std::string state = StateOption(o);
    return std::string("the settings stored for the printer (") +
           (user ? "your default, chosen on its printing preferences" : "the printer's default") + "): " + why +
           ": go back to the driver's defaults with Restore Defaults on the Basic page of the printing preferences "
           "and OK (printprefs" + state + " -e 'page \"Basic\"; click \"Restore Defaults\"'), or install the "
           "printer afresh, dropping all stored for it (printhost" + state + " --reset-printer)";
}

std::string CreateError(DWORD e, const Options &o)
{
    switch (e) {
    case ERROR_MOD_NOT_FOUND:
        return "the printer's driver could not be loaded (its modules are looked for in " + o.driverDir + ")";
    case ERROR_BAD_DRIVER_LEVEL: return "the printer's driver has no DDI function table";
    case ERROR_INVALID_PARAMETER: {
        // Settings given to the run were checked already: the stored ones
        // are named.
        std::string stored = o.devmodeFile.empty() ? StoredSettingsFault(o) : std::string();
        return "the printer's driver refused " + (stored.empty() ? std::string("the settings") : stored);
    }
    default: return "the printer could not be opened (error " + std::to_string(e) + ")";
    }
}

// --list and the progress messages.
struct Reporter : PageSink {
    bool list = false, quiet = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), last;
    bool shown = false;
    void OnPage(int number, const std::string &source) override
    {
        if (list)
            std::printf("page %d: %s\n", number, source.c_str());
        auto now = std::chrono::steady_clock::now();
        if (!quiet && now - start >= std::chrono::seconds(2) && (!shown || now - last >= std::chrono::seconds(1))) {
            std::fprintf(stderr, "printhost: page %d (%s)\n", number, source.c_str());
            last = now;
            shown = true;
        }
    }
};

// Makes a settings file the printer's settings as one change of the state
// folder: a later run finds all of it or none (a disk that fills half-way
// leaves the settings as they were).
bool StoreSettingsFile(const Options &o, std::string &err, std::string &warning)
{
    PdStateBeginBatch();
    bool ok = ImportSettingsFile(o.printer, o.settingsFile, o.settingsBytes, err, warning);
    PdStateEndBatch();
    return ok;
}

void ListLine(HDC, const char *line, void *)
{
    std::printf("  %s\n", line);
}

// ---- the overlay form's file and name ----

// What printhost answers when the driver asks, at the start of a document
// whose settings create an overlay form, for the form's file and name: as
// a person does, the name typed into the dialog's name field, the file
// into its file name field, then Save (Yes when asked whether to replace
// a file that is there).
struct FormAnswer {
    std::u16string file;  // the form file as the driver sees it
    std::u16string name;
    bool asked = false;
};

std::vector<HWND> ChildrenOf(HWND w)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

bool IsEdit(HWND w)
{
    WCHAR cls[32] = {};
    GetClassNameW(w, cls, 32);
    return std::u16string(cls) == u"Edit";
}

void AnswerFormDialog(HWND dlg, void *p)
{
    FormAnswer *a = (FormAnswer *)p;
    // The dialog's own file name field, and the name field of the part the
    // driver adds to it.
    HWND fileField = nullptr, nameField = nullptr;
    for (HWND c : ChildrenOf(dlg)) {
        if (IsEdit(c) && IsWindowVisible(c))
            fileField = fileField ? fileField : c;
        else
            for (HWND cc : ChildrenOf(c))
                if (IsEdit(cc) && IsWindowVisible(cc) && IsWindowEnabled(cc))
                    nameField = nameField ? nameField : cc;
    }
    HWND save = GetDlgItem(dlg, IDOK);
    if (!fileField || !nameField || !save) {
        // Another dialog asked first (the login, answered as the others
        // are): the form's dialog is the next one.
        PdTestOnNextDialog(AnswerFormDialog, a);
        AnswerDriverDialog(dlg);
        return;
    }
    a->asked = true;
    auto typeInto = [](HWND field, const std::u16string &text) {
        PdTestClickControl(field);
        SendMessageW(field, EM_SETSEL, 0, -1);
        PdTestKey(VK_DELETE, 0);
        if (!text.empty())
            PdTestType(text.c_str());
        PdTestPump();
    };
    typeInto(nameField, a->name);
    typeInto(fileField, a->file);
    PdQueueMessageBoxAnswer(IDYES);
    PdTestClickControl(save);
    PdTestPump();
}

// Whether the file holds a whole overlay form as the driver writes one: the
// form header ("ZFO1", version 2, 224 bytes) recording the length of the
// page behind it (and that length's complement), and that page.
bool FormFileWhole(const std::string &file)
{
    std::string bytes, err;
    if (!ReadFile(file, bytes, err) || bytes.size() <= 224 || bytes.compare(0, 4, "ZFO1") != 0)
        return false;
    auto at = [&](size_t i, size_t n) {
        uint32_t v = 0;
        for (size_t k = 0; k < n; ++k)
            v |= (uint32_t)(unsigned char)bytes[i + k] << (8 * k);
        return v;
    };
    return at(4, 2) == 2 && at(6, 2) == 224 && at(12, 4) == ~at(8, 4) && at(8, 4) == bytes.size() - 224;
}

// The form file named, as the printer's system finds it: it does not tell
// names apart by case (nor does the driver's form list), so a file of the
// folder whose name differs from the one given only by case is that file,
// and the driver writes into it.  A folder that holds two or more such
// names (made on this host, which tells them apart) is refused: the list
// would show one of them, whichever file the form went to.
bool FindFormFile(std::string &file, std::string &err)
{
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    auto fold = [](std::string s) {
        for (char &c : s)
            if (c >= 'a' && c <= 'z')
                c = (char)(c - 'a' + 'A');
        return s;
    };
    std::vector<std::string> same;
    if (DIR *d = opendir(folder.c_str())) {
        while (struct dirent *e = readdir(d))
            if (fold(e->d_name) == fold(name))
                same.push_back(e->d_name);
        closedir(d);
    }
    if (same.size() > 1) {
        std::string names;
        for (size_t i = 0; i < same.size(); ++i)
            names += (i ? i + 1 == same.size() ? " and " : ", " : "") + same[i];
        err = file + ": its folder holds " + names +
              ", which the printer's system takes for one file (it does not tell names apart by case): rename or "
              "remove all but one of them";
        return false;
    }
    if (same.size() == 1 && same[0] != name)
        file = file.substr(0, file.size() - name.size()) + same[0];
    return true;
}

// ---- the run, step by step ----

// What the driver reported while it set the printer up (a preset file it
// skipped) is told: it is about the driver's own files.
void TellDriverOutput()
{
    LPCWSTR said = PdGetDebugOutput();
    if (!said)
        return;
    std::string line;
    for (const WCHAR *c = said;; ++c) {
        if (*c && *c != u'\n') {
            line += *c < 0x80 ? (char)*c : '?';
            continue;
        }
        if (!line.empty())
            std::fprintf(stderr, "printhost: warning: the driver: %s\n", line.c_str());
        line.clear();
        if (!*c)
            break;
    }
    PdClearDebugOutput();
}

// The state folder opened and the printer installed (its module kept
// loaded for the run).
int SetUpPrinter(const Options &o, KeptModule &ui)
{
    std::string stateErr;
    if (!sampleprinter::OpenState(sampleprinter::StateDir(o.stateDir), stateErr, o.resetPrinter, CleanUp))
        return Error(stateErr);
    ui.h = sampleprinter::Install(o.driverDir, o.resetPrinter);
    if (!statefolder::Stored(stateErr))
        return Error(stateErr);
    TellDriverOutput();
    return 0;
}

// Every input read and checked, the settings file made the printer's
// settings and the printer's settings written out as asked, then the
// DEVMODE the DC is made with; all before the job starts.  done: nothing is
// left to print.
int TakeInputsAndSettings(const Options &o, std::vector<Input> &inputs, std::vector<BYTE> &dm, bool &done)
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW((LPWSTR)o.printer.c_str(), &printer, nullptr))
        return Error("no printer named \"" + Narrow(o.printer.c_str()) + "\" (the printer here is \"" +
                     Narrow(kPrinter) + "\")");

    inputs.resize(o.files.size());
    for (size_t i = 0; i < o.files.size(); ++i) {
        std::string err;
        if (!LoadInput(o.files[i], inputs[i], err)) {
            ClosePrinter(printer);
            return Error(err.compare(0, o.files[i].size() + 1, o.files[i] + ":") == 0 ? err : o.files[i] + ": " + err);
        }
    }
    std::string err, warning, stateErr;
    // The export of stored settings that are damaged would hold the driver's
    // defaults in their place.
    if (!o.exportSettingsFile.empty() && o.settingsFile.empty()) {
        std::string damaged = StoredSettingsFault(o, true);
        if (!damaged.empty()) {
            ClosePrinter(printer);
            return Error(o.exportSettingsFile + ": not written (it would hold the driver's defaults): the driver "
                         "cannot read " + damaged);
        }
    }
    // A settings file becomes the printer's settings before anything is
    // printed; the printer's settings may then be written out.  The lines
    // the driver ignored are told even with --quiet: they are the file's.
    if ((!o.settingsFile.empty() && !StoreSettingsFile(o, err, warning)) ||
        (!o.exportSettingsFile.empty() && !ExportSettingsFile(o.printer, o.exportSettingsFile, err))) {
        ClosePrinter(printer);
        return Error(statefolder::Stored(stateErr) ? err : stateErr);
    }
    // A settings file whose settings did not reach the state folder is not
    // printed with.
    if (!statefolder::Stored(stateErr)) {
        ClosePrinter(printer);
        return Error(stateErr);
    }
    if (!warning.empty())
        std::fprintf(stderr, "printhost: warning: %s\n", warning.c_str());
    if (o.files.empty()) {
        ClosePrinter(printer);
        done = true;
        return 0;
    }
    if (!MakeDevMode(o, printer, dm, err)) {
        ClosePrinter(printer);
        return Error(err);
    }
    ClosePrinter(printer);
    return 0;
}

// The files of one job: the job file, written beside its place and renamed
// when whole (or, for a FIFO or a device, written into when whole), and the
// overlay form file the driver is answered with.
struct JobFiles {
    const Options &o;
    FormAnswer &form;
    outfile::Output &jobOut;
    outfile::Output formOut;
    // The form file as it was before the document: there (its identity and
    // the time of its last change), or not.
    bool formThere = false;
    struct stat formWas = {};

    int Fail(const std::string &m)
    {
        outfile::Abandon(jobOut);
        return Error(m);
    }

    // A job that failed because its file (the job file, or the form file
    // the driver writes the form into) did not take its bytes (a full disk,
    // a file-size limit) says so.
    int FailJob(const std::string &m)
    {
        if (int e = form.asked ? outfile::Probe(formOut) : 0)
            return Fail("--form-file: " + outfile::Why(o.formFile, e) + " (the driver made no overlay form in it)");
        if (int e = o.output.empty() ? 0 : outfile::Probe(jobOut))
            return Fail(outfile::Why(o.output, e));
        return Fail(m);
    }

    int AnswerFormFile();
    bool FormMade() const;
    int Print(const std::vector<Input> &inputs, const std::vector<BYTE> &dm, int &jobId);
    int Finish(int jobId);
};

// The form file's answer: the file as the driver sees it, in a folder that
// is there.
int JobFiles::AnswerFormFile()
{
    std::string winPath, err;
    if (!HostFileForDriver(o.formFile, winPath, err))
        return Error("--form-file: " + err);
    const size_t slash = o.formFile.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : o.formFile.substr(0, slash);
    struct stat fst;
    if (stat(folder.c_str(), &fst) != 0 || !S_ISDIR(fst.st_mode))
        return Error("--form-file: " + o.formFile + ": its folder " + folder + " is not there");
    // The driver keeps the form in the file and reads it again for every
    // job printed with the overlay: a FIFO or a device will not do.
    if (!outfile::Resolve(o.formFile, formOut, err))
        return Error("--form-file: " + err);
    if (formOut.node) {
        struct stat nst;
        stat(formOut.place.c_str(), &nst);
        return Error("--form-file: " + o.formFile + (S_ISFIFO(nst.st_mode) ? ": is a FIFO" : ": is a device") +
                     ": the driver keeps the overlay form in its file and reads it again for every job printed "
                     "with it: name a regular file");
    }
    // Nothing is made, emptied or moved at the form's place: the driver
    // puts the whole form there or leaves the file as it is.
    formThere = stat(formOut.place.c_str(), &formWas) == 0;
    form.file = Wide(winPath);
    form.name = o.formName;
    PdTestOnNextDialog(AnswerFormDialog, &form);
    return 0;
}

// Whether the driver put a form in the file: it holds a whole form (the
// length its header records is that of the page behind it), and it is
// another file than was there, or the same one written since.
bool JobFiles::FormMade() const
{
    struct stat now;
    if (stat(formOut.place.c_str(), &now) != 0 || !FormFileWhole(o.formFile))
        return false;
    if (!formThere)
        return true;
    auto same = [](const struct timespec &a, const struct timespec &b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return now.st_dev != formWas.st_dev || now.st_ino != formWas.st_ino || now.st_size != formWas.st_size ||
           !same(now.st_mtim, formWas.st_mtim) || !same(now.st_ctim, formWas.st_ctim);
}

// What the job's settings could not have whole, as the driver names it
// once the document has started (its settings kept to what the printer
// has, the credentials of the job's start given): a line a thing, told
// even with --quiet, whichever way the settings came.
void TellSettingsNote(HDC dc)
{
    std::vector<char16_t> note(8192);
    if (ExtEscape(dc, (int)XLESC_GETSETTINGSNOTE, 0, nullptr, (int)(note.size() * sizeof(char16_t)),
                  (LPSTR)note.data()) <= 0)
        return;
    std::u16string line;
    for (const char16_t *c = note.data(); *c; ++c) {
        if (*c != u'\n') {
            line += *c;
            continue;
        }
        if (!line.empty())
            std::fprintf(stderr, "printhost: warning: the job is printed without %s\n", EncodeUtf8(line).c_str());
        line.clear();
    }
}

// The document printed through a printer DC: every input in turn, one job.
int JobFiles::Print(const std::vector<Input> &inputs, const std::vector<BYTE> &dm, int &jobId)
{
    Reporter reporter;
    reporter.list = o.list;
    reporter.quiet = o.quiet;
    if (o.list) {
        std::printf("vectors: %s\n", VectorsSaid().c_str());
        PdGdiSetDdiListener(ListLine, nullptr);
    }
    SetLastError(0);
    HDC dc = CreateDCW(u"WINSPOOL", o.printer.c_str(), nullptr, dm.empty() ? nullptr : (const DEVMODEW *)dm.data());
    if (!dc)
        return Fail(CreateError(GetLastError(), o));
    std::u16string title = o.title;
    if (title.empty()) {
        std::string first = o.files[0];
        size_t slash = first.rfind('/');
        title = Wide(slash == std::string::npos ? first : first.substr(slash + 1));
    }
    DOCINFOW di = {sizeof di, title.c_str(), nullptr, nullptr, 0};
    // The spooler writes the job's bytes straight into the job file as the
    // driver sends them.
    if (!jobOut.temp.empty())
        PdSetNextJobFile(jobOut.temp.c_str());
    jobId = StartDocW(dc, &di);
    PdSetNextJobFile(nullptr);
    if (jobId <= 0) {
        DeleteDC(dc);
        // A per-page list the driver refuses refuses the document.
        const std::string list = StoredPerPageListFault(o, dm);
        return FailJob("the printer refused the document" +
                       (list.empty() ? std::string() : ", whose settings print a per-page list stored for you: " + list) +
                       Unanswered());
    }
    TellSettingsNote(dc);
    Job job(dc, &reporter);
    bool ok = true;
    std::string err;
    Image picture;  // one picture decoded at a time, its memory used again
    for (const Input &in : inputs) {
        switch (in.kind) {
        case Input::Text: ok = PrintText(job, in.path, in.text, o.style, err); break;
        case Input::Picture: {
            ok = PrintImageFile(job, in.path, in.image, picture, o.style, err);
            break;
        }
        case Input::PageScript: ok = PrintScript(job, in.script, err); break;
        }
        if (!ok) {
            if (err.compare(0, in.path.size(), in.path) != 0)
                err = in.path + ": " + err;
            break;
        }
    }
    if (ok && EndDoc(dc) <= 0) {
        ok = false;
        err = "the printer could not end the document" + DriverSays(jobId) + Unanswered();
    }
    if (!ok)
        AbortDoc(dc);
    DeleteDC(dc);
    PdGdiSetDdiListener(nullptr, nullptr);
    if (!ok)
        return FailJob(err);
    if (PdGetJobStatus((DWORD)jobId) & JOB_STATUS_DELETED)
        return FailJob("the job was aborted by the printer's driver" + DriverSays(jobId) + Unanswered());
    if (reporter.shown)
        std::fprintf(stderr, "printhost: %d pages\n", job.Pages());
    return 0;
}

// The job printed: the overlay form it made kept (the earlier one dropped),
// or the job file made whole in its place.
int JobFiles::Finish(int jobId)
{
    std::string err;
    if (!o.formFile.empty() && !form.asked) {
        // The settings made no form: the answer was not asked for.
        PdTestDialogReset();
        if (o.output.empty())
            return Fail("--form-file: the settings create no overlay form (Create... on the Overlay page is not "
                        "ticked), and no job file is given (-o FILE)");
        std::fprintf(stderr,
                     "printhost: warning: --form-file: the settings create no overlay form (Create... on the "
                     "Overlay page is not ticked): the document is printed\n");
    }
    if (form.asked) {
        // A document that makes an overlay form sends nothing to the
        // printer: its first page is the form.
        if (!FormMade())
            return FailJob("the driver made no overlay form in " + o.formFile);
        // The form's registration is in the state folder.
        if (!statefolder::Stored(err))
            return Fail(err);
        outfile::Abandon(jobOut);
        if (!o.quiet)
            std::fprintf(stderr, "printhost: the first page is the overlay form \"%s\" in %s (nothing was sent to the printer)\n",
                         Narrow(o.formName.c_str()).c_str(), o.formFile.c_str());
        return 0;
    }
    // The settings made no form: the form file is as it was.
    if (o.output.empty())
        return 0;

    // The spooler wrote the job into the file (EndDoc wrote its last bytes).
    if (PdGetJobStatus((DWORD)jobId) == (DWORD)-1)
        return Fail("the spooler has no job " + std::to_string(jobId));
    struct stat jst;
    if (stat(jobOut.temp.c_str(), &jst) != 0)
        return Fail(outfile::Why(o.output, errno));
    // A driver may print nothing, as when the private settings ask it to
    // create a form in place of printing: no empty job file is written.
    if (jst.st_size == 0)
        return Fail("the driver sent nothing to print (settings that create an overlay form make the document the "
                    "form: give its file and name with --form-file FILE --form-name NAME)");
    // No job is written when a change of the run did not reach the state
    // folder.
    if (!statefolder::Stored(err))
        return Fail(err);
    if (!outfile::Commit(jobOut, err))
        return Fail(err);
    return 0;
}

}  // namespace

int Run(int argc, char **argv);

int main(int argc, char **argv)
{
    // A write past the file-size limit fails (EFBIG) and is said, naming
    // its file, where the signal would end the run without a word: the
    // job's bytes, the state's journal and the files printhost writes.
    std::signal(SIGXFSZ, SIG_IGN);
    // The platform keeps its files in a folder of the temporary folder;
    // printhost puts it inside a folder of its own, which it removes on an
    // interruption or an abort as well as at the end.
    const char *tmp = getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string work = base + "/printhost-XXXXXX";
    if (work.size() < sizeof g_work) {
        std::strcpy(g_work, work.c_str());
        if (mkdtemp(g_work)) {
            setenv("TMPDIR", g_work, 1);
            std::atexit(RemoveWork);  // after the platform's own clean-up
        } else {
            g_work[0] = 0;
        }
    }
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGABRT})
        std::signal(sig, OnSignal);
    int rc;
    try {
        rc = Run(argc, argv);
    } catch (const std::bad_alloc &) {
        rc = Error("not enough memory");
    }
    // The state folder's journal is folded into state.db before the status
    // is decided: a fold that cannot be made whole fails the run.
    return statefolder::Finish(rc);
}

int Run(int argc, char **argv)
{
    Options o;
    // The passwords go from memory when the run ends, however it ends.
    struct Wiped {
        LoginAnswer &login;
        ~Wiped() { login.Wipe(); }
    } wiped{o.login};
    int rc = ParseOptions(argc, argv, o);
    if (rc)
        return rc < 0 ? 0 : rc;
    // The settings the run takes are read whole first, once (a FIFO waits
    // for its writer here, holding no state folder).
    if ((rc = ReadSettingsInputs(o)) != 0)
        return rc;
    KeptModule ui{nullptr};
    if ((rc = SetUpPrinter(o, ui)) != 0)
        return rc;
    std::vector<Input> inputs;
    std::vector<BYTE> dm;
    bool done = false;
    if ((rc = TakeInputsAndSettings(o, inputs, dm, done)) != 0 || done)
        return rc;

    static FormAnswer form;
    static outfile::Output jobOut;
    std::string err;
    if (!o.formFile.empty() && !FindFormFile(o.formFile, err))
        return Error("--form-file: " + err);
    JobFiles files{o, form, jobOut, {}};
    if (!o.formFile.empty() && (rc = files.AnswerFormFile()) != 0)
        return rc;
    if (!o.output.empty() && !outfile::Begin(o.output, jobOut, err))
        return Error(err);
    // The dialogs the driver opens while printing: the login answered from
    // the options, any other question noted for the message of a refusal.
    AnswerDriverDialogs(o.login);
    int jobId = 0;
    if ((rc = files.Print(inputs, dm, jobId)) != 0)
        return rc;
    if (o.login.Given() && !LoginAsked())
        std::fprintf(stderr, "printhost: warning: the driver asked for no login (the printer is not set to ask for "
                             "it when printing): the login given was not used\n");
    return files.Finish(jobId);
}
