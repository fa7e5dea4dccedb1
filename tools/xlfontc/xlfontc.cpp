// The resident font module's resources: the printer-font-metrics form (type
// 258), the IFIMETRICS form with widths and the PCL XL selection record
// (type 259), and the Japanese glyph set ("GLYPHSET").
#include "xlfontc.h"

#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace xlfontc {

namespace {

// The byte codes a width list covers. ReadFonts insists on 255 - 32 + 1 = 224 widths per font, so
// code c can be looked up as widths[c - kFirst] without a range test.
const int kFirst = 32, kLast = 255;
// Indexed by Font::style, whose bit 0 means bold and bit 1 italic, so 3 is both.
const char *const kStyles[4] = {"Regular", "Bold", "Italic", "Bold Italic"};
// BuildIfi also copies the first four characters into the vendor id, so the tag must stay at least
// that long.
const char kMakerTag[] = "PDXL";      // the unique names' maker tag

// A growing little-endian image. Values are appended in file order, and an offset not yet known is
// written as zero and filled in later with put32.
struct Bytes {
    std::vector<uint8_t> b;
    size_t size() const { return b.size(); }
    void u8(unsigned v) { b.push_back((uint8_t)v); }
    // Just the low 16 bits are kept, so a negative metric cast to unsigned ends up as its two's
    // complement word.
    void u16(unsigned v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void raw(const void *p, size_t n) { b.insert(b.end(), (const uint8_t *)p, (const uint8_t *)p + n); }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
    // Pads relative to the start of the buffer, not to the record being written.
    void align(size_t a) { while (b.size() % a) u8(0); }
    // Overwrites bytes that already exist and does not grow the buffer, so the four bytes at this
    // position must have been appended before.
    void put32(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i)); }
};

// Empty fields are kept: "a||b" gives three fields, and an empty string gives one empty field. The
// column count in ReadFonts depends on this, since the mark of a regular style is empty.
std::vector<std::string> Split(const std::string &s, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last field has no separator after it, so it is added here.
    out.push_back(cur);
    return out;
}

// Reading stops at the first token that is not an integer; what follows it is dropped without a
// message.
std::vector<int> Numbers(const std::string &s)
{
    std::istringstream in(s);
    std::vector<int> v;
    int x;
    while (in >> x)
        v.push_back(x);
    return v;
}

std::string StyleName(const Font &f) { return kStyles[f.style]; }
std::string FaceName(const Font &f)
{
    // The regular style carries the bare family name; the others append the style, as in "Name
    // Bold Italic".
    return f.style == 0 ? f.familyName : f.familyName + " " + StyleName(f);
}

std::u16string Wide(const std::string &s, bool symbol)
{
    // For a symbol font each byte moves into the private area at 0xF000, so 'A' (0x41) becomes
    // 0xF041. This is the same shift BuildIfi announces in lCharBias. The loop variable is
    // unsigned so that bytes above 0x7F are not sign-extended.
    std::u16string w;
    for (unsigned char c : s)
        w += (char16_t)(symbol ? 0xF000 + c : c);
    return w;
}

// EXTTEXTMETRIC: 26 16-bit fields.
void PutEtm(Bytes &o, const Font &f)
{
    // The first field is the record's own size, 26 * 2 = 52 bytes. Superscript and underline
    // positions change sign here. With underline size 50 and position -100, the single underline
    // gets offset 100 and width 50, and the double one gets offsets 100 and 100 + 2 * 50 = 200
    // with widths 50 and 50.
    const int v[26] = {52, 240, 0, f.unitsPerEm, 1, 32767, f.unitsPerEm, f.capHeight, f.xHeight,
                       f.winAscent, f.winDescent, f.italicAngle, -f.sup[3], f.sub[3], f.sup[1], f.sub[1],
                       -f.underline[1], f.underline[0], -f.underline[1], -f.underline[1] + 2 * f.underline[0],
                       f.underline[0], f.underline[0], f.strikeout[1], f.strikeout[0], 0, 0};
    for (int x : v)
        o.u16((unsigned)(x & 0xFFFF));
}

