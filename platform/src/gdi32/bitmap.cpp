// Bitmaps: device-dependent bitmaps, DIB sections, and DIB bits in and out
// (GetDIBits, SetDIBits, CreateDIBitmap).
#include "gdi32/gdiinternal.h"

#include <cstring>

namespace gdi {

namespace {

// Creates GDI bitmaps and moves pixels between them and caller-supplied DIBs. ParseDib checks a
// BITMAPINFO and reduces it to a DibDesc; DibColors turns its colour table into RGB values, and
// DibView lays a raster bitmap over the caller's buffer without copying. TransferLines combines
// these into one blit that serves reading and writing alike. Device-dependent bitmaps come from
// NewDDB, DIB sections are built directly from the parsed description. The exported calls that
// touch GDI objects hold the GDI lock while they work.
const uint64_t kMaxBitmapBytes = (uint64_t)1 << 32;

bool ValidDepth(int bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

}  // namespace

// Fills the description step by step and returns false with the last error set when a check fails,
// so a caller must not use the result then. The header must be followed in memory by the masks or
// colour table it announces, as they are read from there.
bool ParseDib(const BITMAPINFO *bmi, UINT usage, DibDesc &out)
{
    out = DibDesc();
    const BITMAPINFOHEADER *h = bmi ? &bmi->bmiHeader : nullptr;
    // The height 0x80000000 is refused because a negative height is negated below and this one has
    // no positive counterpart in 32 bits.
    bool ok = h && h->biSize >= sizeof(BITMAPINFOHEADER) && h->biSize <= 4096 && h->biPlanes == 1 &&
              ValidDepth(h->biBitCount) && h->biWidth > 0 && h->biHeight != 0 &&
              h->biHeight != (LONG)0x80000000 && (usage == DIB_RGB_COLORS || usage == DIB_PAL_COLORS);
    if (ok)
        ok = h->biCompression == BI_RGB ||
             (h->biCompression == BI_BITFIELDS && (h->biBitCount == 16 || h->biBitCount == 32));
    if (!ok) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    out.width = h->biWidth;
    out.topDown = h->biHeight < 0;
    out.height = out.topDown ? -h->biHeight : h->biHeight;
    out.compression = h->biCompression;
    int bpp = h->biBitCount;
    out.stride = raster::DibStride(out.width, bpp);
    // The product is taken in 64 bits so that a large width and height cannot wrap past the limit;
    // a zero stride counts as failure too.
    if (!out.stride || (uint64_t)out.stride * (uint64_t)out.height > kMaxBitmapBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const uint8_t *after = reinterpret_cast<const uint8_t *>(bmi) + h->biSize;
    out.headerBytes = h->biSize;
    if (bpp <= 8) {
        size_t n = (size_t)1 << bpp;
        // biClrUsed can only shorten the table: at 8 bpp, 16 reads 16 entries, while 0 or 300
        // reads the full 256.
        if (h->biClrUsed && h->biClrUsed < n)
            n = h->biClrUsed;
        out.format = raster::Format::Indexed(bpp);
        if (usage == DIB_PAL_COLORS) {
            // The table holds WORD indexes into a logical palette here, so the colours stay
            // unresolved until DibColors is given a DC.
            out.palColors = true;
            const WORD *w = reinterpret_cast<const WORD *>(after);
            out.palIndexes.assign(w, w + n);
            out.headerBytes += n * sizeof(WORD);
        } else {
            const RGBQUAD *q = reinterpret_cast<const RGBQUAD *>(after);
            for (size_t i = 0; i < n; ++i)
                out.colors.push_back(raster::RgbOf(q[i].rgbRed, q[i].rgbGreen, q[i].rgbBlue));
            out.headerBytes += n * sizeof(RGBQUAD);
        }
        return true;
    }
    if (h->biCompression == BI_BITFIELDS) {
        // The masks follow a 40-byte header; longer headers hold them at byte 40.
        const DWORD *m = h->biSize >= 52 ? reinterpret_cast<const DWORD *>(reinterpret_cast<const uint8_t *>(bmi) + 40)
                                         : reinterpret_cast<const DWORD *>(after);
        std::memcpy(out.masks, m, sizeof out.masks);
        // Only a short header has its masks outside biSize: 40 bytes plus three DWORDs makes 52.
        // Longer headers already count them.
        if (h->biSize < 52)
            out.headerBytes += 3 * sizeof(DWORD);
        out.format = raster::Format::Masks(bpp, m[0], m[1], m[2]);
        if (!out.format.Valid()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
    } else {
        out.format = raster::Format::Default(bpp);
    }
    // A colour table after a direct-colour header is only an optimisation hint.
    if (h->biClrUsed && h->biClrUsed <= 256)
        out.headerBytes += (size_t)h->biClrUsed * sizeof(RGBQUAD);
    return true;
}

// The view borrows both the bits and the palette, so they must outlive it. The line count is
// passed separately because the buffer may hold only a band of the DIB.
raster::Bitmap DibView(const DibDesc &d, const void *bits, int32_t lines, const raster::Palette *pal)
{
    raster::Bitmap v;
    v.width = d.width;
    v.height = lines;
    v.format = d.format;
    v.palette = pal;
    uint8_t *base = static_cast<uint8_t *>(const_cast<void *>(bits));
    if (d.topDown) {
        v.scan0 = base;
        v.stride = (ptrdiff_t)d.stride;
    } else {
        // Bottom-up rows are walked backwards so that row 0 is the top of the picture. With 3
        // lines and a stride of 8, scan0 is base + 16 and the rows lie at 16, 8 and 0.
        v.scan0 = base + (size_t)(lines > 0 ? lines - 1 : 0) * d.stride;
        v.stride = -(ptrdiff_t)d.stride;
    }
    return v;
}

// Palette indexes are resolved through the DC's selected palette, or the stock default palette
// when there is no DC or its palette is not found. An index past the end takes entry 0.
std::vector<raster::Rgb> DibColors(const DcObj *dc, const DibDesc &d)
{
    if (!d.palColors)
        return d.colors;
    std::vector<raster::Rgb> c;
    const PaletteObj *p = dc ? Get<PaletteObj>(dc->st.palette, Kind::Palette) : nullptr;
    if (!p)
        p = static_cast<const PaletteObj *>(StockObject(DEFAULT_PALETTE));
    for (WORD i : d.palIndexes) {
        const PALETTEENTRY &e = p->entries[i < p->entries.size() ? i : 0];
        c.push_back(raster::RgbOf(e.peRed, e.peGreen, e.peBlue));
    }
    return c;
}

// A device-dependent bitmap: rows WORD-aligned, top-down; indexed depths get
// the default colours of their depth unless colors are given.
HBITMAP NewDDB(int32_t w, int32_t h, int bpp, const std::vector<raster::Rgb> *colors)
{
    if (w <= 0 || h <= 0 || !ValidDepth(bpp)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Rounds the row up to an even number of bytes: 3 becomes 4, and 4 stays 4.
    size_t stride = ((raster::MinStride(w, bpp) + 1) & ~(size_t)1);
    if (!raster::MinStride(w, bpp) || (uint64_t)stride * (uint64_t)h > kMaxBitmapBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto b = std::make_unique<BitmapObj>();
    b->kind = Kind::Bitmap;
    // 16 bpp device bitmaps are 5-6-5, whereas ParseDib gives a BI_RGB DIB of that depth the
    // default format, so copying between them goes through a translation.
    raster::Format f = bpp == 16 ? raster::Format::Rgb565() : raster::Format::Default(bpp);
    if (!b->store.Create(w, h, f, true, stride)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (f.IsIndexed())
        b->store.SetPalette(colors ? *colors : DefaultColors(bpp));
    return (HBITMAP)AddObject(std::move(b));
}

}  // namespace gdi

using namespace gdi;

namespace {

// Copies lines of a DIB into a bitmap or back.  DIB line r (counted from the
// bottom for a bottom-up DIB, from the top for a top-down one) is bitmap row
// H - 1 - r or r; the buffer holds lines [start, start + n).
int TransferLines(BitmapObj &bm, const DibDesc &d, const std::vector<raster::Rgb> &dibColors, void *bits,
                  UINT start, UINT cLines, bool toBitmap)
{
    const raster::Bitmap &v = bm.View();
    // Besides rejecting an empty request, this keeps the unsigned subtraction below from wrapping.
    if (start >= (UINT)v.height || cLines == 0)
        return 0;
    UINT lim = (UINT)v.height - start;
    // Writing is also limited by the lines the DIB still has. For a bitmap of 100 rows, a DIB of
    // 40, start 30 and cLines 50, the limits are 70 and 10, so 10 lines are copied.
    if (toBitmap)
        lim = std::min(lim, (UINT)d.height > start ? (UINT)d.height - start : 0u);
    int32_t n = (int32_t)std::min(cLines, lim);
    if (n <= 0)
        return 0;
    raster::Palette pal;
    pal.colors = dibColors;
    raster::Bitmap dib = DibView(d, bits, n, &pal);
    // The view's row 0 is the buffer's top row in picture order.
    int32_t bmTop = d.topDown ? (int32_t)start : v.height - (int32_t)start - n;
    // Nothing is stretched; columns beyond the narrower of the two are left alone.
    int32_t w = std::min(d.width, v.width);
    raster::BlitParams p;
    // 0xCC is the plain source copy, given for both the foreground and background halves of the
    // ROP4.
    p.rop4 = 0xCCCC;
    raster::Xlate x;
    if (toBitmap) {
        // Translation runs from source to destination, so the formats and palettes swap sides with
        // the direction. Both x and pal are used by pointer and have to live until the blit is
        // done.
        x = raster::Xlate(d.format, &pal, v.format, v.palette);
        p.dst = &v;
        p.dstRect = RECTL{0, bmTop, w, bmTop + n};
        p.src = &dib;
        p.srcOrigin = POINTL{0, 0};
    } else {
        x = raster::Xlate(v.format, v.palette, d.format, &pal);
        p.dst = &dib;
        p.dstRect = RECTL{0, 0, w, n};
        p.src = &v;
        p.srcOrigin = POINTL{0, bmTop};
    }
    p.xlate = &x;
    return raster::BitBlt(p) ? n : 0;
}

// The header GetDIBits reports for a bitmap.
void DescribeBitmap(const BitmapObj &bm, BITMAPINFOHEADER &h)
{
    const raster::Bitmap &v = bm.View();
    // The caller's biSize survives the clearing because it tells where the data after the header
    // begins. Only the BITMAPINFOHEADER part of a longer header is written.
    DWORD size = h.biSize;
    std::memset(&h, 0, sizeof h);
    h.biSize = size;
    h.biWidth = v.width;
    h.biHeight = v.height;
    h.biPlanes = 1;
    h.biBitCount = (WORD)v.format.bpp;
    // BI_RGB implies a fixed channel layout, so 5-6-5 and 32 bpp layouts other than Xrgb32 must be
    // reported with explicit masks.
    h.biCompression = (v.format == raster::Format::Rgb565() || (v.format.bpp == 32 && v.format != raster::Format::Xrgb32()))
                          ? BI_BITFIELDS
                          : BI_RGB;
    h.biSizeImage = (DWORD)(raster::DibStride(v.width, v.format.bpp) * (size_t)v.height);
}

}  // namespace

PDAPI HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void *lpBits)
{
    Guard g(GdiLock());
    if (nWidth < 0 || nHeight < 0 || nPlanes != 1 || !ValidDepth((int)nBitCount)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (nWidth == 0 || nHeight == 0)  // the stock 1x1 monochrome bitmap
        return (HBITMAP)DefaultBitmap()->handle;
    HBITMAP h = NewDDB(nWidth, nHeight, (int)nBitCount, nullptr);
    if (h && lpBits) {
        BitmapObj *bm = Get<BitmapObj>(h, Kind::Bitmap);
        const raster::Bitmap &v = bm->View();
        // One copy is enough because NewDDB stores rows top-down with no gaps beyond the WORD
        // alignment. The caller's buffer must use that same row layout and hold ByteSize() bytes.
        std::memcpy(v.scan0, lpBits, v.ByteSize());
    }
    return h;
}

PDAPI HBITMAP WINAPI CreateBitmapIndirect(const BITMAP *pbm)
{
    if (!pbm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // bmWidthBytes is not consulted; the rows are taken as WORD-aligned. The lock is left to
    // CreateBitmap.
    return CreateBitmap(pbm->bmWidth, pbm->bmHeight, pbm->bmPlanes, pbm->bmBitsPixel, pbm->bmBits);
}

PDAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return nullptr;
    if (cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (cx == 0 || cy == 0)
        return (HBITMAP)DefaultBitmap()->handle;
    // A memory DC makes bitmaps like the one it holds (monochrome at first).
    if (dc->dcKind == DcKind::Memory) {
        const raster::Bitmap &s = dc->surface;
        std::vector<raster::Rgb> colors;
        if (s.format.IsIndexed() && s.palette)
            colors = s.palette->colors;
        HBITMAP h = NewDDB(cx, cy, s.format.bpp, s.format.IsIndexed() ? &colors : nullptr);
        if (h && s.format.bpp != 1 && !s.format.IsIndexed()) {
            // Keep the selected bitmap's own channel layout.
            BitmapObj *bm = Get<BitmapObj>(h, Kind::Bitmap);
            // The new bitmap has the same depth, so its stride still fits and only the meaning of
            // the channel bits changes, for instance from NewDDB's 5-6-5 to the layout of a
            // selected DIB section.
            bm->store.view.format = s.format;
        }
        return h;
    }
    // A device may have no surface, in which case its reported depth is used and an indexed bitmap
    // gets the default colours.
    const raster::Bitmap *s = dc->device->Surface();
    int bpp = s ? s->format.bpp : dc->device->Caps().bitsPixel;
    std::vector<raster::Rgb> colors;
    if (s && s->format.IsIndexed() && s->palette)
        colors = s->palette->colors;
    return NewDDB(cx, cy, bpp, colors.empty() ? nullptr : &colors);
}

PDAPI HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO *pbmi, UINT usage, void **ppvBits, HANDLE hSection,
                                      DWORD offset)
{
    Guard g(GdiLock());
    if (ppvBits)
        *ppvBits = nullptr;
    DcObj *dc = nullptr;
    // A null DC is allowed, but a handle that was given and does not resolve fails the call.
    if (hdc && !(dc = LookupDC(hdc)))
        return nullptr;
    if (hSection) {  // file-mapping sections are not supported here
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DibDesc d;
    if (!ParseDib(pbmi, usage, d))
        return nullptr;
    // Palette indexes mean nothing without a DC to look them up in.
    if (d.palColors && !dc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_unique<BitmapObj>();
    b->kind = Kind::Bitmap;
    b->dib = true;
    // The DIB's own direction and stride are kept, since the caller will address this memory
    // directly by the header it passed.
    if (!b->store.Create(d.width, d.height, d.format, d.topDown, d.stride)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (d.format.IsIndexed())
        b->store.SetPalette(DibColors(dc, d));
    // Just the basic header is kept, so biSize is cut to match it. The height keeps its sign, and
    // the masks are stored separately.
    b->dibHeader = pbmi->bmiHeader;
    b->dibHeader.biSize = sizeof(BITMAPINFOHEADER);
    std::memcpy(b->bitfields, d.masks, sizeof b->bitfields);
    // The pointer has to be fetched before the move below leaves b empty.
    void *bits = b->store.view.Base();
    HBITMAP h = (HBITMAP)AddObject(std::move(b));
    // The caller's pointer was cleared at the start and is set only once a handle exists, so it
    // stays null on every failure.
    if (h && ppvBits)
        *ppvBits = bits;
    return h;
}

PDAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi,
                           UINT usage)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return 0;
    BitmapObj *bm = Get<BitmapObj>(hbm, Kind::Bitmap);
    if (!bm || !lpbmi || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
        (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
        // A bad bitmap handle is reported ahead of a bad header or usage when both are wrong.
        SetLastError(bm ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    BITMAPINFOHEADER &h = lpbmi->bmiHeader;
    const raster::Bitmap &v = bm->View();
    // With no buffer and a zero bit count the caller is asking what the bitmap looks like. If
    // masks are reported, the structure needs room for three DWORDs after its biSize bytes.
    if (!lpvBits && h.biBitCount == 0) {  // describe the bitmap
        DescribeBitmap(*bm, h);
        if (h.biCompression == BI_BITFIELDS) {
            DWORD *m = reinterpret_cast<DWORD *>(reinterpret_cast<uint8_t *>(lpbmi) + h.biSize);
            m[0] = v.format.rMask;
            m[1] = v.format.gMask;
            m[2] = v.format.bMask;
        }
        return v.height;
    }
    DibDesc d;
    // This also reads whatever colour table the caller passed in; for an indexed DIB those values
    // are replaced below.
    if (!ParseDib(lpbmi, usage, d))
        return 0;
    // The colour table of an indexed DIB: the bitmap's own at its depth,
    // otherwise the default colours of that depth.
    std::vector<raster::Rgb> colors;
    if (d.format.IsIndexed()) {
        if (v.format.bpp == d.format.bpp && v.palette && !v.palette->colors.empty())
            colors = v.palette->colors;
        else
            colors = DefaultColors(d.format.bpp);
        // The table is always written in full, padded with black, whatever biClrUsed said. At 8
        // bpp the caller needs room for 256 entries: 1024 bytes of RGBQUAD, or 512 of WORD.
        colors.resize((size_t)1 << d.format.bpp, 0);
        uint8_t *table = reinterpret_cast<uint8_t *>(lpbmi) + h.biSize;
        if (usage == DIB_PAL_COLORS) {
            WORD *w = reinterpret_cast<WORD *>(table);
            for (size_t i = 0; i < colors.size(); ++i)
                w[i] = (WORD)i;
            // The caller gets the identity table 0, 1, 2 and so on, so the pixels must be matched
            // against the DC's palette entries in that same order rather than the bitmap's
            // colours.
            d.palIndexes.resize(colors.size());
            for (size_t i = 0; i < colors.size(); ++i)
                d.palIndexes[i] = (WORD)i;
            colors = DibColors(dc, d);
        } else {
            RGBQUAD *q = reinterpret_cast<RGBQUAD *>(table);
            for (size_t i = 0; i < colors.size(); ++i)
                q[i] = RGBQUAD{(BYTE)raster::BlueOf(colors[i]), (BYTE)raster::GreenOf(colors[i]),
                               (BYTE)raster::RedOf(colors[i]), 0};
        }
        // Zero stands for a full table, which is what was just written.
        h.biClrUsed = 0;
    }
    // The size covers the whole DIB height, even when cLines asks for fewer lines.
    h.biSizeImage = (DWORD)(d.stride * (size_t)d.height);
    // Without a buffer only the header and colour table are filled in, and the result is the
    // bitmap's height rather than a number of copied lines.
    if (!lpvBits)
        return v.height;
    return TransferLines(*bm, d, colors, lpvBits, start, cLines, false);
}

PDAPI int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID *lpBits, const BITMAPINFO *lpbmi,
                           UINT ColorUse)
{
    Guard g(GdiLock());
    DcObj *dc = nullptr;
    if (hdc && !(dc = LookupDC(hdc)))
        return 0;
    BitmapObj *bm = Get<BitmapObj>(hbm, Kind::Bitmap);
    // Stock bitmaps are shared, so writing to one is refused.
    if (!bm || bm->stock) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    DibDesc d;
    if (!lpBits || !ParseDib(lpbmi, ColorUse, d)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return TransferLines(*bm, d, DibColors(dc, d), const_cast<void *>(lpBits), start, cLines, true);
}

PDAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *pbmih, DWORD flInit, const void *pjBits,
                                    const BITMAPINFO *pbmi, UINT iUsage)
{
    Guard g(GdiLock());
    DcObj *dc = nullptr;
    if (hdc && !(dc = LookupDC(hdc)))
        return nullptr;
    if (!pbmih || pbmih->biSize < sizeof(BITMAPINFOHEADER) || pbmih->biWidth < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int32_t w = pbmih->biWidth;
    int32_t hgt = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
    if (pbmih->biHeight == (LONG)0x80000000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An empty size gives the stock bitmap before the initial bits are looked at.
    if (w == 0 || hgt == 0)
        return (HBITMAP)DefaultBitmap()->handle;
    DibDesc d;
    bool init = (flInit & CBM_INIT) && pjBits && pbmi;
    // The new bitmap's size comes from pbmih, while the pixels are described by pbmi. The two may
    // differ; TransferLines copies only the part they share.
    if (init && !ParseDib(pbmi, iUsage, d))
        return nullptr;
    // A black-and-white DIB becomes a monochrome bitmap; anything else takes
    // the device's depth.
    int bpp = dc ? dc->device->Caps().bitsPixel : DisplayCaps().bitsPixel;
    if (init && d.format.bpp == 1) {
        std::vector<raster::Rgb> c = DibColors(dc, d);
        // The order matters: a two-colour table with white first and black second keeps the
        // device's depth. Colours are resolved first, so a palette-indexed DIB can qualify too.
        if (c.size() == 2 && c[0] == 0x000000 && c[1] == 0xFFFFFF)
            bpp = 1;
    }
    HBITMAP h = NewDDB(w, hgt, bpp, nullptr);
    if (!h)
        return nullptr;
    if (init) {
        BitmapObj *bm = Get<BitmapObj>(h, Kind::Bitmap);
        TransferLines(*bm, d, DibColors(dc, d), const_cast<void *>(pjBits), 0, (UINT)d.height, true);
    }
    return h;
}
