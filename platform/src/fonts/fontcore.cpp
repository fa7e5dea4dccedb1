// Font service basics: the lock, the FreeType library, design values read
// from a face's tables, font file bytes and the character-set table.
#include "fontint.h"

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <fstream>
#include <iterator>
#include <map>

namespace pdfont {

// Reads font data once per process and keeps it, and translates between character sets, code pages
// and OS/2 code page bits. TablesOf opens a face, has ReadTables copy its values into a plain
// record, closes the face and caches the record; FileBytes does the same for whole files. Both
// take the recursive lock themselves, so a caller already holding it may call them, while Library
// and ReadTables leave locking to the caller. The character-set functions are linear searches of
// one constant table and take no lock.
std::recursive_mutex &Lock()
{
    // Allocated and never deleted, so no destructor runs at exit and late callers still find a
    // live mutex.
    static std::recursive_mutex *m = new std::recursive_mutex;
    return *m;
}

FT_Library Library()
{
    // Initialised on the first call only; a failure is kept as null and not tried again, so
    // callers must test for it.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return lib;
}

void ReadTables(FT_Face face, FaceTables &t)
{
    // Clears values left from an earlier face, since a table the font lacks leaves its fields at
    // their defaults.
    t = FaceTables();
    t.unitsPerEm = face->units_per_EM ? face->units_per_EM : 2048;
    t.numGlyphs = (ULONG)face->num_glyphs;
    // The returned pointer belongs to the face and is null when the table is missing, so values
    // are copied out rather than referenced.
    if (auto *head = static_cast<TT_Header *>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD))) {
        t.xMin = head->xMin;
        t.yMin = head->yMin;
        t.xMax = head->xMax;
        t.yMax = head->yMax;
        t.lowestRecPPEM = head->Lowest_Rec_PPEM;
    }
    if (auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
        t.hheaAscender = hhea->Ascender;
        t.hheaDescender = hhea->Descender;
        t.hheaLineGap = hhea->Line_Gap;
        t.maxAdvance = hhea->advance_Width_Max;
        t.caretSlopeRise = hhea->caret_Slope_Rise;
        t.caretSlopeRun = hhea->caret_Slope_Run;
    }
    if (auto *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
        t.italicAngle = (LONG)post->italicAngle;
        t.underlinePosition = post->underlinePosition;
        t.underlineThickness = post->underlineThickness;
    }
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF, so a non-null pointer alone does
    // not prove the table exists.
    if (os2 && os2->version != 0xFFFF) {
        t.winAscent = os2->usWinAscent;
        t.winDescent = os2->usWinDescent;
        t.typoAscender = os2->sTypoAscender;
        t.typoDescender = os2->sTypoDescender;
        t.typoLineGap = os2->sTypoLineGap;
        t.avgCharWidth = os2->xAvgCharWidth;
        t.weightClass = os2->usWeightClass;
        t.fsSelection = os2->fsSelection;
        t.fsType = os2->fsType;
        t.unicodeRange[0] = (DWORD)os2->ulUnicodeRange1;
        t.unicodeRange[1] = (DWORD)os2->ulUnicodeRange2;
        t.unicodeRange[2] = (DWORD)os2->ulUnicodeRange3;
        t.unicodeRange[3] = (DWORD)os2->ulUnicodeRange4;
        // Version 0 tables end before these fields; the ranges then stay 0 and CharsetsOfRange
        // finds nothing in them.
        if (os2->version >= 1) {
            t.codePageRange[0] = (DWORD)os2->ulCodePageRange1;
            t.codePageRange[1] = (DWORD)os2->ulCodePageRange2;
        }
        memcpy(&t.panose, os2->panose, sizeof(t.panose));
        t.strikeoutSize = os2->yStrikeoutSize;
        t.strikeoutPosition = os2->yStrikeoutPosition;
        t.subXSize = os2->ySubscriptXSize;
        t.subYSize = os2->ySubscriptYSize;
        t.subXOffset = os2->ySubscriptXOffset;
        t.subYOffset = os2->ySubscriptYOffset;
        t.supXSize = os2->ySuperscriptXSize;
        t.supYSize = os2->ySuperscriptYSize;
        t.supXOffset = os2->ySuperscriptXOffset;
        t.supYOffset = os2->ySuperscriptYOffset;
        t.firstChar = os2->usFirstCharIndex;
        t.lastChar = os2->usLastCharIndex;
        if (os2->version >= 2) {
            t.capHeight = os2->sCapHeight;
            t.xHeight = os2->sxHeight;
            t.defaultChar = os2->usDefaultChar;
            // A zero break character keeps the default, the space (0x20).
            if (os2->usBreakChar)
                t.breakChar = os2->usBreakChar;
        }
    } else {
        // Without OS/2 the horizontal header stands in.
        t.winAscent = t.typoAscender = t.hheaAscender;
        // The hhea descender is normally negative, while winDescent counts downwards as positive:
        // -400 becomes 400.
        t.winDescent = -t.hheaDescender;
        t.typoDescender = t.hheaDescender;
        t.typoLineGap = t.hheaLineGap;
        t.avgCharWidth = t.maxAdvance / 2;
        t.firstChar = 0x20;
        t.lastChar = 0xFF;
    }
    // Falls back to the code just before the first character, e.g. 0x20 gives 0x1F; the test on
    // firstChar keeps 0 from wrapping to 0xFFFF.
    if (!t.defaultChar && t.firstChar)
        t.defaultChar = (WCHAR)(t.firstChar - 1);
    if (!t.weightClass)
        t.weightClass = 400;
    // A zero length with a null buffer makes FreeType report the table's size without loading it;
    // an error or an empty glyf counts as PostScript outlines.
    FT_ULong len = 0;
    t.postscriptOutlines = FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &len) != 0 || len == 0;
}

