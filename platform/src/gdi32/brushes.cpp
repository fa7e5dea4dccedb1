// Pens, brushes and palettes.
#include "gdi32/gdiinternal.h"

#include <cstring>

using namespace gdi;

namespace {

// Ownership passes to AddObject, so the caller must not touch the pointer afterwards and works
// only with the handle. The creators in this file take the GDI lock before they get here.
HPEN NewPen(std::unique_ptr<PenObj> p)
{
    return (HPEN)AddObject(std::move(p));
}

HBRUSH NewBrush(std::unique_ptr<BrushObj> b)
{
    return (HBRUSH)AddObject(std::move(b));
}

// Typed as HBRUSH so that a brush creator can set the error and leave in one statement.
// CreatePatternBrush reports a bad bitmap handle with its own code instead.
HBRUSH Fail()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// A brush whose pattern is a copy of a packed DIB (header, colours, bits).
HBRUSH DibPatternBrush(const void *packed, UINT usage)
{
    if (!packed)
        return Fail();
    DibDesc d;
    if (!ParseDib(static_cast<const BITMAPINFO *>(packed), usage, d))
        return nullptr;
    auto b = std::make_unique<BrushObj>();
    b->kind = Kind::Brush;
    b->style = BS_DIBPATTERNPT;
    // For this style the colour field holds the colour table usage, not a colour, which is also
    // how CreateBrushIndirect reads lbColor for BS_DIBPATTERNPT.
    b->color = usage;
    b->palColors = d.palColors;
    b->palIndexes = d.palIndexes;
    raster::Palette pal;
    pal.colors = d.colors;
    // In a packed DIB the bits follow the header and colours directly, so they start headerBytes
    // past the beginning of the block.
    raster::Bitmap src = DibView(d, static_cast<const uint8_t *>(packed) + d.headerBytes, d.height, &pal);
    if (!b->pattern.Create(d.width, d.height, d.format))
        return Fail();
    b->pattern.SetPalette(d.colors);
    raster::BlitParams p;
    p.dst = &b->pattern.view;
    p.dstRect = RECTL{0, 0, d.width, d.height};
    p.src = &src;
    // Both sides have the same format and no palette is passed, because the colours were already
    // handed over by SetPalette and only the pixels are left to copy.
    raster::Xlate id(d.format, nullptr, d.format, nullptr);
    p.xlate = &id;
    if (!raster::BitBlt(p))
        return Fail();
    return NewBrush(std::move(b));
}

}  // namespace

// ---- pens ------------------------------------------------------------------------------------

PDAPI HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color)
{
    Guard g(GdiLock());
    // PS_USERSTYLE and PS_ALTERNATE lie above PS_INSIDEFRAME and are refused here; ExtCreatePen is
    // the way to get them.
    if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_unique<PenObj>();
    p->kind = Kind::Pen;
    p->style = (DWORD)iStyle;
    // The stored width is unsigned, so a negative one is clamped first: -3 becomes 0 instead of
    // wrapping to 4294967293.
    p->width = cWidth < 0 ? 0 : (DWORD)cWidth;
    p->color = color;
    return NewPen(std::move(p));
}

// Takes no lock itself, since it only reads the caller's structure and CreatePen locks. Only the x
// member of lopnWidth counts as the width.
PDAPI HPEN WINAPI CreatePenIndirect(const LOGPEN *plpen)
{
    if (!plpen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen((int)plpen->lopnStyle, plpen->lopnWidth.x, plpen->lopnColor);
}

// Validates in stages that narrow one flag, then builds the pen. The first stage includes the null
// test on plbrush, and each later stage runs only while ok still holds, so plbrush is not
// dereferenced when it is null.
PDAPI HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH *plbrush, DWORD cStyle,
                               const DWORD *pstyle)
{
    Guard g(GdiLock());
    DWORD st = iPenStyle & PS_STYLE_MASK, type = iPenStyle & PS_TYPE_MASK;
    bool ok = plbrush && st <= PS_ALTERNATE && (type == PS_COSMETIC || type == PS_GEOMETRIC) &&
              (iPenStyle & ~(PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK | PS_TYPE_MASK)) == 0 &&
              (iPenStyle & PS_ENDCAP_MASK) <= PS_ENDCAP_FLAT && (iPenStyle & PS_JOIN_MASK) <= PS_JOIN_MITER;
    if (ok && type == PS_COSMETIC)  // one pixel, a solid colour
        ok = cWidth == 1 && plbrush->lbStyle == BS_SOLID && st != PS_INSIDEFRAME;
    if (ok && st == PS_ALTERNATE)
        ok = type == PS_COSMETIC;
    if (ok && st == PS_USERSTYLE) {
        ok = cStyle >= 1 && cStyle <= 16 && pstyle;
        if (ok) {
            // The lengths are combined with OR, so the result is zero only if every entry is zero,
            // and no overflow can fake that. {0, 0} is refused and {0, 5} is accepted.
            DWORD sum = 0;
            for (DWORD i = 0; i < cStyle; ++i)
                sum |= pstyle[i];
            ok = sum != 0;
        }
    } else if (ok) {
        // A style array belongs to PS_USERSTYLE alone; with another style both the count and the
        // pointer must be empty.
        ok = cStyle == 0 && !pstyle;
    }
    if (ok)
        ok = plbrush->lbStyle == BS_SOLID || plbrush->lbStyle == BS_HATCHED || plbrush->lbStyle == BS_NULL;
    if (!ok) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_unique<PenObj>();
    p->kind = Kind::ExtPen;
    p->ext = true;
    // A null brush turns the pen into a PS_NULL pen but keeps its type, end cap and join bits:
    // PS_GEOMETRIC | PS_DASH (0x10001) is stored as 0x10005. Only geometric pens get this far with
    // BS_NULL, since cosmetic ones must be BS_SOLID.
    p->style = plbrush->lbStyle == BS_NULL ? (iPenStyle & ~PS_STYLE_MASK) | PS_NULL : iPenStyle;
    p->width = cWidth;
    p->color = plbrush->lbColor;
    p->brushStyle = plbrush->lbStyle;
    p->hatch = plbrush->lbHatch;
    if (st == PS_USERSTYLE)
        p->userStyle.assign(pstyle, pstyle + cStyle);
    return NewPen(std::move(p));
}

