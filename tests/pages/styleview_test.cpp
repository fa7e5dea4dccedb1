// The Style Setting dialog's preview follows the sheet's view: the printer
// picture while the document pages show the printer view ("Printer
// Figure" pressed on the Layout page), the paper picture otherwise, judged
// by the pixels of the dialog's capture.
#include "panepicture.h"
#include "prefsheet.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_user.h"
#include "res/pdresid.h"
#include "uifixture.h"
#include "wintext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace styleview_test {

void Click(HWND dlg, int id)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(dlg, id))) << id;
    PdTestPump();
}

class StyleView : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override { PdSpoolReset(); }
};

// The Style Setting dialog opened from the Layout page and captured into
// png; its preview in that capture goes to `out`.
void StyleDialogPreview(HWND page, const std::string &png, std::vector<uifx::PngRegion> &out)
{
    static const std::string *s_png;
    static std::vector<uifx::PngRegion> *s_out;
    const size_t had = out.size();
    s_png = &png;
    s_out = &out;
    PdTestOnNextDialog(
        [](HWND dlg, void *) {
            EXPECT_TRUE(PdTestCaptureWindow(dlg, s_png->c_str()));
            s_out->emplace_back(*s_png, dlg, GetDlgItem(dlg, IDC_PREVIEW));
            PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
        },
        nullptr);
    PdTestClickControl(GetDlgItem(page, IDC_STYLE_SETTING));
    PdTestPump();
    EXPECT_EQ(out.size(), had + 1) << "no Style Setting dialog";
}

// The printer view is the device module's picture of the printer: the
// dialog shows it, not the white sheet, while the sheet's tabs show it, and
// the paper picture again once the toggle goes back.
TEST_F(StyleView, TheDialogsPreviewFollowsTheSheetsView)
{
    const std::string dir = PAGES_PICTURE_DIR;
    std::vector<uifx::PngRegion> shown;
    std::u16string toggle;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Layout");
        ASSERT_NE(page, nullptr);
        Click(page, IDC_PAGES_PER_SHEET_N);
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_NUP), (LPCWSTR)u"4 in 1"));
        PdTestPump();
        StyleDialogPreview(page, dir + "/dlg116-paper-view.png", shown);
        Click(page, IDC_VIEWTOGGLE);
        toggle = Text(GetDlgItem(page, IDC_VIEWTOGGLE));
        EXPECT_TRUE(PdTestCaptureWindow(sheet, (dir + "/layout-printer-view.png").c_str()));
        StyleDialogPreview(page, dir + "/dlg116-printer-view.png", shown);
        Click(page, IDC_VIEWTOGGLE);
        StyleDialogPreview(page, dir + "/dlg116-paper-view-again.png", shown);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_TRUE(r.scriptRan);
    EXPECT_EQ(std::string(toggle.begin(), toggle.end()), "Paper View") << "the sheet shows the printer view";
    ASSERT_EQ(shown.size(), 3u);
    const uifx::PngRegion &paper = shown[0], &printer = shown[1], &again = shown[2];
    ASSERT_TRUE(paper.Loaded() && printer.Loaded() && again.Loaded());
    // Paper view: a white sheet a person can make out.
    const RECT sheet = paper.OpenWhiteBox();
    EXPECT_GE(sheet.bottom - sheet.top, paper.H() / 3) << "no paper in the paper view";
    // Printer view: another picture over much of the pane, framed as every
    // preview is.
    EXPECT_GT(printer.Differing(paper) * 4, (long)printer.W() * printer.H()) << "the dialog still shows the paper";
    EXPECT_GE(printer.Colours(), 8u);
    EXPECT_EQ(printer.At(1, printer.H() / 2), GetSysColor(COLOR_BTNSHADOW));
    // The toggle back: the paper picture as at first.
    EXPECT_EQ(again.Differing(paper), 0) << "the paper view came back changed";
}

}  // namespace styleview_test
