/* The constraint check of a page or dialog: the decision below
 * DoConstraints (pageframe/construi.cpp) and its pieces.
 *
 * A page writes the user's new value into its sheet's settings and then
 * calls DoConstraints with the control that changed (0 when the page opens
 * or is refreshed).  The check binds the sheet's own copy of the control
 * table, refuses a value a prohibition rule forbids, works out which other
 * settings must follow, asks before changing them, applies the changes to
 * the settings and the controls, recomputes the disabled controls, the
 * unavailable options, the stop icons with their tips and the page hints,
 * and tells the caller whether to keep or undo the user's change.
 *
 * Every sheet (every sheet record a page context leads to) has its own copy
 * of the control table, made at its first check: bindings, pending values,
 * disabled flags and unavailable marks of one sheet never show in another
 * sheet of the same process.  The option lists of the model are never
 * written. */
#pragma once
#include "pdbase.h"
#include "constraints/constr.h"
#include "constraints/constrctl.h"
#include "constraints/constreval.h"
#include "model/uimodel.h"
#include "model/dmservices.h"
#include "feature/model.h"
#include "ui/pagectx.h"
#include "iface/pduiproc_iface.h"

/* The media dialog open on the sheet's thread: 2 the per-tray Paper
 * Setting, 1 the automatic tray's, 0 none.  With 1 the media keywords bind
 * to the automatic tray's entry whatever the document's tray. */
extern LONG nMediaDlgMode;

/* The results of DoConstraints (CONSTRRESULT) and IsConstraintUndone are
 * declared with its export, in iface/pduiproc_iface.h. */

/* Controls the check knows by id. */
#define CONSTR_CTRL_PERPAGELIST IDC_PERPAGE_LIST                  /* the per-page dialog's list */
#define CONSTR_CTRL_PERPAGECHANGE IDC_PERPAGESETTINGCHANGE_COMBO  /* the per-page setting change list */
#define CONSTR_CTRL_MEDIATYPEDLG IDC_TRAY_SETTINGS_LIST /* marks the media-type dialog */
/* A control that no template of the driver holds but whose change the
 * built-in rules still answer (it switches the overlay off beside a
 * watermark or a tab-paper list). */
#define CONSTR_CTRL_UNPLACED 1149

/* A page hint that is a row of the tool-tip table (a stop icon's reason
 * said in a dialog that does not hold the icon), not of the hint table. */
#define CONSTR_HINT_TIPROW 0x10000

/* The limits of the texts the check builds. */
#define CONSTR_TEXT_CCH 1024
#define CONSTR_TIP_CCH 4096

/* LONG WINAPI DoConstraints(LONG bBindOnly, HWND hDlg, HWND hTip, LONG nCtrlId,
 *                           LONG nOptionId)
 * (export, declared in iface/pduiproc_iface.h, made in
 * pageframe/construi.cpp).  hDlg's page context is in its DWLP_USER slot;
 * its window id (GWLP_ID) is its template id, which every dialog that runs
 * the check gives its window at WM_INITDIALOG.  hTip is the caller's and not used.
 * nOptionId is the device option that changed (the option list's item
 * data), else -1; values below -1 count as -1.  Answers one of the results
 * above.  It fills a CONSTRCALL from the window and lends the check a
 * CONSTRHOST over the dialog; the check itself is AnswerConstraintChange. */

/* ---- stop and information icons ----------------------------------------------
 * One icon place of a dialog as the check leaves it: shown or not, and the
 * tip it carries.  The dialog keeps the table (pageframe/hints.h). */
typedef struct tagSTOPICONINFO {
    RECT rcPlace;   /* where the icon stands when shown, dialog client coordinates */
    LONG nCtrlId;   /* 0 ends the table */
    WORD wImageId;  /* PDIMGRES bitmap pair */
    WORD wMaskId;
    LONG bShown;
    HWND hTip;      /* tool-tip window owned by the icon control */
    WCHAR szTip[4096];
    /* The check's memory of the rows a tip holds and the header flag. */
    LONG nHeader;
    LONG nTipRows;
    LONG aTipRows[20];
} STOPICONINFO;

typedef struct tagITEMTIPNODE ITEMTIPNODE;
typedef struct tagCONSTRCALL CONSTRCALL;
typedef struct tagPERPAGECHECK PERPAGECHECK;

