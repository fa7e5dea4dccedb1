/* PDUIPROC's own part of its module context: the tables its pages and
 * dialogs read, built once at process attach from the built-in contents
 * (uitables.cpp) and the device description PDDEVDEP.ZPD, and freed at
 * detach.  Between the two they are read-only.  The module context
 * (pdmodule.h) points at it; the readers write only into the record they
 * are given.
 *
 * What is here: the six message tables, the per-dialog hint lists, the
 * binding of PDDEVDEP's exports, the control-text table of every page and
 * dialog, the option lists and their index, the value limits, the colour
 * lists, the watermark and font tables, the labels copied from text rows and
 * the single values of the description (download manager, consumables,
 * supplies, EasySet names, version texts). */
#pragma once
#include "pdbase.h"
#include "feature/featureset.h"
#include "devmode/oemdev.h"
#include "devmode/perpage.h"
#include "iface/pddevdep_iface.h"

/* ---- message tables ------------------------------------------------------ */
#define MSGTABLE_ROWS 999
#define MSGTABLE_ROW_CCH 290 /* a text of at most 289 characters and its terminator */
#define MSGTABLE_BYTES (MSGTABLE_ROWS * MSGTABLE_ROW_CCH * 2) /* 579,420 */

enum {
    MSGTABLE_MESSAGE, /* "MessageStr" */
    MSGTABLE_CHANGE,  /* "ChgMessageStr" */
    MSGTABLE_CONFLICT, /* "CstMessageStr" */
    MSGTABLE_TOOLTIP, /* "ToolChipStr" */
    MSGTABLE_VIEWTIP, /* "ViewTipsStr" */
    MSGTABLE_HINT,    /* "HintStr" */
    MSGTABLE_COUNT
};

/* The section of each table, in table order. */
extern const char *const g_MsgTableSections[MSGTABLE_COUNT];

/* ---- control-text tables ------------------------------------------------- */
#pragma pack(push, 1)
/* One row, 188 bytes: the controls that show the text (-1 first: a text row
 * of no control; 0 after the last), the text and its key.  Row 0 holds the
 * template id and the caption; a row whose first id is 0 and whose key is
 * empty ends the table. */
#define CTRLTEXT_IDS 15
#define CTRLTEXT_CCH 48
typedef struct tagCTRLTEXTTABLE {
    LONG nCtrlId[CTRLTEXT_IDS];
    WCHAR szText[CTRLTEXT_CCH];
    CHAR szKey[32];
} CTRLTEXTTABLE, *PCTRLTEXTTABLE;
#pragma pack(pop)
static_assert(sizeof(CTRLTEXTTABLE) == 188 && offsetof(CTRLTEXTTABLE, szText) == 60 &&
                  offsetof(CTRLTEXTTABLE, szKey) == 156,
              "CTRLTEXTTABLE");

/* The tables, one per page and dialog (some dialogs have two). */
enum {
#define PD_CTRLTEXT(id, name) id,
#include "ctrltextlist.h"
#undef PD_CTRLTEXT
    CTRLTEXT_COUNT
};

/* ---- option lists -------------------------------------------------------- */
/* A list is an array of rows with the common option head (featureset.h);
 * rows of 144 to 146 bytes and the 241-byte profile rows keep a display
 * name of 48 units at byte 48, the other rows of 240 to 288 bytes one of 32
 * units.  The list ends at the first row with an empty keyword. */
#pragma pack(push, 1)
typedef struct tagOPTROW145 {
    OPTIONITEM_HEAD
    WCHAR szName[48];
    BYTE byValue;
} OPTROW145, *POPTROW145;
/* The stamp lists: a device flag (a stamp kept in the device) and a
 * registered flag (the device reported it). */
typedef struct tagOPTROW146 {
    OPTIONITEM_HEAD
    WCHAR szName[48];
    BYTE byDevice;
    BYTE byRegistered;
} OPTROW146, *POPTROW146;
/* The colour-profile lists: the keywords of the profile for text, image
 * and graphics objects, and a flag that keeps the row out of the lists
 * (the rows that stand for downloaded profiles). */
typedef struct tagOPTROW241 {
    OPTIONITEM_HEAD
    WCHAR szName[48];
    CHAR szTextKey[32];
    CHAR szImageKey[32];
    CHAR szGraphKey[32];
    BYTE byHidden;
} OPTROW241, *POPTROW241;
#pragma pack(pop)
static_assert(sizeof(OPTROW145) == 145 && sizeof(OPTROW146) == 146 && sizeof(OPTROW241) == 241, "option rows");

