// Tool tips ("tooltips_class32"): a WS_POPUP window showing a short text for
// the tool under the mouse.  The mouse messages of a tool's window reach
// the tip through TTM_RELAYEVENT or, with TTF_SUBCLASS, by subclassing that
// window.  Resting on a tool starts the initial delay; when it runs out the
// tip asks for callback text (TTN_GETDISPINFOW), reports TTN_SHOW and
// shows; the auto-pop delay (or the mouse leaving, a button, TTM_POP)
// hides it again with TTN_POP.  The delays default from the double-click
// time: initial = that time, auto-pop ten times it, reshow a fifth.
// Tracking tools (TTF_TRACK) show and move only at TTM_TRACKACTIVATE and
// TTM_TRACKPOSITION.
#include "ccinternal.h"
#include "../user32/sysclass.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Runs each tip window as a small state machine kept in a Tip. Mouse messages arrive in Relay,
// which finds the tool under the mouse and starts the initial timer; OnTimer then calls Show, and
// Hide undoes it. Show fetches the text, measures it, notifies the owner and places the window,
// while Paint draws only the text Show stored. A tracking tool bypasses this path, and while one
// is set Relay ignores the mouse. The subclass map is shared by the tips and guarded by
// g_hookLock, whereas a Tip's own fields have no lock.
const UINT_PTR kInitialTimer = 1, kAutoPopTimer = 2;
const int kMargin = 4;       // between the frame and the text
const int kCursorBelow = 20; // a tip sits this far below the mouse
const int kHtTransparent = -1;

// The window core's message record, as TTM_RELAYEVENT carries it.
struct RelayMsg {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt; // screen coordinates
};

// One registered tool, identified by hwnd and id together. StoreText makes its text come from one
// of three sources: the owner's callback, a string resource or the stored string.
struct Tool {
    UINT flags = 0;
    HWND hwnd = NULL;
    UINT_PTR id = 0;
    RECT rect = {0, 0, 0, 0};
    HINSTANCE hinst = NULL;
    std::u16string text;
    bool callback = false;
    UINT resourceId = 0; // text from the module's string table
    LPARAM lParam = 0;
};

struct Tip : cc::Base {
    std::vector<Tool> tools;
    bool active = true;
    // An index into tools, like tracking below, so removing a tool has to adjust both. It stays
    // set after a click hides the tip.
    int current = -1;  // the tool the mouse rests on
    bool shown = false;
    int tracking = -1; // the tracking tool shown
    // Last position from TTM_TRACKPOSITION, kept even while nothing is tracked so that a later
    // activation can use it.
    POINT trackAt = {0, 0};
    POINT lastMouse = {0, 0};
    // Zero or less means no limit, and text is then not word-wrapped.
    int maxWidth = -1;
    // Milliseconds. They have no initialisers here; WM_NCCREATE fills them through SetDelays.
    UINT initial, autoPop, reshow;
    std::u16string title;
    // Corner that Show or tracking last chose, used again when the text changes while the tip is
    // visible.
    int x = 0, y = 0;
    // Text with the prefixes already resolved, so that repainting does not ask the owner again.
    std::u16string shownText;
};

// Tool windows subclassed for TTF_SUBCLASS: window -> tips and its old procedure.
struct Hook {
    std::vector<HWND> tips;
    WNDPROC old;
};
std::mutex g_hookLock;
std::map<HWND, Hook> &Hooks()
{
    // Allocated once and never deleted, so the map outlasts static destructors and remains there
    // for a hooked window that still gets messages then.
    static auto *m = new std::map<HWND, Hook>();
    return *m;
}

// Accepts the three known structure sizes. Message handlers check this before they read the other
// fields, and the size later decides whether lParam exists.
bool SizeOk(const TOOLINFOW *ti)
{
    return ti && (ti->cbSize == TTTOOLINFOW_V1_SIZE || ti->cbSize == TTTOOLINFOW_V2_SIZE ||
                  ti->cbSize == TTTOOLINFOW_V3_SIZE);
}

HWND ToolWindow(const Tool &t)
{
    // With TTF_IDISHWND the tool is a whole window and its id is that window's handle; otherwise
    // it is a rectangle inside hwnd.
    return (t.flags & TTF_IDISHWND) ? (HWND)t.id : t.hwnd;
}

