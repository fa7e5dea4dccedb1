// Font service of the platform: the Windows face names programs ask for,
// mapped to font files installed on this machine (found through fontconfig),
// the font mapper that turns a LOGFONTW into one realized font, and what a
// realized font gives: text and outline metrics computed from the font's
// tables the way the system computes them, glyph indexes through the cmap,
// advance widths, glyph bitmaps (1 bit or 8-bit coverage) and outlines
// (through FreeType), and the font file's bytes for downloading.
//
// Everything here is in device pixels: gdi32 turns logical sizes into device
// sizes before it asks and turns the answers back.  All functions may be
// called from any thread.
#pragma once
#include <windows.h>
#include <winddi.h>

#include <memory>
#include <string>
#include <vector>

#define PD_FONTSVC __attribute__((visibility("default")))

namespace pdfont {

// ---- faces -------------------------------------------------------------

// One design of a face (regular, bold, italic, bold italic) in a font file.
struct StyleFile {
    std::string path;    // the font file; a collection holds several faces
    ULONG index = 0;     // face index inside the file
    LONG weight = 400;   // OS/2 usWeightClass
    bool italic = false;
};

// A face as the system lists it.
struct Face {
    std::u16string name;       // Windows face name
    std::u16string localName;  // the name under a Japanese system locale ("" if the same)
    BYTE pitchAndFamily = 0;   // as in LOGFONTW: FIXED_PITCH/VARIABLE_PITCH | FF_*
    bool raster = false;       // listed as a bitmap font, not TrueType
    bool vertical = false;     // the '@' form of a Japanese face
    bool symbol = false;       // a SYMBOL_CHARSET face
    std::vector<BYTE> charsets;     // enumeration order
    std::vector<StyleFile> styles;  // regular first
    FONTSIGNATURE signature = {};

    // The face name shown under the current system locale.
    std::u16string DisplayName() const;
    bool Fixed() const { return (pitchAndFamily & 3) == FIXED_PITCH; }
};

// The faces installed (enumeration order).  Tests may narrow the list.
PD_FONTSVC std::vector<std::shared_ptr<const Face>> InstalledFaces();
// An installed face by its name, its local name or a substitute name (case
// ignored); null when none.  No fallback.
PD_FONTSVC std::shared_ptr<const Face> FindFace(const std::u16string &name);

// Test knobs.  SetFaceList keeps only the named faces installed (an empty
// list: no face at all); ResetFaces restores the full list and drops added
// files.  AddFaceFile installs a font file (face 'index' of a collection) as
// a TrueType face of that name with one regular style.
PD_FONTSVC void SetFaceList(const std::vector<std::u16string> &names);
PD_FONTSVC void ResetFaces();
PD_FONTSVC bool AddFaceFile(const std::u16string &name, const std::string &path, ULONG index);

// The code page of a character set (42 for the symbol set, 0 when unknown).
PD_FONTSVC UINT CharsetCodePage(BYTE charset);
// The character set of a code page (ANSI_CHARSET for those without one).
PD_FONTSVC BYTE CodePageCharset(UINT codePage);

// ---- design values -----------------------------------------------------

// Values read from one face's tables, in font units (y up).
struct FaceTables {
    UINT unitsPerEm = 2048;
    LONG winAscent = 0, winDescent = 0;                       // OS/2
    LONG typoAscender = 0, typoDescender = 0, typoLineGap = 0;
    LONG hheaAscender = 0, hheaDescender = 0, hheaLineGap = 0;
    LONG caretSlopeRise = 1, caretSlopeRun = 0;
    LONG avgCharWidth = 0, maxAdvance = 0;
    LONG weightClass = 400;
    UINT fsSelection = 0, fsType = 0;
    DWORD unicodeRange[4] = {};  // OS/2 ulUnicodeRange1-4
    DWORD codePageRange[2] = {}; // OS/2 ulCodePageRange1-2 (version 1 on)
    PANOSE panose = {};
    LONG xMin = 0, yMin = 0, xMax = 0, yMax = 0;              // head
    LONG underlinePosition = 0, underlineThickness = 0;      // post
    LONG italicAngle = 0;                                     // post, 16.16
    LONG strikeoutSize = 0, strikeoutPosition = 0;
    LONG capHeight = 0, xHeight = 0;
    LONG subXSize = 0, subYSize = 0, subXOffset = 0, subYOffset = 0;
    LONG supXSize = 0, supYSize = 0, supXOffset = 0, supYOffset = 0;
    UINT lowestRecPPEM = 0;
    WCHAR firstChar = 0, lastChar = 0, defaultChar = 0, breakChar = 0x20;
    ULONG numGlyphs = 0;
    bool postscriptOutlines = false;  // CFF outlines, no glyf table
};

// ---- realized fonts ----------------------------------------------------

struct GlyphBitmap {
    LONG left = 0, top = 0;      // top-left pixel relative to the glyph origin, y down
    LONG width = 0, height = 0;  // 0 x 0 for a glyph without ink
    LONG stride = 0;             // bytes per row: (width + 7) / 8 at 1 bpp, width at 8 bpp
    std::vector<BYTE> bits;      // rows top-down; 1 bpp is most significant bit first
};

struct GlyphMetrics {
    LONG advance = 0;            // whole pixels along the baseline
    POINTFIX advanceVector = {}; // the advance turned by the escapement (28.4, y down)
    LONG abcA = 0, abcB = 0, abcC = 0;  // bearing, ink width, rest, along the baseline
};

// On- and off-curve marks of outline points.
enum : BYTE { kConicControl = 0, kOnCurve = 1, kCubicControl = 2 };

struct GlyphOutline {
    std::vector<POINTFIX> points;    // 28.4, y down, relative to the glyph origin
    std::vector<BYTE> tags;          // kOnCurve, kConicControl or kCubicControl per point
    std::vector<USHORT> contourEnds; // index of each contour's last point
};

// The glyphs and advances of UTF-16 text, one entry per code unit: the
// second unit of a surrogate pair gets kNoGlyph and no advance; a character
// the font lacks gets glyph 0 (the font's missing-glyph shape).
const UINT kNoGlyph = 0xFFFFFFFF;
struct TextRun {
    std::vector<UINT> glyphs;
    std::vector<LONG> advances;
    LONG width = 0;  // sum of the advances
};

struct FontFileImage {
    std::shared_ptr<const std::vector<BYTE>> bytes;  // the whole file (a whole collection)
    ULONG faceIndex = 0;
    bool collection = false;
};

class Font {
public:
    virtual ~Font() = default;

