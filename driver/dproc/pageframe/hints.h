/* Hints, stop and information icons and tool tips of the pages and dialogs.
 *
 * A page shows its state three ways: a hint text at its bottom (the
 * read-only edit IDC_HINTTEXT beside the icon IDC_HINTICON), small stop or information icons beside
 * controls whose setting conflicts or needs attention, and tool tips on
 * those icons, on ordinary controls, on the settings icon panel, on the
 * sheet's tabs and on the items of a dropped combo list.  The constraint
 * check (constraints/constrcheck.h) decides which hints and icons apply;
 * this file holds the tables that connect the two, the hint display with
 * its page rules, the icon drawing, every tool-tip window, and the check's
 * window side (construi.cpp).
 *
 * Each dialog keeps its own copy of the stop-icon table (made when it
 * stores its icon places or creates its tool windows, or at its first
 * check), so two dialogs of one template open at once keep their own
 * places, states and tips.  A dialog's copy goes when the dialog is
 * destroyed (reclaimed at the next lookup) or at detach. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "model/uimodel.h"
#include "iface/pduiproc_iface.h"
#include "constraints/constrcheck.h"
#include "res/pdresid.h"

/* ---- hint area ------------------------------------------------------------- */
/* Hint ids of dialog states that show another template's hint rows with
 * texts of their own (DispHintControl maps them, MapHintDlgId): the colour
 * profile management's name edit and its lists (template 126), Custom Paper
 * Setting as it opens (115), and the overlay form management's list and its
 * file-name edit (127, or 194 for the second kind of form manager). */
#define HINTID_PROFILE_NAME 2286
#define HINTID_PROFILE_LISTS 2287
#define HINTID_CUSTOMPAPER 2225
#define HINTID_FORMMGR_LIST 2516
#define HINTID_FORMMGR_FILE 2517
#define HINT_TEXT_CCH 2048
#define HINT_ROWS_MAX 100

/* LONG WINAPI DispHintControl(HWND hDlg, PAGECTX *pCtx, LONG nDlgId) (export):
 * the page rule of nDlgId and the constraint hints of its row of the page
 * hint table into the hint text, the hint area shown, or hidden when there
 * is nothing to show.  Answers TRUE when a text is shown. */

/* Appends HintStr row nRow (ToolChipStr row nRow with CONSTR_HINT_TIPROW,
 * constraints/constrcheck.h) to a hint text of HINT_TEXT_CCH characters, on
 * a line of its own, each backslash-n pair of the row as CR LF. */
void AppendHintRow(WCHAR *text, LONG nRow);
/* The Edit EasySet dialog's own page rule (the settings folder defines it,
 * beside the dialog): what the selected preset allows this user, and a
 * reminder when its name is empty. */
void EditEasySetHint(HWND hDlg, const PAGECTX *pCtx, WCHAR *text);

/* The page hint table's row of a template id (after the id mapping), or
 * null. */
PAGEHINTROW *FindPageHintRow(PDUIMODEL *pUi, LONG nDlgId);
/* Clears every row's active flag and count. */
void ClearPageHints(PDUIMODEL *pUi);
/* Adds hint row nHintRow (as AppendHintRow reads it) to the row of nDlgId
 * (once, at most 100) and marks it active; FALSE when the dialog has no row
 * or its list is full. */
BOOL AddPageHint(PDUIMODEL *pUi, LONG nDlgId, LONG nHintRow);

/* ---- stop and information icons --------------------------------------------- */
#define STOPICON_ROWS 134
#define STOPICON_EXTRA_ROWS 2

/* The built-in rows: control id and bitmap pair of each of the 134 places. */
typedef struct tagSTOPICONDEF {
    LONG nCtrlId;
    WORD wImageId;
    WORD wMaskId;
} STOPICONDEF;
extern const STOPICONDEF g_StopIconDefs[STOPICON_ROWS + 1];
/* The download manager's places (1192, IDC_DOWNLOAD_MANAGER_ICON), shown by the built-in checks
 * alone and kept after the table's rows in each dialog's copy. */
