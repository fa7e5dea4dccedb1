// GDI handles: the handle table, stock objects, the default colour tables,
// and the functions every kind of object shares (GetObjectW, DeleteObject,
// SelectObject, GetStockObject, GetObjectType, GetCurrentObject).
#include "gdi32/gdiinternal.h"

#include <cstring>
#include <deque>

namespace gdi {

// Turns GDI objects into handles and back. AddObject stores an object in one process-wide table
// and packs its slot, kind and generation into the handle; Lookup checks all three before it gives
// out the pointer, and RemoveObject retires the slot. Stock objects and the default bitmap are
// built on first request and live in the same table, flagged so that DeleteObject leaves them
// there. GetObjectW, GetObjectType and DeleteObject hold GdiLock while they use a looked-up
// pointer; the mutex is recursive, so a holder may call helpers that lock it again.
std::recursive_mutex &GdiLock()
{
    static std::recursive_mutex *m = new std::recursive_mutex;
    return *m;
}

int &GdiHolds()
{
    // Each thread has its own count, starting at zero; callers change it through the returned
    // reference.
    thread_local int n = 0;
    return n;
}

// ---- handle table ----------------------------------------------------------------
//
// A handle is (generation << 24) | (kind << 16) | index.  Freed slots get the
// next generation and are reused oldest first, so a stale handle keeps
// failing until its slot has come round 255 times.

namespace {

// A null obj marks a free slot. gen belongs to the next or current occupant and runs 1 to 255,
// never 0.
struct Slot {
    std::unique_ptr<Object> obj;
    uint8_t gen = 1;
};

// free queues the indexes of emptied slots: RemoveObject pushes at the back, AddObject takes from
// the front.
struct Table {
    std::vector<Slot> slots;
    std::deque<uint32_t> free;
};

Table &T()
{
    // Allocated once and not deleted, so no static destructor tears the objects down at exit.
    static Table *t = new Table;
    return *t;
}

// The index has 16 bits in a handle; with this limit the highest one given out is 0xFFFE.
const uint32_t kMaxObjects = 0xFFFF;

}  // namespace

// Takes ownership. obj->kind must be set before the call because it becomes part of the handle.
// With a full table the object is destroyed, the last error is set and null comes back.
HGDIOBJ AddObject(std::unique_ptr<Object> obj)
{
    Guard g(GdiLock());
    Table &t = T();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.front();
        t.free.pop_front();
    } else {
        if (t.slots.size() >= kMaxObjects) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        index = (uint32_t)t.slots.size();
        t.slots.emplace_back();
    }
    Slot &s = t.slots[index];
    // Kind value 2 in slot 5 at generation 3 gives 0x03020005.
    uintptr_t v = ((uintptr_t)s.gen << 24) | ((uintptr_t)obj->kind << 16) | index;
    obj->handle = (HGDIOBJ)v;
    // The object itself stays put on the heap, so pointers from Lookup survive growth of the slots
    // vector; references to a Slot do not.
    s.obj = std::move(obj);
    return s.obj->handle;
}

// Takes no lock and sets no error. The pointer lasts only until RemoveObject, so callers keep
// GdiLock for as long as they use it.
Object *Lookup(HGDIOBJ h)
{
    uintptr_t v = (uintptr_t)h;
    if (!v || (v >> 32))
        return nullptr;
    Table &t = T();
    uint32_t index = v & 0xFFFF;
    if (index >= t.slots.size())
        return nullptr;
    Slot &s = t.slots[index];
    // An empty slot, an older generation or a changed kind byte each make the handle fail, even
    // when its index is in range.
    if (!s.obj || s.gen != (uint8_t)(v >> 24) || (uint8_t)s.obj->kind != ((v >> 16) & 0xFF))
        return nullptr;
    return s.obj.get();
}

// Looks at neither the stock flag nor refs; DeleteObject checks both before it calls this.
void RemoveObject(HGDIOBJ h)
{
    Object *o = Lookup(h);
    if (!o)
        return;
    Table &t = T();
    uint32_t index = (uintptr_t)h & 0xFFFF;
    Slot &s = t.slots[index];
    // The object is destroyed when this local goes out of scope, after the slot has its new
    // generation, so its old handle already fails inside the destructor.
    std::unique_ptr<Object> dying = std::move(s.obj);
    // Wraps from 255 to 1 and skips 0.
    s.gen = (uint8_t)(s.gen == 255 ? 1 : s.gen + 1);
    t.free.push_back(index);
}

