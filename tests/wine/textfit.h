// The texts of a window's controls measured with the system's own fonts
// and metrics: each label, button, check box, radio button and group-box
// caption, and the chosen text of each closed drop-down list, must fit the
// room its control leaves it (tests/support/textroom.h, the rules our own
// layout check uses), and no two controls may lie on one another but those
// that hold others and the listed sets that share one spot.  Child dialogs
// (panels) are checked the same way.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "textroom.h"

namespace textfit {

// Check makes one Checker for a window, runs it, then calls itself on each child that is itself a
// dialog and joins the fault lines. Run goes through the direct children once, measuring texts on
// the way, and compares the rectangles with one another after that walk. Every measurement uses
// the one device context Run holds, so a control's font has to be selected before its text is
// checked. The tallies are passed by reference and add up over the window and its panels. An empty
// result means no fault was found.
struct Counts {
    int controls = 0, texts = 0;
};

// Each character from 0x80 up becomes one '?', so a fault line stays plain ASCII.
inline std::string Narrow(const std::wstring &w)
{
    std::string s;
    for (wchar_t c : w)
        s += c < 0x80 ? (char)c : '?';
    return s;
}

inline std::wstring TextOf(HWND w)
{
    wchar_t buf[1024] = {};
    // A text longer than 1023 characters is cut there; no text or a failed call gives an empty
    // string, which Fits skips.
    int n = GetWindowTextW(w, buf, 1024);
    return std::wstring(buf, n > 0 ? (size_t)n : 0);
}


// Run adds to faults_ without clearing it, so a second Run on one object would return the first
// faults again.
class Checker {
public:
    Checker(HWND dlg, std::string where, bool visibleOnly, const textroom::Spots &spots, Counts &counts)
        : dlg_(dlg), where_(std::move(where)), visibleOnly_(visibleOnly), spots_(spots), counts_(counts)
    {
    }

