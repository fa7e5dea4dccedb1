// The input rules of the edit fields, read from a description of their own:
// a person types into real edits of a dialog and moves the focus on; the
// dialog calls the rule checks from EN_CHANGE and EN_KILLFOCUS as the pages
// do.  Also the import check, the text limits and the range labels.
#include "pfixture.h"
#include "pageframe/editrule.h"
#include <commctrl.h>
#include <functional>
#include <map>
#include "res/pdresid.h"

namespace {

// Ids of the controls beside the fields. They must differ from the ids in kFields, or GetDlgItem
// would find the wrong control. kUpDown must not be 0, because FieldsProc takes an upDown of 0 to
// mean a plain text field.
const int kUpDown = 3000, kLabel = 3001, kElsewhere = 3002;
// A case can use a field only if its id stands here, since the template makes its edits from this
// list. The order gives the rows of the dialog, and the first edit has the focus when the dialog
// opens.
const int kFields[] = {IDC_COPIES, IDC_SETTING_WIDTH, IDC_SETTING_LENGTH, IDC_NAME_EDIT, IDC_FILE_NAME, IDC_BOX_NUMBER, IDC_SECPASSWORD_EDIT, IDC_SPINE_WIDTH_SHIFT_FIELD};

// A dialog template in memory: one edit per field, an up-down control, a
// label, an edit without a rule to move the focus to, and OK.
std::vector<WORD> BuildTemplate()
{
    // The words follow the DLGTEMPLATE layout: header, menu, class, title and font, then the
    // items. Nothing in the data names its parts, so one word too few or too many shifts
    // everything behind it.
    std::vector<WORD> t;
    // Low word first, as a DWORD lies in memory on Windows.
    auto dword = [&](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    // A string goes in with its closing zero, so an empty one is a single zero word.
    auto text = [&](const char16_t *s) {
        for (; *s; s++)
            t.push_back(*s);
        t.push_back(0);
    };
    // Each item has to start on a DWORD boundary. The vector counts words, so an odd size needs
    // one word of padding.
    auto align = [&]() {
        if (t.size() % 2)
            t.push_back(0);
    };
    const int n = (int)(sizeof kFields / sizeof kFields[0]);
    // DS_SETFONT makes the dialog manager read a point size and a face name after the title.
    // Without it, those words would be taken for the start of the first item.
    dword(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE);
    dword(0);
    // Must equal the number of item() calls below: 8 fields and 4 more controls give 12.
    t.push_back((WORD)(n + 4));
    t.push_back(0), t.push_back(0), t.push_back(200), t.push_back(40 + 14 * n);
    // No menu and the standard dialog class; each is a single zero word.
    t.push_back(0), t.push_back(0);
    text(u"Fields");
    t.push_back(9);
    text(u"MS Shell Dlg");
    auto item = [&](DWORD style, int x, int y, int cx, int cy, int id, WORD atom, const char16_t *cls,
                    const char16_t *caption) {
        align();
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        t.push_back((WORD)x), t.push_back((WORD)y), t.push_back((WORD)cx), t.push_back((WORD)cy);
        t.push_back((WORD)id);
        // A predefined class is written as 0xFFFF and its atom (0x80 button, 0x81 edit, 0x82
        // static). With atom 0 the class goes in by its name.
        if (atom) {
            t.push_back(0xFFFF);
            t.push_back(atom);
        } else {
            text(cls);
        }
        text(caption);
        // The size of the item's creation data, which is none.
        t.push_back(0);
    };
    // Row i starts at 7 + 14 * i, so the last of 8 rows is at 105. The dialog's height and the
    // place of OK use the same step of 14 and have to change with it.
    for (int i = 0; i < n; i++)
        item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7 + 14 * i, 80, 12, kFields[i], 0x81, nullptr, u"");
    item(WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 100, 7, 80, 12, kElsewhere, 0x81, nullptr, u"");
    item(UDS_ARROWKEYS, 100, 21, 10, 12, kUpDown, 0, u"msctls_updown32", u"");
    item(SS_LEFT, 100, 37, 90, 8, kLabel, 0x82, nullptr, u"range");
    item(BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 20 + 14 * n, 50, 14, IDOK, 0x80, nullptr, u"OK");
    return t;
}

// How the dialog calls the checks for each field.
struct FieldUse {
    // 0 for a text field. Otherwise the id of the up-down control, which makes FieldsProc use the
    // number check on EN_CHANGE.
    int upDown;
    // The cases pass 2 for fields measured in a display unit and 0 for a plain count or text.
    int unitKind;
    // 1 is mm, 2 is 0.1 mm, 3 is 1/100 inch and 4 is 1/1000 inch; 0 goes with unit kind 0.
    int dispUnit;
    // The caller's own text limit. On EN_CHANGE it is passed for text fields alone, on
    // EN_KILLFOCUS for both sorts.
    int limit;
};
// A field without an entry here is not checked at all. The map is global because the dialog
// procedure gets no pointer to the test, and emptying it switches all checks off.
std::map<int, FieldUse> g_use;
// An entry is added after the check has returned, so the order is that in which the checks
// finished.
std::vector<std::pair<int, BOOL>> g_killFocus; // field, result

INT_PTR CALLBACK FieldsProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    // TRUE lets the dialog manager put the focus into the first tab stop. When a case then clicks
    // another field, that first edit loses the focus, but it has no entry in g_use and so leaves
    // no result behind.
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg != WM_COMMAND)
        return FALSE;
    int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDOK) {
        EndDialog(hDlg, IDOK);
        return TRUE;
    }
    auto it = g_use.find(id);
    if (it == g_use.end())
        return FALSE;
    const FieldUse &u = it->second;
    if (code == EN_CHANGE) {
        if (u.upDown)
            CheckEditNumOnChange(hDlg, nullptr, id, u.upDown, u.unitKind, u.dispUnit);
        else
            CheckEditOnChange(hDlg, nullptr, id, 0, 0, 0, u.limit);
    } else if (code == EN_KILLFOCUS) {
        g_killFocus.push_back({id, CheckEditOnKillFocus(hDlg, nullptr, id, u.upDown, u.unitKind, u.dispUnit, u.limit)});
    }
    return TRUE;
}

