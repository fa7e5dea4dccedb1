// Message queues (one per thread), posting, retrieval with raw input turned
// into window messages as it is taken, TranslateMessage, timers on the tick
// count, broadcasts, and the keyboard state.
#include <windows.h>
#include "pdplat/testapi_kernel.h"
#include "pdplat/testapi_user.h"
#include "wininternal.h"
#include "controls/ncscroll.h"

#include <string.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <string>
#include <unordered_map>

using namespace pdu;

namespace {

// Gives each thread a message queue and serves it through Take, where all the retrieval calls end
// up. Mouse and key input is queued raw; when its turn comes, Resolve picks the target window,
// updates the key and cursor state, and an ordinary message takes the raw entry's place. WM_QUIT
// and due WM_TIMER messages are made on the spot from a flag and the timer list. Queues, timers,
// keys, cursor and the broadcast log form one State under the shared recursive lock, which Take
// leaves before Resolve calls window procedures.
struct QMsg {
    MSG msg;
    Raw raw = Raw::None;
};

// The quit request is a flag beside the queue, so it can be handed out after the queued messages
// however early it was made. The condition variable is the _any kind because the shared lock is a
// recursive mutex.
struct Queue {
    std::deque<QMsg> q;
    bool quit = false;
    int exitCode = 0;
    std::condition_variable_any cv;
};

// hwnd is NULL for a timer that belongs to a thread alone. due is a 64-bit tick count, and thread
// is the one whose Take hands out the WM_TIMER.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    DWORD thread;
    ULONGLONG due;
};

struct State {
    std::unordered_map<DWORD, Queue *> queues;
    std::vector<Timer> timers;
    // Raised before use, so the first windowless timer gets 0x7FF1.
    UINT_PTR nextTimerId = 0x7FF0;
    // For each virtual key, bit 0x80 means held and bit 0x01 is the toggle that Caps Lock is read
    // from.
    BYTE keys[256] = {};
    POINT cursor = {0, 0};
    struct Broadcast {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        // Tells a broadcast with an empty text from one without a text.
        bool hasText;
        std::u16string text;
    };
    std::deque<Broadcast> broadcasts;
};

State &S()
{
    static State *s = new State(); // lives to the end of the process
    return *s;
}

// Makes the queue on first use, for whatever thread id is asked. Queues are separate heap objects
// that are never freed, so a reference stays good while the map grows or a thread waits on it.
// Callers hold the lock.
Queue &QueueOf(DWORD thread)
{
    State &s = S();
    auto it = s.queues.find(thread);
    if (it != s.queues.end())
        return *it->second;
    Queue *q = new Queue();
    s.queues.emplace(thread, q);
    return *q;
}

thread_local DWORD t_msgTime = 0;
thread_local POINT t_msgPos = {0, 0};
thread_local int t_inSend = 0;

// Takes the lock itself; as the lock is recursive, callers that already hold it may call too. With
// front the message is the next one the thread looks at.
void Push(DWORD thread, const MSG &m, Raw raw = Raw::None, bool front = false)
{
    Guard lock(Lock());
    Queue &q = QueueOf(thread);
    QMsg e;
    e.msg = m;
    e.raw = raw;
    if (front)
        q.q.push_front(e);
    else
        q.q.push_back(e);
    q.cv.notify_all();
}

MSG Make(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    MSG m = {};
    m.hwnd = h;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    m.time = GetTickCount();
    // The cursor is the place of the last mouse input resolved, not of input still waiting in a
    // queue.
    m.pt = S().cursor;
    return m;
}

