// The page skeleton as a person meets it: the Layout template built on the
// skeleton in a property sheet of the platform, a Style Setting dialog
// opened from it, both driven through the test API.  The sample
// description gives the texts, the sample rules the hints and stop icons.
#include "dlgfixture.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_shell.h"
#include "pdplat/testapi_spool.h"
#include "wintext.h"
#include <prsht.h>
#include <functional>
#include <winspool.h>

namespace {

// ---- the test page and its dialog -------------------------------------------

// What the sheet's owner keeps: the settings a completed sheet hands back.
OEMDEV g_caller;

#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)

const PAGECTRL kLayoutCtrls[] = {
    {.nCtrlId = IDC_PAGES_PER_SHEET_N, .nKind = PAGECTL_CHECK, FIELD(bNup), .nCapability = -1},
    {.nCtrlId = IDC_NUP, .nKind = PAGECTL_COMBO, FIELD(nNup), .pszList = "Nup_op", .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = u"Nup Combo"},
    {.nCtrlId = IDC_DUPLEX, .nKind = PAGECTL_COMBO, FIELD(nDuplex), .pszList = "DoubleSides", .nCapability = -1,
     .pszClipLabel = u"Print Type Combo"},
    {.nCtrlId = IDC_ROTATE180, .nKind = PAGECTL_CHECK, FIELD(bRotate180), .nCapability = -1},
    {.nCtrlId = IDC_STOPBLANKPAPER, .nKind = PAGECTL_CHECK, FIELD(bStopBlankPaper), .nCapability = -1},
    // The chapter feature of the sample is off: its controls go.
    {.nCtrlId = IDC_CHAPTERMODE, .nKind = PAGECTL_CHECK, FIELD(bChapterMode),
     .nCapability = (LONG)(offsetof(FEATURECAPS, bChapter) / sizeof(LONG))},
    {},
};
const LONG kLayoutReadOnly[] = {IDC_PAGES_PER_SHEET_N, IDC_NUP,        IDC_STYLE_SETTING, IDC_DUPLEX,
                                IDC_ROTATE180, IDC_STOPBLANKPAPER, IDC_DEFAULT,   0};
const DWORD kLayoutHelp[] = {IDC_PAGES_PER_SHEET_N, 2010, IDC_NUP, 2010, IDC_DUPLEX, 2020, 0, 0};

extern const PAGEDEF kLayoutPage;
INT_PTR CALLBACK StyleDlgProc(HWND h, UINT m, WPARAM w, LPARAM l);

BOOL LayoutCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    if (wParam != IDC_STYLE_SETTING)
        return FALSE;
    OpenPageDialog(hDlg, &kLayoutPage, pCtx, IDD_STYLESETTING, StyleDlgProc);
    return TRUE;
}

// The owner's save: what the page holds becomes the caller's settings.
void LayoutApply(HWND, PAGECTX *pCtx)
{
    memcpy(&g_caller, GetPageOEMDev(pCtx), sizeof g_caller);
}

const PAGEDEF kLayoutPage = {
    .nTemplateId = IDD_LAYOUTPAGE, .nKind = PAGEKIND_DOCUMENT, .nTextTable = CTRLTEXT_LAYOUT, .nLogoIndex = 2,
    .dwHelpContext = 2000, .pHelpIds = kLayoutHelp, .pReadOnlyIds = kLayoutReadOnly, .pCtrls = kLayoutCtrls,
    .pszClipName = u"Layout Tab", .pfnCommand = LayoutCommand, .pfnApply = LayoutApply,
};

INT_PTR CALLBACK LayoutProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kLayoutPage, h, m, w, l);
}

