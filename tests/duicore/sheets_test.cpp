// The document and printer property sheets as an application and the
// printers folder open them: DocumentPropertiesW with DM_IN_PROMPT and
// PrinterPropertiesW through the platform's spooler and compstui, with a
// stand-in PDUIPROC whose three page procedures work on real templates of
// PDDLGRES (the other six pages are left out) and a stand-in PDDEVDEP that
// answers the option acquisition from a script.  A person switches pages,
// changes controls and presses OK or Cancel.
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "devmode/devdmode.h"
#include "res/pdresid.h"
#include "mods/acqdev.h"
#include "pdplat/testapi.h"

#include <compstui.h>
#include <commctrl.h>
#include <winddiui.h>
#include "../support/binfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const WCHAR kPrinter[] = WSTR("XL Sheets");
const size_t kDevModeSize = 10808;

// The build's modules with the stand-in PDUIPROC and PDDEVDEP in place of
// the real ones.
std::string SheetFolder()
{
    static std::string dir;
    if (!dir.empty())
        return dir;
    dir = CopyBinFolderWithout(PD_BIN_DIR, "pdsheets", {"PDUIPROC.DLL", "PDDEVDEP.DLL"});
    if (dir.empty())
        return dir;
    fs::copy_file(std::string(SHEET_MOD_DIR) + "/PDUIPROC.DLL", dir + "/PDUIPROC.DLL");
    fs::copy_file(std::string(DUICORE_MOD_DIR) + "/PDDEVDEP.DLL", dir + "/PDDEVDEP.DLL");
    std::atexit([] { fs::remove_all(dir); });
    return dir;
}

std::string PngPath(const char *name)
{
    return std::string(SHEETS_PNG_DIR) + "/" + name;
}

// What a handler saw of a sheet.
struct Seen {
    std::vector<std::u16string> tabs;
    std::u16string caption;
    int outside = -1;
};

void ReadTabs(HWND sheet, Seen *seen)
{
    HWND tab = (HWND)SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0);
    int n = (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
    seen->tabs.clear();
    for (int i = 0; i < n; i++) {
        WCHAR text[80] = {};
        TCITEMW it = {};
        it.mask = TCIF_TEXT;
        it.pszText = text;
        it.cchTextMax = 80;
        SendMessageW(tab, TCM_GETITEMW, (WPARAM)i, (LPARAM)&it);
        seen->tabs.push_back(text);
    }
    WCHAR caption[120] = {};
    GetWindowTextW(sheet, caption, 120);
    seen->caption = caption;
}

HWND CurrentPage(HWND sheet)
{
    return (HWND)SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
}

// The controls of a page that stick out of the page or out of the sheet's
// client area (the page templates have a font of their own).
int ControlsOutside(HWND sheet, HWND page)
{
    RECT pr, sr;
    GetWindowRect(page, &pr);
    GetClientRect(sheet, &sr);
    MapWindowPoints(sheet, nullptr, (POINT *)&sr, 2);
    int n = 0;
    if (pr.left < sr.left || pr.top < sr.top || pr.right > sr.right || pr.bottom > sr.bottom)
        ++n;
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        if (IsWindowVisible(c) && (r.left < pr.left || r.top < pr.top || r.right > pr.right || r.bottom > pr.bottom))
            ++n;
    }
    return n;
}

// Copies typed into the Basics page's field: the old text goes first.
void TypeCopies(HWND page, const char16_t *text)
{
    PdTestClickControl(GetDlgItem(page, IDC_COPIES));
    PdTestKey(VK_END, 0);
    for (int i = 0; i < 4; i++)
        PdTestKey(VK_BACK, 0);
    PdTestType(text);
}

OEMDEVMODE *Dm(std::vector<BYTE> &b)
{
    return (OEMDEVMODE *)b.data();
}

class Sheets : public ::testing::Test {
protected:
    HANDLE hPrinter = nullptr;
    HMODULE hDev = nullptr;
    HMODULE hProc = nullptr;

