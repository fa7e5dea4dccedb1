// The Style Setting dialog opened from a host page: pages per sheet with
// the poster choices, the page order of the N-up group, the border rows,
// Cancel, OK without a choice, and the pages-per-sheet pictures.
#include "paperhost.h"
#include "paperdlg/paperdlg.h"
#include "pageframe/dispstr.h"
#include "pdplat/testapi_gdi.h"
#include "../platform_common/uifixture.h"

namespace styledlg_test {

using paperhost::PaperHostTest;

// Runs the dialog against a sheet's OEMDEV fields: a test sets them, then hands RunDialog a script
// that acts while the dialog is open. Choices made in the script reach the same OEMDEV at once, so
// checks inside it see them before OK or Cancel. Where checks follow RunDialog, they tell whether
// the end code is right and whether the values were kept or put back. The look of the dialog is
// checked on captured windows, and that of one list item pixel by pixel on a bitmap in memory.
const int kNup = IDC_NUP, kOrder = IDC_PAGE_ORDER, kBorderOn = IDC_PASTE_BORDER_CHECK, kBorderKind = IDC_BORDER_KIND,
kPaste = IDC_PASTE_BORDER, kOrderLabel = 1404;

// Adds a helper that reads the option ids behind a combo box's rows, so a test can compare a whole
// list, its order included, in one step.
class StyleDialogTest : public PaperHostTest {
protected:
    static std::vector<LONG> Ids(HWND h, int id)
    {
        std::vector<LONG> v;
        // A failed CB_GETCOUNT answers a negative value, which skips the loop and gives an empty
        // list.
        int n = (int)SendDlgItemMessageW(h, id, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++)
            v.push_back(ItemDataOptionId(SendDlgItemMessageW(h, id, CB_GETITEMDATA, i, 0)));
        return v;
    }
};

TEST_F(StyleDialogTest, PosterChoiceShowsOnlyThePasteBorderAndCancelRestoresTheLayout)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nOrientation = 1;
    o->bNup = 1;
    // These values are what Cancel has to bring back at the end; the script changes them while the
    // dialog is open.
    o->nNup = 2; // 4up
    o->nPageLayout = 4;
    o->byPosterPages = 1;
    INT_PTR r = RunDialog(*sheet, OpenStyleSettingDlg, [&](HWND h) {
        EXPECT_EQ(Text(h, IDC_PAGES_PER_SHEET), u"Pages per Sheet");
        EXPECT_EQ(SelText(h, kNup), u"4 in 1");
        EXPECT_EQ(Ids(h, kNup), (std::vector<LONG>{1, 2, 3, 4, 5, 7, 8, 9}));
        // 4-up: the multi-page orders, the border rows, no paste border.
        EXPECT_EQ(Ids(h, kOrder), (std::vector<LONG>{4, 5, 6, 7}));
        EXPECT_TRUE(Visible(h, kOrder) && Visible(h, kBorderOn) && Visible(h, kBorderKind));
        EXPECT_FALSE(Visible(h, kPaste));
        const char *fourUp = PAPERDLG_PICTURE_DIR "/dlg116_4up.png";
        EXPECT_TRUE(PdTestCaptureWindow(h, fourUp));
        {
            // The preview: an upright sheet; the closed lists show their
            // pictures left of their texts.
            const uifx::PngRegion pane(fourUp, h, GetDlgItem(h, IDC_PREVIEW));
            const RECT sheet = pane.OpenWhiteBox();
            EXPECT_GT(sheet.bottom - sheet.top, sheet.right - sheet.left);
            // The white sheet must fill at least a third of the pane's height: in a pane 90 pixels
            // high it needs 30.
            EXPECT_GE((sheet.bottom - sheet.top) * 3, pane.H()) << "a sheet a person can make out";
            for (int id : {kNup, kOrder}) {
                RECT r = {};
                GetWindowRect(GetDlgItem(h, id), &r);
                // Only the leftmost 32 pixels of the closed list are examined, so the text further
                // right can't make up for a missing picture.
                r.right = r.left + 32;
                const uifx::PngRegion pic(fourUp, h, r);
                EXPECT_GE(pic.Colours(), 3u) << id;
                EXPECT_GE(pic.Count(RGB(0, 0, 0)) + pic.Count(RGB(128, 128, 128)), 10) << id << ": the picture's lines";
            }
        }
        ASSERT_TRUE(Pick(h, kNup, u"Poster 3 x 3"));
        // The pick is stored before OK: a poster is the pair of option 8 and 3 pages a side, where
        // 4 in 1 was option 2 with 1.
        EXPECT_EQ(o->nNup, 8);
        EXPECT_EQ(o->byPosterPages, 3);
        EXPECT_TRUE(Visible(h, kPaste));
        for (int id : {kOrderLabel, kOrder, kBorderOn, kBorderKind})
            EXPECT_FALSE(Visible(h, id)) << id;
        PdTestToggleCheck(GetDlgItem(h, kPaste), nullptr);
        EXPECT_EQ(o->nPosterMarginLine, 1);
        EXPECT_TRUE(PdTestCaptureWindow(h, PAPERDLG_PICTURE_DIR "/dlg116_poster.png"));
        {
            // The poster's sheet takes the 4-up sheet's place in the preview.
            const uifx::PngRegion was(fourUp, h, GetDlgItem(h, IDC_PREVIEW));
            const uifx::PngRegion now(PAPERDLG_PICTURE_DIR "/dlg116_poster.png", h, GetDlgItem(h, IDC_PREVIEW));
            // More than one pixel in twenty must have changed: in a pane of 200 by 100 pixels,
            // over 1000 of the 20000.
            EXPECT_GT(now.Differing(was) * 20, (long)now.W() * now.H()) << "the preview still shows 4 in 1";
            const RECT sheet = now.OpenWhiteBox();
            EXPECT_GE(sheet.bottom - sheet.top, 20) << "no white sheet";
            EXPECT_LT(now.SolidBoxShare(RGB(0, 0, 0)), 5) << "a black box";
        }
        // By now option 8, 3 poster pages and the margin line are in the OEMDEV, so Cancel has
        // real changes to undo.
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    // The end code is the id of the button that closed the dialog: IDCANCEL is 2, IDOK is 1.
    EXPECT_EQ(r, 2);
    EXPECT_EQ(o->nNup, 2);
    EXPECT_EQ(o->nPageLayout, 4);
    EXPECT_EQ(o->byPosterPages, 1);
    EXPECT_EQ(o->nPosterMarginLine, 0);
}

TEST_F(StyleDialogTest, TwoUpOnALandscapePageOffersTheVerticalOrdersAndTheBorderRowsStore)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nOrientation = 2;
    o->bNup = 1;
    o->nNup = 1;
    // Order 2 is the first of the two that a landscape 2-up offers, so the list must open on it.
    o->nPageLayout = 2;
    o->bNupBorder_ui = 1;
    o->bPageBorder = 1;
    INT_PTR r = RunDialog(*sheet, OpenStyleSettingDlg, [&](HWND h) {
        EXPECT_EQ(Ids(h, kOrder), (std::vector<LONG>{2, 3}));
        EXPECT_EQ(SelText(h, kOrder), u"Top to Bottom");
        ASSERT_TRUE(Pick(h, kOrder, u"Bottom to Top"));
        EXPECT_EQ(o->nPageLayout, 3);
        ASSERT_TRUE(Pick(h, kBorderKind, u"Line"));
        EXPECT_EQ(o->bPageBorder, 2);
        // Unticking the border line disables the kind but keeps its choice.
        PdTestToggleCheck(GetDlgItem(h, kBorderOn), nullptr);
        EXPECT_EQ(o->bNupBorder_ui, 0);
        EXPECT_FALSE(Enabled(h, kBorderKind));
        EXPECT_EQ(SelText(h, kBorderKind), u"Line");
        // 6-up from here: the multi-page orders.
        ASSERT_TRUE(Pick(h, kNup, u"6 in 1"));
        // Option ids are not page counts: 2 in 1 is 1, 4 in 1 is 2 and 6 in 1 is 3.
        EXPECT_EQ(o->nNup, 3);
        EXPECT_EQ(Ids(h, kOrder), (std::vector<LONG>{4, 5, 6, 7}));
        EXPECT_EQ(o->byPosterPages, 1);
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->nNup, 3);
    EXPECT_EQ(o->bNupBorder_ui, 0);
    EXPECT_EQ(o->bPageBorder, 2);
    // Order 3, picked under 2 in 1, is not in the 6-up list, so the stored order must have moved
    // to one that is. Which of 4 to 7 it becomes is left open here.
    EXPECT_GE(o->nPageLayout, 4);
}

TEST_F(StyleDialogTest, WithoutPostersAStoredPosterOpensWithoutChoiceAndOkWaitsForOne)
{
    // The capability is cleared before the dialog opens, so its list is filled without the poster
    // options 7, 8 and 9.
    Fs()->caps.bPoster = 0;
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nOrientation = 1;
    o->nNup = 8;
    o->byPosterPages = 3;
    INT_PTR r = RunDialog(*sheet, OpenStyleSettingDlg, [&](HWND h) {
        EXPECT_EQ(Ids(h, kNup), (std::vector<LONG>{1, 2, 3, 4, 5}));
        // The stored option 8 has no row to select, and the dialog must show no choice instead of
        // falling back to another row.
        EXPECT_EQ(SendDlgItemMessageW(h, kNup, CB_GETCURSEL, 0, 0), CB_ERR);
        PdTestClickControl(GetDlgItem(h, IDOK));
        // OK must leave the dialog open here. The rest of the script needs a live window, hence
        // the assertion that stops it.
        ASSERT_TRUE(IsWindow(h));
        EXPECT_EQ(GetFocus(), GetDlgItem(h, kNup));
        ASSERT_TRUE(Pick(h, kNup, u"2 in 1"));
        EXPECT_EQ(o->byPosterPages, 1);
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->nNup, 1);
}

// The pages-per-sheet item as DrawNupComboItem draws it, against the strip
// cells drawn by themselves: 4up on a landscape page is row 5.
TEST_F(StyleDialogTest, FourUpOnALandscapePageDrawsRowFiveOfTheStrip)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nOrientation = 2;
    o->bNup = 1;
    o->nNup = 2;
    RunDialog(*sheet, OpenStyleSettingDlg, [&](HWND h) {
        HWND combo = GetDlgItem(h, kNup);
        // The selected row is the stored option 2, so the item drawn below is 4 in 1 wherever it
        // stands in the list.
        int item = (int)SendMessageW(combo, CB_GETCURSEL, 0, 0);
        ASSERT_GE(item, 0);
        HDC screen = GetDC(h);
        // Draws the item once on a fresh bitmap and answers its pixels. A negative row goes
        // through DrawNupComboItem; any other row draws that cell of the strip directly, as the
        // reference.
        auto draw = [&](int row) {
            HDC dc = CreateCompatibleDC(screen);
            HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 32);
            HGDIOBJ old = SelectObject(dc, bmp);
            DRAWITEMSTRUCT dis = {};
            dis.CtlType = ODT_COMBOBOX;
            dis.CtlID = kNup;
            dis.itemID = (UINT)item;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.hwndItem = combo;
            dis.hDC = dc;
            dis.rcItem = {0, 0, 200, 32};
            // A new bitmap's content is not defined, so both ways of drawing start from the same
            // white ground.
            FillRect(dc, &dis.rcItem, (HBRUSH)GetStockObject(WHITE_BRUSH));
            if (row < 0)
                DrawNupComboItem(h, &dis);
            else
                DrawItemStripBitmapText(&dis, 6050, 6051, row, u"4 in 1", 32, 32);
            // Of the 200 columns only the first 40 are compared, which covers the 32-pixel picture
            // and a little beyond it.
            std::vector<COLORREF> px;
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 40; x++)
                    px.push_back(PdGdiGetPixel(dc, x, y));
            // The bitmap must leave the DC before it is deleted, since GDI does not free one that
            // is still selected.
            SelectObject(dc, old);
            DeleteObject(bmp);
            DeleteDC(dc);
            return px;
        };
        auto drawn = draw(-1);
        EXPECT_EQ(drawn, draw(5));
        // The neighbouring row must look different; otherwise the match with row 5 would prove
        // nothing.
        EXPECT_NE(drawn, draw(4));
        ReleaseDC(h, screen);
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
}

} // namespace styledlg_test
