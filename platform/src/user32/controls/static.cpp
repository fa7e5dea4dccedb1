// The "Static" class: texts, pictures, rectangles, frames and etched lines.
#include "ctl.h"

namespace pdctl {
namespace {

// The control deletes only a bitmap it loaded itself. Icons are loaded shared, and images set by
// message stay the caller's.
struct Static : Ctl {
    HBITMAP bitmap = NULL;
    HICON icon = NULL;
    bool ownsBitmap = false; // loaded from the template's resource name
};

// The kind is a number in the style's low bits, not a set of flags, so it is compared for
// equality.
UINT Type(DWORD style)
{
    return style & SS_TYPEMASK;
}

// Sizes the control to its bitmap unless it centres or keeps its size.
void FitToImage(Static *s)
{
    if (!s->bitmap || (s->style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)))
        return;
    BITMAP bm = {};
    // If the bitmap cannot be read or the size already fits, nothing changes. Otherwise the
    // record's size is changed together with the window's.
    if (GetObjectW(s->bitmap, sizeof bm, &bm) && (s->cx != bm.bmWidth || s->cy != bm.bmHeight)) {
        s->cx = bm.bmWidth;
        s->cy = bm.bmHeight;
        Resize(s->hwnd, bm.bmWidth, bm.bmHeight);
    }
}

// Sizes the control to its icon unless it centres the icon or keeps its size.
void FitToIcon(Static *s)
{
    ICONINFO ii;
    // GetIconInfo stands last because it creates bitmaps that have to be deleted: it runs only
    // when the other tests let the function go on.
    if (!s->icon || (s->style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) || !GetIconInfo(s->icon, &ii))
        return;
    BITMAP bm = {};
    GetObjectW(ii.hbmMask, sizeof bm, &bm);
    // An icon without a colour bitmap keeps its two masks one above the other in hbmMask, so a 32
    // by 64 mask means a 32 by 32 icon.
    int cx = bm.bmWidth, cy = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    if (ii.hbmColor)
        DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    if (cx > 0 && cy > 0 && (s->cx != cx || s->cy != cy)) {
        s->cx = cx;
        s->cy = cy;
        Resize(s->hwnd, cx, cy);
    }
}

// The template's text of a picture names a resource of the module: an
// ordinal (0xFFFF, id) or a name.
void LoadPicture(Static *s, const CREATESTRUCTW *cs)
{
    if (!cs->lpszName)
        return;
    LPCWSTR name = cs->lpszName;
    // A name that is itself an ordinal is no pointer, so that test comes before name[0] is read.
    // The text 0xFFFF, 101 becomes resource 101; an empty text loads nothing.
    if (!IS_INTRESOURCE(name) && name[0] == 0xFFFF)
        name = MAKEINTRESOURCEW(name[1]);
    else if (!IS_INTRESOURCE(name) && !name[0])
        return;
    if (Type(s->style) == SS_BITMAP) {
        s->bitmap = LoadBitmapW(cs->hInstance, name);
        // LoadBitmapW makes a new bitmap, which the control has to delete: on WM_NCDESTROY, or
        // when STM_SETIMAGE replaces it.
        s->ownsBitmap = s->bitmap != NULL;
        FitToImage(s);
    }
    if (Type(s->style) == SS_ICON) {
        // The system's size unless the image keeps its own; a cursor of
        // that name when there is no icon.
        UINT size = (s->style & SS_REALSIZEIMAGE) ? 0 : LR_DEFAULTSIZE;
        // With LR_SHARED the system keeps the icon, so the control never destroys it.
        s->icon = (HICON)LoadImageW(cs->hInstance, name, IMAGE_ICON, 0, 0, size | LR_SHARED);
        if (!s->icon)
            s->icon = (HICON)LoadImageW(cs->hInstance, name, IMAGE_CURSOR, 0, 0, size | LR_SHARED);
        FitToIcon(s);
    }
    // The text was only the resource's name and must not remain as the control's text.
    s->text.clear();
}

// Cuts text that is wider than width with "..." at its end, or for a
// path in its middle keeping the last part.
std::u16string Ellipsis(HDC dc, const std::u16string &t, int width, bool path)
{
    SIZE sz = {0, 0};
    GetTextExtentPoint32W(dc, t.c_str(), (int)t.size(), &sz);
    if (sz.cx <= width)
        return t;
    const std::u16string dots = u"...";
    std::u16string tail;
    std::u16string head = t;
    if (path) {
        // The last part keeps its slash: "C:\dir\file.txt" splits into "C:\dir" and "\file.txt"
        // and may end up as "C:\d...\file.txt". A path without a slash is cut at its end like
        // other text.
        size_t slash = t.find_last_of(u"\\/");
        if (slash != std::u16string::npos) {
            tail = t.substr(slash);
            head = t.substr(0, slash);
        }
    }
    // Takes one character at a time off the head and measures the whole result again until it
    // fits.
    while (!head.empty()) {
        head.pop_back();
        std::u16string c = head + dots + tail;
        GetTextExtentPoint32W(dc, c.c_str(), (int)c.size(), &sz);
        if (sz.cx <= width)
            return c;
    }
    // Even with no head left it was too wide, or there was no head to shorten; the dots and the
    // tail are returned whatever their width.
    return dots + tail;
}

void Paint(HWND h, HDC dc)
{
    Static *s = Get<Static>(h);
    if (!s)
        return;
    UINT type = Type(s->style);
    RECT rc = Client(h);
    bool enabled = Enabled(h);
    // The parent draws the whole control. This returns before a font is selected, so there is
    // nothing to restore.
    if (type == SS_OWNERDRAW) {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = Id(h);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = enabled ? 0 : ODS_DISABLED;
        dis.hwndItem = h;
        dis.hDC = dc;
        dis.rcItem = rc;
        if (HWND parent = GetParent(h))
            SendMessageW(parent, WM_DRAWITEM, (WPARAM)dis.CtlID, (LPARAM)&dis);
        return;
    }
    HGDIOBJ oldFont = SelectObject(dc, s->font ? (HGDIOBJ)s->font : (HGDIOBJ)DefaultFont());
    // This brush is the background for pictures and text; the rectangles, frames and etched lines
    // do not use it.
    HBRUSH br = CtlColor(h, dc, WM_CTLCOLORSTATIC);
    switch (type) {
    case SS_BLACKRECT:
        Fill(dc, rc, GetSysColor(COLOR_WINDOWFRAME));
        break;
    case SS_GRAYRECT:
        Fill(dc, rc, Sys(COLOR_BTNSHADOW));
        break;
    case SS_WHITERECT:
        Fill(dc, rc, Sys(20));
        break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        COLORREF c = type == SS_BLACKFRAME ? GetSysColor(COLOR_WINDOWFRAME)
                     : type == SS_GRAYFRAME ? Sys(COLOR_BTNSHADOW) : Sys(20);
        HBRUSH f = CreateSolidBrush(c);
        FrameRect(dc, &rc, f);
        DeleteObject(f);
        break;
    }
    case SS_ETCHEDHORZ:
        Etched(dc, rc, true, false);
        break;
    case SS_ETCHEDVERT:
        Etched(dc, rc, false, true);
        break;
    case SS_ETCHEDFRAME:
        Etched(dc, rc, false, false);
        break;
    case SS_BITMAP:
        // The background is filled first, since the bitmap may be smaller than the control or
        // missing.
        FillRect(dc, &rc, br);
        if (s->bitmap) {
            BITMAP bm = {};
            GetObjectW(s->bitmap, sizeof bm, &bm);
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, s->bitmap);
            int x = 0, y = 0;
            if (s->style & SS_CENTERIMAGE) {
                // A 40 wide bitmap in a 100 wide control starts at 30. For a larger bitmap the
                // offset is negative and both sides are cut alike.
                x = (rc.right - bm.bmWidth) / 2;
                y = (rc.bottom - bm.bmHeight) / 2;
            }
            BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // The old bitmap goes back before the DC is deleted, so that the control's bitmap is
            // no longer selected anywhere here.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        break;
    case SS_ICON:
        FillRect(dc, &rc, br);
        if (s->icon) {
            // The icon's own size, centred with SS_CENTERIMAGE.
            int w = GetSystemMetrics(SM_CXICON), hh = GetSystemMetrics(SM_CYICON);
            ICONINFO ii;
            // Without SS_REALSIZEIMAGE the icon is stretched to the system's icon size. The real
            // size comes from the mask, halved when there is no colour bitmap, as in FitToIcon.
            if ((s->style & SS_REALSIZEIMAGE) && GetIconInfo(s->icon, &ii)) {
                BITMAP bm = {};
                GetObjectW(ii.hbmMask, sizeof bm, &bm);
                w = bm.bmWidth;
                hh = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
                if (ii.hbmColor)
                    DeleteObject(ii.hbmColor);
                DeleteObject(ii.hbmMask);
            }
            int x = (s->style & SS_CENTERIMAGE) ? (rc.right - w) / 2 : 0;
            int y = (s->style & SS_CENTERIMAGE) ? (rc.bottom - hh) / 2 : 0;
            DrawIconEx(dc, x, y, s->icon, w, hh, 0, NULL, DI_NORMAL);
        }
        break;
    default: {
        FillRect(dc, &rc, br);
        UINT f = DT_EXPANDTABS;
        if (type == SS_CENTER)
            f |= DT_CENTER | DT_WORDBREAK;
        else if (type == SS_RIGHT)
            f |= DT_RIGHT | DT_WORDBREAK;
        else if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE)
            f |= DT_SINGLELINE;
        else
            f |= DT_WORDBREAK;
        // DT_VCENTER works only together with DT_SINGLELINE, so centred text gives up wrapping.
        if (s->style & SS_CENTERIMAGE)
            f = (f & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        std::u16string text = s->text;
        // Ellipsis measures the text as one line, so wrapping is turned off here too. It works on
        // a copy, and the full text stays in the record.
        if (s->style & SS_ELLIPSISMASK) {
            f = (f & ~DT_WORDBREAK) | DT_SINGLELINE;
            text = Ellipsis(dc, text, rc.right - rc.left, (s->style & SS_ELLIPSISMASK) == SS_PATHELLIPSIS);
        }
        DrawLabel(dc, text, rc, f, (s->style & SS_NOPREFIX) != 0, enabled);
        break;
    }
    }
    // Drawn last, over the content. The lower and right lines sit one pixel inside because the
    // rectangle's ends are exclusive.
    if (s->style & SS_SUNKEN) {
        HLine(dc, rc.left, rc.right, rc.top, Sys(COLOR_BTNSHADOW));
        VLine(dc, rc.left, rc.top, rc.bottom, Sys(COLOR_BTNSHADOW));
        HLine(dc, rc.left, rc.right, rc.bottom - 1, Sys(20));
        VLine(dc, rc.right - 1, rc.top, rc.bottom, Sys(20));
    }
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        const CREATESTRUCTW *cs = (const CREATESTRUCTW *)lp;
        Static *s = new Static();
        Attach(h, s, cs, Ctl::KStatic);
        // A picture's text is a resource name. LoadPicture reads it from the creation parameters
        // on WM_CREATE, so the copy in the record is not needed.
        if (Type(s->style) == SS_BITMAP || Type(s->style) == SS_ICON)
            s->text.clear();
        return DefWindowProcW(h, msg, wp, lp);
    }
    Static *s = Get<Static>(h);
    if (!s)
        return DefWindowProcW(h, msg, wp, lp);
    UINT type = Type(s->style);
    switch (msg) {
    case WM_CREATE:
        if (type == SS_BITMAP || type == SS_ICON)
            LoadPicture(s, (const CREATESTRUCTW *)lp);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // HTTRANSPARENT lets the mouse through to the window below of the same thread, so only a
        // control with SS_NOTIFY gets clicks of its own.
        return (s->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
        if (s->style & SS_NOTIFY)
            Notify(h, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (s->style & SS_NOTIFY)
            Notify(h, STN_DBLCLK);
        return 0;
    case WM_ENABLE: {
        LRESULT r;
        // Common handles the change before the parent is told of it.
        Common(s, msg, wp, lp, &r);
        if (s->style & SS_NOTIFY)
            Notify(h, wp ? STN_ENABLE : STN_DISABLE);
        return 0;
    }
    case WM_SETTEXT:
        // A picture keeps its image; its text is not shown.
        if (type == SS_BITMAP || type == SS_ICON)
            return TRUE;
        break;
    case STM_GETIMAGE:
        // Icons and cursors share one field, so either type answers the same handle.
        return wp == IMAGE_BITMAP ? (LRESULT)s->bitmap : (wp == IMAGE_ICON || wp == IMAGE_CURSOR) ? (LRESULT)s->icon : 0;
    case STM_SETIMAGE: {
        LRESULT old = 0;
        if (wp == IMAGE_BITMAP) {
            if (type != SS_BITMAP)
                return 0;
            old = (LRESULT)s->bitmap;
            // A bitmap the control loaded is deleted and 0 is answered, so the caller never gets a
            // dead handle. One set by an earlier message goes back to the caller.
            if (s->ownsBitmap && s->bitmap) {
                // The image the control loaded itself goes with it.
                DeleteObject(s->bitmap);
                old = 0;
            }
            // The new bitmap stays the caller's to delete, even after the control is destroyed.
            s->ownsBitmap = false;
            s->bitmap = (HBITMAP)lp;
            FitToImage(s);
        } else if (wp == IMAGE_ICON || wp == IMAGE_CURSOR) {
            if (type != SS_ICON)
                return 0;
            old = (LRESULT)s->icon;
            s->icon = (HICON)lp;
        } else {
            return 0;
        }
        Invalidate(h);
        return old;
    }
    case STM_GETICON:
        return (LRESULT)s->icon;
    // Takes the icon in wParam, unlike STM_SETIMAGE, and answers the previous one. Other kinds of
    // control answer 0 and keep their state.
    case STM_SETICON: {
        if (type != SS_ICON)
            return 0;
        LRESULT old = (LRESULT)s->icon;
        s->icon = (HICON)wp;
        Invalidate(h);
        return old;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, wp, Paint);
    case WM_NCDESTROY:
        // The break lets the message go on to Common after the control's own bitmap is deleted.
        if (s->ownsBitmap && s->bitmap)
            DeleteObject(s->bitmap);
        break;
    default:
        break;
    }
    LRESULT r;
    if (Common(s, msg, wp, lp, &r))
        return r;
    return DefWindowProcW(h, msg, wp, lp);
}

PdSystemClassRegistrar reg({u"Static", StaticProc, 0x0008, kExtra, NULL});

} // namespace
} // namespace pdctl
