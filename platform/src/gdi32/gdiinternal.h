// Internal interfaces of gdi32: the handle table, the objects behind GDI
// handles, device contexts and the devices they draw on.
//
// Shared by the gdi32 sources, the text functions (fonts/) and the printer
// DCs: a DC turns logical coordinates into device coordinates, resolves its
// colours and clip, and hands device-space drawing to its Device.  Memory DCs
// and the display draw into a bitmap through the raster core
// (RasterDevice); a printer DC gets a Device of its own that passes the same
// calls to its driver.
//
// Locking: every exported function takes GdiLock() for its whole body; the
// objects below are only touched under it.  A printer DC lets go of it while
// its driver or printer-interface DLL runs (GdiUnlocked), so that documents
// printed on threads of one process render at once, as the system's spooler
// renders them; those modules call gdi32 and the engine back, which lock
// for themselves.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <deque>
#include <vector>

#include "raster/raster.h"

namespace gdi {

std::recursive_mutex &GdiLock();
// How many times this thread holds GdiLock.
int &GdiHolds();
// Holds GdiLock for a scope, counted.
class Guard {
public:
    explicit Guard(std::recursive_mutex &m) : m_(m)
    {
        m_.lock();
        ++GdiHolds();
    }
    ~Guard()
    {
        --GdiHolds();
        m_.unlock();
    }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;

private:
    std::recursive_mutex &m_;
};
// Lets go of every hold this thread has of GdiLock for a scope (a call out
// of gdi32 into a module that may call gdi32 back from other threads, or
// take the loader's lock) and takes them again after it.
class GdiUnlocked {
public:
    GdiUnlocked() : n_(GdiHolds())
    {
        GdiHolds() = 0;
        for (int i = 0; i < n_; ++i)
            GdiLock().unlock();
    }
    ~GdiUnlocked()
    {
        for (int i = 0; i < n_; ++i)
            GdiLock().lock();
        GdiHolds() = n_;
    }
    GdiUnlocked(const GdiUnlocked &) = delete;
    GdiUnlocked &operator=(const GdiUnlocked &) = delete;

private:
    int n_;
};

// ---- objects ------------------------------------------------------------------

// Kinds of handles; the values go into bits 16..22 of a handle.
enum class Kind : uint8_t {
    DC = 1,
    Region = 4,
    Bitmap = 5,
    Palette = 8,
    Font = 10,
    Brush = 16,
    Pen = 48,
    ExtPen = 80,
};

struct Object {
    virtual ~Object() = default;
    Kind kind = Kind::Brush;
    HGDIOBJ handle = nullptr;
    bool stock = false;
    // DCs (current selections and saved states) that hold this object; it
    // cannot be deleted while any does.
    int refs = 0;
    // GetObjectW: copies up to cb bytes of the object's record into pv and
    // returns the bytes copied, or the record's size when pv is null; 0 when
    // the object has no record.
    virtual int Record(int cb, void *pv) const { return 0; }
};

struct PenObj : Object {
    bool ext = false;          // made by ExtCreatePen (GetObjectW answers EXTLOGPEN)
    DWORD style = PS_SOLID;    // whole style word: style, end cap, join, type
    DWORD width = 0;           // logical units (geometric) or 0/1 (cosmetic)
    COLORREF color = 0;
    UINT brushStyle = BS_SOLID;
    ULONG_PTR hatch = 0;
    std::vector<DWORD> userStyle;
    int Record(int cb, void *pv) const override;
};

struct BrushObj : Object {
    UINT style = BS_SOLID;     // BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN, BS_DIBPATTERNPT
    COLORREF color = 0;
    ULONG_PTR hatch = 0;
    // BS_PATTERN / BS_DIBPATTERNPT: a private copy of the pattern.
    raster::BitmapStore pattern;
    bool monoPattern = false;  // a 1 bpp bitmap pattern drawn in the DC's text and background colours
    HBITMAP patternHandle = nullptr;  // what GetObjectW reports for BS_PATTERN
    bool palColors = false;    // DIB pattern whose colour table holds palette indexes
    std::vector<WORD> palIndexes;
    int Record(int cb, void *pv) const override;
};

struct PaletteObj : Object {
    std::vector<PALETTEENTRY> entries;
    int Record(int cb, void *pv) const override;
};

struct RegionObj : Object {
    raster::Region rgn;
};

struct BitmapObj : Object {
    raster::BitmapStore store;   // pixels (own memory) and colour table
    bool dib = false;            // a DIB section
    BITMAPINFOHEADER dibHeader = {};
    DWORD bitfields[3] = {0, 0, 0};
    HDC selectedInto = nullptr;  // a bitmap lives in one memory DC at a time
    // DDB rows are WORD-aligned (GetObjectW's bmWidthBytes); DIB rows DWORD-aligned.
    int Record(int cb, void *pv) const override;
    const raster::Bitmap &View() const { return store.view; }
};

// A font: the text functions derive from it and keep their realisation behind
// it.  The plain record serves stock fonts until the font service fills in.
struct FontObj : Object {
    LOGFONTW lf = {};
    int Record(int cb, void *pv) const override;
};

// The handle table.  Add takes ownership and returns the new handle (null
// when the table is full).  Get returns the live object of a handle of the
// kind (any kind when kind is null), null for a null, stale or foreign handle.
HGDIOBJ AddObject(std::unique_ptr<Object> obj);
Object *Lookup(HGDIOBJ h);
template <class T> T *Get(HGDIOBJ h, Kind k)
{
    Object *o = Lookup(h);
    return (o && o->kind == k) ? static_cast<T *>(o) : nullptr;
}
// Frees the handle (the object is destroyed).
void RemoveObject(HGDIOBJ h);
// Live objects of a kind (all kinds when kind is 0).
size_t LiveObjects(int kind);
// Whether a handle's value looks like one of ours of the kind (for stale
// handle errors).
Object *StockObject(int index);
// The 1x1 monochrome bitmap every memory DC starts with.
BitmapObj *DefaultBitmap();

struct DcObj;

// ---- DIBs ------------------------------------------------------------------------------

// A DIB as a BITMAPINFO describes it.
struct DibDesc {
    int32_t width = 0, height = 0;     // height positive
    bool topDown = false;
    raster::Format format;
    std::vector<raster::Rgb> colors;   // colour table (indexed, DIB_RGB_COLORS)
    std::vector<WORD> palIndexes;      // colour table as palette indexes (DIB_PAL_COLORS)
    bool palColors = false;
    size_t stride = 0;                 // bytes a row (DWORD-aligned)
    size_t headerBytes = 0;            // header, masks and colour table
    DWORD compression = BI_RGB;
    DWORD masks[3] = {0, 0, 0};        // BI_BITFIELDS
};
// Reads a BITMAPINFO (header, masks, colour table); false (ERROR_INVALID_PARAMETER)
// for what cannot be drawn: bad sizes, depths, compressions or usage.
bool ParseDib(const BITMAPINFO *bmi, UINT usage, DibDesc &out);
// A view of DIB bits laid out as d describes (rows DWORD-aligned, bottom-up
// unless d.topDown), lines rows of them.
raster::Bitmap DibView(const DibDesc &d, const void *bits, int32_t lines, const raster::Palette *pal);
// The colours of a DIB's colour table on this DC (palette indexes resolved).
std::vector<raster::Rgb> DibColors(const DcObj *dc, const DibDesc &d);

// ---- colour tables ------------------------------------------------------------------

// Colours of the default palettes: the 20 static colours (DEFAULT_PALETTE),
// the 16 of a 4 bpp device, the 256 of an 8 bpp one (static colours, a 6x6x6
// cube and greys).
const std::vector<raster::Rgb> &StaticColors();
const std::vector<raster::Rgb> &Colors16();
const std::vector<raster::Rgb> &Colors256();
// The default colour table of a depth (1: black and white).
std::vector<raster::Rgb> DefaultColors(int bpp);

// ---- devices -----------------------------------------------------------------------

struct DeviceCaps {
    int technology = DT_RASDISPLAY;
    int horzRes = 0, vertRes = 0;      // pixels
    int horzSize = 0, vertSize = 0;    // millimetres
    int bitsPixel = 32, planes = 1;
    int logPixelsX = 96, logPixelsY = 96;
    int physWidth = 0, physHeight = 0, physOffsetX = 0, physOffsetY = 0;
    int numColors = -1, sizePalette = 0, numReserved = 0, colorRes = 24;
    int rasterCaps = 0;
    int aspectX = 36, aspectY = 36, aspectXY = 51;
    bool rasterFonts = true;           // bitmap fonts can be drawn (a printer: its driver's TC_RA_ABLE)
};

// What a brush is drawn with: the brush and the DC's colours at the time.
struct BrushUse {
    const BrushObj *brush = nullptr;   // null: nothing is drawn
    raster::Rgb color = 0;             // the brush colour resolved for the DC (solid and hatch)
    raster::Rgb textColor = 0, bkColor = 0xFFFFFF;
    bool opaque = true;                // background mode OPAQUE (hatch backgrounds)
    POINT origin = {0, 0};             // brush origin, device pixels
    std::vector<raster::Rgb> patternColors;  // resolved colours of a palette-index DIB pattern
};

// What a line is drawn with.
struct PenUse {
    raster::Pen pen;                   // widths, caps, joins, dashes in pen units
    DWORD style = PS_SOLID;            // the pen's whole style word (style, end cap, join, type)
    bool null = false;                 // PS_NULL: nothing is drawn
    raster::Rgb color = 0;
    raster::Rgb bkColor = 0xFFFFFF;
    bool opaque = true;                // gaps of styled cosmetic lines drawn in bkColor
};

// A block transfer in device coordinates.  Without a source it fills with the
// brush.  dst (and src) may run backwards (mirroring) when stretch is set.
struct BltCall {
    RECTL dst = {0, 0, 0, 0};
    const raster::Bitmap *src = nullptr;
    RECTL srcRect = {0, 0, 0, 0};      // same size as dst unless stretch
    const raster::Xlate *xlate = nullptr;
    bool stretch = false;
    int stretchMode = COLORONCOLOR;
    const BrushUse *brush = nullptr;
    uint32_t rop3 = 0xCC;
    const raster::Region *clip = nullptr;
};

// A line of text for a device that draws text itself (printers): the
// glyphs of the DC's realized font, placed in device space.
struct TextCall {
    LOGFONTW lf = {};                  // the font as realized: device units
    LONG dpi = 96;
    const WCHAR *text = nullptr;       // UTF-16 code units (glyph indexes with glyphIndexes)
    UINT count = 0;
    bool glyphIndexes = false;
    const INT *dx = nullptr;           // the caller's spacing array was given
    const UINT *glyphs = nullptr;      // the realized font's glyph of each code unit (pdfont::Layout)
    const LONG *advances = nullptr;    // device advance after each code unit
    POINT origin = {0, 0};             // baseline origin of the first glyph
    LONG width = 0;                    // sum of the advances
    bool opaque = false;               // fill opaqueBox with bkColor under the text
    RECTL opaqueBox = {0, 0, 0, 0};
    raster::Rgb textColor = 0, bkColor = 0xFFFFFF;
    std::vector<RECTL> bars;           // underline and strike-out rectangles
    const raster::Region *clip = nullptr;
};

class Device {
public:
    virtual ~Device() = default;
    // The DC is being deleted (a printer device ends its driver's work here).
    virtual void Close() {}
    virtual const DeviceCaps &Caps() const = 0;
    // The device's pixels (memory DCs, the display); null when the device
    // has none the DC can read (a printer).
    virtual const raster::Bitmap *Surface() const = 0;
    // The colour table drawing colours are matched against (indexed
    // surfaces); null for direct colour.
    virtual const raster::Palette *ColorTable() const = 0;

