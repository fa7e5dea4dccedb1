// Installs the driver into the spooler of a fresh prefix, opens its
// printing preferences through DocumentPropertiesW with DM_IN_PROMPT, shows
// every page, checks that every visible control of a page lies inside the
// part of the page the sheet shows, that every text fits its control in
// the system's own fonts, that no two controls lie on one another (but
// the sets that share one spot), that the paper view's caption fits its
// pane whole and that every list's selected row reads (rowcontrast.h), and
// saves a picture of the sheet on each page.  Each dialog a push button of
// a page opens is shown, its sliders checked (their ticks stand apart,
// sliderticks.h), pictured and cancelled.  With "props"
// it opens the printer properties the same way, through
// DrvDevicePropertySheets and CommonPropertySheetUIW.
//
//   prefswine BINDIR OUTDIR EXPECTED SPOTS [props]
//
// BINDIR holds the Windows modules and the description files; EXPECTED
// lists the templates with their captions, SPOTS the controls of a
// template that share one spot.  Exit code 0 when the sheet opened and no
// control lies outside its page, is cut or lies on another and no caption
// is cut.
#include <windows.h>
#include <commctrl.h>
#include <compstui.h>
#include <winddiui.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "res/pdresid.h"
#include "panecaption.h"
#include "rowcontrast.h"
#include "screenbmp.h"
#include "sliderticks.h"
#include "textfit.h"

namespace {

// The header a printer sheet's DrvDevicePropertySheets takes (the
// toolchain's headers leave it out).
struct DevicePropertyHeader {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};

const wchar_t kDriver[] = L"PCL XL Driver";
const wchar_t kPrinter[] = L"XL Sample";

// The driver's files: the rendering module, the interface module, the
// description, and everything they load beside them.
const wchar_t *const kDependent[] = {L"PDUIPROC.DLL", L"PDDEVDEP.DLL", L"PDDLGRES.DLL", L"PDIMGRES.DLL",
                                     L"PDJPEGLB.DLL", L"PDXLFONT.DLL", L"PDUICORE.ZPD", L"PDCOMMON.ZPD",
                                     L"PDCMDSET.ZPD", L"PDCIPHER.DAT"};

std::wstring Widen(const char *s)
{
    std::wstring w;
    for (; *s; ++s)
        w.push_back(static_cast<unsigned char>(*s));
    return w;
}

// The files go into the spooler's driver directory first, as a driver's
// installer puts them there; the spooler copies them on into the driver's
// version folder and loads the interface module from there.
bool InstallDriver(const std::wstring &bindir)
{
    wchar_t dir[MAX_PATH] = {};
    DWORD need = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &need)) {
        std::printf("GetPrinterDriverDirectoryW failed (%lu)\n", GetLastError());
        return false;
    }
    std::vector<std::wstring> files = {L"PDXLREND.DLL", L"PDUICORE.DLL", L"PDDEVDEP.ZPD"};
    for (const wchar_t *d : kDependent)
        files.push_back(d);
    for (const std::wstring &f : files)
        if (!CopyFileW((bindir + L"\\" + f).c_str(), (std::wstring(dir) + L"\\" + f).c_str(), FALSE)) {
            std::printf("cannot copy %ls into %ls (%lu)\n", f.c_str(), dir, GetLastError());
            return false;
        }
    std::wstring deps;
    for (const wchar_t *d : kDependent) {
        deps += d;
        deps.push_back(0);
    }
    deps.push_back(0);
    std::wstring render = L"PDXLREND.DLL", ui = L"PDUICORE.DLL", data = L"PDDEVDEP.ZPD";
    DRIVER_INFO_3W di = {};
    di.cVersion = 3;
    di.pName = const_cast<LPWSTR>(kDriver);
    di.pDriverPath = &render[0];
    di.pDataFile = &data[0];
    di.pConfigFile = &ui[0];
    di.pDependentFiles = &deps[0];
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&di), APD_COPY_ALL_FILES)) {
        std::printf("AddPrinterDriverExW failed (%lu)\n", GetLastError());
        return false;
    }
    return true;
}

