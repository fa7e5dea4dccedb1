// The settings image of a new PDEV (see rendsettings.h).
#include "pdbase.h"
#include "control/rendsettings.h"
#include "pdmodule.h"
#include "pdtext.h"

#include <string.h>
#include <vector>

namespace {

// PRINTER_INFO_2 of the printer, or an empty buffer.
std::vector<BYTE> PrinterInfo2(HANDLE hPrinter)
{
    DWORD need = 0;
    GetPrinterW(hPrinter, 2, NULL, 0, &need);
    std::vector<BYTE> buf;
    if (need < sizeof(PRINTER_INFO_2W) || need > (16u << 20))
        return buf;
    buf.resize(need);
    if (!GetPrinterW(hPrinter, 2, buf.data(), need, &need))
        buf.clear();
    return buf;
}

// The private settings inside a DEVMODE when they are whole and valid.
const OEMDEV *ValidOem(const DEVMODEW *pdm)
{
    if (!pdm)
        return NULL;
    const OEMDEV *p = FindOEMDevInDevMode(pdm, (SIZE_T)-1);
    return (p && IsValidOEMDev(p)) ? p : NULL;
}

void TakePublic(DRVDEVMODE *img, const DEVMODEW *pdm)
{
    SIZE_T n = pdm->dmSize < sizeof(DEVMODEW) ? pdm->dmSize : sizeof(DEVMODEW);
    memcpy(&img->dm.dmPublic, pdm, n);
}

}  // namespace

BOOL GetPrinterNameOf(HANDLE hPrinter, LPWSTR pszOut, DWORD cchOut)
{
    std::vector<BYTE> info = PrinterInfo2(hPrinter);
    if (info.empty())
        return FALSE;
    const PRINTER_INFO_2W *pi = (const PRINTER_INFO_2W *)info.data();
    if (!pi->pPrinterName)
        return FALSE;
    PdCopyText(pszOut, cchOut, pi->pPrinterName);
    return TRUE;
}

BOOL BuildRenderSettings(XLPDEV *pdev, HANDLE hPrinter, const DEVMODEW *pdmApp)
{
    DRVDEVMODE *img = pdev->pSettings;
    memset(img, 0, sizeof *img);
    DEVMODEW &pub = img->dm.dmPublic;
    pub.dmSpecVersion = 0x401;
    pub.dmSize = sizeof(DEVMODEW);
    pub.dmDriverExtra = (WORD)(sizeof(OEMDEVMODE) - sizeof(DEVMODEW));
    BuildOEMDevTemplate(&img->dm.oem);
    img->dm.dwSignature = DRVDEVMODE_SIGNATURE;

    // The printer's settings, then the application's when they are valid.
    std::vector<BYTE> info = PrinterInfo2(hPrinter);
    const DEVMODEW *pdmPrinter = info.empty() ? NULL : ((const PRINTER_INFO_2W *)info.data())->pDevMode;
    if (const OEMDEV *p = ValidOem(pdmPrinter)) {
        TakePublic(img, pdmPrinter);
        memcpy(&img->dm.oem, p, sizeof(OEMDEV));
    }
    if (const OEMDEV *p = ValidOem(pdmApp)) {
        TakePublic(img, pdmApp);
        memcpy(&img->dm.oem, p, sizeof(OEMDEV));
    }
    pub.dmSize = sizeof(DEVMODEW);
    pub.dmDriverExtra = (WORD)(sizeof(OEMDEVMODE) - sizeof(DEVMODEW));
    SetOEMDevChecksum(&img->dm.oem);

    // The printer-wide block, or the model's defaults.
    if (ReadPrinterDevDMode(hPrinter, &img->devDMode) != ERROR_SUCCESS)
        BuildDefaultDevDMode(&img->devDMode, &PdModule()->Model.DefaultDevOption);
    return TRUE;
}

BOOL OwnerPerPageListHasTabText(const XLPDEV *)
{
    // The job owner's lists are not read yet: no entry.
    return FALSE;
}
