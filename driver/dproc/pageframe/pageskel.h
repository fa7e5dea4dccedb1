/* The common machinery of every property page and modal dialog of the
 * module: one message flow, one control-handler pattern, one set of
 * page-notification steps.  A page or dialog states what is its own in a
 * PAGEDEF (template id, control-text table, control table, read-only list,
 * help table, the few steps that differ) and its dialog procedure is one
 * line:
 *
 *     INT_PTR CALLBACK Prc_DocPaper2Proc(HWND h, UINT m, WPARAM w, LPARAM l)
 *     { return RunPageProc(&g_LayoutPage, h, m, w, l); }
 *
 * The flow of every message:
 *   document pages: tab tips (at WM_INITDIALOG), the preset group, the
 *     paper lists (built at WM_INITDIALOG, freed at WM_DESTROY) and the
 *     preview pane, before the rest;
 *   all: the device module's hook with the template id (a message it marks
 *     handled ends there with its result), the combo-box step, on document
 *     pages the missing-user warning at WM_INITDIALOG, then the page's own
 *     handling below.
 *
 * Own handling: WM_INITDIALOG (context stored, texts, tool windows, hints,
 * the page's set-up, controls hidden by capability, controls filled, the
 * read-only loop), WM_COMMAND (controls of the table through the handler
 * pattern, then the page's own commands, then the Default button and a
 * dialog's OK/Cancel/Help), WM_NOTIFY (PSN_SETACTIVE refresh,
 * PSN_KILLACTIVE validation, PSN_APPLY, PSN_HELP with the text-fit check,
 * the up-downs of length edits), WM_DRAWITEM and WM_MEASUREITEM, WM_PAINT
 * (document pages' logo), WM_HELP and WM_CONTEXTMENU, WM_DESTROY.
 *
 * Help (a page's PSN_HELP, a dialog's Help button): with the text-fit keys
 * held, the text-fit report of the table's controls (a length's range
 * label), the PAGEDEF's own lines (pfnClipTest) and on a dialog its OK,
 * Cancel, Default and Help buttons; else the help topic (dwHelpContext).
 * A dialog answers Help by this alone.
 *
 * A page's own work at any message, activation and leaving too, is a step
 * of its PAGEDEF that the own handling calls, so a message the hook marks
 * handled reaches none of it.
 *
 * Steps whose modules come later (the preset group, the preview pane, the
 * missing-user warning) are reached through PAGEFLOWSTEPS; an empty entry
 * skips its step.
 *
 * The steps of each message in the order they run, every hook named, are
 * the table "The engine's order" of docs/adding-a-dialog.md, which
 * tests/pageframe/pagerows_test.cpp holds against the code. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "model/uimodel.h"
#include "pageframe/hints.h"

/* Kinds of procedure. */
enum {
    PAGEKIND_DOCUMENT = 1, /* a tab of the document sheet */
    PAGEKIND_PRINTER = 2,  /* a tab of the device sheet */
    PAGEKIND_DIALOG = 3    /* a modal dialog opened from a page */
};

/* What a control of the table edits.  Every kind that changes a field
 * goes through one sequence, written once in the engine: the field is
 * stored, the row's after-set step runs, the rules are asked
 * (CheckPageConstraints); when they undo the change the field and every
 * control of that field are put back; then the hint area is redrawn; when
 * the field changed the row's after-change step runs and the sheet is told
 * (PSM_CHANGED; a document page's preset selection becomes "Untitled"
 * unless the row keeps it); the page is refreshed and repainted.  A row
 * may name the window's own work before the store and after the rules. */
enum {
    PAGECTL_CHECK = 1, /* check box: the field is 1 when checked, else 0 */
    PAGECTL_COMBO = 2, /* combo box of option rows: the field is the chosen row's id */
    PAGECTL_LABEL = 3, /* text only: hidden with its feature, measured by the text-fit check
                        * (a group box as a frame) */
    PAGECTL_RADIO = 4, /* one button of a group: the field takes .nValue when it is chosen;
                        * one row per button, every row naming the same field; a value no
                        * button stands for leaves the buttons as they are */
    PAGECTL_EDIT = 5,  /* number edit: the field in .nMin...nMax shown in .nUnit; the typed
                        * number is taken when the edit loses the focus (and at OK or when
                        * the page is left); a number out of the range puts the field's back.
                        * With .nMaxChars it is a text edit instead: the engine limits and
                        * filters it by its edit rule, the dialog stores the text */
    PAGECTL_OPENER = 6, /* button that opens a dialog (.pfnOpen); when it answers 1 the sheet
                         * is told, the page refilled, refreshed and repainted */
    PAGECTL_LEAVECHECK = 7 /* an edit whose number the dialog keeps itself (as it is typed, or at
                            * OK): when it is left the rules are asked with it as the changed
                            * control; a refusal sends the focus back to it, else the hint area
                            * is redrawn.  It has no field of the table */
};

