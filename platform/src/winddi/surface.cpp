// The engine's registry of objects and handles, devices, palettes and
// surfaces (engine bitmaps and device-managed surfaces).
#include "winddi/engine.h"
#include "pdplat/testapi_ddi.h"
#include "kernel32/ptrtable.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <map>

namespace eng {

namespace {

// Hands out engine objects as opaque handles or as pointers to their public part, and turns either
// back into the object after checking its kind. The shared Registry holds both tables under one
// mutex, while the Arena keeps object memory under a lock of its own. NewSurface enters a surface
// both ways and FreeSurface takes it out; devices and palettes go by handle alone. Surfaces store
// their palette and device as handles, which ModelOf looks up on each call to settle the pixel
// format and colours that ViewOf and the PNG writer use.
struct Registry {
    // Guards live, handles and nextHandle; uniq is atomic and is advanced without it.
    std::mutex mu;
    // Objects come and go with every drawing call: a table whose changes
    // take no allocation of their own.
    pdk::PtrTable<std::pair<Kind, void *>> live;
    std::unordered_map<uint64_t, std::pair<Kind, void *>> handles;
    // Only counts up, which is what keeps a dropped handle from naming a later object.
    uint64_t nextHandle = 1;
    std::atomic<ULONG> uniq{0};
};

// Allocated once and never destroyed: module detach code may still call in.
Registry &Reg()
{
    static Registry *r = new Registry;
    return *r;
}

// Handle values lie far above any small integer and are never reused.
const uint64_t kHandleBase = 0x00007E0000000000ull;

// The engine objects' memory: chunks carved into slots, a free list per
// slot size; slots go back to engine objects only.
struct Arena {
    std::mutex mu;
    std::map<uintptr_t, size_t> chunks;            // start, size
    // Freed slots by rounded size, so a slot is reused only for a request that rounds to the same
    // size.
    std::unordered_map<size_t, std::vector<void *>> free;
    uint8_t *cur = nullptr;
    // Bytes of the newest chunk not yet carved, starting at cur.
    size_t left = 0;
};

Arena &TheArena()
{
    static Arena *a = new Arena;
    return *a;
}

const size_t kChunk = 1 << 20;
const size_t kSlotAlign = 16;

// Each slot keeps its size in front of it.
struct SlotHead {
    size_t size;
    // Fills the head to 16 bytes where size_t has 8, so the object behind it stays aligned to
    // kSlotAlign.
    size_t pad;
};

}  // namespace

// Takes a freed slot of the same rounded size if there is one, else carves a new one from the
// current chunk. A reused slot is not cleared. Returns null when the request cannot fit a chunk or
// no new chunk can be had.
void *ArenaAlloc(size_t cb)
{
    Arena &a = TheArena();
    // Rounds up to a multiple of 16: 20 bytes become 32, which with the head take 48 bytes of the
    // chunk.
    size_t size = (cb + kSlotAlign - 1) / kSlotAlign * kSlotAlign;
    std::lock_guard<std::mutex> lk(a.mu);
    std::vector<void *> &fl = a.free[size];
    if (!fl.empty()) {
        void *p = fl.back();
        fl.pop_back();
        return p;
    }
    size_t need = sizeof(SlotHead) + size;
    if (need > kChunk)
        return nullptr;
    // The rest of the old chunk is given up here, since cur and left describe one chunk only.
    if (a.left < need) {
        uint8_t *c = static_cast<uint8_t *>(std::aligned_alloc(kSlotAlign, kChunk));
        if (!c)
            return nullptr;
        // Recorded so that InArena recognises addresses in it; chunks are never taken out again.
        a.chunks[reinterpret_cast<uintptr_t>(c)] = kChunk;
        a.cur = c;
        a.left = kChunk;
    }
    SlotHead *h = reinterpret_cast<SlotHead *>(a.cur);
    h->size = size;
    a.cur += need;
    a.left -= need;
    return h + 1;
}

void ArenaFree(void *p)
{
    if (!p)
        return;
    Arena &a = TheArena();
    // The head in front of the slot holds the rounded size, so p must be exactly what ArenaAlloc
    // returned.
    size_t size = (static_cast<SlotHead *>(p) - 1)->size;
    std::lock_guard<std::mutex> lk(a.mu);
    a.free[size].push_back(p);
}

bool InArena(const void *p)
{
    Arena &a = TheArena();
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    std::lock_guard<std::mutex> lk(a.mu);
    // upper_bound gives the first chunk that starts above v, so the one before it is the only
    // chunk that can hold v. If none comes before, v lies below every chunk.
    auto it = a.chunks.upper_bound(v);
    if (it == a.chunks.begin())
        return false;
    --it;
    return v < it->first + it->second;
}

// Enters obj under the address of its public part, the pointer that engine callers hold. Find
// later needs both that address and the same kind.
void Register(const void *pub, Kind kind, void *obj)
{
    Registry &r = Reg();
    std::lock_guard<std::mutex> lk(r.mu);
    r.live.Put(pub, std::make_pair(kind, obj));
}

void Unregister(const void *pub)
{
    Registry &r = Reg();
    std::lock_guard<std::mutex> lk(r.mu);
    r.live.Erase(pub);
}

void *Find(const void *pub, Kind kind)
{
    if (!pub)
        return nullptr;
    Registry &r = Reg();
    std::lock_guard<std::mutex> lk(r.mu);
    const std::pair<Kind, void *> *e = r.live.Find(pub);
    // A pointer of another kind counts as unknown, so the caller can cast the result to the type
    // that belongs to the kind.
    return (e && e->first == kind) ? e->second : nullptr;
}

// True for live objects too, since it only asks whether the address lies in the arena; the answer
// speaks of staleness only after Find has failed.
bool Stale(const void *pub)
{
    return InArena(pub);
}

void *NewHandle(Kind kind, void *obj)
{
    Registry &r = Reg();
    std::lock_guard<std::mutex> lk(r.mu);
    // The kind fills the low four bits and the number the bits above: number 5 of kind 2 gives the
    // base plus 82. Kinds must stay below 16, or two handles could coincide.
    uint64_t h = kHandleBase + (r.nextHandle++) * 16 + (uint64_t)kind;
    r.handles[h] = std::make_pair(kind, obj);
    return reinterpret_cast<void *>(h);
}

void *HandleObject(const void *h, Kind kind)
{
    Registry &r = Reg();
    std::lock_guard<std::mutex> lk(r.mu);
    auto it = r.handles.find(reinterpret_cast<uint64_t>(h));
    // The kind stored with the entry decides, not the low bits of the handle value.
    return (it != r.handles.end() && it->second.first == kind) ? it->second.second : nullptr;
}

void DropHandle(const void *h)
{
    Registry &r = Reg();
    std::lock_guard<std::mutex> lk(r.mu);
    r.handles.erase(reinterpret_cast<uint64_t>(h));
}

ULONG NextUniq()
{
    ULONG v;
    // The 32-bit counter wraps in the end; 0 is skipped, so no object gets it.
    do
        v = ++Reg().uniq;
    while (v == 0);
    return v;
}

// ---- devices ---------------------------------------------------------------

Device *DeviceOf(HDEV hdev)
{
    return static_cast<Device *>(HandleObject(hdev, Kind::Device));
}

// ---- palettes --------------------------------------------------------------

Palette *PaletteOf(HPALETTE hpal)
{
    return static_cast<Palette *>(HandleObject(hpal, Kind::Palette));
}

raster::Rgb PalInfo::Color(ULONG v) const
{
    switch (mode) {
    case PAL_INDEXED:
        if (colors.empty())
            return 0;
        // An index past the end reads as the last colour: with 16 colours, 200 gives entry 15.
        return v < colors.size() ? colors[v] : colors.back();
    case PAL_BITFIELDS:
        return raster::DecodeValue(raster::Format::Masks(32, masks[0], masks[1], masks[2]), nullptr, v);
    case PAL_RGB:
        return raster::RgbFromColorref(v);
    default:
        return v & 0xFFFFFF;
    }
}

ULONG PalInfo::Value(raster::Rgb c) const
{
    switch (mode) {
    case PAL_INDEXED: {
        // Nearest belongs to raster::Palette, so the colours are copied into one on each call; the
        // result is an index into colors.
        raster::Palette p;
        p.colors = colors;
        return p.Nearest(c);
    }
    case PAL_BITFIELDS:
        return raster::EncodeRgb(raster::Format::Masks(32, masks[0], masks[1], masks[2]), nullptr, c);
    case PAL_RGB:
        return raster::ColorrefFromRgb(c);
    default:
        return c & 0xFFFFFF;
    }
}

// Copies the colours, so the result stays good after the palette is deleted, unlike
// ColorModel::palette, which points into the palette itself.
PalInfo InfoOf(const Palette &p)
{
    PalInfo i;
    i.mode = p.mode;
    i.colors = p.colors.colors;
    std::memcpy(i.masks, p.masks, sizeof i.masks);
    return i;
}

// ---- surfaces ----------------------------------------------------------------

int BppOf(ULONG f)
{
    switch (f) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    // 0 stands for a format without a fixed pixel depth here; both surface creation calls refuse
    // it.
    default: return 0;
    }
}

