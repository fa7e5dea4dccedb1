// The Consumables dialog, opened from a button of a host page in a
// platform property sheet as the Configure page opens it, over the
// module's settings code attached to the build's modules: PDDEVDEP's own
// consumable rows, and a device whose answers the test scripts.
#include "prefsheet.h"
#include "dlghost.h"
#include "pageframe/pageskel.h"
#include "pages/prndlgs.h"
#include "model/uistart.h"
#include "ui/pagectx.h"
#include "uiproc.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_shell.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "wintext.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace consumables_test {

// ---- the device: answers by consumable name --------------------------------------------
struct Answer {
    DWORD kind;
    DWORD value;
    COLORREF colour;
};
std::map<std::string, Answer> g_device;
BOOL g_modelOk = TRUE;
BOOL g_answers = TRUE;
int g_requests;

BOOL WINAPI DeviceIsModelOK(void *)
{
    return g_modelOk;
}

BOOL WINAPI DeviceMrkSupRequest(char *, UINT n, MRKSUPREQ *items)
{
    g_requests++;
    if (!g_answers)
        return FALSE;
    for (UINT i = 0; i < n; i++) {
        auto it = g_device.find(items[i].szName);
        if (it == g_device.end())
            continue;
        items[i].nState = it->second.kind;
        items[i].nLevel = it->second.value;
        items[i].crColor = it->second.colour;
    }
    return TRUE;
}

// ---- a sheet record of the sample printer -------------------------------------------------
struct Sheet {
    std::vector<BYTE> state = std::vector<BYTE>(SHEETSTATE_SIZE);
    std::unique_ptr<DRVDEVMODE> image{new DRVDEVMODE()};
    PAGECTX ctx{};
    Sheet(const char *address)
    {
        memset(image.get(), 0, sizeof(DRVDEVMODE));
        memcpy(&image->dm.oem, &PdModule()->Model.Template, sizeof(OEMDEV));
        memcpy(&image->devDMode.DevOption, &PdModule()->Model.DefaultDevOption, sizeof(DEVOPTION));
        SHEETSTATE *s = (SHEETSTATE *)state.data();
        s->pImage = image.get();
        s->bEditable = TRUE;
        PdCopyText(s->szPrinterName, 260, prefsheet::PrinterName());
        s->hPrinter = prefsheet::OpenSamplePrinter();
        ctx.lParam = (LPARAM)s;
        PdCopyText(GetPageWork(&ctx)->szDevAddress, 63, address);
    }
    ~Sheet() { ClosePrinter(((SHEETSTATE *)state.data())->hPrinter); }
};

// ---- the host page: its button opens the dialog -----------------------------------------

// The dialog opened from a printer page of the sheet; the script runs in
// it.  Answers what the opener answered.
INT_PTR RunDialog(Sheet &sheet, std::function<void(HWND)> script)
{
    dlghost::HostPage host({IDD_SETTINGPAGE, PAGEKIND_PRINTER});
    host.On(IDC_CUSTOM_PAPER_SETTING, OpenConsumablesDlg).ForgetResult(-5);
    host.RunInSheet(PdModule()->pUi->hDlgRes, sheet.ctx.lParam, IDC_CUSTOM_PAPER_SETTING, script, u"Configure",
                    u"Printer Properties");
    return host.Result();
}

const int kFirst = 1784;
struct RowView {
    bool label, status, bar, percent;
};
RowView View(HWND dlg, int row)
{
    auto shown = [&](int id) {
        HWND h = GetDlgItem(dlg, id);
        return IsWindowVisible(h) && IsWindowEnabled(h);
    };
    int base = kFirst + 4 * row;
    return {shown(base) != FALSE, shown(base + 1) != FALSE, shown(base + 2) != FALSE, shown(base + 3) != FALSE};
}

COLORREF BarColour(HWND bar)
{
    // The bar answers its colour when it is given another one.
    COLORREF c = (COLORREF)SendMessageW(bar, PBM_SETBARCOLOR, 0, 0x123456);
    SendMessageW(bar, PBM_SETBARCOLOR, 0, c);
    return c;
}

