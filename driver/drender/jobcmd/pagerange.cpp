// Page lists of the per-page settings: ranges, their order by last page and
// the renumbering behind inserted tab sheets.
#include "pagerange.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const LONG kMaxNumber = 0x7FFFFFFF;

// The page number at the start of a text: blanks, then decimal digits (0
// when there are none), held within the 32-bit range.  A hyphen is never a
// sign: it separates the two ends of a range.
template <class CH> LONG ReadNumber(const CH *p, const CH *end)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        p++;
    LONGLONG v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > kMaxNumber)
            v = kMaxNumber;
    }
    return (LONG)v;
}

// Item [a, b) of a text split at commas as {first, last}: the numbers before
// and after its first hyphen, or one number twice.  "-3" is the range 0-3,
// which holds the pages 1 to 3.
template <class CH> void ReadSpan(const CH *a, const CH *b, LONG *pFirst, LONG *pLast)
{
    const CH *h = a;
    while (h < b && *h != '-')
        h++;
    *pFirst = ReadNumber(a, h);
    *pLast = h < b ? ReadNumber(h + 1, b) : *pFirst;
}

size_t WideLen(const WCHAR *p, size_t cchMax)
{
    size_t n = 0;
    while (n < cchMax && p[n])
        n++;
    return n;
}

// Appends "%ld" or "%ld-%ld" (with a comma before any but the first) when
// it fits cbOut with the terminator.
bool AppendRange(CHAR *pOut, size_t cbOut, size_t *pLen, LONG a, LONG b)
{
    CHAR item[32];
    int n = a == b ? snprintf(item, sizeof item, "%s%ld", *pLen ? "," : "", (long)a)
                   : snprintf(item, sizeof item, "%s%ld-%ld", *pLen ? "," : "", (long)a, (long)b);
    if (n <= 0 || *pLen + (size_t)n + 1 > cbOut)
        return false;
    memcpy(pOut + *pLen, item, (size_t)n + 1);
    *pLen += (size_t)n;
    return true;
}

// The ranges of the entries, sorted and shifted; null when there are none.
PAGERANGE *SortedShiftedRanges(const PAGELISTENTRY *pEntries, LONG nCount, LONG *pn, PAGERANGE ***pppSorted)
{
    *pppSorted = NULL;
    PAGERANGE *r = CollectPageRanges(pEntries, nCount, pn);
    if (!r)
        return NULL;
    PAGERANGE **pp = (PAGERANGE **)malloc(sizeof(PAGERANGE *) * (size_t)*pn);
    if (!pp) {
        free(r);
        return NULL;
    }
    for (LONG i = 0; i < *pn; i++)
        pp[i] = &r[i];
    QuickSortElements(pp, (size_t)*pn, sizeof *pp, CompareRangeRecords);
    ShiftRangesForTabSheets(pp, *pn);
    *pppSorted = pp;
    return r;
}

int CompareUnsigned(DWORD a, DWORD b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

PAGERANGE *ParsePageRanges(const PAGELISTENTRY *pEntry, LONG nIndex, LONG *pnCount)
{
    *pnCount = 0;
    const WCHAR *s = pEntry->szPageNumber;
    const size_t n = WideLen(s, sizeof pEntry->szPageNumber / sizeof(WCHAR));
    PAGERANGE *out = NULL;
    LONG count = 0;
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && s[j] != ',')
            j++;
        if (j > i) {
            PAGERANGE *grown = (PAGERANGE *)realloc(out, sizeof(PAGERANGE) * (size_t)(count + 1));
            if (!grown) {
                free(out);
                *pnCount = 0;
                return NULL;
            }
            out = grown;
            PAGERANGE &r = out[count];
            memset(&r, 0, sizeof r);
            r.nPrintType = r.nEffectivePrintType = pEntry->nPrintType;
            r.bTabSheet = pEntry->bTabSheet;
            r.nEntry = nIndex;
            r.nOrdinal = count;
            ReadSpan(s + i, s + j, &r.nFirst, &r.nLast);
            r.nNewFirst = r.nFirst;
            r.nNewLast = r.nLast;
            count++;
        }
        i = j + 1;
    }
    *pnCount = count;
    return out;
}

