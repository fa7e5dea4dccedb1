// The host of the module's dialogs in tests: a page of a platform property
// sheet whose button opens the dialog a test names, as a person clicks it,
// and the script of the test run inside the dialog.
#pragma once
#include "markwm_fixture.h"
#include "pageframe/pageskel.h"
#include "pdplat/testapi_psheet.h"
#include <prsht.h>

#include <functional>
#include <memory>

namespace {

// ---- the host page: its button opens the dialog ------------------------------------------

// The dialog the page's button opens (the watermark dialog unless a test
// says otherwise).
INT_PTR (*g_open)(HWND, PAGECTX *) = OpenWatermarkDlg;
// What the opened dialog returned. RunDialog sets it to -5 first, so -5 coming back means
// HostCommand never stored a result.
INT_PTR g_opened;

BOOL HostCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    // The whole wParam is compared, so a match needs a zero high word, which is what BN_CLICKED
    // puts there.
    if (wParam != IDC_STYLE_SETTING)
        return FALSE;
    g_opened = g_open(hDlg, pCtx);
    return TRUE;
}

const PAGECTRL kHostCtrls[] = {{0}};
const PAGEDEF kHostPage = {
    IDD_LAYOUTPAGE, PAGEKIND_DOCUMENT, CTRLTEXT_LAYOUT, 0, 2000, nullptr, nullptr, kHostCtrls,
    u"Host", nullptr, nullptr, HostCommand, nullptr, nullptr, nullptr, nullptr, nullptr,
};

INT_PTR CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kHostPage, h, m, w, l);
}

// Points at RunDialog's own parameter, so it is good only while that call runs. The hooks are
// lambdas without captures and reach the script through it.
std::function<void(HWND)> *g_script;

class MarkDialogTest : public MarkWmTest {
protected:
    void SetUp() override
    {
        MarkWmTest::SetUp();
        g_PageFlowSteps = PAGEFLOWSTEPS();
        PdTestSheetLogReset();
        // A test may point g_open at another dialog; setting it again here keeps that choice out
        // of the next test.
        g_open = OpenWatermarkDlg;
    }
    void TearDown() override
    {
        // The lists and the printer handle are reached through the sheet, so both are released
        // before sheet_ is reset. A test that never called NewSheet skips this.
        if (sheet_) {
            FreeSheetWMarkLists(GetPageWork(&sheet_->ctx));
            if (sheet_->Sheet()->hPrinter)
                ClosePrinter(sheet_->Sheet()->hPrinter);
        }
        sheet_.reset();
        MarkWmTest::TearDown();
    }
    // A sheet of the printer with the stored lists loaded.
    TestSheet &NewSheet(LONG mode = SHEETMODE_USERDEFAULT)
    {
        sheet_.reset(new TestSheet(model_, mode));
        SHEETSTATE *s = sheet_->Sheet();
        PdCopyText(s->szPrinterName, 260, (const WCHAR *)WM_PRINTER);
        // The handle stays open for the whole test; TearDown closes it.
        s->hPrinter = Open();
        s->bEditable = TRUE;
        LoadSheetWMarkLists(&sheet_->ctx);
        return *sheet_;
    }
    // The sheet with the host page; the script runs in the dialog, and the
    // dialog's result comes back.
    INT_PTR RunDialog(std::function<void(HWND)> script)
    {
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_USETITLE;
        page.hInstance = dlgRes_;
        page.pszTemplate = MAKEINTRESOURCEW(IDD_LAYOUTPAGE);
        page.pszTitle = u"Overlay";
        page.pfnDlgProc = HostProc;
        page.lParam = (LPARAM)sheet_->Sheet();
        PROPSHEETHEADERW h = {};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.pszCaption = u"Printing Preferences";
        h.nPages = 1;
        h.ppsp = &page;
        g_script = &script;
        result_ = -5;
        ran_ = false;
        PdTestOnNextDialog(
            [](HWND hSheet, void *self) {
                MarkDialogTest *t = (MarkDialogTest *)self;
                HWND hPage = PropSheet_GetCurrentPageHwnd(hSheet);
                // Hooked before the click, because the click itself opens the dialog.
                PdTestOnNextDialog(
                    [](HWND hDlg, void *self2) {
                        ((MarkDialogTest *)self2)->ran_ = true;
                        (*g_script)(hDlg);
                    },
                    t);
                PdTestClickControl(GetDlgItem(hPage, IDC_STYLE_SETTING));
                PdTestSheetPressButton(hSheet, IDCANCEL);
            },
            this);
        g_opened = -5;
        PropertySheetW(&h);
        EXPECT_TRUE(ran_) << "the dialog was not shown";
        return g_opened;
    }
    // A control missing from the dialog also reads as disabled.
    static bool On(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
    static std::u16string Text(HWND h, int id)
    {
        // Holds 299 characters and the terminator; longer text comes back cut.
        WCHAR buf[300] = {};
        GetDlgItemTextW(h, id, buf, 300);
        return buf;
    }
    // A person replaces an edit's text.
    static void Retype(HWND h, int id, const char16_t *text)
    {
        HWND e = GetDlgItem(h, id);
        ASSERT_TRUE(PdTestClickControl(e));
        // End, then Shift+Home, selects the whole line, so the typed text replaces it instead of
        // being added.
        PdTestKey(VK_END, 0);
        PdTestKey(VK_HOME, PDKEY_SHIFT);
        PdTestType(text);
        PdTestPump();
    }
    // Finds the row by the nId of the OPTIONITEM whose address is the row's item data. The first
    // match wins: with nId values 3, 7, 7, asking for 7 gives 1. No match gives -1.
    static int ComboIndexOfValue(HWND h, int id, LONG v)
    {
        int n = (int)SendDlgItemMessageW(h, id, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            LRESULT d = SendDlgItemMessageW(h, id, CB_GETITEMDATA, i, 0);
            LONG got;
            memcpy(&got, (const BYTE *)d + offsetof(OPTIONITEM, nId), sizeof got);
            if (got == v)
                return i;
        }
        return -1;
    }
    // Takes the option's value, not its row. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    static void Pick(HWND h, int id, LONG value)
    {
        int i = ComboIndexOfValue(h, id, value);
        ASSERT_GE(i, 0);
        ASSERT_TRUE(PdTestPickComboIndex(GetDlgItem(h, id), i));
        PdTestPump();
    }
    static void Press(HWND h, int id)
    {
        ASSERT_TRUE(PdTestClickControl(GetDlgItem(h, id)));
        PdTestPump();
    }
    static int ListCount(HWND h) { return (int)SendDlgItemMessageW(h, IDC_DISPLAY_ORDER, LB_GETCOUNT, 0, 0); }
    SHEETWORK *Work() { return GetPageWork(&sheet_->ctx); }
    OEMDEV *Oem() { return sheet_->Oem(); }
    // Counts titled rows from the top and stops at the first untitled one: titles in rows 0, 1 and
    // 4 give 2. The bound is tested first, so a full table is not read past its end.
    int Defaults() const
    {
        int n = 0;
        while (n < WMARK_TABLE_ROWS && HasWMarkTitle(&ui_->WmkTable[n]))
            n++;
        return n;
    }
    // Null until NewSheet; Work and Oem need it set.
    std::unique_ptr<TestSheet> sheet_;
    INT_PTR result_ = 0;
    bool ran_ = false;
};

} // namespace
