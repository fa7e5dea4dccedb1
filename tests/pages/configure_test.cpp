// The Configure page of the sample printer's real printer properties: the
// installed options and the trays' paper as the page shows them, the tray
// chain, the encryption key stored only enciphered, and the Acquisition
// Setting dialog's three settings with Cancel putting them back.
#include "panepicture.h"
#include "prefsheet.h"
#include "modelvariant.h"
#include "pdplat/testapi_shell.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_psheet.h"
#include "devmode/devdmode.h"
#include "userreg/userkey.h"
#include "res/pdresid.h"
#include "wintext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace configure_test {

std::vector<std::u16string> ListLines(HWND list)
{
    std::vector<std::u16string> out;
    int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR buf[256] = {};
        SendMessageW(list, LB_GETTEXT, i, (LPARAM)buf);
        out.push_back((const char16_t *)buf);
    }
    return out;
}

// Selects the line of the option list whose name is `name` and answers its
// index, -1 when there is none.
int PickOption(HWND page, const std::u16string &name)
{
    HWND list = GetDlgItem(page, IDC_DEVICE_OPTION_LIST);
    std::vector<std::u16string> lines = ListLines(list);
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].substr(0, lines[i].find(u'\t')) == name) {
            PdTestPickListIndex(list, (int)i);
            return (int)i;
        }
    return -1;
}

std::u16string LineOf(HWND page, const std::u16string &name)
{
    for (const std::u16string &l : ListLines(GetDlgItem(page, IDC_DEVICE_OPTION_LIST)))
        if (l.substr(0, l.find(u'\t')) == name)
            return l;
    return u"";
}

// The printer's stored device block.
bool StoredDevOption(DEVOPTION *out)
{
    HANDLE h = prefsheet::OpenSamplePrinter();
    if (!h)
        return false;
    DEVDMODE block = {};
    bool ok = ReadPrinterDevDMode(h, &block) == ERROR_SUCCESS;
    ClosePrinter(h);
    if (ok)
        *out = block.DevOption;
    return ok;
}

// A handler for the next modal dialog, as a function object.
std::vector<std::function<void(HWND)>> &Handlers()
{
    static std::vector<std::function<void(HWND)>> h;
    return h;
}
void RunHandler(HWND dlg, void *p)
{
    size_t i = (size_t)p;
    Handlers()[i](dlg);
}
void OnNextDialog(std::function<void(HWND)> f)
{
    Handlers().push_back(std::move(f));
    PdTestOnNextDialog(RunHandler, (void *)(Handlers().size() - 1));
}

std::u16string WindowText(HWND h)
{
    WCHAR buf[128] = {};
    GetWindowTextW(h, buf, 128);
    return (const char16_t *)buf;
}

void TypeInto(HWND edit, const char16_t *text)
{
    PdTestClickControl(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    PdTestKey(VK_DELETE, 0);
    if (*text)
        PdTestType((LPCWSTR)text);
}

class ConfigurePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        Handlers().clear();
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    }
    void TearDown() override { PdSpoolReset(); }
};