// Kind 0 counts objects of all kinds. Stock objects are left out, since they stay for good once
// made.
size_t LiveObjects(int kind)
{
    Guard g(GdiLock());
    size_t n = 0;
    for (const Slot &s : T().slots)
        if (s.obj && !s.obj->stock && (kind == 0 || (int)s.obj->kind == kind))
            ++n;
    return n;
}

// Counts one more user of the object, which makes DeleteObject fail with ERROR_BUSY. A stale
// handle is ignored.
void Hold(HGDIOBJ h)
{
    if (Object *o = Lookup(h))
        ++o->refs;
}

// Stops at zero and never deletes: an object whose last user is gone waits for its own
// DeleteObject.
void Release(HGDIOBJ h)
{
    if (Object *o = Lookup(h))
        if (o->refs > 0)
            --o->refs;
}

// ---- default colours -------------------------------------------------------------------

const std::vector<raster::Rgb> &StaticColors()
{
    // The order matters: Colors256 puts the first ten at the bottom of its table and the last ten
    // at the top.
    static const std::vector<raster::Rgb> c = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
        0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    return c;
}

// These are the first eight and the last eight static colours, without the four in the middle.
const std::vector<raster::Rgb> &Colors16()
{
    static const std::vector<raster::Rgb> c = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
    };
    return c;
}

const std::vector<raster::Rgb> &Colors256()
{
    static const std::vector<raster::Rgb> c = [] {
        // The first and last ten static colours around a 6x6x6 colour cube
        // and twenty greys.
        std::vector<raster::Rgb> v(StaticColors().begin(), StaticColors().begin() + 10);
        // Blue runs fastest, so cube step (r, g, b) lands at index 10 + 36r + 6g + b: (1, 2, 3) is
        // entry 61 with levels 51, 102, 153.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    v.push_back(raster::RgbOf(r * 51, g * 51, b * 51));
        for (int i = 1; i <= 20; ++i) {
            // Dividing by 21 keeps the greys clear of black and white, which the cube already has:
            // i = 1 gives 12 and i = 20 gives 242.
            uint32_t l = (uint32_t)(i * 255 / 21);
            v.push_back(raster::RgbOf(l, l, l));
        }
        // Completes the table: 10 + 216 + 20 + 10 = 256 entries.
        v.insert(v.end(), StaticColors().begin() + 10, StaticColors().end());
        return v;
    }();
    return c;
}

// Returns a copy the caller may change. Depths other than 1, 4 and 8 have no table and give an
// empty vector.
std::vector<raster::Rgb> DefaultColors(int bpp)
{
    switch (bpp) {
    case 1:
        return {0x000000, 0xFFFFFF};
    case 4:
        return Colors16();
    case 8:
        return Colors256();
    default:
        return {};
    }
}

// ---- records ---------------------------------------------------------------------------

namespace {

// Shared ending of the Record methods. A null pv asks for the full size; otherwise a short buffer
// gets the leading bytes and the count copied. A 16-byte record with cb 10 copies and returns 10.
int CopyRecord(const void *rec, int size, int cb, void *pv)
{
    if (!pv)
        return size;
    if (cb <= 0)
        return 0;
    int n = cb < size ? cb : size;
    std::memcpy(pv, rec, (size_t)n);
    return n;
}

}  // namespace

int PenObj::Record(int cb, void *pv) const
{
    // Simple pens report a LOGPEN, extended ones an EXTLOGPEN of variable length.
    if (!ext) {
        LOGPEN lp = {};
        lp.lopnStyle = style;
        lp.lopnWidth.x = (LONG)width;
        lp.lopnColor = color;
        return CopyRecord(&lp, sizeof lp, cb, pv);
    }
    // Counts just the style entries in use: three of them add 12 bytes to the fixed part, none
    // adds nothing.
    int size = (int)offsetof(EXTLOGPEN, elpStyleEntry) + 4 * (int)userStyle.size();
    // Never smaller than a whole EXTLOGPEN, so writing through e stays inside the buffer even when
    // size is less.
    std::vector<uint8_t> buf((size_t)std::max<int>(size, (int)sizeof(EXTLOGPEN)));
    EXTLOGPEN *e = reinterpret_cast<EXTLOGPEN *>(buf.data());
    e->elpPenStyle = style;
    e->elpWidth = width;
    e->elpBrushStyle = brushStyle;
    e->elpColor = color;
    e->elpHatch = hatch;
    e->elpNumEntries = (DWORD)userStyle.size();
    if (!userStyle.empty())
        std::memcpy(buf.data() + offsetof(EXTLOGPEN, elpStyleEntry), userStyle.data(), userStyle.size() * 4);
    return CopyRecord(buf.data(), size, cb, pv);
}

