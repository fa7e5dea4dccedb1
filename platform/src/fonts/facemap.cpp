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
// A printer whose driver takes no bitmap fonts never gets the two bitmap
// faces: the font mapper gives it the outline face nearest their pitch and
// family, "Courier New" and "Arial" (font.cpp).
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
#include <cstdlib>
#include <cstring>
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

// A style file with what the list keeps of its tables.
struct ListedStyle {
    StyleFile file;
    StyleInfo info;
};

// Reads a style's weight, italic and OS/2 ranges: from the file's table
// directory, or from FreeType's tables when that reader cannot vouch for the
// file.  False when FreeType refuses the file.
bool ReadStyle(ListedStyle &s)
{
    if (!ReadStyleInfo(s.file.path, s.file.index, s.info)) {
        std::shared_ptr<const FaceTables> t = TablesOf(s.file);
        if (!t)
            return false;
        s.info = StyleInfo();
        s.info.weightClass = t->weightClass;
        s.info.fsSelection = t->fsSelection;
        std::copy(t->unicodeRange, t->unicodeRange + 4, s.info.unicodeRange);
        std::copy(t->codePageRange, t->codePageRange + 2, s.info.codePageRange);
    }
    s.file.weight = s.info.weightClass;
    s.file.italic = (s.info.fsSelection & 1) != 0;
    return true;
}

std::string WithoutBlanks(const char *s)
{
    std::string out;
    for (; *s; ++s)
        if (*s != ' ')
            out += *s;
    return out;
}

// The font files of the map's families in one pass over the configuration's
// fonts (those FcFontList lists): TrueType and CFF outlines only, a family
// matched as FcFontList matches it (blanks and case ignored).
std::map<std::string, std::vector<std::pair<std::string, int>>> MapFiles(FcConfig *config)
{
    std::vector<std::pair<const char *, std::string>> families;  // name, name without blanks
    for (const MapRow &row : kFaceMap)
        if (std::none_of(families.begin(), families.end(), [&](const auto &f) { return !strcmp(f.first, row.family); }))
            families.emplace_back(row.family, WithoutBlanks(row.family));
    std::map<std::string, std::vector<std::pair<std::string, int>>> out;
    for (FcSetName set : {FcSetSystem, FcSetApplication}) {
        FcFontSet *fs = FcConfigGetFonts(config, set);
        for (int i = 0; fs && i < fs->nfont; ++i) {
            FcPattern *font = fs->fonts[i];
            FcChar8 *file = nullptr, *format = nullptr;
            int index = 0;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch)
                continue;
            std::string fmt = reinterpret_cast<const char *>(format);
            if (fmt != "TrueType" && fmt != "CFF")
                continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            std::vector<bool> listed(families.size());
            FcChar8 *name = nullptr;
            for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
                std::string bare = WithoutBlanks(reinterpret_cast<const char *>(name));
                for (size_t k = 0; k < families.size(); ++k) {
                    if (!listed[k] && FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8 *>(bare.c_str()),
                                                         reinterpret_cast<const FcChar8 *>(families[k].second.c_str())) == 0) {
                        out[families[k].first].emplace_back(reinterpret_cast<const char *>(file), index);
                        listed[k] = true;
                    }
                }
            }
        }
    }
    return out;
}

// The styles of a family: one file per (weight, italic), the first path in
// sort order winning; regular first.
std::vector<ListedStyle> FamilyStyles(std::vector<std::pair<std::string, int>> files)
{
    std::vector<ListedStyle> out;
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    for (const auto &f : files) {
        ListedStyle s;
        s.file.path = f.first;
        s.file.index = (ULONG)f.second;
        if (!ReadStyle(s))
            continue;
        bool dup = std::any_of(out.begin(), out.end(), [&](const ListedStyle &o) {
            return o.file.weight == s.file.weight && o.file.italic == s.file.italic;
        });
        if (!dup)
            out.push_back(s);
    }
    // Regular first, then by weight, upright before italic.
    std::stable_sort(out.begin(), out.end(), [](const ListedStyle &x, const ListedStyle &y) {
        const StyleFile &a = x.file, &b = y.file;
        bool ar = a.weight == 400 && !a.italic, br = b.weight == 400 && !b.italic;
        if (ar != br)
            return ar;
        if (a.italic != b.italic)
            return !a.italic;
        return a.weight < b.weight;
    });
    return out;
}

