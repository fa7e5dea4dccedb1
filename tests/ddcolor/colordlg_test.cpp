// The colour-setting dialogs of the device module inside the sample
// printer's real printing preferences: the printer added and initialised as
// the spooler does it, the sheet opened through the spooler with the
// build's own modules, and the dialog opened over the current page's
// context by a host that offers every message to the device module's hook
// first (no page of the product opens these templates; the host is the
// test's).  The texts, the constraint check and the icons come from the
// real PDUIPROC that the device module loads beside itself.  A person picks
// entries, clicks boxes and buttons; what OK leaves reaches the sheet's
// DEVMODE.
#include "dlminstall.h"
#include "prefsheet.h"
#include "modelvariant.h"
#include "colordlg.h"
#include "devmode/oemdev.h"
#include "iface/pddevdep_iface.h"
#include "ui/hostsheet.h"
#include "ui/pagectx.h"
#include "pdplat/testapi.h"
#include "pdplat/testapi_controls.h"
#include "../platform_common/uifixture.h"
#include "pdplat/testapi_shell.h"
#include "pdplat/testapi_user.h"
#include "res/pdresid.h"
#include "wintext.h"

#include <gtest/gtest.h>
#include <winddiui.h>

#include <algorithm>
#include <filesystem>

#include <functional>
#include <string.h>
#include <string>
#include <vector>

namespace colour_test {

// ---- the host -------------------------------------------------------------------------

struct Host {
    UINT tmpl = 0;
    PFN_DDProc_DlgProc hook = nullptr;
    int clicks = 0;  // Manage Profiles and Download Manager
    std::function<void(HWND)> onManage;
    // The window id the host gives the dialog before the hook sees it (0:
    // none, as a dialog box has).
    LONG_PTR windowId = 0;
};
Host g_host;

INT_PTR CALLBACK ColourHost(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_INITDIALOG && g_host.windowId)
        SetWindowLongPtrW(h, GWLP_ID, g_host.windowId);
    BOOL handled = FALSE;
    INT_PTR r = g_host.hook ? g_host.hook(g_host.tmpl, h, m, w, l, &handled) : 0;
    if (handled)
        return r;
    if (m == WM_COMMAND && (LOWORD(w) == IDC_MANAGE_PROFILES || LOWORD(w) == IDC_DOWNLOAD_MANAGER)) {
        g_host.clicks++;
        if (LOWORD(w) == IDC_MANAGE_PROFILES && g_host.onManage)
            g_host.onManage(h);
        return TRUE;
    }
    return FALSE;
}

// Opens template tmpl over the context ctx from the device module of the
// driver folder; the script runs once the dialog is shown and ends it.
INT_PTR OpenColourDialog(HWND owner, UINT tmpl, PAGECTX *ctx, const std::function<void(HWND)> &script)
{
    HMODULE dd = LoadLibraryW((LPCWSTR)u"PDDEVDEP.DLL");
    HMODULE res = LoadLibraryW((LPCWSTR)u"PDDLGRES.DLL");
    EXPECT_NE(dd, nullptr);
    EXPECT_NE(res, nullptr);
    if (!dd || !res)
        return -1;
    FARPROC f = GetProcAddress(dd, "DDProc_DlgProc");
    memcpy(&g_host.hook, &f, sizeof f);
    g_host.tmpl = tmpl;
    g_host.clicks = 0;
    static const std::function<void(HWND)> *pending;
    pending = &script;
    bool ran = false;
    PdTestOnNextDialog(
        [](HWND h, void *p) {
            *(bool *)p = true;
            (*pending)(h);
        },
        &ran);
    INT_PTR r = DialogBoxParamW(res, MAKEINTRESOURCEW(tmpl), owner, ColourHost, (LPARAM)ctx);
    EXPECT_TRUE(ran);
    g_host.hook = nullptr;
    FreeLibrary(res);
    FreeLibrary(dd);
    return r;
}

// ---- the printer ---------------------------------------------------------------------

using prefsheet::InitialiseSamplePrinter;

// The printing preferences as a program opens them, with further mode
// flags (DM_NOPERMISSION: the user may not change settings).
prefsheet::Result OpenPreferences(std::function<void(HWND)> script, DWORD extraMode)
{
    if (!extraMode)
        return prefsheet::OpenPrintingPreferences(script);
    prefsheet::Result r;
    HANDLE h = prefsheet::OpenSamplePrinter();
    if (!h)
        return r;
    LONG size = DocumentPropertiesW(nullptr, h, (LPWSTR)prefsheet::PrinterName(), nullptr, nullptr, 0);
    if (size > 0) {
        r.devmode.assign((size_t)size, 0);
        prefsheet::detail::Script() = &script;
        prefsheet::detail::Ran() = false;
        PdTestOnNextDialog(prefsheet::detail::OnSheet, nullptr);
        r.rc = DocumentPropertiesW(nullptr, h, (LPWSTR)prefsheet::PrinterName(), (DEVMODEW *)r.devmode.data(),
                                   nullptr, DM_IN_PROMPT | DM_OUT_BUFFER | extraMode);
        prefsheet::detail::Script() = nullptr;
        r.scriptRan = prefsheet::detail::Ran();
    }
    ClosePrinter(h);
    return r;
}