const PAGECTRL kStyleCtrls[] = {
    {.nCtrlId = IDC_NUP, .nKind = PAGECTL_COMBO, FIELD(nNup), .pszList = "Nup_op", .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = u"Nup Combo"},
    {.nCtrlId = IDC_PASTE_BORDER, .nKind = PAGECTL_CHECK, FIELD(bNupBorder), .nCapability = -1},
    {},
};
const LONG kStyleReadOnly[] = {IDC_NUP, IDC_PASTE_BORDER, IDC_DEFAULT, 0};
const PAGEDEF kStyleDialog = {
    .nTemplateId = IDD_STYLESETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_NUPSTYLE,
    .dwHelpContext = 2100, .pReadOnlyIds = kStyleReadOnly, .pCtrls = kStyleCtrls, .pszClipName = u"Style Setting",
};

INT_PTR CALLBACK StyleDlgProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kStyleDialog, h, m, w, l);
}

// ---- recorders of the steps around the page's own handling --------------------

std::vector<std::string> g_steps;
UINT g_hookHandles = 0; // a message the device hook marks handled

INT_PTR WINAPI HookRecorder(UINT id, HWND, UINT msg, WPARAM, LPARAM, BOOL *pHandled)
{
    if (msg == WM_INITDIALOG)
        g_steps.push_back("hook " + std::to_string(id));
    if (msg == g_hookHandles) {
        *pHandled = TRUE;
        return 77;
    }
    return 0;
}

INT_PTR EasySetRecorder(HWND, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG)
        g_steps.push_back("easyset");
    return 0;
}

INT_PTR PreviewRecorder(LONG id, HWND, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG)
        g_steps.push_back("preview " + std::to_string(id));
    return 0;
}

void WarnRecorder(HWND, WPARAM, PAGECTX *)
{
    g_steps.push_back("warn");
}

std::vector<INT> g_logos;
INT WINAPI LogoRecorder(HDC, HWND, RECT *, INT nIndex)
{
    g_logos.push_back(nIndex);
    return 1;
}

int g_untitled = 0;
void UntitledRecorder(HWND, OEMDEV *)
{
    g_untitled++;
}

// ---- the fixture ------------------------------------------------------------------

class PageSkeletonTest : public ConstrDialogTest {
protected:
    void SetUp() override
    {
        ConstrDialogTest::SetUp();
        g_steps.clear();
        g_hookHandles = 0;
        g_untitled = 0;
        g_logos.clear();
        ui_->DDProc.DDProc_DlgProc = HookRecorder;
        ui_->DDProc.DrawLogoImage = LogoRecorder;
        g_PageFlowSteps = PAGEFLOWSTEPS();
        g_PageFlowSteps.pfnEasySetControlProc = EasySetRecorder;
        g_PageFlowSteps.pfnHandlePreviewPaneMsg = PreviewRecorder;
        g_PageFlowSteps.pfnWarnUserAuthNotSet = WarnRecorder;
        g_PageFlowSteps.pfnSetEasySetUntitled = UntitledRecorder;
        PdTestSheetLogReset();
        PdShellReset();
        PdClearDebugOutput();
    }
    void TearDown() override
    {
        ui_->DDProc.DDProc_DlgProc = nullptr;
        ui_->DDProc.DrawLogoImage = nullptr;
        g_PageFlowSteps = PAGEFLOWSTEPS();
        for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
            PdTestSetKeyState(vk, 0);
        PdShellReset();
        ConstrDialogTest::TearDown();
    }
    std::unique_ptr<TestSheet> NewSheet(BOOL editable = TRUE)
    {
        std::unique_ptr<TestSheet> s(new TestSheet(model_));
        SetDevOptionChoice(s->Dev(), model_.pDevOptionTable, "OpDuplex", "EnaOpDuplex");
        s->Sheet()->bEditable = editable;
        memcpy(&g_caller, s->Oem(), sizeof g_caller);
        return s;
    }
    // Runs a sheet of the Layout page (twice, as two tabs) on the sheet
    // record; the script gets the sheet window and the first page.
    INT_PTR RunSheet(TestSheet &sheet, std::function<void(HWND, HWND)> script)
    {
        PROPSHEETPAGEW pages[2] = {};
        const char16_t *titles[2] = {u"Layout", u"Layout 2"};
        for (int i = 0; i < 2; i++) {
            pages[i].dwSize = sizeof pages[i];
            pages[i].dwFlags = PSP_USETITLE | PSP_HASHELP;
            pages[i].hInstance = dlgRes_;
            pages[i].pszTemplate = MAKEINTRESOURCEW(IDD_LAYOUTPAGE);
            pages[i].pszTitle = titles[i];
            pages[i].pfnDlgProc = LayoutProc;
            pages[i].lParam = (LPARAM)sheet.Sheet();
        }
        PROPSHEETHEADERW h = {};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.pszCaption = u"Printing Preferences";
        h.nPages = 2;
        h.ppsp = pages;
        static std::function<void(HWND, HWND)> *pending;
        pending = &script;
        ran_ = false;
        PdTestOnNextDialog(
            [](HWND hSheet, void *self) {
                ((PageSkeletonTest *)self)->ran_ = true;
                (*pending)(hSheet, PropSheet_GetCurrentPageHwnd(hSheet));
            },
            this);
        INT_PTR r = PropertySheetW(&h);
        EXPECT_TRUE(ran_);
        return r;
    }
    static bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
    void PickDuplex(HWND hDlg, const char *style)
    {
        int i = ComboIndexOfId(hDlg, IDC_DUPLEX, IdOf("DoubleSides", style));
        ASSERT_GE(i, 0);
        PdTestPickComboIndex(GetDlgItem(hDlg, IDC_DUPLEX), i);
        PdTestPump();
    }
    static std::vector<BYTE> Bytes(const void *p, size_t n)
    {
        return std::vector<BYTE>((const BYTE *)p, (const BYTE *)p + n);
    }
    bool ran_ = false;
};

