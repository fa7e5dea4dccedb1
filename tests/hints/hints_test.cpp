// Hints, stop icons and tool tips on a page of the template module, driven
// as a person does: hover, wait, drop a list, move in it, cancel it.
#include "dlgfixture.h"
#include "pageframe/dispstr.h"
#include "pageframe/dlmanager.h"
#include "dlminstall.h"
#include "pageframe/preview.h"
#include "model/editrules.h"
#include "stores/easyset.h"
#include "settings/esdlg.h"
#include "pdplat/testapi_psheet.h"
#include <prsht.h>
#include <functional>
#include "res/pdresid.h"
#include "../platform_common/uifixture.h"

namespace {

// Fixture for the tests of stop icons, their tips and the hint area. A test makes a sheet with
// NewSheet, opens a page on it and reads back what is shown through ShownTip, VisibleTip and
// HintText. The message tables and the feature caps belong to the fixture's model, not to the
// sheet, so SetHintRow and Caps change them for every sheet a test makes.
class PageHints : public ConstrDialogTest {
protected:
    // Each sheet starts with the duplex option enabled and 1-sided printing chosen. With
    // transparency the medium becomes OHP, which forbids 2-sided printing and so brings up the
    // stop icon at the duplex list.
    std::unique_ptr<TestSheet> NewSheet(bool transparency)
    {
        std::unique_ptr<TestSheet> s(new TestSheet(model_));
        SetDevOptionChoice(s->Dev(), model_.pDevOptionTable, "OpDuplex", "EnaOpDuplex");
        s->Oem()->nDuplex = 1;
        if (transparency) {
            CTRLBINDING b;
            // The field is found by its name and written at the offset and in the value type of
            // its binding, so the test needs no knowledge of where the media type lies.
            EXPECT_TRUE(FindOemBinding(&model_, s->Oem(), u"MediaType", FALSE, &b));
            CTRLITEM field = {};
            field.nValueType = b.nValueType;
            WriteBoundValue(&field, (BYTE *)s->Oem() + b.dwOffset, IdOf("MediaType", "OHP"));
        }
        return s;
    }
    // Gives the text of the tip's current tool, or a marker that no real tip uses when the window
    // is hidden or has no current tool. A failed comparison thus tells a missing tip from an empty
    // one.
    static std::u16string ShownTip(HWND hTip)
    {
        WCHAR text[4200] = {};
        TOOLINFOW ti = {};
        ti.cbSize = sizeof ti;
        ti.lpszText = text;
        if (!IsWindowVisible(hTip) || !SendMessageW(hTip, TTM_GETCURRENTTOOLW, 0, (LPARAM)&ti))
            return u"<not shown>";
        return text;
    }
    // Finds a tip without knowing its owner, for tips such as a dropped list's that have no row in
    // the icon table. Returns NULL when no tool tip window is visible.
    static HWND VisibleTip(DWORD pid = 0)
    {
        struct Find {
            HWND found;
        } f = {NULL};
        // The callback captures nothing, as a Windows callback must, so the result travels through
        // the LPARAM.
        EnumWindows(
            [](HWND h, LPARAM lp) -> BOOL {
                WCHAR cls[64] = {};
                GetClassNameW(h, cls, 64);
                if (std::u16string(cls) == u"tooltips_class32" && IsWindowVisible(h)) {
                    ((Find *)lp)->found = h;
                    // Stops the enumeration at the first match.
                    return FALSE;
                }
                return TRUE;
            },
            (LPARAM)&f);
        return f.found;
    }
    std::u16string HintText(HWND hDlg)
    {
        WCHAR buf[4096] = {};
        GetDlgItemTextW(hDlg, IDC_HINTTEXT, buf, 4096);
        return buf;
    }
    // Returns a reference into the model: a change lasts until it is put back, so a test that runs
    // several cases has to save and restore the caps.
    FEATURECAPS &Caps() { return model_.pFeatureSet->caps; }
    // The download manager installed as the description names it, and removed.
    void InstallDLManager()
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(dlminstall::Install(ui_->szDLManagerFile));
        ASSERT_TRUE(IsInstalledDLManager());
    }
    void RemoveDLManager() { dlminstall::Remove(ui_->szDLManagerFile); }
    // Overwrites one row of the hint table. Rows have a fixed width of MSGTABLE_ROW_CCH
    // characters, so row r starts at r times that width, and text must be shorter than a row to
    // keep its closing zero.
    void SetHintRow(int r, const std::u16string &text)
    {
        WCHAR *rows = (WCHAR *)GlobalLock(ui_->hMsgTable[MSGTABLE_HINT]);
        // The whole row is cleared first, or the tail of a longer old text would follow the new
        // one.
        memset(rows + r * MSGTABLE_ROW_CCH, 0, MSGTABLE_ROW_CCH * sizeof(WCHAR));
        memcpy(rows + r * MSGTABLE_ROW_CCH, text.data(), text.size() * sizeof(WCHAR));
        GlobalUnlock(ui_->hMsgTable[MSGTABLE_HINT]);
    }
};

