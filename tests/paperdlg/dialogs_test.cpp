// The paper and layout dialogs as a person meets them: a page built on the
// page skeleton in a property sheet of the platform opens each dialog from
// its button through the dialog's opener; the dialog is driven through the
// test API (clicks, typing, the up-down's arrows).
#include "paperhost.h"
#include "paperdlg/paperdlg.h"
#include "paperdlg/shiftfield.h"
#include "paperdlg/mediatypelist.h"
#include "system/sysquery.h"
#include "pageframe/preview.h"
#include "res/pdresid.h"
#include "../platform_common/uifixture.h"
#include "layoutcheck.h"

namespace {

// Copies the raw n bytes at p so a test can compare the whole OEMDEV before and after a dialog.
// The comparison covers every byte of the structure, so a Cancel that leaves even one field
// changed fails, whether or not the test names that field. Take the copy after the test has set up
// its fields and before RunDialog.
std::vector<BYTE> Bytes(const void *p, size_t n)
{
    return std::vector<BYTE>((const BYTE *)p, (const BYTE *)p + n);
}

// The shared host page with the dialog's caption.
class PaperDialogTest : public paperhost::PaperHostTest {
protected:
    // Reads the title through a zeroed buffer, so a window without text gives an empty string.
    // Titles longer than 299 characters are cut, since the last place holds the terminator.
    static std::u16string Caption(HWND h)
    {
        WCHAR buf[300] = {};
        GetWindowTextW(h, buf, 300);
        return buf;
    }
};

// ---- TAB Image Shift -------------------------------------------------------------

const int kTabEdit = IDC_THE_SHIFT_FIELD, kTabSpin = IDC_THE_SHIFT_FIELD_SPIN, kTabRange = IDC_TAB_SHIFT_RANGE;

// The millimetre member counts tenths and the inch member thousandths: 127 is 12.7 mm and 500 is
// 0.500 inch. The two are stored side by side, and each edit in range must refresh both. A value
// out of range leaves both as they were, and OK is refused until the text is valid.
TEST_F(PaperDialogTest, TabShiftInMillimetresStoresBothMembersAndRefusesOutOfRange)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->byTABImageShiftUnit = 0;
    o->nTabImageShift = 127;
    o->nTabImageShift_Inch = 500;
    // The lambda drives the open dialog and has to close it with OK or Cancel itself. RunDialog
    // then returns the button's result, 1 for IDOK and 2 for IDCANCEL. The pointer o looks
    // straight at the sheet's settings, so the checks inside the lambda see what the dialog stores
    // while it is still open.
    INT_PTR r = RunDialog(*sheet, OpenTABImageShiftDlg, [&](HWND h) {
        EXPECT_EQ(Caption(h), RowText(CTRLTEXT_TABIMAGESHIFT, "Dlg_TABImageShift"));
        EXPECT_EQ(Text(h, IDC_SHIFT_LABEL), RowText(CTRLTEXT_TABIMAGESHIFT, "TABImageShiftValue"));
        EXPECT_EQ(Text(h, kTabRange), u"mm [10.0...15.0]");
        // The description's label and range show whole, clear of the field.
        layoutcheck::Counts counts;
        for (const std::string &f : layoutcheck::Check(h, "tab shift", true, nullptr, &counts))
            ADD_FAILURE() << f;
        // Guards the layout check above: if no text had been measured, the loop would have nothing
        // to report and would pass without proving anything.
        EXPECT_GT(counts.texts, 0u);
        EXPECT_EQ(Text(h, kTabEdit), u"12.7");
        // Four characters hold the longest millimetre value, such as 15.0. The inch form needs
        // five, as in 0.590, so the limit depends on the unit.
        EXPECT_EQ(SendDlgItemMessageW(h, kTabEdit, EM_GETLIMITTEXT, 0, 0), 4);
        // Typing an in-range value stores it at once, in both units.
        TypeInto(h, kTabEdit, u"12.5");
        EXPECT_EQ(o->nTabImageShift, 125);
        // 12.5 mm divided by 25.4 is 0.49213 inch, stored as 492 thousandths.
        EXPECT_EQ(o->nTabImageShift_Inch, 492);
        EXPECT_EQ(LOWORD(SendDlgItemMessageW(h, kTabSpin, UDM_GETPOS, 0, 0)), 125);
        // The text is cut at a letter while typing.
        TypeInto(h, kTabEdit, u"13x");
        EXPECT_EQ(Text(h, kTabEdit), u"13");
        // The remaining text 13 has no decimal and still means 13.0 mm, so 130 tenths are stored.
        EXPECT_EQ(o->nTabImageShift, 130);
        // Below the range: nothing is stored, and OK is refused with the
        // range in whole millimetres, the focus on the field.
        TypeInto(h, kTabEdit, u"9.9");
        // 9.9 mm is 99 tenths, below the minimum of 100, so the 130 from the step before must
        // still be there.
        EXPECT_EQ(o->nTabImageShift, 130);
        // Clears the recorded boxes so that the count below starts at zero and index 0 is the box
        // raised by this OK.
        PdMessageBoxReset();
        PdTestClickControl(GetDlgItem(h, IDOK));
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        EXPECT_EQ(BoxCaption(0), MsgRow(MSGTABLE_MESSAGE, 1));
        std::u16string lead = MsgRow(MSGTABLE_MESSAGE, 2);
        // The message row marks a line break with a backslash and one more character. The loop
        // turns the pair into a newline and a space, so A\nB in the row becomes A, newline, space,
        // B. The extra step of i passes over the second character, and the length test covers a
        // backslash at the very end.
        for (size_t i = 0; i < lead.size(); i++)
            if (lead[i] == u'\\') {
                lead[i] = u'\n';
                if (i + 1 < lead.size())
                    lead[++i] = u' ';
            }
        // The expected box is the general message, an empty line, then the field's name and range.
        // The limits of 100 and 150 tenths appear here as 10 and 15, while the label in the dialog
        // shows them as 10.0 and 15.0.
        EXPECT_EQ(BoxText(0), lead + u"\n\n" + u"Tab image shift: 10 to 15 mm");
        EXPECT_EQ(BoxType(0) & MB_ICONMASK, (UINT)MB_ICONWARNING);
        EXPECT_EQ(GetFocus(), GetDlgItem(h, kTabEdit));
        // An empty field is refused the same way.
        TypeInto(h, kTabEdit, u"");
        PdTestClickControl(GetDlgItem(h, IDOK));
        // The count is 2 because the boxes were not reset after the first refusal. The dialog is
        // still open at this point, so typing can go on.
        EXPECT_EQ(PdGetMessageBoxCount(), 2u);
        TypeInto(h, kTabEdit, u"14.25");
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg2322_mm.png"));
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    // The second decimal of 14.25 is dropped and not rounded: 142 tenths are stored, not 143. The
    // inch member follows from 14.2 mm, which is 0.55906 inch, so 559.
    EXPECT_EQ(o->nTabImageShift, 142);
    EXPECT_EQ(o->nTabImageShift_Inch, 559);
    // Several values were stored while typing, yet the sheet is told of a change just once, for
    // the dialog closed with OK.
    EXPECT_EQ(PdTestSheetGetChangedCount(), 1u);
}

// Runs the same field in inches, where the editing unit is one thousandth and the millimetre
// member is the derived one. It covers typing, the arrows at the upper bound, how the two stay in
// step, and the refusal above the range.
TEST_F(PaperDialogTest, TabShiftInInchesAndTheUpDownKeepToTheRange)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->byTABImageShiftUnit = 1;
    o->nTabImageShift = 127;
    o->nTabImageShift_Inch = 500;
    INT_PTR r = RunDialog(*sheet, OpenTABImageShiftDlg, [&](HWND h) {
        // The inch limits come from 10.0 and 15.0 mm, which are 0.3937 and 0.5906 inch. The lower
        // one goes up to 0.394 and the upper one down to 0.590, so both stay inside the millimetre
        // range.
        EXPECT_EQ(Text(h, kTabRange), u"inch [0.394...0.590]");
        EXPECT_EQ(Text(h, kTabEdit), u"0.500");
        EXPECT_EQ(SendDlgItemMessageW(h, kTabEdit, EM_GETLIMITTEXT, 0, 0), 5);
        TypeInto(h, kTabEdit, u"0.58");
        EXPECT_EQ(o->nTabImageShift_Inch, 580);
        // 0.580 inch is 14.732 mm, stored as 147 tenths.
        EXPECT_EQ(o->nTabImageShift, 147);
        // Each arrow click is one thousandth; the text keeps three decimals
        // and the maximum is never passed.
        Spin(h, kTabSpin, true);
        EXPECT_EQ(Text(h, kTabEdit), u"0.581");
        EXPECT_EQ(o->nTabImageShift_Inch, 581);
        // Twenty clicks from 0.581 would lead to 0.601, so the last ones run against the maximum
        // and the value has to stay at 0.590.
        for (int i = 0; i < 20; i++)
            Spin(h, kTabSpin, true);
        EXPECT_EQ(Text(h, kTabEdit), u"0.590");
        EXPECT_EQ(o->nTabImageShift_Inch, 590);
        // 0.590 inch is 14.986 mm. Rounding to the nearest tenth gives 150, which is exactly the
        // millimetre maximum.
        EXPECT_EQ(o->nTabImageShift, 150);
        Spin(h, kTabSpin, false);
        // One click down has to show at once. If the clicks beyond the maximum had been counted,
        // the text would still stand at 0.590 here.
        EXPECT_EQ(Text(h, kTabEdit), u"0.589");
        // Typing moves the up-down: the next click counts from the text.
        TypeInto(h, kTabEdit, u"0.4");
        // The text 0.4 stands for 400 thousandths, so one click down gives 399. If the up-down had
        // kept its old position of 589, the result would be 0.588.
        Spin(h, kTabSpin, false);
        EXPECT_EQ(Text(h, kTabEdit), u"0.399");
        EXPECT_EQ(o->nTabImageShift_Inch, 399);
        // 0.399 inch is 10.1346 mm, so 101 tenths, still above the minimum of 100.
        EXPECT_EQ(o->nTabImageShift, 101);
        // Above the range in inches: the warning names the inch range.
        TypeInto(h, kTabEdit, u"0.6");
        PdMessageBoxReset();
        // 0.6 is 600 thousandths against a maximum of 590, so OK leaves the dialog open and the
        // test has to leave it through Cancel below.
        PdTestClickControl(GetDlgItem(h, IDOK));
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        std::u16string t = BoxText(0);
        EXPECT_NE(t.find(u"Tab image shift: 0.394 to 0.590 inch"), std::u16string::npos) << std::string(t.begin(), t.end());
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg2322_inch.png"));
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
}

// Presses Default, edits the value again and then cancels. Cancel has to undo both the defaults
// and the later typing, back to the state before the dialog opened.
TEST_F(PaperDialogTest, TabShiftCancelRestoresAndDefaultTakesTheDefaults)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->byTABImageShiftUnit = 1;
    o->nTabImageShift = 110;
    o->nTabImageShift_Inch = 433;
    // Taken after the three fields above are set, so that the comparison at the end is against 110
    // and 433 in inches and not against the sheet's initial values.
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV));
    const OEMDEV &d = PdModule()->Model.Template;
    // The defaults are the module's template in this computer's unit.
    const BYTE unit = IsLocaleInchUnit() ? 1 : 0;
    INT_PTR r = RunDialog(*sheet, OpenTABImageShiftDlg, [&](HWND h) {
        PdTestClickControl(GetDlgItem(h, IDC_DEFAULT));
        EXPECT_EQ(o->byTABImageShiftUnit, unit);
        EXPECT_EQ(o->nTabImageShift, d.nTabImageShift);
        // The inch member is expected to be computed from the template's millimetres, not taken
        // from the template's own inch member. The two could differ by rounding.
        EXPECT_EQ(o->nTabImageShift_Inch, ShiftMMToInch(d.nTabImageShift));
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_DEFAULT));
        EXPECT_EQ(Text(h, kTabRange), unit ? u"inch [0.394...0.590]" : u"mm [10.0...15.0]");
        // Which unit Default selected depends on the computer's locale, so the typed text follows
        // it. Both 0.45 inch and 11.1 mm lie inside the range, so the dialog stores them and
        // Cancel has something to put back.
        TypeInto(h, kTabEdit, unit ? u"0.45" : u"11.1");
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before) << "Cancel puts back every field";
    EXPECT_EQ(PdTestSheetGetChangedCount(), 0u);
}

