// The validation of a driver DEVMODE (see devmodecheck.h).
#include "pdbase.h"
#include "devmode/devmodecheck.h"
#include <stddef.h>

namespace {

struct Rule {
    bool specVersion; // dmSpecVersion must be DRVDM_SPECVERSION
    bool driverVersion;
    WORD wDriverVersion;
};

BOOL Check(const DEVMODEW *pdm, SIZE_T cbAvail, const Rule &r)
{
    const SIZE_T head = offsetof(DEVMODEW, dmDriverExtra) + sizeof pdm->dmDriverExtra;
    if (!pdm || cbAvail < head)
        return FALSE;
    if ((r.specVersion && pdm->dmSpecVersion != DRVDM_SPECVERSION) ||
        (r.driverVersion && pdm->dmDriverVersion != r.wDriverVersion) || pdm->dmSize != DRVDM_PUBLIC_SIZE ||
        pdm->dmDriverExtra != DRVDM_DRIVER_EXTRA)
        return FALSE;
    // From here on the DEVMODE declares 10,808 bytes; it must hold them.
    if (cbAvail < DRVDM_SIZE)
        return FALSE;
    const OEMDEVMODE *dm = (const OEMDEVMODE *)pdm;
    return dm->dwSignature == DRVDEVMODE_SIGNATURE && OEMDevHeaderValid(&dm->oem) && OEMDevChecksumValid(&dm->oem);
}

} // namespace

BOOL CheckDrvDevModeForCore(const DEVMODEW *pdm, SIZE_T cbAvail, WORD wDriverVersion)
{
    return Check(pdm, cbAvail, Rule{false, true, wDriverVersion});
}

BOOL CheckDrvDevModeForRenderer(const DEVMODEW *pdm, SIZE_T cbAvail)
{
    return Check(pdm, cbAvail, Rule{true, false, 0});
}
