/* Shift fields: a small length the user types in millimetres or inches,
 * shown in an edit with an up-down buddy and a range label beside it, and
 * kept in the private record twice, in 0.1 mm and in 0.001 inch, beside the
 * dialog's unit byte (0 mm, 1 inch).  The unit shown is the one typed; the
 * other member is derived from it at every store.
 *
 * Each field is a length row of its dialog's table (pageframe/pageskel.h)
 * whose form is g_ShiftLengthForm: the Image Shift, Perfect Binding and TAB
 * Image Shift dialogs. */
#pragma once
#include "pdbase.h"
#include <commctrl.h>
#include <string.h>
#include "ui/pagectx.h"
#include "pageframe/pageskel.h"

/* The form of a shift field's length row: the 0.1 mm member shown with one
 * decimal, the 0.001 inch twin with three, the range of the model's value
 * limits (PAGELENGTH.nRange, a RANGE_*), "mm[0.0...250.0]" beside the edit
 * and the range warning of "MessageStr" rows nWarnMetric / nWarnInch. */
extern const PAGELENGTHFORM g_ShiftLengthForm;

/* The after-set step of a shift field's row: the inch twin derived from the
 * 0.1 mm member, both SHORT members of the private record at these offsets. */
template <size_t nMM, size_t nInch> void DeriveShiftInch(OEMDEV *pOem);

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
/* The range of a field in the unit's own steps (0.1 mm or 0.001 inch) from
 * the model's value limits nRange (a RANGE_*). */
void GetShiftRange(int nRange, BYTE byUnit, LONG *pnMin, LONG *pnMax);
/* The value of a typed text in the unit's own steps (mm: read with two
 * decimals, the second dropped). */
LONG ParseShiftText(BYTE byUnit, const WCHAR *pszText);

/* The range warning of any length field: caption row 1, row 2, a blank
 * line and the unit's row filled with up to four numbers. */
void ShowRangeWarning(HWND hDlg, int nUnitRow, LONG a, LONG b, LONG c, LONG d);

template <size_t nMM, size_t nInch> void DeriveShiftInch(OEMDEV *pOem)
{
    SHORT mm;
    memcpy(&mm, (const BYTE *)pOem + nMM, sizeof mm);
    const SHORT inch = (SHORT)ShiftMMToInch(mm);
    memcpy((BYTE *)pOem + nInch, &inch, sizeof inch);
}