HANDLE AddSamplePrinter()
{
    PRINTER_INFO_2W pi = {};
    pi.pPrinterName = const_cast<LPWSTR>(kPrinter);
    pi.pPortName = const_cast<LPWSTR>(L"FILE:");
    pi.pDriverName = const_cast<LPWSTR>(kDriver);
    pi.pPrintProcessor = const_cast<LPWSTR>(L"WinPrint");
    pi.pDatatype = const_cast<LPWSTR>(L"RAW");
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    if (h)
        return h;
    std::printf("AddPrinterW failed (%lu)\n", GetLastError());
    PRINTER_DEFAULTSW def = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &def))
        return h;
    return nullptr;
}

// Wine's spooler lists DeletePrinterDataW but does not implement it: a call
// ends the process.  The driver's modules clear numbered printer-data
// values past the ones they write (a fresh printer has none), so they get
// a stand-in that answers as the spooler does for a value the printer
// does not have, and removes one it has from the printer's data in the
// registry where wine keeps it.
DWORD WINAPI DeletePrinterDataStandIn(HANDLE hPrinter, LPWSTR pValueName)
{
    DWORD type = 0, need = 0;
    BYTE probe[1];
    DWORD r = GetPrinterDataW(hPrinter, pValueName, &type, probe, 0, &need);
    if (r == ERROR_FILE_NOT_FOUND)
        return r;
    std::wstring key = std::wstring(L"System\\CurrentControlSet\\Control\\Print\\Printers\\") + kPrinter +
                       L"\\PrinterDriverData";
    HKEY h = nullptr;
    r = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &h);
    if (r != ERROR_SUCCESS)
        return r;
    r = RegDeleteValueW(h, pValueName);
    RegCloseKey(h);
    return r;
}

// Points a loaded module's import of WINSPOOL.DRV!DeletePrinterDataW at the
// stand-in; answers whether the module imports it.
bool PatchDeletePrinterData(HMODULE mod)
{
    auto *base = reinterpret_cast<BYTE *>(mod);
    auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
    auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return false;
    bool patched = false;
    for (auto *imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress); imp->Name; ++imp) {
        if (_stricmp(reinterpret_cast<const char *>(base + imp->Name), "WINSPOOL.DRV") != 0)
            continue;
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + imp->OriginalFirstThunk);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto *byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), "DeletePrinterDataW") != 0)
                continue;
            DWORD old = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&DeletePrinterDataStandIn);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            patched = true;
        }
    }
    return patched;
}

// Loads the installed driver's modules from the spooler's version folder,
// where the spooler loads them, and gives them the stand-in.
void PrepareInstalledModules(std::vector<HMODULE> &keep)
{
    wchar_t dir[MAX_PATH] = {};
    DWORD need = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &need);
    for (const wchar_t *m : {L"PDUICORE.DLL", L"PDUIPROC.DLL", L"PDDEVDEP.DLL"}) {
        std::wstring path = std::wstring(dir) + L"\\3\\" + m;
        HMODULE h = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!h) {
            std::printf("%ls does not load (%lu)\n", path.c_str(), GetLastError());
            continue;
        }
        keep.push_back(h);
        if (PatchDeletePrinterData(h))
            std::printf("%ls: DeletePrinterDataW goes to the stand-in (wine's spooler lacks it)\n", m);
    }
}


