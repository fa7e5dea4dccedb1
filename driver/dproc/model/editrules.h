/* The input rules of the edit fields and the tool tips of the document tabs,
 * both read from the device description at attach.
 *
 * Edit fields: one row per field that has a rule section in the description
 * (the section is named by the row's keyword, which is also the field name
 * of the settings import).  A row whose section exists holds a rule block of
 * 152 bytes: the value block of the section (kind, length and value limits),
 * the four character filters each with its own copy of its bytes, then the
 * typing check and the length check.
 *
 * Tabs: eight rows, one per document tab; each takes its caption from an
 * entry of the tab's control-text section and its hint from all entries of a
 * hint section, joined with CR LF. */
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"

#pragma pack(push, 1)
/* One character filter: mode (106 allow, 107 deny, else none), byte count
 * and its own copy of the bytes (null when the count is 0). */
typedef struct tagEDITFILTER {
    DWORD dwMode;
    DWORD cbChars;
    BYTE *pChars;
} EDITFILTER;

typedef struct tagEDITRULE {
    ZPDEDITRULEHEAD head;  /* kind, lengths, limits (0x80000000: none) */
    EDITFILTER filter[4];  /* letters, digits, symbols, double-byte */
    ZPDEDITCHECK typing;   /* 111, 112 or 114 */
    ZPDEDITCHECK length;   /* 113 */
} EDITRULE;

/* A row of the edit keyword table, 80 bytes; a row whose keyword is empty
 * ends the table. */
typedef struct tagEDITKEYROW {
    CHAR szKeyword[64];
    LONG nCtrlId;
    DWORD dwReserved;
    EDITRULE *pRule; /* null until loaded, or without a section */
} EDITKEYROW;

/* A row of the tab hint table, 1,216 bytes. */
#define TABHINT_CAPTION_CCH 48
#define TABHINT_TEXT_CCH 512
typedef struct tagTABHINTROW {
    CHAR szSection[32];
    CHAR szKey[32];
    WCHAR szCaption[TABHINT_CAPTION_CCH];
    CHAR szHintSection[32];
    WCHAR szHint[TABHINT_TEXT_CCH];
} TABHINTROW;
#pragma pack(pop)
static_assert(sizeof(EDITFILTER) == 16 && sizeof(EDITRULE) == 152 && offsetof(EDITRULE, filter) == 48 &&
                  offsetof(EDITRULE, typing) == 112 && offsetof(EDITRULE, length) == 132,
              "EDITRULE");
static_assert(sizeof(EDITKEYROW) == 80, "EDITKEYROW");
static_assert(sizeof(TABHINTROW) == 1216, "TABHINTROW");

#define EDITKEY_ROWS 32
#define TABHINT_ROWS 8

/* Puts the built-in keywords and control ids (rules null) into a table of
 * EDITKEY_ROWS rows and its end row. */
void InitEditKeyTable(EDITKEYROW *pRows);
/* For every row whose section exists, a new rule hangs in the row (an older
 * one is freed first).  A section whose filters run past the file, or a rule
 * that cannot be allocated, leaves the row without a rule. */
void LoadEditRules(ZPDFILE *pFile, EDITKEYROW *pRows);
/* Frees every row's rule and its filter copies. */
void FreeEditRules(EDITKEYROW *pRows);
/* The rule of the first row with that control id, or null. */
const EDITRULE *FindEditRuleIn(const EDITKEYROW *pRows, LONG nCtrlId);

/* Puts the built-in names into a table of TABHINT_ROWS rows and its end row
 * (captions and hints empty). */
void InitTabHintTable(TABHINTROW *pRows);
/* Captions and hints of every row. */
void LoadPropTabHints(ZPDFILE *pFile, TABHINTROW *pRows);
