// A stand-in for PDDEVDEP's option and tray questions, answering from the
// script the test sets (acqdev.h) and logging every question.
#include "pdbase.h"
#include "acqdev.h"
#include "iface/pddevdep_iface.h"
#include "res/pdresid.h"

#include <commctrl.h>
#include <prsht.h>
#include <string.h>
#include <map>
#include <string>

namespace {

// Answers the device module's questions from a script held in module globals, and lets a test read
// back what was asked. AcqDevSetScript comes first: it fills g_script and the two answer texts and
// empties the log. The DDProc_ exports then log each question and reply from those globals, the
// network and USB requests sharing one body. The page hook shares only the log: AcqDevSetHook
// picks the messages to take, and DDProc_DlgProc leaves a textual picture of the page in g_left,
// against which a later message or AcqDevPageAsLeft compares the controls.
ACQDEVSCRIPT g_script;
std::string g_options, g_trays, g_log;
// An empty answer list the stand-in hands out and takes back.
PRNSTATUSLIST g_list = {NULL, 0};

void Log(const std::string &s)
{
    // The space goes between entries only, so a test can compare the whole log with one string.
    if (!g_log.empty())
        g_log += ' ';
    g_log += s;
}

// The answer of "key=answer" lines for a key, or empty.
std::string Lookup(const std::string &lines, const char *key)
{
    // The key must equal everything before the first '=', case included, and the first match wins.
    // For "a=1\nb=2" and key "b", the first line ends at 3, the search resumes at 4 and "2" comes
    // back.
    size_t at = 0;
    while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        // The last line needs no newline: end becomes the size, and at then passes it and ends the
        // loop.
        if (end == std::string::npos)
            end = lines.size();
        std::string line = lines.substr(at, end - at);
        size_t eq = line.find('=');
        if (eq != std::string::npos && line.substr(0, eq) == key)
            return line.substr(eq + 1);
        at = end + 1;
    }
    return std::string();
}

void Put(CHAR (&out)[32], const std::string &s)
{
    // Zeroing first terminates any text of up to 31 characters and clears what an earlier answer
    // left behind.
    memset(out, 0, sizeof out);
    // The device's text fills the field; a text of 32 characters or more
    // has no terminator, as a device may send it.
    memcpy(out, s.data(), s.size() < sizeof out ? s.size() : sizeof out);
}

BOOL Options(UINT n, OPTREQITEM *items)
{
    Log("options(" + std::to_string(n) + ")");
    // The question is already logged here, so a refused request still shows; the caller's items
    // stay untouched.
    if (!g_script.bOptionsOk)
        return FALSE;
    // A keyword the script lacks gets an empty answer, and the request still succeeds.
    for (UINT i = 0; i < n; i++)
        Put(items[i].szAnswer, Lookup(g_options, items[i].szKeyword));
    return TRUE;
}

BOOL Trays(UINT n, TRAYSTATUS *items)
{
    std::string names;
    for (UINT i = 0; i < n; i++)
        names += (i ? "," : "") + std::string(items[i].szTray);
    // Trays A and B are logged as "trays(2:A,B)".
    Log("trays(" + std::to_string(n) + ":" + names + ")");
    if (!g_script.bTraysOk)
        return FALSE;
    for (UINT i = 0; i < n; i++) {
        std::string a = Lookup(g_trays, items[i].szTray);
        // The order of these pointers is the order of the comma-separated fields in a script line;
        // changing one means changing the other.
        CHAR(*fields[6])[32] = {&items[i].szPaperSize,   &items[i].szOrientation, &items[i].szMediaType,
                                &items[i].szMediaWeight, &items[i].szMediaColor,  &items[i].szPrePunched};
        for (int f = 0; f < 6; f++) {
            // Without a further comma, substr takes the rest and a becomes empty, so the remaining
            // fields are blanked. "8half11,,,,," gives the size "8half11" and five empty texts.
            size_t comma = a.find(',');
            Put(*fields[f], a.substr(0, comma));
            a = comma == std::string::npos ? std::string() : a.substr(comma + 1);
        }
    }
    return TRUE;
}

ACQDEVHOOK g_hook;
// What each page looked like when the hook last let go of it.
std::map<HWND, std::string> g_left;

