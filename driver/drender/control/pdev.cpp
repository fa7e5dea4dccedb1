// The PDEV's life: DrvEnablePDEV with the GDIINFO and DEVINFO it hands the
// graphics engine, DrvCompletePDEV, DrvResetPDEV and DrvDisablePDEV.
#include "pdbase.h"
#include "control/ddihandlers.h"
#include "control/jobseq.h"
#include "control/rendsettings.h"
#include "control/xlcontrol.h"
#include "pdtext.h"
#include "system/sysquery.h"

#include <string.h>
#include <vector>

namespace {

const WCHAR kFontModule[] = WSTR("PDXLFONT.DLL");
const size_t kNameChars = 259;   // names kept in the PDEV, without the terminator

// The built-in halftone info handed to the graphics engine.
void BuiltinHalftoneInfo(DEVHTINFO *p)
{
    memset(p, 0, sizeof *p);
    p->HTFlags = HT_FLAG_HAS_BLACK_DYE;
    p->HTPatternSize = 7;
    p->DevPelsDPI = 0;
    COLORINFO &c = p->ColorInfo;
    c.Red = {6810, 3050, 0};
    c.Green = {2260, 6550, 0};
    c.Blue = {1810, 500, 0};
    c.Cyan = {2000, 2450, 0};
    c.Magenta = {5210, 2100, 0};
    c.Yellow = {4750, 5100, 0};
    c.AlignmentWhite = {3324, 3474, 10000};
    c.RedGamma = c.GreenGamma = c.BlueGamma = 10000;
    c.MagentaInCyanDye = 1422;
    c.YellowInCyanDye = 952;
    c.CyanInMagentaDye = 787;
    c.YellowInMagentaDye = 495;
    c.CyanInYellowDye = 324;
    c.MagentaInYellowDye = 248;
}

void BuiltinColorAdjustment(COLORADJUSTMENT *p)
{
    memset(p, 0, sizeof *p);
    p->caSize = sizeof(COLORADJUSTMENT);
    p->caRedGamma = p->caGreenGamma = p->caBlueGamma = 10000;
    p->caReferenceBlack = 0;
    p->caReferenceWhite = 10000;
}

void SetFont(LOGFONTW *lf, LONG height, BYTE charset, BYTE pitchFamily, LPCWSTR face)
{
    memset(lf, 0, sizeof *lf);
    lf->lfHeight = height;
    lf->lfWeight = FW_NORMAL;
    lf->lfCharSet = charset;
    lf->lfOutPrecision = 2;
    lf->lfClipPrecision = 1;
    lf->lfQuality = 0;
    lf->lfPitchAndFamily = pitchFamily;
    PdCopyText(lf->lfFaceName, LF_FACESIZE, face);
}

// The driver folder of the printer's driver (its path up to and including
// the last backslash) with the resident-font module's name; FALSE when the
// driver information cannot be read.
bool FontModulePath(HANDLE hPrinter, WCHAR *out, DWORD cch)
{
    DWORD need = 0;
    GetPrinterDriverW(hPrinter, NULL, 2, NULL, 0, &need);
    if (need < sizeof(DRIVER_INFO_2W) || need > (16u << 20))
        return false;
    std::vector<BYTE> buf(need);
    if (!GetPrinterDriverW(hPrinter, NULL, 2, buf.data(), need, &need))
        return false;
    const DRIVER_INFO_2W *di = (const DRIVER_INFO_2W *)buf.data();
    if (!di->pDriverPath)
        return false;
    size_t len = PdTextLen(di->pDriverPath, MAX_PATH), cut = 0;
    for (size_t i = 0; i < len; i++)
        if (di->pDriverPath[i] == '\\')
            cut = i + 1;
    size_t nameLen = PdTextLen(kFontModule, MAX_PATH);
    if (cut + nameLen + 1 > cch)
        return false;
    memcpy(out, di->pDriverPath, cut * sizeof(WCHAR));
    memcpy(out + cut, kFontModule, (nameLen + 1) * sizeof(WCHAR));
    return true;
}

// Fails the enable: frees what exists and keeps the reason as last error.
DHPDEV FailEnable(XLPDEV *pdev, DWORD err)
{
    if (pdev) {
        if (pdev->hpal)
            EngDeletePalette(pdev->hpal);
        if (pdev->hFontModule)
            EngFreeModule(pdev->hFontModule);
        if (pdev->pRun)
            ResetPDEVEvent(pdev, pdev->pSettings, XLEVENT_PDEV_DISABLED);
        FreePdevRecord(pdev);
    }
    ReleaseDescriptionRef();
    SetLastError(err ? err : ERROR_INVALID_PARAMETER);
    return NULL;
}

}  // namespace

