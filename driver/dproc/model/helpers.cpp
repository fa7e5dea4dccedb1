// Common helpers of PDUIPROC.
#include "pdbase.h"
#include "feature/localepaper.h"
#include "model/helpers.h"
#include "model/jobfacts.h"
#include "model/uistart.h"
#include "model/uitexts.h"
#include "pdmodule.h"
#include "system/prnquery.h"
#include "pdtext.h"
#include <string.h>

namespace {

// The whole part is scaled and the fraction digits are added to it: "12.3" with two positions
// gives 12 * 100 + 30 = 1230. nScale must be 10 to the power nFraction. Null or a text without
// digits gives 0.
LONG StrToFixed(const WCHAR *p, int nFraction, LONG nScale)
{
    if (!p)
        return 0;
    while (*p == ' ')
        p++;
    // The sign is kept apart and applied last, because a whole part of 0 could not carry it in
    // "-0.05".
    BOOL neg = FALSE;
    if (*p == '-' || *p == '+')
        neg = *p++ == '-';
    long long whole = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        if (whole < 0x7FFFFFFF)
            whole = whole * 10 + (*p - '0');
    long long frac = 0;
    if (*p == '.') {
        p++;
        // Each position counts; a terminator stops the reading, not the
        // counting.
        for (int i = 0; i < nFraction; i++) {
            frac *= 10;
            // A character that is no digit counts as 0 but uses its position, so "1.a5" with two
            // positions gives 105.
            if (*p >= '0' && *p <= '9')
                frac += *p - '0';
            if (*p)
                p++;
        }
    }
    long long v = whole * nScale + frac;
    if (v > 0x7FFFFFFF)
        v = 0x7FFFFFFF;
    return (LONG)(neg ? -v : v);
}

// nScale must be 10 to the power nDigits, or the remainder does not fit its zero-padded field.
WCHAR *FixedToStr(LONG nValue, int nDigits, LONG nScale, WCHAR *pszOut, int cchMax)
{
    if (!pszOut || cchMax <= 0)
        return pszOut;
    // The magnitude is taken in 64 bits because the lowest LONG has no positive counterpart in 32.
    long long m = nValue < 0 ? -(long long)nValue : nValue;
    WCHAR fmt[16], text[48];
    // The first call only builds the format: two digits give "%d.%02d", and -5 with scale 100 then
    // becomes "-0.05". The minus is part of the format since the whole part 0 would not show it.
    wsprintfW(fmt, nValue < 0 ? WSTR("-%%d.%%0%dd") : WSTR("%%d.%%0%dd"), nDigits);
    wsprintfW(text, fmt, (int)(m / nScale), (int)(m % nScale));
    lstrcpynW(pszOut, text, cchMax);
    return pszOut;
}

// The language-tag table, searched in order; ids compare whole.
const struct {
    LONG id;
    const WCHAR *tag;
} kLangTags[] = {
    {0x0009, WSTR("EN")},    {0x0409, WSTR("EN-US")}, {0x0809, WSTR("EN-GB")}, {0x000c, WSTR("FR")},
    {0x0007, WSTR("DE")},    {0x0010, WSTR("IT")},    {0x000a, WSTR("ES")},    {0x0011, WSTR("JA")},
    {0x0804, WSTR("ZH-CN")}, {0x0404, WSTR("ZH-TW")}, {0x0012, WSTR("KO")},    {0x0005, WSTR("CS")},
    {0x000d, WSTR("HE")},    {0x000e, WSTR("HU")},    {0x0015, WSTR("PL")},    {0x0016, WSTR("PT")},
    {0x0019, WSTR("RU")},    {0x001b, WSTR("SK")},    {0x0001, WSTR("AR")},    {0x0006, WSTR("DA")},
    {0x001d, WSTR("SV")},    {0x000b, WSTR("FI")},    {0x0014, WSTR("NO")},    {0x0013, WSTR("NL")},
    {0x0018, WSTR("RO")},    {0x001f, WSTR("TR")},    {0x0008, WSTR("EL")},    {0x0027, WSTR("LT")},
    {0x0025, WSTR("ET")},    {0x0026, WSTR("LV")},    {0x0024, WSTR("SL")},    {0x0022, WSTR("UK")},
    {0x001a, WSTR("HR")},    {0x003e, WSTR("MS")},    {0x0021, WSTR("ID")},    {0x001e, WSTR("TH")},
    {0x002a, WSTR("VI")},    {0x0020, WSTR("UR")},    {0x0039, WSTR("HI")},    {0x0050, WSTR("MN")},
    {0x0036, WSTR("AF")},    {0x0003, WSTR("CA")},    {0x0029, WSTR("FA")},    {0x0023, WSTR("BE")},
    {0x0002, WSTR("BG")},    {0x003a, WSTR("MT")},
};

} // namespace

