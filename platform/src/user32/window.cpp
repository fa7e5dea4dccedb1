// The window core: classes, windows and their longs, the window tree and
// its z-order, geometry, visibility, enabling, focus, activation and
// capture, and the default window procedure.
#include <windows.h>
#include "../kernel32/kinternal.h"
#include "sysclass.h"
#include "wininternal.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <list>
#include <unordered_map>
#include <vector>

using namespace pdu;

namespace {

// Integer atoms ("#123" or MAKEINTATOM) lie below this; string atoms from it.
const ATOM kFirstStringAtom = 0xC000;
// The system's dialog class and the desktop's.
const ATOM kDialogAtom = 32770;
const ATOM kDesktopAtom = 32769;
// Lies below 0x10010, where NewHandle starts and to which it wraps back, so no created window can
// get the desktop's handle.
const HWND kDesktop = (HWND)(ULONG_PTR)0x10000;

// The shared state of the window core, reached through T(). Functions here hold Lock() while they
// read or change it and let go of it before they send a message.
struct Tables {
    std::list<WndClass> classes; // a list: windows keep pointers to their class
    std::unordered_map<std::u16string, ATOM> atoms; // upper-case name -> atom
    ATOM nextAtom = kFirstStringAtom;
    std::unordered_map<ULONG_PTR, Window *> windows;
    // Handles are even 32-bit values handed out in order (those in use
    // skipped), so a destroyed window's handle comes back only after about
    // a billion more windows; a stale handle names nothing in between.
    uint32_t nextHandle = 0x10010;
    uint64_t seq = 0;
    std::vector<HWND> tops; // top-level windows, top of the z-order first
    // SetActiveWindow puts only the top-level window of its argument in active, while focus and
    // capture may name children.
    HWND focus = NULL, active = NULL, capture = NULL;

    Tables()
    {
        // The two classes enter the list with fixed atoms, because AtomOf reads a name such as
        // "#32770" as the number 32770 and makes no string atom for it.
        classes.push_back({kDialogAtom, NULL, true, true, DefDlgProcW, DLGWINDOWEXTRA, 0, 0, NULL, u"#32770"});
        classes.push_back({kDesktopAtom, NULL, true, true, DefWindowProcW, 0, 1, 0, NULL, u"#32769"});
        Window *d = new Window();
        d->handle = kDesktop;
        d->seq = seq++;
        // The desktop's class has to be the last one pushed for this to point at it. The desktop
        // itself goes into windows but not into tops, so walks over the top-level windows do not
        // meet it.
        d->cls = &classes.back();
        d->proc = DefWindowProcW;
        d->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        d->exStyle = 0;
        d->parent = d->owner = NULL;
        d->id = d->userData = 0;
        d->destroying = false;
        d->rect = {0, 0, 1024, 768};
        d->created = true;
        windows.emplace((ULONG_PTR)kDesktop, d);
    }
};

// Built at the first call, so a PdSystemClassRegistrar in another source can declare its class
// during static initialisation, in whatever order the sources are initialised.
Tables &T()
{
    static Tables *t = new Tables(); // lives to the end of the process
    return *t;
}

} // namespace

namespace pdu {

// The thread that holds the lock may take it again. The mutex is never deleted, so it still exists
// for code that runs while the process ends.
std::recursive_mutex &Lock()
{
    static std::recursive_mutex *m = new std::recursive_mutex();
    return *m;
}

// Takes no lock itself. The caller must hold Lock() for as long as it uses the pointer, because
// Free deletes windows under that lock. An unknown handle gives nullptr and sets no error.
Window *Find(HWND h)
{
    Tables &t = T();
    auto it = t.windows.find((ULONG_PTR)h);
    return it == t.windows.end() ? nullptr : it->second;
}

// The lookup for calls that report failure to a program: like Find, but a NULL or unknown handle
// also sets the last error.
Window *FindOrFail(HWND h)
{
    Window *w = h ? Find(h) : nullptr;
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

std::vector<HWND> &TopLevels()
{
    return T().tops;
}

// The list a window stands in follows from its style and parent. A window must therefore be
// unlinked before either changes, or it would be looked for in the wrong list. The reference is
// valid only under the lock.
std::vector<HWND> &Siblings(Window *w)
{
    if (w->style & WS_CHILD) {
        if (Window *p = Find(w->parent))
            return p->kids;
    }
    return T().tops;
}

// The space between a window's outer edge and its client area on each side. Only one of the three
// frame kinds counts, the first that matches; the client edge and the static edge add to it.
Insets FrameInsets(DWORD style, DWORD exStyle)
{
    Insets in = {0, 0, 0, 0};
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE)
        frame += GetSystemMetrics(SM_CXBORDER);
    in.left = in.top = in.right = in.bottom = frame;
    // WS_CAPTION is made of WS_BORDER and WS_DLGFRAME together, so both bits must be present;
    // testing for one alone would give plain bordered windows a caption.
    if ((style & WS_CAPTION) == WS_CAPTION)
        in.top += GetSystemMetrics(SM_CYCAPTION);
    if (style & WS_VSCROLL)
        in.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        in.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return in;
}

// A child's rect is relative to its parent's client area, a top-level window's to the screen. With
// ClientOrigin this climbs the tree: a child at left 10, in a parent at left 100 whose left inset
// is 4, lies at 100 + 4 + 10 = 114.
RECT ScreenRect(Window *w)
{
    RECT r = w->rect;
    if ((w->style & WS_CHILD) && w->parent) {
        if (Window *p = Find(w->parent)) {
            POINT o = ClientOrigin(p);
            r.left += o.x;
            r.right += o.x;
            r.top += o.y;
            r.bottom += o.y;
        }
    }
    return r;
}

POINT ClientOrigin(Window *w)
{
    RECT r = ScreenRect(w);
    Insets in = FrameInsets(w->style, w->exStyle);
    return POINT{r.left + in.left, r.top + in.top};
}

// The size is held at zero or more, so a window smaller than its own frame has an empty client
// area: 10 wide with insets of 8 on both sides gives 0, not -6.
RECT ClientRectOf(Window *w)
{
    Insets in = FrameInsets(w->style, w->exStyle);
    LONG cx = w->rect.right - w->rect.left - in.left - in.right;
    LONG cy = w->rect.bottom - w->rect.top - in.top - in.bottom;
    return RECT{0, 0, cx > 0 ? cx : 0, cy > 0 ? cy : 0};
}

// Climbs parents only, not owners, so an owned dialog is its own top. Gives nullptr for nullptr or
// when a parent on the way is not found.
Window *TopOf(Window *w)
{
    while (w && (w->style & WS_CHILD) && w->parent)
        w = Find(w->parent);
    return w;
}

// A child counts as visible only if its ancestors up to the top-level window have WS_VISIBLE too.
// A hidden dialog thus hides its controls without touching their style bits.
bool IsVisibleChain(Window *w)
{
    while (w) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (!(w->style & WS_CHILD))
            return true;
        w = Find(w->parent);
    }
    return false;
}

// A window is not its own ancestor, and the climb ends at the top-level window, so owners do not
// count. Callers that mean "this window or one inside it" compare the handles as well.
bool IsAncestor(HWND ancestor, HWND h)
{
    Window *w = Find(h);
    while (w && (w->style & WS_CHILD) && w->parent) {
        if (w->parent == ancestor)
            return true;
        w = Find(w->parent);
    }
    return false;
}

} // namespace pdu

