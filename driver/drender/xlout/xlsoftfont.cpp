// The job's soft-font list and the TrueType soft fonts: names, registration
// with reuse of the oldest slot, sent-character maps, the font header with
// its "GT" segment, collections, the format-4 cmap with its Shift-JIS and
// Wansung re-encoding, loca and glyf, composites and hmtx.
//
// A font file is outside input: before a font is sent as a soft font every
// table, loca entry, glyph and composite component that the download reads
// is checked against the file once (CheckTrueTypeFont); a font that fails
// goes out as bitmap glyphs instead.
#include "xltext.h"
#include <stdio.h>
#include <string.h>

namespace {

// Packs big-endian, so a tag compares directly with Be32 of a directory record: 'h', 'e', 'a', 'd'
// gives 0x68656164. The casts to BYTE keep a negative char from spreading its sign upwards.
inline DWORD Tag(char a, char b, char c, char d)
{
    return (DWORD)(BYTE)a << 24 | (DWORD)(BYTE)b << 16 | (DWORD)(BYTE)c << 8 | (BYTE)d;
}

// Also the order of the records in the "GT" directory, ascending by tag. DownloadSoftFontHeader
// has the count of six built into its arrays, its 96-byte directory and its data offset of 108.
const DWORD kGtTags[6] = {Tag('c', 'v', 't', ' '), Tag('f', 'p', 'g', 'm'), Tag('g', 'd', 'i', 'r'),
                          Tag('h', 'e', 'a', 'd'), Tag('m', 'a', 'x', 'p'), Tag('p', 'r', 'e', 'p')};

// Composite glyphs nest at most this deep (the format allows no cycle).
const int kMaxComponentDepth = 8;

WORD Be16(const BYTE *p) { return (WORD)(p[0] << 8 | p[1]); }
DWORD Be32(const BYTE *p) { return (DWORD)p[0] << 24 | (DWORD)p[1] << 16 | (DWORD)p[2] << 8 | p[3]; }
void PutBe16(BYTE *p, WORD v) { p[0] = (BYTE)(v >> 8); p[1] = (BYTE)v; }
void PutBe32(BYTE *p, DWORD v) { p[0] = (BYTE)(v >> 24); p[1] = (BYTE)(v >> 16); p[2] = (BYTE)(v >> 8); p[3] = (BYTE)v; }

// [at, at + n) lies inside a block of cb bytes.
bool Inside(DWORD at, DWORD n, DWORD cb) { return at <= cb && n <= cb - at; }

// The table directory of the face (its 12-byte offset table) and the number
// of its 16-byte records; NULL when it does not lie wholly inside the file.
const BYTE *Directory(const XLTTIMAGE *img, WORD *pn)
{
    *pn = 0;
    if (!img || !img->pb || !Inside(img->dwBase, 12, img->cb))
        return NULL;
    const BYTE *dir = img->pb + img->dwBase;
    WORD n = Be16(dir + 4);
    if (!Inside(img->dwBase + 12, 16u * n, img->cb))
        return NULL;
    *pn = n;
    return dir;
}

// A table of the font: its offset from the file start and length; false
// when absent or not wholly inside the file.
bool FindTable(const XLTTIMAGE *img, DWORD tag, DWORD *pAt, DWORD *pcb)
{
    *pAt = *pcb = 0;
    WORD n;
    const BYTE *dir = Directory(img, &n);
    if (!dir)
        return false;
    for (WORD i = 0; i < n; ++i) {
        const BYTE *rec = dir + 12 + 16u * i;
        if (Be32(rec) != tag)
            continue;
        DWORD at = Be32(rec + 8), cb = Be32(rec + 12);
        // The first record with the tag decides: when it points outside the file, no later record
        // of that tag is tried. The outputs are still 0 then, which DownloadSoftFontHeader uses as
        // its test for an absent table.
        if (!Inside(at, cb, img->cb))
            return false;
        *pAt = at;
        *pcb = cb;
        return true;
    }
    return false;
}

DWORD Round4(DWORD n) { return (n + 3) & ~3u; }

// ---- the list --------------------------------------------------------------------

SOFTFONTENTRY *Entries(XLENC *pe) { return (SOFTFONTENTRY *)pe->gs.pSoftFonts; }

// Frees memory only and tells the device nothing. The entry and its name stay, with a count of 0,
// so it can be filled again.
void FreeEntryFonts(SOFTFONTENTRY *e)
{
    for (WORD v = 0; v < e->cVariants; ++v)
        XlFreeMem(e->ppVariants[v]);
    XlFreeMem(e->ppVariants);
    e->ppVariants = NULL;
    e->cVariants = 0;
}

// Sends one removal for each variant, all under the entry's one name, and only then frees them,
// because freeing sets the count to 0. The name is left in place: FindOrAddSoftFont refills the
// same entry under it.
void RemoveEntryFonts(XLENC *pe, SOFTFONTENTRY *e)
{
    for (WORD v = 0; v < e->cVariants; ++v)
        XL_RemoveFont(pe, e->szFontName);
    // The device has no font of that name any more: the next text selects
    // its font again, even one sent again under the same name.
    if (e->cVariants && strncmp(e->szFontName, pe->gs.szFontName, sizeof pe->gs.szFontName) == 0) {
        memset(pe->gs.szFontName, 0, sizeof pe->gs.szFontName);
        pe->gs.dwTextState = 0;
    }
    FreeEntryFonts(e);
}

// The current font is a pair of indexes, not a pointer, so it stays valid when AddSoftFont moves
// the array to grow it. XL_SOFTFONT_NONE in both means that there is no current font.
void SetCurrent(XLENC *pe, WORD entry, WORD variant)
{
    pe->gs.sFoundFont = (SHORT)entry;
    pe->gs.sFoundGlyph = (SHORT)variant;
}

SOFTFONTVARIANT *CurrentVariant(XLENC *pe)
{
    SOFTFONTENTRY *list = Entries(pe);
    WORD e = (WORD)pe->gs.sFoundFont, v = (WORD)pe->gs.sFoundGlyph;
    if (!list || e == XL_SOFTFONT_NONE || e >= pe->gs.wSoftFontCount || v >= list[e].cVariants)
        return NULL;
    return list[e].ppVariants[v];
}

// dwKey tells the kinds apart: a bitmap font carries its identity, an outline font 0, which is
// what FindOrAddSoftFont looks for. The zero-filled block also starts the map of sent characters
// empty.
SOFTFONTVARIANT *NewVariant(DWORD dwKey, BYTE byStyle, BOOL bGlyphIndex)
{
    SOFTFONTVARIANT *v = (SOFTFONTVARIANT *)XlAllocMem(sizeof(SOFTFONTVARIANT), TRUE);
    if (v) {
        v->dwKey = dwKey;
        v->byStyle = byStyle;
        v->bGlyphIndex = bGlyphIndex ? 1 : 0;
    }
    return v;
}

// The room is worked out, not stored: the first block holds XL_SOFTFONT_INITIAL entries and each
// growth adds exactly one. After RemoveAllSoftFonts the array may be larger than this answer,
// which costs only an early reallocation.
WORD Capacity(XLENC *pe)
{
    return pe->gs.wSoftFontCount > XL_SOFTFONT_INITIAL ? pe->gs.wSoftFontCount : XL_SOFTFONT_INITIAL;
}

// ---- the download context -------------------------------------------------------------

TTDOWNLOADINFO *Context(FONTOBJ *pfo, bool make)
{
    if (!pfo)
        return NULL;
    TTDOWNLOADINFO *ti = (TTDOWNLOADINFO *)pfo->pvConsumer;
    if (!ti && make) {
        ti = (TTDOWNLOADINFO *)XlAllocMem(sizeof(TTDOWNLOADINFO), TRUE);
        pfo->pvConsumer = ti;
    }
    return ti;
}

// Nesting depth of a glyph's components (0 for a simple or empty glyph),
// or -1 when the glyph is not sound: its data out of glyf, a component
// record past its data, a component index at or above numGlyphs, or
// components nested deeper than the bound (which a cycle always is).
int GlyphDepth(const XLTTIMAGE *img, const TTDOWNLOADINFO *ti, WORD gi, int level);

// gi must be below wNumGlyphs; both callers test that first. A glyph ends where the next one
// starts, so entry gi + 1 is read too, and CheckFont requires one more loca entry than there are
// glyphs. The short format stores half offsets: entries 5 and 9 give bytes 10 to 18 of glyf. Equal
// entries are an empty glyph of length 0.
bool GlyphRange(const XLTTIMAGE *img, const TTDOWNLOADINFO *ti, WORD gi, DWORD *pAt, DWORD *pcb)
{
    const BYTE *loca = img->pb + ti->dwLocaAt;
    DWORD a, b;
    if (ti->wIndexToLocFormat == 0) {
        a = 2u * Be16(loca + 2u * gi);
        b = 2u * Be16(loca + 2u * gi + 2);
    } else {
        a = Be32(loca + 4u * gi);
        b = Be32(loca + 4u * gi + 4);
    }
    if (b < a || b > ti->cbGlyf)
        return false;
    *pAt = ti->dwGlyfAt + a;
    *pcb = b - a;
    return true;
}

// Walks the components of the composite glyph data pb (cb bytes): fn(index)
// for each; false when a record lies past the data.
template <class Fn>
bool WalkComponents(const BYTE *pb, DWORD cb, Fn fn)
{
    // Component records follow the 10-byte glyph header and vary in length with their flags. Flags
    // 0x0021 mean word arguments and a further record: 4 bytes of flags and index plus 4 of
    // arguments move at from 10 to 18, where the next record is read.
    DWORD at = 10;
    for (;;) {
        if (!Inside(at, 4, cb))
            return false;
        WORD flags = Be16(pb + at), index = Be16(pb + at + 2);
        at += 4;
        at += (flags & 0x0001) ? 4 : 2;                      // ARG_1_AND_2_ARE_WORDS
        if (flags & 0x0008)                                   // WE_HAVE_A_SCALE
            at += 2;
        else if (flags & 0x0040)                              // WE_HAVE_AN_X_AND_Y_SCALE
            at += 4;
        else if (flags & 0x0080)                              // WE_HAVE_A_TWO_BY_TWO
            at += 8;
        if (at > cb)
            return false;
        if (!fn(index))
            return false;
        if (!(flags & 0x0020))                                // MORE_COMPONENTS
            return true;
    }
}

int GlyphDepth(const XLTTIMAGE *img, const TTDOWNLOADINFO *ti, WORD gi, int level)
{
    // The level counts down from the glyph first asked for, while the result counts up from the
    // innermost component. A glyph that names itself is entered at levels 0 to 8 and refused at 9,
    // and the -1 then passes back through all of them.
    if (level > kMaxComponentDepth || gi >= ti->wNumGlyphs)
        return -1;
    DWORD at, cb;
    if (!GlyphRange(img, ti, gi, &at, &cb))
        return -1;
    if (cb == 0)
        return 0;
    // Data that is present must hold the whole 10-byte header, since SendGlyph reads xMin and xMax
    // from it without another check. The upper bound keeps the length within 16 bits.
    if (cb < 10 || cb > 0xFFFF - 8)
        return -1;
    const BYTE *pb = img->pb + at;
    if ((SHORT)Be16(pb) >= 0)
        return 0;
    int depth = 0;
    bool ok = WalkComponents(pb, cb, [&](WORD index) {
        int d = GlyphDepth(img, ti, index, level + 1);
        if (d < 0)
            return false;
        if (d + 1 > depth)
            depth = d + 1;
        return true;
    });
    return ok ? depth : -1;
}

// The first format-4 subtable of the cmap, copied; false when there is none
// or it does not lie inside the table.
bool TakeCmap(const XLTTIMAGE *img, TTDOWNLOADINFO *ti)
{
    DWORD at, cb;
    if (!FindTable(img, Tag('c', 'm', 'a', 'p'), &at, &cb) || cb < 4)
        return false;
    const BYTE *cmap = img->pb + at;
    WORD n = Be16(cmap + 2);
    if (!Inside(4, 8u * n, cb))
        return false;
    for (WORD i = 0; i < n; ++i) {
        const BYTE *rec = cmap + 4 + 8u * i;
        DWORD sub = Be32(rec + 4);
        if (!Inside(sub, 4, cb) || Be16(cmap + sub) != 4)
            continue;
        DWORD len = Be16(cmap + sub + 2);
        if (!Inside(sub, len, cb))
            return false;
        // This is twice the segment count. For 2 segments it is 4, and the arrays lie at 14
        // (endCount), 20 (startCount), 24 (idDelta) and 28 (idRangeOffset), ending at 32 = 16 + 4
        // * 4. TrueTypeGlyphIndex reads these arrays without checking them again.
        WORD segX2 = len >= 14 ? Be16(cmap + sub + 6) : 0;
        // endCount, a reserved word, startCount, idDelta and idRangeOffset.
        if (segX2 == 0 || (segX2 & 1) || 16u + 4u * segX2 > len)
            return false;
        BYTE *copy = (BYTE *)XlAllocMem(len, FALSE);
        if (!copy)
            return false;
        memcpy(copy, cmap + sub, len);
        XlFreeMem(ti->pCmap);
        ti->pCmap = copy;
        ti->cbCmap = len;
        ti->dwCmapAt = at;
        ti->wSegCountX2 = segX2;
        ti->wSegCount = segX2 / 2;
        ti->wEndCountAt = 14;
        ti->wStartCountAt = (WORD)(14 + segX2 + 2);
        ti->wIdDeltaAt = (WORD)(ti->wStartCountAt + segX2);
        ti->wEncodingId = Be16(rec + 2);
        return true;
    }
    return false;
}

// Fills ti while it checks, so the order matters: GlyphDepth needs the loca format, the glyph
// count and the places of loca and glyf before the walk over the glyphs. On false ti may be partly
// filled; DownloadTrueTypeGlyph then refuses it by dwChecked.
bool CheckFont(const XLTTIMAGE *img, TTDOWNLOADINFO *ti)
{
    DWORD at, cb;
    // Every table the directory lists lies inside the file.
    WORD nTables;
    const BYTE *dir = Directory(img, &nTables);
    if (!dir)
        return false;
    for (WORD i = 0; i < nTables; ++i) {
        const BYTE *rec = dir + 12 + 16u * i;
        if (!Inside(Be32(rec + 8), Be32(rec + 12), img->cb))
            return false;
    }
    // Each global table fits one header piece.
    for (DWORD tag : kGtTags)
        if (FindTable(img, tag, &at, &cb) && Round4(cb) > 0xFFFF)
            return false;
    if (!FindTable(img, Tag('h', 'e', 'a', 'd'), &at, &cb) || cb < 54)
        return false;
    ti->wIndexToLocFormat = Be16(img->pb + at + cb - 4);
    if (ti->wIndexToLocFormat > 1)
        return false;
    if (!FindTable(img, Tag('m', 'a', 'x', 'p'), &at, &cb) || cb < 6)
        return false;
    ti->wNumGlyphs = Be16(img->pb + at + 4);
    if (ti->wNumGlyphs == 0)
        return false;
    if (!FindTable(img, Tag('l', 'o', 'c', 'a'), &ti->dwLocaAt, &ti->cbLoca) ||
        ti->cbLoca / (ti->wIndexToLocFormat ? 4u : 2u) < (DWORD)ti->wNumGlyphs + 1)
        return false;
    if (!FindTable(img, Tag('g', 'l', 'y', 'f'), &ti->dwGlyfAt, &ti->cbGlyf))
        return false;
    ti->wNumberOfHMetrics = 0;
    ti->dwHmtxAt = 0;
    ti->cbHmtx = 0;
    // hmtx may be absent, and SendGlyph then uses the glyph's own box. When present it needs hhea,
    // which tells how many 4-byte records it holds.
    if (FindTable(img, Tag('h', 'm', 't', 'x'), &at, &cb)) {
        DWORD hheaAt, hheaCb;
        if (!FindTable(img, Tag('h', 'h', 'e', 'a'), &hheaAt, &hheaCb) || hheaCb < 36)
            return false;
        ti->wNumberOfHMetrics = Be16(img->pb + hheaAt + 34);
        if (4u * ti->wNumberOfHMetrics > cb)
            return false;
        ti->dwHmtxAt = at;
        ti->cbHmtx = cb;
    }
    for (DWORD gi = 0; gi < ti->wNumGlyphs; ++gi)
        if (GlyphDepth(img, ti, (WORD)gi, 0) < 0)
            return false;
    return TakeCmap(img, ti);
}

// The length goes out as a WORD, so a piece must not exceed 0xFFFF bytes. For the global tables
// CheckFont sees to that, measuring them with their padding. An empty piece is skipped.
void SendPiece(XLENC *pe, const BYTE *pb, DWORD cb)
{
    if (cb)
        XL_ReadFontHeader(pe, pb, (WORD)cb);
}

// One glyph as a character: header from hmtx (or the glyph's xMin and
// xMax), then its data; composites then send their components.
void SendGlyph(XLENC *pe, const XLTTIMAGE *img, const TTDOWNLOADINFO *ti, LPCSTR pszName, WORD code, WORD gi,
               BOOL bFirst, BOOL bComponent, int level)
{
    DWORD at, cb;
    if (gi >= ti->wNumGlyphs || level > kMaxComponentDepth || !GlyphRange(img, ti, gi, &at, &cb))
        return;
    XLTTCHAR tc;
    memset(&tc, 0, sizeof tc);
    tc.dwFirst = bFirst;
    tc.dwComponent = bComponent;
    tc.wGlyph = gi;
    const BYTE *pb = img->pb + at;
    if (cb) {
        // The glyph's box comes first and is replaced where hmtx has a record for the glyph;
        // components keep the box. The values are copied as bytes and stay in the file's byte
        // order.
        memcpy(tc.abLsb, pb + 2, 2);
        memcpy(tc.abAdvance, pb + 6, 2);
        if (!bComponent && ti->dwHmtxAt && gi < ti->wNumberOfHMetrics) {
            const BYTE *h = img->pb + ti->dwHmtxAt + 4u * gi;
            memcpy(tc.abAdvance, h, 2);
            memcpy(tc.abLsb, h + 2, 2);
        }
    }
    XL_ReadChar(pe, pszName, pb, cb, code, &tc, NULL, FALSE);
    // A composite only refers to its parts by index, so they are sent as well, with 0xFFFF in
    // place of a character code. Nothing here remembers them: a part used by two glyphs is passed
    // on twice.
    if (cb && (SHORT)Be16(pb) < 0) {
        WalkComponents(pb, cb, [&](WORD index) {
            SendGlyph(pe, img, ti, pszName, 0xFFFF, index, FALSE, TRUE, level + 1);
            return true;
        });
    }
}

}  // namespace

