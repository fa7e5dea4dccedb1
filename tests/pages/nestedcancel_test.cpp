// Cancel in a dialog that another dialog opened, through the sample
// printer's printing preferences as a person works them: each pair of a
// dialog and a dialog it opens, the parent changed first, the child closed
// with OK, with Cancel, or with Default and then Cancel, and the parent
// closed with OK or Cancel; the sheet's OK then hands back the settings.
// The parent's Cancel gives back the record the parent opened with,
// whatever the child did; the parent's OK keeps its own change, and the
// child's only when the child ended with OK.
#include "prefsheet.h"
#include "modelcatalogue.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_user.h"
#include "devmode/oemdev.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace nestedcancel_test {

void Click(HWND w, int id)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(w, id))) << id;
    PdTestPump();
}

void Pick(HWND w, int id, const char16_t *text)
{
    ASSERT_TRUE(PdTestPickComboText(GetDlgItem(w, id), (LPCWSTR)text)) << id;
    PdTestPump();
}

void PickIndex(HWND w, int id, int index)
{
    ASSERT_TRUE(PdTestPickComboIndex(GetDlgItem(w, id), index)) << id;
    PdTestPump();
}

// Replaces an edit's text by typing.
void Retype(HWND w, int id, const char16_t *text)
{
    HWND e = GetDlgItem(w, id);
    ASSERT_TRUE(PdTestClickControl(e)) << id;
    SendMessageW(e, EM_SETSEL, 0, -1);
    PdTestKey(VK_DELETE, 0);
    PdTestType((LPCWSTR)text);
    PdTestPump();
}

// Runs the script in the dialog a click on the button opens; whether one
// opened.  A script may open a dialog of its own the same way.
bool ClickInto(HWND w, int button, std::function<void(HWND)> script)
{
    struct Frame {
        std::function<void(HWND)> *script;
        bool ran;
    };
    static std::vector<Frame *> s_frames;
    Frame f = {&script, false};
    s_frames.push_back(&f);
    PdTestOnNextDialog(
        [](HWND dlg, void *) {
            Frame *top = s_frames.back();
            top->ran = true;
            (*top->script)(dlg);
        },
        nullptr);
    PdTestClickControl(GetDlgItem(w, button));
    PdTestPump();
    s_frames.pop_back();
    if (!f.ran)
        PdTestDialogReset();
    return f.ran;
}

// In the Per Page Setting dialog: the second list chosen, and on it an
// entry for page 2 on tab paper with a caption.
void SecondListWithACaptionedTab(HWND pps)
{
    PickIndex(pps, IDC_PERPAGELISTNAME_COMBO, 1);
    Click(pps, IDC_LIST_ADD);
    Click(pps, IDC_PAGE_NUMBERS);
    PdTestType((LPCWSTR)u"2");
    PdTestPump();
    HWND items = GetDlgItem(pps, IDC_PERPAGEADDEDIT_LIST);
    int tab = -1;
    for (int i = 0, n = (int)SendMessageW(items, LB_GETCOUNT, 0, 0); i < n; i++) {
        WCHAR t[128] = {};
        SendMessageW(items, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
        if (std::u16string((const char16_t *)t).rfind(u"Tab Paper", 0) == 0)
            tab = i;
    }
    ASSERT_GE(tab, 0) << "no Tab Paper item";
    PdTestPickListIndex(items, tab);
    PdTestPump();
    HWND values = GetDlgItem(pps, IDC_PERPAGESETTINGCHANGE_COMBO);
    int on = -1;
    for (int i = 0, n = (int)SendMessageW(values, CB_GETCOUNT, 0, 0); i < n; i++)
        if (SendMessageW(values, CB_GETITEMDATA, (WPARAM)i, 0) == 1)
            on = i;
    ASSERT_GE(on, 0) << "no tab paper value";
    PickIndex(pps, IDC_PERPAGESETTINGCHANGE_COMBO, on);
    Click(pps, IDC_CAPTION);
    PdTestType((LPCWSTR)u"Part One");
    PdTestPump();
}

// The engine's child window of a dialog that shows a template (a tab of
// the copy-protect dialog).
HWND ChildOf(HWND dlg, LONG tmpl)
{
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetWindowLongPtrW(c, GWLP_ID) == tmpl && IsWindowVisible(c))
            return c;
    return nullptr;
}