namespace {

// NULL stands for the program's own module, so a class registered with NULL is found again by a
// window created with the program's handle.
HINSTANCE ModuleOrProgram(HINSTANCE h)
{
    return h ? h : (HINSTANCE)GetModuleHandleW(NULL);
}

// "#123" is the integer atom 123; 0 when the text is not of that form.
ATOM IntegerAtom(const std::u16string &name)
{
    if (name.size() < 2 || name[0] != u'#')
        return 0;
    uint32_t v = 0;
    for (size_t i = 1; i < name.size(); i++) {
        if (name[i] < u'0' || name[i] > u'9')
            return 0;
        v = v * 10 + (name[i] - u'0');
        // Tested after each digit, so v stays below 491520 before the test and cannot overflow
        // however long the name is. "#49152" is not an integer atom and is then treated as an
        // ordinary name.
        if (v >= kFirstStringAtom)
            return 0;
    }
    return (ATOM)v;
}

// The atom of a class name or MAKEINTATOM value; with make, a new string
// atom is made for an unknown name.  0 when there is none.
ATOM AtomOf(Tables &t, LPCWSTR name, bool make)
{
    if (!name)
        return 0;
    if (IS_INTRESOURCE(name))
        return LOWORD(name);
    std::u16string s = pdk::WStr(name);
    if (ATOM a = IntegerAtom(s))
        return a;
    // Names are stored in upper case, so "Button" and "BUTTON" share one atom.
    std::u16string key = pdk::UpperStr(s);
    auto it = t.atoms.find(key);
    if (it != t.atoms.end())
        return it->second;
    // String atoms run from 0xC000 to 0xFFFF, 16384 in all. The increment after the last one wraps
    // the 16-bit counter to 0, which marks the table as full from then on.
    if (!make || s.empty() || t.nextAtom == 0)
        return 0;
    ATOM a = t.nextAtom++;
    t.atoms.emplace(key, a);
    return a;
}

// The class a window of this module gets for the atom: the module's own,
// else a global one, else the system's.
WndClass *ClassFor(Tables &t, ATOM atom, HINSTANCE module)
{
    // The module's own class ends the search at once. A global or system match is only remembered,
    // because the module's own may come later in the list.
    WndClass *global = nullptr, *system = nullptr;
    for (WndClass &c : t.classes) {
        if (c.atom != atom)
            continue;
        if (c.system)
            system = &c;
        else if (c.module == module)
            return &c;
        else if (c.global)
            global = &c;
    }
    return global ? global : system;
}

HWND NewHandle(Tables &t)
{
    for (;;) {
        uint32_t v = t.nextHandle;
        // Steps of 2 keep the handles even, and the wrap comes before the value would leave the
        // positive 32-bit range.
        t.nextHandle = v >= 0x7FFFFFF0u ? 0x10010 : v + 2;
        if (!t.windows.count(v))
            return (HWND)(ULONG_PTR)v;
    }
}

// The windows that belong to h (children when children, else owned
// windows) and are not already on their way out, oldest first.
std::vector<HWND> Dependents(HWND h, bool children)
{
    Tables &t = T();
    Guard lock(Lock());
    std::vector<Window *> found;
    for (auto &e : t.windows) {
        Window *w = e.second;
        if (!w->destroying && (children ? w->parent : w->owner) == h)
            found.push_back(w);
    }
    // The map has no order of its own; the creation number gives teardown the same order each
    // time.
    std::sort(found.begin(), found.end(), [](Window *a, Window *b) { return a->seq < b->seq; });
    // Handles are returned, not pointers, because the caller sends messages while it works through
    // them and a window may be freed meanwhile.
    std::vector<HWND> out;
    for (Window *w : found)
        out.push_back(w->handle);
    return out;
}

// Marks the window as being destroyed; false when it is gone or already
// on its way out.
bool StartDestroying(HWND h)
{
    Guard lock(Lock());
    Window *w = Find(h);
    if (!w || w->destroying || h == kDesktop)
        return false;
    // The flag is tested and set under one lock, so just one caller is told to tear a window down
    // and Free cannot run for it twice.
    w->destroying = true;
    return true;
}

void Unlink(Window *w)
{
    std::vector<HWND> &sib = Siblings(w);
    sib.erase(std::remove(sib.begin(), sib.end(), w->handle), sib.end());
}

void Free(HWND h)
{
    Tables &t = T();
    Guard lock(Lock());
    Window *w = Find(h);
    if (!w)
        return;
    DropWindowDCs(w);
    // Unlinking comes before the erase and the delete, while the window's parent and handle can
    // still be read. It takes the handle out of the parent's child list or the top-level list.
    Unlink(w);
    t.windows.erase((ULONG_PTR)h);
    // UnregisterClassW refuses a class while this count is above zero, so each window must give
    // back the one CreateWindowExW added.
    w->cls->windows--;
    delete w;
}

// Destroys a window marked by StartDestroying: its owned windows first,
// then WM_DESTROY, its children, WM_NCDESTROY.  A window whose WM_NCCREATE
// failed was never created and gets no WM_DESTROY.
void Teardown(HWND h, bool created)
{
    // Tearing down one owned window runs program code that may destroy the next in the list;
    // StartDestroying then answers false and it is passed over.
    for (HWND o : Dependents(h, false))
        if (StartDestroying(o))
            Teardown(o, true);
    {
        // The window leaves the screen before it hears of its end.
        Guard lock(Lock());
        Window *w = Find(h);
        if (w && (w->style & WS_VISIBLE) && created) {
            w->style &= ~WS_VISIBLE;
            if (w->style & WS_CHILD) {
                if (Window *p = Find(w->parent)) {
                    // The child's rectangle is already in the parent's client coordinates, so it
                    // can be invalidated as it stands to have the parent repaint the gap.
                    raster::Region r(RECTL{w->rect.left, w->rect.top, w->rect.right, w->rect.bottom});
                    InvalidateLocked(p, &r, true, false, false);
                }
            }
        }
    }
    // Done while the window is still linked to its children, so that focus or capture held by one
    // inside it is found and dropped too. The old focus window gets no WM_KILLFOCUS this way.
    ForgetWindowInput(h);
    if (created)
        SendMessageW(h, WM_DESTROY, 0, 0);
    // The children are listed only now, after WM_DESTROY, whose handler may have added or
    // destroyed some.
    for (HWND c : Dependents(h, true))
        if (StartDestroying(c))
            Teardown(c, true);
    // The window stays in the table until its last message has been handled, since SendMessageW
    // looks its procedure up there. Free therefore comes last.
    SendMessageW(h, WM_NCDESTROY, 0, 0);
    ForgetWindowMessages(h);
    ForgetDialog(h);
    Free(h);
}

// Where a window long lives: a field of the window or its extra bytes.
// NULL with ERROR_INVALID_INDEX when the index names neither.
void *LongSlot(Window *w, int index, size_t size)
{
    if (index >= 0) {
        // The whole value must fit: with 8 extra bytes, index 4 is good for a 4-byte value (4 + 4
        // = 8) but not for an 8-byte one (4 + 8 = 12).
        if ((size_t)index + size <= w->extra.size())
            return w->extra.data() + index;
    } else if (index == GWLP_WNDPROC && size == sizeof(LONG_PTR)) {
        // Only the pointer-sized calls reach the procedure; a 32-bit value could not hold its
        // address in a 64-bit process.
        return &w->proc;
    } else if (index == GWLP_ID) {
        return &w->id;
    } else if (index == GWLP_USERDATA) {
        return &w->userData;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return nullptr;
}

// Reads (and with set, replaces) a window long of size bytes; answers the
// previous value, 0 on failure.
LONG_PTR AccessLong(HWND h, int index, size_t size, bool set, LONG_PTR value)
{
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        DWORD old;
        {
            Guard lock(Lock());
            Window *w = FindOrFail(h);
            if (!w)
                return 0;
            old = index == GWL_STYLE ? w->style : w->exStyle;
        }
        if (!set)
            return (LONG)old;
        STYLESTRUCT ss = {old, (DWORD)value};
        // The lock is free while the procedure runs. The handler may change ss.styleNew, and what
        // it leaves there is stored, not the caller's value.
        SendMessageW(h, WM_STYLECHANGING, (WPARAM)index, (LPARAM)&ss);
        {
            Guard lock(Lock());
            // Looked up again because the handler of WM_STYLECHANGING may have destroyed the
            // window.
            Window *w = Find(h);
            if (!w)
                return 0;
            if (index == GWL_STYLE)
                w->style = ss.styleNew;
            else
                w->exStyle = ss.styleNew;
        }
        SendMessageW(h, WM_STYLECHANGED, (WPARAM)index, (LPARAM)&ss);
        return (LONG)old;
    }
    Guard lock(Lock());
    Window *w = FindOrFail(h);
    if (!w)
        return 0;
    // These two can be read but not set: with set they go on to LongSlot, which knows neither and
    // fails with ERROR_INVALID_INDEX.
    if (index == GWLP_HINSTANCE && !set)
        return (LONG_PTR)w->instance;
    if (index == GWLP_HWNDPARENT && !set)
        return (LONG_PTR)((w->style & WS_CHILD) ? w->parent : w->owner);
    void *slot = LongSlot(w, index, size);
    if (!slot)
        return 0;
    LONG_PTR old;
    if (index >= 0) {
        // Extra bytes hold exactly size bytes at any alignment.
        if (size == sizeof(LONG)) {
            LONG v;
            memcpy(&v, slot, sizeof v);
            old = v;
            if (set) {
                v = (LONG)value;
                memcpy(slot, &v, sizeof v);
            }
        } else {
            memcpy(&old, slot, sizeof old);
            if (set)
                memcpy(slot, &value, sizeof value);
        }
    } else {
        // Fields are pointer-sized; the 32-bit forms see their low half
        // and store a sign-extended value.
        memcpy(&old, slot, sizeof old);
        // Cuts the value to 32 bits and extends its sign, so a stored 0xFFFFFFFF is read as -1.
        if (size == sizeof(LONG))
            old = (LONG)old;
        if (set)
            memcpy(slot, &value, sizeof value);
    }
    return old;
}

} // namespace