    virtual bool Blt(const BltCall &c) = 0;
    virtual bool FillPath(const raster::Path &path, raster::FillRule rule, const BrushUse &brush, int rop2,
                          const raster::Region *clip) = 0;
    virtual bool StrokePath(const raster::Path &path, const PenUse &pen, int rop2, const raster::Region *clip) = 0;
    // A figure filled and outlined: the inside first, the outline over it.
    virtual bool StrokeAndFillPath(const raster::Path &path, raster::FillRule rule, const BrushUse &brush,
                                   const PenUse &pen, int rop2, const raster::Region *clip)
    {
        bool filled = FillPath(path, rule, brush, rop2, clip);
        return StrokePath(path, pen, rop2, clip) && filled;
    }
    virtual bool FillRegion(const raster::Region &rgn, const BrushUse &brush, uint32_t rop3,
                            const raster::Region *clip) = 0;
    virtual bool GradientFill(const raster::GradientVertex *v, size_t nv, const ULONG *mesh, size_t nMesh,
                              raster::GradientKind kind, const raster::Region *clip) = 0;
    // Glyph images: colour through a coverage mask at (x, y).
    virtual bool DrawMask(int32_t x, int32_t y, const raster::MaskView &mask, raster::Rgb color,
                          const raster::Region *clip) = 0;
    // Devices that take whole lines of text (fonts and glyph positions)
    // rather than glyph images.
    virtual bool DrawsText() const { return false; }
    virtual bool Text(const TextCall &c) { return false; }
};

// The raster device: draws on a bitmap view (which the owner may re-point).
class RasterDevice : public Device {
public:
    RasterDevice(const DeviceCaps &caps, const raster::Bitmap *surface) : caps_(caps), surface_(surface) {}
    void SetSurface(const raster::Bitmap *s) { surface_ = s; }
    const DeviceCaps &Caps() const override { return caps_; }
    const raster::Bitmap *Surface() const override { return surface_; }
    const raster::Palette *ColorTable() const override;
    bool Blt(const BltCall &c) override;
    bool FillPath(const raster::Path &path, raster::FillRule rule, const BrushUse &brush, int rop2,
                  const raster::Region *clip) override;
    bool StrokePath(const raster::Path &path, const PenUse &pen, int rop2, const raster::Region *clip) override;
    bool FillRegion(const raster::Region &rgn, const BrushUse &brush, uint32_t rop3,
                    const raster::Region *clip) override;
    bool GradientFill(const raster::GradientVertex *v, size_t nv, const ULONG *mesh, size_t nMesh,
                      raster::GradientKind kind, const raster::Region *clip) override;
    bool DrawMask(int32_t x, int32_t y, const raster::MaskView &mask, raster::Rgb color,
                  const raster::Region *clip) override;

private:
    DeviceCaps caps_;
    const raster::Bitmap *surface_;
};

// A brush realised for a bitmap: the raster brush and the storage behind it.
struct RealBrush {
    raster::Brush brush;
    raster::BitmapStore pattern, mask;
    bool none = false;  // a null brush: nothing to draw
};
bool RealizeBrush(const raster::Bitmap &dst, const BrushUse &use, RealBrush &out);

// ---- device contexts -------------------------------------------------------------------

// Affine map x' = x m11 + y m21 + dx, y' = x m12 + y m22 + dy (XFORM's order).
struct Xf {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    Xf Then(const Xf &o) const;  // this, then o
    bool Invert(Xf &out) const;
    void Apply(double x, double y, double &ox, double &oy) const
    {
        ox = x * m11 + y * m21 + dx;
        oy = x * m12 + y * m22 + dy;
    }
    bool IsIdentity() const { return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0; }
};

// What SaveDC keeps.
struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;   // memory DCs
    HPALETTE palette = nullptr;
    COLORREF textColor = 0, bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    UINT textAlign = 0;
    int graphicsMode = GM_COMPATIBLE;
    int mapMode = MM_TEXT;
    POINT wndOrg = {0, 0}, vpOrg = {0, 0};
    SIZE wndExt = {1, 1}, vpExt = {1, 1};
    Xf world;
    POINT brushOrg = {0, 0};
    POINT curPos = {0, 0};
    bool hasClip = false;
    raster::Region clip;        // device coordinates
};

