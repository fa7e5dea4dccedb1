// Property sheets: a dialog built in memory with a tab control over the
// page area and OK / Cancel / Apply / Help below it.  Pages are DS_CONTROL
// child dialogs created the first time they are shown (or at the start
// with PSP_PREMATURE) and hear of the sheet through WM_NOTIFY (PSN_*),
// answering through DWLP_MSGRESULT.
#include <windows.h>
#include <commctrl.h>

#include "comctl32/propsheet.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_user.h"
#include "user32/modal.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// ---- page records ---------------------------------------------------------------

struct _PSP {
    static constexpr DWORD kMagic = 0x50535031;
    // Marks a live record. ValidPage compares it before a handle is accepted, and
    // DestroyPropertySheetPage zeroes it before freeing the record.
    DWORD magic = kMagic;
    std::vector<BYTE> rec;  // the caller's record with its extra bytes, at least a whole PROPSHEETPAGEW
    // The pointer leads into rec's own storage and is handed to page callbacks and dialog
    // procedures, so rec must not be resized once CreatePropertySheetPageW has filled it.
    PROPSHEETPAGEW *psp() { return reinterpret_cast<PROPSHEETPAGEW *>(rec.data()); }
};

namespace {

const WCHAR kFace[] = u"MS Shell Dlg";
const int kMarginDlu = 7, kButtonW = 50, kButtonH = 14, kGapDlu = 4;

bool ValidPage(HPROPSHEETPAGE h) { return h && h->magic == _PSP::kMagic; }

// Used for the notices whose answer does not matter, PSPCB_ADDREF and PSPCB_RELEASE. PSPCB_CREATE
// is called directly in CreatePage because a zero answer there refuses the page.
void CallPageCallback(HPROPSHEETPAGE h, UINT msg, HWND hwnd = nullptr)
{
    PROPSHEETPAGEW *p = h->psp();
    if ((p->dwFlags & PSP_USECALLBACK) && p->pfnCallback)
        p->pfnCallback(hwnd, msg, p);
}

// ---- dialog templates in memory -------------------------------------------------

WORD W(const BYTE *p) { WORD v; memcpy(&v, p, 2); return v; }
// Copied bytewise because template fields need not lie on a four-byte address.
DWORD D(const BYTE *p) { DWORD v; memcpy(&v, p, 4); return v; }
// An extended template opens with version 1 and the signature 0xFFFF. Read as a plain template,
// those words would be its style. The two layouts have different offsets, so each reader asks this
// first.
bool IsEx(const BYTE *p) { return W(p) == 1 && W(p + 2) == 0xFFFF; }

// Steps over a field that is either 0xFFFF and an ordinal, four bytes in all, or a zero-terminated
// string. An absent menu, class or caption is a single zero word, so it takes two bytes.
const BYTE *SkipSzOrOrd(const BYTE *q)
{
    if (W(q) == 0xFFFF)
        return q + 4;
    while (W(q))
        q += 2;
    return q + 2;
}

// Rounds the offset from the start of the template, not the address itself: offset 30 becomes 32
// and offset 32 stays.
const BYTE *Align4(const BYTE *base, const BYTE *q) { return base + ((q - base + 3) & ~(size_t)3); }

// What a template says about itself: its size in bytes, its caption and its
// size in dialog units.
struct TemplateInfo {
    size_t bytes = 0;
    std::u16string caption;
    int cx = 0, cy = 0;
    // The template's own font (DS_SETFONT), in which its units are meant.
    bool hasFont = false;
    WORD pointSize = 0, weight = 0;
    BYTE italic = 0, charset = 0;
    std::u16string face;
};

// A template holds no total length, so the size is found by walking the header and every item to
// the end. Only counts and terminators stop the walk, so the template must be well formed.
TemplateInfo ReadTemplate(const BYTE *p)
{
    TemplateInfo ti;
    bool ex = IsEx(p);
    DWORD style = ex ? D(p + 12) : D(p);
    WORD count = ex ? W(p + 16) : W(p + 8);
    ti.cx = (short)(ex ? W(p + 22) : W(p + 14));
    ti.cy = (short)(ex ? W(p + 24) : W(p + 16));
    // The fixed header is 26 bytes in the extended form and 18 in the plain one; the variable
    // fields follow it in the order menu, class, caption, font.
    const BYTE *q = p + (ex ? 26 : 18);
    q = SkipSzOrOrd(q);  // menu
    q = SkipSzOrOrd(q);  // class
    for (const BYTE *c = q; W(c); c += 2)
        ti.caption.push_back((char16_t)W(c));
    q = SkipSzOrOrd(q);  // caption
    if (style & DS_SETFONT) {
        ti.hasFont = true;
        ti.pointSize = W(q);
        if (ex) {
            ti.weight = W(q + 2);
            ti.italic = q[4];
            ti.charset = q[5];
        }
        // The extended form has point size, weight, italic and charset before the face name, six
        // bytes; the plain form has the point size alone.
        q += ex ? 6 : 2;
        for (const BYTE *c = q; W(c); c += 2)
            ti.face.push_back((char16_t)W(c));
        q = SkipSzOrOrd(q);
    }
    for (WORD i = 0; i < count; ++i) {
        // Each item begins on a four-byte boundary, and so the padding after the previous item or
        // the header has to be skipped before its fixed part is.
        q = Align4(p, q);
        q += ex ? 24 : 18;
        q = SkipSzOrOrd(q);  // class
        q = SkipSzOrOrd(q);  // text
        WORD extra = W(q);
        q += 2 + extra;
    }
    ti.bytes = (size_t)(q - p);
    return ti;
}

// Returns borrowed memory that no caller frees: the caller's own template with PSP_DLGINDIRECT,
// otherwise the locked resource. Null means that the resource was not found or could not be
// loaded.
const BYTE *PageTemplate(PROPSHEETPAGEW *p)
{
    if (p->dwFlags & PSP_DLGINDIRECT)
        return reinterpret_cast<const BYTE *>(p->pResource);
    HRSRC r = FindResourceW(p->hInstance, p->pszTemplate, RT_DIALOG);
    HGLOBAL g = r ? LoadResource(p->hInstance, r) : nullptr;
    return g ? static_cast<const BYTE *>(LockResource(g)) : nullptr;
}

void PutW(std::vector<BYTE> &v, WORD w) { v.push_back((BYTE)w); v.push_back((BYTE)(w >> 8)); }
// Low word first, each word low byte first, so 0x11223344 is stored as 44 33 22 11, the order in
// which D reads it back.
void PutD(std::vector<BYTE> &v, DWORD d) { PutW(v, (WORD)d); PutW(v, (WORD)(d >> 16)); }
void PutSz(std::vector<BYTE> &v, const char16_t *s)
{
    for (; *s; ++s)
        PutW(v, *s);
    PutW(v, 0);
}

// ---- the sheet ---------------------------------------------------------------------

struct Page {
    HPROPSHEETPAGE h = nullptr;
    HWND hwnd = nullptr;
    std::u16string title;
    bool changed = false;
    // Set once creation has failed, so that CreatePage does not call the page's callback or build
    // its dialog again each time Activate passes over it.
    bool refused = false;
};

struct Sheet {
    HWND hwnd = nullptr, tab = nullptr, owner = nullptr;
    DWORD flags = 0;
    HINSTANCE hInst = nullptr;
    PFNPROPSHEETCALLBACK callback = nullptr;
    std::vector<Page> pages;
    // Index into pages, or -1 while no page is current. AddTab and RemovePage shift it so that it
    // goes on naming the same page when others come or go before it.
    int cur = -1;
    int start = 0;
    std::u16string caption;
    bool modeless = false;
    // Set by Close, after which OK, Cancel, Apply and the close box do nothing. A modeless sheet
    // can stay in this state until its window is destroyed.
    bool ended = false;
    bool saved = false;  // an apply round went through
    bool restart = false, reboot = false;
    INT_PTR result = 0;
    int pageCx = 0, pageCy = 0;  // the largest page, in dialog units
    RECT area = {};              // the page area in the sheet's client coordinates
    HWND *exposed = nullptr;     // PdRunPropertySheetModal's window slot
};

struct ChangedLog {
    std::mutex mu;
    std::vector<PDPSCHANGEDLOG> entries;
};
ChangedLog &Log()
{
    // Allocated on first use and never deleted, so the log stays usable until the process ends,
    // whatever the order in which other static objects are destroyed.
    static ChangedLog *l = new ChangedLog;
    return *l;
}

// Accepts a string pointer or a string resource id passed as a pointer. Null gives an empty
// string, and so does an id that cannot be loaded, because the buffer starts zeroed.
std::u16string LoadText(HINSTANCE inst, LPCWSTR s)
{
    if (!s)
        return u"";
    if (!IS_INTRESOURCE(s))
        return s;
    WCHAR buf[512] = {};
    LoadStringW(inst, (UINT)(ULONG_PTR)s, buf, 512);
    return buf;
}

std::u16string Title(DWORD flags, const std::u16string &caption)
{
    return (flags & PSH_PROPTITLE) ? u"Properties for " + caption : caption;
}

// Null before WM_INITDIALOG has stored the sheet and again after WM_DESTROY has cleared it;
// SheetProc leaves such messages unhandled.
Sheet *SheetOf(HWND hwnd) { return reinterpret_cast<Sheet *>(GetWindowLongPtrW(hwnd, DWLP_USER)); }

// Sends one PSN_* code to a page and returns its answer. A page without a window answers 0, which
// the callers take as consent.
LRESULT Notify(Sheet *s, int i, UINT code, LPARAM lParam = 0)
{
    Page &pg = s->pages[i];
    if (!pg.hwnd)
        return 0;
    PSHNOTIFY n = {};
    n.hdr.hwndFrom = s->hwnd;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lParam = lParam;
    // Cleared first, because a page that handles the message without setting a result would
    // otherwise hand back its answer to an earlier notification.
    SetWindowLongPtrW(pg.hwnd, DWLP_MSGRESULT, 0);
    return SendMessageW(pg.hwnd, WM_NOTIFY, 0, (LPARAM)&n);
}

void UpdateApply(Sheet *s)
{
    bool any = false;
    for (const Page &p : s->pages)
        any = any || p.changed;
    // The button does not exist with PSH_NOAPPLYNOW, hence the test.
    if (HWND b = GetDlgItem(s->hwnd, PD_IDC_PSAPPLY))
        EnableWindow(b, any);
}

void UpdateHelp(Sheet *s)
{
    HWND b = GetDlgItem(s->hwnd, IDHELP);
    if (b && s->cur >= 0)
        EnableWindow(b, (s->pages[s->cur].h->psp()->dwFlags & PSP_HASHELP) != 0);
}

// Creates a page's dialog; false when its callback or its template refuses.
bool CreatePage(Sheet *s, int i)
{
    Page &pg = s->pages[i];
    if (pg.hwnd)
        return true;
    if (pg.refused)
        return false;
    PROPSHEETPAGEW *p = pg.h->psp();
    // A callback that returns zero vetoes the page before its template is even looked up.
    if ((p->dwFlags & PSP_USECALLBACK) && p->pfnCallback && !p->pfnCallback(nullptr, PSPCB_CREATE, p)) {
        pg.refused = true;
        return false;
    }
    const BYTE *t = PageTemplate(p);
    if (!t) {
        pg.refused = true;
        return false;
    }
    // A child copy of the template: no frame, no caption of its own.
    TemplateInfo ti = ReadTemplate(t);
    // The changes go into a copy because the original is resource memory or belongs to the caller.
    std::vector<BYTE> copy(t, t + ti.bytes);
    // The style is at offset 12 and the extended style at 8 in the extended form; in the plain
    // form they are at 0 and 4.
    size_t so = IsEx(t) ? 12 : 0, xo = IsEx(t) ? 8 : 4;
    DWORD style = D(copy.data() + so), exStyle = D(copy.data() + xo);
    // Dropping WS_VISIBLE keeps the page hidden until Show, so a PSP_PREMATURE page can be built
    // without appearing. The frame and popup styles must go because the page becomes a child
    // inside the sheet.
    style &= ~(DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED | DS_MODALFRAME |
                      DS_SYSMODAL | DS_CENTER | DS_ABSALIGN);
    style |= WS_CHILD | DS_CONTROL | DS_3DLOOK;
    // Together with DS_CONTROL this lets the Tab key move between the page's controls and the
    // sheet's buttons as if they were one dialog.
    exStyle |= WS_EX_CONTROLPARENT;
    memcpy(copy.data() + so, &style, 4);
    memcpy(copy.data() + xo, &exStyle, 4);

    // hActCtx belongs only to the V3 record, so the caller's own size is checked before the flag
    // is honoured.
    bool fusion = (p->dwFlags & PSP_USEFUSIONCONTEXT) && p->dwSize >= PROPSHEETPAGEW_V3_SIZE && p->hActCtx;
    ULONG_PTR cookie = 0;
    bool active = fusion && ActivateActCtx(p->hActCtx, &cookie);
    pg.hwnd = CreateDialogIndirectParamW(p->hInstance, (LPCDLGTEMPLATEW)copy.data(), s->hwnd, p->pfnDlgProc,
                                         (LPARAM)p);
    // The context is popped only if it was really activated, since the cookie means nothing
    // otherwise. It covers just the creation of the page and its controls.
    if (active)
        DeactivateActCtx(0, cookie);
    if (!pg.hwnd) {
        pg.refused = true;
        return false;
    }
    SetWindowPos(pg.hwnd, HWND_TOP, s->area.left, s->area.top, s->area.right - s->area.left,
                 s->area.bottom - s->area.top, SWP_NOACTIVATE);
    return true;
}

// Only switches what is visible and sends the page no notification. Page i must already have its
// window, which the callers see to through CreatePage. TCM_SETCURSEL raises no TCN_SELCHANGE, so
// this does not lead back into SheetProc's tab handling.
void Show(Sheet *s, int i)
{
    for (size_t k = 0; k < s->pages.size(); ++k)
        if (s->pages[k].hwnd && (int)k != i)
            ShowWindow(s->pages[k].hwnd, SW_HIDE);
    s->cur = i;
    SendMessageW(s->tab, TCM_SETCURSEL, (WPARAM)i, 0);
    ShowWindow(s->pages[i].hwnd, SW_SHOW);
    UpdateHelp(s);
}

// Makes a page current: creates it when it has no window yet and sends it
// PSN_SETACTIVE; a page that answers non-zero (or cannot be created) is
// passed over for the next one.  The old page heard PSN_KILLACTIVE already.
bool Activate(Sheet *s, int want)
{
    int n = (int)s->pages.size();
    for (int k = 0; k < n; ++k) {
        // Wraps round, so every page gets one chance: with four pages and want 2 the order is 2,
        // 3, 0, 1.
        int i = (want + k) % n;
        if (!CreatePage(s, i))
            continue;
        if (Notify(s, i, PSN_SETACTIVE) != 0)
            continue;
        Show(s, i);
        return true;
    }
    return false;
}

// True when the current page lets go, or when there is none to ask. A page that answers non-zero
// keeps the focus of the sheet, for instance because a field does not validate.
bool KillCurrent(Sheet *s)
{
    return s->cur < 0 || Notify(s, s->cur, PSN_KILLACTIVE) == 0;
}

// PSM_SETCURSEL and friends: PSN_KILLACTIVE to the current page, then the
// new one.
bool SetCurSel(Sheet *s, int i)
{
    if (i < 0 || i >= (int)s->pages.size())
        return false;
    if (i == s->cur)
        return true;
    if (!KillCurrent(s))
        return false;
    int old = s->cur;
    // Activate tries all pages, the old one among them, so failure means that none would take
    // over. The old page is then put back on view.
    if (!Activate(s, i)) {
        if (old >= 0)
            Show(s, old);
        return false;
    }
    return true;
}

// Ends the sheet's work but not its window. A modal sheet leaves its loop through EndDialog and is
// destroyed in RunModal; a modeless one only reports through PSM_GETRESULT and a null
// PSM_GETCURRENTPAGEHWND that it is done.
void Close(Sheet *s, INT_PTR result)
{
    s->ended = true;
    s->result = result;
    if (s->cur >= 0 && s->pages[s->cur].hwnd)
        ShowWindow(s->pages[s->cur].hwnd, SW_HIDE);
    if (!s->modeless)
        EndDialog(s->hwnd, result);
}

// Depends on whether an apply round succeeded, not on which button closed the sheet: Cancel after
// a successful Apply still gives 1. A reboot request outranks a restart request, and both are
// ignored if nothing was saved.
INT_PTR Outcome(Sheet *s)
{
    if (!s->saved)
        return 0;
    if (s->reboot)
        return ID_PSREBOOTSYSTEM;
    if (s->restart)
        return ID_PSRESTARTWINDOWS;
    return 1;
}

// OK (ok true) and Apply: PSN_KILLACTIVE to the current page, then
// PSN_APPLY to every page that has a window, in order.
bool Apply(Sheet *s, bool ok)
{
    if (!KillCurrent(s))
        return false;
    // Remembered because a page may change the current page, say with PSM_SETCURSEL, while it
    // handles PSN_APPLY.
    int pressedOn = s->cur;
    for (size_t i = 0; i < s->pages.size(); ++i) {
        if (!s->pages[i].hwnd)
            continue;
        LRESULT r = Notify(s, (int)i, PSN_APPLY, ok ? TRUE : FALSE);
        if (r == PSNRET_INVALID) {
            // This page becomes current and the sheet stays.
            if ((int)i != s->cur && CreatePage(s, (int)i))
                Show(s, (int)i);
            // Leaves before saved is set and the changed marks are cleared, so the Apply button
            // keeps its state. Pages earlier in the order have already had their PSN_APPLY and are
            // not told of the refusal.
            return false;
        }
        if (r == PSNRET_INVALID_NOCHANGEPAGE) {
            // The page that was current when the button was pressed stays.
            if (pressedOn >= 0 && pressedOn != s->cur)
                Show(s, pressedOn);
            return false;
        }
    }
    s->saved = true;
    for (Page &p : s->pages)
        p.changed = false;
    UpdateApply(s);
    return true;
}

void Cancel(Sheet *s, bool closeBox)
{
    // Only the current page can stop a cancel, by answering non-zero. After that every page with a
    // window hears PSN_RESET, whose lParam tells the close box from the Cancel button.
    if (s->cur >= 0 && Notify(s, s->cur, PSN_QUERYCANCEL) != 0)
        return;
    for (size_t i = 0; i < s->pages.size(); ++i)
        if (s->pages[i].hwnd)
            Notify(s, (int)i, PSN_RESET, closeBox ? TRUE : FALSE);
    Close(s, Outcome(s));
}

int IndexOfPage(Sheet *s, HPROPSHEETPAGE h)
{
    for (size_t i = 0; i < s->pages.size(); ++i)
        if (s->pages[i].h == h)
            return (int)i;
    return -1;
}

int IndexOfHwnd(Sheet *s, HWND h)
{
    for (size_t i = 0; i < s->pages.size(); ++i)
        if (h && s->pages[i].hwnd == h)
            return (int)i;
    return -1;
}

// Gives 0 for a page whose template is in memory or is named by a string, since neither has a
// numeric id.
WORD TemplateId(HPROPSHEETPAGE h)
{
    PROPSHEETPAGEW *p = h->psp();
    return (!(p->dwFlags & PSP_DLGINDIRECT) && IS_INTRESOURCE(p->pszTemplate)) ? (WORD)(ULONG_PTR)p->pszTemplate : 0;
}

std::u16string PageTitle(HPROPSHEETPAGE h)
{
    PROPSHEETPAGEW *p = h->psp();
    if (p->dwFlags & PSP_USETITLE)
        return LoadText(p->hInstance, p->pszTitle);
    const BYTE *t = PageTemplate(p);
    return t ? ReadTemplate(t).caption : u"";
}

// Keeps page and tab indexes equal, on which TCM_GETCURSEL and TCM_SETCURSEL depend. at must lie
// between 0 and the page count. The sheet takes over the handle and releases it on removal or at
// WM_DESTROY.
void AddTab(Sheet *s, HPROPSHEETPAGE h, int at)
{
    Page pg;
    pg.h = h;
    pg.title = PageTitle(h);
    s->pages.insert(s->pages.begin() + at, pg);
    if (s->tab) {
        TCITEMW it = {};
        it.mask = TCIF_TEXT | TCIF_PARAM;
        // Taken from the stored page after the insertion, so the text pointer stays valid during
        // the message.
        it.pszText = const_cast<LPWSTR>(s->pages[at].title.c_str());
        it.lParam = (LPARAM)h;
        SendMessageW(s->tab, TCM_INSERTITEMW, (WPARAM)at, (LPARAM)&it);
        // The current page has moved up by one: with cur 1, an insertion at 0 makes it 2.
        if (s->cur >= at)
            ++s->cur;
    }
}

void RemovePage(Sheet *s, int i)
{
    if (i < 0 || i >= (int)s->pages.size())
        return;
    bool wasCur = i == s->cur;
    // Copied before the erase, because the window and the record are still needed once the entry
    // has left the vector.
    Page pg = s->pages[i];
    s->pages.erase(s->pages.begin() + i);
    SendMessageW(s->tab, TCM_DELETEITEM, (WPARAM)i, 0);
    if (s->cur > i)
        --s->cur;
    // The dialog goes before its record, since it was given a pointer into that record when it was
    // created.
    if (pg.hwnd)
        DestroyWindow(pg.hwnd);
    CallPageCallback(pg.h, PSPCB_RELEASE);
    delete pg.h;
    if (wasCur) {
        s->cur = -1;
        // The following page has slid into slot i and is tried first; when the last page was
        // removed, the new last one is. Removing index 2 of three pages tries index 1.
        if (!s->pages.empty())
            Activate(s, std::min(i, (int)s->pages.size() - 1));
    }
    UpdateApply(s);
}

// Lays the sheet out in pixels from the largest page: the tab control, the
// page area inside it and the buttons in a row below, right-aligned.
void Layout(Sheet *s)
{
    RECT page = {0, 0, s->pageCx, s->pageCy};
    // In the sheet's own dialog units, whatever font a page's template
    // names: a page made in a larger font than the sheet's is cut at the
    // right and bottom of the page area, as on the system.
    MapDialogRect(s->hwnd, &page);
    RECT m = {0, 0, kMarginDlu, kMarginDlu};
    MapDialogRect(s->hwnd, &m);
    RECT b = {0, 0, kButtonW, kButtonH};
    MapDialogRect(s->hwnd, &b);
    RECT g = {0, 0, kGapDlu, kGapDlu};
    MapDialogRect(s->hwnd, &g);

    RECT tabRc = {0, 0, page.right, page.bottom};
    // With TRUE the message goes from the wanted page area to the tab control's outer size, adding
    // the room for tabs and borders.
    SendMessageW(s->tab, TCM_ADJUSTRECT, TRUE, (LPARAM)&tabRc);
    int tw = tabRc.right - tabRc.left, th = tabRc.bottom - tabRc.top;
    MoveWindow(s->tab, m.right, m.bottom, tw, th, FALSE);
    // A second pass: the row count depends on the width.
    tabRc = {0, 0, tw, th};
    SendMessageW(s->tab, TCM_ADJUSTRECT, FALSE, (LPARAM)&tabRc);
    // Adds the height that further tab rows took from the page. If the page needs 200 pixels and
    // the display area came out as 182, the control grows by 18.
    th += page.bottom - (tabRc.bottom - tabRc.top);
    MoveWindow(s->tab, m.right, m.bottom, tw, th, FALSE);
    tabRc = {0, 0, tw, th};
    SendMessageW(s->tab, TCM_ADJUSTRECT, FALSE, (LPARAM)&tabRc);
    // TCM_ADJUSTRECT works relative to the tab control, so its corner is added to get the sheet's
    // client coordinates.
    s->area = {m.right + tabRc.left, m.bottom + tabRc.top, m.right + tabRc.right, m.bottom + tabRc.bottom};

    int clientW = tw + 2 * m.right;
    int by = m.bottom + th + g.bottom + 2;
    int clientH = by + b.bottom + m.bottom;
    int x = clientW - m.right;
    // Placed from the right edge leftwards, which reads OK, Cancel, Apply, Help on screen. A
    // button that was not made is skipped and leaves no gap.
    for (int id : {IDHELP, PD_IDC_PSAPPLY, IDCANCEL, IDOK}) {
        HWND h = GetDlgItem(s->hwnd, id);
        if (!h)
            continue;
        x -= b.right;
        MoveWindow(h, x, by, b.right, b.bottom, FALSE);
        x -= g.right;
    }
    RECT wr = {0, 0, clientW, clientH};
    AdjustWindowRectEx(&wr, (DWORD)GetWindowLongW(s->hwnd, GWL_STYLE), FALSE,
                       (DWORD)GetWindowLongW(s->hwnd, GWL_EXSTYLE));
    SetWindowPos(s->hwnd, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (Page &p : s->pages)
        if (p.hwnd)
            SetWindowPos(p.hwnd, HWND_TOP, s->area.left, s->area.top, s->area.right - s->area.left,
                         s->area.bottom - s->area.top, SWP_NOACTIVATE);
}

// The position and size are placeholders; Layout moves the button afterwards.
HWND MakeButton(Sheet *s, int id, const char16_t *text, DWORD style)
{
    HWND h = CreateWindowExW(0, u"Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 10, 10, s->hwnd,
                             (HMENU)(ULONG_PTR)id, nullptr, nullptr);
    if (h)
        SendMessageW(h, WM_SETFONT, SendMessageW(s->hwnd, WM_GETFONT, 0, 0), FALSE);
    return h;
}

bool HasHelp(Sheet *s)
{
    if (s->flags & PSH_HASHELP)
        return true;
    for (const Page &p : s->pages)
        if (p.h->psp()->dwFlags & PSP_HASHELP)
            return true;
    return false;
}

void Init(Sheet *s)
{
    HFONT font = (HFONT)SendMessageW(s->hwnd, WM_GETFONT, 0, 0);
    s->tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_TABS |
                                                       TCS_MULTILINE,
                             0, 0, 10, 10, s->hwnd, (HMENU)(ULONG_PTR)PD_IDC_PSTAB, nullptr, nullptr);
    SendMessageW(s->tab, WM_SETFONT, (WPARAM)font, FALSE);
    std::vector<Page> pages;
    // CreateSheet filled pages before there was a tab control. The list is emptied and added again
    // through AddTab, which sets each title and inserts the matching tab.
    pages.swap(s->pages);
    for (size_t i = 0; i < pages.size(); ++i)
        AddTab(s, pages[i].h, (int)i);
    MakeButton(s, IDOK, u"OK", BS_DEFPUSHBUTTON);
    MakeButton(s, IDCANCEL, u"Cancel", BS_PUSHBUTTON);
    if (!(s->flags & PSH_NOAPPLYNOW)) {
        HWND apply = MakeButton(s, PD_IDC_PSAPPLY, u"&Apply", BS_PUSHBUTTON);
        EnableWindow(apply, FALSE);
    }
    if (HasHelp(s))
        MakeButton(s, IDHELP, u"Help", BS_PUSHBUTTON);
    SetWindowTextW(s->hwnd, Title(s->flags, s->caption).c_str());
    // Must come after the tabs and buttons exist and before the first CreatePage, which places the
    // new page in the area computed here.
    Layout(s);
    for (size_t i = 0; i < s->pages.size(); ++i)
        if (s->pages[i].h->psp()->dwFlags & PSP_PREMATURE)
            CreatePage(s, (int)i);
    Activate(s, s->start);
}

INT_PTR CALLBACK SheetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_INITDIALOG) {
        Sheet *s = reinterpret_cast<Sheet *>(lp);
        s->hwnd = hwnd;
        // From here on SheetOf finds the sheet, which Init needs because it sends notifications
        // and may receive PSM_* messages from pages while they are being created.
        SetWindowLongPtrW(hwnd, DWLP_USER, (LONG_PTR)s);
        if (s->exposed)
            *s->exposed = hwnd;
        Init(s);
        if (s->callback)
            s->callback(hwnd, PSCB_INITIALIZED, 0);
        return FALSE;
    }
    Sheet *s = SheetOf(hwnd);
    if (!s)
        return FALSE;
    // A dialog procedure returns only whether it handled a message; the value the sender receives
    // goes through DWLP_MSGRESULT.
    auto answer = [&](LRESULT v) {
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, v);
        return TRUE;
    };
    switch (msg) {
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
            if (!s->ended && Apply(s, true))
                Close(s, Outcome(s));
            return TRUE;
        case IDCANCEL:
            if (!s->ended)
                Cancel(s, false);
            return TRUE;
        case PD_IDC_PSAPPLY:
            if (!s->ended)
                Apply(s, false);
            return TRUE;
        case IDHELP:
            if (s->cur >= 0)
                Notify(s, s->cur, PSN_HELP);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        if (!s->ended)
            Cancel(s, true);
        return TRUE;
    case WM_NOTIFY: {
        NMHDR *h = (NMHDR *)lp;
        if (h->hwndFrom != s->tab)
            return FALSE;
        // The result is reversed: a non-zero answer makes the tab control keep its old tab.
        // PSN_KILLACTIVE is sent here, before the change, so TCN_SELCHANGE goes straight to
        // Activate and does not send it twice.
        if (h->code == TCN_SELCHANGING)
            return answer(KillCurrent(s) ? FALSE : TRUE);
        if (h->code == TCN_SELCHANGE) {
            int i = (int)SendMessageW(s->tab, TCM_GETCURSEL, 0, 0);
            int old = s->cur;
            if (!Activate(s, i) && old >= 0)
                Show(s, old);
            return TRUE;
        }
        return FALSE;
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
        // Gives -1 for a window that is not one of the pages. Such a PSM_CHANGED is still logged
        // but marks no page.
        int i = IndexOfHwnd(s, (HWND)wp);
        if (msg == PSM_CHANGED) {
            std::lock_guard<std::mutex> g(Log().mu);
            Log().entries.push_back({hwnd, (HWND)wp, i});
        }
        if (i >= 0)
            s->pages[i].changed = msg == PSM_CHANGED;
        UpdateApply(s);
        return answer(TRUE);
    }
    case PSM_GETTABCONTROL:
        return answer((LRESULT)s->tab);
    case PSM_GETCURRENTPAGEHWND:
        // Null after the sheet has ended, which is how the message loop of a modeless sheet learns
        // that it should destroy the window.
        return answer(s->ended || s->cur < 0 ? 0 : (LRESULT)s->pages[s->cur].hwnd);
    case PSM_SETCURSEL: {
        // A page handle in lp takes precedence over the index in wp. An unknown handle gives -1,
        // which SetCurSel rejects.
        int i = lp ? IndexOfPage(s, (HPROPSHEETPAGE)lp) : (int)wp;
        return answer(SetCurSel(s, i));
    }
    case PSM_SETCURSELID:
    case PSM_IDTOINDEX: {
        // The search does not stop at a match, so if two pages share an id the later one is found.
        // Without a match, -1 is the answer for PSM_IDTOINDEX and SetCurSel refuses it.
        int found = -1;
        for (size_t i = 0; i < s->pages.size(); ++i)
            if (TemplateId(s->pages[i].h) == (WORD)lp)
                found = (int)i;
        return answer(msg == PSM_IDTOINDEX ? found : SetCurSel(s, found));
    }
    case PSM_INDEXTOID:
        return answer((int)wp >= 0 && wp < s->pages.size() ? TemplateId(s->pages[wp].h) : 0);
    case PSM_PRESSBUTTON: {
        // Indexed by the PSBTN_* value. The first three, Back, Next and Finish, are wizard buttons
        // that this sheet does not have, so their entries are 0 and the message has no effect.
        static const int ids[] = {0, 0, 0, IDOK, PD_IDC_PSAPPLY, IDCANCEL, IDHELP};
        if (wp <= PSBTN_MAX && ids[wp])
            if (HWND b = GetDlgItem(hwnd, ids[wp]))
                if (IsWindowEnabled(b))
                    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(ids[wp], BN_CLICKED), (LPARAM)b);
        return answer(0);
    }
    case PSM_SETTITLEW: {
        s->caption = LoadText(s->hInst, (LPCWSTR)lp);
        // Only the PSH_PROPTITLE bit is taken from wp; the other flags stay as the header set
        // them.
        s->flags = (s->flags & ~(DWORD)PSH_PROPTITLE) | (wp & PSH_PROPTITLE);
        SetWindowTextW(hwnd, Title(s->flags, s->caption).c_str());
        return answer(0);
    }
    case PSM_APPLY:
        return answer(Apply(s, false));
    case PSM_CANCELTOCLOSE:
        if (HWND c = GetDlgItem(hwnd, IDCANCEL))
            EnableWindow(c, FALSE);
        if (HWND o = GetDlgItem(hwnd, IDOK))
            SetWindowTextW(o, u"Close");
        return answer(0);
    case PSM_QUERYSIBLINGS: {
        // The pages are asked in order, and the first non-zero answer ends the round.
        LRESULT r = 0;
        for (size_t i = 0; i < s->pages.size() && !r; ++i)
            if (s->pages[i].hwnd)
                r = SendMessageW(s->pages[i].hwnd, PSM_QUERYSIBLINGS, wp, lp);
        return answer(r);
    }
    case PSM_ADDPAGE: {
        HPROPSHEETPAGE h = (HPROPSHEETPAGE)lp;
        if (!ValidPage(h))
            return answer(FALSE);
        AddTab(s, h, (int)s->pages.size());
        // A page added while none is current is given the chance to become the current one.
        if (s->cur < 0)
            Activate(s, 0);
        return answer(TRUE);
    }
    case PSM_REMOVEPAGE: {
        int i = lp ? IndexOfPage(s, (HPROPSHEETPAGE)lp) : (int)wp;
        RemovePage(s, i);
        return answer(0);
    }
    case PSM_ISDIALOGMESSAGE:
        return answer(IsDialogMessageW(hwnd, (LPMSG)lp));
    case PSM_INDEXTOPAGE:
        return answer((int)wp >= 0 && wp < s->pages.size() ? (LRESULT)s->pages[wp].h : 0);
    case PSM_PAGETOINDEX:
        return answer(IndexOfPage(s, (HPROPSHEETPAGE)lp));
    case PSM_INDEXTOHWND:
        return answer((int)wp >= 0 && wp < s->pages.size() ? (LRESULT)s->pages[wp].hwnd : 0);
    case PSM_HWNDTOINDEX:
        return answer(IndexOfHwnd(s, (HWND)wp));
    case PSM_GETRESULT:
        return answer(s->ended ? s->result : -1);
    case PSM_REBOOTSYSTEM:
        s->reboot = true;
        return answer(0);
    case PSM_RESTARTWINDOWS:
        s->restart = true;
        return answer(0);
    case WM_DESTROY:
        // The pages go with the sheet; their records are released.
        for (Page &p : s->pages) {
            // The page's window is destroyed while its record still exists, because its dialog
            // procedure may hold the record's pointer until its own WM_DESTROY.
            if (p.hwnd)
                DestroyWindow(p.hwnd);
            p.hwnd = nullptr;
            CallPageCallback(p.h, PSPCB_RELEASE);
            delete p.h;
        }
        s->pages.clear();
        if (s->exposed)
            *s->exposed = nullptr;
        // Messages that arrive later find no sheet. This has to happen before a modeless sheet is
        // deleted; a modal one is deleted by RunModal instead.
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        if (s->modeless)
            delete s;
        return FALSE;
    default:
        return FALSE;
    }
}