void PdDeclareSystemClass(const PdSystemClass &cls)
{
    // A declaration without a usable name or procedure, or with negative extra bytes, is dropped
    // silently, as the caller gets no result.
    if (!cls.name || IS_INTRESOURCE(cls.name) || !cls.name[0] || !cls.proc || cls.cbWndExtra < 0)
        return;
    Tables &t = T();
    Guard lock(Lock());
    ATOM atom = AtomOf(t, cls.name, true);
    if (!atom)
        return;
    // Only system classes are compared, so a module's class that already has this name does not
    // keep the system one out.
    for (const WndClass &c : t.classes)
        if (c.atom == atom && c.system)
            return;
    t.classes.push_back(
        {atom, NULL, true, true, cls.proc, cls.cbWndExtra, 0, cls.style, cls.hbrBackground, pdk::WStr(cls.name)});
}

PDAPI ATOM WINAPI RegisterClassExW(const WNDCLASSEXW *wc)
{
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
        !wc->lpszClassName[0] || wc->cbClsExtra < 0 || wc->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HINSTANCE module = ModuleOrProgram(wc->hInstance);
    bool global = (wc->style & CS_GLOBALCLASS) != 0;
    Tables &t = T();
    Guard lock(Lock());
    ATOM atom = AtomOf(t, wc->lpszClassName, true);
    if (!atom) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // the atom table is full
        return 0;
    }
    for (const WndClass &c : t.classes) {
        // The same name clashes within one module, or between two global classes. System classes
        // are left out of the test, so a module may register its own "Button", and ClassFor then
        // prefers it for that module's windows.
        if (c.atom == atom && !c.system && (c.module == module || (global && c.global))) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    t.classes.push_back({atom, module, global, false, wc->lpfnWndProc, wc->cbWndExtra, 0, wc->style,
                         wc->hbrBackground, pdk::WStr(wc->lpszClassName)});
    return atom;
}

PDAPI ATOM WINAPI RegisterClassW(const WNDCLASSW *wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Starts from zeroes, so the small icon, which the older structure does not have, is NULL. The
    // remaining checks are left to RegisterClassExW.
    WNDCLASSEXW ex = {};
    ex.cbSize = sizeof ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExW(&ex);
}

