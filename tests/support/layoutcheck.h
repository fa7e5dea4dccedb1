// What a person sees of a dialog, measured: every control of a created
// dialog (or property page) is checked with the dialog's own font and the
// platform's text metrics.
//   - a label, push button, check box or radio button shows its text on one
//     line unless it is multi-line (a static two lines high or more, a
//     BS_MULTILINE button), where the wrapped text must fit the height;
//   - a group box's caption fits its top edge, and a read-only text box
//     without a scroll bar holds its wrapped text;
//   - a drop-down combo box shows its chosen text in the closed field, and
//     every row of its list fits the list (the combo's width or the wider
//     drop-down, less the scroll bar when the rows do not all show);
//   - a list box's rows fit inside it, left of its scroll bar; in a list
//     with tab stops each column ends before the next column's stop;
//   - a list view's column headers and cells fit their columns (a cell of
//     dashes only is a rule that runs to its column's edge; the cells of a
//     list whose owner draws them are measured by the ink it draws,
//     wherever in the cell it starts the text), and the columns fit the
//     list unless it scrolls sideways (shows its bar);
//   - the selected row of every list (a list box, a list view, the list a
//     combo box drops) reads: its text stands out from the row's
//     background by at least 4.5 : 1 (or as far as the system's own
//     selection colours do, 4.499 : 1 here) whatever the list's state,
//     measured on the pixels the list paints;
//   - a slider that draws its own ticks shows at most 20 intervals between
//     them, so that they stand apart (a shown window only: a bare template
//     has not been given its scale yet);
//   - the hint area is at least two lines high;
//   - a shown control has a size (the hint area and the stop and
//     information icons are put away at 0 x 0 when they have nothing to
//     show), and a put-away hint area leaves no empty band across the
//     window;
//   - a control a person uses (a button, list, field or slider) takes a
//     click at its centre: no other window, such as a disabled group box
//     drawn over it, swallows the click;
//   - a label whose right edge meets the field beside it ends its text two
//     pixels before that edge, so that no letter touches the field;
//   - every control lies inside its dialog, no two controls lie on one
//     another (but a group box, frame or tab control round what it holds and the listed
//     sets that share one spot), and a control that touches a group box lies
//     inside it.
// A fault names the window, the control, its text and the pixels missing.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "contrast.h"
#include "selectedrows.h"
#include "sliderticks.h"
#include "drawnpixels.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_gdi.h"
#include "res/pdresid.h"
#include "textroom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace layoutcheck {

struct Counts {
    size_t windows = 0, controls = 0, texts = 0;
};

// Sets of control ids that the code shows one at a time on one spot.
using textroom::Spots;
using textroom::ShareSpot;
using textroom::Inside;

inline std::string Utf8(const std::u16string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | c >> 6), out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | c >> 12), out += (char)(0x80 | ((c >> 6) & 0x3F)), out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | c >> 18), out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F)), out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::u16string LowerClass(HWND w)
{
    WCHAR buf[64] = {};
    GetClassNameW(w, buf, 64);
    std::u16string s = (const char16_t *)buf;
    for (auto &c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char16_t)(c + 32);
    return s;
}

inline std::u16string WindowText(HWND w)
{
    WCHAR buf[1024] = {};
    int n = GetWindowTextW(w, buf, 1024);
    return std::u16string((const char16_t *)buf, (size_t)std::max(n, 0));
}

using contrast::Contrast;
using contrast::Rgb;

// The places a drawing on `dc` blitted a bitmap to, read from the DC's
// call log ("StretchBlt(x,y,w,h,...", "StretchDIBits(x,y,w,h,...").
inline std::vector<RECT> Pictures(HDC dc)
{
    std::vector<RECT> out;
    const char *log = PdGdiCallLog(dc);
    for (const char *line = log; line && *line;) {
        const char *next = std::strchr(line, '\n');
        int x = 0, y = 0, w = 0, h = 0;
        if ((std::sscanf(line, "StretchBlt(%d,%d,%d,%d", &x, &y, &w, &h) == 4 ||
             std::sscanf(line, "StretchDIBits(%d,%d,%d,%d", &x, &y, &w, &h) == 4) &&
            w > 0 && h > 0)
            out.push_back(RECT{x, y, x + w, y + h});
        line = next ? next + 1 : nullptr;
    }
    return out;
}

struct RowColours {
    bool ink = false;
    uint32_t back = 0, text = 0;
};

inline int Channel(uint32_t c, int k)
{
    return (int)((c >> (16 - 8 * k)) & 0xFF);
}

// Whether `c` lies between `back` and `ink`: a blend of the two.
inline bool Blend(uint32_t c, uint32_t back, uint32_t ink)
{
    double num = 0, den = 0;
    for (int k = 0; k < 3; ++k) {
        const double d = Channel(ink, k) - Channel(back, k);
        num += (Channel(c, k) - Channel(back, k)) * d;
        den += d * d;
    }
    const double a = den > 0 ? std::clamp(num / den, 0.0, 1.0) : 0.0;
    double off = 0;
    for (int k = 0; k < 3; ++k) {
        const double want = Channel(back, k) + a * (Channel(ink, k) - Channel(back, k));
        off = std::max(off, std::fabs(Channel(c, k) - want));
    }
    return off <= 24;
}

