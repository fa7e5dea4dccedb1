// Painting: update regions, window DCs on each top-level window's pixels,
// BeginPaint/EndPaint, and the walk that paints what is due.
#include <windows.h>
#include "../gdi32/windc.h"
#include "wininternal.h"

#include <string.h>

#include <algorithm>

using namespace pdu;

namespace {

// Tracks which client pixels of each window still need drawing and turns that into WM_NCPAINT,
// WM_ERASEBKGND and WM_PAINT messages. Invalidation passes through Redraw into InvalidateLocked,
// which grows the window's update region under the shared lock. PaintTree, PaintAllDue and
// UpdateWindow send the messages later, outside their own lock scopes. BeginPaint takes the
// region, empties it and limits its DC to it. DCs draw straight into the bitmap of the top-level
// window and stay listed in Handed until ReleaseDC or DropWindowDCs deletes them.
RECTL ToRectl(const RECT &r)
{
    return RECTL{r.left, r.top, r.right, r.bottom};
}

// The offset from screen coordinates to the pixels of the window's top.
POINT SurfaceOffset(Window *w)
{
    Window *top = TopOf(w);
    // A top-level window at (100, 50) gives (-100, -50), so the screen point (130, 70) is pixel
    // (30, 20).
    return POINT{-top->rect.left, -top->rect.top};
}

// The part of the window (its client area, or with whole its window
// rectangle) that can be seen in its top-level window's pixels, in surface
// coordinates: inside every ancestor's client area, without the children
// (WS_CLIPCHILDREN) and the siblings above (WS_CLIPSIBLINGS).
raster::Region VisibleArea(Window *w, bool whole, bool clipChildren)
{
    POINT off = SurfaceOffset(w);
    RECT r = ScreenRect(w);
    if (!whole) {
        POINT o = ClientOrigin(w);
        RECT c = ClientRectOf(w);
        r = RECT{o.x, o.y, o.x + c.right, o.y + c.bottom};
    }
    raster::Region vis(RECTL{r.left + off.x, r.top + off.y, r.right + off.x, r.bottom + off.y});
    // Ancestors' client areas and the siblings above on the way up.
    Window *cur = w;
    // Only child windows are cut by a parent, so the walk ends at the first window without
    // WS_CHILD.
    while (cur && (cur->style & WS_CHILD)) {
        Window *p = Find(cur->parent);
        if (!p)
            break;
        POINT po = ClientOrigin(p);
        RECT pc = ClientRectOf(p);
        vis.IntersectRect(RECTL{po.x + off.x, po.y + off.y, po.x + pc.right + off.x, po.y + pc.bottom + off.y});
        if (cur->style & WS_CLIPSIBLINGS) {
            // The list runs from the top of the z-order down, so the siblings met before cur are
            // the ones above it and the break spares those below. As cur climbs, siblings covering
            // an ancestor are cut out too, if that ancestor has WS_CLIPSIBLINGS.
            for (HWND s : p->kids) {
                if (s == cur->handle)
                    break;
                Window *sw = Find(s);
                if (sw && (sw->style & WS_VISIBLE)) {
                    RECT sr = ScreenRect(sw);
                    vis.Subtract(raster::Region(
                        RECTL{sr.left + off.x, sr.top + off.y, sr.right + off.x, sr.bottom + off.y}));
                }
            }
        }
        cur = p;
    }
    if (clipChildren) {
        for (HWND k : w->kids) {
            Window *kw = Find(k);
            if (kw && (kw->style & WS_VISIBLE)) {
                RECT kr = ScreenRect(kw);
                vis.Subtract(
                    raster::Region(RECTL{kr.left + off.x, kr.top + off.y, kr.right + off.x, kr.bottom + off.y}));
            }
        }
    }
    return vis;
}

// A DC given out and not yet released. The window is kept as a handle, so a lookup after its
// destruction can fail cleanly instead of following a dead pointer.
struct HandedDC {
    HDC hdc;
    HWND hwnd;
    bool paint; // from BeginPaint
};

// One list for all threads, without a lock of its own: callers must hold Lock() while they use it.
std::vector<HandedDC> &Handed()
{
    static std::vector<HandedDC> *v = new std::vector<HandedDC>();
    return *v;
}

// A DC on the window: with whole, origin at the window's corner, else at
// its client origin; limited to vis ∩ extra (surface coordinates).
HDC MakeDC(Window *w, bool whole, bool clipChildren, const raster::Region *extra, bool paint)
{
    Window *top = TopOf(w);
    // The bitmap must exist at the present window size before the DC is given the address of its
    // view.
    EnsureSurface(top);
    POINT off = SurfaceOffset(w);
    POINT org;
    if (whole) {
        RECT r = ScreenRect(w);
        org = POINT{r.left + off.x, r.top + off.y};
    } else {
        POINT o = ClientOrigin(w);
        org = POINT{o.x + off.x, o.y + off.y};
    }
    raster::Region vis = VisibleArea(w, whole, clipChildren);
    if (extra)
        vis.Intersect(*extra);
    // A window hidden by itself or through an ancestor still gets a DC, but one with an empty
    // visible region.
    if (!IsVisibleChain(w))
        vis.Clear();
    HDC h = gdi::NewWindowDC(&top->surface->view, org, vis);
    if (!h)
        return NULL;
    // Recorded twice: on the window, so that DropWindowDCs can delete what is still out, and in
    // Handed, so that ReleaseDC and WindowFromDC can get from the DC to its window.
    w->dcs.push_back(h);
    Handed().push_back({h, w->handle, paint});
    return h;
}

} // namespace

