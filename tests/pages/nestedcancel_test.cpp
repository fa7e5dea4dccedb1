// Cancel in a dialog that another dialog opened, through the sample
// printer's printing preferences as a person works them: each pair of a
// dialog and a dialog it opens, the parent changed first, the child closed
// with OK, with Cancel, or with Default and then Cancel, and the parent
// closed with OK or Cancel, one case after the other in one session of the
// preferences.  The sheet's live record as the parent opened and as it
// closed: the parent's Cancel gives back the record it opened with,
// whatever the child did; the parent's OK keeps its own change, and the
// child's only when the child ended with OK.  The sheet's OK then hands
// back the record the dialogs left, and its Cancel hands back nothing.
#include "prefsheet.h"
#include "modelcatalogue.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_user.h"
#include "devmode/oemdev.h"
#include "ui/pagectx.h"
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

// Picks the first of two texts a list offers, or the second when the list
// shows the first: a change every time.
void PickOther(HWND w, int id, const char16_t *a, const char16_t *b)
{
    HWND cb = GetDlgItem(w, id);
    const LRESULT cur = SendMessageW(cb, CB_GETCURSEL, 0, 0);
    WCHAR now[128] = {};
    if (cur >= 0 && SendMessageW(cb, CB_GETLBTEXTLEN, (WPARAM)cur, 0) < 128)
        SendMessageW(cb, CB_GETLBTEXT, (WPARAM)cur, (LPARAM)now);
    Pick(w, id, std::u16string((const char16_t *)now) == a ? b : a);
}
void PickOtherIndex(HWND w, int id)
{
    const LRESULT cur = SendDlgItemMessageW(w, id, CB_GETCURSEL, 0, 0);
    PickIndex(w, id, cur == 0 ? 1 : 0);
}
void RetypeOther(HWND w, int id, const char16_t *a, const char16_t *b)
{
    WCHAR now[64] = {};
    GetDlgItemTextW(w, id, now, 64);
    Retype(w, id, std::u16string((const char16_t *)now) == a ? b : a);
}