std::shared_ptr<const FaceTables> TablesOf(const StyleFile &sf)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    // The index is part of the key because a collection holds several faces under one path.
    static auto *cache = new std::map<std::pair<std::string, ULONG>, std::shared_ptr<const FaceTables>>;
    auto key = std::make_pair(sf.path, sf.index);
    auto it = cache->find(key);
    if (it != cache->end())
        return it->second;
    if (!Library())
        return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), sf.path.c_str(), (FT_Long)sf.index, &face) != 0)
        return nullptr;
    std::shared_ptr<FaceTables> t;
    // Faces that are not sfnt-based or have no scalable outlines give null.
    if (FT_IS_SFNT(face) && FT_IS_SCALABLE(face)) {
        t = std::make_shared<FaceTables>();
        ReadTables(face, *t);
    }
    FT_Done_Face(face);
    // Only successes are kept, so a face that failed is opened again on the next call.
    if (t)
        (*cache)[key] = t;
    return t;
}

std::shared_ptr<const std::vector<BYTE>> FileBytes(const std::string &path)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    static auto *cache = new std::map<std::string, std::shared_ptr<const std::vector<BYTE>>>;
    auto it = cache->find(path);
    if (it != cache->end())
        return it->second;
    // Opening at the end lets tellg give the size; it gives -1 on failure, which the size check
    // also catches.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return nullptr;
    // Read whole at its size (the file as it is now).
    std::streamoff size = in.tellg();
    if (size <= 0)
        return nullptr;
    auto bytes = std::make_shared<std::vector<BYTE>>((size_t)size);
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes->data()), (std::streamsize)size);
    // Trims the buffer to what was really read, in case the file shrank after its size was taken.
    bytes->resize((size_t)in.gcount());
    if (bytes->empty())
        return nullptr;
    (*cache)[path] = bytes;
    // Callers share this one buffer with the cache, and a later change to the file on disk is not
    // noticed.
    return bytes;
}

const std::vector<CharsetInfo> &Charsets()
{
    // Rows stay in ascending bit order, which sets the order of CharsetsOfRange's result. Each
    // character set and each code page appears once, so a search's first match is its only one.
    static const std::vector<CharsetInfo> *table = new std::vector<CharsetInfo>{
        {0, ANSI_CHARSET, 1252, u"Western"},
        {1, EASTEUROPE_CHARSET, 1250, u"Central European"},
        {2, RUSSIAN_CHARSET, 1251, u"Cyrillic"},
        {3, GREEK_CHARSET, 1253, u"Greek"},
        {4, TURKISH_CHARSET, 1254, u"Turkish"},
        {5, HEBREW_CHARSET, 1255, u"Hebrew"},
        {6, ARABIC_CHARSET, 1256, u"Arabic"},
        {7, BALTIC_CHARSET, 1257, u"Baltic"},
        {8, VIETNAMESE_CHARSET, 1258, u"Vietnamese"},
        {16, THAI_CHARSET, 874, u"Thai"},
        {17, SHIFTJIS_CHARSET, 932, u"Japanese"},
        {18, GB2312_CHARSET, 936, u"CHINESE_GB2312"},
        {19, HANGUL_CHARSET, 949, u"Hangul"},
        {20, CHINESEBIG5_CHARSET, 950, u"CHINESE_BIG5"},
        {21, JOHAB_CHARSET, 1361, u"Johab"},
        {30, OEM_CHARSET, 437, u"OEM/DOS"},
        {31, SYMBOL_CHARSET, 42, u"Symbol"},
    };
    return *table;
}

const char16_t *ScriptName(BYTE charset)
{
    for (const CharsetInfo &c : Charsets())
        if (c.charset == charset)
            return c.script;
    // An unlisted set gives an empty string, never null.
    return u"";
}

std::vector<BYTE> CharsetsOfRange(const DWORD range[2])
{
    std::vector<BYTE> out;
    // Bit / 32 picks the DWORD and bit % 32 the place in it: range[0] = 0x20001 has bits 0 and 17
    // set and gives ANSI_CHARSET, then SHIFTJIS_CHARSET.
    for (const CharsetInfo &c : Charsets())
        if (range[c.bit / 32] & (1u << (c.bit % 32)))
            out.push_back(c.charset);
    return out;
}

UINT CharsetCodePage(BYTE charset)
{
    for (const CharsetInfo &c : Charsets())
        if (c.charset == charset)
            return c.codePage;
    // DEFAULT_CHARSET has no row, so it takes the system's ANSI code page.
    return charset == DEFAULT_CHARSET ? GetACP() : 0;
}

BYTE CodePageCharset(UINT codePage)
{
    for (const CharsetInfo &c : Charsets())
        if (c.codePage == codePage)
            return c.charset;
    return ANSI_CHARSET;
}

// Asks for the ANSI code page on each call: 932 gives SHIFTJIS_CHARSET, and a page without a row
// gives ANSI_CHARSET.
BYTE SystemCharset()
{
    return CodePageCharset(GetACP());
}

bool JapaneseNames()
{
    return GetACP() == 932;
}

}  // namespace pdfont
