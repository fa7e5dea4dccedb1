// The dialog manager: templates (DLGTEMPLATE and DLGTEMPLATEEX, read with
// every field checked against the bytes there are), dialog units, dialog
// creation, DefDlgProcW, the modal loop, keyboard navigation and the small
// helpers that address controls by identifier.
#include <windows.h>
#include "pdplat/testapi_user.h"
#include "modal.h"
#include "wininternal.h"

#include <string.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

using namespace pdu;

namespace {

// Button messages and styles the dialog manager sends.
const UINT kBmGetCheck = 0x00F0;
const UINT kBmSetCheck = 0x00F1;
const UINT kBmSetStyle = 0x00F4;
const UINT kBmClick = 0x00F5;
const UINT kEmSetSel = 0x00B1;
const WPARAM kBsPushButton = 0x0000;
const WPARAM kBsDefPushButton = 0x0001;
const WORD kBnClicked = 0;

// How deep modal loops may nest on a thread.
const int kMaxModalDepth = 32;
// The largest dialog or control side accepted, in pixels.
const LONG kMaxSide = 16384;

// ---- templates ----

struct NameOrOrd {
    bool isOrd = false;
    WORD ord = 0;
    std::u16string text;
    bool Empty() const { return !isOrd && text.empty(); }
};

// One control as the template describes it. Positions and sizes stay in dialog units until the
// window is created, when the font's base units are known.
struct ItemTmpl {
    DWORD style = 0, exStyle = 0, helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    NameOrOrd cls, title;
    const BYTE *data = nullptr; // the creation data's size word, or null
    std::vector<WCHAR> titleOrd; // 0xFFFF and the ordinal, for controls that read it
};

// Standard and extended templates both end up in this form. A standard one has no help identifier,
// weight, italic or character set, so those keep the values given here.
struct DlgTmpl {
    bool ex = false;
    DWORD style = 0, exStyle = 0, helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrd menu, cls, title;
    bool hasFont = false;
    WORD pointSize = 0, weight = FW_NORMAL;
    BYTE italic = 0, charset = DEFAULT_CHARSET;
    std::u16string face;
    std::vector<ItemTmpl> items;
};

// Reads little-endian fields from bytes of a known size; any read past the
// end fails the whole template.
class Reader {
public:
    Reader(const BYTE *p, size_t size) : p_(p), size_(size) {}
    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    const BYTE *here() const { return p_ + pos_; }
    // The remaining size is compared rather than pos_ + n, which could overflow; pos_ stays within
    // size_, so the subtraction cannot wrap. Once a read has failed, all later ones fail too,
    // which lets callers read several fields and check ok() once.
    bool Need(size_t n)
    {
        if (!ok_ || n > size_ - pos_)
            ok_ = false;
        return ok_;
    }
    WORD Word()
    {
        if (!Need(2))
            return 0;
        WORD v;
        memcpy(&v, p_ + pos_, 2);
        pos_ += 2;
        return v;
    }
    DWORD Dword()
    {
        if (!Need(4))
            return 0;
        DWORD v;
        memcpy(&v, p_ + pos_, 4);
        pos_ += 4;
        return v;
    }
    short Short() { return (short)Word(); }
    BYTE Byte()
    {
        if (!Need(1))
            return 0;
        return p_[pos_++];
    }
    void Skip(size_t n)
    {
        if (Need(n))
            pos_ += n;
    }
    // Counts from the start of the template, not from the memory address: for n = 4, position 21
    // becomes (21 + 3) / 4 * 4 = 24.
    void Align(size_t n)
    {
        size_t to = (pos_ + n - 1) / n * n;
        // Padding at the very end is not required.
        pos_ = to <= size_ ? to : size_;
    }
    // A text up to its terminator, which must lie inside the bytes.
    bool Text(std::u16string &out)
    {
        out.clear();
        for (;;) {
            WORD c = Word();
            if (!ok_)
                return false;
            if (!c)
                return true;
            out.push_back((char16_t)c);
        }
    }
    // 0: nothing; 0xFFFF: an ordinal; else a text.
    bool Name(NameOrOrd &n)
    {
        WORD first = Word();
        if (!ok_)
            return false;
        if (first == 0)
            return true;
        if (first == 0xFFFF) {
            n.isOrd = true;
            n.ord = Word();
            return ok_;
        }
        // The word was the first character of a text, so it is put back for Text to read.
        pos_ -= 2;
        return Text(n.text);
    }

private:
    const BYTE *p_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Reads the header and then the items, in order, into t. Returns false when a field would lie past
// the end, the item count is impossible or a size is negative; t is then only partly filled and
// must not be used.
bool ParseTemplate(const BYTE *p, size_t size, DlgTmpl &t)
{
    Reader r(p, size);
    WORD w0 = r.Word(), w1 = r.Word();
    if (!r.ok())
        return false;
    // An extended template opens with the words 1 and 0xFFFF; in a standard one the same four
    // bytes are the style, low word first.
    t.ex = w0 == 1 && w1 == 0xFFFF;
    WORD count;
    if (t.ex) {
        t.helpId = r.Dword();
        t.exStyle = r.Dword();
        t.style = r.Dword();
    } else {
        t.style = (DWORD)w0 | ((DWORD)w1 << 16);
        t.exStyle = r.Dword();
    }
    count = r.Word();
    t.x = r.Short();
    t.y = r.Short();
    t.cx = r.Short();
    t.cy = r.Short();
    if (!r.Name(t.menu) || !r.Name(t.cls) || !r.Text(t.title.text))
        return false;
    if (t.style & DS_SETFONT) {
        t.hasFont = true;
        t.pointSize = r.Word();
        if (t.ex) {
            t.weight = r.Word();
            t.italic = r.Byte();
            t.charset = r.Byte();
        }
        if (!r.Text(t.face))
            return false;
    }
    // Each item takes at least its fixed part: a count beyond what the bytes
    // could hold is refused before anything is reserved.
    size_t fixed = t.ex ? 24 : 18;
    // 24 bytes are three DWORDs, four shorts and a DWORD identifier; 18 are two DWORDs, four
    // shorts and a WORD. A count of 100 in a 500-byte standard template would need 1800 bytes and
    // fails here.
    if ((size_t)count * fixed > size)
        return false;
    t.items.reserve(count);
    for (WORD i = 0; i < count; i++) {
        r.Align(4);
        ItemTmpl it;
        if (t.ex) {
            it.helpId = r.Dword();
            it.exStyle = r.Dword();
            it.style = r.Dword();
        } else {
            it.style = r.Dword();
            it.exStyle = r.Dword();
        }
        it.x = r.Short();
        it.y = r.Short();
        it.cx = r.Short();
        it.cy = r.Short();
        it.id = t.ex ? r.Dword() : r.Word();
        if (!r.Name(it.cls) || !r.Name(it.title))
            return false;
        // Noted before the size is read, because the control is given a pointer to the size word
        // itself, not to the data after it.
        const BYTE *sizeWord = r.here();
        WORD extra = r.Word();
        if (extra) {
            it.data = sizeWord;
            r.Skip(extra);
        }
        if (!r.ok())
            return false;
        if (it.cx < 0 || it.cy < 0)
            return false;
        t.items.push_back(std::move(it));
    }
    if (t.cx < 0 || t.cy < 0)
        return false;
    return r.ok();
}

// Covers the predefined class ordinals of dialog templates. For others it returns null, and the
// caller takes the number as a class atom.
LPCWSTR ControlClassName(WORD ord)
{
    switch (ord) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return nullptr;
    }
}

// ---- dialog state ----

struct DlgInfo {
    // What WM_GETFONT answers. It is deleted with the record only when ownFont is set.
    HFONT font = NULL;
    bool ownFont = false;
    // Pixels per 4 horizontal and per 8 vertical dialog units.
    SIZE base = {0, 0};
    WORD defId = IDOK;
    bool hasDefId = true;
    // Set by EndDialog; the modal loop looks at it before taking the next message and then returns
    // result.
    bool ended = false;
    INT_PTR result = 0;
    // The control that had the focus when the dialog was deactivated. It may be gone by the time
    // it is wanted, so IsChild is asked first.
    HWND focusSave = NULL;
};

// Carries the procedure, font and base units from template creation to the WM_NCCREATE of the new
// window, whose own create parameter belongs to the caller.
struct Pending {
    DLGPROC proc = nullptr;
    HFONT font = NULL;
    SIZE base = {0, 0};
    bool active = false;
};

// State shared by all threads and guarded by mu. The window handle, as a number, is the key of
// infos. Queued handlers are used once, in order; anyHandler stays in place.
struct Dialogs {
    std::mutex mu;
    std::unordered_map<ULONG_PTR, DlgInfo> infos;
    std::deque<std::pair<PDDIALOGHANDLER, void *>> handlers;
    // Takes every dialog no queued handler takes.
    std::pair<PDDIALOGHANDLER, void *> anyHandler{nullptr, nullptr};
    INT_PTR defaultAnswer = IDCANCEL;
    DWORD modalCount = 0;
};

Dialogs &D()
{
    static Dialogs *d = new Dialogs(); // lives to the end of the process
    return *d;
}

thread_local Pending t_pending;
thread_local int t_modalDepth = 0;

// Copies the record, so the caller can go on without the mutex; later changes to the record do not
// show in the copy.
bool GetInfo(HWND h, DlgInfo &out)
{
    Dialogs &d = D();
    std::lock_guard<std::mutex> l(d.mu);
    auto it = d.infos.find((ULONG_PTR)h);
    if (it == d.infos.end())
        return false;
    out = it->second;
    return true;
}

// Runs f on the record under the mutex, and not at all if there is no record. The mutex is not
// recursive, so f must not send messages or call anything that may come back to these records.
template <class F> void WithInfo(HWND h, F f)
{
    Dialogs &d = D();
    std::lock_guard<std::mutex> l(d.mu);
    auto it = d.infos.find((ULONG_PTR)h);
    if (it != d.infos.end())
        f(it->second);
}

// Base units of a font: the average width of the alphabet's letters and
// the font's height.
SIZE BaseUnitsOf(HFONT font)
{
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
    static const WCHAR kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE sz = {0, 0};
    TEXTMETRICW tm = {};
    GetTextExtentPoint32W(dc, kAlphabet, 52, &sz);
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    // sz.cx covers 52 letters, so this is their average, rounded: 338 pixels give 338 / 26 = 13
    // and (13 + 1) / 2 = 7 for an average of 6.5. The checks below keep a failed measurement from
    // shrinking controls to nothing.
    SIZE out = {(sz.cx / 26 + 1) / 2, tm.tmHeight};
    if (out.cx <= 0)
        out.cx = 1;
    if (out.cy <= 0)
        out.cy = 1;
    return out;
}

UINT DlgCode(HWND h)
{
    return h ? (UINT)SendMessageW(h, WM_GETDLGCODE, 0, 0) : 0;
}

// A record is enough, even for a window of another class; without one, the standard dialog class
// name decides.
bool IsDialogWindow(HWND h)
{
    DlgInfo i;
    if (GetInfo(h, i))
        return true;
    WCHAR cls[16];
    return GetClassNameW(h, cls, 16) && std::u16string(cls) == u"#32770";
}

// Controls in tab order: children in z-order, the children of a control
// parent (WS_EX_CONTROLPARENT) in its place.
void Flatten(HWND parent, std::vector<HWND> &out)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        LONG ex = GetWindowLongW(c, GWL_EXSTYLE), st = GetWindowLongW(c, GWL_STYLE);
        // A control parent that is hidden or disabled is listed itself instead, so its children
        // cannot be reached by keyboard.
        if ((ex & WS_EX_CONTROLPARENT) && (st & WS_VISIBLE) && !(st & WS_DISABLED))
            Flatten(c, out);
        else
            out.push_back(c);
    }
}

