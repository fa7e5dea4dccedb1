// The up-down control ("msctls_updown32"): a pair of arrow buttons stepping
// a position through a range, reporting each step to the parent
// (UDN_DELTAPOS, then WM_VSCROLL or WM_HSCROLL) and, with UDS_SETBUDDYINT,
// writing the position into the buddy window's text.
#include "ccinternal.h"
#include "../user32/sysclass.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

const UINT_PTR kRepeatTimer = 1;
const UINT kFirstRepeatMs = 500; // held this long before the first repeat
const UINT kRepeatMs = 100;

// lo may be greater than hi, and that is a meaningful state: the up arrow steps towards hi,
// whichever way that lies. Code needing the smaller and larger end sorts them itself.
struct UpDown : cc::Base {
    HWND buddy = NULL;
    int lo = 100, hi = 0; // the system's default range runs from 100 down to 0
    int pos = 0;
    int base = 10;
    // Pairs of seconds held and step size: steps of 1 at first, 5 after two seconds, 20 after
    // five.
    std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
    int held = 0;           // +1 up (or right) arrow held, -1 down, 0 none
    DWORD heldSince = 0;    // tick count at the press
    // An arrow key went down in the buddy and its SB_ENDSCROLL is still owed.
    bool keyHeld = false;
};

// Buddies subclassed for UDS_ARROWKEYS: buddy -> (up-down, its old procedure).
struct Subclass {
    HWND updown;
    WNDPROC old;
};
// Guards the map returned by Subclasses(). It is not recursive, so it must not be held while a
// call could come back into BuddyProc.
std::mutex g_subLock;
std::map<HWND, Subclass> &Subclasses()
{
    // Allocated once and never freed, so a window procedure that runs while the process shuts down
    // still finds a live map.
    static auto *m = new std::map<HWND, Subclass>();
    return *m;
}

int Clamp(const UpDown *u, int v)
{
    // The ends are sorted first because the range may run backwards; the default 100 to 0 clamps
    // to 0 through 100.
    int mn = u->lo < u->hi ? u->lo : u->hi, mx = u->lo < u->hi ? u->hi : u->lo;
    return v < mn ? mn : v > mx ? mx : v;
}