/* PAGECTRL.nClipMargin of a combo whose items carry a picture of 32 pixels. */
#define PAGECLIP_PICTURE (-1)

/* The record a row's field lives in. */
enum {
    PAGEREC_OEMDEV = 0,   /* the private record of the document (GetPageOEMDev) */
    PAGEREC_DEVOPTION = 1 /* the printer-wide installed options (GetPageDevOption) */
};

/* Display units of a number edit: the field as it is, or a length held in
 * tenths of a millimetre shown in whole millimetres, tenths of a
 * millimetre, hundredths or thousandths of an inch (pageframe/editrule.h);
 * or a length in the unit a byte of its record names (PAGELENGTH). */
enum {
    PAGEUNIT_NUMBER = 0,
    PAGEUNIT_MM = 1,
    PAGEUNIT_MM10 = 2,
    PAGEUNIT_INCH100 = 3,
    PAGEUNIT_INCH1000 = 4,
    PAGEUNIT_FROM_FIELD = 5
};

typedef struct tagPAGECTRL PAGECTRL;

/* How a family of length edits writes, reads and checks its numbers (the
 * steps of each unit, the range, the label beside the edit, the warning);
 * the engine says when.  pRecord is the row's record. */
typedef struct tagPAGELENGTHFORM {
    /* The notification a typed text is taken at: EN_UPDATE or EN_CHANGE. */
    UINT nTypedCode;
    /* The up-down takes 32-bit ranges and positions. */
    BOOL bSpin32;
    /* The range of the unit shown into the edit's length limit, its
     * up-down and its range label. */
    void (*pfnShowRange)(HWND hDlg, const PAGECTRL *pCtrl, const void *pRecord);
    /* The member of the unit shown into the up-down and the edit. */
    void (*pfnShow)(HWND hDlg, const PAGECTRL *pCtrl, const void *pRecord);
    /* The edit's text into the member of the unit shown and its twin;
     * FALSE (nothing stored) for an empty text, no number or a number
     * outside the range, which with bClamp is taken at the nearer bound. */
    BOOL (*pfnStore)(HWND hDlg, const PAGECTRL *pCtrl, void *pRecord, BOOL bClamp);
    /* A text being typed: cut to what the unit takes; *pnPos the up-down's
     * position it stands for. */
    void (*pfnFilter)(HWND hDlg, const PAGECTRL *pCtrl, const void *pRecord, LONG *pnPos);
    /* The text the up-down writes for its position. */
    void (*pfnSpinText)(HWND hDlg, const PAGECTRL *pCtrl, const void *pRecord, LONG nPos, WCHAR *pszOut, int cch);
    /* At OK, for a text that is no number of the range: the warning. */
    void (*pfnWarn)(HWND hDlg, const PAGECTRL *pCtrl, const void *pRecord);
} PAGELENGTHFORM;

/* A length kept twice in its record, in a metric member (the row's own
 * field) and an inch twin, and typed in the unit a byte of the record names
 * (0 metric, 1 inch): a number edit with .nUnit = PAGEUNIT_FROM_FIELD and
 * .pLength.  The number typed is taken as it is typed (a text that is no
 * number of the range is not: at OK the family's warning is shown and the
 * dialog stays), the up-down beside it steps through the unit's values and
 * the label beside it shows the unit's range.  A row whose field is the
 * unit byte takes the lengths typed in the old unit before it is stored and
 * shows them in the new one once the rules answered.  The Default button
 * puts back the unit and the metric member and runs the row's .pfnAfterSet,
 * which derives the twin. */
typedef struct tagPAGELENGTH {
    WORD wUnitOffset;     /* the BYTE naming the unit: 0 metric, 1 inch */
    WORD wInchOffset;     /* the inch twin, */
    WORD cbInch;          /* 2 or 4 bytes */
    LONG nSpinId;         /* the up-down beside the edit; 0 none */
    LONG nRangeId;        /* the label of the range; 0 none */
    int nRange;           /* the family's: the limits the range comes from */
    int nWarnMetric;      /* the family's: the warning's rows of each unit */
    int nWarnInch;
    const PAGELENGTHFORM *pForm;
} PAGELENGTH;

