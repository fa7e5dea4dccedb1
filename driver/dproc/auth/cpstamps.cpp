// The device's registered stamps for the copy-protect dialog.
#include "pdbase.h"
#include "auth/cpstamps.h"
#include "auth/devhf.h"
#include "auth/lnkapi.h"
#include "pdtext.h"

#include <string.h>

// Wraps one file-info read in a connection of its own; a missing address or a failed login ends
// the query before anything is read.
BOOL GetDevRegisteredStamps(BYTE *pSession, BYTE *pAnswer)
{
    if (!pSession || !pAnswer)
        return FALSE;
    return ReadDevFileInfo(pSession, CPSTAMPS_KIND, 0, 1, 8, 0, pAnswer);
}

BOOL QueryDevRegisteredStamps(HWND hOwner, PAGECTX *pCtx, BYTE *pAnswer)
{
    CHAR address[SHEETWORK_DEVADDR_BYTES + 1];
    if (!GetPageDevAddressText(pCtx, address, sizeof address))
        return FALSE;
    BYTE *s = LAPI_StartupAndConnect(hOwner, GetPagePrinter(pCtx), GetPageOEMDev(pCtx), address,
                                     IsPageMiddleServerAuthentic(pCtx));
    if (!s)
        return FALSE;
    // The result is not tested here, so the cleanup follows either way and TRUE means only that a
    // connection existed.
    GetDevRegisteredStamps(s, pAnswer);
    LAPI_Cleanup(s);
    return TRUE;
}
