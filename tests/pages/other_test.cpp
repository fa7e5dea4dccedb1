// The Other page of the sample printer's printing preferences, worked as a
// person does: the job controls, the e-mail notice and its address rules,
// the rectangle output switch, the Version dialog, Default, and what OK
// and Cancel leave in the DEVMODE and in the user's key.
#include "panepicture.h"
#include "prefsheet.h"
#include "devmode/oemdev.h"
#include "res/pdresid.h"
#include "wintext.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace other_test {

const char16_t kUserKey[] = u"Software\\VARDEN TOLMIRA\\PCL XL Driver\\XL Sample";

bool Visible(HWND dlg, int id)
{
    HWND h = GetDlgItem(dlg, id);
    return h && IsWindowVisible(h);
}

bool Enabled(HWND dlg, int id)
{
    HWND h = GetDlgItem(dlg, id);
    return h && IsWindowEnabled(h);
}

bool Checked(HWND dlg, int id)
{
    return IsDlgButtonChecked(dlg, id) == BST_CHECKED;
}

void TypeInto(HWND dlg, int id, const char16_t *text)
{
    HWND h = GetDlgItem(dlg, id);
    ASSERT_NE(h, nullptr);
    PdTestClickControl(h);
    SendMessageW(h, EM_SETSEL, 0, -1);
    PdTestType((LPCWSTR)text);
}

// The user's "ExcelJobCtrl"; -1 when it is not there.
LONG ReadExcelJobCtrl()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (LPCWSTR)kUserKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    DWORD type = 0, v = 0, cb = sizeof v;
    LONG r = RegQueryValueExW(key, (LPCWSTR)u"ExcelJobCtrl", nullptr, &type, (BYTE *)&v, &cb);
    RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_DWORD ? (LONG)v : -1;
}

void WriteExcelJobCtrl(DWORD v)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (LPCWSTR)kUserKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, (LPCWSTR)u"ExcelJobCtrl", 0, REG_DWORD, (const BYTE *)&v, sizeof v);
    RegCloseKey(key);
}

const OEMDEV &Oem(const std::vector<BYTE> &dm)
{
    return ((const OEMDEVMODE *)dm.data())->oem;
}

// The bytes of the DEVMODE where two differ, leaving out what the sheet
// itself keeps there: the printer handle of the open sheet, the calling
// program's name and version, and the record's checksum.
std::vector<size_t> Differences(const std::vector<BYTE> &a, const std::vector<BYTE> &b)
{
    const size_t at = offsetof(OEMDEVMODE, oem);
    const size_t handle = at + offsetof(OEMDEV, hPrinter), app = at + offsetof(OEMDEV, szAppName);
    std::vector<size_t> out;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        if ((i >= handle && i < handle + sizeof(HANDLE)) || (i >= app && i < at + sizeof(OEMDEV)) ||
            (i >= at && prefsheet::IsPresetSelection(i - at)))
            continue;
        if (a[i] != b[i])
            out.push_back(i);
    }
    return out;
}

class OtherPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        PdSetExeName(nullptr);
        // The sheet's own DEVMODE as it comes back from a sheet left with OK
        // untouched: the base every case starts from.
        prefsheet::Result r = prefsheet::OpenPrintingPreferences(
            [](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); });
        ASSERT_EQ(r.rc, IDOK);
        base = r.devmode;
        ASSERT_GE(base.size(), sizeof(OEMDEVMODE));
        PdMessageBoxReset();
        PdTestSheetLogReset();
    }
    void TearDown() override
    {
        PdSetExeName(nullptr);
        PdSpoolReset();
    }
    // The preferences opened from the base DEVMODE, the script run on the
    // Other page.
    prefsheet::Result OnOtherPage(std::function<void(HWND sheet, HWND page)> script)
    {
        return prefsheet::OpenPrintingPreferences(
            [&](HWND sheet) {
                HWND page = prefsheet::ShowPage(sheet, u"Other");
                ASSERT_NE(page, nullptr);
                script(sheet, page);
            },
            &base);
    }
    std::vector<BYTE> base;
};

