// The media-type setting dialogs opened by a person clicking the Configure
// page's button 1847 on a host page in a platform property sheet; the page
// offers every message to the device hook first.  The sample description's
// trays are "InTrayAuto", four numbered trays and the bypass tray.
#include "ddfixture.h"
#include "mediadlg.h"
#include "traylist.h"
#include "feature/optiontable.h"
#include "iface/pddevdep_iface.h"
#include "pdplat/testapi.h"
#include "pdplat/testapi_controls.h"

#include <commctrl.h>
#include <string.h>
#include "res/pdresid.h"

namespace {

INT_PTR CALLBACK ConfigureHost(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_INITDIALOG)
        SetWindowLongPtrW(h, DWLP_USER, l);
    BOOL handled = FALSE;
    INT_PTR r = DDProc_DlgProc(156, h, m, w, l, &handled);
    return handled ? r : FALSE;
}

const MEDIATYPELIST *Lists() { return PdModule()->Model.pMediaTypeLists; }

// The option id of row n of a media list.
LONG IdAt(const OPTROW144 *rows, int n) { return rows[n].nId; }

// Trays holding the lists' first rows, every other one landscape.
void FillTrays(DEVOPTION *dev)
{
    for (int k = 0; k < 10; k++) {
        TRAYINFO &t = dev->TrayInfo[k];
        t.nPaperSize = (SHORT)IdAt(Lists()->pPaperSize, k % 2);
        t.nOrientation = (SHORT)(1 + k % 2);
        t.nMediaType = (SHORT)IdAt(Lists()->pMediaType, 0);
        t.nMediaWeight = (SHORT)IdAt(Lists()->pMediaWeight, 0);
        t.nMediaColor = (SHORT)IdAt(Lists()->pMediaColor, 0);
        t.nPrePunched = (BYTE)IdAt(Lists()->pPrePunched, 0);
    }
}

class MediaTypeDialogTest : public DDDialogTest {
protected:
    // A sheet on the Configure page; script gets the page; the media
    // script runs inside the dialog that button 1847 opens.
    void Run(TestSheet &sheet, std::function<void(HWND)> media, bool expectDialog = true)
    {
        static std::function<void(HWND)> *pending;
        pending = &media;
        mediaRan_ = false;
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_USETITLE;
        page.hInstance = DDProcDlgResModule();
        page.pszTemplate = MAKEINTRESOURCEW(156);
        page.pszTitle = u"Configure";
        page.pfnDlgProc = ConfigureHost;
        page.lParam = (LPARAM)sheet.State();
        PROPSHEETHEADERW hd = {};
        hd.dwSize = sizeof hd;
        hd.dwFlags = PSH_PROPSHEETPAGE;
        hd.pszCaption = u"Printer Properties";
        hd.nPages = 1;
        hd.ppsp = &page;
        PdTestSheetLogReset();
        PdTestOnNextDialog(
            [](HWND hSheet, void *self) {
                MediaTypeDialogTest *t = (MediaTypeDialogTest *)self;
                HWND hPage = PropSheet_GetCurrentPageHwnd(hSheet);
                PdTestOnNextDialog(
                    [](HWND h, void *self) {
                        ((MediaTypeDialogTest *)self)->mediaRan_ = true;
                        (*pending)(h);
                    },
                    self);
                PdTestClickControl(GetDlgItem(hPage, IDC_MEDIA_TYPE_SETTING));
                if (!t->mediaRan_)
                    PdTestDialogReset();  // the handler of a dialog that never came
                t->changed_ = PdTestSheetGetChangedCount();
                PdTestSheetPressButton(hSheet, IDCANCEL);
            },
            this);
        PropertySheetW(&hd);
        EXPECT_EQ(mediaRan_, expectDialog);
    }
    static void Click(HWND h, int id) { PdTestClickControl(GetDlgItem(h, id)); }
    // A click in the middle of the row's tray name.
    static void SelectRow(HWND h, int row)
    {
        HWND hList = GetDlgItem(h, IDC_MT_TRAYLIST);
        RECT rc = {};
        rc.left = LVIR_BOUNDS;
        ASSERT_TRUE(SendMessageW(hList, LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&rc));
        PdTestClick(hList, rc.left + 10, (rc.top + rc.bottom) / 2);
        ASSERT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), row);
    }
    static int Rows(HWND h) { return (int)SendDlgItemMessageW(h, IDC_MT_TRAYLIST, LVM_GETITEMCOUNT, 0, 0); }
    static int Columns(HWND h)
    {
        HWND hdr = (HWND)SendDlgItemMessageW(h, IDC_MT_TRAYLIST, LVM_GETHEADER, 0, 0);
        return (int)SendMessageW(hdr, HDM_GETITEMCOUNT, 0, 0);
    }
    static std::u16string Cell(HWND h, int row, int col)
    {
        WCHAR buf[261] = {};
        LVITEMW it = {};
        it.iSubItem = col;
        it.pszText = buf;
        it.cchTextMax = 261;
        SendDlgItemMessageW(h, IDC_MT_TRAYLIST, LVM_GETITEMTEXTW, (WPARAM)row, (LPARAM)&it);
        return buf;
    }
    // Picks the combo entry whose row has option id.
    static void PickId(HWND h, int id, LONG optionId)
    {
        for (int i = 0; i < ComboCount(h, id); i++)
            if (((const OPTROW144 *)ComboData(h, id, i))->nId == optionId) {
                PdTestPickComboIndex(GetDlgItem(h, id), i);
                return;
            }
        ADD_FAILURE() << "no entry " << optionId << " in " << id;
    }
    static LONG SelectedId(HWND h, int id)
    {
        int s = ComboSel(h, id);
        return s < 0 ? -999 : ((const OPTROW144 *)ComboData(h, id, s))->nId;
    }
    bool mediaRan_ = false;
    DWORD changed_ = 0;
};