// Fixture that replaces the sample's rules with those of rules.ZPD and runs a test's steps inside
// a real modal dialog. The tests fill g_use to say which fields are checked, act through
// WithDialog, then read g_killFocus and the message box log.
class EditRuleTest : public PageFrameTest {
protected:
    void SetUp() override
    {
        // Has to come first, because model_ and ui_ are used below.
        PageFrameTest::SetUp();
        rules_ = ReadBytes(PAGEFRAME_DATA_DIR "/rules.ZPD");
        // A fatal failure in SetUp makes gtest skip the test's body, so no test runs without the
        // rules.
        ASSERT_FALSE(rules_.empty());
        ZPDFILE f;
        ZpdAttachBuffer(&f, rules_.data(), (DWORD)rules_.size());
        // The test description's messages and edit rules take the place of
        // the sample's.
        AllocMessageTables(ui_);
        FreeEditRules(ui_->pEditKeys);
        LoadDeviceZpdFile(&f, &model_, ui_);
        tmpl_ = BuildTemplate();
        // These globals outlive the fixture, so entries of an earlier test have to go.
        g_use.clear();
        g_killFocus.clear();
    }
    // Opens the dialog and runs f on it; OK ends it.
    void WithDialog(std::function<void(HWND)> f)
    {
        // The hook takes a plain function pointer, so its lambda cannot capture anything, and what
        // it needs travels through the void pointer. The record may live on the stack because the
        // modal call below returns only after the dialog has ended.
        struct Ctx {
            std::function<void(HWND)> f;
            bool ran;
        } ctx = {f, false};
        // Set up before the dialog is opened, since the modal call does not come back until the
        // dialog is closed.
        PdTestOnNextDialog(
            [](HWND hDlg, void *p) {
                Ctx *c = (Ctx *)p;
                c->ran = true;
                c->f(hDlg);
                // A failed ASSERT inside f leaves only f, so this click still follows.
                PdTestClickControl(GetDlgItem(hDlg, IDOK));
            },
            &ctx);
        DialogBoxIndirectParamW(NULL, (const DLGTEMPLATE *)tmpl_.data(), NULL, FieldsProc, 0);
        // If the dialog could not be created, f and its checks would not have run, and the test
        // would pass without having looked at anything.
        EXPECT_TRUE(ctx.ran);
    }
    // The text of the newest box, at index count - 1, or an empty string if none was shown.
    static std::u16string LastBoxText()
    {
        DWORD n = PdGetMessageBoxCount();
        PDMESSAGEBOXLOG box;
        if (!n || !PdGetMessageBox(n - 1, &box))
            return u"";
        return (const char16_t *)box.pText;
    }
    std::vector<BYTE> rules_;
    std::vector<WORD> tmpl_;
};

