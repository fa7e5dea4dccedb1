// Fonts and text of the graphics engine: FONTOBJ over a realized font of the
// font service (its IFIMETRICS, notional-to-device transform, glyph images,
// outlines and file bytes), STROBJ with its glyph positions, the glyph sets
// of code pages, and the text simulation EngTextOut.
#include "winddi/engine.h"
#include "fonts/fontsvc.h"
#include "pdplat/testapi_ddi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>

namespace eng {

namespace {

// One glyph as FONTOBJ_cGetGlyphs hands it out; the bits follow the
// GLYPHBITS header in 8-byte-aligned storage.
struct Glyph {
    // Handed out by address. The map that holds the glyphs is node-based, so adding others does
    // not move it.
    GLYPHDATA data = {};
    std::vector<uint64_t> bits;   // GLYPHBITS and its rows
    // Set once the image was fetched, even if it had no ink; empty bits alone could not tell the
    // two apart.
    bool haveBits = false;
    // Made on the first FO_PATHOBJ request and owned by the font, whose PdFontFree deletes it.
    PATHOBJ *path = nullptr;
    bool havePath = false;
    bool haveMetrics = false;
};

}  // namespace

// A font as the engine keeps it. Callers hold only the address of fo, which is registered when the
// font is complete and which AsFont turns back into this object. The glyph images, paths and file
// bytes are fetched on first use and kept, so pointers given out stay good until the font is
// freed.
struct FontObj : ArenaObject {
    FONTOBJ fo = {};              // public part
    std::shared_ptr<const pdfont::Font> font;  // null for a driver's device font
    // Kept in 64-bit words so that the structure at its start is aligned.
    std::vector<uint64_t> ifi;    // IFIMETRICS and its strings
    XFORMOBJ *xform = nullptr;    // notional to device
    std::unordered_map<HGLYPH, Glyph> glyphs;
    // Holds on to the file bytes whose address FONTOBJ_pvTrueTypeFontFile returns.
    pdfont::FontFileImage file;
};

namespace {

// A device coordinate computed in floating point, kept within 32 bits.
LONG Clamped(double v)
{
    // Only a NaN differs from itself; it has no place on the device and becomes 0.
    if (!(v == v))
        return 0;
    // Limits before the cast, since converting an out-of-range double is undefined: 3e9 becomes
    // 2147483647.
    return (LONG)std::max(-2147483648.0, std::min(2147483647.0, v));
}

FontObj *AsFont(const FONTOBJ *pfo)
{
    return FindAs<FontObj>(pfo, Kind::Font);
}

// A string with its placed glyphs. so.pgp and so.pwszOrg point into pos and text, so neither may
// be resized once the string has been set up.
struct StrObj : ArenaObject {
    STROBJ so = {};               // public part
    // A plain pointer, so the string does not keep its font alive.
    FONTOBJ *font = nullptr;
    std::vector<GLYPHPOS> pos;
    std::u16string text;
    DWORD codePage = 0;
    ULONG batch = 0;              // positions a STROBJ_bEnum call gives (0: all)
    // Index in pos where the next STROBJ_bEnum call goes on; STROBJ_vEnumStart sets it back to 0.
    size_t next = 0;
};

StrObj *AsStr(const STROBJ *pstro)
{
    return FindAs<StrObj>(pstro, Kind::Str);
}

// A number of font units as a design word.
FWORD Fw(LONG v)
{
    // Values beyond 16 bits stop at the limit instead of wrapping: 40000 becomes 32767, not a
    // negative number.
    return (FWORD)std::max<LONG>(SHRT_MIN, std::min<LONG>(SHRT_MAX, v));
}

// The same id for every size of one font file.
ULONG_PTR FileId(const pdfont::StyleFile &f)
{
    // The table is never destroyed and never loses an entry, so an id stays with its file for the
    // life of the process.
    static std::mutex *mu = new std::mutex;
    static std::map<std::pair<std::string, ULONG>, ULONG_PTR> *ids = new std::map<std::pair<std::string, ULONG>, ULONG_PTR>;
    std::lock_guard<std::mutex> lk(*mu);
    // The index belongs to the key because one file can hold several faces.
    auto key = std::make_pair(f.path, f.index);
    auto it = ids->find(key);
    if (it != ids->end())
        return it->second;
    // Ids count from 1, so 0 is never given to a file.
    ULONG_PTR id = ids->size() + 1;
    (*ids)[key] = id;
    return id;
}

bool IsDbcsCharset(BYTE cs)
{
    return cs == SHIFTJIS_CHARSET || cs == HANGUL_CHARSET || cs == GB2312_CHARSET || cs == CHINESEBIG5_CHARSET ||
           cs == JOHAB_CHARSET;
}

// The IFIMETRICS of a realized font followed by its four names.
void BuildIfi(const pdfont::Font &font, std::vector<uint64_t> &out)
{
    const pdfont::FaceTables &t = font.tables();
    const pdfont::Face &face = font.face();
    std::u16string family = face.name;
    // Bit 0 of fsSelection is the italic bit of the font's OS/2 table.
    bool bold = font.weight() >= FW_BOLD, italic = font.tables().fsSelection & 1;
    std::u16string style = bold ? (italic ? u"Bold Italic" : u"Bold") : (italic ? u"Italic" : u"Regular");
    // A family Sample gives the full name Sample when regular and Sample Bold when bold.
    std::u16string full = style == u"Regular" ? family : family + u" " + style;
    std::u16string names[4] = {family, style, full, full};
    size_t cb = sizeof(IFIMETRICS);
    PTRDIFF offs[4];
    for (int i = 0; i < 4; ++i) {
        // Offsets count bytes from the start of the structure, as IFIMETRICS wants them; each name
        // takes one more unit for its terminator.
        offs[i] = (PTRDIFF)cb;
        cb += (names[i].size() + 1) * sizeof(WCHAR);
    }
    // Rounds up to whole 64-bit words, so 133 bytes become 136 and the division below loses
    // nothing.
    cb = (cb + 7) & ~(size_t)7;
    out.assign(cb / 8, 0);
    // m refers into out, so out must not be resized from here on. Fields not set below keep the
    // zeros from assign.
    IFIMETRICS &m = *reinterpret_cast<IFIMETRICS *>(out.data());
    for (int i = 0; i < 4; ++i)
        std::memcpy(reinterpret_cast<BYTE *>(out.data()) + offs[i], names[i].c_str(),
                    (names[i].size() + 1) * sizeof(WCHAR));
    m.cjThis = (ULONG)cb;
    m.dpwszFamilyName = offs[0];
    m.dpwszStyleName = offs[1];
    m.dpwszFaceName = offs[2];
    m.dpwszUniqueName = offs[3];
    // From degrees in 16.16 to tenths of a degree: -12.5 is stored as -819200 and gives -125. The
    // product is taken in 64 bits because ten times the angle may pass 32.
    m.lItalicAngle = (LONG)(((int64_t)t.italicAngle * 10) / 65536);
    m.jWinCharSet = font.charSet();
    m.jWinPitchAndFamily = face.pitchAndFamily;
    m.usWinWeight = (USHORT)font.weight();
    m.flInfo = FM_INFO_ARB_XFORMS | FM_INFO_RETURNS_BITMAPS | FM_INFO_1BPP | FM_INFO_RIGHT_HANDED;
    // Bitmap faces do not claim outlines, which matches FONTOBJ_cGetGlyphs refusing FO_PATHOBJ for
    // them.
    if (face.raster) {
        m.flInfo |= FM_INFO_TECH_BITMAP;
    } else {
        m.flInfo |= FM_INFO_RETURNS_OUTLINES;
        m.flInfo |= t.postscriptOutlines ? (FM_INFO_TECH_CFF | FM_INFO_TECH_TYPE1) : FM_INFO_TECH_TRUETYPE;
    }
    if (face.Fixed())
        m.flInfo |= FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH;
    if (IsDbcsCharset(font.charSet()))
        m.flInfo |= FM_INFO_DBCS_FIXED_PITCH;
    m.fsSelection = (USHORT)(t.fsSelection & 0x7F);
    m.fsType = (USHORT)(t.fsType & 0x030E);
    m.fwdUnitsPerEm = Fw((LONG)t.unitsPerEm);
    m.fwdLowestPPEm = Fw((LONG)t.lowestRecPPEM);
    m.fwdWinAscender = Fw(t.winAscent);
    m.fwdWinDescender = Fw(t.winDescent);
    m.fwdMacAscender = Fw(t.hheaAscender);
    m.fwdMacDescender = Fw(t.hheaDescender);
    m.fwdMacLineGap = Fw(t.hheaLineGap);
    m.fwdTypoAscender = Fw(t.typoAscender);
    m.fwdTypoDescender = Fw(t.typoDescender);
    m.fwdTypoLineGap = Fw(t.typoLineGap);
    m.fwdAveCharWidth = Fw(t.avgCharWidth);
    m.fwdMaxCharInc = Fw(t.maxAdvance);
    m.fwdCapHeight = Fw(t.capHeight);
    m.fwdXHeight = Fw(t.xHeight);
    m.fwdSubscriptXSize = Fw(t.subXSize);
    m.fwdSubscriptYSize = Fw(t.subYSize);
    m.fwdSubscriptXOffset = Fw(t.subXOffset);
    m.fwdSubscriptYOffset = Fw(t.subYOffset);
    m.fwdSuperscriptXSize = Fw(t.supXSize);
    m.fwdSuperscriptYSize = Fw(t.supYSize);
    m.fwdSuperscriptXOffset = Fw(t.supXOffset);
    m.fwdSuperscriptYOffset = Fw(t.supYOffset);
    m.fwdUnderscoreSize = Fw(t.underlineThickness);
    m.fwdUnderscorePosition = Fw(t.underlinePosition);
    m.fwdStrikeoutSize = Fw(t.strikeoutSize);
    m.fwdStrikeoutPosition = Fw(t.strikeoutPosition);
    m.wcFirstChar = t.firstChar;
    m.wcLastChar = t.lastChar;
    m.wcDefaultChar = t.defaultChar;
    m.wcBreakChar = t.breakChar;
    // The ch fields are bytes; a character above 0xFF cannot be stored, so a space stands in for
    // it here.
    m.chFirstChar = (BYTE)(t.firstChar <= 0xFF ? t.firstChar : 0x20);
    m.chLastChar = (BYTE)std::min<WCHAR>(t.lastChar, 0xFF);
    // Falls back on chFirstChar, which must therefore be set before this line.
    m.chDefaultChar = (BYTE)(t.defaultChar <= 0xFF ? t.defaultChar : m.chFirstChar);
    m.chBreakChar = (BYTE)(t.breakChar <= 0xFF ? t.breakChar : 0x20);
    m.ptlBaseline = POINTL{1, 0};
    m.ptlAspect = POINTL{1, 1};
    // A rise of 0 is replaced by 1, so the caret never gets the direction (0, 0).
    m.ptlCaret = POINTL{t.caretSlopeRun, t.caretSlopeRise ? t.caretSlopeRise : 1};
    // Font units have y going up, hence yMax as the top.
    m.rclFontBox = RECTL{t.xMin, t.yMax, t.xMax, t.yMin};
    m.panose = t.panose;
}

// Quadratic and cubic outline contours as path figures (28.4, y down).
void OutlineToPath(const pdfont::GlyphOutline &o, raster::Path &path)
{
    size_t start = 0;
    for (USHORT end : o.contourEnds) {
        // Contour ends must rise and stay inside the points. At the first that does not, the work
        // stops and the figures made so far remain.
        if (end < start || end >= o.points.size())
            break;
        size_t n = end - start + 1;
        // Indexes wrap round the contour, so the steps below may look past its last point and find
        // the first again.
        auto pt = [&](size_t i) { return o.points[start + (i % n)]; };
        auto tag = [&](size_t i) { return o.tags[start + (i % n)]; };
        auto mid = [](POINTFIX a, POINTFIX b) { return raster::PointFx{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
        auto fx = [](POINTFIX p) { return raster::PointFx{p.x, p.y}; };
        // Start on an on-curve point, or between two conic controls.
        size_t first = 0;
        while (first < n && tag(first) != pdfont::kOnCurve)
            ++first;
        raster::PointFx cur;
        if (first == n) {
            // No point lies on the curve: the figure starts halfway between the first two
            // controls, and the loop comes back to that spot when it handles control 0 last.
            cur = mid(pt(0), pt(1));
            first = 0;
        } else {
            cur = fx(pt(first));
        }
        path.MoveTo(cur);
        size_t i = first + 1;
        size_t stop = first + n;
        // Runs up to and including the starting point to close the outline. For on, conic, conic:
        // i = 1 draws to the middle of the two controls, i = 2 draws to the starting point and
        // moves i to 4, past stop = 3.
        while (i <= stop) {
            BYTE tg = tag(i);
            if (tg == pdfont::kOnCurve) {
                cur = fx(pt(i));
                path.LineTo(cur);
                ++i;
            } else if (tg == pdfont::kConicControl) {
                POINTFIX c = pt(i);
                // Two conic controls in a row imply an on-curve point halfway between them;
                // otherwise the curve ends at the next point.
                raster::PointFx next = (tag(i + 1) == pdfont::kConicControl) ? mid(c, pt(i + 1)) : fx(pt(i + 1));
                // The quadratic as a cubic: controls two thirds toward the control point.
                raster::PointFx c1{cur.x + (2 * (c.x - cur.x)) / 3, cur.y + (2 * (c.y - cur.y)) / 3};
                // With cur.x 0, control 30 and next.x 60 the two cubic controls come to 20 and 40.
                raster::PointFx c2{next.x + (2 * (c.x - next.x)) / 3, next.y + (2 * (c.y - next.y)) / 3};
                path.BezierTo(c1, c2, next);
                cur = next;
                // An implied end point uses up the control only; a real one is used up along with
                // it.
                i += tag(i + 1) == pdfont::kConicControl ? 1 : 2;
            } else {
                // Any other tag is taken as the first of two cubic controls followed by the end
                // point.
                path.BezierTo(fx(pt(i)), fx(pt(i + 1)), fx(pt(i + 2)));
                cur = fx(pt(i + 2));
                i += 3;
            }
        }
        path.CloseFigure();
        start = (size_t)end + 1;
    }
}

// Metrics of a glyph as GLYPHDATA.
bool FillMetrics(FontObj &f, HGLYPH hg, Glyph &g)
{
    if (g.haveMetrics)
        return true;
    // Nothing is marked as known until both the metrics and the bitmap are there, so a failed
    // glyph is tried again next time.
    pdfont::GlyphMetrics gm;
    if (!f.font->Metrics(hg, gm))
        return false;
    pdfont::GlyphBitmap bm;
    if (!f.font->Bitmap(hg, 1, bm))
        return false;
    GLYPHDATA &d = g.data;
    d.hg = hg;
    // Whole pixels to 28.4 fixed point: an advance of 7 is stored as 112.
    d.fxD = gm.advance * 16;
    d.fxA = gm.abcA * 16;
    d.fxAB = (gm.abcA + gm.abcB) * 16;
    // The bitmap's top counts downwards from the baseline, the ink extents upwards, hence the
    // sign. Top -9 and height 12 give 144 for the ink top and -48 for the bottom.
    d.fxInkTop = -bm.top * 16;
    d.fxInkBottom = -(bm.top + bm.height) * 16;
    d.rclInk = RECTL{bm.left, bm.top, bm.left + bm.width, bm.top + bm.height};
    // Clears both halves; only the high halves are filled below, so the low ones stay 0.
    d.ptqD.x.QuadPart = 0;
    d.ptqD.y.QuadPart = 0;
    d.ptqD.x.HighPart = gm.advanceVector.x;
    d.ptqD.y.HighPart = gm.advanceVector.y;
    g.haveMetrics = true;
    return true;
}

// Finds a glyph in the font's cache, filling in its metrics and 1 bpp image the first time. Null
// means that the font service failed; a glyph without ink is a success with empty bits, so callers
// must test both. The font must have a realized font behind it.
Glyph *GlyphBits(FontObj &f, HGLYPH hg)
{
    Glyph &g = f.glyphs[hg];
    if (!FillMetrics(f, hg, g))
        return nullptr;
    if (!g.haveBits) {
        pdfont::GlyphBitmap bm;
        if (!f.font->Bitmap(hg, 1, bm))
            return nullptr;
        if (bm.width > 0 && bm.height > 0) {
            // Rows are packed to whole bytes: 11 pixels take 2. EngTextOut works out the same
            // value as its mask stride, so the two must change together.
            size_t row = ((size_t)bm.width + 7) / 8;
            size_t cb = offsetof(GLYPHBITS, aj) + row * (size_t)bm.height;
            g.bits.assign((cb + 7) / 8 + 1, 0);
            GLYPHBITS *gb = reinterpret_cast<GLYPHBITS *>(g.bits.data());
            gb->ptlOrigin = POINTL{bm.left, bm.top};
            gb->sizlBitmap = SIZEL{bm.width, bm.height};
            // Copied row by row because the source stride may be longer than a packed row.
            for (LONG y = 0; y < bm.height; ++y)
                std::memcpy(gb->aj + row * (size_t)y, bm.bits.data() + (size_t)bm.stride * (size_t)y, row);
        }
        g.haveBits = true;
    }
    return &g;
}

}  // namespace

// The pointer is borrowed from the FontObj and ends with it unless someone else shares the font.
// Null also for a driver's device font.
const pdfont::Font *FontOf(FONTOBJ *pfo)
{
    FontObj *f = AsFont(pfo);
    return f ? f->font.get() : nullptr;
}

}  // namespace eng

using namespace eng;

// ---- engine services: fonts --------------------------------------------------

PDAPI ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ *pfo, ULONG iMode, ULONG cGlyph, HGLYPH *phg, PVOID *ppvGlyph)
{
    FontObj *f = AsFont(pfo);
    if (!f || !f->font || cGlyph != 1 || !phg || !ppvGlyph)  // a device font's glyphs are the driver's
        return 0;
    *ppvGlyph = nullptr;
    HGLYPH hg = *phg;
    // The range is checked only if the font tells how many glyphs it has.
    if (hg >= f->font->tables().numGlyphs && f->font->tables().numGlyphs)
        return 0;
    switch (iMode) {
    case FO_HGLYPHS:
    case FO_GLYPHBITS: {
        Glyph *g = GlyphBits(*f, hg);
        if (!g)
            return 0;
        // A glyph without ink has no bits.
        g->data.gdf.pgb = (iMode == FO_GLYPHBITS && !g->bits.empty()) ? reinterpret_cast<GLYPHBITS *>(g->bits.data())
                                                                      : nullptr;
        *ppvGlyph = &g->data;
        return 1;
    }
    case FO_PATHOBJ: {
        Glyph &g = f->glyphs[hg];
        if (!FillMetrics(*f, hg, g))
            return 0;
        if (!g.havePath) {
            pdfont::GlyphOutline o;
            raster::Path rp;
            // Bitmap faces have no outlines to turn into a path.
            if (f->font->face().raster || !f->font->Outline(hg, o))
                return 0;
            OutlineToPath(o, rp);
            g.path = PathFromRaster(rp);
            if (!g.path)
                return 0;
            g.havePath = true;
        }
        // pgb and ppo share one union, so each request sets it again. Asking for another form of
        // the same glyph changes the GLYPHDATA returned before.
        g.data.gdf.ppo = g.path;
        *ppvGlyph = &g.data;
        return 1;
    }
    default:
        return 0;
    }
}

PDAPI XFORMOBJ *APIENTRY FONTOBJ_pxoGetXform(FONTOBJ *pfo)
{
    FontObj *f = AsFont(pfo);
    return f ? f->xform : nullptr;
}

PDAPI IFIMETRICS *APIENTRY FONTOBJ_pifi(FONTOBJ *pfo)
{
    FontObj *f = AsFont(pfo);
    // The structure and its names lie in one block owned by the font, so the caller must not free
    // it.
    return f ? reinterpret_cast<IFIMETRICS *>(f->ifi.data()) : nullptr;
}

PDAPI PVOID APIENTRY FONTOBJ_pvTrueTypeFontFile(FONTOBJ *pfo, ULONG *pcjFile)
{
    FontObj *f = AsFont(pfo);
    if (pcjFile)
        *pcjFile = 0;
    if (!f || !f->font || f->font->face().raster)
        return nullptr;
    // Fetched once and kept, so repeated calls return the same bytes.
    if (!f->file.bytes)
        f->file = f->font->FileImage();
    // The size is reported in 32 bits, so a larger file is refused rather than given a cut-off
    // length.
    if (!f->file.bytes || f->file.bytes->empty() || f->file.bytes->size() > 0xFFFFFFFFu)
        return nullptr;
    if (pcjFile)
        *pcjFile = (ULONG)f->file.bytes->size();
    return const_cast<BYTE *>(f->file.bytes->data());
}

// ---- engine services: strings -------------------------------------------------------

PDAPI VOID APIENTRY STROBJ_vEnumStart(STROBJ *pstro)
{
    if (StrObj *s = AsStr(pstro))
        s->next = 0;
}

// Gives the next batch of positions and returns TRUE while more remain, so the last batch comes
// with FALSE and must still be used. Ten positions in batches of 4 give 4 and TRUE, 4 and TRUE, 2
// and FALSE.
PDAPI BOOL APIENTRY STROBJ_bEnum(STROBJ *pstro, ULONG *pc, PGLYPHPOS *ppgpos)
{
    StrObj *s = AsStr(pstro);
    if (pc)
        *pc = 0;
    if (ppgpos)
        *ppgpos = nullptr;
    // A finished enumeration ends here as well, with a count of 0.
    if (!s || !pc || !ppgpos || s->next >= s->pos.size())
        return FALSE;
    size_t left = s->pos.size() - s->next;
    size_t n = (s->batch && s->batch < left) ? s->batch : left;
    *pc = (ULONG)n;
    *ppgpos = s->pos.data() + s->next;
    s->next += n;
    return s->next < s->pos.size();
}

PDAPI DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ *pstro)
{
    StrObj *s = AsStr(pstro);
    return s ? s->codePage : 0;
}