    void SetUp() override
    {
        std::string dir = SheetFolder();
        ASSERT_FALSE(dir.empty());
        PdSetDriverDir(dir.c_str());
        PdRegistryReset();
        PdSpoolReset();
        PdTestDialogReset();
        PdMessageBoxReset();
        PdTestSheetLogReset();
        ASSERT_TRUE(PdAddPrinter(kPrinter, WSTR("IP_192.0.2.9"), WSTR("PCL XL Driver"), TRUE));
        PRINTER_DEFAULTSW pd = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW((LPWSTR)kPrinter, &hPrinter, &pd));
        // The stand-ins the driver loads, held here to script and read them.
        hProc = LoadLibraryW(ConfigSibling(WSTR("PDUIPROC.DLL")).c_str());
        hDev = LoadLibraryW(ConfigSibling(WSTR("PDDEVDEP.DLL")).c_str());
        ASSERT_NE(hProc, nullptr);
        ASSERT_NE(hDev, nullptr);
        Script(nullptr);
    }
    void TearDown() override
    {
        if (hDev)
            FreeLibrary(hDev);
        if (hProc)
            FreeLibrary(hProc);
        if (hPrinter)
            ClosePrinter(hPrinter);
        PdTestDialogReset();
        PdSpoolReset();
    }
    // A file beside the printer's configuration module.
    std::u16string ConfigSibling(LPCWSTR name)
    {
        DWORD need = 0;
        GetPrinterDriverW(hPrinter, nullptr, 2, nullptr, 0, &need);
        std::vector<BYTE> info(need);
        EXPECT_TRUE(GetPrinterDriverW(hPrinter, nullptr, 2, info.data(), need, &need));
        std::u16string path = ((DRIVER_INFO_2W *)info.data())->pConfigFile;
        return path.substr(0, path.find_last_of(u'\\') + 1) + name;
    }
    std::string ProcLog()
    {
        typedef const char *(*PFN)(void);
        PFN f = (PFN)(void *)GetProcAddress(hProc, "SheetProcGetLog");
        return f ? f() : "?";
    }
    // Mode, permission and layout word of the sheet the last page saw.
    std::vector<LONG> SheetSeen()
    {
        typedef void (*PFN)(LONG *);
        PFN f = (PFN)(void *)GetProcAddress(hProc, "SheetProcGetSheet");
        std::vector<LONG> v(3, -9);
        if (f)
            f(v.data());
        return v;
    }
    void Script(const ACQDEVSCRIPT *s)
    {
        PFN_AcqDevSetScript f = (PFN_AcqDevSetScript)(void *)GetProcAddress(hDev, "AcqDevSetScript");
        ASSERT_NE(f, nullptr);
        f(s);
    }
    std::string DevLog()
    {
        PFN_AcqDevGetLog f = (PFN_AcqDevGetLog)(void *)GetProcAddress(hDev, "AcqDevGetLog");
        return f ? f() : "?";
    }
    std::vector<BYTE> Block()
    {
        std::vector<BYTE> b(DEVDMODE_SIZE, 0);
        DWORD type = 0, need = 0;
        EXPECT_EQ(GetPrinterDataW(hPrinter, (LPWSTR)WSTR("Private DevMode01"), &type, b.data(), 1024, &need),
                  (DWORD)ERROR_SUCCESS);
        EXPECT_EQ(GetPrinterDataW(hPrinter, (LPWSTR)WSTR("Private DevMode02"), &type, b.data() + 1024, 220, &need),
                  (DWORD)ERROR_SUCCESS);
        return b;
    }
    DEVOPTION StoredOptions()
    {
        std::vector<BYTE> b = Block();
        DEVOPTION d;
        memcpy(&d, b.data() + offsetof(DEVDMODE, DevOption), sizeof d);
        return d;
    }
    LONG Prompt(std::vector<BYTE> &out, std::vector<BYTE> *in)
    {
        return DocumentPropertiesW(nullptr, hPrinter, (LPWSTR)kPrinter, (PDEVMODEW)out.data(),
                                   in ? (PDEVMODEW)in->data() : nullptr,
                                   DM_IN_PROMPT | DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0));
    }
};

}  // namespace

