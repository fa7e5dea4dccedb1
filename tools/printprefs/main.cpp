// printprefs: opens the sample printer's printing preferences
// (DocumentPropertiesW with DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER) or
// its printer properties (PrinterPropertiesW) with nobody at the screen,
// runs a script of actions on the sheet the way a person would, saves a
// PNG of every page and dialog shown and writes the resulting DEVMODE to a
// file that printhost --devmode takes.  See README.md.
#include <windows.h>
#include <commctrl.h>
#include <winspool.h>

#include "pdplat/testapi.h"
#include "pdplat/testapi_controls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef PD_BIN_DIR
#define PD_BIN_DIR "."
#endif

namespace {

const char16_t kPrinter[] = u"XL Sample";
const char16_t kDriver[] = u"PCL XL Driver";
const char16_t kDriverDir[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

const char kUsage[] =
    "usage: printprefs [options]\n"
    "Opens the printing preferences (or the printer properties) of the sample printer,\n"
    "runs a script of actions on the sheet, saves a PNG of each page and dialog shown\n"
    "and writes the resulting DEVMODE.\n"
    "\n"
    "  -s, --script FILE        the actions, one a line (default: none, then OK)\n"
    "  -e, --do ACTIONS         actions given inline, separated by ';'\n"
    "  -o, --output FILE        the DEVMODE after OK (for printhost --devmode)\n"
    "      --devmode FILE       a DEVMODE to start from (DM_IN_BUFFER)\n"
    "      --printer-properties the printer properties instead of the printing preferences\n"
    "      --png-dir DIR        where the PNGs go (default: the current folder)\n"
    "      --driver-dir DIR     the folder of the driver's modules and description files\n"
    "  -h, --help\n"
    "\n"
    "Actions:\n"
    "  page \"Title\" | page N    click the tab of a page (by its title or 0-based index)\n"
    "  check ID | uncheck ID    click a check box of the current page until it is (un)checked\n"
    "  type ID \"text\"           replace the text of an edit field of the current page\n"
    "  select ID \"text\"         choose an entry of a combo or list box of the current page\n"
    "  click ID                 click a control of the current page; IDOK, IDCANCEL, IDAPPLY,\n"
    "                           IDHELP name the sheet's buttons\n";

struct Options {
    std::string script, inlineScript, output, devmode, pngDir = ".", driverDir = PD_BIN_DIR;
    bool printerProps = false;
};

struct Action {
    std::string verb;
    std::vector<std::string> args;
    int line;
};

std::u16string U16(const std::string &s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        char32_t cp;
        int n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else { cp = c & 0x07; n = 4; }
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back((char16_t)(0xD800 + (cp >> 10)));
            out.push_back((char16_t)(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back((char16_t)cp);
        }
    }
    return out;
}

std::string U8(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) out.push_back((char)c);
        else if (c < 0x800) { out.push_back((char)(0xC0 | (c >> 6))); out.push_back((char)(0x80 | (c & 0x3F))); }
        else { out.push_back((char)(0xE0 | (c >> 12))); out.push_back((char)(0x80 | ((c >> 6) & 0x3F))); out.push_back((char)(0x80 | (c & 0x3F))); }
    }
    return out;
}

// Words of a line; "quoted text" is one word.
bool Split(const std::string &line, std::vector<std::string> &words, std::string &err)
{
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size() || line[i] == '#')
            break;
        std::string w;
        if (line[i] == '"') {
            size_t e = line.find('"', i + 1);
            if (e == std::string::npos) {
                err = "a quote is not closed";
                return false;
            }
            w = line.substr(i + 1, e - i - 1);
            i = e + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                w.push_back(line[i++]);
        }
        words.push_back(w);
    }
    return true;
}

