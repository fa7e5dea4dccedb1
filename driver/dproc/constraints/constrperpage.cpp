// The per-page rules: rules whose conditions name the columns of the
// per-page setting list, evaluated once per entry.
#include "pdbase.h"
#include "constraints/constrint.h"
#include "model/uistart.h"
#include "model/dmservices.h"
#include "feature/featureset.h"
#include "devmode/sheetrules.h"
#include "devmode/finishcodes.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <string.h>
#include "res/pdresid.h"

namespace {

// The marks of the last run are kept in the sheet's PERPAGECHECK, beside
// the entries: an entry's own bytes travel to printer data and to the
// renderer, which prints only entries whose word at 570 is 0.  Outside the
// Per Page Setting dialog a rule's change is written into the entries the
// job prints, as the document's own settings take theirs, so the entry
// stays printable and prints what the rules allow.

struct PPFIELD {
    const char *kw;
    DWORD off;
    LONG type;
};
// The staple column is recognised elsewhere by its address, &kFields[3], so its place in this
// table must not shift. The type gives the width and form in which the bound column is read and
// written.
const PPFIELD kFields[] = {
    {"PerPageListPrintType", offsetof(PERPAGEENTRY, nPrintType), CTRLV_DEVOPT},
    {"PerPageListTabPaper", offsetof(PERPAGEENTRY, fgUseTabPaper), CTRLV_DEVOPT},
    {"PerPageListPaperSrc", offsetof(PERPAGEENTRY, nPaperSource), CTRLV_DEVOPT},
    {"PerPageListStaple", offsetof(PERPAGEENTRY, nStaple), CTRLV_SHORT},
    {"PerPageListStapleEnd", offsetof(PERPAGEENTRY, fgStapleEnd), CTRLV_DEVOPT},
    {"PerPageListHolePunch", offsetof(PERPAGEENTRY, nHolePunch), CTRLV_SHORT},
};

// The keyword is narrowed to compare it with the table. One longer than 32 characters is cut, and
// still matches nothing, since the names here are all shorter.
const PPFIELD *FieldOf(const WCHAR *kw)
{
    CHAR k[33];
    int n = 0;
    for (; n < 32 && kw[n]; n++)
        k[n] = (CHAR)kw[n];
    k[n] = 0;
    for (const PPFIELD &f : kFields)
        if (strcmp(f.kw, k) == 0)
            return &f;
    return NULL;
}

BOOL InPerPageDialog(const CONSTRCALL *c)
{
    return CtrlInDialog(c, CONSTR_CTRL_PERPAGELIST);
}

// The unsigned index also turns away a position of -1, which callers get from a one-based entry
// number of 0.
BYTE *EntryOf(PERPAGELIST *list, DWORD i)
{
    return list && list->pEntries && i < list->nCount ? list->pEntries + (SIZE_T)i * PERPAGE_ENTRY_SIZE : NULL;
}

// The entry's conflict word: set, the job leaves the entry out.
BOOL EntrySkipped(const BYTE *pEntry)
{
    WORD skip;
    memcpy(&skip, pEntry + offsetof(PERPAGEENTRY, wSkip), sizeof skip);
    return skip != 0;
}

// The sheet's list whose entries the job prints: the list the document
// names while it uses per-page settings.  Null on the printer's own sheet
// and while the Per Page Setting dialog is open: the dialog's working lists
// replace the sheet's on its OK, and its own check judges their entries.
PERPAGELIST *ListInUse(const CONSTRCALL *c)
{
    if (c->bDevSheet || !c->pOem || !c->pOem->CoverMFP.bUsePerPageSet)
        return NULL;
    // One published working list is enough to show that the dialog is open.
    for (int k = 0; c->pWork && k < PERPAGE_LISTS; k++)
        if (c->pWork->pPerPageEdit[k])
            return NULL;
    return GetPagePerPageList(c->pCtx, c->pOem->CoverMFP.nPerPageList);
}

// The change puts the list's entries into the job: Per Page Setting ticked
// or another list chosen.  Every rule over the entries is the change's.
BOOL PutsListInUse(const CONSTRCALL *c)
{
    return c->nCtrlId == IDC_PER_PAGE_SETTING || c->nCtrlId == IDC_PERPAGESETTING_COMBO;
}

// The staple of the entry at pEntry is a position the document's binding
// edge does not allow (the staple option row of its mode has a conflict
// row for that edge).
BOOL StapleOffTheEdge(const CONSTRCALL *c, const BYTE *pEntry)
{
    // Goes from the entry's staple code to its mode, from the mode to the option row, and from
    // there to the conflict cell of the current binding edge.
    const FEATURESET *fs = c->pModel ? c->pModel->pFeatureSet : NULL;
    if (!fs || !c->pOem || !c->pOem->CoverMFP.bUsePerPageSet)
        return FALSE;
    SHORT staple;
    memcpy(&staple, pEntry + offsetof(PERPAGEENTRY, nStaple), sizeof staple);
    // 255 is the value CheckPerPageStaple puts in place of a refused staple, so an entry already
    // mended is not reported again.
    if (staple == 255)
        return FALSE;
    const STAPLECODE *sc = StapleByEntry(staple);
    const LONG mode = sc ? sc->nMode : -1;
    const int code = GetBindingEdge(fs, c->pOem->nOrientation, c->pOem);
    // A staple code without a mode, or a binding edge without a finishing group, cannot conflict.
    if (mode < 0 || !FINISHPOS_HAS_GROUP(code))
        return FALSE;
    const OPTROW288 *row = fs->pStaple;
    // The option table ends at a row with an empty keyword.
    while (row && row->szKeyword[0] && row->nId != mode)
        row++;
    return row && row->szKeyword[0] && row->nPosition[FINISHPOS_INDEX(code, FINISHPOS_CONFLICT_ROW)] != 0;
}

void AddPoolMessage(CONSTRCALL *c, PERPAGEPOOLENTRY *pool, DWORD nRow)
{
    if (!pool || !pool->pMessages)
        return;
    // The rule count serves as the capacity of pMessages; a row is listed once, and one beyond the
    // capacity is dropped.
    const DWORD cap = c->rules && c->rules->Header.nRules > 0 ? (DWORD)c->rules->Header.nRules : 0;
    for (DWORD i = 0; i < pool->nMessages; i++)
        if (pool->pMessages[i] == nRow)
            return;
    if (pool->nMessages < cap)
        pool->pMessages[pool->nMessages++] = nRow;
}

void WriteSnapshot(PERPAGEPOOLENTRY *pool, const CTRLITEM &row, BYTE *pEntry, LONG value)
{
    if (!pool || !pool->hEntry || !row.pValue)
        return;
    BYTE *snap = (BYTE *)GlobalLock(pool->hEntry);
    if (!snap)
        return;
    // The row is bound inside pEntry, so the distance between the two is the column's offset, and
    // the value goes to the same offset in the snapshot. A pointer below pEntry gives a huge
    // unsigned offset and fails the test.
    const SIZE_T off = (SIZE_T)((const BYTE *)row.pValue - pEntry);
    if (off < PERPAGE_ENTRY_SIZE)
        WriteBoundValue(&row, snap + off, value);
    GlobalUnlock(pool->hEntry);
}

} // namespace

