// The Cover Page page of the sample printer's printing preferences, worked
// as a person does: covers and their trays, the inserter's covers,
// transparency interleaving, the per-page list and its dialog, Default,
// leaving the page, Cancel and OK.
#include "panepicture.h"
#include "prefsheet.h"
#include "modelvariant.h"
#include "pdplat/testapi_spool.h"
#include "xlcheck.h"
#include "pdplat/testapi_controls.h"
#include "devmode/oemdev.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>
#include <stddef.h>

#include <set>
#include <string>

namespace cover_test {

const char16_t *const kTitle = u"Cover Page";
const size_t kOemAt = 224; // the private record inside the driver's DEVMODE

OEMDEV *Oem(std::vector<BYTE> &dm)
{
    return (OEMDEV *)(dm.data() + kOemAt);
}

// The record's checksum after an edit: the wrapping sum of the DWORDs
// before it.
void Reseal(std::vector<BYTE> &dm)
{
    OEMDEV *p = Oem(dm);
    DWORD sum = 0;
    for (size_t i = 0; i < offsetof(OEMDEV, dwCheckSum); i += 4) {
        DWORD w;
        memcpy(&w, (const BYTE *)p + i, 4);
        sum += w;
    }
    p->dwCheckSum = sum;
}

// The names of the private-record fields whose bytes differ.
std::set<std::string> ChangedFields(const std::vector<BYTE> &a, const std::vector<BYTE> &b)
{
    return prefsheet::ChangedDevModeParts(a, b, {
        {"bFrontCover", offsetof(OEMDEV, bFrontCover), 1},
        {"nFrontCoverMode", offsetof(OEMDEV, nFrontCoverMode), 1},
        {"nFrontCoverTray", offsetof(OEMDEV, nFrontCoverTray), 2},
        {"bBackCover", offsetof(OEMDEV, bBackCover), 1},
        {"nBackCoverMode", offsetof(OEMDEV, nBackCoverMode), 1},
        {"nBackCoverTray", offsetof(OEMDEV, nBackCoverTray), 2},
        {"bOHP", offsetof(OEMDEV, bOHP), 1},
        {"nOHPMode", offsetof(OEMDEV, nOHPMode), 1},
        {"nOHPTray", offsetof(OEMDEV, nOHPTray), 2},
        {"CoverMFP", offsetof(OEMDEV, CoverMFP), sizeof(COVERMFP)},
    });
}

bool Visible(HWND page, int id)
{
    HWND h = GetDlgItem(page, id);
    return h && IsWindowVisible(h);
}

bool Enabled(HWND page, int id)
{
    HWND h = GetDlgItem(page, id);
    return h && IsWindowEnabled(h);
}

void Click(HWND page, int id)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, id))) << id;
    PdTestPump();
}

int Count(HWND page, int id)
{
    return (int)SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0);
}

// The option id of a combo box item.
LONG ItemId(HWND page, int id, int i)
{
    LRESULT d = SendDlgItemMessageW(page, id, CB_GETITEMDATA, i, 0);
    LONG v = -1;
    if (d && d != CB_ERR)
        memcpy(&v, (const BYTE *)d + 36, sizeof v);
    return v;
}

class CoverPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        prefsheet::Result r = prefsheet::OpenPrintingPreferences(
            [](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); });
        ASSERT_EQ(r.rc, IDOK);
        base_ = r.devmode;
    }
    void TearDown() override { PdSpoolReset(); }
    prefsheet::Result Run(std::function<void(HWND sheet, HWND page)> script, const std::vector<BYTE> *in = nullptr)
    {
        return prefsheet::OpenPrintingPreferences(
            [&](HWND sheet) {
                HWND page = prefsheet::ShowPage(sheet, kTitle);
                ASSERT_NE(page, nullptr);
                script(sheet, page);
            },
            in ? in : &base_);
    }
    std::vector<BYTE> base_;
};

