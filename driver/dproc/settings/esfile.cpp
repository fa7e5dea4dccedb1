/* The file dialog of the Edit Easy Set dialog's Import and Export: the
 * common Open or Save As dialog with the preset's name and comment below
 * it (template 169), the chosen file's name and comment shown while the
 * user browses, and an import file checked before the dialog closes. */
#include "settings/esdlg.h"
#include "stores/easyset.h"
#include "stores/sprinst.h"
#include "sheetstore/eslists.h"
#include "stores/settingdoc.h"
#include "model/helpers.h"
#include "model/uimodel.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"

#include <commdlg.h>
#include <stdio.h>
#include <string.h>

namespace {

// Thirty characters and their terminator fit the 32 that CheckEasySetImportFile takes from the
// name field.
const int kNameLimit = 30;
// Controls of other windows: the common dialog's file-name label and type
// list, and the Edit Easy Set dialog's preset list.
const int kCommonNameLabel = 1089;
const int kCommonTypeList = 1136;
const int kEditPresetList = IDC_EDITEASY_NUM_LIST;
const int kCommentLimit = 255;
const WCHAR kSystem[] = WSTR("Windows NT x64");
// Pairs of control and help context, ended by a pair of zeros, as WinHelp expects them.
const DWORD kImportHelp[] = {IDC_SAVEEASY_NAME, 9930, IDC_SAVEEASY_NAME_EDIT, 9930, IDC_SAVEEASY_COMMENT, 9935, IDC_COMMENT, 9935, 0, 0};
const DWORD kExportHelp[] = {IDC_SAVEEASY_NAME, 9940, IDC_SAVEEASY_NAME_EDIT, 9940, IDC_SAVEEASY_COMMENT, 9945, IDC_COMMENT, 9945, 0, 0};

PDUIMODEL *Ui()
{
    return PdModule()->pUi;
}

const CTRLTEXTTABLE *Table(BOOL bImport)
{
    PDUIMODEL *ui = Ui();
    return ui ? ui->pCtrlText[bImport ? CTRLTEXT_IMPORTEASYSET : CTRLTEXT_EXPORTEASYSET] : NULL;
}

// Finds a row's text by its key. The table ends at the row that has neither a control number nor a
// key, so a row with only one of the two is still searched. A missing table gives NULL, just as an
// unknown key does.
const WCHAR *RowText(BOOL bImport, const char *key)
{
    for (const CTRLTEXTTABLE *r = Table(bImport); r && (r->nCtrlId[0] || r->szKey[0]); r++)
        if (strcmp(r->szKey, key) == 0)
            return r->szText;
    return NULL;
}

// The request travels in lCustData, where ShowEasySetFileDialog puts it. It stays the caller's and
// is filled in place.
EASYSETFILEREQ *Req(const OPENFILENAMEW *ofn)
{
    return ofn ? (EASYSETFILEREQ *)ofn->lCustData : NULL;
}

// The common dialog is the hook's parent.
HWND Common(HWND hChild)
{
    return GetParent(hChild);
}

BOOL IsExistingFile(LPCWSTR pszPath)
{
    if (!pszPath || !pszPath[0])
        return FALSE;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pszPath, &fd);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(h);
    return !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A file of the disk (not a pipe or a device), asked without opening it.
BOOL IsDiskFile(LPCWSTR pszPath)
{
    // Access 0 asks for no reading, and sharing everything lets the call succeed beside another
    // program's open handle.
    HANDLE h = CreateFileW(pszPath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    const BOOL disk = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    return disk;
}

// Tries the path as the common dialog gives it, then with the default extension: "C:\a\office" is
// looked up as it is, then as "C:\a\office.ZSF". On FALSE the buffer may still hold a path that
// was not found, so callers must go by the result.
BOOL GetEasySetDlgFilePath(HWND hChild, const OPENFILENAMEW *ofn, WCHAR szPath[MAX_PATH])
{
    szPath[0] = 0;
    if (SendMessageW(Common(hChild), CDM_GETFILEPATH, MAX_PATH, (LPARAM)szPath) <= 0 || !szPath[0])
        return FALSE;
    // The message returns the size needed even when that exceeds the buffer, so a positive result
    // alone does not prove a terminated text.
    szPath[MAX_PATH - 1] = 0;
    if (IsExistingFile(szPath))
        return TRUE;
    if (!ofn || !ofn->lpstrDefExt || !ofn->lpstrDefExt[0])
        return FALSE;
    size_t n = lstrlenW(szPath), e = lstrlenW(ofn->lpstrDefExt);
    // Dot, extension and terminator must fit as well: with a three-letter extension a path of 255
    // characters makes 259 and fits, one of 256 makes 260 and is refused.
    if (n + 1 + e >= MAX_PATH)
        return FALSE;
    szPath[n] = L'.';
    // The extra character copied is the extension's terminator.
    memcpy(szPath + n + 1, ofn->lpstrDefExt, (e + 1) * sizeof(WCHAR));
    return IsExistingFile(szPath);
}

void InitEasySetFileDlg(HWND hChild, OPENFILENAMEW *ofn)
{
    // Kept for the hook's later messages, which read it back from here; before this it is null.
    SetWindowLongPtrW(hChild, DWLP_USER, (LONG_PTR)ofn);
    EASYSETFILEREQ *r = Req(ofn);
    const BOOL import = r && r->bImport;
    PDUIMODEL *ui = Ui();
    if (ui) {
        ReplaceDlgDispStringCmnItem(hChild, ui->pCtrlText[CTRLTEXT_COMMON]);
        ReplaceDlgDispString(hChild, ui->pCtrlText[import ? CTRLTEXT_IMPORTEASYSET : CTRLTEXT_EXPORTEASYSET]);
    }
    // Lined up under the common dialog's file-name label and field.
    HWND common = Common(hChild), lbl = GetDlgItem(common, kCommonNameLabel), fld = GetDlgItem(common, kCommonTypeList);
    // If either control is not found, the template's own layout stays.
    if (lbl && fld) {
        RECT a, b, c;
        GetWindowRect(lbl, &a);
        GetWindowRect(fld, &b);
        // GetWindowRect answers in screen coordinates while SetWindowPos wants the parent's client
        // coordinates, hence the conversion before the shift is added.
        auto moveBy = [&](int id, int dx) {
            HWND w = GetDlgItem(hChild, id);
            RECT r;
            GetWindowRect(w, &r);
            POINT p = {r.left, r.top};
            ScreenToClient(hChild, &p);
            SetWindowPos(w, NULL, p.x + dx, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        };
        GetWindowRect(GetDlgItem(hChild, IDC_SAVEEASY_NAME), &c);
        // Both labels move by the one distance measured on the name label: with the common label
        // at 100 and this one at 112, each goes 12 to the left.
        const int dxLabel = a.left - c.left;
        moveBy(IDC_SAVEEASY_NAME, dxLabel);
        moveBy(IDC_SAVEEASY_COMMENT, dxLabel);
        GetWindowRect(GetDlgItem(hChild, IDC_SAVEEASY_NAME_EDIT), &c);
        // The fields are aligned by their right edges with the type list. They are moved, not
        // resized, so their left edges follow from the template's width.
        const int dxEdit = b.right - c.right;
        moveBy(IDC_SAVEEASY_NAME_EDIT, dxEdit);
        moveBy(IDC_COMMENT, dxEdit);
    }
    // An export only shows what is to be saved. The read-only style set here is also what the hook
    // tests to choose the export help.
    if (r && !import) {
        SendDlgItemMessageW(hChild, IDC_SAVEEASY_NAME_EDIT, EM_SETREADONLY, TRUE, 0);
        SendDlgItemMessageW(hChild, IDC_COMMENT, EM_SETREADONLY, TRUE, 0);
        SetDlgItemTextW(hChild, IDC_SAVEEASY_NAME_EDIT, r->szName);
        SetDlgItemTextW(hChild, IDC_COMMENT, r->szComment);
    }
    // This limits what the user types; text set by the program is not cut by it.
    SendDlgItemMessageW(hChild, IDC_SAVEEASY_NAME_EDIT, EM_LIMITTEXT, kNameLimit, 0);
    SendDlgItemMessageW(hChild, IDC_COMMENT, EM_LIMITTEXT, kCommentLimit, 0);
}

// Runs at each change of selection in an import. It replaces whatever the two fields hold, typed
// text included, and empties them when the selection is a folder or gives no readable header.
void ShowEasySetFileHeader(HWND hChild, const OPENFILENAMEW *ofn)
{
    EASYSETFILEREQ *r = Req(ofn);
    if (!r || !r->bImport)
        return;
    WCHAR path[MAX_PATH];
    EASYSETHEADER h;
    // A pipe is read once, by the import: its name and comment are not
    // shown before.
    if (GetEasySetDlgFilePath(hChild, ofn, path) && IsDiskFile(path) && ReadEasySetFileHeader(path, &h)) {
        // The texts come out of a file and may lack a terminator, so one is forced before they are
        // used as strings.
        h.szName[31] = 0;
        h.szComment[255] = 0;
        SetDlgItemTextW(hChild, IDC_SAVEEASY_NAME_EDIT, h.szName);
        SetDlgItemTextW(hChild, IDC_COMMENT, h.szComment);
    } else {
        SetDlgItemTextW(hChild, IDC_SAVEEASY_NAME_EDIT, WSTR(""));
        SetDlgItemTextW(hChild, IDC_COMMENT, WSTR(""));
    }
}

// A message of "MessageStr" captioned with the file dialog's title.
int Say(HWND hChild, int nRow, UINT uType, const WCHAR *a = NULL, const WCHAR *b = NULL)
{
    HWND common = Common(hChild);
    WCHAR caption[260] = {0}, fmt[700] = {0}, text[700] = {0};
    GetWindowTextW(common, caption, 260);
    LoadMsgString(nRow, fmt, 700);
    // The row's two texts go where its conversions are; a row without
    // conversions is shown as it stands.
    size_t o = 0;
    const WCHAR *args[2] = {a, b};
    int used = 0;
    // The row is not handed to a printf function: texts taken from a file are copied as plain
    // characters, and a percent sign in them has no effect. "%s / %s" with "A" and "B" gives "A /
    // B"; a null text adds nothing, and a result too long is cut at 699 characters.
    for (size_t i = 0; fmt[i] && o + 1 < 700; i++) {
        if (fmt[i] == L'%' && fmt[i + 1] == L's' && used < 2) {
            for (const WCHAR *s = args[used++]; s && *s && o + 1 < 700; s++)
                text[o++] = *s;
            i++;
        } else {
            text[o++] = fmt[i];
        }
    }
    text[o] = 0;
    return MessageBoxW(common, text, caption, uType);
}

// A dialog procedure answers a notification through DWLP_MSGRESULT, and its own TRUE says that the
// answer is there. Both are needed for the common dialog to stay open.
BOOL Refuse(HWND hChild)
{
    SetWindowLongPtrW(hChild, DWLP_MSGRESULT, 1);
    return TRUE;
}

// Returns FALSE to let the dialog close and TRUE, through Refuse, to keep it open. An export
// passes at once. For an import the first failing check shows its message and ends the run, so the
// order decides which fault the user hears of.
BOOL CheckEasySetImportFile(HWND hChild, const OPENFILENAMEW *ofn)
{
    EASYSETFILEREQ *r = Req(ofn);
    if (!r || !r->bImport)
        return FALSE;
    GetDlgItemTextW(hChild, IDC_SAVEEASY_NAME_EDIT, r->szName, 32);
    GetDlgItemTextW(hChild, IDC_COMMENT, r->szComment, 256);
    WCHAR path[MAX_PATH];
    if (ofn->lpstrFile && ofn->lpstrFile[0])
        PdCopyText(path, MAX_PATH, ofn->lpstrFile, ofn->nMaxFile);
    else if (!GetEasySetDlgFilePath(hChild, ofn, path))
        path[0] = 0;
    // The file is read once: its checks and its import read these bytes,
    // whatever it is (a pipe as well) or becomes meanwhile.
    FreeEasySetPreset(r->pImported);
    // An earlier try's preset is dropped before any check, so a refusal leaves the request with
    // none rather than with a freed pointer.
    r->pImported = NULL;
    // Frees the file's bytes at whichever return is taken.
    struct Bytes {
        DWORD cb = 0;
        BYTE *p = NULL;
        ~Bytes()
        {
            if (p)
                LocalFree(p);
        }
    } bytes;
    if (path[0])
        bytes.p = ReadSettingFileBytes(path, 64u << 20, &bytes.cb);
    EASYSETHEADER h;
    // An empty path, a failed read and an unreadable header all end here, since bytes.p stays null
    // in the first two cases.
    if (!bytes.p || !ReadEasySetBytesHeader(bytes.p, bytes.cb, &h)) {
        Say(hChild, 89, MB_ICONWARNING);
        return Refuse(hChild);
    }
    if (!r->szName[0]) {
        Say(hChild, 30, MB_ICONWARNING);
        return Refuse(hChild);
    }
    // The import is a personal favourite: another personal favourite of
    // Edit Favourites' list, offered or held back, keeps its name; a shared
    // one may have it.
    HWND list = r->hEditDlg ? GetDlgItem(r->hEditDlg, kEditPresetList) : NULL;
    // Without the edit dialog or its list the count is 0 and no name counts as taken.
    const LRESULT n = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
    BOOL taken = FALSE;
    for (LRESULT i = 0; i < n && !taken; i++) {
        const EASYSETLISTITEM *it = (const EASYSETLISTITEM *)SendMessageW(list, LB_GETITEMDATA, (WPARAM)i, 0);
        // LB_ERR is -1, not null, so it needs its own test before the item is followed.
        taken = it && it != (const EASYSETLISTITEM *)LB_ERR && IsEasySetNameClash(it->pPreset, r->szName, TRUE);
    }
    if (taken) {
        Say(hChild, 31, MB_ICONWARNING);
        return Refuse(hChild);
    }
    h.szModel[31] = h.szSystem[31] = h.szVersion[15] = h.szLanguage[7] = 0;
    // The language is compared without regard to case; model, system and version below must match
    // exactly.
    if (h.dwVersion != EASYSET_FORMAT || lstrcmpiW(h.szLanguage, GetUILangTag()) != 0) {
        Say(hChild, 89, MB_ICONWARNING);
        return Refuse(hChild);
    }
    const WCHAR *drv = GetPrnDriverName(GetPagePrinter(r->pCtx));
    if (lstrcmpW(h.szModel, drv ? drv : WSTR("")) != 0) {
        Say(hChild, 256, MB_ICONWARNING, h.szModel, drv);
        return Refuse(hChild);
    }
    if (lstrcmpW(h.szSystem, kSystem) != 0) {
        Say(hChild, 87, MB_ICONWARNING, h.szSystem, kSystem);
        return Refuse(hChild);
    }
    // The favourite passes the check every favourite passes, on the record
    // choosing it on this sheet would make: one the printer would refuse
    // is never stored.  A fault is named by its line in the file.
    char why[400] = {0};
    // Both start null because a failing check may leave either unset when the common clean-up is
    // reached.
    SETTINGDOC *file = NULL;
    EASYSETPRESET *p = NULL;
    DWORD rc = CheckPresetBytesLines(bytes.p, bytes.cb, &file, why, sizeof why);
    if (!rc) {
        p = ImportEasySetBytes(bytes.p, bytes.cb, r->szName, r->szComment);
        if (p) {
            // As the import stores it: personal, nothing restored besides
            // the record.
            p->bPersonal = TRUE;
            memset(p->Header.byRestore, 0, sizeof p->Header.byRestore);
            // A scratch record: only the result of making it counts, and it is freed at once.
            OEMDEV *rec = (OEMDEV *)LocalAlloc(LPTR, sizeof(OEMDEV));
            rc = rec ? MakeEasySetRecord(r->pCtx, p, file, rec, why, sizeof why) : SPRINST_ERR_MEMORY;
            if (rec)
                LocalFree(rec);
        } else {
            rc = SPRINST_ERR_READFILE;
            snprintf(why, sizeof why, "the file cannot be read as a favourite setting");
        }
    }
    // Freed only now because MakeEasySetRecord still reads the document.
    FreeSettingDoc(file);
    if (rc != 0) {
        FreeEasySetPreset(p);
        WCHAR text[400] = {0};
        // Going through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9
        // becomes 0x00E9, not 0xFFE9. Stopping at 399 leaves the last zero in place.
        for (int i = 0; i < 399 && why[i]; i++) text[i] = (WCHAR)(unsigned char)why[i];
        Say(hChild, 90, MB_ICONWARNING, text);
        return Refuse(hChild);
    }
    const PDUIMODEL *ui = Ui();
    const WCHAR *version = ui ? ui->szDriverVersion : WSTR("");
    // Another version is no refusal, only a question with No as its default. It comes last, so it
    // is asked only for a file that passed everything else.
    if (lstrcmpW(h.szVersion, version) != 0 &&
        Say(hChild, 88, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, h.szVersion, version) != IDYES) {
        FreeEasySetPreset(p);
        return Refuse(hChild);
    }
    // The preset checked is the one imported.
    r->pImported = p;
    // The request holds the preset from here on; no path after this point frees it.
    return FALSE;
}

} // namespace

UINT_PTR CALLBACK EasySetFileDlgHookProc(HWND hChild, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const OPENFILENAMEW *ofn = (const OPENFILENAMEW *)GetWindowLongPtrW(hChild, DWLP_USER);
    switch (uMsg) {
    case WM_INITDIALOG:
        InitEasySetFileDlg(hChild, (OPENFILENAMEW *)lParam);
        return TRUE;
    case WM_SHOWWINDOW:
        // A dialog without an owner has no window to keep it in front, so it is shown and brought
        // forward here.
        if (wParam && ofn && !ofn->hwndOwner) {
            SetWindowPos(Common(hChild), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
            SetForegroundWindow(Common(hChild));
        }
        return FALSE;
    case WM_NOTIFY: {
        const NMHDR *h = (const NMHDR *)lParam;
        if (!h)
            return FALSE;
        if (h->code == (UINT)CDN_SELCHANGE)
            ShowEasySetFileHeader(hChild, ofn);
        else if (h->code == (UINT)CDN_FILEOK)
            return CheckEasySetImportFile(hChild, ofn);
        return FALSE;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE && (LOWORD(wParam) == IDC_SAVEEASY_NAME_EDIT || LOWORD(wParam) == IDC_COMMENT))
            CheckEditOnChange(hChild, NULL, LOWORD(wParam), 0, 0, 0,
                              LOWORD(wParam) == IDC_SAVEEASY_NAME_EDIT ? kNameLimit : kCommentLimit);
        return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU: {
        // Read from the field itself, so this works without the request.
        const BOOL exportTable = (GetWindowLongW(GetDlgItem(hChild, IDC_SAVEEASY_NAME_EDIT), GWL_STYLE) & ES_READONLY) != 0;
        const DWORD *table = exportTable ? kExportHelp : kImportHelp;
        // WM_HELP carries the control inside HELPINFO, WM_CONTEXTMENU carries it in wParam.
        if (uMsg == WM_HELP)
            ShowDrvHelp((HWND)((const HELPINFO *)lParam)->hItemHandle, HELP_WM_HELP, (ULONG_PTR)table);
        else
            ShowDrvHelp((HWND)wParam, HELP_CONTEXTMENU, (ULONG_PTR)table);
        return TRUE;
    }
    }
    return FALSE;
}

// Modal: the structure and the filter live on this stack frame until the dialog has closed. After
// a successful import the path is in szPath and the checked preset in pImported. FALSE means a
// cancel or a dialog that failed to open.
BOOL ShowEasySetFileDialog(EASYSETFILEREQ *pReq)
{
    if (!pReq)
        return FALSE;
    const BOOL import = pReq->bImport;
    WCHAR filter[262] = {0};
    const WCHAR *row = RowText(import, import ? "ImportEasyFile_Filter" : "ExportEasyFile_Filter");
    if (row)
        PdCopyText(filter, 262, row, CTRLTEXT_CCH);
    // The common dialog wants its filter as texts separated by zeros with an empty one at the end:
    // "Sets|*.ZSF" becomes "Sets", zero, "*.ZSF", and the zero-filled rest of the buffer closes
    // the list. Each character is tested before it is replaced, so the zeros written do not stop
    // the loop.
    for (int i = 0; i < 260 && filter[i]; i++)
        if (filter[i] == L'|')
            filter[i] = 0;
    const CTRLTEXTTABLE *t = Table(import);
    PDUIMODEL *ui = Ui();
    OPENFILENAMEW ofn;
    memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = pReq->hOwner;
    ofn.hInstance = ui ? (HINSTANCE)ui->hDlgRes : NULL;
    ofn.lpstrFilter = filter[0] ? filter : NULL;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = pReq->szPath;
    ofn.nMaxFile = MAX_PATH;
    // The title is the first row's text; NULL leaves the system's own title.
    ofn.lpstrTitle = t && t->szText[0] ? t->szText : NULL;
    ofn.lpstrDefExt = WSTR("ZSF");
    ofn.lpfnHook = EasySetFileDlgHookProc;
    ofn.lCustData = (LPARAM)pReq;
    ofn.lpTemplateName = MAKEINTRESOURCEW(IDD_EASYSETFILEPANEL);
    // An import requires only that the folder exists. A missing file is caught when
    // CheckEasySetImportFile fails to read it.
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_ENABLETEMPLATE |
                (import ? OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT);
    return import ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
}
