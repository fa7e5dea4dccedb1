// Constraint evaluation: the rule index, value conversion, condition tests,
// postfix expressions and rule evaluation.
#include "pdbase.h"
#include "constraints/constreval.h"
#include "pdtext.h"
#include <string.h>
#include <initializer_list>
#include "res/pdresid.h"

namespace {

// Exact comparison over 32 characters.
BOOL SameKey(const WCHAR *a, const WCHAR *b)
{
    // The fields hold at most 32 characters and need no terminator when full, so two full fields
    // that agree in all 32 are equal. The case of letters counts.
    for (int i = 0; i < 32; i++) {
        if (a[i] != b[i])
            return FALSE;
        // The characters were just found equal, so a zero here ends both texts at once; what lies
        // behind it in the fields is never compared.
        if (!a[i])
            return TRUE;
    }
    return TRUE;
}

// Tests a fixed 32-character field against a plain literal, widening each literal byte as unsigned
// so that no sign extension spoils the comparison.
BOOL KeyIs(const WCHAR *a, const char *b)
{
    int i = 0;
    for (; i < 32 && a[i] && b[i]; i++)
        if (a[i] != (WCHAR)(BYTE)b[i])
            return FALSE;
    // Both texts must end together, so "PaperSize" does not match "PaperSizeX"; a field filled to
    // all 32 characters has no terminator to look for.
    return i == 32 || (!a[i] && !b[i]);
}

// True for the two conditions that name user paper as a kind rather than one listed size.
// EvaluateRule answers these from the paper lists in its second pass.
BOOL IsUserPaperCond(const CONSTRCOND &c)
{
    return (KeyIs(c.szFeature, "PaperSize") && KeyIs(c.szValue, "UserPaper")) ||
           (KeyIs(c.szFeature, "OutPaperSize") && KeyIs(c.szValue, "OutUserPaper"));
}

int UserPaperDimension(const WCHAR *feature)
{
    // 1 input width, 2 input length, 3 output width, 4 output length.
    static const char *const dims[] = {"UserPaper_Width", "UserPaper_Length", "OutUserPaper_Width",
                                       "OutUserPaper_Length"};
    // TestUserPaperSize relies on this numbering: 3 and above mean the output paper, odd numbers
    // mean the width. A new dimension must keep to both.
    for (int k = 0; k < 4; k++)
        if (KeyIs(feature, dims[k]))
            return k + 1;
    return 0;
}

// A whole decimal number with an optional minus sign; FALSE for anything
// else (fractions included: the rules hold whole numbers in the units of
// the setting).
BOOL ParseWholeNumber(const WCHAR *s, LONG *pOut)
{
    int i = 0;
    BOOL neg = FALSE;
    if (s[0] == '-') {
        neg = TRUE;
        i++;
    }
    // Refuses an empty text and a lone minus sign, which would otherwise read as 0.
    if (!s[i])
        return FALSE;
    long long v = 0;
    for (; i < 32 && s[i]; i++) {
        if (s[i] < '0' || s[i] > '9')
            return FALSE;
        // The sum is kept in 64 bits and checked after every digit, so it cannot overflow before
        // it is refused. The limit applies to the magnitude: "-2147483647" passes and
        // "-2147483648" does not.
        v = v * 10 + (s[i] - '0');
        if (v > 0x7FFFFFFFll)
            return FALSE;
    }
    *pOut = (LONG)(neg ? -v : v);
    return TRUE;
}

// A missing list counts as an empty one. The result points into the caller's list and is valid
// only as long as that list.
const PAPERLISTITEM *FindListedPaper(const CONSTREVALCTX *c, BOOL bOut, LONG id)
{
    const PAPERLISTITEM *list = bOut ? c->pOutPapers : c->pInPapers;
    LONG n = bOut ? c->nOutPapers : c->nInPapers;
    for (LONG i = 0; list && i < n; i++)
        if (list[i].nPaperId == id)
            return &list[i];
    return NULL;
}

LONG PaperRowOf(const CTRLTABLE *t, BOOL bOut)
{
    return t->nSpecial[bOut ? CTRLROW_OUTPAPERSIZE : CTRLROW_PAPERSIZE];
}

} // namespace

// ---- the index ------------------------------------------------------------------------

