// The file dialogs: a plain dialog with the file-name field, the type list
// and OK / Cancel, run in the modal loop.  A hook (OFN_ENABLEHOOK) gets a
// child dialog of its own, from the caller's template or an empty one,
// which hears WM_INITDIALOG, CDN_INITDONE, CDN_SELCHANGE and CDN_FILEOK
// and asks the dialog with CDM_*.  OK checks the name against the
// platform's files as the flags ask (message boxes take their answers
// from the message-box queue).  Every dialog closed is logged with the
// path its OK gave.
#include <windows.h>
#include <commdlg.h>

#include "pdplat/testapi_comdlg.h"
#include "user32/modal.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Shows one file dialog per call and lets tests answer it in advance. Run validates the caller's
// record, takes at most one queued answer, builds a template in memory and runs the window
// modally. FileDlgProc fills the controls, creates the hook's child and sends OK through OnOk,
// which ends the dialog once the checks and the hook accept the path. A FileDlg on Run's stack
// carries the state between these steps and is reached through DWLP_USER. Queued answers and the
// log are shared by all threads under one mutex, while the extended error is kept per thread.
const UINT kAnswerMsg = WM_APP + 0x31;
const WCHAR kFace[] = u"MS Shell Dlg";

struct Closed {
    std::u16string title, path;
    bool save;
};

// The queue is consumed from the front, one answer per dialog, and the log grows at the back. Hold
// mu for either one.
struct Answers {
    std::mutex mu;
    std::deque<std::pair<bool, std::u16string>> queue;  // (has a path, path)
    std::deque<Closed> log;  // a deque: the logged texts never move
};
Answers &TheAnswers()
{
    // Allocated once and not deleted, so calls made late in process exit still find a live mutex
    // and log.
    static Answers *a = new Answers;
    return *a;
}

// Per thread, so CommDlgExtendedError has to be called on the thread that ran the dialog.
thread_local DWORD t_error;

// Lives on Run's stack for one dialog, so the window that points to it must be destroyed before
// Run returns. folder may or may not end in a backslash; its readers handle both. hook stays null
// when there is no child dialog.
struct FileDlg {
    OPENFILENAMEW *ofn;
    bool save;
    HWND hwnd = nullptr, hook = nullptr;
    std::u16string folder;
    bool hasAnswer = false, answerPath = false;
    std::u16string answer;
};

// Low byte first, as dialog templates are laid out in memory: 0x1234 is stored as 34 12.
void PutW(std::vector<BYTE> &v, WORD w) { v.push_back((BYTE)w); v.push_back((BYTE)(w >> 8)); }
void PutD(std::vector<BYTE> &v, DWORD d) { PutW(v, (WORD)d); PutW(v, (WORD)(d >> 16)); }
void PutSz(std::vector<BYTE> &v, const char16_t *s)
{
    for (; *s; ++s)
        PutW(v, *s);
    PutW(v, 0);
}
// Pads relative to the start of the vector: a size of 30 becomes 32, and 32 stays as it is.
void Align(std::vector<BYTE> &v)
{
    while (v.size() % 4)
        v.push_back(0);
}
// Appends one DLGITEMTEMPLATE. The system expects each item on a DWORD boundary, so the padding
// comes first. The 0xFFFF word says that a predefined class ordinal follows instead of a class
// name, and the closing zero word means no creation data.
void Item(std::vector<BYTE> &v, DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls,
          const char16_t *text)
{
    Align(v);
    PutD(v, style | WS_CHILD | WS_VISIBLE);
    PutD(v, 0);
    PutW(v, (WORD)x);
    PutW(v, (WORD)y);
    PutW(v, (WORD)cx);
    PutW(v, (WORD)cy);
    PutW(v, id);
    PutW(v, 0xFFFF);
    PutW(v, cls);
    PutSz(v, text);
    PutW(v, 0);
}