// ---- brushes ----------------------------------------------------------------------------------

PDAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    Guard g(GdiLock());
    auto b = std::make_unique<BrushObj>();
    b->kind = Kind::Brush;
    b->style = BS_SOLID;
    b->color = color;
    return NewBrush(std::move(b));
}

PDAPI HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color)
{
    Guard g(GdiLock());
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS)
        return Fail();
    auto b = std::make_unique<BrushObj>();
    b->kind = Kind::Brush;
    b->style = BS_HATCHED;
    b->color = color;
    b->hatch = (ULONG_PTR)iHatch;
    return NewBrush(std::move(b));
}

// The pixels and any palette are copied into the brush, so drawing on the bitmap later does not
// change the pattern. The handle is stored next to the copy.
PDAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm)
{
    Guard g(GdiLock());
    BitmapObj *bm = Get<BitmapObj>(hbm, Kind::Bitmap);
    if (!bm) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const raster::Bitmap &v = bm->View();
    auto b = std::make_unique<BrushObj>();
    b->kind = Kind::Brush;
    b->style = BS_PATTERN;
    b->patternHandle = hbm;
    // Monochrome bitmaps draw in the DC's text and background colours.
    b->monoPattern = !bm->dib && v.format.bpp == 1;
    if (!b->pattern.Create(v.width, v.height, v.format))
        return Fail();
    if (v.palette)
        b->pattern.SetPalette(v.palette->colors);
    raster::BlitParams p;
    p.dst = &b->pattern.view;
    p.dstRect = RECTL{0, 0, v.width, v.height};
    p.src = &v;
    raster::Xlate id(v.format, nullptr, v.format, nullptr);
    p.xlate = &id;
    if (!raster::BitBlt(p))
        return Fail();
    return NewBrush(std::move(b));
}

PDAPI HBRUSH WINAPI CreateDIBPatternBrushPt(const VOID *lpPackedDIB, UINT iUsage)
{
    Guard g(GdiLock());
    return DibPatternBrush(lpPackedDIB, iUsage);
}

// Takes the lock only in the BS_NULL case, which builds its brush in place; the other styles go to
// creators that lock for themselves. The meaning of lbHatch depends on the style: a hatch index, a
// bitmap handle or a pointer to a packed DIB.
PDAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *plbrush)
{
    if (!plbrush)
        return Fail();
    switch (plbrush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(plbrush->lbColor);
    case BS_NULL: {
        Guard g(GdiLock());
        auto b = std::make_unique<BrushObj>();
        b->kind = Kind::Brush;
        b->style = BS_NULL;
        return NewBrush(std::move(b));
    }
    case BS_HATCHED:
        return CreateHatchBrush((int)plbrush->lbHatch, plbrush->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush((HBITMAP)plbrush->lbHatch);
    case BS_DIBPATTERNPT:
        return CreateDIBPatternBrushPt((const void *)plbrush->lbHatch, plbrush->lbColor);
    default:
        return Fail();
    }
}

// ---- palettes ---------------------------------------------------------------------------------

PDAPI HPALETTE WINAPI CreatePalette(const LOGPALETTE *plpal)
{
    Guard g(GdiLock());
    if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_unique<PaletteObj>();
    p->kind = Kind::Palette;
    // The entries are copied, so the caller may free its LOGPALETTE after the call. An empty
    // palette was refused above, so the list starts with at least one entry.
    p->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    return (HPALETTE)AddObject(std::move(p));
}

PDAPI UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries)
{
    Guard g(GdiLock());
    PaletteObj *p = Get<PaletteObj>(hpal, Kind::Palette);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    UINT n = (UINT)p->entries.size();
    // A null buffer asks for the size: the total number of entries is returned, whatever iStart
    // and cEntries say.
    if (!pPalEntries)
        return n;
    if (iStart >= n)
        return 0;
    // The subtraction cannot wrap because iStart is known to be below n. With n = 16, iStart = 12
    // and cEntries = 10, 4 entries are copied.
    UINT c = std::min(cEntries, n - iStart);
    std::memcpy(pPalEntries, p->entries.data() + iStart, (size_t)c * sizeof(PALETTEENTRY));
    return c;
}

