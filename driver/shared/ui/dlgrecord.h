/* What a modal dialog opened with, kept on its window for its Cancel: the
 * private record and the public DEVMODE of its context as they stood when
 * the dialog set itself up.  Each dialog keeps its own, so a dialog opened
 * from another never touches its opener's copy; the sheet's own saved copy
 * (GetPageSavedOEMDev) is the sheet's alone.  The page engine keeps it for
 * every dialog it runs (at WM_INITDIALOG, before the dialog's set-up) and
 * puts it back at IDCANCEL; a dialog with a procedure of its own keeps it
 * and puts it back the same way.  It goes with the window's other state
 * (FreeDlgStates). */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* The context's live records copied onto the window; called again, it
 * copies them again (a correction the dialog made while setting itself up
 * that Cancel keeps).  Answers the window's copy of the private record, or
 * null when the context has none or the window cannot hold it. */
OEMDEV *KeepDialogOpeningRecord(HWND hDlg, const PAGECTX *pCtx);

/* The window's copy of the private record it opened with (a dialog may read
 * it, or correct it after its set-up); null when the window keeps none. */
OEMDEV *GetDialogOpeningRecord(HWND hDlg);

/* Cancel: the context's live records put back from the window's copy;
 * FALSE, with nothing changed, when the window keeps none. */
BOOL PutBackDialogOpeningRecord(HWND hDlg, PAGECTX *pCtx);

/* The window's copy freed (a module sharing the window with another frees
 * its own objects as the window goes). */
void ForgetDialogOpeningRecord(HWND hDlg);
