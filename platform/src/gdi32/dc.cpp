// Device contexts: creation and deletion, the display, saved states,
// attributes, object selection, device capabilities and the call log.
#include "gdi32/gdiinternal.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace gdi {

// ---- the display ------------------------------------------------------------------

namespace {

// Creates, changes and deletes device contexts, and turns their stored state into the colours,
// pens, brushes, coordinates and clip that drawing needs. API calls resolve a handle with LookupDC
// under the GDI lock and work on the DcState found there. Setters store logical values, which are
// converted to device form only when something is drawn. Objects selected into a current or saved
// state are held by it, so selecting, saving, restoring and deleting must keep holds and releases
// paired. Display DCs share one device over a screen bitmap made on first use, while a memory DC's
// device points at the surface view inside the DC itself.
int g_dispW = 1920, g_dispH = 1080, g_dispBpp = 32;

// Overrides both sources of state that the base drawing code asks for, so the empty caps and null
// surface given to the base constructor are not what callers see. Since each call asks again, a
// display reset shows up in existing display DCs at once.
class DisplayDevice_ : public RasterDevice {
public:
    DisplayDevice_() : RasterDevice(DeviceCaps(), nullptr) {}
    const DeviceCaps &Caps() const override { return DisplayCaps(); }
    const raster::Bitmap *Surface() const override { return &ScreenBitmap().view; }
};

DeviceCaps MakeDisplayCaps()
{
    DeviceCaps c;
    c.technology = DT_RASDISPLAY;
    c.horzRes = g_dispW;
    c.vertRes = g_dispH;
    // Millimetres at 96 pixels an inch, rounded.
    c.horzSize = (int)((g_dispW * 254 + 480) / 960);
    // With the default height of 1080 this is (274320 + 480) / 960 = 286 after the integer
    // division; the added 480 is half the divisor and does the rounding.
    c.vertSize = (int)((g_dispH * 254 + 480) / 960);
    c.bitsPixel = g_dispBpp;
    c.planes = 1;
    c.logPixelsX = c.logPixelsY = 96;
    // Depths of 8 bits or less are treated as palette devices. This one flag drives the colour
    // count, palette size, colour resolution and RC_PALETTE together, so the caps cannot
    // contradict each other.
    bool pal = g_dispBpp <= 8;
    c.numColors = pal ? 20 : -1;
    c.sizePalette = pal ? 256 : 0;
    c.numReserved = 20;
    c.colorRes = pal ? 18 : 24;
    c.rasterCaps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
                   RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB | RC_OP_DX_OUTPUT | (pal ? RC_PALETTE : 0);
    return c;
}

DeviceCaps &CapsStore()
{
    // Built from the display globals on first use and not deleted, so references handed out by
    // DisplayCaps stay valid even during static destruction. ResetDisplay assigns into this same
    // object.
    static DeviceCaps *c = new DeviceCaps(MakeDisplayCaps());
    return *c;
}

raster::BitmapStore *g_screen;

}  // namespace

const DeviceCaps &DisplayCaps()
{
    return CapsStore();
}

raster::Palette &SystemPalette()
{
    // One palette object serves the whole process. Indexed screen bitmaps store its address, which
    // is why ResetDisplay replaces the colours inside it and not the object.
    static raster::Palette *p = [] {
        raster::Palette *q = new raster::Palette;
        q->colors = Colors256();
        return q;
    }();
    return *p;
}

// Makes the screen bitmap on first call, using the display globals of that moment. ResetDisplay
// calls this while it already holds the GDI lock, so the lock has to allow the same thread to take
// it again.
raster::BitmapStore &ScreenBitmap()
{
    Guard g(GdiLock());
    if (!g_screen) {
        g_screen = new raster::BitmapStore;
        raster::Format f = g_dispBpp <= 8 ? raster::Format::Indexed(8) : raster::Format::Default(g_dispBpp);
        // If the full-size bitmap cannot be created, a 1 by 1 bitmap of the same format is tried,
        // so that callers still have a surface to work with.
        if (!g_screen->Create(g_dispW, g_dispH, f, true))
            g_screen->Create(1, 1, f, true);
        if (f.IsIndexed())
            g_screen->view.palette = &SystemPalette();
        // The desktop starts white.
        raster::Brush white;
        // White must be encoded after the palette is attached, because on an indexed format the
        // pixel value is looked up in that palette. The 0xF0 raster operation copies the brush to
        // the destination.
        white.color = raster::EncodeRgb(f, g_screen->view.palette, 0xFFFFFF);
        RECTL all = g_screen->view.Bounds();
        raster::FillRects(g_screen->view, &all, 1, white, 0xF0, nullptr);
    }
    return *g_screen;
}