Surface *SurfaceOf(HSURF h)
{
    return static_cast<Surface *>(HandleObject(h, Kind::Surface));
}

Surface *SurfaceOf(const SURFOBJ *pso)
{
    return FindAs<Surface>(pso, Kind::Surface);
}

raster::Rgb ColorModel::ToRaster(raster::Rgb c) const
{
    return swapRB ? raster::RgbOf(raster::BlueOf(c), raster::GreenOf(c), raster::RedOf(c)) : c;
}

raster::Rgb ColorModel::FromRaster(raster::Rgb c) const
{
    // Exchanging red and blue twice restores the colour, so one function serves both directions.
    return ToRaster(c);
}

raster::Rgb ColorModel::Color(ULONG v) const
{
    return FromRaster(raster::DecodeValue(format, palette, v));
}

ULONG ColorModel::Value(raster::Rgb c) const
{
    return raster::EncodeRgb(format, palette, ToRaster(c));
}

// Settles how the pixels of s are read: format, palette and a PalInfo that describes the same
// colours. The surface's own palette comes first, then its device's. m.palette points into the
// live Palette, so the model must not be used after that palette is deleted.
ColorModel ModelOf(const Surface &s)
{
    ColorModel m;
    int bpp = BppOf(s.so.iBitmapFormat);
    // Looked up afresh each time, so a palette deleted since counts as none and the device's takes
    // over.
    const Palette *pal = s.pal ? PaletteOf(s.pal) : nullptr;
    if (!pal)
        if (Device *d = DeviceOf(s.so.hdev))
            pal = PaletteOf(d->hpal);
    if (pal)
        m.info = InfoOf(*pal);
    switch (bpp) {
    case 1:
    case 4:
    case 8:
        m.format = raster::Format::Indexed(bpp);
        if (pal && pal->mode == PAL_INDEXED) {
            m.palette = &pal->colors;
        } else {
            // Without colours of its own an indexed surface reads as the grey
            // ramp of its depth (black and white at 1 bpp).
            m.info = PalInfo();
            m.info.mode = PAL_INDEXED;
            for (uint32_t v = 0; v < (1u << bpp); ++v)
                m.info.colors.push_back(raster::DecodeValue(m.format, nullptr, v));
        }
        break;
    case 16:
        m.format = raster::Format::Rgb555();
        if (pal && pal->mode == PAL_BITFIELDS) {
            raster::Format f = raster::Format::Masks(16, pal->masks[0], pal->masks[1], pal->masks[2]);
            if (f.Valid())
                m.format = f;
        }
        // info must describe the format really used, so the default's masks are written out as if
        // a bitfields palette had given them.
        if (!pal || pal->mode != PAL_BITFIELDS) {
            m.info = PalInfo();
            m.info.mode = PAL_BITFIELDS;
            m.info.masks[0] = m.format.rMask;
            m.info.masks[1] = m.format.gMask;
            m.info.masks[2] = m.format.bMask;
        }
        break;
    case 24:
        m.format = raster::Format::Bgr24();
        // Red in the lowest byte means that memory runs red, green, blue. The format stays Bgr24
        // and swapRB corrects each colour on its way in and out.
        m.swapRB = pal && (pal->mode == PAL_RGB ||
                           (pal->mode == PAL_BITFIELDS && pal->masks[0] == 0xFF && pal->masks[2] == 0xFF0000));
        m.info = PalInfo();
        m.info.mode = m.swapRB ? PAL_RGB : PAL_BGR;
        break;
    case 32:
        m.format = raster::Format::Xrgb32();
        if (pal && pal->mode == PAL_RGB) {
            // At 32 bpp masks can express red in the lowest byte, so no swapRB is needed here.
            m.format = raster::Format::Masks(32, 0xFF, 0xFF00, 0xFF0000);
        } else if (pal && pal->mode == PAL_BITFIELDS) {
            raster::Format f = raster::Format::Masks(32, pal->masks[0], pal->masks[1], pal->masks[2]);
            if (f.Valid())
                m.format = f;
        }
        if (!pal || (pal->mode != PAL_RGB && pal->mode != PAL_BITFIELDS)) {
            m.info = PalInfo();
            m.info.mode = PAL_BGR;
        }
        break;
    default:
        break;
    }
    return m;
}

