// The row kinds of the page engine, each through the one change sequence:
// a small page of its own on the Basics template (whose controls the
// constraint table knows) with one row of each kind, and one on the
// Setting template with rows of the printer-wide device options, shown in
// a property sheet and driven as a person does.  Rules of the test refuse
// each change while the print style is Booklet and show a hint after an
// accepted one.
#include "dlgfixture.h"
#include "pageframe/pageskel.h"
#include "ui/dlgfont.h"
#include "pdplat/testapi_psheet.h"
#include "wintext.h"
#include <prsht.h>
#include <functional>

namespace pagerows {

#define ROWFIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)

int g_untitled = 0;
void CountUntitled(HWND, OEMDEV *)
{
    g_untitled++;
}

// The output methods of the model, the combo box's own rows.
const BYTE *MethodRows(HWND, const PAGECTX *, DWORD *pcbRow)
{
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    *pcbRow = fs && fs->pOutputMethod ? (DWORD)sizeof(OPTROW272) : 0;
    return fs ? (const BYTE *)fs->pOutputMethod : NULL;
}

// Job offset turns the page upside down with it.
void RotateWithOffset(OEMDEV *p)
{
    p->bRotate180 = p->bJobOffset;
}

// The dialog a button opens: OK collates, Cancel changes nothing.
INT_PTR g_openAnswer = 1;
int g_opened = 0;
INT_PTR OpenCollateDialog(HWND, PAGECTX *pCtx)
{
    g_opened++;
    if (g_openAnswer == 1)
        GetPageOEMDev(pCtx)->bCollate = 1;
    return g_openAnswer;
}

// The first paper option's own work once it stands, counted.
int g_afterChange = 0;
BOOL AfterPaperOption(HWND, PAGECTX *)
{
    g_afterChange++;
    return TRUE;
}

const PAGECTRL kRows[] = {
    {.nCtrlId = IDC_COLLATE, .nKind = PAGECTL_CHECK, ROWFIELD(bCollate), .nCapability = -1},
    {.nCtrlId = IDC_OUTPUTMETHOD, .nKind = PAGECTL_COMBO, ROWFIELD(nOutputMethod), .pfnRows = MethodRows,
     .nCapability = -1},
    {.nCtrlId = IDC_ORIENTATION, .nKind = PAGECTL_RADIO, ROWFIELD(nOrientation), .nCapability = -1, .nValue = 1},
    {.nCtrlId = IDC_LANDSCAPE, .nKind = PAGECTL_RADIO, ROWFIELD(nOrientation), .nCapability = -1, .nValue = 2},
    {.nCtrlId = IDC_COPIES, .nKind = PAGECTL_EDIT, ROWFIELD(nCopies), .nCapability = -1, .nMin = 1, .nMax = 999},
    {.nCtrlId = IDC_JOBOFFSET, .nKind = PAGECTL_CHECK, ROWFIELD(bJobOffset), .nCapability = -1,
     .pfnAfterSet = RotateWithOffset},
    {.nCtrlId = IDC_PAPER_SETTING, .nKind = PAGECTL_OPENER, .nCapability = -1, .pfnOpen = OpenCollateDialog},
    {.nCtrlId = IDC_PAPEROPTION1, .nKind = PAGECTL_CHECK, ROWFIELD(bPaperOption1), .nCapability = -1,
     .pfnAfterChange = AfterPaperOption},
    {.nCtrlId = IDC_SCALE, .nKind = PAGECTL_LEAVECHECK, .nCapability = -1},
    {},
};

const PAGEDEF kPage = {
    .nTemplateId = IDD_BASICSPAGE, .nKind = PAGEKIND_DOCUMENT, .nTextTable = -1, .pCtrls = kRows,
    .pszClipName = u"Rows",
};

INT_PTR CALLBACK RowsProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kPage, h, m, w, l);
}

// One number edit shown in a unit, on the same template.
PAGECTRL g_unitRows[] = {
    {.nCtrlId = IDC_COPIES, .nKind = PAGECTL_EDIT, ROWFIELD(nCopies), .nCapability = -1, .nMin = 50, .nMax = 2970},
    {},
};
const PAGEDEF kUnitPage = {
    .nTemplateId = IDD_BASICSPAGE, .nKind = PAGEKIND_DOCUMENT, .nTextTable = -1, .pCtrls = g_unitRows,
};