// The full stop stands in for missing characters: '.' is 46, so its width is entry 14. The list
// must be complete, which ReadFonts has checked.
int DefaultCharWidth(const Font &f) { return f.widths['.' - kFirst]; }

USHORT Selection(const Font &f)
{
    USHORT s = 0;
    if (f.style & 1)
        s |= FM_SEL_BOLD;
    if (f.style & 2)
        s |= FM_SEL_ITALIC;
    // The regular flag is used just when neither bold nor italic is set.
    return s ? s : FM_SEL_REGULAR;
}

// One style's differences for the simulation records.
FONTDIFF Diff(const Font &f, int style)
{
    FONTDIFF d = {};
    // The style here is the one to be simulated, not the font's own; f supplies the starting
    // metrics.
    bool bold = style & 1, italic = style & 2;
    d.usWinWeight = (USHORT)(bold ? 700 : f.weight);
    // Weight 400 gives 5 and weight 700 gives 8.
    d.bWeight = (BYTE)(d.usWinWeight / 100 + 1);
    d.fsSelection = (USHORT)((bold ? FM_SEL_BOLD : 0) | (italic ? FM_SEL_ITALIC : 0));
    // Emboldening widens the characters by a fiftieth of the em, 20 units at 1000 per em. Nothing
    // is added when the font is already bold, or when its pitch is fixed and the widths must stay
    // equal.
    int emb = bold && !(f.style & 1) && !f.Fixed() ? f.unitsPerEm / 50 : 0;
    d.fwdAveCharWidth = (FWORD)(f.avgWidth + emb);
    d.fwdMaxCharInc = (FWORD)(f.maxWidth + emb);
    // The slanted caret rises 161 for 51 across, about 17.6 degrees; BuildIfi uses the same pair
    // for fonts that are italic themselves.
    d.ptlCaret = italic ? POINTL{51, 161} : POINTL{0, 1};
    return d;
}

}  // namespace

