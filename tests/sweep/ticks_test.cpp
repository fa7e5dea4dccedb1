// No silent tick: a check box of the printing preferences that switches a
// setting on must not take a tick while that setting is held off without
// the page saying why.  On the sample and on each other model the
// description makes (tests/support/modelcatalogue.h), each fitted three
// ways (every unit the description can leave out installed, as the model
// ships, every such unit Not Installed), every document page is read as a
// person reads it:
//   - with every unit installed, each shown check box that can be set is
//     ticked once: the controls the tick makes usable are the setting it
//     switches on (its list, its field), and the box is put back;
//   - then on each fitting, a box the fully fitted printer offers but this
//     one greys out must have a reason beside it: a stop icon on its row,
//     or on the row of the greyed list it switches on, whose tip says
//     something;
//   - a box that shows ticked, or that takes the tick a person gives it,
//     while a control it switches on stays greyed (the setting held off:
//     a punch position on a printer without the punch kit) must have a
//     stop icon with a tip on its row or on the greyed control's row; a
//     tick the page refuses with a message box has said why.
// The dialogs the pages open are read the same way (NoSilentTickInDialogs):
// each dialog a page's button opens (also a button a check box of the page
// enables, with the box ticked: Per Page Setting's Edit...) and the
// dialogs its own "..." buttons open (the per-page Staple and Punch
// Setting dialogs), tab by tab; their check boxes and lists stand for the
// page's boxes, and a reason is a stop icon on the control's row or a line
// of the dialog's hint area that the fully fitted printer's dialog does
// not show (a dialog without the stop icon of a rule says its reason
// there).
// A printer's job is read against what the page shows by the pages' own
// tests (the unit's box and its job word, the per-page entries); this
// check holds the class over every model and fitting.
#include <gtest/gtest.h>
#include <windows.h>
#include <commdlg.h>

#include "modelcatalogue.h"
#include "modelvariant.h"
#include "prefsheet.h"
#include "stopicons.h"
#include "reach.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_user.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ticks_test {

std::string Narrow(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? (char)c : '?';
    return out;
}

// ---- the fittings ---------------------------------------------------------------

// A unit the description lets the Configure page leave out: an installable
// option with a choice "Dis..." (not installed) and the first of its other
// choices (installed).
struct Unit {
    std::string section, off, on;
};

std::string KeyOf(const std::string &line)
{
    std::string k;
    for (char c : line.substr(line.rfind('*', 0) == 0 ? 1 : 0)) {
        if (c == ' ' || c == '=' || c == '\t' || c == '\r')
            break;
        k += c;
    }
    return k;
}

std::vector<Unit> Units()
{
    std::vector<Unit> out;
    std::ifstream in(std::string(PD_SOURCE_DIR) + "/data/pddevdep/options.zpds");
    Unit u;
    auto flush = [&] {
        if (!u.off.empty() && !u.on.empty())
            out.push_back(u);
        u = Unit();
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind('[', 0) == 0) {
            flush();
            u.section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const std::string k = KeyOf(line);
        if (k.empty() || k[0] == ';' || u.section.empty())
            continue;
        if (k.rfind("Dis", 0) == 0 && u.off.empty())
            u.off = k;
        else if (k.rfind("Dis", 0) != 0 && u.on.empty())
            u.on = k;
    }
    flush();
    return out;
}

enum Fitting { kAllUnits, kShipped, kNoUnits };
const char *const kFittingNames[] = {"every unit installed", "as shipped", "every unit not installed"};

// The model's own edit, then each unit's default moved to its installed or
// its not-installed choice.
modelvariant::LineEdit Fitted(const modelvariant::LineEdit &model, Fitting f)
{
    auto section = std::make_shared<std::string>();
    const std::vector<Unit> units = Units();
    return [model, f, section, units](std::string &line, std::ostream &after) {
        if (model)
            model(line, after);
        if (line.rfind('[', 0) == 0) {
            *section = line.substr(1, line.find(']') - 1);
            return;
        }
        if (f == kShipped)
            return;
        for (const Unit &u : units) {
            if (u.section != *section)
                continue;
            const std::string k = KeyOf(line), want = f == kNoUnits ? u.off : u.on;
            const bool starred = line.rfind('*', 0) == 0;
            if (k == want && !starred)
                line = "*" + line;
            else if (k != want && starred && !k.empty())
                line = line.substr(1);
        }
    };
}

