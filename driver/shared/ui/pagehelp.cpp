// N-up options, the per-page tab paper test, the selected machine and the
// numeric reading of constraint values.
#include "pdbase.h"
#include "ui/pagehelp.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "zpd/zpdfile.h"
#include <string.h>

namespace {

#define NUP_ROW(key, id, name) {sizeof(NUPOPTROW), key, id, 0, OPTIONITEM_MARKER, 0, WSTR(name)}
// The id is not the row's index: 2x2 has id 7 but stands at index 5, and no row has id 6. The
// extra last row has an empty key and marks the end.
const NUPOPTROW kNupOptions[NUP_OPTIONS + 1] = {
    NUP_ROW("2up", 1, "2up"),   NUP_ROW("4up", 2, "4up"),   NUP_ROW("6up", 3, "6up"),
    NUP_ROW("9up", 4, "9up"),   NUP_ROW("16up", 5, "16up"), NUP_ROW("2x2", 7, "2 x 2"),
    NUP_ROW("3x3", 8, "3 x 3"), NUP_ROW("4x4", 9, "4 x 4"), {sizeof(NUPOPTROW), "", 0, 0, 0, 0, {0}},
};
#undef NUP_ROW

// Folds only ASCII letters, so the result does not depend on the locale; other characters must
// match exactly.
BOOL UpperEqual(char x, char y)
{
    if (x >= 'a' && x <= 'z')
        x -= 32;
    if (y >= 'a' && y <= 'z')
        y -= 32;
    return x == y;
}

} // namespace

const NUPOPTROW *GetNupOptionTable(const PAGECTX *pCtx)
{
    return pCtx ? kNupOptions : NULL;
}

BOOL IsPerPageTabPaperUsed(const PAGECTX *pCtx)
{
    const OEMDEV *p = GetPageOEMDev(pCtx);
    if (!p || !p->CoverMFP.bUsePerPageSet)
        return FALSE;
    // The list number comes from the settings; outside 1 to 10 the lookup answers null and the
    // test below turns that into FALSE.
    const PERPAGELIST *l = GetPagePerPageList(pCtx, p->CoverMFP.nPerPageList);
    if (!l || !l->pEntries)
        return FALSE;
    for (DWORD i = 0; i < l->nCount; i++) {
        LONG flag;
        // Entries are packed bytes, so the flag may be unaligned; it is copied out rather than
        // read through a LONG pointer.
        memcpy(&flag, l->pEntries + (size_t)i * PERPAGE_ENTRY_SIZE + PERPAGE_ENTRY_TABFLAG, sizeof flag);
        if (flag)
            return TRUE;
    }
    return FALSE;
}

BOOL GetDevOptionChoiceKey(const PDMODEL *m, const DEVOPTION *pDevOpt, LPCSTR pszOption, LPSTR pszOut, DWORD cbOut)
{
    // Cleared before any test, so a caller that ignores the result finds an empty string after a
    // failure.
    if (pszOut && cbOut)
        pszOut[0] = 0;
    if (!m || !pDevOpt || !m->pDevOptionTable)
        return FALSE;
    int i = 0;
    // The row index also selects the stored value: the third table row reads nOptionValue[2].
    // Reordering the table would therefore change what saved values mean.
    for (const DEVOPTIONITEM *o = m->pDevOptionTable; o->szKeyword[0] && i < DEVOPTION_MAX_OPTIONS; o++, i++) {
        CHAR kw[33];
        PdCopyText(kw, sizeof kw, o->szKeyword, 32);
        if (!PdNameEqualI(kw, pszOption))
            continue;
        LONG choice = pDevOpt->nOptionValue[i];
        int n = 0;
        // The stored value is the position of the choice, counted from 0. A negative value or one
        // past the last choice matches nothing and ends in FALSE.
        for (const OPTROW144 *c = o->pChoices; c && c->szKeyword[0]; c++, n++)
            if (n == choice) {
                PdCopyText(pszOut, cbOut, c->szKeyword, 32);
                return TRUE;
            }
        return FALSE;
    }
    return FALSE;
}

