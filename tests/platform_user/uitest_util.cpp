/*
 * Stands in for the standard controls with small window procedures, and builds the templates and
 * the module handle that dialog tests need. The control procedures and LogProc first append the
 * incoming message to one shared log, which tests read through Log or filter with MessagesOf.
 * Button and radio clicks travel to the parent as WM_COMMAND, and fonts are kept in extra bytes
 * that Register reserves. The two registering functions must run before windows or dialogs of
 * their classes are created. Template grows a word array in the layout of an extended dialog
 * template, header first and then one item per call.
 */
#include "uitest_util.h"

#include <string.h>

namespace uit {

namespace {

// The values of the standard BM_ messages, which dialog functions such as CheckRadioButton send to
// a control.
const UINT kBmGetCheck = 0x00F0, kBmSetCheck = 0x00F1, kBmSetStyle = 0x00F4, kBmClick = 0x00F5;

// Appends in arrival order. Nothing here empties the log, so a test that wants only its own
// messages clears it through Log().
void Record(HWND h, UINT m, WPARAM w, LPARAM l)
{
    Log().push_back({h, m, w, l});
}

// Sends notification code 0, a click, in the high word, with the control's identifier in the low
// word. The call is synchronous: the parent's handler has finished when it returns.
void Notify(HWND h)
{
    SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), 0), (LPARAM)h);
}

// The test controls keep their font in their first extra bytes.
bool FontMessage(HWND h, UINT m, WPARAM w, LRESULT *result)
{
    // Needs the LONG_PTR of extra bytes that Register asks for. The font is only stored, so its
    // owner must keep it alive while the control can paint.
    if (m == WM_SETFONT) {
        SetWindowLongPtrW(h, 0, (LONG_PTR)w);
        *result = 0;
        return true;
    }
    if (m == WM_GETFONT) {
        *result = GetWindowLongPtrW(h, 0);
        return true;
    }
    return false;
}

// Draws at most 63 characters of the window's text. The font is fetched with a message to the
// control itself, so a paint also leaves a WM_GETFONT in the log.
void PaintLabel(HWND h, HDC dc, RECT r, UINT format)
{
    WCHAR text[64];
    int n = GetWindowTextW(h, text, 64);
    HFONT f = (HFONT)SendMessageW(h, WM_GETFONT, 0, 0);
    // With no font set, the text is drawn in whatever font the device context already holds.
    HGDIOBJ old = f ? SelectObject(dc, f) : NULL;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(dc, text, n, &r, format | DT_SINGLELINE | DT_VCENTER);
    if (old)
        SelectObject(dc, old);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    Record(h, m, w, l);
    LRESULT font;
    if (FontMessage(h, m, w, &font))
        return font;
    switch (m) {
    // Goes on to DefWindowProcW after the switch, because the default handling of WM_NCCREATE must
    // still run.
    case WM_NCCREATE:
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        break;
    case WM_GETDLGCODE:
        // The dialog manager looks for the default button through this answer. It is read from the
        // style at the time of asking, so a kBmSetStyle takes effect at once.
        return DLGC_BUTTON | ((GetWindowLongW(h, GWL_STYLE) & 0xF) == 1 ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case kBmSetStyle:
        // Replaces the low four bits alone: style 0x50010001 with w = 0 becomes 0x50010000, and
        // the button stops being the default.
        SetWindowLongW(h, GWL_STYLE, (GetWindowLongW(h, GWL_STYLE) & ~0xF) | (LONG)(w & 0xF));
        InvalidateRect(h, NULL, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
        // With the capture held, the release is delivered here even when the mouse has left the
        // button.
        SetCapture(h);
        return 0;
    case WM_LBUTTONUP: {
        // A release without a press on this button is no click.
        if (GetCapture() != h)
            return 0;
        // The capture is given back before Notify, so the parent's handler runs without it.
        ReleaseCapture();
        RECT r;
        GetClientRect(h, &r);
        // The coordinates are signed, since a captured mouse may be left of or above the client
        // area; PtInRect then rejects them.
        POINT p = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        if (PtInRect(&r, p))
            Notify(h);
        return 0;
    }
    case kBmClick:
        Notify(h);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(h, NULL, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        // The default button gets a one-pixel frame, and the rectangle shrinks by that pixel so
        // that the face does not cover it.
        if ((GetWindowLongW(h, GWL_STYLE) & 0xF) == 1) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&r, -1, -1);
        }
        RECT face = r;
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
        PaintLabel(h, dc, r, DT_CENTER);
        if (GetFocus() == h) {
            InflateRect(&r, -4, -4);
            DrawFocusRect(dc, &r);
        }
        EndPaint(h, &ps);
        return 0;
    }
    }
    return DefWindowProcW(h, m, w, l);
}