// Points the per-page rows of the shared control table into one entry, so that EvaluateRule reads
// that entry's columns; null unbinds them. The binding lasts until the next call, so code that
// walks entries must bind each one before evaluating and unbind at the end.
void BindPerPageColumns(CTRLTABLE *t, BYTE *pEntry)
{
    if (!t)
        return;
    for (LONG i = 0; i < t->nRows; i++) {
        CTRLITEM &row = t->pRows[i];
        if (row.nKind != CTRL_PERPAGE)
            continue;
        const PPFIELD *f = FieldOf(row.szKeyword);
        if (!f)
            continue;
        row.pValue = pEntry ? pEntry + f->off : NULL;
        row.nValueType = pEntry ? f->type : 0;
    }
}

// Looks at the conditions only, not at the subject; a condition without a row does not count.
BOOL HasPerPageCond(const CONSTRCALL *c, LONG nRule)
{
    const CONSTRRULE &rule = c->rules->pRules[nRule];
    for (LONG i = 0; i < rule.nConds; i++) {
        LONG r = GetCondCtrlRow(c->index, nRule, i);
        if (r >= 0 && r < c->t->nRows && c->t->pRows[r].nKind == CTRL_PERPAGE)
            return TRUE;
    }
    return FALSE;
}

// In the dialog the rule is judged on the working copy alone, which stays bound afterwards.
// Elsewhere it is true when it holds for at least one entry of the document's list. FALSE means
// that the rule could not be evaluated, not that it does not hold.
BOOL EvaluatePerPageRule(CONSTRCALL *c, LONG nRule, LONG nCount, BOOL *pTruth)
{
    PERPAGECHECK *pp = c->pPerPage;
    if (InPerPageDialog(c)) {
        BindPerPageColumns(c->t, pp->pWorking);
        return EvaluateRule(&c->ev, nRule, nCount, FALSE, NULL, pTruth) == CONSTR_EVAL_DONE;
    }
    *pTruth = FALSE;
    PERPAGELIST *list = c->pOem ? GetPagePerPageList(c->pCtx, c->pOem->CoverMFP.nPerPageList) : NULL;
    // Without entries the rule counts as evaluated and false.
    if (!list || !list->nCount || !list->pEntries)
        return TRUE;
    BOOL any = FALSE;
    for (DWORD i = 0; i < list->nCount; i++) {
        BindPerPageColumns(c->t, EntryOf(list, i));
        BOOL truth = FALSE;
        if (EvaluateRule(&c->ev, nRule, nCount, FALSE, NULL, &truth) != CONSTR_EVAL_DONE) {
            BindPerPageColumns(c->t, NULL);
            return FALSE;
        }
        // The loop goes on after a hit, because a later entry that cannot be evaluated must still
        // fail the whole rule.
        any |= truth;
    }
    BindPerPageColumns(c->t, NULL);
    *pTruth = any;
    return TRUE;
}