// Every option with a choice to make has a line "name<tab>choice"; the
// combo box holds the selected option's choices; the tray list has a row
// per tray but the automatic one.  A printer on a file port is not asked.
TEST_F(ConfigurePage, ShowsOptionsAndTrays)
{
    std::vector<std::u16string> lines;
    int trays = -1, choices = -1;
    std::u16string chosen, duplexLine;
    DWORD mediaDialogs = 0;
    prefsheet::Result r = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        lines = ListLines(GetDlgItem(page, IDC_DEVICE_OPTION_LIST));
        trays = (int)SendDlgItemMessageW(page, IDC_TRAY_LIST, LVM_GETITEMCOUNT, 0, 0);
        PickOption(page, u"Duplex Unit");
        HWND combo = GetDlgItem(page, IDC_SETTING_COMBO);
        choices = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
        WCHAR buf[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, SendMessageW(combo, CB_GETCURSEL, 0, 0), (LPARAM)buf);
        chosen = (const char16_t *)buf;
        duplexLine = LineOf(page, u"Duplex Unit");
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/configure.png"));
        EXPECT_TRUE(panepicture::PaneShowsAPicture(PAGES_PICTURE_DIR "/configure.png", sheet, page));
        // Media Type Setting... opens the device module's dialog (this
        // model's type 3: template 166) with the description's texts, every
        // combo showing the first tray's paper and the list fitting its
        // columns.
        OnNextDialog([&](HWND dlg) {
            EXPECT_EQ(WindowText(GetDlgItem(dlg, IDC_PAPER_SELECT_LABEL)), u"Media Type:");
            EXPECT_EQ(WindowText(GetDlgItem(dlg, IDC_MEDIA_TYPE_INFO)), u"Paper in the Trays");
            for (int id : {IDC_MEDIA_PAPER_SIZE, IDC_PAPER_DIRECTION_COMBO, IDC_PAPER_SELECT})
                EXPECT_GE(SendDlgItemMessageW(dlg, id, CB_GETCURSEL, 0, 0), 0) << id;
            HWND list = GetDlgItem(dlg, IDC_TRAY_LIST);
            RECT rc = {};
            GetClientRect(list, &rc);
            int sum = 0;
            for (int i = 0; i < 4; i++)
                sum += (int)SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0);
            EXPECT_EQ(sum, rc.right);
            EXPECT_GE(SendMessageW(list, LVM_GETCOLUMNWIDTH, 3, 0),
                      SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, (LPARAM)WSTR("Media Type")));
            EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/configure_media.png"));
            PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
        });
        // The page's own tray list shows every tray and every column whole:
        // no scroll bar, each column as wide as its header with the list's
        // margins (its cells are measured by the layout check).
        {
            HWND list = GetDlgItem(page, IDC_TRAY_LIST);
            HWND header = (HWND)SendMessageW(list, LVM_GETHEADER, 0, 0);
            const int cols = (int)SendMessageW(header, HDM_GETITEMCOUNT, 0, 0);
            EXPECT_GE(cols, 4);
            const LONG_PTR style = GetWindowLongPtrW(list, GWL_STYLE);
            EXPECT_FALSE(style & WS_VSCROLL) << "the list does not show all its trays";
            EXPECT_FALSE(style & WS_HSCROLL) << "the list's columns run past its edge";
            EXPECT_GE(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
            RECT rc = {};
            GetClientRect(list, &rc);
            int sum = 0;
            for (int i = 0; i < cols; i++) {
                WCHAR title[64] = {};
                LVCOLUMNW col = {};
                col.mask = LVCF_TEXT;
                col.pszText = title;
                col.cchTextMax = 64;
                ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, i, (LPARAM)&col));
                const int text = (int)SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, (LPARAM)title);
                const int width = (int)SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0);
                EXPECT_GE(width, text + 12) << i;
                sum += width;
            }
            EXPECT_LE(sum, rc.right);
            EXPECT_TRUE(PdTestCaptureWindow(page, PAGES_PICTURE_DIR "/configure_trays.png"));
        }
        DWORD modal = PdTestGetModalCount();
        PdTestClickControl(GetDlgItem(page, IDC_MEDIA_TYPE_SETTING));
        mediaDialogs = PdTestGetModalCount() - modal;
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(r.rc, 1);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], u"Model\t45 ppm model");
    EXPECT_EQ(lines[1], u"Tray 3\tInstalled");
    EXPECT_EQ(trays, 5);
    EXPECT_EQ(choices, 2);
    EXPECT_EQ(u"Duplex Unit\t" + chosen, duplexLine);
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
    EXPECT_EQ(mediaDialogs, 1u);
}

// The trays the media list shows, by their first cells.
std::vector<std::u16string> ListedTrays(HWND page)
{
    std::vector<std::u16string> out;
    HWND list = GetDlgItem(page, IDC_TRAY_LIST);
    for (int i = 0, n = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); i < n; i++) {
        WCHAR t[64] = {};
        LVITEMW it = {};
        it.pszText = t;
        it.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)&it);
        out.push_back((const char16_t *)t);
    }
    return out;
}