// In the Per Page Setting dialog: the other list chosen, and on it an
// entry for a page of its own on tab paper with a caption.
void OtherListWithACaptionedTab(HWND pps)
{
    static int s_page = 1;
    PickOtherIndex(pps, IDC_PERPAGELISTNAME_COMBO);
    Click(pps, IDC_LIST_ADD);
    Click(pps, IDC_PAGE_NUMBERS);
    const std::string page = std::to_string(++s_page);
    PdTestType((LPCWSTR)std::u16string(page.begin(), page.end()).c_str());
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

// The live private record of the sheet a page belongs to.
OEMDEV Live(HWND page)
{
    const OEMDEV *o = GetPageOEMDev((const PAGECTX *)GetWindowLongPtrW(page, DWLP_USER));
    return o ? *o : OEMDEV();
}

// A dialog and a dialog it opens; each change is a change whatever the
// dialog shows (it picks another value than the one shown).
struct Pair {
    const char *name;
    const char16_t *page;         // the sheet's page with the parent's button
    int box;                      // a box on that page ticked first; 0 none
    int parentButton;
    LONG hostTemplate;            // the child window holding the controls below; 0: the dialog
    std::function<void(HWND)> parentChange;
    int childButton;
    std::function<void(HWND)> childChange;
    bool childDefault;            // the child has a Default button
    std::set<std::string> parentFields, childFields;
    // Done in the parent, which is then OK'd, before the cases (the box
    // that enables the child's button); null: nothing.
    std::function<void(HWND)> prepare = nullptr;
};

enum class Child { Ok, Cancel, DefaultCancel };
const char *Name(Child c)
{
    return c == Child::Ok ? "child OK" : c == Child::Cancel ? "child Cancel" : "child Default then Cancel";
}

class NestedCancel : public ::testing::Test {
protected:
    void TearDown() override { PdSpoolReset(); }

    // Each case of the pair in one session of the printing preferences
    // (opened from `in` when given): the record as the parent opens, and
    // after the parent closes; then the sheet's OK hands back the record as
    // the last case left it.
    void RunPair(const Pair &p, const std::vector<BYTE> *in = nullptr)
    {
        SCOPED_TRACE(p.name);
        OEMDEV last = {};
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, p.page);
            ASSERT_NE(page, nullptr);
            if (p.box && IsDlgButtonChecked(page, p.box) != BST_CHECKED)
                Click(page, p.box);
            if (p.prepare) {
                EXPECT_TRUE(ClickInto(page, p.parentButton, [&](HWND parent) {
                    HWND host = p.hostTemplate ? ChildOf(parent, p.hostTemplate) : parent;
                    ASSERT_NE(host, nullptr);
                    p.prepare(host);
                    Click(parent, IDOK);
                }));
            }
            for (const Child child : {Child::Ok, Child::Cancel, Child::DefaultCancel}) {
                if (child == Child::DefaultCancel && !p.childDefault)
                    continue;
                for (const bool parentOk : {true, false}) {
                    SCOPED_TRACE(std::string(Name(child)) + (parentOk ? ", parent OK" : ", parent Cancel"));
                    const OEMDEV before = Live(page);
                    bool childOpened = false;
                    const bool opened = ClickInto(page, p.parentButton, [&](HWND parent) {
                        HWND host = p.hostTemplate ? ChildOf(parent, p.hostTemplate) : parent;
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
                    EXPECT_TRUE(opened && childOpened);
                    std::set<std::string> want;
                    if (parentOk) {
                        want = p.parentFields;
                        if (child == Child::Ok)
                            want.insert(p.childFields.begin(), p.childFields.end());
                    }
                    EXPECT_EQ(prefsheet::ChangedOemFields(before, Live(page)), want);
                }
            }
            last = Live(page);
            PdTestSheetPressButton(sheet, IDOK);
        }, in);
        ASSERT_EQ(r.rc, IDOK);
        std::set<std::string> handed =
            prefsheet::ChangedOemFields(last, *(const OEMDEV *)(r.devmode.data() + offsetof(OEMDEVMODE, oem)));
        handed.erase("dwCheckSum");
        EXPECT_EQ(handed, std::set<std::string>()) << "the sheet hands back the record the dialogs left";
    }
};