// ---- engine services: glyph sets ------------------------------------------------

PDAPI FD_GLYPHSET *APIENTRY EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars)
{
    // Single-byte codes only: every code must be a byte.
    if (nCodePage < 0 || nFirstChar < 0 || cChars <= 0 || nFirstChar > 255 || cChars > 256 - nFirstChar)
        return nullptr;
    UINT cp = nCodePage ? (UINT)nCodePage : CP_ACP;
    std::vector<std::pair<WCHAR, HGLYPH>> map;
    for (INT c = nFirstChar; c < nFirstChar + cChars; ++c) {
        char b = (char)c;
        WCHAR wc = 0;
        // A byte that is no character by itself, such as a lead byte, fails the conversion and is
        // left out.
        if (MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, &b, 1, &wc, 1) == 1)
            map.emplace_back(wc, (HGLYPH)c);
    }
    if (map.empty())
        return nullptr;
    // By character; a character two codes give keeps the first code.
    std::stable_sort(map.begin(), map.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    map.erase(std::unique(map.begin(), map.end(), [](const auto &a, const auto &b) { return a.first == b.first; }),
              map.end());
    std::vector<std::pair<size_t, size_t>> runs;  // first index, length
    for (size_t i = 0; i < map.size(); ++i) {
        // The list is sorted and free of duplicates, so a run goes on exactly while the character
        // rises by one. 0x41, 0x42 and 0x61 give the runs (0, 2) and (2, 1).
        if (!runs.empty() && map[i].first == map[i - 1].first + 1)
            ++runs.back().second;
        else
            runs.emplace_back(i, 1);
    }
    // Header, runs and glyph handles share one allocation, so a single EngFreeMem releases the
    // whole set.
    size_t cb = offsetof(FD_GLYPHSET, awcrun) + runs.size() * sizeof(WCRUN) + map.size() * sizeof(HGLYPH);
    FD_GLYPHSET *gs = static_cast<FD_GLYPHSET *>(EngAllocMem(FL_ZERO_MEMORY, (ULONG)cb, 0));
    if (!gs)
        return nullptr;
    gs->cjThis = (ULONG)cb;
    gs->cGlyphsSupported = (ULONG)map.size();
    gs->cRuns = (ULONG)runs.size();
    bool unicode = true;
    // The handles start right behind the last run, and each run's phg points to its own stretch of
    // them.
    HGLYPH *hg = reinterpret_cast<HGLYPH *>(reinterpret_cast<BYTE *>(gs) + offsetof(FD_GLYPHSET, awcrun) +
                                            runs.size() * sizeof(WCRUN));
    for (size_t r = 0; r < runs.size(); ++r) {
        WCRUN &run = gs->awcrun[r];
        run.wcLow = map[runs[r].first].first;
        run.cGlyphs = (USHORT)runs[r].second;
        run.phg = hg;
        for (size_t k = 0; k < runs[r].second; ++k) {
            const auto &e = map[runs[r].first + k];
            *hg++ = e.second;
            // Holds only if every handle equals its character. In code page 1252, 0x80 is U+20AC
            // and ends it.
            unicode = unicode && e.second == e.first;
        }
    }
    gs->flAccel = GS_8BIT_HANDLES | (unicode ? GS_UNICODE_HANDLES : 0);
    return gs;
}

