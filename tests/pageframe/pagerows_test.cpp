// The row kinds of the page engine, each through the one change sequence:
// a small page of its own on the Basics template (whose controls the
// constraint table knows) with one row of each kind, and one on the
// Setting template with rows of the printer-wide device options, shown in
// a property sheet and driven as a person does; a dialog of its own on the
// Binding Margin template with a length in the unit of a field, its Default
// and its Help.  Rules of the test refuse each change while the print style
// is Booklet and show a hint after an accepted one.
#include "dlgfixture.h"
#include "pageframe/pageskel.h"
#include "pageframe/cliptest.h"
#include "pageframe/dispstr.h"
#include "pageframe/dlgopening.h"
#include "ui/dlgfont.h"
#include "pdplat/testapi_psheet.h"
#include "wintext.h"
#include <prsht.h>
#include <algorithm>
#include <functional>
#include <fstream>
#include <map>

namespace pagerows {

#define ROWFIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)
#define DMFIELD(f) .wDmOffset = (WORD)offsetof(DEVMODEW, f), .cbDmField = (WORD)sizeof(((DEVMODEW *)0)->f)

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

// The copies taken as a length in tenths of a millimetre, with a derived
// twin in thousandths of an inch, as a length's inch member is derived.
LONG InchOf(LONG nTenthsMM)
{
    return (nTenthsMM * 1000 + 127) / 254;
}
void CopiesInch(OEMDEV *p)
{
    p->sizInUserDefPaperIN.cx = InchOf(p->nCopies);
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
    {.nCtrlId = IDC_ORIENTATION, .nKind = PAGECTL_RADIO, ROWFIELD(nOrientation), .nCapability = -1, .nValue = 1,
     DMFIELD(dmOrientation)},
    {.nCtrlId = IDC_LANDSCAPE, .nKind = PAGECTL_RADIO, ROWFIELD(nOrientation), .nCapability = -1, .nValue = 2,
     DMFIELD(dmOrientation)},
    {.nCtrlId = IDC_COPIES, .nKind = PAGECTL_EDIT, ROWFIELD(nCopies), .nCapability = -1, .nMin = 1, .nMax = 999,
     .pfnAfterSet = CopiesInch, DMFIELD(dmCopies)},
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
        // The twins in step with their fields, as the sheet opens them.
        o->sizInUserDefPaperIN.cx = InchOf(o->nCopies);
        DEVMODEW &dm = s->image->dm.dmPublic;
        dm.dmOrientation = o->nOrientation;
        dm.dmCopies = (SHORT)o->nCopies;
        DEVOPTION *d = s->Dev();
        d->nEMFSpool = 0;
        d->nUseServerForm = 1;
        return s;
    }
    // A sheet of one page on the sheet record; the script gets the page.
    void RunSheet(TestSheet &sheet, DLGPROC proc, std::function<void(HWND)> script, LONG tpl = IDD_BASICSPAGE,
                  DWORD pageFlags = 0)
    {
        // The page in the system's GUI font, as the printer-interface
        // module's sheet shows it.
        std::vector<BYTE> tmpl(PdCopyTemplateGuiFont(dlgRes_, tpl, NULL, 0));
        ASSERT_FALSE(tmpl.empty());
        ASSERT_EQ(PdCopyTemplateGuiFont(dlgRes_, tpl, tmpl.data(), (DWORD)tmpl.size()), tmpl.size());
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_USETITLE | PSP_DLGINDIRECT | pageFlags;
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
                // Kept or refused, every twin equals its field: the
                // public DEVMODE's and the one the after-set step derives.
                const DEVMODEW &dm = sheet->image->dm.dmPublic;
                EXPECT_EQ(dm.dmOrientation, (SHORT)o.nOrientation) << "the orientation's public twin";
                EXPECT_EQ(dm.dmCopies, (SHORT)o.nCopies) << "the copies' public twin";
                EXPECT_EQ(o.sizInUserDefPaperIN.cx, InchOf(o.nCopies)) << "the copies' derived twin";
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
    sheet->Oem()->nCopies = d->nCopies == 7 ? 8 : 7;
    // Twins gone stale: the Default button puts them back with their fields.
    sheet->Oem()->sizInUserDefPaperIN.cx = 0;
    sheet->image->dm.dmPublic.dmOrientation = 0;
    sheet->image->dm.dmPublic.dmCopies = 0;
    RunSheet(*sheet, RowsProc, [&](HWND h) {
        PdTestClickControl(GetDlgItem(h, IDC_DEFAULT));
        PdTestPump();
        const OEMDEV &o = *sheet->Oem();
        const DEVMODEW &dm = sheet->image->dm.dmPublic;
        EXPECT_EQ(o.nCopies, d->nCopies);
        EXPECT_EQ(o.sizInUserDefPaperIN.cx, InchOf(o.nCopies)) << "the derived twin";
        EXPECT_EQ(dm.dmCopies, (SHORT)o.nCopies) << "the public twins";
        EXPECT_EQ(dm.dmOrientation, (SHORT)o.nOrientation);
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

// ---- a length in the unit of a field, on a dialog ------------------------------------

// The test's form of a length: tenths of a millimetre shown with one
// decimal, thousandths of an inch with three, 0 to 30 mm.
const LONG kLenMax = 300;
LONG LenUnit(const void *pRecord, const PAGECTRL *c)
{
    return ((const BYTE *)pRecord)[c->pLength->wUnitOffset];
}
LONG LenInch(const void *pRecord, const PAGECTRL *c)
{
    SHORT v;
    memcpy(&v, (const BYTE *)pRecord + c->pLength->wInchOffset, sizeof v);
    return v;
}
void LenText(LONG unit, LONG v, WCHAR *out, int cch)
{
    char a[32];
    snprintf(a, sizeof a, unit ? "%ld.%03ld" : "%ld.%ld", (long)(v / (unit ? 1000 : 10)),
             (long)(v % (unit ? 1000 : 10)));
    for (int i = 0; i < cch; i++)
        if (!(out[i] = (WCHAR)a[i]))
            break;
}
void LenShowRange(HWND hDlg, const PAGECTRL *c, const void *pRecord)
{
    const LONG unit = LenUnit(pRecord, c), mx = unit ? InchOf(kLenMax) - 1 : kLenMax;
    SendDlgItemMessageW(hDlg, c->pLength->nSpinId, UDM_SETRANGE, 0, MAKELPARAM((WORD)mx, 0));
    SetDlgItemTextW(hDlg, c->pLength->nRangeId, unit ? u"inch [0.000...0.117]" : u"mm [0.0...30.0]");
}
void LenShow(HWND hDlg, const PAGECTRL *c, const void *pRecord)
{
    const LONG unit = LenUnit(pRecord, c), v = unit ? LenInch(pRecord, c) : GetPageField(pRecord, c);
    WCHAR text[32] = {};
    LenText(unit, v, text, 32);
    SendDlgItemMessageW(hDlg, c->pLength->nSpinId, UDM_SETPOS, 0, MAKELPARAM((WORD)v, 0));
    SetDlgItemTextW(hDlg, c->nCtrlId, text);
}
LONG LenParse(HWND hDlg, const PAGECTRL *c, LONG unit)
{
    WCHAR text[32] = {};
    GetDlgItemTextW(hDlg, c->nCtrlId, text, 32);
    if (!text[0])
        return -1;
    LONG whole = 0, frac = 0, digits = 0;
    const WCHAR *p = text;
    for (; *p >= '0' && *p <= '9'; p++)
        whole = whole * 10 + (*p - '0');
    if (*p == '.')
        for (p++; *p >= '0' && *p <= '9' && digits < (unit ? 3 : 1); p++, digits++)
            frac = frac * 10 + (*p - '0');
    if (*p)
        return -1;
    for (; digits < (unit ? 3 : 1); digits++)
        frac *= 10;
    return whole * (unit ? 1000 : 10) + frac;
}
BOOL LenStore(HWND hDlg, const PAGECTRL *c, void *pRecord, BOOL bClamp)
{
    const LONG unit = LenUnit(pRecord, c), mx = unit ? InchOf(kLenMax) - 1 : kLenMax;
    LONG v = LenParse(hDlg, c, unit);
    if (v < 0)
        return FALSE;
    if (v > mx) {
        if (!bClamp)
            return FALSE;
        v = mx;
    }
    const SHORT mm = (SHORT)(unit ? (v * 254 + 500) / 1000 : v), inch = (SHORT)(unit ? v : InchOf(v));
    SetPageField(pRecord, c, mm);
    memcpy((BYTE *)pRecord + c->pLength->wInchOffset, &inch, sizeof inch);
    return TRUE;
}
void LenFilter(HWND hDlg, const PAGECTRL *c, const void *pRecord, LONG *pnPos)
{
    *pnPos = LenParse(hDlg, c, LenUnit(pRecord, c));
}
void LenSpinText(HWND, const PAGECTRL *c, const void *pRecord, LONG nPos, WCHAR *out, int cch)
{
    LenText(LenUnit(pRecord, c), nPos, out, cch);
}
int g_lenWarnings = 0;
void LenWarn(HWND, const PAGECTRL *, const void *)
{
    g_lenWarnings++;
}
const PAGELENGTHFORM kLenForm = {EN_CHANGE, FALSE, LenShowRange, LenShow, LenStore, LenFilter, LenSpinText, LenWarn};

void MarginInch(OEMDEV *p)
{
    p->nBindingUp_Inch = (SHORT)InchOf(p->nBindingUp);
}

// The front margin and the unit of the Binding Margin template; the rules
// know the unit's buttons.
const PAGELENGTH kFrontLength = {.wUnitOffset = (WORD)offsetof(OEMDEV, byBindingUnit),
                                 .wInchOffset = (WORD)offsetof(OEMDEV, nBindingUp_Inch), .cbInch = 2,
                                 .nSpinId = IDC_FRONT_SIDE_SPIN, .nRangeId = IDC_FRONT_MARGIN, .pForm = &kLenForm};
const PAGECTRL kLengthRows[] = {
    {.nCtrlId = IDC_SHIFT_MODE, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_UNIT_FRONT_SIDE, .nKind = PAGECTL_EDIT, ROWFIELD(nBindingUp), .nCapability = -1,
     .nUnit = PAGEUNIT_FROM_FIELD, .pfnAfterSet = MarginInch, .pLength = &kFrontLength},
    {.nCtrlId = IDC_MM, .nKind = PAGECTL_RADIO, ROWFIELD(byBindingUnit), .nCapability = -1, .nValue = 0},
    {.nCtrlId = IDC_INCH, .nKind = PAGECTL_RADIO, ROWFIELD(byBindingUnit), .nCapability = -1, .nValue = 1},
    {},
};
// The up-down writes the edit's text through the engine: it has the edit
// for its buddy and leaves the text alone.
void LengthInit(HWND hDlg, PAGECTX *)
{
    HWND hSpin = GetDlgItem(hDlg, IDC_FRONT_SIDE_SPIN);
    SetWindowLongPtrW(hSpin, GWL_STYLE, GetWindowLongPtrW(hSpin, GWL_STYLE) & ~(LONG_PTR)UDS_SETBUDDYINT);
    SendMessageW(hSpin, UDM_SETBUDDY, (WPARAM)GetDlgItem(hDlg, IDC_UNIT_FRONT_SIDE), 0);
}

const PAGEDEF kLengthDialog = {
    .nTemplateId = IDD_BINDINGMARGINSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = -1, .dwHelpContext = 2290,
    .pCtrls = kLengthRows, .pszClipName = u"Lengths", .pfnInit = LengthInit,
};

INT_PTR CALLBACK LengthProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kLengthDialog, h, m, w, l);
}

class LengthRowTest : public PageRowsTest {
protected:
    void SetUp() override
    {
        PageRowsTest::SetUp();
        g_lenWarnings = 0;
    }
    // The dialog over the sheet's context; the script closes it.
    INT_PTR RunDialog(TestSheet &sheet, std::function<void(HWND)> script)
    {
        static std::function<void(HWND)> *pending;
        pending = &script;
        ran_ = false;
        PdTestOnNextDialog(
            [](HWND hDlg, void *self) {
                ((LengthRowTest *)self)->ran_ = true;
                (*pending)(hDlg);
            },
            this);
        INT_PTR r = MyPageDialogBox(dlgRes_, NULL, IDD_BINDINGMARGINSETTING, LengthProc, &sheet.ctx);
        EXPECT_TRUE(ran_);
        return r;
    }
    // Types over the edit's text, each character as a key, and stays in it.
    static void Type(HWND h, int id, const char16_t *text)
    {
        PdTestClickControl(GetDlgItem(h, id));
        PdTestKey(VK_HOME, 0);
        PdTestKey(VK_END, PDKEY_SHIFT);
        PdTestType((LPCWSTR)text);
        PdTestPump();
    }
    // One click on the up arrow of an up-down.
    static void SpinUp(HWND h, int id)
    {
        HWND hSpin = GetDlgItem(h, id);
        RECT rc;
        GetClientRect(hSpin, &rc);
        PdTestClick(hSpin, rc.right / 2, 1);
        PdTestPump();
    }
};

TEST_F(LengthRowTest, ALengthIsTakenAsTypedShownInANewUnitAndPutBackWithItsTwinByDefault)
{
    auto sheet = NewSheet(false);
    OEMDEV *o = sheet->Oem();
    const OEMDEV *d = GetDefaultOEMDev(&sheet->ctx);
    ASSERT_NE(d, nullptr);
    o->byBindingUnit = 0;
    o->nBindingUp = 127;
    o->nBindingUp_Inch = 500;
    INT_PTR r = RunDialog(*sheet, [&](HWND h) {
        EXPECT_EQ(Text(h, IDC_UNIT_FRONT_SIDE), u"12.7");
        EXPECT_EQ(Text(h, IDC_FRONT_MARGIN), u"mm [0.0...30.0]");
        // Taken as it is typed, with its twin; a text that is no number
        // of the range is not ("3" was, "31" is not).
        Type(h, IDC_UNIT_FRONT_SIDE, u"12.5");
        EXPECT_EQ(o->nBindingUp, 125);
        EXPECT_EQ(o->nBindingUp_Inch, 492);
        Type(h, IDC_UNIT_FRONT_SIDE, u"31");
        EXPECT_EQ(Text(h, IDC_UNIT_FRONT_SIDE), u"31");
        EXPECT_EQ(o->nBindingUp, 30);
        Type(h, IDC_UNIT_FRONT_SIDE, u"12.5");
        // The up-down steps through the unit's values from the text.
        SpinUp(h, IDC_FRONT_SIDE_SPIN);
        EXPECT_EQ(Text(h, IDC_UNIT_FRONT_SIDE), u"12.6");
        EXPECT_EQ(o->nBindingUp, 126);
        EXPECT_EQ(o->nBindingUp_Inch, InchOf(126));
        // A new unit: the length typed is taken first, then shown in
        // the unit the record names after the rules answered.
        PdTestClickControl(GetDlgItem(h, IDC_INCH));
        EXPECT_EQ(o->byBindingUnit, 1);
        EXPECT_EQ(Text(h, IDC_UNIT_FRONT_SIDE), u"0.496");
        EXPECT_EQ(Text(h, IDC_FRONT_MARGIN), u"inch [0.000...0.117]");
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_INCH), (UINT)BST_CHECKED);
        EXPECT_EQ(o->nBindingUp, 126);
        EXPECT_EQ(o->nBindingUp_Inch, 496) << "the twin of the length kept";
        // Default: the unit, the length and the twin derived from it,
        // the text that was no number gone.
        Type(h, IDC_UNIT_FRONT_SIDE, u"99");
        PdTestClickControl(GetDlgItem(h, IDC_DEFAULT));
        EXPECT_EQ(o->byBindingUnit, d->byBindingUnit);
        EXPECT_EQ(o->nBindingUp, d->nBindingUp);
        EXPECT_EQ(o->nBindingUp_Inch, InchOf(d->nBindingUp)) << "the derived twin";
        EXPECT_EQ(IsDlgButtonChecked(h, d->byBindingUnit ? IDC_INCH : IDC_MM), (UINT)BST_CHECKED);
        WCHAR want[32] = {};
        LenText(d->byBindingUnit, d->byBindingUnit ? InchOf(d->nBindingUp) : d->nBindingUp, want, 32);
        EXPECT_EQ(Text(h, IDC_UNIT_FRONT_SIDE), std::u16string(want));
        // OK with a text that is no number of the range: the family's
        // warning, the focus in the edit, the dialog stays.
        Type(h, IDC_UNIT_FRONT_SIDE, u"x");
        PdTestClickControl(GetDlgItem(h, IDOK));
        EXPECT_EQ(g_lenWarnings, 1);
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_UNIT_FRONT_SIDE));
        Type(h, IDC_UNIT_FRONT_SIDE, d->byBindingUnit ? u"0.100" : u"2.5");
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->nBindingUp, 25);
}