/* ---- the dialog the check answers for ------------------------------------------
 * The check decides and makes no window call: what it must know of the
 * dialog, the questions it asks and what it shows go through the host its
 * caller lends it.  Every entry is required. */
typedef struct tagCONSTRHOST {
    void *pHost;
    /* TRUE when the dialog has the control (nCtrlId > 0). */
    BOOL (*pfnHasCtrl)(void *pHost, LONG nCtrlId);
    /* A message box over the active window: answers the button pressed. */
    int (*pfnAsk)(void *pHost, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType);
    /* A control enabled or disabled (nothing without the control); a
     * disabled control that is the changed one gives the focus back to the
     * dialog. */
    void (*pfnEnable)(void *pHost, LONG nCtrlId, BOOL bEnable, BOOL bChanged);
    /* The value shown on the control(s) of row pRow of t; FALSE for a kind
     * that shows no value. */
    BOOL (*pfnShowValue)(void *pHost, const CTRLTABLE *t, const CTRLITEM *pRow, LONG nValue);
    /* A built-in change shown: the combo item of that option id selected,
     * or the check box set. */
    void (*pfnSelectItem)(void *pHost, LONG nCtrlId, LONG nOptionId);
    void (*pfnCheck)(void *pHost, LONG nCtrlId, BOOL bChecked);
    /* The dialog's icon table (null: none). */
    STOPICONINFO *(*pfnIcons)(void *pHost);
    /* The dialog's item-tip list: dropped, and its head (null: none). */
    void (*pfnFreeItemTips)(void *pHost);
    ITEMTIPNODE **(*pfnItemTips)(void *pHost);
    /* The page hints of the module: all cleared, and one added (a row of
     * the hint table, or with CONSTR_HINT_TIPROW a row of the tool-tip
     * table: a stop icon's reason). */
    void (*pfnClearHints)(void *pHost, PDUIMODEL *pUi);
    void (*pfnAddHint)(void *pHost, PDUIMODEL *pUi, LONG nDlgId, LONG nHintRow);
    /* The dialog's own built-in icon rule for icon s: TRUE when it decided
     * the icon (the common built-in rows then leave it alone). */
    BOOL (*pfnDialogIcon)(void *pHost, CONSTRCALL *c, STOPICONINFO *s);
    /* TRUE when the download manager is installed. */
    BOOL (*pfnDLManagerInstalled)(void *pHost);
} CONSTRHOST;

/* What one check knows of its dialog and sheet. */
struct tagCONSTRCALL {
    const CONSTRHOST *pHost;
    const PAGECTX *pCtx;
    const PDMODEL *pModel;
    PDUIMODEL *pUi;
    OEMDEV *pOem;
    DEVOPTION *pDev;
    SHEETWORK *pWork;
    CTRLTABLE *t;
    PERPAGECHECK *pPerPage; /* the sheet's per-page record (null: none) */
    const CONSTRFILE *rules;
    const CONSTRINDEX *index;
    CONSTREVALCTX ev;
    LONG nCtrlId;
    LONG nOptionId;
    LONG nDlgId; /* the asking dialog's window id: its template id */
    BOOL bDevSheet;
    BOOL bDisplayMsg;
    BOOL bChanged;
    BOOL bAdmin, bRawOnly, bNewSys, bConnection, bOwnSheet;
    BYTE *pChangeFlags; // one per rule
    BOOL bPassDone;     // the whole pass ran: the icons and the dialog are to be redrawn
};

/* Binds the sheet's copy c->t to the sheet's records (c->pModel, pUi, pOem,
 * pDev, nCtrlId) and, for the per-page change list, to the per-page
 * working copy. */
void BindConstraintCall(CONSTRCALL *c);
/* The check of a change, without any window: the caller has bound the call
 * and filled what it knows of the dialog, the sheet and the system.  It
 * refuses a forbidden value, works out and (after asking through the host)
 * applies the dependent changes to the settings, recomputes the disabled
 * rows, the unavailable-option marks, the page hints and the icons with
 * their tips, and answers the verdict: one of the results above
 * (CONSTR_RESULT_KEEP without rules).  c->bPassDone tells whether the whole
 * pass ran. */
LONG AnswerConstraintChange(CONSTRCALL *c);

/* For a dialog's own built-in icon rules: shows icon s with ToolChipStr
 * row nRow (with the table's header row first when bHeader, once per tip;
 * nothing when bOnlyWithText and the row is empty). */