// The walk through one open sheet, run from a thread timer inside the
// sheet's own modal loop: one step a tick.
struct Walk {
    const char *name = "";          // "prefs" or "props", the pictures' prefix
    std::string outdir;
    HWND sheet = nullptr;
    int page = -1;                  // the page shown by the last step
    int pages = 0, controls = 0, outside = 0, pictures = 0, faults = 0, captions = 0, rows = 0;
    int dialogs = 0, sliders = 0;
    textfit::Counts fit;
    int ticks = 0;
    UINT_PTR timer = 0;
    bool done = false;
    bool checked = false;           // the page shown has been checked
    HWND shown = nullptr;           // and its window
    int round = 0;                  // which of NextRound's rounds it is in
    std::vector<HWND> buttons;      // what is still to press on it
    std::vector<HWND> pressedOnce;  // its buttons pressed in the first round
    std::vector<HWND> turnedOn;     // its options the second round turned on
    HWND pressed = nullptr;         // the button whose dialogs are open
    int waited = 0;                 // ticks since it was pressed
    std::vector<HWND> seen;         // the windows it opened, checked
} g_walk;

// A page's shared spots, by its template's caption: those of every
// template with that caption.
std::map<std::wstring, textroom::Spots> g_spots;

bool ReadSpotsByCaption(const char *expected, const char *spotsFile)
{
    std::map<int, textroom::Spots> byId = textroom::ReadSpots(spotsFile);
    std::ifstream in(expected);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("T ", 0) != 0)
            continue;
        size_t q = line.find('"');
        if (q == std::string::npos)
            continue;
        int id = std::atoi(line.c_str() + 2);
        std::wstring caption;
        const std::string c = line.substr(q + 1, line.rfind('"') - q - 1);
        for (size_t i = 0; i < c.size();) {  // UTF-8, up to three bytes
            unsigned ch = (unsigned char)c[i];
            if (ch < 0x80)
                caption += (wchar_t)ch, i += 1;
            else if (ch < 0xE0 && i + 1 < c.size())
                caption += (wchar_t)(((ch & 0x1F) << 6) | (c[i + 1] & 0x3F)), i += 2;
            else if (i + 2 < c.size())
                caption += (wchar_t)(((ch & 0x0F) << 12) | ((c[i + 1] & 0x3F) << 6) | (c[i + 2] & 0x3F)), i += 3;
            else
                break;
        }
        textroom::Spots &to = g_spots[caption];
        auto it = byId.find(id);
        if (it != byId.end())
            to.insert(to.end(), it->second.begin(), it->second.end());
    }
    return true;
}

BOOL CALLBACK FindSheet(HWND w, LPARAM)
{
    if (IsWindowVisible(w) && SendMessageW(w, PSM_GETTABCONTROL, 0, 0)) {
        g_walk.sheet = w;
        return FALSE;
    }
    return TRUE;
}

// The paper view's caption on a page that shows the pane, measured with
// the system's own font, shows whole (panecaption.h).
bool CaptionFits(HWND page, const char *where)
{
    HWND pane = GetDlgItem(page, IDC_PREVIEW);
    if (!pane || !IsWindowVisible(pane))
        return true;
    ++g_walk.captions;
    bool fits = true;
    const int room = panecaption::Room(pane);
    std::vector<const char16_t *> captions = {panecaption::kSampleCaption};
    for (const char16_t *size : panecaption::kCustomSizeCaptions)
        captions.push_back(size);
    for (const char16_t *caption : captions) {
        const int width = panecaption::Width(pane, caption);
        if (width < room)
            continue;
        std::printf("%s: the paper view's caption \"%ls\" is cut: it needs %d pixels, the pane leaves %d\n", where,
                    (const wchar_t *)caption, width, room);
        fits = false;
    }
    return fits;
}

// Every shown slider of the window (its panels' too) that draws its own
// ticks shows them apart.
struct SliderWalk {
    const char *where;
    int found = 0, faults = 0;
};

BOOL CALLBACK CheckSlider(HWND c, LPARAM lp)
{
    SliderWalk *w = reinterpret_cast<SliderWalk *>(lp);
    wchar_t cls[64] = {};
    GetClassNameW(c, cls, 64);
    if (_wcsicmp(cls, TRACKBAR_CLASSW) != 0 || !IsWindowVisible(c))
        return TRUE;
    ++w->found;
    const std::string fault = sliderticks::Fault(c);
    if (!fault.empty()) {
        std::printf("%s: control %d %s\n", w->where, GetDlgCtrlID(c), fault.c_str());
        ++w->faults;
    }
    return TRUE;
}