bool ViewOf(const Surface &s, const ColorModel &m, raster::Bitmap &out)
{
    // A device surface's pixels are the driver's, so there is nothing for the raster core to
    // address.
    if (s.device || !s.so.pvScan0)
        return false;
    out = raster::Bitmap();
    out.width = s.so.sizlBitmap.cx;
    out.height = s.so.sizlBitmap.cy;
    out.format = m.format;
    out.scan0 = static_cast<uint8_t *>(s.so.pvScan0);
    // Negative for a bottom-up bitmap; scan0 is then the last row in memory, so stepping by stride
    // still moves down the picture.
    out.stride = s.so.lDelta;
    out.palette = m.palette;
    return out.Valid();
}

namespace {

// Enters the surface twice, by handle for HSURF callers and by the address of so for SURFOBJ
// callers. The caller fills in the size, format and bits afterwards.
Surface *NewSurface(bool device)
{
    Surface *s = new (std::nothrow) Surface();
    if (!s)
        return nullptr;
    s->device = device;
    s->so.hsurf = static_cast<HSURF>(NewHandle(Kind::Surface, s));
    s->so.iUniq = NextUniq();
    Register(&s->so, Kind::Surface, s);
    return s;
}

void FreeSurface(Surface *s)
{
    // Both entries go first, so that no new lookup finds the surface while its memory is released.
    DropHandle(s->so.hsurf);
    Unregister(&s->so);
    raster::FreePixels(s->own, s->ownSize);
    delete s;
}

}  // namespace

}  // namespace eng

