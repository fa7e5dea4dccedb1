// The host page of the paper dialog tests: a page built on the page
// skeleton in a property sheet of the platform whose button opens the
// dialog under test through its opener, as the driver's pages do; the
// dialog is driven through the test API.
#pragma once
#include "dlgfixture.h"
#include "pageframe/pageskel.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_shell.h"
#include <prsht.h>
#include <functional>

namespace paperhost {

inline std::function<INT_PTR(HWND, PAGECTX *)> g_opener;
inline INT_PTR g_lastResult = 0;
extern const PAGEDEF kHostPage;

// The page's button opens the dialog; after OK the page marks the sheet
// changed.
inline BOOL HostCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    if (wParam != IDC_STYLE_SETTING || !g_opener)
        return FALSE;
    g_lastResult = g_opener(hDlg, pCtx);
    if (g_lastResult == 1)
        NotifyPageChanged(hDlg, &kHostPage, pCtx);
    return TRUE;
}

inline const PAGECTRL kHostCtrls[] = {{0}};
inline const PAGEDEF kHostPage = {
    IDD_LAYOUTPAGE, PAGEKIND_DOCUMENT, CTRLTEXT_LAYOUT, 0, 2000, nullptr, nullptr, kHostCtrls,
    u"Host", nullptr, nullptr, HostCommand, nullptr, nullptr, nullptr, nullptr, nullptr,
};

inline INT_PTR CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kHostPage, h, m, w, l);
}

class PaperHostTest : public ConstrDialogTest {
protected:
    void SetUp() override
    {
        ConstrDialogTest::SetUp();
        g_PageFlowSteps = PAGEFLOWSTEPS();
        PdTestSheetLogReset();
        PdShellReset();
    }
    void TearDown() override
    {
        g_opener = nullptr;
        PdShellReset();
        ConstrDialogTest::TearDown();
    }
    std::unique_ptr<TestSheet> NewSheet(BOOL editable = TRUE)
    {
        std::unique_ptr<TestSheet> s(new TestSheet(model_));
        s->Sheet()->bEditable = editable;
        return s;
    }
    FEATURESET *Fs() { return model_.pFeatureSet; }
    // Opens the host page in a sheet, clicks its button and runs the script
    // on the dialog; answers the dialog's end code.
    INT_PTR RunDialog(TestSheet &sheet, std::function<INT_PTR(HWND, PAGECTX *)> opener,
                      std::function<void(HWND)> script)
    {
        g_opener = opener;
        g_lastResult = 0;
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_USETITLE;
        page.hInstance = dlgRes_;
        page.pszTemplate = MAKEINTRESOURCEW(IDD_LAYOUTPAGE);
        page.pszTitle = u"Layout";
        page.pfnDlgProc = HostProc;
        page.lParam = (LPARAM)sheet.Sheet();
        PROPSHEETHEADERW h = {};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.pszCaption = u"Printing Preferences";
        h.nPages = 1;
        h.ppsp = &page;
        struct Run {
            std::function<void(HWND)> *script;
            bool ran = false;
        } run{&script};
        PdTestOnNextDialog(
            [](HWND hSheet, void *p) {
                Run *r = (Run *)p;
                HWND hPage = PropSheet_GetCurrentPageHwnd(hSheet);
                PdTestOnNextDialog(
                    [](HWND hDlg, void *q) {
                        Run *r2 = (Run *)q;
                        r2->ran = true;
                        (*r2->script)(hDlg);
                    },
                    r);
                PdTestClickControl(GetDlgItem(hPage, IDC_STYLE_SETTING));
                PdTestSheetPressButton(hSheet, IDCANCEL);
            },
            &run);
        PropertySheetW(&h);
        EXPECT_TRUE(run.ran);
        return g_lastResult;
    }
    static std::u16string Text(HWND h, int id)
    {
        WCHAR buf[300] = {};
        GetDlgItemTextW(h, id, buf, 300);
        return buf;
    }
    static bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
    static bool Visible(HWND h, int id) { return (GetWindowLongPtrW(GetDlgItem(h, id), GWL_STYLE) & WS_VISIBLE) != 0; }
    // Replaces an edit's text as a person does.
    static void TypeInto(HWND hDlg, int id, const char16_t *text)
    {
        PdTestClickControl(GetDlgItem(hDlg, id));
        PdTestKey(VK_HOME, 0);
        PdTestKey(VK_END, PDKEY_SHIFT);
        if (*text)
            PdTestType((LPCWSTR)text);
        else
            PdTestKey(VK_DELETE, 0);
    }
    // One click on the up (or down) arrow of an up-down.
    static void Spin(HWND hDlg, int id, bool up)
    {
        HWND h = GetDlgItem(hDlg, id);
        RECT rc;
        GetClientRect(h, &rc);
        PdTestClick(h, rc.right / 2, up ? 1 : rc.bottom - 2);
    }
    // The text of a list view's cell.
    static std::u16string Cell(HWND hDlg, int id, int item, int sub)
    {
        WCHAR buf[300] = {};
        LVITEMW it = {};
        it.iSubItem = sub;
        it.pszText = buf;
        it.cchTextMax = 300;
        SendDlgItemMessageW(hDlg, id, LVM_GETITEMTEXTW, (WPARAM)item, (LPARAM)&it);
        return buf;
    }
    static int Columns(HWND hDlg, int id)
    {
        HWND hHeader = (HWND)SendDlgItemMessageW(hDlg, id, LVM_GETHEADER, 0, 0);
        return hHeader ? (int)SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0) : 0;
    }
    static std::u16string ColumnText(HWND hDlg, int id, int col)
    {
        WCHAR buf[100] = {};
        LVCOLUMNW c = {};
        c.mask = LVCF_TEXT;
        c.pszText = buf;
        c.cchTextMax = 100;
        SendDlgItemMessageW(hDlg, id, LVM_GETCOLUMNW, (WPARAM)col, (LPARAM)&c);
        return buf;
    }
    // Clicks a row of a report list view in its first column.
    static void ClickRow(HWND hDlg, int id, int item)
    {
        HWND h = GetDlgItem(hDlg, id);
        RECT rc = {};
        rc.left = LVIR_LABEL;
        SendMessageW(h, LVM_GETITEMRECT, (WPARAM)item, (LPARAM)&rc);
        PdTestClick(h, rc.left + 4, (rc.top + rc.bottom) / 2);
    }
    static bool Pick(HWND hDlg, int id, const char16_t *text)
    {
        return PdTestPickComboText(GetDlgItem(hDlg, id), (LPCWSTR)text) != FALSE;
    }
    static std::u16string SelText(HWND hDlg, int id)
    {
        HWND h = GetDlgItem(hDlg, id);
        LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
        WCHAR buf[100] = {};
        if (sel >= 0 && SendMessageW(h, CB_GETLBTEXTLEN, (WPARAM)sel, 0) < 100)
            SendMessageW(h, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)buf);
        return buf;
    }
};

} // namespace paperhost