// ---- text output ------------------------------------------------------------------

PDAPI BOOL APIENTRY EngTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                               RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg,
                               MIX mix)
{
    StrObj *s = AsStr(pstro);
    FontObj *f = AsFont(pfo);
    ULONG rop3;
    // The engine has no images of a driver's device fonts.
    if (!pso || !s || !f || !f->font || !Rop3OfMix(mix, false, rop3))
        return FALSE;
    // The extra rectangles run up to the first empty one.
    std::vector<RECTL> extra;
    // Reads 64 rectangles at most, which bounds the walk through a list without an empty one.
    for (size_t i = 0; prclExtra && i < 64; ++i) {
        const RECTL &r = prclExtra[i];
        if (r.right <= r.left || r.bottom <= r.top)
            break;
        extra.push_back(r);
    }
    // Everything that may be drawn: the opaque box, the background box, the
    // glyph images and the extra rectangles.
    RECTL bounds = s->so.rclBkGround;
    auto grow = [&](const RECTL &r) {
        if (r.right <= r.left || r.bottom <= r.top)
            return;
        // An empty box is replaced, not widened; otherwise a background of (0, 0, 0, 0) would
        // stretch the bounds to the origin.
        if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) {
            bounds = r;
            return;
        }
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    };
    std::vector<std::pair<const GLYPHBITS *, POINTL>> images;
    for (const GLYPHPOS &gp : s->pos) {
        Glyph *g = GlyphBits(*f, gp.hg);
        // A glyph that fails or has no ink is passed over, and the rest of the line is still
        // drawn.
        if (!g || g->bits.empty())
            continue;
        const GLYPHBITS *gb = reinterpret_cast<const GLYPHBITS *>(g->bits.data());
        POINTL at = {gp.ptl.x + gb->ptlOrigin.x, gp.ptl.y + gb->ptlOrigin.y};
        // The image pointers stay valid through the loop, since a glyph's bits are filled once and
        // the map does not move its entries.
        images.emplace_back(gb, at);
        grow(RECTL{at.x, at.y, at.x + gb->sizlBitmap.cx, at.y + gb->sizlBitmap.cy});
    }
    if (prclOpaque)
        grow(*prclOpaque);
    for (const RECTL &r : extra)
        grow(r);
    Target t;
    // The bounds must already cover all that is drawn below, which is why the glyph images are
    // gathered before any painting.
    if (!t.Begin(pso, bounds, pco))
        return FALSE;
    if (t.Empty())
        return TRUE;

    // The opaque box goes first, so that the glyphs land on top of it. 0xF0 is the plain pattern
    // copy; the mix applies to the foreground only.
    if (prclOpaque && prclOpaque->right > prclOpaque->left && prclOpaque->bottom > prclOpaque->top) {
        RasterBrush ob;
        if (!ob.Make(pboOpaque, pptlOrg, t.model, t.bpp) ||
            !raster::FillRects(t.view, prclOpaque, 1, ob.brush, 0xF0, t.clip()))
            return FALSE;
    }
    RasterBrush fb;
    // The foreground brush is made only when a glyph or an extra rectangle will use it, so a call
    // that just fills the opaque box cannot fail over it.
    if ((!images.empty() || !extra.empty()) && !fb.Make(pboFore, pptlOrg, t.model, t.bpp))
        return FALSE;
    // Each glyph through its image as a mask: the foreground ROP where its
    // bits are set, the destination left alone elsewhere.
    for (const auto &im : images) {
        const GLYPHBITS *gb = im.first;
        raster::Bitmap mask;
        mask.width = gb->sizlBitmap.cx;
        mask.height = gb->sizlBitmap.cy;
        mask.format = raster::Format::Indexed(1);
        mask.scan0 = const_cast<BYTE *>(gb->aj);
        mask.stride = (gb->sizlBitmap.cx + 7) / 8;
        raster::BlitParams bp;
        bp.dst = &t.view;
        bp.dstRect = RECTL{im.second.x, im.second.y, im.second.x + mask.width, im.second.y + mask.height};
        bp.mask = &mask;
        bp.brush = &fb.brush;
        // The high byte serves clear mask bits and the low byte set ones; a rop3 of 0xF0 gives
        // 0xAAF0.
        bp.rop4 = 0xAA00 | rop3;
        bp.clip = t.clip();
        if (!raster::BitBlt(bp))
            return FALSE;
    }
    if (!extra.empty() && !raster::FillRects(t.view, extra.data(), extra.size(), fb.brush, rop3, t.clip()))
        return FALSE;
    return t.End() ? TRUE : FALSE;
}