PAGERANGE *CollectPageRanges(const PAGELISTENTRY *pEntries, LONG nCount, LONG *pnCount)
{
    *pnCount = 0;
    PAGERANGE *all = NULL;
    LONG total = 0;
    for (LONG k = 0; k < nCount; k++) {
        LONG n = 0;
        PAGERANGE *r = ParsePageRanges(&pEntries[k], k, &n);
        if (!r)
            continue;
        PAGERANGE *grown = (PAGERANGE *)realloc(all, sizeof(PAGERANGE) * (size_t)(total + n));
        if (!grown) {
            free(r);
            free(all);
            return NULL;
        }
        all = grown;
        memcpy(all + total, r, sizeof(PAGERANGE) * (size_t)n);
        total += n;
        free(r);
    }
    *pnCount = total;
    return all;
}

void SwapElements(void *a, void *b, size_t cb)
{
    if (a == b || !cb)
        return;
    BYTE small[64];
    BYTE *t = cb <= sizeof small ? small : (BYTE *)malloc(cb);
    if (!t)
        return;
    memcpy(t, a, cb);
    memcpy(a, b, cb);
    memcpy(b, t, cb);
    if (t != small)
        free(t);
}

// The first element is the pivot; an element the pivot is less than goes to
// the end of the unsorted part, any other changes place with the pivot, so
// the pivot walks right past everything not greater than it.
void QuickSortElements(void *pv, size_t n, size_t cb, PFN_ELEMCOMPARE pfnCompare)
{
    BYTE *p = (BYTE *)pv;
    while (n > 1) {
        size_t i = 0, right = n;
        while (i + 1 < right) {
            BYTE *pivot = p + i * cb, *e = p + (i + 1) * cb;
            if (pfnCompare(pivot, e) < 0) {
                SwapElements(e, p + (right - 1) * cb, cb);
                right--;
            } else {
                SwapElements(pivot, e, cb);
                i++;
            }
        }
        QuickSortElements(p, i, cb, pfnCompare);
        p += (i + 1) * cb;
        n -= i + 1;
    }
}

int CompareRangeRecords(const void *a, const void *b)
{
    const PAGERANGE *x = *(PAGERANGE *const *)a, *y = *(PAGERANGE *const *)b;
    int c = CompareUnsigned((DWORD)x->nLast, (DWORD)y->nLast);
    return c ? c : CompareUnsigned((DWORD)x->nFirst, (DWORD)y->nFirst);
}

int CompareSpans(const void *a, const void *b)
{
    const PAGESPAN *x = (const PAGESPAN *)a, *y = (const PAGESPAN *)b;
    int c = CompareUnsigned((DWORD)x->nLast, (DWORD)y->nLast);
    return c ? c : CompareUnsigned((DWORD)x->nFirst, (DWORD)y->nFirst);
}

void ShiftRangesForTabSheets(PAGERANGE **pp, LONG nCount)
{
    for (LONG k = 0; k < nCount; k++) {
        PAGERANGE *r = pp[k];
        if (r->nPrintType != 0 || !r->bTabSheet)
            continue;
        const LONG c = r->nNewFirst;
        if (r->nNewLast < kMaxNumber)
            r->nNewLast++;
        r->nNewFirst = c < kMaxNumber ? c + 1 : c;
        r->nEffectivePrintType = 1;
        for (LONG j = k + 1; j < nCount; j++) {
            if (pp[j]->nNewFirst > c && pp[j]->nNewFirst < kMaxNumber)
                pp[j]->nNewFirst++;
            if (pp[j]->nNewLast > c && pp[j]->nNewLast < kMaxNumber)
                pp[j]->nNewLast++;
        }
    }
}

void RenumberPageListTexts(const PAGELISTENTRY *pEntries, LONG nCount, CHAR (*pTexts)[PAGETEXT_SLOT],
                           LONG *pnPrintTypes)
{
    LONG n = 0;
    PAGERANGE **pp;
    PAGERANGE *r = SortedShiftedRanges(pEntries, nCount, &n, &pp);
    if (!r)
        return;
    for (LONG k = 0; k < nCount; k++) {
        size_t len = 0;
        bool first = true, full = false;
        pTexts[k][0] = 0;
        // The ranges of an entry lie together, in the order of its text.
        for (LONG i = 0; i < n; i++) {
            if (r[i].nEntry != k)
                continue;
            if (first)
                pnPrintTypes[k] = r[i].nEffectivePrintType;
            first = false;
            // A range that does not fit whole ends the text: a cut number
            // would name other pages.
            if (!full && !AppendRange(pTexts[k], PAGETEXT_SLOT, &len, r[i].nNewFirst, r[i].nNewLast))
                full = true;
        }
    }
    free(pp);
    free(r);
}