TEST_F(NestedCancel, TheParentsCancelGivesBackItsRecordAndItsOkKeepsWhatTheChildKept)
{
    const auto perPage = [](const char *name, int button, std::function<void(HWND)> change,
                            std::set<std::string> fields) {
        return Pair{name,   u"Cover Page", IDC_PER_PAGE_SETTING, IDC_SET_LIST_EDIT,
                    0,      [](HWND h) { PickOtherIndex(h, IDC_PERPAGELISTNAME_COMBO); },
                    button, change,        true,                 {"CoverMFP"},
                    fields};
    };
    // Overlay Information lists forms: one registered through Manage...
    // first, on the model that keeps them in the printer.
    ASSERT_FALSE(modelcatalogue::Install(modelcatalogue::Named("device forms")).empty());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    prefsheet::Result forms = prefsheet::OpenPrintingPreferences([](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Watermark/Overlay");
        ASSERT_NE(page, nullptr);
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
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(forms.rc, IDOK);
    RunPair({"Overlay Information > Manage...", u"Watermark/Overlay", 0, IDC_OVERLAY_INFORMATION, 0,
             [](HWND h) { PickOther(h, IDC_PAGES, u"Even Pages", u"Odd Pages"); }, IDC_MANAGE_FORM_FILE, nullptr,
             false, {"nOverlay"}, {}},
            &forms.devmode);
    // Every dialog the Per Page Setting dialog opens, on the model that
    // offers the finishing dialogs, with Index Paper Setting too.
    const modelcatalogue::Model &finishing = modelcatalogue::Named("fully equipped finishing");
    ASSERT_FALSE(modelvariant::Install("model-every-per-page-dialog", [&](std::string &line, std::ostream &after) {
                     finishing.edit(line, after);
                     modelcatalogue::AddFeatures(line, after, "PPS_TabPaperSetting = Enable\n");
                 }).empty());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    RunPair(perPage("Per Page Setting > Staple Setting", IDC_PPS_STAPLESETTING,
                    [](HWND h) { PickOther(h, IDC_STAPLE_POS, u"2 Staples (Left)", u"1 Staple (Top Left)"); },
                    {"nStapleMode"}));
    RunPair(perPage("Per Page Setting > Punch Setting", IDC_PPS_PUNCHSETTING,
                    [](HWND h) { PickOther(h, IDC_HOLEPUNCH, u"2 Holes (Left)", u"4 Holes (Left)"); },
                    {"nPunchNum"}));
    RunPair(perPage("Per Page Setting > List Name", IDC_EDIT_NAME,
                    [](HWND h) { RetypeOther(h, IDC_THE_LIST_NAME, u"Chapters", u"Parts"); }, {}));
    RunPair(perPage("Per Page Setting > Index Paper Setting", IDC_PPS_TABPAPERSETTING,
                    [](HWND h) { PickOtherIndex(h, IDC_NUMBER_OF_TABS); }, {}));
    Pair caption = perPage("Per Page Setting > Caption Detail", IDC_CAPTION_DETAIL,
                           [](HWND h) { PickOtherIndex(h, IDC_CAPTION_TEXT_HORIZONTAL_POSITION); }, {});
    caption.parentChange = OtherListWithACaptionedTab;
    RunPair(caption);
    // The stamps' dialogs on the sample.
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    RunPair({"Date / Time / Page Edit > Date / Time Format", u"Watermark/Overlay", IDC_DATE_TIME,
             IDC_DATE_TIME_SETTING, 0, [](HWND h) { PickOtherIndex(h, IDC_DPE_DATETIMEPAGETOPRINT); },
             IDC_DPE_DATETIMEEDIT, [](HWND h) { PickOtherIndex(h, IDC_DATE_FORMAT); }, true, {"DateTimePageNo"},
             {"DPE_DateTime"}});
    RunPair({"Copy Protect > Share Number", u"Watermark/Overlay", IDC_COPY_PROTECT, IDC_COPY_PROTECT_SETTING,
             IDD_COPYPROTECTTEXTPAGE, [](HWND h) { Click(h, IDC_CPE_SERIALNUMBER); }, IDC_CPE_DISTRIBUTIONNUMEDIT,
             [](HWND h) { RetypeOther(h, IDC_START_NUMBER, u"4321", u"1234"); }, true, {"bSerialNo"},
             {"dwStartNumber"}, [](HWND h) { Click(h, IDC_CPE_DISTRIBUTIONNUMBER); }});
    RunPair({"Copy Protect > Date / Time Format", u"Watermark/Overlay", IDC_COPY_PROTECT, IDC_COPY_PROTECT_SETTING,
             IDD_COPYPROTECTTEXTPAGE, [](HWND h) { Click(h, IDC_CPE_JOBNUMBER); }, IDC_CPE_DATETIMEEDIT,
             [](HWND h) { PickOtherIndex(h, IDC_DATE_FORMAT); }, true, {"bJobNumber"}, {"CP_DateTime"},
             [](HWND h) { Click(h, IDC_CPE_DATETIME); }});
}

// The sheet's own Cancel after both dialogs ended with OK hands nothing
// back: the caller's DEVMODE is left as it was.
TEST_F(NestedCancel, TheSheetsCancelAfterBothOksHandsNothingBack)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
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
                EXPECT_TRUE(ClickInto(pps, IDC_EDIT_NAME, [](HWND dlg) {
                    Retype(dlg, IDC_THE_LIST_NAME, u"Chapters");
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

} // namespace nestedcancel_test