void ShowBuiltinIcon(CONSTRCALL *c, STOPICONINFO *s, LONG nRow, BOOL bHeader, BOOL bOnlyWithText);
/* The row of the sheet's table whose keyword is kw (-1 none), and the
 * position of option keyword opt in a row's list (-1 none). */
LONG FindRowByKeyword(const CTRLTABLE *t, const char *kw);
LONG FindOptionPos(const CTRLITEM *row, const char *opt);
/* TRUE when the row whose keyword is kw is disabled on the call's sheet. */
BOOL IsConstraintRowDisabled(const CONSTRCALL *c, const char *kw);

/* Appends a line to a text of cchText characters: the line alone when the
 * text is empty, else CR LF and the line; never beyond cchText - 1. */
void AppendTextLine(WCHAR *pszText, UINT cchText, const WCHAR *pszLine);

/* The sheet's own copy of the control table: made at the first call for a
 * sheet record, kept until ReleaseSheetCtrlTable or the module's detach.
 * Null without a context, without the process's table or without memory. */
CTRLTABLE *GetSheetCtrlTable(const PAGECTX *pCtx);
/* The same copy when a check has made it, else null (nothing is made). */
CTRLTABLE *FindSheetCtrlTable(const PAGECTX *pCtx);
/* Frees the copy of the sheet record pCtx leads to (the sheet closes). */
void ReleaseSheetCtrlTable(const PAGECTX *pCtx);
/* Frees every sheet's copy with its per-page record (detach). */
void FreeSheetCtrlTables(void);

/* TRUE when option nPos of row nRow is unavailable on the sheet of pCtx
 * (the pages draw it greyed and refuse it). */
BOOL IsSheetOptionMarked(const PAGECTX *pCtx, LONG nRow, LONG nPos);
/* The same for the option keyword pszOption of the row whose keyword is
 * pszKeyword (FALSE when either is unknown). */
BOOL IsSheetOptionKeyMarked(const PAGECTX *pCtx, const char *pszKeyword, const char *pszOption);

/* The stamps the device applies itself, as the Overlay page last read them
 * from the device (process-wide; all FALSE until then and after a failed
 * read).  While a flag is set, the information icon beside that stamp's
 * control shows its "ToolChipStr" row: copy protection 160 (icon IDC_COPY_PROTECT_ICON),
 * header/footer 66 (IDC_HEADER_FOOTER_ICON), page number 162
 * (IDC_PAGENUMBER_ICON, IDC_DPE_PAGENUMBER_ICON), date 161
 * (IDC_DATE_TIME_ICON, IDC_DPE_DATETIME_ICON). */
typedef struct tagDEVSTAMPFLAGS {
    BOOL bDate;
    BOOL bPageNo;
    BOOL bCopyProtect;
    BOOL bHeaderFooter;
} DEVSTAMPFLAGS;
extern DEVSTAMPFLAGS g_DevStampFlags;

/* Every backslash-n pair of the text becomes a space and a line feed (in
 * place). */
void ConvNewlineMark(WCHAR *pszText);

/* ---- per-option tips --------------------------------------------------------
 * The tips of unavailable options, rebuilt by every check of a dialog and
 * read by the combo-box tip of that dialog: one node per (control, option
 * id).  The dialog keeps the list (pageframe/hints.h). */
typedef struct tagITEMTIPNODE {
    LONG nCtrlId;
    LONG nValue;
    WCHAR *pszTip; /* CONSTR_TIP_CCH + 1 characters */
    struct tagITEMTIPNODE *pNext;
} ITEMTIPNODE;

/* ---- per-page entries ---------------------------------------------------------
 * What the per-page rules keep between checks of one sheet: the marks of
 * the last run (entry e, 0-based, of the sheet's list l, 0-9, was changed
 * by a rule, and the user refused that change) and, while the sheet's Per
 * Page Setting dialog is open, the dialog's current entry and selected
 * column.  The marks are kept here, beside the entries, so a stored entry
 * never carries them.  Every sheet has its own record, made with its copy
 * of the control table (GetSheetPerPageCheck); the caller of the check
 * lends it in CONSTRCALL.pPerPage. */
