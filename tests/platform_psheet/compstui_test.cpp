// The common property sheet UI and the spooler's routing to a printer's
// printer-interface DLL: a recording DLL (recpsui) reports its REASON_*
// calls and its pages' notifications; DocumentPropertiesW without a
// prompt reaches DrvDocumentPropertySheets with no sheet, with DM_IN_PROMPT
// the sheet opens and OK brings the DEVMODE back; PrinterPropertiesW and
// DeviceCapabilitiesW go to their entry points.
#include "recpsui/recpsui.h"
#include "sheet_fixture.h"

#include <compstui.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

using namespace sheettest;
using Log = std::vector<std::string>;

namespace {

// Ends in a backslash because SetUp joins the DLL's file name straight onto it.
const WCHAR kDriverDir[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
const WCHAR kPrinter[] = u"Sheet Printer";

// Global because the sink is a plain function pointer with no context argument. The tests compare
// the whole vector, so a stray earlier line fails them.
std::vector<std::string> g_calls;
void Sink(const char *line) { g_calls.emplace_back(line); }

// Sets up a printer whose driver names RECPSUI.DLL as its configuration file. The test then calls
// the spooler's functions and compares what the DLL reported through Sink with an exact list.
class Compstui : public ::testing::Test {
protected:
    HMODULE dll = nullptr;
    HANDLE printer = nullptr;
    // Starts all zero for each test and is handed over once in SetUp. A test that changes a field
    // calls Configure() again before it opens a sheet.
    RECPSCONFIG cfg = {};

    void SetUp() override
    {
        PdSetDriverDir(RECPS_MOD_DIR);
        PdRegistryReset();
        PdSpoolReset();
        PdTestDialogReset();
        PdTestSheetLogReset();
        PdSetDriverFiles(u"Sheet Driver", u"RECDRV.DLL", u"REC.DAT", u"RECPSUI.DLL", u"");
        ASSERT_TRUE(PdAddPrinter(kPrinter, u"LPT1:", u"Sheet Driver", TRUE));
        // The fixture holds its own reference to the DLL, so the sink and the configuration set
        // below stay in place when the spooler loads and frees the same module.
        dll = LoadLibraryW((std::u16string(kDriverDir) + u"RECPSUI.DLL").c_str());
        ASSERT_NE(nullptr, dll);
        ((decltype(&RecPsSetSink))(void *)GetProcAddress(dll, "RecPsSetSink"))(Sink);
        Configure();
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr));
        // Cleared last, so that whatever was recorded during the setup does not count in a test's
        // expected list.
        g_calls.clear();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT in SetUp, so the printer and the DLL may still
        // be null here.
        if (printer)
            ClosePrinter(printer);
        // Undone for every test, not only the one that hides the export: an ASSERT that ends that
        // test early would otherwise leave the entry point hidden for the next.
        PdSetExportAbsent(u"RECPSUI.DLL", "DrvDocumentPropertySheets", FALSE);
        if (dll) {
            ((decltype(&RecPsSetSink))(void *)GetProcAddress(dll, "RecPsSetSink"))(nullptr);
            FreeLibrary(dll);
        }
    }
    void Configure() { ((decltype(&RecPsConfigure))(void *)GetProcAddress(dll, "RecPsConfigure"))(&cfg); }
    // Views the buffer in place, so it must hold at least sizeof(DEVMODEW) bytes. The driver's
    // private bytes, where there are any, follow the public part.
    DEVMODEW *Dm(std::vector<BYTE> &b) { return reinterpret_cast<DEVMODEW *>(b.data()); }
};