    virtual const Face &face() const = 0;
    virtual const StyleFile &file() const = 0;
    virtual const FaceTables &tables() const = 0;
    // The name GetTextFaceW reports.
    virtual const std::u16string &faceName() const = 0;
    virtual BYTE charSet() const = 0;
    virtual LONG emPixels() const = 0;         // the em height the glyphs are made at
    virtual LONG weight() const = 0;           // reported weight
    virtual bool simulatedBold() const = 0;
    virtual bool simulatedItalic() const = 0;
    virtual LONG escapement() const = 0;       // tenths of a degree

    // Text metrics in device pixels; the digitized aspect is the given dpi.
    virtual void TextMetrics(TEXTMETRICW &tm) const = 0;
    // Size of the outline metrics with their strings; fills them when cb is
    // large enough (the name members then hold offsets into the buffer).
    virtual UINT OutlineMetrics(UINT cb, OUTLINETEXTMETRICW *otm) const = 0;
    // Glyph index of a character through the cmap; 0 when the font lacks it.
    virtual UINT GlyphIndex(char32_t ch) const = 0;
    virtual bool Metrics(UINT glyph, GlyphMetrics &out) const = 0;
    // The glyph's advance along the baseline in whole pixels (kept once
    // asked); 0 for a glyph the font lacks.
    virtual LONG Advance(UINT glyph) const = 0;
    // A line's glyphs and advances (Layout below) and its width alone.
    virtual void LayOut(const WCHAR *text, size_t count, TextRun &run) const = 0;
    virtual LONG Width(const WCHAR *text, size_t count) const = 0;
    // Glyph bitmap at 1 or 8 bits per pixel, turned by the escapement.
    virtual bool Bitmap(UINT glyph, int bpp, GlyphBitmap &out) const = 0;
    virtual bool Outline(UINT glyph, GlyphOutline &out) const = 0;
    // The font file's bytes as they are on disk.
    virtual FontFileImage FileImage() const = 0;
};

PD_FONTSVC TextRun Layout(const Font &font, const WCHAR *text, size_t count);
// The width of the same text: the sum of Layout's advances.
PD_FONTSVC LONG LayoutWidth(const Font &font, const WCHAR *text, size_t count);

// The font mapper: the installed face, style and size a logical font (in
// device units) gets.  Null only when no face is installed at all.  A device
// that cannot draw bitmap fonts (a printer whose driver's text caps lack
// TC_RA_ABLE) passes rasterFonts false: a bitmap face, named or as the
// fallback, is then never taken, and the outline face nearest its pitch and
// family stands for it ("Courier" prints in "Courier New", "System" in
// "Arial").
PD_FONTSVC std::shared_ptr<const Font> Realize(const LOGFONTW &lf, LONG dpi = 96, bool rasterFonts = true);

// ---- enumeration -------------------------------------------------------

struct EnumEntry {
    ENUMLOGFONTEXW elf;
    NEWTEXTMETRICEXW ntm;
    DWORD fontType;
};

// The installed fonts in enumeration order.  With a face name: every style
// of that face, else one entry per face (its regular style).  With
// DEFAULT_CHARSET one entry per character set the face covers, else only
// faces that cover the given set.
PD_FONTSVC std::vector<EnumEntry> Enumerate(const std::u16string &face, BYTE charset, LONG dpi = 96);

}  // namespace pdfont