namespace {

// The end of a text never matches, as the loop stops before comparing with the set's own
// terminator.
BOOL IsOneOf(WCHAR c, const char *pszSet)
{
    for (; *pszSet; pszSet++)
        if (c == (WCHAR)(unsigned char)*pszSet)
            return TRUE;
    return FALSE;
}

} // namespace

// With size "l" and type "d", "%-5ld %%" passes, while "%s" is refused unless s is among the
// unsized types. A "*" width is not skipped, so it is tested as the type and refused unless
// listed. A text without conversions passes.
BOOL FormatTakesOnly(const WCHAR *p, const char *pszSizes, const char *pszTypes, const char *pszUnsizedTypes)
{
    int n = 0;
    while (*p) {
        if (*p++ != '%')
            continue;
        if (*p == '%') {
            p++;
            continue;
        }
        while (*p == '-' || *p == '0' || *p == '#')
            p++;
        while (*p >= '0' && *p <= '9')
            p++;
        if (*p == '.') {
            p++;
            while (*p >= '0' && *p <= '9')
                p++;
        }
        BOOL sized = IsOneOf(*p, pszSizes);
        if (sized)
            p++;
        WCHAR t = *p;
        // A text that ends inside a conversion is refused, which also keeps the pointer from
        // stepping past the terminator.
        if (!t)
            return FALSE;
        p++;
        BOOL ok = IsOneOf(t, pszTypes) || (!sized && IsOneOf(t, pszUnsizedTypes));
        // The fifth conversion is refused even when its type is allowed.
        if (!ok || ++n > 4)
            return FALSE;
    }
    return TRUE;
}

LONG StrToFixed2(const WCHAR *pszText)
{
    return StrToFixed(pszText, 2, 100);
}

LONG StrToFixed3(const WCHAR *pszText)
{
    return StrToFixed(pszText, 3, 1000);
}

WCHAR *Fixed1ToStr(LONG nValue, WCHAR *pszOut, int cchMax)
{
    return FixedToStr(nValue, 1, 10, pszOut, cchMax);
}

WCHAR *Fixed2ToStr(LONG nValue, WCHAR *pszOut, int cchMax)
{
    return FixedToStr(nValue, 2, 100, pszOut, cchMax);
}

WCHAR *Fixed3ToStr(LONG nValue, WCHAR *pszOut, int cchMax)
{
    return FixedToStr(nValue, 3, 1000, pszOut, cchMax);
}

// The minus sign counts as a character: -100 and 99 give 4.
int GetMaxDigits(int a, int b)
{
    WCHAR ta[16], tb[16];
    int na = wsprintfW(ta, WSTR("%d"), a), nb = wsprintfW(tb, WSTR("%d"), b);
    return na > nb ? na : nb;
}

// The text is cut in place, so "12a3" becomes "12" and the answer is 2; a null text answers 0.
int CutNumericText(WCHAR *pszText, BOOL bAllowMinus, BOOL bAllowPoint)
{
    if (!pszText)
        return 0;
    int i = 0;
    for (; pszText[i]; i++) {
        WCHAR c = pszText[i];
        if (!((c >= '0' && c <= '9') || (bAllowMinus && c == '-') || (bAllowPoint && c == '.')))
            break;
    }
    pszText[i] = 0;
    return i;
}

WCHAR *LocalStrDup(const WCHAR *s)
{
    if (!s)
        return NULL;
    size_t n = PdTextLen(s, 0x3FFFFFFF);
    // LPTR zero-fills the block, and that fill is the copy's terminator. The caller releases it
    // with LocalFree.
    WCHAR *copy = (WCHAR *)LocalAlloc(LPTR, (n + 2) * sizeof(WCHAR));
    if (copy)
        memcpy(copy, s, n * sizeof(WCHAR));
    return copy;
}