// Follows one stop icon from its table row to the screen: its place, its tip's text and life, and
// finally its picture.
TEST_F(PageHints, AStopIconShowsAtItsPlaceWithItsTipAfterTheDelay)
{
    auto sheet = NewSheet(true);
    HWND h = OpenLayout(*sheet);
    HWND icon = GetDlgItem(h, IDC_DUPLEX_ICON);
    STOPICONINFO *row = FindStopIconRow(GetStopIconTable(h, FALSE), IDC_DUPLEX_ICON);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->wImageId, 198);
    EXPECT_FALSE(IsStopIconHidden(h, IDC_DUPLEX_ICON));
    RECT rc;
    GetDlgItemRect(h, IDC_DUPLEX_ICON, &rc);
    // The icon takes its place from the table row. The check for a width above 0 matters because a
    // hidden icon is shrunk to nothing.
    EXPECT_EQ(rc.left, row->rcPlace.left);
    EXPECT_EQ(rc.right - rc.left, row->rcPlace.right - row->rcPlace.left);
    EXPECT_GT(rc.right - rc.left, 0);
    EXPECT_TRUE(IsWindowEnabled(icon));

    // The tip: the header line and the rule's row, shown at once on rest.
    ASSERT_NE(row->hTip, nullptr);
    EXPECT_EQ(ShownTip(row->hTip), u"<not shown>");
    // The tip depends on timers, so the test moves the mouse, advances the clock itself and pumps
    // the messages that fall due. No real waiting is involved.
    PdTestMouseMove(icon, 4, 4);
    PdTestAdvanceClock(20);
    PdTestPump();
    // The header, row 1, goes through Converted and row 31 follows it directly, with no separator.
    const std::u16string tip = Converted(MsgRow(MSGTABLE_TOOLTIP, 1)) + MsgRow(MSGTABLE_TOOLTIP, 31);
    // The row keeps the full text in szTip, while the tool tip control reports at most 79
    // characters and a closing zero. Hence the two different comparisons.
    EXPECT_EQ(std::u16string(row->szTip), tip);
    // The tool's text as the tip reports it (80 characters at most).
    EXPECT_EQ(ShownTip(row->hTip), tip.substr(0, 79));
    // It goes after thirty seconds.
    PdTestAdvanceClock(30100);
    PdTestPump();
    EXPECT_FALSE(IsWindowVisible(row->hTip));

    const std::string png = std::string(HINTS_PICTURE_DIR) + "/layout-stopicon.png";
    EXPECT_TRUE(PdTestCaptureWindow(h, png.c_str()));
    // The icon in its place: a picture of several colours over most of the
    // icon's box, on the page's face round it.
    const uifx::PngRegion pic(png, h, icon);
    ASSERT_TRUE(pic.Loaded());
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const RECT ink = pic.InkBox(face);
    EXPECT_GE(pic.Colours(), 3u);
    // Twice the ink must reach the box's size, so the picture has to cover at least half of it
    // each way: in a box 20 wide, 10 are enough.
    EXPECT_GE((ink.right - ink.left) * 2, pic.W()) << "the icon's width";
    EXPECT_GE((ink.bottom - ink.top) * 2, pic.H()) << "the icon's height";
    EXPECT_LT(pic.SolidBoxShare(RGB(0, 0, 0)), 20) << "no black box";
}