namespace {

// Rules are evaluated on pEntry while their column values go into the pool snapshot, so one rule's
// change is not seen by the next. If two rules set the same column to different new values, the
// later one stays in the snapshot. TakePerPageSlotEntry later copies the snapshot out.
BOOL ApplyRulesToEntry(CONSTRCALL *c, BYTE *pEntry, BOOL bDialog, BOOL bCurrent, int nList, DWORD nEntry,
                       PERPAGEPOOLENTRY *pool, DWORD *pFlags)
{
    PERPAGECHECK *pp = c->pPerPage;
    BOOL result = FALSE;
    if (pool && pool->hEntry) {
        // The snapshot starts afresh from the entry, so values from an earlier run do not linger
        // in it.
        BYTE *snap = (BYTE *)GlobalLock(pool->hEntry);
        if (snap) {
            memcpy(snap, pEntry, PERPAGE_ENTRY_SIZE);
            GlobalUnlock(pool->hEntry);
        }
    }
    const CONSTRGROUP *g = RuleGroup(c, CONSTR_RULE_PERPAGE);
    for (LONG k = 0; g && k < g->nRules; k++) {
        const LONG r = g->pRules[k];
        const CONSTRRULE &rule = c->rules->pRules[r];
        BOOL truth = FALSE;
        if (EvaluateRule(&c->ev, r, rule.nConds, FALSE, NULL, &truth) != CONSTR_EVAL_DONE || !truth)
            continue;
        const LONG s = GetSubjectCtrlRow(c->index, c->t, FALSE, r);
        if (s < 0 || !c->t->pRows[s].pValue)
            continue;
        CTRLITEM &row = c->t->pRows[s];
        const LONG value = PosToValue(&row, ValueTextToPos(&row, rule.target.szValue), c->pModel);
        if (value == (LONG)CONSTR_VAL_NONE || value == (LONG)CONSTR_VAL_EMPTYSET)
            continue;
        // A setting that already has the rule's value is not a change and brings no mark and no
        // message.
        if (ReadBoundValue(row.pValue, &row) == value)
            continue;
        const BOOL column = row.nKind == CTRL_PERPAGE;
        // Bit 0 tells RunEntryPass that a rule has decided the staple. It is set before the dialog
        // test, so it also covers entries that are not current.
        if (column && FieldOf(row.szKeyword) == &kFields[3])
            *pFlags |= 1;
        if (bDialog) {
            // In the dialog the other entries get a fresh snapshot but no marks, values or
            // messages.
            if (!bCurrent)
                continue;
            result = TRUE;
            pp->changed[nList][nEntry] = 1;
            pp->bRuleChanged = TRUE;
            // A column's value goes into the snapshot. An ordinary setting belongs to no entry, so
            // its value waits in nPending, where CheckPerPageDialog and ApplyPerPagePending pick
            // it up.
            if (column)
                WriteSnapshot(pool, row, pEntry, value);
            else
                row.nPending = value;
        } else {
            pp->listChanged[nList] = 1;
            if (pool)
                pool->dwChanged = 1;
            pp->changed[nList][nEntry] = 1;
            if (column)
                WriteSnapshot(pool, row, pEntry, value);
            else
                row.nPending = value;
        }
        for (BYTE a = 0; a < rule.nActions; a++)
            if (rule.pActions[a].nAction == CONSTR_ACT_CHANGEMSG)
                AddPoolMessage(c, pool, rule.pActions[a].nParam);
    }
    return result;
}

// The change row of a per-page staple the binding edge does not allow.
const LONG kStapleEdgeRow = 148;

// Must run after ApplyRulesToEntry, which overwrites the whole snapshot and would undo the 255
// written here.
BOOL CheckPerPageStaple(CONSTRCALL *c, BYTE *pEntry, BOOL bDialog, BOOL bCurrent, int nList, DWORD nEntry,
                        PERPAGEPOOLENTRY *pool)
{
    PERPAGECHECK *pp = c->pPerPage;
    if (!StapleOffTheEdge(c, pEntry) || (bDialog && !bCurrent))
        return FALSE;
    if (pool && pool->hEntry) {
        BYTE *snap = (BYTE *)GlobalLock(pool->hEntry);
        if (snap) {
            const SHORT off = 255;
            memcpy(snap + offsetof(PERPAGEENTRY, nStaple), &off, sizeof off);
            GlobalUnlock(pool->hEntry);
        }
    }
    pp->changed[nList][nEntry] = 1;
    if (bDialog)
        pp->bRuleChanged = TRUE;
    else {
        pp->listChanged[nList] = 1;
        if (pool)
            pool->dwChanged = 1;
    }
    AddPoolMessage(c, pool, kStapleEdgeRow);
    // The marks are set in either case; TRUE is returned only in the dialog, and only when the
    // changed control affects the binding or is the Per Page Setting box.
    return bDialog && (IsBindingAffectingCtrl(c, c->nCtrlId) || c->nCtrlId == IDC_PER_PAGE_SETTING);
}

} // namespace