void CheckSliders(HWND w, const char *where)
{
    SliderWalk walk = {where};
    EnumChildWindows(w, CheckSlider, reinterpret_cast<LPARAM>(&walk));
    g_walk.sliders += walk.found;
    g_walk.faults += walk.faults;
}

// The page's shown, enabled buttons of which `pick` holds, given the
// button and its type (BS_PUSHBUTTON, BS_AUTOCHECKBOX...).
template <class Pick>
std::vector<HWND> PageButtons(HWND page, Pick pick)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[64] = {};
        GetClassNameW(c, cls, 64);
        if (_wcsicmp(cls, L"button") == 0 && IsWindowVisible(c) && IsWindowEnabled(c) &&
            pick(c, (DWORD)GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK))
            out.push_back(c);
    }
    return out;
}

// The push buttons that may open a dialog: all but OK, Cancel, Help and
// Restore Defaults.
std::vector<HWND> DialogButtons(HWND page)
{
    return PageButtons(page, [](HWND b, DWORD type) {
        const int id = GetDlgCtrlID(b);
        return (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) && id != IDOK && id != IDCANCEL && id != IDHELP &&
               id != IDC_DEFAULT && !wcsstr(textfit::TextOf(b).c_str(), L"Help");
    });
}

// The check boxes that are not set: the options a person may turn on,
// which bring more controls and enable more buttons.
std::vector<HWND> OptionBoxes(HWND page)
{
    return PageButtons(page, [](HWND b, DWORD type) {
        return (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) &&
               SendMessageW(b, BM_GETCHECK, 0, 0) == BST_UNCHECKED;
    });
}

// What the page's next round presses: after its buttons, its options
// turned on one by one, then the buttons those enabled, then the options
// turned off again (the page as it was, which the sheet lets go of).
// FALSE once the page has had all four.
bool NextRound()
{
    HWND page = g_walk.shown;
    if (!page || !IsWindow(page) || g_walk.round >= 3)
        return false;
    ++g_walk.round;
    if (g_walk.round == 1) {
        g_walk.buttons = g_walk.turnedOn = OptionBoxes(page);
    } else if (g_walk.round == 2) {
        for (HWND b : DialogButtons(page))
            if (std::find(g_walk.pressedOnce.begin(), g_walk.pressedOnce.end(), b) == g_walk.pressedOnce.end())
                g_walk.buttons.push_back(b);
    } else {
        for (auto it = g_walk.turnedOn.rbegin(); it != g_walk.turnedOn.rend(); ++it)
            if (IsWindow(*it) && SendMessageW(*it, BM_GETCHECK, 0, 0) == BST_CHECKED)
                g_walk.buttons.push_back(*it);
    }
    return true;
}

// The windows of the thread a pressed button opened: shown, enabled and
// not the sheet (a dialog, or a message box over it).
BOOL CALLBACK FindOpened(HWND w, LPARAM lp)
{
    if (w != g_walk.sheet && IsWindowVisible(w) && IsWindowEnabled(w))
        reinterpret_cast<std::vector<HWND> *>(lp)->push_back(w);
    return TRUE;
}

