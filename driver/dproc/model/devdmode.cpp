/* The exports that produce the default printer-wide device block, and the
 * exported identity scan of the private record. */
#include "pdbase.h"
#include "model/devdmodesvc.h"
#include "pdmodule.h"
#include <string.h>

const DEVOPTION *DevDModeDefaultDevOption(void)
{
    return &PdModule()->Model.DefaultDevOption;
}

BOOL Prc_ResetDevDMode(DEVDMODE *pBlock, LPVOID pReserved, LPCWSTR pszPrinterName)
{
    if (!pBlock) return FALSE;
    BuildDefaultDevDMode(pBlock, DevDModeDefaultDevOption());
    return TRUE;
}

void Prc_ResetDevOption(DEVOPTION *pDevOption)
{
    if (pDevOption) memcpy(pDevOption, DevDModeDefaultDevOption(), sizeof(*pDevOption));
}

OEMDEV *FindOEMDevPtr(const DEVMODEW *pdm)
{
    return FindOEMDevInDevMode(pdm, (SIZE_T)-1);
}