TEST_F(LengthRowTest, HelpWritesTheReportOfEachRowOnceAndTheDialogsButtons)
{
    PdRegistryReset();
    PdSpoolReset();
    ASSERT_TRUE(PdAddPrinter(u"Fit", u"USB001", u"PD Driver", TRUE));
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ALL_ACCESS};
    HANDLE hp = NULL;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)u"Fit", &hp, &pd));
    DWORD mode = 1;
    ASSERT_EQ(SetPrinterDataW(hp, (LPWSTR)u"ClipTest", REG_DWORD, (LPBYTE)&mode, 4), (DWORD)ERROR_SUCCESS);
    auto sheet = NewSheet(false);
    sheet->Sheet()->hPrinter = hp;
    RunDialog(*sheet, [&](HWND h) {
        // Without the keys: the topic.
        PdTestClickControl(GetDlgItem(h, IDHELP));
        ASSERT_EQ(PdGetShellCallCount(), 1u);
        PDSHELLCALL call;
        PdGetShellCall(0, &call);
        EXPECT_EQ(call.dwData, 2290u);
        // With them: the report, no topic.
        const size_t before = std::u16string(PdGetDebugOutput()).size();
        for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
            PdTestSetKeyState(vk, 0x80);
        PdTestClickControl(GetDlgItem(h, IDHELP));
        for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
            PdTestSetKeyState(vk, 0);
        EXPECT_EQ(PdGetShellCallCount(), 1u);
        const std::u16string report = std::u16string(PdGetDebugOutput()).substr(before);
        EXPECT_EQ(report.find(u"********** Lengths Start  ********************\n"), 0u) << testing::PrintToString(report);
        EXPECT_NE(report.find(u"********** Lengths Finish ********************\n"), std::u16string::npos);
        // Each measurable control once: the frame, the length's range
        // label, the unit's buttons and the dialog's four buttons.
        for (int id : {(int)IDC_SHIFT_MODE, (int)IDC_FRONT_MARGIN, (int)IDC_MM, (int)IDC_INCH, (int)IDOK, (int)IDCANCEL,
                       (int)IDC_DEFAULT, (int)IDHELP}) {
            WCHAR text[CLIPTEST_TEXT_CCH] = {};
            GetDlgItemTextW(h, id, text, CLIPTEST_TEXT_CCH);
            std::u16string t(text);
            t.erase(std::remove(t.begin(), t.end(), u'&'), t.end());
            const std::u16string line = u"\"" + t + u"\"\n";
            size_t n = 0;
            for (size_t at = report.find(line); at != std::u16string::npos; at = report.find(line, at + 1))
                n++;
            EXPECT_EQ(n, 1u) << id << " " << testing::PrintToString(t);
        }
        // The frame is measured as a frame: with the figures, its margin.
        mode = 3;
        ASSERT_EQ(SetPrinterDataW(hp, (LPWSTR)u"ClipTest", REG_DWORD, (LPBYTE)&mode, 4), (DWORD)ERROR_SUCCESS);
        const size_t second = std::u16string(PdGetDebugOutput()).size();
        for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
            PdTestSetKeyState(vk, 0x80);
        PdTestClickControl(GetDlgItem(h, IDHELP));
        for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
            PdTestSetKeyState(vk, 0);
        const std::u16string figures = std::u16string(PdGetDebugOutput()).substr(second);
        const size_t frame = figures.find(u"\"Shift Mode\"");
        ASSERT_NE(frame, std::u16string::npos) << testing::PrintToString(figures);
        EXPECT_NE(figures.substr(frame, figures.find(u'\n', frame) - frame).find(u"Mrgn: 18,"), std::u16string::npos);
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    ClosePrinter(hp);
    PdSpoolReset();
    PdRegistryReset();
}

// ---- a dialog the engine runs opened from another ------------------------------------

// The parent on the Binding Margin template: its unit and, under the
// picture's button, the child; the child on the same template: the mode
// with its Default.  The orientation's public twin goes with the unit, so
// Cancel is seen to put the public DEVMODE back too.
HMODULE g_nestedRes = nullptr;
std::function<void(HWND)> *g_childScript = nullptr;
INT_PTR CALLBACK ChildProc(HWND h, UINT m, WPARAM w, LPARAM l);
INT_PTR OpenChild(HWND hPage, PAGECTX *pCtx)
{
    PdTestOnNextDialog([](HWND dlg, void *) { (*g_childScript)(dlg); }, nullptr);
    return MyPageDialogBox(g_nestedRes, hPage, IDD_BINDINGMARGINSETTING, ChildProc, pCtx);
}
const PAGECTRL kParentRows[] = {
    {.nCtrlId = IDC_MM, .nKind = PAGECTL_RADIO, ROWFIELD(byBindingUnit), .nCapability = -1, .nValue = 0,
     DMFIELD(dmOrientation)},
    {.nCtrlId = IDC_INCH, .nKind = PAGECTL_RADIO, ROWFIELD(byBindingUnit), .nCapability = -1, .nValue = 1,
     DMFIELD(dmOrientation)},
    {.nCtrlId = IDC_BINDING_PICTURE, .nKind = PAGECTL_OPENER, .nCapability = -1, .pfnOpen = OpenChild},
    {},
};
const PAGECTRL kChildRows[] = {
    {.nCtrlId = IDC_PARALLEL, .nKind = PAGECTL_RADIO, ROWFIELD(nBindingMode), .nCapability = -1, .nValue = 0},
    {.nCtrlId = IDC_STRETCH, .nKind = PAGECTL_RADIO, ROWFIELD(nBindingMode), .nCapability = -1, .nValue = 1},
    {},
};
const PAGEDEF kParentDialog = {
    .nTemplateId = IDD_BINDINGMARGINSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = -1, .pCtrls = kParentRows,
};
const PAGEDEF kChildDialog = {
    .nTemplateId = IDD_BINDINGMARGINSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = -1, .pCtrls = kChildRows,
};
INT_PTR CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kParentDialog, h, m, w, l);
}
INT_PTR CALLBACK ChildProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kChildDialog, h, m, w, l);
}

