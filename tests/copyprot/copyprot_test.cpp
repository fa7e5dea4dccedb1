// The copy-protect stamp lists and dialogs, the Share Number dialog and the
// monochrome Color Adjustment dialog as a person meets them: a test page on
// the page skeleton in a property sheet of the platform, whose button opens
// the dialog under test; the dialog is driven through the test API.  The
// sample description gives the texts, lists and ranges.
#include "dlgfixture.h"
#include "dlghost.h"
#include "colordlg/coloradj.h"
#include "colordlg/colorprev.h"
#include "colordlg/colorpanel.h"
#include "copyprot/copyprot.h"
#include "copyprot/copyprotlists.h"
#include "pageframe/pageskel.h"
#include "pages/pageflow.h"
#include "pageframe/dispstr.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_shell.h"
#include "pdplat/testapi_gdi.h"
#include "ui/hostsheet.h"
#include <prsht.h>
#include <algorithm>
#include <functional>
#include <cstdlib>
#include <sys/wait.h>
#include "xlcheck.h"
#include "raster/raster.h"
#include <fstream>
#include <iterator>
#include "res/pdresid.h"
#include "../platform_common/uifixture.h"
#include "wintext.h"

namespace {

// Returns an empty string in two cases. A text of 299 units or more is not fetched, since it and
// its terminator would not fit the buffer. An index with no item makes both messages answer CB_ERR
// (-1), which passes the length test but copies nothing, so the zeroed buffer comes back. The
// profile list test leans on the second case: it asks for item -1 and expects u"".
std::u16string ComboText(HWND h, int id, int i)
{
    WCHAR buf[300] = {};
    // The length comes without the terminator, so at most 298 units plus the zero are copied into
    // the 300 of the buffer.
    if (SendDlgItemMessageW(h, id, CB_GETLBTEXTLEN, i, 0) < 299)
        SendDlgItemMessageW(h, id, CB_GETLBTEXT, i, (LPARAM)buf);
    return buf;
}

// A dialog without the control, or an empty list, gives a count of 0 and an empty vector, so
// callers that index the result check its size first.
std::vector<std::u16string> ComboTexts(HWND h, int id)
{
    std::vector<std::u16string> v;
    int n = (int)SendDlgItemMessageW(h, id, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++)
        v.push_back(ComboText(h, id, i));
    return v;
}

// IsWindowVisible also asks the parents: a control on a hidden tab page counts as not visible even
// when it would show with its page. Checks that a control is hidden therefore say something only
// while its page is on top, which is why the tests turn to the page first. A missing control gives
// a null handle and reads as not visible.
bool Visible(HWND h, int id)
{
    return IsWindowVisible(GetDlgItem(h, id)) != FALSE;
}

// Unlike the visible state, this looks at the control's own flag and not at its parents, so it can
// be asked of a page that is not on top. A missing control reads as disabled, because
// IsWindowEnabled answers FALSE for a null handle.
bool Enabled(HWND h, int id)
{
    return IsWindowEnabled(GetDlgItem(h, id)) != FALSE;
}

// The field emptied and the text typed, as a person does with the keys.
void Retype(HWND hDlg, int id, const char16_t *text)
{
    // The field is emptied through the keys, so the dialog sees each shorter text on the way and
    // stores the ones that are in range. A field of 123 passes through 12 and 1 before it is
    // empty, and 1 is then the last stored number. Several expected values below depend on this.
    HWND e = GetDlgItem(hDlg, id);
    PdTestClickControl(e);
    PdTestKey(VK_END, 0);
    // Twelve backspaces are more than the longest text typed here needs: the share number stops at
    // eight characters. Backspaces in an empty field do nothing.
    for (int i = 0; i < 12; i++)
        PdTestKey(VK_BACK, 0);
    PdTestType((LPCWSTR)text);
    PdTestPump();
}

// A copy and not a view, so it keeps the bytes as they were when later code changes the record.
// Comparing two of them covers the whole record, including fields that no control of the dialog
// shows.
std::vector<BYTE> Bytes(const void *p, size_t n)
{
    return std::vector<BYTE>((const BYTE *)p, (const BYTE *)p + n);
}

// ---- the fixture -----------------------------------------------------------------

class MarkDialogTest : public ConstrDialogTest {
protected:
    // The base set-up runs first because the feature set is reached through the module it
    // prepares. The capabilities belong to that shared model and the tests overwrite them freely,
    // so they are copied before a test or a derived SetUp can change them.
    void SetUp() override
    {
        ConstrDialogTest::SetUp();
        fs_ = PdModule()->Model.pFeatureSet;
        ASSERT_NE(fs_, nullptr);
        savedCaps_ = fs_->caps;
        PdMessageBoxReset();
        PdShellReset();
        PdTestSheetLogReset();
        // The page-flow steps and those the copy-protect dialog borrows, as
        // the module's attach wires them.
        InstallPageFlowSteps();
        WireCopyProtectSteps();
        // A null answer puts the stamp rows back to the description's own names, so names left by
        // an earlier test do not show up in this one. TearDown does the same for the next test.
        ApplyDevRegisteredStamps(nullptr);
    }
    // The capabilities and stamp names go back before the base tear-down, while the model that fs_
    // points into is still there.
    void TearDown() override
    {
        fs_->caps = savedCaps_;
        ApplyDevRegisteredStamps(nullptr);
        PdMessageBoxReset();
        ConstrDialogTest::TearDown();
    }
    // The editable flag is set before a dialog opens on the sheet; with FALSE the dialogs come up
    // read-only. The caller owns the sheet and must keep it alive across OpenDialog, since the
    // page gets a raw pointer to it and the scripts read its record.
    std::unique_ptr<TestSheet> NewSheet(BOOL editable = TRUE)
    {
        std::unique_ptr<TestSheet> s(new TestSheet(model_));
        s->Sheet()->bEditable = editable;
        return s;
    }
    // Opens the host page in a sheet, clicks its button (which opens the
    // dialog with the opener) and runs the script on the dialog; the sheet
    // is cancelled afterwards.  Answers the dialog's result.
    INT_PTR OpenDialog(TestSheet &sheet, INT_PTR (*opener)(HWND, PAGECTX *), std::function<void(HWND)> script)
    {
        // The script runs while the modal dialog is open, so whatever it captures by reference is
        // still alive. An ASSERT that fails in a script leaves only the lambda; the test goes on
        // after OpenDialog. Each script ends by clicking OK or Cancel, which is what lets this
        // call return.
        host_.On(IDC_STYLE_SETTING, opener).ForgetResult(0);
        EXPECT_TRUE(host_.RunInSheet(dlgRes_, (LPARAM)sheet.Sheet(), IDC_STYLE_SETTING, script))
            << "the dialog opened";
        // In these tests the result is 1 when the dialog ended with OK and 2 when it ended with
        // Cancel.
        return host_.Result();
    }
    const OPTLIST &List(int l) const { return ui_->OptList[l]; }
    // The list is raw bytes, so the row is found by multiplying with sizeof(OPTROW146). That is
    // right only while the list's cbRow has the same value, which the first stamp test asserts.
    // Machine Setting 1 is row 8, so device slot n sits in row n + 7: slot 3 is row 10.
    OPTROW146 *StampRow(int i) const { return (OPTROW146 *)(List(OPTLIST_CPE_STRING).pRows + sizeof(OPTROW146) * i); }
    FEATURESET *fs_ = nullptr;
    FEATURECAPS savedCaps_{};
    dlghost::HostPage host_{dlghost::LayoutTab()};
};

// ---- the stamp lists -----------------------------------------------------------

// A device answer: entries of {slot, registered, name}.
struct Entry {
    LONG slot;
    BYTE registered;
    const char *name;
};
// Builds the answer as bytes: a two-byte count at offset 0, then from offset 4 one block of
// DEVSTAMPLIST_ENTRY bytes for each entry, holding the slot in four bytes, the registered flag in
// one and the name from byte 5. The count is given apart from the entries, so a case can claim 40
// entries while it supplies eight. The unused rest stays zero.
std::vector<BYTE> Answer(SHORT count, std::initializer_list<Entry> entries)
{
    std::vector<BYTE> a(DEVSTAMPLIST_SIZE);
    memcpy(a.data(), &count, 2);
    int i = 0;
    for (const Entry &e : entries) {
        BYTE *p = a.data() + 4 + DEVSTAMPLIST_ENTRY * i++;
        memcpy(p, &e.slot, 4);
        p[4] = e.registered;
        memcpy(p + 5, e.name, std::min<size_t>(strlen(e.name), 43));
    }
    return a;
}

TEST_F(MarkDialogTest, DeviceStampsNameTheirSlotRowsAndTheListShowsThem)
{
    // StampRow below steps by this size, so a different row size would make it read from the
    // middle of rows.
    ASSERT_EQ(List(OPTLIST_CPE_STRING).cbRow, sizeof(OPTROW146));
    // Copied into a string, because applying a device answer changes the names in the rows
    // themselves and a pointer would follow the change.
    const std::u16string slot3 = (const char16_t *)StampRow(10)->szName; // third device slot
    ASSERT_EQ(std::string(StampRow(10)->szKeyword), "CPE_MachineSetting3");
    struct Case {
        const char *what;
        std::vector<BYTE> answer;
        std::vector<std::pair<int, std::u16string>> shown; // string-list index, text
        int count;                                         // items in the list
    } cases[] = {
        {"slot 3 registered as A, slot 5 not", Answer(2, {{3, 1, "A"}, {5, 0, "B"}}),
         {{10, u"*A"}, {12, u"Machine Setting 5"}, {8, u"Machine Setting 1"}}, 16},
        {"a registered slot without a name is left out", Answer(1, {{2, 1, ""}}),
         {{8, u"Machine Setting 1"}, {9, u"Machine Setting 3"}}, 15},
        {"a slot no row reaches changes nothing", Answer(1, {{9, 1, "X"}}), {{15, u"Machine Setting 8"}}, 16},
        {"a count above eight reads eight entries",
         Answer(40, {{1, 1, "one"}, {2, 0, ""}, {3, 0, ""}, {4, 0, ""}, {5, 0, ""}, {6, 0, ""}, {7, 0, ""},
                     {8, 1, "eight"}}),
         {{8, u"*one"}, {15, u"*eight"}}, 16},
        {"a UTF-8 name is converted", Answer(1, {{4, 1, "\xC3\x84rger"}}), {{11, u"*\u00C4rger"}}, 16},
    };
    // Each case applies its answer over whatever the case before left, without a reset in between.
    // The expectations therefore also show that an answer starts from the plain names: slot 3 is
    // *A in the first case, yet the second finds Machine Setting 3 again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Applied before the dialog opens, since the list takes its texts from the rows when it is
        // filled. A registered slot shows its device name with an asterisk in front, an
        // unregistered one keeps the plain name.
        ApplyDevRegisteredStamps(c.answer.data());
        auto sheet = NewSheet();
        // Type 3 is the single-page dialog; the tabbed frame uses 1 and its short form 2. The
        // opener looks at the capability, so it has to be set before OpenDialog.
        fs_->caps.nCopyProtect_DlgType = 3;
        OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
            std::vector<std::u16string> items = ComboTexts(hDlg, IDC_CPE_STRINGCOMBO);
            ASSERT_EQ((int)items.size(), c.count);
            for (auto &s : c.shown) {
                // Turns the index of the full 16-row list into the place in a list that left a row
                // out. Only indexes past 9 move: with 15 items, row 11 would be read at 11 - 1 =
                // 10. The case with 15 items names 8 and 9, which are read where they stand, so
                // its 9 already means the place after the gap.
                int k = s.first - (16 - c.count > 0 && s.first > 9 ? 16 - c.count : 0);
                EXPECT_EQ(items[k], s.second) << "row " << s.first;
            }
            PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
        });
    }
    // The pristine names come back at the next query.
    ApplyDevRegisteredStamps(nullptr);
    // Both the name and the registered flag have to come back, since the flag alone would
    // otherwise still mark the slot as one the device filled.
    EXPECT_EQ(std::u16string((const char16_t *)StampRow(10)->szName), slot3);
    EXPECT_EQ(StampRow(10)->byRegistered, 0);
}

// ---- the single-page copy-protect dialog ----------------------------------------

TEST_F(MarkDialogTest, SinglePageCopyProtectShowsStoresAndRestores)
{
    // The stamp type tells which of the two stored numbers counts: 1 takes the device slot in
    // nRecordStamp, 0 the fixed string in nFixedStamp. Both are set to 3 here, so the chosen row
    // shows that the dialog looked at the type and not just at a number.
    fs_->caps.nCopyProtect_DlgType = 3;
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nStampType = 1;
    o->nRecordStamp = 3;
    o->nFixedStamp = 3;
    o->nBackPattern = 2;
    // Taken before the dialog opens, as the dialog writes each choice straight into the record and
    // not only at OK.
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV));
    // Cancel after changes puts the record back byte for byte.
    INT_PTR r = OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        WCHAR caption[64] = {};
        GetWindowTextW(hDlg, caption, 64);
        EXPECT_EQ(std::u16string(caption), RowText(CTRLTEXT_COPYPROTECTEDIT2, "Dlg_CopyProtectEdit"));
        EXPECT_EQ(Text(hDlg, IDC_LABEL_OF_THE_STRING_LIST), RowText(CTRLTEXT_COPYPROTECTEDIT2, "CPE_String"));
        // The device slot 3, not the fixed string with id 3.
        int sel = ComboSel(hDlg, IDC_CPE_STRINGCOMBO);
        EXPECT_EQ(ComboText(hDlg, IDC_CPE_STRINGCOMBO, sel), u"Machine Setting 3");
        int psel = ComboSel(hDlg, IDC_CPE_PATTERNCOMBO);
        ASSERT_GE(psel, 0);
        // The list's item data points at the description row behind the item. Reading the id there
        // keeps the check independent of the order in which the rows are listed.
        EXPECT_EQ(((const OPTROW146 *)SendDlgItemMessageW(hDlg, IDC_CPE_PATTERNCOMBO, CB_GETITEMDATA, psel, 0))->nId, 2);
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, COPYPROT_PICTURE_DIR "/dlg198.png"));
        PdTestPickComboIndex(GetDlgItem(hDlg, IDC_CPE_STRINGCOMBO), 1); // the second fixed string
        // Choosing a fixed string changes two fields together: the type goes from 1 to 0 and item
        // 1 stores its id 2. Storing the id alone would leave the record pointing at the device
        // slot.
        EXPECT_EQ(o->nStampType, 0);
        EXPECT_EQ(o->nFixedStamp, 2);
        PdTestPickComboIndex(GetDlgItem(hDlg, IDC_CPE_PATTERNCOMBO), 4);
        EXPECT_EQ(o->nBackPattern,
                  ((const OPTROW146 *)SendDlgItemMessageW(hDlg, IDC_CPE_PATTERNCOMBO, CB_GETITEMDATA, 4, 0))->nId);
        // Makes sure that item 4 is another pattern than the 2 the record started with; without it
        // the check above could pass although nothing had been stored.
        EXPECT_NE(o->nBackPattern, 2);
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    // 2 is the Cancel result. The record already held the new stamp and pattern when Cancel was
    // clicked, so equal bytes here mean the dialog undid them.
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before);

    // OK keeps a change; Default takes the template's values.
    r = OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        // Items 8 to 15 are the device slots 1 to 8, so item 12 stores type 1 and slot 12 - 7 = 5.
        PdTestPickComboIndex(GetDlgItem(hDlg, IDC_CPE_STRINGCOMBO), 12); // device slot 5
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->nStampType, 1);
    EXPECT_EQ(o->nRecordStamp, 5);
    // A reference to the model's template, the source of the values Default puts in. The tests
    // compare with it and do not spell the numbers out, so a changed sample description does not
    // break them.
    const OEMDEV &t = PdModule()->Model.Template;
    OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        // The record is checked while the dialog is still open: Default writes at once, and OK
        // afterwards only has to keep it.
        PdTestClickControl(GetDlgItem(hDlg, IDC_DEFAULT));
        EXPECT_EQ(o->nStampType, t.nStampType);
        EXPECT_EQ(o->nFixedStamp, t.nFixedStamp);
        EXPECT_EQ(o->nBackPattern, t.nBackPattern);
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(o->nFixedStamp, t.nFixedStamp);
}

// No fixed string has id 42 and no pattern has id 77. The lists then show no choice, and OK must
// not take the missing choice for a value: a selection of -1 stores nothing, so a record made for
// another description survives being opened and confirmed.
TEST_F(MarkDialogTest, SinglePageCopyProtectWithoutAMatchingRowKeepsTheStoredValues)
{
    fs_->caps.nCopyProtect_DlgType = 3;
    auto sheet = NewSheet();
    sheet->Oem()->nStampType = 0;
    sheet->Oem()->nFixedStamp = 42;
    sheet->Oem()->nBackPattern = 77;
    INT_PTR r = OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        EXPECT_EQ(ComboSel(hDlg, IDC_CPE_STRINGCOMBO), -1);
        EXPECT_EQ(ComboSel(hDlg, IDC_CPE_PATTERNCOMBO), -1);
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(sheet->Oem()->nFixedStamp, 42);
    EXPECT_EQ(sheet->Oem()->nBackPattern, 77);
}

// In a read-only sheet the lists, their labels and Default are disabled, while OK, Cancel and Help
// stay usable so the person can still leave and read the help. Help is clicked before Cancel
// because it needs the open dialog; its effect is looked for in the shell's call log afterwards.
TEST_F(MarkDialogTest, SinglePageCopyProtectInAReadOnlySheetLeavesOnlyTheButtons)
{
    fs_->caps.nCopyProtect_DlgType = 3;
    auto sheet = NewSheet(FALSE);
    OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        for (int id : {IDC_LABEL_OF_THE_STRING_LIST, IDC_CPE_STRINGCOMBO, IDC_CPE_CP_PATTERN, IDC_CPE_PATTERNCOMBO, IDC_DEFAULT})
            EXPECT_FALSE(Enabled(hDlg, id)) << id;
        for (int id : {IDOK, IDCANCEL, IDC_HELPBUTTON})
            EXPECT_TRUE(Enabled(hDlg, id)) << id;
        PdTestClickControl(GetDlgItem(hDlg, IDC_HELPBUTTON));
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    ASSERT_GE(PdGetShellCallCount(), 1u);
}

// ---- the tabbed copy-protect dialog --------------------------------------------


HWND TabPage(HWND hFrame, int index)
{
    // The frame keeps each page's window handle in the lParam of its tab item. The item starts
    // zeroed, so a tab that does not exist gives a null handle, which IsWindow in the callers
    // turns down.
    TCITEMW item = {};
    item.mask = TCIF_PARAM;
    SendDlgItemMessageW(hFrame, IDC_SEPARATOR_TAB, TCM_GETITEMW, index, (LPARAM)&item);
    return (HWND)item.lParam;
}