// One tick of the dialogs the pressed button opened: each new one checked,
// pictured and cancelled.  TRUE once all of them have closed.
bool DialogStep()
{
    ++g_walk.waited;
    std::vector<HWND> open;
    EnumThreadWindows(GetCurrentThreadId(), FindOpened, reinterpret_cast<LPARAM>(&open));
    if (open.empty())
        return IsWindowEnabled(g_walk.sheet) || g_walk.waited > 10;
    for (HWND w : open) {
        if (std::find(g_walk.seen.begin(), g_walk.seen.end(), w) == g_walk.seen.end()) {
            g_walk.seen.push_back(w);
            ++g_walk.dialogs;
            char where[300];
            std::snprintf(where, sizeof where, "%s page %d [%ls] > %ls", g_walk.name, g_walk.page,
                          textfit::TextOf(g_walk.pressed).c_str(), textfit::TextOf(w).c_str());
            RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
            CheckSliders(w, where);
            std::printf("%s: shown\n", where);
            char file[64];
            std::snprintf(file, sizeof file, "\\%s-page%d-dialog%d.bmp", g_walk.name, g_walk.page + 1, g_walk.dialogs);
            SaveWindowBmp(w, g_walk.outdir + file);
        }
        // Cancel, as a person presses it; a window that stays is closed.
        if (g_walk.waited <= 10)
            PostMessageW(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(w, IDCANCEL)));
        else
            PostMessageW(w, WM_CLOSE, 0, 0);
    }
    if (g_walk.waited == 25) {
        std::printf("%s page %d [%ls]: a window it opened does not close\n", g_walk.name, g_walk.page,
                    textfit::TextOf(g_walk.pressed).c_str());
        ++g_walk.faults;
    }
    return false;
}

// Every visible control of the page inside the page's client area, the tab
// control's display area and the sheet's client area.
void CheckPage(HWND page, int index)
{
    HWND tab = reinterpret_cast<HWND>(SendMessageW(g_walk.sheet, PSM_GETTABCONTROL, 0, 0));
    RECT area, shown, client;
    GetClientRect(page, &area);
    MapWindowPoints(page, nullptr, reinterpret_cast<POINT *>(&area), 2);
    GetWindowRect(tab, &shown);
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&shown));
    IntersectRect(&area, &area, &shown);
    GetClientRect(g_walk.sheet, &client);
    MapWindowPoints(g_walk.sheet, nullptr, reinterpret_cast<POINT *>(&client), 2);
    IntersectRect(&area, &area, &client);
    wchar_t title[128] = {};
    TCITEMW it = {};
    it.mask = TCIF_TEXT;
    it.pszText = title;
    it.cchTextMax = 128;
    SendMessageW(tab, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&it));
    int n = 0;
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c))
            continue;
        ++n;
        RECT r;
        GetWindowRect(c, &r);
        if (r.left < area.left || r.top < area.top || r.right > area.right || r.bottom > area.bottom) {
            std::printf("%s page %d (%ls): control %d at (%ld, %ld)-(%ld, %ld) lies outside the visible "
                        "%ld x %ld\n",
                        g_walk.name, index, title, GetDlgCtrlID(c), r.left - area.left, r.top - area.top,
                        r.right - area.left, r.bottom - area.top, area.right - area.left, area.bottom - area.top);
            ++g_walk.outside;
        }
    }
    // Every text in the system's fonts, and no control on another.
    char where[200];
    std::snprintf(where, sizeof where, "%s page %d (%ls)", g_walk.name, index, title);
    if (!CaptionFits(page, where))
        ++g_walk.faults;
    for (const std::string &f : textfit::Check(page, where, true, g_spots[textfit::TextOf(page)], g_walk.fit)) {
        std::printf("%s\n", f.c_str());
        ++g_walk.faults;
    }
    // The page as it stands on the screen, painted now: its lists'
    // selected rows.
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    std::vector<std::string> unread;
    rowcontrast::Check(page, where, unread, &g_walk.rows);
    for (const std::string &f : unread) {
        std::printf("%s\n", f.c_str());
        ++g_walk.faults;
    }
    CheckSliders(page, where);
    std::printf("%s page %d (%ls): %d controls, visible area %ld x %ld\n", g_walk.name, index, title, n,
                area.right - area.left, area.bottom - area.top);
    g_walk.controls += n;
}

