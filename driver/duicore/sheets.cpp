// The document and printer property sheets: the PROPSHEETUI reasons of
// DrvDocumentPropertySheets and DrvDevicePropertySheets, and
// PrinterProperties.
#include "pdbase.h"
#include "iface/pduicore_iface.h"
#include "sheetstate.h"
#include "acquire.h"
#include "envelope.h"
#include "printauth.h"
#include "printinit.h"
#include "uicore.h"
#include "uientry.h"
#include "pdmodule.h"
#include "feature/featureset.h"
#include <compstui.h>
#include <string.h>

namespace {

const DWORD kCompstuiPrinterIcon = 64062;
const WORD kCompstuiPrinterTitle = 64717;
const WORD kHeaderFlags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
// The same bit that CreateSheetState tests in a printer header's Flags; when set, the state's
// bPermission becomes 0.
const DWORD kDspNoPermission = 0x1;
const DWORD kDsprintUpdate = 2;

// The pages' resource module, loaded for the sheet.
void LoadPageResources(CORESHEET *s)
{
    HMODULE h = LoadSiblingLibrary(PdModuleHandle(), WSTR("PDDLGRES.DLL"));
    // Handle values up to 32 count as load errors, so the state keeps no module and its page
    // entries stay unmarked.
    if ((ULONG_PTR)h <= 32)
        return;
    // The state owns this one reference and the page entries only borrow it. It is freed on
    // DESTROY, or by FinishInit when a page is refused.
    s->hDlgRes = h;
    for (DWORD i = 0; i < s->nPages; i++) {
        s->Pages[i].hResModule = h;
        s->Pages[i].dwFlags |= SHEETPAGE_HASRES;
    }
}

// The installed options asked of the device when the sheet opens; TRUE
// when the device answered and an option or a tray moved.
BOOL AcquireForSheet(CORESHEET *s)
{
    // The record is cleared before any early return, so bAcquired stays 0 unless the device really
    // answered.
    DEVACQINFO &info = PagesView(s)->AcqInfo;
    memset(&info, 0, sizeof info);
    DEVOPTION &live = s->Live.devDMode.DevOption;
    if (!live.bAutoAcquisition)
        return FALSE;
    HMODULE dev = LoadDevDep();
    if (!dev)
        return FALSE;
    // The acquisition works on a copy, so a failed query leaves the live options as they were.
    DEVOPTION copy;
    memcpy(&copy, &live, sizeof copy);
    ACQTABLES tables;
    GetModuleAcqTables(&tables);
    BOOL options = FALSE, trays = FALSE;
    BOOL moved = FALSE;
    if (AcquireDeviceOptions(TRUE, dev, s->szPrinterName, &tables, LoadUIProc(), &copy, &options, &trays) ==
        ACQ_DONE) {
        info.bAcquired = 1;
        info.nCount = copy.nOptionCount;
        memcpy(info.nValue, copy.nOptionValue, sizeof info.nValue);
        memcpy(info.Trays, copy.TrayInfo, sizeof info.Trays);
        moved = options || trays;
        // A document sheet takes over the answer even when nothing moved; the printer sheet
        // replaces its options only when an option or a tray did.
        if (s->nSheetMode != SHEETMODE_DEVICE || moved)
            memcpy(&live, &copy, sizeof live);
    }
    FreeLibrary(dev);
    return moved;
}

void BroadcastDevModeChange(LPCWSTR pszPrinterName)
{
    // SendMessageW returns only after the receiving windows have handled the message, so the
    // caller's name needs to stay valid just for this call.
    SendMessageW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, (LPARAM)pszPrinterName);
}

// The reasons both sheets answer alike; -2 for one they do not share.
LONG CommonReason(PROPSHEETUI_INFO *pInfo, LPARAM lParam, CORESHEET *s, LPWSTR pszTitle)
{
    switch (pInfo->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        PROPSHEETUI_INFO_HEADER *h = (PROPSHEETUI_INFO_HEADER *)lParam;
        if (!h)
            return -1;
        h->Flags = kHeaderFlags;
        h->pTitle = pszTitle;
        h->hInst = (HINSTANCE)PdModuleHandle();
        h->IconID = kCompstuiPrinterIcon;
        return 1;
    }
    // The module and the context must be released first, because their handles lie in the block
    // that DestroySheetState frees with its heap. UserData is zeroed so that CheckedSheetState
    // turns down a later reason.
    case PROPSHEETUI_REASON_DESTROY:
        if (s->hDlgRes)
            FreeLibrary(s->hDlgRes);
        if (s->hActCtx)
            ReleaseActCtx(s->hActCtx);
        pInfo->UserData = 0;
        DestroySheetState(s);
        return 1;
    default:
        // Kept apart from -1, which is already a failure here; both callers turn it into -1 for
        // compstui.
        return -2;
    }
}