bool InFilter(const MSG &m, HWND hwnd, UINT lo, UINT hi)
{
    // A window filter also lets through the messages of the window's descendants.
    if (hwnd && m.hwnd != hwnd && !IsAncestor(hwnd, m.hwnd))
        return false;
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

void KeyDown(UINT vk, bool down)
{
    BYTE *k = S().keys;
    if (vk > 255)
        return;
    if (down) {
        // The toggle flips only when the key goes from up to down, so a repeat leaves it alone.
        // From 0x00 a press gives 0x81, a repeat keeps 0x81, the release leaves 0x01 and the next
        // press gives 0x80.
        if (!(k[vk] & 0x80))
            k[vk] ^= 0x01;
        k[vk] |= 0x80;
    } else {
        k[vk] &= (BYTE)~0x80;
    }
    // The generic modifier follows its left and right keys.
    auto both = [&](UINT g, UINT l, UINT r) {
        // The generic key keeps its own toggle bit and counts as held while either side is held,
        // so releasing left Shift with right Shift still down leaves VK_SHIFT down.
        if (vk == l || vk == r)
            k[g] = (BYTE)((k[g] & 0x01) | ((k[l] | k[r]) & 0x80));
    };
    both(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    both(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    both(VK_MENU, VK_LMENU, VK_RMENU);
}

// Turns queued raw input into a window message; false when no window
// takes it (the entry is then dropped).  Runs without the lock: it asks
// windows where the point lies.
bool Resolve(MSG &m, Raw raw)
{
    if (raw == Raw::Mouse) {
        POINT pt = m.pt;
        HWND capture = GetCapture();
        // The window with the capture gets the mouse wherever the point lies; only without one is
        // the window under the point looked for.
        HWND target = capture ? capture : MouseTarget(pt);
        if (!target)
            return false;
        UINT msg = m.message;
        {
            Guard lock(Lock());
            S().cursor = pt;
            if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK)
                KeyDown(VK_LBUTTON, true);
            else if (msg == WM_LBUTTONUP)
                KeyDown(VK_LBUTTON, false);
            else if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK)
                KeyDown(VK_RBUTTON, true);
            else if (msg == WM_RBUTTONUP)
                KeyDown(VK_RBUTTON, false);
            Window *w = Find(target);
            if (!w)
                return false;
            // Only classes with CS_DBLCLKS receive double clicks; for others the second press
            // becomes a plain button-down message.
            if ((msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK) && !(w->cls->style & CS_DBLCLKS))
                msg = msg == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        }
        bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
                    msg == WM_RBUTTONDBLCLK;
        if (capture && capture == NcBarTracker() && (msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP)) {
            // A press on the window's own scroll bar: the bar takes the
            // mouse until the button comes up.
            PdNcScrollBarMouse(capture, msg, pt);
            if (msg == WM_LBUTTONUP) {
                SetNcBarTracker(NULL);
                // The bar's handling may already have moved the capture elsewhere, so it is
                // released only if this window still has it.
                if (GetCapture() == capture)
                    ReleaseCapture();
            }
            return false;
        }
        // With a capture there is no hit test: the message is treated as a client one, even when
        // the point lies outside the window.
        LRESULT hit = capture ? HTCLIENT : SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        if (down && !capture) {
            // A press in a window whose top-level window is not active asks
            // the window (and, through DefWindowProc, its parents) whether
            // to activate and whether the press goes on.
            HWND top = GetAncestor(target, GA_ROOT);
            if (top && GetActiveWindow() != top) {
                LRESULT ma = SendMessageW(target, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM((WORD)hit, msg));
                // An answer of 0 counts as MA_ACTIVATE. The handler may have destroyed windows,
                // hence the IsWindow checks here and before the press goes on.
                if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) && IsWindow(top))
                    SetActiveWindow(top);
                if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT || !IsWindow(target))
                    return false;
            }
        }
        m.hwnd = target;
        if (hit == HTCLIENT) {
            POINT c = pt;
            ScreenToClient(target, &c);
            m.message = msg;
            m.lParam = MAKELPARAM(c.x, c.y);
        } else {
            // The non-client messages lie in the same order as the client ones, so the distance
            // from WM_MOUSEMOVE carries over: WM_LBUTTONDOWN, 0x201, becomes WM_NCLBUTTONDOWN,
            // 0xA1. These carry the hit code in wParam and screen coordinates in lParam.
            m.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
            m.wParam = (WPARAM)hit;
            m.lParam = MAKELPARAM(pt.x, pt.y);
        }
        return true;
    }
    if (raw == Raw::Key) {
        // Keys go to the focus window, or to the active window when nothing has the focus; with
        // neither the key is dropped and the key state stays as it was.
        HWND target = GetFocus();
        if (!target)
            target = GetActiveWindow();
        if (!target)
            return false;
        UINT vk = (UINT)m.wParam;
        if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) {
            bool down = m.message == WM_KEYDOWN;
            {
                Guard lock(Lock());
                KeyDown(vk, down);
                // A generic modifier is recorded as its left key as well, so that code asking for
                // VK_LSHIFT and the like sees it.
                if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU)
                    KeyDown(vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU, down);
            }
            // Alt together with Ctrl does not count as Alt here, so such keys stay ordinary
            // WM_KEYDOWN messages. The state is read after KeyDown, so it includes this very key.
            bool alt = (GetKeyState(VK_MENU) & 0x8000) && !(GetKeyState(VK_CONTROL) & 0x8000);
            if (alt || vk == VK_MENU || vk == VK_F10)
                m.message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
            // Builds the repeat count 1, bits 30 and 31 for a release and bit 29 for Alt. Pressing
            // F4 with Alt held gives 0x20000001; releasing an ordinary key gives 0xC0000001.
            m.lParam = 1 | (down ? 0 : (LPARAM)0xC0000000u) | (alt ? (LPARAM)0x20000000 : 0);
            if (down && vk == VK_F1 && !alt) {
                HELPINFO hi = {};
                hi.cbSize = sizeof hi;
                hi.iContextType = HELPINFO_WINDOW;
                hi.iCtrlId = GetDlgCtrlID(target);
                hi.hItemHandle = (HANDLE)target;
                hi.dwContextId = 0;
                GetCursorPos(&hi.MousePos);
                // WM_HELP goes out before the F1 key itself is delivered. The key still follows,
                // unless handling the help destroyed the target.
                SendMessageW(target, WM_HELP, 0, (LPARAM)&hi);
                if (!IsWindow(target))
                    return false;
            }
        }
        m.hwnd = target;
        return true;
    }
    return true;
}

