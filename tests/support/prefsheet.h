// The sample printer's real sheets, opened as an application and the
// printers folder open them: the printing preferences through
// DocumentPropertiesW with DM_IN_PROMPT and the printer properties through
// PrinterPropertiesW, with the build's own eight modules, by the platform's
// spooler and compstui.  The test's script runs inside the sheet the way a
// person works it (switch page, click, type, select; the platform's test
// API), and the sheet's answer and the DEVMODE come back.
//
// A test program using it defines PD_BIN_DIR (the build's module folder).
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <winspool.h>
#include <winddiui.h>

#include "pdplat/testapi.h"
#include "devmode/oemdev.h"

#include <cstring>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace prefsheet {

inline const WCHAR *PrinterName()
{
    return (const WCHAR *)u"XL Sample";
}

// A fresh registry and spooler with the sample printer on the build's
// modules; false when the printer cannot be added.
inline bool InstallSamplePrinter(const char *port = "FILE:")
{
    PdSetDriverDir(PD_BIN_DIR);
    PdRegistryReset();
    PdSpoolReset();
    PdTestDialogReset();
    PdMessageBoxReset();
    PdTestSheetLogReset();
    std::u16string p(port, port + strlen(port));
    return PdAddPrinter(PrinterName(), (LPCWSTR)p.c_str(), (LPCWSTR)u"PCL XL Driver", TRUE) != FALSE;
}

inline HANDLE OpenSamplePrinter()
{
    PRINTER_DEFAULTSW pd = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (!OpenPrinterW((LPWSTR)PrinterName(), &h, &pd))
        return nullptr;
    return h;
}

// The sample printer told PRINTER_EVENT_INITIALIZE by its printer-interface
// module, as the spooler does after adding it; false, with the reason in
// `err` when given, when that cannot be done.
inline bool InitialiseSamplePrinter(std::string *err = nullptr)
{
    auto fail = [&](const char *why) {
        if (err)
            *err = why;
        return false;
    };
    HANDLE h = OpenSamplePrinter();
    if (!h)
        return fail("the sample printer cannot be opened");
    DWORD need = 0;
    GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &need);
    std::vector<BYTE> info(need ? need : 1);
    bool ok = GetPrinterDriverW(h, nullptr, 2, info.data(), need, &need);
    ClosePrinter(h);
    if (!ok)
        return fail("no driver information");
    HMODULE ui = LoadLibraryW(((DRIVER_INFO_2W *)info.data())->pConfigFile);
    auto event = ui ? (PFN_DrvPrinterEvent)(void *)GetProcAddress(ui, "DrvPrinterEvent") : nullptr;
    ok = event && event((LPWSTR)PrinterName(), PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_FLAG_NO_UI, 0);
    if (ui)
        FreeLibrary(ui);
    return ok || fail("the initialisation event failed");
}

// Holds the driver's modules loaded while it lives, as a process that
// shows the sheet and prints again and again keeps them: each sheet opened
// and each job printed meanwhile finds them there, rather than map and
// start them anew (for a test that does so hundreds of times).  The sample
// printer is installed first.
class DriverKeptLoaded {
public:
    DriverKeptLoaded()
    {
        HANDLE h = OpenSamplePrinter();
        if (!h)
            return;
        DWORD need = 0;
        GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &need);
        std::vector<BYTE> info(need ? need : 1);
        const bool ok = GetPrinterDriverW(h, nullptr, 2, info.data(), need, &need);
        ClosePrinter(h);
        if (!ok)
            return;
        std::u16string dir = (const char16_t *)((DRIVER_INFO_2W *)info.data())->pConfigFile;
        dir.erase(dir.find_last_of(u"\\/") + 1);
        for (const char16_t *name : {u"PDUICORE.DLL", u"PDUIPROC.DLL", u"PDDEVDEP.DLL", u"PDDLGRES.DLL", u"PDIMGRES.DLL",
                                     u"PDXLREND.DLL", u"PDXLFONT.DLL", u"PDJPEGLB.DLL"})
            if (HMODULE m = LoadLibraryW((LPCWSTR)(dir + name).c_str()))
                held_.push_back(m);
    }
    ~DriverKeptLoaded()
    {
        for (auto m = held_.rbegin(); m != held_.rend(); ++m)
            FreeLibrary(*m);
    }
    size_t Held() const { return held_.size(); }
    DriverKeptLoaded(const DriverKeptLoaded &) = delete;
    DriverKeptLoaded &operator=(const DriverKeptLoaded &) = delete;

