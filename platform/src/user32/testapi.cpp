// Test API of the window manager: input as a person gives it, pictures of
// windows, and the window tree as text.
#include <windows.h>
#include "pdplat/testapi_user.h"
#include "wininternal.h"

#include <stdio.h>
#include <string.h>

#include <string>

using namespace pdu;

namespace {

// Drives the window manager from a test: it turns clicks, keys and text into raw input, then runs
// the pump so the effects have happened when the call returns. Mouse calls pass a list of messages
// and a client point through one path, which converts the point to the screen and adds the button
// and modifier bits. Text goes character by character through a keyboard table. The pictures and
// the text tree read the window tables directly, so both hold the window lock while they walk
// them.
WPARAM MouseKeys()
{
    WPARAM k = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        k |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        k |= MK_CONTROL;
    if (GetKeyState(VK_LBUTTON) & 0x8000)
        k |= MK_LBUTTON; // held since a PdTestMouseDown
    return k;
}

// Fails when the window is gone, because ClientToScreen does; p then still holds the unconverted
// client point and must not be used.
bool ScreenPoint(HWND hwnd, int x, int y, POINT &p)
{
    p = POINT{x, y};
    return ClientToScreen(hwnd, &p);
}

void Mouse(const UINT *msgs, int n, POINT p)
{
    for (int i = 0; i < n; i++) {
        // The key state is read afresh for each message, then corrected for the message's own
        // button: a press reports that button as down and the left release reports it as up,
        // whatever the key state says at that moment.
        WPARAM keys = MouseKeys();
        if (msgs[i] == WM_LBUTTONDOWN || msgs[i] == WM_LBUTTONDBLCLK)
            keys |= MK_LBUTTON;
        if (msgs[i] == WM_RBUTTONDOWN)
            keys |= MK_RBUTTON;
        if (msgs[i] == WM_LBUTTONUP)
            keys &= ~(WPARAM)MK_LBUTTON;
        PostRawMouse(msgs[i], p, keys);
    }
    // The pump runs once, after the whole sequence is posted, so handlers do not run between the
    // posts made here.
    PdTestPump();
}

// The messages a pointer at (x, y) of a window's client area sends, in
// order; FALSE when the window is gone.
BOOL MouseAt(HWND hwnd, int x, int y, const UINT *msgs, int n)
{
    POINT p;
    if (!ScreenPoint(hwnd, x, y, p))
        return FALSE;
    Mouse(msgs, n, p);
    return TRUE;
}

// The key and shift state that type a character (a US layout); false when
// no key does.
bool KeyFor(WCHAR ch, UINT &vk, bool &shift)
{
    shift = false;
    if (ch >= u'a' && ch <= u'z') {
        // Letter keys have the code of the capital letter: 'a' is 97, and 97 - 32 = 65 is 'A'.
        vk = ch - 32;
        return true;
    }
    if (ch >= u'A' && ch <= u'Z') {
        vk = ch;
        shift = true;
        return true;
    }
    if (ch >= u'0' && ch <= u'9') {
        vk = ch;
        return true;
    }
    // The place in the string is the digit whose key carries the symbol: '%' stands at 5, so it is
    // typed as Shift and '5'.
    static const char16_t kShiftDigits[] = u")!@#$%^&*(";
    for (int i = 0; i < 10; i++)
        if (kShiftDigits[i] == ch) {
            vk = '0' + i;
            shift = true;
            return true;
        }
    struct Oem {
        char16_t plain, shifted;
        UINT vk;
    };
    static const Oem kOem[] = {{u';', u':', VK_OEM_1},  {u'=', u'+', VK_OEM_PLUS}, {u',', u'<', VK_OEM_COMMA},
                               {u'-', u'_', VK_OEM_MINUS}, {u'.', u'>', VK_OEM_PERIOD}, {u'/', u'?', VK_OEM_2},
                               {u'`', u'~', VK_OEM_3},  {u'[', u'{', VK_OEM_4},  {u'\\', u'|', VK_OEM_5},
                               {u']', u'}', VK_OEM_6},  {u'\'', u'"', VK_OEM_7}};
    for (const Oem &o : kOem) {
        if (o.plain == ch || o.shifted == ch) {
            vk = o.vk;
            // The column that matched decides the shift state: '/' gives VK_OEM_2 alone, '?' gives
            // the same key with Shift.
            shift = o.shifted == ch;
            return true;
        }
    }
    switch (ch) {
    case u' ': vk = VK_SPACE; return true;
    // Both line-end characters press Return, so a "\r\n" pair in a text presses it twice.
    case u'\r': case u'\n': vk = VK_RETURN; return true;
    case u'\t': vk = VK_TAB; return true;
    case 8: vk = VK_BACK; return true;
    default: return false;
    }
}

} // namespace

