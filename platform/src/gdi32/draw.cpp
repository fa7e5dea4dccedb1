// Lines, shapes, path brackets and the rectangle helpers (FillRect,
// FrameRect, DrawFocusRect).
//
// Shapes follow the compatible graphics mode's rules: a rectangle or
// ellipse given by (l, t, r, b) covers device pixels l .. r - 1 and
// t .. b - 1 with its outline (the figure's corners are the centres of its
// extreme pixels); its inside alone, without a pen, is a pixel smaller.  In
// the advanced mode the figure runs through the transformed corners.
#include "gdi32/gdiinternal.h"

#include <cmath>

// The window manager's system colours, when it is there (FillRect with a
// COLOR_ index + 1 in place of a brush).
extern "C" DWORD GetSysColor(int nIndex) __attribute__((weak));

using namespace gdi;

namespace {

// Any mode other than WINDING falls back to the alternate rule.
raster::FillRule Rule(const DcObj &dc)
{
    return dc.st.polyFillMode == WINDING ? raster::FillRule::Winding : raster::FillRule::Alternate;
}

// Exact comparison with zero: a quarter turn also has nonzero m12 and m21, so it counts as not
// aligned and its figures go through their transformed corners.
bool AxisAligned(const DcObj &dc)
{
    Xf x = DeviceXform(dc);
    return x.m12 == 0 && x.m21 == 0;
}

// Fills (with the brush) and outlines (with the pen) a device path, or adds
// it to the open path bracket.
BOOL Draw(DcObj &dc, const raster::Path &p, bool fill, bool stroke)
{
    // Inside a bracket the figure is only collected. Pen, brush, clip and rop2 are not looked at
    // here; UsePath calls Draw again after EndPath, and the values selected then are the ones that
    // count.
    if (dc.inPath) {
        dc.path.Append(p);
        return TRUE;
    }
    // DrawClip may build its result in scratch, so scratch has to live as long as clip is in use.
    raster::Region scratch;
    const raster::Region *clip = DrawClip(dc, scratch);
    bool ok = true;
    // The inside goes first so that the outline lies over its edge.
    if (fill) {
        BrushUse b = MakeBrushUse(dc, dc.st.brush);
        ok = dc.device->FillPath(p, Rule(dc), b, dc.st.rop2, clip) && ok;
    }
    if (stroke) {
        PenUse pen = MakePenUse(dc);
        // The call stands to the left of && so that the outline is still drawn when the fill
        // failed; the result is TRUE only if both worked.
        ok = dc.device->StrokePath(p, pen, dc.st.rop2, clip) && ok;
    }
    return ok ? TRUE : FALSE;
}

// Device width of the selected pen when it is geometric and drawn inside
// the frame (PS_INSIDEFRAME); 0 otherwise.
double InsideFrameWidth(DcObj &dc)
{
    // Get takes a single kind, but a pen may be Pen or ExtPen, so the kind is checked by hand.
    // Nothing beyond the Object part may be read before that check has passed.
    const PenObj *p = static_cast<const PenObj *>(Lookup(dc.st.pen));
    if (!p || (p->kind != Kind::Pen && p->kind != Kind::ExtPen) || (p->style & PS_STYLE_MASK) != PS_INSIDEFRAME)
        return 0;
    PenUse u = MakePenUse(dc);
    if (u.pen.cosmetic)
        return 0;
    Xf x = DeviceXform(dc);
    // The square root of the determinant is the mean scale of the transform: with scales of 2 and
    // 8 a pen 3 units wide becomes 3 * sqrt(16) = 12 pixels.
    return u.pen.width * std::sqrt(std::fabs(x.m11 * x.m22 - x.m12 * x.m21));
}

// The figure of a rectangle or ellipse: the box whose corners are the
// centres of the extreme pixels (28.4), or false when the shape is empty.
bool ShapeBox(DcObj &dc, int l, int t, int r, int b, FIX &x0, FIX &y0, FIX &x1, FIX &y1)
{
    // ToDeviceRect orders the edges, so swapped corners give the same figure and only a box
    // without device pixels counts as empty.
    RECTL d = ToDeviceRect(dc, l, t, r, b);
    if (d.right <= d.left || d.bottom <= d.top)
        return false;
    // Sixteenths of a pixel, with the far edges one pixel in: a box from 10 to 20 gives x0 = 160
    // and x1 = 19 * 16 = 304. A box one pixel wide gives x0 == x1, which is still a valid figure.
    x0 = d.left * 16;
    y0 = d.top * 16;
    x1 = (d.right - 1) * 16;
    y1 = (d.bottom - 1) * 16;
    double inset = InsideFrameWidth(dc);
    if (inset > 1) {
        // Moves the centre line in by half of what the pen has beyond one pixel. A 5-pixel pen
        // gives (5 - 1) / 2 * 16 = 32, so 160 .. 304 becomes 192 .. 272 and the pen's outer edge
        // stays on the extreme pixels.
        FIX in = (FIX)std::lround((inset - 1) / 2 * 16);
        x0 += in;
        y0 += in;
        x1 -= in;
        y1 -= in;
        // A pen too wide for the box would turn the edges round, so they collapse onto the middle:
        // 0 .. 32 with a 7-pixel pen becomes 48 .. -16, then 16 .. 16.
        if (x1 < x0)
            x1 = x0 = (x0 + x1) / 2;
        if (y1 < y0)
            y1 = y0 = (y0 + y1) / 2;
    }
    return true;
}

std::vector<raster::PointFx> DevicePoints(const DcObj &dc, const POINT *apt, size_t n)
{
    std::vector<raster::PointFx> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = ToDeviceFx(dc, apt[i].x, apt[i].y);
    return v;
}

// Call it with GdiLock held, and use the result only while it is held. LookupDC has already set
// ERROR_INVALID_HANDLE when this is null, so callers just return.
DcObj *Begin(HDC hdc)
{
    return LookupDC(hdc);
}

}  // namespace

