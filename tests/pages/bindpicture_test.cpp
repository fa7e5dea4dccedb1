// The Binding Margin dialog's picture of the binding, opened from the
// sample printer's Layout page as a person opens it: the picture the
// dialog shows after a click on a mode, or after Default, is the one it
// shows when it opens on that mode.
#include "prefsheet.h"
#include "../platform_common/uifixture.h"
#include "pdplat/testapi_user.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bindpicture_test {

// Runs the script in the Binding Margin dialog of the Layout page of the
// preferences opened from `in` (the printer's own settings when null); the
// sheet's OK afterwards.
prefsheet::Result InBindingMargin(std::function<void(HWND)> script, const std::vector<BYTE> *in = nullptr)
{
    static std::function<void(HWND)> *s_script;
    s_script = &script;
    bool opened = false;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Layout");
            ASSERT_NE(page, nullptr);
            // The margin's button follows the Binding Margin box.
            if (IsDlgButtonChecked(page, IDC_BINDING_MARGIN) != BST_CHECKED) {
                ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, IDC_BINDING_MARGIN)));
                PdTestPump();
            }
            PdTestOnNextDialog(
                [](HWND dlg, void *p) {
                    *(bool *)p = true;
                    (*s_script)(dlg);
                },
                &opened);
            ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, IDC_MARGIN_SETTING)));
            PdTestPump();
            PdTestSheetPressButton(sheet, IDOK);
        },
        in);
    EXPECT_TRUE(opened) << "no Binding Margin dialog";
    return r;
}

// The picture of the binding as the dialog shows it now.
std::unique_ptr<uifx::PngRegion> Picture(HWND dlg, const std::string &name)
{
    const std::string png = std::string(PAGES_PICTURE_DIR) + "/bindpicture-" + name + ".png";
    EXPECT_TRUE(PdTestCaptureWindow(dlg, png.c_str()));
    auto p = std::make_unique<uifx::PngRegion>(png, dlg, GetDlgItem(dlg, IDC_BINDING_PICTURE));
    EXPECT_TRUE(p->Loaded()) << png;
    return p;
}

void Click(HWND dlg, int id)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(dlg, id))) << id;
    PdTestPump();
}

TEST(BindingMarginPicture, ThePictureFollowsTheModeAsItIsChosenAndByDefault)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    std::unique_ptr<uifx::PngRegion> openedParallel, chosenStretch, chosenParallel, byDefault, openedStretch;
    prefsheet::Result first = InBindingMargin([&](HWND h) {
        ASSERT_EQ(IsDlgButtonChecked(h, IDC_PARALLEL), (UINT)BST_CHECKED) << "the sample opens on Parallel";
        openedParallel = Picture(h, "opened-parallel");
        Click(h, IDC_STRETCH);
        chosenStretch = Picture(h, "chosen-stretch");
        Click(h, IDC_PARALLEL);
        chosenParallel = Picture(h, "chosen-parallel");
        Click(h, IDC_STRETCH);
        Click(h, IDC_DEFAULT);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_PARALLEL), (UINT)BST_CHECKED) << "the default mode";
        byDefault = Picture(h, "default");
        Click(h, IDC_STRETCH);
        Click(h, IDOK);
    });
    ASSERT_EQ(first.rc, IDOK);
    InBindingMargin(
        [&](HWND h) {
            ASSERT_EQ(IsDlgButtonChecked(h, IDC_STRETCH), (UINT)BST_CHECKED) << "Stretch was stored";
            openedStretch = Picture(h, "opened-stretch");
            Click(h, IDCANCEL);
        },
        &first.devmode);
    ASSERT_TRUE(openedParallel && chosenStretch && chosenParallel && byDefault && openedStretch);
    EXPECT_GT(openedParallel->Differing(*openedStretch), 20) << "the two modes' pictures differ";
    EXPECT_EQ(chosenStretch->Differing(*openedStretch), 0) << "Stretch chosen";
    EXPECT_EQ(chosenParallel->Differing(*openedParallel), 0) << "Parallel chosen again";
    EXPECT_EQ(byDefault->Differing(*openedParallel), 0) << "Default";
}

} // namespace bindpicture_test
