// The face map: which installed font stands for each Windows face name.
//
// | Windows face          | Japanese name  | font used            | why |
// |-----------------------|----------------|----------------------|-----|
// | Arial                 |                | Liberation Sans      | metric-compatible: same advance widths, same OS/2 ascent and descent |
// | Times New Roman       |                | Liberation Serif     | metric-compatible, as above |
// | Courier New           |                | Liberation Mono      | metric-compatible, as above (600/1000 em advance) |
// | Symbol                |                | Standard Symbols PS  | the same Symbol encoding in 0x20-0xFE and widths of the same design; CFF outlines, so its file has no glyf table |
// | Wingdings             |                | D050000L             | no Wingdings-compatible font exists in Debian; a symbol-set dingbat font in the same code range (other pictures) |
// | MS Gothic             | ＭＳ ゴシック    | IPAGothic            | Japanese fixed-pitch gothic: full-width em advance, half-width half em |
// | MS PGothic            | ＭＳ Ｐゴシック  | IPAPGothic           | Japanese proportional gothic |
// | MS Mincho             | ＭＳ 明朝       | IPAMincho            | Japanese fixed-pitch mincho |
// | MS PMincho            | ＭＳ Ｐ明朝     | IPAPMincho           | Japanese proportional mincho |
// | Courier (bitmap font) |                | Liberation Mono      | the system has Courier only as a bitmap font; listed as one so that TrueType-only lookups pass it by; drawn with the Courier New metrics |
// | System (bitmap font)  |                | Liberation Sans      | every DC's first font, a bitmap sans font on the system; drawn with the Arial metrics |
//
// Substitute names (resolved, never listed): Helvetica -> Arial, Times ->
// Times New Roman, MS Shell Dlg -> Arial (the dialog font's stand-in; no
// metric clone of it exists, the nearest sans design is used).
//
// The Japanese faces also have their vertical forms, "@" before either name.
// A face whose font is not installed is left out of the list.
#include "fontint.h"
#include "../kernel32/kinternal.h"

#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <map>