// Returns the first match or -1. Adding does not look for duplicates, so of two tools with the
// same pair only the earlier one is found.
int FindTool(const Tip *tp, const TOOLINFOW *ti)
{
    for (size_t i = 0; i < tp->tools.size(); i++)
        if (tp->tools[i].hwnd == ti->hwnd && tp->tools[i].id == ti->uId)
            return (int)i;
    return -1;
}

void StoreText(Tool &t, LPWSTR text)
{
    // The callback marker is a special pointer value, not a string, so it must be recognised
    // before the text is read.
    t.callback = text == LPSTR_TEXTCALLBACKW;
    t.resourceId = 0;
    t.text.clear();
    if (t.callback)
        return;
    // A pointer value that fits in 16 bits is a string table id; it is resolved on demand by
    // TextOf, using the tool's hinst.
    if (text && IS_INTRESOURCE(text))
        t.resourceId = (UINT)(ULONG_PTR)text;
    else
        t.text = cc::Str(text);
}

void FillInfo(const Tool &t, TOOLINFOW *ti)
{
    ti->uFlags = t.flags;
    ti->hwnd = t.hwnd;
    ti->uId = t.id;
    ti->rect = t.rect;
    ti->hinst = t.hinst;
    // The text is copied only when the caller supplied a real buffer. The structure carries no
    // length, so the limit passed is 80 characters.
    if (ti->lpszText && !IS_INTRESOURCE(ti->lpszText) && ti->lpszText != LPSTR_TEXTCALLBACKW && !t.callback)
        cc::CopyOut(t.text, ti->lpszText, 80);
    else if (t.callback)
        ti->lpszText = LPSTR_TEXTCALLBACKW;
    // The smallest structure ends before lParam; writing it there would go past the caller's
    // memory.
    if (ti->cbSize >= TTTOOLINFOW_V2_SIZE)
        ti->lParam = t.lParam;
}

// The text to show: the tool's own, its string resource, or the owner's
// answer to TTN_GETDISPINFOW.
std::u16string TextOf(Tip *tp, int i)
{
    Tool &t = tp->tools[(size_t)i];
    if (t.resourceId) {
        WCHAR buf[512];
        int n = LoadStringW(t.hinst, t.resourceId, buf, 512);
        // LoadStringW returns 0 when it fails, which gives an empty text, and Show displays no tip
        // for that.
        return std::u16string((const char16_t *)buf, (size_t)(n > 0 ? n : 0));
    }
    if (!t.callback)
        return t.text;
    NMTTDISPINFOW di = {};
    di.hinst = t.hinst;
    di.uFlags = t.flags;
    di.lParam = t.lParam;
    NMHDR &h = di.hdr;
    h.hwndFrom = tp->hwnd;
    h.idFrom = t.id;
    h.code = TTN_GETDISPINFOW;
    SendMessageW(t.hwnd, WM_NOTIFY, t.id, (LPARAM)&di);
    std::u16string s;
    if (di.lpszText && IS_INTRESOURCE(di.lpszText) && di.hinst) {
        WCHAR buf[512];
        int n = LoadStringW(di.hinst, (UINT)(ULONG_PTR)di.lpszText, buf, 512);
        s.assign((const char16_t *)buf, (size_t)(n > 0 ? n : 0));
    } else if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKW) {
        s = cc::Str(di.lpszText);
    } else {
        // The owner may have filled all 80 characters of szText, so the last one is forced to be
        // the terminator.
        di.szText[79] = 0;
        s = cc::Str(di.szText);
    }
    // The owner asks for its answer to be kept: the tool turns into one with ordinary text and
    // later displays no longer send TTN_GETDISPINFOW.
    if (di.uFlags & TTF_DI_SETITEM) {
        t.callback = false;
        t.text = s;
    }
    return s;
}

// The text as drawn: without TTS_NOPREFIX an ampersand marks nothing and
// is dropped ("&&" stays one).
std::u16string Shown(const Tip *tp, const std::u16string &s)
{
    if (tp->style & TTS_NOPREFIX)
        return s;
    std::u16string out;
    for (size_t i = 0; i < s.size(); i++) {
        // Skips the ampersand and takes the next character as it is, so "Save &As" becomes "Save
        // As" and "R&&D" becomes "R&D". A lone ampersand at the end is dropped.
        if (s[i] == u'&' && i + 1 < s.size())
            i++;
        else if (s[i] == u'&')
            continue;
        out += s[i];
    }
    return out;
}