enum class DcKind { Memory, Display, Printer, Info };

struct DcObj : Object {
    DcKind dcKind = DcKind::Memory;
    std::shared_ptr<Device> device;
    DcState st;
    std::vector<DcState> saved;
    // Device origin and visible area (window DCs of the window manager).
    POINT dcOrg = {0, 0};
    bool hasVis = false;
    raster::Region vis;
    // Path bracket: the path in device coordinates (28.4).
    bool inPath = false, pathDone = false;
    raster::Path path;
    // Per-DC state the text functions keep (realised font and the like).
    std::shared_ptr<void> textState;
    // Calls made on the DC, one line each (the latest 16,384).
    std::deque<std::string> log;
    // Bitmap memory DCs draw on (memory DCs: the selected bitmap's view).
    raster::Bitmap surface;
};

DcObj *LookupDC(HDC hdc);  // null (ERROR_INVALID_HANDLE) for a bad handle
// A new DC of the kind on the device, with the default objects selected.
HDC NewDC(DcKind kind, std::shared_ptr<Device> device);
// Whether a driver or device name names the screen ("DISPLAY", any case).
bool IsDisplayName(LPCWSTR s);
// CreateDCW for anything but the display (printers).
typedef HDC (*PrinterDcFactory)(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW *dm);
void SetPrinterDcFactory(PrinterDcFactory f);