class Consumables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dlghost::AttachModuleCode(PD_BIN_DIR); }
    static void TearDownTestSuite() { dlghost::DetachModuleCode(); }
    void SetUp() override
    {
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        PDUIMODEL *ui = PdModule()->pUi;
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(ui->DDProc.GET_MrkSupItemList, nullptr) << "PDDEVDEP's rows";
        saved_ = ui->DDProc;
        savedSupplies_ = ui->bSupplies;
        ui->DDProc.MIB_IsModelOK = DeviceIsModelOK;
        ui->DDProc.MIB_MrkSupRequest = DeviceMrkSupRequest;
        g_device.clear();
        g_modelOk = TRUE;
        g_answers = TRUE;
        g_requests = 0;
        PdShellReset();
    }
    void TearDown() override
    {
        PdModule()->pUi->DDProc = saved_;
        PdModule()->pUi->bSupplies = savedSupplies_;
        PdSpoolReset();
    }
    DDPROCTABLE saved_;
    BYTE savedSupplies_ = 0;
};

// Each kind of answer decides which controls of its row are there: 0 the
// label only, 1 the bar with its range, colour and level and the percent
// text, 2 the state text, 3 nothing, any other kind leaves the row as it
// was.  Refresh asks again and a row whose kind changed swaps its controls.
TEST_F(Consumables, RowsFollowTheKindOfEachAnswer)
{
    g_device = {
        {"Consumable1", {0, 0, 0}},         {"Consumable2", {1, 0, RGB(0, 255, 255)}},
        {"Consumable3", {1, 75, RGB(255, 0, 255)}}, {"Consumable4", {2, 5, 0}},
        {"Consumable5", {2, 2, 0}},         {"Consumable6", {2, 9, 0}},
        {"Consumable7", {3, 0, 0}},         {"Consumable8", {7, 40, 0}},
    };
    Sheet sheet("192.0.2.10");
    INT_PTR r = RunDialog(sheet, [](HWND dlg) {
        struct Case {
            int row;
            RowView view;
        };
        const Case cases[] = {
            {0, {true, false, false, false}}, {1, {true, false, true, true}}, {2, {true, false, true, true}},
            {3, {true, true, false, false}},  {4, {true, true, false, false}}, {5, {true, true, false, false}},
            {6, {false, false, false, false}}, {7, {true, true, true, true}},  // kind 7: as the template has it
        };
        for (const Case &c : cases) {
            RowView v = View(dlg, c.row);
            EXPECT_EQ(v.label, c.view.label) << c.row;
            EXPECT_EQ(v.status, c.view.status) << c.row;
            EXPECT_EQ(v.bar, c.view.bar) << c.row;
            EXPECT_EQ(v.percent, c.view.percent) << c.row;
        }
        HWND bar1 = GetDlgItem(dlg, kFirst + 4 + 2), bar2 = GetDlgItem(dlg, kFirst + 8 + 2);
        EXPECT_EQ(SendMessageW(bar1, PBM_GETPOS, 0, 0), 0);
        EXPECT_EQ(SendMessageW(bar1, PBM_GETRANGE, FALSE, 0), 100);
        EXPECT_EQ(SendMessageW(bar1, PBM_GETRANGE, TRUE, 0), 0);
        EXPECT_EQ(BarColour(bar1), RGB(0, 255, 255));
        EXPECT_EQ(Text(dlg, kFirst + 4 + 3), u"0%");
        EXPECT_EQ(SendMessageW(bar2, PBM_GETPOS, 0, 0), 75);
        EXPECT_EQ(BarColour(bar2), RGB(255, 0, 255));
        EXPECT_EQ(Text(dlg, kFirst + 8 + 3), u"75%");
        EXPECT_EQ(Text(dlg, kFirst + 12 + 1), u"Ready");
        EXPECT_EQ(Text(dlg, kFirst + 16 + 1), u"Near Empty");
        EXPECT_EQ(Text(dlg, kFirst + 20 + 1), u"");
        EXPECT_EQ(Text(dlg, kFirst + 32 + 3), u"0%");  // kind 7 wrote nothing
        EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/consumables.png"));

        // The device changed: the cyan toner now reports a state.
        g_device["Consumable2"] = {2, 4, 0};
        g_device["Consumable3"] = {1, 20, RGB(255, 0, 255)};
        PdTestClickControl(GetDlgItem(dlg, IDC_REFRESH));
        PdTestPump();
        RowView v = View(dlg, 1);
        EXPECT_TRUE(v.status);
        EXPECT_FALSE(v.bar);
        EXPECT_FALSE(v.percent);
        EXPECT_EQ(Text(dlg, kFirst + 4 + 1), u"Full");
        EXPECT_EQ(SendMessageW(bar2, PBM_GETPOS, 0, 0), 20);
        PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(g_requests, 2);
}

// Without a device address nothing is asked and the rows keep the
// template; a device that does not know the model gives the warning with
// the printer's name; a failed query leaves the rows.
TEST_F(Consumables, FailuresLeaveTheRows)
{
    struct Case {
        const char *address;
        BOOL modelOk, answers;
        int requests;
        DWORD boxes;
    };
    const Case cases[] = {{"", TRUE, TRUE, 0, 0}, {"192.0.2.10", FALSE, TRUE, 0, 1}, {"192.0.2.10", TRUE, FALSE, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address[0] ? (c.modelOk ? "failed query" : "model") : "no address");
        g_device = {{"Consumable7", {3, 0, 0}}};
        g_modelOk = c.modelOk;
        g_answers = c.answers;
        g_requests = 0;
        PdMessageBoxReset();
        Sheet sheet(c.address);
        RunDialog(sheet, [](HWND dlg) {
            RowView v = View(dlg, 6);
            EXPECT_TRUE(v.label && v.status && v.bar && v.percent);
            PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
        });
        EXPECT_EQ(g_requests, c.requests);
        ASSERT_EQ(PdGetMessageBoxCount(), c.boxes);
        if (c.boxes) {
            PDMESSAGEBOXLOG box;
            ASSERT_TRUE(PdGetMessageBox(0, &box));
            EXPECT_EQ(std::u16string((const char16_t *)box.pText), u"Printer is not support.");
            EXPECT_EQ(std::u16string((const char16_t *)box.pCaption), (const char16_t *)prefsheet::PrinterName());
            EXPECT_EQ(box.uType & MB_ICONMASK, (UINT)MB_ICONWARNING);
        }
    }
}

// The order button opens the description's supplies address; with the
// supplies flag off it is neither seen nor reachable.
TEST_F(Consumables, OrderButtonOpensTheSuppliesPage)
{
    Sheet sheet("192.0.2.10");
    PdModule()->pUi->bSupplies = 1;
    RunDialog(sheet, [](HWND dlg) {
        ASSERT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_ORDER_ON_LINE)));
        PdTestClickControl(GetDlgItem(dlg, IDC_ORDER_ON_LINE));
        PdTestPump();
        PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
    });
    ASSERT_EQ(PdGetShellCallCount(), 1u);
    PDSHELLCALL call;
    ASSERT_TRUE(PdGetShellCall(0, &call));
    EXPECT_EQ(std::u16string((const char16_t *)call.pFile), u"https://supplies.example.com/order");

    PdModule()->pUi->bSupplies = 0;
    RunDialog(sheet, [](HWND dlg) {
        HWND order = GetDlgItem(dlg, IDC_ORDER_ON_LINE);
        RECT rc = {};
        GetWindowRect(order, &rc);
        EXPECT_EQ(rc.right - rc.left, 0);
        EXPECT_FALSE(IsWindowEnabled(order));
        // Tab goes round without stopping on it.
        for (int i = 0; i < 4; i++) {
            PdTestKey(VK_TAB, 0);
            EXPECT_NE(GetFocus(), order);
        }
        PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
    });
}

}  // namespace consumables_test
