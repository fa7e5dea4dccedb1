// The raster core of the platform: the one place where pixels are written.
//
// gdi32 (memory DCs, DIB sections, the display) and the graphics engine
// (engine bitmaps and its drawing simulations) both draw through it.  It owns:
//   - bitmap views of 1, 4, 8, 16, 24 and 32 bits per pixel, top-down or
//     bottom-up (the sign of the stride), and owned bitmap storage;
//   - palettes and colour translation between formats (Xlate);
//   - regions (banded rectangle lists): the same type serves HRGN and the
//     engine's clip objects;
//   - all 256 ROP3 codes and ROP4 with a mask, solid and pattern brushes
//     aligned to a brush origin, clipping by a region;
//   - paths in 28.4 fixed point: fill (alternate or winding), cosmetic and
//     geometric strokes (widths, caps, joins, dashes), path to region;
//   - gradient fills, stretching, the coverage-mask blit used for text, and
//     PNG files of any bitmap.
// It knows nothing of handles, DCs, logical coordinates or the last error:
// callers hand it device coordinates and check their own arguments; the
// functions here still refuse what would write outside a bitmap.
//
// Coordinate and pixel rules (device space, y grows downward):
//   - Pixel (x, y) is the unit square whose top-left corner is the point
//     (x, y); integer rectangles are right- and bottom-exclusive: RECTL
//     {l, t, r, b} covers l <= x < r, t <= y < b.  A rectangle whose right is
//     not above its left (or bottom not below its top) is empty, except where
//     a function says that the order gives a direction (stretching).
//   - Paths are in 28.4 fixed point (FIX: 16 units a pixel).  A path point
//     (16x, 16y) is the centre of pixel (x, y)'s sample: a fill lights pixel
//     (x, y) when the point (16x, 16y) is inside the path by the fill rule,
//     with points on a left or top edge inside and on a right or bottom edge
//     outside.  So the path of the rectangle from (16l, 16t) to (16r, 16b)
//     fills exactly the pixels of RECTL {l, t, r, b}.
//   - Cosmetic lines (one pixel wide) light one pixel per column (x-major)
//     or row (y-major) from the start point up to, not including, the end
//     point; the minor coordinate is rounded to the nearest pixel, halves
//     toward the smaller value.
//   - Geometric lines (wider than a pixel) are stroked around the path with
//     the same sampling rule as fills, all pixels of one stroke drawn once.
//   - Pixel values are what the bitmap stores (palette indexes for 1, 4 and
//     8 bpp); ROPs work on those values.  Colours (Rgb) are 0x00RRGGBB.
#pragma once
#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pdplat/basetypes.h"

namespace raster {

// ---- colours -------------------------------------------------------------

typedef uint32_t Rgb;  // 0x00RRGGBB

inline Rgb RgbOf(uint32_t r, uint32_t g, uint32_t b) { return ((r & 255) << 16) | ((g & 255) << 8) | (b & 255); }
inline uint32_t RedOf(Rgb c) { return (c >> 16) & 255; }
inline uint32_t GreenOf(Rgb c) { return (c >> 8) & 255; }
inline uint32_t BlueOf(Rgb c) { return c & 255; }
// COLORREF is 0x00BBGGRR; its top byte (palette flags) is dropped here.
inline Rgb RgbFromColorref(COLORREF c) { return RgbOf(c & 255, (c >> 8) & 255, (c >> 16) & 255); }
inline COLORREF ColorrefFromRgb(Rgb c) { return (COLORREF)(RedOf(c) | (GreenOf(c) << 8) | (BlueOf(c) << 16)); }

// A list of colours; index i is the colour of pixel value i.
struct Palette {
    std::vector<Rgb> colors;
    // Index of the nearest colour (squared RGB distance; the first of equals
    // wins); 0 for an empty palette.
    uint32_t Nearest(Rgb c) const;
};

// ---- pixel formats ---------------------------------------------------------

// bpp 1, 4, 8: palette indexes (the most significant bits hold the leftmost
// pixel).  16 and 32: little-endian words whose channels the masks select.
// 24: bytes blue, green, red (the value read as a little-endian 24-bit word
// is 0xRRGGBB).
struct Format {
    int bpp = 0;
    uint32_t rMask = 0, gMask = 0, bMask = 0;  // 16 and 32 bpp only

