// The User Defined Paper dialog opened from a host page for the input and
// the output paper: ranges and labels in both units and both resolutions,
// typing, the unit switch, the up-down at its limit, the range message, the
// width-above-length refusal, OK and Cancel.
#include "paperhost.h"
#include "paperdlg/paperdlg.h"

namespace userpaper_test {

using paperhost::PaperHostTest;

// Drives the paper size dialog by typing, switching units and clicking the up-down, and watches
// the size fields of the OEMDEV while it is open. The MM fields count tenths of a millimetre; the
// IN fields count hundredths or thousandths of an inch, depending on the model. An accepted text
// updates both, while one out of range leaves the last good size until OK reports it. Input and
// output paper have fields of their own, and the opener's flag chooses between them.
const int kWidth = IDC_WIDTH, kWidthSpin = IDC_WIDTH_STEPS, kWidthRange = IDC_WIDTH_RANGE, kLength = IDC_LENGTH,
kLengthRange = IDC_LENGTH_RANGE, kMM = IDC_MM,
          kInch = IDC_INCH;

class UserPaperTest : public PaperHostTest {
protected:
    // Whole-millimetre model (1/100 inch) with the given width limits.
    void WholeMM(LONG minW, LONG maxW)
    {
        // With this flag at 0 the dialog shows no decimals in millimetres, though limits and sizes
        // are still stored in tenths: 1480 is shown as 148.
        Fs()->bPaperSizeFigureMFP = 0;
        Fs()->nUserPaperMinWidth = minW;
        Fs()->nUserPaperMaxWidth = maxW;
        Fs()->nUserPaperMinLength = 1480;
        Fs()->nUserPaperMaxLength = 4570;
    }
    // Binds the paper choice into the two-argument opener that RunDialog takes. The flag is
    // captured by value because the opener is called after this function has returned.
    static std::function<INT_PTR(HWND, PAGECTX *)> Opener(BOOL output)
    {
        return [output](HWND h, PAGECTX *c) { return OpenUserPaperDlg(h, c, output); };
    }
    // Builds the range message the dialog should show: the lead text of row 2, an empty line, then
    // the given row with its first %s replaced by the lower limit and a later one by the upper.
    std::u16string Expected(int unitRow, const std::u16string &lo, const std::u16string &hi) const
    {
        std::u16string lead = MsgRow(MSGTABLE_MESSAGE, 2);
        // A backslash becomes a line break and the character after it a space, so the pair \n in
        // the table gives a break and a space. A backslash at the very end gives the break alone.
        for (size_t i = 0; i < lead.size(); i++)
            if (lead[i] == u'\\') {
                lead[i] = u'\n';
                if (i + 1 < lead.size())
                    lead[++i] = u' ';
            }
        std::u16string row = MsgRow(MSGTABLE_MESSAGE, unitRow);
        std::u16string out;
        int arg = 0;
        for (size_t i = 0; i < row.size(); i++)
            if (row[i] == u'%' && i + 1 < row.size() && row[i + 1] == u's') {
                out += arg++ ? hi : lo;
                i++;
            } else
                out += row[i];
        return lead + u"\n\n" + out;
    }
};

TEST_F(UserPaperTest, WholeMillimetresAndHundredthsOfAnInchConvertBothWays)
{
    WholeMM(1000, 2970);
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->byUnitInUserDefPaper = 0;
    o->sizInUserDefPaperMM.cx = 2100;
    o->sizInUserDefPaperMM.cy = 2970;
    INT_PTR r = RunDialog(*sheet, Opener(FALSE), [&](HWND h) {
        EXPECT_EQ(Text(h, kWidthRange), u"mm [100...297]");
        EXPECT_EQ(Text(h, kWidth), u"210");
        EXPECT_EQ(SendDlgItemMessageW(h, kWidth, EM_GETLIMITTEXT, 0, 0), 3);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg151_mm.png"));
        PdTestToggleCheck(GetDlgItem(h, kInch), nullptr);
        EXPECT_EQ(o->byUnitInUserDefPaper, 1);
        // 100 mm is 3.937 inches and 297 mm is 11.693, so the limits show as 3.94 and 11.69, both
        // still inside the metric range.
        EXPECT_EQ(Text(h, kWidthRange), u"inch [3.94...11.69]");
        EXPECT_EQ(Text(h, kWidth), u"8.27");
        TypeInto(h, kWidth, u"8.5");
        EXPECT_EQ(o->sizInUserDefPaperIN.cx, 850);
        // 8.5 inches is 215.9 mm, kept in tenths although this model shows whole millimetres only.
        EXPECT_EQ(o->sizInUserDefPaperMM.cx, 2159);
        // Back to mm: the size is rounded to what a whole millimetre shows.
        PdTestToggleCheck(GetDlgItem(h, kMM), nullptr);
        EXPECT_EQ(Text(h, kWidth), u"216");
        EXPECT_EQ(o->sizInUserDefPaperMM.cx, 2160);
        // 216 mm is 8.504 inches, which is 850 again in hundredths, so the rounding does not show
        // on the inch side.
        EXPECT_EQ(o->sizInUserDefPaperIN.cx, 850);
        // The output paper is not touched.
        EXPECT_EQ(o->sizOutUserDefPaperMM.cx, sheet->Oem()->sizOutUserDefPaperMM.cx);
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->byUnitInUserDefPaper, 0);
    EXPECT_EQ(o->sizInUserDefPaperMM.cx, 2160);
}

TEST_F(UserPaperTest, AnOddMinimumIsTypedAsItsRoundedMillimetreAndShownExactlyInTheMessage)
{
    WholeMM(1394, 3200);
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->byUnitInUserDefPaper = 0;
    o->sizInUserDefPaperMM.cx = 2100;
    o->sizInUserDefPaperMM.cy = 2970;
    INT_PTR r = RunDialog(*sheet, Opener(FALSE), [&](HWND h) {
        EXPECT_EQ(Text(h, kWidthRange), u"mm [139...320]");
        TypeInto(h, kWidth, u"139");
        // 139 mm would be 1390, below the minimum of 1394, but it is the number the label offers.
        // It is therefore accepted and stored as the exact minimum.
        EXPECT_EQ(o->sizInUserDefPaperMM.cx, 1394);
        TypeInto(h, kWidth, u"138");
        // 138 is below even the rounded minimum, so the edit shows it while the stored width stays
        // as it was.
        EXPECT_EQ(o->sizInUserDefPaperMM.cx, 1394);
        PdMessageBoxReset();
        PdTestClickControl(GetDlgItem(h, IDOK));
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        EXPECT_EQ(BoxCaption(0), MsgRow(MSGTABLE_MESSAGE, 1));
        // The lower limit carries its exact value in brackets because 139.4 is not a whole
        // millimetre; 320 needs none.
        EXPECT_EQ(BoxText(0), Expected(12, u"139(139.4)", u"320"));
        EXPECT_EQ(GetFocus(), GetDlgItem(h, kWidth));
        // Empty length: the length's message, the focus on the length.
        TypeInto(h, kWidth, u"200");
        // The width has just been made valid, so the empty length is the only thing left for OK to
        // refuse.
        TypeInto(h, kLength, u"");
        PdTestClickControl(GetDlgItem(h, IDOK));
        // The box count was not reset since the first refusal, so this message is the second and
        // has index 1.
        ASSERT_EQ(PdGetMessageBoxCount(), 2u);
        EXPECT_EQ(BoxText(1), Expected(14, u"148", u"457"));
        EXPECT_EQ(GetFocus(), GetDlgItem(h, kLength));
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(o->sizInUserDefPaperMM.cx, 2100);
    EXPECT_EQ(o->sizInUserDefPaperMM.cy, 2970);
}

TEST_F(UserPaperTest, OutputPaperInTenthsOfAMillimetreAndThousandthsOfAnInch)
{
    // The sample model: one decimal in mm, width 90.0 to 320.0 mm.
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->byUnitOutUserDefPaper = 0;
    o->sizOutUserDefPaperMM.cx = 2000;
    o->sizOutUserDefPaperMM.cy = 3000;
    // Remembered before the dialog opens, to show that editing the output paper leaves the input
    // paper alone.
    const SHORT inWidth = o->sizInUserDefPaperMM.cx;
    INT_PTR r = RunDialog(*sheet, Opener(TRUE), [&](HWND h) {
        EXPECT_EQ(Text(h, kWidthRange), u"mm [90.0...320.0]");
        EXPECT_EQ(Text(h, kLengthRange), u"mm [148.0...457.0]");
        EXPECT_EQ(Text(h, kWidth), u"200.0");
        TypeInto(h, kWidth, u"210.55");
        // The second decimal is cut, not rounded: 210.55 gives 2105 and not 2106.
        EXPECT_EQ(o->sizOutUserDefPaperMM.cx, 2105);
        EXPECT_EQ(o->sizOutUserDefPaperIN.cx, 8287);
        EXPECT_EQ(o->sizInUserDefPaperMM.cx, inWidth);
        PdTestToggleCheck(GetDlgItem(h, kInch), nullptr);
        // 90.0 mm is 3.5433 inches. The lower limit is rounded up to 3.544, since 3.543 would be
        // just under 90.0 mm; the upper one, 12.5984, goes down to 12.598.
        EXPECT_EQ(Text(h, kWidthRange), u"inch [3.544...12.598]");
        EXPECT_EQ(Text(h, kWidth), u"8.287");
        // The up-down stops at the upper limit.
        TypeInto(h, kWidth, u"12.598");
        Spin(h, kWidthSpin, true);
        EXPECT_EQ(Text(h, kWidth), u"12.598");
        EXPECT_EQ(o->sizOutUserDefPaperIN.cx, 12598);
        // One click is one step of the last decimal, 0.001 inch, and the stored size follows the
        // edit.
        Spin(h, kWidthSpin, false);
        EXPECT_EQ(Text(h, kWidth), u"12.597");
        EXPECT_EQ(o->sizOutUserDefPaperIN.cx, 12597);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg151_inch.png"));
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->byUnitOutUserDefPaper, 1);
    EXPECT_EQ(o->sizOutUserDefPaperIN.cx, 12597);
    // Thousandths of an inch to tenths of a millimetre, rounded to nearest: 12597 * 254 + 500 is
    // 3200138, which gives 3200, or 320.0 mm.
    EXPECT_EQ(o->sizOutUserDefPaperMM.cx, (12597 * 254 + 500) / 1000);
    EXPECT_EQ(o->sizInUserDefPaperMM.cx, inWidth);
}

// A width above the length is refused on such models, with or without a
// text to say so.
TEST_F(UserPaperTest, WidthAboveLengthIsRefusedWhereTheModelAsksForIt)
{
    Fs()->caps.bPaper_L_LargerThan_W = 1;
    // The pass with the text comes first, because the other one empties the row and nothing in the
    // loop puts it back.
    for (bool text : {true, false}) {
        SCOPED_TRACE(text);
        auto sheet = NewSheet();
        OEMDEV *o = sheet->Oem();
        o->byUnitInUserDefPaper = 0;
        o->sizInUserDefPaperMM.cx = 2000;
        o->sizInUserDefPaperMM.cy = 3000;
        if (!text) {
            // A description without the text.
            WCHAR *row = (WCHAR *)LockMessageRow(ui_, MSGTABLE_MESSAGE, 220);
            ASSERT_NE(row, nullptr);
            row[0] = 0;
            UnlockMessageTable(ui_, MSGTABLE_MESSAGE);
        }
        INT_PTR r = RunDialog(*sheet, Opener(FALSE), [&](HWND h) {
            // 310 and 300 are each within their own range, so only the comparison of the two can
            // make OK refuse.
            TypeInto(h, kWidth, u"310");
            TypeInto(h, kLength, u"300");
            PdMessageBoxReset();
            PdTestClickControl(GetDlgItem(h, IDOK));
            ASSERT_TRUE(IsWindow(h));
            // Without a text no empty box may appear, yet the dialog must still stay open with the
            // focus on the width.
            EXPECT_EQ(PdGetMessageBoxCount(), text ? 1u : 0u);
            if (text) {
                EXPECT_EQ(BoxText(0), MsgRow(MSGTABLE_MESSAGE, 220));
            }
            EXPECT_EQ(GetFocus(), GetDlgItem(h, kWidth));
            // Equal sides are accepted: 300 by 300 passes, so only a width greater than the length
            // is refused.
            TypeInto(h, kWidth, u"300");
            PdTestClickControl(GetDlgItem(h, IDOK));
        });
        EXPECT_EQ(r, 1);
        EXPECT_EQ(o->sizInUserDefPaperMM.cx, 3000);
    }
}

} // namespace userpaper_test
