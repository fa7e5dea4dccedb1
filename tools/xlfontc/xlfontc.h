// xlfontc: the resources of the resident font module, built from the
// readable family list and metrics in data/xlfont.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace xlfontc {

// One resident font as the family list and the metrics give it.
struct Font {
    int id = 0;                 // resource id 1-128
    int family = 0;             // 1-32
    int style = 0;              // 0 regular, 1 bold, 2 italic, 3 bold italic
    std::string familyName;
    int charset = 0;
    int pitchAndFamily = 0;
    std::string xlName;         // 16 characters
    std::string mark;           // "", " B", "  I" or " BI"
    std::string source;         // the measured face
    // metrics (font units)
    int unitsPerEm = 0, weight = 0, italicAngle = 0;
    int winAscent = 0, winDescent = 0, macAscent = 0, macDescent = 0, macLineGap = 0;
    int typoAscent = 0, typoDescent = 0, typoLineGap = 0;
    int avgWidth = 0, maxWidth = 0, capHeight = 0, xHeight = 0;
    int sub[4] = {}, sup[4] = {};
    int underline[2] = {}, strikeout[2] = {};   // size, position
    int box[4] = {};                            // xMin yMin xMax yMax
    int panose[10] = {};
    int firstChar = 0, lastChar = 0;            // first and last character (UTF-16)
    std::vector<int> widths;                    // codes 32-255
    bool Fixed() const { return (pitchAndFamily & 0x0F) == 1; }
};

// Reads the family list and the metrics; false with a message.
bool ReadFonts(const std::string &familiesPath, const std::string &metricsPath, std::vector<Font> *fonts,
               std::string *error);

// The two resource forms of one font.
std::vector<uint8_t> BuildPfm(const Font &f);   // type 258
std::vector<uint8_t> BuildIfi(const Font &f);   // type 259

// The characters of code page 932 (single and double bytes read toward
// Unicode) less the controls and the user-defined area, each with its code
// in the code page: ascending.
struct JaChar {
    uint16_t wc;
    uint16_t code;
};
std::vector<JaChar> JapaneseRepertoire();
// The "GLYPHSET" image of the repertoire.
std::vector<uint8_t> BuildGlyphSet(const std::vector<JaChar> &rep);
// C++ source of the repertoire's runs {first, last}.
std::string RepertoireTable(const std::vector<JaChar> &rep);

// Writes every resource file and the resource script that names them into
// dir; false with a message.
bool WriteResources(const std::vector<Font> &fonts, const std::string &dir, std::string *error);

}  // namespace xlfontc