// ---- the pages ---------------------------------------------------------------------

std::u16string ClassOf(HWND h)
{
    WCHAR buf[64] = {};
    GetClassNameW(h, buf, 64);
    return (const char16_t *)buf;
}

bool IsCheckBox(HWND h)
{
    const LONG type = GetWindowLongW(h, GWL_STYLE) & 0x0F;
    return ClassOf(h) == u"Button" && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX);
}

bool Usable(HWND h)
{
    return IsWindowVisible(h) && IsWindowEnabled(h);
}

bool Checked(HWND h)
{
    return SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The controls of a page or dialog and of the panels and tabs inside it,
// in order.
void AddControls(HWND w, std::vector<HWND> &out)
{
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        out.push_back(c);
        if (ClassOf(c) == u"#32770" || ClassOf(c) == u"SysTabControl32")
            AddControls(c, out);
    }
}
std::vector<HWND> Controls(HWND page)
{
    std::vector<HWND> out;
    AddControls(page, out);
    return out;
}

std::set<HWND> UsableSet(HWND page)
{
    std::set<HWND> out;
    for (HWND c : Controls(page))
        if (Usable(c))
            out.insert(c);
    return out;
}

// What the fully fitted printer's page shows of a box: whether a person can
// set it, and the controls its tick makes usable (by id).
struct BoxSeen {
    bool usable = false;
    std::set<int> opens;
};
using Boxes = std::map<std::pair<std::u16string, int>, BoxSeen>;

std::u16string Label(HWND h)
{
    WCHAR t[200] = {};
    GetWindowTextW(h, t, 200);
    std::u16string out;
    for (const char16_t *c = (const char16_t *)t; *c; c++)
        if (*c != u'&')
            out += *c;
    return out;
}

// Whether a stop icon with something to say shows on the row of one of the
// controls (each in its own window).
bool ReasonBeside(const std::vector<HWND> &controls)
{
    for (HWND c : controls)
        for (const std::u16string &tip : stopicons::RowTips(GetParent(c), c))
            if (!tip.empty() && tip != u"<no tip>")
                return true;
    return false;
}

struct Walk {
    const std::string what;  // model and fitting, for the faults
    Boxes *learn;            // the fully fitted printer: what its boxes open
    const Boxes *ref;        // every other fitting: held against those
    std::vector<std::string> faults;
    int boxes = 0, ticks = 0;
};

// The controls of the page with one of the ids that are shown but greyed.
std::vector<HWND> Greyed(HWND page, const std::set<int> &ids)
{
    std::vector<HWND> out;
    for (HWND c : Controls(page))
        if (ids.count(GetDlgCtrlID(c)) && IsWindowVisible(c) && !IsWindowEnabled(c))
            out.push_back(c);
    return out;
}