/* The rows of a combo box of the window hDlg: the list and its row size;
 * null when the page has none.  Rows built for the window live on it (its
 * combo box keeps pointers into them). */
typedef const BYTE *(*PFN_PAGEROWS)(HWND hDlg, const PAGECTX *pCtx, DWORD *pcbRow);

struct tagPAGECTRL {
    LONG nCtrlId;        /* 0 ends the table */
    LONG nKind;          /* PAGECTL_* */
    WORD wOffset;        /* the field in the private record */
    WORD cbField;        /* 1, 2 or 4 bytes */
    LPCSTR pszList;      /* combo: keyword of the model's option list, or */
    PFN_PAGEROWS pfnRows;/* the page's own rows */
    LONG nCapability;    /* the feature-set capability (index of its int) whose 0 hides the control; -1 none */
    LONG nItemHeight;    /* owner-drawn combo: 16 or 32 */
    LONG nPictureId;     /* a picture control beside it, redrawn on a change; 0 none */
    LPCWSTR pszClipLabel;/* combo: the label of its items in the text-fit report */
    LONG nValue = 0;     /* radio: the field's value when this button is chosen */
    LONG nMin = 0;       /* number edit: the range of the field, in the field's own steps */
    LONG nMax = 0;
    LONG nUnit = PAGEUNIT_NUMBER; /* number edit: PAGEUNIT_* it is shown in */
    LONG nMaxChars = 0;  /* text edit: the most characters it takes */
    /* opener: the dialog's opener, answering 1 (OK), 2 (Cancel) or -1 */
    INT_PTR (*pfnOpen)(HWND hPage, PAGECTX *pCtx) = NULL;
    /* A side effect of a change, run after the field is stored, and again
     * after the rules' pass when the field kept a new value (the rules may
     * have changed what it reads); null: none. */
    void (*pfnAfterSet)(OEMDEV *pOem) = NULL;
    /* A change (or an opened dialog's OK) tells the sheet but leaves a
     * document page's preset selection as it was. */
    BOOL bKeepPreset = FALSE;
    /* The window's own work once a change stands (the field changed and the
     * rules kept it), before the sheet is told: a list read again, a field
     * of the public DEVMODE kept in step.  FALSE when it put the change back
     * itself; the sheet is then not told.  The Default button runs it too
     * for a field it put back.  Null: none. */
    BOOL (*pfnAfterChange)(HWND hDlg, PAGECTX *pCtx) = NULL;
    /* The window's own work around every change, kept or not: before the
     * field is stored (the lengths typed in the unit shown taken before the
     * unit changes; the preview held on what it showed while the rules
     * ask), and once the rules answered and the hint area is redrawn (the
     * lengths shown in the unit chosen now; the preview let go).  Null:
     * none. */
    void (*pfnBeforeSet)(HWND hDlg, PAGECTX *pCtx) = NULL;
    void (*pfnAfterRules)(HWND hDlg, PAGECTX *pCtx) = NULL;
    /* PAGEREC_* the field is in.  A row of the device options has no
     * after-set step and no default the Default button puts back. */
    LONG nRecord = PAGEREC_OEMDEV;
    /* Check box: the field is 0 when it is checked and 1 when it is clear. */
    BOOL bInverse = FALSE;
    /* The control the rules know the field by when it is not this one (a
     * switch that carries the rules of another dialog's box); 0: its own. */
    LONG nConstrCtrlId = 0;
    /* Number edit of .nUnit PAGEUNIT_FROM_FIELD: the length it keeps. */
    const PAGELENGTH *pLength = NULL;
    /* Combo: the pixels beside its items' texts that the text-fit report
     * leaves out (an icon: 20), or PAGECLIP_PICTURE for a picture of 32
     * pixels and a character. */
    LONG nClipMargin = 0;
    /* The field of the public DEVMODE that stands for the row's field (its
     * offset in DEVMODEW and size, 2 or 4 bytes; 0 none): it takes the
     * field's value when the field is stored, before the rules ask, and is
     * put back with it when they refuse; the Default button puts it back
     * with the field. */
    WORD wDmOffset = 0;
    WORD cbDmField = 0;
};