// A tray fitted brings the trays above it; a tray removed takes the trays
// below it, and the media list shows only the trays the printer has, at
// once.  The choices reach the printer's device block with OK, and the
// page opens again on a media list of those trays.
TEST_F(ConfigurePage, TrayOptionsFollowEachOther)
{
    const std::vector<std::u16string> all = {u"Tray 1", u"Tray 2", u"Tray 3", u"Tray 4", u"Bypass Tray"},
                                      two = {u"Tray 1", u"Tray 2", u"Bypass Tray"};
    std::u16string tray4AfterRemoving3, tray3AfterFitting4;
    std::vector<std::u16string> atFirst, afterRemoving3, afterFitting4, reopened;
    prefsheet::Result r = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        atFirst = ListedTrays(page);
        HWND combo = GetDlgItem(page, IDC_SETTING_COMBO);
        ASSERT_GE(PickOption(page, u"Tray 3"), 0);
        PdTestPickComboIndex(combo, 0);  // Not Installed
        tray4AfterRemoving3 = LineOf(page, u"Tray 4");
        afterRemoving3 = ListedTrays(page);
        EXPECT_TRUE(PdTestCaptureWindow(page, PAGES_PICTURE_DIR "/configure_trays_removed.png"));
        ASSERT_GE(PickOption(page, u"Tray 4"), 0);
        PdTestPickComboIndex(combo, 1);  // Installed
        tray3AfterFitting4 = LineOf(page, u"Tray 3");
        afterFitting4 = ListedTrays(page);
        PdTestPickComboIndex(combo, 0);  // Tray 4 Not Installed: Tray 3 stays
        PdTestSheetPressButton(sheet, IDOK);
    });
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(tray4AfterRemoving3, u"Tray 4\tNot Installed");
    EXPECT_EQ(tray3AfterFitting4, u"Tray 3\tInstalled");
    EXPECT_EQ(atFirst, all);
    EXPECT_EQ(afterRemoving3, two) << "the media list offers trays the printer does not have";
    EXPECT_EQ(afterFitting4, all);
    prefsheet::Result again = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        reopened = ListedTrays(page);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(again.rc, 1);
    EXPECT_EQ(reopened, std::vector<std::u16string>({u"Tray 1", u"Tray 2", u"Tray 3", u"Bypass Tray"}));
    DEVOPTION d = {};
    ASSERT_TRUE(StoredDevOption(&d));
    EXPECT_EQ(d.nOptionValue[1], 1);  // OpInTray3: EnaOpInTray3
    EXPECT_EQ(d.nOptionValue[2], 0);  // OpInTray4: DisOpInTray4
}

// The key typed into the page is stored enciphered only, and the page shows
// it again when the sheet opens next.
TEST_F(ConfigurePage, EncryptionKeyIsStoredEnciphered)
{
    const char16_t kKey[] = u"Pass-word42";
    LONG style = 0;
    prefsheet::Result r = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        HWND check = GetDlgItem(page, IDC_ENCRYPTION_KEY), edit = GetDlgItem(page, IDC_ENCRYPTION_KEY_EDIT);
        ASSERT_TRUE(IsWindowVisible(check));
        if (IsDlgButtonChecked(page, IDC_ENCRYPTION_KEY) != BST_CHECKED)
            PdTestClickControl(check);
        EXPECT_TRUE(IsWindowEnabled(edit));
        style = GetWindowLongW(edit, GWL_STYLE);
        TypeInto(edit, kKey);
        PdTestSheetPressButton(sheet, IDOK);
    });
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(style & ES_PASSWORD);
    DEVOPTION d = {};
    ASSERT_TRUE(StoredDevOption(&d));
    EXPECT_EQ(d.nEncryptionKey, 1);
    ASSERT_GT(d.nEncryptionKeyLen, 0);
    ASSERT_LE(d.nEncryptionKeyLen, 73);
    std::string clear = "Pass-word42";
    std::string stored((const char *)d.byEncryptionKey, sizeof d.byEncryptionKey);
    EXPECT_EQ(stored.find(clear), std::string::npos);
    EXPECT_EQ(stored.find("Pass"), std::string::npos);

    std::u16string shown;
    prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        shown = Text(GetDlgItem(page, IDC_ENCRYPTION_KEY_EDIT));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(shown, kKey);
}

