// The private record's fields by their full settings name (see
// fieldindex.h).
#include "pdbase.h"
#include "devmode/fieldindex.h"

#include <new>
#include <string.h>
#include <string>
#include <vector>

namespace {

// FNV-1a over the name's bytes.
DWORD HashName(const char *s)
{
    DWORD h = 2166136261u;
    for (; *s; ++s)
        h = (h ^ (BYTE)*s) * 16777619u;
    return h;
}

// A leaf as the index keeps it: its name lies at dwName in the names.
struct IndexedLeaf {
    DWORD dwName;
    DWORD dwOffset;
    DWORD cbSize;
    BYTE byKind;
    WORD wCount;
    PDKEYRULE rule;
};

// Every leaf of OEMDEV in the walk's order, and an open hash of their
// names.  Made whole or not at all: without memory it is empty and the
// look-ups walk.
class FieldIndex {
public:
    FieldIndex()
    {
        try {
            Build();
        } catch (const std::bad_alloc &) {
            m_slots.clear();
        }
    }

    bool Made() const { return !m_slots.empty(); }

    const IndexedLeaf *Find(const char *pszName) const
    {
        const DWORD slot = m_slots[Probe(pszName)];
        return slot ? &m_leaves[slot - 1] : nullptr;
    }

private:
    void Build()
    {
        // The record has some 800 leaves of about 20 characters.
        m_leaves.reserve(1024);
        m_names.reserve(32 * 1024);
        PdWalkFields(
            &g_PdRecord_OEMDEV,
            [](void *ctx, const PDFIELDLEAF *leaf) {
                FieldIndex *index = static_cast<FieldIndex *>(ctx);
                index->m_leaves.push_back({(DWORD)index->m_names.size(), leaf->dwOffset, leaf->cbSize, leaf->byKind,
                                           leaf->wCount, leaf->rule});
                index->m_names.append(leaf->pszName);
                index->m_names.push_back('\0');
            },
            this);
        // At most half full, so a miss ends at an empty slot soon.
        size_t n = 16;
        while (n < 2 * m_leaves.size())
            n *= 2;
        m_slots.assign(n, 0);
        for (DWORD k = 0; k < (DWORD)m_leaves.size(); k++) {
            // The first leaf of a name is the one found, as by a walk.
            DWORD &slot = m_slots[Probe(m_names.data() + m_leaves[k].dwName)];
            if (!slot)
                slot = k + 1;
        }
    }

    // The slot of the name, or the empty slot where it would go.
    DWORD Probe(const char *pszName) const
    {
        const DWORD mask = (DWORD)m_slots.size() - 1;
        DWORD i = HashName(pszName) & mask;
        while (m_slots[i] && strcmp(m_names.data() + m_leaves[m_slots[i] - 1].dwName, pszName))
            i = (i + 1) & mask;
        return i;
    }

    std::string m_names; // each name followed by its zero
    std::vector<IndexedLeaf> m_leaves;
    std::vector<DWORD> m_slots; // 1 + the leaf's place, 0 for none
};

// Made at the first look-up; threads that ask at once wait for it.
const FieldIndex &TheIndex()
{
    static const FieldIndex index;
    return index;
}

// The look-up without the index: a walk of the record.
BOOL WalkForField(LPCSTR pszName, PDFIELDLEAF *pLeaf)
{
    struct Find {
        LPCSTR name;
        PDFIELDLEAF leaf;
        BOOL found;
    } f = {pszName, {}, FALSE};
    PdWalkFields(
        &g_PdRecord_OEMDEV,
        [](void *ctx, const PDFIELDLEAF *leaf) {
            Find *f = static_cast<Find *>(ctx);
            if (!f->found && !strcmp(f->name, leaf->pszName)) {
                f->leaf = *leaf;
                f->found = TRUE;
            }
        },
        &f);
    if (f.found)
        *pLeaf = f.leaf;
    return f.found;
}

} // namespace

BOOL PdFindOemField(LPCSTR pszName, PDFIELDLEAF *pLeaf)
{
    if (!pszName || !pLeaf)
        return FALSE;
    const FieldIndex &index = TheIndex();
    PDFIELDLEAF leaf;
    if (!index.Made()) {
        if (!WalkForField(pszName, &leaf))
            return FALSE;
    } else if (const IndexedLeaf *l = index.Find(pszName)) {
        leaf = {nullptr, l->dwOffset, l->cbSize, l->byKind, l->wCount, l->rule};
    } else {
        return FALSE;
    }
    leaf.pszName = pszName;
    *pLeaf = leaf;
    return TRUE;
}
