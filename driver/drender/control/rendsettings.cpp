// The settings image of a new PDEV (see rendsettings.h).
#include "pdbase.h"
#include "control/rendsettings.h"
#include "devmode/devdmode.h"
#include "devmode/sheetrules.h"
#include "feature/feature.h"
#include "feature/paperid.h"
#include "userreg/credstore.h"
#include "zpd/zpdfile.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "iface/pduicore_iface.h"
#include "settings/settingsvc.h"
#include "devmode/devmodecheck.h"
#include "devmode/installed.h"
#include "sheet/paperlists.h"
#include "sheet/wmlists.h"
#include "sheet/formlists.h"
#include "control/overlay.h"

#include <string.h>

namespace {

const SIZE_T kImageSize = sizeof(DRVDEVMODE);
const SIZE_T kPrivateSize = sizeof(OEMDEV);
const SIZE_T kSignatureBytes = 8;  // the signature and the 4 bytes after it

void StampImage(DRVDEVMODE *img)
{
    img->dm.dwSignature = DRVDEVMODE_SIGNATURE;
    SetOEMDevChecksum(&img->dm.oem);
}

// PDUICORE's defaults over the whole image; FALSE when the module or its
// export is missing or what it built is not a valid image.
BOOL ResetFromUiCore(DRVDEVMODE *img, HANDLE hPrinter, LPCWSTR pszPrinterName)
{
    // Loaded for this call only.
    PdSiblingCall<PduicoreApi> uicore(PdModuleHandle());
    if (!uicore)
        return FALSE;
    BOOL ok = FALSE;
    if (PFN__UdcResetSelfDMode pfn = uicore->_UdcResetSelfDMode) {
        DRVDEVMODE *work = (DRVDEVMODE *)GlobalAlloc(GPTR, kImageSize);
        if (work) {
            pfn(work, hPrinter, pszPrinterName);
            StampImage(work);
            ok = CheckDevModeImage(&work->dm.dmPublic);
            if (ok)
                memcpy(img, work, kImageSize);
            GlobalFree(work);
        }
    }
    return ok;
}

LONG ExcelJobCtrlOf(HANDLE hPrinter, const FEATURESET *pfs)
{
    return GetUserExcelJobCtrl(hPrinter, pfs ? pfs->nExcelJobCtrl : 0);
}

// The installed "OpMachine" choice names a machine whose "PrintableWidth"
// property becomes the model's printable width; nothing changes without the
// option, the machine or the property.
void RefreshPrintableWidth(FEATURESET *pfs, const DEVOPTIONITEM *pTable, const DEVOPTION *pDevOption)
{
    if (!pfs || !pTable || !pDevOption || !pfs->pMachineInfo)
        return;
    const CHAR *choice = NULL;
    for (const DEVOPTIONITEM *o = pTable; o->szKeyword[0] && !choice; o++) {
        if (!PdNameEqualI(o->szKeyword, "OpMachine") || o->nIndex < 0 || o->nIndex >= DEVOPTION_MAX_OPTIONS ||
            !o->pChoices)
            continue;
        LONG v = pDevOption->nOptionValue[o->nIndex];
        if (v >= 0 && v < CountOptionRows(o->pChoices, sizeof(OPTROW144)))
            choice = o->pChoices[v].szKeyword;
    }
    if (!choice)
        return;
    PMACHINEINFO machines = pfs->pMachineInfo;
    LONG count = pfs->nMachineInfo;
    for (LONG i = 0; i < count; i++) {
        const MACHINEINFO &m = machines[i];
        size_t nm = PdTextLen(m.szName, sizeof m.szName), nc = PdTextLen(choice, 32);
        size_t n = nm < nc ? nm : nc;
        if (!n || !PdTextEqualI(m.szName, n, choice, n))
            continue;
        for (LONG k = 0; m.pPairs && k < m.nPairs && m.pPairs[k].szKey[0]; k++) {
            if (PdNameEqualNI(m.pPairs[k].szKey, "PrintableWidth", 14)) {
                CHAR value[17];
                PdCopyText(value, sizeof value, m.pPairs[k].szValue, sizeof m.pPairs[k].szValue);
                pfs->nPrintableWidth = ParseIntA(value);
                return;
            }
        }
        return;
    }
}

// N-up as the binding rules see it: 0 when N-up is off.
int NupCode(const OEMDEV *p)
{
    return p->bNup ? p->nNup : 0;
}

// Left or right binding against top binding for orientation o (1 portrait).
void ReaimBindingEdge(OEMDEV *p, int o)
{
    int b = p->nBinding;
    if (b == OEMDEV_BIND_AUTO)
        return;
    BOOL upright;
    if (!p->bNup || p->nNup == 2 || p->nNup == 4 || p->nNup == 5)
        upright = TRUE;
    else if (p->nNup == OEMDEV_NUP_2UP || p->nNup == OEMDEV_NUP_6UP)
        upright = FALSE;
    else
        return;
    BOOL portrait = o == OEMDEV_ORIENT_PORTRAIT;
    BOOL sideToTop = upright ? !portrait : portrait;
    if (sideToTop && (b == OEMDEV_BIND_LEFT || b == OEMDEV_BIND_RIGHT))
        p->nBinding = OEMDEV_BIND_TOP;
    else if (!sideToTop && b == OEMDEV_BIND_TOP)
        p->nBinding = OEMDEV_BIND_LEFT;
}

// The four-position scheme: long-edge or short-edge pair for the public
// duplex code d.
void AimFourPosition(OEMDEV *p, int d)
{
    if (d != DMDUP_VERTICAL && d != DMDUP_HORIZONTAL)
        return;
    int nup = NupCode(p);
    if (nup >= OEMDEV_NUP_POSTER_FIRST && nup <= OEMDEV_NUP_POSTER_LAST)
        nup = 0;
    if (nup == 6 || nup > OEMDEV_NUP_POSTER_LAST)
        return;
    BOOL turnedNup = nup == OEMDEV_NUP_2UP || nup == OEMDEV_NUP_6UP;
    BOOL upright = (p->nOrientation == OEMDEV_ORIENT_PORTRAIT) != turnedNup;
    int first = d == DMDUP_VERTICAL ? (upright ? 0 : 2) : (upright ? 6 : 4);
    if (p->nBinding != first && p->nBinding != first + 1)
        p->nBinding = (BYTE)first;
}

BOOL IsExcelHost(const OEMDEV *p)
{
    WCHAR name[16];
    memcpy(name, p->szAppName, sizeof name);
    return IsSpreadsheetAppName(name);
}

void MergeDuplex(OEMDEV *p, const DEVMODEW *a, const FEATURESET *pfs, BOOL excelHost)
{
    BOOL fourBind = pfs && pfs->caps.bBindingEdge;
    BOOL deviceBinds = IsBindingFollowsOrient(pfs, p);
    if (excelHost) {
        if (deviceBinds)
            ReaimBindingEdge(p, p->nOrientation);
        return;
    }
    int d = (a->dmDuplex == DMDUP_VERTICAL || a->dmDuplex == DMDUP_HORIZONTAL) ? 2 : 1;
    if (deviceBinds) {
        if (d == 1)
            p->nDuplex = OEMDEV_DUPLEX_SIMPLEX;
        else
            ReaimBindingEdge(p, a->dmOrientation);
        return;
    }
    if (p->nDuplex == OEMDEV_DUPLEX_BOOKLET)
        return;  // the driver composes the booklet
    p->nDuplex = (BYTE)d;
    if (fourBind)
        AimFourPosition(p, a->dmDuplex);
    else if (d == 2)
        MergeCmnDuplexBinding(pfs, p, a->dmDuplex, a->dmOrientation);
}

}  // namespace