private:
    std::vector<HMODULE> held_;
};

struct Result {
    LONG rc = -1;               // IDOK, IDCANCEL or < 0
    std::vector<BYTE> devmode;  // what DM_OUT_BUFFER wrote (the whole buffer)
    bool scriptRan = false;
};

namespace detail {
inline std::function<void(HWND)> *&Script()
{
    static std::function<void(HWND)> *s;
    return s;
}
inline bool &Ran()
{
    static bool r;
    return r;
}
inline void OnSheet(HWND sheet, void *)
{
    Ran() = true;
    if (Script() && *Script())
        (*Script())(sheet);
    // A script that leaves the sheet open ends it with Cancel.
    if (IsWindow(sheet))
        PdTestSheetPressButton(sheet, IDCANCEL);
}
}  // namespace detail

// The printing preferences of the sample printer, from `in` when given.
inline Result OpenPrintingPreferences(std::function<void(HWND sheet)> script, const std::vector<BYTE> *in = nullptr)
{
    Result r;
    HANDLE h = OpenSamplePrinter();
    if (!h)
        return r;
    LONG size = DocumentPropertiesW(nullptr, h, (LPWSTR)PrinterName(), nullptr, nullptr, 0);
    if (size > 0) {
        r.devmode.assign((size_t)size, 0);
        detail::Script() = &script;
        detail::Ran() = false;
        PdTestOnNextDialog(detail::OnSheet, nullptr);
        r.rc = DocumentPropertiesW(nullptr, h, (LPWSTR)PrinterName(), (DEVMODEW *)r.devmode.data(),
                                   in ? (DEVMODEW *)const_cast<BYTE *>(in->data()) : nullptr,
                                   DM_IN_PROMPT | DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0));
        detail::Script() = nullptr;
        r.scriptRan = detail::Ran();
    }
    ClosePrinter(h);
    return r;
}

// The printer properties of the sample printer; rc is 1 when the sheet was
// shown.
inline Result OpenPrinterProperties(std::function<void(HWND sheet)> script)
{
    Result r;
    HANDLE h = OpenSamplePrinter();
    if (!h)
        return r;
    detail::Script() = &script;
    detail::Ran() = false;
    PdTestOnNextDialog(detail::OnSheet, nullptr);
    r.rc = PrinterPropertiesW(nullptr, h) ? 1 : 0;
    detail::Script() = nullptr;
    r.scriptRan = detail::Ran();
    ClosePrinter(h);
    return r;
}

// The preset selection of the private record (kind and name; offsets in
// the record): any change on a page makes it "Untitled", so comparisons of
// what a page wrote leave it out.
inline bool IsPresetSelection(size_t recordOffset)
{
    return recordOffset >= 10471 && recordOffset < 10472 + 64;
}

// The names of the private record's fields that differ between two
// records, leaving out the sheet's printer handle of the moment and the
// preset selection.
inline std::set<std::string> ChangedOemFields(const OEMDEV &a, const OEMDEV &b)
{
    struct Row {
        const char *name;
        unsigned off, size;
    };
#define PREFSHEET_OEM_ROW(R, T, N, A, O, S, K) {#N, O, S},
    static const Row kRows[] = {PD_OEMDEV_FIELDS(PREFSHEET_OEM_ROW, 0)};
#undef PREFSHEET_OEM_ROW
    std::set<std::string> out;
    for (const Row &f : kRows)
        if (strcmp(f.name, "hPrinter") != 0 && !IsPresetSelection(f.off) &&
            memcmp((const BYTE *)&a + f.off, (const BYTE *)&b + f.off, f.size) != 0)
            out.insert(f.name);
    return out;
}

// A field of the private record, named as a test names it.
struct RecordField {
    const char *name;
    size_t at, size;
};