LONG FindCondCtrlRow(const CTRLTABLE *t, const FEATURESET *fs, const WCHAR *feature, const WCHAR *value)
{
    // Returns the first row that fits, so the order of the table decides between duplicates; -1
    // means no row.
    if (!t || !t->pRows || !feature || !feature[0])
        return -1;
    // The binding-edge row carries only one of its keywords at a time, so on a model with the
    // capability a rule that uses any of these three finds the row by its control id instead.
    const BOOL edgeAlias = fs && fs->caps.bBindingEdge &&
                           (KeyIs(feature, "BindingEdge_PRN_Portrait") || KeyIs(feature, "BindingEdge_PRN_Landscape") ||
                            KeyIs(feature, "BindingEdge_PS"));
    for (LONG i = 0; i < t->nRows && t->pRows[i].szKeyword[0]; i++) {
        const CTRLITEM &row = t->pRows[i];
        BOOL keyMatch = SameKey(row.szKeyword, feature) || (edgeAlias && row.nCtrlId == IDC_BINDING);
        if (!keyMatch)
            continue;
        // A condition without a value, or a row without an option, matches on the keyword alone.
        // Radio buttons have a row per option, so there the option text picks the row.
        if (!value || !value[0] || !row.szOption[0] || SameKey(row.szOption, value))
            return i;
    }
    return -1;
}

// Also takes an index that was only partly built: the blocks are allocated zeroed, so rules not
// yet reached have a null row array and are skipped.
void DestroyConstraintIndex(CONSTRINDEX *x)
{
    if (!x)
        return;
    for (LONG k = 0; x->pBind && k < x->nRules; k++)
        if (x->pBind[k].pCondRow)
            GlobalFree(x->pBind[k].pCondRow);
    if (x->pBind)
        GlobalFree(x->pBind);
    GlobalFree(x);
}

// Resolves the names in the rules to row numbers once, so that evaluation needs no text search for
// them. The numbers hold for a table with the same row order, such as a sheet's copy.
CONSTRINDEX *BuildConstraintIndex(CONSTRFILE *r, const CTRLTABLE *t, const PDMODEL *pModel)
{
    if (!r || !t || !t->pRows || r->Header.nRules <= 0 || !r->pRules)
        return NULL;
    const FEATURESET *fs = pModel ? pModel->pFeatureSet : NULL;
    CONSTRINDEX *x = (CONSTRINDEX *)GlobalAlloc(GPTR, sizeof(CONSTRINDEX));
    if (!x)
        return NULL;
    x->nRules = r->Header.nRules;
    x->pBind = (CONSTRBIND *)GlobalAlloc(GPTR, sizeof(CONSTRBIND) * (SIZE_T)x->nRules);
    if (!x->pBind) {
        GlobalFree(x);
        return NULL;
    }
    for (LONG k = 0; k < x->nRules; k++) {
        const CONSTRRULE &rule = r->pRules[k];
        CONSTRBIND &b = x->pBind[k];
        b.nConds = rule.nConds;
        // A rule without conditions still gets one element, so a null pointer here always means
        // that memory ran out.
        b.pCondRow = (LONG *)GlobalAlloc(GPTR, sizeof(LONG) * (SIZE_T)(rule.nConds ? rule.nConds : 1));
        if (!b.pCondRow) {
            DestroyConstraintIndex(x);
            return NULL;
        }
        // Marks rules that touch a paper size or a user paper dimension, in the subject or in any
        // condition; only these can get the second pass in EvaluateRule.
        b.bPaperRule = KeyIs(rule.subject.szFeature, "PaperSize") || KeyIs(rule.subject.szFeature, "OutPaperSize");
        for (LONG i = 0; i < rule.nConds; i++) {
            const CONSTRCOND &c = rule.pConds[i];
            b.pCondRow[i] = FindCondCtrlRow(t, fs, c.szFeature, c.szValue);
            if (IsUserPaperCond(c) || UserPaperDimension(c.szFeature))
                b.bPaperRule = TRUE;
        }
        b.nSubjectRow = FindCondCtrlRow(t, fs, rule.subject.szFeature, rule.subject.szValue);
    }
    // The groups are built on the rule file itself, not on the index; if that fails the index is
    // given up as a whole.
    if (!BuildConstraintGroups(r)) {
        DestroyConstraintIndex(x);
        return NULL;
    }
    return x;
}