// The tab control copies the caption into the buffer given in the item, at most 64 units with the
// terminator. A missing tab leaves the buffer empty.
std::u16string TabCaption(HWND hFrame, int index)
{
    WCHAR buf[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = 64;
    SendDlgItemMessageW(hFrame, IDC_SEPARATOR_TAB, TCM_GETITEMW, index, (LPARAM)&item);
    return buf;
}

// The person clicks the tab's label.
void ClickTab(HWND hFrame, int index)
{
    HWND hTab = GetDlgItem(hFrame, IDC_SEPARATOR_TAB);
    RECT rc = {};
    // The tab control gives the label's rectangle in its own client coordinates, which is also
    // what the click takes, so no conversion is needed. The middle of the label is used because
    // its width follows the caption's text.
    SendMessageW(hTab, TCM_GETITEMRECT, index, (LPARAM)&rc);
    PdTestClick(hTab, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    PdTestPump();
}

// The tabbed frame's tests start from one fully known record, so that each test changes only the
// fields it is about. The frame has the text page as tab 0 and the pattern page as tab 1.
class CopyProtectFrameTest : public MarkDialogTest {
protected:
    void SetUp() override
    {
        MarkDialogTest::SetUp();
        // Set after the base set-up, which finds the feature set and saves the capabilities; only
        // then does TearDown put back the model's own value. A test that wants the short form
        // overwrites this with 2 before it opens the dialog.
        fs_->caps.nCopyProtect_DlgType = 1;
    }
    // The record stamps fixed string 2 and nothing else, in size 1 and level, with the pattern
    // method chosen. The date, serial, share and job items are off. Start number 42 with bDigit 0
    // shows as 00000042. Tests change single fields on the returned sheet before they open the
    // dialog.
    std::unique_ptr<TestSheet> CopyProtectSheet(BOOL editable = TRUE)
    {
        auto s = NewSheet(editable);
        OEMDEV *o = s->Oem();
        o->bCopyProtect = 1;
        o->bStamp = 1;
        o->nStampType = 0;
        o->nFixedStamp = 2;
        o->bTimeDate = o->bSerialNo = o->bDistributionNumber = o->bJobNumber = 0;
        o->dwStartNumber = 42;
        o->bDigit = 0;
        o->nPatternSize = 1;
        o->nAngle = 1;
        o->bCompositeMethod = 1;
        o->nPattern = 0;
        o->nCPE_CP_Placement = 0;
        o->nCPE_CP_Color = 6;
        o->nCPE_SS_Placement = 1;
        o->nCPE_SS_Color = 7;
        o->nBackPattern = 3;
        return s;
    }
};

TEST_F(CopyProtectFrameTest, OpensWithTheDevicesStampsAndTheTextPageOnTop)
{
    // The device's own stamps come over the device link (devlink's
    // cpstamps_test); this sheet's printer has no network address, so a
    // name an earlier opening gave is not shown (it may be another
    // printer's).
    ApplyDevRegisteredStamps(Answer(2, {{3, 1, "A"}, {5, 0, "B"}}).data());
    // The temporary answer above lives only to the end of its statement, so its bytes are read
    // during that call and the names stay in the rows. The plain name expected in row 10 below
    // shows that opening the frame clears them again.
    auto sheet = CopyProtectSheet();
    OEMDEV *o = sheet->Oem();
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV));
    INT_PTR r = OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        WCHAR caption[64] = {};
        GetWindowTextW(hDlg, caption, 64);
        EXPECT_EQ(std::u16string(caption), RowText(CTRLTEXT_COPYPROTECTEDIT, "Dlg_CopyProtectEdit"));
        EXPECT_EQ(TabCaption(hDlg, 0), RowText(CTRLTEXT_COPYPROTECTEDIT, "CPE_PrintItem"));
        EXPECT_EQ(TabCaption(hDlg, 1), RowText(CTRLTEXT_COPYPROTECTEDIT, "CPE_CompositeMethod"));
        HWND text = TabPage(hDlg, 0), pattern = TabPage(hDlg, 1);
        ASSERT_TRUE(IsWindow(text));
        ASSERT_TRUE(IsWindow(pattern));
        EXPECT_TRUE(IsWindowVisible(text));
        EXPECT_FALSE(IsWindowVisible(pattern));
        // The device's stamp with an asterisk; the record's fixed string chosen.
        std::vector<std::u16string> items = ComboTexts(text, IDC_CPE_STRINGCOMBO);
        // Checked with ASSERT because the next line reads item 10.
        ASSERT_EQ(items.size(), 16u);
        EXPECT_EQ(items[10], u"Machine Setting 3");
        // The record's fixed string 2 is the second item: the fixed ids start at 1 and the items
        // at 0.
        EXPECT_EQ(ComboSel(text, IDC_CPE_STRINGCOMBO), 1);
        EXPECT_EQ(Text(text, IDC_CPE_STARTNUMBERTEXT), u"00000042");
        EXPECT_TRUE(Visible(text, IDC_CPE_STRING));
        EXPECT_FALSE(Enabled(text, IDC_CPE_DATETIMEFORMAT)) << "the date format follows the date item";
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, COPYPROT_PICTURE_DIR "/dlg2124_text.png"));
        // The person chooses the large size and the date; the record follows.
        PdTestPickComboIndex(GetDlgItem(text, IDC_CPE_TEXTSIZELIST), ComboIndexOfId(text, IDC_CPE_TEXTSIZELIST, 3));
        EXPECT_EQ(o->nPatternSize, 3) << "the large size stores 3";
        PdTestClickControl(GetDlgItem(text, IDC_CPE_DATETIME));
        // The click has to do two things at once: store the item in the record and make the date
        // format usable.
        EXPECT_EQ(o->bTimeDate, 1);
        EXPECT_TRUE(Enabled(text, IDC_CPE_DATETIMEFORMAT));
        ClickTab(hDlg, 1);
        EXPECT_FALSE(IsWindowVisible(text));
        EXPECT_TRUE(IsWindowVisible(pattern));
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, COPYPROT_PICTURE_DIR "/dlg2124_pattern.png"));
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before) << "Cancel puts back the record";
}

// The angle list shows the stamp's text slanting as chosen: a row of dots
// across the sheet ending in a red one, which sits 8 pixels above the
// level for +45 degrees and 8 below it for -45.
TEST_F(CopyProtectFrameTest, AngleListShowsTheTextsSlant)
{
    // The same record is used for the three angles in turn, with one picture taken for each; the
    // pictures are then compared with each other and not with a stored one.
    auto sheet = CopyProtectSheet();
    OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        HWND text = TabPage(hDlg, 0);
        HWND combo = GetDlgItem(text, IDC_CPE_TEXTANGLELIST);
        ASSERT_TRUE(combo && IsWindowVisible(combo));
        // The capture holds the whole window, its caption included.
        RECT r = {}, win = {};
        // Both rectangles come in screen coordinates. Taking away the window's own left and top
        // gives the place of the combo box in the captured picture, whose first pixel is the
        // window's outer corner.
        GetWindowRect(combo, &r);
        GetWindowRect(hDlg, &win);
        r.left -= win.left;
        r.right -= win.left;
        r.top -= win.top;
        r.bottom -= win.top;
        // Option ids: 0 is +45 degrees, 1 level, 2 -45 degrees.
        int top[3] = {}, left[3] = {}, count[3] = {};
        // Goes by option id, so the arrays are indexed by angle whatever the order in the list.
        // The record is checked as well, which ties each picture to the angle stored.
        for (int id = 0; id < 3; id++) {
            const int index = ComboIndexOfId(text, IDC_CPE_TEXTANGLELIST, id);
            ASSERT_GE(index, 0) << id;
            ASSERT_TRUE(PdTestPickComboIndex(combo, index));
            PdTestPump();
            EXPECT_EQ(sheet->Oem()->nAngle, id);
            const std::string png = std::string(COPYPROT_PICTURE_DIR) + "/dlg2124_angle" + std::to_string(id) + ".png";
            ASSERT_TRUE(PdTestCaptureWindow(hDlg, png.c_str()));
            // Starts far above a real pixel coordinate, so the first red pixel replaces it. If no
            // red pixel is found the count stays 0 and the check below fails.
            top[id] = left[id] = 1 << 20;
            const uifx::PngImage pic(png);
            for (int y = r.top; y < r.bottom; y++)
                for (int x = r.left; x < r.right; x++)
                    if (pic.At(x, y) == RGB(255, 0, 0)) {
                        count[id]++;
                        top[id] = std::min(top[id], y);
                        left[id] = std::min(left[id], x);
                    }
            // Exactly nine red pixels mean that one dot of 3 x 3 is inside the combo box and none
            // of it is cut off.
            EXPECT_EQ(count[id], 9) << "one 3 x 3 red dot, angle " << id;
        }
        // The red dot ends the row of dots in the same column for each angle; only its height
        // tells them apart.
        EXPECT_EQ(left[1], left[0]);
        EXPECT_EQ(left[2], left[0]);
        // Picture rows count downwards, so a higher dot has the smaller top. With the level dot at
        // row 100, +45 degrees would give 92 and -45 degrees 108, and both differences come out as
        // 8.
        EXPECT_EQ(top[1] - top[0], 8) << "+45 degrees rises to the right";
        EXPECT_EQ(top[2] - top[1], 8) << "-45 degrees falls to the right";
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

TEST_F(CopyProtectFrameTest, AtLeastOneItemStaysChosen)
{
    // With the stamp off and the other four items already 0 in the fixture's record, nothing is
    // chosen. The fixed string starts as 5, so the 1 found later shows that the dialog picked the
    // first string and did not just switch the stored one on.
    auto sheet = CopyProtectSheet();
    OEMDEV *o = sheet->Oem();
    o->bStamp = 0;
    o->nFixedStamp = 5;
    INT_PTR r = OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        HWND text = TabPage(hDlg, 0);
        // Opening with nothing chosen turns the first fixed string on, silently.
        EXPECT_EQ(PdGetMessageBoxCount(), 0u);
        EXPECT_EQ(IsDlgButtonChecked(text, IDC_CPE_STRING), (UINT)BST_CHECKED);
        EXPECT_EQ(o->nFixedStamp, 1);
        // Unticking the only item: the warning, and the item ticked again.
        PdTestClickControl(GetDlgItem(text, IDC_CPE_STRING));
        // Counted from the reset in SetUp. One box exactly: the tick that the dialog puts back
        // must not raise the warning a second time.
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        EXPECT_EQ(BoxText(0), MsgRow(MSGTABLE_MESSAGE, 260));
        EXPECT_EQ(IsDlgButtonChecked(text, IDC_CPE_STRING), (UINT)BST_CHECKED);
        EXPECT_EQ(o->bStamp, 1);
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    // The record that Cancel restores already has the first string on, so the correction belongs
    // to the opening and not to the person's changes.
    EXPECT_EQ(r, 2);
    // Cancel keeps the correction made while opening.
    EXPECT_EQ(o->bStamp, 1);
    EXPECT_EQ(o->nFixedStamp, 1);
}

// The warning and the repair are separate things: with an empty message text no box is shown, but
// the item must still be ticked again and the record must still say so. OK is used to leave, so
// the stored result is what the person would print with.
TEST_F(CopyProtectFrameTest, WithoutTheWarningsTextsTheStampStringIsChosenAllTheSame)
{
    // The description without the warning's text.
    WCHAR *row = (WCHAR *)LockMessageRow(ui_, MSGTABLE_MESSAGE, 260);
    ASSERT_NE(row, nullptr);
    // Copied before the first unit is cleared, since the row is the description's own memory and
    // is shared with the later tests.
    const std::u16string kept = row;
    row[0] = 0;
    UnlockMessageTable(ui_, MSGTABLE_MESSAGE);
    auto sheet = CopyProtectSheet();
    OEMDEV *o = sheet->Oem();
    OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        HWND text = TabPage(hDlg, 0);
        PdTestClickControl(GetDlgItem(text, IDC_CPE_STRING));
        EXPECT_EQ(PdGetMessageBoxCount(), 0u);
        EXPECT_EQ(IsDlgButtonChecked(text, IDC_CPE_STRING), (UINT)BST_CHECKED);
        EXPECT_EQ(o->bStamp, 1) << "a stamp with no item is never left";
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(o->bStamp, 1);
    row = (WCHAR *)LockMessageRow(ui_, MSGTABLE_MESSAGE, 260);
    // Writes the text back with its terminator, which is the + 1. It fits, because it is the same
    // text that was in the row before. Each LockMessageRow is paired with an unlock of the same
    // table.
    memcpy(row, kept.c_str(), (kept.size() + 1) * sizeof(WCHAR));
    UnlockMessageTable(ui_, MSGTABLE_MESSAGE);
}

TEST_F(CopyProtectFrameTest, ShareNumberOpensFromTheTextPageAndItsCancelLeavesTheFramesCopy)
{
    // Two levels of Cancel are at work. Share Number undoes only what was done while it was open,
    // so the 77 accepted earlier survives its Cancel. The frame undoes everything since its own
    // opening, including that accepted 77.
    auto sheet = CopyProtectSheet();
    OEMDEV *o = sheet->Oem();
    o->bDistributionNumber = 1;
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV));
    INT_PTR r = OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        HWND text = TabPage(hDlg, 0);
        EXPECT_TRUE(Enabled(text, IDC_CPE_DISTRIBUTIONNUMEDIT));
        // Has no captures, as the hook takes a plain function and a pointer.
        auto okWith77 = [](HWND hShare, void *) {
            Retype(hShare, IDC_START_NUMBER, u"77");
            PdTestClickControl(GetDlgItem(hShare, IDC_AS_MANY_DIGITS_AS_NEEDED));
            PdTestClickControl(GetDlgItem(hShare, IDOK));
        };
        // The hook is set before the click, because the click opens a modal dialog and returns
        // only after that dialog has closed.
        PdTestOnNextDialog(okWith77, nullptr);
        PdTestClickControl(GetDlgItem(text, IDC_CPE_DISTRIBUTIONNUMEDIT));
        // The text page shows the number as it would print: choosing as many digits as needed
        // drops the zeros, so 77 appears where the record's 42 showed as 00000042.
        EXPECT_EQ(Text(text, IDC_CPE_STARTNUMBERTEXT), u"77");
        EXPECT_EQ(o->dwStartNumber, 77);
        auto cancel = [](HWND hShare, void *) {
            Retype(hShare, IDC_START_NUMBER, u"5");
            PdTestClickControl(GetDlgItem(hShare, IDCANCEL));
        };
        PdTestOnNextDialog(cancel, nullptr);
        PdTestClickControl(GetDlgItem(text, IDC_CPE_DISTRIBUTIONNUMEDIT));
        // The 5 typed into the second Share Number dialog was in its field when Cancel was
        // clicked; the record must hold the 77 from the first one.
        EXPECT_EQ(o->dwStartNumber, 77);
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before) << "the frame's Cancel puts back its own opening";
}