// The tip's size for its text, wrapped at the maximum width when one is set.
SIZE Measure(Tip *tp, const std::u16string &text)
{
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, tp->Font());
    // The wrap width excludes the margins and the one-pixel frame: a maximum of 100 leaves 100 - 8
    // - 2 = 90 for text. Without a maximum, 10000 serves as practically unlimited.
    RECT r = {0, 0, tp->maxWidth > 0 ? tp->maxWidth - 2 * kMargin - 2 : 10000, 0};
    UINT fmt = DT_CALCRECT | DT_NOPREFIX | (tp->maxWidth > 0 ? DT_WORDBREAK : 0);
    // Text containing a line feed must not be measured as a single line, or its height would be
    // too small.
    if (tp->maxWidth <= 0 && text.find(u'\n') == std::u16string::npos)
        fmt |= DT_SINGLELINE;
    if (!text.empty())
        DrawTextW(dc, (LPCWSTR)text.c_str(), (int)text.size(), &r, fmt);
    else
        r.bottom = cc::TextHeight(tp->Font());
    SelectObject(dc, old);
    DeleteDC(dc);
    // Adds back the same 10 pixels in each direction that Paint takes off as frame and margin; the
    // two must change together.
    SIZE sz = {r.right - r.left + 2 * kMargin + 2, r.bottom - r.top + 2 * kMargin + 2};
    if (!tp->title.empty()) {
        SIZE t = cc::TextSize(tp->Font(), tp->title);
        sz.cx = std::max(sz.cx, (LONG)(t.cx + 2 * kMargin + 2));
        // The title takes its own height plus one margin, the same step by which Paint moves the
        // text down.
        sz.cy += t.cy + kMargin;
    }
    return sz;
}

// Stops both timers even when nothing is visible, which cancels a pending tip. Only a visible tip
// leads to TTN_POP.
void Hide(Tip *tp)
{
    cc::StopTimer(tp->hwnd, kInitialTimer);
    cc::StopTimer(tp->hwnd, kAutoPopTimer);
    if (!tp->shown)
        return;
    // Cleared before the notification, so a handler that causes another Hide finds nothing left to
    // do.
    tp->shown = false;
    // The notification names the tool the tip belonged to, so callers must run Hide before they
    // change tracking or current.
    int i = tp->tracking >= 0 ? tp->tracking : tp->current;
    cc::ShowPopup(tp->hwnd, false);
    if (i >= 0 && i < (int)tp->tools.size()) {
        NMHDR h;
        h.hwndFrom = tp->hwnd;
        h.idFrom = tp->tools[(size_t)i].id;
        h.code = TTN_POP;
        SendMessageW(tp->tools[(size_t)i].hwnd, WM_NOTIFY, h.idFrom, (LPARAM)&h);
    }
}

// Shows the tip of tool i with its top-left corner at (x, y) on the screen
// (centred on x with TTF_CENTERTIP).
void Show(Tip *tp, int i, int x, int y)
{
    Tool &t = tp->tools[(size_t)i];
    std::u16string text = TextOf(tp, i);
    if (i >= (int)tp->tools.size())
        return;
    // No text means no tip. A tip that was visible is taken down, and callers check shown before
    // they start the auto-pop timer.
    if (text.empty()) {
        Hide(tp);
        return;
    }
    tp->shownText = Shown(tp, text);
    SIZE sz = Measure(tp, tp->shownText);
    if (t.flags & TTF_CENTERTIP)
        x -= sz.cx / 2;
    NMHDR h;
    h.hwndFrom = tp->hwnd;
    h.idFrom = t.id;
    h.code = TTN_SHOW;
    // a non-zero answer means the owner placed the tip itself
    LRESULT placed = SendMessageW(t.hwnd, WM_NOTIFY, t.id, (LPARAM)&h);
    tp->x = x;
    tp->y = y;
    tp->cx = sz.cx;
    tp->cy = sz.cy;
    if (!placed)
        cc::Place(tp->hwnd, x, y, sz.cx, sz.cy);
    SendMessageW(tp->hwnd, WM_SIZE, 0, MAKELONG(sz.cx, sz.cy));
    tp->shown = true;
    cc::ShowPopup(tp->hwnd, true);
    cc::Invalidate(tp->hwnd);
}

