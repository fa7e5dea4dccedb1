// Text geometry in device space.
#include "textdraw.h"

#include <algorithm>
#include <cmath>

namespace pdfont {

namespace {

// Lays text out in device space, where y grows downward, by measuring along the baseline and
// toward the descent and turning both by the font's escapement. Frame holds that rotation, and
// alignment, glyph placement and the box and bar paths each build one from the font. Glyph
// positions end up as whole pixels, while path corners keep sixteenths of a pixel.
struct Frame {
    double c, s;  // the baseline runs along (c, -s); the descent lies along (s, c)
    explicit Frame(const Font &font)
    {
        // Escapement counts tenths of a degree, counterclockwise: 900 gives a = pi/2, so c = 0, s
        // = 1 and the baseline runs straight up the screen.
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
    // The box from 'a0' to 'a1' along the baseline and from 'b0' to 'b1'
    // toward the descent.
    void AddBox(raster::Path &path, POINT origin, double a0, double a1, double b0, double b1) const
    {
        raster::PointFx pts[4] = {At(origin, a0, b0), At(origin, a1, b0), At(origin, a1, b1), At(origin, a0, b1)};
        path.AddPolygon(pts, 4);
    }
};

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
    // TA_CENTER (6) contains the TA_RIGHT bit (2), so it must be compared whole and first;
    // TA_BASELINE (24) contains TA_BOTTOM (8) in the same way below.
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
    auto at = [](LONG base, double d) {
        // Rounds to the nearest pixel, then clamps, since converting an out-of-range double to
        // LONG is undefined.
        double v = std::floor((double)base + d + 0.5);
        return (LONG)std::max(-2147483648.0, std::min(2147483647.0, v));
    };
    return {at(ref.x, along * f.c + down * f.s), at(ref.y, -along * f.s + down * f.c)};
}

void ForEachGlyphMask(const GlyphLine &line, bool antialias, const MaskSink &sink)
{
    if (!line.font)
        return;
    Frame f(*line.font);
    double along = 0;
    for (size_t i = 0; i < line.count; ++i) {
        UINT g = line.glyphs[i];
        // Rounding the running total, not each advance, keeps errors from adding up along a turned
        // line.
        POINT o = {line.origin.x + (LONG)std::lround(along * f.c), line.origin.y - (LONG)std::lround(along * f.s)};
        // Advance before the skip below, so a glyph without a mask still takes its space.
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
        sink(o.x + bm.left, o.y + bm.top, mask);
    }
}

raster::Path LineBoxPath(const GlyphLine &line)
{
    raster::Path path;
    if (!line.font)
        return path;
    TEXTMETRICW tm;
    line.font->TextMetrics(tm);
    Frame(*line.font).AddBox(path, line.origin, 0, LineWidth(line), -tm.tmAscent, tm.tmDescent);
    return path;
}

raster::Path DecorationPath(const GlyphLine &line)
{
    raster::Path path;
    if (!line.font)
        return path;
    TEXTMETRICW tm;
    line.font->TextMetrics(tm);
    if (!tm.tmUnderlined && !tm.tmStruckOut)
        return path;
    // The first call only asks for the size, because the structure is followed by variable-length
    // strings.
    std::vector<BYTE> buf(line.font->OutlineMetrics(0, nullptr));
    auto *otm = reinterpret_cast<OUTLINETEXTMETRICW *>(buf.data());
    line.font->OutlineMetrics((UINT)buf.size(), otm);
    Frame f(*line.font);
    double width = LineWidth(line);
    if (tm.tmUnderlined) {
        // Font positions count upward from the baseline and Frame counts downward, so -2 becomes 2
        // pixels below it. Bars are at least one pixel thick.
        double top = -otm->otmsUnderscorePosition;
        f.AddBox(path, line.origin, 0, width, top, top + std::max(1, otm->otmsUnderscoreSize));
    }
    if (tm.tmStruckOut) {
        double top = -otm->otmsStrikeoutPosition;
        f.AddBox(path, line.origin, 0, width, top, top + std::max<UINT>(1, otm->otmsStrikeoutSize));
    }
    return path;
}

}  // namespace pdfont
