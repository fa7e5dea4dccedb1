// The Version page (template 106) and the version information dialog
// (template 186): the driver name, the driver version, the component
// versions and the copyright lines under the maker's logo.
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pages/versionpage.h"
#include "system/prnquery.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"

#include <prsht.h>
#include <string.h>

namespace {

// Built-in versions of two components.
const WCHAR kCoreVersion[] = WSTR("2.03.44-0.04");
const WCHAR kSubVersion[] = WSTR("1.0.0");
// The list holds at most 289 characters, the version line 259.
const size_t kListMax = 289;
// Also bounds the dotted version that BuildVersionList puts together.
const size_t kLineMax = 259;

const DWORD kPageHelp[] = {IDC_THE_PRINTER_S_DRIVER_NAME_PICTURE, (DWORD)-1, IDC_THE_PRINTER_S_DRIVER_NAME, (DWORD)-1,
                           IDC_NO_TEXT_IS_SET, (DWORD)-1, IDC_THE_COMPONENT_VERSION_LIST_LABEL, (DWORD)-1,
                           IDC_THE_THREE_COPYRIGHT_LINES, (DWORD)-1, IDC_COPYRIGHT_NOTICE_LINE_2_LABEL, (DWORD)-1,
                           IDC_COPYRIGHT_NOTICE_LINE_3_LABEL, (DWORD)-1, 0, 0};
// The pairs of the page plus the topic of the dialog's close button.
const DWORD kDialogHelp[] = {IDC_THE_PRINTER_S_DRIVER_NAME_PICTURE, (DWORD)-1, IDC_THE_PRINTER_S_DRIVER_NAME, (DWORD)-1,
                             IDC_NO_TEXT_IS_SET, (DWORD)-1, IDC_THE_COMPONENT_VERSION_LIST_LABEL, (DWORD)-1,
                             IDC_THE_THREE_COPYRIGHT_LINES, (DWORD)-1, IDC_COPYRIGHT_NOTICE_LINE_2_LABEL, (DWORD)-1,
                             IDC_COPYRIGHT_NOTICE_LINE_3_LABEL, (DWORD)-1, IDC_VERSIONINFO_CLOSE, 9110, 0, 0};
const DWORD kPageHelpContext = 9000;

// The controls PaintVersion centres; the logo is not among them because it is drawn, not placed.
const int kCentred[] = {IDC_THE_PRINTER_S_DRIVER_NAME, IDC_THE_COMPONENT_VERSION_LIST_LABEL, IDC_THE_COMPONENT_VERSION_LIST,
                        IDC_THE_THREE_COPYRIGHT_LINES, IDC_COPYRIGHT_NOTICE_LINE_2_LABEL,
                        IDC_COPYRIGHT_NOTICE_LINE_3_LABEL};
const int kCopyrightIds[COPYRIGHT_LINES] = {IDC_THE_THREE_COPYRIGHT_LINES, IDC_COPYRIGHT_NOTICE_LINE_2_LABEL,
                                            IDC_COPYRIGHT_NOTICE_LINE_3_LABEL};

PDUIMODEL *Ui()
{
    // NULL while no UI model is loaded; each caller tests for it.
    return PdModule()->pUi;
}

// A row's key against a wanted one, over 31 characters, case ignored.
bool KeyIs(const CTRLTEXTTABLE &row, const char *pszKey)
{
    // The key field may be filled to its end without a terminator, so up to 31 characters are
    // copied and closed before the comparison.
    char key[32];
    memcpy(key, row.szKey, 31);
    key[31] = 0;
    return lstrcmpiA(key, pszKey) == 0;
}

// Appends src to the text of out (cch characters with the terminator).
void Append(WCHAR *out, size_t cch, const WCHAR *src)
{
    // Cuts src off where the buffer ends and always closes the text. With cch 8 and "abc" in out,
    // appending "123456" gives "abc1234": seven characters and the terminator. The text in out
    // must be terminated before the first call.
    size_t n = PdTextLen(out, cch);
    for (; *src && n + 1 < cch; src++)
        out[n++] = *src;
    out[n] = 0;
}

// The five description versions joined by dots.
void DottedVersion(const PDUIMODEL *pUi, WCHAR *out, size_t cch)
{
    // The dots are set by position, not by content: the parts 1, 2, 3, 4, 5 give "1.2.3.4.5", and
    // an empty second part gives "1..3.4.5".
    out[0] = 0;
    const WCHAR *parts[] = {pUi->szVerBasic, pUi->szVerUISetup, pUi->szVerLocalize, pUi->szCmdVersion,
                            pUi->szCstVersion};
    for (size_t i = 0; i < ARRAYSIZE(parts); i++) {
        WCHAR part[VERSION_TEXT_CCH];
        PdCopyText(part, VERSION_TEXT_CCH, parts[i]);
        if (i)
            Append(out, cch, WSTR("."));
        Append(out, cch, part);
    }
}

// The component list of a table and the longest label among its rows.  A
// component whose row has no label (the description names none) gives no
// line.
void BuildVersionList(const PDUIMODEL *pUi, const CTRLTEXTTABLE *pTable, WCHAR *out, size_t cch, size_t *pLabel)
{
    // The lines come out in the order of these keys, whatever the order in the table. For each key
    // the first row with a text wins; a row whose nCtrlId starts with 0 ends the table, and a NULL
    // table gives an empty list.
    static const char *const keys[3] = {"Version_Core", "Version_Sub", "Version_ZPD"};
    const CTRLTEXTTABLE *rows[3] = {};
    for (int r = 0; pTable && pTable[r].nCtrlId[0] != 0; r++)
        for (int k = 0; k < 3; k++)
            if (!rows[k] && KeyIs(pTable[r], keys[k]) && pTable[r].szText[0])
                rows[k] = &pTable[r];
    WCHAR dotted[kLineMax + 1];
    DottedVersion(pUi, dotted, ARRAYSIZE(dotted));
    const WCHAR *versions[3] = {kCoreVersion, kSubVersion, dotted};
    // Append looks for the end of the existing text, so the buffer has to start as an empty
    // string.
    out[0] = 0;
    *pLabel = 0;
    bool first = true;
    for (int k = 0; k < 3; k++) {
        if (!rows[k])
            continue;
        WCHAR label[CTRLTEXT_CCH + 1];
        PdCopyText(label, ARRAYSIZE(label), rows[k]->szText, CTRLTEXT_CCH);
        size_t n = PdTextLen(label, CTRLTEXT_CCH);
        if (n > *pLabel)
            *pLabel = n;
        // The line break goes in front of every line but the first, so skipped components leave no
        // blank line and the list does not end in one.
        if (!first)
            Append(out, cch, WSTR("\r\n"));
        first = false;
        Append(out, cch, label);
        // The tab runs to the stop FillVersionTexts sets from the longest label, which puts the
        // colons under each other.
        Append(out, cch, WSTR("\t: "));
        Append(out, cch, versions[k]);
    }
}

// Shared by the page and the dialog, which differ only in the text table. Without a UI model no
// text is set; without a printer the driver name is empty.
void FillVersionTexts(HWND hDlg, PAGECTX *pCtx, const CTRLTEXTTABLE *pTable)
{
    PDUIMODEL *pUi = Ui();
    if (!pUi)
        return;
    WCHAR driver[PRN_DRIVER_NAME_CCH] = {};
    if (HANDLE hPrinter = pCtx ? GetPagePrinter(pCtx) : NULL)
        QueryPrnDriverName(hPrinter, driver);
    SetDlgItemTextW(hDlg, IDC_THE_PRINTER_S_DRIVER_NAME, driver);

    WCHAR line[kLineMax + 1] = {};
    WCHAR part[CTRLTEXT_CCH + 1];
    PdCopyText(part, ARRAYSIZE(part), pUi->szVersionLabel, CTRLTEXT_CCH);
    Append(line, ARRAYSIZE(line), part);
    Append(line, ARRAYSIZE(line), WSTR(" "));
    WCHAR ver[VERSION_TEXT_CCH];
    PdCopyText(ver, VERSION_TEXT_CCH, pUi->szDriverVersion);
    Append(line, ARRAYSIZE(line), ver);
    SetDlgItemTextW(hDlg, IDC_THE_COMPONENT_VERSION_LIST_LABEL, line);

    WCHAR list[kListMax + 1];
    size_t label = 0;
    BuildVersionList(pUi, pTable, list, ARRAYSIZE(list), &label);
    // One tab stop behind the longest label, so that the versions line up.
    INT stop = (INT)(4 * label + 4);
    // Tab stops are counted in dialog units, four to an average character: a longest label of 10
    // characters gives 4 * 10 + 4 = 44, one character beyond it. The stop is set before the text
    // because EM_SETTABSTOPS does not redraw the control.
    SendDlgItemMessageW(hDlg, IDC_THE_COMPONENT_VERSION_LIST, EM_SETTABSTOPS, 1, (LPARAM)&stop);
    SetDlgItemTextW(hDlg, IDC_THE_COMPONENT_VERSION_LIST, list);

    for (int i = 0; i < COPYRIGHT_LINES; i++) {
        WCHAR text[COPYRIGHT_CCH];
        PdCopyText(text, COPYRIGHT_CCH, pUi->szCopyright[i]);
        SetDlgItemTextW(hDlg, kCopyrightIds[i], text);
    }
}

// The logo over the driver name, then the texts centred in the window.
void PaintVersion(HWND hDlg)
{
    // The picture control only marks the place in the template; it is hidden and the device module
    // draws the logo straight onto the window.
    ShowDlgItem(hDlg, IDC_THE_PRINTER_S_DRIVER_NAME_PICTURE, FALSE);
    RECT client, name = {};
    GetClientRect(hDlg, &client);
    GetDlgItemRect(hDlg, IDC_THE_PRINTER_S_DRIVER_NAME, &name);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hDlg, &ps);
    PDUIMODEL *pUi = Ui();
    // The drawing function gets the middle of the window's width and half the height above the
    // driver name: for a client area 400 wide and a name at 60, the point (200, 30).
    if (hdc && pUi && pUi->DDProc.DrawLogoVersionTab)
        pUi->DDProc.DrawLogoVersionTab(hdc, hDlg, (client.left + client.right) / 2, name.top / 2);
    // BeginPaint and EndPaint run even without a drawing function, because they validate the
    // window; otherwise WM_PAINT would keep coming.
    EndPaint(hDlg, &ps);
    const int width = client.right - client.left;
    for (int id : kCentred) {
        RECT rc;
        HWND h = GetDlgItem(hDlg, id);
        if (!h || !GetDlgItemRect(hDlg, id, &rc))
            continue;
        const int w = rc.right - rc.left;
        // Only the left edge changes: a control 300 wide in a window of 400 goes to 50. The place
        // depends on the widths alone, so repeated painting does not shift it.
        MoveWindow(h, client.left + (width - w) / 2, rc.top, w, rc.bottom - rc.top, FALSE);
    }
}