/* Display-name units of a row of cbRow bytes. */
static inline UINT OptionNameCch(DWORD cbRow)
{
    return cbRow >= 240 && cbRow != 241 ? 32 : 48;
}

/* The display name of a row.  In the lists of 145 and 241-byte rows every
 * other row starts at an odd address, and its name with it: names are
 * copied in and out, never used in place.  GetRowName fills pszOut (48
 * units) with the name and its terminator; SetRowName cuts the text to the
 * row's field. */
void GetRowName(const BYTE *pRow, WCHAR *pszOut);
void SetRowName(BYTE *pRow, const WCHAR *pszName);

/* The built-in option lists the description's sections change. */
enum {
#define PD_OPTLIST(id, name) id,
#include "optlistlist.h"
#undef PD_OPTLIST
    OPTLIST_COUNT
};

/* A list as the model holds it: its rows, their size and their room
 * (closing row included). */
typedef struct tagOPTLIST {
    BYTE *pRows;
    DWORD cbRow;
    DWORD nCapacity;
} OPTLIST;

/* The index of the option lists by keyword (198 rows and an end row with an
 * empty keyword); rows whose lists come from the feature set or the device
 * options carry none. */
#define OPTINDEX_ROWS 198
typedef struct tagOPTLISTINDEX {
    const char *pszKeyword;
    const BYTE *pList;
    DWORD cbRow;
} OPTLISTINDEX;

/* ---- value limits -------------------------------------------------------- */
enum {
    RANGE_BINDSHIFT_FRONT,
    RANGE_BINDSHIFT_BACK,
    RANGE_IMGSHIFTPRN_FRONTH,
    RANGE_IMGSHIFTPRN_FRONTV,
    RANGE_IMGSHIFTPRN_BACKH,
    RANGE_IMGSHIFTPRN_BACKV,
    RANGE_IMGSHIFTMFP_FRONTH,
    RANGE_IMGSHIFTMFP_FRONTV,
    RANGE_IMGSHIFTMFP_FRONTI,
    RANGE_IMGSHIFTMFP_FRONTO,
    RANGE_IMGSHIFTMFP_BACKH,
    RANGE_IMGSHIFTMFP_BACKV,
    RANGE_IMGSHIFTMFP_BACKI,
    RANGE_IMGSHIFTMFP_BACKO,
    RANGE_DIVIDEFINISH,
    RANGE_TABIMAGESHIFT,
    RANGE_PBSPINWIDTH,
    RANGE_TABIMAGESHIFTVALUE, /* kept beside the others; no dialog reads it */
    RANGE_PIFINSERTPAGE,
    RANGE_PIBINSERTPAGE,
    RANGE_COUNT
};

typedef struct tagVALUELIMIT {
    LONG nMin;
    LONG nMax;
} VALUELIMIT;

/* The section of each limit, in loading order. */
extern const char *const g_RangeSections[RANGE_COUNT];

/* ---- labels taken from text rows ----------------------------------------- */
/* A label with its key: the built-in text, replaced by the text of a row of
 * a control-text table with that key. */
typedef struct tagTEXTLABEL {
    CHAR szKey[32];
    WCHAR szText[CTRLTEXT_CCH];
} TEXTLABEL;

/* The per-page list's columns and print types: the column kind (1 print
 * type, 2 paper source, 3 staple, ...) and the list of its choices. */
typedef struct tagPERPAGECOLUMN {
    CHAR szKey[32];
    WCHAR szText[CTRLTEXT_CCH];
    LONG nKind;
    const OPTIONITEM *pChoices; /* feature-set rows of kinds 1-3, else null */
    DWORD cbChoiceRow;
} PERPAGECOLUMN;

enum { LABEL_PPLIST_TYPESTART, LABEL_PPLIST_TYPEEND, LABEL_PPVIEW_TYPE, LABEL_PPVIEW_TABPOS, LABEL_PPVIEW_PAGENO,
       LABEL_PPVIEW_TABPOSNUM, LABEL_PERPAGE_COUNT };