int BrushObj::Record(int cb, void *pv) const
{
    LOGBRUSH lb = {};
    lb.lbStyle = style;
    lb.lbColor = color;
    // A pattern brush reports its bitmap handle in the hatch field.
    lb.lbHatch = style == BS_PATTERN ? (ULONG_PTR)patternHandle : hatch;
    return CopyRecord(&lb, sizeof lb, cb, pv);
}

int PaletteObj::Record(int cb, void *pv) const
{
    // The record is only the number of entries, as one WORD, not the colours.
    WORD n = (WORD)entries.size();
    return CopyRecord(&n, sizeof n, cb, pv);
}

int FontObj::Record(int cb, void *pv) const
{
    return CopyRecord(&lf, sizeof lf, cb, pv);
}

// Unlike the other records, BITMAP is never cut short: a buffer below its size gets nothing and
// the result is 0.
int BitmapObj::Record(int cb, void *pv) const
{
    const raster::Bitmap &v = store.view;
    BITMAP bm = {};
    bm.bmType = 0;
    bm.bmWidth = v.width;
    bm.bmHeight = v.height;
    // The view's stride may be negative; the record gives its magnitude, so -8 is reported as 8.
    bm.bmWidthBytes = (LONG)(v.stride < 0 ? -v.stride : v.stride);
    bm.bmPlanes = 1;
    bm.bmBitsPixel = (WORD)v.format.bpp;
    bm.bmBits = dib ? v.Base() : nullptr;
    // A DIB answers a size query with the DIBSECTION size, but a caller whose buffer is too small
    // for that gets the plain BITMAP.
    if (!dib || (pv && cb < (int)sizeof(DIBSECTION))) {
        if (!pv)
            return sizeof bm;
        if (cb < (int)sizeof bm)
            return 0;
        std::memcpy(pv, &bm, sizeof bm);
        return sizeof bm;
    }
    DIBSECTION ds = {};
    ds.dsBm = bm;
    ds.dsBmih = dibHeader;
    // Replaces the size stored in dibHeader with the one computed from the view.
    ds.dsBmih.biSizeImage = (DWORD)v.ByteSize();
    std::memcpy(ds.dsBitfields, bitfields, sizeof ds.dsBitfields);
    ds.dshSection = nullptr;
    ds.dsOffset = 0;
    return CopyRecord(&ds, sizeof ds, cb, pv);
}

// ---- stock objects -------------------------------------------------------------------------