namespace {

// The rules over one entry (bound to pBound: the entry itself, or the
// dialog's working copy of the current entry) with its pool record.
BOOL RunEntryPass(CONSTRCALL *c, BYTE *pBound, BOOL bDialog, BOOL bCurrent, int l, DWORD e, PERPAGEPOOLENTRY *p)
{
    PERPAGECHECK *pp = c->pPerPage;
    const FEATURESET *fs = c->pModel ? c->pModel->pFeatureSet : NULL;
    p->nMessages = 0;
    BindPerPageColumns(c->t, pBound);
    // Entries of the dialog that are not current keep the marks of their own last check.
    if (!bDialog || bCurrent) {
        pp->changed[l][e] = 0;
        pp->refused[l][e] = 0;
    }
    DWORD flags = 0;
    BOOL result = ApplyRulesToEntry(c, pBound, bDialog, bCurrent, l, e, p, &flags);
    // When a rule already sets the staple, the edge check is left out, as it would replace the
    // rule's value with 255. The columns are still bound to pBound on return, so callers unbind
    // them.
    if (fs && fs->caps.bPPS_Staple && !(flags & 1))
        result |= CheckPerPageStaple(c, pBound, bDialog, bCurrent, l, e, p);
    return result;
}

// The dialog's working list l (0-9), published in the sheet's work area.
PERPAGELIST *DialogList(const CONSTRCALL *c, int l)
{
    return c->pWork && l >= 0 && l < PERPAGE_LISTS ? (PERPAGELIST *)c->pWork->pPerPageEdit[l] : NULL;
}

} // namespace

BOOL ApplyPerPageRules(CONSTRCALL *c, BOOL *pMended)
{
    PERPAGECHECK *pp = c->pPerPage;
    // The list marks are built anew in each run, while the entry marks are reset one by one in
    // RunEntryPass.
    memset(pp->listChanged, 0, sizeof pp->listChanged);
    const BOOL bDialog = InPerPageDialog(c);
    PERPAGELIST *inUse = bDialog ? NULL : ListInUse(c);
    BOOL result = FALSE;
    *pMended = FALSE;
    if (bDialog) {
        pp->bRuleChanged = FALSE;
        pp->bRuleRefused = FALSE;
    }
    for (int l = 0; l < PERPAGE_LISTS; l++) {
        // GetPagePerPageList counts lists from 1, the pool and the marks from 0.
        PERPAGELIST *list = bDialog ? DialogList(c, l) : GetPagePerPageList(c->pCtx, l + 1);
        PERPAGEPOOLENTRY *pool = PerPagePoolList(l);
        // Entries beyond the pool's size have no snapshot slot and are not judged.
        for (DWORD e = 0; list && e < list->nCount && e < PERPAGE_POOL_ENTRIES; e++) {
            BYTE *entry = EntryOf(list, e);
            PERPAGEPOOLENTRY *p = pool ? &pool[e] : NULL;
            if (!entry || !p || !p->hEntry)
                continue;
            // nCurList and nCurEntry count from 1: list 2, entry 1 is met at l 1, e 0.
            const BOOL current = bDialog && l + 1 == pp->nCurList && (int)e + 1 == pp->nCurEntry;
            result |= RunEntryPass(c, current && pp->pWorking ? pp->pWorking : entry, bDialog, current, l, e, p);
            // An entry the job prints takes what the rules made of it (one
            // the user left in conflict in the dialog is not printed, and
            // keeps what the user refused to change).
            if (list == inUse && pp->changed[l][e] && !EntrySkipped(entry) &&
                TakePerPageSlotEntry(pp, l, (int)e, entry))
                *pMended = TRUE;
        }
    }
    // The rows stay bound to the working copy only for the per-page change control; otherwise they
    // are unbound, so that nothing later reads the last entry visited.
    BindPerPageColumns(c->t, c->nCtrlId == CONSTR_CTRL_PERPAGECHANGE ? pp->pWorking : NULL);
    return result;
}