PDAPI BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE hInstance)
{
    HINSTANCE module = ModuleOrProgram(hInstance);
    Tables &t = T();
    Guard lock(Lock());
    // The name is looked up without making an atom. An unknown one gives 0, which skips the whole
    // list and ends in ERROR_CLASS_DOES_NOT_EXIST.
    ATOM atom = AtomOf(t, name, false);
    for (auto it = t.classes.begin(); it != t.classes.end(); ++it) {
        if (!atom || it->atom != atom || it->system || it->module != module)
            continue;
        // Windows point straight at their class, so it may not leave the list while one of them
        // exists.
        if (it->windows) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        // Erasing from a list leaves pointers to the other classes valid. The atom stays in the
        // table, so registering the name again gives the same atom.
        t.classes.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

// Puts the window into the tables hidden, then lets its procedure hear, in this order,
// WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, tells the parent, and shows it last. The tables are
// changed under the lock, the messages are sent without it. Each of these messages may end in the
// window's destruction, so its existence is checked again before the later steps.
PDAPI HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                                  int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                  LPVOID lpParam)
{
    HINSTANCE module = ModuleOrProgram(hInstance);
    bool child = (dwStyle & WS_CHILD) != 0;
    // For a top-level window the desktop as parent means no owner; a child window may have the
    // desktop as its real parent.
    if (hWndParent == kDesktop && !child)
        hWndParent = NULL;
    HWND h;
    {
        Tables &t = T();
        Guard lock(Lock());
        ATOM atom = AtomOf(t, lpClassName, false);
        WndClass *cls = atom ? ClassFor(t, atom, module) : nullptr;
        if (!cls || atom == kDesktopAtom) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return NULL;
        }
        Window *parent = nullptr;
        if (hWndParent && !(parent = FindOrFail(hWndParent)))
            return NULL;
        if (child && !parent) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return NULL;
        }
        // For a child, hMenu carries the control's id. For a top-level window it would be a menu,
        // which is refused here.
        if (!child && hMenu) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return NULL;
        }
        // A top-level window is owned by the top-level window of the one
        // given as its parent.
        HWND owner = NULL;
        if (!child && parent) {
            // Owners are top-level windows, so a button given as the parent of a dialog makes the
            // window that contains the button the owner.
            while (parent && (parent->style & WS_CHILD))
                parent = Find(parent->parent);
            owner = parent ? parent->handle : NULL;
        }
        Window *w = new Window();
        w->handle = h = NewHandle(t);
        w->seq = t.seq++;
        w->cls = cls;
        w->proc = cls->proc;
        // The window starts hidden so that ShowWindow at the end sees a real change and sends its
        // messages. The CREATESTRUCT still shows the style as the caller gave it.
        w->style = dwStyle & ~WS_VISIBLE; // shown once created
        w->exStyle = dwExStyle;
        w->parent = child ? hWndParent : NULL;
        w->owner = owner;
        w->id = child ? (LONG_PTR)hMenu : 0;
        w->extra.assign((size_t)cls->cbWndExtra, 0);
        w->destroying = false;
        w->instance = hInstance;
        w->thread = GetCurrentThreadId();
        // A default X also replaces Y, whatever the caller passed there.
        if (!child && X == CW_USEDEFAULT)
            X = Y = 64;
        else if (X == CW_USEDEFAULT)
            X = Y = 0;
        // A default width also replaces the height. This must come before the negative sizes are
        // raised to 0, since CW_USEDEFAULT is itself a negative number.
        if (nWidth == CW_USEDEFAULT) {
            nWidth = child ? 0 : 640;
            nHeight = child ? 0 : 480;
        }
        if (nWidth < 0)
            nWidth = 0;
        if (nHeight < 0)
            nHeight = 0;
        // The sums are made in 64 bits because a large position plus a large size could overflow a
        // 32-bit int.
        w->rect = RECT{X, Y, (LONG)((int64_t)X + nWidth), (LONG)((int64_t)Y + nHeight)};
        t.windows.emplace((ULONG_PTR)h, w);
        // Counted from here on, so the class cannot be unregistered while WM_NCCREATE and
        // WM_CREATE run.
        cls->windows++;
        // Children go below their elder siblings (creation order is the tab
        // order); top-level windows above the others.
        if (child)
            Find(hWndParent)->kids.push_back(h);
        else
            t.tops.insert(t.tops.begin(), h);
    }

    CREATESTRUCTW cs = {};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    cs.cy = nHeight;
    cs.cx = nWidth;
    cs.y = Y;
    cs.x = X;
    cs.style = (LONG)dwStyle;
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = dwExStyle;
    // Zero refuses the window. The handler may have destroyed it itself, in which case
    // StartDestroying answers false and nothing is left to do.
    if (!SendMessageW(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
        if (StartDestroying(h))
            Teardown(h, false);
        return NULL;
    }
    // The answer -1 ends the window by the normal path, so WM_DESTROY is sent as well. If it was
    // destroyed during WM_NCCREATE, this send finds no window and returns 0, and the check below
    // ends the call.
    if (SendMessageW(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(h);
        return NULL;
    }
    // The window's procedure may have destroyed it already.
    if (!IsWindow(h))
        return NULL;
    RECT client;
    POINT origin;
    {
        Guard lock(Lock());
        Window *w = Find(h);
        w->created = true;
        client = ClientRectOf(w);
        POINT o = ClientOrigin(w);
        origin = o;
        if (child) {
            if (Window *p = Find(w->parent)) {
                POINT po = ClientOrigin(p);
                // WM_MOVE reports a child in its parent's client coordinates: origins of (130, 90)
                // for the child and (108, 60) for the parent give (22, 30).
                origin = POINT{o.x - po.x, o.y - po.y};
            }
        }
    }
    SendMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    SendMessageW(h, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if (child && !(dwExStyle & WS_EX_NOPARENTNOTIFY) && IsWindow(h))
        SendMessageW(hWndParent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, (WORD)(ULONG_PTR)hMenu), (LPARAM)h);
    if ((dwStyle & WS_VISIBLE) && IsWindow(h))
        ShowWindow(h, child ? SW_SHOWNA : SW_SHOW);
    return IsWindow(h) ? h : NULL;
}

PDAPI BOOL WINAPI DestroyWindow(HWND hWnd)
{
    {
        Guard lock(Lock());
        Window *w = FindOrFail(hWnd);
        if (!w)
            return FALSE;
        if (hWnd == kDesktop) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A window on its way out (a procedure destroying its own window
        // from WM_DESTROY) is not destroyed twice.
        if (w->destroying)
            return TRUE;
        // Marked before the lock is let go, so a second call, from a handler or another thread,
        // sees the mark and returns.
        w->destroying = true;
    }
    HWND owner = NULL;
    bool wasActive;
    {
        Guard lock(Lock());
        Window *w = Find(hWnd);
        wasActive = T().active == hWnd;
        // Read before Teardown, which deletes the window and clears the active window.
        owner = w->owner;
    }
    Teardown(hWnd, true);
    // When the active window closes, activation goes back to its owner, if there is one and it
    // survived the teardown.
    if (wasActive && owner && IsWindow(owner))
        SetActiveWindow(owner);
    return TRUE;
}

PDAPI BOOL WINAPI IsWindow(HWND hWnd)
{
    Guard lock(Lock());
    return hWnd && Find(hWnd) ? TRUE : FALSE;
}

// A top-level window answers with its owner only when it has WS_POPUP; an owned window without
// that style gives NULL, though GetWindow with GW_OWNER still names the owner.
PDAPI HWND WINAPI GetParent(HWND hWnd)
{
    Guard lock(Lock());
    Window *w = FindOrFail(hWnd);
    if (!w)
        return NULL;
    if (w->style & WS_CHILD)
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : NULL;
}

PDAPI LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

// Calls the window's procedure directly on the calling thread and returns its answer. An unknown
// window gives 0 and sets the error.
PDAPI LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == HWND_BROADCAST) {
        RecordBroadcast(Msg, wParam, lParam);
        std::vector<HWND> tops;
        {
            Guard lock(Lock());
            // A copy of the list, because handlers may create, destroy or reorder windows during
            // the walk. Those that disappear meanwhile are skipped.
            tops = T().tops;
        }
        for (HWND t : tops)
            if (IsWindow(t))
                SendMessageW(t, Msg, wParam, lParam);
        return 0;
    }
    WNDPROC proc;
    {
        Guard lock(Lock());
        Window *w = FindOrFail(hWnd);
        if (!w)
            return 0;
        // Only the procedure's address is taken under the lock; the call is made after its
        // release, so a handler does not run with a lock taken here.
        proc = w->proc;
    }
    return CallWindowProcW(proc, hWnd, Msg, wParam, lParam);
}

PDAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex)
{
    return AccessLong(hWnd, nIndex, sizeof(LONG_PTR), false, 0);
}

PDAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return AccessLong(hWnd, nIndex, sizeof(LONG_PTR), true, dwNewLong);
}

PDAPI LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex)
{
    return (LONG)AccessLong(hWnd, nIndex, sizeof(LONG), false, 0);
}

PDAPI LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return (LONG)AccessLong(hWnd, nIndex, sizeof(LONG), true, dwNewLong);
}

// ---- geometry ------------------------------------------------------------------

PDAPI BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    Guard lock(Lock());
    Window *w = FindOrFail(hWnd);
    if (!w || !lpRect)
        return FALSE;
    *lpRect = ScreenRect(w);
    return TRUE;
}