    static Format Indexed(int bpp) { return Format{bpp, 0, 0, 0}; }
    static Format Rgb555() { return Format{16, 0x7C00, 0x03E0, 0x001F}; }
    static Format Rgb565() { return Format{16, 0xF800, 0x07E0, 0x001F}; }
    static Format Bgr24() { return Format{24, 0xFF0000, 0x00FF00, 0x0000FF}; }
    static Format Xrgb32() { return Format{32, 0xFF0000, 0x00FF00, 0x0000FF}; }
    // The usual format of a depth: 555 for 16, x8r8g8b8 for 32.
    static Format Default(int bpp);
    // A 16 or 32 bpp format with the given channel masks; each mask must be
    // one run of bits, the runs must not overlap (else bpp stays 0: invalid).
    static Format Masks(int bpp, uint32_t r, uint32_t g, uint32_t b);

    bool IsIndexed() const { return bpp == 1 || bpp == 4 || bpp == 8; }
    bool Valid() const;
    // Mask of the bits of one pixel value.
    uint32_t ValueMask() const { return bpp >= 32 ? 0xFFFFFFFFu : ((1u << bpp) - 1); }
    bool operator==(const Format &o) const
    {
        return bpp == o.bpp && rMask == o.rMask && gMask == o.gMask && bMask == o.bMask;
    }
    bool operator!=(const Format &o) const { return !(*this == o); }
};

// Bytes of one row of width pixels (no alignment); 0 on overflow.
size_t MinStride(int32_t width, int bpp);
// Bytes of one row rounded up to 4 bytes (the DIB rule); 0 on overflow.
size_t DibStride(int32_t width, int bpp);
// Whether width x height pixels of bpp with rows |stride| apart fit into cb
// bytes: width and height positive, |stride| at least MinStride, no overflow.
bool LayoutFits(int32_t width, int32_t height, int bpp, ptrdiff_t stride, size_t cb);

// A view of pixels owned by someone else.  Row y (0 = top) starts at
// scan0 + y * stride; a bottom-up bitmap has a negative stride and scan0 at
// its last row in memory.
struct Bitmap {
    int32_t width = 0, height = 0;
    Format format;
    uint8_t *scan0 = nullptr;
    ptrdiff_t stride = 0;
    const Palette *palette = nullptr;  // colours of an indexed format (may be null: black and white / grey ramp)

    uint8_t *Row(int32_t y) const { return scan0 + (ptrdiff_t)y * stride; }
    // Positive sizes, a valid format, pixels present and |stride| wide enough.
    bool Valid() const;
    RECTL Bounds() const { return RECTL{0, 0, width, height}; }
    // Lowest address of the pixels and the byte count they span.
    uint8_t *Base() const { return stride < 0 ? scan0 + (ptrdiff_t)(height - 1) * stride : scan0; }
    size_t ByteSize() const { return (size_t)(stride < 0 ? -stride : stride) * (size_t)height; }
};

// Memory for pixels: cb bytes (zeroed when asked), large blocks in whole
// pages the system may back with huge pages.  FreePixels takes the same cb.
void *AllocPixels(size_t cb, bool zero);
void FreePixels(void *p, size_t cb);

// Pixels and palette owned together.
class BitmapStore {
public:
    BitmapStore() = default;
    BitmapStore(const BitmapStore &) = delete;
    BitmapStore &operator=(const BitmapStore &) = delete;
    BitmapStore(BitmapStore &&o) noexcept;
    BitmapStore &operator=(BitmapStore &&o) noexcept;
    ~BitmapStore();

    // Allocates width x height pixels (rows DibStride apart, or stride bytes
    // when stride is not 0: its sign is ignored, topDown decides), zeroed.
    // False for bad sizes, a stride too small, or no memory.
    bool Create(int32_t width, int32_t height, const Format &format, bool topDown = true, size_t stride = 0);
    void Reset();