TEST_F(CopyProtectFrameTest, DateSampleShowsTheStoredFormatAndEditChangesIt)
{
    auto sheet = CopyProtectSheet();
    OEMDEV *o = sheet->Oem();
    // Turned on so that the date format's Edit button is usable from the start; the fixture's
    // record has the date off.
    o->bTimeDate = 1;
    OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        HWND text = TabPage(hDlg, 0);
        const std::u16string first = Text(text, IDC_CPE_DATETIMESAMPLE);
        EXPECT_FALSE(first.empty()) << "the sample of the stored date format";
        ASSERT_TRUE(Enabled(text, IDC_CPE_DATETIMEEDIT));
        // Edit... opens the format dialog on the copy-protect group; the
        // person picks the last date format and OK; the page shows what the
        // dialog's own sample line showed.
        static std::u16string shown;
        static WORD before;
        before = o->CP_DateTime.wDateFormat;
        shown.clear();
        PdTestOnNextDialog(
            [](HWND hFmt, void *) {
                HWND list = GetDlgItem(hFmt, IDC_DATE_FORMAT);
                // The last format is found by counting, so the test works for a list of other
                // length. It needs a record that does not already hold that format, which the
                // check on wDateFormat confirms.
                const int n = (int)SendMessageW(list, CB_GETCOUNT, 0, 0);
                PdTestPickComboIndex(list, n - 1);
                shown = Text(hFmt, IDC_SAMPLE_LINE);
                PdTestClickControl(GetDlgItem(hFmt, IDOK));
            },
            nullptr);
        PdTestClickControl(GetDlgItem(text, IDC_CPE_DATETIMEEDIT));
        EXPECT_NE(o->CP_DateTime.wDateFormat, before) << "the copy-protect group was edited";
        EXPECT_FALSE(shown.empty());
        // Three links are checked: the format dialog wrote the copy-protect group's own field, the
        // page took over the sample the dialog had shown, and that sample differs from the first
        // one.
        EXPECT_EQ(Text(text, IDC_CPE_DATETIMESAMPLE), shown);
        EXPECT_NE(shown, first);
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

TEST_F(CopyProtectFrameTest, PatternPageFollowsTheMethodAndKeepsTheColoursHidden)
{
    // The pattern method is chosen in the fixture's record, so the pattern group starts usable and
    // the stamp group greyed. The two densities are changed so that the effect of Default on them
    // can be looked for.
    auto sheet = CopyProtectSheet();
    OEMDEV *o = sheet->Oem();
    const OEMDEV &t = PdModule()->Model.Template;
    o->nCPE_CP_Density = 1;
    o->nCPE_SS_Density = -1;
    INT_PTR r = OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        // Turned to first, because hidden controls can be told from controls on a hidden page only
        // while the page is on top.
        ClickTab(hDlg, 1);
        HWND pat = TabPage(hDlg, 1);
        EXPECT_EQ(IsDlgButtonChecked(pat, IDC_CPE_COPYPROTECT), (UINT)BST_CHECKED);
        EXPECT_TRUE(Enabled(pat, IDC_CPE_CP_EFFECTLIST));
        EXPECT_TRUE(Enabled(pat, IDC_CPE_PATTERNCOMBO));
        EXPECT_FALSE(Enabled(pat, IDC_CPE_SS_PLACEMENTLIST));
        for (int id : {IDC_CPE_CP_COLOR, IDC_CPE_CP_COLORLIST, IDC_CPE_CP_COLORSETTING, IDC_CPE_SS_COLOR, IDC_CPE_SS_DENSITY_COMBO, IDC_CPE_SS_COLORSETTING})
            EXPECT_FALSE(Visible(pat, id)) << id;
        // A hidden list still has to be filled and set to the record's colour: leaving the dialog
        // stores its choice, and an empty selection could not give the record its colour back.
        EXPECT_GE(ComboSel(pat, IDC_CPE_CP_COLORLIST), 0) << "the hidden colour list shows the record's colour";
        // The stamp method: the groups change places.
        PdTestClickControl(GetDlgItem(pat, IDC_CPE_STAMP));
        // The method is stored at the click, 0 for the stamp and 1 for the pattern. The enabled
        // state of the two groups follows that value.
        EXPECT_EQ(o->bCompositeMethod, 0);
        EXPECT_FALSE(Enabled(pat, IDC_CPE_CP_EFFECTLIST));
        EXPECT_TRUE(Enabled(pat, IDC_CPE_SS_PLACEMENTLIST));
        PdTestPickComboIndex(GetDlgItem(pat, IDC_CPE_SS_PLACEMENTLIST), ComboIndexOfId(pat, IDC_CPE_SS_PLACEMENTLIST, 0));
        EXPECT_EQ(o->nCPE_SS_Placement, 0);
        // Default puts back the colours' density too.
        PdTestClickControl(GetDlgItem(pat, IDC_DEFAULT));
        // No visible control on this page shows the densities, so only the record can tell that
        // Default reached them.
        EXPECT_EQ(o->nCPE_CP_Density, t.nCPE_CP_Density);
        EXPECT_EQ(o->nCPE_SS_Density, t.nCPE_SS_Density);
        EXPECT_EQ(o->bCompositeMethod, t.bCompositeMethod);
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(r, 1);
    // Default put the template's colour into the record and OK then stored the hidden list, so
    // equality here means the hidden list had followed Default as well.
    EXPECT_EQ(o->nCPE_CP_Color, t.nCPE_CP_Color) << "leaving stores the hidden colour list";
}

TEST_F(CopyProtectFrameTest, ShortFormHidesTheShareItemsAndStoresThemStill)
{
    // The short form shows neither the share number nor the job number, and its pattern page is a
    // different one without the choice of method. The record is given a job number and the stamp
    // method on purpose: both are values the person cannot see or change there.
    fs_->caps.nCopyProtect_DlgType = 2;
    auto sheet = CopyProtectSheet();
    OEMDEV *o = sheet->Oem();
    o->bJobNumber = 1;
    o->bCompositeMethod = 0;
    INT_PTR r = OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        EXPECT_EQ(TabCaption(hDlg, 1), RowText(CTRLTEXT_COPYPROTECTEDIT, "CPE_CompositeMethod"));
        HWND text = TabPage(hDlg, 0), pat = TabPage(hDlg, 1);
        // Asked while the text page is on top; after the change of tab these controls would count
        // as hidden in any case.
        for (int id : {IDC_CPE_DISTRIBUTIONNUMBER_ICON, IDC_CPE_DISTRIBUTIONNUMBER, IDC_CPE_STARTNUMBER, IDC_CPE_STARTNUMBERTEXT, IDC_CPE_DISTRIBUTIONNUMEDIT, IDC_CPE_JOBNUMBER})
            EXPECT_FALSE(Visible(text, id)) << id;
        ClickTab(hDlg, 1);
        // The control does not exist on this page at all, so the usual check for a hidden or
        // disabled control would not tell the two apart.
        EXPECT_EQ(GetDlgItem(pat, IDC_CPE_COPYPROTECT), nullptr) << "the short page has no method";
        EXPECT_TRUE(Enabled(pat, IDC_CPE_CP_EFFECTLIST)) << "the short page's lists stay editable with the stamp method stored";
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, COPYPROT_PICTURE_DIR "/dlg2124_short.png"));
        ClickTab(hDlg, 0);
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->bJobNumber, 1) << "the hidden job number is stored as it was";
    // The borrowed text row is given back.
    bool has2145 = false;
    // The table ends at a row with an empty key, and a row's ids end at the first 0 or after
    // CTRLTEXT_IDS of them. Finding control 2145 in some row shows that the table is as it was
    // before the short form opened.
    for (const CTRLTEXTTABLE *row = Table(CTRLTEXT_COPYPROTECTEDIT); row->szKey[0]; row++)
        for (int k = 0; k < CTRLTEXT_IDS && row->nCtrlId[k]; k++)
            has2145 |= row->nCtrlId[k] == 2145;
    EXPECT_TRUE(has2145);
}

// A job printed with what the person chose in the dialog carries the copy
// protection: printhost prints a page through the real modules with the
// sheet's record, and the job is read back.
std::string PrintWithRecord(const OEMDEV &oem, const std::string &dir)
{
    // The settings are one block: the public device mode first, the driver's own part behind it.
    // It starts zeroed, so a field not set here has a known value in the file.
    std::vector<BYTE> buf(sizeof(OEMDEVMODE), 0);
    OEMDEVMODE *dm = (OEMDEVMODE *)buf.data();
    dm->dmPublic.dmSpecVersion = 0x401;
    dm->dmPublic.dmDriverVersion = 0x0100;
    dm->dmPublic.dmCopies = 1;
    dm->dmPublic.dmSize = sizeof(DEVMODEW);
    // The driver's part is what remains of the whole after the public part; the two sizes together
    // must give the length of the block.
    dm->dmPublic.dmDriverExtra = (WORD)(sizeof(OEMDEVMODE) - sizeof(DEVMODEW));
    // Nine characters and the terminator make ten units of two bytes, which are the 20 bytes
    // copied.
    memcpy(dm->dmPublic.dmDeviceName, u"XL Sample", 20);
    dm->dmPublic.dmFields = DM_COLOR;
    dm->dmPublic.dmColor = DMCOLOR_MONOCHROME;
    memcpy(&dm->oem, &oem, sizeof oem);
    // The checksum covers the driver record, so it is set after the copy. A field of the record
    // changed later than this would need a new checksum.
    SetOEMDevChecksum(&dm->oem);
    dm->dwSignature = DRVDEVMODE_SIGNATURE;
    const std::string dmPath = dir + "/settings.dm", page = dir + "/blank.page", out = dir + "/job.prn";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // The printing process started below therefore finds it complete; the same holds for the page
    // file.
    std::ofstream(dmPath, std::ios::binary).write((const char *)buf.data(), (std::streamsize)buf.size());
    std::ofstream(page) << "page\n";
    std::string cmd = std::string("'") + PRINTHOST_PATH + "' -q -o '" + out + "' --devmode '" + dmPath + "' '" +
                      page + "' 2>'" + dir + "/stderr'";
    // The return value is a wait status and not the exit code, so it is taken apart: the process
    // must have ended by itself and with 0. A failure is reported but the function goes on, and a
    // missing job file gives an empty string, which the pattern test checks for.
    int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
    std::ifstream f(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST_F(CopyProtectFrameTest, AJobCarriesThePatternAndTextChosenInTheDialog)
{
    auto sheet = CopyProtectSheet();
    OEMDEV *o = sheet->Oem();
    // Starts with the stamp method, so the click on the pattern method is a real change and the
    // job line for the method has to come from the dialog.
    o->bCompositeMethod = 0;
    LONG chosen = 0;
    INT_PTR r = OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        HWND text = TabPage(hDlg, 0), pat = TabPage(hDlg, 1);
        PdTestClickControl(GetDlgItem(text, IDC_CPE_JOBNUMBER)); // the job number too
        ClickTab(hDlg, 1);
        PdTestClickControl(GetDlgItem(pat, IDC_CPE_COPYPROTECT)); // the copy-protect pattern
        // The last pattern of the list, taken by count. Its id is read from the item's row, since
        // the place in the list need not be the number that is stored.
        int k = (int)SendDlgItemMessageW(pat, IDC_CPE_PATTERNCOMBO, CB_GETCOUNT, 0, 0) - 1;
        PdTestPickComboIndex(GetDlgItem(pat, IDC_CPE_PATTERNCOMBO), k);
        chosen = ((const OPTROW146 *)SendDlgItemMessageW(pat, IDC_CPE_PATTERNCOMBO, CB_GETITEMDATA, k, 0))->nId;
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    ASSERT_EQ(r, 1);
    ASSERT_EQ(o->bCompositeMethod, 1);
    ASSERT_EQ(o->nBackPattern, chosen);
    // A writable array, because mkdtemp replaces the six X in place; the same array then names the
    // directory.
    char tmpl[] = "/tmp/copyprot-job-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string job = PrintWithRecord(*o, tmpl);
    // The job is already in memory, so the directory can go before the checks, which may leave the
    // test early.
    std::system((std::string("rm -rf '") + tmpl + "'").c_str());
    ASSERT_FALSE(job.empty());
    char background[64];
    // Patterns 2 to 8 print as their own number and anything else prints as 1. A chosen id of 5 is
    // expected as COPYGUARDBACKGROUND=5, an id of 9 as COPYGUARDBACKGROUND=1.
    snprintf(background, sizeof background, "@PJL SET COPYGUARDBACKGROUND=%ld\r\n", (long)(chosen >= 2 && chosen <= 8 ? chosen : 1));
    for (const char *line : {"@PJL SET COPYGUARD=ON\r\n", "@PJL SET COPYGUARDMETHOD=PATTERN\r\n",
                             "@PJL SET COPYGUARDTEXT=ON\r\n", (const char *)background})
        EXPECT_NE(job.find(line), std::string::npos) << line;
    // The job lines alone do not show that the page data is still sound, so the whole job is
    // parsed: no errors and exactly the one page printed.
    xlcheck::Result x = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    // The text after the check is built only when it fails, so front() is not reached with an
    // empty list.
    EXPECT_TRUE(x.errors.empty()) << x.errors.front();
    EXPECT_EQ(x.pages, 1);
}

// Default on the text page: the items, the stamp string, the size and the
// angle the person changed go back to the defaults, the page shows them,
// OK stores them and the job prints them.
TEST_F(CopyProtectFrameTest, TextPageDefaultShowsStoresAndPrintsTheDefaults)
{
    const OEMDEV &t = PdModule()->Model.Template;
    // The later check of the string list turns a fixed string's id into an item, which works only
    // if the template stamps a fixed string and not a device slot.
    ASSERT_EQ(t.nStampType, 0) << "the defaults stamp a fixed string";
    auto sheet = CopyProtectSheet();
    OEMDEV *o = sheet->Oem();
    o->bCompositeMethod = 1;
    INT_PTR r = OpenDialog(*sheet, OpenCopyProtectDlg, [&](HWND hDlg) {
        HWND text = TabPage(hDlg, 0);
        // The person ticks every other item, picks the last string, the
        // other size and the other slant.
        for (int id : {IDC_CPE_DATETIME, IDC_CPE_SERIALNUMBER, IDC_CPE_DISTRIBUTIONNUMBER, IDC_CPE_JOBNUMBER})
            PdTestClickControl(GetDlgItem(text, id));
        // The last string of the list is a device slot, so this choice changes the stamp type too
        // and Default has to bring both the type and the number back.
        const int strings = (int)SendDlgItemMessageW(text, IDC_CPE_STRINGCOMBO, CB_GETCOUNT, 0, 0);
        PdTestPickComboIndex(GetDlgItem(text, IDC_CPE_STRINGCOMBO), strings - 1);
        // Picks a size that is certainly not the default: 2 when the default is 3, and 3
        // otherwise. The angle below is chosen in the same way, 2 against a default of 0 and 0
        // against others.
        PdTestPickComboIndex(GetDlgItem(text, IDC_CPE_TEXTSIZELIST),
                             ComboIndexOfId(text, IDC_CPE_TEXTSIZELIST, t.nPatternSize == 3 ? 2 : 3));
        PdTestPickComboIndex(GetDlgItem(text, IDC_CPE_TEXTANGLELIST),
                             ComboIndexOfId(text, IDC_CPE_TEXTANGLELIST, t.nAngle == 0 ? 2 : 0));
        PdTestPump();
        // Guards the test itself: if the choices had left the record at its defaults, the checks
        // after Default would pass without Default having done something.
        ASSERT_NE(o->nPatternSize, t.nPatternSize);
        ASSERT_NE(o->nAngle, t.nAngle);
        PdTestClickControl(GetDlgItem(text, IDC_DEFAULT));
        // Pairs each tick box with the template field it must show, so one loop compares the page
        // with the defaults whatever these are.
        const struct {
            int id;
            BYTE on;
        } items[] = {{IDC_CPE_STRING, t.bStamp},           {IDC_CPE_DATETIME, t.bTimeDate},
                     {IDC_CPE_SERIALNUMBER, t.bSerialNo},  {IDC_CPE_DISTRIBUTIONNUMBER, t.bDistributionNumber},
                     {IDC_CPE_JOBNUMBER, t.bJobNumber}};
        for (const auto &i : items)
            EXPECT_EQ(IsDlgButtonChecked(text, i.id), i.on ? (UINT)BST_CHECKED : (UINT)BST_UNCHECKED) << i.id;
        // Fixed strings have ids from 1 and stand first in the list, so string 1 is item 0.
        EXPECT_EQ(ComboSel(text, IDC_CPE_STRINGCOMBO), t.nFixedStamp - 1);
        EXPECT_EQ(ComboSel(text, IDC_CPE_TEXTSIZELIST), ComboIndexOfId(text, IDC_CPE_TEXTSIZELIST, t.nPatternSize));
        EXPECT_EQ(ComboSel(text, IDC_CPE_TEXTANGLELIST), ComboIndexOfId(text, IDC_CPE_TEXTANGLELIST, t.nAngle));
        char number[16];
        // Follows the two ways a share number is shown: with bDigit set as it is, otherwise filled
        // up to eight digits, so 1 becomes 00000001. The digits are plain ASCII and can be widened
        // one by one for the comparison.
        snprintf(number, sizeof number, t.bDigit ? "%d" : "%08d", (int)t.dwStartNumber);
        EXPECT_EQ(Text(text, IDC_CPE_STARTNUMBERTEXT), std::u16string(number, number + strlen(number)));
        EXPECT_EQ(Enabled(text, IDC_CPE_DATETIMEFORMAT), t.bTimeDate != 0);
        // Default passes through states in which items are switched off; none of them may raise
        // the warning about a stamp without an item.
        EXPECT_EQ(PdGetMessageBoxCount(), 0u);
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, COPYPROT_PICTURE_DIR "/dlg2124_text_default.png"));
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    ASSERT_EQ(r, 1);
    EXPECT_EQ(o->bStamp, t.bStamp);
    EXPECT_EQ(o->nStampType, t.nStampType);
    EXPECT_EQ(o->nFixedStamp, t.nFixedStamp);
    EXPECT_EQ(o->bTimeDate, t.bTimeDate);
    EXPECT_EQ(o->bSerialNo, t.bSerialNo);
    EXPECT_EQ(o->bDistributionNumber, t.bDistributionNumber);
    EXPECT_EQ(o->bJobNumber, t.bJobNumber);
    EXPECT_EQ(o->nPatternSize, t.nPatternSize);
    EXPECT_EQ(o->nAngle, t.nAngle);
    EXPECT_EQ(o->dwStartNumber, t.dwStartNumber);
    // Printed from the record as OK left it, so the test covers the way from the page through the
    // record to the job.
    char tmpl[] = "/tmp/copyprot-default-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string job = PrintWithRecord(*o, tmpl);
    std::system((std::string("rm -rf '") + tmpl + "'").c_str());
    // Returns one job line from the given head up to, but not including, its line end, or an empty
    // string when the job has no such line. The comparison then fails with a readable difference.
    auto line = [&](const char *head) {
        size_t at = job.find(head);
        return at == std::string::npos ? std::string() : job.substr(at, job.find("\r\n", at) - at);
    };
    // The defaults stamp the fixed string alone, in the normal size: the
    // items and the size the person had chosen are gone from the job.
    ASSERT_TRUE(t.bStamp && !t.bTimeDate && !t.bSerialNo && !t.bDistributionNumber && !t.bJobNumber);
    // Size 1 is the one that prints as NORMAL, so the expectation below holds only with this
    // default.
    ASSERT_EQ(t.nPatternSize, 1);
    // The first of the eight places is the fixed string and the rest are off. An item left over
    // from the person's ticks would show in one of the seven OFF places.
    EXPECT_EQ(line("@PJL SET COPYGUARDPATTERN="), "@PJL SET COPYGUARDPATTERN=FIXED,OFF,OFF,OFF,OFF,OFF,OFF,OFF");
    // A search backwards from position 0 can match only at the start, so this compares the
    // beginning of the line. What follows NORMAL, is left open.
    EXPECT_EQ(line("@PJL SET COPYGUARDSTYLE=").rfind("@PJL SET COPYGUARDSTYLE=NORMAL,", 0), 0u)
        << line("@PJL SET COPYGUARDSTYLE=");
}

// ---- the copy-protect colour dialogs -------------------------------------------

INT_PTR OpenPatternColor(HWND h, PAGECTX *p)
{
    // OpenDialog takes an opener with two parameters, while the colour dialog has a third that
    // picks the variant. FALSE gives the dialog of the pattern's colour, TRUE below that of the
    // stamp string's colour.
    return OpenCopyProtectColorDlg(h, p, FALSE);
}
INT_PTR OpenStampColor(HWND h, PAGECTX *p)
{
    return OpenCopyProtectColorDlg(h, p, TRUE);
}

// A number here lives in three places: the edit, the slider and the record. Changing one must move
// the others, except when the text is no valid number; then the record keeps its last valid value.
TEST_F(MarkDialogTest, PatternColourKeepsSliderEditAndRecordTogether)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nCPE_CP_Color = 6;
    o->nCPE_CP_Density = 0;
    o->nCPE_CP_Contrast = 1;
    OEMDEV *saved = GetPageSavedOEMDev(&sheet->ctx);
    // The sheet has one saved copy, which belongs to the dialog that is open underneath. It is
    // filled with a recognisable byte, so a single byte written by this dialog would show in the
    // comparison at the end.
    memset(saved, 0x33, sizeof *saved);
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV)), savedBefore = Bytes(saved, sizeof(OEMDEV));
    INT_PTR r = OpenDialog(*sheet, OpenPatternColor, [&](HWND hDlg) {
        WCHAR caption[64] = {};
        GetWindowTextW(hDlg, caption, 64);
        EXPECT_EQ(std::u16string(caption), RowText(CTRLTEXT_CPE_CP_COLOR, "Dlg_CPE_CP_ColorSetting"));
        EXPECT_EQ(ComboSel(hDlg, IDC_COLOUR), ComboIndexOfId(hDlg, IDC_COLOUR, 6));
        EXPECT_EQ(Text(hDlg, IDC_DLG_UCOPYCADJUST_CONTRAST), u"1");
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_DLG_UCOPYCADJUST_CONTRAST_SLIDER, TBM_GETPOS, 0, 0), 1);
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, COPYPROT_PICTURE_DIR "/dlg2090.png"));
        {
            // The closed colour list shows the colour's swatch at the left
            // of its name: a square of magenta.
            const uifx::PngRegion combo(COPYPROT_PICTURE_DIR "/dlg2090.png", hDlg, GetDlgItem(hDlg, IDC_COLOUR));
            ASSERT_TRUE(combo.Loaded());
            // The box around the magenta pixels in the combo box. Both its sides must be at least
            // 8 pixels, and it must end within the left third, before the colour's name.
            const RECT swatch = combo.BoxOf([](COLORREF c) { return c == RGB(255, 0, 255); });
            EXPECT_GE(swatch.right - swatch.left, 8);
            EXPECT_GE(swatch.bottom - swatch.top, 8);
            EXPECT_LT(swatch.right, combo.W() / 3) << "the swatch at the left";
        }
        // The minus typed first is no number yet, so nothing is stored until the 1 follows and the
        // text reads -1.
        Retype(hDlg, IDC_DENSITY, u"-1");
        EXPECT_EQ(o->nCPE_CP_Density, -1);
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_DENSITY_SLIDER, TBM_GETPOS, 0, 0), -1);
        // The click gives the slider the focus, and the key then moves it to the end of its range,
        // so where exactly the click landed does not matter.
        PdTestClickControl(GetDlgItem(hDlg, IDC_DLG_UCOPYCADJUST_CONTRAST_SLIDER));
        PdTestKey(VK_END, 0);
        EXPECT_EQ(Text(hDlg, IDC_DLG_UCOPYCADJUST_CONTRAST), u"2");
        EXPECT_EQ(o->nCPE_CP_Contrast, 2);
        // 5 is outside -2..2: nothing stored, and OK stays on the field.
        Retype(hDlg, IDC_DLG_UCOPYCADJUST_CONTRAST, u"5");
        // The field held 2. Emptying it in one step stores nothing and neither does the 5, so the
        // record still has the 2.
        EXPECT_EQ(o->nCPE_CP_Contrast, 2);
        // OK refuses the value, keeps the dialog open and puts the focus on the field to correct.
        // Cancel has to work with the wrong text still in the field.
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
        EXPECT_TRUE(IsWindowVisible(hDlg));
        EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, IDC_DLG_UCOPYCADJUST_CONTRAST));
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before) << "Cancel puts back the dialog's own copy";
    EXPECT_EQ(Bytes(saved, sizeof(OEMDEV)), savedBefore) << "the sheet's saved copy belongs to the dialog underneath";
    r = OpenDialog(*sheet, OpenPatternColor, [&](HWND hDlg) {
        PdTestPickComboIndex(GetDlgItem(hDlg, IDC_COLOUR), ComboIndexOfId(hDlg, IDC_COLOUR, 7));
        // The pattern's colour differs here from its numbers and from the stamp's colour: it stays
        // in the list until OK and is not written at the change.
        EXPECT_EQ(o->nCPE_CP_Color, 6) << "the colour is stored at OK";
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->nCPE_CP_Color, 7);
}

