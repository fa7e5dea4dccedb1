/* The number fields of the colour and copy-protect dialogs and panels, and
 * the steps those dialogs share.
 *
 * A number field is a slider, an edit field with its up-down and the two
 * labels of the slider's ends; the three always show the same number.  The
 * edit field is the one that is read: a slider that moves puts its position
 * into the up-down, whose buddy edit takes the number, and the edit's
 * change is then read like a typed one. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* The controls of one field (0 where the dialog has none). */
struct ADJFIELD {
    int nSlider, nEdit, nSpin, nLow, nHigh;
};

/* The ranges of a field: the edit limited to the digits of the range, the
 * up-down and the slider (steps of 1, a tic for each value), the end
 * labels "%d" and "+%d" and one acceleration step of 1. */
void SetupAdjField(HWND hDlg, const ADJFIELD &f, LONG nMin, LONG nMax);

/* The value in the up-down and, as a signed decimal, in the edit field. */
void ShowAdjFieldValue(HWND hDlg, const ADJFIELD &f, LONG nValue);

/* The edit field's number: with bFilter the text is first cut at its first
 * character that is not part of a signed number (written back only when the
 * cut changes it: writing is a change of its own).  TRUE with a value of
 * nMin..nMax in *pValue; an empty text, "-" alone or a number out of range
 * answers FALSE. */
BOOL ReadAdjField(HWND hDlg, const ADJFIELD &f, BOOL bFilter, LONG nMin, LONG nMax, LONG *pValue);

/* TRUE when hSlider is the field's slider, after its position was put into
 * the field's up-down (the edit field takes the number). */
BOOL AdjSliderMoved(HWND hDlg, const ADJFIELD &f, HWND hSlider);

/* A signed decimal: an optional leading minus, then at least one digit. */
BOOL ReadSignedDecimal(const WCHAR *psz, LONG *pValue);

/* A number written into a control with a printf format of one long. */
void SetDlgItemNumber(HWND hDlg, int nCtrlId, const char *pszFormat, LONG nValue);

/* The text of an edit field cut at its first character that is not allowed,
 * written back only when the cut changes it. */
void FilterEditNumber(HWND hDlg, int nCtrlId, WCHAR *pszText, BOOL bAllowMinus);

/* Disables every control of the list that exists. */
void DisableDlgItems(HWND hDlg, const int *pIds, size_t n);

/* A modal dialog of PDDLGRES over hOwner with the page context: its
 * result, or -1 when the module's tables are not there. */
INT_PTR OpenMarkDialog(HWND hOwner, LONG nTemplate, DLGPROC pfnProc, PAGECTX *pCtx);