PDAPI BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
    Guard lock(Lock());
    Window *w = FindOrFail(hWnd);
    if (!w || !lpRect)
        return FALSE;
    *lpRect = ClientRectOf(w);
    return TRUE;
}

PDAPI BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle)
{
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Scroll bars are left out of the calculation, so a window made with the resulting size loses
    // part of its client area to them.
    Insets in = FrameInsets(dwStyle & ~(WS_VSCROLL | WS_HSCROLL), dwExStyle);
    lpRect->left -= in.left;
    // The menu's height is added above only when asked for; FrameInsets knows nothing of menus.
    lpRect->top -= in.top + (bMenu ? GetSystemMetrics(SM_CYMENU) : 0);
    lpRect->right += in.right;
    lpRect->bottom += in.bottom;
    return TRUE;
}

PDAPI BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    Guard lock(Lock());
    Window *w = FindOrFail(hWnd);
    if (!w || !lpPoint)
        return FALSE;
    POINT o = ClientOrigin(w);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

PDAPI BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    Guard lock(Lock());
    Window *w = FindOrFail(hWnd);
    if (!w || !lpPoint)
        return FALSE;
    POINT o = ClientOrigin(w);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

PDAPI int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    Guard lock(Lock());
    // NULL and the desktop both keep the origin (0, 0), so they stand for screen coordinates on
    // either side.
    POINT from = {0, 0}, to = {0, 0};
    if (hWndFrom && hWndFrom != kDesktop) {
        Window *w = FindOrFail(hWndFrom);
        if (!w)
            return 0;
        from = ClientOrigin(w);
    }
    if (hWndTo && hWndTo != kDesktop) {
        Window *w = FindOrFail(hWndTo);
        if (!w)
            return 0;
        to = ClientOrigin(w);
    }
    // One shift serves all points: from origin (100, 50) to origin (30, 20) it is (70, 30), so the
    // point (5, 5) becomes (75, 35).
    LONG dx = from.x - to.x, dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; i++) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // A shift of nothing also returns 0. Clearing the error lets a caller that finds 0 tell that
    // result from a failed lookup.
    SetLastError(0);
    return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
}

namespace {

// Moves a window in its sibling list: after 'after' (HWND_TOP: first,
// HWND_BOTTOM: last).  Topmost windows stay above the others.
void Restack(Window *w, HWND after)
{
    std::vector<HWND> &sib = Siblings(w);
    // The window is taken out first, so the position found below is counted in the list without
    // it.
    sib.erase(std::remove(sib.begin(), sib.end(), w->handle), sib.end());
    size_t pos = 0;
    if (after == HWND_BOTTOM) {
        pos = sib.size();
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        pos = 0;
        // An ordinary top-level window goes just below the topmost ones: in a list of two topmost
        // windows and one other it lands at position 2.
        if (!(w->style & WS_CHILD) && !(w->exStyle & WS_EX_TOPMOST))
            while (pos < sib.size() && Find(sib[pos]) && (Find(sib[pos])->exStyle & WS_EX_TOPMOST))
                pos++;
    } else {
        auto it = std::find(sib.begin(), sib.end(), after);
        // One place behind the given window. If that is not in this list, for example because it
        // has another parent, the window goes to the front.
        pos = it == sib.end() ? 0 : (size_t)(it - sib.begin()) + 1;
    }
    sib.insert(sib.begin() + (ptrdiff_t)pos, w->handle);
}

// Has the parent repaint where a visible child was. It does nothing for top-level or hidden
// windows, so it must be called while WS_VISIBLE and the old parent are still in place.
void ExposeOld(Window *w, const RECT &old)
{
    if ((w->style & WS_CHILD) && (w->style & WS_VISIBLE)) {
        if (Window *p = Find(w->parent)) {
            raster::Region r(RECTL{old.left, old.top, old.right, old.bottom});
            InvalidateLocked(p, &r, true, false, false);
        }
    }
}

} // namespace