DWORD RenumberPageListText(const PAGELISTENTRY *pEntries, LONG nCount, LPCSTR pszList, CHAR *pOut, DWORD cbOut)
{
    if (!pOut || !cbOut)
        return 0;
    pOut[0] = 0;
    if (!pszList || !pszList[0])
        return 0;

    LONG nr = 0;
    PAGERANGE **pp = NULL;
    PAGERANGE *r = pEntries ? SortedShiftedRanges(pEntries, nCount, &nr, &pp) : NULL;

    // The spans of the list.
    size_t len = strlen(pszList), ns = 1;
    for (size_t i = 0; i < len; i++)
        ns += pszList[i] == ',';
    PAGESPAN *sp = (PAGESPAN *)malloc(sizeof(PAGESPAN) * ns);
    if (!sp) {
        free(pp);
        free(r);
        return 0;
    }
    size_t k = 0;
    for (size_t i = 0; i <= len;) {
        size_t j = i;
        while (j < len && pszList[j] != ',')
            j++;
        ReadSpan(pszList + i, pszList + j, &sp[k].nFirst, &sp[k].nLast);
        k++;
        i = j + 1;
    }
    QuickSortElements(sp, ns, sizeof *sp, CompareSpans);

    // Pages behind each inserted tab sheet move up by one; the tab sheet's
    // own page is not a page of the list.
    for (LONG t = 0; t < nr; t++) {
        if (pp[t]->nPrintType != 0 || !pp[t]->bTabSheet)
            continue;
        const LONG c = pp[t]->nNewFirst;
        for (size_t s = 0; s < ns; s++) {
            if (sp[s].nFirst > c && sp[s].nFirst < kMaxNumber)
                sp[s].nFirst++;
            if (sp[s].nLast > c && sp[s].nLast < kMaxNumber)
                sp[s].nLast++;
        }
    }
    auto isTabPage = [&](LONG page) {
        for (LONG t = 0; t < nr; t++)
            if (pp[t]->nPrintType == 0 && pp[t]->bTabSheet && pp[t]->nNewFirst == page)
                return true;
        return false;
    };

    // Every page of every span once, in ascending order, from page 1 on.
    size_t out = 0;
    LONG next = 1;
    for (;;) {
        LONG best = 0;
        for (size_t s = 0; s < ns; s++) {
            LONG lo = sp[s].nFirst > next ? sp[s].nFirst : next;
            if (lo <= sp[s].nLast && (!best || lo < best))
                best = lo;
        }
        if (!best)
            break;
        if (!isTabPage(best)) {
            CHAR item[16];
            int n = snprintf(item, sizeof item, "%s%ld", out ? "," : "", (long)best);
            if (n <= 0 || out + (size_t)n + 1 > cbOut)
                break;
            memcpy(pOut + out, item, (size_t)n + 1);
            out += (size_t)n;
        }
        if (best == kMaxNumber)
            break;
        next = best + 1;
    }
    free(sp);
    free(pp);
    free(r);
    return (DWORD)out;
}

void PageTextToSlot(const WCHAR *psz, size_t cchMax, CHAR *pOut)
{
    pOut[0] = 0;
    size_t n = WideLen(psz, cchMax), len = 0, item = 0;
    // Page lists are digits, commas, hyphens and blanks; anything else
    // is carried as '?' so that a byte count is a character count.
    for (size_t i = 0; i < n; i++) {
        WCHAR c = psz[i];
        if (len + 1 >= PAGETEXT_SLOT) {
            if (c != ',')
                len = item;   // the item in progress does not fit whole
            break;
        }
        if (c == ',')
            item = len;
        pOut[len++] = (c >= 0x20 && c < 0x7F) ? (CHAR)c : '?';
    }
    pOut[len] = 0;
}
