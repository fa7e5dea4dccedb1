// The window core: classes, windows and their longs, messages sent straight
// to a window's procedure.  One lock guards the class and window tables; it
// is never held while a window procedure runs, so a procedure may create,
// destroy and query windows freely.
#include <windows.h>
#include "../kernel32/kinternal.h"
#include "sysclass.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Integer atoms ("#123" or MAKEINTATOM) lie below this; string atoms from it.
const ATOM kFirstStringAtom = 0xC000;
// The system's dialog class.
const ATOM kDialogAtom = 32770;

struct WndClass {
    ATOM atom;
    HINSTANCE module; // NULL for the system's classes
    bool global;
    bool system;
    WNDPROC proc;
    int cbWndExtra;
    DWORD windows; // windows of the class alive
    UINT style = 0;
    HBRUSH background = NULL;
};

struct Window {
    HWND handle;
    uint64_t seq; // creation order
    WndClass *cls;
    WNDPROC proc;
    DWORD style, exStyle;
    HWND parent; // of a WS_CHILD window
    HWND owner;  // of a top-level window
    LONG_PTR id, userData;
    std::vector<BYTE> extra;
    bool destroying;
};

struct Tables {
    std::mutex mu;
    std::list<WndClass> classes; // a list: windows keep pointers to their class
    std::unordered_map<std::u16string, ATOM> atoms; // upper-case name -> atom
    ATOM nextAtom = kFirstStringAtom;
    std::unordered_map<ULONG_PTR, Window *> windows;
    // Handles are even 32-bit values handed out in order (those in use
    // skipped), so a destroyed window's handle comes back only after about
    // a billion more windows; a stale handle names nothing in between.
    uint32_t nextHandle = 0x10010;
    uint64_t seq = 0;

    Tables()
    {
        classes.push_back({kDialogAtom, NULL, true, true, DefWindowProcW, DLGWINDOWEXTRA, 0});
    }
};

Tables &T()
{
    static Tables *t = new Tables(); // lives to the end of the process
    return *t;
}

Window *Find(Tables &t, HWND h)
{
    auto it = t.windows.find((ULONG_PTR)h);
    return it == t.windows.end() ? nullptr : it->second;
}

// A window by handle, or NULL with ERROR_INVALID_WINDOW_HANDLE.
Window *FindOrFail(Tables &t, HWND h)
{
    Window *w = h ? Find(t, h) : nullptr;
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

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
    std::u16string key = pdk::UpperStr(s);
    auto it = t.atoms.find(key);
    if (it != t.atoms.end())
        return it->second;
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
    std::lock_guard<std::mutex> lock(t.mu);
    std::vector<Window *> found;
    for (auto &e : t.windows) {
        Window *w = e.second;
        if (!w->destroying && (children ? w->parent : w->owner) == h)
            found.push_back(w);
    }
    std::sort(found.begin(), found.end(), [](Window *a, Window *b) { return a->seq < b->seq; });
    std::vector<HWND> out;
    for (Window *w : found)
        out.push_back(w->handle);
    return out;
}

// Marks the window as being destroyed; false when it is gone or already
// on its way out.
bool StartDestroying(HWND h)
{
    Tables &t = T();
    std::lock_guard<std::mutex> lock(t.mu);
    Window *w = Find(t, h);
    if (!w || w->destroying)
        return false;
    w->destroying = true;
    return true;
}

void Free(HWND h)
{
    Tables &t = T();
    std::lock_guard<std::mutex> lock(t.mu);
    Window *w = Find(t, h);
    if (!w)
        return;
    t.windows.erase((ULONG_PTR)h);
    w->cls->windows--;
    delete w;
}

// Destroys a window marked by StartDestroying: its owned windows first,
// then WM_DESTROY, its children, WM_NCDESTROY.  A window whose WM_NCCREATE
// failed was never created and gets no WM_DESTROY.
void Teardown(HWND h, bool created)
{
    for (HWND o : Dependents(h, false))
        if (StartDestroying(o))
            Teardown(o, true);
    if (created)
        SendMessageW(h, WM_DESTROY, 0, 0);
    for (HWND c : Dependents(h, true))
        if (StartDestroying(c))
            Teardown(c, true);
    SendMessageW(h, WM_NCDESTROY, 0, 0);
    Free(h);
}