TEST_F(Compstui, DocumentPropertiesWithoutPromptReachTheDllWithNoSheet)
{
    LONG size = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0);
    EXPECT_EQ((LONG)(sizeof(DEVMODEW) + RECPS_DRIVER_EXTRA), size);
    // Both buffers are zero-filled, so the private text found in out below cannot have come from
    // the input.
    std::vector<BYTE> in(size), out(size);
    Dm(in)->dmSize = sizeof(DEVMODEW);
    Dm(in)->dmSpecVersion = DM_SPECVERSION;
    Dm(in)->dmFields = DM_ORIENTATION;
    Dm(in)->dmOrientation = DMORIENT_LANDSCAPE;
    EXPECT_EQ(IDOK, DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kPrinter), Dm(out), Dm(in),
                                        DM_IN_BUFFER | DM_OUT_BUFFER));
    EXPECT_EQ(DMORIENT_LANDSCAPE, Dm(out)->dmOrientation);
    // The text is 15 characters and its terminating null, so RECPS_DRIVER_EXTRA may be at most 16
    // for this comparison to stay within the literal.
    EXPECT_EQ(0, memcmp(out.data() + sizeof(DEVMODEW), "RECPSUI-PRIVATE", RECPS_DRIVER_EXTRA));
    // One line for each of the two calls: the size query with mode 0, then DM_IN_BUFFER (8) |
    // DM_OUT_BUFFER (2) = 10.
    EXPECT_EQ((Log{"doc nosheet fMode 0 cbOut 0", "doc nosheet fMode 10 cbOut 0"}), g_calls);
    EXPECT_EQ(0u, PdTestGetModalCount());
}

TEST_F(Compstui, PromptRunsTheReasonsInOrderAndOkBringsTheDevModeBack)
{
    cfg.pages = 2;
    Configure();
    std::vector<BYTE> out(sizeof(DEVMODEW) + RECPS_DRIVER_EXTRA);
    // Static because the dialog callback captures nothing and so cannot reach a local of the test.
    static std::u16string caption;
    // Registered before the call that opens the sheet: that call is modal and returns only once
    // the callback has pressed a button.
    PdTestOnNextDialog(
        [](HWND sheet, void *) {
            WCHAR t[80] = {};
            GetWindowTextW(sheet, t, 80);
            caption = t;
            // Apply is not offered (PSUIHDRF_NOAPPLYNOW).
            EXPECT_EQ(nullptr, GetDlgItem(sheet, PD_IDC_PSAPPLY));
            EXPECT_TRUE(PdTestSheetClickTabTitle(sheet, u"Layout"));
            // The landscape control is a child of the page's dialog, not of the sheet, so the
            // current page's window is fetched first.
            HWND page = (HWND)SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
            PdTestClickControl(GetDlgItem(page, RECPS_IDC_LANDSCAPE));
            PdTestSheetPressButton(sheet, IDOK);
        },
        nullptr);
    LONG r = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kPrinter), Dm(out), nullptr,
                                 DM_IN_PROMPT | DM_OUT_BUFFER);
    EXPECT_EQ(IDOK, r);
    EXPECT_EQ(std::u16string(u"Properties for Sheet Printer"), caption);
    EXPECT_EQ(DMORIENT_LANDSCAPE, Dm(out)->dmOrientation);
    // Mode 6 is DM_IN_PROMPT (4) | DM_OUT_BUFFER (2). A single PSN_SETACTIVE shows that clicking
    // "Layout" did not switch pages, and the second configured page, never shown, adds no line.
    // The result reaches the DLL before DESTROY.
    EXPECT_EQ(Log({"doc INIT fMode 6 lParam =init", "doc GET_INFO_HEADER", "page 100 WM_INITDIALOG size 96",
                   "page 100 PSN_SETACTIVE", "page 100 PSN_KILLACTIVE", "page 100 PSN_APPLY",
                   "doc SET_RESULT 1 from page 0", "doc DESTROY 1"}),
              g_calls);
    EXPECT_EQ(1u, PdTestSheetGetChangedCount());
}