// ---- strings of laid-out lines -------------------------------------------------------

STROBJ *eng::NewStr(FONTOBJ *pfo, LPCWSTR pwsz, ULONG cwc, LONG x, LONG y, const UINT *glyphs, const LONG *adv,
               const LONG *pdx, FLONG flAccelExtra, DWORD codePage)
{
    FontObj *f = AsFont(pfo);
    if (!f || !f->font || (cwc && (!pwsz || !glyphs || !adv)))
        return nullptr;
    StrObj *s = new (std::nothrow) StrObj();
    if (!s)
        return nullptr;
    const pdfont::Font &font = *f->font;
    s->font = pfo;
    s->text.assign(pwsz ? pwsz : u"", cwc);
    s->codePage = codePage;
    // Sized for the most that can come out and cut to the real number after the loop.
    s->pos.resize(cwc);
    // Glyph i's origin: the advances before it along the baseline.  A level
    // line moves along x alone (cos 1, sin 0: the same values as turned).
    double a = font.escapement() * M_PI / 1800.0;
    double ca = std::cos(a), sa = std::sin(a);
    bool level = font.escapement() == 0;
    int64_t along = 0;
    bool sameAdvance = true;
    // Caller's distances replace the font's advances when given.
    const LONG *steps = pdx ? pdx : adv;
    const LONG first = cwc ? adv[0] : 0;
    GLYPHPOS *out = s->pos.data();
    size_t k = 0;
    for (size_t i = 0; i < cwc; ++i) {
        const UINT glyph = glyphs[i];
        // Such an entry gets no position, and its step is not added either, so the next glyph
        // takes its place.
        if (glyph == pdfont::kNoGlyph)
            continue;
        GLYPHPOS &gp = out[k++];
        gp.hg = glyph;
        if (level)
            gp.ptl = POINTL{Clamped(x + (double)along), y};
        else
            gp.ptl = POINTL{Clamped(x + std::round(along * ca)), Clamped(y - std::round(along * sa))};
        const LONG step = steps[i];
        // Compared with adv[0] even when pdx is in use; that does no harm, as ulCharInc is set
        // only without pdx.
        sameAdvance = sameAdvance && step == first;
        along += step;
    }
    s->pos.resize(k);
    TEXTMETRICW tm;
    font.TextMetrics(tm);
    // The background box of the line, turned with the baseline.
    double cx[4] = {0, (double)along, (double)along, 0}, cy[4] = {(double)-tm.tmAscent, (double)-tm.tmAscent,
                                                                    (double)tm.tmDescent, (double)tm.tmDescent};
    // Starts inside out, so the first corner sets all four sides.
    double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
    for (int c = 0; c < 4; ++c) {
        // The corners run from the ascent above the baseline to the descent below it, and are
        // turned about (x, y) like the glyph origins.
        double px = x + cx[c] * ca + cy[c] * sa, py = y - cx[c] * sa + cy[c] * ca;
        l = std::min(l, px), t = std::min(t, py), r = std::max(r, px), b = std::max(b, py);
    }
    STROBJ &so = s->so;
    so.cGlyphs = (ULONG)s->pos.size();
    // Glyph spacing counts as default only without pdx, and the line as horizontal only without
    // escapement.
    so.flAccel = flAccelExtra | (pdx ? 0 : SO_FLAG_DEFAULT_PLACEMENT) | (level ? SO_HORIZONTAL : 0);
    so.ulCharInc = (!pdx && font.face().Fixed() && sameAdvance && cwc) ? (ULONG)adv[0] : 0;
    // Rounded outwards, so the box still covers a turned line whose corners fall between pixels.
    so.rclBkGround = RECTL{Clamped(std::floor(l)), Clamped(std::floor(t)), Clamped(std::ceil(r)), Clamped(std::ceil(b))};
    so.pgp = s->pos.empty() ? nullptr : s->pos.data();
    so.pwszOrg = s->text.empty() ? nullptr : &s->text[0];
    // Registered last, so a lookup by address finds the string only when its fields are filled in.
    Register(&s->so, Kind::Str, s);
    return &s->so;
}