// The stamps the device applies itself, as the Overlay page last read
// them, show their rows beside the stamps' check boxes; cleared, none.
TEST_F(PageHints, TheDevicesOwnStampsShowTheirRowsBesideTheStamps)
{
    auto sheet = NewSheet(false);
    HWND h = OpenPage(*sheet, IDD_OVERLAYPAGE);
    ASSERT_NE(h, nullptr);
    // Ties each icon to its flag through a pointer to member, to the tip row it must show and to
    // words that row must contain.
    struct Row {
        int icon;
        BOOL DEVSTAMPFLAGS::*flag;
        int text;
        const char16_t *words;
    } const rows[] = {{IDC_COPY_PROTECT_ICON, &DEVSTAMPFLAGS::bCopyProtect, 160, u"own copy protection"},
                      {IDC_HEADER_FOOTER_ICON, &DEVSTAMPFLAGS::bHeaderFooter, 66, u"own header and footer"},
                      {IDC_PAGENUMBER_ICON, &DEVSTAMPFLAGS::bPageNo, 162, u"own page numbers"},
                      {IDC_DATE_TIME_ICON, &DEVSTAMPFLAGS::bDate, 161, u"own date stamp"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.icon);
        // An empty row would equal an empty tip, so the comparison below would prove nothing
        // without this.
        ASSERT_FALSE(MsgRow(MSGTABLE_TOOLTIP, r.text).empty());
        // Cleared before one flag is set, so each pass has exactly one stamp on.
        g_DevStampFlags = DEVSTAMPFLAGS();
        g_DevStampFlags.*r.flag = TRUE;
        DoConstraints(0, h, NULL, 0, -1);
        // All four icons are checked for each flag: the matching one shows its row, the other
        // three must be empty. This catches a flag wired to the wrong icon.
        for (const Row &o : rows) {
            STOPICONINFO *icon = FindStopIconRow(GetStopIconTable(h, FALSE), o.icon);
            ASSERT_NE(icon, nullptr);
            if (o.icon == r.icon) {
                EXPECT_EQ(std::u16string(icon->szTip), MsgRow(MSGTABLE_TOOLTIP, o.text));
                EXPECT_NE(std::u16string(icon->szTip).find(o.words), std::u16string::npos);
            }
            else
                EXPECT_EQ(std::u16string(icon->szTip), u"") << o.icon;
        }
    }
    // The flags are a global that outlives the sheet, so they are cleared again; the same call
    // also shows that an icon loses its tip when its flag goes.
    g_DevStampFlags = DEVSTAMPFLAGS();
    DoConstraints(0, h, NULL, 0, -1);
    STOPICONINFO *icon = FindStopIconRow(GetStopIconTable(h, FALSE), IDC_COPY_PROTECT_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(std::u16string(icon->szTip), u"");
}

// The counterpart of the test with the OHP medium: without it 1-sided printing meets no rule at
// the duplex list, so the icon has to be out of the way of both mouse and keyboard.
TEST_F(PageHints, AHiddenIconHasNoSizeAndIsDisabled)
{
    auto sheet = NewSheet(false);
    HWND h = OpenLayout(*sheet);
    HWND icon = GetDlgItem(h, IDC_DUPLEX_ICON);
    EXPECT_TRUE(IsStopIconHidden(h, IDC_DUPLEX_ICON));
    RECT rc;
    GetWindowRect(icon, &rc);
    EXPECT_EQ(rc.right - rc.left, 0);
    EXPECT_EQ(rc.bottom - rc.top, 0);
    EXPECT_FALSE(IsWindowEnabled(icon));
    // A control without a row counts as hidden.
    EXPECT_TRUE(IsStopIconHidden(h, IDC_DUPLEX));
    EXPECT_FALSE(ReqDrawStopInfoIconExp(h, IDC_DUPLEX, nullptr));
}

// Moving through a dropped list only previews a choice. The test checks that the tip follows the
// item under the selection, and that Escape undoes the moves without touching the settings.
TEST_F(PageHints, ADroppedListTipsItsForbiddenItemAndEscapeRestoresTheChoice)
{
    auto sheet = NewSheet(true);
    HWND h = OpenLayout(*sheet);
    HWND combo = GetDlgItem(h, IDC_DUPLEX);
    EXPECT_TRUE(SendMessageW(combo, CB_GETEXTENDEDUI, 0, 0)) << "drop-down lists take the extended interface";
    const int before = ComboSel(h, IDC_DUPLEX);
    // List positions and option ids are different things; ComboIndexOfId turns the id 1 into the
    // position it has in this list.
    ASSERT_EQ(before, ComboIndexOfId(h, IDC_DUPLEX, 1));

    // Open the list and move onto the forbidden 2-sided item.
    RECT rc;
    GetClientRect(combo, &rc);
    // Five pixels in from the right edge and halfway down is where the drop-down button lies.
    PdTestClick(combo, rc.right - 5, rc.bottom / 2);
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    PdTestKey(VK_DOWN, 0);
    ASSERT_EQ(ComboSel(h, IDC_DUPLEX), ComboIndexOfId(h, IDC_DUPLEX, 2));
    EXPECT_EQ(VisibleTip(), nullptr) << "nothing before the timer";
    PdTestAdvanceClock(100);
    PdTestPump();
    // The tip is searched for among all windows, since the list's tip is not the one kept in the
    // icon's row.
    HWND tip = VisibleTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(ShownTip(tip), MsgRow(MSGTABLE_TOOLTIP, 31));
    // Its place: at the list's right edge, at the top of the item.
    RECT list, tipRect;
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&list);
    GetWindowRect(tip, &tipRect);
    const int itemH = (int)SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
    EXPECT_EQ(tipRect.left, list.right);
    // The forbidden item is the second in the list, so its top is one item height below the list's
    // top.
    EXPECT_EQ(tipRect.top, list.top + itemH);

    // Back on 1-sided, which is free: no tip.
    PdTestKey(VK_UP, 0);
    PdTestAdvanceClock(100);
    PdTestPump();
    EXPECT_EQ(VisibleTip(), nullptr);

    // Down again and cancel: the choice from before the drop-down is back.
    PdTestKey(VK_DOWN, 0);
    // Two steps lead from 1-sided over the forbidden item to id 3. Without a real move away from
    // the start, Escape would have nothing to restore.
    PdTestKey(VK_DOWN, 0);
    ASSERT_EQ(ComboSel(h, IDC_DUPLEX), ComboIndexOfId(h, IDC_DUPLEX, 3));
    PdTestKey(VK_ESCAPE, 0);
    PdTestPump();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(ComboSel(h, IDC_DUPLEX), before);
    // The stored setting never followed the selection, and the count of message boxes shows that
    // passing a forbidden item raises no question.
    EXPECT_EQ(sheet->Oem()->nDuplex, 1);
    EXPECT_EQ(VisibleTip(), nullptr) << "closing the list ends its tip";
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
}