// The download manager (an outside program) installed where the
// description's "DLFileName" says, and removed.
void InstallDLManager() { ASSERT_TRUE(dlminstall::Install(nullptr)); }
void RemoveDLManager() { dlminstall::Remove(nullptr); }

// ---- controls ----------------------------------------------------------------------------

int ComboCount(HWND h, int id) { return (int)SendDlgItemMessageW(h, id, CB_GETCOUNT, 0, 0); }
int ComboSel(HWND h, int id) { return (int)SendDlgItemMessageW(h, id, CB_GETCURSEL, 0, 0); }
LONG_PTR ComboData(HWND h, int id, int index)
{
    return (LONG_PTR)SendDlgItemMessageW(h, id, CB_GETITEMDATA, (WPARAM)index, 0);
}
std::u16string ComboText(HWND h, int id, int index)
{
    WCHAR buf[300] = {};
    SendDlgItemMessageW(h, id, CB_GETLBTEXT, (WPARAM)index, (LPARAM)buf);
    return (const char16_t *)buf;
}
bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
void Pick(HWND h, int id, int index) { PdTestPickComboIndex(GetDlgItem(h, id), index); }
void Click(HWND h, int id) { PdTestClickControl(GetDlgItem(h, id)); }
std::vector<BYTE> Bytes(const void *p, size_t n) { return std::vector<BYTE>((const BYTE *)p, (const BYTE *)p + n); }

ULONG_PTR LastHelpContext()
{
    DWORD n = PdGetShellCallCount();
    PDSHELLCALL c = {};
    return n && PdGetShellCall(n - 1, &c) ? c.dwData : 0;
}

// The tip of an icon button of the dialog as its tool window holds it.
std::u16string TipOf(HWND dlg, int id)
{
    for (HWND t = FindWindowW((LPCWSTR)u"tooltips_class32", nullptr); t;
         t = FindWindowExW(nullptr, t, (LPCWSTR)u"tooltips_class32", nullptr)) {
        WCHAR buf[600] = {};
        TTTOOLINFOW ti = {};
        ti.cbSize = sizeof ti;
        ti.hwnd = GetDlgItem(dlg, id);
        ti.uId = 0;
        ti.lpszText = buf;
        SendMessageW(t, TTM_GETTEXTW, 600, (LPARAM)&ti);
        if (buf[0])
            return (const char16_t *)buf;
    }
    return u"";
}

// Every list of the colour family.
const int kCombos[] = {IDC_RGBPROF,          IDC_RGB_SOURCE,           IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT,
                       IDC_IMAGE_HALFTONE,   IDC_TEXT_RGB_SOURCE,      IDC_TEXT_COLOR_MATCHING,  IDC_TEXT_GRAY_TREATMENT,
                       IDC_TEXT_HALFTONE,    IDC_SIMULATION_PROFILE,   IDC_CMYK_GRAY_TREATMENT,  IDC_DESTINATION_PROFILE,
                       IDC_GRAPHICS_RGB_SOURCE, IDC_GRAPHICS_COLOR_MATCHING, IDC_GRAPHICS_GRAY_TREATMENT,
                       IDC_GRAPHICS_HALFTONE, IDC_GRAPHICS_DESTINATION_PROFILE, IDC_TEXT_DESTINATION_PROFILE,
                       IDC_IMAGE_DESTINATION_PROFILE};

PROFINFO Profile(const char16_t *name, const char16_t *download, DWORD location = 0)
{
    PROFINFO p = {};
    std::u16string a(name), b(download);
    memcpy(p.szProfileName, a.c_str(), (a.size() + 1) * 2);
    memcpy(p.szDownloadName, b.c_str(), (b.size() + 1) * 2);
    p.dwSrcType = location;
    return p;
}

// One of the sheet's three profile lists (0 RGB sources, 1 simulation, 2
// destinations) replaced as the host's profile management replaces it: a
// new local block of twelve records, the old one freed.
void SetProfiles(PAGECTX *ctx, int which, const std::vector<PROFINFO> &list)
{
    SHEETWORK *w = GetPageWork(ctx);
    ASSERT_NE(w, nullptr);
    BYTE *p = (BYTE *)LocalAlloc(LPTR, 12 * sizeof(PROFINFO));
    ASSERT_NE(p, nullptr);
    ASSERT_LE(list.size(), 12u);
    if (!list.empty())
        memcpy(p, list.data(), list.size() * sizeof(PROFINFO));
    BYTE *old = which == 0 ? w->pRgbProfiles : which == 1 ? w->pSimProfiles : w->pDestProfiles;
    if (old)
        LocalFree(old);
    LONG n = (LONG)list.size();
    switch (which) {
    case 0: w->pRgbProfiles = p; w->nRgbProfiles = n; break;
    case 1: w->pSimProfiles = p; w->nSimProfiles = n; break;
    default: w->pDestProfiles = p; w->nDestProfiles = n; break;
    }
}