bool Usable(HWND h)
{
    LONG st = GetWindowLongW(h, GWL_STYLE);
    return (st & WS_VISIBLE) && !(st & WS_DISABLED);
}

// The default push button follows the focus: a push button with the focus
// looks like the default one; elsewhere the dialog's default does.
void TrackDefault(HWND hDlg, HWND focus)
{
    DlgInfo info;
    if (!GetInfo(hDlg, info))
        return;
    // A focused push button wins. Any other focus hands the look back to the button with the
    // stored default identifier, which is not changed here.
    UINT fc = DlgCode(focus);
    HWND def = (fc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) ? focus
                                                                    : (info.hasDefId ? GetDlgItem(hDlg, info.defId) : NULL);
    // Other buttons lose the look first, so that two do not show it together. The loop visits
    // direct children, not those inside a control parent.
    for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != def && (DlgCode(c) & DLGC_DEFPUSHBUTTON))
            SendMessageW(c, kBmSetStyle, kBsPushButton, TRUE);
    if (def && (DlgCode(def) & DLGC_UNDEFPUSHBUTTON))
        SendMessageW(def, kBmSetStyle, kBsDefPushButton, TRUE);
}

void FocusControl(HWND hDlg, HWND ctl)
{
    if (!ctl)
        return;
    // A control that supports selection, such as an edit field, gets all its text selected, so
    // typing replaces it.
    if (DlgCode(ctl) & DLGC_HASSETSEL)
        SendMessageW(ctl, kEmSetSel, 0, -1);
    SetFocus(ctl);
    TrackDefault(hDlg, ctl);
}