// ---- test API ---------------------------------------------------------------------

PDAPI FONTOBJ *PdFontCreate(const LOGFONTW *plf, LONG dpi, FLONG flFontTypeExtra)
{
    if (!plf || dpi <= 0)
        return nullptr;
    // A failed realization needs no test here, as NewFont turns a null font away.
    return eng::NewFont(pdfont::Realize(*plf, dpi), dpi, flFontTypeExtra);
}

FONTOBJ *eng::NewFont(std::shared_ptr<const pdfont::Font> font, LONG dpi, FLONG flFontTypeExtra)
{
    if (!font || dpi <= 0)
        return nullptr;
    FontObj *f = new (std::nothrow) FontObj();
    if (!f)
        return nullptr;
    f->font = font;
    BuildIfi(*font, f->ifi);
    const pdfont::FaceTables &t = font->tables();
    // Pixels for one font unit: 16 pixels over 2048 units give 0.0078125. Without an em size the
    // scale is 1.
    double s = t.unitsPerEm ? (double)font->emPixels() / t.unitsPerEm : 1.0;
    double a = font->escapement() * M_PI / 1800.0;
    // Scale and escapement together. At 90 degrees one unit along the baseline becomes (0, -s),
    // which is up on a device whose y goes down.
    XFORML m = {(FLOATL)(s * std::cos(a)), (FLOATL)(-s * std::sin(a)), (FLOATL)(s * std::sin(a)),
                (FLOATL)(s * std::cos(a)), 0, 0};
    f->xform = NewXform(m);
    if (!f->xform) {
        // Not registered yet, so a plain delete is all the undoing needed.
        delete f;
        return nullptr;
    }
    FONTOBJ &fo = f->fo;
    fo.iUniq = NextUniq();
    fo.iFace = 1;
    // Rounded up, so the widest advance fits.
    fo.cxMax = (ULONG)std::ceil(t.maxAdvance * s);
    const pdfont::Face &face = font->face();
    if (face.raster)
        fo.flFontType = FO_TYPE_RASTER;
    else if (t.postscriptOutlines)
        fo.flFontType = FO_TYPE_OPENTYPE | FO_CFF | FO_POSTSCRIPT;
    else
        fo.flFontType = FO_TYPE_TRUETYPE;
    if (font->simulatedBold())
        fo.flFontType |= FO_SIM_BOLD;
    if (font->simulatedItalic())
        fo.flFontType |= FO_SIM_ITALIC;
    if (IsDbcsCharset(font->charSet()))
        fo.flFontType |= FO_DBCS_FONT;
    if (face.vertical)
        fo.flFontType |= FO_VERT_FACE;
    fo.flFontType |= flFontTypeExtra;
    // All sizes of a font file share this id, while iUniq is new for each font object.
    fo.iTTUniq = FileId(font->file());
    fo.iFile = fo.iTTUniq;
    fo.sizLogResPpi = SIZE{dpi, dpi};
    // Pixels back to points, rounded: 16 pixels at 96 dpi give (1152 + 48) / 96 = 12.
    fo.ulStyleSize = (ULONG)((font->emPixels() * 72 + dpi / 2) / dpi);
    Register(&f->fo, Kind::Font, f);
    return &f->fo;
}