// s1 must be a LocalAlloc block and must not be used after a call with both texts given; s2 stays
// with the caller. When s2 is null the result is null but s1 still belongs to the caller, who has
// to free it.
WCHAR *LocalStrCat(WCHAR *s1, const WCHAR *s2)
{
    if (!s1 || !s2)
        return NULL;
    size_t n1 = PdTextLen(s1, 0x3FFFFFFF), n2 = PdTextLen(s2, 0x3FFFFFFF);
    WCHAR *out = (WCHAR *)LocalAlloc(LPTR, (n1 + n2 + 2) * sizeof(WCHAR));
    if (out) {
        memcpy(out, s1, n1 * sizeof(WCHAR));
        memcpy(out + n1, s2, n2 * sizeof(WCHAR));
    }
    // Freed only after both copies, since the new text is built from s1.
    LocalFree(s1);
    return out;
}

// Both outputs are cleared over their full size, so the buffers must really have 260 and 96 units.
// Only the first comma splits: "a,b,c" gives "a" and "b,c".
void SplitAtComma(const WCHAR *pszText, WCHAR *pszOut1, void *pReserved, WCHAR *pszOut2)
{
    (void)pReserved;
    if (pszOut1)
        memset(pszOut1, 0, 260 * sizeof(WCHAR));
    if (pszOut2)
        memset(pszOut2, 0, 96 * sizeof(WCHAR));
    if (!pszText)
        return;
    const WCHAR *comma = pszText;
    while (*comma && *comma != ',')
        comma++;
    if (!*comma)
        return;
    if (pszOut1)
        PdCopyText(pszOut1, 260, pszText, (size_t)(comma - pszText));
    if (pszOut2)
        PdCopyText(pszOut2, 96, comma + 1);
}

void ResolveWMarkOrderKeys(WMORDER *pOrder, int nOrder, const WMARKINFO *pPublic, int nPublic,
                           const WMARKINFO *pPrivate, int nPrivate)
{
    for (int i = 0; pOrder && i < nOrder; i++) {
        WMORDER e;
        memcpy(&e, &pOrder[i], sizeof e);
        if (e.szKey[0])
            continue;
        // Each entry is matched only within its own list, public or private.
        const WMARKINFO *list = e.bPublic ? pPublic : pPrivate;
        const int n = e.bPublic ? nPublic : nPrivate;
        for (int k = 0; list && k < n; k++) {
            WMARKINFO w;
            memcpy(&w, &list[k], sizeof w);
            const size_t a = PdTextLen(e.szName, 32), b = PdTextLen(w.szWmkTitle, 32);
            // Titles must agree exactly, letter case included, over at most 32 characters.
            if (a != b || memcmp(e.szName, w.szWmkTitle, a * sizeof(WCHAR)) != 0)
                continue;
            if (!w.szKey[0])
                break; // the title names it already
            BOOL named = FALSE;
            // Keys given earlier in this run are already in pOrder and count as taken. With two
            // entries "Draft" and watermarks "Draft" keyed K1 and K2, the first entry takes K1 and
            // the second K2.
            for (int j = 0; j < nOrder && !named; j++) {
                WMORDER o;
                memcpy(&o, &pOrder[j], sizeof o);
                // The list flags are compared as truth values, and the same key in the other list
                // does not count as taken.
                named = j != i && (o.bPublic != 0) == (e.bPublic != 0) &&
                        strncmp(o.szKey, w.szKey, sizeof o.szKey) == 0;
            }
            if (named)
                continue;
            memcpy(pOrder[i].szKey, w.szKey, sizeof e.szKey);
            break;
        }
    }
}

// Opening with that access is the test itself; the handle is closed at once, and a null name
// answers FALSE.
BOOL HasPrinterAdminAccess(const WCHAR *pszPrinter)
{
    HANDLE h = NULL;
    PRINTER_DEFAULTSW def = {NULL, NULL, PRINTER_ACCESS_ADMINISTER};
    if (!pszPrinter || !OpenPrinterW((LPWSTR)pszPrinter, &h, &def))
        return FALSE;
    ClosePrinter(h);
    return TRUE;
}

const WCHAR *GetPrnDriverName(HANDLE hPrinter)
{
    // One buffer per thread: callers on other threads never see it change.
    static thread_local WCHAR name[PRN_DRIVER_NAME_CCH];
    // The buffer outlives the call, so a failed query must empty it or the previous printer's name
    // would be returned.
    if (!QueryPrnDriverName(hPrinter, name))
        name[0] = 0;
    return name;
}

// There is no fallback from a regional id to its primary language: 0x0407 does not find the row
// 0x0007.
const WCHAR *FindLangTag(LONG nLangId)
{
    for (const auto &t : kLangTags)
        if (t.id == nLangId)
            return t.tag;
    return NULL;
}