// Keeps the check state in GWLP_USERDATA. It never unchecks its neighbours: that is left to
// whoever handles the click or calls CheckRadioButton.
LRESULT CALLBACK RadioProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    Record(h, m, w, l);
    LRESULT font;
    if (FontMessage(h, m, w, &font))
        return font;
    switch (m) {
    case WM_GETDLGCODE:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case kBmGetCheck:
        return GetWindowLongPtrW(h, GWLP_USERDATA);
    case kBmSetCheck:
        SetWindowLongPtrW(h, GWLP_USERDATA, (LONG_PTR)w);
        InvalidateRect(h, NULL, TRUE);
        return 0;
    case kBmClick:
    case WM_LBUTTONUP:
        // The state is set before the parent is told, so a handler that asks for it sees the
        // button checked.
        SetWindowLongPtrW(h, GWLP_USERDATA, 1);
        Notify(h);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        // The mark takes the first 13 pixels and the label starts at 17, which leaves a gap of 4.
        RECT box = {0, 0, 13, r.bottom};
        DrawFrameControl(dc, &box, DFC_BUTTON,
                         DFCS_BUTTONRADIO | (GetWindowLongPtrW(h, GWLP_USERDATA) ? DFCS_CHECKED : 0));
        r.left = 17;
        PaintLabel(h, dc, r, DT_LEFT);
        EndPaint(h, &ps);
        return 0;
    }
    }
    return DefWindowProcW(h, m, w, l);
}

// Just enough of an edit control for typing: characters are added at the end of the window text,
// with no caret or selection.
LRESULT CALLBACK EditProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    Record(h, m, w, l);
    LRESULT font;
    if (FontMessage(h, m, w, &font))
        return font;
    switch (m) {
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_CHAR: {
        // Control characters such as backspace (8) and Enter (13) are swallowed instead of being
        // added to the text.
        if (w < 0x20)
            return 0;
        WCHAR text[256];
        // Reads at most 254 characters, so text[n + 1] is at worst the last element, 255. Once the
        // text is longer than that, a new character replaces its last one.
        int n = GetWindowTextW(h, text, 255);
        text[n] = (WCHAR)w;
        text[n + 1] = 0;
        SetWindowTextW(h, text);
        InvalidateRect(h, NULL, TRUE);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        r.left += 2;
        PaintLabel(h, dc, r, DT_LEFT);
        EndPaint(h, &ps);
        return 0;
    }
    }
    return DefWindowProcW(h, m, w, l);
}

LRESULT CALLBACK GroupProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    Record(h, m, w, l);
    // Passes the mouse to the window underneath, so the box does not take clicks meant for the
    // controls it surrounds.
    if (m == WM_NCHITTEST)
        return HTTRANSPARENT;
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        r.top += 6;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

// Registers without a module handle; CS_GLOBALCLASS is what lets windows of any module find the
// class.
void Register(const char16_t *name, WNDPROC proc, HBRUSH bg)
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hbrBackground = bg;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

} // namespace

