// The missing-user warning.
#include "pdbase.h"
#include "auth/authwarn.h"
#include "feature/optiontable.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "pdmodule.h"

// Uses a flag in the sheet's work record as a latch, then compares the device's authentication
// option with the user in the document settings and shows a message box when a needed user is
// absent.
void WarnUserAuthNotSet(HWND hPage, WPARAM wParam, PAGECTX *pCtx)
{
    (void)wParam;
    SHEETWORK *work = GetPageWork(pCtx);
    if (!work || work->bAuthWarned)
        return;
    // Set before the checks, so a sheet that needs no warning is not examined again either.
    work->bAuthWarned = TRUE;
    const DEVOPTION *dev = GetPageDevOption(pCtx);
    const OEMDEV *oem = GetPageOEMDev(pCtx);
    if (!dev || !oem)
        return;
    const DEVOPTIONITEM *table = PdModule()->Model.pDevOptionTable;
    // Middle-server authentication asks for its own answers instead.
    if (IsDevOptionChoice(dev, table, "DevUserAuthentication", "DevUserAuthentic_Dis") ||
        IsDevOptionChoice(dev, table, "DevUserAuthentication", "DevUserAuthentic_InterSV"))
        return;
    // Type 0 passes without a name, type 1 needs a non-empty one, and other types fail.
    BOOL usable = oem->nUserType == 0 || (oem->nUserType == 1 && oem->szUserName[0] != 0);
    if (!usable)
        MyMessageBox(hPage, 7, 281, 0, MB_ICONWARNING, 0, 0);
}
