// The Save Easy Set and Easy Set Option Setting dialogs as a person meets
// them: a document page of the template module, built on the page
// skeleton, whose Save and Edit buttons open the dialogs; the sheet's
// preset list and the stores behind it are read back after each step.
#include "dlgfixture.h"
#include "dlghost.h"
#include "pageframe/pageskel.h"
#include "pages/pageflow.h"
#include "settings/esdlg.h"
#include "sheetstore/essheet.h"
#include "stores/esfactory.h"
#include "settings/esviewer.h"
#include "sandboxfile.h"
#include "zpdtest.h"
#include "../platform_common/uifixture.h"
#include "model/helpers.h"
#include "devmode/fielddesc.h"
#include "ui/pagehelp.h"
#include "sheet/trayrules.h"
#include "pdplat/testapi.h"
#include "pdplat/testapi_spool.h"
#include <winspool.h>

#include <fstream>
#include <functional>
#include <map>
#include "res/pdresid.h"
#include "wintext.h"

namespace {

typedef std::u16string W;

// The name is ten characters long, and SetUp copies it into the sheet as a fixed 22 bytes, so that
// count has to change along with the name. The driver name below it is also what the factory tests
// write as model= in the preset files that are to be accepted.
const WCHAR *kHostPrinter = (const WCHAR *)u"PD Printer";
const WCHAR *kHostDriver = (const WCHAR *)u"PD Driver";

EASYSETLIST *g_list = nullptr;
BYTE *g_flags = nullptr; // the preset flags the Edit button hands the Option dialog

// A script for a dialog a dialog opens.
struct Script {
    // Runs while the dialog is open and has to close it itself, by OK or Cancel, or the click that
    // opened the dialog does not come back.
    std::function<void(HWND)> fn;
    // Tells a test that the inner dialog really opened. Without it a script that was not called
    // would pass unnoticed, as its checks would not have run.
    bool ran = false;
};
// Plain callback for PdTestOnNextDialog, which hands the Script back as a void pointer. The Script
// lives on the test's stack, so it must stay in scope until the click that opens the dialog has
// returned. The ran mark is set before fn runs, so a script that leaves early on a failed ASSERT
// still counts as run.
void RunScript(HWND hDlg, void *p)
{
    Script *s = (Script *)p;
    s->ran = true;
    s->fn(hDlg);
}

// Makes the header of a preset for tests that care about names and flags alone. Everything else
// stays zero from the memset: no comment, no restore flags, not built in. At most 31 characters of
// the name are copied, so a longer one is cut and the zeroes behind it end the string.
EASYSETHEADER PresetHeader(const W &name)
{
    EASYSETHEADER h;
    memset(&h, 0, sizeof h);
    memcpy(h.byMagic, "VTES", 4);
    h.dwVersion = 1;
    for (size_t i = 0; i < name.size() && i < 31; i++)
        h.szName[i] = name[i];
    return h;
}

// Gives each test a printer, a sheet and an in-memory preset list that the dialogs and the test
// share. A test fills list_, sets the user's rights with Admin, opens a dialog through Open with a
// script that acts in it, then compares Names (the list in memory) and Stored (what reached
// printer data and registry). The page is made on first use, so the record and the capabilities
// should be set up before that.
class EasySetDialogTest : public ConstrDialogTest {
protected:
    void SetUp() override
    {
        ConstrDialogTest::SetUp();
        // Registry and spooler are emptied before the printer is added, so presets, order values
        // and the installation mark of an earlier test cannot show up in this one.
        PdRegistryReset();
        PdSpoolReset();
        PdSetUserSid("S-1-5-21-1000-2000-3000-1001", (LPCWSTR)u"pduser");
        ASSERT_TRUE(PdAddPrinter(kHostPrinter, (LPCWSTR)u"USB001", kHostDriver, TRUE));
        // Administrator access is asked for because the tests write the shared presets, which live
        // in printer data, through this handle. Admin() later changes the user's rights without
        // reopening it: a test that has called Admin(FALSE) still saves shared presets through
        // hPrinter_ directly.
        PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ACCESS_ADMINISTER};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kHostPrinter), &hPrinter_, &pd));
        sheet_.reset(new TestSheet(model_));
        sheet_->Sheet()->hPrinter = hPrinter_;
        // 22 bytes are the ten characters of "PD Printer" and the terminating zero, at two bytes
        // each.
        memcpy(sheet_->Sheet()->szPrinterName, kHostPrinter, 22);
        list_ = EASYSETLIST();
        // The sheet points at the same block that list_ refers to, so what a dialog does to the
        // sheet's presets is seen by Names(list_) at once, with nothing to copy back.
        sheet_->Sheet()->Work.pEasySetList = &list_;
        g_list = &list_;
        host_.ForgetResult(-100);
        // The page-flow steps as the module's attach wires them.
        InstallPageFlowSteps();
    }
    // The page or the list goes first, while the printer handle and the registry are still there,
    // then the handle is closed, and the spooler is emptied after that. The base class comes last
    // because SetUp ran it first.
    void TearDown() override
    {
        // The page frees the sheet's lists, the presets with them, when it
        // goes; without a page the list is freed here.
        if (page_ && IsWindow(page_)) {
            DestroyWindow(page_);
        } else {
            ClearEasySetList(&list_);
            LocalFree(&list_);
        }
        if (hPrinter_)
            ClosePrinter(hPrinter_);
        PdSpoolReset();
        PdRegistryReset();
        ConstrDialogTest::TearDown();
    }
    // Sets what the printer lets the user do from now on. It may be called between two dialogs or
    // while one is open, as the test of the unwritable stores does.
    void Admin(BOOL allowed) { PdSetPrinterAdmin(kHostPrinter, allowed); }
    HWND Page()
    {
        // The page is created by the first call and kept for the rest of the test, so several
        // Opens work on one page. Creating it changes the sheet's record, because the page loads
        // the sheet's lists into it; a test that compares the record must call Page() before it
        // takes its copy.
        if (!page_) {
            page_ = host_.Create(dlgRes_, (LPARAM)&sheet_->ctx);
            EXPECT_NE(page_, nullptr);
        }
        return page_;
    }
    // Opens the dialog behind a button of the page and runs the script in
    // it; the dialog has closed when the script is done.  Answers the host's
    // answer for a button of its own (the preset group's Save and Edit are
    // the module's own).
    INT_PTR Open(int button, std::function<void(HWND)> fn)
    {
        // Stays null when no dialog appears, and Closed() then answers false instead of taking the
        // missing dialog for a closed one.
        HWND dlg = nullptr;
        // Click comes back after the dialog has ended, and the callback runs inside it. That is
        // why tests can capture their locals by reference in the script and read them after Open.
        // An ASSERT in the script leaves the script alone, not the test around it.
        EXPECT_TRUE(host_.Click(Page(), button, [&](HWND h) {
            dlg = h;
            fn(h);
        }));
        // Messages still waiting are handled first, so the window check below sees the final
        // state.
        PdTestPump();
        closed_ = dlg && !IsWindow(dlg);
        return host_.Result();
    }
    // Whether the dialog of the last Open closed.
    bool Closed() const { return closed_; }
    // Fills the list with the Default preset, shared and personal presets.
    void Fill(int nShared, int nPersonal)
    {
        // The Default preset heads the list and is not personal, so it counts among the shared
        // ones: Fill(29, 0) gives 30 shared presets. An ASSERT that fails in here ends Fill, not
        // the test that called it.
        EASYSETHEADER h = PresetHeader(u"Default");
        h.wBuiltIn = 1;
        // The settings text is the single character "x", two bytes long, since the size is given
        // in bytes. That does for tests of names, order and flags; tests that apply or view a
        // preset make theirs with BuildEasySetPreset.
        EASYSETPRESET *d = NewEasySetPreset(&h, u"x", 2);
        d->bDefault = TRUE;
        ASSERT_TRUE(AppendEasySet(&list_, d, FALSE));
        // The number runs on across both kinds and does not start again for the personal ones.
        // Fill(2, 2) gives "Shared 0", "Shared 1", "Mine 2" and "Mine 3", which are the names the
        // Edit tests expect.
        for (int i = 0; i < nShared + nPersonal; i++) {
            std::string n = (i < nShared ? "Shared " : "Mine ") + std::to_string(i);
            EASYSETHEADER hh = PresetHeader(W(n.begin(), n.end()));
            ASSERT_TRUE(AppendEasySet(&list_, NewEasySetPreset(&hh, u"x", 2), i >= nShared));
        }
    }
    // Replaces the whole text by key strokes, as a person does, so the dialog gets the change
    // notifications it reacts to. With an empty text the Delete key alone does the work, which is
    // how a test empties a name field.
    static void TypeInto(HWND hDlg, int id, const char16_t *text)
    {
        HWND e = GetDlgItem(hDlg, id);
        SetFocus(e);
        SendMessageW(e, EM_SETSEL, 0, -1);
        PdTestKey(VK_DELETE, 0);
        PdTestType((LPCWSTR)text);
    }
    static bool Checked(HWND h, int id) { return IsDlgButtonChecked(h, id) == BST_CHECKED; }
    static bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
    // IsWindowVisible also needs every parent to be shown, so this answers true just when the
    // dialog itself is on screen as well.
    static bool Visible(HWND h, int id) { return IsWindowVisible(GetDlgItem(h, id)) != FALSE; }
    // One string per preset in list order, with "/1" for a personal and "/0" for a shared one, as
    // in "My Office/1". Comparing the vectors thus checks names, kinds and order in one step, and
    // two presets of one name but different kinds stay apart.
    std::vector<W> Names(const EASYSETLIST &l)
    {
        std::vector<W> out;
        for (const EASYSETPRESET *p = l.pFirst; p; p = p->pNext)
            out.push_back(W((const char16_t *)p->Header.szName) + (p->bPersonal ? u"/1" : u"/0"));
        return out;
    }
    // The stored presets: shared from printer data, personal from the user's key.
    std::vector<W> Stored()
    {
        // Reads both stores into a list of its own, shared presets first, and frees it again. The
        // results of the loads are not looked at, so an empty store gives an empty answer. The
        // Default preset does not come back from the stores, and the order a person chose is not
        // applied here; that takes SortEasySetList.
        EASYSETLIST l = {};
        LoadSharedEasySets(hPrinter_, &l);
        LoadPersonalEasySets(GetEasySetVendor(), kHostPrinter, kHostDriver, &l);
        std::vector<W> out = Names(l);
        ClearEasySetList(&l);
        return out;
    }
    std::u16string Row(int r) { return MsgRow(0, r); }

    HANDLE hPrinter_ = NULL;
    std::unique_ptr<TestSheet> sheet_;
    // The sheet's presets, in a local block as the sheet keeps them.
    EASYSETLIST &list_ = *(EASYSETLIST *)LocalAlloc(LPTR, sizeof(EASYSETLIST));
    // Set by each Open, so it speaks of the latest dialog alone.
    bool closed_ = false;
    // A document page of the Basics template: its preset group's Save and
    // Edit open their dialogs through the module's own page flow, and its
    // option button opens the preset option dialog.
    dlghost::HostPage host_{{IDD_BASICSPAGE, PAGEKIND_DOCUMENT},
                            {{IDC_PAPER_SETTING, [](HWND h, PAGECTX *c) { return OpenEasySetOptDlg(h, c, g_flags); }}}};
    // Null until a test first needs the page; TearDown uses this to choose who frees the preset
    // list.
    HWND page_ = nullptr;
};

// ---- Save Easy Set ---------------------------------------------------------------