// Takes (or looks at) the first message that passes the filter: queued
// ones first, then WM_QUIT, then a due timer.
bool Take(MSG *out, HWND hwnd, UINT lo, UINT hi, bool remove)
{
    DWORD me = GetCurrentThreadId();
    for (;;) {
        QMsg e;
        bool found = false;
        size_t index = 0;
        {
            Guard lock(Lock());
            Queue &q = QueueOf(me);
            for (size_t i = 0; i < q.q.size(); i++) {
                // Raw input waits for its turn: nothing behind it passes it.
                if (q.q[i].raw != Raw::None) {
                    // Taken whether or not it passes the filter, because its window and final
                    // message are not known until it is resolved.
                    e = q.q[i];
                    index = i;
                    found = true;
                    break;
                }
                if (InFilter(q.q[i].msg, hwnd, lo, hi)) {
                    e = q.q[i];
                    index = i;
                    found = true;
                    break;
                }
            }
            if (found && e.raw == Raw::None) {
                if (remove)
                    q.q.erase(q.q.begin() + (ptrdiff_t)index);
                *out = e.msg;
                return true;
            }
            if (!found) {
                // The quit flag heeds the message range but not the window filter.
                if (q.quit && (lo == 0 && hi == 0 ? true : (WM_QUIT >= lo && WM_QUIT <= hi))) {
                    *out = Make(NULL, WM_QUIT, (WPARAM)q.exitCode, 0);
                    if (remove)
                        q.quit = false;
                    return true;
                }
                // A due timer.
                ULONGLONG now = GetTickCount64();
                Timer *best = nullptr;
                // Of the timers that are due, the one that has waited longest is chosen.
                for (Timer &t : S().timers)
                    if (t.thread == me && t.due <= now && (!hwnd || t.hwnd == hwnd || IsAncestor(hwnd, t.hwnd)) &&
                        ((lo == 0 && hi == 0) || (WM_TIMER >= lo && WM_TIMER <= hi)) && (!best || t.due < best->due))
                        best = &t;
                if (!best)
                    return false;
                *out = Make(best->hwnd, WM_TIMER, best->id, (LPARAM)best->proc);
                // The next period counts from now, so missed periods merge into one message: a 100
                // ms timer due at 1000 but taken at 1350 is next due at 1450. A mere look leaves
                // the timer due.
                if (remove)
                    best->due = now + best->elapse;
                return true;
            }
            // Raw input: taken off now and resolved outside the lock.
            q.q.erase(q.q.begin() + (ptrdiff_t)index);
        }
        MSG m = e.msg;
        if (!Resolve(m, e.raw))
            continue;
        Guard lock(Lock());
        Queue &q = QueueOf(me);
        QMsg done;
        done.msg = m;
        // The resolved message goes back to the place the raw one had, and the loop then applies
        // the filter to it. The index is capped because the procedures called meanwhile may have
        // shortened the queue.
        q.q.insert(q.q.begin() + (ptrdiff_t)std::min(index, q.q.size()), done);
    }
}

} // namespace

