// The rules both layout checks share: the one on this platform
// (layoutcheck.h) and the one the wine run makes with the system's own
// controls and metrics.  Which controls show a text, how much of their
// width the text may take, whether it wraps, and which controls may lie
// on one another.  Only windows.h: it builds for both.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace textroom {

// A check box's or radio button's glyph and the gap before its text.
constexpr int kMark = 13, kMarkGap = 4;
// A group box's caption starts 8 pixels in and keeps 8 pixels plus a
// 4-pixel gap clear of the right end.
constexpr int kGroupIndent = 8, kGroupRightEnd = 8, kGroupGap = 4;
// A push button's text keeps 2 pixels clear of each edge.
constexpr int kButtonEdge = 2;
// The closed field of a drop-down list: a 2-pixel edge each side, the
// 17-pixel drop button and 2 pixels of margin each side of the text.
constexpr int kComboEdge = 2, kDropButton = 17, kComboMargin = 2;

enum class Kind { Other, Static, Button, Combo, Edit, ListBox, ListView, Tab, UpDown, Dialog };

// A window class's kind, from its name (any case).
template <class Ch>
Kind KindOf(const Ch *name)
{
    std::string s;
    for (; name && *name; ++name)
        s += (char)std::tolower((unsigned char)(*name < 0x80 ? *name : '?'));
    if (s == "static")
        return Kind::Static;
    if (s == "button")
        return Kind::Button;
    if (s == "combobox")
        return Kind::Combo;
    if (s == "edit")
        return Kind::Edit;
    if (s == "listbox")
        return Kind::ListBox;
    if (s == "syslistview32")
        return Kind::ListView;
    if (s == "systabcontrol32")
        return Kind::Tab;
    if (s == "msctls_updown32")
        return Kind::UpDown;
    if (s == "#32770")
        return Kind::Dialog;
    return Kind::Other;
}

// A control that holds others on its face: a group box, a frame, a tab
// control.
inline bool Holds(Kind k, DWORD style)
{
    if (k == Kind::Button)
        return (style & BS_TYPEMASK) == BS_GROUPBOX;
    if (k == Kind::Static) {
        DWORD ss = style & SS_TYPEMASK;
        return ss == SS_BLACKFRAME || ss == SS_GRAYFRAME || ss == SS_WHITEFRAME || ss == SS_ETCHEDFRAME;
    }
    return k == Kind::Tab;
}

// Where a control's own text goes: `width` x `height` pixels, on one line
// unless `multi`.  `measured` is false for a control whose text is not
// checked this way (pictures, owner-drawn buttons, frames, lists).
struct Room {
    bool measured = false;
    int width = 0, height = 0;
    bool multi = false;
    bool noPrefix = false;  // '&' is shown as it is
    const char *what = "text";
};

// The room of a static label or a button (check box, radio button, push
// button, group box) of `w` x `h` pixels, in a font `lineHeight` high.  A
// label is multi-line when it wraps (not SS_LEFTNOWORDWRAP or SS_SIMPLE)
// and is at least two lines high; a button when it is BS_MULTILINE.
inline Room TextRoom(Kind k, DWORD style, int w, int h, int lineHeight)
{
    Room r;
    if (k == Kind::Static) {
        DWORD ss = style & SS_TYPEMASK;
        if (ss != SS_LEFT && ss != SS_CENTER && ss != SS_RIGHT && ss != SS_LEFTNOWORDWRAP && ss != SS_SIMPLE)
            return r;
        r.measured = true;
        r.width = w;
        r.height = h;
        r.multi = ss != SS_LEFTNOWORDWRAP && ss != SS_SIMPLE && h >= 2 * lineHeight;
        r.noPrefix = (style & SS_NOPREFIX) != 0;
        return r;
    }
    if (k != Kind::Button)
        return r;
    DWORD t = style & BS_TYPEMASK;
    if (t == BS_OWNERDRAW || (style & (BS_BITMAP | BS_ICON)))
        return r;
    r.measured = true;
    r.multi = (style & BS_MULTILINE) != 0;
    if (t == BS_GROUPBOX) {
        r.width = w - kGroupIndent - kGroupRightEnd - kGroupGap;
        r.height = h;
        r.multi = false;
        r.what = "group caption";
    } else if (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON) {
        r.width = w - 2 * kButtonEdge;
        r.height = h - 2 * kButtonEdge;
        r.what = "button text";
    } else {
        r.width = w - kMark - kMarkGap;
        r.height = h;
    }
    return r;
}