PDAPI BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    WINDOWPOS wp = {};
    {
        Guard lock(Lock());
        Window *w = FindOrFail(hWnd);
        if (!w)
            return FALSE;
        if (hWnd == kDesktop) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (hWndInsertAfter != HWND_TOP && hWndInsertAfter != HWND_BOTTOM && hWndInsertAfter != HWND_TOPMOST &&
            hWndInsertAfter != HWND_NOTOPMOST && !(uFlags & SWP_NOZORDER) && !Find(hWndInsertAfter)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wp.hwnd = hWnd;
        wp.hwndInsertAfter = hWndInsertAfter;
        // Values the flags tell it to ignore are filled from the present rectangle, so a handler
        // of WM_WINDOWPOSCHANGING sees the complete position.
        wp.x = (uFlags & SWP_NOMOVE) ? w->rect.left : X;
        wp.y = (uFlags & SWP_NOMOVE) ? w->rect.top : Y;
        wp.cx = (uFlags & SWP_NOSIZE) ? w->rect.right - w->rect.left : (cx < 0 ? 0 : cx);
        wp.cy = (uFlags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : (cy < 0 ? 0 : cy);
        wp.flags = uFlags;
    }
    // The handler may alter wp, and the new rectangle and stacking below are taken from it rather
    // than from the arguments.
    if (!(uFlags & SWP_NOSENDCHANGING))
        SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    bool show = false, hide = false;
    {
        Guard lock(Lock());
        Window *w = Find(hWnd);
        if (!w)
            return FALSE;
        RECT old = w->rect;
        RECT now = {wp.x, wp.y, (LONG)((int64_t)wp.x + wp.cx), (LONG)((int64_t)wp.y + wp.cy)};
        bool moved = old.left != now.left || old.top != now.top;
        bool sized = (old.right - old.left) != (now.right - now.left) || (old.bottom - old.top) != (now.bottom - now.top);
        // A position or size that turns out the same is flagged as unchanged, so the handler of
        // WM_WINDOWPOSCHANGED learns what really happened.
        if (!moved)
            wp.flags |= SWP_NOMOVE;
        if (!sized)
            wp.flags |= SWP_NOSIZE;
        if (!(wp.flags & SWP_NOZORDER)) {
            // The topmost bit is set or cleared before Restack, which reads it to decide how far
            // up the window may go.
            if (wp.hwndInsertAfter == HWND_TOPMOST && !(w->style & WS_CHILD))
                w->exStyle |= WS_EX_TOPMOST;
            else if (wp.hwndInsertAfter == HWND_NOTOPMOST && !(w->style & WS_CHILD))
                w->exStyle &= ~WS_EX_TOPMOST;
            Restack(w, wp.hwndInsertAfter);
        }
        if (moved || sized || !(wp.flags & SWP_NOZORDER) || (wp.flags & SWP_FRAMECHANGED)) {
            if (!(wp.flags & SWP_NOREDRAW))
                ExposeOld(w, old);
            w->rect = now;
            if (!(wp.flags & SWP_NOREDRAW) && (w->style & WS_VISIBLE))
                InvalidateLocked(w, nullptr, true, true, true);
        }
        // Only noted here and done after the lock is released, because ShowWindow sends messages.
        // Showing a visible window or hiding a hidden one is left out.
        show = (wp.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE);
        hide = (wp.flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE);
    }
    if (show)
        ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (hide)
        ShowWindow(hWnd, SW_HIDE);
    // ShowWindow has dealt with activation for a window it just showed. Otherwise only a visible
    // top-level window whose place in the z-order was to change is activated.
    if (!(uFlags & SWP_NOACTIVATE) && !show && !(GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) &&
        !(uFlags & SWP_NOZORDER) && IsWindowVisible(hWnd))
        SetActiveWindow(hWnd);
    SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
    return TRUE;
}

PDAPI BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    // The NULL passed for the place in the z-order would mean the top, but SWP_NOZORDER keeps it
    // from being used.
    return SetWindowPos(hWnd, NULL, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

// The result is the former visibility, not success: FALSE means the window was hidden or does not
// exist.
PDAPI BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    bool was, child;
    {
        Guard lock(Lock());
        Window *w = FindOrFail(hWnd);
        if (!w)
            return FALSE;
        was = (w->style & WS_VISIBLE) != 0;
        child = (w->style & WS_CHILD) != 0;
    }
    // Minimising is treated as hiding; the other commands show the window at its present size and
    // place.
    bool want = nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE;
    // With no change in visibility nothing is sent about showing, but a command that activates
    // still brings a visible top-level window to the front.
    if (want == was) {
        if (want && !child && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE)
            SetActiveWindow(hWnd);
        return was;
    }
    SendMessageW(hWnd, WM_SHOWWINDOW, want, 0);
    bool lostFocus = false;
    HWND parent = NULL, owner = NULL;
    {
        Guard lock(Lock());
        Window *w = Find(hWnd);
        if (!w)
            return was;
        parent = w->parent;
        owner = w->owner;
        if (want) {
            w->style |= WS_VISIBLE;
            InvalidateLocked(w, nullptr, true, true, true);
        } else {
            // The order matters: ExposeOld does nothing once WS_VISIBLE is cleared, and the parent
            // would keep the child's old picture.
            ExposeOld(w, w->rect);
            w->style &= ~WS_VISIBLE;
            HWND f = T().focus;
            // Focus inside the hidden window counts as well, so hiding a panel also takes the
            // focus from an edit field in it.
            lostFocus = f && (f == hWnd || IsAncestor(hWnd, f));
        }
    }
    WINDOWPOS wp = {hWnd, NULL, 0, 0, 0, 0,
                    (UINT)(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (want ? SWP_SHOWWINDOW : SWP_HIDEWINDOW))};
    SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
    if (want && !child && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE)
        SetActiveWindow(hWnd);
    if (!want) {
        // Focus goes to the parent of a hidden child, or to no window when a top-level window is
        // hidden.
        if (lostFocus)
            SetFocus(child ? parent : NULL);
        // Activation falls back to the owner only if that can be seen; otherwise no window is
        // active.
        if (!child && GetActiveWindow() == hWnd)
            SetActiveWindow(owner && IsWindowVisible(owner) ? owner : NULL);
    }
    return was;
}

PDAPI BOOL WINAPI IsWindowVisible(HWND hWnd)
{
    Guard lock(Lock());
    Window *w = Find(hWnd);
    return w && IsVisibleChain(w);
}

PDAPI BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable)
{
    bool wasDisabled;
    bool loseFocus = false;
    {
        Guard lock(Lock());
        Window *w = FindOrFail(hWnd);
        if (!w)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // A call that changes nothing returns early, without WM_ENABLE.
        if (wasDisabled == !bEnable)
            return wasDisabled;
        if (bEnable) {
            w->style &= ~WS_DISABLED;
        } else {
            w->style |= WS_DISABLED;
            HWND f = T().focus;
            // A disabled window must not keep the focus, nor must one inside it, although only
            // this window gets the style bit.
            loseFocus = f && (f == hWnd || IsAncestor(hWnd, f));
        }
    }
    if (loseFocus)
        SetFocus(NULL);
    if (!bEnable && GetCapture() == hWnd)
        ReleaseCapture();
    SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// Looks at the window's own bit alone, so a control in a disabled dialog still answers as enabled.
PDAPI BOOL WINAPI IsWindowEnabled(HWND hWnd)
{
    Guard lock(Lock());
    Window *w = Find(hWnd);
    return w && !(w->style & WS_DISABLED);
}

// ---- the tree -------------------------------------------------------------------

PDAPI HWND WINAPI GetWindow(HWND hWnd, UINT uCmd)
{
    Guard lock(Lock());
    Window *w = FindOrFail(hWnd);
    if (!w)
        return NULL;
    if (uCmd == GW_CHILD) {
        // The desktop's own child list is not used for top-level windows; those stand in the
        // separate top-level list.
        if (hWnd == kDesktop)
            return T().tops.empty() ? NULL : T().tops.front();
        return w->kids.empty() ? NULL : w->kids.front();
    }
    if (uCmd == GW_OWNER)
        return (w->style & WS_CHILD) ? NULL : w->owner;
    if (uCmd == GW_ENABLEDPOPUP) {
        // The first match from the top of the z-order wins. Only windows owned directly by hWnd
        // count, and they must be visible and enabled.
        for (HWND t : T().tops) {
            Window *o = Find(t);
            if (o && o->owner == hWnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
                return t;
        }
        return NULL;
    }
    if (hWnd == kDesktop)
        return NULL;
    std::vector<HWND> &sib = Siblings(w);
    // A walk over the children asks for each one's next: the place the
    // window was last found at spares a search of the list every step.
    auto it = w->place < sib.size() && sib[w->place] == hWnd ? sib.begin() + (ptrdiff_t)w->place
                                                              : std::find(sib.begin(), sib.end(), hWnd);
    if (it == sib.end())
        return NULL;
    // The remembered place is only a hint. It is used when it still holds this very handle, so
    // inserting or removing siblings costs one search and cannot give a wrong neighbour.
    w->place = (size_t)(it - sib.begin());
    switch (uCmd) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    case GW_HWNDNEXT: return it + 1 == sib.end() ? NULL : *(it + 1);
    case GW_HWNDPREV: return it == sib.begin() ? NULL : *(it - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return NULL;
    }
}

PDAPI HWND WINAPI GetTopWindow(HWND hWnd)
{
    return GetWindow(hWnd ? hWnd : kDesktop, GW_CHILD);
}

PDAPI HWND WINAPI GetNextWindow(HWND hWnd, UINT wCmd)
{
    return GetWindow(hWnd, wCmd);
}

PDAPI BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd)
{
    Guard lock(Lock());
    return hWndParent && IsAncestor(hWndParent, hWnd);
}

PDAPI HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags)
{
    Guard lock(Lock());
    Window *w = FindOrFail(hwnd);
    if (!w || hwnd == kDesktop)
        return NULL;
    switch (gaFlags) {
    // Unlike GetParent, this does not name an owner: a top-level window answers with the desktop.
    case GA_PARENT: return (w->style & WS_CHILD) ? w->parent : kDesktop;
    case GA_ROOT: return TopOf(w)->handle;
    case GA_ROOTOWNER: {
        Window *r = TopOf(w);
        // Climbs from owner to owner, each time to that window's top. For a message box owned by a
        // dialog owned by the main window, the result is the main window.
        while (r->owner && Find(r->owner))
            r = TopOf(Find(r->owner));
        return r->handle;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return NULL;
    }
}

PDAPI HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent)
{
    Guard lock(Lock());
    Window *w = FindOrFail(hWndChild);
    if (!w || hWndChild == kDesktop)
        return NULL;
    if (hWndNewParent == kDesktop)
        hWndNewParent = NULL;
    Window *np = nullptr;
    if (hWndNewParent && !(np = FindOrFail(hWndNewParent)))
        return NULL;
    // A window may not become a child of itself or of its own descendant; that would close the
    // tree into a ring, and the climbs to the top would never end.
    if (hWndNewParent == hWndChild || (np && IsAncestor(hWndChild, hWndNewParent))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    HWND old = (w->style & WS_CHILD) ? w->parent : kDesktop;
    ExposeOld(w, w->rect);
    // Must come before the style and parent change, since Siblings uses both to find the list the
    // window is in now.
    Unlink(w);
    if (np) {
        w->style |= WS_CHILD;
        w->style &= ~WS_POPUP;
        w->parent = hWndNewParent;
        // The window enters at the front of its new list, unlike a newly created child, which goes
        // to the end. Its rectangle is kept and from now on read relative to the new parent.
        np->kids.insert(np->kids.begin(), hWndChild);
    } else {
        w->style &= ~WS_CHILD;
        w->parent = NULL;
        T().tops.insert(T().tops.begin(), hWndChild);
    }
    if (w->style & WS_VISIBLE)
        InvalidateLocked(w, nullptr, true, true, true);
    return old;
}

namespace {

// Lists each child directly before its own descendants, so a panel comes ahead of its controls and
// they come ahead of the next panel. The caller holds the lock.
void CollectDescendants(Window *w, std::vector<HWND> &out)
{
    for (HWND k : w->kids) {
        out.push_back(k);
        if (Window *c = Find(k))
            CollectDescendants(c, out);
    }
}

} // namespace

PDAPI BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    std::vector<HWND> list;
    {
        Guard lock(Lock());
        // NULL or the desktop gives the top-level windows with all their descendants, not only the
        // top-level ones.
        if (!hWndParent || hWndParent == kDesktop) {
            for (HWND t : T().tops) {
                list.push_back(t);
                CollectDescendants(Find(t), list);
            }
        } else {
            Window *w = FindOrFail(hWndParent);
            if (!w)
                return FALSE;
            CollectDescendants(w, list);
        }
    }
    if (!lpEnumFunc)
        return FALSE;
    // The callback runs on the copied list without the lock and may destroy windows; those gone by
    // their turn are skipped. The first FALSE from it ends the walk and becomes the result.
    for (HWND h : list)
        if (IsWindow(h) && !lpEnumFunc(h, lParam))
            return FALSE;
    return TRUE;
}