// The parent's Cancel gives back the record and the public DEVMODE it
// opened with whatever the child did; its OK keeps its own change and the
// child's when the child ended with OK.
TEST_F(LengthRowTest, ADialogsCancelGivesBackWhatItOpenedWithAfterADialogItOpened)
{
    g_nestedRes = dlgRes_;
    enum Child { kOk, kCancel, kDefaultCancel };
    for (const Child child : {kOk, kCancel, kDefaultCancel})
        for (const bool parentOk : {true, false}) {
            SCOPED_TRACE(std::string(child == kOk ? "child OK" : child == kCancel ? "child Cancel" : "child Default, Cancel") +
                         (parentOk ? ", parent OK" : ", parent Cancel"));
            auto sheet = NewSheet(false);
            OEMDEV *o = sheet->Oem();
            const OEMDEV *d = GetDefaultOEMDev(&sheet->ctx);
            ASSERT_NE(d, nullptr);
            o->byBindingUnit = 0;
            o->nBindingMode = d->nBindingMode;
            DEVMODEW &dm = sheet->image->dm.dmPublic;
            dm.dmOrientation = 0;
            const OEMDEV atOpen = *o;
            const DEVMODEW dmAtOpen = dm;
            std::function<void(HWND)> childScript = [&](HWND h) {
                PdTestClickControl(GetDlgItem(h, d->nBindingMode ? IDC_PARALLEL : IDC_STRETCH));
                EXPECT_NE(o->nBindingMode, d->nBindingMode);
                if (child == kDefaultCancel) {
                    PdTestClickControl(GetDlgItem(h, IDC_DEFAULT));
                    EXPECT_EQ(o->nBindingMode, d->nBindingMode);
                }
                PdTestClickControl(GetDlgItem(h, child == kOk ? IDOK : IDCANCEL));
            };
            g_childScript = &childScript;
            static std::function<void(HWND)> *pending;
            std::function<void(HWND)> parentScript = [&](HWND h) {
                PdTestClickControl(GetDlgItem(h, IDC_INCH));
                EXPECT_EQ(o->byBindingUnit, 1);
                EXPECT_EQ(dm.dmOrientation, 1);
                PdTestClickControl(GetDlgItem(h, IDC_BINDING_PICTURE));
                PdTestPump();
                EXPECT_EQ(o->byBindingUnit, 1) << "the parent's change stands while it is open";
                PdTestClickControl(GetDlgItem(h, parentOk ? IDOK : IDCANCEL));
            };
            pending = &parentScript;
            PdTestOnNextDialog([](HWND h, void *) { (*pending)(h); }, nullptr);
            const INT_PTR r =
                MyPageDialogBox(dlgRes_, NULL, IDD_BINDINGMARGINSETTING, ParentProc, &sheet->ctx);
            EXPECT_EQ(r, parentOk ? 1 : 2);
            if (!parentOk) {
                EXPECT_EQ(memcmp(o, &atOpen, sizeof atOpen), 0) << "the record the parent opened with";
                EXPECT_EQ(memcmp(&dm, &dmAtOpen, sizeof dm), 0) << "the public DEVMODE the parent opened with";
                continue;
            }
            EXPECT_EQ(o->byBindingUnit, 1);
            EXPECT_EQ(dm.dmOrientation, 1);
            EXPECT_EQ(o->nBindingMode != d->nBindingMode, child == kOk);
        }
}