typedef struct tagPERPAGECHECK {
    BYTE changed[PERPAGE_LISTS][PERPAGE_POOL_ENTRIES];
    BYTE refused[PERPAGE_LISTS][PERPAGE_POOL_ENTRIES];
    BYTE listChanged[PERPAGE_LISTS];
    /* The dialog's current entry: the list (1-10) it edits, the 1-based
     * entry number (0: a document row is current) and its working copy (574
     * bytes). */
    int nCurList;
    int nCurEntry;
    BYTE *pWorking;
    /* The last per-page check changed the current entry; the user refused
     * that change. */
    BOOL bRuleChanged;
    BOOL bRuleRefused;
    /* The column the dialog selected for its change list, 0 none. */
    LONG nKind;
} PERPAGECHECK;

/* The per-page record of the sheet pCtx leads to, made with (and freed
 * with) the sheet's copy of the control table; null where that copy is. */
PERPAGECHECK *GetSheetPerPageCheck(const PAGECTX *pCtx);
/* The same when the sheet has one already; never makes it (null). */
PERPAGECHECK *FindSheetPerPageCheck(const PAGECTX *pCtx);

/* The marks of entry e (0-based) of list l (0-9); FALSE without a record. */
BOOL IsPerPageEntryChanged(const PERPAGECHECK *p, int nList, int nEntry);
BOOL IsPerPageEntryRefused(const PERPAGECHECK *p, int nList, int nEntry);
/* Entries a and b (0-based) of list l (0-9) changed places: their marks
 * and their slots of the per-page pool change places too. */
void SwapPerPageEntrySlots(PERPAGECHECK *p, int nList, int nEntryA, int nEntryB);
/* Entry e (0-based) of list l (0-9), one of nCount entries, was removed:
 * the marks and pool slots of the entries after it move down one place with
 * them, and the removed entry's slot goes to the place the list no longer
 * uses (nCount - 1), without marks or messages. */
void RemovePerPageEntrySlot(PERPAGECHECK *p, int nList, int nEntry, int nCount);
/* The per-page dialog's Cancel: the marks of every entry and every slot's
 * pool record, saved when the dialog opens (into the dialog's own backup)
 * and put back as saved. */
typedef struct tagPERPAGESLOTBACKUP {
    BOOL bTaken;
    BYTE changed[PERPAGE_LISTS][PERPAGE_POOL_ENTRIES];
    BYTE refused[PERPAGE_LISTS][PERPAGE_POOL_ENTRIES];
    BYTE listChanged[PERPAGE_LISTS];
    PERPAGEPOOLENTRY pool[PERPAGE_LISTS][PERPAGE_POOL_ENTRIES];
} PERPAGESLOTBACKUP;
void SavePerPageSlots(const PERPAGECHECK *p, PERPAGESLOTBACKUP *pBackup);
void RestorePerPageSlots(PERPAGECHECK *p, PERPAGESLOTBACKUP *pBackup);
/* The user took the change the rules proposed for entry e (0-based) of the
 * dialog's list l (0-9): the entry as the last check left it in its pool
 * slot, with the rules' values, is copied to pOut (574 bytes) and the
 * entry's marks are cleared.  FALSE without a slot. */
BOOL TakePerPageSlotEntry(PERPAGECHECK *p, int nList, int nEntry, BYTE *pOut);
/* The per-page dialog's current entry (see PERPAGECHECK); the check binds
 * the per-page columns to the working copy and writes accepted changes
 * into it.  The dialog's working lists are the ones it published in the
 * sheet's work area (pPerPageEdit).  A check of the entry list (IDC_PERPAGE_LIST) runs
 * the per-page rules over the current entry and, when they change it, asks
 * whether to take the change: 103 taken (or nothing to take), 104
 * refused. */
void SetPerPageCurrentEntry(PERPAGECHECK *p, int nList, int nEntry, BYTE *pWorkingCopy);
/* The per-page column the per-page dialog has selected for its change list
 * (1 print type, 2 paper source, 3 staple, 4 staple end, 5 hole punch, 6 tab
 * paper, 8 caption, 9 inserted page; 0 none, as are values below 0).  A
 * check of the change list (IDC_PERPAGESETTINGCHANGE_COMBO) or the entry list
 * tests the rules of that column; a check of any other control clears the selection. */
void SetPerPageKind(PERPAGECHECK *p, LONG nKind);
LONG GetPerPageKind(const PERPAGECHECK *p);
/* TRUE when the last per-page check changed the current entry, and when the
 * user refused that change. */
BOOL IsPerPageRuleChanged(const PERPAGECHECK *p);
BOOL IsPerPageRuleRefused(const PERPAGECHECK *p);
