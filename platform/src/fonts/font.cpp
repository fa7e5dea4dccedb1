// Realized fonts: the font mapper, text and outline metrics from the font's
// tables, glyph lookup, advances, bitmaps and outlines through FreeType.
#include "fontint.h"
#include "../kernel32/kinternal.h"

#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_BITMAP_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace pdfont {

namespace {

const LONG kMaxEm = 10000;          // largest em height made, in pixels
const LONG kDefaultCellHeight = 16; // what a height of 0 asks for
const double kObliqueSlant = 0x0366A / 65536.0;  // about 12 degrees
// Bitmap refuses a larger glyph before it takes the memory.
const size_t kMaxBitmapBytes = 64u << 20;

LONG RoundHalfUp(double v)
{
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, so a shape is not rounded
    // differently below the baseline.
    return (LONG)std::floor(v + 0.5);
}

// 26.6 to 28.4, rounding to nearest.
FIX To28_4(FT_Pos v)
{
    // One 28.4 unit is four 26.6 units. Division truncates toward zero, hence the two offsets: 6
    // gives 8 / 4 = 2, -6 gives -7 / 4 = -1 and -7 gives -8 / 4 = -2.
    return (FIX)((v >= 0 ? v + 2 : v - 1) / 4);
}

// A flat table of answers for keys below 65,536 (code points of the basic
// plane, glyph indexes), in pages of 256 made as they are needed.  A key
// already answered is read without a lock; answers are written under the
// font lock, each entry once.
template <typename V> class FlatTable {
public:
    // All bits set means "no answer", so a real answer with that pattern can't be told apart from
    // an empty entry. In 32 bits an advance of -1 has it, and FontImpl::Advance keeps that one in
    // its map.
    static const V kUnknown = (V)~(V)0;
    FlatTable()
    {
        for (auto &p : pages_)
            p.store(nullptr, std::memory_order_relaxed);
    }
    ~FlatTable()
    {
        for (auto &p : pages_)
            delete[] p.load(std::memory_order_relaxed);
    }
    FlatTable(const FlatTable &) = delete;
    FlatTable &operator=(const FlatTable &) = delete;
    // kUnknown when the key is not answered yet (or beyond the table).
    V Get(uint32_t key) const
    {
        if (key >= 65536)
            return kUnknown;
        // The acquire pairs with the release in Put: a reader that sees the page also sees its
        // entries filled in. The entry itself can be read relaxed, since it is one word that
        // depends on nothing else.
        const std::atomic<V> *page = pages_[key >> 8].load(std::memory_order_acquire);
        return page ? page[key & 255].load(std::memory_order_relaxed) : kUnknown;
    }
    // Under the font lock.
    void Put(uint32_t key, V value)
    {
        if (key >= 65536)
            return;
        std::atomic<V> *page = pages_[key >> 8].load(std::memory_order_relaxed);
        if (!page) {
            // Without memory the answer is just not kept; the key stays unknown and is worked out
            // again next time.
            page = new (std::nothrow) std::atomic<V>[256];
            if (!page)
                return;
            // The entries must be filled before the page is published below, or a reader without
            // the lock could take leftover memory for an answer.
            for (int i = 0; i < 256; ++i)
                page[i].store(kUnknown, std::memory_order_relaxed);
            pages_[key >> 8].store(page, std::memory_order_release);
        }
        page[key & 255].store(value, std::memory_order_relaxed);
    }

private:
    std::atomic<std::atomic<V> *> pages_[256];
};
typedef FlatTable<uint32_t> FlatCache;

// A glyph's outline, loaded and released under the lock.
struct LoadedGlyph {
    // Declared first, so it is taken before the other members exist and let go after the
    // destructor has freed the outline. The font lock is therefore held for the object's whole
    // life; it is recursive, so callers may already hold it.
    std::lock_guard<std::recursive_mutex> lock{Lock()};
    FT_Outline outline = {};
    LONG advance = 0;
    bool loaded = false;
    ~LoadedGlyph()
    {
        if (loaded)
            FT_Outline_Done(Library(), &outline);
    }
};

// What the mapper settled for one font. 'style' indexes face->styles, 'faceName' is the name to
// report and may be an alias, 'em' is at least 1 pixel, and 'escapement' is in tenths of a degree.
struct Realization {
    std::shared_ptr<const Face> face;
    size_t style = 0;
    std::u16string faceName;
    BYTE charset = ANSI_CHARSET;
    LONG em = 16;
    LONG weight = 400;
    bool simBold = false;
    bool simItalic = false;
    LONG escapement = 0;
    LONG width = 0;           // requested average width, 0 for none
    bool underline = false;
    bool strikeOut = false;
    LONG dpi = 96;
};

// One realized font. Its metrics come from the tables alone and are fixed by the constructor; the
// FreeType face is opened on first need. The mutable members are caches filled under the font
// lock, which is what lets const calls come from several threads.
class FontImpl : public Font {
public:
    FontImpl(const Realization &r, std::shared_ptr<const FaceTables> t)
        : r_(r), t_(std::move(t)), file_(r.face->styles[r.style])
    {
        const FaceTables &ft = *t_;
        // The scale is the asked average width over the natural one. With an average of 1000 units
        // in an em of 2048, at 32 pixels, the natural width is 15.625, so asking for 20 gives
        // 1.28. A width of 0 leaves the scale at 1.
        if (r_.width > 0 && ft.avgCharWidth > 0) {
            double natural = (double)ft.avgCharWidth * r_.em / ft.unitsPerEm;
            if (natural > 0)
                widthScale_ = r_.width / natural;
        }
        // One pixel of extra weight per 32 pixels of em, and at least one: an em of 16 gives 1, an
        // em of 48 gives 1.5, rounded to 2.
        boldStrength_ = r_.simBold ? std::max<LONG>(1, RoundHalfUp(r_.em / 32.0)) : 0;
        double a = r_.escapement * M_PI / 1800.0;
        cos_ = std::cos(a);
        sin_ = std::sin(a);
        // Comes last because the widths in the metrics use widthScale_ and boldStrength_.
        ComputeTextMetrics(tm_);
    }

    ~FontImpl() override
    {
        // The FreeType library is shared by all fonts, so closing a face needs the same lock as
        // using one.
        std::lock_guard<std::recursive_mutex> g(Lock());
        if (ft_)
            FT_Done_Face(ft_);
    }