namespace pdu {

// A class background may be a system colour index plus one instead of a brush handle. Values 1 to
// 31 are read that way: COLOR_WINDOW + 1 is 6 and gives the brush of colour 5. Zero and larger
// values come back unchanged.
HBRUSH ClassBrush(HBRUSH b)
{
    ULONG_PTR v = (ULONG_PTR)b;
    if (v > 0 && v <= 31)
        return GetSysColorBrush((int)v - 1);
    return b;
}

// Fits the bitmap of a top-level window to its window size, held between 1 and 8192 on each side,
// so an empty window still gets one pixel. Old pixels are not carried over a change of size; the
// window has to be painted again.
void EnsureSurface(Window *top)
{
    LONG cx = std::max<LONG>(1, top->rect.right - top->rect.left);
    LONG cy = std::max<LONG>(1, top->rect.bottom - top->rect.top);
    if (cx > 8192)
        cx = 8192;
    if (cy > 8192)
        cy = 8192;
    if (!top->surface)
        top->surface.reset(new raster::BitmapStore());
    raster::BitmapStore &s = *top->surface;
    if (s.view.width == cx && s.view.height == cy)
        return;
    // The same store object: DCs keep pointing at its view.
    raster::BitmapStore fresh;
    // The new bitmap is made aside, so when that fails the old one stays in use at its old size.
    if (!fresh.Create(cx, cy, raster::Format::Xrgb32(), true))
        return;
    s = std::move(fresh);
}

// Adds rgn, in client coordinates, to the update region; null means the whole client area. The
// flags are only set here, never cleared, so marks from earlier calls survive. The caller holds
// the lock.
void InvalidateLocked(Window *w, const raster::Region *rgn, bool erase, bool frame, bool children)
{
    RECT c = ClientRectOf(w);
    raster::Region r(ToRectl(c));
    if (rgn)
        r.Intersect(*rgn);
    w->update.Union(r);
    if (erase)
        w->erase = true;
    if (frame)
        w->ncDirty = true;
    if (!children)
        return;
    // Children lie in the client area: they are drawn over again when the
    // parent draws there (without WS_CLIPCHILDREN), or when the whole
    // window is asked for.
    raster::Region area(ToRectl(c));
    if (rgn)
        area.Intersect(*rgn);
    for (HWND k : w->kids) {
        Window *kw = Find(k);
        if (!kw)
            continue;
        // A child's rectangle is relative to the parent's client area, so the overlap is cut there
        // and then moved to the child's client origin. A fully covered child at {10, 20, 60, 50}
        // with insets of 2 gets {-2, -2, 48, 28}, which the nested call trims to the child's
        // client area.
        raster::Region part(area);
        part.IntersectRect(ToRectl(kw->rect));
        if (part.IsEmpty())
            continue;
        Insets in = FrameInsets(kw->style, kw->exStyle);
        part.Offset(-(kw->rect.left + in.left), -(kw->rect.top + in.top));
        bool touchesFrame = in.left || in.top || in.right || in.bottom;
        // From the second level on children are always included, whatever the WS_CLIPCHILDREN
        // style of their parent.
        InvalidateLocked(kw, &part, erase, touchesFrame, true);
    }
}

// Deletes the DCs still out on a window and strikes them from Handed, so a late ReleaseDC finds
// nothing and answers 0 instead of deleting twice. It takes no lock, so the caller must hold it.
void DropWindowDCs(Window *w)
{
    for (HDC h : w->dcs)
        DeleteDC(h);
    w->dcs.clear();
    auto &v = Handed();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const HandedDC &d) { return d.hwnd == w->handle; }), v.end());
}