// Builds the sheet's window from the header; null (pages released) when
// the header is wrong.
HWND CreateSheet(LPCPROPSHEETHEADERW h, bool modeless, HWND *exposed, Sheet **out)
{
    if (!h || h->dwSize < PROPSHEETHEADERW_V1_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Sheet *s = new Sheet;
    s->flags = h->dwFlags;
    s->owner = h->hwndParent;
    s->hInst = h->hInstance;
    s->modeless = modeless;
    s->exposed = exposed;
    s->callback = (h->dwFlags & PSH_USECALLBACK) ? h->pfnCallback : nullptr;
    s->caption = LoadText(h->hInstance, h->pszCaption);
    for (UINT i = 0; i < h->nPages; ++i) {
        HPROPSHEETPAGE page;
        if (h->dwFlags & PSH_PROPSHEETPAGE) {
            const BYTE *base = reinterpret_cast<const BYTE *>(h->ppsp);
            // Records in the array may differ in length, so the place of record i is the sum of
            // the dwSize values before it. Two records of 104 bytes put the third at offset 208.
            size_t off = 0;
            for (UINT k = 0; k < i; ++k)
                off += reinterpret_cast<const PROPSHEETPAGEW *>(base + off)->dwSize;
            page = CreatePropertySheetPageW(reinterpret_cast<const PROPSHEETPAGEW *>(base + off));
        } else {
            page = h->phpage[i];
        }
        // A page that could not be made is left out, so nStartPage below counts only the pages
        // that were kept.
        if (ValidPage(page)) {
            Page pg;
            pg.h = page;
            s->pages.push_back(pg);
        }
    }
    auto fail = [&]() -> HWND {
        for (Page &p : s->pages) {
            CallPageCallback(p.h, PSPCB_RELEASE);
            delete p.h;
        }
        delete s;
        return nullptr;
    };
    if (s->pages.empty())
        return fail();
    if (h->dwFlags & PSH_USEPSTARTPAGE) {
        // The start page is sought by its title. Where titles repeat the last one wins, and
        // without a match start stays 0.
        std::u16string want = LoadText(h->hInstance, h->pStartPage);
        for (size_t i = 0; i < s->pages.size(); ++i)
            if (PageTitle(s->pages[i].h) == want)
                s->start = (int)i;
    } else if (h->nStartPage < s->pages.size()) {
        s->start = (int)h->nStartPage;
    }
    for (Page &p : s->pages) {
        const BYTE *t = PageTemplate(p.h->psp());
        if (t) {
            TemplateInfo ti = ReadTemplate(t);
            s->pageCx = std::max(s->pageCx, ti.cx);
            s->pageCy = std::max(s->pageCy, ti.cy);
        }
    }
    s->pageCx = std::max(s->pageCx, 212);
    s->pageCy = std::max(s->pageCy, 60);

    // The sheet's own template: a captioned dialog without items in the
    // shell font; its controls are made at WM_INITDIALOG.
    std::vector<BYTE> t;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT | WS_CLIPCHILDREN |
                  (modeless ? WS_VISIBLE : 0);
    if (!(h->dwFlags & PSH_NOCONTEXTHELP))
        style |= DS_CONTEXTHELP;
    PutD(t, style);
    PutD(t, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
    PutW(t, 0);
    PutW(t, 0);
    PutW(t, 0);
    // A provisional size in dialog units; Layout sets the real one during WM_INITDIALOG, when the
    // font and the tab rows can be measured.
    PutW(t, (WORD)(s->pageCx + 2 * kMarginDlu + 8));
    PutW(t, (WORD)(s->pageCy + 2 * kMarginDlu + kButtonH + 30));
    PutW(t, 0);  // menu
    PutW(t, 0);  // class
    PutW(t, 0);  // caption, set at WM_INITDIALOG
    // DS_SETFONT in the style promises a point size and a face name after the caption, so these
    // two must be the last entries.
    PutW(t, 8);
    PutSz(t, kFace);
    // Called while the template is still plain bytes in t, so changes the callback makes there
    // take effect in the dialog created next.
    if (s->callback)
        s->callback(nullptr, PSCB_PRECREATE, (LPARAM)t.data());
    // SheetProc runs WM_INITDIALOG within this call, so the tabs, the buttons and the first page
    // are in place when it returns.
    HWND hwnd = CreateDialogIndirectParamW(h->hInstance, (LPCDLGTEMPLATEW)t.data(), h->hwndParent, SheetProc,
                                           (LPARAM)s);
    if (!hwnd)
        return fail();
    *out = s;
    return hwnd;
}

INT_PTR RunModal(LPCPROPSHEETHEADERW h, HWND *exposed)
{
    Sheet *s = nullptr;
    HWND hwnd = CreateSheet(h, false, exposed, &s);
    if (!hwnd)
        return -1;
    PdRunModalLoop(hwnd, h->hwndParent);
    if (!s->ended) {
        // Nothing closed it: it goes the way of Cancel without asking.
        for (size_t i = 0; i < s->pages.size(); ++i)
            if (s->pages[i].hwnd)
                Notify(s, (int)i, PSN_RESET, FALSE);
        s->ended = true;
        s->result = Outcome(s);
    }
    // DestroyWindow runs the WM_DESTROY handler, which releases the pages but leaves a modal sheet
    // allocated; it is deleted here once the window is gone.
    INT_PTR r = s->result;
    DestroyWindow(hwnd);
    delete s;
    return r;
}

}  // namespace

// ---- exports -----------------------------------------------------------------------

PDAPI HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW p)
{
    if (!p || p->dwSize < PROPSHEETPAGEW_V1_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    _PSP *h = new _PSP;
    // A shorter, older record is padded with zeros, so later members read as zero, while extra
    // bytes past the structure are kept for the page's own use.
    h->rec.assign(std::max<size_t>(p->dwSize, sizeof(PROPSHEETPAGEW)), 0);
    memcpy(h->rec.data(), p, p->dwSize);
    CallPageCallback(h, PSPCB_ADDREF);
    return h;
}

PDAPI BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE h)
{
    if (!ValidPage(h))
        return FALSE;
    CallPageCallback(h, PSPCB_RELEASE);
    h->magic = 0;
    delete h;
    return TRUE;
}