inline RowColours ReadRow(const std::vector<uint32_t> &px, int W, const RECT &row, const std::vector<RECT> &pictures)
{
    auto picture = [&](int x, int y) {
        for (const RECT &p : pictures)
            if (x >= p.left && x < p.right && y >= p.top && y < p.bottom)
                return true;
        return false;
    };
    std::vector<uint32_t> shown(px);
    auto at = [&](int x, int y) { return shown[(size_t)y * W + x] & 0xFFFFFF; };
    std::map<uint32_t, int> n;
    for (int y = row.top; y < row.bottom; ++y)
        for (int x = row.left; x < row.right; ++x)
            ++n[at(x, y)];
    RowColours out;
    int most = 0;
    for (const auto &[c, k] : n)
        if (k > most)
            most = k, out.back = c;
    for (int y = row.top; y < row.bottom; ++y)
        for (int x = row.left; x < row.right; ++x)
            if (picture(x, y))
                shown[(size_t)y * W + x] = out.back;
    auto blank = [&](int x) {
        for (int y = row.top; y < row.bottom; ++y)
            if (at(x, y) != out.back)
                return false;
        return true;
    };
    double worst = 0;
    for (int x = row.left; x < row.right;) {
        if (blank(x)) {
            ++x;
            continue;
        }
        int end = x, gap = 0;
        for (; end < row.right && gap < 2; ++end)
            gap = blank(end) ? gap + 1 : 0;
        std::map<uint32_t, int> piece;
        int inked = 0;
        for (int y = row.top; y < row.bottom; ++y)
            for (int i = x; i < end; ++i)
                if (at(i, y) != out.back)
                    ++piece[at(i, y)], ++inked;
        uint32_t ink = 0;
        int top = 0;
        for (const auto &[c, k] : piece)
            if (k > top)
                top = k, ink = c;
        int other = 0;
        for (const auto &[c, k] : piece)
            if (!Blend(c, out.back, ink))
                other += k;
        x = end;
        if (inked < 6 || other * 10 > inked)
            continue;
        const double c = Contrast(out.back, ink);
        if (!out.ink || c < worst)
            worst = c, out.text = ink, out.ink = true;
    }
    return out;
}

struct SelectedRow {
    int item;
    RowColours colours;
};

// What each selected row of `list` (a list box, a list view, the list a
// combo box drops) shows: the list painted as it paints itself, in the
// state it is in, each selected row read inside the focus rectangle it may
// have.
inline std::vector<SelectedRow> ReadSelectedRows(HWND list)
{
    std::vector<SelectedRow> out;
    std::vector<std::pair<int, RECT>> rows = selectedrows::Of(list, LowerClass(list) == u"syslistview32");
    RECT cr = {};
    GetClientRect(list, &cr);
    if (rows.empty() || cr.right <= 0 || cr.bottom <= 0)
        return out;
    const int W = cr.right, H = cr.bottom;
    std::vector<RECT> pictures;
    std::vector<uint32_t> px = drawnpixels::Pixels(W, H, [&](HDC dc) {
        PdGdiClearCallLog(dc);
        SendMessageW(list, WM_PRINTCLIENT, (WPARAM)dc, PRF_CLIENT);
        pictures = Pictures(dc);
    });
    if (px.empty())
        return out;
    for (auto &[i, r] : rows) {
        RECT row = r;
        InflateRect(&row, -1, -1);
        IntersectRect(&row, &row, &cr);
        if (!IsRectEmpty(&row))
            out.push_back({i, ReadRow(px, W, row, pictures)});
    }
    return out;
}

class Checker {
public:
    Checker(HWND dlg, std::string where, bool visibleOnly, const Spots *spots, Counts *counts)
        : dlg_(dlg), where_(std::move(where)), visibleOnly_(visibleOnly), spots_(spots), counts_(counts)
    {
    }

