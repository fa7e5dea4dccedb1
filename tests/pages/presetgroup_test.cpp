// The preset group at the top right of every document page: the presets of
// the printer in combo 1132 with the current one selected, Save only for
// "Untitled" settings, a preset chosen by the person applied and handed
// back in the DEVMODE.
#include "prefsheet.h"
#include "devmode/oemdev.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>

namespace presetgroup_test {

std::vector<std::u16string> ComboTexts(HWND combo)
{
    std::vector<std::u16string> out;
    LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++) {
        WCHAR buf[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)buf);
        out.push_back((const char16_t *)buf);
    }
    return out;
}

class PresetGroup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override { PdSpoolReset(); }
};

// Settings that belong to no preset show "Untitled" after the presets, and
// only then may they be saved; the person picks the Default preset with the
// keyboard, and OK hands back a DEVMODE marked with it.
TEST_F(PresetGroup, UntitledSettingsAndTheDefaultPresetChosen)
{
    prefsheet::Result first = prefsheet::OpenPrintingPreferences([](HWND sheet) {
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(first.rc, IDOK);
    std::vector<BYTE> in = first.devmode;
    OEMDEVMODE *dm = (OEMDEVMODE *)in.data();
    // A fresh printer's settings are its Default preset.
    EXPECT_EQ(dm->oem.nEasySetKind, 0);
    dm->oem.nEasySetKind = 3;
    SetOEMDevChecksum(&dm->oem);

    std::vector<std::u16string> texts;
    LRESULT selBefore = -1;
    BOOL saveBefore = FALSE, saveAfter = TRUE;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Other");
            ASSERT_NE(page, nullptr);
            HWND combo = GetDlgItem(page, IDC_EASYSETLIST);
            texts = ComboTexts(combo);
            selBefore = SendMessageW(combo, CB_GETCURSEL, 0, 0);
            saveBefore = IsWindowEnabled(GetDlgItem(page, IDC_EASYSETSAVE));
            EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/presetgroup.png"));
            SetFocus(combo);
            PdTestKey(VK_HOME, 0);
            EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
            saveAfter = IsWindowEnabled(GetDlgItem(page, IDC_EASYSETSAVE));
            PdTestSheetPressButton(sheet, IDOK);
        },
        &in);
    ASSERT_EQ(r.rc, IDOK);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], u"Untitled");
    EXPECT_EQ(selBefore, 1);
    EXPECT_TRUE(saveBefore);
    EXPECT_FALSE(saveAfter);
    const OEMDEV *o = &((const OEMDEVMODE *)r.devmode.data())->oem;
    EXPECT_EQ(o->nEasySetKind, 0);
    EXPECT_EQ(o->szEasySetName[0], 0);
}

}  // namespace presetgroup_test