PDAPI VOID PdFontFree(FONTOBJ *pfo)
{
    FontObj *f = AsFont(pfo);
    if (!f)
        return;
    // Taken out first, so no new lookup finds the font while its parts are freed.
    Unregister(&f->fo);
    for (auto &g : f->glyphs)
        if (g.second.path)
            EngDeletePath(g.second.path);
    FreeXform(f->xform);
    delete f;
}

PDAPI FONTOBJ *PdFontCreateDevice(ULONG iFace, const IFIMETRICS *pifi, const XFORML *pxform, LONG dpi,
                                  ULONG ulStyleSize, ULONG cxMax, FLONG flFontType)
{
    // cjThis drives the copy below, so it must cover the structure at least and stay within 1 MiB.
    if (!iFace || !pifi || !pxform || dpi <= 0 || pifi->cjThis < sizeof(IFIMETRICS) || pifi->cjThis > (1u << 20))
        return nullptr;
    FontObj *f = new (std::nothrow) FontObj();
    if (!f)
        return nullptr;
    // Rounded up to whole words: 250 bytes take 32 words, with zeros in the last 6 bytes.
    f->ifi.assign((pifi->cjThis + 7) / 8, 0);
    std::memcpy(f->ifi.data(), pifi, pifi->cjThis);
    f->xform = NewXform(*pxform);
    if (!f->xform) {
        delete f;
        return nullptr;
    }
    // f->font stays null, which marks a driver's font: FONTOBJ_cGetGlyphs, EngTextOut and NewStr
    // refuse it, while its metrics and transform can be read.
    FONTOBJ &fo = f->fo;
    fo.iUniq = NextUniq();
    fo.iFace = iFace;
    fo.cxMax = cxMax;
    fo.flFontType = flFontType | FO_TYPE_DEVICE;
    fo.sizLogResPpi = SIZE{dpi, dpi};
    fo.ulStyleSize = ulStyleSize;
    Register(&f->fo, Kind::Font, f);
    return &f->fo;
}

