// The media-type setting dialogs of the device module inside the sample
// printer's real printer properties: the printer added and initialised as
// the spooler does it, the sheet opened through the spooler with the
// build's own modules, and the dialog opened by a person clicking the
// Configure page's Media Type Setting button; the page offers its messages
// to the device module's hook, which opens the dialog through PDUIPROC.
// The sample description's trays are "InTrayAuto", four numbered trays and
// the bypass tray; its dialog type and media columns come from model
// variants of the description.
#include "modelvariant.h"
#include "prefsheet.h"
#include "devmode/devoption.h"
#include "feature/featureset.h"
#include "traylist.h"
#include "ui/pagectx.h"
#include "pdplat/testapi.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_shell.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <stdio.h>
#include <string.h>
#include <string>
#include "../platform_common/uifixture.h"

namespace media_test {

// ---- controls ----------------------------------------------------------------------------

int ComboCount(HWND h, int id) { return (int)SendDlgItemMessageW(h, id, CB_GETCOUNT, 0, 0); }
int ComboSel(HWND h, int id) { return (int)SendDlgItemMessageW(h, id, CB_GETCURSEL, 0, 0); }
// The option row an entry of a media combo stands for.
const OPTROW144 *Row(HWND h, int id, int index)
{
    return (const OPTROW144 *)SendDlgItemMessageW(h, id, CB_GETITEMDATA, (WPARAM)index, 0);
}
bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
bool Visible(HWND h, int id) { return IsWindowVisible(GetDlgItem(h, id)) != FALSE; }
void Click(HWND h, int id) { PdTestClickControl(GetDlgItem(h, id)); }

// A click in the middle of the row's tray name.
void SelectRow(HWND h, int row)
{
    HWND hList = GetDlgItem(h, IDC_TRAY_LIST);
    RECT rc = {};
    rc.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(hList, LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&rc));
    PdTestClick(hList, rc.left + 10, (rc.top + rc.bottom) / 2);
    ASSERT_EQ(SendMessageW(hList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), row);
}
int Rows(HWND h) { return (int)SendDlgItemMessageW(h, IDC_TRAY_LIST, LVM_GETITEMCOUNT, 0, 0); }
int Columns(HWND h)
{
    HWND hdr = (HWND)SendDlgItemMessageW(h, IDC_TRAY_LIST, LVM_GETHEADER, 0, 0);
    return (int)SendMessageW(hdr, HDM_GETITEMCOUNT, 0, 0);
}
std::u16string Cell(HWND h, int row, int col)
{
    WCHAR buf[261] = {};
    LVITEMW it = {};
    it.iSubItem = col;
    it.pszText = buf;
    it.cchTextMax = 261;
    SendDlgItemMessageW(h, IDC_TRAY_LIST, LVM_GETITEMTEXTW, (WPARAM)row, (LPARAM)&it);
    return (const char16_t *)buf;
}
// Picks the entry whose row has the option id.
void PickId(HWND h, int id, LONG optionId)
{
    for (int i = 0; i < ComboCount(h, id); i++)
        if (Row(h, id, i)->nId == optionId) {
            PdTestPickComboIndex(GetDlgItem(h, id), i);
            return;
        }
    ADD_FAILURE() << "no entry " << optionId << " in " << id;
}
// The option id of entry n, or of the entry shown (-999 for none).
LONG IdAt(HWND h, int id, int n) { return Row(h, id, n)->nId; }
LONG SelectedId(HWND h, int id)
{
    int s = ComboSel(h, id);
    return s < 0 ? -999 : IdAt(h, id, s);
}
// The first entry whose option id differs from the one shown.
LONG OtherId(HWND h, int id)
{
    for (int i = 0; i < ComboCount(h, id); i++)
        if (IdAt(h, id, i) != SelectedId(h, id))
            return IdAt(h, id, i);
    ADD_FAILURE() << "no other entry in " << id;
    return -999;
}

const int kMediaCombos[] = {IDC_MEDIA_PAPER_SIZE, IDC_PAPER_DIRECTION_COMBO, IDC_PAPER_SELECT,
                            IDC_BASIC_WEIGHT_COMBO, IDC_PAPER_COLOR_COMBO, IDC_MEDIA_OPENING};

// ---- the fixture ------------------------------------------------------------------------

class MediaTypeDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
        PdShellReset();
        PdTestDialogReset();
    }
    void TearDown() override
    {
        PdSetExportAbsent((LPCWSTR)u"PDUIPROC.DLL", "MyDialogBox", FALSE);
        PdShellReset();
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }

    // The sample printer on a variant of the description: the media-type
    // dialog type (0: no entry) and whether trays carry a paper colour.
    void UseVariant(int dialogType, bool colour)
    {
        char name[64];
        snprintf(name, sizeof name, "ddmedia-%d-%d", dialogType, colour ? 1 : 0);
        std::filesystem::path dir = modelvariant::Install(name, [&](std::string &line, std::ostream &) {
            if (line == "Dlg_MediaType = TYPE3")
                line = dialogType ? "Dlg_MediaType = TYPE" + std::to_string(dialogType) : std::string("; none");
            if (line == "MediaColor = Enable" && !colour)
                line = "MediaColor = Disable";
        });
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    }

    struct Outcome {
        bool shown = false;  // the media-type dialog came up
        DWORD changed = 0;   // the page's change reports to the sheet
        bool buttonOn = false;  // the page's Media Type Setting button
    };
    // The printer properties open on the Configure page; before(dev) runs
    // on the sheet's device block, then a click on the page's button opens
    // the dialog and media(dialog, dev) works it; after(dev) runs once it
    // is closed, and the sheet is cancelled.
    // A user without the right to administer the printer (readOnly)
    // opens it as a user does.
    Outcome Run(std::function<void(HWND, DEVOPTION *)> media, std::function<void(DEVOPTION *)> before = {},
                std::function<void(DEVOPTION *)> after = {}, bool readOnly = false)
    {
        Outcome o;
        static std::function<void(HWND, DEVOPTION *)> *pending;
        static DEVOPTION *pendingDev;
        static bool *shown;
        pending = &media;
        shown = &o.shown;
        std::function<void(HWND)> script = [&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Configure");
            ASSERT_NE(page, nullptr);
            PAGECTX *ctx = (PAGECTX *)GetWindowLongPtrW(page, DWLP_USER);
            ASSERT_NE(ctx, nullptr);
            DEVOPTION *dev = GetPageDevOption(ctx);
            ASSERT_NE(dev, nullptr);
            if (before)
                before(dev);
            pendingDev = dev;
            PdTestSheetLogReset();
            PdTestOnNextDialog(
                [](HWND h, void *) {
                    *shown = true;
                    (*pending)(h, pendingDev);
                },
                nullptr);
            o.buttonOn = Enabled(page, IDC_MEDIA_TYPE_SETTING);
            Click(page, IDC_MEDIA_TYPE_SETTING);
            if (!o.shown)
                PdTestDialogReset();  // the handler of a dialog that never came
            o.changed = PdTestSheetGetChangedCount();
            if (after)
                after(dev);
            PdTestSheetPressButton(sheet, IDCANCEL);
        };
        if (!readOnly) {
            EXPECT_TRUE(prefsheet::OpenPrinterProperties(script).scriptRan);
            return o;
        }
        EXPECT_TRUE(PdSetPrinterAdmin(prefsheet::PrinterName(), FALSE));
        HANDLE user = nullptr;
        EXPECT_TRUE(OpenPrinterW((LPWSTR)prefsheet::PrinterName(), &user, nullptr));
        prefsheet::detail::Script() = &script;
        prefsheet::detail::Ran() = false;
        PdTestOnNextDialog(prefsheet::detail::OnSheet, nullptr);
        PrinterPropertiesW(nullptr, user);
        prefsheet::detail::Script() = nullptr;
        EXPECT_TRUE(prefsheet::detail::Ran());
        ClosePrinter(user);
        return o;
    }
};

// ---- the dialog types ---------------------------------------------------------------------

TEST_F(MediaTypeDialog, TheDialogTypePicksTheTemplate)
{
    struct Case {
        int type;
        int tmpl;
        int combos;
        int columns;
    } const cases[] = {{1, IDD_PAPERSOURCESETTING, 6, 7},
                       {2, IDD_MEDIATYPESETTING_OPENING, 5, 6},
                       {3, IDD_MEDIATYPESETTING_BASIC, 3, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        UseVariant(c.type, true);
        Outcome o = Run([&](HWND h, DEVOPTION *) {
            // On a printer as the spooler sets it up every shown combo
            // shows the selected tray's value.
            int shown = 0;
            for (int id : kMediaCombos)
                if (GetDlgItem(h, id) && Visible(h, id)) {
                    shown++;
                    EXPECT_GE(ComboSel(h, id), 0) << id;
                }
            EXPECT_EQ(shown, c.combos);
            EXPECT_EQ(Rows(h), 5);
            // Every column's heading fits its column, and the columns fill
            // the list.
            HWND list = GetDlgItem(h, IDC_TRAY_LIST);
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
            EXPECT_EQ(Columns(h), c.columns);
            const std::string name = std::string(DDCOLOR_PICTURES) + "/media_" + std::to_string(c.tmpl) + ".png";
            EXPECT_TRUE(PdTestCaptureWindow(h, name.c_str()));
            // Each tray row shows the paper direction's picture at the left
            // of its direction cell: a sheet drawn in black and white.
            const int rows = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
            ASSERT_GT(rows, 1);
            const int left = (int)SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0) +
                             (int)SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0);
            for (int r = 1; r < rows; r++) {
                RECT row = {};
                row.left = LVIR_BOUNDS;
                SendMessageW(list, LVM_GETITEMRECT, (WPARAM)r, (LPARAM)&row);
                RECT cell = {left + 1, row.top, left + 19, row.bottom};
                MapWindowPoints(list, nullptr, (POINT *)&cell, 2);
                const uifx::PngRegion pic(name, h, cell);
                long dark = 0;
                for (int y = 0; y < pic.H(); y++)
                    for (int x = 0; x < pic.W(); x++)
                        dark += GetRValue(pic.At(x, y)) < 80 && GetGValue(pic.At(x, y)) < 80 && GetBValue(pic.At(x, y)) < 80;
                EXPECT_GE(dark, 12) << "row " << r << ": the direction picture's lines";
                EXPECT_GE(pic.Count(RGB(255, 255, 255)), 12) << "row " << r << ": the sheet";
            }
            Click(h, IDCANCEL);
        });
        EXPECT_TRUE(o.buttonOn);
        EXPECT_TRUE(o.shown);
    }
}