// A trial run of what ApplyPerPageRules would do to the list in use: it makes the same tests but
// writes no entry and sets no mark, and only gathers the reasons for the question.
BOOL CollectPerPageEntryChanges(CONSTRCALL *c, CONSTRTEXT *text)
{
    PERPAGELIST *list = c->bChanged && !InPerPageDialog(c) ? ListInUse(c) : NULL;
    const CONSTRGROUP *g = RuleGroup(c, CONSTR_RULE_PERPAGE);
    const FEATURESET *fs = c->pModel ? c->pModel->pFeatureSet : NULL;
    if (!list || !c->bDisplayMsg)
        return FALSE;
    const BOOL all = PutsListInUse(c);
    BOOL added = FALSE;
    for (DWORD e = 0; e < list->nCount; e++) {
        BYTE *entry = EntryOf(list, e);
        if (!entry || EntrySkipped(entry))
            continue;
        BindPerPageColumns(c->t, entry);
        BOOL staple = FALSE;
        for (LONG k = 0; g && k < g->nRules; k++) {
            const LONG r = g->pRules[k];
            const CONSTRRULE &rule = c->rules->pRules[r];
            BOOL truth = FALSE;
            // Unless the change puts the list in use, the rule must name the changed control's
            // setting; a rule that held before for other reasons is not asked about.
            if (EvaluateRule(&c->ev, r, rule.nConds, !all, NULL, &truth) != CONSTR_EVAL_DONE || !truth)
                continue;
            const LONG s = GetSubjectCtrlRow(c->index, c->t, FALSE, r);
            if (s < 0 || c->t->pRows[s].nKind != CTRL_PERPAGE || !c->t->pRows[s].pValue)
                continue;
            CTRLITEM &row = c->t->pRows[s];
            const LONG value = PosToValue(&row, ValueTextToPos(&row, rule.target.szValue), c->pModel);
            if (value == (LONG)CONSTR_VAL_NONE || value == (LONG)CONSTR_VAL_EMPTYSET ||
                ReadBoundValue(row.pValue, &row) == value)
                continue;
            staple |= FieldOf(row.szKeyword) == &kFields[3];
            for (BYTE a = 0; a < rule.nActions; a++)
                if (rule.pActions[a].nAction == CONSTR_ACT_CHANGEMSG)
                    added |= AddConstrTextRow(c->pUi, text, MSGTABLE_CHANGE, (LONG)rule.pActions[a].nParam);
        }
        // A staple changed by a rule has its own message, so the edge row is added only without
        // one, as RunEntryPass also decides.
        if (fs && fs->caps.bPPS_Staple && !staple && (all || IsBindingAffectingCtrl(c, c->nCtrlId)) &&
            StapleOffTheEdge(c, entry))
            added |= AddConstrTextRow(c->pUi, text, MSGTABLE_CHANGE, kStapleEdgeRow);
    }
    BindPerPageColumns(c->t, NULL);
    return added;
}