// The document sheet shows the two pages the stand-in has, in the list's
// order with their titles; the person types copies, ticks collation, goes
// to the Other page and ticks the e-mail notice: OK hands all of it back in
// a DEVMODE the driver takes again.
TEST_F(Sheets, DocumentSheetOkWritesTheSettingsBack)
{
    static Seen seen;
    PdTestOnNextDialog(
        [](HWND sheet, void *) {
            ReadTabs(sheet, &seen);
            PdTestCaptureWindow(sheet, PngPath("document-sheet.png").c_str());
            HWND page = CurrentPage(sheet);
            seen.outside = ControlsOutside(sheet, page);
            TypeCopies(page, u"3");
            PdTestClickControl(GetDlgItem(page, IDC_COLLATE));
            ASSERT_TRUE(PdTestSheetClickTabTitle(sheet, u"Other"));
            PdTestClickControl(GetDlgItem(CurrentPage(sheet), IDC_EMAILNOTIFY));
            PdTestSheetPressButton(sheet, IDOK);
        },
        nullptr);
    std::vector<BYTE> out(kDevModeSize, 0);
    ASSERT_EQ(Prompt(out, nullptr), IDOK);
    EXPECT_EQ(seen.tabs, (std::vector<std::u16string>{u"Basics", u"Other"}));
    // The page is shown whole: nothing of it lies outside the sheet.
    EXPECT_EQ(seen.outside, 0);
    EXPECT_EQ(ProcLog(), "basics:init basics:active other:init other:active basics:apply other:apply");

    const OEMDEVMODE *o = Dm(out);
    EXPECT_EQ(o->dmPublic.dmSpecVersion, 0x401);
    EXPECT_EQ(o->dmPublic.dmDriverExtra, kDevModeSize - sizeof(DEVMODEW));
    EXPECT_EQ(o->dmPublic.dmCopies, 3);
    EXPECT_EQ(o->dmPublic.dmCollate, DMCOLLATE_TRUE);
    EXPECT_EQ(o->oem.nCopies, 3);
    EXPECT_EQ(o->oem.bEmailNotify, 1);
    EXPECT_EQ(o->dwSignature, DRVDEVMODE_SIGNATURE);
    EXPECT_EQ(o->oem.dwCheckSum, CalcOEMDevChecksum(&o->oem));
    // The next sheet opens on what came back.
    static WORD copiesShown;
    PdTestOnNextDialog(
        [](HWND sheet, void *) {
            BOOL ok = FALSE;
            copiesShown = (WORD)GetDlgItemInt(CurrentPage(sheet), IDC_COPIES, &ok, FALSE);
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        nullptr);
    std::vector<BYTE> again(kDevModeSize, 0);
    EXPECT_EQ(Prompt(again, &out), IDCANCEL);
    EXPECT_EQ(copiesShown, 3);
}

// Cancel after changes on both pages leaves the caller's DEVMODE byte for
// byte, whatever it held.
TEST_F(Sheets, CancelLeavesTheCallersDevMode)
{
    PdTestOnNextDialog(
        [](HWND sheet, void *) {
            TypeCopies(CurrentPage(sheet), u"7");
            PdTestSheetClickTab(sheet, 1);
            PdTestClickControl(GetDlgItem(CurrentPage(sheet), IDC_EMAILNOTIFY));
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        nullptr);
    std::vector<BYTE> out(kDevModeSize);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = (BYTE)(i * 7 + 1);
    const std::vector<BYTE> before = out;
    EXPECT_EQ(Prompt(out, nullptr), IDCANCEL);
    EXPECT_TRUE(out == before);
}

// The printer sheet: the stand-in's one printer page (the Configure page is
// left out) with its too long title cut to 47 characters; OK stores the
// device block, tells every window and publishes the printer.  A printer
// without a DEVMODE gets one when the sheet opens.
TEST_F(Sheets, PrinterSheetSavesTheDeviceBlock)
{
    ASSERT_EQ(PdGetPrinterDevMode(kPrinter, FALSE, nullptr, 0), 0u);
    static Seen seen;
    static UINT shown;
    PdTestOnNextDialog(
        [](HWND sheet, void *) {
            ReadTabs(sheet, &seen);
            PdTestCaptureWindow(sheet, PngPath("printer-sheet.png").c_str());
            HWND page = CurrentPage(sheet);
            shown = IsDlgButtonChecked(page, IDC_DISPLAY_CONSTRAINT_MESSAGE);
            PdTestClickControl(GetDlgItem(page, IDC_DISPLAY_CONSTRAINT_MESSAGE));
            PdTestSheetPressButton(sheet, IDOK);
        },
        nullptr);
    const DWORD broadcasts = PdTestGetBroadcastCount();
    ASSERT_TRUE(PrinterPropertiesW(nullptr, hPrinter));
    ASSERT_EQ(seen.tabs.size(), 1u);
    EXPECT_EQ(seen.tabs[0], std::u16string(u"Settings of the printer and of its connection to the net").substr(0, 47));
    EXPECT_EQ(ProcLog(), "settings:init settings:active settings:apply");
    EXPECT_EQ(StoredOptions().nDisplayConstMsg, shown == BST_CHECKED ? 0 : 1);
    ASSERT_EQ(PdTestGetBroadcastCount(), broadcasts + 1);
    PDBROADCASTLOG b = {};
    ASSERT_TRUE(PdTestGetBroadcast(broadcasts, &b));
    EXPECT_EQ(b.message, (UINT)WM_DEVMODECHANGE);
    EXPECT_EQ(std::u16string(b.pText ? b.pText : u""), std::u16string(kPrinter));
    DWORD action = 0, calls = 0;
    ASSERT_TRUE(PdGetLastPrinterSetInfo(kPrinter, &action, &calls));
    EXPECT_EQ(action, (DWORD)DSPRINT_UPDATE);
    EXPECT_EQ(calls, 1u);
    EXPECT_GT(PdGetPrinterDevMode(kPrinter, FALSE, nullptr, 0), 0u);
}

// The driver's own PrinterProperties: a user who may not change the
// printer gets the sheet read-only; the answer is whether OK ended it.
TEST_F(Sheets, PrinterPropertiesExport)
{
    typedef BOOL(WINAPI * PFN_PrinterProperties)(HWND, HANDLE);
    HMODULE ui = LoadLibraryW(ConfigSibling(WSTR("PDUICORE.DLL")).c_str());
    ASSERT_NE(ui, nullptr);
    PFN_PrinterProperties props = (PFN_PrinterProperties)(void *)GetProcAddress(ui, "PrinterProperties");
    ASSERT_NE(props, nullptr);
    PdTestOnNextDialog([](HWND sheet, void *) { PdTestSheetPressButton(sheet, IDOK); }, nullptr);
    EXPECT_TRUE(props(nullptr, hPrinter));
    EXPECT_EQ(ProcLog(), "settings:init settings:active settings:apply");

    ASSERT_TRUE(PdSetPrinterAdmin(kPrinter, FALSE));
    HANDLE user = nullptr;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)kPrinter, &user, nullptr));
    PdTestOnNextDialog([](HWND sheet, void *) { PdTestSheetPressButton(sheet, IDCANCEL); }, nullptr);
    EXPECT_FALSE(props(nullptr, user));
    EXPECT_EQ(ProcLog(), "settings:init settings:active settings:apply settings:init-read-only settings:active");
    ClosePrinter(user);
    FreeLibrary(ui);
}

