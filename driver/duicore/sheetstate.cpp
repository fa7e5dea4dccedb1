// The state of an open property sheet, its page list and the forwarders of
// its pages.
#include "pdbase.h"
#include "sheetstate.h"
#include "envelope.h"
#include "uicore.h"
#include "pdmodule.h"
#include "feature/featureset.h"
#include "iface/pduiproc_iface.h"
#include "ui/dlgfont.h"
#include "system/sysquery.h"
#include <commctrl.h>
#include <atomic>
#include <mutex>
#include <stddef.h>
#include <string.h>

namespace {

// The pages: template, the row of PDUIPROC's page list, the title's
// section and key in the description.
struct PageRow {
    DWORD nTemplateId;
    int nExport;
    const char *pszSection;
    const char *pszKey;
    DLGPROC pfnForwarder;
};

template <DWORD T> INT_PTR CALLBACK Forwarder(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ForwardPageProc(hDlg, uMsg, wParam, lParam, T);
}

const PageRow kDocumentPages[] = {
    {100, 0, "Property_1", "Prop_Basic", Forwarder<100>},
    {101, 1, "Property_2", "Prop_Layout", Forwarder<101>},
    {110, 2, "Property_12", "Prop_Finisher", Forwarder<110>},
    {113, 3, "Property_3", "Prop_CoverPage", Forwarder<113>},
    {104, 4, "Property_4", "Prop_WatermarksForms", Forwarder<104>},
    {196, 5, "Property_6", "Prop_Quality", Forwarder<196>},
    {187, 6, "Property_Other", "Prop_Other", Forwarder<187>},
};
const PageRow kPrinterPages[] = {
    {156, 7, "Property_10", "Prop_Configure", Forwarder<156>},
    {157, 8, "Property_11", "Prop_Settings", Forwarder<157>},
};

const PageRow *RowOf(DWORD nTemplateId)
{
    for (const PageRow &r : kDocumentPages)
        if (r.nTemplateId == nTemplateId)
            return &r;
    for (const PageRow &r : kPrinterPages)
        if (r.nTemplateId == nTemplateId)
            return &r;
    return NULL;
}

// PDUIPROC's page procedures, bound from the module the process keeps
// loaded (rebound if that module changes), once for sheets on several
// threads.
PduiprocPageApi s_Pages;
std::atomic<HMODULE> s_PagesFrom{NULL};
std::mutex s_PagesLock;

const PduiprocPageApi *PageApi(void)
{
    HMODULE h = LoadUIProc();
    if (s_PagesFrom.load(std::memory_order_acquire) != h) {
        std::lock_guard<std::mutex> lock(s_PagesLock);
        if (s_PagesFrom.load(std::memory_order_relaxed) != h) {
            PdIfaceBindLoaded(&s_Pages, h);
            s_PagesFrom.store(h, std::memory_order_release);
        }
    }
    return &s_Pages;
}

// The page record up to its activation context (96 bytes).
const UINT kPageRecordSize = (UINT)(offsetof(PROPSHEETPAGEW, hActCtx) + sizeof(HANDLE));
#ifdef _WIN64
static_assert(kPageRecordSize == 96, "page record with its activation context");
#endif

// fMode bits of a document sheet.
const DWORD kDmUserDefault = 0x40;
const DWORD kDmNoPermission = 0x20;
const DWORD kDpsNoPermission = 0x1;

// Windows 2000's printers folder opens printing preferences as an
// application's document properties: explorer.exe of the Windows folder
// with the same input and output and no output size.
BOOL IsPrintersFolderPreferences(const PDDOCPROPHEADER *dph)
{
    if (dph->pdmIn != dph->pdmOut || dph->cbOut != 0)
        return FALSE;
    WCHAR exe[MAX_PATH], want[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, exe, MAX_PATH);
    UINT w = GetWindowsDirectoryW(want, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || w == 0 || w + 14 >= MAX_PATH)
        return FALSE;
    lstrcatW(want, WSTR("\\explorer.exe"));
    return lstrcmpiW(exe, want) == 0;
}

// The pages' area is cleared when the sheet opens and when it ends; modes
// 2 and 3 mark the sheet as the printer's own.
void ClearPagesArea(CORESHEET *s)
{
    BYTE *b = (BYTE *)s;
    memset(b + 33640, 0, 2);
    memset(b + 33648, 0, 2 * 10576);
    memset(b + 54800, 0, 8);
    memset(b + 54808, 0, 4);
    memset(b + 54816, 0, 4);
    memset(b + 54824, 0, 4);
    memset(b + 54828, 0, 162);
    memset(&PagesView(s)->Work, 0, sizeof(SHEETWORK));
    LONG own = (s->nSheetMode == SHEETMODE_USERDEFAULT || s->nSheetMode == SHEETMODE_DEVICE) ? 1 : 0;
    memcpy(b + 54812, &own, 4);
}

// The user's Excel job control goes into the pages' work area (at work
// offset 1,021, which the Other page writes back); a user without the
// value gets the default stored.
void LoadSheetExcelJobCtrl(CORESHEET *s)
{
    LONG v = 0;
    if (!ReadExcelJobCtrl(s->hPrinter, &v)) {
        const FEATURESET *fs = PdModule()->Model.pFeatureSet;
        v = fs ? fs->nExcelJobCtrl : 0;
        WriteExcelJobCtrl(s->hPrinter, v);
    }
    memcpy((BYTE *)&PagesView(s)->Work + 1021, &v, sizeof v);
}

} // namespace