void ReadPage(Walk &walk, const std::u16string &title, HWND page)
{
    std::vector<HWND> boxes;
    for (HWND c : Controls(page))
        if (IsCheckBox(c) && IsWindowVisible(c) && GetDlgCtrlID(c) > 0)
            boxes.push_back(c);
    auto where = [&](HWND b) {
        return walk.what + ": page \"" + Narrow(title) + "\", \"" + Narrow(Label(b)) + "\" (" +
               std::to_string(GetDlgCtrlID(b)) + ")";
    };
    auto refOf = [&](HWND b) -> const BoxSeen * {
        if (!walk.ref)
            return nullptr;
        auto it = walk.ref->find({title, GetDlgCtrlID(b)});
        return it == walk.ref->end() ? nullptr : &it->second;
    };
    // As the page opens: a box greyed here that the fully fitted printer
    // offers, and a box shown ticked whose setting stays greyed.
    for (HWND b : boxes) {
        walk.boxes++;
        const BoxSeen *r = refOf(b);
        if (!r)
            continue;
        // The reason may stand on the row of the list the box switches on
        // (the Cover Page's inserter boxes span the page above their list,
        // whose row holds the icon).
        std::vector<HWND> withList = Greyed(page, r->opens);
        withList.insert(withList.begin(), b);
        if (r->usable && !IsWindowEnabled(b) && !ReasonBeside(withList))
            walk.faults.push_back(where(b) + " is greyed, where the fully fitted printer offers it, and nothing "
                                             "beside it says why");
        if (Checked(b)) {
            std::vector<HWND> held = Greyed(page, r->opens);
            held.insert(held.begin(), b);
            if (held.size() > 1 && !ReasonBeside(held))
                walk.faults.push_back(where(b) + " shows ticked while what it switches on (" +
                                      std::to_string(GetDlgCtrlID(held[1])) + ") stays greyed, and nothing says why");
        }
    }
    // Each box a person can tick, ticked, read and put back.
    for (HWND b : boxes) {
        if (!Usable(b) || Checked(b))
            continue;
        const std::set<HWND> before = UsableSet(page);
        const DWORD shown = PdGetMessageBoxCount();
        PdTestToggleCheck(b, nullptr);
        PdTestPump();
        walk.ticks++;
        if (!IsWindow(page) || !IsWindow(b))
            return;
        const bool refused = !Checked(b) && PdGetMessageBoxCount() > shown;
        if (Checked(b)) {
            if (walk.learn) {
                BoxSeen &seen = (*walk.learn)[{title, GetDlgCtrlID(b)}];
                seen.usable = true;
                for (HWND c : UsableSet(page))
                    if (!before.count(c) && GetDlgCtrlID(c) > 0)
                        seen.opens.insert(GetDlgCtrlID(c));
            } else if (const BoxSeen *r = refOf(b)) {
                std::vector<HWND> held = Greyed(page, r->opens);
                held.insert(held.begin(), b);
                if (held.size() > 1 && !ReasonBeside(held))
                    walk.faults.push_back(where(b) + " takes a tick while what it switches on (" +
                                          std::to_string(GetDlgCtrlID(held[1])) +
                                          ") stays greyed, and nothing says why");
            }
            PdTestToggleCheck(b, nullptr);
            PdTestPump();
        } else if (!refused && walk.learn) {
            (*walk.learn)[{title, GetDlgCtrlID(b)}].usable = true;
        }
    }
    // The boxes the fully fitted printer offers unticked are known as
    // usable even when none of them took the tick.
    if (walk.learn)
        for (HWND b : boxes)
            if (Usable(b))
                (*walk.learn)[{title, GetDlgCtrlID(b)}].usable = true;
}

void WalkSheet(Walk &walk)
{
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        for (const std::u16string &title : prefsheet::PageTitles(sheet)) {
            HWND page = prefsheet::ShowPage(sheet, title.c_str());
            if (!page) {
                walk.faults.push_back(walk.what + ": page \"" + Narrow(title) + "\" does not show");
                continue;
            }
            ReadPage(walk, title, page);
        }
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    if (!r.scriptRan)
        walk.faults.push_back(walk.what + ": the printing preferences did not open");
}

// ---- the dialogs the pages open ------------------------------------------------------

