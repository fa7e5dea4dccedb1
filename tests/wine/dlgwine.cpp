// Opens every dialog template of PDDLGRES.DLL on real user32 and comctl32
// (under wine), finds the expected controls by id, class and style, checks
// that each lies inside its dialog, that every text fits its control in the
// system's fonts and that no two controls lie on one another (but the sets
// that share one spot), and saves a picture of each template.  A template that carries WS_VISIBLE must get
// WM_INITDIALOG while it is still hidden and unpainted and be shown when the
// creation returns.
//
//   dlgwine PDDLGRES.DLL expected-controls.txt kinds.txt shared-spots.txt OUTDIR [TEMPLATE...]
//
// Each TEMPLATE is a file holding a dialog template as a program builds it
// in memory; it must open with as many controls as it declares, each
// inside the dialog.
//
// Exit code 0 when every template opens with all its expected controls.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "screenbmp.h"
#include "textfit.h"

namespace {

struct Kind {
    std::string cls;
    DWORD mask = 0, value = 0;
};

struct Template {
    int id = 0;
    std::string kind;     // dialog, page or panel
    std::vector<std::pair<int, std::string>> controls;
};

bool ReadKinds(const char* path, std::map<std::string, Kind>& kinds)
{
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream s(line);
        std::string name, cls, mask, value;
        if (!(s >> name >> cls >> mask >> value)) continue;
        Kind k;
        k.cls = cls;
        k.mask = std::strtoul(mask.c_str(), nullptr, 0);
        k.value = std::strtoul(value.c_str(), nullptr, 0);
        kinds[name] = k;
    }
    return true;
}

bool ReadTemplates(const char* path, std::vector<Template>& out)
{
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        if (tag == "T") {
            Template t;
            s >> t.id >> t.kind;
            out.push_back(t);
        } else if (tag == "C" && !out.empty()) {
            int t = 0, id = 0;
            std::string kind;
            s >> t >> id >> kind;
            if (t == out.back().id) out.back().controls.emplace_back(id, kind);
        }
    }
    return true;
}

// What a dialog procedure saw before and at WM_INITDIALOG.
struct InitSeen {
    bool init = false, visibleAtInit = false, paintedBeforeInit = false;
} g_seen;

INT_PTR CALLBACK TrivialProc(HWND dlg, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        g_seen.init = true;
        g_seen.visibleAtInit = IsWindowVisible(dlg) != FALSE;
        return TRUE;
    }
    if ((msg == WM_PAINT || msg == WM_ERASEBKGND || msg == WM_NCPAINT) && !g_seen.init)
        g_seen.paintedBeforeInit = true;
    return FALSE;
}

struct Found {
    HWND dlg;
    std::map<int, HWND> byId;
};

BOOL CALLBACK Collect(HWND w, LPARAM lp)
{
    Found* f = reinterpret_cast<Found*>(lp);
    if (GetParent(w) != f->dlg) return TRUE;   // only the dialog's own controls
    int id = GetDlgCtrlID(w);
    if (!f->byId.count(id)) f->byId[id] = w;
    return TRUE;
}

std::string Lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void Pump()
{
    for (int round = 0; round < 6; ++round) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(10);
    }
}


// Loads each module of a list ("<module path> <export>" lines, one export a
// line) the way a program does and looks up every export; reports what does
// not load or resolve.
// A dialog template built in memory, read from a file.
int CheckIndirect(const char* path, const std::string& outdir)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(DLGTEMPLATE)) {
        std::printf("%s: no template\n", path);
        return 1;
    }
    // The dialog manager reads it from a DWORD-aligned block of its own size.
    std::vector<DWORD> block((bytes.size() + 3) / 4);
    std::memcpy(block.data(), bytes.data(), bytes.size());
    auto* tmpl = reinterpret_cast<LPCDLGTEMPLATEW>(block.data());
    HWND dlg = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), tmpl, nullptr, TrivialProc, 0);
    if (!dlg) {
        std::printf("%s: not created (%lu)\n", path, GetLastError());
        return 1;
    }
    int errors = 0, children = 0;
    RECT client;
    GetClientRect(dlg, &client);
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        ++children;
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom) {
            std::printf("%s: control %d lies outside the dialog\n", path, GetDlgCtrlID(c));
            ++errors;
        }
    }
    if (children != tmpl->cdit) {
        std::printf("%s: %d controls, the template declares %d\n", path, children, tmpl->cdit);
        ++errors;
    }
    SetWindowPos(dlg, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    std::string name = path;
    name = name.substr(name.find_last_of("\\/") + 1);
    name = name.substr(0, name.find('.'));
    if (!SaveWindowBmp(dlg, outdir + "\\" + name + ".bmp")) {
        std::printf("%s: no picture\n", path);
        ++errors;
    }
    DestroyWindow(dlg);
    std::printf("dlgwine: %s opened with %d controls\n", path, children);
    return errors;
}

