// The constraint rules of PDUICORE.ZPD: reader, checks and groups.
#include "pdbase.h"
#include "constraints/constr.h"
#include "pdmodule.h"
#include <string.h>

namespace {

// A group's index in CONSTRFILE is its type's index here: BuildConstraintGroups stamps nType from
// this array and sorts the rules by it.
const DWORD kRuleTypes[CONSTR_GROUPS] = {CONSTR_RULE_DEPEND, CONSTR_RULE_PROHIBIT, CONSTR_RULE_HINT,
                                         CONSTR_RULE_PERPAGE};
// An array larger than this is no rule file, whatever the header says.
const unsigned long long kMaxArrayBytes = 64ull << 20;

void *Alloc(unsigned long long cb)
{
    // Never a zero-sized block: an empty array still gets a valid pointer.
    return GlobalAlloc(GPTR, (SIZE_T)(cb ? cb : 8));
}

void Free(void *p)
{
    if (p)
        GlobalFree(p);
}

// Reads count records of cbRec bytes at dwOffset into a new zeroed block;
// FALSE (no block) when they do not lie inside the file.
BOOL ReadArray(ZPDFILE *pFile, DWORD dwOffset, long long count, DWORD cbRec, void **ppOut)
{
    *ppOut = NULL;
    if (count < 0)
        return FALSE;
    // The size is worked out in 64 bits, so a large count meets the limits below instead of
    // wrapping to a small block.
    unsigned long long cb = (unsigned long long)count * cbRec;
    if (cb > kMaxArrayBytes || (unsigned long long)dwOffset + cb > 0xFFFFFFFFull)
        return FALSE;
    // With cbSize 0 there is no length to test against, and the outcome rests on ReadZpdBlock.
    if (pFile->cbSize && (unsigned long long)dwOffset + cb > pFile->cbSize)
        return FALSE;
    void *p = Alloc(cb);
    if (!p)
        return FALSE;
    if (cb && !ReadZpdBlock(pFile, dwOffset, (DWORD)cb, p)) {
        Free(p);
        return FALSE;
    }
    *ppOut = p;
    return TRUE;
}

} // namespace

// Follows the stack depth without evaluating: a condition position pushes one value, AND and OR
// turn two into one. With two conditions the tokens 0, 1, AND, END give depths 1, 2, 1 and pass;
// 0, AND fails because the depth is 1.
BOOL IsSoundExpression(const LONG *pTokens, LONG nTokens, LONG nConds)
{
    if (nTokens < 0 || (nTokens > 0 && !pTokens))
        return FALSE;
    LONG depth = 0;
    for (LONG i = 0; i < nTokens; i++) {
        LONG t = pTokens[i];
        // END closes the expression: tokens after it are not looked at, and at least one value
        // must be left as the result.
        if (t == CONSTR_TOK_END)
            return depth >= 1;
        if (t == CONSTR_TOK_AND || t == CONSTR_TOK_OR) {
            if (depth < 2)
                return FALSE;
            depth--;
        } else {
            // The depth is tested before the push, so it never passes CONSTR_STACK.
            if (t < 0 || t >= nConds || depth >= CONSTR_STACK)
                return FALSE;
            depth++;
        }
    }
    return TRUE;
}

// The rules' own pointers lead into the shared arrays, so only the shared blocks and the group
// lists are freed. The final zeroing lets the same structure be freed or filled again.
void FreeConstraintFile(CONSTRFILE *p)
{
    if (!p)
        return;
    Free(p->pRules);
    Free(p->pConds);
    Free(p->pTokens);
    Free(p->pActions);
    for (CONSTRGROUP &g : p->Group)
        Free(g.pRules);
    memset(p, 0, sizeof *p);
}

