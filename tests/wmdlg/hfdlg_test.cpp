// The Header / Footer Detail dialog opened from a page: each stamp's
// controls follow its check box, start numbers from 1 to 9999, OK held on
// the first list or number it cannot read, the type hidden by the feature
// set, and Cancel.
#include "wmdlg_host.h"
#include "stampdlg/hfdlg.h"
#include "feature/featureset.h"

namespace {

class HeaderFooter : public MarkDialogTest {
protected:
    void SetUp() override
    {
        MarkDialogTest::SetUp();
        g_open = OpenHeaderFooterDlg;
    }
    static int Sel(HWND h, int id) { return (int)SendDlgItemMessageW(h, id, CB_GETCURSEL, 0, 0); }
};

TEST(HeaderFooterNumber, OneToNineThousandNineHundredNinetyNine)
{
    struct Case {
        const char16_t *text;
        BOOL ok;
        SHORT v;
    } cases[] = {
        {u"1", TRUE, 1},   {u"9999", TRUE, 9999}, {u"+7", TRUE, 7},  {u"0012", TRUE, 12}, {u"0", FALSE, 0},
        {u"10000", FALSE, 0}, {u"-5", FALSE, 0},  {u"12a", FALSE, 0}, {u"", FALSE, 0},   {u"-", FALSE, 0},
        {u"99999999999", FALSE, 0},
    };
    for (const Case &c : cases) {
        SHORT v = -1;
        EXPECT_EQ(ReadStampNumber(c.text, &v), c.ok) << std::string(c.text, c.text + PdTextLen(c.text, 20));
        if (c.ok) {
            EXPECT_EQ(v, c.v);
        }
    }
    EXPECT_FALSE(ReadStampNumber(nullptr, nullptr));
}

TEST_F(HeaderFooter, StampsFollowTheirBoxesAndOkChecksEveryField)
{
    NewSheet();
    OEMDEV *o = Oem();
    o->bNumbering = 1;
    o->bDateStamp = 1;
    o->bPageStamp = 0;
    o->nDateStampMode = 1;
    o->nPageStampMode = 2;
    o->nPageStampStartPage = 3;
    o->nPageStampStartNum = 5;
    o->nNumberingStartNum = 40;
    INT_PTR r = RunDialog([&](HWND h) {
        EXPECT_EQ(Text(h, IDC_PRINT_START_NUMBER), u"40");
        // The labels carry the description's texts, the fields their values.
        for (const auto &l : std::vector<std::pair<int, std::u16string>>{
                 {IDC_NUMBERING, u"Numbering"}, {IDC_NUMBERINGMODE_LABEL, u"Pages to Print"},
                 {IDC_NUMBERINGSTARTNUM, u"Start Number"}, {IDC_DATESTAMPMODE, u"Pages to Print"},
                 {IDC_PAGESTAMPSTARTPAGE_LABEL, u"Start Page"}, {IDC_PAGESTAMPSTARTPAGE, u"3"}})
            EXPECT_EQ(Text(h, l.first), l.second) << l.first;
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_PRINT_START_NUMBER, EM_GETLIMITTEXT, 0, 0), 4);
        EXPECT_EQ(Sel(h, IDC_PAGE_NUMBER_PRINT_PAGE), ComboIndexOfValue(h, IDC_PAGE_NUMBER_PRINT_PAGE, 2));
        EXPECT_GE(Sel(h, IDC_PAGE_NUMBER_PRINT_PAGE), 0);
        EXPECT_FALSE(On(h, IDC_PAGE_NUMBER_PRINT_PAGE));
        EXPECT_FALSE(On(h, IDC_PAGESTAMPSTARTPAGE));
        EXPECT_TRUE(On(h, IDC_PRINT_START_NUMBER));
        // Unchecking the date disables its list and keeps its choice.
        Press(h, IDC_DATESTAMP);
        EXPECT_FALSE(On(h, IDC_DATE_PRINT_PAGE));
        EXPECT_EQ(Oem()->bDateStamp, 0);
        Press(h, IDC_DATESTAMP);
        EXPECT_TRUE(On(h, IDC_DATE_PRINT_PAGE));
        EXPECT_EQ(Sel(h, IDC_DATE_PRINT_PAGE), ComboIndexOfValue(h, IDC_DATE_PRINT_PAGE, 1));
        Press(h, IDC_PAGESTAMP);
        EXPECT_TRUE(On(h, IDC_PAGESTAMPSTARTNUM));
        // 0 and 10000 are not stored; OK stays on the field.
        Retype(h, IDC_PAGESTAMPSTARTPAGE, u"0");
        EXPECT_EQ(Oem()->nPageStampStartPage, 3);
        Retype(h, IDC_PAGESTAMPSTARTNUM, u"1000");
        EXPECT_EQ(Oem()->nPageStampStartNum, 1000);
        Press(h, IDOK);
        EXPECT_TRUE(IsWindow(h));
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_PAGESTAMPSTARTPAGE));
        Retype(h, IDC_PAGESTAMPSTARTPAGE, u"2");
        Pick(h, IDC_PAGE_NUMBER_PRINT_PAGE, 1);
        EXPECT_TRUE(PdTestCaptureWindow(h, WMDLG_PICTURE_DIR "/dlg142.png"));
        Press(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Oem()->bPageStamp, 1);
    EXPECT_EQ(Oem()->nPageStampStartPage, 2);
    EXPECT_EQ(Oem()->nPageStampStartNum, 1000);
    EXPECT_EQ(Oem()->nPageStampMode, 1);
    EXPECT_EQ(Oem()->nDateStampMode, 1);

    // A stored print page no row carries: OK stays on that list.
    Oem()->nPageStampMode = 77;
    r = RunDialog([&](HWND h) {
        EXPECT_EQ(Sel(h, IDC_PAGE_NUMBER_PRINT_PAGE), CB_ERR);
        Press(h, IDOK);
        EXPECT_TRUE(IsWindow(h));
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_PAGE_NUMBER_PRINT_PAGE));
        Press(h, IDCANCEL);
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Oem()->nPageStampMode, 77);
}

// Without the type feature its controls stay hidden whatever the box; Cancel
// after changes and Default puts back every byte.
TEST_F(HeaderFooter, HiddenTypeDefaultAndCancel)
{
    NewSheet();
    FEATURESET *fs = PdModule()->Model.pFeatureSet;
    ASSERT_NE(fs, nullptr);
    const LONG saved = fs->caps.bNumberDlg_Type;
    fs->caps.bNumberDlg_Type = 0;
    Oem()->bNumbering = 0;
    Oem()->nNumberingType = 9; // no row: hidden, so it holds nothing up
    Oem()->nNumberingStartNum = 17;
    OEMDEV before = *Oem();
    INT_PTR r = RunDialog([&](HWND h) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, IDC_TYPE)));
        Press(h, IDC_NUMBERING);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, IDC_TYPE)));
        EXPECT_TRUE(On(h, IDC_NUMBERINGMODE));
        Press(h, IDC_DEFAULT);
        EXPECT_EQ(Oem()->nNumberingType, GetDefaultOEMDev(&sheet_->ctx)->nNumberingType);
        Press(h, IDCANCEL);
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(memcmp(Oem(), &before, sizeof before), 0);
    r = RunDialog([&](HWND h) {
        Press(h, IDC_NUMBERING);
        Press(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Oem()->bNumbering, 1);
    EXPECT_EQ(Oem()->nNumberingType, 9);
    EXPECT_EQ(Oem()->nNumberingStartNum, 17);
    fs->caps.bNumberDlg_Type = saved;
}

} // namespace