// With the sheet made by NewSheet(FALSE), the field, its arrows and Default are disabled, while OK
// and Help still work. Closing with OK must leave the stored 120 alone.
TEST_F(PaperDialogTest, TabShiftOnAReadOnlySheetShowsTheValueOnly)
{
    auto sheet = NewSheet(FALSE);
    sheet->Oem()->byTABImageShiftUnit = 0;
    sheet->Oem()->nTabImageShift = 120;
    RunDialog(*sheet, OpenTABImageShiftDlg, [&](HWND h) {
        EXPECT_EQ(Text(h, kTabEdit), u"12.0");
        EXPECT_FALSE(Enabled(h, kTabEdit));
        EXPECT_FALSE(Enabled(h, kTabSpin));
        EXPECT_FALSE(Enabled(h, IDC_DEFAULT));
        EXPECT_TRUE(Enabled(h, IDOK));
        // Help opens the dialog's topic.
        PdTestClickControl(GetDlgItem(h, IDC_HELPBUTTON));
        ASSERT_EQ(PdGetShellCallCount(), 1u);
        PDSHELLCALL call;
        PdGetShellCall(0, &call);
        EXPECT_EQ(call.dwData, 22400u);
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(sheet->Oem()->nTabImageShift, 120);
}

// ---- Print Position ----------------------------------------------------------------

const int kTop = IDC_TOP_EDGE, kCentre = IDC_CENTRE, kBack = IDC_BACK_EDGE;

// Position values 0, 1 and 2 belong to the top, centre and back radios. Each click writes the
// setting at once, so Cancel has to restore it. The second run on the same sheet shows that OK
// keeps the choice.
TEST_F(PaperDialogTest, PrintPositionRadiosWriteTheSettingAndCancelPutsItBack)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nPrintPosition = 0;
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV));
    INT_PTR r = RunDialog(*sheet, OpenPrintPositionDlg, [&](HWND h) {
        EXPECT_EQ(Caption(h), RowText(CTRLTEXT_PRINTPOSITION, "Dlg_PrintPosition"));
        EXPECT_EQ(Text(h, kCentre), RowText(CTRLTEXT_PRINTPOSITION, "PrnPos_Center"));
        EXPECT_EQ(IsDlgButtonChecked(h, kTop), (UINT)BST_CHECKED);
        // The pictures draw as enabled ones.
        EXPECT_TRUE(Enabled(h, IDC_PICTURE_OF_THE_POSITION));
        EXPECT_TRUE(Enabled(h, IDC_PAPER_DIRECTION_ARROW));
        PdTestClickControl(GetDlgItem(h, kCentre));
        EXPECT_EQ(o->nPrintPosition, 1);
        EXPECT_EQ(IsDlgButtonChecked(h, kTop), (UINT)BST_UNCHECKED);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg163_centre.png"));
        PdTestClickControl(GetDlgItem(h, kBack));
        EXPECT_EQ(o->nPrintPosition, 2);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg163_back.png"));
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before);

    // Starts from the restored value 0, since the cancelled run above left the settings as they
    // were.
    r = RunDialog(*sheet, OpenPrintPositionDlg, [&](HWND h) {
        PdTestClickControl(GetDlgItem(h, kBack));
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->nPrintPosition, 2);
    // Only the run closed with OK counts as a change; the cancelled one before it adds nothing.
    EXPECT_EQ(PdTestSheetGetChangedCount(), 1u);
}

// A stored position of 7 matches none of the three radios. The dialog must open with all of them
// clear and must not replace the value merely because the user presses OK.
TEST_F(PaperDialogTest, PrintPositionOutsideTheChoicesIsKeptAndDefaultRestores)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nPrintPosition = 7;
    INT_PTR r = RunDialog(*sheet, OpenPrintPositionDlg, [&](HWND h) {
        for (int id : {kTop, kCentre, kBack})
            EXPECT_EQ(IsDlgButtonChecked(h, id), (UINT)BST_UNCHECKED) << id;
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg163_none.png"));
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->nPrintPosition, 7) << "OK with no choice keeps the value";

    const BYTE def = PdModule()->Model.Template.nPrintPosition;
    // Picks a starting value that differs from the default, so pressing Default has a visible
    // effect: a default of 2 starts from 0, a default of 0 or 1 starts from 2.
    o->nPrintPosition = def == 2 ? 0 : 2;
    RunDialog(*sheet, OpenPrintPositionDlg, [&](HWND h) {
        PdTestClickControl(GetDlgItem(h, IDC_DEFAULT));
        EXPECT_EQ(o->nPrintPosition, def);
        // Adding the position to the first radio's id works because the three ids follow each
        // other in the order of the values 0, 1 and 2.
        EXPECT_EQ(IsDlgButtonChecked(h, kTop + def), (UINT)BST_CHECKED);
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_DEFAULT));
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(o->nPrintPosition, def);
}

// The picture of each position as the dialog shows it: a portrait sheet fed
// upwards, the printed area (grey inside a dashed red frame) at its leading
// edge, centred or at its trailing edge, and the sheet's folded corner
// showing the dialog behind it.
TEST_F(PaperDialogTest, PrintPositionPictureShowsWhereThePageIsPrinted)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nPrintPosition = 0;
    const COLORREF kArea = RGB(192, 192, 192), kSheet = RGB(255, 255, 255);
    // The picture is 83 x 109; the printed area is 43 high, its top row 6,
    // 33 or 60 pixels down.  Rows 20, 55 and 90 lie in one area only.
    const int kAreaTop[3] = {6, 33, 60}, kAreaOnly[3] = {20, 55, 90};
    RunDialog(*sheet, OpenPrintPositionDlg, [&](HWND h) {
        // The capture holds the whole window, its caption included.
        RECT pic = {}, win = {};
        GetWindowRect(GetDlgItem(h, IDC_PICTURE_OF_THE_POSITION), &pic);
        GetWindowRect(h, &win);
        // Screen coordinates are made relative to the window's upper left corner, the origin of
        // the captured image. Client coordinates would be off by the caption and the border.
        pic.left -= win.left;
        pic.right -= win.left;
        pic.top -= win.top;
        pic.bottom -= win.top;
        for (int pos = 0; pos < 3; pos++) {
            PdTestClickControl(GetDlgItem(h, kTop + pos));
            ASSERT_EQ(o->nPrintPosition, pos);
            PdTestPump();
            // Each position gets its own picture file, so the checks of one round do not read the
            // image of another.
            const std::string png = std::string(PAPERDLG_PICTURE_DIR) + "/dlg163_" + std::to_string(pos) + ".png";
            ASSERT_TRUE(PdTestCaptureWindow(h, png.c_str()));
            const uifx::PngImage shot(png);
            auto at = [&](int x, int y) { return shot.At(pic.left + x, pic.top + y); };
            // The areas cover rows 6 to 48, 33 to 75 and 60 to 102. They overlap, which is why
            // each probe row was picked to lie in one area only. The row of the chosen position
            // must be grey and the other two white, so a picture that does not follow the radio
            // fails.
            for (int other = 0; other < 3; other++)
                EXPECT_EQ(at(40, kAreaOnly[other]), other == pos ? kArea : kSheet) << pos << " / " << other;
            // The frame is dashed, so the column matters: 42 falls on a dash in the top row of all
            // three areas.
            EXPECT_EQ(at(42, kAreaTop[pos]), RGB(255, 0, 0)) << "the dashed frame, position " << pos;
            // The sheet's edge is black; its folded corner shows what is
            // behind the picture, as the control's part beside it does.
            EXPECT_EQ(at(0, 50), RGB(0, 0, 0)) << pos;
            // The picture is 83 pixels wide, columns 0 to 82, so column 84 lies beside it but
            // still in the control. That colour is taken as the reference because it depends on
            // the system colours. The folded corner at column 82, row 0 has to match it.
            const COLORREF behind = at(84, 50);
            EXPECT_NE(behind, RGB(0, 0, 0)) << pos;
            EXPECT_EQ(at(82, 0), behind) << pos;
        }
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
}

TEST_F(PaperDialogTest, PrintPositionOnAReadOnlySheet)
{
    auto sheet = NewSheet(FALSE);
    sheet->Oem()->nPrintPosition = 1;
    RunDialog(*sheet, OpenPrintPositionDlg, [&](HWND h) {
        // The list in braces needs one common type for all its elements, hence the cast on the
        // last id.
        for (int id : {kTop, kCentre, kBack, IDC_PAPER_DIRECTION_LABEL, (int)IDC_DEFAULT})
            EXPECT_FALSE(Enabled(h, id)) << id;
        EXPECT_EQ(IsDlgButtonChecked(h, kCentre), (UINT)BST_CHECKED);
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(sheet->Oem()->nPrintPosition, 1);
}


// ---- Image Shift -------------------------------------------------------------------

class ImageShiftTest : public PaperDialogTest {
protected:
    // Switches on the capability that makes the choice between the driver's and the printer's
    // setting available. The feature set belongs to the module and not to the sheet, so the former
    // value is kept for TearDown. The base class goes first.
    void SetUp() override
    {
        PaperDialogTest::SetUp();
        FEATURESET *pfs = PdModule()->Model.pFeatureSet;
        ASSERT_NE(pfs, nullptr);
        switchSetup_ = pfs->caps.bImageShift_SwitchSetup;
        pfs->caps.bImageShift_SwitchSetup = 1;
    }
    // Puts the capability back before the base fixture is taken down, the reverse of the order in
    // SetUp.
    void TearDown() override
    {
        PdModule()->Model.pFeatureSet->caps.bImageShift_SwitchSetup = switchSetup_;
        PaperDialogTest::TearDown();
    }
    // Gives a new sheet in millimetres with the driver's own setting and both sides at their
    // initial values. Duplex 1 means one-sided and 2 two-sided; autoBack says whether the back
    // side follows the front. The caller owns the sheet, and pointers from Oem() are good only
    // while it lives.
    std::unique_ptr<TestSheet> ShiftSheet(BYTE duplex, BYTE autoBack)
    {
        auto s = NewSheet();
        OEMDEV *o = s->Oem();
        o->nDuplex = duplex;
        o->byImageShiftUnit = 0;
        o->nImgShiftSetting = 0;
        o->bImgShiftBackAuto = autoBack;
        o->ImgShiftFronSide = IMGSHIFTSIDE();
        o->ImgShiftBackSide = IMGSHIFTSIDE();
        return s;
    }
    LONG switchSetup_ = 0;
};

// With the automatic back side on, each edit of the front writes the same amount to the back with
// the opposite direction. Direction 0 is left or up and 1 is right or down. Once the box is
// cleared, the back keeps its last derived values and the front changes alone.
TEST_F(ImageShiftTest, BackSideFollowsTheFrontSideOnlyWithAuto)
{
    auto sheet = ShiftSheet(2, 1);
    OEMDEV *o = sheet->Oem();
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV));
    INT_PTR r = RunDialog(*sheet, OpenImgShiftDlg, [&](HWND h) {
        EXPECT_EQ(Caption(h), RowText(CTRLTEXT_IMGSHIFTMFP, "Dlg_SetImgShiftMFP"));
        EXPECT_EQ(Text(h, IDC_FRONT_HORIZONTAL_AMOUNT), u"mm [0.0...250.0]");
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_BACK_SIDE_AUTO_SETTING), (UINT)BST_CHECKED);
        EXPECT_FALSE(Enabled(h, IDC_BACK_SIDE_EDIT)) << "the back side is derived";
        // Front left 5.0 mm: the back side gets 5.0 mm to the right.
        PdTestClickControl(GetDlgItem(h, IDC_FRONT_LEFT_RIGHT_SHIFT));
        TypeInto(h, IDC_FRONT_SIDE_EDIT, u"5.0");
        EXPECT_EQ(o->ImgShiftFronSide.nX, 50);
        EXPECT_EQ(o->ImgShiftBackSide.nX, 50);
        // 5.0 mm is 0.19685 inch, rounded to 197 thousandths. The mirrored side gets its inch
        // member too, not just the millimetres.
        EXPECT_EQ(o->ImgShiftBackSide.nX_Inch, 197);
        EXPECT_EQ(Text(h, IDC_BACK_SIDE_EDIT), u"5.0");
        EXPECT_EQ(o->ImgShiftBackSide.byHShift, 1);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_BACK_SHIFT_RIGHT), (UINT)BST_CHECKED);
        // Front down: back up.
        PdTestClickControl(GetDlgItem(h, IDC_FRONT_UP_DOWN_SHIFT_RADIO));
        EXPECT_EQ(o->ImgShiftFronSide.byVShift, 1);
        EXPECT_EQ(o->ImgShiftBackSide.byVShift, 0);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_BACK_UP_DOWN_SHIFT), (UINT)BST_CHECKED);
        // The amount has no sign: the radios give the direction.
        TypeInto(h, IDC_FRONT_HORIZONTAL_AMOUNT_EDIT, u"12.34");
        // The second decimal of 12.34 is dropped, which leaves 123 tenths. In inches 12.3 mm is
        // 0.48425, so 484 is expected below.
        EXPECT_EQ(o->ImgShiftFronSide.nY, 123);
        EXPECT_EQ(o->ImgShiftBackSide.nY, 123);
        EXPECT_EQ(o->ImgShiftBackSide.nY_Inch, 484);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg182_auto.png"));
        // Auto off: the back side is the user's again and stays put.
        PdTestClickControl(GetDlgItem(h, IDC_BACK_SIDE_AUTO_SETTING));
        EXPECT_EQ(o->bImgShiftBackAuto, 0);
        EXPECT_TRUE(Enabled(h, IDC_BACK_SIDE_EDIT));
        TypeInto(h, IDC_FRONT_SIDE_EDIT, u"7");
        EXPECT_EQ(o->ImgShiftFronSide.nX, 70);
        EXPECT_EQ(o->ImgShiftBackSide.nX, 50);
        PdTestClickControl(GetDlgItem(h, IDC_FRONT_LEFT_RIGHT_SHIFT_RADIO));
        // The front now points right. With the automatic setting still on, the back would have
        // turned left, to 0; it stays at 1 because the link is off.
        EXPECT_EQ(o->ImgShiftBackSide.byHShift, 1);
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before) << "Cancel restores the mirrored fields too";
}

