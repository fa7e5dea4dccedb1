// DoConstraints: the constraint check of a changed control.
#include "pdbase.h"
#include "constraints/constrint.h"
#include "model/uistart.h"
#include "model/helpers.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <string.h>
#include <initializer_list>
#include "res/pdresid.h"

// Only the value 1 has an effect here: BindConstraintCall passes the comparison on to the value
// binding.
LONG nMediaDlgMode = 0;

namespace {

// ---- each sheet's copy of the control table ------------------------------------------

// One node per sheet record a check has seen: the sheet's table copy and
// its per-page record.  The list only finds a sheet's own node; nothing in
// it is shared between sheets.
struct SHEETTABLE {
    const void *pSheet;
    // A clone of the model's table, owned by the node and destroyed with it.
    CTRLTABLE *pTable;
    SHEETTABLE *pNext;
    // Embedded in the node and zeroed with it, so a pointer to it ends when the sheet is released.
    PERPAGECHECK PerPage;
};
SHEETTABLE *g_pSheetTables;

// Pages with the same non-zero lParam share one node; a page without one is known by the address
// of its context. Release must therefore see the same lParam, or the same context, as the call
// that made the node.
const void *SheetKey(const PAGECTX *pCtx)
{
    return pCtx->lParam ? (const void *)pCtx->lParam : (const void *)pCtx;
}

// Finds the sheet's node and, with bMake, creates it on first use. Null means no model table, no
// memory, or no node when bMake is FALSE.
SHEETTABLE *SheetNode(const PAGECTX *pCtx, BOOL bMake = TRUE)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pCtx || !pUi || !pUi->pCtrlTable)
        return NULL;
    const void *key = SheetKey(pCtx);
    for (SHEETTABLE *s = g_pSheetTables; s; s = s->pNext)
        if (s->pSheet == key)
            return s;
    if (!bMake)
        return NULL;
    SHEETTABLE *s = (SHEETTABLE *)GlobalAlloc(GPTR, sizeof(SHEETTABLE));
    if (!s)
        return NULL;
    s->pTable = CloneControlTable(pUi->pCtrlTable);
    if (!s->pTable) {
        GlobalFree(s);
        return NULL;
    }
    // The node joins the list only once its table exists, so a listed node has one.
    s->pSheet = key;
    s->pNext = g_pSheetTables;
    g_pSheetTables = s;
    return s;
}

} // namespace

// May create the sheet's copy; FindSheetCtrlTable only looks for one.
CTRLTABLE *GetSheetCtrlTable(const PAGECTX *pCtx)
{
    SHEETTABLE *s = SheetNode(pCtx);
    return s ? s->pTable : NULL;
}

CTRLTABLE *FindSheetCtrlTable(const PAGECTX *pCtx)
{
    SHEETTABLE *s = SheetNode(pCtx, FALSE);
    return s ? s->pTable : NULL;
}

PERPAGECHECK *GetSheetPerPageCheck(const PAGECTX *pCtx)
{
    SHEETTABLE *s = SheetNode(pCtx);
    return s ? &s->PerPage : NULL;
}

PERPAGECHECK *FindSheetPerPageCheck(const PAGECTX *pCtx)
{
    SHEETTABLE *s = SheetNode(pCtx, FALSE);
    return s ? &s->PerPage : NULL;
}

// The pointer to the link lets the first and later nodes be unlinked alike. Tables and per-page
// records handed out for the sheet are invalid afterwards. It goes straight to the list and so
// works without the UI model, which SheetNode needs.
void ReleaseSheetCtrlTable(const PAGECTX *pCtx)
{
    if (!pCtx)
        return;
    const void *key = SheetKey(pCtx);
    for (SHEETTABLE **pp = &g_pSheetTables; *pp; pp = &(*pp)->pNext)
        if ((*pp)->pSheet == key) {
            SHEETTABLE *s = *pp;
            *pp = s->pNext;
            DestroyControlTable(s->pTable);
            GlobalFree(s);
            return;
        }
}

void FreeSheetCtrlTables(void)
{
    while (g_pSheetTables) {
        SHEETTABLE *s = g_pSheetTables;
        g_pSheetTables = s->pNext;
        DestroyControlTable(s->pTable);
        GlobalFree(s);
    }
}

// Reads the marks that ApplyOptionMarks leaves in the sheet's table. Asking about a sheet not seen
// before creates its copy.
BOOL IsSheetOptionMarked(const PAGECTX *pCtx, LONG nRow, LONG nPos)
{
    CTRLTABLE *t = GetSheetCtrlTable(pCtx);
    return t ? IsOptionMarked(t, nRow, nPos) : FALSE;
}

// Resolves the keyword to a row and the option to a position in it; an unknown name at either step
// answers FALSE.
BOOL IsSheetOptionKeyMarked(const PAGECTX *pCtx, const char *pszKeyword, const char *pszOption)
{
    CTRLTABLE *t = GetSheetCtrlTable(pCtx);
    if (!t || !pszKeyword || !pszOption)
        return FALSE;
    LONG row = FindRowByKeyword(t, pszKeyword);
    LONG pos = row >= 0 ? FindOptionPos(&t->pRows[row], pszOption) : -1;
    return pos >= 0 && IsOptionMarked(t, row, pos);
}

