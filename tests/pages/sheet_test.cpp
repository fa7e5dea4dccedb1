// The printing preferences and the printer properties of the sample
// printer show PDUIPROC's own pages, with the description's titles, in the
// sheet's order.
#include "prefsheet.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <vector>

namespace sheet_test {

class PagesSheet : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override { PdSpoolReset(); }
};

// The seven document pages in the sheet's order, each title over its own
// page: the page holds the controls only that page has.
TEST_F(PagesSheet, ThePreferencesShowTheModulesPages)
{
    struct Page {
        const char16_t *title;
        int control;
    } const pages[] = {{u"Basic", IDC_PAPERSIZE},           {u"Layout", IDC_NUP},
                       {u"Finishing", IDC_STAPLE},           {u"Cover Page", IDC_FRONT_COVER_PAGE},
                       {u"Watermark/Overlay", IDC_WATERMARK}, {u"Quality", IDC_RESOLUTION},
                       {u"Other", IDC_EXCELJOBCTRL}};
    std::vector<std::u16string> titles;
    std::vector<bool> own;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        titles = prefsheet::PageTitles(sheet);
        for (const Page &p : pages) {
            HWND page = prefsheet::ShowPage(sheet, p.title);
            ASSERT_NE(page, nullptr);
            own.push_back(GetDlgItem(page, p.control) != nullptr);
        }
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/other.png"));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
    EXPECT_EQ(r.rc, IDCANCEL);
    std::vector<std::u16string> want;
    for (const Page &p : pages)
        want.push_back(p.title);
    EXPECT_EQ(titles, want);
    EXPECT_EQ(own, std::vector<bool>(std::size(pages), true));
}

std::u16string Caption(HWND sheet)
{
    char16_t buf[256] = {};
    GetWindowTextW(sheet, (LPWSTR)buf, 255);
    return buf;
}

// Every page of both sheets is shown in the system's GUI font and every
// visible control of it lies inside the part of the page the sheet shows.
TEST_F(PagesSheet, EveryPageIsInTheGuiFontAndWhollyVisible)
{
    LOGFONTW gui = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    int pages = 0, controls = 0;
    auto visitAll = [&](HWND sheet) {
        HWND tab = (HWND)SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0);
        for (const std::u16string &title : prefsheet::PageTitles(sheet)) {
            SCOPED_TRACE(std::string(title.begin(), title.end()));
            HWND page = prefsheet::ShowPage(sheet, title.c_str());
            ASSERT_NE(page, nullptr);
            ++pages;
            LOGFONTW lf = {};
            GetObjectW((HGDIOBJ)SendMessageW(page, WM_GETFONT, 0, 0), sizeof lf, &lf);
            EXPECT_EQ(std::abs(lf.lfHeight), std::abs(gui.lfHeight));
            EXPECT_EQ(std::u16string((const char16_t *)lf.lfFaceName), (const char16_t *)gui.lfFaceName);
            // The visible part: the page's client area within the tab
            // control's display area, in screen coordinates.
            RECT area, shown;
            GetClientRect(page, &area);
            MapWindowPoints(page, nullptr, (POINT *)&area, 2);
            GetWindowRect(tab, &shown);
            SendMessageW(tab, TCM_ADJUSTRECT, FALSE, (LPARAM)&shown);
            IntersectRect(&area, &area, &shown);
            for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                if (!IsWindowVisible(c))
                    continue;
                ++controls;
                RECT r;
                GetWindowRect(c, &r);
                EXPECT_TRUE(r.left >= area.left && r.top >= area.top && r.right <= area.right &&
                            r.bottom <= area.bottom)
                    << "control " << GetDlgCtrlID(c) << " at (" << r.left - area.left << ", " << r.top - area.top
                    << ")-(" << r.right - area.left << ", " << r.bottom - area.top << ") outside "
                    << area.right - area.left << " x " << area.bottom - area.top;
            }
        }
        PdTestSheetPressButton(sheet, IDCANCEL);
    };
    EXPECT_TRUE(prefsheet::OpenPrintingPreferences(visitAll).scriptRan);
    EXPECT_TRUE(prefsheet::OpenPrinterProperties(visitAll).scriptRan);
    EXPECT_EQ(pages, 9);
    EXPECT_GT(controls, 100);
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
    EXPECT_EQ(prefs, name + u" Document Properties");
    EXPECT_EQ(props, name + u" Properties");
}

}  // namespace sheet_test