void Relay(Tip *tp, const RelayMsg *m)
{
    // A tracked tip is controlled by messages alone, so mouse movement must neither replace nor
    // hide it.
    if (!m || tp->tracking >= 0)
        return;
    switch (m->message) {
    case WM_MOUSEMOVE: {
        POINT p = {cc::XOf(m->lParam), cc::YOf(m->lParam)};
        tp->lastMouse = m->pt;
        int hit = -1;
        // The first matching tool wins. Rectangles exclude their right and bottom edges, so
        // adjoining tools do not both claim a pixel.
        for (size_t i = 0; i < tp->tools.size() && hit < 0; i++) {
            const Tool &t = tp->tools[i];
            if (t.flags & TTF_TRACK)
                continue;
            if ((t.flags & TTF_IDISHWND) ? (HWND)t.id == m->hwnd
                                         : t.hwnd == m->hwnd && p.x >= t.rect.left && p.x < t.rect.right &&
                                               p.y >= t.rect.top && p.y < t.rect.bottom)
                hit = (int)i;
        }
        // Moving within one tool changes nothing. In particular the initial delay is not restarted
        // by each movement.
        if (hit == tp->current)
            return;
        // Read before Hide clears it. Going straight from a visible tip to another tool uses the
        // shorter reshow delay.
        bool wasShown = tp->shown;
        Hide(tp);
        // Recorded even while the tip is inactive; only the timer depends on active.
        tp->current = hit;
        if (hit >= 0 && tp->active)
            cc::StartTimer(tp->hwnd, kInitialTimer, wasShown ? tp->reshow : tp->initial);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // current is kept on purpose of the comparison above: the tip does not come back by itself
        // until the mouse enters a different tool or leaves this one.
        Hide(tp);
        cc::StopTimer(tp->hwnd, kInitialTimer);
        return;
    }
}

LRESULT CALLBACK HookProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Hook hook;
    {
        // The entry is copied and the lock released before anything is sent. Handlers may reach
        // Subclass or Unsubclass, which take the same non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> l(g_hookLock);
        auto it = Hooks().find(h);
        if (it == Hooks().end())
            return DefWindowProcW(h, msg, wp, lp);
        hook = it->second;
        // The map entry goes with the window, but the copy still lets this last message reach the
        // old procedure.
        if (msg == WM_NCDESTROY)
            Hooks().erase(it);
    }
    if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_MOUSELEAVE) {
        RelayMsg m = {h, msg, wp, lp, GetTickCount(), {cc::XOf(lp), cc::YOf(lp)}};
        for (HWND tip : hook.tips)
            if (IsWindow(tip))
                SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&m);
    }
    return CallWindowProcW(hook.old, h, msg, wp, lp);
}

// Installs HookProc once per window however many tips watch it; further tips only join the list,
// each at most once. A second installation would record HookProc as its own predecessor and
// recurse.
void Subclass(HWND tip, HWND target)
{
    if (!target || !IsWindow(target))
        return;
    std::lock_guard<std::mutex> l(g_hookLock);
    auto it = Hooks().find(target);
    if (it == Hooks().end()) {
        WNDPROC old = (WNDPROC)GetWindowLongPtrW(target, GWLP_WNDPROC);
        // Recorded before the procedure is swapped, so HookProc can find the old one from its
        // first message on.
        Hooks()[target] = Hook{{tip}, old};
        SetWindowLongPtrW(target, GWLP_WNDPROC, (LONG_PTR)HookProc);
    } else if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end()) {
        it->second.tips.push_back(tip);
    }
}

void Unsubclass(HWND tip, HWND target)
{
    std::lock_guard<std::mutex> l(g_hookLock);
    auto it = Hooks().find(target);
    if (it == Hooks().end())
        return;
    auto &v = it->second.tips;
    v.erase(std::remove(v.begin(), v.end(), tip), v.end());
    if (v.empty()) {
        // The old procedure is put back only if HookProc is still the current one; otherwise
        // another subclass installed later would be cut off.
        if (IsWindow(target) && (WNDPROC)GetWindowLongPtrW(target, GWLP_WNDPROC) == HookProc)
            SetWindowLongPtrW(target, GWLP_WNDPROC, (LONG_PTR)it->second.old);
        Hooks().erase(it);
    }
}