INT_PTR RunLoop(HWND hDlg, HWND hOwner);

} // namespace

namespace pdu {

// Drops the dialog's record and the font it owns. Without a record it does nothing, so a second
// call for the same window does not delete the font twice.
void ForgetDialog(HWND h)
{
    Dialogs &d = D();
    HFONT own = NULL;
    {
        std::lock_guard<std::mutex> l(d.mu);
        auto it = d.infos.find((ULONG_PTR)h);
        if (it == d.infos.end())
            return;
        if (it->second.ownFont)
            own = it->second.font;
        d.infos.erase(it);
    }
    if (own)
        DeleteObject(own);
}

HWND DialogOf(HWND h)
{
    HWND top = GetAncestor(h, GA_ROOT);
    return top && IsDialogWindow(top) ? top : NULL;
}

// Takes the oldest queued handler, or else the standing one, and returns false when there is
// neither. The handler is called without the mutex, since it may press buttons or open further
// dialogs that need these records.
bool RunNextDialogHandler(HWND hDlg)
{
    std::pair<PDDIALOGHANDLER, void *> next;
    {
        Dialogs &d = D();
        std::lock_guard<std::mutex> l(d.mu);
        if (!d.handlers.empty()) {
            next = d.handlers.front();
            d.handlers.pop_front();
        } else if (d.anyHandler.first) {
            next = d.anyHandler;
        } else {
            return false;
        }
    }
    next.first(hDlg, next.second);
    return true;
}

INT_PTR DefaultDialogAnswer()
{
    Dialogs &d = D();
    std::lock_guard<std::mutex> l(d.mu);
    return d.defaultAnswer;
}

void CountModal()
{
    Dialogs &d = D();
    std::lock_guard<std::mutex> l(d.mu);
    d.modalCount++;
}

} // namespace pdu

// ---- creation -------------------------------------------------------------------------

namespace {

// Works in stages: template, font, window, controls, default button, WM_INITDIALOG, and showing
// last. Messages sent on the way can run code that destroys the dialog, which is why IsWindow is
// asked again between stages and null can be returned even after the window was made.
HWND CreateFromTemplate(HINSTANCE hInst, const BYTE *bytes, size_t size, HWND parent, DLGPROC proc, LPARAM param)
{
    DlgTmpl t;
    if (!bytes || !ParseTemplate(bytes, size, t)) {
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return NULL;
    }
    DWORD style = t.style, ex = t.exStyle;
    if (style & DS_MODALFRAME)
        ex |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTEXTHELP)
        ex |= WS_EX_CONTEXTHELP;
    if (style & DS_CONTROL) {
        // A dialog made to sit inside another has no title bar, and its controls join the outer
        // one's tab order.
        style &= ~(WS_CAPTION | WS_SYSMENU);
        ex |= WS_EX_CONTROLPARENT;
    }
    if ((style & WS_CHILD) && !parent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return NULL;
    }

    // The font and the base units it gives.
    HFONT font = NULL;
    bool ownFont = false;
    if (t.hasFont) {
        LOGFONTW lf = {};
        // This value is not a height: it selects the system's message font, and the template's
        // face, weight, italic and character set go unused.
        if (t.pointSize == 0x7FFF) {
            NONCLIENTMETRICSW ncm = {};
            ncm.cbSize = sizeof ncm;
            SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
            lf = ncm.lfMessageFont;
        } else {
            // Converts points to pixels at 96 per inch; a negative height asks for the character
            // height without internal leading. 8 points give 8 * 96 / 72 = 10.67, so -11.
            lf.lfHeight = -MulDiv(t.pointSize, 96, 72);
            lf.lfWeight = t.weight;
            lf.lfItalic = t.italic;
            lf.lfCharSet = t.charset;
            size_t n = t.face.size() < LF_FACESIZE - 1 ? t.face.size() : LF_FACESIZE - 1;
            memcpy(lf.lfFaceName, t.face.data(), n * sizeof(WCHAR));
        }
        font = CreateFontIndirectW(&lf);
        ownFont = font != NULL;
    }
    SIZE base = BaseUnitsOf(font);
    // Four horizontal units are one average character and eight vertical ones its height. With a
    // base of 6 by 13, 50 across gives 75 pixels, and 14 down gives 182 / 8 = 22.75, so 23.
    auto mapX = [&](LONG v) { return MulDiv(v, base.cx, 4); };
    auto mapY = [&](LONG v) { return MulDiv(v, base.cy, 8); };