TEST_F(MediaTypeDialogTest, TheDialogTypePicksTheTemplate)
{
    struct Case {
        LONG type;
        int tmpl;
        int combos;
        int columns;
    } cases[] = {{1, 155, 6, 7}, {2, 165, 5, 6}, {3, 166, 3, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Features()->caps.nDlg_MediaType = c.type;
        Features()->caps.bMediaWeight = Features()->caps.bMediaColor = Features()->caps.bMediaPrePunched = TRUE;
        TestSheet sheet;
        // Every shown combo shows the selected tray's value.
        FillTrays(sheet.Dev());
        Run(sheet, [&](HWND h) {
            EXPECT_EQ(FakeUi()->nLastTemplate, c.tmpl);
            int shown = 0;
            for (int id : {IDC_MEDIA_PAPER_SIZE, IDC_PAPER_DIRECTION_COMBO, IDC_PAPER_SELECT, IDC_BASIC_WEIGHT_COMBO, IDC_PAPER_COLOR_COMBO, IDC_MEDIA_OPENING})
                if (GetDlgItem(h, id) && Visible(h, id)) {
                    shown++;
                    EXPECT_GE(ComboSel(h, id), 0) << id;
                }
            EXPECT_EQ(shown, c.combos);
            // Every column's heading fits its column, and the columns fit
            // the list.
            {
                HWND list = GetDlgItem(h, IDC_MT_TRAYLIST);
                RECT rc;
                GetClientRect(list, &rc);
                int sum = 0;
                for (int i = 0; i < c.columns; i++) {
                    WCHAR text[64] = {};
                    LVCOLUMNW col = {};
                    col.mask = LVCF_TEXT | LVCF_WIDTH;
                    col.pszText = text;
                    col.cchTextMax = 64;
                    SendMessageW(list, LVM_GETCOLUMNW, (WPARAM)i, (LPARAM)&col);
                    EXPECT_GT(col.cx, (int)SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, (LPARAM)text)) << i;
                    sum += col.cx;
                }
                EXPECT_EQ(sum, rc.right);
            }
            EXPECT_EQ(Columns(h), c.columns);
            EXPECT_EQ(TrayListColumnCount(h), c.columns);
            char name[64];
            snprintf(name, sizeof name, DDCOLOR_PICTURES "/media_%d.png", c.tmpl);
            EXPECT_TRUE(PdTestCaptureWindow(h, name));
            Click(h, IDCANCEL);
        });
    }
    // Any other type and a missing MyDialogBox open nothing.
    TestSheet sheet;
    Features()->caps.nDlg_MediaType = 0;
    FakeUi()->nDialogs = 0;
    Run(sheet, [](HWND) {}, false);
    Features()->caps.nDlg_MediaType = 1;
    PdSetExportAbsent(u"PDUIPROC.DLL", "MyDialogBox", TRUE);
    Run(sheet, [](HWND) {}, false);
    EXPECT_EQ(FakeUi()->nDialogs, 0);
}

