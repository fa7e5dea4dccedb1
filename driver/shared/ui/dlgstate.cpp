// The per-window state of pages and dialogs: a small table of keyed
// objects on the window's user data.  The table comes from LocalAlloc, so
// the modules that handle one window (the page module and the device
// module's hook) share it; each object is freed by the module that made it.
#include "dlgstate.h"

namespace {

struct Slot {
    const void *pKey;
    void *p;
    PFN_FREEDLGSTATE pfnFree;
};
// Objects one window can hold: the page engine's, the drop-down's, the
// dialog's own and a few of rows; the device module's beside them.
const int kSlots = 16;
struct Table {
    Slot slot[kSlots];
};

Table *TableOf(HWND hDlg)
{
    return hDlg ? (Table *)GetWindowLongPtrW(hDlg, GWLP_USERDATA) : nullptr;
}

bool Empty(const Table *t)
{
    for (const Slot &x : t->slot)
        if (x.pKey)
            return false;
    return true;
}

void Drop(HWND hDlg, Table *t)
{
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0);
    LocalFree(t);
}

} // namespace

void *FindDlgState(HWND hDlg, const void *pKey)
{
    if (Table *t = TableOf(hDlg))
        for (const Slot &x : t->slot)
            if (x.pKey == pKey)
                return x.p;
    return nullptr;
}

void *AttachDlgState(HWND hDlg, const void *pKey, void *p, PFN_FREEDLGSTATE pfnFree)
{
    if (!p)
        return nullptr;
    Table *t = IsWindow(hDlg) ? TableOf(hDlg) : nullptr;
    if (IsWindow(hDlg) && !t) {
        t = (Table *)LocalAlloc(LPTR, sizeof(Table));
        if (t)
            SetWindowLongPtrW(hDlg, GWLP_USERDATA, (LONG_PTR)t);
    }
    if (!t) {
        pfnFree(p);
        return nullptr;
    }
    Slot *free = nullptr;
    for (Slot &x : t->slot) {
        if (x.pKey == pKey) {
            void *old = x.p;
            PFN_FREEDLGSTATE f = x.pfnFree;
            x.p = p;
            x.pfnFree = pfnFree;
            f(old);
            return p;
        }
        if (!x.pKey && !free)
            free = &x;
    }
    if (!free) {
        pfnFree(p);
        return nullptr;
    }
    *free = Slot{pKey, p, pfnFree};
    return p;
}

void FreeDlgState(HWND hDlg, const void *pKey)
{
    Table *t = TableOf(hDlg);
    if (!t)
        return;
    for (Slot &x : t->slot)
        if (x.pKey == pKey) {
            Slot gone = x;
            x = Slot{};
            if (Empty(t))
                Drop(hDlg, t);
            gone.pfnFree(gone.p);
            return;
        }
}

void FreeDlgStates(HWND hDlg)
{
    Table *t = TableOf(hDlg);
    if (!t)
        return;
    Table gone = *t;
    Drop(hDlg, t);
    for (Slot &x : gone.slot)
        if (x.pKey)
            x.pfnFree(x.p);
}