// The two passes depend on each other: the family list creates the fonts and their ids, then the
// metrics file fills them in by id. On failure the vector may hold a partly read list, so callers
// should use it just when the result is true.
bool ReadFonts(const std::string &familiesPath, const std::string &metricsPath, std::vector<Font> *fonts,
               std::string *error)
{
    std::ifstream fam(familiesPath);
    if (!fam) {
        *error = familiesPath + ": cannot open";
        return false;
    }
    fonts->clear();
    std::string line;
    while (std::getline(fam, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> c = Split(line, '|');
        // The selection name must be exactly 16 bytes, because BuildPfm writes a fixed count of 16
        // and copies that many bytes from it.
        if (c.size() != 8 || c[5].size() != 16) {
            *error = familiesPath + ": bad line: " + line;
            return false;
        }
        Font f;
        // Ids follow the order of the lines, counted from 1; comments and empty lines take no
        // number.
        f.id = (int)fonts->size() + 1;
        f.family = std::stoi(c[0]);
        f.style = std::stoi(c[1]);
        f.familyName = c[2];
        f.charset = std::stoi(c[3]);
        // This column is hexadecimal, unlike the other numbers of the line.
        f.pitchAndFamily = std::stoi(c[4], nullptr, 16);
        f.xlName = c[5];
        f.mark = c[6];
        f.source = c[7];
        // Each family takes four consecutive ids in style order. Id 7 must be family 6 / 4 + 1 = 2
        // and style 6 % 4 = 2, the italic.
        if (f.family != (f.id - 1) / 4 + 1 || f.style != (f.id - 1) % 4) {
            *error = familiesPath + ": fonts out of order at " + line;
            return false;
        }
        fonts->push_back(f);
    }
    std::ifstream met(metricsPath);
    if (!met) {
        *error = metricsPath + ": cannot open";
        return false;
    }
    Font *cur = nullptr;
    while (std::getline(met, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // The conversion stops at the closing bracket, so "[12]" gives 12.
            int id = std::stoi(line.substr(1));
            if (id < 1 || id > (int)fonts->size()) {
                *error = metricsPath + ": no font " + line;
                return false;
            }
            // The pointer into the vector stays valid because no font is added once the metrics
            // are being read.
            cur = &(*fonts)[id - 1];
            continue;
        }
        if (!cur) {
            *error = metricsPath + ": metrics before a font";
            return false;
        }
        // A key without a space after it has no values, and its fields become zero.
        size_t sp = line.find(' ');
        std::string key = line.substr(0, sp);
        std::vector<int> v = Numbers(sp == std::string::npos ? "" : line.substr(sp + 1));
        // Missing values become zero and surplus ones are ignored, in this helper and in the next.
        auto one = [&](int &dst) { dst = v.empty() ? 0 : v[0]; };
        auto many = [&](int *dst, size_t n) {
            for (size_t i = 0; i < n; ++i)
                dst[i] = i < v.size() ? v[i] : 0;
        };
        if (key == "unitsPerEm") one(cur->unitsPerEm);
        else if (key == "weight") one(cur->weight);
        else if (key == "italicAngle") one(cur->italicAngle);
        else if (key == "winAscent") one(cur->winAscent);
        else if (key == "winDescent") one(cur->winDescent);
        else if (key == "macAscent") one(cur->macAscent);
        else if (key == "macDescent") one(cur->macDescent);
        else if (key == "macLineGap") one(cur->macLineGap);
        else if (key == "typoAscent") one(cur->typoAscent);
        else if (key == "typoDescent") one(cur->typoDescent);
        else if (key == "typoLineGap") one(cur->typoLineGap);
        else if (key == "avgWidth") one(cur->avgWidth);
        else if (key == "maxWidth") one(cur->maxWidth);
        else if (key == "capHeight") one(cur->capHeight);
        else if (key == "xHeight") one(cur->xHeight);
        else if (key == "subscript") many(cur->sub, 4);
        else if (key == "superscript") many(cur->sup, 4);
        else if (key == "underline") many(cur->underline, 2);
        else if (key == "strikeout") many(cur->strikeout, 2);
        else if (key == "box") many(cur->box, 4);
        else if (key == "panose") many(cur->panose, 10);
        else if (key == "chars") {
            int fl[2];
            many(fl, 2);
            cur->firstChar = fl[0];
            cur->lastChar = fl[1];
        } else if (key == "widths") {
            // Widths are appended, so a font's list may span several lines. Other keys overwrite,
            // so there the last line wins.
            cur->widths.insert(cur->widths.end(), v.begin(), v.end());
        } else {
            *error = metricsPath + ": unknown key " + key;
            return false;
        }
    }
    for (const Font &f : *fonts) {
        // Other metrics left out of the file keep their zero defaults; just the width count and
        // the em size are enforced, since the builders index the one and scale by the other.
        if (f.widths.size() != kLast - kFirst + 1 || f.unitsPerEm <= 0) {
            *error = metricsPath + ": incomplete metrics of font " + std::to_string(f.id);
            return false;
        }
    }
    return true;
}

// Offsets not known while the header is written are remembered as positions and patched once their
// targets have been appended. The header is packed without padding and takes 52 bytes, so fields
// must not be reordered or widened.
std::vector<uint8_t> BuildPfm(const Font &f)
{
    // The header from the type word on (the file's version, size and notice
    // are not part of the resource); offsets from the start of the resource.
    Bytes o;
    bool fixed = f.Fixed();
    o.u16(0x0080);                                    // 0 type: a vector device font
    o.u16(12);                                        // 2 points
    o.u16(600);                                       // 4 vertical resolution
    o.u16(600);                                       // 6 horizontal resolution
    o.u16((unsigned)f.winAscent);                     // 8 ascent
    // The part of the cell height beyond the em: ascent 900 and descent 250 at 1000 units per em
    // give 150. A cell smaller than the em gives 0 instead of wrapping to a large unsigned number.
    o.u16((unsigned)std::max(0, f.winAscent + f.winDescent - f.unitsPerEm));   // 10 internal leading
    o.u16((unsigned)std::max(0, f.macLineGap));       // 12 external leading
    o.u8((f.style & 2) ? 1 : 0);                      // 14 italic
    o.u8(0);                                          // 15 underline
    o.u8(0);                                          // 16 strike-out
    o.u16((unsigned)f.weight);                        // 17 weight
    o.u8((unsigned)f.charset);                        // 19 charset
    // Zero tells the reader to use the width table that follows the header.
    o.u16(fixed ? (unsigned)f.avgWidth : 0);          // 20 pixel width (0: variable pitch)
    o.u16((unsigned)(f.winAscent + f.winDescent));    // 22 pixel height
    // 24 pitch and family: bit 0 set for a variable pitch in this form
    o.u8((unsigned)((f.pitchAndFamily & 0xF0) | (fixed ? 0 : 1)));
    o.u16((unsigned)f.avgWidth);                      // 25 average width
    o.u16((unsigned)f.maxWidth);                      // 27 maximum width
    o.u8(kFirst);                                     // 29 first character
    o.u8(kLast);                                      // 30 last character
    // Stored as a distance from the first character: 46 - 32 = 14. The break character likewise
    // comes out as 0.
    o.u8('.' - kFirst);                               // 31 default character, relative
    o.u8(' ' - kFirst);                               // 32 break character, relative
    o.u16(0);                                         // 33 width bytes
    size_t atDevice = o.size();
    o.u32(0);                                         // 35 device name offset
    size_t atFace = o.size();
    o.u32(0);                                         // 39 face name offset
    o.u32(0);                                         // 43 bits pointer
    o.u32(0);                                         // 47 bits offset
    o.u8(0);                                          // 51 reserved
    // The table has one entry more than there are characters, 225 words, the last holding the
    // default character's width. A fixed-pitch font has no table, so its extension begins right at
    // offset 52.
    if (!fixed) {
        for (int w : f.widths)
            o.u16((unsigned)w);
        o.u16((unsigned)DefaultCharWidth(f));
    }
    size_t ext = o.size();
    // The extension is 30 bytes: its size word, then seven 32-bit offsets. Those not patched below
    // stay zero, meaning the table is absent.
    o.u16(30);
    o.zeros(28);
    // An empty string is still written, so the device name offset points at a terminator.
    o.put32(atDevice, (uint32_t)o.size());
    o.u8(0);                                          // no device name
    o.put32(atFace, (uint32_t)o.size());
    // The family name is used without the style, so the four styles share one face name and differ
    // by weight and italic. The extra byte is the terminator.
    o.raw(f.familyName.c_str(), f.familyName.size() + 1);
    o.put32(ext + 2, (uint32_t)o.size());             // EXTTEXTMETRIC
    PutEtm(o, f);
    // Unlike the width table above, the extent table has no additional entry for the default
    // character.
    if (!fixed) {
        o.put32(ext + 6, (uint32_t)o.size());         // extent table
        for (int w : f.widths)
            o.u16((unsigned)w);
    }
    o.put32(ext + 22, (uint32_t)o.size());            // driver information
    o.u16(24);                                        // its size
    o.u16((unsigned)f.unitsPerEm);
    o.u16((unsigned)f.family);
    o.u16((unsigned)f.style);
    // Length of the name that follows; ReadFonts guarantees that it is 16.
    o.u8(16);
    o.raw(f.xlName.data(), 16);
    return o.b;
}

// The image is a 60-byte header, the IFIMETRICS record with its names and simulation records, the
// selection record, the EXTTEXTMETRIC and, for variable pitch, the widths. Sizes inside the
// IFIMETRICS part are computed first and the bytes appended afterwards, so both halves of this
// function must keep the same order and padding.
std::vector<uint8_t> BuildIfi(const Font &f)
{
    const size_t kHeader = 60;
    // Writing stops before the Align member, so the names begin at this offset in the image
    // whatever the size of the structure in this build.
    const size_t kIfi = offsetof(IFIMETRICS, Align);  // the 32-bit record, 184 bytes
    bool symbol = f.charset == SYMBOL_CHARSET;
    bool fixed = f.Fixed();
    std::string style = StyleName(f), face = FaceName(f);
    std::string unique = std::string(kMakerTag) + " " + face;
    std::u16string names[4] = {Wide(f.familyName, symbol), Wide(style, symbol), Wide(face, symbol),
                               Wide(unique, symbol)};

    IFIMETRICS m;
    memset(&m, 0, sizeof m);
    // Offsets count from the start of the IFIMETRICS record, not of the resource. With a
    // four-letter family name, the family sits at 184 and the style at 184 + 5 * 2 = 194.
    size_t at = kIfi;
    PTRDIFF offs[4];
    for (int i = 0; i < 4; ++i) {
        offs[i] = (PTRDIFF)at;
        at += (names[i].size() + 1) * 2;
    }
    // Rounds up to a multiple of 4 for the simulation records. The align(4) further down gives the
    // same padding because the header before the record, 60 bytes, is itself a multiple of 4.
    at = (at + 3) & ~(size_t)3;
    // Simulations the style can still take: bold and italic for the regular
    // style, the other one for bold and italic styles, none for bold italic.
    int sims[3] = {1, 2, 3};
    // The entries run parallel to sims. Style 0 offers all three, styles 1 and 2 just the third
    // (bold italic), style 3 none.
    bool have[3] = {f.style == 0, f.style == 0, f.style != 3};
    bool anySim = have[0] || have[1] || have[2];
    size_t simAt = at;
    if (anySim) {
        at += sizeof(FONTSIM);
        for (bool h : have)
            if (h)
                at += sizeof(FONTDIFF);
    }
    // Covers the record, its names and the simulations; the header and what follows from the
    // selection record on are not counted.
    m.cjThis = (ULONG)at;
    m.dpwszFamilyName = offs[0];
    m.dpwszStyleName = offs[1];
    m.dpwszFaceName = offs[2];
    m.dpwszUniqueName = offs[3];
    // Zero says that there are no simulations.
    m.dpFontSim = anySim ? (PTRDIFF)simAt : 0;
    m.lItalicAngle = f.italicAngle;
    m.lCharBias = symbol ? 0xF000 : 0;
    m.jWinCharSet = (BYTE)f.charset;
    m.jWinPitchAndFamily = (BYTE)f.pitchAndFamily;
    m.usWinWeight = (USHORT)f.weight;
    m.flInfo = FM_INFO_TECH_OUTLINE_NOT_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_1BPP | FM_INFO_RIGHT_HANDED |
               FM_INFO_NOT_CONTIGUOUS | (fixed ? FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH : 0);
    m.fsSelection = Selection(f);
    m.fsType = FM_NO_EMBEDDING;
    m.fwdUnitsPerEm = (FWORD)f.unitsPerEm;
    m.fwdLowestPPEm = 3;
    m.fwdWinAscender = (FWORD)f.winAscent;
    m.fwdWinDescender = (FWORD)f.winDescent;
    m.fwdMacAscender = (FWORD)f.macAscent;
    m.fwdMacDescender = (FWORD)f.macDescent;
    m.fwdMacLineGap = (FWORD)f.macLineGap;
    m.fwdTypoAscender = (FWORD)f.typoAscent;
    m.fwdTypoDescender = (FWORD)f.typoDescent;
    m.fwdTypoLineGap = (FWORD)f.typoLineGap;
    m.fwdAveCharWidth = (FWORD)f.avgWidth;
    m.fwdMaxCharInc = (FWORD)f.maxWidth;
    m.fwdCapHeight = (FWORD)f.capHeight;
    m.fwdXHeight = (FWORD)f.xHeight;
    m.fwdSubscriptXSize = (FWORD)f.sub[0];
    m.fwdSubscriptYSize = (FWORD)f.sub[1];
    m.fwdSubscriptXOffset = (FWORD)f.sub[2];
    m.fwdSubscriptYOffset = (FWORD)f.sub[3];
    m.fwdSuperscriptXSize = (FWORD)f.sup[0];
    m.fwdSuperscriptYSize = (FWORD)f.sup[1];
    m.fwdSuperscriptXOffset = (FWORD)f.sup[2];
    m.fwdSuperscriptYOffset = (FWORD)f.sup[3];
    m.fwdUnderscoreSize = (FWORD)f.underline[0];
    m.fwdUnderscorePosition = (FWORD)f.underline[1];
    m.fwdStrikeoutSize = (FWORD)f.strikeout[0];
    m.fwdStrikeoutPosition = (FWORD)f.strikeout[1];
    // These four are byte codes; the wide ones below are UTF-16, and for a symbol font they lie in
    // the 0xF000 area like its names.
    m.chFirstChar = kFirst;
    m.chLastChar = kLast;
    m.chDefaultChar = '.';
    m.chBreakChar = ' ';
    m.wcFirstChar = (WCHAR)f.firstChar;
    m.wcLastChar = (WCHAR)f.lastChar;
    m.wcDefaultChar = (WCHAR)(symbol ? 0xF02E : '.');
    m.wcBreakChar = (WCHAR)(symbol ? 0xF020 : ' ');
    m.ptlBaseline = POINTL{1, 0};
    m.ptlAspect = POINTL{1, 1};
    m.ptlCaret = (f.style & 2) ? POINTL{51, 161} : POINTL{0, 1};
    // The metrics list xMin, yMin, xMax, yMax, while the rectangle wants left, top, right, bottom
    // with y upward, so the box -100 -200 1100 900 becomes -100, 900, 1100, -200.
    m.rclFontBox = RECTL{f.box[0], f.box[3], f.box[2], f.box[1]};
    // Four characters without a terminator.
    memcpy(m.achVendId, kMakerTag, 4);
    m.cKerningPairs = 0;
    m.ulPanoseCulture = 0;
    // The ten members of PANOSE are consecutive bytes, filled here as an array.
    BYTE *pan = &m.panose.bFamilyType;
    for (int i = 0; i < 10; ++i)
        pan[i] = (BYTE)f.panose[i];

    Bytes o;
    // Reserved now and patched at the end, when the offsets are known; header bytes not patched
    // stay zero.
    o.zeros(kHeader);
    o.raw(&m, kIfi);
    // The terminator is written with each name, matching the + 1 in the offset calculation.
    for (int i = 0; i < 4; ++i)
        o.raw(names[i].c_str(), (names[i].size() + 1) * 2);
    o.align(4);
    if (anySim) {
        FONTSIM s = {};
        // Offsets in FONTSIM count from its own start, so the first difference record lies right
        // behind it. A bold font has just dpBoldItalic set, to sizeof(FONTSIM).
        PTRDIFF d = sizeof(FONTSIM);
        PTRDIFF *slot[3] = {&s.dpBold, &s.dpItalic, &s.dpBoldItalic};
        for (int i = 0; i < 3; ++i) {
            if (have[i]) {
                *slot[i] = d;
                d += sizeof(FONTDIFF);
            }
        }
        o.raw(&s, sizeof s);
        // Must visit the entries in the same order as the loop that assigned the offsets.
        for (int i = 0; i < 3; ++i) {
            if (have[i]) {
                FONTDIFF fd = Diff(f, sims[i]);
                o.raw(&fd, sizeof fd);
            }
        }
    }
    // PCL XL selection record and the EXTTEXTMETRIC right after it.
    size_t sel = o.size();
    o.u32(0);
    // The mark lengthens the 16-character name: with " BI" the length word holds 19. The string
    // has no terminator.
    std::string name = f.xlName + f.mark;
    o.u16((unsigned)name.size());
    o.raw(name.data(), name.size());
    size_t etm = o.size();
    PutEtm(o, f);
    // Stays zero for a fixed-pitch font, which has no width table; its one width goes into the
    // header instead.
    size_t widths = 0;
    if (!fixed) {
        o.align(2);
        widths = o.size();
        for (int w : f.widths)
            o.u16((unsigned)w);
        o.u16((unsigned)DefaultCharWidth(f));
    }
    // From here the header is completed. Offsets in it count from the start of the resource,
    // unlike those inside the IFIMETRICS record, which itself starts at 60.
    o.put32(0, (uint32_t)kHeader);
    o.put32(8, (uint32_t)kHeader);
    o.put32(12, (uint32_t)sel);
    o.put32(20, (uint32_t)widths);
    o.put32(28, fixed ? (uint32_t)f.avgWidth : 0);
    // The em size is stored twice as a little-endian word: 1000 (0x03E8) gives E8 03 E8 03.
    o.b[32] = o.b[34] = (uint8_t)(f.unitsPerEm & 0xFF);
    o.b[33] = o.b[35] = (uint8_t)(f.unitsPerEm >> 8);
    if (fixed) {
        o.put32(36, (uint32_t)f.maxWidth);
        o.put32(40, (uint32_t)(f.winAscent + f.winDescent));
    }
    o.put32(48, (uint32_t)etm);
    return o.b;
}

std::vector<JaChar> JapaneseRepertoire()
{
    // Every code of the page read toward Unicode; the set is the characters
    // they give, each with the code the page gives it back.
    std::map<uint16_t, uint16_t> set;
    auto take = [&](const char *bytes, int n) {
        // Room for two characters lets a pair that decodes to more than one be recognised by the
        // count and dropped; an invalid code returns 0 and is dropped too.
        WCHAR wc[2];
        if (MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, n, wc, 2) != 1)
            return;
        WCHAR c = wc[0];
        if (c < 0x20 || c == 0x7F || c == 0x80 || (c >= 0xE000 && c <= 0xF8FF))
            return;
        char back[2];
        BOOL usedDefault = FALSE;
        // Best-fit mapping is off, so a character that has no exact code is reported through
        // usedDefault and not replaced by a similar one.
        int m = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &c, 1, back, 2, nullptr, &usedDefault);
        if (m < 1 || usedDefault)
            return;
        // A double-byte code has its lead byte on top: the bytes 82 A0 become 0x82A0.
        uint16_t code = m == 1 ? (uint8_t)back[0] : (uint16_t)((uint8_t)back[0] << 8 | (uint8_t)back[1]);
        // Several codes can decode to one character. The stored code is derived from the character
        // alone, so repeats write the same value and the order of reading does not matter.
        set[(uint16_t)c] = code;
    };
    for (int b = 0; b < 256; ++b) {
        char one = (char)b;
        if (!IsDBCSLeadByteEx(932, (BYTE)b)) {
            take(&one, 1);
            continue;
        }
        // The whole span of possible trail bytes is tried; pairs the page does not define are
        // rejected in take.
        for (int t = 0x40; t <= 0xFC; ++t) {
            char two[2] = {(char)b, (char)t};
            take(two, 2);
        }
    }
    std::vector<JaChar> out;
    // The map yields ascending characters without duplicates, and the run building in
    // BuildGlyphSet and RepertoireTable relies on that order.
    for (auto &e : set)
        out.push_back(JaChar{e.first, e.second});
    return out;
}