void RegisterTestControls()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // A class background may be a system colour index plus one in place of a brush. The group
    // below gets none, so what lies behind it is not erased.
    Register(u"PdTestButton", ButtonProc, (HBRUSH)(COLOR_BTNFACE + 1));
    Register(u"PdTestRadio", RadioProc, (HBRUSH)(COLOR_BTNFACE + 1));
    Register(u"PdTestEdit", EditProc, (HBRUSH)(COLOR_WINDOW + 1));
    Register(u"PdTestGroup", GroupProc, NULL);
}

// Created on first use and handed out by reference, so callers can clear it as well as read it.
std::vector<Seen> &Log()
{
    static std::vector<Seen> log;
    return log;
}

// Keeps the order of the log, not that of the list: a log of A, B, A filtered by {B, A} gives A,
// B, A.
std::vector<UINT> MessagesOf(HWND h, std::initializer_list<UINT> only)
{
    std::vector<UINT> out;
    for (const Seen &s : Log())
        if (s.hwnd == h)
            for (UINT m : only)
                if (s.msg == m)
                    out.push_back(m);
    return out;
}

LRESULT CALLBACK LogProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    Record(h, m, w, l);
    return DefWindowProcW(h, m, w, l);
}

void RegisterLogClass()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Register(u"PdTestLogWindow", LogProc, (HBRUSH)(COLOR_WINDOW + 1));
}

// Writes the header with an item count of 0 and remembers where the count sits: 2 words of version
// and signature and 3 double words come before it, so countAt_ is 8. DS_SETFONT is forced because
// the font fields are written in every case.
Template::Template(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, const char16_t *title,
                   WORD pointSize, const char16_t *face)
{
    words_ = {1, 0xFFFF};
    Dword(0); // help id
    Dword(exStyle);
    Dword(style | DS_SETFONT);
    countAt_ = words_.size();
    words_.push_back(0);
    words_.push_back((WORD)x);
    words_.push_back((WORD)y);
    words_.push_back((WORD)cx);
    words_.push_back((WORD)cy);
    words_.push_back(0); // menu
    words_.push_back(0); // class
    Put(title);
    words_.push_back(pointSize);
    words_.push_back(FW_NORMAL);
    words_.push_back(0); // italic, charset
    Put(face);
}

// Adds one control and raises the count, so the template is complete after each call. A pointer
// from Get() must be fetched again afterwards, since the growing array may move.
Template &Template::Item(const char16_t *cls, const char16_t *text, DWORD id, DWORD style, short x, short y,
                         short cx, short cy, DWORD exStyle)
{
    // Items start on a double word boundary: after 37 words one word of padding is added and the
    // item begins at word 38.
    if (words_.size() % 2)
        words_.push_back(0);
    Dword(0);
    Dword(exStyle);
    Dword(style);
    words_.push_back((WORD)x);
    words_.push_back((WORD)y);
    words_.push_back((WORD)cx);
    words_.push_back((WORD)cy);
    Dword(id);
    Put(cls);
    Put(text);
    words_.push_back(0); // no creation data
    words_[countAt_]++;
    return *this;
}

void Template::Put(const char16_t *s)
{
    for (; *s; s++)
        words_.push_back((WORD)*s);
    words_.push_back(0);
}

// Low word first, as in memory on a little-endian machine: 0x50010001 is stored as 0x0001, 0x5001.
void Template::Dword(DWORD v)
{
    words_.push_back((WORD)(v & 0xFFFF));
    words_.push_back((WORD)(v >> 16));
}

// The directory must be set before the load that searches it. The result is kept whatever it is: a
// failed load is not tried again.
HINSTANCE TestModule()
{
    static HINSTANCE h = [] {
        PdSetDriverDir(UIT_MOD_DIR);
        return (HINSTANCE)LoadLibraryW(u"UITMOD.DLL");
    }();
    return h;
}

} // namespace uit