extern const STOPICONDEF g_BuiltinIconPlaces[STOPICON_EXTRA_ROWS];

/* The dialog's copy of the table (STOPICON_ROWS rows, the
 * STOPICON_EXTRA_ROWS places and the end row),
 * made on first use when bCreate; null without memory or window. */
STOPICONINFO *GetStopIconTable(HWND hDlg, BOOL bCreate);
/* The row of a control in a table, or null. */
STOPICONINFO *FindStopIconRow(STOPICONINFO *pTable, LONG nCtrlId);
/* Per-dialog item-tip list head (constrcheck.h's ITEMTIPNODE). */
struct tagITEMTIPNODE **GetDialogItemTips(HWND hDlg, BOOL bCreate);
/* Frees the dialog's copy and destroys its tool-tip windows (the combo-box
 * step does it at WM_DESTROY). */
void ReleaseDialogIcons(HWND hDlg);
/* The dialog's own record of its hint area (36 bytes, measured at its first
 * hint, before anything moved), or null. */
BYTE *GetDialogHintArea(HWND hDlg);
/* Destroys every dialog's tool-tip windows and frees every copy (detach). */
void FreeStopIconTables(void);

/* StoreStopIconRect over the dialog's table: the window rectangle of every
 * icon control of the dialog in its client coordinates.  Export:
 * BOOL WINAPI StoreStopIconRectExp(HWND hDlg). */
BOOL StoreStopIconRect(HWND hDlg);
/* HWND WINAPI CreateToolWnd(HWND hDlg) (export): a new tool-tip window for
 * every icon of the dialog (owned by the icon control), then one for the
 * dialog itself, which is answered. */
/* A "tooltips_class32" window with TTS_ALWAYSTIP owned by hOwner. */
HWND CreateToolTipWnd(HWND hOwner);
/* BOOL WINAPI ReqDrawStopInfoIconExp(HWND hDlg, LONG nCtrlId,
 * const DRAWITEMSTRUCT *pdis) (export): a shown icon goes back to its place,
 * is enabled and drawn; a hidden one is moved to 0,0 with no size and
 * disabled.  FALSE when the control has no row or is not in the dialog. */
BOOL ReqDrawStopInfoIcon(HWND hDlg, LONG nCtrlId, const DRAWITEMSTRUCT *pdis);
/* The mask with SRCAND, then the image with SRCINVERT, unscaled from 0,0
 * into the icon's client area; nothing when a bitmap is missing. */
BOOL DrawStopInfoIcon(HWND hCtrl, HDC hdc, WORD wImageId, WORD wMaskId);
/* TRUE when the icon of nCtrlId is not shown in the dialog or has no row. */
BOOL IsStopIconHidden(HWND hDlg, LONG nCtrlId);
/* The row's new tool-tip window (the old one destroyed); null when the
 * control has no row or is not in the dialog. */
HWND RecreateStopIconToolWnd(HWND hDlg, LONG nCtrlId);
/* The Configure page's own stop icon (bitmaps 198/199), not in the table. */
void DrawDevOptStopIcon(HWND hPage, LONG nCtrlId, const DRAWITEMSTRUCT *pdis, const RECT *prc, BOOL bShow);
/* Puts a stop-icon row's tip on its tool-tip window (a sub-classed tool over
 * the icon's client area, the common settings). */
void SetStopIconTool(HWND hDlg, STOPICONINFO *pRow);

/* ---- tool tips ---------------------------------------------------------------- */
#define TOOLTIP_MAXWIDTH 1024
#define TOOLTIP_AUTOPOP_MS 30000
/* A TTF_SUBCLASS tool over the control's client area with ToolChipStr row
 * nRow (nothing for -1 or without a tool-tip window). */
