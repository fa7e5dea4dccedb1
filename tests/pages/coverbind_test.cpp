// The Perfect Binding Setting dialog's cover tray list on models the
// description can make, opened from the Finishing page of the printing
// preferences as a person does: the list offers the trays the printer has
// (the model's trays and inserters that the Configure page does not set
// Not Installed) and the perfect binder's own tray, and a cover tray the
// printer no longer has is named when OK is pressed and not taken again;
// the other lists of trays ask the same rule.
#include "prefsheet.h"
#include "modelvariant.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace coverbind_test {

using Texts = std::vector<std::u16string>;

const Texts kInserters = {u"Inserter 1", u"Inserter 2"};

Texts Join(std::initializer_list<Texts> parts)
{
    Texts out;
    for (const Texts &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Texts ComboTexts(HWND dlg, int id)
{
    Texts out;
    const int n = (int)SendDlgItemMessageW(dlg, id, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR t[100] = {};
        if (SendDlgItemMessageW(dlg, id, CB_GETLBTEXTLEN, (WPARAM)i, 0) < 99)
            SendDlgItemMessageW(dlg, id, CB_GETLBTEXT, (WPARAM)i, (LPARAM)t);
        out.push_back((const char16_t *)t);
    }
    return out;
}

std::u16string ComboShows(HWND dlg, int id)
{
    const LRESULT sel = SendDlgItemMessageW(dlg, id, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return u"";
    WCHAR t[100] = {};
    SendDlgItemMessageW(dlg, id, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)t);
    return (const char16_t *)t;
}

std::string Narrow(const std::u16string &s)
{
    return std::string(s.begin(), s.end());
}

std::string Narrow(const Texts &v)
{
    std::string out;
    for (const std::u16string &s : v)
        out += (out.empty() ? "" : ", ") + Narrow(s);
    return out;
}

void Click(HWND dlg, int id)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(dlg, id))) << id;
    PdTestPump();
}

// The value of a job line "@PJL SET <name>=..." ("" when absent).
std::string JobValue(const std::string &job, const std::string &name)
{
    const std::string key = "@PJL SET " + name + "=";
    const size_t at = job.find(key);
    if (at == std::string::npos)
        return "";
    const size_t from = at + key.size();
    return job.substr(from, job.find('\r', from) - from);
}

std::string PrintedJob(const std::vector<BYTE> &dm)
{
    std::string err;
    const std::string job = prefsheet::PrintJob(
        dm, u"cover",
        [](HDC hdc) {
            StartPage(hdc);
            TextOutW(hdc, 400, 500, (LPCWSTR)u"cover", 5);
            EndPage(hdc);
        },
        &err);
    EXPECT_EQ(err, "");
    return job;
}

// The option of the Configure page set to a choice, OK pressed.
void SetInstalled(const char16_t *option, const char16_t *choice)
{
    prefsheet::Result r = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        HWND list = GetDlgItem(page, IDC_DEVICE_OPTION_LIST);
        int at = -1;
        for (int i = 0, n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0); i < n && at < 0; i++) {
            WCHAR t[200] = {};
            SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
            if (std::u16string((const char16_t *)t).rfind(std::u16string(option) + u"\t", 0) == 0)
                at = i;
        }
        ASSERT_GE(at, 0) << Narrow(option);
        ASSERT_TRUE(PdTestPickListIndex(list, at));
        PdTestPump();
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_SETTING_COMBO), (LPCWSTR)choice));
        PdTestPump();
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, 1);
}

std::function<void(HWND)> *g_dialog;

// The Finishing page with Perfect Binding ticked and its setting dialog
// opened: the script works the dialog (which presses OK or Cancel), then
// the sheet's OK.
prefsheet::Result InBindingDialog(std::function<void(HWND dlg)> script, const std::vector<BYTE> *in = nullptr)
{
    return prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Finishing");
            ASSERT_NE(page, nullptr);
            if (IsDlgButtonChecked(page, IDC_PERFECT_BINDING) != BST_CHECKED)
                Click(page, IDC_PERFECT_BINDING);
            ASSERT_EQ(IsDlgButtonChecked(page, IDC_PERFECT_BINDING), (UINT)BST_CHECKED);
            g_dialog = &script;
            PdTestOnNextDialog(
                [](HWND dlg, void *) {
                    (*g_dialog)(dlg);
                    if (IsWindow(dlg))
                        PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
                },
                nullptr);
            Click(page, IDC_PERFECT_BINDING_SETTING);
            g_dialog = nullptr;
            PdTestSheetPressButton(sheet, IDOK);
        },
        in);
}

// The cover trays the dialog offers, read from the dropped list.
Texts OfferedCoverTrays()
{
    Texts offered;
    static Texts *s_out;
    s_out = &offered;
    InBindingDialog([](HWND dlg) {
        *s_out = ComboTexts(dlg, IDC_COVER_TRAY);
        PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
    });
    return offered;
}