namespace pdu {

void ForgetWindowMessages(HWND h)
{
    Guard lock(Lock());
    State &s = S();
    for (auto &e : s.queues) {
        auto &q = e.second->q;
        // Raw entries stay, as they do not belong to a window yet.
        q.erase(std::remove_if(q.begin(), q.end(), [&](const QMsg &m) { return m.raw == Raw::None && m.msg.hwnd == h; }),
                q.end());
    }
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer &t) { return t.hwnd == h; }),
                   s.timers.end());
}

void SetKeyStateRaw(UINT vk, bool down)
{
    Guard lock(Lock());
    KeyDown(vk, down);
}

// Asks without removing, yet not without effect: raw input at its turn is resolved, which can send
// messages and change the key state.
bool QueueHasWork()
{
    MSG m;
    return Take(&m, NULL, 0, 0, false);
}

// Handles one message the way a program's main loop would, with dialogs getting first refusal.
// Answers false when nothing is waiting or on WM_QUIT.
bool RunOneMessage(bool *quit)
{
    MSG m;
    if (!PeekMessageW(&m, NULL, 0, 0, PM_REMOVE))
        return false;
    if (m.message == WM_QUIT) {
        if (quit)
            *quit = true;
        // Taking WM_QUIT cleared the flag, so it is set again with the same exit code for the loop
        // further out to see.
        PostQuitMessage((int)m.wParam);
        return false;
    }
    HWND dlg = m.hwnd ? DialogOf(m.hwnd) : NULL;
    if (dlg && IsDialogMessageW(dlg, &m))
        return true;
    TranslateMessage(&m);
    DispatchMessageW(&m);
    return true;
}

void PostRawMouse(UINT msg, POINT screen, WPARAM keys)
{
    MSG m = Make(NULL, msg, keys, 0);
    // Make stamped the current cursor; the point of this event replaces it and becomes the cursor
    // only when Resolve gets to it.
    m.pt = screen;
    Push(GetCurrentThreadId(), m, Raw::Mouse);
}

void PostRawKey(UINT msg, UINT vk, WCHAR ch)
{
    // WM_CHAR carries the character, other messages the virtual key. Resolve leaves a WM_CHAR as
    // it is, apart from giving it a window.
    MSG m = Make(NULL, msg, msg == WM_CHAR ? (WPARAM)ch : (WPARAM)vk, 1);
    Push(GetCurrentThreadId(), m, Raw::Key);
}

void RecordBroadcast(UINT msg, WPARAM wp, LPARAM lp)
{
    Guard lock(Lock());
    State::Broadcast b = {msg, wp, lp, false, {}};
    // For these two messages lParam may point to a string, which is copied because the pointer
    // need not outlive the call. Null and small integer values are not followed.
    if ((msg == WM_DEVMODECHANGE || msg == WM_SETTINGCHANGE) && lp && !IS_INTRESOURCE(lp)) {
        b.hasText = true;
        b.text = (LPCWSTR)lp;
    }
    S().broadcasts.push_back(b);
}

} // namespace pdu

// ---- posting and retrieval ----------------------------------------------------------

PDAPI BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) {
        RecordBroadcast(Msg, wParam, lParam);
        Guard lock(Lock());
        // Each top-level window gets a message of its own, in the queue of its own thread.
        for (HWND t : TopLevels())
            if (Window *w = Find(t))
                Push(w->thread, Make(t, Msg, wParam, lParam));
        return TRUE;
    }
    if (!hWnd)
        return PostThreadMessageW(GetCurrentThreadId(), Msg, wParam, lParam);
    DWORD thread;
    {
        Guard lock(Lock());
        Window *w = FindOrFail(hWnd);
        if (!w)
            return FALSE;
        thread = w->thread;
    }
    Push(thread, Make(hWnd, Msg, wParam, lParam));
    return TRUE;
}

