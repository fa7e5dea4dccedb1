// What pages find through their windows: the stored context or the empty
// one, the Configure page's authentication options, the Custom Paper
// dialog's current paper, the numeric filter writing back to its edit, and
// the duplicate check of the overlay form management dialog.
#include "pfixture.h"
#include "pageframe/pagewnd.h"
#include "ui/dlgstate.h"
#include "pageframe/dispstr.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "pdplat/testapi_controls.h"
#include "res/pdresid.h"
#include <commctrl.h>
#include <functional>
#include <string.h>

namespace {

// The test's own dialog procedure: it stores its init parameter as a page
// does, fills its lists as the test asks and frees what the window kept.
std::function<void(HWND)> g_fill;

INT_PTR CALLBACK OwnDlgProc(HWND hDlg, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
        if (g_fill)
            g_fill(hDlg);
        return TRUE;
    }
    if (msg == WM_NCDESTROY)
        FreeDlgStates(hDlg);
    return FALSE;
}

struct CancelVisit {
    std::function<void(HWND)> check;
    bool ran = false;
};

void VisitThenCancel(HWND hDlg, void *ctx)
{
    CancelVisit *v = (CancelVisit *)ctx;
    v->ran = true;
    v->check(hDlg);
    PdTestClickControl(GetDlgItem(hDlg, IDCANCEL));
}

class PageWndTest : public PageFrameTest {
protected:
    void SetUp() override
    {
        PageFrameTest::SetUp();
        memcpy(&savedModel_, &PdModule()->Model, sizeof savedModel_);
        memcpy(&PdModule()->Model, &model_, sizeof model_);
        g_fill = nullptr;
    }
    void TearDown() override
    {
        g_fill = nullptr;
        memcpy(&PdModule()->Model, &savedModel_, sizeof savedModel_);
        PageFrameTest::TearDown();
    }
    void Run(int id, LPARAM init, std::function<void(HWND)> check)
    {
        CancelVisit v;
        v.check = check;
        PdTestOnNextDialog(VisitThenCancel, &v);
        MyDialogBox(dlgRes_, NULL, id, OwnDlgProc, init);
        EXPECT_TRUE(v.ran);
    }
    PDMODEL savedModel_;
};

TEST_F(PageWndTest, StoredContextOrTheEmptyOne)
{
    PAGECTX ctx = {};
    Run(IDD_USERDEFINEDPAPER, (LPARAM)&ctx, [&](HWND h) { EXPECT_EQ(GetPageCtxOrDummy(h), &ctx); });
    Run(IDD_USERDEFINEDPAPER, 0, [&](HWND h) {
        PAGECTX *empty = GetPageCtxOrDummy(h);
        EXPECT_EQ(empty, GetEmptyPageCtx());
        // The empty sheet: no record, no printer, no permission.
        EXPECT_EQ(GetPageOEMDev(empty), nullptr);
        EXPECT_EQ(GetPagePrinter(empty), (HANDLE)NULL);
        EXPECT_FALSE(IsDocSheetEditable(empty));
        EXPECT_NE(GetPageWork(empty), nullptr);
    });
}

TEST_F(PageWndTest, ConfigureListKnowsTheAuthenticationOptions)
{
    // Lines of the sample's options: tray 3 (1), user authentication (8),
    // department code (9).
    g_fill = [](HWND h) {
        HWND list = GetDlgItem(h, IDC_DEVICE_OPTION_LIST);
        const LONG index[] = {1, 8, 9};
        const char16_t *text[] = {u"Tray 3", u"User Authentication", u"Department Code"};
        for (int i = 0; i < 3; i++) {
            LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)text[i]);
            SendMessageW(list, LB_SETITEMDATA, (WPARAM)at, index[i]);
        }
    };
    Run(IDD_CONFIGUREPAGE, 0, [](HWND h) {
        HWND list = GetDlgItem(h, IDC_DEVICE_OPTION_LIST);
        EXPECT_FALSE(IsAuthDevOptSelected(h, NULL));
        const bool expect[] = {false, true, true};
        for (int i = 0; i < 3; i++) {
            ASSERT_TRUE(PdTestPickListIndex(list, i));
            EXPECT_EQ(IsAuthDevOptSelected(h, NULL) != FALSE, expect[i]) << i;
        }
    });
}