INT_PTR CALLBACK UnitProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kUnitPage, h, m, w, l);
}

// A page of the printer sheet whose rows keep the device options: EMF
// spooling, the server's forms as a box that is checked while the field is
// 0, and a second box of the EMF field that the rules know by the first.
#define DEVFIELD(f) \
    .wOffset = (WORD)offsetof(DEVOPTION, f), .cbField = (WORD)sizeof(((DEVOPTION *)0)->f), .nCapability = -1
const PAGECTRL kDevRows[] = {
    {.nCtrlId = IDC_USE_EMF_SPOOLING, .nKind = PAGECTL_CHECK, DEVFIELD(nEMFSpool), .nRecord = PAGEREC_DEVOPTION},
    {.nCtrlId = IDC_USE_PRINT_SERVER_PROPERTIES_FORM, .nKind = PAGECTL_CHECK, DEVFIELD(nUseServerForm),
     .nRecord = PAGEREC_DEVOPTION, .bInverse = TRUE},
    {.nCtrlId = IDC_HARDENING_SECURITY_MODE, .nKind = PAGECTL_CHECK, DEVFIELD(nEMFSpool),
     .nRecord = PAGEREC_DEVOPTION, .nConstrCtrlId = IDC_USE_EMF_SPOOLING},
    {},
};
#undef DEVFIELD
const PAGEDEF kDevPage = {
    .nTemplateId = IDD_SETTINGPAGE, .nKind = PAGEKIND_PRINTER, .nTextTable = -1, .pCtrls = kDevRows,
};

INT_PTR CALLBACK DevProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kDevPage, h, m, w, l);
}

// A row with the window's own work around a change: what each step saw of
// the field, in the order they ran.
std::string g_steps;
BOOL g_keepChange = TRUE;
void Note(char step, PAGECTX *pCtx)
{
    g_steps += step;
    g_steps += (char)('0' + GetPageOEMDev(pCtx)->bCollate);
}
void BeforeSet(HWND, PAGECTX *pCtx)
{
    Note('b', pCtx);
}
void AfterRules(HWND, PAGECTX *pCtx)
{
    Note('r', pCtx);
}
BOOL AfterChange(HWND, PAGECTX *pCtx)
{
    Note('c', pCtx);
    return g_keepChange;
}

const PAGECTRL kHookRows[] = {
    {.nCtrlId = IDC_COLLATE, .nKind = PAGECTL_CHECK, ROWFIELD(bCollate), .nCapability = -1,
     .pfnAfterChange = AfterChange, .pfnBeforeSet = BeforeSet, .pfnAfterRules = AfterRules},
    {},
};
const PAGEDEF kHookPage = {
    .nTemplateId = IDD_BASICSPAGE, .nKind = PAGEKIND_DOCUMENT, .nTextTable = -1, .pCtrls = kHookRows,
};

INT_PTR CALLBACK HookProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kHookPage, h, m, w, l);
}