// ---- the list ------------------------------------------------------------------------

BOOL XL_NewSoftFontList(XLGSCACHE *gs)
{
    XL_DropSoftFontList(gs);
    gs->pSoftFonts = XlAllocMem(XL_SOFTFONT_INITIAL * sizeof(SOFTFONTENTRY), TRUE);
    gs->dwTextState = 0;
    memset(gs->szFontName, 0, sizeof gs->szFontName);
    return gs->pSoftFonts != NULL;
}

// Frees memory only and writes nothing to the output; RemoveAllSoftFonts is the one that removes
// the fonts from the device and keeps the array for those that follow.
void XL_DropSoftFontList(XLGSCACHE *gs)
{
    SOFTFONTENTRY *list = (SOFTFONTENTRY *)gs->pSoftFonts;
    if (list) {
        for (WORD i = 0; i < gs->wSoftFontCount; ++i)
            FreeEntryFonts(&list[i]);
        XlFreeMem(list);
    }
    gs->pSoftFonts = NULL;
    gs->wSoftFontCount = 0;
    gs->wSoftFontNext = 0;
    gs->sFoundFont = (SHORT)XL_SOFTFONT_NONE;
    gs->sFoundGlyph = (SHORT)XL_SOFTFONT_NONE;
}

BOOL XL_CreateSoftFontList(XLENC *pe)
{
    return XL_NewSoftFontList(&pe->gs);
}

