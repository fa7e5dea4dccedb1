/* Input rules of the text and number fields of the pages and dialogs: which
 * characters may be typed, how long a text may be, which numeric range is
 * allowed and which messages explain a refusal.  The rules come from the
 * description's value sections of the 32 field keywords, read once at
 * process attach into the model and freed at detach.
 *
 * Numbers of the custom paper fields are held in tenths of a millimetre
 * (unit kind 2) and shown in one of four display units: 1 whole
 * millimetres, 2 tenths of a millimetre, 3 hundredths of an inch, 4
 * thousandths of an inch.  Every other field passes unit kind 0 and display
 * unit 0 and compares its value unchanged. */
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"
#include "zpd/zpdlayout.h"
#include "model/editrules.h"
#include "model/editcheck.h"

/* The rules themselves are the model's: read with the description at
 * process attach into the edit keyword table (model/editrules.h); a field's
 * rule and the check of an imported text are model/editcheck.h. */

/* EM_LIMITTEXT: the rule's maximum length, the default without a rule,
 * nothing for a number rule. */
void LimitEditText(HWND hDlg, void *pCtx, int nCtrlId, int nDefaultLimit);
/* The range of a number field in its display unit: the edit's text limit,
 * the up-down control's range and the label "<unit>[<min>...<max>]". */
void SetEditRangeText(HWND hDlg, void *pCtx, int nEditId, int nUpDownId, int nLabelId, int nUnitKind,
                      int nDispUnit);
/* EN_CHANGE of a text field: filters and cuts when the rule asks for it
 * while typing.  TRUE. */
BOOL CheckEditOnChange(HWND hDlg, void *pCtx, int nCtrlId, int nReserved1, int nReserved2, int nReserved3,
                       int nLimit);
/* EN_CHANGE of a number field with a unit.  TRUE. */
BOOL CheckEditNumOnChange(HWND hDlg, void *pCtx, int nCtrlId, int nUpDownId, int nUnitKind, int nDispUnit);
/* Leaving a field (and before OK): FALSE when it was refused (a warning was
 * shown and the focus is back in the field); a number out of its range is
 * put back to the nearest bound when the rule does not warn. */
BOOL CheckEditOnKillFocus(HWND hDlg, void *pCtx, int nCtrlId, int nUpDownId, int nUnitKind, int nDispUnit,
                          int nLimit);
/* A rule's bound (tenths of a millimetre with unit kind 2) in the display
 * unit, rounded inwards for units 3 and 4 (a minimum never below, a maximum
 * never above the true bound); ZPD_NO_BOUND stays. */
LONG EditBoundToDisplay(LONG nValue, int nUnitKind, int nDispUnit, BOOL bMinimum);

/* A value of tenths of a millimetre in a display unit (1-4) and back,
 * rounded to the nearest; display unit 0 keeps the value as it is. */
LONG EditValueToDisplay(LONG nValue, int nDispUnit);
LONG EditDisplayToValue(LONG nDisplay, int nDispUnit);
/* A display value as a field writes it ("210", "210.0", "8.27", "8.268"),
 * and a typed text read in its display unit.  ParseEditDisplay answers
 * FALSE for a text that is no number of that unit (empty, a letter, more
 * decimals than the unit has). */
void FormatEditDisplay(LONG nDisplay, int nDispUnit, WCHAR *pszOut, int cchOut);
BOOL ParseEditDisplay(LPCWSTR pszText, int nDispUnit, LONG *pnDisplay);
