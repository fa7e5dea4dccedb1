/* Run-time description of the shared records, generated from the same field
 * tables that declare them (devmode/oemdev.h, devoption.h, devdmode.h).
 * Settings code and tests walk it to reach every field by its settings name
 * ("PTInfoEach[3].nPaperColor") with its offset, width and kind. */
#pragma once
#include "pdbase.h"
#include "devmode/devdmode.h"
#include <stdio.h>
#include <string.h>
#include <type_traits>

enum PDFIELDKIND {
    PDFK_BYTE = 1, /* unsigned 8 */
    PDFK_CHAR,     /* signed 8 */
    PDFK_WORD,
    PDFK_SHORT,
    PDFK_DWORD,
    PDFK_LONG,
    PDFK_HANDLE,   /* 64-bit run-time slot */
    PDFK_TEXTA,    /* CHAR[n]: zero-terminated ANSI text */
    PDFK_TEXTW,    /* WCHAR[n]: zero-terminated UTF-16 text */
    PDFK_RECORD,   /* a sub-record, described by pSub */
    PDFK_UNION     /* views of the same bytes, described by pSub */
};

struct PDRECORDDESC;
struct PDFIELDDESC {
    const char *pszName;
    DWORD dwOffset; /* from the start of the enclosing record */
    DWORD cbSize;   /* the whole member (all elements of an array) */
    BYTE byKind;    /* PDFIELDKIND of the member or of its elements */
    WORD wCount;    /* 0: not an array; else the number of elements */
    const PDRECORDDESC *pSub;
    PDKEYRULE rule; /* what a settings text does with it (devmode/pdrecord.h) */
};
struct PDRECORDDESC {
    const char *pszName;
    DWORD cbSize;
    const PDFIELDDESC *pFields;
    DWORD nFields;
};

/* ---- kind of a member type --------------------------------------------- */
template <class T, class = void> struct PdKindOf {
    static constexpr BYTE kind = std::is_union<T>::value ? PDFK_UNION : PDFK_RECORD;
    static constexpr WORD count = 0;
    typedef T elem;
};
#define PD_SCALAR_KIND(T, K)                   \
    template <> struct PdKindOf<T> {           \
        static constexpr BYTE kind = K;        \
        static constexpr WORD count = 0;       \
        typedef T elem;                        \
    };
PD_SCALAR_KIND(BYTE, PDFK_BYTE)
PD_SCALAR_KIND(CHAR, PDFK_CHAR)
PD_SCALAR_KIND(WORD, PDFK_WORD)
PD_SCALAR_KIND(SHORT, PDFK_SHORT)
PD_SCALAR_KIND(DWORD, PDFK_DWORD)
PD_SCALAR_KIND(LONG, PDFK_LONG)
PD_SCALAR_KIND(HANDLE, PDFK_HANDLE)
#undef PD_SCALAR_KIND
template <size_t N> struct PdKindOf<CHAR[N]> {
    static constexpr BYTE kind = PDFK_TEXTA;
    static constexpr WORD count = 0;
    typedef CHAR elem;
};
template <size_t N> struct PdKindOf<WCHAR[N]> {
    static constexpr BYTE kind = PDFK_TEXTW;
    static constexpr WORD count = 0;
    typedef WCHAR elem;
};
template <class T, size_t N> struct PdKindOf<T[N]> {
    static constexpr BYTE kind = PdKindOf<T>::kind;
    static constexpr WORD count = N;
    typedef typename PdKindOf<T>::elem elem;
};

/* Description of a record type; null for scalars and texts. */
template <class T> constexpr const PDRECORDDESC *PdRecordDesc() { return nullptr; }

#define PD_FIELD_DESC(R, t, n, d, o, s, k)                                                    \
    {#n, (DWORD)offsetof(R, n), (DWORD)sizeof(((R *)0)->n), PdKindOf<decltype(R::n)>::kind, \
     PdKindOf<decltype(R::n)>::count, PdRecordDesc<typename PdKindOf<decltype(R::n)>::elem>(), k},