#define FIELDOF(f) prefsheet::RecordField{#f, offsetof(OEMDEV, f), sizeof(((OEMDEV *)0)->f)}

// The private-record fields whose bytes differ between two DEVMODEs, by
// the named field that holds them.
std::set<std::string> Changed(const std::vector<BYTE> &a, const std::vector<BYTE> &b,
                              const std::vector<prefsheet::RecordField> &fields)
{
    std::set<std::string> out;
    for (const std::string &part : prefsheet::ChangedDevModeParts(a, b, {})) {
        std::string name = part;
        if (part.rfind("other@", 0) == 0) {
            const size_t o = std::stoul(part.substr(6));
            for (const prefsheet::RecordField &f : fields)
                if (o >= f.at && o < f.at + f.size)
                    name = f.name;
        }
        out.insert(name);
    }
    return out;
}

// A dialog and a dialog it opens.
struct Pair {
    const char *name;
    const char *model;            // the catalogue's model, or a model of the test's own below; null: the sample
    const char16_t *page;         // the sheet's page with the parent's button
    int box;                      // a box on that page ticked first; 0 none
    int parentButton;
    LONG hostTemplate;            // the child window holding the controls below; 0: the dialog
    std::function<void(HWND)> parentChange;
    int childButton;
    std::function<void(HWND)> childChange;
    bool childDefault;            // the child has a Default button
    std::set<std::string> parentFields, childFields;
};

// The sample with the Per Page Setting dialog's Index Paper Setting.
const char kTabPaperModel[] = "tab paper setting";

enum class Child { Ok, Cancel, DefaultCancel };
const char *Name(Child c)
{
    return c == Child::Ok ? "child OK" : c == Child::Cancel ? "child Cancel" : "child Default then Cancel";
}

class NestedCancel : public ::testing::Test {
protected:
    void TearDown() override { PdSpoolReset(); }

    // The sample printer on the pair's model, with a form registered
    // through Manage... where the parent lists forms; the settings the
    // sheet hands back when nothing is changed.
    void Install(const Pair &p)
    {
        if (p.model && std::string(p.model) == kTabPaperModel)
            ASSERT_FALSE(modelvariant::Install("model-tab-paper-setting", [](std::string &line, std::ostream &after) {
                             modelcatalogue::AddFeatures(line, after, "PPS_TabPaperSetting = Enable\n");
                         }).empty());
        else if (p.model)
            ASSERT_FALSE(modelcatalogue::Install(modelcatalogue::Named(p.model)).empty());
        else
            ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
        bool forms = p.parentButton == IDC_OVERLAY_INFORMATION;
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, p.page);
            ASSERT_NE(page, nullptr);
            if (forms) {
                EXPECT_TRUE(ClickInto(page, IDC_OVERLAY_INFORMATION, [](HWND info) {
                    EXPECT_TRUE(ClickInto(info, IDC_MANAGE_FORM_FILE, [](HWND mgr) {
                        Click(mgr, IDC_NEW);
                        Retype(mgr, IDC_EDIT_FILE_NAME, u"LETTER");
                        Retype(mgr, IDC_OVERLAY_FORM_NAME, u"LETTER");
                        Click(mgr, IDOK);
                    }));
                    ASSERT_GT(SendDlgItemMessageW(info, IDC_OVERLAY_LIST, LB_GETCOUNT, 0, 0), 0);
                    PdTestPickListIndex(GetDlgItem(info, IDC_OVERLAY_LIST), 0);
                    PdTestPump();
                    Click(info, IDOK);
                }));
            }
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        base_ = r.devmode;
    }

    // The preferences from the base settings, the parent opened from its
    // page (its box ticked first) and worked by the script; the sheet's OK.
    prefsheet::Result InParent(const Pair &p, std::function<void(HWND parent)> script)
    {
        bool opened = false;
        prefsheet::Result r = prefsheet::OpenPrintingPreferences(
            [&](HWND sheet) {
                HWND page = prefsheet::ShowPage(sheet, p.page);
                ASSERT_NE(page, nullptr);
                if (p.box && IsDlgButtonChecked(page, p.box) != BST_CHECKED)
                    Click(page, p.box);
                opened = ClickInto(page, p.parentButton, script);
                PdTestSheetPressButton(sheet, IDOK);
            },
            &base_);
        EXPECT_TRUE(opened) << p.name << ": the parent did not open";
        EXPECT_EQ(r.rc, IDOK);
        return r;
    }

    HWND Host(const Pair &p, HWND parent) { return p.hostTemplate ? ChildOf(parent, p.hostTemplate) : parent; }

    std::vector<BYTE> base_;
};