    RECT r = {0, 0, mapX(t.cx), mapY(t.cy)};
    if (r.right > kMaxSide || r.bottom > kMaxSide) {
        if (ownFont)
            DeleteObject(font);
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    // The template's size is that of the client area; the frame and caption are added around it.
    AdjustWindowRectEx(&r, style, FALSE, ex);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = mapX(t.x), y = mapY(t.y);
    HWND owner = parent;
    if (!(style & WS_CHILD)) {
        if (style & DS_CENTER) {
            RECT wa;
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
            x = wa.left + (wa.right - wa.left - w) / 2;
            y = wa.top + (wa.bottom - wa.top - h) / 2;
        } else if (parent && !(style & DS_ABSALIGN)) {
            // Here the template's position counts from the corner of the parent's client area, not
            // from the screen's.
            POINT o = {0, 0};
            ClientToScreen(parent, &o);
            x += o.x;
            y += o.y;
        }
    }

    LPCWSTR cls = u"#32770";
    std::u16string clsText;
    if (t.cls.isOrd)
        cls = MAKEINTRESOURCEW(t.cls.ord);
    else if (!t.cls.text.empty())
        cls = t.cls.text.c_str();

    // Saved and restored, because creating the window can run code that creates another dialog on
    // this thread.
    Pending saved = t_pending;
    t_pending.proc = proc;
    t_pending.font = font;
    t_pending.base = base;
    t_pending.active = true;
    // Created hidden whatever the template says, so the controls do not appear one by one and
    // WM_INITDIALOG can still change them.
    HWND hDlg = CreateWindowExW(ex, cls, t.title.text.c_str(), style & ~WS_VISIBLE, x, y, w, h, owner, NULL, hInst,
                                (LPVOID)param);
    t_pending = saved;
    if (!hDlg) {
        if (ownFont)
            DeleteObject(font);
        return NULL;
    }
    // Ownership of the font passes to the record now that the window exists. Until then a failure
    // has to delete the font here, and the record must not do so as well.
    bool known = false;
    WithInfo(hDlg, [&](DlgInfo &i) {
        i.ownFont = ownFont;
        known = true;
    });
    if (!known) {
        // A class whose procedure does not pass through DefDlgProcW.
        Dialogs &d = D();
        std::lock_guard<std::mutex> l(d.mu);
        DlgInfo &i = d.infos[(ULONG_PTR)hDlg];
        i.font = font;
        i.ownFont = ownFont;
        i.base = base;
    }
    if (font)
        SendMessageW(hDlg, WM_SETFONT, (WPARAM)font, FALSE);

    for (const ItemTmpl &it : t.items) {
        if (!IsWindow(hDlg))
            return NULL;
        LPCWSTR icls = nullptr;
        if (it.cls.isOrd) {
            icls = ControlClassName(it.cls.ord);
            if (!icls)
                icls = MAKEINTRESOURCEW(it.cls.ord);
        } else {
            icls = it.cls.text.c_str();
        }
        std::vector<WCHAR> ordTitle;
        LPCWSTR title = it.title.text.c_str();
        if (it.title.isOrd) {
            ordTitle = {0xFFFF, it.title.ord, 0};
            title = ordTitle.data();
        }
        // Both edges are converted and the width is taken between them, so controls that touch in
        // units touch in pixels. With a base width of 6, x 1 and cx 1 give edges 2 and 3, a width
        // of 1, though one unit alone would round to 2.
        RECT cr = {mapX(it.x), mapY(it.y), mapX((LONG)it.x + it.cx), mapY((LONG)it.y + it.cy)};
        if (cr.right - cr.left > kMaxSide || cr.bottom - cr.top > kMaxSide) {
            DestroyWindow(hDlg);
            SetLastError(ERROR_INVALID_DATA);
            return NULL;
        }
        HWND c = CreateWindowExW(it.exStyle | WS_EX_NOPARENTNOTIFY, icls, title, it.style | WS_CHILD, cr.left,
                                 cr.top, cr.right - cr.left, cr.bottom - cr.top, hDlg, (HMENU)(ULONG_PTR)it.id,
                                 hInst, (LPVOID)it.data);
        if (!c) {
            if (!(t.style & DS_NOFAILCREATE)) {
                // Destroying the dialog can change the last error, so the control's error is kept
                // across it.
                DWORD err = GetLastError();
                DestroyWindow(hDlg);
                SetLastError(err);
                return NULL;
            }
            continue;
        }
        if (font)
            SendMessageW(c, WM_SETFONT, (WPARAM)font, FALSE);
    }
    if (!IsWindow(hDlg))
        return NULL;

    // The first default push button is the dialog's default.
    for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (DlgCode(c) & DLGC_DEFPUSHBUTTON) {
            WORD id = (WORD)GetDlgCtrlID(c);
            WithInfo(hDlg, [&](DlgInfo &i) { i.defId = id; });
            break;
        }
    }
    // wParam tells the procedure which control would get the focus. A nonzero answer accepts that,
    // and the search is repeated because the procedure may have hidden or disabled controls. On
    // zero the focus stays where the procedure put it.
    HWND first = GetNextDlgTabItem(hDlg, NULL, FALSE);
    if (SendMessageW(hDlg, WM_INITDIALOG, (WPARAM)first, param) && IsWindow(hDlg)) {
        first = GetNextDlgTabItem(hDlg, NULL, FALSE);
        if (first)
            FocusControl(hDlg, first);
    }
    if (!IsWindow(hDlg))
        return NULL;
    if (t.style & WS_VISIBLE) {
        ShowWindow(hDlg, SW_SHOWNORMAL);
        UpdateWindow(hDlg);
    }
    return hDlg;
}

bool FindTemplate(HINSTANCE hInst, LPCWSTR name, const BYTE *&p, size_t &size)
{
    HRSRC r = FindResourceW(hInst, name, RT_DIALOG);
    if (!r)
        return false;
    DWORD cb = SizeofResource(hInst, r);
    p = (const BYTE *)LockResource(LoadResource(hInst, r));
    size = cb;
    if (!p) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return true;
}

// Templates in memory have no size: reading stops at their own ends.
const size_t kUnknownSize = (size_t)1 << 30;

} // namespace

PDAPI HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                             DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    return CreateFromTemplate(hInstance, (const BYTE *)lpTemplate, kUnknownSize, hWndParent, lpDialogFunc,
                              dwInitParam);
}

PDAPI HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    const BYTE *p;
    size_t size;
    if (!FindTemplate(hInstance, lpTemplateName, p, size))
        return NULL;
    return CreateFromTemplate(hInstance, p, size, hWndParent, lpDialogFunc, dwInitParam);
}