    std::vector<std::string> Run()
    {
        dc_ = GetDC(dlg_);
        HGDIOBJ old = SelectObject(dc_, Font(dlg_));
        std::vector<textroom::Placed> placed;
        std::vector<HWND> windows;
        for (HWND c = GetWindow(dlg_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (visibleOnly_ && !IsWindowVisible(c))
                continue;
            wchar_t cls[64] = {};
            GetClassNameW(c, cls, 64);
            const textroom::Kind kind = textroom::KindOf(cls);
            const DWORD style = (DWORD)GetWindowLongW(c, GWL_STYLE);
            RECT r;
            GetWindowRect(c, &r);
            // A RECT is passed as two points, turning screen coordinates into those of the dialog.
            MapWindowPoints(nullptr, dlg_, reinterpret_cast<POINT *>(&r), 2);
            if (IsRectEmpty(&r))
                continue;  // put away
            ++counts_.controls;
            if (kind == textroom::Kind::Combo) {
                // A combo box counts with its client height alone: top 40 and client height 21
                // give bottom 61.
                RECT field = {};
                GetClientRect(c, &field);
                r.bottom = r.top + field.bottom;
            }
            const bool holds = textroom::Holds(kind, style);
            HWND buddy = kind == textroom::Kind::UpDown ? (HWND)SendMessageW(c, UDM_GETBUDDY, 0, 0) : nullptr;
            placed.push_back(
                {GetDlgCtrlID(c), r, holds, holds && kind == textroom::Kind::Button, buddy ? GetDlgCtrlID(buddy) : 0});
            // Grows in step with placed, because a clash's index is used on both; a skipped
            // control is in neither.
            windows.push_back(c);
            // CheckText measures with whatever font dc_ holds.
            SelectObject(dc_, Font(c));
            CheckText(c, kind, style, r);
        }
        for (const textroom::Clash &k : textroom::Clashes(placed, spots_, textroom::kRoundingSlack)) {
            const std::string text = Narrow(TextOf(windows[k.over]));
            Fault(placed[k.over].id, text,
                  (k.overGroup ? "runs over group box " : "overlaps control ") + std::to_string(placed[k.under].id),
                  k.pixels);
        }
        SelectObject(dc_, old);
        ReleaseDC(dlg_, dc_);
        return faults_;
    }

private:
    HGDIOBJ Font(HWND w)
    {
        // Null means the control was given no font; the dialog's font, then the stock one, stands
        // in. The handles are borrowed and not deleted here.
        HFONT f = (HFONT)SendMessageW(w, WM_GETFONT, 0, 0);
        if (!f)
            f = (HFONT)SendMessageW(dlg_, WM_GETFONT, 0, 0);
        return f ? (HGDIOBJ)f : GetStockObject(DEFAULT_GUI_FONT);
    }

    void Fault(int id, const std::string &text, const std::string &what, int missing)
    {
        faults_.push_back(where_ + ": control " + std::to_string(id) + " \"" + text + "\" " + what +
                          (missing > 0 ? " (" + std::to_string(missing) + " pixels missing)" : ""));
    }

    // One line: its extent; wrapped: the height it needs at `width`.
    void Fits(int id, const std::wstring &text, const textroom::Room &room)
    {
        if (text.empty())
            return;
        ++counts_.texts;
        if (!room.multi) {
            // The extent call gives '&' a width of its own, so a text with prefixes is measured as
            // Shown returns it.
            std::wstring s = room.noPrefix ? text : textroom::Shown(text);
            SIZE e = {};
            GetTextExtentPoint32W(dc_, s.c_str(), (int)s.size(), &e);
            if (e.cx > room.width)
                Fault(id, Narrow(text), std::string(room.what) + " is cut", e.cx - room.width);
            return;
        }
        // DT_CALCRECT wraps at this width and sets the bottom to the height needed; the right edge
        // grows past it just when a single word is wider. With left and top at 0, right and bottom
        // are the sizes themselves: bottom 39 in a height of 26 is 13 pixels missing.
        RECT r = {0, 0, room.width > 1 ? room.width : 1, 0};
        DrawTextW(dc_, text.c_str(), (int)text.size(), &r,
                  DT_WORDBREAK | DT_CALCRECT | (room.noPrefix ? DT_NOPREFIX : 0));
        if (r.right > room.width)
            Fault(id, Narrow(text), std::string(room.what) + " is cut at the right", r.right - room.width);
        else if (r.bottom > room.height)
            Fault(id, Narrow(text), std::string(room.what) + " is cut at the bottom", r.bottom - room.height);
    }

    void CheckText(HWND c, textroom::Kind kind, DWORD style, const RECT &r)
    {
        const int id = GetDlgCtrlID(c);
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (kind == textroom::Kind::Static || kind == textroom::Kind::Button) {
            TEXTMETRICW tm = {};
            GetTextMetricsW(dc_, &tm);
            textroom::Room room = textroom::TextRoom(kind, style, w, h, tm.tmHeight);
            if (room.measured)
                Fits(id, TextOf(c), room);
            return;
        }
        // The closed field of a drop-down list the system draws (rows an
        // owner draws are the page's own drawing).
        if (kind != textroom::Kind::Combo || (style & 3) != CBS_DROPDOWNLIST ||
            (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))
            return;
        // No selection gives -1, which leaves n at 0 and ends the check, as does a failed length
        // query.
        int cur = (int)SendMessageW(c, CB_GETCURSEL, 0, 0);
        int n = cur >= 0 ? (int)SendMessageW(c, CB_GETLBTEXTLEN, (WPARAM)cur, 0) : 0;
        if (n <= 0 || n > 1000)
            return;
        // CB_GETLBTEXT also writes a terminating null, hence one character more, dropped again by
        // the resize.
        std::wstring s((size_t)n + 1, L'\0');
        SendMessageW(c, CB_GETLBTEXT, (WPARAM)cur, (LPARAM)&s[0]);
        s.resize((size_t)n);
        textroom::Room room;
        room.measured = true;
        room.width = textroom::ComboFieldWidth(w);
        // A list row shows '&' as it stands.
        room.noPrefix = true;
        room.what = "chosen text";
        Fits(id, s, room);
    }

    HWND dlg_;
    std::string where_;
    bool visibleOnly_;
    // Held by reference, as counts_ is: both must outlive the Checker.
    const textroom::Spots &spots_;
    Counts &counts_;
    // Valid only while Run is at work.
    HDC dc_ = nullptr;
    std::vector<std::string> faults_;
};

// The window and each dialog it holds as a child (a panel).
inline std::vector<std::string> Check(HWND dlg, const std::string &where, bool visibleOnly,
                                      const textroom::Spots &spots, Counts &counts)
{
    std::vector<std::string> faults = Checker(dlg, where, visibleOnly, spots, counts).Run();
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[64] = {};
        GetClassNameW(c, cls, 64);
        if (textroom::KindOf(cls) != textroom::Kind::Dialog || (visibleOnly && !IsWindowVisible(c)))
            continue;
        // The path grows with each level, such as "Main / panel 1005".
        auto inner = Check(c, where + " / panel " + std::to_string(GetDlgCtrlID(c)), visibleOnly, spots, counts);
        faults.insert(faults.end(), inner.begin(), inner.end());
    }
    return faults;
}

}  // namespace textfit
