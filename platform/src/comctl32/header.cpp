// The header control ("SysHeader32"): a row of column buttons whose right
// edges the mouse drags.  A click on a button reports HDN_ITEMCLICKW; a drag
// of a divider reports HDN_BEGINTRACKW, HDN_TRACKW per move and
// HDN_ENDTRACKW, then the width change as HDN_ITEMCHANGINGW (which may
// veto) and HDN_ITEMCHANGEDW.
#include "ccinternal.h"
#include "hdrinternal.h"
#include "../user32/sysclass.h"

#include <vector>

namespace {

// Runs a strip of column buttons through one window procedure, whose Header record lives from
// WM_NCCREATE to WM_NCDESTROY. Columns lie side by side in vector order, and Left, HitTest and
// Paint each add up the widths from x 0, so they must keep agreeing. A button press goes through
// HitTest and starts either a divider drag or a held button; both take the mouse capture until
// release. Changes to an existing item pass through SetItem, which lets the parent refuse, while
// inserting and deleting only repaint.
const int kDividerSlop = 4; // a divider is hit this close to an item's right edge
const int kTextMargin = 6;

struct Item {
    int cxy = 0;
    std::u16string text;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    // An index into the image list, drawn only when fmt has HDF_IMAGE.
    int image = 0;
    // Stored and reported back only; position on screen follows the place in the vector.
    int order = 0;
    HBITMAP bitmap = NULL;
};

struct Header : cc::Base {
    std::vector<Item> items;
    // Belongs to whoever set it; the control does not destroy it.
    HIMAGELIST images = NULL;
    int bitmapMargin = 6;
    int tracking = -1;  // the item whose divider is dragged
    // Mouse x and column width at the press. Each drag step is worked out from these two, so
    // clamping at 0 on one step does not spoil the next.
    int trackStartX = 0, trackStartCxy = 0;
    int pressed = -1;   // the button held down
};

// With widths 50, 80 and 30, Left(h, 2) is 130. i must not exceed the number of items.
int Left(const Header *h, int i)
{
    int x = 0;
    for (int k = 0; k < i; k++)
        x += h->items[(size_t)k].cxy;
    return x;
}

int Height(const Header *h)
{
    // A hidden header asks for no height, so HDM_LAYOUT leaves the whole rectangle to the parent's
    // content.
    if (h->style & HDS_HIDDEN)
        return 0;
    return cc::TextHeight(h->Font()) + 7;
}

// Notifies with an NMHEADERW whose item record carries the given fields;
// answers the parent's result.
LRESULT NotifyItem(Header *h, UINT code, int item, HDITEMW *pitem)
{
    NMHEADERW nm = {};
    nm.iItem = item;
    nm.iButton = 0;
    nm.pitem = pitem;
    // hdr is the first member of NMHEADERW, so the parent can cast the pointer it gets back to the
    // full record.
    return cc::Notify(h->hwnd, code, &nm.hdr);
}

// Writes only the fields named in the caller's mask; text goes into the caller's buffer, cut to
// cchTextMax.
void Fill(const Item &it, HDITEMW *out)
{
    UINT m = out->mask;
    if (m & HDI_WIDTH)
        out->cxy = it.cxy;
    if (m & HDI_TEXT)
        cc::CopyOut(it.text, out->pszText, out->cchTextMax);
    if (m & HDI_FORMAT)
        out->fmt = it.fmt;
    if (m & HDI_LPARAM)
        out->lParam = it.lParam;
    if (m & HDI_IMAGE)
        out->iImage = it.image;
    if (m & HDI_ORDER)
        out->iOrder = it.order;
    if (m & HDI_BITMAP)
        out->hbm = it.bitmap;
}

void Apply(Item &it, const HDITEMW *in)
{
    UINT m = in->mask;
    if (m & HDI_WIDTH)
        it.cxy = in->cxy < 0 ? 0 : in->cxy;
    // LPSTR_TEXTCALLBACKW is a marker and not a readable pointer, so the old text stays. A null
    // pszText clears the text.
    if ((m & HDI_TEXT) && in->pszText != LPSTR_TEXTCALLBACKW)
        it.text = cc::Str(in->pszText);
    if (m & HDI_FORMAT)
        it.fmt = in->fmt;
    if (m & HDI_LPARAM)
        it.lParam = in->lParam;
    if (m & HDI_IMAGE)
        it.image = in->iImage;
    if (m & HDI_ORDER)
        it.order = in->iOrder;
    if (m & HDI_BITMAP)
        it.bitmap = in->hbm;
}

BOOL SetItem(Header *h, int i, const HDITEMW *in)
{
    if (!in || i < 0 || i >= (int)h->items.size())
        return FALSE;
    HDITEMW copy = *in;
    // A nonzero answer vetoes the change. The parent is shown a copy, and what is applied
    // afterwards is the caller's own record.
    if (NotifyItem(h, HDN_ITEMCHANGINGW, i, &copy))
        return FALSE;
    Apply(h->items[(size_t)i], in);
    NotifyItem(h, HDN_ITEMCHANGEDW, i, &copy);
    cc::Invalidate(h->hwnd);
    return TRUE;
}

// With widths 50 and 80, x 46 to 53 is the divider of item 0, 54 to 125 the body of item 1, and
// 126 to 133 its divider. The divider test comes first because its zone overlaps the bodies on
// both sides.
int HitTest(const Header *h, POINT p, UINT *flags)
{
    *flags = 0;
    if (p.x < 0)
        *flags |= HHT_TOLEFT;
    else if (p.x >= h->cx)
        *flags |= HHT_TORIGHT;
    if (p.y < 0)
        *flags |= HHT_ABOVE;
    else if (p.y >= h->cy)
        *flags |= HHT_BELOW;
    // Outside the control the flags can combine, such as left and above, and no item is looked up.
    if (*flags)
        return -1;
    int x = 0;
    for (size_t i = 0; i < h->items.size(); i++) {
        int right = x + h->items[i].cxy;
        if (p.x >= right - kDividerSlop && p.x < right + kDividerSlop) {
            // the divider belongs to the item on its left, unless a later
            // item of width 0 sits on it (then it opens that one)
            *flags = HHT_ONDIVIDER;
            return (int)i;
        }
        if (p.x >= x && p.x < right) {
            *flags = HHT_ONHEADER;
            return (int)i;
        }
        x = right;
    }
    *flags = HHT_NOWHERE;
    return -1;
}

void Paint(Header *h, HDC dc)
{
    RECT all = {0, 0, h->cx, h->cy};
    cc::FillSolid(dc, all, cc::SysColour(COLOR_BTNFACE));
    int x = 0;
    for (size_t i = 0; i < h->items.size(); i++) {
        const Item &it = h->items[i];
        RECT r = {x, 0, x + it.cxy, h->cy};
        x += it.cxy;
        if (r.right <= r.left)
            continue;
        // The button looks sunken only with HDS_BUTTONS.
        bool down = (int)i == h->pressed && (h->style & HDS_BUTTONS);
        cc::Edge3D(dc, r, !down);
        // A held button shifts its content one pixel right and down. An unpressed column 50 wide
        // at x 0 leaves x 6 to 43 for content.
        RECT t = {r.left + kTextMargin + (down ? 1 : 0), r.top + 1 + (down ? 1 : 0), r.right - kTextMargin,
                  r.bottom - 1};
        if ((it.fmt & HDF_IMAGE) && h->images) {
            int icx = 0, icy = 0;
            ImageList_GetIconSize(h->images, &icx, &icy);
            ImageList_Draw(h->images, it.image, dc, t.left, (h->cy - icy) / 2, ILD_TRANSPARENT);
            // Text starts after the image: with a 16 pixel image and the initial margin, left goes
            // from 6 to 28.
            t.left += icx + h->bitmapMargin;
        }
        UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        if ((it.fmt & HDF_JUSTIFYMASK) == HDF_CENTER)
            fmt |= DT_CENTER;
        else if ((it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
            fmt |= DT_RIGHT;
        // A narrow column may have no room left after the margins and the image.
        if (t.right > t.left)
            cc::DrawText1(dc, h->Font(), it.text, t, fmt, cc::SysColour(COLOR_BTNTEXT));
    }
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Header *h = cc::Get<Header>(hwnd);
    if (msg == WM_NCCREATE) {
        h = new Header();
        h->Create(hwnd, (const CREATESTRUCTW *)lp);
        cc::Set(hwnd, h);
        return TRUE;
    }
    // Messages can arrive before WM_NCCREATE has stored the record and after WM_NCDESTROY has
    // cleared it; they get default handling.
    if (!h)
        return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT r = 0;
    if (h->Common(msg, wp, lp, &r))
        return r;
    switch (msg) {
    case WM_NCDESTROY:
        // The pointer is cleared before the delete, so a later message finds no record instead of
        // a dead one.
        cc::Set(hwnd, nullptr);
        delete h;
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return cc::OnPaint(hwnd, msg, wp, [&](HDC dc) { Paint(h, dc); });
    case HDM_GETITEMCOUNT:
        return (LRESULT)h->items.size();
    case HDM_INSERTITEMW: {
        const HDITEMW *in = (const HDITEMW *)lp;
        if (!in)
            return -1;
        // An index out of range is clamped: with 4 items, -3 inserts at 0 and 99 appends at 4.
        int i = (int)wp < 0 ? 0 : (int)wp > (int)h->items.size() ? (int)h->items.size() : (int)wp;
        Item it;
        // Set before Apply, so an order given by the caller wins over this default.
        it.order = i;
        Apply(it, in);
        h->items.insert(h->items.begin() + i, it);
        cc::Invalidate(hwnd);
        return i;
    }
    case HDM_DELETEITEM:
        if ((int)wp < 0 || (int)wp >= (int)h->items.size())
            return FALSE;
        h->items.erase(h->items.begin() + (int)wp);
        cc::Invalidate(hwnd);
        return TRUE;
    case HDM_GETITEMW:
        if (!lp || (int)wp < 0 || (int)wp >= (int)h->items.size())
            return FALSE;
        Fill(h->items[wp], (HDITEMW *)lp);
        return TRUE;
    case HDM_SETITEMW:
        return SetItem(h, (int)wp, (const HDITEMW *)lp);
    case HDM_GETITEMRECT: {
        if (!lp || (int)wp < 0 || (int)wp >= (int)h->items.size())
            return FALSE;
        RECT *out = (RECT *)lp;
        out->left = Left(h, (int)wp);
        out->right = out->left + h->items[wp].cxy;
        out->top = 0;
        out->bottom = h->cy;
        return TRUE;
    }
    // Only computes and does not move the window; the caller applies the position. For a rectangle
    // 0,0,300,200 and a height of 23 the record says 0,0,300,23 and the rectangle's top becomes
    // 23.
    case HDM_LAYOUT: {
        HDLAYOUT *l = (HDLAYOUT *)lp;
        if (!l || !l->prc || !l->pwpos)
            return FALSE;
        PdHeaderPos *pos = (PdHeaderPos *)l->pwpos;
        int height = Height(h);
        pos->hwnd = hwnd;
        pos->hwndInsertAfter = NULL;
        pos->x = l->prc->left;
        pos->y = l->prc->top;
        pos->cx = l->prc->right - l->prc->left;
        pos->cy = height;
        pos->flags = 0x0004; // SWP_NOZORDER
        l->prc->top += height;
        return TRUE;
    }
    case HDM_HITTEST: {
        HDHITTESTINFO *ht = (HDHITTESTINFO *)lp;
        if (!ht)
            return -1;
        ht->iItem = HitTest(h, ht->pt, &ht->flags);
        return ht->iItem;
    }
    case HDM_SETIMAGELIST: {
        HIMAGELIST old = h->images;
        h->images = (HIMAGELIST)lp;
        return (LRESULT)old;
    }
    case HDM_GETIMAGELIST:
        return (LRESULT)h->images;
    case HDM_SETBITMAPMARGIN: {
        int old = h->bitmapMargin;
        h->bitmapMargin = (int)wp;
        return old;
    }
    case HDM_GETBITMAPMARGIN:
        return h->bitmapMargin;
    case WM_LBUTTONDOWN: {
        POINT p = {cc::XOf(lp), cc::YOf(lp)};
        UINT flags;
        int i = HitTest(h, p, &flags);
        if (i < 0)
            return 0;
        if (flags & HHT_ONDIVIDER) {
            HDITEMW it = {};
            it.mask = HDI_WIDTH;
            it.cxy = h->items[(size_t)i].cxy;
            // A nonzero answer forbids the drag, so neither tracking nor capture starts.
            if (NotifyItem(h, HDN_BEGINTRACKW, i, &it))
                return 0;
            h->tracking = i;
            h->trackStartX = p.x;
            h->trackStartCxy = h->items[(size_t)i].cxy;
            // Capture keeps the moves and the release coming after the pointer has left the strip.
            cc::Capture(hwnd, true);
        } else if (h->style & HDS_BUTTONS) {
            h->pressed = i;
            cc::Capture(hwnd, true);
            cc::Invalidate(hwnd);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (h->tracking >= 0) {
            HDITEMW it = {};
            it.mask = HDI_WIDTH;
            // Pressed at x 100 on a column 80 wide, a pointer at 130 gives 110. Far to the left
            // the width stops at 0.
            it.cxy = h->trackStartCxy + cc::XOf(lp) - h->trackStartX;
            if (it.cxy < 0)
                it.cxy = 0;
            // With HDS_FULLDRAG the column follows the mouse, and each step can still be vetoed in
            // SetItem. Without it the width changes only on release.
            if (NotifyItem(h, HDN_TRACKW, h->tracking, &it) == 0 && (h->style & HDS_FULLDRAG))
                SetItem(h, h->tracking, &it);
        }
        return 0;
    case WM_LBUTTONUP:
        if (h->tracking >= 0) {
            int i = h->tracking;
            // The drag is ended before capture is released and the parent is told, so messages
            // arriving during those calls no longer count as dragging.
            h->tracking = -1;
            cc::Capture(hwnd, false);
            HDITEMW it = {};
            it.mask = HDI_WIDTH;
            it.cxy = h->trackStartCxy + cc::XOf(lp) - h->trackStartX;
            if (it.cxy < 0)
                it.cxy = 0;
            NotifyItem(h, HDN_ENDTRACKW, i, &it);
            // A full drag has normally applied the final width already; the test spares the parent
            // a second, empty change.
            if (it.cxy != h->items[(size_t)i].cxy)
                SetItem(h, i, &it);
        } else if (h->pressed >= 0) {
            int i = h->pressed;
            h->pressed = -1;
            cc::Capture(hwnd, false);
            cc::Invalidate(hwnd);
            POINT p = {cc::XOf(lp), cc::YOf(lp)};
            UINT flags;
            // It is a click only if the mouse is released over the body of the same button; a
            // release on its divider or elsewhere cancels it.
            if (HitTest(h, p, &flags) == i && (flags & HHT_ONHEADER))
                NotifyItem(h, HDN_ITEMCLICKW, i, NULL);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The extra bytes, one pointer in size, hold the record that cc::Get and cc::Set reach at offset
// 0.
PdSystemClassRegistrar g_class({WC_HEADERW, HeaderProc, CS_GLOBALCLASS, (int)sizeof(void *), NULL});

} // namespace