// A sheet the user may not change never keeps the user on the page: the
// disabled encryption key and tool choice are not checked when the page is
// left, even when the stored values would not pass (a key switched on but
// empty, a tool choice the list does not offer).
TEST_F(ConfigurePage, AReadOnlySheetLetsTheUserLeave)
{
    // The stored block as a device option of an older setup left it.
    ASSERT_EQ(prefsheet::OpenPrinterProperties([](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); }).rc, 1);
    HANDLE admin = prefsheet::OpenSamplePrinter();
    ASSERT_NE(admin, nullptr);
    DEVDMODE block = {};
    ASSERT_EQ(ReadPrinterDevDMode(admin, &block), (DWORD)ERROR_SUCCESS);
    block.DevOption.nEncryptionKey = 1;
    block.DevOption.nEncryptionKeyLen = 0;
    memset(block.DevOption.byEncryptionKey, 0, sizeof block.DevOption.byEncryptionKey);
    block.DevOption.byQuorideck = 0xEE;  // a tool choice the list does not offer
    ASSERT_EQ(WritePrinterDevDMode(admin, &block), (DWORD)ERROR_SUCCESS);
    ClosePrinter(admin);
    ASSERT_TRUE(PdSetPrinterAdmin(prefsheet::PrinterName(), FALSE));

    bool keyOff = false, left = false;
    std::function<void(HWND)> script = [&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        keyOff = !IsWindowEnabled(GetDlgItem(page, IDC_ENCRYPTION_KEY_EDIT)) &&
                 !IsWindowEnabled(GetDlgItem(page, IDC_QUORIDECK_COMBO));
        std::vector<std::u16string> titles = prefsheet::PageTitles(sheet);
        ASSERT_GE(titles.size(), 2u);
        const std::u16string other = titles[0] == u"Configure" ? titles[1] : titles[0];
        HWND next = prefsheet::ShowPage(sheet, other.c_str());
        left = next != nullptr && next != page;
        PdTestSheetPressButton(sheet, IDCANCEL);
    };
    HANDLE user = nullptr;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)prefsheet::PrinterName(), &user, nullptr));
    prefsheet::detail::Script() = &script;
    prefsheet::detail::Ran() = false;
    PdTestOnNextDialog(prefsheet::detail::OnSheet, nullptr);
    PrinterPropertiesW(nullptr, user);
    prefsheet::detail::Script() = nullptr;
    ClosePrinter(user);
    EXPECT_TRUE(prefsheet::detail::Ran());
    EXPECT_TRUE(keyOff) << "the key and the tool cannot be changed here";
    EXPECT_TRUE(left) << "the page lets the user go";
}

// The three settings of the Acquisition Setting dialog: Cancel puts back
// what it opened with, also a typed address; OK with the typed destination
// and no address warns and stays; OK stores all three.
TEST_F(ConfigurePage, AcquisitionSettingDialog)
{
    struct State {
        UINT autoAcq = 9, port = 9, typed = 9;
        std::u16string address;
        BOOL addressEnabled = TRUE;
    };
    auto read = [](HWND dlg) {
        State s;
        s.autoAcq = IsDlgButtonChecked(dlg, IDC_AUTOACQUISITION);
        s.port = IsDlgButtonChecked(dlg, IDC_CUSTOMACQUISITION);
        s.typed = IsDlgButtonChecked(dlg, IDC_DEVICE_SPECIFIED_BY_IP);
        s.address = Text(GetDlgItem(dlg, IDC_IPADDRESS));
        s.addressEnabled = IsWindowEnabled(GetDlgItem(dlg, IDC_IPADDRESS));
        return s;
    };
    State first, edited, reopened;
    DWORD boxesAtEmptyOk = 0;
    bool stayedOpen = false;
    prefsheet::Result r = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        OnNextDialog([&](HWND dlg) {
            first = read(dlg);
            EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/acquisition_setting.png"));
            PdTestClickControl(GetDlgItem(dlg, IDC_AUTOACQUISITION));
            PdTestClickControl(GetDlgItem(dlg, IDC_DEVICE_SPECIFIED_BY_IP));
            TypeInto(GetDlgItem(dlg, IDC_IPADDRESS), u"10.0.0.9");
            edited = read(dlg);
            PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
        });
        PdTestClickControl(GetDlgItem(page, IDC_ACQUISITION_SETTING));
        OnNextDialog([&](HWND dlg) {
            reopened = read(dlg);
            PdTestClickControl(GetDlgItem(dlg, IDC_AUTOACQUISITION));
            PdTestClickControl(GetDlgItem(dlg, IDC_DEVICE_SPECIFIED_BY_IP));
            PdMessageBoxReset();
            PdTestClickControl(GetDlgItem(dlg, IDOK));
            boxesAtEmptyOk = PdGetMessageBoxCount();
            stayedOpen = IsWindow(dlg) && IsWindowVisible(dlg);
            TypeInto(GetDlgItem(dlg, IDC_IPADDRESS), u"printer.example");
            PdTestClickControl(GetDlgItem(dlg, IDOK));
        });
        PdTestClickControl(GetDlgItem(page, IDC_ACQUISITION_SETTING));
        PdTestSheetPressButton(sheet, IDOK);
    });
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(first.autoAcq, (UINT)BST_CHECKED);
    EXPECT_EQ(first.port, (UINT)BST_CHECKED);
    EXPECT_EQ(first.typed, (UINT)BST_UNCHECKED);
    EXPECT_FALSE(first.addressEnabled);
    EXPECT_EQ(edited.autoAcq, (UINT)BST_UNCHECKED);
    EXPECT_EQ(edited.typed, (UINT)BST_CHECKED);
    EXPECT_TRUE(edited.addressEnabled);
    EXPECT_EQ(edited.address, u"10.0.0.9");
    EXPECT_EQ(reopened.autoAcq, first.autoAcq);
    EXPECT_EQ(reopened.port, first.port);
    EXPECT_EQ(reopened.typed, first.typed);
    EXPECT_EQ(reopened.address, first.address);
    EXPECT_FALSE(reopened.addressEnabled);
    EXPECT_EQ(boxesAtEmptyOk, 1u);
    EXPECT_TRUE(stayedOpen);
    PDMESSAGEBOXLOG box = {};
    ASSERT_TRUE(PdGetMessageBox(0, &box));
    EXPECT_EQ(std::u16string((const char16_t *)box.pCaption), u"Warning");
    EXPECT_NE(std::u16string((const char16_t *)box.pText).find(u"Enter the device's host name or IP address."),
              std::u16string::npos);
    DEVOPTION d = {};
    ASSERT_TRUE(StoredDevOption(&d));
    EXPECT_EQ(d.bAutoAcquisition, 0);
    EXPECT_EQ(d.byDestCustomize, DEVOPTION_DEST_TYPED);
    EXPECT_EQ(std::u16string((const char16_t *)d.szAcquisitionDest), u"printer.example");
}