PDAPI STROBJ *PdStrCreateGlyphs(FONTOBJ *pfo, LPCWSTR pwsz, ULONG cwc, const GLYPHPOS *pgp, ULONG cGlyphs,
                                const RECTL *prclBkGround, FLONG flAccel, ULONG ulCharInc, DWORD codePage)
{
    // Unlike PdStrCreate, this accepts a device font, since the caller brings the glyph positions
    // and no layout is needed.
    if (!AsFont(pfo) || (cwc && !pwsz) || (cGlyphs && !pgp))
        return nullptr;
    StrObj *s = new (std::nothrow) StrObj();
    if (!s)
        return nullptr;
    s->font = pfo;
    s->text.assign(pwsz ? pwsz : u"", cwc);
    s->codePage = codePage;
    s->pos.reserve(cGlyphs);
    for (ULONG i = 0; i < cGlyphs; ++i) {
        GLYPHPOS gp = pgp[i];
        // The caller's glyph data pointers are not carried over; handles and positions are.
        gp.pgdf = nullptr;
        s->pos.push_back(gp);
    }
    STROBJ &so = s->so;
    so.cGlyphs = cGlyphs;
    so.flAccel = flAccel;
    so.ulCharInc = ulCharInc;
    so.rclBkGround = prclBkGround ? *prclBkGround : RECTL{0, 0, 0, 0};
    so.pgp = s->pos.empty() ? nullptr : s->pos.data();
    so.pwszOrg = s->text.empty() ? nullptr : &s->text[0];
    Register(&s->so, Kind::Str, s);
    return &s->so;
}