PDAPI BOOL PdTestClick(HWND hwnd, int x, int y)
{
    static const UINT seq[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
    return MouseAt(hwnd, x, y, seq, 3);
}

PDAPI BOOL PdTestMouseMove(HWND hwnd, int x, int y)
{
    static const UINT seq[] = {WM_MOUSEMOVE};
    return MouseAt(hwnd, x, y, seq, 1);
}

PDAPI BOOL PdTestMouseDown(HWND hwnd, int x, int y)
{
    static const UINT seq[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN};
    return MouseAt(hwnd, x, y, seq, 2);
}

PDAPI BOOL PdTestMouseUp(HWND hwnd, int x, int y)
{
    static const UINT seq[] = {WM_MOUSEMOVE, WM_LBUTTONUP};
    return MouseAt(hwnd, x, y, seq, 2);
}

PDAPI BOOL PdTestClickControl(HWND hwnd)
{
    RECT r;
    if (!GetClientRect(hwnd, &r))
        return FALSE;
    // A client rectangle starts at (0, 0), so half of right and bottom is its centre: a client
    // area of 80 by 25 is clicked at (40, 12).
    return PdTestClick(hwnd, r.right / 2, r.bottom / 2);
}

PDAPI BOOL PdTestDoubleClick(HWND hwnd, int x, int y)
{
    // The second press is posted as WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN; it is
    // not worked out from the time between clicks.
    static const UINT seq[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    return MouseAt(hwnd, x, y, seq, 5);
}

PDAPI BOOL PdTestRightClick(HWND hwnd, int x, int y)
{
    static const UINT seq[] = {WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP};
    return MouseAt(hwnd, x, y, seq, 3);
}

PDAPI BOOL PdTestKey(UINT vk, UINT modifiers)
{
    // Key codes run from 1 to 255; others are refused before a modifier goes down, so none is left
    // held.
    if (vk == 0 || vk > 255)
        return FALSE;
    if (modifiers & PDKEY_SHIFT)
        PostRawKey(WM_KEYDOWN, VK_SHIFT, 0);
    if (modifiers & PDKEY_CONTROL)
        PostRawKey(WM_KEYDOWN, VK_CONTROL, 0);
    if (modifiers & PDKEY_ALT)
        PostRawKey(WM_KEYDOWN, VK_MENU, 0);
    PostRawKey(WM_KEYDOWN, vk, 0);
    PostRawKey(WM_KEYUP, vk, 0);
    // Modifiers are released in the reverse order of their pressing, so they enclose the key and
    // each other.
    if (modifiers & PDKEY_ALT)
        PostRawKey(WM_KEYUP, VK_MENU, 0);
    if (modifiers & PDKEY_CONTROL)
        PostRawKey(WM_KEYUP, VK_CONTROL, 0);
    if (modifiers & PDKEY_SHIFT)
        PostRawKey(WM_KEYUP, VK_SHIFT, 0);
    PdTestPump();
    return TRUE;
}

PDAPI BOOL PdTestType(LPCWSTR text)
{
    if (!text)
        return FALSE;
    for (const WCHAR *c = text; *c; c++) {
        UINT vk;
        bool shift;
        if (!KeyFor(*c, vk, shift)) {
            // A character with no key in the table arrives as a ready WM_CHAR, without key-down or
            // key-up messages.
            PostRawKey(WM_CHAR, 0, *c);
            continue;
        }
        // Shift is pressed and released around each character that needs it, so "AB" presses it
        // twice and a following "c" is typed without it.
        if (shift)
            PostRawKey(WM_KEYDOWN, VK_SHIFT, 0);
        PostRawKey(WM_KEYDOWN, vk, 0);
        PostRawKey(WM_KEYUP, vk, 0);
        if (shift)
            PostRawKey(WM_KEYUP, VK_SHIFT, 0);
    }
    PdTestPump();
    return TRUE;
}

// ---- pictures ----

PDAPI BOOL PdTestCaptureWindow(HWND hwnd, const char *pngPath)
{
    if (!IsWindow(hwnd) || !pngPath)
        return FALSE;
    // Outstanding painting is done before the lock is taken and the pixels are read; otherwise the
    // picture could show old content.
    PaintAllDue();
    Guard lock(Lock());
    Window *w = Find(hwnd);
    Window *top = TopOf(w);
    if (!top)
        return FALSE;
    EnsureSurface(top);
    // The picture covers just this window's rectangle. For a child, the part it occupies is cut
    // out of its top-level window's surface.
    RECT wr = ScreenRect(w);
    int cx = wr.right - wr.left, cy = wr.bottom - wr.top;
    if (cx <= 0 || cy <= 0)
        return FALSE;
    raster::BitmapStore out;
    if (!out.Create(cx, cy, raster::Format::Xrgb32(), true))
        return FALSE;
    // Copies a top-level window's pixels where they lie over the picture.
    auto paste = [&](Window *t) {
        if (!t->surface)
            return;
        const raster::Bitmap &s = t->surface->view;
        for (int y = 0; y < s.height; y++) {
            // Surface rows become screen rows, then picture rows: with the surface's window at top
            // 50 and the picture at top 80, surface row 30 is picture row 0 and rows above it are
            // skipped.
            int oy = t->rect.top + y - wr.top;
            if (oy < 0 || oy >= cy)
                continue;
            for (int x = 0; x < s.width; x++) {
                int ox = t->rect.left + x - wr.left;
                if (ox < 0 || ox >= cx)
                    continue;
                raster::SetPixelValue(out.view, ox, oy, raster::GetPixelValue(s, x, y));
            }
        }
    };
    paste(top);
    // Owned windows above it, bottom of the z-order first.
    std::vector<HWND> &tops = TopLevels();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window *t = Find(*it);
        if (!t || t == top || !(t->style & WS_VISIBLE))
            continue;
        bool owned = false;
        // Follows the chain of owners, so a message box owned by a dialog that top owns is
        // pictured too, not only the dialog.
        for (Window *o = t; o && o->owner; o = Find(o->owner))
            if (o->owner == top->handle)
                owned = true;
        if (owned) {
            EnsureSurface(t);
            paste(t);
        }
    }
    return raster::WritePng(out.view, pngPath) ? TRUE : FALSE;
}

// ---- the tree as text ----

namespace {

// Each 16-bit unit becomes one to three bytes: 0xE9 is below 0x800 and gives 0xC3 0xA9.
std::string Utf8(const std::u16string &s)
{
    std::string o;
    for (char16_t c : s) {
        if (c < 0x80) {
            o += (char)c;
        } else if (c < 0x800) {
            o += (char)(0xC0 | (c >> 6));
            o += (char)(0x80 | (c & 0x3F));
        } else {
            o += (char)(0xE0 | (c >> 12));
            o += (char)(0x80 | ((c >> 6) & 0x3F));
            o += (char)(0x80 | (c & 0x3F));
        }
    }
    return o;
}

// Writes one line per window, then its children two spaces deeper, in the order of the child list.
// The caller holds the lock. The id is printed only for child windows; a top-level window shows 0.
void Dump(Window *w, int depth, std::string &out, HWND focus)
{
    char line[512];
    std::string text = Utf8(w->text);
    snprintf(line, sizeof line, "%*s%s id=%lld \"%s\" style=%08X ex=%08X%s%s%s (%d,%d,%d,%d)\n", depth * 2, "",
             Utf8(w->cls->name).c_str(), (long long)((w->style & WS_CHILD) ? w->id : 0), text.c_str(),
             (unsigned)w->style, (unsigned)w->exStyle, (w->style & WS_VISIBLE) ? " visible" : " hidden",
             (w->style & WS_DISABLED) ? " disabled" : "", focus == w->handle ? " focus" : "", (int)w->rect.left,
             (int)w->rect.top, (int)w->rect.right, (int)w->rect.bottom);
    out += line;
    for (HWND k : w->kids)
        if (Window *c = Find(k))
            Dump(c, depth + 1, out, focus);
}

} // namespace

PDAPI DWORD PdTestDumpWindowTree(HWND hwnd, char *buffer, DWORD cch)
{
    HWND focus = GetFocus();
    std::string out;
    {
        Guard lock(Lock());
        Window *w = Find(hwnd);
        if (!w)
            return 0;
        Dump(w, 0, out, focus);
    }
    if (buffer && cch) {
        // One byte is kept for the terminator: with 100 bytes of text and cch 50, 49 are copied
        // and the 50th is 0.
        size_t n = out.size() < cch - 1 ? out.size() : cch - 1;
        memcpy(buffer, out.data(), n);
        buffer[n] = 0;
    }
    // The size the whole text needs, terminator included, even when it was cut or no buffer was
    // given. A caller can ask with NULL first and then allocate; 0 means there is no such window.
    return (DWORD)out.size() + 1;
}