void XL_FreeSoftFontList(XLENC *pe)
{
    XL_DropSoftFontList(&pe->gs);
}

BOOL RemoveAllSoftFonts(XLENC *pe)
{
    SOFTFONTENTRY *list = Entries(pe);
    if (list) {
        for (WORD i = 0; i < pe->gs.wSoftFontCount; ++i) {
            RemoveEntryFonts(pe, &list[i]);
            memset(&list[i], 0, sizeof list[i]);
        }
    }
    pe->gs.wSoftFontCount = 0;
    pe->gs.wSoftFontNext = 0;
    SetCurrent(pe, XL_SOFTFONT_NONE, XL_SOFTFONT_NONE);
    pe->gs.dwTextState = 0;
    memset(pe->gs.szFontName, 0, sizeof pe->gs.szFontName);
    return XL_EncOk(pe);
}

BOOL BuildSoftFontName(DWORD dwIdentity, LPCSTR pszFamily, CHAR (*pszOut)[64])
{
    // The identity is printed signed: 123 with family "Sans" gives BP00000123Sans, and 0xFFFFFFFF
    // gives BP-0000001Sans. The name is cut to 63 characters, so long families that differ only
    // after the cut share one name.
    snprintf(*pszOut, sizeof *pszOut, "BP%08ld%s", (long)(LONG)dwIdentity, pszFamily ? pszFamily : "");
    return TRUE;
}

