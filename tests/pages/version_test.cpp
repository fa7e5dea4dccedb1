// The Version page that PDUIPROC exports (no sheet of the driver adds it):
// put into a property sheet of the platform with the module's export and
// the sample printer, it shows the driver's name, its version, the
// component versions lined up behind one tab stop and the copyright lines.
#include "prefsheet.h"
#include "modelvariant.h"
#include "pdplat/testapi_user.h"
#include "res/pdresid.h"
#include "ui/pagectx.h"
#include "wintext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace version_test {

struct Seen {
    std::u16string name, version, list, copyright[3];
    bool pictureHidden = false;
    bool centred = false;
};

class VersionPage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override { PdSpoolReset(); }
};

TEST_F(VersionPage, ShowsTheDriverAndItsVersions)
{
    HANDLE printer = prefsheet::OpenSamplePrinter();
    ASSERT_NE(printer, nullptr);
    HMODULE ui = LoadLibraryW((LPCWSTR)u"PDUIPROC.DLL");
    HMODULE res = LoadLibraryW((LPCWSTR)u"PDDLGRES.DLL");
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(res, nullptr);
    DLGPROC proc = (DLGPROC)(void *)GetProcAddress(ui, "Prc_DocVersionProc");
    ASSERT_NE(proc, nullptr);

    std::vector<BYTE> state(SHEETSTATE_SIZE);
    ((SHEETSTATE *)state.data())->hPrinter = printer;
    PROPSHEETPAGEW page = {};
    page.dwSize = sizeof page;
    page.hInstance = res;
    page.pszTemplate = MAKEINTRESOURCEW(IDD_VERSIONPAGE);
    page.pfnDlgProc = proc;
    page.lParam = (LPARAM)state.data();
    PROPSHEETHEADERW h = {};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE;
    h.pszCaption = (LPCWSTR)u"Properties";
    h.nPages = 1;
    h.ppsp = &page;
    static Seen seen;
    seen = Seen();
    PdTestOnNextDialog(
        [](HWND sheet, void *) {
            HWND p = prefsheet::CurrentPage(sheet);
            PdTestPump();
            seen.name = Text(p, IDC_THE_PRINTER_S_DRIVER_NAME);
            seen.version = Text(p, IDC_THE_COMPONENT_VERSION_LIST_LABEL);
            seen.list = Text(p, IDC_THE_COMPONENT_VERSION_LIST);
            seen.copyright[0] = Text(p, IDC_THE_THREE_COPYRIGHT_LINES);
            seen.copyright[1] = Text(p, IDC_COPYRIGHT_NOTICE_LINE_2_LABEL);
            seen.copyright[2] = Text(p, IDC_COPYRIGHT_NOTICE_LINE_3_LABEL);
            seen.pictureHidden = !IsWindowVisible(GetDlgItem(p, IDC_THE_PRINTER_S_DRIVER_NAME_PICTURE));
            // Painting centres the texts in the page.
            RECT client, rc;
            GetClientRect(p, &client);
            GetWindowRect(GetDlgItem(p, IDC_THE_COMPONENT_VERSION_LIST), &rc);
            MapWindowPoints(NULL, p, (POINT *)&rc, 2);
            seen.centred = std::abs((rc.left - client.left) - (client.right - rc.right)) <= 1;
            EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/version_page.png"));
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        nullptr);
    PropertySheetW(&h);
    FreeLibrary(res);
    FreeLibrary(ui);
    ClosePrinter(printer);

    EXPECT_EQ(seen.name, u"PCL XL Driver");
    EXPECT_EQ(seen.version, u"Driver Version 1.2.6");
    EXPECT_EQ(seen.list, u"Core Module\t: 2.03.44-0.04\r\n"
                         u"Sub Module\t: 1.0.0\r\n"
                         u"Description Files\t: 1.0.0.1.0.0.EN 1.0.0.1.00.1.0.0");
    EXPECT_EQ(seen.copyright[0], u"Copyright (C) Varden Tolmira. All rights reserved.");
    EXPECT_EQ(seen.copyright[2], u"Portions of this driver read device descriptions of version 1.");
    EXPECT_TRUE(seen.pictureHidden);
    EXPECT_TRUE(seen.centred);
}

// A model whose description has no row for the core module and whose rule
// file carries no customisation version: the Other page's About... shows
// the list from the sub module's line, with no empty line before it, and
// the description files' dotted versions end with the dot of the missing
// one.
class VersionVariant : public ::testing::Test {
protected:
    void TearDown() override
    {
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
};

TEST_F(VersionVariant, NoCoreRowAndNoCustomisationVersion)
{
    namespace fsys = std::filesystem;
    const fsys::path dir = modelvariant::Install("version-nocore", [](std::string &line, std::ostream &) {
        if (line == "Version_Core = \"Core Module\"")
            line = "";
    });
    ASSERT_FALSE(dir.empty());
    // The rule file with its header naming another key.
    {
        std::ifstream in(fsys::path(PD_SOURCE_DIR) / "data" / "pduicore.zpds", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string rules = text.str();
        const size_t at = rules.find("@version Ver_Cst");
        ASSERT_NE(at, std::string::npos);
        rules.replace(at, 16, "@version Ver_Own");
        std::ofstream(dir / "pduicore.zpds", std::ios::binary) << rules;
        fsys::remove(dir / "PDUICORE.ZPD");
        const std::string cmd = std::string(ZPDC_PATH) + " -o '" + (dir / "PDUICORE.ZPD").string() + "' '" +
                                (dir / "pduicore.zpds").string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    static std::u16string s_list;
    s_list.clear();
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Other");
        ASSERT_NE(page, nullptr);
        PdTestOnNextDialog(
            [](HWND dlg, void *) {
                s_list = Text(dlg, IDC_THE_COMPONENT_VERSION_LIST);
                EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/version_dialog_nocore.png"));
                PdTestClickControl(GetDlgItem(dlg, IDC_VERSIONINFO_CLOSE));
            },
            nullptr);
        PdTestClickControl(GetDlgItem(page, IDC_DRIVERVERSION));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_TRUE(r.scriptRan);
    EXPECT_EQ(std::string(s_list.begin(), s_list.end()),
              "Sub Module\t: 1.0.0\r\n"
              "Description Files\t: 1.0.0.1.0.0.EN 1.0.0.1.00.");
}

}  // namespace version_test
