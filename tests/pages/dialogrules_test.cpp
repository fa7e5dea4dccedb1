// The description's rules act in the dialog that holds their control: a
// printer whose rules forbid one choice in each of the Style Setting,
// Booklet Setting, Binding Margin Setting, per-page Staple Setting and
// Authentication / Department Setting dialogs (a model with the Per Page
// Setting dialog's staple button, on a device that authenticates its
// users).  Each dialog is opened from its page of the printing preferences
// as a person opens it, the forbidden choice is made, and the dialog warns
// with the rule's text and takes the choice back, so the settings the
// sheet hands back keep the old value.
#include "prefsheet.h"
#include "modelvariant.h"
#include "modelcatalogue.h"

#include "devmode/oemdev.h"
#include "pdplat/testapi_controls.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace dialogrules_test {

const OEMDEV &Oem(const std::vector<BYTE> &dm)
{
    return ((const OEMDEVMODE *)dm.data())->oem;
}

void Click(HWND h, int id)
{
    PdTestClickControl(GetDlgItem(h, id));
    PdTestPump();
}

bool Checked(HWND h, int id)
{
    return IsDlgButtonChecked(h, id) == BST_CHECKED;
}

std::u16string Selected(HWND h, int id)
{
    LRESULT sel = SendDlgItemMessageW(h, id, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return u"";
    char16_t buf[256] = {};
    SendDlgItemMessageW(h, id, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)buf);
    return buf;
}

// What the person saw and left in the dialog.
struct Seen {
    bool ran = false;
    bool changeTaken = false;  // the control shows the forbidden choice afterwards
    std::vector<std::u16string> boxes;
    std::vector<UINT> types;
};
Seen g_seen;

// Where a dialog lives and the forbidden choice in it.
struct Case {
    const char *dialog;
    const char16_t *page;
    std::function<void(HWND page)> ready;  // what the page needs before its button
    std::vector<int> buttons;               // the page's button, then a button of each dialog on the way
    int control;
    const char16_t *choice;  // an entry to pick, or null to click the button
    const char16_t *text;    // the rule's message
    std::function<LONG(const OEMDEV &)> field;
};

// Makes the choice in the innermost dialog, records what it showed, and
// closes every dialog on the way with OK.
void ChooseThere(HWND dlg, const Case *c, size_t depth)
{
    if (depth + 1 < c->buttons.size()) {
        struct Next {
            const Case *c;
            size_t depth;
        } next{c, depth + 1};
        PdTestOnNextDialog([](HWND h, void *p) { ChooseThere(h, ((Next *)p)->c, ((Next *)p)->depth); }, &next);
        Click(dlg, c->buttons[depth + 1]);
        PdTestClickControl(GetDlgItem(dlg, IDOK));
        return;
    }
    g_seen.ran = true;
    PdMessageBoxReset();
    if (c->choice) {
        // The pick answers whether the entry stayed chosen; the refusal is
        // read from the control below.
        PdTestPickComboText(GetDlgItem(dlg, c->control), (LPCWSTR)c->choice);
        PdTestPump();
        g_seen.changeTaken = Selected(dlg, c->control) == c->choice;
    } else {
        const bool was = Checked(dlg, c->control);
        Click(dlg, c->control);
        g_seen.changeTaken = Checked(dlg, c->control) != was;
    }
    for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
        PDMESSAGEBOXLOG box = {};
        if (PdGetMessageBox(i, &box)) {
            g_seen.boxes.push_back((const char16_t *)box.pText);
            g_seen.types.push_back(box.uType);
        }
    }
    // OK, or Cancel where the dialog wants more before it takes OK.
    PdTestClickControl(GetDlgItem(dlg, IDOK));
    if (IsWindow(dlg) && IsWindowVisible(dlg))
        PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
}

class DialogRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = modelvariant::Install(
            "dialog-rules",
            [](std::string &line, std::ostream &after) {
                // A model whose Per Page Setting dialog has its Staple
                // Setting button, on a device that authenticates its users.
                if (line == "PPS_Staple = Enable")
                    after << "PPS_StapleSetting = Enable\n";
                if (line.rfind("*DevUserAuthentic_Dis", 0) == 0)
                    line = line.substr(1);
                else if (line.rfind("DevUserAuthentic_Engin", 0) == 0)
                    line = "*" + line;
                if (line.rfind("Cst130 = ", 0) == 0)
                    after << "Cst140 = \"Right to left cannot be used here.\"\n"
                             "Cst141 = \"A booklet has no border line here.\"\n"
                             "Cst142 = \"Different margins on the two sides cannot be used here.\"\n"
                             "Cst143 = \"Two staples on the left cannot be used here.\"\n"
                             "Cst144 = \"Printing for a recipient cannot be used here.\"\n";
            },
            "rule prohibit subject=NupStyle target=RightToLeft if Nup == NupON do prohibit(140)\n"
            "rule prohibit subject=BookletBorder target=BookletBorderON if DoubleSides == Booklet do prohibit(141)\n"
            "rule prohibit subject=BindShift_Same target=BindShift_SameOFF if BindingShift == BindingShiftON do "
            "prohibit(142)\n"
            "rule prohibit subject=PerPageStaple target=TwoStaplesLeft if DoubleSides != Booklet do prohibit(143)\n"
            "rule prohibit subject=UserAuthentication_RB=RecipientUser target=UserAuthentication_RBON if "
            "DoubleSides != Booklet do prohibit(144)\n");
        ASSERT_FALSE(dir_.empty());
        std::string why;
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&why)) << why;
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([](HWND sheet) {
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        base_ = r.devmode;
    }
    void TearDown() override
    {
        PdMessageBoxReset();
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
    std::filesystem::path dir_;
    std::vector<BYTE> base_;
};

TEST_F(DialogRules, AForbiddenChoiceInTheControlsOwnDialogIsWarnedOfAndTakenBack)
{
    const Case cases[] = {
        {"Style Setting", u"Layout", [](HWND page) { Click(page, IDC_PAGES_PER_SHEET_N); }, {IDC_STYLE_SETTING},
         IDC_PAGE_ORDER, u"Right to Left", u"Right to left cannot be used here.",
         [](const OEMDEV &o) { return (LONG)o.nPageLayout; }},
        {"Booklet Setting", u"Layout",
         [](HWND page) { EXPECT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_DUPLEX), (LPCWSTR)u"Booklet")); },
         {IDC_BOOKLET_SETTING}, IDC_BORDER_LINE, nullptr, u"A booklet has no border line here.",
         [](const OEMDEV &o) { return (LONG)o.bBookletBorder; }},
        {"Binding Margin Setting", u"Layout",
         [](HWND page) {
             EXPECT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_DUPLEX), (LPCWSTR)u"2-sided"));
             Click(page, IDC_BINDING_MARGIN);
         },
         {IDC_MARGIN_SETTING}, IDC_SAME_AS_FRONT_SIDE, nullptr, u"Different margins on the two sides cannot be used here.",
         [](const OEMDEV &o) { return (LONG)o.bBindingSame; }},
        {"Staple Setting of Per Page Setting", u"Cover Page", [](HWND page) { Click(page, IDC_PER_PAGE_SETTING); },
         {IDC_SET_LIST_EDIT, IDC_PPS_STAPLESETTING}, IDC_STAPLE_POS, u"2 Staples (Left)",
         u"Two staples on the left cannot be used here.", [](const OEMDEV &o) { return (LONG)o.nStapleMode; }},
        {"Authentication / Department Setting", u"Basic", [](HWND) {}, {IDC_AUTHENTICATION_DEPARTMENT},
         IDC_RECIPIENTUSER, nullptr, u"Printing for a recipient cannot be used here.",
         [](const OEMDEV &o) { return (LONG)o.nUserType; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog);
        g_seen = Seen();
        PdMessageBoxReset();
        prefsheet::Result r = prefsheet::OpenPrintingPreferences(
            [&](HWND sheet) {
                HWND page = prefsheet::ShowPage(sheet, c.page);
                ASSERT_NE(page, nullptr);
                c.ready(page);
                PdTestPump();
                ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, c.buttons[0])));
                PdTestOnNextDialog([](HWND dlg, void *p) { ChooseThere(dlg, (const Case *)p, 0); }, (void *)&c);
                Click(page, c.buttons[0]);
                PdTestSheetPressButton(sheet, IDOK);
            },
            &base_);
        EXPECT_TRUE(g_seen.ran);
        EXPECT_EQ(g_seen.boxes.size(), 1u) << "one warning for the forbidden choice";
        if (!g_seen.boxes.empty()) {
            EXPECT_NE(g_seen.boxes[0].find(c.text), std::u16string::npos)
                << std::string(g_seen.boxes[0].begin(), g_seen.boxes[0].end());
            EXPECT_EQ(g_seen.types[0] & MB_ICONMASK, (UINT)MB_ICONWARNING);
        }
        EXPECT_FALSE(g_seen.changeTaken) << "the dialog shows the old choice again";
        EXPECT_EQ(r.rc, IDOK);
        if (r.rc == IDOK) {
            EXPECT_EQ(c.field(Oem(r.devmode)), c.field(Oem(base_))) << "the settings keep the old value";
        }
    }
}