const char kRules[] = "rule prohibit subject=Collate target=CollateON if DoubleSides == Booklet do prohibit(30)\n"
                      "rule prohibit subject=OutputMethod target=SecurePrint if DoubleSides == Booklet do prohibit(30)\n"
                      // A number and a radio group are refused through a change the
                      // person declines.
                      "rule depend subject=Collate target=CollateON if DoubleSides == Booklet && "
                      "(Orientation == Landscape || Copies == 1 || Copies == 999) do change(132)\n"
                      "rule prohibit subject=JobOffset target=JobOffsetON if DoubleSides == Booklet do prohibit(30)\n"
                      "rule prohibit subject=PaperOption1 target=PaperOption1ON if DoubleSides == Booklet do "
                      "prohibit(30)\n"
                      // Leaving the zoom edit at 50 asks a question.
                      "rule depend subject=Collate target=CollateON if DoubleSides == Booklet && ZoomValue == 50 "
                      "do change(132)\n"
                      "rule prohibit subject=EMFSpool target=EMFSpoolON if DoubleSides == Booklet do prohibit(30)\n"
                      "rule prohibit subject=UseServerForm target=UseServerFormOFF if DoubleSides == Booklet do "
                      "prohibit(30)\n"
                      "rule hint subject=EMFSpool if EMFSpool == EMFSpoolON do evaluate(13)\n"
                      "rule hint subject=UseServerForm if UseServerForm == UseServerFormOFF do evaluate(13)\n"
                      "rule hint subject=PaperOption1 if PaperOption1 == PaperOption1ON do evaluate(13)\n"
                      "rule hint subject=Collate if Collate == CollateON do evaluate(13)\n"
                      "rule hint subject=OutputMethod if OutputMethod == SecurePrint do evaluate(13)\n"
                      "rule hint subject=Orientation if Orientation == Landscape do evaluate(13)\n"
                      "rule hint subject=Copies if Copies >= 5 do evaluate(13)\n"
                      "rule hint subject=JobOffset if JobOffset == JobOffsetON do evaluate(13)\n";

class PageRowsTest : public ConstrDialogTest {
protected:
    void SetUp() override
    {
        ConstrDialogTest::SetUp();
        UseRuleText(kRules);
        g_PageFlowSteps = PAGEFLOWSTEPS();
        g_PageFlowSteps.pfnSetEasySetUntitled = CountUntitled;
        g_untitled = 0;
        g_opened = 0;
        g_afterChange = 0;
        PdTestSheetLogReset();
    }
    void TearDown() override
    {
        g_PageFlowSteps = PAGEFLOWSTEPS();
        ConstrDialogTest::TearDown();
    }
    std::unique_ptr<TestSheet> NewSheet(bool booklet)
    {
        std::unique_ptr<TestSheet> s(new TestSheet(model_));
        SetDevOptionChoice(s->Dev(), model_.pDevOptionTable, "OpDuplex", "EnaOpDuplex");
        s->Sheet()->bEditable = TRUE;
        OEMDEV *o = s->Oem();
        o->nDuplex = booklet ? 3 : 1;
        o->bCollate = 0;
        o->nOutputMethod = 0;
        o->nOrientation = 1;
        o->nCopies = 2;
        o->bJobOffset = 0;
        o->bRotate180 = 0;
        o->bPaperOption1 = 0;
        o->nScale = 100;
        DEVOPTION *d = s->Dev();
        d->nEMFSpool = 0;
        d->nUseServerForm = 1;
        return s;
    }
    // A sheet of one page on the sheet record; the script gets the page.
    void RunSheet(TestSheet &sheet, DLGPROC proc, std::function<void(HWND)> script, LONG tpl = IDD_BASICSPAGE)
    {
        // The page in the system's GUI font, as the printer-interface
        // module's sheet shows it.
        std::vector<BYTE> tmpl(PdCopyTemplateGuiFont(dlgRes_, tpl, NULL, 0));
        ASSERT_FALSE(tmpl.empty());
        ASSERT_EQ(PdCopyTemplateGuiFont(dlgRes_, tpl, tmpl.data(), (DWORD)tmpl.size()), tmpl.size());
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_USETITLE | PSP_DLGINDIRECT;
        page.hInstance = dlgRes_;
        page.pResource = (LPCDLGTEMPLATEW)tmpl.data();
        page.pszTitle = u"Rows";
        page.pfnDlgProc = proc;
        page.lParam = (LPARAM)sheet.Sheet();
        PROPSHEETHEADERW h = {};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.pszCaption = u"Printing Preferences";
        h.nPages = 1;
        h.ppsp = &page;
        static std::function<void(HWND)> *pending;
        pending = &script;
        ran_ = false;
        PdTestOnNextDialog(
            [](HWND hSheet, void *self) {
                ((PageRowsTest *)self)->ran_ = true;
                (*pending)(PropSheet_GetCurrentPageHwnd(hSheet));
                PdTestSheetPressButton(hSheet, IDCANCEL);
            },
            this);
        PropertySheetW(&h);
        EXPECT_TRUE(ran_);
    }
    // Types a text over the edit's and leaves it with the Tab key.
    static void TypeInto(HWND h, int id, const char16_t *text)
    {
        PdTestClickControl(GetDlgItem(h, id));
        PdTestKey(VK_END, 0);
        for (int i = 0; i < 12; i++)
            PdTestKey(VK_BACK, 0);
        PdTestType((LPCWSTR)text);
        PdTestKey(VK_TAB, 0);
        PdTestPump();
    }
    bool ran_ = false;
};

