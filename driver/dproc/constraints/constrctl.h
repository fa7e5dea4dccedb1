/* The control table of the constraint engine and the binding of feature
 * keywords to the settings.
 *
 * Rules speak of features by keyword, pages of controls by id, and the
 * settings live in the private record OEMDEV and the installed-options block
 * DEVOPTION.  The control table ties them together: one row per control (one
 * per option for radio buttons, one per installed option for the device
 * options) with the control id, the keyword, the kind of control, its option
 * list and, once bound, the setting it edits with that setting's width.
 *
 * The table is built once at attach from the built-in list of 385 rows.  A
 * property sheet binds its own copy (CloneControlTable, BindControlValues),
 * so the bindings, pending values and disabled marks of one sheet never show
 * in another sheet of the same process. */
#pragma once
#include "pdbase.h"
#include "model/uimodel.h"
#include "feature/model.h"
#include <string>

/* Kinds of control. */
enum {
    CTRL_COMBO = 1,
    CTRL_LIST = 2,
    CTRL_RADIO = 3,
    CTRL_EDIT = 4,
    CTRL_CHECK = 5,
    CTRL_BUTTON = 6,
    CTRL_PERPAGE = 7, /* column of the per-page setting list */
    CTRL_TRAYMEDIA = 8,
};

/* Value types: the width and sign of a bound setting. */
enum {
    CTRLV_LONG = 1,  /* 1, 2, 3, 7, 8, 10: signed 32-bit */
    CTRLV_BYTE = 4,  /* unsigned 8-bit */
    CTRLV_SHORT = 5, /* signed 16-bit */
    CTRLV_WORD = 6,  /* unsigned 16-bit */
    CTRLV_DEVOPT = 8,
    CTRLV_CHAR = 9,  /* signed 8-bit */
    CTRLV_COLOR = 10,
};

#pragma pack(push, 1)
/* A row of the built-in list, 160 bytes; an empty keyword ends the list.
 * nTemplateIds: the templates of the pages and dialogs that hold the
 * control (ending at the first 0).  The engine finds the row of a control
 * that changed by the asking dialog's window id, and every dialog that runs
 * the check gives its window its template id (the page engine does it for
 * its pages and dialogs), so a row is found only in the dialogs it names.
 * A dialog that shows panels inside it may be named beside the panel that
 * holds the control; the panel runs the check under its own id.
 * tests/constr/rowdialogs.py holds every row to its templates. */
typedef struct tagCTRLDEF {
    LONG nTemplateIds[10];
    LONG nCtrlId;
    LONG nKind;
    CHAR szKeyword[32];
    CHAR szOption[32];
    LONG nIconCtrlId;
    LONG nSubCtrlId[10];
    LONG bDevDepend;
} CTRLDEF;
#pragma pack(pop)
static_assert(sizeof(CTRLDEF) == 160, "CTRLDEF");

#define CTRLDEF_ROWS 385
/* The built-in list (CTRLDEF_ROWS rows and the end row). */
extern const CTRLDEF g_CtrlDefs[CTRLDEF_ROWS + 1];

typedef struct tagCTRLITEM {
    LONG nCtrlId;
    LONG nSubCtrlId[10];
    LONG nIconCtrlId; /* 0 when the model lacks the feature */
    LONG nTemplateIds[10]; /* as CTRLDEF's */
    LONG nKind;
    WCHAR szKeyword[32];
    WCHAR szOption[32];
    BOOL bDevOption;
    BOOL bDevDepend;
    void *pValue;     /* the bound setting, null when unbound */
    LONG nValueType;
    LONG nPending;    /* value a constraint wants to set; -1 none */
    BOOL bDisabled;
    LONG nStateDlgId; /* the dialog (its template id) whose check set bDisabled; 0 none */
    BOOL bDevSetting; /* the setting lies in DEVOPTION or a custom paper */
    const BYTE *pOptions; /* OPTIONITEM rows, null for numbers, texts, buttons */
    DWORD cbOptionRow;
} CTRLITEM;

/* Special rows remembered by the builder (-1 when absent). */
enum {
    CTRLROW_PAPERSIZE,
    CTRLROW_OUTPAPERSIZE,
    CTRLROW_RESOLUTION,
    CTRLROW_STAPLE_OP,
    CTRLROW_HOLEPUNCH_OP,
    CTRLROW_USERPAPER_WIDTH,
    CTRLROW_USERPAPER_LENGTH,
    CTRLROW_OUTUSERPAPER_WIDTH,
    CTRLROW_OUTUSERPAPER_LENGTH,
    CTRLROW_PERPAGELISTSTAPLE,
    CTRLROW_PERPAGELISTHOLEPUNCH,
    CTRLROW_COLADJ_SMOOTHING,
    CTRLROW_HEADERFOOTER,
    CTRLROW_SPECIAL_COUNT
};