// The width the chosen text of a closed drop-down list of `w` pixels has.
inline int ComboFieldWidth(int w)
{
    return w - 2 * kComboEdge - kDropButton - 2 * kComboMargin;
}

// The text as a person sees it: "&&" shows one '&', a single '&' marks
// the access key and is not shown.
template <class S>
S Shown(const S &s)
{
    S out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size())
            ++i;
        else if (s[i] == '&')
            continue;
        out += s[i];
    }
    return out;
}

// Sets of control ids that the code shows one at a time on one spot.
using Spots = std::vector<std::vector<int>>;

inline bool ShareSpot(const Spots &sets, int a, int b)
{
    for (const auto &s : sets) {
        bool hasA = std::find(s.begin(), s.end(), a) != s.end();
        bool hasB = std::find(s.begin(), s.end(), b) != s.end();
        if (hasA && hasB)
            return true;
    }
    return false;
}

inline bool Inside(const RECT &in, const RECT &out)
{
    return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
}

// A control as placed in its window (a combo box by its closed field).
struct Placed {
    int id;
    RECT r;
    bool holds;       // Holds()
    bool groupBox;    // a group box (holds, and is a button)
    int partner = 0;  // an up-down control's buddy, which it overlaps by design
};

// Two controls that lie on one another: `over` names the one that runs
// over group box `under` (a control that touches a group box lies inside
// it), else `over` and `under` simply overlap.  `pixels`: how far.
struct Clash {
    size_t over, under;
    bool overGroup;
    int pixels;
};

// The system places a control at its position and size in dialog units
// each rounded on its own: two controls that touch in the template may
// share one pixel there.
constexpr int kRoundingSlack = 1;

// Every pair of controls lying on one another by more than `slack`
// pixels, but a control inside what holds it, an up-down control on its
// buddy and the sets that share a spot.
inline std::vector<Clash> Clashes(const std::vector<Placed> &items, const Spots &spots, int slack = 0)
{
    std::vector<Clash> out;
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Placed &a = items[i];
            const Placed &b = items[j];
            RECT both;
            if (!IntersectRect(&both, &a.r, &b.r))
                continue;
            if (std::min(both.right - both.left, both.bottom - both.top) <= slack)
                continue;
            if ((a.partner && a.partner == b.id) || (b.partner && b.partner == a.id))
                continue;
            if ((a.holds && Inside(b.r, a.r)) || (b.holds && Inside(a.r, b.r)))
                continue;
            if (ShareSpot(spots, a.id, b.id))
                continue;
            if (a.holds != b.holds && (a.holds ? a.groupBox : b.groupBox)) {
                const Placed &g = a.holds ? a : b;
                const Placed &o = a.holds ? b : a;
                int px = std::max({(int)(o.r.right - g.r.right), (int)(o.r.bottom - g.r.bottom),
                                   (int)(g.r.left - o.r.left), (int)(g.r.top - o.r.top)});
                out.push_back({a.holds ? j : i, a.holds ? i : j, true, px});
                continue;
            }
            out.push_back({i, j, false, (int)std::min(both.right - both.left, both.bottom - both.top)});
        }
    }
    return out;
}

// The spots of each template, from the list of shared spots
// ("S <template> <control> <control> ..." lines).
inline std::map<int, textroom::Spots> ReadSpots(const char *path)
{
    std::map<int, textroom::Spots> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream s(line);
        std::string tag;
        int t = 0, id = 0;
        if (!(s >> tag >> t) || tag != "S")
            continue;
        std::vector<int> ids;
        while (s >> id)
            ids.push_back(id);
        out[t].push_back(ids);
    }
    return out;
}

}  // namespace textroom