bool Parse(const std::string &text, char sep, std::vector<Action> &out, std::string &err)
{
    std::stringstream ss(text);
    std::string line;
    int n = 0;
    while (std::getline(ss, line, sep)) {
        ++n;
        std::vector<std::string> w;
        if (!Split(line, w, err)) {
            err = "line " + std::to_string(n) + ": " + err;
            return false;
        }
        if (w.empty())
            continue;
        static const struct { const char *verb; size_t args; } known[] = {
            {"page", 1}, {"check", 1}, {"uncheck", 1}, {"type", 2}, {"select", 2}, {"click", 1}};
        bool ok = false;
        for (auto &k : known)
            if (w[0] == k.verb) {
                if (w.size() - 1 != k.args) {
                    err = "line " + std::to_string(n) + ": " + w[0] + " takes " + std::to_string(k.args) +
                          (k.args == 1 ? " argument" : " arguments");
                    return false;
                }
                ok = true;
            }
        if (!ok) {
            err = "line " + std::to_string(n) + ": unknown action \"" + w[0] + "\"";
            return false;
        }
        out.push_back({w[0], std::vector<std::string>(w.begin() + 1, w.end()), n});
    }
    return true;
}

// What the script run inside the sheet needs and reports.
struct Run {
    std::vector<Action> actions;
    std::string pngDir;
    std::string error;
    int pngCount = 0;
    std::vector<std::string> pngs;
};

Run *g_run;

std::string Safe(const std::u16string &t)
{
    std::string s;
    for (char c : U8(t))
        s.push_back(std::isalnum((unsigned char)c) ? (char)std::tolower((unsigned char)c) : '-');
    return s.empty() ? "window" : s;
}

void Capture(HWND hwnd, const std::u16string &what)
{
    char name[64];
    std::snprintf(name, sizeof name, "%02d-", ++g_run->pngCount);
    std::string path = g_run->pngDir + "/" + name + Safe(what) + ".png";
    if (PdTestCaptureWindow(hwnd, path.c_str()))
        g_run->pngs.push_back(path);
}

std::u16string CurrentTitle(HWND sheet)
{
    HWND tab = (HWND)SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0);
    WCHAR buf[128] = {};
    TCITEMW it = {};
    it.mask = TCIF_TEXT;
    it.pszText = buf;
    it.cchTextMax = 128;
    SendMessageW(tab, TCM_GETITEMW, SendMessageW(tab, TCM_GETCURSEL, 0, 0), (LPARAM)&it);
    return buf;
}