// ---- the engine's order, held against the recipe's table ------------------------------

// What each step saw when it ran: the field of the rows that record
// (the orientation on the page, the binding mode on the dialog), the public
// twin they share, and how often the sheet was told so far in the action.
struct Seen {
    std::string step;
    LONG field, twin;
    UINT told;
};
struct Recorder {
    bool on = false;
    bool dialog = false;
    TestSheet *sheet = nullptr;
    UINT toldAtStart = 0, toldSeen = 0;
    std::vector<Seen> seen;
    // Each message of the table as it came, and where its steps start.
    std::vector<std::pair<std::string, size_t>> marks;
};
Recorder g_rec;
// The dialog's own correction of its field and twin while it sets itself
// up (its pfnInit), -1 none; and the record as it stood before the runner
// made the dialog, with whether the dialog's first message is still to come.
LONG g_correctAtInit = -1;
OEMDEV g_opening;
bool g_awaitDialog = false;

void Rec(const char *step)
{
    if (!g_rec.on || !g_rec.sheet)
        return;
    const OEMDEV *o = g_rec.sheet->Oem();
    const LONG field = g_rec.dialog ? o->nBindingMode : o->nOrientation;
    const LONG twin = g_rec.sheet->image->dm.dmPublic.dmOrientation;
    const UINT told = PdTestSheetGetChangedCount();
    if (told > g_rec.toldSeen) {
        g_rec.seen.push_back({"PSM_CHANGED", field, twin, told - g_rec.toldAtStart});
        g_rec.toldSeen = told;
    }
    // A step run for each item (each owner-drawn item measured, each
    // combo filled, each icon place of a pass) counts once.
    const std::string name = step ? step : "";
    const bool perItem = name == "pfnMeasureItem" || name == "pfnRows" || name == "CheckPageConstraints";
    if (step && !(perItem && !g_rec.seen.empty() && g_rec.seen.back().step == name))
        g_rec.seen.push_back({name, field, twin, told - g_rec.toldAtStart});
}
void Mark(const char *message)
{
    if (!g_rec.on)
        return;
    Rec(nullptr);
    // The same message again at once (a measure for each item) is one.
    if (g_rec.marks.empty() || g_rec.marks.back().first != message)
        g_rec.marks.push_back({message, g_rec.seen.size()});
}