typedef struct tagCTRLTABLE {
    CTRLITEM *pRows; /* nRows rows and an end row with an empty keyword */
    LONG nRows;
    LONG nSpecial[CTRLROW_SPECIAL_COUNT];
    LONG nBindingEdgeRow; /* row of control IDC_BINDING, -1 until found */
    /* A sheet's copy only: one mark per option of every row's list (an
     * option a constraint makes unavailable on this sheet), row r's marks
     * from pMarkFirst[r] on, pMarkCount[r] of them.  The option lists
     * themselves are shared and never marked. */
    BYTE *pMarks;
    LONG *pMarkFirst;
    LONG *pMarkCount;
} CTRLTABLE;

/* The keyword of the binding-edge row that fits the model and the sheet:
 * BindingEdge_MFP without the BindingEdge capability, else
 * BindingEdge_PRN_Landscape for a landscape sheet and
 * BindingEdge_PRN_Portrait otherwise. */
LPCSTR BindingEdgeKeyword(const FEATURESET *pFs, const OEMDEV *poem);

/* Builds the table from the built-in list and the device-option table;
 * null when memory is short. */
CTRLTABLE *BuildControlTable(const PDMODEL *pModel, const PDUIMODEL *pUi);
/* A sheet's own copy of the table (bindings cleared); null without memory. */
CTRLTABLE *CloneControlTable(const CTRLTABLE *pTable);
void DestroyControlTable(CTRLTABLE *pTable);

/* The unavailable marks of a sheet's copy: set or clear the mark of option
 * nPos of row nRow (nothing for a row or position out of range or a table
 * without marks), ask it, clear every mark. */
void SetOptionMark(CTRLTABLE *pTable, LONG nRow, LONG nPos, BOOL bUnavailable);
BOOL IsOptionMarked(const CTRLTABLE *pTable, LONG nRow, LONG nPos);
void ClearOptionMarks(CTRLTABLE *pTable);

/* The icon id of a built-in row, 0 when the model lacks the feature. */
LONG GetCtrlIconId(const FEATURESET *pFs, const CTRLDEF *pDef);
/* Gives the binding-edge row the keyword and option list that fit the model
 * and the record; FALSE without a record. */
BOOL SyncBindingEdgeRow(CTRLTABLE *pTable, const PDMODEL *pModel, const PDUIMODEL *pUi, const OEMDEV *poem);

/* What a binding needs besides the table: the sheet's records. */
typedef struct tagCTRLBINDCTX {
    const PDMODEL *pModel;
    const PDUIMODEL *pUi;
    OEMDEV *pOem;             /* null: no OEMDEV rows bound */
    DEVOPTION *pDevOption;    /* null: no device rows bound */
    LONG nChangedCtrlId;      /* 0: no change (custom papers stay unbound) */
    BYTE *pCustomPaper;       /* selected custom-paper entry (width at 40, length at 44) or null */
    BOOL bAutoTrayEdited;     /* the paper-setting dialogs edit the automatic tray */
} CTRLBINDCTX;

/* Binds every row of the table to the sheet's records. */
void BindControlValues(CTRLTABLE *pTable, const CTRLBINDCTX *pCtx);

/* The value of a bound setting by the row's type (0 for a null pointer or
 * another type); WriteBoundValue stores it with the row's width. */
LONG ReadBoundValue(const void *pValue, const CTRLITEM *pRow);
void WriteBoundValue(const CTRLITEM *pRow, void *pValue, LONG nValue);

/* One row of the keyword table: a keyword, the field of OEMDEV it binds
 * (offset, width in bytes, signed) and the value type that follows from the
 * field's width and sign.  The table test checks every row against the
 * record's own field list. */
typedef struct tagCTRLBINDING {
    const char *pszKeyword;
    const char *pszField;
    DWORD dwOffset;
    BYTE cbWidth;
    BYTE bSigned;
    LONG nValueType;
    LONG nListedType; /* the type the keyword's listing gives */
} CTRLBINDING;
/* The unconditional keyword table, and its length. */
extern const CTRLBINDING g_CtrlBindings[];
extern const int g_nCtrlBindings;
/* The fields the conditional bindings can choose, in one table too. */
extern const CTRLBINDING g_CtrlCondBindings[];
extern const int g_nCtrlCondBindings;
/* The name a page shows for the setting of a settings key ("bStaple",
 * "CoverMFP.nPIFCoverTray", "ISPerPage2.TabText.dwSize"): the control text
 * of the keyword that binds its field (without its mnemonic and colon);
 * empty when no page names it. */
std::u16string SettingDisplayName(const char *key);
/* The label of the control a description keyword names ("InTray": "Paper
 * Tray"), as the page shows it: without its "&" and a closing colon; empty
 * when no control-text table holds the keyword. */
std::u16string ControlLabel(const char *keyword);
/* The binding a row of that keyword gets under the given records (the
 * field's offset, width and type), FALSE for a keyword without one. */
BOOL FindOemBinding(const PDMODEL *pModel, const OEMDEV *poem, LPCWSTR pszKeyword, BOOL bAutoTrayEdited,
                    CTRLBINDING *pOut);

/* The process's table and index at attach, and their freeing. */
void BuildConstraintTables(PDMODEL *pModel, PDUIMODEL *pUi);
void FreeControlTable(PDUIMODEL *pUi);
void FreeConstraintIndex(PDUIMODEL *pUi);
