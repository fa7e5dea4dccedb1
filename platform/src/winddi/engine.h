// Internal interfaces of the graphics engine: its objects (each a public
// DDI record followed by the engine's own state), the registry that tells a
// live engine object from a stale or foreign pointer, handles, colour models
// of surfaces, and the drawing helpers the simulations share.  gdi32's
// printer DCs use the same objects to drive a driver.
#pragma once
#include <windows.h>
#include <winddi.h>

#include "raster/raster.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace pdfont {
class Font;
}

namespace eng {

// ---- registry and handles ---------------------------------------------------

enum class Kind : uint8_t { Surface, Palette, Device, Xlate, Brush, Clip, Path, Xform, Font, Str, Module };

// Records an object under the address of its public part.  Find answers
// only for a live object of that kind; Stale tells whether the address is
// the engine's (an object that is gone, or one of another kind), so that
// it is not taken for a driver's own record.
void Register(const void *pub, Kind kind, void *obj);
void Unregister(const void *pub);
void *Find(const void *pub, Kind kind);
// Takes an object out of the registry and deletes it.
template <class T> void Retire(T *obj, const void *pub)
{
    Unregister(pub);
    delete obj;
}
bool Stale(const void *pub);
template <class T> T *FindAs(const void *pub, Kind kind) { return static_cast<T *>(Find(pub, kind)); }

// Engine objects a driver gets pointers to live in memory of the engine's
// own that holds nothing else, so that an address in it is a live engine
// object or a stale one, never a record of the driver's.
void *ArenaAlloc(size_t cb);
void ArenaFree(void *p);
bool InArena(const void *p);
struct ArenaObject {
    static void *operator new(size_t cb)
    {
        if (void *p = ArenaAlloc(cb))
            return p;
        throw std::bad_alloc();
    }
    static void *operator new(size_t cb, const std::nothrow_t &) noexcept { return ArenaAlloc(cb); }
    static void operator delete(void *p) noexcept { ArenaFree(p); }
    static void operator delete(void *p, const std::nothrow_t &) noexcept { ArenaFree(p); }
};

// Handles are never reused: a deleted object's handle stays unknown.
void *NewHandle(Kind kind, void *obj);
void *HandleObject(const void *h, Kind kind);
void DropHandle(const void *h);

// A fresh value for SURFOBJ.iUniq, FONTOBJ.iUniq and the like (never 0).
ULONG NextUniq();

// ---- devices -------------------------------------------------------------

// What the engine knows of a driver's device: its function table, its PDEV
// and default palette, and its GDIINFO once enabled.
struct Device {
    HDEV handle = nullptr;
    std::vector<PFN> fn;        // by INDEX_Drv*
    DHPDEV dhpdev = nullptr;
    HPALETTE hpal = nullptr;
    GDIINFO gdi = {};
    bool hasGdi = false;
    PFN Fn(ULONG index) const { return index < fn.size() ? fn[index] : nullptr; }
    // A handler as its own function type (null when the driver has none).
    template <class T> T Get(ULONG index) const
    {
        return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(Fn(index)));
    }
};
Device *DeviceOf(HDEV hdev);

// ---- palettes ------------------------------------------------------------

struct Palette {
    HPALETTE handle = nullptr;
    ULONG mode = PAL_BGR;
    std::vector<ULONG> words;      // PAL_INDEXED: colour words 0x00BBGGRR
    ULONG masks[3] = {0, 0, 0};    // PAL_BITFIELDS: red, green, blue
    raster::Palette colors;        // the same colours as raster colours
};
Palette *PaletteOf(HPALETTE hpal);

// How a palette reads values: colour of a value and value of a colour.
struct PalInfo {
    ULONG mode = PAL_BGR;
    std::vector<raster::Rgb> colors;  // PAL_INDEXED
    ULONG masks[3] = {0, 0, 0};       // PAL_BITFIELDS
    raster::Rgb Color(ULONG v) const;
    ULONG Value(raster::Rgb c) const;
};
PalInfo InfoOf(const Palette &p);