BOOL CheckDevModeImage(const DEVMODEW *pdm)
{
    // The bytes the DEVMODE declares (the spooler's and the engine's DEVMODEs
    // hold them).
    return pdm && CheckDrvDevModeForRenderer(pdm, (SIZE_T)pdm->dmSize + pdm->dmDriverExtra);
}

BOOL LoadPrinterDevModeImage(DRVDEVMODE *img, HANDLE hPrinter, LPCWSTR pszPrinterName)
{
    if (!img) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    memset(img, 0, kImageSize);
    // The printer's DEVMODE, at most the image's size of it.
    BOOL printerValid =
        GetPrinterField(hPrinter, img, (DWORD)kImageSize, PRNFIELD_DEVMODE) && CheckDevModeImage(&img->dm.dmPublic);
    if (printerValid && ReadPrinterDevDMode(hPrinter, &img->devDMode) == ERROR_SUCCESS)
        return TRUE;
    if (ResetFromUiCore(img, hPrinter, pszPrinterName))
        return TRUE;
    if (printerValid) {
        // Only the printer-wide block is missing: the model's own.
        BuildDefaultDevDMode(&img->devDMode, &PdModule()->Model.DefaultDevOption);
        StampImage(img);
        return TRUE;
    }
    memset(img, 0, kImageSize);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
}

