// Description compiler, inside: the byte image of a file, the compile
// context and the helpers that the writers of the four files share.  The
// record layouts come from driver/shared/zpd/zpdlayout.h.
#pragma once
#include "compile.h"

#include "zpd/zpdlayout.h"

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zpdc {

// ---- the byte image with its string pool ---------------------------------

struct Image {
    std::vector<uint8_t> b;
    struct Fix {
        size_t pos;
        bool wide;
        std::string a;
        std::u16string w;
    };
    std::vector<Fix> fixes;

    // n zero bytes at the next 4-byte boundary; their offset.
    size_t Alloc(size_t n);
    void U32(size_t at, uint32_t v);
    void U16(size_t at, uint32_t v);
    void Chars(size_t at, const std::string &s);
    void Wide(size_t at, const std::u16string &s);
    // The offset of a pooled string goes to the word at `at` (an empty wide
    // text stays 0, an empty ANSI text is pooled).
    void StrA(size_t at, const std::string &s) { fixes.push_back({at, false, s, {}}); }
    void StrW(size_t at, const std::u16string &s)
    {
        if (!s.empty())
            fixes.push_back({at, true, {}, s});
    }
    // Places the pooled strings (each once) behind everything else.
    void Pool();
};

// ---- values of record lines -----------------------------------------------

// The unnamed values of a line: the display text first, then the words.
std::vector<Value> Vals(const Line &ln);
// A number of 32 bits (signed or unsigned); refuses anything else.
long long Number(const Where &at, const Value &v, const std::string &what);
long long NumAttr(const Line &ln, const char *name, long long def);
std::vector<long long> Numbers(const Where &at, const Value &v, size_t n, const std::string &what);
// A word among names, or a number.
uint32_t CodeOf(const Line &ln, const Value &v, std::initializer_list<std::pair<const char *, uint32_t>> names);
bool InList(const std::string &k, const char *const *list, size_t n);
const Section *FindSection(const Source &src, const std::string &name);
bool IsMessageTable(const std::string &name);

// ---- the compile context ----------------------------------------------------

struct Ctx {
    Source &src;
    const Options &opt;
    Image img;

    void Warn(const Where &at, const std::string &why);
    // Texts converted for their field, refused when longer than maxLen.
    std::string Ansi(const Where &at, const std::string &s, size_t maxLen, const std::string &what);
    std::u16string Text(const Where &at, const std::string &s, size_t maxLen, const std::string &what);
    std::string StrAttr(const Line &ln, const char *name, size_t maxLen);
    std::u16string TextAttr(const Line &ln, const char *name, size_t maxLen);
    void CheckAttrs(const Line &ln, std::initializer_list<const char *> allowed);
    // Writes the "First:Second" words of a line as an array of text pairs
    // (each half `half` bytes) and stores its count and place at rCount and
    // rCount + 4.
    void ColonPairs(const Line &ln, size_t rCount, size_t half, const char *expected, const char *firstWhat,
                    const char *secondWhat);

    // PDDEVDEP and PDCOMMON (container.cpp)
    void Container();
    void Section(const zpdc::Section &s, size_t hdr, bool last);
    void ListSection(const zpdc::Section &s, size_t hdr, uint32_t form);
    void PairSection(const zpdc::Section &s, size_t hdr, bool longPairs);
    void ValueSection(const zpdc::Section &s, size_t hdr);
    // The typed record of a line (records.cpp).
    void Record(const Line &ln, uint32_t form, size_t r);
    // PDCMDSET (commands.cpp), PDUICORE (constraints.cpp)
    void CommandFile();
    void ConstraintFile();
};

// ---- model checks (checks.cpp) ---------------------------------------------

// Checks that span records or sections of a PDDEVDEP source.
void CheckModel(Ctx &c);
// A "FeatureSetting" value that its key does not take is refused.
void CheckFeatureValue(const Line &ln, const std::string &key, const std::string &value);

} // namespace zpdc