    const Face &face() const override { return *r_.face; }
    const StyleFile &file() const override { return file_; }
    const FaceTables &tables() const override { return *t_; }
    const std::u16string &faceName() const override { return r_.faceName; }
    BYTE charSet() const override { return r_.charset; }
    LONG emPixels() const override { return r_.em; }
    LONG weight() const override { return r_.weight; }
    bool simulatedBold() const override { return r_.simBold; }
    bool simulatedItalic() const override { return r_.simItalic; }
    LONG escapement() const override { return r_.escapement; }

    void TextMetrics(TEXTMETRICW &tm) const override { tm = tm_; }
    UINT OutlineMetrics(UINT cb, OUTLINETEXTMETRICW *otm) const override;
    UINT GlyphIndex(char32_t ch) const override;
    bool Metrics(UINT glyph, GlyphMetrics &out) const override;
    LONG Advance(UINT glyph) const override;
    void LayOut(const WCHAR *text, size_t count, TextRun &run) const override;
    LONG Width(const WCHAR *text, size_t count) const override;
    bool Bitmap(UINT glyph, int bpp, GlyphBitmap &out) const override;
    bool Outline(UINT glyph, GlyphOutline &out) const override;
    FontFileImage FileImage() const override;

    bool Open() const;
    std::u16string StyleName() const;
    // The glyph of a character from the face's tables (under the lock).
    UINT LookUpGlyph(char32_t ch) const;

private:
    // The text metrics of the realization (they never change).
    void ComputeTextMetrics(TEXTMETRICW &tm) const;
    // A code point's glyph and that glyph's advance: straight from the flat
    // tables once both are known, through GlyphIndex and Advance otherwise.
    __attribute__((always_inline)) void GlyphAdvance(char32_t ch, UINT &glyph, LONG &advance) const
    {
        uint64_t both = charOf_.Get((uint32_t)ch);
        if (__builtin_expect(both != FlatTable<uint64_t>::kUnknown, 1)) {
            glyph = (UINT)(both >> 32);
            // The low word goes back through int32_t so that a negative advance keeps its sign.
            advance = (LONG)(int32_t)(uint32_t)both;
            return;
        }
        FirstGlyphAdvance(ch, glyph, advance);
    }
    // A character met for the first time (or one beyond the basic plane).
    __attribute__((noinline)) void FirstGlyphAdvance(char32_t ch, UINT &glyph, LONG &advance) const
    {
        uint32_t g = glyphOf_.Get((uint32_t)ch);
        if (g == FlatCache::kUnknown)
            g = FontImpl::GlyphIndex(ch);
        uint32_t a = advanceOf_.Get(g);
        glyph = g;
        advance = a != FlatCache::kUnknown ? (LONG)(int32_t)a : FontImpl::Advance(g);
        // Both known now: the pair goes into the table of characters.
        if (glyphOf_.Get((uint32_t)ch) == g && advanceOf_.Get(g) != FlatCache::kUnknown) {
            // The pair is stored only when both tables hold their halves. That leaves out
            // characters beyond the basic plane, advances kept in the map, and a glyph 0 that came
            // from a failed Open, which must not become a lasting answer.
            std::lock_guard<std::recursive_mutex> lock(Lock());
            charOf_.Put((uint32_t)ch, (uint64_t)g << 32 | (uint32_t)advance);
        }
    }
    // A design value in font units to pixels.
    LONG Px(LONG v) const { return RoundHalfUp((double)v * r_.em / t_->unitsPerEm); }
    // Horizontal values carry the width scale too: 1000 units of 2048 at an em of 32 give 16
    // through Px, but 20 here when the scale is 1.28.
    LONG PxX(LONG v) const { return RoundHalfUp((double)v * r_.em * widthScale_ / t_->unitsPerEm); }
    // Loads the glyph's hinted outline with the style simulations and width
    // applied (turned by the escapement when 'turn'); its advance in pixels.
    bool Load(UINT glyph, bool turn, LoadedGlyph &out) const;

