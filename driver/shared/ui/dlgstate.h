/* What an open page or dialog keeps for itself beside its context: its
 * Cancel copies, the rows it shows, its tool tips, its flags.  The state is
 * allocated when the window starts (WM_INITDIALOG), hung on the window (its
 * GWLP_USERDATA; DWLP_USER holds the context) and freed when the window goes
 * (WM_NCDESTROY: the page engine frees every window it runs; a dialog with
 * a procedure of its own calls FreeDlgStates), so two sheets open at once
 * never share it.  A window holds one object of each type (the page
 * engine's, the dialog's, the device module's hook's), at most 16. */
#pragma once
#include "pdbase.h"

typedef void (*PFN_FREEDLGSTATE)(void *p);

/* The object of a key on the window, or null. */
void *FindDlgState(HWND hDlg, const void *pKey);
/* Hangs p on the window under the key (an earlier object of the key is
 * freed); answers p, or null (p freed) when the window cannot hold it. */
void *AttachDlgState(HWND hDlg, const void *pKey, void *p, PFN_FREEDLGSTATE pfnFree);
/* Frees the object of a key on the window (nothing when it has none). */
void FreeDlgState(HWND hDlg, const void *pKey);
/* Frees every object on the window. */
void FreeDlgStates(HWND hDlg);

template <class T> struct DlgStateKey {
    static const char key;
};
template <class T> const char DlgStateKey<T>::key = 0;

/* A new value-initialised T on the window (zero-filled when T is plain
 * data); null when it cannot be held. */
template <class T> T *NewDlgState(HWND hDlg)
{
    return (T *)AttachDlgState(hDlg, &DlgStateKey<T>::key, new T(), [](void *p) { delete (T *)p; });
}

/* The window's T, or null before WM_INITDIALOG and after WM_NCDESTROY. */
template <class T> T *GetDlgState(HWND hDlg)
{
    return (T *)FindDlgState(hDlg, &DlgStateKey<T>::key);
}

/* The window's T freed before the window goes. */
template <class T> void DeleteDlgState(HWND hDlg)
{
    FreeDlgState(hDlg, &DlgStateKey<T>::key);
}
