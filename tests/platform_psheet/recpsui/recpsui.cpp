// A recording printer-interface DLL: its sheet entry points report each
// call (and each notification its pages get) to the test's sink, add their
// pages from the module's own templates, and keep a DEVMODE image that the
// first page edits (landscape, copies, paper) and SET_RESULT copies out.
#include "recpsui.h"

#include <commctrl.h>
#include <compstui.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const UINT kCbAddString = 0x0143, kCbGetCurSel = 0x0147, kCbSetCurSel = 0x014E;
// Entry i here and entry i of kPaperIds describe the same paper, and i is also the combo box index
// in Load and Store. Both of those functions and the DC_PAPERS answer spell the count as 3, so a
// new paper needs all of them changed.
const WCHAR *const kPapers[] = {u"Letter", u"A4", u"A3"};
const short kPaperIds[] = {DMPAPER_LETTER, DMPAPER_A4, DMPAPER_A3};

RECPSSINK g_sink = nullptr;
RECPSCONFIG g_config = {};
HINSTANCE g_module = nullptr;
bool g_loading = false;  // the page's own filling is not a change

void Rec(const std::string &line)
{
    if (g_sink)
        g_sink(line.c_str());
}

const size_t kDevModeSize = sizeof(DEVMODEW) + RECPS_DRIVER_EXTRA;

// The DLL's DEVMODE: the printer's name, portrait letter, one copy; the
// input's orientation, paper and copies over it.
void MakeDevMode(BYTE *out, LPCWSTR printer, const DEVMODEW *in)
{
    memset(out, 0, kDevModeSize);
    DEVMODEW *dm = reinterpret_cast<DEVMODEW *>(out);
    // lstrcpynW counts the terminator, so at most 31 characters of the name are kept.
    if (printer)
        lstrcpynW(dm->dmDeviceName, printer, 32);
    dm->dmSpecVersion = DM_SPECVERSION;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = RECPS_DRIVER_EXTRA;
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
    dm->dmOrientation = DMORIENT_PORTRAIT;
    dm->dmPaperSize = DMPAPER_LETTER;
    dm->dmCopies = 1;
    // The literal is 15 characters plus its terminator, exactly the 16 bytes copied. A larger
    // RECPS_DRIVER_EXTRA needs a longer literal, or the copy reads past its end.
    memcpy(out + sizeof(DEVMODEW), "RECPSUI-PRIVATE", RECPS_DRIVER_EXTRA);
    // An input shorter than the full public structure is ignored as a whole. Otherwise a field
    // counts only if its dmFields bit is set: an input with just DM_COPIES and dmCopies 3 gives
    // portrait letter, three copies.
    if (in && in->dmSize >= sizeof(DEVMODEW)) {
        if (in->dmFields & DM_ORIENTATION)
            dm->dmOrientation = in->dmOrientation;
        if (in->dmFields & DM_PAPERSIZE)
            dm->dmPaperSize = in->dmPaperSize;
        if (in->dmFields & DM_COPIES)
            dm->dmCopies = in->dmCopies;
    }
}

// Lives for one sheet: created at INIT, found again through UserData and each page's lParam,
// deleted at DESTROY. Only one of doc and dev is set, and these and info are borrowed from the
// caller.
struct State {
    bool device = false;
    DOCUMENTPROPERTYHEADER *doc = nullptr;
    DEVICEPROPERTYHEADER *dev = nullptr;
    PROPSHEETUI_INFO *info = nullptr;
    std::vector<BYTE> image = std::vector<BYTE>(kDevModeSize);
    std::vector<HANDLE> pages;  // what compstui answered for each page
    std::u16string title;
};

// Null means the notification is neither recorded nor answered; PageProc then returns FALSE for
// it.
const char *CodeName(UINT code)
{
    switch (code) {
    case PSN_SETACTIVE: return "PSN_SETACTIVE";
    case PSN_KILLACTIVE: return "PSN_KILLACTIVE";
    case PSN_APPLY: return "PSN_APPLY";
    case PSN_RESET: return "PSN_RESET";
    case PSN_HELP: return "PSN_HELP";
    case PSN_QUERYCANCEL: return "PSN_QUERYCANCEL";
    default: return nullptr;
    }
}