// Puts a font in the list and makes it current; its header is not sent here. All memory is taken
// before an old font is given up, so a failed allocation leaves the fonts in the list as they
// were. wEntry selects a further variant of that entry, XL_SOFTFONT_NONE a new entry.
BOOL AddSoftFont(XLENC *pe, LPCSTR pszFamily, DWORD cbFamily, DWORD dwIdentity, BYTE byStyle, BOOL bGlyphIndex,
                 WORD wEntry, BOOL bBitmap)
{
    SOFTFONTENTRY *list = Entries(pe);
    if (!list)
        return FALSE;
    SOFTFONTVARIANT *v = NewVariant(bBitmap ? dwIdentity : 0, byStyle, bGlyphIndex);
    if (!v)
        return FALSE;
    if (wEntry != XL_SOFTFONT_NONE) {
        // A further variant of an existing entry.
        if (wEntry >= pe->gs.wSoftFontCount) {
            XlFreeMem(v);
            return FALSE;
        }
        SOFTFONTENTRY *e = &list[wEntry];
        SOFTFONTVARIANT **arr = (SOFTFONTVARIANT **)XlAllocMem((e->cVariants + 1u) * sizeof(*arr), TRUE);
        if (!arr) {
            XlFreeMem(v);
            return FALSE;
        }
        if (e->cVariants)
            memcpy(arr, e->ppVariants, e->cVariants * sizeof(*arr));
        arr[e->cVariants] = v;
        XlFreeMem(e->ppVariants);
        e->ppVariants = arr;
        ++e->cVariants;
        SetCurrent(pe, wEntry, (WORD)(e->cVariants - 1));
        return TRUE;
    }
    SOFTFONTVARIANT **arr = (SOFTFONTVARIANT **)XlAllocMem(sizeof(*arr), TRUE);
    if (!arr) {
        XlFreeMem(v);
        return FALSE;
    }
    WORD count = pe->gs.wSoftFontCount;
    if (count < XL_SOFTFONT_MAX && count >= Capacity(pe)) {
        // Beyond the first 20 the array grows one entry at a time.
        SOFTFONTENTRY *bigger = (SOFTFONTENTRY *)XlAllocMem((count + 1u) * sizeof(SOFTFONTENTRY), TRUE);
        if (!bigger) {
            XlFreeMem(arr);
            XlFreeMem(v);
            return FALSE;
        }
        memcpy(bigger, list, count * sizeof(SOFTFONTENTRY));
        XlFreeMem(list);
        pe->gs.pSoftFonts = list = bigger;
    }
    // Until the list is full wSoftFontNext equals the count, so this is the first unused slot.
    // From then on it goes round: with XL_SOFTFONT_MAX entries the next font takes slot 0, the one
    // after it slot 1.
    WORD slot = pe->gs.wSoftFontNext;
    if (slot >= XL_SOFTFONT_MAX)
        slot = 0;
    SOFTFONTENTRY *e = &list[slot];
    if (count >= XL_SOFTFONT_MAX)
        RemoveEntryFonts(pe, e);   // the oldest slot is reused
    memset(e, 0, sizeof *e);
    CHAR name[64];
    CHAR family[64];
    DWORD n = 0;
    while (pszFamily && n < cbFamily && n < sizeof family - 1 && pszFamily[n])
        ++n;
    memcpy(family, pszFamily, n);
    family[n] = 0;
    BuildSoftFontName(dwIdentity, family, &name);
    memcpy(e->szFontName, name, sizeof e->szFontName);
    e->ppVariants = arr;
    arr[0] = v;
    e->cVariants = 1;
    if (count < XL_SOFTFONT_MAX)
        pe->gs.wSoftFontCount = (WORD)(count + 1);
    SetCurrent(pe, slot, 0);
    pe->gs.wSoftFontNext = (WORD)(slot + 1 == XL_SOFTFONT_MAX ? 0 : slot + 1);
    return TRUE;
}