// The dialog's own template: "File name:" field, "Files of type:" list,
// OK and Cancel.
std::vector<BYTE> MainTemplate(const std::u16string &title, bool save)
{
    std::vector<BYTE> t;
    PutD(t, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT | WS_CLIPCHILDREN);
    PutD(t, WS_EX_CONTROLPARENT);
    // The item count, which must match the number of Item calls below; change both together.
    PutW(t, 6);
    PutW(t, 0);
    PutW(t, 0);
    PutW(t, 280);
    PutW(t, 64);
    PutW(t, 0);
    PutW(t, 0);
    PutSz(t, title.c_str());
    // DS_SETFONT makes the point size and face name part of the header, so they must follow the
    // title directly.
    PutW(t, 8);
    PutSz(t, kFace);
    Item(t, 0, 7, 9, 60, 8, stc3, 0x0082, u"File &name:");
    Item(t, WS_TABSTOP | WS_BORDER | 0x0080 /* ES_AUTOHSCROLL */, 70, 7, 140, 12, edt1, 0x0081, u"");
    Item(t, 0, 7, 27, 60, 8, stc2, 0x0082, save ? u"Save as &type:" : u"Files of &type:");
    // For a drop-down list the height of 80 covers the opened list, not just the closed box.
    Item(t, WS_TABSTOP | 0x0003 /* CBS_DROPDOWNLIST */, 70, 25, 140, 80, cmb1, 0x0085, u"");
    Item(t, WS_TABSTOP | 0x0001 /* BS_DEFPUSHBUTTON */, 220, 7, 50, 14, IDOK, 0x0080, save ? u"&Save" : u"&Open");
    Item(t, WS_TABSTOP, 220, 25, 50, 14, IDCANCEL, 0x0080, u"Cancel");
    return t;
}

// An empty child template for a hook without one of its own.
std::vector<BYTE> EmptyChildTemplate()
{
    std::vector<BYTE> t;
    PutD(t, WS_CHILD | DS_CONTROL | DS_3DLOOK | DS_SETFONT | WS_CLIPSIBLINGS);
    PutD(t, WS_EX_CONTROLPARENT);
    // Eight zero words: no items, x, y, width, height, no menu, default class and no title. With
    // no size of its own, the child needs no room from the dialog.
    PutW(t, 0);
    PutW(t, 0);
    PutW(t, 0);
    PutW(t, 0);
    PutW(t, 0);
    PutW(t, 0);
    PutW(t, 0);
    PutW(t, 0);
    PutW(t, 8);
    PutSz(t, kFace);
    return t;
}

FileDlg *Get(HWND h) { return reinterpret_cast<FileDlg *>(GetWindowLongPtrW(h, DWLP_USER)); }

std::u16string FieldText(FileDlg *d)
{
    // Larger than MAX_PATH, so that an overlong name reaches the length check in OnOk instead of
    // being cut to a length that passes.
    WCHAR buf[1024] = {};
    GetDlgItemTextW(d->hwnd, edt1, buf, 1024);
    return buf;
}

