// Text geometry in device space: where the glyph masks of a realized font
// go, the underline and strike-out bars and the opaque box as figures for
// the raster core, and the origin the text alignment flags give.  gdi32's
// text calls hand over device coordinates; nothing here knows of DCs or
// logical units.
#pragma once
#include "fontsvc.h"
#include "raster/raster.h"

#include <functional>

namespace pdfont {

// A line of glyphs on one baseline.
struct GlyphLine {
    const Font *font = nullptr;
    const UINT *glyphs = nullptr;    // kNoGlyph entries draw nothing
    const LONG *advances = nullptr;  // pixels along the baseline after each glyph
    size_t count = 0;
    POINT origin = {0, 0};           // the first glyph's origin on the baseline
};

// The sum of the advances.
PD_FONTSVC LONG LineWidth(const GlyphLine &line);

// The baseline origin of a line of the given width whose alignment point
// (TA_LEFT/TA_CENTER/TA_RIGHT with TA_TOP/TA_BASELINE/TA_BOTTOM) is 'ref',
// measured along the font's baseline and its ascent.
PD_FONTSVC POINT AlignedOrigin(const Font &font, UINT align, POINT ref, LONG width);

// Every glyph's mask (8-bit coverage when 'antialias', else 1 bpp) with the
// device position of its top-left pixel.  Glyph i's origin is the advances
// before it turned by the font's escapement, rounded to whole pixels.
typedef std::function<void(int32_t x, int32_t y, const raster::MaskView &mask)> MaskSink;
PD_FONTSVC void ForEachGlyphMask(const GlyphLine &line, bool antialias, const MaskSink &sink);

// The line's cell box (from its origin over its width, from the ascent to
// the descent), turned with the baseline.
PD_FONTSVC raster::Path LineBoxPath(const GlyphLine &line);
// The font's underline and strike-out bars under the whole line; empty when
// the font has neither.
PD_FONTSVC raster::Path DecorationPath(const GlyphLine &line);

}  // namespace pdfont