// TRUE means that the font was already listed and is now current. FALSE has two meanings, told
// apart by the current font: either a new variant is current and its header has still to be sent,
// or XL_SOFTFONT_NONE is current because there was no list or no memory.
BOOL FindOrAddSoftFont(XLENC *pe, LPCSTR pszFamily, DWORD cbFamily, DWORD dwIdentity, BYTE byStyle,
                       BOOL bGlyphIndex, BOOL bBitmap)
{
    SOFTFONTENTRY *list = Entries(pe);
    if (!list) {
        SetCurrent(pe, XL_SOFTFONT_NONE, XL_SOFTFONT_NONE);
        return FALSE;
    }
    CHAR family[64];
    DWORD n = 0;
    while (pszFamily && n < cbFamily && n < sizeof family - 1 && pszFamily[n])
        ++n;
    memcpy(family, pszFamily, n);
    family[n] = 0;
    CHAR name[64];
    BuildSoftFontName(dwIdentity, family, &name);
    WORD sameName = XL_SOFTFONT_NONE;
    for (WORD i = 0; i < pe->gs.wSoftFontCount; ++i) {
        SOFTFONTENTRY *e = &list[i];
        if (strncmp(e->szFontName, name, sizeof name) != 0)
            continue;
        if (bBitmap) {
            // Bitmap fonts stand side by side as variants of one entry, found by key; a missing
            // key is added to the entry that already bears the name.
            for (WORD v = 0; v < e->cVariants; ++v) {
                if (e->ppVariants[v]->dwKey == dwIdentity) {
                    SetCurrent(pe, i, v);
                    return TRUE;
                }
            }
            if (!AddSoftFont(pe, family, sizeof family, dwIdentity, byStyle, bGlyphIndex, i, TRUE))
                SetCurrent(pe, XL_SOFTFONT_NONE, XL_SOFTFONT_NONE);
            return FALSE;
        }
        // Outline fonts: the entry's first outline variant decides.
        for (WORD v = 0; v < e->cVariants; ++v) {
            SOFTFONTVARIANT *var = e->ppVariants[v];
            if (var->dwKey != 0)
                continue;
            if (var->byStyle == byStyle && var->bGlyphIndex == (bGlyphIndex ? 1u : 0u)) {
                SetCurrent(pe, i, v);
                return TRUE;
            }
            break;
        }
        if (sameName == XL_SOFTFONT_NONE)
            sameName = i;
    }
    if (!bBitmap && sameName != XL_SOFTFONT_NONE) {
        // The same name for another style or kind of text: the printer
        // keeps one font a name, so the font already there is removed and
        // its entry holds the new one.
        SOFTFONTENTRY *e = &list[sameName];
        // The removal comes before the allocations. If they fail, the entry keeps its name with no
        // variants, and a later call finds that name, has nothing to remove and fills the entry
        // again. wSoftFontNext does not move, so the order of reuse is unchanged.
        RemoveEntryFonts(pe, e);
        SOFTFONTVARIANT **arr = (SOFTFONTVARIANT **)XlAllocMem(sizeof(*arr), TRUE);
        SOFTFONTVARIANT *v = arr ? NewVariant(0, byStyle, bGlyphIndex) : NULL;
        if (!v) {
            XlFreeMem(arr);
            SetCurrent(pe, XL_SOFTFONT_NONE, XL_SOFTFONT_NONE);
            return FALSE;
        }
        arr[0] = v;
        e->ppVariants = arr;
        e->cVariants = 1;
        SetCurrent(pe, sameName, 0);
        return FALSE;
    }
    if (!AddSoftFont(pe, family, sizeof family, dwIdentity, byStyle, bGlyphIndex, XL_SOFTFONT_NONE, bBitmap))
        SetCurrent(pe, XL_SOFTFONT_NONE, XL_SOFTFONT_NONE);
    return FALSE;
}