bool IsPushButton(HWND h)
{
    const LONG type = GetWindowLongW(h, GWL_STYLE) & 0x0F;
    return ClassOf(h) == u"Button" && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool IsList(HWND h)
{
    return ClassOf(h) == u"ComboBox" || ClassOf(h) == u"ListBox";
}

bool OpensNoSettings(int id)
{
    return sweepreach::OpensNoSettings(id);
}
bool SaysItOpensADialog(HWND b)
{
    return sweepreach::SaysItOpensADialog(Label(b));
}

// The tab control of a dialog, or null.
HWND DialogTab(HWND dlg)
{
    for (HWND c : Controls(dlg))
        if (ClassOf(c) == u"SysTabControl32" && IsWindowVisible(c))
            return c;
    return nullptr;
}

// The lines the dialog's hint area shows (none while it is hidden or put
// away at no size).
std::set<std::u16string> HintLines(HWND dlg)
{
    std::set<std::u16string> out;
    HWND h = GetDlgItem(dlg, IDC_HINTTEXT);
    RECT rc = {};
    if (!h || !IsWindowVisible(h) || !GetClientRect(h, &rc) || rc.right < 4 || rc.bottom < 4)
        return out;
    std::u16string line;
    for (char16_t c : Label(h) + u"\n") {
        if (c != u'\r' && c != u'\n') {
            line += c;
            continue;
        }
        if (!line.empty())
            out.insert(line);
        line.clear();
    }
    return out;
}

// What the fully fitted printer's dialogs show, each dialog (and tab) by
// the page, the buttons clicked from it and the tab's index: whether a
// person can set each check box and list and what each box switches on,
// the lines of the hint area, and the dialogs' captions.
using DlgKey = std::pair<std::string, int>;
struct DialogsSeen {
    std::map<DlgKey, BoxSeen> controls;
    std::map<std::string, std::set<std::u16string>> hints;
    std::set<std::u16string> captions;
};

struct DialogWalk {
    Walk &walk;
    DialogsSeen *learn;    // the fully fitted printer
    const DialogsSeen *ref; // every other fitting: held against it
    int dialogs = 0, controls = 0;
};

void OpenDialog(DialogWalk &dw, HWND button, const std::string &key, const std::string &where, int depth);

// The check boxes and lists of a dialog's shown tab, read as a page's
// boxes are, with the dialog's hint area for a reason where the dialog has
// no stop icon of its own (the per-page Staple and Punch Setting dialogs):
// a line the fully fitted printer's dialog does not show.  Then the
// dialogs its own "..." buttons open.
void ReadDialogTab(DialogWalk &dw, HWND dlg, const std::string &key, const std::string &where, int depth)
{
    std::vector<HWND> boxes, lists;
    for (HWND c : Controls(dlg)) {
        if (!IsWindowVisible(c) || GetDlgCtrlID(c) <= 0)
            continue;
        if (IsCheckBox(c))
            boxes.push_back(c);
        else if (IsList(c))
            lists.push_back(c);
    }
    auto refOf = [&](HWND c) -> const BoxSeen * {
        if (!dw.ref)
            return nullptr;
        auto it = dw.ref->controls.find({key, GetDlgCtrlID(c)});
        return it == dw.ref->controls.end() ? nullptr : &it->second;
    };
    auto saysWhy = [&](const std::vector<HWND> &held) {
        if (ReasonBeside(held))
            return true;
        auto it = dw.ref->hints.find(key);
        for (const std::u16string &line : HintLines(dlg))
            if (it == dw.ref->hints.end() || !it->second.count(line))
                return true;
        return false;
    };
    auto name = [&](HWND c) {
        return where + ", \"" + Narrow(Label(c)) + "\" (" + std::to_string(GetDlgCtrlID(c)) + ")";
    };
    if (dw.learn)
        dw.learn->hints[key] = HintLines(dlg);
    // As the dialog opens: a control greyed here that the fully fitted
    // printer offers, and a box shown ticked whose setting stays greyed.
    for (const std::vector<HWND> *kind : {&boxes, &lists})
        for (HWND c : *kind) {
            dw.controls++;
            if (dw.learn) {
                if (Usable(c))
                    dw.learn->controls[{key, GetDlgCtrlID(c)}].usable = true;
                continue;
            }
            const BoxSeen *r = refOf(c);
            if (!r)
                continue;
            if (r->usable && !IsWindowEnabled(c) && !saysWhy({c}))
                dw.walk.faults.push_back(name(c) + " is greyed, where the fully fitted printer offers it, and "
                                                   "nothing in the dialog says why");
            if (kind == &boxes && Checked(c)) {
                std::vector<HWND> held = Greyed(dlg, r->opens);
                held.insert(held.begin(), c);
                if (held.size() > 1 && !saysWhy(held))
                    dw.walk.faults.push_back(name(c) + " shows ticked while what it switches on (" +
                                             std::to_string(GetDlgCtrlID(held[1])) +
                                             ") stays greyed, and nothing says why");
            }
        }
    // Each box a person can tick, ticked, read and put back.
    for (HWND b : boxes) {
        if (!Usable(b) || Checked(b))
            continue;
        const std::set<HWND> before = UsableSet(dlg);
        PdTestToggleCheck(b, nullptr);
        PdTestPump();
        if (!IsWindow(dlg) || !IsWindow(b))
            return;
        if (!Checked(b))
            continue;
        if (dw.learn) {
            BoxSeen &seen = dw.learn->controls[{key, GetDlgCtrlID(b)}];
            for (HWND c : UsableSet(dlg))
                if (!before.count(c) && GetDlgCtrlID(c) > 0)
                    seen.opens.insert(GetDlgCtrlID(c));
        } else if (const BoxSeen *r = refOf(b)) {
            std::vector<HWND> held = Greyed(dlg, r->opens);
            held.insert(held.begin(), b);
            if (held.size() > 1 && !saysWhy(held))
                dw.walk.faults.push_back(name(b) + " takes a tick while what it switches on (" +
                                         std::to_string(GetDlgCtrlID(held[1])) + ") stays greyed, and nothing says why");
        }
        PdTestToggleCheck(b, nullptr);
        PdTestPump();
    }
    if (depth >= 2)
        return;
    for (HWND c : Controls(dlg))
        if (IsPushButton(c) && Usable(c) && GetDlgCtrlID(c) > 0 && !OpensNoSettings(GetDlgCtrlID(c)) &&
            SaysItOpensADialog(c))
            OpenDialog(dw, c, key, where, depth + 1);
}

// The dialog a button opens, tab by tab, then closed with Cancel.  A
// dialog without OK (a version box) holds no settings, and the system's
// file dialog (the one with a file name field) only names a file.
void OpenDialog(DialogWalk &dw, HWND button, const std::string &key, const std::string &where, int depth)
{
    struct Run {
        std::function<void(HWND)> fn;
    } run;
    const std::string path = key + "/" + std::to_string(GetDlgCtrlID(button));
    run.fn = [&](HWND dlg) {
        const bool fileDialog = GetDlgItem(dlg, edt1) && ClassOf(GetDlgItem(dlg, edt1)) == u"Edit";
        if (GetDlgItem(dlg, IDOK) && !fileDialog) {
            dw.dialogs++;
            WCHAR caption[128] = {};
            GetWindowTextW(dlg, caption, 128);
            if (dw.learn)
                dw.learn->captions.insert((const char16_t *)caption);
            const std::string at = where + " > \"" + Narrow((const char16_t *)caption) + "\"";
            HWND tab = DialogTab(dlg);
            const int first = tab ? (int)SendMessageW(tab, TCM_GETCURSEL, 0, 0) : 0;
            const int n = tab ? (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0) : 1;
            for (int t = first; t < first + n; t++) {
                if (tab && t != first && !prefsheet::ClickTab(tab, t % n))
                    continue;
                ReadDialogTab(dw, dlg, path + "#" + std::to_string(t % n), at, depth);
                if (!IsWindow(dlg))
                    return;
            }
        }
        if (GetDlgItem(dlg, IDCANCEL)) {
            PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
            PdTestPump();
        }
    };
    PdTestOnNextDialog([](HWND dlg, void *p) { ((Run *)p)->fn(dlg); }, &run);
    PdTestClickControl(button);
    PdTestPump();
    PdTestDialogReset();
}

// The dialogs a page's buttons open: those usable as the page opens, and
// those a check box of the page makes usable, with the box ticked (Per
// Page Setting's Edit...).
void ReadPageDialogs(DialogWalk &dw, const std::u16string &title, HWND page)
{
    const std::string where = dw.walk.what + ": page \"" + Narrow(title) + "\"";
    const std::string key = Narrow(title);
    std::set<int> opened;
    auto openUsable = [&](const std::set<HWND> &skip) {
        for (HWND c : Controls(page))
            if (IsPushButton(c) && Usable(c) && GetDlgCtrlID(c) > 0 && !OpensNoSettings(GetDlgCtrlID(c)) &&
                !skip.count(c) && opened.insert(GetDlgCtrlID(c)).second)
                OpenDialog(dw, c, key, where, 1);
    };
    openUsable({});
    std::vector<HWND> gates;
    for (HWND c : Controls(page))
        if (IsCheckBox(c) && Usable(c) && !Checked(c) && GetDlgCtrlID(c) > 0)
            gates.push_back(c);
    for (HWND g : gates) {
        if (!IsWindow(page) || !Usable(g) || Checked(g))
            continue;
        const std::set<HWND> before = UsableSet(page);
        PdTestToggleCheck(g, nullptr);
        PdTestPump();
        if (!Checked(g))
            continue;
        openUsable(before);
        if (Checked(g))
            PdTestToggleCheck(g, nullptr);
        PdTestPump();
    }
}

void WalkSheetDialogs(DialogWalk &dw)
{
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        for (const std::u16string &title : prefsheet::PageTitles(sheet)) {
            HWND page = prefsheet::ShowPage(sheet, title.c_str());
            if (page)
                ReadPageDialogs(dw, title, page);
        }
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    if (!r.scriptRan)
        dw.walk.faults.push_back(dw.walk.what + ": the printing preferences did not open");
}

// ---- the models and fittings -------------------------------------------------------

// Each fitting of one model, the fully fitted first: the printer added on
// it afresh, then the walk.
void ForEachFitting(const char *name, const modelvariant::LineEdit &edit, const std::string &rules,
                    const std::function<void(Fitting, const std::string &)> &walk)
{
    for (Fitting f : {kAllUnits, kShipped, kNoUnits}) {
        const std::string what = std::string(name) + ", " + kFittingNames[f];
        SCOPED_TRACE(what);
        const std::string folder = std::string("ticks-") + std::to_string((int)f);
        ASSERT_FALSE(modelvariant::Install(folder, Fitted(edit, f), rules).empty());
        std::string err;
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&err)) << err;
        walk(f, what);
    }
}