const MACHINEINFO *FindMachineRow(const FEATURESET *pfs, LPCSTR pszName)
{
    if (!pfs || !pfs->pMachineInfo || !pszName)
        return NULL;
    for (LONG k = 0; k < pfs->nMachineInfo; k++) {
        const MACHINEINFO &mi = pfs->pMachineInfo[k];
        CHAR name[17];
        PdCopyText(name, sizeof name, mi.szName, 16);
        const char *a = name, *b = pszName;
        while (*a && *b && UpperEqual(*a, *b))
            a++, b++;
        // Reaching the end of either name is a match, so a row "AB" also answers for "ABC". The
        // first such row wins, which makes the table's order matter.
        if (!*a || !*b)
            return &mi;
    }
    return NULL;
}

void SetModelPrintableWidth(PDMODEL *m, const DEVOPTION *pDevOpt)
{
    CHAR machine[33];
    if (!m || !m->pFeatureSet || !GetDevOptionChoiceKey(m, pDevOpt, "OpMachine", machine, sizeof machine))
        return;
    const MACHINEINFO *mi = FindMachineRow(m->pFeatureSet, machine);
    // A machine without a row leaves mi null and skips the loop, so the width keeps its earlier
    // value.
    for (LONG p = 0; mi && mi->pPairs && p < mi->nPairs && mi->pPairs[p].szKey[0]; p++) {
        const char *key = mi->pPairs[p].szKey, *want = "PrintableWidth";
        int i = 0;
        // 14 is the length of "PrintableWidth"; a key that goes on after these characters is
        // accepted too.
        while (i < 14 && key[i] && UpperEqual(key[i], want[i]))
            i++;
        if (i < 14)
            continue;
        CHAR value[17];
        PdCopyText(value, sizeof value, mi->pPairs[p].szValue, 16);
        // This changes the feature set the model points to, so everything that reads the width
        // through that model sees the new value.
        m->pFeatureSet->nPrintableWidth = ParseIntA(value);
        return;
    }
}

void SetPrintableWidthByMachine(const DEVOPTION *pDevOpt)
{
    SetModelPrintableWidth(&PdModule()->Model, pDevOpt);
}

LONG ParseSignedDecimalText(LPCSTR pszText, LONG nScale)
{
    if (!pszText)
        return 0;
    // The scale is a power of ten, at most 1000: as many fraction digits.
    LONG scale = 1;
    int digits = 0;
    // nScale 100 gives scale 100 and two digits; 250 is also lowered to 100, and 1 gives no
    // fraction digits.
    while (digits < 3 && scale * 10 <= nScale)
        scale *= 10, digits++;
    const char *p = pszText;
    // The sign is kept apart because the whole part of "-0.5" is 0 and could not carry it.
    BOOL neg = *p == '-';
    if (neg)
        p++;
    long long whole = 0;
    // Past the limit further digits are skipped but still consumed, so the decimal point is found
    // and the 64-bit sums below cannot overflow.
    for (; *p >= '0' && *p <= '9'; p++)
        if (whole <= 0x7FFFFFFF)
            whole = whole * 10 + (*p - '0');
    long long frac = 0;
    if (*p == '.')
        p++;
    else
        p = "";
    for (int i = 0; i < digits; i++) {
        // Multiplying on every pass pads short fractions: at scale 100, "2.5" makes 5, then 50,
        // and the result is 250. Surplus digits are cut, not rounded: "2.567" gives 256.
        frac *= 10;
        if (*p >= '0' && *p <= '9')
            frac += *p++ - '0';
    }
    long long v = whole * scale + frac;
    // Clamped before the sign is applied, so the lowest result is -0x7FFFFFFF.
    if (v > 0x7FFFFFFF)
        v = 0x7FFFFFFF;
    return (LONG)(neg ? -v : v);
}