BOOL SavePrinterDevBlock(HANDLE hPrinter, const DRVDEVMODE *img)
{
    return img && WritePrinterDevDMode(hPrinter, &img->devDMode) == ERROR_SUCCESS;
}

BOOL BuildRenderSettings(DRVDEVMODE *pTarget, const DEVMODEW *pdmApp, HANDLE hPrinter, LPCWSTR pszPrinterName,
                         DWORD dwFlags, SETTINGCUTS *pCuts)
{
    if (pCuts)
        memset(pCuts, 0, sizeof *pCuts);
    DRVDEVMODE *work = (DRVDEVMODE *)GlobalAlloc(GPTR, kImageSize);
    if (!work) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (!LoadPrinterDevModeImage(work, hPrinter, pszPrinterName)) {
        GlobalFree(work);
        return FALSE;
    }
    BOOL rejected = FALSE;
    if ((dwFlags & (RENDSET_MERGE_APP | RENDSET_MERGE_APP2)) && pdmApp) {
        if (CheckDevModeImage(pdmApp)) {
            const OEMDEVMODE *app = (const OEMDEVMODE *)pdmApp;
            memcpy(&work->dm.oem, &app->oem, kPrivateSize);
            memcpy(&work->dm.dwSignature, &app->dwSignature, kSignatureBytes);
        } else {
            rejected = TRUE;
        }
        MergePublicFields(work, pdmApp, hPrinter, pszPrinterName);
    }
    // What the steps below take away is noted against the settings as
    // they came.
    OEMDEV *came = pCuts ? (OEMDEV *)GlobalAlloc(GMEM_FIXED, sizeof(OEMDEV)) : NULL;
    if (came)
        memcpy(came, &work->dm.oem, sizeof(OEMDEV));
    // Whatever way the settings came (the stored default, an application's
    // DEVMODE, a settings file stored earlier), the job asks for no tray or
    // option the printer's configuration does not have: the document's
    // tray becomes the automatic one, a cover's the body's, and so on.
    BOOL kept =
        KeepToInstalledOptions(&work->dm.oem, DescFeatureSet(), DescDevOptionTable(), &work->devDMode.DevOption);
    // A custom paper or a spooler form named by its id is the one the
    // printer has under that id now, at its size now, or the default paper
    // when it has none: the paper the document pages show for the record.
    if (KeepToPrinterPapers(&PdModule()->Model, &work->dm.oem, hPrinter, pszPrinterName, &work->devDMode.DevOption))
        kept = TRUE;
    if (kept)
        UpdatePublicFields(work, pszPrinterName);
    // The watermark is the one of its identity in the job owner's lists as
    // they stand now (edited or moved since), and none when the lists no
    // longer hold it: the watermark the Watermark/Overlay page shows.
    if (work->dm.oem.bWmk) {
        HKEY hUser = NULL;
        OpenJobOwnerPrinterKey(pszPrinterName, &hUser);
        KeepToPrinterWatermarks(&work->dm.oem, hPrinter, hUser);
        if (hUser)
            RegCloseKey(hUser);
    }
    // The overlay form, on a model that keeps its forms as files here, is
    // the one of its file name in the job owner's list as it stands now
    // (moved up by a form deleted before it, or made again), and none when
    // the list no longer holds it: the form the Watermark/Overlay page
    // shows, never the one that took its place.
    const FEATURESET *fs = DescFeatureSet();
    if (work->dm.oem.bOverlay && fs && fs->caps.bOverlay_DlgType) {
        HKEY hUser = NULL;
        OpenJobOwnerPrinterKey(pszPrinterName, &hUser);
        if (hUser) {
            KeepToPrinterForms(&work->dm.oem, hUser);
            RegCloseKey(hUser);
        }
    }
    if (came) {
        NoteInstalledCuts(came, &work->dm.oem, pCuts);
        NotePaperCuts(came, &work->dm.oem, pCuts);
        NoteListCuts(came, &work->dm.oem, pCuts);
        GlobalFree(came);
    }
    if (dwFlags & RENDSET_SAVE_DEVBLOCK)
        SavePrinterDevBlock(hPrinter, work);
    if (pTarget) {
        if (dwFlags & RENDSET_COPY_PARTS) {
            memcpy(&pTarget->dm.dmPublic, &work->dm.dmPublic, sizeof(DEVMODEW));
            if (!rejected) {
                memcpy(&pTarget->dm.oem, &work->dm.oem, kPrivateSize);
                memcpy(&pTarget->dm.dwSignature, &work->dm.dwSignature, kSignatureBytes);
            }
        }
        if (dwFlags & RENDSET_COPY_ALL)
            memcpy(pTarget, work, kImageSize);
        SetOEMDevChecksum(&pTarget->dm.oem);
    }
    GlobalFree(work);
    return TRUE;
}