void GetPrinterInfo1Name(HANDLE hPrinter, LPWSTR pszOut, DWORD cch)
{
    pszOut[0] = 0;
    if (!hPrinter)
        return;
    DWORD need = 0;
    GetPrinterW(hPrinter, 1, NULL, 0, &need);
    if (!need)
        return;
    BYTE *buf = (BYTE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, need);
    if (!buf)
        return;
    if (GetPrinterW(hPrinter, 1, buf, need, &need)) {
        const PRINTER_INFO_1W *pi = (const PRINTER_INFO_1W *)buf;
        if (pi->pName)
            lstrcpynW(pszOut, pi->pName, (int)cch);
    }
    GlobalFree((HGLOBAL)buf);
}

CORESHEET *CreateSheetState(SHEETKIND kind, const void *pHeader)
{
    if (!pHeader)
        return NULL;
    HANDLE heap = HeapCreate(0, sizeof(CORESHEET), 0);
    if (!heap)
        return NULL;
    CORESHEET *s = (CORESHEET *)HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(CORESHEET));
    if (!s) {
        HeapDestroy(heap);
        return NULL;
    }
    s->pSelf = s;
    s->pSelf2 = s;
    s->cbSize = sizeof(CORESHEET);
    s->hHeap = heap;

    const DEVMODEW *pdmIn = NULL;
    if (kind == SHEETKIND_DOCUMENT) {
        const PDDOCPROPHEADER *dph = (const PDDOCPROPHEADER *)pHeader;
        s->hPrinter = dph->hPrinter;
        if (dph->pszPrinterName)
            lstrcpynW(s->szPrinterName, dph->pszPrinterName, 260);
        else
            GetPrinterInfo1Name(dph->hPrinter, s->szPrinterName, 260);
        if (dph->fMode & PDDM_ADVANCED)
            s->nSheetMode = SHEETMODE_APPDOC_ADVANCED;
        else if (dph->fMode & kDmUserDefault)
            s->nSheetMode = SHEETMODE_USERDEFAULT;
        else
            s->nSheetMode = SHEETMODE_APPDOC;
        if (s->nSheetMode == SHEETMODE_APPDOC && GetOSVersionCode() == 103 && IsPrintersFolderPreferences(dph))
            s->nSheetMode = SHEETMODE_USERDEFAULT;
        s->bPermission = (dph->fMode & kDmNoPermission) ? 0 : 1;
        s->fMode = dph->fMode;
        pdmIn = dph->pdmIn;
    } else {
        const PDDEVPROPHEADER *dph = (const PDDEVPROPHEADER *)pHeader;
        s->hPrinter = dph->hPrinter;
        if (dph->pszPrinterName)
            lstrcpynW(s->szPrinterName, dph->pszPrinterName, 260);
        else
            GetPrinterInfo1Name(dph->hPrinter, s->szPrinterName, 260);
        s->nSheetMode = SHEETMODE_DEVICE;
        s->bPermission = (dph->Flags & kDpsNoPermission) ? 0 : 1;
        s->fMode = 0;
    }
    s->wLayout = s->nSheetMode == SHEETMODE_DEVICE ? 0x100 : 0;

    // The live image: the caller's DEVMODE over the printer's for a
    // document, the printer's own for the printer sheet.
    MergeDrvDevMode(&s->Live, pdmIn, s->hPrinter, s->szPrinterName,
                    (pdmIn ? MERGE_INPUT : 0) | MERGE_COPYALL);
    memcpy(&s->Opening, &s->Live, sizeof s->Live);
    s->pLive = &s->Live;
    s->pOpening = &s->Opening;

    BuildPageList(s, s->nSheetMode);
    if (s->nPages > SHEET_MAX_PAGES)
        s->nPages = SHEET_MAX_PAGES;
    ClearPagesArea(s);
    LoadSheetExcelJobCtrl(s);
    return s;
}

