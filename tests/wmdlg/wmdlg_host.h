// The fixture of the mark dialogs' tests: the host page of the support
// helper (dlghost.h), a document tab run through the module's own page flow
// (it loads the sheet's lists when it opens and frees them when it goes),
// whose Style button opens the dialog a test names, as a person clicks it,
// and the script of the test run inside the dialog.  The page lives as
// long as its sheet.
#pragma once
#include "wmdlg_fixture.h"
#include "dlghost.h"
#include "pages/pageflow.h"
#include "wintext.h"

#include <functional>
#include <memory>

namespace {

// The dialog the host page's Style button opens (the watermark dialog
// unless a test says otherwise).
INT_PTR (*g_open)(HWND, PAGECTX *) = OpenWatermarkDlg;

class MarkDialogTest : public MarkWmTest {
protected:
    void SetUp() override
    {
        MarkWmTest::SetUp();
        // The page-flow steps as the module's attach wires them.
        InstallPageFlowSteps();
        PdTestSheetLogReset();
        g_open = OpenWatermarkDlg;
    }
    void TearDown() override
    {
        ClosePage();
        if (sheet_) {
            FreeSheetWMarkLists(GetPageWork(&sheet_->ctx));
            if (sheet_->Sheet()->hPrinter)
                ClosePrinter(sheet_->Sheet()->hPrinter);
        }
        sheet_.reset();
        MarkWmTest::TearDown();
    }
    // A sheet of the printer with the stored lists loaded, and its host
    // page open (the page of an earlier sheet closed first).
    TestSheet &NewSheet(LONG mode = SHEETMODE_USERDEFAULT)
    {
        ClosePage();
        if (sheet_ && sheet_->Sheet()->hPrinter)
            ClosePrinter(sheet_->Sheet()->hPrinter);
        sheet_.reset(new TestSheet(model_, mode));
        SHEETSTATE *s = sheet_->Sheet();
        PdCopyText(s->szPrinterName, 260, (const WCHAR *)WM_PRINTER);
        s->hPrinter = Open();
        s->bEditable = TRUE;
        LoadSheetWMarkLists(&sheet_->ctx);
        page_ = host_.Create(dlgRes_, (LPARAM)&sheet_->ctx);
        EXPECT_NE(page_, nullptr);
        return *sheet_;
    }
    void ClosePage()
    {
        if (page_ && IsWindow(page_))
            DestroyWindow(page_);
        page_ = nullptr;
    }
    // The host page's Style button; the script runs in the dialog, and the
    // dialog's result comes back.
    INT_PTR RunDialog(std::function<void(HWND)> script)
    {
        host_.On(IDC_STYLE_SETTING, [](HWND h, PAGECTX *c) { return g_open(h, c); }).ForgetResult(-5);
        ran_ = page_ && host_.Click(page_, IDC_STYLE_SETTING, script);
        EXPECT_TRUE(ran_) << "the dialog was not shown";
        return host_.Result();
    }
    static bool On(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
    // A person replaces an edit's text.
    static void Retype(HWND h, int id, const char16_t *text)
    {
        HWND e = GetDlgItem(h, id);
        ASSERT_TRUE(PdTestClickControl(e));
        PdTestKey(VK_END, 0);
        PdTestKey(VK_HOME, PDKEY_SHIFT);
        PdTestType(text);
        PdTestPump();
    }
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
    int Defaults() const
    {
        int n = 0;
        while (n < WMARK_TABLE_ROWS && HasWMarkTitle(&ui_->WmkTable[n]))
            n++;
        return n;
    }
    std::unique_ptr<TestSheet> sheet_;
    dlghost::HostPage host_{dlghost::LayoutTab()};
    HWND page_ = nullptr;
    bool ran_ = false;
};

} // namespace