TEST_F(OtherPage, ShowsTheSwitchesWithTheDescriptionsTexts)
{
    prefsheet::Result r = OnOtherPage([](HWND sheet, HWND page) {
        EXPECT_EQ(Text(page, IDC_EXCELJOBCTRL), u"MS-&Excel Job Control");
        EXPECT_EQ(Text(page, IDC_OVERLAYFORPPT), u"MS-PowerPoint Job Control");
        EXPECT_EQ(Text(page, IDC_EMAILNOTIFY), u"Email Notification");
        EXPECT_EQ(Text(page, IDC_RECTOUTMODE), u"Rect Out Mode Control");
        EXPECT_EQ(Text(page, IDC_DRIVERVERSION), u"&About...");
        for (int id : {IDC_EXCELJOBCTRL, IDC_EXCELJOBCTRL_ICON, IDC_OVERLAYFORPPT, IDC_OVERLAYFORPPT_ICON, IDC_EMAILNOTIFY,
                       IDC_EMAIL_ADDRESS, IDC_RECTOUTMODE, IDC_RECTOUTMODE_ICON, IDC_DRIVERVERSION})
            EXPECT_TRUE(Visible(page, id)) << id;
        // The job controls show their values and are never changed here;
        // the address waits for the notice.
        EXPECT_FALSE(Enabled(page, IDC_EXCELJOBCTRL));
        EXPECT_FALSE(Enabled(page, IDC_OVERLAYFORPPT));
        EXPECT_FALSE(Checked(page, IDC_EMAILNOTIFY));
        EXPECT_FALSE(Enabled(page, IDC_EMAIL_ADDRESS));
        EXPECT_TRUE(Enabled(page, IDC_RECTOUTMODE));
        PdTestClickControl(GetDlgItem(page, IDC_EMAILNOTIFY));
        EXPECT_TRUE(Enabled(page, IDC_EMAIL_ADDRESS));
        TypeInto(page, IDC_EMAIL_ADDRESS, u"someone@example.com");
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/other_page.png"));
        EXPECT_TRUE(panepicture::PaneShowsAPicture(PAGES_PICTURE_DIR "/other_page.png", sheet, page));
        EXPECT_TRUE(panepicture::IconPanelShowsIcons(PAGES_PICTURE_DIR "/other_page.png", sheet, page));
        // The job controls' information icons: a blue sign over most of
        // each icon's box.
        for (int id : {IDC_EXCELJOBCTRL_ICON, IDC_OVERLAYFORPPT_ICON}) {
            const uifx::PngRegion icon(PAGES_PICTURE_DIR "/other_page.png", sheet, GetDlgItem(page, id));
            const RECT blue = icon.BoxOf([](COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 100 && GetBValue(c) > GetGValue(c) + 40; });
            EXPECT_GE((blue.right - blue.left) * 2, icon.W()) << id;
            EXPECT_GE((blue.bottom - blue.top) * 2, icon.H()) << id;
        }
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

TEST_F(OtherPage, OkWritesExactlyTheFieldsChanged)
{
    const OEMDEV &b = Oem(base);
    ASSERT_EQ(b.bEmailNotify, 0);
    prefsheet::Result r = OnOtherPage([](HWND sheet, HWND page) {
        PdTestClickControl(GetDlgItem(page, IDC_EMAILNOTIFY));
        TypeInto(page, IDC_EMAIL_ADDRESS, u"someone@example.com");
        PdTestClickControl(GetDlgItem(page, IDC_RECTOUTMODE));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    const OEMDEV &o = Oem(r.devmode);
    EXPECT_EQ(o.bEmailNotify, 1);
    EXPECT_STREQ(std::string(o.szEmailAddress, strnlen(o.szEmailAddress, 128)).c_str(), "someone@example.com");
    EXPECT_EQ(o.bRectOutMode, b.bRectOutMode ? 0 : 1);
    const size_t at = offsetof(OEMDEVMODE, oem);
    const size_t mail = at + offsetof(OEMDEV, szEmailAddress), rect = at + offsetof(OEMDEV, bRectOutMode),
                 notify = at + offsetof(OEMDEV, bEmailNotify);
    for (size_t i : Differences(base, r.devmode))
        EXPECT_TRUE(i == rect || i == notify || (i >= mail && i < mail + 128))
            << "byte " << i << " (record byte " << (long)(i - at) << ") changed";
}

// Cancel writes nothing into the caller's DEVMODE, and the next sheet
// shows the settings as they were.
TEST_F(OtherPage, CancelLeavesTheDevmodeAsItCame)
{
    prefsheet::Result r = OnOtherPage([](HWND sheet, HWND page) {
        PdTestClickControl(GetDlgItem(page, IDC_EMAILNOTIFY));
        TypeInto(page, IDC_EMAIL_ADDRESS, u"someone@example.com");
        PdTestClickControl(GetDlgItem(page, IDC_RECTOUTMODE));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_EQ(r.rc, IDCANCEL);
    EXPECT_EQ(std::vector<BYTE>(r.devmode.size(), 0), r.devmode);
    bool notify = true, rect = true;
    std::u16string address = u"?";
    r = OnOtherPage([&](HWND sheet, HWND page) {
        notify = Checked(page, IDC_EMAILNOTIFY);
        rect = Checked(page, IDC_RECTOUTMODE);
        address = Text(page, IDC_EMAIL_ADDRESS);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_FALSE(notify);
    EXPECT_EQ(rect, Oem(base).bRectOutMode != 0);
    EXPECT_EQ(address, u"");
    EXPECT_TRUE(Differences(base, r.devmode).empty());
}

// Leaving the page checks the address: an empty one while the notice is on,
// and one without exactly one inner at sign, keep the sheet on the page
// with the focus in the address.
TEST_F(OtherPage, LeavingThePageChecksTheAddress)
{
    struct Case {
        bool notify;
        const char16_t *address;
        const char16_t *message; // null: the page may be left
    } cases[] = {
        {true, u"", u"Enter a value. Enter a valid e-mail address."},
        {true, u"name@", u"The e-mail address is not valid. Enter it as name@domain."},
        {true, u"@name", u"The e-mail address is not valid. Enter it as name@domain."},
        {true, u"a@@b", u"The e-mail address is not valid. Enter it as name@domain."},
        {true, u"a@b@c", u"The e-mail address is not valid. Enter it as name@domain."},
        {false, u"a@@b", u"The e-mail address is not valid. Enter it as name@domain."},
        {true, u"a@b", nullptr},
        {false, u"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.address, c.address + std::char_traits<char16_t>::length(c.address)));
        PdMessageBoxReset();
        prefsheet::Result r = OnOtherPage([&](HWND sheet, HWND page) {
            if (c.notify)
                PdTestClickControl(GetDlgItem(page, IDC_EMAILNOTIFY));
            else
                SetDlgItemTextW(page, IDC_EMAIL_ADDRESS, (LPCWSTR)c.address);
            if (c.notify)
                TypeInto(page, IDC_EMAIL_ADDRESS, c.address);
            // OK leaves the page first.
            PdTestSheetPressButton(sheet, IDOK);
            if (!c.message) {
                EXPECT_EQ(PdGetMessageBoxCount(), 0u);
                return;
            }
            ASSERT_EQ(PdGetMessageBoxCount(), 1u);
            PDMESSAGEBOXLOG box = {};
            ASSERT_TRUE(PdGetMessageBox(0, &box));
            EXPECT_EQ(std::u16string((const char16_t *)box.pCaption), u"Warning");
            std::u16string text = (const char16_t *)box.pText;
            // The two rows may be joined with a line break.
            std::u16string flat;
            for (char16_t ch : text)
                if (ch != u'\n' && ch != u'\r')
                    flat += ch;
            EXPECT_EQ(flat, c.message);
            if (std::u16string(c.message).find(u"Enter a value.") == 0) {
                EXPECT_NE(text.find(u"\nEnter a valid"), std::u16string::npos) << "each row on a line of its own";
            }
            EXPECT_EQ(box.uType & MB_ICONMASK, (UINT)MB_ICONWARNING);
            EXPECT_EQ(prefsheet::CurrentPage(sheet), page);
            EXPECT_EQ(GetFocus(), GetDlgItem(page, IDC_EMAIL_ADDRESS));
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        EXPECT_EQ(r.rc, c.message ? IDCANCEL : IDOK);
    }
}

// An address is cut to 127 bytes while it is typed (what the record keeps
// with its terminator and the job carries), and the sheet is told.
TEST_F(OtherPage, ALongAddressIsCutWhileTyped)
{
    std::u16string longText = u"a@";
    longText.append(140, u'x');
    DWORD changedBefore = 0, changedAfter = 0;
    prefsheet::Result r = OnOtherPage([&](HWND sheet, HWND page) {
        PdTestClickControl(GetDlgItem(page, IDC_EMAILNOTIFY));
        changedBefore = PdTestSheetGetChangedCount();
        SetDlgItemTextW(page, IDC_EMAIL_ADDRESS, (LPCWSTR)longText.c_str());
        EXPECT_EQ(Text(page, IDC_EMAIL_ADDRESS), longText.substr(0, 127));
        changedAfter = PdTestSheetGetChangedCount();
        // Typed, the field itself takes no more than the record keeps.
        EXPECT_EQ(SendDlgItemMessageW(page, IDC_EMAIL_ADDRESS, EM_GETLIMITTEXT, 0, 0), 127);
        SetDlgItemTextW(page, IDC_EMAIL_ADDRESS, (LPCWSTR)u"");
        PdTestClickControl(GetDlgItem(page, IDC_EMAIL_ADDRESS));
        PdTestType((LPCWSTR)longText.c_str());
        PdTestPump();
        EXPECT_EQ(Text(page, IDC_EMAIL_ADDRESS), longText.substr(0, 127));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_GT(changedAfter, changedBefore);
    const OEMDEV &o = Oem(r.devmode);
    EXPECT_EQ(std::string(o.szEmailAddress, 128), "a@" + std::string(125, 'x') + std::string(1, '\0'));
}

// The user's spreadsheet job control shows on the page and survives an
// applied sheet (it is not put back to 0).
TEST_F(OtherPage, TheUsersExcelJobControlShowsAndSurvivesOk)
{
    WriteExcelJobCtrl(1);
    bool shown = false;
    prefsheet::Result r = OnOtherPage([&](HWND sheet, HWND page) {
        shown = Checked(page, IDC_EXCELJOBCTRL);
        PdTestClickControl(GetDlgItem(page, IDC_RECTOUTMODE));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ReadExcelJobCtrl(), 1);
}

// Default puts the page's switches back; the job control follows the
// description's default only in the printers folder's process.
TEST_F(OtherPage, DefaultRestoresTheSwitches)
{
    for (const char16_t *exe : {u"printprefs.exe", u"C:\\Windows\\EXPLORER.EXE"}) {
        SCOPED_TRACE(std::string(exe, exe + std::char_traits<char16_t>::length(exe)));
        PdSetExeName((LPCWSTR)exe);
        WriteExcelJobCtrl(1);
        bool excelAfterDefault = true;
        prefsheet::Result r = OnOtherPage([&](HWND sheet, HWND page) {
            PdTestClickControl(GetDlgItem(page, IDC_RECTOUTMODE));
            PdTestClickControl(GetDlgItem(page, IDC_EMAILNOTIFY));
            TypeInto(page, IDC_EMAIL_ADDRESS, u"someone@example.com");
            PdTestClickControl(GetDlgItem(page, IDC_DEFAULT));
            EXPECT_EQ(Text(page, IDC_EMAIL_ADDRESS), u"");
            EXPECT_FALSE(Checked(page, IDC_EMAILNOTIFY));
            EXPECT_FALSE(Enabled(page, IDC_EMAIL_ADDRESS));
            excelAfterDefault = Checked(page, IDC_EXCELJOBCTRL);
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        std::vector<size_t> d = Differences(base, r.devmode);
        EXPECT_TRUE(d.empty()) << d.size() << " bytes differ, the first at record byte "
                               << (d.empty() ? 0 : (long)(d[0] - offsetof(OEMDEVMODE, oem)));
        const bool explorer = exe[0] == u'C';
        EXPECT_EQ(excelAfterDefault, !explorer);
        EXPECT_EQ(ReadExcelJobCtrl(), explorer ? 0 : 1);
    }
    PdSetExeName(nullptr);
}

// The Version button opens the version dialog with the driver's name, its
// version, the component versions and the three copyright lines; closing
// it changes nothing.
struct VersionSeen {
    bool shown = false;
    std::u16string name, version, list, copyright[3], close;
    bool closeIsDefault = false;
};

void OnVersionDialog(HWND dlg, void *context)
{
    VersionSeen *s = (VersionSeen *)context;
    s->shown = true;
    s->name = Text(dlg, IDC_THE_PRINTER_S_DRIVER_NAME);
    s->version = Text(dlg, IDC_THE_COMPONENT_VERSION_LIST_LABEL);
    s->list = Text(dlg, IDC_THE_COMPONENT_VERSION_LIST);
    s->copyright[0] = Text(dlg, IDC_THE_THREE_COPYRIGHT_LINES);
    s->copyright[1] = Text(dlg, IDC_COPYRIGHT_NOTICE_LINE_2_LABEL);
    s->copyright[2] = Text(dlg, IDC_COPYRIGHT_NOTICE_LINE_3_LABEL);
    s->close = Text(dlg, IDC_VERSIONINFO_CLOSE);
    s->closeIsDefault = (GetWindowLongW(GetDlgItem(dlg, IDC_VERSIONINFO_CLOSE), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
    PdTestPump();
    EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/version_dialog.png"));
    PdTestClickControl(GetDlgItem(dlg, IDC_VERSIONINFO_CLOSE));
}

TEST_F(OtherPage, VersionButtonShowsTheVersionDialog)
{
    VersionSeen seen;
    DWORD changed = 0;
    prefsheet::Result r = OnOtherPage([&](HWND sheet, HWND page) {
        PdTestSheetLogReset();
        PdTestOnNextDialog(OnVersionDialog, &seen);
        PdTestClickControl(GetDlgItem(page, IDC_DRIVERVERSION));
        changed = PdTestSheetGetChangedCount();
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.name, u"PCL XL Driver");
    EXPECT_EQ(seen.version, u"Driver Version 1.2.6");
    EXPECT_EQ(seen.list, u"Core Module\t: 2.03.44-0.04\r\n"
                         u"Sub Module\t: 1.0.0\r\n"
                         u"Description Files\t: 1.0.0.1.0.0.EN 1.0.0.1.00.1.0.0");
    EXPECT_EQ(seen.copyright[0], u"Copyright (C) Varden Tolmira. All rights reserved.");
    EXPECT_EQ(seen.copyright[1], u"PCL XL printer driver for the colour A3 multifunction printers.");
    EXPECT_EQ(seen.copyright[2], u"Portions of this driver read device descriptions of version 1.");
    EXPECT_EQ(seen.close, u"Close");
    EXPECT_TRUE(seen.closeIsDefault);
    EXPECT_EQ(changed, 0u);
    EXPECT_TRUE(Differences(base, r.devmode).empty());
}

}  // namespace other_test