// Three inputs decide which controls are usable: the print style, the source of the setting and
// the automatic back side. Each row gives the inputs and the expected state of the front group,
// the automatic box and the back group.
TEST_F(ImageShiftTest, EnableRulesFollowPrintStyleAndSettingSource)
{
    struct Case {
        BYTE duplex, setting, autoBack;
        bool front, autoBox, back;
    } cases[] = {
        {1, 0, 0, true, false, false},  // one-sided: no back side
        {2, 0, 0, true, true, true},
        {2, 0, 1, true, true, false},   // the back side follows the front side
        {2, 1, 0, false, false, false}, // the printer's own setting
    };
    for (const Case &c : cases) {
        // Names the row in a failure message by its three digits: 201 is two-sided, the driver's
        // setting, automatic on.
        SCOPED_TRACE(testing::Message() << int(c.duplex) << int(c.setting) << int(c.autoBack));
        auto sheet = ShiftSheet(c.duplex, c.autoBack);
        sheet->Oem()->nImgShiftSetting = c.setting;
        RunDialog(*sheet, OpenImgShiftDlg, [&](HWND h) {
            for (int id : {IDC_FRONT_LEFT_RIGHT_SHIFT, IDC_FRONT_SIDE_EDIT, IDC_MM, IDC_INCH})
                EXPECT_EQ(Enabled(h, id), c.front) << id;
            EXPECT_EQ(Enabled(h, IDC_BACK_SIDE_AUTO_SETTING), c.autoBox);
            for (int id : {IDC_BACK_LEFT_RIGHT_SHIFT, IDC_BACK_SHIFT_RIGHT, IDC_BACK_SIDE_EDIT, IDC_BACK_HORIZONTAL_AMOUNT_SPIN, IDC_BACK_HORIZONTAL_AMOUNT_EDIT})
                EXPECT_EQ(Enabled(h, id), c.back) << id;
            // Holds for every row, also when the printer's setting is active. If this radio went
            // grey with the rest, the user could not switch back.
            EXPECT_TRUE(Enabled(h, IDC_USE_THE_DRIVER_S_SETTING));
            PdTestClickControl(GetDlgItem(h, IDCANCEL));
        });
    }
    // Without the model's choice of setting source its radios are hidden.
    PdModule()->Model.pFeatureSet->caps.bImageShift_SwitchSetup = 0;
    auto sheet = ShiftSheet(2, 0);
    RunDialog(*sheet, OpenImgShiftDlg, [&](HWND h) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, IDC_USE_THE_DRIVER_S_SETTING)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, IDC_USE_THE_PRINTER_S_SETTING)));
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
}