// The pages through compstui; a refused page ends the sheet's state.
LONG FinishInit(PROPSHEETUI_INFO *pInfo, CORESHEET *s)
{
    // On a refusal UserData was never set, so no later reason could find the state: everything it
    // holds is released here. AddSheetPages stores the activation context even when it fails.
    if (!AddSheetPages(s, pInfo)) {
        if (s->hDlgRes)
            FreeLibrary(s->hDlgRes);
        if (s->hActCtx)
            ReleaseActCtx(s->hActCtx);
        DestroySheetState(s);
        return -1;
    }
    pInfo->Result = 0;
    pInfo->UserData = (ULONG_PTR)s;
    return 1;
}

// A printer that missed its installation event is initialised the first
// time one of its sheets opens (the printing preferences or the printer
// sheet, whichever comes first; once per printer).
void InitializeMissedPrinter(HANDLE hPrinter, LPCWSTR pszPrinterName)
{
    if (!hPrinter)
        return;
    WCHAR name[260];
    GetPrinterInfo1Name(hPrinter, name, 260);
    // The name read through the handle wins; the header's is only the fallback.
    if (!name[0] && pszPrinterName)
        lstrcpynW(name, pszPrinterName, 260);
    InitializeIfNeeded(name);
}

} // namespace

LONG DocumentPropertiesNoSheet(PDDOCPROPHEADER *dph)
{
    dph->cbOut = DRVDM_TOTAL_SIZE;
    // A size query gets 10,808 as its answer. With an output buffer but neither DM_UPDATE nor
    // DM_COPY, for example fMode 8 (DM_MODIFY alone), the function returns 1 and writes nothing.
    if (dph->fMode == 0 || !dph->pdmOut)
        return DRVDM_TOTAL_SIZE;
    if (dph->fMode & (DM_UPDATE | DM_COPY))
        MergeDrvDevMode((DRVDEVMODE *)dph->pdmOut, dph->pdmIn, dph->hPrinter, dph->pszPrinterName,
                        MERGE_INPUT | MERGE_COPYOUT);
    return 1;
}

// Called without a PROPSHEETUI_INFO, lParam is the header itself and no sheet opens. Otherwise the
// header comes from lParamInit, and lParam belongs to the reason. INIT creates the state and
// leaves it in UserData, where the later reasons find it until DESTROY.
PDEXPORT LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO *pPSUIInfo, LPARAM lParam)
{
    PDDOCPROPHEADER *dph = (PDDOCPROPHEADER *)(pPSUIInfo ? pPSUIInfo->lParamInit : lParam);
    if (!dph)
        return -1;
    if (!pPSUIInfo)
        return DocumentPropertiesNoSheet(dph);
    if (pPSUIInfo->Reason == PROPSHEETUI_REASON_INIT)
        InitializeMissedPrinter(dph->hPrinter, dph->pszPrinterName);
    CORESHEET *s = pPSUIInfo->Reason == PROPSHEETUI_REASON_INIT ? CreateSheetState(SHEETKIND_DOCUMENT, dph)
                                                                : CheckedSheetState(pPSUIInfo->UserData);
    // One test covers both a state that could not be created and a UserData that holds none.
    if (!CheckedSheetState((ULONG_PTR)s))
        return -1;
    // Static, because compstui uses the title pointer after this function has returned.
    static WCHAR s_empty[1] = {0};
    switch (pPSUIInfo->Reason) {
    case PROPSHEETUI_REASON_INIT:
        LoadPageResources(s);
        AcquireForSheet(s);
        return FinishInit(pPSUIInfo, s);
    case PROPSHEETUI_REASON_SET_RESULT: {
        const SETRESULT_INFO *sri = (const SETRESULT_INFO *)lParam;
        if (!sri)
            return -1;
        // After a cancel the caller's buffer stays untouched.
        if (dph->pdmOut && sri->Result == CPSUI_OK && (dph->fMode & (DM_UPDATE | DM_COPY))) {
            UpdateCmnArea(&s->Live, s->hPrinter, dph->pszPrinterName);
            // Only the DEVMODE part goes back to the caller; the printer's own options in
            // Live.devDMode are not written from a document sheet.
            OEMDEVMODE *out = (OEMDEVMODE *)dph->pdmOut;
            memcpy(&out->dmPublic, &s->Live.dm.dmPublic, sizeof(DEVMODEW));
            memcpy(&out->oem, &s->Live.dm.oem, sizeof(OEMDEV));
            out->dwSignature = s->Live.dm.dwSignature;
            memcpy(out->dmReserved2, s->Live.dm.dmReserved2, sizeof out->dmReserved2);
            // Must follow the copy of the OEMDEV, which would overwrite a checksum set earlier.
            SetOEMDevChecksum(&out->oem);
        }
        pPSUIInfo->Result = (ULONG_PTR)sri->Result;
        return 1;
    }
    default: {
        LONG r = CommonReason(pPSUIInfo, lParam, s, s_empty);
        return r == -2 ? -1 : r;
    }
    }
}