// ---- commands no control of the page sends ---------------------------------------------------

// The page answers the two commands that arrive from outside it (no
// control of its own sends them): 1103 opens the device's web page
// whatever tool is chosen, 1101 opens the Consumables dialog over it.
TEST(ConfigureCommands, TheWebPageAndConsumablesCommandsOpenTheirWindows)
{
    PdSetDriverDir(PD_BIN_DIR);
    PdRegistryReset();
    PdSpoolReset();
    PdTestDialogReset();
    PdMessageBoxReset();
    ASSERT_TRUE(PdAddPort(WSTR("IP_192.0.2.7"), WSTR("Standard TCP/IP Port"), WSTR("192.0.2.7"), nullptr));
    ASSERT_TRUE(PdAddPrinter(prefsheet::PrinterName(), WSTR("IP_192.0.2.7"), WSTR("PCL XL Driver"), TRUE));
    // The stored tool is not the web connection, and the page does not
    // ask the device.
    ASSERT_EQ(prefsheet::OpenPrinterProperties([](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); }).rc, 1);
    {
        HANDLE admin = prefsheet::OpenSamplePrinter();
        ASSERT_NE(admin, nullptr);
        DEVDMODE block = {};
        ASSERT_EQ(ReadPrinterDevDMode(admin, &block), (DWORD)ERROR_SUCCESS);
        block.DevOption.byQuorideck = 0xEE;
        block.DevOption.bAutoAcquisition = 0;
        ASSERT_EQ(WritePrinterDevDMode(admin, &block), (DWORD)ERROR_SUCCESS);
        ClosePrinter(admin);
    }
    DWORD calls = 0;
    std::u16string url, verb;
    prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        PdShellReset();
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(1103, BN_CLICKED), 0);
        PdTestPump();
        calls = PdGetShellCallCount();
        PDSHELLCALL call = {};
        if (calls && PdGetShellCall(0, &call)) {
            url = call.pFile ? (const char16_t *)call.pFile : u"";
            verb = call.pVerb ? (const char16_t *)call.pVerb : u"";
        }
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(std::string(url.begin(), url.end()), "http://192.0.2.7/");
    EXPECT_EQ(std::string(verb.begin(), verb.end()), "open");

    // The Consumables dialog, on a printer of a file port (no device to
    // wait for).
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    static std::u16string s_caption;
    s_caption.clear();
    prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        PdTestOnNextDialog(
            [](HWND dlg, void *) {
                s_caption = WindowText(dlg);
                EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/dlg152-from-configure.png"));
                PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
                if (IsWindowVisible(dlg))
                    PdTestClickControl(GetDlgItem(dlg, IDOK));
            },
            nullptr);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_MYDIALOGBOX, BN_CLICKED), 0);
        PdTestPump();
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(std::string(s_caption.begin(), s_caption.end()), "Consumables");
    PdSpoolReset();
}