std::vector<uint8_t> BuildGlyphSet(const std::vector<JaChar> &rep)
{
    // Runs of consecutive characters.
    std::vector<std::pair<size_t, size_t>> runs;
    // A run is kept as the index of its first character and a count. Characters 0x20, 0x21, 0x22,
    // 0xA1 give (0, 3) and (3, 1). Looking at rep[i - 1] is possible because a run exists only
    // from the second character on.
    for (size_t i = 0; i < rep.size(); ++i) {
        if (!runs.empty() && rep[i].wc == rep[i - 1].wc + 1)
            ++runs.back().second;
        else
            runs.emplace_back(i, 1);
    }
    // The image in the 32-bit layout; the run pointers are the handles'
    // offsets from the start of the image.
    Bytes o;
    // Counts the 16-byte header and 8 bytes per run but not the handles, so it is also where the
    // handles begin. With two runs it is 32, and a run starting at index 3 points to 32 + 4 * 3 =
    // 44.
    uint32_t cjThis = (uint32_t)(16 + 8 * runs.size());
    o.u32(cjThis);
    o.u32(0);
    o.u32((uint32_t)rep.size());
    o.u32((uint32_t)runs.size());
    for (auto &r : runs) {
        o.u16(rep[r.first].wc);
        o.u16((unsigned)r.second);
        o.u32((uint32_t)(cjThis + 4 * r.first));
    }
    // One handle per character in the order of rep, which is what makes the run offsets above
    // correct.
    for (const JaChar &c : rep)
        o.u32(c.code);
    return o.b;
}