// Every hook of a PAGEDEF, of a row and of a length's form, each noting
// itself; none changes anything.
void RecInit(HWND, PAGECTX *pCtx)
{
    Rec("pfnInit");
    if (g_correctAtInit >= 0 && GetPageOEMDev(pCtx) && GetPagePublicDM(pCtx)) {
        GetPageOEMDev(pCtx)->nBindingMode = (BYTE)g_correctAtInit;
        GetPagePublicDM(pCtx)->dmOrientation = (SHORT)g_correctAtInit;
    }
}
void RecRefresh(HWND, PAGECTX *) { Rec("pfnRefresh"); }
BOOL RecCommand(HWND, PAGECTX *, WPARAM w)
{
    if (HIWORD(w) == BN_CLICKED && (LOWORD(w) == IDC_DEFAULT || LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL ||
                                    LOWORD(w) == IDC_HELPBUTTON))
        Rec("pfnCommand");
    return FALSE;
}
BOOL RecKillActive(HWND, PAGECTX *, LONG *)
{
    Rec("pfnKillActive");
    return TRUE;
}
void RecApply(HWND, PAGECTX *) { Rec("pfnApply"); }
BOOL RecOk(HWND, PAGECTX *)
{
    Rec("pfnOk");
    return TRUE;
}
void RecClipTest(HWND, DWORD) { Rec("pfnClipTest"); }
// A built-in icon rule: the rules' pass asks it for each icon place of the
// dialog that no rule before it claims (on the Binding Margin template, the
// back margin's stop icon; the Basics page's places are its own rules'), so
// it witnesses the pass on the dialog.
BOOL RecRules(HWND hDlg, CONSTRCALL *, STOPICONINFO *)
{
    if (g_rec.sheet && GetStoredPageCtx(hDlg) == &g_rec.sheet->ctx)
        Rec("CheckPageConstraints");
    return FALSE;
}
void RecEnter(HWND, PAGECTX *) { Rec("pfnEnter"); }
void RecFill(HWND, PAGECTX *) { Rec("pfnFill"); }
void RecSetActive(HWND, PAGECTX *) { Rec("pfnSetActive"); }
void RecLeave(HWND, PAGECTX *) { Rec("pfnLeave"); }
BOOL RecMeasureItem(HWND, MEASUREITEMSTRUCT *)
{
    Rec("pfnMeasureItem");
    return FALSE;
}
BOOL RecDefaultFields(OEMDEV *, const OEMDEV *)
{
    Rec("pfnDefaultFields");
    return FALSE;
}
void RecBeforeSet(HWND, PAGECTX *) { Rec("pfnBeforeSet"); }
void RecAfterSet(OEMDEV *) { Rec("pfnAfterSet"); }
void RecCopiesAfterSet(OEMDEV *p)
{
    Rec("pfnAfterSet");
    CopiesInch(p);
}
void RecAfterRules(HWND, PAGECTX *) { Rec("pfnAfterRules"); }
BOOL RecAfterChange(HWND, PAGECTX *)
{
    Rec("pfnAfterChange");
    return TRUE;
}
const BYTE *RecRows(HWND h, const PAGECTX *c, DWORD *pcb)
{
    Rec("pfnRows");
    return MethodRows(h, c, pcb);
}
void RecShowRange(HWND h, const PAGECTRL *c, const void *r)
{
    Rec("pfnShowRange");
    LenShowRange(h, c, r);
}
void RecShow(HWND h, const PAGECTRL *c, const void *r)
{
    Rec("pfnShow");
    LenShow(h, c, r);
}
BOOL RecStore(HWND h, const PAGECTRL *c, void *r, BOOL clamp)
{
    Rec("pfnStore");
    return LenStore(h, c, r, clamp);
}
void RecWarn(HWND h, const PAGECTRL *c, const void *r)
{
    Rec("pfnWarn");
    LenWarn(h, c, r);
}
const PAGELENGTHFORM kRecForm = {EN_CHANGE, FALSE, RecShowRange, RecShow, RecStore, LenFilter, LenSpinText, RecWarn};
const PAGELENGTH kRecLength = {.wUnitOffset = (WORD)offsetof(OEMDEV, byBindingUnit),
                               .wInchOffset = (WORD)offsetof(OEMDEV, nBindingUp_Inch), .cbInch = 2,
                               .nSpinId = IDC_FRONT_SIDE_SPIN, .nRangeId = IDC_FRONT_MARGIN, .pForm = &kRecForm};

#define RECHOOKS .pfnAfterSet = RecAfterSet, .pfnAfterChange = RecAfterChange, .pfnBeforeSet = RecBeforeSet, \
                 .pfnAfterRules = RecAfterRules