// Checks the hint area in two ways: first the single line that a dialog's own rule gives, then a
// full list of rows with its limits on count and length.
TEST_F(PageHints, HintTextsFollowThePageRulesAndTheConstraintRows)
{
    auto sheet = NewSheet(false);
    HWND h = OpenLayout(*sheet);
    // Dialogs without a row of the hint table show only their own rule's
    // line, or hide the hint area.
    struct Case {
        LONG id;
        int row; // 0: hidden
    } cases[] = {
        {HINTID_PROFILE_NAME, 202}, // the profile name is empty (handled as 126, which has no row)
        {HINTID_PROFILE_LISTS, 261}, // no profiles
        {HINTID_FORMMGR_LIST, 200}, // no available forms
        {HINTID_FORMMGR_FILE, 202},
        {HINTID_CUSTOMPAPER, 290}, // fewer than ten custom papers
        {IDD_LAYOUTPAGE, 0},    // one-sided layout, no constraint hint
    };
    // The texts hold a backslash and an n as two characters, the way a table row writes a line
    // break. Row 261, for example, becomes "Hint row 1", the two signs and "second line".
    for (int r : {200, 202, 261, 290})
        SetHintRow(r, u"Hint row " + std::u16string(1, (char16_t)(u'0' + r % 10)) + u"\\nsecond line");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // The return value tells whether there is a hint to show; with none, the hint control is
        // shrunk to no width.
        EXPECT_EQ(DispHintControl(h, &sheet->ctx, c.id), c.row ? TRUE : FALSE);
        RECT rc;
        GetWindowRect(GetDlgItem(h, IDC_HINTTEXT), &rc);
        if (c.row) {
            std::u16string expected = MsgRow(MSGTABLE_HINT, c.row);
            // Two characters are replaced by two, so the expected text keeps its length.
            expected.replace(expected.find(u"\\n"), 2, u"\r\n");
            EXPECT_EQ(HintText(h), expected) << "a hint line takes CR LF for backslash-n";
            EXPECT_GT(rc.right - rc.left, 0);
        } else {
            EXPECT_EQ(rc.right - rc.left, 0);
        }
    }

    // A full row list: 100 rows at most, each once, the text cut at 2,047.
    // Each row's text is its own (a text already shown is not repeated).
    auto rowText = [](int r) {
        std::u16string t(27, (char16_t)(u'A' + r % 26));
        for (int d : {r / 100, r / 10 % 10, r % 10})
            t += (char16_t)(u'0' + d);
        return t;
    };
    // The list is emptied first, so the count below comes from this loop alone.
    ClearPageHints(ui_);
    // Offers 120 rows to a list that takes 100. Each row is written to the table before it is
    // added, because the text must differ from those already shown.
    for (int r = 1; r <= 120; r++) {
        SetHintRow(r, rowText(r));
        AddPageHint(ui_, 101, r);
    }
    EXPECT_FALSE(AddPageHint(ui_, 101, 5)) << "a row already listed";
    PAGEHINTROW *row = FindPageHintRow(ui_, 101);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->nRows, 100);
    EXPECT_TRUE(DispHintControl(h, &sheet->ctx, 101));
    std::u16string text = HintText(h);
    // With CR LF a row takes 32 characters, so 100 rows would need 3,198. The list is therefore
    // long enough to reach the limit of the text.
    EXPECT_EQ(text.size(), 2047u);
    EXPECT_EQ(text.substr(0, 32), rowText(1) + u"\r\n");
}

// The room counts the closing zero. With "abc" and a room of 7, the line break and one letter
// still fit, which makes 6 characters and the zero. When 9 characters fill a room of 10, not even
// the line break is added.
TEST_F(PageHints, LinesAreAppendedWithinTheirRoom)
{
    struct Case {
        std::u16string text;
        UINT room;
        std::u16string line, expected;
    } cases[] = {
        {u"", 10, u"abc", u"abc"},
        {u"abc", 10, u"def", u"abc\r\ndef"},
        {u"abc", 7, u"def", u"abc\r\nd"},
        {u"abcdefghi", 10, u"x", u"abcdefghi"},
        {u"abcdefghij", 10, u"x", u"abcdefghi"}, // the text is ended at its room first
    };
    for (const Case &c : cases) {
        std::vector<WCHAR> buf(c.text.begin(), c.text.end());
        // The buffer always holds the whole text and a zero, even where the text is longer than
        // the room. In the last case it has 11 places for a room of 10, so the function finds no
        // zero within its room.
        buf.resize(std::max<size_t>(c.room, buf.size() + 1), 0);
        AppendTextLine(buf.data(), c.room, c.line.c_str());
        EXPECT_TRUE(std::u16string(buf.data()) == c.expected);
    }
}

// The tip windows belong to the tables, not to the page: they must go when the tables are
// released, even though the page is still open.
TEST_F(PageHints, ReleasingTheTablesDestroysTheIconsTipWindows)
{
    auto sheet = NewSheet(true);
    HWND h = OpenLayout(*sheet);
    STOPICONINFO *row = FindStopIconRow(GetStopIconTable(h, FALSE), IDC_DUPLEX_ICON);
    ASSERT_NE(row, nullptr);
    // The handle is copied because the row itself is gone after FreeStopIconTables.
    HWND tip = row->hTip;
    ASSERT_TRUE(IsWindow(tip));
    FreeStopIconTables();
    EXPECT_FALSE(IsWindow(tip));
    // Asking with FALSE does not create a table, or the missing one could not be seen here.
    EXPECT_EQ(GetStopIconTable(h, FALSE), nullptr);
}

} // namespace

namespace {

// A page asks for the tab tips from its own start, when the sheet and its tab control already
// exist. As each page does this, SetPropTabToolTips has to cope with repeated calls.
INT_PTR CALLBACK TabPageProc(HWND hPage, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        SetPropTabToolTips(hPage);
        return TRUE;
    }
    return FALSE;
}

