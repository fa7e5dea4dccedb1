// The fixture of the paper dialog tests: the host page of the support
// helper (dlghost.h), the Layout tab in a property sheet of the platform
// whose Style button opens the dialog under test through its opener, as the
// driver's pages do; the dialog is driven through the test API.
#pragma once
#include "dlgfixture.h"
#include "dlghost.h"
#include "pages/pageflow.h"
#include "pdplat/testapi_shell.h"
#include "wintext.h"
#include <functional>

namespace paperhost {

class PaperHostTest : public ConstrDialogTest {
protected:
    void SetUp() override
    {
        ConstrDialogTest::SetUp();
        // The page-flow steps as the module's attach wires them.
        InstallPageFlowSteps();
        PdTestSheetLogReset();
        PdShellReset();
    }
    void TearDown() override
    {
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
        host_.On(IDC_STYLE_SETTING, opener).ForgetResult(0);
        EXPECT_TRUE(host_.RunInSheet(dlgRes_, (LPARAM)sheet.Sheet(), IDC_STYLE_SETTING, script, u"Layout"));
        return host_.Result();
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
    // The Layout tab whose Style button opens the dialog; after OK the page
    // marks the sheet changed.
    static dlghost::PageKind HostKind()
    {
        dlghost::PageKind k = dlghost::LayoutTab();
        k.bNotifyOnOk = true;
        return k;
    }
    dlghost::HostPage host_{HostKind()};
};

} // namespace paperhost
