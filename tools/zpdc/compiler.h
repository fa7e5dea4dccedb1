// Description compiler, inside: the byte image of a file, the compile
// context and the helpers that the writers of the four files share.  The
// record layouts come from driver/shared/zpd/zpdlayout.h.
#pragma once
#include "compile.h"

#include "zpd/zpdlayout.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <map>
#include <unordered_map>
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
    void Chars(size_t at, const std::string &s);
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
    // A record filled in its layout structure, placed whole at `at` (the
    // words of pooled strings in it are written by Pool afterwards).
    template <class T> void Put(size_t at, const T &rec) { memcpy(&b[at], &rec, sizeof rec); }
};

// The chain of section heads H (each at its offset) of a file: a new head
// is named by the one before it; at the end the strings are pooled, the last
// head names the end of the file, the heads and the file header are placed.
// next(h) is the head's word that names the next one.
template <class H> struct SectionChain {
    std::vector<std::pair<size_t, H>> heads;

    template <class NEXT> void Add(size_t at, const H &h, NEXT next)
    {
        if (!heads.empty())
            next(heads.back().second) = (DWORD)at;
        heads.emplace_back(at, h);
    }
    template <class NEXT> void Finish(Image &img, ZPDFILEHEADER file, NEXT next)
    {
        img.Pool();
        file.dwEndOffset = (DWORD)img.b.size();
        if (!heads.empty())
            next(heads.back().second) = file.dwEndOffset;
        for (auto &h : heads)
            img.Put(h.first, h.second);
        img.Put(0, file);
    }
};

// Text into a fixed field that the caller has checked it fits with its
// terminator.
template <size_t N> void PutChars(CHAR (&field)[N], const std::string &s)
{
    memcpy(field, s.data(), s.size() < N ? s.size() : N - 1);
}
template <size_t N> void PutWide(WCHAR (&field)[N], const std::u16string &s)
{
    for (size_t i = 0; i < s.size() && i + 1 < N; i++)
        field[i] = (WCHAR)s[i];
}

// ---- values of record lines -----------------------------------------------

// The unnamed values of a line: the display text first, then the words.
std::vector<Value> Vals(const Line &ln);
// A number of 32 bits (signed or unsigned); refuses anything else.
long long Number(const Where &at, const Value &v, const std::string &what);
long long NumAttr(const Line &ln, const char *name, long long def);
std::vector<long long> Numbers(const Where &at, const Value &v, size_t n, const std::string &what);
// The same for a field of the range lo..hi: a number outside is refused.
struct Range {
    long long lo, hi;
};
long long NumberIn(const Where &at, const Value &v, const std::string &what, Range r);
long long NumAttrIn(const Line &ln, const char *name, long long def, Range r);
std::vector<long long> NumbersIn(const Where &at, const Value &v, size_t n, const std::string &what, Range r);
// A word among names, or a number.
uint32_t CodeOf(const Line &ln, const Value &v, std::initializer_list<std::pair<const char *, uint32_t>> names);
bool InList(const std::string &k, const char *const *list, size_t n);
const Section *FindSection(const Source &src, const std::string &name);
bool IsMessageTable(const std::string &name);

// Keys of one scope (the keywords of a section, the device options) looked
// up without regard to ASCII letter case.
struct KeyIndex {
    std::unordered_map<std::string, const Line *> lines;
    // Adds the line's key; answers the line that had it first (the line is
    // then not added), null for a new key.
    const Line *Add(const Line &ln);
    const Line *Find(const std::string &key) const;
};

// ---- the container's layouts ------------------------------------------------

#pragma pack(push, 1)
// A section header with its index, as they stand in the file.
struct SectionHead {
    ZPDSECTION hdr;
    ZPDINDEX idx;
};
#pragma pack(pop)
static_assert(sizeof(SectionHead) == ZPD_SECTION_RANGE_AT && offsetof(SectionHead, idx) == ZPD_SECTION_INDEX_AT,
              "section header and index");

// Size of the typed record of a form; 0 for the forms whose record table
// names the chain's entries.
size_t RecordSize(uint32_t form);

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
    // Writes the "First:Second" words of a line as an array of pair records
    // T {szKey, szValue}; answers their count and the array's offset (0 for
    // none).
    template <class T>
    std::pair<DWORD, DWORD> ColonPairs(const Line &ln, const char *expected, const char *firstWhat,
                                       const char *secondWhat)
    {
        auto vals = Vals(ln);
        size_t arr = img.Alloc(sizeof(T) * vals.size());
        for (size_t k = 0; k < vals.size(); k++) {
            size_t c = vals[k].text.find(':');
            if (vals[k].kind != Value::kWord || c == std::string::npos)
                ln.at.Fail(expected);
            T pair = {};
            PutChars(pair.szKey, Ansi(ln.at, vals[k].text.substr(0, c), sizeof pair.szKey - 1, firstWhat));
            PutChars(pair.szValue, Ansi(ln.at, vals[k].text.substr(c + 1), sizeof pair.szValue - 1, secondWhat));
            img.Put(arr + sizeof(T) * k, pair);
        }
        return {(DWORD)vals.size(), vals.empty() ? 0 : (DWORD)arr};
    }

    // PDDEVDEP and PDCOMMON (container.cpp)
    void Container();
    // A section whose header stands at hdr; the writers fill h, the
    // container places it.
    void Section(const zpdc::Section &s, size_t hdr, SectionHead &h);
    void ListSection(const zpdc::Section &s, SectionHead &h, uint32_t form);
    void PairSection(const zpdc::Section &s, SectionHead &h, bool longPairs);
    void ValueSection(const zpdc::Section &s, size_t hdr, SectionHead &h);
    // The typed record of a line (records.cpp).
    void Record(const Line &ln, uint32_t form, size_t r);
    void UnitRecord(const Line &ln, size_t r);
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