// ---- the interim authentication server's control cache -------------------------------------

// A model with the interim authentication server among its user
// authentication choices.
class InterimServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = modelvariant::Install("configure-interim", [](std::string &line, std::ostream &after) {
            if (line == "[FeatureSetting] : pairs")
                after << "InterimAuthenticSetting = Enable\n";
            if (line == "DevUserAuthentic_GeneralSV = \"Server Authentication\"")
                after << "DevUserAuthentic_InterSV = \"Interim Server Authentication\"\n";
        });
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override
    {
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
    // The user's key of the printer's middle-server settings.
    static std::u16string CacheKey()
    {
        return u"Software\\VARDEN TOLMIRA\\PCL XL Driver\\" + std::u16string(prefsheet::PrinterName()) +
               u"\\Middle Server Setting";
    }
    // A cached control record and its reset flag 1, as a print through the
    // server leaves them.
    static void StoreCache()
    {
        HKEY key = nullptr;
        ASSERT_EQ(CreateUserRegKey((LPCWSTR)CacheKey().c_str(), &key), (DWORD)ERROR_SUCCESS);
        const BYTE record[16] = {'c', 'a', 'c', 'h', 'e'};
        const DWORD flag = 1;
        ASSERT_EQ(RegSetValueExW(key, WSTR("ControlInfo"), 0, REG_BINARY, record, sizeof record), (LONG)ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, WSTR("ResetFlag"), 0, REG_DWORD, (const BYTE *)&flag, sizeof flag),
                  (LONG)ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Whether the record is there, and the flag (-1 when none is).
    static void ReadCache(bool *record, LONG *flag)
    {
        *record = false;
        *flag = -1;
        HKEY key = nullptr;
        ASSERT_EQ(OpenUserRegKey((LPCWSTR)CacheKey().c_str(), KEY_READ, &key), (DWORD)ERROR_SUCCESS);
        DWORD type = 0, cb = 0;
        *record = RegQueryValueExW(key, WSTR("ControlInfo"), nullptr, &type, nullptr, &cb) == ERROR_SUCCESS;
        DWORD v = 0;
        cb = sizeof v;
        if (RegQueryValueExW(key, WSTR("ResetFlag"), nullptr, &type, (BYTE *)&v, &cb) == ERROR_SUCCESS)
            *flag = (LONG)v;
        RegCloseKey(key);
    }
    // An option of the Configure page set to a choice, OK pressed.
    static void Choose(const char16_t *option, const char16_t *choice)
    {
        prefsheet::Result r = prefsheet::OpenPrinterProperties([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Configure");
            ASSERT_NE(page, nullptr);
            ASSERT_GE(PickOption(page, option), 0) << std::string(option, option + 6);
            PdTestPump();
            ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_SETTING_COMBO), (LPCWSTR)choice));
            PdTestPump();
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, 1);
    }
    std::filesystem::path dir_;
};

// OK after the interim server was chosen or given up drops the cached
// control record and clears its reset flag; OK after any other change
// keeps them.
TEST_F(InterimServer, OkDropsTheControlCacheWhenTheInterimServerComesOrGoes)
{
    struct Step {
        const char16_t *option, *choice;
        bool dropped;
    } steps[] = {
        {u"Tray 3", u"Not Installed", false},
        {u"User Authentication", u"Interim Server Authentication", true},
        {u"Tray 3", u"Installed", false},
        {u"User Authentication", u"Server Authentication", true},
        {u"User Authentication", u"Off", false},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(std::string(st.choice, st.choice + std::char_traits<char16_t>::length(st.choice)));
        StoreCache();
        Choose(st.option, st.choice);
        bool record = false;
        LONG flag = -1;
        ReadCache(&record, &flag);
        EXPECT_EQ(record, !st.dropped) << "the cached record";
        EXPECT_EQ(flag, st.dropped ? 0 : 1) << "the reset flag";
    }
}

}  // namespace configure_test