namespace {

TextHooks g_textHooks;

std::unique_ptr<Object> MakeStockBrush(UINT style, COLORREF c)
{
    auto b = std::make_unique<BrushObj>();
    b->kind = Kind::Brush;
    b->style = style;
    b->color = c;
    return b;
}

std::unique_ptr<Object> MakeStockPen(UINT style, COLORREF c)
{
    auto p = std::make_unique<PenObj>();
    p->kind = Kind::Pen;
    p->style = style;
    p->color = c;
    return p;
}

// An id without a case of its own gets the System record.
LOGFONTW StockFontRecord(int id)
{
    struct Def {
        LONG height, width, weight;
        BYTE charset, pitch;
        const char *face;
    };
    Def d;
    switch (id) {
    case OEM_FIXED_FONT: d = {12, 8, 400, 255, 0x31, "Terminal"}; break;
    case ANSI_FIXED_FONT: d = {12, 9, 400, 0, 0x31, "Courier"}; break;
    case ANSI_VAR_FONT: d = {12, 9, 400, 0, 0x22, "MS Sans Serif"}; break;
    case SYSTEM_FIXED_FONT: d = {16, 8, 400, 0, 0x31, "Fixedsys"}; break;
    case DEFAULT_GUI_FONT: d = {-11, 0, 400, 1, 0, "MS Shell Dlg"}; break;
    default: d = {16, 7, 700, 0, 0x22, "System"}; break;  // SYSTEM_FONT, DEVICE_DEFAULT_FONT
    }
    LOGFONTW lf = {};
    lf.lfHeight = d.height;
    lf.lfWidth = d.width;
    lf.lfWeight = d.weight;
    lf.lfCharSet = d.charset;
    lf.lfPitchAndFamily = d.pitch;
    // Stops one short of the array, so the zero from the initialiser still ends the name.
    for (int i = 0; d.face[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = (WCHAR)d.face[i];
    return lf;
}

// Sets kind here because AddObject needs it; the stock flag and handle come later, in StockObject.
// Null means the id has no stock object.
std::unique_ptr<Object> MakeStock(int i)
{
    switch (i) {
    case WHITE_BRUSH: return MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return MakeStockBrush(BS_NULL, 0);
    case DC_BRUSH: return MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    case WHITE_PEN: return MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return MakeStockPen(PS_NULL, 0);
    case DC_PEN: return MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    case DEFAULT_PALETTE: {
        auto p = std::make_unique<PaletteObj>();
        p->kind = Kind::Palette;
        for (raster::Rgb c : StaticColors())
            p->entries.push_back(PALETTEENTRY{(BYTE)raster::RedOf(c), (BYTE)raster::GreenOf(c), (BYTE)raster::BlueOf(c), 0});
        return p;
    }
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: {
        LOGFONTW lf = StockFontRecord(i);
        std::unique_ptr<FontObj> f;
        // The hook may decline by returning null; a bare FontObj holding only the record then
        // stands in.
        if (g_textHooks.makeStockFont)
            f = g_textHooks.makeStockFont(i, lf);
        if (!f) {
            f = std::make_unique<FontObj>();
            f->lf = lf;
        }
        f->kind = Kind::Font;
        return f;
    }
    default:
        return nullptr;
    }
}

// Works as the array size because DC_PEN is the highest id MakeStock handles.
const int kStockCount = DC_PEN + 1;
HGDIOBJ g_stock[kStockCount];
HGDIOBJ g_defaultBitmap;

}  // namespace

// Makes the object on first use and caches its handle, so later calls for the same index give the
// same one.
Object *StockObject(int i)
{
    Guard g(GdiLock());
    if (i < 0 || i >= kStockCount)
        return nullptr;
    if (!g_stock[i]) {
        std::unique_ptr<Object> o = MakeStock(i);
        if (!o)
            return nullptr;
        o->stock = true;
        // If the table is full this stores null, the Lookup below returns null, and the next call
        // tries again.
        g_stock[i] = AddObject(std::move(o));
    }
    return Lookup(g_stock[i]);
}

// One monochrome 1x1 bitmap shared by all callers, made on first use and flagged stock so it
// outlives DeleteObject.
BitmapObj *DefaultBitmap()
{
    Guard g(GdiLock());
    if (!g_defaultBitmap) {
        auto b = std::make_unique<BitmapObj>();
        b->kind = Kind::Bitmap;
        b->stock = true;
        b->store.Create(1, 1, raster::Format::Indexed(1), true, 2);
        b->store.SetPalette(DefaultColors(1));
        g_defaultBitmap = AddObject(std::move(b));
    }
    return Get<BitmapObj>(g_defaultBitmap, Kind::Bitmap);
}

// Stock fonts already made keep their handles, so new hooks affect only those not yet requested.
void SetTextHooks(const TextHooks &hooks)
{
    Guard g(GdiLock());
    g_textHooks = hooks;
}

const TextHooks &GetTextHooks()
{
    return g_textHooks;
}

}  // namespace gdi

using namespace gdi;

// ---- exports ---------------------------------------------------------------------------------

PDAPI HGDIOBJ WINAPI GetStockObject(int i)
{
    Object *o = StockObject(i);
    return o ? o->handle : nullptr;
}

PDAPI int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv)
{
    Guard g(GdiLock());
    Object *o = Lookup(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A negative size is refused only with a buffer; with a null pv the size is ignored and Record
    // returns the length needed.
    if (pv && c < 0)
        return 0;
    return o->Record(c, pv);
}

PDAPI DWORD WINAPI GetObjectType(HGDIOBJ h)
{
    Guard g(GdiLock());
    Object *o = Lookup(h);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::ExtPen: return OBJ_EXTPEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Palette: return OBJ_PAL;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
    // Only memory DCs are told apart; printer and information DCs report OBJ_DC too.
    case Kind::DC: return static_cast<DcObj *>(o)->dcKind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

PDAPI BOOL WINAPI DeleteObject(HGDIOBJ ho)
{
    Guard g(GdiLock());
    Object *o = Lookup(ho);
    // DCs live in the same table but are refused here as if the handle were invalid.
    if (!o || o->kind == Kind::DC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Reports success without deleting anything, whatever refs says.
    if (o->stock)
        return TRUE;
    if (o->refs > 0) {  // selected into a DC or kept by a saved state
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    RemoveObject(ho);
    return TRUE;
}

PDAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    // A DC has a single current pen, so both pen types ask for the same handle.
    case OBJ_PEN:
    case OBJ_EXTPEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_PAL: return dc->st.palette;
    case OBJ_FONT: return dc->st.font;
    case OBJ_BITMAP: return dc->st.bitmap;
    default: return nullptr;
    }
}