// Works in place and keeps the length: the two characters of the mark become a space and a line
// feed, so "a\nb" stays four characters long.
void ConvNewlineMark(WCHAR *s)
{
    if (!s)
        return;
    for (; s[0]; s++)
        if (s[0] == '\\' && s[1] == 'n') {
            s[0] = ' ';
            s[1] = '\n';
            s++;
        }
}

// ---- message texts ------------------------------------------------------------------

void CopyMessageRow(PDUIMODEL *pUi, int t, LONG r, WCHAR *out, UINT cch)
{
    if (!out || !cch)
        return;
    // Emptied first, so a row that cannot be locked reads as an empty string.
    out[0] = 0;
    LPCWSTR row = LockMessageRow(pUi, t, (int)r);
    if (!row)
        return;
    PdCopyText(out, cch, row, MSGTABLE_ROW_CCH - 1);
    UnlockMessageTable(pUi, t);
}

void AppendTextLine(WCHAR *pszText, UINT cchText, const WCHAR *pszLine)
{
    if (!pszText || cchText == 0)
        return;
    // The forced terminator bounds the length measured next, even if the buffer came in without
    // one.
    pszText[cchText - 1] = 0;
    size_t n = PdTextLen(pszText, cchText);
    auto put = [&](const WCHAR *s) {
        for (; s && *s && n + 1 < cchText; s++)
            pszText[n++] = *s;
        pszText[n] = 0;
    };
    // The line break goes only between lines, so the first line starts at the top. What does not
    // fit is cut, and the text stays terminated.
    if (n)
        put(WSTR("\r\n"));
    put(pszLine);
}

void InitConstrText(CONSTRTEXT *p)
{
    memset(p, 0, sizeof *p);
}

namespace {

// Appends as much as fits and always terminates. Unlike AppendTextLine it needs a buffer already
// terminated and a text that is not null.
void AppendCut(WCHAR *buf, UINT cch, const WCHAR *add)
{
    UINT n = (UINT)PdTextLen(buf, cch);
    for (; *add && n + 1 < cch; add++)
        buf[n++] = *add;
    buf[n] = 0;
}

} // namespace

BOOL AddConstrTextRow(PDUIMODEL *pUi, CONSTRTEXT *p, int nTable, LONG nRow)
{
    return AddConstrTextRowUnder(pUi, p, nTable, nTable, nRow);
}

// The first row added is preceded by row 1 of the header table as a heading; later ones by a line
// break. Duplicates are recognised by row number alone, so the same number from another table is
// refused too. FALSE means nothing was added.
BOOL AddConstrTextRowUnder(PDUIMODEL *pUi, CONSTRTEXT *p, int nHeaderTable, int nTable, LONG nRow)
{
    if (!p || nRow < 0 || nRow >= MSGTABLE_ROWS || p->seen[nRow])
        return FALSE;
    WCHAR row[MSGTABLE_ROW_CCH];
    CopyMessageRow(pUi, nTable, nRow, row, MSGTABLE_ROW_CCH);
    // Set even when the row came back empty, so a row is tried once per text.
    p->seen[nRow] = 1;
    if (p->nRows == 0) {
        WCHAR head[MSGTABLE_ROW_CCH];
        CopyMessageRow(pUi, nHeaderTable, 1, head, MSGTABLE_ROW_CCH);
        ConvNewlineMark(head);
        AppendCut(p->sz, CONSTR_TEXT_CCH, head);
    } else {
        AppendCut(p->sz, CONSTR_TEXT_CCH, WSTR("\r\n"));
    }
    AppendCut(p->sz, CONSTR_TEXT_CCH, row);
    p->nRows++;
    return TRUE;
}

namespace {

// Row 0 of the table is the caption. AddConstrTextRowUnder converts the newline marks of the
// heading only; those of the message rows are converted here, in the caller's text itself.
int ShowConstrBox(CONSTRCALL *c, CONSTRTEXT *text, int nTable, UINT uType)
{
    WCHAR caption[MSGTABLE_ROW_CCH];
    CopyMessageRow(c->pUi, nTable, 0, caption, MSGTABLE_ROW_CCH);
    ConvNewlineMark(text->sz);
    return c->pHost->pfnAsk(c->pHost->pHost, text->sz, caption, uType);
}

} // namespace

// ---- small lookups ---------------------------------------------------------------------

const CONSTRGROUP *RuleGroup(const CONSTRCALL *c, DWORD nType)
{
    return c->rules ? FindConstraintGroup(c->rules, nType) : NULL;
}

BOOL CtrlInDialog(const CONSTRCALL *c, LONG nCtrlId)
{
    return nCtrlId > 0 && c->pHost->pfnHasCtrl(c->pHost->pHost, nCtrlId);
}

