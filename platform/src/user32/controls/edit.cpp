// The "Edit" class: single-line fields and the multi-line text view.
#include "listbox.h"

#include <algorithm>

namespace pdctl {
namespace {

// The starting text limit in UTF-16 units, which EM_LIMITTEXT replaces; Insert measures typed and
// pasted text against it.
const UINT kDefaultLimit = 30000;
const int kMargin = 1; // pixels left and right of the text

// One display row. A hard break leaves a gap of two units between rows, so "ab\r\ncd" gives {0,2}
// and {4,2}; rows split by wrapping touch, the end of one being the start of the next.
struct Line {
    size_t start, len; // in the text, without the line break
};

// The record behind one edit window. Every position in it is an offset in UTF-16 units into text,
// and lines is derived from text, style, font and width, so whatever changes one of those has to
// run Layout again before rows are used.
struct Edit : Ctl {
    // Both stay within 0 to text.size(). The anchor may lie behind the caret after a backward
    // selection, so code that needs an ordered range goes through SelMin and SelMax; equal values
    // mean no selection.
    size_t anchor = 0, caret = 0; // the selection runs from anchor to caret
    UINT limit = kDefaultLimit;
    bool modified = false;
    WCHAR password = 0;
    // True from a button press until release or loss of focus; mouse moves extend the selection
    // only meanwhile.
    bool tracking = false;
    std::vector<int> tabStops; // in dialog units
    // One level of undo: the text and selection before the last change.
    bool canUndo = false;
    // Filled by Remember before a change and exchanged with the live state by EM_UNDO; meaningful
    // only while canUndo is set.
    std::u16string undoText;
    size_t undoAnchor = 0, undoCaret = 0;
    int scrollX = 0;    // pixels of a single line scrolled off on the left
    size_t topLine = 0; // first visible line of a multi-line field
    // Empty only before the first Layout, which puts in at least one row even for empty text;
    // several readers use emptiness as the sign to lay out first.
    std::vector<Line> lines;
};

bool Multi(const Edit *e)
{
    return (e->style & ES_MULTILINE) != 0;
}

size_t SelMin(const Edit *e)
{
    return std::min(e->anchor, e->caret);
}

size_t SelMax(const Edit *e)
{
    return std::max(e->anchor, e->caret);
}

// The text as shown: password characters in place of a single line's.
std::u16string Shown(const Edit *e, size_t start, size_t len)
{
    // The mask has exactly len characters, so an offset into the shown string is still the same
    // offset into the text.
    if (e->password && !Multi(e))
        return std::u16string(len, e->password);
    return e->text.substr(start, len);
}

// Measures in the font currently selected into dc, so callers must select the control's font or
// use MeasureDC first. Empty text is 0 wide without a call.
int Width(HDC dc, const std::u16string &s)
{
    SIZE sz = {0, 0};
    if (!s.empty())
        GetTextExtentPoint32W(dc, s.c_str(), (int)s.size(), &sz);
    return sz.cx;
}

// Tabs of a multi-line field go to its tab stops (EM_SETTABSTOPS, in
// dialog units of four to the font's average character width): every 32
// units without stops, every n with one, at each given one with more (and
// every 32 behind the last).
int NextTabStop(HDC dc, const Edit *e, int x)
{
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    // At least 1, so a font reporting no average width cannot make every stop zero.
    int unit = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 1;
    auto px = [unit](int du) { return du * unit / 4; };
    if (e->tabStops.size() > 1) {
        // The first stop strictly right of x wins, which takes the stops to be in ascending order.
        // With a unit of 8, stops 16 and 40 lie at 32 and 80 pixels, and a tab at x = 32 goes on
        // to 80.
        for (int du : e->tabStops)
            if (px(du) > x)
                return px(du);
    }
    int every = e->tabStops.size() == 1 && e->tabStops[0] > 0 ? px(e->tabStops[0]) : px(32);
    if (every <= 0)
        every = 1;
    // Rounds up to the next multiple, never staying in place: with every = 64, x = 70 gives (1 +
    // 1) * 64 = 128, and x = 64 also gives 128.
    return (x / every + 1) * every;
}

// The width of a line's text from its start, tabs expanded.
int LineWidth(HDC dc, const Edit *e, const std::u16string &s)
{
    // A single line has no tab stops, so its text is measured in one piece whatever it holds.
    if (!Multi(e) || s.find(u'\t') == std::u16string::npos)
        return Width(dc, s);
    int x = 0;
    size_t from = 0;
    // Each stretch before a tab is added to the running x, and the tab then moves x to its stop.
    // The stretches must be taken from left to right because a tab's width depends on where it
    // begins.
    for (size_t tab; (tab = s.find(u'\t', from)) != std::u16string::npos; from = tab + 1)
        x = NextTabStop(dc, e, x + Width(dc, s.substr(from, tab - from)));
    return x + Width(dc, s.substr(from));
}

// Draws part [from, to) of a line whose text starts at x0, tabs expanded.
void LineOut(HDC dc, const Edit *e, int x0, int y, const std::u16string &line, size_t from, size_t to)
{
    // Draws run by run between tabs. The tabs themselves paint nothing; each run's x is measured
    // afresh from the start of the line, so a part drawn alone, such as a selection, lands exactly
    // over the same characters of the full line.
    size_t i = from;
    while (i < to) {
        size_t tab = line.find(u'\t', i);
        size_t end = tab == std::u16string::npos || tab > to ? to : tab;
        if (end > i) {
            int x = x0 + LineWidth(dc, e, line.substr(0, i));
            TextOutW(dc, x, y, line.c_str() + i, (int)(end - i));
        }
        // Steps over the tab that ended the run, or stops at the end of the range.
        i = end == tab ? end + 1 : end;
    }
}

// Splits the text into lines at CR LF and, for a multi-line field without
// ES_AUTOHSCROLL, at the last space that keeps a line within the width.
void Layout(Edit *e)
{
    e->lines.clear();
    const std::u16string &t = e->text;
    if (!Multi(e)) {
        // A single line is one row over the whole text, even if that contains line breaks.
        e->lines.push_back({0, t.size()});
        return;
    }
    bool wrap = !(e->style & ES_AUTOHSCROLL);
    int width = Client(e->hwnd).right - 2 * kMargin;
    // Without wrapping dc stays NULL, which also switches off the wrap loop below.
    HDC dc = wrap ? MeasureDC(e->font) : NULL;
    size_t pos = 0;
    for (;;) {
        size_t br = t.find(u"\r\n", pos);
        size_t end = br == std::u16string::npos ? t.size() : br;
        // Wrap the paragraph [pos, end).
        size_t s = pos;
        // Cuts rows off the front of the paragraph until the rest fits. A width of zero or less,
        // as in a window not yet sized, skips wrapping altogether.
        while (dc && width > 0 && s < end && Width(dc, t.substr(s, end - s)) > width) {
            // Starts at one character, so each row takes at least that much and the loop advances
            // even when a single character is wider than the field.
            size_t cut = s + 1;
            while (cut < end && Width(dc, t.substr(s, cut + 1 - s)) <= width)
                cut++;
            // Prefers to break behind the last space inside the row. For "aaa bbb" with room for
            // five characters, cut is 5, the space is at 3, and the row becomes "aaa " with the
            // next one starting at 4. Without such a space the word is cut where the width ends.
            size_t space = t.rfind(u' ', cut);
            if (space != std::u16string::npos && space > s && space < cut)
                cut = space + 1;
            e->lines.push_back({s, cut - s});
            s = cut;
        }
        // The rest of the paragraph, possibly empty: an empty paragraph, or a text ending in CR
        // LF, still gets a row where the caret can stand.
        e->lines.push_back({s, end - s});
        if (br == std::u16string::npos)
            break;
        pos = br + 2;
    }
    ReleaseMeasureDC(dc);
}

// Searches from the last row back for the first that starts at or before pos. With rows starting
// at 0 and 5, position 4 is in row 0 and position 5 in row 1, so a position at a wrap point counts
// as the start of the later row. Answers 0 when there are no rows.
size_t LineOf(const Edit *e, size_t pos)
{
    for (size_t i = e->lines.size(); i-- > 0;)
        if (e->lines[i].start <= pos)
            return i;
    return 0;
}

int LineHeight(const Edit *e)
{
    return FontHeight(e->font);
}

// The common end of every text change; callers set text, selection and flags first, because the
// notices run the parent's code, which may query the control at once. EN_UPDATE goes out in any
// case, EN_CHANGE only when change is true.
void Changed(Edit *e, bool change)
{
    // Calls the default procedure directly; sending WM_SETTEXT to the window would come back to
    // OnSetText and reset the caret and the undo state.
    DefWindowProcW(e->hwnd, WM_SETTEXT, 0, (LPARAM)e->text.c_str()); // the window's copy
    Layout(e);
    Invalidate(e->hwnd);
    Notify(e->hwnd, EN_UPDATE);
    if (change && IsWindow(e->hwnd))
        Notify(e->hwnd, EN_CHANGE);
}

// Must run before text or selection is altered, since it copies both as they stand. It overwrites
// the previous state, so only the latest change can be undone.
void Remember(Edit *e)
{
    e->canUndo = true;
    e->undoText = e->text;
    e->undoAnchor = e->anchor;
    e->undoCaret = e->caret;
}

// Whether a single line without ES_AUTOHSCROLL still fits its field.
bool Fits(Edit *e, const std::u16string &t)
{
    if (Multi(e) || (e->style & ES_AUTOHSCROLL))
        return true;
    HDC dc = MeasureDC(e->font);
    // Measures the mask rather than the text, as the mask is what has to fit.
    int w = Width(dc, e->password ? std::u16string(t.size(), e->password) : t);
    ReleaseMeasureDC(dc);
    return w <= Client(e->hwnd).right - 2 * kMargin;
}

// Puts s in place of the selection, cut to the limit; false when nothing
// could go in (the parent then hears EN_MAXTEXT).
bool Insert(Edit *e, std::u16string s, bool undoable)
{
    // Only the limit and the field width are checked here; read-only, ES_NUMBER and the case
    // styles are applied to typed characters by Char, so EM_REPLACESEL text passes without them.
    size_t a = SelMin(e), b = SelMax(e);
    // The length that remains once the selection is gone. With limit 10, nine characters and two
    // of them selected, keep is 7, so a five-character insert is cut to its first 3.
    size_t keep = e->text.size() - (b - a);
    if (keep + s.size() > e->limit) {
        size_t room = e->limit > keep ? e->limit - keep : 0;
        s.resize(room);
        if (s.empty() && a == b) {
            Notify(e->hwnd, EN_MAXTEXT);
            return false;
        }
        Notify(e->hwnd, EN_MAXTEXT);
    }
    std::u16string next = e->text.substr(0, a) + s + e->text.substr(b);
    // Drops characters from the end of the insert until the whole text fits the field, so as much
    // of its beginning as possible goes in.
    while (!s.empty() && !Fits(e, next)) {
        s.pop_back();
        next = e->text.substr(0, a) + s + e->text.substr(b);
    }
    // With a selection the work goes on even when s is empty: the selected text is then simply
    // deleted.
    if (s.empty() && a == b)
        return false;
    if (undoable)
        Remember(e);
    e->text = next;
    e->anchor = e->caret = a + s.size();
    e->modified = true;
    Changed(e, true);
    return true;
}

// Removes [a, b) and leaves the caret at a. An empty range returns early, so it neither replaces
// the undo state nor notifies the parent.
void DeleteRange(Edit *e, size_t a, size_t b)
{
    if (a >= b)
        return;
    Remember(e);
    e->text.erase(a, b - a);
    e->anchor = e->caret = a;
    e->modified = true;
    Changed(e, true);
}

// Clamps the target to the text's end. With extend the anchor stays, so the selection grows or
// shrinks; otherwise it collapses onto the caret.
void MoveCaret(Edit *e, size_t to, bool extend)
{
    e->caret = std::min(to, e->text.size());
    if (!extend)
        e->anchor = e->caret;
    Invalidate(e->hwnd);
}

bool ReadOnly(const Edit *e)
{
    return (e->style & ES_READONLY) != 0;
}

// The character boundary nearest to a point of the client area.
size_t CharFromPoint(Edit *e, int x, int y)
{
    if (e->lines.empty())
        Layout(e);
    size_t li = 0;
    if (Multi(e)) {
        int lh = LineHeight(e);
        int row = y < 0 ? 0 : y / lh;
        // A point below the last row counts as on the last row, and one above the field as on the
        // first visible row.
        li = std::min(e->topLine + (size_t)row, e->lines.size() - 1);
    }
    const Line &ln = e->lines[li];
    HDC dc = MeasureDC(e->font);
    int target = x - kMargin + (Multi(e) ? 0 : e->scrollX);
    size_t best = 0;
    for (size_t i = 1; i <= ln.len; i++) {
        int w0 = Width(dc, Shown(e, ln.start, i - 1)), w1 = Width(dc, Shown(e, ln.start, i));
        // A character is passed once the point reaches its middle. With characters 8 pixels wide,
        // target 11 is past 4 but short of 12, so the answer is the boundary after the first
        // character.
        if (target >= (w0 + w1) / 2)
            best = i;
    }
    ReleaseMeasureDC(dc);
    return ln.start + best;
}

// Handles the keys that arrive as key presses rather than characters; Backspace, Enter and Tab go
// through Char. The caret steps over CR LF as one unit so that it does not stop between the two.
void KeyDown(Edit *e, WPARAM vk)
{
    bool shift = GetKeyState(VK_SHIFT) < 0;
    size_t len = e->text.size();
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an existing selection only collapses to its near edge; the caret does not
        // move a further step.
        if (!shift && e->anchor != e->caret)
            MoveCaret(e, SelMin(e), false);
        else if (e->caret > 0)
            MoveCaret(e, e->caret - ((e->caret >= 2 && e->text.compare(e->caret - 2, 2, u"\r\n") == 0) ? 2 : 1), shift);
        break;
    case VK_RIGHT:
        if (!shift && e->anchor != e->caret)
            MoveCaret(e, SelMax(e), false);
        else if (e->caret < len)
            MoveCaret(e, e->caret + (e->text.compare(e->caret, 2, u"\r\n") == 0 ? 2 : 1), shift);
        break;
    case VK_HOME:
        // Home and End act on the caret's row in a multi-line field, and on the whole text with
        // Ctrl or in a single line.
        MoveCaret(e, Multi(e) && GetKeyState(VK_CONTROL) >= 0 ? e->lines[LineOf(e, e->caret)].start : 0, shift);
        break;
    case VK_END:
        if (Multi(e) && GetKeyState(VK_CONTROL) >= 0) {
            const Line &ln = e->lines[LineOf(e, e->caret)];
            MoveCaret(e, ln.start + ln.len, shift);
        } else {
            MoveCaret(e, len, shift);
        }
        break;
    case VK_UP:
    case VK_DOWN:
        if (Multi(e)) {
            size_t li = LineOf(e, e->caret);
            // The column is a count of characters, not pixels, and is cut to the target row's
            // length: from column 7 into a row of 3 the caret lands at its end. It is not
            // remembered for the next key.
            size_t col = e->caret - e->lines[li].start;
            if (vk == VK_UP && li > 0)
                li--;
            else if (vk == VK_DOWN && li + 1 < e->lines.size())
                li++;
            else
                break;
            MoveCaret(e, e->lines[li].start + std::min(col, e->lines[li].len), shift);
        } else {
            // Up and Down move like Left and Right on a single line.
            KeyDown(e, vk == VK_UP ? VK_LEFT : VK_RIGHT);
        }
        break;
    case VK_DELETE:
        if (ReadOnly(e))
            break;
        if (e->anchor != e->caret)
            DeleteRange(e, SelMin(e), SelMax(e));
        else if (e->caret < len)
            DeleteRange(e, e->caret, e->caret + (e->text.compare(e->caret, 2, u"\r\n") == 0 ? 2 : 1));
        break;
    default:
        break;
    }
}

// Filters one typed character. Backspace, Enter and Tab are dealt with before the test that drops
// control characters, since all of them lie below 0x20.
void Char(Edit *e, WCHAR ch)
{
    if (ReadOnly(e))
        return;
    if (ch == VK_BACK) {
        if (e->anchor != e->caret)
            DeleteRange(e, SelMin(e), SelMax(e));
        else if (e->caret > 0)
            DeleteRange(e, e->caret - ((e->caret >= 2 && e->text.compare(e->caret - 2, 2, u"\r\n") == 0) ? 2 : 1),
                        e->caret);
        return;
    }
    if (ch == u'\r' || ch == u'\n') {
        // Either character is stored as the pair CR LF, the only line break Layout recognises.
        if (Multi(e) && (e->style & ES_WANTRETURN))
            Insert(e, u"\r\n", true);
        return;
    }
    if (ch == u'\t') {
        if (Multi(e))
            Insert(e, u"\t", true);
        return;
    }
    if (ch < 0x20 || ch == 0x7F)
        return; // other control characters
    if ((e->style & ES_NUMBER) && (ch < u'0' || ch > u'9'))
        return;
    // Only the ASCII letters are converted; their two cases lie 32 apart.
    if ((e->style & ES_UPPERCASE) && ch >= u'a' && ch <= u'z')
        ch = (WCHAR)(ch - 32);
    else if ((e->style & ES_LOWERCASE) && ch >= u'A' && ch <= u'Z')
        ch = (WCHAR)(ch + 32);
    Insert(e, std::u16string(1, ch), true);
}

// Moves the view the least distance that shows the caret, changing topLine or scrollX only; it
// does not ask for a repaint itself.
void ScrollToCaret(Edit *e)
{
    if (e->lines.empty())
        Layout(e);
    RECT rc = Client(e->hwnd);
    if (Multi(e)) {
        int lh = LineHeight(e);
        size_t rows = lh > 0 && rc.bottom > 0 ? (size_t)std::max(1, (int)(rc.bottom / lh)) : 1;
        size_t li = LineOf(e, e->caret);
        if (li < e->topLine)
            e->topLine = li;
        else if (li >= e->topLine + rows)
            e->topLine = li + 1 - rows;
        return;
    }
    HDC dc = MeasureDC(e->font);
    int x = Width(dc, Shown(e, 0, e->caret));
    ReleaseMeasureDC(dc);
    int w = rc.right - 2 * kMargin;
    if (x < e->scrollX)
        e->scrollX = x;
    else if (x > e->scrollX + w)
        e->scrollX = x - w;
}

void Paint(HWND h, HDC dc)
{
    Edit *e = Get<Edit>(h);
    if (!e)
        return;
    if (e->lines.empty())
        Layout(e);
    bool enabled = Enabled(h);
    RECT rc = Client(h);
    HGDIOBJ oldFont = SelectObject(dc, e->font ? (HGDIOBJ)e->font : (HGDIOBJ)DefaultFont());
    // A read-only or disabled field asks the parent for the static colours. The grey for disabled
    // text is set after this call, as the parent may set a text colour of its own while answering.
    HBRUSH br = CtlColor(h, dc, (ReadOnly(e) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &rc, br);
    if (!enabled)
        SetTextColor(dc, Sys(COLOR_GRAYTEXT));
    int lh = LineHeight(e);
    int mode = SetBkMode(dc, TRANSPARENT);
    size_t a = SelMin(e), b = SelMax(e);
    bool showSel = e->focused || (e->style & ES_NOHIDESEL);
    for (size_t li = Multi(e) ? e->topLine : 0; li < e->lines.size(); li++) {
        int y = (int)(li - (Multi(e) ? e->topLine : 0)) * lh;
        if (y >= rc.bottom)
            break;
        const Line &ln = e->lines[li];
        std::u16string s = Shown(e, ln.start, ln.len);
        int w = LineWidth(dc, e, s);
        int x = kMargin;
        DWORD align = e->style & (ES_CENTER | ES_RIGHT);
        if (align == ES_CENTER)
            x = (rc.right - w) / 2;
        else if (align == ES_RIGHT)
            x = rc.right - kMargin - w;
        if (!Multi(e))
            x -= e->scrollX;
        LineOut(dc, e, x, y, s, 0, s.size());
        // The selected part, drawn again in the highlight colours.
        size_t sa = std::max(a, ln.start), sb = std::min(b, ln.start + ln.len);
        if (showSel && sa < sb) {
            int x0 = x + LineWidth(dc, e, s.substr(0, sa - ln.start));
            RECT hr = {x0, y, x + LineWidth(dc, e, s.substr(0, sb - ln.start)), y + lh};
            Fill(dc, hr, Sys(COLOR_HIGHLIGHT));
            COLORREF old = SetTextColor(dc, Sys(COLOR_HIGHLIGHTTEXT));
            LineOut(dc, e, x, y, s, sa - ln.start, sb - ln.start);
            SetTextColor(dc, old);
        }
        // The caret is drawn only without a selection. At a wrap point its offset fits both the
        // end of one row and the start of the next, and LineOf settles on the later, so it appears
        // once.
        if (e->focused && a == b && e->caret >= ln.start && e->caret <= ln.start + ln.len &&
            LineOf(e, e->caret) == li) {
            int cx = x + LineWidth(dc, e, s.substr(0, e->caret - ln.start));
            VLine(dc, cx, y, y + lh, Sys(COLOR_WINDOWTEXT));
        }
    }
    SetBkMode(dc, mode);
    SelectObject(dc, oldFont);
}

// ---- the messages, one handler each; EditProc below only dispatches -------------

LRESULT OnCreate(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    Layout(e);
    return 0;
}

LRESULT OnGetDlgCode(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    // DLGC_HASSETSEL lets a dialog select the whole text when the field is tabbed to;
    // DLGC_WANTALLKEYS keeps keys such as Enter and Tab in a multi-line field.
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (Multi(e))
        code |= DLGC_WANTALLKEYS;
    return code;
}

LRESULT OnSetText(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    // A null lp clears the text. The limit is not applied here, and undo is dropped because its
    // state belongs to the replaced text.
    e->text = lp ? std::u16string((LPCWSTR)lp) : std::u16string();
    e->anchor = e->caret = 0;
    e->scrollX = 0;
    e->topLine = 0;
    e->modified = false;
    e->canUndo = false;
    // A multi-line field does not report EN_CHANGE for WM_SETTEXT.
    Changed(e, !Multi(e));
    return TRUE;
}

LRESULT OnChar(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    Char(e, (WCHAR)wp);
    ScrollToCaret(e);
    return 0;
}

LRESULT OnSysKeyDown(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    // Alt+Down and Alt+Up open and close a combo box's list.
    if ((wp == VK_DOWN || wp == VK_UP) && IsCombo(GetParent(h)))
        return SendMessageW(GetParent(h), msg, wp, lp);
    return DefControlProc(h, e, msg, wp, lp, Paint);
}

LRESULT OnKeyDown(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    // The edit field of a combo box leaves the list keys to it.
    if (!Multi(e) && IsCombo(GetParent(h)) &&
        (wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT || wp == VK_F4 || wp == VK_RETURN ||
         wp == VK_ESCAPE))
        return SendMessageW(GetParent(h), msg, wp, lp);
    KeyDown(e, wp);
    ScrollToCaret(e);
    return 0;
}

LRESULT OnKeyUp(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    return 0;
}

LRESULT OnLButtonDownOrDblClk(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Enabled(h))
        return 0;
    if (GetFocus() != h)
        Focus(h);
    MoveCaret(e, CharFromPoint(e, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)), (wp & MK_SHIFT) != 0);
    if (msg == WM_LBUTTONDBLCLK) {
        // A double click selects the word.
        size_t a = e->caret, b = e->caret;
        // Words end only at spaces and line breaks, not at punctuation. In "foo bar" with the
        // caret at 5, a walks back to 4 and b forward to 7.
        while (a > 0 && e->text[a - 1] != u' ' && e->text[a - 1] != u'\n')
            a--;
        while (b < e->text.size() && e->text[b] != u' ' && e->text[b] != u'\r')
            b++;
        e->anchor = a;
        e->caret = b;
    }
    // With the mouse captured, moves outside the window still arrive, so a drag can go past the
    // edge and scroll the text.
    Capture(h);
    e->tracking = true;
    return 0;
}