TEST_F(MediaTypeDialogTest, TheTrayListRewritesTheTrayKeysAndShowsTheValues)
{
    Features()->caps.nDlg_MediaType = 1;
    Features()->caps.bMediaWeight = Features()->caps.bMediaPrePunched = TRUE;
    Features()->caps.bMediaColor = FALSE;
    TestSheet sheet;
    DEVOPTION *dev = sheet.Dev();
    strcpy(dev->TrayInfo[0].szKey, "Leftover");
    dev->TrayInfo[0].nTrayId = 99;
    dev->TrayInfo[1].nOrientation = 2;
    dev->TrayInfo[1].nMediaType = 12345;  // not in the list
    dev->TrayInfo[1].nPrePunched = (BYTE)IdAt(Lists()->pPrePunched, 0);
    Run(sheet, [&](HWND h) {
        ASSERT_EQ(Rows(h), 5);
        EXPECT_EQ(std::string(dev->TrayInfo[0].szKey), "InTray1");
        EXPECT_EQ(dev->TrayInfo[0].nTrayId, 257);
        EXPECT_EQ(std::string(dev->TrayInfo[4].szKey), "InTrayManual");
        EXPECT_EQ(dev->TrayInfo[4].nTrayId, 4);
        EXPECT_EQ(Cell(h, 0, 0), u"Tray 1");
        EXPECT_EQ(Cell(h, 4, 0), u"Bypass Tray");
        // Without colour the pre-punched name stands in the sixth column.
        EXPECT_EQ(Columns(h), 6);
        EXPECT_EQ(Cell(h, 1, 5), std::u16string(Lists()->pPrePunched[0].szName));
        EXPECT_FALSE(Visible(h, 1091));
        EXPECT_FALSE(Visible(h, 1089));
        EXPECT_TRUE(Visible(h, 1086));
        // A stored media type the list lacks: an empty cell and no selection.
        EXPECT_EQ(Cell(h, 1, 3), u"");
        SelectRow(h, 1);
        EXPECT_EQ(ComboSel(h, 1003), -1);
        EXPECT_EQ(SelectedId(h, 1862), 2);
        EXPECT_TRUE(PdTestCaptureWindow(h, DDCOLOR_PICTURES "/media_155_nocolour.png"));
        Click(h, IDCANCEL);
    });
    // Cancel puts back the tray rows as they were, keys and ids included.
    EXPECT_EQ(std::string(dev->TrayInfo[0].szKey), "Leftover");
    EXPECT_EQ(dev->TrayInfo[0].nTrayId, 99);
}