// What each control shows of its field.
struct Shown {
    UINT collate, portrait, landscape, jobOffset;
    std::u16string copies;
    LONG methodId;
};

TEST_F(PageRowsTest, EveryRowKindStoresChecksUndoesHintsAndTellsTheSheetOnce)
{
    const LONG secure = IdOf("OutputMethod", "SecurePrint");
    ASSERT_GT(secure, 0);
    struct Case {
        const char *name;
        std::function<void(PageRowsTest &, HWND)> act;
        std::function<LONG(const OEMDEV &)> field;
        LONG before, after;
        bool hinted;                // the accepted value holds a hint rule
        const char16_t *copies;     // the copies edit after the accepted change
    };
    const Case cases[] = {
        {"check box", [](PageRowsTest &, HWND h) { PdTestToggleCheck(GetDlgItem(h, IDC_COLLATE), nullptr); },
         [](const OEMDEV &o) { return (LONG)o.bCollate; }, 0, 1, true, u"2"},
        {"combo box",
         [&](PageRowsTest &t, HWND h) {
             PdTestPickComboIndex(GetDlgItem(h, IDC_OUTPUTMETHOD), t.ComboIndexOfId(h, IDC_OUTPUTMETHOD, secure));
         },
         [](const OEMDEV &o) { return (LONG)o.nOutputMethod; }, 0, secure, true, u"2"},
        {"radio button", [](PageRowsTest &, HWND h) { PdTestClickControl(GetDlgItem(h, IDC_LANDSCAPE)); },
         [](const OEMDEV &o) { return (LONG)o.nOrientation; }, 1, 2, true, u"2"},
        {"edit at its minimum", [](PageRowsTest &, HWND h) { TypeInto(h, IDC_COPIES, u"1"); },
         [](const OEMDEV &o) { return (LONG)o.nCopies; }, 2, 1, false, u"1"},
        {"edit at its maximum", [](PageRowsTest &, HWND h) { TypeInto(h, IDC_COPIES, u"999"); },
         [](const OEMDEV &o) { return (LONG)o.nCopies; }, 2, 999, true, u"999"},
        {"check box with an after-change step",
         [](PageRowsTest &, HWND h) { PdTestToggleCheck(GetDlgItem(h, IDC_JOBOFFSET), nullptr); },
         [](const OEMDEV &o) { return (LONG)(o.bJobOffset * 10 + o.bRotate180); }, 0, 11, true, u"2"},
    };
    const std::u16string hint = MsgRow(MSGTABLE_HINT, 13);
    ASSERT_FALSE(hint.empty());
    for (const Case &c : cases)
        for (bool refused : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (refused ? ", refused by a rule" : ", accepted"));
            PdMessageBoxReset();
            if (refused)
                PdQueueMessageBoxAnswer(IDNO);
            PdTestSheetLogReset();
            g_untitled = 0;
            auto sheet = NewSheet(refused);
            RunSheet(*sheet, RowsProc, [&](HWND h) {
                ASSERT_EQ(c.field(*sheet->Oem()), c.before);
                c.act(*this, h);
                const OEMDEV &o = *sheet->Oem();
                const LONG want = refused ? c.before : c.after;
                EXPECT_EQ(c.field(o), want) << "the field";
                EXPECT_EQ(PdGetMessageBoxCount(), refused ? 1u : 0u) << "the rule's message";
                EXPECT_EQ(PdTestSheetGetChangedCount(), refused ? 0u : 1u) << "PSM_CHANGED";
                EXPECT_EQ(g_untitled, refused ? 0 : 1) << "the preset selection";
                if (!refused) {
                    EXPECT_EQ(Text(h, IDC_HINTTEXT), c.hinted ? hint : u"") << "the hint";
                }
                // Every control shows the record as it is now.
                const Shown shown{IsDlgButtonChecked(h, IDC_COLLATE), IsDlgButtonChecked(h, IDC_ORIENTATION),
                                  IsDlgButtonChecked(h, IDC_LANDSCAPE), IsDlgButtonChecked(h, IDC_JOBOFFSET),
                                  Text(h, IDC_COPIES),
                                  ItemDataOptionId(SendDlgItemMessageW(
                                      h, IDC_OUTPUTMETHOD, CB_GETITEMDATA,
                                      (WPARAM)SendDlgItemMessageW(h, IDC_OUTPUTMETHOD, CB_GETCURSEL, 0, 0), 0))};
                EXPECT_EQ(shown.collate, o.bCollate ? (UINT)BST_CHECKED : (UINT)BST_UNCHECKED);
                EXPECT_EQ(shown.portrait, o.nOrientation == 1 ? (UINT)BST_CHECKED : (UINT)BST_UNCHECKED);
                EXPECT_EQ(shown.landscape, o.nOrientation == 2 ? (UINT)BST_CHECKED : (UINT)BST_UNCHECKED);
                EXPECT_EQ(shown.jobOffset, o.bJobOffset ? (UINT)BST_CHECKED : (UINT)BST_UNCHECKED);
                EXPECT_EQ(shown.copies, std::u16string(refused ? u"2" : c.copies));
                EXPECT_EQ(shown.methodId, (LONG)o.nOutputMethod);
            });
        }
}