    std::vector<std::string> Run()
    {
        ++counts_->windows;
        GetClientRect(dlg_, &client_);
        HFONT font = (HFONT)SendMessageW(dlg_, WM_GETFONT, 0, 0);
        dc_ = GetDC(dlg_);
        HGDIOBJ old = SelectObject(dc_, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICW tm = {};
        GetTextMetricsW(dc_, &tm);
        lineHeight_ = tm.tmHeight;
        for (HWND w = GetWindow(dlg_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            RECT wr = {};
            GetWindowRect(w, &wr);
            if (visibleOnly_ && !IsWindowVisible(w))
                continue;
            if (visibleOnly_ && IsRectEmpty(&wr)) {
                CheckPutAway(w);
                continue;
            }
            ++counts_->controls;
            Item it = {w, GetDlgCtrlID(w), LowerClass(w), (DWORD)GetWindowLongW(w, GWL_STYLE), {}, false};
            GetWindowRect(w, &it.r);
            MapWindowPoints(nullptr, dlg_, reinterpret_cast<POINT *>(&it.r), 2);
            if (it.cls == u"combobox") {
                RECT field = {0, 0, 0, 0};
                GetClientRect(w, &field);
                // The closed field; the drop-down is a window of its own.
                it.r.bottom = it.r.top + (field.bottom - field.top);
            }
            it.group = textroom::Holds(textroom::KindOf(it.cls.c_str()), it.style);
            items_.push_back(it);
            // Texts are measured with the font the control is given.
            HFONT cf = (HFONT)SendMessageW(w, WM_GETFONT, 0, 0);
            HGDIOBJ prev = SelectObject(dc_, cf ? (HGDIOBJ)cf : (HGDIOBJ)(font ? font : GetStockObject(DEFAULT_GUI_FONT)));
            CheckText(it);
            SelectObject(dc_, prev);
        }
        CheckPlaces();
        SelectObject(dc_, old);
        ReleaseDC(dlg_, dc_);
        return faults_;
    }

private:
    struct Item {
        HWND w;
        int id;
        std::u16string cls;
        DWORD style;
        RECT r;
        bool group;
    };

    void Fault(const Item &it, const std::u16string &text, const std::string &what, int missing)
    {
        faults_.push_back(where_ + ": control " + std::to_string(it.id) + " \"" + Utf8(text) + "\" " + what +
                          (missing > 0 ? " (" + std::to_string(missing) + " pixels missing)" : ""));
    }

    SIZE Extent(const std::u16string &s, UINT extra = 0)
    {
        RECT r = {0, 0, 0, 0};
        DrawTextW(dc_, (LPCWSTR)s.c_str(), (int)s.size(), &r, DT_SINGLELINE | DT_CALCRECT | extra);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }

    // Whether the text fits `width` on one line, or (multi-line) wrapped
    // within width x height.
    void Fits(const Item &it, const std::u16string &s, int width, int height, bool multi, UINT extra,
              const char *what)
    {
        if (s.empty())
            return;
        ++counts_->texts;
        if (!multi) {
            SIZE e = Extent(s, extra);
            if (e.cx > width)
                Fault(it, s, std::string(what) + " is cut", e.cx - width);
            return;
        }
        RECT r = {0, 0, std::max(width, 1), 0};
        DrawTextW(dc_, (LPCWSTR)s.c_str(), (int)s.size(), &r, DT_WORDBREAK | DT_CALCRECT | extra);
        if (r.right > width)
            Fault(it, s, std::string(what) + " is cut at the right", (int)(r.right - width));
        else if (r.bottom > height)
            Fault(it, s, std::string(what) + " is cut at the bottom", (int)(r.bottom - height));
    }

    // A control shown at no size: the hint area and the stop and
    // information icons are put away so when they have nothing to show
    // (they keep their place in the template, which the band check below
    // watches); any other control the window shows must have a size.
    void CheckPutAway(HWND w)
    {
        ++counts_->controls;
        const int id = GetDlgCtrlID(w);
        const std::u16string cls = LowerClass(w);
        const DWORD style = (DWORD)GetWindowLongW(w, GWL_STYLE);
        if (id == IDC_HINTTEXT)
            hintAway_ = true;
        if (id == IDC_HINTTEXT || (cls == u"button" && (style & BS_TYPEMASK) == BS_OWNERDRAW))
            return;
        Item it = {w, id, cls, style, {}, false};
        Fault(it, WindowText(w), "is shown at no size (0 x 0)", 0);
    }

    // The hint area shows up to two rows of hints: it is at least two lines
    // high.
    void CheckHintArea(const Item &it)
    {
        RECT cr = {};
        GetClientRect(it.w, &cr);
        ++counts_->texts;
        if (cr.bottom < 2 * lineHeight_)
            Fault(it, WindowText(it.w), "hint area holds less than two lines", 2 * lineHeight_ - (int)cr.bottom);
    }

    void CheckText(const Item &it)
    {
        if (it.id == IDC_HINTTEXT && it.cls == u"edit")
            CheckHintArea(it);
        int w = it.r.right - it.r.left, h = it.r.bottom - it.r.top;
        const textroom::Kind kind = textroom::KindOf(it.cls.c_str());
        if (kind == textroom::Kind::Static || kind == textroom::Kind::Button) {
            textroom::Room room = textroom::TextRoom(kind, it.style, w, h, lineHeight_);
            if (room.measured)
                Fits(it, WindowText(it.w), room.width, room.height, room.multi, room.noPrefix ? DT_NOPREFIX : 0,
                     room.what);
        } else if (it.cls == u"edit" && (it.style & ES_MULTILINE) && (it.style & ES_READONLY) &&
                   !(it.style & WS_VSCROLL)) {
            // A read-only text box without a scroll bar shows all its text.
            RECT cr = {};
            GetClientRect(it.w, &cr);
            Fits(it, WindowText(it.w), cr.right - 2, cr.bottom, true, DT_NOPREFIX, "text");
        } else if (it.cls == u"combobox") {
            CheckCombo(it);
        } else if (it.cls == u"listbox") {
            CheckListBox(it);
            SelectedRowsRead(it, it.w);
        } else if (it.cls == u"syslistview32") {
            CheckListView(it);
            SelectedRowsRead(it, it.w);
        } else if (it.cls == u"msctls_trackbar32" && visibleOnly_) {
            const std::string ticks = sliderticks::Fault(it.w);
            if (!ticks.empty())
                Fault(it, WindowText(it.w), ticks, 0);
        }
    }

    // Every selected row of the list reads: the list is painted as it
    // paints itself, in the state it is in, and each selected row's text
    // measured against the row's background.
    void SelectedRowsRead(const Item &it, HWND list)
    {
        for (const SelectedRow &r : ReadSelectedRows(list)) {
            if (!r.colours.ink)
                continue;
            ++counts_->texts;
            if (!contrast::Reads(Contrast(r.colours.back, r.colours.text), LeastRowContrast()))
                Fault(it, RowText(list, LowerClass(list) == u"syslistview32", r.item),
                      "selected row " + contrast::Reading(r.colours.text, r.colours.back) +
                          (IsWindowEnabled(it.w) ? "" : " (the list disabled)"),
                      0);
        }
    }

    // The system's selection colours, as 0x00RRGGBB.
    static double LeastRowContrast()
    {
        auto rgb = [](COLORREF c) { return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c); };
        return contrast::LeastRowContrast(rgb(GetSysColor(COLOR_HIGHLIGHTTEXT)), rgb(GetSysColor(COLOR_HIGHLIGHT)));
    }

    static std::u16string RowText(HWND list, bool listView, int i)
    {
        if (listView)
            return ListCell(list, i, 0);
        const int len = (int)SendMessageW(list, LB_GETTEXTLEN, (WPARAM)i, 0);
        const DWORD style = (DWORD)GetWindowLongW(list, GWL_STYLE);
        if (len <= 0 || len >= 4096 || ((style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && !(style & LBS_HASSTRINGS)))
            return {};
        std::u16string s((size_t)len + 1, u'\0');
        SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)s.data());
        s.resize((size_t)len);
        return s;
    }