namespace {

// The owner is the top-level ancestor of parent, so a child control may be passed; that ancestor
// is the window the loop disables. Without a dialog the result is -1. The depth count is given
// back on both paths, or failed creations would use up the limit.
INT_PTR ModalFrom(HINSTANCE hInst, const BYTE *p, size_t size, HWND parent, DLGPROC proc, LPARAM param)
{
    if (t_modalDepth >= kMaxModalDepth) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    t_modalDepth++;
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : NULL;
    HWND hDlg = CreateFromTemplate(hInst, p, size, owner, proc, param);
    INT_PTR result = -1;
    if (hDlg) {
        result = RunLoop(hDlg, owner);
        if (IsWindow(hDlg))
            DestroyWindow(hDlg);
    }
    t_modalDepth--;
    return result;
}

// Runs until the dialog is ended or destroyed, and leaves destroying it to the caller. Messages
// are handled one at a time; when there is none, the loop paints, tells the owner and then calls a
// handler, so a test handler meets a dialog that has been drawn.
INT_PTR RunLoop(HWND hDlg, HWND hOwner)
{
    CountModal();
    // Remembered so that an owner that was already disabled, for instance by an outer modal loop,
    // is not enabled at the end.
    bool ownerWasEnabled = hOwner && IsWindowEnabled(hOwner);
    if (ownerWasEnabled)
        EnableWindow(hOwner, FALSE);
    DlgInfo info;
    // EndDialog may have been called during WM_INITDIALOG; then the dialog is not shown here, and
    // the loop ends before its first message.
    if (GetInfo(hDlg, info) && !info.ended && !IsWindowVisible(hDlg))
        ShowWindow(hDlg, SW_SHOWNORMAL);
    bool scripted = false;
    // Read in advance for the case that the dialog is destroyed without EndDialog and its record
    // is gone.
    INT_PTR destroyedResult = DefaultDialogAnswer();
    for (;;) {
        if (!IsWindow(hDlg) || !GetInfo(hDlg, info) || info.ended)
            break;
        bool quit = false;
        if (RunOneMessage(&quit))
            continue;
        if (quit) {
            EndDialog(hDlg, DefaultDialogAnswer());
            break;
        }
        // Idle: paint what is due, tell the owner, then run the script.
        PaintAllDue();
        LONG style = GetWindowLongW(hDlg, GWL_STYLE);
        if (hOwner && !(style & DS_NOIDLEMSG))
            SendMessageW(hOwner, WM_ENTERIDLE, 0 /* MSGF_DIALOGBOX */, (LPARAM)hDlg);
        if (QueueHasWork())
            continue;
        if (!scripted) {
            // One handler at most is used for a run of this loop. When it returns, the messages it
            // posted are handled first; if the dialog has still not been ended at the next idle
            // moment, it gets the default answer, so an unattended test does not hang.
            scripted = true;
            if (RunNextDialogHandler(hDlg))
                continue;
        }
        // Nobody will end it: the default answer.
        EndDialog(hDlg, DefaultDialogAnswer());
    }
    INT_PTR result = GetInfo(hDlg, info) ? info.result : destroyedResult;
    // The owner is enabled while the dialog may still exist, before the caller destroys it. In the
    // other order activation could pass to some other window.
    if (ownerWasEnabled && IsWindow(hOwner)) {
        EnableWindow(hOwner, TRUE);
        if (GetActiveWindow() == NULL || GetActiveWindow() == hDlg)
            SetActiveWindow(hOwner);
    }
    return result;
}

} // namespace

// Returns -1 when hDlg is not a window or loops are nested too deep. A window ended through
// EndDialog is hidden afterwards but still exists, and destroying it is up to the caller.
INT_PTR PdRunModalLoop(HWND hDlg, HWND hOwner)
{
    if (!IsWindow(hDlg))
        return -1;
    if (t_modalDepth >= kMaxModalDepth)
        return -1;
    t_modalDepth++;
    DlgInfo existing;
    if (!GetInfo(hDlg, existing)) {
        // A window made by hand gets the state EndDialog needs.
        Dialogs &d = D();
        std::lock_guard<std::mutex> l(d.mu);
        d.infos[(ULONG_PTR)hDlg];
    }
    INT_PTR r = RunLoop(hDlg, hOwner);
    t_modalDepth--;
    return r;
}

PDAPI INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                             DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    if (!hDialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return ModalFrom(hInstance, (const BYTE *)hDialogTemplate, kUnknownSize, hWndParent, lpDialogFunc, dwInitParam);
}

PDAPI INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    const BYTE *p;
    size_t size;
    if (!FindTemplate(hInstance, lpTemplateName, p, size))
        return -1;
    return ModalFrom(hInstance, p, size, hWndParent, lpDialogFunc, dwInitParam);
}

// Marks the dialog as ended, stores the result and hides it. The window itself stays: a modal one
// is destroyed after its loop has returned, while a modeless one is left hidden for its creator to
// destroy.
PDAPI BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult)
{
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool known = false;
    WithInfo(hDlg, [&](DlgInfo &i) {
        known = true;
        i.ended = true;
        i.result = nResult;
    });
    if (!known) {
        Dialogs &d = D();
        std::lock_guard<std::mutex> l(d.mu);
        DlgInfo &i = d.infos[(ULONG_PTR)hDlg];
        i.ended = true;
        i.result = nResult;
    }
    ShowWindow(hDlg, SW_HIDE);
    return TRUE;
}

// ---- the dialog procedure ------------------------------------------------------------

namespace {

// Messages whose answer is the dialog procedure's own return value.
bool AnswersItself(UINT msg)
{
    return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_COMPAREITEM ||
           msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON || msg == WM_INITDIALOG;
}

HWND FirstTab(HWND hDlg)
{
    return GetNextDlgTabItem(hDlg, NULL, FALSE);
}

} // namespace