TEST_F(PageSkeletonTest, PageShowsTheDescriptionsTextsAndTheRecord)
{
    // A model without the chapter feature.
    FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    ASSERT_NE(pfs, nullptr);
    const LONG chapter = pfs->caps.bChapter;
    pfs->caps.bChapter = 0;
    auto sheet = NewSheet();
    sheet->Oem()->bNup = 1;
    sheet->Oem()->nNup = 2;
    sheet->Oem()->bRotate180 = 1;
    RunSheet(*sheet, [&](HWND hSheet, HWND h) {
        ASSERT_NE(h, nullptr);
        // Texts of the description in place of the template's: the common
        // rows the template's controls carry.
        EXPECT_EQ(Text(h, IDC_DEFAULT), RowText(CTRLTEXT_COMMON, "Default"));
        EXPECT_EQ(Text(h, IDC_WEBBUTTON), RowText(CTRLTEXT_COMMON, "PrinterInfoBT"));
        EXPECT_EQ(Text(h, IDC_FAVOURITE_SETTINGS_GROUP), RowText(CTRLTEXT_COMMON, "EasySet"));
        EXPECT_NE(Text(h, IDC_DEFAULT), u"Default");
        // The record on the controls; the items are the option rows.
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_PAGES_PER_SHEET_N), (UINT)BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_ROTATE180), (UINT)BST_CHECKED);
        EXPECT_EQ(ComboSel(h, IDC_NUP), ComboIndexOfId(h, IDC_NUP, 2));
        EXPECT_GE(ComboSel(h, IDC_DUPLEX), 0);
        // A feature the model lacks is hidden and disabled.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, IDC_CHAPTERMODE)));
        EXPECT_FALSE(Enabled(h, IDC_CHAPTERMODE));
        EXPECT_TRUE(PdTestCaptureWindow(hSheet, PAGEFRAME_PICTURE_DIR "/layout_page.png"));
        // The page's logo is drawn by the device module when it paints.
        ASSERT_FALSE(g_logos.empty());
        EXPECT_EQ(g_logos.back(), 2);
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
    pfs->caps.bChapter = chapter;
    // The document steps ran before the hook, the warning after it.
    std::vector<std::string> first(g_steps.begin(), g_steps.begin() + std::min<size_t>(4, g_steps.size()));
    EXPECT_EQ(first, (std::vector<std::string>{"easyset", "preview 101", "hook 101", "warn"}));
}

