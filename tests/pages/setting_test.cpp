// The Setting page of the sample printer's real printer properties: its
// switches reach the printer-wide device block, a user without the right
// to change the printer changes none of them, and its button opens the
// Custom Paper Setting dialog.
#include "panepicture.h"
#include "namedprinter.h"
#include "prefsheet.h"
#include "devmode/devdmode.h"
#include "pdplat/testapi_kernel.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"

#include "compile.h"
#include "iface/pduiproc_iface.h"
#include "constraints/constr.h"
#include "constraints/constrcheck.h"
#include "constraints/constrctl.h"
#include "model/dmservices.h"
#include "model/uistart.h"
#include "ui/pagectx.h"
#include "uiproc.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>
#include <fstream>
#include <map>
#include <memory>
#include <unistd.h>

namespace setting_test {

const char16_t *const kSettingTitles[] = {u"Settings", u"Setting"};

HWND ShowSettingPage(HWND sheet)
{
    for (const char16_t *t : kSettingTitles)
        if (HWND p = prefsheet::ShowPage(sheet, t))
            return p;
    return nullptr;
}

DEVOPTION StoredDevOption()
{
    DEVDMODE block;
    memset(&block, 0, sizeof block);
    HANDLE h = prefsheet::OpenSamplePrinter();
    EXPECT_EQ(ReadPrinterDevDMode(h, &block), (DWORD)ERROR_SUCCESS);
    ClosePrinter(h);
    return block.DevOption;
}

bool Checked(HWND page, int id)
{
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

bool Enabled(HWND page, int id)
{
    return IsWindowEnabled(GetDlgItem(page, id)) != FALSE;
}

bool Visible(HWND page, int id)
{
    return IsWindowVisible(GetDlgItem(page, id)) != FALSE;
}

// The printer properties opened by a user who may only print: the sheet
// is shown read-only.
prefsheet::Result OpenAsUser(std::function<void(HWND)> script)
{
    prefsheet::Result r;
    PRINTER_DEFAULTSW pd = {nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE h = nullptr;
    if (!OpenPrinterW((LPWSTR)prefsheet::PrinterName(), &h, &pd))
        return r;
    prefsheet::detail::Script() = &script;
    prefsheet::detail::Ran() = false;
    PdTestOnNextDialog(prefsheet::detail::OnSheet, nullptr);
    r.rc = PrinterPropertiesW(nullptr, h) ? 1 : 0;
    prefsheet::detail::Script() = nullptr;
    r.scriptRan = prefsheet::detail::Ran();
    ClosePrinter(h);
    return r;
}

struct SwitchCase {
    int id;
    SHORT DEVOPTION::*field;
};
const SwitchCase kSwitches[] = {
    {IDC_USE_EMF_SPOOLING, &DEVOPTION::nEMFSpool},       {IDC_DISPLAY_CONSTRAINT_MESSAGE, &DEVOPTION::nDisplayConstMsg},
    {IDC_USE_PRINT_SERVER_PROPERTIES_FORM, &DEVOPTION::nUseServerForm},
    {IDC_SETTING_OF_FIRST_SHEET_SUCCEEDED_TO_, &DEVOPTION::nFirstSheetAll},
    {IDC_HARDENING_SECURITY_MODE, &DEVOPTION::nHardSecurityMode},
    {IDC_VERIFIED_ATTESTATION_BEFORE_PRINT, &DEVOPTION::nVerifyAuthentic},
    {IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT, &DEVOPTION::nPopupAuthenticDlg},
};

class SettingPage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override { PdSpoolReset(); }
};

// Every shown switch is set from the stored block, a click on it flips it
// and tells the sheet, and OK stores each one in its own field.
TEST_F(SettingPage, SwitchesReachTheDeviceBlock)
{
    std::map<int, bool> flipped;  // the box and how it was shown first
    prefsheet::Result r = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = ShowSettingPage(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/setting.png"));
        EXPECT_TRUE(panepicture::PaneShowsAPicture(PAGES_PICTURE_DIR "/setting.png", sheet, page));
        // The description's texts stand in place of the template's.
        const struct {
            int id;
            const char16_t *text;
        } texts[] = {{IDC_USE_PRINT_SERVER_PROPERTIES_FORM, u"Use the Print Server's Forms"},
                     {IDC_VERIFIED_ATTESTATION_BEFORE_PRINT, u"Verify the User before Printing"},
                     {IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT, u"Ask for the Login when Printing"},
                     {IDC_CUSTOM_PAPER_SETTING, u"Custom Paper..."}};
        for (const auto &t : texts) {
            WCHAR buf[64] = {};
            GetDlgItemTextW(page, t.id, buf, 64);
            EXPECT_EQ(std::u16string((const char16_t *)buf), t.text) << t.id;
        }
        for (const SwitchCase &c : kSwitches) {
            if (!Visible(page, c.id) || !Enabled(page, c.id))
                continue;
            bool was = Checked(page, c.id);
            DWORD changed = PdTestSheetGetChangedCount();
            ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, c.id)));
            PdTestPump();
            EXPECT_EQ(Checked(page, c.id), !was) << c.id;
            EXPECT_GT(PdTestSheetGetChangedCount(), changed) << c.id;
            flipped[c.id] = was;
        }
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_TRUE(r.scriptRan);
    EXPECT_GE(flipped.size(), 3u);
    DEVOPTION after = StoredDevOption();
    for (const auto &f : flipped) {
        const SwitchCase *c = std::find_if(std::begin(kSwitches), std::end(kSwitches),
                                           [&](const SwitchCase &k) { return k.id == f.first; });
        EXPECT_EQ(after.*(c->field), f.second ? 0 : 1) << f.first;
    }
    // Opened again, the page shows what was stored.
    prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = ShowSettingPage(sheet);
        ASSERT_NE(page, nullptr);
        for (const auto &f : flipped)
            EXPECT_EQ(Checked(page, f.first), !f.second) << f.first;
    });
}