LRESULT OnMouseMove(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    if (e->tracking) {
        MoveCaret(e, CharFromPoint(e, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)), true);
        ScrollToCaret(e);
    }
    return 0;
}

LRESULT OnLButtonUp(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    if (e->tracking) {
        e->tracking = false;
        ReleaseCap(h);
    }
    return 0;
}

LRESULT OnSetFocus(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    e->focused = true;
    Invalidate(h);
    Notify(h, EN_SETFOCUS);
    return 0;
}

LRESULT OnKillFocus(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    e->focused = false;
    e->tracking = false;
    Invalidate(h);
    Notify(h, EN_KILLFOCUS);
    // The combo box hears of the loss after EN_KILLFOCUS; wp passes on the window that is getting
    // the focus.
    if (IsCombo(GetParent(h)))
        SendMessageW(GetParent(h), kEditLostFocus, wp, 0);
    return 0;
}

LRESULT OnSizeOrFont(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT r;
    // Common has to store the new size or font first, since Layout measures with them.
    Common(e, msg, wp, lp, &r);
    Layout(e);
    return r;
}

LRESULT OnEmGetSel(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    DWORD a = (DWORD)SelMin(e), b = (DWORD)SelMax(e);
    if (wp)
        *(DWORD *)wp = a;
    if (lp)
        *(DWORD *)lp = b;
    // Two 16-bit halves cannot hold larger offsets, so -1 is answered then, while the DWORDs
    // behind wp and lp carry the full values. A selection 3 to 8 packs to 0x00080003.
    return (a > 0xFFFF || b > 0xFFFF) ? -1 : MAKELONG(a, b);
}