namespace {

// Reads what the window is due under the lock, then leaves the lock before sending, because the
// procedures may create, destroy or invalidate windows.
void PaintOne(HWND h)
{
    bool nc, client;
    {
        Guard lock(Lock());
        Window *w = Find(h);
        if (!w || w->destroying || !IsVisibleChain(w))
            return;
        nc = w->ncDirty;
        w->ncDirty = false;
        client = !w->update.IsEmpty() || w->internalPaint;
        if (w->noRedraw)
            return;
    }
    if (nc)
        SendMessageW(h, WM_NCPAINT, 1, 0);
    if (client) {
        SendMessageW(h, WM_PAINT, 0, 0);
        // A procedure that did not validate gets no second message.
        Guard lock(Lock());
        // Looked up again by handle, since the procedure may have destroyed the window during
        // WM_PAINT.
        if (Window *w = Find(h)) {
            w->update.Clear();
            w->erase = false;
            w->internalPaint = false;
        }
    }
}

void PaintWalk(HWND h)
{
    // The parent goes first, so that the children draw over its background.
    PaintOne(h);
    std::vector<HWND> kids;
    {
        Guard lock(Lock());
        Window *w = Find(h);
        if (!w || !IsVisibleChain(w))
            return;
        // A copy, because painting may change the child list during the walk. A child destroyed
        // meanwhile is passed over when PaintOne fails to find it.
        kids = w->kids;
    }
    // Bottom of the z-order first: the windows above draw last.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        PaintWalk(*it);
}

} // namespace

void PaintTree(HWND top)
{
    {
        Guard lock(Lock());
        Window *w = Find(top);
        if (!w)
            return;
        EnsureSurface(TopOf(w));
    }
    PaintWalk(top);
}

// Paints only the calling thread's visible top-level windows. Their handles are gathered under the
// lock and painted after it, from the end of the list to its start.
void PaintAllDue()
{
    std::vector<HWND> tops;
    DWORD me = GetCurrentThreadId();
    {
        Guard lock(Lock());
        for (HWND t : TopLevels())
            if (Window *w = Find(t); w && w->thread == me && (w->style & WS_VISIBLE))
                tops.push_back(t);
    }
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        PaintTree(*it);
}

} // namespace pdu

// ---- update regions -------------------------------------------------------------------