LONG GetCondCtrlRow(const CONSTRINDEX *x, LONG nRule, LONG i)
{
    // A condition whose feature has no row also gives -1, so callers cannot tell it from an index
    // out of range.
    if (!x || nRule < 0 || nRule >= x->nRules || i < 0 || i >= x->pBind[nRule].nConds)
        return -1;
    return x->pBind[nRule].pCondRow[i];
}

LONG GetSubjectCtrlRow(const CONSTRINDEX *x, const CTRLTABLE *t, BOOL bDevSheet, LONG nRule)
{
    if (!x || nRule < 0 || nRule >= x->nRules)
        return -1;
    // On a device sheet a subject counts only when its row is bound to a device setting, so the
    // table passed in must already be bound.
    LONG row = x->pBind[nRule].nSubjectRow;
    if (bDevSheet && (row < 0 || !t || row >= t->nRows || !t->pRows[row].bDevSetting))
        return -1;
    return row;
}

// ---- values ---------------------------------------------------------------------------

LONG ValueTextToPos(const CTRLITEM *row, const WCHAR *value)
{
    // For an edit control the result is the number itself, for a list the zero-based position of
    // the option. PosToValue must be given the same row to turn it into a setting value.
    if (!value || !value[0])
        return CONSTR_VAL_EMPTY;
    if (!row)
        return CONSTR_VAL_NONE;
    if (row->nKind == CTRL_EDIT) {
        LONG v;
        return ParseWholeNumber(value, &v) ? v : CONSTR_VAL_NONE;
    }
    // Tested before the list is searched, because the default paper is taken from the model and
    // needs no option row.
    if (KeyIs(value, "DefaultPaper"))
        return CONSTR_VAL_DEFAULTPAPER;
    if (!row->pOptions || !row->cbOptionRow)
        return CONSTR_VAL_NONE;
    CHAR ansi[32];
    memset(ansi, 0, sizeof ansi);
    // The copy stops after 31 characters and the cleared buffer supplies the terminator.
    // Characters outside ASCII become '?'.
    for (int i = 0; i < 31 && value[i]; i++)
        ansi[i] = (CHAR)(value[i] < 0x80 ? value[i] : '?');
    LONG pos = 0;
    for (const BYTE *p = row->pOptions;; p += row->cbOptionRow, pos++) {
        // One byte more than the field, so a keyword that fills all 32 still has room for its end.
        // An empty keyword ends the option list.
        CHAR key[33];
        PdCopyText(key, sizeof key, (const CHAR *)(p + offsetof(OPTIONITEM, szKeyword)), 32);
        if (!key[0])
            break;
        if (PdNameEqualI(key, ansi))
            return pos;
    }
    return CONSTR_VAL_NONE;
}

LONG PosToValue(const CTRLITEM *row, LONG pos, const PDMODEL *pModel)
{
    // Edit numbers pass through before the special codes are looked at, since a typed number may
    // happen to equal one of them.
    if (row && row->nKind == CTRL_EDIT)
        return pos;
    if (pos == CONSTR_VAL_EMPTY)
        return CONSTR_VAL_EMPTYSET;
    if (pos == CONSTR_VAL_DEFAULTPAPER)
        return pModel ? pModel->Template.nPaperSize : 0;
    if (pos == CONSTR_VAL_NONE)
        return CONSTR_VAL_NONE;
    if (!row || !row->pOptions || !row->cbOptionRow)
        return CONSTR_VAL_NOLIST;
    LONG id;
    // The step is the row's own cbOptionRow, as lists can have rows of different sizes: position 2
    // in a list of 40-byte rows reads at 80 plus the offset of nId. The position is not checked
    // against the length of the list, so it must come from ValueTextToPos.
    memcpy(&id, row->pOptions + (SIZE_T)row->cbOptionRow * (SIZE_T)pos + offsetof(OPTIONITEM, nId), sizeof id);
    return id;
}

BOOL CompareByOperator(LONG cur, DWORD op, LONG v)
{
    switch (op) {
    case CONSTR_OP_EQ: return cur == v;
    case CONSTR_OP_NE: return cur != v;
    case CONSTR_OP_LT: return cur < v;
    case CONSTR_OP_GT: return cur > v;
    case CONSTR_OP_LE: case CONSTR_OP_LE_ALT: return cur <= v;
    case CONSTR_OP_GE: case CONSTR_OP_GE_ALT: return cur >= v;
    // An unknown operator makes the condition false instead of failing the rule.
    default: return FALSE;
    }
}