// With automatic acquisition on, the printer sheet asks the device when it
// opens: what moved is stored and announced before the pages show it; a
// device that does not answer leaves the stored options.
TEST_F(Sheets, PrinterSheetAcquiresTheInstalledOptions)
{
    // A first sheet initialises the printer (the device did not answer);
    // acquisition is on in its device block.
    PdTestOnNextDialog([](HWND sheet, void *) { PdTestSheetPressButton(sheet, IDOK); }, nullptr);
    ASSERT_TRUE(PrinterPropertiesW(nullptr, hPrinter));
    std::vector<BYTE> block = Block();
    DEVOPTION *d = (DEVOPTION *)(block.data() + offsetof(DEVDMODE, DevOption));
    d->bAutoAcquisition = 1;
    ASSERT_EQ(SetPrinterDataW(hPrinter, (LPWSTR)WSTR("Private DevMode01"), REG_BINARY, block.data(), 1024),
              (DWORD)ERROR_SUCCESS);

    // The device is not there: nothing is stored at the opening.
    ACQDEVSCRIPT s = {};
    Script(&s);
    PdTestOnNextDialog([](HWND sheet, void *) { PdTestSheetPressButton(sheet, IDCANCEL); }, nullptr);
    DWORD broadcasts = PdTestGetBroadcastCount();
    EXPECT_TRUE(PrinterPropertiesW(nullptr, hPrinter));
    EXPECT_EQ(DevLog(), "address");
    EXPECT_EQ(PdTestGetBroadcastCount(), broadcasts);
    EXPECT_TRUE(Block() == block);

    // The device answers: its tray 1 holds Letter.
    strcpy(s.szAddress, "192.0.2.9");
    s.bBdcLib = s.bAnswers = s.bTakesPart = s.bOptionsOk = s.bTraysOk = TRUE;
    s.pszTrays = "InTray1=8half11,,,,,";
    Script(&s);
    PdTestOnNextDialog([](HWND sheet, void *) { PdTestSheetPressButton(sheet, IDCANCEL); }, nullptr);
    broadcasts = PdTestGetBroadcastCount();
    EXPECT_TRUE(PrinterPropertiesW(nullptr, hPrinter));
    EXPECT_NE(DevLog().find("trays(5:InTray1"), std::string::npos) << DevLog();
    DEVOPTION now = StoredOptions();
    EXPECT_STREQ(now.TrayInfo[0].szKey, "InTray1");
    EXPECT_EQ(now.TrayInfo[0].nPaperSize, 1);
    EXPECT_EQ(PdTestGetBroadcastCount(), broadcasts + 1);
}

