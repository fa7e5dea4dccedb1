// The walk of a printer's real sheets that the layout check measures:
// every page of the printing preferences or the printer properties, and
// every dialog their push buttons open (a button that a check box or radio
// button of its window enables is pressed with it set), on every tab of the
// dialog's tab control, and the dialogs those open, as the sheet shows them,
// with the description's texts in place and the lists filled.  Each shown
// window is checked by layoutcheck.h (and its range labels and Default
// button by CheckTexts below) and saved as a picture.
//
// A test program using it defines PD_SOURCE_DIR, PD_EXPECTED_FILE (the
// templates' captions) and PAGES_PICTURE_DIR.
#pragma once
#include "layoutcheck.h"
#include "prefsheet.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace layoutwalk {

// Caption -> the shared spots of every template of that caption (a page's
// caption is its tab title).
inline std::map<std::u16string, layoutcheck::Spots> SpotsByCaption()
{
    std::map<int, std::u16string> caption;
    std::ifstream ex(PD_EXPECTED_FILE);
    std::string line;
    while (std::getline(ex, line)) {
        if (line.rfind("T ", 0) != 0)
            continue;
        int id = std::atoi(line.c_str() + 2);
        size_t q = line.find('"');
        std::string c = line.substr(q + 1, line.rfind('"') - q - 1);
        std::u16string u;
        for (size_t i = 0; i < c.size();) {  // UTF-8, up to three bytes
            unsigned ch = (unsigned char)c[i];
            if (ch < 0x80)
                u += (char16_t)ch, i += 1;
            else if (ch < 0xE0)
                u += (char16_t)(((ch & 0x1F) << 6) | (c[i + 1] & 0x3F)), i += 2;
            else
                u += (char16_t)(((ch & 0x0F) << 12) | ((c[i + 1] & 0x3F) << 6) | (c[i + 2] & 0x3F)), i += 3;
        }
        caption[id] = u;
    }
    std::map<std::u16string, layoutcheck::Spots> out;
    for (const auto &[t, sets] : textroom::ReadSpots((std::string(PD_SOURCE_DIR) + "/data/rdlg/shared-spots.txt").c_str()))
        out[caption[t]] = sets;
    return out;
}

struct Walk {
    std::map<std::u16string, layoutcheck::Spots> spots = SpotsByCaption();
    layoutcheck::Counts counts;
    std::vector<std::string> faults;
    std::vector<std::string> seen;  // every window checked, by path
    std::map<std::u16string, std::string> defaults;  // each text of a Default button (1032), where first seen
    int depth = 0;
};

// The texts a person reads alike wherever they meet them: a range beside a
// field reads "unit [low...high]" ("mm [90...216]", "inch [0.00...1.96]",
// "point [7...600]", or "[1...999]" with no unit), one form in every window; the button that
// puts a page or dialog back to its defaults (1032) has one label in every
// window (gathered here, compared in Report).
inline void CheckTexts(Walk &walk, HWND w, const std::string &where)
{
    static const std::regex kRange(R"(^([^ \[\]]+ )?\[[-+]?[0-9.]+\.\.\.[-+]?[0-9.]+\]$)");
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c))
            continue;
        const std::u16string text = layoutcheck::WindowText(c);
        const std::string shown = layoutcheck::Utf8(text);
        if (layoutcheck::LowerClass(c) == u"static" && shown.find("...") != std::string::npos &&
            shown.find('[') != std::string::npos && !std::regex_match(shown, kRange))
            walk.faults.push_back(where + ": the range \"" + shown + "\" of control " +
                                  std::to_string(GetDlgCtrlID(c)) + " is not written \"unit [low...high]\"");
        if (GetDlgCtrlID(c) == IDC_DEFAULT && layoutcheck::LowerClass(c) == u"button")
            walk.defaults.emplace(text, where);
    }
}

inline void CheckWindow(Walk &walk, HWND w, const std::string &where)
{
    std::u16string caption = layoutcheck::WindowText(w);
    auto it = walk.spots.find(caption);
    auto f = layoutcheck::Check(w, where, true, it == walk.spots.end() ? nullptr : &it->second, &walk.counts);
    walk.faults.insert(walk.faults.end(), f.begin(), f.end());
    CheckTexts(walk, w, where);
    walk.seen.push_back(where);
    // A picture of each window checked, named by its path.
    std::string name;
    for (char c : where)
        name += std::isalnum((unsigned char)c) ? c : '_';
    PdTestCaptureWindow(w, (std::string(PAGES_PICTURE_DIR) + "/layout_" + name + ".png").c_str());
}