// Tabs are matched to hint rows by caption, so one page gets the caption of the first row and the
// other a caption that no row has.
TEST_F(PageHints, SheetTabsWhoseCaptionHasARowGetTheRowsHint)
{
    ASSERT_NE(ui_->pTabHints, nullptr);
    const TABHINTROW &first = ui_->pTabHints[0];
    ASSERT_TRUE(first.szCaption[0]);
    // The first tab carries the row's caption, the second one no row has.
    std::u16string caption(first.szCaption), other = u"No Such Tab";
    PROPSHEETPAGEW pages[2] = {};
    HPROPSHEETPAGE handles[2];
    const LONG templates[2] = {IDD_BASICSPAGE, IDD_LAYOUTPAGE};
    const std::u16string *titles[2] = {&caption, &other};
    for (int i = 0; i < 2; i++) {
        pages[i].dwSize = sizeof(PROPSHEETPAGEW);
        // Without this flag the sheet would take the caption from the page's template and ignore
        // pszTitle.
        pages[i].dwFlags = PSP_USETITLE;
        pages[i].hInstance = dlgRes_;
        pages[i].pszTemplate = MAKEINTRESOURCEW(templates[i]);
        pages[i].pfnDlgProc = TabPageProc;
        pages[i].pszTitle = titles[i]->c_str();
        handles[i] = CreatePropertySheetPageW(&pages[i]);
        ASSERT_NE(handles[i], nullptr);
    }
    PROPSHEETHEADERW h = {};
    h.dwSize = sizeof h;
    // A modeless sheet makes PropertySheetW return the window at once instead of running until the
    // sheet is closed.
    h.dwFlags = PSH_MODELESS | PSH_NOAPPLYNOW;
    h.pszCaption = u"Sheet";
    h.nPages = 2;
    h.phpage = handles;
    HWND sheet = (HWND)PropertySheetW(&h);
    ASSERT_NE(sheet, nullptr);
    PdTestPump();
    HWND tab = (HWND)SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0);
    HWND tip = (HWND)SendMessageW(tab, TCM_GETTOOLTIPS, 0, 0);
    ASSERT_NE(tip, nullptr);
    // Two tabs but one tool: the tab without a matching caption gets none.
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    // A second page's start adds nothing: the tab control has its tips.
    PdTestSheetClickTab(sheet, 1);
    EXPECT_EQ((HWND)SendMessageW(tab, TCM_GETTOOLTIPS, 0, 0), tip);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);

    RECT rc;
    SendMessageW(tab, TCM_GETITEMRECT, 0, (LPARAM)&rc);
    // The middle of the first tab's rectangle, in the tab control's own coordinates, as
    // TCM_GETITEMRECT gives them.
    PdTestMouseMove(tab, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    PdTestAdvanceClock(20);
    PdTestPump();
    EXPECT_EQ(ShownTip(tip), std::u16string(first.szHint).substr(0, 79));
    DestroyWindow(sheet);
}

} // namespace

namespace {

// One cell of the icon panel can stand for several settings, so its tip joins several rows. The
// watermark's title is typed by the user and may hold percent signs, which must come out as they
// are.
TEST_F(PageHints, AnIconPanelCellTipJoinsItsRowsAndTakesTheWatermarkTitleAsText)
{
    auto sheet = NewSheet(false);
    // The 15 characters of the title and its closing zero, two bytes each.
    memcpy(sheet->Oem()->WmkInfo.szWmkTitle, u"CONFIDENTIAL %d", 16 * 2);
    HWND h = OpenLayout(*sheet);
    WCHAR *rows = (WCHAR *)GlobalLock(ui_->hMsgTable[MSGTABLE_VIEWTIP]);
    // Puts all three kinds of percent sign into row 151: the place for the title, a doubled sign
    // and one that is no placeholder. The 25 characters include the closing zero.
    memcpy(rows + 151 * MSGTABLE_ROW_CCH, u"Watermark: %s (100%%) %n", 25 * 2);
    GlobalUnlock(ui_->hMsgTable[MSGTABLE_VIEWTIP]);
    HWND tip = CreateToolTipWnd(h);
    ASSERT_NE(tip, nullptr);
    const RECT cell = {0, 0, 12, 12};
    // The order here is the order of the lines in the tip: row 2 first, then the watermark's row.
    const LONG cellRows[] = {2, 151};
    ASSERT_TRUE(AddIconPanelTip(h, tip, &cell, cellRows, 2));

    // The tool lies over the cell, moved by the panel's place in the page.
    RECT panel;
    GetDlgItemRect(h, IDC_SETTING_ICON_PANEL, &panel);
    TOOLINFOW ti = {};
    WCHAR text[600] = {};
    ti.cbSize = sizeof ti;
    ti.lpszText = text;
    // Reads the first tool by its position, so the test needs neither its id nor a visible tip.
    ASSERT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSW, 0, (LPARAM)&ti));
    EXPECT_EQ(ti.rect.left, panel.left);
    EXPECT_EQ(ti.rect.top, panel.top);
    EXPECT_EQ(ti.rect.right, panel.left + 12);
    // The title is text, never a format; the row's other signs stay.
    const std::u16string expected = MsgRow(MSGTABLE_VIEWTIP, 2) + u"\r\nWatermark: CONFIDENTIAL %d (100%) %n";
    EXPECT_EQ(std::u16string(text), expected.substr(0, 79));
}

} // namespace

