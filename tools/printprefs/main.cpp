// printprefs: opens the sample printer's printing preferences (the
// driver's document sheet in its user-default mode, DM_USER_DEFAULT, whose
// OK stores the DEVMODE as the user's default for the printer), an
// application's document properties (--document) or its printer properties
// (PrinterPropertiesW) with nobody at the screen, runs a script of actions
// on the sheet the way a person would, saves a PNG of every page and dialog
// shown and can write the resulting DEVMODE to a file that printhost
// --devmode takes.  The printer and what is stored for it last between runs
// in the state folder (sampleprinter.h).  See README.md.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <winspool.h>

#include "pdplat/testapi.h"
#include "pdplat/testapi_comdlg.h"
#include "pdplat/testapi_controls.h"
#include "infile.h"
#include "outfile.h"
#include "sampleprinter.h"
#include "settingsfile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef PD_BIN_DIR
#define PD_BIN_DIR "."
#endif

namespace {

using sampleprinter::kPrinter;
// The document sheet's mode for the printing preferences: the user's default.
const DWORD kUserDefault = 0x40;

const char kUsage[] =
    "usage: printprefs [options]\n"
    "Opens the printing preferences (or the printer properties) of the sample printer,\n"
    "runs a script of actions on the sheet and saves a PNG of each page and dialog shown.\n"
    "OK on the printing preferences stores the settings as your default for the printer\n"
    "(printhost prints with it); the printer and its settings last between runs.\n"
    "\n"
    "  -s, --script FILE        the actions, one a line (default: none, then OK)\n"
    "  -e, --do ACTIONS         actions given inline, separated by ';'\n"
    "  -o, --output FILE        also write the DEVMODE after OK to a file (for printhost --devmode)\n"
    "      --devmode FILE       a DEVMODE to start from (DM_IN_BUFFER)\n"
    "      --document           an application's document properties: OK stores nothing\n"
    "      --printer-properties the printer properties instead of the printing preferences\n"
    "      --state DIR          the folder that keeps the printer and its settings between runs\n"
    "                           (default: $PD_STATE_DIR, else ~/.local/state/pclxl-driver)\n"
    "      --png-dir DIR        where the PNGs go (default: the current folder)\n"
    "      --list               list the current page's controls after the actions\n"
    "      --driver-dir DIR     the folder of the driver's modules and description files\n"
    "  -h, --help\n"
    "\n"
    "Actions (a control is named by its id or by its label as shown, e.g. \"Pages per Sheet\"):\n"
    "  page \"Title\" | page N    click the tab of a page (by its title or 0-based index); in a\n"
    "                           dialog, the tab of the dialog's own tab control\n"
    "  check C | uncheck C      click a check box to (un)check it\n"
    "  type C \"text\"            replace the text of an edit field (in a file dialog's file name,\n"
    "                           a file of this machine: /path, or relative to the current folder)\n"
    "  select C \"text\"          choose an entry of a combo or list box, or a list view's row\n"
    "  click C                  click a control; IDOK, IDCANCEL, IDHELP name the sheet's buttons.\n"
    "                           A dialog an action opens, or the driver opens by itself,\n"
    "                           becomes the current window: the actions that follow apply\n"
    "                           to it until it closes\n"
    "  ok | cancel              close the current dialog (or the sheet) with OK or Cancel\n"
    "  answer yes|no|ok|cancel  the answer to a message box the action before shows\n"
    "                           (without one: the box's default button)\n"
    "  refused                  the choice before it (check, uncheck or select, after its\n"
    "                           answers and a dialog it opened) is expected to be refused:\n"
    "                           the control keeps what it showed and the script goes on\n"
    "  list                     print the controls of the current page or dialog: id, kind,\n"
    "                           label, state, value, a list's entries, a list view's cells\n"
    "  picture                  save a PNG of the current page or dialog as it is now\n";

struct Options {
    std::string script, inlineScript, output, devmode, pngDir = ".", driverDir = PD_BIN_DIR, stateDir;
    bool printerProps = false, document = false, list = false;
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

int AnswerId(const std::string &a);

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
            {"page", 1}, {"check", 1}, {"uncheck", 1}, {"type", 2}, {"select", 2}, {"click", 1},
            {"list", 0}, {"ok", 0}, {"cancel", 0}, {"answer", 1}, {"picture", 0}, {"refused", 0}};
        bool ok = false;
        for (auto &k : known)
            if (w[0] == k.verb) {
                if (w.size() - 1 != k.args) {
                    err = "line " + std::to_string(n) + ": " + w[0] +
                          (k.args == 0 ? std::string(" takes no argument")
                                       : " takes " + std::to_string(k.args) + (k.args == 1 ? " argument" : " arguments"));
                    return false;
                }
                ok = true;
            }
        if (!ok) {
            err = "line " + std::to_string(n) + ": unknown action \"" + w[0] + "\"";
            return false;
        }
        if (w[0] == "answer" && !AnswerId(w[1])) {
            err = "line " + std::to_string(n) + ": answer takes yes, no, ok, cancel, retry, abort or ignore";
            return false;
        }
        out.push_back({w[0], std::vector<std::string>(w.begin() + 1, w.end()), n});
    }
    return true;
}

// An OK that left its window open: where, the script's line, and the
// message boxes it showed.
struct Refusal {
    HWND hwnd = nullptr;
    int line = 0;
    std::string why;
};

// What the script run inside the sheet needs and reports.
struct Run {
    std::vector<Action> actions;
    size_t next = 0;  // the next action to run
    std::string pngDir;
    std::string error;
    int pngCount = 0;
    std::vector<std::string> pngs;
    DWORD boxesSeen = 0;        // message boxes reported so far
    DWORD fileDialogsSeen = 0;  // file dialogs reported so far
    Refusal refused;            // the last OK refused
    size_t refusalTaken = (size_t)-1;  // the `refused` line a choice has answered to
    LRESULT sheetResult = -1;   // how the sheet closed: 0 cancelled, else OK
    HWND sheet = nullptr;       // the sheet, once it is ready for the script
    int acting = 0;             // an action is being done (a dialog it shows is its own)
    // The action being done and when it started: what a dialog that opens
    // meanwhile follows.
    const Action *current = nullptr;
    struct timespec currentStarted = {};
};

Run *g_run;

std::string Safe(const std::u16string &t)
{
    std::string s;
    for (char c : U8(t))
        s.push_back(std::isalnum((unsigned char)c) ? (char)std::tolower((unsigned char)c) : '-');
    return s.empty() ? "window" : s;
}