// The page record is in DWLP_USER only from WM_INITDIALOG on, so earlier calls give 0. The cast
// works because Sheets names templates by MAKEINTRESOURCEW number, not by string.
int TemplateOf(HWND page)
{
    const PROPSHEETPAGEW *p = (const PROPSHEETPAGEW *)GetWindowLongPtrW(page, DWLP_USER);
    return p ? (int)(ULONG_PTR)p->pszTemplate : 0;
}

State *StateOf(HWND page)
{
    const PROPSHEETPAGEW *p = (const PROPSHEETPAGEW *)GetWindowLongPtrW(page, DWLP_USER);
    return p ? (State *)p->lParam : nullptr;
}

// The first page's controls from the image, and back.
void Load(HWND page, State *s)
{
    DEVMODEW *dm = reinterpret_cast<DEVMODEW *>(s->image.data());
    // Filling the controls sends WM_COMMAND back into PageProc before the calls return. Without
    // the flag, opening the page would already mark it as changed.
    g_loading = true;
    CheckDlgButton(page, RECPS_IDC_LANDSCAPE, dm->dmOrientation == DMORIENT_LANDSCAPE ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(page, RECPS_IDC_COPIES, dm->dmCopies, FALSE);
    for (int i = 0; i < 3; ++i) {
        SendDlgItemMessageW(page, RECPS_IDC_PAPER, kCbAddString, 0, (LPARAM)kPapers[i]);
        // A paper outside the table leaves the list with no selection, and Store then keeps the
        // image's own paper size.
        if (kPaperIds[i] == dm->dmPaperSize)
            SendDlgItemMessageW(page, RECPS_IDC_PAPER, kCbSetCurSel, i, 0);
    }
    g_loading = false;
}

void Store(HWND page, State *s)
{
    DEVMODEW *dm = reinterpret_cast<DEVMODEW *>(s->image.data());
    dm->dmOrientation = IsDlgButtonChecked(page, RECPS_IDC_LANDSCAPE) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    BOOL ok = FALSE;
    UINT copies = GetDlgItemInt(page, RECPS_IDC_COPIES, &ok, FALSE);
    // An empty or non-numeric field clears ok; in that case, and for 0 copies, the previous count
    // stays in the image.
    if (ok && copies)
        dm->dmCopies = (short)copies;
    LRESULT sel = SendDlgItemMessageW(page, RECPS_IDC_PAPER, kCbGetCurSel, 0, 0);
    if (sel >= 0 && sel < 3)
        dm->dmPaperSize = kPaperIds[sel];
}

INT_PTR CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG: {
        // Has to come first: TemplateOf and StateOf read this slot, here and in every later
        // message.
        SetWindowLongPtrW(hwnd, DWLP_USER, lp);
        const PROPSHEETPAGEW *p = (const PROPSHEETPAGEW *)lp;
        char line[96];
        snprintf(line, sizeof line, "page %d WM_INITDIALOG size %u", (int)(ULONG_PTR)p->pszTemplate, (unsigned)p->dwSize);
        Rec(line);
        // Only template 100 has the controls that Load fills. Device sheets number their pages
        // from 102, so they never get here.
        if (TemplateOf(hwnd) == 100)
            Load(hwnd, StateOf(hwnd));
        return TRUE;
    }
    case WM_COMMAND:
        if (!g_loading && (HIWORD(wp) == BN_CLICKED || HIWORD(wp) == EN_CHANGE || HIWORD(wp) == CBN_SELCHANGE))
            if (LOWORD(wp) == RECPS_IDC_LANDSCAPE || LOWORD(wp) == RECPS_IDC_COPIES || LOWORD(wp) == RECPS_IDC_PAPER)
                PropSheet_Changed(GetParent(hwnd), hwnd);
        return FALSE;
    case WM_NOTIFY: {
        NMHDR *h = (NMHDR *)lp;
        const char *name = CodeName(h->code);
        if (!name)
            return FALSE;
        int id = TemplateOf(hwnd);
        char line[96];
        snprintf(line, sizeof line, "page %d %s", id, name);
        Rec(line);
        State *s = StateOf(hwnd);
        LRESULT answer = 0;
        // A non-zero answer keeps the sheet on this page.
        if (h->code == PSN_KILLACTIVE && id == 100)
            answer = g_config.killActiveAnswer;
        // Store runs before the result is reported, because the SET_RESULT step copies the image
        // out and must find the edits in it. Every page that hears PSN_APPLY reports under the
        // first page's handle, whichever page it is.
        if (h->code == PSN_APPLY && s) {
            if (id == 100)
                Store(hwnd, s);
            if (!g_config.skipSetResult && !s->pages.empty())
                s->info->pfnComPropSheet(s->info->hComPropSheet, CPSFUNC_SET_RESULT, (LPARAM)s->pages[0], CPSUI_OK);
        }
        // A dialog procedure hands its notification answer over in DWLP_MSGRESULT; the TRUE
        // returned below only says that the message was handled.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, answer);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Serves both kinds of sheet, one call per reason. INIT builds the State that the later reasons
// use, and DESTROY frees it, so nothing may use it after that.
LONG Sheets(bool device, PROPSHEETUI_INFO *info, LPARAM lParam)
{
    char line[160];
    // UserData holds our pointer only once INIT has finished, so it is not read for INIT itself.
    State *s = info && info->Reason != PROPSHEETUI_REASON_INIT ? (State *)info->UserData : nullptr;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        s = new State;
        s->device = device;
        s->info = info;
        LPCWSTR printer;
        if (device) {
            s->dev = (DEVICEPROPERTYHEADER *)info->lParamInit;
            printer = s->dev->pszPrinterName;
            snprintf(line, sizeof line, "dev INIT flags %u lParam %s", s->dev->Flags,
                     lParam == info->lParamInit ? "=init" : "!=init");
            MakeDevMode(s->image.data(), printer, nullptr);
        } else {
            s->doc = (DOCUMENTPROPERTYHEADER *)info->lParamInit;
            printer = s->doc->pszPrinterName;
            snprintf(line, sizeof line, "doc INIT fMode %u lParam %s", s->doc->fMode,
                     lParam == info->lParamInit ? "=init" : "!=init");
            MakeDevMode(s->image.data(), printer, s->doc->pdmIn);
        }
        Rec(line);
        s->title = printer ? printer : u"";
        // 0 means one page. A negative count adds none and INIT still succeeds, which is why users
        // of pages[0] check for an empty list first.
        int n = g_config.pages ? g_config.pages : 1;
        for (int i = 0; i < n; ++i) {
            PROPSHEETPAGEW p = {};
            p.dwSize = PROPSHEETPAGEW_V3_SIZE;
            p.dwFlags = PSP_HASHELP;
            p.hInstance = g_module;
            // Document pages use templates 100, 101 and so on, device pages 102, 103 and so on.
            // The number also identifies the page in the recorded lines.
            p.pszTemplate = MAKEINTRESOURCEW(device ? 102 + i : 100 + i);
            p.pfnDlgProc = PageProc;
            p.lParam = (LPARAM)s;
            // The page is created from a copy of p, so the local record may go out of scope. The
            // State that its lParam points to must outlive the page.
            HPROPSHEETPAGE h = CreatePropertySheetPageW(&p);
            HANDLE added = (HANDLE)info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, (LPARAM)h, 0);
            if (!added) {
                delete s;
                return -1;
            }
            s->pages.push_back(added);
        }
        // Set only after every page was added; all later reasons get the State from here.
        info->UserData = (ULONG_PTR)s;
        info->Result = 0;
        return g_config.initAnswer ? g_config.initAnswer : 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        PROPSHEETUI_INFO_HEADER *h = (PROPSHEETUI_INFO_HEADER *)lParam;
        Rec(std::string(device ? "dev" : "doc") + " GET_INFO_HEADER");
        h->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        // The title is lent, not copied: s->title is left unchanged after INIT and stays valid
        // until DESTROY.
        h->pTitle = const_cast<LPWSTR>(g_config.emptyTitle ? u"" : s->title.c_str());
        h->hInst = g_module;
        h->IconID = IDI_CPSUI_PRINTER;
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
        SETRESULT_INFO *r = (SETRESULT_INFO *)lParam;
        // Prints 0 if the result came under the first page's handle and -1 otherwise, so an
        // accepted sheet normally gives "doc SET_RESULT 1 from page 0".
        snprintf(line, sizeof line, "%s SET_RESULT %ld from page %d", device ? "dev" : "doc", (long)r->Result,
                 !s->pages.empty() && r->hSetResult == s->pages[0] ? 0 : -1);
        Rec(line);
        // Device sheets have no doc, so that test comes first. A cancelled sheet leaves the
        // caller's buffer untouched. The buffer must hold kDevModeSize bytes, the size that the
        // call without a sheet reports.
        if (!device && r->Result == CPSUI_OK && s->doc->pdmOut && (s->doc->fMode & (DM_UPDATE | DM_COPY)))
            memcpy(s->doc->pdmOut, s->image.data(), kDevModeSize);
        info->Result = r->Result;
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
        snprintf(line, sizeof line, "%s DESTROY %ld", device ? "dev" : "doc", (long)lParam);
        Rec(line);
        delete s;
        return 1;
    default:
        return -1;
    }
}

}  // namespace