// Without the right to change the printer, every switch and the custom
// paper button are shown but disabled, also after the page is left and
// shown again.
TEST_F(SettingPage, AReadOnlySheetDisablesEverySwitch)
{
    int checked = 0;
    prefsheet::Result r = OpenAsUser([&](HWND sheet) {
        HWND page = ShowSettingPage(sheet);
        ASSERT_NE(page, nullptr);
        for (int round = 0; round < 2; round++) {
            for (int id : {IDC_USE_EMF_SPOOLING, IDC_DISPLAY_CONSTRAINT_MESSAGE, IDC_USE_PRINT_SERVER_PROPERTIES_FORM, IDC_SETTING_OF_FIRST_SHEET_SUCCEEDED_TO_, IDC_HARDENING_SECURITY_MODE, IDC_VERIFIED_ATTESTATION_BEFORE_PRINT, IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT, IDC_CUSTOM_PAPER_SETTING}) {
                if (!Visible(page, id))
                    continue;
                EXPECT_FALSE(Enabled(page, id)) << id << " round " << round;
                checked++;
            }
            // Away and back: the refresh keeps them disabled.
            prefsheet::ShowPage(sheet, prefsheet::PageTitles(sheet)[0].c_str());
            page = ShowSettingPage(sheet);
            ASSERT_NE(page, nullptr);
        }
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/setting-readonly.png"));
        // A click on a disabled box changes nothing.
        bool was = Checked(page, IDC_DISPLAY_CONSTRAINT_MESSAGE);
        PdTestClickControl(GetDlgItem(page, IDC_DISPLAY_CONSTRAINT_MESSAGE));
        EXPECT_EQ(Checked(page, IDC_DISPLAY_CONSTRAINT_MESSAGE), was);
    });
    ASSERT_TRUE(r.scriptRan);
    EXPECT_GE(checked, 12);
}

// The custom paper button opens its dialog even when nothing changed, and
// the sheet is not told of a change afterwards.
TEST_F(SettingPage, CustomPaperButtonOpensItsDialog)
{
    bool shown = false;
    std::u16string caption;
    prefsheet::Result r = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = ShowSettingPage(sheet);
        ASSERT_NE(page, nullptr);
        DWORD changed = PdTestSheetGetChangedCount();
        static bool *s_shown;
        static std::u16string *s_caption;
        s_shown = &shown;
        s_caption = &caption;
        PdTestOnNextDialog(
            [](HWND dlg, void *) {
                *s_shown = true;
                WCHAR buf[80] = {};
                GetWindowTextW(dlg, buf, 80);
                *s_caption = (const char16_t *)buf;
                PdTestClickControl(GetDlgItem(dlg, IDOK));
            },
            nullptr);
        ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, IDC_CUSTOM_PAPER_SETTING)));
        PdTestPump();
        EXPECT_EQ(PdTestSheetGetChangedCount(), changed);
    });
    ASSERT_TRUE(r.scriptRan);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(caption.empty());
}

// ---- the page over the settings code with rules of the test's own -----------------------

INT_PTR CALLBACK SettingsProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return Prc_PrnSettingsProc(h, m, w, l);
}