const PAGECTRL kRecPageRows[] = {
    {.nCtrlId = IDC_ORIENTATION, .nKind = PAGECTL_RADIO, ROWFIELD(nOrientation), .nCapability = -1, .nValue = 1,
     RECHOOKS, DMFIELD(dmOrientation)},
    {.nCtrlId = IDC_LANDSCAPE, .nKind = PAGECTL_RADIO, ROWFIELD(nOrientation), .nCapability = -1, .nValue = 2,
     RECHOOKS, DMFIELD(dmOrientation)},
    {.nCtrlId = IDC_OUTPUTMETHOD, .nKind = PAGECTL_COMBO, ROWFIELD(nOutputMethod), .pfnRows = RecRows,
     .nCapability = -1},
    {.nCtrlId = IDC_COPIES, .nKind = PAGECTL_EDIT, ROWFIELD(nCopies), .nCapability = -1, .nMin = 1, .nMax = 999,
     .pfnAfterSet = RecCopiesAfterSet, DMFIELD(dmCopies)},
    {},
};
const PAGECTRL kRecDialogRows[] = {
    {.nCtrlId = IDC_PARALLEL, .nKind = PAGECTL_RADIO, ROWFIELD(nBindingMode), .nCapability = -1, .nValue = 0,
     RECHOOKS, DMFIELD(dmOrientation)},
    {.nCtrlId = IDC_STRETCH, .nKind = PAGECTL_RADIO, ROWFIELD(nBindingMode), .nCapability = -1, .nValue = 1,
     RECHOOKS, DMFIELD(dmOrientation)},
    {.nCtrlId = IDC_UNIT_FRONT_SIDE, .nKind = PAGECTL_EDIT, ROWFIELD(nBindingUp), .nCapability = -1,
     .nUnit = PAGEUNIT_FROM_FIELD, .pfnAfterSet = MarginInch, .pLength = &kRecLength},
    {.nCtrlId = IDC_MM, .nKind = PAGECTL_RADIO, ROWFIELD(byBindingUnit), .nCapability = -1, .nValue = 0},
    {.nCtrlId = IDC_INCH, .nKind = PAGECTL_RADIO, ROWFIELD(byBindingUnit), .nCapability = -1, .nValue = 1},
    {},
};
#undef RECHOOKS
#define RECDEF                                                                                                      \
    .pszClipName = u"Order", .pfnInit = RecInit, .pfnRefresh = RecRefresh,                                           \
    .pfnCommand = RecCommand, .pfnKillActive = RecKillActive, .pfnApply = RecApply, .pfnOk = RecOk,                  \
    .pfnClipTest = RecClipTest, .pfnConstrIcons = RecRules, .pfnEnter = RecEnter, .pfnFill = RecFill,                \
    .pfnSetActive = RecSetActive, .pfnLeave = RecLeave, .pfnMeasureItem = RecMeasureItem,                           \
    .pfnDefaultFields = RecDefaultFields
const PAGEDEF kRecPage = {.nTemplateId = IDD_BASICSPAGE, .nKind = PAGEKIND_DOCUMENT, .nTextTable = -1,
                          .dwHelpContext = 2290, .pCtrls = kRecPageRows, RECDEF};
const PAGEDEF kRecDialog = {.nTemplateId = IDD_BINDINGMARGINSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = -1,
                            .dwHelpContext = 2290, .pCtrls = kRecDialogRows, RECDEF};
#undef RECDEF

// The messages of the table, marked as they reach the engine.
void MarkMessage(const PAGEDEF *pDef, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_MEASUREITEM)
        Mark("WM_MEASUREITEM");
    else if (m == WM_INITDIALOG)
        Mark("WM_INITDIALOG");
    else if (m == WM_NOTIFY && l) {
        switch (((const NMHDR *)l)->code) {
        case PSN_SETACTIVE: Mark("PSN_SETACTIVE"); break;
        case PSN_KILLACTIVE: Mark("PSN_KILLACTIVE"); break;
        case PSN_APPLY: Mark("PSN_APPLY"); break;
        case PSN_HELP: Mark("Help"); break;
        default: break;
        }
    } else if (m == WM_COMMAND) {
        const LONG id = LOWORD(w);
        const UINT code = HIWORD(w);
        const PAGECTRL *c = FindPageCtrl(pDef, id);
        if (c && (((c->nKind == PAGECTL_RADIO || c->nKind == PAGECTL_CHECK) && code == BN_CLICKED) ||
                  (c->nKind == PAGECTL_COMBO && code == CBN_SELENDOK) ||
                  (c->nKind == PAGECTL_EDIT && !c->pLength && code == EN_KILLFOCUS)))
            Mark("HandlePageCtrlChange");
        else if (code == BN_CLICKED && id == IDC_DEFAULT)
            Mark("IDC_DEFAULT");
        else if (code == BN_CLICKED && id == IDOK && pDef->nKind == PAGEKIND_DIALOG)
            Mark("IDOK");
        else if (code == BN_CLICKED && id == IDCANCEL && pDef->nKind == PAGEKIND_DIALOG)
            Mark("IDCANCEL");
        else if (code == BN_CLICKED && id == IDC_HELPBUTTON)
            Mark("Help");
    }
}
INT_PTR CALLBACK RecPageProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    MarkMessage(&kRecPage, m, w, l);
    return RunPageProc(&kRecPage, h, m, w, l);
}
INT_PTR CALLBACK RecDialogProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // The runner's copy as the dialog's first message finds it: the record
    // as it stood before the dialog was made.
    if (g_awaitDialog) {
        g_awaitDialog = false;
        Mark("MyPageDialogBox");
        const OEMDEV *copy = GetDialogOpeningRecord(h);
        if (copy && memcmp(copy, &g_opening, sizeof g_opening) == 0)
            Rec("DialogOpening");
    }
    MarkMessage(&kRecDialog, m, w, l);
    return RunPageProc(&kRecDialog, h, m, w, l);
}

// The steps of each message of the recipe's table: the names in code font
// that the recorder can see, in the table's order.
std::map<std::string, std::vector<std::string>> RecipeOrder()
{
    std::ifstream in(std::string(PD_SOURCE_DIR) + "/docs/adding-a-dialog.md");
    std::map<std::string, std::vector<std::string>> out;
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0)
            inSection = line == "## The engine's order";
        if (!inSection || line.rfind("| ", 0) != 0)
            continue;
        const size_t bar = line.find(" | ", 2);
        if (bar == std::string::npos)
            continue;
        auto codes = [](const std::string &text) {
            std::vector<std::string> words;
            for (size_t at = text.find('`'); at != std::string::npos; at = text.find('`', at + 1)) {
                const size_t end = text.find('`', at + 1);
                if (end == std::string::npos)
                    break;
                words.push_back(text.substr(at + 1, end - at - 1));
                at = end;
            }
            return words;
        };
        const std::vector<std::string> head = codes(line.substr(0, bar));
        std::string key = head.empty() ? "" : head[0];
        if (line.rfind("| Help", 0) == 0)
            key = "Help";
        for (const std::string &w : codes(line.substr(bar + 3)))
            if (w.rfind("pfn", 0) == 0 || w == "CheckPageConstraints" || w == "PSM_CHANGED" ||
                w == "DialogOpening" || w == "PutBack")
                out[key].push_back(w);
    }
    return out;
}

// Whether the steps come in the table's order: each is found in the
// message's row after the one before it.
bool InRecipeOrder(const std::vector<std::string> &steps, const std::vector<std::string> &recipe)
{
    size_t at = 0;
    for (const std::string &s : steps) {
        while (at < recipe.size() && recipe[at] != s)
            at++;
        if (at == recipe.size())
            return false;
        at++;
    }
    return true;
}

// A step written as it is expected: its name, or its name and what it saw
// ("pfnAfterRules 2 2 0": field 2, twin 2, the sheet not told yet).
std::string Shown(const Seen &s, bool full)
{
    return full ? s.step + " " + std::to_string(s.field) + " " + std::to_string(s.twin) + " " + std::to_string(s.told)
                : s.step;
}