void Paint(Tip *tp, HDC dc)
{
    RECT all = {0, 0, tp->cx, tp->cy};
    cc::FillSolid(dc, all, cc::SysColour(cc::kColourInfoBk));
    HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, &all, frame);
    DeleteObject(frame);
    RECT t = {1 + kMargin, 1 + kMargin, tp->cx - 1 - kMargin, tp->cy - 1 - kMargin};
    if (!tp->title.empty()) {
        cc::DrawText1(dc, tp->Font(), tp->title, t, DT_SINGLELINE | DT_NOPREFIX, cc::SysColour(cc::kColourInfoText));
        t.top += cc::TextHeight(tp->Font()) + kMargin;
    }
    // Wrapping must follow the same maxWidth test as Measure, or the lines would not fit the
    // measured size.
    UINT fmt = DT_NOPREFIX | (tp->maxWidth > 0 ? DT_WORDBREAK : 0);
    cc::DrawText1(dc, tp->Font(), tp->shownText, t, fmt, cc::SysColour(cc::kColourInfoText));
}

// A negative time selects the default derived from the double-click time. TTDT_AUTOMATIC sets all
// three at once: with 500 ms they become 500, 5000 and 100; with an explicit 200 they become 200,
// 2000 and 40. An unknown selector changes nothing.
void SetDelays(Tip *tp, WPARAM which, int ms)
{
    UINT dbl = cc::DoubleClickTime();
    switch (which) {
    case TTDT_AUTOMATIC: {
        UINT base = ms < 0 ? dbl : (UINT)ms;
        tp->initial = base;
        tp->autoPop = base * 10;
        tp->reshow = base / 5;
        break;
    }
    case TTDT_INITIAL:
        tp->initial = ms < 0 ? dbl : (UINT)ms;
        break;
    case TTDT_AUTOPOP:
        tp->autoPop = ms < 0 ? dbl * 10 : (UINT)ms;
        break;
    case TTDT_RESHOW:
        tp->reshow = ms < 0 ? dbl / 5 : (UINT)ms;
        break;
    }
}

// ---- the messages, one handler each; TipProc below only dispatches -------------

LRESULT OnSize(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    tp->cx = LOWORD(lp);
    tp->cy = HIWORD(lp);
    return 0;
}