std::u16string Format(const UpDown *u, int v)
{
    char buf[32];
    if (u->base == 16) {
        // At least four digits, with negative values shown as their 32-bit pattern: 255 gives
        // 0x00FF and -1 gives 0xFFFFFFFF.
        snprintf(buf, sizeof buf, "0x%04X", (unsigned)v);
        return std::u16string(buf, buf + strlen(buf));
    }
    snprintf(buf, sizeof buf, "%d", v);
    std::string digits(buf);
    std::string sign;
    // The sign is taken off before grouping; otherwise -123456 would come out as -,123,456.
    if (!digits.empty() && digits[0] == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    // Working from the right keeps the remaining insert positions valid, since an insertion shifts
    // only what follows it: 1234567 becomes 1234,567 and then 1,234,567.
    if (!(u->style & UDS_NOTHOUSANDS))
        for (int i = (int)digits.size() - 3; i > 0; i -= 3)
            digits.insert((size_t)i, ",");
    std::string s = sign + digits;
    return std::u16string(s.begin(), s.end());
}

// The number in a text in the control's base; false when it is none.
bool Parse(const UpDown *u, const std::u16string &text, int *out)
{
    size_t i = 0, n = text.size();
    while (i < n && text[i] == u' ')
        i++;
    bool neg = false;
    long long v = 0;
    int digits = 0;
    if (u->base == 16) {
        // The 0x prefix is optional when reading, though Format writes it.
        if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'))
            i += 2;
        for (; i < n; i++) {
            char16_t c = text[i];
            int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                                      : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
            if (d < 0)
                break;
            v = v * 16 + d;
            digits++;
            // Checking after each digit stops a long text before v can overflow.
            if (v > 0xFFFFFFFFLL)
                return false;
        }
        // Turns the 32-bit pattern back into a signed value, so 0xFFFFFFFF reads as -1, matching
        // Format.
        v = (int)(unsigned)v;
    } else {
        if (i < n && text[i] == u'-') {
            neg = true;
            i++;
        }
        for (; i < n; i++) {
            char16_t c = text[i];
            // Commas are skipped wherever they stand among the digits, so 1,2 reads as 12.
            if (c == u',' && !(u->style & UDS_NOTHOUSANDS))
                continue;
            if (c < u'0' || c > u'9')
                break;
            v = v * 10 + (c - u'0');
            digits++;
            // 2147483648 is let through here because it is valid after a minus sign; without one,
            // the check below the loop rejects it.
            if (v > 0x80000000LL)
                return false;
        }
        if (neg)
            v = -v;
        if (v > 0x7FFFFFFFLL)
            return false;
    }
    while (i < n && text[i] == u' ')
        i++;
    // There must be at least one digit and nothing but spaces after the number, so an empty text
    // and 12a both fail.
    if (!digits || i != n)
        return false;
    *out = (int)v;
    return true;
}

void WriteBuddy(UpDown *u)
{
    // The handle is kept after the buddy is destroyed, hence the IsWindow test before writing.
    if (u->buddy && (u->style & UDS_SETBUDDYINT) && IsWindow(u->buddy))
        cc::SetTextOf(u->buddy, Format(u, u->pos));
}

// Reads the position back from the buddy's text; false when the text is
// no number in the range (the position stays).
bool ReadBuddy(UpDown *u)
{
    if (!u->buddy || !IsWindow(u->buddy))
        return false;
    // Without UDS_SETBUDDYINT the text isn't tied to the position, so the stored position counts
    // as good.
    if (!(u->style & UDS_SETBUDDYINT))
        return true;
    int v;
    // A number outside the range is refused, not clamped, and u->pos keeps its last value.
    if (!Parse(u, cc::TextOf(u->buddy), &v) || Clamp(u, v) != v)
        return false;
    u->pos = v;
    return true;
}

void SendScroll(UpDown *u, WORD code)
{
    HWND parent = cc::ParentOf(u->hwnd);
    if (parent)
        SendMessageW(parent, (u->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKELONG(code, (WORD)u->pos),
                     (LPARAM)u->hwnd);
}

UINT Increment(const UpDown *u)
{
    if (u->accel.empty())
        return 1;
    // Unsigned subtraction gives the right time even when the tick count wraps to zero during the
    // hold.
    DWORD held = (GetTickCount() - u->heldSince) / 1000;
    UINT inc = u->accel[0].nInc;
    // The last entry whose time has been reached wins, so the table has to be in ascending order
    // of seconds. With the default table, three seconds held gives a step of 5.
    for (const UDACCEL &a : u->accel)
        if (held >= a.nSec)
            inc = a.nInc;
    return inc;
}

// One step towards the up (dir > 0) or down arrow: asks the parent, moves,
// reports the new position and writes the buddy.
void Step(UpDown *u, int dir)
{
    if (u->lo == u->hi)
        return;
    // Picks up a number typed into the buddy since the last step; if it can't be used, the step
    // starts from the stored position.
    ReadBuddy(u);
    int inc = (int)Increment(u);
    // The sign flips for a reversed range so that up still leads towards hi. With the default 100
    // to 0, an up step of 1 has a delta of -1.
    int delta = dir * inc * (u->hi < u->lo ? -1 : 1);
    NMUPDOWN nm = {};
    nm.iPos = u->pos;
    nm.iDelta = delta;
    // A nonzero answer from the parent cancels the step, with the position unchanged and no scroll
    // message sent.
    if (cc::Notify(u->hwnd, UDN_DELTAPOS, &nm.hdr))
        return;
    // The parent may have changed the delta in its handler, so it is read back.
    delta = nm.iDelta;
    int mn = u->lo < u->hi ? u->lo : u->hi, mx = u->lo < u->hi ? u->hi : u->lo;
    // Widened so that a large delta can't overflow before it is compared with the ends.
    long long next = (long long)u->pos + delta;
    // Wrapping goes to the opposite end and drops the excess: in 0 to 10, position 9 plus 5
    // becomes 0, not 3.
    if (next > mx)
        next = (u->style & UDS_WRAP) ? mn : mx;
    else if (next < mn)
        next = (u->style & UDS_WRAP) ? mx : mn;
    u->pos = (int)next;
    SendScroll(u, SB_THUMBPOSITION);
    WriteBuddy(u);
    cc::Invalidate(u->hwnd);
}

void Release(UpDown *u)
{
    if (!u->held)
        return;
    // Cleared before the capture is let go, because losing the capture brings WM_CAPTURECHANGED
    // and with it another call to Release. That call then returns at once, and SB_ENDSCROLL is
    // sent only once.
    u->held = 0;
    cc::StopTimer(u->hwnd, kRepeatTimer);
    cc::Capture(u->hwnd, false);
    SendScroll(u, SB_ENDSCROLL);
    cc::Invalidate(u->hwnd);
}

// Places the control at the buddy's right or left edge, narrowing the buddy.
void Align(UpDown *u)
{
    if (!u->buddy || !(u->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    RECT b;
    if (!cc::RectInParent(u->buddy, &b))
        return;
    int w = u->cx, h = b.bottom - b.top;
    // The pair keeps the buddy's original outline: a buddy from 10 to 110 with a control 16 wide
    // becomes 10 to 94, with the control from 94 to 110. If both align styles are set, right wins.
    if (u->style & UDS_ALIGNRIGHT) {
        int right = b.right - w;
        cc::Place(u->buddy, b.left, b.top, right - b.left, h);
        cc::Place(u->hwnd, right, b.top, w, h);
    } else {
        cc::Place(u->buddy, b.left + w, b.top, b.right - b.left - w, h);
        cc::Place(u->hwnd, b.left, b.top, w, h);
    }
}

LRESULT CALLBACK BuddyProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Subclass sc;
    {
        std::lock_guard<std::mutex> l(g_subLock);
        auto it = Subclasses().find(h);
        if (it == Subclasses().end())
            return DefWindowProcW(h, msg, wp, lp);
        // The entry is copied so that the lock can be released before Step or the old procedure
        // runs; either may send messages that come back here.
        sc = it->second;
        // The entry goes with the window, since its handle may later be reused. The copy still
        // serves to pass this last message on.
        if (msg == WM_NCDESTROY)
            Subclasses().erase(it);
    }
    // The up-down may already be gone or have another buddy; the keys then go to the old procedure
    // like other messages.
    UpDown *u = IsWindow(sc.updown) ? cc::Get<UpDown>(sc.updown) : nullptr;
    if (u && u->buddy == h) {
        if (msg == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN)) {
            u->keyHeld = true;
            // The clock restarts at every key message, auto-repeats included, while a mouse hold
            // in progress keeps its own start time.
            if (!u->held)
                u->heldSince = GetTickCount();
            Step(u, wp == VK_UP ? 1 : -1);
            // The arrow keys stop here and don't reach the buddy's own procedure.
            return 0;
        }
        if (msg == WM_KEYUP && (wp == VK_UP || wp == VK_DOWN) && u->keyHeld) {
            u->keyHeld = false;
            SendScroll(u, SB_ENDSCROLL);
            return 0;
        }
    }
    return CallWindowProcW(sc.old, h, msg, wp, lp);
}

void Unhook(UpDown *u)
{
    if (!u->buddy)
        return;
    std::lock_guard<std::mutex> l(g_subLock);
    auto it = Subclasses().find(u->buddy);
    if (it != Subclasses().end() && it->second.updown == u->hwnd) {
        // The old procedure is put back only while BuddyProc is still the current one; otherwise a
        // procedure installed over it later would be cut off.
        if (IsWindow(u->buddy) && (WNDPROC)GetWindowLongPtrW(u->buddy, GWLP_WNDPROC) == BuddyProc)
            SetWindowLongPtrW(u->buddy, GWLP_WNDPROC, (LONG_PTR)it->second.old);
        Subclasses().erase(it);
    }
}

HWND SetBuddy(UpDown *u, HWND buddy)
{
    HWND old = u->buddy;
    // Must come before the new handle is stored, because Unhook finds its entry through u->buddy.
    Unhook(u);
    u->buddy = buddy && IsWindow(buddy) ? buddy : NULL;
    if (u->buddy && (u->style & UDS_ARROWKEYS)) {
        std::lock_guard<std::mutex> l(g_subLock);
        // A buddy that is already hooked keeps its entry. Hooking it again would save BuddyProc as
        // its own old procedure, and forwarding a message would then recurse without end.
        if (!Subclasses().count(u->buddy)) {
            WNDPROC prev = (WNDPROC)GetWindowLongPtrW(u->buddy, GWLP_WNDPROC);
            // Recorded before the procedure is swapped, so BuddyProc has an entry to forward
            // through from its first message.
            Subclasses()[u->buddy] = {u->hwnd, prev};
            SetWindowLongPtrW(u->buddy, GWLP_WNDPROC, (LONG_PTR)BuddyProc);
        }
    }
    Align(u);
    return old;
}

void Paint(UpDown *u, HDC dc)
{
    bool horz = (u->style & UDS_HORZ) != 0;
    // The first button takes the rounded-down half and the second takes the rest, so an odd width
    // of 17 splits into 8 and 9 with no gap.
    RECT a = {0, 0, horz ? u->cx / 2 : u->cx, horz ? u->cy : u->cy / 2};
    RECT b = horz ? RECT{u->cx / 2, 0, u->cx, u->cy} : RECT{0, u->cy / 2, u->cx, u->cy};
    // a: up (vertical) or left (horizontal, the down arrow)
    RECT *rs[2] = {&a, &b};
    for (int i = 0; i < 2; i++) {
        RECT r = *rs[i];
        cc::FillSolid(dc, r, cc::SysColour(COLOR_BTNFACE));
        // The first button means -1 when horizontal but +1 when vertical, so the comparison with
        // held depends on the layout.
        bool pressed = horz ? (u->held == (i == 0 ? -1 : 1)) : (u->held == (i == 0 ? 1 : -1));
        cc::Edge3D(dc, r, !pressed);
        int cxm = (r.left + r.right) / 2 + (pressed ? 1 : 0), cym = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
        // The arrow's size follows the side its base lies along and is then held between 1 and 4:
        // a button 16 wide gives (16 - 4) / 4 = 3.
        int s = ((horz ? r.bottom - r.top : r.right - r.left) - 4) / 4;
        if (s < 1)
            s = 1;
        if (s > 4)
            s = 4;
        HBRUSH br = CreateSolidBrush(cc::SysColour(COLOR_BTNTEXT));
        HGDIOBJ oldBr = SelectObject(dc, br), oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        POINT p[3];
        if (!horz && i == 0) {
            p[0] = {cxm - s, cym + s / 2 + 1};
            p[1] = {cxm + s + 1, cym + s / 2 + 1};
            p[2] = {cxm, cym - s / 2 - 1};
        } else if (!horz) {
            p[0] = {cxm - s, cym - s / 2};
            p[1] = {cxm + s + 1, cym - s / 2};
            p[2] = {cxm, cym + s / 2 + 1};
        } else if (i == 0) {
            p[0] = {cxm + s / 2 + 1, cym - s};
            p[1] = {cxm + s / 2 + 1, cym + s + 1};
            p[2] = {cxm - s / 2 - 1, cym};
        } else {
            p[0] = {cxm - s / 2, cym - s};
            p[1] = {cxm - s / 2, cym + s + 1};
            p[2] = {cxm + s / 2 + 1, cym};
        }
        Polygon(dc, p, 3);
        // The old pen and brush go back first, because a brush must not be deleted while it is
        // selected into a DC.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBr);
        DeleteObject(br);
    }
}

LRESULT CALLBACK UpDownProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    UpDown *u = cc::Get<UpDown>(h);
    if (msg == WM_NCCREATE) {
        u = new UpDown();
        u->Create(h, (const CREATESTRUCTW *)lp);
        cc::Set(h, u);
        return TRUE;
    }
    if (!u)
        return DefWindowProcW(h, msg, wp, lp);
    LRESULT r = 0;
    if (u->Common(msg, wp, lp, &r))
        return r;
    switch (msg) {
    case WM_CREATE:
        // The buddy is looked up once, at creation, so it has to exist before the up-down does.
        if (u->style & UDS_AUTOBUDDY)
            SetBuddy(u, cc::PreviousSibling(h));
        return 0;
    case WM_NCDESTROY:
        // Unhook needs u->buddy and u->hwnd, so it runs before the delete; it also keeps the map
        // from pointing at a dead control.
        Unhook(u);
        cc::Set(h, nullptr);
        delete u;
        return DefWindowProcW(h, msg, wp, lp);
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return cc::OnPaint(h, msg, wp, [&](HDC dc) { Paint(u, dc); });
    case WM_LBUTTONDOWN: {
        int x = cc::XOf(lp), y = cc::YOf(lp);
        int dir = (u->style & UDS_HORZ) ? (x < u->cx / 2 ? -1 : 1) : (y < u->cy / 2 ? 1 : -1);
        u->held = dir;
        // Set before Step, which works out its increment from the time since the press.
        u->heldSince = GetTickCount();
        cc::Capture(h, true);
        Step(u, dir);
        cc::StartTimer(h, kRepeatTimer, kFirstRepeatMs);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        Release(u);
        return 0;
    case WM_TIMER:
        if (wp == kRepeatTimer && u->held) {
            // The first tick comes after kFirstRepeatMs; from then on each tick asks for the
            // shorter interval under the same timer id.
            cc::StartTimer(h, kRepeatTimer, kRepeatMs);
            Step(u, u->held);
        }
        return 0;
    case WM_KEYDOWN:
        if ((u->style & UDS_ARROWKEYS) && (wp == VK_UP || wp == VK_DOWN)) {
            u->heldSince = GetTickCount();
            Step(u, wp == VK_UP ? 1 : -1);
        }
        return 0;
    case UDM_SETRANGE:
        // The low word holds the upper end and the high word the lower, both signed 16-bit.
        u->hi = (short)LOWORD(lp);
        u->lo = (short)HIWORD(lp);
        return 0;
    case UDM_GETRANGE:
        // The cast to DWORD keeps a negative high word from being sign-extended into a 64-bit
        // result.
        return (LRESULT)(DWORD)MAKELONG((WORD)u->hi, (WORD)u->lo);
    case UDM_SETRANGE32:
        u->lo = (int)wp;
        u->hi = (int)lp;
        return 0;
    case UDM_GETRANGE32:
        if (wp)
            *(int *)wp = u->lo;
        if (lp)
            *(int *)lp = u->hi;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = u->pos;
        // UDM_SETPOS carries a signed 16-bit position, UDM_SETPOS32 a full int. Both are clamped,
        // and the parent is not notified.
        u->pos = Clamp(u, msg == UDM_SETPOS ? (int)(short)LOWORD(lp) : (int)lp);
        WriteBuddy(u);
        cc::Invalidate(h);
        return msg == UDM_SETPOS ? (LRESULT)(short)old : (LRESULT)old;
    }
    case UDM_GETPOS: {
        bool ok = ReadBuddy(u);
        // A high word of 1 says that the buddy is missing or its text is unusable; the low word is
        // then the last known position.
        return (LRESULT)(DWORD)MAKELONG((WORD)u->pos, ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
        bool ok = ReadBuddy(u);
        if (lp)
            *(BOOL *)lp = ok ? FALSE : TRUE;
        return u->pos;
    }
    case UDM_SETBUDDY:
        return (LRESULT)SetBuddy(u, (HWND)wp);
    case UDM_GETBUDDY:
        return (LRESULT)u->buddy;
    case UDM_SETACCEL: {
        // Refusing an empty table leaves the current one in force.
        if (!lp || !wp)
            return FALSE;
        const UDACCEL *a = (const UDACCEL *)lp;
        u->accel.assign(a, a + wp);
        return TRUE;
    }
    case UDM_GETACCEL: {
        // The full count is returned even when fewer entries were copied, so a caller can pass a
        // null pointer to learn the size it needs.
        UINT n = (UINT)u->accel.size();
        if (lp)
            for (UINT i = 0; i < n && i < (UINT)wp; i++)
                ((UDACCEL *)lp)[i] = u->accel[i];
        return n;
    }
    case UDM_SETBASE: {
        if (wp != 10 && wp != 16)
            return 0;
        int old = u->base;
        u->base = (int)wp;
        // The text is rewritten at once in the new base; left alone, a decimal 10 would be read
        // back as 16 after a switch to hexadecimal.
        WriteBuddy(u);
        return old;
    }
    case UDM_GETBASE:
        return u->base;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

PdSystemClassRegistrar g_class({UPDOWN_CLASSW, UpDownProc, CS_GLOBALCLASS, (int)sizeof(void *), NULL});

} // namespace