// Offers the message to the dialog's procedure first and handles it here if that returns zero. For
// ordinary messages a nonzero return just means handled, and the real answer is read from
// DWLP_MSGRESULT; the messages named by AnswersItself return their answer directly.
PDAPI LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // Takes up what the creation left for it before the procedure is looked up, so that the
    // procedure already receives WM_NCCREATE. Clearing active keeps another dialog window created
    // meanwhile from taking the same values.
    if (Msg == WM_NCCREATE && t_pending.active) {
        SetWindowLongPtrW(hDlg, DWLP_DLGPROC, (LONG_PTR)t_pending.proc);
        Dialogs &d = D();
        std::lock_guard<std::mutex> l(d.mu);
        DlgInfo &i = d.infos[(ULONG_PTR)hDlg];
        i.font = t_pending.font;
        i.base = t_pending.base;
        t_pending.active = false;
    }
    DLGPROC proc = (DLGPROC)GetWindowLongPtrW(hDlg, DWLP_DLGPROC);
    if (proc) {
        // Cleared so that a procedure that returns TRUE without setting a result answers 0, not
        // the result of some earlier message.
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
        INT_PTR r = proc(hDlg, Msg, wParam, lParam);
        if (AnswersItself(Msg)) {
            // A zero from WM_INITDIALOG is an answer as well: it says that the procedure set the
            // focus itself.
            if (r || Msg == WM_INITDIALOG)
                return r;
        } else if (r) {
            return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
        }
        if (!IsWindow(hDlg))
            return 0;
    }
    switch (Msg) {
    case WM_INITDIALOG:
        return 0;
    case WM_ERASEBKGND: {
        // Sent to the dialog itself, so its procedure can choose the background by answering
        // WM_CTLCOLORDLG.
        HBRUSH b = (HBRUSH)SendMessageW(hDlg, WM_CTLCOLORDLG, wParam, (LPARAM)hDlg);
        if (!b)
            b = GetSysColorBrush(COLOR_BTNFACE);
        RECT r;
        GetClientRect(hDlg, &r);
        FillRect((HDC)wParam, &r, b);
        return 1;
    }
    case WM_CLOSE: {
        // Closing counts as pressing Cancel and is posted as that command, so a disabled Cancel
        // button blocks it. Unlike in DefWindowProcW, the window is not destroyed here.
        HWND cancel = GetDlgItem(hDlg, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, kBnClicked), (LPARAM)cancel);
        return 0;
    }
    case WM_NEXTDLGCTL: {
        // With a nonzero low word in lParam, wParam is the control itself; otherwise it is the
        // direction, nonzero meaning backwards.
        HWND target = LOWORD(lParam) ? (HWND)wParam : GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
        FocusControl(hDlg, target);
        return 0;
    }
    case DM_GETDEFID: {
        DlgInfo i;
        if (GetInfo(hDlg, i) && i.hasDefId)
            return MAKELRESULT(i.defId, DC_HASDEFID);
        return 0;
    }
    case DM_SETDEFID: {
        WORD old = 0;
        bool had = false;
        WithInfo(hDlg, [&](DlgInfo &i) {
            old = i.defId;
            had = i.hasDefId;
            i.defId = (WORD)wParam;
            i.hasDefId = true;
        });
        // The buttons are restyled after the record is updated and the mutex is free, because
        // these messages can come back to code that needs the record.
        if (had && old != (WORD)wParam) {
            HWND o = GetDlgItem(hDlg, old);
            if (o && (DlgCode(o) & DLGC_DEFPUSHBUTTON))
                SendMessageW(o, kBmSetStyle, kBsPushButton, TRUE);
        }
        HWND n = GetDlgItem(hDlg, (int)wParam);
        if (n && (DlgCode(n) & DLGC_UNDEFPUSHBUTTON))
            SendMessageW(n, kBmSetStyle, kBsDefPushButton, TRUE);
        return TRUE;
    }
    case WM_GETFONT: {
        DlgInfo i;
        return GetInfo(hDlg, i) ? (LRESULT)i.font : 0;
    }
    case WM_SETFONT:
        WithInfo(hDlg, [&](DlgInfo &i) {
            if (i.font != (HFONT)wParam && i.ownFont) {
                // The template's font stays owned until the end.
                return;
            }
            i.font = (HFONT)wParam;
        });
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(hDlg, f))
                WithInfo(hDlg, [&](DlgInfo &i) { i.focusSave = f; });
        } else {
            DlgInfo i;
            HWND f = GetInfo(hDlg, i) && i.focusSave && IsChild(hDlg, i.focusSave) ? i.focusSave : NULL;
            HWND cur = GetFocus();
            // A focus that is already inside the dialog is left alone.
            if (!(cur && IsChild(hDlg, cur)))
                FocusControl(hDlg, f ? f : FirstTab(hDlg));
        }
        return 0;
    case WM_SETFOCUS: {
        DlgInfo i;
        HWND f = GetInfo(hDlg, i) && i.focusSave && IsChild(hDlg, i.focusSave) ? i.focusSave : FirstTab(hDlg);
        if (f)
            FocusControl(hDlg, f);
        return 0;
    }
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return -1;
    case WM_COMPAREITEM:
    case WM_QUERYDRAGICON:
        return 0;
    default:
        return DefWindowProcW(hDlg, Msg, wParam, lParam);
    }
}

// ---- dialog units ------------------------------------------------------------------------

PDAPI BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    DlgInfo i;
    if (!lpRect || !GetInfo(hDlg, i)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    lpRect->left = MulDiv(lpRect->left, i.base.cx, 4);
    lpRect->right = MulDiv(lpRect->right, i.base.cx, 4);
    lpRect->top = MulDiv(lpRect->top, i.base.cy, 8);
    lpRect->bottom = MulDiv(lpRect->bottom, i.base.cy, 8);
    return TRUE;
}

PDAPI LONG WINAPI GetDialogBaseUnits(void)
{
    // Measured once, on the system font, and kept for the life of the process. The width is in the
    // low word, the height in the high word.
    static SIZE s = BaseUnitsOf(NULL);
    return MAKELONG(s.cx, s.cy);
}

// ---- controls by identifier ------------------------------------------------------------

PDAPI HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    Guard lock(Lock());
    // Looks at direct children, not deeper ones; when several share the identifier, the first one
    // wins.
    Window *d = FindOrFail(hDlg);
    if (!d)
        return NULL;
    // The desktop's children are the top-level windows.
    for (HWND c : hDlg == GetDesktopWindow() ? TopLevels() : d->kids)
        if (Window *w = Find(c); w && (int)w->id == nIDDlgItem)
            return c;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return NULL;
}

PDAPI int WINAPI GetDlgCtrlID(HWND hWnd)
{
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // In other windows the same slot can hold a menu handle, so it is not reported as an
    // identifier.
    if (!(GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD))
        return 0;
    return (int)GetWindowLongPtrW(hWnd, GWLP_ID);
}

PDAPI UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax)
{
    if (lpString && cchMax > 0)
        lpString[0] = 0;
    HWND c = GetDlgItem(hDlg, nIDDlgItem);
    if (!c)
        return 0;
    return (UINT)GetWindowTextW(c, lpString, cchMax);
}

PDAPI BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString)
{
    HWND c = GetDlgItem(hDlg, nIDDlgItem);
    return c ? SetWindowTextW(c, lpString) : FALSE;
}