BOOL TestAndMarkGlyphSent(XLENC *pe, WCHAR c)
{
    SOFTFONTVARIANT *v = CurrentVariant(pe);
    if (!v)
        return FALSE;
    // One bit for each character, highest bit first: 0x41 is 65, so word 2 and bit 0x40000000. The
    // map belongs to the current variant, so FindOrAddSoftFont has to come first. The bit is set
    // before the glyph goes out; a caller that gets FALSE must send it now.
    DWORD bit = 0x80000000u >> (c % 32);
    if (v->adwSent[c / 32] & bit)
        return TRUE;
    v->adwSent[c / 32] |= bit;
    return FALSE;
}

LPCSTR XL_CurrentSoftFontName(XLENC *pe)
{
    // The pointer leads into the array itself, so it holds only until the list grows, is freed or
    // reuses the slot.
    SOFTFONTENTRY *list = Entries(pe);
    WORD e = (WORD)pe->gs.sFoundFont;
    if (!list || e == XL_SOFTFONT_NONE || e >= pe->gs.wSoftFontCount)
        return NULL;
    return list[e].szFontName;
}

// ---- TrueType ------------------------------------------------------------------------------

void XL_FreeFontContext(FONTOBJ *pfo)
{
    TTDOWNLOADINFO *ti = Context(pfo, false);
    if (!ti)
        return;
    XlFreeMem(ti->pCmap);
    XlFreeMem(ti);
    pfo->pvConsumer = NULL;
}

// Without pOut this only asks for the length. With it, cbCopy bytes from dwOffset are copied, but
// the answer is still the length of the whole table; 0 means an absent table or a range beyond its
// end.
DWORD GetTrueTypeTable(const XLTTIMAGE *pimg, DWORD tag, DWORD dwOffset, BYTE *pOut, DWORD cbCopy)
{
    DWORD at, cb;
    if (!FindTable(pimg, tag, &at, &cb))
        return 0;
    if (pOut) {
        if (!Inside(dwOffset, cbCopy, cb))
            return 0;
        memcpy(pOut, pimg->pb + at + dwOffset, cbCopy);
    }
    return cb;
}

// Each table is rounded up by itself because it is sent padded to 4 bytes. The sum goes into the
// length of the "GT" segment and must match what DownloadSoftFontHeader sends.
DWORD GetGtTablesSize(const XLTTIMAGE *pimg)
{
    DWORD t = 0;
    for (DWORD tag : kGtTags)
        t += Round4(GetTrueTypeTable(pimg, tag, 0, NULL, 0));
    return t;
}

