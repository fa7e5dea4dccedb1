// The "Button" class: push buttons, check boxes, radio buttons, group
// boxes and owner-drawn buttons.
#include "ctl.h"

#include <vector>

namespace pdctl {
namespace {

// Implements the push-button family as one window procedure over a per-window state record.
// ButtonProc creates the record at WM_NCCREATE and turns mouse, space-bar and BM_ messages into
// changes of the pressed and check state, and each change invalidates the window so that Paint
// draws it afresh. A press ends in Clicked, which sends the control its own BM_SETCHECK for the
// auto types and then notifies the parent with BN_CLICKED. The low bits of the style choose the
// type, which decides the look, the dialog code and whether a check state exists at all.
struct Button : Ctl {
    // Holds BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE. BM_SETCHECK is the one place that
    // writes it, and lets the third value through for the two 3-state types only.
    int check = BST_UNCHECKED;
    bool pushed = false;   // drawn pressed (BM_SETSTATE, a press in progress)
    bool tracking = false; // the left button went down on it
    // Set by the space bar going down. A key-up without it, as when the key was pressed in another
    // window, does not click.
    bool spaceDown = false;
    // BM_SETIMAGE stores this handle and the icon and returns the previous one to the sender; it
    // deletes neither.
    HBITMAP bitmap = NULL;
    HICON icon = NULL;
};

// The type is a number in the low style bits and not a set of flags, so callers compare it with ==
// and never test single bits.
UINT Type(DWORD style)
{
    return style & BS_TYPEMASK;
}

bool IsCheckable(UINT t)
{
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE || t == BS_RADIOBUTTON ||
           t == BS_AUTORADIOBUTTON;
}

bool IsRadio(UINT t)
{
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// Owner-drawn buttons and group boxes are neither push buttons nor checkable; Paint and
// WM_GETDLGCODE rely on that to treat them apart.
bool IsPush(UINT t)
{
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX || t == BS_USERBUTTON;
}

void Redraw(Button *b)
{
    Invalidate(b->hwnd);
}

void SetPushed(Button *b, bool pushed)
{
    // Mouse moves call this over and over during a press, so an unchanged state must not cause a
    // repaint.
    if (b->pushed == pushed)
        return;
    b->pushed = pushed;
    Redraw(b);
}

// Unchecks the other auto radio buttons of the button's group: the
// siblings from the nearest WS_GROUP at or before it up to the next one.
void UncheckGroup(HWND h)
{
    HWND parent = GetParent(h);
    std::vector<HWND> group = GroupOf(parent, h);
    // Style bits mean different things in different classes, so a sibling of another class can
    // carry the same low bits; IsButton rules that out. Sending BM_SETCHECK rather than writing
    // the field also takes WS_TABSTOP from the sibling.
    for (HWND s : group)
        if (s != h && (Type(Style(s)) == BS_AUTORADIOBUTTON) && IsButton(s))
            SendMessageW(s, BM_SETCHECK, BST_UNCHECKED, 0);
}

// What a finished click does: the auto forms change their check, then the
// parent hears BN_CLICKED.
void Clicked(Button *b)
{
    // The handle is copied because the messages below can lead to the window's destruction, after
    // which b must not be read.
    HWND h = b->hwnd;
    switch (Type(b->style)) {
    case BS_AUTOCHECKBOX:
        // An indeterminate or unchecked box becomes checked; only a checked one is cleared.
        SendMessageW(h, BM_SETCHECK, b->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // Cycles 0, 1, 2, 0: unchecked, checked, indeterminate and back to unchecked.
        SendMessageW(h, BM_SETCHECK, (b->check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroup(h);
        break;
    default:
        break;
    }
    // The parent is told last, so a BN_CLICKED handler that asks for the check state gets the new
    // one.
    if (IsWindow(h))
        Notify(h, BN_CLICKED);
}

bool Inside(Button *b, LPARAM lp)
{
    // While the mouse is captured the point can lie left of or above the client area, hence the
    // signed coordinate macros. The right and bottom edges are outside: in a client area 75 wide,
    // x = 74 is in and x = 75 is not.
    RECT r = Client(b->hwnd);
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Turns the BS_ alignment bits into DrawText flags. With no horizontal bits set, text is centred
// on a push look and left-aligned beside a check or radio glyph.
UINT TextFormat(DWORD style, UINT type, bool pushLook)
{
    UINT f = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked value has to be compared whole;
    // testing for a non-zero result would take left-aligned for centred. BS_VCENTER below is built
    // from BS_TOP and BS_BOTTOM in the same way.
    DWORD h = style & BS_CENTER;
    if (h == BS_CENTER || (h == 0 && pushLook))
        f |= DT_CENTER;
    else if (h == BS_RIGHT)
        f |= DT_RIGHT;
    // DrawText honours DT_VCENTER for single-line text only, so it is added only in that case.
    DWORD v = style & BS_VCENTER;
    if (v == BS_TOP)
        f |= DT_TOP;
    else if (v == BS_BOTTOM)
        f |= DT_BOTTOM;
    else if (f & DT_SINGLELINE)
        f |= DT_VCENTER;
    (void)type;
    return f;
}

void DrawContent(Button *b, HDC dc, RECT r, UINT format, bool enabled)
{
    if ((b->style & BS_BITMAP) && b->bitmap) {
        BITMAP bm = {};
        GetObjectW(b->bitmap, sizeof bm, &bm);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, b->bitmap);
        // Centring example: r from 3 to 83 and a bitmap 16 wide give (3 + 83 - 16) / 2 = 35.
        int x = (format & DT_CENTER) ? (r.left + r.right - bm.bmWidth) / 2
                : (format & DT_RIGHT) ? r.right - bm.bmWidth : r.left;
        int y = (r.top + r.bottom - bm.bmHeight) / 2;
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        // The bitmap must leave the memory DC before the DC goes, since a bitmap can be selected
        // into only one DC at a time and the next paint selects it again.
        SelectObject(mem, old);
        DeleteDC(mem);
        return;
    }
    if ((b->style & BS_ICON) && b->icon) {
        int w = GetSystemMetrics(SM_CXICON), hh = GetSystemMetrics(SM_CYICON);
        int x = (format & DT_CENTER) ? (r.left + r.right - w) / 2 : (format & DT_RIGHT) ? r.right - w : r.left;
        DrawIconEx(dc, x, (r.top + r.bottom - hh) / 2, b->icon, w, hh, 0, NULL, DI_NORMAL);
        return;
    }
    // A button styled for an image but not yet given one draws nothing, not its text.
    if (b->style & (BS_BITMAP | BS_ICON))
        return;
    DrawLabel(dc, b->text, r, format, false, enabled);
}

// The parent draws the whole button: it gets one WM_DRAWITEM with ODA_DRAWENTIRE, even if only the
// focus or the pressed state changed.
void PaintOwnerDraw(Button *b, HDC dc)
{
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = Id(b->hwnd);
    dis.itemID = 0;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (b->pushed ? ODS_SELECTED : 0) | (b->focused ? ODS_FOCUS : 0) |
                    (Enabled(b->hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = b->hwnd;
    dis.hDC = dc;
    dis.rcItem = Client(b->hwnd);
    CtlColor(b->hwnd, dc, WM_CTLCOLORBTN);
    if (HWND parent = GetParent(b->hwnd))
        SendMessageW(parent, WM_DRAWITEM, (WPARAM)dis.CtlID, (LPARAM)&dis);
}

void Paint(HWND h, HDC dc)
{
    Button *b = Get<Button>(h);
    if (!b)
        return;
    UINT type = Type(b->style);
    if (type == BS_OWNERDRAW) {
        PaintOwnerDraw(b, dc);
        return;
    }
    bool enabled = Enabled(h);
    RECT rc = Client(h);
    // Selected before any measuring or drawing, as GetTextMetricsW and DrawLabel work with the
    // DC's font; the old font goes back at the end.
    HGDIOBJ oldFont = SelectObject(dc, b->font ? (HGDIOBJ)b->font : (HGDIOBJ)DefaultFont());
    bool pushLook = IsPush(type) || (IsCheckable(type) && (b->style & BS_PUSHLIKE));
    if (pushLook) {
        HBRUSH br = CtlColor(h, dc, WM_CTLCOLORBTN);
        (void)br;
        // Set after CtlColor so that this colour wins over one chosen during that call.
        SetTextColor(dc, Sys(COLOR_BTNTEXT));
        Fill(dc, rc, Sys(COLOR_BTNFACE));
        RECT face = rc;
        bool def = type == BS_DEFPUSHBUTTON;
        // The black frame of a default button takes the outermost pixel and the edge moves inside
        // it: a 75 by 23 button has its face at 1, 1, 74, 22 and its text at 4, 4, 71, 19.
        if (def) {
            HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
            FrameRect(dc, &face, black);
            DeleteObject(black);
            face.left++, face.top++, face.right--, face.bottom--;
        }
        // A push-like check box or radio button stays down while checked; the indeterminate state
        // is drawn raised.
        bool down = b->pushed || (IsCheckable(type) && b->check == BST_CHECKED);
        if (b->pushed && def) {
            HBRUSH sh = CreateSolidBrush(Sys(COLOR_BTNSHADOW));
            FrameRect(dc, &face, sh);
            DeleteObject(sh);
        } else if (down) {
            EdgePressed(dc, face);
        } else {
            EdgeRaised(dc, face);
        }
        RECT text = {face.left + 3, face.top + 3, face.right - 3, face.bottom - 3};
        // The content moves one pixel right and down with the press. The focus rectangle below
        // does not move, as it is taken from face.
        if (down) {
            text.left++, text.top++, text.right++, text.bottom++;
        }
        DrawContent(b, dc, text, TextFormat(b->style, type, true), enabled);
        if (b->focused) {
            RECT f = {face.left + 3, face.top + 3, face.right - 3, face.bottom - 3};
            FocusRect(dc, f);
        }
    } else if (type == BS_GROUPBOX) {
        // The inside of a group box is left to what lies under it.
        HBRUSH br = CtlColor(h, dc, WM_CTLCOLORSTATIC);
        TEXTMETRICW tm = {};
        GetTextMetricsW(dc, &tm);
        // The frame's top line runs through the middle of the caption: with a text height of 13 it
        // lies 6 pixels below the top.
        RECT frame = {rc.left, rc.top + tm.tmHeight / 2, rc.right, rc.bottom};
        Etched(dc, frame, false, false);
        if (!b->text.empty()) {
            RECT t = {rc.left + 8, rc.top, rc.right - 8, rc.top + tm.tmHeight};
            // Measured first, so that only the stretch of frame behind the caption, and 2 pixels
            // on either side, is wiped before the text is drawn over it.
            RECT bounds = DrawLabel(dc, b->text, t, DT_SINGLELINE | DT_CALCRECT, false, enabled);
            RECT back = {bounds.left - 2, bounds.top, bounds.right + 2, bounds.bottom};
            FillRect(dc, &back, br);
            DrawLabel(dc, b->text, t, DT_SINGLELINE, false, enabled);
        }
    } else {
        HBRUSH br = CtlColor(h, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &rc, br);
        bool left = (b->style & BS_LEFTTEXT) != 0;
        // The glyph is 13 pixels square and centred in height: in a client area 21 high it starts
        // at 4. BS_LEFTTEXT moves it to the right edge.
        int gy = (rc.top + rc.bottom - 13) / 2;
        int gx = left ? rc.right - 13 : rc.left;
        if (IsRadio(type))
            RadioGlyph(dc, gx, gy, b->check == BST_CHECKED, enabled, b->pushed);
        else
            CheckGlyph(dc, gx, gy, b->check, enabled, b->pushed);
        RECT text = rc;
        // The text gives up the glyph's 13 pixels and a gap of 4.
        if (left)
            text.right -= 13 + 4;
        else
            text.left += 13 + 4;
        DrawContent(b, dc, text, TextFormat(b->style, type, false), enabled);
        if (b->focused && !b->text.empty()) {
            // Measures with the same format as the drawing, so the focus rectangle hugs the text
            // and not the whole control.
            RECT t = DrawLabel(dc, b->text, text, TextFormat(b->style, type, false) | DT_CALCRECT, false, enabled);
            RECT f = {t.left - 1, t.top - 1, t.right + 1, t.bottom + 1};
            FocusRect(dc, f);
        }
    }
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // The state is attached here, ahead of WM_CREATE. Messages that arrive earlier find no Button
    // and go to DefWindowProcW below.
    if (msg == WM_NCCREATE) {
        Attach(h, new Button(), (const CREATESTRUCTW *)lp, Ctl::KButton);
        return DefWindowProcW(h, msg, wp, lp);
    }
    Button *b = Get<Button>(h);
    if (!b)
        return DefWindowProcW(h, msg, wp, lp);
    // Read anew for each message, because BM_SETSTYLE can change the type of a living button.
    UINT type = Type(b->style);
    switch (msg) {
    case WM_CREATE:
        return 0;
    case WM_GETDLGCODE:
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        if (IsRadio(type))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        // Must come before the IsPush test, which is true for default push buttons as well.
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (IsPush(type))
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    case WM_NCHITTEST:
        // HTTRANSPARENT passes the mouse on to the windows under the group box, so the controls it
        // surrounds can be clicked.
        return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_LBUTTONDBLCLK:
        // These types report the double click and start no press, so the button-up that follows
        // finds tracking false and does nothing.
        if ((b->style & BS_NOTIFY) || type == BS_OWNERDRAW || IsRadio(type)) {
            Notify(h, BN_DOUBLECLICKED);
            return 0;
        }
        // Otherwise a second click.
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX || !Enabled(h))
            return 0;
        Focus(h);
        Capture(h);
        b->tracking = true;
        SetPushed(b, true);
        return 0;
    case WM_MOUSEMOVE:
        if (b->tracking)
            SetPushed(b, Inside(b, lp));
        return 0;
    case WM_LBUTTONUP:
        if (!b->tracking)
            return 0;
        // Cleared before the capture is released: the WM_CAPTURECHANGED that a release brings
        // would otherwise cancel the press, and the test of pushed below would lose the click.
        b->tracking = false;
        ReleaseCap(h);
        if (b->pushed && Inside(b, lp)) {
            // The button is raised before the parent hears of the click, and b is not used after
            // Clicked, whose notification may destroy the window.
            SetPushed(b, false);
            Clicked(b);
        } else {
            SetPushed(b, false);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the press ends without a click.
        if (b->tracking && (HWND)lp != h) {
            b->tracking = false;
            SetPushed(b, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_SPACE && type != BS_GROUPBOX && Enabled(h)) {
            b->spaceDown = true;
            SetPushed(b, true);
        }
        return 0;
    case WM_KEYUP:
        if (wp == VK_SPACE && b->spaceDown) {
            b->spaceDown = false;
            // The press may have been undone meanwhile, for example by BM_SETSTATE; then the
            // key-up does not click.
            bool was = b->pushed;
            SetPushed(b, false);
            if (was)
                Clicked(b);
        }
        return 0;
    case WM_SETFOCUS:
        b->focused = true;
        Redraw(b);
        if (b->style & BS_NOTIFY)
            Notify(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        b->focused = false;
        // Losing the focus drops a mouse or space-bar press without a click. Here too tracking is
        // cleared before the capture is released.
        if (b->tracking) {
            b->tracking = false;
            ReleaseCap(h);
        }
        b->spaceDown = false;
        SetPushed(b, false);
        Redraw(b);
        if (b->style & BS_NOTIFY)
            Notify(h, BN_KILLFOCUS);
        return 0;
    case BM_CLICK:
        if (Enabled(h)) {
            // Takes the same path as a real click, with focus and capture. The lParam 0 is the
            // point 0, 0, which lies inside any client area that is not empty.
            SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageW(h, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case BM_GETCHECK:
        return IsCheckable(type) ? b->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (!IsCheckable(type))
            return 0;
        // Brings the value into range in two steps. On a plain check box 3 becomes
        // BST_INDETERMINATE and then BST_CHECKED; a 3-state box stops at BST_INDETERMINATE.
        int v = (int)(wp & 3);
        if (v == 3)
            v = BST_INDETERMINATE;
        if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
            v = BST_CHECKED;
        if (IsRadio(type)) {
            // A checked radio button is the group's tab stop.
            Restyle(b, v == BST_CHECKED ? (b->style | WS_TABSTOP) : (b->style & ~WS_TABSTOP));
        }
        if (b->check != v) {
            b->check = v;
            Redraw(b);
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check value fills the low two bits and the flags lie above it: checked with the
        // focus gives 1 | 8 = 9.
        return (IsCheckable(type) ? b->check : 0) | (b->pushed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(b, wp != 0);
        return 0;
    case BM_SETSTYLE:
        // Only the low word, the button's own styles, is replaced; WS_VISIBLE, WS_DISABLED and the
        // other window styles stay.
        Restyle(b, (b->style & 0xFFFF0000u) | (DWORD)(wp & 0xFFFF));
        if (LOWORD(lp))
            Redraw(b);
        return 0;
    case BM_GETIMAGE:
        return wp == IMAGE_BITMAP ? (LRESULT)b->bitmap : wp == IMAGE_ICON ? (LRESULT)b->icon : 0;
    case BM_SETIMAGE: {
        LRESULT old = 0;
        if (wp == IMAGE_BITMAP) {
            old = (LRESULT)b->bitmap;
            b->bitmap = (HBITMAP)lp;
        } else if (wp == IMAGE_ICON) {
            old = (LRESULT)b->icon;
            b->icon = (HICON)lp;
        } else {
            return 0;
        }
        Redraw(b);
        return old;
    }
    default:
        break;
    }
    return DefControlProc(h, b, msg, wp, lp, Paint);
}

// CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive at all.
PdSystemClassRegistrar reg({u"Button", ButtonProc, 0x0008 /* CS_DBLCLKS */ | 0x0001 | 0x0002, kExtra, NULL});

} // namespace

// Goes by the kind stored in the attached state; a window without such state is not a button.
bool IsButton(HWND h)
{
    Ctl *c = Get<Ctl>(h);
    return c && c->kind == Ctl::KButton;
}

} // namespace pdctl