// One model's pages.
void CheckModel(const char *name, const modelvariant::LineEdit &edit, const std::string &rules)
{
    const auto t0 = std::chrono::steady_clock::now();
    Boxes ref;
    int boxes = 0, ticks = 0;
    ForEachFitting(name, edit, rules, [&](Fitting f, const std::string &what) {
        Walk walk{what, f == kAllUnits ? &ref : nullptr, f == kAllUnits ? nullptr : &ref, {}};
        WalkSheet(walk);
        for (const std::string &fault : walk.faults)
            ADD_FAILURE() << fault;
        boxes += walk.boxes;
        ticks += walk.ticks;
    });
    size_t opening = 0;
    for (const auto &[key, seen] : ref)
        opening += !seen.opens.empty();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("ticks: %s: %d boxes read, %d ticks, %zu boxes that switch a setting on, %.1f s\n", name, boxes, ticks,
           opening, secs);
    // The check reads something: the Finishing page's Staple opens its list.
    EXPECT_GE(opening, 3u) << name;
}

// One model's dialogs; the captions of the dialogs the fully fitted
// printer opens.
std::set<std::u16string> CheckModelDialogs(const char *name, const modelvariant::LineEdit &edit,
                                           const std::string &rules)
{
    const auto t0 = std::chrono::steady_clock::now();
    DialogsSeen ref;
    int dialogs = 0, controls = 0;
    ForEachFitting(name, edit, rules, [&](Fitting f, const std::string &what) {
        Walk walk{what, nullptr, nullptr, {}};
        DialogWalk dw{walk, f == kAllUnits ? &ref : nullptr, f == kAllUnits ? nullptr : &ref};
        WalkSheetDialogs(dw);
        for (const std::string &fault : walk.faults)
            ADD_FAILURE() << fault;
        dialogs += dw.dialogs;
        controls += dw.controls;
    });
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("ticks in dialogs: %s: %d dialogs read (%zu kinds), %d check boxes and lists, %.1f s\n", name, dialogs,
           ref.captions.size(), controls, secs);
    return ref.captions;
}