// Changes the display size and depth, and clears an existing screen to white in the process. An
// unsupported size or depth is ignored without an error, and the current display stays as it was.
void ResetDisplay(int width, int height, int bpp)
{
    Guard g(GdiLock());
    if (width <= 0 || height <= 0 || (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return;
    // The globals come first: MakeDisplayCaps and ScreenBitmap both read them, so rebuilding
    // either one earlier would bring back the old mode.
    g_dispW = width;
    g_dispH = height;
    g_dispBpp = bpp;
    CapsStore() = MakeDisplayCaps();
    SystemPalette().colors = Colors256();
    if (g_screen) {
        // The same store object: devices keep pointing at its view.
        g_screen->Reset();
        // Clearing g_screen makes ScreenBitmap build a second store for the new mode. Its contents
        // are then moved into the old store, the emptied second one is deleted, and g_screen
        // points at the old address again.
        raster::BitmapStore *s = g_screen;
        g_screen = nullptr;
        raster::BitmapStore &fresh = ScreenBitmap();
        *s = std::move(fresh);
        if (s->view.format.IsIndexed())
            s->view.palette = &SystemPalette();
        delete g_screen;
        g_screen = s;
    }
}

// All display DCs get this one shared device, which holds no picture of its own but reaches the
// common screen bitmap.
std::shared_ptr<Device> DisplayDevice()
{
    static std::shared_ptr<Device> *d = new std::shared_ptr<Device>(std::make_shared<DisplayDevice_>());
    return *d;
}

// Gives null for direct-colour surfaces as well as when there is no surface, so a null result does
// not by itself mean that drawing is impossible.
const raster::Palette *RasterDevice::ColorTable() const
{
    const raster::Bitmap *s = Surface();
    return (s && s->format.IsIndexed()) ? s->palette : nullptr;
}

// ---- lookups and the call log ---------------------------------------------------------

DcObj *LookupDC(HDC hdc)
{
    // The kind is checked too, so a live handle of another object type fails just like a stale
    // one, with ERROR_INVALID_HANDLE set. Callers therefore only need to return their own failure
    // value.
    DcObj *dc = Get<DcObj>(hdc, Kind::DC);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

// Formats into a fixed buffer, where vsnprintf cuts text beyond kLogLineMax characters; the extra
// byte is for the terminator. LogLine then stores the result.
void LogCall(DcObj &dc, const char *fmt, ...)
{
    char buf[kLogLineMax + 1];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    LogLine(dc, buf);
}

void LogLine(DcObj &dc, std::string line)
{
    // Lines from LogCall already fit. This cut is for longer strings passed to LogLine directly.
    if (line.size() > kLogLineMax)
        line.resize(kLogLineMax);
    // A long-running DC keeps its latest calls, dropping one old call for
    // each new one (never a pause to drop many at once).
    if (dc.log.size() >= 16384)
        dc.log.pop_front();
    dc.log.push_back(std::move(line));
}

// ---- colours, brushes, pens ------------------------------------------------------------

namespace {

const PaletteObj *DcPalette(const DcObj &dc)
{
    // A palette handle that no longer resolves falls back to the stock palette, so colour lookups
    // still have entries to work with.
    const PaletteObj *p = Get<PaletteObj>(dc.st.palette, Kind::Palette);
    if (!p)
        p = static_cast<const PaletteObj *>(StockObject(DEFAULT_PALETTE));
    return p;
}

raster::Rgb EntryRgb(const PALETTEENTRY &e)
{
    return raster::RgbOf(e.peRed, e.peGreen, e.peBlue);
}

}  // namespace

// Turns a COLORREF into the RGB to draw, choosing by its top byte. Value 1 makes the low 16 bits
// an index into the DC's palette, and value 2 asks for the nearest palette entry. For other values
// the top byte is dropped and the low 24 bits are used as they are.
raster::Rgb ResolveColor(const DcObj &dc, COLORREF c)
{
    uint32_t flags = c >> 24;
    if (flags == 1) {  // PALETTEINDEX
        const PaletteObj *p = DcPalette(dc);
        size_t i = c & 0xFFFF;
        if (!p || p->entries.empty())
            return 0;
        // An index past the end uses entry 0: with 20 entries, index 19 is used as given and index
        // 20 gives the first colour.
        return EntryRgb(p->entries[i < p->entries.size() ? i : 0]);
    }
    raster::Rgb rgb = raster::RgbFromColorref(c & 0xFFFFFF);
    // Matching to the palette happens only where the device has one. On a true-colour device the
    // same value keeps its exact RGB.
    if (flags == 2 && dc.device && dc.device->Caps().sizePalette > 0) {  // PALETTERGB on a palette device
        const PaletteObj *p = DcPalette(dc);
        if (p && !p->entries.empty()) {
            raster::Palette pal;
            for (const PALETTEENTRY &e : p->entries)
                pal.colors.push_back(EntryRgb(e));
            return pal.colors[pal.Nearest(rgb)];
        }
    }
    return rgb;
}

BrushUse MakeBrushUse(DcObj &dc, HBRUSH hbr)
{
    BrushUse u;
    const BrushObj *b = Get<BrushObj>(hbr, Kind::Brush);
    // Leaves before the brush pointer is set. RealizeBrush reports a use without a brush as none,
    // and drawing with it then succeeds without touching a pixel.
    if (!b || b->style == BS_NULL)
        return u;
    u.brush = b;
    u.color = ResolveColor(dc, b->color);
    u.textColor = ResolveColor(dc, dc.st.textColor);
    u.bkColor = ResolveColor(dc, dc.st.bkColor);
    u.opaque = dc.st.bkMode == OPAQUE;
    // The brush origin is kept relative to the DC and shifted by the DC's own origin here. With a
    // brush origin of 3 and a DC origin of 100, the pattern is anchored at device position 103.
    u.origin = POINT{dc.st.brushOrg.x + dc.dcOrg.x, dc.st.brushOrg.y + dc.dcOrg.y};
    if (b->palColors) {
        const PaletteObj *p = DcPalette(dc);
        // The pattern holds palette indexes, not colours, so they are looked up in the palette
        // that this DC has now. An index out of range takes entry 0, as in ResolveColor.
        for (WORD i : b->palIndexes)
            u.patternColors.push_back(p && !p->entries.empty() ? EntryRgb(p->entries[i < p->entries.size() ? i : 0])
                                                               : 0);
    }
    return u;
}

// Turns the selected pen into what the raster core strokes with. A missing or PS_NULL pen sets the
// null flag, which StrokePath treats as success with nothing drawn.
PenUse MakePenUse(DcObj &dc)
{
    PenUse u;
    const PenObj *p = static_cast<const PenObj *>(Lookup(dc.st.pen));
    if (!p || (p->kind != Kind::Pen && p->kind != Kind::ExtPen) || (p->style & PS_STYLE_MASK) == PS_NULL) {
        u.null = true;
        return u;
    }
    u.style = p->style;
    Xf x = DeviceXform(dc);
    // The square root of the determinant's size is the mean scale of the transform: 2 across and 8
    // down gives 4. Rotation and mirroring do not change it.
    double scale = std::sqrt(std::fabs(x.m11 * x.m22 - x.m12 * x.m21));
    DWORD st = p->style & PS_STYLE_MASK;
    // An extended pen states its type, while a plain pen is judged by its width on the device.
    // Width 1 at scale 1 is below 1.5 and stays cosmetic; at scale 2 it reaches 2 and becomes
    // geometric. A plain pen of width 0 is cosmetic at any scale.
    bool geometric = p->ext ? (p->style & PS_TYPE_MASK) == PS_GEOMETRIC : p->width * scale >= 1.5;
    raster::Pen &pen = u.pen;
    if (geometric) {
        pen.cosmetic = false;
        // The width stays in logical units, with 0 raised to 1, because the matrix copied below
        // carries the scaling. Multiplying by the scale here would apply it twice.
        pen.width = p->width ? (double)p->width : 1.0;
        pen.m11 = x.m11;
        pen.m12 = x.m12;
        pen.m21 = x.m21;
        pen.m22 = x.m22;
        // Only extended pens set caps, joins and dashes here, so a plain pen that has become
        // geometric gets no dash pattern.
        if (p->ext) {
            DWORD cap = p->style & PS_ENDCAP_MASK, join = p->style & PS_JOIN_MASK;
            pen.cap = cap == PS_ENDCAP_SQUARE ? raster::LineCap::Square
                                              : cap == PS_ENDCAP_FLAT ? raster::LineCap::Flat : raster::LineCap::Round;
            pen.join = join == PS_JOIN_BEVEL ? raster::LineJoin::Bevel
                                             : join == PS_JOIN_MITER ? raster::LineJoin::Miter : raster::LineJoin::Round;
            // Dash lengths grow with the pen: at width 5, PS_DASH gives a 15-unit dash and a
            // 5-unit gap. PS_USERSTYLE lengths are taken as given, without this factor.
            double w = pen.width;
            switch (st) {
            case PS_DASH: pen.dashes = {3 * w, w}; break;
            case PS_DOT: pen.dashes = {w, w}; break;
            case PS_DASHDOT: pen.dashes = {3 * w, w, w, w}; break;
            case PS_DASHDOTDOT: pen.dashes = {3 * w, w, w, w, w, w}; break;
            case PS_USERSTYLE:
                for (DWORD e : p->userStyle)
                    pen.dashes.push_back((double)e);
                break;
            default: break;
            }
        }
    } else {
        // Cosmetic pens get fixed dash lengths and no matrix, so their pattern does not grow with
        // the mapping.
        pen.cosmetic = true;
        switch (st) {
        case PS_DASH: pen.dashes = {18, 6}; break;
        case PS_DOT: pen.dashes = {3, 3}; break;
        case PS_DASHDOT: pen.dashes = {9, 6, 3, 6}; break;
        case PS_DASHDOTDOT: pen.dashes = {9, 3, 3, 3, 3, 3}; break;
        case PS_ALTERNATE: pen.dashes = {1, 1}; break;
        case PS_USERSTYLE:
            for (DWORD e : p->userStyle)
                pen.dashes.push_back((double)e);
            break;
        default: break;
        }
    }
    u.color = ResolveColor(dc, p->color);
    u.bkColor = ResolveColor(dc, dc.st.bkColor);
    u.opaque = dc.st.bkMode == OPAQUE;
    return u;
}

// ---- coordinates -------------------------------------------------------------------------

Xf Xf::Then(const Xf &o) const
{
    // The result applies this transform first and then o, so the order matters: this one's offset
    // is scaled and rotated by o before o's own offset is added.
    Xf r;
    r.m11 = m11 * o.m11 + m12 * o.m21;
    r.m12 = m11 * o.m12 + m12 * o.m22;
    r.m21 = m21 * o.m11 + m22 * o.m21;
    r.m22 = m21 * o.m12 + m22 * o.m22;
    r.dx = dx * o.m11 + dy * o.m21 + o.dx;
    r.dy = dx * o.m12 + dy * o.m22 + o.dy;
    return r;
}

// Returns false and leaves out untouched when the matrix is singular or its determinant is not
// finite. The output must be a different object from the one being inverted, since members are
// written while the originals are still being read.
bool Xf::Invert(Xf &out) const
{
    double det = m11 * m22 - m12 * m21;
    if (det == 0 || !std::isfinite(det))
        return false;
    out.m11 = m22 / det;
    out.m12 = -m12 / det;
    out.m21 = -m21 / det;
    out.m22 = m11 / det;
    // The offset uses the inverted coefficients just stored, so these two lines must follow the
    // four above.
    out.dx = -(dx * out.m11 + dy * out.m21);
    out.dy = -(dx * out.m12 + dy * out.m22);
    return true;
}

// Builds the full logical-to-device mapping: world transform first, then window to viewport, then
// the DC's origin. With window extent 100, viewport extent 200, window origin 10, viewport origin
// 5 and no DC origin, the scale is 2 and the offset -15, so logical 10 lands on 5, the viewport
// origin.
Xf DeviceXform(const DcObj &dc)
{
    const DcState &s = dc.st;
    double sx = (double)s.vpExt.cx / s.wndExt.cx, sy = (double)s.vpExt.cy / s.wndExt.cy;
    Xf page;
    page.m11 = sx;
    page.m22 = sy;
    page.dx = -s.wndOrg.x * sx + s.vpOrg.x + dc.dcOrg.x;
    page.dy = -s.wndOrg.y * sy + s.vpOrg.y + dc.dcOrg.y;
    return s.world.Then(page);
}

namespace {

// Device coordinates are kept within +-2^26 pixels: far beyond any surface,
// and so small that their 28.4 forms, sums and differences, and sizes
// computed from them stay within 32 bits.
const double kDeviceLimit = 67108864.0;

double Safe(double v)
{
    // Only NaN differs from itself. It has to be caught before the clamp, which handles infinities
    // but gives no dependable result for NaN.
    if (!(v == v))
        return 0;
    return std::max(-kDeviceLimit, std::min(kDeviceLimit, v));
}

LONG RoundL(double v)
{
    // Halves round towards positive infinity: 2.5 gives 3 and -2.5 gives -2. Adjacent shapes
    // therefore round a shared edge the same way on both sides of zero.
    return (LONG)std::floor(Safe(v) + 0.5);
}

}  // namespace

POINT ToDevice(const DcObj &dc, double x, double y)
{
    double ox, oy;
    DeviceXform(dc).Apply(x, y, ox, oy);
    return POINT{RoundL(ox), RoundL(oy)};
}

raster::PointFx ToDeviceFx(const DcObj &dc, double x, double y)
{
    double ox, oy;
    DeviceXform(dc).Apply(x, y, ox, oy);
    // Keeps sixteenths of a pixel, so 1.5 becomes 24. Clamping comes before the multiplication,
    // which limits the result to 2^30 and keeps the cast in range.
    auto fx = [](double v) { return (FIX)std::floor(Safe(v) * 16 + 0.5); };
    return raster::PointFx{fx(ox), fx(oy)};
}

RECTL ToDeviceRect(const DcObj &dc, int l, int t, int r, int b)
{
    // All four corners are mapped because a rotation or shear can make any of them the extreme
    // one. The result is their bounding box, and it is ordered even when an axis is mirrored or
    // the input corners are swapped.
    POINT p[4] = {ToDevice(dc, l, t), ToDevice(dc, r, t), ToDevice(dc, r, b), ToDevice(dc, l, b)};
    RECTL out{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const POINT &q : p) {
        out.left = std::min(out.left, q.x);
        out.top = std::min(out.top, q.y);
        out.right = std::max(out.right, q.x);
        out.bottom = std::max(out.bottom, q.y);
    }
    return out;
}

// Intersects the surface bounds with the DC's own clip and its visible region, where these are
// present. The result lives in the caller's scratch region, so the returned pointer is good only
// as long as scratch is, and earlier contents of scratch are replaced.
const raster::Region *DrawClip(DcObj &dc, raster::Region &scratch)
{
    const raster::Bitmap *s = dc.device ? dc.device->Surface() : nullptr;
    RECTL bounds = s ? s->Bounds() : RECTL{0, 0, dc.device->Caps().horzRes, dc.device->Caps().vertRes};
    scratch.SetRect(bounds);
    if (dc.st.hasClip)
        scratch.Intersect(dc.st.clip);
    if (dc.hasVis)
        scratch.Intersect(dc.vis);
    return &scratch;
}

// ---- creation --------------------------------------------------------------------------

namespace {

void InitState(DcObj &dc, HDC self)
{
    dc.st = DcState();
    dc.st.pen = (HPEN)StockObject(BLACK_PEN)->handle;
    dc.st.brush = (HBRUSH)StockObject(WHITE_BRUSH)->handle;
    dc.st.font = (HFONT)StockObject(SYSTEM_FONT)->handle;
    dc.st.palette = (HPALETTE)StockObject(DEFAULT_PALETTE)->handle;
    // The new state holds its stock objects just like selected ones, so that ReleaseState can
    // later treat all handles alike.
    Hold(dc.st.pen);
    Hold(dc.st.brush);
    Hold(dc.st.font);
    Hold(dc.st.palette);
    // Only a memory DC starts with a bitmap selected. Its surface view must describe that bitmap
    // from the start, since the device draws through it.
    if (dc.dcKind == DcKind::Memory) {
        BitmapObj *bm = DefaultBitmap();
        dc.st.bitmap = (HBITMAP)bm->handle;
        Hold(dc.st.bitmap);
        dc.surface = bm->View();
    }
}

void HoldState(const DcState &s)
{
    Hold(s.pen);
    Hold(s.brush);
    Hold(s.font);
    Hold(s.bitmap);
    Hold(s.palette);
}

void ReleaseState(const DcState &s)
{
    Release(s.pen);
    Release(s.brush);
    Release(s.font);
    Release(s.bitmap);
    Release(s.palette);
}

PrinterDcFactory g_printerDcFactory = nullptr;

}  // namespace

bool IsDisplayName(LPCWSTR s)
{
    static const char name[] = "DISPLAY";
    if (!s)
        return false;
    // Compares without regard to ASCII case and stops at the first difference. A shorter string
    // differs at its terminator, so nothing beyond its end is read. The final test rejects longer
    // names such as DISPLAY1.
    for (int i = 0; i < 7; ++i) {
        WCHAR c = s[i];
        if (c >= 'a' && c <= 'z')
            c = (WCHAR)(c - 32);
        if (c != (WCHAR)name[i])
            return false;
    }
    return s[7] == 0;
}

void SetPrinterDcFactory(PrinterDcFactory f)
{
    Guard g(GdiLock());
    g_printerDcFactory = f;
}

HDC NewDC(DcKind kind, std::shared_ptr<Device> device)
{
    auto dc = std::make_unique<DcObj>();
    dc->kind = Kind::DC;
    dc->dcKind = kind;
    DcObj *raw = dc.get();
    raw->device = std::move(device);
    // InitState looks at dcKind to decide on the default bitmap, so the kind must be set by now.
    InitState(*raw, nullptr);
    HDC h = (HDC)AddObject(std::move(dc));
    if (!h)
        return nullptr;
    return h;
}

}  // namespace gdi

using namespace gdi;

PDAPI HDC WINAPI CreateCompatibleDC(HDC hdc)
{
    Guard g(GdiLock());
    DeviceCaps caps = DisplayCaps();
    if (hdc) {
        DcObj *ref = LookupDC(hdc);
        if (!ref)
            return nullptr;
        // Copies the reference DC's caps. Its depth later decides which bitmaps SelectObject
        // accepts, even though the new DC starts with the default bitmap.
        caps = ref->device->Caps();
    }
    auto dev = std::make_shared<RasterDevice>(caps, nullptr);
    HDC h = NewDC(DcKind::Memory, dev);
    if (!h)
        return nullptr;
    DcObj *dc = LookupDC(h);
    // The surface lives inside the DC object, so its address is known only after NewDC. The device
    // keeps this pointer, and SelectObject and RestoreDC assign a new view in place for it to
    // follow.
    dev->SetSurface(&dc->surface);
    LogCall(*dc, "CreateCompatibleDC(%p)", (void *)hdc);
    return h;
}

PDAPI HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const DEVMODEW *pdm)
{
    Guard g(GdiLock());
    // The device name counts only when no driver name is given. Other requests go to the printer
    // factory if one is set, and it runs with the GDI lock held.
    if (IsDisplayName(pwszDriver) || (!pwszDriver && IsDisplayName(pwszDevice))) {
        HDC h = NewDC(DcKind::Display, DisplayDevice());
        if (DcObj *dc = LookupDC(h))
            LogCall(*dc, "CreateDCW(DISPLAY)");
        return h;
    }
    if (g_printerDcFactory)
        return g_printerDcFactory(pwszDriver, pwszDevice, pszPort, pdm);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

PDAPI BOOL WINAPI DeleteDC(HDC hdc)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    // The hook runs first, while the DC still has its state and objects.
    if (const TextHooks &th = GetTextHooks(); th.dcDeleted)
        th.dcDeleted(*dc);
    // Frees the bitmap for selection into another DC. The owner test leaves alone a bitmap that is
    // marked as belonging elsewhere.
    if (BitmapObj *bm = Get<BitmapObj>(dc->st.bitmap, Kind::Bitmap))
        if (bm->selectedInto == hdc)
            bm->selectedInto = nullptr;
    ReleaseState(dc->st);
    // Saved levels took their own holds in SaveDC, so each level that was not restored has to be
    // released as well.
    for (const DcState &s : dc->saved)
        ReleaseState(s);
    if (dc->device)
        dc->device->Close();
    RemoveObject(hdc);
    return TRUE;
}

PDAPI int WINAPI SaveDC(HDC hdc)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->st);
    // The copy needs its own holds, because selecting something else later releases only the
    // current state's hold. The returned depth is also the level number that RestoreDC takes.
    HoldState(dc->st);
    LogCall(*dc, "SaveDC() = %d", (int)dc->saved.size());
    return (int)dc->saved.size();
}

