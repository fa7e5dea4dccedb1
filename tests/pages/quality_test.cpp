// The Quality page of the sample printer's printing preferences, worked as
// a person does: the model's quality features, the lists that follow their
// check boxes, the resolution with its dimensions, the two dialogs, Cancel,
// OK and Default.
#include "panepicture.h"
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "prefsheet.h"
#include "modelvariant.h"
#include "stopicons.h"
#include "pdplat/testapi_user.h"
#include "pdplat/testapi_controls.h"
#include "res/pdresid.h"
#include "wintext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace quality_test {

std::set<std::string> ChangedFields(const OEMDEV &a, const OEMDEV &b)
{
    return prefsheet::ChangedOemFields(a, b);
}

const OEMDEV &Oem(const std::vector<BYTE> &dm)
{
    return ((const OEMDEVMODE *)dm.data())->oem;
}

HWND Ctl(HWND page, int id)
{
    return GetDlgItem(page, id);
}

bool Shown(HWND page, int id)
{
    HWND h = Ctl(page, id);
    return h && IsWindowVisible(h);
}

// The text of a combo box's chosen row ("" when none is chosen).
std::u16string Selected(HWND page, int id)
{
    HWND h = Ctl(page, id);
    const LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
    char16_t buf[256] = {};
    if (sel >= 0)
        SendMessageW(h, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)buf);
    return buf;
}

bool Enabled(HWND page, int id)
{
    HWND h = Ctl(page, id);
    return h && IsWindowEnabled(h);
}

