// Text drawn through the raster core, in device space: the glyph masks of a
// realized font, the underline and strike-out bars, the opaque box, and the
// origin the text alignment flags give.  gdi32's text calls hand over device
// coordinates; nothing here knows of DCs or logical units.
#pragma once
#include "fontsvc.h"
#include "raster/raster.h"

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

// The glyphs in a colour (coverage masks when 'antialias', else 1 bpp), with
// the font's underline and strike-out.  Glyph i's origin is the advances
// before it turned by the font's escapement, rounded to whole pixels.  False when the destination is not a
// valid bitmap.
PD_FONTSVC bool DrawGlyphLine(const raster::Bitmap &dst, const GlyphLine &line, raster::Rgb color, bool antialias,
                   const raster::Region *clip);

// The cell box of the line (from its origin over the width, from the ascent
// to the descent), turned with the baseline, filled in a colour.
PD_FONTSVC bool FillLineBox(const raster::Bitmap &dst, const GlyphLine &line, raster::Rgb color, const raster::Region *clip);

}  // namespace pdfont