// Saves a picture the platform draws (draw: into the file it is given) as
// the PNG file path, whole (see outfile.h).  The platform draws it into a
// pipe that a thread here reads, so that nothing but the picture's own file
// is written.  False, with the run's error set when it is the first.
bool SavePicture(const std::string &path, const std::function<BOOL(const char *)> &draw, const char *what)
{
    std::string bytes, err;
    int p[2];
    bool drawn = false;
    if (pipe2(p, O_CLOEXEC) == 0) {
        std::thread reader([&] {
            char buf[65536];
            ssize_t n;
            while ((n = read(p[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
                if (n > 0)
                    bytes.append(buf, (size_t)n);
        });
        drawn = draw(("/proc/self/fd/" + std::to_string(p[1])).c_str()) != FALSE;
        close(p[1]);
        reader.join();
        close(p[0]);
    }
    if (!drawn || bytes.empty())
        err = path + ": the picture of the " + what + " could not be drawn";
    else if (outfile::WriteWhole(path, bytes, err))
        return true;
    if (g_run->error.empty())
        g_run->error = err;
    return false;
}

void Capture(HWND hwnd, const std::u16string &what)
{
    char name[64];
    std::snprintf(name, sizeof name, "%02d-", ++g_run->pngCount);
    std::string path = g_run->pngDir + "/" + name + Safe(what) + ".png";
    if (SavePicture(path, [&](const char *file) { return PdTestCaptureWindow(hwnd, file); }, "window"))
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
    if (s.empty() || !end || *end || v < 0 || v > 0xFFFF)
        return false;
    id = (int)v;
    return true;
}

// ---- controls as a person sees them ----

std::u16string TextOf(HWND w)
{
    WCHAR buf[512] = {};
    GetWindowTextW(w, buf, 512);
    return buf;
}

std::u16string ClassOf(HWND w)
{
    WCHAR cls[64] = {};
    GetClassNameW(w, cls, 64);
    return cls;
}

// What kind of control a person takes it for.
std::string Kind(HWND w)
{
    std::u16string cls = ClassOf(w);
    LONG style = GetWindowLongW(w, GWL_STYLE);
    auto is = [&](const char16_t *c) { return lstrcmpiW(cls.c_str(), c) == 0; };
    if (is(u"Button")) {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE: return "check";
        case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return "radio";
        case BS_GROUPBOX: return "group";
        default: return "button";
        }
    }
    if (is(u"Edit")) return "edit";
    if (is(u"ComboBox")) return "combo";
    if (is(u"ListBox")) return "list";
    if (is(u"Static")) return "label";
    if (is(u"msctls_trackbar32")) return "slider";
    if (is(u"msctls_updown32")) return "spin";
    if (is(u"SysListView32")) return "listview";
    if (is(u"SysTabControl32")) return "tabs";
    return U8(cls);
}

// A text as shown: no mnemonic ampersands, no trailing colon or blanks.
std::u16string Shown(const std::u16string &t)
{
    std::u16string out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == u'&' && i + 1 < t.size()) {
            ++i;
        } else if (t[i] == u'&') {
            continue;
        }
        out.push_back(t[i]);
    }
    while (!out.empty() && (out.back() == u' ' || out.back() == u':' || out.back() == u'\t'))
        out.pop_back();
    size_t lead = 0;
    while (lead < out.size() && out[lead] == u' ')
        ++lead;
    return out.substr(lead);
}

// Whether a person sees the control: shown, and at a size (a hint area or
// an icon with nothing to show is put away at 0 x 0).
bool Seen(HWND w)
{
    RECT r = {};
    GetWindowRect(w, &r);
    return IsWindowVisible(w) && r.right > r.left && r.bottom > r.top;
}

BOOL CALLBACK CollectTips(HWND w, LPARAM lp)
{
    WCHAR cls[32] = {};
    GetClassNameW(w, cls, 32);
    if (lstrcmpiW(cls, TOOLTIPS_CLASSW) == 0)
        ((std::vector<HWND> *)lp)->push_back(w);
    return TRUE;
}

// The tool tip a control shows when the mouse rests on it: a tool of a tip
// window that names the control itself (by its handle, or as the window
// whose area it covers).
std::u16string TooltipOf(HWND ctl)
{
    std::vector<HWND> tips;
    EnumWindows(CollectTips, (LPARAM)&tips);
    for (HWND tip : tips) {
        LRESULT n = SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0);
        for (LRESULT i = 0; i < n && i < 1000; ++i) {
            TOOLINFOW ti = {};
            ti.cbSize = sizeof ti;
            if (!SendMessageW(tip, TTM_ENUMTOOLSW, (WPARAM)i, (LPARAM)&ti))
                continue;
            bool names = (ti.uFlags & TTF_IDISHWND) ? (HWND)ti.uId == ctl : ti.hwnd == ctl;
            if (!names)
                continue;
            WCHAR text[512] = {};
            ti.lpszText = text;
            SendMessageW(tip, TTM_GETTEXTW, 512, (LPARAM)&ti);
            std::u16string t = text;
            for (char16_t &c : t)
                if (c == u'\r' || c == u'\n' || c == u'\t')
                    c = u' ';
            if (!t.empty())
                return t;
        }
    }
    return std::u16string();
}

// A control's label: a button's own text (a picture button's, its tool
// tip); for the others, the text that comes just before it among its
// siblings: a label (the one a dialog's mnemonic gives the focus through),
// the check box that switches it on ("Staple" and the staple list), or the
// frame it opens ("Favourite Settings" and the favourites).
std::u16string LabelOf(HWND w)
{
    std::string kind = Kind(w);
    if (kind == "button" && TextOf(w).empty())
        return Shown(TooltipOf(w));
    if (kind == "check" || kind == "radio" || kind == "button" || kind == "group")
        return Shown(TextOf(w));
    if (kind == "label")
        return std::u16string();
    HWND prev = GetWindow(w, GW_HWNDPREV);
    // A hint button without a text between a check box and its list is
    // no label.
    while (prev && Kind(prev) == "button" && TextOf(prev).empty())
        prev = GetWindow(prev, GW_HWNDPREV);
    std::string before = prev ? Kind(prev) : std::string();
    if (prev && Seen(prev) &&
        (before == "label" || before == "check" || before == "radio" || before == "group"))
        return Shown(TextOf(prev));
    return std::u16string();
}

// Whether an action works on a control of that kind (a label that names a
// check box and the list after it names the one the action takes).
bool Takes(const std::string &verb, const std::string &kind)
{
    if (verb == "check" || verb == "uncheck")
        return kind == "check" || kind == "radio";
    if (verb == "select")
        return kind == "combo" || kind == "list" || kind == "listview";
    if (verb == "type")
        return kind == "edit" || kind == "combo";
    return kind != "group";
}

BOOL CALLBACK Collect(HWND w, LPARAM lp)
{
    ((std::vector<HWND> *)lp)->push_back(w);
    return TRUE;
}

// Parts of other controls and the pages that hold a dialog's controls
// (a tab page, a file dialog's own panel): not controls of their own.
bool Part(HWND w)
{
    std::u16string cls = ClassOf(w);
    if (lstrcmpiW(cls.c_str(), u"#32770") == 0)
        return true;
    HWND parent = GetParent(w);
    return lstrcmpiW(cls.c_str(), u"SysHeader32") == 0 && parent && Kind(parent) == "listview";
}