#define PERPAGE_COLUMNS 9
#define PERPAGE_PRINTTYPES 4
#define TABVIEW_LABELS 4
#define OVLFORM_COLUMNS 3
#define OVLINFO_LABELS 7
#define PROFLIST_COLUMNS 4
#define TRAY_COLUMNS 7

/* ---- the per-dialog hint lists and PDDEVDEP's exports ---------------------- */
#define HINTLIST_DIALOGS 23
#define HINTLIST_ROWS_BYTES 400 /* up to 100 "HintStr" row numbers */
#define HINTLIST_STATE_BYTES 36

typedef struct tagPAGEHINTROW {
    LONG nTemplateId; /* 0 ends the table */
    LONG bActive;
    HGLOBAL hRows;    /* 400-byte movable block */
    LONG nRows;
    HGLOBAL hState;   /* 36-byte movable block */
} PAGEHINTROW;

/* PDDEVDEP's 26 exports as typed pointers (iface/pddevdep_iface.h), bound
 * by name in the order of its list; null: missing. */
#define DDPROC_SLOTS 26
static_assert(PddevdepApi::kCount == DDPROC_SLOTS, "PDDEVDEP binds 26 exports");
typedef PddevdepApi DDPROCTABLE;

/* ---- the tab paper (TABPAPER, devmode/perpage.h) ---------------------------- */
/* A4 tab paper with five tabs, the tab strip 186 mm from the left edge: the
 * default until the description gives a row for the locale's paper, and the
 * tab paper of a list made without a model. */
extern const TABPAPER g_BuiltInTabPaper;

/* ---- the settings-file error messages -------------------------------------- */
#define SPRINST_ERRMSG_ROWS 16 /* "ERMSG_00" to "ERMSG_14" and "ERMSG_XX" */
#define SPRINST_ERRMSG_BYTES 290

/* ---- the model ------------------------------------------------------------- */
#define UI_CONSTR_STATE_WORDS 15 /* the constraint check's state words */
#define WMARK_TABLE_ROWS 20
#define WMARK_FONTS 32
#define VERSION_TEXT_CCH 32
#define COPYRIGHT_LINES 3
#define COPYRIGHT_CCH 91
#define CONSUMABLES_URL_CHARS 256
#define DESTLIST_ROWS 2

