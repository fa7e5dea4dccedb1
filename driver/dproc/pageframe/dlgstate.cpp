// The per-window state of pages and dialogs: a short list of keyed objects
// on the window's user data.
#include "pageframe/dlgstate.h"
#include <cstddef>
#include <vector>

namespace {

// Hangs a list of keyed pointers on GWLP_USERDATA, each with its free callback, so nothing else
// may use that window value. Attaching creates the list on demand and hands over ownership of the
// pointer. FreeDlgStates must run before the window is gone, or the list leaks.
struct Slot {
    const void *pKey;
    void *p;
    PFN_FREEDLGSTATE pfnFree;
};
typedef std::vector<Slot> Slots;

Slots *SlotsOf(HWND hDlg)
{
    return hDlg ? (Slots *)GetWindowLongPtrW(hDlg, GWLP_USERDATA) : nullptr;
}

} // namespace

void *FindDlgState(HWND hDlg, const void *pKey)
{
    if (Slots *s = SlotsOf(hDlg))
        for (const Slot &x : *s)
            if (x.pKey == pKey)
                return x.p;
    return nullptr;
}

void *AttachDlgState(HWND hDlg, const void *pKey, void *p, PFN_FREEDLGSTATE pfnFree)
{
    if (!p)
        return nullptr;
    // The pointer is freed here too, so callers keep only the returned value.
    if (!IsWindow(hDlg)) {
        pfnFree(p);
        return nullptr;
    }
    Slots *s = SlotsOf(hDlg);
    if (!s) {
        s = new Slots();
        SetWindowLongPtrW(hDlg, GWLP_USERDATA, (LONG_PTR)s);
    }
    for (Slot &x : *s)
        if (x.pKey == pKey) {
            void *old = x.p;
            PFN_FREEDLGSTATE f = x.pfnFree;
            x.p = p;
            x.pfnFree = pfnFree;
            f(old);
            return p;
        }
    s->push_back(Slot{pKey, p, pfnFree});
    return p;
}

void FreeDlgState(HWND hDlg, const void *pKey)
{
    Slots *s = SlotsOf(hDlg);
    for (size_t i = 0; s && i < s->size(); i++)
        if ((*s)[i].pKey == pKey) {
            // Copied and erased first, so the callback runs with the key already gone.
            Slot x = (*s)[i];
            s->erase(s->begin() + (std::ptrdiff_t)i);
            x.pfnFree(x.p);
            return;
        }
}

void FreeDlgStates(HWND hDlg)
{
    Slots *s = SlotsOf(hDlg);
    if (!s)
        return;
    // Cleared first, so a lookup from a callback finds no half-freed list.
    SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0);
    for (Slot &x : *s)
        x.pfnFree(x.p);
    delete s;
}
