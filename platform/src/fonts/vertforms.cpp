// Vertical forms of a face: the single substitutions its glyph substitution
// table ('GSUB') lists under the 'vert' and 'vrt2' features.  Every offset is
// checked against the table's length; a damaged table gives what could be
// read of it.
#include "fontint.h"

namespace pdfont {

namespace {

class Reader {
public:
    Reader(const BYTE *p, size_t n) : p_(p), n_(n) {}
    bool Has(size_t off, size_t len) const { return off <= n_ && len <= n_ - off; }
    USHORT U16(size_t off) const { return Has(off, 2) ? (USHORT)(p_[off] << 8 | p_[off + 1]) : 0; }
    ULONG U32(size_t off) const { return ((ULONG)U16(off) << 16) | U16(off + 2); }

private:
    const BYTE *p_;
    size_t n_;
};

// The glyphs a coverage table lists, in coverage order.
std::vector<USHORT> Coverage(const Reader &r, size_t cov)
{
    std::vector<USHORT> out;
    USHORT format = r.U16(cov), count = r.U16(cov + 2);
    if (format == 1) {
        for (USHORT i = 0; i < count && r.Has(cov + 4 + 2 * i, 2); ++i)
            out.push_back(r.U16(cov + 4 + 2 * i));
    } else if (format == 2) {
        for (USHORT i = 0; i < count && r.Has(cov + 4 + 6 * i, 6); ++i) {
            size_t rec = cov + 4 + 6 * i;
            USHORT first = r.U16(rec), last = r.U16(rec + 2);
            for (ULONG g = first; g <= last && out.size() < 0x10000; ++g)
                out.push_back((USHORT)g);
        }
    }
    return out;
}

// One single-substitution subtable (formats 1 and 2) into the map.
void SingleSubst(const Reader &r, size_t st, std::map<UINT, UINT> &out)
{
    USHORT format = r.U16(st);
    std::vector<USHORT> glyphs = Coverage(r, st + r.U16(st + 2));
    if (format == 1) {
        USHORT delta = r.U16(st + 4);
        for (USHORT g : glyphs)
            out.emplace(g, (USHORT)(g + delta));
    } else if (format == 2) {
        USHORT count = r.U16(st + 4);
        for (size_t i = 0; i < glyphs.size() && i < count && r.Has(st + 6 + 2 * i, 2); ++i)
            out.emplace(glyphs[i], r.U16(st + 6 + 2 * i));
    }
}

}  // namespace

std::map<UINT, UINT> ReadVerticalForms(const BYTE *gsub, size_t len)
{
    std::map<UINT, UINT> out;
    Reader r(gsub, len);
    if (!gsub || !r.Has(0, 10))
        return out;
    size_t features = r.U16(6), lookups = r.U16(8);
    std::vector<USHORT> wanted;
    USHORT nf = r.U16(features);
    for (USHORT i = 0; i < nf && r.Has(features + 2 + 6 * i, 6); ++i) {
        size_t rec = features + 2 + 6 * i;
        ULONG tag = r.U32(rec);
        if (tag != 0x76657274 && tag != 0x76727432)  // 'vert', 'vrt2'
            continue;
        size_t feature = features + r.U16(rec + 4);
        USHORT nl = r.U16(feature + 2);
        for (USHORT k = 0; k < nl && r.Has(feature + 4 + 2 * k, 2); ++k)
            wanted.push_back(r.U16(feature + 4 + 2 * k));
    }
    USHORT count = r.U16(lookups);
    for (USHORT index : wanted) {
        if (index >= count)
            continue;
        size_t lookup = lookups + r.U16(lookups + 2 + 2 * index);
        USHORT type = r.U16(lookup), ns = r.U16(lookup + 4);
        for (USHORT k = 0; k < ns && r.Has(lookup + 6 + 2 * k, 2); ++k) {
            size_t st = lookup + r.U16(lookup + 6 + 2 * k);
            if (type == 7 && r.U16(st) == 1 && r.U16(st + 2) == 1)  // extension of a single substitution
                SingleSubst(r, st + r.U32(st + 4), out);
            else if (type == 1)
                SingleSubst(r, st, out);
        }
    }
    return out;
}

}  // namespace pdfont