class EngineOrder : public LengthRowTest {
protected:
    void SetUp() override
    {
        LengthRowTest::SetUp();
        RegisterPageConstrIcons(&kRecPage);
        recipe_ = RecipeOrder();
        ASSERT_FALSE(recipe_.empty()) << "no table in docs/adding-a-dialog.md";
    }
    void TearDown() override
    {
        g_rec = Recorder();
        g_correctAtInit = -1;
        g_awaitDialog = false;
        LengthRowTest::TearDown();
    }
    void Start(TestSheet &sheet, bool dialog)
    {
        g_rec = Recorder();
        g_rec.sheet = &sheet;
        g_rec.dialog = dialog;
        g_rec.toldAtStart = g_rec.toldSeen = PdTestSheetGetChangedCount();
        g_rec.on = true;
    }
    void Stop()
    {
        Rec(nullptr);
        g_rec.on = false;
    }
    // Each message recorded against its expected steps (a step with what
    // it saw where the expectation gives it) and against the table.
    void Expect(const std::vector<std::pair<std::string, std::vector<std::string>>> &want)
    {
        std::vector<std::pair<std::string, std::vector<Seen>>> got;
        for (size_t i = 0; i < g_rec.marks.size(); i++) {
            const size_t from = g_rec.marks[i].second,
                         to = i + 1 < g_rec.marks.size() ? g_rec.marks[i + 1].second : g_rec.seen.size();
            // A message that ran no step (an edit losing the focus as the
            // window goes) is left out.
            if (from == to)
                continue;
            got.push_back({g_rec.marks[i].first, std::vector<Seen>(g_rec.seen.begin() + (long)from,
                                                                   g_rec.seen.begin() + (long)to)});
        }
        std::string all;
        for (const auto &m : got) {
            all += m.first + ":";
            for (const Seen &s : m.second)
                all += " [" + Shown(s, true) + "]";
            all += "\n";
        }
        ASSERT_EQ(got.size(), want.size()) << all;
        for (size_t i = 0; i < want.size(); i++) {
            SCOPED_TRACE(want[i].first);
            EXPECT_EQ(got[i].first, want[i].first) << all;
            std::vector<std::string> steps, shown;
            for (size_t k = 0; k < got[i].second.size(); k++) {
                steps.push_back(got[i].second[k].step);
                const bool full = k < want[i].second.size() && want[i].second[k].find(' ') != std::string::npos;
                shown.push_back(Shown(got[i].second[k], full));
            }
            EXPECT_EQ(shown, want[i].second) << all;
            const auto row = recipe_.find(want[i].first);
            ASSERT_NE(row, recipe_.end()) << "the table has no row " << want[i].first;
            EXPECT_TRUE(InRecipeOrder(steps, row->second)) << "not in the table's order: " << all;
        }
    }
    // The recording dialog over the sheet's context, opened by the runner;
    // the script closes it.  The runner's copy put back shows as the
    // record back as it stood before the dialog was made.
    INT_PTR RunRecDialog(TestSheet &sheet, std::function<void(HWND)> script)
    {
        memcpy(&g_opening, sheet.Oem(), sizeof g_opening);
        g_awaitDialog = true;
        static std::function<void(HWND)> *pending;
        pending = &script;
        ran_ = false;
        PdTestOnNextDialog(
            [](HWND hDlg, void *self) {
                ((EngineOrder *)self)->ran_ = true;
                (*pending)(hDlg);
            },
            this);
        INT_PTR r = MyPageDialogBox(dlgRes_, NULL, IDD_BINDINGMARGINSETTING, RecDialogProc, &sheet.ctx);
        g_awaitDialog = false;
        Mark("MyPageDialogBox");
        if (memcmp(sheet.Oem(), &g_opening, sizeof g_opening) == 0 && r == IDCANCEL)
            Rec("PutBack");
        EXPECT_TRUE(ran_);
        return r;
    }
    std::map<std::string, std::vector<std::string>> recipe_;
};

// On a document page: opening, a change the rules keep and one they
// refuse, Default, a number typed and the sheet's OK (the page left and
// applied), and Help with the text-fit keys.
TEST_F(EngineOrder, APagesHooksRunInTheTablesOrderAndSeeTheFieldItsTwinAndTheSheet)
{
    // Opened; then Landscape kept.
    auto sheet = NewSheet(false);
    Start(*sheet, false);
    RunSheet(*sheet, RecPageProc, [&](HWND h) {
        Expect({{"WM_MEASUREITEM", {"pfnMeasureItem"}},
                {"WM_INITDIALOG", {"pfnInit", "pfnRows", "pfnFill", "pfnRefresh"}},
                {"PSN_SETACTIVE", {"pfnEnter", "pfnRows", "pfnFill", "pfnRefresh", "pfnSetActive"}}});
        Start(*sheet, false);
        PdTestClickControl(GetDlgItem(h, IDC_LANDSCAPE));
        Stop();
        Expect({{"HandlePageCtrlChange",
                 {"pfnBeforeSet 1 1 0", "pfnAfterSet 2 2 0", "pfnAfterRules 2 2 0", "pfnAfterSet 2 2 0",
                  "pfnAfterChange 2 2 0", "PSM_CHANGED 2 2 1", "pfnRefresh 2 2 1"}}});
        // Default: the field back before the rules, the sheet told after
        // the window's own work.
        Start(*sheet, false);
        PdTestClickControl(GetDlgItem(h, IDC_DEFAULT));
        Stop();
        const LONG d = GetDefaultOEMDev(&sheet->ctx)->nOrientation;
        const std::string dd = std::to_string(d) + " " + std::to_string(d);
        Expect({{"IDC_DEFAULT",
                 {"pfnCommand", "pfnAfterSet " + std::to_string(d) + " 2 0", "pfnAfterSet", "pfnDefaultFields",
                  "pfnAfterChange " + dd + " 0", "PSM_CHANGED " + dd + " 1", "pfnRefresh " + dd + " 1"}}});
    });
    // Refused: the window's own work after the rules sees the field and
    // its twin back; nothing changed, so no after-change and no PSM_CHANGED.
    PdMessageBoxReset();
    PdQueueMessageBoxAnswer(IDNO);
    auto booklet = NewSheet(true);
    RunSheet(*booklet, RecPageProc, [&](HWND h) {
        Start(*booklet, false);
        PdTestClickControl(GetDlgItem(h, IDC_LANDSCAPE));
        Stop();
        Expect({{"HandlePageCtrlChange",
                 {"pfnBeforeSet 1 1 0", "pfnAfterSet 2 2 0", "pfnAfterRules 1 1 0", "pfnRefresh 1 1 0"}}});
    });
    EXPECT_EQ(PdGetMessageBoxCount(), 1u) << "the rule's question";
}