const OEMDEV &OemOf(const std::vector<BYTE> &dm) { return ((const OEMDEVMODE *)dm.data())->oem; }

// ---- the fixture ------------------------------------------------------------------------

class ColourDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        ASSERT_TRUE(InitialiseSamplePrinter());
        PdShellReset();
        RemoveDLManager();
    }
    void TearDown() override
    {
        g_host.windowId = 0;
        PdSetModuleAbsent((LPCWSTR)u"PDUIPROC.DLL", FALSE);
        PdMessageBoxReset();
        RemoveDLManager();
        PdShellReset();
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }

    struct Outcome {
        INT_PTR answer = -1;         // the dialog's end value
        prefsheet::Result sheet;     // the sheet closed with OK
    };
    // The printing preferences open; before(ctx) runs on the current page's
    // context, then the colour dialog tmpl opens over it and the script
    // works it; the sheet is closed with OK.
    Outcome Run(UINT tmpl, std::function<void(HWND)> script, std::function<void(PAGECTX *)> before = {},
                DWORD extraMode = 0)
    {
        Outcome o;
        o.sheet = OpenPreferences(
            [&](HWND sheet) {
                HWND page = prefsheet::CurrentPage(sheet);
                ASSERT_NE(page, nullptr);
                ctx_ = (PAGECTX *)GetWindowLongPtrW(page, DWLP_USER);
                ASSERT_NE(ctx_, nullptr);
                if (before)
                    before(ctx_);
                o.answer = OpenColourDialog(page, tmpl, ctx_, script);
                ctx_ = nullptr;
                PdTestSheetPressButton(sheet, IDOK);
            },
            extraMode);
        EXPECT_TRUE(o.sheet.scriptRan);
        return o;
    }
    // The live private record of the open sheet.
    OEMDEV *Oem() { return GetPageOEMDev(ctx_); }
    PAGECTX *Ctx() { return ctx_; }

    PAGECTX *ctx_ = nullptr;
};

// ---- opening -------------------------------------------------------------------------------

// The dialog's texts come from the description through PDUIPROC, the
// constraint check of PDUIPROC marks the download manager's icon, and on a
// printer as the spooler sets it up every list shows the printer's choice.
TEST_F(ColourDialog, OpensWithTheDescriptionsTextsTheConstraintIconsAndTheStoredChoices)
{
    Outcome o = Run(IDD_COLORSETTING, [&](HWND h) {
        EXPECT_EQ(Text(h), u"Colour Settings");
        const std::u16string tip = TipOf(h, IDC_DOWNLOAD_MANAGER_ICON);
        EXPECT_NE(tip.find(u"download manager is not installed"), std::u16string::npos)
            << std::string(tip.begin(), tip.end());
        EXPECT_FALSE(Enabled(h, IDC_DOWNLOAD_MANAGER));
        for (int id : kCombos) {
            if (GetDlgItem(h, id) && IsWindowVisible(GetDlgItem(h, id))) {
                EXPECT_GE(ComboSel(h, id), 0) << id;
            }
        }
        EXPECT_EQ(ComboData(h, IDC_TEXT_HALFTONE, ComboSel(h, IDC_TEXT_HALFTONE)), Oem()->ColorChar.nScreen);
        EXPECT_TRUE(PdTestCaptureWindow(h, DDCOLOR_PICTURES "/colour_128.png"));
        {
            // The stop icon beside the download manager: a red sign over
            // most of the icon's box.
            const uifx::PngRegion icon(DDCOLOR_PICTURES "/colour_128.png", h, GetDlgItem(h, IDC_DOWNLOAD_MANAGER_ICON));
            ASSERT_TRUE(icon.Loaded());
            EXPECT_TRUE(uifx::ReadIconPlace(icon).sign) << "the stop sign over half the icon's width and height";
        }
        Click(h, IDCANCEL);
    });
    EXPECT_EQ(o.answer, 2);
    EXPECT_EQ(o.sheet.rc, IDOK);
}

TEST_F(ColourDialog, WithTheDownloadManagerInstalledItsButtonIsOnAndItsIconQuiet)
{
    InstallDLManager();
    Run(IDD_COLORSETTING_122, [&](HWND h) {
        EXPECT_TRUE(Enabled(h, IDC_DOWNLOAD_MANAGER));
        EXPECT_EQ(TipOf(h, IDC_DOWNLOAD_MANAGER_ICON), u"");
        Click(h, IDC_DOWNLOAD_MANAGER);
        EXPECT_EQ(g_host.clicks, 1);
        Click(h, IDC_MANAGE_PROFILES);
        EXPECT_EQ(g_host.clicks, 2);
        Click(h, IDCANCEL);
    });
}

