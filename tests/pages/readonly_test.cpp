// The printing preferences opened without the right to change them
// (DM_NOPERMISSION), worked as a person does on each of the seven document
// pages: every control that sets something stays disabled when the page
// is shown, when it is shown again after another page, and after a dialog
// its button opens has been closed with OK; the settings come back as
// they went in.
#include "namedprinter.h"
#include "prefsheet.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_user.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace readonly_test {

std::u16string ClassOf(HWND h)
{
    WCHAR buf[64] = {};
    GetClassNameW(h, buf, 64);
    std::u16string s((const char16_t *)buf);
    for (char16_t &c : s)
        if (c >= u'A' && c <= u'Z')
            c = (char16_t)(c - u'A' + u'a');
    return s;
}

std::string Narrow(const std::u16string &s)
{
    return std::string(s.begin(), s.end());
}

// A control a person sets something with: a check box, radio button,
// combo box, text field, list, slider or up-down; or the page's Default
// and favourite-settings buttons.
bool SetsSomething(HWND h)
{
    const std::u16string cls = ClassOf(h);
    const LONG style = (LONG)GetWindowLongPtrW(h, GWL_STYLE);
    if (cls == u"button") {
        const LONG kind = style & BS_TYPEMASK;
        if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE ||
            kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
            return true;
        const int id = GetDlgCtrlID(h);
        return id == IDC_DEFAULT || id == IDC_EASYSETSAVE || id == IDC_EASYSETEDIT;
    }
    if (cls == u"edit")
        return !(style & ES_READONLY);
    return cls == u"combobox" || cls == u"listbox" || cls == u"syslistview32" || cls == u"msctls_trackbar32" ||
           cls == u"msctls_updown32";
}

// The controls of the page a person could set something with now: shown
// and enabled.
std::set<int> UsableSetters(HWND page)
{
    std::set<int> out;
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c) && IsWindowEnabled(c) && SetsSomething(c))
            out.insert(GetDlgCtrlID(c));
    return out;
}

std::string Ids(const std::set<int> &ids)
{
    std::string s;
    for (int id : ids)
        s += (s.empty() ? "" : ", ") + std::to_string(id);
    return s;
}

class ReadOnlySheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        // A document with the settings that enable most of the pages'
        // controls: pages per sheet, a watermark, a staple, a cover.
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([](HWND sheet) {
            HWND layout = prefsheet::ShowPage(sheet, u"Layout");
            ASSERT_NE(layout, nullptr);
            PdTestClickControl(GetDlgItem(layout, IDC_PAGES_PER_SHEET_N));
            HWND overlay = prefsheet::ShowPage(sheet, u"Watermark/Overlay");
            ASSERT_NE(overlay, nullptr);
            PdTestClickControl(GetDlgItem(overlay, IDC_WATERMARK));
            HWND finish = prefsheet::ShowPage(sheet, u"Finishing");
            ASSERT_NE(finish, nullptr);
            PdTestClickControl(GetDlgItem(finish, IDC_STAPLE));
            HWND cover = prefsheet::ShowPage(sheet, u"Cover Page");
            ASSERT_NE(cover, nullptr);
            PdTestClickControl(GetDlgItem(cover, IDC_BFRONTCOVER));
            PdTestPump();
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        doc_ = r.devmode;
    }
    void TearDown() override { PdSpoolReset(); }
    std::vector<BYTE> doc_;
};

// On each page: nothing that sets a setting can be used, when the page is
// shown, when it is shown again, and after each enabled button's dialog
// was closed with OK; the sheet's answer holds the settings it was given.
TEST_F(ReadOnlySheet, NoPageLetsASettingChange)
{
    std::map<std::string, std::set<int>> usable;  // "<page> <moment>": the usable setters
    std::vector<std::u16string> titles;
    std::set<std::string> opened;  // "<page> <button>" whose dialog opened
    prefsheet::Result r = namedprinter::OpenPrintingPreferences(
        prefsheet::PrinterName(),
        [&](HWND sheet) {
            titles = prefsheet::PageTitles(sheet);
            for (const std::u16string &title : titles) {
                const std::string name = Narrow(title);
                HWND page = prefsheet::ShowPage(sheet, title.c_str());
                ASSERT_NE(page, nullptr) << name;
                usable[name + " shown"] = UsableSetters(page);
                prefsheet::ShowPage(sheet, title == titles[0] ? titles[1].c_str() : titles[0].c_str());
                page = prefsheet::ShowPage(sheet, title.c_str());
                ASSERT_NE(page, nullptr) << name;
                usable[name + " shown again"] = UsableSetters(page);
                // A person tries what looks usable: each such box clicked.
                for (int id : usable[name + " shown again"])
                    if (ClassOf(GetDlgItem(page, id)) == u"button")
                        PdTestClickControl(GetDlgItem(page, id));
                PdTestPump();
                // Each enabled push button: its dialog closed with OK (a
                // dialog that is not modal is closed by Cancel).
                std::vector<HWND> buttons;
                for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                    if (ClassOf(c) == u"button" && (GetWindowLongPtrW(c, GWL_STYLE) & BS_TYPEMASK) <= BS_DEFPUSHBUTTON &&
                        IsWindowVisible(c) && IsWindowEnabled(c) && GetDlgCtrlID(c) != IDC_VIEWTOGGLE)
                        buttons.push_back(c);
                for (HWND b : buttons) {
                    const DWORD before = PdTestGetModalCount();
                    PdTestOnNextDialog(
                        [](HWND dlg, void *) {
                            PdTestClickControl(GetDlgItem(dlg, IDOK));
                            PdTestPump();
                            if (IsWindowVisible(dlg))
                                PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
                        },
                        nullptr);
                    PdTestClickControl(b);
                    PdTestPump();
                    if (PdTestGetModalCount() > before)
                        opened.insert(name + " " + std::to_string(GetDlgCtrlID(b)));
                    else
                        PdTestDialogReset();  // no dialog took the handler
                    std::set<int> now = UsableSetters(page);
                    if (!now.empty())
                        usable[name + " after button " + std::to_string(GetDlgCtrlID(b))] = now;
                }
            }
            PdTestSheetPressButton(sheet, IDOK);
        },
        doc_, DM_NOPERMISSION);
    ASSERT_TRUE(r.scriptRan);
    EXPECT_EQ(titles.size(), 7u);
    EXPECT_GE(opened.size(), 8u) << "the pages' buttons opened their dialogs";
    for (const auto &u : usable)
        EXPECT_EQ(Ids(u.second), "") << u.first;
    const std::set<std::string> changed = prefsheet::ChangedDevModeParts(doc_, r.devmode, {});
    std::string parts;
    for (const std::string &c : changed)
        parts += c + " ";
    EXPECT_EQ(parts, "") << "the sheet's answer differs from the document it was given";
}

}  // namespace readonly_test