TEST_F(PageSkeletonTest, ChangeThenApplyWritesTheRecordAndCancelLeavesItByteForByte)
{
    auto sheet = NewSheet();
    sheet->Oem()->bRotate180 = 0;
    const std::vector<BYTE> start = Bytes(&g_caller, sizeof g_caller);
    // Apply: the change reaches the caller; the sheet heard of it once.
    RunSheet(*sheet, [&](HWND hSheet, HWND h) {
        UINT check = 0;
        ASSERT_TRUE(PdTestToggleCheck(GetDlgItem(h, IDC_ROTATE180), &check));
        EXPECT_EQ(check, (UINT)BST_CHECKED);
        EXPECT_EQ(sheet->Oem()->bRotate180, 1);
        EXPECT_EQ(PdTestSheetGetChangedCount(), 1u);
        EXPECT_EQ(g_untitled, 1);
        EXPECT_EQ(Bytes(&g_caller, sizeof g_caller), start) << "nothing saved before Apply";
        // The same print style picked again changes nothing.
        int same = ComboSel(h, IDC_DUPLEX);
        ASSERT_GE(same, 0);
        PdTestPickComboIndex(GetDlgItem(h, IDC_DUPLEX), same);
        EXPECT_EQ(PdTestSheetGetChangedCount(), 1u);
        EXPECT_EQ(g_untitled, 1);
        PdTestSheetPressButton(hSheet, PD_IDC_PSAPPLY);
        EXPECT_EQ(g_caller.bRotate180, 1);
        EXPECT_EQ(Bytes(&g_caller, sizeof g_caller), Bytes(sheet->Oem(), sizeof(OEMDEV)));
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });

    // Cancel: the caller's record stays as it was, byte for byte.
    auto other = NewSheet();
    const std::vector<BYTE> before = Bytes(&g_caller, sizeof g_caller);
    RunSheet(*other, [&](HWND hSheet, HWND h) {
        PdTestToggleCheck(GetDlgItem(h, IDC_STOPBLANKPAPER), nullptr);
        PdTestToggleCheck(GetDlgItem(h, IDC_ROTATE180), nullptr);
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
    EXPECT_EQ(Bytes(&g_caller, sizeof g_caller), before);
}

TEST_F(PageSkeletonTest, RefusedChangeIsUndoneAndTheRulesShowTheirHints)
{
    auto sheet = NewSheet();
    sheet->Oem()->bNup = 1;
    sheet->Oem()->nNup = 2;
    sheet->Oem()->nDuplex = 1;
    RunSheet(*sheet, [&](HWND hSheet, HWND h) {
        const std::vector<BYTE> before = Bytes(sheet->image.get(), sizeof(DRVDEVMODE));
        const int duplexSel = ComboSel(h, IDC_DUPLEX);
        // No to the question: the record and the controls as they were, and
        // the sheet is not told of a change.
        PdQueueMessageBoxAnswer(IDNO);
        PickDuplex(h, "Booklet");
        EXPECT_EQ(PdGetMessageBoxCount(), 1u);
        EXPECT_EQ(Bytes(sheet->image.get(), sizeof(DRVDEVMODE)), before);
        EXPECT_EQ(ComboSel(h, IDC_DUPLEX), duplexSel);
        EXPECT_EQ(PdTestSheetGetChangedCount(), 0u);
        // Yes: the rule takes N-up off, disables its switch and shows its hint.
        PdQueueMessageBoxAnswer(IDYES);
        PickDuplex(h, "Booklet");
        EXPECT_EQ(sheet->Oem()->nDuplex, 3);
        EXPECT_EQ(sheet->Oem()->bNup, 0);
        EXPECT_FALSE(Enabled(h, IDC_PAGES_PER_SHEET_N));
        EXPECT_EQ(Text(h, IDC_HINTTEXT), MsgRow(MSGTABLE_HINT, 75));
        EXPECT_EQ(PdTestSheetGetChangedCount(), 1u);
        EXPECT_TRUE(PdTestCaptureWindow(hSheet, PAGEFRAME_PICTURE_DIR "/layout_page_booklet.png"));
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
}

TEST_F(PageSkeletonTest, PageWithoutAValidChoiceCannotBeLeft)
{
    // A print style no row of the list has: the list shows no choice.
    auto sheet = NewSheet();
    sheet->Oem()->nDuplex = 9;
    RunSheet(*sheet, [&](HWND hSheet, HWND h) {
        EXPECT_EQ(ComboSel(h, IDC_DUPLEX), -1);
        PdTestSheetClickTab(hSheet, 1);
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(hSheet), h) << "the sheet stays on the page";
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_DUPLEX));
        // Once a style is chosen the page may be left, and the choice is
        // in the record.
        PdQueueMessageBoxAnswer(IDYES);
        PickDuplex(h, "Simplex");
        PdTestSheetClickTab(hSheet, 1);
        EXPECT_NE(PropSheet_GetCurrentPageHwnd(hSheet), h);
        EXPECT_EQ(sheet->Oem()->nDuplex, 1);
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
    // On a sheet the user may not change, the disabled list holds nobody
    // on the page, and its value stays.
    auto locked = NewSheet(FALSE);
    locked->Oem()->nDuplex = 9;
    RunSheet(*locked, [&](HWND hSheet, HWND h) {
        PdTestSheetClickTab(hSheet, 1);
        EXPECT_NE(PropSheet_GetCurrentPageHwnd(hSheet), h);
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
    EXPECT_EQ(locked->Oem()->nDuplex, 9);
}

TEST_F(PageSkeletonTest, ReadOnlySheetKeepsEveryListedControlDisabled)
{
    auto sheet = NewSheet(FALSE);
    RunSheet(*sheet, [&](HWND hSheet, HWND h) {
        auto allDisabled = [&](HWND page) {
            for (const LONG *id = kLayoutReadOnly; *id > 0; id++)
                EXPECT_FALSE(Enabled(page, *id)) << *id;
        };
        allDisabled(h);
        // A refresh on the way back to the page enables nothing.
        ASSERT_TRUE(PdTestSheetClickTab(hSheet, 1));
        HWND h2 = PropSheet_GetCurrentPageHwnd(hSheet);
        ASSERT_NE(h2, h);
        allDisabled(h2);
        ASSERT_TRUE(PdTestSheetClickTab(hSheet, 0));
        allDisabled(h);
        // Values still show.
        EXPECT_GE(ComboSel(h, IDC_DUPLEX), 0);
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
}

TEST_F(PageSkeletonTest, StyleDialogCancelRestoresTheRecordAndOkKeepsIt)
{
    auto sheet = NewSheet();
    sheet->Oem()->bNup = 1;
    sheet->Oem()->nNup = 1;
    sheet->Oem()->bNupBorder = 0;
    RunSheet(*sheet, [&](HWND hSheet, HWND h) {
        const std::vector<BYTE> before = Bytes(sheet->Oem(), sizeof(OEMDEV));
        struct Visit {
            std::u16string caption, pagesLabel;
            TestSheet *s;
            int button;
            bool ran = false;
        } v{RowText(CTRLTEXT_NUPSTYLE, "Dlg_SetNupStyle"), RowText(CTRLTEXT_NUPSTYLE, "Nup"), sheet.get(), IDCANCEL};
        auto visit = [](HWND hDlg, void *p) {
            Visit *v = (Visit *)p;
            v->ran = true;
            // The dialog's texts and the sheet's values.
            WCHAR caption[64] = {};
            GetWindowTextW(hDlg, caption, 64);
            EXPECT_EQ(std::u16string(caption), v->caption);
            EXPECT_EQ(Text(hDlg, IDC_PAGES_PER_SHEET), v->pagesLabel);
            EXPECT_EQ(ComboSel(hDlg, IDC_NUP), ComboIndexOfId(hDlg, IDC_NUP, 1));
            // The person changes both settings; the live record follows.
            PdTestToggleCheck(GetDlgItem(hDlg, IDC_PASTE_BORDER), nullptr);
            PdTestPickComboIndex(GetDlgItem(hDlg, IDC_NUP), ComboIndexOfId(hDlg, IDC_NUP, 2));
            EXPECT_EQ(v->s->Oem()->bNupBorder, 1);
            EXPECT_EQ(v->s->Oem()->nNup, 2);
            if (v->button == IDCANCEL) {
                EXPECT_TRUE(PdTestCaptureWindow(hDlg, PAGEFRAME_PICTURE_DIR "/style_dialog.png"));
            }
            PdTestClickControl(GetDlgItem(hDlg, v->button));
        };
        PdTestOnNextDialog(visit, &v);
        PdTestClickControl(GetDlgItem(h, IDC_STYLE_SETTING));
        EXPECT_TRUE(v.ran);
        EXPECT_EQ(Bytes(sheet->Oem(), sizeof(OEMDEV)), before) << "Cancel puts back the record byte for byte";
        EXPECT_EQ(PdTestSheetGetChangedCount(), 0u);

        v.button = IDOK;
        v.ran = false;
        PdTestOnNextDialog(visit, &v);
        PdTestClickControl(GetDlgItem(h, IDC_STYLE_SETTING));
        EXPECT_TRUE(v.ran);
        EXPECT_EQ(sheet->Oem()->nNup, 2);
        EXPECT_EQ(sheet->Oem()->bNupBorder, 1);
        EXPECT_EQ(PdTestSheetGetChangedCount(), 1u);
        EXPECT_EQ(g_untitled, 1);
        // The page shows what the dialog chose.
        EXPECT_EQ(ComboSel(h, IDC_NUP), ComboIndexOfId(h, IDC_NUP, 2));
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
}

TEST_F(PageSkeletonTest, DefaultButtonPutsBackTheDefaults)
{
    auto sheet = NewSheet();
    const OEMDEV &t = PdModule()->Model.Template;
    sheet->Oem()->bRotate180 = !t.bRotate180;
    sheet->Oem()->bStopBlankPaper = !t.bStopBlankPaper;
    RunSheet(*sheet, [&](HWND hSheet, HWND h) {
        // The button's mnemonic from the description's text.
        EXPECT_EQ(Text(h, IDC_DEFAULT), RowText(CTRLTEXT_COMMON, "Default"));
        ASSERT_TRUE(PdTestKey('D', PDKEY_ALT));
        EXPECT_EQ(sheet->Oem()->bRotate180, t.bRotate180);
        EXPECT_EQ(sheet->Oem()->bStopBlankPaper, t.bStopBlankPaper);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_ROTATE180), t.bRotate180 ? (UINT)BST_CHECKED : (UINT)BST_UNCHECKED);
        EXPECT_EQ(PdTestSheetGetChangedCount(), 1u);
        // Nothing left to put back: the sheet hears nothing more.
        ASSERT_TRUE(PdTestKey('D', PDKEY_ALT));
        EXPECT_EQ(PdTestSheetGetChangedCount(), 1u);
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
}

TEST_F(PageSkeletonTest, HookThatHandlesInitDialogKeepsThePagesOwnSetUpOut)
{
    g_hookHandles = WM_INITDIALOG;
    auto sheet = NewSheet();
    RunSheet(*sheet, [&](HWND hSheet, HWND h) {
        // The template's own texts: the page's set-up did not run.
        EXPECT_EQ(Text(h, IDC_STYLE_SETTING), u"Style Setting...");
        EXPECT_EQ(GetWindowLongPtrW(h, DWLP_USER), 0);
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
    // The document steps before the hook ran; the warning after it did not.
    ASSERT_GE(g_steps.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(g_steps.begin(), g_steps.begin() + 3),
              (std::vector<std::string>{"easyset", "preview 101", "hook 101"}));
    for (const std::string &s : g_steps)
        EXPECT_NE(s, "warn");
}

TEST_F(PageSkeletonTest, HelpOpensTheTopicOrWithTheKeysHeldTheTextFitReport)
{
    PdRegistryReset();
    PdSpoolReset();
    ASSERT_TRUE(PdAddPrinter(u"Fit", u"USB001", u"PD Driver", TRUE));
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ALL_ACCESS};
    HANDLE hp = NULL;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)u"Fit", &hp, &pd));
    DWORD mode = 1;
    ASSERT_EQ(SetPrinterDataW(hp, (LPWSTR)u"ClipTest", REG_DWORD, (LPBYTE)&mode, 4), (DWORD)ERROR_SUCCESS);
    auto sheet = NewSheet();
    sheet->Sheet()->hPrinter = hp;
    RunSheet(*sheet, [&](HWND hSheet, HWND h) {
        // Without the keys: the page's topic.
        PdTestSheetPressButton(hSheet, IDHELP);
        ASSERT_EQ(PdGetShellCallCount(), 1u);
        PDSHELLCALL call;
        PdGetShellCall(0, &call);
        EXPECT_EQ(call.dwData, 2000u);
        EXPECT_EQ(std::u16string(PdGetDebugOutput()), u"");
        // With the left Shift, Ctrl and Alt keys: the report, no help.
        for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
            PdTestSetKeyState(vk, 0x80);
        PdTestSheetPressButton(hSheet, IDHELP);
        for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
            PdTestSetKeyState(vk, 0);
        EXPECT_EQ(PdGetShellCallCount(), 1u);
        std::u16string out = PdGetDebugOutput();
        EXPECT_EQ(out.find(u"********** Layout Tab Start  ********************\n"), 0u);
        EXPECT_NE(out.find(u"\"Rotate 180 Degrees\"\n"), std::u16string::npos);
        EXPECT_NE(out.find(u"Nup Combo -- \""), std::u16string::npos);
        EXPECT_NE(out.find(u"********** Layout Tab Finish ********************\n"), std::u16string::npos);
        // A dialog's Help button: its topic, or with the keys held its own
        // report and no help.
        auto visit = [](HWND hDlg, void *ran) {
            *(bool *)ran = true;
            const DWORD calls = PdGetShellCallCount();
            const size_t before = std::u16string(PdGetDebugOutput()).size();
            PdTestClickControl(GetDlgItem(hDlg, IDHELP));
            EXPECT_EQ(PdGetShellCallCount(), calls + 1);
            EXPECT_EQ(std::u16string(PdGetDebugOutput()).size(), before);
            for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
                PdTestSetKeyState(vk, 0x80);
            PdTestClickControl(GetDlgItem(hDlg, IDHELP));
            for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
                PdTestSetKeyState(vk, 0);
            EXPECT_EQ(PdGetShellCallCount(), calls + 1);
            const std::u16string report = std::u16string(PdGetDebugOutput()).substr(before);
            EXPECT_EQ(report.find(u"********** Style Setting Start"), 0u) << testing::PrintToString(report);
            EXPECT_NE(report.find(u"Nup Combo -- \""), std::u16string::npos);
            PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
        };
        bool ran = false;
        PdTestOnNextDialog(visit, &ran);
        PdTestClickControl(GetDlgItem(h, IDC_STYLE_SETTING));
        EXPECT_TRUE(ran);
        PdTestSheetPressButton(hSheet, IDCANCEL);
    });
    ClosePrinter(hp);
    PdSpoolReset();
    PdRegistryReset();
}

} // namespace