// Judges the dialog's current entry and asks the user about the changes. 0 means there is no entry
// to judge, CONSTR_RESULT_PPREFUSED a refusal, and CONSTR_RESULT_PERPAGE that nothing was to be
// asked or the user agreed. On agreement the ordinary settings are written here, while the entry's
// new columns stay in the snapshot with the changed mark set.
int CheckPerPageDialog(CONSTRCALL *c)
{
    PERPAGECHECK *pp = c->pPerPage;
    // The numbers count from 1 and are checked before they become indexes into the marks and the
    // pool.
    if (pp->nCurList < 1 || pp->nCurList > PERPAGE_LISTS || pp->nCurEntry < 1 || pp->nCurEntry > PERPAGE_POOL_ENTRIES ||
        !pp->pWorking)
        return 0;
    const int l = pp->nCurList - 1, e = pp->nCurEntry - 1;
    PERPAGEPOOLENTRY *pool = PerPagePoolList(l);
    if (!EntryOf(DialogList(c, l), (DWORD)e) || !pool || !pool[e].hEntry)
        return 0;
    // The entry the user has just chosen is judged as it is now: the marks
    // of an earlier check belong to the entry that was current then.
    pp->bRuleChanged = FALSE;
    pp->bRuleRefused = FALSE;
    const CONSTRGROUP *group = RuleGroup(c, CONSTR_RULE_PERPAGE);
    // The ordinary settings the per-page rules would change, each with
    // its pending value (-1: none).
    auto forEachSetting = [&](auto fn) {
        for (LONG k = 0; group && k < group->nRules; k++) {
            const LONG s = GetSubjectCtrlRow(c->index, c->t, FALSE, group->pRules[k]);
            if (s >= 0 && c->t->pRows[s].nKind != CTRL_PERPAGE)
                fn(c->t->pRows[s]);
        }
    };
    // Pending values are cleared first, or one left from an earlier check would be written when
    // the user agrees.
    forEachSetting([](CTRLITEM &row) { row.nPending = -1; });
    RunEntryPass(c, pp->pWorking, TRUE, TRUE, l, (DWORD)e, &pool[e]);
    BindPerPageColumns(c->t, NULL);
    if (!pp->changed[l][e] || !pp->bRuleChanged)
        return CONSTR_RESULT_PERPAGE;
    // The question: row 147, then the entry's message rows.
    WCHAR *text = (WCHAR *)LocalAlloc(LPTR, sizeof(WCHAR) * CONSTR_TEXT_CCH);
    if (!text)
        return CONSTR_RESULT_PERPAGE;
    WCHAR row[MSGTABLE_ROW_CCH];
    auto add = [&](const WCHAR *s) {
        // Each addition starts at the current end and leaves room for the final zero, so text that
        // does not fit is cut.
        size_t n = PdTextLen(text, CONSTR_TEXT_CCH);
        for (; *s && n + 1 < CONSTR_TEXT_CCH; s++)
            text[n++] = *s;
        text[n] = 0;
    };
    CopyMessageRow(c->pUi, MSGTABLE_CHANGE, 147, row, MSGTABLE_ROW_CCH);
    add(row);
    size_t n = PdTextLen(row, MSGTABLE_ROW_CCH);
    // A header row that ends in the two characters backslash and n gets its line break from
    // ConvNewlineMark; adding one here would leave a blank line.
    if (!(n >= 2 && row[n - 2] == '\\' && row[n - 1] == 'n'))
        add(WSTR("\n"));
    if (pool[e].pMessages)
        for (DWORD i = 0; i < pool[e].nMessages; i++) {
            CopyMessageRow(c->pUi, MSGTABLE_CHANGE, (LONG)pool[e].pMessages[i], row, MSGTABLE_ROW_CCH);
            add(row);
            add(WSTR("\n"));
        }
    ConvNewlineMark(text);
    WCHAR caption[MSGTABLE_ROW_CCH];
    CopyMessageRow(c->pUi, MSGTABLE_CHANGE, 0, caption, MSGTABLE_ROW_CCH);
    const int answer = c->pHost->pfnAsk(c->pHost->pHost, text, caption, MB_ICONQUESTION | MB_YESNO);
    LocalFree(text);
    // Anything but Yes is a refusal: the pending values are dropped, and the refused mark stays
    // until this entry is checked again.
    if (answer != IDYES) {
        pp->refused[l][e] = 1;
        pp->bRuleRefused = TRUE;
        forEachSetting([](CTRLITEM &row) { row.nPending = -1; });
        return CONSTR_RESULT_PPREFUSED;
    }
    forEachSetting([](CTRLITEM &row) {
        if (row.nPending != -1 && row.pValue)
            WriteBoundValue(&row, row.pValue, row.nPending);
        row.nPending = -1;
    });
    return CONSTR_RESULT_PERPAGE;
}

// Writes the row's pending value only in the dialog and for the per-page change control. In all
// cases the pending value and the rule's change flag are cleared, so the change is not applied
// twice. nRow and nRule must be valid, as they are not checked.
void ApplyPerPagePending(CONSTRCALL *c, LONG nRule, LONG nRow)
{
    PERPAGECHECK *pp = c->pPerPage;
    CTRLITEM &row = c->t->pRows[nRow];
    if (InPerPageDialog(c) && c->nCtrlId == CONSTR_CTRL_PERPAGECHANGE && row.nPending != -1 && pp->pWorking) {
        // Binding comes before the write, because a per-page row has its target address only while
        // bound.
        BindPerPageColumns(c->t, pp->pWorking);
        WriteBoundValue(&row, row.pValue, row.nPending);
        // The working copy goes back into the dialog's list.
        PERPAGELIST *list = c->pWork && pp->nCurList >= 1 && pp->nCurList <= PERPAGE_LISTS
                                ? (PERPAGELIST *)c->pWork->pPerPageEdit[pp->nCurList - 1]
                                : NULL;
        BYTE *entry = EntryOf(list, (DWORD)(pp->nCurEntry - 1));
        // The working copy may be the list's entry itself, and then there is nothing to copy.
        if (entry && entry != pp->pWorking)
            memcpy(entry, pp->pWorking, PERPAGE_ENTRY_SIZE);
    }
    row.nPending = -1;
    c->pChangeFlags[nRule] = 0;
}