const WCHAR *GetUILangTag(void)
{
    static thread_local WCHAR tag[64];
    PFEATURESET fs = PdModule()->Model.pFeatureSet;
    LONG id = fs ? fs->nCountry : 0;
    const WCHAR *known = FindLangTag(id);
    if (known) {
        PdCopyText(tag, 64, known);
    } else {
        // An id outside the table becomes its hex text, so 0x0407 gives "0407"; without a feature
        // set the id is 0 and the tag "0000".
        wsprintfW(tag, WSTR("%04x"), (unsigned)id);
        for (WCHAR *c = tag; *c; c++)
            if (*c >= 'a' && *c <= 'z')
                *c = (WCHAR)(*c - 'a' + 'A');
    }
    return tag;
}

// The answer is the size needed, whatever was copied, so a caller can ask with a null buffer first
// and can tell a cut key by an answer above cbSize.
PDEXPORT UINT WINAPI Prc_GetDefaultInPaperKey(CHAR *pszDst, UINT cbSize)
{
    CHAR key[32];
    GetLocaleDefaultPaperKey(JobPaperFeatureSet(), key, sizeof key);
    UINT need = (UINT)strlen(key) + 1;
    if (pszDst && cbSize) {
        strncpy(pszDst, key, cbSize);
        // strncpy writes no terminator when the key fills the buffer, so the last byte is set
        // here.
        pszDst[cbSize - 1] = 0;
    }
    return need;
}

PDEXPORT void WINAPI GetCompanyName(WCHAR *pszDst, UINT cchCount)
{
    if (!pszDst || !cchCount)
        return;
    memset(pszDst, 0, cchCount * sizeof(WCHAR));
    PdCopyText(pszDst, cchCount, JobMakerName(), PDMODEL_MAKER_CCH);
}

void LoadMsgStringOf(PDUIMODEL *pUi, int nRow, WCHAR *pszOut, size_t cchCount)
{
    if (!pszOut || !cchCount)
        return;
    memset(pszOut, 0, cchCount * sizeof(WCHAR));
    LPCWSTR row = LockMessageRow(pUi, MSGTABLE_MESSAGE, nRow);
    // The table is unlocked only when a row was obtained; after a null row there is no unlock. The
    // text is copied out before the unlock because the row pointer is not used beyond it.
    if (!row)
        return;
    PdCopyText(pszOut, cchCount, row, MSGTABLE_ROW_CCH);
    UnlockMessageTable(pUi, MSGTABLE_MESSAGE);
    // Two characters replace two, so the text keeps its length and can be changed in place.
    for (WCHAR *c = pszOut; c[0] && c[1]; c++)
        if (c[0] == '\\' && c[1] == 'n') {
            c[0] = ' ';
            c[1] = '\n';
        }
}

void LoadMsgString(int nRow, WCHAR *pszOut, size_t cchCount)
{
    LoadMsgStringOf(PdModule()->pUi, nRow, pszOut, cchCount);
}

// The row is filled by hand rather than by a printf call, so other conversions and any "%" inside
// a or b come out as plain text. A null a still uses up the first "%s", and a third "%s" is copied
// as it stands.
void LoadMsgStringWith(int nRow, WCHAR *pszOut, size_t cchCount, const WCHAR *a, const WCHAR *b)
{
    if (!pszOut || !cchCount)
        return;
    WCHAR fmt[MSGTABLE_ROW_CCH];
    LoadMsgString(nRow, fmt, MSGTABLE_ROW_CCH);
    const WCHAR *args[2] = {a, b};
    int used = 0;
    size_t o = 0;
    // One place is kept for the terminator in both loops, so a long argument is cut and the result
    // still ends properly.
    for (size_t i = 0; fmt[i] && o + 1 < cchCount; i++) {
        if (fmt[i] == '%' && fmt[i + 1] == 's' && used < 2) {
            for (const WCHAR *c = args[used++]; c && *c && o + 1 < cchCount; c++)
                pszOut[o++] = *c;
            i++;
        } else {
            pszOut[o++] = fmt[i];
        }
    }
    pszOut[o] = 0;
}

PDEXPORT HMODULE WINAPI GetImgResInst(void)
{
    PDUIMODEL *ui = PdModule()->pUi;
    // Null until the model exists, so callers must be ready for it.
    return ui ? ui->hImgRes : NULL;
}