PDAPI BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    int n = (int)dc->saved.size();
    // Positive values name a level and negative ones count back from the newest. With three saved
    // states, -1 gives level 3 and -3 gives level 1. Zero is refused outright.
    int level = nSavedDC > 0 ? nSavedDC : n + 1 + nSavedDC;
    if (nSavedDC == 0 || level < 1 || level > n) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcState &target = dc->saved[(size_t)level - 1];
    BitmapObj *oldBm = Get<BitmapObj>(dc->st.bitmap, Kind::Bitmap);
    BitmapObj *newBm = Get<BitmapObj>(target.bitmap, Kind::Bitmap);
    // This test comes before any change, so a refused restore leaves the DC and its saved states
    // as they were. A bitmap can belong to another DC by now because saving does not keep it
    // marked as selected.
    if (newBm && !newBm->stock && newBm->selectedInto && newBm->selectedInto != hdc)
        return FALSE;  // the saved bitmap went into another DC meanwhile
    if (oldBm && oldBm != newBm && oldBm->selectedInto == hdc)
        oldBm->selectedInto = nullptr;
    if (newBm && !newBm->stock)
        newBm->selectedInto = hdc;
    // The current handles must be released before the assignment overwrites them.
    ReleaseState(dc->st);
    dc->st = target;  // the saved copy's holds pass to the current state
    // Levels newer than the restored one are discarded and give up their holds. The restored level
    // is removed too but not released, since its holds are now the current state's.
    for (size_t i = (size_t)level; i < dc->saved.size(); ++i)
        ReleaseState(dc->saved[i]);
    dc->saved.resize((size_t)level - 1);
    // Restoring the handle alone would leave the device drawing into the previously selected
    // bitmap, so the view is refreshed as well.
    if (dc->dcKind == DcKind::Memory)
        dc->surface = newBm ? newBm->View() : DefaultBitmap()->View();
    if (const TextHooks &th = GetTextHooks(); th.fontSelected)
        th.fontSelected(*dc);
    LogCall(*dc, "RestoreDC(%d)", nSavedDC);
    return TRUE;
}