void MergePublicFields(DRVDEVMODE *img, const DEVMODEW *pdmApp, HANDLE hPrinter, LPCWSTR pszPrinterName)
{
    FEATURESET *pfs = DescFeatureSet();
    MergePublicFieldsWith(img, pdmApp, pszPrinterName, pfs, DescDevOptionTable(), ExcelJobCtrlOf(hPrinter, pfs));
}

void UpdatePublicFields(DRVDEVMODE *img, LPCWSTR pszPrinterName)
{
    UpdatePublicFieldsWith(img, pszPrinterName, DescFeatureSet());
}

void MergePublicFieldsWith(DRVDEVMODE *img, const DEVMODEW *a, LPCWSTR pszPrinterName, FEATURESET *pfs,
                           const DEVOPTIONITEM *pDevOptTable, LONG nExcelJobCtrl)
{
    if (!img || !a)
        return;
    OEMDEV *p = &img->dm.oem;
    const DWORD f = a->dmFields;
    if ((f & DM_ORIENTATION) && (a->dmOrientation == DMORIENT_PORTRAIT || a->dmOrientation == DMORIENT_LANDSCAPE))
        p->nOrientation = (BYTE)a->dmOrientation;
    if ((f & DM_PAPERSIZE) && (a->dmPaperSize != p->nPaperSize || a->dmPaperSize == OEMDEV_PAPER_USER)) {
        if (const PAPERSIZEITEM *row = FindPaperRow(pfs, a->dmPaperSize)) {
            LONG cx = row->nPaperWidth, cy = row->nPaperLength;
            if (a->dmPaperSize == OEMDEV_PAPER_USER) {
                RefreshPrintableWidth(pfs, pDevOptTable, &img->devDMode.DevOption);
                cx = a->dmPaperWidth;
                if (pfs->caps.nCustomPaperType == 2 && pfs->nPrintableWidth > 0 && cx > pfs->nPrintableWidth)
                    cx = pfs->nPrintableWidth;
                cy = a->dmPaperLength;
            }
            p->nPaperSize = a->dmPaperSize;
            p->sizPaper.cx = (SHORT)cx;
            p->sizPaper.cy = (SHORT)cy;
            p->rcMargin.left = (SHORT)row->rcPaperMargin.left;
            p->rcMargin.top = (SHORT)row->rcPaperMargin.top;
            p->rcMargin.right = (SHORT)row->rcPaperMargin.right;
            p->rcMargin.bottom = (SHORT)row->rcPaperMargin.bottom;
        }
    }
    if ((f & DM_MEDIATYPE) && pfs && FindOptionRowById(pfs->pMediaType, (LONG)a->dmMediaType))
        p->nMediaType = (SHORT)a->dmMediaType;
    if (f & DM_COPIES) {
        LONG max = pfs ? pfs->nCopiesMax : 1;
        LONG c = a->dmCopies;
        if (p->bCollate) {
            LONG n = c < max ? c : max;
            p->nCopies = (WORD)(n > 0 ? n : 1);
        } else {
            p->nCopies = (WORD)((c >= 1 && c <= max) ? c : 1);
        }
    }
    if ((f & DM_DEFAULTSOURCE) && pfs && FindOptionRowById(pfs->pInTray, a->dmDefaultSource))
        p->nDefaultSource = a->dmDefaultSource;
    BOOL excelHost = nExcelJobCtrl == 1 && IsExcelHost(p);
    if ((f & DM_DUPLEX) || excelHost)
        MergeDuplex(p, a, pfs, excelHost);
    if ((f & (DM_PRINTQUALITY | DM_YRESOLUTION)) && pfs) {
        for (const BYTE *r = (const BYTE *)pfs->pResolution; r;) {
            const RESOLUTIONITEM *row = (const RESOLUTIONITEM *)r;
            if (!row->szKeyword[0])
                break;
            if (row->nResoH == a->dmPrintQuality && row->nResoV == a->dmYResolution) {
                p->nResoH = row->nResoH;
                p->nResoV = row->nResoV;
                p->nResoHV = row->nResoHV;
            }
            if (row->cbSize < sizeof(OPTIONITEM))
                break;
            r += row->cbSize;
        }
    }
    UpdatePublicFieldsWith(img, pszPrinterName, pfs);
}