// A rule's disable holds where the page or dialog enables the control
// itself after the check: a printer whose rules disable the Basic page's
// Auto Tray Settings button, the Font Setting dialog's printer font list
// and the watermark dialog's name field while a booklet is chosen.  With
// the booklet chosen on the Layout page each stays greyed where it lives,
// also after the person works the window (a face chosen, another
// watermark); without it each is usable.
class DisablingRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = modelvariant::Install("disabling-rules", [](std::string &, std::ostream &) {},
                                     "rule depend   subject=PaperSettingAuto if DoubleSides == Booklet do disable\n"
                                     "rule depend   subject=PrinterFont if DoubleSides == Booklet do disable\n"
                                     "rule depend   subject=WM_Name if DoubleSides == Booklet do disable\n");
        ASSERT_FALSE(dir_.empty());
        std::string why;
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&why)) << why;
    }
    void TearDown() override
    {
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
    std::filesystem::path dir_;
};

TEST_F(DisablingRules, ARulesDisableHoldsWhereTheWindowEnablesTheControlItself)
{
    struct Seen {
        bool autoTray = true, font = true, fontAfter = true, name = true, nameAfter = true;
    };
    static Seen *s_seen;
    for (const bool booklet : {false, true}) {
        SCOPED_TRACE(booklet ? "booklet" : "1-sided");
        Seen seen;
        s_seen = &seen;
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            HWND layout = prefsheet::ShowPage(sheet, u"Layout");
            ASSERT_NE(layout, nullptr);
            if (booklet) {
                ASSERT_TRUE(PdTestPickComboText(GetDlgItem(layout, IDC_DUPLEX), (LPCWSTR)u"Booklet"));
                PdTestPump();
            }
            HWND basic = prefsheet::ShowPage(sheet, u"Basic");
            ASSERT_NE(basic, nullptr);
            ASSERT_TRUE(IsWindowVisible(GetDlgItem(basic, IDC_MEDIATYPEDETAIL)));
            seen.autoTray = IsWindowEnabled(GetDlgItem(basic, IDC_MEDIATYPEDETAIL));
            HWND quality = prefsheet::ShowPage(sheet, u"Quality");
            ASSERT_NE(quality, nullptr);
            PdTestOnNextDialog(
                [](HWND dlg, void *) {
                    s_seen->font = IsWindowEnabled(GetDlgItem(dlg, IDC_PRNFONT));
                    // Another face of the table chosen: the dialog's own
                    // rule runs again.
                    HWND faces = GetDlgItem(dlg, IDC_TTFONT_LIST);
                    if (SendMessageW(faces, LB_GETCOUNT, 0, 0) > 1)
                        PdTestPickListIndex(faces, 1);
                    PdTestPump();
                    s_seen->fontAfter = IsWindowEnabled(GetDlgItem(dlg, IDC_PRNFONT));
                    PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
                },
                nullptr);
            Click(quality, IDC_FONTSETTING_BUTTON);
            HWND overlay = prefsheet::ShowPage(sheet, u"Watermark/Overlay");
            ASSERT_NE(overlay, nullptr);
            if (!Checked(overlay, IDC_WATERMARK))
                Click(overlay, IDC_WATERMARK);
            PdTestOnNextDialog(
                [](HWND dlg, void *) {
                    s_seen->name = IsWindowEnabled(GetDlgItem(dlg, IDC_WMKTITLE));
                    HWND order = GetDlgItem(dlg, IDC_DISPLAY_ORDER);
                    if (SendMessageW(order, LB_GETCOUNT, 0, 0) > 1)
                        PdTestPickListIndex(order, 1);
                    PdTestPump();
                    s_seen->nameAfter = IsWindowEnabled(GetDlgItem(dlg, IDC_WMKTITLE));
                    PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
                },
                nullptr);
            Click(overlay, IDC_EDIT_NEWADD);
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        EXPECT_TRUE(r.scriptRan);
        EXPECT_EQ(seen.autoTray, !booklet) << "Auto Tray Settings...";
        EXPECT_EQ(seen.font, !booklet) << "the printer font list";
        EXPECT_EQ(seen.fontAfter, !booklet) << "the printer font list, another face chosen";
        EXPECT_EQ(seen.name, !booklet) << "the watermark name";
        EXPECT_EQ(seen.nameAfter, !booklet) << "the watermark name, another watermark chosen";
    }
}

