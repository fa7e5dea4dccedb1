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
//     one greys out must have a reason beside it: a stop icon on its row
//     whose tip says something;
//   - a box that shows ticked, or that takes the tick a person gives it,
//     while a control it switches on stays greyed (the setting held off:
//     a punch position on a printer without the punch kit) must have a
//     stop icon with a tip on its row or on the greyed control's row; a
//     tick the page refuses with a message box has said why.
// A printer's job is read against what the page shows by the pages' own
// tests (the unit's box and its job word, the per-page entries); this
// check holds the class over every model and fitting.
#include <gtest/gtest.h>

#include "modelcatalogue.h"
#include "modelvariant.h"
#include "prefsheet.h"
#include "stopicons.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_user.h"

#include <chrono>
#include <cstdio>
#include <fstream>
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

// The controls of a page and of the panels inside it, in order.
void AddControls(HWND w, std::vector<HWND> &out)
{
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        out.push_back(c);
        if (ClassOf(c) == u"#32770")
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
        if (r->usable && !IsWindowEnabled(b) && !ReasonBeside({b}))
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

// One model: its three fittings, the fully fitted first.
void CheckModel(const char *name, const modelvariant::LineEdit &edit, const std::string &rules)
{
    const auto t0 = std::chrono::steady_clock::now();
    Boxes ref;
    int boxes = 0, ticks = 0;
    for (Fitting f : {kAllUnits, kShipped, kNoUnits}) {
        const std::string what = std::string(name) + ", " + kFittingNames[f];
        SCOPED_TRACE(what);
        const std::string folder = std::string("ticks-") + std::to_string((int)f);
        ASSERT_FALSE(modelvariant::Install(folder, Fitted(edit, f), rules).empty());
        std::string err;
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&err)) << err;
        Walk walk{what, f == kAllUnits ? &ref : nullptr, f == kAllUnits ? nullptr : &ref, {}};
        WalkSheet(walk);
        for (const std::string &fault : walk.faults)
            ADD_FAILURE() << fault;
        boxes += walk.boxes;
        ticks += walk.ticks;
    }
    size_t opening = 0;
    for (const auto &[key, seen] : ref)
        opening += !seen.opens.empty();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("ticks: %s: %d boxes read, %d ticks, %zu boxes that switch a setting on, %.1f s\n", name, boxes, ticks,
           opening, secs);
    // The check reads something: the Finishing page's Staple opens its list.
    EXPECT_GE(opening, 3u) << name;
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

}  // namespace ticks_test