class CoverTrays : public ::testing::Test {
protected:
    void TearDown() override
    {
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
    // The sample with perfect binding, edited further by `edit`.
    void Install(const std::string &name, const modelvariant::LineEdit &edit = {})
    {
        dir_ = modelvariant::Install("coverbind-" + name, [&](std::string &line, std::ostream &after) {
            if (line == "[FeatureSetting] : pairs")
                after << "PerfectBinding = Enable\n";
            if (edit)
                edit(line, after);
        });
        ASSERT_FALSE(dir_.empty());
    }
    std::filesystem::path dir_;
};

// On the four-tray sample the list holds its four trays, its two inserters
// and the binder's tray; a model without inserter covers has no inserter;
// a fifth tray the description adds as an option of its own shows once the
// Configure page sets it Installed, and trays set Not Installed there go.
TEST_F(CoverTrays, TheListOffersTheTraysThePrinterHas)
{
    const Texts four = {u"Tray 1", u"Tray 2", u"Tray 3", u"Tray 4"}, binder = {u"Perfect Binder Tray"};
    {
        SCOPED_TRACE("the sample");
        Install("sample");
        EXPECT_EQ(Narrow(OfferedCoverTrays()), Narrow(Join({four, kInserters, binder})));
        SetInstalled(u"Tray 3", u"Not Installed");  // Tray 4 goes with it
        EXPECT_EQ(Narrow(OfferedCoverTrays()), Narrow(Join({{u"Tray 1", u"Tray 2"}, kInserters, binder})));
    }
    {
        SCOPED_TRACE("no inserter covers");
        Install("noinserter", [](std::string &line, std::ostream &) {
            if (line == "PICover = Enable")
                line = "PICover = Disable";
        });
        EXPECT_EQ(Narrow(OfferedCoverTrays()), Narrow(Join({four, binder})));
    }
    {
        SCOPED_TRACE("a fifth tray, an option not installed at first");
        Install("fivetrays", [](std::string &line, std::ostream &after) {
            if (line == "InTray4 = \"Tray 4\" id=260 inuse=1 dev=\"TRAY4\"")
                after << "InTray5 = \"Tray 5\" id=261 inuse=1 dev=\"TRAY5\"\n";
            if (line == "InTray4 = \"Tray 4\" id=260 dev=\"TRAY4\"")
                after << "InTray5 = \"Tray 5\" id=261 dev=\"TRAY5\"\n";
            if (line == "OpInTray4 = \"Tray 4\"")
                after << "OpInTray5 = \"Tray 5\"\n";
            if (line == "*EnaOpInTray4 = \"Installed\"")
                after << "\n[OpInTray5] : entries\n*DisOpInTray5 = \"Not Installed\"\nEnaOpInTray5 = \"Installed\"\n";
        });
        EXPECT_EQ(Narrow(OfferedCoverTrays()), Narrow(Join({four, kInserters, binder})));
        SetInstalled(u"Tray 5", u"Installed");
        EXPECT_EQ(Narrow(OfferedCoverTrays()), Narrow(Join({four, {u"Tray 5"}, kInserters, binder})));
        SetInstalled(u"Tray 4", u"Not Installed");  // Tray 5 goes with it
        EXPECT_EQ(Narrow(OfferedCoverTrays()), Narrow(Join({{u"Tray 1", u"Tray 2", u"Tray 3"}, kInserters, binder})));
    }
}

// A document whose cover comes from Tray 4, printed after the Configure
// page set Tray 3 (and with it Tray 4) Not Installed: the dialog shows no
// cover tray, and its OK says which tray is gone and waits on the list
// until one is chosen; the tray chosen then is the one printed.
TEST_F(CoverTrays, ACoverTrayNoLongerInstalledIsNamedAndNotTakenAgain)
{
    Install("uninstalled");
    prefsheet::Result tray4 = InBindingDialog([](HWND dlg) {
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(dlg, IDC_COVER_TRAY), (LPCWSTR)u"Tray 4"));
        PdTestPump();
        Click(dlg, IDOK);
        EXPECT_FALSE(IsWindowVisible(dlg)) << "OK took Tray 4";
    });
    ASSERT_EQ(tray4.rc, IDOK);
    EXPECT_EQ(JobValue(PrintedJob(tray4.devmode), "PBCOVERTRAY").substr(0, 6), "TRAY4,");

    SetInstalled(u"Tray 3", u"Not Installed");
    static std::u16string s_shown, s_box, s_caption;
    static bool s_waited;
    static DWORD s_boxes;
    static HWND s_focus, s_list;
    prefsheet::Result r = InBindingDialog(
        [](HWND dlg) {
            s_shown = ComboShows(dlg, IDC_COVER_TRAY);
            s_list = GetDlgItem(dlg, IDC_COVER_TRAY);
            PdMessageBoxReset();
            Click(dlg, IDOK);
            s_boxes = PdGetMessageBoxCount();
            EXPECT_TRUE(PdTestCaptureMessageBox(0, PAGES_PICTURE_DIR "/dlg2308-missing-cover-tray-box.png"));
            PDMESSAGEBOXLOG box = {};
            if (PdGetMessageBox(0, &box)) {
                s_box = box.pText ? (const char16_t *)box.pText : u"";
                s_caption = box.pCaption ? (const char16_t *)box.pCaption : u"";
            }
            s_waited = IsWindow(dlg) && IsWindowVisible(dlg);
            s_focus = GetFocus();
            EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/dlg2308-no-cover-tray.png"));
            PdTestKey(VK_F4, 0);
            PdTestPump();
            EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/dlg2308-cover-trays.png"));
            PdTestKey(VK_ESCAPE, 0);
            PdTestPump();
            ASSERT_TRUE(PdTestPickComboText(s_list, (LPCWSTR)u"Tray 2"));
            PdTestPump();
            Click(dlg, IDOK);
            EXPECT_FALSE(IsWindowVisible(dlg)) << "a tray the printer has is taken";
        },
        &tray4.devmode);
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Narrow(s_shown), "") << "the list shows a tray the printer lacks";
    EXPECT_TRUE(s_waited) << "OK took the missing tray";
    EXPECT_EQ(s_boxes, 1u) << "OK waits without a word";
    EXPECT_EQ(Narrow(s_box), "The cover tray Tray 4 is not installed. Choose a cover tray the printer has.");
    EXPECT_EQ(Narrow(s_caption), "Warning");
    EXPECT_EQ(s_focus, s_list);
    EXPECT_EQ(JobValue(PrintedJob(r.devmode), "PBCOVERTRAY").substr(0, 6), "TRAY2,");
}