// The parts of two driver DEVMODEs whose bytes differ: "public" for a byte
// of the public part, the named field that holds a private byte, else
// "other@<offset in the record>".  The session's own bytes (the sheet's
// handle up to the orientation, the checksum) and the preset selection are
// left out.
inline std::set<std::string> ChangedDevModeParts(const std::vector<BYTE> &a, const std::vector<BYTE> &b,
                                                 std::initializer_list<RecordField> fields)
{
    const size_t oem = offsetof(OEMDEVMODE, oem);
    std::set<std::string> out;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        if (a[i] == b[i])
            continue;
        if (i < oem) {
            out.insert("public");
            continue;
        }
        const size_t o = i - oem;
        if ((o >= offsetof(OEMDEV, hPrinter) && o < offsetof(OEMDEV, nOrientation)) ||
            o >= offsetof(OEMDEV, dwCheckSum) || IsPresetSelection(o))
            continue;
        std::string name = "other@" + std::to_string(o);
        for (const RecordField &f : fields)
            if (o >= f.at && o < f.at + f.size)
                name = f.name;
        out.insert(name);
    }
    return out;
}

// The page shown now.
inline HWND CurrentPage(HWND sheet)
{
    return (HWND)SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
}

// Switches to the page of that title; the page's window, or null.
inline HWND ShowPage(HWND sheet, const char16_t *title)
{
    if (!PdTestSheetClickTabTitle(sheet, (LPCWSTR)title))
        return nullptr;
    return CurrentPage(sheet);
}

// Shows item `index` of a tab control as a person does, with a click on
// it; whether it is shown now.
inline bool ClickTab(HWND tab, int index)
{
    RECT rc = {};
    if (!SendMessageW(tab, TCM_GETITEMRECT, (WPARAM)index, (LPARAM)&rc))
        return false;
    PdTestClick(tab, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    PdTestPump();
    return SendMessageW(tab, TCM_GETCURSEL, 0, 0) == index;
}

// The tab titles of the sheet, in order.
inline std::vector<std::u16string> PageTitles(HWND sheet)
{
    std::vector<std::u16string> out;
    HWND tab = (HWND)SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0);
    int n = (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR buf[128] = {};
        TCITEMW it = {};
        it.mask = TCIF_TEXT;
        it.pszText = buf;
        it.cchTextMax = 128;
        SendMessageW(tab, TCM_GETITEMW, i, (LPARAM)&it);
        out.push_back((const char16_t *)buf);
    }
    return out;
}

// The tool tip window showing now, or null when none shows.
inline HWND VisibleTip()
{
    for (HWND w = FindWindowW((LPCWSTR)u"tooltips_class32", nullptr); w;
         w = FindWindowExW(nullptr, w, (LPCWSTR)u"tooltips_class32", nullptr))
        if (IsWindowVisible(w))
            return w;
    return nullptr;
}

// A document printed on the sample printer with the DEVMODE, its pages
// drawn by `pages` once the document has started; the job's bytes, or ""
// with the reason in `err` when given, when the printer's DC, the document
// or the job's bytes cannot be had.
inline std::string PrintJob(const std::vector<BYTE> &dm, const char16_t *title, const std::function<void(HDC)> &pages,
                            std::string *err = nullptr)
{
    auto fail = [&](const char *why) {
        if (err)
            *err = why;
        return std::string();
    };
    HDC hdc = CreateDCW(nullptr, PrinterName(), nullptr, (const DEVMODEW *)dm.data());
    if (!hdc)
        return fail("the printer's DC cannot be made");
    DOCINFOW di = {sizeof di, (LPCWSTR)title, nullptr, nullptr, 0};
    const int job = StartDocW(hdc, &di);
    if (job > 0) {
        pages(hdc);
        EndDoc(hdc);
    }
    DeleteDC(hdc);
    if (job <= 0)
        return fail("the document cannot be started");
    const BYTE *data = nullptr;
    size_t cb = 0;
    if (!PdGetJobBytes((DWORD)job, &data, &cb))
        return fail("the job's bytes cannot be read");
    return std::string((const char *)data, cb);
}

}  // namespace prefsheet