    // Sends the control's owner WM_DRAWITEM with `dis` (its DC set to a white
    // bitmap `W` by `height` pixels with the control's font chosen); the
    // pixels drawn, 32 bits each, or none when the bitmap cannot be made.
    std::vector<uint32_t> DrawItemPixels(const Item &it, DRAWITEMSTRUCT dis, int W, int height)
    {
        return drawnpixels::Pixels(W, height, [&](HDC mem) {
            HGDIOBJ oldFont = SelectObject(mem, (HGDIOBJ)SendMessageW(it.w, WM_GETFONT, 0, 0));
            dis.hDC = mem;
            SendMessageW(GetParent(it.w), WM_DRAWITEM, (WPARAM)it.id, (LPARAM)&dis);
            SelectObject(mem, oldFont);
        });
    }

    // Asks the owner to draw one row of its combo box or list box into a
    // bitmap `W` pixels wide, the row `width` pixels wide; the pixels, 32 bits
    // each.
    std::vector<uint32_t> OwnerDraw(const Item &it, int item, int width, int W, int height, UINT type, UINT state)
    {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = type;
        dis.CtlID = (UINT)it.id;
        dis.itemID = (UINT)item;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = it.w;
        dis.rcItem = {0, 0, width, height};
        dis.itemData = (ULONG_PTR)SendMessageW(it.w, type == ODT_COMBOBOX ? CB_GETITEMDATA : LB_GETITEMDATA,
                                               (WPARAM)item, 0);
        return DrawItemPixels(it, dis, W, height);
    }