// The logical-to-device transform of the DC's current state (page and world
// transforms and the device origin).
Xf DeviceXform(const DcObj &dc);
// A logical point in device pixels (rounded) and in 28.4.
POINT ToDevice(const DcObj &dc, double x, double y);
raster::PointFx ToDeviceFx(const DcObj &dc, double x, double y);
// A logical rectangle in device pixels, ordered.
RECTL ToDeviceRect(const DcObj &dc, int l, int t, int r, int b);
// The region drawing goes through: the clip region, the visible area and the
// surface, in device pixels.  Null only when nothing limits it.
const raster::Region *DrawClip(DcObj &dc, raster::Region &scratch);
// The colour a COLORREF means on this DC (palette indexes resolved).
raster::Rgb ResolveColor(const DcObj &dc, COLORREF c);
BrushUse MakeBrushUse(DcObj &dc, HBRUSH hbr);
PenUse MakePenUse(DcObj &dc);
// Selects the object's references: counts a DC's hold on its objects.
void Hold(HGDIOBJ h);
void Release(HGDIOBJ h);

// Adds a line to the DC's call log (at most kLogLineMax bytes of it).
const size_t kLogLineMax = 511;
void LogCall(DcObj &dc, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Adds a line made by the caller, cut as LogCall cuts its lines.
void LogLine(DcObj &dc, std::string line);

// ---- hooks for the text functions ----------------------------------------------------

struct TextHooks {
    // A stock font (OEM_FIXED_FONT .. DEFAULT_GUI_FONT) as the font service
    // builds it from its record; null: a plain FontObj with that record.
    std::unique_ptr<FontObj> (*makeStockFont)(int stockId, const LOGFONTW &lf) = nullptr;
    // A font became the DC's font (SelectObject, RestoreDC).
    void (*fontSelected)(DcObj &dc) = nullptr;
    // The DC is being deleted.
    void (*dcDeleted)(DcObj &dc) = nullptr;
};
// Set once, from a static initialiser of the font service, before any DC or
// stock font exists.
void SetTextHooks(const TextHooks &hooks);
const TextHooks &GetTextHooks();

// ---- the display ---------------------------------------------------------------------------

// The screen: its caps and pixels (created on first use).
const DeviceCaps &DisplayCaps();
raster::BitmapStore &ScreenBitmap();
std::shared_ptr<Device> DisplayDevice();
// The system palette of an 8 bpp screen (256 entries).
raster::Palette &SystemPalette();

}  // namespace gdi