TEST_F(EditRuleTest, TypingAndLeavingAFieldAcceptsCutsClampsOrRefuses)
{
    // Numbers come from bounds kept in 0.1 mm. A width minimum of 905 is 90.5 mm, or 3.563 inch,
    // which shows as 3.57 in 1/100 inch; the maximum of 3200 is 12.598 inch and shows as 12.59.
    // Both are rounded into the range, so a clamped value is itself allowed.
    struct Case {
        const char *what;
        int field;
        // The text cases pass a limit of 32, well above the 8 of the rules, so a cut at 8 must
        // come from the rule.
        FieldUse use;
        const char16_t *typed;
        // A refused text stays as it was typed, so the person can correct it. "a<b>cdefghijk"
        // first loses its two symbols and is then cut from 11 characters to 8.
        const char16_t *shown;    // the field's text afterwards
        // TRUE also when the value was changed to fit, such as 5000 becoming 999. FALSE goes with
        // a warning.
        BOOL accepted;            // the kill-focus answer
        // In mm the length minimum of 90.4 rounds to 90, which is itself too small, so the warning
        // adds the exact value: "90(90.4)".
        const char16_t *box;      // the warning's text, null: none
    } cases[] = {
        {"letters vanish while typing", 1011, {kUpDown, 0, 0, 0}, u"1a2", u"12", TRUE, nullptr},
        {"below the minimum: the minimum", 1011, {kUpDown, 0, 0, 0}, u"0", u"1", TRUE, nullptr},
        {"above the maximum: the maximum", 1011, {kUpDown, 0, 0, 0}, u"5000", u"999", TRUE, nullptr},
        {"width in mm above the maximum", 1555, {kUpDown, 2, 1, 0}, u"999", u"320", TRUE, nullptr},
        {"width in 0.1 mm below the minimum", 1555, {kUpDown, 2, 2, 0}, u"50", u"90.5", TRUE, nullptr},
        {"width in 1/100 inch below the minimum", 1555, {kUpDown, 2, 3, 0}, u"1", u"3.57", TRUE, nullptr},
        {"width in 1/100 inch above the maximum", 1555, {kUpDown, 2, 3, 0}, u"99", u"12.59", TRUE, nullptr},
        {"width in 1/1000 inch below the minimum", 1555, {kUpDown, 2, 4, 0}, u"1", u"3.563", TRUE, nullptr},
        {"width inside the range", 1555, {kUpDown, 2, 1, 0}, u"210", u"210", TRUE, nullptr},
        {"length in mm below: warning with the true minimum", 1559, {kUpDown, 2, 1, 0}, u"50", u"50", FALSE,
         u"Enter a value within the following range. \n90(90.4) to 457 mm"},
        {"length in 1/100 inch below: inch row", 1559, {kUpDown, 2, 3, 0}, u"1", u"1", FALSE,
         u"Enter a value within the following range. \n3.56 to 17.99 inch"},
        {"length inside the range", 1559, {kUpDown, 2, 1, 0}, u"91", u"91", TRUE, nullptr},
        {"refused symbols vanish, wide text cut at 8", 1553, {0, 0, 0, 32}, u"a<b>cdefghijk", u"abcdefgh", TRUE,
         nullptr},
        {"a double-byte character past 8 bytes is cut whole", 1421, {0, 0, 0, 32}, u"abcdefg\u3042", u"abcdefg",
         TRUE, nullptr},
        {"a double-byte character within 8 bytes stays", 1421, {0, 0, 0, 32}, u"abcdef\u3042", u"abcdef\u3042",
         TRUE, nullptr},
        {"range text above its maximum", 1419, {0, 0, 0, 32}, u"600", u"600", FALSE,
         u"Enter a value within the following range. \n0 to 500 mm"},
        {"range text inside", 1419, {0, 0, 0, 32}, u"42", u"42", TRUE, nullptr},
        {"digits only: letters vanish", 2027, {0, 0, 0, 32}, u"12ab34", u"1234", TRUE, nullptr},
        {"too short when left", 2027, {0, 0, 0, 32}, u"12", u"12", FALSE,
         u"The text is too short or too long. \nEnter 4 to 8 characters."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_use.clear();
        g_use[c.field] = c.use;
        g_killFocus.clear();
        // Empties the log, so that the counts below belong to this case alone.
        PdMessageBoxReset();
        WithDialog([&](HWND hDlg) {
            HWND edit = GetDlgItem(hDlg, c.field);
            PdTestClickControl(edit);
            PdTestType((const WCHAR *)c.typed);
            // Takes the focus away from the field, which sends EN_KILLFOCUS and so runs the check
            // that accepts, clamps or refuses.
            PdTestClickControl(GetDlgItem(hDlg, kElsewhere));
            PdTestPump();
            EXPECT_EQ(ItemText(hDlg, c.field), c.shown);
            // Has to be fatal, since the next lines read the first entry.
            ASSERT_FALSE(g_killFocus.empty());
            EXPECT_EQ(g_killFocus[0].first, c.field);
            EXPECT_EQ(g_killFocus[0].second, c.accepted);
            if (c.box) {
                ASSERT_EQ(PdGetMessageBoxCount(), 1u);
                PDMESSAGEBOXLOG box;
                ASSERT_TRUE(PdGetMessageBox(0, &box));
                // A wrong length has a caption of its own; the range warnings share the other.
                EXPECT_EQ(std::u16string((const char16_t *)box.pCaption), c.field == 2027 ? u"Length" : u"Warning");
                EXPECT_EQ(std::u16string((const char16_t *)box.pText), c.box);
                EXPECT_EQ(box.uType & MB_ICONMASK, (UINT)MB_ICONWARNING);
                // The focus is back in the refused field.
                EXPECT_EQ(GetFocus(), edit);
            } else {
                EXPECT_EQ(PdGetMessageBoxCount(), 0u);
                EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, kElsewhere));
            }
            g_use.clear(); // OK needs no more checks
        });
    }
}