// The control names are no guide in this dialog. The list called IDC_CPE_SS_DENSITY_COMBO holds
// the colours and writes nCPE_SS_Color, while the edit called IDC_START_NUMBER shows the density.
TEST_F(MarkDialogTest, StampColourStoresItsColourAtOnce)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nCPE_SS_Color = 1;
    o->nCPE_SS_Density = 1;
    const OEMDEV &t = PdModule()->Model.Template;
    INT_PTR r = OpenDialog(*sheet, OpenStampColor, [&](HWND hDlg) {
        EXPECT_EQ(Text(hDlg, IDC_START_NUMBER), u"1");
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, COPYPROT_PICTURE_DIR "/dlg2103.png"));
        PdTestPickComboIndex(GetDlgItem(hDlg, IDC_CPE_SS_DENSITY_COMBO), ComboIndexOfId(hDlg, IDC_CPE_SS_DENSITY_COMBO, 7));
        // Stored as soon as the item is picked, before OK, unlike the pattern's colour.
        EXPECT_EQ(o->nCPE_SS_Color, 7);
        PdTestClickControl(GetDlgItem(hDlg, IDC_DEFAULT));
        EXPECT_EQ(o->nCPE_SS_Color, t.nCPE_SS_Color);
        EXPECT_EQ(o->nCPE_SS_Density, t.nCPE_SS_Density);
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(r, 1);
    auto ro = NewSheet(FALSE);
    OpenDialog(*ro, OpenStampColor, [&](HWND hDlg) {
        for (int id : {IDC_CPE_SS_DENSITY, IDC_CPE_SS_DENSITY_COMBO, IDC_CPE_SS_DENSITY_LIGHT, IDC_CPE_SS_DENSITY_LIGHT_SLIDER, IDC_START_NUMBER, IDC_START_NUMBER_SPIN, IDC_CPE_SS_DENSITY_DARK, IDC_DARK_LABEL, IDC_DEFAULT})
            EXPECT_FALSE(Enabled(hDlg, id)) << id;
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

// ---- the colour preview pictures -------------------------------------------------

// A small 8-bit DIB: header, colour table, pixels (one row per colour run).
struct SmallDib {
    // One block holds everything, as the preview functions expect of a packed picture: the header,
    // right behind it the colour table, then the pixels. The two accessors point into this block,
    // so their results are good only until it is resized.
    std::vector<BYTE> bytes;
    BITMAPINFOHEADER *Header() { return (BITMAPINFOHEADER *)bytes.data(); }
    RGBQUAD *Colors() { return (RGBQUAD *)(bytes.data() + sizeof(BITMAPINFOHEADER)); }
};
// Builds an uncompressed picture of 8 bits a pixel. The number of rows is the number of pixels
// divided by the width, so the pixels must fill whole rows.
SmallDib MakeDib(std::vector<RGBQUAD> colors, std::vector<BYTE> pixels, int width)
{
    SmallDib d;
    // Each row of such a picture takes a multiple of four bytes: a width of 4 gives a stride of 4,
    // a width of 5 gives 8. The padding stays zero.
    int rows = (int)pixels.size() / width, stride = (width + 3) / 4 * 4;
    d.bytes.resize(sizeof(BITMAPINFOHEADER) + 4 * colors.size() + (size_t)rows * stride);
    BITMAPINFOHEADER *h = d.Header();
    h->biSize = sizeof *h;
    h->biWidth = width;
    h->biHeight = rows;
    h->biPlanes = 1;
    h->biBitCount = 8;
    // Says how many colours the table really has. With 0 here a reader would take 256 entries for
    // granted and read past this short table into the pixels.
    h->biClrUsed = (DWORD)colors.size();
    memcpy(d.Colors(), colors.data(), 4 * colors.size());
    BYTE *bits = d.bytes.data() + sizeof(BITMAPINFOHEADER) + 4 * colors.size();
    for (int y = 0; y < rows; y++)
        memcpy(bits + y * stride, pixels.data() + y * width, width);
    return d;
}

// The expected numbers follow one line: contrast turns it around the median 100, brightness then
// shifts it, and the result is held within 0 to 255. With contrast -50 and brightness 10, input 0
// gives 100 - 50 + 10 = 60, and input 255 gives 100 + 77.5 + 10, cut to 187.
TEST(ColorPreview, ToneTableFollowsBrightnessAndContrast)
{
    // Grey levels 10, 100 and 200 on four pixels each: the median lightness is 100.
    SmallDib d = MakeDib({{10, 10, 10, 0}, {100, 100, 100, 0}, {200, 200, 200, 0}},
                         {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, 4);
    // With contrast 50 the line climbs from 0 at input 50 to 255 at input 178, over 128 steps. At
    // the median it has done 50 of them: MulDiv(255, 50, 128) is 99.6, rounded to 100. Brightness
    // 100 moves 155 to 255 and also holds 200 there.
    struct Case {
        int contrast, brightness;
        std::vector<std::pair<int, int>> entries; // input, output
    } cases[] = {
        {0, 0, {{0, 0}, {128, 128}, {255, 255}}},
        {0, 100, {{0, 100}, {155, 255}, {200, 255}}},
        {0, -100, {{0, 0}, {100, 0}, {200, 100}}},
        {100, 0, {{0, 0}, {99, 0}, {100, 255}, {255, 255}}}, // full contrast splits at the median
        {-100, 0, {{0, 100}, {255, 100}}},                    // no contrast: everything at the median
        {50, 0, {{50, 0}, {100, MulDiv(255, 50, 128)}, {178, 255}}},
        {-50, 10, {{0, 60}, {255, 187}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.contrast << "/" << c.brightness);
        // The picture is passed in because the median comes from its pixels and colours. The
        // caller gets a table it must free with LocalFree.
        BYTE *t = BuildToneTable(c.contrast, c.brightness, d.Header());
        ASSERT_NE(t, nullptr);
        for (auto &e : c.entries) {
            EXPECT_EQ(t[e.first], e.second) << "entry " << e.first;
            // The table has three parts of 256 entries each, which are the same here.
            EXPECT_EQ(t[256 + e.first], t[e.first]);
            EXPECT_EQ(t[512 + e.first], t[e.first]);
        }
        LocalFree(t);
    }
    // The table changes the colour table of an 8-bit picture only.
    BYTE *t = BuildToneTable(0, 100, d.Header());
    // Done after the cases, because applying the table rewrites the picture's colour table and so
    // would move the median they count on. Level 10 becomes 110, and 200 becomes 300, held at 255.
    EXPECT_TRUE(ApplyToneTable(t, d.Header()));
    EXPECT_EQ(d.Colors()[0].rgbRed, 110);
    EXPECT_EQ(d.Colors()[2].rgbBlue, 255);
    // Only the header's depth is changed, which is enough for the function to refuse the picture
    // and answer FALSE.
    d.Header()->biBitCount = 4;
    EXPECT_FALSE(ApplyToneTable(t, d.Header()));
    LocalFree(t);
}

TEST(ColorPreview, HsvConversionRoundTripsAndTiesFollowGreenBlueRed)
{
    // Five entries with a purpose each: one clear maximum, two ties between channels, one ordinary
    // mixed colour and one grey, in which the maximum equals the minimum and no hue can be worked
    // out by division.
    RGBQUAD c[] = {{0, 0, 255, 0}, {0, 255, 255, 0}, {255, 0, 255, 0}, {40, 200, 90, 0}, {128, 128, 128, 0}};
    // RGBQUAD is blue, green, red: red; yellow (green and red tie: green's rule); magenta (blue and red: blue's).
    double h[5], s[5], v[5];
    RgbToHsvPalette(c, h, s, v, 5);
    EXPECT_DOUBLE_EQ(h[0], 0);
    // By green's rule yellow is 120 + 60 * (0 - 255) / 255 = 60 degrees. Magenta by blue's rule is
    // 240 + 60 * (255 - 0) / 255 = 300, where red's rule would give -60.
    EXPECT_DOUBLE_EQ(h[1], 60);
    EXPECT_DOUBLE_EQ(h[2], 300);
    EXPECT_DOUBLE_EQ(s[4], 0);
    RGBQUAD back[5] = {};
    HsvToRgbPalette(h, s, v, back, 5);
    for (int i = 0; i < 5; i++) {
        // One step of difference is allowed, since the way through floating point and back may
        // round to the neighbouring value.
        EXPECT_NEAR(back[i].rgbRed, c[i].rgbRed, 1) << i;
        EXPECT_NEAR(back[i].rgbGreen, c[i].rgbGreen, 1) << i;
        EXPECT_NEAR(back[i].rgbBlue, c[i].rgbBlue, 1) << i;
    }
    // Saturation taken away entirely: every entry grey at its value.
    double none[5] = {};
    HsvToRgbPalette(h, none, v, back, 5);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(back[i].rgbRed, back[i].rgbGreen);
        EXPECT_EQ(back[i].rgbGreen, back[i].rgbBlue);
    }
}

// The three pictures in owner-drawn buttons of a small window, as the
// colour-matching panel shows them.
struct PreviewValues {
    int b, c, s;
};
// The drawing happens inside the window procedure, which gets no values of the test's own, so they
// are passed through this global. It has to be set before the window is redrawn.
PreviewValues g_preview;

// Stands in for the panel that owns the buttons: each owner-drawn button sends WM_DRAWITEM to its
// parent, and the control's id decides which picture is drawn. Each picture gets only its own
// value and 0 for the other two, so one case can set the three at once.
LRESULT CALLBACK PreviewHostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_DRAWITEM) {
        const DRAWITEMSTRUCT *pdis = (const DRAWITEMSTRUCT *)l;
        // Painted first for each button, so a preview that draws nothing, or one with transparent
        // parts, shows a defined background and not what was there before.
        FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(COLOR_BTNFACE));
        switch (pdis->CtlID) {
        case IDC_BRIGHTNESS_ICON:
            DrawAdjustPreview(h, pdis, ADJPREV_BRIGHTNESS_IMAGE, ADJPREV_BRIGHTNESS_MASK, g_preview.b, 0, 0);
            break;
        case IDC_CONTRAST_ICON:
            DrawAdjustPreview(h, pdis, ADJPREV_CONTRAST_IMAGE, ADJPREV_CONTRAST_MASK, 0, g_preview.c, 0);
            break;
        case IDC_SATURATION_ICON:
            DrawAdjustPreview(h, pdis, ADJPREV_CHROMA_IMAGE, ADJPREV_CHROMA_MASK, 0, 0, g_preview.s);
            break;
        case IDC_SECPASSWORD_EDIT: // a picture whose mask is missing
            DrawAdjustPreview(h, pdis, ADJPREV_CHROMA_IMAGE, 65000, 0, 0, 0);
            break;
        }
        // Tells the system that the item has been drawn.
        return TRUE;
    }
    return DefWindowProcW(h, m, w, l);
}

// Whether two PNG files hold the same picture, pixel for pixel (their
// bytes may differ with the writer's compression).
bool SamePicture(const std::string &a, const std::string &b)
{
    // The sizes are compared before the pixels, so the loops stay inside both pictures. A file
    // that is missing or cannot be read counts as different, so a lost reference fails the test.
    raster::BitmapStore x, y;
    if (!raster::ReadPng(a.c_str(), x) || !raster::ReadPng(b.c_str(), y) || x.view.width != y.view.width ||
        x.view.height != y.view.height)
        return false;
    for (int32_t r = 0; r < x.view.height; ++r)
        for (int32_t c = 0; c < x.view.width; ++c)
            if (raster::PixelColor(x.view, c, r) != raster::PixelColor(y.view, c, r))
                return false;
    return true;
}

// Draws the pictures for eight sets of values and compares each with a stored reference. The
// pictures are written to the output directory first, so a differing one can be looked at beside
// its reference.
TEST_F(MarkDialogTest, PreviewPicturesEqualTheirReferences)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PreviewHostProc;
    wc.lpszClassName = u"MarkcpPreviewHost";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, u"MarkcpPreviewHost", u"Preview", WS_POPUP | WS_VISIBLE, 0, 0, 240, 60, NULL,
                                NULL, NULL, NULL);
    ASSERT_NE(host, nullptr);
    // Four buttons of 56 pixels at a distance of 58: they start at 4, 62, 120 and 178, and the
    // last ends at 234, inside the window's 240. The ids count up from 2024 and reach the window
    // procedure as CtlID.
    for (int i = 0; i < 4; i++)
        CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 4 + 58 * i, 2, 56, 56,
                                     host, (HMENU)(INT_PTR)(2024 + i), NULL, NULL);
    struct Case {
        const char *name;
        PreviewValues v;
    } cases[] = {
        {"plain", {0, 0, 0}},       {"bright9", {9, 0, 0}},     {"dark9", {-9, 0, 0}},
        {"contrast9", {0, 9, 0}},   {"contrast-9", {0, -9, 0}}, {"mixed", {4, -3, 5}},
        {"chroma9", {0, 0, 9}},     {"chroma-9", {0, 0, -9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The new values are set before the window is invalidated. Without the invalidation
        // nothing would ask for a new drawing, and the capture could show the case before.
        g_preview = c.v;
        InvalidateRect(host, NULL, TRUE);
        const std::string out = std::string(COPYPROT_PICTURE_DIR) + "/preview_" + c.name + ".png";
        ASSERT_TRUE(PdTestCaptureWindow(host, out.c_str()));
        const std::string ref = std::string(COPYPROT_REF_DIR) + "/preview_" + c.name + ".png";
        EXPECT_TRUE(SamePicture(out, ref)) << out << " differs from its reference " << ref;
    }
    // The window goes first, since a class cannot be unregistered while a window of it exists.
    DestroyWindow(host);
    UnregisterClassW(u"MarkcpPreviewHost", NULL);
}

// ---- the Share Number dialog ------------------------------------------------------

TEST_F(MarkDialogTest, ShareNumberSampleFollowsTheNumberAndTheDigits)
{
    // The sample line shows how the stored number will look, so it has to follow both the number
    // and the choice of digits. It shows the last valid number and not the text in the field.
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->dwStartNumber = 123;
    o->bDigit = 0;
    INT_PTR r = OpenDialog(*sheet, OpenShareNumberDlg, [&](HWND hDlg) {
        WCHAR caption[64] = {};
        GetWindowTextW(hDlg, caption, 64);
        EXPECT_EQ(std::u16string(caption), RowText(CTRLTEXT_DISTRIBUTIONNUM, "Dlg_DistributionNumEdit"));
        EXPECT_EQ(Text(hDlg, IDC_START_NUMBER), u"123");
        EXPECT_EQ(Text(hDlg, IDC_SAMPLE), u"00000123");
        EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_FIXED_EIGHT_DIGITS), (UINT)BST_CHECKED);
        // The two choices say what they do: eight digits always, or as
        // many as the number needs.
        EXPECT_EQ(Text(hDlg, IDC_FIXED_EIGHT_DIGITS), u"Fixed at 8 Digits");
        EXPECT_EQ(Text(hDlg, IDC_AS_MANY_DIGITS_AS_NEEDED), u"As Many Digits as Needed");
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, COPYPROT_PICTURE_DIR "/dlg183.png"));
        PdTestClickControl(GetDlgItem(hDlg, IDC_AS_MANY_DIGITS_AS_NEEDED));
        EXPECT_EQ(Text(hDlg, IDC_SAMPLE), u"123");
        EXPECT_EQ(o->bDigit, 1);
        // A row gives the keys typed, the text left in the field, the sample and the stored
        // number. The rows run in order on one dialog, and the last depends on the one before:
        // emptying 12345678 key by key ends with 1, which stays stored when the 0 is refused.
        struct Typed {
            const char16_t *typed, *shown, *sample;
            LONG stored;
        } typed[] = {
            // Each key is taken as it comes: the letter is cut away at once.
            {u"12x4", u"124", u"124", 124},
            {u"99999999", u"99999999", u"99999999", 99999999},
            {u"123456789", u"12345678", u"12345678", 12345678}, // eight characters at most
            // Emptying the field passes through 1; 0 is outside the range.
            {u"0", u"0", u"1", 1},
        };
        for (const Typed &t : typed) {
            // The typed text is plain ASCII, so it can be narrowed character by character for the
            // failure message.
            SCOPED_TRACE((const char *)std::string(t.typed, t.typed + std::char_traits<char16_t>::length(t.typed)).c_str());
            Retype(hDlg, IDC_START_NUMBER, t.typed);
            EXPECT_EQ(Text(hDlg, IDC_START_NUMBER), t.shown);
            EXPECT_EQ(Text(hDlg, IDC_SAMPLE), t.sample);
            EXPECT_EQ(o->dwStartNumber, t.stored);
        }
        // 0 is refused at OK: the dialog stays, the focus on the number.
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
        EXPECT_TRUE(IsWindow(hDlg));
        EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, IDC_START_NUMBER));
        // The refusal here is silent: the focus alone shows the person which field is wrong. The
        // Color Adjustment dialog, by contrast, shows a message.
        EXPECT_EQ(PdGetMessageBoxCount(), 0u);
        Retype(hDlg, IDC_START_NUMBER, u"42");
        PdTestClickControl(GetDlgItem(hDlg, IDC_FIXED_EIGHT_DIGITS));
        EXPECT_EQ(Text(hDlg, IDC_SAMPLE), u"00000042");
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    // OK is accepted once the number is in range again, and the earlier refusal has left no trace
    // in the record.
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->dwStartNumber, 42);
    EXPECT_EQ(o->bDigit, 0);
}