namespace pdfont {

namespace {

struct MapRow {
    const char16_t *name;
    const char16_t *localName;
    const char *family;      // fontconfig family of the font used
    BYTE pitchAndFamily;
    bool raster;
    bool symbol;
    bool vertical;           // also list the "@" form
};

const MapRow kFaceMap[] = {
    {u"Arial", nullptr, "Liberation Sans", VARIABLE_PITCH | FF_SWISS, false, false, false},
    {u"Times New Roman", nullptr, "Liberation Serif", VARIABLE_PITCH | FF_ROMAN, false, false, false},
    {u"Courier New", nullptr, "Liberation Mono", FIXED_PITCH | FF_MODERN, false, false, false},
    {u"Symbol", nullptr, "Standard Symbols PS", VARIABLE_PITCH | FF_DECORATIVE, false, true, false},
    {u"Wingdings", nullptr, "D050000L", VARIABLE_PITCH | FF_DECORATIVE, false, true, false},
    {u"MS Gothic", u"ＭＳ ゴシック", "IPAGothic", FIXED_PITCH | FF_MODERN, false, false, true},
    {u"MS PGothic", u"ＭＳ Ｐゴシック", "IPAPGothic", VARIABLE_PITCH | FF_SWISS, false, false, true},
    {u"MS Mincho", u"ＭＳ 明朝", "IPAMincho", FIXED_PITCH | FF_MODERN, false, false, true},
    {u"MS PMincho", u"ＭＳ Ｐ明朝", "IPAPMincho", VARIABLE_PITCH | FF_ROMAN, false, false, true},
    {u"Courier", nullptr, "Liberation Mono", FIXED_PITCH | FF_MODERN, true, false, false},
    {u"System", nullptr, "Liberation Sans", VARIABLE_PITCH | FF_SWISS, true, false, false},
};

const struct {
    const char16_t *alias;
    const char16_t *face;
} kSubstitutes[] = {
    {u"Helvetica", u"Arial"},
    {u"Times", u"Times New Roman"},
    {u"MS Shell Dlg", u"Arial"},
};

struct State {
    bool built = false;
    std::vector<std::shared_ptr<const Face>> all;      // the map's installed faces
    std::vector<std::shared_ptr<const Face>> added;    // files added by tests
    bool narrowed = false;
    std::vector<std::u16string> keep;                  // names kept when narrowed
    std::atomic<unsigned> generation{0};
};

State &St()
{
    static State *s = new State;
    return *s;
}

// The font files of a fontconfig family: TrueType and CFF outlines only,
// one file per (weight, italic), the first path in sort order winning.
std::vector<StyleFile> FamilyFiles(FcConfig *config, const char *family)
{
    std::vector<StyleFile> out;
    FcPattern *pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcObjectSet *os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
    FcFontSet *fs = FcFontList(config, pat, os);
    std::vector<std::pair<std::string, int>> files;
    for (int i = 0; fs && i < fs->nfont; ++i) {
        FcChar8 *file = nullptr, *format = nullptr;
        int index = 0;
        if (FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(fs->fonts[i], FC_INDEX, 0, &index);
        if (FcPatternGetString(fs->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch)
            continue;
        std::string fmt = reinterpret_cast<const char *>(format);
        if (fmt != "TrueType" && fmt != "CFF")
            continue;
        files.emplace_back(reinterpret_cast<const char *>(file), index);
    }
    if (fs)
        FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    std::sort(files.begin(), files.end());
    for (const auto &f : files) {
        StyleFile sf;
        sf.path = f.first;
        sf.index = (ULONG)f.second;
        std::shared_ptr<const FaceTables> t = TablesOf(sf);
        if (!t)
            continue;
        sf.weight = t->weightClass;
        sf.italic = (t->fsSelection & 1) != 0;
        bool dup = std::any_of(out.begin(), out.end(), [&](const StyleFile &o) {
            return o.weight == sf.weight && o.italic == sf.italic;
        });
        if (!dup)
            out.push_back(sf);
    }
    // Regular first, then by weight, upright before italic.
    std::stable_sort(out.begin(), out.end(), [](const StyleFile &a, const StyleFile &b) {
        bool ar = a.weight == 400 && !a.italic, br = b.weight == 400 && !b.italic;
        if (ar != br)
            return ar;
        if (a.italic != b.italic)
            return !a.italic;
        return a.weight < b.weight;
    });
    return out;
}

// Character sets and signature from the regular style's tables.
void FillCoverage(Face &f, bool symbol)
{
    // The tables read when the style was listed (the face is not opened again).
    if (std::shared_ptr<const FaceTables> t = TablesOf(f.styles.front())) {
        for (int i = 0; i < 4; ++i)
            f.signature.fsUsb[i] = t->unicodeRange[i];
        f.signature.fsCsb[0] = t->codePageRange[0];
        f.signature.fsCsb[1] = t->codePageRange[1];
    }
    // A symbol face covers the symbol set alone, whatever its tables say.
    if (symbol) {
        f.signature.fsCsb[0] = 0x80000000u;
        f.signature.fsCsb[1] = 0;
    } else if (!f.signature.fsCsb[0] && !f.signature.fsCsb[1]) {
        f.signature.fsCsb[0] = 1;  // no code page bits: Latin 1
    }
    f.charsets = CharsetsOfRange(f.signature.fsCsb);
}

void Build(State &st)
{
    if (st.built)
        return;
    st.built = true;
    // The configuration lives while the map is resolved: faces keep file paths.
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (!config)
        return;
    for (const MapRow &row : kFaceMap) {
        auto f = std::make_shared<Face>();
        f->name = row.name;
        f->localName = row.localName ? row.localName : u"";
        f->pitchAndFamily = row.pitchAndFamily;
        f->raster = row.raster;
        f->symbol = row.symbol;
        f->styles = FamilyFiles(config, row.family);
        if (f->styles.empty())
            continue;
        FillCoverage(*f, row.symbol);
        st.all.push_back(f);
    }
    FcConfigDestroy(config);
    // The vertical forms follow the horizontal faces.
    for (const MapRow &row : kFaceMap) {
        if (!row.vertical)
            continue;
        for (const auto &f : std::vector<std::shared_ptr<const Face>>(st.all)) {
            if (f->name != row.name)
                continue;
            auto v = std::make_shared<Face>(*f);
            v->name = u"@" + f->name;
            v->localName = f->localName.empty() ? u"" : u"@" + f->localName;
            v->vertical = true;
            st.all.push_back(v);
        }
    }
}

bool Kept(const State &st, const Face &f)
{
    if (!st.narrowed)
        return true;
    for (const std::u16string &k : st.keep)
        if (pdk::EqualNoCase(k, f.name) || (!f.localName.empty() && pdk::EqualNoCase(k, f.localName)))
            return true;
    return false;
}

}  // namespace

std::u16string Face::DisplayName() const
{
    return (JapaneseNames() && !localName.empty()) ? localName : name;
}

std::vector<std::shared_ptr<const Face>> InstalledFaces()
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    State &st = St();
    Build(st);
    std::vector<std::shared_ptr<const Face>> out;
    for (const auto &f : st.all)
        if (Kept(st, *f))
            out.push_back(f);
    for (const auto &f : st.added)
        if (Kept(st, *f))
            out.push_back(f);
    return out;
}

std::shared_ptr<const Face> FindFace(const std::u16string &name)
{
    std::u16string want = name;
    for (const auto &s : kSubstitutes)
        if (pdk::EqualNoCase(want, s.alias))
            want = s.face;
    for (const auto &f : InstalledFaces())
        if (pdk::EqualNoCase(want, f->name) || (!f->localName.empty() && pdk::EqualNoCase(want, f->localName)))
            return f;
    return nullptr;
}

unsigned FaceListGeneration()
{
    return St().generation.load(std::memory_order_acquire);
}

void SetFaceList(const std::vector<std::u16string> &names)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    St().generation.fetch_add(1, std::memory_order_acq_rel);
    St().narrowed = true;
    St().keep = names;
}

void ResetFaces()
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    St().generation.fetch_add(1, std::memory_order_acq_rel);
    St().narrowed = false;
    St().keep.clear();
    St().added.clear();
}

bool AddFaceFile(const std::u16string &name, const std::string &path, ULONG index)
{
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (name.empty() || name.size() >= LF_FACESIZE)
        return false;
    StyleFile sf;
    sf.path = path;
    sf.index = index;
    std::shared_ptr<const FaceTables> t = TablesOf(sf);
    if (!t)
        return false;
    sf.weight = t->weightClass;
    sf.italic = (t->fsSelection & 1) != 0;
    auto f = std::make_shared<Face>();
    f->name = name;
    f->pitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
    f->styles.push_back(sf);
    FillCoverage(*f, false);
    St().added.push_back(f);
    St().generation.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

}  // namespace pdfont
