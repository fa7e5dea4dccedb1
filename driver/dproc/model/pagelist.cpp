// Page-list texts: the character and number checks, the parse into ranges,
// the overlap and total checks, the join of adjoining ranges and the
// canonical text.
#include "model/pagelist.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <stdlib.h>
#include <string.h>

// Each thread its own: a job's check of its per-page list runs beside a
// sheet's check of its chapter pages (at most 30) in one process.
thread_local DWORD PageListMaxPage = 9999;
thread_local DWORD PageListMaxTotal = 9999;

namespace {

// The parse accepts nothing outside this set, so a blank between two pieces is refused like a
// letter.
const WCHAR kListChars[] = WSTR("0123456789-,");
const WCHAR kDigits[] = WSTR("0123456789");

size_t TextLen(LPCWSTR p)
{
    size_t n = 0;
    while (p[n])
        n++;
    return n;
}

// Grows a GlobalAlloc array by one range; FALSE (the array unchanged) when
// memory is short.
BOOL AppendRange(PAGERANGE **ppArr, DWORD *pn, const PAGERANGE &r)
{
    // The array grows by exactly one range each time. The old block is freed only after its copy,
    // so a caller whose append failed still owns the old array and must free it.
    PAGERANGE *p = (PAGERANGE *)GlobalAlloc(GPTR, (*pn + 1) * sizeof(PAGERANGE));
    if (!p)
        return FALSE;
    if (*ppArr) {
        memcpy(p, *ppArr, *pn * sizeof(PAGERANGE));
        GlobalFree(*ppArr);
    }
    p[*pn] = r;
    *ppArr = p;
    (*pn)++;
    return TRUE;
}

// The post-inserter trays of the built-in tray table, read at each test.
BOOL IsInserterTray(LONG nTray)
{
    // The table ends at its row count or at the first empty keyword, whichever comes first.
    const TRAYKEYINFO *t = PdModule()->Model.TrayKeyInfo;
    for (int i = 0; i < TRAYKEYINFO_ROWS && t[i].szKeyword[0]; i++)
        if ((PdNameEqualI(t[i].szKeyword, "PITray1") || PdNameEqualI(t[i].szKeyword, "PITray2")) &&
            t[i].nTrayId == nTray)
            return TRUE;
    return FALSE;
}

// Ranges of one class may not share a page.
BOOL SameClass(const PAGERANGE &a, const PAGERANGE &b)
{
    // Print types differ only as zero or non-zero, and paper sources only as inserter tray or not.
    // Types 1 and 2 are thus one class, while an inserter entry and an ordinary entry may both
    // name page 5.
    return (a.nPrintType == 0) == (b.nPrintType == 0) &&
           IsInserterTray(a.nPaperSource) == IsInserterTray(b.nPaperSource);
}

// The unsigned value of a checked number; above 0xFFFFFFFF counts as the
// largest value.
DWORD NumberValue(LPCWSTR p)
{
    // Precondition: the text holds digits only, as CheckPageNumber has made sure. The 64-bit value
    // is at most 0xFFFFFFFF before each step, so the multiplication by ten cannot overflow;
    // "4294967296" stops at the cap instead of wrapping to 0.
    unsigned long long v = 0;
    for (; *p; p++) {
        v = v * 10 + (DWORD)(*p - u'0');
        if (v > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
    }
    return (DWORD)v;
}

// The overlaps of a check, formatted for the caller (result 5 stays 5
// unless memory runs out).
LONG HandOutOverlaps(LONG r, PAGERANGE *pOverlaps, DWORD nOverlaps, LPWSTR *ppszOverlap)
{
    // Takes ownership of pOverlaps and frees it on every path. Results that come without overlaps,
    // such as PAGELIST_TOTAL, pass through and leave the caller's text pointer as it was.
    if (pOverlaps && nOverlaps) {
        LONG f = FormatPageRanges(pOverlaps, nOverlaps, ppszOverlap);
        if (f == PAGELIST_NOMEMORY)
            r = f;
    }
    if (pOverlaps)
        GlobalFree(pOverlaps);
    return r;
}

} // namespace

LONG CheckPageListChars(LPCWSTR pszText, LPCWSTR pszAllowed)
{
    if (!pszText || !pszAllowed)
        return PAGELIST_NONE;
    if (!pszText[0])
        return PAGELIST_MISSING;
    // The first character outside the allowed set decides the result. The comma and hyphen results
    // arise only when the caller's set leaves those characters out, as the digits-only set does:
    // "2-3" checked as a number gives PAGELIST_HYPHEN.
    for (LPCWSTR p = pszText; *p; p++) {
        LPCWSTR a = pszAllowed;
        while (*a && *a != *p)
            a++;
        if (*a)
            continue;
        return *p == u',' ? PAGELIST_COMMA : *p == u'-' ? PAGELIST_HYPHEN : PAGELIST_BADCHAR;
    }
    return PAGELIST_OK;
}

LONG CheckPageNumber(LPCWSTR pszNumber)
{
    LONG r = CheckPageListChars(pszNumber, kDigits);
    if (r != PAGELIST_OK)
        return r;
    // A leading zero is refused whatever follows, so "0" and "05" both give PAGELIST_ZERO.
    return pszNumber[0] == u'0' ? PAGELIST_ZERO : PAGELIST_OK;
}

LONG ParsePageList(LPCWSTR pszText, LONG nPrintType, LONG nPaperSource, PAGERANGE **ppRanges, DWORD *pnCount)
{
    if (!ppRanges || !pnCount || !pszText)
        return PAGELIST_NONE;
    // An empty text succeeds without touching the outputs. Callers therefore start with a null
    // range pointer and test it after a result of 0.
    size_t len = TextLen(pszText);
    if (!len)
        return PAGELIST_OK;
    LPWSTR buf = (LPWSTR)GlobalAlloc(GPTR, (len + 1) * sizeof(WCHAR));
    if (!buf)
        return PAGELIST_NOMEMORY;
    PAGERANGE *arr = nullptr;
    DWORD n = 0;
    // The whole text is checked before any piece is read, so "0,a" reports the bad character and
    // not the zero.
    LONG r = CheckPageListChars(pszText, kListChars);
    size_t pos = 0;
    while (r == PAGELIST_OK) {
        size_t comma = pos;
        while (comma < len && pszText[comma] != u',')
            comma++;
        // An empty piece in front of a comma is refused, as in ",3" or "1,,2".
        if (comma < len && comma == pos) {
            r = PAGELIST_COMMA;
            break;
        }
        size_t cch = comma - pos;
        memcpy(buf, pszText + pos, cch * sizeof(WCHAR));
        buf[cch] = 0;
        LPWSTR hyphen = buf;
        while (*hyphen && *hyphen != u'-')
            hyphen++;
        // Only the first hyphen splits the piece. In "1-2-3" the second half is "2-3", which fails
        // the number check with PAGELIST_HYPHEN; "-5" and "5-" leave one half empty and give
        // PAGELIST_MISSING.
        LPWSTR second = nullptr;
        if (*hyphen) {
            *hyphen = 0;
            second = hyphen + 1;
        }
        if ((r = CheckPageNumber(buf)) != PAGELIST_OK)
            break;
        if (second && (r = CheckPageNumber(second)) != PAGELIST_OK)
            break;
        DWORD a = NumberValue(buf), b = second ? NumberValue(second) : a;
        if (a > PageListMaxPage || b > PageListMaxPage) {
            r = PAGELIST_TOOLARGE;
            break;
        }
        if (!a || !b) {
            r = PAGELIST_ZERO;
            break;
        }
        // A reversed piece is put in order, "10-6" becoming 6 to 10. The overlap test, the merge
        // and the page total all rely on nFirst not being above nLast.
        PAGERANGE range = {a < b ? a : b, a < b ? b : a, nPrintType, nPaperSource};
        if (!AppendRange(&arr, &n, range)) {
            r = PAGELIST_NOMEMORY;
            break;
        }
        // A single comma at the very end is accepted: "1,2," gives two ranges.
        if (comma >= len || comma + 1 >= len)
            break;
        pos = comma + 1;
    }
    GlobalFree(buf);
    // Ranges gathered before the failing piece are dropped, and the caller's outputs stay
    // untouched.
    if (r != PAGELIST_OK) {
        if (arr)
            GlobalFree(arr);
        return r;
    }
    *ppRanges = arr;
    *pnCount = n;
    return PAGELIST_OK;
}

int ComparePageRange(const void *a, const void *b)
{
    const PAGERANGE *x = (const PAGERANGE *)a, *y = (const PAGERANGE *)b;
    // The fields are unsigned, so they are compared and not subtracted; a difference could wrap
    // and turn the order round.
    if (x->nFirst != y->nFirst)
        return x->nFirst < y->nFirst ? -1 : 1;
    if (x->nLast != y->nLast)
        return x->nLast < y->nLast ? -1 : 1;
    return 0;
}

// Expects ranges in ascending order of nFirst. It walks from the back and folds each neighbour
// into the range before it: for 1-3, 4-6, 8 the 8 stays apart, then 4-6 joins 1-3, leaving 1-6, 8.
// The surviving range keeps its own print type and paper source, so ranges whose type or source
// matters must not be mixed in one array.
void MergePageRanges(PAGERANGE *pRanges, DWORD *pnCount)
{
    if (!pRanges || !pnCount || *pnCount < 2)
        return;
    DWORD n = *pnCount;
    for (DWORD i = n - 1; i-- > 0;) {
        PAGERANGE &cur = pRanges[i];
        const PAGERANGE &next = pRanges[i + 1];
        // Ranges that touch are joined too: 3 and 4 merge, 3 and 5 do not. The 64-bit sum keeps a
        // last page of 0xFFFFFFFF from wrapping to 0.
        if ((unsigned long long)next.nFirst > (unsigned long long)cur.nLast + 1)
            continue;
        if (next.nFirst < cur.nFirst)
            cur.nFirst = next.nFirst;
        if (next.nLast > cur.nLast)
            cur.nLast = next.nLast;
        // Closes the gap left by the absorbed range; the count is 0 when that range was the last
        // one.
        memmove(&pRanges[i + 1], &pRanges[i + 2], (n - i - 2) * sizeof(PAGERANGE));
        n--;
    }
    *pnCount = n;
}

// Compares each pair once, so the input needs no order. For 2-6 and 5-9 of one class the shared
// part 5-6 is recorded. A page named three times yields three equal overlaps, which the sort and
// merge at the end fold into one.
LONG FindPageRangeOverlaps(const PAGERANGE *pRanges, DWORD nCount, PAGERANGE **ppOverlaps, DWORD *pnOverlaps)
{
    if (!pRanges || !nCount || !ppOverlaps || !pnOverlaps)
        return PAGELIST_NONE;
    *ppOverlaps = nullptr;
    *pnOverlaps = 0;
    PAGERANGE *arr = nullptr;
    DWORD n = 0;
    for (DWORD i = 0; i < nCount; i++)
        for (DWORD j = i + 1; j < nCount; j++) {
            const PAGERANGE &a = pRanges[i], &b = pRanges[j];
            if (b.nFirst > a.nLast || b.nLast < a.nFirst || !SameClass(a, b))
                continue;
            // The class fields stay 0 because an overlap is only merged and formatted, and neither
            // step reads them.
            PAGERANGE o = {a.nFirst > b.nFirst ? a.nFirst : b.nFirst, a.nLast < b.nLast ? a.nLast : b.nLast, 0, 0};
            if (!AppendRange(&arr, &n, o)) {
                if (arr)
                    GlobalFree(arr);
                return PAGELIST_NOMEMORY;
            }
        }
    if (!n)
        return PAGELIST_OK;
    qsort(arr, n, sizeof(PAGERANGE), ComparePageRange);
    MergePageRanges(arr, &n);
    *ppOverlaps = arr;
    *pnOverlaps = n;
    return PAGELIST_OVERLAP;
}

LONG CheckPageRangeLists(PAGERANGE *const *ppLists, const DWORD *pnCounts, DWORD nLists, PAGERANGE **ppOverlaps,
                         DWORD *pnOverlaps)
{
    if (!ppLists || !pnCounts || !nLists || !ppOverlaps || !pnOverlaps)
        return PAGELIST_NONE;
    *ppOverlaps = nullptr;
    *pnOverlaps = 0;
    DWORD total = 0;
    for (DWORD i = 0; i < nLists; i++)
        total += ppLists[i] ? pnCounts[i] : 0;
    if (!total)
        return PAGELIST_NONE;
    // All lists go into one copy so that ranges of different entries are tested against each
    // other, while the caller's lists keep their order and count.
    PAGERANGE *all = (PAGERANGE *)GlobalAlloc(GPTR, total * sizeof(PAGERANGE));
    if (!all)
        return PAGELIST_NOMEMORY;
    DWORD k = 0;
    for (DWORD i = 0; i < nLists; i++)
        if (ppLists[i]) {
            memcpy(all + k, ppLists[i], pnCounts[i] * sizeof(PAGERANGE));
            k += pnCounts[i];
        }
    qsort(all, total, sizeof(PAGERANGE), ComparePageRange);
    LONG r = FindPageRangeOverlaps(all, total, ppOverlaps, pnOverlaps);
    if (r == PAGELIST_OK) {
        // Each range adds its length, so "2,4,6-10" counts 1 + 1 + 5 = 7 pages. A page that two
        // classes share counts twice.
        unsigned long long pages = 0;
        for (DWORD i = 0; i < total; i++)
            pages += (unsigned long long)all[i].nLast - all[i].nFirst + 1;
        if (pages > PageListMaxTotal)
            r = PAGELIST_TOTAL;
    }
    GlobalFree(all);
    return r;
}

LONG FormatPageRanges(const PAGERANGE *pRanges, DWORD nCount, LPWSTR *ppszText)
{
    if (!pRanges || !nCount || !ppszText)
        return PAGELIST_NONE;
    // Each piece has at most 15 characters and its comma.
    DWORD cch = nCount * 16 + 1, n = 0;
    LPWSTR out = (LPWSTR)GlobalAlloc(GPTR, cch * sizeof(WCHAR));
    if (!out)
        return PAGELIST_NOMEMORY;
    for (DWORD i = 0; i < nCount; i++) {
        WCHAR piece[16] = {};
        DWORD m = 0;
        PdAppendNumber(piece, 16, &m, pRanges[i].nFirst);
        // A range of a single page is written as one number, 6-6 as "6".
        if (pRanges[i].nLast != pRanges[i].nFirst) {
            PdAppendText(piece, 16, &m, WSTR("-"));
            PdAppendNumber(piece, 16, &m, pRanges[i].nLast);
        }
        if (!m) {
            GlobalFree(out);
            return PAGELIST_FORMAT;
        }
        if (i)
            PdAppendText(out, cch, &n, WSTR(","));
        PdAppendText(out, cch, &n, piece);
    }
    *ppszText = out;
    return PAGELIST_OK;
}

// For "10-6,4,2,5" the parse gives 6-10, 4, 2, 5, the sort 2, 4, 5, 6-10 and the merge 2, 4-10, so
// the text becomes "2,4-10". The text is written only in the last step, so a refused list stays as
// it was typed.
LONG NormalizePageListText(LPWSTR pszText, LPWSTR *ppszOverlap)
{
    if (!ppszOverlap || !pszText)
        return PAGELIST_NONE;
    *ppszOverlap = nullptr;
    PAGERANGE *ranges = nullptr;
    DWORD n = 0;
    // Every range gets the same type and source and so the same class; any repeated page is then
    // an overlap.
    LONG r = ParsePageList(pszText, 0, 0x7FFF, &ranges, &n);
    if (r != PAGELIST_OK)
        return r;
    if (!ranges)
        return PAGELIST_NONE;
    qsort(ranges, n, sizeof(PAGERANGE), ComparePageRange);
    PAGERANGE *overlaps = nullptr;
    DWORD nOverlaps = 0;
    r = CheckPageRangeLists(&ranges, &n, 1, &overlaps, &nOverlaps);
    if (r != PAGELIST_OK) {
        r = HandOutOverlaps(r, overlaps, nOverlaps, ppszOverlap);
        GlobalFree(ranges);
        return r;
    }
    // The merge must follow the check: joining "1-5,3-8" first would hide that pages 3 to 5 are
    // named twice.
    MergePageRanges(ranges, &n);
    LPWSTR text = nullptr;
    r = FormatPageRanges(ranges, n, &text);
    GlobalFree(ranges);
    if (r != PAGELIST_OK)
        return r;
    PdCopyText(pszText, PAGELIST_TEXT_CCH + 1, (LPCWSTR)text);
    // This writes index 160 even for a short text, which is why the buffer must hold 161
    // characters.
    pszText[PAGELIST_TEXT_CCH] = 0;
    GlobalFree(text);
    return PAGELIST_OK;
}

// Works in three passes: parse and sort every entry, check all of them together, then rewrite. No
// entry is changed before the whole list has passed the check.
LONG NormalizePerPageListPages(PERPAGEENTRY *pEntries, DWORD nCount, LPWSTR *ppszOverlap)
{
    if (!ppszOverlap || !pEntries || !nCount)
        return PAGELIST_NONE;
    *ppszOverlap = nullptr;
    // GPTR clears the memory, so entries not reached by the parse hold null and the cleanup can
    // skip them.
    PAGERANGE **lists = (PAGERANGE **)GlobalAlloc(GPTR, nCount * sizeof(PAGERANGE *));
    DWORD *counts = (DWORD *)GlobalAlloc(GPTR, nCount * sizeof(DWORD));
    LONG r = lists && counts ? PAGELIST_OK : PAGELIST_NOMEMORY;
    for (DWORD i = 0; i < nCount && r == PAGELIST_OK; i++) {
        // One character longer than the field, which leaves room for the terminator when the field
        // is filled to its end.
        WCHAR text[PERPAGE_PAGENUMBER_CCH + 1] = {};
        PdCopyText(text, PERPAGE_PAGENUMBER_CCH + 1, (LPCWSTR)pEntries[i].szPageNumber, PERPAGE_PAGENUMBER_CCH);
        LONG nPrintType, nPaperSource;
        // Copied bytewise, so the entry's fields need not be aligned.
        memcpy(&nPrintType, &pEntries[i].nPrintType, sizeof nPrintType);
        memcpy(&nPaperSource, &pEntries[i].nPaperSource, sizeof nPaperSource);
        r = ParsePageList(text, nPrintType, nPaperSource, &lists[i], &counts[i]);
        // An entry without pages refuses the whole list.
        if (r == PAGELIST_OK && !lists[i])
            r = PAGELIST_NONE;
        if (r == PAGELIST_OK)
            qsort(lists[i], counts[i], sizeof(PAGERANGE), ComparePageRange);
    }
    if (r == PAGELIST_OK) {
        PAGERANGE *overlaps = nullptr;
        DWORD nOverlaps = 0;
        r = CheckPageRangeLists(lists, counts, nCount, &overlaps, &nOverlaps);
        if (r != PAGELIST_OK)
            r = HandOutOverlaps(r, overlaps, nOverlaps, ppszOverlap);
    }
    for (DWORD i = 0; i < nCount && r == PAGELIST_OK; i++) {
        // Ranges are joined only within their own entry; adjoining pages of two entries stay apart
        // because each entry has its own type and source.
        MergePageRanges(lists[i], &counts[i]);
        LPWSTR text = nullptr;
        r = FormatPageRanges(lists[i], counts[i], &text);
        if (r != PAGELIST_OK)
            break;
        WCHAR *dst = (WCHAR *)pEntries[i].szPageNumber;
        // The cleared buffer is copied over the full field, so no characters of a longer old text
        // remain behind the new one.
        WCHAR canon[PERPAGE_PAGENUMBER_CCH] = {};
        PdCopyText(canon, PERPAGE_PAGENUMBER_CCH, (LPCWSTR)text);
        memcpy(dst, canon, sizeof canon);
        GlobalFree(text);
    }
    // Reached on success and failure alike. Either allocation may have failed alone, so the two
    // are tested separately.
    if (lists) {
        for (DWORD i = 0; i < nCount; i++)
            if (lists[i])
                GlobalFree(lists[i]);
        GlobalFree(lists);
    }
    if (counts)
        GlobalFree(counts);
    return r;
}