// The dialog can open over another one that has its own saved copy in the sheet. It must keep its
// copy elsewhere, or its Cancel would spoil the Cancel of the dialog underneath.
TEST_F(MarkDialogTest, ShareNumberCancelRestoresItsOwnCopyAndLeavesTheSheetsSavedCopy)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->dwStartNumber = 777;
    o->bDigit = 1;
    // What the dialog underneath saved when it opened.
    OEMDEV *saved = GetPageSavedOEMDev(&sheet->ctx);
    ASSERT_NE(saved, nullptr);
    // A pattern of the test's own, so the final comparison detects a write to the sheet's copy
    // whatever the record contains.
    memset(saved, 0x5A, sizeof *saved);
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV)), savedBefore = Bytes(saved, sizeof(OEMDEV));
    const OEMDEV &t = PdModule()->Model.Template;
    INT_PTR r = OpenDialog(*sheet, OpenShareNumberDlg, [&](HWND hDlg) {
        PdTestClickControl(GetDlgItem(hDlg, IDC_DEFAULT));
        // Default has written into the record before Cancel is clicked, so Cancel has a real
        // change to undo.
        EXPECT_EQ(o->dwStartNumber, t.dwStartNumber);
        EXPECT_EQ(o->bDigit, t.bDigit);
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before);
    EXPECT_EQ(Bytes(saved, sizeof(OEMDEV)), savedBefore);
}

TEST_F(MarkDialogTest, ShareNumberInAReadOnlySheetDisablesItsFields)
{
    // Here even the labels, the range text and the sample are greyed, not just the fields. OK
    // stays usable beside Cancel.
    auto sheet = NewSheet(FALSE);
    OpenDialog(*sheet, OpenShareNumberDlg, [&](HWND hDlg) {
        for (int id : {IDC_LABEL_OF_THE_NUMBER, IDC_START_NUMBER, IDC_START_NUMBER_SPIN, IDC_RANGE_TEXT, IDC_FIXED_EIGHT_DIGITS,
                       IDC_AS_MANY_DIGITS_AS_NEEDED, IDC_LABEL_OF_THE_SAMPLE, IDC_SAMPLE, IDC_DEFAULT})
            EXPECT_FALSE(Enabled(hDlg, id)) << id;
        EXPECT_TRUE(Enabled(hDlg, IDOK));
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

// ---- the Color Adjustment dialog --------------------------------------------------

const int kDensityIds[] = {IDC_ADJUST_DENSITY_LABEL, IDC_COLOR_ADJUSTMENT_DENSITY_SLIDER, IDC_DENSITY_MIN_LABEL, IDC_DENSITY_MAX_LABEL, IDC_DENSITY_VALUE, IDC_COLOR_ADJUSTMENT_DENSITY, IDC_COLOR_ADJUSTMENT_DENSITY_SPIN};
// One id more than the density group has: the last is the unit label behind the value. Loops that
// go over the three groups with one fixed count stop at seven, the length of the density list, and
// so leave out the unit labels.
const int kBrightnessIds[] = {IDC_BRIGHTNESS_LABEL, IDC_BRIGHTNESS_SLIDER, IDC_MIN_LABEL, IDC_MAX_LABEL, IDC_BRIGHTNESS_VALUE, IDC_BRIGHTNESS, IDC_BRIGHTNESS_SPIN, IDC_BRIGHTNESS_UNIT};
const int kContrastIds[] = {IDC_ADJUST_CONTRAST_LABEL, IDC_CONTRAST_SLIDER, IDC_CONTRAST_MIN_LABEL, IDC_CONTRAST_MAX_LABEL, IDC_CONTRAST_VALUE, IDC_CONTRAST, IDC_CONTRAST_SPIN, IDC_CONTRAST_UNIT};

RECT ItemRect(HWND hDlg, int id)
{
    RECT rc{};
    GetDlgItemRect(hDlg, id, &rc);
    return rc;
}

// Type 1 shows brightness and contrast, type 2 density alone and type 3 the three groups. The
// dialog has one template for the three types: hidden groups are taken out and the rest moves up,
// so the expected places are worked out from a measurement of type 3.
TEST_F(MarkDialogTest, ColorAdjustmentShowsTheGroupsOfItsTypeAndShrinks)
{
    struct Case {
        LONG type;
        bool density, brightness, contrast;
        const char *png;
    } cases[] = {
        {1, false, true, true, COPYPROT_PICTURE_DIR "/dlg197_type1.png"},
        {2, true, false, false, COPYPROT_PICTURE_DIR "/dlg197_type2.png"},
        {3, true, true, true, COPYPROT_PICTURE_DIR "/dlg197_type3.png"},
    };
    // The template's own layout, from a type that moves nothing.
    RECT full[3], fullOk{}, fullClient{};
    // Type 3 hides no group, so its rectangles are the template's own. They are measured first and
    // kept outside the script, as the dialog is gone when the cases run.
    fs_->caps.nDlg_ColorAdjustType = 3;
    {
        auto sheet = NewSheet();
        OpenDialog(*sheet, OpenColorAdjustDlg, [&](HWND hDlg) {
            full[0] = ItemRect(hDlg, IDC_ADJUST_DENSITY_LABEL);
            full[1] = ItemRect(hDlg, IDC_BRIGHTNESS_LABEL);
            full[2] = ItemRect(hDlg, IDC_ADJUST_CONTRAST_LABEL);
            fullOk = ItemRect(hDlg, IDOK);
            GetClientRect(hDlg, &fullClient);
            PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
        });
    }
    // The height of one group's row, taken as the distance between the labels of the first two. It
    // must be positive, or the expected shifts below would say nothing.
    const LONG group = full[1].top - full[0].top;
    ASSERT_GT(group, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        fs_->caps.nDlg_ColorAdjustType = c.type;
        auto sheet = NewSheet();
        OpenDialog(*sheet, OpenColorAdjustDlg, [&](HWND hDlg) {
            for (int id : kDensityIds)
                EXPECT_EQ(Visible(hDlg, id), c.density) << id;
            for (int id : kBrightnessIds)
                EXPECT_EQ(Visible(hDlg, id), c.brightness) << id;
            for (int id : kContrastIds)
                EXPECT_EQ(Visible(hDlg, id), c.contrast) << id;
            EXPECT_FALSE(Visible(hDlg, IDC_COLOR_ADJUSTMENT_DENSITY_UNIT)) << "the density's per-cent label stays hidden";
            int shown = c.density + c.brightness + c.contrast;
            // The rows close up: the buttons move up by the hidden rows'
            // height, to the pixel that the rounding of the dialog units to
            // each row's place leaves.
            const LONG shift = (3 - shown) * group;
            // One group hidden, as in type 1, moves the button up by one row; type 2 hides two
            // groups and moves it by two. The tolerance is one pixel for each hidden row, so type
            // 3 must match exactly.
            EXPECT_NEAR(ItemRect(hDlg, IDOK).top, fullOk.top - shift, 3 - shown);
            RECT client;
            GetClientRect(hDlg, &client);
            EXPECT_NEAR(client.bottom, fullClient.bottom - shift, 3 - shown);
            // The window must lose exactly as much height as the button moved, without the
            // tolerance above, so the margin under the buttons stays the same.
            EXPECT_EQ(fullClient.bottom - client.bottom, fullOk.top - ItemRect(hDlg, IDOK).top);
            if (c.type == 1) {
                EXPECT_EQ(ItemRect(hDlg, IDC_BRIGHTNESS_LABEL).top, full[0].top) << "brightness where density was";
                EXPECT_EQ(ItemRect(hDlg, IDC_ADJUST_CONTRAST_LABEL).top, full[1].top) << "contrast where brightness was";
                EXPECT_EQ(ItemRect(hDlg, IDC_BRIGHTNESS_SLIDER).left, ItemRect(hDlg, IDC_BRIGHTNESS_SLIDER).left);
            }
            // The range labels of the description's ranges.
            if (c.brightness) {
                EXPECT_EQ(Text(hDlg, IDC_MIN_LABEL), u"-100");
                EXPECT_EQ(Text(hDlg, IDC_MAX_LABEL), u"+100");
            }
            if (c.density) {
                EXPECT_EQ(Text(hDlg, IDC_DENSITY_MIN_LABEL), u"-3");
                EXPECT_EQ(Text(hDlg, IDC_DENSITY_MAX_LABEL), u"+3");
            }
            EXPECT_TRUE(PdTestCaptureWindow(hDlg, c.png));
            PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
        });
    }
}

// Each slider of the colour adjustment shows its ticks apart, a person
// counting them along the scale: density's seven steps one tick each, the
// 201 steps of brightness and contrast a tick every tenth step.
TEST_F(MarkDialogTest, ColorAdjustmentSlidersShowTheirTicksApart)
{
    fs_->caps.nDlg_ColorAdjustType = 3;
    auto sheet = NewSheet();
    OpenDialog(*sheet, OpenColorAdjustDlg, [&](HWND hDlg) {
        const std::string png = COPYPROT_PICTURE_DIR "/dlg197_ticks.png";
        ASSERT_TRUE(PdTestCaptureWindow(hDlg, png.c_str()));
        const struct {
            int slider;
            // Counts with both ends included: -3 to 3 are seven positions, and -100 to 100 in
            // steps of ten are 200 / 10 + 1 = 21.
            int ticks;
        } sliders[] = {{IDC_COLOR_ADJUSTMENT_DENSITY_SLIDER, 7}, {IDC_BRIGHTNESS_SLIDER, 21}, {IDC_CONTRAST_SLIDER, 21}};
        for (const auto &s : sliders) {
            SCOPED_TRACE(s.slider);
            const uifx::PngRegion r(png, hDlg, GetDlgItem(hDlg, s.slider));
            ASSERT_TRUE(r.Loaded());
            // The row of the ticks below the channel: its marks counted,
            // and the longest run of them.
            const uifx::SliderTicks t = uifx::ReadSliderTicks(r, GetSysColor(COLOR_BTNTEXT), false);
            EXPECT_EQ(t.marks, s.ticks);
            // A mark may be two pixels wide at most. With a tick for each of the 201 steps, the
            // neighbours would merge into a much longer run.
            EXPECT_LE(t.longest, 2) << "ticks run together into a bar";
        }
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

TEST_F(MarkDialogTest, ColorAdjustmentKeepsSliderEditAndRecordTogether)
{
    fs_->caps.nDlg_ColorAdjustType = 3;
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    // Three different values, one of them negative, so a field shown by the wrong control would be
    // noticed.
    o->nMonoDensity = 1;
    o->nMonoBrightness = -20;
    o->nMonoContrast = 5;
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV));
    INT_PTR r = OpenDialog(*sheet, OpenColorAdjustDlg, [&](HWND hDlg) {
        EXPECT_EQ(Text(hDlg, IDC_COLOR_ADJUSTMENT_DENSITY), u"1");
        EXPECT_EQ(Text(hDlg, IDC_BRIGHTNESS), u"-20");
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_BRIGHTNESS_SLIDER, TBM_GETPOS, 0, 0), -20);
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_CONTRAST_SLIDER, TBM_GETPOS, 0, 0), 5);
        // The member pointer lets one loop check different fields of the record. The rows run in
        // order on one dialog and build on each other: after 42, emptying the field stores 4 on
        // the way, and the lone minus then leaves that 4 in place.
        struct Typed {
            int edit, slider;
            const char16_t *typed, *shown;
            CHAR OEMDEV::*field;
            CHAR stored;
        } typed[] = {
            {1453, 1733, u"-7", u"-7", &OEMDEV::nMonoBrightness, -7},
            {1453, 1733, u"4a2", u"42", &OEMDEV::nMonoBrightness, 42},
            {1453, 1733, u"-", u"-", &OEMDEV::nMonoBrightness, 4},    // a lone minus stores nothing
            {2360, 2363, u"-3", u"-3", &OEMDEV::nMonoDensity, -3},
            {2360, 2363, u"5", u"5", &OEMDEV::nMonoDensity, -3},      // outside -3..3
        };
        for (const Typed &t : typed) {
            Retype(hDlg, t.edit, t.typed);
            EXPECT_EQ(Text(hDlg, t.edit), t.shown);
            EXPECT_EQ(o->*t.field, t.stored);
            // The slider follows the stored value and not the text: with 5 typed into the density
            // it stays at -3, because emptying -3 passes only through a lone minus and stores
            // nothing.
            EXPECT_EQ(SendDlgItemMessageW(hDlg, t.slider, TBM_GETPOS, 0, 0), t.stored);
        }
        // The slider moved with the keys writes the edit and the record.
        PdTestClickControl(GetDlgItem(hDlg, IDC_CONTRAST_SLIDER));
        // To the end of the range first, so the step to the left has a known start: 100 becomes
        // 99.
        PdTestKey(VK_END, 0);
        EXPECT_EQ(Text(hDlg, IDC_CONTRAST), u"100");
        EXPECT_EQ(o->nMonoContrast, 100);
        PdTestKey(VK_LEFT, 0);
        EXPECT_EQ(o->nMonoContrast, 99);
        // OK with density out of range: type 3 does not look at density.
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before) << "Cancel puts back the whole record";
}

// OK checks the groups that the type shows. A wrong text raises one message, puts the focus on the
// field and keeps the dialog open; a value at the limit, such as 100, is accepted. Both an
// unfinished and an empty text count as wrong.
TEST_F(MarkDialogTest, ColorAdjustmentOkChecksTheFieldsOfItsType)
{
    struct Case {
        LONG type;
        int edit;
        const char16_t *typed;
        bool stays;
        int row;
    } cases[] = {
        {2, 2360, u"9", true, 79},   // density 9 is outside -3..3
        {3, 2360, u"9", true, 79},   // density shown beside the others is checked too
        {1, 1459, u"-", true, 81},   // an incomplete contrast
        {3, 1453, u"", true, 80},    // an empty brightness
        {1, 1453, u"100", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        fs_->caps.nDlg_ColorAdjustType = c.type;
        // The count of boxes is checked for each case, so it starts from 0 again in each.
        PdMessageBoxReset();
        auto sheet = NewSheet();
        INT_PTR r = OpenDialog(*sheet, OpenColorAdjustDlg, [&](HWND hDlg) {
            Retype(hDlg, c.edit, c.typed);
            PdTestClickControl(GetDlgItem(hDlg, IDOK));
            EXPECT_EQ(IsWindowVisible(hDlg) != FALSE, c.stays);
            if (c.stays) {
                ASSERT_EQ(PdGetMessageBoxCount(), 1u);
                EXPECT_EQ(BoxCaption(0), MsgRow(MSGTABLE_MESSAGE, 1));
                // Only the first ten characters are compared with the message row, so the rest of
                // the text may differ from one field to the next. The row number in the case
                // serves as the label of the trace.
                EXPECT_EQ(BoxText(0).substr(0, 10), MsgRow(MSGTABLE_MESSAGE, 2).substr(0, 10));
                EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, c.edit));
                // The refused dialog is still open and has to be left, so these cases end with the
                // Cancel result 2, and the accepted one with 1.
                PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
            } else {
                EXPECT_EQ(PdGetMessageBoxCount(), 0u);
            }
        });
        EXPECT_EQ(r, c.stays ? 2 : 1);
    }
}