TEST_F(ImageShiftTest, UnitChangeConvertsAndClampsAndOkChecksEveryField)
{
    // The range of the examples: 0 to 250.0 mm.
    for (int i : {RANGE_IMGSHIFTMFP_FRONTH, RANGE_IMGSHIFTMFP_FRONTV, RANGE_IMGSHIFTMFP_BACKH, RANGE_IMGSHIFTMFP_BACKV})
        ui_->Limit[i] = VALUELIMIT{0, 2500};
    auto sheet = ShiftSheet(2, 0);
    OEMDEV *o = sheet->Oem();
    // 250.0 mm is 9842.5 thousandths, so the stored 9843 is the rounded value and lies one above
    // the inch maximum of 9842. This pair shows that the unit change clamps as well as converts.
    o->ImgShiftFronSide.nX = 2500;
    o->ImgShiftFronSide.nX_Inch = 9843;
    INT_PTR r = RunDialog(*sheet, OpenImgShiftDlg, [&](HWND h) {
        EXPECT_EQ(Text(h, IDC_FRONT_HORIZONTAL_AMOUNT), u"mm [0.0...250.0]");
        EXPECT_EQ(Text(h, IDC_FRONT_SIDE_EDIT), u"250.0");
        // A value below the range is pulled to the bound by a unit change.
        TypeInto(h, IDC_FRONT_HORIZONTAL_AMOUNT_EDIT, u"-1.5");
        EXPECT_EQ(o->ImgShiftFronSide.nY, 0) << "not stored while typing";
        PdTestClickControl(GetDlgItem(h, IDC_INCH));
        EXPECT_EQ(o->byImageShiftUnit, 1);
        EXPECT_EQ(Text(h, IDC_FRONT_HORIZONTAL_AMOUNT), u"inch [0.000...9.842]");
        EXPECT_EQ(Text(h, IDC_FRONT_SIDE_EDIT), u"9.842");
        EXPECT_EQ(o->ImgShiftFronSide.nX_Inch, 9842);
        // 9.842 inch is 249.987 mm, which rounds back to 2500 tenths. Going to inches and back
        // therefore does not lose the maximum.
        EXPECT_EQ(o->ImgShiftFronSide.nX, 2500);
        // The text -1.5 was refused as a value but still stood in the field. The unit change
        // replaces it with the lower bound, written with three decimals.
        EXPECT_EQ(Text(h, IDC_FRONT_HORIZONTAL_AMOUNT_EDIT), u"0.000");
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_FRONT_SIDE_EDIT, EM_GETLIMITTEXT, 0, 0), 5);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg182_inch.png"));
        PdTestClickControl(GetDlgItem(h, IDC_MM));
        EXPECT_EQ(Text(h, IDC_FRONT_SIDE_EDIT), u"250.0");
        EXPECT_EQ(o->ImgShiftFronSide.nX, 2500);
        // OK with the back vertical amount empty: its warning, its focus.
        TypeInto(h, IDC_BACK_HORIZONTAL_AMOUNT_EDIT, u"");
        PdMessageBoxReset();
        PdTestClickControl(GetDlgItem(h, IDOK));
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        std::u16string t = BoxText(0);
        EXPECT_NE(t.find(u"Image shift: 0 to 250 mm"), std::u16string::npos) << std::string(t.begin(), t.end());
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_BACK_HORIZONTAL_AMOUNT_EDIT));
        TypeInto(h, IDC_BACK_HORIZONTAL_AMOUNT_EDIT, u"3");
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->ImgShiftBackSide.nY, 30);
    // 3.0 mm is 0.11811 inch, so 118 thousandths.
    EXPECT_EQ(o->ImgShiftBackSide.nY_Inch, 118);
}