// Accepts leading blanks or tabs, an optional sign, digits and trailing blanks. Anything else, or
// a number out of range, gives 0 with *lpTranslated FALSE; as 0 is also a valid value, the flag is
// what tells them apart. A minus sign is refused when bSigned is FALSE.
PDAPI UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated, BOOL bSigned)
{
    if (lpTranslated)
        *lpTranslated = FALSE;
    WCHAR buf[64];
    if (!GetDlgItem(hDlg, nIDDlgItem))
        return 0;
    GetDlgItemTextW(hDlg, nIDDlgItem, buf, 64);
    const WCHAR *s = buf;
    while (*s == u' ' || *s == u'\t')
        s++;
    bool neg = false;
    if (*s == u'-' && bSigned) {
        neg = true;
        s++;
    } else if (*s == u'+') {
        s++;
    }
    if (*s < u'0' || *s > u'9')
        return 0;
    unsigned long long v = 0;
    for (; *s >= u'0' && *s <= u'9'; s++) {
        v = v * 10 + (unsigned)(*s - u'0');
        // Checked at each digit: v was at most 0xFFFFFFFF before it, so the 64-bit product cannot
        // overflow however long the text is.
        if (v > 0xFFFFFFFFull)
            return 0;
    }
    while (*s == u' ' || *s == u'\t')
        s++;
    if (*s)
        return 0;
    if (bSigned && (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull))
        return 0;
    if (lpTranslated)
        *lpTranslated = TRUE;
    // With bSigned, "-5" comes back as 0xFFFFFFFB.
    return neg ? (UINT)(-(long long)v) : (UINT)v;
}

PDAPI BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned)
{
    WCHAR buf[16];
    int n = 0;
    unsigned long long v = uValue;
    bool neg = bSigned && (INT)uValue < 0;
    // Negated in 64 bits, since -2147483648 has no positive counterpart in 32.
    if (neg)
        v = (unsigned long long)(-(long long)(INT)uValue);
    WCHAR rev[16];
    int k = 0;
    // Digits come out last first: 120 fills rev with 0, 2, 1, which is then copied backwards.
    // Testing after the first pass gives zero its one digit.
    do {
        rev[k++] = (WCHAR)(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (neg)
        buf[n++] = u'-';
    while (k)
        buf[n++] = rev[--k];
    buf[n] = 0;
    return SetDlgItemTextW(hDlg, nIDDlgItem, buf);
}

PDAPI LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(hDlg, nIDDlgItem);
    return c ? SendMessageW(c, Msg, wParam, lParam) : 0;
}

PDAPI BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    HWND c = GetDlgItem(hDlg, nIDButton);
    if (!c)
        return FALSE;
    SendMessageW(c, kBmSetCheck, uCheck, 0);
    return TRUE;
}

PDAPI UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    HWND c = GetDlgItem(hDlg, nIDButton);
    return c ? (UINT)SendMessageW(c, kBmGetCheck, 0, 0) : 0;
}

PDAPI BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    if (!IsWindow(hDlg))
        return FALSE;
    // Identifiers without a control are skipped. If nIDCheckButton lies outside the range, all the
    // buttons found are cleared.
    for (int id = nIDFirstButton; id <= nIDLastButton; id++)
        if (HWND c = GetDlgItem(hDlg, id))
            SendMessageW(c, kBmSetCheck, id == nIDCheckButton ? 1 : 0, 0);
    return TRUE;
}

// ---- keyboard navigation ---------------------------------------------------------------

namespace {

// A dialog's controls in tab order and the place of hCtl among them (their
// count when it is not one of them); false, with the error set, when hDlg
// is not a window.
bool TabOrder(HWND hDlg, HWND hCtl, std::vector<HWND> &all, size_t &at)
{
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Flatten(hDlg, all);
    at = (size_t)(std::find(all.begin(), all.end(), hCtl) - all.begin());
    return true;
}

} // namespace

PDAPI HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> all;
    size_t start; // all.size(): "before the first"
    if (!TabOrder(hDlg, hCtl, all, start))
        return NULL;
    size_t n = all.size();
    if (!n)
        return NULL;
    auto tab = [&](HWND h) { return Usable(h) && (GetWindowLongW(h, GWL_STYLE) & WS_TABSTOP); };
    // A control not in the list starts the search at an end: the first item forwards, the last
    // backwards. Otherwise it wraps: from index 3 of 4, one step forward is (3 + 1) % 4 = 0. The
    // last step comes back to the start, so a lone tab stop finds itself.
    for (size_t step = 1; step <= n; step++) {
        size_t i;
        if (start == n)
            i = bPrevious ? n - step : step - 1;
        else
            i = bPrevious ? (start + n - step) % n : (start + step) % n;
        if (tab(all[i]))
            return all[i];
    }
    return hCtl;
}

PDAPI HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> all;
    size_t at;
    if (!TabOrder(hDlg, hCtl, all, at))
        return NULL;
    size_t n = all.size();
    if (!n)
        return NULL;
    if (at == n) // not one of the dialog's: the first item's group
        at = 0;
    // The group: from the WS_GROUP item at or before the control to the
    // item before the next WS_GROUP.
    size_t first = at;
    while (first > 0 && !(GetWindowLongW(all[first], GWL_STYLE) & WS_GROUP))
        first--;
    size_t last = at + 1;
    while (last < n && !(GetWindowLongW(all[last], GWL_STYLE) & WS_GROUP))
        last++;
    size_t len = last - first;
    for (size_t step = 1; step <= len; step++) {
        // Offsets are counted inside the group and wrap there. In a group of 3 with the control
        // first, one step back is (0 + 3 - 1) % 3 = 2, the last item.
        size_t off = bPrevious ? (at - first + len - step) % len : (at - first + step) % len;
        if (Usable(all[first + off]))
            return all[first + off];
    }
    return hCtl;
}