// The removed "<" had moved the caret to 3, so it must go back to 2. Typing "c" afterwards proves
// the place: a caret thrown back to the start would give "cab".
TEST_F(EditRuleTest, CaretMovesBackByTheRemovedCharacters)
{
    g_use[1553] = {0, 0, 0, 32};
    WithDialog([&](HWND hDlg) {
        HWND edit = GetDlgItem(hDlg, IDC_NAME_EDIT);
        PdTestClickControl(edit);
        PdTestType(WSTR("ab<"));
        EXPECT_EQ(ItemText(hDlg, IDC_NAME_EDIT), u"ab");
        DWORD a = 0, b = 0;
        // Equal start and end mean a caret without a selection; a selection would be overwritten
        // by the next key.
        SendMessageW(edit, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
        EXPECT_EQ(a, 2u);
        EXPECT_EQ(b, 2u);
        PdTestType(WSTR("c"));
        EXPECT_EQ(ItemText(hDlg, IDC_NAME_EDIT), u"abc");
        g_use.clear();
    });
}

// The range 0 to 500 includes 0, so this also shows that an empty field is not read as 0.
TEST_F(EditRuleTest, LeavingAnEmptyFieldThatMustHoldAValueWarns)
{
    g_use[1419] = {0, 0, 0, 32};
    WithDialog([&](HWND hDlg) {
        PdTestClickControl(GetDlgItem(hDlg, IDC_BOX_NUMBER));
        PdTestClickControl(GetDlgItem(hDlg, kElsewhere));
        PdTestPump();
        // Exactly one result: putting the focus back does not run the check a second time.
        ASSERT_EQ(g_killFocus.size(), 1u);
        EXPECT_FALSE(g_killFocus[0].second);
        EXPECT_EQ(LastBoxText(), u"Enter a value within the following range. \n0 to 500 mm");
        EXPECT_EQ(GetFocus(), GetDlgItem(hDlg, IDC_BOX_NUMBER));
        g_use.clear();
    });
}

// One call of SetEditRangeText sets three things: the label, the range of the up-down control and
// the text limit of the edit. The cases share one dialog, so each call has to replace what the one
// before it left.
TEST_F(EditRuleTest, RangeLabelsLimitsAndUpDownInEachDisplayUnit)
{
    struct Case {
        int field, unitKind, dispUnit;
        const char16_t *label;
        // Whole steps of the display unit, without the decimal point: 90.5 mm is 905 and 3.57 inch
        // is 357. For the range -3 to -1 in 0.1 mm, 1/1000 inch gives -11.8 and -3.9, rounded
        // inwards to -11 and -4.
        int lo, hi;
    } cases[] = {
        {1555, 2, 1, u"mm [91...320]", 91, 320},
        {1559, 2, 1, u"mm [90...457]", 90, 457},
        {1555, 2, 2, u"mm [90.5...320.0]", 905, 3200},
        {1555, 2, 3, u"inch [3.57...12.59]", 357, 1259},
        {1555, 2, 4, u"inch [3.563...12.598]", 3563, 12598},
        {1011, 0, 0, u"[1...999]", 1, 999},
        // Bounds just below zero keep their sign.
        {2319, 2, 2, u"mm [-0.3...-0.1]", -3, -1},
        {2319, 2, 3, u"inch [-0.01...-0.01]", -1, -1},
        {2319, 2, 4, u"inch [-0.011...-0.004]", -11, -4},
    };
    WithDialog([&](HWND hDlg) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.field << " unit " << c.dispUnit);
            SetEditRangeText(hDlg, nullptr, c.field, kUpDown, kLabel, c.unitKind, c.dispUnit);
            EXPECT_EQ(ItemText(hDlg, kLabel), c.label);
            int lo = 0, hi = 0;
            SendDlgItemMessageW(hDlg, kUpDown, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
            EXPECT_EQ(lo, c.lo);
            EXPECT_EQ(hi, c.hi);
            std::u16string label = c.label;
            size_t dots = label.find(u"...");
            // The length of the longer bound. In "mm [90.5...320.0]" the first has 8 - 3 - 1 = 4
            // characters and the second 17 - 8 - 4 = 5, where the last 4 are the three dots and
            // the bracket. The edit must have room for 5.
            size_t longer = std::max(dots - label.find(u'[') - 1, label.size() - dots - 4);
            EXPECT_EQ((size_t)SendDlgItemMessageW(hDlg, c.field, EM_GETLIMITTEXT, 0, 0), longer);
        }
        // A field without a rule keeps its label.
        SetDlgItemTextW(hDlg, kLabel, WSTR("kept"));
        SetEditRangeText(hDlg, nullptr, kElsewhere, kUpDown, kLabel, 0, 0);
        EXPECT_EQ(ItemText(hDlg, kLabel), u"kept");

        // Text limits: the rule's maximum length, the default without a
        // rule, none at all for a number.
        LRESULT before = SendDlgItemMessageW(hDlg, IDC_COPIES, EM_GETLIMITTEXT, 0, 0);
        LimitEditText(hDlg, nullptr, IDC_COPIES, 5);
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_COPIES, EM_GETLIMITTEXT, 0, 0), before);
        LimitEditText(hDlg, nullptr, IDC_NAME_EDIT, 5);
        // The rule's 8 wins over the 5 passed in, which counts only for a field without a rule, as
        // in the last check.
        EXPECT_EQ(SendDlgItemMessageW(hDlg, IDC_NAME_EDIT, EM_GETLIMITTEXT, 0, 0), 8);
        LimitEditText(hDlg, nullptr, kElsewhere, 5);
        EXPECT_EQ(SendDlgItemMessageW(hDlg, kElsewhere, EM_GETLIMITTEXT, 0, 0), 5);
    });
}