// Default takes the millimetre values from the module's template and works out the inch members
// from them. The unit comes from the computer's locale and not from the template.
TEST_F(ImageShiftTest, DefaultComputesTheInchMembers)
{
    auto sheet = ShiftSheet(2, 0);
    OEMDEV *o = sheet->Oem();
    OEMDEV &d = PdModule()->Model.Template;
    // The reference d is the module's live template, shared with whatever uses it later. This copy
    // is written back at the end of the test.
    const OEMDEV keep = d;
    d.ImgShiftFronSide.nX = 55;
    // A marker that no conversion of 5.5 mm could give. If Default copied the template's inch
    // member, the 1 would show up where 217 is expected.
    d.ImgShiftFronSide.nX_Inch = 1; // never copied
    d.ImgShiftBackSide.nInterval = 100;
    d.byImageShiftUnit = 0;
    d.bImgShiftBackAuto = 0;
    o->ImgShiftFronSide.nX = 10;
    RunDialog(*sheet, OpenImgShiftDlg, [&](HWND h) {
        PdTestClickControl(GetDlgItem(h, IDC_DEFAULT));
        EXPECT_EQ(o->ImgShiftFronSide.nX, 55);
        // 5.5 mm is 0.21654 inch, rounded to 217; the interval of 10.0 mm on the back side gives
        // 394 in the same way.
        EXPECT_EQ(o->ImgShiftFronSide.nX_Inch, 217);
        EXPECT_EQ(o->ImgShiftBackSide.nInterval_Inch, 394);
        EXPECT_EQ(o->byImageShiftUnit, IsLocaleInchUnit() ? 1 : 0); // the locale's unit
        EXPECT_EQ(Text(h, IDC_FRONT_SIDE_EDIT), o->byImageShiftUnit ? u"0.217" : u"5.5");
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    d = keep;
}

// ---- Perfect Binding -----------------------------------------------------------------

TEST_F(PaperDialogTest, PerfectBindingSpineWidthFollowsTheCoverMode)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nPBCoverMode = 1;
    o->nPBCoverTray = 1;
    o->byPBUnit = 0;
    o->nPBSpineWidth = 100;
    o->nPBSpineWidth_Inch = 394;
    INT_PTR r = RunDialog(*sheet, OpenPerfectBindingDlg, [&](HWND h) {
        EXPECT_EQ(Caption(h), RowText(CTRLTEXT_PERFECTBINDING, "Dlg_PerfectBinding"));
        EXPECT_EQ(ComboSel(h, IDC_COVER_PRINT_MODE), ComboIndexOfId(h, IDC_COVER_PRINT_MODE, 1));
        EXPECT_EQ(Text(h, IDC_SPINE_SHIFT_RANGE), u"mm [1.0...30.0]");
        for (int id : {IDC_BACK_COVER_SETTING_LABEL, IDC_SPINE_WIDTH_LABEL, IDC_SPINE_WIDTH_SHIFT_FIELD, IDC_SPINE_WIDTH_SHIFT_FIELD_SPIN, IDC_SPINE_SHIFT_RANGE})
            EXPECT_FALSE(Enabled(h, id)) << id;
        // Looks the entry up by its value, because its place in the list may differ from the mode
        // number. A negative index means the entry is not there, and picking it would make no
        // sense, so the lambda stops.
        int print2 = ComboIndexOfId(h, IDC_COVER_PRINT_MODE, 3);
        ASSERT_GE(print2, 0);
        PdTestPickComboIndex(GetDlgItem(h, IDC_COVER_PRINT_MODE), print2);
        EXPECT_EQ(o->nPBCoverMode, 3);
        for (int id : {IDC_BACK_COVER_SETTING_LABEL, IDC_SPINE_WIDTH_LABEL, IDC_SPINE_WIDTH_SHIFT_FIELD, IDC_SPINE_WIDTH_SHIFT_FIELD_SPIN, IDC_SPINE_SHIFT_RANGE})
            EXPECT_TRUE(Enabled(h, id)) << id;
        // Half a millimetre is below the range: not stored, refused on OK.
        TypeInto(h, IDC_SPINE_WIDTH_SHIFT_FIELD, u"0.5");
        // 0.5 mm is 5 tenths, below the minimum of 10, so the 10.0 mm from the start is still
        // stored.
        EXPECT_EQ(o->nPBSpineWidth, 100);
        PdMessageBoxReset();
        PdTestClickControl(GetDlgItem(h, IDOK));
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        std::u16string t = BoxText(0);
        EXPECT_NE(t.find(u"Spine width: 1 to 30 mm"), std::u16string::npos) << std::string(t.begin(), t.end());
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_SPINE_WIDTH_SHIFT_FIELD));
        TypeInto(h, IDC_SPINE_WIDTH_SHIFT_FIELD, u"20.5");
        PdTestToggleCheck(GetDlgItem(h, IDC_COVER_DUPLEX), nullptr);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg2308.png"));
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->nPBSpineWidth, 205);
    // 20.5 mm is 0.80709 inch, so 807 thousandths.
    EXPECT_EQ(o->nPBSpineWidth_Inch, 807);
    EXPECT_EQ(o->bPBCoverDuplex, 1);
}