// The sheet mode the pages see follows the caller's fMode; a user without
// the right to change the printer gets a read-only printer sheet.  The
// first document sheet stores the user's Excel job control default.
TEST_F(Sheets, SheetModesAndPermission)
{
    struct Case {
        DWORD fMode;
        LONG mode, permission;
    };
    const Case cases[] = {
        {0, 0, 1},
        {DM_ADVANCED, 1, 1},
        {DM_USER_DEFAULT, 2, 1},
        {DM_ADVANCED | DM_USER_DEFAULT, 1, 1},
        {DM_USER_DEFAULT | DM_NOPERMISSION, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fMode);
        PdTestOnNextDialog([](HWND sheet, void *) { PdTestSheetPressButton(sheet, IDCANCEL); }, nullptr);
        std::vector<BYTE> out(kDevModeSize, 0);
        EXPECT_EQ(DocumentPropertiesW(nullptr, hPrinter, (LPWSTR)kPrinter, (PDEVMODEW)out.data(), nullptr,
                                      DM_IN_PROMPT | DM_OUT_BUFFER | c.fMode),
                  IDCANCEL);
        EXPECT_EQ(SheetSeen(), (std::vector<LONG>{c.mode, c.permission, 0}));
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, WSTR("Software\\VARDEN TOLMIRA\\PCL XL Driver\\XL Sheets"), 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD value = 7, type = 0, cb = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, WSTR("ExcelJobCtrl"), nullptr, &type, (LPBYTE)&value, &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(value, 0u);
    RegCloseKey(key);

    PdTestOnNextDialog([](HWND sheet, void *) { PdTestSheetPressButton(sheet, IDCANCEL); }, nullptr);
    ASSERT_TRUE(PrinterPropertiesW(nullptr, hPrinter));
    EXPECT_EQ(SheetSeen(), (std::vector<LONG>{3, 1, 0x100}));
    ASSERT_TRUE(PdSetPrinterAdmin(kPrinter, FALSE));
    HANDLE user = nullptr;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)kPrinter, &user, nullptr));
    PdTestOnNextDialog([](HWND sheet, void *) { PdTestSheetPressButton(sheet, IDCANCEL); }, nullptr);
    ASSERT_TRUE(PrinterPropertiesW(nullptr, user));
    EXPECT_EQ(SheetSeen(), (std::vector<LONG>{3, 0, 0x100}));
    ClosePrinter(user);
}

// A printer installed with automatic acquisition on (the sample's default)
// asks its device once, at the installation event, and stores what the
// device answered in its device block.
TEST_F(Sheets, InstallationAsksTheDevice)
{
    ACQDEVSCRIPT s = {};
    strcpy(s.szAddress, "192.0.2.9");
    s.bBdcLib = s.bAnswers = s.bTakesPart = s.bOptionsOk = s.bTraysOk = TRUE;
    s.pszTrays = "InTray2=8half11,,,,,";
    Script(&s);
    HMODULE ui = LoadLibraryW(ConfigSibling(WSTR("PDUICORE.DLL")).c_str());
    ASSERT_NE(ui, nullptr);
    PFN_DrvPrinterEvent event = (PFN_DrvPrinterEvent)(void *)GetProcAddress(ui, "DrvPrinterEvent");
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(event((LPWSTR)kPrinter, PRINTER_EVENT_INITIALIZE, PRINTER_EVENT_FLAG_NO_UI, 0));
    EXPECT_EQ(DevLog(), "address bdc comm options(12) trays(5:InTray1,InTray2,InTray3,InTray4,InTrayManual)");
    DEVOPTION d = StoredOptions();
    EXPECT_TRUE(d.bAutoAcquisition);
    EXPECT_STREQ(d.TrayInfo[1].szKey, "InTray2");
    EXPECT_EQ(d.TrayInfo[1].nPaperSize, 1);
    FreeLibrary(ui);
}