TEST_F(EasySetDialogTest, SharingFollowsTheUsersRightsAndTheRoomLeft)
{
    struct Case {
        const char *what;
        // The box starts ticked when the user is an administrator and there are fewer than 30
        // shared presets, the Default included. It can be changed when there is room for a
        // personal preset too, fewer than 20. So 29 shared plus the Default make 30: unticked and
        // grey. Five shared with 20 personal leave it ticked but grey, since the new preset can
        // only be shared.
        BOOL admin;
        int shared, personal; // besides the Default preset
        bool checked, enabled;
    } cases[] = {
        {"no administrator access", FALSE, 0, 0, false, false},
        {"administrator, room for both", TRUE, 3, 2, true, true},
        {"administrator, 30 non-personal presets", TRUE, 29, 0, false, false},
        {"administrator, 20 personal presets", TRUE, 5, 20, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The page and the list stay the same through all the cases, so the presets of the case
        // before have to go first or they would add to the counts.
        ClearEasySetList(&list_);
        Fill(c.shared, c.personal);
        Admin(c.admin);
        Open(IDC_EASYSETSAVE, [&](HWND h) {
            EXPECT_EQ(Checked(h, IDC_SAVEEASY_SHARING), c.checked);
            EXPECT_EQ(Enabled(h, IDC_SAVEEASY_SHARING), c.enabled);
            PdTestClickControl(GetDlgItem(h, IDCANCEL));
        });
        EXPECT_TRUE(Closed());
    }
}

// Follows one personal save from the fields of the dialog to the list, the user's store, the order
// value and finally the settings text, which is applied to a second record.
TEST_F(EasySetDialogTest, NonAdministratorSavesAPersonalPresetAndItIsStoredAtOnce)
{
    Fill(1, 0);
    Admin(FALSE);
    // The shared preset is written by the test itself, so Stored() below can show that saving a
    // personal one leaves it in place.
    ASSERT_TRUE(SaveSharedEasySets(&list_, hPrinter_));
    // A value that is easy to recognise: it has to travel into the preset's text and come out
    // again when the preset is applied at the end.
    sheet_->Oem()->nCopies = 7;
    Open(IDC_EASYSETSAVE, [&](HWND h) {
        // The icon list: "000" to "079", starting on "056", Icon checked.
        HWND icons = GetDlgItem(h, IDC_SAVEEASY_ICON_COMBO);
        // Eighty entries with three-digit names, so the last index, 79, reads "079".
        ASSERT_EQ(SendMessageW(icons, CB_GETCOUNT, 0, 0), 80);
        WCHAR t[8] = {};
        SendMessageW(icons, CB_GETLBTEXT, 79, (LPARAM)t);
        EXPECT_EQ(W((const char16_t *)t), u"079");
        EXPECT_EQ(SendMessageW(icons, CB_GETCURSEL, 0, 0), 56);
        EXPECT_TRUE(Checked(h, IDC_SAVEEASY_ICON));
        TypeInto(h, IDC_SAVEEASY_NAME_EDIT, u"My Office");
        TypeInto(h, IDC_COMMENT, u"Two-sided, stapled");
        EXPECT_TRUE(PdTestCaptureWindow(h, STORES_PICTURE_DIR "/save_easyset.png"));
        // Icon off: the list goes grey, its choice is kept.
        PdTestToggleCheck(GetDlgItem(h, IDC_SAVEEASY_ICON), nullptr);
        EXPECT_FALSE(Enabled(h, IDC_SAVEEASY_ICON_COMBO));
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    ASSERT_TRUE(Closed());
    // A new preset goes to the end of the list and becomes the current one.
    EXPECT_EQ(Names(list_), (std::vector<W>{u"Default/0", u"Shared 0/0", u"My Office/1"}));
    ASSERT_NE(list_.pCurrent, nullptr);
    const EASYSETPRESET *p = list_.pCurrent;
    EXPECT_EQ(W((const char16_t *)p->Header.szName), u"My Office");
    EXPECT_EQ(W((const char16_t *)p->Header.szComment), u"Two-sided, stapled");
    // Turning the icon off clears the shown mark and leaves the index at 56, the list's starting
    // choice, so the two fields have to be read together.
    EXPECT_EQ(p->Header.wIconShown, 0);
    EXPECT_EQ(p->Header.wIconIndex, 56);
    EXPECT_EQ(p->Header.wBuiltIn, 0);
    // A preset saved here starts with no restore flags, although its text holds the settings. The
    // Option dialog sets them later.
    for (BYTE f : p->Header.byRestore)
        EXPECT_EQ(f, 0);
    // The store: the personal preset under the user's key, the order too.
    EXPECT_EQ(Stored(), (std::vector<W>{u"Shared 0/0", u"My Office/1"}));
    EASYSETORDER order = {};
    ASSERT_TRUE(LoadEasySetOrder(GetEasySetVendor(), kHostPrinter, kHostDriver, &order));
    // The order value names all three presets, the Default among them, though Stored() does not
    // return the Default. The new preset is last, at index 2.
    ASSERT_EQ(order.nCount, 3u);
    EXPECT_EQ(W((const char16_t *)order.Entry[2].szName), u"My Office");
    EXPECT_TRUE(order.Entry[2].bPersonal);
    // The preset holds the settings it was made from.
    OEMDEV *copy = new OEMDEV();
    memcpy(copy, sheet_->Oem(), sizeof(OEMDEV));
    // The copy must differ from the preset before it is applied, otherwise the 7 found afterwards
    // would prove nothing.
    copy->nCopies = 1;
    // The restore flag is set on a duplicate, so the preset in the list keeps its zero flags. The
    // duplicate belongs to the test, which frees it below.
    EASYSETPRESET *stored = DuplicateEasySet(p);
    stored->Header.byRestore[1] = 1; // copies
    EXPECT_TRUE(ApplyEasySetOEMDEV(&sheet_->ctx, stored, copy));
    EXPECT_EQ(copy->nCopies, 7);
    FreeEasySetPreset(stored);
    delete copy;
}

// Thirty shared presets, the Default included, are the limit, so even an administrator's new
// preset goes to the personal ones.
TEST_F(EasySetDialogTest, AdministratorWithThirtySharedPresetsIsForcedToPersonal)
{
    Fill(29, 0);
    Admin(TRUE);
    Open(IDC_EASYSETSAVE, [&](HWND h) {
        EXPECT_FALSE(Checked(h, IDC_SAVEEASY_SHARING));
        // A person cannot tick the greyed box.
        PdTestClickControl(GetDlgItem(h, IDC_SAVEEASY_SHARING));
        EXPECT_FALSE(Checked(h, IDC_SAVEEASY_SHARING));
        TypeInto(h, IDC_SAVEEASY_NAME_EDIT, u"Overflow");
        PdTestClickControl(GetDlgItem(h, IDOK));
    });
    ASSERT_TRUE(Closed());
    ASSERT_NE(list_.pCurrent, nullptr);
    EXPECT_TRUE(list_.pCurrent->bPersonal);
    // CountEasySets takes the Default for a shared preset: 29 filled in and the Default make 30,
    // and the refused sharing makes the new one the single personal preset.
    DWORD shared = 0, personal = 0;
    CountEasySets(&list_, &shared, &personal);
    EXPECT_EQ(shared, 30u);
    EXPECT_EQ(personal, 1u);
}

// All three attempts happen in one open dialog: a refused name shows a box and leaves the dialog
// up with the focus in the name field, so the next attempt simply types over it.
TEST_F(EasySetDialogTest, EmptyAndDuplicateNamesAreRefusedWithTheirMessages)
{
    Fill(0, 0);
    EASYSETHEADER h = PresetHeader(u"Office");
    ASSERT_TRUE(AppendEasySet(&list_, NewEasySetPreset(&h, u"x", 2), TRUE));
    Admin(FALSE);
    Open(IDC_EASYSETSAVE, [&](HWND d) {
        // Empty: rows 1 / 3 + 100, the dialog stays, the name has the focus.
        PdTestClickControl(GetDlgItem(d, IDOK));
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        EXPECT_EQ(BoxCaption(0), Row(1));
        EXPECT_EQ(BoxText(0), Converted(Row(3) + Row(100)));
        EXPECT_NE(BoxText(0).find(u"\nEnter a name"), std::u16string::npos) << "each row on a line of its own";
        EXPECT_TRUE(IsWindow(d));
        EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_SAVEEASY_NAME_EDIT));
        // The same personal name: rows 1 / 4 + 160 with the name.
        TypeInto(d, IDC_SAVEEASY_NAME_EDIT, u"Office");
        PdTestClickControl(GetDlgItem(d, IDOK));
        ASSERT_EQ(PdGetMessageBoxCount(), 2u);
        EXPECT_EQ(BoxCaption(1), Row(1));
        EXPECT_NE(BoxText(1).find(u"Office"), std::u16string::npos);
        EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_SAVEEASY_NAME_EDIT));
        // Another letter case is another name.
        TypeInto(d, IDC_SAVEEASY_NAME_EDIT, u"office");
        PdTestClickControl(GetDlgItem(d, IDOK));
    });
    EXPECT_TRUE(Closed());
    EXPECT_EQ(PdGetMessageBoxCount(), 2u);
    EXPECT_EQ(Names(list_), (std::vector<W>{u"Default/0", u"Office/1", u"office/1"}));
}

// A favourite may not take the name of another favourite of its own kind,
// shared or personal, and may take one of the other kind: the store tells
// the two kinds apart.  Cancel stores nothing.
TEST_F(EasySetDialogTest, AFavouriteTakesNoNameOfItsOwnKindAndCancelStoresNothing)
{
    Fill(0, 0);
    EASYSETHEADER h = PresetHeader(u"Office");
    ASSERT_TRUE(AppendEasySet(&list_, NewEasySetPreset(&h, u"x", 2), FALSE));
    EASYSETHEADER mine = PresetHeader(u"Mine");
    ASSERT_TRUE(AppendEasySet(&list_, NewEasySetPreset(&mine, u"x", 2), TRUE));
    Admin(TRUE);
    const std::vector<W> before = Names(list_);
    Open(IDC_EASYSETSAVE, [&](HWND d) {
        TypeInto(d, IDC_SAVEEASY_NAME_EDIT, u"Office");
        PdTestClickControl(GetDlgItem(d, IDCANCEL));
    });
    EXPECT_TRUE(Closed());
    EXPECT_EQ(Names(list_), before);
    // Fill puts presets into the list in memory without saving them, so the stores stay empty
    // unless the dialog writes something.
    EXPECT_TRUE(Stored().empty());
    // Sharing ticked: a shared "Office" beside the shared one is refused
    // with its box; unticked, so is a personal "Mine", while a personal
    // "Office" is saved.
    Open(IDC_EASYSETSAVE, [&](HWND d) {
        // The administrator has room for both kinds here, so sharing starts ticked and the first
        // name is checked against the shared presets.
        ASSERT_EQ(IsDlgButtonChecked(d, IDC_SAVEEASY_SHARING), (UINT)BST_CHECKED);
        TypeInto(d, IDC_SAVEEASY_NAME_EDIT, u"Office");
        PdTestClickControl(GetDlgItem(d, IDOK));
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        EXPECT_EQ(BoxText(0), u"This name is already in use. \nA favourite setting named \"Office\" already exists.");
        EXPECT_TRUE(IsWindow(d));
        // From here on the name is checked against the personal presets instead. "Mine" is taken
        // there, while "Office" belongs to a shared preset and is free.
        PdTestToggleCheck(GetDlgItem(d, IDC_SAVEEASY_SHARING), nullptr);
        TypeInto(d, IDC_SAVEEASY_NAME_EDIT, u"Mine");
        PdTestClickControl(GetDlgItem(d, IDOK));
        ASSERT_EQ(PdGetMessageBoxCount(), 2u);
        EXPECT_EQ(BoxText(1), u"This name is already in use. \nA favourite setting named \"Mine\" already exists.");
        EXPECT_TRUE(IsWindow(d));
        TypeInto(d, IDC_SAVEEASY_NAME_EDIT, u"Office");
        PdTestClickControl(GetDlgItem(d, IDOK));
    });
    EXPECT_TRUE(Closed());
    EXPECT_EQ(PdGetMessageBoxCount(), 2u);
    // The one successful OK adds a single entry behind the three that were there, and the two
    // refused attempts leave nothing.
    std::vector<W> after = before;
    after.push_back(u"Office/1");
    EXPECT_EQ(Names(list_), after);
}

// ---- Easy Set Option Setting -------------------------------------------------------

TEST_F(EasySetDialogTest, OptionBoxesShowAndWriteTheRestoreFlags)
{
    struct Case {
        const char *what;
        BOOL admin;
        // Zero means that no button is pressed before the dialog is ended.
        int button;          // Select All, Default or none, before the end
        int end;             // OK or Cancel
        // The flags before and after. Flag 7 comes back as it went in, whatever is pressed. Flag 6
        // changes for an administrator only: for another user, Default turns {1,1,1,1,1,1,1,0}
        // into {0,0,0,0,0,0,1,0}. Cancel gives back all eight as they were.
        BYTE start[8], want[8];
    } cases[] = {
        {"administrator, OK writes the boxes", TRUE, 0, IDOK, {1, 0, 1, 0, 1, 0, 1, 1}, {1, 0, 1, 0, 1, 0, 1, 1}},
        {"Select All then OK", TRUE, IDC_EASYOPT_SELECTALL, IDOK, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 0}},
        {"Select All then Cancel", TRUE, IDC_EASYOPT_SELECTALL, IDCANCEL, {0, 1, 0, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 0, 0, 1}},
        {"Default then OK keeps flag 7", TRUE, IDC_DEFAULT, IDOK, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"non-administrator keeps flag 6", FALSE, IDC_DEFAULT, IDOK, {1, 1, 1, 1, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 1, 0}},
        {"non-administrator, Select All", FALSE, IDC_EASYOPT_SELECTALL, IDOK, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Admin(c.admin);
        BYTE flags[8];
        memcpy(flags, c.start, 8);
        // The host's button reads g_flags at the moment of the click and the dialog writes into
        // this array, so the array has to outlive the Open below. The pointer is cleared after the
        // loop because the array is gone by then.
        g_flags = flags;
        Open(IDC_PAPER_SETTING, [&](HWND h) {
            EXPECT_FALSE(Visible(h, IDC_EASYOPT_COLORPROFILE));
            EXPECT_EQ(Checked(h, IDC_EASYOPT_PAPER), c.start[0] != 0);
            EXPECT_EQ(Enabled(h, IDC_EASYOPT_WMPUB), c.admin != FALSE);
            // The box of flag 6 shows unticked to a user who is not an administrator even when the
            // flag is set, and yet the flag survives OK. The dialog must therefore leave flag 6
            // alone for this user and not read it from the box.
            if (!c.admin) {
                EXPECT_FALSE(Checked(h, IDC_EASYOPT_WMPUB));
            }
            if (c.button)
                PdTestClickControl(GetDlgItem(h, c.button));
            if (c.end == IDOK && c.button == IDC_EASYOPT_SELECTALL && c.admin) {
                EXPECT_TRUE(PdTestCaptureWindow(h, STORES_PICTURE_DIR "/easyset_option.png"));
            }
            PdTestClickControl(GetDlgItem(h, c.end));
        });
        // The host's answer is 1 for OK and 2 for Cancel, the values of IDOK and IDCANCEL.
        EXPECT_EQ(host_.Result(), c.end == IDOK ? 1 : 2);
        EXPECT_EQ(std::vector<BYTE>(flags, flags + 8), std::vector<BYTE>(c.want, c.want + 8));
    }
    g_flags = nullptr;
}

// ---- the sheet's selection and a preset's settings -----------------------------------