// Compares at most 32 characters, each narrowed to CHAR, and with strcmp, so case matters.
LONG FindRowByKeyword(const CTRLTABLE *t, const char *kw)
{
    if (!t)
        return -1;
    for (LONG i = 0; i < t->nRows; i++) {
        CHAR k[33];
        int n = 0;
        for (; n < 32 && t->pRows[i].szKeyword[n]; n++)
            k[n] = (CHAR)t->pRows[i].szKeyword[n];
        k[n] = 0;
        if (strcmp(k, kw) == 0)
            return i;
    }
    return -1;
}

// The option list has no count: it ends at the first entry with an empty keyword, and cbOptionRow
// is the distance between entries. The position returned is the entry's index.
LONG FindOptionPos(const CTRLITEM *row, const char *opt)
{
    if (!row || !row->pOptions || !row->cbOptionRow)
        return -1;
    LONG pos = 0;
    for (const BYTE *p = row->pOptions;; p += row->cbOptionRow, pos++) {
        CHAR key[33];
        PdCopyText(key, sizeof key, (const CHAR *)(p + offsetof(OPTIONITEM, szKeyword)), 32);
        if (!key[0])
            return -1;
        if (PdNameEqualI(key, opt))
            return pos;
    }
}

namespace {

// The result may be one of the CONSTR_VAL_ codes instead of a position, which callers must filter
// before using it as an index.
LONG TargetPos(const CONSTRCALL *c, LONG nRule, const CTRLITEM *row)
{
    return ValueTextToPos(row, c->rules->pRules[nRule].target.szValue);
}

// ---- prohibitions ------------------------------------------------------------------------

BOOL CollectProhibitMessages(CONSTRCALL *c, CONSTRTEXT *text)
{
    if (c->nCtrlId == CONSTR_CTRL_PERPAGELIST)
        return FALSE;
    // 0xFFFF stands for "no row", here and wherever the changed row is looked up.
    const LONG changed = FindChangedCtrlRow(&c->ev);
    const CONSTRGROUP *g = RuleGroup(c, CONSTR_RULE_PROHIBIT);
    if (changed == 0xFFFF || !g)
        return FALSE;
    BOOL found = FALSE;
    for (LONG k = 0; k < g->nRules; k++) {
        const LONG r = g->pRules[k];
        const CONSTRRULE &rule = c->rules->pRules[r];
        // The rule forbids an option of the setting the changed control
        // shows, under its keyword or another dialog's.
        const LONG s = GetSubjectCtrlRow(c->index, c->t, c->bDevSheet, r);
        if (!IsSameSettingRow(c->t, s, changed))
            continue;
        // A reference on purpose: binding the per-page columns below may change pValue, and the
        // read further down must see the new pointer.
        const CTRLITEM &row = c->t->pRows[s];
        if (row.nKind == CTRL_PERPAGE)
            BindPerPageColumns(c->t, PerPageWorkingCopy(c));
        for (BYTE a = 0; a < rule.nActions; a++) {
            if (rule.pActions[a].nAction != CONSTR_ACT_PROHIBIT)
                continue;
            BOOL truth = FALSE;
            if (EvaluateRule(&c->ev, r, rule.nConds, FALSE, NULL, &truth) != CONSTR_EVAL_DONE || !truth)
                continue;
            // Set as soon as a prohibition holds for this setting, even if the chosen value is not
            // the forbidden one. RunCheck therefore goes on to ConfirmProhibitedChoice, which
            // compares the value.
            found = TRUE;
            const LONG cur = ReadBoundValue(row.pValue, &row);
            const LONG target = PosToValue(&row, TargetPos(c, r, &row), c->pModel);
            if (cur == target || IsBothUserPaper(c->t, changed, cur, target))
                AddConstrTextRow(c->pUi, text, MSGTABLE_CONFLICT, (LONG)rule.pActions[a].nParam);
        }
    }
    return found;
}

// 101 when the box was shown, 0xFFFF without the changed control's row, 0
// otherwise.
LONG ConfirmProhibitedChoice(CONSTRCALL *c, LONG nSubjectRow, LONG nPos, CONSTRTEXT *text)
{
    const LONG changed = FindChangedCtrlRow(&c->ev);
    if (changed == 0xFFFF)
        return 0xFFFF;
    // The marks are tested as they stand: ApplyOptionMarks runs later in RunCheck, so those it
    // sets come from an earlier check.
    if (!IsSameSettingRow(c->t, nSubjectRow, changed) || !IsOptionMarked(c->t, nSubjectRow, nPos))
        return 0;
    const CTRLITEM &row = c->t->pRows[nSubjectRow];
    const LONG cur = ReadBoundValue(row.pValue, &row);
    const LONG id = PosToValue(&row, nPos, c->pModel);
    if (cur != id && !IsBothUserPaper(c->t, nSubjectRow, cur, id))
        return 0;
    ShowConstrBox(c, text, MSGTABLE_CONFLICT, MB_ICONWARNING);
    return CONSTR_RESULT_CONFLICT;
}

// ---- dependent changes --------------------------------------------------------------------

// The colour balance of all objects: a row bound there also stands for the
// text and photo groups, 11 and 22 bytes on.
BOOL IsAllObjectsBalance(const CONSTRCALL *c, const CTRLITEM &row)
{
    if (!c->pOem || !row.pValue)
        return FALSE;
    const BYTE *all = (const BYTE *)&c->pOem->ColorAdjustMFP.BalanceAll;
    const BYTE *p = (const BYTE *)row.pValue;
    // Tests whether the bound address lies inside BalanceAll, whichever of its channels the row
    // shows.
    return p >= all && p < all + sizeof c->pOem->ColorAdjustMFP.BalanceAll;
}

// Answers 255 when the three groups disagree. With 5, 3 and 5 stored and a target of 5, the first
// byte alone would look settled; 255 differs from 5, so the change is made and ApplyPendingValue
// levels all three.
LONG CurrentValue(const CONSTRCALL *c, const CTRLITEM &row)
{
    const LONG cur = ReadBoundValue(row.pValue, &row);
    if (IsAllObjectsBalance(c, row)) {
        const BYTE *p = (const BYTE *)row.pValue;
        if (p[0] != p[11] || p[0] != p[22])
            return 255;
    }
    return cur;
}

// What the dependent changes of a check come to: how many put the control
// just changed back because a rule whose conditions name only other
// settings holds against it (back to the value it had before the change,
// since those conditions held then too), with their change messages as
// the reasons of a refusal.
struct DEPENDCOUNT {
    LONG nHeld;
    // Borrowed from the caller; may be null, and the reasons are then not collected.
    CONSTRTEXT *pHeldText;
};

// Only stages changes: the new value goes to the row's nPending and the rule is flagged in
// pChangeFlags, for RunCheck to apply or drop. The answer tells whether a message was added, not
// whether a change is staged, so a rule without a message causes no question.
BOOL CollectDependentChanges(CONSTRCALL *c, CONSTRTEXT *text, DEPENDCOUNT *pCount)
{
    BOOL added = FALSE;
    const BOOL perPageDlg = CtrlInDialog(c, CONSTR_CTRL_PERPAGELIST) && c->nCtrlId == CONSTR_CTRL_PERPAGECHANGE;
    const BOOL mediaDlg = CtrlInDialog(c, CONSTR_CTRL_MEDIATYPEDLG);
    const LONG changedRow = c->bChanged ? FindChangedCtrlRow(&c->ev) : 0xFFFF;
    for (DWORD type : {(DWORD)CONSTR_RULE_DEPEND, (DWORD)CONSTR_RULE_PERPAGE}) {
        const CONSTRGROUP *g = RuleGroup(c, type);
        if (!g)
            continue;
        if (type == CONSTR_RULE_PERPAGE && !perPageDlg)
            continue;
        // The input tray of the media-type dialog changes no setting.
        if (type == CONSTR_RULE_DEPEND && mediaDlg && c->nCtrlId == IDC_DEFAULTSOURCE)
            continue;
        for (LONG k = 0; k < g->nRules; k++) {
            const LONG r = g->pRules[k];
            const CONSTRRULE &rule = c->rules->pRules[r];
            BOOL truth = FALSE;
            DWORD res = EvaluateRule(&c->ev, r, rule.nConds, c->bChanged, NULL, &truth);
            // A rule that moves the changed setting itself holds against the
            // change even when its conditions name other settings: left
            // alone, the next check (the sheet opened again) would move the
            // setting without a word, and the job would print a value the
            // sheet no longer shows.  Its conditions held before the change
            // too, so it moves the setting back where it was.  The setting
            // is the same when a dialog's control of its own changed it.
            BOOL held = FALSE;
            if (res == CONSTR_EVAL_NOTINVOLVED && type == CONSTR_RULE_DEPEND && changedRow != 0xFFFF &&
                IsSameSettingRow(c->t, GetSubjectCtrlRow(c->index, c->t, c->bDevSheet, r), changedRow)) {
                // The second evaluation no longer requires the changed control to take part, and
                // so tells whether the rule holds at all.
                res = EvaluateRule(&c->ev, r, rule.nConds, FALSE, NULL, &truth);
                held = TRUE;
            }
            if (res != CONSTR_EVAL_DONE || !truth)
                continue;
            const LONG s = GetSubjectCtrlRow(c->index, c->t, c->bDevSheet, r);
            if (s < 0 || !c->t->pRows[s].pValue)
                continue;
            CTRLITEM &row = c->t->pRows[s];
            const LONG pos = TargetPos(c, r, &row);
            if (pos == (LONG)CONSTR_VAL_EMPTY)
                continue;
            const LONG value = PosToValue(&row, pos, c->pModel);
            // Edit rows are exempt, so there these codes pass as ordinary values.
            if (row.nKind != CTRL_EDIT && (value == (LONG)CONSTR_VAL_NONE || value == (LONG)CONSTR_VAL_NOLIST ||
                                           value == (LONG)CONSTR_VAL_EMPTYSET))
                continue;
            const LONG cur = CurrentValue(c, row);
            // A rule already satisfied also cancels what an earlier rule staged for the same row.
            // That rule's flag stays set; ApplyPendingValue clears it on finding -1.
            if (cur == value) {
                row.nPending = -1;
                continue;
            }
            // A per-page rule that moves the entry's setting just chosen
            // changes nothing but that choice: it cannot stand, and is
            // refused as a choice on the document's pages is.
            if (type == CONSTR_RULE_PERPAGE && changedRow != 0xFFFF && s == changedRow)
                held = TRUE;
            // The last rule to stage a value for a row wins: after 3 and then 5, the first flagged
            // rule writes 5 and the second finds nothing pending.
            row.nPending = value;
            c->pChangeFlags[r] = 1;
            if (held)
                pCount->nHeld++;
            for (BYTE a = 0; a < rule.nActions; a++) {
                if (rule.pActions[a].nAction != CONSTR_ACT_CHANGEMSG)
                    continue;
                // The text comes from the change table but stands under the conflict heading,
                // because the choice is going to be refused.
                if (held && pCount->pHeldText)
                    AddConstrTextRowUnder(c->pUi, pCount->pHeldText, MSGTABLE_CONFLICT, MSGTABLE_CHANGE,
                                          (LONG)rule.pActions[a].nParam);
                if (c->bDisplayMsg)
                    added |= AddConstrTextRow(c->pUi, text, MSGTABLE_CHANGE, (LONG)rule.pActions[a].nParam);
            }
        }
    }
    return added;
}

// Any answer other than No counts as consent.
BOOL AskChangeQuestion(CONSTRCALL *c, CONSTRTEXT *text)
{
    return ShowConstrBox(c, text, MSGTABLE_CHANGE, MB_ICONQUESTION | MB_YESNO) != IDNO;
}

// Writes the staged value of a flagged rule, then clears both the value and the flag so that it is
// applied once. FALSE means nothing was pending or the host could not show the value; a row that
// needs no display answers TRUE.
BOOL ApplyPendingValue(CONSTRCALL *c, LONG nRule, LONG nRow)
{
    if (nRow < 0 || nRow >= c->t->nRows || !c->pChangeFlags[nRule])
        return FALSE;
    CTRLITEM &row = c->t->pRows[nRow];
    if (row.nPending == -1) {
        c->pChangeFlags[nRule] = 0;
        return FALSE;
    }
    WriteBoundValue(&row, row.pValue, row.nPending);
    if (IsAllObjectsBalance(c, row)) {
        BYTE *p = (BYTE *)row.pValue;
        p[11] = p[22] = (BYTE)row.nPending;
    }
    BOOL shown = TRUE;
    // The control is refreshed only if this dialog has it and nOptionId is negative; otherwise
    // just the stored value changes.
    if (CtrlInDialog(c, row.nCtrlId) && c->nOptionId < 0)
        shown = c->pHost->pfnShowValue(c->pHost->pHost, c->t, &row, row.nPending);
    row.nPending = -1;
    c->pChangeFlags[nRule] = 0;
    return shown;
}

// Here -1 means "nothing pending". The rule flags are left alone, since RunCheck frees them right
// after both of its calls.
void DropPendingValues(CTRLTABLE *t)
{
    for (LONG i = 0; i < t->nRows; i++)
        t->pRows[i].nPending = -1;
}

// ---- option marks and hints --------------------------------------------------------------

struct MARKPAIR {
    LONG nRow;
    LONG nPos;
    // True once any rule evaluated for this row and position holds.
    BOOL bMark;
};

// Several rules may forbid the same option for different reasons, so their results are joined per
// row and position before the mark is set. With one pair per rule at most, nRules entries are
// enough.
void ApplyOptionMarks(CONSTRCALL *c)
{
    const CONSTRGROUP *g = RuleGroup(c, CONSTR_RULE_PROHIBIT);
    if (!g || g->nRules <= 0)
        return;
    MARKPAIR *pairs = (MARKPAIR *)LocalAlloc(LPTR, sizeof(MARKPAIR) * (SIZE_T)g->nRules);
    if (!pairs)
        return;
    LONG nPairs = 0;
    c->pHost->pfnFreeItemTips(c->pHost->pHost);
    for (LONG k = 0; k < g->nRules; k++) {
        const LONG r = g->pRules[k];
        const LONG s = GetSubjectCtrlRow(c->index, c->t, c->bDevSheet, r);
        if (s < 0)
            continue;
        const CTRLITEM &row = c->t->pRows[s];
        const LONG pos = TargetPos(c, r, &row);
        // Leaves only real positions, 0 to 0xFFEE; the codes above are not list entries.
        if (pos == (LONG)CONSTR_VAL_NONE || pos < 0 || pos >= 0xFFEF)
            continue;
        if (row.nKind == CTRL_PERPAGE)
            BindPerPageColumns(c->t, PerPageWorkingCopy(c));
        BOOL truth = FALSE;
        if (EvaluateRule(&c->ev, r, c->rules->pRules[r].nConds, FALSE, NULL, &truth) != CONSTR_EVAL_DONE)
            continue;
        LONG p = 0;
        while (p < nPairs && !(pairs[p].nRow == s && pairs[p].nPos == pos))
            p++;
        if (p == nPairs) {
            pairs[p].nRow = s;
            pairs[p].nPos = pos;
            nPairs++;
        }
        // If the first of two rules holds and the second does not, the option stays marked; taking
        // each result alone would let the last rule clear it. When none holds, FALSE is written
        // and an old mark goes away.
        pairs[p].bMark |= truth;
        SetOptionMark(c->t, s, pos, pairs[p].bMark);
        // User-defined papers of the sheet's lists follow the paper rules.
        const CONSTRBIND &b = c->index->pBind[r];
        if (c->nOptionId < 0 && c->ev.pInPapers && b.bPaperRule &&
            (s == c->t->nSpecial[CTRLROW_PAPERSIZE] || s == c->t->nSpecial[CTRLROW_OUTPAPERSIZE])) {
            const BOOL bOut = s == c->t->nSpecial[CTRLROW_OUTPAPERSIZE];
            // The list pointers are const, and the cast is needed because nUnavailable is written
            // in the lists themselves, not in a copy.
            PAPERLISTITEM *list = (PAPERLISTITEM *)(bOut ? c->ev.pOutPapers : c->ev.pInPapers);
            LONG n = bOut ? c->ev.nOutPapers : c->ev.nInPapers;
            for (LONG i = 0; list && i < n; i++) {
                LONG id = list[i].nId;
                if (IsUserPaperId(id))
                    list[i].nUnavailable = pairs[p].bMark ? 1 : 0;
            }
        }
    }
    LocalFree(pairs);
}

void CollectPageHints(CONSTRCALL *c)
{
    const CONSTRGROUP *g = RuleGroup(c, CONSTR_RULE_HINT);
    if (!g)
        return;
    for (LONG k = 0; k < g->nRules; k++) {
        const LONG r = g->pRules[k];
        const CONSTRRULE &rule = c->rules->pRules[r];
        BOOL evaluated = FALSE, truth = FALSE;
        LONG first = -1;
        RunRuleActions(c, r, GetSubjectCtrlRow(c->index, c->t, c->bDevSheet, r), CONSTR_VAL_NONE, &evaluated, &truth,
                       &first);
        // first is an output of RunRuleActions and indexes the table, so it is checked against the
        // row count.
        if (!evaluated || !truth || first < 0 || first >= c->t->nRows)
            continue;
        const CTRLITEM &row = c->t->pRows[first];
        // At most ten template ids, ended by a zero; each gets the hint of each action of the
        // rule.
        for (int d = 0; d < 10 && row.nTemplateIds[d]; d++)
            for (BYTE a = 0; a < rule.nActions; a++)
                c->pHost->pfnAddHint(c->pHost->pHost, c->pUi, row.nTemplateIds[d], (LONG)rule.pActions[a].nParam);
    }
}

// ---- the check ---------------------------------------------------------------------------

LONG RunCheck(CONSTRCALL *c)
{
    // The order matters: refusals come first, then changes are staged, asked about and applied,
    // and states, marks and hints are computed last from the settled values. A refusal leaves
    // before the apply loop, so staged values are not written. All exits pass through done, which
    // frees the work buffers.
    LONG result = CONSTR_RESULT_KEEP;
    CONSTRTEXT *conflict = (CONSTRTEXT *)LocalAlloc(LPTR, sizeof(CONSTRTEXT));
    CONSTRTEXT *change = (CONSTRTEXT *)LocalAlloc(LPTR, sizeof(CONSTRTEXT));
    CONSTRTEXT *held = (CONSTRTEXT *)LocalAlloc(LPTR, sizeof(CONSTRTEXT));
    const LONG nRules = c->rules && c->rules->Header.nRules > 0 ? c->rules->Header.nRules : 0;
    // One flag per rule, indexed by rule number; the extra byte keeps the size above zero when
    // there are no rules.
    c->pChangeFlags = (BYTE *)LocalAlloc(LPTR, (SIZE_T)nRules + 1);
    // Declared before the first goto, because C++ forbids a jump past an initialisation and done
    // must be able to free both lists.
    BUILTINCHANGE *list1 = NULL, *list2 = NULL;
    BOOL perPageAsked = FALSE;
    if (!conflict || !change || !held || !c->pChangeFlags) {
        result = CONSTR_RESULT_KEEP;
        goto done;
    }
    if (c->nCtrlId != CONSTR_CTRL_PERPAGECHANGE && c->nCtrlId != CONSTR_CTRL_PERPAGELIST)
        SetPerPageKind(c->pPerPage, 0);
    c->ev.nPerPageKind = GetPerPageKind(c->pPerPage);

    if (c->bChanged) {
        const BOOL prohibited = CollectProhibitMessages(c, conflict);
        // Runs even after a prohibition was found, so that one box can carry the reasons of both.
        const BOOL builtin = CheckBuiltinConflicts(c, conflict, TRUE);
        if (prohibited) {
            const CONSTRGROUP *g = RuleGroup(c, CONSTR_RULE_PROHIBIT);
            for (LONG k = 0; g && k < g->nRules; k++) {
                const LONG r = g->pRules[k];
                const LONG s = GetSubjectCtrlRow(c->index, c->t, c->bDevSheet, r);
                if (s < 0)
                    continue;
                const LONG pos = TargetPos(c, r, &c->t->pRows[s]);
                if (pos == (LONG)CONSTR_VAL_NONE || pos == (LONG)CONSTR_VAL_EMPTY ||
                    pos == (LONG)CONSTR_VAL_DEFAULTPAPER)
                    continue;
                // The box appears inside this call, and the jump right after it keeps further
                // matching rules from showing it again.
                if (ConfirmProhibitedChoice(c, s, pos, conflict) == CONSTR_RESULT_CONFLICT) {
                    result = CONSTR_RESULT_CONFLICT;
                    goto done;
                }
            }
        }
        if (builtin) {
            ShowConstrBox(c, conflict, MSGTABLE_CONFLICT, MB_ICONWARNING);
            result = CONSTR_RESULT_CONFLICT;
            goto done;
        }
    } else {
        ClearSpoolOptionMarks(c);
    }

    if (c->nCtrlId == CONSTR_CTRL_PERPAGELIST && !c->bDevSheet) {
        int pp = CheckPerPageDialog(c);
        if (pp == CONSTR_RESULT_PPREFUSED) {
            result = CONSTR_RESULT_PPREFUSED;
            goto done;
        }
        if (pp == CONSTR_RESULT_PERPAGE)
            result = CONSTR_RESULT_PERPAGE;
    }

    {
        // The enclosing block ends these variables' scope, so the jumps to done from above do not
        // cross their initialisation.
        DEPENDCOUNT count = {0, held};
        BOOL asked = CollectDependentChanges(c, change, &count);
        // The entries of the per-page list in use are the document's too:
        // what the change makes the rules change in them is asked with the
        // rest.
        perPageAsked = CollectPerPageEntryChanges(c, change);
        asked |= perPageAsked;
        static const LONG kBuiltinCtrls[] = {IDC_DEVICE_OPTION_LIST, IDC_SETTING_COMBO, CONSTR_CTRL_UNPLACED,
                                             IDC_WATERMARK, IDC_PERPAGESETTINGCHANGE_COMBO,
                                             IDC_VERIFIED_ATTESTATION_BEFORE_PRINT,
                                             IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT, IDC_USE_EMF_SPOOLING};
        BOOL builtinCtrl = IsBindingAffectingCtrl(c, c->nCtrlId);
        for (LONG id : kBuiltinCtrls)
            builtinCtrl |= c->nCtrlId == id;
        // A rule puts the control just changed back where it was: whatever
        // a question would offer, the choice cannot stand, and what else
        // it would change follows from a value that goes.  The choice is
        // refused, with the rules' reasons, as a forbidden one is.
        if (c->bChanged && count.nHeld > 0) {
            DropPendingValues(c->t);
            if (held->nRows)
                ShowConstrBox(c, held, MSGTABLE_CONFLICT, MB_ICONWARNING);
            result = CONSTR_RESULT_CONFLICT;
            goto done;
        }
        if (builtinCtrl)
            asked |= CollectBuiltinChanges(c, &list1, change);
        // Only a real change is put to the user; without one, staged values are applied unasked.
        if (c->bChanged && asked && !AskChangeQuestion(c, change)) {
            // Nothing the question announced may take effect later.
            DropPendingValues(c->t);
            result = CONSTR_RESULT_REFUSED;
            goto done;
        }
    }

    for (DWORD type : {(DWORD)CONSTR_RULE_DEPEND, (DWORD)CONSTR_RULE_PERPAGE}) {
        const CONSTRGROUP *g = RuleGroup(c, type);
        for (LONG k = 0; g && k < g->nRules; k++) {
            const LONG r = g->pRules[k];
            if (!c->pChangeFlags[r])
                continue;
            // Rows of the per-page kind have their own apply routine; the others write through the
            // bound pointer.
            const LONG s = GetSubjectCtrlRow(c->index, c->t, c->bDevSheet, r);
            if (s >= 0 && c->t->pRows[s].nKind == CTRL_PERPAGE)
                ApplyPerPagePending(c, r, s);
            else
                ApplyPendingValue(c, r, s);
        }
    }
    ApplyBuiltinChanges(c, list1);
    // Collected only after the first list is applied, so the second round starts from the settings
    // the first one left.
    CollectBuiltinChanges2(c, &list2);
    ApplyBuiltinChanges(c, list2);

    if (!c->bDevSheet) {
        // An entry changed without a word in the question (a rule the
        // change did not name, the lists the Per Page Setting dialog left)
        // is reported; a check without a change (a page shown) says
        // nothing, as of the document's own settings.
        BOOL mended = FALSE;
        const BOOL current = ApplyPerPageRules(c, &mended);
        if (c->bChanged && (current || (mended && !perPageAsked && c->bDisplayMsg)))
            ShowPerPageChangedInfo(c);
    }

    // From here on no staged value is left to apply, so states and marks describe what the
    // settings now hold.
    ComputeCtrlStates(c);
    // Must precede CollectPageHints, which adds the hints anew.
    c->pHost->pfnClearHints(c->pHost->pHost, c->pUi);
    for (DWORD type : {(DWORD)CONSTR_RULE_DEPEND, (DWORD)CONSTR_RULE_PERPAGE}) {
        if (type == CONSTR_RULE_PERPAGE && c->bDevSheet)
            continue;
        const CONSTRGROUP *g = RuleGroup(c, type);
        for (LONG k = 0; g && k < g->nRules; k++) {
            const LONG r = g->pRules[k];
            const LONG s = GetSubjectCtrlRow(c->index, c->t, c->bDevSheet, r);
            if (s < 0 || !CtrlInDialog(c, c->t->pRows[s].nCtrlId))
                continue;
            const LONG pos = TargetPos(c, r, &c->t->pRows[s]);
            if (pos == (LONG)CONSTR_VAL_NONE)
                continue;
            BOOL evaluated = FALSE, truth = FALSE;
            RunRuleActions(c, r, s, pos, &evaluated, &truth, NULL);
        }
    }
    ApplyOptionMarks(c);
    CollectPageHints(c);
    // No text is passed and the answer is ignored; at this point no choice is refused any more.
    CheckBuiltinConflicts(c, NULL, FALSE);
    BuildStopIconTips(c);
    // Reached only when the pass ran to its end; after a refusal or a lack of memory it keeps the
    // FALSE set by AnswerConstraintChange.
    c->bPassDone = TRUE;

done:
    if (conflict)
        LocalFree(conflict);
    if (change)
        LocalFree(change);
    if (held)
        LocalFree(held);
    if (c->pChangeFlags)
        LocalFree(c->pChangeFlags);
    // Cleared because the call record outlives the buffer.
    c->pChangeFlags = NULL;
    if (list1)
        LocalFree(list1);
    if (list2)
        LocalFree(list2);
    return result;
}

} // namespace