int CheckExports(const char* list)
{
    std::ifstream in(list);
    if (!in) {
        std::fprintf(stderr, "dlgwine: cannot read %s\n", list);
        return 2;
    }
    std::map<std::string, HMODULE> mods;
    int names = 0, missing = 0;
    std::string path, name;
    while (in >> path >> name) {
        auto it = mods.find(path);
        if (it == mods.end()) {
            HMODULE h = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            if (!h)
                std::printf("module %s does not load (%lu)\n", path.c_str(), GetLastError());
            it = mods.emplace(path, h).first;
        }
        names++;
        if (!it->second || !GetProcAddress(it->second, name.c_str())) {
            std::printf("export %s of %s does not resolve\n", name.c_str(), path.c_str());
            missing++;
        }
    }
    for (auto& m : mods)
        if (m.second)
            FreeLibrary(m.second);
    std::printf("dlgwine: %zu modules, %d exports, %d missing\n", mods.size(), names, missing);
    return missing ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--exports") == 0)
        return CheckExports(argv[2]);
    if (argc < 6) {
        std::fprintf(stderr, "usage: dlgwine PDDLGRES.DLL expected-controls.txt kinds.txt shared-spots.txt OUTDIR "
                             "[TEMPLATE...]\n"
                             "       dlgwine --exports LIST\n");
        return 2;
    }
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES |
                                               ICC_TAB_CLASSES | ICC_BAR_CLASSES |
                                               ICC_UPDOWN_CLASS | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);

    std::map<std::string, Kind> kinds;
    std::vector<Template> templates;
    if (!ReadKinds(argv[3], kinds) || !ReadTemplates(argv[2], templates)) {
        std::fprintf(stderr, "dlgwine: cannot read the lists\n");
        return 2;
    }
    HMODULE mod = LoadLibraryA(argv[1]);
    if (!mod) {
        std::fprintf(stderr, "dlgwine: cannot load %s (%lu)\n", argv[1], GetLastError());
        return 2;
    }
    // Panels are child dialogs: they get a plain host window.
    HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 700,
                                nullptr, nullptr, nullptr, nullptr);
    std::map<int, textroom::Spots> spots = textroom::ReadSpots(argv[4]);
    std::string outdir = argv[5];
    int errors = 0, controls = 0;
    textfit::Counts fit;
    for (const Template& t : templates) {
        HRSRC rs = FindResourceExW(mod, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(t.id),
                                   MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
        HGLOBAL g = rs ? LoadResource(mod, rs) : nullptr;
        auto* tmpl = g ? static_cast<LPCDLGTEMPLATEW>(LockResource(g)) : nullptr;
        if (!tmpl) {
            std::printf("template %d: no resource\n", t.id);
            ++errors;
            continue;
        }
        bool panel = t.kind == "panel";
        g_seen = InitSeen();
        HWND dlg = CreateDialogIndirectParamW(mod, tmpl, panel ? host : nullptr, TrivialProc, 0);
        if (!dlg) {
            std::printf("template %d: not created (%lu)\n", t.id, GetLastError());
            ++errors;
            continue;
        }
        if ((tmpl->style & WS_VISIBLE) &&
            (!g_seen.init || g_seen.visibleAtInit || g_seen.paintedBeforeInit || !IsWindowVisible(dlg))) {
            std::printf("template %d: WS_VISIBLE template %s\n", t.id,
                        !g_seen.init ? "got no WM_INITDIALOG"
                        : g_seen.visibleAtInit ? "was visible at WM_INITDIALOG"
                        : g_seen.paintedBeforeInit ? "was painted before WM_INITDIALOG"
                                                   : "is not shown after creation");
            ++errors;
        }
        SetWindowPos(dlg, HWND_TOP, panel ? 0 : 10, panel ? 0 : 10, 0, 0,
                     SWP_NOSIZE | SWP_SHOWWINDOW);
        Found f{dlg, {}};
        EnumChildWindows(dlg, Collect, reinterpret_cast<LPARAM>(&f));
        RECT client;
        GetClientRect(dlg, &client);
        for (const auto& c : t.controls) {
            ++controls;
            auto it = f.byId.find(c.first);
            const Kind& k = kinds[c.second];
            if (it == f.byId.end()) {
                std::printf("template %d: control %d (%s) not found\n", t.id, c.first, c.second.c_str());
                ++errors;
                continue;
            }
            char cls[64] = {};
            GetClassNameA(it->second, cls, sizeof cls);
            DWORD style = static_cast<DWORD>(GetWindowLongW(it->second, GWL_STYLE));
            if (Lower(cls) != k.cls || (style & k.mask) != k.value) {
                std::printf("template %d: control %d is %s 0x%08lX, expected %s\n", t.id, c.first,
                            cls, style, c.second.c_str());
                ++errors;
            }
            RECT r;
            GetWindowRect(it->second, &r);
            MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
            if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom) {
                std::printf("template %d: control %d lies outside the dialog\n", t.id, c.first);
                ++errors;
            }
        }
        // Every text in the system's fonts, and no control on another.
        for (const std::string &fault : textfit::Check(dlg, "template " + std::to_string(t.id), false, spots[t.id], fit)) {
            std::printf("%s\n", fault.c_str());
            ++errors;
        }
        RedrawWindow(dlg, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
        std::string bmp = outdir + "\\dlg" + std::to_string(t.id) + ".bmp";
        if (!SaveWindowBmp(panel ? host : dlg, bmp)) {
            std::printf("template %d: no picture\n", t.id);
            ++errors;
        }
        DestroyWindow(dlg);
    }
    DestroyWindow(host);
    for (int i = 6; i < argc; i++)
        errors += CheckIndirect(argv[i], outdir);
    std::printf("dlgwine: %zu templates, %d controls checked, %d texts measured, %d errors\n",
                templates.size(), controls, fit.texts, errors);
    return errors ? 1 : 0;
}