TEST_F(PageRowsTest, ANumberOutsideTheRangeOrNoNumberPutsTheFieldBack)
{
    for (const char16_t *typed : {u"0", u"1000", u"", u"3x", u"2.5"}) {
        SCOPED_TRACE(std::string(typed, typed + std::char_traits<char16_t>::length(typed)).c_str());
        PdTestSheetLogReset();
        auto sheet = NewSheet(false);
        RunSheet(*sheet, RowsProc, [&](HWND h) {
            TypeInto(h, IDC_COPIES, typed);
            EXPECT_EQ(sheet->Oem()->nCopies, 2);
            EXPECT_EQ(Text(h, IDC_COPIES), u"2");
            EXPECT_EQ(PdTestSheetGetChangedCount(), 0u);
            EXPECT_EQ(PdGetMessageBoxCount(), 0u);
        });
    }
}

TEST_F(PageRowsTest, AnEditShowsAndTakesALengthInEachUnit)
{
    // The field holds tenths of a millimetre, 5 mm to 297 mm; 100 mm shown.
    struct Case {
        LONG unit;
        const char16_t *shown, *min, *below, *max, *above, *tooFine;
        LONG minValue, maxValue;
    } cases[] = {
        {PAGEUNIT_NUMBER, u"1000", u"50", u"49", u"2970", u"2971", u"60.5", 50, 2970},
        {PAGEUNIT_MM, u"100", u"5", u"4", u"297", u"298", u"50.5", 50, 2970},
        {PAGEUNIT_MM10, u"100.0", u"5.0", u"4.9", u"297.0", u"297.1", u"50.05", 50, 2970},
        // 0.20 inch is 5.08 mm, 11.69 inch 296.93 mm.
        {PAGEUNIT_INCH100, u"3.94", u"0.20", u"0.19", u"11.69", u"11.70", u"1.005", 51, 2969},
        // 0.197 inch is 5.004 mm, 11.692 inch 296.98 mm.
        {PAGEUNIT_INCH1000, u"3.937", u"0.197", u"0.196", u"11.692", u"11.693", u"1.0005", 50, 2970},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        g_unitRows[0].nUnit = c.unit;
        auto sheet = NewSheet(false);
        sheet->Oem()->nCopies = 1000;
        RunSheet(*sheet, UnitProc, [&](HWND h) {
            EXPECT_EQ(Text(h, IDC_COPIES), c.shown);
            TypeInto(h, IDC_COPIES, c.min);
            EXPECT_EQ(sheet->Oem()->nCopies, c.minValue);
            TypeInto(h, IDC_COPIES, c.max);
            EXPECT_EQ(sheet->Oem()->nCopies, c.maxValue);
            for (const char16_t *bad : {c.below, c.above, c.tooFine}) {
                TypeInto(h, IDC_COPIES, bad);
                EXPECT_EQ(sheet->Oem()->nCopies, c.maxValue) << "refused: the field keeps its value";
            }
            EXPECT_EQ(Text(h, IDC_COPIES), c.max) << "and the edit shows it again";
        });
    }
    g_unitRows[0].nUnit = PAGEUNIT_NUMBER;
}