PDAPI BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (!idThread) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    // The thread is not looked up: a nonzero id without a queue gets one here, where the message
    // waits.
    Push(idThread, Make(NULL, Msg, wParam, lParam));
    return TRUE;
}

PDAPI BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (!lpMsg)
        return FALSE;
    if (hWnd && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!Take(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0))
        return FALSE;
    // Kept per thread for GetMessageTime and GetMessagePos. A look without removal updates them as
    // well.
    t_msgTime = lpMsg->time;
    t_msgPos = lpMsg->pt;
    return TRUE;
}

PDAPI BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (!lpMsg || (hWnd && !IsWindow(hWnd))) {
        SetLastError(lpMsg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    for (;;) {
        // Answers 0 for WM_QUIT and 1 for other messages; only the argument check above gives -1.
        if (PeekMessageW(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE))
            return lpMsg->message != WM_QUIT;
        // Waits for a post from another thread, looking again now and then
        // for timers falling due.
        std::unique_lock<std::recursive_mutex> lock(Lock());
        Queue &q = QueueOf(GetCurrentThreadId());
        // The lock is free during the wait, so other threads can post. A post that came between
        // the look and the wait is not lost: the wait ends by itself after about 10 ms and the
        // queue is looked at again.
        q.cv.wait_for(lock, std::chrono::milliseconds(10));
    }
}

PDAPI LRESULT WINAPI DispatchMessageW(const MSG *lpMsg)
{
    if (!lpMsg)
        return 0;
    // A timer with a procedure calls it directly, so the window procedure does not see that
    // WM_TIMER.
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        TIMERPROC proc = (TIMERPROC)lpMsg->lParam;
        proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (!lpMsg->hwnd)
        return 0;
    return SendMessageW(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

namespace {

// The character a key types with the shift state (a US layout); 0 for none.
WCHAR CharOfKey(UINT vk, bool shift, bool ctrl, bool caps)
{
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter types a control character: Ctrl+C gives 'C' - 'A' + 1 = 3.
        if (ctrl)
            return (WCHAR)(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other, so only one of the two gives a capital. Adding 32
        // turns 'A' into 'a'.
        return (WCHAR)((shift != caps) ? vk : vk + 32);
    }
    if (ctrl)
        return 0;
    // The string is indexed by the digit, starting at 0: Shift+2 picks the character at index 2,
    // '@'.
    if (vk >= '0' && vk <= '9')
        return shift ? (WCHAR)u")!@#$%^&*("[vk - '0'] : (WCHAR)vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return (WCHAR)('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return 8;
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return u'*';
    case VK_ADD: return u'+';
    case VK_SUBTRACT: return u'-';
    case VK_DECIMAL: return u'.';
    case VK_DIVIDE: return u'/';
    case VK_OEM_1: return shift ? u':' : u';';
    case VK_OEM_PLUS: return shift ? u'+' : u'=';
    case VK_OEM_COMMA: return shift ? u'<' : u',';
    case VK_OEM_MINUS: return shift ? u'_' : u'-';
    case VK_OEM_PERIOD: return shift ? u'>' : u'.';
    case VK_OEM_2: return shift ? u'?' : u'/';
    case VK_OEM_3: return shift ? u'~' : u'`';
    case VK_OEM_4: return shift ? u'{' : u'[';
    case VK_OEM_5: return shift ? u'|' : u'\\';
    case VK_OEM_6: return shift ? u'}' : u']';
    case VK_OEM_7: return shift ? u'"' : u'\'';
    default: return 0;
    }
}

} // namespace

PDAPI BOOL WINAPI TranslateMessage(const MSG *lpMsg)
{
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN))
        return FALSE;
    bool shift = GetKeyState(VK_SHIFT) & 0x8000, ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    bool caps = GetKeyState(VK_CAPITAL) & 1;
    WCHAR ch = CharOfKey((UINT)lpMsg->wParam, shift, ctrl, caps);
    if (!ch)
        return FALSE;
    DWORD thread = GetWindowThreadProcessId(lpMsg->hwnd, NULL);
    if (!thread)
        return FALSE;
    // Put at the front, so the character arrives before keys already queued behind this one and
    // typed text keeps its order.
    Push(thread, Make(lpMsg->hwnd, lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, lpMsg->lParam), Raw::None,
         true);
    return TRUE;
}

// Queues nothing: Take makes the WM_QUIT once no queued message matches. A second call before that
// replaces the exit code.
PDAPI void WINAPI PostQuitMessage(int nExitCode)
{
    Guard lock(Lock());
    Queue &q = QueueOf(GetCurrentThreadId());
    q.quit = true;
    q.exitCode = nExitCode;
    q.cv.notify_all();
}

PDAPI LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                                         UINT uTimeout, PDWORD_PTR lpdwResult)
{
    if (hWnd != HWND_BROADCAST && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    t_inSend++;
    LRESULT r = SendMessageW(hWnd, Msg, wParam, lParam);
    t_inSend--;
    // A broadcast has no single answer, so its result is 0.
    if (lpdwResult)
        *lpdwResult = hWnd == HWND_BROADCAST ? 0 : (DWORD_PTR)r;
    return 1;
}

PDAPI BOOL WINAPI SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) {
        SendMessageW(hWnd, Msg, wParam, lParam);
        return TRUE;
    }
    DWORD thread = GetWindowThreadProcessId(hWnd, NULL);
    if (!thread)
        return FALSE;
    // A window of the calling thread is sent the message at once; for another thread it is queued
    // and the caller does not wait.
    if (thread == GetCurrentThreadId())
        SendMessageW(hWnd, Msg, wParam, lParam);
    else
        Push(thread, Make(hWnd, Msg, wParam, lParam));
    return TRUE;
}