// ---- lines ------------------------------------------------------------------------------

PDAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    Guard g(GdiLock());
    DcObj *dc = Begin(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->st.curPos;
    // The position is kept in logical units and converted at each use, so a later change of
    // transform moves the device point it stands for.
    dc->st.curPos = POINT{x, y};
    if (dc->inPath)
        dc->path.MoveTo(ToDeviceFx(*dc, x, y));
    LogCall(*dc, "MoveToEx(%d,%d)", x, y);
    return TRUE;
}

namespace {

// Line and Bezier start at their own first point, LineTo and BezierTo at the current position. Gon
// is closed, and is the only one that is filled.
enum class Poly { Line, LineTo, Bezier, BezierTo, Gon };

// The point-list drawing functions.  The ...To forms start at the current
// position and leave it at their last point; inside a path bracket lines and
// curves continue the path's open figure.
BOOL PolyCall(DcObj &dc, const POINT *apt, size_t n, Poly kind)
{
    bool bezier = kind == Poly::Bezier || kind == Poly::BezierTo;
    bool fromCp = kind == Poly::LineTo || kind == Poly::BezierTo;
    // Curves take three points each after the start: Bezier accepts 4, 7, 10 and so on, BezierTo
    // 3, 6, 9. Checking this before anything changes keeps the current position and the path
    // intact on failure.
    bool ok = apt && (kind == Poly::Line || kind == Poly::Gon ? n >= 2
                      : kind == Poly::LineTo                  ? n >= 1
                      : kind == Poly::Bezier                  ? n >= 4 && (n - 1) % 3 == 0
                                                              : n >= 3 && n % 3 == 0);
    if (!ok) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto pts = DevicePoints(dc, apt, n);
    raster::Path own;
    // Lines and curves write straight into the bracket's path so that they can continue its open
    // figure. A polygon is a figure of its own, built apart and appended by Draw.
    raster::Path &p = (dc.inPath && kind != Poly::Gon) ? dc.path : own;
    size_t i = 0;
    if (kind == Poly::Gon) {
        p.AddPolygon(pts.data(), n);
        i = n;
    } else if (fromCp) {
        // The start must be taken before curPos is overwritten on the next line. The position
        // moves on even if the drawing then fails.
        raster::PointFx start = ToDeviceFx(dc, dc.st.curPos.x, dc.st.curPos.y);
        dc.st.curPos = apt[n - 1];
        // A separate path has no figure yet, and in a bracket there may be none open, for instance
        // after CloseFigure. Otherwise a MoveTo here would break the figure in two.
        if (&p == &own || !p.FigureOpen())
            p.MoveTo(start);
    } else {
        p.MoveTo(pts[0]);
        i = 1;
    }
    // The count check leaves no remainder: Bezier with 4 points starts at i = 1 and draws one
    // curve from points 1, 2 and 3.
    if (bezier)
        for (; i + 2 < n; i += 3)
            p.BezierTo(pts[i], pts[i + 1], pts[i + 2]);
    else
        for (; i < n; ++i)
            p.LineTo(pts[i]);
    // The points are already in the bracket's path, so there is nothing left to draw or append.
    if (&p != &own)
        return TRUE;
    return Draw(dc, own, kind == Poly::Gon, true);
}

// The count is a long long so that it holds both the int and the DWORD counts of the exports: a
// large DWORD stays positive, while a negative int is caught before the cast to size_t would make
// it huge.
BOOL PolyExport(HDC hdc, const POINT *apt, long long n, Poly kind, const char *name)
{
    Guard g(GdiLock());
    DcObj *dc = Begin(hdc);
    if (!dc)
        return FALSE;
    LogCall(*dc, "%s(%lld)", name, n);
    if (n < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PolyCall(*dc, apt, (size_t)n, kind);
}

}  // namespace

PDAPI BOOL WINAPI LineTo(HDC hdc, int x, int y)
{
    Guard g(GdiLock());
    DcObj *dc = Begin(hdc);
    if (!dc)
        return FALSE;
    LogCall(*dc, "LineTo(%d,%d)", x, y);
    POINT pt = {x, y};
    // A one-point PolylineTo, so it shares the handling of the current position and the path
    // bracket.
    return PolyCall(*dc, &pt, 1, Poly::LineTo);
}

PDAPI BOOL WINAPI Polyline(HDC hdc, const POINT *apt, int cpt)
{
    return PolyExport(hdc, apt, cpt, Poly::Line, "Polyline");
}

PDAPI BOOL WINAPI PolylineTo(HDC hdc, const POINT *apt, DWORD cpt)
{
    return PolyExport(hdc, apt, cpt, Poly::LineTo, "PolylineTo");
}

PDAPI BOOL WINAPI PolyBezier(HDC hdc, const POINT *apt, DWORD cpt)
{
    return PolyExport(hdc, apt, cpt, Poly::Bezier, "PolyBezier");
}

PDAPI BOOL WINAPI PolyBezierTo(HDC hdc, const POINT *apt, DWORD cpt)
{
    return PolyExport(hdc, apt, cpt, Poly::BezierTo, "PolyBezierTo");
}

// ---- shapes ---------------------------------------------------------------------------------

PDAPI BOOL WINAPI Polygon(HDC hdc, const POINT *apt, int cpt)
{
    return PolyExport(hdc, apt, cpt, Poly::Gon, "Polygon");
}

PDAPI BOOL WINAPI PolyPolygon(HDC hdc, const POINT *apt, const INT *asz, int csz)
{
    Guard g(GdiLock());
    DcObj *dc = Begin(hdc);
    if (!dc)
        return FALSE;
    LogCall(*dc, "PolyPolygon(%d)", csz);
    if (!apt || !asz || csz < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Every count is checked before any point is read, so a bad one leaves nothing half drawn.
    for (int i = 0; i < csz; ++i)
        if (asz[i] < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    // All polygons share one path and are filled together, so the fill rule works across them:
    // under ALTERNATE a polygon inside another leaves a hole.
    raster::Path p;
    size_t at = 0;
    for (int i = 0; i < csz; ++i) {
        // The points lie end to end in apt: with counts 3 and 4 the second polygon starts at point
        // 3.
        auto pts = DevicePoints(*dc, apt + at, (size_t)asz[i]);
        p.AddPolygon(pts.data(), pts.size());
        at += (size_t)asz[i];
    }
    return Draw(*dc, p, true, true);
}

namespace {

// Rectangle and Ellipse: the figure fitted to the box, filled and outlined.
BOOL BoxShape(HDC hdc, int left, int top, int right, int bottom, bool ellipse)
{
    Guard g(GdiLock());
    DcObj *dc = Begin(hdc);
    if (!dc)
        return FALSE;
    LogCall(*dc, "%s(%d,%d,%d,%d)", ellipse ? "Ellipse" : "Rectangle", left, top, right, bottom);
    raster::Path p;
    // Only this branch leaves out the last pixel column and row and makes room for a
    // PS_INSIDEFRAME pen; the other two use the coordinates as given.
    if (dc->st.graphicsMode == GM_COMPATIBLE && AxisAligned(*dc)) {
        FIX x0, y0, x1, y1;
        if (!ShapeBox(*dc, left, top, right, bottom, x0, y0, x1, y1))
            return TRUE;
        if (ellipse)
            p.AddEllipse(x0, y0, x1, y1);
        else
            p.AddRect(x0, y0, x1, y1);
    } else if (ellipse) {
        // The logical ellipse's curves, carried through the transform.
        p.AddEllipse(left * 16, top * 16, right * 16, bottom * 16);
        Xf x = DeviceXform(*dc);
        p.Transform(x.m11, x.m12, x.m21, x.m22, x.dx, x.dy);
    } else {
        // The corners go round the box in order, and each is transformed by itself, so a rotation
        // or shear gives a parallelogram.
        POINT c[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        auto pts = DevicePoints(*dc, c, 4);
        p.AddPolygon(pts.data(), 4);
    }
    return Draw(*dc, p, true, true);
}

}  // namespace

PDAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    return BoxShape(hdc, left, top, right, bottom, false);
}

PDAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return BoxShape(hdc, left, top, right, bottom, true);
}

// ---- path brackets ----------------------------------------------------------------------------

PDAPI BOOL WINAPI BeginPath(HDC hdc)
{
    Guard g(GdiLock());
    DcObj *dc = Begin(hdc);
    if (!dc)
        return FALSE;
    // Starting again drops whatever path the DC held, whether still open or finished. The current
    // position stays as it was.
    dc->inPath = true;
    dc->pathDone = false;
    dc->path.Clear();
    LogCall(*dc, "BeginPath()");
    return TRUE;
}

PDAPI BOOL WINAPI EndPath(HDC hdc)
{
    Guard g(GdiLock());
    DcObj *dc = Begin(hdc);
    if (!dc)
        return FALSE;
    LogCall(*dc, "EndPath()");
    if (!dc->inPath) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    // inPath and pathDone are never both set: the first means collecting, the second ready for
    // UsePath.
    dc->inPath = false;
    dc->pathDone = true;
    return TRUE;
}

PDAPI BOOL WINAPI AbortPath(HDC hdc)
{
    Guard g(GdiLock());
    DcObj *dc = Begin(hdc);
    if (!dc)
        return FALSE;
    // Succeeds without a path too, so it can be called in any state.
    dc->inPath = dc->pathDone = false;
    dc->path.Clear();
    LogCall(*dc, "AbortPath()");
    return TRUE;
}

PDAPI BOOL WINAPI CloseFigure(HDC hdc)
{
    Guard g(GdiLock());
    DcObj *dc = Begin(hdc);
    if (!dc)
        return FALSE;
    LogCall(*dc, "CloseFigure()");
    if (!dc->inPath || !dc->path.FigureOpen()) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    dc->path.CloseFigure();
    return TRUE;
}

namespace {

BOOL UsePath(HDC hdc, bool fill, bool stroke, const char *name)
{
    Guard g(GdiLock());
    DcObj *dc = Begin(hdc);
    if (!dc)
        return FALSE;
    LogCall(*dc, "%s()", name);
    if (!dc->pathDone) {  // no path closed with EndPath
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return FALSE;
    }
    // The path is used up even if drawing it fails. It is cleared after the move because a
    // moved-from object's contents are not to be relied on. inPath is false whenever pathDone is
    // set, so Draw paints it rather than collecting it again.
    raster::Path p = std::move(dc->path);
    dc->path.Clear();
    dc->pathDone = false;
    if (fill && !stroke) {
        // FillPath closes every open figure.
        raster::Path closed;
        const auto &pts = p.Points();
        const auto &types = p.Types();
        for (size_t i = 0; i < pts.size(); ++i) {
            // The close flag is masked off so that only the kind of point is compared. A new start
            // while a figure is open means that the previous one was never closed.
            if ((types[i] & ~raster::Path::kClose) == raster::Path::kMoveTo && closed.FigureOpen())
                closed.CloseFigure();
            closed.AddPoint(pts[i], types[i]);
        }
        // The last figure has no start after it to trigger the close in the loop.
        closed.CloseFigure();
        p = std::move(closed);
    }
    return Draw(*dc, p, fill, stroke);
}

}  // namespace

PDAPI BOOL WINAPI StrokePath(HDC hdc) { return UsePath(hdc, false, true, "StrokePath"); }
PDAPI BOOL WINAPI FillPath(HDC hdc) { return UsePath(hdc, true, false, "FillPath"); }
PDAPI BOOL WINAPI StrokeAndFillPath(HDC hdc) { return UsePath(hdc, true, true, "StrokeAndFillPath"); }

// ---- rectangle helpers ------------------------------------------------------------------------

namespace {

// A brush argument may be a system colour index + 1.
HBRUSH BrushArg(HBRUSH hbr, HBRUSH &temp)
{
    uintptr_t v = (uintptr_t)hbr;
    // Values 1 to 31 are taken as colour numbers, so 5 means index 4. Zero and larger values pass
    // through for the caller to check as handles.
    if (v == 0 || v > 31)
        return hbr;
    // The symbol is weak and its address is null when nothing provides it. The null brush then
    // makes the caller fail with ERROR_INVALID_HANDLE.
    if (!GetSysColor)
        return nullptr;
    // Set only when a brush is made here; the caller owns it and deletes it after drawing.
    temp = CreateSolidBrush(GetSysColor((int)v - 1));
    return temp;
}

}  // namespace

// Paints at once even inside a path bracket, and passes its own raster operation, so the DC's rop2
// plays no part.
PDAPI int WINAPI FillRect(HDC hDC, const RECT *lprc, HBRUSH hbr)
{
    Guard g(GdiLock());
    DcObj *dc = Begin(hDC);
    if (!dc)
        return 0;
    if (!lprc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LogCall(*dc, "FillRect(%d,%d,%d,%d,%p)", lprc->left, lprc->top, lprc->right, lprc->bottom, (void *)hbr);
    HBRUSH temp = nullptr;
    HBRUSH use = BrushArg(hbr, temp);
    if (!Get<BrushObj>(use, Kind::Brush)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    BrushUse b = MakeBrushUse(*dc, use);
    raster::Region scratch;
    BltCall c;
    c.dst = ToDeviceRect(*dc, lprc->left, lprc->top, lprc->right, lprc->bottom);
    c.brush = &b;
    c.rop3 = 0xF0;
    c.clip = DrawClip(*dc, scratch);
    bool ok = dc->device->Blt(c);
    // Only now, as b refers to the brush object until the transfer is done.
    if (temp)
        DeleteObject(temp);
    return ok ? 1 : 0;
}

// The sides are measured in logical units, so the frame grows with the scale: at three pixels to a
// unit it is three pixels thick.
PDAPI int WINAPI FrameRect(HDC hDC, const RECT *lprc, HBRUSH hbr)
{
    Guard g(GdiLock());
    DcObj *dc = Begin(hDC);
    if (!dc)
        return 0;
    if (!lprc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LogCall(*dc, "FrameRect(%d,%d,%d,%d,%p)", lprc->left, lprc->top, lprc->right, lprc->bottom, (void *)hbr);
    HBRUSH temp = nullptr;
    HBRUSH use = BrushArg(hbr, temp);
    if (!Get<BrushObj>(use, Kind::Brush)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const RECT &r = *lprc;
    if (r.right <= r.left || r.bottom <= r.top)
        return 1;
    // Sides one logical unit wide, each pixel once.
    RECTL sides[4] = {ToDeviceRect(*dc, r.left, r.top, r.right, r.top + 1),
                      ToDeviceRect(*dc, r.left, r.bottom - 1, r.right, r.bottom),
                      ToDeviceRect(*dc, r.left, r.top, r.left + 1, r.bottom),
                      ToDeviceRect(*dc, r.right - 1, r.top, r.right, r.bottom)};
    // The sides overlap at the corners; joined in one region, those pixels are painted once.
    raster::Region frame(sides, 4);
    BrushUse b = MakeBrushUse(*dc, use);
    raster::Region scratch;
    bool ok = dc->device->FillRegion(frame, b, 0xF0, DrawClip(*dc, scratch));
    if (temp)
        DeleteObject(temp);
    return ok ? 1 : 0;
}

PDAPI BOOL WINAPI DrawFocusRect(HDC hDC, const RECT *lprc)
{
    Guard g(GdiLock());
    DcObj *dc = Begin(hDC);
    if (!dc)
        return FALSE;
    if (!lprc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LogCall(*dc, "DrawFocusRect(%d,%d,%d,%d)", lprc->left, lprc->top, lprc->right, lprc->bottom);
    // The box is converted first and the sides are cut in device pixels, so the frame stays one
    // pixel thick at any scale.
    RECTL d = ToDeviceRect(*dc, lprc->left, lprc->top, lprc->right, lprc->bottom);
    if (d.right <= d.left || d.bottom <= d.top)
        return TRUE;
    // A one-pixel frame inverted through a checkerboard of every other pixel,
    // so that drawing it twice restores the pixels.
    static BrushObj *dots = [] {
        // Built on the first call and kept for the life of the process. It is never added to the
        // handle table, so no DeleteObject can reach it.
        BrushObj *b = new BrushObj;
        b->style = BS_DIBPATTERNPT;
        b->pattern.Create(2, 2, raster::Format::Bgr24());
        // The two set pixels lie on the diagonal, so the repeated 2x2 tile makes a checkerboard.
        raster::SetPixelValue(b->pattern.view, 0, 0, 0xFFFFFF);
        raster::SetPixelValue(b->pattern.view, 1, 1, 0xFFFFFF);
        return b;
    }();
    RECTL sides[4] = {{d.left, d.top, d.right, d.top + 1},
                      {d.left, d.bottom - 1, d.right, d.bottom},
                      {d.left, d.top, d.left + 1, d.bottom},
                      {d.right - 1, d.top, d.right, d.bottom}};
    // One region rather than four fills: a corner inverted twice would come back unchanged, as
    // would a whole box one pixel wide, whose left and right sides are the same column.
    raster::Region frame(sides, 4);
    // The null brush only fetches the DC's colours; the shared pattern is put in its place.
    BrushUse b = MakeBrushUse(*dc, nullptr);
    b.brush = dots;
    // A fixed origin instead of the DC's brush origin, so that a second call hits the same pixels
    // even if the brush origin changed in between.
    b.origin = POINT{0, 0};
    raster::Region scratch;
    return dc->device->FillRegion(frame, b, 0x5A, DrawClip(*dc, scratch)) ? TRUE : FALSE;
}