bool Checked(HWND page, int id)
{
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

class QualityPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([](HWND sheet) {
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        base = r.devmode;
    }
    void TearDown() override { PdSpoolReset(); }
    prefsheet::Result Run(std::function<void(HWND sheet, HWND page)> script)
    {
        return prefsheet::OpenPrintingPreferences(
            [&](HWND sheet) {
                HWND page = prefsheet::ShowPage(sheet, u"Quality");
                ASSERT_NE(page, nullptr);
                script(sheet, page);
            },
            &base);
    }
    std::vector<BYTE> base;
};

// The controls the sample model offers, the ones it lacks hidden, and the
// page's picture.
TEST_F(QualityPage, ShowsTheModelsFeatures)
{
    prefsheet::Result r = Run([](HWND sheet, HWND page) {
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/quality.png"));
        EXPECT_TRUE(panepicture::PaneShowsAPicture(PAGES_PICTURE_DIR "/quality.png", sheet, page));
        EXPECT_TRUE(panepicture::IconPanelShowsIcons(PAGES_PICTURE_DIR "/quality.png", sheet, page));
        for (int id : {IDC_SMOOTHING, IDC_TONERSAVE_COMBO, IDC_RESOLUTION_LABEL, IDC_RESOLUTION, IDC_COMPRESSMODE_LABEL, IDC_COMPRESSMODE, IDC_PRINTBLACK, IDC_PRINTBLACK_COMBO, IDC_COLORADJUSTMENT, IDC_FONTSETTING_BUTTON})
            EXPECT_TRUE(Shown(page, id)) << id;
        // No toner-save or draft density switches, no line thinning and no
        // halftone choice on this model.
        for (int id : {IDC_TONERSAVE, IDC_DRAFTPRINT, IDC_THINNING, IDC_SHAPE_LINE, IDC_COLORPATTERN_LABEL, IDC_COLORPATTERN})
            EXPECT_FALSE(Shown(page, id)) << id;
        EXPECT_EQ(SendMessageW(Ctl(page, IDC_RESOLUTION), CB_GETCOUNT, 0, 0), 2);
        EXPECT_TRUE(Enabled(page, IDC_RESOLUTION));
        EXPECT_EQ(SendMessageW(Ctl(page, IDC_TONERSAVE_COMBO), CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendMessageW(Ctl(page, IDC_COMPRESSMODE), CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(SendMessageW(Ctl(page, IDC_RESOLUTION), CB_GETCURSEL, 0, 0), 0);
    });
    EXPECT_TRUE(r.scriptRan);
}

// A level list is usable only while its switch is on (in greyscale, where
// Print with Black acts).
TEST_F(QualityPage, LevelListsFollowTheirSwitches)
{
    ((OEMDEVMODE *)base.data())->oem.nColorMode = OEMDEV_COLOR_GREY;
    SetOEMDevChecksum(&((OEMDEVMODE *)base.data())->oem);
    Run([](HWND sheet, HWND page) {
        const int pairs[][2] = {{IDC_SMOOTHING, IDC_TONERSAVE_COMBO}, {IDC_PRINTBLACK, IDC_PRINTBLACK_COMBO}};
        for (const auto &p : pairs) {
            SCOPED_TRACE(p[0]);
            EXPECT_EQ(Enabled(page, p[1]), Checked(page, p[0]));
            PdTestToggleCheck(Ctl(page, p[0]), nullptr);
            EXPECT_EQ(Enabled(page, p[1]), Checked(page, p[0]));
            PdTestToggleCheck(Ctl(page, p[0]), nullptr);
            EXPECT_EQ(Enabled(page, p[1]), Checked(page, p[0]));
        }
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
}

// Cancel keeps the settings; OK writes the resolution with its dimensions
// and the switch, nothing else; leaving the page never holds the user.
TEST_F(QualityPage, CancelKeepsAndOkWritesTheResolutionWithItsDimensions)
{
    bool smoothing = Oem(base).bSmoothing != 0;
    auto choose = [](HWND, HWND page) {
        EXPECT_TRUE(PdTestPickComboText(Ctl(page, IDC_RESOLUTION), (LPCWSTR)u"600 dpi"));
        PdTestToggleCheck(Ctl(page, IDC_SMOOTHING), nullptr);
    };
    prefsheet::Result r = Run([&](HWND sheet, HWND page) {
        choose(sheet, page);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_EQ(r.rc, IDCANCEL);
    // The caller's buffer is left as it was given, or gets the record the
    // sheet opened with.
    if (!std::all_of(r.devmode.begin(), r.devmode.end(), [](BYTE b) { return b == 0; })) {
        EXPECT_TRUE(ChangedFields(Oem(base), Oem(r.devmode)).empty());
    }

    r = Run([&](HWND sheet, HWND page) {
        choose(sheet, page);
        // Another page and back: the page lets the sheet go.
        EXPECT_NE(prefsheet::ShowPage(sheet, u"Layout"), nullptr);
        EXPECT_EQ(prefsheet::ShowPage(sheet, u"Quality"), page);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    std::set<std::string> changed = ChangedFields(Oem(base), Oem(r.devmode));
    const std::set<std::string> allowed = {"byResolution", "nResoH", "nResoV", "nResoBit", "bSmoothing",
                                           "dwCheckSum"};
    for (const std::string &f : changed)
        EXPECT_TRUE(allowed.count(f)) << f << " changed";
    EXPECT_EQ(Oem(r.devmode).byResolution, 1);
    EXPECT_EQ(Oem(r.devmode).nResoBit, 1);
    EXPECT_EQ(Oem(r.devmode).nResoH, 600);
    EXPECT_EQ(Oem(r.devmode).bSmoothing != 0, !smoothing);
}

// Default puts the quality settings back.
TEST_F(QualityPage, DefaultRestoresTheQuality)
{
    ((OEMDEVMODE *)base.data())->oem.nColorMode = OEMDEV_COLOR_GREY;
    SetOEMDevChecksum(&((OEMDEVMODE *)base.data())->oem);
    prefsheet::Result r = Run([](HWND sheet, HWND page) {
        EXPECT_TRUE(PdTestPickComboText(Ctl(page, IDC_RESOLUTION), (LPCWSTR)u"600 dpi"));
        PdTestToggleCheck(Ctl(page, IDC_PRINTBLACK), nullptr);
        PdTestClickControl(Ctl(page, IDC_DEFAULT));
        EXPECT_EQ(SendMessageW(Ctl(page, IDC_RESOLUTION), CB_GETCURSEL, 0, 0), 0);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Oem(r.devmode).byResolution, Oem(base).byResolution);
    EXPECT_EQ(Oem(r.devmode).nResoBit, Oem(base).nResoBit);
    EXPECT_EQ(Oem(r.devmode).bPrintBlack, Oem(base).bPrintBlack);
}

// Print with Black turns grey into black, so it acts on greyscale output
// only: with a favourite that prints in colour the box and its list are
// greyed, a stop icon beside them saying why; the greyscale favourite
// makes them usable again, without the icon, and the choice then reaches
// the settings.
TEST_F(QualityPage, PrintWithBlackIsUsableOnlyInGreyscale)
{
    struct Case {
        const char16_t *favourite;
        bool usable;
    } cases[] = {{u"Standard colour", false}, {u"Greyscale", true}, {u"Default", false}};
    prefsheet::Result r = Run([&](HWND sheet, HWND page) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.favourite, c.favourite + std::char_traits<char16_t>::length(c.favourite)));
            ASSERT_TRUE(PdTestPickComboText(Ctl(page, IDC_EASYSETLIST), (LPCWSTR)c.favourite));
            PdTestPump();
            EXPECT_EQ(Enabled(page, IDC_PRINTBLACK), c.usable);
            if (!c.usable) {
                EXPECT_FALSE(Enabled(page, IDC_PRINTBLACK_COMBO));
                EXPECT_EQ(stopicons::IconTip(page, IDC_PRINTBLACK_ICON),
                          u"This setting is limited by other settings: Print with Black turns grey into black: "
                          u"it acts on greyscale output only, and this document prints in colour.");
            } else {
                EXPECT_EQ(stopicons::IconTip(page, IDC_PRINTBLACK_ICON), u"<hidden>");
            }
        }
        // Greyscale again, and the box ticked with its list at All.
        ASSERT_TRUE(PdTestPickComboText(Ctl(page, IDC_EASYSETLIST), (LPCWSTR)u"Greyscale"));
        PdTestToggleCheck(Ctl(page, IDC_PRINTBLACK), nullptr);
        EXPECT_TRUE(Enabled(page, IDC_PRINTBLACK_COMBO));
        EXPECT_TRUE(PdTestPickComboText(Ctl(page, IDC_PRINTBLACK_COMBO), (LPCWSTR)u"All"));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Oem(r.devmode).nColorMode, OEMDEV_COLOR_GREY);
    EXPECT_EQ(Oem(r.devmode).bPrintBlack, 1);
    EXPECT_EQ(Oem(r.devmode).nPrintBlack, 1);
}

// Colour Adjustment and Font Setting open their dialogs over the page.
TEST_F(QualityPage, ButtonsOpenTheirDialogs)
{
    for (int id : {IDC_COLORADJUSTMENT, IDC_FONTSETTING_BUTTON}) {
        SCOPED_TRACE(id);
        static std::u16string caption;
        caption.clear();
        Run([&](HWND sheet, HWND page) {
            DWORD before = PdTestGetModalCount();
            PdTestOnNextDialog(
                [](HWND dlg, void *) {
                    caption = Text(dlg);
                    PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
                },
                nullptr);
            PdTestClickControl(Ctl(page, id));
            EXPECT_EQ(PdTestGetModalCount(), before + 1);
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        EXPECT_FALSE(caption.empty());
    }
}


// Colour Adjustment opens the colour-adjust frame while the document prints
// in colour, and the density dialog of monochrome printing in greyscale;
// the frame's OK reaches the sheet.
TEST_F(QualityPage, ColorAdjustmentFollowsTheColourMode)
{
    struct Case {
        BYTE colorMode;
        int mark; // a control only that dialog has
    } cases[] = {{0, IDC_DOWNLOAD_MANAGER_TAB}, {OEMDEV_COLOR_GREY, 2363}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colorMode);
        ((OEMDEVMODE *)base.data())->oem.nColorMode = c.colorMode;
        SetOEMDevChecksum(&((OEMDEVMODE *)base.data())->oem);
        static int mark;
        static bool found;
        static std::u16string density;
        mark = c.mark;
        found = false;
        density.clear();
        prefsheet::Result r = Run([&](HWND sheet, HWND page) {
            PdTestOnNextDialog(
                [](HWND dlg, void *) {
                    found = GetDlgItem(dlg, mark) != nullptr;
                    density = Text(GetDlgItem(dlg, IDC_ADJUST_DENSITY_LABEL));
                    if (mark == IDC_DOWNLOAD_MANAGER_TAB) {
                        // The objects under the description's names.
                        WCHAR photo[64] = {};
                        SendDlgItemMessageW(dlg, IDC_MANAGE_PROFILES_LIST, LB_GETTEXT, 1, (LPARAM)photo);
                        EXPECT_EQ(std::u16string((const char16_t *)photo), u"Photographs");
                        // Per object, photo objects.
                        PdTestClickControl(GetDlgItem(dlg, IDC_PER_WRITING_SETTING));
                        PdTestPickListIndex(GetDlgItem(dlg, IDC_MANAGE_PROFILES_LIST), 1);
                        EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/quality_coloradjust.png"));
                    }
                    PdTestClickControl(GetDlgItem(dlg, mark == IDC_DOWNLOAD_MANAGER_TAB ? IDOK : IDCANCEL));
                },
                nullptr);
            PdTestClickControl(Ctl(page, IDC_COLORADJUSTMENT));
            PdTestSheetPressButton(sheet, IDOK);
        });
        EXPECT_TRUE(found);
        // The density slider's caption is the description's text.
        if (c.mark == 2363) {
            EXPECT_EQ(density, u"Density");
        }
        ASSERT_EQ(r.rc, IDOK);
        if (c.mark == IDC_DOWNLOAD_MANAGER_TAB) {
            EXPECT_EQ(Oem(r.devmode).ColorAdjustMFP.nMatchSettings, 1);
            EXPECT_EQ(Oem(r.devmode).ColorAdjustMFP.nMatchType, 1);
        }
    }
}

// A model with one resolution shows it, and the list and its label
// cannot be changed.
TEST(QualityVariant, ASingleResolutionIsShownDisabled)
{
    ASSERT_FALSE(modelvariant::Install("oneres", [](std::string &line, std::ostream &) {
                     if (line.rfind("600dpi_1bit = ", 0) == 0)
                         line = ";";
                 }).empty());
    LRESULT count = -1, sel = -1;
    bool list = true, label = true;
    prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Quality");
        ASSERT_NE(page, nullptr);
        count = SendMessageW(Ctl(page, IDC_RESOLUTION), CB_GETCOUNT, 0, 0);
        sel = SendMessageW(Ctl(page, IDC_RESOLUTION), CB_GETCURSEL, 0, 0);
        list = Enabled(page, IDC_RESOLUTION);
        label = Enabled(page, IDC_RESOLUTION_LABEL);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sel, 0);
    EXPECT_FALSE(list);
    EXPECT_FALSE(label);
    PdSpoolReset();
}

// A resolution the rules refuse: the warning, the list shows the
// resolution that was chosen before, and the sheet gives that one with its
// dimensions and depth.
TEST(QualityVariant, ARefusedResolutionPutsTheOldOneBackWhole)
{
    ASSERT_FALSE(modelvariant::Install(
                     "refusedres",
                     [](std::string &line, std::ostream &after) {
                         if (line.rfind("600dpi_1bit = ", 0) == 0)
                             after << "1200dpi_1bit = \"1200 dpi\" h=1200 v=1200 hv=1697\n";
                         if (line.rfind("Cst130 = ", 0) == 0)
                             after << "Cst250 = \"1200 dpi does not print collated copies.\"\n";
                     },
                     "rule prohibit subject=Resolution target=1200dpi_1bit if Collate == CollateON do prohibit(250)\n")
                     .empty());
    PdMessageBoxReset();
    PdQueueMessageBoxAnswer(IDOK);
    std::u16string shown;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Quality");
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(SendMessageW(Ctl(page, IDC_RESOLUTION), CB_GETCOUNT, 0, 0), 3);
        PdTestPickComboText(Ctl(page, IDC_RESOLUTION), (LPCWSTR)u"1200 dpi");
        PdTestPump();
        shown = Selected(page, IDC_RESOLUTION);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    ASSERT_EQ(PdGetMessageBoxCount(), 1u);
    PDMESSAGEBOXLOG box = {};
    ASSERT_TRUE(PdGetMessageBox(0, &box));
    EXPECT_NE(std::u16string((const char16_t *)box.pText).find(u"1200 dpi does not print collated copies."),
              std::u16string::npos);
    EXPECT_EQ(shown, u"600 dpi (fine)");
    EXPECT_EQ(Oem(r.devmode).byResolution, 0);
    EXPECT_EQ(Oem(r.devmode).nResoH, 600);
    EXPECT_EQ(Oem(r.devmode).nResoV, 600);
    EXPECT_EQ(Oem(r.devmode).nResoBit, 4);
    PdSpoolReset();
}

}  // namespace quality_test