inline void OpenDialogsOf(Walk &walk, HWND w, const std::string &where);

struct Opened {
    Walk *walk;
    std::string where;
};

// The panels a dialog shows inside it (the page of its tab control): child
// dialogs shown now.
inline std::vector<HWND> Panels(HWND dlg)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (layoutcheck::LowerClass(c) == u"#32770" && IsWindowVisible(c))
            out.push_back(c);
    return out;
}

// The dialog's panels and the dialogs their buttons open.
inline void CheckPanels(Walk &walk, HWND dlg, const std::string &where)
{
    for (HWND p : Panels(dlg)) {
        CheckWindow(walk, p, where);
        if (walk.depth < 3)
            OpenDialogsOf(walk, p, where);
    }
}

inline void OnDialog(HWND dlg, void *ctx)
{
    Opened *o = static_cast<Opened *>(ctx);
    std::string where = o->where + " > " + layoutcheck::Utf8(layoutcheck::WindowText(dlg));
    CheckWindow(*o->walk, dlg, where);
    if (o->walk->depth < 3)
        OpenDialogsOf(*o->walk, dlg, where);
    CheckPanels(*o->walk, dlg, where + " (panel)");
    // Each other tab of the dialog's tab control, shown with a click.
    HWND tab = nullptr;
    for (HWND c = GetWindow(dlg, GW_CHILD); c && !tab; c = GetWindow(c, GW_HWNDNEXT))
        if (layoutcheck::LowerClass(c) == u"systabcontrol32" && IsWindowVisible(c))
            tab = c;
    const int first = tab ? (int)SendMessageW(tab, TCM_GETCURSEL, 0, 0) : 0;
    const int tabs = tab ? (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0) : 0;
    for (int t = 0; t < tabs; t++) {
        RECT rc = {};
        if (t == first || !IsWindow(tab) || !SendMessageW(tab, TCM_GETITEMRECT, (WPARAM)t, (LPARAM)&rc))
            continue;
        PdTestClick(tab, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
        PdTestPump();
        WCHAR title[128] = {};
        TCITEMW it = {};
        it.mask = TCIF_TEXT;
        it.pszText = title;
        it.cchTextMax = 128;
        SendMessageW(tab, TCM_GETITEMW, (WPARAM)t, (LPARAM)&it);
        const std::string at = where + " {" + layoutcheck::Utf8((const char16_t *)title) + "}";
        CheckWindow(*o->walk, dlg, at);
        CheckPanels(*o->walk, dlg, at + " (panel)");
    }
    if (IsWindow(dlg) && GetDlgItem(dlg, IDCANCEL) && IsWindowEnabled(GetDlgItem(dlg, IDCANCEL)))
        PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
}

// A check box or radio button of the window that, set, enables the button
// (set now, with what puts it back), or null.
inline HWND SetGateOf(HWND w, HWND b, HWND *putBack)
{
    *putBack = nullptr;
    for (HWND g = GetWindow(w, GW_CHILD); g; g = GetWindow(g, GW_HWNDNEXT)) {
        const DWORD type = (DWORD)GetWindowLongW(g, GWL_STYLE) & BS_TYPEMASK;
        const bool check = type == BS_AUTOCHECKBOX || type == BS_CHECKBOX;
        const bool radio = type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON;
        if (layoutcheck::LowerClass(g) != u"button" || !(check || radio) || !IsWindowVisible(g) ||
            !IsWindowEnabled(g) || SendMessageW(g, BM_GETCHECK, 0, 0) == BST_CHECKED)
            continue;
        // The radio button checked now in the group, to click back.
        HWND was = nullptr;
        for (HWND p = GetWindow(w, GW_CHILD); radio && p; p = GetWindow(p, GW_HWNDNEXT)) {
            const DWORD pt = (DWORD)GetWindowLongW(p, GWL_STYLE) & BS_TYPEMASK;
            if (layoutcheck::LowerClass(p) == u"button" && (pt == BS_AUTORADIOBUTTON || pt == BS_RADIOBUTTON) &&
                SendMessageW(p, BM_GETCHECK, 0, 0) == BST_CHECKED)
                was = p;
        }
        const DWORD before = PdTestGetModalCount();
        PdTestClickControl(g);
        PdTestPump();
        if (PdTestGetModalCount() != before)
            PdTestDialogReset();
        if (IsWindowEnabled(b)) {
            *putBack = radio ? was : g;
            return g;
        }
        PdTestClickControl(radio ? was : g);
        PdTestPump();
    }
    return nullptr;
}

// Presses every shown, enabled push button of the window but OK, Cancel and
// Help, and checks the modal dialog each one opens.
inline void OpenDialogsOf(Walk &walk, HWND w, const std::string &where)
{
    std::vector<HWND> buttons;
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        DWORD style = (DWORD)GetWindowLongW(c, GWL_STYLE);
        DWORD type = style & BS_TYPEMASK;
        int id = GetDlgCtrlID(c);
        if (layoutcheck::LowerClass(c) != u"button" || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) ||
            !IsWindowVisible(c) || id == IDOK || id == IDCANCEL || id == IDHELP)
            continue;
        std::u16string text = layoutcheck::WindowText(c);
        if (text.find(u"Help") != std::u16string::npos)
            continue;
        buttons.push_back(c);
    }
    for (HWND b : buttons) {
        if (!IsWindow(b) || !IsWindowVisible(b))
            continue;
        // A button that a check box or radio button of the window enables
        // is pressed with it set, and it is put back afterwards.
        HWND putBack = nullptr;
        if (!IsWindowEnabled(b) && !SetGateOf(w, b, &putBack))
            continue;
        struct PutBack {
            HWND h;
            ~PutBack()
            {
                if (h && IsWindow(h)) {
                    PdTestClickControl(h);
                    PdTestPump();
                }
            }
        } undo{putBack};
        Opened o = {&walk, where + " [" + layoutcheck::Utf8(layoutcheck::WindowText(b)) + "]"};
        DWORD before = PdTestGetModalCount();
        PdTestOnNextDialog(OnDialog, &o);
        ++walk.depth;
        PdTestClickControl(b);
        --walk.depth;
        if (PdTestGetModalCount() == before) {
            // The button opened nothing: forget its handler (and keep the count).
            PdTestDialogReset();
        }
    }
}