TEST_F(Compstui, CancelLeavesTheDevModeAndAnswersIdCancel)
{
    // The 0xAB fill is a marker: a DEVMODE copied out in spite of the cancel would overwrite the
    // first byte checked below.
    std::vector<BYTE> out(sizeof(DEVMODEW) + RECPS_DRIVER_EXTRA, 0xAB);
    PdTestOnNextDialog([](HWND sheet, void *) { PdTestSheetPressButton(sheet, IDCANCEL); }, nullptr);
    EXPECT_EQ(IDCANCEL, DocumentPropertiesW(nullptr, printer, nullptr, Dm(out), nullptr, DM_IN_PROMPT | DM_OUT_BUFFER));
    EXPECT_EQ(0xAB, out[0]);
    // Cancelling replaces PSN_KILLACTIVE and PSN_APPLY with PSN_QUERYCANCEL and PSN_RESET, and no
    // SET_RESULT is sent. DESTROY still comes, so the DLL can release what it set up at INIT.
    EXPECT_EQ((Log{"doc INIT fMode 6 lParam =init", "doc GET_INFO_HEADER", "page 100 WM_INITDIALOG size 96",
                   "page 100 PSN_SETACTIVE", "page 100 PSN_QUERYCANCEL", "page 100 PSN_RESET", "doc DESTROY 1"}),
              g_calls);
}

// The right to change comes from the access the handle was opened with, so each case opens its own
// handle instead of using the fixture's. With administer access the flags are 0; with use access
// alone they are 1, DPS_NOPERMISSION.
TEST_F(Compstui, PrinterPropertiesTellTheDllWhetherTheUserMayChangeThePrinter)
{
    struct Case {
        DWORD access;
        const char *expectInit;
    } cases[] = {{PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE, "dev INIT flags 0 lParam =init"},
                 {PRINTER_ACCESS_USE, "dev INIT flags 1 lParam =init"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.access);
        // The first entry is taken as this round's INIT, so the previous round's calls have to go.
        g_calls.clear();
        PRINTER_DEFAULTSW def = {nullptr, nullptr, c.access};
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &def));
        PdTestOnNextDialog([](HWND sheet, void *) { PdTestSheetPressButton(sheet, IDOK); }, nullptr);
        EXPECT_TRUE(PrinterPropertiesW(nullptr, h));
        ClosePrinter(h);
        ASSERT_FALSE(g_calls.empty());
        EXPECT_EQ(c.expectInit, g_calls[0]);
        EXPECT_EQ("dev DESTROY 1", g_calls.back());
    }
}

// The spooler captions each of a printer's sheets after the printer and
// what the sheet is for; a header with an empty title leaves it as it
// stands (a header's own title gets "Properties for").
TEST_F(Compstui, EachSheetOfThePrinterHasItsOwnCaption)
{
    cfg.emptyTitle = TRUE;
    Configure();
    static std::u16string caption;
    auto record = [](HWND sheet, void *) {
        WCHAR t[80] = {};
        GetWindowTextW(sheet, t, 80);
        caption = t;
        PdTestSheetPressButton(sheet, IDCANCEL);
    };
    struct Case {
        DWORD fMode;
        const char16_t *expect;
    } cases[] = {{DM_IN_PROMPT | DM_OUT_BUFFER, u"Sheet Printer Document Properties"},
                 {DM_IN_PROMPT | DM_OUT_BUFFER | DM_USER_DEFAULT, u"Sheet Printer Printing Preferences"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fMode);
        // Emptied each round, so that a sheet that never opened cannot pass with the caption of
        // the one before.
        caption.clear();
        std::vector<BYTE> out(sizeof(DEVMODEW) + RECPS_DRIVER_EXTRA);
        PdTestOnNextDialog(record, nullptr);
        EXPECT_EQ(IDCANCEL, DocumentPropertiesW(nullptr, printer, nullptr, Dm(out), nullptr, c.fMode));
        EXPECT_EQ(std::u16string(c.expect), caption);
    }
    caption.clear();
    PdTestOnNextDialog(record, nullptr);
    // The callback cancels this sheet too, yet PrinterPropertiesW answers TRUE, whereas
    // DocumentPropertiesW reports the cancel as IDCANCEL.
    EXPECT_TRUE(PrinterPropertiesW(nullptr, printer));
    EXPECT_EQ(std::u16string(u"Sheet Printer Properties"), caption);
}

