// The two media dialogs opened from a host page: the automatic tray's
// settings and the per-tray settings, with the printer's tray report above
// them (the media-type information list).
#include "pdplat/testapi_user.h"
#include "paperhost.h"
#include "paperdlg/paperdlg.h"
#include "paperdlg/mediatypelist.h"
#include <string.h>
#include "res/pdresid.h"
#include "../platform_common/uifixture.h"

namespace mediadlgs_test {

using paperhost::PaperHostTest;

// The report part of the per-tray dialog is kInfoBox, kInfoList and kCopy, which hide together
// when the model gives no status. kTrayBox is the frame that then moves up, and kTrays is the
// editable tray list.
const int kInfoBox = IDC_MEDIA_TYPE_INFO, kInfoList = IDC_TRAY_LIST, kTrayBox = IDC_TRAY_SETTINGS_GROUP,
kTrays = IDC_TRAY_SETTINGS_LIST, kCopy = IDC_COPY_THE_REPORTED_VALUES;
const int kType = IDC_PAPER_SELECT, kWeight = IDC_BASIC_WEIGHT_COMBO, kColor = IDC_PAPER_COLOR_COMBO,
kHole = IDC_MEDIA_OPENING;
// Three of these labels are plain numbers, so a renumbering in the resource header does not reach
// them and they have to be changed here by hand.
const int kTypeLabel = IDC_PAPER_SELECT_LABEL, kWeightLabel = 1084, kColorLabel = 1089, kHoleLabel = 1097;

class MediaDialogTest : public PaperHostTest {
protected:
    // A model type with every optional media setting on.
    void AllSettings(LONG type)
    {
        // nDlg_MediaType decides which settings show even with all three flags on: type 2 still
        // hides the weight and type 3 leaves only the media type. The tests call this before
        // NewSheet.
        Fs()->caps.nDlg_MediaType = type;
        Fs()->caps.bMediaWeight = Fs()->caps.bMediaColor = Fs()->caps.bMediaPrePunched = 1;
    }
    // What the printer reported when the sheet opened: tray n (0-4) holds
    // the given media.
    static void Report(TestSheet &s, int n, SHORT size, SHORT orient, SHORT type, SHORT weight, SHORT color, BYTE hole)
    {
        // This writes straight into the sheet's own record, so it has to run before the dialog
        // opens. bAcquired covers the whole report, while each call fills one tray only.
        DEVACQINFO &a = s.Sheet()->AcqInfo;
        a.bAcquired = 1;
        TRAYINFO &t = a.Trays[n];
        static const char *const keys[5] = {"InTray1", "InTray2", "InTray3", "InTray4", "InTrayManual"};
        // The copy below leaves out the terminating zero, so the field is cleared first. That also
        // removes the tail of a longer earlier key, such as "InTrayManual" before "InTray1".
        memset(t.szKey, 0, sizeof t.szKey);
        memcpy(t.szKey, keys[n], strlen(keys[n]));
        t.nPaperSize = size;
        t.nOrientation = orient;
        t.nMediaType = type;
        t.nMediaWeight = weight;
        t.nMediaColor = color;
        // An unknown value is -1 in the SHORT fields, but this one is a BYTE, so the tests pass
        // 255 for it.
        t.nPrePunched = hole;
    }
    static std::u16string TypeName(LONG id)
    {
        switch (id) {
        case 257: return u"Plain";
        case 259: return u"Thick";
        case 260: return u"Thick 1";
        default: return u"?";
        }
    }
};

// ---- the automatic tray ------------------------------------------------------

TEST_F(MediaDialogTest, AutoTrayTypeThreeEditsOnlyTheMediaTypeAndCancelRestoresIt)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    // The setting starts as Plain (257) while tray 1 reports Thick (259). The report list and the
    // combo box must therefore show different texts, which proves that they read different data.
    o->PTInfoAuto.nPaperType2 = 257;
    Report(*sheet, 0, 9, 1, 259, 258, 258, 0);
    Report(*sheet, 1, 9, 2, 257, -1, -1, 255);
    EXPECT_EQ(nMediaDlgMode, 0);
    // The lambda runs while the dialog is open, and the return value is the button that closed it.
    // An ASSERT_ inside leaves only the lambda, skipping its closing click, and does not end the
    // test function itself.
    INT_PTR r = RunDialog(*sheet, OpenAutoPaperSettingDlg, [&](HWND h) {
        EXPECT_EQ(nMediaDlgMode, 1);
        EXPECT_TRUE(Visible(h, kType) && Visible(h, kTypeLabel) && Enabled(h, kType));
        // Labels are checked along with their fields, and for being disabled as well as hidden,
        // because in a Windows dialog a hidden but enabled control can still answer its keyboard
        // mnemonic.
        for (int id : {kWeight, kWeightLabel, kColor, kColorLabel, kHole, kHoleLabel}) {
            EXPECT_FALSE(Visible(h, id)) << id;
            EXPECT_FALSE(Enabled(h, id)) << id;
        }
        // Tray, size, orientation, type; one row per tray but the automatic.
        EXPECT_EQ(Columns(h, kInfoList), 4);
        ASSERT_EQ(SendDlgItemMessageW(h, kInfoList, LVM_GETITEMCOUNT, 0, 0), 5);
        EXPECT_EQ(Cell(h, kInfoList, 0, 0), u"Tray 1");
        EXPECT_EQ(Cell(h, kInfoList, 0, 3), u"Thick");
        EXPECT_EQ(Cell(h, kInfoList, 1, 3), u"Plain");
        EXPECT_EQ(Cell(h, kInfoList, 4, 0), u"Bypass Tray");
        EXPECT_EQ(SelText(h, kType), u"Plain");
        ASSERT_TRUE(Pick(h, kType, u"Thick"));
        // A pick goes into the device data at once, not on OK, so Cancel has to put the old value
        // back.
        EXPECT_EQ(o->PTInfoAuto.nPaperType2, 259);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg164.png"));
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(nMediaDlgMode, 0);
    EXPECT_EQ(o->PTInfoAuto.nPaperType2, 257);
    // The tray records keep what the printer reported, keyed by tray.
    EXPECT_STREQ(std::string(sheet->Dev()->TrayInfo[0].szKey, 7).c_str(), "InTray1");
    EXPECT_EQ(sheet->Dev()->TrayInfo[0].nMediaType, 259);
    // Report does not set nTrayId. 257 is the same number that the per-tray dialog uses as the
    // source of its first row.
    EXPECT_EQ(sheet->Dev()->TrayInfo[0].nTrayId, 257);
}

TEST_F(MediaDialogTest, AutoTrayColumnsAndSettingsFollowTheModelType)
{
    // Four columns are fixed: tray, size, orientation and type. Weight, colour and pre-punched add
    // one each, so type 1 gives 7, type 2 gives 6 without the weight, and type 3 gives 4. Type 0
    // breaks the pattern, which is why the column count is listed and not worked out from the
    // flags.
    struct Case {
        LONG type;
        int columns;
        bool weight, color, hole, anySetting;
    } cases[] = {
        {1, 7, true, true, true, true},
        {2, 6, false, true, true, true},
        {3, 4, false, false, false, true},
        {0, 7, false, false, false, false}, // no type: every column, no setting
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        AllSettings(c.type);
        auto sheet = NewSheet();
        RunDialog(*sheet, OpenAutoPaperSettingDlg, [&](HWND h) {
            EXPECT_EQ(Columns(h, kInfoList), c.columns);
            EXPECT_EQ(Visible(h, kType), c.anySetting);
            EXPECT_EQ(Visible(h, kWeight), c.weight);
            EXPECT_EQ(Visible(h, kColor), c.color);
            EXPECT_EQ(Visible(h, kHole), c.hole);
            PdTestClickControl(GetDlgItem(h, IDCANCEL));
        });
    }
}

TEST_F(MediaDialogTest, AutoTrayDefaultTakesBackOnlyTheChangedSettings)
{
    AllSettings(1);
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    // A copy of the model's template, so the expected defaults come from the model and not from
    // numbers written here.
    const PTINFO def = model_.Template.PTInfoAuto;
    INT_PTR r = RunDialog(*sheet, OpenAutoPaperSettingDlg, [&](HWND h) {
        ASSERT_TRUE(Pick(h, kType, u"Thick 1"));
        ASSERT_TRUE(Pick(h, kColor, u"Blue"));
        ASSERT_TRUE(Pick(h, kHole, u"Pre-punched"));
        EXPECT_EQ(o->PTInfoAuto.nPaperType2, 260);
        // Each setting has its own code list: 260 is Blue here but Thick 1 as a media type.
        EXPECT_EQ(o->PTInfoAuto.nPaperColor, 260);
        EXPECT_EQ(o->PTInfoAuto.nPaperPrePunched, 1);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg164_type1.png"));
        PdTestClickControl(GetDlgItem(h, IDC_DEFAULT));
        EXPECT_EQ(o->PTInfoAuto.nPaperType2, def.nPaperType2);
        EXPECT_EQ(o->PTInfoAuto.nPaperColor, def.nPaperColor);
        EXPECT_EQ(o->PTInfoAuto.nPaperPrePunched, def.nPaperPrePunched);
        EXPECT_EQ(SelText(h, kColor), u"Not Set");
        // The weight is picked after Default to show that the dialog goes on editing and that OK
        // keeps a later change.
        ASSERT_TRUE(Pick(h, kWeight, u"60-90 g/m2"));
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->PTInfoAuto.nPaperWeight, 258);
}

// ---- the per-tray settings ------------------------------------------------------

TEST_F(MediaDialogTest, PaperSettingShowsTheFirstTrayForTheAutomaticTrayAndPutsTheSourceBack)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    // 7 stands for the automatic tray, which has no row in the list. The dialog falls back to row
    // 0 and has to bring the 7 back on closing.
    o->nDefaultSource = 7;
    o->nMediaType = 257;
    for (auto &e : o->PTInfoEach)
        e.nPaperType2 = 257;
    INT_PTR r = RunDialog(*sheet, OpenPaperSettingDlg, [&](HWND h) {
        EXPECT_EQ(nMediaDlgMode, 2);
        ASSERT_EQ(SendDlgItemMessageW(h, kTrays, LVM_GETITEMCOUNT, 0, 0), 5);
        EXPECT_EQ(SendDlgItemMessageW(h, kTrays, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 0);
        // While the dialog is open, the source follows the selected row as 257 plus the row index:
        // row 0 gives 257 and row 2 gives 259.
        EXPECT_EQ(o->nDefaultSource, 257);
        // Tray, then the type: the columns of the settings the model shows.
        EXPECT_EQ(Columns(h, kTrays), 2);
        EXPECT_EQ(Cell(h, kTrays, 0, 0), u"Tray 1");
        EXPECT_EQ(Cell(h, kTrays, 0, 1), u"Plain");
        ASSERT_TRUE(Pick(h, kType, u"Thick"));
        EXPECT_EQ(o->PTInfoEach[0].nPaperType2, 259);
        // The pick lands in two places, the tray's entry and the current media type. After OK the
        // entry keeps 259, but the current type returns to 257.
        EXPECT_EQ(o->nMediaType, 259);
        EXPECT_EQ(Cell(h, kTrays, 0, 1), u"Thick");
        // Another tray: its own entry.
        ClickRow(h, kTrays, 2);
        EXPECT_EQ(SendDlgItemMessageW(h, kTrays, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 2);
        EXPECT_EQ(o->nDefaultSource, 259);
        // Tray 3 still reads Plain although tray 1 was just set to Thick, so the combo box was
        // reloaded from the newly selected entry.
        EXPECT_EQ(SelText(h, kType), u"Plain");
        ASSERT_TRUE(Pick(h, kType, u"Thick 1"));
        EXPECT_EQ(o->PTInfoEach[2].nPaperType2, 260);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg130.png"));
        {
            // The printer's report: each tray row shows the paper direction's
            // picture at the left of its direction cell, a sheet in black
            // and white.
            HWND info = GetDlgItem(h, kInfoList);
            // The direction cell is the third column, so its left edge is the sum of the first two
            // widths. With widths of 80 and 60, left is 140 and the strip tested below runs from
            // 141 to 159.
            const int left = (int)SendMessageW(info, LVM_GETCOLUMNWIDTH, 0, 0) +
                             (int)SendMessageW(info, LVM_GETCOLUMNWIDTH, 1, 0);
            RECT first = {};
            // LVM_GETITEMRECT reads the wanted part of the row from the left member, then
            // overwrites it with the result.
            first.left = LVIR_BOUNDS;
            ASSERT_TRUE(SendMessageW(info, LVM_GETITEMRECT, 0, (LPARAM)&first));
            RECT cell = {left + 1, first.top, left + 19, first.bottom};
            // A count of 2 converts the rectangle as two corner points, and the null target window
            // means screen coordinates.
            MapWindowPoints(info, nullptr, (POINT *)&cell, 2);
            // The pixels come from the saved picture, so the capture above has to come first.
            const uifx::PngRegion pic(PAPERDLG_PICTURE_DIR "/dlg130.png", h, cell);
            EXPECT_GE(pic.Count(RGB(0, 0, 0)), 12) << "the direction picture's lines";
            EXPECT_GE(pic.Count(RGB(255, 255, 255)), 12) << "the sheet";
        }
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(nMediaDlgMode, 0);
    EXPECT_EQ(o->nDefaultSource, 7);
    EXPECT_EQ(o->nMediaType, 257);
    EXPECT_EQ(o->PTInfoEach[0].nPaperType2, 259);
    EXPECT_EQ(o->PTInfoEach[2].nPaperType2, 260);
    EXPECT_EQ(o->PTInfoEach[1].nPaperType2, 257);
}

TEST_F(MediaDialogTest, PaperSettingCancelRestoresEveryTrayEntry)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    // 258 is a real tray, so its own row 1 is selected, with no fallback to the first.
    o->nDefaultSource = 258;
    for (auto &e : o->PTInfoEach)
        e.nPaperType2 = 257;
    INT_PTR r = RunDialog(*sheet, OpenPaperSettingDlg, [&](HWND h) {
        EXPECT_EQ(SendDlgItemMessageW(h, kTrays, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 1);
        ASSERT_TRUE(Pick(h, kType, u"Thick"));
        // Edits are made on both sides of a tray change. Restoring just the selected tray on
        // Cancel would leave entry 1 at 259.
        ClickRow(h, kTrays, 3);
        ASSERT_TRUE(Pick(h, kType, u"Thick 1"));
        EXPECT_EQ(o->PTInfoEach[1].nPaperType2, 259);
        EXPECT_EQ(o->PTInfoEach[3].nPaperType2, 260);
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(o->nDefaultSource, 258);
    for (const auto &e : o->PTInfoEach)
        EXPECT_EQ(e.nPaperType2, 257);
}

// OK without a tray chosen asks for one in a box captioned with the
// dialog's own title, and keeps the dialog open.
TEST_F(MediaDialogTest, PaperSettingAsksForATrayUnderItsOwnTitle)
{
    auto sheet = NewSheet();
    // The log is emptied so that the count of 1 and the index 0 used below refer to this test's
    // box.
    PdMessageBoxReset();
    static std::u16string title;
    INT_PTR r = RunDialog(*sheet, OpenPaperSettingDlg, [&](HWND h) {
        WCHAR buf[128] = {};
        GetWindowTextW(h, buf, 128);
        title = (const char16_t *)buf;
        HWND list = GetDlgItem(h, kTrays);
        // The state stays zero while the mask names both bits, so the message clears them, and
        // index -1 applies it to every row.
        LVITEMW it = {};
        it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&it);
        ASSERT_EQ(SendMessageW(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), -1);
        PdTestClickControl(GetDlgItem(h, IDOK));
        EXPECT_TRUE(IsWindow(h)) << "the dialog stays open";
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    ASSERT_EQ(PdGetMessageBoxCount(), 1u);
    PDMESSAGEBOXLOG box = {};
    ASSERT_TRUE(PdGetMessageBox(0, &box));
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(std::u16string((const char16_t *)box.pCaption), title);
    EXPECT_EQ(std::u16string((const char16_t *)box.pText), u"Please select one tray.");
}

TEST_F(MediaDialogTest, DevStatusCopyTakesTheKnownReportedValuesOfTheShownSettings)
{
    AllSettings(2); // type, colour and pre-punched; no weight
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nDefaultSource = 257;
    // These start values differ from tray 1's reported ones in all four fields, so a copied field
    // can be told from a kept one.
    for (auto &e : o->PTInfoEach) {
        e.nPaperType2 = 257;
        e.nPaperWeight = 257;
        e.nPaperColor = 257;
        e.nPaperPrePunched = 0;
    }
    Report(*sheet, 0, 9, 1, 260, 259, 259, 1);
    Report(*sheet, 1, 9, 2, -1, 258, 260, 255);
    for (int n = 2; n < 5; n++)
        Report(*sheet, n, 9, 1, -1, -1, -1, 255);
    INT_PTR r = RunDialog(*sheet, OpenPaperSettingDlg, [&](HWND h) {
        EXPECT_EQ(Columns(h, kTrays), 4); // tray, type, colour, hole
        // The copy is not limited to the selected tray: row 0 is selected, yet tray 2's colour
        // also becomes 260.
        PdTestClickControl(GetDlgItem(h, kCopy));
        EXPECT_EQ(Cell(h, kTrays, 0, 1), u"Thick 1");
        EXPECT_EQ(SelText(h, kType), u"Thick 1");
        EXPECT_EQ(SelText(h, kColor), u"Yellow");
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    const PTINFO &t1 = o->PTInfoEach[0], &t2 = o->PTInfoEach[1];
    EXPECT_EQ(t1.nPaperType2, 260);
    EXPECT_EQ(t1.nPaperWeight, 257); // the model hides the weight
    EXPECT_EQ(t1.nPaperColor, 259);
    EXPECT_EQ(t1.nPaperPrePunched, 1);
    EXPECT_EQ(t2.nPaperType2, 257); // unknown: kept
    EXPECT_EQ(t2.nPaperColor, 260);
    EXPECT_EQ(t2.nPaperPrePunched, 0); // unknown: kept
    EXPECT_EQ(o->PTInfoEach[2].nPaperType2, 257);
}

TEST_F(MediaDialogTest, WithoutThePrinterReportTheSettingsMoveUpAndTheDialogShrinks)
{
    auto sheet = NewSheet();
    // Measurements from a first run with the report shown, as the baseline. They are screen
    // coordinates, so the checks below compare offsets and heights, not positions.
    RECT full = {}, fullBox = {}, infoBox = {};
    RunDialog(*sheet, OpenPaperSettingDlg, [&](HWND h) {
        GetWindowRect(h, &full);
        GetWindowRect(GetDlgItem(h, kTrayBox), &fullBox);
        GetWindowRect(GetDlgItem(h, kInfoBox), &infoBox);
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    // The flag changes after the sheet was made, so the second dialog must take it into account
    // when it opens.
    Fs()->caps.bDlg_MediaType_DevStatus = 0;
    RunDialog(*sheet, OpenPaperSettingDlg, [&](HWND h) {
        for (int id : {kInfoBox, kInfoList, kCopy})
            EXPECT_FALSE(Visible(h, id)) << id;
        RECT now = {}, box = {};
        GetWindowRect(h, &now);
        GetWindowRect(GetDlgItem(h, kTrayBox), &box);
        // The distance between the tops of the two boxes is the space the report took. With tops
        // 40 and 240 below the window's top, dy is 200: the tray box moves from 240 to 40, and a
        // window 500 high becomes 300.
        const LONG dy = fullBox.top - infoBox.top;
        // With dy at zero the two equations below would also hold for a dialog that had not
        // changed at all.
        EXPECT_GT(dy, 0);
        EXPECT_EQ(box.top - now.top, fullBox.top - full.top - dy);
        EXPECT_EQ(now.bottom - now.top, full.bottom - full.top - dy);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg130_nostatus.png"));
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
}

} // namespace mediadlgs_test