    Bitmap view;      // palette points at pal
    Palette pal;
    // Replaces the palette (indexed formats).
    void SetPalette(std::vector<Rgb> colors);

private:
    uint8_t *mem_ = nullptr;
    size_t size_ = 0;
};

// ---- pixels ----------------------------------------------------------------

// Raw pixel values; x, y must lie inside the bitmap.
uint32_t GetPixelValue(const Bitmap &bm, int32_t x, int32_t y);
void SetPixelValue(const Bitmap &bm, int32_t x, int32_t y, uint32_t v);
// n values of row y from column x (all inside the bitmap).
void ReadRow(const Bitmap &bm, int32_t x, int32_t y, int32_t n, uint32_t *out);
void WriteRow(const Bitmap &bm, int32_t x, int32_t y, int32_t n, const uint32_t *in);

// Colour of a pixel value, and the value nearest a colour (nearest palette
// entry for indexed formats).  Indexed formats without a palette read as the
// grey ramp of their depth (black and white for 1 bpp).
Rgb DecodeValue(const Format &f, const Palette *pal, uint32_t v);
uint32_t EncodeRgb(const Format &f, const Palette *pal, Rgb c);
inline Rgb PixelColor(const Bitmap &bm, int32_t x, int32_t y)
{
    return DecodeValue(bm.format, bm.palette, GetPixelValue(bm, x, y));
}

// ---- colour translation ------------------------------------------------------

// Maps source pixel values to destination pixel values.  A source value means
// a colour (its format and palette, or a colour table set with SourceColors);
// the destination value is the nearest the destination can hold, or, for a
// monochrome destination set with MonoDestination, 1 where the colour is the
// background colour and 0 elsewhere.
class Xlate {
public:
    Xlate() = default;
    // Plain translation: identity when source and destination formats and
    // palettes are equal.
    Xlate(const Format &src, const Palette *srcPal, const Format &dst, const Palette *dstPal);

    // The colours of indexed source values (mono bitmaps drawn in the text
    // and background colours, palette-relative colour tables).  Values past
    // the table's end read as its last colour (black when empty).
    Xlate &SourceColors(std::vector<Rgb> colors);
    // A 1 bpp destination: source colours equal to background (as the source
    // format holds it) become 1, all others 0.
    Xlate &MonoDestination(Rgb background);
    // Direct sources: the colour of a value has red and blue exchanged.
    Xlate &SwapSourceRedBlue(bool swap = true);

    bool IsIdentity() const { return identity_; }
    uint32_t Map(uint32_t v) const;
    void MapRow(const uint32_t *in, uint32_t *out, int32_t n) const;
    // The colour a source value stands for.
    Rgb SourceRgb(uint32_t v) const;
    // The destination value of a colour (what a source of that colour maps to).
    uint32_t DestValue(Rgb c) const;
    // SourceRgb and DestValue of n values at once.
    void SourceRgbRow(const uint32_t *in, Rgb *out, int32_t n) const;
    void DestValueRow(const Rgb *in, uint32_t *out, int32_t n) const;
    // For indexed sources: the destination value of every source index.
    const std::vector<uint32_t> &Table() const { return table_; }

    const Format &SourceFormat() const { return src_; }
    const Format &DestFormat() const { return dst_; }

private:
    // The channels of a 16 or 32 bpp format, worked out once: where each
    // mask's run of bits lies and how wide it is.
    struct Channels {
        bool direct = false;
        uint32_t mask[3] = {0, 0, 0};
        int shift[3] = {0, 0, 0}, width[3] = {0, 0, 0};
        void Of(const Format &f);
        Rgb Decode(uint32_t v) const;
        uint32_t Encode(Rgb c) const;
    };
    void Prepare();
    Channels srcCh_, dstCh_;
    bool swapSrc_ = false;
    Format src_, dst_;
    const Palette *srcPal_ = nullptr, *dstPal_ = nullptr;
    std::vector<Rgb> srcColors_;
    bool hasSrcColors_ = false;
    bool mono_ = false;
    Rgb monoReq_ = 0, monoBk_ = 0;
    bool identity_ = true;
    std::vector<uint32_t> table_;
    // Last colour looked up for an indexed destination (a small cache).
    mutable std::vector<std::pair<uint32_t, uint32_t>> cache_;
};

// ---- regions -----------------------------------------------------------------

// A set of pixels kept as y-x banded rectangles (sorted top to bottom, left to
// right within a band; bands do not overlap; equal bands are merged).
class Region {
public:
    Region();
    explicit Region(const RECTL &r);
    Region(const RECTL *rects, size_t n);  // union of the rectangles
    Region(const Region &o);
    Region(Region &&o) noexcept;
    Region &operator=(const Region &o);
    Region &operator=(Region &&o) noexcept;
    ~Region();