    Realization r_;
    std::shared_ptr<const FaceTables> t_;
    StyleFile file_;
    double widthScale_ = 1.0;
    LONG boldStrength_ = 0;
    double cos_ = 1.0, sin_ = 0.0;
    TEXTMETRICW tm_;
    mutable FT_Face ft_ = nullptr;
    // FreeType reads from this memory without copying it, so the bytes must outlive ft_. They do:
    // the destructor closes the face before the members go.
    mutable std::shared_ptr<const std::vector<BYTE>> bytes_;
    mutable std::map<UINT, LONG> advances_;  // glyphs past the flat table
    mutable FlatCache glyphOf_;    // code point to glyph index
    mutable FlatCache advanceOf_;  // glyph index to advance (as a 32-bit pattern)
    mutable FlatTable<uint64_t> charOf_;  // code point to its glyph (high word) and advance (low word)
    mutable bool vertRead_ = false;
    mutable std::map<UINT, UINT> vertForms_;
};

// Opens the FreeType face once, under the font lock. On failure ft_ is null again, so a later call
// starts over instead of finding a half-prepared face.
bool FontImpl::Open() const
{
    if (ft_)
        return true;
    bytes_ = FileBytes(file_.path);
    if (!bytes_ || !Library())
        return false;
    if (FT_New_Memory_Face(Library(), bytes_->data(), (FT_Long)bytes_->size(), (FT_Long)file_.index, &ft_) != 0) {
        ft_ = nullptr;
        return false;
    }
    // A font without a Unicode map is read through its Microsoft symbol map. Failure of both is
    // not an error here, as glyphs can still be loaded by index.
    if (FT_Select_Charmap(ft_, FT_ENCODING_UNICODE) != 0)
        FT_Select_Charmap(ft_, FT_ENCODING_MS_SYMBOL);
    // A width of 0 means "same as the height". The width asked for is applied later, to the
    // outline, in Load.
    if (FT_Set_Pixel_Sizes(ft_, 0, (FT_UInt)r_.em) != 0) {
        FT_Done_Face(ft_);
        ft_ = nullptr;
        return false;
    }
    return true;
}

std::u16string FontImpl::StyleName() const
{
    // Simulated styles count like designed ones: RealizeNew sets the weight to FW_BOLD when it
    // simulates bold, so the weight alone decides here.
    bool bold = r_.weight >= FW_SEMIBOLD, italic = file_.italic || r_.simItalic;
    if (bold && italic)
        return u"Bold Italic";
    if (bold)
        return u"Bold";
    return italic ? u"Italic" : u"Regular";
}

void FontImpl::ComputeTextMetrics(TEXTMETRICW &tm) const
{
    const FaceTables &t = *t_;
    memset(&tm, 0, sizeof(tm));
    tm.tmAscent = Px(t.winAscent);
    tm.tmDescent = Px(t.winDescent);
    // The height is the sum of the two rounded parts, not a rounded sum, so ascent and descent add
    // up to it exactly.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = tm.tmHeight - r_.em;
    // The line gap shrinks by whatever the Windows cell already has beyond the hhea extent (the
    // hhea descender is negative below the baseline). A gap of 67 with both extents 2288 stays 67;
    // with a Windows cell of 2400 it would be -45 and ends as 0.
    LONG gap = t.hheaLineGap - ((t.winAscent + t.winDescent) - (t.hheaAscender - t.hheaDescender));
    tm.tmExternalLeading = std::max<LONG>(0, Px(gap));
    // A requested width is reported as asked, not recomputed from the scale; bold adds its pixels
    // on top.
    tm.tmAveCharWidth = (r_.width > 0 ? r_.width : PxX(t.avgCharWidth)) + boldStrength_;
    tm.tmMaxCharWidth = PxX(t.maxAdvance) + boldStrength_;
    tm.tmWeight = r_.weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = r_.dpi;
    tm.tmDigitizedAspectY = r_.dpi;
    tm.tmFirstChar = t.firstChar;
    tm.tmLastChar = t.lastChar;
    tm.tmDefaultChar = t.defaultChar;
    tm.tmBreakChar = t.breakChar;
    tm.tmItalic = (file_.italic || r_.simItalic) ? 255 : 0;
    tm.tmUnderlined = r_.underline ? 255 : 0;
    tm.tmStruckOut = r_.strikeOut ? 255 : 0;
    // Only the family half is taken over. The low bits mean something else in text metrics than in
    // a LOGFONT, so they are built anew from the face's flags.
    BYTE pf = r_.face->pitchAndFamily & 0xF0;
    if (!r_.face->Fixed())
        pf |= TMPF_FIXED_PITCH;  // set for variable pitch
    if (!r_.face->raster)
        pf |= TMPF_VECTOR | TMPF_TRUETYPE;
    tm.tmPitchAndFamily = pf;
    tm.tmCharSet = r_.charset;
}

// Works in two calls: with no buffer, or one too small, it writes nothing and returns the size
// needed. The four names follow the structure in the same block, each with its terminator.
UINT FontImpl::OutlineMetrics(UINT cb, OUTLINETEXTMETRICW *otm) const
{
    std::u16string family = r_.faceName, style = StyleName();
    std::u16string full = style == u"Regular" ? family : family + u" " + style;
    const std::u16string *names[4] = {&family, &full, &style, &full};
    UINT size = sizeof(OUTLINETEXTMETRICW);
    UINT offs[4];
    for (int i = 0; i < 4; ++i) {
        offs[i] = size;
        size += (UINT)((names[i]->size() + 1) * sizeof(WCHAR));
    }
    if (!otm || cb < size)
        return size;
    const FaceTables &t = *t_;
    memset(otm, 0, size);
    otm->otmSize = size;
    TextMetrics(otm->otmTextMetrics);
    otm->otmPanoseNumber = t.panose;
    // The file's style bits gain bit 0 for simulated italic and bit 5 for simulated bold, so a
    // caller sees the style that is drawn.
    otm->otmfsSelection = t.fsSelection | (r_.simItalic ? 0x01 : 0) | (r_.simBold ? 0x20 : 0);
    otm->otmfsType = t.fsType;
    otm->otmsCharSlopeRise = t.caretSlopeRise;
    otm->otmsCharSlopeRun = t.caretSlopeRun;
    // From 16.16 degrees to tenths of a degree: -12 degrees is stored as -786432 and gives -120.
    otm->otmItalicAngle = RoundHalfUp(t.italicAngle * 10.0 / 65536.0);
    otm->otmEMSquare = t.unitsPerEm;
    otm->otmAscent = Px(t.typoAscender);
    otm->otmDescent = Px(t.typoDescender);
    // The field is unsigned, so a negative value is raised to 0 first; cast as it is, it would
    // turn into a huge number. The same holds for the other clamped fields below.
    otm->otmLineGap = (UINT)std::max<LONG>(0, Px(t.typoLineGap));
    otm->otmsCapEmHeight = (UINT)std::max<LONG>(0, Px(t.capHeight));
    otm->otmsXHeight = (UINT)std::max<LONG>(0, Px(t.xHeight));
    otm->otmrcFontBox = {PxX(t.xMin), Px(t.yMax), PxX(t.xMax), Px(t.yMin)};
    otm->otmMacAscent = Px(t.hheaAscender);
    otm->otmMacDescent = Px(t.hheaDescender);
    otm->otmMacLineGap = (UINT)std::max<LONG>(0, Px(t.hheaLineGap));
    otm->otmusMinimumPPEM = t.lowestRecPPEM;
    otm->otmptSubscriptSize = {PxX(t.subXSize), Px(t.subYSize)};
    otm->otmptSubscriptOffset = {PxX(t.subXOffset), Px(t.subYOffset)};
    otm->otmptSuperscriptSize = {PxX(t.supXSize), Px(t.supYSize)};
    otm->otmptSuperscriptOffset = {PxX(t.supXOffset), Px(t.supYOffset)};
    otm->otmsStrikeoutSize = (UINT)std::max<LONG>(0, Px(t.strikeoutSize));
    otm->otmsStrikeoutPosition = Px(t.strikeoutPosition);
    otm->otmsUnderscoreSize = Px(t.underlineThickness);
    otm->otmsUnderscorePosition = Px(t.underlinePosition);
    BYTE *base = reinterpret_cast<BYTE *>(otm);
    // The order must match 'names' above, since both are walked with one index. What is stored is
    // an offset from the start of the structure, not a pointer.
    PSTR *members[4] = {&otm->otmpFamilyName, &otm->otmpFaceName, &otm->otmpStyleName, &otm->otmpFullName};
    for (int i = 0; i < 4; ++i) {
        memcpy(base + offs[i], names[i]->c_str(), (names[i]->size() + 1) * sizeof(WCHAR));
        *members[i] = reinterpret_cast<PSTR>((ULONG_PTR)offs[i]);
    }
    return size;
}

UINT FontImpl::GlyphIndex(char32_t ch) const
{
    uint32_t known = glyphOf_.Get((uint32_t)ch);
    if (known != FlatCache::kUnknown)
        return known;
    // Nothing is checked again after the wait for the lock: two threads may look up the same
    // character, but they store the same answer.
    std::lock_guard<std::recursive_mutex> g(Lock());
    // Returns the missing glyph without recording it, unlike a character the font really lacks,
    // whose 0 is kept.
    if (!Open())
        return 0;
    UINT gi = LookUpGlyph(ch);
    glyphOf_.Put((uint32_t)ch, gi);
    return gi;
}

// Needs an open face. The order matters: the symbol codes are settled first, then the vertical
// form is looked up for the glyph they led to.
UINT FontImpl::LookUpGlyph(char32_t ch) const
{
    FT_UInt gi = FT_Get_Char_Index(ft_, ch);
    // A symbol face answers for its codes both at 0x20-0xFF and at U+F020-U+F0FF.
    if (!gi && r_.face->symbol) {
        // A symbol font may map its codes in either range: 0x41 is tried again as U+F041, and
        // U+F041 as 0x41.
        if (ch < 0x100)
            gi = FT_Get_Char_Index(ft_, ch + 0xF000);
        else if (ch >= 0xF000 && ch <= 0xF0FF)
            gi = FT_Get_Char_Index(ft_, ch - 0xF000);
    }
    // A vertical face takes the vertical forms of its glyphs.
    if (gi && r_.face->vertical) {
        if (!vertRead_) {
            // Set before reading, so a font without a usable table is asked once and not for every
            // character.
            vertRead_ = true;
            FT_ULong len = 0;
            // Without a buffer the call only reports the table's length; the second call fills the
            // buffer.
            if (FT_Load_Sfnt_Table(ft_, TTAG_GSUB, 0, nullptr, &len) == 0 && len) {
                std::vector<BYTE> gsub(len);
                if (FT_Load_Sfnt_Table(ft_, TTAG_GSUB, 0, gsub.data(), &len) == 0)
                    vertForms_ = ReadVerticalForms(gsub.data(), gsub.size());
            }
        }
        auto it = vertForms_.find(gi);
        // A form that points past the font's last glyph is ignored and the horizontal glyph stays.
        if (it != vertForms_.end() && it->second < (UINT)ft_->num_glyphs)
            gi = it->second;
    }
    return gi;
}

// Builds the shape that Metrics, Advance, Bitmap and Outline share. The steps run in a fixed
// order: bold, the quarter turn of vertical faces, then width and slant, and the escapement last.
// On false the advance in 'lg' is not to be used.
bool FontImpl::Load(UINT glyph, bool turn, LoadedGlyph &lg) const
{
    if (!Open() || glyph >= (UINT)ft_->num_glyphs)
        return false;
    // Embedded bitmaps are refused because everything after this works on outlines. Hinting for
    // one-bit output is used for every caller, so advances and shapes agree at both depths.
    if (FT_Load_Glyph(ft_, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0)
        return false;
    FT_GlyphSlot slot = ft_->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    FT_Outline &out = lg.outline;
    // The slot's outline belongs to the face and is overwritten by the next load, so the steps
    // below change a copy.
    if (FT_Outline_New(Library(), (FT_UInt)slot->outline.n_points, slot->outline.n_contours, &out) != 0)
        return false;
    lg.loaded = true;
    FT_Outline_Copy(&slot->outline, &out);
    // The hinted advance is in 1/64 pixel. 640 with a scale of 1.28 is 12.8, rounded to 13; a bold
    // strength of 1 makes it 14. Bold is added after scaling, so it stays whole pixels.
    lg.advance = RoundHalfUp(slot->advance.x / 64.0 * widthScale_) + boldStrength_;
    if (boldStrength_) {
        // Strengths are in 1/64 pixel and horizontal only, so heights don't change. A
        // boldStrength_ of 2 passes 128 and then shifts the outline right by 64, half of that.
        FT_Outline_EmboldenXY(&out, boldStrength_ * 64, 0);
        FT_Outline_Translate(&out, boldStrength_ * 32, 0);
    }
    // A full-width glyph of a vertical face stands upright when its line runs
    // downward: it is turned a quarter counter-clockwise about the em box's centre.
    if (r_.face->vertical) {
        FT_Fixed adv = 0;
        // The unscaled advance is compared in font units, so hinting and rounding can't push a
        // glyph across the limit. Glyphs narrower than the em are left lying.
        if (FT_Get_Advance(ft_, glyph, FT_LOAD_NO_SCALE, &adv) == 0 && adv >= (FT_Fixed)t_->unitsPerEm) {
            FT_Pos cx = (FT_Pos)std::lround(r_.em * 64.0 / 2);
            // The centre's height is midway between the typographic ascender and descender, in
            // 1/64 pixel: 880 and -120 of 1000 at an em of 20 give 486.
            FT_Pos cy = (FT_Pos)std::lround((t_->typoAscender + t_->typoDescender) * 64.0 * r_.em / (2.0 * t_->unitsPerEm));
            FT_Outline_Translate(&out, -cx, -cy);
            FT_Matrix quarter = {0, -0x10000, 0x10000, 0};
            FT_Outline_Transform(&out, &quarter);
            FT_Outline_Translate(&out, cx, cy);
        }
    }
    double m11 = widthScale_, m12 = r_.simItalic ? kObliqueSlant : 0.0, m21 = 0.0, m22 = 1.0;
    if (turn) {
        // The rotation is multiplied from the left, so width and slant act along the glyph's own
        // axes before it is turned. The other way round, a turned line would be stretched along
        // the page.
        double a11 = cos_ * m11 - sin_ * m21, a12 = cos_ * m12 - sin_ * m22;
        double a21 = sin_ * m11 + cos_ * m21, a22 = sin_ * m12 + cos_ * m22;
        m11 = a11, m12 = a12, m21 = a21, m22 = a22;
    }
    // An upright, unscaled glyph skips the transform and keeps its hinted points exactly. An
    // escapement of 0 gives a cosine of exactly 1 and a sine of 0, so turning doesn't spoil this
    // test.
    if (m11 != 1.0 || m12 != 0.0 || m21 != 0.0 || m22 != 1.0) {
        FT_Matrix m = {(FT_Fixed)std::lround(m11 * 65536), (FT_Fixed)std::lround(m12 * 65536),
                       (FT_Fixed)std::lround(m21 * 65536), (FT_Fixed)std::lround(m22 * 65536)};
        FT_Outline_Transform(&out, &m);
    }
    return true;
}

bool FontImpl::Metrics(UINT glyph, GlyphMetrics &out) const
{
    LoadedGlyph lg;
    // Loaded without the turn, because the A, B and C widths are measured along the baseline. The
    // escapement enters only through the advance vector.
    if (!Load(glyph, false, lg))
        return false;
    FT_Outline &o = lg.outline;
    LONG advance = lg.advance;
    out = GlyphMetrics();
    out.advance = advance;
    // In 28.4, so pixels times 16, with y pointing down: an advance of 10 at an escapement of 900
    // gives (0, -160).
    out.advanceVector.x = (FIX)std::lround(advance * 16 * cos_);
    out.advanceVector.y = (FIX)std::lround(-advance * 16 * sin_);
    if (o.n_points > 0) {
        FT_BBox box;
        FT_Outline_Get_CBox(&o, &box);
        // The box grows outward to whole pixels. An xMin of 70 gives 1 and an xMax of 500 gives 8,
        // so B is 7; with an advance of 9, C is 1. A blank glyph keeps A and B at 0 and puts the
        // whole advance in C.
        LONG x0 = (LONG)(box.xMin >> 6), x1 = (LONG)((box.xMax + 63) >> 6);
        out.abcA = x0;
        out.abcB = x1 - x0;
    }
    out.abcC = advance - out.abcA - out.abcB;
    return true;
}

LONG FontImpl::Advance(UINT glyph) const
{
    uint32_t known = advanceOf_.Get(glyph);
    if (known != FlatCache::kUnknown)
        return (LONG)(int32_t)known;
    std::lock_guard<std::recursive_mutex> g(Lock());
    auto it = advances_.find(glyph);
    if (it != advances_.end())
        return it->second;
    LoadedGlyph lg;
    // A glyph that can't be loaded counts as 0 wide, and that answer is remembered too.
    LONG advance = Load(glyph, false, lg) ? lg.advance : 0;
    // An advance of -1 looks like an empty entry in the flat table, so it goes into the map, as do
    // glyph indexes of 65,536 and up.
    if (glyph < 65536 && (uint32_t)(int32_t)advance != FlatCache::kUnknown)
        advanceOf_.Put(glyph, (uint32_t)(int32_t)advance);
    else
        advances_.emplace(glyph, advance);
    return advance;
}

// One entry a code unit: a surrogate pair is one character, its second unit
// kNoGlyph with no advance.
void FontImpl::LayOut(const WCHAR *text, size_t count, TextRun &run) const
{
    run.glyphs.resize(count);
    run.advances.resize(count);
    UINT *glyphs = run.glyphs.data();
    LONG *advances = run.advances.data();
    LONG width = 0;
    for (size_t i = 0; i < count; ++i) {
        char32_t ch = text[i];
        // A high surrogate pairs only with a low one right behind it: D842 DFB7 becomes U+20BB7. A
        // surrogate on its own is looked up by its own value.
        bool pair = ch >= 0xD800 && ch < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
        if (pair)
            ch = 0x10000 + ((ch - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        GlyphAdvance(ch, glyphs[i], advances[i]);
        width += advances[i];
        if (pair) {
            ++i;
            // The filler keeps glyphs and advances in step with the code units, so an index into
            // the text is also an index into the run.
            glyphs[i] = kNoGlyph;
            advances[i] = 0;
        }
    }
    run.width = width;
}

LONG FontImpl::Width(const WCHAR *text, size_t count) const
{
    // The same walk as LayOut without the arrays. Pairs must be joined in the same way in both, or
    // measured and drawn widths would differ.
    LONG width = 0;
    for (size_t i = 0; i < count; ++i) {
        char32_t ch = text[i];
        if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        UINT glyph;
        LONG advance;
        GlyphAdvance(ch, glyph, advance);
        width += advance;
    }
    return width;
}

bool FontImpl::Bitmap(UINT glyph, int bpp, GlyphBitmap &out) const
{
    if (bpp != 1 && bpp != 8)
        return false;
    LoadedGlyph lg;
    if (!Load(glyph, true, lg))
        return false;
    FT_Outline &o = lg.outline;
    // From here on a failure leaves 'out' empty; before this point it is untouched.
    out = GlyphBitmap();
    bool ok = true;
    if (o.n_points > 0) {
        FT_BBox box;
        FT_Outline_Get_CBox(&o, &box);
        LONG x0 = (LONG)(box.xMin >> 6), y0 = (LONG)(box.yMin >> 6);
        LONG x1 = (LONG)((box.xMax + 63) >> 6), y1 = (LONG)((box.yMax + 63) >> 6);
        LONG w = x1 - x0, h = y1 - y0;
        LONG stride = bpp == 1 ? (w + 7) / 8 : w;
        // The size is checked in size_t before anything is allocated. A box without width or
        // height isn't an error and ends as an empty bitmap.
        if (w > 0 && h > 0 && (size_t)stride * (size_t)h <= kMaxBitmapBytes) {
            std::vector<BYTE> bits((size_t)stride * h, 0);
            FT_Bitmap bm;
            FT_Bitmap_Init(&bm);
            bm.rows = (unsigned)h;
            bm.width = (unsigned)w;
            bm.pitch = stride;
            bm.buffer = bits.data();
            bm.pixel_mode = bpp == 1 ? FT_PIXEL_MODE_MONO : FT_PIXEL_MODE_GRAY;
            bm.num_grays = 256;
            // FreeType draws with the bitmap's lower left corner as the origin, so the box is
            // moved there. The offset taken away returns in 'left' and 'top'.
            FT_Outline_Translate(&o, -x0 * 64, -y0 * 64);
            ok = FT_Outline_Get_Bitmap(Library(), &o, &bm) == 0;
            if (ok) {
                out.left = x0;
                // y1 is the height above the baseline, while rows count downward: a glyph reaching
                // 12 pixels up has a top of -12.
                out.top = -y1;
                out.width = w;
                out.height = h;
                out.stride = stride;
                out.bits.swap(bits);
            }
        } else if (w > 0 && h > 0) {
            ok = false;
        }
    }
    if (!ok)
        return false;
    // Trim rows and columns without ink, so the box is the ink's: each row
    // is searched from both ends a byte at a time.
    const LONG rowBytes = bpp == 1 ? (out.width + 7) / 8 : out.width;
    // The last byte of a one-bit row holds only its first width % 8 pixels.
    const BYTE lastMask = bpp == 1 && out.width % 8 ? (BYTE)(0xFF00 >> (out.width % 8)) : 0xFF;
    // The mask keeps padding bits from counting as ink. A width of 13 leaves 5 pixels in the last
    // byte, so the mask is 0xF8.
    auto byteAt = [&](const BYTE *row, LONG b) { return b == rowBytes - 1 ? (BYTE)(row[b] & lastMask) : row[b]; };
    LONG ix0 = out.width, iy0 = out.height, ix1 = -1, iy1 = -1;
    for (LONG y = 0; y < out.height; ++y) {
        const BYTE *row = out.bits.data() + (size_t)y * out.stride;
        LONG b0 = 0;
        while (b0 < rowBytes && !byteAt(row, b0))
            ++b0;
        // Skipping blank rows is also what lets the search from the right end run without a bound:
        // it is sure to meet a byte with ink.
        if (b0 == rowBytes)
            continue;
        LONG b1 = rowBytes - 1;
        while (!byteAt(row, b1))
            --b1;
        LONG first = b0, last = b1;
        if (bpp == 1) {
            // The top bit is the leftmost pixel. For a byte of 0x30 the leading zeros of the
            // 32-bit value are 26, less 24 gives pixel 2; four trailing zeros give 7 - 4 = pixel
            // 3.
            first = b0 * 8 + (__builtin_clz((unsigned)byteAt(row, b0)) - 24);
            last = b1 * 8 + 7 - __builtin_ctz((unsigned)byteAt(row, b1));
        }
        ix0 = std::min(ix0, first), ix1 = std::max(ix1, last);
        iy0 = std::min(iy0, y), iy1 = y;
    }
    // No row had ink, as with a space: success with an empty bitmap.
    if (ix1 < 0) {
        out = GlyphBitmap();
        return true;
    }
    if (ix0 == 0 && iy0 == 0 && ix1 == out.width - 1 && iy1 == out.height - 1)
        return true;
    GlyphBitmap t;
    // The origin moves by the columns and rows cut off, so the ink lands on the same pixels as
    // before.
    t.left = out.left + ix0;
    t.top = out.top + iy0;
    t.width = ix1 - ix0 + 1;
    t.height = iy1 - iy0 + 1;
    t.stride = bpp == 1 ? (t.width + 7) / 8 : t.width;
    t.bits.assign((size_t)t.stride * t.height, 0);
    const int shift = (int)(ix0 & 7);
    const BYTE tailMask = bpp == 1 && t.width % 8 ? (BYTE)(0xFF00 >> (t.width % 8)) : 0xFF;
    for (LONG y = 0; y < t.height; ++y) {
        const BYTE *src = out.bits.data() + (size_t)(y + iy0) * out.stride;
        BYTE *dst = t.bits.data() + (size_t)y * t.stride;
        if (bpp == 8) {
            memcpy(dst, src + ix0, (size_t)t.width);
            continue;
        }
        // One-bit rows move left by ix0 pixels: whole bytes, then the bits.
        const BYTE *from = src + (ix0 >> 3);
        const LONG fromBytes = rowBytes - (ix0 >> 3);
        for (LONG k = 0; k < t.stride; ++k) {
            unsigned v = (unsigned)from[k] << shift;
            // Each byte borrows its low bits from the next one: with ix0 at 11 the copy starts at
            // byte 1, shifted by 3, and from[k + 1] >> 5 fills the last three bits. The bound
            // stops the read at the row's end.
            if (shift && k + 1 < fromBytes)
                v |= from[k + 1] >> (8 - shift);
            dst[k] = (BYTE)v;
        }
        // Clears what the shift brought in beyond the new width.
        dst[t.stride - 1] &= tailMask;
    }
    out = std::move(t);
    return true;
}

bool FontImpl::Outline(UINT glyph, GlyphOutline &out) const
{
    LoadedGlyph lg;
    if (!Load(glyph, true, lg))
        return false;
    FT_Outline &o = lg.outline;
    out = GlyphOutline();
    for (int i = 0; i < o.n_points; ++i) {
        // FreeType's y runs upward and the result's downward, hence the sign. The points already
        // include the escapement.
        out.points.push_back({To28_4(o.points[i].x), To28_4(-o.points[i].y)});
        // Only the bits that tell on-curve points from the two kinds of control point are kept.
        out.tags.push_back((BYTE)FT_CURVE_TAG(o.tags[i]));
    }
    for (int i = 0; i < o.n_contours; ++i)
        out.contourEnds.push_back((USHORT)o.contours[i]);
    return true;
}

FontFileImage FontImpl::FileImage() const
{
    FontFileImage img;
    img.bytes = FileBytes(file_.path);
    img.faceIndex = file_.index;
    // A collection begins with the tag "ttcf", and faceIndex then picks the font within it. The
    // size is tested first so that a shorter file isn't read past its end.
    img.collection = img.bytes && img.bytes->size() >= 4 && memcmp(img.bytes->data(), "ttcf", 4) == 0;
    return img;
}

// ---- the font mapper ----

bool Covers(const Face &f, BYTE charset)
{
    return std::find(f.charsets.begin(), f.charsets.end(), charset) != f.charsets.end();
}

// The name the font reports: the name it was asked by when that names the
// face, else the face's own name.
std::u16string ReportedName(const Face &f, const std::u16string &asked)
{
    if (!f.localName.empty() && pdk::EqualNoCase(asked, f.localName))
        return f.localName;
    if (pdk::EqualNoCase(asked, f.name))
        return f.name;
    // An alias is reported back only when it really leads to this face: "Helvetica" is kept for
    // Arial, but not for a face the fallback chose instead. The list repeats the aliases of
    // facemap.cpp and must change along with them.
    for (const char16_t *alias : {u"Helvetica", u"Times", u"MS Shell Dlg"})
        if (pdk::EqualNoCase(asked, alias) && FindFace(alias).get() == &f)
            return alias;
    return f.DisplayName();
}

// Without a usable face of that name: the installed face that best fits the
// pitch and family asked for among those covering the character set.
std::shared_ptr<const Face> Fallback(const std::vector<std::shared_ptr<const Face>> &faces, BYTE charset,
                                     BYTE pitchAndFamily, bool outlineOnly)
{
    std::shared_ptr<const Face> best;
    int bestScore = INT_MAX;
    int pitch = pitchAndFamily & 3, family = pitchAndFamily & 0xF0;
    for (const auto &f : faces) {
        // Vertical faces are left out, so text turns vertical only when an "@" name was asked for.
        if (f->vertical || (outlineOnly && f->raster) || !Covers(*f, charset))
            continue;
        // Lowest score wins, and the weights rank the criteria: a variable face for a fixed
        // request costs 100, more than all the lesser faults together (50 + 10 + 5). On a tie the
        // face listed first stays.
        int score = 0;
        if (pitch == FIXED_PITCH && !f->Fixed())
            score += 100;
        if (pitch == VARIABLE_PITCH && f->Fixed())
            score += 50;
        if (family && family != (f->pitchAndFamily & 0xF0))
            score += 10;
        if (f->raster)
            score += 5;
        if (score < bestScore)
            best = f, bestScore = score;
    }
    return best;
}

}  // namespace

namespace {

// Fonts realized lately, so that a DC that selects the same font again (a
// RestoreDC, a page's new state, a second DC on the same printer) finds
// the glyphs and advances already known.  Whatever a realization depends
// on besides the LOGFONT and resolution is part of the key.
struct RealizedKey {
    LOGFONTW lf;
    LONG dpi;
    // Changes whenever the face list does, so fonts realized from an older list stop matching and
    // drift out of the cache.
    unsigned generation;
    UINT acp;
    bool rasterFonts;
    bool operator==(const RealizedKey &o) const
    {
        return dpi == o.dpi && generation == o.generation && acp == o.acp && rasterFonts == o.rasterFonts &&
               !std::memcmp(&lf, &o.lf, sizeof lf);
    }
};

const size_t kRealizedKept = 16;

struct RealizedCache {
    std::vector<std::pair<RealizedKey, std::shared_ptr<const Font>>> entries;  // the newest last
};

RealizedCache &Recent()
{
    // Lives until the process ends, so the fonts it holds are not destroyed while other statics
    // are going away.
    static RealizedCache *c = new RealizedCache;
    return *c;
}

std::shared_ptr<const Font> RealizeNew(const LOGFONTW &lf, LONG dpi, bool rasterFonts);

}  // namespace

std::shared_ptr<const Font> Realize(const LOGFONTW &lf, LONG dpi, bool rasterFonts)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    RealizedKey key;
    std::memset(&key, 0, sizeof key);
    key.lf = lf;
    // The name's characters past its end do not count.
    size_t n = 0;
    // The key is compared byte by byte, so whatever stands after the terminator is cleared;
    // otherwise two equal requests could miss each other. The bound covers a name that fills the
    // array without a terminator.
    while (n < LF_FACESIZE && lf.lfFaceName[n])
        ++n;
    for (size_t i = n; i < LF_FACESIZE; ++i)
        key.lf.lfFaceName[i] = 0;
    key.dpi = dpi;
    key.generation = FaceListGeneration();
    key.acp = GetACP();
    key.rasterFonts = rasterFonts;
    auto &entries = Recent().entries;
    for (size_t i = entries.size(); i-- > 0;)
        if (entries[i].first == key) {
            std::shared_ptr<const Font> font = entries[i].second;
            // A font found again moves to the end, so the front holds the one unused for longest,
            // which is the one dropped when the list is full.
            if (i + 1 != entries.size()) {
                auto e = std::move(entries[i]);
                entries.erase(entries.begin() + (long)i);
                entries.push_back(std::move(e));
            }
            return font;
        }
    std::shared_ptr<const Font> font = RealizeNew(key.lf, dpi, rasterFonts);
    // A failure is not remembered, so the next request tries again. A font dropped to make room
    // lives on as long as a DC still holds it.
    if (font) {
        if (entries.size() >= kRealizedKept)
            entries.erase(entries.begin());
        entries.emplace_back(key, font);
    }
    return font;
}

namespace {

// Settles the request in order: face by name, character set, fallback, style, size. Later steps
// rely on earlier ones, since the character set can throw out the named face and the size needs
// the chosen style's tables. Null means that no face is installed or the file couldn't be read.
std::shared_ptr<const Font> RealizeNew(const LOGFONTW &lf, LONG dpi, bool rasterFonts)
{
    std::vector<std::shared_ptr<const Face>> faces = InstalledFaces();
    if (faces.empty())
        return nullptr;
    size_t n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n])
        ++n;
    std::u16string asked(lf.lfFaceName, lf.lfFaceName + n);
    bool ttOnly = lf.lfOutPrecision == OUT_TT_ONLY_PRECIS || lf.lfOutPrecision == OUT_TT_PRECIS;
    // A bitmap face is passed by for TrueType-only requests and on a device
    // that cannot draw bitmap fonts.
    bool outlineOnly = ttOnly || !rasterFonts;

    Realization r;
    r.face = asked.empty() ? nullptr : FindFace(asked);
    BYTE pitchAndFamily = lf.lfPitchAndFamily;
    // "Courier" asked for without pitch or family thus becomes fixed pitch and modern, and the
    // fallback finds "Courier New" rather than a proportional face.
    if (r.face && outlineOnly && r.face->raster) {
        // The fallback looks for the bitmap face's own pitch and family
        // where the record does not name them.
        if (!(pitchAndFamily & 3))
            pitchAndFamily |= r.face->pitchAndFamily & 3;
        if (!(pitchAndFamily & 0xF0))
            pitchAndFamily |= r.face->pitchAndFamily & 0xF0;
        r.face = nullptr;
    }
    BYTE want = lf.lfCharSet;
    if (want == DEFAULT_CHARSET) {
        // The system's set when the face has it, else the face's first.
        want = SystemCharset();
        if (r.face && !Covers(*r.face, want))
            want = r.face->charsets.empty() ? ANSI_CHARSET : r.face->charsets.front();
    } else if (r.face && !Covers(*r.face, want)) {
        // The character set weighs more than the name.
        r.face = nullptr;
    }
    if (!r.face) {
        // Three tries: the character set asked for, then the system's, then the first face that
        // may be used at all. As the list isn't empty, a face is set after this block.
        r.face = Fallback(faces, want, pitchAndFamily, outlineOnly);
        if (!r.face) {
            want = SystemCharset();
            r.face = Fallback(faces, want, pitchAndFamily, outlineOnly);
        }
        if (!r.face) {
            r.face = faces.front();
            for (const auto &f : faces)
                if (!(outlineOnly && f->raster)) {
                    r.face = f;
                    break;
                }
            want = r.face->charsets.empty() ? ANSI_CHARSET : r.face->charsets.front();
        }
    }
    r.charset = want;
    r.faceName = ReportedName(*r.face, asked);

    // Style: the upright or italic design first, then the nearest weight.
    LONG w = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
    bool italic = lf.lfItalic != 0;
    long long bestScore = LLONG_MAX;
    for (size_t i = 0; i < r.face->styles.size(); ++i) {
        const StyleFile &s = r.face->styles[i];
        // A wrong slant costs more than any difference in weight. Doubling the difference leaves
        // room for the last 1, which breaks ties toward the lighter style: for 550, weight 400
        // scores 300 and weight 700 scores 301.
        long long score = (s.italic != italic ? 10000 : 0) + 2 * std::abs(s.weight - w) + (s.weight > w ? 1 : 0);
        if (score < bestScore)
            bestScore = score, r.style = i;
    }
    const StyleFile &sf = r.face->styles[r.style];
    std::shared_ptr<const FaceTables> t = TablesOf(sf);
    if (!t)
        return nullptr;
    // Bold is simulated only from FW_SEMIBOLD up and only on a lighter file. Asking 700 of a
    // family with just 400 reports 700; asking 500 draws and reports the plain 400.
    r.simBold = w >= FW_SEMIBOLD && sf.weight < FW_SEMIBOLD;
    r.simItalic = italic && !sf.italic;
    r.weight = r.simBold ? FW_BOLD : sf.weight;

    // Size: a negative height is the em height, a positive one the cell
    // height (ascent + descent), 0 the default cell height.
    long long h = lf.lfHeight;
    long long cell = t->winAscent + t->winDescent;
    long long em;
    // The height was widened to 64 bits, so even the lowest LONG can be negated. A cell height of
    // 16 with 2048 units per em and a cell of 2288 gives (32768 + 1144) / 2288 = 14.
    if (h < 0)
        em = -h;
    else
        em = cell > 0 ? ((h ? h : kDefaultCellHeight) * (long long)t->unitsPerEm + cell / 2) / cell : h;
    r.em = (LONG)std::max<long long>(1, std::min<long long>(kMaxEm, em));
    // The sign of the width is ignored. LONG_MIN has no positive counterpart, so it goes straight
    // to the limit.
    r.width = lf.lfWidth < 0 ? (lf.lfWidth == LONG_MIN ? kMaxEm : std::min<LONG>(-lf.lfWidth, kMaxEm))
                             : std::min<LONG>(lf.lfWidth, kMaxEm);
    // The remainder keeps its sign, which does no harm: -900 and 2700 have the same sine and
    // cosine.
    r.escapement = lf.lfEscapement % 3600;
    r.underline = lf.lfUnderline != 0;
    r.strikeOut = lf.lfStrikeOut != 0;
    r.dpi = dpi;
    auto font = std::make_shared<FontImpl>(r, t);
    // Opened here so that an unreadable file shows up as a failed realization and not later as
    // missing glyphs.
    if (!font->Open())
        return nullptr;
    return font;
}

}  // namespace