// ---- surfaces ------------------------------------------------------------

struct Surface : ArenaObject {
    SURFOBJ so = {};              // public part
    bool device = false;          // device-managed: no bits of the engine's
    FLONG hooks = 0;
    bool banding = false;
    ULONG locks = 0;
    uint8_t *own = nullptr;       // the engine's allocation of the bits (raster::AllocPixels)
    size_t ownSize = 0;           // its size
    HPALETTE pal = nullptr;       // the surface's own palette (tests), else the device's
    ULONG handingBack = 0;        // the driver's DrvCopyBits is taking an area back
};
Surface *SurfaceOf(HSURF h);
// The engine surface of a SURFOBJ the driver hands back; null for anything else.
Surface *SurfaceOf(const SURFOBJ *pso);
int BppOf(ULONG iBitmapFormat);   // 0 for formats without a pixel depth

// How the pixels of a surface are seen by the raster core: its format and
// palette, and whether red and blue swap at the boundary (24-bit surfaces
// whose colour words are 0x00BBGGRR: the core only knows blue-green-red).
struct ColorModel {
    raster::Format format;
    const raster::Palette *palette = nullptr;
    bool swapRB = false;
    PalInfo info;                 // the palette the model stands for
    raster::Rgb ToRaster(raster::Rgb c) const;    // a colour as the core must see it
    raster::Rgb FromRaster(raster::Rgb c) const;
    raster::Rgb Color(ULONG v) const;              // the colour of a pixel value
    ULONG Value(raster::Rgb c) const;              // the pixel value of a colour
};
ColorModel ModelOf(const Surface &s);
// The raster view of an engine bitmap's bits (false for device surfaces).
bool ViewOf(const Surface &s, const ColorModel &m, raster::Bitmap &out);

// ---- colour translation ------------------------------------------------------

struct Xlate : ArenaObject {
    XLATEOBJ xo = {};             // public part
    std::vector<ULONG> table;     // XO_TABLE entries
    bool hasPalettes = false;     // built from two palettes: colours are known
    PalInfo src, dst;
};
// Source values to destination values through an XLATEOBJ (engine-made,
// driver-made or null).  ok is false for a stale object.
class ValueMap {
public:
    ValueMap(XLATEOBJ *pxlo, int srcBpp);
    bool ok = true;
    bool identity = true;
    ULONG Map(ULONG v) const;
    // The colour a source value stands for, when the translation knows it.
    bool KnowsColors() const { return x_ && x_->hasPalettes; }
    raster::Rgb SourceColor(ULONG v) const { return x_->src.Color(v); }
    // When the translation knows the colours of a direct source: the format
    // they are read in and whether red and blue are exchanged (PAL_BGR,
    // PAL_RGB, PAL_BITFIELDS).  False for indexed source palettes.
    bool SourceFormat(raster::Format &f, bool &swap) const;

private:
    const Xlate *x_ = nullptr;
    XLATEOBJ *pub_ = nullptr;
    std::vector<ULONG> lut_;      // indexed sources: every value mapped
    mutable ULONG lastIn_ = 0, lastOut_ = 0;
    mutable bool haveLast_ = false;
};
ULONG XlateOne(XLATEOBJ *pxlo, ULONG v);

// ---- brushes -------------------------------------------------------------

struct Brush : ArenaObject {
    BRUSHOBJ bo = {};             // public part
    COLORREF logColor = 0xFFFFFFFF;  // colour asked for (solid and hatch brushes)
    HSURF pattern = nullptr;      // pattern bitmap (a 1-bpp bitmap for hatches)
    XLATEOBJ *xlo = nullptr;      // pattern values to device values
    ULONG hatch = 0xFFFFFFFF;     // HS_ style, else HS_DDI_MAX or more
    SURFOBJ *target = nullptr;    // the surface the brush draws on
    void *rbrush = nullptr;       // the driver's realization (engine memory)
};