typedef struct tagPAGEDEF PAGEDEF;
struct tagPAGEDEF {
    LONG nTemplateId;        /* also the page id of the hook, hints and preview */
    LONG nKind;              /* PAGEKIND_* */
    int nTextTable;          /* CTRLTEXT_* of the page's own texts; -1 none */
    LONG nLogoIndex;         /* document pages: the logo drawn at WM_PAINT; 0 none */
    DWORD dwHelpContext;     /* the Help button's topic */
    const DWORD *pHelpIds;   /* {control, context} pairs ending {0, 0} */
    const LONG *pReadOnlyIds;/* ends at the first id that is not positive */
    const PAGECTRL *pCtrls;  /* ends with a control id 0 */
    LPCWSTR pszClipName;     /* the page's name in the text-fit report */
    /* The page's own steps; each may be null. */
    void (*pfnInit)(HWND hDlg, PAGECTX *pCtx);          /* limits, ranges, texts of the model */
    void (*pfnRefresh)(HWND hDlg, PAGECTX *pCtx);       /* enables and shows by the settings */
    BOOL (*pfnCommand)(HWND hDlg, PAGECTX *pCtx, WPARAM wParam); /* TRUE: handled */
    BOOL (*pfnKillActive)(HWND hDlg, PAGECTX *pCtx, LONG *pnFailId); /* FALSE: stay, focus on *pnFailId */
    void (*pfnApply)(HWND hDlg, PAGECTX *pCtx);         /* derived fields before the sheet saves */
    BOOL (*pfnDrawItem)(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis); /* TRUE: drawn */
    BOOL (*pfnOk)(HWND hDlg, PAGECTX *pCtx);            /* dialogs: FALSE keeps the dialog open */
    void (*pfnClipTest)(HWND hDlg, DWORD dwMode);       /* lines beyond the table's controls */
    /* The page's own built-in icon rules for the constraint check (hints.h);
     * null: the common rows alone. */
    PFN_CONSTRICONS pfnConstrIcons = NULL;
    /* At PSN_SETACTIVE, after the device module's hook and before the
     * constraint and hint steps; null: none. */
    void (*pfnEnter)(HWND hDlg, PAGECTX *pCtx) = NULL;
    /* The page's own controls set from the record, after the table's:
     * wherever the engine refills the page (FillPageControls); null: none. */
    void (*pfnFill)(HWND hDlg, PAGECTX *pCtx) = NULL;
    /* At PSN_SETACTIVE, once the table's controls are refilled and the page
     * refreshed: the page's own lists and controls; null: none. */
    void (*pfnSetActive)(HWND hDlg, PAGECTX *pCtx) = NULL;
    /* At PSN_KILLACTIVE, after the device module's hook and before the
     * table's controls are read again; null: none. */
    void (*pfnLeave)(HWND hDlg, PAGECTX *pCtx) = NULL;
    /* The page is left without its controls read again: nothing on it can
     * be left half-chosen, so leaving never keeps the user. */
    BOOL bLeaveUnread = FALSE;
    /* A notification of the page other than PSN_SETACTIVE, PSN_KILLACTIVE,
     * PSN_APPLY and PSN_HELP (a spin's step, a tool tip's question); TRUE
     * when the page answered it.  Null: none. */
    BOOL (*pfnNotify)(HWND hDlg, PAGECTX *pCtx, const NMHDR *pnm) = NULL;
    /* WM_MEASUREITEM before the table's item heights: TRUE when the page
     * sized the item itself.  It comes while the page is being made, before
     * WM_INITDIALOG.  Null: none. */
    BOOL (*pfnMeasureItem)(HWND hDlg, MEASUREITEMSTRUCT *pmis) = NULL;
    /* The Default button: the page's own fields it puts back beside the
     * rows' (fields that no control of the table shows), before the rules'
     * pass; TRUE when one changed.  Null: none. */
    BOOL (*pfnDefaultFields)(OEMDEV *pOem, const OEMDEV *pDefault) = NULL;
};

/* The steps of other parts of the module that the document pages run; the
 * entries are filled by those parts (null: the step is skipped). */