// In inches a minimum is rounded up and a maximum down: 904 is 355.9 hundredths, so 356 and 355.
// This holds below zero too, where -904 gives -355 and -356. Whole mm are rounded to the nearest
// instead, the same for both bounds: 904 gives 90 and 905 gives 91.
TEST_F(EditRuleTest, BoundsInDisplayUnitsRoundInwards)
{
    struct Case {
        LONG v;
        int dispUnit;
        LONG asMin, asMax;
    } cases[] = {
        {904, 1, 90, 90},     {905, 1, 91, 91},     {904, 2, 904, 904},  {904, 3, 356, 355},
        {904, 4, 3560, 3559}, {-904, 3, -355, -356}, {-1, 3, 0, -1},     {254, 3, 100, 100},
        {ZPD_NO_BOUND, 3, ZPD_NO_BOUND, ZPD_NO_BOUND},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " unit " << c.dispUnit);
        EXPECT_EQ(EditBoundToDisplay(c.v, 2, c.dispUnit, TRUE), c.asMin);
        EXPECT_EQ(EditBoundToDisplay(c.v, 2, c.dispUnit, FALSE), c.asMax);
    }
    // Unit kind 0 is a plain number and comes back unchanged.
    EXPECT_EQ(EditBoundToDisplay(904, 0, 0, TRUE), 904);
}