TEST_F(PageWndTest, CurrentCustomPaperIsTheRememberedLinesRecord)
{
    static CUSTOMPAPER papers[2];
    g_fill = [](HWND h) {
        HWND list = GetDlgItem(h, IDC_CUSTOM_PAPER_LIST_LIST);
        for (int i = 0; i < 2; i++) {
            SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)u"Paper");
            SendMessageW(list, LB_SETITEMDATA, (WPARAM)i, (LPARAM)&papers[i]);
        }
    };
    Run(IDD_CUSTOMPAPERSETTING, 0, [](HWND h) {
        EXPECT_EQ(GetSelCustomPaperItem(h), nullptr);
        SetCurCustomPaperLine(h, 1);
        EXPECT_EQ(GetSelCustomPaperItem(h), &papers[1]);
    });
    // A dialog without the list.
    Run(IDD_USERDEFINEDPAPER, 0, [](HWND h) { EXPECT_EQ(GetSelCustomPaperItem(h), nullptr); });
}

TEST_F(PageWndTest, NumericFilterWritesBackWithTheCaretAtTheEnd)
{
    Run(IDD_CUSTOMPAPERSETTING, 0, [](HWND h) {
        struct Case {
            const char16_t *in;
            BOOL minus, point;
            const char16_t *out;
        } cases[] = {{u"12.5mm", FALSE, TRUE, u"12.5"}, {u"12.5mm", FALSE, FALSE, u"12"},
                     {u"-3.2", TRUE, TRUE, u"-3.2"}, {u"-3.2", FALSE, TRUE, u""}};
        for (const Case &c : cases) {
            WCHAR text[32];
            lstrcpynW(text, c.in, 32);
            FilterNumericEditText(h, IDC_SETTING_WIDTH, text, c.minus, c.point);
            WCHAR shown[32] = {};
            GetDlgItemTextW(h, IDC_SETTING_WIDTH, shown, 32);
            EXPECT_EQ(std::u16string(shown), c.out);
            DWORD from = 0, to = 0;
            SendDlgItemMessageW(h, IDC_SETTING_WIDTH, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
            EXPECT_EQ(from, (DWORD)lstrlenW(c.out));
            EXPECT_EQ(to, from);
        }
    });
}

TEST_F(PageWndTest, FormNameMustBeUniqueForItsPlace)
{
    // Column 0 the file name, column 2 the place.
    auto fill = [](HWND list, std::initializer_list<std::pair<const char16_t *, const char16_t *>> rows) {
        for (int c = 0; c < 3; c++) {
            LVCOLUMNW col = {};
            col.mask = LVCF_WIDTH;
            col.cx = 50;
            SendMessageW(list, LVM_INSERTCOLUMNW, c, (LPARAM)&col);
        }
        int i = 0;
        for (auto &r : rows) {
            LVITEMW it = {};
            it.mask = LVIF_TEXT;
            it.iItem = i;
            it.pszText = (LPWSTR)r.first;
            SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&it);
            it.iSubItem = 2;
            it.pszText = (LPWSTR)r.second;
            SendMessageW(list, LVM_SETITEMTEXTW, i, (LPARAM)&it);
            i++;
        }
    };
    g_fill = [&](HWND h) {
        fill(GetDlgItem(h, IDC_DRIVER_FORM_LIST), {{u"LOGO.ZFO", u"PC"}, {u"MEMO.ZFO", u"PC"}, {u"MEMO.ZFO", u"HDD"}});
        fill(GetDlgItem(h, IDC_AVAILABLE_FORM_FILES), {{u"FORM.ZFO", u"PC"}});
    };
    Run(IDD_OVERLAYFORMFILEMANAGEMENT, 0, [](HWND h) {
        HWND mine = GetDlgItem(h, IDC_DRIVER_FORM_LIST);
        SetDlgItemTextW(h, IDC_EDIT_FILE_NAME, u"memo.zfo");
        // No row selected: nothing to compare with.
        EXPECT_TRUE(IsUniqueFormListEntry(h));
        LVITEMW st = {};
        st.stateMask = LVIS_SELECTED;
        st.state = LVIS_SELECTED;
        SendMessageW(mine, LVM_SETITEMSTATE, 0, (LPARAM)&st);
        // Row 0 (place "PC") renamed to a name row 1 has in that place.
        EXPECT_FALSE(IsUniqueFormListEntry(h));
        // The same name in another place, or the row's own name, is fine.
        SetDlgItemTextW(h, IDC_EDIT_FILE_NAME, u"LOGO.ZFO");
        EXPECT_TRUE(IsUniqueFormListEntry(h));
        // A name the other list has in that place.
        SetDlgItemTextW(h, IDC_EDIT_FILE_NAME, u"Form.zfo");
        EXPECT_FALSE(IsUniqueFormListEntry(h));
    });
}

} // namespace