TextRun Layout(const Font &font, const WCHAR *text, size_t count)
{
    TextRun run;
    font.LayOut(text, count, run);
    return run;
}

LONG LayoutWidth(const Font &font, const WCHAR *text, size_t count)
{
    return font.Width(text, count);
}

std::vector<EnumEntry> Enumerate(const std::u16string &name, BYTE charset, LONG dpi)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    std::vector<EnumEntry> out;
    for (const auto &f : InstalledFaces()) {
        if (!name.empty() && !pdk::EqualNoCase(name, f->name) &&
            !(!f->localName.empty() && pdk::EqualNoCase(name, f->localName)))
            continue;
        std::vector<BYTE> sets;
        if (charset == DEFAULT_CHARSET)
            sets = f->charsets;
        else if (Covers(*f, charset))
            sets.push_back(charset);
        // Without a name each face is listed by its first style alone; with one, all styles
        // appear. A face with 4 styles and 3 character sets gives 3 entries in the first case and
        // 12 in the second.
        size_t styles = name.empty() ? 1 : f->styles.size();
        for (BYTE cs : sets) {
            for (size_t i = 0; i < styles; ++i) {
                std::shared_ptr<const FaceTables> t = TablesOf(f->styles[i]);
                if (!t)
                    continue;
                Realization r;
                r.face = f;
                r.style = i;
                r.faceName = f->DisplayName();
                r.charset = cs;
                // At least 1, as it is the divisor for the em that fits the default cell height.
                long long cell = std::max<long long>(1, t->winAscent + t->winDescent);
                r.em = (LONG)std::max<long long>(1, (kDefaultCellHeight * (long long)t->unitsPerEm + cell / 2) / cell);
                r.weight = f->styles[i].weight;
                r.dpi = dpi;
                // This font is never opened: the metrics and the style name need only the tables,
                // so listing doesn't create a FreeType face for each entry.
                FontImpl font(r, t);
                EnumEntry e;
                // The zeros also end the names copied below, since copy writes no terminator and
                // stops one short of each array.
                memset(&e, 0, sizeof(e));
                TEXTMETRICW tm;
                font.TextMetrics(tm);
                // The new metrics begin with the same fields as TEXTMETRICW; the ones after them
                // are filled in separately.
                memcpy(&e.ntm.ntmTm, &tm, sizeof(tm));
                bool bold = r.weight >= FW_SEMIBOLD, italic = f->styles[i].italic;
                e.ntm.ntmTm.ntmFlags = (italic ? NTM_ITALIC : 0) | (bold ? NTM_BOLD : 0) |
                                       (!italic && !bold ? NTM_REGULAR : 0) |
                                       (t->postscriptOutlines ? NTM_PS_OPENTYPE : 0);
                // These three are in font units, unlike the pixel values copied above.
                e.ntm.ntmTm.ntmSizeEM = t->unitsPerEm;
                e.ntm.ntmTm.ntmCellHeight = (UINT)(t->winAscent + t->winDescent);
                e.ntm.ntmTm.ntmAvgWidth = (UINT)t->avgCharWidth;
                e.ntm.ntmFontSig = f->signature;
                LOGFONTW &lf = e.elf.elfLogFont;
                // Positive, and so a cell height, as Realize reads it when a caller hands this
                // record back.
                lf.lfHeight = tm.tmHeight;
                lf.lfWidth = tm.tmAveCharWidth;
                lf.lfWeight = tm.tmWeight;
                lf.lfItalic = tm.tmItalic;
                lf.lfCharSet = cs;
                lf.lfOutPrecision = f->raster ? OUT_STRING_PRECIS : OUT_STROKE_PRECIS;
                lf.lfClipPrecision = CLIP_STROKE_PRECIS;
                lf.lfQuality = DRAFT_QUALITY;
                lf.lfPitchAndFamily = f->pitchAndFamily;
                std::u16string shown = f->DisplayName();
                std::u16string style = font.StyleName();
                std::u16string full = style == u"Regular" ? shown : shown + u" " + style;
                shown.copy(lf.lfFaceName, LF_FACESIZE - 1);
                full.copy(e.elf.elfFullName, LF_FULLFACESIZE - 1);
                style.copy(e.elf.elfStyle, LF_FACESIZE - 1);
                std::u16string(ScriptName(cs)).copy(e.elf.elfScript, LF_FACESIZE - 1);
                e.fontType = f->raster ? RASTER_FONTTYPE : TRUETYPE_FONTTYPE;
                out.push_back(e);
            }
        }
    }
    return out;
}

}  // namespace pdfont