TEST_F(Compstui, DeviceCapabilitiesGoToTheDll)
{
    EXPECT_EQ(999, DeviceCapabilitiesW(kPrinter, u"LPT1:", DC_COPIES, nullptr, nullptr));
    // DeviceCapabilitiesW is given no buffer size, so the array must have room for as many papers
    // as the DLL reports, here 3.
    WORD papers[3] = {};
    EXPECT_EQ(3, DeviceCapabilitiesW(kPrinter, u"LPT1:", DC_PAPERS, (LPWSTR)papers, nullptr));
    EXPECT_EQ(DMPAPER_A4, papers[1]);
    // The log names the capabilities by value: DC_COPIES is 18 and DC_PAPERS is 2. It is compared
    // before the unknown printer is asked for.
    EXPECT_EQ((Log{"caps 18 printer set devmode null", "caps 2 printer set devmode null"}), g_calls);
    EXPECT_EQ(-1, DeviceCapabilitiesW(u"No Such Printer", u"", DC_COPIES, nullptr, nullptr));
}

// With the entry point hidden, the size is that of the DEVMODE stored for the printer, without
// RECPS_DRIVER_EXTRA, and the empty log shows that the DLL was not asked.
TEST_F(Compstui, ADllWithoutSheetsLeavesTheSpoolersAnswer)
{
    PdSetExportAbsent(u"RECPSUI.DLL", "DrvDocumentPropertySheets", TRUE);
    std::vector<BYTE> dm(sizeof(DEVMODEW));
    Dm(dm)->dmSize = sizeof(DEVMODEW);
    Dm(dm)->dmSpecVersion = DM_SPECVERSION;
    ASSERT_TRUE(PdSetPrinterDevMode(kPrinter, Dm(dm), sizeof(DEVMODEW)));
    EXPECT_EQ((LONG)sizeof(DEVMODEW), DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(g_calls.empty());
}

// ---- the protocol on its own: nested groups, results, failures ------------------

struct Tree {
    // The tree's state is static because the page procedure and the group functions are plain
    // callbacks. A test clears the log before each run.
    static inline std::vector<std::string> log;
    // Has to be filled before Page() is called and left unchanged while a sheet is open, since the
    // pages point into it.
    static inline std::vector<BYTE> tmpl;
    static inline HANDLE childPage;
    static inline HANDLE childGroup;
    // What Child returns for SET_RESULT: 1 lets the result climb to Root, 0 stops it at the
    // child's group.
    static inline LONG childSetResultAnswer = 1;
    // Saved at Root's INIT for TreePageProc, which is given no PROPSHEETUI_INFO to take it from.
    static inline PFNCOMPROPSHEET pfn;

    // Page 1 (the child's) hands CPSUI_OK to its group at PSN_APPLY.
    static INT_PTR CALLBACK TreePageProc(HWND hwnd, UINT msg, WPARAM, LPARAM lp)
    {
        // The page's index arrives only with this message, so it is stored in the window for the
        // PSN_APPLY that comes later.
        if (msg == WM_INITDIALOG) {
            SetWindowLongPtrW(hwnd, DWLP_USER, ((const PROPSHEETPAGEW *)lp)->lParam);
            return TRUE;
        }
        if (msg == WM_NOTIFY && ((NMHDR *)lp)->code == PSN_APPLY && GetWindowLongPtrW(hwnd, DWLP_USER) == 1)
            pfn(childGroup, CPSFUNC_SET_RESULT, (LPARAM)childPage, CPSUI_OK);
        return FALSE;
    }

    static HPROPSHEETPAGE Page(LPARAM index)
    {
        PROPSHEETPAGEW p = {};
        p.dwSize = sizeof p;
        // Makes the sheet read pResource as a template in memory rather than as a resource of a
        // module.
        p.dwFlags = PSP_DLGINDIRECT;
        p.pResource = (LPCDLGTEMPLATEW)tmpl.data();
        p.pfnDlgProc = TreePageProc;
        p.lParam = index;
        return CreatePropertySheetPageW(&p);
    }
    static void Rec(const char *who, PROPSHEETUI_INFO *i, LPARAM lp)
    {
        // Indexed by Reason, so the order has to follow the constants: INIT 0, GET_INFO_HEADER 1,
        // DESTROY 2, SET_RESULT 3.
        static const char *names[] = {"INIT", "GET_INFO_HEADER", "DESTROY", "SET_RESULT"};
        std::string l = std::string(who) + " " + names[i->Reason];
        if (i->Reason == PROPSHEETUI_REASON_SET_RESULT) {
            SETRESULT_INFO *r = (SETRESULT_INFO *)lp;
            // Names the sender by its handle: Child hears from its page, Root from the child's
            // group.
            l += " " + std::to_string((long)r->Result) +
                 (r->hSetResult == childPage ? " page" : r->hSetResult == childGroup ? " group" : " other");
        }
        log.push_back(l);
    }
    static LONG CALLBACK Child(PROPSHEETUI_INFO *i, LPARAM lp)
    {
        Rec("child", i, lp);
        if (i->Reason == PROPSHEETUI_REASON_INIT) {
            EXPECT_EQ(77, i->lParamInit);
            // The returned handle, not the HPROPSHEETPAGE, identifies the page from here on, both
            // in CPSFUNC_SET_RESULT and in the list of pages Root fetches.
            childPage = (HANDLE)i->pfnComPropSheet(i->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, (LPARAM)Page(1), 0);
            EXPECT_NE(nullptr, childPage);
            i->UserData = (ULONG_PTR)i->hComPropSheet;
        }
        if (i->Reason == PROPSHEETUI_REASON_SET_RESULT) {
            // Result is set whichever answer follows; the return value decides whether the parent
            // hears of it.
            i->Result = ((SETRESULT_INFO *)lp)->Result;
            return childSetResultAnswer;
        }
        return 1;
    }
    static LONG CALLBACK Root(PROPSHEETUI_INFO *i, LPARAM lp)
    {
        Rec("root", i, lp);
        switch (i->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            EXPECT_EQ(sizeof(PROPSHEETUI_INFO), i->cbSize);
            EXPECT_EQ(PROPSHEETUI_INFO_VERSION, i->Version);
            pfn = i->pfnComPropSheet;
            i->pfnComPropSheet(i->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, (LPARAM)Page(0), 0);
            // Child's INIT runs inside this call, so childPage is already set and the child's page
            // already counted when the checks below run. The 77 reaches Child as lParamInit.
            childGroup = (HANDLE)i->pfnComPropSheet(i->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW, (LPARAM)Child, 77);
            EXPECT_NE(nullptr, childGroup);
            // A group's count takes in the groups below it: Root has its own page and the child's,
            // 2, while the child's group has 1.
            EXPECT_EQ(2, i->pfnComPropSheet(i->hComPropSheet, CPSFUNC_GET_PAGECOUNT, 0, 0));
            EXPECT_EQ(1, i->pfnComPropSheet(childGroup, CPSFUNC_GET_PAGECOUNT, 0, 0));
            HANDLE pages[4] = {};
            // Four slots are offered and two filled, in the order the pages were added: Root's
            // page, then the child's.
            EXPECT_EQ(2, i->pfnComPropSheet(i->hComPropSheet, CPSFUNC_GET_HPSUIPAGES, (LPARAM)pages, 4));
            EXPECT_EQ(childPage, pages[1]);
            EXPECT_EQ(ERR_CPSUI_FUNCTION_NOT_IMPLEMENTED,
                      i->pfnComPropSheet(i->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, 0, 0));
            return 1;
        }
        case PROPSHEETUI_REASON_GET_INFO_HEADER: {
            PROPSHEETUI_INFO_HEADER *h = (PROPSHEETUI_INFO_HEADER *)lp;
            EXPECT_EQ(sizeof(PROPSHEETUI_INFO_HEADER), h->cbSize);
            h->pTitle = const_cast<LPWSTR>(u"Tree");
            // Both flags are set on purpose: the exact title wins, so the caption is "Tree" with
            // no "Properties for" before it.
            h->Flags = PSUIHDRF_EXACT_PTITLE | PSUIHDRF_PROPTITLE;
            return 1;
        }
        case PROPSHEETUI_REASON_SET_RESULT:
            i->Result = ((SETRESULT_INFO *)lp)->Result;
            return 1;
        default:
            return 1;
        }
    }
};