using namespace eng;

// ---- engine services: surfaces ------------------------------------------------

PDAPI HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits)
{
    int bpp = BppOf(iFormat);
    if (!bpp || sizl.cx <= 0 || sizl.cy <= 0 || lWidth < 0)
        return nullptr;
    size_t minRow = raster::MinStride(sizl.cx, bpp);
    if (!minRow)
        return nullptr;
    // lWidth is the row length in bytes, and 0 asks for the DIB row, padded to 4 bytes: 5 pixels
    // at 24 bpp need 15 bytes and take 16.
    size_t stride = lWidth ? (size_t)lWidth : raster::DibStride(sizl.cx, bpp);
    if (!stride || stride < minRow || stride > (size_t)LONG_MAX)
        return nullptr;
    // cjBits is a 32-bit count: the bits must fit it.
    if ((uint64_t)stride * (uint64_t)sizl.cy > 0xFFFFFFFFull)
        return nullptr;
    size_t cb = stride * (size_t)sizl.cy;
    uint8_t *bits = static_cast<uint8_t *>(pvBits);
    uint8_t *own = nullptr;
    if (!bits) {
        own = static_cast<uint8_t *>(raster::AllocPixels(cb, !(fl & BMF_NOZEROINIT)));
        if (!own)
            return nullptr;
        bits = own;
    }
    Surface *s = NewSurface(false);
    if (!s) {
        raster::FreePixels(own, cb);
        return nullptr;
    }
    // Null when the caller supplied the bits, which therefore stay the caller's to free.
    s->own = own;
    s->ownSize = own ? cb : 0;
    SURFOBJ &so = s->so;
    so.sizlBitmap = sizl;
    so.cjBits = (ULONG)cb;
    so.pvBits = bits;
    bool topDown = (fl & BMF_TOPDOWN) != 0;
    so.lDelta = topDown ? (LONG)stride : -(LONG)stride;
    // pvScan0 is the top row of the picture. Bottom-up with 3 rows of 8 bytes it is bits + 16, and
    // an lDelta of -8 walks back to bits.
    so.pvScan0 = topDown ? bits : bits + (size_t)(sizl.cy - 1) * stride;
    so.iBitmapFormat = iFormat;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = (USHORT)(fl & (BMF_TOPDOWN | BMF_DONTCACHE | BMF_USERMEM | BMF_KMSECTION | BMF_NOTSYSMEM |
                                 BMF_WINDOW_BLT));
    return reinterpret_cast<HBITMAP>(so.hsurf);
}