VOID CALLBACK Step(HWND, UINT, UINT_PTR id, DWORD)
{
    ++g_walk.ticks;
    if (!g_walk.sheet) {
        EnumThreadWindows(GetCurrentThreadId(), FindSheet, 0);
        if (!g_walk.sheet) {
            if (g_walk.ticks > 150) {  // 30 s without a sheet
                std::printf("%s: no sheet appeared\n", g_walk.name);
                KillTimer(nullptr, id);
                g_walk.done = true;
            }
            return;
        }
        SetWindowPos(g_walk.sheet, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE);
        wchar_t caption[256] = {};
        GetWindowTextW(g_walk.sheet, caption, 256);
        RECT r;
        GetWindowRect(g_walk.sheet, &r);
        std::printf("%s: sheet \"%ls\", %ld x %ld\n", g_walk.name, caption, r.right - r.left, r.bottom - r.top);
    }
    // The dialogs of the page's buttons, one button a tick once the last
    // one's have closed.
    if (g_walk.pressed && !DialogStep())
        return;
    g_walk.pressed = nullptr;
    do {
        while (!g_walk.buttons.empty()) {
            HWND b = g_walk.buttons.front();
            g_walk.buttons.erase(g_walk.buttons.begin());
            if (!IsWindow(b) || !IsWindowVisible(b) || !IsWindowEnabled(b))
                continue;
            if (g_walk.round == 0)
                g_walk.pressedOnce.push_back(b);
            g_walk.pressed = b;
            g_walk.waited = 0;
            PostMessageW(b, BM_CLICK, 0, 0);
            return;
        }
    } while (g_walk.checked && NextRound());
    HWND tab = reinterpret_cast<HWND>(SendMessageW(g_walk.sheet, PSM_GETTABCONTROL, 0, 0));
    int count = tab ? static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) : 0;
    if (g_walk.page >= 0 && !g_walk.checked) {
        // The page chosen at the last tick has been painted since.
        g_walk.checked = true;
        HWND page = reinterpret_cast<HWND>(SendMessageW(g_walk.sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        if (page) {
            ++g_walk.pages;
            CheckPage(page, g_walk.page);
        } else {
            std::printf("%s page %d: not shown\n", g_walk.name, g_walk.page);
            ++g_walk.outside;
        }
        RedrawWindow(g_walk.sheet, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        char file[64];
        std::snprintf(file, sizeof file, "\\%s-page%d.bmp", g_walk.name, g_walk.page + 1);
        if (SaveWindowBmp(g_walk.sheet, g_walk.outdir + file))
            ++g_walk.pictures;
        g_walk.shown = page;
        g_walk.round = 0;
        g_walk.pressedOnce.clear();
        if (page) {
            g_walk.buttons = DialogButtons(page);
            return;
        }
    }
    if (g_walk.page + 1 < count) {
        ++g_walk.page;
        g_walk.checked = false;
        SendMessageW(g_walk.sheet, PSM_SETCURSEL, g_walk.page, 0);
        RedrawWindow(g_walk.sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return;
    }
    KillTimer(nullptr, id);
    g_walk.done = true;
    PostMessageW(g_walk.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
}

void StartWalk(const char *name, const std::string &outdir)
{
    g_walk = Walk();
    g_walk.name = name;
    g_walk.outdir = outdir;
    g_walk.timer = SetTimer(nullptr, 0, 200, Step);
}

// Ends the process when a sheet never closes.
DWORD WINAPI Watchdog(LPVOID)
{
    Sleep(90000);
    std::printf("prefswine: no end after 90 s\n");
    std::fflush(stdout);
    ExitProcess(3);
}

}  // namespace

int main(int argc, char **argv)
{
    const bool props = argc == 6 && std::strcmp(argv[5], "props") == 0;
    if (argc != 5 && !props) {
        std::fprintf(stderr, "usage: prefswine BINDIR OUTDIR EXPECTED SPOTS [props]\n");
        return 2;
    }
    if (!ReadSpotsByCaption(argv[3], argv[4])) {
        std::fprintf(stderr, "prefswine: cannot read %s\n", argv[3]);
        return 2;
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
    const std::wstring bindir = Widen(argv[1]);
    const std::string outdir = argv[2];
    if (!InstallDriver(bindir))
        return 1;
    HANDLE h = AddSamplePrinter();
    if (!h)
        return 1;
    std::vector<HMODULE> modules;
    PrepareInstalledModules(modules);
    int errors = 0;
    if (!props) {
        // The printing preferences.
        LONG size = DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0);
        std::printf("DocumentPropertiesW: DEVMODE of %ld bytes\n", size);
        if (size <= 0)
            return 1;
        std::vector<BYTE> out(static_cast<size_t>(size));
        StartWalk("prefs", outdir);
        LONG r = DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(kPrinter),
                                     reinterpret_cast<DEVMODEW *>(out.data()), nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
        if (!g_walk.done)
            KillTimer(nullptr, g_walk.timer);
        std::printf("prefs: DocumentPropertiesW answered %ld; %d pages, %d controls, %d outside, %d pictures\n", r,
                    g_walk.pages, g_walk.controls, g_walk.outside, g_walk.pictures);
        if (g_walk.pages == 0 || g_walk.pictures != g_walk.pages)
            ++errors;
        if (g_walk.captions == 0) {
            std::printf("prefs: no page showed the paper view\n");
            ++errors;
        }
        errors += g_walk.outside + g_walk.faults;
        if (g_walk.rows == 0) {
            std::printf("prefs: no page showed a selected list row\n");
            ++errors;
        }
        if (g_walk.sliders == 0) {
            std::printf("prefs: no dialog of the pages' buttons showed a slider\n");
            ++errors;
        }
        std::printf("prefswine: %d pages, %d controls checked, %d texts measured, %d paper captions measured, "
                    "%d selected rows read, %d dialogs opened, %d sliders checked, %d errors\n",
                    g_walk.pages, g_walk.controls, g_walk.fit.texts, g_walk.captions, g_walk.rows, g_walk.dialogs,
                    g_walk.sliders, errors);
    } else {
        // The printer properties: the sheet through the driver's own entry
        // and the system's CommonPropertySheetUIW, as the printer folder
        // opens it.
        HMODULE core = GetModuleHandleW(L"PDUICORE.DLL");
        HMODULE cpsui = LoadLibraryW(L"compstui.dll");
        auto sheets = core ? reinterpret_cast<PFNPROPSHEETUI>(
                                 reinterpret_cast<void (*)(void)>(GetProcAddress(core, "DrvDevicePropertySheets")))
                           : nullptr;
        typedef LONG(WINAPI * PFN_CPSUI)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);
        auto common = cpsui ? reinterpret_cast<PFN_CPSUI>(
                                  reinterpret_cast<void (*)(void)>(GetProcAddress(cpsui, "CommonPropertySheetUIW")))
                            : nullptr;
        if (!sheets || !common) {
            std::printf("DrvDevicePropertySheets or CommonPropertySheetUIW not found\n");
            return 1;
        }
        DevicePropertyHeader dph = {};
        dph.cbSize = sizeof dph;
        dph.hPrinter = h;
        dph.pszPrinterName = const_cast<LPWSTR>(kPrinter);
        DWORD result = 0;
        StartWalk("props", outdir);
        LONG c = common(nullptr, sheets, reinterpret_cast<LPARAM>(&dph), &result);
        if (!g_walk.done)
            KillTimer(nullptr, g_walk.timer);
        std::printf("props: CommonPropertySheetUIW answered %ld; %d pages, %d controls, %d outside, %d pictures\n",
                    c, g_walk.pages, g_walk.controls, g_walk.outside, g_walk.pictures);
        if (g_walk.pages == 0)
            ++errors;
        errors += g_walk.outside + g_walk.faults;
        std::printf("prefswine: %d printer pages, %d controls checked, %d texts measured, %d errors\n",
                    g_walk.pages, g_walk.controls, g_walk.fit.texts, errors);
    }
    ClosePrinter(h);
    return errors ? 1 : 0;
}
