// The records a dialog opened with, on its window.
#include "ui/dlgrecord.h"
#include "ui/dlgstate.h"
#include <string.h>

namespace {

// Holds a snapshot of a dialog's private record and public DEVMODE as state on its window. Keeping
// copies from the page context to the window, and putting back copies the other way, leaving the
// snapshot in place. Without an earlier keep there is nothing to put back.
struct OpeningRecord {
    OEMDEV oem;
    DEVMODEW dm;
    bool hasDm;
};

} // namespace

OEMDEV *KeepDialogOpeningRecord(HWND hDlg, const PAGECTX *pCtx)
{
    const OEMDEV *live = GetPageOEMDev(pCtx);
    if (!live)
        return NULL;
    // An existing object is reused, so pointers already handed out stay valid.
    OpeningRecord *r = GetDlgState<OpeningRecord>(hDlg);
    if (!r)
        r = NewDlgState<OpeningRecord>(hDlg);
    if (!r)
        return NULL;
    memcpy(&r->oem, live, sizeof r->oem);
    const DEVMODEW *dm = GetPagePublicDM(pCtx);
    r->hasDm = dm != NULL;
    if (dm)
        memcpy(&r->dm, dm, sizeof r->dm);
    return &r->oem;
}

OEMDEV *GetDialogOpeningRecord(HWND hDlg)
{
    OpeningRecord *r = GetDlgState<OpeningRecord>(hDlg);
    return r ? &r->oem : NULL;
}

void ForgetDialogOpeningRecord(HWND hDlg)
{
    DeleteDlgState<OpeningRecord>(hDlg);
}

BOOL PutBackDialogOpeningRecord(HWND hDlg, PAGECTX *pCtx)
{
    const OpeningRecord *r = GetDlgState<OpeningRecord>(hDlg);
    OEMDEV *live = GetPageOEMDev(pCtx);
    if (!r || !live)
        return FALSE;
    memcpy(live, &r->oem, sizeof r->oem);
    DEVMODEW *dm = GetPagePublicDM(pCtx);
    // hasDm guards against restoring a DEVMODE that was never captured.
    if (dm && r->hasDm)
        memcpy(dm, &r->dm, sizeof r->dm);
    return TRUE;
}
