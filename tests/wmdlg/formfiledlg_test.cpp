// The form file dialog as the print path and the Overlay tab call it: the
// remembered folder, the form-name field of the create dialog, and the
// form name shown for an imported file.
#include "wmdlg_fixture.h"
#include "formdlg/formfiledlg.h"
#include "stores/formlist.h"
#include "pdplat/testapi_comdlg.h"
#include "pdplat/testapi_kernel.h"
#include "pdplat/testapi_user.h"
#include <commdlg.h>

#include <stdio.h>
#include <string>
#include "res/pdresid.h"

namespace {

// Drives GetFormFileName through a live file dialog and checks what comes back in the request, in
// the dialog's controls and in the remembered folder. Each test fills the shared req_, registers a
// callback or a queued answer, and then calls GetFormFileName; the callback works the dialog while
// that call is still running, so it has to be registered first. SetUp's vendor, printer and driver
// strings select the remembered folder, and the tests read it back through Remembered().
class FormFileDialog : public MarkWmTest {
protected:
    void SetUp() override
    {
        MarkWmTest::SetUp();
        PdTestFileDialogReset();
        // Zeroing leaves bImport at 0, so a test gets the create dialog unless it sets the flag
        // itself.
        memset(&req_, 0, sizeof req_);
        req_.pszVendor = u"Maker";
        req_.pszPrinter = u"\\\\server\\FF Printer";
        req_.pszDriver = u"FF Driver";
    }
    void TearDown() override
    {
        PdTestFileDialogReset();
        MarkWmTest::TearDown();
    }
    std::u16string Remembered()
    {
        // The buffer starts uninitialised, so ReadFormInitialDir must leave a terminated string in
        // it even when nothing is stored.
        WCHAR dir[260];
        ReadFormInitialDir(req_.pszVendor, req_.pszPrinter, req_.pszDriver, dir);
        return dir;
    }
    // The hook's child dialog of a file dialog.
    static HWND Hook(HWND hDlg)
    {
        // Looks through the direct children for the one that owns the form-name field, since the
        // hook dialog's own handle isn't handed to the callback. Callers must check for null
        // before using the result.
        for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (GetDlgItem(c, IDC_FORM_NAME))
                return c;
        return nullptr;
    }
    FORMFILEREQUEST req_;
};

TEST_F(FormFileDialog, CreateRemembersTheFolderAndTakesTheFormName)
{
    WCHAR win[MAX_PATH] = {};
    GetWindowsDirectoryW(win, MAX_PATH);
    // Takes the first three characters of the Windows directory: C:\Windows gives C:\.
    EXPECT_EQ(Remembered(), std::u16string(win, 3)) << "nothing remembered: the drive root";
    EXPECT_FALSE(GetFormFileName(nullptr));

    // A person types a 40-character name (31 stay) and a file name.
    std::u16string typed;
    // The lambda captures nothing, so the typed text travels out through the void pointer. An
    // ASSERT that fails inside it leaves the lambda alone; the test body carries on.
    PdTestOnNextDialog(
        [](HWND hDlg, void *p) {
            std::u16string *t = (std::u16string *)p;
            HWND hook = Hook(hDlg);
            ASSERT_NE(hook, nullptr);
            HWND name = GetDlgItem(hook, IDC_FORM_NAME);
            EXPECT_TRUE(IsWindowEnabled(name));
            ASSERT_TRUE(PdTestClickControl(name));
            // 26 letters, 10 digits and abcd make 40 characters; the field keeps A to Z and 01234.
            PdTestType(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
            PdTestPump();
            WCHAR got[64] = {};
            GetWindowTextW(name, got, 64);
            *t = got;
            ASSERT_TRUE(PdTestClickControl(GetDlgItem(hDlg, edt1)));
            PdTestType(u"C:\\Forms\\letter.zfo");
            PdTestPump();
            ASSERT_TRUE(PdTestClickControl(GetDlgItem(hDlg, IDOK)));
            PdTestPump();
        },
        &typed);
    ASSERT_TRUE(GetFormFileName(&req_));
    EXPECT_EQ(typed.size(), 31u);
    EXPECT_EQ(std::u16string(req_.szFormName), typed);
    EXPECT_EQ(std::u16string(req_.szPath), u"C:\\Forms\\letter.zfo");
    // The folder is the chosen path cut after its last backslash, which stays.
    EXPECT_EQ(Remembered(), u"C:\\Forms\\");

    // Cancel changes nothing.
    PdTestQueueFileDialogAnswer(nullptr);
    // The first run's path is still in the request and would otherwise carry over into this one.
    memset(req_.szPath, 0, sizeof req_.szPath);
    EXPECT_FALSE(GetFormFileName(&req_));
    EXPECT_EQ(Remembered(), u"C:\\Forms\\");
}

// Importing: typing a form file's name shows its form name in the field,
// which cannot be edited; a file without an ANSI name shows its UTF-16 one
// (empty for a version-1 file).
TEST_F(FormFileDialog, ImportShowsTheSelectedFormName)
{
    CreateDirectoryW(u"C:\\MarkForms", nullptr);
    // Builds a minimal form file: 96 bytes for version 1, otherwise 224, with the version in byte
    // 4 and the size in byte 6. Both sizes fit in one byte. The name goes in at offset 16, and the
    // zero fill behind it serves as its terminator.
    auto write = [](const char16_t *winPath, int version, const char *name) {
        std::string b(version == 1 ? 96 : 224, '\0');
        memcpy(&b[0], "ZFO1", 4);
        b[4] = (char)version;
        b[6] = (char)b.size();
        memcpy(&b[16], name, strlen(name));
        char path[1024];
        ASSERT_TRUE(PdToLinuxPath((LPCWSTR)winPath, path, sizeof path));
        FILE *f = fopen(path, "wb");
        ASSERT_NE(f, nullptr);
        fwrite(b.data(), 1, b.size(), f);
        fclose(f);
    };
    write(u"C:\\MarkForms\\named.zfo", 2, "Letterhead");
    write(u"C:\\MarkForms\\v1.zfo", 1, "");
    req_.bImport = 1;
    PdCopyText(req_.szPath, 260, (LPCWSTR)u"C:\\MarkForms\\named.zfo");
    // Differs from both files' names, so the last check would notice if the import wrote to this
    // field.
    PdCopyText(req_.szFormName, 64, (LPCWSTR)u"Caller's");
    PdTestOnNextDialog(
        [](HWND hDlg, void *) {
            HWND hook = Hook(hDlg);
            ASSERT_NE(hook, nullptr);
            HWND name = GetDlgItem(hook, IDC_FORM_NAME);
            EXPECT_FALSE(IsWindowEnabled(name));
            HWND file = GetDlgItem(hDlg, edt1);
            ASSERT_TRUE(PdTestClickControl(file));
            // End, then Shift+Home, selects whatever the field holds, so the typing replaces it
            // instead of adding to it.
            PdTestKey(VK_END, 0);
            PdTestKey(VK_HOME, PDKEY_SHIFT);
            PdTestType(u"C:\\MarkForms\\named.zfo");
            PdTestPump();
            WCHAR got[64] = {};
            GetWindowTextW(name, got, 64);
            EXPECT_EQ(std::u16string(got), u"Letterhead");
            EXPECT_TRUE(PdTestCaptureWindow(hDlg, WMDLG_PICTURE_DIR "/dlg108.png"));
            PdTestKey(VK_END, 0);
            PdTestKey(VK_HOME, PDKEY_SHIFT);
            PdTestType(u"C:\\MarkForms\\v1.zfo");
            PdTestPump();
            GetWindowTextW(name, got, 64);
            EXPECT_EQ(std::u16string(got), u"");
            ASSERT_TRUE(PdTestClickControl(GetDlgItem(hDlg, IDOK)));
            PdTestPump();
        },
        nullptr);
    ASSERT_TRUE(GetFormFileName(&req_));
    EXPECT_EQ(std::u16string(req_.szPath), u"C:\\MarkForms\\v1.zfo");
    EXPECT_EQ(std::u16string(req_.szFormName), u"Caller's") << "import leaves the form name";
}

// The Windows 9x family shows the dialog's own part in the default GUI
// font; the NT family in the template's font.
TEST_F(FormFileDialog, OnWindows9xThePartOfTheDialogTakesTheGuiFont)
{
    // The destructor puts the NT version back on every way out, a failed ASSERT included, so later
    // tests don't run as Windows 9x.
    struct Back {
        ~Back() { PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT); }
    } back;
    LOGFONTW gui = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    auto childFont = [&]() {
        // Static, so the callback can fill it without a capture. Returning by value gives each run
        // its own copy; the next memset would otherwise wipe the NT result.
        static LOGFONTW lf;
        memset(&lf, 0, sizeof lf);
        PdTestOnNextDialog(
            [](HWND hDlg, void *) {
                HWND hook = Hook(hDlg);
                ASSERT_NE(hook, nullptr);
                ASSERT_NE(GetDlgItem(hook, IDC_FORM_NAME), nullptr);
                HFONT f = (HFONT)SendMessageW(hook, WM_GETFONT, 0, 0);
                ASSERT_NE(f, nullptr);
                GetObjectW(f, sizeof lf, &lf);
                ASSERT_TRUE(PdTestClickControl(GetDlgItem(hDlg, IDCANCEL)));
                PdTestPump();
            },
            nullptr);
        // The callback presses Cancel, so the return value is of no interest; the font read on the
        // way is the result.
        GetFormFileName(&req_);
        return lf;
    };
    // Must come before the switch to 4.10, while the NT version is still set.
    const LOGFONTW nt = childFont();
    PdSetVersion(4, 10, 2222, VER_PLATFORM_WIN32_WINDOWS);
    const LOGFONTW w9x = childFont();
    EXPECT_EQ(std::u16string(w9x.lfFaceName), std::u16string(gui.lfFaceName));
    EXPECT_EQ(w9x.lfHeight, gui.lfHeight) << "the GUI font's size";
    // Without this, the 9x checks would also pass if both families used the GUI font.
    EXPECT_NE(nt.lfHeight, gui.lfHeight) << "the template's own size on NT";
}

TEST_F(FormFileDialog, ARememberedFolderIsTakenByTheSizeRead)
{
    // A stored value without its terminator.
    WriteFormInitialDir(req_.pszVendor, req_.pszPrinter, req_.pszDriver, u"D:\\x\\");
    EXPECT_EQ(Remembered(), u"D:\\x\\");
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Maker\\FF Driver\\server\\FF Printer", 0, KEY_WRITE, &h),
              ERROR_SUCCESS);
    // The 8 bytes are four UTF-16 units, E:\a, so neither the b nor a terminator is stored. The
    // reader has to end the string by the size it got.
    RegSetValueExW(h, u"FormInitialDir", 0, REG_SZ, (const BYTE *)u"E:\\ab", 8);
    RegCloseKey(h);
    EXPECT_EQ(Remembered(), u"E:\\a");
}

} // namespace
