// The Style Setting dialog's preview shows the layout the dialog sets: the
// paper with its pages laid out, whatever view the sheet's tabs show
// ("Device View" pressed on the Layout page or not), drawn large enough that
// the page numbers read, so that the two page orders look different; judged
// by the pixels of the pane as the dialog draws it.
#include "panepixels.h"
#include "prefsheet.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_kernel.h"
#include "pdplat/testapi_user.h"
#include "res/pdresid.h"
#include "uifixture.h"
#include "wintext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace styleview_test {

using panepixels::Picture;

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

// The Style Setting dialog opened from the Layout page; the script runs in
// it, then it is cancelled.
void InStyleDialog(HWND page, std::function<void(HWND)> script)
{
    static std::function<void(HWND)> *s_script;
    static bool s_ran;
    s_script = &script;
    s_ran = false;
    PdTestOnNextDialog(
        [](HWND dlg, void *) {
            s_ran = true;
            (*s_script)(dlg);
            PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
        },
        nullptr);
    PdTestClickControl(GetDlgItem(page, IDC_STYLE_SETTING));
    PdTestPump();
    EXPECT_TRUE(s_ran) << "no Style Setting dialog";
}

// The page numbers of a picture, read, by the corner of the sheet they lie
// in: top-left, top-right, bottom-left, bottom-right (0: none read there).
struct Corners {
    int n[4] = {0, 0, 0, 0};
    size_t labels = 0;
};
Corners NumbersByCorner(const Picture &p, HMODULE img)
{
    Corners out;
    const RECT sheet = panepixels::SheetBox(p);
    const LONG midX = (sheet.left + sheet.right) / 2, midY = (sheet.top + sheet.bottom) / 2;
    const std::vector<RECT> labels = panepixels::PageNumbers(p);
    out.labels = labels.size();
    for (const RECT &r : labels) {
        const int corner = ((r.left + r.right) / 2 > midX ? 1 : 0) + ((r.top + r.bottom) / 2 > midY ? 2 : 0);
        out.n[corner] = panepixels::ReadPageNumber(p, r, img);
    }
    return out;
}

std::string Shown(const Corners &c)
{
    return std::to_string(c.n[0]) + " " + std::to_string(c.n[1]) + " / " + std::to_string(c.n[2]) + " " +
           std::to_string(c.n[3]) + " (" + std::to_string(c.labels) + " labels)";
}

// With the sheet in the printer view ("Device View" pressed on the Layout
// page) the dialog's pane still shows the paper, the same picture as
// without; 4 in 1 shows its four page numbers, read, in the cells of each
// page order: 1 2 / 3 4 for "Right, then Down", 1 3 / 2 4 for "Down, then
// Right", and the two pictures differ.
TEST_F(StyleView, TheDialogShowsThePaperLayoutItSetsWhateverTheSheetsView)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE img = LoadLibraryW(u"PDIMGRES.DLL");
    ASSERT_NE(img, nullptr);
    Picture paper, underPrinterView, rightThenDown, downThenRight;
    std::u16string toggle;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Layout");
        ASSERT_NE(page, nullptr);
        Click(page, IDC_PAGES_PER_SHEET_N);
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_NUP), (LPCWSTR)u"4 in 1"));
        PdTestPump();
        InStyleDialog(page, [&](HWND dlg) { paper = panepixels::DrawPane(dlg); });
        Click(page, IDC_VIEWTOGGLE);
        toggle = Text(GetDlgItem(page, IDC_VIEWTOGGLE));
        InStyleDialog(page, [&](HWND dlg) {
            underPrinterView = panepixels::DrawPane(dlg);
            ASSERT_TRUE(PdTestPickComboText(GetDlgItem(dlg, IDC_PAGE_ORDER), (LPCWSTR)u"Right, then Down"));
            PdTestPump();
            rightThenDown = panepixels::DrawPane(dlg);
            ASSERT_TRUE(PdTestPickComboText(GetDlgItem(dlg, IDC_PAGE_ORDER), (LPCWSTR)u"Down, then Right"));
            PdTestPump();
            downThenRight = panepixels::DrawPane(dlg);
            EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/dlg116-down-then-right.png"));
        });
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_TRUE(r.scriptRan);
    EXPECT_EQ(std::string(toggle.begin(), toggle.end()), "Paper View") << "the sheet shows the printer view";
    panepixels::WritePng(underPrinterView, PAGES_PICTURE_DIR "/dlg116-under-printer-view.png");
    panepixels::WritePng(rightThenDown, PAGES_PICTURE_DIR "/dlg116-right-then-down.png");
    ASSERT_GT(paper.w, 0);
    ASSERT_EQ(underPrinterView.w, paper.w);
    ASSERT_EQ(underPrinterView.h, paper.h);
    EXPECT_TRUE(underPrinterView.px == paper.px) << "the printer view pressed on the sheet changed the dialog's picture";

    const Corners rd = NumbersByCorner(rightThenDown, img), dr = NumbersByCorner(downThenRight, img);
    EXPECT_EQ(Shown(rd), "1 2 / 3 4 (4 labels)");
    EXPECT_EQ(Shown(dr), "1 3 / 2 4 (4 labels)");
    EXPECT_FALSE(rightThenDown.px == downThenRight.px) << "the two page orders look alike";
    FreeLibrary(img);
}