// ---- one setting in two places ------------------------------------------------------

// Where a setting is chosen: on the model (the sample with the lines and
// rules of the catalogue models named), after what the sheet needs first, on a page or in the
// dialog its buttons open (each button of a dialog on the way), after the
// boxes ticked there first; the choice is a list's entry, or a click on the
// control.
struct Place {
    std::vector<const char *> models;
    std::function<void(HWND sheet)> ready;
    const char16_t *page;
    std::vector<int> buttons;
    std::vector<int> first;
    int control;
    const char16_t *choice;
};

// What the person saw and what the settings kept.
struct Outcome {
    std::vector<std::u16string> boxes;
    std::vector<UINT> types;
    bool taken = false;  // the control shows the choice afterwards
    LONG field = -1, moved = -1;
    bool operator==(const Outcome &o) const
    {
        return boxes == o.boxes && types == o.types && taken == o.taken && field == o.field && moved == o.moved;
    }
};

std::string Narrow(const std::u16string &s)
{
    return std::string(s.begin(), s.end());
}

std::ostream &operator<<(std::ostream &os, const Outcome &o)
{
    os << "{boxes";
    for (size_t i = 0; i < o.boxes.size(); i++)
        os << " [" << Narrow(o.boxes[i]) << " / type " << std::hex << o.types[i] << std::dec << "]";
    return os << ", taken " << o.taken << ", field " << o.field << ", moved " << o.moved << "}";
}

enum class Rule { Refused, Held, Asked };

struct PairCase {
    const char *what;
    std::string rule;     // the rule, written for the keyword of the first place
    std::string texts;    // the message rows it names, added to the description
    Place ruled, other;   // the rule keyword's own place, and the setting's other place
    Rule does;
    const char16_t *says; // the box's words
    std::function<LONG(const OEMDEV &)> field, moved;  // the setting, and the one an answered question moves
};

Outcome g_outcome;
const Place *g_place;