PDEXPORT LONG WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO *pPSUIInfo, LPARAM lParam)
{
    if (!pPSUIInfo || !pPSUIInfo->lParamInit)
        return -1;
    PDDEVPROPHEADER *dph = (PDDEVPROPHEADER *)pPSUIInfo->lParamInit;
    CORESHEET *s = NULL;
    if (pPSUIInfo->Reason == PROPSHEETUI_REASON_INIT) {
        s = CreateSheetState(SHEETKIND_DEVICE, dph);
        // A printer without a DEVMODE gets the sheet's.
        if (s && dph->hPrinter)
            GivePrinterDevMode(dph->hPrinter, &s->Live);
        InitializeMissedPrinter(dph->hPrinter, dph->pszPrinterName);
    } else {
        s = CheckedSheetState(pPSUIInfo->UserData);
    }
    if (!CheckedSheetState((ULONG_PTR)s))
        return -1;
    switch (pPSUIInfo->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        LoadPageResources(s);
        LoadUIProc();
        if (s->Live.devDMode.DevOption.bAutoAcquisition) {
            // Moved options are saved to the printer while the sheet opens, so cancelling it does
            // not undo them.
            if (AcquireForSheet(s)) {
                UpdateCmnArea(&s->Live, s->hPrinter, s->szPrinterName);
                SavePrinterDevDMode(&s->Live, dph->hPrinter);
                BroadcastDevModeChange(dph->pszPrinterName);
            }
            const FEATURESET *fs = PdModule()->Model.pFeatureSet;
            // This runs after the save above, so what it changes in the live image reaches the
            // printer only with the save on OK.
            if (fs && fs->caps.bEncryptionKey)
                FetchDeviceEncryption(s->hPrinter, &s->Live.dm.oem, &s->Live.devDMode.DevOption);
        } else {
            memset(&PagesView(s)->AcqInfo, 0, sizeof(DEVACQINFO));
        }
        return FinishInit(pPSUIInfo, s);
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
        const SETRESULT_INFO *sri = (const SETRESULT_INFO *)lParam;
        if (!sri)
            return -1;
        if (sri->Result == CPSUI_OK) {
            // The order matters: the common area is updated before the image is saved, and the
            // broadcast comes last so that listeners find the new settings.
            UpdateCmnArea(&s->Live, s->hPrinter, s->szPrinterName);
            SavePrinterDevDMode(&s->Live, dph->hPrinter);
            BroadcastDevModeChange(dph->pszPrinterName);
            PRINTER_INFO_7W pi7;
            memset(&pi7, 0, sizeof pi7);
            pi7.pszObjectGUID = NULL;
            pi7.dwAction = kDsprintUpdate;
            // Asks the spooler to update the printer's directory entry. The outcome is ignored,
            // since the settings are already saved.
            SetPrinterW(dph->hPrinter, 7, (LPBYTE)&pi7, 0);
        }
        pPSUIInfo->Result = (ULONG_PTR)sri->Result;
        return 1;
    }
    default: {
        // The title travels as a resource id inside the pointer, where the document sheet passes a
        // real string.
        LONG r = CommonReason(pPSUIInfo, lParam, s, (LPWSTR)MAKEINTRESOURCEW(kCompstuiPrinterTitle));
        return r == -2 ? -1 : r;
    }
    }
}

PDEXPORT BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter)
{
    PDDEVPROPHEADER dph;
    // The printer name stays null, so CreateSheetState reads it through the handle.
    memset(&dph, 0, sizeof dph);
    dph.cbSize = sizeof dph;
    dph.hPrinter = hPrinter;
    // Whoever may not change the printer sees the sheet read-only.
    DWORD one = 1;
    // The write itself is the test: it fails on a handle without the right to change the printer.
    // On success the value stays in the printer data.
    if (SetPrinterDataW(hPrinter, (LPWSTR)WSTR("Permission"), REG_DWORD, (LPBYTE)&one, sizeof one) != ERROR_SUCCESS)
        dph.Flags |= kDspNoPermission;
    HMODULE cps = LoadLibraryW(WSTR("compstui.dll"));
    if (!cps)
        return FALSE;
    typedef LONG(WINAPI * PFN_CommonPropertySheetUIW)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);
    PFN_CommonPropertySheetUIW ui =
        (PFN_CommonPropertySheetUIW)(void *)GetProcAddress(cps, "CommonPropertySheetUIW");
    DWORD result = 0;
    // The header may live on the stack because this call returns only once the sheet has closed.
    if (ui)
        ui(hWnd, DrvDevicePropertySheets, (LPARAM)&dph, &result);
    FreeLibrary(cps);
    // CPSUI_CANCEL is 0, so a cancelled sheet answers FALSE, as does a compstui without the entry
    // point.
    return result != 0;
}