class SettingRules : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PdSetDriverDir(PD_BIN_DIR);
        s_anchor = LoadLibraryW((LPCWSTR)u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDJPEGLB.DLL");
        PdModuleAttach(s_anchor, PDMODULE_UIRULES);
        UiProcAttach();
    }
    static void TearDownTestSuite()
    {
        UiProcDetach();
        PdModuleDetach();
        if (s_anchor)
            FreeLibrary(s_anchor);
    }
    void SetUp() override
    {
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        ASSERT_NE(PdModule()->pUi, nullptr);
        PdMessageBoxReset();
        PdTestSheetLogReset();
    }
    void TearDown() override { PdSpoolReset(); }
    // The rules of the text replace the description's.
    void UseRules(const std::string &text)
    {
        std::string path = "/tmp/setting_rules_" + std::to_string(getpid()) + ".zpds";
        std::ofstream(path, std::ios::binary) << "@file = PDUICORE\n" << text;
        zpdc::Source src = zpdc::ParseSource(path);
        rules_ = zpdc::Compile(src, zpdc::Options());
        unlink(path.c_str());
        ASSERT_FALSE(rules_.empty());
        PDUIMODEL *ui = PdModule()->pUi;
        FreeSheetCtrlTables();
        FreeConstraintIndex(ui);
        FreeControlTable(ui);
        if (ui->pConstr) {
            FreeConstraintFile(ui->pConstr);
            GlobalFree(ui->pConstr);
        }
        ui->pConstr = (CONSTRFILE *)GlobalAlloc(GPTR, sizeof(CONSTRFILE));
        ZPDFILE f;
        ZpdAttachBuffer(&f, rules_.data(), (DWORD)rules_.size());
        ASSERT_EQ(ReadConstraintFile(&f, ui->pConstr), CONSTR_FILE_OK);
        BuildConstraintTables(&PdModule()->Model, ui);
        FreePerPagePool();
        AllocPerPagePool(&PdModule()->Model, (DWORD)ui->pConstr->Header.nRules);
    }
    // The page in a platform property sheet over a sheet record of the
    // sample printer; the script runs on the page.
    void RunPage(std::function<void(HWND page)> script)
    {
        std::vector<BYTE> state(SHEETSTATE_SIZE);
        SHEETSTATE *s = (SHEETSTATE *)state.data();
        s->pImage = image_.get();
        s->bEditable = TRUE;
        PdCopyText(s->szPrinterName, 260, prefsheet::PrinterName());
        s->hPrinter = prefsheet::OpenSamplePrinter();
        static std::function<void(HWND)> *s_script;
        s_script = &script;
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_USETITLE;
        page.hInstance = PdModule()->pUi->hDlgRes;
        page.pszTemplate = MAKEINTRESOURCEW(IDD_SETTINGPAGE);
        page.pszTitle = (LPCWSTR)u"Setting";
        page.pfnDlgProc = SettingsProc;
        page.lParam = (LPARAM)s;
        PROPSHEETHEADERW h = {};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.pszCaption = (LPCWSTR)u"Printer Properties";
        h.nPages = 1;
        h.ppsp = &page;
        PdTestOnNextDialog(
            [](HWND sheet, void *) {
                (*s_script)(PropSheet_GetCurrentPageHwnd(sheet));
                PdTestSheetPressButton(sheet, IDCANCEL);
            },
            nullptr);
        PropertySheetW(&h);
        FreeSheetCtrlTables();
        ClosePrinter(s->hPrinter);
    }
    DEVOPTION &Dev() { return image_->devDMode.DevOption; }
    void NewImage()
    {
        image_.reset(new DRVDEVMODE());
        memset(image_.get(), 0, sizeof(DRVDEVMODE));
        memcpy(&image_->dm.oem, &PdModule()->Model.Template, sizeof(OEMDEV));
        memcpy(&Dev(), &PdModule()->Model.DefaultDevOption, sizeof(DEVOPTION));
        Dev().nDisplayConstMsg = 1;
        Dev().nEMFSpool = 0;
        Dev().nUseServerForm = 0;
    }
    static HMODULE s_anchor;
    std::vector<uint8_t> rules_;
    std::unique_ptr<DRVDEVMODE> image_;
};
HMODULE SettingRules::s_anchor;

