// The form file dialog.
#include "formdlg/formfiledlg.h"
#include "stores/formlist.h"
#include "iface/pduiproc_iface.h"
#include "model/uimodel.h"
#include "pageframe/dispstr.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "pageframe/pagewnd.h"
#include "system/sysquery.h"
#include <commdlg.h>

#include <string.h>
#include "res/pdresid.h"

namespace {

// Asks for the path of an overlay form file with the system's open or save dialog, extended by a
// line for the form name, and remembers the folder for next time. GetFormFileName puts the
// caller's request into lCustData; the hook keeps the dialog's structure in DWLP_USER, and Request
// follows that chain back. When creating, the typed name is copied to the request as the file is
// accepted; when importing, the name is read from the selected file and only shown. The folder is
// kept per printer, in an ini file or under the user's registry key.
enum { kChildTemplate = 108 };

const WCHAR kValue[] = WSTR("FormInitialDir");

// May be NULL, and callers then go on without the model's texts and resources.
PDUIMODEL *Ui()
{
    return PdModule() ? PdModule()->pUi : NULL;
}

// "Software\<vendor>\<driver>\<printer>", the printer without its leading
// backslashes; FALSE when a part is missing or the path is too long.
BOOL UserKeyPath(LPCWSTR vendor, LPCWSTR printer, LPCWSTR driver, WCHAR *out, size_t cch)
{
    if (!vendor || !printer || !driver)
        return FALSE;
    // "\\server\printer" becomes "server\printer". The backslash left inside starts a further key
    // level.
    while (*printer == '\\')
        printer++;
    // 9 is the length of "Software\"; the ones are two separators and the terminator. Vendor "A",
    // driver "B" and printer "C" need 15. The test has to come first, as wsprintfW is not told the
    // size of the buffer.
    size_t need = 9 + PdTextLen(vendor, cch) + 1 + PdTextLen(driver, cch) + 1 + PdTextLen(printer, cch) + 1;
    if (need > cch)
        return FALSE;
    wsprintfW(out, WSTR("Software\\%s\\%s\\%s"), vendor, driver, printer);
    return TRUE;
}

// The drive and folder of a path ("C:\Forms\" of "C:\Forms\a.zfo").
void FolderOf(LPCWSTR path, WCHAR *out, size_t cch)
{
    size_t n = PdTextLen(path, 260), cut = 0;
    // The cut moves behind each separator, so the last one wins. A colon counts only as the second
    // character: "C:a.zfo" gives "C:", and a bare "a.zfo" gives an empty folder.
    for (size_t k = 0; k < n; k++)
        if (path[k] == '\\' || path[k] == '/' || (k == 1 && path[k] == ':'))
            cut = k + 1;
    PdCopyText(out, cch, path, cut);
}

void Caption(int table, LPCWSTR fallback, WCHAR *out, size_t cch)
{
    PDUIMODEL *pUi = Ui();
    const CTRLTEXTTABLE *t = pUi ? pUi->pCtrlText[table] : NULL;
    // The fallback serves when there is no model, no table, or a table whose first text is empty.
    if (t && t->szText[0])
        PdCopyText(out, cch, t->szText, CTRLTEXT_CCH);
    else
        PdCopyText(out, cch, fallback);
}

// NULL until InitHook has stored the structure, so callers test the result before using it.
FORMFILEREQUEST *Request(HWND hHook)
{
    const OPENFILENAMEW *o = (const OPENFILENAMEW *)GetWindowLongPtrW(hHook, DWLP_USER);
    return o ? (FORMFILEREQUEST *)o->lCustData : NULL;
}

// The two help tables differ only in the number; the hook chooses between them by whether the name
// field is enabled.
const DWORD kHelpCreate[] = {IDC_FORM_NAME_LABEL, 4180, IDC_FORM_NAME, 4180, 0, 0};
const DWORD kHelpImport[] = {IDC_FORM_NAME_LABEL, 4170, IDC_FORM_NAME, 4170, 0, 0};

void InitHook(HWND hHook, OPENFILENAMEW *o)
{
    // Stored first, since Request has no other way to the caller's data in later messages.
    SetWindowLongPtrW(hHook, DWLP_USER, (LONG_PTR)o);
    FORMFILEREQUEST *req = (FORMFILEREQUEST *)o->lCustData;
    PDUIMODEL *pUi = Ui();
    if (pUi) {
        ReplaceDlgDispStringCmnItem(hHook, pUi->pCtrlText[CTRLTEXT_COMMON]);
        ReplaceDlgDispString(hHook, pUi->pCtrlText[CTRLTEXT_CREATEOVLFORM]);
    }
    // The added line under the file type's label and list.
    HWND hDlg = GetParent(hHook);
    // The type's label and list belong to the system's dialog, the parent of the hook window; the
    // name's label and field belong to the added template. If one of the four is missing, the
    // template's own layout stays.
    HWND hTypeLabel = GetDlgItem(hDlg, IDC_PAPER_COLOR), hType = GetDlgItem(hDlg, IDC_OUTPUTMETHOD_LABEL);
    HWND hLabel = GetDlgItem(hHook, IDC_FORM_NAME_LABEL), hName = GetDlgItem(hHook, IDC_FORM_NAME);
    if (hTypeLabel && hType && hLabel && hName) {
        RECT a, b, l, e, p = {};
        GetWindowRect(hTypeLabel, &a);
        GetWindowRect(hType, &b);
        GetWindowRect(hLabel, &l);
        GetWindowRect(hName, &e);
        HWND hPlace = GetDlgItem(hHook, IDC_QUALITY_COLOR_MODE_ICON);
        if (hPlace)
            GetWindowRect(hPlace, &p);
        // MoveWindow places a child in its parent's client coordinates, so the screen rectangles
        // are converted first, each as two points.
        MapWindowPoints(NULL, hHook, (POINT *)&a, 2);
        MapWindowPoints(NULL, hHook, (POINT *)&b, 2);
        MapWindowPoints(NULL, hHook, (POINT *)&l, 2);
        MapWindowPoints(NULL, hHook, (POINT *)&e, 2);
        if (hPlace)
            MapWindowPoints(NULL, hHook, (POINT *)&p, 2);
        // With the type label at 10, its list from 100 to 400 and no shift, cw is 300: the label
        // starts at 10 with a width of 189, the field at 140 with a width of 260. The limit below
        // then cuts the label to 126, so it ends at 136, four before the field.
        LONG shift = hPlace ? p.left : 0, cw = b.right - b.left;
        LONG lx = a.left + shift, lw = b.left - a.left - 1 + cw / 3;
        LONG ex = b.left + shift + cw / 10 + 10, ew = b.right + shift - ex;
        // The label ends before the name's field: its box would otherwise
        // reach under the field, and a longer label would run into it.
        if (lw > ex - lx - 4)
            lw = ex - lx - 4;
        if (lw > 0)
            MoveWindow(hLabel, lx, l.top, lw, l.bottom - l.top, FALSE);
        if (ew > 0)
            MoveWindow(hName, ex, e.top, ew, e.bottom - e.top, FALSE);
    }
    SendMessageW(hName, EM_LIMITTEXT, 31, 0);
    // An imported form brings its own name, so the field only displays it. The disabled field also
    // tells the help messages which mode is running.
    if (req && req->bImport) {
        EnableWindow(hLabel, FALSE);
        EnableWindow(hName, FALSE);
    }
    // A dialog without an owner could open behind other windows, so it is made topmost for now;
    // WM_SHOWWINDOW takes that back.
    if (req && !req->hwndOwner) {
        SetWindowPos(hDlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        RECT wa = {}, r;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
        GetWindowRect(hDlg, &r);
        SetWindowPos(hDlg, NULL, ((wa.right - wa.left) - (r.right - r.left)) / 2,
                     ((wa.bottom - wa.top) - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

// Importing: the selected file's form name, when it is a form file.
void ShowSelectedFormName(HWND hHook)
{
    FORMFILEREQUEST *req = Request(hHook);
    if (!req || !req->bImport)
        return;
    WCHAR path[261] = {};
    // The message goes to the system's dialog, not to the hook window. A failed query or a file
    // whose header cannot be read leaves the name field as it was.
    LRESULT n = SendMessageW(GetParent(hHook), CDM_GETFILEPATH, 260, (LPARAM)path);
    path[260] = 0;
    BYTE h[FORMFILE_HEADER_BYTES];
    if (n <= 0 || !ReadFormFileHeader(path, h))
        return;
    WCHAR name[65] = {};
    CHAR ansi[65];
    // The ANSI name is taken from byte 16 of the header and, only if that is empty, the UTF-16
    // name from byte 96. Each is at most 64 characters, and the 65th place holds the terminator.
    PdCopyText(ansi, sizeof ansi, (const CHAR *)h + 16, 64);
    if (ansi[0]) {
        if (MultiByteToWideChar(CP_ACP, 0, ansi, -1, name, 65) <= 0)
            name[0] = 0;
        name[64] = 0;
    } else {
        WCHAR w[64];
        // Copied out first because a byte array need not be aligned for WCHAR access.
        memcpy(w, h + 96, sizeof w);
        PdCopyText(name, 65, w, 64);
    }
    SetDlgItemTextW(hHook, IDC_FORM_NAME, name);
}

UINT_PTR CALLBACK FormFileHookProc(HWND hHook, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        InitHook(hHook, (OPENFILENAMEW *)lParam);
        return TRUE;
    case WM_SHOWWINDOW: {
        FORMFILEREQUEST *req = Request(hHook);
        if (wParam && req && !req->hwndOwner) {
            HWND hDlg = GetParent(hHook);
            // Ends the topmost state set in InitHook, then brings the dialog to the front by the
            // ordinary way.
            SetWindowPos(hDlg, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
            SetForegroundWindow(hDlg);
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        const NMHDR *nm = (const NMHDR *)lParam;
        if (!nm)
            return FALSE;
        // The name has to be fetched now, while the dialog and its field still exist; after the
        // dialog returns it would be too late.
        if (nm->code == CDN_FILEOK) {
            FORMFILEREQUEST *req = Request(hHook);
            if (req && !req->bImport) {
                WCHAR t[64] = {};
                GetDlgItemTextW(hHook, IDC_FORM_NAME, t, 64);
                memset(req->szFormName, 0, sizeof req->szFormName);
                PdCopyText(req->szFormName, 64, t, 63);
            }
            // A result of 0 accepts the file; a nonzero one would keep the dialog open.
            SetWindowLongPtrW(hHook, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        if (nm->code == CDN_SELCHANGE)
            ShowSelectedFormName(hHook);
        return FALSE;
    }
    case WM_HELP: {
        const HELPINFO *hi = (const HELPINFO *)lParam;
        BOOL create = IsWindowEnabled(GetDlgItem(hHook, IDC_FORM_NAME));
        if (hi)
            ShowDrvHelp((HWND)hi->hItemHandle, HELP_WM_HELP, (ULONG_PTR)(create ? kHelpCreate : kHelpImport));
        return TRUE;
    }
    case WM_CONTEXTMENU: {
        BOOL create = IsWindowEnabled(GetDlgItem(hHook, IDC_FORM_NAME));
        ShowDrvHelp((HWND)wParam, HELP_CONTEXTMENU, (ULONG_PTR)(create ? kHelpCreate : kHelpImport));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

void ReadFormInitialDir(LPCWSTR vendor, LPCWSTR printer, LPCWSTR driver, WCHAR szDir[260])
{
    WCHAR key[600];
    HKEY h = NULL;
    // On an ini system the section is the printer's name alone, and vendor and driver play no
    // part. A missing or empty entry falls through to the default at the end, so szDir is filled
    // on each path.
    if (IsFormListIniSystem()) {
        WCHAR ini[MAX_PATH], section[260] = {};
        FormListIniPath(ini);
        PdCopyText(section, 260, printer ? printer : WSTR(""), 259);
        WCHAR buf[260] = {};
        GetPrivateProfileStringW(section, kValue, WSTR(""), buf, 260, ini);
        if (buf[0]) {
            PdCopyText(szDir, 260, buf);
            return;
        }
    } else if (UserKeyPath(vendor, printer, driver, key, 600) &&
        RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) == ERROR_SUCCESS) {
        WCHAR buf[261] = {};
        // 520 bytes are 260 characters, one fewer than the zeroed buffer holds, so the text read
        // stays terminated.
        DWORD type = 0, cb = 520;
        LONG r = RegQueryValueExW(h, kValue, NULL, &type, (BYTE *)buf, &cb);
        RegCloseKey(h);
        if (r == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            // The value may lack its terminator: taken by the size read.
            PdCopyText(szDir, 260, buf, cb / sizeof(WCHAR));
            return;
        }
    }
    WCHAR win[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryW(win, MAX_PATH);
    // Only the root of the Windows drive is used: "C:\Windows" gives "C:\". If the call fails, n
    // is 0 and the folder is empty.
    PdCopyText(szDir, 260, win, n >= 3 ? 3 : n);
}

void WriteFormInitialDir(LPCWSTR vendor, LPCWSTR printer, LPCWSTR driver, LPCWSTR pszDir)
{
    WCHAR key[600];
    HKEY h = NULL;
    if (pszDir && IsFormListIniSystem()) {
        WCHAR ini[MAX_PATH], section[260] = {};
        FormListIniPath(ini);
        // Cut to the same 259 characters as when reading; otherwise a long printer name would be
        // stored under one section and looked up under another.
        PdCopyText(section, 260, printer ? printer : WSTR(""), 259);
        WritePrivateProfileStringW(section, kValue, pszDir, ini);
        return;
    }
    // The call creates the missing levels of the path as well, so the first save for a printer
    // needs no preparation.
    if (!pszDir || !UserKeyPath(vendor, printer, driver, key, 600) ||
        RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, NULL, 0, KEY_WRITE, NULL, &h, NULL) != ERROR_SUCCESS)
        return;
    // The size is in bytes and includes the terminator: "C:\Forms\" has 9 characters and is stored
    // as 20 bytes.
    RegSetValueExW(h, kValue, 0, REG_SZ, (const BYTE *)pszDir, (DWORD)((PdTextLen(pszDir, 260) + 1) * sizeof(WCHAR)));
    RegCloseKey(h);
}

BOOL WINAPI GetFormFileName(struct _FORMNAMEPARAM *req)
{
    if (!req)
        return FALSE;
    WCHAR filter[262] = {};
    PdCopyText(filter, 261, WSTR("Form file(*.ZFO)|*.ZFO||"));
    // The dialog wants parts separated by nulls and a double null at the end. The bars stand in
    // for them because a text copy would stop at the first null; the loop steps past each one it
    // writes.
    for (WCHAR *p = filter; *p; p++)
        if (*p == '|')
            *p = 0;
    // The path is also input, so it is terminated before it is read. A path given by the caller
    // decides the starting folder ahead of the remembered one.
    req->szPath[259] = 0;
    WCHAR dir[260];
    if (req->szPath[0])
        FolderOf(req->szPath, dir, 260);
    else
        ReadFormInitialDir(req->pszVendor, req->pszPrinter, req->pszDriver, dir);
    WCHAR title[CTRLTEXT_CCH + 1];
    if (req->bImport)
        Caption(CTRLTEXT_IMPORTOVLFORM, WSTR("Import Overlay Form File"), title, CTRLTEXT_CCH + 1);
    else
        Caption(CTRLTEXT_CREATEOVLFORM, WSTR("Create New Overlay Form File"), title, CTRLTEXT_CCH + 1);
    PDUIMODEL *pUi = Ui();
    OPENFILENAMEW o;
    memset(&o, 0, sizeof o);
    o.lStructSize = sizeof o;
    o.hwndOwner = req->hwndOwner;
    o.hInstance = pUi ? (HINSTANCE)pUi->hDlgRes : NULL;
    o.lpstrFilter = filter;
    o.nFilterIndex = 1;
    o.lpstrFile = req->szPath;
    o.nMaxFile = 260;
    o.lpstrInitialDir = dir;
    o.lpstrTitle = title;
    o.lpstrDefExt = WSTR("ZFO");
    o.lCustData = (LPARAM)req;
    o.lpfnHook = FormFileHookProc;
    o.lpTemplateName = MAKEINTRESOURCEW(kChildTemplate);
    o.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY |
              (req->bImport ? OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT);
    // The Windows 9x family gets the child template in the default GUI
    // font, as a template in memory.
    HGLOBAL hTemplate = NULL;
    OSVERSIONINFOW vi;
    if (pUi && GetSystemVersion(&vi) && vi.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        // The first call, without a buffer, gives the size needed, and the second must fill
        // exactly that many bytes.
        const DWORD cb = CopyDlgTemplateGuiFont(pUi->hDlgRes, kChildTemplate, NULL, 0);
        // A fixed block: its handle is the template's address.
        hTemplate = cb ? GlobalAlloc(GPTR, cb) : NULL;
        if (hTemplate && CopyDlgTemplateGuiFont(pUi->hDlgRes, kChildTemplate, (BYTE *)hTemplate, cb) == cb) {
            // With a template handle, hInstance carries the memory block instead of a module, so
            // handle and flag must change together. If the copy fails, the block is freed and the
            // template comes from the resources as usual.
            o.hInstance = (HINSTANCE)hTemplate;
            o.Flags = (o.Flags & ~(DWORD)OFN_ENABLETEMPLATE) | OFN_ENABLETEMPLATEHANDLE;
        } else if (hTemplate) {
            GlobalFree(hTemplate);
            hTemplate = NULL;
        }
    }
    // The call returns only once the dialog is closed. The structure points at filter, folder,
    // title and template block, so these must live until then, and the block is freed afterwards.
    BOOL ok = req->bImport ? GetOpenFileNameW(&o) : GetSaveFileNameW(&o);
    if (hTemplate)
        GlobalFree(hTemplate);
    // Only an accepted file changes the remembered folder.
    if (ok) {
        FolderOf(req->szPath, dir, 260);
        WriteFormInitialDir(req->pszVendor, req->pszPrinter, req->pszDriver, dir);
    }
    return ok;
}