// The answer is an offset from the start of the file, as dwBase of an XLTTIMAGE is. A file that is
// no collection gives 0; a collection where no face matches, or no family name is known, gives its
// first face.
DWORD FindTtcFontOffset(FONTOBJ *pfo, const BYTE *pb, DWORD cb)
{
    if (!pb || cb < 12 || Be32(pb) != Tag('t', 't', 'c', 'f'))
        return 0;
    DWORD n = Be32(pb + 8);
    // The limit on n also catches a product that wraps: 0x40000000 faces would make 4 * n zero,
    // which Inside accepts.
    if (n == 0 || !Inside(12, 4 * n, cb) || n > 0xFFFF)
        return 0;
    IFIMETRICS *ifi = FONTOBJ_pifi(pfo);
    const WCHAR *family = NULL;
    BYTE charset = 0;
    if (ifi) {
        family = (const WCHAR *)((const BYTE *)ifi + ifi->dpwszFamilyName);
        charset = ifi->jWinCharSet;
    }
    for (DWORD f = 0; family && f < n; ++f) {
        XLTTIMAGE img = {pb, cb, Be32(pb + 12 + 4 * f)};
        DWORD at, len;
        if (!FindTable(&img, Tag('n', 'a', 'm', 'e'), &at, &len) || len < 6)
            continue;
        const BYTE *name = pb + at;
        WORD count = Be16(name + 2), strings = Be16(name + 4);
        if (!Inside(6, 12u * count, len))
            continue;
        for (WORD r = 0; r < count; ++r) {
            const BYTE *rec = name + 6 + 12u * r;
            WORD platform = Be16(rec), encoding = Be16(rec + 2), lang = Be16(rec + 4), id = Be16(rec + 6);
            if (platform != 3 || encoding != 1 || id != 1)
                continue;
            bool fits;
            switch (lang) {
            case 0x409: case 0x809: fits = charset == ANSI_CHARSET; break;
            case 0x411: fits = charset == SHIFTJIS_CHARSET; break;
            case 0x804: case 0x1004: fits = charset == GB2312_CHARSET; break;
            case 0x404: case 0xC04: case 0x1404: fits = charset == CHINESEBIG5_CHARSET; break;
            // Korean names fit the Hangul charset (129), the one Korean
            // fonts are realised with; the Johab charset (130) is not seen.
            case 0x412: fits = charset == HANGUL_CHARSET; break;
            case 0x40D: fits = charset == HEBREW_CHARSET; break;
            case 0x419: fits = charset == RUSSIAN_CHARSET; break;
            case 0x3801: fits = charset == ARABIC_CHARSET; break;
            case 0x40C: case 0x407: case 0x410: case 0xC0A: case 0x405: case 0x40E: case 0x415: case 0x816:
            case 0x41B: case 0x406: case 0x41D: case 0x40B: case 0x814: case 0x413: case 0x418:
                fits = true;
                break;
            default: fits = false; break;
            }
            if (!fits)
                continue;
            // Compared up to the record's length, at most 64 bytes.
            WORD nb = Be16(rec + 8), off = Be16(rec + 10);
            if (nb > 64)
                nb = 64;
            if (!Inside((DWORD)strings + off, nb, len))
                break;
            const BYTE *s = name + strings + off;
            bool same = true;
            for (WORD k = 0; k + 1 < nb && same; k += 2)
                same = family[k / 2] == Be16(s + k);
            if (same)
                return img.dwBase;
            // Only the first record that fits is compared; when it differs, the search goes on
            // with the next face, not the next record.
            break;
        }
    }
    DWORD first = Be32(pb + 12);
    return first < cb ? first : 0;
}

BOOL CheckTrueTypeFont(FONTOBJ *pfo, const XLTTIMAGE *pimg)
{
    TTDOWNLOADINFO *ti = Context(pfo, true);
    if (!ti || !pimg || !pimg->pb)
        return FALSE;
    // The verdict is kept, failure (2) as well as success (1), because CheckFont walks the
    // components of every glyph. A context describes one face, so another dwBase is checked anew.
    if (ti->dwChecked && ti->dwFileBase == pimg->dwBase)
        return ti->dwChecked == 1;
    ti->dwFileBase = pimg->dwBase;
    ti->bReady = 0;
    ti->dwChecked = CheckFont(pimg, ti) ? 1 : 2;
    if (ti->dwChecked == 1)
        ti->bReady = 1;
    return ti->dwChecked == 1;
}

// Writes the header from the begin operator to the end operator. In between go 8 fixed bytes and
// the segments, each a 2-byte tag and a 4-byte length before its data, closed by tag 0xFFFF with
// length 0. The pieces are not checked one by one: the sink keeps the first error, and the last
// operator answers for all.
BOOL DownloadSoftFontHeader(XLENC *pe, FONTOBJ *pfo, LPCSTR pszName, const XLTTIMAGE *pimg, BOOL bBitmap)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUByteArray(&q, (const BYTE *)pszName, (WORD)strnlen(pszName, 63));
    XlSeqAttr(&q, XLA_FontName);
    XlSeqUByte(&q, 0);
    XlSeqAttr(&q, XLA_FontFormat);
    XlSeqOp(&q, XLOP_BeginFontHeader);
    XlSeqFlush(&q);

    BYTE head[8] = {0, 0, 0, 0, (BYTE)(bBitmap ? 0xFE : 1), 0, 4, 0};
    SendPiece(pe, head, sizeof head);
    if (bBitmap) {
        BYTE br[10] = {'B', 'R', 0, 0, 0, 4};
        PutBe16(br + 6, (WORD)pe->dwResX);
        PutBe16(br + 8, (WORD)pe->dwResY);
        SendPiece(pe, br, sizeof br);
    } else if (pimg && pimg->pb) {
        DWORD t = GetGtTablesSize(pimg);
        if (t) {
            BYTE gt[6] = {'G', 'T'};
            PutBe32(gt + 2, 108 + t);
            SendPiece(pe, gt, sizeof gt);
            // Offset table: the font's version and entrySelector, six
            // tables, searchRange 96, rangeShift 0.
            BYTE ot[12] = {0};
            const BYTE *font = pimg->pb + pimg->dwBase;
            memcpy(ot, font, 4);
            PutBe16(ot + 4, 6);
            PutBe16(ot + 6, 96);
            memcpy(ot + 8, font + 8, 2);
            SendPiece(pe, ot, sizeof ot);
            BYTE dir[96] = {0};
            // Offsets count from the start of the offset table, so data begins at 12 + 6 * 16 =
            // 108. Records hold true lengths while at moves by padded ones: a first table of 10
            // bytes is entered as 108 and 10, and the next starts at 120. The loop that sends the
            // data must keep this order and padding.
            DWORD at = 108, tableAt[6], len[6];
            for (int i = 0; i < 6; ++i) {
                FindTable(pimg, kGtTags[i], &tableAt[i], &len[i]);
                BYTE *rec = dir + 16 * i;
                PutBe32(rec, kGtTags[i]);
                if (len[i]) {
                    PutBe32(rec + 8, at);
                    PutBe32(rec + 12, len[i]);
                    at += Round4(len[i]);
                }
            }
            SendPiece(pe, dir, sizeof dir);
            for (int i = 0; i < 6; ++i) {
                if (!len[i])
                    continue;
                DWORD n = Round4(len[i]);
                if (Inside(tableAt[i], n, pimg->cb)) {
                    // Padded with the bytes that follow the table in the file.
                    SendPiece(pe, pimg->pb + tableAt[i], n);
                } else {
                    // A table at the very end of the file: padded with zeros.
                    BYTE tail[0x10000];
                    // The buffer relies on CheckFont's bound on padded table lengths, so the
                    // header is to be sent only for a font that passed CheckTrueTypeFont.
                    memcpy(tail, pimg->pb + tableAt[i], len[i]);
                    memset(tail + len[i], 0, n - len[i]);
                    SendPiece(pe, tail, n);
                }
            }
        }
    }
    if (!bBitmap) {
        static const BYTE gc[12] = {'G', 'C', 0, 0, 0, 6, 0, 0, 0xFF, 0xFF, 0, 0};
        SendPiece(pe, gc, sizeof gc);
    }
    static const BYTE nul[6] = {0xFF, 0xFF, 0, 0, 0, 0};
    SendPiece(pe, nul, sizeof nul);
    return XL_WriteOperator(pe, XLOP_EndFontHeader);
}