// The device module's hook with the template id; TRUE when it took the
// message (its result in *pr).
BOOL RunDeviceHook(UINT nTemplateId, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, INT_PTR *pr)
{
    // The hook sees each message before the procedure's own handling. Its return value is stored
    // even when it did not take the message, so *pr counts only when the answer is TRUE.
    PDUIMODEL *pUi = Ui();
    if (!pUi || !pUi->DDProc.DDProc_DlgProc)
        return FALSE;
    BOOL handled = FALSE;
    *pr = pUi->DDProc.DDProc_DlgProc(nTemplateId, hDlg, uMsg, wParam, lParam, &handled);
    return handled;
}

// t is one of the CTRLTEXT_ indexes; NULL means that no UI model is loaded.
const CTRLTEXTTABLE *TableOf(int t)
{
    PDUIMODEL *pUi = Ui();
    return pUi ? pUi->pCtrlText[t] : NULL;
}

// WM_HELP names the control in its HELPINFO, while WM_CONTEXTMENU carries the window in wParam;
// both use the same id pairs.
BOOL ShowHelp(UINT uMsg, WPARAM wParam, LPARAM lParam, const DWORD *pHelp)
{
    if (uMsg == WM_HELP) {
        const HELPINFO *hi = (const HELPINFO *)lParam;
        if (hi)
            ShowDrvHelp((HWND)hi->hItemHandle, HELP_WM_HELP, (ULONG_PTR)pHelp);
    } else {
        ShowDrvHelp((HWND)wParam, HELP_CONTEXTMENU, (ULONG_PTR)pHelp);
    }
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK Prc_DocVersionProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Runs ahead of the device hook, so the tab tool tips are set even if the hook takes
    // WM_INITDIALOG. The missing-user warning comes after it and is skipped in that case.
    if (uMsg == WM_INITDIALOG)
        SetPropTabToolTips(hDlg);
    INT_PTR r = 0;
    if (RunDeviceHook(IDD_VERSIONPAGE, hDlg, uMsg, wParam, lParam, &r))
        return r;
    if (uMsg == WM_INITDIALOG && g_PageFlowSteps.pfnWarnUserAuthNotSet)
        g_PageFlowSteps.pfnWarnUserAuthNotSet(hDlg, wParam, (PAGECTX *)lParam);
    switch (uMsg) {
    case WM_INITDIALOG:
        // For this page lParam is the page context itself, kept in DWLP_USER.
        SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
        ReplaceDlgDispString(hDlg, TableOf(CTRLTEXT_VERSION));
        FillVersionTexts(hDlg, (PAGECTX *)lParam, TableOf(CTRLTEXT_VERSION));
        // FALSE keeps the dialog manager from moving the focus to the first control.
        return FALSE;
    case WM_PAINT:
        PaintVersion(hDlg);
        return TRUE;
    case WM_NOTIFY: {
        const NMHDR *nm = (const NMHDR *)lParam;
        if (!nm)
            return FALSE;
        if (nm->code == (UINT)PSN_HELP) {
            ShowDrvHelp(hDlg, HELP_CONTEXT, kPageHelpContext);
            return TRUE;
        }
        if (nm->code == (UINT)PSN_SETACTIVE) {
            HWND hSheet = GetParent(hDlg);
            HWND hTab = (HWND)SendMessageW(hSheet, PSM_GETTABCONTROL, 0, 0);
            // Gives the focus to the tab control, as the page has nothing to edit. The message is
            // posted so that it runs after the activation is done; TRUE says that wParam is a
            // window handle.
            if (hTab)
                PostMessageW(hSheet, WM_NEXTDLGCTL, (WPARAM)hTab, TRUE);
            // A result of 0 accepts the activation; the sheet reads it from DWLP_MSGRESULT, not
            // from the return value.
            SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
        return ShowHelp(uMsg, wParam, lParam, kPageHelp);
    default:
        return FALSE;
    }
}

// A procedure of its own: it shows texts only: no setting, no rule, nothing stored.
INT_PTR CALLBACK VersionInfoDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    INT_PTR r = 0;
    // The same hook as for the page, told apart by the template id.
    if (RunDeviceHook(IDD_VERSION, hDlg, uMsg, wParam, lParam, &r))
        return r;
    switch (uMsg) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
        ReplaceDlgDispString(hDlg, TableOf(CTRLTEXT_VERSIONINFO));
        FillVersionTexts(hDlg, (PAGECTX *)lParam, TableOf(CTRLTEXT_VERSIONINFO));
        return TRUE;
    case WM_PAINT:
        PaintVersion(hDlg);
        return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU:
        return ShowHelp(uMsg, wParam, lParam, kDialogHelp);
    case WM_COMMAND:
        // The whole wParam is compared, so only commands with notification code 0, such as a
        // button click, match.
        switch (wParam) {
        case IDOK:
        // OK and the close button end the dialog with 1, Cancel with 2; nothing is stored either
        // way.
        case IDC_VERSIONINFO_CLOSE:
            EndDialog(hDlg, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(hDlg, 2);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

// The context passed here reaches VersionInfoDlgProc as the lParam of WM_INITDIALOG.
INT_PTR OpenVersionInfoDlg(HWND hOwner, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = Ui();
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hOwner, IDD_VERSION, VersionInfoDlgProc, pCtx);
}