PDAPI int WINAPI GetDeviceCaps(HDC hdc, int index)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return 0;
    const DeviceCaps &c = dc->device->Caps();
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return c.technology;
    case HORZSIZE: return c.horzSize;
    case VERTSIZE: return c.vertSize;
    case HORZRES: return c.horzRes;
    case VERTRES: return c.vertRes;
    case BITSPIXEL: return c.bitsPixel;
    case PLANES: return c.planes;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case NUMCOLORS: return c.numColors;
    case PDEVICESIZE: return 0;
    case CURVECAPS:
        return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_WIDESTYLED | CC_INTERIORS |
               CC_ROUNDRECT;
    case LINECAPS:
        return LC_POLYLINE | LC_MARKER | LC_POLYMARKER | LC_WIDE | LC_STYLED | LC_WIDESTYLED | LC_INTERIORS;
    case POLYGONALCAPS:
        return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED | PC_WIDESTYLED |
               PC_INTERIORS | PC_POLYPOLYGON | PC_PATHS;
    case TEXTCAPS: return 0;
    case CLIPCAPS: return CP_RECTANGLE | CP_REGION;
    case RASTERCAPS: return c.rasterCaps;
    case ASPECTX: return c.aspectX;
    case ASPECTY: return c.aspectY;
    case ASPECTXY: return c.aspectXY;
    case LOGPIXELSX: return c.logPixelsX;
    case LOGPIXELSY: return c.logPixelsY;
    case SIZEPALETTE: return c.sizePalette;
    case NUMRESERVED: return c.numReserved;
    case COLORRES: return c.colorRes;
    case PHYSICALWIDTH: return c.physWidth;
    case PHYSICALHEIGHT: return c.physHeight;
    case PHYSICALOFFSETX: return c.physOffsetX;
    case PHYSICALOFFSETY: return c.physOffsetY;
    // The refresh rate and desktop size are reported by technology, so a memory DC made from the
    // display answers like the display, and other devices give 0.
    case VREFRESH: return c.technology == DT_RASDISPLAY ? 60 : 0;
    case DESKTOPHORZRES: return c.technology == DT_RASDISPLAY ? c.horzRes : 0;
    case DESKTOPVERTRES: return c.technology == DT_RASDISPLAY ? c.vertRes : 0;
    case BLTALIGNMENT: return 0;
    default: return 0;
    }
}