TEST_F(EasySetDialogTest, ListSelectionsAreKeptInsideTheLists)
{
    struct Case {
        // How many forms, public watermarks and private watermarks there are. The watermark
        // position counts through both watermark lists as one: with 2 public and 1 private the
        // valid positions are 0 to 2.
        LONG forms, pub, priv;
        SHORT formPos;
        WORD wmPos;
        BYTE overlay;
        // A position outside its list goes back to the first entry, not to the nearest: 5 with
        // three forms becomes 0, and so does -1. With no forms at all the position becomes -1 and
        // the overlay is turned off.
        SHORT wantForm;
        WORD wantWm;
        BYTE wantOverlay;
        // The expected answer of the call. It is FALSE when the form list is empty, although the
        // form position and the overlay changed, so it does not simply mean that the record was
        // altered.
        BOOL reset;
    } cases[] = {
        {0, 2, 1, 3, 1, 1, -1, 1, 0, FALSE},
        {3, 0, 0, 5, 0, 1, 0, 0, 1, TRUE},
        {3, 2, 1, -1, 3, 1, 0, 0, 1, TRUE},
        {3, 2, 1, 2, 2, 1, 2, 2, 1, FALSE},
    };
    for (const Case &c : cases) {
        OEMDEV *o = new OEMDEV();
        o->nFormListPos = c.formPos;
        o->wWmkListPos = c.wmPos;
        o->bOverlay = c.overlay;
        EXPECT_EQ(ClampOEMDevListSelections(c.forms, c.pub, c.priv, o), c.reset);
        EXPECT_EQ(o->nFormListPos, c.wantForm);
        EXPECT_EQ(o->wWmkListPos, c.wantWm);
        EXPECT_EQ(o->bOverlay, c.wantOverlay);
        delete o;
    }
}

// Checks how a preset is found again from the record: by its kind and name, and by the settings
// whose restore flag is set. The second half checks that applying a preset is all or nothing.
TEST_F(EasySetDialogTest, PresetMatchesUntilAGatedKeyChangesAndABrokenTextChangesNothing)
{
    Fill(0, 0);
    sheet_->Oem()->nCopies = 3;
    // Only flag 1, the copies, is set, so the number of copies is the one thing this preset
    // insists on.
    static const BYTE kCopies[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    EASYSETPRESET *p = BuildEasySetPreset(u"Three", nullptr, kCopies, 0, 0, 0, hPrinter_, kHostPrinter,
                                          sheet_->Oem(), &sheet_->ctx);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(AppendEasySet(&list_, p, TRUE));
    // Writes the preset's kind and name into the record; kind 2 stands for a personal preset, and
    // kind 1 is what a shared one gets.
    MarkEasySetSelection(sheet_->Oem(), p);
    EXPECT_EQ(sheet_->Oem()->nEasySetKind, 2);
    SelectEasySetByDMode(&sheet_->ctx, &list_, TRUE);
    EXPECT_EQ(list_.pCurrent, p);
    // The preset was made with 3 copies and its copies flag is set, so a record with 4 no longer
    // matches and the selection is dropped.
    sheet_->Oem()->nCopies = 4;
    SelectEasySetByDMode(&sheet_->ctx, &list_, TRUE);
    EXPECT_EQ(list_.pCurrent, nullptr);
    // Without the copies flag the copies do not decide.
    p->Header.byRestore[1] = 0;
    SelectEasySetByDMode(&sheet_->ctx, &list_, TRUE);
    EXPECT_EQ(list_.pCurrent, p);
    // A name no preset of that kind has selects none.
    sheet_->Oem()->nEasySetKind = 1;
    SelectEasySetByDMode(&sheet_->ctx, &list_, FALSE);
    EXPECT_EQ(list_.pCurrent, nullptr);

    // A text whose [OEMDEV] breaks off after the copies were read leaves
    // the record as it was: the last ANSI text of the section that every
    // favourite reads holds a text longer than its field.
    DWORD nRows = 0;
    // The key is looked up in the driver's own table instead of being written here, so the test
    // follows the table when keys are added or moved. The loop has no break and therefore ends
    // with the last match.
    const OEMDEVKEY *rows = GetOEMDevKeyTable(&nRows);
    std::string last;
    for (DWORD i = 0; i < nRows; i++)
        if (rows[i].byKind == PDFK_TEXTA && rows[i].rule.byUse == PDKEY_EVERY)
            last = rows[i].szKey;
    ASSERT_FALSE(last.empty());
    std::u16string t = u"[DriverInfo]\r\nversionnum=1\r\n[OEMDEV]\r\nnCopies=9\r\n" +
                       std::u16string(last.begin(), last.end()) + u"=\"" + std::u16string(1000, u'a') + u"\"\r\n";
    EASYSETHEADER h = PresetHeader(u"Broken");
    // With all the flags set, no group of settings is passed over for lack of a flag, so the 9
    // copies in the text would show in the record if the call kept what it had read before the
    // fault.
    memset(h.byRestore, 1, sizeof h.byRestore);
    EASYSETPRESET *bad = NewEasySetPreset(&h, t.data(), (DWORD)(t.size() * 2));
    ASSERT_NE(bad, nullptr);
    // The whole record is compared byte by byte, so a change to any field would be noticed, not
    // only one to the copies.
    std::vector<BYTE> before((BYTE *)sheet_->Oem(), (BYTE *)sheet_->Oem() + sizeof(OEMDEV));
    EXPECT_FALSE(ApplyEasySetOEMDEV(&sheet_->ctx, bad, sheet_->Oem()));
    EXPECT_EQ(std::vector<BYTE>((BYTE *)sheet_->Oem(), (BYTE *)sheet_->Oem() + sizeof(OEMDEV)), before);
    FreeEasySetPreset(bad);
}

} // namespace

// ---- factory presets ---------------------------------------------------------------