TEST_F(PageRowsTest, ALengthBetweenTheStepsShownIsKeptUntilAnotherIsTyped)
{
    // 100.5 mm shown in whole millimetres: the edit left as it shows it, and
    // the page left, keep the tenth; a number typed is taken.
    g_unitRows[0].nUnit = PAGEUNIT_MM;
    auto sheet = NewSheet(false);
    sheet->Oem()->nCopies = 1005;
    RunSheet(*sheet, UnitProc, [&](HWND h) {
        const std::u16string shown = Text(h, IDC_COPIES);
        PdTestClickControl(GetDlgItem(h, IDC_COPIES));
        PdTestKey(VK_TAB, 0);
        PdTestPump();
        EXPECT_EQ(sheet->Oem()->nCopies, 1005) << "left as shown (" << std::string(shown.begin(), shown.end()) << ")";
        EXPECT_EQ(PdTestSheetGetChangedCount(), 0u);
        PdTestSheetPressButton(GetParent(h), IDOK);
        EXPECT_EQ(sheet->Oem()->nCopies, 1005) << "the page left";
    });
    sheet->Oem()->nCopies = 1005;
    RunSheet(*sheet, UnitProc, [&](HWND h) {
        TypeInto(h, IDC_COPIES, u"120");
        EXPECT_EQ(sheet->Oem()->nCopies, 1200);
    });
    g_unitRows[0].nUnit = PAGEUNIT_NUMBER;
}

TEST_F(PageRowsTest, AnOpenersOkTellsTheSheetAndRefillsItsCancelChangesNothing)
{
    for (INT_PTR answer : {(INT_PTR)1, (INT_PTR)2}) {
        SCOPED_TRACE(answer);
        PdTestSheetLogReset();
        g_untitled = 0;
        g_opened = 0;
        g_openAnswer = answer;
        auto sheet = NewSheet(false);
        RunSheet(*sheet, RowsProc, [&](HWND h) {
            PdTestClickControl(GetDlgItem(h, IDC_PAPER_SETTING));
            PdTestPump();
            EXPECT_EQ(g_opened, 1);
            EXPECT_EQ(sheet->Oem()->bCollate, answer == 1 ? 1 : 0);
            EXPECT_EQ(IsDlgButtonChecked(h, IDC_COLLATE), answer == 1 ? (UINT)BST_CHECKED : (UINT)BST_UNCHECKED)
                << "the page shows what the dialog stored";
            EXPECT_EQ(PdTestSheetGetChangedCount(), answer == 1 ? 1u : 0u);
            EXPECT_EQ(g_untitled, answer == 1 ? 1 : 0);
        });
    }
    g_openAnswer = 1;
}