PDAPI BOOL WINAPI EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam)
{
    std::vector<HWND> list;
    {
        Guard lock(Lock());
        for (HWND t : T().tops)
            if (Window *w = Find(t); w && (dwThreadId == 0 || w->thread == dwThreadId))
                list.push_back(t);
    }
    if (!lpfn)
        return FALSE;
    for (HWND h : list)
        if (IsWindow(h) && !lpfn(h, lParam))
            return FALSE;
    return TRUE;
}

PDAPI BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    return EnumThreadWindows(0, lpEnumFunc, lParam);
}

namespace {

bool ClassMatches(Tables &t, Window *w, LPCWSTR cls)
{
    if (!cls)
        return true;
    // No atom is made for the search, so asking for unknown classes does not fill the atom table.
    // An unknown name gives 0 and matches nothing.
    ATOM a = AtomOf(t, cls, false);
    return a && w->cls->atom == a;
}

// Compares with the stored text exactly, case included, and sends no WM_GETTEXT. NULL matches
// whatever the text is.
bool TextMatches(Window *w, LPCWSTR text)
{
    return !text || pdk::WStr(text) == w->text;
}

} // namespace

PDAPI HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow)
{
    Guard lock(Lock());
    std::vector<HWND> *list = &T().tops;
    if (hWndParent && hWndParent != kDesktop) {
        Window *p = FindOrFail(hWndParent);
        if (!p)
            return NULL;
        list = &p->kids;
    }
    size_t i = 0;
    if (hWndChildAfter) {
        auto it = std::find(list->begin(), list->end(), hWndChildAfter);
        if (it == list->end()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return NULL;
        }
        // The search begins behind the given window, so passing each result back in walks through
        // all the matches.
        i = (size_t)(it - list->begin()) + 1;
    }
    for (; i < list->size(); i++) {
        Window *w = Find((*list)[i]);
        if (w && !w->destroying && ClassMatches(T(), w, lpszClass) && TextMatches(w, lpszWindow))
            return w->handle;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return NULL;
}

PDAPI HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName)
{
    return FindWindowExW(NULL, NULL, lpClassName, lpWindowName);
}

PDAPI int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    Guard lock(Lock());
    Window *w = FindOrFail(hWnd);
    if (!w || !lpClassName || nMaxCount <= 0) {
        if (w)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string &n = w->cls->name;
    // Leaves room for the terminator: "Button" into a buffer of 4 gives "But" and returns 3.
    int c = std::min((int)n.size(), nMaxCount - 1);
    memcpy(lpClassName, n.data(), (size_t)c * sizeof(WCHAR));
    lpClassName[c] = 0;
    return c;
}

PDAPI int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    // The buffer holds an empty string from the start, so it is terminated even if the window is
    // missing or its procedure writes nothing.
    lpString[0] = 0;
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return (int)SendMessageW(hWnd, WM_GETTEXT, (WPARAM)nMaxCount, (LPARAM)lpString);
}

PDAPI BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return (BOOL)SendMessageW(hWnd, WM_SETTEXT, 0, (LPARAM)lpString);
}

PDAPI int WINAPI GetWindowTextLengthW(HWND hWnd)
{
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return (int)SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0);
}