std::string RepertoireTable(const std::vector<JaChar> &rep)
{
    std::ostringstream s;
    s << "/* Generated by tools/xlfontc --repertoire from code page 932: the\n"
         " * characters of the resident Japanese fonts as runs {first, last}. */\n";
    // Here a run holds its first and last character, both inclusive, not a start index and a count
    // as in BuildGlyphSet.
    std::vector<std::pair<unsigned, unsigned>> runs;
    for (const JaChar &c : rep) {
        if (!runs.empty() && c.wc == runs.back().second + 1)
            runs.back().second = c.wc;
        else
            runs.emplace_back(c.wc, c.wc);
    }
    s << "#define XL_JA_RUN_COUNT " << runs.size() << "\n";
    s << "static const WORD g_awJaRuns[XL_JA_RUN_COUNT][2] = {\n";
    char buf[32];
    for (size_t i = 0; i < runs.size(); ++i) {
        snprintf(buf, sizeof buf, "{0x%04X,0x%04X},", runs[i].first, runs[i].second);
        // Six runs to a line.
        s << buf << ((i % 6 == 5) ? "\n" : "");
    }
    s << "\n};\n";
    return s.str();
}

// The binaries are written first and the script last, so a failure returns before the script is
// written. The directory must already exist, since opening a file does not create it.
bool WriteResources(const std::vector<Font> &fonts, const std::string &dir, std::string *error)
{
    auto write = [&](const std::string &name, const std::vector<uint8_t> &b) {
        // Binary mode keeps bytes of value 10 from being expanded to two.
        std::ofstream f(dir + "/" + name, std::ios::binary);
        f.write((const char *)b.data(), (std::streamsize)b.size());
        if (!f)
            *error = dir + "/" + name + ": cannot write";
        return (bool)f;
    };
    std::ostringstream rc;
    rc << "// Generated by tools/xlfontc from data/xlfont: the resident fonts'\n"
          "// metrics (types 258 and 259) and the Japanese glyph set.\n"
          "LANGUAGE 0x09, 0x01\n";
    char name[32];
    for (const Font &f : fonts) {
        snprintf(name, sizeof name, "pfm%03d.bin", f.id);
        if (!write(name, BuildPfm(f)))
            return false;
        rc << f.id << " 258 \"" << dir << "/" << name << "\"\n";
        snprintf(name, sizeof name, "ifi%03d.bin", f.id);
        if (!write(name, BuildIfi(f)))
            return false;
        rc << f.id << " 259 \"" << dir << "/" << name << "\"\n";
    }
    // One glyph set is written for the whole module, not one per font.
    if (!write("glyphset.bin", BuildGlyphSet(JapaneseRepertoire())))
        return false;
    rc << "1 GLYPHSET \"" << dir << "/glyphset.bin\"\n";
    std::ofstream out(dir + "/xlfontres.rc", std::ios::binary);
    out << rc.str();
    if (!out) {
        *error = dir + "/xlfontres.rc: cannot write";
        return false;
    }
    return true;
}

}  // namespace xlfontc