TEST(CompstuiProtocol, NestedGroupsAndResultsClimbTheTree)
{
    PdTestDialogReset();
    Tree::tmpl = PageTemplate(u"P", 150, 60);
    struct Case {
        LONG childAnswer;
        DWORD expectResult;
        Log expect;
    } cases[] = {
        {1, CPSUI_OK,
         {"root INIT", "child INIT", "root GET_INFO_HEADER", "child SET_RESULT 1 page", "root SET_RESULT 1 group",
          "child DESTROY", "root DESTROY"}},
        // A group that answers 0 keeps the result from its parent.
        {0, CPSUI_CANCEL,
         {"root INIT", "child INIT", "root GET_INFO_HEADER", "child SET_RESULT 1 page", "child DESTROY",
          "root DESTROY"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.childAnswer);
        Tree::log.clear();
        Tree::childSetResultAnswer = c.childAnswer;
        static std::u16string caption;
        PdTestOnNextDialog(
            [](HWND sheet, void *) {
                WCHAR t[40] = {};
                GetWindowTextW(sheet, t, 40);
                caption = t;
                // A page's window is created when it is first shown. Without this click the
                // child's page would get no PSN_APPLY and no result would be set.
                PdTestSheetClickTab(sheet, 1);
                PdTestSheetPressButton(sheet, IDOK);
            },
            nullptr);
        // A value that neither case expects, so a result left unwritten fails the comparison.
        DWORD result = 1234;
        // The return value says only that the sheet ran: it is CPSUI_OK in both cases, while the
        // outcome is in result, which stays CPSUI_CANCEL when the child stops it.
        EXPECT_EQ(CPSUI_OK, CommonPropertySheetUIW(nullptr, Tree::Root, 5, &result));
        EXPECT_EQ(std::u16string(u"Tree"), caption);  // exactly as given
        EXPECT_EQ(c.expectResult, result);
        EXPECT_EQ(c.expect, Tree::log);
    }
}

TEST(CompstuiProtocol, FailuresAnswerErrors)
{
    struct Fn {
        // Answers -1 to INIT alone. The log shows that the function is called once more after
        // refusing.
        static LONG CALLBACK RefuseInit(PROPSHEETUI_INFO *i, LPARAM)
        {
            Tree::log.push_back(i->Reason == PROPSHEETUI_REASON_INIT ? "INIT" : "other");
            return i->Reason == PROPSHEETUI_REASON_INIT ? -1 : 1;
        }
        // Accepts every call but adds no page, so the failure comes only after two calls, and
        // DESTROY still follows.
        static LONG CALLBACK NoPages(PROPSHEETUI_INFO *i, LPARAM)
        {
            Tree::log.push_back(i->Reason == PROPSHEETUI_REASON_DESTROY ? "DESTROY" : "x");
            return 1;
        }
    };
    DWORD result = 99;
    Tree::log.clear();
    EXPECT_EQ(ERR_CPSUI_GETLASTERROR, CommonPropertySheetUIW(nullptr, Fn::RefuseInit, 0, &result));
    // The 99 has been replaced: a failed start also leaves a defined result, that of a cancel.
    EXPECT_EQ((DWORD)CPSUI_CANCEL, result);
    EXPECT_EQ((Log{"INIT", "other"}), Tree::log);
    Tree::log.clear();
    EXPECT_EQ(ERR_CPSUI_NO_PROPSHEETPAGE, CommonPropertySheetUIW(nullptr, Fn::NoPages, 0, &result));
    EXPECT_EQ((Log{"x", "x", "DESTROY"}), Tree::log);
    // With no function to call, the request is refused as invalid data.
    EXPECT_EQ(ERR_CPSUI_INVALID_PDATA, CommonPropertySheetUIW(nullptr, nullptr, 0, &result));
}

}  // namespace