typedef struct tagPAGEFLOWSTEPS {
    INT_PTR (*pfnEasySetControlProc)(HWND hPage, UINT uMsg, WPARAM wParam, LPARAM lParam);
    INT_PTR (*pfnHandlePreviewPaneMsg)(LONG nPageId, HWND hPage, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void (*pfnWarnUserAuthNotSet)(HWND hPage, WPARAM wParam, PAGECTX *pCtx);
    void (*pfnSetEasySetUntitled)(HWND hPage, OEMDEV *pOem);
    void (*pfnDrawPreviewPane)(LONG nPageId, HWND hPage, HDC hdc, const RECT *prc, PAGECTX *pCtx);
    void (*pfnDrawSettingIconPanel)(HDC hdc, const RECT *prc, HWND hPage, HWND hTip);
    /* The preview pane of a document tab, at its WM_INITDIALOG: reads the
     * device's registered header/footer settings (pageframe/devhfstate.h). */
    BOOL (*pfnLoadDevHeaderFooter)(HWND hPage, PAGECTX *pCtx);
} PAGEFLOWSTEPS;
extern PAGEFLOWSTEPS g_PageFlowSteps;

/* The page's own built-in icon rules into the module's list (hints.h);
 * nothing without rules.  Its family calls it when the module starts. */
void RegisterPageConstrIcons(const PAGEDEF *pDef);

/* The dialog procedure of a page or dialog. */
INT_PTR RunPageProc(const PAGEDEF *pDef, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* ---- pieces a page's own steps call ------------------------------------------ */
/* The context in DWLP_USER, or null (a handler then does nothing). */
PAGECTX *GetStoredPageCtx(HWND hDlg);
/* The page's tool-tip window of its stop and information icons. */
HWND GetPageToolTip(HWND hDlg);
/* A control's field in its record (the private record, or the device
 * options for a PAGEREC_DEVOPTION row), and writing it. */
LONG GetPageField(const void *pRecord, const PAGECTRL *pCtrl);
void SetPageField(void *pRecord, const PAGECTRL *pCtrl, LONG nValue);
/* The record of the row on the page's context, or null. */
void *GetPageRecord(const PAGECTX *pCtx, const PAGECTRL *pCtrl);
/* The row of the table of a control id, or null. */
const PAGECTRL *FindPageCtrl(const PAGEDEF *pDef, LONG nCtrlId);
/* Fills the combo boxes with their rows and sets every control from the
 * private record. */
void FillPageControls(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx);
/* One control set from its field in pRecord, the row's record (a combo box
 * with no row of that id shows no selection). */
void SetPageControl(HWND hDlg, const PAGECTRL *pCtrl, const void *pRecord);
/* The state refresher: the page's step, then the read-only loop. */
void RefreshPage(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx);
/* Disables every control of the read-only list when the user may not
 * change the sheet's settings (document or device permission by kind). */
void RunReadOnlyLoop(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx);
/* The sheet told of a change (PSM_CHANGED to the parent; a dialog has no
 * sheet) and, on document pages, the preset selection made "Untitled". */
void NotifyPageChanged(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx);
/* The sequence of a change of a control of the table (see PAGECTL_*): the
 * control's value is read (a combo box without a choice is put back from
 * its field) and goes through the one change sequence.  The engine runs it
 * for the table's controls; a page's own command may call it for a row the
 * engine does not reach by itself (a control answering another
 * notification).  Answers TRUE. */
BOOL HandlePageCtrlChange(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx, const PAGECTRL *pCtrl);
/* A text edit's length limit of the table, 0 for another control: the
 * limit a dialog with its own procedure checks its texts with. */
LONG PageTextLimit(const PAGECTRL *pCtrls, LONG nCtrlId);
/* The text edits of the table limited by their edit rules (WM_INITDIALOG),
 * and one of them filtered while it is typed in (EN_UPDATE; TRUE when
 * nCtrlId is one): for dialogs with a procedure of their own. */
void LimitPageTextEdits(HWND hDlg, PAGECTX *pCtx, const PAGECTRL *pCtrls);
BOOL FilterPageTextEdit(HWND hDlg, PAGECTX *pCtx, const PAGECTRL *pCtrls, LONG nCtrlId);
/* The check of a change: DoConstraints with the page's tool tip. */
LONG CheckPageConstraints(HWND hDlg, LONG nCtrlId);
/* A modal dialog opened from the page with the page's context; when it
 * ends with 1 the sheet is told, then the page is refilled and redrawn.
 * Answers the dialog's result. */
INT_PTR OpenPageDialog(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx, int nTemplateId, DLGPROC pfnProc);
/* TRUE when a selection that opens a dialog should open it: without the
 * Enter key always; with it held, every other time (a toggle of the
 * control on this window). */
BOOL PageEnterToggleAllows(HWND hDlg, LONG nCtrlId);
