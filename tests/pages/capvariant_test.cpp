// The pages of a smaller model: the sample description without posters,
// chapters, image shift, staples, punching and folding.  The
// Layout and Finishing pages hide what the model cannot do, where the
// sample's pages show it (their own tests), and the lists lose its rows.
#include "panepicture.h"
#include "prefsheet.h"
#include "modelvariant.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>

#include <string>

namespace capvariant_test {

const char *const kDisabled[] = {"Poster", "Chapter", "ImageShift", "Staple", "HolePunch", "Folding"};

bool Shown(HWND page, int id)
{
    HWND h = GetDlgItem(page, id);
    return h && IsWindowVisible(h);
}

class SmallModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = modelvariant::Install("pages-small-model", [](std::string &line, std::ostream &) {
            for (const char *f : kDisabled)
                if (line == std::string(f) + " = Enable")
                    line = std::string(f) + " = Disable";
        });
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override
    {
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
    std::filesystem::path dir_;
};

TEST_F(SmallModel, PagesHideWhatTheModelCannotDo)
{
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND layout = prefsheet::ShowPage(sheet, u"Layout");
        ASSERT_NE(layout, nullptr);
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/small-model-layout.png"));
        EXPECT_TRUE(panepicture::PaneShowsAPicture(PAGES_PICTURE_DIR "/small-model-layout.png", sheet, layout));
        EXPECT_TRUE(panepicture::IconPanelShowsIcons(PAGES_PICTURE_DIR "/small-model-layout.png", sheet, layout));
        // N-up without the three poster rows.
        EXPECT_EQ(SendDlgItemMessageW(layout, IDC_NUP, CB_GETCOUNT, 0, 0), 5);
        // Chapters and image shift are gone; the N-up and binding stay.
        for (int id : {IDC_CHAPTERMODE, IDC_CHAPTERPAGE, IDC_IMGSHIFT, IDC_SHIFT_SETTING})
            EXPECT_FALSE(Shown(layout, id)) << id;
        for (int id : {IDC_PAGES_PER_SHEET_N, IDC_NUP, IDC_DUPLEX, IDC_BINDING})
            EXPECT_TRUE(Shown(layout, id)) << id;

        HWND finish = prefsheet::ShowPage(sheet, u"Finishing");
        ASSERT_NE(finish, nullptr);
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/small-model-finish.png"));
        EXPECT_TRUE(panepicture::PaneShowsAPicture(PAGES_PICTURE_DIR "/small-model-finish.png", sheet, finish));
        // Staple, punch and fold switches with their lists are hidden; the
        // output tray is still chosen.
        for (int id : {IDC_STAPLE, IDC_STAPLE_POS, IDC_PUNCH, IDC_HOLEPUNCH, IDC_FOLD, IDC_FOLDING})
            EXPECT_FALSE(Shown(finish, id)) << id;
        for (int id : {IDC_FINISH_TRAY, IDC_OUTPUTTRAY})
            EXPECT_TRUE(Shown(finish, id)) << id;
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

}  // namespace capvariant_test