BOOL AddToolChipTool(HWND hCtrl, HWND hTip, LONG nRow);
/* The tips of the icon panel's cells over the rectangle (in the panel's
 * own coordinates) go: the panel painted again adds a tip for each cell it
 * draws now, and a cell left empty keeps none of an earlier state's. */
void ClearIconPanelTips(HWND hPage, HWND hTip, const RECT *prcPanel);
/* The tool of one cell of the settings icon panel (control IDC_SETTING_ICON_PANEL): the cell
 * moved by the panel's place in the page; the ViewTipsStr rows joined with
 * CR LF, rows 151 and 152 formatted with the current watermark's title. */
BOOL AddIconPanelTip(HWND hPage, HWND hTip, const RECT *prcCell, const LONG *pRows, LONG nRows);
/* The combo-box step every page and dialog runs before its own handling:
 * the extended interface at WM_INITDIALOG, the item tips of a dropped list
 * (a 100-ms timer) and the restore of the selection when a drop-down is
 * cancelled.  Never consumes the message (FALSE). */
BOOL HandleComboBoxMsg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
void CALLBACK ComboTipTimerProc(HWND hDlg, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
/* The Finishing tab's owner-drawn combo box IDC_FOLDING (the tab saves the previous
 * procedure in SHEETWORK.pfnSavedComboProc and the tip in hComboToolTip). */
LRESULT CALLBACK ComboTipSubclassProc(HWND hCombo, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* Tab tool tips: at WM_INITDIALOG of every document tab, a tool-tip window
 * for the sheet's tab control (once per sheet) with a tool per tab whose
 * caption has a row of the tab hint table. */
void SetPropTabToolTips(HWND hPage);
void AddPropTabTools(HWND hTab, HWND hTip);

/* ---- the constraint check on a dialog (construi.cpp) -------------------------
 * DoConstraints (constraints/constrcheck.h) asks, shows and enables here;
 * the check's decision is AnswerConstraintChange. */

/* A dialog's own built-in icon rules: asked for each icon place of the
 * dialog being checked, before the common built-in rows; each answers TRUE
 * for the icons that are its dialog's own (it decided them) and FALSE for
 * every other.  The rules stand in one list the module fills when it
 * starts (uiproc.cpp): a PAGEDEF names its rules in pfnConstrIcons and its
 * family adds them with RegisterPageConstrIcons (pageskel.h); a dialog with
 * its own procedure adds its rules here directly. */
typedef BOOL (*PFN_CONSTRICONS)(HWND hDlg, CONSTRCALL *c, STOPICONINFO *s);
/* Adds rules to the list (once); FALSE when the list is full. */
BOOL AddConstrIconRules(PFN_CONSTRICONS pfn);
/* How many rules the list holds. */
int CountConstrIconRules(void);

/* The watermark and overlay dialogs' enable test: bEnable 0 disables the
 * control; otherwise the first row of that control whose templates hold
 * nDlgId (any row of it for 0) decides by its disabled flag on the dialog's
 * sheet, and a control without a row is enabled.  Hidden controls stay
 * disabled.  Answers the state set. */
BOOL EnableCtrlByConstraint(HWND hDlg, LONG nDlgId, LONG nCtrlId, LONG nReserved, BOOL bEnable);
/* Keeps a rule's disable where the dialog's own enabling ran after the
 * check: every control of the window (and its companions) whose row the
 * window's last constraint check left disabled is disabled again.  A radio
 * button's row, whose rule names one button of its group, is left to the
 * check. */
void HoldConstraintDisables(HWND hDlg);

/* The option id of a combo or list item: item data below 0x10000 is the id
 * itself, a larger one points at the item's option row; -1 for 0 or -1. */
LONG ItemDataOptionId(LRESULT data);

/* The list of the dialog's last check (null: none). */
const ITEMTIPNODE *GetItemTipList(HWND hDlg);
/* Drops the dialog's list (also when the dialog is gone). */
void FreeItemTipList(HWND hDlg);