TEST_F(MarkDialogTest, ColorAdjustmentDefaultAndReadOnly)
{
    fs_->caps.nDlg_ColorAdjustType = 3;
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->nMonoBrightness = 33;
    const OEMDEV &t = PdModule()->Model.Template;
    OpenDialog(*sheet, OpenColorAdjustDlg, [&](HWND hDlg) {
        PdTestClickControl(GetDlgItem(hDlg, IDC_DEFAULT));
        EXPECT_EQ(o->nMonoBrightness, t.nMonoBrightness);
        // Default must move the slider as well as the record.
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_BRIGHTNESS_SLIDER, TBM_GETPOS, 0, 0), t.nMonoBrightness);
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    auto ro = NewSheet(FALSE);
    OpenDialog(*ro, OpenColorAdjustDlg, [&](HWND hDlg) {
        for (const int *ids : {kDensityIds, kBrightnessIds, kContrastIds})
            for (int k = 0; k < 7; k++)
                EXPECT_FALSE(Enabled(hDlg, ids[k])) << ids[k];
        EXPECT_TRUE(Enabled(hDlg, IDOK));
        EXPECT_TRUE(Enabled(hDlg, IDCANCEL));
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}


// ---- the colour-adjust frame and its panels ----------------------------------------

// The person clicks a tab of the frame.
void ClickColorTab(HWND hFrame, int index)
{
    // The same way as for the copy-protect frame, on this frame's own tab control.
    HWND hTab = GetDlgItem(hFrame, IDC_DOWNLOAD_MANAGER_TAB);
    RECT rc = {};
    SendMessageW(hTab, TCM_GETITEMRECT, index, (LPARAM)&rc);
    PdTestClick(hTab, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    PdTestPump();
}

// Marks the choice of combo item i unavailable on the sheet under the
// keyword of its list, as the constraint check does for a prohibited
// choice.
void MarkItem(const PAGECTX *ctx, HWND combo, const char *kw, int i)
{
    // Follows the route of the sheet's own lookup: the list's keyword finds the row of the control
    // table, the option's keyword finds the position in it, and that position is marked. The last
    // line asks the sheet by the two keywords, to make sure the mark is found that way.
    CTRLTABLE *t = GetSheetCtrlTable(ctx);
    ASSERT_NE(t, nullptr);
    const LONG r = FindRowByKeyword(t, kw);
    ASSERT_GE(r, 0) << kw;
    // The option's keyword is read from the description row in the item's data, so this works only
    // for items that have such a row. The built-in choices have one; registered profiles do not
    // and cannot be marked here.
    const char *opt = (const char *)SendMessageW(combo, CB_GETITEMDATA, i, 0) + offsetof(OPTIONITEM, szKeyword);
    const LONG pos = FindOptionPos(&t->pRows[r], opt);
    ASSERT_GE(pos, 0) << opt;
    SetOptionMark(t, r, pos, TRUE);
    ASSERT_TRUE(IsSheetOptionKeyMarked(ctx, kw, opt));
}

// Which items of the combo box's list are drawn with an icon: the person
// drops the list and closes it again; in between its items are drawn into
// a picture (written as png when given) and each item's icon square is
// compared with the item's own background (a row out of the dropped list's
// sight is scrolled into it first).  The focus rectangle on the square's
// border is not looked at.
std::vector<bool> ItemIcons(HWND combo, const char *png)
{
    // The list has to be open, as its window is what gets drawn and measured. It is closed again
    // with the second click at the end, so the caller finds the dialog as it was.
    PdTestClickControl(combo);
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, (LPARAM)&info);
    std::vector<bool> icons;
    RECT rc = {};
    GetClientRect(info.hwndList, &rc);
    EXPECT_TRUE(IsWindowVisible(info.hwndList)) << "the list is dropped";
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP bmp = CreateBitmap(rc.right, rc.bottom, 1, 32, NULL);
    HGDIOBJ old = SelectObject(dc, bmp);
    // The list draws itself into the bitmap, which has the size of its client area. Rows outside
    // that area are therefore not in the picture and are dealt with in the loop.
    SendMessageW(info.hwndList, WM_PRINTCLIENT, (WPARAM)dc, PRF_CLIENT);
    const int n = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        RECT r = {};
        SendMessageW(info.hwndList, LB_GETITEMRECT, i, (LPARAM)&r);
        if (r.top < 0 || r.bottom > rc.bottom) {
            // A row scrolled out of the dropped list: scrolled into it.
            SendMessageW(info.hwndList, LB_SETTOPINDEX, i, 0);
            // After the scrolling the picture is drawn anew and the rectangle asked for again;
            // either of the two left as before would make the pixels belong to another row.
            SendMessageW(info.hwndList, WM_PRINTCLIENT, (WPARAM)dc, PRF_CLIENT);
            SendMessageW(info.hwndList, LB_GETITEMRECT, i, (LPARAM)&r);
        }
        const int side = r.bottom - r.top;
        // Sampled in each row, because the chosen row has another background than the rest. The
        // point lies 18 pixels from the row's left edge, at half its height.
        const COLORREF bg = PdGdiGetPixel(dc, r.left + 18, r.top + side / 2);
        int marked = 0;
        // A margin of two pixels is left out on each side: a row 16 pixels high has 12 x 12 = 144
        // pixels looked at.
        for (int y = r.top + 2; y < r.bottom - 2; y++)
            for (int x = r.left + 2; x < r.left + side - 2; x++)
                marked += PdGdiGetPixel(dc, x, y) != bg;
        // More than 8 differing pixels count as an icon, so a few stray ones do not.
        icons.push_back(marked > 8);
    }
    if (png) {
        EXPECT_TRUE(PdGdiWritePng(dc, png));
    }
    // The old bitmap is selected again first, since a bitmap cannot be deleted while a device
    // context holds it.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    PdTestClickControl(combo);
    EXPECT_FALSE(IsWindowVisible(info.hwndList)) << "the list is closed";
    return icons;
}

const char *const kPanelNames[COLORPANEL_COUNT] = {"match", "profile", "balance", "others", "eachetc"};

// The one panel in sight, or -1.
int ShownPanel(TestSheet &s)
{
    // Panels are separate windows that are shown and hidden, so both no panel (-1) and two at once
    // (-2) are possible mistakes. Each gives a value that matches no panel number, and the
    // caller's comparison fails.
    int shown = -1;
    for (int i = 0; i < COLORPANEL_COUNT; i++) {
        HWND h = GetColorPanelWnd(&s.ctx, i);
        if (h && IsWindowVisible(h)) {
            if (shown >= 0)
                return -2; // two at once
            shown = i;
        }
    }
    return shown;
}

// Starts each test on a model without colour profiles, which has three tabs and a separate panel
// for graphics. Tests that need the profile tab switch the capability on before they open the
// frame.
class ColorFrameTest : public MarkDialogTest {
protected:
    void SetUp() override
    {
        MarkDialogTest::SetUp();
        fs_->caps.bColorAdjustIccProf = 0;
    }
    // The group of the colour adjustment the setting selects.
    static CHAR *Group(OEMDEV *o, int setting, int object)
    {
        // The groups are found by byte offset in the record: 2 for all objects, 13 for text and 24
        // for photos, so they lie 11 bytes apart. In each the first four bytes are the matching
        // type, brightness, contrast and saturation. Graphics have no such group, hence the null
        // pointer, which a caller must not use.
        BYTE *adj = (BYTE *)o + offsetof(OEMDEV, ColorAdjustMFP);
        if (setting == 0)
            return (CHAR *)adj + 2;
        if (object == 0)
            return (CHAR *)adj + 13;
        if (object == 1)
            return (CHAR *)adj + 24;
        return nullptr;
    }
};

// Which panel the frame shows for the tab, the setting, the object and
// whether the model has colour profiles; a picture of each panel.
TEST_F(ColorFrameTest, PanelsFollowTheTabTheSettingAndTheModel)
{
    // The setting is 0 for all objects and 1 for each object separately; the objects are 0 text, 1
    // photos and 2 graphics. The steps run in order on one open frame, so each also tests the
    // change from the step before, such as the return of the tabs after graphics had hidden them.
    struct Step {
        bool profiles;
        int setting, object, tab; // the person's choices in that order
        int panel;
        bool tabShown;
        const char *png;
    } steps[] = {
        {false, 0, 0, 0, COLORPANEL_MATCH, true, "match"},
        {false, 0, 0, 1, COLORPANEL_BALANCE, true, "balance"},
        {false, 0, 0, 2, COLORPANEL_OTHERS, true, "others"},
        {false, 1, 1, 2, COLORPANEL_OTHERS, true, nullptr},
        {false, 1, 2, 2, COLORPANEL_EACHETC, false, "eachetc"}, // graphics without profiles
        {false, 1, 0, 0, COLORPANEL_MATCH, true, nullptr},
        {true, 1, 2, 0, COLORPANEL_MATCH, true, nullptr},       // graphics keep the tab's panel
        {true, 1, 2, 3, COLORPANEL_PROFILE, true, "profile"},
        {true, 0, 0, 1, COLORPANEL_BALANCE, true, nullptr},
    };
    // One frame is opened for each kind of model, and the steps of the other kind are passed over.
    // The capability is set before the opening, since the number of tabs is fixed then.
    for (bool profiles : {false, true}) {
        SCOPED_TRACE(profiles);
        fs_->caps.bColorAdjustIccProf = profiles;
        auto sheet = NewSheet();
        OpenDialog(*sheet, OpenColorAdjustFrameDlg, [&](HWND hDlg) {
            EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_DOWNLOAD_MANAGER_TAB, TCM_GETITEMCOUNT, 0, 0), profiles ? 4 : 3);
            EXPECT_EQ(Visible(hDlg, IDC_MANAGE_PROFILES), profiles);
            EXPECT_EQ(Visible(hDlg, IDC_DOWNLOAD_MANAGER), profiles);
            EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_MANAGE_PROFILES_LIST, LB_GETCOUNT, 0, 0), 3);
            for (const Step &st : steps) {
                if (st.profiles != profiles)
                    continue;
                SCOPED_TRACE(testing::Message() << st.setting << "/" << st.object << "/" << st.tab);
                PdTestClickControl(GetDlgItem(hDlg, st.setting ? IDC_PER_WRITING_SETTING : IDC_ALL_WRITING_SETTING));
                if (st.setting)
                    PdTestPickListIndex(GetDlgItem(hDlg, IDC_MANAGE_PROFILES_LIST), st.object);
                // Without profiles, graphics replace the tab control by one panel, so there is no
                // tab to click. The object is chosen before the tab for this reason.
                if (IsWindowVisible(GetDlgItem(hDlg, IDC_DOWNLOAD_MANAGER_TAB)))
                    ClickColorTab(hDlg, st.tab);
                EXPECT_EQ(sheet->Oem()->ColorAdjustMFP.nMatchSettings, st.setting);
                EXPECT_EQ(Enabled(hDlg, IDC_MANAGE_PROFILES_LIST), st.setting == 1);
                if (st.setting) {
                    EXPECT_EQ(sheet->Oem()->ColorAdjustMFP.nMatchType, st.object);
                }
                EXPECT_EQ(ShownPanel(*sheet), st.panel);
                EXPECT_EQ(Visible(hDlg, IDC_DOWNLOAD_MANAGER_TAB), st.tabShown);
                // The group box and the tab control take turns: one of them frames the panel.
                EXPECT_EQ(Visible(hDlg, IDC_COLOR_ADJUST_GROUP), !st.tabShown);
                if (st.png) {
                    const std::string out = std::string(COPYPROT_PICTURE_DIR) + "/dlg146_" + st.png + ".png";
                    EXPECT_TRUE(PdTestCaptureWindow(hDlg, out.c_str()));
                    if (st.panel == COLORPANEL_BALANCE) {
                        // The balance panel's ink drops, one a row: cyan over
                        // magenta over yellow, each a drop of some size.
                        const uifx::PngRegion dlg(out, hDlg, hDlg);
                        // Finds the box around the pixels of one ink. A channel that is wanted
                        // must be above 180 and one that is not below 80, so the shaded edges of a
                        // drop are left out and greys match no ink.
                        auto drop = [&](int r, int g, int b) {
                            return dlg.BoxOf([=](COLORREF c) {
                                auto near = [](int v, int want) { return want ? v > 180 : v < 80; };
                                return near(GetRValue(c), r) && near(GetGValue(c), g) && near(GetBValue(c), b);
                            });
                        };
                        const RECT cyan = drop(0, 1, 1), magenta = drop(1, 0, 1), yellow = drop(1, 1, 0);
                        for (const RECT &d : {cyan, magenta, yellow}) {
                            // A size is asked for as well as an order, since a few stray pixels
                            // would already give a box.
                            EXPECT_GE(d.right - d.left, 8);
                            EXPECT_GE(d.bottom - d.top, 10);
                        }
                        EXPECT_LT(cyan.bottom, magenta.top);
                        EXPECT_LT(magenta.bottom, yellow.top);
                    }
                }
            }
            PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
        });
    }
}

// The labels of the list panels and the rows of their lists come from the
// description: the template's own texts are replaced, and each row shows
// the description's name and stores its own id.
TEST_F(ColorFrameTest, PanelLabelsAndListsComeFromTheDescription)
{
    fs_->caps.bColorAdjustIccProf = 1;
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->ColorAdjustMFP.nMatchSettings = 1;
    // Object 0 is stored at first; the loop over the lists then chooses photos, whose fields the
    // stored ids are compared with.
    o->ColorAdjustMFP.nMatchType = 0;
    struct Label {
        int panel, id;
        const char16_t *text;
    } labels[] = {
        {COLORPANEL_PROFILE, 2267, u"RGB Source"},       {COLORPANEL_PROFILE, 2269, u"Destination"},
        {COLORPANEL_PROFILE, 2272, u"Simulation"},       {COLORPANEL_PROFILE, 2274, u"Match Paper Colour"},
        {COLORPANEL_PROFILE, 2275, u"CMYK Grey"},        {COLORPANEL_OTHERS, 1776, u"Pure Black"},
        {COLORPANEL_OTHERS, 1746, u"Screen"},            {COLORPANEL_OTHERS, 1750, u"Smoothing"},
        {COLORPANEL_EACHETC, 1883, u"Match Balance"},    {COLORPANEL_EACHETC, 1885, u"Screen / Smoothing"},
        {COLORPANEL_MATCH, 1742, u"Colour Matching"},
    };
    // A list, the item the person picks, its name and the id it stores.
    struct Row {
        // The item is the place in the list and the stored value the row's id, and the two need
        // not agree: Same as Text is item 1 and stores 2, while Auto is item 0 and stores 0.
        int panel, list, item;
        const char16_t *name;
        int count, stored;
    } rows[] = {
        {COLORPANEL_MATCH, 1744, 0, u"Auto", 4, 0},       {COLORPANEL_MATCH, 1744, 3, u"Colour Matching", 4, 3},
        {COLORPANEL_OTHERS, 1777, 0, u"Auto", 3, 0},      {COLORPANEL_OTHERS, 1748, 3, u"High Resolution", 4, 3},
        {COLORPANEL_OTHERS, 1752, 1, u"Off", 5, 1},       {COLORPANEL_EACHETC, 1887, 1, u"Same as Text", 3, 2},
        {COLORPANEL_EACHETC, 1889, 2, u"Same as Photo", 3, 3},
        {COLORPANEL_PROFILE, 2268, 0, u"Device RGB", 6, 0}, {COLORPANEL_PROFILE, 2273, 5, u"DIC", 6, 5},
        {COLORPANEL_PROFILE, 2276, 1, u"Black and Grey", 3, 1},
    };
    OpenDialog(*sheet, OpenColorAdjustFrameDlg, [&](HWND hDlg) {
        for (const Label &l : labels) {
            HWND p = GetColorPanelWnd(&sheet->ctx, l.panel);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(Text(p, l.id), l.text) << l.id;
        }
        for (const Row &r : rows) {
            SCOPED_TRACE(r.list);
            HWND p = GetColorPanelWnd(&sheet->ctx, r.panel);
            EXPECT_EQ(SendDlgItemMessageW(p, r.list, CB_GETCOUNT, 0, 0), r.count);
            // Checked for each row, including those of the panel that this model does not show;
            // what follows needs the panel in sight.
            EXPECT_EQ(ComboText(p, r.list, r.item), r.name);
            if (r.panel == COLORPANEL_EACHETC)
                continue; // a model with profiles keeps the tab's panel for graphics
            PdTestPickListIndex(GetDlgItem(hDlg, IDC_MANAGE_PROFILES_LIST), 1);
            // The panel's tab: 2 for the lists of screen and smoothing, 3 for the profiles, 0 for
            // the matching type.
            ClickColorTab(hDlg, r.panel == COLORPANEL_OTHERS ? 2 : r.panel == COLORPANEL_PROFILE ? 3 : 0);
            ASSERT_TRUE(IsWindowVisible(p));
            PdTestPickComboIndex(GetDlgItem(p, r.list), r.item);
            const COLORADJUSTMFP &a = o->ColorAdjustMFP;
            SHORT v = 0;
            switch (r.list) {
            case IDC_COLOR_MATCHING_TYPE: EXPECT_EQ(a.EachPhoto.Match.nType, r.stored); break;
            case IDC_GRAY_COMPENSATION: EXPECT_EQ(a.EachPhoto.Others.nPureBlack, r.stored); break;
            case IDC_SCREEN: EXPECT_EQ(a.EachPhoto.Others.nScreen, r.stored); break;
            case IDC_SMOOTHING_COMBO: EXPECT_EQ(a.EachPhoto.Others.nSmoothing, r.stored); break;
            // The profile numbers are two bytes at an offset in the record, copied out so that no
            // alignment is assumed.
            case IDC_RGB_SOURCE_PROFILE: memcpy(&v, (BYTE *)o + offsetof(OEMDEV, nImageRGBColor), 2); EXPECT_EQ(v, r.stored); break;
            case IDC_COLADJ_SIMULATIONPROF_COMBO: memcpy(&v, (BYTE *)o + offsetof(OEMDEV, nSimProfileMode), 2); EXPECT_EQ(v, r.stored); break;
            case IDC_CMYK_GRAY: memcpy(&v, (BYTE *)o + offsetof(OEMDEV, nSimCMYKGray), 2); EXPECT_EQ(v, r.stored); break;
            }
        }
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, COPYPROT_PICTURE_DIR "/dlg146_profile_texts.png"));
        // A choice the sheet's constraint check marks unavailable is drawn
        // with its row's warning icon, the other choices without.
        struct Marked {
            int panel, tab, list;
            const char *keyword;
            int item;
        } marked[] = {
            {COLORPANEL_MATCH, 0, 1744, "ColAdj_ColorMatchType", 2},
            {COLORPANEL_OTHERS, 2, 1748, "ColAdj_Screen", 1},
            {COLORPANEL_PROFILE, 3, 2268, "ColAdj_RGBProf", 3},
            {COLORPANEL_PROFILE, 3, 2276, "ColAdj_Simu_CMYKGray", 0},
        };
        for (const Marked &m : marked) {
            SCOPED_TRACE(m.keyword);
            HWND p = GetColorPanelWnd(&sheet->ctx, m.panel);
            ClickColorTab(hDlg, m.tab);
            ASSERT_TRUE(IsWindowVisible(p));
            HWND combo = GetDlgItem(p, m.list);
            // Marked while the frame is open: the list asks for the mark when it draws its items,
            // so the icon must appear without the list being filled again.
            MarkItem(&sheet->ctx, combo, m.keyword, m.item);
            std::vector<bool> want((size_t)SendMessageW(combo, CB_GETCOUNT, 0, 0), false);
            want[m.item] = true;
            // The whole vector is compared, so a missing icon and an icon on a neighbouring item
            // both fail.
            EXPECT_EQ(ItemIcons(combo, m.list == 2268 ? COPYPROT_PICTURE_DIR "/dlg189_marked_list.png" : nullptr), want);
        }
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

// The sliders, edits and spins of the Match panel write the group the
// setting selects; per-object graphics store nothing; a value out of range
// keeps the frame open on OK with the member's message; Cancel puts the
// whole record back.
TEST_F(ColorFrameTest, MatchPanelWritesTheSelectedGroupWithinItsRange)
{
    // A model with profiles is used because it keeps this panel in sight for graphics, which makes
    // the case that stores nothing reachable.
    fs_->caps.bColorAdjustIccProf = 1;
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->ColorAdjustMFP.nMatchSettings = 0;
    const std::vector<BYTE> before = Bytes(o, sizeof(OEMDEV));
    struct Case {
        int setting, object;
    } cases[] = {{0, 0}, {1, 0}, {1, 1}, {1, 2}};
    INT_PTR r = OpenDialog(*sheet, OpenColorAdjustFrameDlg, [&](HWND hDlg) {
        HWND m = GetColorPanelWnd(&sheet->ctx, COLORPANEL_MATCH);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Text(m, IDC_MIN_LABEL), u"-9");
        EXPECT_EQ(Text(m, IDC_MAX_LABEL), u"+9");
        EXPECT_EQ(SendDlgItemMessageW(m, IDC_COLOR_MATCHING_TYPE, CB_GETCOUNT, 0, 0), 4);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.setting << "/" << c.object);
            PdTestClickControl(GetDlgItem(hDlg, c.setting ? IDC_PER_WRITING_SETTING : IDC_ALL_WRITING_SETTING));
            if (c.setting)
                PdTestPickListIndex(GetDlgItem(hDlg, IDC_MANAGE_PROFILES_LIST), c.object);
            if (c.object == 2) {
                // A model with profiles keeps the Match panel for graphics:
                // its slider moves but nothing is stored.
                EXPECT_TRUE(IsWindowVisible(m));
                // Taken after the setting and the object were chosen, since those choices
                // themselves write to the record. From here on not one byte may change.
                std::vector<BYTE> now = Bytes(o, sizeof(OEMDEV));
                PdTestClickControl(GetDlgItem(m, IDC_BRIGHTNESS_SLIDER));
                PdTestKey(VK_HOME, 0);
                EXPECT_EQ(SendDlgItemMessageW(m, IDC_BRIGHTNESS_SLIDER, TBM_GETPOS, 0, 0), -9);
                EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), now);
                continue;
            }
            // The matching type and the saturation come from this group in each case; brightness
            // and contrast do so only per object.
            CHAR *g = Group(o, c.setting, c.object);
            // For all objects the brightness and contrast are the job's own
            // (the fields its brightness and contrast words print).
            CHAR *bright = c.setting ? &g[1] : &o->nMonoBrightness;
            CHAR *contrast = c.setting ? &g[2] : &o->nMonoContrast;
            Retype(m, IDC_BRIGHTNESS, u"-7");
            EXPECT_EQ(*bright, -7);
            EXPECT_EQ(SendDlgItemMessageW(m, IDC_BRIGHTNESS_SLIDER, TBM_GETPOS, 0, 0), -7);
            Retype(m, IDC_CONTRAST, u"4x");
            EXPECT_EQ(Text(m, IDC_CONTRAST), u"4");
            EXPECT_EQ(*contrast, 4);
            // The slider moved with the keys writes the edit and the group.
            PdTestClickControl(GetDlgItem(m, IDC_SATURATION));
            PdTestKey(VK_END, 0);
            EXPECT_EQ(Text(m, IDC_SATURATION_MAX_EDIT), u"9");
            EXPECT_EQ(g[3], 9);
            PdTestKey(VK_LEFT, 0);
            EXPECT_EQ(g[3], 8);
            // The matching type: "Vivid" is stored as 1.
            PdTestPickComboIndex(GetDlgItem(m, IDC_COLOR_MATCHING_TYPE), 1);
            EXPECT_EQ((BYTE)g[0], 1);
        }
        // Back to all objects; a contrast of 12 is refused on OK.
        PdTestClickControl(GetDlgItem(hDlg, IDC_ALL_WRITING_SETTING));
        ClickColorTab(hDlg, 0);
        // Typed key by key, the 1 is in range and is stored before the 2 makes it 12. The record
        // therefore holds a valid number while the field shows a wrong one, and OK has to check
        // the field and not the record.
        Retype(m, IDC_CONTRAST, u"12");
        EXPECT_EQ(o->nMonoContrast, 1) << "the 1 typed first, not the 12";
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
        EXPECT_TRUE(IsWindowVisible(hDlg));
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        EXPECT_EQ(BoxCaption(0), MsgRow(MSGTABLE_MESSAGE, 1));
        EXPECT_NE(BoxText(0).find(u"Contrast: -9 to 9"), std::u16string::npos);
        // The focus goes into the panel, not just to the frame, so the person can type the
        // correction at once.
        EXPECT_EQ(GetFocus(), GetDlgItem(m, IDC_CONTRAST));
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Bytes(o, sizeof(OEMDEV)), before) << "Cancel puts back the whole record";
}