TEST_F(ColourDialog, Template123TakesItsProcedureFromTheDescriptionsColourDialogType)
{
    struct Case {
        const char *type;
        ULONG_PTR help;
        bool labelsFollowPermission;
    } const cases[] = {{"TYPE3", 6621, false}, {"TYPE1", 6600, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        std::filesystem::path dir = modelvariant::Install(std::string("ddcolour-") + c.type,
                                                          [&](std::string &line, std::ostream &) {
                                                              if (line == "Dlg_ColorSetting = TYPE1")
                                                                  line = std::string("Dlg_ColorSetting = ") + c.type;
                                                          });
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(InitialiseSamplePrinter());
        PdShellReset();
        // A sheet the user may not change: the combos, radio buttons and
        // Default are off; the first procedure leaves labels and groups.
        Run(
            IDD_COLORSETTING_123,
            [&](HWND h) {
                for (int id : {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE,
                               IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE,
                               IDC_GRAPHICS_SAME_AS_IMAGE, IDC_GRAPHICS_SAME_AS_TEXT, IDC_DEFAULT})
                    EXPECT_FALSE(Enabled(h, id)) << id;
                EXPECT_EQ(Enabled(h, IDC_RGB_SOURCE_LABEL), !c.labelsFollowPermission);
                EXPECT_EQ(Enabled(h, IDC_IMAGE_GROUP), !c.labelsFollowPermission);
                EXPECT_TRUE(Enabled(h, IDOK));
                Click(h, IDC_HELPBUTTON);
                EXPECT_EQ(LastHelpContext(), c.help);
                Click(h, IDCANCEL);
            },
            {}, DM_NOPERMISSION);
    }
}

// ---- lists -------------------------------------------------------------------------------

TEST_F(ColourDialog, TheCoreLayoutShowsTheShortRgbListsAndTheSheetsSimulationProfiles)
{
    Run(
        IDD_COLORSETTING_124,
        [&](HWND h) {
            EXPECT_EQ(ComboCount(h, IDC_RGB_SOURCE), 2);
            EXPECT_EQ(ComboCount(h, IDC_TEXT_RGB_SOURCE), 2);
            // The built-in simulations, then the sheet's two profiles.
            const int builtin = ComboCount(h, IDC_SIMULATION_PROFILE) - 2;
            ASSERT_GE(builtin, 1);
            EXPECT_LT(ComboData(h, IDC_SIMULATION_PROFILE, builtin - 1), 128);
            EXPECT_EQ(ComboData(h, IDC_SIMULATION_PROFILE, builtin), 128);
            EXPECT_EQ(ComboText(h, IDC_SIMULATION_PROFILE, builtin), u"SW2 (swop2) ");
            EXPECT_EQ(ComboText(h, IDC_SIMULATION_PROFILE, builtin + 1), u"Plain ");
            Click(h, IDCANCEL);
        },
        [](PAGECTX *ctx) {
            SetProfiles(ctx, 0, {Profile(u"a", u"A"), Profile(u"b", u"B"), Profile(u"c", u"C")});
            SetProfiles(ctx, 1, {Profile(u"swop2", u"SW2"), Profile(u"", u"Plain")});
        });
}

TEST_F(ColourDialog, ProfileChoicesAreFoundAgainByTheirDownloadNameAndOkStoresThem)
{
    Outcome o = Run(
        IDD_COLORSETTING,
        [&](HWND h) {
            int builtinSim = ComboCount(h, IDC_SIMULATION_PROFILE) - 1;
            EXPECT_EQ(ComboSel(h, IDC_SIMULATION_PROFILE), builtinSim);
            EXPECT_EQ(Oem()->nSimProfileMode, 130) << "kept until stored";
            EXPECT_EQ(ComboSel(h, IDC_IMAGE_DESTINATION_PROFILE), 3);
            // A profile that is gone falls back to the automatic entry at once.
            EXPECT_EQ(ComboSel(h, IDC_TEXT_DESTINATION_PROFILE), 0);
            EXPECT_EQ(Oem()->nCharDestColor, 0);
            EXPECT_EQ(Bytes(&Oem()->CharDestSc, sizeof(PROFINFO)), std::vector<BYTE>(sizeof(PROFINFO), 0));
            Click(h, IDOK);
        },
        [](PAGECTX *ctx) {
            SetProfiles(ctx, 1, {Profile(u"Press", u"PRESS")});
            SetProfiles(ctx, 2, {Profile(u"d0", u"D0"), Profile(u"d1", u"D1"), Profile(u"d2", u"D2")});
            OEMDEV *oem = GetPageOEMDev(ctx);
            oem->nSimProfileMode = 130;
            oem->SimProfile = Profile(u"Press", u"press");
            oem->nImageDestColor = 128;
            oem->ImageDestSc = Profile(u"x", u"d2");
            oem->nCharDestColor = 128;
            oem->CharDestSc = Profile(u"gone", u"GONE");
        });
    EXPECT_EQ(o.answer, 1);
    ASSERT_EQ(o.sheet.rc, IDOK);
    const OEMDEV &out = OemOf(o.sheet.devmode);
    EXPECT_EQ(out.nSimProfileMode, 128);
    EXPECT_EQ(std::u16string((const char16_t *)out.SimProfile.szDownloadName), u"PRESS");
    EXPECT_EQ(out.nImageDestColor, 128);
    EXPECT_EQ(std::u16string((const char16_t *)out.ImageDestSc.szDownloadName), u"D2");
}

// The host's profile management changed the lists and tells the dialog.
TEST_F(ColourDialog, TheRefreshMessageRefillsAndDropsARemovedProfile)
{
    g_host.onManage = [](HWND h) {
        SetProfiles((PAGECTX *)GetWindowLongPtrW(h, DWLP_USER), 2, {Profile(u"d0", u"D0")});
        SendMessageW(h, WM_COLORDLG_REFRESH, 0, 0);
    };
    Run(
        IDD_COLORSETTING,
        [&](HWND h) {
            EXPECT_EQ(ComboSel(h, IDC_TEXT_DESTINATION_PROFILE), 2);
            Click(h, IDC_MANAGE_PROFILES);
            EXPECT_EQ(ComboCount(h, IDC_TEXT_DESTINATION_PROFILE), 2);
            EXPECT_EQ(ComboSel(h, IDC_TEXT_DESTINATION_PROFILE), 0);
            EXPECT_EQ(Oem()->nCharDestColor, 0);
            EXPECT_EQ(Oem()->CharDestSc.szDownloadName[0], 0);
            Click(h, IDCANCEL);
        },
        [](PAGECTX *ctx) {
            SetProfiles(ctx, 2, {Profile(u"d0", u"D0"), Profile(u"d1", u"D1")});
            GetPageOEMDev(ctx)->nCharDestColor = 128;
            GetPageOEMDev(ctx)->CharDestSc = Profile(u"d1", u"D1");
        });
    g_host.onManage = nullptr;
}

TEST_F(ColourDialog, ThePlugInLayoutShowsTheLongRgbListsWithTheSheetsProfiles)
{
    // A document sheet of the plug-in layout as its outside host lays it out.
    std::vector<BYTE> doc(sizeof(HOSTDOCSHEET));
    HOSTDOCSHEET *d = (HOSTDOCSHEET *)doc.data();
    HOSTUIPSPARAM uips = {};
    prefsheet::Result first = prefsheet::OpenPrintingPreferences([](HWND s) { PdTestSheetPressButton(s, IDOK); });
    ASSERT_EQ(first.rc, IDOK);
    OEMDEV oem = OemOf(first.devmode);
    d->byLayout = 1;
    d->byKind = HOSTSHEET_DOCUMENT;
    d->pUips = &uips;
    uips.pPrivateDM = &oem;
    std::vector<PROFINFO> rgb = {Profile(u"Adobe", u"ADB", 0)};
    d->Work.pRgbProfiles = (BYTE *)rgb.data();
    d->Work.nRgbProfiles = 1;
    PAGECTX ctx = {};
    ctx.lParam = (LPARAM)d;
    int longRows = 0;
    // The host's permission flag of the document sheet: read-only first.
    for (DWORD flags : {(DWORD)HOSTFLAG_DOC_NOPERMISSION, 0u}) {
        SCOPED_TRACE(flags);
        uips.dwFlags = flags;
        const bool readOnly = flags != 0;
        OpenColourDialog(nullptr, IDD_COLORSETTING_124, &ctx, [&](HWND h) {
            // The built-in sources, then the sheet's profile.
            longRows = ComboCount(h, IDC_RGB_SOURCE) - 1;
            ASSERT_GE(longRows, 1);
            EXPECT_LT(ComboData(h, IDC_RGB_SOURCE, longRows - 1), 256);
            EXPECT_EQ(ComboData(h, IDC_RGB_SOURCE, longRows), 256);
            EXPECT_EQ(Enabled(h, IDC_RGB_SOURCE), !readOnly);
            if (!readOnly)
                Pick(h, IDC_RGB_SOURCE, longRows);
            Click(h, IDOK);
        });
    }
    EXPECT_EQ(oem.nImageRGBColor, 256);
    EXPECT_EQ(std::u16string((const char16_t *)oem.ImageRGBSc.szDownloadName), u"ADB");
}

// ---- changes, OK, Cancel, Default ---------------------------------------------------------------

// A printer whose rules forbid smooth text halftone with vivid text colour
// matching and turn text gray to 4 colour with photographic matching.  The
// control table knows the colour controls as the Quality page's, so the
// host gives the dialog that page's window id and the rules find the
// control that changed.  A forbidden choice is warned of and taken back; a
// choice that changes another setting asks first, and No takes it back.
TEST_F(ColourDialog, AChangeTheRulesRefuseIsTakenBack)
{
    std::filesystem::path dir = modelvariant::Install(
        "ddcolour-rules",
        [](std::string &line, std::ostream &after) {
            if (line.rfind("Cst130 = ", 0) == 0)
                after << "Cst140 = \"Smooth text halftone cannot be used with vivid colour matching.\"\n";
            if (line.rfind("Chg160 = ", 0) == 0)
                after << "Chg161 = \"Text gray treatment is set to 4 Colour for photographic colour matching.\"\n";
        },
        "rule prohibit subject=Text_Halftone target=Text_Smooth if Text_RGBColorMatch == Text_Vivid do prohibit(140)\n"
        "rule depend   subject=Text_RGBGray target=Text_4Color if Text_RGBColorMatch == Text_Photographic do "
        "change(161)");
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(InitialiseSamplePrinter());
    g_host.windowId = IDD_QUALITYPAGE;
    struct Case {
        const char *what;
        int ctrl;
        const char16_t *entry;  // the entry picked
        int answer;             // the answer to the box, 0 for its default
        UINT boxType;
        const char16_t *boxText;
        bool kept;
    } const cases[] = {
        {"forbidden", IDC_TEXT_HALFTONE, u"Smooth", 0, MB_ICONWARNING,
         u"Smooth text halftone cannot be used with vivid colour matching.", false},
        {"change refused", IDC_TEXT_COLOR_MATCHING, u"Photographic", IDNO, MB_ICONQUESTION | MB_YESNO,
         u"Text gray treatment is set to 4 Colour for photographic colour matching.", false},
        {"change accepted", IDC_TEXT_COLOR_MATCHING, u"Photographic", IDYES, MB_ICONQUESTION | MB_YESNO,
         u"Text gray treatment is set to 4 Colour for photographic colour matching.", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PdMessageBoxReset();
        if (c.answer)
            PdQueueMessageBoxAnswer(c.answer);
        OEMDEV before = {}, after = {};
        int shownBefore = -1, shownAfter = -1, picked = -1;
        Outcome o = Run(IDD_COLORSETTING_125, [&](HWND h) {
            before = *Oem();
            shownBefore = ComboSel(h, c.ctrl);
            for (int i = 0; i < ComboCount(h, c.ctrl); i++)
                if (ComboText(h, c.ctrl, i) == c.entry)
                    picked = i;
            ASSERT_GE(picked, 0);
            ASSERT_NE(picked, shownBefore);
            EXPECT_EQ(PdGetMessageBoxCount(), 0u) << "the opening check asks nothing";
            Pick(h, c.ctrl, picked);
            after = *Oem();
            shownAfter = ComboSel(h, c.ctrl);
            Click(h, IDOK);
        });
        ASSERT_EQ(o.answer, 1);
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        PDMESSAGEBOXLOG box = {};
        ASSERT_TRUE(PdGetMessageBox(0, &box));
        const std::u16string text = box.pText ? (const char16_t *)box.pText : u"";
        EXPECT_NE(text.find(c.boxText), std::u16string::npos) << std::string(text.begin(), text.end());
        EXPECT_EQ(box.uType & (MB_ICONMASK | MB_TYPEMASK), c.boxType);
        EXPECT_EQ(shownAfter, c.kept ? picked : shownBefore);
        const OEMDEV &out = OemOf(o.sheet.devmode);
        if (c.ctrl == IDC_TEXT_HALFTONE) {
            EXPECT_EQ(after.ColorChar.nScreen, before.ColorChar.nScreen);
            EXPECT_EQ(out.ColorChar.nScreen, before.ColorChar.nScreen);
        } else {
            EXPECT_EQ(after.ColorChar.nColorChg != before.ColorChar.nColorChg, c.kept);
            EXPECT_EQ(out.ColorChar.nColorChg, after.ColorChar.nColorChg);
            // Yes also turns the text gray treatment to 4 colour; No leaves it.
            EXPECT_EQ(after.ColorChar.nMkBlack != before.ColorChar.nMkBlack, c.kept);
        }
    }
}

// Cancel ends the dialog with 2 and keeps no copy of its own: the runner
// that opens it in the product (PDUIPROC's MyPageDialogBox) puts back what
// it opened with (the sweep's CancelEverywhere reads that through the real
// sheet); this host opens it bare, so the record keeps the choices, and the
// sheet's saved copy is the sheet's and stays as it was.
TEST_F(ColourDialog, CancelEndsWithTwoAndLeavesTheSheetsSavedCopy)
{
    std::vector<BYTE> before, after, sheetCopy, sheetCopyAfter;
    Outcome o = Run(
        IDD_COLORSETTING,
        [&](HWND h) {
            before = Bytes(Oem(), sizeof(OEMDEV));
            sheetCopy = Bytes(GetPageSavedOEMDev(Ctx()), sizeof(OEMDEV));
            Pick(h, IDC_IMAGE_COLOR_MATCHING, 0);
            Pick(h, IDC_SIMULATION_PROFILE, ComboCount(h, IDC_SIMULATION_PROFILE) - 1);
            Pick(h, IDC_TEXT_HALFTONE, 1);
            Click(h, IDC_MATCH_PAPER_COLOR);
            EXPECT_NE(Bytes(Oem(), sizeof(OEMDEV)), before);
            Click(h, IDCANCEL);
            after = Bytes(Oem(), sizeof(OEMDEV));
            sheetCopyAfter = Bytes(GetPageSavedOEMDev(Ctx()), sizeof(OEMDEV));
        },
        [](PAGECTX *ctx) { SetProfiles(ctx, 1, {Profile(u"s", u"S")}); });
    EXPECT_EQ(o.answer, 2);
    EXPECT_NE(after, before) << "the hook itself puts nothing back";
    EXPECT_EQ(sheetCopyAfter, sheetCopy);
}

TEST_F(ColourDialog, AChoiceMadeInTheDialogReachesTheSheetsDevmode)
{
    LONG chosen = -1;
    Outcome o = Run(IDD_COLORSETTING_125, [&](HWND h) {
        int other = ComboSel(h, IDC_TEXT_HALFTONE) == 0 ? 1 : 0;
        Pick(h, IDC_TEXT_HALFTONE, other);
        chosen = (LONG)ComboData(h, IDC_TEXT_HALFTONE, other);
        Click(h, IDOK);
    });
    EXPECT_EQ(o.answer, 1);
    ASSERT_EQ(o.sheet.rc, IDOK);
    EXPECT_EQ(OemOf(o.sheet.devmode).ColorChar.nScreen, chosen);
}

TEST_F(ColourDialog, GraphicsAsImageTakeTheImageFieldsAndNoGrayWithoutItsControl)
{
    Outcome o = Run(
        IDD_COLORSETTING_125,
        [&](HWND h) {
            Click(h, IDC_GRAPHICS_SAME_AS_IMAGE);
            Click(h, IDOK);
        },
        [](PAGECTX *ctx) {
            GetPageOEMDev(ctx)->nColorGraphics = 0;
            GetPageOEMDev(ctx)->ColorChar.nMkBlack = 1;
        });
    ASSERT_EQ(o.answer, 1);
    const OEMDEV &out = OemOf(o.sheet.devmode);
    EXPECT_EQ(out.nColorGraphics, 1);
    EXPECT_EQ(out.ColorGraphics.nMkBlack, 0);
    EXPECT_EQ(out.ColorGraphics.nColorChg, out.ColorImage.nColorChg);
    EXPECT_EQ(out.ColorGraphics.nScreen, out.ColorImage.nScreen);
}

TEST_F(ColourDialog, OkKeepsAValueTheListDoesNotHold)
{
    BYTE kept = 0;
    Run(
        IDD_COLORSETTING_2507,
        [&](HWND h) {
            EXPECT_EQ(ComboSel(h, IDC_IMAGE_GRAY_TREATMENT), -1);
            Click(h, IDOK);
            kept = Oem()->ColorImage.nMkBlack;
        },
        [](PAGECTX *ctx) { GetPageOEMDev(ctx)->ColorImage.nMkBlack = 7; });
    EXPECT_EQ(kept, 7);
}

// Default on a printer as the spooler sets it up: every list the member
// shows holds the default's value, for every member.
TEST_F(ColourDialog, DefaultShowsValuesTheListsOffer)
{
    for (UINT tmpl : {IDD_COLORSETTING_122, IDD_COLORSETTING_123, IDD_COLORSETTING_124, IDD_COLORSETTING_125,
                      IDD_COLORSETTING, IDD_COLORSETTING_PSPROFILE, IDD_COLORSETTING_2506, IDD_COLORSETTING_2507,
                      IDD_COLORSETTING_2508, IDD_COLORSETTING_2529, IDD_COLORSETTING_2530}) {
        SCOPED_TRACE(tmpl);
        Run(tmpl, [&](HWND h) {
            // Away from every default first.
            for (int id : kCombos)
                if (GetDlgItem(h, id) && IsWindowEnabled(GetDlgItem(h, id)) && ComboCount(h, id) > 1)
                    Pick(h, id, ComboSel(h, id) == 0 ? 1 : 0);
            Click(h, IDC_DEFAULT);
            for (int id : kCombos) {
                if (GetDlgItem(h, id) && IsWindowVisible(GetDlgItem(h, id))) {
                    EXPECT_GE(ComboSel(h, id), 0) << id;
                }
            }
            Click(h, IDCANCEL);
        });
    }
}

TEST_F(ColourDialog, DefaultCopiesTheMembersFieldsOnly)
{
    // 2506: the graphics destination record comes back although no control
    // shows it; its mode stays.  An RGB source the list lacks falls back to
    // entry 0.
    OEMDEV def = {};
    Outcome o = Run(
        IDD_COLORSETTING_2506,
        [&](HWND h) {
            EXPECT_EQ(ComboSel(h, IDC_GRAPHICS_RGB_SOURCE), 0);
            EXPECT_EQ(Oem()->nGraphicsRGBColor, ComboData(h, IDC_GRAPHICS_RGB_SOURCE, 0));
            Click(h, IDC_DEFAULT);
            Click(h, IDOK);
            def = *Oem();
        },
        [](PAGECTX *ctx) {
            OEMDEV *oem = GetPageOEMDev(ctx);
            oem->GraphDestSc = Profile(u"x", u"X");
            oem->nGraphDestColor = 128;
            oem->nGraphicsRGBColor = 5;
            oem->nSimCMYKGray = 2;
        });
    ASSERT_EQ(o.answer, 1);
    EXPECT_EQ(def.GraphDestSc.szDownloadName[0], 0);
    EXPECT_EQ(def.nGraphDestColor, 128);
    EXPECT_EQ(def.nSimCMYKGray, 2);
    // 2529: all three groups, although only the halftones are shown.
    std::vector<BYTE> groups;
    o = Run(
        IDD_COLORSETTING_2529,
        [&](HWND h) {
            Click(h, IDC_DEFAULT);
            groups = Bytes(&Oem()->ColorImage, 12);
            Click(h, IDOK);
        },
        [](PAGECTX *ctx) { memset(&GetPageOEMDev(ctx)->ColorImage, 9, 12); });
    EXPECT_EQ(std::count(groups.begin(), groups.end(), 9), 0);
}

TEST_F(ColourDialog, EdgeBoxesOf2505WaitForOk)
{
    BYTE during = 9;
    Outcome o = Run(
        IDD_COLORSETTING_PSPROFILE,
        [&](HWND h) {
            Click(h, IDC_TEXT_EDGE_ENHANCEMENT);
            EXPECT_EQ(IsDlgButtonChecked(h, IDC_TEXT_EDGE_ENHANCEMENT), BST_CHECKED);
            during = Oem()->nTextEdge;
            Click(h, IDOK);
        },
        [](PAGECTX *ctx) { GetPageOEMDev(ctx)->nTextEdge = 0; });
    EXPECT_EQ(during, 0);
    ASSERT_EQ(o.sheet.rc, IDOK);
    EXPECT_EQ(OemOf(o.sheet.devmode).nTextEdge, 1);
}

TEST_F(ColourDialog, AReadOnlySheetLeavesOnlyTheTextSourceLabelAndTheButtonsOn)
{
    Run(
        IDD_COLORSETTING_122,
        [&](HWND h) {
            for (int id : {IDC_IMAGE_GROUP, IDC_RGB_SOURCE_LABEL, IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING,
                           IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING,
                           IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_GRAPHICS_SAME_AS_IMAGE,
                           IDC_GRAPHICS_SAME_AS_TEXT, IDC_SIMULATION_PROFILE, IDC_MATCH_PAPER_COLOR,
                           IDC_CMYK_GRAY_TREATMENT, IDC_DESTINATION_PROFILE, IDC_MANAGE_PROFILES, IDC_DOWNLOAD_MANAGER,
                           IDC_DEFAULT})
                EXPECT_FALSE(Enabled(h, id)) << id;
            for (int id : {IDC_TEXT_RGB_SOURCE_LABEL, IDOK, IDCANCEL, IDC_HELPBUTTON})
                EXPECT_TRUE(Enabled(h, id)) << id;
            EXPECT_TRUE(PdTestCaptureWindow(h, DDCOLOR_PICTURES "/colour_122_readonly.png"));
            Click(h, IDCANCEL);
        },
        {}, DM_NOPERMISSION);
}

// Without PDUIPROC beside it the dialog still works: no texts replaced, no
// constraint run, a box clicked is stored.
TEST_F(ColourDialog, WithoutTheInterfaceModuleTheDialogStillWorks)
{
    Outcome o = Run(
        IDD_COLORSETTING_2506,
        [&](HWND h) {
            EXPECT_EQ(Text(h), u"Color Setting");
            EXPECT_EQ(TipOf(h, IDC_DOWNLOAD_MANAGER_ICON), u"");
            Click(h, IDC_EDGE_ENHANCEMENT);
            EXPECT_EQ(Oem()->nImgEdge, 1);
            Click(h, IDOK);
            PdSetModuleAbsent((LPCWSTR)u"PDUIPROC.DLL", FALSE);
        },
        [](PAGECTX *ctx) {
            GetPageOEMDev(ctx)->nImgEdge = 0;
            PdSetModuleAbsent((LPCWSTR)u"PDUIPROC.DLL", TRUE);
        });
    ASSERT_EQ(o.answer, 1);
    EXPECT_EQ(OemOf(o.sheet.devmode).nImgEdge, 1);
}

}  // namespace colour_test