// Where a window long lives: a field of the window or its extra bytes.
// NULL with ERROR_INVALID_INDEX when the index names neither.
void *LongSlot(Window *w, int index, size_t size)
{
    if (index >= 0) {
        if ((size_t)index + size <= w->extra.size())
            return w->extra.data() + index;
    } else if (index == GWLP_WNDPROC && size == sizeof(LONG_PTR)) {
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
    Tables &t = T();
    std::lock_guard<std::mutex> lock(t.mu);
    Window *w = FindOrFail(t, h);
    if (!w)
        return 0;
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
    if (!cls.name || IS_INTRESOURCE(cls.name) || !cls.name[0] || !cls.proc || cls.cbWndExtra < 0)
        return;
    Tables &t = T();
    std::lock_guard<std::mutex> lock(t.mu);
    ATOM atom = AtomOf(t, cls.name, true);
    if (!atom)
        return;
    for (const WndClass &c : t.classes)
        if (c.atom == atom && c.system)
            return;
    t.classes.push_back({atom, NULL, true, true, cls.proc, cls.cbWndExtra, 0, cls.style, cls.hbrBackground});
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
    std::lock_guard<std::mutex> lock(t.mu);
    ATOM atom = AtomOf(t, wc->lpszClassName, true);
    if (!atom) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // the atom table is full
        return 0;
    }
    for (const WndClass &c : t.classes) {
        if (c.atom == atom && !c.system && (c.module == module || (global && c.global))) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    t.classes.push_back({atom, module, global, false, wc->lpfnWndProc, wc->cbWndExtra, 0, wc->style, wc->hbrBackground});
    return atom;
}

PDAPI ATOM WINAPI RegisterClassW(const WNDCLASSW *wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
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
    std::lock_guard<std::mutex> lock(t.mu);
    ATOM atom = AtomOf(t, name, false);
    for (auto it = t.classes.begin(); it != t.classes.end(); ++it) {
        if (!atom || it->atom != atom || it->system || it->module != module)
            continue;
        if (it->windows) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        t.classes.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

PDAPI HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                                  int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                  LPVOID lpParam)
{
    HINSTANCE module = ModuleOrProgram(hInstance);
    bool child = (dwStyle & WS_CHILD) != 0;
    HWND h;
    {
        Tables &t = T();
        std::lock_guard<std::mutex> lock(t.mu);
        ATOM atom = AtomOf(t, lpClassName, false);
        WndClass *cls = atom ? ClassFor(t, atom, module) : nullptr;
        if (!cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return NULL;
        }
        Window *parent = nullptr;
        if (hWndParent && !(parent = FindOrFail(t, hWndParent)))
            return NULL;
        if (child && !parent) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return NULL;
        }
        if (!child && hMenu) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return NULL;
        }
        // A top-level window is owned by the top-level window of the one
        // given as its parent.
        HWND owner = NULL;
        if (!child && parent) {
            while (parent && (parent->style & WS_CHILD))
                parent = Find(t, parent->parent);
            owner = parent ? parent->handle : NULL;
        }
        Window *w = new Window();
        w->handle = h = NewHandle(t);
        w->seq = t.seq++;
        w->cls = cls;
        w->proc = cls->proc;
        w->style = dwStyle;
        w->exStyle = dwExStyle;
        w->parent = child ? hWndParent : NULL;
        w->owner = owner;
        w->id = child ? (LONG_PTR)hMenu : 0;
        w->extra.assign((size_t)cls->cbWndExtra, 0);
        t.windows.emplace((ULONG_PTR)h, w);
        cls->windows++;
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
    if (!SendMessageW(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
        if (StartDestroying(h))
            Teardown(h, false);
        return NULL;
    }
    if (SendMessageW(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(h);
        return NULL;
    }
    // The window's procedure may have destroyed it already.
    return IsWindow(h) ? h : NULL;
}

PDAPI BOOL WINAPI DestroyWindow(HWND hWnd)
{
    {
        Tables &t = T();
        std::lock_guard<std::mutex> lock(t.mu);
        Window *w = FindOrFail(t, hWnd);
        if (!w)
            return FALSE;
        // A window on its way out (a procedure destroying its own window
        // from WM_DESTROY) is not destroyed twice.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
    }
    Teardown(hWnd, true);
    return TRUE;
}

PDAPI BOOL WINAPI IsWindow(HWND hWnd)
{
    Tables &t = T();
    std::lock_guard<std::mutex> lock(t.mu);
    return hWnd && Find(t, hWnd) ? TRUE : FALSE;
}

PDAPI HWND WINAPI GetParent(HWND hWnd)
{
    Tables &t = T();
    std::lock_guard<std::mutex> lock(t.mu);
    Window *w = FindOrFail(t, hWnd);
    if (!w)
        return NULL;
    if (w->style & WS_CHILD)
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : NULL;
}

PDAPI LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    (void)hWnd;
    (void)wParam;
    (void)lParam;
    return Msg == WM_NCCREATE ? TRUE : 0;
}

PDAPI LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

PDAPI LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc;
    {
        Tables &t = T();
        std::lock_guard<std::mutex> lock(t.mu);
        Window *w = FindOrFail(t, hWnd);
        if (!w)
            return 0;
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