// ---- attributes --------------------------------------------------------------------------

namespace {

// Sets an int attribute in [lo, hi]; returns the old value, 0 on failure.
int SetAttr(HDC hdc, int DcState::*field, int v, int lo, int hi, const char *name)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return 0;
    // Checked before the write, so a refused value leaves the attribute unchanged. The ranges used
    // below all begin at 1, which keeps 0 free to mean failure.
    if (v < lo || v > hi) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = dc->st.*field;
    dc->st.*field = v;
    LogCall(*dc, "%s(%d)", name, v);
    return old;
}

int GetAttr(HDC hdc, int DcState::*field)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    return dc ? dc->st.*field : 0;
}

COLORREF SetColorAttr(HDC hdc, COLORREF DcState::*field, COLORREF c, const char *name)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF old = dc->st.*field;
    // The value is stored with its top byte and resolved only when drawing, so an indexed colour
    // follows the palette selected at that time.
    dc->st.*field = c;
    LogCall(*dc, "%s(0x%08X)", name, (unsigned)c);
    return old;
}

COLORREF GetColorAttr(HDC hdc, COLORREF DcState::*field)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    return dc ? dc->st.*field : CLR_INVALID;
}

}  // namespace

PDAPI int WINAPI SetBkMode(HDC hdc, int mode) { return SetAttr(hdc, &DcState::bkMode, mode, TRANSPARENT, OPAQUE, "SetBkMode"); }
PDAPI int WINAPI GetBkMode(HDC hdc) { return GetAttr(hdc, &DcState::bkMode); }
PDAPI int WINAPI SetROP2(HDC hdc, int rop2) { return SetAttr(hdc, &DcState::rop2, rop2, R2_BLACK, R2_WHITE, "SetROP2"); }
PDAPI int WINAPI GetROP2(HDC hdc) { return GetAttr(hdc, &DcState::rop2); }
PDAPI int WINAPI SetStretchBltMode(HDC hdc, int mode)
{
    return SetAttr(hdc, &DcState::stretchMode, mode, BLACKONWHITE, HALFTONE, "SetStretchBltMode");
}
PDAPI int WINAPI GetStretchBltMode(HDC hdc) { return GetAttr(hdc, &DcState::stretchMode); }
PDAPI int WINAPI SetPolyFillMode(HDC hdc, int mode)
{
    return SetAttr(hdc, &DcState::polyFillMode, mode, ALTERNATE, WINDING, "SetPolyFillMode");
}
PDAPI int WINAPI GetPolyFillMode(HDC hdc) { return GetAttr(hdc, &DcState::polyFillMode); }
PDAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF c) { return SetColorAttr(hdc, &DcState::bkColor, c, "SetBkColor"); }
PDAPI COLORREF WINAPI GetBkColor(HDC hdc) { return GetColorAttr(hdc, &DcState::bkColor); }
PDAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF c) { return SetColorAttr(hdc, &DcState::textColor, c, "SetTextColor"); }
PDAPI COLORREF WINAPI GetTextColor(HDC hdc) { return GetColorAttr(hdc, &DcState::textColor); }