void ShowPerPageChangedInfo(CONSTRCALL *c)
{
    WCHAR text[MSGTABLE_ROW_CCH], caption[MSGTABLE_ROW_CCH];
    CopyMessageRow(c->pUi, MSGTABLE_MESSAGE, 400, text, MSGTABLE_ROW_CCH);
    CopyMessageRow(c->pUi, MSGTABLE_MESSAGE, 8, caption, MSGTABLE_ROW_CCH);
    ConvNewlineMark(text);
    c->pHost->pfnAsk(c->pHost->pHost, text, caption, MB_ICONINFORMATION);
}

BYTE *PerPageWorkingCopy(const CONSTRCALL *c)
{
    return c->pPerPage ? c->pPerPage->pWorking : NULL;
}

void SetPerPageKind(PERPAGECHECK *pp, LONG nKind)
{
    if (pp)
        pp->nKind = nKind > 0 ? nKind : 0;
}

LONG GetPerPageKind(const PERPAGECHECK *pp)
{
    return pp ? pp->nKind : 0;
}

// List and entry are numbered from 1 here, unlike in the mark queries and slot functions below,
// which count from 0. The pointer is kept, not the bytes, so the buffer must live until another is
// set.
void SetPerPageCurrentEntry(PERPAGECHECK *pp, int nList, int nEntry, BYTE *pWorkingCopy)
{
    if (!pp)
        return;
    pp->nCurList = nList;
    pp->nCurEntry = nEntry;
    pp->pWorking = pWorkingCopy;
}

BOOL IsPerPageEntryChanged(const PERPAGECHECK *pp, int nList, int nEntry)
{
    return pp && nList >= 0 && nList < PERPAGE_LISTS && nEntry >= 0 && nEntry < PERPAGE_POOL_ENTRIES &&
           pp->changed[nList][nEntry];
}

BOOL IsPerPageEntryRefused(const PERPAGECHECK *pp, int nList, int nEntry)
{
    return pp && nList >= 0 && nList < PERPAGE_LISTS && nEntry >= 0 && nEntry < PERPAGE_POOL_ENTRIES &&
           pp->refused[nList][nEntry];
}

BOOL IsPerPageRuleChanged(const PERPAGECHECK *pp)
{
    return pp && pp->bRuleChanged;
}

BOOL IsPerPageRuleRefused(const PERPAGECHECK *pp)
{
    return pp && pp->bRuleRefused;
}

// Moves only the marks and the pool records; the entries themselves are not touched, so the caller
// has to swap them as well. Without pp the pool records are still swapped.
void SwapPerPageEntrySlots(PERPAGECHECK *pp, int nList, int nEntryA, int nEntryB)
{
    if (nList < 0 || nList >= PERPAGE_LISTS || nEntryA < 0 || nEntryB < 0 || nEntryA >= PERPAGE_POOL_ENTRIES ||
        nEntryB >= PERPAGE_POOL_ENTRIES || nEntryA == nEntryB)
        return;
    if (pp) {
        BYTE t = pp->changed[nList][nEntryA];
        pp->changed[nList][nEntryA] = pp->changed[nList][nEntryB];
        pp->changed[nList][nEntryB] = t;
        t = pp->refused[nList][nEntryA];
        pp->refused[nList][nEntryA] = pp->refused[nList][nEntryB];
        pp->refused[nList][nEntryB] = t;
    }
    PERPAGEPOOLENTRY *pool = PerPagePoolList(nList);
    if (pool) {
        PERPAGEPOOLENTRY p = pool[nEntryA];
        pool[nEntryA] = pool[nEntryB];
        pool[nEntryB] = p;
    }
}