PDAPI HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat)
{
    if (sizl.cx <= 0 || sizl.cy <= 0 || !BppOf(iFormatCompat))
        return nullptr;
    Surface *s = NewSurface(true);
    if (!s)
        return nullptr;
    s->so.dhsurf = dhsurf;
    s->so.sizlBitmap = sizl;
    s->so.iBitmapFormat = iFormatCompat;
    s->so.iType = STYPE_DEVICE;
    return s->so.hsurf;
}

PDAPI BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks)
{
    Surface *s = SurfaceOf(hsurf);
    Device *d = DeviceOf(hdev);
    if (!s || !d)
        return FALSE;
    s->so.hdev = hdev;
    // Copied now, so a later PdEngSetDevicePdev does not reach surfaces already associated: set
    // the device's dhpdev first. The device's palette, by contrast, is looked up by ModelOf on
    // each call.
    s->so.dhpdev = d->dhpdev;
    s->hooks = flHooks;
    return TRUE;
}

PDAPI BOOL APIENTRY EngMarkBandingSurface(HSURF hsurf)
{
    Surface *s = SurfaceOf(hsurf);
    if (!s)
        return FALSE;
    s->banding = true;
    return TRUE;
}

PDAPI SURFOBJ *APIENTRY EngLockSurface(HSURF hsurf)
{
    Surface *s = SurfaceOf(hsurf);
    if (!s)
        return nullptr;
    ++s->locks;
    return &s->so;
}

PDAPI VOID APIENTRY EngUnlockSurface(SURFOBJ *pso)
{
    // The count stops at 0, so one unlock too many does not wrap it round.
    if (Surface *s = SurfaceOf(pso))
        if (s->locks)
            --s->locks;
}

PDAPI BOOL APIENTRY EngDeleteSurface(HSURF hsurf)
{
    Surface *s = SurfaceOf(hsurf);
    if (!s)
        return FALSE;
    FreeSurface(s);
    return TRUE;
}

// ---- engine services: palettes ---------------------------------------------------

PDAPI HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG *pulColors, FLONG flRed,
                                         FLONG flGreen, FLONG flBlue)
{
    // Owned here until release(), so each early return below frees it.
    std::unique_ptr<Palette> p(new (std::nothrow) Palette());
    if (!p)
        return nullptr;
    p->mode = iMode;
    switch (iMode) {
    case PAL_INDEXED:
        if (!cColors || cColors > 65536 || !pulColors)
            return nullptr;
        // words keeps the entries as the caller gave them; colors holds the same entries as raster
        // colours.
        p->words.assign(pulColors, pulColors + cColors);
        for (ULONG w : p->words)
            p->colors.colors.push_back(raster::RgbFromColorref(w));
        break;
    case PAL_BITFIELDS:
        if (!raster::Format::Masks(32, flRed, flGreen, flBlue).Valid())
            return nullptr;
        p->masks[0] = flRed;
        p->masks[1] = flGreen;
        p->masks[2] = flBlue;
        break;
    case PAL_RGB:
    case PAL_BGR:
        break;
    default:
        return nullptr;
    }
    Palette *raw = p.release();
    raw->handle = static_cast<HPALETTE>(NewHandle(Kind::Palette, raw));
    return raw->handle;
}