void ChooseAtPlace(HWND dlg, size_t depth)
{
    const Place &p = *g_place;
    if (depth + 1 < p.buttons.size()) {
        PdTestOnNextDialog([](HWND h, void *d) { ChooseAtPlace(h, (size_t)(uintptr_t)d); }, (void *)(uintptr_t)(depth + 1));
        Click(dlg, p.buttons[depth + 1]);
        PdTestClickControl(GetDlgItem(dlg, IDOK));
        return;
    }
    for (int id : p.first)
        Click(dlg, id);
    PdMessageBoxReset();
    PdQueueMessageBoxAnswer(IDYES);
    if (p.choice) {
        PdTestPickComboText(GetDlgItem(dlg, p.control), (LPCWSTR)p.choice);
        PdTestPump();
        g_outcome.taken = Selected(dlg, p.control) == p.choice;
    } else {
        Click(dlg, p.control);
        g_outcome.taken = Checked(dlg, p.control);
    }
    for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
        PDMESSAGEBOXLOG box = {};
        if (PdGetMessageBox(i, &box)) {
            g_outcome.boxes.push_back((const char16_t *)box.pText);
            g_outcome.types.push_back(box.uType & (MB_TYPEMASK | MB_ICONMASK));
        }
    }
    PdMessageBoxReset();
    if (!p.buttons.empty()) {
        PdTestClickControl(GetDlgItem(dlg, IDOK));
        if (IsWindow(dlg) && IsWindowVisible(dlg))
            PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
    }
}

// The choice made at the place on a printer of its model with the case's
// rule, the sheet closed with OK.
Outcome ChooseAt(const PairCase &c, const Place &place)
{
    std::vector<const modelcatalogue::Model *> models;
    std::string folder = "setting-pair", rules;
    for (const char *name : place.models) {
        models.push_back(&modelcatalogue::Named(name));
        folder += std::string("-") + models.back()->folder;
        rules += models.back()->rules;
    }
    const std::string texts = c.texts;
    const std::filesystem::path dir = modelvariant::Install(
        folder,
        [models, texts](std::string &line, std::ostream &after) {
            for (const modelcatalogue::Model *m : models)
                m->edit(line, after);
            // Each row goes into its own table, after a row of that table.
            for (const char *table : {"Chg", "Cst"})
                if (line.rfind(std::string(table) + (table[1] == 'h' ? "160 = " : "130 = "), 0) == 0) {
                    std::istringstream rows(texts);
                    for (std::string row; std::getline(rows, row);)
                        if (row.rfind(table, 0) == 0)
                            after << row << '\n';
                }
        },
        rules + c.rule);
    EXPECT_FALSE(dir.empty());
    std::string why;
    EXPECT_TRUE(prefsheet::InitialiseSamplePrinter(&why)) << why;
    g_outcome = Outcome();
    g_place = &place;
    PdMessageBoxReset();
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        if (place.ready)
            place.ready(sheet);
        HWND page = prefsheet::ShowPage(sheet, place.page);
        ASSERT_NE(page, nullptr);
        PdTestPump();
        if (place.buttons.empty()) {
            ChooseAtPlace(page, 0);
        } else {
            ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, place.buttons[0])));
            PdTestOnNextDialog([](HWND dlg, void *) { ChooseAtPlace(dlg, 0); }, nullptr);
            Click(page, place.buttons[0]);
        }
        PdTestSheetPressButton(sheet, IDOK);
    });
    EXPECT_EQ(r.rc, IDOK);
    if (r.rc == IDOK) {
        g_outcome.field = c.field(Oem(r.devmode));
        g_outcome.moved = c.moved ? c.moved(Oem(r.devmode)) : -1;
    }
    PdMessageBoxReset();
    PdSpoolReset();
    PdSetDriverDir(PD_BIN_DIR);
    return g_outcome;
}

void Tick(HWND sheet, const char16_t *page, int id)
{
    HWND p = prefsheet::ShowPage(sheet, page);
    ASSERT_NE(p, nullptr);
    if (!Checked(p, id))
        Click(p, id);
}