// The controls of a page or dialog a person can see, labels left out.
std::vector<HWND> Controls(HWND container)
{
    std::vector<HWND> all, out;
    if (container)
        EnumChildWindows(container, Collect, (LPARAM)&all);
    for (HWND w : all)
        if (Seen(w) && Kind(w) != "label" && !Part(w))
            out.push_back(w);
    return out;
}

// The control with that id among all of a container's descendants (a
// dialog's tab pages included): the one a person can see, else any.
HWND ById(HWND container, int id)
{
    std::vector<HWND> all;
    if (container)
        EnumChildWindows(container, Collect, (LPARAM)&all);
    HWND hidden = nullptr;
    for (HWND w : all) {
        if (GetDlgCtrlID(w) != id || Part(w))
            continue;
        if (Seen(w))
            return w;
        if (!hidden)
            hidden = w;
    }
    return hidden;
}

bool SameText(const std::u16string &a, const std::u16string &b)
{
    return a.size() == b.size() && lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

std::string Quoted(const std::u16string &t)
{
    return "\"" + U8(t) + "\"";
}

// The current window of the script: the sheet (its current page and its own
// buttons) or a dialog opened from it.
struct Window {
    HWND hwnd;
    bool sheet;
    HWND Container() const { return sheet ? (HWND)SendMessageW(hwnd, PSM_GETCURRENTPAGEHWND, 0, 0) : hwnd; }
    const char *Name() const { return sheet ? "the current page" : "the dialog"; }
};

// The control a script names, by id or by its label; false with the reason.
bool FindControl(const Window &win, const std::string &name, const std::string &verb, HWND &ctl, std::string &why)
{
    HWND container = win.Container();
    int id = 0;
    if (ControlId(name, id)) {
        bool sheetButton = win.sheet && (id == IDOK || id == IDCANCEL || id == PD_IDC_PSAPPLY || id == IDHELP);
        ctl = sheetButton ? GetDlgItem(win.hwnd, id) : ById(container, id);
        if (!ctl && sheetButton)
            why = "the sheet has no " + name + " button" +
                  (id == PD_IDC_PSAPPLY ? " (its settings take effect on OK)" : "");
        else if (!ctl)
            why = std::string(win.Name()) + " has no control " + name;
        return ctl != nullptr;
    }
    std::u16string want = Shown(U16(name));
    auto search = [&](const std::vector<HWND> &among, std::vector<HWND> &found) {
        for (HWND w : among)
            if (Kind(w) != "group" && SameText(LabelOf(w), want))
                found.push_back(w);
    };
    std::vector<HWND> found;
    search(Controls(container), found);
    if (found.empty() && win.sheet) {
        std::vector<HWND> buttons;
        for (int b : {IDOK, IDCANCEL, PD_IDC_PSAPPLY, IDHELP})
            if (HWND w = GetDlgItem(win.hwnd, b))
                buttons.push_back(w);
        search(buttons, found);
    }
    if (found.size() > 1) {
        std::vector<HWND> fit;
        for (HWND w : found)
            if (Takes(verb, Kind(w)))
                fit.push_back(w);
        if (!fit.empty())
            found = fit;
    }
    if (found.size() == 1) {
        ctl = found[0];
        return true;
    }
    if (found.empty()) {
        why = std::string(win.Name()) + " has no control labelled \"" + name + "\" (list shows its controls)";
        return false;
    }
    why = "\"" + name + "\" labels " + std::to_string(found.size()) + " controls:";
    for (HWND w : found)
        why += " " + std::to_string(GetDlgCtrlID(w)) + " (" + Kind(w) + ")";
    why += "; name one by its id";
    return false;
}

// The rows of a combo or list box.
std::vector<std::u16string> Rows(HWND w, bool combo)
{
    std::vector<std::u16string> rows;
    LRESULT n = SendMessageW(w, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n && i < 1000; ++i) {
        LRESULT len = SendMessageW(w, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, (WPARAM)i, 0);
        std::u16string t(len > 0 && len < 4096 ? (size_t)len + 1 : 1, u'\0');
        if (len > 0 && len < 4096)
            SendMessageW(w, combo ? CB_GETLBTEXT : LB_GETTEXT, (WPARAM)i, (LPARAM)t.data());
        t.resize(std::char_traits<char16_t>::length(t.c_str()));
        rows.push_back(t);
    }
    return rows;
}

// An edit's text as the sheet shows it: a password field's masked.
std::u16string EditShows(HWND w)
{
    std::u16string t = TextOf(w);
    if (GetWindowLongW(w, GWL_STYLE) & ES_PASSWORD) {
        char16_t mask = (char16_t)SendMessageW(w, EM_GETPASSWORDCHAR, 0, 0);
        t.assign(t.size(), mask ? mask : u'*');
    }
    return t;
}

// The columns of a list view in report view: their titles.
std::vector<std::u16string> Columns(HWND lv)
{
    std::vector<std::u16string> out;
    HWND hdr = (HWND)SendMessageW(lv, LVM_GETHEADER, 0, 0);
    int n = hdr ? (int)SendMessageW(hdr, HDM_GETITEMCOUNT, 0, 0) : 0;
    for (int c = 0; c < n && c < 64; ++c) {
        WCHAR buf[256] = {};
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT;
        col.pszText = buf;
        col.cchTextMax = 256;
        SendMessageW(lv, LVM_GETCOLUMNW, (WPARAM)c, (LPARAM)&col);
        out.push_back(buf);
    }
    return out;
}

// One cell of a list view's row.
std::u16string Cell(HWND lv, int row, int sub)
{
    WCHAR buf[512] = {};
    LVITEMW it = {};
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = 512;
    SendMessageW(lv, LVM_GETITEMTEXTW, (WPARAM)row, (LPARAM)&it);
    return buf;
}

// A list view's rows, each with its cells: the first cell names the row.
std::vector<std::vector<std::u16string>> ViewRows(HWND lv)
{
    std::vector<std::vector<std::u16string>> rows;
    int cols = std::max<int>(1, (int)Columns(lv).size());
    int n = (int)SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0);
    for (int r = 0; r < n && r < 1000; ++r) {
        std::vector<std::u16string> cells;
        for (int c = 0; c < cols; ++c)
            cells.push_back(Cell(lv, r, c));
        rows.push_back(cells);
    }
    return rows;
}

// The titles of a tab control's tabs.
std::vector<std::u16string> TabTitles(HWND tab)
{
    std::vector<std::u16string> out;
    int n = (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n && i < 100; ++i) {
        WCHAR buf[256] = {};
        TCITEMW it = {};
        it.mask = TCIF_TEXT;
        it.pszText = buf;
        it.cchTextMax = 256;
        SendMessageW(tab, TCM_GETITEMW, (WPARAM)i, (LPARAM)&it);
        out.push_back(buf);
    }
    return out;
}

std::string Joined(const std::vector<std::u16string> &cells)
{
    std::string line;
    for (size_t c = 0; c < cells.size(); ++c)
        line += (c ? " | " : "") + Quoted(cells[c]);
    return line;
}