typedef struct tagPDUIMODEL {
    /* Resource modules (null when missing). */
    HMODULE hImgRes;
    HMODULE hDlgRes;
    /* Six movable, zero-filled blocks of 999 rows (null when not had). */
    HGLOBAL hMsgTable[MSGTABLE_COUNT];
    /* 23 dialogs and the end row. */
    PAGEHINTROW HintList[HINTLIST_DIALOGS + 1];
    DDPROCTABLE DDProc;

    /* Control texts and option lists: working copies of the built-in
     * tables. */
    CTRLTEXTTABLE *pCtrlText[CTRLTEXT_COUNT];
    OPTLIST OptList[OPTLIST_COUNT];
    OPTLISTINDEX OptIndex[OPTINDEX_ROWS + 1];
    /* The two-row lists of the switches of the index ("<keyword>OFF" 0,
     * "<keyword>ON" 1), 144-byte rows. */
    BYTE *pSwitchLists;
    VALUELIMIT Limit[RANGE_COUNT];
    /* The three destination-profile lists (text, image, graphics). */
    alignas(8) OPTROW144 DestList[3][DESTLIST_ROWS];

    /* Labels copied from text rows. */
    WCHAR szEasySetDefault[32];
    WCHAR szEasySetUntitled[32];
    PERPAGECOLUMN PerPageColumn[PERPAGE_COLUMNS + 1];
    TEXTLABEL PerPagePrintType[PERPAGE_PRINTTYPES + 1];
    TEXTLABEL PerPageLabel[LABEL_PERPAGE_COUNT];
    TEXTLABEL TabPaperView[TABVIEW_LABELS + 1];
    WCHAR szCreateFormTitle[CTRLTEXT_CCH];
    WCHAR szImportFormTitle[CTRLTEXT_CCH];
    TEXTLABEL OvlFormColumn[OVLFORM_COLUMNS + 1];
    TEXTLABEL OvlInfoLabel[OVLINFO_LABELS + 1];
    TEXTLABEL ProfRgbColumn[PROFLIST_COLUMNS + 1];
    TEXTLABEL ProfFileColumn[PROFLIST_COLUMNS + 1];
    WCHAR szPrinterFontNotUse[CTRLTEXT_CCH];
    WCHAR szVersionLabel[CTRLTEXT_CCH];
    TEXTLABEL TrayColumn[TRAY_COLUMNS + 1];

    /* Single values of the description. */
    CHAR szDLManagerFile[CONSUMABLES_URL_CHARS];
    CHAR szConsumablesUrl[CONSUMABLES_URL_CHARS];
    BYTE bSupplies;
    WCHAR szOverlayNone[CTRLTEXT_CCH];
    WCHAR szWmkNone[CTRLTEXT_CCH];
    /* 449-byte records: every other row starts at an odd address, so rows
     * are built in an aligned copy and copied in whole. */
    alignas(8) WMARKINFO WmkTable[WMARK_TABLE_ROWS];
    WCHAR szWmkFont[WMARK_FONTS][32];
    alignas(8) WMARKINFO NewWmk;
    LONG nWmkColor; /* the watermark colour of the default private settings */
    WCHAR szCopyright[COPYRIGHT_LINES][COPYRIGHT_CCH];
    WCHAR szVerBasic[VERSION_TEXT_CCH];
    WCHAR szVerUISetup[VERSION_TEXT_CCH];
    WCHAR szVerLocalize[VERSION_TEXT_CCH];
    WCHAR szDriverVersion[VERSION_TEXT_CCH];
    WCHAR szCmdVersion[VERSION_TEXT_CCH];
    WCHAR szCstVersion[VERSION_TEXT_CCH];
    HGLOBAL hSprinstErrMsg[SPRINST_ERRMSG_ROWS];

    /* The edit fields' input rules and the document tabs' tips
     * (editrules.h), built with the description; null without it. */
    struct tagEDITKEYROW *pEditKeys;
    struct tagTABHINTROW *pTabHints;

    /* The constraint rules (constr.h), the check's state words, the control
     * table and the rule index (constrctl.h, constreval.h); null until
     * built. */
    struct tagCONSTRFILE *pConstr;
    LONG ConstrState[UI_CONSTR_STATE_WORDS];
    struct tagCTRLTABLE *pCtrlTable;
    struct tagCONSTRINDEX *pConstrIndex;

    /* The locale's default paper and the tab-paper defaults. */
    LONG nLocalePaperId;
    TABPAPER DefTabPaper;
    WCHAR szTabFontName[32];
} PDUIMODEL, *PPDUIMODEL;

/* ---- building and freeing ----------------------------------------------- */
/* A new model with the built-in contents (global heap); null when memory
 * is short. */
PDUIMODEL *CreateUiModel(void);
/* Frees the tables and the model (the message tables, hint blocks and
 * PDDEVDEP's binding must have been released first: FreeMessageTables,
 * FreeHintLists, FreeDDProcModule); null does nothing. */
void FreeUiModel(PDUIMODEL *pUi);

/* The control-text table of a page or dialog by the name the loader and the
 * pages use for it; null for an unknown name. */
CTRLTEXTTABLE *FindCtrlTextTable(PDUIMODEL *pUi, LPCSTR pszName);
/* Name of table i (the section that fills it; "#2" marks a second table of
 * one section). */
const char *CtrlTextTableName(int i);
/* Name of option list i. */
const char *OptListName(int i);
/* Number of rows of a list before its closing row. */
int CountListRows(const BYTE *pRows, DWORD cbRow);
/* The rows of the index's list of that keyword and their size; null when
 * the model has none. */
const BYTE *FindIndexedOptList(const PDUIMODEL *pUi, LPCSTR pszKeyword, DWORD *pcbRow);
/* Whether row nIndex of the description's "FontDownload" list is one the
 * Font Setting dialog offers: every row but the first (the automatic one)
 * and "NativeTTDownload".  The dialog and the settings check both ask. */
BOOL IsOfferedFontDownloadRow(const BYTE *pRow, int nIndex);

/* ---- what the description's text sections fill (also the compiler's) ---- */
/* The longest text that section pszSection gives its rows (47 characters for
 * control texts and names of 48 units, 31 for names of 32 units), or 0 when
 * the section does not set built-in texts by key. */
UINT SectionTextRoom(LPCSTR pszSection);
/* TRUE when key pszKey names a row of a built-in table or list that section
 * pszSection fills. */
BOOL SectionHasKey(LPCSTR pszSection, LPCSTR pszKey);