TEST_F(PageRowsTest, TheDefaultButtonRunsTheAfterStepsAndTheRadioGroup)
{
    auto sheet = NewSheet(false);
    const OEMDEV *d = GetDefaultOEMDev(&sheet->ctx);
    ASSERT_NE(d, nullptr);
    sheet->Oem()->bJobOffset = !d->bJobOffset;
    sheet->Oem()->bRotate180 = d->bRotate180 == d->bJobOffset ? sheet->Oem()->bJobOffset : d->bRotate180;
    sheet->Oem()->nOrientation = d->nOrientation == 1 ? 2 : 1;
    sheet->Oem()->bPaperOption1 = !d->bPaperOption1;
    RunSheet(*sheet, RowsProc, [&](HWND h) {
        PdTestClickControl(GetDlgItem(h, IDC_DEFAULT));
        PdTestPump();
        const OEMDEV &o = *sheet->Oem();
        EXPECT_EQ(o.bPaperOption1, d->bPaperOption1);
        EXPECT_EQ(g_afterChange, 1) << "the window's own step of the field put back";
        EXPECT_EQ(o.bJobOffset, d->bJobOffset);
        EXPECT_EQ(o.bRotate180, o.bJobOffset) << "the after-change step ran";
        EXPECT_EQ(o.nOrientation, d->nOrientation);
        EXPECT_EQ(IsDlgButtonChecked(h, o.nOrientation == 1 ? IDC_ORIENTATION : IDC_LANDSCAPE), (UINT)BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(h, o.nOrientation == 1 ? IDC_LANDSCAPE : IDC_ORIENTATION), (UINT)BST_UNCHECKED);
        EXPECT_EQ(PdTestSheetGetChangedCount(), 1u);
    });
}

TEST_F(PageRowsTest, DeviceOptionRowsInverseBoxesAndRowsKnownByAnotherControl)
{
    struct Case {
        const char *name;
        int ctrl;
        std::function<LONG(const DEVOPTION &)> field;
        LONG before, after;
        bool inverse;
    };
    const Case cases[] = {
        {"a box of the device options", IDC_USE_EMF_SPOOLING, [](const DEVOPTION &d) { return (LONG)d.nEMFSpool; },
         0, 1, false},
        {"a box checked while its field is 0", IDC_USE_PRINT_SERVER_PROPERTIES_FORM,
         [](const DEVOPTION &d) { return (LONG)d.nUseServerForm; }, 1, 0, true},
        {"a second box of a field the rules know by the first", IDC_HARDENING_SECURITY_MODE,
         [](const DEVOPTION &d) { return (LONG)d.nEMFSpool; }, 0, 1, false},
    };
    const std::u16string hint = MsgRow(MSGTABLE_HINT, 13);
    for (const Case &c : cases)
        for (bool refused : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (refused ? ", refused by a rule" : ", accepted"));
            PdMessageBoxReset();
            PdTestSheetLogReset();
            g_untitled = 0;
            auto sheet = NewSheet(refused);
            const OEMDEV oemBefore = *sheet->Oem();
            RunSheet(
                *sheet, DevProc,
                [&](HWND h) {
                    const DEVOPTION &d = *sheet->Dev();
                    ASSERT_EQ(c.field(d), c.before);
                    PdTestToggleCheck(GetDlgItem(h, c.ctrl), nullptr);
                    EXPECT_EQ(c.field(d), refused ? c.before : c.after) << "the field";
                    EXPECT_EQ(PdGetMessageBoxCount(), refused ? 1u : 0u) << "the rule's message";
                    EXPECT_EQ(PdTestSheetGetChangedCount(), refused ? 0u : 1u) << "PSM_CHANGED";
                    if (!refused) {
                        EXPECT_EQ(Text(h, IDC_HINTTEXT), hint) << "the hint";
                    }
                    // The box shows its field as it is now.
                    EXPECT_EQ(IsDlgButtonChecked(h, c.ctrl),
                              (c.field(d) != 0) != c.inverse ? (UINT)BST_CHECKED : (UINT)BST_UNCHECKED);
                },
                IDD_SETTINGPAGE);
            EXPECT_EQ(memcmp(&oemBefore, sheet->Oem(), sizeof oemBefore), 0) << "the private record";
            EXPECT_EQ(g_untitled, 0) << "a printer page has no preset";
        }
}