bool IsAbsolute(const std::u16string &p)
{
    // A drive letter with a colon is enough, so "C:a.txt" counts as absolute. A single leading
    // backslash does not.
    return (p.size() >= 2 && p[1] == u':') || (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\');
}

// Index of the first character after the last separator: 8 for "C:\docs\a.txt", 2 for "C:a.txt"
// and 0 for a bare name. A path ending in a separator gives its own length, which means an empty
// name.
size_t NameStart(const std::u16string &p)
{
    size_t s = p.find_last_of(u"\\/");
    return s == std::u16string::npos ? (p.size() >= 2 && p[1] == u':' ? 2 : 0) : s + 1;
}

// The full path of what the field holds, with the default extension added
// to a name that has none.
std::u16string Utf16Number(unsigned n)
{
    std::u16string s;
    // Digits come out lowest first and are inserted at the front: 259 builds "9", "59", "259".
    // Testing after the body gives "0" for zero.
    do {
        s.insert(s.begin(), (char16_t)(u'0' + n % 10));
        n /= 10;
    } while (n);
    return s;
}

std::u16string FullPath(FileDlg *d, const std::u16string &name)
{
    if (name.empty())
        return u"";
    std::u16string p = name;
    if (!IsAbsolute(p)) {
        std::u16string dir = d->folder;
        if (!dir.empty() && dir.back() != u'\\')
            dir += u'\\';
        p = dir + p;
    }
    // The search for a dot starts at the name, so a dot in a folder does not count as an
    // extension. With folder "C:\v1.2" and default extension "txt", "a" becomes "C:\v1.2\a.txt".
    size_t ns = NameStart(p);
    if (d->ofn->lpstrDefExt && *d->ofn->lpstrDefExt && p.find(u'.', ns) == std::u16string::npos)
        p += u"." + std::u16string(d->ofn->lpstrDefExt);
    return p;
}

// Sends the notification synchronously, so n can live on the stack; the hook must not keep the
// pointer. Returns 0 when there is no hook or the hook does not handle the message.
LRESULT NotifyHook(FileDlg *d, UINT code, LPWSTR file = nullptr)
{
    if (!d->hook)
        return 0;
    OFNOTIFYW n = {};
    n.hdr.hwndFrom = d->hwnd;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = d->ofn;
    n.pszFile = file;
    // A dialog procedure leaves its real answer in DWLP_MSGRESULT. Clearing it first keeps a value
    // from an earlier notification from being read as a refusal.
    SetWindowLongPtrW(d->hook, DWLP_MSGRESULT, 0);
    LRESULT r = SendMessageW(d->hook, WM_NOTIFY, 0, (LPARAM)&n);
    return r ? GetWindowLongPtrW(d->hook, DWLP_MSGRESULT) : 0;
}

// Copies everything or nothing, and returns the needed size with the terminator either way. A
// caller can therefore ask with no buffer first: "a.txt" returns 6 and is copied when cch is at
// least 6.
LRESULT CopyOut(const std::u16string &s, WPARAM cch, LPARAM buf)
{
    if (buf && cch > s.size()) {
        memcpy((void *)buf, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    }
    return (LRESULT)s.size() + 1;
}

// OK: the checks the flags ask for, the hook's CDN_FILEOK, then the record.
void OnOk(FileDlg *d)
{
    OPENFILENAMEW *o = d->ofn;
    std::u16string path = FullPath(d, FieldText(d));
    // OK on an empty field does nothing, and the dialog stays open.
    if (path.empty())
        return;
    // A path longer than the system's paths is no file name: said, and the
    // dialog stays open for another.
    if (path.size() >= MAX_PATH) {
        std::u16string t = path.substr(0, 40) + u"...\nThe file name is not valid: a path holds " +
                           Utf16Number(MAX_PATH - 1) + u" characters at most.";
        MessageBoxW(d->hwnd, t.c_str(), o->lpstrTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    DWORD attr = GetFileAttributesW(path.c_str());
    // A directory with the chosen name does not count as an existing file.
    bool exists = attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
    std::u16string name = path.substr(NameStart(path));
    std::u16string dir = path.substr(0, NameStart(path));
    // dir keeps its trailing separator, so a root such as "C:\" has length 3 and is not looked up.
    // Longer ones lose the separator before the query.
    if ((o->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && dir.size() > 3) {
        std::u16string d2 = dir.substr(0, dir.size() - 1);
        DWORD da = GetFileAttributesW(d2.c_str());
        if (da == INVALID_FILE_ATTRIBUTES || !(da & FILE_ATTRIBUTE_DIRECTORY)) {
            std::u16string t = path + u"\nPath does not exist.\nCheck the path and try again.";
            MessageBoxW(d->hwnd, t.c_str(), o->lpstrTitle, MB_OK | MB_ICONWARNING);
            return;
        }
    }
    if ((o->Flags & OFN_FILEMUSTEXIST) && !d->save && !exists) {
        std::u16string t = path + u"\nFile not found.\nCheck the file name and try again.";
        MessageBoxW(d->hwnd, t.c_str(), o->lpstrTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    if ((o->Flags & OFN_OVERWRITEPROMPT) && d->save && exists) {
        std::u16string t = name + u" already exists.\nDo you want to replace it?";
        if (MessageBoxW(d->hwnd, t.c_str(), o->lpstrTitle, MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
    }
    // The record is filled before CDN_FILEOK so that the hook sees it.
    if (!o->lpstrFile || o->nMaxFile <= path.size()) {
        // The caller learns the needed size from the first WORD of its buffer: a path of 13
        // characters reports 14. IDABORT then makes Run return FALSE while leaving t_error as set
        // here.
        if (o->lpstrFile && o->nMaxFile >= 2)
            *(WORD *)o->lpstrFile = (WORD)(path.size() + 1);
        t_error = FNERR_BUFFERTOOSMALL;
        EndDialog(d->hwnd, IDABORT);
        return;
    }
    memcpy(o->lpstrFile, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    // Both offsets count characters from the start of the path. "C:\docs\a.txt" gives a name
    // offset of 8 and an extension offset of 10; a name without a dot gives the index of the
    // terminator.
    o->nFileOffset = (WORD)NameStart(path);
    size_t dot = path.find_last_of(u'.');
    o->nFileExtension = (WORD)(dot != std::u16string::npos && dot >= o->nFileOffset ? dot + 1 : path.size());
    if (o->lpstrFileTitle && o->nMaxFileTitle > name.size())
        memcpy(o->lpstrFileTitle, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    int sel = (int)SendDlgItemMessageW(d->hwnd, cmb1, 0x0147 /* CB_GETCURSEL */, 0, 0);
    // nFilterIndex counts from 1 and the list from 0. With nothing selected the caller's value is
    // left alone.
    if (sel >= 0)
        o->nFilterIndex = (DWORD)sel + 1;
    // A nonzero answer from the hook keeps the dialog open, although the caller's buffer already
    // holds the refused path.
    if (NotifyHook(d, CDN_FILEOK))
        return;
    EndDialog(d->hwnd, IDOK);
}

INT_PTR CALLBACK FileDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        FileDlg *d = reinterpret_cast<FileDlg *>(lp);
        d->hwnd = hwnd;
        // Stored before the hook's child is created, so that CDM_* messages sent from the hook's
        // own WM_INITDIALOG already find the state.
        SetWindowLongPtrW(hwnd, DWLP_USER, (LONG_PTR)d);
        OPENFILENAMEW *o = d->ofn;
        // The types: the filter's display texts.
        if (const WCHAR *f = o->lpstrFilter) {
            // The filter is a run of string pairs ended by an empty string. The first step passes
            // the display text, the second skips its pattern.
            while (*f) {
                SendDlgItemMessageW(hwnd, cmb1, 0x0143 /* CB_ADDSTRING */, 0, (LPARAM)f);
                f += lstrlenW(f) + 1;
                f += lstrlenW(f) + 1;
            }
            DWORD idx = o->nFilterIndex ? o->nFilterIndex - 1 : 0;
            SendDlgItemMessageW(hwnd, cmb1, 0x014E /* CB_SETCURSEL */, idx, 0);
        }
        std::u16string initial = o->lpstrFile ? std::u16string(o->lpstrFile) : u"";
        // A full path in the caller's buffer overrides the initial folder: "C:\docs\a.txt" sets
        // the folder to "C:\docs\" and leaves "a.txt" for the field.
        if (IsAbsolute(initial)) {
            d->folder = initial.substr(0, NameStart(initial));
            initial = initial.substr(NameStart(initial));
        }
        SetDlgItemTextW(hwnd, edt1, initial.c_str());
        // The hook's child dialog, below the standard controls.
        if (o->Flags & OFN_ENABLEHOOK) {
            const void *tmpl = nullptr;
            HINSTANCE inst = o->hInstance;
            // Declared outside the branches because tmpl may point into it until the child has
            // been created.
            std::vector<BYTE> empty;
            if (o->Flags & OFN_ENABLETEMPLATEHANDLE) {
                // With this flag hInstance is not a module but the template's memory itself.
                tmpl = (const void *)o->hInstance;
                inst = nullptr;
            } else if (o->Flags & OFN_ENABLETEMPLATE) {
                HRSRC r = FindResourceW(o->hInstance, o->lpTemplateName, RT_DIALOG);
                HGLOBAL g = r ? LoadResource(o->hInstance, r) : nullptr;
                tmpl = g ? LockResource(g) : nullptr;
            } else {
                empty = EmptyChildTemplate();
                tmpl = empty.data();
            }
            if (tmpl)
                d->hook = CreateDialogIndirectParamW(inst, (LPCDLGTEMPLATEW)tmpl, hwnd, (DLGPROC)o->lpfnHook,
                                                     (LPARAM)o);
            if (d->hook) {
                RECT cr, hr;
                GetClientRect(hwnd, &cr);
                GetWindowRect(d->hook, &hr);
                int hw = hr.right - hr.left, hh = hr.bottom - hr.top;
                // The child starts at the old bottom edge of the client area, and the window then
                // grows by the child's height. Its width grows just by what is lacking: a child
                // 450 wide in a client area of 400 adds 50.
                MoveWindow(d->hook, 0, cr.bottom, hw, hh, FALSE);
                ShowWindow(d->hook, SW_SHOW);
                RECT wr;
                GetWindowRect(hwnd, &wr);
                int growW = hw > cr.right ? hw - cr.right : 0;
                SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left + growW, wr.bottom - wr.top + hh,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        NotifyHook(d, CDN_INITDONE);
        // Posted rather than sent, so that initialization and CDN_INITDONE are finished before the
        // answer is played.
        if (d->hasAnswer)
            PostMessageW(hwnd, kAnswerMsg, 0, 0);
        return TRUE;
    }
    // Messages that arrive before WM_INITDIALOG has stored the pointer get default handling.
    FileDlg *d = Get(hwnd);
    if (!d)
        return FALSE;
    // Returning TRUE alone would not carry the value to the sender; DWLP_MSGRESULT does.
    auto answer = [&](LRESULT v) {
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, v);
        return TRUE;
    };
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            OnOk(d);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(hwnd, IDCANCEL);
            return TRUE;
        }
        if (LOWORD(wp) == edt1 && HIWORD(wp) == 0x0300 /* EN_CHANGE */) {
            NotifyHook(d, CDN_SELCHANGE);
            return TRUE;
        }
        if (LOWORD(wp) == cmb1 && HIWORD(wp) == 1 /* CBN_SELCHANGE */) {
            NotifyHook(d, CDN_TYPECHANGE);
            return TRUE;
        }
        return FALSE;
    case kAnswerMsg:
        if (d->answerPath) {
            // A queued answer takes the same route as a user's typing and click, so OnOk's checks
            // and the hook apply to it too. If they refuse it, the dialog stays open.
            SetDlgItemTextW(hwnd, edt1, d->answer.c_str());
            NotifyHook(d, CDN_SELCHANGE);
            SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(hwnd, IDOK));
        } else {
            SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(hwnd, IDCANCEL));
        }
        return TRUE;
    case CDM_GETSPEC:
        return answer(CopyOut(FieldText(d), wp, lp));
    case CDM_GETFILEPATH:
        return answer(CopyOut(FullPath(d, FieldText(d)), wp, lp));
    case CDM_GETFOLDERPATH: {
        std::u16string f = d->folder;
        // "C:\docs\" is reported as "C:\docs", but a root keeps its backslash because "C:" alone
        // means something else.
        if (f.size() > 3 && f.back() == u'\\')
            f.pop_back();
        return answer(CopyOut(f, wp, lp));
    }
    case CDM_SETCONTROLTEXT:
        SetDlgItemTextW(hwnd, (int)wp, (LPCWSTR)lp);
        return answer(0);
    case CDM_HIDECONTROL:
        ShowWindow(GetDlgItem(hwnd, (int)wp), SW_HIDE);
        return answer(0);
    default:
        return FALSE;
    }
}

BOOL Run(LPOPENFILENAMEW o, bool save)
{
    // Cleared first, so that after a plain Cancel the error reads 0 and can be told from a
    // failure.
    t_error = 0;
    if (!o || (o->lStructSize != sizeof(OPENFILENAMEW) && o->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
        t_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if ((o->Flags & OFN_ENABLEHOOK) && !o->lpfnHook) {
        t_error = CDERR_NOHOOK;
        return FALSE;
    }
    if ((o->Flags & OFN_ENABLETEMPLATEHANDLE) && !o->hInstance) {
        t_error = CDERR_NOHINSTANCE;
        return FALSE;
    }
    // The template handle takes precedence when both flags are set. Looking the resource up here
    // reports a missing one before any window exists.
    if ((o->Flags & OFN_ENABLETEMPLATE) && !(o->Flags & OFN_ENABLETEMPLATEHANDLE)) {
        if (!o->hInstance) {
            t_error = CDERR_NOHINSTANCE;
            return FALSE;
        }
        if (!FindResourceW(o->hInstance, o->lpTemplateName, RT_DIALOG)) {
            t_error = CDERR_FINDRESFAILURE;
            return FALSE;
        }
    }
    FileDlg d;
    d.ofn = o;
    d.save = save;
    d.folder = o->lpstrInitialDir && *o->lpstrInitialDir ? std::u16string(o->lpstrInitialDir) : u"C:\\";
    {
        Answers &a = TheAnswers();
        // Held just while the answer is taken. The dialog runs the caller's hook, and a hook that
        // called a PdTest function under this non-recursive lock would deadlock.
        std::lock_guard<std::mutex> g(a.mu);
        if (!a.queue.empty()) {
            d.hasAnswer = true;
            d.answerPath = a.queue.front().first;
            d.answer = a.queue.front().second;
            a.queue.pop_front();
        }
    }
    std::u16string title = o->lpstrTitle ? std::u16string(o->lpstrTitle) : (save ? u"Save As" : u"Open");
    std::vector<BYTE> t = MainTemplate(title, save);
    HWND hwnd = CreateDialogIndirectParamW(nullptr, (LPCDLGTEMPLATEW)t.data(), o->hwndOwner, FileDlgProc, (LPARAM)&d);
    if (!hwnd) {
        t_error = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    INT_PTR r = PdRunModalLoop(hwnd, o->hwndOwner);
    // Must come before d goes out of scope, since the window still holds its address.
    DestroyWindow(hwnd);
    {
        Answers &a = TheAnswers();
        std::lock_guard<std::mutex> g(a.mu);
        // The path is recorded for IDOK alone, because the buffer may hold a refused path or the
        // caller's initial text after other endings. A dialog that could not be created returned
        // earlier and is not logged.
        a.log.push_back({title, r == IDOK && o->lpstrFile ? std::u16string(o->lpstrFile) : std::u16string(), save});
    }
    if (r == IDOK)
        return TRUE;
    if (r == -1)
        t_error = CDERR_DIALOGFAILURE;
    return FALSE;
}

}  // namespace

PDAPI BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return Run(lpofn, false); }
PDAPI BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return Run(lpofn, true); }
PDAPI DWORD WINAPI CommDlgExtendedError(void) { return t_error; }

PDAPI void PdTestQueueFileDialogAnswer(LPCWSTR path)
{
    // A null path queues a Cancel. Answers are used in the order queued, by whichever thread opens
    // a dialog next.
    Answers &a = TheAnswers();
    std::lock_guard<std::mutex> g(a.mu);
    a.queue.emplace_back(path != nullptr, path ? std::u16string(path) : std::u16string());
}

PDAPI void PdTestFileDialogReset(void)
{
    Answers &a = TheAnswers();
    std::lock_guard<std::mutex> g(a.mu);
    a.queue.clear();
    a.log.clear();
}

PDAPI DWORD PdTestGetFileDialogCount(void)
{
    Answers &a = TheAnswers();
    std::lock_guard<std::mutex> g(a.mu);
    return (DWORD)a.log.size();
}

PDAPI BOOL PdTestGetFileDialog(DWORD index, PDFILEDIALOGLOG *pOut)
{
    Answers &a = TheAnswers();
    std::lock_guard<std::mutex> g(a.mu);
    if (!pOut || index >= a.log.size())
        return FALSE;
    const Closed &c = a.log[index];
    // These pointers lead into the log entry and stay valid until PdTestFileDialogReset clears it.
    // The caller must not free them.
    pOut->pTitle = c.title.c_str();
    pOut->bSave = c.save;
    pOut->pPath = c.path.c_str();
    return TRUE;
}