void UpdatePublicFieldsWith(DRVDEVMODE *img, LPCWSTR pszPrinterName, const FEATURESET *pfs)
{
    if (!img)
        return;
    DEVMODEW &d = img->dm.dmPublic;
    const OEMDEV *p = &img->dm.oem;
    memset(d.dmDeviceName, 0, sizeof d.dmDeviceName);
    if (pszPrinterName) {
        size_t n = 0;
        while (n < CCHDEVICENAME - 1 && pszPrinterName[n] && pszPrinterName[n] != ',')
            ++n;
        memcpy(d.dmDeviceName, pszPrinterName, n * sizeof(WCHAR));
    }
    d.dmOrientation = p->nOrientation;
    d.dmPaperSize = p->nPaperSize;
    d.dmPaperLength = p->sizPaper.cy;
    d.dmPaperWidth = p->sizPaper.cx;
    d.dmScale = 100;
    d.dmCopies = (SHORT)p->nCopies;
    d.dmDefaultSource = p->nDefaultSource;
    d.dmPrintQuality = p->nResoH;
    d.dmColor = (pfs && pfs->byDmColor == 2) ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    if (d.dmFields & DM_DUPLEX)
        UpdateCmnDuplex(pfs, &d, p, NULL);
    d.dmYResolution = p->nResoV;
    d.dmTTOption = DMTT_BITMAP;
    d.dmICMMethod = 1;
    d.dmMediaType = (DWORD)p->nMediaType;
    d.dmICMIntent = 2;
    if (const PAPERSIZEITEM *row = FindPaperRow(pfs, p->nPaperSize)) {
        WCHAR name[ARRAYSIZE(row->szName)];
        memcpy(name, row->szName, sizeof name);  // rows are byte-packed
        memset(d.dmFormName, 0, sizeof d.dmFormName);
        PdCopyText(d.dmFormName, CCHFORMNAME, name, ARRAYSIZE(name));
    }
}

BOOL GetPrinterNameOf(HANDLE hPrinter, LPWSTR pszOut, DWORD cchOut)
{
    return cchOut && GetPrinterField(hPrinter, pszOut, cchOut * sizeof(WCHAR), PRNFIELD_NAME);
}