PDAPI INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW h)
{
    if (h && (h->dwFlags & PSH_MODELESS)) {
        Sheet *s = nullptr;
        HWND hwnd = CreateSheet(h, true, nullptr, &s);
        return hwnd ? (INT_PTR)hwnd : -1;
    }
    return RunModal(h, nullptr);
}

INT_PTR PdRunPropertySheetModal(LPCPROPSHEETHEADERW header, HWND *pHwnd)
{
    return RunModal(header, pHwnd);
}

// ---- test verbs ----------------------------------------------------------------------

PDAPI BOOL PdTestSheetClickTab(HWND hSheet, int index)
{
    HWND tab = (HWND)SendMessageW(hSheet, PSM_GETTABCONTROL, 0, 0);
    RECT r;
    // Fails for an index without a tab. The rectangle is in the tab control's client coordinates,
    // so its centre can be clicked directly: 10 to 60 across gives 35.
    if (!tab || !SendMessageW(tab, TCM_GETITEMRECT, (WPARAM)index, (LPARAM)&r))
        return FALSE;
    return PdTestClick(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

PDAPI BOOL PdTestSheetClickTabTitle(HWND hSheet, LPCWSTR title)
{
    HWND tab = (HWND)SendMessageW(hSheet, PSM_GETTABCONTROL, 0, 0);
    if (!tab || !title)
        return FALSE;
    int n = (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        WCHAR buf[256] = {};
        TCITEMW it = {};
        it.mask = TCIF_TEXT;
        it.pszText = buf;
        it.cchTextMax = 256;
        SendMessageW(tab, TCM_GETITEMW, (WPARAM)i, (LPARAM)&it);
        // The comparison ignores case and the first matching tab is clicked. Titles are read into
        // 256 characters, so a longer one cannot match.
        if (lstrcmpiW(buf, title) == 0)
            return PdTestSheetClickTab(hSheet, i);
    }
    return FALSE;
}

PDAPI BOOL PdTestSheetPressButton(HWND hSheet, int id)
{
    HWND b = GetDlgItem(hSheet, id);
    // A disabled or hidden button is refused, as a user could not press it either; Apply, for one,
    // stays disabled until a page reports a change.
    if (!b || !IsWindowEnabled(b) || !IsWindowVisible(b))
        return FALSE;
    return PdTestClickControl(b);
}

PDAPI void PdTestSheetLogReset(void)
{
    std::lock_guard<std::mutex> g(Log().mu);
    Log().entries.clear();
}

PDAPI DWORD PdTestSheetGetChangedCount(void)
{
    std::lock_guard<std::mutex> g(Log().mu);
    return (DWORD)Log().entries.size();
}

PDAPI BOOL PdTestSheetGetChanged(DWORD index, PDPSCHANGEDLOG *pOut)
{
    // The lock is held over both the bounds check and the copy, so a reset from another thread
    // cannot empty the log between them.
    std::lock_guard<std::mutex> g(Log().mu);
    if (!pOut || index >= Log().entries.size())
        return FALSE;
    *pOut = Log().entries[index];
    return TRUE;
}