extern "C" LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO *pPSUIInfo, LPARAM lParam)
{
    if (pPSUIInfo)
        return Sheets(false, pPSUIInfo, lParam);
    // No sheet: the size, or the DEVMODE copied out.
    DOCUMENTPROPERTYHEADER *h = (DOCUMENTPROPERTYHEADER *)lParam;
    if (!h)
        return -1;
    char line[96];
    snprintf(line, sizeof line, "doc nosheet fMode %u cbOut %u", h->fMode, h->cbOut);
    Rec(line);
    // Written after the line was recorded, so the log shows the value the caller passed in.
    h->cbOut = (DWORD)kDevModeSize;
    // A zero mode or a missing output buffer is a size query. A caller asks this way first,
    // allocates that many bytes and calls again with DM_COPY.
    if (h->fMode == 0 || !h->pdmOut)
        return (LONG)kDevModeSize;
    if (h->fMode & (DM_UPDATE | DM_COPY))
        MakeDevMode((BYTE *)h->pdmOut, h->pszPrinterName, h->pdmIn);
    return 1;
}

extern "C" LONG WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO *pPSUIInfo, LPARAM lParam)
{
    if (!pPSUIInfo)
        return -1;
    return Sheets(true, pPSUIInfo, lParam);
}

extern "C" DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, void *pvOutput,
                                              DEVMODEW *pDevMode)
{
    char line[96];
    snprintf(line, sizeof line, "caps %u printer %s devmode %s", iDevCap, hPrinter ? "set" : "null",
             pDevMode ? "set" : "null");
    Rec(line);
    (void)pDeviceName;
    if (iDevCap == DC_COPIES)
        return 999;
    // With no output buffer this only gives the count; with one it also writes three 16-bit paper
    // ids, so the buffer needs 6 bytes.
    if (iDevCap == DC_PAPERS) {
        if (pvOutput)
            memcpy(pvOutput, kPaperIds, sizeof kPaperIds);
        return 3;
    }
    return (DWORD)-1;
}

extern "C" void RecPsSetSink(RECPSSINK sink) { g_sink = sink; }
// The structure is copied, so the caller's may go away afterwards, but it must not be null. The
// values stay in force for later sheets until the next call.
extern "C" void RecPsConfigure(const RECPSCONFIG *config) { g_config = *config; }

extern "C" BOOL WINAPI DllMain(HINSTANCE hinst, DWORD reason, LPVOID)
{
    // The module handle is needed to find the page templates and is also given in the info header.
    if (reason == DLL_PROCESS_ATTACH)
        g_module = hinst;
    return TRUE;
}