// A brush as the raster core takes it: a solid value or a pattern already
// in the destination's format.  False for a brush it cannot draw with.
struct RasterBrush {
    raster::Brush brush;
    raster::BitmapStore pattern;
    raster::Bitmap hatchMask;
    bool Make(BRUSHOBJ *pbo, const POINTL *origin, const ColorModel &dst, int dstBpp);
    // A hatch brush leaves the destination alone between its lines.
    void MaskHatch(BRUSHOBJ *pbo);
};

// ---- clip objects and paths ----------------------------------------------------

struct Clip;
struct Path;
// The region a drawing call obeys.  none: no clip at all.  False for a stale
// object or a clip the engine cannot read.
bool ClipRegion(CLIPOBJ *pco, raster::Region &out, bool &none);
// The figures of a path for the raster core; false for a stale path.
bool RasterPath(PATHOBJ *ppo, raster::Path &out);
// A clip object of a region: DC_TRIVIAL when empty, DC_RECT for one
// rectangle, else DC_COMPLEX enumerating the region's banded rectangles.
CLIPOBJ *NewRegionClip(ULONG iUniq, const raster::Region &rgn);
void FreeClip(CLIPOBJ *pco);
// An engine path of the raster core's figures (freed with EngDeletePath).
PATHOBJ *PathFromRaster(const raster::Path &rp);

// ---- transforms ------------------------------------------------------------

struct Xform : ArenaObject {
    XFORMOBJ xo = {};             // public part
    XFORML m = {1, 0, 0, 1, 0, 0};
};
XFORMOBJ *NewXform(const XFORML &m);
void FreeXform(XFORMOBJ *pxo);

// ---- drawing targets -----------------------------------------------------------

// Where a simulation draws: the engine bitmap itself, or for a device-managed
// surface a copy that the driver's DrvCopyBits fills with the affected area
// first and takes back afterwards.
class Target {
public:
    ~Target();
    // bounds: the area the operation may touch (device pixels); the clip
    // narrows it.  False when the surface cannot be drawn on.
    bool Begin(SURFOBJ *pso, const RECTL &bounds, CLIPOBJ *pco);
    // Hands a device surface's area back to the driver; bumps iUniq.
    bool End();

    raster::Bitmap view;
    ColorModel model;
    int bpp = 0;
    raster::Region region;        // the clip as a region (valid when !noClip)
    bool noClip = true;
    RECTL area = {0, 0, 0, 0};    // bounds within the surface and the clip
    const raster::Region *clip() const { return noClip ? nullptr : &region; }
    bool Empty() const { return area.right <= area.left || area.bottom <= area.top; }

private:
    Surface *surf_ = nullptr;
    SURFOBJ *pso_ = nullptr;
    CLIPOBJ *pco_ = nullptr;
    HSURF temp_ = nullptr;
    SURFOBJ *tempSo_ = nullptr;
};

// ROP3 of a mix's foreground (low byte) or background (next byte); false
// for a byte that is no ROP2 (R2_BLACK 1 .. R2_WHITE 16).
bool Rop3OfMix(MIX mix, bool background, ULONG &rop3);

// ---- fonts -------------------------------------------------------------------------

struct FontObj;
const pdfont::Font *FontOf(FONTOBJ *pfo);
// The FONTOBJ of a font the font service realized (PdFontCreate realizes
// the LOGFONTW first); freed with PdFontFree.
FONTOBJ *NewFont(std::shared_ptr<const pdfont::Font> font, LONG dpi, FLONG flFontTypeExtra);
// A STROBJ of a line already laid out with the FONTOBJ's realized font:
// glyphs and the font's own advances one entry a code unit (kNoGlyph for
// the second unit of a surrogate pair, which is skipped), placed from (x, y)
// by those advances or by pdx.  PdStrCreate lays the line out itself.
STROBJ *NewStr(FONTOBJ *pfo, LPCWSTR pwsz, ULONG cwc, LONG x, LONG y, const UINT *glyphs, const LONG *adv,
               const LONG *pdx, FLONG flAccelExtra, DWORD codePage);

}  // namespace eng