// A description without a dialog type, and a PDUIPROC without MyDialogBox,
// open nothing.
TEST_F(MediaTypeDialog, WithoutADialogTypeOrMyDialogBoxNothingOpens)
{
    for (int missing : {0, 1}) {
        SCOPED_TRACE(missing);
        if (missing == 0)
            UseVariant(0, true);
        else
            PdSetExportAbsent((LPCWSTR)u"PDUIPROC.DLL", "MyDialogBox", TRUE);
        Outcome o = Run([](HWND h, DEVOPTION *) { Click(h, IDCANCEL); });
        EXPECT_FALSE(o.shown);
        EXPECT_EQ(o.changed, 0u);
    }
}

// ---- the tray list -----------------------------------------------------------------------

TEST_F(MediaTypeDialog, TheTrayListRewritesTheTrayKeysAndShowsTheValues)
{
    UseVariant(1, false);
    Run(
        [&](HWND h, DEVOPTION *dev) {
            ASSERT_EQ(Rows(h), 5);
            EXPECT_EQ(std::string(dev->TrayInfo[0].szKey), "InTray1");
            EXPECT_EQ(dev->TrayInfo[0].nTrayId, 257);
            EXPECT_EQ(std::string(dev->TrayInfo[4].szKey), "InTrayManual");
            EXPECT_EQ(dev->TrayInfo[4].nTrayId, 4);
            EXPECT_EQ(Cell(h, 0, 0), u"Tray 1");
            EXPECT_EQ(Cell(h, 4, 0), u"Bypass Tray");
            // Without colour the pre-punched name stands in the sixth column.
            EXPECT_EQ(Columns(h), 6);
            EXPECT_FALSE(Visible(h, IDC_PAPER_COLOR_COMBO));
            EXPECT_FALSE(Visible(h, IDC_PAPER_COLOR));
            EXPECT_TRUE(Visible(h, IDC_BASIC_WEIGHT_COMBO));
            // A stored media type the list lacks: an empty cell and no selection.
            EXPECT_EQ(Cell(h, 1, 3), u"");
            SelectRow(h, 1);
            EXPECT_EQ(ComboSel(h, IDC_PAPER_SELECT), -1);
            EXPECT_EQ(SelectedId(h, IDC_PAPER_DIRECTION_COMBO), 2);
            ASSERT_GE(ComboSel(h, IDC_MEDIA_OPENING), 0);
            EXPECT_EQ(Cell(h, 1, 5), std::u16string((const char16_t *)Row(h, IDC_MEDIA_OPENING,
                                                                          ComboSel(h, IDC_MEDIA_OPENING))
                                                        ->szName));
            EXPECT_TRUE(PdTestCaptureWindow(h, DDCOLOR_PICTURES "/media_155_nocolour.png"));
            // Edits of that tray, then Cancel.
            PickId(h, IDC_PAPER_DIRECTION_COMBO, 1);
            PdTestPickComboIndex(GetDlgItem(h, IDC_PAPER_SELECT), 0);
            EXPECT_EQ(dev->TrayInfo[1].nOrientation, 1);
            EXPECT_NE(dev->TrayInfo[1].nMediaType, 12345);
            Click(h, IDCANCEL);
        },
        [](DEVOPTION *dev) {
            strcpy(dev->TrayInfo[0].szKey, "Leftover");
            dev->TrayInfo[0].nTrayId = 99;
            dev->TrayInfo[1].nOrientation = 2;
            dev->TrayInfo[1].nMediaType = 12345;  // not in the list
        },
        [](DEVOPTION *dev) {
            // Cancel puts back the tray as it was, the value the list
            // lacks included.
            EXPECT_EQ(dev->TrayInfo[1].nOrientation, 2);
            EXPECT_EQ(dev->TrayInfo[1].nMediaType, 12345);
        });
}