namespace {

bool Redraw(HWND hWnd, const raster::Region *rgn, UINT flags)
{
    // A null window fails here; RedrawWindow puts the desktop window in its place before it calls.
    if (!hWnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    {
        Guard lock(Lock());
        Window *w = FindOrFail(hWnd);
        if (!w)
            return false;
        if (flags & RDW_INVALIDATE) {
            // RDW_ALLCHILDREN wins over RDW_NOCHILDREN. With neither, children are included only
            // when the parent draws beneath them, that is without WS_CLIPCHILDREN.
            bool children = (flags & RDW_ALLCHILDREN) ||
                            (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
            InvalidateLocked(w, rgn, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0, children);
            if (flags & RDW_INTERNALPAINT)
                w->internalPaint = true;
        }
        if (flags & RDW_VALIDATE) {
            if (rgn)
                w->update.Subtract(*rgn);
            else
                w->update.Clear();
            if (flags & RDW_NOERASE)
                w->erase = false;
            if (flags & RDW_NOFRAME)
                w->ncDirty = false;
            // With nothing left to paint there is no background to erase either, so the mark goes
            // even without RDW_NOERASE.
            if (w->update.IsEmpty())
                w->erase = false;
            if (flags & RDW_NOINTERNALPAINT)
                w->internalPaint = false;
        }
    }
    // Painting sends messages, so it waits until the lock's scope has ended.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        if (flags & RDW_ALLCHILDREN)
            PaintTree(hWnd);
        else
            UpdateWindow(hWnd);
    }
    return true;
}

} // namespace

PDAPI BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase)
{
    if (!lpRect)
        return Redraw(hWnd, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
    raster::Region r(ToRectl(*lpRect));
    return Redraw(hWnd, &r, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

PDAPI BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    if (!hRgn)
        return InvalidateRect(hWnd, NULL, bErase);
    raster::Region r;
    if (!gdi::RegionOf(hRgn, r))
        return FALSE;
    return Redraw(hWnd, &r, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

PDAPI BOOL WINAPI ValidateRect(HWND hWnd, const RECT *lpRect)
{
    if (!lpRect)
        return Redraw(hWnd, nullptr, RDW_VALIDATE);
    raster::Region r(ToRectl(*lpRect));
    return Redraw(hWnd, &r, RDW_VALIDATE);
}

PDAPI BOOL WINAPI ValidateRgn(HWND hWnd, HRGN hRgn)
{
    if (!hRgn)
        return ValidateRect(hWnd, NULL);
    raster::Region r;
    if (!gdi::RegionOf(hRgn, r))
        return FALSE;
    return Redraw(hWnd, &r, RDW_VALIDATE);
}

// Reports the bounds of the update region without emptying it, so the window stays due. With
// bErase a pending erase is sent at once; its mark is cleared only if the procedure answers that
// it erased, otherwise BeginPaint asks again.
PDAPI BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
{
    bool erase;
    BOOL any;
    {
        Guard lock(Lock());
        Window *w = FindOrFail(hWnd);
        if (!w)
            return FALSE;
        RECTL b = w->update.Bounds();
        any = !w->update.IsEmpty();
        if (lpRect)
            *lpRect = any ? RECT{b.left, b.top, b.right, b.bottom} : RECT{0, 0, 0, 0};
        erase = bErase && any && w->erase;
    }
    if (erase) {
        HDC dc = GetDCEx(hWnd, NULL, DCX_CACHE);
        LRESULT done = SendMessageW(hWnd, WM_ERASEBKGND, (WPARAM)dc, 0);
        ReleaseDC(hWnd, dc);
        if (done) {
            Guard lock(Lock());
            if (Window *w = Find(hWnd))
                w->erase = false;
        }
    }
    return any;
}

PDAPI int WINAPI GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    RECT r;
    BOOL any = GetUpdateRect(hWnd, &r, bErase);
    if (!IsWindow(hWnd) || !hRgn)
        return ERROR;
    Guard lock(Lock());
    Window *w = Find(hWnd);
    std::vector<RECTL> rects = w->update.RectList();
    // The caller's region is emptied first and then built up one rectangle at a time.
    SetRectRgn(hRgn, 0, 0, 0, 0);
    for (const RECTL &x : rects) {
        HRGN one = CreateRectRgn(x.left, x.top, x.right, x.bottom);
        CombineRgn(hRgn, hRgn, one, RGN_OR);
        DeleteObject(one);
    }
    return any ? (rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION) : NULLREGION;
}

PDAPI BOOL WINAPI UpdateWindow(HWND hWnd)
{
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PaintOne(hWnd);
    return TRUE;
}

PDAPI BOOL WINAPI RedrawWindow(HWND hWnd, const RECT *lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
    if (!hWnd)
        hWnd = GetDesktopWindow();
    // When both a region and a rectangle are given, the region counts and the rectangle is
    // ignored.
    if (hrgnUpdate) {
        raster::Region r;
        if (!gdi::RegionOf(hrgnUpdate, r))
            return FALSE;
        return Redraw(hWnd, &r, flags);
    }
    if (lprcUpdate) {
        raster::Region r(ToRectl(*lprcUpdate));
        return Redraw(hWnd, &r, flags);
    }
    return Redraw(hWnd, nullptr, flags);
}

// ---- DCs ---------------------------------------------------------------------------------

PDAPI HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    if (!lpPaint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    memset(lpPaint, 0, sizeof *lpPaint);
    bool erase, nc;
    HDC dc;
    {
        Guard lock(Lock());
        Window *w = FindOrFail(hWnd);
        if (!w)
            return NULL;
        nc = w->ncDirty;
        w->ncDirty = false;
        // Copied before the window's own region is cleared: the bounds go to rcPaint in client
        // coordinates, then the copy is shifted to surface coordinates to clip the DC.
        raster::Region upd = w->update;
        RECTL b = upd.Bounds();
        lpPaint->rcPaint = RECT{b.left, b.top, b.right, b.bottom};
        POINT off = SurfaceOffset(w);
        POINT o = ClientOrigin(w);
        upd.Offset(o.x + off.x, o.y + off.y);
        erase = w->erase;
        w->update.Clear();
        w->erase = false;
        w->internalPaint = false;
        dc = MakeDC(w, false, (w->style & WS_CLIPCHILDREN) != 0, &upd, true);
    }
    if (nc)
        SendMessageW(hWnd, WM_NCPAINT, 1, 0);
    lpPaint->hdc = dc;
    lpPaint->fErase = TRUE;
    if (erase && dc)
        lpPaint->fErase = SendMessageW(hWnd, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
    return dc;
}

PDAPI BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint)
{
    if (!lpPaint)
        return FALSE;
    // Only the DC is given back; BeginPaint has already emptied the update region.
    ReleaseDC(hWnd, lpPaint->hdc);
    return TRUE;
}

PDAPI HDC WINAPI GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags)
{
    if (!hWnd)
        hWnd = GetDesktopWindow();
    Guard lock(Lock());
    Window *w = FindOrFail(hWnd);
    if (!w)
        return NULL;
    bool clipChildren = (flags & DCX_CLIPCHILDREN) || (w->style & WS_CLIPCHILDREN);
    return MakeDC(w, (flags & DCX_WINDOW) != 0, clipChildren, nullptr, false);
}

PDAPI HDC WINAPI GetDC(HWND hWnd)
{
    return GetDCEx(hWnd, NULL, DCX_CACHE);
}

PDAPI HDC WINAPI GetWindowDC(HWND hWnd)
{
    return GetDCEx(hWnd, NULL, DCX_WINDOW | DCX_CACHE);
}

// Finds the DC by its own handle and takes the window from the record, not from hWnd. Answers 0
// for a DC that was never handed out or is already released.
PDAPI int WINAPI ReleaseDC(HWND hWnd, HDC hDC)
{
    Guard lock(Lock());
    auto &v = Handed();
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it->hdc != hDC)
            continue;
        if (Window *w = Find(it->hwnd))
            w->dcs.erase(std::remove(w->dcs.begin(), w->dcs.end(), hDC), w->dcs.end());
        v.erase(it);
        DeleteDC(hDC);
        return 1;
    }
    return 0;
}

PDAPI HWND WINAPI WindowFromDC(HDC hDC)
{
    Guard lock(Lock());
    for (const HandedDC &d : Handed())
        if (d.hdc == hDC)
            return d.hwnd;
    return NULL;
}