TEST_F(MediaTypeDialogTest, OkKeepsTheEditsAndCancelPutsBackBothTrays)
{
    Features()->caps.nDlg_MediaType = 3;
    const OPTROW144 *sizes = Lists()->pPaperSize;
    const OPTROW144 *types = Lists()->pMediaType;
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        TestSheet sheet;
        DEVOPTION *dev = sheet.Dev();
        for (int k = 0; k < 10; k++) {
            dev->TrayInfo[k].nPaperSize = (SHORT)IdAt(sizes, 0);
            dev->TrayInfo[k].nOrientation = 1;
            dev->TrayInfo[k].nMediaType = (SHORT)IdAt(types, 0);
        }
        Run(sheet, [&](HWND h) {
            SelectRow(h, 0);
            PickId(h, 1860, IdAt(sizes, 1));
            PickId(h, 1862, 2);
            SelectRow(h, 2);
            PickId(h, 1003, IdAt(types, 1));
            EXPECT_EQ(dev->TrayInfo[0].nPaperSize, (SHORT)IdAt(sizes, 1));
            EXPECT_EQ(dev->TrayInfo[0].nOrientation, 2);
            EXPECT_EQ(dev->TrayInfo[2].nMediaType, (SHORT)IdAt(types, 1));
            EXPECT_EQ(Cell(h, 2, 3), std::u16string(types[1].szName));
            EXPECT_EQ(FakeUi()->nLastHintId, 155);
            Click(h, button);
        });
        bool kept = button == IDOK;
        EXPECT_EQ(dev->TrayInfo[0].nPaperSize, (SHORT)IdAt(sizes, kept ? 1 : 0));
        EXPECT_EQ(dev->TrayInfo[0].nOrientation, kept ? 2 : 1);
        EXPECT_EQ(dev->TrayInfo[2].nMediaType, (SHORT)IdAt(types, kept ? 1 : 0));
        EXPECT_EQ(changed_, kept ? 1u : 0u);
    }
}

TEST_F(MediaTypeDialogTest, ARefusedChangeLeavesTheTrayAndItsRow)
{
    Features()->caps.nDlg_MediaType = 3;
    const OPTROW144 *types = Lists()->pMediaType;
    TestSheet sheet;
    DEVOPTION *dev = sheet.Dev();
    dev->TrayInfo[0].nMediaType = (SHORT)IdAt(types, 0);
    FakeUi()->nRefuseCtrl = 1003;
    FakeUi()->nRefuseResult = 100;
    Run(sheet, [&](HWND h) {
        PickId(h, 1003, IdAt(types, 1));
        EXPECT_EQ(dev->TrayInfo[0].nMediaType, (SHORT)IdAt(types, 0));
        EXPECT_EQ(SelectedId(h, 1003), IdAt(types, 0));
        EXPECT_EQ(Cell(h, 0, 3), std::u16string(types[0].szName));
        // With no row selected a choice changes nothing.
        LVITEMW none = {};
        none.stateMask = LVIS_SELECTED;
        SendDlgItemMessageW(h, IDC_MT_TRAYLIST, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&none);
        FakeUi()->nRefuseCtrl = 0;
        PickId(h, 1003, IdAt(types, 1));
        for (int k = 0; k < 10; k++)
            EXPECT_NE(dev->TrayInfo[k].nMediaType, (SHORT)IdAt(types, 1)) << k;
        Click(h, IDOK);
    });
}

TEST_F(MediaTypeDialogTest, AReadOnlySheetDisablesTheListAndTheCombos)
{
    Features()->caps.nDlg_MediaType = 2;
    Features()->caps.bMediaColor = Features()->caps.bMediaPrePunched = TRUE;
    TestSheet sheet(FALSE);
    FillTrays(sheet.Dev());
    Run(sheet, [&](HWND h) {
        for (int id : {IDC_MT_TRAYLIST, IDC_MEDIA_PAPER_SIZE, IDC_PAPER_DIRECTION_COMBO, IDC_PAPER_SELECT, IDC_PAPER_COLOR_COMBO, IDC_MEDIA_OPENING})
            EXPECT_FALSE(Enabled(h, id)) << id;
        for (int id : {IDOK, IDCANCEL, 9})
            EXPECT_TRUE(Enabled(h, id)) << id;
        EXPECT_TRUE(PdTestCaptureWindow(h, DDCOLOR_PICTURES "/media_165_readonly.png"));
        Click(h, 9);
        PDSHELLCALL call = {};
        ASSERT_TRUE(PdGetShellCall(PdGetShellCallCount() - 1, &call));
        EXPECT_EQ(call.dwData, 7300u);
        Click(h, IDCANCEL);
    });
}

}  // namespace
