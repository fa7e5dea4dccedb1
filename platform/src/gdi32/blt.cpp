// Block transfers between DCs and from DIBs: BitBlt, StretchBlt, PatBlt,
// StretchDIBits, and GradientFill.
#include "gdi32/gdiinternal.h"

#include <cstdlib>

using namespace gdi;

namespace {

// A ROP DWORD: the ROP3 in bits 16..23; only the mirroring and capture flags
// may stand above it.
bool RopValid(DWORD rop)
{
    return (rop & ~(0x00FFFFFFu | NOMIRRORBITMAP | CAPTUREBLT)) == 0;
}

// Whether the surface is a device-dependent monochrome bitmap (drawn in the
// DC's text and background colours).
bool MonoDDB(const DcObj &dc)
{
    if (dc.dcKind != DcKind::Memory)
        return false;
    const BitmapObj *bm = Get<BitmapObj>(dc.st.bitmap, Kind::Bitmap);
    return bm && !bm->dib && bm->View().format.bpp == 1;
}

// Colour translation from a source DC's surface to a destination DC's.
raster::Xlate MakeXlate(const DcObj &src, const raster::Bitmap &s, const DcObj &dst, const raster::Bitmap &d)
{
    raster::Xlate x(s.format, s.palette, d.format, d.palette);
    bool sMono = MonoDDB(src), dMono = MonoDDB(dst);
    if (sMono && !dMono)  // 0 bits: text colour, 1 bits: background colour
        x.SourceColors({ResolveColor(dst, dst.st.textColor), ResolveColor(dst, dst.st.bkColor)});
    else if (dMono && !sMono)  // the source's background colour becomes 1, all else 0
        x.MonoDestination(ResolveColor(src, src.st.bkColor));
    return x;
}

// Device rectangle of a logical one given by origin and extent, in the
// direction of the extents (a negative extent runs backwards).
RECTL DirectedRect(const DcObj &dc, int x, int y, int w, int h)
{
    POINT a = ToDevice(dc, x, y), b = ToDevice(dc, (double)x + w, (double)y + h);
    return RECTL{a.x, a.y, b.x, b.y};
}

RECTL Ordered(const RECTL &r)
{
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

// A transfer with the DC's brush, clip and stretch mode; the caller fills in
// the rectangles and the source.
struct Transfer {
    BrushUse brush;
    raster::Region scratch;
    BltCall call;
    Transfer(DcObj &dc, DWORD rop)
    {
        brush = MakeBrushUse(dc, dc.st.brush);
        call.brush = &brush;
        call.rop3 = (rop >> 16) & 0xFF;
        call.clip = DrawClip(dc, scratch);
        call.stretchMode = dc.st.stretchMode;
    }
};

}  // namespace

PDAPI BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                             int wSrc, int hSrc, DWORD rop)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdcDest);
    if (!dc)
        return FALSE;
    LogCall(*dc, "StretchBlt(%d,%d,%d,%d,%p,%d,%d,%d,%d,0x%08X)", xDest, yDest, wDest, hDest, (void *)hdcSrc, xSrc,
            ySrc, wSrc, hSrc, (unsigned)rop);
    if (!RopValid(rop)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Transfer t(*dc, rop);
    BltCall &c = t.call;
    uint32_t rop3 = c.rop3;
    RECTL dr = DirectedRect(*dc, xDest, yDest, wDest, hDest);
    if (!raster::Rop3UsesSource(rop3)) {
        c.dst = Ordered(dr);
        return dc->device->Blt(c);
    }
    DcObj *sdc = LookupDC(hdcSrc);
    const raster::Bitmap *s = sdc ? sdc->device->Surface() : nullptr;
    const raster::Bitmap *d = dc->device->Surface();
    if (!s || !d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    RECTL sr = DirectedRect(*sdc, xSrc, ySrc, wSrc, hSrc);
    raster::Xlate x = MakeXlate(*sdc, *s, *dc, *d);
    c.src = s;
    c.xlate = &x;
    int64_t dw = (int64_t)dr.right - dr.left, dh = (int64_t)dr.bottom - dr.top;
    int64_t sw = (int64_t)sr.right - sr.left, sh = (int64_t)sr.bottom - sr.top;
    if (!dw || !dh)
        return TRUE;  // nothing to cover
    if (!sw || !sh)
        return FALSE;
    if (dw == sw && dh == sh) {  // same size, same direction: a plain copy
        c.dst = Ordered(dr);
        c.srcRect = Ordered(sr);
        return dc->device->Blt(c);
    }
    c.stretch = true;
    c.dst = dr;
    c.srcRect = sr;
    return dc->device->Blt(c);
}

PDAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    // A copy between DCs whose mappings differ scales like a stretch.
    return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

PDAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    LogCall(*dc, "PatBlt(%d,%d,%d,%d,0x%08X)", x, y, w, h, (unsigned)rop);
    if (!RopValid(rop) || raster::Rop3UsesSource((rop >> 16) & 0xFF)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Transfer t(*dc, rop);
    t.call.dst = Ordered(DirectedRect(*dc, x, y, w, h));
    return dc->device->Blt(t.call);
}

PDAPI int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                               int SrcWidth, int SrcHeight, const VOID *lpBits, const BITMAPINFO *lpbmi, UINT iUsage,
                               DWORD rop)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return 0;
    LogCall(*dc, "StretchDIBits(%d,%d,%d,%d,%d,%d,%d,%d,0x%08X)", xDest, yDest, DestWidth, DestHeight, xSrc, ySrc,
            SrcWidth, SrcHeight, (unsigned)rop);
    if (!RopValid(rop)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Transfer t(*dc, rop);
    BltCall &c = t.call;
    uint32_t rop3 = c.rop3;
    RECTL dr = DirectedRect(*dc, xDest, yDest, DestWidth, DestHeight);
    if (!raster::Rop3UsesSource(rop3)) {
        c.dst = Ordered(dr);
        return dc->device->Blt(c) ? std::abs(SrcHeight) : 0;
    }
    DibDesc d;
    if (!lpBits || !ParseDib(lpbmi, iUsage, d))
        return 0;
    const raster::Bitmap *surf = dc->device->Surface();
    raster::Palette pal;
    pal.colors = DibColors(dc, d);
    raster::Bitmap src = DibView(d, lpBits, d.height, &pal);
    // Source y counts from the bottom of a bottom-up DIB: its rows
    // [ySrc, ySrc + SrcHeight) from the bottom are rows
    // [H - ySrc - SrcHeight, H - ySrc) from the top.
    int64_t top = d.topDown ? (int64_t)ySrc : (int64_t)d.height - ySrc - SrcHeight;
    int64_t bottom = d.topDown ? (int64_t)ySrc + SrcHeight : (int64_t)d.height - ySrc;
    if (top < INT32_MIN || top > INT32_MAX || bottom < INT32_MIN || bottom > INT32_MAX)
        return 0;
    RECTL sr{xSrc, (LONG)top, (LONG)((int64_t)xSrc + SrcWidth), (LONG)bottom};
    raster::Xlate x(d.format, &pal, surf ? surf->format : d.format, surf ? surf->palette : nullptr);
    if (surf && MonoDDB(*dc))
        x.MonoDestination(ResolveColor(*dc, dc->st.bkColor));
    c.src = &src;
    c.xlate = &x;
    if (!DestWidth || !DestHeight)
        return 0;
    if (!SrcWidth || !SrcHeight)
        return 0;
    int64_t dw = (int64_t)dr.right - dr.left, dh = (int64_t)dr.bottom - dr.top;
    if (dw == SrcWidth && dh == SrcHeight && SrcWidth > 0 && SrcHeight > 0) {
        c.dst = dr;
        c.srcRect = sr;
    } else {
        c.stretch = true;
        c.dst = dr;
        c.srcRect = sr;
    }
    return dc->device->Blt(c) ? std::abs(SrcHeight) : 0;
}

PDAPI BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    LogCall(*dc, "GradientFill(%u,%u,%u)", (unsigned)nVertex, (unsigned)nMesh, (unsigned)ulMode);
    ULONG mode = ulMode & GRADIENT_FILL_OP_FLAG;
    if (!pVertex || !nVertex || !pMesh || mode > GRADIENT_FILL_TRIANGLE || nVertex > (1u << 24) ||
        nMesh > (1u << 24)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<raster::GradientVertex> v(nVertex);
    for (ULONG i = 0; i < nVertex; ++i) {
        POINT p = ToDevice(*dc, pVertex[i].x, pVertex[i].y);
        v[i] = raster::GradientVertex{p.x, p.y, pVertex[i].Red, pVertex[i].Green, pVertex[i].Blue, pVertex[i].Alpha};
    }
    raster::Region scratch;
    return dc->device->GradientFill(v.data(), v.size(), static_cast<const ULONG *>(pMesh), nMesh,
                                    (raster::GradientKind)mode, DrawClip(*dc, scratch));
}