// Points the rows of the table at the values they stand for. RunCheck reads and writes through
// these pointers but does not call this itself. The per-page columns are bound second, so that for
// a per-page change they lead to the working copy.
void BindConstraintCall(CONSTRCALL *c)
{
    CTRLBINDCTX bind = {c->pModel, c->pUi, c->pOem, c->pDev, c->nCtrlId, NULL, nMediaDlgMode == 1};
    BindControlValues(c->t, &bind);
    if (c->nCtrlId == CONSTR_CTRL_PERPAGECHANGE)
        BindPerPageColumns(c->t, PerPageWorkingCopy(c));
}

// Fills in what rule evaluation needs from the call, then runs the check. Without rules, index or
// memory the answer is CONSTR_RESULT_KEEP and bPassDone stays FALSE, which tells it from a
// completed pass.
LONG AnswerConstraintChange(CONSTRCALL *c)
{
    c->bPassDone = FALSE;
    c->ev.pRules = c->rules;
    c->ev.pIndex = c->index;
    c->ev.pTable = c->t;
    c->ev.pModel = c->pModel;
    c->ev.nDlgId = c->nDlgId;
    c->ev.nChangedCtrlId = c->nCtrlId;
    c->ev.nDevOptionId = c->nOptionId;
    // The work record's lists are taken over only once they are built.
    if (c->pWork && c->pWork->bPaperListsBuilt) {
        c->ev.pInPapers = (const PAPERLISTITEM *)c->pWork->pInPaperList;
        c->ev.nInPapers = c->pWork->nInPaperList;
        c->ev.pOutPapers = (const PAPERLISTITEM *)c->pWork->pOutPaperList;
        c->ev.nOutPapers = c->pWork->nOutPaperList;
    }
    if (!c->rules || !c->index)
        return CONSTR_RESULT_KEEP;
    if (c->pPerPage)
        return RunCheck(c);
    // A caller without a sheet record: the per-page rules keep their marks
    // for this check only.
    PERPAGECHECK *none = (PERPAGECHECK *)LocalAlloc(LPTR, sizeof(PERPAGECHECK));
    if (!none)
        return CONSTR_RESULT_KEEP;
    c->pPerPage = none;
    const LONG result = RunCheck(c);
    c->pPerPage = NULL;
    LocalFree(none);
    return result;
}