LRESULT OnEmSetSel(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    // Through int, a -1 is recognised whether or not the caller extended it to 64 bits.
    long long a = (int)wp, b = (int)lp;
    long long n = (long long)e->text.size();
    if (a == -1) {
        // Deselect: the caret stays where it is.
        e->anchor = e->caret;
    } else {
        // A negative or too large end means the end of the text, so 0 and -1 select everything.
        if (b < 0 || b > n)
            b = n;
        if (a < 0 || a > n)
            a = n;
        e->anchor = (size_t)a;
        e->caret = (size_t)b;
    }
    Invalidate(h);
    return 0;
}

LRESULT OnEmReplaceSel(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    if (lp)
        Insert(e, std::u16string((LPCWSTR)lp), wp != 0);
    ScrollToCaret(e);
    return 0;
}

LRESULT OnEmGetModify(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    return e->modified ? TRUE : FALSE;
}

LRESULT OnEmSetModify(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    e->modified = wp != 0;
    return 0;
}

LRESULT OnEmLimitText(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    // Zero asks for the largest limit of the field's kind. Text already longer than a new limit is
    // left alone; only later inserts are cut.
    e->limit = wp ? (UINT)wp : (Multi(e) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
    return 0;
}

LRESULT OnEmGetLimitText(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    return e->limit;
}

LRESULT OnEmSetPasswordChar(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    if (Multi(e))
        return 0;
    e->password = (WCHAR)wp;
    // Keeps the ES_PASSWORD bit in step with the mask character, which is what the drawing code
    // looks at.
    Restyle(e, wp ? (e->style | ES_PASSWORD) : (e->style & ~ES_PASSWORD));
    Invalidate(h);
    return 0;
}

LRESULT OnEmGetPasswordChar(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    return e->password;
}

LRESULT OnEmSetReadOnly(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    Restyle(e, wp ? (e->style | ES_READONLY) : (e->style & ~ES_READONLY));
    Invalidate(h);
    return TRUE;
}

LRESULT OnEmCanUndo(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    return e->canUndo ? TRUE : FALSE;
}

LRESULT OnEmUndo(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!e->canUndo)
        return FALSE;
    // Undo swaps the two states, so a second undo redoes.
    std::u16string t = e->text;
    size_t a = e->anchor, c = e->caret;
    e->text = e->undoText;
    // Clamped so that the selection stays valid in the restored text.
    e->anchor = std::min(e->undoAnchor, e->text.size());
    e->caret = std::min(e->undoCaret, e->text.size());
    e->undoText = t;
    e->undoAnchor = a;
    e->undoCaret = c;
    e->modified = true;
    Changed(e, true);
    return TRUE;
}