const std::vector<prefsheet::RecordField> kFields = {
    FIELDOF(nOverlay),    FIELDOF(CoverMFP),         FIELDOF(nStapleMode),   FIELDOF(nPunchNum),
    FIELDOF(DateTimePageNo), FIELDOF(DPE_DateTime), FIELDOF(CP_DateTime),  FIELDOF(bTimeDate),
    FIELDOF(bDistributionNumber), FIELDOF(dwStartNumber), FIELDOF(bDigit),
};

TEST_F(NestedCancel, TheParentsCancelGivesBackItsRecordAndItsOkKeepsWhatTheChildKept)
{
    const Pair pairs[] = {
        {"Overlay Information > Manage...", "device forms", u"Watermark/Overlay", 0, IDC_OVERLAY_INFORMATION, 0,
         [](HWND h) { Pick(h, IDC_PAGES, u"Even Pages"); }, IDC_MANAGE_FORM_FILE, nullptr, false, {"nOverlay"}, {}},
        {"Per Page Setting > Staple Setting", "fully equipped finishing", u"Cover Page", IDC_PER_PAGE_SETTING,
         IDC_SET_LIST_EDIT, 0, [](HWND h) { PickIndex(h, IDC_PERPAGELISTNAME_COMBO, 1); }, IDC_PPS_STAPLESETTING,
         [](HWND h) { Pick(h, IDC_STAPLE_POS, u"2 Staples (Left)"); }, true, {"CoverMFP"}, {"nStapleMode"}},
        {"Per Page Setting > Punch Setting", "fully equipped finishing", u"Cover Page", IDC_PER_PAGE_SETTING,
         IDC_SET_LIST_EDIT, 0, [](HWND h) { PickIndex(h, IDC_PERPAGELISTNAME_COMBO, 1); }, IDC_PPS_PUNCHSETTING,
         [](HWND h) { Pick(h, IDC_HOLEPUNCH, u"2 Holes (Left)"); }, true, {"CoverMFP"}, {"nPunchNum"}},
        {"Per Page Setting > List Name", nullptr, u"Cover Page", IDC_PER_PAGE_SETTING, IDC_SET_LIST_EDIT, 0,
         [](HWND h) { PickIndex(h, IDC_PERPAGELISTNAME_COMBO, 1); }, IDC_EDIT_NAME,
         [](HWND h) { Retype(h, IDC_THE_LIST_NAME, u"Chapters"); }, true, {"CoverMFP"}, {}},
        {"Per Page Setting > Caption Detail", kTabPaperModel, u"Cover Page", IDC_PER_PAGE_SETTING, IDC_SET_LIST_EDIT, 0,
         SecondListWithACaptionedTab, IDC_CAPTION_DETAIL,
         [](HWND h) { PickIndex(h, IDC_CAPTION_TEXT_HORIZONTAL_POSITION, 1); }, true, {"CoverMFP"}, {}},
        {"Per Page Setting > Index Paper Setting", kTabPaperModel, u"Cover Page", IDC_PER_PAGE_SETTING, IDC_SET_LIST_EDIT, 0,
         [](HWND h) { PickIndex(h, IDC_PERPAGELISTNAME_COMBO, 1); }, IDC_PPS_TABPAPERSETTING,
         [](HWND h) { PickIndex(h, IDC_NUMBER_OF_TABS, 2); }, true, {"CoverMFP"}, {}},
        {"Date / Time / Page Edit > Date / Time Format", nullptr, u"Watermark/Overlay", IDC_DATE_TIME,
         IDC_DATE_TIME_SETTING, 0, [](HWND h) { PickIndex(h, IDC_DPE_DATETIMEPAGETOPRINT, 1); },
         IDC_DPE_DATETIMEEDIT, [](HWND h) { PickIndex(h, IDC_DATE_FORMAT, 2); }, true, {"DateTimePageNo"},
         {"DPE_DateTime"}},
        {"Copy Protect > Share Number", nullptr, u"Watermark/Overlay", IDC_COPY_PROTECT, IDC_COPY_PROTECT_SETTING,
         IDD_COPYPROTECTTEXTPAGE, [](HWND h) { Click(h, IDC_CPE_DISTRIBUTIONNUMBER); },
         IDC_CPE_DISTRIBUTIONNUMEDIT, [](HWND h) { Retype(h, IDC_START_NUMBER, u"4321"); }, true,
         {"bDistributionNumber"}, {"dwStartNumber"}},
        {"Copy Protect > Date / Time Format", nullptr, u"Watermark/Overlay", IDC_COPY_PROTECT,
         IDC_COPY_PROTECT_SETTING, IDD_COPYPROTECTTEXTPAGE, [](HWND h) { Click(h, IDC_CPE_DATETIME); },
         IDC_CPE_DATETIMEEDIT, [](HWND h) { PickIndex(h, IDC_DATE_FORMAT, 2); }, true, {"bTimeDate"},
         {"CP_DateTime"}},
    };
    for (const Pair &p : pairs) {
        SCOPED_TRACE(p.name);
        Install(p);
        if (HasFatalFailure())
            return;
        // The record the parent opens with, as the sheet hands it back.
        const prefsheet::Result opened = InParent(p, [](HWND parent) { Click(parent, IDCANCEL); });
        for (const Child child : {Child::Ok, Child::Cancel, Child::DefaultCancel}) {
            if (child == Child::DefaultCancel && !p.childDefault)
                continue;
            for (const bool parentOk : {true, false}) {
                SCOPED_TRACE(std::string(Name(child)) + (parentOk ? ", parent OK" : ", parent Cancel"));
                bool childOpened = false;
                const prefsheet::Result r = InParent(p, [&](HWND parent) {
                    HWND host = Host(p, parent);
                    ASSERT_NE(host, nullptr);
                    p.parentChange(host);
                    childOpened = ClickInto(host, p.childButton, [&](HWND dlg) {
                        if (p.childChange)
                            p.childChange(dlg);
                        if (child == Child::DefaultCancel)
                            Click(dlg, IDC_DEFAULT);
                        Click(dlg, child == Child::Ok ? IDOK : IDCANCEL);
                    });
                    Click(parent, parentOk ? IDOK : IDCANCEL);
                });
                EXPECT_TRUE(childOpened);
                std::set<std::string> want;
                if (parentOk) {
                    want = p.parentFields;
                    if (child == Child::Ok)
                        want.insert(p.childFields.begin(), p.childFields.end());
                }
                EXPECT_EQ(Changed(opened.devmode, r.devmode, kFields), want);
            }
        }
    }
}