    // An owner-drawn row fits when its ink ends two pixels inside `width`.
    // The row is drawn `width` wide and twice as wide: where the two agree
    // inside `width`, the wider one shows how far the row's ink reaches (a
    // row whose drawing follows its width, centred or stretched, is left to
    // the pictures).
    void OwnerFits(const Item &it, const std::u16string &s, int item, int width, int height, UINT type, UINT state,
                   const char *what)
    {
        if (width <= 4 || height <= 0)
            return;
        const int W = 2 * width;
        std::vector<uint32_t> a = OwnerDraw(it, item, width, W, height, type, state);
        std::vector<uint32_t> b = OwnerDraw(it, item, W, W, height, type, state);
        if (a.empty() || b.empty())
            return;
        ++counts_->texts;
        const uint32_t back = b[(size_t)W - 1] & 0xFFFFFF;
        int right = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width - 2; ++x)
                if ((a[(size_t)y * W + x] ^ b[(size_t)y * W + x]) & 0xFFFFFF)
                    return;
            for (int x = W - 1; x >= right; --x)
                if ((b[(size_t)y * W + x] & 0xFFFFFF) != back) {
                    right = x + 1;
                    break;
                }
        }
        if (right + 2 > width)
            Fault(it, s, std::string(what) + " is cut", right + 2 - width);
    }

    // The text of a list view's cell: row r, column c.
    static std::u16string ListCell(HWND w, int r, int c)
    {
        WCHAR cell[512] = {};
        LVITEMW li = {};
        li.iSubItem = c;
        li.pszText = cell;
        li.cchTextMax = 512;
        SendMessageW(w, LVM_GETITEMTEXTW, (WPARAM)r, (LPARAM)&li);
        return (const char16_t *)cell;
    }

    static std::u16string ComboRow(HWND w, int i)
    {
        int n = (int)SendMessageW(w, CB_GETLBTEXTLEN, (WPARAM)i, 0);
        if (n <= 0 || n > 4096)
            return {};
        std::u16string s((size_t)n + 1, u'\0');
        SendMessageW(w, CB_GETLBTEXT, (WPARAM)i, (LPARAM)s.data());
        s.resize((size_t)n);
        return s;
    }

    void CheckCombo(const Item &it)
    {
        DWORD kind = it.style & 3;
        // Rows an owner draws are measured by their ink.
        const bool owner = (it.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
        int w = it.r.right - it.r.left;
        int n = (int)SendMessageW(it.w, CB_GETCOUNT, 0, 0);
        const int itemH = std::max(1, (int)SendMessageW(it.w, CB_GETITEMHEIGHT, 0, 0));
        const int fieldH = std::max(1, (int)SendMessageW(it.w, CB_GETITEMHEIGHT, (WPARAM)-1, 0));
        if (kind == CBS_DROPDOWNLIST) {
            int cur = (int)SendMessageW(it.w, CB_GETCURSEL, 0, 0);
            // The closed field: inside the edge, left of the drop button.
            if (cur >= 0 && owner)
                OwnerFits(it, ComboRow(it.w, cur), cur, w - 2 * textroom::kComboEdge - textroom::kDropButton, fieldH,
                          ODT_COMBOBOX, ODS_COMBOBOXEDIT, "chosen text");
            else if (cur >= 0)
                Fits(it, ComboRow(it.w, cur), textroom::ComboFieldWidth(w), 0, false, DT_NOPREFIX, "chosen text");
        }
        // The rows are seen once a person drops the list: an enabled combo is
        // dropped and closed again, as a click on it does, and its list then
        // measured.
        if (n <= 0 || kind == CBS_SIMPLE || !IsWindowEnabled(it.w))
            return;
        SendMessageW(it.w, CB_SHOWDROPDOWN, TRUE, 0);
        COMBOBOXINFO info = {};
        info.cbSize = sizeof info;
        if (SendMessageW(it.w, CB_GETCOMBOBOXINFO, 0, (LPARAM)&info) && info.hwndList)
            SelectedRowsRead(it, info.hwndList);
        SendMessageW(it.w, CB_SHOWDROPDOWN, FALSE, 0);
        int listW = std::max(w, (int)SendMessageW(it.w, CB_GETDROPPEDWIDTH, 0, 0));
        int avail = listW - 2 - 2;
        // The rows the drop-down shows at once; more bring its scroll bar.
        RECT drop = {};
        SendMessageW(it.w, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&drop);
        int shown = std::max(1, (int)(drop.bottom - drop.top - (it.r.bottom - it.r.top) - 2) / itemH);
        if (n > shown)
            avail -= GetSystemMetrics(SM_CXVSCROLL);
        for (int i = 0; i < n; ++i) {
            if (owner)
                OwnerFits(it, ComboRow(it.w, i), i, avail + 2, itemH, ODT_COMBOBOX, 0, "row of the list");
            else
                Fits(it, ComboRow(it.w, i), avail, 0, false, DT_NOPREFIX, "row of the list");
        }
    }

    // A row of a list with tab stops, column by column: each column ends
    // a few pixels before the tab stop of the next (else the next one moves
    // on to a later stop and the columns no longer line up), and the last
    // one inside the list (left of its scroll bar when it shows one).  The
    // list draws a row's text from 2 pixels inside its left edge.
    void TabbedRowFits(const Item &it, const std::u16string &row, const std::vector<int> &stops, int width)
    {
        ++counts_->texts;
        std::vector<std::u16string> cols;
        for (size_t at = 0;;) {
            size_t tab = row.find(u'\t', at);
            cols.push_back(row.substr(at, tab == std::u16string::npos ? std::u16string::npos : tab - at));
            if (tab == std::u16string::npos)
                break;
            at = tab + 1;
        }
        // Where column k starts, from the text's left edge.
        auto stopOf = [&](size_t k) -> int {
            if (k == 0)
                return 0;
            if (stops.size() == 1)
                return (int)k * stops[0];
            return k - 1 < stops.size() ? stops[k - 1] : -1;
        };
        const int gap = 4;
        for (size_t k = 0; k < cols.size(); ++k) {
            if (cols[k].empty())
                continue;
            int start = stopOf(k);
            int end = start + Extent(cols[k], DT_NOPREFIX).cx;
            if (start < 0) {
                Fault(it, row, "has more columns than the list has tab stops", 0);
                return;
            }
            if (k + 1 < cols.size()) {
                int next = stopOf(k + 1);
                if (next >= 0 && end + gap > next) {
                    Fault(it, cols[k], "column " + std::to_string(k + 1) + " of a row runs into the next column",
                          end + gap - next);
                    return;
                }
            } else if (2 + end > width) {
                Fault(it, cols[k], "last column of a row is cut at the list's right edge", 2 + end - width);
            }
        }
    }

    void CheckListBox(const Item &it)
    {
        const bool owner = (it.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
        // The client area ends at the scroll bar when the list shows one.
        RECT cr = {};
        GetClientRect(it.w, &cr);
        int n = (int)SendMessageW(it.w, LB_GETCOUNT, 0, 0);
        const int itemH = std::max(1, (int)SendMessageW(it.w, LB_GETITEMHEIGHT, 0, 0));
        std::vector<int> stops;
        if (!owner && (it.style & LBS_USETABSTOPS)) {
            int buf[32] = {};
            stops.assign(buf, buf + std::max(0, PdTestGetListTabStops(it.w, buf, 32)));
        }
        for (int i = 0; i < n; ++i) {
            std::u16string s;
            int len = (int)SendMessageW(it.w, LB_GETTEXTLEN, (WPARAM)i, 0);
            if ((it.style & LBS_HASSTRINGS || !owner) && len > 0 && len < 4096) {
                s.assign((size_t)len + 1, u'\0');
                SendMessageW(it.w, LB_GETTEXT, (WPARAM)i, (LPARAM)s.data());
                s.resize((size_t)len);
            }
            if (owner)
                OwnerFits(it, s, i, cr.right, itemH, ODT_LISTBOX, 0, "row of the list");
            else if (!stops.empty() && !s.empty())
                TabbedRowFits(it, s, stops, cr.right);
            else if (!s.empty())
                Fits(it, s, cr.right - 2, 0, false, DT_NOPREFIX, "row of the list");
        }
    }

    // A list view whose owner draws its rows starts a cell's text where its
    // code puts it (after a row's picture, say), which the 12-pixel margin
    // above knows nothing of: each cell is drawn again with its column twice
    // as wide, and whatever ink it then puts past its own width less two
    // pixels was cut.
    void CheckOwnerCells(const Item &it, int cols, int rows)
    {
        for (int r = 0; r < rows; ++r) {
            RECT row = {};
            row.left = LVIR_BOUNDS;
            if (!SendMessageW(it.w, LVM_GETITEMRECT, (WPARAM)r, (LPARAM)&row) || row.bottom <= row.top ||
                row.top < 0 || row.left < 0)
                continue;
            int left = row.left;
            for (int c = 0; c < cols; ++c) {
                const int w = (int)SendMessageW(it.w, LVM_GETCOLUMNWIDTH, (WPARAM)c, 0);
                const std::u16string text = ListCell(it.w, r, c);
                const bool rule = !text.empty() && text.find_first_not_of(u'-') == std::u16string::npos;
                if (w > 4 && !text.empty() && !rule) {
                    SendMessageW(it.w, LVM_SETCOLUMNWIDTH, (WPARAM)c, 2 * w);
                    RECT wide = row;
                    wide.right += w;
                    const int W = (int)std::max(wide.right, (LONG)(left + 2 * w)) + 1;
                    std::vector<uint32_t> px = OwnerDrawRow(it, r, wide, W);
                    SendMessageW(it.w, LVM_SETCOLUMNWIDTH, (WPARAM)c, w);
                    if (!px.empty()) {
                        ++counts_->texts;
                        int right = 0;
                        for (int y = row.top; y < row.bottom; ++y) {
                            const uint32_t back = px[(size_t)y * W + left + 2 * w - 1] & 0xFFFFFF;
                            for (int x = left + 2 * w - 1; x >= left + w - 2 && x > right; --x)
                                if ((px[(size_t)y * W + x] & 0xFFFFFF) != back) {
                                    right = x;
                                    break;
                                }
                        }
                        if (right > 0)
                            Fault(it, text, "cell is cut", right - (left + w - 2) + 1);
                    }
                }
                left += w;
            }
        }
    }

    // The rows of an owner-drawn list view drawn as the list draws them, down
    // to `row`, with the row's rectangle as given, on a white bitmap W wide.
    std::vector<uint32_t> OwnerDrawRow(const Item &it, int item, const RECT &row, int W)
    {
        LVITEMW li = {};
        li.mask = LVIF_PARAM;
        li.iItem = item;
        SendMessageW(it.w, LVM_GETITEMW, 0, (LPARAM)&li);
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = 102;  // a list view's rows
        dis.CtlID = (UINT)it.id;
        dis.itemID = (UINT)item;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = it.w;
        dis.rcItem = row;
        dis.itemData = (ULONG_PTR)li.lParam;
        return DrawItemPixels(it, dis, W, (int)row.bottom);
    }

    void CheckListView(const Item &it)
    {
        HWND hdr = (HWND)SendMessageW(it.w, LVM_GETHEADER, 0, 0);
        int cols = hdr ? (int)SendMessageW(hdr, HDM_GETITEMCOUNT, 0, 0) : 0;
        int rows = (int)SendMessageW(it.w, LVM_GETITEMCOUNT, 0, 0);
        RECT cr = {};
        GetClientRect(it.w, &cr);
        int total = 0;
        for (int c = 0; c < cols; ++c) {
            WCHAR buf[256] = {};
            LVCOLUMNW col = {};
            col.mask = LVCF_TEXT | LVCF_WIDTH;
            col.pszText = buf;
            col.cchTextMax = 256;
            if (!SendMessageW(it.w, LVM_GETCOLUMNW, (WPARAM)c, (LPARAM)&col))
                continue;
            int cw = col.cx;
            total += cw;
            Fits(it, (const char16_t *)buf, cw - 12, 0, false, DT_NOPREFIX, "column header");
            for (int r = 0; r < rows; ++r) {
                // A cell of dashes only is a rule across its column, which
                // runs to the column's edge by design.
                const std::u16string text = ListCell(it.w, r, c);
                if (!text.empty() && text.find_first_not_of(u'-') == std::u16string::npos)
                    continue;
                Fits(it, text, cw - 12, 0, false, DT_NOPREFIX, "cell");
            }
        }
        if ((it.style & LVS_OWNERDRAWFIXED) && IsWindowEnabled(it.w))
            CheckOwnerCells(it, cols, rows);
        // Columns wider than the list are reached by its horizontal scroll
        // bar; a list that shows none (LVS_NOSCROLL) cuts them off.
        if (total > cr.right && !(GetWindowLongW(it.w, GWL_STYLE) & WS_HSCROLL))
            Fault(it, u"", "columns run past the list's right edge", total - (int)cr.right);
    }

    // The hint area is put away (sized 0 x 0) when there is no hint: its
    // place must not be left as a band across the whole window, more than
    // two lines and a margin high, with nothing in it, above the first
    // control or between two (a band below the last control is the page's
    // own spare room).  A template is checked as if its hint were away,
    // around the hint's own place; a shown window whose hint is away, above
    // its first control.
    void CheckBands()
    {
        RECT hint = {0, 0, 0, 0};
        std::vector<std::pair<int, int>> spans;
        for (const Item &it : items_) {
            if (!visibleOnly_ && (it.id == IDC_HINTTEXT || it.id == IDC_HINTICON)) {
                if (it.id == IDC_HINTTEXT)
                    hint = it.r;
                continue;
            }
            spans.emplace_back((int)it.r.top, (int)it.r.bottom);
        }
        if (visibleOnly_ ? !hintAway_ : IsRectEmpty(&hint))
            return;
        std::sort(spans.begin(), spans.end());
        RECT margin = {0, 0, 0, 7};
        MapDialogRect(dlg_, &margin);
        const int most = 2 * lineHeight_ + std::max(1, (int)margin.bottom);
        int covered = client_.top;
        for (const auto &sp : spans) {
            // Where a shown window's hint lay is not known here: its band
            // is the one above the first control.
            bool aroundHint = visibleOnly_ ? covered == client_.top : (covered < hint.bottom && sp.first > hint.top);
            if (sp.first - covered > most && aroundHint)
                faults_.push_back(where_ + ": with the hint area away, an empty band from y " + std::to_string(covered) +
                                  " to " + std::to_string(sp.first) + " across the window (" +
                                  std::to_string(sp.first - covered - most) +
                                  " pixels more than a margin and two lines)");
            covered = std::max(covered, sp.second);
        }
    }

    void CheckPlaces()
    {
        CheckBands();
        static const Spots none;
        const Spots &spots = spots_ ? *spots_ : none;
        for (const Item &it : items_) {
            if (!Inside(it.r, client_)) {
                int missing = std::max({0, (int)(it.r.right - client_.right), (int)(it.r.bottom - client_.bottom),
                                        (int)(client_.left - it.r.left), (int)(client_.top - it.r.top)});
                Fault(it, WindowText(it.w), "lies outside its dialog", missing);
            }
        }
        // A control a person uses takes a click at its centre: no other
        // window (a disabled one, which swallows the click) lies over it.
        for (const Item &it : items_) {
            const bool used = it.cls == u"button" ? (it.style & BS_TYPEMASK) != BS_GROUPBOX
                                                  : it.cls == u"combobox" || it.cls == u"edit" ||
                                                        it.cls == u"listbox" || it.cls == u"syslistview32" ||
                                                        it.cls == u"msctls_trackbar32";
            if (!visibleOnly_ || !used || !IsWindowEnabled(it.w) || IsRectEmpty(&it.r))
                continue;
            POINT at = {(it.r.left + it.r.right) / 2, (it.r.top + it.r.bottom) / 2};
            ClientToScreen(dlg_, &at);
            HWND hit = WindowFromPoint(at);
            if (hit && hit != it.w && !IsChild(it.w, hit) && GetAncestor(hit, GA_ROOT) == GetAncestor(dlg_, GA_ROOT))
                Fault(it, WindowText(it.w),
                      "cannot be clicked: " + (hit == dlg_ || !GetDlgCtrlID(hit) ? std::string("a window")
                                                                                    : "control " + std::to_string(GetDlgCtrlID(hit))) +
                          " takes the click at its centre",
                      0);
        }
        CheckLabelsKeepClear();
        std::vector<textroom::Placed> placed;
        for (const Item &it : items_) {
            HWND buddy = it.cls == u"msctls_updown32" ? (HWND)SendMessageW(it.w, UDM_GETBUDDY, 0, 0) : nullptr;
            placed.push_back({it.id, it.r, it.group, it.group && it.cls == u"button", buddy ? GetDlgCtrlID(buddy) : 0});
        }
        for (const textroom::Clash &c : textroom::Clashes(placed, spots)) {
            const Item &a = items_[c.over];
            const Item &b = items_[c.under];
            Fault(a, WindowText(a.w), (c.overGroup ? "runs over group box " : "overlaps control ") + std::to_string(b.id),
                  c.pixels);
        }
    }

    // A left-aligned label whose right edge meets a control (its field
    // beside it) keeps its text clear of that control: the widest line of
    // the text, wrapped as the label wraps it, ends kLabelGap pixels before
    // the label's edge, so that no letter touches the field.
    void CheckLabelsKeepClear()
    {
        static const int kLabelGap = 2;
        for (const Item &it : items_) {
            if (it.cls != u"static" || (it.style & SS_TYPEMASK) != SS_LEFT || IsRectEmpty(&it.r))
                continue;
            const std::u16string text = WindowText(it.w);
            if (text.empty())
                continue;
            const Item *beside = nullptr;
            for (const Item &o : items_)
                if (&o != &it && o.cls != u"static" && !o.group && !IsRectEmpty(&o.r) && o.r.left >= it.r.right - 1 &&
                    o.r.left <= it.r.right + 1 && o.r.top < it.r.bottom && o.r.bottom > it.r.top)
                    beside = &o;
            if (!beside)
                continue;
            const int w = it.r.right - it.r.left, h = it.r.bottom - it.r.top;
            const textroom::Room room = textroom::TextRoom(textroom::Kind::Static, it.style, w, h, lineHeight_);
            HFONT cf = (HFONT)SendMessageW(it.w, WM_GETFONT, 0, 0);
            HGDIOBJ prev = cf ? SelectObject(dc_, cf) : nullptr;
            RECT r = {0, 0, std::max(w, 1), 0};
            const UINT noPrefix = room.noPrefix ? DT_NOPREFIX : 0;
            DrawTextW(dc_, (LPCWSTR)text.c_str(), (int)text.size(), &r,
                      (room.multi ? DT_WORDBREAK : DT_SINGLELINE) | DT_CALCRECT | noPrefix);
            if (prev)
                SelectObject(dc_, prev);
            ++counts_->texts;
            if (r.right > w - kLabelGap)
                Fault(it, text, "runs up against control " + std::to_string(beside->id) + " at its right",
                      (int)r.right - (w - kLabelGap));
        }
    }

    HWND dlg_;
    std::string where_;
    bool visibleOnly_;
    const Spots *spots_;
    Counts *counts_;
    HDC dc_ = nullptr;
    RECT client_ = {};
    int lineHeight_ = 0;
    bool hintAway_ = false;
    std::vector<Item> items_;
    std::vector<std::string> faults_;
};

// Checks the dialog and every dialog it holds as a child (a panel).
inline std::vector<std::string> Check(HWND dlg, const std::string &where, bool visibleOnly, const Spots *spots,
                                      Counts *counts)
{
    std::vector<std::string> faults = Checker(dlg, where, visibleOnly, spots, counts).Run();
    for (HWND w = GetWindow(dlg, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (LowerClass(w) != u"#32770" || (visibleOnly && !IsWindowVisible(w)))
            continue;
        auto inner = Check(w, where + " / panel " + std::to_string(GetDlgCtrlID(w)), visibleOnly, spots, counts);
        faults.insert(faults.end(), inner.begin(), inner.end());
    }
    return faults;
}

}  // namespace layoutcheck