PDAPI BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->st.brushOrg;
    dc->st.brushOrg = POINT{x, y};
    LogCall(*dc, "SetBrushOrgEx(%d,%d)", x, y);
    return TRUE;
}

PDAPI BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc || !lppt)
        return FALSE;
    *lppt = dc->st.brushOrg;
    return TRUE;
}

// ---- selection -------------------------------------------------------------------------------

namespace {

// A bitmap fits a memory DC when it is monochrome, a DIB section, or of the
// device's depth.
bool BitmapFits(const DcObj &dc, const BitmapObj &bm)
{
    return bm.dib || bm.View().format.bpp == 1 || bm.View().format.bpp == dc.device->Caps().bitsPixel;
}

}  // namespace

PDAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return nullptr;
    Object *o = Lookup(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ old = nullptr;
    switch (o->kind) {
    case Kind::Pen:
    case Kind::ExtPen:
        old = dc->st.pen;
        dc->st.pen = (HPEN)h;
        break;
    case Kind::Brush:
        old = dc->st.brush;
        dc->st.brush = (HBRUSH)h;
        break;
    case Kind::Font:
        old = dc->st.font;
        dc->st.font = (HFONT)h;
        break;
    case Kind::Bitmap: {
        BitmapObj *bm = static_cast<BitmapObj *>(o);
        // Bitmaps go only into memory DCs, and one that is not stock can be in just one DC at a
        // time. Selecting it again into the same DC is allowed. A refusal happens before any state
        // changes.
        if (dc->dcKind != DcKind::Memory || !BitmapFits(*dc, *bm) ||
            (!bm->stock && bm->selectedInto && bm->selectedInto != hdc)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        old = dc->st.bitmap;
        // The outgoing bitmap is unmarked so that another DC can take it, except when the same
        // bitmap is being selected again.
        if (BitmapObj *ob = Get<BitmapObj>(old, Kind::Bitmap))
            if (ob != bm && ob->selectedInto == hdc)
                ob->selectedInto = nullptr;
        if (!bm->stock)
            bm->selectedInto = hdc;
        dc->st.bitmap = (HBITMAP)h;
        dc->surface = bm->View();
        break;
    }
    case Kind::Region: {
        // Regions return early: SelectClipRgn does the work and its result code is passed back in
        // place of an old handle, so no hold is taken here.
        int r = SelectClipRgn(hdc, (HRGN)h);
        return (HGDIOBJ)(intptr_t)r;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Reselecting the current object leaves its holds alone. Otherwise the new object is held and
    // the one that left the state is released, which keeps one hold for each selected handle.
    if (old != h) {
        Hold(h);
        Release(old);
    }
    if (o->kind == Kind::Font)
        if (const TextHooks &th = GetTextHooks(); th.fontSelected)
            th.fontSelected(*dc);
    LogCall(*dc, "SelectObject(%p)", h);
    return old;
}