void FillGdiInfo(const XLPDEV *pdev, GDIINFO *gi)
{
    memset(gi, 0, sizeof *gi);
    const bool portrait = pdev->nPortrait == 1;
    const LONG dpiA = portrait ? pdev->nResX : pdev->nResY;
    const LONG dpiB = portrait ? pdev->nResY : pdev->nResX;
    const PAGEGEOMETRY &g = pdev->geomOut;
    gi->ulVersion = 0x400;
    gi->ulTechnology = DT_RASPRINTER;
    gi->ulHorzSize = (ULONG)(g.cxPrintable / 10);
    gi->ulVertSize = (ULONG)(g.cyPrintable / 10);
    gi->ulHorzRes = (ULONG)g.cxPrintableDots;
    gi->ulVertRes = (ULONG)g.cyPrintableDots;
    // The printable-width limit of the model, along the device's width axis.
    const FEATURESET *pfs = pdev->pRun ? pdev->pRun->pFeatureSet : NULL;
    if (pfs && (pfs->caps.nCustomPaperType == 2 || pfs->caps.nCustomPaperType == 3)) {
        LONG limit = pfs->nPrintableWidth;
        LONG extent = portrait ? g.cxPrintable : g.cyPrintable;
        if (limit > 0 && extent >= limit) {
            ULONG mm = (ULONG)(limit / 10), dots = (ULONG)TenthsToDots(limit, dpiA);
            if (portrait)
                gi->ulHorzSize = mm, gi->ulHorzRes = dots;
            else
                gi->ulVertSize = mm, gi->ulVertRes = dots;
        }
    }
    gi->cBitsPixel = 24;
    gi->cPlanes = 1;
    gi->ulNumColors = 0xFFFFFF;
    gi->flRaster = 0;
    gi->ulLogPixelsX = (ULONG)dpiA;
    gi->ulLogPixelsY = (ULONG)dpiB;
    gi->flTextCaps = TC_OP_CHARACTER | TC_CR_90 | TC_CR_ANY | TC_IA_ABLE;
    gi->ulAspectX = (ULONG)dpiA;
    gi->ulAspectY = (ULONG)dpiB;
    gi->ulAspectXY = (ULONG)pdev->nResXY;
    gi->xStyleStep = 1;
    gi->yStyleStep = 1;
    gi->denStyleStep = dpiA / 50;
    gi->ptlPhysOffset.x = g.xMarginDots;
    gi->ptlPhysOffset.y = g.yMarginDots;
    gi->szlPhysSize.cx = g.cxPaperDots;
    gi->szlPhysSize.cy = g.cyPaperDots;
    gi->ulNumPalReg = 0;
    gi->ciDevice = pdev->htInfo.ColorInfo;
    gi->ulDevicePelsDPI = pdev->htInfo.DevPelsDPI;
    gi->ulPrimaryOrder = 0;
    gi->ulHTPatternSize = pdev->htInfo.HTPatternSize;
    gi->ulHTOutputFormat = HT_FORMAT_24BPP;
    gi->flHTFlags = HT_FLAG_HAS_BLACK_DYE;
}

void FillDevInfo(const XLPDEV *pdev, DEVINFO *di)
{
    memset(di, 0, sizeof *di);
    FLONG caps = GCAPS_BEZIERS | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE | GCAPS_OPAQUERECT;
    if (pdev->fHorizStrike & 1)
        caps |= GCAPS_HORIZSTRIKE;
    if (pdev->pSettings->devDMode.DevOption.nEMFSpool == 0) {
        caps |= GCAPS_DONTJOURNAL;
        const OEMDEV *oem = PdevOem(pdev);
        if (IsNt6OrLater() && (oem->bWmk || (oem->CoverMFP.bUsePerPageSet && OwnerPerPageListHasTabText(pdev))))
            caps &= ~(FLONG)GCAPS_DONTJOURNAL;
    }
    di->flGraphicsCaps = caps;
    di->lfDefaultFont = pdev->lfDefault;
    di->lfAnsiVarFont = pdev->lfAnsiVar;
    di->lfAnsiFixFont = pdev->lfAnsiFixed;
    di->cFonts = pdev->cDevFonts;
    di->iDitherFormat = BMF_24BPP;
    di->cxDither = 0;
    di->cyDither = 0;
    di->hpalDefault = pdev->hpal;
    di->flGraphicsCaps2 = 0;
}

DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF *phsurfPatterns, ULONG cjCaps,
                              ULONG *pdevcaps, ULONG cjDevInfo, DEVINFO *pdi, HDEV hdev, LPWSTR pwszDeviceName,
                              HANDLE hDriver)
{
    (void)hdev;
    (void)pwszDeviceName;
    // The description context and the printer's name.
    if (!AddDescriptionRef())
        return NULL;   // the last error tells why
    WCHAR printerName[260];
    if (!GetPrinterNameOf(hDriver, printerName, 260)) {
        DWORD err = GetLastError();
        return FailEnable(NULL, err ? err : ERROR_INVALID_PRINTER_NAME);
    }
    // The record.
    XLPDEV *pdev = NewPdevRecord();
    if (!pdev)
        return FailEnable(NULL, ERROR_NOT_ENOUGH_MEMORY);
    XLRUN *run = pdev->pRun;
    run->pFeatureSet = DescFeatureSet();
    run->pDevOptionTable = DescDevOptionTable();
    run->wDefaultPaperId = DescDefaultPaperId();
    // The settings image.
    if (!BuildRenderSettings(pdev->pSettings, pdm, hDriver, printerName, RENDSET_PDEV, &run->cuts)) {
        DWORD err = GetLastError();
        return FailEnable(pdev, err ? err : ERROR_INVALID_PARAMETER);
    }
    // Device constants.
    SetDeviceConstants(pdev);
    // Names, page and band parameters.
    memset(pdev->szPrinterName, 0, offsetof(XLPDEV, abGSCache) - 8 - offsetof(XLPDEV, szPrinterName));
    PdCopyText(pdev->szPrinterName, kNameChars + 1, printerName);
    if (pwszLogAddress)
        PdCopyText(pdev->szLogAddress, kNameChars + 1, pwszLogAddress);
    pdev->hPrinter = hDriver;
    // A page that leaves nothing to print inside the printer's margins
    // has no surface: the settings are refused (the settings module
    // refuses them with the same check before it stores them).
    if (!CheckPrintablePage(run->pFeatureSet, PdevOem(pdev), pdev->nOrientation, NULL))
        return FailEnable(pdev, ERROR_INVALID_PARAMETER);
    SetPdevGeometry(pdev, pdev->nOrientation);
    const OEMDEV *oem = PdevOem(pdev);
    LONG flags = pdev->nOrientation == OEMDEV_ORIENT_PORTRAIT ? XLBAND_PORTRAIT
                 : oem->bLandscape270                         ? XLBAND_LANDSCAPE_270
                                                              : XLBAND_LANDSCAPE;
    const LONG params[6] = {1, 1, 4, 1, flags, 0};
    memcpy(pdev->anBandParams, params, sizeof params);
    // Default fonts: 12 points at the horizontal resolution.
    LONG height = -((pdev->nResX * 12 + 71) / 72);
    SetFont(&pdev->lfDefault, height, SHIFTJIS_CHARSET, 17,
            WSTR("\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"));
    SetFont(&pdev->lfAnsiVar, height, ANSI_CHARSET, 34, WSTR("Helvetica"));
    SetFont(&pdev->lfAnsiFixed, height, ANSI_CHARSET, 49, WSTR("Courier"));
    // The resident-font module from the driver folder.
    if (pdev->dwDevFlags & XLDEV_FONT_MODULE) {
        WCHAR path[MAX_PATH];
        if (!FontModulePath(hDriver, path, MAX_PATH))
            return FailEnable(pdev, ERROR_UNKNOWN_PRINTER_DRIVER);
        pdev->hFontModule = EngLoadModule(path);
        if (!pdev->hFontModule) {
            DWORD err = GetLastError();
            return FailEnable(pdev, err ? err : ERROR_MOD_NOT_FOUND);
        }
    }
    // The record's own block, kept once the names and page area it lies in
    // are cleared; the default palette.
    pdev->pSelf = pdev;
    pdev->hpal = EngCreatePalette(pdev->nColorKind == XLPDEV_COLOR_RGB ? PAL_RGB : PAL_BGR, 0, NULL, 0, 0, 0);
    if (!pdev->hpal)
        return FailEnable(pdev, ERROR_NOT_ENOUGH_MEMORY);
    // Counters, copies and halftone data.
    pdev->nPortrait = pdev->nOrientation;
    pdev->nResXCopy = pdev->nResX;
    pdev->nResYCopy = pdev->nResY;
    pdev->nResXYCopy = pdev->nResXY;
    pdev->nCopiesCopy = pdev->nCopies;
    pdev->htCells1.dwKind = 3;
    memcpy(pdev->htCells1.abTable, g_abThreshold8x8, sizeof g_abThreshold8x8);
    pdev->htCells2 = pdev->htCells1;
    BuiltinHalftoneInfo(&pdev->htInfo);
    BuiltinColorAdjustment(&pdev->ca);
    // The encoder and the command file told of the new PDEV.
    if (!ResetPDEVEvent(pdev, pdev->pSettings, XLEVENT_PDEV_ENABLED))
        return FailEnable(pdev, ERROR_NOT_ENOUGH_MEMORY);
    // The resident-font table of the private settings; no device fonts
    // are reported.
    LoadDevFonts(&pdev->pRun->devFonts, pdev->hFontModule, (BYTE)OEMDevDeviceFonts(PdevOem(pdev)));
    pdev->cDevFonts = 0;
    pdev->fHorizStrike = 0;
    // GDIINFO and DEVINFO into the caller's buffers.
    if (pdevcaps && cjCaps) {
        GDIINFO gi;
        FillGdiInfo(pdev, &gi);
        memset(pdevcaps, 0, cjCaps);
        memcpy(pdevcaps, &gi, cjCaps < sizeof gi ? cjCaps : sizeof gi);
    }
    if (pdi && cjDevInfo) {
        DEVINFO di;
        FillDevInfo(pdev, &di);
        memset(pdi, 0, cjDevInfo);
        memcpy(pdi, &di, cjDevInfo < sizeof di ? cjDevInfo : sizeof di);
    }
    if (phsurfPatterns && cPat)
        memset(phsurfPatterns, 0, cPat * sizeof(HSURF));
    return (DHPDEV)pdev;
}

VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev)
{
    XLPDEV *pdev = (XLPDEV *)dhpdev;
    if (!IsValidPDEV(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    pdev->hdev = hdev;
}

VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev)
{
    XLPDEV *pdev = (XLPDEV *)dhpdev;
    if (!IsValidPDEV(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    ResetPDEVEvent(pdev, pdev->pSettings, XLEVENT_PDEV_DISABLED);
    // A form file still held (the PDEV a ResetDC replaced inside a form's
    // document) is closed: the core hands it to the new PDEV at the next
    // page start, and an open handle would keep it from being opened.
    if (pdev->hFormFile != -1 && pdev->hFormFile != 0) {
        CloseHandle((HANDLE)(ULONG_PTR)pdev->hFormFile);
        pdev->hFormFile = -1;
    }
    FreeDevFonts(&pdev->pRun->devFonts);
    if (pdev->hpal)
        EngDeletePalette(pdev->hpal);
    if (pdev->hFontModule)
        EngFreeModule(pdev->hFontModule);
    FreePdevRecord(pdev);
    ReleaseDescriptionRef();
}

BOOL APIENTRY DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew)
{
    XLPDEV *pOld = (XLPDEV *)dhpdevOld, *pNew = (XLPDEV *)dhpdevNew;
    if (!IsValidPDEV(pOld) || !IsValidPDEV(pNew)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pOld->fJob & XLJOB_PAGE_OPEN)
        EndSequencedPage(pOld);
    TransferJobState(pOld, pNew);
    FlushSpoolData(pOld);
    pNew->fJob = pOld->fJob;
    pNew->anPageCount[1] = pOld->anPageCount[1];
    pNew->anPageCount[2] = pOld->anPageCount[2];
    PdCopyText(pNew->szLogAddress, kNameChars + 1, pOld->szLogAddress, 260);
    if (pOld->szDocName[0])
        PdCopyText(pNew->szDocName, kNameChars + 1, pOld->szDocName, 260);
    if (pOld->szSpareName[0])
        PdCopyText(pNew->szSpareName, kNameChars + 1, pOld->szSpareName, 260);
    if (pOld->nJobId)
        pNew->nJobId = pOld->nJobId;
    pNew->nJobIdKept = pOld->nJobIdKept;
    pNew->bSessionStarted = pOld->bSessionStarted;
    pNew->pPerPageList = pOld->pPerPageList;
    pOld->pPerPageList = NULL;
    return TRUE;
}