#define PD_RECORD_DESC(R, LIST)                                                                   \
    inline constexpr PDFIELDDESC g_PdFields_##R[] = {LIST(PD_FIELD_DESC, R)};                    \
    inline constexpr PDRECORDDESC g_PdRecord_##R = {                                              \
        #R, (DWORD)sizeof(R), g_PdFields_##R, (DWORD)(sizeof(g_PdFields_##R) / sizeof(PDFIELDDESC))}; \
    template <> constexpr const PDRECORDDESC *PdRecordDesc<R>() { return &g_PdRecord_##R; }

/* Inner records first: a row refers to the description of its type. */
PD_RECORD_DESC(SIZE16, PD_SIZE16_FIELDS)
PD_RECORD_DESC(SIZE32, PD_SIZE32_FIELDS)
PD_RECORD_DESC(RECT16, PD_RECT16_FIELDS)
PD_RECORD_DESC(POINT32, PD_POINT32_FIELDS)
PD_RECORD_DESC(COLORICMSET, PD_COLORICMSET_FIELDS)
PD_RECORD_DESC(COLORGROUP, PD_COLORGROUP_FIELDS)
PD_RECORD_DESC(PTINFO, PD_PTINFO_FIELDS)
PD_RECORD_DESC(IMGSHIFTSIDE, PD_IMGSHIFTSIDE_FIELDS)
PD_RECORD_DESC(COVERMFP, PD_COVERMFP_FIELDS)
PD_RECORD_DESC(WMARKINFO, PD_WMARKINFO_FIELDS)
PD_RECORD_DESC(DATETIMEPAGENO, PD_DATETIMEPAGENO_FIELDS)
PD_RECORD_DESC(DATETIMEFORMAT, PD_DATETIMEFORMAT_FIELDS)
PD_RECORD_DESC(COLORMATCHMFP, PD_COLORMATCHMFP_FIELDS)
PD_RECORD_DESC(COLORBALANCEMFP, PD_COLORBALANCEMFP_FIELDS)
PD_RECORD_DESC(COLOROTHERSMFP, PD_COLOROTHERSMFP_FIELDS)
PD_RECORD_DESC(COLOREACHMFP, PD_COLOREACHMFP_FIELDS)
PD_RECORD_DESC(COLORETCMFP, PD_COLORETCMFP_FIELDS)
PD_RECORD_DESC(COLORADJUSTMFP, PD_COLORADJUSTMFP_FIELDS)
PD_RECORD_DESC(PROFINFO, PD_PROFINFO_FIELDS)
PD_RECORD_DESC(MSAUTHTEXT, PD_MSAUTHTEXT_FIELDS)
PD_RECORD_DESC(MSAUTHSHORT, PD_MSAUTHSHORT_FIELDS)
PD_RECORD_DESC(MSAUTHNUMTEXT, PD_MSAUTHNUMTEXT_FIELDS)
PD_RECORD_DESC(MSAUTHDATETIME, PD_MSAUTHDATETIME_FIELDS)
PD_RECORD_DESC(MSAUTHSELECT, PD_MSAUTHSELECT_FIELDS)
PD_RECORD_DESC(MSAUTHVALUE, PD_MSAUTHVALUE_FIELDS)
PD_RECORD_DESC(MSAUTHITEM, PD_MSAUTHITEM_FIELDS)
PD_RECORD_DESC(MSAUTHINPUT, PD_MSAUTHINPUT_FIELDS)
PD_RECORD_DESC(OEMDEV, PD_OEMDEV_FIELDS)
PD_RECORD_DESC(TRAYINFO, PD_TRAYINFO_FIELDS)
PD_RECORD_DESC(DEVOPTION, PD_DEVOPTION_FIELDS)
PD_RECORD_DESC(HTCHROMA, PD_HTCHROMA_FIELDS)
PD_RECORD_DESC(HTCOLORINFO, PD_HTCOLORINFO_FIELDS)
PD_RECORD_DESC(HTINFO, PD_HTINFO_FIELDS)
PD_RECORD_DESC(DEVDMODE, PD_DEVDMODE_FIELDS)

/* ---- walking a record ------------------------------------------------------
 * PdWalkFields calls visit once per leaf in record order: scalars, texts,
 * unions (one leaf for all their bytes) and arrays.  Records are entered and
 * arrays of records are entered element by element ("PTInfoEach[3].nValue");
 * scalar and text arrays whose field has a settings key are split into
 * elements ("SubTTFontName[4]", "bySubPrnFontIndex[4]"), other arrays
 * (reserved and enciphered bytes) are one leaf.  A leaf's rule is its own
 * row's inside those of the groups around it (PDKEYRULE::Inside): it has a
 * key when it and every group around it have one, and takes the group, use
 * and order of the outermost row that gives one.  The offset is from the
 * start of the walked record. */
struct PDFIELDLEAF {
    const char *pszName; /* full name, valid during the call */
    DWORD dwOffset;
    DWORD cbSize;
    BYTE byKind;
    WORD wCount;    /* elements in an unsplit array leaf, else 0 */
    PDKEYRULE rule; /* rule.Carried(): the leaf has a settings key */
};
typedef void (*PDFIELDVISIT)(void *ctx, const PDFIELDLEAF *leaf);

inline void PdWalkFieldsAt(const PDRECORDDESC *rec, DWORD base, const char *prefix, PDKEYRULE outer,
                           PDFIELDVISIT visit, void *ctx)
{
    for (DWORD i = 0; i < rec->nFields; i++) {
        const PDFIELDDESC &f = rec->pFields[i];
        const PDKEYRULE rule = f.rule.Inside(outer);
        const DWORD n = f.wCount ? f.wCount : 1;
        const DWORD cbElem = f.cbSize / n;
        const BOOL split = f.wCount && (f.pSub && f.byKind == PDFK_RECORD ? TRUE : f.rule.Carried());
        for (DWORD e = 0; e < (split ? n : 1); e++) {
            char name[192];
            if (split)
                snprintf(name, sizeof(name), "%s%s[%u]", prefix, f.pszName, (unsigned)e);
            else
                snprintf(name, sizeof(name), "%s%s", prefix, f.pszName);
            const DWORD off = base + f.dwOffset + (split ? e * cbElem : 0);
            if (f.pSub && f.byKind == PDFK_RECORD) {
                char inner[200];
                snprintf(inner, sizeof(inner), "%s.", name);
                PdWalkFieldsAt(f.pSub, off, inner, rule, visit, ctx);
            } else {
                PDFIELDLEAF leaf = {name, off, split ? cbElem : f.cbSize, f.byKind, (WORD)(split ? 0 : f.wCount),
                                    rule};
                visit(ctx, &leaf);
            }
        }
    }
}

inline void PdWalkFields(const PDRECORDDESC *rec, PDFIELDVISIT visit, void *ctx)
{
    PdWalkFieldsAt(rec, 0, "", PDK_EVERY, visit, ctx);
}

/* ---- a readable dump of a record's contents -------------------------------
 * One line per leaf: "name offset size value".  Integers are decimal (by
 * their kind and sign), a handle is 0 or "set", ANSI texts are quoted with
 * \xHH for bytes outside printable ASCII, UTF-16 texts are quoted with
 * \uHHHH for units outside printable ASCII, byte arrays and unions are hex,
 * other arrays are comma-separated.
 * A text followed by non-zero bytes after its terminator shows them as
 * " +hex".  Golden dumps of default records are written with it. */
inline void PdDumpHex(FILE *f, const BYTE *p, DWORD n)
{
    for (DWORD i = 0; i < n; i++) fprintf(f, "%02x", p[i]);
}

inline void PdDumpLeaf(FILE *f, const PDFIELDLEAF *l, const BYTE *base)
{
    const BYTE *p = base + l->dwOffset;
    fprintf(f, "%s %u %u ", l->pszName, (unsigned)l->dwOffset, (unsigned)l->cbSize);
    if (l->wCount && l->byKind == PDFK_BYTE) { /* raw bytes */
        PdDumpHex(f, p, l->cbSize);
        fputc('\n', f);
        return;
    }
    const DWORD n = l->wCount ? l->wCount : 1;
    const DWORD cbElem = l->cbSize / n;
    for (DWORD e = 0; e < n; e++, p += cbElem) {
        if (e) fputc(',', f);
        long long v = 0;
        switch (l->byKind) {
        case PDFK_BYTE: v = p[0]; break;
        case PDFK_CHAR: v = (signed char)p[0]; break;
        case PDFK_WORD: v = (unsigned)(p[0] | (p[1] << 8)); break;
        case PDFK_SHORT: v = (short)(p[0] | (p[1] << 8)); break;
        case PDFK_DWORD:
        case PDFK_LONG: {
            unsigned long u = (unsigned long)p[0] | ((unsigned long)p[1] << 8) | ((unsigned long)p[2] << 16) |
                              ((unsigned long)p[3] << 24);
            v = l->byKind == PDFK_LONG ? (long long)(int)(unsigned)u : (long long)u;
            break;
        }
        case PDFK_HANDLE: {
            BYTE any = 0;
            for (DWORD i = 0; i < cbElem; i++) any |= p[i];
            fputs(any ? "set" : "0", f);
            continue;
        }
        case PDFK_TEXTA:
        case PDFK_TEXTW: {
            const DWORD unit = l->byKind == PDFK_TEXTW ? 2 : 1;
            DWORD i = 0;
            fputc('"', f);
            for (; i + unit <= cbElem; i += unit) {
                unsigned c = unit == 2 ? (unsigned)(p[i] | (p[i + 1] << 8)) : p[i];
                if (!c) break;
                if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
                    fputc((int)c, f);
                else
                    fprintf(f, unit == 2 ? "\\u%04x" : "\\x%02x", c);
            }
            fputc('"', f);
            BYTE tail = 0;
            for (DWORD j = i; j < cbElem; j++) tail |= p[j];
            if (tail) {
                fputs(" +", f);
                PdDumpHex(f, p + i, cbElem - i);
            }
            continue;
        }
        default: PdDumpHex(f, p, cbElem); continue;
        }
        fprintf(f, "%lld", v);
    }
    fputc('\n', f);
}

inline void PdDumpRecord(FILE *f, const PDRECORDDESC *rec, const void *data)
{
    struct Ctx {
        FILE *f;
        const BYTE *base;
    } ctx = {f, static_cast<const BYTE *>(data)};
    PdWalkFields(
        rec,
        [](void *c, const PDFIELDLEAF *l) {
            const Ctx *x = static_cast<const Ctx *>(c);
            PdDumpLeaf(x->f, l, x->base);
        },
        &ctx);
}