void DestroySheetState(CORESHEET *s)
{
    if (!s)
        return;
    ClearPagesArea(s);
    HeapDestroy(s->hHeap);
}

CORESHEET *CheckedSheetState(ULONG_PTR userData)
{
    CORESHEET *s = (CORESHEET *)userData;
    if (!s || s->pSelf != s || s->pSelf2 != s || s->cbSize != sizeof(CORESHEET))
        return NULL;
    return s;
}

void BuildPageList(CORESHEET *s, LONG nSheetMode)
{
    const PageRow *rows = NULL;
    DWORD n = 0;
    if (nSheetMode >= SHEETMODE_APPDOC && nSheetMode <= SHEETMODE_USERDEFAULT) {
        rows = kDocumentPages;
        n = sizeof kDocumentPages / sizeof kDocumentPages[0];
    } else if (nSheetMode == SHEETMODE_DEVICE) {
        rows = kPrinterPages;
        n = sizeof kPrinterPages / sizeof kPrinterPages[0];
    }
    s->nPages = n;
    for (DWORD i = 0; i < n; i++) {
        SHEETPAGE &p = s->Pages[i];
        p.pfnDlgProc = rows[i].pfnForwarder;
        p.nTemplateId = rows[i].nTemplateId;
        p.dwFlags = SHEETPAGE_HASHELP;
    }
    // The titles come from the description through PDUIPROC; a load of
    // its own, freed here.
    PdSiblingCall<PduiprocApi> ui(PdModuleHandle());
    if (!ui || !ui->SetDispStringSingle)
        return;
    for (DWORD i = 0; i < n; i++) {
        WCHAR text[291];
        text[0] = 0;
        ui->SetDispStringSingle(PdModuleHandle(), rows[i].pszSection, rows[i].pszKey, text);
        text[290] = 0;
        lstrcpynW(s->Pages[i].szTitle, text, SHEET_TITLE_CHARS);
    }
}

DLGPROC PageProcOf(DWORD nTemplateId)
{
    const PageRow *row = RowOf(nTemplateId);
    if (!row)
        return NULL;
    return (DLGPROC)(void *)PdIfaceSlot(PageApi(), row->nExport);
}