namespace {

// Walks the table to the row whose control id is 0 and sorts the rows by their image and mask
// pair. The counts 92, 37 and 5 add up to 134, which STOPICON_ROWS has to match.
TEST(StopIconTable, HoldsEveryIconPlaceOnceWithItsPicturePair)
{
    int stop = 0, info = 0, other = 0, n = 0;
    std::vector<LONG> ids;
    for (const STOPICONDEF *d = g_StopIconDefs; d->nCtrlId; d++, n++) {
        ids.push_back(d->nCtrlId);
        if (d->wImageId == 198 && d->wMaskId == 199)
            stop++;
        else if (d->wImageId == 202 && d->wMaskId == 203)
            info++;
        else
            other++;
    }
    EXPECT_EQ(n, STOPICON_ROWS);
    EXPECT_EQ(stop, 92);
    EXPECT_EQ(info, 37);
    EXPECT_EQ(other, 5);
    // Sorting brings equal ids together, so comparing neighbours finds any duplicate.
    // FindStopIconRow looks rows up by this id, so a second row with the same one would be
    // ambiguous.
    std::sort(ids.begin(), ids.end());
    EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end()) << "control ids are unique";
    for (LONG id : {2226L, 2231L, 2232L, 2233L}) {
        const STOPICONDEF *d = g_StopIconDefs;
        // The walk also stops at the closing row, so an id missing from the table cannot lead past
        // its end.
        while (d->nCtrlId && d->nCtrlId != id)
            d++;
        EXPECT_EQ(d->wImageId, 405) << id;
    }
}

} // namespace