inline void WalkSheet(Walk &walk, HWND sheet, const std::string &name)
{
    // The pages are checked one by one; the sheet's frame is the platform's.
    for (const std::u16string &title : prefsheet::PageTitles(sheet)) {
        HWND page = prefsheet::ShowPage(sheet, title.c_str());
        if (!page) {
            walk.faults.push_back(name + ": page " + layoutcheck::Utf8(title) + " does not open");
            continue;
        }
        std::string where = name + " / " + layoutcheck::Utf8(title);
        CheckWindow(walk, page, where);
        OpenDialogsOf(walk, page, where);
        // Then with every option of the page that a check box turns on:
        // the controls and dialogs those options bring.
        for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            DWORD type = (DWORD)GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK;
            if (layoutcheck::LowerClass(c) == u"button" && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) &&
                IsWindowVisible(c) && IsWindowEnabled(c) && SendMessageW(c, BM_GETCHECK, 0, 0) == BST_UNCHECKED) {
                DWORD before = PdTestGetModalCount();
                PdTestClickControl(c);
                if (PdTestGetModalCount() != before)
                    PdTestDialogReset();
            }
        }
        where += " (options on)";
        CheckWindow(walk, page, where);
        OpenDialogsOf(walk, page, where);
    }
}

inline void Report(const Walk &walk, const char *what)
{
    std::printf("%s layout: %zu windows, %zu controls, %zu texts measured\n", what, walk.counts.windows,
                walk.counts.controls, walk.counts.texts);
    for (const std::string &s : walk.seen)
        std::printf("  checked %s\n", s.c_str());
    for (const std::string &f : walk.faults)
        ADD_FAILURE() << f;
    if (walk.defaults.size() > 1) {
        std::string labels;
        for (const auto &[text, where] : walk.defaults)
            labels += "\n  \"" + layoutcheck::Utf8(text) + "\" (" + where + ")";
        ADD_FAILURE() << "the Default button reads " << walk.defaults.size() << " ways:" << labels;
    }
}

}  // namespace layoutwalk