LRESULT OnNcDestroy(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    // The hooks must go while the tool list still exists, since it is what tells which windows
    // were subclassed.
    for (const Tool &t : tp->tools)
        if (t.flags & TTF_SUBCLASS)
            Unsubclass(hwnd, ToolWindow(t));
    cc::Set(hwnd, nullptr);
    delete tp;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT OnPaint(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    return cc::OnPaint(hwnd, msg, wp, [&](HDC dc) { Paint(tp, dc); });
}

LRESULT OnNcHitTest(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    // A transparent tool's tip lets the mouse through to the window beneath, so the tip does not
    // take the mouse from its own tool.
    if (tp->current >= 0 && (tp->tools[(size_t)tp->current].flags & TTF_TRANSPARENT))
        return kHtTransparent;
    return 1; // HTCLIENT
}

LRESULT OnTimer(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    if (wp == kInitialTimer) {
        // Each timer is meant to fire once, so it is stopped before its work is done.
        cc::StopTimer(hwnd, kInitialTimer);
        // The state may have changed since the timer was started, so it is tested again.
        if (tp->current >= 0 && tp->active && tp->tracking < 0) {
            // The position is the latest one relayed, not the one where the delay began: a mouse
            // at (100, 50) puts the tip at (100, 70).
            Show(tp, tp->current, tp->lastMouse.x, tp->lastMouse.y + kCursorBelow);
            if (tp->shown)
                cc::StartTimer(hwnd, kAutoPopTimer, tp->autoPop);
        }
    } else if (wp == kAutoPopTimer) {
        cc::StopTimer(hwnd, kAutoPopTimer);
        if (tp->tracking < 0)
            Hide(tp);
    }
    return 0;
}

LRESULT OnMouse(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    if (tp->tracking < 0 && msg == WM_LBUTTONDOWN)
        Hide(tp);
    return 0;

}

LRESULT OnTtmAddToolW(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    const TOOLINFOW *ti = (const TOOLINFOW *)lp;
    if (!SizeOk(ti))
        return FALSE;
    Tool t;
    t.flags = ti->uFlags;
    t.hwnd = ti->hwnd;
    t.id = ti->uId;
    t.rect = ti->rect;
    t.hinst = ti->hinst;
    StoreText(t, ti->lpszText);
    if (ti->cbSize >= TTTOOLINFOW_V2_SIZE)
        t.lParam = ti->lParam;
    tp->tools.push_back(t);
    if (t.flags & TTF_SUBCLASS)
        Subclass(hwnd, ToolWindow(t));
    return TRUE;
}

LRESULT OnTtmDelToolW(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    const TOOLINFOW *ti = (const TOOLINFOW *)lp;
    if (!SizeOk(ti))
        return 0;
    int i = FindTool(tp, ti);
    if (i < 0)
        return 0;
    // Hide must run while the tool is still in the list, because it takes the owner and id for
    // TTN_POP from there.
    if (i == tp->current || i == tp->tracking)
        Hide(tp);
    Tool gone = tp->tools[(size_t)i];
    tp->tools.erase(tp->tools.begin() + i);
    // Keeps an index on the same tool after the removal. Deleting tool 2 turns 2 into -1 and 4
    // into 3, and leaves 1 alone.
    auto fix = [i](int &k) { k = k == i ? -1 : k > i ? k - 1 : k; };
    fix(tp->current);
    fix(tp->tracking);
    if (gone.flags & TTF_SUBCLASS)
        Unsubclass(hwnd, ToolWindow(gone));
    return 0;
}

LRESULT OnTtmChangeTool(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    const TOOLINFOW *ti = (const TOOLINFOW *)lp;
    if (!SizeOk(ti))
        return 0;
    int i = FindTool(tp, ti);
    if (i < 0)
        return 0;
    Tool &t = tp->tools[(size_t)i];
    if (msg == TTM_NEWTOOLRECTW) {
        t.rect = ti->rect;
    } else if (msg == TTM_UPDATETIPTEXTW) {
        t.hinst = ti->hinst;
        StoreText(t, ti->lpszText);
        // Only a visible tip of this tool is refreshed. It keeps its corner and takes the new
        // size, and a callback tool has its owner asked again.
        if ((i == tp->current || i == tp->tracking) && tp->shown) {
            tp->shownText = Shown(tp, TextOf(tp, i));
            SIZE sz = Measure(tp, tp->shownText);
            cc::Place(hwnd, tp->x, tp->y, sz.cx, sz.cy);
            SendMessageW(hwnd, WM_SIZE, 0, MAKELONG(sz.cx, sz.cy));
            cc::Invalidate(hwnd);
        }
    } else {
        // The old window is worked out before the flags change, because TTF_IDISHWND decides which
        // handle is meant.
        bool wasSub = (t.flags & TTF_SUBCLASS) != 0;
        HWND wasWin = ToolWindow(t);
        t.flags = ti->uFlags;
        t.rect = ti->rect;
        t.hinst = ti->hinst;
        StoreText(t, ti->lpszText);
        if (ti->cbSize >= TTTOOLINFOW_V2_SIZE)
            t.lParam = ti->lParam;
        if (wasSub)
            Unsubclass(hwnd, wasWin);
        if (t.flags & TTF_SUBCLASS)
            Subclass(hwnd, ToolWindow(t));
    }
    return 0;
}

LRESULT OnTtmGetToolInfoW(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    TOOLINFOW *ti = (TOOLINFOW *)lp;
    if (!SizeOk(ti))
        return FALSE;
    int i = FindTool(tp, ti);
    if (i < 0)
        return FALSE;
    FillInfo(tp->tools[(size_t)i], ti);
    return TRUE;
}

LRESULT OnTtmGetTextW(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    TOOLINFOW *ti = (TOOLINFOW *)lp;
    if (!SizeOk(ti) || !ti->lpszText)
        return 0;
    int i = FindTool(tp, ti);
    if (i < 0) {
        ti->lpszText[0] = 0;
        return 0;
    }
    // wParam gives the buffer size in characters; zero falls back to 80.
    int cch = wp ? (int)wp : 80;
    // Goes through TextOf, so reading the text of a callback tool sends TTN_GETDISPINFOW to its
    // owner.
    cc::CopyOut(TextOf(tp, i), ti->lpszText, cch);
    return 0;
}

LRESULT OnTtmGetToolCount(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    return (LRESULT)tp->tools.size();
}

LRESULT OnTtmEnumToolsW(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    TOOLINFOW *ti = (TOOLINFOW *)lp;
    if (!SizeOk(ti) || wp >= tp->tools.size())
        return FALSE;
    FillInfo(tp->tools[wp], ti);
    return TRUE;
}

LRESULT OnTtmGetCurrentToolW(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    // A tracked tool counts as current as soon as tracking is set; a mouse tool counts only while
    // its tip is visible.
    int i = tp->tracking >= 0 ? tp->tracking : (tp->shown ? tp->current : -1);
    if (i < 0)
        return FALSE;
    TOOLINFOW *ti = (TOOLINFOW *)lp;
    // A null structure is allowed and merely asks whether there is a current tool.
    if (ti) {
        if (!SizeOk(ti))
            return FALSE;
        FillInfo(tp->tools[(size_t)i], ti);
    }
    return TRUE;
}

LRESULT OnTtmActivate(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    // Switching back on does not start a timer; the next tip waits for the mouse to change tools
    // or for TTM_POPUP.
    tp->active = wp != 0;
    if (!tp->active)
        Hide(tp);
    return 0;
}

LRESULT OnTtmTrackActivate(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    const TOOLINFOW *ti = (const TOOLINFOW *)lp;
    if (!wp) {
        if (tp->tracking >= 0) {
            // Hidden before tracking is cleared, so that TTN_POP still names the tracked tool.
            Hide(tp);
            tp->tracking = -1;
        }
        return 0;
    }
    if (!SizeOk(ti))
        return 0;
    int i = FindTool(tp, ti);
    if (i < 0 || !(tp->tools[(size_t)i].flags & TTF_TRACK))
        return 0;
    // Takes down whatever tip is visible, with its own TTN_POP, before the new tool takes over.
    Hide(tp);
    tp->tracking = i;
    Show(tp, i, tp->trackAt.x, tp->trackAt.y);
    return 0;
}

LRESULT OnTtmTrackPosition(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    tp->trackAt = POINT{cc::XOf(lp), cc::YOf(lp)};
    if (tp->tracking >= 0 && tp->shown) {
        const Tool &t = tp->tools[(size_t)tp->tracking];
        int x = tp->trackAt.x, y = tp->trackAt.y;
        if (!(t.flags & TTF_ABSOLUTE))
            y += kCursorBelow; // a relative tip keeps clear of the point
        if (t.flags & TTF_CENTERTIP)
            x -= tp->cx / 2;
        tp->x = x;
        tp->y = y;
        cc::Place(hwnd, x, y, tp->cx, tp->cy);
    }
    return 0;
}

LRESULT OnTtmSetMaxTipWidth(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    // Used at the next measurement; a tip already visible is not resized here.
    int old = tp->maxWidth;
    tp->maxWidth = (int)lp;
    return old;
}

LRESULT OnTtmGetMaxTipWidth(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    return tp->maxWidth;
}

LRESULT OnTtmSetDelayTime(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    // The low word is read as signed, so -1 arrives as "use the default" and the longest explicit
    // delay is 32767 ms.
    SetDelays(tp, wp, (int)(short)LOWORD(lp));
    return 0;
}

LRESULT OnTtmGetDelayTime(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (wp) {
    case TTDT_RESHOW:
        return tp->reshow;
    case TTDT_AUTOPOP:
        return tp->autoPop;
    case TTDT_INITIAL:
    // The automatic setting has no value of its own; it equals the initial delay, from which the
    // others were derived.
    case TTDT_AUTOMATIC:
        return tp->initial;
    }
    return -1;
}

LRESULT OnTtmPop(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    Hide(tp);
    return 0;
}

LRESULT OnTtmPopup(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    if (tp->current >= 0 && tp->active) {
        // The tip appears now, so the pending initial timer would only show it a second time.
        cc::StopTimer(hwnd, kInitialTimer);
        Show(tp, tp->current, tp->lastMouse.x, tp->lastMouse.y + kCursorBelow);
        if (tp->shown)
            cc::StartTimer(hwnd, kAutoPopTimer, tp->autoPop);
    }
    return 0;
}

LRESULT OnTtmRelayEvent(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    Relay(tp, (const RelayMsg *)lp);
    return 0;
}

LRESULT OnTtmWindowFromPoint(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    return 0;
}

LRESULT OnTtmSetTitleW(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    tp->title = cc::Str((LPCWSTR)lp);
    return TRUE;
}

LRESULT OnTtmUpdate(HWND hwnd, Tip *tp, UINT msg, WPARAM wp, LPARAM lp)
{
    cc::Invalidate(hwnd);
    return 0;
}

LRESULT CALLBACK TipProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Tip *tp = cc::Get<Tip>(hwnd);
    // The state is created here and its delays are set before it is attached to the window, so
    // later messages find them filled in.
    if (msg == WM_NCCREATE) {
        tp = new Tip();
        tp->Create(hwnd, (const CREATESTRUCTW *)lp);
        tp->cx = tp->cy = 0;
        SetDelays(tp, TTDT_AUTOMATIC, -1);
        cc::Set(hwnd, tp);
        return TRUE;
    }
    if (!tp)
        return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT r = 0;
    // The shared base gets the first chance at a message, and what it handles does not reach the
    // switch. WM_SIZE is held back from it so that OnSize runs.
    if (msg != WM_SIZE && tp->Common(msg, wp, lp, &r))
        return r;
    switch (msg) {
    case WM_SIZE:
        return OnSize(hwnd, tp, msg, wp, lp);
    case WM_NCDESTROY:
        return OnNcDestroy(hwnd, tp, msg, wp, lp);
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return OnPaint(hwnd, tp, msg, wp, lp);
    case WM_NCHITTEST:
        return OnNcHitTest(hwnd, tp, msg, wp, lp);
    case WM_TIMER:
        return OnTimer(hwnd, tp, msg, wp, lp);
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
        return OnMouse(hwnd, tp, msg, wp, lp);
    case TTM_ADDTOOLW:
        return OnTtmAddToolW(hwnd, tp, msg, wp, lp);
    case TTM_DELTOOLW:
        return OnTtmDelToolW(hwnd, tp, msg, wp, lp);
    case TTM_NEWTOOLRECTW:
    case TTM_UPDATETIPTEXTW:
    case TTM_SETTOOLINFOW:
        return OnTtmChangeTool(hwnd, tp, msg, wp, lp);
    case TTM_GETTOOLINFOW:
        return OnTtmGetToolInfoW(hwnd, tp, msg, wp, lp);
    case TTM_GETTEXTW:
        return OnTtmGetTextW(hwnd, tp, msg, wp, lp);
    case TTM_GETTOOLCOUNT:
        return OnTtmGetToolCount(hwnd, tp, msg, wp, lp);
    case TTM_ENUMTOOLSW:
        return OnTtmEnumToolsW(hwnd, tp, msg, wp, lp);
    case TTM_GETCURRENTTOOLW:
        return OnTtmGetCurrentToolW(hwnd, tp, msg, wp, lp);
    case TTM_ACTIVATE:
        return OnTtmActivate(hwnd, tp, msg, wp, lp);
    case TTM_TRACKACTIVATE:
        return OnTtmTrackActivate(hwnd, tp, msg, wp, lp);
    case TTM_TRACKPOSITION:
        return OnTtmTrackPosition(hwnd, tp, msg, wp, lp);
    case TTM_SETMAXTIPWIDTH:
        return OnTtmSetMaxTipWidth(hwnd, tp, msg, wp, lp);
    case TTM_GETMAXTIPWIDTH:
        return OnTtmGetMaxTipWidth(hwnd, tp, msg, wp, lp);
    case TTM_SETDELAYTIME:
        return OnTtmSetDelayTime(hwnd, tp, msg, wp, lp);
    case TTM_GETDELAYTIME:
        return OnTtmGetDelayTime(hwnd, tp, msg, wp, lp);
    case TTM_POP:
        return OnTtmPop(hwnd, tp, msg, wp, lp);
    case TTM_POPUP:
        return OnTtmPopup(hwnd, tp, msg, wp, lp);
    case TTM_RELAYEVENT:
        return OnTtmRelayEvent(hwnd, tp, msg, wp, lp);
    case TTM_WINDOWFROMPOINT:
        return OnTtmWindowFromPoint(hwnd, tp, msg, wp, lp);
    case TTM_SETTITLEW:
        return OnTtmSetTitleW(hwnd, tp, msg, wp, lp);
    case TTM_UPDATE:
        return OnTtmUpdate(hwnd, tp, msg, wp, lp);
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The class reserves one pointer of extra space per window and has no background brush; Paint
// fills the whole tip itself.
PdSystemClassRegistrar g_class({TOOLTIPS_CLASSW, TipProc, CS_GLOBALCLASS, (int)sizeof(void *), NULL});

} // namespace
