/* Shift fields: a small length the user types in millimetres or inches,
 * shown in an edit with an up-down buddy and a range label beside it, and
 * kept in the private record twice, in 0.1 mm and in 0.001 inch, beside the
 * dialog's unit byte (0 mm, 1 inch).  The unit shown is the one typed; the
 * other member is derived from it at every store.
 *
 * Each dialog describes its fields in a SHIFTDLG; the operations below are
 * shared by the Image Shift, Perfect Binding and TAB Image Shift dialogs. */
#pragma once
#include "pdbase.h"
#include <commctrl.h>
#include "ui/pagectx.h"
#include "pageframe/pageskel.h"

typedef struct tagSHIFTFIELD {
    LONG nEditId;   /* the edit control */
    LONG nSpinId;   /* its up-down */
    LONG nLabelId;  /* the range label */
    WORD wOffMM;    /* SHORT member in 0.1 mm */
    WORD wOffInch;  /* SHORT member in 0.001 inch */
    int nRange;     /* RANGE_* of the model's value limits (0.1 mm) */
} SHIFTFIELD;

typedef struct tagSHIFTDLG {
    WORD wOffUnit;              /* BYTE unit member: 0 mm, 1 inch */
    const SHIFTFIELD *pFields;
    int nFields;
    int nRowMM, nRowInch;       /* "MessageStr" rows of the range warning */
} SHIFTDLG;

/* ---- numbers and texts ----------------------------------------------------- */
/* 0.1 mm to 0.001 inch and back, rounded to the nearest. */
LONG ShiftMMToInch(LONG nMM);
LONG ShiftInchToMM(LONG nInch);
/* A range in 0.1 mm as 0.001 inch: a symmetric range stays symmetric; else
 * the minimum rounds up and the maximum down, so both stay inside. */
void ConvShiftRangeToInch(LONG *pnInchMin, LONG *pnInchMax, LONG nMin, LONG nMax);
/* "mm[0.0...250.0]" or "inch[0.000...9.842]" for a range in the unit's own
 * steps, cut to cchOut - 1 characters. */
void FormatShiftRangeLabel(BYTE byUnit, LONG nMin, LONG nMax, WCHAR *pszOut, int cchOut);
/* The range of a field in the unit's own steps (0.1 mm or 0.001 inch). */
void GetShiftRange(const SHIFTFIELD *pField, BYTE byUnit, LONG *pnMin, LONG *pnMax);
/* The value of a typed text in the unit's own steps (mm: read with two
 * decimals, the second dropped). */
LONG ParseShiftText(BYTE byUnit, const WCHAR *pszText);

/* ---- the dialog's fields -------------------------------------------------- */
BYTE GetShiftUnit(const SHIFTDLG *pDlg, const OEMDEV *pOem);
/* Reads the edit, checks the range (or clamps with bClamp) and stores both
 * members; FALSE (nothing stored) for an empty or, without bClamp, an
 * out-of-range text. */
BOOL StoreShiftEditValue(HWND hDlg, PAGECTX *pCtx, const SHIFTDLG *pDlg, const SHIFTFIELD *pField, BOOL bClamp);
/* The member of the unit shown, into the edit and the up-down. */
void ShowShiftEditValue(HWND hDlg, PAGECTX *pCtx, const SHIFTDLG *pDlg, const SHIFTFIELD *pField);
/* Every field's text limit, up-down range and label for the unit shown;
 * the up-downs count in base 10 and leave the edit's text to the dialog. */
void SetShiftEditRanges(HWND hDlg, PAGECTX *pCtx, const SHIFTDLG *pDlg);
/* EN_UPDATE of a field's edit: filters the text, moves the up-down unless
 * the up-down wrote the text itself, and stores an in-range value. */
void OnShiftEditUpdate(HWND hDlg, PAGECTX *pCtx, const SHIFTDLG *pDlg, const SHIFTFIELD *pField);
/* UDN_DELTAPOS of any up-down of the dialog: writes the new value, kept in
 * the up-down's range, into its buddy.  Answers TRUE. */
BOOL OnShiftSpinDelta(HWND hDlg, PAGECTX *pCtx, const SHIFTDLG *pDlg, const NMUPDOWN *pnm);
/* The range warning for bounds in the unit shown. */
void ShowShiftRangeMessage(HWND hDlg, const OEMDEV *pOem, const SHIFTDLG *pDlg, LONG nMin, LONG nMax);
/* The range warning of any length field: caption row 1, row 2, a blank
 * line and the unit's row filled with up to four numbers. */
void ShowRangeWarning(HWND hDlg, int nUnitRow, LONG a, LONG b, LONG c, LONG d);
/* OK: stores every field without clamping; at the first that fails the
 * warning is shown, the focus goes to its edit and FALSE is answered. */
BOOL StoreAllShiftFields(HWND hDlg, PAGECTX *pCtx, const SHIFTDLG *pDlg);
/* The field of an edit or up-down id, or null. */
const SHIFTFIELD *FindShiftField(const SHIFTDLG *pDlg, LONG nCtrlId);
/* The sheet's spin-echo flag; forgotten with ForgetShiftSpinFlag when the
 * dialog closes. */
BOOL *ShiftSpinFlag(PAGECTX *pCtx);
void ForgetShiftSpinFlag(PAGECTX *pCtx);

/* The commands of a dialog of one shift field: the field's edit updates,
 * and the Default button (nDefaultId) runs pfnDefault and refreshes the
 * dialog.  TRUE when handled. */
BOOL OnOneShiftFieldCommand(HWND hDlg, PAGECTX *pCtx, const PAGEDEF *pDef, const SHIFTDLG *pDlg, LONG nDefaultId,
                            void (*pfnDefault)(HWND hDlg, PAGECTX *pCtx), WPARAM wParam);
/* The procedure of a dialog of shift fields: its up-downs move their fields
 * (OnShiftSpinDelta), the spin-echo flag is forgotten when it closes, and
 * every other message goes to the page skeleton with pDef. */
INT_PTR RunShiftDlgProc(const PAGEDEF *pDef, const SHIFTDLG *pDlg, HWND hDlg, UINT uMsg, WPARAM wParam,
                        LPARAM lParam);