TEST_F(PaperDialogTest, PerfectBindingInInchesAndCancel)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nPBCoverMode = 4;
    o->byPBUnit = 1;
    o->nPBSpineWidth = 100;
    o->nPBSpineWidth_Inch = 394;
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV));
    RunDialog(*sheet, OpenPerfectBindingDlg, [&](HWND h) {
        // 1.0 mm is 0.03937 inch and goes up to 0.040, while 30.0 mm is 1.1811 inch and goes down
        // to 1.181. As with the tab shift, the limits are rounded into the range.
        EXPECT_EQ(Text(h, IDC_SPINE_SHIFT_RANGE), u"inch [0.040...1.181]");
        EXPECT_EQ(Text(h, IDC_SPINE_WIDTH_SHIFT_FIELD), u"0.394");
        TypeInto(h, IDC_SPINE_WIDTH_SHIFT_FIELD, u"1");
        EXPECT_EQ(o->nPBSpineWidth_Inch, 1000);
        // One inch is exactly 25.4 mm, so 254 tenths. Cover mode 4 leaves the spine field open for
        // typing just as mode 3 does.
        EXPECT_EQ(o->nPBSpineWidth, 254);
        PdTestToggleCheck(GetDlgItem(h, IDC_COVER_TRIMMING), nullptr);
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before);
}

// ---- Binding Margin ------------------------------------------------------------------