BOOL TestCondition(const CTRLITEM *row, DWORD op, LONG v)
{
    // An unbound row is false for every operator, "not equal" included.
    if (!row || !row->pValue)
        return FALSE;
    return CompareByOperator(ReadBoundValue(row->pValue, row), op, v);
}

BOOL IsUserPaperId(LONG id)
{
    // Either the range 512 to 522 or any id with bit 0x1000 set, so 515 and 0x1003 qualify and 256
    // does not.
    return (id >= 512 && id <= 522) || (id & 0x1000) != 0;
}

BOOL IsBothUserPaper(const CTRLTABLE *t, LONG nRow, LONG a, LONG b)
{
    if (!t || nRow < 0 || (nRow != t->nSpecial[CTRLROW_PAPERSIZE] && nRow != t->nSpecial[CTRLROW_OUTPAPERSIZE]))
        return FALSE;
    // Here 256 counts as user paper too, unlike in IsUserPaperId, so a change from 256 to 513 on a
    // paper size row is a change between two user papers.
    auto user = [](LONG id) { return IsUserPaperId(id) || id == 256; };
    return user(a) && user(b);
}

// Takes the width or length from the listed paper that is now selected, not from the setting bound
// to the dimension's own row.
BOOL TestUserPaperSize(const CONSTREVALCTX *c, LONG nRow, DWORD op, LONG v)
{
    if (!c || !c->pTable || nRow < 0 || nRow >= c->pTable->nRows)
        return FALSE;
    int dim = UserPaperDimension(c->pTable->pRows[nRow].szKeyword);
    if (!dim)
        return FALSE;
    const BOOL bOut = dim >= 3;
    LONG paperRow = PaperRowOf(c->pTable, bOut);
    if (paperRow < 0)
        return FALSE;
    const CTRLITEM &pr = c->pTable->pRows[paperRow];
    if (!pr.pValue)
        return FALSE;
    LONG id = ReadBoundValue(pr.pValue, &pr);
    const PAPERLISTITEM *paper = IsUserPaperId(id) ? FindListedPaper(c, bOut, id) : NULL;
    if (!paper)
        return FALSE;
    LONG size = (dim == 1 || dim == 3) ? paper->nWidth : paper->nLength;
    // A zero size counts as unknown; otherwise a "less than" condition would hold for a paper
    // without a size.
    if (size == 0)
        return FALSE;
    return CompareByOperator(size, op, v);
}

// ---- expressions and rules ----------------------------------------------------------

BOOL EvalPostfix(const LONG *tokens, LONG n, const BYTE *results, LONG nConds)
{
    LONG stack[CONSTR_STACK];
    LONG depth = 0;
    // Example: results 1, 0, 1 and tokens 0, 1, AND, 2, OR, END. The AND leaves 0, the OR with
    // result 2 leaves 1, and END returns TRUE. Tokens that run out before END give FALSE.
    for (LONG i = 0; tokens && i < n; i++) {
        LONG t = tokens[i];
        if (t == CONSTR_TOK_END)
            return depth > 0 ? stack[depth - 1] != 0 : FALSE;
        if (t == CONSTR_TOK_AND || t == CONSTR_TOK_OR) {
            if (depth < 2)
                return FALSE;
            LONG b = stack[--depth];
            // Bitwise operators are enough because the results are stored as 0 or 1.
            stack[depth - 1] = t == CONSTR_TOK_AND ? (stack[depth - 1] & b) : (stack[depth - 1] | b);
            continue;
        }
        // Whatever is not an operator must be the index of a condition. A bad index or a full
        // stack makes the whole expression false.
        if (t < 0 || t >= nConds || depth >= CONSTR_STACK || !results)
            return FALSE;
        stack[depth++] = results[t];
    }
    return FALSE;
}