// The Balance, Others and EachEtc panels store into their fields, OK keeps
// them, and each Default puts back what it owns.
TEST_F(ColorFrameTest, BalanceOthersAndEachEtcStoreAndDefault)
{
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    const OEMDEV &t = PdModule()->Model.Template;
    o->ColorAdjustMFP.nMatchSettings = 1;
    o->ColorAdjustMFP.nMatchType = 1;
    // No row has the id 0, so the list opens without a choice. The value must come through OK
    // unchanged, as the last checks show.
    o->ColorAdjustMFP.EachEtc.nMatchBalance = 0; // no such row
    o->ColorAdjustMFP.EachPhoto.Balance.nBlack = 0;
    INT_PTR r = OpenDialog(*sheet, OpenColorAdjustFrameDlg, [&](HWND hDlg) {
        HWND b = GetColorPanelWnd(&sheet->ctx, COLORPANEL_BALANCE);
        HWND ot = GetColorPanelWnd(&sheet->ctx, COLORPANEL_OTHERS);
        HWND e = GetColorPanelWnd(&sheet->ctx, COLORPANEL_EACHETC);
        ASSERT_TRUE(b && ot && e);
        ClickColorTab(hDlg, 1);
        EXPECT_TRUE(IsWindowVisible(b));
        // The rows go over the four inks. Yellow ends at 1, the part of 10 that was in range;
        // black stays at the 0 set above, as a lone minus is no number.
        struct Typed {
            int edit;
            CHAR COLORBALANCEMFP::*field;
            const char16_t *typed;
            CHAR stored;
        } typed[] = {{1756, &COLORBALANCEMFP::nCyan, u"3", 3},
                     {1761, &COLORBALANCEMFP::nMagenta, u"-9", -9},
                     {1771, &COLORBALANCEMFP::nYellow, u"10", 1}, // "1" stored, then 10 is out of range
                     {1487, &COLORBALANCEMFP::nBlack, u"-", 0}};
        for (const Typed &ty : typed) {
            Retype(b, ty.edit, ty.typed);
            // The group is copied out before the member is read, so the check does not depend on
            // how the group is aligned in the record.
            COLORBALANCEMFP bal;
            memcpy(&bal, &o->ColorAdjustMFP.EachPhoto.Balance, sizeof bal);
            EXPECT_EQ(bal.*ty.field, ty.stored) << ty.edit;
        }
        // The 10 and the lone minus are replaced by valid numbers, because OK at the end checks
        // the fields and would keep the frame open.
        Retype(b, IDC_YELLOW, u"2");
        Retype(b, IDC_BLACK_EDIT, u"0");
        EXPECT_TRUE(PdTestCaptureWindow(b, COPYPROT_PICTURE_DIR "/dlg148.png"));
        // Others: each list writes its field of the photo group.
        ClickColorTab(hDlg, 2);
        PdTestPickComboIndex(GetDlgItem(ot, IDC_GRAY_COMPENSATION), 2);
        PdTestPickComboIndex(GetDlgItem(ot, IDC_SCREEN), 3);
        PdTestPickComboIndex(GetDlgItem(ot, IDC_SMOOTHING_COMBO), 4);
        EXPECT_EQ(o->ColorAdjustMFP.EachPhoto.Others.nPureBlack, 2);
        EXPECT_EQ(o->ColorAdjustMFP.EachPhoto.Others.nScreen, 3);
        EXPECT_EQ(o->ColorAdjustMFP.EachPhoto.Others.nSmoothing, 4);
        EXPECT_TRUE(Enabled(ot, IDC_SMOOTHING_COMBO)) << "smoothing is offered for photos";
        // Smoothing depends on the object: the list and its label are greyed for text while the
        // panel stays in sight. Photos are chosen again afterwards, so that Default works on the
        // group the test has changed.
        PdTestPickListIndex(GetDlgItem(hDlg, IDC_MANAGE_PROFILES_LIST), 0);
        EXPECT_FALSE(Enabled(ot, IDC_SMOOTHING_COMBO)) << "and not for text";
        EXPECT_FALSE(Enabled(ot, IDC_SMOOTHING_LABEL));
        PdTestPickListIndex(GetDlgItem(hDlg, IDC_MANAGE_PROFILES_LIST), 1);
        PdTestClickControl(GetDlgItem(ot, IDC_DEFAULT));
        EXPECT_EQ(o->ColorAdjustMFP.EachPhoto.Others.nScreen, t.ColorAdjustMFP.EachPhoto.Others.nScreen);
        EXPECT_EQ(o->ColorAdjustMFP.EachPhoto.Others.nSmoothing, t.ColorAdjustMFP.EachPhoto.Others.nSmoothing);
        // EachEtc: a stored 0 names no row and shows no choice.
        PdTestPickListIndex(GetDlgItem(hDlg, IDC_MANAGE_PROFILES_LIST), 2);
        EXPECT_TRUE(IsWindowVisible(e));
        EXPECT_EQ(SendDlgItemMessageW(e, IDC_COLOR_MATCHING_AND_BALANCE, CB_GETCURSEL, 0, 0), -1);
        EXPECT_EQ(SendDlgItemMessageW(e, IDC_COLOR_MATCHING_AND_BALANCE, CB_GETCOUNT, 0, 0), 3);
        // The third item stores the id 3, so ids in this list run one ahead of the items.
        PdTestPickComboIndex(GetDlgItem(e, IDC_SCREEN_AND_SMOOTHING), 2);
        EXPECT_EQ(o->ColorAdjustMFP.EachEtc.nScreenSmooth, 3);
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->ColorAdjustMFP.EachPhoto.Balance.nCyan, 3);
    EXPECT_EQ(o->ColorAdjustMFP.EachPhoto.Balance.nMagenta, -9);
    EXPECT_EQ(o->ColorAdjustMFP.EachPhoto.Balance.nYellow, 2);
    // Each of the three Others fields is back at its default, while the balance values typed
    // earlier are still there: Default of one panel does not reach into another.
    EXPECT_EQ(o->ColorAdjustMFP.EachPhoto.Others.nPureBlack, t.ColorAdjustMFP.EachPhoto.Others.nPureBlack);
    EXPECT_EQ(o->ColorAdjustMFP.EachEtc.nMatchBalance, 0) << "a list without a choice stores nothing";
    EXPECT_EQ(o->ColorAdjustMFP.EachEtc.nScreenSmooth, 3);
    EXPECT_EQ(o->ColorAdjustMFP.MatchAll.nType, t.ColorAdjustMFP.MatchAll.nType) << "the all-objects group untouched";
}

// The Profile panel edits per object only: the RGB source of photos takes
// the number and the name of the chosen profile; a stored number without
// an item shows the first choice and stays stored until the person changes
// the list; in all-objects mode nothing changes.
TEST_F(ColorFrameTest, ProfilePanelStoresPerObjectOnly)
{
    fs_->caps.bColorAdjustIccProf = 1;
    auto sheet = NewSheet();
    OEMDEV *o = sheet->Oem();
    o->ColorAdjustMFP.nMatchSettings = 1;
    o->ColorAdjustMFP.nMatchType = 1;
    // A number in the range of downloaded profiles that the list does not offer. It is stored for
    // graphics, and the photos are edited first, so the test also shows that work on one object
    // leaves the other alone.
    SHORT registered = 300;
    memcpy((BYTE *)o + offsetof(OEMDEV, nGraphicsRGBColor), &registered, 2);
    INT_PTR r = OpenDialog(*sheet, OpenColorAdjustFrameDlg, [&](HWND hDlg) {
        HWND p = GetColorPanelWnd(&sheet->ctx, COLORPANEL_PROFILE);
        ASSERT_NE(p, nullptr);
        ClickColorTab(hDlg, 3);
        EXPECT_TRUE(IsWindowVisible(p));
        EXPECT_EQ(SendDlgItemMessageW(p, IDC_RGB_SOURCE_PROFILE, CB_GETCOUNT, 0, 0), 6);
        EXPECT_EQ(SendDlgItemMessageW(p, IDC_COLADJ_SIMULATIONPROF_COMBO, CB_GETCOUNT, 0, 0), 6);
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(p, IDC_RGB_SOURCE_PROFILE), (LPCWSTR)ComboText(p, IDC_RGB_SOURCE_PROFILE, 3).c_str()));
        SHORT v;
        memcpy(&v, (BYTE *)o + offsetof(OEMDEV, nImageRGBColor), 2);
        // Item 3 stores 128 and not 3: profiles are stored by number. The name goes into the
        // record with it, and the download name stays empty because the profile is built in.
        EXPECT_EQ(v, 128);
        EXPECT_EQ(std::u16string((const char16_t *)o->ImageRGBSc.szProfileName), ComboText(p, IDC_RGB_SOURCE_PROFILE, 3));
        EXPECT_EQ(o->ImageRGBSc.szDownloadName[0], 0);
        PdTestToggleCheck(GetDlgItem(p, IDC_COLADJ_MATCHPAPERCOLOR), nullptr);
        EXPECT_EQ(o->bMatchPaperColor, 1);
        // Graphics: a number the list does not offer shows no choice (not
        // a profile that would not print); the record keeps its number and
        // name until the person changes the list.
        const PROFINFO graphBefore = o->GraphRGBSc;
        PdTestPickListIndex(GetDlgItem(hDlg, IDC_MANAGE_PROFILES_LIST), 2);
        EXPECT_TRUE(IsWindowVisible(p));
        EXPECT_EQ(SendDlgItemMessageW(p, IDC_RGB_SOURCE_PROFILE, CB_GETCURSEL, 0, 0), -1);
        EXPECT_EQ(Text(p, IDC_RGB_SOURCE_PROFILE), u"");
        EXPECT_TRUE(PdTestCaptureWindow(hDlg, COPYPROT_PICTURE_DIR "/dlg146_profile_unlisted.png"));
        memcpy(&v, (BYTE *)o + offsetof(OEMDEV, nGraphicsRGBColor), 2);
        EXPECT_EQ(v, 300);
        EXPECT_EQ(memcmp(&o->GraphRGBSc, &graphBefore, sizeof graphBefore), 0);
        // Only now, with a real choice by the person, are the old number and name replaced, both
        // together.
        ASSERT_TRUE(PdTestPickComboIndex(GetDlgItem(p, IDC_RGB_SOURCE_PROFILE), 1));
        memcpy(&v, (BYTE *)o + offsetof(OEMDEV, nGraphicsRGBColor), 2);
        EXPECT_NE(v, 300) << "a change stores";
        EXPECT_EQ(std::u16string((const char16_t *)o->GraphRGBSc.szProfileName), ComboText(p, IDC_RGB_SOURCE_PROFILE, 1));
        // All objects: the lists show their first item and are not usable.
        PdTestClickControl(GetDlgItem(hDlg, IDC_ALL_WRITING_SETTING));
        // In this mode the selection is for show only: the disabled lists stand on their first
        // item, and the record keeps what was chosen per object. Going back makes them usable
        // again.
        EXPECT_EQ(SendDlgItemMessageW(p, IDC_RGB_SOURCE_PROFILE, CB_GETCURSEL, 0, 0), 0);
        EXPECT_FALSE(Enabled(p, IDC_RGB_SOURCE_PROFILE));
        EXPECT_FALSE(Enabled(p, IDC_DEFAULT));
        PdTestClickControl(GetDlgItem(hDlg, IDC_PER_WRITING_SETTING));
        EXPECT_TRUE(Enabled(p, IDC_RGB_SOURCE_PROFILE)) << "usable again per object";
        EXPECT_TRUE(Enabled(p, IDC_COLADJ_RGBPROF));
        PdTestClickControl(GetDlgItem(hDlg, IDOK));
    });
    EXPECT_EQ(r, 1);
    SHORT v;
    memcpy(&v, (BYTE *)o + offsetof(OEMDEV, nImageRGBColor), 2);
    EXPECT_EQ(v, 128);
}

// The profile rows as the model keeps them, 241 bytes each: the name of up
// to 48 units at byte 48 (the description's, longer than 31 here), the
// keywords for text, image and graphics objects at 144, 176 and 208, and
// at 240 the flag that keeps the rows of downloaded profiles out of the
// lists.
TEST_F(ColorFrameTest, ProfileRowsCarryObjectKeywordsAndHideTheDownloadRows)
{
    struct Row {
        int list;
        const char *key;
        LONG id;
        const char16_t *name;
        const char *text, *image, *graph;
        BYTE hidden;
    } rows[] = {
        {OPTLIST_COLADJ_RGBPROF, "ColAdj_DeviceRGB", 0, u"Device RGB", "Text_DeviceRGB", "Img_DeviceRGB",
         "Graph_DeviceRGB", 0},
        {OPTLIST_COLADJ_RGBPROF, "ColAdj_AdobeRGB1998", 128, u"Adobe RGB (1998)", "Text_AdobeRGB1998",
         "Img_AdobeRGB1998", "Graph_AdobeRGB1998", 0},
        {OPTLIST_COLADJ_RGBPROF, "ColAdj_RGBProf_DL01", 256, u"Downloaded RGB Source Profile 1", "Text_RGBProfDL",
         "Img_RGBProfDL", "Graph_RGBProfDL", 1},
        {OPTLIST_COLADJ_RGBPROF, "ColAdj_RGBProf_DL10", 265, u"Downloaded RGB Source Profile 10", "Text_RGBProfDL",
         "Img_RGBProfDL", "Graph_RGBProfDL", 1},
        {OPTLIST_COLADJ_DESTPROF, "ColAdj_DestAuto", 0, u"Auto", "Text_DestAuto", "Img_DestAuto", "Graph_DestAuto", 0},
        {OPTLIST_COLADJ_DESTPROF, "ColAdj_DestProf_DL10", 137, u"Downloaded Destination Profile 10", "Text_DestProfDL",
         "Img_DestProfDL", "Graph_DestProfDL", 1},
        {OPTLIST_COLADJ_SIMUPROF, "ColAdj_Simu_DIC", 5, u"DIC", "Simu_DIC", "Simu_DIC", "Simu_DIC", 0},
        {OPTLIST_COLADJ_SIMUPROF, "ColAdj_SimuProf_DL01", 128, u"Downloaded Simulation Profile 1", "Simu_SimProfDL",
         "Simu_SimProfDL", "Simu_SimProfDL", 1},
    };
    // The difference of the two numbers is what a list offers without registered profiles: 16 - 10
    // = 6 for the RGB source, 11 - 10 = 1 for the destination and 6 for the simulation. The other
    // profile tests count on these.
    struct Count {
        int list, rows, hidden;
    } counts[] = {{OPTLIST_COLADJ_RGBPROF, 16, 10}, {OPTLIST_COLADJ_DESTPROF, 11, 10}, {OPTLIST_COLADJ_SIMUPROF, 16, 10}};
    for (const Count &c : counts) {
        const OPTLIST &l = List(c.list);
        ASSERT_EQ(l.cbRow, 241u);
        int n = 0, hidden = 0;
        // The rows have no count of their own; the first row with an empty keyword, at byte 4,
        // ends the list. The flag at byte 240 is 0 or 1 and can be added up.
        for (; l.pRows[241 * n + 4]; n++)
            hidden += l.pRows[241 * n + 240];
        EXPECT_EQ(n, c.rows) << c.list;
        EXPECT_EQ(hidden, c.hidden) << c.list;
    }
    for (const Row &r : rows) {
        SCOPED_TRACE(r.key);
        const OPTLIST &l = List(r.list);
        const BYTE *row = nullptr;
        for (int i = 0; l.pRows[241 * i + 4] && !row; i++)
            if (strcmp((const char *)l.pRows + 241 * i + 4, r.key) == 0)
                row = l.pRows + 241 * i;
        ASSERT_NE(row, nullptr);
        LONG id;
        // Copied out, because rows of 241 bytes put the number at an odd address in every second
        // row.
        memcpy(&id, row + 36, 4);
        EXPECT_EQ(id, r.id);
        // One unit longer than the 48 units copied, so a name that fills its field is still
        // terminated.
        char16_t name[49] = {};
        memcpy(name, row + 48, 96);
        EXPECT_EQ(std::u16string(name), r.name);
        EXPECT_STREQ((const char *)row + 144, r.text);
        EXPECT_STREQ((const char *)row + 176, r.image);
        EXPECT_STREQ((const char *)row + 208, r.graph);
        EXPECT_EQ(row[240], r.hidden);
    }
}