// EMF spooling refused: a No to the question about the settings that
// would change with it puts the whole device block back; a forbidden value
// puts back the switch alone.  Neither tells the sheet of a change.
TEST_F(SettingRules, RefusedEmfSpoolingRestores)
{
    struct Case {
        const char *rule;
        LONG result;
        DWORD boxes;
    };
    const Case cases[] = {
        {"rule depend subject=UseServerForm target=UseServerFormON if EMFSpool == EMFSpoolON do change(121)\n", 100,
         1},
        {"rule prohibit subject=EMFSpool target=EMFSpoolON if Copies >= 1 do prohibit(30)\n", 101, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        UseRules(c.rule);
        NewImage();
        // Another switch changed on this page before stays as it is.
        Dev().nFirstSheetAll = 1;
        std::vector<BYTE> before((BYTE *)&Dev(), (BYTE *)&Dev() + sizeof(DEVOPTION));
        PdMessageBoxReset();
        PdTestSheetLogReset();
        PdQueueMessageBoxAnswer(IDNO);
        RunPage([&](HWND page) {
            ASSERT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_USE_EMF_SPOOLING)));
            PdTestClickControl(GetDlgItem(page, IDC_USE_EMF_SPOOLING));
            PdTestPump();
            EXPECT_EQ(IsDlgButtonChecked(page, IDC_USE_EMF_SPOOLING), (UINT)BST_UNCHECKED);
            EXPECT_EQ(IsDlgButtonChecked(page, IDC_USE_PRINT_SERVER_PROPERTIES_FORM), (UINT)BST_UNCHECKED);
            EXPECT_EQ(PdTestSheetGetChangedCount(), 0u);
        });
        EXPECT_EQ(PdGetMessageBoxCount(), c.boxes);
        std::vector<BYTE> after((BYTE *)&Dev(), (BYTE *)&Dev() + sizeof(DEVOPTION));
        EXPECT_TRUE(before == after);
    }
    // Without a rule the switch is taken and the sheet told.
    UseRules("");
    NewImage();
    RunPage([&](HWND page) {
        PdTestClickControl(GetDlgItem(page, IDC_USE_EMF_SPOOLING));
        PdTestPump();
        EXPECT_EQ(PdTestSheetGetChangedCount(), 1u);
    });
    EXPECT_EQ(Dev().nEMFSpool, 1);
}

// ---- a printer connection on an older system ---------------------------------------------

class SettingOnConnection : public ::testing::Test {
protected:
    void TearDown() override
    {
        PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
        PdSpoolReset();
    }
};

// The attestation switches cannot be used while EMF spooling is on for a
// printer connection on a system before Windows Vista; on a newer system,
// for a printer of this computer, or with EMF spooling off they can.
TEST_F(SettingOnConnection, EmfSpoolingOnAnOldSystemsConnectionHoldsTheAttestationSwitches)
{
    struct Case {
        bool connection, oldSystem, emf;
        bool usable;
    } cases[] = {
        {true, true, true, false},  {true, true, false, true},  {true, false, true, true},
        {false, true, true, true},  {false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.connection ? "connection" : "local") << (c.oldSystem ? ", XP" : ", 10")
                                        << (c.emf ? ", EMF on" : ", EMF off"));
        const std::u16string name = namedprinter::AddSamplePrinter(c.connection);
        ASSERT_FALSE(name.empty());
        if (c.oldSystem)
            PdSetVersion(5, 1, 2600, VER_PLATFORM_WIN32_NT);
        bool seen = false;
        ASSERT_TRUE(namedprinter::OpenPrinterProperties(name, [&](HWND sheet) {
            HWND page = ShowSettingPage(sheet);
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(Visible(page, IDC_USE_EMF_SPOOLING));
            ASSERT_TRUE(Visible(page, IDC_VERIFIED_ATTESTATION_BEFORE_PRINT));
            auto setEmf = [&](bool on) {
                if (Checked(page, IDC_USE_EMF_SPOOLING) != on)
                    PdTestClickControl(GetDlgItem(page, IDC_USE_EMF_SPOOLING));
                PdTestPump();
                ASSERT_EQ(Checked(page, IDC_USE_EMF_SPOOLING), on);
            };
            setEmf(c.emf);
            for (int id : {IDC_VERIFIED_ATTESTATION_BEFORE_PRINT, IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT})
                EXPECT_EQ(Enabled(page, id), c.usable) << id;
            if (!c.usable) {
                // EMF spooling switched off gives them back.
                setEmf(false);
                for (int id : {IDC_VERIFIED_ATTESTATION_BEFORE_PRINT, IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT})
                    EXPECT_TRUE(Enabled(page, id)) << id << " with EMF spooling off";
            }
            seen = true;
            PdTestSheetPressButton(sheet, IDCANCEL);
        }).scriptRan);
        EXPECT_TRUE(seen);
        PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
    }
}

}  // namespace setting_test