// The controls the steps before the hook keep (the preset group and the
// preview pane) are the page flow's, not the page's; the icons beside the
// controls are what the page draws as it paints.
bool FlowsOwn(HWND h)
{
    WCHAR cls[32] = {};
    GetClassNameW(h, cls, 32);
    // The button type is a number in the low style bits, not a flag, so it is masked out before
    // comparing.
    if (lstrcmpiW(cls, WSTR("Button")) == 0 && ((LONG)GetWindowLongPtrW(h, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW)
        return true;
    switch (GetDlgCtrlID(h)) {
    case IDC_EASYSETLIST:
    case IDC_EASYSETSAVE:
    case IDC_EASYSETEDIT:
    case IDC_VIEWTOGGLE:
    case IDC_PREVIEW:
    case IDC_QUALITY_PREVIEW:
        return true;
    default:
        return false;
    }
}

enum Kind { kOther, kCheck, kCombo, kList };

Kind KindOf(HWND h)
{
    WCHAR cls[32] = {};
    GetClassNameW(h, cls, 32);
    if (lstrcmpiW(cls, WSTR("ComboBox")) == 0)
        return kCombo;
    if (lstrcmpiW(cls, WSTR("ListBox")) == 0)
        return kList;
    // Check boxes share the Button class with push and radio buttons; only the type bits tell them
    // apart, and the others fall to kOther.
    if (lstrcmpiW(cls, WSTR("Button")) == 0) {
        LONG type = (LONG)GetWindowLongPtrW(h, GWL_STYLE) & BS_TYPEMASK;
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE)
            return kCheck;
    }
    return kOther;
}

// Each control of the page the page itself keeps: its state as a person
// sees it.
std::string Picture(HWND page)
{
    std::string out;
    for (HWND h = GetWindow(page, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (FlowsOwn(h))
            continue;
        const int id = GetDlgCtrlID(h);
        // WS_VISIBLE is the control's own bit; IsWindowVisible would also depend on whether the
        // page itself is showing. An enabled, visible, checked box with id 1001 gives "1001evc1;".
        out += std::to_string(id) + (IsWindowEnabled(h) ? "e" : "d") +
               ((GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) ? "v" : "h");
        switch (KindOf(h)) {
        case kCheck:
            out += "c" + std::to_string(SendMessageW(h, BM_GETCHECK, 0, 0));
            break;
        case kCombo:
            // Count and selection alone are recorded, so entries swapped for as many others go
            // unnoticed. Three entries without a choice give "n3s-1".
            out += "n" + std::to_string(SendMessageW(h, CB_GETCOUNT, 0, 0)) + "s" +
                   std::to_string(SendMessageW(h, CB_GETCURSEL, 0, 0));
            break;
        case kList:
            out += "n" + std::to_string(SendMessageW(h, LB_GETCOUNT, 0, 0)) + "s" +
                   std::to_string(SendMessageW(h, LB_GETCURSEL, 0, 0));
            break;
        default:
            break;
        }
        out += ';';
    }
    return out;
}

void Unsettle(HWND page)
{
    // These messages set the state without sending the page BN_CLICKED or a selection notice, so
    // its own handlers do not run. The same controls are skipped as in Picture.
    for (HWND h = GetWindow(page, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (FlowsOwn(h))
            continue;
        EnableWindow(h, TRUE);
        switch (KindOf(h)) {
        case kCheck:
            SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
            break;
        case kCombo:
            SendMessageW(h, CB_SETCURSEL, (WPARAM)-1, 0);
            break;
        case kList:
            SendMessageW(h, LB_SETCURSEL, (WPARAM)-1, 0);
            break;
        default:
            break;
        }
    }
}

} // namespace

PDEXPORT void AcqDevSetHook(const ACQDEVHOOK *p)
{
    // Null switches the hook off. The pictures go as well, so the next message taken on a page
    // logs "first".
    memset(&g_hook, 0, sizeof g_hook);
    g_left.clear();
    if (p)
        g_hook = *p;
}

PDEXPORT BOOL AcqDevPageAsLeft(HWND hPage)
{
    // A page without a taken message since the last AcqDevSetHook answers FALSE.
    auto it = g_left.find(hPage);
    return it != g_left.end() && it->second == Picture(hPage);
}

INT_PTR WINAPI DDProc_DlgProc(UINT nTemplate, HWND hDlg, UINT uMsg, WPARAM, LPARAM lParam, BOOL *pbHandled)
{
    // Messages not taken return here or just below with *pbHandled unwritten.
    if (!g_hook.nTemplate || nTemplate != g_hook.nTemplate || uMsg != WM_NOTIFY || !lParam)
        return 0;
    const UINT code = ((const NMHDR *)lParam)->code;
    const bool set = code == (UINT)PSN_SETACTIVE && g_hook.bSetActive;
    const bool kill = code == (UINT)PSN_KILLACTIVE && g_hook.bKillActive;
    if (!set && !kill)
        return 0;
    // The comparison has to come before Unsettle and the new picture, or it would no longer show
    // what happened since the last message.
    auto it = g_left.find(hDlg);
    Log("hook(" + std::to_string(nTemplate) + (set ? ":set:" : ":kill:") +
        (it == g_left.end() ? "first" : it->second == Picture(hDlg) ? "same" : "changed") + ")");

    if (g_hook.bUnsettle)
        Unsettle(hDlg);
    // Taken after Unsettle, so the hook's own changes count as the state it left.
    g_left[hDlg] = Picture(hDlg);
    // A dialog procedure's return value only says that WM_NOTIFY was handled; the sheet reads the
    // answer itself from DWLP_MSGRESULT.
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, kill && g_hook.bKeepOnPage ? TRUE : FALSE);
    *pbHandled = TRUE;
    return TRUE;
}

PDEXPORT void AcqDevSetScript(const ACQDEVSCRIPT *p)
{
    // Clearing comes before the null test, so null gives the device that is not there.
    memset(&g_script, 0, sizeof g_script);
    g_options.clear();
    g_trays.clear();
    g_log.clear();
    if (!p)
        return;
    g_script = *p;
    g_options = p->pszOptions ? p->pszOptions : "";
    g_trays = p->pszTrays ? p->pszTrays : "";
    // The texts now live in g_options and g_trays; dropping the pointers keeps the script from
    // referring to the caller's memory.
    g_script.pszOptions = g_script.pszTrays = NULL;
}

PDEXPORT const char *AcqDevGetLog(void)
{
    // The pointer holds only until the next logged question or AcqDevSetScript.
    return g_log.c_str();
}

BOOL WINAPI DDProc_GetPrinterIPAddress(WCHAR *, DEVOPTION *, char *pszOut, UINT cbOut, DWORD *pcbNeeded)
{
    Log("address");
    size_t n = strlen(g_script.szAddress);
    if (!n)
        return FALSE;
    // The size includes the terminator: a 9-character address with cbOut 9 fails and reports 10.
    if (n + 1 > cbOut) {
        *pcbNeeded = (DWORD)(n + 1);
        return FALSE;
    }
    memcpy(pszOut, g_script.szAddress, n + 1);
    return TRUE;
}

BOOL WINAPI DDProc_IsEnableBdcLib(void)
{
    Log("bdc");
    return g_script.bBdcLib;
}

BOOL WINAPI DDProc_IsCommunicateDevice(char *, INT *pbSupported)
{
    Log("comm");
    *pbSupported = g_script.bTakesPart;
    return g_script.bAnswers;
}

BOOL WINAPI DDProc_OptionRequest(char *, UINT nCount, OPTREQITEM *pItems)
{
    return Options(nCount, pItems);
}

BOOL WINAPI DDProc_InputTrayStatus(char *, UINT nCount, TRAYSTATUS *pItems)
{
    return Trays(nCount, pItems);
}

PRNSTATUSLIST *WINAPI DDProc_GetPrinterStatus_USB(HANDLE)
{
    Log("usblist");
    // The one static list is lent out, not allocated; the free call below releases nothing and
    // only checks by address that the same list came back.
    return g_script.bUsbList ? &g_list : NULL;
}

void WINAPI DDProc_DeletePrinterStatus_USB(PRNSTATUSLIST *pList)
{
    Log(pList == &g_list ? "usbfree" : "usbfree-foreign");
}

BOOL WINAPI DDProc_IsSupportModel_USB(LPVOID, PRNSTATUSLIST *)
{
    Log("usbmodel");
    return g_script.bUsbModel;
}

BOOL WINAPI DDProc_OptionRequest_USB(LPVOID, PRNSTATUSLIST *, UINT nCount, OPTREQITEM *pItems)
{
    return Options(nCount, pItems);
}

BOOL WINAPI DDProc_InputTrayStatus_USB(LPVOID, PRNSTATUSLIST *, UINT nCount, TRAYSTATUS *pItems)
{
    return Trays(nCount, pItems);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