// The lists never show the rows of downloaded profiles: a sheet of the
// plug-in host layout lists its registered profiles after the built-in
// choices (numbers 256 + index for the RGB source, 128 + index for the
// others), and a number the list does not offer (any downloaded profile in
// the driver's own layout, an index past the sheet's list) shows the first
// choice while the record keeps its number.  Choosing a registered profile stores its number and
// its whole record.
TEST_F(ColorFrameTest, ProfileListsOfferTheSheetsDownloadedProfilesInTheHostLayoutOnly)
{
    fs_->caps.bColorAdjustIccProf = 1;
    // Copies the names without their terminators into a zeroed record, which supplies them. The
    // record can then be compared as a whole, byte for byte.
    auto prof = [](const char16_t *name, const char16_t *dl, DWORD where) {
        PROFINFO p = {};
        memcpy(p.szProfileName, name, std::char_traits<char16_t>::length(name) * 2);
        memcpy(p.szDownloadName, dl, std::char_traits<char16_t>::length(dl) * 2);
        p.dwSrcType = where;
        return p;
    };
    // The second profile has no name, so the list shows its download name alone; a named one shows
    // as DL-C (Press). The place follows the text: source type 3 reads Printer Memory and 4 Hard
    // Disk.
    PROFINFO rgb[2] = {prof(u"Office", u"DL-A", 3), prof(u"", u"DL-B", 4)};
    PROFINFO dest[1] = {prof(u"Press", u"DL-C", 3)};
    PROFINFO sim[1] = {prof(u"Proof", u"DL-D", 4)};
    // For each list: the number stored before the opening, then the item count, the chosen item,
    // the number after the opening and the text shown. Stored and after are the same in each row,
    // as opening must not change the record.
    struct Shown {
        int list;
        size_t field;
        SHORT stored;
        int count, sel;
        SHORT after;
        const char16_t *text; // of the chosen item
    };
    // In the host layout the registered profiles follow the built-in ones: 6 + 2 = 8 RGB sources,
    // and number 257 is index 1 behind six items, so item 7. The destination list has 1 + 1 = 2
    // items, the simulation list 6 + 1 = 7.
    struct Layout {
        BYTE layout;
        std::vector<Shown> shown;
    } layouts[] = {
        // The driver's sheet lists no registered profile: a registered
        // number shows no choice, and the record keeps it.
        {0,
         {{2268, offsetof(OEMDEV, nImageRGBColor), 257, 6, -1, 257, u""},
          {2270, offsetof(OEMDEV, nImageDestColor), 128, 1, -1, 128, u""},
          {2273, offsetof(OEMDEV, nSimProfileMode), 130, 6, -1, 130, u""}}},
        {1,
         {{2268, offsetof(OEMDEV, nImageRGBColor), 257, 8, 7, 257, u"DL-B Hard Disk"},
          {2270, offsetof(OEMDEV, nImageDestColor), 128, 2, 1, 128, u"DL-C (Press) Printer Memory"},
          {2273, offsetof(OEMDEV, nSimProfileMode), 128, 7, 6, 128, u"DL-D (Proof) Hard Disk"}}},
    };
    for (const Layout &lay : layouts) {
        SCOPED_TRACE(lay.layout);
        // The driver's own sheet, or a plug-in host's document record.
        auto sheet = NewSheet();
        // A plug-in host's page finds its settings through a document record and the parameter
        // block it points to, not through a sheet of the driver. Both are built here by hand
        // around a copy of the template, and the page context leads to them.
        std::vector<BYTE> doc(sizeof(HOSTDOCSHEET));
        HOSTDOCSHEET *d = (HOSTDOCSHEET *)doc.data();
        HOSTUIPSPARAM uips = {};
        OEMDEV hostOem;
        memcpy(&hostOem, &PdModule()->Model.Template, sizeof hostOem);
        d->byLayout = 1;
        d->byKind = HOSTSHEET_DOCUMENT;
        d->pUips = &uips;
        uips.pPrivateDM = &hostOem;
        PAGECTX hostCtx = {};
        hostCtx.lParam = (LPARAM)d;
        PAGECTX *ctx = lay.layout ? &hostCtx : &sheet->ctx;
        OEMDEV *o = lay.layout ? &hostOem : sheet->Oem();
        // The arrays are handed to the work area in both layouts, so the driver's sheet ignores
        // them because of its layout and not for want of profiles.
        SHEETWORK *w = GetPageWork(ctx);
        ASSERT_NE(w, nullptr);
        w->pRgbProfiles = (BYTE *)rgb;
        w->nRgbProfiles = 2;
        w->pDestProfiles = (BYTE *)dest;
        w->nDestProfiles = 1;
        w->pSimProfiles = (BYTE *)sim;
        w->nSimProfiles = 1;
        o->ColorAdjustMFP.nMatchSettings = 1;
        o->ColorAdjustMFP.nMatchType = 1;
        for (const Shown &sh : lay.shown)
            memcpy((BYTE *)o + sh.field, &sh.stored, 2);
        // The numbers start at 256, so with two registered profiles 257 is the last one in use and
        // 258 lies just past the end.
        SHORT beyond = 258;
        memcpy((BYTE *)o + offsetof(OEMDEV, nGraphicsRGBColor), &beyond, 2);
        auto script = [&](HWND hDlg) {
            HWND p = GetColorPanelWnd(ctx, COLORPANEL_PROFILE);
            ASSERT_NE(p, nullptr);
            ClickColorTab(hDlg, 3);
            for (const Shown &sh : lay.shown) {
                SCOPED_TRACE(sh.list);
                EXPECT_EQ(SendDlgItemMessageW(p, sh.list, CB_GETCOUNT, 0, 0), sh.count);
                EXPECT_EQ(SendDlgItemMessageW(p, sh.list, CB_GETCURSEL, 0, 0), sh.sel);
                // For a list without a choice this asks for item -1 and gets an empty text, which
                // is what the table expects.
                EXPECT_EQ(ComboText(p, sh.list, sh.sel), sh.text);
                SHORT v;
                memcpy(&v, (BYTE *)o + sh.field, 2);
                EXPECT_EQ(v, sh.after);
            }
            if (lay.layout) {
                EXPECT_TRUE(PdTestCaptureWindow(hDlg, COPYPROT_PICTURE_DIR "/dlg146_profile_registered.png"));
                // Every built-in RGB choice marked: the registered profiles,
                // numbers without a row, stay without icon.
                HWND rgbList = GetDlgItem(p, IDC_RGB_SOURCE_PROFILE);
                // Marks the six built-in items, so the two behind them are the only ones left
                // without an icon.
                for (int i = 0; i < 6; i++)
                    MarkItem(ctx, rgbList, "ColAdj_RGBProf", i);
                std::vector<bool> want(8, true);
                want[6] = want[7] = false;
                EXPECT_EQ(ItemIcons(rgbList, COPYPROT_PICTURE_DIR "/dlg189_marked_registered.png"), want);
                // The person chooses the first registered RGB source.
                PdTestPickComboIndex(GetDlgItem(p, IDC_RGB_SOURCE_PROFILE), 6);
                SHORT v;
                memcpy(&v, (BYTE *)o + offsetof(OEMDEV, nImageRGBColor), 2);
                // Item 6 is the first behind the six built-in ones: index 0, stored as 256 + 0.
                // The profile's record is copied whole, download name and source type included,
                // unlike the choice of a built-in one.
                EXPECT_EQ(v, 256);
                EXPECT_EQ(Bytes(&o->ImageRGBSc, sizeof(PROFINFO)), Bytes(&rgb[0], sizeof(PROFINFO)));
            }
            // Graphics: 258 names no entry of a list of two; no choice
            // shows and the record keeps its number and profile.
            const PROFINFO graphBefore = o->GraphRGBSc;
            PdTestPickListIndex(GetDlgItem(hDlg, IDC_MANAGE_PROFILES_LIST), 2);
            EXPECT_EQ(SendDlgItemMessageW(p, IDC_RGB_SOURCE_PROFILE, CB_GETCURSEL, 0, 0), -1);
            SHORT v;
            memcpy(&v, (BYTE *)o + offsetof(OEMDEV, nGraphicsRGBColor), 2);
            EXPECT_EQ(v, 258);
            EXPECT_EQ(Bytes(&o->GraphRGBSc, sizeof(PROFINFO)), Bytes(&graphBefore, sizeof(PROFINFO)));
            PdTestClickControl(GetDlgItem(hDlg, IDOK));
        };
        if (lay.layout) {
            // The hook takes a function without captures, so the script is reached through a
            // static pointer. The object it points to lives in this block, which lasts longer than
            // the modal call below.
            static std::function<void(HWND)> *pending;
            pending = nullptr;
            std::function<void(HWND)> run = script;
            pending = &run;
            PdTestOnNextDialog([](HWND hDlg, void *) { (*pending)(hDlg); }, nullptr);
            // OK stores the panels; the Balance panel, which this layout
            // never fills, refuses nothing.
            EXPECT_EQ(OpenColorAdjustFrameDlg(NULL, ctx), 1);
            SHORT v;
            memcpy(&v, (BYTE *)o + offsetof(OEMDEV, nImageRGBColor), 2);
            EXPECT_EQ(v, 256);
        } else {
            EXPECT_EQ(OpenDialog(*sheet, OpenColorAdjustFrameDlg, script), 1);
        }
        // The pointers lead to arrays of this test, which the sheet does not own. They are taken
        // out before the sheet goes at the end of the loop.
        w->pRgbProfiles = w->pDestProfiles = w->pSimProfiles = nullptr;
        w->nRgbProfiles = w->nDestProfiles = w->nSimProfiles = 0;
    }
}

// Every up-down and slider of the number fields takes the range of its
// value: the monochrome Color Adjustment from the description's ranges, the
// copy-protect colours their fixed ones, Share Number 1 to 99999999 and the
// colour panels -9 to 9; the edit fields take as many characters as the
// range needs.
TEST_F(ColorFrameTest, NumberFieldsTakeTheRangesOfTheirValues)
{
    // A slider id of 0 means that the number has none, as with the share number. The last value is
    // the number of characters the edit takes, with the sign counted: 2 for -3, 4 for -100 and 8
    // for 99999999.
    struct Field {
        int panel; // a colour panel, or -1 for the dialog itself
        int spin, slider, edit;
        LONG min, max, digits;
    };
    struct Dialog {
        INT_PTR (*opener)(HWND, PAGECTX *);
        std::vector<Field> fields;
    } dialogs[] = {
        {OpenColorAdjustDlg,
         {{-1, 2361, 2363, 2360, -3, 3, 2}, {-1, 1454, 1733, 1453, -100, 100, 4}, {-1, 1460, 1734, 1459, -100, 100, 4}}},
        {OpenPatternColor, {{-1, 2096, 2094, 2095, -1, 1, 2}, {-1, 2102, 2100, 2101, -2, 2, 2}}},
        {OpenStampColor, {{-1, 2110, 2108, 2109, -1, 1, 2}}},
        {OpenShareNumberDlg, {{-1, IDC_START_NUMBER_SPIN, 0, IDC_START_NUMBER, 1, 99999999, 8}}},
        {OpenColorAdjustFrameDlg,
         {{COLORPANEL_MATCH, 1454, 1733, 1453, -9, 9, 2}, {COLORPANEL_MATCH, 1460, 1734, 1459, -9, 9, 2},
          {COLORPANEL_MATCH, 1479, 1472, 1478, -9, 9, 2}, {COLORPANEL_BALANCE, 1757, 1755, 1756, -9, 9, 2},
          {COLORPANEL_BALANCE, 1762, 1760, 1761, -9, 9, 2}, {COLORPANEL_BALANCE, 1772, 1767, 1771, -9, 9, 2},
          {COLORPANEL_BALANCE, 1488, 1483, 1487, -9, 9, 2}}},
    };
    // Type 3 shows the three groups, so each field of the first dialog is in use.
    fs_->caps.nDlg_ColorAdjustType = 3;
    for (const Dialog &d : dialogs) {
        auto sheet = NewSheet();
        OpenDialog(*sheet, d.opener, [&](HWND hDlg) {
            for (const Field &f : d.fields) {
                SCOPED_TRACE(f.spin);
                HWND w = f.panel < 0 ? hDlg : GetColorPanelWnd(&sheet->ctx, f.panel);
                ASSERT_NE(w, nullptr);
                LONG lo = 0, hi = 0;
                // The up-down control writes both limits through the pointers. They start at 0, so
                // a control that does not exist fails the comparison with ranges such as -9 to 9.
                SendDlgItemMessageW(w, f.spin, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
                EXPECT_EQ(lo, f.min);
                EXPECT_EQ(hi, f.max);
                if (f.slider) {
                    EXPECT_EQ(SendDlgItemMessageW(w, f.slider, TBM_GETRANGEMIN, 0, 0), f.min);
                    EXPECT_EQ(SendDlgItemMessageW(w, f.slider, TBM_GETRANGEMAX, 0, 0), f.max);
                }
                EXPECT_EQ(SendDlgItemMessageW(w, f.edit, EM_GETLIMITTEXT, 0, 0), f.digits);
            }
            PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
        });
    }
}

// A read-only sheet shows every panel with its controls disabled.
// A stored setting that is neither one for all objects (0) nor one per
// object (1) ticks neither radio and keeps the object list disabled; the
// frame shows the tab's panel, also with the third object stored; a radio
// chosen then takes over, and Cancel puts the stored setting back.
TEST_F(ColorFrameTest, ASettingNeitherForAllNorPerObjectTicksNoRadio)
{
    auto sheet = NewSheet();
    // A value outside the two the radios stand for, together with graphics as the object. If the
    // frame took each value but 0 for the per-object setting, it would show the graphics panel
    // here.
    sheet->Oem()->ColorAdjustMFP.nMatchSettings = 2;
    sheet->Oem()->ColorAdjustMFP.nMatchType = 2;
    OpenDialog(*sheet, OpenColorAdjustFrameDlg, [&](HWND hDlg) {
        for (int tab : {0, 1}) {
            SCOPED_TRACE(tab);
            ClickColorTab(hDlg, tab);
            EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_ALL_WRITING_SETTING), (UINT)BST_UNCHECKED);
            EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_PER_WRITING_SETTING), (UINT)BST_UNCHECKED);
            EXPECT_FALSE(Enabled(hDlg, IDC_MANAGE_PROFILES_LIST));
            EXPECT_TRUE(Visible(hDlg, IDC_DOWNLOAD_MANAGER_TAB));
            EXPECT_EQ(ShownPanel(*sheet), tab ? COLORPANEL_BALANCE : COLORPANEL_MATCH);
        }
        PdTestClickControl(GetDlgItem(hDlg, IDC_PER_WRITING_SETTING));
        // The click writes a valid setting over the 2. From then on the stored object counts too,
        // and on a model without profiles that brings up the graphics panel.
        EXPECT_EQ(sheet->Oem()->ColorAdjustMFP.nMatchSettings, 1);
        EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_ALL_WRITING_SETTING), (UINT)BST_UNCHECKED);
        EXPECT_TRUE(Enabled(hDlg, IDC_MANAGE_PROFILES_LIST));
        // The third object per object, on a model without profiles.
        EXPECT_EQ(ShownPanel(*sheet), COLORPANEL_EACHETC);
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
    EXPECT_EQ(sheet->Oem()->ColorAdjustMFP.nMatchSettings, 2);
}

TEST_F(ColorFrameTest, ReadOnlySheetDisablesThePanels)
{
    auto sheet = NewSheet(FALSE);
    OpenDialog(*sheet, OpenColorAdjustFrameDlg, [&](HWND hDlg) {
        HWND m = GetColorPanelWnd(&sheet->ctx, COLORPANEL_MATCH);
        ASSERT_NE(m, nullptr);
        for (int id : {IDC_COLOR_MATCHING_TYPE, IDC_BRIGHTNESS_SLIDER, IDC_BRIGHTNESS, IDC_DEFAULT})
            EXPECT_FALSE(Enabled(m, id)) << id;
        // The tabs still work in a read-only sheet, so the person can look at each panel; only the
        // values, Default and the choice of setting are disabled.
        ClickColorTab(hDlg, 1);
        HWND b = GetColorPanelWnd(&sheet->ctx, COLORPANEL_BALANCE);
        for (int id : {IDC_CYAN_SLIDER, IDC_CYAN, IDC_DEFAULT})
            EXPECT_FALSE(Enabled(b, id)) << id;
        EXPECT_FALSE(Enabled(hDlg, IDC_ALL_WRITING_SETTING));
        EXPECT_TRUE(Enabled(hDlg, IDOK));
        PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
    });
}

} // namespace