namespace {

void OffsetRect_(RECT &r, POINT o)
{
    r.left += o.x;
    r.right += o.x;
    r.top += o.y;
    r.bottom += o.y;
}

bool InRect(const RECT &r, POINT p)
{
    // The left and top edges belong to the rectangle, the right and bottom ones do not, so a point
    // between two adjoining windows hits just one of them.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The deepest visible window under a screen point, below 'parent' (a
// top-level window or a child); with enabledOnly, disabled windows stop
// the search at their parent.  Asks WM_NCHITTEST, passing over windows
// that answer HTTRANSPARENT.
HWND HitChild(HWND parent, POINT screen, bool enabledOnly)
{
    std::vector<HWND> kids;
    {
        Guard lock(Lock());
        Window *p = Find(parent);
        if (!p)
            return NULL;
        POINT o = ClientOrigin(p);
        RECT client = ClientRectOf(p);
        OffsetRect_(client, o);
        // A point on the parent's frame, caption or scroll bars lies outside its client area and
        // belongs to the parent itself.
        if (!InRect(client, screen))
            return parent;
        kids = p->kids;
    }
    // The list runs from the top of the z-order down, so the first child that accepts the point is
    // the one in front.
    for (HWND k : kids) {
        bool candidate;
        {
            Guard lock(Lock());
            Window *c = Find(k);
            candidate = c && (c->style & WS_VISIBLE) && InRect(ScreenRect(c), screen);
            if (candidate && enabledOnly && (c->style & WS_DISABLED))
                return parent;
        }
        if (!candidate)
            continue;
        // Sent without the lock, as the answer comes from program code. The children are a copy
        // for the same reason.
        LRESULT hit = SendMessageW(k, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        if (hit == HTTRANSPARENT)
            continue;
        // The search goes on inside this child only; siblings below it are not tried again.
        return HitChild(k, screen, enabledOnly);
    }
    return parent;
}

} // namespace

PDAPI HWND WINAPI WindowFromPoint(POINT Point)
{
    std::vector<HWND> tops;
    {
        Guard lock(Lock());
        tops = T().tops;
    }
    for (HWND t : tops) {
        bool in;
        {
            Guard lock(Lock());
            Window *w = Find(t);
            in = w && (w->style & WS_VISIBLE) && InRect(ScreenRect(w), Point);
        }
        if (!in)
            continue;
        // A transparent top-level window lets the point fall through to the next one beneath it.
        if (SendMessageW(t, WM_NCHITTEST, 0, MAKELPARAM(Point.x, Point.y)) == HTTRANSPARENT)
            continue;
        return HitChild(t, Point, true);
    }
    return NULL;
}

namespace pdu {

HWND MouseTarget(POINT screen)
{
    return WindowFromPoint(screen);
}

} // namespace pdu

// Looks at direct children only and goes by their rectangles and styles. No hit-test message is
// sent, so the lock can be held throughout.
PDAPI HWND WINAPI ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags)
{
    Guard lock(Lock());
    Window *p = FindOrFail(hwnd);
    if (!p)
        return NULL;
    RECT client = ClientRectOf(p);
    if (!InRect(client, pt))
        return NULL;
    POINT o = ClientOrigin(p);
    // The point comes in client coordinates, but the children are compared in screen coordinates:
    // with the client origin at (108, 60), the point (10, 10) is tested as (118, 70).
    POINT s = {pt.x + o.x, pt.y + o.y};
    for (HWND k : p->kids) {
        Window *c = Find(k);
        if (!c || !InRect(ScreenRect(c), s))
            continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT))
            continue;
        return k;
    }
    // Inside the client area but on no accepted child the answer is the window itself; NULL means
    // the point lies outside.
    return hwnd;
}

PDAPI HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point)
{
    return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL);
}

PDAPI HWND WINAPI GetDesktopWindow(void)
{
    return kDesktop;
}

PDAPI DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    Guard lock(Lock());
    Window *w = FindOrFail(hWnd);
    if (!w)
        return 0;
    if (lpdwProcessId)
        *lpdwProcessId = GetCurrentProcessId();
    // A window with no recorded thread reports the thread that asks.
    return w->thread ? w->thread : GetCurrentThreadId();
}

// ---- focus, activation, capture ----------------------------------------------------

namespace pdu {

void ForgetWindowInput(HWND h)
{
    Guard lock(Lock());
    Tables &t = T();
    // Uses the parent links, so it has to run before the window or its descendants leave the tree.
    if (t.focus && (t.focus == h || IsAncestor(h, t.focus)))
        t.focus = NULL;
    if (t.capture && (t.capture == h || IsAncestor(h, t.capture)))
        t.capture = NULL;
    if (t.active == h)
        t.active = NULL;
}

} // namespace pdu

namespace {

// The top-level window of h (NULL for NULL), under the lock; false, with
// the error set, when h is not a window.
bool TopLevelOf(HWND h, HWND *top)
{
    *top = NULL;
    if (!h)
        return true;
    Window *w = FindOrFail(h);
    if (!w)
        return false;
    *top = TopOf(w)->handle;
    return true;
}

} // namespace

PDAPI HWND WINAPI GetFocus(void)
{
    Guard lock(Lock());
    return T().focus;
}

PDAPI HWND WINAPI SetFocus(HWND hWnd)
{
    HWND old, top;
    {
        Guard lock(Lock());
        old = T().focus;
        if (!TopLevelOf(hWnd, &top))
            return NULL;
    }
    if (hWnd == old)
        return old;
    // The focus may lie only in the active window, so the top-level window is activated first. Its
    // handlers may move the focus, and the old holder is therefore read again afterwards.
    if (top && GetActiveWindow() != top) {
        SetActiveWindow(top);
        // Activation may have set the focus already.
        if (GetFocus() == hWnd)
            return old;
        old = GetFocus();
    }
    if (old && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, (WPARAM)hWnd, 0);
    {
        Guard lock(Lock());
        // Checked again because the handler of WM_KILLFOCUS may have destroyed the window that was
        // to get the focus.
        if (hWnd && !Find(hWnd))
            return NULL;
        T().focus = hWnd;
    }
    // The focus is recorded before this message, so GetFocus already names the window while its
    // handler runs.
    if (hWnd)
        SendMessageW(hWnd, WM_SETFOCUS, (WPARAM)old, 0);
    return old;
}

PDAPI HWND WINAPI GetActiveWindow(void)
{
    Guard lock(Lock());
    return T().active;
}

PDAPI HWND WINAPI SetActiveWindow(HWND hWnd)
{
    HWND old;
    {
        Guard lock(Lock());
        old = T().active;
        // Replaces the argument by its top-level window, so passing a control activates the window
        // that contains it. NULL passes through and means that no window is to be active.
        if (!TopLevelOf(hWnd, &hWnd))
            return NULL;
        if (hWnd == old)
            return old;
        // Recorded before the messages go out, so their handlers see the new active window and a
        // repeated call for it ends at once.
        T().active = hWnd;
        if (hWnd) {
            // The active window comes to the top of its z-order.
            Window *w = Find(hWnd);
            Restack(w, HWND_TOP);
        }
    }
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        // The old window is told first, and lParam names the window that takes over, NULL if there
        // is none.
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), (LPARAM)hWnd);
    }
    if (!hWnd) {
        Guard lock(Lock());
        // With no active window there is no focus either; it is cleared here without WM_KILLFOCUS.
        T().focus = NULL;
    }
    // Asked again, since the handlers of the old window may have destroyed the new one.
    if (hWnd && IsWindow(hWnd)) {
        SendMessageW(hWnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), (LPARAM)old);
    }
    return old;
}

PDAPI HWND WINAPI GetForegroundWindow(void)
{
    return GetActiveWindow();
}

PDAPI BOOL WINAPI SetForegroundWindow(HWND hWnd)
{
    // This also turns away NULL, which SetActiveWindow would take as a request to deactivate.
    if (!IsWindow(hWnd))
        return FALSE;
    SetActiveWindow(hWnd);
    return TRUE;
}

PDAPI HWND WINAPI GetCapture(void)
{
    Guard lock(Lock());
    return T().capture;
}

PDAPI HWND WINAPI SetCapture(HWND hWnd)
{
    HWND old;
    {
        Guard lock(Lock());
        if (hWnd && !FindOrFail(hWnd))
            return NULL;
        old = T().capture;
        T().capture = hWnd;
    }
    // Only a window that really loses the capture is told, with the new holder in lParam. Setting
    // it again for the same window sends nothing.
    if (old && old != hWnd && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, (LPARAM)hWnd);
    return old;
}

PDAPI BOOL WINAPI ReleaseCapture(void)
{
    HWND old;
    {
        Guard lock(Lock());
        old = T().capture;
        T().capture = NULL;
    }
    // The capture is already cleared here, so a handler that calls ReleaseCapture again finds none
    // and the message is not repeated.
    if (old && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}