void Pick(HWND sheet, const char16_t *page, int id, const char16_t *text)
{
    HWND p = prefsheet::ShowPage(sheet, page);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(PdTestPickComboText(GetDlgItem(p, id), (LPCWSTR)text)) << std::string(text, text + 3);
    PdTestPump();
}

// A setting a page and a dialog both show (two controls of other keywords
// bound to one field) is one setting to the rules: a rule written for either
// keyword refuses, holds or asks about a choice made at the other place as it
// does at its own.  The pairs the sample and the catalogue models show: the
// Watermark/Overlay page's Date / Time and Page Number boxes and the Date /
// Time / Page Edit dialog's; the Header / Footer Detail dialog's numbering
// (the sample) and the Numbering box and dialog of a first-generation device
// (a rule of the description written for the one acts on the other); the
// Finishing page's staple list and the per-page Staple Setting dialog's.
TEST(SettingPairs, ARuleAboutOnePlaceOfASettingActsAtTheOther)
{
    const Place dateOnPage = {{}, [](HWND s) { Tick(s, u"Watermark/Overlay", IDC_PAGENUMBER); },
                              u"Watermark/Overlay", {}, {}, IDC_DATE_TIME, nullptr};
    const Place dateInDialog = {{}, [](HWND s) { Tick(s, u"Watermark/Overlay", IDC_PAGENUMBER); },
                                u"Watermark/Overlay", {IDC_DATE_TIME_SETTING}, {}, IDC_DPE_DATETIME, nullptr};
    const Place numberOnPage = {{}, [](HWND s) { Tick(s, u"Watermark/Overlay", IDC_DATE_TIME); },
                                u"Watermark/Overlay", {}, {}, IDC_PAGENUMBER, nullptr};
    const Place numberInDialog = {{}, [](HWND s) { Tick(s, u"Watermark/Overlay", IDC_DATE_TIME); },
                                  u"Watermark/Overlay", {IDC_DATE_TIME_SETTING}, {}, IDC_DPE_PAGENUMBER, nullptr};
    auto bookletHf = [](HWND s) {
        Pick(s, u"Layout", IDC_DUPLEX, u"Booklet");
        Tick(s, u"Watermark/Overlay", IDC_HEADER_FOOTER);
    };
    auto staples = [](HWND s) { Tick(s, u"Finishing", IDC_STAPLE); };
    const PairCase cases[] = {
        {"Date / Time, refused by a rule of the page's box",
         "rule prohibit subject=DateTime target=DateTimeON if DoubleSides != Booklet do prohibit(150)\n",
         "Cst150 = \"The date and time cannot be printed here.\"\n", dateOnPage, dateInDialog, Rule::Refused,
         u"The date and time cannot be printed here.",
         [](const OEMDEV &o) { return (LONG)o.DateTimePageNo.bDateTime; }, nullptr},
        {"Date / Time, asked about by a rule of the dialog's box",
         "rule depend   subject=JobOffset target=JobOffsetON if DPE_DateTime == DPE_DateTimeON do change(171)\n",
         "Chg171 = \"Divide is ticked to keep the dated sets apart.\"\n", dateInDialog, dateOnPage, Rule::Asked,
         u"Divide is ticked to keep the dated sets apart.",
         [](const OEMDEV &o) { return (LONG)o.DateTimePageNo.bDateTime; },
         [](const OEMDEV &o) { return (LONG)o.bJobOffset; }},
        {"Page Number, held by a rule of the page's box",
         "rule depend   subject=PageNumber target=PageNumberOFF if DoubleSides != Booklet do change(170)\n",
         "Chg170 = \"Page numbers are not printed here.\"\n", numberOnPage, numberInDialog, Rule::Held,
         u"Page numbers are not printed here.",
         [](const OEMDEV &o) { return (LONG)o.DateTimePageNo.bPageNo; }, nullptr},
        {"numbered pages, held on a first-generation device by the rule the header/footer dialog has", "", "",
         {{"rules in dialogs"}, bookletHf, u"Watermark/Overlay", {IDC_HEADER_FOOTER_SETTING}, {IDC_NUMBERING},
          IDC_NUMBERINGMODE, u"First Page Only"},
         {{"first-generation PJL", "rules in dialogs"},
          [](HWND s) {
              Pick(s, u"Layout", IDC_DUPLEX, u"Booklet");
              Tick(s, u"Watermark/Overlay", IDC_NUMBERING_CHECK);
          },
          u"Watermark/Overlay", {IDC_NUMBERING_SETTING}, {}, IDC_NUMBERINGMODE, u"First Page Only"},
         Rule::Held, u"A booklet numbers all its pages.", [](const OEMDEV &o) { return (LONG)o.nNumberingMode; },
         nullptr},
        {"Numbering, refused by a rule of the header/footer box on a first-generation device",
         "rule prohibit subject=HF_Numbering target=HF_NumberingON if DoubleSides != Booklet do prohibit(151)\n",
         "Cst151 = \"Pages cannot be numbered here.\"\n",
         {{}, [](HWND s) { Tick(s, u"Watermark/Overlay", IDC_HEADER_FOOTER); }, u"Watermark/Overlay",
          {IDC_HEADER_FOOTER_SETTING}, {}, IDC_NUMBERING, nullptr},
         {{"first-generation PJL"}, nullptr, u"Watermark/Overlay", {}, {}, IDC_NUMBERING_CHECK, nullptr}, Rule::Refused,
         u"Pages cannot be numbered here.", [](const OEMDEV &o) { return (LONG)o.bNumbering; }, nullptr},
        {"Staple, asked about in the per-page Staple Setting dialog by a rule of the Finishing page's list",
         "rule depend   subject=JobOffset target=JobOffsetON if Staple_op == TwoStaplesLeft do change(172)\n",
         "Chg172 = \"Divide is ticked to keep the stapled sets apart.\"\n",
         {{"fully equipped finishing"}, staples, u"Finishing", {}, {}, IDC_STAPLE_POS, u"2 Staples (Left)"},
         {{"fully equipped finishing"},
          [staples](HWND s) {
              staples(s);
              Tick(s, u"Cover Page", IDC_PER_PAGE_SETTING);
          },
          u"Cover Page", {IDC_SET_LIST_EDIT, IDC_PPS_STAPLESETTING}, {}, IDC_STAPLE_POS, u"2 Staples (Left)"},
         Rule::Asked, u"Divide is ticked to keep the stapled sets apart.",
         [](const OEMDEV &o) { return (LONG)o.nStapleMode; }, [](const OEMDEV &o) { return (LONG)o.bJobOffset; }},
    };
    for (const PairCase &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome own = ChooseAt(c, c.ruled);
        const Outcome there = ChooseAt(c, c.other);
        EXPECT_EQ(there, own) << "the other place differs from the rule's own";
        for (const Outcome *o : {&own, &there}) {
            SCOPED_TRACE(o == &own ? "at the rule's own place" : "at the other place");
            EXPECT_EQ(o->boxes.size(), 1u) << *o;
            if (o->boxes.size() != 1)
                continue;
            EXPECT_NE(o->boxes[0].find(c.says), std::u16string::npos) << *o;
            switch (c.does) {
            case Rule::Refused:
            case Rule::Held:
                EXPECT_EQ(o->types[0] & MB_TYPEMASK, (UINT)MB_OK) << *o;
                EXPECT_FALSE(o->taken) << "the control shows the old choice again";
                break;
            case Rule::Asked:
                EXPECT_EQ(o->types[0] & MB_TYPEMASK, (UINT)MB_YESNO) << *o;
                break;
            }
        }
    }
}

}  // namespace dialogrules_test