PDAPI BOOL APIENTRY EngDeletePalette(HPALETTE hpal)
{
    Palette *p = PaletteOf(hpal);
    if (!p)
        return FALSE;
    // Surfaces and devices keep only the handle, so their later lookups give null instead of a
    // dangling pointer.
    DropHandle(hpal);
    delete p;
    return TRUE;
}

// ---- test API: devices, surfaces --------------------------------------------------

PDAPI HDEV PdEngCreateDevice(const DRVFN *pdrvfn, ULONG c)
{
    if (c && !pdrvfn)
        return nullptr;
    Device *d = new (std::nothrow) Device();
    if (!d)
        return nullptr;
    for (ULONG i = 0; i < c; ++i) {
        ULONG idx = pdrvfn[i].iFunc;
        // Entries from 256 up are passed over, which also bounds the table. For functions 2 and 5
        // it grows to 6 slots with null in the gaps; a repeated index keeps the last function.
        if (idx >= 256)
            continue;
        if (d->fn.size() <= idx)
            d->fn.resize(idx + 1, nullptr);
        d->fn[idx] = pdrvfn[i].pfn;
    }
    d->handle = static_cast<HDEV>(NewHandle(Kind::Device, d));
    return d->handle;
}

PDAPI BOOL PdEngSetDevicePdev(HDEV hdev, DHPDEV dhpdev, HPALETTE hpalDefault, const GDIINFO *pgdi)
{
    Device *d = DeviceOf(hdev);
    if (!d)
        return FALSE;
    d->dhpdev = dhpdev;
    d->hpal = hpalDefault;
    // With a null pgdi the old gdi contents stay in place, so hasGdi is what tells whether they
    // count.
    d->hasGdi = pgdi != nullptr;
    if (pgdi)
        d->gdi = *pgdi;
    return TRUE;
}

PDAPI BOOL PdEngDeleteDevice(HDEV hdev)
{
    Device *d = DeviceOf(hdev);
    if (!d)
        return FALSE;
    DropHandle(hdev);
    delete d;
    return TRUE;
}

PDAPI BOOL PdEngSurfaceSetPalette(HSURF hsurf, HPALETTE hpal)
{
    Surface *s = SurfaceOf(hsurf);
    // A null palette is allowed and clears the surface's own, after which ModelOf falls back on
    // the device's.
    if (!s || (hpal && !PaletteOf(hpal)))
        return FALSE;
    s->pal = hpal;
    return TRUE;
}

PDAPI FLONG PdEngSurfaceHooks(HSURF hsurf)
{
    Surface *s = SurfaceOf(hsurf);
    return s ? s->hooks : 0;
}

PDAPI BOOL PdEngSurfaceIsBanding(HSURF hsurf)
{
    Surface *s = SurfaceOf(hsurf);
    return s && s->banding;
}

PDAPI ULONG PdEngSurfaceLocks(HSURF hsurf)
{
    Surface *s = SurfaceOf(hsurf);
    return s ? s->locks : 0;
}

PDAPI BOOL PdEngSurfaceWritePng(HSURF hsurf, const char *path)
{
    Surface *s = SurfaceOf(hsurf);
    if (!s || !path)
        return FALSE;
    ColorModel m = ModelOf(*s);
    raster::Bitmap view;
    if (!ViewOf(*s, m, view))
        return FALSE;
    // ModelOf sets swapRB at 24 bpp only, so the copy below can count on 3 bytes a pixel.
    if (!m.swapRB)
        return raster::WritePng(view, path);
    // The core sees these bits as blue-green-red: hand it a swapped copy.
    raster::BitmapStore copy;
    if (!copy.Create(view.width, view.height, raster::Format::Bgr24()))
        return FALSE;
    for (int32_t y = 0; y < view.height; ++y) {
        const uint8_t *in = view.Row(y);
        uint8_t *out = copy.view.Row(y);
        for (int32_t x = 0; x < view.width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return raster::WritePng(copy.view, path);
}