PDAPI DWORD WINAPI GetMessageTime(void)
{
    return t_msgTime;
}

PDAPI DWORD WINAPI GetMessagePos(void)
{
    // Each coordinate is packed as a signed 16-bit value: (-5, 10) gives 0x000AFFFB. Callers must
    // sign-extend the halves to get negative positions back.
    return (DWORD)MAKELONG((WORD)(SHORT)t_msgPos.x, (WORD)(SHORT)t_msgPos.y);
}

PDAPI BOOL WINAPI InSendMessage(void)
{
    return t_inSend > 0;
}

// ---- timers ------------------------------------------------------------------------

PDAPI UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    Guard lock(Lock());
    DWORD thread = GetCurrentThreadId();
    if (hWnd) {
        Window *w = FindOrFail(hWnd);
        if (!w)
            return 0;
        // The timer belongs to the window's thread, which may differ from the caller's.
        thread = w->thread;
    }
    if (uElapse < 10)
        uElapse = 10; // the shortest period timers keep
    if (uElapse > 0x7FFFFFFF)
        uElapse = 0x7FFFFFFF;
    State &s = S();
    if (!hWnd) {
        // A timer without a window gets an identifier of its own unless it
        // names one of the thread's such timers.
        bool known = false;
        for (const Timer &t : s.timers)
            known |= !t.hwnd && t.id == nIDEvent && t.thread == thread;
        if (!known)
            nIDEvent = ++s.nextTimerId;
    }
    ULONGLONG due = GetTickCount64() + uElapse;
    for (Timer &t : s.timers) {
        // Setting a known timer again changes it in place and starts its period afresh. A window's
        // timer is known by window and id; a windowless one must also belong to this thread.
        if (t.hwnd == hWnd && t.id == nIDEvent && (hWnd || t.thread == thread)) {
            t.elapse = uElapse;
            t.proc = lpTimerFunc;
            t.due = due;
            return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
        }
    }
    s.timers.push_back({hWnd, nIDEvent, uElapse, lpTimerFunc, thread, due});
    // Zero would mean failure, so a window timer with id 0 answers 1, while its WM_TIMER still
    // carries 0.
    return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
}