BOOL AddSheetPages(CORESHEET *s, PROPSHEETUI_INFO *pInfo)
{
    s->pfnComPropSheet = pInfo->pfnComPropSheet;
    s->hComPropSheet = pInfo->hComPropSheet;
    // The pages get the common controls of the module's manifest: the
    // context stays with the pages until the sheet ends.
    ULONG_PTR cookie = 0;
    HANDLE ctx = EnterModuleActCtx(PdModuleHandle(), &cookie);
    DWORD added = 0;
    BOOL ok = TRUE;
    for (DWORD i = 0; i < s->nPages && ok; i++) {
        SHEETPAGE &e = s->Pages[i];
        // A page whose procedure PDUIPROC lacks would be an empty page
        // answering TRUE to everything: it is left out.
        if (!PageProcOf(e.nTemplateId))
            continue;
        PROPSHEETPAGEW psp;
        memset(&psp, 0, sizeof psp);
        psp.dwSize = kPageRecordSize;
        psp.dwFlags = PSP_HASHELP | (e.szTitle[0] ? PSP_USETITLE : 0);
        psp.hInstance = (e.dwFlags & SHEETPAGE_HASRES) ? e.hResModule : s->hDlgRes;
        psp.pszTemplate = MAKEINTRESOURCEW(e.nTemplateId);
        // The page is shown in the system's GUI font, as the sheet around
        // it: a copy of its template with that font, kept on the sheet's
        // heap until the sheet ends.  Without the copy the page is made
        // from the resource as it stands.
        if (const DWORD need = PdCopyTemplateGuiFont(psp.hInstance, (LONG)e.nTemplateId, NULL, 0)) {
            BYTE *copy = s->hHeap ? (BYTE *)HeapAlloc(s->hHeap, HEAP_ZERO_MEMORY, need) : NULL;
            if (copy && PdCopyTemplateGuiFont(psp.hInstance, (LONG)e.nTemplateId, copy, need) == need) {
                psp.dwFlags |= PSP_DLGINDIRECT;
                psp.pResource = (LPCDLGTEMPLATEW)copy;
            } else if (copy) {
                HeapFree(s->hHeap, 0, copy);
            }
        }
        psp.pszTitle = e.szTitle;
        psp.pfnDlgProc = e.pfnDlgProc;
        psp.lParam = (LPARAM)s;
        if (ctx != INVALID_HANDLE_VALUE) {
            psp.dwFlags |= PSP_USEFUSIONCONTEXT;
            psp.hActCtx = ctx;
        }
        HPROPSHEETPAGE h = CreatePropertySheetPageW(&psp);
        LONG_PTR r = h ? s->pfnComPropSheet(s->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, (LPARAM)h, 0) : 0;
        if (!r) {
            if (h)
                DestroyPropertySheetPage(h);
            ok = FALSE;
            break;
        }
        memcpy(s->PageSlots[added], &r, sizeof r);
        added++;
    }
    if (ctx != INVALID_HANDLE_VALUE) {
        // The pages' references keep the context; this one is dropped.
        AddRefActCtx(ctx);
        s->hActCtx = ctx;
    }
    LeaveModuleActCtx(ctx, cookie);
    s->nAdded = added;
    return ok;
}

INT_PTR ForwardPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, DWORD nTemplateId)
{
    DLGPROC proc = PageProcOf(nTemplateId);
    if (!proc)
        return TRUE;
    if (uMsg == WM_INITDIALOG) {
        SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
        return proc(hDlg, uMsg, wParam, lParam);
    }
    if (uMsg != WM_NOTIFY)
        return proc(hDlg, uMsg, wParam, lParam);
    INT_PTR result = proc(hDlg, uMsg, wParam, lParam);
    const NMHDR *nm = (const NMHDR *)lParam;
    const PROPSHEETPAGEW *ctx = (const PROPSHEETPAGEW *)GetWindowLongPtrW(hDlg, DWLP_USER);
    CORESHEET *s = ctx ? CheckedSheetState((ULONG_PTR)ctx->lParam) : NULL;
    if (!nm || !s)
        return result;
    switch (nm->code) {
    case PSN_APPLY:
        if (s->nAdded > 0 && s->pfnComPropSheet) {
            LONG_PTR first = 0;
            memcpy(&first, s->PageSlots[0], sizeof first);
            s->pfnComPropSheet(s->hComPropSheet, CPSFUNC_SET_RESULT, (LPARAM)first, CPSUI_OK);
        }
        break;
    case PSN_KILLACTIVE:
        UpdateCmnArea(s->pLive, s->hPrinter, s->szPrinterName);
        break;
    default:
        break;
    }
    return result;
}

BOOL GivePrinterDevMode(HANDLE hPrinter, DRVDEVMODE *pImage)
{
    OSVERSIONINFOW vi;
    DWORD level = (GetSystemVersion(&vi) && vi.dwMajorVersion < 5) ? 2 : 8;
    DWORD need = 0;
    if (GetPrinterW(hPrinter, level, NULL, 0, &need) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || !need)
        return FALSE;
    BYTE *buf = (BYTE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, need);
    if (!buf)
        return FALSE;
    BOOL ok = FALSE;
    if (GetPrinterW(hPrinter, level, buf, need, &need)) {
        DEVMODEW **ppdm = level == 2 ? &((PRINTER_INFO_2W *)buf)->pDevMode : &((PRINTER_INFO_8W *)buf)->pDevMode;
        if (*ppdm) {
            ok = TRUE;
        } else {
            *ppdm = &pImage->dm.dmPublic;
            ok = SetPrinterW(hPrinter, level, buf, 0);
        }
    }
    GlobalFree((HGLOBAL)buf);
    return ok;
}