namespace {

using BuiltinIcons = PageHints;

// The built-in icons of the pages and dialogs, each on its own template,
// shown by their conditions alone: the tip is the condition's row and
// says that condition, or is empty when the condition does not hold.
TEST_F(BuiltinIcons, ShowTheirRowsWhenTheirConditionsHold)
{
    // One condition and what its icon has to show. Several icons appear twice, once with the
    // condition met and once with it missed by a single value.
    struct Case {
        const char *what;
        LONG tpl, icon;
        std::function<void(TestSheet &)> setUp;
        int row;               // 0: not shown
        const char16_t *words; // what the tip says of its condition
    } const cases[] = {
        {"no overlay forms", IDD_OVERLAYPAGE, 1219, [](TestSheet &) {}, 158, u"No overlay form is registered"},
        {"ten custom papers", IDD_CUSTOMPAPERSETTING, 1548,
         [](TestSheet &s) { GetPageWork(&s.ctx)->CustomPaper.PaperCount = CUSTOMPAPER_MAX; }, 292,
         u"10 custom papers"},
        {"nine custom papers", IDD_CUSTOMPAPERSETTING, 1548,
         [](TestSheet &s) { GetPageWork(&s.ctx)->CustomPaper.PaperCount = CUSTOMPAPER_MAX - 1; }, 0, nullptr},
        {"sharing without the administrator right", IDD_SAVEEASYSET, 1995, [](TestSheet &) {}, 20,
         u"Only an administrator"},
        {"matching by settings, no type", 149, IDC_SMOOTHING_ICON,
         [](TestSheet &s) {
             // The icon needs matching by settings together with type 0; the next case changes
             // only the type to 1 and expects nothing.
             s.Oem()->ColorAdjustMFP.nMatchSettings = 1;
             s.Oem()->ColorAdjustMFP.nMatchType = 0;
         },
         270, u"colour matching"},
        {"matching by settings with a type", 149, IDC_SMOOTHING_ICON,
         [](TestSheet &s) {
             s.Oem()->ColorAdjustMFP.nMatchSettings = 1;
             s.Oem()->ColorAdjustMFP.nMatchType = 1;
         },
         0, nullptr},
        // The download manager's icons: the device overlay dialog's button
        // and the device module's colour dialog.
        {"device overlay dialog, no download manager", IDD_OVERLAYINFORMATION_DOWNLOAD, 1192, [](TestSheet &) {}, 205,
         u"download manager is not installed"},
        {"device overlay dialog, download manager installed", IDD_OVERLAYINFORMATION_DOWNLOAD, 1192,
         [this](TestSheet &) { InstallDLManager(); }, 0, nullptr},
        {"overlay forms kept by the driver", IDD_OVERLAYINFORMATION_DOWNLOAD, 1192,
         [this](TestSheet &) { Caps().bOverlay_DlgType = 1; }, 0, nullptr},
        {"colour dialog, no download manager", IDD_COLORSETTING_122, 1530, [](TestSheet &) {}, 205,
         u"download manager is not installed"},
        {"colour dialog, download manager installed", IDD_COLORSETTING, 1530,
         [this](TestSheet &) { InstallDLManager(); }, 0, nullptr},
        {"a tray other than the automatic one", 100, IDC_MEDIATYPEDETAIL_ICON,
         [this](TestSheet &s) {
             // Two things are needed: the feature in the caps and a default source other than the
             // automatic tray.
             Caps().bPaperSourceTraySetting = 1;
             s.Oem()->nDefaultSource = 1;
         },
         40, u"tray"},
        {"booklet: the binding edge", IDD_LAYOUTPAGE, IDC_BINDING_ICON,
         [this](TestSheet &s) {
             // The value 3 for nDuplex is the booklet, and the caps must offer booklet printing.
             // The next case has the same state and looks at the margin's icon, which shows a row
             // of its own.
             Caps().bBookletPrint = 1;
             s.Oem()->nDuplex = 3;
         },
         73, u"Booklet printing sets the binding edge"},
        {"booklet: the binding margin", IDD_LAYOUTPAGE, IDC_BINDING_MARGIN_ICON,
         [this](TestSheet &s) {
             Caps().bBookletPrint = 1;
             s.Oem()->nDuplex = 3;
         },
         74, u"binding margin"},
        {"the presentation program's overlay", 187, IDC_OVERLAYFORPPT_ICON, [](TestSheet &) {}, 303,
         u"presentation program"},
        {"the spreadsheet program's job control", 187, IDC_EXCELJOBCTRL_ICON, [](TestSheet &) {}, 302,
         u"spreadsheet program"},
        {"back-side margin on one side", 117, IDC_STOP_INFO_ICON, [](TestSheet &s) { s.Oem()->nDuplex = 1; }, 91,
         u"1-sided"},
        {"back-side image shift on one side", 135, IDC_BACK_SIDE_ICON, [](TestSheet &s) { s.Oem()->nDuplex = 1; }, 101,
         u"1-sided"},
        {"back-side margin the same as the front", 117, IDC_STOP_INFO_ICON,
         [](TestSheet &s) {
             // Printing must be 2-sided here, because on one side the same icon shows row 91
             // instead, as an earlier case checks.
             s.Oem()->nDuplex = 2;
             s.Oem()->bBindingSame = 1;
         },
         90, u"front side's values"},
        {"back-side image shift set automatically", 135, IDC_BACK_SIDE_ICON,
         [](TestSheet &s) {
             // Again 2-sided, to get past the 1-sided reason in row 101 and reach the automatic
             // one.
             s.Oem()->nDuplex = 2;
             s.Oem()->bImgShiftBackAuto = 1;
         },
         100, u"automatically"},
        {"a colour matching of its own", 105, IDC_QUALITY_COLOR_MODE_ICON, [](TestSheet &s) { s.Oem()->nColorMatch = 1; },
         252, u"colour matching"},
        {"a booklet with both covers", 112, IDC_BCOVERTRAY,
         [this](TestSheet &s) {
             Caps().bBCoverPrint = 1;
             s.Oem()->nDuplex = 3;
             s.Oem()->bFrontCover = 1;
             s.Oem()->bBackCover = 1;
         },
         131, u"back cover"},
        {"no device address", IDD_CONFIGUREPAGE, IDC_QUORIDECK_ICON,
         [](TestSheet &s) {
             // The sample may come with either value set, so both are cleared to be sure of the
             // condition.
             s.Dev()->byQuorideck = 0;
             GetPageWork(&s.ctx)->szDevAddress[0] = 0;
         },
         282, u"device address"},
    };
    // A copy, not a reference: some cases change the caps, and each pass puts this copy back at
    // its end.
    const FEATURECAPS savedCaps = Caps();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set before setUp runs, since the case with forms kept by the driver sets it to 1 there.
        Caps().bOverlay_DlgType = 0;
        auto sheet = NewSheet(false);
        // Must come before the page is opened, so that the page starts with the case's state
        // already in place.
        c.setUp(*sheet);
        HWND h = NULL, host = NULL;
        if (c.tpl == 149) {
            // A panel lives inside its page.
            host = OpenLayout(*sheet);
            // Set just before the dialog is created, because creation runs PageProc before it
            // returns.
            NextTemplate() = c.tpl;
            h = CreateDialogParamW(dlgRes_, MAKEINTRESOURCEW(c.tpl), host, PageProc, (LPARAM)&sheet->ctx);
        } else {
            h = OpenPage(*sheet, c.tpl);
        }
        ASSERT_NE(h, nullptr);
        DoConstraints(0, h, NULL, 0, -1);
        STOPICONINFO *icon = FindStopIconRow(GetStopIconTable(h, FALSE), c.icon);
        ASSERT_NE(icon, nullptr);
        if (c.row) {
            ASSERT_FALSE(MsgRow(MSGTABLE_TOOLTIP, c.row).empty());
            EXPECT_FALSE(IsStopIconHidden(h, c.icon));
            EXPECT_EQ(std::u16string(icon->szTip), MsgRow(MSGTABLE_TOOLTIP, c.row));
            const std::u16string tip = icon->szTip;
            // The comparison with the row alone would pass for a wrong row number with any text;
            // the words tie the tip to its condition.
            EXPECT_NE(tip.find(c.words), std::u16string::npos) << std::string(tip.begin(), tip.end());
        } else {
            EXPECT_TRUE(IsStopIconHidden(h, c.icon));
            EXPECT_EQ(std::u16string(icon->szTip), u"");
        }
        // The panel goes before its host. Destroying the host first would take the child window
        // with it and leave h without a window.
        DestroyWindow(h);
        if (host)
            DestroyWindow(host);
        // Runs after every case, installed or not, so that the next one starts without the
        // download manager.
        RemoveDLManager();
        Caps() = savedCaps;
    }
}