LRESULT OnEmEmptyUndoBuffer(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    e->canUndo = false;
    e->undoText.clear();
    return 0;
}

LRESULT OnEmGetLineCount(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    if (e->lines.empty())
        Layout(e);
    return Multi(e) ? (LRESULT)e->lines.size() : 1;
}

LRESULT OnEmLineIndex(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Multi(e))
        return 0;
    // A row number, with -1 standing for the caret's row; a number past the last row answers -1.
    // For "ab\r\ncd", row 1 answers 4.
    int li = (int)wp;
    if (li == -1)
        li = (int)LineOf(e, e->caret);
    if (li < 0 || (size_t)li >= e->lines.size())
        return -1;
    return (LRESULT)e->lines[li].start;
}

LRESULT OnEmLineFromChar(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Multi(e))
        return 0;
    long long pos = (int)wp;
    // A negative position stands for the start of the selection, and one past the end counts as
    // the end.
    return (LRESULT)LineOf(e, pos < 0 ? SelMin(e) : std::min((size_t)pos, e->text.size()));
}

LRESULT OnEmLineLength(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    // wp is a character position, not a row number; the answer is the length of the row holding
    // it, without the line break.
    long long pos = (int)wp;
    if (!Multi(e))
        return (LRESULT)e->text.size();
    if (pos < 0)
        return 0;
    return (LRESULT)e->lines[LineOf(e, std::min((size_t)pos, e->text.size()))].len;
}