// A number typed into the page's edit and the sheet's OK with the Enter key
// (the focus still in the edit): the page left takes the number through
// the change sequence, its after-set step with it, then the sheet applies.
TEST_F(EngineOrder, LeavingThePageTakesATypedNumberThroughTheChangeAndThenApplies)
{
    auto sheet = NewSheet(false);
    RunSheet(*sheet, RecPageProc, [&](HWND h) {
        PdTestClickControl(GetDlgItem(h, IDC_COPIES));
        PdTestKey(VK_END, 0);
        PdTestKey(VK_BACK, 0);
        PdTestType(u"7");
        PdTestPump();
        Start(*sheet, false);
        PdTestKey(VK_RETURN, 0);
        PdTestPump();
        Stop();
        Expect({{"PSN_KILLACTIVE",
                 {"pfnLeave", "pfnAfterSet", "pfnAfterSet", "PSM_CHANGED", "pfnRefresh", "pfnKillActive"}},
                {"PSN_APPLY", {"pfnApply"}}});
        EXPECT_EQ(sheet->Oem()->nCopies, 7);
        EXPECT_EQ(sheet->Oem()->sizInUserDefPaperIN.cx, InchOf(7)) << "the after-set step ran";
    });
}

// Help with the text-fit keys held, on the page (the sheet's Help) and on
// the dialog (its button, which its command sees first).
TEST_F(EngineOrder, HelpMeasuresTheRowsThenThePagesOwnLines)
{
    PdRegistryReset();
    PdSpoolReset();
    ASSERT_TRUE(PdAddPrinter(u"Fit", u"USB001", u"PD Driver", TRUE));
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ALL_ACCESS};
    HANDLE hp = NULL;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)u"Fit", &hp, &pd));
    DWORD mode = 1;
    ASSERT_EQ(SetPrinterDataW(hp, (LPWSTR)u"ClipTest", REG_DWORD, (LPBYTE)&mode, 4), (DWORD)ERROR_SUCCESS);
    auto sheet = NewSheet(false);
    sheet->Sheet()->hPrinter = hp;
    auto keys = [](BYTE state) {
        for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
            PdTestSetKeyState(vk, state);
    };
    RunSheet(
        *sheet, RecPageProc,
        [&](HWND h) {
            Start(*sheet, false);
            keys(0x80);
            PdTestSheetPressButton(GetParent(h), IDHELP);
            keys(0);
            Stop();
            Expect({{"Help", {"pfnClipTest"}}});
        },
        IDD_BASICSPAGE, PSP_HASHELP);
    RunRecDialog(*sheet, [&](HWND h) {
        Start(*sheet, true);
        keys(0x80);
        PdTestClickControl(GetDlgItem(h, IDC_HELPBUTTON));
        keys(0);
        Stop();
        Expect({{"Help", {"pfnCommand", "pfnClipTest"}}});
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    ClosePrinter(hp);
    PdSpoolReset();
    PdRegistryReset();
}

// On a dialog: the runner's copy taken before the dialog is made, opening,
// a change, Default, OK with a length that holds no number of its range
// (its warning, the dialog's own OK not run) and then with one, and Cancel
// with the runner's copy put back.
TEST_F(EngineOrder, ADialogsHooksRunInTheTablesOrder)
{
    auto sheet = NewSheet(false);
    OEMDEV *o = sheet->Oem();
    const OEMDEV *d = GetDefaultOEMDev(&sheet->ctx);
    ASSERT_NE(d, nullptr);
    o->byBindingUnit = 0;
    o->nBindingUp = 50;
    o->nBindingMode = d->nBindingMode;
    sheet->image->dm.dmPublic.dmOrientation = (SHORT)d->nBindingMode;
    const LONG other = d->nBindingMode ? 0 : 1, def = d->nBindingMode;
    const std::string od = std::to_string(other) + " " + std::to_string(def), oo = std::to_string(other) + " " +
                                                                                     std::to_string(other),
                      dd = std::to_string(def) + " " + std::to_string(def);
    Start(*sheet, true);
    INT_PTR r = RunRecDialog(*sheet, [&](HWND h) {
        Stop();
        Expect({{"MyPageDialogBox", {"DialogOpening " + dd + " 0"}},
                {"WM_INITDIALOG", {"CheckPageConstraints", "pfnInit", "pfnShowRange", "pfnShow", "pfnStore",
                                   "pfnFill", "pfnRefresh"}}});
        Start(*sheet, true);
        PdTestClickControl(GetDlgItem(h, other ? IDC_STRETCH : IDC_PARALLEL));
        Stop();
        Expect({{"HandlePageCtrlChange",
                 {"pfnBeforeSet " + dd + " 0", "pfnAfterSet " + oo + " 0", "CheckPageConstraints " + oo + " 0",
                  "pfnAfterRules " + oo + " 0", "pfnAfterSet " + oo + " 0", "pfnAfterChange " + oo + " 0",
                  "pfnRefresh " + oo + " 0"}}});
        Start(*sheet, true);
        PdTestClickControl(GetDlgItem(h, IDC_DEFAULT));
        Stop();
        Expect({{"IDC_DEFAULT",
                 {"pfnCommand", "pfnAfterSet " + std::to_string(def) + " " + std::to_string(other) + " 0",
                  "pfnDefaultFields", "CheckPageConstraints " + dd + " 0", "pfnShowRange", "pfnShow", "pfnStore",
                  "pfnAfterChange " + dd + " 0", "pfnRefresh " + dd + " 0"}}});
        Type(h, IDC_UNIT_FRONT_SIDE, u"x");
        Start(*sheet, true);
        PdTestClickControl(GetDlgItem(h, IDOK));
        Stop();
        Expect({{"IDOK", {"pfnCommand", "pfnStore", "pfnWarn"}}});
        EXPECT_TRUE(IsWindow(h)) << "the dialog stays";
        Type(h, IDC_UNIT_FRONT_SIDE, d->byBindingUnit ? u"0.100" : u"2.5");
        Start(*sheet, true);
        PdTestClickControl(GetDlgItem(h, IDOK));
        Stop();
        Expect({{"IDOK", {"pfnCommand", "pfnStore", "pfnOk"}}});
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(o->nBindingUp, 25);
    // Cancel: the dialog's command, then the runner's copy put back: the
    // record as it stood before the dialog was made, so the correction the
    // dialog made while it set itself up goes too.
    g_correctAtInit = other;
    r = RunRecDialog(*sheet, [&](HWND h) {
        g_correctAtInit = -1;
        ASSERT_EQ(o->nBindingMode, other) << "the dialog's correction at set-up";
        Start(*sheet, true);
        PdTestClickControl(GetDlgItem(h, IDCANCEL));
    });
    Stop();
    Expect({{"IDCANCEL", {"pfnCommand " + oo + " 0"}}, {"MyPageDialogBox", {"PutBack " + dd + " 0"}}});
    EXPECT_EQ(r, 2);
    EXPECT_EQ(o->nBindingMode, def);
    EXPECT_EQ(sheet->image->dm.dmPublic.dmOrientation, def) << "the public twin put back with it";
}

#undef DMFIELD
#undef ROWFIELD

} // namespace pagerows