WORD TrueTypeGlyphIndex(TTDOWNLOADINFO *ti, WCHAR c)
{
    if (!ti || !ti->pCmap)
        return 0;
    DWORD code = c;
    if (c >= 0x7F && (ti->wEncodingId == 2 || ti->wEncodingId == 5)) {
        // Shift-JIS or Wansung subtables are indexed by the character's code.
        char mb[4] = {0};
        BOOL usedDefault = FALSE;
        UINT cp = ti->wEncodingId == 2 ? 932 : CP_ACP;
        int n = WideCharToMultiByte(cp, 0, &c, 1, mb, sizeof mb, NULL, &usedDefault);
        // A character the code page cannot hold has no code here: the
        // font's default glyph stands for it, never the '?' of the
        // conversion.
        if (usedDefault)
            return 0;
        // U+3042 becomes the bytes 0x82 and 0xA0 in code page 932 and is looked up as 0x82A0.
        if (n == 1)
            code = (BYTE)mb[0];
        else if (n == 2)
            code = (DWORD)(BYTE)mb[0] << 8 | (BYTE)mb[1];
        else
            return 0;
    }
    const BYTE *p = ti->pCmap;
    DWORD cb = ti->cbCmap;
    DWORD rangeAt = (DWORD)ti->wIdDeltaAt + ti->wSegCountX2;
    for (WORD i = 0; i < ti->wSegCount; ++i) {
        WORD end = Be16(p + ti->wEndCountAt + 2u * i);
        WORD start = Be16(p + ti->wStartCountAt + 2u * i);
        if (code < start || code > end)
            continue;
        WORD delta = Be16(p + ti->wIdDeltaAt + 2u * i);
        WORD ro = Be16(p + rangeAt + 2u * i);
        // The sum is taken modulo 65536: code 0x41 with delta 0xFFE3 gives glyph 0x24.
        if (ro == 0)
            return (WORD)(code + delta);
        // The range offset counts from its own place in the idRangeOffset array. With 2 segments
        // that array is at 28; for segment 0 starting at 0x41 with offset 4, code 0x43 is read at
        // 28 + 4 + 2 * 2 = 36. TakeCmap did not check this position, so it is checked here.
        DWORD at = rangeAt + 2u * i + ro + 2u * (code - start);
        if (!Inside(at, 2, cb))
            return 0;
        WORD g = Be16(p + at);
        return g ? (WORD)(g + delta) : 0;
    }
    return 0;
}

BOOL DownloadTrueTypeGlyph(XLENC *pe, FONTOBJ *pfo, LPCSTR pszName, WCHAR c, WORD hg, BOOL bFirst,
                           const XLTTIMAGE *pimg, BOOL bGlyphIndex)
{
    TTDOWNLOADINFO *ti = Context(pfo, false);
    // CheckTrueTypeFont must have passed for this font object before; no context is made here, and
    // without one nothing is sent.
    if (!ti || ti->dwChecked != 1 || !pimg || !pimg->pb)
        return FALSE;
    WORD gi = bGlyphIndex ? (WORD)c : TrueTypeGlyphIndex(ti, c);
    // hg stands in when the lookup gives glyph 0, but the character still goes out under code c.
    // An index beyond the font's glyphs sends nothing and is not an error.
    if (gi == 0)
        gi = hg;
    if (gi >= ti->wNumGlyphs)
        return XL_EncOk(pe);
    SendGlyph(pe, pimg, ti, pszName, (WORD)c, gi, bFirst, FALSE, 0);
    return XL_EncOk(pe);
}