PDAPI BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    Guard lock(Lock());
    State &s = S();
    DWORD me = GetCurrentThreadId();
    for (auto it = s.timers.begin(); it != s.timers.end(); ++it) {
        if (it->hwnd == hWnd && it->id == uIDEvent && (hWnd || it->thread == me)) {
            s.timers.erase(it);
            // A WM_TIMER of it already queued is dropped too.
            for (auto &e : s.queues) {
                auto &q = e.second->q;
                q.erase(std::remove_if(q.begin(), q.end(),
                                       [&](const QMsg &m) {
                                           return m.msg.message == WM_TIMER && m.msg.hwnd == hWnd &&
                                                  m.msg.wParam == uIDEvent;
                                       }),
                        q.end());
            }
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// ---- keyboard state --------------------------------------------------------------------

PDAPI SHORT WINAPI GetKeyState(int nVirtKey)
{
    Guard lock(Lock());
    if (nVirtKey < 0 || nVirtKey > 255)
        return 0;
    BYTE k = S().keys[nVirtKey];
    // Held sets the top bit, which makes the SHORT negative; the toggle is the lowest bit.
    return (SHORT)(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

PDAPI SHORT WINAPI GetAsyncKeyState(int vKey)
{
    Guard lock(Lock());
    if (vKey < 0 || vKey > 255)
        return 0;
    // Reads the same table as GetKeyState, but reports only whether the key is held.
    return (S().keys[vKey] & 0x80) ? (SHORT)0x8000 : 0;
}

PDAPI BOOL WINAPI GetKeyboardState(PBYTE lpKeyState)
{
    if (!lpKeyState)
        return FALSE;
    Guard lock(Lock());
    memcpy(lpKeyState, S().keys, 256);
    return TRUE;
}

PDAPI BOOL WINAPI GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    Guard lock(Lock());
    *lpPoint = S().cursor;
    return TRUE;
}

// ---- test API ----------------------------------------------------------------------------

PDAPI void PdTestSetKeyState(UINT vk, BYTE state)
{
    if (vk > 255)
        return;
    Guard lock(Lock());
    // Only the held and toggle bits are kept. Unlike KeyDown this sets just the one entry: setting
    // VK_LSHIFT leaves VK_SHIFT as it was.
    S().keys[vk] = state & 0x81;
}

PDAPI DWORD PdTestPump(void)
{
    DWORD n = 0;
    bool quit = false;
    // Ends when nothing is waiting or at WM_QUIT, which is not counted. Each timer message taken
    // moves that timer at least 10 ms ahead, so timers alone do not keep the loop going while the
    // clock stands still.
    while (RunOneMessage(&quit))
        n++;
    return n;
}

// Goes from one due time to the next instead of straight to the end, because Take merges missed
// periods. Over 350 ms a fresh 100 ms timer fires at 100, 200 and 300; a single jump would fire it
// once. This relies on Sleep moving the tick count.
PDAPI void PdTestAdvanceClock(DWORD ms)
{
    PdSetVirtualClock(TRUE, GetTickCount());
    ULONGLONG target = GetTickCount64() + ms;
    DWORD me = GetCurrentThreadId();
    for (;;) {
        PdTestPump();
        ULONGLONG now = GetTickCount64(), next = target;
        {
            Guard lock(Lock());
            for (const Timer &t : S().timers)
                if (t.thread == me && t.due < next)
                    next = t.due;
        }
        if (next > now)
            Sleep((DWORD)(next - now));
        // Pumped before the end is tested, so a timer due exactly at the target still fires.
        PdTestPump();
        if (next >= target)
            break;
    }
}

PDAPI DWORD PdTestGetBroadcastCount(void)
{
    Guard lock(Lock());
    return (DWORD)S().broadcasts.size();
}

PDAPI BOOL PdTestGetBroadcast(DWORD index, PDBROADCASTLOG *pOut)
{
    Guard lock(Lock());
    auto &b = S().broadcasts;
    if (!pOut || index >= b.size())
        return FALSE;
    pOut->message = b[index].msg;
    pOut->wParam = b[index].wp;
    pOut->lParam = b[index].lp;
    // Points into the log itself. Later broadcasts do not move it, since a deque keeps its
    // elements in place when it grows at the end, but ClearBroadcasts ends its life.
    pOut->pText = b[index].hasText ? b[index].text.c_str() : NULL;
    return TRUE;
}

namespace pdu {

// Ends the life of the text pointers PdTestGetBroadcast has given out.
void ClearBroadcasts()
{
    Guard lock(Lock());
    S().broadcasts.clear();
}

} // namespace pdu