// nCount is the count before the removal. With 5 entries and entry 1 removed, last is 4 and later
// is 3: slots 2 to 4 move to 1 to 3, and slot 4 is cleared.
void RemovePerPageEntrySlot(PERPAGECHECK *pp, int nList, int nEntry, int nCount)
{
    if (nCount > PERPAGE_POOL_ENTRIES)
        nCount = PERPAGE_POOL_ENTRIES;
    if (nList < 0 || nList >= PERPAGE_LISTS || nEntry < 0 || nEntry >= nCount)
        return;
    const int last = nCount - 1;
    const size_t later = (size_t)(last - nEntry);
    if (pp) {
        memmove(&pp->changed[nList][nEntry], &pp->changed[nList][nEntry + 1], later);
        memmove(&pp->refused[nList][nEntry], &pp->refused[nList][nEntry + 1], later);
        pp->changed[nList][last] = 0;
        pp->refused[nList][last] = 0;
    }
    if (PERPAGEPOOLENTRY *pool = PerPagePoolList(nList)) {
        // The slots keep their blocks: the removed one is used again by the
        // next entry added.
        PERPAGEPOOLENTRY removed = pool[nEntry];
        // The record is set aside before the move overwrites it; its handle would otherwise be
        // lost and the last handle held by two slots.
        memmove(&pool[nEntry], &pool[nEntry + 1], later * sizeof *pool);
        removed.dwChanged = 0;
        removed.nMessages = 0;
        pool[last] = removed;
    }
}

// Pool records are copied with their handles and pointers, not with the contents of the blocks, so
// a restore brings back the order and the counts but not an older snapshot.
void SavePerPageSlots(const PERPAGECHECK *pp, PERPAGESLOTBACKUP *pBackup)
{
    if (!pBackup)
        return;
    if (pp) {
        memcpy(pBackup->changed, pp->changed, sizeof pp->changed);
        memcpy(pBackup->refused, pp->refused, sizeof pp->refused);
        memcpy(pBackup->listChanged, pp->listChanged, sizeof pp->listChanged);
    }
    for (int l = 0; l < PERPAGE_LISTS; l++) {
        const PERPAGEPOOLENTRY *pool = PerPagePoolList(l);
        for (int e = 0; e < PERPAGE_POOL_ENTRIES; e++) {
            if (pool)
                pBackup->pool[l][e] = pool[e];
            else
                memset(&pBackup->pool[l][e], 0, sizeof pBackup->pool[l][e]);
        }
    }
    pBackup->bTaken = TRUE;
}

void RestorePerPageSlots(PERPAGECHECK *pp, PERPAGESLOTBACKUP *pBackup)
{
    if (!pBackup || !pBackup->bTaken)
        return;
    // A backup serves once; a second restore does nothing until the slots are saved again.
    pBackup->bTaken = FALSE;
    if (pp) {
        memcpy(pp->changed, pBackup->changed, sizeof pp->changed);
        memcpy(pp->refused, pBackup->refused, sizeof pp->refused);
        memcpy(pp->listChanged, pBackup->listChanged, sizeof pp->listChanged);
    }
    // A record goes back to its slot only while the pool still holds its
    // blocks (a pool made again since holds other blocks: it stays).
    for (int l = 0; l < PERPAGE_LISTS; l++) {
        PERPAGEPOOLENTRY *pool = PerPagePoolList(l);
        for (int e = 0; pool && e < PERPAGE_POOL_ENTRIES; e++) {
            const PERPAGEPOOLENTRY &want = pBackup->pool[l][e];
            if (!want.hEntry)
                continue;
            // Slots before e are already settled, so the search starts at e. After entries 0 and 1
            // were swapped, slot 0 finds its block at 1 and the two records trade places; slot 1
            // then finds its own in place.
            int f = e;
            while (f < PERPAGE_POOL_ENTRIES && pool[f].hEntry != want.hEntry)
                f++;
            if (f == PERPAGE_POOL_ENTRIES || pool[f].pMessages != want.pMessages)
                continue;
            // The record now at e moves to where the wanted one was found, so each block keeps
            // exactly one slot.
            pool[f] = pool[e];
            pool[e] = want;
        }
    }
}

// Copies the whole snapshot, not just the changed columns, so edits made to pOut since the last
// pass are overwritten. The changed mark is not tested here; ApplyPerPageRules tests it before the
// call.
BOOL TakePerPageSlotEntry(PERPAGECHECK *pp, int nList, int nEntry, BYTE *pOut)
{
    PERPAGEPOOLENTRY *pool = PerPagePoolList(nList);
    if (!pool || !pOut || nEntry < 0 || nEntry >= PERPAGE_POOL_ENTRIES || !pool[nEntry].hEntry)
        return FALSE;
    const BYTE *snap = (const BYTE *)GlobalLock(pool[nEntry].hEntry);
    if (!snap)
        return FALSE;
    memcpy(pOut, snap, PERPAGE_ENTRY_SIZE);
    GlobalUnlock(pool[nEntry].hEntry);
    // The entry now holds what the rules asked for.
    if (pp) {
        // Only the entry's own marks are cleared; listChanged and the pool record's dwChanged stay
        // as the pass left them.
        pp->changed[nList][nEntry] = 0;
        pp->refused[nList][nEntry] = 0;
    }
    return TRUE;
}