PDAPI STROBJ *PdStrCreate(FONTOBJ *pfo, LPCWSTR pwsz, ULONG cwc, LONG x, LONG y, const LONG *pdx,
                          FLONG flAccelExtra, DWORD codePage)
{
    FontObj *f = AsFont(pfo);
    if (!f || !f->font || (cwc && !pwsz))
        return nullptr;
    const pdfont::Font &font = *f->font;
    pdfont::TextRun run;
    // With this flag the characters are glyph indexes already, so only their advances are looked
    // up.
    if (flAccelExtra & SO_GLYPHINDEX_TEXTOUT) {
        for (ULONG i = 0; i < cwc; ++i) {
            run.glyphs.push_back(pwsz[i]);
            run.advances.push_back(font.Advance(pwsz[i]));
        }
    } else {
        font.LayOut(pwsz, cwc, run);
    }
    return NewStr(pfo, pwsz, cwc, x, y, run.glyphs.data(), run.advances.data(), pdx, flAccelExtra, codePage);
}

PDAPI BOOL PdStrSetEnumeration(STROBJ *pstro, ULONG cBatch, BOOL bGivePgp)
{
    StrObj *s = AsStr(pstro);
    if (!s)
        return FALSE;
    s->batch = cBatch;
    // A withheld pgp makes the reader go through STROBJ_bEnum. The position of a running
    // enumeration is left as it is.
    s->so.pgp = (bGivePgp && !s->pos.empty()) ? s->pos.data() : nullptr;
    return TRUE;
}

PDAPI VOID PdStrFree(STROBJ *pstro)
{
    StrObj *s = AsStr(pstro);
    if (!s)
        return;
    Retire(s, &s->so);
}