TEST_F(CoverPage, ShowsTheSampleModelsCoversAndIsPictured)
{
    prefsheet::Result r = Run([](HWND sheet, HWND page) {
        for (int id : {IDC_FRONT_COVER_PAGE, IDC_FRONTCOVER_COMBO, IDC_INPUT_TRAY, IDC_BACK_COVER_PAGE,
                       IDC_BACKCOVER_COMBO, IDC_BCOVERPRINT, IDC_PI_FRONT_COVER, IDC_PIFRONTCOVER_COMBO,
                       IDC_PI_BACK_COVER, IDC_PIBACKCOVER_COMBO, IDC_PER_PAGE_SETTING, IDC_PERPAGESETTING_COMBO,
                       IDC_SET_LIST_EDIT, IDC_OHP_INTERLEAVE, IDC_OHP_INTERLEAVE_OP, IDC_OHPINTTRAY_COMBO})
            EXPECT_TRUE(Visible(page, id)) << id;
        // The device composes the sample's covers: its two modes only.
        ASSERT_EQ(Count(page, IDC_FRONTCOVER_COMBO), 2);
        EXPECT_EQ(ItemId(page, IDC_FRONTCOVER_COMBO, 0), 4);
        EXPECT_EQ(ItemId(page, IDC_FRONTCOVER_COMBO, 1), 5);
        EXPECT_EQ(Count(page, IDC_BACKCOVER_COMBO), 2);
        EXPECT_EQ(Count(page, IDC_PERPAGESETTING_COMBO), 10);
        EXPECT_GT(Count(page, IDC_INPUT_TRAY), 1);
        EXPECT_EQ(Count(page, IDC_OHP_INTERLEAVE_OP), 2);
        // Each choice waits for its check box.
        for (int id : {IDC_FRONTCOVER_COMBO, IDC_INPUT_TRAY, IDC_BACKCOVER_COMBO, IDC_BCOVERPRINT,
                       IDC_OHP_INTERLEAVE_OP, IDC_OHPINTTRAY_COMBO, IDC_PERPAGESETTING_COMBO, IDC_SET_LIST_EDIT,
                       IDC_PIFRONTCOVER_COMBO, IDC_PIBACKCOVER_COMBO})
            EXPECT_FALSE(Enabled(page, id)) << id;
        for (int check : {IDC_FRONT_COVER_PAGE, IDC_BACK_COVER_PAGE, IDC_OHP_INTERLEAVE, IDC_PER_PAGE_SETTING,
                          IDC_PI_FRONT_COVER})
            Click(page, check);
        for (int id : {IDC_FRONTCOVER_COMBO, IDC_INPUT_TRAY, IDC_BACKCOVER_COMBO, IDC_BCOVERPRINT,
                       IDC_OHP_INTERLEAVE_OP, IDC_OHPINTTRAY_COMBO, IDC_PERPAGESETTING_COMBO, IDC_SET_LIST_EDIT,
                       IDC_PIFRONTCOVER_COMBO})
            EXPECT_TRUE(Enabled(page, id)) << id;
        EXPECT_FALSE(Enabled(page, IDC_PIBACKCOVER_COMBO));
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/cover.png"));
        EXPECT_TRUE(panepicture::PaneShowsAPicture(PAGES_PICTURE_DIR "/cover.png", sheet, page));
        EXPECT_TRUE(panepicture::IconPanelShowsIcons(PAGES_PICTURE_DIR "/cover.png", sheet, page));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
    EXPECT_EQ(r.rc, IDCANCEL);
}

// OK writes what was changed on the page and nothing else; Cancel nothing.
TEST_F(CoverPage, OkWritesExactlyTheChangedFieldsAndCancelNothing)
{
    struct Row {
        const char *name;
        int button; // IDOK or IDCANCEL
        std::function<void(HWND page)> act;
        std::set<std::string> fields;
    } const rows[] = {
        {"front cover and its tray", IDOK,
         [](HWND page) {
             Click(page, IDC_FRONT_COVER_PAGE);
             ASSERT_TRUE(PdTestPickComboIndex(GetDlgItem(page, IDC_INPUT_TRAY), 1));
             PdTestPump();
         },
         {"bFrontCover", "nFrontCoverTray"}},
        {"interleave mode", IDOK,
         [](HWND page) {
             Click(page, IDC_OHP_INTERLEAVE);
             int other = SendDlgItemMessageW(page, IDC_OHP_INTERLEAVE_OP, CB_GETCURSEL, 0, 0) == 0 ? 1 : 0;
             ASSERT_TRUE(PdTestPickComboIndex(GetDlgItem(page, IDC_OHP_INTERLEAVE_OP), other));
             PdTestPump();
         },
         {"bOHP", "nOHPMode"}},
        {"per-page list", IDOK,
         [](HWND page) {
             Click(page, IDC_PER_PAGE_SETTING);
             ASSERT_TRUE(PdTestPickComboIndex(GetDlgItem(page, IDC_PERPAGESETTING_COMBO), 4));
             PdTestPump();
         },
         {"CoverMFP"}},
        {"everything, then Cancel", IDCANCEL,
         [](HWND page) {
             for (int id : {IDC_FRONT_COVER_PAGE, IDC_BACK_COVER_PAGE, IDC_OHP_INTERLEAVE, IDC_PI_BACK_COVER})
                 Click(page, id);
         },
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        prefsheet::Result r = Run([&](HWND sheet, HWND page) {
            row.act(page);
            PdTestSheetPressButton(sheet, row.button);
        });
        ASSERT_EQ(r.rc, row.button);
        if (row.button == IDCANCEL) {
            // Cancel writes nothing back: the next look at the sheet finds
            // the settings it was opened with.
            r = Run([](HWND sheet, HWND) { PdTestSheetPressButton(sheet, IDOK); });
            ASSERT_EQ(r.rc, IDOK);
        }
        EXPECT_EQ(ChangedFields(base_, r.devmode), row.fields);
    }
}

// A stored cover mode the device does not offer shows no choice, and the
// page still lets the user go to another page.
TEST_F(CoverPage, LeavingThePageNeverHoldsTheUser)
{
    std::vector<BYTE> in = base_;
    Oem(in)->bFrontCover = 1;
    Oem(in)->nFrontCoverMode = 2;
    Reseal(in);
    prefsheet::Result r = Run(
        [](HWND sheet, HWND page) {
            EXPECT_TRUE(Enabled(page, IDC_FRONTCOVER_COMBO));
            EXPECT_EQ(SendDlgItemMessageW(page, IDC_FRONTCOVER_COMBO, CB_GETCURSEL, 0, 0), CB_ERR);
            DWORD boxes = PdTestGetModalCount();
            HWND other = prefsheet::ShowPage(sheet, u"Other");
            EXPECT_NE(other, nullptr);
            EXPECT_EQ(prefsheet::CurrentPage(sheet), other);
            EXPECT_EQ(PdTestGetModalCount(), boxes);
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        &in);
    EXPECT_EQ(r.rc, IDCANCEL);
}

// "Set List Edit..." opens the Per Page Setting dialog over the page.
TEST_F(CoverPage, SetListEditOpensThePerPageDialog)
{
    static std::u16string caption;
    caption.clear();
    Run([](HWND sheet, HWND page) {
        Click(page, IDC_PER_PAGE_SETTING);
        PdTestOnNextDialog(
            [](HWND dlg, void *) {
                WCHAR buf[200] = {};
                GetWindowTextW(dlg, buf, 200);
                caption = (const char16_t *)buf;
                PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/cover-perpage.png");
                PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
            },
            nullptr);
        Click(page, IDC_SET_LIST_EDIT);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(caption, u"Per Page Setting");
}

// Default puts every cover setting back.
TEST_F(CoverPage, DefaultPutsThePageBack)
{
    prefsheet::Result r = Run([](HWND sheet, HWND page) {
        Click(page, IDC_FRONT_COVER_PAGE);
        Click(page, IDC_OHP_INTERLEAVE);
        ASSERT_TRUE(PdTestPickComboIndex(GetDlgItem(page, IDC_OHPINTTRAY_COMBO), 1));
        PdTestPump();
        Click(page, IDC_DEFAULT);
        EXPECT_NE(IsDlgButtonChecked(page, IDC_FRONT_COVER_PAGE), BST_CHECKED);
        EXPECT_FALSE(Enabled(page, IDC_OHPINTTRAY_COMBO));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(ChangedFields(base_, r.devmode), std::set<std::string>());
}

// The text of a combo box's chosen row ("" when none).
std::u16string Shows(HWND page, int id)
{
    const LRESULT sel = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
    WCHAR t[200] = {};
    if (sel >= 0)
        SendDlgItemMessageW(page, id, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)t);
    return (const char16_t *)t;
}

// A document of four pages printed with the DEVMODE; the job's bytes.
std::string PrintFourPages(const std::vector<BYTE> &dm)
{
    return prefsheet::PrintJob(dm, u"covers", [](HDC hdc) {
        for (int i = 0; i < 4; i++) {
            StartPage(hdc);
            TextOutW(hdc, 400, 500, (LPCWSTR)u"page", 4);
            EndPage(hdc);
        }
    });
}

// A model whose booklet and covers the driver composes: in a booklet both
// covers come from the front cover's tray.  Turning the front cover on
// takes its tray for the back cover, the back cover's tray cannot be chosen
// while both covers are on, and a new front tray takes the back cover with
// it; the job prints that.
TEST(DriverCovers, ABookletsBackCoverFollowsTheFrontCoversTray)
{
    ASSERT_FALSE(modelvariant::Install("drivercovers", [](std::string &line, std::ostream &) {
                     if (line == "FCoverPrint = Device")
                         line = "FCoverPrint = Driver";
                     if (line == "BCoverPrint = Device")
                         line = "BCoverPrint = Driver";
                 }).empty());
    std::u16string backAfterFront, backAfterTray;
    bool backTrayOpen = true, backTrayOpenAlone = false;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND layout = prefsheet::ShowPage(sheet, u"Layout");
        ASSERT_NE(layout, nullptr);
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(layout, IDC_DUPLEX), (LPCWSTR)u"Booklet"));
        PdTestPump();
        HWND page = prefsheet::ShowPage(sheet, kTitle);
        ASSERT_NE(page, nullptr);
        // The back cover alone, from the bypass tray.
        Click(page, IDC_BACK_COVER_PAGE);
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_BCOVERPRINT), (LPCWSTR)u"Bypass Tray"));
        PdTestPump();
        backTrayOpenAlone = Enabled(page, IDC_BCOVERPRINT);
        // The front cover on, from Tray 1: the back cover follows.
        Click(page, IDC_FRONT_COVER_PAGE);
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_INPUT_TRAY), (LPCWSTR)u"Tray 1"));
        PdTestPump();
        backAfterFront = Shows(page, IDC_BCOVERPRINT);
        backTrayOpen = Enabled(page, IDC_BCOVERPRINT);
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_INPUT_TRAY), (LPCWSTR)u"Tray 2"));
        PdTestPump();
        backAfterTray = Shows(page, IDC_BCOVERPRINT);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_TRUE(backTrayOpenAlone);
    EXPECT_EQ(backAfterFront, u"Tray 1");
    EXPECT_FALSE(backTrayOpen);
    EXPECT_EQ(backAfterTray, u"Tray 2");
    const OEMDEV &o = *(const OEMDEV *)(r.devmode.data() + kOemAt);
    EXPECT_EQ(o.nDuplex, 3);
    EXPECT_EQ(o.nBackCoverTray, o.nFrontCoverTray);
    const std::string job = PrintFourPages(r.devmode);
    // The booklet's outer sheet, which carries both covers, is fed from
    // Tray 2 (the lower cassette, 5); the body from the automatic choice (1).
    xlcheck::Result x = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    std::vector<int> sources;
    for (const xlcheck::Op &op : x.ops)
        if (op.name == "BeginPage" && op.find(0x26))
            sources.push_back((int)op.find(0x26)->v.integer(0));
    EXPECT_EQ(sources, (std::vector<int>{5, 1}));
    PdSpoolReset();
}

}  // namespace cover_test