LRESULT OnEmGetLine(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!lp)
        return 0;
    size_t li = Multi(e) ? (size_t)wp : 0;
    if (li >= e->lines.size())
        return 0;
    WORD cap;
    // The caller passes the buffer's capacity in its own first WORD, so it must be read before the
    // text is copied over it.
    memcpy(&cap, (const void *)lp, sizeof cap);
    const Line &ln = e->lines[li];
    size_t n = std::min((size_t)cap, ln.len);
    e->text.copy((LPWSTR)lp, n, ln.start);
    // The copy has no terminator; one is added when room is left.
    if (n < cap)
        ((LPWSTR)lp)[n] = 0;
    return (LRESULT)n;
}

LRESULT OnEmGetFirstVisibleLine(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    return Multi(e) ? (LRESULT)e->topLine : 0;
}

LRESULT OnEmSetTabStops(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Multi(e))
        return FALSE;
    e->tabStops.clear();
    // A count of zero leaves the list empty, which brings back the default stops of 32 units.
    for (WPARAM i = 0; lp && i < wp; i++)
        e->tabStops.push_back(((const int *)lp)[i]);
    Invalidate(h);
    return TRUE;
}

LRESULT OnEmScrollCaret(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    ScrollToCaret(e);
    return TRUE;
}

LRESULT OnEmLineScroll(HWND h, Edit *e, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Multi(e))
        return FALSE;
    {
        // lp counts rows, positive towards the end of the text. The result is held between the
        // first and the last row, so the last row can stand alone at the top. The horizontal
        // amount in wp is not used.
        long long top = (long long)e->topLine + (int)lp;
        if (top < 0)
            top = 0;
        if (top >= (long long)e->lines.size())
            top = (long long)e->lines.size() - 1;
        e->topLine = (size_t)top;
    }
    Invalidate(h);
    return TRUE;
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        // The record is made at WM_NCCREATE so that WM_CREATE and later messages find it; Common
        // frees it at WM_NCDESTROY. The style can be read only after Attach has filled it in.
        Edit *e = new Edit();
        Attach(h, e, (const CREATESTRUCTW *)lp, Ctl::KEdit);
        if (e->style & ES_PASSWORD)
            e->password = u'*';
        if (Multi(e))
            e->password = 0;
        return DefWindowProcW(h, msg, wp, lp);
    }
    Edit *e = Get<Edit>(h);
    // Messages that come before the record is attached or after it is freed get the default
    // handling.
    if (!e)
        return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
        return OnCreate(h, e, msg, wp, lp);
    case WM_GETDLGCODE:
        return OnGetDlgCode(h, e, msg, wp, lp);
    case WM_SETTEXT:
        return OnSetText(h, e, msg, wp, lp);
    case WM_CHAR:
        return OnChar(h, e, msg, wp, lp);
    case WM_SYSKEYDOWN:
        return OnSysKeyDown(h, e, msg, wp, lp);
    case WM_KEYDOWN:
        return OnKeyDown(h, e, msg, wp, lp);
    case WM_KEYUP:
        return OnKeyUp(h, e, msg, wp, lp);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnLButtonDownOrDblClk(h, e, msg, wp, lp);
    case WM_MOUSEMOVE:
        return OnMouseMove(h, e, msg, wp, lp);
    case WM_LBUTTONUP:
        return OnLButtonUp(h, e, msg, wp, lp);
    case WM_SETFOCUS:
        return OnSetFocus(h, e, msg, wp, lp);
    case WM_KILLFOCUS:
        return OnKillFocus(h, e, msg, wp, lp);
    case WM_SIZE:
    case WM_SETFONT:
        return OnSizeOrFont(h, e, msg, wp, lp);
    case EM_GETSEL:
        return OnEmGetSel(h, e, msg, wp, lp);
    case EM_SETSEL:
        return OnEmSetSel(h, e, msg, wp, lp);
    case EM_REPLACESEL:
        return OnEmReplaceSel(h, e, msg, wp, lp);
    case EM_GETMODIFY:
        return OnEmGetModify(h, e, msg, wp, lp);
    case EM_SETMODIFY:
        return OnEmSetModify(h, e, msg, wp, lp);
    case EM_LIMITTEXT:
        return OnEmLimitText(h, e, msg, wp, lp);
    case EM_GETLIMITTEXT:
        return OnEmGetLimitText(h, e, msg, wp, lp);
    case EM_SETPASSWORDCHAR:
        return OnEmSetPasswordChar(h, e, msg, wp, lp);
    case EM_GETPASSWORDCHAR:
        return OnEmGetPasswordChar(h, e, msg, wp, lp);
    case EM_SETREADONLY:
        return OnEmSetReadOnly(h, e, msg, wp, lp);
    case EM_CANUNDO:
        return OnEmCanUndo(h, e, msg, wp, lp);
    case EM_UNDO:
        return OnEmUndo(h, e, msg, wp, lp);
    case EM_EMPTYUNDOBUFFER:
        return OnEmEmptyUndoBuffer(h, e, msg, wp, lp);
    case EM_GETLINECOUNT:
        return OnEmGetLineCount(h, e, msg, wp, lp);
    case EM_LINEINDEX:
        return OnEmLineIndex(h, e, msg, wp, lp);
    case EM_LINEFROMCHAR:
        return OnEmLineFromChar(h, e, msg, wp, lp);
    case EM_LINELENGTH:
        return OnEmLineLength(h, e, msg, wp, lp);
    case EM_GETLINE:
        return OnEmGetLine(h, e, msg, wp, lp);
    case EM_GETFIRSTVISIBLELINE:
        return OnEmGetFirstVisibleLine(h, e, msg, wp, lp);
    case EM_SETTABSTOPS:
        return OnEmSetTabStops(h, e, msg, wp, lp);
    case EM_SCROLLCARET:
        return OnEmScrollCaret(h, e, msg, wp, lp);
    case EM_LINESCROLL:
        return OnEmLineScroll(h, e, msg, wp, lp);
    default:
        break;
    }
    return DefControlProc(h, e, msg, wp, lp, Paint);
}

// Being an object at namespace scope, it is constructed during static initialisation, without a
// call from other code.
PdSystemClassRegistrar reg({u"Edit", EditProc, 0x0008 | 0x0001 | 0x0002, kExtra, NULL});

} // namespace
} // namespace pdctl