// Each choice of the dialog shows its page numbers, each read, on a sheet
// as large as the tabs show it (its long side at least 80 pixels), for the
// portrait and the landscape document: 2 in 1 two numbers, 4 in 1 four, 6
// in 1 its four corners.
TEST_F(StyleView, EveryPagesPerSheetShowsItsNumbersReadable)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE img = LoadLibraryW(u"PDIMGRES.DLL");
    ASSERT_NE(img, nullptr);
    const struct {
        const char16_t *nup;
        size_t labels;
    } nups[] = {{u"2 in 1", 2}, {u"4 in 1", 4}, {u"6 in 1", 4}};
    int shown = 0;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        for (int orientation : {IDC_ORIENTATION, IDC_LANDSCAPE}) {
            Click(prefsheet::ShowPage(sheet, u"Basic"), orientation);
            HWND page = prefsheet::ShowPage(sheet, u"Layout");
            ASSERT_NE(page, nullptr);
            if (IsDlgButtonChecked(page, IDC_PAGES_PER_SHEET_N) != BST_CHECKED)
                Click(page, IDC_PAGES_PER_SHEET_N);
            InStyleDialog(page, [&](HWND dlg) {
                for (const auto &n : nups) {
                    const std::string what = std::string(orientation == IDC_LANDSCAPE ? "landscape, " : "portrait, ") +
                                             std::string(n.nup, n.nup + 6);
                    SCOPED_TRACE(what);
                    ASSERT_TRUE(PdTestPickComboText(GetDlgItem(dlg, IDC_NUP), (LPCWSTR)n.nup));
                    PdTestPump();
                    const Picture p = panepixels::DrawPane(dlg);
                    ++shown;
                    const RECT b = panepixels::SheetBox(p);
                    EXPECT_GE(std::max(b.right - b.left, b.bottom - b.top), 80)
                        << "the sheet is " << b.right - b.left << " x " << b.bottom - b.top << " in a pane of " << p.w
                        << " x " << p.h;
                    const std::vector<RECT> labels = panepixels::PageNumbers(p);
                    EXPECT_EQ(labels.size(), n.labels);
                    for (const RECT &l : labels)
                        EXPECT_NE(panepixels::ReadPageNumber(p, l, img), 0) << "a page number that does not read";
                    if (labels.size() != n.labels) {
                        std::string name;
                        for (char c : what)
                            name += std::isalnum((unsigned char)c) ? c : '-';
                        panepixels::WritePng(p, PAGES_PICTURE_DIR "/dlg116-" + name + ".png");
                    }
                }
            });
        }
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_TRUE(r.scriptRan);
    EXPECT_EQ(shown, 6);
    FreeLibrary(img);
}

}  // namespace styleview_test