int ReadConstraintFile(ZPDFILE *pFile, CONSTRFILE *pOut)
{
    if (!pOut)
        return CONSTR_FILE_SHORT;
    // Old blocks are released first, so *pOut must come in zeroed or filled by an earlier read.
    FreeConstraintFile(pOut);
    if (!pFile)
        return CONSTR_FILE_SHORT;
    CONSTRHEADER h;
    if (!ReadZpdBlock(pFile, 0, sizeof h, &h))
        return CONSTR_FILE_SHORT;

    int result = CONSTR_FILE_OK;
    CONSTRRULEFILE *fileRules = NULL;
    CONSTRFILE m;
    memset(&m, 0, sizeof m);
    // The chain stops at the first failure; blocks already read hang on m and fileRules and are
    // released below. A failed allocation inside ReadArray also ends as CONSTR_FILE_COUNTS.
    if (!ReadArray(pFile, h.dwRules, h.nRules, sizeof(CONSTRRULEFILE), (void **)&fileRules) ||
        !ReadArray(pFile, h.dwConds, h.nConds, sizeof(CONSTRCOND), (void **)&m.pConds) ||
        !ReadArray(pFile, h.dwTokens, h.nTokens, sizeof(LONG), (void **)&m.pTokens) ||
        !ReadArray(pFile, h.dwActions, h.nActions, sizeof(CONSTRACTION), (void **)&m.pActions))
        result = CONSTR_FILE_COUNTS;
    if (result == CONSTR_FILE_OK) {
        m.pRules = (CONSTRRULE *)Alloc(sizeof(CONSTRRULE) * (unsigned long long)h.nRules);
        if (!m.pRules)
            result = CONSTR_FILE_MEMORY;
    }
    // Each rule takes the next part of each shared array.
    unsigned long long ci = 0, ti = 0, ai = 0;
    for (LONG k = 0; result == CONSTR_FILE_OK && k < h.nRules; k++) {
        const CONSTRRULEFILE &f = fileRules[k];
        CONSTRRULE &r = m.pRules[k];
        // The running positions may reach the totals but not pass them: with 10 conditions in all
        // and 7 taken, a rule with 3 fits and one with 4 ends the read.
        if (f.nTokens < 0 || ci + f.nConds > h.nConds || ti + (unsigned long long)f.nTokens > h.nTokens ||
            ai + f.nActions > h.nActions) {
            result = CONSTR_FILE_TOTALS;
            break;
        }
        r.nType = f.nType;
        r.nConds = f.nConds;
        r.pConds = m.pConds + ci;
        r.nTokens = f.nTokens;
        r.pTokens = m.pTokens + ti;
        memcpy(&r.subject, &f.subject, sizeof r.subject);
        memcpy(&r.target, &f.target, sizeof r.target);
        r.nActions = f.nActions;
        r.pActions = m.pActions + ai;
        // A bad expression ends the loop through its condition, after this rule's counts are
        // added.
        if (!IsSoundExpression(r.pTokens, r.nTokens, r.nConds))
            result = CONSTR_FILE_EXPRESSION;
        ci += f.nConds;
        ti += (unsigned long long)f.nTokens;
        ai += f.nActions;
    }
    Free(fileRules);
    if (result != CONSTR_FILE_OK) {
        FreeConstraintFile(&m);
        return result;
    }
    m.Header = h;
    *pOut = m;
    // Groups are built after the header is copied, because the rule count comes from it.
    if (!BuildConstraintGroups(pOut)) {
        FreeConstraintFile(pOut);
        return CONSTR_FILE_MEMORY;
    }
    return CONSTR_FILE_OK;
}

// The read's result is dropped: after a failure *pOut is simply empty.
void LoadConstraintZpd(HMODULE hModule, CONSTRFILE *pOut)
{
    if (!pOut)
        return;
    FreeConstraintFile(pOut);
    ZPDFILE *f = OpenModuleZpdFile(hModule, WSTR("PDUICORE.ZPD"));
    if (!f)
        return;
    ReadConstraintFile(f, pOut);
    CloseZpdFile(f);
}

BOOL BuildConstraintGroups(CONSTRFILE *p)
{
    if (!p)
        return FALSE;
    LONG n = p->Header.nRules > 0 ? p->Header.nRules : 0;
    for (int g = 0; g < CONSTR_GROUPS; g++) {
        CONSTRGROUP &grp = p->Group[g];
        Free(grp.pRules);
        memset(&grp, 0, sizeof grp);
        grp.nType = kRuleTypes[g];
        // Each list has room for all n rules, so the appends below need no bound check.
        grp.pRules = (LONG *)Alloc(sizeof(LONG) * (unsigned long long)n);
        if (!grp.pRules) {
            for (CONSTRGROUP &q : p->Group) {
                Free(q.pRules);
                q.pRules = NULL;
                q.nRules = q.nFirst = q.nCount = 0;
            }
            return FALSE;
        }
    }
    // pRules lists all rules of a type, while nFirst and nCount describe only its first unbroken
    // run. For types A, A, B, A the list of A is 0, 1, 3, with nFirst 0 and nCount 2. A rule of an
    // unlisted type also ends a run.
    BOOL firstRunDone[CONSTR_GROUPS] = {};
    int current = -1;
    for (LONG k = 0; k < n; k++) {
        int g = -1;
        for (int q = 0; q < CONSTR_GROUPS; q++)
            if (p->pRules[k].nType == kRuleTypes[q])
                g = q;
        if (g != current && current >= 0)
            firstRunDone[current] = TRUE;
        current = g;
        if (g < 0)
            continue;
        CONSTRGROUP &grp = p->Group[g];
        grp.pRules[grp.nRules++] = k;
        if (firstRunDone[g])
            continue;
        if (grp.nCount == 0)
            grp.nFirst = k;
        grp.nCount++;
    }
    return TRUE;
}

const CONSTRGROUP *FindConstraintGroup(const CONSTRFILE *p, DWORD nType)
{
    if (!p)
        return NULL;
    // A group without a list, as after a failed build, counts as absent; a group with no rules is
    // still returned.
    for (const CONSTRGROUP &g : p->Group)
        if (g.nType == nType && g.pRules)
            return &g;
    return NULL;
}