// The Overlay page's watermark list: a shared watermark of a user's own
// cannot be changed without the administrator right and its icon says so;
// a built-in one or a personal one shows nothing.
TEST_F(BuiltinIcons, TheWatermarkListTellsWhyASharedWatermarkIsFixed)
{
    auto sheet = NewSheet(false);
    HWND h = OpenPage(*sheet, IDD_OVERLAYPAGE);
    ASSERT_NE(h, nullptr);
    // The third entry stays all zero and so is the personal one. What tells the two shared ones
    // apart is the built-in key given to the second.
    WMORDER entries[3] = {};
    entries[0].bPublic = 1;
    entries[1].bPublic = 1;
    memcpy(entries[1].szKey, "WM_Confidential", 16);
    HWND list = GetDlgItem(h, IDC_WATERMARK_LIST);
    ASSERT_NE(list, nullptr);
    // Drops whatever the page put into the list, so that the positions 0 to 2 are the three
    // entries.
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    // Taken by reference, because the list keeps the address of each entry; the address of a loop
    // copy would not outlive its pass.
    for (WMORDER &e : entries) {
        LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)u"Mark");
        SendMessageW(list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)&e);
    }
    const struct {
        const char *what;
        int sel, row;
    } cases[] = {
        {"shared, the user's own", 0, 151},
        {"shared, built in", 1, 0},
        {"personal", 2, 0},
        {"nothing selected", -1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A position of -1 clears the selection.
        SendMessageW(list, LB_SETCURSEL, (WPARAM)c.sel, 0);
        DoConstraints(0, h, NULL, 0, -1);
        STOPICONINFO *icon = FindStopIconRow(GetStopIconTable(h, FALSE), IDC_WM_ADDEDIT);
        ASSERT_NE(icon, nullptr);
        if (c.row) {
            ASSERT_FALSE(MsgRow(MSGTABLE_TOOLTIP, c.row).empty());
            EXPECT_FALSE(IsStopIconHidden(h, IDC_WM_ADDEDIT));
            EXPECT_EQ(std::u16string(icon->szTip), MsgRow(MSGTABLE_TOOLTIP, c.row));
        } else {
            EXPECT_TRUE(IsStopIconHidden(h, IDC_WM_ADDEDIT));
            EXPECT_EQ(std::u16string(icon->szTip), u"");
        }
    }
    // The list still holds addresses of local entries, so it is emptied before the page closes.
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    DestroyWindow(h);
}

// The Edit EasySet dialog: a personal preset selected tells nothing but an
// empty name; a shared one that this user cannot change says so; nothing
// selected, no hint.
TEST_F(BuiltinIcons, TheEditEasySetHintFollowsTheSelectedPreset)
{
    // The sample's description leaves these rows empty.
    SetHintRow(34, u"Only an administrator can change a shared setting.");
    SetHintRow(35, u"Enter a name.");
    auto sheet = NewSheet(false);
    HWND h = OpenPage(*sheet, IDD_EDITEASYSET);
    ASSERT_NE(h, nullptr);
    // A preset left at zero counts as shared; only bPersonal makes the first one personal.
    EASYSETPRESET personal = {}, shared = {};
    personal.bPersonal = TRUE;
    // Each list line carries the address of one of these items, which in turn leads to its preset.
    EASYSETLISTITEM items[2] = {};
    items[0].pPreset = &personal;
    items[1].pPreset = &shared;
    HWND list = GetDlgItem(h, IDC_EDITEASY_NUM_LIST);
    for (EASYSETLISTITEM &it : items) {
        LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)u"Preset");
        SendMessageW(list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)&it);
    }
    // The hint area shows converted text, so the expected rows go through the same conversion.
    const std::u16string row34 = Converted(MsgRow(MSGTABLE_HINT, 34)), row35 = Converted(MsgRow(MSGTABLE_HINT, 35));
    struct Case {
        int sel;
        const char16_t *name;
        std::u16string hint;
    } const cases[] = {
        {-1, u"", u""},
        {0, u"Mine", u""},
        {0, u"", row35},
        {1, u"Office", row34},
        {1, u"", row34 + u"\r\n" + row35},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sel);
        SendMessageW(list, LB_SETCURSEL, (WPARAM)c.sel, 0);
        // Set after the selection, so the name is the case's own whatever the dialog does on a
        // change of selection.
        SetDlgItemTextW(h, IDC_SAVEEASY_NAME_EDIT, (LPCWSTR)c.name);
        DispHintControl(h, &sheet->ctx, IDD_EDITEASYSET);
        EXPECT_EQ(HintText(h), c.hint);
    }
    // The sharing box of a personal preset is not this user's to change.
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    DoConstraints(0, h, NULL, 0, -1);
    STOPICONINFO *icon = FindStopIconRow(GetStopIconTable(h, FALSE), IDC_SAVEEASY_SHARING_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(std::u16string(icon->szTip), MsgRow(MSGTABLE_TOOLTIP, 20));
    // Removes the addresses of the local items from the list before they go out of scope.
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
}

} // namespace

namespace {

// The preview's second caption line names the output paper of every
// output size the sample offers, by its size.
TEST_F(PageHints, ThePreviewNamesEveryOutputPaper)
{
    // The state of the sheet does not matter for the names: one sheet serves all five sizes, and
    // each caption comes from the paper id passed in.
    auto sheet = NewSheet(false);
    const struct {
        LONG id;
        const char16_t *caption;
    } cases[] = {{8, u"A3 (297 x 420 mm)"}, {9, u"A4 (210 x 297 mm)"}, {11, u"A5 (148 x 210 mm)"},
                 {1, u"Letter (8.5 x 11 in)"}, {3, u"Ledger (11 x 17 in)"}};
    for (const auto &c : cases) {
        // Cleared for each size, so a call that writes nothing shows up as an empty name and not
        // as the one before.
        WCHAR name[260] = {};
        GetPaperDispName(c.id, &sheet->ctx, name, 3, nullptr);
        EXPECT_EQ(std::u16string(name), std::u16string(c.caption)) << c.id;
    }
}

} // namespace