PDAPI UINT WINAPI SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY *pPalEntries)
{
    Guard g(GdiLock());
    PaletteObj *p = Get<PaletteObj>(hpal, Kind::Palette);
    // Stock palettes are read-only here. For other palettes the call overwrites existing entries
    // and never grows the list, and it leaves the system palette alone.
    if (!p || p->stock || !pPalEntries) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT n = (UINT)p->entries.size();
    if (iStart >= n)
        return 0;
    UINT c = std::min(cEntries, n - iStart);
    std::memcpy(p->entries.data() + iStart, pPalEntries, (size_t)c * sizeof(PALETTEENTRY));
    return c;
}

PDAPI UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF color)
{
    Guard g(GdiLock());
    PaletteObj *p = Get<PaletteObj>(h, Kind::Palette);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return CLR_INVALID;
    }
    // The temporary palette keeps the order of the logical entries, so the index Nearest finds in
    // it is also the index in the logical palette. The entry flags play no part in the match.
    raster::Palette pal;
    for (const PALETTEENTRY &e : p->entries)
        pal.colors.push_back(raster::RgbOf(e.peRed, e.peGreen, e.peBlue));
    return pal.Nearest(raster::RgbFromColorref(color));
}

PDAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return nullptr;
    if (!Get<PaletteObj>(hPal, Kind::Palette)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HPALETTE old = dc->st.palette;
    // Hold and Release run as a pair, and only when the selection really changes. Reselecting the
    // current palette skips both, which keeps the counts balanced. The new palette is held before
    // the old one is let go.
    if (old != hPal) {
        Hold(hPal);
        Release(old);
        dc->st.palette = hPal;
    }
    LogCall(*dc, "SelectPalette(%p,%d)", (void *)hPal, bForceBkgd);
    return old;
}

PDAPI UINT WINAPI RealizePalette(HDC hdc)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return GDI_ERROR;
    PaletteObj *p = Get<PaletteObj>(dc->st.palette, Kind::Palette);
    LogCall(*dc, "RealizePalette()");
    // Only the screen of a palette device has colours to hand out: the
    // logical colours take the free entries of the system palette (10 to
    // 245) in order; colours already there are shared.
    if (!p || p->stock || dc->device->Caps().sizePalette == 0 || dc->dcKind != DcKind::Display)
        return 0;
    // This must stay a reference: the colours are written straight into the shared system palette
    // that GetSystemPaletteEntries reports.
    raster::Palette &sys = SystemPalette();
    UINT next = 10, mapped = 0;
    for (const PALETTEENTRY &e : p->entries) {
        raster::Rgb c = raster::RgbOf(e.peRed, e.peGreen, e.peBlue);
        bool present = false;
        // The search covers the whole system palette, including slots filled earlier in this loop,
        // so a colour that occurs twice in the logical palette takes one slot.
        for (raster::Rgb s : sys.colors)
            present = present || s == c;
        if (!present && next < 246)
            sys.colors[next++] = c;
        // Counts every logical entry, whether it took a slot, was shared or found none free. Three
        // entries, of which two are the same new colour and one is already present, fill one slot
        // and return 3.
        ++mapped;
    }
    return mapped;
}

PDAPI UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return 0;
    // Devices without a palette have none to report.
    if (dc->device->Caps().sizePalette == 0)
        return 0;
    const raster::Palette &sys = SystemPalette();
    UINT n = (UINT)sys.colors.size();
    if (!pPalEntries)
        return n;
    if (iStart >= n)
        return 0;
    UINT c = std::min(cEntries, n - iStart);
    for (UINT i = 0; i < c; ++i) {
        raster::Rgb v = sys.colors[iStart + i];
        // The system palette stores packed colours, so each is split into its components; the
        // flags byte is always reported as 0.
        pPalEntries[i] = PALETTEENTRY{(BYTE)raster::RedOf(v), (BYTE)raster::GreenOf(v), (BYTE)raster::BlueOf(v), 0};
    }
    return c;
}