// ---- changes, OK and Cancel ----------------------------------------------------------------

TEST_F(MediaTypeDialog, OkKeepsTheEditsAndCancelPutsBackBothTrays)
{
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        TRAYINFO opened[2] = {};
        LONG size = -1, type = -1;
        std::u16string typeName;
        Outcome o = Run(
            [&](HWND h, DEVOPTION *dev) {
                opened[0] = dev->TrayInfo[0];
                opened[1] = dev->TrayInfo[2];
                SelectRow(h, 0);
                size = OtherId(h, IDC_MEDIA_PAPER_SIZE);
                PickId(h, IDC_MEDIA_PAPER_SIZE, size);
                PickId(h, IDC_PAPER_DIRECTION_COMBO, opened[0].nOrientation == 2 ? 1 : 2);
                SelectRow(h, 2);
                type = OtherId(h, IDC_PAPER_SELECT);
                PickId(h, IDC_PAPER_SELECT, type);
                typeName = (const char16_t *)Row(h, IDC_PAPER_SELECT, ComboSel(h, IDC_PAPER_SELECT))->szName;
                EXPECT_EQ(dev->TrayInfo[0].nPaperSize, (SHORT)size);
                EXPECT_NE(dev->TrayInfo[0].nOrientation, opened[0].nOrientation);
                EXPECT_EQ(dev->TrayInfo[2].nMediaType, (SHORT)type);
                EXPECT_EQ(Cell(h, 2, 3), typeName);
                Click(h, button);
            },
            {},
            [&](DEVOPTION *dev) {
                const bool kept = button == IDOK;
                EXPECT_EQ(dev->TrayInfo[0].nPaperSize, kept ? (SHORT)size : opened[0].nPaperSize);
                EXPECT_EQ(dev->TrayInfo[0].nOrientation != opened[0].nOrientation, kept);
                EXPECT_EQ(dev->TrayInfo[2].nMediaType, kept ? (SHORT)type : opened[1].nMediaType);
            });
        EXPECT_TRUE(o.shown);
        EXPECT_EQ(o.changed, button == IDOK ? 1u : 0u);
    }
}

// With no tray row selected a choice in a combo changes no tray.
TEST_F(MediaTypeDialog, WithNoRowSelectedAChoiceChangesNoTray)
{
    TRAYINFO opened[10] = {};
    Run([&](HWND h, DEVOPTION *dev) {
        memcpy(opened, dev->TrayInfo, sizeof opened);
        LVITEMW none = {};
        none.stateMask = LVIS_SELECTED;
        SendDlgItemMessageW(h, IDC_TRAY_LIST, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&none);
        ASSERT_EQ(SendDlgItemMessageW(h, IDC_TRAY_LIST, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), -1);
        PdTestPickComboIndex(GetDlgItem(h, IDC_PAPER_SELECT), ComboCount(h, IDC_PAPER_SELECT) - 1);
        PdTestPickComboIndex(GetDlgItem(h, IDC_MEDIA_PAPER_SIZE), ComboCount(h, IDC_MEDIA_PAPER_SIZE) - 1);
        EXPECT_EQ(memcmp(opened, dev->TrayInfo, sizeof opened), 0);
        Click(h, IDOK);
    });
}

// The dialog's Help button opens its help context.
TEST_F(MediaTypeDialog, HelpOpensTheDialogsContext)
{
    UseVariant(2, true);
    Outcome o = Run([&](HWND h, DEVOPTION *) {
        for (int id : {IDC_TRAY_LIST, IDC_MEDIA_PAPER_SIZE, IDC_PAPER_DIRECTION_COMBO, IDC_PAPER_SELECT,
                       IDC_PAPER_COLOR_COMBO, IDC_MEDIA_OPENING, IDOK, IDCANCEL, IDC_HELPBUTTON})
            EXPECT_TRUE(Enabled(h, id)) << id;
        Click(h, IDC_HELPBUTTON);
        PDSHELLCALL call = {};
        ASSERT_TRUE(PdGetShellCall(PdGetShellCallCount() - 1, &call));
        EXPECT_EQ(call.dwData, 7300u);
        Click(h, IDCANCEL);
    });
    EXPECT_TRUE(o.shown);
}

// A user who may not change the printer's settings finds the page's button
// off: a click opens no dialog.
TEST_F(MediaTypeDialog, AReadOnlySheetOpensNoDialog)
{
    Outcome o = Run([](HWND h, DEVOPTION *) { Click(h, IDCANCEL); }, {}, {}, true);
    EXPECT_FALSE(o.buttonOn);
    EXPECT_FALSE(o.shown);
    EXPECT_EQ(o.changed, 0u);
}

}  // namespace media_test
