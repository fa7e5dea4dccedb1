/* Evaluation of constraint rules against a sheet's bound settings.
 *
 * At attach each rule's conditions and subject are tied to rows of the
 * control table (the rule index), so evaluation goes straight to the bound
 * settings.  A condition's value text is converted to the number stored in
 * the setting (an option's id, or the number of an edit field), compared by
 * the condition's operator, and the results are combined by the rule's
 * postfix expression.
 *
 * Evaluation reads only the rules, the index and the sheet's own bound copy
 * of the control table; nothing of one sheet's evaluation stays in
 * process-wide data. */
#pragma once
#include "pdbase.h"
#include "constraints/constr.h"
#include "constraints/constrctl.h"
#include "sheet/paperlists.h"

/* Special numbers of the value conversion. */
#define CONSTR_VAL_EMPTY 0xFFFD       /* the value text is empty */
#define CONSTR_VAL_EMPTYSET 0xFFFC    /* an empty value after conversion */
#define CONSTR_VAL_DEFAULTPAPER 0xFFEF /* the value text is "DefaultPaper" */
#define CONSTR_VAL_NOLIST 0xFFFE      /* the row has no option list */
#define CONSTR_VAL_NONE 0xFFFF        /* no such option, no row, or not a whole number */

/* Results of EvaluateRule. */
#define CONSTR_EVAL_DONE 110       /* evaluated; the truth is returned */
#define CONSTR_EVAL_NOTINVOLVED 111 /* the rule does not concern the changed control */
#define CONSTR_EVAL_NOROW 0xFFFF   /* a condition cannot be evaluated */
#define CONSTR_EVAL_NOVALUE 0xFFFE /* a condition's value cannot be converted */

/* One rule's links, in rule order. */
typedef struct tagCONSTRBIND {
    LONG nConds;
    LONG *pCondRow;   /* control-table row of each condition, -1 none */
    LONG nSubjectRow; /* -1 none */
    BOOL bPaperRule;  /* names a user-defined paper, or its subject is a paper size */
} CONSTRBIND;

typedef struct tagCONSTRINDEX {
    LONG nRules;
    CONSTRBIND *pBind;
} CONSTRINDEX;

/* The index of the rules over the control table (and the rule groups);
 * null without rules, without a table or without memory. */
CONSTRINDEX *BuildConstraintIndex(CONSTRFILE *pRules, const CTRLTABLE *pTable, const PDMODEL *pModel);
void DestroyConstraintIndex(CONSTRINDEX *pIndex);

/* The row of a condition's or subject's feature and value (-1 none): the
 * row with that keyword (case-sensitive) whose option keyword is empty or
 * equals the value; with the BindingEdge capability the binding-edge row
 * also answers to the three printer binding-edge keywords. */
LONG FindCondCtrlRow(const CTRLTABLE *pTable, const FEATURESET *pFs, const WCHAR *pszFeature, const WCHAR *pszValue);
/* The row of condition i of a rule; -1 without an index, for a rule out of
 * range or a position not below its condition count. */
LONG GetCondCtrlRow(const CONSTRINDEX *pIndex, LONG nRule, LONG i);
/* The subject row of a rule; with bDevSheet only a row of a device setting. */
LONG GetSubjectCtrlRow(const CONSTRINDEX *pIndex, const CTRLTABLE *pTable, BOOL bDevSheet, LONG nRule);

/* A value text to an option position or a number, or a special number. */
LONG ValueTextToPos(const CTRLITEM *pRow, const WCHAR *pszValue);
/* A position to the value stored in the setting. */
LONG PosToValue(const CTRLITEM *pRow, LONG nPos, const PDMODEL *pModel);

/* The condition's comparison of the row's bound value with nValue. */
BOOL TestCondition(const CTRLITEM *pRow, DWORD nOperator, LONG nValue);
BOOL CompareByOperator(LONG nCurrent, DWORD nOperator, LONG nValue);

/* The result of a rule's postfix expression over the condition results
 * (non-zero true).  An expression that would overflow the stack, pop more
 * than it pushed or name a position not below nConds is false. */
BOOL EvalPostfix(const LONG *pTokens, LONG nTokens, const BYTE *pResults, LONG nConds);

/* User-defined papers: 512 to 522 or with bit 0x1000; IsBothUserPaper
 * also takes 256 (only for the paper-size rows). */
BOOL IsUserPaperId(LONG nId);
BOOL IsBothUserPaper(const CTRLTABLE *pTable, LONG nRow, LONG a, LONG b);

/* What an evaluation needs of the sheet that asks. */
typedef struct tagCONSTREVALCTX {
    const CONSTRFILE *pRules;
    const CONSTRINDEX *pIndex;
    const CTRLTABLE *pTable; /* the sheet's bound copy */
    const PDMODEL *pModel;
    LONG nDlgId;             /* window id of the asking page or dialog: its template id */
    LONG nChangedCtrlId;
    LONG nDevOptionId;       /* -1: the check is not about a device option */
    LONG nPerPageKind;       /* 0: no per-page kind selected */
    /* The sheet's document paper lists (null: not built). */
    const PAPERLISTITEM *pInPapers;
    LONG nInPapers;
    const PAPERLISTITEM *pOutPapers;
    LONG nOutPapers;
} CONSTREVALCTX;

/* The user-defined paper size test of a condition on UserPaper_Width,
 * UserPaper_Length, OutUserPaper_Width or OutUserPaper_Length. */
BOOL TestUserPaperSize(const CONSTREVALCTX *pCtx, LONG nRow, DWORD nOperator, LONG nValue);
/* The control-table row of the changed control; 0xFFFF when none. */
LONG FindChangedCtrlRow(const CONSTREVALCTX *pCtx);
/* Whether rows a and b stand for one setting: one row, or two rows of
 * other keywords bound to the same field of the record (a dialog's own row
 * for a setting a page also shows, as the per-page Staple Setting
 * dialog's list and the Finishing page's); radio and per-page rows only
 * for themselves.  A rule about either is about the setting, whichever
 * control changed it. */
BOOL IsSameSettingRow(const CTRLTABLE *pTable, LONG a, LONG b);
/* Evaluates rule nRule with its first nCount conditions (the others count
 * as true).  With bInvolving a rule none of whose tested conditions names
 * the changed control's setting (its keyword, or a row of the same
 * setting) answers 111.  The first condition's row
 * goes to *pFirstRow (when given), the truth to *pTruth (only with 110).
 * The evaluation allocates nothing: 110 always means the rule was
 * evaluated. */
DWORD EvaluateRule(const CONSTREVALCTX *pCtx, LONG nRule, LONG nCount, BOOL bInvolving, LONG *pFirstRow,
                   BOOL *pTruth);