TEST(BindingMarginNumbers, ConversionsAndPictures)
{
    // Binding margins are coarser than the shifts: whole millimetres and hundredths of an inch. 25
    // mm is 98.4 hundredths and gives 98, while 100 hundredths are 25.4 mm and give 25, so a round
    // trip need not return the same inch value.
    struct Case {
        LONG mm, inch, inchIn, mmOut;
    } cases[] = {{10, 39, 39, 10}, {25, 98, 100, 25}, {50, 197, 196, 50}, {0, 0, 0, 0}, {1, 4, 4, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(BindMMToInch(c.mm), c.inch) << c.mm;
        EXPECT_EQ(BindInchToMM(c.inchIn), c.mmOut) << c.inchIn;
    }
    // Mode, sheet and edge select the picture and its mask. Several edges can share a picture, as
    // 16 and 1 do in the first two rows. The mask number is 12 above the picture for 1024 to 1035
    // but only 1 above for 1074 to 1080, so it cannot be derived by one fixed offset.
    struct Pic {
        BYTE mode;
        int sheet, edge;
        WORD image, mask;
    } pics[] = {
        {1, 1, 16, 1031, 1043}, {1, 1, 1, 1031, 1043}, {0, 1, 17, 1026, 1038}, {0, 1, 7, 1074, 1075},
        {0, 1, 15, 1024, 1036}, {0, 2, 2, 1029, 1041},  {0, 2, 3, 1076, 1077},  {0, 2, 16, 1028, 1040},
        {0, 2, 15, 1027, 1039}, {1, 2, 17, 1035, 1047}, {1, 2, 3, 1080, 1081},  {1, 2, 5, 1034, 1046},
        {1, 2, 0, 1033, 1045},  {1, 1, 6, 1032, 1044},  {1, 1, 7, 1078, 1079},  {1, 1, 15, 1030, 1042},
    };
    for (const Pic &p : pics) {
        // Cleared for each row, so a mask left over from the row before cannot make the check
        // pass.
        WORD mask = 0;
        EXPECT_EQ(BindingPictureId(p.mode, p.sheet, p.edge, &mask), p.image) << int(p.mode) << p.sheet << p.edge;
        EXPECT_EQ(mask, p.mask);
    }
}

// While the back side is set to be the same, typing in the front field writes both margins. The
// test then goes through the unit change, the stretch mode and a back margin of its own that is
// out of range, and ends with a Cancel that has to undo all of it.
TEST_F(PaperDialogTest, BindingMarginSameAsFrontAndUnits)
{
    for (int i : {RANGE_BINDSHIFT_FRONT, RANGE_BINDSHIFT_BACK})
        ui_->Limit[i] = VALUELIMIT{0, 50};
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nDuplex = 2;
    o->byBindingUnit = 0;
    o->bBindingSame = 1;
    o->nBindingUp = 10;
    o->nBindingUp_Inch = 39;
    o->nBindingDown = 10;
    o->nBindingDown_Inch = 39;
    o->nBindingMode = 0;
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV));
    INT_PTR r = RunDialog(*sheet, OpenBindShiftDlg, [&](HWND h) {
        EXPECT_EQ(Caption(h), RowText(CTRLTEXT_BINDSHIFT, "Dlg_SetBindShift"));
        EXPECT_EQ(Text(h, IDC_FRONT_MARGIN), u"mm [0...50]");
        EXPECT_EQ(Text(h, IDC_UNIT_FRONT_SIDE), u"10");
        EXPECT_FALSE(Enabled(h, IDC_UNIT_BACK_SIDE)) << "the back side takes the front margin";
        // Typing the front margin shows it in the back field at once.
        TypeInto(h, IDC_UNIT_FRONT_SIDE, u"12");
        EXPECT_EQ(Text(h, IDC_UNIT_BACK_SIDE), u"12");
        EXPECT_EQ(o->nBindingUp, 12);
        EXPECT_EQ(o->nBindingDown, 12);
        // 12 mm is 47.24 hundredths of an inch, so 47. The back margin gets its inch member along
        // with the front.
        EXPECT_EQ(o->nBindingDown_Inch, 47);
        // Points are not taken in millimetres.
        TypeInto(h, IDC_UNIT_FRONT_SIDE, u"5.5");
        EXPECT_EQ(Text(h, IDC_UNIT_FRONT_SIDE), u"55");
        // The text arrives one character at a time: 5 is in range and is stored, the point is
        // dropped, and the second 5 makes 55, which is over the limit of 50.
        EXPECT_EQ(o->nBindingUp, 5) << "the 5 typed first is kept; 55 is out of range";
        TypeInto(h, IDC_UNIT_FRONT_SIDE, u"50");
        // To inch: 50 mm is 1.97 inch, clamped to 1.96; back to mm: 50.
        PdTestClickControl(GetDlgItem(h, IDC_INCH));
        EXPECT_EQ(o->byBindingUnit, 1);
        EXPECT_EQ(Text(h, IDC_FRONT_MARGIN), u"inch [0.00...1.96]");
        EXPECT_EQ(Text(h, IDC_UNIT_FRONT_SIDE), u"1.96");
        // The limit is rounded down, from 196.85 to 196, while the plain conversion of 50 mm gives
        // 197. The stored value has to follow the limit.
        EXPECT_EQ(o->nBindingUp_Inch, 196);
        TypeInto(h, IDC_UNIT_FRONT_SIDE, u"0.39");
        // 0.39 inch is 9.906 mm, so 10 whole millimetres.
        EXPECT_EQ(o->nBindingUp, 10);
        TypeInto(h, IDC_UNIT_FRONT_SIDE, u"1.00");
        EXPECT_EQ(o->nBindingUp, 25);
        EXPECT_EQ(o->nBindingUp_Inch, 100);
        // Stretch mode: the picture follows.
        PdTestClickControl(GetDlgItem(h, IDC_STRETCH));
        EXPECT_EQ(o->nBindingMode, 1);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg117_inch.png"));
        PdTestClickControl(GetDlgItem(h, IDC_MM));
        // 1.00 inch is 25.4 mm, shown as 25. The millimetre field has no decimals.
        EXPECT_EQ(Text(h, IDC_UNIT_FRONT_SIDE), u"25");
        // The back side of its own, out of range: its warning, its focus.
        PdTestClickControl(GetDlgItem(h, IDC_SAME_AS_FRONT_SIDE));
        EXPECT_EQ(o->bBindingSame, 0);
        EXPECT_TRUE(Enabled(h, IDC_UNIT_BACK_SIDE));
        TypeInto(h, IDC_UNIT_BACK_SIDE, u"60");
        PdMessageBoxReset();
        PdTestClickControl(GetDlgItem(h, IDOK));
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        std::u16string t = BoxText(0);
        EXPECT_NE(t.find(u"Binding margin: 0 to 50 mm"), std::u16string::npos) << std::string(t.begin(), t.end());
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_UNIT_BACK_SIDE));
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before);
}

// Opening the dialog for a one-sided job already changes the settings: the back margin takes the
// front value and the same-as-front flag is set, without any input from the user. Cancel has to
// undo that as well, while a plain OK keeps it.
TEST_F(PaperDialogTest, BindingMarginOneSidedOpensWithTheBackAsTheFront)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nDuplex = 1;
    o->byBindingUnit = 0;
    o->bBindingSame = 0;
    o->nBindingUp = 7;
    o->nBindingUp_Inch = 28;
    o->nBindingDown = 3;
    o->nBindingDown_Inch = 12;
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV));
    RunDialog(*sheet, OpenBindShiftDlg, [&](HWND h) {
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_SAME_AS_FRONT_SIDE), (UINT)BST_CHECKED);
        // The sheet was given 3 for the back; the dialog has replaced it with the front's 7 before
        // the script touches anything.
        EXPECT_EQ(o->nBindingDown, 7);
        EXPECT_EQ(Text(h, IDC_UNIT_BACK_SIDE), u"7");
        for (int id : {IDC_SAME_AS_FRONT_SIDE, IDC_BACK_SIDE_LABEL, IDC_UNIT_BACK_SIDE, IDC_BACK_SIDE_SPIN, IDC_BACK_MARGIN})
            EXPECT_FALSE(Enabled(h, id)) << id;
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg117_onesided.png"));
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before) << "Cancel undoes the adjustment of the opening";
    // Opens the dialog again and presses OK without an edit, so what is checked below can only
    // come from the adjustment made at opening.
    RunDialog(*sheet, OpenBindShiftDlg, [&](HWND h) { PdTestClickControl(GetDlgItem(h, IDOK)); });
    EXPECT_EQ(o->bBindingSame, 1);
    EXPECT_EQ(o->nBindingDown, 7);
    // The inch member follows the front's 28, so the old 12 does not remain beside a margin of 7
    // mm.
    EXPECT_EQ(o->nBindingDown_Inch, 28);
}

// ---- Booklet ---------------------------------------------------------------------------