// "Not found" is 0xFFFF here, not the -1 of the other row lookups, so callers must test for it
// before they use the result as an index.
LONG FindChangedCtrlRow(const CONSTREVALCTX *c)
{
    if (!c || !c->pTable || !c->pTable->pRows)
        return 0xFFFF;
    const CTRLTABLE *t = c->pTable;
    auto rowOfKeyword = [&](const char *kw) -> LONG {
        for (LONG i = 0; i < t->nRows; i++)
            if (KeyIs(t->pRows[i].szKeyword, kw))
                return i;
        return 0xFFFF;
    };
    // A change in the per-page list is identified by its column kind and not by a control id. A
    // kind missing from the table falls back to the first entry.
    if (c->nDevOptionId < 0 && c->nPerPageKind > 0) {
        static const struct {
            const char *kw;
            LONG id;
        } kinds[] = {{"PerPageListPrintType", 1}, {"PerPageListTabPaper", 6}, {"PerPageListPaperSrc", 2},
                     {"PerPageListStaple", 3},    {"PerPageListStapleEnd", 4}, {"PerPageListHolePunch", 5},
                     {"PerPageListCaption", 8},   {"PPSListInsertPage", 9}};
        const char *kw = kinds[0].kw;
        for (auto &k : kinds)
            if (k.id == c->nPerPageKind)
                kw = k.kw;
        return rowOfKeyword(kw);
    }
    if (c->nDevOptionId >= 0 && c->nPerPageKind <= 0) {
        const DEVOPTIONITEM *first = c->pModel ? c->pModel->pDevOptionTable : NULL;
        const DEVOPTIONITEM *o = first;
        for (; o && o->szKeyword[0]; o++)
            if (o->nIndex == c->nDevOptionId)
                break;
        // An option id without an entry falls back to the first device option; only an absent or
        // empty table gives no row.
        if (!o || !o->szKeyword[0])
            o = first;
        if (!o || !o->szKeyword[0])
            return 0xFFFF;
        CHAR kw[33];
        PdCopyText(kw, sizeof kw, o->szKeyword, 32);
        return rowOfKeyword(kw);
    }
    // Reached when neither a device option nor a per-page kind is given, or when both are. The
    // control id alone is not enough, since the row must also name the asking dialog's template.
    for (LONG i = 0; i < t->nRows; i++) {
        const CTRLITEM &row = t->pRows[i];
        if (row.nCtrlId != c->nChangedCtrlId)
            continue;
        for (int k = 0; k < 10 && row.nTemplateIds[k]; k++)
            if (row.nTemplateIds[k] == c->nDlgId)
                return i;
    }
    return 0xFFFF;
}

// Lets two rows with different keywords count as one when they edit the same setting with the same
// type.
BOOL IsSameSettingRow(const CTRLTABLE *t, LONG a, LONG b)
{
    if (!t || a < 0 || b < 0 || a >= t->nRows || b >= t->nRows)
        return FALSE;
    if (a == b)
        return TRUE;
    const CTRLITEM &x = t->pRows[a], &y = t->pRows[b];
    // Radio buttons have one row per option and per-page columns are not single controls, so a
    // shared setting does not make two of these rows the same.
    for (const CTRLITEM *r : {&x, &y})
        if (r->nKind == CTRL_RADIO || r->nKind == CTRL_PERPAGE)
            return FALSE;
    // The null test keeps two unbound rows from passing as equal.
    return x.pValue && x.pValue == y.pValue && x.nValueType == y.nValueType;
}