// Character sets and signature from the regular style's OS/2 values.
void FillCoverage(Face &f, const StyleInfo &regular, bool symbol)
{
    for (int i = 0; i < 4; ++i)
        f.signature.fsUsb[i] = regular.unicodeRange[i];
    f.signature.fsCsb[0] = regular.codePageRange[0];
    f.signature.fsCsb[1] = regular.codePageRange[1];
    // A symbol face covers the symbol set alone, whatever its tables say.
    if (symbol) {
        f.signature.fsCsb[0] = 0x80000000u;
        f.signature.fsCsb[1] = 0;
    } else if (!f.signature.fsCsb[0] && !f.signature.fsCsb[1]) {
        f.signature.fsCsb[0] = 1;  // no code page bits: Latin 1
    }
    f.charsets = CharsetsOfRange(f.signature.fsCsb);
}

// The font folders and caches the system configuration names, without its
// rules.  Reading the whole configuration (tens of files of rules for
// matching and rendering, none of which the face map uses) costs many times
// what reading the font sets from their caches costs.
const char kFontFolders[] =
    "<fontconfig>"
    "<dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir><dir prefix=\"xdg\">fonts</dir><dir>~/.fonts</dir>"
    "<cachedir>/var/cache/fontconfig</cachedir><cachedir prefix=\"xdg\">fontconfig</cachedir>"
    "<cachedir>~/.fontconfig</cachedir>"
    "</fontconfig>";

FcConfig *FolderConfig()
{
    FcConfig *config = FcConfigCreate();
    if (config && (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(kFontFolders), FcFalse) ||
                   !FcConfigBuildFonts(config))) {
        FcConfigDestroy(config);
        config = nullptr;
    }
    return config;
}

// The files of the map's families: from the standard font folders when
// every family is there, else (or when the environment names a
// configuration of its own) from the whole system configuration.
std::map<std::string, std::vector<std::pair<std::string, int>>> InstalledMapFiles()
{
    std::map<std::string, std::vector<std::pair<std::string, int>>> files;
    bool own = getenv("FONTCONFIG_FILE") || getenv("FONTCONFIG_PATH") || getenv("FONTCONFIG_SYSROOT");
    if (!own) {
        if (FcConfig *config = FolderConfig()) {
            files = MapFiles(config);
            FcConfigDestroy(config);
            bool all = std::all_of(std::begin(kFaceMap), std::end(kFaceMap),
                                   [&](const MapRow &row) { return files.count(row.family) != 0; });
            if (all)
                return files;
            files.clear();
        }
    }
    if (FcConfig *config = FcInitLoadConfigAndFonts()) {
        files = MapFiles(config);
        FcConfigDestroy(config);
    }
    return files;
}

void Build(State &st)
{
    if (st.built)
        return;
    st.built = true;
    // The configuration lives while the fonts are listed: the faces copy the
    // file paths they keep.  A style's full tables are read when a font of it
    // is realized.
    std::map<std::string, std::vector<std::pair<std::string, int>>> files = InstalledMapFiles();
    std::map<std::string, std::vector<ListedStyle>> styles;
    for (const MapRow &row : kFaceMap) {
        auto it = styles.find(row.family);
        if (it == styles.end())
            it = styles.emplace(row.family, FamilyStyles(files[row.family])).first;
        if (it->second.empty())
            continue;
        auto f = std::make_shared<Face>();
        f->name = row.name;
        f->localName = row.localName ? row.localName : u"";
        f->pitchAndFamily = row.pitchAndFamily;
        f->raster = row.raster;
        f->symbol = row.symbol;
        for (const ListedStyle &s : it->second)
            f->styles.push_back(s.file);
        FillCoverage(*f, it->second.front().info, row.symbol);
        st.all.push_back(f);
    }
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
    ListedStyle s;
    s.file.path = path;
    s.file.index = index;
    if (!ReadStyle(s))
        return false;
    auto f = std::make_shared<Face>();
    f->name = name;
    f->pitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;
    f->styles.push_back(s.file);
    FillCoverage(*f, s.info, false);
    St().added.push_back(f);
    St().generation.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

}  // namespace pdfont