// One line a control, with a combo's, list's or list view's rows and a tab
// control's tabs beneath it.
void List(const Window &win)
{
    HWND container = win.Container();
    if (win.sheet)
        std::printf("page %s\n", Quoted(CurrentTitle(win.hwnd)).c_str());
    else
        std::printf("dialog %s\n", Quoted(TextOf(win.hwnd)).c_str());
    std::vector<HWND> ctls = Controls(container);
    if (win.sheet)
        for (int b : {IDOK, IDCANCEL, PD_IDC_PSAPPLY})
            if (HWND w = GetDlgItem(win.hwnd, b))
                if (IsWindowVisible(w))
                    ctls.push_back(w);
    for (HWND w : ctls) {
        std::string kind = Kind(w);
        std::string line = "  " + std::to_string(GetDlgCtrlID(w)) + " " + kind;
        std::u16string label = LabelOf(w);
        if (!label.empty())
            line += " " + Quoted(label);
        if (kind == "check" || kind == "radio") {
            LRESULT st = SendMessageW(w, BM_GETCHECK, 0, 0);
            line += st == BST_CHECKED ? " checked" : st == BST_INDETERMINATE ? " indeterminate" : " unchecked";
        } else if (kind == "edit") {
            line += " = " + Quoted(EditShows(w));
        } else if (kind == "combo" || kind == "list") {
            bool combo = kind == "combo";
            std::vector<std::u16string> rows = Rows(w, combo);
            LRESULT cur = SendMessageW(w, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
            line += " = " + (cur >= 0 && (size_t)cur < rows.size() ? Quoted(rows[(size_t)cur]) : std::string("(none)"));
            line += IsWindowEnabled(w) ? "" : " disabled";
            std::printf("%s\n", line.c_str());
            for (size_t i = 0; i < rows.size(); ++i)
                std::printf("      %s %s\n", (LRESULT)i == cur ? "*" : "-", Quoted(rows[i]).c_str());
            continue;
        } else if (kind == "listview") {
            // The columns' titles, then each row with its cells; * marks a
            // chosen row.
            auto rows = ViewRows(w);
            LRESULT cur = SendMessageW(w, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
            line += " = " + (cur >= 0 && (size_t)cur < rows.size() ? Quoted(rows[(size_t)cur][0]) : std::string("(none)"));
            line += IsWindowEnabled(w) ? "" : " disabled";
            std::printf("%s\n", line.c_str());
            std::vector<std::u16string> cols = Columns(w);
            if (!cols.empty())
                std::printf("      columns %s\n", Joined(cols).c_str());
            for (size_t i = 0; i < rows.size(); ++i) {
                UINT st = (UINT)SendMessageW(w, LVM_GETITEMSTATE, (WPARAM)i, LVIS_SELECTED);
                std::printf("      %s %s\n", (st & LVIS_SELECTED) ? "*" : "-", Joined(rows[i]).c_str());
            }
            continue;
        } else if (kind == "tabs") {
            std::vector<std::u16string> tabs = TabTitles(w);
            LRESULT cur = SendMessageW(w, TCM_GETCURSEL, 0, 0);
            line += " = " + (cur >= 0 && (size_t)cur < tabs.size() ? Quoted(tabs[(size_t)cur]) : std::string("(none)"));
            line += IsWindowEnabled(w) ? "" : " disabled";
            std::printf("%s\n", line.c_str());
            for (size_t i = 0; i < tabs.size(); ++i)
                std::printf("      %s %s\n", (LRESULT)i == cur ? "*" : "-", Quoted(tabs[i]).c_str());
            continue;
        } else if (kind == "slider") {
            line += " = " + std::to_string(SendMessageW(w, TBM_GETPOS, 0, 0));
        }
        if (!IsWindowEnabled(w))
            line += " disabled";
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
}

// ---- message boxes ----

int AnswerId(const std::string &a)
{
    static const struct { const char *name; int id; } answers[] = {
        {"yes", IDYES}, {"no", IDNO}, {"ok", IDOK}, {"cancel", IDCANCEL},
        {"retry", IDRETRY}, {"abort", IDABORT}, {"ignore", IDIGNORE}};
    for (auto &x : answers)
        if (a == x.name)
            return x.id;
    return 0;
}

const char *AnswerName(int id)
{
    switch (id) {
    case IDYES: return "yes";
    case IDNO: return "no";
    case IDOK: return "ok";
    case IDCANCEL: return "cancel";
    case IDRETRY: return "retry";
    case IDABORT: return "abort";
    case IDIGNORE: return "ignore";
    default: return "?";
    }
}

// A box as printed: its caption and text.
std::string BoxLine(DWORD index)
{
    PDMESSAGEBOXLOG box = {};
    if (!PdGetMessageBox(index, &box))
        return std::string();
    return "message box \"" + U8(box.pCaption ? box.pCaption : u"") + "\": \"" + U8(box.pText ? box.pText : u"") +
           "\"";
}

// Prints the message boxes shown since the last report, and saves their
// PNGs (the platform answers boxes without showing one, and draws a logged
// box as it would stand on the screen).
void ReportBoxes()
{
    DWORD n = PdGetMessageBoxCount();
    for (; g_run->boxesSeen < n; ++g_run->boxesSeen) {
        PDMESSAGEBOXLOG box = {};
        if (!PdGetMessageBox(g_run->boxesSeen, &box))
            break;
        std::printf("%s -> %s\n", BoxLine(g_run->boxesSeen).c_str(), AnswerName(box.nAnswer));
        char name[64];
        std::snprintf(name, sizeof name, "%02d-", ++g_run->pngCount);
        std::string path = g_run->pngDir + "/" + name + Safe(u"message-" + std::u16string(box.pCaption)) + ".png";
        const DWORD index = g_run->boxesSeen;
        if (SavePicture(path, [&](const char *file) { return PdTestCaptureMessageBox(index, file); }, "message box"))
            g_run->pngs.push_back(path);
    }
    std::fflush(stdout);
}

// The boxes shown since the index-th, as the reason of a refusal.
std::string BoxesSince(DWORD first)
{
    std::string out;
    for (DWORD i = first; i < PdGetMessageBoxCount(); ++i)
        out += (out.empty() ? "" : "; ") + BoxLine(i);
    return out;
}

// ---- files ----

// The window is one of the platform's file dialogs: its file-name field and
// its list of types.
bool IsFileDialog(HWND w)
{
    return GetDlgItem(w, edt1) && GetDlgItem(w, cmb1) && GetDlgItem(w, IDOK);
}

// What is typed into a file dialog's file-name field names a file of the
// host, relative to the current folder unless it starts with '/': it is
// typed as the platform sees it, under the host's drive.  A Windows path
// (a drive letter, or \\server) is typed as it is.
std::string DialogPath(const std::string &host)
{
    if (host.empty() || (host.size() >= 2 && host[1] == ':') || host.compare(0, 2, "\\\\") == 0)
        return host;
    std::string abs = host;
    if (abs[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            abs = std::string(cwd) + "/" + abs;
    }
    return sampleprinter::OnHostDrive(abs);
}

// Where a path of the platform lies on the host, and whether it is in the
// platform's own folder, which goes when printprefs ends.
std::string HostPath(const std::u16string &path, bool &ownFolder)
{
    char out[4096];
    ownFolder = false;
    if (!PdToLinuxPath(path.c_str(), out, sizeof out))
        return std::string();
    std::string host;
    for (const char *c = out; *c; ++c)
        if (*c != '/' || host.empty() || host.back() != '/')
            host += *c;
    std::string root = PdSandboxRoot();
    ownFolder = !root.empty() && host.compare(0, root.size(), root) == 0;
    return host;
}

// Now, on the clock file times are kept by.
struct timespec Now()
{
    struct timespec t = {};
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return t;
}

bool NotBefore(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// Prints the file dialogs closed since the last report: where the file
// chosen is.  A plain file chosen to be saved that the action did not
// write is an error.
void ReportFileDialogs(const Action &a, const struct timespec &started)
{
    for (DWORD n = PdTestGetFileDialogCount(); g_run->fileDialogsSeen < n; ++g_run->fileDialogsSeen) {
        PDFILEDIALOGLOG d = {};
        if (!PdTestGetFileDialog(g_run->fileDialogsSeen, &d))
            break;
        std::string title = Quoted(d.pTitle), path = U8(d.pPath);
        if (path.empty()) {
            std::printf("file dialog %s: cancelled\n", title.c_str());
            continue;
        }
        bool own = false;
        std::string host = HostPath(d.pPath, own);
        std::string where = own ? " (the platform's own folder, removed when printprefs ends: name a host path "
                                  "to keep the file)"
                                : host.empty() ? "" : " (" + host + ")";
        std::printf("file dialog %s: %s %s%s\n", title.c_str(), d.bSave ? "saves as" : "opens", path.c_str(),
                    where.c_str());
        // A FIFO or a device keeps no time of its last write: the bytes
        // written into it are not seen here.
        struct stat st;
        if (d.bSave && g_run->error.empty() &&
            (host.empty() || stat(host.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && !NotBefore(st.st_mtim, started))))
            g_run->error = "line " + std::to_string(a.line) + ": " + path + (host.empty() ? "" : " (" + host + ")") +
                           ", chosen in " + title + ", was not written" +
                           (PdGetMessageBoxCount() > g_run->boxesSeen ? ": " + BoxesSince(g_run->boxesSeen) : "");
    }
    std::fflush(stdout);
}

// ---- running the script ----

void RunFrom(const Window &win);
bool Closed(const Window &win);

// A dialog an action opened, or one the driver opened by itself (the sheet
// as it opens, a dialog as it starts): saved as a PNG, then the current
// window of the script until it closes.  A dialog the script leaves open
// gets the dialog's default answer; one whose OK it refused fails the run,
// since what was done in it is lost.
void OnNested(HWND dlg, void *)
{
    // What the action did before the dialog came is told first (a file
    // dialog it closed, the boxes it showed).
    if (g_run->current)
        ReportFileDialogs(*g_run->current, g_run->currentStarted);
    ReportBoxes();
    if (!g_run->acting) {
        std::printf("dialog %s opened by itself: the actions that follow answer it\n", Quoted(TextOf(dlg)).c_str());
        std::fflush(stdout);
    }
    Capture(dlg, u"dialog-" + TextOf(dlg));
    Window win{dlg, false};
    RunFrom(win);
    if (g_run->error.empty() && !Closed(win) && g_run->refused.hwnd == dlg)
        g_run->error = "line " + std::to_string(g_run->refused.line) + ": the dialog " + Quoted(TextOf(dlg)) +
                       " did not close on OK" +
                       (g_run->refused.why.empty() ? std::string() : " (" + g_run->refused.why + ")") +
                       "; the script left it open, so it was cancelled and what was done in it is lost";
    if (g_run->refused.hwnd == dlg)
        g_run->refused = Refusal();
}

bool Closed(const Window &win)
{
    if (win.sheet)
        return !SendMessageW(win.hwnd, PSM_GETCURRENTPAGEHWND, 0, 0) || !IsWindowVisible(win.hwnd);
    return !IsWindow(win.hwnd) || !IsWindowVisible(win.hwnd);
}

// Does what a person does on the screen; a dialog that opens on it (a
// click on a button, a choice of a list, a key) is the current window of
// the actions that follow until it closes (OnDialog).
void Acting(const std::function<void()> &input)
{
    ++g_run->acting;
    input();
    --g_run->acting;
}

// Clicks a control as a person does.
void Click(HWND ctl)
{
    Acting([&] { PdTestClickControl(ctl); });
}

// Presses a window's OK as press does it; an OK that leaves the window open
// is noted as refused, on that line, with the message boxes it showed.
void PressOk(const Window &win, int line, const std::function<void()> &press)
{
    DWORD boxes = PdGetMessageBoxCount();
    press();
    if (!Closed(win))
        g_run->refused = {win.hwnd, line, BoxesSince(boxes)};
}

// A dialog's own tab controls, the visible ones.
std::vector<HWND> DialogTabs(HWND dlg)
{
    std::vector<HWND> out;
    for (HWND w : Controls(dlg))
        if (Kind(w) == "tabs")
            out.push_back(w);
    return out;
}

// Clicks the tab with that title (or 0-based index) of a dialog's tab
// control; false with the reason.
bool DialogTab(const Window &win, const std::string &p, std::string &why)
{
    std::vector<HWND> tabs = DialogTabs(win.hwnd);
    if (tabs.empty()) {
        why = "the dialog has no tabs: page works on the sheet and on a dialog's tabs";
        return false;
    }
    bool number = !p.empty() && p.find_first_not_of("0123456789") == std::string::npos;
    std::string titles;
    for (HWND tab : tabs) {
        std::vector<std::u16string> t = TabTitles(tab);
        for (size_t i = 0; i < t.size(); ++i) {
            titles += (titles.empty() ? "" : ", ") + Quoted(t[i]);
            if (number ? (int)i != std::atoi(p.c_str()) : !SameText(Shown(t[i]), Shown(U16(p))))
                continue;
            if (!IsWindowEnabled(tab)) {
                why = "the tabs of the dialog are disabled (greyed out): a person cannot use them";
                return false;
            }
            RECT r;
            if (!SendMessageW(tab, TCM_GETITEMRECT, (WPARAM)i, (LPARAM)&r)) {
                why = "the tab " + Quoted(t[i]) + " cannot be clicked";
                return false;
            }
            Acting([&] { PdTestClick(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2); });
            if (SendMessageW(tab, TCM_GETCURSEL, 0, 0) != (LRESULT)i) {
                why = "the dialog did not go to the tab " + Quoted(t[i]);
                return false;
            }
            return true;
        }
    }
    why = "the dialog has no tab \"" + p + "\" (its tabs: " + titles + ")";
    return false;
}

// The index of the `refused` line that follows the action running now
// (after its answers, and after the actions of a dialog it opened, which
// have run by the time its choice is judged); -1 when there is none.
size_t RefusedLineAhead()
{
    size_t k = g_run->next;
    while (k < g_run->actions.size() && g_run->actions[k].verb == "answer")
        ++k;
    return k < g_run->actions.size() && g_run->actions[k].verb == "refused" ? k : (size_t)-1;
}

bool Do(const Window &win, const Action &a)
{
    auto fail = [&](const std::string &why) {
        if (g_run->error.empty())
            g_run->error = "line " + std::to_string(a.line) + ": " + why;
        return false;
    };
    // The end of a choice: one the product put back is an error unless the
    // script says `refused` after it, then it is told with what the control
    // shows and the script goes on; one the product took is an error when
    // the script expected it refused.
    auto judged = [&](bool took, const std::string &refusal, const std::string &shows, const std::string &choice) {
        const size_t ahead = RefusedLineAhead();
        if (ahead != (size_t)-1)
            g_run->refusalTaken = ahead;
        if (took && ahead != (size_t)-1)
            return fail(choice + " was taken, but line " + std::to_string(g_run->actions[ahead].line) +
                        " expects it refused");
        if (took)
            return true;
        if (ahead == (size_t)-1)
            return fail(refusal);
        std::printf("line %d: %s, as line %d expects; it shows %s\n", a.line, refusal.c_str(),
                    g_run->actions[ahead].line, shows.c_str());
        return true;
    };
    if (a.verb == "page") {
        const std::string &p = a.args[0];
        if (!win.sheet) {
            std::string why;
            if (!DialogTab(win, p, why))
                return fail(why);
            if (!Closed(win))
                Capture(win.hwnd, u"dialog-" + TextOf(win.hwnd));
            return true;
        }
        bool number = !p.empty() && p.find_first_not_of("0123456789") == std::string::npos;
        BOOL ok = FALSE;
        Acting([&] {
            ok = number ? PdTestSheetClickTab(win.hwnd, std::atoi(p.c_str()))
                        : PdTestSheetClickTabTitle(win.hwnd, U16(p).c_str());
        });
        if (!ok)
            return fail("no page \"" + p + "\"");
        Capture(win.hwnd, CurrentTitle(win.hwnd));
        return true;
    }
    if (a.verb == "list") {
        List(win);
        return true;
    }
    if (a.verb == "picture") {
        Capture(win.hwnd, win.sheet ? CurrentTitle(win.hwnd) : u"dialog-" + TextOf(win.hwnd));
        return true;
    }
    if (a.verb == "answer")
        return true;  // queued before the action that shows the box
    if (a.verb == "ok" || a.verb == "cancel") {
        int id = a.verb == "ok" ? IDOK : IDCANCEL;
        // A greyed-out OK is not pressed, and Enter does nothing while its
        // default button is greyed out: a person cannot say OK then.
        if (HWND b = win.sheet ? nullptr : GetDlgItem(win.hwnd, IDOK);
            id == IDOK && b && IsWindowVisible(b) && !IsWindowEnabled(b))
            return fail("the dialog's OK is disabled (greyed out): a person cannot press it");
        auto press = [&] {
            if (win.sheet) {
                Acting([&] { PdTestSheetPressButton(win.hwnd, id); });
            } else if (HWND b = GetDlgItem(win.hwnd, id); b && IsWindowVisible(b) && IsWindowEnabled(b)) {
                // Its button, as a person presses it.
                Click(b);
            } else {
                // A dialog without one takes the command Enter or Escape
                // would give.
                Acting([&] {
                    PostMessageW(win.hwnd, WM_COMMAND, (WPARAM)id, 0);
                    PdTestPump();
                });
            }
        };
        if (id == IDOK)
            PressOk(win, a.line, press);
        else
            press();
        return true;
    }
    HWND ctl = nullptr;
    std::string why;
    if (!FindControl(win, a.args[0], a.verb, ctl, why))
        return fail(why);
    const std::string &name = a.args[0];
    // What a person cannot reach, a script cannot either.
    if (!Seen(ctl))
        return fail("control " + name + " is hidden: a person cannot reach it");
    if (!IsWindowEnabled(ctl))
        return fail("control " + name + " is disabled (greyed out): a person cannot use it");
    std::string kind = Kind(ctl);
    if (a.verb == "check" || a.verb == "uncheck") {
        if (kind != "check" && kind != "radio")
            return fail("control " + name + " (" + kind + ") is not a check box");
        UINT want = a.verb == "check" ? BST_CHECKED : BST_UNCHECKED;
        auto state = [&] { return (UINT)SendMessageW(ctl, BM_GETCHECK, 0, 0); };
        // One click; a three-state box whose click moved it on to the state
        // not wanted takes one more (it goes round its three states).  A box
        // the product puts back is reported, not clicked again and again.
        UINT was = state();
        if (was != want) {
            LONG type = GetWindowLongW(ctl, GWL_STYLE) & BS_TYPEMASK;
            Click(ctl);
            if (g_run->error.empty() && IsWindow(ctl) && IsWindowEnabled(ctl) && state() != want &&
                state() != was && (type == BS_3STATE || type == BS_AUTO3STATE))
                Click(ctl);
        }
        if (g_run->error.empty() && IsWindow(ctl)) {
            const std::string now =
                state() == BST_CHECKED ? "checked" : state() == BST_INDETERMINATE ? "indeterminate" : "unchecked";
            return judged(state() == want,
                          "control " + name + " does not take that state (a click leaves it " + now + ")", now,
                          "the " + a.verb + " of control " + name);
        }
    } else if (a.verb == "type") {
        if (kind != "edit" && kind != "combo")
            return fail("control " + name + " (" + kind + ") takes no typing");
        if (kind == "edit" && (GetWindowLongW(ctl, GWL_STYLE) & ES_READONLY))
            return fail("control " + name + " is read-only: a person cannot type into it");
        std::string text = a.args[1];
        if (!win.sheet && IsFileDialog(win.hwnd) && ctl == GetDlgItem(win.hwnd, edt1))
            text = DialogPath(text);
        Acting([&] {
            SetFocus(ctl);
            SendMessageW(ctl, EM_SETSEL, 0, -1);
            PdTestKey(VK_DELETE, 0);
            PdTestType(U16(text).c_str());
        });
    } else if (a.verb == "select" && kind == "listview") {
        // A row of a list view, named by its first cell: clicked as a
        // person clicks it.
        std::u16string text = Shown(U16(a.args[1]));
        auto rows = ViewRows(ctl);
        size_t i = 0;
        while (i < rows.size() && !SameText(Shown(rows[i][0]), text))
            ++i;
        if (i == rows.size()) {
            std::string names;
            for (const auto &r : rows)
                names += (names.empty() ? "" : ", ") + Quoted(r[0]);
            return fail("control " + name + " has no row \"" + a.args[1] + "\" (its rows: " + names + ")");
        }
        SendMessageW(ctl, LVM_ENSUREVISIBLE, (WPARAM)i, FALSE);
        RECT r = {};
        r.left = LVIR_LABEL;
        if (!SendMessageW(ctl, LVM_GETITEMRECT, (WPARAM)i, (LPARAM)&r))
            return fail("the row \"" + a.args[1] + "\" of control " + name + " cannot be clicked");
        Acting([&] { PdTestClick(ctl, (r.left + r.right) / 2, (r.top + r.bottom) / 2); });
        if (g_run->error.empty() && IsWindow(ctl)) {
            std::string shows = "no row chosen";
            for (size_t k = 0; k < rows.size(); ++k)
                if (SendMessageW(ctl, LVM_GETITEMSTATE, (WPARAM)k, LVIS_SELECTED) & LVIS_SELECTED)
                    shows = "the row " + Quoted(rows[k][0]);
            return judged((SendMessageW(ctl, LVM_GETITEMSTATE, (WPARAM)i, LVIS_SELECTED) & LVIS_SELECTED) != 0,
                          "control " + name + " did not take the row \"" + a.args[1] + "\"", shows,
                          "the row \"" + a.args[1] + "\" of control " + name);
        }
    } else if (a.verb == "select") {
        if (kind != "combo" && kind != "list")
            return fail("control " + name + " (" + kind + ") has no entries to choose from");
        std::u16string text = U16(a.args[1]);
        bool combo = kind == "combo";
        LRESULT i = SendMessageW(ctl, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text.c_str());
        if (i < 0) {
            std::string rows;
            for (const std::u16string &r : Rows(ctl, combo))
                rows += (rows.empty() ? "" : ", ") + Quoted(r);
            return fail("control " + name + " has no entry \"" + a.args[1] + "\" (its entries: " + rows + ")");
        }
        // The entry is picked with the mouse, as a person picks it: from the
        // open list of a combo box, or clicked in a list box.  One choice,
        // so a choice the product refuses shows its box once (walking to it
        // with the arrow keys would choose every entry on the way).
        Acting([&] {
            SetFocus(ctl);
            if (combo)
                PdTestPickComboIndex(ctl, (int)i);
            else
                PdTestPickListIndex(ctl, (int)i);
        });
        // A dialog the choice opened may have sent it back (its Cancel).
        if (g_run->error.empty() && IsWindow(ctl)) {
            const LRESULT now = SendMessageW(ctl, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
            const std::vector<std::u16string> rows = Rows(ctl, combo);
            const std::string shows = now >= 0 && (size_t)now < rows.size() ? Quoted(rows[(size_t)now]) : "no entry";
            return judged(now == i, "control " + name + " did not take the entry \"" + a.args[1] + "\"", shows,
                          "the entry \"" + a.args[1] + "\" of control " + name);
        }
    } else {  // click
        // The window's own OK button (a file dialog's Save or Open, the
        // sheet's OK) is an OK like the action's.
        if (GetDlgCtrlID(ctl) == IDOK && GetParent(ctl) == win.hwnd)
            PressOk(win, a.line, [&] { Click(ctl); });
        else
            Click(ctl);
    }
    return true;
}

// Runs the script's actions on a window until it closes or the script ends.
void RunFrom(const Window &win)
{
    while (g_run->next < g_run->actions.size() && g_run->error.empty()) {
        const Action &a = g_run->actions[g_run->next++];
        if (a.verb == "answer")
            continue;  // queued with the action before it
        if (a.verb == "refused") {
            // Answered to by the choice before it, else it stands alone.
            if (g_run->refusalTaken == g_run->next - 1)
                continue;
            g_run->error = "line " + std::to_string(a.line) +
                           ": refused follows no check, uncheck or select (nor its answers or the dialog it opened)";
            return;
        }
        // The answers that follow an action are for the message boxes it
        // shows, in order.
        size_t first = g_run->next, queued = 0;
        for (size_t k = first; k < g_run->actions.size() && g_run->actions[k].verb == "answer"; ++k, ++queued)
            PdQueueMessageBoxAnswer(AnswerId(g_run->actions[k].args[0]));
        DWORD boxes = PdGetMessageBoxCount();
        struct timespec started = Now();
        // A change after a refused OK: the script goes on in the window.
        if (g_run->refused.hwnd == win.hwnd && a.verb != "list")
            g_run->refused = Refusal();
        const Action *outer = g_run->current;
        const struct timespec outerStarted = g_run->currentStarted;
        g_run->current = &a;
        g_run->currentStarted = started;
        bool ok = Do(win, a);
        g_run->current = outer;
        g_run->currentStarted = outerStarted;
        ReportFileDialogs(a, started);
        ReportBoxes();
        if (g_run->next == first)
            g_run->next += queued;
        size_t shown = PdGetMessageBoxCount() - boxes;
        if (queued > shown) {
            if (ok && g_run->error.empty())
                g_run->error = "line " + std::to_string(g_run->actions[first + shown].line) +
                               ": no message box was shown to answer";
            // The answers left over go; so does the log, which counts anew.
            PdMessageBoxReset();
            g_run->boxesSeen = 0;
        }
        if (!ok || !g_run->error.empty())
            return;
        if (Closed(win))
            return;
    }
}

// How the sheet closed: 0 cancelled, else OK (PSM_GETRESULT of the ended
// sheet).
void NoteResult(HWND sheet)
{
    g_run->sheetResult = SendMessageW(sheet, PSM_GETRESULT, 0, 0);
}

void OnSheet(HWND sheet)
{
    Capture(sheet, CurrentTitle(sheet));
    Window win{sheet, true};
    RunFrom(win);
    if (!g_run->error.empty()) {
        if (!Closed(win))
            PdTestSheetPressButton(sheet, IDCANCEL);
        NoteResult(sheet);
        return;
    }
    if (g_run->next < g_run->actions.size()) {
        g_run->error = "line " + std::to_string(g_run->actions[g_run->next].line) + ": the sheet is closed already";
        NoteResult(sheet);
        return;
    }
    if (!Closed(win) && g_run->refused.hwnd != sheet) {
        // The script is done: OK, as a person ends.
        PressOk(win, 0, [&] {
            Acting([&] { PdTestSheetPressButton(sheet, IDOK); });
            ReportBoxes();
        });
    }
    if (!Closed(win)) {
        const Refusal &r = g_run->refused;
        g_run->error = (r.line ? "line " + std::to_string(r.line) + ": " : std::string()) +
                       "the sheet did not close on OK" + (r.why.empty() ? std::string() : " (" + r.why + ")") +
                       "; it was cancelled and nothing was stored";
        PdTestSheetPressButton(sheet, IDCANCEL);
    }
    NoteResult(sheet);
}

// Every dialog, as it becomes ready for a person: the sheet (the window
// without an owner, once), else a dialog on it, which a dialog the driver
// opens by itself (before the sheet or a dialog is ready) is as well.
void OnDialog(HWND dlg, void *)
{
    if (!g_run->sheet && !GetWindow(dlg, GW_OWNER) && SendMessageW(dlg, PSM_GETTABCONTROL, 0, 0)) {
        g_run->sheet = dlg;
        OnSheet(dlg);
    } else {
        OnNested(dlg, nullptr);
    }
}

int Error(const std::string &msg)
{
    std::fprintf(stderr, "printprefs: %s\n", msg.c_str());
    return 1;
}

// The sheet closed with Cancel: exit status 3.
int Cancelled(const char *what)
{
    std::fprintf(stderr, "printprefs: the sheet was cancelled; %s\n", what);
    return 3;
}

// A regular file of at most limit bytes; false with the reason.
bool ReadAll(const std::string &path, std::string &out, std::string &why, size_t limit = (size_t)64 << 20)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
        return false;
    }
    if ((unsigned long long)st.st_size > limit) {
        why = "is larger than " + std::to_string(limit >> 10) + " KiB";
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        why = "cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

int Main(int argc, char **argv);

}  // namespace

int main(int argc, char **argv)
{
    // A write past the file-size limit fails (EFBIG) and is said, naming
    // its file, where the signal would end the run without a word: the
    // state's journal, the driver's exports and the files printprefs writes.
    std::signal(SIGXFSZ, SIG_IGN);
    // The state folder's journal is folded into state.db before the status
    // is decided: a fold that cannot be made whole fails the run.
    return statefolder::Finish(Main(argc, argv));
}

namespace {

int Main(int argc, char **argv)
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
        } else if (a == "--state") {
            value(o.stateDir);
        } else if (a == "--printer-properties") {
            o.printerProps = true;
        } else if (a == "--list") {
            o.list = true;
        } else if (a == "--document") {
            o.document = true;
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
        std::string text, why;
        if (!ReadAll(o.script, text, why, (size_t)1 << 20))
            return Error(o.script + ": " + why);
        if (!Parse(text, '\n', run.actions, err))
            return Error(o.script + ": " + err);
    }
    if (!o.inlineScript.empty() && !Parse(o.inlineScript, ';', run.actions, err))
        return Error("--do: " + err);
    if (o.list)
        run.actions.push_back({"list", {}, 0});
    {
        struct stat st;
        if (stat(o.pngDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Error("--png-dir " + o.pngDir + ": no such folder");
    }
    // The DEVMODE given is read whole first, once (a FIFO waits for its
    // writer here, holding no state folder).
    std::string devmodeBytes;
    if (!o.devmode.empty()) {
        std::string why;
        if (!infile::ReadOnce(o.devmode, devmodeBytes, why))
            return Error(o.devmode + ": " + why);
    }

    // An interruption removes a file being written as well.
    if (!sampleprinter::OpenState(sampleprinter::StateDir(o.stateDir), err, false, outfile::RemoveTemp))
        return Error(err);
    // The printer-interface DLL stays loaded for the run, as printhost keeps it.
    HMODULE ui = sampleprinter::Install(o.driverDir);
    struct Unload {
        HMODULE h;
        ~Unload() { if (h) FreeLibrary(h); }
    } unload{ui};
    if (!statefolder::Stored(err))
        return Error(err);
    PRINTER_DEFAULTSW def = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &def))
        return Error("the sample printer could not be opened");

    // The printer-interface DLL must offer the sheet asked for.
    const char *entry = o.printerProps ? "DrvDevicePropertySheets" : "DrvDocumentPropertySheets";
    bool offered = ui && GetProcAddress(ui, entry);
    if (!ui)
        return Error("the printer's module PDUICORE.DLL could not be loaded from " + o.driverDir);
    if (!offered)
        return Error(std::string("the printer's module PDUICORE.DLL offers no property sheet (it has no ") + entry + ")");

    std::vector<BYTE> in;
    if (!o.devmode.empty()) {
        const std::string &bytes = devmodeBytes;
        std::string why;
        const DEVMODEW *d = (const DEVMODEW *)bytes.data();
        if (bytes.size() < sizeof(DEVMODEW) || (size_t)d->dmSize + d->dmDriverExtra != bytes.size())
            return Error(o.devmode + ": not a DEVMODE record (its sizes do not match the file)");
        // A record whose settings the printer would refuse opens no sheet:
        // nothing of it is shown, stored or written.
        if (!printhost::CheckDevModeRecord(bytes, why))
            return Error(o.devmode + ": " + why);
        in.assign(bytes.begin(), bytes.end());
    } else if (!o.document) {
        // The printing preferences open on the user's default, else the
        // printer's.
        in = sampleprinter::StoredDevMode(printer);
    }

    PdTestDialogReset();
    PdTestOnAnyDialog(OnDialog, nullptr);
    int rc = 0;
    if (o.printerProps) {
        if (!PrinterPropertiesW(nullptr, printer))
            rc = Error("the printer properties could not be shown");
        else if (run.sheetResult == 0 && run.error.empty())
            rc = Cancelled("nothing stored");
    } else {
        LONG size = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0);
        if (size <= 0)
            return Error("the printer's module answered no DEVMODE size");
        std::vector<BYTE> out((size_t)size, 0);
        DWORD mode = DM_IN_PROMPT | DM_OUT_BUFFER | (in.empty() ? 0 : DM_IN_BUFFER) | (o.document ? 0 : kUserDefault);
        LONG r = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kPrinter), (DEVMODEW *)out.data(),
                                     in.empty() ? nullptr : (DEVMODEW *)in.data(), mode);
        if (r < 0) {
            rc = Error("the printing preferences could not be shown");
        } else if (r == IDCANCEL && !run.error.empty()) {
            rc = 1;  // the script's error is said below; the sheet was closed for it
        } else if (r == IDCANCEL) {
            rc = Cancelled("no DEVMODE written");
        } else {
            const DEVMODEW *d = (const DEVMODEW *)out.data();
            size_t n = std::min<size_t>(out.size(), (size_t)d->dmSize + d->dmDriverExtra);
            // The DEVMODE is made whole first: a file that cannot be written
            // stores nothing.
            outfile::Output dmOut;
            bool staged = !o.output.empty() && run.error.empty();
            if (staged && !outfile::Stage(o.output, std::string((const char *)out.data(), n), dmOut, err)) {
                rc = Error(err + " (nothing was stored)");
                staged = false;
            }
            // The printing preferences' OK makes the settings the user's
            // default for the printer, as the system's own preferences do.
            if (rc == 0 && !o.document && run.error.empty()) {
                PRINTER_INFO_9W pi9 = {(DEVMODEW *)out.data()};
                if (!SetPrinterW(printer, 9, (LPBYTE)&pi9, 0) && statefolder::Stored(err))
                    rc = Error("the settings could not be stored as the printer's default");
            }
            // Nothing is written when a change did not reach the state folder.
            if (!statefolder::Stored(err))
                rc = Error(err);
            if (staged && rc != 0)
                outfile::Abandon(dmOut);
            else if (staged && !outfile::Commit(dmOut, err))
                rc = Error(err);
        }
    }
    ClosePrinter(printer);
    if (rc != 1 && !statefolder::Stored(err))
        rc = Error(err);
    for (const std::string &p : run.pngs)
        std::printf("%s\n", p.c_str());
    if (!run.error.empty())
        return Error(run.error);
    return rc;
}

}  // namespace