TEST_F(PaperDialogTest, BookletOffersTheDirectionsOfThePageOrientation)
{
    // The dialog's preview is the Layout page's, drawn by the preview steps.
    InstallPreviewSteps();
    // Orientation 2 is landscape and 1 portrait. Openings 1 and 2 belong to portrait pages, 3 and
    // 4 to landscape ones, and the list offers only the pair that fits. The starting value 1 does
    // not fit the landscape page, so the dialog must change it on opening.
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nOrientation = 2;
    o->nBookletOrder = 1;
    o->bBookletBorder = 0;
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV));
    INT_PTR r = RunDialog(*sheet, OpenBookletStyleDlg, [&](HWND h) {
        EXPECT_EQ(Caption(h), RowText(CTRLTEXT_BOOKLETSTYLE, "Dlg_SetBookletStyle"));
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_OPENING_DIRECTION, CB_GETCOUNT, 0, 0), 2);
        EXPECT_GE(ComboIndexOfId(h, IDC_OPENING_DIRECTION, 3), 0);
        EXPECT_GE(ComboIndexOfId(h, IDC_OPENING_DIRECTION, 4), 0);
        // A left opening on a landscape page becomes the top one.
        EXPECT_EQ(o->nBookletOrder, 3);
        EXPECT_EQ(ComboSel(h, IDC_OPENING_DIRECTION), ComboIndexOfId(h, IDC_OPENING_DIRECTION, 3));
        PdTestPickComboIndex(GetDlgItem(h, IDC_OPENING_DIRECTION), ComboIndexOfId(h, IDC_OPENING_DIRECTION, 4));
        EXPECT_EQ(o->nBookletOrder, 4);
        PdTestToggleCheck(GetDlgItem(h, IDC_BORDER_LINE), nullptr);
        EXPECT_EQ(o->bBookletBorder, 1);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg134.png"));
        {
            // The preview: framed, the sheet of the landscape page lying,
            // no black box; the closed list shows the opening's picture.
            const uifx::PngRegion pv(PAPERDLG_PICTURE_DIR "/dlg134.png", h, GetDlgItem(h, IDC_PREVIEW));
            // The region is cut out of the picture file written just above. If it could not be
            // loaded, the pixel checks below would have nothing to read.
            ASSERT_TRUE(pv.Loaded());
            EXPECT_EQ(pv.At(1, pv.H() / 2), GetSysColor(COLOR_BTNSHADOW));
            // Inside this block the names sheet and r stand for rectangles and hide the test sheet
            // and the dialog's result outside. A wider box than high is the landscape sheet.
            const RECT sheet = pv.OpenWhiteBox();
            EXPECT_GT(sheet.right - sheet.left, sheet.bottom - sheet.top);
            EXPECT_GE((sheet.bottom - sheet.top) * 3, pv.H()) << "the sheet's height";
            EXPECT_LT(pv.SolidBoxShare(RGB(0, 0, 0)), 5) << "no black box";
            RECT r = {};
            GetWindowRect(GetDlgItem(h, IDC_OPENING_DIRECTION), &r);
            // Only the first 32 pixels of the closed list are examined, the part where the
            // opening's picture stands, so black text further right does not count.
            r.right = r.left + 32;
            const uifx::PngRegion pic(PAPERDLG_PICTURE_DIR "/dlg134.png", h, r);
            EXPECT_GE(pic.Count(RGB(0, 0, 0)), 10) << "the opening's picture";
        }
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before) << "also the adjustment made at opening is undone";

    // The cancelled run put the order back to 1, which suits portrait. The second run therefore
    // starts with a valid opening, and picking entry 2 with OK has to stay.
    o->nOrientation = 1;
    r = RunDialog(*sheet, OpenBookletStyleDlg, [&](HWND h) {
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_OPENING_DIRECTION, CB_GETCOUNT, 0, 0), 2);
        EXPECT_GE(ComboIndexOfId(h, IDC_OPENING_DIRECTION, 1), 0);
        PdTestPickComboIndex(GetDlgItem(h, IDC_OPENING_DIRECTION), ComboIndexOfId(h, IDC_OPENING_DIRECTION, 2));
        PdTestToggleCheck(GetDlgItem(h, IDC_BORDER_LINE), nullptr);
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->nBookletOrder, 2);
    EXPECT_EQ(o->bBookletBorder, 1);
    EXPECT_EQ(PdTestSheetGetChangedCount(), 1u);
}

// ---- media-type list: columns and editable settings ------------------------------------

TEST_F(PaperDialogTest, MediaColumnsAndSettingsFollowTheDialogTypeAndCapabilities)
{
    // Works on the capabilities of the loaded model itself. The copy in keep is written back in
    // the last line, so later tests see the model's own values.
    FEATURECAPS &caps = PdModule()->Model.pFeatureSet->caps;
    const FEATURECAPS keep = caps;
    struct Case {
        LONG type, weight, color, hole;
        const char *columns;  // T S O Y W C H shown as letters, '-' hidden
        const char *settings; // Size Orient Type Weight Color Hole editable
    } cases[] = {
        {1, 1, 1, 1, "TSOYWCH", "--YWCH"}, {1, 0, 1, 0, "TSOY-C-", "--Y-C-"}, {2, 1, 1, 1, "TSOY-CH", "--Y-CH"},
        {3, 1, 1, 1, "TSOY---", "--Y---"}, {0, 1, 1, 1, "TSOYWCH", "------"}, {7, 1, 0, 1, "TSOYW-H", "------"},
        {2, 1, 0, 0, "TSOY---", "--Y---"},
    };
    // One letter for each column, in the order of the column indices. A column added or moved in
    // the list needs the same change here and in the strings above.
    const char letters[] = "TSOYWCH";
    for (const Case &c : cases) {
        caps.nDlg_MediaType = c.type;
        caps.bMediaWeight = c.weight;
        caps.bMediaColor = c.color;
        caps.bMediaPrePunched = c.hole;
        std::string cols, sets;
        for (int i = 0; i < MEDIACOL_COUNT; i++)
            cols += IsMediaColumnShown(i) ? letters[i] : '-';
        // Starts at the size column, so this string has six characters against seven for the
        // columns. The letters are still indexed by the column number, which keeps both strings
        // comparable.
        for (int i = MEDIACOL_SIZE; i < MEDIACOL_COUNT; i++)
            sets += IsMediaSettingShown(g_MediaColumnKeys[i]) ? letters[i] : '-';
        EXPECT_EQ(cols, c.columns) << "type " << c.type;
        EXPECT_EQ(sets, c.settings) << "type " << c.type;
    }
    // Keys are compared case-sensitively; an unknown key counts as the type.
    caps.nDlg_MediaType = 2;
    caps.bMediaWeight = caps.bMediaColor = caps.bMediaPrePunched = 1;
    // The spelling in small letters does not match the size column's key, whose setting is not
    // editable in any row above. It is treated as an unknown key, counts as the type and so gives
    // true in dialog type 2.
    EXPECT_TRUE(IsMediaSettingShown("mediatypelist_size"));
    EXPECT_TRUE(IsMediaSettingShown("Anything"));
    // A null key is not handled like an unknown one: it gives false although the type setting is
    // shown here.
    EXPECT_FALSE(IsMediaSettingShown(nullptr));
    caps = keep;
}

} // namespace
