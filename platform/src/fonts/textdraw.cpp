// Text drawn through the raster core in device space.
#include "textdraw.h"

#include <cmath>

namespace pdfont {

namespace {

struct Frame {
    double c, s;  // the baseline's direction (c, -s); the descent's (s, c)
    explicit Frame(const Font &font)
    {
        double a = font.escapement() * M_PI / 1800.0;
        c = std::cos(a);
        s = std::sin(a);
    }
    // The device point 'along' pixels on the baseline and 'down' pixels
    // toward the descent from p, in 28.4.
    raster::PointFx At(POINT p, double along, double down) const
    {
        return {(FIX)std::lround((p.x + along * c + down * s) * 16), (FIX)std::lround((p.y - along * s + down * c) * 16)};
    }
};

// Fills the box from 'a0' to 'a1' along the baseline and from 'b0' to 'b1'
// toward the descent.
bool FillBox(const raster::Bitmap &dst, const Frame &f, POINT origin, double a0, double a1, double b0, double b1,
             raster::Rgb color, const raster::Region *clip)
{
    raster::PointFx pts[4] = {f.At(origin, a0, b0), f.At(origin, a1, b0), f.At(origin, a1, b1), f.At(origin, a0, b1)};
    raster::Path path;
    path.AddPolygon(pts, 4);
    raster::Brush brush;
    brush.color = raster::EncodeRgb(dst.format, dst.palette, color);
    return raster::FillPath(dst, path, raster::FillRule::Winding, brush, 0xF0, clip);
}

}  // namespace

LONG LineWidth(const GlyphLine &line)
{
    LONG w = 0;
    for (size_t k = 0; k < line.count; ++k)
        w += line.advances[k];
    return w;
}

POINT AlignedOrigin(const Font &font, UINT align, POINT ref, LONG width)
{
    TEXTMETRICW tm;
    font.TextMetrics(tm);
    double along = 0, down = 0;
    if ((align & TA_CENTER) == TA_CENTER)
        along = -width / 2;
    else if (align & TA_RIGHT)
        along = -width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        down = 0;
    else if (align & TA_BOTTOM)
        down = -tm.tmDescent;
    else
        down = tm.tmAscent;
    Frame f(font);
    return {ref.x + (LONG)std::lround(along * f.c + down * f.s), ref.y + (LONG)std::lround(-along * f.s + down * f.c)};
}

bool DrawGlyphLine(const raster::Bitmap &dst, const GlyphLine &line, raster::Rgb color, bool antialias,
                   const raster::Region *clip)
{
    if (!dst.Valid() || !line.font)
        return false;
    Frame f(*line.font);
    double along = 0;
    for (size_t i = 0; i < line.count; ++i) {
        UINT g = line.glyphs[i];
        POINT o = {line.origin.x + (LONG)std::lround(along * f.c), line.origin.y - (LONG)std::lround(along * f.s)};
        along += line.advances[i];
        GlyphBitmap bm;
        if (g == kNoGlyph || !line.font->Bitmap(g, antialias ? 8 : 1, bm) || bm.width == 0)
            continue;
        raster::MaskView mask;
        mask.bits = bm.bits.data();
        mask.width = bm.width;
        mask.height = bm.height;
        mask.stride = bm.stride;
        mask.bpp = antialias ? 8 : 1;
        raster::DrawMask(dst, o.x + bm.left, o.y + bm.top, mask, color, clip);
    }
    TEXTMETRICW tm;
    line.font->TextMetrics(tm);
    if (!tm.tmUnderlined && !tm.tmStruckOut)
        return true;
    std::vector<BYTE> buf(line.font->OutlineMetrics(0, nullptr));
    auto *otm = reinterpret_cast<OUTLINETEXTMETRICW *>(buf.data());
    line.font->OutlineMetrics((UINT)buf.size(), otm);
    double width = LineWidth(line);
    if (tm.tmUnderlined) {
        double top = -otm->otmsUnderscorePosition, size = std::max(1, otm->otmsUnderscoreSize);
        FillBox(dst, f, line.origin, 0, width, top, top + size, color, clip);
    }
    if (tm.tmStruckOut) {
        double top = -otm->otmsStrikeoutPosition, size = std::max<UINT>(1, otm->otmsStrikeoutSize);
        FillBox(dst, f, line.origin, 0, width, top, top + size, color, clip);
    }
    return true;
}

bool FillLineBox(const raster::Bitmap &dst, const GlyphLine &line, raster::Rgb color, const raster::Region *clip)
{
    if (!dst.Valid() || !line.font)
        return false;
    TEXTMETRICW tm;
    line.font->TextMetrics(tm);
    return FillBox(dst, Frame(*line.font), line.origin, 0, LineWidth(line), -tm.tmAscent, tm.tmDescent, color, clip);
}

}  // namespace pdfont
