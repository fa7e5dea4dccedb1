// Internal interfaces shared by the font service's sources.
#pragma once
#include "fontsvc.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>

namespace pdfont {

// One lock guards FreeType, fontconfig and the service's tables.
std::recursive_mutex &Lock();
// The FreeType library (use under Lock()).
FT_Library Library();

// The design values of one face of a file, read once and kept.
std::shared_ptr<const FaceTables> TablesOf(const StyleFile &sf);
// Reads the design values of an open face.
void ReadTables(FT_Face face, FaceTables &t);

// What the list of faces keeps of a style: its OS/2 values as ReadTables
// gives them (weight class 400 and the rest 0 without an OS/2 table).
struct StyleInfo {
    LONG weightClass = 400;
    UINT fsSelection = 0;
    DWORD unicodeRange[4] = {};
    DWORD codePageRange[2] = {};
};
// Reads them from face 'index' of a font file without opening the face;
// false when it cannot vouch for the file opening in FreeType as a scalable
// TrueType or CFF face (TablesOf then decides).
bool ReadStyleInfo(const std::string &path, ULONG index, StyleInfo &out);
// A whole font file's bytes, read once and kept; null when unreadable.
std::shared_ptr<const std::vector<BYTE>> FileBytes(const std::string &path);

// The vertical forms a glyph substitution table ('GSUB') gives: glyph to
// glyph, from the single substitutions of its 'vert' and 'vrt2' features.
std::map<UINT, UINT> ReadVerticalForms(const BYTE *gsub, size_t len);

// Character sets in the order of the OS/2 code page bits.
struct CharsetInfo {
    int bit;                 // bit of ulCodePageRange (0-63)
    BYTE charset;
    UINT codePage;
    const char16_t *script;  // elfScript
};
const std::vector<CharsetInfo> &Charsets();
const char16_t *ScriptName(BYTE charset);
// The character sets an OS/2 code page range names, in bit order.
std::vector<BYTE> CharsetsOfRange(const DWORD range[2]);

// The system's character set (that of the ANSI code page) and whether face
// names are shown in their Japanese form.
BYTE SystemCharset();
bool JapaneseNames();

// A number that changes whenever the list of faces changes (a narrowed
// list, an added file, a reset), for what is kept from an earlier list.
unsigned FaceListGeneration();

}  // namespace pdfont