class NoSilentTick : public ::testing::Test {
protected:
    void TearDown() override
    {
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
};

TEST_F(NoSilentTick, OnTheSample)
{
    CheckModel("sample", nullptr, "");
}

TEST_F(NoSilentTick, OnEveryOtherModelTheDescriptionMakes)
{
    for (const modelcatalogue::Model &m : modelcatalogue::Models())
        CheckModel(m.name, m.edit, m.rules);
}

using NoSilentTickInDialogs = NoSilentTick;

TEST_F(NoSilentTickInDialogs, OnTheSample)
{
    // The walk reaches the dialogs: Style Setting, Per Page Setting behind
    // its box, and more.
    const std::set<std::u16string> seen = CheckModelDialogs("sample", nullptr, "");
    EXPECT_GE(seen.size(), 10u);
    EXPECT_EQ(seen.count(u"Per Page Setting"), 1u);
}

TEST_F(NoSilentTickInDialogs, OnEveryOtherModelTheDescriptionMakes)
{
    for (const modelcatalogue::Model &m : modelcatalogue::Models()) {
        const std::set<std::u16string> seen = CheckModelDialogs(m.name, m.edit, m.rules);
        // The model that has them reaches the per-page Staple and Punch
        // Setting dialogs through Per Page Setting.
        if (std::string(m.name) == "fully equipped finishing") {
            for (const char16_t *caption : {u"Staple Setting", u"Punch Setting"})
                EXPECT_EQ(seen.count(caption), 1u) << Narrow(caption);
        }
    }
}

}  // namespace ticks_test