DWORD EvaluateRule(const CONSTREVALCTX *c, LONG nRule, LONG nCount, BOOL bInvolving, LONG *pFirstRow, BOOL *pTruth)
{
    if (!c || !c->pRules || !c->pIndex || !c->pTable || nRule < 0 || nRule >= c->pIndex->nRules ||
        nRule >= c->pRules->Header.nRules)
        return CONSTR_EVAL_NOROW;
    const CONSTRRULE &rule = c->pRules->pRules[nRule];
    const CONSTRBIND &bind = c->pIndex->pBind[nRule];
    const LONG nConds = rule.nConds;
    // A caller may ask about only the first nCount conditions; the rest are then taken as true.
    if (nCount > nConds)
        nCount = nConds;
    // One result per condition; a rule has at most 255, so the results need
    // no allocation that could fail and leave the rule unevaluated.
    BYTE results[256];
    const BOOL paperLists = c->pInPapers || c->pOutPapers;
    // The second pass needs a paper rule and at least one paper list, and is not used for a change
    // of a device option.
    const BOOL secondAllowed = c->nDevOptionId < 0 && paperLists && bind.bPaperRule;
    DWORD result = CONSTR_EVAL_DONE;
    if (bInvolving) {
        LONG changed = FindChangedCtrlRow(c);
        if (changed == 0xFFFF)
            result = CONSTR_EVAL_NOROW;
        else {
            BOOL named = FALSE;
            // The keyword comparison covers every option row of a radio group; the row comparison
            // adds controls that edit the same setting under another keyword.
            for (LONG i = 0; i < nCount && !named; i++)
                named = SameKey(rule.pConds[i].szFeature, c->pTable->pRows[changed].szKeyword) ||
                        IsSameSettingRow(c->pTable, GetCondCtrlRow(c->pIndex, nRule, i), changed);
            if (!named)
                result = CONSTR_EVAL_NOTINVOLVED;
        }
    }
    // The first pass compares the bound values as they are. If the rule is false, the second
    // repeats it with user papers resolved: with 513 selected, "UserPaper" can fail on its option
    // id in the first pass and hold in the second, provided 513 is listed.
    for (int pass = 0; result == CONSTR_EVAL_DONE && pass < 2; pass++) {
        // Starts all conditions as true, so those past nCount do not block an AND in the
        // expression.
        memset(results, 1, sizeof results);
        for (LONG i = 0; i < nCount && result == CONSTR_EVAL_DONE; i++) {
            LONG rowIndex = GetCondCtrlRow(c->pIndex, nRule, i);
            if (rowIndex < 0 || rowIndex >= c->pTable->nRows) {
                result = CONSTR_EVAL_NOROW;
                break;
            }
            // Stored before the condition is evaluated, so the caller can have a first row even
            // when the result is an error code.
            if (i == 0 && pFirstRow)
                *pFirstRow = rowIndex;
            const CTRLITEM &row = c->pTable->pRows[rowIndex];
            const CONSTRCOND &cond = rule.pConds[i];
            LONG v = PosToValue(&row, ValueTextToPos(&row, cond.szValue), c->pModel);
            // The special codes are tested only for rows that are not edits, where they cannot be
            // mistaken for typed numbers.
            if (row.nKind != CTRL_EDIT && v == (LONG)CONSTR_VAL_NONE) {
                result = CONSTR_EVAL_NOROW;
                break;
            }
            if (row.nKind != CTRL_EDIT && v == (LONG)CONSTR_VAL_NOLIST) {
                result = CONSTR_EVAL_NOVALUE;
                break;
            }
            if (row.nKind == CTRL_EDIT && cond.szValue[0]) {
                LONG parsed;
                // For an edit row the failure code comes through PosToValue looking like a number,
                // so the text is parsed again to tell a bad text from a real value.
                if (!ParseWholeNumber(cond.szValue, &parsed)) {
                    result = CONSTR_EVAL_NOROW;
                    break;
                }
            }
            BOOL r;
            if (pass == 0) {
                r = TestCondition(&row, cond.nOperator, v);
            } else if (IsUserPaperCond(cond)) {
                const BOOL bOut = KeyIs(cond.szFeature, "OutPaperSize");
                LONG id = row.pValue ? ReadBoundValue(row.pValue, &row) : 0;
                // The selected id must be a user paper and also stand in the matching input or
                // output list; an id that is no longer listed does not count.
                r = IsUserPaperId(id) && FindListedPaper(c, bOut, id) != NULL;
            } else if (UserPaperDimension(cond.szFeature)) {
                r = TestUserPaperSize(c, rowIndex, cond.nOperator, v);
            } else {
                r = TestCondition(&row, cond.nOperator, v);
            }
            results[i] = r ? 1 : 0;
        }
        if (result != CONSTR_EVAL_DONE)
            break;
        BOOL truth = EvalPostfix(rule.pTokens, rule.nTokens, results, nConds);
        // A true result ends the work at once, so the second pass can only turn a false rule true,
        // never the reverse.
        if (truth || !secondAllowed || pass == 1) {
            // Written only when the evaluation completes; with any other return code the caller's
            // variable keeps its old value.
            if (pTruth)
                *pTruth = truth;
            break;
        }
    }
    return result;
}