namespace {

// A mnemonic typed in the dialog (Alt+letter, or the letter alone when the
// focused control takes no characters) acts on the next control after the
// focus whose text has "&letter": a label or group box moves the focus to
// the next tab stop after it, a button is clicked.
bool Mnemonic(HWND hDlg, const MSG *m)
{
    if (m->message == WM_CHAR && (SendMessageW(m->hwnd, WM_GETDLGCODE, m->wParam, (LPARAM)m) &
                                  (DLGC_WANTCHARS | DLGC_WANTMESSAGE)))
        return false;
    auto upper = [](WCHAR c) { return c >= u'a' && c <= u'z' ? (WCHAR)(c - 32) : c; };
    WCHAR key = upper((WCHAR)m->wParam);
    std::vector<HWND> all;
    Flatten(hDlg, all);
    // Starting at the last item when the focus is not in the list makes the search begin at item
    // 0.
    size_t n = all.size(), at = n - 1;
    for (size_t i = 0; i < n; i++)
        if (all[i] == GetFocus())
            at = i;
    for (size_t step = 1; key > u' ' && step <= n; step++) {
        HWND c = all[(at + step) % n];
        UINT code = DlgCode(c);
        const UINT kButton = DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON;
        if (!(code & (DLGC_STATIC | kButton)))
            continue; // only labels and buttons carry mnemonics
        WCHAR text[256];
        int len = GetWindowTextW(c, text, 256);
        // A label with this style bit set is taken to have no mnemonic. The low style bits belong
        // to the control's class, so the bit is not tested on buttons.
        bool prefix = !((code & DLGC_STATIC) && !(code & DLGC_BUTTON) && (GetWindowLongW(c, GWL_STYLE) & 0x0080));
        int k = 0; // the character after the first single '&'
        // A doubled '&' stands for the character itself and is stepped over: "A&&B &C" passes
        // indexes 1 and 2 and gives k = 6, the C. An '&' at the very end has nothing after it and
        // is ignored.
        for (int i = 0; prefix && i + 1 < len && !k; i++)
            if (text[i] == u'&')
                k = text[i + 1] == u'&' ? (i++, 0) : i + 1;
        if (!k || upper(text[k]) != key || !Usable(c))
            continue;
        if (code & DLGC_STATIC) {
            HWND next = GetNextDlgTabItem(hDlg, c, FALSE);
            if (next && next != c)
                FocusControl(hDlg, next);
        } else {
            // Check boxes and radio buttons take the focus before the click; a push button is
            // clicked without moving it.
            if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                FocusControl(hDlg, c);
            SendMessageW(c, kBmClick, 0, 0);
        }
        return true;
    }
    return false;
}

} // namespace

// Returns TRUE for a message that belongs to the dialog or its children, after acting on it or
// dispatching it, so the caller must not dispatch it again. Characters are tried as mnemonics and
// key presses as navigation, unless the control asks for them.
PDAPI BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg)
{
    if (!lpMsg || !IsWindow(hDlg))
        return FALSE;
    if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))
        return FALSE;
    if ((lpMsg->message == WM_CHAR || lpMsg->message == WM_SYSCHAR) && Mnemonic(hDlg, lpMsg))
        return TRUE;
    if (lpMsg->message == WM_KEYDOWN) {
        UINT code = (UINT)SendMessageW(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, (LPARAM)lpMsg);
        if (!(code & DLGC_WANTALLKEYS)) {
            HWND focus = GetFocus();
            switch (lpMsg->wParam) {
            case VK_TAB:
                // Leaving the switch sends the key on to the control through the ordinary dispatch
                // below.
                if (code & DLGC_WANTTAB)
                    break;
                SendMessageW(hDlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if (code & DLGC_WANTARROWS)
                    break;
                HWND next = GetNextDlgGroupItem(hDlg, focus, lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP);
                if (next && next != focus) {
                    FocusControl(hDlg, next);
                    // Moving to a radio button by arrow key also selects it.
                    if (DlgCode(next) & DLGC_RADIOBUTTON)
                        SendMessageW(next, kBmClick, 0, 0);
                }
                return TRUE;
            }
            case VK_RETURN: {
                int id;
                HWND ctl;
                UINT fc = (focus && IsChild(hDlg, focus)) ? DlgCode(focus) : 0;
                // The focused push button wins, then the dialog's default, then IDOK. A disabled
                // button swallows the key without a command, but the command is sent even when no
                // control has the identifier.
                if ((fc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(focus)) {
                    id = GetDlgCtrlID(focus);
                    ctl = focus;
                } else {
                    LRESULT d = SendMessageW(hDlg, DM_GETDEFID, 0, 0);
                    id = HIWORD(d) == DC_HASDEFID ? LOWORD(d) : IDOK;
                    ctl = GetDlgItem(hDlg, id);
                }
                if (!ctl || IsWindowEnabled(ctl))
                    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(id, kBnClicked), (LPARAM)ctl);
                return TRUE;
            }
            case VK_ESCAPE: {
                HWND ctl = GetDlgItem(hDlg, IDCANCEL);
                if (!ctl || IsWindowEnabled(ctl))
                    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, kBnClicked), (LPARAM)ctl);
                return TRUE;
            }
            default:
                break;
            }
        }
    }
    TranslateMessage(lpMsg);
    DispatchMessageW(lpMsg);
    return TRUE;
}

// ---- test API ----------------------------------------------------------------------------

PDAPI void PdTestOnNextDialog(PDDIALOGHANDLER handler, void *context)
{
    if (!handler)
        return;
    Dialogs &d = D();
    std::lock_guard<std::mutex> l(d.mu);
    d.handlers.emplace_back(handler, context);
}

// There is one standing handler at most: a new one replaces the old, and null removes it.
PDAPI void PdTestOnAnyDialog(PDDIALOGHANDLER handler, void *context)
{
    Dialogs &d = D();
    std::lock_guard<std::mutex> l(d.mu);
    d.anyHandler = {handler, handler ? context : nullptr};
}

PDAPI void PdTestSetDefaultDialogAnswer(INT_PTR answer)
{
    Dialogs &d = D();
    std::lock_guard<std::mutex> l(d.mu);
    d.defaultAnswer = answer;
}

// Puts handlers, default answer and count back to their initial values; records of open dialogs
// are kept. The mutex is released before ClearBroadcasts, so it is not held while other code runs.
PDAPI void PdTestDialogReset(void)
{
    {
        Dialogs &d = D();
        std::lock_guard<std::mutex> l(d.mu);
        d.handlers.clear();
        d.anyHandler = {nullptr, nullptr};
        d.defaultAnswer = IDCANCEL;
        d.modalCount = 0;
    }
    ClearBroadcasts();
}

PDAPI DWORD PdTestGetModalCount(void)
{
    Dialogs &d = D();
    std::lock_guard<std::mutex> l(d.mu);
    return d.modalCount;
}
