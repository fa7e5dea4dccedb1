/* The constraint rules of PDUICORE.ZPD as the engine holds them.
 *
 * The file starts with a 240-byte header that locates four arrays: the
 * rules (292 bytes each), and the conditions (132 bytes), expression tokens
 * (4 bytes) and actions (8 bytes) of all rules together.  Each rule owns the
 * next nConds conditions, nTokens tokens and nActions actions of the shared
 * arrays, in file order.  A rule's expression is postfix: 1003 AND and 1004
 * OR combine the two topmost values, 1017 ends it and yields the topmost
 * value, any other token pushes the result of the rule's condition at that
 * position.
 *
 * The reader checks the file before it keeps any of it: the arrays lie
 * inside the file, the rules' counts add up to no more than the header's
 * totals, and every expression stays within the 20-entry stack, pops only
 * what it pushed and names only the rule's own conditions.  A file that
 * fails is treated as missing: no rules. */
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"

#define CONSTR_STACK 20
#define CONSTR_GROUPS 4

/* One rule in memory; the pointers lead into the shared arrays. */
typedef struct tagCONSTRRULE {
    DWORD nType;
    BYTE nConds;
    const CONSTRCOND *pConds;
    LONG nTokens;
    const LONG *pTokens;
    CONSTRCOND subject;
    CONSTRCOND target;
    BYTE nActions;
    const CONSTRACTION *pActions;
} CONSTRRULE;

/* The rules of one type.  nFirst and nCount give the first run of the type
 * (the form the file should have: each type's rules together); pRules
 * lists every rule of the type in file order, so a type that the file
 * splits into several runs keeps all of them. */
typedef struct tagCONSTRGROUP {
    DWORD nType;
    LONG nFirst;
    LONG nCount;
    LONG nRules;
    LONG *pRules;
} CONSTRGROUP;

/* The rule model: the header (its rule count is the size of every per-rule
 * array), the rules and the shared arrays, and the groups. */
typedef struct tagCONSTRFILE {
    CONSTRHEADER Header;
    CONSTRRULE *pRules;
    CONSTRCOND *pConds;
    LONG *pTokens;
    CONSTRACTION *pActions;
    CONSTRGROUP Group[CONSTR_GROUPS];
} CONSTRFILE;

/* Why a file was refused (0: taken). */
enum {
    CONSTR_FILE_OK,
    CONSTR_FILE_SHORT,      /* smaller than its header */
    CONSTR_FILE_COUNTS,     /* a count is negative or an array lies outside the file */
    CONSTR_FILE_TOTALS,     /* the rules' counts exceed the header's totals */
    CONSTR_FILE_EXPRESSION, /* an expression overflows or underflows the stack or names a foreign condition */
    CONSTR_FILE_MEMORY,
};

/* Reads the rules from an open file (a buffer in tests) into pOut, which is
 * emptied first.  Answers CONSTR_FILE_OK, or the reason the file was
 * refused; a refused file leaves pOut empty, as a missing one does. */
int ReadConstraintFile(ZPDFILE *pFile, CONSTRFILE *pOut);
/* PDUICORE.ZPD beside the module; a missing or refused file leaves no
 * rules. */
void LoadConstraintZpd(HMODULE hModule, CONSTRFILE *pOut);
/* Frees the arrays and the groups; the model is empty afterwards. */
void FreeConstraintFile(CONSTRFILE *pFile);

/* Fills the group table from the rule types: every rule of type 1022 to
 * 1025 is listed in its group, in file order; nFirst and nCount give each
 * type's first run.  A rule of any other type belongs to no group and ends
 * nothing.  FALSE when memory is short (the groups are then empty). */
BOOL BuildConstraintGroups(CONSTRFILE *pFile);
/* The group of a rule type, or null. */
const CONSTRGROUP *FindConstraintGroup(const CONSTRFILE *pFile, DWORD nType);

/* TRUE when the expression of a rule with nConds conditions stays within
 * the stack, pops only values it pushed and names only positions below
 * nConds (an expression without 1017 is sound and false). */
BOOL IsSoundExpression(const LONG *pTokens, LONG nTokens, LONG nConds);