// The edit's number is the page's: it is in the record before the edit is
// left, and the rules' question about it is answered.
TEST_F(PageRowsTest, ALeaveCheckedEditAsksTheRulesWithItAsTheChangedControl)
{
    const std::u16string hint = MsgRow(MSGTABLE_HINT, 13);
    for (int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "kept" : "refused");
        PdMessageBoxReset();
        PdTestSheetLogReset();
        PdQueueMessageBoxAnswer(answer);
        auto sheet = NewSheet(true);
        RunSheet(*sheet, RowsProc, [&](HWND h) {
            PdTestClickControl(GetDlgItem(h, IDC_SCALE));
            // The page keeps the number as it is typed.
            sheet->Oem()->nScale = 50;
            PdTestKey(VK_TAB, 0);
            PdTestPump();
            EXPECT_EQ(PdGetMessageBoxCount(), 1u) << "the rule's question";
            EXPECT_EQ(sheet->Oem()->bCollate, answer == IDYES ? 1 : 0) << "what the rules changed";
            EXPECT_EQ(sheet->Oem()->nScale, 50) << "the edit's number is the page's to keep";
            if (answer == IDYES) {
                EXPECT_EQ(Text(h, IDC_HINTTEXT), hint) << "the hint of what the rules changed";
            }
        });
    }
    // Without a rule to ask nothing changes.
    PdMessageBoxReset();
    PdTestSheetLogReset();
    auto sheet = NewSheet(false);
    const OEMDEV before = *sheet->Oem();
    RunSheet(*sheet, RowsProc, [&](HWND h) {
        PdTestClickControl(GetDlgItem(h, IDC_SCALE));
        PdTestKey(VK_TAB, 0);
        PdTestPump();
        EXPECT_EQ(PdGetMessageBoxCount(), 0u);
        EXPECT_EQ(PdTestSheetGetChangedCount(), 0u);
    });
    EXPECT_EQ(memcmp(&before, sheet->Oem(), sizeof before), 0);
}

TEST_F(PageRowsTest, TheWindowsOwnStepsRunAroundTheRulesAndAfterAChangeThatStands)
{
    struct Case {
        bool refused;
        BOOL keep;           // what the after-change step answers
        const char *steps;   // each step and the field it saw
        UINT changed;        // PSM_CHANGED
    } cases[] = {
        {false, TRUE, "b0r1c1", 1},
        {false, FALSE, "b0r1c1", 0},
        {true, TRUE, "b0r0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.refused ? "refused" : "accepted") + (c.keep ? "" : ", the step declines"));
        PdMessageBoxReset();
        if (c.refused)
            PdQueueMessageBoxAnswer(IDNO);
        PdTestSheetLogReset();
        g_steps.clear();
        g_keepChange = c.keep;
        auto sheet = NewSheet(c.refused);
        RunSheet(*sheet, HookProc, [&](HWND h) {
            PdTestToggleCheck(GetDlgItem(h, IDC_COLLATE), nullptr);
            EXPECT_EQ(g_steps, c.steps);
            EXPECT_EQ(sheet->Oem()->bCollate, c.refused ? 0 : 1);
            EXPECT_EQ(PdTestSheetGetChangedCount(), c.changed);
        });
    }
    g_keepChange = TRUE;
}

TEST_F(PageRowsTest, ARadioGroupWithNoButtonForTheValueIsLeftAsItIs)
{
    auto sheet = NewSheet(false);
    sheet->Oem()->nOrientation = 7;
    RunSheet(*sheet, RowsProc, [&](HWND h) {
        // Neither button is chosen, and neither leaves the tab order.
        for (int id : {IDC_ORIENTATION, IDC_LANDSCAPE}) {
            EXPECT_EQ(IsDlgButtonChecked(h, id), (UINT)BST_UNCHECKED) << id;
            EXPECT_NE(GetWindowLongPtrW(GetDlgItem(h, id), GWL_STYLE) & WS_TABSTOP, 0) << id;
        }
        PdTestClickControl(GetDlgItem(h, IDC_LANDSCAPE));
        EXPECT_EQ(sheet->Oem()->nOrientation, 2);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_ORIENTATION), (UINT)BST_UNCHECKED);
    });
    // Opened on a value of a button, the group shows it.
    sheet->Oem()->nOrientation = 1;
    RunSheet(*sheet, RowsProc, [&](HWND h) {
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_ORIENTATION), (UINT)BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_LANDSCAPE), (UINT)BST_UNCHECKED);
    });
}

#undef ROWFIELD

} // namespace pagerows