// One rule tells whether the printer has a tray, the one the job keeps to
// (a tray whose own option's choice begins "EnaOp"): on a description
// whose Tray 3 option ships a third fitting, a paper feeder that rule does
// not count as Tray 3, the Perfect Binding Setting's cover trays, the Per
// Page Setting's Paper Tray list and the Configure page's media list all
// leave Tray 3 out, and keep Tray 4, whose option says it is installed.
TEST_F(CoverTrays, EveryListAsksTheTrayRuleTheJobKeepsTo)
{
    Install("third-fitting", [](std::string &line, std::ostream &after) {
        if (line == "*EnaOpInTray3 = \"Installed\"") {
            line = "EnaOpInTray3 = \"Installed\"";
            after << "*OpInTray3Feeder = \"Paper Feeder\"\n";
        }
    });
    EXPECT_EQ(Narrow(OfferedCoverTrays()),
              Narrow(Join({{u"Tray 1", u"Tray 2", u"Tray 4"}, kInserters, {u"Perfect Binder Tray"}})));
    static Texts s_perPage;
    s_perPage.clear();
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([](HWND sheet) {
        HWND cover = prefsheet::ShowPage(sheet, u"Cover Page");
        ASSERT_NE(cover, nullptr);
        Click(cover, IDC_PER_PAGE_SETTING);
        PdTestOnNextDialog(
            [](HWND pps, void *) {
                PdTestClickControl(GetDlgItem(pps, IDC_LIST_ADD));
                PdTestPump();
                HWND items = GetDlgItem(pps, IDC_PERPAGEADDEDIT_LIST);
                for (int i = 0, n = (int)SendMessageW(items, LB_GETCOUNT, 0, 0); i < n; i++) {
                    WCHAR t[128] = {};
                    SendMessageW(items, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
                    if (std::u16string((const char16_t *)t).rfind(u"Paper Tray\t", 0) == 0) {
                        PdTestPickListIndex(items, i);
                        PdTestPump();
                    }
                }
                s_perPage = ComboTexts(pps, IDC_PERPAGESETTINGCHANGE_COMBO);
                PdTestClickControl(GetDlgItem(pps, IDCANCEL));
            },
            nullptr);
        Click(cover, IDC_SET_LIST_EDIT);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
    EXPECT_EQ(Narrow(s_perPage), "Same as Body, Tray 1, Tray 2, Tray 4, Bypass Tray");
    Texts media;
    prefsheet::Result p = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        HWND list = GetDlgItem(page, IDC_TRAY_LIST);
        for (int i = 0, n = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); i < n; i++) {
            WCHAR t[64] = {};
            LVITEMW it = {};
            it.pszText = t;
            it.cchTextMax = 64;
            SendMessageW(list, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)&it);
            media.push_back((const char16_t *)t);
        }
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(p.scriptRan);
    EXPECT_EQ(Narrow(media), "Tray 1, Tray 2, Tray 4, Bypass Tray");
}

}  // namespace coverbind_test
