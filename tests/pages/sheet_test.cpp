// The printing preferences and the printer properties of the sample
// printer show PDUIPROC's own pages, with the description's titles, in the
// sheet's order.
#include "prefsheet.h"

#include <gtest/gtest.h>

namespace sheet_test {

class PagesSheet : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override { PdSpoolReset(); }
};

TEST_F(PagesSheet, ThePreferencesShowTheModulesPages)
{
    std::vector<std::u16string> titles;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        titles = prefsheet::PageTitles(sheet);
        HWND page = prefsheet::ShowPage(sheet, u"Other");
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/other.png"));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
    EXPECT_EQ(r.rc, IDCANCEL);
    EXPECT_NE(std::find(titles.begin(), titles.end(), u"Other"), titles.end());
}

std::u16string Caption(HWND sheet)
{
    char16_t buf[256] = {};
    GetWindowTextW(sheet, (LPWSTR)buf, 255);
    return buf;
}

// Both sheets carry the printer's name in their caption.
TEST_F(PagesSheet, TheCaptionsNameThePrinter)
{
    const std::u16string name = (const char16_t *)prefsheet::PrinterName();
    std::u16string prefs, props;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        prefs = Caption(sheet);
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/sheet-caption.png"));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
    prefsheet::Result p = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        props = Caption(sheet);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(p.scriptRan);
    EXPECT_EQ(prefs, u"Properties for " + name);
    EXPECT_EQ(props, u"Properties for " + name);
}

}  // namespace sheet_test
