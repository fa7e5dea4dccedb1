// The constraint check's own pieces, shared by its files (constrcheck.cpp:
// the check and its messages; constrstate.cpp: control states, stop icons,
// option marks and the built-in checks; constrperpage.cpp: the per-page
// rules).
#pragma once
#include "constraints/constrcheck.h"
#include "model/uimodel.h"
#include "feature/model.h"

// A message text built from table rows, each row at most once.
struct CONSTRTEXT {
    WCHAR sz[CONSTR_TEXT_CCH];
    BYTE seen[MSGTABLE_ROWS];
    int nRows;
};
void InitConstrText(CONSTRTEXT *p);
// Adds row nRow of table nTable: the header row 1 (backslash-n converted)
// before the first one, a new line before later ones; FALSE when the row
// was there already or is empty.
BOOL AddConstrTextRow(PDUIMODEL *pUi, CONSTRTEXT *p, int nTable, LONG nRow);
// The same with the header row 1 of another table (a refusal that gives a
// change rule's reason).
BOOL AddConstrTextRowUnder(PDUIMODEL *pUi, CONSTRTEXT *p, int nHeaderTable, int nTable, LONG nRow);
// Row r of message table t copied into out (cch characters), "" when none.
void CopyMessageRow(PDUIMODEL *pUi, int t, LONG r, WCHAR *out, UINT cch);

// The rules of a type, in file order.
const CONSTRGROUP *RuleGroup(const CONSTRCALL *c, DWORD nType);
// TRUE when the control is a child of the dialog (asked of the host).
BOOL CtrlInDialog(const CONSTRCALL *c, LONG nCtrlId);

// Control states and stop icons (constrstate.cpp).
void ComputeCtrlStates(CONSTRCALL *c);
BOOL RunRuleActions(CONSTRCALL *c, LONG nRule, LONG nSubjectRow, LONG nPos, BOOL *pEvaluated, BOOL *pTruth,
                    LONG *pFirstRow);
void ApplyCtrlEnable(CONSTRCALL *c, LONG nRow, LONG nPos);
BOOL BuildStopIconTips(CONSTRCALL *c);
BOOL SetBuiltinStopIcons(CONSTRCALL *c);
void ClearSpoolOptionMarks(CONSTRCALL *c);
BOOL CheckBuiltinConflicts(CONSTRCALL *c, CONSTRTEXT *pText, BOOL bMessages);
BOOL IsBindingAffectingCtrl(const CONSTRCALL *c, LONG nCtrlId);
// The evaluation count of the state passes: one less when the rule's
// subject names a value.
LONG StateCondCount(const CONSTRCALL *c, LONG nRule);
// Evaluation of a rule for the state passes (per-page rules over the
// entries); FALSE when it did not evaluate.
BOOL EvaluateStateRule(CONSTRCALL *c, LONG nRule, LONG nCount, BOOL *pTruth);

// Built-in change lists.
typedef struct tagBUILTINCHANGE {
    LONG nCtrlId;
    void *pValue;
    LONG nValueType;
    LONG nValue;
    LONG nRow;
} BUILTINCHANGE;
BOOL CollectBuiltinChanges(CONSTRCALL *c, BUILTINCHANGE **ppList, CONSTRTEXT *pText);
BOOL CollectBuiltinChanges2(CONSTRCALL *c, BUILTINCHANGE **ppList);
void ApplyBuiltinChanges(CONSTRCALL *c, const BUILTINCHANGE *pList);

// The per-page rules (constrperpage.cpp).
void BindPerPageColumns(CTRLTABLE *t, BYTE *pEntry);
BOOL HasPerPageCond(const CONSTRCALL *c, LONG nRule);
BOOL EvaluatePerPageRule(CONSTRCALL *c, LONG nRule, LONG nCount, BOOL *pTruth);
// The rules over every entry of the ten lists (in the Per Page Setting
// dialog its working lists); TRUE when the dialog's current entry changed.
// Outside the dialog the entries of the list in use take the rules' values
// (*pMended TRUE when one did).
BOOL ApplyPerPageRules(CONSTRCALL *c, BOOL *pMended);
// Outside the Per Page Setting dialog, on a change: the change rows of the
// per-page rules the change makes hold for entries of the list in use
// (their conditions name the changed control, or the change puts the list
// in use) added to the change question's text; TRUE when a row was added.
BOOL CollectPerPageEntryChanges(CONSTRCALL *c, CONSTRTEXT *text);
// In the per-page dialog: FALSE when the user refused the change of the
// current entry (the check answers 104).
int CheckPerPageDialog(CONSTRCALL *c);
void ApplyPerPagePending(CONSTRCALL *c, LONG nRule, LONG nRow);
void ShowPerPageChangedInfo(CONSTRCALL *c);
// The working copy of the per-page dialog's current entry (null: none).
BYTE *PerPageWorkingCopy(const CONSTRCALL *c);