namespace factory {

// Builds the text of a preset file with a header of the caller's choice and a complete set of
// settings. The installation tests vary name, model, language and copies through it, and the
// damage tests start from its result. The checks are EXPECTs because ASSERT cannot be used in a
// function that returns a value.
std::string File(const char *name, const char *model, const char *lang, const char *comment, int copies)
{
    // The text begins with the three-byte UTF-8 mark; code that changes the encoding has to skip
    // those three bytes.
    std::string s = "\xEF\xBB\xBF[DriverInfo]\r\nmodel=\"";
    s += model;
    s += "\"\r\nversion=\"1.2.6\"\r\nversionnum=1\r\nlanguage=\"";
    s += lang;
    s += "\"\r\n\r\n[EasySetName]\r\nname=\"";
    s += name;
    s += "\"\r\ncomment=\"";
    s += comment;
    // The record's settings as the driver's own preset files give them.
    std::ifstream in(PD_DATA_DIR "/easyset/STDCOLOR.ZSF", std::ios::binary);
    std::string own((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = own.find("[OEMDEV]\r\n");
    EXPECT_NE(at, std::string::npos);
    std::string record = at == std::string::npos ? std::string() : own.substr(at);
    // The line breaks on both sides belong to the search, so a value such as 10 cannot match by
    // its first digit. The 13 characters replaced below are two for each line break and nine for
    // "nCopies=1".
    size_t copiesAt = record.find("\r\nnCopies=1\r\n");
    EXPECT_NE(copiesAt, std::string::npos);
    if (copiesAt != std::string::npos) record.replace(copiesAt, 13, "\r\nnCopies=" + std::to_string(copies) + "\r\n");
    s += "\"\r\n\r\n" + record;
    return s;
}

} // namespace factory

// Each file stands for one rule. The first has no name of its own and takes it from the
// description; the second repeats that name, the third has another language, the fourth another
// model, and one is not there at all. Only the first and "Eco" may be installed, in the order of
// the description.
TEST_F(EasySetDialogTest, FactoryPresetsAreInstalledOnceFromTheDescription)
{
    using settingtest::PutFile;
    CreateDirectoryW((LPCWSTR)u"C:\\drv", NULL);
    const std::string lang = zpdtest::Narrow(GetUILangTag());
    PutFile((LPCWSTR)u"C:\\drv\\std.txt", factory::File("", "PD Driver", "", "", 2));
    PutFile((LPCWSTR)u"C:\\drv\\dup.txt", factory::File("Standard colour", "PD Driver", lang.c_str(), "dup", 3));
    PutFile((LPCWSTR)u"C:\\drv\\foreign.txt", factory::File("Foreign", "PD Driver", "XX-YY", "x", 4));
    PutFile((LPCWSTR)u"C:\\drv\\other.txt", factory::File("Other model", "Another Driver", "", "x", 5));
    PutFile((LPCWSTR)u"C:\\drv\\eco.txt", factory::File("Eco", "PD Driver", lang.c_str(), "Saves toner", 6));
    // Backslashes are halved twice before the comment is stored after C++ has halved them once.
    // The eight typed before "back" are four in the description's source, two once it is compiled,
    // and one after the comment's escapes are resolved. The star marks the default entry.
    std::vector<uint8_t> desc = zpdtest::CompileText("factory.zpds",
        "@file = PDDEVDEP\n[EasySet] : entries\n"
        "*Std = \"std.txt\"\n"
        "Dup = \"dup.txt\"\n"
        "Foreign = \"foreign.txt\"\n"
        "Other = \"other.txt\"\n"
        "Missing = \"missing.txt\"\n"
        "Eco = \"eco.txt\"\n"
        "[EasySetName_std] : entries\n"
        "Name = \"Standard colour\"\n"
        "comment = \"Everyday printing.\\\\nTwo sides\\\\\\\\back\"\n");
    ZPDFILE f;
    ZpdAttachBuffer(&f, desc.data(), (DWORD)desc.size());
    // Entries that are skipped do not make the call fail: four of the six are left out here and it
    // still answers TRUE.
    ASSERT_TRUE(InstallFactoryEasySets(hPrinter_, &f, (LPCWSTR)u"C:\\drv"));

    EASYSETLIST l = {};
    ASSERT_TRUE(LoadSharedEasySets(hPrinter_, &l));
    EXPECT_EQ(Names(l), (std::vector<W>{u"Standard colour/0", u"Eco/0"}));
    ASSERT_NE(l.pFirst, nullptr);
    // Refers into the list, so it must not be used after ClearEasySetList below.
    const EASYSETHEADER &h = l.pFirst->Header;
    EXPECT_EQ(W((const char16_t *)h.szComment), u"Everyday printing.\r\nTwo sides\\back");
    // The file gave an empty language. Such a preset is accepted and gets the language of the
    // display.
    EXPECT_EQ(W((const char16_t *)h.szLanguage), W((const char16_t *)GetUILangTag()));
    EXPECT_EQ(h.wBuiltIn, 1);
    ClearEasySetList(&l);

    // The default entry's settings are the printer's first settings.
    DWORD type = 0, need = 0;
    OEMDEV *first = new OEMDEV();
    // The buffer is exactly one record long, and the size reported back has to be the same, so a
    // stored record that is longer or shorter fails here.
    ASSERT_EQ(GetPrinterDataW(hPrinter_, (LPWSTR)u"EasySetFirstOEMDev", &type, (LPBYTE)first, sizeof(OEMDEV), &need),
              (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(need, sizeof(OEMDEV));
    EXPECT_EQ(first->nEasySetKind, 1);
    EXPECT_EQ(W((const char16_t *)first->szEasySetName), u"Standard colour");
    delete first;

    // A second call changes nothing, even with the presets gone.
    ASSERT_TRUE(SaveSharedEasySets(&l, hPrinter_));
    ASSERT_TRUE(InstallFactoryEasySets(hPrinter_, &f, (LPCWSTR)u"C:\\drv"));
    EXPECT_TRUE(Stored().empty());

    // Without the done mark the installation runs again; a description
    // without the section stores an empty list and marks the printer.
    ASSERT_EQ(DeletePrinterDataW(hPrinter_, (LPWSTR)u"SetEasySetPreset"), (DWORD)ERROR_SUCCESS);
    std::vector<uint8_t> none = zpdtest::CompileText("none.zpds", "@file = PDDEVDEP\n[Other] : entries\nA = \"a\"\n");
    ZpdAttachBuffer(&f, none.data(), (DWORD)none.size());
    ASSERT_TRUE(InstallFactoryEasySets(hPrinter_, &f, (LPCWSTR)u"C:\\drv"));
    DWORD done = 0;
    ASSERT_EQ(GetPrinterDataW(hPrinter_, (LPWSTR)u"SetEasySetPreset", &type, (LPBYTE)&done, 4, &need),
              (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(done, 1u);
}

// A damaged preset file is skipped and named; a damaged default preset
// leaves the printer on the driver's own default record.
TEST_F(EasySetDialogTest, DamagedFactoryPresetsAreSkippedAndNamed)
{
    using settingtest::PutFile;
    CreateDirectoryW((LPCWSTR)u"C:\\drv", NULL);
    const std::string good = factory::File("Good", "PD Driver", "", "", 2);
    // Position of the line break in front of the copies line. The damaged variants below are cut
    // or spliced here.
    const size_t copies = good.find("\r\nnCopies=");
    ASSERT_NE(copies, std::string::npos);
    std::string utf16;
    // The text is plain ASCII as far as the file is built here, so a zero byte after each
    // character gives little-endian UTF-16. The first three bytes, the UTF-8 mark, are dropped,
    // and the table puts the UTF-16 mark in front.
    for (char c : good.substr(3)) utf16 += std::string(1, c) + '\0';
    std::string lfOnly;
    for (char c : good)
        if (c != '\r') lfOnly += c;
    std::string random;
    // The bytes look random but come from a formula, so each run uses the same file: the first
    // byte is 13, the second (7919 + 13) % 251 = 151.
    for (int i = 0; i < 4000; i++) random += (char)((i * 7919 + 13) % 251);
    struct Case {
        const char *file;
        std::string bytes;
        // A piece of the message that must stand in the line naming this file. It ties each kind
        // of damage to its own reason, not just to being skipped.
        const char *words;
    } cases[] = {
        {"cut.zsf", good.substr(0, good.size() / 2 + 5), "cut short"},
        {"empty.zsf", "", "no settings"},
        {"random.zsf", random, "is skipped: line "},
        {"lf.zsf", lfOnly, "LF alone"},
        {"utf16.zsf", "\xFF\xFE" + utf16, "is skipped: line 1: "},
        {"zero.zsf", good.substr(0, copies) + "\r\nnCopies=0" + good.substr(good.find("\r\n", copies + 2)),
         "nCopies: 0 copies"},
        {"short.zsf", good.substr(0, copies + 2), "the file has no "},
        {"huge.zsf", good + std::string(1100000, ';') + "\r\n", "larger than a preset file"},
    };
    std::string desc = "@file = PDDEVDEP\n[EasySet] : entries\n";
    // The place in the table makes the key, P0 to P7, and the first file gets the star. The
    // default entry is therefore one of the damaged ones, which the last check of the test depends
    // on.
    for (const Case &c : cases) {
        const W path = settingtest::U((std::string("C:\\drv\\") + c.file).c_str());
        PutFile((LPCWSTR)path.c_str(), c.bytes);
        desc += std::string(&c == &cases[0] ? "*" : "") + "P" + std::to_string(&c - cases) + " = \"" + c.file +
                "\"\n";
    }
    PutFile((LPCWSTR)u"C:\\drv\\good.zsf", good);
    desc += "Good = \"good.zsf\"\n";
    std::vector<uint8_t> bin = zpdtest::CompileText("damaged.zpds", desc);
    ZPDFILE f;
    ZpdAttachBuffer(&f, bin.data(), (DWORD)bin.size());
    // Drops earlier output, so that the messages searched below come from this installation.
    PdClearDebugOutput();
    ASSERT_TRUE(InstallFactoryEasySets(hPrinter_, &f, (LPCWSTR)u"C:\\drv"));
    const std::u16string said = PdGetDebugOutput();
    std::string text;
    for (char16_t c : said) text += c < 0x80 ? (char)c : '?';
    for (const Case &c : cases) {
        const std::string named = std::string("EasySet preset file C:\\drv\\") + c.file + " is skipped: ";
        size_t at = text.find(named);
        ASSERT_NE(at, std::string::npos) << c.file << "\n" << text;
        // The search is held to the rest of this one line. Otherwise the words of another file's
        // message could satisfy the check.
        EXPECT_NE(text.substr(at, text.find('\n', at) - at).find(c.words), std::string::npos)
            << text.substr(at, text.find('\n', at) - at);
    }
    // The sound file must not be named in any message.
    EXPECT_EQ(text.find("good.zsf"), std::string::npos) << text;
    // Only the sound file became a preset; the damaged default gave the
    // printer no first settings, so it starts on the driver's own.
    EASYSETLIST l = {};
    ASSERT_TRUE(LoadSharedEasySets(hPrinter_, &l));
    EXPECT_EQ(Names(l), (std::vector<W>{u"Good/0"}));
    ClearEasySetList(&l);
    DWORD type = 0, need = 0;
    // Eight bytes are enough because the value must not exist. Were it there, the call would
    // answer that the buffer is too small, not that nothing was found.
    BYTE probe[8];
    EXPECT_EQ(GetPrinterDataW(hPrinter_, (LPWSTR)u"EasySetFirstOEMDev", &type, probe, sizeof probe, &need),
              (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_F(EasySetDialogTest, FactoryCommentEscapes)
{
    struct Case {
        const char16_t *in, *out;
        // The size counts the terminating zero. "abc" and the two characters of a line break need
        // six places with it, so with five the line break is left out whole instead of being
        // split, and the text ends there. The other cases show that an unknown escape loses its
        // backslash and that one at the very end is kept.
        DWORD cch;
    } cases[] = {
        {u"a\\nb", u"a\r\nb", 256},     {u"a\\\\b", u"a\\b", 256}, {u"a\\rb", u"ab", 256},
        {u"a\\xb", u"axb", 256},        {u"end\\", u"end\\", 256}, {u"abc\\nd", u"abc", 5},
    };
    for (const Case &c : cases) {
        WCHAR out[256];
        ConvertEasySetComment((LPCWSTR)c.in, out, c.cch);
        EXPECT_EQ(W((const char16_t *)out), W(c.out)) << zpdtest::Narrow((const WCHAR *)c.in);
    }
}

// ---- Edit Easy Set -------------------------------------------------------------------

class EasySetEditTest : public EasySetDialogTest {
protected:
    void SetUp() override
    {
        // The base comes first, since the text table changed below belongs to the model it sets
        // up.
        EasySetDialogTest::SetUp();
        PdTestFileDialogReset();
        // The description's count text of the dialog.
        for (CTRLTEXTTABLE *r = ui_->pCtrlText[CTRLTEXT_EDITEASYSET]; r->szKey[0]; r++)
            if (!strcmp(r->szKey, "EditEasy_Num")) {
                memset(r->szText, 0, sizeof r->szText);
                // Seven characters and the terminating zero, 16 bytes. With a known wording the
                // tests can compare the count line as a whole, such as "47 left".
                memcpy(r->szText, u"%d left", 16);
            }
    }
    void TearDown() override
    {
        PdTestFileDialogReset();
        EasySetDialogTest::TearDown();
    }
    // Default, two shared presets and two personal ones, stored.
    void Stock()
    {
        // Leaves "Shared 0", "Shared 1", "Mine 2" and "Mine 3" behind the Default. All three
        // stores are written, so that a test finds values to compare and not just a list in
        // memory.
        Fill(2, 2);
        ASSERT_TRUE(SaveSharedEasySets(&list_, hPrinter_));
        ASSERT_TRUE(SavePersonalEasySets(&list_, GetEasySetVendor(), kHostPrinter, kHostDriver));
        ASSERT_TRUE(SaveEasySetOrder(&list_, GetEasySetVendor(), kHostPrinter, kHostDriver));
    }
    // Every stored value of the presets, by name.
    std::map<W, std::vector<BYTE>> Store()
    {
        // The raw bytes, not the presets read from them, so a rewrite that happens to load the
        // same would still be seen. The key starts with "P:" for printer data and "U:" for the
        // user's registry key, which keeps equal value names apart.
        std::map<W, std::vector<BYTE>> out;
        const char16_t *names[] = {u"EasySetDataCnt", u"EasySetData0001", u"EasySetData0002"};
        for (const char16_t *n : names) {
            DWORD type = 0, need = 0;
            std::vector<BYTE> v(40000);
            if (GetPrinterDataW(hPrinter_, (LPWSTR)n, &type, v.data(), (DWORD)v.size(), &need) == ERROR_SUCCESS) {
                // The buffer is larger than the value; cutting it to the reported size keeps the
                // unused rest out of the comparison.
                v.resize(need);
                out[W(u"P:") + n] = v;
            }
        }
        WCHAR path[520];
        BuildEasySetUserPath(GetEasySetVendor(), kHostPrinter, kHostDriver, path, 520);
        HKEY k = NULL;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &k) == ERROR_SUCCESS) {
            for (DWORD i = 0;; i++) {
                WCHAR name[64];
                // Both sizes are read and overwritten by each RegEnumValueW call, so they are set
                // anew for every value. Otherwise the length of a short name would become the
                // limit for the next one.
                DWORD cch = 64, type = 0, cb = 40000;
                std::vector<BYTE> v(cb);
                if (RegEnumValueW(k, i, name, &cch, NULL, &type, v.data(), &cb) != ERROR_SUCCESS)
                    break;
                v.resize(cb);
                out[W(u"U:") + W((const char16_t *)name)] = v;
            }
            RegCloseKey(k);
        }
        return out;
    }
    static int Sel(HWND h) { return (int)SendDlgItemMessageW(h, IDC_EDITEASY_NUM_LIST, LB_GETCURSEL, 0, 0); }
    // A real click in the middle of the row, not LB_SETCURSEL, because a message that sets the
    // selection sends no notification to the dialog. The dialog reacts to leaving one entry for
    // another and may refuse it, so the row picked need not be the one selected afterwards.
    static void Pick(HWND h, int i)
    {
        HWND l = GetDlgItem(h, IDC_EDITEASY_NUM_LIST);
        RECT rc;
        SendMessageW(l, LB_GETITEMRECT, (WPARAM)i, (LPARAM)&rc);
        PdTestClick(l, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        PdTestPump();
    }
    static std::vector<W> Items(HWND h)
    {
        std::vector<W> out;
        HWND l = GetDlgItem(h, IDC_EDITEASY_NUM_LIST);
        for (int i = 0, n = (int)SendMessageW(l, LB_GETCOUNT, 0, 0); i < n; i++) {
            // Each row carries a pointer to its item, and the item points to the preset as the
            // dialog holds it. Names are thus read from the dialog's data and not from what is
            // drawn.
            const EASYSETLISTITEM *it = (const EASYSETLISTITEM *)SendMessageW(l, LB_GETITEMDATA, i, 0);
            out.push_back(it && it->pPreset ? W((const char16_t *)it->pPreset->Header.szName) +
                                                  (it->pPreset->bPersonal ? u"/1" : u"/0")
                                            : W(u"?"));
        }
        return out;
    }
    void Click(HWND h, int id)
    {
        PdTestClickControl(GetDlgItem(h, id));
        PdTestPump();
    }
};

// Moves, renames, exports, deletes and imports in one session and then cancels. The raw store, the
// sheet's list and the sheet's record must all be what they were, so the dialog has to do its
// editing on copies.
TEST_F(EasySetEditTest, CancelAfterEveryKindOfEditLeavesTheStoreByteForByte)
{
    Stock();
    Admin(TRUE);
    // A favourite file of this driver and display language.
    std::string file = factory::File("File preset", "PD Driver", zpdtest::Narrow(GetUILangTag()).c_str(), "x", 3);
    // The system line is added behind the version line; 14 is the length of that line with its
    // line break.
    file.replace(file.find("versionnum=1\r\n"), 14, "versionnum=1\r\nsystem=\"Windows NT x64\"\r\n");
    settingtest::PutFile((LPCWSTR)u"C:\\in.ZSF", file);
    const auto before = Store();
    ASSERT_FALSE(before.empty());
    const std::vector<W> names = Names(list_);
    // The page first: opening it loads the sheet's lists into the record.
    ASSERT_NE(Page(), nullptr);
    // Taken after the page exists, so that what the page itself loads into the record does not
    // count as a change made by the dialog.
    const std::vector<BYTE> live((BYTE *)sheet_->Oem(), (BYTE *)sheet_->Oem() + sizeof(OEMDEV));
    Open(IDC_EASYSETEDIT, [&](HWND h) {
        EXPECT_EQ(Items(h), (std::vector<W>{u"Default/0", u"Shared 0/0", u"Shared 1/0", u"Mine 2/1", u"Mine 3/1"}));
        // Up and Down on the third entry.
        Pick(h, 2);
        EXPECT_EQ(Text(h, IDC_SAVEEASY_NAME_EDIT), u"Shared 1");
        // "Shared 1" goes from place 2 to 1, and the two steps down bring it to 3, past "Mine 2".
        // Shared and personal presets may be mixed freely.
        Click(h, IDC_EDITEASY_UP);
        EXPECT_EQ(Sel(h), 1);
        Click(h, IDC_EDITEASY_DOWN);
        Click(h, IDC_EDITEASY_DOWN);
        EXPECT_EQ(Items(h), (std::vector<W>{u"Default/0", u"Shared 0/0", u"Mine 2/1", u"Shared 1/0", u"Mine 3/1"}));
        // Rename, then export through the file dialog: the file holds the
        // committed name.
        TypeInto(h, IDC_SAVEEASY_NAME_EDIT, u"Renamed");
        // The file dialog is modal, so its answer is queued before the click that opens it; the
        // same holds for the Yes to the delete question below.
        PdTestQueueFileDialogAnswer((LPCWSTR)u"C:\\out.ZSF");
        Click(h, IDC_EDITEASY_EXPORT);
        EXPECT_NE(settingtest::GetFile((LPCWSTR)u"C:\\out.ZSF").find("name=\"Renamed\""), std::string::npos);
        // Delete the last entry, answering Yes.
        Pick(h, 4);
        PdQueueMessageBoxAnswer(IDYES);
        Click(h, IDC_EDITEASY_DEL);
        EXPECT_EQ(Items(h).size(), 4u);
        // With the last of five entries gone the selection moves to the new last one, index 3.
        EXPECT_EQ(Sel(h), 3);
        // Import a file chosen in the dialog: a new personal entry of the
        // file's name at the end, selected.
        PdTestQueueFileDialogAnswer((LPCWSTR)u"C:\\in.ZSF");
        Click(h, IDC_EDITEASY_IMPORT);
        EXPECT_EQ(Items(h).back(), u"File preset/1");
        EXPECT_EQ(Sel(h), 4);
        EXPECT_TRUE(PdTestCaptureWindow(h, STORES_PICTURE_DIR "/edit_easyset.png"));
        Click(h, IDCANCEL);
    });
    EXPECT_TRUE(Closed());
    EXPECT_EQ(Store(), before);
    EXPECT_EQ(Names(list_), names);
    EXPECT_EQ(std::vector<BYTE>((BYTE *)sheet_->Oem(), (BYTE *)sheet_->Oem() + sizeof(OEMDEV)), live);
}

// Export and Import through the preset-file dialog as a person uses it: the
// name typed without extension gets ".ZSF"; the export shows the preset's
// name and comment read-only; choosing the file for an import shows the
// name and comment of its header, which the new personal preset takes; the
// name of a personal favourite of the list is refused, a shared one's is
// taken (the store tells the two kinds apart).
TEST_F(EasySetEditTest, ExportAndImportThroughThePresetFileDialog)
{
    Fill(1, 1);
    static const BYTE kNoRestore[RESTORE_FLAGS] = {0};
    // Made from the sheet's record and not by Fill, so the exported file holds real settings and
    // can be imported again further down.
    EASYSETPRESET *made = BuildEasySetPreset((LPCWSTR)u"Team", (LPCWSTR)u"for the team", kNoRestore, 0, 0, 0,
                                             hPrinter_, kHostPrinter, sheet_->Oem(), nullptr);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(AppendEasySet(&list_, made, FALSE));
    ASSERT_TRUE(SaveSharedEasySets(&list_, hPrinter_));
    ASSERT_TRUE(SavePersonalEasySets(&list_, GetEasySetVendor(), kHostPrinter, kHostDriver));
    Admin(TRUE);
    W exportName, exportComment;
    bool readOnly = false;
    // The script for the file dialog is a plain function without captures, so the places for its
    // three findings travel through the one pointer it is given.
    std::tuple<W *, W *, bool *> seen(&exportName, &exportComment, &readOnly);
    Open(IDC_EASYSETEDIT, [&](HWND h) {
        EXPECT_EQ(Items(h), (std::vector<W>{u"Default/0", u"Shared 0/0", u"Mine 1/1", u"Team/0"}));
        Pick(h, 3);
        // Registered before the export is clicked, since it applies to the next dialog that opens.
        PdTestOnNextDialog(
            [](HWND file, void *p) {
                auto *seen = (std::tuple<W *, W *, bool *> *)p;
                // The preset's name and comment sit in a child panel of the file dialog. It is
                // found by looking through the direct children for the one that holds the name
                // field.
                HWND panel = FindWindowExW(file, nullptr, nullptr, nullptr);
                for (; panel && !GetDlgItem(panel, IDC_SAVEEASY_NAME_EDIT); panel = FindWindowExW(file, panel, nullptr, nullptr)) {
                }
                ASSERT_NE(panel, nullptr);
                *std::get<0>(*seen) = Text(panel, IDC_SAVEEASY_NAME_EDIT);
                *std::get<1>(*seen) = Text(panel, IDC_COMMENT);
                *std::get<2>(*seen) = (GetWindowLongW(GetDlgItem(panel, IDC_SAVEEASY_NAME_EDIT), GWL_STYLE) & ES_READONLY) != 0;
                PdTestCaptureWindow(file, STORES_PICTURE_DIR "/easyset_export.png");
                SetFocus(GetDlgItem(file, IDC_BBACKCOVER));  // the file-name field
                PdTestType((LPCWSTR)u"C:\\team");
                PdTestClickControl(GetDlgItem(file, IDOK));
            },
            &seen);
        Click(h, IDC_EDITEASY_EXPORT);
        EXPECT_NE(settingtest::GetFile((LPCWSTR)u"C:\\team.ZSF").find("Team"), std::string::npos);
        // Under the name of the personal "Mine 1" it is refused.
        std::string text = settingtest::GetFile((LPCWSTR)u"C:\\team.ZSF");
        const size_t at = text.find("name=\"Team\"");
        ASSERT_NE(at, std::string::npos);
        // The 11 characters are name="Team" with both quotation marks. The file now bears the name
        // of a personal preset already in the list.
        text.replace(at, 11, "name=\"Mine 1\"");
        settingtest::PutFile((LPCWSTR)u"C:\\mine.ZSF", text);
        // Empties the box log, so that box 0 below is the one shown by this import.
        PdMessageBoxReset();
        PdTestQueueFileDialogAnswer((LPCWSTR)u"C:\\mine.ZSF");
        Click(h, IDC_EDITEASY_IMPORT);
        // The last entry is still the shared "Team", so the refused import added nothing.
        EXPECT_EQ(Items(h).back(), u"Team/0");
        ASSERT_GE(PdGetMessageBoxCount(), 1u);
        PDMESSAGEBOXLOG b;
        ASSERT_TRUE(PdGetMessageBox(0, &b));
        EXPECT_EQ(W((const char16_t *)b.pText), Row(31));
        // Under the shared "Team"'s name it is taken, a personal "Team".
        PdMessageBoxReset();
        PdTestQueueFileDialogAnswer((LPCWSTR)u"C:\\team.ZSF");
        Click(h, IDC_EDITEASY_IMPORT);
        EXPECT_EQ(Items(h).back(), u"Team/1");
        EXPECT_EQ(Text(h, IDC_COMMENT), u"for the team");
        EXPECT_EQ(PdGetMessageBoxCount(), 0u);
        Click(h, IDCANCEL);
    });
    EXPECT_EQ(exportName, u"Team");
    EXPECT_EQ(exportComment, u"for the team");
    EXPECT_TRUE(readOnly);
}

// Starts as Default, Shared 0, Shared 1, Mine 2, Mine 3. "Mine 2" goes up two places to index 1
// and is renamed, which pushes "Shared 1" to index 3, where it is made personal.
TEST_F(EasySetEditTest, OkRebuildsTheListInTheDialogsOrderAndStoresIt)
{
    Stock();
    Admin(TRUE);
    Open(IDC_EASYSETEDIT, [&](HWND h) {
        Pick(h, 3);
        Click(h, IDC_EDITEASY_UP);
        Click(h, IDC_EDITEASY_UP);
        TypeInto(h, IDC_SAVEEASY_NAME_EDIT, u"First mine");
        // Sharing off for the shared preset now in fourth place.
        Pick(h, 3);
        EXPECT_EQ(Text(h, IDC_SAVEEASY_NAME_EDIT), u"Shared 1");
        PdTestToggleCheck(GetDlgItem(h, IDC_SAVEEASY_SHARING), nullptr);
        PdTestPump();
        Click(h, IDOK);
    });
    EXPECT_TRUE(Closed());
    const std::vector<W> want{u"Default/0", u"First mine/1", u"Shared 0/0", u"Shared 1/1", u"Mine 3/1"};
    EXPECT_EQ(Names(list_), want);
    // Read back: the order values put the stored presets in the same order.
    EASYSETLIST l = {};
    LoadSharedEasySets(hPrinter_, &l);
    LoadPersonalEasySets(GetEasySetVendor(), kHostPrinter, kHostDriver, &l);
    EASYSETORDER order = {};
    ASSERT_TRUE(LoadEasySetOrder(GetEasySetVendor(), kHostPrinter, kHostDriver, &order));
    SortEasySetList(&order, &l);
    EXPECT_EQ(Names(l), (std::vector<W>{u"First mine/1", u"Shared 0/0", u"Shared 1/1", u"Mine 3/1"}));
    ClearEasySetList(&l);
}

TEST_F(EasySetEditTest, NamesDefaultPresetAndTheCountFollowTheRules)
{
    // The Default and two personal presets. An administrator may have 30 shared and 20 personal,
    // 50 in all, less these three: 47. Another user can add personal ones alone: 20 less 2 is 18.
    Fill(0, 2);
    struct Case {
        BOOL admin;
        const char16_t *count;
    } cases[] = {{TRUE, u"47 left"}, {FALSE, u"18 left"}};
    for (const Case &c : cases) {
        Admin(c.admin);
        Open(IDC_EASYSETEDIT, [&](HWND h) {
            EXPECT_EQ(Text(h, IDC_EDITEASY_NUM), c.count);
            // The Default preset: moved, exported, never renamed or deleted.
            Pick(h, 0);
            EXPECT_FALSE(Enabled(h, IDC_SAVEEASY_NAME_EDIT));
            EXPECT_FALSE(Enabled(h, IDC_EDITEASY_DEL));
            EXPECT_FALSE(Enabled(h, IDC_EDITEASY_OPTION));
            EXPECT_FALSE(Enabled(h, IDC_SAVEEASY_SHARING));
            EXPECT_TRUE(Enabled(h, IDC_EDITEASY_EXPORT));
            EXPECT_FALSE(Enabled(h, IDC_EDITEASY_UP));
            EXPECT_TRUE(Enabled(h, IDC_EDITEASY_DOWN));
            // A personal preset renamed to its neighbour's name is kept
            // when it is left; an empty name locks the list and OK.
            Pick(h, 1);
            // An empty name is caught while typing: neither another entry nor OK can be chosen
            // until there is a name again.
            TypeInto(h, IDC_SAVEEASY_NAME_EDIT, u"");
            EXPECT_FALSE(Enabled(h, IDC_EDITEASY_NUM_LIST));
            EXPECT_FALSE(Enabled(h, IDOK));
            // The neighbour's name unlocks list and OK, since a duplicate is looked for when the
            // entry is left, not at each key.
            TypeInto(h, IDC_SAVEEASY_NAME_EDIT, u"Mine 1");
            EXPECT_TRUE(Enabled(h, IDC_EDITEASY_NUM_LIST));
            EXPECT_TRUE(Enabled(h, IDOK));
            // The box count is not reset between the two cases, so the check compares with the
            // number before the click.
            const DWORD boxes = PdGetMessageBoxCount();
            Pick(h, 2);
            EXPECT_EQ(PdGetMessageBoxCount(), boxes + 1);
            EXPECT_EQ(BoxCaption(boxes), Row(1));
            // The click on entry 2 was refused, and the selection is back on the entry with the
            // duplicate name.
            EXPECT_EQ(Sel(h), 1);
            EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_SAVEEASY_NAME_EDIT));
            // Cancel drops the rename, so the second case finds the same list as the first.
            Click(h, IDCANCEL);
        });
    }
}

TEST_F(EasySetEditTest, OptionOfTheSelectedPresetIsKeptOnItsCopy)
{
    Fill(1, 0);
    Admin(TRUE);
    Open(IDC_EASYSETEDIT, [&](HWND h) {
        Pick(h, 1);
        // The Option dialog opens on top of the Edit dialog and needs a script of its own,
        // registered before the click. It presses OK there, and the outer script then presses OK
        // in the Edit dialog; the flags reach the sheet's list after both.
        Script opt{[&](HWND o) {
            Click(o, IDC_EASYOPT_SELECTALL);
            Click(o, IDOK);
        }};
        PdTestOnNextDialog(RunScript, &opt);
        Click(h, IDC_EDITEASY_OPTION);
        EXPECT_TRUE(opt.ran);
        Click(h, IDOK);
    });
    ASSERT_TRUE(Closed());
    const EASYSETPRESET *p = list_.pFirst->pNext;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<BYTE>(p->Header.byRestore, p->Header.byRestore + 8),
              (std::vector<BYTE>{1, 1, 1, 1, 1, 1, 1, 0}));
}

// ---- the settings viewer --------------------------------------------------------------

TEST_F(EasySetEditTest, ViewerRowsOfThePresetOnItsTabs)
{
    Fill(0, 0);
    OEMDEV *o = sheet_->Oem();
    // The record is given values that can be recognised, the preset is made from it, and the
    // copies and the watermark are then set back. What the viewer shows of them must therefore
    // come from the preset.
    o->nCopies = 7;
    o->bWmk = 1;
    // Five characters and the terminating zero, 12 bytes.
    memcpy(o->WmkInfo.szWmkTitle, u"Draft", 12);
    o->WmkInfo.crColor = 0x00202040;
    o->dwStartNumber = 42;
    o->bDigit = 0;
    static const BYTE kNone[8] = {0};
    EASYSETPRESET *p = BuildEasySetPreset(u"Viewed", nullptr, kNone, 0, 0, 0, hPrinter_, kHostPrinter, o, &sheet_->ctx);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(AppendEasySet(&list_, p, TRUE));
    o->nCopies = 1;
    o->bWmk = 0;
    Admin(TRUE);
    Open(IDC_EASYSETEDIT, [&](HWND h) {
        Click(h, IDC_SETTING_LIST);
        HWND lv = GetDlgItem(h, IDC_COMMENT_LIST), tab = GetDlgItem(h, IDC_SETTING_LIST_TAB);
        EXPECT_TRUE(IsWindowVisible(lv));
        EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 7);
        Pick(h, 1);
        // Reads one cell. LVM_GETITEMTEXTW takes the row as its parameter and the column from
        // iSubItem.
        auto cell = [&](int r, int c) {
            WCHAR t[100] = {};
            LVITEMW it = {};
            it.iSubItem = c;
            it.pszText = t;
            it.cchTextMax = 100;
            SendMessageW(lv, LVM_GETITEMTEXTW, (WPARAM)r, (LPARAM)&it);
            return W((const char16_t *)t);
        };
        // Basic tab: the copies of the preset, not of the sheet.
        bool copies = false;
        for (int r = 0, n = (int)SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0); r < n; r++)
            copies |= cell(r, 1) == u"7";
        EXPECT_TRUE(copies);
        // The Overlay tab, clicked: watermark title and text density.
        RECT rc;
        // The tabs count from zero, so 4 is the fifth one.
        SendMessageW(tab, TCM_GETITEMRECT, 4, (LPARAM)&rc);
        PdTestClick(tab, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        PdTestPump();
        EXPECT_EQ(cell(0, 1), u"Draft");
        // The density is worked out from the watermark's colour: 0x00202040 has 0x40, or 64, in
        // its lowest byte, the red part, and 255 - 64 = 191.
        EXPECT_EQ(cell(4, 1), u"191");
        // The distribution number without digits setting: eight places.
        int n = (int)SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0);
        bool numbered = false;
        for (int r = 0; r < n; r++)
            numbered |= cell(r, 2) == u"00000042";
        // The row depends on the model's copy protection. Comparing with the capability keeps the
        // test right for a model that has it and for one that does not.
        EXPECT_EQ(numbered, model_.pFeatureSet->caps.bCopyProtect != 0);
        // The date and page stamps of the untouched record: all pages, top
        // left, front and back covers (what the job prints for them).
        ASSERT_TRUE(model_.pFeatureSet->caps.bDateTimePage) << "the sample has the stamps";
        std::vector<W> values;
        for (int r = 0; r < n; r++)
            values.push_back(cell(r, 1));
        auto has = [&](const char16_t *v) { return std::find(values.begin(), values.end(), W(v)) != values.end(); };
        EXPECT_TRUE(has(u"All Pages"));
        EXPECT_TRUE(has(u"Top Left"));
        EXPECT_TRUE(has(u"Front and Back Covers"));
        EXPECT_FALSE(has(u"First Page Only"));
        EXPECT_FALSE(has(u"Not on Cover"));
        // Separators: hyphens in the used columns only (the labels of the
        // first column are not in the sample description).
        std::vector<bool> used(3, false);
        std::vector<int> seps;
        for (int r = 0; r < n; r++) {
            LVITEMW it = {};
            it.mask = LVIF_PARAM;
            it.iItem = r;
            SendMessageW(lv, LVM_GETITEMW, 0, (LPARAM)&it);
            // A parameter of 1 marks a separator row. These are set aside, so that their hyphens
            // do not make an otherwise empty column count as used.
            if (it.lParam == 1) {
                seps.push_back(r);
                continue;
            }
            for (int c = 0; c < 3; c++)
                used[c] = used[c] || !cell(r, c).empty();
        }
        ASSERT_EQ(seps.size(), 2u);
        for (int r : seps)
            for (int c = 0; c < 3; c++)
                EXPECT_EQ(cell(r, c), used[c] ? W(60, u'-') : W()) << "column " << c;
        const char *png = STORES_PICTURE_DIR "/edit_easyset_viewer.png";
        EXPECT_TRUE(PdTestCaptureWindow(h, png));
        {
            // The preview of the chosen preset: framed, an upright sheet.
            const uifx::PngRegion pv(png, h, GetDlgItem(h, IDC_PREVIEW));
            ASSERT_TRUE(pv.Loaded());
            // One pixel in from the left edge, halfway down: the frame of the preview.
            EXPECT_EQ(pv.At(1, pv.H() / 2), GetSysColor(COLOR_BTNSHADOW));
            const RECT sheet = pv.OpenWhiteBox();
            EXPECT_GT(sheet.bottom - sheet.top, sheet.right - sheet.left);
            // The white sheet must fill at least a third of the preview's height, so a tiny
            // drawing does not pass.
            EXPECT_GE((sheet.bottom - sheet.top) * 3, pv.H()) << "the sheet's height";
            EXPECT_LT(pv.SolidBoxShare(RGB(0, 0, 0)), 5) << "no black box";
            // The chosen preset's row shows its icon left of its name on the
            // highlight.
            HWND list = GetDlgItem(h, IDC_EDITEASY_NUM_LIST);
            RECT row = {};
            SendMessageW(list, LB_GETITEMRECT, SendMessageW(list, LB_GETCURSEL, 0, 0), (LPARAM)&row);
            // LB_GETITEMRECT answers in the list's own coordinates; the region is given in screen
            // coordinates, so the row is converted first.
            MapWindowPoints(list, nullptr, (POINT *)&row, 2);
            const uifx::PngRegion sel(png, h, row);
            const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
            EXPECT_EQ(sel.At(sel.W() - 2, sel.H() / 2), hl) << "the chosen row";
            // The box around all pixels that are neither highlight nor white. White is left out so
            // that the name's text does not stretch the box.
            const RECT icon = sel.BoxOf([hl](COLORREF c) { return c != hl && c != RGB(255, 255, 255); });
            EXPECT_GE(icon.right - icon.left, 8) << "the row's icon";
            EXPECT_LT(icon.right, 2 * sel.H() + 4) << "the icon at the row's left";
        }
        Click(h, IDCANCEL);
    });
}

// The value is divided by the scale and zeroes at the end are dropped, with the point if nothing
// is left behind it: 8270 / 1000 is "8.27" and 1100 / 100 is "11". The sign is kept when the whole
// part is zero, as in "-0.5".
TEST(EasySetViewer, TrimmedDecimals)
{
    struct Case {
        LONG v, scale;
        const char16_t *want;
    } cases[] = {{2159, 10, u"215.9"}, {2794, 10, u"279.4"}, {2100, 10, u"210"},
                 {8270, 1000, u"8.27"}, {-5, 10, u"-0.5"},  {1100, 100, u"11"}};
    for (const Case &c : cases) {
        WCHAR out[32];
        FormatTrimmedDecimal(c.v, c.scale, out, 32);
        EXPECT_EQ(W((const char16_t *)out), W(c.want));
    }
}

// Labels live in one table shared by all callers, from loading to freeing. Keys are found in any
// letter case, and an unknown key, or any key after the table is freed, gives an empty text
// instead of an error.
TEST_F(EasySetDialogTest, ViewerLabelsComeFromTheDescription)
{
    std::vector<uint8_t> desc = zpdtest::ReadBytes(std::string(PD_BIN_DIR) + "/PDDEVDEP.ZPD");
    ZPDFILE f;
    ZpdAttachBuffer(&f, desc.data(), (DWORD)desc.size());
    LoadEasySetLabelsFrom(&f);
    WCHAR t[260];
    GetEasySetLabel("es_copies", t);
    EXPECT_EQ(W((const char16_t *)t), u"Copies");
    GetEasySetLabel("ES_NoSuchRow", t);
    EXPECT_EQ(W((const char16_t *)t), u"");
    FreeEasySetLabels();
    GetEasySetLabel("ES_Copies", t);
    EXPECT_EQ(W((const char16_t *)t), u"");
}

// ---- the viewer's rows, model by model ------------------------------------------------

namespace esdlg_test {

// Every row key of the viewer, each its own label, so that a row's text
// names the row.
const char *const kRowKeys[] = {
    "ES_Orientation", "ES_Portrait", "ES_Landscape", "ES_PaperSize", "ES_OutPaperSize", "ES_Zoom", "ES_ZoomAuto",
    "ES_ZoomManual", "ES_InTray", "ES_MediaType", "ES_MediaWeight", "ES_MediaColor", "ES_MediaPrePunched",
    "ES_Copies", "ES_Collate", "ES_JobOffset", "ES_PaperOption1", "ES_PaperOption2", "ES_Nup", "ES_NupStyle",
    "ES_BorderLine", "ES_AdhesiveBind", "ES_PosterMarginLine", "ES_Combination", "ES_Rotate180",
    "ES_SaveBlankPaper", "ES_Chapter", "ES_ChapterText", "ES_DoubleSides", "ES_BookletBinding",
    "ES_BookletBorder", "ES_BindingEdge", "ES_BindingShift", "ES_BindShift_Mode", "ES_BindShift_Auto",
    "ES_BindShift_Parallel", "ES_BindShift_Unit", "ES_BindShift_Inch", "ES_BindShift_MM", "ES_BindShift_Front",
    "ES_BindShift_Back", "ES_BindShift_Same", "ES_ImageShift", "ES_ImgShiftMFP_Setup", "ES_ImgShiftMFP_Printer",
    "ES_ImgShiftMFP_Driver", "ES_ImgShiftMFP_Unit", "ES_ImgShiftMFP_Inch", "ES_ImgShiftMFP_MM",
    "ES_ImgShiftMFP_Front", "ES_ImgShiftMFP_FrontR", "ES_ImgShiftMFP_FrontL", "ES_ImgShiftMFP_FrontB",
    "ES_ImgShiftMFP_FrontT", "ES_ImgShiftMFP_Back", "ES_ImgShiftMFP_BackR", "ES_ImgShiftMFP_BackL",
    "ES_ImgShiftMFP_BackB", "ES_ImgShiftMFP_BackT", "ES_ImgShiftMFP_Auto", "ES_PrintPositionSetting",
    "ES_PrnPos_TopEdge", "ES_PrnPos_Center", "ES_PrnPos_BackEdge", "ES_Staple", "ES_HolePunch", "ES_Folding",
    "ES_CenterStaple", "ES_CenterErase", "ES_Trim", "ES_DivideOutput", "ES_DivideFinish", "ES_OutputTray",
    "ES_OutputOrder", "ES_PaperArrangement", "ES_PileMode", "ES_Tandem", "ES_PerfectBinding", "ES_PBCoverMode",
    "ES_PBCoverTray", "ES_PBCoverDuplex", "ES_PBCoverTriming", "ES_PBSpinWidth", "ES_TABImageShift",
    "ES_TABImageShiftValue", "ES_FrontCover", "ES_FCoverTray", "ES_BackCover", "ES_BCoverTray",
    "ES_PIFrontCover", "ES_PIBackCover", "ES_PerPageSetting", "ES_PerPage_WidthData", "ES_PerPage_NoData",
    "ES_OHP_Interleave", "ES_OHPIntTray", "ES_Watermark", "ES_WM_String", "ES_WM_Font", "ES_WM_Style",
    "ES_WM_TextDensity", "ES_WM_Size", "ES_WM_Box", "ES_WM_Position", "ES_WM_Pos_X", "ES_WM_Pos_Y",
    "ES_WM_Angle", "ES_WM_Transparent", "ES_WM_FirstPage", "ES_WM_Repeat", "ES_Ovl_Create", "ES_Overlay",
    "ES_Ovl_Pages", "ES_Ovl_Placement", "ES_Numbering", "ES_NME_Type", "ES_NME_PagetoPrint",
    "ES_NME_StartNumber", "ES_NME_Density", "ES_CopyProtect", "ES_CPE_PrintItem", "ES_CPE_String",
    "ES_CPE_DateTime", "ES_CPE_SerialNumber", "ES_CPE_DistributionNumber", "ES_CPE_StartNumber",
    "ES_CPE_JobNumber", "ES_CPE_TextSize", "ES_CPE_TextAngle", "ES_CPE_CompositeMethod", "ES_CPE_CopyProtect",
    "ES_CPE_Stamp", "ES_CPE_CP_Effect", "ES_CPE_CP_Placement", "ES_CPE_CP_Pattern", "ES_CPE_SS_Placement",
    "ES_DPE_DateTime", "ES_DPE_DateTimeFormat", "ES_DPE_DateTimePagetoPrint", "ES_DPE_DateTimePosition",
    "ES_DPE_PageNumber", "ES_DPE_PageNumStartPage", "ES_DPE_PageNumStartNum", "ES_DPE_PageNumPrintCover",
    "ES_DPE_PageNumPosition", "ES_WMList", "ES_WM_Sharing", "ES_OvlList", "ES_Smoothing", "ES_Dnst_TonerSave",
    "ES_Dnst_DraftPrint", "ES_ColorAdjustment", "ES_Dnst_Density", "ES_ColAdj_Brightness", "ES_ColAdj_Contrast",
    "ES_Resolution", "ES_Pattern", "ES_ImageCompression", "ES_ColorSeparation", "ES_EdgeType", "ES_EdgeType_op",
    "ES_Thinning", "ES_Thinning_op", "ES_PrintWithBlack", "ES_FontSetting", "ES_FontDownload",
    "ES_FontSubstitute", "ES_FontSubTable", "ES_OverlayForPPT", "ES_RectOutMode",
};

// Compiles a description in which each label is its own key. With it loaded, the text of a viewer
// row is the key it was made from, so a test can check which rows appear without depending on
// wording.
std::vector<uint8_t> KeyLabels()
{
    std::string t = "@file = PDDEVDEP\n[Easy_ShowSetting] : entries\n";
    for (const char *k : kRowKeys)
        t += std::string(k) + " = \"" + k + "\"\n";
    return zpdtest::CompileText("eslabels.zpds", t);
}

struct ViewRow {
    std::string text, v1, v2; // the row's own text and its two values
    // The image is 1 for an empty box and 2 for a ticked one; Keys turns these into "[ ]" and
    // "[x]" and adds nothing for other values. The indent is the row's level below its heading.
    int image = 0, indent = 0;
    bool separator = false;
};

// Turns characters outside ASCII into question marks, so results can be compared and printed as
// plain strings.
std::string Narrow16(const W &s)
{
    std::string o;
    for (char16_t c : s)
        o += c < 0x80 ? (char)c : '?';
    return o;
}

std::vector<ViewRow> ReadRows(HWND lv)
{
    std::vector<ViewRow> out;
    for (int r = 0, n = (int)SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0); r < n; r++) {
        ViewRow row;
        // Lets the column number choose the field of the row to fill.
        std::string *cols[3] = {&row.text, &row.v1, &row.v2};
        for (int c = 0; c < 3; c++) {
            WCHAR t[300] = {};
            LVITEMW it = {};
            it.iSubItem = c;
            it.pszText = t;
            it.cchTextMax = 300;
            SendMessageW(lv, LVM_GETITEMTEXTW, (WPARAM)r, (LPARAM)&it);
            *cols[c] = Narrow16((const char16_t *)t);
        }
        LVITEMW it = {};
        it.mask = LVIF_PARAM | LVIF_IMAGE | LVIF_INDENT;
        it.iItem = r;
        SendMessageW(lv, LVM_GETITEMW, 0, (LPARAM)&it);
        row.image = it.iImage;
        row.indent = it.iIndent;
        row.separator = it.lParam == 1;
        out.push_back(row);
    }
    return out;
}

// The rows as "text" (separators "--"), with "[ ]" or "[x]" for a box.
std::vector<std::string> Keys(const std::vector<ViewRow> &rows)
{
    std::vector<std::string> out;
    for (const ViewRow &r : rows)
        out.push_back(r.separator ? "--" : r.text + (r.image == 1 ? "[ ]" : r.image == 2 ? "[x]" : ""));
    return out;
}

// Returns the first row with this text, or null, which the tests also use to show that a row is
// missing. The pointer goes into the vector, so it is of no use once rows has been filled again.
const ViewRow *Find(const std::vector<ViewRow> &rows, const std::string &key)
{
    for (const ViewRow &r : rows)
        if (r.text == key)
            return &r;
    return nullptr;
}

// The display name of a built-in list's row, as the description gave it.
std::string BuiltinName(PDUIMODEL *ui, int list, LONG id)
{
    // The rows are blocks of cbRow bytes, and a zero in byte 4 ends the list. The id lies at byte
    // 36 and is copied out because nothing here ensures that it is aligned. An id that is not
    // found gives an empty string.
    const OPTLIST &l = ui->OptList[list];
    for (const BYTE *r = l.pRows; r && r[4]; r += l.cbRow) {
        LONG v;
        memcpy(&v, r + 36, 4);
        if (v == id) {
            WCHAR n[49] = {};
            GetRowName(r, n);
            return Narrow16((const char16_t *)n);
        }
    }
    return "";
}

} // namespace esdlg_test

// The sample's labels: every row the viewer asks for has one, a row is
// not labelled with its key, and the rows a person meets on the tabs read
// what they show.
TEST_F(EasySetDialogTest, TheSampleLabelsEveryRowOfTheViewer)
{
    using namespace esdlg_test;
    std::vector<uint8_t> desc = zpdtest::ReadBytes(std::string(PD_BIN_DIR) + "/PDDEVDEP.ZPD");
    ZPDFILE f;
    ZpdAttachBuffer(&f, desc.data(), (DWORD)desc.size());
    LoadEasySetLabelsFrom(&f);
    WCHAR t[260];
    for (const char *k : kRowKeys) {
        GetEasySetLabel(k, t);
        const std::string label = Narrow16(W((const char16_t *)t));
        EXPECT_FALSE(label.empty()) << k;
        EXPECT_NE(label, k);
    }
    const struct {
        const char *key;
        const char16_t *label;
    } kSome[] = {{"ES_Nup", u"Pages per Sheet"},   {"ES_NupStyle", u"Page Order"}, {"ES_Staple", u"Staple"},
                 {"ES_FrontCover", u"Front Cover"}, {"ES_Smoothing", u"Smoothing"}, {"ES_OverlayForPPT", u"Remove the Presentation Background"}};
    for (const auto &c : kSome) {
        GetEasySetLabel(c.key, t);
        EXPECT_EQ(W((const char16_t *)t), W(c.label)) << c.key;
    }
    // Frees the shared label table, so the sample's texts do not stay behind for other tests.
    FreeEasySetLabels();
}

// The viewer with the sample's own labels, tab by tab: every row a person
// reads is labelled, and by a word, not by its key.
TEST_F(EasySetEditTest, TheViewerLabelsEveryRowOnAllSevenTabsWithTheSampleTexts)
{
    using namespace esdlg_test;
    Fill(0, 0);
    static const BYTE kNone[8] = {0};
    OEMDEV *o = sheet_->Oem();
    // With watermark and copy protection on, their rows are there to be checked for labels as
    // well.
    o->bWmk = 1;
    o->bCopyProtect = 1;
    EASYSETPRESET *p = BuildEasySetPreset(u"Viewed", nullptr, kNone, 0, 0, 0, hPrinter_, kHostPrinter, o, &sheet_->ctx);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(AppendEasySet(&list_, p, TRUE));
    Admin(TRUE);
    std::vector<uint8_t> desc = zpdtest::ReadBytes(std::string(PD_BIN_DIR) + "/PDDEVDEP.ZPD");
    ZPDFILE f;
    ZpdAttachBuffer(&f, desc.data(), (DWORD)desc.size());
    std::vector<std::vector<ViewRow>> tabs;
    Open(IDC_EASYSETEDIT, [&](HWND h) {
        Click(h, IDC_SETTING_LIST);
        // Loaded once the viewer is open and before the entry is picked, so the rows filled from
        // then on use these labels.
        LoadEasySetLabelsFrom(&f);
        HWND lv = GetDlgItem(h, IDC_COMMENT_LIST), tab = GetDlgItem(h, IDC_SETTING_LIST_TAB);
        Pick(h, 1);
        for (int t = 0; t < 7; t++) {
            RECT rc;
            SendMessageW(tab, TCM_GETITEMRECT, t, (LPARAM)&rc);
            PdTestClick(tab, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
            PdTestPump();
            tabs.push_back(ReadRows(lv));
        }
        Click(h, IDCANCEL);
    });
    ASSERT_EQ(tabs.size(), 7u);
    for (size_t t = 0; t < tabs.size(); t++) {
        SCOPED_TRACE("tab " + std::to_string(t));
        EXPECT_FALSE(tabs[t].empty());
        for (const ViewRow &r : tabs[t]) {
            if (r.separator)
                continue;
            EXPECT_FALSE(r.text.empty()) << "an unlabelled row: " << r.v1 << " / " << r.v2;
            EXPECT_NE(r.text.compare(0, 3, "ES_"), 0) << r.text;
        }
    }
    EXPECT_NE(Find(tabs[0], "Copies"), nullptr);
    EXPECT_NE(Find(tabs[1], "Pages per Sheet"), nullptr);
    EXPECT_NE(Find(tabs[4], "Watermark"), nullptr);
}

// Makes two presets, then switches capabilities of the model on and off while the viewer is open
// and checks exactly which rows each tab shows, in which order and with which values. The
// capabilities and list rows it changes belong to the model, so they are put back at the end.
TEST_F(EasySetEditTest, ViewerRowsFollowThePresetAndTheModelsCapabilities)
{
    using namespace esdlg_test;
    Fill(0, 0);
    FEATURECAPS &caps = model_.pFeatureSet->caps;
    const FEATURECAPS savedCaps = caps;
    // The overlay dialog type of the whole test: the page loads the sheet's
    // form list of that type when it opens.
    caps.bOverlay_DlgType = 0;
    OEMDEV *o = sheet_->Oem();
    const std::vector<BYTE> start((BYTE *)o, (BYTE *)o + sizeof(OEMDEV));
    static const BYTE kNone[8] = {0};
    auto make = [&](const char16_t *name) {
        EASYSETPRESET *p = BuildEasySetPreset((LPCWSTR)name, nullptr, kNone, 0, 0, 0, hPrinter_, kHostPrinter, o,
                                              &sheet_->ctx);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(AppendEasySet(&list_, p, TRUE));
        // The record goes back to its first state after each preset, so the second does not
        // inherit settings from the first.
        memcpy(o, start.data(), sizeof(OEMDEV));
    };
    // 1: a 2x2 poster in booklet printing on a user paper in millimetres;
    // binding shift in inches; image shift set up on the printer; a
    // watermark, a distribution number without digits, 30 font rows.
    o->bNup = 1;
    o->nNup = 7;
    o->nDuplex = 3;
    o->nOrientation = OEMDEV_ORIENT_PORTRAIT;
    o->nBookletOrder = 1;
    // 256 is DMPAPER_USER, a paper size of the user's own, so the viewer has to print the
    // measures. They are in tenths of a millimetre: 2159 by 2794 reads "215.9x279.4mm".
    o->nPaperSize = 256;
    o->byUnitInUserDefPaper = 0;
    o->sizPaper.cx = o->sizInUserDefPaperMM.cx = 2159;
    o->sizPaper.cy = o->sizInUserDefPaperMM.cy = 2794;
    o->byBindingUnit = 1;
    // Both units are filled in, and the unit chosen is inches. The viewer must show the 50
    // hundredths as "0.50" and not the 12 millimetres.
    o->nBindingUp_Inch = 50;
    o->nBindingUp = 12;
    o->bImgShift = 1;
    o->nImgShiftSetting = 1;
    o->bWmk = 1;
    memcpy(o->WmkInfo.szWmkTitle, u"Draft", 12);
    o->WmkInfo.crColor = 0x00202040;
    o->bCopyProtect = 1;
    o->dwStartNumber = 42;
    o->bDigit = 0;
    o->bCompositeMethod = 0;
    // More fonts than the viewer lists: 27 rows are expected on the Quality tab, not 30.
    o->SubFontEntryNum = 30;
    o->nTTFont = 0;
    o->bStamp = 1;
    o->nStampType = 1;
    o->nRecordStamp = 2;
    o->bTimeDate = 1;
    DATETIMEFORMAT dt = o->CP_DateTime;
    dt.wDateFormat = 0;
    dt.bTimeFormat = 1;
    dt.wTimeFormat = 1;
    o->CP_DateTime = dt;
    make(u"Poster");
    // 2: six pages per sheet (no sheet direction), millimetre binding
    // shift, image shift by the driver with the back side automatic; the
    // user paper in inches; the automatic tray; a named per-page list.
    o->bNup = 1;
    o->nNup = 6;
    o->nDuplex = 2;
    o->byBindingUnit = 0;
    o->nBindingUp = 12;
    o->bImgShift = 1;
    o->nImgShiftSetting = 0;
    o->byImageShiftUnit = 0;
    o->bImgShiftBackAuto = 1;
    IMGSHIFTSIDE front = o->ImgShiftFronSide;
    // The front side moves by 25 and -5 tenths of a millimetre, shown as "2.5" and "-0.5". The two
    // direction fields pick the rows: FrontR for 1 across and FrontT for 0 upwards.
    front.byHShift = 1;
    front.byVShift = 0;
    front.nX = 25;
    front.nY = -5;
    o->ImgShiftFronSide = front;
    o->nPaperSize = 256;
    o->byUnitInUserDefPaper = 1;
    o->sizInUserDefPaperIN.cx = 850;
    o->sizInUserDefPaperIN.cy = 1100;
    o->nDefaultSource = (SHORT)GetAutoTrayId();
    COVERMFP cover = o->CoverMFP;
    cover.bUsePerPageSet = 1;
    // The list number counts from one, so 1 is the entry at index 0 below.
    cover.nPerPageList = 1;
    o->CoverMFP = cover;
    PERPAGELIST named = {};
    memcpy(named.szName, u"Chapters", 18);
    // The sheet points at a local only while the preset is made. It is taken away right after,
    // because the page frees the sheet's lists when it goes. The name "Chapters" shown later must
    // therefore come from the preset.
    sheet_->Sheet()->Work.pPerPageList[0] = (BYTE *)&named;
    make(u"Six");
    sheet_->Sheet()->Work.pPerPageList[0] = nullptr;
    // Not carried by a preset: the sheet's perfect binding and tab shift.
    o->bPerfectBinding = 1;
    o->byPBUnit = 1;
    // Thousandths of an inch: 1250 is shown as "1.250". The tab shift below is in tenths of a
    // millimetre, so -15 reads "-1.5".
    o->nPBSpineWidth_Inch = 1250;
    o->bTabImageShift = 1;
    o->byTABImageShiftUnit = 0;
    o->nTabImageShift = -15;
    Admin(TRUE);

    const std::vector<uint8_t> labels = KeyLabels();
    ZPDFILE lf;
    ZpdAttachBuffer(&lf, labels.data(), (DWORD)labels.size());
    const std::string posterName = [&] {
        for (const NUPOPTROW *n = GetNupOptionTable(&sheet_->ctx); n && n->szKeyword[0]; n++)
            if (n->nId == 7)
                return Narrow16(W((const char16_t *)n->szName));
        return std::string();
    }();
    ASSERT_FALSE(posterName.empty());

    Open(IDC_EASYSETEDIT, [&](HWND h) {
        Click(h, IDC_SETTING_LIST);
        LoadEasySetLabelsFrom(&lf);
        HWND lv = GetDlgItem(h, IDC_COMMENT_LIST), tab = GetDlgItem(h, IDC_SETTING_LIST_TAB);
        auto clickTab = [&](int i) {
            RECT rc;
            SendMessageW(tab, TCM_GETITEMRECT, i, (LPARAM)&rc);
            PdTestClick(tab, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
            PdTestPump();
        };
        // The rows of a tab (0 Basic ... 6 Other) of a preset, filled anew.
        auto show = [&](int preset, int t) {
            // Another tab is clicked first, because a click on the tab already chosen would be no
            // change and the rows would not be built from the capabilities just set.
            Pick(h, preset);
            clickTab(t == 0 ? 1 : 0);
            clickTab(t);
            return ReadRows(lv);
        };
        // Takes pointers to members, so one call clears a whole group of capabilities and the tab
        // shows just the rows under test.
        auto off = [&](std::initializer_list<LONG FEATURECAPS::*> fields) {
            for (auto f : fields)
                caps.*f = 0;
        };
        typedef std::vector<std::string> Keys_;

        // ---- Layout ----
        off({&FEATURECAPS::bAdhesiveBind, &FEATURECAPS::bEngine2in1, &FEATURECAPS::bChapter,
             &FEATURECAPS::bBindingEdge, &FEATURECAPS::bImageShift, &FEATURECAPS::bPrintPosition});
        caps.bPoster = 1;
        caps.bBookletPrint = 1;
        caps.bBindingShift = 1;
        std::vector<ViewRow> rows = show(1, 1);
        // Poster printing has the margin line in place of page order and border line, which the
        // six-page preset further down shows. The binding values are listed even though their box
        // is not ticked.
        EXPECT_EQ(Keys(rows), (Keys_{"ES_Nup[x]", "ES_PosterMarginLine[ ]", "ES_Rotate180[ ]", "ES_SaveBlankPaper[ ]",
                                     "ES_DoubleSides", "ES_BookletBinding", "ES_BookletBorder[ ]", "ES_BindingEdge",
                                     "ES_BindingShift[ ]", "ES_BindShift_Mode", "ES_BindShift_Unit",
                                     "ES_BindShift_Front", "ES_BindShift_Back", "ES_BindShift_Same[x]"}));
        EXPECT_EQ(Find(rows, "ES_Nup")->v1, posterName);
        EXPECT_EQ(Find(rows, "ES_BindShift_Unit")->v1, "ES_BindShift_Inch");
        EXPECT_EQ(Find(rows, "ES_BindShift_Front")->v1, "0.50");
        EXPECT_EQ(Find(rows, "ES_PosterMarginLine")->indent, 1);
        // Without "Poster" the poster has no name; booklet printing by the
        // device shows only the two-sided row.
        caps.bPoster = 0;
        caps.bBookletPrint = 0;
        rows = show(1, 1);
        EXPECT_EQ(Find(rows, "ES_Nup")->v1, "");
        EXPECT_EQ(Find(rows, "ES_BookletBinding"), nullptr);
        EXPECT_FALSE(Find(rows, "ES_DoubleSides")->v1.empty());
        // Four-position binding without a sheet direction: no binding edge
        // row; image shift by the driver with the back side automatic.
        caps.bBindingEdge = 1;
        caps.bImageShift = 1;
        caps.bImageShift_SwitchSetup = 1;
        rows = show(2, 1);
        EXPECT_EQ(Keys(rows), (Keys_{"ES_Nup[x]", "ES_NupStyle", "ES_BorderLine[ ]", "ES_Rotate180[ ]",
                                     "ES_SaveBlankPaper[ ]", "ES_DoubleSides", "ES_BindingShift[ ]",
                                     "ES_BindShift_Mode", "ES_BindShift_Unit", "ES_BindShift_Front",
                                     "ES_BindShift_Back", "ES_BindShift_Same[x]", "ES_ImageShift[x]",
                                     "ES_ImgShiftMFP_Setup", "ES_ImgShiftMFP_Unit", "ES_ImgShiftMFP_Front",
                                     "ES_ImgShiftMFP_FrontR", "ES_ImgShiftMFP_FrontT", "ES_ImgShiftMFP_Auto[x]"}));
        EXPECT_EQ(Find(rows, "ES_BindShift_Front")->v1, "12");
        EXPECT_EQ(Find(rows, "ES_ImgShiftMFP_Setup")->v1, "ES_ImgShiftMFP_Driver");
        EXPECT_EQ(Find(rows, "ES_ImgShiftMFP_FrontR")->v1, "2.5");
        EXPECT_EQ(Find(rows, "ES_ImgShiftMFP_FrontT")->v1, "-0.5");
        EXPECT_EQ(Find(rows, "ES_ImgShiftMFP_FrontR")->indent, 2);
        // Image shift set up on the printer: no offsets.
        rows = show(1, 1);
        // Only the last two rows matter here. With the shift set up on the printer nothing follows
        // the setup row, neither unit nor offsets.
        const Keys_ k = Keys(rows);
        EXPECT_EQ(Keys_(k.end() - 2, k.end()), (Keys_{"ES_ImageShift[x]", "ES_ImgShiftMFP_Setup"}));

        // ---- Finisher: the sheet's perfect binding and tab shift ----
        off({&FEATURECAPS::bStaple, &FEATURECAPS::bHolePunch, &FEATURECAPS::bFolding, &FEATURECAPS::bCenterStaple,
             &FEATURECAPS::bCenterErase, &FEATURECAPS::bTrim, &FEATURECAPS::bDivideOutput, &FEATURECAPS::bOutputTray,
             &FEATURECAPS::bOutputOrder, &FEATURECAPS::bPaperArrangement, &FEATURECAPS::bPileMode,
             &FEATURECAPS::bTandem});
        caps.bPerfectBinding = 1;
        caps.bTABImageShift = 1;
        rows = show(1, 2);
        EXPECT_EQ(Keys(rows), (Keys_{"ES_PerfectBinding[x]", "ES_PBCoverMode", "ES_PBCoverTray", "ES_PBCoverDuplex[ ]",
                                     "ES_PBCoverTriming[ ]", "ES_PBSpinWidth", "ES_TABImageShift[x]",
                                     "ES_TABImageShiftValue"}));
        EXPECT_EQ(Find(rows, "ES_PBSpinWidth")->v1, "1.250");
        EXPECT_EQ(Find(rows, "ES_TABImageShiftValue")->v1, "-1.5");

        // ---- Cover Page: the per-page lists by name ----
        caps.bPICover = 0;
        caps.bOHP_Interleave = 0;
        caps.bPerPageSetting = 1;
        rows = show(2, 3);
        // Four cover rows, the per-page heading and its ten lists.
        ASSERT_EQ(rows.size(), 4u + 1 + 10);
        Keys_ keys = Keys(rows);
        EXPECT_EQ(Keys_(keys.begin(), keys.begin() + 6),
                  (Keys_{"ES_FrontCover[ ]", "ES_FCoverTray", "ES_BackCover[ ]", "ES_BCoverTray", "ES_PerPageSetting[x]",
                         "Chapters"}));
        EXPECT_EQ(Find(rows, "ES_PerPageSetting")->v1, "Chapters");
        EXPECT_EQ(rows[5].v1, "ES_PerPage_NoData");
        // The second list has no name of its own and falls back to the name in the model's
        // built-in list, looked up by id 2.
        EXPECT_EQ(rows[6].text, BuiltinName(ui_, OPTLIST_PERPAGESETTING, 2));
        EXPECT_EQ(rows[6].indent, 1);

        // ---- Overlay: watermark, copy protection, the two lists ----
        // The device reported stamp 2; the date and time names are each
        // enclosed in brackets.
        std::vector<std::pair<BYTE *, std::vector<BYTE>>> kept;
        // Finds a row by its id and, unless device is negative, by the device kind in byte 144. It
        // keeps a copy of the whole row before handing it out, because the caller overwrites names
        // and flags in the model's own lists; the copies are written back at the end of this
        // block.
        auto row = [&](int list, LONG id, int device) -> BYTE * {
            OPTLIST &l = ui_->OptList[list];
            for (BYTE *r = l.pRows; r && r[4]; r += l.cbRow) {
                LONG v;
                memcpy(&v, r + 36, 4);
                if (v == id && (device < 0 || r[144] == device)) {
                    kept.emplace_back(r, std::vector<BYTE>(r, r + l.cbRow));
                    return r;
                }
            }
            return nullptr;
        };
        BYTE *stamp = row(OPTLIST_CPE_STRING, 2, 1), *date = row(OPTLIST_DATEFORMAT, 0, -1),
             *time = row(OPTLIST_TIMEFORMAT, 1, -1);
        ASSERT_TRUE(stamp && date && time);
        SetRowName(stamp, (LPCWSTR)u"Dept stamp");
        // Byte 145 says that the device reported this stamp. The viewer then puts a star before
        // the name, "*Dept stamp", and leaves it out once the byte is cleared below.
        stamp[145] = 1;
        // The first and last characters are a bracket pair that the viewer strips. Date and time
        // are then joined with a space to "YYYY/MM/DD HH:MM".
        SetRowName(date, (LPCWSTR)u"[YYYY/MM/DD]");
        SetRowName(time, (LPCWSTR)u"<HH:MM>");
        caps.bOverlay = 1;
        caps.bOverlay_DlgType = 0;
        caps.bHeaderFooterNumber_Num = 0;
        caps.bCopyProtect = 1;
        caps.nCopyProtect_DlgType = 1;
        caps.bDateTimePage = 0;
        rows = show(1, 4);
        EXPECT_EQ(Keys(rows),
                  (Keys_{"ES_Watermark[x]", "ES_WM_String", "ES_WM_Font", "ES_WM_Style", "ES_WM_TextDensity",
                         "ES_WM_Size", "ES_WM_Box", "ES_WM_Position", "ES_WM_Pos_X", "ES_WM_Pos_Y", "ES_WM_Angle",
                         "ES_WM_Transparent[x]", "ES_WM_FirstPage[ ]", "ES_WM_Repeat[ ]", "ES_Overlay[ ]",
                         "ES_CopyProtect[x]", "ES_CPE_PrintItem", "ES_CPE_String[x]", "ES_CPE_DateTime[x]",
                         "ES_CPE_SerialNumber[ ]", "ES_CPE_DistributionNumber[ ]", "ES_CPE_JobNumber[ ]",
                         "ES_CPE_TextSize", "ES_CPE_TextAngle", "ES_CPE_CompositeMethod", "ES_CPE_Stamp",
                         "ES_CPE_SS_Placement", "--", "ES_WMList", "--", "ES_OvlList"}));
        EXPECT_EQ(Find(rows, "ES_Watermark")->v1, "Draft");
        EXPECT_EQ(Find(rows, "ES_WM_TextDensity")->v1, "191");
        EXPECT_EQ(Find(rows, "ES_CPE_DistributionNumber")->v1, "ES_CPE_StartNumber");
        EXPECT_EQ(Find(rows, "ES_CPE_DistributionNumber")->v2, "00000042");
        EXPECT_EQ(Find(rows, "ES_CPE_String")->v1, "*Dept stamp");
        EXPECT_EQ(Find(rows, "ES_CPE_DateTime")->v1, "YYYY/MM/DD HH:MM");
        // The separators hold hyphens in the used columns only.
        bool used[3] = {false, false, false};
        for (const ViewRow &r : rows)
            if (!r.separator) {
                used[0] |= !r.text.empty();
                used[1] |= !r.v1.empty();
                used[2] |= !r.v2.empty();
            }
        for (const ViewRow &r : rows)
            if (r.separator) {
                EXPECT_EQ(r.text, used[0] ? std::string(60, '-') : "");
                EXPECT_EQ(r.v1, used[1] ? std::string(60, '-') : "");
                EXPECT_EQ(r.v2, used[2] ? std::string(60, '-') : "");
            }
        EXPECT_TRUE(PdTestCaptureWindow(h, STORES_PICTURE_DIR "/viewer_overlay.png"));
        // A copy-protect dialog of another type drops the distribution rows.
        caps.nCopyProtect_DlgType = 2;
        rows = show(1, 4);
        EXPECT_EQ(Find(rows, "ES_CPE_DistributionNumber"), nullptr);
        EXPECT_EQ(Find(rows, "ES_CPE_Stamp"), nullptr);
        // The stamp not reported: its own name, unmarked.
        stamp[145] = 0;
        rows = show(1, 4);
        EXPECT_EQ(Find(rows, "ES_CPE_String")->v1, "Dept stamp");
        for (auto &k : kept)
            memcpy(k.first, k.second.data(), k.second.size());

        // ---- Basic: user papers and the automatic tray's media ----
        off({&FEATURECAPS::bJobOffset, &FEATURECAPS::bPaperOption1, &FEATURECAPS::bPaperOption2,
             &FEATURECAPS::bMediaTypeDetail});
        rows = show(1, 0);
        const std::string mm = Find(rows, "ES_PaperSize")->v1;
        // Only the end of the text is compared, since the paper's name stands before it. 16 is the
        // length of the expected ending; the inch form below has 10.
        EXPECT_EQ(mm.substr(mm.size() > 16 ? mm.size() - 16 : 0), " (215.9x279.4mm)") << mm;
        // Inches in hundredths (the model's precision without "MFP").
        const LONG mfp = model_.pFeatureSet->bPaperSizeFigureMFP;
        // Changed for this one filling and set back at once, so the tabs shown afterwards keep the
        // model's own precision.
        model_.pFeatureSet->bPaperSizeFigureMFP = 0;
        rows = show(2, 0);
        model_.pFeatureSet->bPaperSizeFigureMFP = mfp;
        const std::string in = Find(rows, "ES_PaperSize")->v1;
        EXPECT_EQ(in.substr(in.size() > 10 ? in.size() - 10 : 0), " (8.5x11\")") << in;
        EXPECT_EQ(Keys(rows), (Keys_{"ES_Orientation", "ES_PaperSize", "ES_OutPaperSize", "ES_Zoom", "ES_InTray",
                                     "ES_MediaType", "ES_Copies", "ES_Collate[x]"}));
        caps.bMediaTypeDetail = 1;
        caps.bMediaWeight = 1;
        caps.bMediaColor = 0;
        caps.bMediaPrePunched = 0;
        rows = show(2, 0);
        // The weight row comes directly after the media type, which is at index 5.
        EXPECT_EQ(Keys(rows)[6], "ES_MediaWeight");

        // ---- Quality: smoothing without its list, density only, 27 fonts ----
        caps.bSmoothing = 1;
        caps.bSmoothing_op = 0;
        caps.bDnst_TonerSave = 1;
        caps.bDnst_DraftPrint = 0;
        caps.bDlg_ColorAdjust = 1;
        // With this type the colour adjustment shows the density row alone, without brightness and
        // contrast.
        caps.nDlg_ColorAdjustType = 2;
        off({&FEATURECAPS::bPatternQuality, &FEATURECAPS::bImageCompression, &FEATURECAPS::bColorSeparation,
             &FEATURECAPS::bEdgeType, &FEATURECAPS::bThinning});
        rows = show(1, 5);
        ASSERT_EQ(rows.size(), 10u + 27);
        keys = Keys(rows);
        EXPECT_EQ(Keys_(keys.begin(), keys.begin() + 10),
                  (Keys_{"ES_Smoothing[ ]", "ES_Dnst_TonerSave[ ]", "ES_ColorAdjustment", "ES_Dnst_Density",
                         "ES_Resolution", "ES_PrintWithBlack[ ]", "ES_FontSetting", "ES_FontDownload",
                         "ES_FontSubstitute[x]", "ES_FontSubTable"}));
        EXPECT_EQ(Find(rows, "ES_Smoothing")->v1, "");
        EXPECT_EQ(rows.back().indent, 2);
        EXPECT_TRUE(PdTestCaptureWindow(h, STORES_PICTURE_DIR "/viewer_quality.png"));

        // ---- Other ----
        caps.bRectOutMode = 1;
        rows = show(1, 6);
        EXPECT_EQ(Keys(rows), (Keys_{"ES_OverlayForPPT[ ]", "ES_RectOutMode[ ]"}));
        Click(h, IDCANCEL);
    });
    // Puts every changed capability back in one step, after the dialog has closed.
    caps = savedCaps;
}

// A store that cannot be written is said (rows 1 / 244); the preset stays in
// the sheet's list.  A user without rights to the printer never writes the
// shared presets, so Edit's OK says nothing to him.
TEST_F(EasySetEditTest, StoresThatCannotBeWrittenAreSaid)
{
    Fill(0, 1);
    Admin(TRUE);
    // Makes sure that the message exists. With an empty row the comparison of the box text below
    // would say nothing.
    ASSERT_FALSE(Row(244).empty());
    Open(IDC_EASYSETSAVE, [&](HWND d) {
        EXPECT_TRUE(Checked(d, IDC_SAVEEASY_SHARING));
        TypeInto(d, IDC_SAVEEASY_NAME_EDIT, u"Team");
        Admin(FALSE); // the rights are withdrawn while the dialog is open
        PdTestClickControl(GetDlgItem(d, IDOK));
    });
    EXPECT_TRUE(Closed());
    ASSERT_EQ(PdGetMessageBoxCount(), 1u);
    EXPECT_EQ(BoxCaption(0), Row(1));
    EXPECT_EQ(BoxText(0), Row(244));
    // The preset stays in the list as a shared one although nothing was written.
    EXPECT_EQ(Names(list_), (std::vector<W>{u"Default/0", u"Mine 0/1", u"Team/0"}));
    EXPECT_TRUE(Stored().empty());

    // The rights are still withdrawn. OK saves the personal preset and passes over the shared
    // "Team", so there is no failure to report and the box count stays at 1.
    Open(IDC_EASYSETEDIT, [&](HWND h) {
        Pick(h, 1);
        Click(h, IDC_EDITEASY_DOWN);
        Click(h, IDOK);
    });
    EXPECT_TRUE(Closed());
    EXPECT_EQ(PdGetMessageBoxCount(), 1u);
    EXPECT_EQ(Stored(), (std::vector<W>{u"Mine 0/1"}));
    EXPECT_EQ(Names(list_), (std::vector<W>{u"Default/0", u"Team/0", u"Mine 0/1"}));
}