TEST_F(EditRuleTest, ImportCheck)
{
    // The keyword has to match as a whole, apart from letter case; a shorter or longer one finds
    // no rule, and then any text passes. The length counts characters for Paper_Name, where 8
    // double-byte ones pass, but bytes for BoxFileName, where 7 + 2 = 9 is too long.
    struct Case {
        const char *keyword;
        const char16_t *text;
        // Applies in addition to the rule: "1234" meets the rule's 4 to 8 but fails with a maximum
        // of 3.
        int max;
        BOOL ok;
    } cases[] = {
        {"SecPassword", u"1234", 64, TRUE},
        {"secpassword", u"12345678", 64, TRUE},      // letter case ignored
        {"SecPassword", u"12", 64, FALSE},           // below the minimum length
        {"SecPassword", u"123456789", 64, FALSE},    // above the maximum length
        {"SecPassword", u"1234", 3, FALSE},          // the caller's maximum
        {"SecPassword", u"12a4", 64, FALSE},         // a refused character
        {"SecPasswordX", u"1", 64, TRUE},            // another keyword: no rule
        {"SecPass", u"1", 64, TRUE},
        {"", u"<>", 64, TRUE},
        {"Paper_Name", u"ok name", 64, TRUE},
        {"Paper_Name", u"<no>", 64, FALSE},
        {"Paper_Name", u"\u3042\u3042\u3042\u3042\u3042\u3042\u3042\u3042", 64, TRUE}, // 8 characters
        {"BoxFileName", u"abcdefg\u3042", 64, FALSE},                             // 9 bytes
        {"BoxFileName", u"abcdef\u3042", 64, TRUE},
        {"Copies", u"12", 64, TRUE},
        {"Copies", u"1x", 64, FALSE},
        {"WM_String", u"anything at all", 64, TRUE}, // no section
        {"BoxNum", u"", 64, FALSE},                  // empty, minimum length 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyword);
        EXPECT_EQ(CheckTextByEditRule(c.keyword, (const WCHAR *)c.text, c.max), c.ok);
    }
    // A null keyword is treated like one without a rule.
    EXPECT_TRUE(CheckTextByEditRule(nullptr, WSTR("x"), 8));
}

TEST_F(EditRuleTest, RulesOfTheDescriptionAndNoneWithout)
{
    int withRule = 0;
    // The table ends at a row with an empty keyword. A row whose pRule is null is known but has no
    // rule.
    for (const EDITKEYROW *k = ui_->pEditKeys; k && k->szKeyword[0]; k++)
        withRule += k->pRule != nullptr;
    EXPECT_EQ(withRule, 8);
    const EDITRULE *r = FindEditRule(IDC_SECPASSWORD_EDIT);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->head.dwKind, (DWORD)ZPD_EDIT_TEXTA);
    EXPECT_EQ(r->length.dwMode, (DWORD)ZPD_CHECK_LENGTH);
    EXPECT_EQ(r->filter[1].dwMode, 0u);
    EXPECT_EQ(r->filter[0].dwMode, (DWORD)ZPD_FILTER_ALLOW);
    EXPECT_EQ(r->filter[0].cbChars, 0u);
    EXPECT_EQ(FindEditRule(IDC_WMKSTR), nullptr); // WM_String: no section
    // No rule is found for this id either, and the answer is the same null.
    EXPECT_EQ(FindEditRule(4242), nullptr);

    // The sample description's rules load as well, and a damaged copy cut
    // inside a rule leaves that rule out rather than reading past the end.
    std::vector<BYTE> sample = ReadBytes(std::string(PD_BIN_DIR) + "/PDDEVDEP.ZPD");
    ZPDFILE f;
    ZpdAttachBuffer(&f, sample.data(), (DWORD)sample.size());
    LoadEditRules(&f, ui_->pEditKeys);
    EXPECT_NE(FindEditRule(IDC_COPIES), nullptr);
    DWORD at = FindZpdSection(&f, "SecPassword");
    // 0 means that the section was not found; otherwise the value is its offset in the buffer,
    // used for the cut below.
    ASSERT_NE(at, 0u);
    // Keeps 100 bytes from the start of the section, which ends inside the rule.
    std::vector<BYTE> cut(sample.begin(), sample.begin() + at + 100);
    ZpdAttachBuffer(&f, cut.data(), (DWORD)cut.size());
    LoadEditRules(&f, ui_->pEditKeys);
    // The row had a rule earlier in this test, so a load that fails must also clear what was
    // there.
    EXPECT_EQ(FindEditRule(IDC_SECPASSWORD_EDIT), nullptr);
    FreeEditRules(ui_->pEditKeys);
    EXPECT_EQ(FindEditRule(IDC_COPIES), nullptr);
}

} // namespace