    void Clear();
    void SetRect(const RECTL &r);
    bool IsEmpty() const;
    RECTL Bounds() const;              // all 0 when empty
    size_t RectCount() const;
    const RECTL *Rects() const;        // RectCount() rectangles, banded order
    std::vector<RECTL> RectList() const;
    // 1 empty, 2 one rectangle, 3 more (the GDI region complexity codes).
    int Complexity() const;

    // Set operations; false only when memory ran out (the region is then empty).
    bool Union(const Region &o);
    bool Intersect(const Region &o);
    bool Subtract(const Region &o);
    bool Xor(const Region &o);
    bool IntersectRect(const RECTL &r);
    void Offset(int32_t dx, int32_t dy);

    bool Contains(int32_t x, int32_t y) const;
    // 0 outside, 1 wholly inside, 2 partly inside.
    int ContainsRect(const RECTL &r) const;
    bool Equals(const Region &o) const;

    // The x ranges [x0, x1) of the region on row y, left to right.
    template <class F> void ForEachSpan(int32_t y, int32_t x0, int32_t x1, F f) const;

    pixman_region32_t *Native() { return &r_; }
    const pixman_region32_t *Native() const { return &r_; }

private:
    size_t FirstRectOfRow(int32_t y) const;  // index of the band holding y, or RectCount()
    pixman_region32_t r_;
};

template <class F> void Region::ForEachSpan(int32_t y, int32_t x0, int32_t x1, F f) const
{
    size_t n = RectCount();
    const RECTL *r = Rects();
    for (size_t i = FirstRectOfRow(y); i < n && r[i].top <= y; ++i) {
        int32_t a = r[i].left > x0 ? r[i].left : x0;
        int32_t b = r[i].right < x1 ? r[i].right : x1;
        if (a < b)
            f(a, b);
        else if (r[i].left >= x1)
            break;
    }
}

// ---- ROPs and brushes ----------------------------------------------------------

// ROP3 codes are the byte (0..255) whose bit (P << 2 | S << 1 | D) is the
// result for pattern bit P, source bit S and destination bit D.
inline bool Rop3UsesSource(uint32_t rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
inline bool Rop3UsesPattern(uint32_t rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }
inline bool Rop3UsesDest(uint32_t rop3) { return ((rop3 >> 1) ^ rop3) & 0x55; }
// A binary mix (R2_BLACK 1 .. R2_WHITE 16) as the ROP3 of pen/brush and
// destination; 0 for a value out of range.
uint32_t Rop3FromRop2(int rop2);
// Applies a ROP3 to three operands bit by bit.
inline uint32_t ApplyRop3(uint32_t rop3, uint32_t s, uint32_t p, uint32_t d)
{
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (rop3 & (1u << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

// What P is: one value, or a pattern tiled from the brush origin.  Values are
// destination pixel values (the pattern bitmap has the destination's format;
// see RealizePattern).  patternMask (1 bpp, the pattern's size) leaves the
// destination alone where its bit is 0 (hatches drawn transparent).
struct Brush {
    bool solid = true;
    uint32_t color = 0;
    const Bitmap *pattern = nullptr;
    const Bitmap *patternMask = nullptr;
    POINTL origin = {0, 0};  // the device point where pattern pixel (0, 0) lies
};

// A pattern bitmap translated into the destination format.
bool RealizePattern(const Bitmap &pattern, const Xlate &xlate, const Format &dstFormat, BitmapStore &out);
// The 8x8 mask of a hatch style (HS_HORIZONTAL 0 .. HS_DIAGCROSS 5; 1 where
// the hatch line is); false for another style.
bool HatchMask(int style, BitmapStore &out);

// ---- drawing -------------------------------------------------------------------

// Block transfer with a ROP4.  Every destination pixel in dstRect (clipped to
// the destination, the clip region, and the pixels whose source and mask
// pixels lie inside the source and mask) becomes
//   rop(S, P, D), rop = low byte of rop4 where the mask bit is 1 (or without
//   a mask), high byte where it is 0.
// S is the source pixel at srcOrigin + (x - dstRect.left, y - dstRect.top)
// translated by xlate (identity when null).  Overlapping source and
// destination in one bitmap copy as if through a temporary.
// False (nothing drawn) for: an invalid destination, rop4 above 0xFFFF, a
// ROP using the source without a source (or with an invalid one), a pattern
// without a brush, differing ROP bytes without a mask, a mask that is not
// 1 bpp.
struct BlitParams {
    const Bitmap *dst = nullptr;
    RECTL dstRect = {0, 0, 0, 0};
    const Bitmap *src = nullptr;
    POINTL srcOrigin = {0, 0};
    const Xlate *xlate = nullptr;
    const Bitmap *mask = nullptr;
    POINTL maskOrigin = {0, 0};
    const Brush *brush = nullptr;
    uint32_t rop4 = 0xCCCC;
    const Region *clip = nullptr;
};
bool BitBlt(const BlitParams &p);

// Fills rectangles with the brush through a ROP3 that uses no source.
bool FillRects(const Bitmap &dst, const RECTL *rects, size_t n, const Brush &brush, uint32_t rop3,
               const Region *clip);
// Fills a region (every rectangle of it, clipped).
bool FillRegion(const Bitmap &dst, const Region &rgn, const Brush &brush, uint32_t rop3, const Region *clip);

enum class StretchMode {
    BlackOnWhite = 1,  // shrinking ANDs the source values that fall together
    WhiteOnBlack = 2,  // ... ORs them
    ColorOnColor = 3,  // nearest source pixel, others dropped
    Halftone = 4,      // area average of the source colours
};

// Stretches srcRect of the source onto dstRect.  A rectangle whose right is
// left of its left (or bottom above its top) mirrors that axis; the pixel
// extents are |right - left| and |bottom - top|.  Destination pixel i of an
// axis (counted from the rectangle's start in its direction) takes source
// pixel floor((2i + 1) * srcExtent / (2 * dstExtent)) there (ColorOnColor),
// or the average of the source area [i, i + 1) * srcExtent / dstExtent
// weighted by overlap (Halftone, in colour, then translated to the
// destination).  The result is combined with the destination by rop3 (and the
// brush when it uses one).  Source pixels outside the source bitmap read as
// the nearest edge pixel.  False for invalid bitmaps, empty extents, a ROP
// needing a missing brush.
struct StretchParams {
    const Bitmap *dst = nullptr;
    RECTL dstRect = {0, 0, 0, 0};
    const Bitmap *src = nullptr;
    RECTL srcRect = {0, 0, 0, 0};
    const Xlate *xlate = nullptr;
    StretchMode mode = StretchMode::ColorOnColor;
    const Brush *brush = nullptr;
    uint32_t rop3 = 0xCC;
    const Region *clip = nullptr;
};
bool StretchBlt(const StretchParams &p);

// ---- paths -------------------------------------------------------------------

struct PointFx {  // 28.4 fixed point; the layout of the DDI's POINTFIX
    FIX x, y;
};
inline FIX FxFromInt(int32_t v) { return (FIX)(v * 16); }

enum class FillRule { Alternate = 1, Winding = 2 };

// A sequence of figures made of lines and cubic Béziers.  Point types follow
// the GDI path point types: 6 begins a figure, 2 a line to the point, 4 one
// of the three points of a Bézier; 1 added to the last point closes the figure.
class Path {
public:
    enum : uint8_t { kClose = 0x01, kLineTo = 0x02, kBezierTo = 0x04, kMoveTo = 0x06 };

    void MoveTo(PointFx p);
    void LineTo(PointFx p);  // begins a figure at p when none is open
    void BezierTo(PointFx c1, PointFx c2, PointFx end);
    void CloseFigure();
    // Closed figures: a polygon, a rectangle (clockwise from the top-left),
    // an ellipse inscribed in a box (four Béziers, counter-clockwise on the
    // screen from the rightmost point).
    void AddPolygon(const PointFx *pts, size_t n);
    void AddRect(FIX left, FIX top, FIX right, FIX bottom);
    void AddEllipse(FIX left, FIX top, FIX right, FIX bottom);
    void Append(const Path &o);
    void Clear();

    bool Empty() const { return pts_.empty(); }
    // Whether a figure is open (lines and curves continue it).
    bool FigureOpen() const { return open_; }
    const std::vector<PointFx> &Points() const { return pts_; }
    const std::vector<uint8_t> &Types() const { return types_; }
    // Adds a point of a given type (as read back from GetPath or a DDI path);
    // false for a type that cannot follow what is there.
    bool AddPoint(PointFx p, uint8_t type);
    // Bounds of all points (all 0 when empty).
    void Bounds(FIX &l, FIX &t, FIX &r, FIX &b) const;
    // Every point through x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy
    // (in pixels for dx, dy), rounded to the nearest 28.4 value.
    void Transform(double m11, double m12, double m21, double m22, double dx, double dy);
    // The same figures with Béziers replaced by lines (within a quarter pixel).
    Path Flattened() const;
    // The figures of a flattened path as polylines; closed[i] tells whether
    // figure i is closed.
    void Polylines(std::vector<std::vector<PointFx>> &figs, std::vector<bool> &closed) const;

private:
    std::vector<PointFx> pts_;
    std::vector<uint8_t> types_;
    size_t figureStart_ = 0;
    bool open_ = false;
};

// Fills the inside of the path (all figures taken as closed).
bool FillPath(const Bitmap &dst, const Path &path, FillRule rule, const Brush &brush, uint32_t rop3,
              const Region *clip);
// The pixels FillPath would light, as a region; false without memory.
bool PathToRegion(const Path &path, FillRule rule, Region &out);

enum class LineCap { Round, Square, Flat };
enum class LineJoin { Round, Bevel, Miter };

struct Pen {
    // Cosmetic: one pixel wide whatever the width; the dashes count pixels
    // along the major axis and gaps draw with the gap brush when there is one.
    bool cosmetic = true;
    double width = 1.0;  // geometric: in pen units (pixels without a transform)
    LineCap cap = LineCap::Round;
    LineJoin join = LineJoin::Round;
    double miterLimit = 10.0;
    std::vector<double> dashes;  // on, off, on, ... (empty: solid)
    double dashOffset = 0.0;
    // Geometric pens: pen units to device pixels (x' = m11 x + m21 y,
    // y' = m12 x + m22 y); the width, caps and dashes apply in pen units.
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
};

// Strokes every figure of the path.  gapBrush (cosmetic pens with dashes)
// draws the gaps; null leaves them alone.
bool StrokePath(const Bitmap &dst, const Path &path, const Pen &pen, const Brush &brush, uint32_t rop3,
                const Region *clip, const Brush *gapBrush = nullptr);
// The pixels a stroke covers, as a region, within the rectangle given (all
// of them without one).
bool StrokeToRegion(const Path &path, const Pen &pen, Region &out, const RECTL *within = nullptr);
// The outline of a geometric stroke: a path whose inside, filled with the
// winding rule, is what the stroke covers (round joins and caps as Béziers).
// False for a cosmetic pen or one of no width or no area.
bool WidenPath(const Path &path, const Pen &pen, Path &out);

// ---- gradients -----------------------------------------------------------------

struct GradientVertex {  // the layout of TRIVERTEX
    LONG x, y;           // device pixels
    uint16_t red, green, blue, alpha;  // 0 .. 0xFF00
};

enum class GradientKind { RectH = 0, RectV = 1, Triangle = 2 };

// Rectangles: mesh holds pairs (ULONG upperLeft, ULONG lowerRight) of vertex
// indexes; the colour runs from the first vertex's on the rectangle's left
// (top) pixels to the second's at its far edge, pixel i of n taking
// c0 + (c1 - c0) * i / n per channel.  Triangles: triples of indexes; a pixel
// inside the triangle (the fill rule of paths) takes the colour interpolated
// at its sample point.  False for an index out of range.
bool GradientFill(const Bitmap &dst, const GradientVertex *v, size_t nv, const ULONG *mesh, size_t nMesh,
                  GradientKind kind, const Region *clip);

// ---- masks (text) -------------------------------------------------------------

// A coverage mask: 1 bpp (set bits cover) or 8 bpp (0 .. 255 coverage).
struct MaskView {
    const uint8_t *bits = nullptr;
    int32_t width = 0, height = 0;
    ptrdiff_t stride = 0;
    int bpp = 8;
};
// Draws colour through the mask with its top-left pixel at (x, y): full
// coverage writes the colour's destination value, partial coverage (8 bpp)
// blends in colour on 16/24/32 bpp destinations and takes the colour where
// coverage is at least 128 on indexed ones.
bool DrawMask(const Bitmap &dst, int32_t x, int32_t y, const MaskView &mask, Rgb color, const Region *clip);

// ---- files ---------------------------------------------------------------------

// Writes the bitmap as an 8-bit RGB PNG (the colours its pixels stand for).
bool WritePng(const Bitmap &bm, const char *path);
// Reads a PNG into a 32 bpp top-down bitmap (alpha dropped).
bool ReadPng(const char *path, BitmapStore &out);

}  // namespace raster