bool ControlId(const std::string &s, int &id)
{
    static const struct { const char *name; int id; } names[] = {
        {"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"IDAPPLY", PD_IDC_PSAPPLY}, {"IDHELP", IDHELP}};
    for (auto &n : names)
        if (s == n.name) {
            id = n.id;
            return true;
        }
    char *end = nullptr;
    long v = std::strtol(s.c_str(), &end, 0);
    if (!end || *end || v < 0 || v > 0xFFFF)
        return false;
    id = (int)v;
    return true;
}

// A nested dialog opened by a click is saved as a PNG and left to its
// default answer.
void OnNested(HWND dlg, void *)
{
    WCHAR t[128] = {};
    GetWindowTextW(dlg, t, 128);
    Capture(dlg, std::u16string(u"dialog-") + t);
}

bool Do(HWND sheet, const Action &a, bool &closed)
{
    HWND page = (HWND)SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
    auto fail = [&](const std::string &why) {
        g_run->error = "line " + std::to_string(a.line) + ": " + why;
        return false;
    };
    if (a.verb == "page") {
        const std::string &p = a.args[0];
        bool number = !p.empty() && p.find_first_not_of("0123456789") == std::string::npos;
        BOOL ok = number ? PdTestSheetClickTab(sheet, std::atoi(p.c_str()))
                         : PdTestSheetClickTabTitle(sheet, U16(p).c_str());
        if (!ok)
            return fail("no page \"" + p + "\"");
        Capture(sheet, CurrentTitle(sheet));
        return true;
    }
    int id = 0;
    if (!ControlId(a.args[0], id))
        return fail("\"" + a.args[0] + "\" is not a control id");
    bool sheetButton = id == IDOK || id == IDCANCEL || id == PD_IDC_PSAPPLY || id == IDHELP;
    HWND ctl = sheetButton ? GetDlgItem(sheet, id) : (page ? GetDlgItem(page, id) : nullptr);
    if (!ctl)
        return fail("the current page has no control " + a.args[0]);
    if (a.verb == "check" || a.verb == "uncheck") {
        UINT want = a.verb == "check" ? BST_CHECKED : BST_UNCHECKED;
        for (int i = 0; i < 3 && (UINT)SendMessageW(ctl, BM_GETCHECK, 0, 0) != want; ++i)
            PdTestClickControl(ctl);
        if ((UINT)SendMessageW(ctl, BM_GETCHECK, 0, 0) != want)
            return fail("control " + a.args[0] + " does not take that state");
    } else if (a.verb == "type") {
        SetFocus(ctl);
        SendMessageW(ctl, EM_SETSEL, 0, -1);
        PdTestKey(VK_DELETE, 0);
        PdTestType(U16(a.args[1]).c_str());
    } else if (a.verb == "select") {
        std::u16string text = U16(a.args[1]);
        WCHAR cls[32] = {};
        GetClassNameW(ctl, cls, 32);
        bool combo = lstrcmpiW(cls, u"ComboBox") == 0;
        LRESULT i = SendMessageW(ctl, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text.c_str());
        if (i < 0)
            return fail("control " + a.args[0] + " has no entry \"" + a.args[1] + "\"");
        SetFocus(ctl);
        if (combo && SendMessageW(ctl, CB_GETEXTENDEDUI, 0, 0)) {
            // Down opens the list of such a combo box: the entry is picked
            // from the open list with the mouse.
            PdTestPickComboIndex(ctl, (int)i);
        } else {
            // The choice a person makes with the keyboard: Home, then Down to it.
            PdTestKey(VK_HOME, 0);
            for (LRESULT k = 0; k < i; ++k)
                PdTestKey(VK_DOWN, 0);
        }
        if (SendMessageW(ctl, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0) != i)
            return fail("control " + a.args[0] + " did not take the entry \"" + a.args[1] + "\"");
    } else {  // click
        DWORD before = PdTestGetModalCount();
        PdTestOnNextDialog(OnNested, nullptr);
        PdTestClickControl(ctl);
        if (PdTestGetModalCount() == before)
            PdTestDialogReset();  // nothing opened: drop the handler
        if ((id == IDOK || id == IDCANCEL) && !SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0))
            closed = true;
    }
    return true;
}

void OnSheet(HWND sheet, void *)
{
    Capture(sheet, CurrentTitle(sheet));
    bool closed = false;
    for (const Action &a : g_run->actions) {
        if (closed) {
            g_run->error = "line " + std::to_string(a.line) + ": the sheet is closed already";
            return;
        }
        if (!Do(sheet, a, closed)) {
            PdTestSheetPressButton(sheet, IDCANCEL);
            return;
        }
    }
    if (!closed && IsWindowVisible(sheet))
        PdTestSheetPressButton(sheet, IDOK);
}

int Error(const std::string &msg)
{
    std::fprintf(stderr, "printprefs: %s\n", msg.c_str());
    return 1;
}

bool ReadAll(const std::string &path, std::string &out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::stringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

// A new printer's settings, as printhost gives it: the printer-interface
// DLL's driver default (DrvConvertDevMode, CDM_DRIVER_DEFAULT), which also
// installs the description's factory presets.  Without it the sheet starts
// from the driver's built-in defaults.
void SetDriverDefault()
{
    typedef BOOL(WINAPI * PFN_Convert)(LPWSTR, PDEVMODEW, PDEVMODEW, LONG *, DWORD);
    const DWORD kDriverDefault = 0x0004;
    std::u16string module = std::u16string(kDriverDir) + u"PDUICORE.DLL";
    HMODULE ui = LoadLibraryW((LPCWSTR)module.c_str());
    if (!ui)
        return;
    auto convert = (PFN_Convert)(void *)GetProcAddress(ui, "DrvConvertDevMode");
    LONG need = 0;
    if (convert && !convert((LPWSTR)kPrinter, nullptr, nullptr, &need, kDriverDefault) && need > 0 && need < 65536) {
        std::vector<BYTE> dm((size_t)need, 0);
        if (convert((LPWSTR)kPrinter, nullptr, (DEVMODEW *)dm.data(), &need, kDriverDefault))
            PdSetPrinterDevMode(kPrinter, (DEVMODEW *)dm.data(), (DWORD)dm.size());
    }
    FreeLibrary(ui);
}

int main(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string &dst) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "printprefs: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            dst = argv[++i];
        };
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "-s" || a == "--script") {
            value(o.script);
        } else if (a == "-e" || a == "--do") {
            value(o.inlineScript);
        } else if (a == "-o" || a == "--output") {
            value(o.output);
        } else if (a == "--devmode") {
            value(o.devmode);
        } else if (a == "--png-dir") {
            value(o.pngDir);
        } else if (a == "--driver-dir") {
            value(o.driverDir);
        } else if (a == "--printer-properties") {
            o.printerProps = true;
        } else {
            std::fprintf(stderr, "printprefs: unknown option %s\n(printprefs --help lists the options)\n", a.c_str());
            return 2;
        }
    }

    Run run;
    run.pngDir = o.pngDir;
    g_run = &run;
    std::string err;
    if (!o.script.empty()) {
        std::string text;
        if (!ReadAll(o.script, text))
            return Error(o.script + ": cannot be read");
        if (!Parse(text, '\n', run.actions, err))
            return Error(o.script + ": " + err);
    }
    if (!o.inlineScript.empty() && !Parse(o.inlineScript, ';', run.actions, err))
        return Error("--do: " + err);

    PdSetDriverDir(o.driverDir.c_str());
    PdAddPrinter(kPrinter, u"FILE:", kDriver, TRUE);
    SetDriverDefault();
    PRINTER_DEFAULTSW def = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &def))
        return Error("the sample printer could not be opened");

    // The printer-interface DLL must offer the sheet asked for.
    const char *entry = o.printerProps ? "DrvDevicePropertySheets" : "DrvDocumentPropertySheets";
    std::u16string module = std::u16string(kDriverDir) + u"PDUICORE.DLL";
    HMODULE ui = LoadLibraryW(module.c_str());
    bool offered = ui && GetProcAddress(ui, entry);
    if (ui)
        FreeLibrary(ui);
    if (!ui)
        return Error("the printer's module PDUICORE.DLL could not be loaded from " + o.driverDir);
    if (!offered)
        return Error(std::string("the printer's module PDUICORE.DLL offers no property sheet (it has no ") + entry + ")");

    std::vector<BYTE> in;
    if (!o.devmode.empty()) {
        std::string bytes;
        if (!ReadAll(o.devmode, bytes))
            return Error(o.devmode + ": cannot be read");
        const DEVMODEW *d = (const DEVMODEW *)bytes.data();
        if (bytes.size() < sizeof(DEVMODEW) || (size_t)d->dmSize + d->dmDriverExtra != bytes.size())
            return Error(o.devmode + ": not a DEVMODE record (its sizes do not match the file)");
        in.assign(bytes.begin(), bytes.end());
    }

    PdTestDialogReset();
    PdTestOnNextDialog(OnSheet, nullptr);
    int rc = 0;
    if (o.printerProps) {
        if (!PrinterPropertiesW(nullptr, printer))
            rc = Error("the printer properties could not be shown");
    } else {
        LONG size = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0);
        if (size <= 0)
            return Error("the printer's module answered no DEVMODE size");
        std::vector<BYTE> out((size_t)size, 0);
        DWORD mode = DM_IN_PROMPT | DM_OUT_BUFFER | (in.empty() ? 0 : DM_IN_BUFFER);
        LONG r = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kPrinter), (DEVMODEW *)out.data(),
                                     in.empty() ? nullptr : (DEVMODEW *)in.data(), mode);
        if (r < 0) {
            rc = Error("the printing preferences could not be shown");
        } else if (r == IDCANCEL) {
            std::fprintf(stderr, "printprefs: the sheet was cancelled; no DEVMODE written\n");
            rc = 3;
        } else if (!o.output.empty()) {
            const DEVMODEW *d = (const DEVMODEW *)out.data();
            size_t n = std::min<size_t>(out.size(), (size_t)d->dmSize + d->dmDriverExtra);
            std::ofstream f(o.output, std::ios::binary);
            if (!f.write((const char *)out.data(), (std::streamsize)n))
                rc = Error(o.output + ": cannot be written");
        }
    }
    ClosePrinter(printer);
    for (const std::string &p : run.pngs)
        std::printf("%s\n", p.c_str());
    if (!run.error.empty())
        return Error(run.error);
    return rc;
}