// The sheet's own Cancel after both dialogs ended with OK hands nothing
// back: the caller's DEVMODE is left as it was.
TEST_F(NestedCancel, TheSheetsCancelAfterBothOksHandsNothingBack)
{
    ASSERT_FALSE(modelcatalogue::Install(modelcatalogue::Named("fully equipped finishing")).empty());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    const prefsheet::Result before = prefsheet::OpenPrintingPreferences([](HWND sheet) {
        prefsheet::ShowPage(sheet, u"Cover Page");
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(before.rc, IDOK);
    std::vector<BYTE> in = before.devmode;
    const std::vector<BYTE> given = in;
    const prefsheet::Result r = prefsheet::OpenPrintingPreferences(
        [](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Cover Page");
            ASSERT_NE(page, nullptr);
            Click(page, IDC_PER_PAGE_SETTING);
            EXPECT_TRUE(ClickInto(page, IDC_SET_LIST_EDIT, [](HWND pps) {
                PickIndex(pps, IDC_PERPAGELISTNAME_COMBO, 1);
                EXPECT_TRUE(ClickInto(pps, IDC_PPS_STAPLESETTING, [](HWND dlg) {
                    Pick(dlg, IDC_STAPLE_POS, u"2 Staples (Left)");
                    Click(dlg, IDOK);
                }));
                Click(pps, IDOK);
            }));
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        &in);
    EXPECT_EQ(r.rc, IDCANCEL);
    EXPECT_EQ(in, given) << "the caller's DEVMODE";
    EXPECT_EQ(r.devmode, std::vector<BYTE>(r.devmode.size(), 0)) << "nothing written back";
}

#undef FIELDOF

} // namespace nestedcancel_test
